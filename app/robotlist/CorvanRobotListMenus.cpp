// The robot list's right-click menu (robot commands, the patrol and go-to
// submenus, "Show") and the centring of the map on a robot.

#include "CorvanRobotList.h"

#include "CorvanMainWindow.h"
#include "CorvanMainSplitterPane.h"
#include "CorvanPaneMap.h"
#include "CorvanRobotListItem.h"
#include "OvQ.h"
#include "OvQAction.h"
#include "OvQActionsRobot.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapData.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQMenuListBox.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteListData.h"

#include <QAction>
#include <QApplication>
#include <QVariant>
#include <QWidgetAction>

#include <cmath>

namespace {

/// The size a robot is drawn with while its server has not told it.
const int DEFAULT_ROBOT_SIZE = 500;

/// A name from a server as a menu entry's text: "&" would mark a shortcut.
QString menuText(const QString &name)
{
  QString text = name;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Takes its id from the same counter as addSubmenu(), so an id names one entry across both kinds.
// The id goes into the action's data and the map lets popupAction() find the action again. The
// text is used as given, so a name from a server has to go through menuText() first.
QAction *CorvanRobotList::addPopupEntry(QMenu *menu, const QString &text)
{
  QAction *action = menu->addAction(text);
  const int id = myNextMenuId++;
  action->setData(id);
  myMenuEntries[id] = action;
  return action;
}

// Returns the id by which the update methods later find the submenu's entry through popupAction()
// to enable or disable it.
int CorvanRobotList::addSubmenu(OvQPopupMenu *submenu, const QString &text)
{
  submenu->setTitle(text);
  QAction *action = myPopup->addMenu(submenu);
  const int id = myNextMenuId++;
  // Only entries chosen in the menu itself carry their id as data.
  action->setProperty("robotListId", id);
  myMenuEntries[id] = action;
  return id;
}

// Gives null for an id without an entry, so callers test the result before they use it.
QAction *CorvanRobotList::popupAction(int id) const
{
  auto found = myMenuEntries.find(id);
  return found != myMenuEntries.end() ? found->second.data() : nullptr;
}

// Searches the id-to-field map backwards, by value, and gives null when no entry stands for the
// field.
QAction *CorvanRobotList::showFieldAction(int field) const
{
  for (const auto &entry : myShowPopupIdToFieldMap)
  {
    if (entry.second == field)
      return popupAction(entry.first);
  }
  return nullptr;
}

void CorvanRobotList::setRobotActions(OvQActionsRobot *robotActions)
{
  // The actions can be set only once: a second call would append every entry again, so it stops
  // here.
  if (!OVQ_ASSERT((robotActions != NULL) && (!myRobotActionsPtr)))
    return;
  myRobotActionsPtr = robotActions;
  myPopup->addSeparator();
  if (robotActions->isStopRobotAvailable())
    myPopup->addAction(robotActions->getStopRobotAction());
  if (robotActions->isCancelWaitAvailable())
    myPopup->addAction(robotActions->getCancelWaitAction());
  if (robotActions->isSendRobotHomeAvailable())
    myPopup->addAction(robotActions->getSendRobotHomeAction());
  if (robotActions->isDockPlusStatusAvailable())
    myPopup->addAction(robotActions->getDockPlusStatusAction());

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotActions->robotId());
  if (!OVQ_ASSERT(commander != NULL))
    return;

  // One connection to the commander serves all the submenus, and a menu without any of them has
  // nothing to enable, so the flag records whether at least one was added.
  bool isSubmenuAdded = false;
  if (commander->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT))
  {
    myPatrolOncePopup = new OvQPopupMenu(myPopup, "patrolOncePopup");
    myPatrolOnceId = addSubmenu(myPatrolOncePopup, tr("Patrol (Once)"));
    connect(myPatrolOncePopup, &QMenu::aboutToShow, this, &CorvanRobotList::handlePatrolOncePopupAboutToShow);
    isSubmenuAdded = true;
  }
  if (commander->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE))
  {
    myPatrolLoopPopup = new OvQPopupMenu(myPopup, "patrolLoopPopup");
    myPatrolLoopId = addSubmenu(myPatrolLoopPopup, tr("Patrol (Loop)"));
    connect(myPatrolLoopPopup, &QMenu::aboutToShow, this, &CorvanRobotList::handlePatrolLoopPopupAboutToShow);
    isSubmenuAdded = true;
  }
  if (commander->isCommandAvailable(OvQRobotCommands::GO_TO_GOAL))
  {
    myGoToPopup = new OvQPopupMenu(myPopup, "goToPopup");
    myGoToId = addSubmenu(myGoToPopup, tr("Go To"));
    connect(myGoToPopup, &QMenu::aboutToShow, this, &CorvanRobotList::handleGoToPopupAboutToShow);
    isSubmenuAdded = true;
  }
  if (isSubmenuAdded)
    connect(commander, &OvQRobotCommander::commandEnabledChanged, this,
            &CorvanRobotList::handleCommandEnabledChanged);

  if (myShowPopup != nullptr)
  {
    myPopup->addSeparator();
    myShowPopup->setTitle(tr("Show"));
    myPopup->addMenu(myShowPopup);
  }
  // The commander's signal reports changes only, so the entries get their first state here. This
  // comes after the submenus are built, because updateGoToPopup() asserts that its submenu exists.
  if (myPatrolLoopPopup != nullptr || myPatrolOncePopup != nullptr)
    updatePatrolPopups();
  if (myGoToPopup != nullptr)
    updateGoToPopup();
}

