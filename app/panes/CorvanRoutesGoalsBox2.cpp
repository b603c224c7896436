/*
 * Runs a pane that lets a user pick a route or a goal and sends the robot there. Widgets are
 * chosen once, from what the robot offers at construction; setRobotId() then binds them to a robot
 * and has to be called before commands can follow that robot's state. Map arrival flows through
 * handleMapDataLoaded() and handleMapDataInit(), which fill the route list, and each highlighted
 * route is cloned into a private list that the goal view shows. The buttons read the current
 * selection when clicked and pass names to the robot's commander. Map and route data are held
 * without ownership, so the paths that lose a map detach the views first.
 */
#include "CorvanRoutesGoalsBox2.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanRouteListBox.h"
#include "CorvanRouteTaskListView.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQButtonWithPopup.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQHBox.h"
#include "OvQListBox.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQPopupMenu.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"
#include "OvQTextUtil.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

namespace
{
/// Spacing of the grid, of the button rows, and the gaps between the parts.
constexpr int GRID_SPACING = 3;
constexpr int BUTTON_ROW_SPACING = 10;
constexpr int PART_GAP = 8;
constexpr int GO_TO_GAP = 4;
/// The task list view's flags for the items it makes: each item opens its
/// child rows with it, and a goal always shows its own before and after
/// lists.
constexpr int TASK_ITEM_FLAGS = OvQTaskListView::OPEN_CHILDREN | OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS;
/// The tasks a goal's children show beyond the goal itself.
constexpr int TASK_DEPTH_LIMIT = 1;
/// Tasks shown under this name are never a place Go To sends the robot.
const char *const UNBOUND_GOAL_TASK_NAME = "goto";

// Used for log messages only. Characters outside Latin-1 do not survive the conversion, so map
// names are compared as QString elsewhere and not through this text.
QByteArray latin1(const QString &text)
{
  return text.toLatin1();
}

} // namespace

// The robot id matters already here, because createWidgets() asks this robot's toolkit and
// commander which widgets to make. Signals of the robot itself are connected later, in
// setRobotId().
CorvanRoutesGoalsBox2::CorvanRoutesGoalsBox2(int robotId, QWidget *parent, const char *name, Qt::WindowFlags flags,
                                             int layoutMode)
  : QWidget(parent, flags),
    myRobotId(robotId),
    myLayoutMode(layoutMode),
    myGoToRouteGoalCommand(OvQRobotCommands::GO_TO_ROUTE_GOAL)
{
  setObjectName(QString::fromLatin1(name));
  createWidgets();
  connect(OvQEnv::getIt(), &OvQEnv::aboutToDeleteMapData, this, &CorvanRoutesGoalsBox2::handleAboutToDeleteMapData);
}

// Members such as the private route list are destroyed before the QWidget base deletes the child
// widgets, so the view outlives the list it may be showing. Detaching it here keeps it from
// holding a dead pointer in between.
CorvanRoutesGoalsBox2::~CorvanRoutesGoalsBox2()
{
  // The view must not show the private list while it goes.
  if (myRouteTaskListView != nullptr)
    myRouteTaskListView->setTaskListData(nullptr);
}

// Gives null both when no preferences are set and when they are of another class, so callers have
// to check. This is the environment's object; myPrefs is fetched separately from the main window
// in setRobotId().
CorvanMainWindowUserPrefs *CorvanRoutesGoalsBox2::environmentPrefs()
{
  return dynamic_cast<CorvanMainWindowUserPrefs *>(OvQEnv::getIt()->getMainWindowUserPrefs());
}

int CorvanRoutesGoalsBox2::robotId() const
{
  return myRobotId;
}

// The answer is settled at construction: createWidgets() either makes the list box or does not,
// and setRobotId() adds none later.
bool CorvanRoutesGoalsBox2::hasRouteList()
{
  return myRouteListBox != nullptr;
}

// Holds the last result of updatePatrolAvailability(), not a fresh query of the commander.
bool CorvanRoutesGoalsBox2::isPatrolLoopAvailable()
{
  return myIsPatrolLoopAvailable;
}

// Null until a map has been taken over, and again after handleMapDataLoaded() was called with an
// empty name.
OvQMapData *CorvanRoutesGoalsBox2::mapData() const
{
  return myMapData.data();
}

// Finds an entry by the id stored as its action data, since QMenu itself knows no ids. Null
// without a popup, which exists only when the robot offers both the looping and the counted
// patrol.
QAction *CorvanRoutesGoalsBox2::patrolPopupAction(int id) const
{
  if (myPatrolPopup == nullptr)
    return nullptr;
  for (QAction *action : myPatrolPopup->actions())
  {
    if (action->data().toInt() == id)
      return action;
  }
  return nullptr;
}

// ---- building ----------------------------------------------------------------

