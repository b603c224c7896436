/*
 * Shows configuration parameters as table rows, filters them by priority and section, and follows
 * the cursor from row to row. The cells are the store: type, priority, section and the modified
 * and separator marks are read back from hidden columns. When the cursor moves, the value of the
 * row being left is read first, and only an accepted value lets updateSelection() adopt the new
 * row and announce it. myIsUpdating suspends that path while rows are changed in bulk, and
 * myCurrentRow remembers the last announced row, which may differ from the table's own current
 * row.
 */
#include "OvQArgTable.h"

#include "OvQArgDisplay.h"
#include "OvQArgTableDelegate.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQTableEditItem.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QShowEvent>

#include <cstring>

namespace
{
// Indexed by priority number, 0 to 4, so the order of the files must follow the numbers.
const char *const PRIORITY_ICON_FOLDER = "priority/";
const char *const PRIORITY_ICON_FILES[5] = {"important.png", "normal.png", "detailed.png", "expert.png",
                                            "factory.png"};
} // namespace

// Starts with priority 4 as the limit, which admits all five levels, with no announced row (-1)
// and with the plain row height still to be learned (-1).
OvQArgTable::OvQArgTable(QWidget *parent, const char *name)
  : OvQTable(1, COLUMN_COUNT, parent, name),
    myRobotId(0),
    myRemoteRobotId(0),
    myHiddenColumns({SECTION_COLUMN, PRIORITY_COLUMN, DESCRIPTION_COLUMN, TYPE_COLUMN, MODIFIED_COLUMN,
                     DEFAULT_COLUMN, SEPARATOR_COLUMN}),
    myIsEditable(true),
    myIsRequireImportantStrings(false),
    myIsModified(false),
    myIsUpdating(false),
    myVisibleRowCount(0),
    myCurrentRow(-1),
    myMaxPriority(4),
    myRowHeight(-1)
{
  for (int priority = 0; priority < 5; ++priority)
    myPriorityPixmaps[priority] = OvQEnv::getIt()->getPixmap(QString::fromLatin1(PRIORITY_ICON_FILES[priority]),
                                                             QString::fromLatin1(PRIORITY_ICON_FOLDER));

  setItemDelegate(new OvQArgTableDelegate(this));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Row order carries meaning: a separator applies to the rows after it, and myCurrentRow is a row
  // number. Sorting would break both.
  setSortingEnabled(false);

  // Listed by column number, since the loop below uses the index for both; a new or moved column
  // needs its label at the same place.
  const QString labels[COLUMN_COUNT] = {QString(),     tr("Priority"), QString(), tr("Parameter"),
                                        tr("Value"),   tr("Min"),      tr("Max"), tr("Type"),
                                        tr("Description"), QString(),  tr("Default"), QString()};
  for (int column = 0; column < COLUMN_COUNT; ++column)
  {
    if (column == MODIFIED_COLUMN)
      continue; // keeps the table's own label
    setHorizontalHeaderItem(column, new QTableWidgetItem(labels[column]));
  }
  // Only the Value column is edited: the delegate makes no editor elsewhere.

  for (int column : myHiddenColumns)
    setColumnHidden(column, true);
  verticalHeader()->hide();
  // The icon column is only as wide as its icon.
  horizontalHeader()->setMinimumSectionSize(1);

  // The previous cell is dropped from the signal because myCurrentRow tells which row was last
  // announced, and that is the row whose value has to be read.
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { handleCurrentChanged(row, column); });
  connect(this, &OvQTable::valueChanged, this, &OvQArgTable::handleValueChanged);
  connect(this, &OvQTable::lostFocus, this, &OvQArgTable::handleLostFocus);
  connect(this, &OvQTable::gotFocus, this, &OvQArgTable::handleGotFocus);

  // The base was made with one row, which goes here so that the table starts empty.
  setRowCount(0);
}

OvQArgTable::~OvQArgTable() = default;

// --- Robot ---

int OvQArgTable::robotId() const
{
  return myRobotId;
}

