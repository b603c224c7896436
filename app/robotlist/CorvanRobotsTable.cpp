/*
 * Keeps one row per robot in step with the environment's signals and passes the row chosen back to
 * the environment as its current robot. The constructor fills the table before it connects
 * anything; later a connection adds a row and a toolkit shutdown removes one. Changes of the
 * current cell go through handleCurrentChanged(), steered by two flags: myIsUpdating drops the
 * change, and myIsProgramChoosing lets it through without marking it as the operator's. The hidden
 * id cell ties a row to its robot, so row numbers may change with each sort.
 */
#include "CorvanRobotsTable.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCut.h"
#include "OvQRobotToolkit.h"

#include <QHeaderView>
#include <QSizePolicy>
#include <QStringList>
#include <QTableWidgetItem>

#include <algorithm>

namespace {
constexpr int COLUMN_PADDING = 10;
constexpr int COLUMN_MAX_WIDTH = 200;

/// A cell the user can select but never edit.
QTableWidgetItem *readOnlyItem(const QString &text)
{
  QTableWidgetItem *item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}
} // namespace

CorvanRobotsTable::CorvanRobotsTable(QWidget *parent, const char *name)
  : OvQTable(parent, name),
    myRobotId(0),
    myHiddenColumns({COLUMN_ID}),
    myIsUpdating(false)
{
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setColumnCount(COLUMN_COUNT);
  setHorizontalHeaderLabels(QStringList() << QString() << tr("Robots"));
  for (int column : myHiddenColumns)
    setColumnHidden(column, true);
  verticalHeader()->hide();
  setViewportMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setRowCount(0);

  OvQEnv *env = OvQEnv::getIt();
  const QList<int> robotIds = env->getRobotIdList(true);
  for (int robotId : robotIds)
    addRobot(robotId);

  // Connected after the loop above, so that filling the table chooses no robot.
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { handleCurrentChanged(row, column); });
  connect(env, &OvQEnv::robotConnectionChanged, this, &CorvanRobotsTable::handleRobotConnectionChanged);
  connect(env, &OvQEnv::robotToolkitShutdown, this, &CorvanRobotsTable::handleRobotToolkitShutdown);
}

CorvanRobotsTable::~CorvanRobotsTable() = default;

int CorvanRobotsTable::robotId() const
{
  return myRobotId;
}

void CorvanRobotsTable::setRobotId(int robotId)
{
  myRobotId = robotId;
}

void CorvanRobotsTable::adjustColumnWidths()
{
  for (int column = 0; column < columnCount(); ++column)
  {
    if (myHiddenColumns.contains(column))
    {
      setColumnWidth(column, 0);
      continue;
    }
    resizeColumnToContents(column);
    // A column fitted to 60 becomes 70 wide; one fitted to 195 would need 205 and is cut to 200.
    setColumnWidth(column, std::min(columnWidth(column) + COLUMN_PADDING, COLUMN_MAX_WIDTH));
  }
}

void CorvanRobotsTable::setColumnShown(int column, bool isShown)
{
  // Taken out in both cases, so that hiding a column twice leaves a single entry.
  myHiddenColumns.removeAll(column);
  if (isShown)
  {
    setColumnHidden(column, false);
  }
  else
  {
    myHiddenColumns.append(column);
    setColumnHidden(column, true);
  }
  adjustColumnWidths();
}

// Compares texts, so the id cell must be written by QString::number(), as addRobot() does.
int CorvanRobotsTable::findRow(int robotId) const
{
  const QString idText = QString::number(robotId);
  for (int row = 0; row < rowCount(); ++row)
  {
    const QTableWidgetItem *idItem = item(row, COLUMN_ID);
    if (idItem != nullptr && idItem->text() == idText)
      return row;
  }
  return -1;
}

int CorvanRobotsTable::robotIdAt(int row) const
{
  if (row < 0 || row >= rowCount())
    return 0;
  const QTableWidgetItem *idItem = item(row, COLUMN_ID);
  if (idItem == nullptr)
    return 0;
  bool isNumber = false;
  const int robotId = idItem->text().toInt(&isNumber);
  return isNumber ? robotId : 0;
}