void CorvanRoutesGoalsBox2::createWidgets()
{
  // Lays the parts out in a grid with running row and column counters. Stacked with a patrol row,
  // the route list is in row 0, the buttons in row 1, a gap in row 2 and the goal view in row 3.
  // In the other layout the goal view starts again at row 0, in column 2, with column 1 as the
  // gap.
  CorvanMainWindowUserPrefs *prefs = environmentPrefs();
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(GRID_SPACING);

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  // OVQ_ASSERT yields the tested condition, so a missing toolkit ends the building here. The box
  // then has an empty grid and no child widgets, which is one reason the other methods test their
  // widget pointers.
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQRobotCommander *cmdr = OvQRobotCommander::getIt(myRobotId);

  const bool hasMap = toolkit->hasMapData();
  OvQMapData *robotMapData = hasMap ? toolkit->getMapData(nullptr, nullptr) : nullptr;
  const bool hasRouteListData = toolkit->getRouteListData() != nullptr;
  bool isShowingRoutes = hasRouteListData;
  // A robot without route list data of its own still gets the route list if its map holds at least
  // one route. An empty map route list does not count.
  if (!isShowingRoutes && robotMapData != nullptr)
  {
    auto *mapRoutes = qobject_cast<OvQRouteListData *>(robotMapData->taskList(OvQMapData::ROUTE_LIST));
    isShowingRoutes = mapRoutes != nullptr && !mapRoutes->isEmpty();
  }
  const bool isGoalsHidden = prefs != nullptr && prefs->isHidden(QStringLiteral("Goals"));

  int row = 0;
  int goalColumn = 0;
  if (isShowingRoutes)
  {
    myRouteListBox = new CorvanRouteListBox(QString(), nullptr, 0, this, "routeListBox", Qt::WindowFlags(), hasMap);
    OvQListBox *list = myRouteListBox->listBox();
    connect(list, qOverload<int>(&OvQListBox::highlighted), this, &CorvanRoutesGoalsBox2::handleRouteHighlighted);
    connect(myRouteListBox, &OvQRouteListBox::initialized, this,
            &CorvanRoutesGoalsBox2::handleRouteListBoxInitialized);
    connect(myRouteListBox, &CorvanRouteListBox::findRouteOnMap, this, &CorvanRoutesGoalsBox2::findRouteOnMap);
    bool isSingleClick = false;
    if (prefs != nullptr)
    {
      // With the goals hidden there is no view to show every goal of the map in, so the entry for
      // all of them is switched off as well.
      if (isGoalsHidden)
        myRouteListBox->setShowingAll(false);
      if (prefs->strutWidth() > 0)
        list->verticalScrollBar()->setMinimumWidth(prefs->strutWidth());
      if (prefs->strutHeight() > 0)
        list->setUniformItemSizes(true);
      // Single click mode patrols straight from the list, so the whole button row is left out
      // below: no Patrol button, no popup and no Resume button. With no way to choose the mode, it
      // is set to one round, and the stored preference is reset to match.
      if (prefs->isSingleClickMode())
      {
        isSingleClick = true;
        connect(list, &QListWidget::itemClicked, this, &CorvanRoutesGoalsBox2::patrolSelectedRoute);
        myIsContinuousPatrol = false;
        prefs->setContinuousPatrol(false);
      }
    }
    if (!isSingleClick)
      connect(list, &QListWidget::itemDoubleClicked, this, &CorvanRoutesGoalsBox2::patrolSelectedRoute);
    // The filter lets Return and Enter in the list start a patrol; see eventFilter().
    list->installEventFilter(this);
    grid->addWidget(myRouteListBox, 0, 0);
    grid->setRowStretch(0, 2);
    row = 1;

    if (!isSingleClick)
    {
      auto *patrolRow = new OvQHBox(this, "patrolRow");
      patrolRow->setSpacing(BUTTON_ROW_SPACING);
      grid->addWidget(patrolRow, 1, 0, Qt::AlignHCenter);
      row = 2;
      const bool hasLoop = cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE);
      const bool hasCount = cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT);
      // Three cases: only the looping patrol gives a plain button that loops, only the counted one
      // gives a plain button that runs once, and both give a button with a popup to choose. With
      // neither, there is no Patrol button and no Resume button.
      if (hasLoop || hasCount)
      {
        QString label = tr("&Patrol");
        QString tip = tr("Send robot to patrol selected route");
        if (hasLoop && !hasCount)
        {
          tip = tr("Send robot to patrol selected route continuously");
          myIsContinuousPatrol = true;
        }
        else if (!hasLoop)
        {
          label = tr("&Patrol (Once)");
          tip = tr("Send robot to patrol selected route once");
          myIsContinuousPatrol = false;
        }
        myPatrolButton = new OvQButtonWithPopup(patrolRow, "patrolButton");
        myPatrolButton->setText(label);
        myPatrolButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        myPatrolButton->setFocusPolicy(Qt::StrongFocus);
        myPatrolButton->setToolTip(tip);
        connect(myPatrolButton, &QAbstractButton::clicked, this, &CorvanRoutesGoalsBox2::patrolSelectedRoute);
        myPatrolButton->setEnabled(false);
        if (hasLoop && hasCount)
        {
          myPatrolPopup = new OvQPopupMenu(this, "patrolPopup");
          QAction *once = myPatrolPopup->addAction(tr("Once"));
          // The id in the action data is what patrolPopupAction() searches for and what
          // handlePatrolPopupTriggered() passes on.
          once->setData(PATROL_ONCE_ID);
          once->setCheckable(true);
          once->setChecked(!myIsContinuousPatrol);
          QAction *loop = myPatrolPopup->addAction(tr("Continuous Loop"));
          loop->setData(PATROL_LOOP_ID);
          loop->setCheckable(true);
          loop->setChecked(myIsContinuousPatrol);
          myPatrolButton->setMenu(myPatrolPopup);
          // A separate arrow opens the menu; the button itself patrols.
          myPatrolButton->setPopupMode(QToolButton::MenuButtonPopup);
          connect(myPatrolPopup, &QMenu::triggered, this, &CorvanRoutesGoalsBox2::handlePatrolPopupTriggered);
          // Brings button text, tool tip, check marks and myIsContinuousPatrol into line, starting
          // with the loop. setRobotId() may replace this choice by the stored preference.
          setPatrolMode(PATROL_LOOP_ID);
        }
        // cmdr cannot be null here, because hasLoop and hasCount are both false without a
        // commander.
        if (cmdr->isCommandAvailable(OvQRobotCommands::RESUME_PATROL_ROUTE))
        {
          myResumeButton = new OvQPushButton(tr("Resume"), patrolRow, "resumeButton");
          myResumeButton->setEnabled(false);
          connect(myResumeButton, &QAbstractButton::clicked, this, &CorvanRoutesGoalsBox2::handleResumeClicked);
          myResumeButton->setToolTip(tr("Resume patrolling an interrupted route."));
        }
      }
    }

    if (myLayoutMode == STACKED_LAYOUT)
    {
      grid->setRowMinimumHeight(row, PART_GAP);
      ++row;
    }
    else
    {
      // Side by side, the goal view shares row 0 with the route list, so the stretch of 3 set for
      // it below replaces the 2 given to that row above.
      grid->setColumnMinimumWidth(1, PART_GAP);
      row = 0;
      goalColumn = 2;
    }
  }

  if (!isGoalsHidden && (hasMap || hasRouteListData))
  {
    // Created with robot id 0; the real id arrives through setRobotId(), together with the one for
    // the route list.
    myRouteTaskListView = new CorvanRouteTaskListView(robotMapData, 0, this, "routeTaskListView");
    myRouteTaskListView->setDepthLimit(TASK_DEPTH_LIMIT);
    // One unnamed column: a header would be an empty bar.
    myRouteTaskListView->setHeaderHidden(true);
    myRouteTaskListView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    myRouteTaskListView->setDefaultItemFlags(TASK_ITEM_FLAGS);
    // The signal also carries the previous item, which the lambda drops because the handler needs
    // only the current one.
    connect(myRouteTaskListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { handleCurrentRouteTaskChanged(current); });
    connect(myRouteTaskListView, &QTreeWidget::itemDoubleClicked, this,
            &CorvanRoutesGoalsBox2::handleRouteTaskDoubleClickedInColumn);
    connect(myRouteTaskListView, &CorvanRouteTaskListView::findCoordOnMap, this,
            &CorvanRoutesGoalsBox2::findCoordOnMap);
    grid->addWidget(myRouteTaskListView, row, goalColumn);
    grid->setRowStretch(row, 3);
    ++row;
    // One of the two commands is enough for the button. setRobotId() later binds it to the one the
    // robot has, preferring GO_TO_GOAL.
    if (cmdr != nullptr && (cmdr->isCommandAvailable(OvQRobotCommands::GO_TO_GOAL) ||
                            cmdr->isCommandAvailable(OvQRobotCommands::GO_TO_ROUTE_GOAL)))
    {
      grid->setRowMinimumHeight(row, GO_TO_GAP);
      ++row;
      auto *goToRow = new OvQHBox(this, "goToRow");
      goToRow->setSpacing(BUTTON_ROW_SPACING);
      grid->addWidget(goToRow, row, goalColumn, Qt::AlignHCenter);
      ++row;
      myGoToButton = new OvQPushButton(tr("&Go To"), goToRow, "goToButton");
      myGoToButton->setEnabled(false);
      connect(myGoToButton, &QAbstractButton::clicked, this, &CorvanRoutesGoalsBox2::handleGoToClicked);
      myGoToButton->setToolTip(tr("Send robot to selected goal"));
      // Keeps Patrol at least as wide as Go To. This has to wait until Go To exists, since its
      // size hint supplies the width.
      if (myPatrolButton != nullptr)
        myPatrolButton->setMinimumWidth(myGoToButton->sizeHint().width());
    }
    grid->setRowMinimumHeight(row, PART_GAP);
  }

  addWhatsThis();
}