int OvQArgTable::remoteRobotId() const
{
  // 0 means that no separate remote robot is set, and the table's own robot is used instead.
  return myRemoteRobotId != 0 ? myRemoteRobotId : robotId();
}

void OvQArgTable::setRobotId(int robotId)
{
  myRobotId = robotId;
}

void OvQArgTable::setRemoteRobotId(int robotId)
{
  myRemoteRobotId = robotId;
}

// --- Cells ---

QString OvQArgTable::cellText(int row, int column) const
{
  QTableWidgetItem *cell = item(row, column);
  return cell != nullptr ? cell->text() : QString();
}

// A null text removes the cell, while an empty but non-null text keeps one. The modified and
// separator marks rely on this, since they are told by whether the cell is there.
void OvQArgTable::setCellText(int row, int column, const QString &text)
{
  if (text.isNull())
  {
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    if (item(row, column) != nullptr)
      delete takeItem(row, column);
    return;
  }
  QTableWidgetItem *cell = item(row, column);
  if (cell != nullptr)
  {
    cell->setText(text);
    return;
  }
  cell = new QTableWidgetItem(text);
  // Without the editable flag, isCellEditable() refuses these plain text cells even in the Value
  // column.
  cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  QTableWidget::setItem(row, column, cell);
}

void OvQArgTable::putItem(int row, int column, QTableWidgetItem *cellItem)
{
  // Only an item whose editor is always open takes the toolkit table's way; any other item is
  // stored without a cell widget.
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(cellItem);
  if (editItem != nullptr && editItem->editType() == OvQTableEditItem::Always)
    OvQTable::setItem(row, column, cellItem); // with its editor as the cell widget
  else
    QTableWidget::setItem(row, column, cellItem);
}

int OvQArgTable::rowType(int row) const
{
  return OvQArgDisplay::getIt()->getType(cellText(row, TYPE_COLUMN));
}

int OvQArgTable::rowPriority(int row) const
{
  return OvQArgDisplay::getIt()->getPriority(cellText(row, PRIORITY_COLUMN));
}

QString OvQArgTable::rowText(int row) const
{
  if (row < 0 || row >= rowCount())
    return QString("");
  return cellText(row, NAME_COLUMN);
}

QString OvQArgTable::rowSection(int row) const
{
  if (row < 0 || row >= rowCount())
    return QString("");
  return cellText(row, SECTION_COLUMN);
}

bool OvQArgTable::isRowModified(int row) const
{
  // A missing cell reads as null, so any non-null text in this column marks the row as modified.
  return !cellText(row, MODIFIED_COLUMN).isNull();
}

bool OvQArgTable::isSeparatorMarked(int row) const
{
  return item(row, SEPARATOR_COLUMN) != nullptr;
}

bool OvQArgTable::isEditable() const
{
  return myIsEditable;
}

bool OvQArgTable::isModified() const
{
  return myIsModified;
}

bool OvQArgTable::getRequireImportantStrings() const
{
  return myIsRequireImportantStrings;
}

bool OvQArgTable::isUpdating() const
{
  return myIsUpdating;
}

int OvQArgTable::maxPriority() const
{
  return myMaxPriority;
}

int OvQArgTable::visibleRowCount() const
{
  return myVisibleRowCount;
}

int OvQArgTable::selectedRow() const
{
  return myCurrentRow;
}

QPixmap OvQArgTable::priorityPixmap(int priority) const
{
  if (priority < 0 || priority >= 5)
    return QPixmap();
  return myPriorityPixmaps[priority];
}

// Returns the first match, or -1. A null section name accepts the parameter in any section; an
// empty one matches only rows whose section is empty or missing.
int OvQArgTable::findRow(const QString &paramName, const QString &sectionName)
{
  const int count = rowCount();
  for (int row = 0; row < count; ++row)
  {
    if (cellText(row, NAME_COLUMN) != paramName)
      continue;
    if (sectionName.isNull() || cellText(row, SECTION_COLUMN) == sectionName)
      return row;
  }
  return -1;
}

