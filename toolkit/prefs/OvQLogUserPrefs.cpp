/*
 * Holds the logging choices and stores the type and level as words, the rest as plain values.
 * doSaveState() turns the enum values into words through typeText() and levelText(); doReadState()
 * searches the same tables to get back. Some setters emit prefsChanged() and others store
 * silently, so the order of calls matters to a listener that acts on the signal. setPrefs() copies
 * the whole set and then signals once.
 */
#include "OvQLogUserPrefs.h"

#include <QSettings>

namespace {
// The position of each word must equal its OvLog::LogType value: typeText() indexes the table with
// the enum, and doReadState() casts the found index back. Reordering it or changing a word also
// changes how existing settings are read.
const char *const TYPE_TEXTS[] = {"StdOut", "StdErr", "File", "Wendrel", "None"};
const int TYPE_COUNT = sizeof(TYPE_TEXTS) / sizeof(TYPE_TEXTS[0]);
// Bound to OvLog::LogLevel by position in the same way as the type table.
const char *const LEVEL_TEXTS[] = {"Terse", "Normal", "Verbose"};
const int LEVEL_COUNT = sizeof(LEVEL_TEXTS) / sizeof(LEVEL_TEXTS[0]);
}

OvQLogUserPrefs::OvQLogUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myIsLogInit(false),
    myType(OvLog::None),
    myLevel(OvLog::Verbose),
    myIsAppendDateTime(false),
    myIsSaveBackup(true),
    myDaysToSaveAppended(-1),
    myIsTimestamp(true),
    myIsIncludeGui(true),
    myIsTraceCommands(false)
{
  // Reading comes after the initialisers because doReadState() uses several of the current members
  // as fallbacks.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQLogUserPrefs::~OvQLogUserPrefs() = default;

bool OvQLogUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQLogUserPrefs *prefs = qobject_cast<const OvQLogUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // Copied along with the rest although doSaveState() does not store it, so a clone knows whether
  // the log was set up.
  myIsLogInit = prefs->myIsLogInit;
  myType = prefs->myType;
  myLevel = prefs->myLevel;
  myFileName = prefs->myFileName;
  myAltFileName = prefs->myAltFileName;
  myIsAppendDateTime = prefs->myIsAppendDateTime;
  myIsSaveBackup = prefs->myIsSaveBackup;
  myDaysToSaveAppended = prefs->myDaysToSaveAppended;
  myIsTimestamp = prefs->myIsTimestamp;
  myIsIncludeGui = prefs->myIsIncludeGui;
  myIsTraceCommands = prefs->myIsTraceCommands;
  // The one signal covers the fields whose own setters are silent, so applying an edited copy
  // through setPrefs() makes them known too.
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQLogUserPrefs::clone()
{
  OvQLogUserPrefs *copy = new OvQLogUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQLogUserPrefs::createDefault()
{
  return new OvQLogUserPrefs(false);
}

QString OvQLogUserPrefs::getGroupName() const
{
  return QStringLiteral("/Logging");
}

QString OvQLogUserPrefs::typeText(int type)
{
  // An out-of-range number becomes StdOut: with five words, 5 or -1 is replaced before the table
  // is indexed. This differs from reading, where an unknown word becomes None.
  if (type < 0 || type >= TYPE_COUNT)
    type = OvLog::StdOut;
  return QString::fromLatin1(TYPE_TEXTS[type]);
}

QString OvQLogUserPrefs::levelText(int level)
{
  // Out-of-range levels become Normal here, whereas an unknown stored word is read as Verbose.
  if (level < 0 || level >= LEVEL_COUNT)
    level = OvLog::Normal;
  return QString::fromLatin1(LEVEL_TEXTS[level]);
}

void OvQLogUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/type"), typeText(myType));
  settings->setValue(QStringLiteral("/level"), levelText(myLevel));
  settings->setValue(QStringLiteral("/fileName"), myFileName);
  settings->setValue(QStringLiteral("/altFileName"), myAltFileName);
  settings->setValue(QStringLiteral("/isAppendDateTime"), myIsAppendDateTime);
  settings->setValue(QStringLiteral("/daysToSaveAppended"), myDaysToSaveAppended);
  settings->setValue(QStringLiteral("/isSaveBackup"), myIsSaveBackup);
  settings->setValue(QStringLiteral("/isTimestamp"), myIsTimestamp);
  settings->setValue(QStringLiteral("/isIncludeGui"), myIsIncludeGui);
  settings->setValue(QStringLiteral("/isTraceCmd"), myIsTraceCommands);
}

void OvQLogUserPrefs::doReadState(QSettings *settings)
{
  // A missing key gives "None", the constructor's default, and not the current type.
  QString text = readTextEntry(settings, QStringLiteral("/type"), QStringLiteral("None"));
  int type = -1;
  // The comparison is exact and case-sensitive: "File" is found at index 2, while "file" leaves
  // type at -1 and ends as None with a debug message.
  for (int i = 0; i < TYPE_COUNT; ++i)
    if (text == QLatin1String(TYPE_TEXTS[i]))
      type = i;
  if (type < 0)
  {
    qDebug("OvQLogUserPrefs::invalid type %s", qPrintable(text));
    type = OvLog::None;
  }
  // Through the setter, so a stored Wendrel is refused like any other.
  setType(static_cast<OvLog::LogType>(type));

  text = readTextEntry(settings, QStringLiteral("/level"), QStringLiteral("Verbose"));
  int level = -1;
  for (int i = 0; i < LEVEL_COUNT; ++i)
    if (text == QLatin1String(LEVEL_TEXTS[i]))
      level = i;
  if (level < 0)
  {
    qDebug("OvQLogUserPrefs::invalid level %s", qPrintable(text));
    level = OvLog::Verbose;
  }
  // Assigned without the setter, as are the members below, so from here on reading emits no
  // signal; only the type above can cause one.
  myLevel = static_cast<OvLog::LogLevel>(level);

  // Missing file names become empty, while the flags and the day count below fall back to their
  // current values.
  myFileName = readTextEntry(settings, QStringLiteral("/fileName"), QString());
  myAltFileName = readTextEntry(settings, QStringLiteral("/altFileName"), QString());
  myIsAppendDateTime =
      readBoolEntry(settings, QStringLiteral("/isAppendDateTime"), myIsAppendDateTime);
  myDaysToSaveAppended =
      readNumEntry(settings, QStringLiteral("/daysToSaveAppended"), myDaysToSaveAppended);
  myIsSaveBackup = readBoolEntry(settings, QStringLiteral("/isSaveBackup"), myIsSaveBackup);
  myIsTimestamp = readBoolEntry(settings, QStringLiteral("/isTimestamp"), myIsTimestamp);
  myIsIncludeGui = readBoolEntry(settings, QStringLiteral("/isIncludeGui"), myIsIncludeGui);
  myIsTraceCommands = readBoolEntry(settings, QStringLiteral("/isTraceCmd"), myIsTraceCommands);
}

bool OvQLogUserPrefs::isLogInit() const { return myIsLogInit; }
OvLog::LogType OvQLogUserPrefs::getType() const { return myType; }
OvLog::LogLevel OvQLogUserPrefs::getLevel() const { return myLevel; }
QString OvQLogUserPrefs::getFileName() const { return myFileName; }
QString OvQLogUserPrefs::getAltFileName() const { return myAltFileName; }
bool OvQLogUserPrefs::isAppendDateTime() const { return myIsAppendDateTime; }
int OvQLogUserPrefs::getDaysToSaveAppended() const { return myDaysToSaveAppended; }
bool OvQLogUserPrefs::isSaveBackup() const { return myIsSaveBackup; }
bool OvQLogUserPrefs::isTimestamp() const { return myIsTimestamp; }
bool OvQLogUserPrefs::isIncludeGui() const { return myIsIncludeGui; }
bool OvQLogUserPrefs::isTraceCommands() const { return myIsTraceCommands; }

void OvQLogUserPrefs::setType(OvLog::LogType type)
{
  // The scripting stream only exists inside an embedding environment, which
  // this program never is.
  if (type == OvLog::Wendrel && myType != OvLog::Wendrel)
  {
    qDebug("OvQLogUserPrefs::setType - invalid log type, resetting to None");
    myType = OvLog::None;
    emit prefsChanged();
    return;
  }
  if (type == myType)
    return;
  myType = type;
  emit prefsChanged();
}

void OvQLogUserPrefs::setLevel(OvLog::LogLevel level)
{
  if (level == myLevel)
    return;
  myLevel = level;
  emit prefsChanged();
}

void OvQLogUserPrefs::setFileName(const QString &fileName)
{
  if (fileName == myFileName)
    return;
  myFileName = fileName;
  emit prefsChanged();
}

void OvQLogUserPrefs::setAltFileName(const QString &fileName)
{
  // Silent, unlike setFileName(). A caller that wants both names picked up together sets this one
  // first and then changes a value whose setter signals.
  myAltFileName = fileName;
}

void OvQLogUserPrefs::setAppendDateTime(bool isAppend)
{
  // Stores without a signal; listeners learn of it with the next prefsChanged().
  myIsAppendDateTime = isAppend;
}

void OvQLogUserPrefs::setDaysToSaveAppended(int days)
{
  // No signal and no range check; a negative count such as the default -1 is kept as given.
  myDaysToSaveAppended = days;
}

void OvQLogUserPrefs::setSaveBackup(bool isSave)
{
  myIsSaveBackup = isSave;
}

void OvQLogUserPrefs::setTimestamp(bool isTimestamp)
{
  if (isTimestamp == myIsTimestamp)
    return;
  myIsTimestamp = isTimestamp;
  emit prefsChanged();
}

void OvQLogUserPrefs::setIncludeGui(bool isInclude)
{
  if (isInclude == myIsIncludeGui)
    return;
  myIsIncludeGui = isInclude;
  emit prefsChanged();
}

void OvQLogUserPrefs::setTraceCommands(bool isTrace)
{
  if (isTrace == myIsTraceCommands)
    return;
  myIsTraceCommands = isTrace;
  emit prefsChanged();
}

void OvQLogUserPrefs::setLogInit(bool isInit)
{
  // Since this emits nothing, a slot of prefsChanged() can call it without triggering itself
  // again. The flag lasts only as long as the object and its copies.
  myIsLogInit = isInit;
}