// Does not look for an existing row: a caller that may meet the same robot twice has to ask
// findRow() first.
void CorvanRobotsTable::addRobot(int robotId)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;

  // Stays set until the sort is done, because inserting and sorting can move the current cell.
  myIsUpdating = true;
  const int row = rowCount();
  insertRow(row);
  setItem(row, COLUMN_ID, readOnlyItem(QString::number(robotId)));
  setItem(row, COLUMN_NAME, readOnlyItem(toolkit->robotName()));

  adjustColumnWidths();
  // Rows fitted to a narrower column before are fitted again.
  resizeRowsToContents();
  updateGeometry();
  // Comes after both cells are set: once sorted, the row number may belong to another robot.
  sortColumn(COLUMN_NAME, true, true);
  myIsUpdating = false;
  viewport()->update();
}

void CorvanRobotsTable::focusInEvent(QFocusEvent *event)
{
  // The former value is put back, not false, so that a focus event arriving during an update does
  // not end that update's guard.
  const bool wasUpdating = myIsUpdating;
  myIsUpdating = true;
  OvQTable::focusInEvent(event);
  myIsUpdating = wasUpdating;
}

void CorvanRobotsTable::handleCurrentChanged(int row, int column)
{
  // A table left without a current cell reports column -1, which the column test turns away as
  // well.
  if (OvQEnv::getIt()->isShuttingDown() || myIsUpdating || column != COLUMN_NAME)
    return;
  const QTableWidgetItem *idItem = item(row, COLUMN_ID);
  if (idItem == nullptr)
    return;
  bool isNumber = false;
  const int robotId = idItem->text().toInt(&isNumber);
  if (!isNumber)
    return;
  // A row taking a removed robot's place is the program's choice; any other
  // is the operator's.
  if (myIsProgramChoosing)
  {
    OvQEnv::getIt()->setCurrentRobotId(robotId, false);
    return;
  }
  // Lives to the end of the function and so spans the call below.
  const OvQInputCut::OperatorChoice choice;
  OvQEnv::getIt()->setCurrentRobotId(robotId, false);
}

void CorvanRobotsTable::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  // A robot that reconnects still has its row and gets no second one; a lost connection changes
  // nothing here.
  if (isConnected && findRow(robotId) < 0)
    addRobot(robotId);
}

void CorvanRobotsTable::handleRobotToolkitShutdown(int robotId, const QString &)
{
  OvQEnv *env = OvQEnv::getIt();
  const int removedRow = findRow(robotId);
  if (removedRow >= 0)
  {
    // Removing the row can move the current cell; that change is dropped, and the next robot is
    // chosen below.
    myIsUpdating = true;
    removeRow(removedRow);
    myIsUpdating = false;
  }
  // Another robot going away leaves the operator's choice alone, whether it
  // had a row or not (the start-up toolkit, a central server, a robot that
  // never connected).
  if (env->isShuttingDown() || robotId != env->getCurrentRobotId())
    return;

  // The row that took the removed one's place, else the new last row.
  int row = -1;
  // If row 3 of rows 0 to 3 went, min(3, 2) starts the search at row 2; if row 1 went, it starts
  // at row 1, where the former row 2 now stands. An emptied table gives -1 and skips the loop.
  if (removedRow >= 0)
    row = std::min(removedRow, rowCount() - 1);
  for (; row >= 0; --row)
  {
    const int rowRobotId = robotIdAt(row);
    OvQRobotToolkit *toolkit = rowRobotId != 0 ? OvQRobotToolkit::getIt(rowRobotId) : nullptr;
    // Having a row is not enough, since rows outlive a dropped connection.
    if (toolkit != nullptr && toolkit->isConnected())
      break;
  }

  if (row < 0)
  {
    env->setCurrentRobotId(0, false);
    return;
  }
  // Removing the row may already have made this cell current, and then
  // setting it again tells nobody: take it as chosen either way.
  myIsProgramChoosing = true;
  if (currentRow() == row && currentColumn() == COLUMN_NAME)
    handleCurrentChanged(row, COLUMN_NAME);
  else
    setCurrentCell(row, COLUMN_NAME);
  // setCurrentCell() emits its signal before it returns, so the flag has been read by now.
  myIsProgramChoosing = false;
}