// The result points into the caller's list and is valid only while that element stays in it. A
// null name finds nothing.
OvConfigArg *OvQArgTable::findParam(const char *name, std::list<OvConfigArg> *inList)
{
  if (!OVQ_ASSERT(inList != NULL))
    return nullptr;
  if (name == nullptr)
    return nullptr;
  for (OvConfigArg &arg : *inList)
  {
    if (strcmp(arg.getName(), name) == 0)
      return &arg;
  }
  return nullptr;
}

// --- Columns ---

int OvQArgTable::adjustColumns()
{
  int total = 0;
  for (int column = 0; column < COLUMN_COUNT; ++column)
  {
    if (myHiddenColumns.contains(column))
      continue; // a hidden column is 0 wide
    resizeColumnToContents(column);
    int width = columnWidth(column);
    if (column == VALUE_COLUMN)
    {
      // Room beyond the contents: a Value column needing 50 pixels gets 80, while an ordinary
      // column needing 50 gets 60, each up to MAX_COLUMN_WIDTH.
      width += 30;
    }
    else if (column == PRIORITY_ICON_COLUMN)
    {
      // Measured in device-independent pixels, as column widths are: an icon of 32 pixels at a
      // ratio of 2 counts as 16 and gives a width of 17. Without an icon the contents' width
      // stays.
      const int iconWidth = myPriorityPixmaps[0].deviceIndependentSize().toSize().width();
      if (iconWidth > 0)
        width = iconWidth + 1;
    }
    else
    {
      width += 10;
    }
    setColumnWidth(column, qMin(width, MAX_COLUMN_WIDTH));
    // Read back rather than added from the computed value, so the total reflects the width the
    // header really applied.
    total += columnWidth(column);
  }
  return total;
}

void OvQArgTable::setColumnVisible(int column, bool visible)
{
  // Removed first in either case, so that hiding a column twice does not list it twice.
  myHiddenColumns.removeAll(column);
  if (visible)
  {
    setColumnHidden(column, false);
  }
  else
  {
    myHiddenColumns.append(column);
    setColumnHidden(column, true);
  }
  adjustColumns();
}

// --- Updating ---

void OvQArgTable::beginUpdate()
{
  // From here handleCurrentChanged() ignores cursor moves, so rows can be filled without values
  // being read or selections announced. The calls do not nest: the first endUpdate() ends the
  // update.
  myIsUpdating = true;
  viewport()->hide();
  setUpdatesEnabled(false);
  setReadOnly(true);
}

void OvQArgTable::endUpdate()
{
  myIsUpdating = false;
  viewport()->show();
  setUpdatesEnabled(true);
  setReadOnly(false);
}

void OvQArgTable::removeAllRows()
{
  const bool wasUpdating = myIsUpdating;
  // Removing rows moves the cursor, and the flag keeps those moves from reading values out of rows
  // that are going. The former state is restored at the end, so this also works inside a running
  // update.
  myIsUpdating = true;
  const int count = rowCount();
  for (int row = 0; row < count; ++row)
  {
    if (isRowHidden(row))
      setRowHidden(row, false);
  }
  setRowCount(0);
  // Called directly because the flag silenced the cursor's own notice. With no row left it
  // announces the cleared selection, if a row was announced before.
  updateSelection();
  myIsUpdating = wasUpdating;
}

// --- Filtering ---

void OvQArgTable::setSeparatorMark(int row, bool isMarked)
{
  // Leaves the height alone when the mark does not change.
  if (isMarked == isSeparatorMarked(row))
    return;
  if (myRowHeight == -1)
  {
    // Learned once, from a row without the mark: a hidden row reads 0 high.
    myRowHeight = rowHeight(row);
    if (myRowHeight <= 0)
      myRowHeight = verticalHeader()->defaultSectionSize();
    if (myRowHeight <= 0)
      myRowHeight = DEFAULT_ROW_HEIGHT;
  }
  setCellText(row, SEPARATOR_COLUMN, isMarked ? QStringLiteral("1") : QString());
  setRowHeight(row, isMarked ? myRowHeight + SEPARATOR_MARK_HEIGHT : myRowHeight);
}