void CorvanRoutesGoalsBox2::addWhatsThis()
{
  // Has to run after the widgets are made: the Patrol text depends on whether a popup exists and,
  // without one, on the patrol mode settled while building.
  if (myPatrolButton != nullptr)
  {
    QString sentence;
    if (myPatrolPopup != nullptr)
      sentence = tr("Click this button to send the robot on a patrol of the selected route.  Use the popup menu "
                    "(shown by clicking the down arrow) to select whether the robot patrols the route one time or "
                    "continuously.");
    else if (myIsContinuousPatrol)
      sentence = tr("Click this button to send the robot on a continuous patrol of the selected route.");
    else
      sentence = tr("Click this button to send the robot on a single patrol of the selected route.");
    myPatrolButton->setWhatsThis(
        tr("<p align=center><b>Patrol</b></p><p>%1</p><p>This button is disabled when the special "
           "<b>&#60;All&#62;</b> list item is selected.  </p>")
            .arg(sentence));
  }
  if (myGoToButton != nullptr)
    myGoToButton->setWhatsThis(tr("<p align=center><b>Go To</b></p><p>Click this button to send the robot to the "
                                  "selected goal.  </p><p>This button is disabled when no goal is selected in the "
                                  "list.  </p>"));
  if (myRouteListBox != nullptr)
    myRouteListBox->setWhatsThis(
        tr("<p align=center><b>Routes</b></p><p>This is a list of routes that the robot can patrol.  </p><p>Each "
           "route consists of an ordered list of goals, and possibly some action to perform at those goals.  When a "
           "route is selected, its goal list is  displayed below. <p><b>&#60;All&#62;</b> is a special list item.  "
           "When it is selected, all of the goals defined in the entire map are displayed below. </p>"));
  if (myRouteTaskListView != nullptr)
    myRouteTaskListView->setWhatsThis(
        tr("<p align=center><b>Goals</b></p><p>This is a list of goals to which the robot can be sent.  To view the "
           "tasks that are associated with a goal (if any), click the '+' symbol next to the goal name.  </p><p>When "
           "a route is selected above, only the goals that define that route are displayed.  "));
}

// ---- the robot ---------------------------------------------------------------

