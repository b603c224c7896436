/*
 * Builds a pane of tabs, one for routes and goals and, when the robot given at construction has
 * schedule data, one for the schedule, and keeps them in step with the current robot. setRobotId()
 * moves the subscriptions from the old robot's toolkit, map data and schedule data to those of the
 * new one. Map initialisation and task changes then decide, mainly through updateScheduleTab(),
 * whether the schedule tab is enabled. Page changes are stored in the preferences, except those
 * made while myIsUpdatingTabs is set.
 */
#include "CorvanPaneRouteSchedule.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanRoutesGoalsBox2.h"
#include "CorvanScheduleBox.h"
#include "OvQAction.h"
#include "OvQActionsRobot.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQRobotToolkit.h"
#include "OvQScheduleData.h"
#include "OvQTabWidget.h"
#include "OvQTaskListData.h"

#include <QToolButton>

namespace
{

// Only marked for translation here; each use passes it through tr(), so the tab made in the
// constructor and the text set again on a pause change are the same.
const char *const SCHEDULE_TAB_LABEL = QT_TRANSLATE_NOOP("CorvanPaneRouteSchedule", "&Schedule");

} // namespace

// The schedule box is made only here, so a pane built for a robot without schedule data has no
// schedule tab later either, and the schedule handlers return early. No robot data is connected
// here; setRobotId() does that.
CorvanPaneRouteSchedule::CorvanPaneRouteSchedule(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs,
                                                 QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CorvanMainSplitterPane(robotId, mainWindowPrefs, parent, name, flags, true),
      myTab(nullptr),
      myRoutesGoalsBox(nullptr),
      myScheduleBox(nullptr),
      myPausedIcon(OvQEnv::getIt()->getIconSet(QStringLiteral("paused_no_resume.png"), QStringLiteral("corvan/"))),
      myAutoResumeIcon(
          OvQEnv::getIt()->getIconSet(QStringLiteral("paused_auto_resume.png"), QStringLiteral("corvan/"))),
      myIsUpdatingTabs(false),
      myStopRow(nullptr)
{
  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs;
  // The pane is a column: a row made now lies above the tabs.
  if (prefs != nullptr && prefs->isAdded(QStringLiteral("StopAbove")))
    createStopRow();

  const QString savedTab = prefs != nullptr ? prefs->paneCurrentTab(paneId()) : QString();

  myTab = new OvQTabWidget(this);
  myRoutesGoalsBox =
      new CorvanRoutesGoalsBox2(robotId, myTab, nullptr, Qt::WindowFlags(), CorvanRoutesGoalsBox2::STACKED_LAYOUT);
  connect(myRoutesGoalsBox, &CorvanRoutesGoalsBox2::routeHighlighted, this,
          &CorvanPaneRouteSchedule::routeHighlighted);
  connect(myRoutesGoalsBox, &CorvanRoutesGoalsBox2::findRouteOnMap, this, &CorvanPaneRouteSchedule::findRouteOnMap);
  connect(myRoutesGoalsBox, &CorvanRoutesGoalsBox2::coordHighlighted, this,
          &CorvanPaneRouteSchedule::coordHighlighted);
  connect(myRoutesGoalsBox, &CorvanRoutesGoalsBox2::findCoordOnMap, this, &CorvanPaneRouteSchedule::findCoordOnMap);

  // A label from the preferences wins; without one the tab is named after what the box lists.
  QString routesLabel = prefs != nullptr ? prefs->routesLabel() : QString();
  if (routesLabel.isEmpty())
    routesLabel = myRoutesGoalsBox->hasRouteList() ? tr("&Routes") : tr("&Goals");
  myTab->addTab(myRoutesGoalsBox, routesLabel);
  // The saved tab is a label, not an index. If the label has changed since, through the
  // preferences or the language, nothing matches and the first tab stays current.
  if (savedTab == routesLabel)
    myTab->setCurrentWidget(myRoutesGoalsBox);

  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit != nullptr && toolkit->getScheduleData() != nullptr)
  {
    myScheduleBox = new CorvanScheduleBox(robotId, prefs, myTab);
    connect(myScheduleBox, &CorvanScheduleBox::itemsOverdue, this, &CorvanPaneRouteSchedule::itemsOverdue);
    const QString scheduleLabel = tr(SCHEDULE_TAB_LABEL);
    myTab->addTab(myScheduleBox, scheduleLabel);
    if (savedTab == scheduleLabel)
      myTab->setCurrentWidget(myScheduleBox);
  }

  // Connected only after the pages are in and the saved one is chosen: QTabWidget changes its
  // current index when the first page is added, which would overwrite the saved tab with the
  // routes label.
  connect(myTab, &QTabWidget::currentChanged, this, &CorvanPaneRouteSchedule::handleTabIndexChanged);

  // With both "StopAbove" and "StopBelow" added the row above wins, since myStopRow is set by
  // then.
  if (myStopRow == nullptr && prefs != nullptr && prefs->isAdded(QStringLiteral("StopBelow")))
    createStopRow();

  OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanPaneRouteSchedule::~CorvanPaneRouteSchedule()
{
  // The boxes and the tab widget die after this pane's own part, clearing
  // their highlights and moving their current tab as they go: that is no
  // choice of the operator's, and this pane is no longer there to pass it on.
  for (QObject *child : std::initializer_list<QObject *>{myTab, myRoutesGoalsBox, myScheduleBox})
    if (child != nullptr)
      disconnect(child, nullptr, this, nullptr);
}

// Makes the row empty; setRobotActions() fills it later, and takes a null myStopRow to mean that
// no stop button is wanted.
void CorvanPaneRouteSchedule::createStopRow()
{
  myStopRow = new OvQHBox(this, "stopRow");
  myStopRow->setMargin(2);
}

// --- Pane ---

int CorvanPaneRouteSchedule::paneId() const
{
  return CorvanMainWindow::ROUTE_SCHEDULE_PANE;
}

QString CorvanPaneRouteSchedule::caption() const
{
  if (myScheduleBox != nullptr)
    return tr("&Routes/Schedule");
  if (myRoutesGoalsBox != nullptr && !myRoutesGoalsBox->hasRouteList())
    return tr("&Goals");
  return tr("&Routes/Goals");
}

QString CorvanPaneRouteSchedule::iconDir() const
{
  return QString();
}

QString CorvanPaneRouteSchedule::iconFile() const
{
  return QString();
}

// The pane is offered only while the main window has no delivery pane; without a main window the
// answer is false.
bool CorvanPaneRouteSchedule::isAvailable() const
{
  // Only a window that exists is asked: a pane never builds one.
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  if (!OVQ_ASSERT(mainWindow != NULL))
    return false;
  return mainWindow->getPane(CorvanMainWindow::DELIVERY_PANE) == nullptr;
}

OvQMapData *CorvanPaneRouteSchedule::mapData() const
{
  return myMapDataPtr.data();
}

OvQScheduleData *CorvanPaneRouteSchedule::scheduleData() const
{
  return myScheduleDataPtr.data();
}

bool CorvanPaneRouteSchedule::hasSchedule() const
{
  return myScheduleBox != nullptr;
}

void CorvanPaneRouteSchedule::setInitialFocus()
{
  if (myTab != nullptr)
    myTab->setFocus();
}

void CorvanPaneRouteSchedule::setRobotActions(OvQActionsRobot *robotActions)
{
  if (!OVQ_ASSERT(robotActions != NULL))
    return;
  if (myStopRow == nullptr)
    return;
  new OvQLabel(myStopRow);
  OvQAction *stopAction = robotActions->getStopRobotAction();
  if (!OVQ_ASSERT(stopAction != NULL))
    return;
  // The buttons already in the row are noted first, so that the one the action adds can be told
  // apart by comparison and only it gets the text beside its icon.
  const QList<QToolButton *> before = myStopRow->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
  stopAction->addTo(myStopRow);
  for (QToolButton *button : myStopRow->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
  {
    if (before.contains(button))
      continue;
    button->setText(stopAction->text());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  // The two empty labels keep the button in the middle of the row.
  new OvQLabel(myStopRow);
}

// --- Robot ---

void CorvanPaneRouteSchedule::setRobotId(int robotId)
{
  // The old toolkit is looked up by myRobotId, so this has to come before the id changes. Without
  // the three disconnects the earlier robot would go on driving this pane, and setting the same
  // robot again would double its connections.
  OvQRobotToolkit *oldToolkit = myRobotId != 0 ? OvQEnv::getIt()->getToolkit(myRobotId) : nullptr;
  if (oldToolkit != nullptr)
    disconnect(oldToolkit, nullptr, this, nullptr);
  if (!myScheduleDataPtr.isNull())
    disconnect(myScheduleDataPtr.data(), nullptr, this, nullptr);
  if (!myMapDataPtr.isNull())
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);

  myRobotId = robotId;
  // Cleared before handleMapDataLoaded() runs: two robots can share one map, and a pointer still
  // equal to the new robot's map would make the handler return early, leaving the connections just
  // cut unrestored.
  myMapDataPtr = nullptr;
  myScheduleDataPtr = nullptr;

  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit != nullptr)
  {
    // Map data that is there already goes through the same handler as the slot. The handler finds
    // the toolkit by myRobotId, which must therefore be the new id by now.
    OvQMapData *mapData = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
    if (mapData != nullptr)
      handleMapDataLoaded(mapData->mapId().toString(), false);
    myScheduleDataPtr = toolkit->getScheduleData();
  }

  if (!myScheduleDataPtr.isNull())
  {
    OvQScheduleData *data = myScheduleDataPtr.data();
    connect(data, &OvQTaskData::taskAdded, this, &CorvanPaneRouteSchedule::handleTaskAdded);
    connect(data, &OvQTaskData::aboutToRemoveTask, this, &CorvanPaneRouteSchedule::handleAboutToRemoveTask);
    connect(data, &OvQScheduleData::pausedChanged, this, &CorvanPaneRouteSchedule::handleSchedulerPausedChanged);
    // The signal reports only later changes, so the present state is applied by hand.
    handleSchedulerPausedChanged(data->isPaused());
  }
  else
  {
    // Without schedule data the tab must not keep the paused icon and tool tip of the previous
    // robot.
    handleSchedulerPausedChanged(false);
  }

  // Needed even if handleMapDataInit() has just run above: myScheduleDataPtr was still null then,
  // so only the map's active schedule could count.
  updateScheduleTab();

  if (myRoutesGoalsBox != nullptr)
    myRoutesGoalsBox->setRobotId(robotId);
  if (myScheduleBox != nullptr)
    myScheduleBox->setRobotId(robotId);

  setEnabled(robotId != 0);
}

// --- Map data ---

void CorvanPaneRouteSchedule::handleMapDataLoaded(const QString &mapName, bool)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  // The pane's robot may be gone before the pane follows another: its
  // replacement as current robot went with it, so the pane still shows it
  // while its map drops it.
  if (toolkit == nullptr)
    return;
  OvQMapData *current = toolkit->getMapData();
  // The map is followed already, so a repeated load signal adds no second set of connections. An
  // empty name passes this test, because it means that the map is to be let go.
  if (!mapName.isEmpty() && !myMapDataPtr.isNull() && myMapDataPtr.data() == current)
    return;

  if (!myMapDataPtr.isNull())
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
  myMapDataPtr = mapName.isEmpty() ? nullptr : current;
  if (myMapDataPtr.isNull())
    return;
  // A true result makes the pane run the initialisation step itself, at once; otherwise the slot
  // is left to do it.
  if (myMapDataPtr->connectInitialized(this, SLOT(handleMapDataInit()), nullptr))
    handleMapDataInit();
}

