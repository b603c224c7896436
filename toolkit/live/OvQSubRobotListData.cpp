/*
 * Keeps a central server's robots and their map names behind one lock and hands changes to the
 * thread the list lives on. Until the list is initialized, an addition is stored at once on the
 * caller's thread; afterwards it becomes an event, and the vector changes when customEvent()
 * handles it. A removal travels as an event in both cases. A map name is stored at once, and only
 * its signal travels. Methods here call one another while holding the lock, so it has to be
 * recursive.
 */
#include "OvQSubRobotListData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"

#include <QCoreApplication>

OvQSubRobotListData::OvQSubRobotListData(int robotId, OvQDataProducer *producer)
  : OvQDataSubject(nullptr, nullptr, producer, false), myRobotId(robotId)
{
  setObjectName(QStringLiteral("Sub Robot List"));
}

// Events still held are deleted with the list.
OvQSubRobotListData::~OvQSubRobotListData() = default;

int OvQSubRobotListData::robotId() const
{
  return myRobotId;
}

bool OvQSubRobotListData::isInitialized()
{
  return OvQDataSubject::isInitialized();
}

bool OvQSubRobotListData::connectInitialized(QObject *receiver, const char *initSlot,
                                             const char *destroyedSlot)
{
  return OvQDataSubject::connectInitialized(receiver, initSlot, destroyedSlot);
}

// Turns each byte into the character of the same code, the reverse of the toLatin1() calls that
// make the keys here.
QString OvQSubRobotListData::toText(const std::string &text)
{
  return QString::fromLatin1(text.c_str());
}

int OvQSubRobotListData::getRobotServerInfoCount()
{
  // The producer's thread may be appending: the size is read under the lock.
  lock("OvQSubRobotListData::getRobotServerInfoCount()");
  int count = static_cast<int>(mySubRobotList.size());
  unlock("OvQSubRobotListData::getRobotServerInfoCount()");
  return count;
}

// Range check and copy share one lock, so the index cannot go stale between them. With 2 entries,
// 0 and 1 are answered, while -1 and 2 fail the assertion and give the null info.
OvQRobotServerInfo OvQSubRobotListData::getRobotServerInfo(int index)
{
  lock("OvQSubRobotListData::getRobotServerInfo()");
  if (index < 0 || index >= static_cast<int>(mySubRobotList.size()))
  {
    unlock("OvQSubRobotListData::getRobotServerInfo()");
    ovqAssertFailed("(index >= 0) && (index < mySubRobotList.size())", __FILE__, __LINE__);
    return OvQRobotServerInfo::NULL_SERVER_INFO;
  }
  OvQRobotServerInfo info(mySubRobotList[index]);
  unlock("OvQSubRobotListData::getRobotServerInfo()");
  return info;
}

bool OvQSubRobotListData::centralServerHasMapData()
{
  return lockedCopy(myCentralServerHasMapData, "OvQSubRobotListData::centralServerHasMapData()");
}

// A null result is kept for a robot without an entry; a stored empty map name comes back empty but
// not null.
QString OvQSubRobotListData::mapName(const QString &robotName)
{
  if (robotName.isEmpty())
    return QString("");
  std::string key = robotName.toLatin1().toStdString();
  lock("OvQSubRobotListData::mapName()");
  auto found = myMapNames.find(key);
  QString result = (found != myMapNames.end()) ? toText(found->second) : QString();
  bool isFound = found != myMapNames.end();
  unlock("OvQSubRobotListData::mapName()");
  if (!isFound)
    qDebug("OvQSubRobotListData::mapName(%s) not found", key.c_str());
  return result;
}

// The index holds only until the caller releases the lock, since an erase shifts the entries
// behind it. Texts must match exactly, case included.
int OvQSubRobotListData::findIndexLocked(const std::string &serverText)
{
  for (size_t i = 0; i < mySubRobotList.size(); ++i)
    if (serverText == mySubRobotList[i].serverText())
      return static_cast<int>(i);
  return -1;
}

int OvQSubRobotListData::findIndex(const OvQRobotServerInfo &info)
{
  std::string serverText = info.serverText();
  lock("OvQSubRobotListData::findIndex()");
  int index = findIndexLocked(serverText);
  unlock("OvQSubRobotListData::findIndex()");
  return index;
}

int OvQSubRobotListData::findIndex(const QString &robotName)
{
  std::string serverText = robotName.toLatin1().toStdString();
  lock("OvQSubRobotListData::findIndex()");
  int index = findIndexLocked(serverText);
  unlock("OvQSubRobotListData::findIndex()");
  return index;
}

int OvQSubRobotListData::findIndex(const QString &hostName, int port)
{
  std::string host = hostName.toLatin1().toStdString();
  int index = -1;
  lock("OvQSubRobotListData::findIndex()");
  for (size_t i = 0; i < mySubRobotList.size(); ++i)
  {
    if (mySubRobotList[i].serverPort() == port && host == mySubRobotList[i].serverHostName())
    {
      index = static_cast<int>(i);
      break;
    }
  }
  unlock("OvQSubRobotListData::findIndex()");
  return index;
}

