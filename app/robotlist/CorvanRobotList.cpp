#include "CorvanRobotList.h"

#include "CorvanRobotListItem.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQContextMenuEventFilter.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQInputCut.h"
#include "OvQKeyRepeats.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQPopupMenu.h"
#include "OvQRobotKeyDriveController.h"
#include "OvQRobotToolkit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVariant>

#include <utility>

CorvanRobotList::CorvanRobotList(const QStringList &fieldNames, QWidget *parent, const char *name)
  : OvQTable(parent, name),
    OvQSystemEventFunctorImpl(this),
    myRobotId(0),
    myIsUpdating(false),
    myFlashTimer(nullptr),
    myRefreshTimer(nullptr),
    myFlashPhase(false),
    myPopup(nullptr),
    myFindOnMapId(-1),
    myContextMenuFilter(nullptr),
    myShowPopup(nullptr),
    myPatrolLoopPopup(nullptr),
    myPatrolOncePopup(nullptr),
    myGoToPopup(nullptr),
    myPatrolLoopId(-1),
    myPatrolOnceId(-1),
    myGoToId(-1),
    myDisplayFields(0),
    myKeyDriveController(nullptr),
    myKeyRepeats(new OvQKeyRepeats(this)),
    myNextMenuId(0)
{
  myFieldToNameMap[CorvanRobotListItem::FIELD_STATUS] = QStringLiteral("Status");
  myFieldToNameMap[CorvanRobotListItem::FIELD_MODE] = QStringLiteral("Mode");
  myFieldToNameMap[CorvanRobotListItem::FIELD_ICONS] = QStringLiteral("Icons");
  myFieldToNameMap[CorvanRobotListItem::FIELD_DETAILS] = QStringLiteral("Details");

  // One stretched column of item widgets, without headers; the table never
  // holds texts of its own.
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
  setColumnCount(1);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setDisplayFieldNames(fieldNames, false);

  myPopup = new OvQPopupMenu(this, "robotListPopup");
  connect(myPopup, &QMenu::triggered, this, [this](QAction *action) {
    // The robot actions act by themselves; only this list's entries carry
    // an id.
    bool isOwnEntry = false;
    const int id = action->data().toInt(&isOwnEntry);
    if (isOwnEntry && action->parent() == myPopup)
      handlePopupActivated(id);
  });
  myFindOnMapId = addPopupEntry(myPopup, tr("Find on map"))->data().toInt();

  myShowPopup = new OvQPopupMenu(myPopup, "showPopup");
  const std::pair<int, QString> showEntries[] = {{CorvanRobotListItem::FIELD_STATUS, tr("Robot Status")},
                                                 {CorvanRobotListItem::FIELD_MODE, tr("Robot Mode")},
                                                 {CorvanRobotListItem::FIELD_ICONS, tr("Status Icons")},
                                                 {CorvanRobotListItem::FIELD_DETAILS, tr("Status Details")}};
  for (const auto &entry : showEntries)
  {
    QAction *action = addPopupEntry(myShowPopup, entry.second);
    action->setCheckable(true);
    myShowPopupIdToFieldMap[action->data().toInt()] = entry.first;
  }
  updateShowPopup();
  connect(myShowPopup, &QMenu::triggered, this,
          [this](QAction *action) { handleShowFieldActivated(action->data().toInt()); });

  myContextMenuFilter = new OvQContextMenuEventFilter(myPopup, nullptr, this);

  connect(OvQEnv::getIt(), &OvQEnv::robotToolkitInitialized, this,
          &CorvanRobotList::handleRobotToolkitInitialized);
  connect(OvQEnv::getIt(), &OvQEnv::robotToolkitShutdown, this, &CorvanRobotList::handleRobotToolkitShutdown);

  for (int id : OvQEnv::getIt()->getRobotIdList(true))
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(id);
    if (!OVQ_ASSERT(toolkit != NULL))
      continue;
    if (!toolkit->isCentralServer() && toolkit->isConnected())
      addRobot(id, false);
  }
  myItemList.sort();
  setRowCount(myItemList.count());
  for (int row = 0; row < myItemList.count(); ++row)
  {
    CorvanRobotListItem *item = myItemList.at(row);
    if (!OVQ_ASSERT(item != NULL))
      continue;
    setCellWidget(row, 0, item);
    setRowHeight(row, rowHeightFor(item));
  }

  myFlashTimer = new QTimer(this);
  myFlashTimer->setObjectName(QStringLiteral("robotListFlashTimer"));
  connect(myFlashTimer, &QTimer::timeout, this, &CorvanRobotList::handleTimeout);
  myFlashTimer->start(FLASH_INTERVAL_MS);
  myRefreshTimer = new QTimer(this);
  myRefreshTimer->setObjectName(QStringLiteral("robotListRefreshTimer"));
  connect(myRefreshTimer, &QTimer::timeout, this, &CorvanRobotList::handleRefreshTimeout);
  myRefreshTimer->start(REFRESH_INTERVAL_MS);

  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { handleCurrentChanged(row, column); });
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    handleDoubleClicked(row, column, OvQInputCodes::LEFT_BUTTON, QPoint());
  });

  connect(myKeyRepeats, &OvQKeyRepeats::keyPressed, this, &CorvanRobotList::keyPressed);
  connect(myKeyRepeats, &OvQKeyRepeats::keyReleased, this, &CorvanRobotList::keyReleased);
  myKeyDriveController = new OvQRobotKeyDriveController(OvQEnv::getIt()->getCurrentRobotId(), true, true);
  myKeyDriveController->setKeyModifiers(OvQEnv::getIt()->getKeyboardUserPrefs()->getRobotControlState());
  connect(this, &CorvanRobotList::keyPressed, myKeyDriveController, &OvQRobotKeyDriveController::handleKeyPressed);
  connect(this, &CorvanRobotList::keyReleased, myKeyDriveController,
          &OvQRobotKeyDriveController::handleKeyReleased);
  connect(this, &CorvanRobotList::focusChanged, myKeyDriveController,
          &OvQRobotKeyDriveController::handleFocusChanged);

  OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanRobotList::~CorvanRobotList()
{
  if (myKeyDriveController != nullptr)
  {
    // A drive key still held stops the robot before the controller goes.
    myKeyDriveController->releaseKeys();
    disconnect(this, nullptr, myKeyDriveController, nullptr);
    delete myKeyDriveController;
    myKeyDriveController = nullptr;
  }
  myItemList.clear();
}

