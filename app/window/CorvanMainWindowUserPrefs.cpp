/*
 * Keeps the main window's settings in memory and moves them to and from QSettings. The constructor
 * puts the defaults in place and, if asked, starts a read that ends in doReadState(); the
 * look-and-feel keys have a save and read pair of their own. The setters change memory only, and
 * values reach the settings when the save methods run. Save and read share key names, group
 * nesting and the "|" list format, so the two sides have to change together. The pane table is
 * indexed by pane id, and the list of control flags is kept at least as long as the video count.
 */
#include "CorvanMainWindowUserPrefs.h"

#include "CorvanMainWindow.h"
#include "OvQAssert.h"

#include <QSettings>

namespace {

/// Settings groups of the panes inside "/Panes", by pane id.
const char *const PANE_GROUPS[] = {"/RobotListPane", "/RoutesGoalsPane", "/CameraPane",
                                   "/MapPane", "/DeliveryPane"};
// The position in the table is the pane id, and the save and read loops index it up to PANE_COUNT.
// A pane added without a name here would make them run past the end, and reordering the names
// would hand one pane's stored width and tab to another.
static_assert(sizeof(PANE_GROUPS) / sizeof(PANE_GROUPS[0]) == CorvanMainWindow::PANE_COUNT,
              "one settings group per pane");

// Stored files depend on this character: split on another one, "200|300" would be a single item
// that is not a number, and so one size of 0.
const QChar LIST_SEPARATOR(QLatin1Char('|'));

// Order and duplicates are kept. Folding the case when the list is stored means isHidden() and
// isAdded() have to lower only the item they are asked about.
QStringList lowerCased(const QStringList &items)
{
  QStringList lower;
  lower.reserve(items.size());
  for (const QString &item : items)
    lower.append(item.toLower());
  return lower;
}

// Only the constructor uses these. They give way once doReadState() finds a "/fields" key or
// setRobotListFields() is called.
QStringList defaultRobotListFields()
{
  return {QStringLiteral("Status"), QStringLiteral("Icons")};
}

// The sizes 200 and 300 become "200|300". An empty list becomes an empty text, which readSizes()
// turns back into an empty list.
QString joinSizes(const QList<int> &sizes)
{
  QStringList items;
  items.reserve(sizes.size());
  for (int size : sizes)
    items.append(QString::number(size));
  return items.join(LIST_SEPARATOR);
}

/// A stored list of decimal sizes; an item that is not a number counts as 0
/// and a missing key gives an empty list.
QList<int> readSizes(bool isRead, const QString &text)
{
  QList<int> sizes;
  if (!isRead)
    return sizes;
  // Skipping empty parts keeps an empty text from giving a single 0. An unreadable item still
  // holds its place, so "200|x|300" gives 200, 0, 300, while "200||300" gives only two sizes.
  for (const QString &item : text.split(LIST_SEPARATOR, Qt::SkipEmptyParts))
    sizes.append(item.toInt());
  return sizes;
}

// The heading is itself the printf format and must hold exactly one %i, for the count. The cast is
// there because size() may be wider than the int that %i expects.
void logSizes(const char *heading, const QList<int> &sizes)
{
  qDebug(heading, static_cast<int>(sizes.size()));
  for (int i = 0; i < sizes.size(); ++i)
    qDebug("  [%i] = %i", i, sizes.at(i));
}

} // namespace

CorvanMainWindowUserPrefs::CorvanMainWindowUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQMainWindowUserPrefs(false, parent, name),
    myIsRestoreCurrentRobot(true),
    myPaneLayout(5),
    myIsDetailsVisible(false),
    myIsCustomVisible(false),
    myCustomColCount(1),
    myIsReverseCameraOrder(false),
    myIsContinuousPatrol(true),
    myIsSmartDelivery(true),
    myVideoCount(0),
    myAudioCount(0),
    myRobotListFields(defaultRobotListFields()),
    myFontSize(-1),
    myStrutWidth(-1),
    myStrutHeight(-1),
    myIsSingleClickMode(false)
{
  // The table must have its full size before readState(), because doReadState() passes each pane's
  // present values as fallbacks and reads them from here. Each new entry starts visible, with
  // width 0 and no tab.
  myPanes.resize(CorvanMainWindow::PANE_COUNT);
  // The base is made without reading: its read would call this class's
  // doReadState() before the members above hold their defaults.
  if (readNow)
    readState();
}

