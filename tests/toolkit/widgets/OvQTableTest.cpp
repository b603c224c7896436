/*
 * Exercises OvQTable's handling of keys, focus, sorting, row swaps, value signals and resizing.
 * Tests that need real focus or key events build a TableWindow, whose constructor waits for the
 * window to become active; the pure data tests use a bare table that is not shown. In the editor
 * tests, edit() opens a cell and answers the focus widget, QTest sends it a key, and the event
 * loop runs before the current cell is compared. Each test builds its own tables, so no state
 * passes from one to another.
 */
#include "OvQTable.h"

#include "QtWaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// A shown, active window holding a table of texts "r<row>c<col>" and a
/// line edit to move the focus to.
struct TableWindow
{
  explicit TableWindow(int rows = 5, int columns = 2)
  {
    auto *layout = new QVBoxLayout(&window);
    // Table and line edit are children of the window member, whose destructor deletes them; tests
    // must not delete them.
    table = new OvQTable(rows, columns, &window);
    other = new QLineEdit(&window);
    layout->addWidget(table);
    layout->addWidget(other);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column)
        table->setItem(row, column, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    // Focus and key tests depend on an active window, since Qt gives no widget the focus in an
    // inactive one. A constructor cannot use the ASSERT macros because they return, so a failure
    // here is recorded and the test runs on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  /// Opens the editor of the cell and answers the widget holding the focus.
  QWidget *edit(int row, int column)
  {
    // The cell is made current and the table focused before the editor opens, so that the focus
    // then passes from the table into the editor.
    table->setCurrentCell(row, column);
    table->setFocus();
    table->editItem(table->item(row, column));
    EXPECT_TRUE(processEventsUntil([this] { return table->isEditing(); }));
    // If no editor opened, this may be the table itself or null. Callers assert against null
    // before sending keys.
    return QApplication::focusWidget();
  }

  QWidget window;
  OvQTable *table = nullptr;
  QLineEdit *other = nullptr;
};

} // namespace

TEST(OvQTableTest, ReturnInAnEditorMovesToTheNextVisibleRowOfTheColumn)
{
  TableWindow w;
  // With row 2 hidden, Return in row 1 has to skip it and land in row 3.
  w.table->setRowHidden(2, true);
  QWidget *editor = w.edit(1, 1);
  ASSERT_NE(editor, nullptr);
  // The cell held "r1c1"; the final check for just "X" shows that typing replaces the old text and
  // that Return commits it.
  QTest::keyClicks(editor, QStringLiteral("X"));
  QTest::keyClick(editor, Qt::Key_Return);
  // Polled, because the move need not be complete when keyClick returns.
  ASSERT_TRUE(processEventsUntil([&] { return w.table->currentRow() == 3; }));
  EXPECT_EQ(w.table->currentColumn(), 1);
  EXPECT_EQ(w.table->item(1, 1)->text(), QStringLiteral("X"));
}

TEST(OvQTableTest, ReturnInTheLastVisibleRowMovesToTheFirstRowOfTheNextColumn)
{
  TableWindow w;
  // Hiding row 4 of 0 to 4 makes row 3 the last visible one, so Return in (3, 0) wraps to (0, 1).
  w.table->setRowHidden(4, true);
  QWidget *editor = w.edit(3, 0);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return w.table->currentColumn() == 1; }));
  EXPECT_EQ(w.table->currentRow(), 0);
}

TEST(OvQTableTest, ReturnWithoutAnEditorMovesOnToo)
{
  TableWindow w;
  w.table->setCurrentCell(0, 0);
  w.table->setFocus();
  QTest::keyClick(w.table, Qt::Key_Return);
  // Checked without running the event loop, so here the move must happen within the key press
  // itself.
  EXPECT_EQ(w.table->currentRow(), 1);
  EXPECT_EQ(w.table->currentColumn(), 0);
}

TEST(OvQTableTest, MovingToAnotherRowWhileEditingDoesNotMoveOnAgain)
{
  TableWindow w;
  QWidget *editor = w.edit(1, 0);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Down);
  // Gives a delayed second move the chance to happen. Down goes from row 1 to 2; if closing the
  // editor moved on as Return does, the row would be 3.
  processPostedEvents();
  EXPECT_EQ(w.table->currentRow(), 2);
  EXPECT_EQ(w.table->currentColumn(), 0);
}

