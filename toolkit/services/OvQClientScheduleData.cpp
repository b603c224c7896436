/*
 * Keeps a local copy of the schedule that a robot server runs, built from its packets and from the
 * routes and tasks of the robot's map. Handlers on the loop thread copy item packets into events
 * posted to this object, and customEvent() builds the items from them on the GUI thread. A
 * download clears the old items, sends getSchedule, receives one packet per item and ends with an
 * empty packet; myIsGettingSchedule marks it, and update notices wait meanwhile. The lock guards
 * the state that both threads share and must not be held while requests are sent or handlers
 * removed.
 */
#include "OvQClientScheduleData.h"

#include "OvArgumentBuilder.h"
#include "OvClientBase.h"
#include "OvConfigArg.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQHasSchedTime.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMapData.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteData.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQTaskListData.h"
#include "OvQTextUtil.h"

#include <QCoreApplication>

#include <vector>

namespace
{
const char *const GET_SCHEDULE = "getSchedule";
const char *const SCHEDULE_UPDATED = "scheduleUpdated";
const char *const SCHED_STATUS_CHANGE = "schedStatusChange";
const char *const SCHEDULER_STATE_CHANGE = "schedulerStateChange";
const char *const SCHEDULER_TIME = "schedulerTime";

/// The argument builder's room for the values of one task.
const unsigned int MAX_TASK_ARGUMENTS = 512;

/// Seconds since 1970 UTC as a local time; a negative value is no time.
QDateTime toLocalTime(int seconds)
{
  // Zero still passes as a time, the start of 1970 in UTC; an invalid QDateTime stands for no
  // time.
  if (seconds < 0)
    return QDateTime();
  return QDateTime::fromSecsSinceEpoch(seconds);
}

// Lets a reader take optional trailing fields, such as the auto-resume or fixed-duration flag,
// when the server sends them, and keep a default otherwise.
bool hasDataLeft(OvNetPacket *packet)
{
  return packet->getDataReadLength() < packet->getDataLength();
}

/// Reads one string of at most STRING_BUFFER_SIZE - 1 characters.
std::string readString(OvNetPacket *packet)
{
  // The buffer is on the stack because this runs on the loop thread (handleScheduleUpdated()) as
  // well as on the GUI thread (buildItem()).
  char buffer[OvQClientScheduleData::STRING_BUFFER_SIZE];
  packet->bufToStr(buffer, sizeof(buffer));
  return std::string(buffer);
}

/// Whether a count read from the packet fits the data left, each counted
/// entry taking at least one byte.
bool isCountPlausible(OvNetPacket *packet, int count)
{
  // With 10 bytes left, a count of 300 is refused before anything is reserved or read. One byte
  // per entry is the least possible, so callers still have to ask isValid() after reading the
  // entries.
  return count >= 0 && packet->boundedCount(count, 1) == count;
}
} // namespace

// --- Events ---

QEvent::Type OvQClientScheduleData::OvQItemPacketEvent::eventType()
{
  return OvQEventTypes::type(ITEM_PACKET_EVENT);
}

// The event is handled later and on another thread, so it carries its own copy of the packet
// instead of the pointer. A null packet leaves myPacket empty, which unpackItemPacket() refuses.
OvQClientScheduleData::OvQItemPacketEvent::OvQItemPacketEvent(bool isGetSchedule, OvNetPacket *packet)
  : QEvent(eventType()), myIsGetSchedule(isGetSchedule)
{
  if (packet == nullptr)
    return;
  myPacket = std::make_unique<OvNetPacket>(OvNetPacket::MAX_BUFFER_SIZE);
  myPacket->duplicatePacket(packet);
  // The receiver reads the copy from its first data byte.
  myPacket->resetRead();
}

// Defaulted here, where OvNetPacket is a complete type, as deleting through the unique_ptr
// requires.
OvQClientScheduleData::OvQItemPacketEvent::~OvQItemPacketEvent() = default;

QEvent::Type OvQClientScheduleData::OvQScheduleUpdatedEvent::eventType()
{
  return OvQEventTypes::type(SCHEDULE_UPDATED_EVENT);
}

OvQClientScheduleData::OvQScheduleUpdatedEvent::OvQScheduleUpdatedEvent(const std::string &name)
  : QEvent(eventType()), myName(name)
{
}

QEvent::Type OvQClientScheduleData::OvQSchedulePausedEvent::eventType()
{
  return OvQEventTypes::type(SCHEDULE_PAUSED_EVENT);
}

OvQClientScheduleData::OvQSchedulePausedEvent::OvQSchedulePausedEvent(bool isPaused, bool isResumable,
                                                                      bool isAutoResume)
  : QEvent(eventType()), myIsPaused(isPaused), myIsResumable(isResumable), myIsAutoResume(isAutoResume)
{
}

// --- Life ---

bool OvQClientScheduleData::isSupported(OvClientBase *clientBase)
{
  if (!OVQ_ASSERT(clientBase != NULL))
    return false;
  // The other three requests are optional for this test; the constructor checks them one by one.
  return clientBase->hasData(GET_SCHEDULE) && clientBase->hasData(SCHED_STATUS_CHANGE);
}

