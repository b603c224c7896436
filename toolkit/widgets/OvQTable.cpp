/*
 * Steers the keys, focus, sorting and row heights of an editable table on top of QTableWidget. Key
 * presses come to keyPressEvent() directly or, from a watched child widget, through eventFilter(),
 * and isEditorKey() decides whether they stay with an open editor. A confirmed edit runs through
 * closeEditor() to activateNextCell(), whose change of cell leads to currentChanged() and may open
 * the next editor. Focus events of the table and of watched widgets meet in handleFocusChange(),
 * which keeps one flag for them together.
 */
#include "OvQTable.h"

#include "OvQAssert.h"
#include "OvQTableEditItem.h"
#include "OvQTableItemDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>

namespace {
// How far below the table the focus may sit and still count as the table's.
const int MAX_FOCUS_DEPTH = 20;

bool isNavigationKey(int key)
{
  return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right ||
         key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}
}

OvQTable::OvQTable(QWidget *parent, const char *name)
  : QTableWidget(parent)
{
  setObjectName(QString::fromLatin1(name));
  init();
}

OvQTable::OvQTable(int numRows, int numCols, QWidget *parent, const char *name)
  : QTableWidget(numRows, numCols, parent)
{
  setObjectName(QString::fromLatin1(name));
  init();
}

OvQTable::~OvQTable() = default;

void OvQTable::init()
{
  myHasFocus = false;
  mySortColumn = -1;
  mySortAscending = true;
  myIsReadOnly = false;
  // The view does not take ownership of a delegate, so the table is given as its parent and
  // deletes it.
  setItemDelegate(new OvQTableItemDelegate(this));
  myEditTriggers = editTriggers();
  // A sort started from the header goes through the model, not sortColumn().
  connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            mySortColumn = column;
            mySortAscending = (order == Qt::AscendingOrder);
          });
}

bool OvQTable::isEditing() const
{
  return state() == QAbstractItemView::EditingState;
}

bool OvQTable::isEditorKey(const QKeyEvent *event) const
{
  if (event == nullptr || !isEditing())
    return false;
  QTableWidgetItem *cell = item(currentRow(), currentColumn());
  if (cell == nullptr)
    return false;
  // An edit item is judged by its own edit type, any other item by its editable flag.
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(cell);
  if (editItem != nullptr ? editItem->editType() == OvQTableEditItem::Never
                          : !(cell->flags() & Qt::ItemIsEditable))
    return false;
  if (!isNavigationKey(event->key()))
    return false;
  // Only Control by itself takes the key from the editor: Ctrl+Home goes to the table, Shift+Home
  // and Ctrl+Shift+Home stay with the editor.
  return event->modifiers() != Qt::ControlModifier;
}

bool OvQTable::isTabMovingBetweenCells() const
{
  return tabKeyNavigation() && !myIsReadOnly && editTriggers() != QAbstractItemView::NoEditTriggers;
}

bool OvQTable::focusNextPrevChild(bool next)
{
  // Calling QWidget's version directly skips the item view's, which would turn Tab into a move
  // between cells.
  if (!isTabMovingBetweenCells())
    return QWidget::focusNextPrevChild(next);
  return QTableWidget::focusNextPrevChild(next);
}