// ---- route and goal submenus ----------------------------------------------

void CorvanRobotList::fillNamePopup(OvQPopupMenu *popup, QStringList names, IdSlot idSlot, TextSlot textSlot)
{
  // Rebuilds the menu from scratch at each call. Up to MAX_MENU_ENTRIES names become plain entries
  // that report their index to idSlot; one more than that and a list box takes their place, which
  // reports the chosen name to textSlot.
  popup->clear();
  // Clearing removes the entries but not the connection made by the previous fill. Without this, a
  // menu opened three times would call the slot three times for one choice.
  disconnect(popup, &QMenu::triggered, this, nullptr);
  OvQ::sortStringList(&names);
  if (names.size() > MAX_MENU_ENTRIES)
  {
    OvQMenuListBox *listBox = new OvQMenuListBox(nullptr, "nameListBox");
    listBox->addItems(names);
    listBox->calculateSize();
    // The list box is made without a parent; the widget action takes ownership of it and itself
    // belongs to the menu, so the next clear() deletes both.
    QWidgetAction *listAction = new QWidgetAction(popup);
    listAction->setDefaultWidget(listBox);
    popup->addAction(listAction);
    connect(listBox, &OvQMenuListBox::itemActivated, this, textSlot);
    return;
  }
  for (int index = 0; index < names.size(); ++index)
  {
    // Only the shown text is escaped. The property keeps the name as the server knows it: "A&B" is
    // shown through "A&&B", but "A&B" is what the command must carry. The index counts in the
    // sorted list.
    QAction *entry = popup->addAction(menuText(names.at(index)));
    entry->setData(index);
    entry->setProperty("entryName", names.at(index));
  }
  // The list is the connection's context object, which ends the connection with the list and lets
  // the disconnect above find it.
  connect(popup, &QMenu::triggered, this, [this, idSlot](QAction *action) { (this->*idSlot)(action->data().toInt()); });
}

QString CorvanRobotList::popupEntryName(OvQPopupMenu *popup, int id) const
{
  for (QAction *entry : popup->actions())
  {
    // An action without data converts to 0 and would pass for the first entry, so the conversion
    // must also have succeeded. When nothing matches, the name returned is empty.
    bool isEntry = false;
    if (entry->data().toInt(&isEntry) == id && isEntry)
      return entry->property("entryName").toString();
  }
  return QString();
}

// Shared by both patrol submenus, which differ only in the slots they pass. When a check fails the
// method returns before anything is cleared, so the menu keeps the entries of its last fill.
void CorvanRobotList::fillRoutePopup(OvQPopupMenu *popup, IdSlot idSlot, TextSlot textSlot)
{
  if (robotId() == 0 || popup == nullptr)
  {
    ovqAssertFailed("(robotId() != NULL) && (patrolPopup != NULL)", __FILE__, __LINE__);
    return;
  }
  if (idSlot == nullptr || textSlot == nullptr)
  {
    ovqAssertFailed("(idSlotName != NULL) && (textSlotName != NULL)", __FILE__, __LINE__);
    return;
  }
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId());
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQRouteListData *routeList = toolkit->getRouteListData();
  if (!OVQ_ASSERT((routeList != NULL) && (!routeList->isEmpty())))
    return;
  fillNamePopup(popup, routeList->routeNames(), idSlot, textSlot);
}