void CorvanRoutesGoalsBox2::setRobotId(int robotId)
{
  // Works in a fixed order: cut the old robot's signals while its id is still known, store the new
  // id, take over the new robot's data, then pass the id to the child widgets. Id 0 means no robot
  // and leaves the whole box disabled.
  if (myRobotId != 0)
  {
    if (!myRouteList.isNull())
      disconnect(myRouteList.data(), nullptr, this, nullptr);
    if (OvQRobotCommander *oldCmdr = OvQRobotCommander::getIt(myRobotId))
      disconnect(oldCmdr, nullptr, this, nullptr);
    // The old robot's map loads are no business of this box any more.
    if (OvQRobotToolkit *oldToolkit = OvQRobotToolkit::getIt(myRobotId))
      disconnect(oldToolkit, SIGNAL(mapDataLoaded(const QString &, bool)), this,
                 SLOT(handleMapDataLoaded(const QString &, bool)));
  }
  myRobotId = robotId;
  // Back to the plain command first, so that the indexed one does not carry over from a previous
  // robot that offered it.
  myGoToRouteGoalCommand = OvQRobotCommands::GO_TO_ROUTE_GOAL;
  myRouteList = nullptr;

  OvQMapData *robotMapData = nullptr;
  OvQRobotCommander *cmdr = nullptr;
  if (robotId != 0)
  {
    if (OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId))
    {
      // Registers this box for later map loads as well as returning the present map. The slot is
      // given as text, and the disconnect above names the same signature, so the two must be
      // changed together.
      robotMapData = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
      myRouteList = toolkit->getRouteListData();
    }
    cmdr = OvQRobotCommander::getIt(robotId);
    if (cmdr != nullptr)
    {
      connect(cmdr, &OvQRobotCommander::commandEnabledChanged, this,
              &CorvanRoutesGoalsBox2::handleCommandEnabledChanged);
      if (cmdr->isCommandAvailable(OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL))
        myGoToRouteGoalCommand = OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL;
    }
  }

  // Run directly for the map the robot already has. Without a map the name is empty, which makes
  // the handler drop the previous robot's map and empty the lists.
  handleMapDataLoaded(robotMapData != nullptr ? robotMapData->mapId().toString() : QString(), true);

  if (myPatrolPopup != nullptr && CorvanMainWindow::findIt() != nullptr)
  {
    // Comes before the preference is applied, because the choice below reads the enabled state
    // that this call gives the popup entries.
    updatePatrolAvailability();
    if (myPrefs == nullptr)
      myPrefs = CorvanMainWindow::findIt()->userPrefs();
    if (myPrefs != nullptr)
    {
      myIsContinuousPatrol = myPrefs->isContinuousPatrol();
      const bool isLoopEnabled = patrolPopupAction(PATROL_LOOP_ID)->isEnabled();
      const bool isOnceEnabled = patrolPopupAction(PATROL_ONCE_ID)->isEnabled();
      // A stored loop is honoured unless only the single round is enabled. For example, preference
      // loop with loop disabled and once enabled gives once, while loop with both disabled stays
      // loop. A stored once always gives once.
      setPatrolMode(myIsContinuousPatrol && (isLoopEnabled || !isOnceEnabled) ? PATROL_LOOP_ID : PATROL_ONCE_ID);
    }
  }

  if (!myRouteList.isNull())
    connect(myRouteList.data(), &OvQRouteListData::routeResumableChanged, this,
            &CorvanRoutesGoalsBox2::handleRouteResumableChanged);

  if (myRouteListBox != nullptr)
    myRouteListBox->setRobotId(robotId);
  if (myRouteTaskListView != nullptr)
    myRouteTaskListView->setRobotId(robotId);
  // A robot that offers only the counted patrol (or only the route goal)
  // has its button follow that command: the other one never comes.
  if (myPatrolButton != nullptr)
  {
    // Without a commander the looping patrol is assumed, so the button is still bound to a
    // definite command.
    const bool hasLoop = cmdr == nullptr || cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE);
    myPatrolButton->bindRobotCommand(
        robotId, hasLoop ? OvQRobotCommands::PATROL_ROUTE : OvQRobotCommands::PATROL_ROUTE_WITH_COUNT);
  }
  if (myGoToButton != nullptr)
  {
    const bool hasGoal = cmdr == nullptr || cmdr->isCommandAvailable(OvQRobotCommands::GO_TO_GOAL);
    myGoToButton->bindRobotCommand(robotId,
                                   hasGoal ? OvQRobotCommands::GO_TO_GOAL : OvQRobotCommands::GO_TO_ROUTE_GOAL);
  }

  updateResumeButton();
  setEnabled(robotId != 0);
}

// ---- the route list ------------------------------------------------------------

void CorvanRoutesGoalsBox2::handleRouteHighlighted(int index)
{
  // The row number is not used: the list box is asked for its current route instead, which is null
  // both for the entry showing all goals and for no selection.
  Q_UNUSED(index);
  if (!OVQ_ASSERT(myRouteListBox != NULL))
    return;
  OvQRouteData *route = myRouteListBox->currentRoute();
  // Skips repeated signals for the same route, which would otherwise rebuild the tree. The force
  // flag gets past this after a map change, when the stored route and the current one can both be
  // null although the views are out of date.
  if (route == myHighlightedRoute.data() && !myIsHighlightForced)
    return;
  myIsHighlightForced = false;
  myHighlightedRoute = route;
  // No goal of the new content has been chosen yet. The button comes back when
  // handleCurrentRouteTaskChanged() sees a suitable item.
  if (myGoToButton != nullptr)
    myGoToButton->setEnabled(false);

  QString routeName;
  if (route != nullptr)
  {
    if (myPatrolButton != nullptr)
      myPatrolButton->setEnabled(true);
    if (myRouteTaskList)
    {
      // Empties the private list of the previous copy before the new one goes in; at most one
      // route is in it at a time, which is why handleGoToClicked() looks at position 0 only.
      myRouteTaskList->clear(true, true);
      myRouteTaskList->setTaskListName(QString());
      // clone() returns the base type, so the copy is cast back to a route. Until the list has
      // accepted it, the copy belongs to this method, which is why both the failed cast and the
      // failed append delete it.
      OvQTaskData *copy = route->clone();
      auto *routeCopy = dynamic_cast<OvQRouteData *>(copy);
      if (routeCopy != nullptr)
      {
        myRouteTaskList->setTaskListName(route->displayName());
        if (!myRouteTaskList->append(routeCopy, true))
          delete routeCopy;
      }
      else
        delete copy;
    }
    if (myRouteTaskListView != nullptr)
    {
      myRouteTaskListView->setShowAllTasks(true);
      myRouteTaskListView->setTaskListData(myRouteTaskList.get());
      // The only top level item is the route itself; opening it makes its goals visible without a
      // click.
      if (auto *routeItem = dynamic_cast<OvQTaskItem *>(myRouteTaskListView->topLevelItem(0)))
        routeItem->setOpen(true);
    }
    routeName = route->displayName();
  }
  else
  {
    if (myPatrolButton != nullptr)
      myPatrolButton->setEnabled(false);
    if (myRouteListBox->isAllSelected() && myRouteTaskListView != nullptr)
    {
      showGoalTaskList();
      // Listeners of routeHighlighted can tell three states apart: a route's name, this fixed
      // untranslated text for all goals, and an empty string when neither is shown.
      routeName = QStringLiteral("<All>");
    }
    else if (myRouteTaskListView != nullptr)
      myRouteTaskListView->setTaskListData(nullptr);
  }
  updateResumeButton();
  emit routeHighlighted(routeName);
}

