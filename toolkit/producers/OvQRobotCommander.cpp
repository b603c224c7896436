/*
 * Holds what robot commanders share: the command names, the list of custom commands, the last
 * command sent and the way signals go out. The send methods here refuse everything with false. A
 * signal takes two steps: a post method packs its values into an event posted to this object, and
 * customEvent() unpacks them and emits the signal in the thread the object lives in. The custom
 * commands and the last command are guarded by myMutex, the shared preferences by a mutex of their
 * own.
 */
#include "OvQRobotCommander.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotToolkit.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVariant>

#include <map>

namespace {
// Indexed by command id; null where the id has no name.
const char *const COMMAND_NAMES[] = {
  "STOP",
  "HOME",
  nullptr, // FOLLOW
  "WANDER",
  "TOUR_GOALS",
  "DOCK",
  "UNDOCK",
  "DRIVE",
  "RATIO_DRIVE",
  "GO_TO_POINT",
  "GO_TO_GOAL",
  "PATROL_ROUTE",
  "PATROL_ROUTE_WITH_COUNT",
  "PATROL_ROUTE_FROM_INDEX",
  nullptr, // RESUME_PATROL_ROUTE
  "GO_TO_ROUTE_GOAL",
  "GO_TO_INDEXED_ROUTE_GOAL",
  "CALL_TO_DELIVER",
  "CHANGE_DELIVERY",
  "CANCEL_DELIVERY",
  nullptr, // PAUSE_SCHEDULER
  nullptr, // RESUME_SCHEDULER
  "SET_SAFE_DRIVE",
  "RESET_TO_HOME",
  "RELOAD_CONFIG",
  "LOCALIZE_TO_POINT",
  "CANCEL_WAIT",
  "CANCEL_PAUSE",
  "ENABLE_MOTORS",
  "SET_AUTO_DOCK",
  "SHUTDOWN",
  "START_MAPPING",
  "STOP_MAPPING",
  nullptr, // SET_MOTD
  nullptr, // SET_SELF_IDENTIFIER
  nullptr, // SET_HERE_GOAL
  "STOP_ALL_ROBOTS",
  "RESET_CAMERA",
  "DRIVE_CAMERA",
  "SET_CAMERA_ABSOLUTE",
  "SET_CAMERA_PERCENT",
  nullptr, // SET_CAMERA_MODE
  "AUDIO_SAY",
  "AUDIO_PLAY",
};
constexpr int NAMED_COMMAND_COUNT = sizeof(COMMAND_NAMES) / sizeof(COMMAND_NAMES[0]);
// Only the number of entries is checked, not their order: an id inserted in the middle needs its
// entry at the same place, or every later name shifts by one.
static_assert(NAMED_COMMAND_COUNT == OvQRobotCommands::AUDIO_PLAY + 1,
              "one entry per command id up to AUDIO_PLAY");

// Guards the making of the shared preferences; a static object, made at
// program start and destroyed at exit.
QRecursiveMutex ourUserPrefsMutex;
// One object for all commanders, made by the first getUserPrefs() call.
OvQRobotCommanderUserPrefs *ourUserPrefs = nullptr;

// The fallback serves a signal event that came without the value; customEvent() passes -1 for a
// command id and then emits nothing.
int intParam(const QVariant *param, int missing)
{
  return param != nullptr ? param->toInt() : missing;
}

bool boolParam(const QVariant *param, bool missing)
{
  return param != nullptr ? param->toBool() : missing;
}
}

struct OvQRobotCommander::Impl
{
  struct CommandInfo
  {
    QString myCommandName;
    QString myCommandDescription;
    bool myIsParamRequired = false;
  };

  // Stays -1 until setLastCommandSent() is first called.
  int myLastCommandSent = -1;
  std::map<QString, CommandInfo> myCommandInfoMap;
  // The names in the order they were added; the map sorts by name and would lose that order.
  QStringList myCommandNames;

  // The caller holds myMutex, also while it uses the result, which points into the map.
  const CommandInfo *find(const QString &name) const
  {
    auto found = myCommandInfoMap.find(name);
    return found != myCommandInfoMap.end() ? &found->second : nullptr;
  }
};

QString OvQRobotCommander::commandName(int commandId)
{
  // Id 2 lies within the table but has a null entry, so it reads as "<unknown>", just as -1 or an
  // id past AUDIO_PLAY does.
  if (commandId < 0 || commandId >= NAMED_COMMAND_COUNT || COMMAND_NAMES[commandId] == nullptr)
    return QStringLiteral("<unknown>");
  return QString::fromLatin1(COMMAND_NAMES[commandId]);
}

OvQRobotCommander *OvQRobotCommander::getIt(int robotId)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
}