void CorvanPaneRouteSchedule::handleMapDataInit()
{
  if (!myMapDataPtr.isNull())
  {
    // Qt would keep a duplicate connection and call the slot twice, so the old one is cut first;
    // this step can then run repeatedly for one map.
    disconnect(myMapDataPtr.data(), &OvQMapData::robotRemoved, this,
               &CorvanPaneRouteSchedule::handleRobotRemovedFromMapData);
    connect(myMapDataPtr.data(), &OvQMapData::robotRemoved, this,
            &CorvanPaneRouteSchedule::handleRobotRemovedFromMapData);
  }
  updateScheduleTab();
}

void CorvanPaneRouteSchedule::handleRobotRemovedFromMapData(const QString &, int robotId)
{
  // Other robots leaving the map do not matter here. For the pane's own robot the empty name drops
  // the map data.
  if (robotId == myRobotId)
    handleMapDataLoaded(QString(), false);
}

// --- Schedule tab ---

int CorvanPaneRouteSchedule::scheduleTabIndex() const
{
  // Gives -1 without a schedule tab; the callers test for a negative index before touching the
  // tab.
  if (myTab == nullptr || myScheduleBox == nullptr)
    return -1;
  return myTab->indexOf(myScheduleBox);
}

void CorvanPaneRouteSchedule::updateScheduleTab()
{
  const int index = scheduleTabIndex();
  if (index < 0)
    return;
  // Disabling the current tab or switching pages emits currentChanged. The flag keeps
  // handleTabCurrentChanged() from storing that as a choice, so a saved schedule tab survives a
  // spell without schedule.
  myIsUpdatingTabs = true;

  bool isEnabled = false;
  if (!myMapDataPtr.isNull() && myMapDataPtr->hasActiveSchedule())
  {
    isEnabled = true;
  }
  else if (!myScheduleDataPtr.isNull())
  {
    // Reached only when the map has no active schedule. One task in a list that is updating leaves
    // the tab disabled; one task in a settled list, or two in an updating one, enable it.
    OvQTaskListData *list = myScheduleDataPtr->taskList(0);
    if (list != nullptr && !list->isEmpty())
      // A single item still being inserted does not count yet.
      isEnabled = !(list->count() == 1 && list->isUpdating());
  }

  myTab->setTabEnabled(index, isEnabled);
  // A disabled tab must not stay in front. Enabling it again does not bring it back to the front.
  if (!isEnabled)
    myTab->setCurrentWidget(myRoutesGoalsBox);

  myIsUpdatingTabs = false;
}

