/*
 * Keeps a map's info lines grouped by type and moves them between a file parser, callers and a
 * text writer. The constructor builds two tables that have to agree: info name to line data, and
 * keyword (prefix plus name) to info name. Parsed lines arrive through handleInfo, which uses the
 * keyword recorded in the line to find its type and appends to that type's list. setInfo replaces
 * a whole list and can report the difference, and writeInfoToFunctor puts the lines out again. The
 * lists hold owning raw pointers, and getInfo hands out the live list rather than a copy.
 */
#include "OvMapInfo.h"

#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvLog.h"
#include "OvMapChangeDetails.h"
#include "OvMapFileFormat.h"
#include "OvMapFileLineSet.h"
#include "OvMapFileLineSetWriter.h"
#include "OvUtil.h"

namespace {

typedef OvRetFunctor1C<bool, OvMapInfo, OvArgumentBuilder *> InfoHandler;

// Data without a parent gets no handler; addToFileParser and remFromFileParser skip such entries.
InfoHandler *makeHandler(OvMapInfo *parent)
{
  if (parent == nullptr)
    return nullptr;
  return new InfoHandler(parent, &OvMapInfo::handleInfo);
}

} // namespace

// --- OvMapInfoData ----------------------------------------------------------

OvMapInfoData::OvMapInfoData(OvMapInfo *parent, const char *keyword, int type)
    : myParent(parent),
      myType(type),
      myKeyword(keyword != nullptr ? keyword : ""),
      myInfo(),
      myInfoCB(makeHandler(parent))
{
}

// The handler is made anew because other's handler would deliver parsed lines to other's parent.
OvMapInfoData::OvMapInfoData(OvMapInfo *parent, const OvMapInfoData &other)
    : myParent(parent),
      myType(other.myType),
      myKeyword(other.myKeyword),
      myInfo(),
      myInfoCB(makeHandler(parent))
{
  copyLines(other);
}

OvMapInfoData &OvMapInfoData::operator=(const OvMapInfoData &other)
{
  // Without this test, self-assignment would delete the lines before copying them.
  if (this != &other)
  {
    myType = other.myType;
    myKeyword = other.myKeyword;
    deleteLines();
    copyLines(other);
  }
  return *this;
}

OvMapInfoData::~OvMapInfoData()
{
  deleteLines();
  // A parser that still holds this pointer must have dropped it by now, so remFromFileParser
  // belongs before the destruction.
  delete myInfoCB;
}

// Appends without emptying myInfo first, so callers start from an empty list. Null entries are
// dropped.
void OvMapInfoData::copyLines(const OvMapInfoData &other)
{
  for (const OvArgumentBuilder *line : other.myInfo)
    if (line != nullptr)
      myInfo.push_back(new OvArgumentBuilder(*line));
}

void OvMapInfoData::deleteLines()
{
  for (OvArgumentBuilder *line : myInfo)
    delete line;
  myInfo.clear();
}

// --- OvMapInfo --------------------------------------------------------------

bool OvMapInfo::CaseLess::operator()(const std::string &a,
                                     const std::string &b) const
{
  // Names that differ only in case are neither less nor greater, so the map treats them as one
  // key: "mapinfo:" finds "MapInfo:".
  return OvUtil::strcasecmp(a, b) < 0;
}

bool OvMapInfo::InfoNameLess::operator()(const std::string &a,
                                         const std::string &b) const
{
  // The file format puts the "VivazInfo:" lines ahead of every other info
  // line; the rest follow by name, ignoring case.
  const bool isFirstA = OvUtil::strcasecmp(a, VIVAZ_INFO_NAME) == 0;
  const bool isFirstB = OvUtil::strcasecmp(b, VIVAZ_INFO_NAME) == 0;
  // Exactly one side is "VivazInfo:" here, and it sorts first: against "CustomInfo:" it wins
  // although V follows C. When both sides are "VivazInfo:", the comparison below gives 0 and so
  // false, as a map needs for equal keys.
  if (isFirstA != isFirstB)
    return isFirstA;
  return OvUtil::strcasecmp(a, b) < 0;
}

