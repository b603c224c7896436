/*
 * Holds the remembered state of a configuration dialog and stores it in the settings group given
 * to the constructor. Single values are kept under fixed keys, while the section lists sit in a
 * map whose keys are chosen by the caller, so the save also writes an index of those keys and the
 * read depends on it. The members' current values are the fallbacks of a read, which makes the
 * constructor's values the defaults. The object only remembers the dialog flags, size and
 * position; applying them is left to its users.
 */
#include "OvQConfigUserPrefs.h"

#include "OvQ.h"
#include "OvQAssert.h"

#include <QDir>
#include <QSettings>

// The leading slash is part of the map key: getSections() finds a list only under exactly the text
// that setSections() was given.
const QString OvQConfigUserPrefs::ourSectionsToLoadKey = QStringLiteral("/sectionsToLoad");
const QString OvQConfigUserPrefs::ourSectionsToSaveKey = QStringLiteral("/sectionsToSave");

namespace {
const char *const SECTIONS_GROUP = "/Sections";
// The index of the list keys. It is stored beside the sections group, not in it, so it cannot
// clash with a list's own key.
const char *const SECTION_KEY_NAMES = "/sectionKeyNames";
}

OvQConfigUserPrefs::OvQConfigUserPrefs(const QString &groupName, bool readNow, QObject *parent,
                                       const char *name)
  : OvQUserPrefs(parent, name),
    myGroupName(groupName),
    myPathName(QDir::homePath()),
    myIsShowLoadFileComplete(true),
    myIsShowResetComplete(true),
    myIsRestoreDialogSettings(true),
    myIsSaveDialogSettings(true),
    myWidth(0),
    myHeight(0),
    myX(-1),
    myY(-1),
    myPriority(OvPriority::LEVEL_BASIC)
{
  // Runs after the members have their defaults, because the read keeps them for missing entries.
  // With readNow false the constructor leaves the settings alone, as clone() and createDefault()
  // need.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQConfigUserPrefs::~OvQConfigUserPrefs() = default;

// Returns false and changes nothing for null or an object of another class. No signal is emitted,
// so a caller that shows these values has to refresh itself.
bool OvQConfigUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQConfigUserPrefs *prefs = qobject_cast<const OvQConfigUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myPathName = prefs->myPathName;
  myIsShowLoadFileComplete = prefs->myIsShowLoadFileComplete;
  myIsShowResetComplete = prefs->myIsShowResetComplete;
  myIsRestoreDialogSettings = prefs->myIsRestoreDialogSettings;
  myIsSaveDialogSettings = prefs->myIsSaveDialogSettings;
  myWidth = prefs->myWidth;
  myHeight = prefs->myHeight;
  myX = prefs->myX;
  myY = prefs->myY;
  mySection = prefs->mySection;
  myPriority = prefs->myPriority;
  myParameter = prefs->myParameter;
  mySectionMap = prefs->mySectionMap;
  return true;
}

OvQUserPrefs *OvQConfigUserPrefs::clone()
{
  // The group is passed here because setPrefs() does not copy it. An empty name stays empty in the
  // copy and leads to the same default group.
  OvQConfigUserPrefs *copy = new OvQConfigUserPrefs(myGroupName, false);
  copy->setPrefs(this);
  return copy;
}

// Starts from the constructor's values, so the section lists are empty and the path is the home
// folder. Passing the result to setPrefs() therefore also clears the lists of the receiver.
OvQUserPrefs *OvQConfigUserPrefs::createDefault()
{
  OvQConfigUserPrefs *defaults = new OvQConfigUserPrefs(myGroupName, false);
  defaults->setRestoreDialogSettings(false);
  return defaults;
}

QString OvQConfigUserPrefs::getGroupName() const
{
  if (myGroupName.isEmpty())
    return QStringLiteral("/ConfigData");
  return myGroupName;
}

void OvQConfigUserPrefs::saveState()
{
  OvQUserPrefs::saveState();
}

void OvQConfigUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/pathName"), myPathName);
  settings->setValue(QStringLiteral("/isShowLoadFile"), myIsShowLoadFileComplete);
  settings->setValue(QStringLiteral("/isShowReset"), myIsShowResetComplete);
  settings->setValue(QStringLiteral("/isRestoreDialog"), myIsRestoreDialogSettings);
  settings->setValue(QStringLiteral("/isSaveDialog"), myIsSaveDialogSettings);
  // Size and position are written whatever myIsSaveDialogSettings says. A dialog that honours the
  // flag has to decide for itself whether to call the setters.
  settings->setValue(QStringLiteral("/width"), myWidth);
  settings->setValue(QStringLiteral("/height"), myHeight);
  settings->setValue(QStringLiteral("/x"), myX);
  settings->setValue(QStringLiteral("/y"), myY);
  settings->setValue(QStringLiteral("/section"), mySection);
  // Stored as a number, so renumbering the enumeration would change the meaning of settings
  // already saved.
  settings->setValue(QStringLiteral("/priority"), static_cast<int>(myPriority));
  settings->setValue(QStringLiteral("/parameter"), myParameter);

  // Section names come from a server's configuration: escaped, so that a
  // name holding "|" stays one name.
  QStringList keys;
  settings->beginGroup(QLatin1String(SECTIONS_GROUP));
  // With lists under "/sectionsToLoad" and "/sectionsToSave", this writes two entries in the
  // group, and the index becomes "/sectionsToLoad|/sectionsToSave". A list whose key is not in the
  // index is not read back.
  for (auto it = mySectionMap.constBegin(); it != mySectionMap.constEnd(); ++it)
  {
    settings->setValue(it.key(), joinNames(it.value()));
    keys.append(it.key());
  }
  settings->endGroup();
  // Written after the group is closed, or it would land among the lists. The keys are joined as
  // they are, so a settings key must not contain "|". With no lists the index is an empty text.
  settings->setValue(QLatin1String(SECTION_KEY_NAMES), keys.join(QLatin1Char('|')));
}

// Overwrites members directly and emits no signal. Entries that are missing keep the present
// value, so reading into a used object does not reset it.
void OvQConfigUserPrefs::doReadState(QSettings *settings)
{
  myPathName = readTextEntry(settings, QStringLiteral("/pathName"), myPathName);
  myIsShowLoadFileComplete =
      readBoolEntry(settings, QStringLiteral("/isShowLoadFile"), myIsShowLoadFileComplete);
  myIsShowResetComplete =
      readBoolEntry(settings, QStringLiteral("/isShowReset"), myIsShowResetComplete);
  myIsRestoreDialogSettings =
      readBoolEntry(settings, QStringLiteral("/isRestoreDialog"), myIsRestoreDialogSettings);
  myIsSaveDialogSettings =
      readBoolEntry(settings, QStringLiteral("/isSaveDialog"), myIsSaveDialogSettings);
  myWidth = readNumEntry(settings, QStringLiteral("/width"), myWidth);
  myHeight = readNumEntry(settings, QStringLiteral("/height"), myHeight);
  myX = readNumEntry(settings, QStringLiteral("/x"), myX);
  myY = readNumEntry(settings, QStringLiteral("/y"), myY);
  mySection = readTextEntry(settings, QStringLiteral("/section"), mySection);

  const int priority =
      readNumEntry(settings, QStringLiteral("/priority"), static_cast<int>(myPriority));
  // The cast does not check its input, so the range is tested first. A stored 7 is ignored and the
  // present priority stays.
  if (priority >= 0 && priority <= 5)
    myPriority = static_cast<OvPriority::Priority>(priority);

  myParameter = readTextEntry(settings, QStringLiteral("/parameter"), myParameter);

  bool isKeyNames = false;
  const QString keyNames =
      readTextEntry(settings, QLatin1String(SECTION_KEY_NAMES), QString(), &isKeyNames);
  // Without an index the lists in memory stay as they are. Leaving here is possible only because
  // the group has not been opened yet; a later return would have to close it.
  if (!isKeyNames)
    return;
  // Skipping empty parts matters for an empty index, which would otherwise give one empty key.
  const QStringList keys = keyNames.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  settings->beginGroup(QLatin1String(SECTIONS_GROUP));
  for (const QString &key : keys)
  {
    // The flag separates a list that is absent from one that was saved empty: an absent one leaves
    // the list in memory alone, a present one replaces it. Lists under keys outside the index also
    // stay, so this is a merge and not a full replacement.
    bool isThere = false;
    const QString text = readTextEntry(settings, key, QString(), &isThere);
    if (isThere)
      mySectionMap.insert(key, splitNames(text));
  }
  settings->endGroup();
}