void CorvanRoutesGoalsBox2::showGoalTaskList()
{
  // Requires the goal view to exist; both callers test that first.
  myRouteTaskListView->setShowAllTasks(false);
  myRouteTaskListView->setTaskListData(myGoalTaskList.data());
  QTreeWidgetItem *first = myRouteTaskListView->topLevelItem(0);
  if (first != nullptr)
  {
    // setCurrentItem() emits currentItemChanged only if the current item really changes, so the
    // handler is also called directly to make sure that Go To and the highlighted coordinate match
    // the first goal.
    myRouteTaskListView->setCurrentItem(first);
    handleCurrentRouteTaskChanged(first);
  }
}

void CorvanRoutesGoalsBox2::handleRouteListBoxInitialized()
{
  if (myRouteListBox == nullptr || myRouteListBox->listBox()->count() < 1)
    return;
  // Selecting row 0 emits nothing when it is current already, hence the direct call after it. If
  // the signal did fire, the second call finds the route unchanged and returns early.
  myRouteListBox->listBox()->setCurrentRow(0);
  handleRouteHighlighted(0);
}

bool CorvanRoutesGoalsBox2::eventFilter(QObject *watched, QEvent *event)
{
  // Starts the patrol and still hands the key press to the base class, so the event is not
  // swallowed and the list handles it as usual.
  if (myRouteListBox != nullptr && watched == myRouteListBox->listBox() && event->type() == QEvent::KeyPress)
  {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      patrolSelectedRoute();
  }
  return QWidget::eventFilter(watched, event);
}

// ---- patrolling ----------------------------------------------------------------

void CorvanRoutesGoalsBox2::patrolSelectedRoute()
{
  // Shared by the Patrol button, a click or double click in the list and the Return key. The last
  // ones do not depend on the button being enabled, so the route is tested here again: the entry
  // for all goals has none and sends nothing.
  OvQRobotCommander *cmdr = myRobotId != 0 ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  if (!OVQ_ASSERT(cmdr != NULL))
    return;
  // The mode is remembered when it is used, not when it is picked in the popup, and setRobotId()
  // reads it back.
  if (myPrefs != nullptr)
    myPrefs->setContinuousPatrol(myIsContinuousPatrol);
  OvQRouteData *route = myRouteListBox != nullptr ? myRouteListBox->currentRoute() : nullptr;
  if (route == nullptr)
    return;
  // The single round is the counted patrol with a count of 1.
  if (myIsContinuousPatrol)
    cmdr->sendCommand(OvQRobotCommands::PATROL_ROUTE, route->displayName());
  else
    cmdr->sendCommand(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, route->displayName(), 1);
}

void CorvanRoutesGoalsBox2::setPatrolMode(int id)
{
  // Keeps four things in step: label, tool tip, the two check marks and myIsContinuousPatrol,
  // which decides the command sent. An id other than the two known ones resets the texts to the
  // neutral wording and leaves marks and mode alone.
  if (myPatrolButton == nullptr || myPatrolPopup == nullptr)
  {
    ovqAssertFailed("(myPatrolButton != NULL) && (myPatrolButton->popup() != NULL)", __FILE__, __LINE__);
    return;
  }
  myPatrolButton->setToolTip(QString());
  myPatrolButton->setPopupOpenedByKey(false);
  QString label = tr("&Patrol");
  QString tip = tr("Send robot to patrol selected route");
  QAction *once = patrolPopupAction(PATROL_ONCE_ID);
  QAction *loop = patrolPopupAction(PATROL_LOOP_ID);
  if (id == PATROL_ONCE_ID)
  {
    label = tr("&Patrol (Once)");
    tip = tr("Send robot to patrol selected route once");
    // The entries are in no action group, so each is set by hand. Qt toggles a checkable action
    // before triggered is emitted, so picking the entry that is already ticked would untick it
    // without this call.
    once->setChecked(true);
    loop->setChecked(false);
    myIsContinuousPatrol = false;
  }
  else if (id == PATROL_LOOP_ID)
  {
    label = tr("&Patrol (Loop)");
    tip = tr("Send robot to patrol selected route continuously");
    loop->setChecked(true);
    once->setChecked(false);
    myIsContinuousPatrol = true;
  }
  myPatrolButton->setText(label);
  myPatrolButton->setToolTip(tip);
}

void CorvanRoutesGoalsBox2::handlePatrolPopupTriggered(QAction *action)
{
  if (action != nullptr)
    handlePatrolPopupActivated(action->data().toInt());
}