void CorvanPaneRouteSchedule::handleTaskAdded(const QString &, int, const QString &, int)
{
  // A new task can only turn the tab on, so an enabled tab needs no check. If the first task did
  // not count yet, the tab is still disabled and the next one asks again.
  const int index = scheduleTabIndex();
  if (index >= 0 && !myTab->isTabEnabled(index))
    updateScheduleTab();
}

void CorvanPaneRouteSchedule::handleAboutToRemoveTask(const QString &, int, const QString &taskName, int taskIndex)
{
  const int index = scheduleTabIndex();
  if (index < 0 || !myTab->isTabEnabled(index))
    return;
  // A name or an index means a single task. An empty name with index -1 stands for the whole list,
  // whose tasks updateScheduleTab() would still count at this point.
  if (!taskName.isEmpty() || taskIndex != -1)
  {
    updateScheduleTab();
    return;
  }
  // The whole list is about to go: only the map's schedule keeps the tab.
  myIsUpdatingTabs = true;
  // No page is chosen here: QTabWidget itself moves off a current tab that gets disabled, and that
  // change is what the flag around this call hides.
  myTab->setTabEnabled(index, !myMapDataPtr.isNull() && myMapDataPtr->hasActiveSchedule());
  myIsUpdatingTabs = false;
}

