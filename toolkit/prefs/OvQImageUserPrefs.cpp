/*
 * Keeps the screenshot settings in memory and moves them to and from QSettings. An object made
 * with readNow loads its stored values and arranges to be saved on quit; clone() and
 * createDefault() make detached objects without either step. Changes are announced through
 * prefsChanged(), by a setter when its value differs and by setPrefs() once for the whole set.
 */
#include "OvQImageUserPrefs.h"

#include <QSettings>

OvQImageUserPrefs::OvQImageUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myIsLandscape(false),
    myJpegResolution(50),
    myJpegQuality(90),
    myJpegPadding(1),
    myIsIncludeScaleInName(false)
{
  // The defaults above must be in place before the read, because doReadState() passes the current
  // members as fallbacks.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQImageUserPrefs::~OvQImageUserPrefs() = default;

bool OvQImageUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQImageUserPrefs *prefs = qobject_cast<const OvQImageUserPrefs *>(other);
  // A null pointer or another preferences class fails the cast, and this object stays unchanged
  // without a signal.
  if (prefs == nullptr)
    return false;
  myIsLandscape = prefs->myIsLandscape;
  myJpegResolution = prefs->myJpegResolution;
  myJpegQuality = prefs->myJpegQuality;
  myJpegPadding = prefs->myJpegPadding;
  myIsIncludeScaleInName = prefs->myIsIncludeScaleInName;
  // Emitted after the last assignment, so a slot sees the complete new set; it goes out even if no
  // value differed.
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQImageUserPrefs::clone()
{
  // The copy has no parent, so the caller must delete it or give it one. It carries the landscape
  // flag too, since setPrefs() copies that as well.
  OvQImageUserPrefs *copy = new OvQImageUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQImageUserPrefs::createDefault()
{
  return new OvQImageUserPrefs(false);
}

QString OvQImageUserPrefs::getGroupName() const
{
  return QStringLiteral("/Images");
}

void OvQImageUserPrefs::doSaveState(QSettings *settings)
{
  // The landscape flag belongs to one screenshot and is never stored.
  settings->setValue(QStringLiteral("/jpegResolution"), myJpegResolution);
  settings->setValue(QStringLiteral("/jpegQuality"), myJpegQuality);
  settings->setValue(QStringLiteral("/jpegPadding"), myJpegPadding);
  settings->setValue(QStringLiteral("/isScaleInName"), myIsIncludeScaleInName);
}

void OvQImageUserPrefs::doReadState(QSettings *settings)
{
  // Assigned directly, not through the setters, so nothing here emits prefsChanged(). Values are
  // taken as stored, without a range check.
  myJpegResolution = readNumEntry(settings, QStringLiteral("/jpegResolution"), myJpegResolution);
  myJpegQuality = readNumEntry(settings, QStringLiteral("/jpegQuality"), myJpegQuality);
  myJpegPadding = readNumEntry(settings, QStringLiteral("/jpegPadding"), myJpegPadding);
  myIsIncludeScaleInName =
      readBoolEntry(settings, QStringLiteral("/isScaleInName"), myIsIncludeScaleInName);
}

bool OvQImageUserPrefs::isLandscape() const { return myIsLandscape; }
int OvQImageUserPrefs::getJpegResolution() const { return myJpegResolution; }
int OvQImageUserPrefs::getJpegQuality() const { return myJpegQuality; }
int OvQImageUserPrefs::getJpegPadding() const { return myJpegPadding; }
bool OvQImageUserPrefs::isIncludeScaleInName() const { return myIsIncludeScaleInName; }

void OvQImageUserPrefs::setLandscape(bool isLandscape)
{
  if (isLandscape == myIsLandscape)
    return;
  myIsLandscape = isLandscape;
  emit prefsChanged();
}

void OvQImageUserPrefs::setJpegResolution(int resolution)
{
  // Setting the same value again stays silent, which also stops a loop between this object and a
  // widget that echoes the value back.
  if (resolution == myJpegResolution)
    return;
  myJpegResolution = resolution;
  emit prefsChanged();
}

void OvQImageUserPrefs::setJpegQuality(int quality)
{
  if (quality == myJpegQuality)
    return;
  myJpegQuality = quality;
  emit prefsChanged();
}

void OvQImageUserPrefs::setJpegPadding(int padding)
{
  if (padding == myJpegPadding)
    return;
  myJpegPadding = padding;
  emit prefsChanged();
}

void OvQImageUserPrefs::setIncludeScaleInName(bool isInclude)
{
  if (isInclude == myIsIncludeScaleInName)
    return;
  myIsIncludeScaleInName = isInclude;
  emit prefsChanged();
}