// Adds a handler for each request the server offers, then ties the schedule to the map: the
// download is asked for when the map data is initialized, or at once if the robot offers no map.
OvQClientScheduleData::OvQClientScheduleData(int robotId, OvClientBase *clientBase)
  : OvQScheduleData(QStringLiteral("ActiveSchedule"), QString(), false, nullptr, nullptr, nullptr),
    myRobotId(robotId),
    myIsPaused(false),
    myIsResumable(true),
    myIsAutoResume(false),
    myClientBase(clientBase),
    myGetScheduleFtr(nullptr),
    myScheduleUpdatedFtr(nullptr),
    mySchedStatusChangeFtr(nullptr),
    mySchedulerStateChangeFtr(nullptr),
    mySchedulerTimeFtr(nullptr),
    myIsGettingSchedule(false),
    myIsWaitingForMapInit(false),
    myIsUpdatePending(false),
    myPartReceived{false, false, false}
{
  using Functor = OvFunctor1C<OvQClientScheduleData, OvNetPacket *>;
  if (myClientBase != nullptr)
  {
    // The functors call the handlers through the virtual table.
    if (myClientBase->hasData(GET_SCHEDULE))
    {
      myGetScheduleFtr = new Functor(this, &OvQClientScheduleData::handleGetSchedule);
      myClientBase->addHandler(GET_SCHEDULE, myGetScheduleFtr);
    }
    if (myClientBase->hasData(SCHEDULE_UPDATED))
    {
      myScheduleUpdatedFtr = new Functor(this, &OvQClientScheduleData::handleScheduleUpdated);
      myClientBase->addHandler(SCHEDULE_UPDATED, myScheduleUpdatedFtr);
    }
    if (myClientBase->hasData(SCHEDULER_STATE_CHANGE))
    {
      mySchedulerStateChangeFtr = new Functor(this, &OvQClientScheduleData::handleSchedulerStateChange);
      myClientBase->addHandler(SCHEDULER_STATE_CHANGE, mySchedulerStateChangeFtr);
      myClientBase->requestOnce(SCHEDULER_STATE_CHANGE);
      myClientBase->requestRepeating(SCHEDULER_STATE_CHANGE, -1);
    }
    if (myClientBase->hasData(SCHEDULER_TIME))
    {
      mySchedulerTimeFtr = new Functor(this, &OvQClientScheduleData::handleSchedulerTime);
      myClientBase->addHandler(SCHEDULER_TIME, mySchedulerTimeFtr);
      myClientBase->requestRepeating(SCHEDULER_TIME, -1);
    }
    if (myClientBase->hasData(SCHED_STATUS_CHANGE))
    {
      mySchedStatusChangeFtr = new Functor(this, &OvQClientScheduleData::handleSchedStatusChange);
      // Only the handler is added here. handleMapDataInit() makes the repeating request, as it
      // does for scheduleUpdated.
      myClientBase->addHandler(SCHED_STATUS_CHANGE, mySchedStatusChangeFtr);
    }
  }

  // SIGNAL() and SLOT() are matched by text at run time: after a renamed slot or a changed
  // signature this still compiles, but the schedule would keep a pointer to deleted map data.
  connect(OvQEnv::getIt(), SIGNAL(aboutToDeleteMapData(const QString &)), this,
          SLOT(handleAboutToDeleteMapData(const QString &)));

  // With robot id 0 no toolkit is looked up, so this constructor neither attaches a map nor starts
  // a download.
  OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQRobotToolkit::getIt(myRobotId) : nullptr;
  if (toolkit != nullptr && !toolkit->hasMapData())
  {
    // A robot that offers no map has none to wait for: the schedule is
    // asked for now, its items standing on routes and tasks of their own.
    // Otherwise nothing would ever ask, and whoever waits for the schedule
    // (the robot's start-up) would wait for good.
    handleMapDataInit();
  }
  else if (toolkit != nullptr)
  {
    // Map data that exists already is handled at once; after a null result it is left to the slot.
    OvQMapData *mapData = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
    if (mapData != nullptr)
      handleMapDataLoaded(mapData->mapId().idText(), false);
  }
}

OvQClientScheduleData::~OvQClientScheduleData()
{
  // Deleted without destroy(): the client must not keep calling functors
  // that are about to go.
  if (myClientBase != nullptr)
    removeHandlers(myClientBase);
  myClientBase = nullptr;
  lock("OvQClientScheduleData::~OvQClientScheduleData()");
  for (auto &entry : myRouteMap)
    delete entry.second;
  myRouteMap.clear();
  // These are just the placeholders made by findTask(), which does not enter the map's own tasks
  // here; deleting them therefore leaves the map untouched.
  for (auto &entry : myTaskMap)
    delete entry.second;
  myTaskMap.clear();
  unlock("OvQClientScheduleData::~OvQClientScheduleData()");
  // The functors go last, when removeHandlers() has made sure that the client no longer calls
  // them.
  delete myGetScheduleFtr;
  delete myScheduleUpdatedFtr;
  delete mySchedStatusChangeFtr;
  delete mySchedulerStateChangeFtr;
  delete mySchedulerTimeFtr;
}

int OvQClientScheduleData::robotId() const
{
  return myRobotId;
}

