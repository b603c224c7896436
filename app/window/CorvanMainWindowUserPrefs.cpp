#include "CorvanMainWindowUserPrefs.h"

#include <QSettings>

namespace {

QStringList lowerCased(const QStringList &items)
{
  QStringList lower;
  lower.reserve(items.size());
  for (const QString &item : items)
    lower.append(item.toLower());
  return lower;
}

QStringList defaultRobotListFields()
{
  return {QStringLiteral("Status"), QStringLiteral("Icons")};
}

} // namespace

CorvanMainWindowUserPrefs::CorvanMainWindowUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQMainWindowUserPrefs(false, parent, name),
    myIsRestoreCurrentRobot(true),
    myRobotListFields(defaultRobotListFields()),
    myFontSize(-1),
    myStrutWidth(-1),
    myStrutHeight(-1),
    myIsSingleClickMode(false)
{
  // The base is made without reading: its read would call this class's
  // doReadState() before the members above hold their defaults.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

CorvanMainWindowUserPrefs::~CorvanMainWindowUserPrefs() = default;

bool CorvanMainWindowUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const CorvanMainWindowUserPrefs *prefs = qobject_cast<const CorvanMainWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myCurrentRobot = prefs->myCurrentRobot;
  myIsRestoreCurrentRobot = prefs->myIsRestoreCurrentRobot;
  myRobotListFields = prefs->myRobotListFields;
  myFontSize = prefs->myFontSize;
  myStrutWidth = prefs->myStrutWidth;
  myStrutHeight = prefs->myStrutHeight;
  myIsSingleClickMode = prefs->myIsSingleClickMode;
  myRoutesLabel = prefs->myRoutesLabel;
  myHiddenItems = prefs->myHiddenItems;
  myAddedItems = prefs->myAddedItems;
  return true;
}

OvQUserPrefs *CorvanMainWindowUserPrefs::clone()
{
  CorvanMainWindowUserPrefs *copy = new CorvanMainWindowUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *CorvanMainWindowUserPrefs::createDefault()
{
  return new CorvanMainWindowUserPrefs(false);
}

void CorvanMainWindowUserPrefs::doSaveState(QSettings *settings)
{
  OvQMainWindowUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/currentRobot"), myCurrentRobot);
  settings->setValue(QStringLiteral("/isRestoreCurrentRobot"), myIsRestoreCurrentRobot);
  settings->beginGroup(QStringLiteral("/RobotList"));
  settings->setValue(QStringLiteral("/fields"), joinNames(myRobotListFields));
  settings->endGroup();
}

void CorvanMainWindowUserPrefs::doReadState(QSettings *settings)
{
  OvQMainWindowUserPrefs::doReadState(settings);
  myCurrentRobot = readTextEntry(settings, QStringLiteral("/currentRobot"), myCurrentRobot);
  myIsRestoreCurrentRobot =
      readBoolEntry(settings, QStringLiteral("/isRestoreCurrentRobot"), myIsRestoreCurrentRobot);
  settings->beginGroup(QStringLiteral("/RobotList"));
  bool isRead = false;
  const QString fields = readTextEntry(settings, QStringLiteral("/fields"), QString(), &isRead);
  if (isRead)
    myRobotListFields = splitNames(fields);
  settings->endGroup();
}

bool CorvanMainWindowUserPrefs::isRestoreCurrentRobot() const { return myIsRestoreCurrentRobot; }
QString CorvanMainWindowUserPrefs::getCurrentRobot() const { return myCurrentRobot; }
QStringList CorvanMainWindowUserPrefs::getRobotListFields() const { return myRobotListFields; }
int CorvanMainWindowUserPrefs::getFontSize() const { return myFontSize; }
int CorvanMainWindowUserPrefs::getStrutWidth() const { return myStrutWidth; }
int CorvanMainWindowUserPrefs::getStrutHeight() const { return myStrutHeight; }
bool CorvanMainWindowUserPrefs::isSingleClickMode() const { return myIsSingleClickMode; }
QString CorvanMainWindowUserPrefs::getRoutesLabel() const { return myRoutesLabel; }
QStringList CorvanMainWindowUserPrefs::getHiddenItems() const { return myHiddenItems; }
QStringList CorvanMainWindowUserPrefs::getAddedItems() const { return myAddedItems; }

bool CorvanMainWindowUserPrefs::isHidden(const QString &item) const
{
  return myHiddenItems.contains(item.toLower());
}

bool CorvanMainWindowUserPrefs::isAdded(const QString &item) const
{
  return myAddedItems.contains(item.toLower());
}

void CorvanMainWindowUserPrefs::setCurrentRobot(const QString &robotName)
{
  myCurrentRobot = robotName;
}

void CorvanMainWindowUserPrefs::setRobotListFields(const QStringList &fields)
{
  myRobotListFields = fields;
}

void CorvanMainWindowUserPrefs::setFontSize(int pointSize) { myFontSize = pointSize; }
void CorvanMainWindowUserPrefs::setStrutWidth(int width) { myStrutWidth = width; }
void CorvanMainWindowUserPrefs::setStrutHeight(int height) { myStrutHeight = height; }
void CorvanMainWindowUserPrefs::setSingleClickMode(bool isSingleClick) { myIsSingleClickMode = isSingleClick; }
void CorvanMainWindowUserPrefs::setRoutesLabel(const QString &label) { myRoutesLabel = label; }

void CorvanMainWindowUserPrefs::setHiddenItems(const QStringList &items)
{
  myHiddenItems = lowerCased(items);
}

void CorvanMainWindowUserPrefs::setAddedItems(const QStringList &items)
{
  myAddedItems = lowerCased(items);
}