OvQRobotCommanderUserPrefs *OvQRobotCommander::getUserPrefs(bool readNow)
{
  // Held over both the check and the making, so that two threads calling at once cannot make two
  // objects. readNow counts only for the call that makes the object; later calls get the existing
  // one whatever they pass.
  QMutexLocker locker(&ourUserPrefsMutex);
  if (ourUserPrefs == nullptr)
    ourUserPrefs = new OvQRobotCommanderUserPrefs(readNow, nullptr, nullptr);
  return ourUserPrefs;
}

OvQRobotCommander::OvQRobotCommander(int robotId)
  : QObject(nullptr), myRobotId(robotId), myImpl(new Impl)
{
}

OvQRobotCommander::~OvQRobotCommander() = default;

int OvQRobotCommander::robotId() const
{
  return myRobotId;
}

void OvQRobotCommander::destroy()
{
  // Posted before the deferred delete: Qt delivers events of equal priority in the order posted,
  // so customEvent() still finds a living object.
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_DESTROY));
  deleteLater();
}

bool OvQRobotCommander::isCommandAvailable(int)
{
  return false;
}

bool OvQRobotCommander::isCommandEnabled(int commandId)
{
  // Enabled follows available here, with no state of its own.
  return isCommandAvailable(commandId);
}

bool OvQRobotCommander::isCameraCommandAvailable(int, const QString &)
{
  return false;
}

// None of these overloads records a last command or posts a signal, so a refused command leaves no
// trace.
bool OvQRobotCommander::sendCommand(int) { return false; }
bool OvQRobotCommander::sendCommand(int, const QString &) { return false; }
bool OvQRobotCommander::sendCommand(int, const QString &, const QString &) { return false; }
bool OvQRobotCommander::sendCommand(int, const QString &, const QString &, int) { return false; }
bool OvQRobotCommander::sendCommand(int, const QString &, const QString &, int, int)
{
  return false;
}
bool OvQRobotCommander::sendCommand(int, const QString &, int) { return false; }
bool OvQRobotCommander::sendCommand(int, bool) { return false; }
bool OvQRobotCommander::sendCommand(int, int, int) { return false; }
bool OvQRobotCommander::sendCommand(int, int, int, int) { return false; }
bool OvQRobotCommander::sendCommand(int, double, double, double, double) { return false; }
bool OvQRobotCommander::sendCameraCommand(int, const QString &) { return false; }

bool OvQRobotCommander::sendCameraCommand(int, const QString &, const QString &, QVariant *x,
                                          QVariant *y)
{
  // Ours once called, sent or not.
  delete x;
  // Either value may be null, as deleting null does nothing, but both must come from new and must
  // not be the same object.
  delete y;
  return false;
}

bool OvQRobotCommander::sendCameraCommand(int, const QString &, double, double, double)
{
  return false;
}

bool OvQRobotCommander::sendCommand(const QString &) { return false; }
bool OvQRobotCommander::sendCommand(const QString &, const QString &) { return false; }
bool OvQRobotCommander::sendCommand(int, int) { return false; }
bool OvQRobotCommander::sendCameraCommand(int, const QString &, int) { return false; }

QStringList OvQRobotCommander::customCommands()
{
  QMutexLocker locker(&myMutex);
  // Returned by value, so the caller can go through the names without the lock while commands are
  // added.
  return myImpl->myCommandNames;
}

int OvQRobotCommander::customCommandCount()
{
  QMutexLocker locker(&myMutex);
  return static_cast<int>(myImpl->myCommandNames.size());
}

bool OvQRobotCommander::isCommandValid(const QString &name)
{
  if (name.isEmpty())
    return false;
  QMutexLocker locker(&myMutex);
  // Names match exactly, upper and lower case being different.
  return myImpl->find(name) != nullptr;
}

bool OvQRobotCommander::isParamRequired(const QString &name)
{
  if (name.isEmpty())
    return false;
  QMutexLocker locker(&myMutex);
  const Impl::CommandInfo *info = myImpl->find(name);
  // An unknown name is taken as the caller's mistake and goes through the assertion, while an
  // empty one is answered quietly above. Check isCommandValid() first when the name may be
  // unknown.
  if (!OVQ_ASSERT(info != NULL))
    return false;
  return info->myIsParamRequired;
}

QString OvQRobotCommander::commandDescription(const QString &name)
{
  if (name.isEmpty())
    return QStringLiteral("");
  QMutexLocker locker(&myMutex);
  const Impl::CommandInfo *info = myImpl->find(name);
  if (!OVQ_ASSERT(info != NULL))
    return QStringLiteral("");
  // A stored empty description still reads as an empty, not a null, text.
  return info->myCommandDescription.isNull() ? QStringLiteral("") : info->myCommandDescription;
}