void OvQClientScheduleData::destroy()
{
  lock("OvQClientScheduleData::destroy()");
  OvClientBase *clientBase = myClientBase;
  // Cleared under the lock, so that whoever reads the member afterwards sees null; the local copy
  // still serves for the removals.
  myClientBase = nullptr;
  unlock("OvQClientScheduleData::destroy()");
  // Without the lock: a removal waits for a handler under way, and the
  // handlers take the lock.
  if (clientBase != nullptr)
    removeHandlers(clientBase);
  OvQScheduleData::destroy();
}

// Undoes the addHandler() calls of the constructor, a null functor marking a request that was not
// offered. The caller must not hold the lock.
void OvQClientScheduleData::removeHandlers(OvClientBase *clientBase)
{
  if (myGetScheduleFtr != nullptr)
    clientBase->remHandler(GET_SCHEDULE, myGetScheduleFtr);
  if (myScheduleUpdatedFtr != nullptr)
    clientBase->remHandler(SCHEDULE_UPDATED, myScheduleUpdatedFtr);
  if (mySchedulerStateChangeFtr != nullptr)
    clientBase->remHandler(SCHEDULER_STATE_CHANGE, mySchedulerStateChangeFtr);
  if (mySchedulerTimeFtr != nullptr)
    clientBase->remHandler(SCHEDULER_TIME, mySchedulerTimeFtr);
  if (mySchedStatusChangeFtr != nullptr)
    clientBase->remHandler(SCHED_STATUS_CHANGE, mySchedStatusChangeFtr);
}

QString OvQClientScheduleData::displayName()
{
  lock("OvQClientScheduleData::displayName()");
  const QString name = OvQTextUtil::fromLatin1(myDisplayName);
  unlock("OvQClientScheduleData::displayName()");
  return name;
}

OvQTaskData *OvQClientScheduleData::clone()
{
  lock("OvQClientScheduleData::clone()");
  OvClientBase *clientBase = myClientBase;
  unlock("OvQClientScheduleData::clone()");
  // The constructor registers handlers of the copy's own with the client, so the copy follows the
  // server by itself. After destroy() the pointer is null and the copy gets no handlers.
  OvQClientScheduleData *copy = new OvQClientScheduleData(myRobotId, clientBase);
  // Keeps the filling of the copy from being announced to listeners as a series of changes.
  copy->recursiveBlockSignals(true);
  copyTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}

void OvQClientScheduleData::copyTo(OvQTaskData *target)
{
  // Nothing is added to what the base copies: the pause flags, the scheduler time and myItemMap
  // stay as the target has them.
  OvQScheduleData::copyTo(target);
}

QDateTime OvQClientScheduleData::schedulerTime()
{
  // The time is written on the loop thread, so readers take a copy under the lock.
  return lockedCopy(mySchedulerTime, "OvQClientScheduleData::schedulerTime()");
}

bool OvQClientScheduleData::isPaused()
{
  return lockedCopy(myIsPaused, "OvQClientScheduleData::isPaused()");
}

bool OvQClientScheduleData::schedulerStateFlag()
{
  return isResumable();
}

bool OvQClientScheduleData::isResumable()
{
  return lockedCopy(myIsResumable, "OvQClientScheduleData::isResumable()");
}

bool OvQClientScheduleData::isAutoResume()
{
  return lockedCopy(myIsAutoResume, "OvQClientScheduleData::isAutoResume()");
}

// --- Packet handlers, loop thread ---

void OvQClientScheduleData::handleGetSchedule(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  // Qt takes over the event and may be given it from another thread. Events of equal priority are
  // delivered in the order posted, which keeps the items ahead of the empty packet that ends the
  // download.
  QCoreApplication::postEvent(this, new OvQItemPacketEvent(true, packet));
}

void OvQClientScheduleData::handleSchedStatusChange(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  // With false, unpackItemPacket() updates an item it knows in place instead of building it anew.
  QCoreApplication::postEvent(this, new OvQItemPacketEvent(false, packet));
}

void OvQClientScheduleData::handleScheduleUpdated(OvNetPacket *packet)
{
  std::string name;
  if (packet != nullptr && hasDataLeft(packet))
    name = readString(packet);

  lock("OvQClientScheduleData::handleScheduleUpdated()");
  if (!myIsGettingSchedule)
  {
    // Set here and not when the event is handled, so that a second notice arriving in between
    // counts as pending and posts no event of its own.
    myIsGettingSchedule = true;
    QCoreApplication::postEvent(this, new OvQScheduleUpdatedEvent(name));
  }
  else
  {
    // One download follows the one under way, for the latest notice.
    myIsUpdatePending = true;
    // A later notice overwrites the name: A, B and C in quick succession lead to two downloads,
    // the first for A and the second for C.
    myPendingUpdateName = name;
  }
  unlock("OvQClientScheduleData::handleScheduleUpdated()");
}

