/*
 * Keeps the main window's geometry, look-and-feel switches and settings file name, and moves them
 * to and from QSettings. doSaveState() and doReadState() form a pair: they must use the same keys
 * and nesting, and each calls a hook for derived classes while "/LookAndFeel" is still open. The
 * setters compare first and emit prefsChanged() on a change, except those for the file name and
 * the memory switch, which store silently. The coordinate display also lives in a process-wide
 * mode, and setCoordDisplay() brings the two into step.
 */
#include "OvQMainWindowUserPrefs.h"

#include "OvQAssert.h"
#include "OvQEnv.h"

#include <QDir>
#include <QSettings>

OvQMainWindowUserPrefs::OvQMainWindowUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myX(0),
    myY(0),
    myWidth(1000),
    myHeight(600),
    myIsMaximized(false),
    myIsShowToolBarLabels(true),
    myIsShowLargeIcons(false),
    myCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS),
    myIsHorizontalCameraButtons(true),
    myVideoWarningThreshold(10000),
    myIsMinimizeMemory(true),
    myAnimationTimeout(100)
{
  // Reading comes after the initialisers because their values serve as defaults for missing keys.
  // Virtual calls made during this constructor stop at this class, so a derived class that
  // overrides the look-and-feel hooks has to pass false and call readState() from its own
  // constructor.
  if (readNow)
    readState();
}

OvQMainWindowUserPrefs::~OvQMainWindowUserPrefs() = default;

bool OvQMainWindowUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  // Null or an object of another class gives a null cast; the call then returns false with nothing
  // changed.
  const OvQMainWindowUserPrefs *prefs = qobject_cast<const OvQMainWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // The settings file name belongs to the object that was read, not to the
  // values a copy carries.
  myX = prefs->myX;
  myY = prefs->myY;
  myWidth = prefs->myWidth;
  myHeight = prefs->myHeight;
  myIsMaximized = prefs->myIsMaximized;
  myIsShowToolBarLabels = prefs->myIsShowToolBarLabels;
  myIsShowLargeIcons = prefs->myIsShowLargeIcons;
  // Assigned directly and not through setCoordDisplay(), so taking over a copy's values leaves the
  // process-wide mode alone. No prefsChanged() is emitted here for the other members either.
  myCoordDisplay = prefs->myCoordDisplay;
  myIsHorizontalCameraButtons = prefs->myIsHorizontalCameraButtons;
  myVideoWarningThreshold = prefs->myVideoWarningThreshold;
  myIsMinimizeMemory = prefs->myIsMinimizeMemory;
  myAnimationTimeout = prefs->myAnimationTimeout;
  return true;
}

OvQUserPrefs *OvQMainWindowUserPrefs::clone()
{
  // Made without reading and without a parent, so the caller owns it. Its settings file name stays
  // empty because setPrefs() does not copy that.
  OvQMainWindowUserPrefs *copy = new OvQMainWindowUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQMainWindowUserPrefs::createDefault()
{
  // Carries the values of the constructor's initialiser list, not the stored ones; the caller owns
  // it.
  return new OvQMainWindowUserPrefs(false);
}

QString OvQMainWindowUserPrefs::getGroupName() const
{
  return QStringLiteral("/MainWindow");
}

void OvQMainWindowUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/settingsFileName"), mySettingsFileName);

  settings->beginGroup(QStringLiteral("/Dimensions"));
  // Geometry is taken through the virtual getters, so a derived class that overrides them decides
  // what is stored. The switches further down come straight from the members.
  settings->setValue(QStringLiteral("/x"), getX());
  settings->setValue(QStringLiteral("/y"), getY());
  settings->setValue(QStringLiteral("/width"), getWidth());
  settings->setValue(QStringLiteral("/height"), getHeight());
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/LookAndFeel"));
  settings->setValue(QStringLiteral("/isMaximized"), myIsMaximized);
  settings->setValue(QStringLiteral("/isShowLabels"), myIsShowToolBarLabels);
  settings->setValue(QStringLiteral("/isShowLargeIcons"), myIsShowLargeIcons);
  settings->setValue(QStringLiteral("/coordDisplay"), static_cast<int>(myCoordDisplay));
  settings->setValue(QStringLiteral("/isHorizCameraButtons"), myIsHorizontalCameraButtons);
  settings->setValue(QStringLiteral("/videoWarning"), myVideoWarningThreshold);
  settings->setValue(QStringLiteral("/isMinimizeMemory"), myIsMinimizeMemory);
  settings->setValue(QStringLiteral("/animationTimeout"), myAnimationTimeout);
  // Must stay before endGroup(), or the derived class's keys would land outside "/LookAndFeel",
  // where doReadState() does not look for them.
  doSaveLookAndFeel(settings);
  settings->endGroup();
}