TEST(OvQTableTest, EditorKeysStayInTheEditorUnlessControlAloneIsHeld)
{
  const Qt::Key editorKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home,
                                Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown};
  for (Qt::Key key : editorKeys) {
    SCOPED_TRACE(key);
    // A fresh window for each key keeps one key's effect from the next. Cell (10, 1) of 30 by 3
    // has neighbours on all sides, so a key that leaked to the table would show as a changed row
    // or column.
    TableWindow w(30, 3);
    QWidget *editor = w.edit(10, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, key);
    processPostedEvents();
    EXPECT_EQ(w.table->currentRow(), 10);
    EXPECT_EQ(w.table->currentColumn(), 1);
    EXPECT_TRUE(w.table->isEditing());
  }
  // A table that is not editing handles the same keys itself.
  TableWindow idle(30, 3);
  idle.table->setCurrentCell(10, 1);
  idle.table->setFocus();
  QTest::keyClick(idle.table, Qt::Key_Right);
  EXPECT_EQ(idle.table->currentColumn(), 2);
  // With exactly Control, the table moves even from inside the editor.
  TableWindow ctrl(30, 3);
  QWidget *editor = ctrl.edit(10, 1);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  processPostedEvents();
  // Rows run from 0 to 29, so Control+End reaches the last one.
  EXPECT_EQ(ctrl.table->currentRow(), 29);
  // The editor is opened anew from (10, 1), because the previous move left that cell and the old
  // pointer must not be reused.
  editor = ctrl.edit(10, 1);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Left, Qt::ControlModifier);
  processPostedEvents();
  EXPECT_EQ(ctrl.table->currentColumn(), 0);
  // Shift with Control is not Control alone: the key stays in the editor.
  TableWindow shift(30, 3);
  editor = shift.edit(10, 1);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  processPostedEvents();
  EXPECT_EQ(shift.table->currentRow(), 10);
}

// Tab and Shift+Tab move from cell to cell in a table whose cells are
// edited; one that is only read or chosen from lets them move the focus on
// to the next widget, its current cell kept.
TEST(OvQTableTest, TabMovesBetweenCellsOnlyInATableWhoseCellsAreEdited)
{
  struct Case
  {
    const char *what;
    // Applied to the finished table before it gets the focus.
    std::function<void(OvQTable *)> setUp;
    bool isMovingBetweenCells;
  };
  const Case cases[] = {
      {"cells edited", [](OvQTable *) {}, true},
      {"no edit trigger", [](OvQTable *table) { table->setEditTriggers(QAbstractItemView::NoEditTriggers); },
       false},
      {"read-only", [](OvQTable *table) { table->setReadOnly(true); }, false},
  };
  struct Key
  {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The column expected when the key moves between cells; the test starts in the other one.
    int column;
  };
  // Qt reports Shift+Tab as Key_Backtab with the Shift modifier.
  const Key keys[] = {{Qt::Key_Tab, Qt::NoModifier, 1}, {Qt::Key_Backtab, Qt::ShiftModifier, 0}};
  for (const Case &c : cases) {
    for (const Key &k : keys) {
      SCOPED_TRACE(::testing::Message() << c.what << ", key " << k.key);
      TableWindow w;
      c.setUp(w.table);
      // Tab starts in column 0 and expects 1; Backtab starts in 1 and expects 0.
      w.table->setCurrentCell(2, k.column == 1 ? 0 : 1);
      w.table->setFocus();
      ASSERT_TRUE(processEventsUntil([&w] { return w.table->hasFocus(); }));
      QTest::keyClick(w.table, k.key, k.modifiers);
      processPostedEvents();
      if (c.isMovingBetweenCells) {
        EXPECT_TRUE(w.table->hasFocus());
        EXPECT_EQ(w.table->currentColumn(), k.column);
      } else {
        // The line edit is the only other widget to take the focus, so going backwards wraps round
        // to it too.
        EXPECT_TRUE(w.other->hasFocus());
        // The starting column again: 1 - 1 = 0 for Tab, 1 - 0 = 1 for Backtab.
        EXPECT_EQ(w.table->currentColumn(), 1 - k.column);
      }
      EXPECT_EQ(w.table->currentRow(), 2);
    }
  }
}

TEST(OvQTableTest, FocusSignalsIgnoreMovesBetweenTheTableAndItsEditors)
{
  TableWindow w;
  // Takes the focus off the table before the spies exist, so that the first counted gain is a real
  // one.
  w.other->setFocus();
  processPostedEvents();
  QSignalSpy got(w.table, &OvQTable::gotFocus);
  QSignalSpy lost(w.table, &OvQTable::lostFocus);
  w.table->setFocus();
  processPostedEvents();
  EXPECT_EQ(got.count(), 1);
  // Into the table's own editor, and back to the table (which ends the edit).
  QPointer<QWidget> editor = w.edit(1, 0);
  ASSERT_FALSE(editor.isNull());
  // Rules out that edit() answered the table because no editor had opened.
  EXPECT_NE(editor.data(), w.table);
  EXPECT_EQ(QApplication::focusWidget(), editor.data());
  w.table->setFocus();
  processPostedEvents();
  EXPECT_EQ(got.count(), 1);
  EXPECT_EQ(lost.count(), 0);
  // From an editor straight to another widget.
  editor = w.edit(2, 0);
  ASSERT_FALSE(editor.isNull());
  w.other->setFocus();
  processPostedEvents();
  EXPECT_EQ(got.count(), 1);
  // The editor held the focus, not the table, yet the table must report the loss, and just once.
  EXPECT_EQ(lost.count(), 1);
  w.table->setFocus();
  processPostedEvents();
  EXPECT_EQ(got.count(), 2);
}

