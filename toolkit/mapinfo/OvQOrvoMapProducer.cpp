/*
 * Manages a map producer's Orvo map, its guarded link to the map data and a two-level registry of
 * line parsers. Parsers are filed by info name, then by keyword, and the registry owns them:
 * replacing or clearing an entry deletes the parser. A lookup falls back to the parser under the
 * empty keyword, so task list ids are checked against the reserved keywords first, lest one
 * displace the default or a built-in parser.
 */
#include "OvQOrvoMapProducer.h"

#include "OvQArgInfo.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapInfo.h"
#include "OvQOrvoMapProducerImpl.h"

#include "OvMapSimple.h"

#include <QtDebug>

#include <map>

namespace
{

using KeywordParsers = std::map<std::string, OvQArgInfo *>;

// UTF-8 keeps keywords outside Latin-1 distinct; latin1() could make two different ones equal.
std::string registryKey(const QString &text)
{
  return text.toStdString();
}

std::string latin1(const QString &text)
{
  return std::string(text.toLatin1().constData());
}

/// The RouteInfo keywords of the producer's own parsers: the list headers,
/// the task lines, the goal attributes in their order around "_goto", and
/// the empty keyword of the default parser.
const char *const RESERVED_ROUTE_INFO_KEYWORDS[] = {
    "Route",        "EveryBefore", "EveryAfter", "Macro",      "Task",       "GoalTask", "MacroTask",
    "_everyBefore", "_goalBefore", "_goto",      "_goalAfter", "_everyAfter", ""};

} // namespace


OvQOrvoMapProducer::OvQOrvoMapProducer(const QString &sourceName, const QString &fileName,
                                       bool isMapEditable)
  : mySourceName(latin1(sourceName)), myFileName(latin1(fileName))
{
  qDebug("%s:%s OvQOrvoMapProducer created", mySourceName.c_str(), myFileName.c_str());
  myImpl = std::make_unique<OvQOrvoMapProducerImpl>();
  myImpl->myIsMapEditable = isMapEditable;
}

OvQOrvoMapProducer::~OvQOrvoMapProducer()
{
  qDebug("%s:%s OvQOrvoMapProducer destructor called", mySourceName.c_str(), myFileName.c_str());
  // A save under way calls into the producer from the writer thread: let it
  // finish while the map and the private state are still whole.
  myImpl->deleteWriterThread();
  myImpl.reset();
  qDebug("%s:%s OvQOrvoMapProducer destructor about to delete Orvo map", mySourceName.c_str(),
         myFileName.c_str());
  delete myOrvoMap;
  myOrvoMap = nullptr;
  qDebug("%s:%s OvQOrvoMapProducer destructor complete", mySourceName.c_str(), myFileName.c_str());
}

void OvQOrvoMapProducer::saveAs(const QString &fileName, const QString &sourceName,
                                const QString &sourceFileName)
{
  startWrite(fileName, sourceName, sourceFileName, true);
}

bool OvQOrvoMapProducer::isMapEditable()
{
  return myImpl->myIsMapEditable;
}

void OvQOrvoMapProducer::stopProduction()
{
  qDebug("%s:%s OvQOrvoMapProducer stopProduction called", mySourceName.c_str(), myFileName.c_str());
  OvQMapData *mapData = myMapDataPtr.data();
  if (mapData != nullptr)
  {
    // Cleared under the map data's own lock, so a thread using the pointer under that lock does
    // not see it vanish midway. The local copy is needed to unlock once the member is null.
    mapData->lock("OvQOrvoMapProducer::stopProduction()");
    myMapDataPtr = nullptr;
    mapData->unlock("OvQOrvoMapProducer::stopProduction()");
    qDebug("%s:%s OvQOrvoMapProducer stopProduction completed", mySourceName.c_str(),
           myFileName.c_str());
  }
  else
  {
    qDebug("%s:%s OvQOrvoMapProducer stopProduction null map data", mySourceName.c_str(),
           myFileName.c_str());
  }
}

QStringList OvQOrvoMapProducer::getErrorLines()
{
  QStringList errorLines;
  for (const std::string &line : myImpl->myErrorLines)
    errorLines.append(QString::fromLatin1(line.c_str()));
  return errorLines;
}

// Starts over with a new map and deletes the earlier one, so no pointer into the old map may be
// kept across this call.
void OvQOrvoMapProducer::createOrvoMap()
{
  if (myOrvoMap != nullptr)
  {
    qDebug("%s:%s OvQOrvoMapProducer::createOrvoMap() about to delete Orvo map", mySourceName.c_str(),
           myFileName.c_str());
    delete myOrvoMap;
    // Nulled before the next allocation: if that threw, the destructor would otherwise delete the
    // old map twice.
    myOrvoMap = nullptr;
  }
  qDebug("%s:%s OvQOrvoMapProducer::createOrvoMap() about to create Orvo map", mySourceName.c_str(),
         myFileName.c_str());
  myOrvoMap = new OvMapSimple("", nullptr, nullptr);
  myOrvoMap->setSourceFileName(mySourceName.c_str(), myFileName.c_str(), false);
  myOrvoMap->setQuietParsing(true);
}