int CorvanRobotList::robotId() const
{
  return myRobotId;
}

// ---- display fields -----------------------------------------------------

void CorvanRobotList::setDisplayFieldNames(const QStringList &names, bool isApplying)
{
  myDisplayFields = 0;
  for (const auto &field : myFieldToNameMap)
  {
    if (names.contains(field.second, Qt::CaseSensitive))
      myDisplayFields |= field.first;
  }
  if (isApplying)
  {
    updateShowPopup();
    applyDisplayFields();
  }
}

QStringList CorvanRobotList::getDisplayFieldNames() const
{
  QStringList names;
  for (const auto &field : myFieldToNameMap)
  {
    if ((myDisplayFields & field.first) != 0)
      names << field.second;
  }
  return names;
}

void CorvanRobotList::applyDisplayFields()
{
  for (CorvanRobotListItem *item : myItemList)
  {
    if (OVQ_ASSERT(item != NULL))
      item->setDisplayFields(myDisplayFields);
  }
  relayoutRows();
}

// ---- rows ---------------------------------------------------------------

int CorvanRobotList::findRow(int robotId) const
{
  for (int row = 0; row < myItemList.count(); ++row)
  {
    CorvanRobotListItem *item = myItemList.at(row);
    if (!OVQ_ASSERT(item != NULL))
      continue;
    if (item->robotId() == robotId)
      return row;
  }
  return -1;
}

int CorvanRobotList::robotIdAt(int row) const
{
  if (!OVQ_ASSERT((row >= 0) && (row < rowCount())))
    return 0;
  CorvanRobotListItem *item = myItemList.at(row);
  return item != nullptr ? item->robotId() : 0;
}

CorvanRobotListItem *CorvanRobotList::itemAt(int row) const
{
  return myItemList.at(row);
}

int CorvanRobotList::rowHeightFor(const CorvanRobotListItem *item)
{
  // One pixel more than the item, for the grid line below it.
  return item->sizeHint().height() + 1;
}