OvMapInfo::OvMapInfo(const char **infoNameList, size_t infoNameCount,
                     const char *keywordPrefix)
    : myTimeChanged(),
      myNumInfos(0),
      myPrefix(keywordPrefix != nullptr ? keywordPrefix : "")
{
  // The position in this array is the type number, so the order has to match the interface:
  // "MapInfo:" is 0 and "CustomInfo:" is 7.
  const char *names[] = {MAP_INFO_NAME,        META_INFO_NAME,
                         TASK_INFO_NAME,       ROUTE_INFO_NAME,
                         SCHED_TASK_INFO_NAME, SCHED_INFO_NAME,
                         VIVAZ_INFO_NAME,      CUSTOM_INFO_NAME};
  const int numNames = static_cast<int>(sizeof(names) / sizeof(names[0]));
  // This table is filled even when the caller names its own infos. getInfoName(0) then still gives
  // "MapInfo:", while getInfo(0) is null unless that name was in the list.
  for (int type = 0; type < numNames; ++type)
    myInfoTypeToNameMap[type] = names[type];

  // Empty names and repeats, compared ignoring case, are skipped, so myNumInfos equals the number
  // of entries in the data map.
  auto addInfo = [this](const char *name, int type) {
    if (OvUtil::isStrEmpty(name) ||
        myInfoNameToDataMap.find(name) != myInfoNameToDataMap.end())
      return;
    // With prefix "_", the name "MapInfo:" gets the keyword "_MapInfo:". Callers look data up by
    // the bare name, the parser by the keyword.
    const std::string keyword = myPrefix + name;
    myInfoNameToDataMap[name] = new OvMapInfoData(this, keyword.c_str(), type);
    myKeywordToInfoNameMap[keyword] = name;
    ++myNumInfos;
  };

  // Only a null list selects the standard types; a non-null list with count 0 leaves the object
  // holding no types.
  if (infoNameList == nullptr)
  {
    for (int type = 0; type < numNames; ++type)
      addInfo(names[type], type);
  }
  else
  {
    for (size_t i = 0; i < infoNameCount; ++i)
      addInfo(infoNameList[i], -1);
  }
}

OvMapInfo::OvMapInfo(const OvMapInfo &other)
    : OvMapInfoInterface(), myNumInfos(0)
{
  copyFrom(other);
}

OvMapInfo &OvMapInfo::operator=(const OvMapInfo &other)
{
  if (this != &other)
  {
    // Has to come before copyFrom, which overwrites the data pointers without deleting them and
    // leaves names that other lacks.
    deleteData();
    copyFrom(other);
  }
  return *this;
}

OvMapInfo::~OvMapInfo()
{
  deleteData();
}

void OvMapInfo::copyFrom(const OvMapInfo &other)
{
  myTimeChanged = other.myTimeChanged;
  myNumInfos = other.myNumInfos;
  myPrefix = other.myPrefix;
  myInfoTypeToNameMap = other.myInfoTypeToNameMap;
  myKeywordToInfoNameMap = other.myKeywordToInfoNameMap;
  // Passing this as parent binds the copied data's handlers to the new object.
  for (const InfoDataMap::value_type &entry : other.myInfoNameToDataMap)
    if (entry.second != nullptr)
      myInfoNameToDataMap[entry.first] = new OvMapInfoData(this, *entry.second);
}

void OvMapInfo::deleteData()
{
  for (InfoDataMap::value_type &entry : myInfoNameToDataMap)
    delete entry.second;
  myInfoNameToDataMap.clear();
}

OvMapInfoData *OvMapInfo::findData(const char *infoName)
{
  // Tested first because a std::string key cannot be built from a null pointer.
  if (OvUtil::isStrEmpty(infoName))
    return nullptr;
  InfoDataMap::iterator it = myInfoNameToDataMap.find(infoName);
  if (it == myInfoNameToDataMap.end())
    return nullptr;
  return it->second;
}

int OvMapInfo::getInfoCount()
{
  return myNumInfos;
}

std::list<std::string> OvMapInfo::getInfoNames()
{
  std::list<std::string> names;
  for (const InfoDataMap::value_type &entry : myInfoNameToDataMap)
    names.push_back(entry.first);
  return names;
}

std::list<OvArgumentBuilder *> *OvMapInfo::getInfo(const char *infoName)
{
  OvMapInfoData *data = findData(infoName);
  if (data == nullptr)
    return nullptr;
  // The list stays in place until the data is deleted, but setInfo and clear delete the lines in
  // it, so line pointers taken from it do not outlive those calls.
  return &data->myInfo;
}