// An empty name clears the parsers of every info. The inner maps are emptied but kept, and
// addInfoParser() fills them again.
void OvQOrvoMapProducer::clearInfoParsers(const QString &infoName)
{
  const bool isAll = infoName.isEmpty();
  const std::string infoKey = registryKey(infoName);
  for (auto &infoEntry : myImpl->myInfoParsers)
  {
    if (infoEntry.second == nullptr || (!isAll && infoEntry.first != infoKey))
      continue;
    // The entries dangle until the clear below, so nothing may look up a parser between the two
    // steps.
    for (auto &keywordEntry : *infoEntry.second)
      delete keywordEntry.second;
    infoEntry.second->clear();
  }
}

// Takes ownership of the parser and deletes a different one already filed under the same info name
// and keyword, so pointers to a replaced parser become invalid.
void OvQOrvoMapProducer::addInfoParser(OvQArgInfo *info)
{
  if (!OVQ_ASSERT(info != NULL))
    return;
  if (myImpl->myIsProcessingInactive)
  {
    OvQMapInfo *mapInfo = dynamic_cast<OvQMapInfo *>(info);
    if (mapInfo != nullptr)
      mapInfo->setActive(false);
  }
  // operator[] creates a missing entry as null, and the reference stores the new inner map right
  // in it. The slot below works likewise; deleting its initial null does nothing.
  KeywordParsers *&parsers = myImpl->myInfoParsers[registryKey(info->getInfoName())];
  if (parsers == nullptr)
    parsers = new KeywordParsers;
  OvQArgInfo *&slot = (*parsers)[registryKey(info->getKeyword())];
  // The same parser registered twice stays; deleting it would leave the
  // registry holding a freed parser.
  if (slot != info)
    delete slot;
  slot = info;
}

// With "Task" and the empty keyword registered, "Task" gives its own parser and "Macro" the
// default. The registry keeps ownership of the result.
OvQArgInfo *OvQOrvoMapProducer::findInfoParser(const QString &infoName, const QString &keyword)
{
  const auto infoIter = myImpl->myInfoParsers.find(registryKey(infoName));
  if (infoIter == myImpl->myInfoParsers.end() || infoIter->second == nullptr)
    return nullptr;
  const KeywordParsers &parsers = *infoIter->second;
  const auto keywordIter = parsers.find(registryKey(keyword));
  if (keywordIter != parsers.end())
    return keywordIter->second;
  const auto defaultIter = parsers.find(std::string());
  if (defaultIter == parsers.end())
    return nullptr;
  qDebug("OvQOrvoMapProducer::findInfoParser() returning default parser for %s %s",
         qPrintable(infoName), qPrintable(keyword));
  return defaultIter->second;
}

OvQArgInfo *OvQOrvoMapProducer::findTaskBuilder(const QString &infoName, const QString &keyword)
{
  // A default parser counts as found, so the message appears only when that is missing too.
  OvQArgInfo *builder = findInfoParser(infoName, keyword);
  if (builder == nullptr)
    qDebug("OvQOrvoMapProducer::findTaskBuilder(%s, %s) could not find builder", qPrintable(infoName),
           qPrintable(keyword));
  return builder;
}

// The comparison is exact and case-sensitive: "Task" is reserved, "task" is not.
bool OvQOrvoMapProducer::isReservedRouteInfoKeyword(const QString &keyword)
{
  const std::string key = registryKey(keyword);
  for (const char *reserved : RESERVED_ROUTE_INFO_KEYWORDS)
  {
    if (key == reserved)
      return true;
  }
  return false;
}

// Consumes the parser whatever the result: after false it is already deleted and must not be used.
// Only RouteInfo ids are checked; the same id under another info name is registered.
bool OvQOrvoMapProducer::addTaskListParser(OvQArgInfo *info)
{
  if (!OVQ_ASSERT(info != NULL))
    return false;
  if (info->getInfoName() == QLatin1String("RouteInfo") && isReservedRouteInfoKeyword(info->getKeyword()))
  {
    qWarning("OvQOrvoMapProducer::addTaskListParser() task list id \"%s\" is a reserved RouteInfo "
             "keyword; its task lists are not read",
             qPrintable(info->getKeyword()));
    // Deleted after the warning, which still reads the keyword from it.
    delete info;
    return false;
  }
  addInfoParser(info);
  return true;
}

bool OvQOrvoMapProducer::isProcessingInactive() const
{
  return myImpl->myIsProcessingInactive;
}

// Changes the flag alone. addInfoParser() reads it at registration, so this call does not switch
// parsers already registered.
void OvQOrvoMapProducer::setProcessingInactive(bool isProcessingInactive)
{
  myImpl->myIsProcessingInactive = isProcessingInactive;
}