void CorvanRoutesGoalsBox2::handlePatrolPopupActivated(int id)
{
  // The mode is set first, so the button already has its new text and mode when it is told of the
  // choice.
  setPatrolMode(id);
  if (myPatrolButton != nullptr)
    myPatrolButton->handlePopupActivated(id);
}

void CorvanRoutesGoalsBox2::updatePatrolAvailability()
{
  if (myPatrolPopup == nullptr || myRobotId == 0)
    return;
  OvQRobotCommander *cmdr = OvQRobotCommander::getIt(myRobotId);
  // Available means that the robot knows the command, enabled that it accepts it now; both are
  // needed. A robot that offers PAUSE_SCHEDULER gets no loop here even if PATROL_ROUTE itself is
  // enabled.
  const bool isLoopAvailable = cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE) &&
                               cmdr->isCommandEnabled(OvQRobotCommands::PATROL_ROUTE) &&
                               !cmdr->isCommandAvailable(OvQRobotCommands::PAUSE_SCHEDULER);
  const bool isOnceAvailable = cmdr != nullptr &&
                               cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT) &&
                               cmdr->isCommandEnabled(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT);
  patrolPopupAction(PATROL_LOOP_ID)->setEnabled(isLoopAvailable);
  patrolPopupAction(PATROL_ONCE_ID)->setEnabled(isOnceAvailable);
  // Falls back from loop to once, but not the other way: when the loop becomes available again,
  // the mode stays at once until the user or setRobotId() changes it. If neither is available, the
  // mode is left as it was.
  if (!isLoopAvailable && isOnceAvailable)
    setPatrolMode(PATROL_ONCE_ID);
  // The same result goes to the route list and the goal view, so that all three agree on whether
  // looping is offered.
  myIsPatrolLoopAvailable = isLoopAvailable;
  if (myRouteListBox != nullptr)
    myRouteListBox->setPatrolLoopAvailable(isLoopAvailable);
  if (myRouteTaskListView != nullptr)
    myRouteTaskListView->setPatrolLoopAvailable(isLoopAvailable);
}

void CorvanRoutesGoalsBox2::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  // The new state in the signal is not used; the update methods ask the commander again, because
  // their results combine several commands and conditions.
  Q_UNUSED(isEnabled);
  if (robotId != myRobotId)
    return;
  switch (commandId)
  {
  case OvQRobotCommands::PATROL_ROUTE:
  case OvQRobotCommands::PATROL_ROUTE_WITH_COUNT:
    updatePatrolAvailability();
    break;
  case OvQRobotCommands::RESUME_PATROL_ROUTE:
    updateResumeButton();
    break;
  default:
    break;
  }
}

// ---- resuming ------------------------------------------------------------------

void CorvanRoutesGoalsBox2::updateResumeButton()
{
  if (myResumeButton == nullptr)
    return;
  // The button needs a commander that has the resume command enabled and a selected route that the
  // robot's route list reports as resumable. It therefore has to be updated when the selection,
  // the command state, the resumable route or the robot changes.
  OvQRobotCommander *cmdr = myRobotId != 0 ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  OvQRouteListData *routeList = myRouteList.data();
  OvQRouteData *route = myRouteListBox != nullptr ? myRouteListBox->currentRoute() : nullptr;
  const QString selectedName = route != nullptr ? route->displayName() : QString();
  const bool isEnabled = cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::RESUME_PATROL_ROUTE) &&
                         cmdr->isCommandEnabled(OvQRobotCommands::RESUME_PATROL_ROUTE) && routeList != nullptr &&
                         routeList->isRouteResumable(selectedName);

  QString resumable;
  // The tip names the route that can be resumed whatever is selected, so that the user learns
  // which one to pick while the button is disabled.
  if (routeList != nullptr && routeList->isRouteResumable(routeList->resumableRoute()))
    resumable = routeList->resumableRoute();
  // The tip is rebuilt only when that route changes; moving the selection alone touches just the
  // enabled state.
  if (resumable != myResumeTipRoute)
  {
    myResumeTipRoute = resumable;
    myResumeButton->setToolTip(QString());
    if (resumable.isEmpty())
      myResumeButton->setToolTip(tr("Resume patrolling an interrupted route."));
    else
    {
      // Both places are filled by one two-argument arg() call. Chaining two calls would go wrong
      // for a route whose own name contains %2, as the second call would replace that part of the
      // name too.
      const QString tip = tr("Resume patrolling route %1.\nSelect %2 in the route list first.");
      myResumeButton->setToolTip(OvQTextUtil::plainToolTip(tip.arg(resumable, resumable)));
    }
  }
  myResumeButton->setEnabled(isEnabled);
}

void CorvanRoutesGoalsBox2::handleRouteResumableChanged(const QString &routeName, bool isResumable)
{
  Q_UNUSED(routeName);
  Q_UNUSED(isResumable);
  updateResumeButton();
}

void CorvanRoutesGoalsBox2::handleResumeClicked()
{
  OvQRobotCommander *cmdr = myRobotId != 0 ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  if (!OVQ_ASSERT(cmdr != NULL))
    return;
  OvQRouteListData *routeList = myRouteList.data();
  if (routeList == nullptr || myRouteListBox == nullptr)
  {
    ovqAssertFailed("(myRouteList != NULL) && (myRouteListBox != NULL)", __FILE__, __LINE__);
    return;
  }
  OvQRouteData *route = myRouteListBox->currentRoute();
  if (!OVQ_ASSERT(route != NULL))
    return;
  const QString routeName = route->displayName();
  const QString resumable = routeList->resumableRoute();
  // Checked again at the click, because the robot's state may have moved on since the button was
  // enabled. The selected route must also be the very one the robot names as resumable; otherwise
  // the user hears a beep and the button goes off.
  if (!routeList->isRouteResumable(routeName) || resumable.isEmpty() || resumable != routeName)
  {
    qDebug("Cannot resume route");
    QApplication::beep();
    if (myResumeButton != nullptr)
      myResumeButton->setEnabled(false);
    return;
  }
  cmdr->sendCommand(OvQRobotCommands::RESUME_PATROL_ROUTE, routeName);
}