bool OvQRobotCommander::isRobotCommand(int commandId)
{
  // Relies on the ids of robot commands forming one unbroken range. By the name table it runs from
  // 0 to 36: STOP_ALL_ROBOTS, 36, still counts, and RESET_CAMERA, 37, does not.
  return commandId >= OvQRobotCommands::STOP && commandId <= OvQRobotCommands::STOP_ALL_ROBOTS;
}

int OvQRobotCommander::lastCommandSent()
{
  QMutexLocker locker(&myMutex);
  return myImpl->myLastCommandSent;
}

// Can be called from any thread, as Qt's postEvent() can; the caller does not wait for the
// receivers of the signal.
void OvQRobotCommander::postCommandEnabledChanged(int commandId, bool isEnabled)
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_COMMAND_ENABLED_CHANGED,
                                             new QVariant(commandId), new QVariant(isEnabled)));
}

void OvQRobotCommander::postRobotCommandSent(int commandId)
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_ROBOT_COMMAND_SENT, new QVariant(commandId)));
}

void OvQRobotCommander::postCameraCommandSent(int commandId, const QString &cameraName)
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_CAMERA_COMMAND_SENT, new QVariant(commandId),
                                             new QVariant(cameraName)));
}

void OvQRobotCommander::setLastCommandSent(int commandId)
{
  {
    // The inner block frees the mutex before the event is posted. The id is stored first, so a
    // receiver of robotCommandSent() that asks lastCommandSent() finds this command or a later
    // one.
    QMutexLocker locker(&myMutex);
    myImpl->myLastCommandSent = commandId;
  }
  postRobotCommandSent(commandId);
}

bool OvQRobotCommander::addCustomCommand(const QString &name, const QString &description,
                                         bool isParamRequired)
{
  if (name.isEmpty())
    return false;
  QMutexLocker locker(&myMutex);
  // A name added twice keeps its first description and parameter flag.
  if (myImpl->find(name) != nullptr)
  {
    qDebug("OvQRobotCommander::addCustomCommand(%s, %i) already added",
           name.toLocal8Bit().constData(), isParamRequired ? 1 : 0);
    return false;
  }
  Impl::CommandInfo &info = myImpl->myCommandInfoMap[name];
  info.myCommandName = name;
  info.myCommandDescription = description;
  info.myIsParamRequired = isParamRequired;
  // Map and list change under the same lock, so each name stands once in both.
  myImpl->myCommandNames.append(name);
  return true;
}

void OvQRobotCommander::lock(const char *)
{
  // The same mutex that the methods above take; each lock() needs its unlock() from the same
  // thread. The text argument is not used.
  myMutex.lock();
}

void OvQRobotCommander::unlock(const char *)
{
  myMutex.unlock();
}

void OvQRobotCommander::postEmitSignalEvent(QEvent *event)
{
  // Qt owns the event from here on and deletes it after delivery, so it must come from new and not
  // be touched again.
  QCoreApplication::postEvent(this, event);
}

void OvQRobotCommander::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  // Null for an event of another kind, which is left to QObject.
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr)
  {
    QObject::customEvent(event);
    return;
  }
  const QVariant *param = signalEvent->getSignalParam();
  const QVariant *param2 = signalEvent->getSignalParam2();
  switch (signalEvent->getSignalId())
  {
  case EMIT_COMMAND_ENABLED_CHANGED:
  {
    int commandId = intParam(param, -1);
    // Without a second value the command counts as enabled.
    if (commandId >= 0)
      emit commandEnabledChanged(myRobotId, commandId, boolParam(param2, true));
    break;
  }
  case EMIT_ROBOT_COMMAND_SENT:
  {
    int commandId = intParam(param, -1);
    if (commandId >= 0)
      emit robotCommandSent(commandId);
    break;
  }
  case EMIT_CAMERA_COMMAND_SENT:
  {
    int commandId = intParam(param, -1);
    if (commandId >= 0)
      emit cameraCommandSent(commandId, param2 != nullptr ? param2->toString() : QString());
    break;
  }
  case EMIT_COMMAND_COMPLETE:
  {
    int commandId = intParam(param, -1);
    // Here a missing second value reads as false, unlike in the enabled change above.
    if (commandId >= 0)
      emit commandComplete(commandId, boolParam(param2, false));
    break;
  }
  case EMIT_DESTROY:
  {
    QMutexLocker locker(&myMutex);
    // Receivers learn of the end, then lose their connections, before the
    // deferred delete runs.
    emit destroyed(this);
    // QObject's destructor emits destroyed() once more; with the connections cut, receivers hear
    // it a single time.
    disconnect(this, nullptr, nullptr, nullptr);
    break;
  }
  default:
    QObject::customEvent(event);
    break;
  }
}
