/*
 * Stores a set of on/off switches in one array and maps each to a settings key at the same index.
 * Getters read the array directly, while setters go through setSwitch(), which announces real
 * changes only. Copying, saving and reading loop over the whole array, so a new switch needs an
 * enum value and a key at the same position.
 */
#include "CorvanMultiRobotUserPrefs.h"

#include <QSettings>

namespace {

/// The settings key of each switch, in the order of the switches.
const char *const SWITCH_KEYS[] = {
    "/isNotifyDisconnect",     "/isNotifyPendingPopupMsg", "/isNotifyPendingSystemMsg",
    "/isNotifyLost",           "/isNotifyMotorsDisabled",  "/isNotifyPaused",
    "/isNotifyDockingShutdown"};

} // namespace

CorvanMultiRobotUserPrefs::CorvanMultiRobotUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name)
{
  // Checks the number of keys only, not their order. A key in the wrong place would still build
  // but would load and save another switch's value.
  static_assert(sizeof(SWITCH_KEYS) / sizeof(SWITCH_KEYS[0]) == SWITCH_COUNT, "one key per switch");
  // Must come before the read: doReadState() passes the held value as the fallback, so a key not
  // yet saved leaves its switch on.
  for (bool &isOn : mySwitches)
    isOn = true;
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

CorvanMultiRobotUserPrefs::~CorvanMultiRobotUserPrefs() = default;

bool CorvanMultiRobotUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  // The cast gives null for a null argument too, so both refusals leave here with nothing copied
  // and no signal.
  const CorvanMultiRobotUserPrefs *prefs = qobject_cast<const CorvanMultiRobotUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  for (int which = 0; which < SWITCH_COUNT; ++which)
    mySwitches[which] = prefs->mySwitches[which];
  // Sent once after the whole array is copied, so a listener sees the complete new state instead
  // of a half-copied one.
  emit prefsChanged();
  return true;
}

OvQUserPrefs *CorvanMultiRobotUserPrefs::clone()
{
  // The copy has no parent, so it belongs to the caller. It is built without reading the settings
  // and takes its values from this object.
  CorvanMultiRobotUserPrefs *copy = new CorvanMultiRobotUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *CorvanMultiRobotUserPrefs::createDefault()
{
  return new CorvanMultiRobotUserPrefs(false);
}

QString CorvanMultiRobotUserPrefs::getGroupName() const
{
  return QStringLiteral("/MultiRobotPrefs");
}

void CorvanMultiRobotUserPrefs::doSaveState(QSettings *settings)
{
  for (int which = 0; which < SWITCH_COUNT; ++which)
    settings->setValue(QString::fromLatin1(SWITCH_KEYS[which]), mySwitches[which]);
}

void CorvanMultiRobotUserPrefs::doReadState(QSettings *settings)
{
  for (int which = 0; which < SWITCH_COUNT; ++which)
    mySwitches[which] = readBoolEntry(settings, QString::fromLatin1(SWITCH_KEYS[which]), mySwitches[which]);
}

bool CorvanMultiRobotUserPrefs::isNotifyDisconnect() const { return mySwitches[NOTIFY_DISCONNECT]; }
bool CorvanMultiRobotUserPrefs::isNotifyPendingPopupMsg() const { return mySwitches[NOTIFY_PENDING_POPUP_MSG]; }
bool CorvanMultiRobotUserPrefs::isNotifyPendingSystemMsg() const { return mySwitches[NOTIFY_PENDING_SYSTEM_MSG]; }
bool CorvanMultiRobotUserPrefs::isNotifyLost() const { return mySwitches[NOTIFY_LOST]; }
bool CorvanMultiRobotUserPrefs::isNotifyMotorsDisabled() const { return mySwitches[NOTIFY_MOTORS_DISABLED]; }
bool CorvanMultiRobotUserPrefs::isNotifyPaused() const { return mySwitches[NOTIFY_PAUSED]; }
bool CorvanMultiRobotUserPrefs::isNotifyDockingShutdown() const { return mySwitches[NOTIFY_DOCKING_SHUTDOWN]; }

void CorvanMultiRobotUserPrefs::setNotifyDisconnect(bool isOn) { setSwitch(NOTIFY_DISCONNECT, isOn); }
void CorvanMultiRobotUserPrefs::setNotifyPendingPopupMsg(bool isOn) { setSwitch(NOTIFY_PENDING_POPUP_MSG, isOn); }
void CorvanMultiRobotUserPrefs::setNotifyPendingSystemMsg(bool isOn) { setSwitch(NOTIFY_PENDING_SYSTEM_MSG, isOn); }
void CorvanMultiRobotUserPrefs::setNotifyLost(bool isOn) { setSwitch(NOTIFY_LOST, isOn); }
void CorvanMultiRobotUserPrefs::setNotifyMotorsDisabled(bool isOn) { setSwitch(NOTIFY_MOTORS_DISABLED, isOn); }
void CorvanMultiRobotUserPrefs::setNotifyPaused(bool isOn) { setSwitch(NOTIFY_PAUSED, isOn); }
void CorvanMultiRobotUserPrefs::setNotifyDockingShutdown(bool isOn) { setSwitch(NOTIFY_DOCKING_SHUTDOWN, isOn); }

void CorvanMultiRobotUserPrefs::setSwitch(Switch which, bool isOn)
{
  // Setting a value already held stays silent, so turning a switch on twice announces it once.
  if (mySwitches[which] == isOn)
    return;
  mySwitches[which] = isOn;
  emit prefsChanged();
}