void CorvanPaneRouteSchedule::handleSchedulerPausedChanged(bool isPaused)
{
  if (myScheduleBox == nullptr)
    return;
  if (!OVQ_ASSERT(myTab != NULL))
    return;
  const int index = myTab->indexOf(myScheduleBox);
  if (index < 0)
    return;
  // The label is the same in each state, with the pause shown by icon and tool tip alone, so the
  // label stored for the current tab still matches when a pane is next built.
  myTab->setTabText(index, tr(SCHEDULE_TAB_LABEL));
  if (!isPaused)
  {
    myTab->setTabIcon(index, myPlainIcon);
    myTab->setTabToolTip(index, QString());
  }
  else if (!myScheduleDataPtr.isNull() && myScheduleDataPtr->isAutoResume())
  {
    myTab->setTabIcon(index, myAutoResumeIcon);
    myTab->setTabToolTip(index, tr("Schedule is paused, will resume automatically"));
  }
  else
  {
    myTab->setTabIcon(index, myPausedIcon);
    myTab->setTabToolTip(index, tr("Schedule is paused, click Resume to restart"));
  }
}

void CorvanPaneRouteSchedule::handleTabIndexChanged(int index)
{
  handleTabCurrentChanged(myTab != nullptr ? myTab->widget(index) : nullptr);
}

void CorvanPaneRouteSchedule::handleTabCurrentChanged(QWidget *page)
{
  if (myIsUpdatingTabs)
    return;
  // QTabWidget reports index -1 when its last page goes, which arrives here as a null page; it is
  // reported as a failed assertion and nothing is stored.
  if (myTab == nullptr || page == nullptr || mainWindowPrefs() == nullptr)
  {
    ovqAssertFailed("(myTab != NULL) && (w != NULL) && (mainWindowPrefs() != NULL)", __FILE__, __LINE__);
    return;
  }
  // Stores the label as the tab holds it, with any "&", because the constructor compares it with
  // the full label.
  mainWindowPrefs()->setPaneCurrentTab(paneId(), myTab->tabText(myTab->indexOf(page)));
}
