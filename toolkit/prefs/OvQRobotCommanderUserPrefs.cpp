/*
 * Holds the velocities, throttle ratio and send interval for driving by keys, together with one
 * flag per robot command telling whether it asks for confirmation. The flags start from a fixed
 * list of defaults, and only some of the commands on that list can be changed, saved or read.
 * doReadState() passes stored values through the setters, which keep the present value when they
 * refuse the new one. Changes are announced by prefsChanged(), once for a whole copy or reset.
 */
#include "OvQRobotCommanderUserPrefs.h"

#include "OvQAssert.h"

#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

/// The key of each command's flag below "/ConfirmCmds", by command id; null
/// for the ids without one.
const char *const COMMAND_KEYS[OvQRobotCommands::COMMAND_COUNT] = {
    "/stopCmd",                 // STOP
    "/homeCmd",                 // HOME
    "/followCmd",               // FOLLOW
    "/wanderCmd",               // WANDER
    "/tourGoalsCmd",            // TOUR_GOALS
    "/dockCmd",                 // DOCK
    "/undockCmd",               // UNDOCK
    "/driveCmd",                // DRIVE
    "/ratioDriveCmd",           // RATIO_DRIVE
    "/goToPointCmd",            // GO_TO_POINT
    "/goToGoalCmd",             // GO_TO_GOAL
    "/patrolRouteCmd",          // PATROL_ROUTE
    "/patrolRouteCountCmd",     // PATROL_ROUTE_WITH_COUNT
    "/patrolRouteFromIndexCmd", // PATROL_ROUTE_FROM_INDEX
    "/resumePatrolRouteCmd",    // RESUME_PATROL_ROUTE
    "/goToRouteGoalCmd",        // GO_TO_ROUTE_GOAL
    "/goToIndexedRouteGoalCmd", // GO_TO_INDEXED_ROUTE_GOAL
    "/callToDeliverCmd",        // CALL_TO_DELIVER
    "/changeDeliveryCmd",       // CHANGE_DELIVERY
    "/cancelDeliveryCmd",       // CANCEL_DELIVERY
    "/pauseSchedulerCmd",       // PAUSE_SCHEDULER
    "/resumeSchedulerCmd",      // RESUME_SCHEDULER
    "/setSafeDriveCmd",         // SET_SAFE_DRIVE
    "/resetToHomeCmd",          // RESET_TO_HOME
    "/reloadConfigCmd",         // RELOAD_CONFIG
    "/localizeToPointCmd",      // LOCALIZE_TO_POINT
    "/cancelWaitCmd",           // CANCEL_WAIT
    "/cancelPauseCmd",          // CANCEL_PAUSE
    "/enableMotorsCmd",         // ENABLE_MOTORS
    "/setAutoDockCmd",          // SET_AUTO_DOCK
    "/shutdownCmd",             // SHUTDOWN
    "/startMappingCmd",         // START_MAPPING
    "/stopMappingCmd",          // STOP_MAPPING
    "/setMOTDCmd",              // SET_MOTD
    "/setSelfID",               // SET_SELF_IDENTIFIER
    "/setNearestGoal",          // SET_HERE_GOAL
    "/stopAllCmd",              // STOP_ALL_ROBOTS
    "/resetCameraCmd",          // RESET_CAMERA
    "/driveCameraCmd",          // DRIVE_CAMERA
    "/setCameraAbsoluteCmd",    // SET_CAMERA_ABSOLUTE
    "/setCameraPercentCmd",     // SET_CAMERA_PERCENT
    nullptr,                    // SET_CAMERA_MODE
    "/audioSayCmd",             // AUDIO_SAY
    "/audioPlayCmd",            // AUDIO_PLAY
    nullptr};

/// The commands that ask for confirmation unless the operator says otherwise.
const int CONFIRMED_BY_DEFAULT[] = {
    OvQRobotCommands::CHANGE_DELIVERY, OvQRobotCommands::CANCEL_DELIVERY,
    OvQRobotCommands::SET_SAFE_DRIVE,  OvQRobotCommands::RESET_TO_HOME,
    OvQRobotCommands::RELOAD_CONFIG,   OvQRobotCommands::LOCALIZE_TO_POINT,
    OvQRobotCommands::CANCEL_PAUSE,    OvQRobotCommands::SET_AUTO_DOCK,
    OvQRobotCommands::SHUTDOWN,        OvQRobotCommands::STOP_MAPPING,
    OvQRobotCommands::STOP_ALL_ROBOTS};

// Saving and reading must open the same subgroup. It is nested in the group that is open when
// doSaveState() or doReadState() runs, and closed again before they return.
const QString CONFIRM_GROUP = QStringLiteral("/ConfirmCmds");

// COMMAND_COUNT itself is out of range, because the key table has exactly that many elements, from
// index 0.
bool isValidId(int commandId)
{
  return commandId >= 0 && commandId < OvQRobotCommands::COMMAND_COUNT;
}

} // namespace

