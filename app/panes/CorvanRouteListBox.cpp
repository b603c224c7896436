/*
 * Shows a robot's progress by swapping one list row for an icon item, and turns right-clicks into
 * patrol commands or a find request. Signals from the robot's route list, and applyProgress()
 * after a change of robot or items, lead to the two progress handlers. Each handler works out a
 * target row and passes it to moveMark(), which rebuilds rows through replaceItem(). Both share
 * one mark, so an empty report from one is ignored while the other still has something in
 * progress. The mark is kept as a row number, so it must be reset whenever the rows are rebuilt.
 */
#include "CorvanRouteListBox.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanPaneMap.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQListBoxText.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"
#include "OvQTaskListData.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QList>
#include <QListWidgetItem>
#include <QSignalBlocker>

namespace
{
/// The icons' folder under the icon directory.
const char *const ICON_FOLDER = "corvan/";
/// The count of "Patrol (Loop)": continuously.
constexpr int LOOP_COUNT = -1;

/// The pixmap enlarged by the whole factor that suits the font height, for
/// fonts higher than one and a half times the reference height.
QPixmap scaledForFont(const QPixmap &pixmap, int fontHeight, int referenceHeight)
{
  if (pixmap.isNull() || referenceHeight <= 0 || fontHeight <= 1.5 * referenceHeight)
    return pixmap;
  // With a reference height of 16 the threshold is 24: a font height of 40 gives 40 / 24 = 1.67,
  // rounded to 2, while 30 gives 1.25, rounded to 1, and the pixmap stays as it is.
  const int factor = qRound(fontHeight / (1.5 * referenceHeight));
  if (factor <= 1)
    return pixmap;
  return pixmap.scaled(pixmap.width() * factor, pixmap.height() * factor);
}
} // namespace

const char *const CorvanRouteListBox::IN_PROGRESS_ICON = "sched_in_progress.png";
const char *const CorvanRouteListBox::LOOP_IN_PROGRESS_ICON = "patrol_loop_in_progress.png";

CorvanRouteListBox::CorvanRouteListBox(const QString &label, OvQRouteListData *routeList, int robotId,
                                       QWidget *owner, const char *name, Qt::WindowFlags flags,
                                       bool isShowingAll)
  : OvQRouteListBox(label.isEmpty() ? QString() : label, routeList, owner, name, flags, isShowingAll)
{
  init(robotId);
}

CorvanRouteListBox::CorvanRouteListBox(OvQRouteListData *routeList, int robotId, QWidget *parent,
                                       const char *name, Qt::WindowFlags flags, bool isShowingAll)
  : OvQRouteListBox(routeList, parent, name, flags, isShowingAll)
{
  init(robotId);
}

CorvanRouteListBox::~CorvanRouteListBox()
{
  // The pointer is null when the robot's list was destroyed first, and then there is nothing left
  // to disconnect.
  if (!myRouteList.isNull())
    disconnect(myRouteList.data(), nullptr, this, nullptr);
}

void CorvanRouteListBox::init(int robotId)
{
  // The pixmaps come before the robot id, because setRobotId() may mark a row at once and needs
  // the icon for it.
  loadPixmaps();
  setRobotId(robotId);
  myListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myListBox, &QWidget::customContextMenuRequested, this, &CorvanRouteListBox::handleListContextMenu);
}

void CorvanRouteListBox::loadPixmaps()
{
  myInProgressPixmap = OvQEnv::getIt()->getPixmap(IN_PROGRESS_ICON, ICON_FOLDER);
  myLoopInProgressPixmap = OvQEnv::getIt()->getPixmap(LOOP_IN_PROGRESS_ICON, ICON_FOLDER);
  const int fontHeight = QFontMetrics(font()).height();
  // Taken before either pixmap is enlarged, so that both icons are scaled by the same factor. A
  // missing first icon gives 0, which leaves both unscaled.
  const int referenceHeight = myInProgressPixmap.height();
  myInProgressPixmap = scaledForFont(myInProgressPixmap, fontHeight, referenceHeight);
  myLoopInProgressPixmap = scaledForFont(myLoopInProgressPixmap, fontHeight, referenceHeight);
}

int CorvanRouteListBox::robotId() const
{
  return myRobotId;
}