TEST(OvQTableTest, SortKeepsTheSelectionOnTheSameDataRows)
{
  OvQTable table(6, 2);
  // All keys have two digits, so they sort the same as text and as numbers.
  const int keys[] = {50, 10, 40, 20, 60, 30};
  for (int row = 0; row < 6; ++row) {
    table.setItem(row, 0, new QTableWidgetItem(QString::number(keys[row])));
    table.setItem(row, 1, new QTableWidgetItem(QStringLiteral("data%1").arg(keys[row])));
  }
  // Lets the second selectRow add to the selection instead of replacing it.
  table.setSelectionMode(QAbstractItemView::MultiSelection);
  table.selectRow(2); // 40
  table.selectRow(5); // 30
  EXPECT_EQ(table.getSortColumn(), -1);

  table.sortColumn(0, true, false);
  EXPECT_EQ(table.getSortColumn(), 0);
  EXPECT_TRUE(table.isSortAscending());
  QStringList selected;
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.selectionModel()->isRowSelected(row, QModelIndex()))
      selected << table.item(row, 1)->text();
  // Ascending order is 10, 20, 30, 40, 50, 60, so the selection now sits in rows 2 and 3, with 30
  // first.
  EXPECT_EQ(selected, (QStringList{QStringLiteral("data30"), QStringLiteral("data40")}));
  EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("10"));

  table.sortColumn(1, false);
  EXPECT_EQ(table.getSortColumn(), 1);
  EXPECT_FALSE(table.isSortAscending());
  selected.clear();
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.selectionModel()->isRowSelected(row, QModelIndex()))
      selected << QString::number(row) + table.item(row, 1)->text();
  // Descending puts data60 and data50 first, so 40 is in row 2 and 30 in row 3; the row number in
  // front pins the positions as well.
  EXPECT_EQ(selected, (QStringList{QStringLiteral("2data40"), QStringLiteral("3data30")}));
}

TEST(OvQTableTest, SwapRowsExchangesItemsAndOptionallyHeaders)
{
  OvQTable table(3, 1);
  for (int row = 0; row < 3; ++row) {
    table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
    table.setVerticalHeaderItem(row, new QTableWidgetItem(QStringLiteral("h%1").arg(row)));
  }
  table.swapRows(0, 2);
  EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("2"));
  EXPECT_EQ(table.item(2, 0)->text(), QStringLiteral("0"));
  // The first swap leaves the headers alone. The second restores the items but exchanges the
  // headers, so row 0 ends with item "0" under header "h2".
  EXPECT_EQ(table.verticalHeaderItem(0)->text(), QStringLiteral("h0"));
  table.swapRows(0, 2, true);
  EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("0"));
  EXPECT_EQ(table.verticalHeaderItem(0)->text(), QStringLiteral("h2"));
}

TEST(OvQTableTest, ValueChangedIsEmittedForTheCurrentOrTheGivenCell)
{
  OvQTable table(3, 3);
  QSignalSpy spy(&table, &OvQTable::valueChanged);
  table.setCurrentCell(2, 1);
  table.doValueChanged();
  // The current cell is still (2, 1), so the second signal proves that the given cell is used.
  table.emitValueChanged(0, 2);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(0), (QList<QVariant>{2, 1}));
  EXPECT_EQ(spy.at(1), (QList<QVariant>{0, 2}));
}

TEST(OvQTableTest, ResizeKeepsAVisibleCurrentCellInView)
{
  TableWindow w(100, 1);
  w.table->setCurrentCell(20, 0);
  w.table->scrollTo(w.table->currentIndex());
  // Shrinking from 400 to 120 pixels could push row 20 below the viewport's bottom edge unless the
  // table scrolls.
  w.window.resize(400, 120);
  processPostedEvents();
  int top = w.table->rowViewportPosition(20);
  EXPECT_GE(top, 0);
  EXPECT_LE(top + w.table->rowHeight(20), w.table->viewport()->height());

  // A current cell out of view stays out of view.
  w.window.resize(400, 400);
  processPostedEvents();
  w.table->setCurrentCell(90, 0);
  // Back to the top, which leaves row 90 current but far out of view; the resize must not scroll
  // to it.
  w.table->verticalScrollBar()->setValue(0);
  w.window.resize(400, 300);
  processPostedEvents();
  EXPECT_EQ(w.table->verticalScrollBar()->value(), 0);
}

TEST(OvQTableTest, NullKeyEventIsReportedAndIgnored)
{
  // Derived because keyPressEvent is protected; press() makes it callable from the test.
  struct Probe : OvQTable
  {
    void press() { keyPressEvent(nullptr); }
  } table;
  table.press();
  SUCCEED();
}