CorvanMainWindowUserPrefs::~CorvanMainWindowUserPrefs() = default;

// The copy goes member by member, so a new member needs a line here too, or clone() will hand out
// its default in place of the current value.
bool CorvanMainWindowUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  // The cast gives null both for a null argument and for another class. It is checked before the
  // first assignment, so a refused call leaves this object as it was.
  const CorvanMainWindowUserPrefs *prefs = qobject_cast<const CorvanMainWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myLocation = prefs->myLocation;
  myCurrentRobot = prefs->myCurrentRobot;
  myIsRestoreCurrentRobot = prefs->myIsRestoreCurrentRobot;
  myPaneLayout = prefs->myPaneLayout;
  myIsDetailsVisible = prefs->myIsDetailsVisible;
  myIsCustomVisible = prefs->myIsCustomVisible;
  myCustomColCount = prefs->myCustomColCount;
  myIsReverseCameraOrder = prefs->myIsReverseCameraOrder;
  myIsContinuousPatrol = prefs->myIsContinuousPatrol;
  myIsSmartDelivery = prefs->myIsSmartDelivery;
  myVideoCount = prefs->myVideoCount;
  myAudioCount = prefs->myAudioCount;
  myAudioVideoSizes = prefs->myAudioVideoSizes;
  myMapSizes = prefs->myMapSizes;
  myControlsVisible = prefs->myControlsVisible;
  myRobotListFields = prefs->myRobotListFields;
  myResSched = prefs->myResSched;
  myFontSize = prefs->myFontSize;
  myStrutWidth = prefs->myStrutWidth;
  myStrutHeight = prefs->myStrutHeight;
  myHiddenItems = prefs->myHiddenItems;
  myAddedItems = prefs->myAddedItems;
  myIsSingleClickMode = prefs->myIsSingleClickMode;
  myRoutesLabel = prefs->myRoutesLabel;
  myPanes = prefs->myPanes;
  return true;
}