void OvQSubRobotListData::append(const OvQRobotServerInfo &info)
{
  // Once initialized, neither the list nor a duplicate is looked at here; customEvent() does both
  // on delivery, so findIndex() does not see the robot until then.
  if (isInitialized())
  {
    postEvent(new OvQEmitSignalEvent(EMIT_ADD_ROBOT, new QVariant(toText(info.hostText())),
                                     new QVariant(toText(info.serverText()))));
    return;
  }
  const char *prefix = OvQ::getRobotLogPrefix(myRobotId);
  lock("OvQSubRobotListData::append()");
  int index = findIndexLocked(info.serverText());
  if (index < 0)
  {
    mySubRobotList.push_back(info);
  }
  else
  {
    qDebug("%sOvQSubRobotListData::append() overwriting robot %s (%s)", prefix, info.serverText(),
           info.hostText());
    // Replaced in place, so the robot keeps its index: with A, B and C stored, appending B again
    // leaves three entries and the new B at index 1.
    OvQRobotServerInfo &entry = mySubRobotList[index];
    qDebug("%sOvQSubRobotListData::append() previous was %s (%s)", prefix, entry.serverText(),
           entry.hostText());
    entry = info;
    qDebug("%sOvQSubRobotListData::append() new is %s (%s)", prefix, entry.serverText(),
           entry.hostText());
  }
  unlock("OvQSubRobotListData::append()");
}

void OvQSubRobotListData::remove(const OvQRobotServerInfo &info)
{
  // A robot missing here may still have its add event queued or held. The removal is therefore
  // posted regardless, and finds the entry if the addition is delivered first.
  if (findIndex(info) < 0)
  {
    qDebug("OvQSubRobotListData::remove cannot find %s (%s), posting event anyway",
           info.serverText(), info.hostText());
    log();
  }
  postEvent(new OvQEmitSignalEvent(EMIT_REMOVE_ROBOT, new QVariant(toText(info.hostText())),
                                   new QVariant(toText(info.serverText()))));
}

void OvQSubRobotListData::setCentralServerHasMapData(bool hasMapData)
{
  lockedStore(&myCentralServerHasMapData, hasMapData, "OvQSubRobotListData::setCentralServerHasMapData()");
}

void OvQSubRobotListData::setMapName(const QString &robotName, const QString &mapName)
{
  if (!OVQ_ASSERT(!robotName.isNull()))
    return;
  lock("OvQSubRobotListData::setMapName()");
  // Compared and stored under one lock, so no other thread can change the name in between. Qt
  // treats null and empty texts as equal, so an empty map name for a robot without an entry ends
  // here and adds none.
  if (this->mapName(robotName) == mapName)
  {
    unlock("OvQSubRobotListData::setMapName()");
    return;
  }
  // doRemoveRobot() erases map names only while this flag is set, so storing a name has to set it
  // as well.
  setCentralServerHasMapData(true);
  myMapNames[robotName.toLatin1().toStdString()] =
    mapName.isNull() ? std::string() : mapName.toLatin1().toStdString();
  unlock("OvQSubRobotListData::setMapName()");
  if (isInitialized())
  {
    postEvent(new OvQEmitSignalEvent(EMIT_MAP_NAME_CHANGED, new QVariant(robotName),
                                     new QVariant(mapName)));
    internalNotifyDataChanged();
  }
}

void OvQSubRobotListData::holdEvents()
{
  lockedStore(&myIsHoldingEvents, true, "OvQSubRobotListData::holdEvents()");
}

void OvQSubRobotListData::releaseEvents()
{
  std::vector<std::unique_ptr<OvQEmitSignalEvent>> events;
  lock("OvQSubRobotListData::releaseEvents()");
  // Clearing the flag and taking the events out is one locked step: an event posted by another
  // thread either is in the vector swapped out or goes straight to Qt's queue, and none stays
  // behind.
  myIsHoldingEvents = false;
  events.swap(myHeldEvents);
  unlock("OvQSubRobotListData::releaseEvents()");
  // No receiver runs while the lock is held.
  for (auto &event : events)
    QCoreApplication::postEvent(this, event.release());
}

// The event belongs to the held vector or to Qt's queue, which deletes it after delivery, so the
// caller must not touch it after this call.
void OvQSubRobotListData::postEvent(OvQEmitSignalEvent *event)
{
  if (event == nullptr)
    return;
  lock("OvQSubRobotListData::postEvent()");
  if (myIsHoldingEvents)
  {
    myHeldEvents.emplace_back(event);
    unlock("OvQSubRobotListData::postEvent()");
    return;
  }
  unlock("OvQSubRobotListData::postEvent()");
  QCoreApplication::postEvent(this, event);
}