std::list<OvArgumentBuilder *> *OvMapInfo::getInfo(int infoType)
{
  const char *name = getInfoName(infoType);
  if (name == nullptr)
    return nullptr;
  return getInfo(name);
}

std::list<OvArgumentBuilder *> *OvMapInfo::getMapInfo()
{
  return getInfo(MAP_INFO_NAME);
}

const char *OvMapInfo::getInfoName(int infoType)
{
  std::map<int, std::string>::const_iterator it =
      myInfoTypeToNameMap.find(infoType);
  if (it == myInfoTypeToNameMap.end())
    return nullptr;
  return it->second.c_str();
}

bool OvMapInfo::setInfo(int infoType,
                        const std::list<OvArgumentBuilder *> *infoList,
                        OvMapChangeDetails *changeDetails)
{
  const char *name = getInfoName(infoType);
  if (name == nullptr)
    return false;
  return setInfo(name, infoList, changeDetails);
}

bool OvMapInfo::setMapInfo(const std::list<OvArgumentBuilder *> *mapInfo,
                           OvMapChangeDetails *changeDetails)
{
  return setInfo(MAP_INFO_NAME, mapInfo, changeDetails);
}

// changeDetails is dereferenced for each line, so it must not be null; setInfo calls this only
// after checking that.
void OvMapInfo::writeLinesToLineSet(const char *infoName, OvMapInfoData *data,
                                    OvMapChangeDetails *changeDetails,
                                    OvMapFileLineSet *lineSet)
{
  OvMapFileLineSetWriter writer(lineSet);
  for (OvArgumentBuilder *line : data->myInfo)
  {
    if (line == nullptr)
      continue;
    // A child line (a route's task, say) joins the group of the line above
    // it, so that a change to it reports its whole parent.
    writer.setAddingChildren(changeDetails->isChildKeyword(infoName, line));
    OvUtil::functorPrintf(&writer, "%s %s%s", data->myKeyword.c_str(),
                          line->getFullString(), "");
  }
}

bool OvMapInfo::setInfo(const char *infoName,
                        const std::list<OvArgumentBuilder *> *infoList,
                        OvMapChangeDetails *changeDetails)
{
  InfoDataMap::iterator it =
      OvUtil::isStrEmpty(infoName) ? myInfoNameToDataMap.end()
                                   : myInfoNameToDataMap.find(infoName);
  if (it == myInfoNameToDataMap.end() || it->second == nullptr)
    return false;
  // Change details are kept under the held spelling of the name, whatever
  // case the caller used.
  const std::string name = it->first;
  OvMapInfoData *data = it->second;

  // The old lines have to be captured as text here, before they are deleted below.
  OvMapFileLineSet origLines;
  if (changeDetails != nullptr)
    writeLinesToLineSet(name.c_str(), data, changeDetails, &origLines);

  // Given the list that getInfo returned, the code below would delete the lines it is about to
  // copy.
  if (infoList == &data->myInfo)
  {
    OvLog::log(OvLog::Terse, "OvMapInfo::setInfo() cannot set to original list");
    return false;
  }

  for (OvArgumentBuilder *line : data->myInfo)
    delete line;
  data->myInfo.clear();
  // The time moves on even if the new lines equal the old ones. A null infoList simply empties the
  // type.
  myTimeChanged.setToNow();
  if (infoList != nullptr)
  {
    for (const OvArgumentBuilder *line : *infoList)
      if (line != nullptr)
        data->myInfo.push_back(new OvArgumentBuilder(*line));
  }

  if (changeDetails != nullptr)
  {
    OvMapFileLineSet newLines;
    writeLinesToLineSet(name.c_str(), data, changeDetails, &newLines);
    // A failed comparison is only logged: the lines are already replaced, so the call still
    // returns true.
    if (!OvMapFileLineSet::computeDifference(
            &origLines, &newLines,
            changeDetails->getChangedInfoLines(
                name.c_str(), OvMapChangeDetails::DELETED_LINES),
            changeDetails->getChangedInfoLines(name.c_str(),
                                               OvMapChangeDetails::ADDED_LINES),
            true))
      OvLog::log(OvLog::Normal, "OvMapInfo::setInfo() error calculating changes");
  }
  return true;
}