// Shows the rows of the section, or of every section for a null name, whose priority number is at
// most the given one. It then moves the cursor to the first shown row.
void OvQArgTable::filterRows(int priority, const QString &sectionName, bool isRepaint)
{
  myMaxPriority = priority;
  myVisibleRowCount = 0;
  int firstShownRow = -1;
  setUpdatesEnabled(false);
  setReadOnly(true);

  bool isNoRowShownYet = true;
  bool isSeparatorPending = false;
  const int count = rowCount();
  for (int row = 0; row < count; ++row)
  {
    bool isShown = false;
    if (sectionName.isNull() || rowSection(row) == sectionName)
    {
      bool isMarked = false;
      if (rowType(row) == OvConfigArg::SEPARATOR)
      {
        // A separator's own row stays hidden; it only asks for a mark on the next row shown.
        isSeparatorPending = true;
      }
      else if (rowPriority(row) <= myMaxPriority)
      {
        isShown = true;
        // The mark waits for a shown row and is left off the first one. With limit 1 and the rows
        // separator, A (0), separator, B (4), C (1), A is shown unmarked, B is hidden and C
        // carries the mark.
        isMarked = isSeparatorPending && !isNoRowShownYet;
        isSeparatorPending = false;
        isNoRowShownYet = false;
      }
      setSeparatorMark(row, isMarked);
    }
    // Rows of other sections keep their mark.

    QWidget *editor = cellWidget(row, VALUE_COLUMN);
    if (isShown)
    {
      if (isRowHidden(row))
        setRowHidden(row, false);
      // The cell's editor is a widget of its own and is shown or hidden together with its row.
      if (editor != nullptr)
        editor->show();
      ++myVisibleRowCount;
      if (firstShownRow < 0)
        firstShownRow = row;
    }
    else
    {
      if (editor != nullptr)
        editor->hide();
      if (!isRowHidden(row))
        setRowHidden(row, true);
    }
  }

  // Read-only ends before the cursor moves, because a cell that becomes current may open its
  // editor.
  setReadOnly(false);
  // With no row shown this is -1 and makeRowCurrent() leaves the cursor where it is;
  // updateSelection() then clears the selection by the count of 0.
  makeRowCurrent(firstShownRow);
  setUpdatesEnabled(true);
  if (isRepaint)
  {
    viewport()->repaint();
    repaint();
  }
  // Needed even after the cursor move: no signal comes when the cursor already stood on that cell,
  // and during an update the signal is ignored.
  updateSelection();
}