// ---- the goal list -------------------------------------------------------------

void CorvanRoutesGoalsBox2::handleCurrentRouteTaskChanged(QTreeWidgetItem *item)
{
  if (myGoToButton == nullptr)
    return;
  // The item type is tested before the cast, so that rows of other kinds in the tree give no task
  // and end in the disabling branch below.
  auto *taskItem = item != nullptr && OvQTaskListView::isTaskItemClass(item->type())
                       ? dynamic_cast<OvQTaskItem *>(item)
                       : nullptr;
  OvQTaskData *task = taskItem != nullptr ? taskItem->task() : nullptr;
  auto *coordTask = dynamic_cast<OvQCoordTaskData *>(task);
  const int depth = taskItem != nullptr ? taskItem->depth() : -1;
  // Goals are at depth 0 when the whole map is listed and at depth 1 below a route item. A row
  // also needs a coordinate behind it, so one without a place to drive to leaves the button off.
  if (task != nullptr && task->displayName() != QLatin1String(UNBOUND_GOAL_TASK_NAME) && (depth == 0 || depth == 1) &&
      coordTask != nullptr && coordTask->coordData() != nullptr)
  {
    myGoToButton->setEnabled(true);
    emit coordHighlighted(coordTask->coordData()->name());
    return;
  }
  myGoToButton->setEnabled(false);
  // The empty name tells listeners that no coordinate is highlighted any more.
  emit coordHighlighted(QString());
}

void CorvanRoutesGoalsBox2::handleRouteTaskDoubleClickedInColumn(QTreeWidgetItem *item, int column)
{
  // The tree's signal carries no position, so an empty point fills the parameter, which the
  // handler does not read.
  handleRouteTaskDoubleClicked(item, QPoint(), column);
}

void CorvanRoutesGoalsBox2::handleRouteTaskDoubleClicked(QTreeWidgetItem *item, const QPoint &point, int column)
{
  Q_UNUSED(item);
  Q_UNUSED(point);
  Q_UNUSED(column);
  // Goes by the button rather than the item: a double click does what pressing Go To would do, and
  // nothing while the button is disabled.
  if (myGoToButton != nullptr && myGoToButton->isEnabled())
    handleGoToClicked();
}

void CorvanRoutesGoalsBox2::handleGoToClicked()
{
  OvQRobotCommander *cmdr = myRobotId != 0 ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  if (!OVQ_ASSERT(cmdr != NULL))
    return;
  if (!OVQ_ASSERT(myRouteTaskListView != NULL))
    return;
  auto *taskItem = dynamic_cast<OvQTaskItem *>(myRouteTaskListView->currentItem());
  if (!OVQ_ASSERT((taskItem != NULL) && (taskItem->task() != NULL)))
    return;
  auto *goalTask = dynamic_cast<OvQGoalTaskData *>(taskItem->task());
  if (!OVQ_ASSERT((goalTask != NULL) && (goalTask->goalData() != NULL)))
    return;
  const QString goalName = goalTask->goalData()->goalName();

  OvQTaskListData *routeTaskList = myRouteTaskList.get();
  OvQRouteData *route = nullptr;
  // The attached list tells which kind of content is shown. Only when it is the private list, and
  // that list is not empty, does the goal belong to a route; in every other case the goal is sent
  // by name alone.
  if (routeTaskList != nullptr && myRouteTaskListView->taskListData() == routeTaskList && !routeTaskList->isEmpty())
    route = dynamic_cast<OvQRouteData *>(routeTaskList->taskAt(0));
  if (route == nullptr)
  {
    cmdr->sendCommand(OvQRobotCommands::GO_TO_GOAL, goalName);
    return;
  }
  OvQTaskListData *routeTasks = route->taskList(0);
  // The position says which stop is meant where the name cannot: in a route A, B, A the name A
  // fits both position 0 and position 2. The item's task comes from the cloned route, so it is
  // looked up in that copy's list and not in the map's route.
  if (myGoToRouteGoalCommand == OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL && routeTasks != nullptr)
  {
    const int index = routeTasks->indexOf(goalTask);
    if (index < 0)
      qDebug("CorvanRoutesGoalsBox2::handleGoToClicked() cannot find index of goal task");
    cmdr->sendCommand(OvQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, route->displayName(), goalName, index);
  }
  else
    cmdr->sendCommand(OvQRobotCommands::GO_TO_ROUTE_GOAL, route->displayName(), goalName);
}

// ---- the map data ----------------------------------------------------------------