void OvQMainWindowUserPrefs::doReadState(QSettings *settings)
{
  bool isRead = false;
  mySettingsFileName =
      readTextEntry(settings, QStringLiteral("/settingsFileName"), mySettingsFileName, &isRead);
  // An empty stored name counts as none. With home directory /home/me and application name viewer,
  // the fallback is /home/me/viewer.ini. It also replaces a name set earlier through
  // setSettingsFileName() when the key was not read.
  if (!isRead || mySettingsFileName.isEmpty())
    mySettingsFileName = QDir::homePath() + QLatin1Char('/') + OvQEnv::getIt()->getAppName() +
                         QLatin1String(".ini");

  // Stored values are taken as they are: the setters' limits guard the user's
  // edits, not what an earlier session saved.
  settings->beginGroup(QStringLiteral("/Dimensions"));
  // The present value is handed in as the default, so what the object held before the read matters
  // when a key is absent.
  myX = readNumEntry(settings, QStringLiteral("/x"), myX);
  myY = readNumEntry(settings, QStringLiteral("/y"), myY);
  myWidth = readNumEntry(settings, QStringLiteral("/width"), myWidth);
  myHeight = readNumEntry(settings, QStringLiteral("/height"), myHeight);
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/LookAndFeel"));
  myIsMaximized = readBoolEntry(settings, QStringLiteral("/isMaximized"), myIsMaximized);
  myIsShowToolBarLabels =
      readBoolEntry(settings, QStringLiteral("/isShowLabels"), myIsShowToolBarLabels);
  myIsShowLargeIcons =
      readBoolEntry(settings, QStringLiteral("/isShowLargeIcons"), myIsShowLargeIcons);
  const QString coordKey = QStringLiteral("/coordDisplay");
  // Tested first so that an absent key touches neither the member nor the process-wide mode.
  if (settings->contains(coordKey))
  {
    bool isOk = false;
    int coordDisplay = settings->value(coordKey).toInt(&isOk);
    // The number must be a valid index before the cast to the enum: text that is no number, -1 and
    // COORD_DISPLAY_COUNT itself are all passed over. The setter is used here, unlike for the
    // other values, because the process-wide mode has to follow the stored one.
    if (isOk && coordDisplay >= 0 && coordDisplay < OvQ::COORD_DISPLAY_COUNT)
      setCoordDisplay(static_cast<OvQ::CoordDisplay>(coordDisplay));
  }
  myIsHorizontalCameraButtons = readBoolEntry(settings, QStringLiteral("/isHorizCameraButtons"),
                                              myIsHorizontalCameraButtons);
  myVideoWarningThreshold =
      readNumEntry(settings, QStringLiteral("/videoWarning"), myVideoWarningThreshold);
  myIsMinimizeMemory =
      readBoolEntry(settings, QStringLiteral("/isMinimizeMemory"), myIsMinimizeMemory);
  myAnimationTimeout =
      readNumEntry(settings, QStringLiteral("/animationTimeout"), myAnimationTimeout);
  // Matches the hook call in doSaveState(): same group, and likewise after this class's own keys.
  doReadLookAndFeel(settings);
  settings->endGroup();
}

QString OvQMainWindowUserPrefs::getSettingsFileName(bool forWriting) const
{
  // Directory and file name are joined without a separator, so ourIniDirectory has to end with
  // one.
  if (isIniUsed(forWriting) && !ourIniFileName.isEmpty())
    return ourIniDirectory + ourIniFileName;
  return mySettingsFileName;
}