// Filling happens as the submenu opens, so it offers the routes known at that moment.
void CorvanRobotList::handlePatrolLoopPopupAboutToShow()
{
  // Both arguments name the same overloaded method; the parameter types IdSlot and TextSlot pick
  // the int and the QString version.
  fillRoutePopup(myPatrolLoopPopup, &CorvanRobotList::handlePatrolLoopPopupActivated,
                 &CorvanRobotList::handlePatrolLoopPopupActivated);
}

void CorvanRobotList::handlePatrolOncePopupAboutToShow()
{
  fillRoutePopup(myPatrolOncePopup, &CorvanRobotList::handlePatrolOncePopupActivated,
                 &CorvanRobotList::handlePatrolOncePopupActivated);
}

void CorvanRobotList::handleGoToPopupAboutToShow()
{
  if (robotId() == 0 || myGoToPopup == nullptr)
  {
    ovqAssertFailed("(robotId() != NULL) && (myGoToPopup != NULL)", __FILE__, __LINE__);
    return;
  }
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId());
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQMapData *mapData = toolkit->getMapData();
  // A null map id counts as having no map, and the submenu then keeps its former entries.
  if (!OVQ_ASSERT((mapData != NULL) && (!mapData->mapId().isNull())))
    return;
  QStringList goalNames;
  for (OvQCoordDataSubject *goal : mapData->goals())
  {
    if (goal != nullptr)
      goalNames << goal->name();
  }
  fillNamePopup(myGoToPopup, goalNames, &CorvanRobotList::handleGoToPopupActivated,
                &CorvanRobotList::handleGoToPopupActivated);
}

// The plain entries arrive here with their index, which is turned back into a route name for the
// QString overload. The list box calls that overload directly.
void CorvanRobotList::handlePatrolLoopPopupActivated(int id)
{
  if (!OVQ_ASSERT(myPatrolLoopPopup != NULL))
    return;
  handlePatrolLoopPopupActivated(popupEntryName(myPatrolLoopPopup, id));
}

void CorvanRobotList::handlePatrolOncePopupActivated(int id)
{
  if (!OVQ_ASSERT(myPatrolOncePopup != NULL))
    return;
  handlePatrolOncePopupActivated(popupEntryName(myPatrolOncePopup, id));
}

void CorvanRobotList::handleGoToPopupActivated(int id)
{
  if (!OVQ_ASSERT(myGoToPopup != NULL))
    return;
  handleGoToPopupActivated(popupEntryName(myGoToPopup, id));
}

// Looks up the commander when the choice is made, for the list's robot at that time, and checks
// again that the command is available. The failure text is the condition reported when that check
// does not hold.
void CorvanRobotList::sendNameCommand(int commandId, const QString &name, const char *failure, bool isPatrolOnce)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId());
  if (commander == nullptr || !commander->isCommandAvailable(commandId))
  {
    ovqAssertFailed(failure, __FILE__, __LINE__);
    return;
  }
  // The extra argument is the number of rounds that PATROL_ROUTE_WITH_COUNT takes; the other
  // commands carry the name alone.
  if (isPatrolOnce)
    commander->sendCommand(commandId, name, 1);
  else
    commander->sendCommand(commandId, name);
}

void CorvanRobotList::handlePatrolLoopPopupActivated(const QString &routeName)
{
  sendNameCommand(OvQRobotCommands::PATROL_ROUTE, routeName,
                  "(commander != NULL) && (commander->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE))", false);
}

void CorvanRobotList::handlePatrolOncePopupActivated(const QString &routeName)
{
  sendNameCommand(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, routeName,
                  "(commander != NULL) && "
                  "(commander->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT))",
                  true);
}

void CorvanRobotList::handleGoToPopupActivated(const QString &goalName)
{
  sendNameCommand(OvQRobotCommands::GO_TO_GOAL, goalName,
                  "(commander != NULL) && (commander->isCommandAvailable(OvQRobotCommands::GO_TO_GOAL))", false);
}

// ---- enabling of the submenus ---------------------------------------------

void CorvanRobotList::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  // The reported state is not used, since it is only one of the conditions: the update methods ask
  // the commander again and also look for routes or goals.
  Q_UNUSED(robotId);
  Q_UNUSED(isEnabled);
  if (commandId == OvQRobotCommands::GO_TO_GOAL)
    updateGoToPopup();
  else if (commandId == OvQRobotCommands::PATROL_ROUTE || commandId == OvQRobotCommands::PATROL_ROUTE_WITH_COUNT)
    updatePatrolPopups();
}