QAction *CorvanRouteListBox::popupAction(int id) const
{
  if (myPopupMenu == nullptr)
    return nullptr;
  // Separators are passed over because they carry no id; their empty data would read as 0.
  for (QAction *action : myPopupMenu->actions())
  {
    if (!action->isSeparator() && action->data().toInt() == id)
      return action;
  }
  return nullptr;
}

void CorvanRouteListBox::setRobotId(int robotId)
{
  // The id starts at 0, so constructing the box with robot 0 ends here with no list connected.
  if (robotId == myRobotId)
    return;
  if (myRobotId != 0)
  {
    // The old robot's progress must not keep a mark, whatever it reports.
    if (!myRouteList.isNull())
      disconnect(myRouteList.data(), nullptr, this, nullptr);
    // Cleared before the handler runs: with no robot list the handler cannot see a goal in
    // progress, which would otherwise make it return and leave the old robot's mark in place.
    myRouteList = nullptr;
    handleRouteInProgressChanged(QString(), -1);
  }
  myRobotId = robotId;
  myRouteList = nullptr;
  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
      myRouteList = toolkit->getRouteListData();
  }
  if (myRouteList.isNull())
    return;
  connect(myRouteList.data(), &OvQRouteListData::routeInProgressChanged, this,
          &CorvanRouteListBox::handleRouteInProgressChanged);
  connect(myRouteList.data(), &OvQRouteListData::goalInProgressChanged, this,
          &CorvanRouteListBox::handleGoalInProgressChanged);
  // The signals report later changes only, so a route or goal already under way has to be picked
  // up here.
  applyProgress();
}

void CorvanRouteListBox::applyProgress()
{
  OvQRouteListData *routeList = myRouteList.data();
  if (routeList == nullptr)
    return;
  // A goal takes precedence over a route. Without one the route handler runs even for an empty
  // route name, which takes a leftover mark off.
  const QString goalName = routeList->goalInProgress();
  if (!goalName.isEmpty())
    handleGoalInProgressChanged(goalName);
  else
    handleRouteInProgressChanged(routeList->routeInProgress(), routeList->routeInProgressValue());
}

void CorvanRouteListBox::setData(OvQRouteListData *routeList)
{
  {
    // Taken off whatever the robot reports: the items are about to change.
    const QSignalBlocker blocker(this);
    // The row is turned back into plain text while the old items still exist, since the remembered
    // row means nothing in the new list.
    moveMark(-1, QPixmap());
  }
  OvQRouteListBox::setData(routeList);
  // The new list may hold the same route at another row or not at all, so the row is looked up
  // again.
  applyProgress();
}

void CorvanRouteListBox::handleDataChanged()
{
  // The base rebuilds every item as plain text.
  OvQRouteListBox::handleDataChanged();
  // The rebuilt row is already plain, so only the number is reset. If a route stayed at row 2 and
  // the old 2 were kept, the handler would find target and mark equal, return early and leave the
  // row without its icon.
  myInProgressIndex = -1;
  applyProgress();
}

void CorvanRouteListBox::setPatrolLoopAvailable(bool isAvailable)
{
  myIsPatrolLoopAvailable = isAvailable;
}

void CorvanRouteListBox::replaceItem(int index, const QPixmap &pixmap)
{
  // An index outside the list yields no item, and the list is left untouched.
  QListWidgetItem *old = myListBox->item(index);
  if (old == nullptr)
    return;
  const QString text = old->text();
  // The current row and the selection are saved as row numbers, because the item at this index is
  // about to be deleted and pointers to it would dangle.
  const int current = myListBox->currentRow();
  QList<int> selectedRows;
  for (int row = 0; row < myListBox->count(); ++row)
  {
    if (myListBox->item(row)->isSelected())
      selectedRows << row;
  }

  QListWidgetItem *fresh =
      pixmap.isNull() ? static_cast<QListWidgetItem *>(new OvQListBoxText(text)) : new OvQListBoxPixmap(pixmap, text);
  // Taking an item hands its ownership to the caller, so it must be deleted here. Inserting at the
  // same index then gives the rows below their old numbers back.
  delete myListBox->takeItem(index);
  myListBox->insertItem(index, fresh);

  // Taking the current item moved the current item and the selection on.
  QItemSelectionModel *selection = myListBox->selectionModel();
  // NoUpdate moves the current item without selecting it; the selection is restored separately
  // below, including the replaced row, whose fresh item starts unselected.
  selection->setCurrentIndex(current >= 0 ? myListBox->model()->index(current, 0) : QModelIndex(),
                             QItemSelectionModel::NoUpdate);
  myListBox->clearSelection();
  for (int row : selectedRows)
    myListBox->item(row)->setSelected(true);
}