void CorvanRoutesGoalsBox2::handleMapDataLoaded(const QString &mapName, bool isLoaded)
{
  Q_UNUSED(isLoaded);
  const QByteArray nameText = latin1(mapName);
  qDebug("%s CorvanRoutesGoalsBox2::handleMapDataLoaded(%s)", OvQ::getRobotLogPrefix(robotId()),
         nameText.constData());
  // An empty name forgets the map, which needs no toolkit: the map may go
  // after its robot's toolkit has (the last robot on it shut down).
  OvQMapData *toolkitMapData = nullptr;
  if (!mapName.isEmpty())
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId());
    if (!OVQ_ASSERT(toolkit != NULL))
      return;
    // Asked without a receiver, so that no further connection for map loads is made; setRobotId()
    // has registered this box already.
    toolkitMapData = toolkit->getMapData(nullptr, nullptr);
    // When a robot change or a reload ends at the same map object, the lists and the current
    // selection are kept instead of being rebuilt.
    if (!myMapData.isNull() && myMapData.data() == toolkitMapData)
    {
      qDebug("%s CorvanRoutesGoalsBox2::handleMapDataLoaded(%s), map did not change",
             OvQ::getRobotLogPrefix(robotId()), nameText.constData());
      return;
    }
  }
  // The map left behind must not initialize or empty the lists later.
  if (!myMapData.isNull())
    disconnect(myMapData.data(), nullptr, this, nullptr);
  myMapData = toolkitMapData;

  if (myRouteListBox != nullptr)
  {
    // Route list and goal view let go of their data before the private list is destroyed below; in
    // the other order the view would still refer to freed tasks.
    myRouteListBox->setData(nullptr);
    myRouteListBox->listBox()->setCurrentItem(nullptr);
  }
  if (myRouteTaskListView != nullptr)
    myRouteTaskListView->setTaskListData(nullptr);
  myRouteTaskList.reset();

  OvQMapData *mapData = myMapData.data();
  if (mapData == nullptr)
    return;
  // The same map can come back after it was dropped, and a unique connection keeps one signal from
  // running the handler twice.
  connect(mapData, &OvQDataSubject::initialized, this, &CorvanRoutesGoalsBox2::handleMapDataInit,
          Qt::UniqueConnection);
  // A map that is ready already may not signal again, so the lists are filled at once. Otherwise
  // they stay empty until the signal comes.
  if (mapData->isInitialized())
    handleMapDataInit();
}

void CorvanRoutesGoalsBox2::handleMapDataInit()
{
  // Set before any list is touched, so that the first highlight after this point refreshes the
  // views even if the current route is null before and after.
  myIsHighlightForced = true;
  myHighlightedRoute = nullptr;
  OvQMapData *mapData = myMapData.data();
  OvQRouteListData *mapRoutes = nullptr;
  if (mapData != nullptr)
  {
    // This handler may run more than once for the same map, so the connection is made unique.
    connect(mapData, &OvQMapData::robotRemoved, this, &CorvanRoutesGoalsBox2::handleRobotRemovedFromMapData,
            Qt::UniqueConnection);
    const QByteArray mapName = latin1(mapData->mapId().toString());
    qDebug("%s CorvanRoutesGoalsBox2::handleMapDataInit() getting goal tasks from %s",
           OvQ::getRobotLogPrefix(robotId()), mapName.constData());
    // Both lists belong to the map. The route list may be null, for a map without one, and is
    // passed on to the list box as it is.
    myGoalTaskList = mapData->taskList(OvQMapData::GOAL_TASK_LIST);
    mapRoutes = qobject_cast<OvQRouteListData *>(mapData->taskList(OvQMapData::ROUTE_LIST));
  }
  else
  {
    qDebug("%s CorvanRoutesGoalsBox2::handleMapDataInit() clearing goal tasks", OvQ::getRobotLogPrefix(robotId()));
    myGoalTaskList = nullptr;
  }
  // Made on first need and reused when the same map is initialized again; handleMapDataLoaded()
  // destroys it when the map changes.
  if (!myRouteTaskList)
    myRouteTaskList = std::make_unique<OvQTaskListData>(QString(), OvQTaskListData::TASK_LIST_ORDERED, -1);

  if (myRouteTaskListView != nullptr)
  {
    myRouteTaskListView->setMapData(mapData);
    myRouteTaskListView->setTaskListData(nullptr);
  }
  if (myRouteListBox != nullptr)
  {
    myRouteListBox->setData(mapRoutes);
    // Clearing the selection may or may not emit a highlight signal. If it does,
    // handleRouteHighlighted() has reset the force flag and the test below skips the second
    // refresh.
    myRouteListBox->setCurrentRoute(nullptr);
    // A selection that did not move still owes the views their refresh.
    if (myIsHighlightForced)
      handleRouteHighlighted(myRouteListBox->listBox()->currentRow());
  }
  else if (myRouteTaskListView != nullptr)
    showGoalTaskList();
  // Comes last, when the lists have their new data, and gives both of them the current loop state.
  updatePatrolAvailability();
}

void CorvanRoutesGoalsBox2::handleRobotRemovedFromMapData(const QString &mapName, int robotId)
{
  const QByteArray mapText = latin1(mapName);
  // Copied out, so that the second getRobotLogPrefix() call in the message cannot alter this text,
  // whatever buffer it returns.
  const QByteArray removedPrefix = QByteArray(OvQ::getRobotLogPrefix(robotId));
  qDebug("%s CorvanRoutesGoalsBox2::handleRobotRemovedFromMapData() map %s robot %s (%i)",
         OvQ::getRobotLogPrefix(myRobotId), mapText.constData(), removedPrefix.constData(), robotId);
  // Done for whichever robot left the map, so the next highlight is handled in full. Only the
  // departure of this box's own robot drops the map, through the empty name.
  myIsHighlightForced = true;
  myHighlightedRoute = nullptr;
  if (robotId == myRobotId)
    handleMapDataLoaded(QString(), false);
}

void CorvanRoutesGoalsBox2::handleAboutToDeleteMapData(const QString &mapName)
{
  const QByteArray mapText = latin1(mapName);
  const QByteArray currentText = myMapData.isNull() ? QByteArray("NULL") : latin1(myMapData->mapId().toString());
  qDebug("%s CorvanRoutesGoalsBox2::handleAboutToDeleteMapData(%s) current map name: %s",
         OvQ::getRobotLogPrefix(myRobotId), mapText.constData(), currentText.constData());
  // The signal is sent for any map, so the name is compared first. The empty name passed on takes
  // the path that needs no toolkit, which matters when the robot's toolkit is gone before its map.
  if (!myMapData.isNull() && myMapData->mapId().toString() == mapName)
    handleMapDataLoaded(QString(), false);
}