void OvQClientScheduleData::handleSchedulerStateChange(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  const bool isPaused = packet->bufToByte() != 0;
  const bool isResumable = packet->bufToByte() != 0;
  if (!packet->isValid())
  {
    qWarning("%sOvQClientScheduleData::handleSchedulerStateChange() truncated packet ignored",
             OvQ::getRobotLogPrefix(myRobotId));
    return;
  }
  // The third flag is optional: a packet of two bytes is complete and leaves auto-resume false.
  bool isAutoResume = false;
  if (hasDataLeft(packet))
    isAutoResume = packet->bufToByte() != 0;
  QCoreApplication::postEvent(this, new OvQSchedulePausedEvent(isPaused, isResumable, isAutoResume));
}

void OvQClientScheduleData::handleSchedulerTime(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  const int seconds = packet->bufToByte4();
  if (!packet->isValid())
  {
    qWarning("%sOvQClientScheduleData::handleSchedulerTime() truncated packet ignored",
             OvQ::getRobotLogPrefix(myRobotId));
    return;
  }
  lock("OvQClientScheduleData::handleSchedulerTime()");
  // Stored directly on the loop thread, without an event, hence the lock.
  mySchedulerTime = toLocalTime(seconds);
  unlock("OvQClientScheduleData::handleSchedulerTime()");
  // If the time is the last of the three parts to arrive, setInitialized(true) is called from the
  // loop thread.
  setPartReceived(1);
}

// --- GUI thread ---

void OvQClientScheduleData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  // The types come from function calls, not from constants, so they are compared one after the
  // other and cannot be case labels.
  const QEvent::Type type = event->type();
  if (type == OvQItemPacketEvent::eventType())
  {
    OvQItemPacketEvent *packetEvt = dynamic_cast<OvQItemPacketEvent *>(event);
    // The packet stays with the event, which Qt deletes after delivery; nothing may keep a pointer
    // to it.
    if (OVQ_ASSERT(packetEvt != NULL))
      unpackItemPacket(packetEvt->myPacket.get(), packetEvt->myIsGetSchedule);
  }
  else if (type == OvQScheduleUpdatedEvent::eventType())
  {
    OvQScheduleUpdatedEvent *updateEvt = dynamic_cast<OvQScheduleUpdatedEvent *>(event);
    if (OVQ_ASSERT(updateEvt != NULL))
    {
      QString name = OvQTextUtil::fromLatin1(updateEvt->myName);
      // A weekday's schedule has no name of its own.
      for (int day = 1; day <= 7; ++day)
      {
        if (name == OvQMapData::weekdaySuffix(day))
        {
          name = QString();
          break;
        }
      }
      setDisplayName(name);

      lock("OvQClientScheduleData::customEvent()");
      bool isRequesting = false;
      if (myIsWaitingForMapInit)
      {
        // Nothing is asked for yet: the download is made once the map data
        // is initialized (handleMapDataInit() asks when none is under way).
        myIsGettingSchedule = false;
      }
      else
      {
        // Emptied before the request goes out, so that new items do not mix with those of the
        // previous schedule.
        clearSchedule();
        isRequesting = myGetScheduleFtr != nullptr;
        // Without a getSchedule handler no end packet would ever reset the flag, and later notices
        // would wait for good.
        myIsGettingSchedule = isRequesting;
      }
      unlock("OvQClientScheduleData::customEvent()");
      // Called after the unlock: the lock nests, so requestSchedule() could not release it on
      // behalf of a caller that still held it.
      if (isRequesting)
        requestSchedule();
    }
  }
  else if (type == OvQSchedulePausedEvent::eventType())
  {
    OvQSchedulePausedEvent *pauseEvt = dynamic_cast<OvQSchedulePausedEvent *>(event);
    if (OVQ_ASSERT(pauseEvt != NULL))
    {
      lock("OvQClientScheduleData::customEvent()");
      myIsPaused = pauseEvt->myIsPaused;
      myIsResumable = pauseEvt->myIsResumable;
      myIsAutoResume = pauseEvt->myIsAutoResume;
      unlock("OvQClientScheduleData::customEvent()");
      // Emitted after the unlock, so that connected slots do not run under this lock; the value
      // comes from the event, not from the member.
      emit pausedChanged(pauseEvt->myIsPaused);
      setPartReceived(2);
    }
  }
  // The base sees the event too, including the types handled above.
  OvQScheduleData::customEvent(event);
}

void OvQClientScheduleData::requestSchedule()
{
  lock("OvQClientScheduleData::requestSchedule()");
  OvClientBase *clientBase = myClientBase;
  const bool hasHandler = myGetScheduleFtr != nullptr;
  unlock("OvQClientScheduleData::requestSchedule()");
  // Sent without the lock: the client's handlers take it on the loop thread.
  if (clientBase != nullptr && hasHandler && clientBase->requestOnce(GET_SCHEDULE))
    return;
  // Nothing will end this download: the next notice or map starts another.
  qWarning("%sOvQClientScheduleData::requestSchedule() could not request the schedule",
           OvQ::getRobotLogPrefix(myRobotId));
  lock("OvQClientScheduleData::requestSchedule()");
  myIsGettingSchedule = false;
  unlock("OvQClientScheduleData::requestSchedule()");
}