// The entry is found by host and port but the map name by robot name, so either can be erased when
// the other is missing. No signal is emitted here; customEvent() does that around the call.
void OvQSubRobotListData::doRemoveRobot(const QString &hostText, const QString &robotName)
{
  if (!OVQ_ASSERT(!robotName.isNull()))
    return;
  QByteArray host = hostText.toLatin1();
  QByteArray name = robotName.toLatin1();
  qDebug("OvQSubRobotListData::doRemoveRobot() removing %s (%s)", name.constData(),
         host.constData());
  std::string hostName = OvQRobotServerInfo::parseHost(hostText).toLatin1().toStdString();
  int port = OvQRobotServerInfo::parsePort(hostText);
  lock("OvQSubRobotListData::doRemoveRobot()");
  bool isRemoved = false;
  for (auto entry = mySubRobotList.begin(); entry != mySubRobotList.end(); ++entry)
  {
    if (entry->serverPort() == port && hostName == entry->serverHostName())
    {
      // Erasing invalidates the iterator, so the loop has to end here.
      mySubRobotList.erase(entry);
      isRemoved = true;
      break;
    }
  }
  if (!isRemoved)
    qDebug("OvQSubRobotListData::doRemoveRobot(%s, %s) main entry not found", host.constData(),
           name.constData());
  if (myCentralServerHasMapData && myMapNames.erase(name.toStdString()) == 0)
    qDebug("OvQSubRobotListData::doRemoveRobot(%s, %s) map name entry not found",
           host.constData(), name.constData());
  unlock("OvQSubRobotListData::doRemoveRobot()");
}

void OvQSubRobotListData::log()
{
  lock("OvQSubRobotListData::log()");
  qDebug("OvQSubRobotListData::log()");
  for (size_t i = 0; i < mySubRobotList.size(); ++i)
    qDebug("   [%i] : %s (%s)", static_cast<int>(i), mySubRobotList[i].serverText(),
           mySubRobotList[i].hostText());
  unlock("OvQSubRobotListData::log()");
}

void OvQSubRobotListData::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(evt);
  // 0 stands for an event of another kind; it matches none of the three ids, so the base class
  // gets the event.
  int id = (signalEvent != nullptr) ? signalEvent->getSignalId() : 0;
  if (id != EMIT_ADD_ROBOT && id != EMIT_REMOVE_ROBOT && id != EMIT_MAP_NAME_CHANGED)
  {
    OvQDataSubject::customEvent(evt);
    return;
  }
  if (!OVQ_ASSERT((signalEvent->getSignalParam() != NULL) && (signalEvent->getSignalParam2() != NULL)))
    return;
  const QString first = signalEvent->getSignalParam()->toString();
  const QString second = signalEvent->getSignalParam2()->toString();

  if (id == EMIT_MAP_NAME_CHANGED)
  {
    emit mapNameChanged(first, second);
    return;
  }

  OvQRobotServerInfo robotServerInfo(OvQRobotServerInfo::parseHost(first),
                                     OvQRobotServerInfo::parsePort(first), second);
  if (id == EMIT_ADD_ROBOT)
  {
    // Asked before the lock: the environment has a lock of its own.
    const QString centralName = OvQEnv::getIt()->getRobotName(myRobotId);
    lock("OvQSubRobotListData::customEvent()");
    // Duplicates are tested on delivery because two additions of one robot can be queued before
    // either lands. The first is stored and the second only logged, so the older entry stays,
    // whereas append() before initialization overwrites it.
    if (findIndexLocked(robotServerInfo.serverText()) < 0)
    {
      mySubRobotList.push_back(robotServerInfo);
      // Released before the signal, so that a slow slot does not keep the producer's thread
      // waiting for the lock.
      unlock("OvQSubRobotListData::customEvent()");
      emit subRobotAdded(first, second);
      internalNotifyDataChanged();
      return;
    }
    qDebug("%s: OvQSubRobotListData::append() cannot add duplicate robot %s (%s)",
           qPrintable(centralName), robotServerInfo.serverText(),
           robotServerInfo.hostText());
    unlock("OvQSubRobotListData::customEvent()");
    return;
  }

  // A missing entry is reported, but the removal goes on: receivers still get the signal, and a
  // leftover map name can still be erased.
  if (!OVQ_ASSERT(findIndex(robotServerInfo) >= 0))
  {
    qDebug("OvQSubRobotListData cannot find %s (%s) to remove", robotServerInfo.serverText(),
           robotServerInfo.hostText());
    log();
  }
  // Emitted before the erase, so a directly connected receiver can still look the robot up in the
  // list.
  emit aboutToRemoveSubRobot(first, second);
  doRemoveRobot(first, second);
  internalNotifyDataChanged();
}

std::vector<int> OvQSubRobotListData::robotIds()
{
  std::vector<int> ids;
  // Held across the whole loop, so no entry comes or goes between the count and the lookups, and
  // position i of the result belongs to entry i.
  lock("OvQSubRobotListData::robotIds()");
  const int count = getRobotServerInfoCount();
  for (int index = 0; index < count; ++index)
  {
    const OvQRobotServerInfo info = getRobotServerInfo(index);
    ids.push_back(OvQEnv::getIt()->getRobotIdByName(QString::fromLatin1(info.serverText())));
  }
  unlock("OvQSubRobotListData::robotIds()");
  return ids;
}