// The copy is made without reading the settings and then filled by setPrefs(), so it carries
// unsaved changes and the run-only values as well. It has no parent, so the caller has to delete
// it or give it one.
OvQUserPrefs *CorvanMainWindowUserPrefs::clone()
{
  CorvanMainWindowUserPrefs *copy = new CorvanMainWindowUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

// Passing false keeps the stored settings out, so the object holds just the constructor's
// defaults. It too has no parent and belongs to the caller.
OvQUserPrefs *CorvanMainWindowUserPrefs::createDefault()
{
  return new CorvanMainWindowUserPrefs(false);
}

// Each key here has a twin in doReadLookAndFeel(). A key renamed on one side only would be written
// but not found again.
void CorvanMainWindowUserPrefs::doSaveLookAndFeel(QSettings *settings)
{
  settings->setValue(QStringLiteral("/paneLayout"), paneLayout());
  settings->setValue(QStringLiteral("/isDetailsVisible"), isDetailsVisible());
  settings->setValue(QStringLiteral("/isCustomVisible"), isCustomVisible());
  settings->setValue(QStringLiteral("/customColCount"), customColCount());
  settings->setValue(QStringLiteral("/isReverseCameraOrder"), isReverseCameraOrder());
  settings->setValue(QStringLiteral("/isContinuousPatrol"), isContinuousPatrol());
  settings->setValue(QStringLiteral("/isSmartDelivery"), isSmartDelivery());
}

void CorvanMainWindowUserPrefs::doReadLookAndFeel(QSettings *settings)
{
  // The member's present value is passed as the fallback, here and for the keys below. The
  // defaults therefore have to be in the members before the first read.
  myPaneLayout = readNumEntry(settings, QStringLiteral("/paneLayout"), myPaneLayout);
  myIsDetailsVisible = readBoolEntry(settings, QStringLiteral("/isDetailsVisible"), myIsDetailsVisible);
  myIsCustomVisible = readBoolEntry(settings, QStringLiteral("/isCustomVisible"), myIsCustomVisible);
  // The details table needs a column: a stored count below 1 is not taken.
  const int colCount = readNumEntry(settings, QStringLiteral("/customColCount"), myCustomColCount);
  // The check is made here rather than through setCustomColCount(), which would report a bad count
  // and emit prefsChanged(). A stored 0 on a fresh object leaves the count at 1.
  if (colCount > 0)
    myCustomColCount = colCount;
  myIsReverseCameraOrder =
      readBoolEntry(settings, QStringLiteral("/isReverseCameraOrder"), myIsReverseCameraOrder);
  myIsContinuousPatrol =
      readBoolEntry(settings, QStringLiteral("/isContinuousPatrol"), myIsContinuousPatrol);
  myIsSmartDelivery = readBoolEntry(settings, QStringLiteral("/isSmartDelivery"), myIsSmartDelivery);
}

void CorvanMainWindowUserPrefs::doSaveState(QSettings *settings)
{
  OvQMainWindowUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/location"), location());
  settings->setValue(QStringLiteral("/currentRobot"), currentRobot());
  settings->setValue(QStringLiteral("/isRestoreCurrentRobot"), isRestoreCurrentRobot());

  settings->beginGroup(QStringLiteral("/Panes"));
  // Each pane gets a group of its own, so the width of pane 0 lands in Panes/RobotListPane/width
  // below the group open on entry. Every beginGroup() needs its endGroup(); with one left out, the
  // next pane's keys would nest inside this pane's.
  for (int pane = 0; pane < CorvanMainWindow::PANE_COUNT; ++pane)
  {
    settings->beginGroup(QLatin1String(PANE_GROUPS[pane]));
    settings->setValue(QStringLiteral("/width"), paneWidth(pane));
    settings->setValue(QStringLiteral("/isVisible"), isPaneVisible(pane));
    settings->setValue(QStringLiteral("/currentTab"), paneCurrentTab(pane));
    settings->endGroup();
  }
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/AV"));
  settings->setValue(QStringLiteral("/videoCount"), videoCount());
  settings->setValue(QStringLiteral("/audioCount"), audioCount());
  settings->setValue(QStringLiteral("/avSizes"), joinSizes(myAudioVideoSizes));
  QStringList controls;
  // Exactly videoCount() flags are written, not the whole list, which may be longer after the
  // count went down. With a count of 2 and the flags true, false, true, the stored text is
  // "true|false".
  for (int i = 0; i < videoCount(); ++i)
    controls.append(isControlsVisible(i) ? QStringLiteral("true") : QStringLiteral("false"));
  settings->setValue(QStringLiteral("/controlsVisible"), controls.join(LIST_SEPARATOR));
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/Map"));
  settings->setValue(QStringLiteral("/mapSizes"), joinSizes(mapSplitterSizes()));
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/RobotList"));
  // Column names are escaped so that a "|" inside one cannot split it.
  settings->setValue(QStringLiteral("/fields"), joinNames(robotListFields()));
  settings->endGroup();

  settings->setValue(QStringLiteral("/resSched"), resSched());
}

// Panes and the video count go through their setters, so a read emits paneVisibleChanged() for
// each pane, and prefsChanged() if the count differs. Directly connected receivers run while later
// keys are still unread. The other values of this class are assigned to the members without a
// signal.
void CorvanMainWindowUserPrefs::doReadState(QSettings *settings)
{
  OvQMainWindowUserPrefs::doReadState(settings);
  myLocation = readTextEntry(settings, QStringLiteral("/location"), myLocation);
  myCurrentRobot = readTextEntry(settings, QStringLiteral("/currentRobot"), myCurrentRobot);
  myIsRestoreCurrentRobot =
      readBoolEntry(settings, QStringLiteral("/isRestoreCurrentRobot"), myIsRestoreCurrentRobot);

  settings->beginGroup(QStringLiteral("/Panes"));
  for (int pane = 0; pane < CorvanMainWindow::PANE_COUNT; ++pane)
  {
    settings->beginGroup(QLatin1String(PANE_GROUPS[pane]));
    // A negative stored width is refused by the setter, so the pane keeps the width it had.
    setPaneWidth(pane, readNumEntry(settings, QStringLiteral("/width"), paneWidth(pane)));
    setPaneVisible(pane, readBoolEntry(settings, QStringLiteral("/isVisible"), isPaneVisible(pane)));
    setPaneCurrentTab(pane, readTextEntry(settings, QStringLiteral("/currentTab"), paneCurrentTab(pane)));
    settings->endGroup();
  }
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/AV"));
  // This has to come before the control flags are read: it grows the list that
  // setControlsVisible() writes into, and that method ignores an index beyond the end. If the
  // stored count is refused, myVideoCount keeps its value and bounds the loop below.
  setVideoCount(readNumEntry(settings, QStringLiteral("/videoCount"), myVideoCount));
  myAudioCount = readNumEntry(settings, QStringLiteral("/audioCount"), myAudioCount);
  bool isRead = false;
  QString text = readTextEntry(settings, QStringLiteral("/avSizes"), QString(), &isRead);
  // A missing size key clears the list, whereas a missing "/controlsVisible" or "/fields" key
  // leaves the present values alone.
  myAudioVideoSizes = readSizes(isRead, text);
  text = readTextEntry(settings, QStringLiteral("/controlsVisible"), QString(), &isRead);
  if (isRead)
  {
    const QStringList items = text.split(LIST_SEPARATOR, Qt::SkipEmptyParts);
    // The loop stops at the shorter of count and stored items. With a count of 3 and "true|false",
    // the third flag keeps its present value. Any text other than "false" counts as shown.
    for (int i = 0; i < myVideoCount && i < items.size(); ++i)
      setControlsVisible(i, items.at(i) != QLatin1String("false"));
  }
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/Map"));
  text = readTextEntry(settings, QStringLiteral("/mapSizes"), QString(), &isRead);
  myMapSizes = readSizes(isRead, text);
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/RobotList"));
  text = readTextEntry(settings, QStringLiteral("/fields"), QString(), &isRead);
  if (isRead)
    myRobotListFields = splitNames(text);
  settings->endGroup();

  myResSched = readTextEntry(settings, QStringLiteral("/resSched"), myResSched);
}

// The pane accessors call this before they touch myPanes, which has PANE_COUNT entries, so an id
// that passes is a valid index. The result of the assertion is used as the answer, which lets the
// callers carry on with a neutral value or return.
bool CorvanMainWindowUserPrefs::isPaneValid(int pane)
{
  return OVQ_ASSERT((pane >= 0) && (pane < CorvanMainWindow::PANE_COUNT));
}

int CorvanMainWindowUserPrefs::paneWidth(int pane) const
{
  return isPaneValid(pane) ? myPanes.at(pane).width : 0;
}

bool CorvanMainWindowUserPrefs::isPaneVisible(int pane) const
{
  return isPaneValid(pane) ? myPanes.at(pane).isVisible : false;
}

QString CorvanMainWindowUserPrefs::paneCurrentTab(int pane) const
{
  return isPaneValid(pane) ? myPanes.at(pane).currentTab : QString();
}

QString CorvanMainWindowUserPrefs::location() const { return myLocation; }
bool CorvanMainWindowUserPrefs::isRestoreCurrentRobot() const { return myIsRestoreCurrentRobot; }
QString CorvanMainWindowUserPrefs::currentRobot() const { return myCurrentRobot; }
bool CorvanMainWindowUserPrefs::isSmartDelivery() const { return myIsSmartDelivery; }
bool CorvanMainWindowUserPrefs::isDetailsVisible() const { return myIsDetailsVisible; }
bool CorvanMainWindowUserPrefs::isCustomVisible() const { return myIsCustomVisible; }
int CorvanMainWindowUserPrefs::customColCount() const { return myCustomColCount; }
bool CorvanMainWindowUserPrefs::isReverseCameraOrder() const { return myIsReverseCameraOrder; }
int CorvanMainWindowUserPrefs::paneLayout() const { return myPaneLayout; }
bool CorvanMainWindowUserPrefs::isContinuousPatrol() const { return myIsContinuousPatrol; }
int CorvanMainWindowUserPrefs::videoCount() const { return myVideoCount; }
int CorvanMainWindowUserPrefs::audioCount() const { return myAudioCount; }

// doSaveState() takes the member directly instead of calling this, so a save does not add these
// log lines.
QList<int> CorvanMainWindowUserPrefs::audioVideoSplitterSizes() const
{
  logSizes("CorvanMainWindowUserPrefs::audioVideoSplitterSizes() count = %i", myAudioVideoSizes);
  return myAudioVideoSizes;
}

QList<int> CorvanMainWindowUserPrefs::mapSplitterSizes() const { return myMapSizes; }

bool CorvanMainWindowUserPrefs::isControlsVisible(int videoIndex) const
{
  // The answer for an index outside the list matches the flag that setVideoCount() gives to new
  // entries.
  if (videoIndex < 0 || videoIndex >= myControlsVisible.size())
    return true;
  return myControlsVisible.at(videoIndex);
}

QStringList CorvanMainWindowUserPrefs::robotListFields() const { return myRobotListFields; }
QString CorvanMainWindowUserPrefs::resSched() const { return myResSched; }
int CorvanMainWindowUserPrefs::fontSize() const { return myFontSize; }
int CorvanMainWindowUserPrefs::strutWidth() const { return myStrutWidth; }
int CorvanMainWindowUserPrefs::strutHeight() const { return myStrutHeight; }
QStringList CorvanMainWindowUserPrefs::hiddenItems() const { return myHiddenItems; }
QStringList CorvanMainWindowUserPrefs::addedItems() const { return myAddedItems; }

// The whole item has to match, apart from case: with "Map" given to hide, "MAP" is hidden but
// "MapPane" is not.
bool CorvanMainWindowUserPrefs::isHidden(const QString &item) const
{
  return myHiddenItems.contains(item.toLower());
}

bool CorvanMainWindowUserPrefs::isAdded(const QString &item) const
{
  return myAddedItems.contains(item.toLower());
}

bool CorvanMainWindowUserPrefs::isSingleClickMode() const { return myIsSingleClickMode; }
QString CorvanMainWindowUserPrefs::routesLabel() const { return myRoutesLabel; }

void CorvanMainWindowUserPrefs::setPaneWidth(int pane, int width)
{
  if (!isPaneValid(pane))
    return;
  // A width of 0 is accepted, and reads the same as a pane whose width was never saved.
  if (!OVQ_ASSERT(width >= 0))
    return;
  myPanes[pane].width = width;
}

void CorvanMainWindowUserPrefs::setPaneVisible(int pane, bool isVisible)
{
  if (!isPaneValid(pane))
    return;
  // The value is stored before the signal goes out, so a receiver that asks isPaneVisible()
  // already gets the new state.
  myPanes[pane].isVisible = isVisible;
  emit paneVisibleChanged(pane, isVisible);
}

void CorvanMainWindowUserPrefs::notifyPaneVisible(int pane, bool isVisible)
{
  if (!isPaneValid(pane))
    return;
  // The stored flag may differ from the one announced, so a receiver has to go by the signal's
  // argument and not by isPaneVisible().
  emit paneVisibleChanged(pane, isVisible);
}

void CorvanMainWindowUserPrefs::setPaneCurrentTab(int pane, const QString &tab)
{
  if (!isPaneValid(pane))
    return;
  myPanes[pane].currentTab = tab;
}

// There is no check for an unchanged value, so a slot on prefsChanged() must not call this
// unconditionally: with a direct connection it would recurse without end.
void CorvanMainWindowUserPrefs::setLocation(const QString &location)
{
  myLocation = location;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setCurrentRobot(const QString &robotName)
{
  myCurrentRobot = robotName;
}

void CorvanMainWindowUserPrefs::setSmartDelivery(bool isSmart)
{
  myIsSmartDelivery = isSmart;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setDetailsVisible(bool isVisible)
{
  // Returning on an equal value also ends the round trip when a receiver of prefsChanged() sets
  // the same value again. The other setters with this check work alike.
  if (isVisible == myIsDetailsVisible)
    return;
  myIsDetailsVisible = isVisible;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setCustomVisible(bool isVisible)
{
  if (isVisible == myIsCustomVisible)
    return;
  myIsCustomVisible = isVisible;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setCustomColCount(int count)
{
  if (!OVQ_ASSERT(count > 0))
    return;
  if (count == myCustomColCount)
    return;
  myCustomColCount = count;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setReverseCameraOrder(bool isReverse)
{
  if (isReverse == myIsReverseCameraOrder)
    return;
  myIsReverseCameraOrder = isReverse;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setPaneLayout(int layout)
{
  if (layout == myPaneLayout)
    return;
  myPaneLayout = layout;
  emit paneLayoutChanged(layout);
}

void CorvanMainWindowUserPrefs::setContinuousPatrol(bool isContinuous)
{
  if (isContinuous == myIsContinuousPatrol)
    return;
  myIsContinuousPatrol = isContinuous;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setVideoCount(int count)
{
  // The controls list grows to the count, so a damaged stored count must not
  // reach it.
  if (!OVQ_ASSERT(count <= MAX_VIDEO_COUNT))
    return;
  if (count == myVideoCount)
    return;
  // The count and the list are both up to date before the signal is sent. Old flags survive a
  // smaller count: going from 3 to 1 and back to 3 brings back the third control's earlier flag,
  // because only missing entries are appended.
  myVideoCount = count;
  while (myControlsVisible.size() < count)
    myControlsVisible.append(true);
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setAudioCount(int count)
{
  if (count == myAudioCount)
    return;
  myAudioCount = count;
  emit prefsChanged();
}

void CorvanMainWindowUserPrefs::setAudioVideoSplitterSizes(const QList<int> &sizes)
{
  logSizes("CorvanMainWindowUserPrefs::setAudioVideoSplitterSizes() count = %i", sizes);
  myAudioVideoSizes = sizes;
}

void CorvanMainWindowUserPrefs::setMapSplitterSizes(const QList<int> &sizes)
{
  myMapSizes = sizes;
}

void CorvanMainWindowUserPrefs::setControlsVisible(int videoIndex, bool isVisible)
{
  // A flag set before setVideoCount() has made room for its index is dropped, so the count has to
  // be set first.
  if (videoIndex < 0 || videoIndex >= myControlsVisible.size())
    return;
  myControlsVisible[videoIndex] = isVisible;
}

void CorvanMainWindowUserPrefs::setRobotListFields(const QStringList &fields)
{
  myRobotListFields = fields;
}

void CorvanMainWindowUserPrefs::setResSched(const QString &choice) { myResSched = choice; }
void CorvanMainWindowUserPrefs::setFontSize(int pointSize) { myFontSize = pointSize; }
void CorvanMainWindowUserPrefs::setStrutWidth(int width) { myStrutWidth = width; }
void CorvanMainWindowUserPrefs::setStrutHeight(int height) { myStrutHeight = height; }

void CorvanMainWindowUserPrefs::setHiddenItems(const QStringList &items)
{
  myHiddenItems = lowerCased(items);
}

// The two lists are independent: an item given to both answers true to isHidden() and to
// isAdded().
void CorvanMainWindowUserPrefs::setAddedItems(const QStringList &items)
{
  myAddedItems = lowerCased(items);
}

void CorvanMainWindowUserPrefs::setSingleClickMode(bool isSingleClick)
{
  myIsSingleClickMode = isSingleClick;
}

void CorvanMainWindowUserPrefs::setRoutesLabel(const QString &label) { myRoutesLabel = label; }