void OvQTable::keyPressEvent(QKeyEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  // A key that the editor leaves unused can travel up the parent chain to the table. Without this
  // stop it would move the current cell and so end the edit.
  if (isEditorKey(event)) {
    event->ignore();
    return;
  }
  // Tab with Control or Alt, which the focus chain leaves to the widget.
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !isTabMovingBetweenCells()) {
    event->ignore();
    return;
  }
  // This covers Return with no editor open; during an edit the move waits for closeEditor().
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isEditing() &&
      event->modifiers() == Qt::NoModifier) {
    activateNextCell();
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

bool OvQTable::eventFilter(QObject *watched, QEvent *event)
{
  if (event != nullptr && watched != this && watched->isWidgetType()) {
    switch (event->type()) {
    case QEvent::FocusIn:
      handleFocusChange(true);
      break;
    case QEvent::FocusOut:
      handleFocusChange(false);
      break;
    case QEvent::KeyPress: {
      // The editor keys pressed with Control alone navigate the table even
      // where the editor has a use for them. Up and Down an editor that
      // ignores them (a line edit) passes on to the table by itself.
      QKeyEvent *keyEvent = static_cast<QKeyEvent *>(event);
      bool isTableKey = isNavigationKey(keyEvent->key()) && keyEvent->modifiers() == Qt::ControlModifier;
      if (isTableKey && isEditing()) {
        // isEditorKey() is false for these keys, so keyPressEvent() lets them navigate. Returning
        // true keeps the editor from acting on the same key.
        keyPressEvent(keyEvent);
        return true;
      }
      break;
    }
    default:
      break;
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void OvQTable::focusInEvent(QFocusEvent *event)
{
  handleFocusChange(true);
  QTableWidget::focusInEvent(event);
}

void OvQTable::focusOutEvent(QFocusEvent *event)
{
  handleFocusChange(false);
  QTableWidget::focusOutEvent(event);
}

void OvQTable::handleFocusChange(bool isIn)
{
  if (isIn) {
    // The flag pairs the signals: after gotFocus() no second one is sent until lostFocus() has
    // gone out.
    if (!myHasFocus) {
      myHasFocus = true;
      emit gotFocus();
    }
    return;
  }
  // When a FocusOut arrives, Qt has already recorded the new focus widget. If the table is found
  // on the climb through its parents, the focus has only moved inside and nothing is emitted. No
  // focus widget at all counts as lost.
  QWidget *focus = QApplication::focusWidget();
  for (int depth = 0; focus != nullptr && depth <= MAX_FOCUS_DEPTH; ++depth) {
    if (focus == this)
      return;
    focus = focus->parentWidget();
  }
  if (myHasFocus) {
    myHasFocus = false;
    emit lostFocus();
  }
}

void OvQTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
  // The base class goes first because it commits and closes the previous cell's editor; until then
  // isEditing() would be true and the new cell would not be opened.
  QTableWidget::currentChanged(current, previous);
  if (!current.isValid() || myIsReadOnly)
    return;
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(item(current.row(), current.column()));
  if (editItem != nullptr && editItem->editType() == OvQTableEditItem::WhenCurrent && !isEditing())
    edit(current);
}

void OvQTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
  // Return (or Enter) confirms an edit with this hint; so does a move to
  // another row, which must not move on again.
  bool isReturn = hint == QAbstractItemDelegate::SubmitModelCache && editor != nullptr &&
                  editor == myReturnEditor;
  // Cleared before anything else runs, so that one Return moves only once: the change of cell
  // below can lead back into this method.
  myReturnEditor = nullptr;
  // The editor is closed before the move, so that a WhenCurrent item in the next cell finds no
  // edit in progress.
  QTableWidget::closeEditor(editor, hint);
  if (isReturn)
    activateNextCell();
}

// Goes down the column, then on to the top of the next one, skipping what is hidden. With 3 rows
// and 2 columns, all visible, (2, 0) leads to (0, 1) and (2, 1) back to (0, 0).
void OvQTable::standardNextCell()
{
  int row = currentRow();
  int column = currentColumn();
  int firstRow = 0;
  while (firstRow < rowCount() && isRowHidden(firstRow))
    ++firstRow;
  int firstColumn = 0;
  while (firstColumn < columnCount() && isColumnHidden(firstColumn))
    ++firstColumn;
  int nextRow = row;
  int nextColumn = column;
  do
    ++nextRow;
  while (nextRow < rowCount() && isRowHidden(nextRow));
  if (nextRow >= rowCount()) {
    nextRow = firstRow;
    do
      ++nextColumn;
    while (nextColumn < columnCount() && isColumnHidden(nextColumn));
    if (nextColumn >= columnCount())
      nextColumn = firstColumn;
  }
  // No move is made when no row is visible, as nextRow then equals rowCount(), or when there is no
  // current cell and nextColumn is still -1.
  if (nextRow < rowCount() && nextColumn >= 0 && nextColumn < columnCount())
    setCurrentCell(nextRow, nextColumn);
}

void OvQTable::activateNextCell()
{
  int row = currentRow();
  int found = -1;
  if (row >= 0) {
    for (int next = row + 1; next < rowCount(); ++next) {
      if (!isRowHidden(next)) {
        found = next;
        break;
      }
    }
  }
  // A hit is at least 1, since the search starts below a row of 0 or more; -1 means that no
  // visible row follows.
  if (found > 0)
    setCurrentCell(found, currentColumn());
  else
    standardNextCell();
  qDebug("OvQTable::activateNextCell() new = %i, %i", currentRow(), currentColumn());
}

void OvQTable::setItem(int row, int column, QTableWidgetItem *item)
{
  QTableWidget::setItem(row, column, item);
  // A null item gives a null editItem, so only the row height is fitted then.
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(item);
  if (editItem != nullptr && editItem->editType() == OvQTableEditItem::Always) {
    QWidget *editor = editItem->createEditor();
    if (editor != nullptr)
      setCellWidget(row, column, editor);
  }
  // Fitted to its contents, but never lower than the rows of plain text
  // around it.
  resizeRowToContents(row);
  // With a default height of 30, contents needing 22 give a row of 30 and contents needing 48 a
  // row of 48.
  if (rowHeight(row) < verticalHeader()->defaultSectionSize())
    setRowHeight(row, verticalHeader()->defaultSectionSize());
}

void OvQTable::sortColumn(int column, bool ascending, bool wholeRows)
{
  Q_UNUSED(wholeRows); // the model always moves whole rows
  mySelectedRows.clear();
  QList<QPersistentModelIndex> selected;
  for (int row = 0; row < rowCount(); ++row) {
    for (int col = 0; col < columnCount(); ++col) {
      if (selectionModel()->isSelected(model()->index(row, col))) {
        mySelectedRows.append(row);
        // Persistent indexes are updated by the model as it sorts, where plain row numbers would
        // go on naming the old positions. One per row is enough, hence the break at the first
        // selected cell.
        selected.append(QPersistentModelIndex(model()->index(row, 0)));
        break;
      }
    }
  }
  {
    // With the selection model's signals blocked, listeners are not told of the temporary empty
    // selection.
    const QSignalBlocker blocker(selectionModel());
    clearSelection();
  }
  sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  mySortColumn = column;
  mySortAscending = ascending;
  // The persistent indexes followed their rows through the sort.
  mySelectedRows.clear();
  for (const QPersistentModelIndex &index : selected)
    if (index.isValid())
      mySelectedRows.append(index.row());
  // Rows are selected again over their full width, even where only one cell was selected before.
  QItemSelection selection;
  for (int row : mySelectedRows)
    selection.select(model()->index(row, 0), model()->index(row, columnCount() - 1));
  selectionModel()->select(selection, QItemSelectionModel::Select);
  mySelectedRows.clear();
}

void OvQTable::swapRows(int row1, int row2, bool swapHeader)
{
  if (row1 == row2 || row1 < 0 || row2 < 0 || row1 >= rowCount() || row2 >= rowCount())
    return;
  if (!mySelectedRows.isEmpty()) {
    bool has1 = mySelectedRows.contains(row1);
    bool has2 = mySelectedRows.contains(row2);
    mySelectedRows.removeAll(row1);
    mySelectedRows.removeAll(row2);
    if (has1)
      mySelectedRows.append(row2);
    if (has2)
      mySelectedRows.append(row1);
  }
  for (int column = 0; column < columnCount(); ++column) {
    // Both items are taken out first, because QTableWidget refuses an item that a table still
    // owns. The base class's setItem() puts them back without creating editors or fitting row
    // heights again.
    QTableWidgetItem *item1 = takeItem(row1, column);
    QTableWidgetItem *item2 = takeItem(row2, column);
    QTableWidget::setItem(row1, column, item2);
    QTableWidget::setItem(row2, column, item1);
  }
  if (swapHeader) {
    QTableWidgetItem *header1 = takeVerticalHeaderItem(row1);
    QTableWidgetItem *header2 = takeVerticalHeaderItem(row2);
    setVerticalHeaderItem(row1, header2);
    setVerticalHeaderItem(row2, header1);
  }
}

void OvQTable::setCellWidget(int row, int column, QWidget *widget)
{
  QTableWidget::setCellWidget(row, column, widget);
}

QWidget *OvQTable::cellWidget(int row, int column) const
{
  return QTableWidget::cellWidget(row, column);
}

void OvQTable::clearCellWidget(int row, int column)
{
  QTableWidget::removeCellWidget(row, column);
}

int OvQTable::getSortColumn() const
{
  return mySortColumn;
}

bool OvQTable::isSortAscending() const
{
  return mySortAscending;
}

void OvQTable::emitValueChanged(int row, int column)
{
  emit valueChanged(row, column);
}

void OvQTable::doValueChanged()
{
  emit valueChanged(currentRow(), currentColumn());
}

void OvQTable::setReadOnly(bool isReadOnly)
{
  // More than a shortcut: a second setReadOnly(true) would save NoEditTriggers as the triggers to
  // restore, and the table would stay uneditable afterwards.
  if (isReadOnly == myIsReadOnly)
    return;
  myIsReadOnly = isReadOnly;
  if (isReadOnly) {
    myEditTriggers = editTriggers();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  } else {
    // Triggers set while the table was read-only are replaced here by those saved on entering that
    // state.
    setEditTriggers(myEditTriggers);
  }
}

bool OvQTable::isReadOnly() const
{
  return myIsReadOnly;
}

void OvQTable::resizeEvent(QResizeEvent *event)
{
  // The viewport's resize comes here too, once the viewport has its new
  // size; the height it showed before is its old size's.
  bool wasVisible = false;
  int row = currentRow();
  bool isViewportResize = event != nullptr && event->size() == viewport()->size() && event->oldSize().isValid();
  if (row >= 0 && currentColumn() >= 0 && isViewportResize) {
    int top = rowViewportPosition(row);
    int bottom = top + rowHeight(row);
    int shown = event->oldSize().height();
    // One edge in view is enough. A row from 270 to 300 in an old height of 280 was visible by its
    // top, so after shrinking to 200 it is scrolled back into view.
    wasVisible = (top >= 0 && top <= shown) || (bottom >= 0 && bottom <= shown);
  }
  QTableWidget::resizeEvent(event);
  // Scrolling waits for the base class's resize handling, so that it works with the new layout.
  if (wasVisible)
    scrollTo(currentIndex());
}