void OvQArgTable::makeRowCurrent(int row)
{
  if (row < 0 || row >= rowCount())
    return;
  // An editable table puts the cursor on the value, ready for editing; otherwise it goes to the
  // name.
  setCurrentCell(row, myIsEditable ? VALUE_COLUMN : NAME_COLUMN,
                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- Cursor and selection ---

bool OvQArgTable::isCellEditable(int row, int column) const
{
  if (!myIsEditable || column != VALUE_COLUMN || row < 0 || isRowHidden(row))
    return false;
  QTableWidgetItem *cell = item(row, column);
  return cell != nullptr && (cell->flags() & Qt::ItemIsEnabled) && (cell->flags() & Qt::ItemIsEditable);
}

void OvQArgTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
  // The toolkit table opens the editor of a cell as it becomes current;
  // cells that get none here are passed by.
  if (current.isValid() && !isCellEditable(current.row(), current.column()))
    QTableWidget::currentChanged(current, previous);
  else
    OvQTable::currentChanged(current, previous);
}

// Returns the nearest row the cursor may rest on, going down for step 1 and up for step -1, or -1
// when the table ends first.
int OvQArgTable::findCursorRow(int row, int step) const
{
  // Separators are skipped as well as hidden rows: before the first
  // filtering their rows are shown, and two of them must not hand the
  // cursor to and fro.
  for (int next = row + step; next >= 0 && next < rowCount(); next += step)
  {
    if (!isRowHidden(next) && rowType(next) != OvConfigArg::SEPARATOR)
      return next;
  }
  return -1;
}

void OvQArgTable::handleCurrentChanged(int row, int column)
{
  if (myIsUpdating)
    return;
  if (row >= 0 && rowType(row) == OvConfigArg::SEPARATOR)
  {
    // Looks below first and then above: from a separator in row 3 with row 4 hidden the cursor
    // goes to 5, or to 2 when nothing below can take it.
    int target = findCursorRow(row, 1);
    if (target < 0)
      target = findCursorRow(row, -1);
    if (target >= 0)
      setCurrentCell(target, column);
    // Moving the cursor has already run this method again for the target row, so nothing is left
    // to do for the separator.
    return;
  }
  // Coming back to the value of the announced row leaves no value behind. Moving to another column
  // of that row does, so the value is read then.
  if (row == myCurrentRow && column == VALUE_COLUMN)
    return;
  // A refused value has shown its warning and posted the cursor's return.
  if (readValue(myCurrentRow, rowType(myCurrentRow), nullptr, true))
    updateSelection();
}

void OvQArgTable::updateSelection()
{
  // When the filter shows nothing, the table may still have a current row, but it counts as no
  // selection.
  const int candidate = myVisibleRowCount < 1 ? -1 : currentRow();
  // A hidden row is not announced; the former one stays in place until the cursor reaches a shown
  // row. An unchanged row is not announced twice.
  if ((candidate >= 0 && isRowHidden(candidate)) || candidate == myCurrentRow)
    return;
  // Set before the signals, so that a slot asking selectedRow() gets the new row.
  myCurrentRow = candidate;
  if (candidate < 0)
  {
    emit argSelectionCleared();
  }
  else
  {
    emit argSelected(cellText(candidate, NAME_COLUMN), cellText(candidate, DESCRIPTION_COLUMN),
                     cellText(candidate, TYPE_COLUMN), cellText(candidate, PRIORITY_COLUMN),
                     cellText(candidate, SECTION_COLUMN));
  }
  viewport()->update();
  if (candidate >= 0)
    scrollTo(model()->index(candidate, VALUE_COLUMN));
}

void OvQArgTable::handleGotFocus()
{
  if (myIsUpdating || !updatesEnabled())
    return;
  viewport()->update();
}

void OvQArgTable::handleLostFocus()
{
  viewport()->update();
}

// --- State ---

void OvQArgTable::setModified(bool isModified)
{
  if (isModified == myIsModified)
    return;
  myIsModified = isModified;
  // Only clearing touches the rows: it drops their marks and resets their edit items. Setting the
  // flag marks no row, and a call that does not change the flag returns before this.
  if (!isModified)
  {
    const int count = rowCount();
    for (int row = 0; row < count; ++row)
    {
      setCellText(row, MODIFIED_COLUMN, QString());
      OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(item(row, VALUE_COLUMN));
      if (editItem != nullptr)
        editItem->setModified(false);
    }
  }
  emit modificationChanged(isModified);
}

void OvQArgTable::setEditable(bool isEditable)
{
  myIsEditable = isEditable;
}

void OvQArgTable::setRequireImportantStrings(bool isRequired)
{
  myIsRequireImportantStrings = isRequired;
}

// --- Events ---

QSize OvQArgTable::sizeHint() const
{
  return QSize(120, 80);
}

void OvQArgTable::showEvent(QShowEvent *event)
{
  // Each time the table is shown it starts at its left edge.
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
  OvQTable::showEvent(event);
}

void OvQArgTable::customEvent(QEvent *event)
{
  // The cursor's return after a refused value arrives here as a posted event, once the move that
  // caused it is over. Other events go on to the base class.
  OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event);
  if (emitEvent == nullptr || emitEvent->getSignalId() != EMIT_SET_CURRENT_CELL)
  {
    OvQTable::customEvent(event);
    return;
  }
  // A missing parameter counts as -1, and the request is then dropped below.
  const int row = emitEvent->getSignalParam() != nullptr ? emitEvent->getSignalParam()->toInt() : -1;
  const int column = emitEvent->getSignalParam2() != nullptr ? emitEvent->getSignalParam2()->toInt() : -1;
  if (row < 0 || column < 0)
    return;
  setCurrentCell(row, column);
}