// Takes one of three ways: an empty getSchedule packet ends the download, a status change for a
// known id updates that item, and other packets build an item that is added or replaces the one
// with the same id. A status change for an unknown id therefore adds the item.
void OvQClientScheduleData::unpackItemPacket(OvNetPacket *packet, bool isGetSchedule)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  const char *caller = "OvQClientScheduleData::unpackItemPacket()";
  lock(caller);

  if (packet->getDataLength() == 0 && isGetSchedule)
  {
    // The end of a download.
    myIsGettingSchedule = false;
    setPartReceived(0);
    if (myIsUpdatePending)
    {
      myIsUpdatePending = false;
      // Set again before the event is posted, so that notices arriving until it is handled go on
      // waiting.
      myIsGettingSchedule = true;
      QCoreApplication::postEvent(this, new OvQScheduleUpdatedEvent(myPendingUpdateName));
    }
    unlock(caller);
    return;
  }

  // The fields common to both packet kinds take 4 + 4 + 2 + 1 + 4 + 4 = 19 bytes; the type name
  // and the fields that depend on it follow.
  const int itemId = packet->bufToByte4();
  const QDateTime startTime = toLocalTime(packet->bufToByte4());
  const int duration = packet->bufToByte2();
  int status = packet->bufToByte();
  const QDateTime actualStartTime = toLocalTime(packet->bufToByte4());
  const QDateTime actualEndTime = toLocalTime(packet->bufToByte4());
  if (!packet->isValid())
  {
    qWarning("%sOvQClientScheduleData::unpackItemPacket() truncated %s packet ignored",
             OvQ::getRobotLogPrefix(myRobotId), isGetSchedule ? GET_SCHEDULE : SCHED_STATUS_CHANGE);
    unlock(caller);
    return;
  }
  // A status outside the known range becomes STATUS_NONE and the item is kept.
  if (status < 0 || status >= OvQHasSchedTime::STATUS_COUNT)
    status = OvQHasSchedTime::STATUS_NONE;

  OvQHasSchedTime *existing = findItem(itemId);
  // For a known item only the status and the two actual times change; planned start and duration
  // stay as downloaded, and the rest of the packet is not read.
  if (!isGetSchedule && existing != nullptr)
  {
    existing->setStatus(status);
    existing->setActualStartTime(actualStartTime);
    existing->setActualEndTime(actualEndTime);
    unlock(caller);
    return;
  }

  // The type decides how many bytes buildItem() takes, so the trailing flag can be read only
  // afterwards. When it returns null early, the byte read next may belong to another field, but
  // then the flag is not used.
  OvQTaskData *item = buildItem(packet, startTime, itemId);
  bool isFixedDuration = false;
  if (hasDataLeft(packet))
    isFixedDuration = packet->bufToByte() != 0;

  // An item needs the OvQHasSchedTime side to carry its duration, status and times; one without it
  // is deleted.
  OvQHasSchedTime *schedItem = dynamic_cast<OvQHasSchedTime *>(item);
  if (item != nullptr && schedItem == nullptr)
  {
    delete item;
    item = nullptr;
  }
  if (item != nullptr)
  {
    schedItem->setDuration(duration);
    schedItem->setFixedDuration(isFixedDuration);
    schedItem->setStatus(status);
    schedItem->setActualStartTime(actualStartTime);
    schedItem->setActualEndTime(actualEndTime);

    OvQTaskListData *list = taskList(0);
    if (!OVQ_ASSERT(list != NULL))
    {
      delete item;
      unlock(caller);
      return;
    }
    // An item that the server sends again under its id takes the place of
    // the one it had (a status change may have added it during a download).
    int index = list->count();
    if (existing != nullptr)
    {
      OvQTaskData *old = dynamic_cast<OvQTaskData *>(existing);
      const int oldIndex = old != nullptr ? list->indexOf(old) : -1;
      if (oldIndex >= 0 && list->remove(old, true))
      {
        // Keeps the item's place. In a list of five with the old item at 2, index was 5; after the
        // removal four are left, and the new item goes in at 2 instead of past the end.
        index = oldIndex;
        old->destroy();
      }
    }
    // On success the list keeps the item, and myItemMap merely points to it for findItem(). If the
    // list refuses it, it is still ours to delete.
    if (list->insert(index, item, true))
      myItemMap[itemId] = schedItem;
    else
      delete item;
  }
  unlock(caller);
}