// A missing robot, toolkit or route list simply means no routes here, without an assertion,
// because the menu state may be worked out before they exist.
bool CorvanRobotList::hasRoutes() const
{
  OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQRobotToolkit::getIt(myRobotId) : nullptr;
  OvQRouteListData *routeList = toolkit != nullptr ? toolkit->getRouteListData() : nullptr;
  return routeList != nullptr && !routeList->isEmpty();
}

void CorvanRobotList::updatePatrolPopups()
{
  if (!OVQ_ASSERT(myPopup != NULL))
    return;
  OvQRobotCommander *commander = myRobotId != 0 ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  // Both entries stay disabled unless there is a commander and at least one route, which also
  // keeps fillRoutePopup() from being asked for an empty list.
  bool isLoopEnabled = false;
  bool isOnceEnabled = false;
  if (commander != nullptr && hasRoutes())
  {
    // Looping has one condition more than patrolling once: the robot must not offer
    // PAUSE_SCHEDULER. A robot with routes that offers and enables all three commands gets "Patrol
    // (Once)" enabled and "Patrol (Loop)" disabled.
    isLoopEnabled = commander->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE) &&
                    commander->isCommandEnabled(OvQRobotCommands::PATROL_ROUTE) &&
                    !commander->isCommandAvailable(OvQRobotCommands::PAUSE_SCHEDULER);
    isOnceEnabled = commander->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT) &&
                    commander->isCommandEnabled(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT);
  }
  if (QAction *loopEntry = popupAction(myPatrolLoopId))
    loopEntry->setEnabled(isLoopEnabled);
  if (QAction *onceEntry = popupAction(myPatrolOnceId))
    onceEntry->setEnabled(isOnceEnabled);
}

void CorvanRobotList::updateGoToPopup()
{
  if (!OVQ_ASSERT((myPopup != NULL) && (myGoToPopup != NULL)))
    return;
  OvQRobotCommander *commander = myRobotId != 0 ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  // Going to a goal needs the command both available and enabled, and a map with at least one
  // goal; anything missing on the way leaves the entry disabled.
  bool isEnabled = false;
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::GO_TO_GOAL) &&
      commander->isCommandEnabled(OvQRobotCommands::GO_TO_GOAL))
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
    OvQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
    isEnabled = mapData != nullptr && mapData->goalCount() > 0;
  }
  if (QAction *goToEntry = popupAction(myGoToId))
    goToEntry->setEnabled(isEnabled);
}

// ---- "Show" ---------------------------------------------------------------

void CorvanRobotList::handleShowFieldActivated(int id)
{
  if (!OVQ_ASSERT(myShowPopup != NULL))
    return;
  auto iter = myShowPopupIdToFieldMap.find(id);
  if (!OVQ_ASSERT(iter != myShowPopupIdToFieldMap.end()))
    return;
  const int field = iter->second;
  QAction *entry = popupAction(id);
  // The field's bit holds the entry's state before the choice: the menu may
  // already have toggled the check mark itself.
  const bool wasChecked = (myDisplayFields & field) != 0;
  const bool isChecked = !wasChecked;
  if (entry != nullptr)
    entry->setChecked(isChecked);
  // The details are numbers within the icons row, so their entry can be chosen only while the
  // icons show. Their own bit is left alone, and the earlier choice is still there when the icons
  // return.
  if (field == CorvanRobotListItem::FIELD_ICONS)
  {
    if (QAction *details = showFieldAction(CorvanRobotListItem::FIELD_DETAILS))
      details->setEnabled(isChecked);
  }
  qDebug("CorvanRobotList::handleShowFieldActivated(%s) orig = %i new = %i", qPrintable(myFieldToNameMap[field]),
         wasChecked ? 1 : 0, isChecked ? 1 : 0);
  // With status and icons shown the fields are 1 + 4 = 5; choosing the mode line makes them 7, and
  // choosing the icons after that makes them 3.
  if (isChecked)
    myDisplayFields |= field;
  else
    myDisplayFields &= ~field;
  applyDisplayFields();
}