int OvQMainWindowUserPrefs::getX() const { return myX; }
int OvQMainWindowUserPrefs::getY() const { return myY; }
int OvQMainWindowUserPrefs::getWidth() const { return myWidth; }
int OvQMainWindowUserPrefs::getHeight() const { return myHeight; }
bool OvQMainWindowUserPrefs::isMaximized() const { return myIsMaximized; }
bool OvQMainWindowUserPrefs::isShowToolBarLabels() const { return myIsShowToolBarLabels; }
bool OvQMainWindowUserPrefs::isShowLargeIcons() const { return myIsShowLargeIcons; }
// The stored choice, which can differ from OvQ::getCoordDisplay() after the mode was changed
// elsewhere.
OvQ::CoordDisplay OvQMainWindowUserPrefs::getCoordDisplay() const { return myCoordDisplay; }
bool OvQMainWindowUserPrefs::isHorizontalCameraButtons() const
{
  return myIsHorizontalCameraButtons;
}
int OvQMainWindowUserPrefs::getVideoWarningThreshold() const { return myVideoWarningThreshold; }
bool OvQMainWindowUserPrefs::isMinimizeMemory() const { return myIsMinimizeMemory; }
int OvQMainWindowUserPrefs::getAnimationTimeout() const { return myAnimationTimeout; }

void OvQMainWindowUserPrefs::setSettingsFileName(const QString &fileName)
{
  mySettingsFileName = fileName;
}

void OvQMainWindowUserPrefs::setX(int x)
{
  // A window may sit up to 50 pixels beyond the edge: -50 is kept, while -51 is replaced by 0 and
  // then handled like any other value, so it signals only if the position was not 0 already.
  // setY() works the same way.
  if (!OVQ_ASSERT(x >= -50))
    x = 0;
  if (x == myX)
    return;
  myX = x;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setY(int y)
{
  if (!OVQ_ASSERT(y >= -50))
    y = 0;
  if (y == myY)
    return;
  myY = y;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setWidth(int w)
{
  // Unlike a bad position, a negative size is refused outright and the old one stays; 0 is
  // accepted. setHeight() follows the same rule.
  if (!OVQ_ASSERT(w >= 0))
    return;
  if (w == myWidth)
    return;
  myWidth = w;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setHeight(int h)
{
  if (!OVQ_ASSERT(h >= 0))
    return;
  if (h == myHeight)
    return;
  myHeight = h;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setMaximized(bool isMaximized)
{
  if (isMaximized == myIsMaximized)
    return;
  myIsMaximized = isMaximized;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setShowToolBarLabels(bool isShow)
{
  if (isShow == myIsShowToolBarLabels)
    return;
  myIsShowToolBarLabels = isShow;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setShowLargeIcons(bool isShow)
{
  if (isShow == myIsShowLargeIcons)
    return;
  myIsShowLargeIcons = isShow;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setCoordDisplay(OvQ::CoordDisplay coordDisplay)
{
  // The process-wide mode may have been changed elsewhere (the view actions),
  // so a value equal to the stored one still takes effect when they differ.
  if (coordDisplay == myCoordDisplay && coordDisplay == OvQ::getCoordDisplay())
    return;
  // Member and process-wide mode are both set before the signal, so a directly connected slot that
  // redraws coordinates finds the new mode in either place.
  myCoordDisplay = coordDisplay;
  OvQ::setCoordDisplay(coordDisplay);
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setHorizontalCameraButtons(bool isHoriz)
{
  if (isHoriz == myIsHorizontalCameraButtons)
    return;
  myIsHorizontalCameraButtons = isHoriz;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setVideoWarningThreshold(int threshold)
{
  // No range is imposed; any int that differs is stored and signalled.
  if (threshold == myVideoWarningThreshold)
    return;
  myVideoWarningThreshold = threshold;
  emit prefsChanged();
}

void OvQMainWindowUserPrefs::setMinimizeMemory(bool isMinimize)
{
  // Stores without prefsChanged(), so code that depends on this switch has to ask
  // isMinimizeMemory() when it needs the value.
  myIsMinimizeMemory = isMinimize;
}

void OvQMainWindowUserPrefs::setAnimationTimeout(int timeoutMs)
{
  // In milliseconds, with no lower limit: 0 and negative values are stored as given.
  if (timeoutMs == myAnimationTimeout)
    return;
  myAnimationTimeout = timeoutMs;
  emit prefsChanged();
}

// Does nothing here, so an override need not call it. An override that opens groups of its own
// must close them again, since the caller's endGroup() is meant for "/LookAndFeel".
void OvQMainWindowUserPrefs::doSaveLookAndFeel(QSettings *)
{
}

void OvQMainWindowUserPrefs::doReadLookAndFeel(QSettings *)
{
}