void CorvanRobotList::addRobot(int robotId, bool isInsertingNow)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
  {
    qDebug("%sCorvanRobotList::addRobot() toolkit null, returning...", OvQ::getRobotLogPrefix(robotId));
    return;
  }
  if (findRow(robotId) >= 0)
  {
    qDebug("%sCorvanRobotList::addRobot() row already created, returning...", OvQ::getRobotLogPrefix(robotId));
    return;
  }
  myIsUpdating = true;
  // Rows made by the constructor are laid out once, by it; only a row
  // inserted into the list as it stands needs the updates held.
  if (isInsertingNow)
    setUpdatesEnabled(false);
  qDebug("%sCorvanRobotList::addRobot() creating new robot list item", OvQ::getRobotLogPrefix(robotId));

  CorvanRobotListItem *item = new CorvanRobotListItem(robotId, this, myDisplayFields);
  item->installEventFilter(myContextMenuFilter);
  // A click on an item gives the list the focus.
  item->setFocusProxy(viewport());

  if (isInsertingNow)
  {
    const int index = myItemList.inSort(item);
    if (!OVQ_ASSERT(index >= 0))
    {
      qDebug("%sCorvanRobotList::addRobot() could not find new item in list", OvQ::getRobotLogPrefix(robotId));
    }
    else
    {
      qDebug("%sCorvanRobotList::addRobot() inserting rows at %i", OvQ::getRobotLogPrefix(robotId), index);
      insertRow(index);
      setCellWidget(index, 0, item);
      setRowHeight(index, rowHeightFor(item));
    }
  }
  else
  {
    myItemList.append(item);
  }

  const int currentRobotId = OvQEnv::getIt()->getCurrentRobotId();
  const int currentRobotRow = findRow(currentRobotId);
  if (currentRobotRow >= 0)
  {
    setCurrentCell(currentRobotRow, 0);
    // The current robot's item is the one marked current, also when it is
    // the robot that has just got its row.
    if (isInsertingNow)
    {
      for (CorvanRobotListItem *listItem : myItemList)
      {
        if (OVQ_ASSERT(listItem != NULL))
          listItem->setCurrent(listItem->robotId() == currentRobotId);
      }
    }
  }
  else if (isInsertingNow)
  {
    CorvanRobotListItem *currentItem = myItemList.at(currentRow());
    for (CorvanRobotListItem *listItem : myItemList)
    {
      if (OVQ_ASSERT(listItem != NULL))
        listItem->setCurrent(listItem == currentItem);
    }
    if (currentItem != nullptr)
      OvQEnv::getIt()->setCurrentRobotId(currentItem->robotId(), false);
  }

  myIsUpdating = false;
  if (isInsertingNow)
  {
    setUpdatesEnabled(true);
    relayoutRows();
  }
  qDebug("%sCorvanRobotList::addRobot() complete", OvQ::getRobotLogPrefix(robotId));
}

void CorvanRobotList::relayoutRows()
{
  for (int row = 0; row < rowCount(); ++row)
  {
    CorvanRobotListItem *item = myItemList.at(row);
    if (item == nullptr)
      continue;
    const int height = rowHeightFor(item);
    if (rowHeight(row) != height)
      setRowHeight(row, height);
  }
  updateGeometries();
  viewport()->update();
}

void CorvanRobotList::robotRowHeightChanged(int robotId)
{
  const int row = findRow(robotId);
  if (row < 0)
    return;
  CorvanRobotListItem *item = myItemList.at(row);
  const int height = rowHeightFor(item);
  if (rowHeight(row) != height)
    setRowHeight(row, height);
}

void CorvanRobotList::handleRobotToolkitInitialized(int robotId, const QString &robotName)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  if (!toolkit->isConnected())
  {
    qDebug("%sCorvanRobotList::handleRobotToolkitInitialized(%i, %s) toolkit not connected, returning",
           OvQ::getRobotLogPrefix(robotId), robotId, qPrintable(robotName));
    return;
  }
  if (toolkit->isCentralServer())
    return;
  addRobot(toolkit->robotId(), true);
}