// Brings the check marks in line with myDisplayFields, and applies the same dependence of the
// details on the icons as handleShowFieldActivated().
void CorvanRobotList::updateShowPopup()
{
  if (!OVQ_ASSERT(myShowPopup != NULL))
    return;
  for (const auto &entry : myShowPopupIdToFieldMap)
  {
    QAction *action = popupAction(entry.first);
    if (action == nullptr)
      continue;
    action->setChecked((myDisplayFields & entry.second) != 0);
    if (entry.second == CorvanRobotListItem::FIELD_DETAILS)
      action->setEnabled((myDisplayFields & CorvanRobotListItem::FIELD_ICONS) != 0);
  }
}

// ---- the menu and the map ---------------------------------------------------

void CorvanRobotList::handlePopupActivated(int id)
{
  if (!OVQ_ASSERT(myPopup != NULL))
    return;
  // The menu's choice also zooms in on a robot drawn too small, whereas a double click on a row
  // only centres the map.
  if (id == myFindOnMapId)
    findRobotOnMap(myRobotId, true);
}

void CorvanRobotList::handleDoubleClicked(int row, int column, int button, const QPoint &position)
{
  Q_UNUSED(column);
  Q_UNUSED(button);
  Q_UNUSED(position);
  if (CorvanRobotListItem *item = myItemList.at(row))
    findRobotOnMap(item->robotId(), false);
}

OvQMapView *CorvanRobotList::findMapView()
{
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  // The cast gives null when the pane is of another class, so callers have to expect a null view.
  CorvanPaneMap *mapPane = mainWindow != nullptr ? qobject_cast<CorvanPaneMap *>(mainWindow->getPane(3)) : nullptr;
  return mapPane != nullptr ? mapPane->mapView() : nullptr;
}

void CorvanRobotList::findRobotOnMap(int robotId, bool isZooming)
{
  OvQRobotData *robotData = nullptr;
  if (myRobotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    robotData = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  }
  OvQMapView *view = findMapView();
  if (robotData == nullptr || view == nullptr)
  {
    // With no robot data or no map view there is nothing to centre on, and the beep is the user's
    // only answer.
    QApplication::beep();
    return;
  }
  // A view that already tracks this robot is left as it is, zoom included. Tracking of another
  // robot is ended below, before the view is centred here.
  OvQMapRobot *tracked = view->trackingRobot();
  if (tracked != nullptr && tracked->robotData() != nullptr && tracked->robotData()->robotId() == robotId)
    return;
  view->setTrackingRobot(nullptr, 0);

  int x = 0;
  int y = 0;
  robotData->getPose(&x, &y, nullptr);
  // A robot whose server has not told its size yet is drawn at the default
  // size; its rectangle is that size too.
  int width = robotData->getRobotWidth();
  int length = robotData->getRobotLength();
  // Each side falls back by itself: a width of 600 with an unknown length gives 600 by 500.
  if (width <= 0)
    width = DEFAULT_ROBOT_SIZE;
  if (length <= 0)
    length = DEFAULT_ROBOT_SIZE;
  // The rectangle lies along the map's axes whatever the robot's heading, which is not asked for.
  // A pose of (1000, 2000) at the default size gives 750 to 1250 across and 1750 to 2250 along.
  OvQ::DoubleRect rect;
  rect.left = x - width * 0.5;
  rect.right = x + width * 0.5;
  rect.top = y - length * 0.5;
  rect.bottom = y + length * 0.5;

  OvQ::DoublePoint center;
  // The added 1 counts both edges as part of the rectangle, so for 750 to 1250 the centre is 750 +
  // 501 * 0.5 = 1000.5.
  center.x = rect.left + (rect.right - rect.left + 1) * 0.5;
  center.y = rect.top + (rect.bottom - rect.top + 1) * 0.5;
  view->setCenter(center);
  if (!isZooming)
    return;
  // Heights count the pixels from the top row to the bottom row, both
  // included; the robot's extent is one less. Zooming scales the extent, so
  // the factor that brings the height to the minimum is taken on it.
  const OvQ::DoubleRect screen = view->worldToScreenRect(rect);
  // The absolute value makes the height independent of which way the screen's vertical axis runs
  // against the map's.
  const double extent = std::fabs(screen.bottom - screen.top);
  // A zero extent would divide by zero, and a robot already tall enough keeps the zoom, so this
  // never zooms out. If the minimum were 40, an extent of 13 (14 pixels high) would give a factor
  // of 39 / 13 = 3, and so an extent of 39, which is 40 pixels.
  if (extent + 1 < FIND_ROBOT_MIN_PIXELS && extent > 0)
    view->zoomAbout(center, (FIND_ROBOT_MIN_PIXELS - 1) / extent);
}