void OvMapInfo::writeInfoToFunctor(OvFunctor1<const char *> *functor,
                                   const char *endOfLineChars)
{
  if (functor == nullptr)
    return;
  const char *eol = (endOfLineChars != nullptr) ? endOfLineChars : "";
  // The map's own ordering decides the output order, so changing InfoNameLess changes the written
  // text.
  for (const InfoDataMap::value_type &entry : myInfoNameToDataMap)
  {
    const OvMapInfoData *data = entry.second;
    if (data == nullptr)
      continue;
    for (const OvArgumentBuilder *line : data->myInfo)
      if (line != nullptr)
        OvUtil::functorPrintf(functor, "%s %s%s", data->myKeyword.c_str(),
                              line->getFullString(), eol);
  }
}

// The data objects and their handlers survive, so a parser registration made earlier stays usable.
// The change time is set even if there were no lines.
void OvMapInfo::clear()
{
  myTimeChanged.setToNow();
  for (InfoDataMap::value_type &entry : myInfoNameToDataMap)
  {
    if (entry.second == nullptr)
      continue;
    for (OvArgumentBuilder *line : entry.second->myInfo)
      delete line;
    entry.second->myInfo.clear();
  }
}

bool OvMapInfo::addToFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  for (InfoDataMap::value_type &entry : myInfoNameToDataMap)
  {
    OvMapInfoData *data = entry.second;
    if (data == nullptr || data->myInfoCB == nullptr)
      continue;
    // Registration uses the prefixed keyword, so a plain and a "_" instance can share a parser:
    // one takes "MapInfo:", the other "_MapInfo:". The first refusal ends the loop.
    if (!fileParser->addHandler(data->myKeyword.c_str(), data->myInfoCB))
    {
      OvLog::log(OvLog::Terse,
                 "OvMapInfo::addToFileParser: could not add handler for %s "
                 "type %i",
                 data->myKeyword.c_str(), data->myType);
      return false;
    }
  }
  return true;
}

bool OvMapInfo::remFromFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  // Handlers are removed by pointer, so this has to run while the data objects still exist.
  for (InfoDataMap::value_type &entry : myInfoNameToDataMap)
    if (entry.second != nullptr && entry.second->myInfoCB != nullptr)
      fileParser->remHandler(entry.second->myInfoCB);
  return true;
}

OvTime OvMapInfo::getTimeChanged() const
{
  return myTimeChanged;
}

bool OvMapInfo::handleInfo(OvArgumentBuilder *arg)
{
  if (arg == nullptr)
    return false;
  // This changes the caller's line in place. readBack gets the same call below, so that both are
  // compared in the same form.
  arg->compressQuoted(false);

  // One function serves all the types, so the keyword is the only sign of which list the line
  // belongs to.
  const char *keyword = arg->getExtraString();
  std::map<std::string, std::string, CaseLess>::const_iterator nameIt =
      myKeywordToInfoNameMap.find(keyword);
  OvMapInfoData *data = (nameIt != myKeywordToInfoNameMap.end())
                            ? findData(nameIt->second.c_str())
                            : nullptr;
  if (data == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapInfo::handleInfo cannot process %s",
               keyword);
    return false;
  }
  // The line is written back as its words joined by single blanks; it is
  // kept as that text reads back, so that the map read from its own file is
  // the same map.
  OvArgumentBuilder *readBack = new OvArgumentBuilder(arg->getMaxArgs());
  readBack->addPlain(
      OvMapFileFormat::removeBlankEscapes(arg->getFullString()).c_str());
  readBack->compressQuoted(false);
  if (OvMapFileFormat::isSameArgs(*readBack, *arg))
  {
    delete readBack;
    // The argument stays with the caller, so the list gets its own copy.
    data->myInfo.push_back(new OvArgumentBuilder(*arg));
    return true;
  }
  // readBack was built from the argument text alone, so the keyword has to be carried over.
  readBack->setExtraString(arg->getExtraString());
  OvLog::log(OvLog::Normal,
             "OvMapInfo::handleInfo keeping %s '%s' as '%s', the form it reads "
             "back as",
             keyword, arg->getFullString(), readBack->getFullString());
  // The list takes ownership of readBack, which is why this path does not delete it.
  data->myInfo.push_back(readBack);
  return true;
}