int CorvanRouteListBox::moveMark(int target, const QPixmap &pixmap)
{
  // Read before any row is replaced, so that callers can compare or restore the current row once
  // the list's signals are working again.
  const int remembered = myListBox->currentRow();
  const QSignalBlocker blocker(myListBox);
  // The list may have become shorter since the mark was set, hence the check against the present
  // count.
  if (myInProgressIndex >= 0 && myInProgressIndex < myListBox->count())
    replaceItem(myInProgressIndex, QPixmap());
  // A target outside the list becomes -1. With 5 rows, 4 is the last one accepted and 5 means no
  // mark.
  myInProgressIndex = (target >= 0 && target < myListBox->count()) ? target : -1;
  if (myInProgressIndex >= 0)
    replaceItem(myInProgressIndex, pixmap);
  return remembered;
}

void CorvanRouteListBox::handleRouteInProgressChanged(const QString &routeName, int index)
{
  Q_UNUSED(index);
  if (!OVQ_ASSERT(myListBox != NULL))
    return;
  OvQRouteListData *routeList = myRouteList.data();
  int target = -1;
  if (!routeName.isEmpty())
  {
    // The whole text is compared without regard to case, and the first match wins. A route that is
    // not listed leaves the target at -1, which removes any existing mark.
    const QList<QListWidgetItem *> found = myListBox->findItems(routeName, Qt::MatchFixedString);
    if (!found.isEmpty())
      target = myListBox->row(found.first());
  }
  else if (routeList != nullptr && !routeList->goalInProgress().isEmpty())
  {
    // The goal marking owns the list.
    return;
  }
  const bool isLooping = target >= 0 && routeList != nullptr && routeList->isRouteLooping(routeName);
  // The same route may go on or off its loop: its icon follows.
  if (target == myInProgressIndex && (target < 0 || isLooping == myIsLoopMarked))
    return;

  const int remembered = moveMark(target, isLooping ? myLoopInProgressPixmap : myInProgressPixmap);
  myIsLoopMarked = isLooping;

  // The list's signals work again from here on. In single-click mode with the goals hidden, losing
  // the mark also clears the selection; in the other cases the row that was current before the
  // move is kept or refreshed.
  auto *prefs = dynamic_cast<CorvanMainWindowUserPrefs *>(OvQEnv::getIt()->getMainWindowUserPrefs());
  if (prefs != nullptr && prefs->isSingleClickMode() && prefs->isHidden(QStringLiteral("Goals")) &&
      myInProgressIndex < 0)
    myListBox->clearSelection();
  else if (myInProgressIndex >= 0)
  {
    if (myListBox->currentRow() != remembered)
      myListBox->refreshHighlighted();
  }
  else
    myListBox->setCurrentRow(remembered);
}

void CorvanRouteListBox::handleGoalInProgressChanged(const QString &goalName)
{
  if (!OVQ_ASSERT(myListBox != NULL))
    return;
  // Without the "< All >" entry row 0 is an ordinary route, which must not be marked for a goal.
  if (!isShowingAll())
    return;
  OvQRouteListData *routeList = myRouteList.data();
  if (goalName.isEmpty() && routeList != nullptr && !routeList->routeInProgress().isEmpty())
  {
    // The route marking owns the list.
    return;
  }
  const int target = goalName.isEmpty() ? -1 : 0;
  // Only the row is compared, so going straight from one goal to another keeps the existing mark.
  if (target == myInProgressIndex)
    return;

  const int remembered = moveMark(target, myInProgressPixmap);
  myIsLoopMarked = false;
  if (myInProgressIndex == 0 && myListBox->currentRow() != remembered)
    myListBox->refreshHighlighted();
  else
    myListBox->setCurrentRow(remembered);
}

void CorvanRouteListBox::handleListContextMenu(const QPoint &pos)
{
  handleContextMenuRequested(myListBox->itemAt(pos), myListBox->viewport()->mapToGlobal(pos));
}