// Reads the type name and the fields that belong to it, and returns a new item that the caller
// owns. The result is null for a short packet, an unknown type or an empty route or task name; the
// packet may then be read only in part.
OvQTaskData *OvQClientScheduleData::buildItem(OvNetPacket *packet, const QDateTime &startTime, int itemId)
{
  const char *prefix = OvQ::getRobotLogPrefix(myRobotId);
  const std::string type = readString(packet);
  if (!packet->isValid())
  {
    qWarning("%sOvQClientScheduleData::unpackItemPacket() item %d has no type", prefix, itemId);
    return nullptr;
  }

  if (type == "Route")
  {
    const std::string routeName = readString(packet);
    if (!packet->isValid())
    {
      qWarning("%sOvQClientScheduleData::unpackItemPacket() truncated route item %d ignored", prefix, itemId);
      return nullptr;
    }
    OvQRouteData *route = findRoute(OvQTextUtil::fromLatin1(routeName));
    if (route == nullptr)
    {
      qWarning("%sOvQClientScheduleData::handleGetSchedule() could not find route %s", prefix, routeName.c_str());
      return nullptr;
    }
    return new OvQSchedRouteData(route, startTime);
  }

  if (type == "Group")
  {
    const bool isOrdered = packet->bufToByte() != 0;
    const int count = packet->bufToByte2();
    // Tested before reserve(): a count of -1 cast to size_t would ask for an enormous allocation.
    if (!packet->isValid() || !isCountPlausible(packet, count))
    {
      qWarning("%sOvQClientScheduleData::unpackItemPacket() group item %d: route count %d does not fit "
               "the packet; item ignored",
               prefix, itemId, count);
      return nullptr;
    }
    // The names are read in full before a route is looked up, so a group cut short leaves no
    // entries in myRouteMap.
    std::vector<std::string> routeNames;
    routeNames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      routeNames.push_back(readString(packet));
    if (!packet->isValid())
    {
      qWarning("%sOvQClientScheduleData::unpackItemPacket() truncated group item %d ignored", prefix, itemId);
      return nullptr;
    }
    bool isLoop = false;
    // The first trailing byte of a group is its loop flag; the fixed-duration flag comes after it.
    // Remembering whether it was sent lets a group without it keep its own default.
    const bool hasLoopFlag = hasDataLeft(packet);
    if (hasLoopFlag)
      isLoop = packet->bufToByte() != 0;

    OvQSchedGroupData *schedGroup = new OvQSchedGroupData(startTime);
    if (!OVQ_ASSERT(schedGroup->taskList(0) != NULL))
    {
      delete schedGroup;
      return nullptr;
    }
    schedGroup->setOrdered(isOrdered);
    for (const std::string &routeName : routeNames)
    {
      OvQRouteData *route = findRoute(OvQTextUtil::fromLatin1(routeName));
      // An empty name is skipped, and the group is still made from the other routes.
      if (route == nullptr)
        continue;
      OvQMacroRefTaskData *reference = new OvQMacroRefTaskData(route);
      // The list keeps the reference if append() succeeds; otherwise it is deleted here.
      if (!schedGroup->taskList(0)->append(reference, true))
        delete reference;
    }
    if (hasLoopFlag)
      schedGroup->setLoop(isLoop);
    return schedGroup;
  }

  if (type == "Task")
  {
    const std::string taskName = readString(packet);
    const int count = packet->bufToByte2();
    if (!packet->isValid() || !isCountPlausible(packet, count))
    {
      qWarning("%sOvQClientScheduleData::unpackItemPacket() task item %d: parameter count %d does not fit "
               "the packet; item ignored",
               prefix, itemId, count);
      return nullptr;
    }
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      values.push_back(readString(packet));
    if (!packet->isValid())
    {
      qWarning("%sOvQClientScheduleData::unpackItemPacket() truncated task item %d ignored", prefix, itemId);
      return nullptr;
    }
    // The count gives a placeholder its number of parameters, should the map not know the task.
    OvQTaskData *task = findTask(OvQTextUtil::fromLatin1(taskName), count);
    if (task == nullptr)
    {
      qWarning("%sOvQClientScheduleData::unpackItemPacket() could not find task %s", prefix, taskName.c_str());
      return nullptr;
    }
    // The values belong to this one item. findTask() may return the map's own task, and setting
    // them there would change the map.
    OvQTaskData *taskCopy = task->clone();
    if (taskCopy == nullptr)
      return nullptr;
    // Each value is one parameter's, blanks and all.
    OvArgumentBuilder builder(MAX_TASK_ARGUMENTS, '\0');
    for (const std::string &value : values)
      builder.addPlainAsIs(value.c_str());
    std::list<OvConfigArg> *params = taskCopy->params();
    if (params != nullptr)
    {
      taskCopy->lock("OvQClientScheduleData::unpackItemPacket()");
      // The result is not used: a value that does not convert leaves its parameter as cloned, and
      // the item is still scheduled.
      setTaskParams(params, &builder);
      taskCopy->unlock("OvQClientScheduleData::unpackItemPacket()");
    }
    // The scheduled task copies what it needs of its master.
    OvQSchedTaskData *schedTask = new OvQSchedTaskData(taskCopy, startTime);
    delete taskCopy;
    return schedTask;
  }

  qWarning("%sOvQClientScheduleData::unpackItemPacket() unrecognized type %s", prefix, type.c_str());
  return nullptr;
}

// Pairs parameters and arguments by position and stops at the shorter of the two: with three
// parameters and two arguments the third keeps its value, and the result can still be true.
bool OvQClientScheduleData::setTaskParams(std::list<OvConfigArg> *params, OvArgumentBuilder *builder)
{
  if (params == nullptr || builder == nullptr)
    return false;
  bool isAllSet = true;
  size_t position = 0;
  for (auto param = params->begin(); param != params->end() && position < builder->getArgc();
       ++param, ++position)
  {
    switch (param->getType())
    {
    case OvConfigArg::INT:
      // The setter stands to the left of &&, so it runs even after an earlier failure; one bad
      // value does not keep later ones from being set.
      if (builder->isArgInt(position))
        isAllSet = param->setInt(builder->getArgInt(position)) && isAllSet;
      else
        isAllSet = false;
      break;
    case OvConfigArg::DOUBLE:
      if (builder->isArgDouble(position))
        isAllSet = param->setDouble(builder->getArgDouble(position)) && isAllSet;
      else
        isAllSet = false;
      break;
    case OvConfigArg::BOOL:
      if (builder->isArgBool(position))
        isAllSet = param->setBool(builder->getArgBool(position)) && isAllSet;
      else
        isAllSet = false;
      break;
    case OvConfigArg::STRING:
      param->setString(builder->getArg(position));
      break;
    // Other types are passed over without counting as a failure, but they use up their argument.
    default:
      break;
    }
  }
  return isAllSet;
}