void CorvanRobotList::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  if (OvQEnv::getIt()->isShuttingDown())
    return;
  const int row = findRow(robotId);
  if (row < 0)
    return;
  qDebug("CorvanRobotList::handleRobotToolkitShutdown() robot %s id %i is at row %i", qPrintable(robotName),
         robotId, row);
  myIsUpdating = true;

  CorvanRobotListItem *item = myItemList.at(row);
  const bool hadFocus = hasFocus() || (item != nullptr && item->hasFocus());
  const bool wasCurrent = item != nullptr && item->isCurrent();
  myItemList.remove(item);

  qDebug("CorvanRobotList::handleRobotToolkitShutdown() about to remove row %i total %i isCurrent %i", row,
         rowCount(), wasCurrent ? 1 : 0);
  removeRow(row);
  qDebug("CorvanRobotList::handleRobotToolkitShutdown() finished removing row %i", row);
  myIsUpdating = false;

  if (OvQEnv::getIt()->isShuttingDown())
    return;
  if (!wasCurrent)
  {
    relayoutRows();
    return;
  }

  // The robot that moved into the row, else the one above.
  int newRow = -1;
  for (int candidate : {row, row - 1})
  {
    if (candidate < 0 || candidate >= rowCount())
      continue;
    if (OvQRobotToolkit::getIt(robotIdAt(candidate)) != nullptr)
    {
      newRow = candidate;
      break;
    }
  }
  if (newRow >= 0)
  {
    const int newRobotId = robotIdAt(newRow);
    qDebug("CorvanRobotList::handleRobotToolkitShutdown() setting new current to %s id %i row %i",
           qPrintable(OvQEnv::getIt()->getRobotName(newRobotId)), newRobotId, newRow);
    {
      // The selection is handled once, below.
      const QSignalBlocker blocker(this);
      setCurrentCell(newRow, 0);
    }
    myIsProgramChoosing = true;
    handleCurrentChanged(newRow, 0);
    myIsProgramChoosing = false;
  }
  else
  {
    qDebug("CorvanRobotList::handleRobotToolkitShutdown() looking for a connected central server...");
    int centralServerId = 0;
    for (int id : OvQEnv::getIt()->getRobotIdList(true))
    {
      OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(id);
      if (toolkit != nullptr && toolkit->isCentralServer() && toolkit->isConnected())
        centralServerId = id;
    }
    OvQEnv::getIt()->setCurrentRobotId(centralServerId, false);
  }

  if (hadFocus)
    setFocus();
  relayoutRows();
  qDebug("CorvanRobotList::handleRobotToolkitShutdown() complete");
}

// ---- current robot ------------------------------------------------------

void CorvanRobotList::handleCurrentChanged(int row, int column)
{
  Q_UNUSED(column);
  if (OvQEnv::getIt()->isShuttingDown() || myIsUpdating)
    return;
  setUpdatesEnabled(false);
  CorvanRobotListItem *currentItem = myItemList.at(row);
  // Each item changes at most once: the robot left hides its boxes first,
  // and the chosen one, current already when the list is told again of
  // the choice it made, keeps its boxes shown. An item made not current
  // and current again in one pass would hide and show its robot's boxes,
  // and a box hidden and shown at once may never reach the screen.
  for (CorvanRobotListItem *item : myItemList)
  {
    if (OVQ_ASSERT(item != NULL) && item != currentItem)
      item->setCurrent(false);
  }
  if (currentItem != nullptr)
  {
    currentItem->setCurrent(true);
    // The robot becomes current once the selection has been painted.
    QCoreApplication::postEvent(
        this, new OvQEmitSignalEvent(myIsProgramChoosing ? EMIT_PROGRAM_SET_CURRENT_ROBOT : EMIT_SET_CURRENT_ROBOT,
                                     new QVariant(currentItem->robotId())));
  }
  setUpdatesEnabled(true);
  if (currentItem != nullptr)
    currentItem->update();
}

void CorvanRobotList::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr || (signalEvent->getSignalId() != EMIT_SET_CURRENT_ROBOT &&
                                 signalEvent->getSignalId() != EMIT_PROGRAM_SET_CURRENT_ROBOT))
  {
    OvQTable::customEvent(event);
    return;
  }
  if (!OVQ_ASSERT(signalEvent->getSignalParam() != NULL))
    return;
  const int robotId = signalEvent->getSignalParam()->toInt();
  // A row chosen since this one was is the operator's choice, and its own
  // event follows: making this robot current would choose its row again and
  // post it anew, and two such events would go on choosing each other's
  // robot for ever.
  const CorvanRobotListItem *chosen = myItemList.at(currentRow());
  if (chosen == nullptr || chosen->robotId() != robotId)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (signalEvent->getSignalId() == EMIT_SET_CURRENT_ROBOT)
  {
    const OvQInputCut::OperatorChoice choice;
    OvQEnv::getIt()->setCurrentRobotId(robotId, false);
  }
  else
  {
    OvQEnv::getIt()->setCurrentRobotId(robotId, false);
  }
  QApplication::restoreOverrideCursor();
}

void CorvanRobotList::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  const int row = findRow(robotId);
  if (row >= 0)
  {
    {
      // The selection is handled once, below.
      const QSignalBlocker blocker(this);
      setCurrentCell(row, 0);
    }
    myIsProgramChoosing = true;
    handleCurrentChanged(row, 0);
    myIsProgramChoosing = false;
    scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
  }
  else if (currentRow() >= 0 && currentRow() < rowCount())
  {
    // While the list shows robots, a robot without a row does not stay
    // current: the selected row's robot becomes current again.
    myRobotId = robotIdAt(currentRow());
    myIsProgramChoosing = true;
    handleCurrentChanged(currentRow(), 0);
    myIsProgramChoosing = false;
  }
  if (myPatrolLoopPopup != nullptr || myPatrolOncePopup != nullptr)
    updatePatrolPopups();
  if (myGoToPopup != nullptr)
    updateGoToPopup();
  if (myKeyDriveController != nullptr)
    myKeyDriveController->setRobotId(myRobotId);
}

