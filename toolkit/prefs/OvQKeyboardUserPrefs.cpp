/*
 * Stores two modifier masks, one for zooming and one for robot control, and translates a mask into
 * display text or a key code. The masks are plain integers that pass through setters, QSettings
 * and setPrefs() unchecked; only the two static lookups interpret them. Listeners are told of a
 * change by setPrefs() alone, so code that uses the setters must refresh its users itself.
 */
#include "OvQKeyboardUserPrefs.h"

#include <QObject>
#include <QSettings>

OvQKeyboardUserPrefs::OvQKeyboardUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myZoomState(SHIFT_MASK),
    myRobotControlState(CONTROL_MASK)
{
  // Without readNow the object keeps Shift for zoom and Control for robot control until someone
  // sets other masks.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQKeyboardUserPrefs::~OvQKeyboardUserPrefs() = default;

bool OvQKeyboardUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQKeyboardUserPrefs *prefs = qobject_cast<const OvQKeyboardUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myZoomState = prefs->myZoomState;
  myRobotControlState = prefs->myRobotControlState;
  // The only signal in this class, sent after both masks are copied and even when they are equal
  // to the old ones.
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQKeyboardUserPrefs::clone()
{
  OvQKeyboardUserPrefs *copy = new OvQKeyboardUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQKeyboardUserPrefs::createDefault()
{
  return new OvQKeyboardUserPrefs(false);
}

QString OvQKeyboardUserPrefs::getGroupName() const
{
  return QStringLiteral("/KeyboardPrefs");
}

void OvQKeyboardUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/zoomState"), myZoomState);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQKeyboardUserPrefs::saveState() error saving zoomState");
  settings->setValue(QStringLiteral("/robotControlState"), myRobotControlState);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQKeyboardUserPrefs::saveState() error saving robotControlState");
}

void OvQKeyboardUserPrefs::doReadState(QSettings *settings)
{
  // The current mask is the fallback, so reading passes it back to the setter when no value is
  // stored.
  setZoomState(readNumEntry(settings, QStringLiteral("/zoomState"), myZoomState));
  setRobotControlState(
      readNumEntry(settings, QStringLiteral("/robotControlState"), myRobotControlState));
}

int OvQKeyboardUserPrefs::getZoomState() const { return myZoomState; }
int OvQKeyboardUserPrefs::getRobotControlState() const { return myRobotControlState; }

void OvQKeyboardUserPrefs::setZoomState(int state)
{
  myZoomState = state;
}

void OvQKeyboardUserPrefs::setRobotControlState(int state)
{
  myRobotControlState = state;
}

QString OvQKeyboardUserPrefs::getStateText(int state)
{
  // The whole value is compared, not single bits: 0x200 + 0x100 is 0x300 and gives "Ctrl-Shift",
  // while one extra bit leads to the empty default. The translation context is QObject; the class
  // name is only the disambiguation text, so translations must be filed that way.
  switch (state)
  {
  case SHIFT_MASK: return QObject::tr("Shift", "OvQKeyboardUserPrefs");
  case CONTROL_MASK: return QObject::tr("Ctrl", "OvQKeyboardUserPrefs");
  case CONTROL_MASK + SHIFT_MASK: return QObject::tr("Ctrl-Shift", "OvQKeyboardUserPrefs");
  case ALT_MASK: return QObject::tr("Alt", "OvQKeyboardUserPrefs");
  case SHIFT_MASK + ALT_MASK: return QObject::tr("Shift-Alt", "OvQKeyboardUserPrefs");
  case CONTROL_MASK + ALT_MASK: return QObject::tr("Ctrl-Alt", "OvQKeyboardUserPrefs");
  case CONTROL_MASK + SHIFT_MASK + ALT_MASK:
    return QObject::tr("Ctrl-Shift-Alt", "OvQKeyboardUserPrefs");
  default: return QString();
  }
}

int OvQKeyboardUserPrefs::getStateKey(int state)
{
  // A combination such as 0x300 matches no case. Meta has a key code here although getStateText()
  // has no text for it.
  switch (state)
  {
  case SHIFT_MASK: return KEY_SHIFT;
  case CONTROL_MASK: return KEY_CONTROL;
  case ALT_MASK: return KEY_ALT;
  case META_MASK: return KEY_META;
  default: return -1;
  }
}