OvQHasSchedTime *OvQClientScheduleData::findItem(int itemId)
{
  // Id 0 matches nothing, so items sent with id 0 are appended one after another and do not
  // replace each other.
  if (itemId == 0)
    return nullptr;
  lock("OvQClientScheduleData::findItem()");
  auto found = myItemMap.find(itemId);
  OvQHasSchedTime *item = found != myItemMap.end() ? found->second : nullptr;
  unlock("OvQClientScheduleData::findItem()");
  // The pointer is handed out after the unlock; unpackItemPacket() holds the lock itself for as
  // long as it uses the item.
  return item;
}

// Looks in myRouteMap, then in the route list of the map, and finally makes an empty route; what
// it gets is kept in myRouteMap. Items naming the same route thus share one object until
// clearSchedule(), and the caller must not delete it.
OvQRouteData *OvQClientScheduleData::findRoute(const QString &routeName)
{
  if (OvQ::isStringEmpty(routeName))
    return nullptr;
  const std::string key = routeName.toLatin1().toStdString();
  lock("OvQClientScheduleData::findRoute()");
  auto found = myRouteMap.find(key);
  if (found != myRouteMap.end())
  {
    OvQRouteData *route = found->second;
    unlock("OvQClientScheduleData::findRoute()");
    return route;
  }

  // The map data this schedule follows (set from the toolkit's map data).
  OvQRouteData *route = nullptr;
  OvQMapData *map = mapData();
  if (map != nullptr)
  {
    // The map's lock is taken while this object's is held, and code that needs both must keep this
    // order. The clone is made under it, since the map's route may change or go once it is
    // released.
    map->lock("OvQClientScheduleData::findRoute()");
    OvQTaskListData *routes = map->taskList(OvQMapData::ROUTE_LIST);
    OvQTaskData *mapRoute = routes != nullptr ? routes->find(routeName, false) : nullptr;
    OvQTaskData *copy = mapRoute != nullptr ? mapRoute->clone() : nullptr;
    map->unlock("OvQClientScheduleData::findRoute()");
    route = dynamic_cast<OvQRouteData *>(copy);
    // A clone of another type is dropped, and the name is then treated as unknown. Deleting null
    // is fine here.
    if (route == nullptr)
      delete copy;
  }
  if (route == nullptr)
  {
    qDebug("%sOvQClientScheduleData::findRoute() the map has no route %s; an empty one stands in",
           OvQ::getRobotLogPrefix(myRobotId), key.c_str());
    route = new OvQRouteData(routeName, nullptr);
  }
  myRouteMap[key] = route;
  unlock("OvQClientScheduleData::findRoute()");
  return route;
}

// Unlike findRoute(), this returns the map's own task and not a clone, and does not store it; only
// placeholders go into myTaskMap. The caller must not delete the result and has to clone it before
// changing it.
OvQTaskData *OvQClientScheduleData::findTask(const QString &taskName, int paramCount)
{
  if (OvQ::isStringEmpty(taskName))
    return nullptr;
  const std::string key = taskName.toLatin1().toStdString();
  lock("OvQClientScheduleData::findTask()");
  auto found = myTaskMap.find(key);
  if (found != myTaskMap.end())
  {
    OvQTaskData *task = found->second;
    unlock("OvQClientScheduleData::findTask()");
    return task;
  }

  OvQTaskData *task = nullptr;
  OvQMapData *map = mapData();
  if (map != nullptr)
  {
    map->lock("OvQClientScheduleData::findTask()");
    OvQTaskListData *tasks = map->taskList(OvQMapData::SCHEDULE_TASK_LIST);
    task = tasks != nullptr ? tasks->find(taskName, false) : nullptr;
    map->unlock("OvQClientScheduleData::findTask()");
  }
  if (task == nullptr)
  {
    qDebug("%sOvQClientScheduleData::findTask() the map has no task %s; a placeholder stands in",
           OvQ::getRobotLogPrefix(myRobotId), key.c_str());
    task = new OvQTaskData(taskName, QString(), QString(), paramCount, nullptr);
    // Numbered from 1: a count of 2 gives Parameter1 and Parameter2, places for setTaskParams() to
    // put the values in.
    for (int i = 1; i <= paramCount; ++i)
    {
      const std::string paramName = QStringLiteral("Parameter%1").arg(i).toStdString();
      task->addParam(OvConfigArg(paramName.c_str(), "", ""));
    }
    myTaskMap[key] = task;
  }
  unlock("OvQClientScheduleData::findTask()");
  return task;
}