void CorvanRouteListBox::handleContextMenuRequested(QListWidgetItem *item, const QPoint &globalPos)
{
  if (myPopupMenu == nullptr)
  {
    myPopupMenu = new OvQPopupMenu(this, "routeListPopup");
    if (!OVQ_ASSERT(myPopupMenu != NULL))
      return;
    connect(myPopupMenu, &QMenu::triggered, this, &CorvanRouteListBox::handlePopupTriggered);
  }
  else
    myPopupMenu->clear();

  // Reset before the early returns, so that a click on empty space or on "< All >" does not leave
  // the previous route behind.
  myRouteOnPopup = QString();
  if (item == nullptr)
    return;
  if (item->text() == myAllText && isShowingAll())
    return;
  myRouteOnPopup = item->text();
  OvQRobotCommander *cmdr = robotId() != 0 ? OvQRobotCommander::getIt(robotId()) : nullptr;

  bool isAdded = false;
  // A command the robot does not offer leaves both patrol entries out; one that is offered but
  // currently disabled shows them greyed.
  if (cmdr != nullptr && cmdr->isCommandAvailable(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT))
  {
    const bool isEnabled = cmdr->isCommandEnabled(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT);
    QAction *once = myPopupMenu->addAction(tr("Patrol (Once)"));
    once->setData(PATROL_ONCE_ID);
    once->setEnabled(isEnabled);
    QAction *loop = myPopupMenu->addAction(tr("Patrol (Loop)"));
    loop->setData(PATROL_LOOP_ID);
    loop->setEnabled(isEnabled && myIsPatrolLoopAvailable);
    isAdded = true;
  }

  // This is the attached list that supplies the items, not the robot's own list used for the
  // marks.
  OvQRouteListData *routes = routeListData();
  OvQRouteData *route = routes != nullptr ? routes->findRoute(myRouteOnPopup) : nullptr;
  if (route != nullptr)
  {
    OvQTaskListData *routeTasks = route->taskList(0);
    if (routeTasks != nullptr && !routeTasks->coordTasks().isEmpty())
    {
      if (isAdded)
        myPopupMenu->addSeparator();
      QAction *find = myPopupMenu->addAction(tr("Find on map"));
      find->setData(FIND_ON_MAP_ID);
      find->setEnabled(isFindOnMapEnabled());
      isAdded = true;
    }
  }

  // A menu without entries is not opened. The offset puts it just beside the pointer: a click at
  // (100, 200) opens it at (102, 199).
  if (isAdded)
    myPopupMenu->popup(globalPos + QPoint(2, -1));
}

void CorvanRouteListBox::handlePopupTriggered(QAction *action)
{
  if (action != nullptr)
    handlePopupActivated(action->data().toInt());
}

void CorvanRouteListBox::handlePopupActivated(int id)
{
  // The menu acts on the route by name: marks replace items, and a refill
  // replaces them all.
  if (myRouteOnPopup.isNull() || myListBox->findItems(myRouteOnPopup, Qt::MatchFixedString).isEmpty())
  {
    QApplication::beep();
    return;
  }
  const QString routeName = myRouteOnPopup;
  OvQRobotCommander *cmdr = robotId() != 0 ? OvQRobotCommander::getIt(robotId()) : nullptr;
  switch (id)
  {
  case PATROL_ONCE_ID:
  case PATROL_LOOP_ID:
    if (cmdr == nullptr)
    {
      QApplication::beep();
      return;
    }
    // The count is 1 for a single patrol and -1 for a continuous one.
    cmdr->sendCommand(OvQRobotCommands::PATROL_ROUTE_WITH_COUNT, routeName, id == PATROL_ONCE_ID ? 1 : LOOP_COUNT);
    break;
  case FIND_ON_MAP_ID:
    emit findRouteOnMap(routeName);
    break;
  default:
    break;
  }
}

bool CorvanRouteListBox::isFindOnMapEnabled()
{
  CorvanMainWindow *window = CorvanMainWindow::findIt();
  if (window == nullptr)
    return false;
  // The cast gives null when pane 3 is absent or of another type. A pane inside a hidden parent
  // also counts as not visible.
  auto *mapPane = qobject_cast<CorvanPaneMap *>(window->getPane(3));
  return mapPane != nullptr && mapPane->isVisible() && mapPane->mapView() != nullptr;
}