// ---- timers -------------------------------------------------------------

// The passes over the items below leave the updates on: Qt merges every
// change of a pass into one paint of the list in the next event-loop pass
// anyway, and switching the updates off and on would visit each item's every
// widget twice and repaint the whole list each time.

void CorvanRobotList::handleTimeout()
{
  for (CorvanRobotListItem *item : myItemList)
  {
    if (!OVQ_ASSERT(item != NULL))
      continue;
    if (myFlashPhase)
      item->flashOn();
    else
      item->flashOff();
  }
  myFlashPhase = !myFlashPhase;
}

void CorvanRobotList::handleRefreshTimeout()
{
  refreshItemsInView(true);
}

// An item out of view shows nothing, yet reading its data into its labels
// would lay out and queue the repaint of widgets nobody sees: with a fleet of
// a thousand robots that was most of the GUI thread's time. So only the items
// in the viewport read their data on the beat, and an item reads it as it
// comes into view (a scroll, a resize, rows added, removed or resized), before
// the list is painted.
void CorvanRobotList::refreshItemsInView(bool isRefreshingHidden)
{
  int first = 0;
  int last = myItemList.count() - 1;
  if (!isVisible() && !isRefreshingHidden)
    return;
  if (isVisible())
  {
    first = rowAt(0);
    if (first < 0)
      return;
    last = rowAt(viewport()->height() - 1);
    if (last < 0 || last >= myItemList.count())
      last = myItemList.count() - 1;
  }
  for (int row = first; row <= last; ++row)
  {
    CorvanRobotListItem *item = myItemList.at(row);
    if (OVQ_ASSERT(item != NULL))
      item->refreshData();
  }
}

void CorvanRobotList::scrollContentsBy(int dx, int dy)
{
  OvQTable::scrollContentsBy(dx, dy);
  refreshItemsInView(false);
}

void CorvanRobotList::updateEditorGeometries()
{
  OvQTable::updateEditorGeometries();
  refreshItemsInView(false);
}

// ---- keys and focus -----------------------------------------------------

bool CorvanRobotList::isTableKey(const QKeyEvent *event)
{
  // Control with a key drives the robot; it never moves the selection. A key
  // pressed with Control stays a drive key while it is held: its repeats and
  // its release, once Control is let go or another modifier added, move
  // nothing either, until the key is pressed anew.
  return OvQInputCodes::keyState(event) != OvQInputCodes::CONTROL_BUTTON &&
         OvQKeyRepeats::pressState(event) != OvQInputCodes::CONTROL_BUTTON;
}

void CorvanRobotList::keyPressEvent(QKeyEvent *event)
{
  // Esc is no drive key: with any modifiers it goes on to the window, which
  // stops the robot.
  if (isTableKey(event))
    OvQTable::keyPressEvent(event);
  else if (event->key() == Qt::Key_Escape)
    event->ignore();
  myKeyRepeats->press(event);
}

void CorvanRobotList::keyReleaseEvent(QKeyEvent *event)
{
  if (isTableKey(event))
    OvQTable::keyReleaseEvent(event);
  else if (event->key() == Qt::Key_Escape)
    event->ignore();
  myKeyRepeats->release(event);
}

bool CorvanRobotList::isKeyAutoRepeat()
{
  return myKeyRepeats->isAutoRepeat();
}

int CorvanRobotList::keyPressState()
{
  return myKeyRepeats->pressState();
}

void CorvanRobotList::focusInEvent(QFocusEvent *event)
{
  OvQTable::focusInEvent(event);
  if (CorvanRobotListItem *item = myItemList.at(currentRow()))
    item->repaintColors();
  viewport()->update();
  emit focusChanged(true);
}

void CorvanRobotList::focusOutEvent(QFocusEvent *event)
{
  OvQTable::focusOutEvent(event);
  if (CorvanRobotListItem *item = myItemList.at(currentRow()))
    item->repaintColors();
  viewport()->update();
  emit focusChanged(false);
}

void CorvanRobotList::mouseMoveEvent(QMouseEvent *event)
{
  Q_UNUSED(event);
}

bool CorvanRobotList::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
  Q_UNUSED(index);
  Q_UNUSED(trigger);
  Q_UNUSED(event);
  return false;
}