QString OvQConfigUserPrefs::getPathName() const { return myPathName; }
bool OvQConfigUserPrefs::isShowLoadFileComplete() const { return myIsShowLoadFileComplete; }
bool OvQConfigUserPrefs::isShowResetComplete() const { return myIsShowResetComplete; }
bool OvQConfigUserPrefs::isRestoreDialogSettings() const { return myIsRestoreDialogSettings; }
bool OvQConfigUserPrefs::isSaveDialogSettings() const { return myIsSaveDialogSettings; }
int OvQConfigUserPrefs::getWidth() const { return myWidth; }
int OvQConfigUserPrefs::getHeight() const { return myHeight; }
int OvQConfigUserPrefs::getX() const { return myX; }
int OvQConfigUserPrefs::getY() const { return myY; }
QString OvQConfigUserPrefs::getSection() const { return mySection; }
OvPriority::Priority OvQConfigUserPrefs::getPriority() const { return myPriority; }
QString OvQConfigUserPrefs::getParameter() const { return myParameter; }

QStringList OvQConfigUserPrefs::getSections(const QString &settingsKey) const
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(settingsKey)))
    return QStringList();
  // value() does not insert anything, so asking for an unknown key does not add it to what the
  // next save writes.
  return mySectionMap.value(settingsKey);
}

// The comparison keeps a repeated value from announcing a change that did not happen; the two
// setters for the notices work the same way.
void OvQConfigUserPrefs::setPathName(const QString &pathName)
{
  if (pathName == myPathName)
    return;
  myPathName = pathName;
  emit prefsChanged();
}

void OvQConfigUserPrefs::setShowLoadFileComplete(bool isShow)
{
  if (isShow == myIsShowLoadFileComplete)
    return;
  myIsShowLoadFileComplete = isShow;
  emit prefsChanged();
}

void OvQConfigUserPrefs::setShowResetComplete(bool isShow)
{
  if (isShow == myIsShowResetComplete)
    return;
  myIsShowResetComplete = isShow;
  emit prefsChanged();
}

void OvQConfigUserPrefs::setRestoreDialogSettings(bool isRestore)
{
  myIsRestoreDialogSettings = isRestore;
}

void OvQConfigUserPrefs::setSaveDialogSettings(bool isSave)
{
  myIsSaveDialogSettings = isSave;
}

// These setters store what they are given without a range check or a signal, so a dialog can call
// them often, for example while it is resized. The values reach the settings with the next save.
void OvQConfigUserPrefs::setWidth(int width) { myWidth = width; }
void OvQConfigUserPrefs::setHeight(int height) { myHeight = height; }
void OvQConfigUserPrefs::setX(int x) { myX = x; }
void OvQConfigUserPrefs::setY(int y) { myY = y; }
void OvQConfigUserPrefs::setSection(const QString &section) { mySection = section; }
void OvQConfigUserPrefs::setPriority(OvPriority::Priority priority) { myPriority = priority; }
void OvQConfigUserPrefs::setParameter(const QString &parameter) { myParameter = parameter; }

void OvQConfigUserPrefs::setSections(const QString &settingsKey, const QStringList &sections)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(settingsKey)))
    return;
  // An empty list is stored too and keeps its key in the index, so it differs from a key that was
  // never set, although getSections() returns an empty list for both.
  mySectionMap.insert(settingsKey, sections);
}