void OvQClientScheduleData::clearSchedule()
{
  // customEvent() and handleMapDataInit() call this with the lock held, so the lock has to be
  // recursive.
  lock("OvQClientScheduleData::clearSchedule()");
  OvQTaskListData *list = taskList(0);
  if (list == nullptr)
  {
    qWarning("%sOvQClientScheduleData::clearSchedule() error clearing schedule for update",
             OvQ::getRobotLogPrefix(myRobotId));
    unlock("OvQClientScheduleData::clearSchedule()");
    return;
  }
  // The items go before the routes and tasks they were built from, so that an item being removed
  // does not outlive its route.
  list->clear(true, true);
  // These pointers lead to the items just cleared; left in place, findItem() would return one of
  // them.
  myItemMap.clear();
  for (auto &entry : myRouteMap)
    delete entry.second;
  myRouteMap.clear();
  for (auto &entry : myTaskMap)
    delete entry.second;
  myTaskMap.clear();
  unlock("OvQClientScheduleData::clearSchedule()");
}

// Ticks off the three parts of the start-up: 0 is the schedule, 1 the scheduler's time, 2 its
// state. They may come in whatever order; the last one calls setInitialized(true). Once
// initialized, further calls change nothing, so a later download does not repeat the step.
void OvQClientScheduleData::setPartReceived(int part)
{
  if (part < 0 || part > 2)
    return;
  lock("OvQClientScheduleData::setPartReceived()");
  if (!isInitialized() && !myPartReceived[part])
  {
    myPartReceived[part] = true;
    if (myPartReceived[0] && myPartReceived[1] && myPartReceived[2])
      setInitialized(true);
  }
  unlock("OvQClientScheduleData::setPartReceived()");
}

// --- Map coupling ---

void OvQClientScheduleData::handleTaskAdded(const QString &listName, const QString &taskName, int index)
{
  OvQScheduleData::handleTaskAdded(listName, taskName, index);
}

void OvQClientScheduleData::handleAboutToRemoveTask(const QString &listName, const QString &taskName,
                                                    int index)
{
  OvQScheduleData::handleAboutToRemoveTask(listName, taskName, index);
}

// Both arguments are ignored and the toolkit is asked for its present map data, so the call from
// the constructor and the one through the slot act alike.
void OvQClientScheduleData::handleMapDataLoaded(const QString &, bool)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId());
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // Asked without the lock: the toolkit asks the environment, whose lock
  // comes first.
  OvQMapData *mapData = toolkit->getMapData();
  lock("OvQClientScheduleData::handleMapDataLoaded()");
  setMapData(mapData);
  // Until handleMapDataInit() clears this, a schedule notice starts no download, as the map's
  // routes and tasks are not ready to be looked up.
  if (mapData != nullptr)
    myIsWaitingForMapInit = true;
  unlock("OvQClientScheduleData::handleMapDataLoaded()");
  if (!OVQ_ASSERT(mapData != NULL))
    return;
  // A true result is followed up at once; otherwise handleMapDataInit() runs as the slot when the
  // map data is initialized.
  if (mapData->connectInitialized(this, SLOT(handleMapDataInit()), nullptr))
    handleMapDataInit();
}

// Starts a download and asks for change notices. What to send is decided under the lock and sent
// after it is released, with the client pointer read at the start.
void OvQClientScheduleData::handleMapDataInit()
{
  lock("OvQClientScheduleData::handleMapDataInit()");
  OvClientBase *clientBase = myClientBase;
  if (!OVQ_ASSERT(myClientBase != NULL))
  {
    unlock("OvQClientScheduleData::handleMapDataInit()");
    return;
  }
  bool isRequestingSchedule = false;
  bool isRequestingChanges = false;
  // With a download already under way nothing is requested, and only the waiting flag is cleared
  // below.
  if (!myIsGettingSchedule)
  {
    isRequestingChanges = true;
    if (myGetScheduleFtr != nullptr)
    {
      clearSchedule();
      // Set before the request is sent, so that a notice coming in meanwhile waits for this
      // download to end.
      myIsGettingSchedule = true;
      isRequestingSchedule = true;
    }
  }
  myIsWaitingForMapInit = false;
  const bool hasUpdated = myScheduleUpdatedFtr != nullptr;
  const bool hasStatusChange = mySchedStatusChangeFtr != nullptr;
  unlock("OvQClientScheduleData::handleMapDataInit()");

  if (isRequestingSchedule)
    requestSchedule();
  // These requests do not depend on the getSchedule handler: a server without that request is
  // still asked for the notices it offers.
  if (isRequestingChanges && hasUpdated)
    clientBase->requestRepeating(SCHEDULE_UPDATED, -1);
  if (isRequestingChanges && hasStatusChange)
    clientBase->requestRepeating(SCHED_STATUS_CHANGE, -1);
}

void OvQClientScheduleData::handleAboutToDeleteMapData(const QString &mapId)
{
  lock("OvQClientScheduleData::handleAboutToDeleteMapData()");
  OvQMapData *map = mapData();
  // The signal may concern another map, hence the comparison of ids.
  if (map != nullptr && map->mapId().idText() == mapId)
  {
    clearSchedule();
    setMapData(nullptr);
  }
  unlock("OvQClientScheduleData::handleAboutToDeleteMapData()");
}