OvQRobotCommanderUserPrefs::OvQRobotCommanderUserPrefs(bool readNow, QObject *parent,
                                                       const char *name)
  : OvQUserPrefs(parent, name),
    myForwardKeyVelocity(DEFAULT_FORWARD_KEY_VELOCITY),
    myReverseKeyVelocity(DEFAULT_REVERSE_KEY_VELOCITY),
    myTurnKeyVelocity(DEFAULT_TURN_KEY_VELOCITY),
    myKeyThrottleRatio(DEFAULT_KEY_THROTTLE_RATIO),
    myKeyDriveSendInterval(DEFAULT_KEY_DRIVE_SEND_INTERVAL)
{
  // Every flag needs a value before anything is read: doReadState() touches only the changeable
  // commands, and of those only the ones with a stored key.
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
    myIsConfirmCommand[id] = isConfirmCommandByDefault(id);
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQRobotCommanderUserPrefs::~OvQRobotCommanderUserPrefs() = default;

bool OvQRobotCommanderUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQRobotCommanderUserPrefs *prefs =
      qobject_cast<const OvQRobotCommanderUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // A null pointer or another type of preferences has been turned away above, so a failed call
  // changes nothing and sends no signal.
  myForwardKeyVelocity = prefs->getForwardKeyVelocity();
  myReverseKeyVelocity = prefs->getReverseKeyVelocity();
  myTurnKeyVelocity = prefs->getTurnKeyVelocity();
  myKeyThrottleRatio = prefs->getKeyThrottleRatio();
  myKeyDriveSendInterval = prefs->getKeyDriveSendInterval();
  // The whole array is copied, including the flags that setConfirmCommand() would refuse to
  // change; those hold their defaults in both objects.
  std::copy(std::begin(prefs->myIsConfirmCommand), std::end(prefs->myIsConfirmCommand),
            std::begin(myIsConfirmCommand));
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQRobotCommanderUserPrefs::clone()
{
  // The new object does not read the settings and has no parent, so deleting it falls to the
  // caller.
  OvQRobotCommanderUserPrefs *copy = new OvQRobotCommanderUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQRobotCommanderUserPrefs::createDefault()
{
  return new OvQRobotCommanderUserPrefs(false);
}

QString OvQRobotCommanderUserPrefs::getGroupName() const
{
  // The group is fixed rather than given to the constructor, so all objects of this class name the
  // same one.
  return QStringLiteral("/RobotCmdPrefs");
}

void OvQRobotCommanderUserPrefs::doSaveState(QSettings *settings)
{
  // Each row pairs a settings key with its present value; errorName serves only the debug message.
  // The keys must match those in doReadState(), or a saved value would not be found again.
  const struct
  {
    const char *key;
    int value;
    const char *errorName;
  } entries[] = {
      {"/forwardVel", getForwardKeyVelocity(), "forwardKeyVelocity"},
      {"/reverseVel", getReverseKeyVelocity(), "reverseKeyVelocity"},
      {"/turnVel", getTurnKeyVelocity(), "turnKeyVelocity"},
      {"/keyThrottle", getKeyThrottleRatio(), "keyThrottleRatio"},
      {"/keyDriveSendInterval", getKeyDriveSendInterval(), "keyDriveSendInterval"},
  };
  // A write error is logged and the loop goes on to the next entry.
  for (const auto &entry : entries)
  {
    settings->setValue(QLatin1String(entry.key), entry.value);
    if (settings->status() != QSettings::NoError)
      qDebug("OvQRobotCommanderUserPrefs::saveState() error saving %s", entry.errorName);
  }

  settings->beginGroup(CONFIRM_GROUP);
  // Commands with a fixed flag are left out, so the settings never carry a flag for SHUTDOWN, for
  // example. A command that becomes changeable needs a non-null entry in COMMAND_KEYS, since
  // commandKey() would otherwise return a null string as its key.
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
    if (isConfirmCommandChangeable(id))
      settings->setValue(commandKey(id), isConfirmCommand(id));
  settings->endGroup();
}

void OvQRobotCommanderUserPrefs::doReadState(QSettings *settings)
{
  // Through the setters, so that values the setters refuse stay out.
  setForwardKeyVelocity(
      readNumEntry(settings, QStringLiteral("/forwardVel"), getForwardKeyVelocity()));
  // The present value is handed over as the default. If it comes back, the setter finds nothing to
  // change and sends no signal.
  setReverseKeyVelocity(
      readNumEntry(settings, QStringLiteral("/reverseVel"), getReverseKeyVelocity()));
  setTurnKeyVelocity(readNumEntry(settings, QStringLiteral("/turnVel"), getTurnKeyVelocity()));
  setKeyDriveSendInterval(readNumEntry(settings, QStringLiteral("/keyDriveSendInterval"),
                                       getKeyDriveSendInterval()));
  setKeyThrottleRatio(
      readNumEntry(settings, QStringLiteral("/keyThrottle"), getKeyThrottleRatio()));

  settings->beginGroup(CONFIRM_GROUP);
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
  {
    // This skip also means that a flag written by hand for SHUTDOWN or STOP_ALL_ROBOTS is never
    // looked at.
    if (!isConfirmCommandChangeable(id))
      continue;
    const QString key = commandKey(id);
    // A missing key leaves the flag as it is, which need not be the default if this object was
    // changed before reading.
    if (settings->contains(key))
      setConfirmCommand(id, readBoolEntry(settings, key, isConfirmCommandByDefault(id)));
  }
  settings->endGroup();
}

int OvQRobotCommanderUserPrefs::getForwardKeyVelocity() const { return myForwardKeyVelocity; }
int OvQRobotCommanderUserPrefs::getReverseKeyVelocity() const { return myReverseKeyVelocity; }
int OvQRobotCommanderUserPrefs::getTurnKeyVelocity() const { return myTurnKeyVelocity; }
int OvQRobotCommanderUserPrefs::getKeyThrottleRatio() const { return myKeyThrottleRatio; }
int OvQRobotCommanderUserPrefs::getKeyDriveSendInterval() const { return myKeyDriveSendInterval; }

bool OvQRobotCommanderUserPrefs::isConfirmCommand(int commandId) const
{
  // The range test must come first, as it keeps an invalid id from indexing the array. Such an id
  // simply needs no confirmation.
  return isValidId(commandId) && myIsConfirmCommand[commandId];
}

bool OvQRobotCommanderUserPrefs::setConfirmCommand(int commandId, bool isConfirm)
{
  // This also guards the index below, since only ids from the default list pass. Turning off
  // SHUTDOWN returns false and leaves its flag true; turning on STOP is refused as well, because
  // it is not on the list.
  if (!isConfirmCommandChangeable(commandId))
    return false;
  if (myIsConfirmCommand[commandId] != isConfirm)
  {
    myIsConfirmCommand[commandId] = isConfirm;
    emit prefsChanged();
  }
  // True means the command is changeable, even if the flag already had this value and no signal
  // was sent.
  return true;
}

QString OvQRobotCommanderUserPrefs::commandKey(int commandId)
{
  // An id out of range and an id without a key both give a null string. The range is tested before
  // the table is indexed.
  if (!isValidId(commandId) || COMMAND_KEYS[commandId] == nullptr)
    return QString();
  return QLatin1String(COMMAND_KEYS[commandId]);
}

bool OvQRobotCommanderUserPrefs::isConfirmCommandByDefault(int commandId)
{
  // The search compares values only, so any int may be passed, and an invalid id gives false.
  return std::find(std::begin(CONFIRMED_BY_DEFAULT), std::end(CONFIRMED_BY_DEFAULT),
                   commandId) != std::end(CONFIRMED_BY_DEFAULT);
}

bool OvQRobotCommanderUserPrefs::isConfirmCommandChangeable(int commandId)
{
  // Of the eleven commands confirmed by default, these two stay fixed, which leaves nine that the
  // operator can switch off and on again.
  return isConfirmCommandByDefault(commandId) && commandId != OvQRobotCommands::SHUTDOWN &&
         commandId != OvQRobotCommands::STOP_ALL_ROBOTS;
}

void OvQRobotCommanderUserPrefs::resetAllConfirmCommands()
{
  // Collects the changes so that restoring several flags sends a single signal, and restoring none
  // sends nothing.
  bool isChanged = false;
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
  {
    const bool isDefault = isConfirmCommandByDefault(id);
    if (myIsConfirmCommand[id] != isDefault)
    {
      myIsConfirmCommand[id] = isDefault;
      isChanged = true;
    }
  }
  if (isChanged)
    emit prefsChanged();
}

bool OvQRobotCommanderUserPrefs::setVelocity(int &field, int vel)
{
  // The field is passed by reference, so this one routine serves all three velocities. An equal
  // value ends here before the range check.
  if (vel == field)
    return false;
  // Zero is allowed. With a field of 200, a call with -5 returns false and the field stays at 200.
  if (!OVQ_ASSERT(vel >= 0))
    return false;
  field = vel;
  emit prefsChanged();
  return true;
}

void OvQRobotCommanderUserPrefs::setForwardKeyVelocity(int vel)
{
  setVelocity(myForwardKeyVelocity, vel);
}

void OvQRobotCommanderUserPrefs::setReverseKeyVelocity(int vel)
{
  setVelocity(myReverseKeyVelocity, vel);
}

void OvQRobotCommanderUserPrefs::setTurnKeyVelocity(int vel)
{
  setVelocity(myTurnKeyVelocity, vel);
}

void OvQRobotCommanderUserPrefs::setKeyThrottleRatio(int r)
{
  if (r == myKeyThrottleRatio)
    return;
  // Both limits are themselves valid ratios. A value outside them leaves the old ratio in place
  // and sends no signal, which also covers a ratio read from the settings.
  if (!OVQ_ASSERT((r >= OvQRobotCommands::MIN_THROTTLE_RATIO) &&
                  (r <= OvQRobotCommands::MAX_THROTTLE_RATIO)))
    return;
  myKeyThrottleRatio = r;
  emit prefsChanged();
}

void OvQRobotCommanderUserPrefs::setKeyDriveSendInterval(int msecs)
{
  // Setting the same interval again sends no signal, so reading back an unchanged setting stays
  // silent.
  if (msecs == myKeyDriveSendInterval)
    return;
  myKeyDriveSendInterval = msecs;
  emit prefsChanged();
}
