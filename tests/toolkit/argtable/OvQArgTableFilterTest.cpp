/*
 * Tests how the argument table filters its rows by priority limit and section, and what follows
 * from that: separator marks, cursor, selection signals, modified state, column widths and
 * drawing. Parameters go in through fill or addArgs, and filterRows then decides which rows show,
 * marks the shown row that follows a separator, and moves the cursor to the first shown row. Where
 * the table is editable that cursor move opens a value editor, which several tests then use. Row
 * numbers count hidden rows and separators too.
 */
#include "ArgTableTestSupport.h"
#include "OvQArgTable.h"
#include "OvQArgTableDelegate.h"
#include "OvQTableEditItem.h"

#include "TestIconFolders.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>

#include <gtest/gtest.h>

using namespace ArgTableTest;

namespace
{
// The list is declared before the table, so it outlives the table that was filled from it.
class ArgTableFilterTest : public ::testing::Test
{
protected:
  /// Basic a, two separators, Expert b, Basic c: the example of a run of
  /// separators between shown rows.
  void fillExample()
  {
    // Gives rows 0 to 4: a, separator, separator, b, c. Since b has priority 3, a limit below 3
    // hides it and brings both separators next to c.
    args = {intArg("a", 1, 0), separator(), separator(), intArg("b", 2, 3), intArg("c", 3, 0)};
    fill(table, args);
  }

  std::list<OvConfigArg> args;
  OvQArgTable table;
};

/// The visible rows by name, in order.
QStringList shownRows(const OvQArgTable &table)
{
  QStringList names;
  for (int row = 0; row < table.rowCount(); ++row)
    if (!table.isRowHidden(row))
      names << table.rowText(row);
  return names;
}

// Marks are listed for hidden rows as well, so a test can tell a mark that was kept from one that
// is merely out of sight.
QStringList markedRows(const OvQArgTable &table)
{
  QStringList names;
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.isSeparatorMarked(row))
      names << table.rowText(row);
  return names;
}
} // namespace

TEST_F(ArgTableFilterTest, RunOfSeparatorsMarksTheNextShownRowWhichGrows13Pixels)
{
  fillExample();
  const int a = 0, b = 3, c = 4;
  // Limit 1 hides b with its priority 3, so the run of two separators passes over it to c. The two
  // together give one mark and one growth in height.
  table.filterRows(1, QString(), false);
  EXPECT_EQ(shownRows(table), (QStringList{"a", "c"}));
  EXPECT_EQ(markedRows(table), QStringList{"c"});
  // A marked row holds "1" in its separator column; an unmarked one has a null text there.
  EXPECT_EQ(table.cellText(c, OvQArgTable::SEPARATOR_COLUMN), QStringLiteral("1"));
  EXPECT_TRUE(table.cellText(a, OvQArgTable::SEPARATOR_COLUMN).isNull());
  EXPECT_EQ(table.rowHeight(c), table.rowHeight(a) + OvQArgTable::SEPARATOR_MARK_HEIGHT);
  EXPECT_EQ(table.visibleRowCount(), 2);

  // With b shown again the mark moves up to it, and c must lose both its mark and its extra
  // height.
  table.filterRows(4, QString(), false);
  EXPECT_EQ(shownRows(table), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(markedRows(table), QStringList{"b"});
  EXPECT_EQ(table.rowHeight(b), table.rowHeight(a) + OvQArgTable::SEPARATOR_MARK_HEIGHT);
  EXPECT_EQ(table.rowHeight(c), table.rowHeight(a));
  EXPECT_EQ(table.maxPriority(), 4);
}

TEST_F(ArgTableFilterTest, SeparatorBeforeTheFirstShownRowMarksNothing)
{
  args = {separator(), intArg("a", 1, 3), intArg("b", 2, 0), separator(), separator()};
  fill(table, args);
  // Limit 0 hides a, which makes b the first shown row: the separator at row 0 has no shown row
  // above it to set apart.
  table.filterRows(0, QString(), false);
  EXPECT_EQ(shownRows(table), QStringList{"b"});
  EXPECT_TRUE(markedRows(table).isEmpty());
  table.filterRows(4, QString(), false);
  EXPECT_EQ(shownRows(table), (QStringList{"a", "b"}));
  EXPECT_TRUE(markedRows(table).isEmpty()) << "trailing separators mark nothing either";
}

TEST_F(ArgTableFilterTest, SectionFilterShowsOneSectionAndNullShowsAll)
{
  // The two lists become rows 0 to 5: a, separator, b, c, separator, d. No separator lies between
  // b and c, so c is never expected among the marked rows.
  std::list<OvConfigArg> first = {intArg("a", 1), separator(), intArg("b", 2)};
  std::list<OvConfigArg> second = {intArg("c", 3), separator(), intArg("d", 4)};
  table.beginUpdate();
  table.addArgs(&first, QStringLiteral("First"));
  table.addArgs(&second, QStringLiteral("Second"));
  table.endUpdate();

  table.filterRows(4, QStringLiteral("Second"), false);
  EXPECT_EQ(shownRows(table), (QStringList{"c", "d"}));
  EXPECT_EQ(markedRows(table), QStringList{"d"});
  // The cursor has to follow the filter, since the rows of the first section are now hidden.
  EXPECT_EQ(table.rowSection(table.currentRow()), QStringLiteral("Second"));

  table.filterRows(4, QStringLiteral("First"), false);
  EXPECT_EQ(shownRows(table), (QStringList{"a", "b"}));
  // The other section's rows keep their marks while hidden.
  EXPECT_EQ(markedRows(table), (QStringList{"b", "d"}));

  table.filterRows(4, QString(), false);
  EXPECT_EQ(shownRows(table), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(markedRows(table), (QStringList{"b", "d"}));
  // A null section searches all of them, and the row found counts the separators: d is the sixth
  // row, so 5. Naming the wrong section gives -1 even though the name exists.
  EXPECT_EQ(table.findRow(QStringLiteral("d"), QString()), 5);
  EXPECT_EQ(table.findRow(QStringLiteral("d"), QStringLiteral("First")), -1);
}

TEST_F(ArgTableFilterTest, FilteringSelectsTheFirstShownRowAndAnnouncesItsTexts)
{
  OvConfigArg speed("speed", 1.5, "how fast", 0.0, 10.0);
  speed.setConfigPriority(1);
  // Limit 2 below hides the first parameter with its priority 4, so the first shown row is row 1.
  args = {intArg("hidden", 1, 4), speed};
  fill(table, args, QStringLiteral("Motion"));
  QSignalSpy selected(&table, &OvQArgTable::argSelected);
  table.filterRows(2, QString(), true);
  // Exactly one signal per filtering, although cursor and selection both change.
  ASSERT_EQ(selected.count(), 1);
  const QList<QVariant> texts = selected.takeFirst();
  EXPECT_EQ(texts[0].toString(), QStringLiteral("speed"));
  EXPECT_EQ(texts[1].toString(), QStringLiteral("how fast"));
  EXPECT_EQ(texts[2].toString(), QStringLiteral("Double"));
  EXPECT_EQ(texts[3].toString(), QStringLiteral("Intermediate"));
  EXPECT_EQ(texts[4].toString(), QStringLiteral("Motion"));
  EXPECT_EQ(table.currentRow(), 1);
  EXPECT_EQ(table.currentColumn(), static_cast<int>(OvQArgTable::VALUE_COLUMN));
  EXPECT_EQ(table.selectedRow(), 1);

  // Without editing, the cursor lands in the name column instead of the value column. Limit 4 also
  // brings row 0 back as the first shown row.
  table.setEditable(false);
  table.filterRows(4, QString(), false);
  EXPECT_EQ(table.currentRow(), 0);
  EXPECT_EQ(table.currentColumn(), static_cast<int>(OvQArgTable::NAME_COLUMN));
  EXPECT_FALSE(table.isEditing()) << "no editor while the table is not editable";
}

TEST_F(ArgTableFilterTest, ShowingNoRowClearsTheSelectionOnce)
{
  fillExample();
  table.filterRows(4, QString(), false);
  ASSERT_EQ(table.selectedRow(), 0);
  QSignalSpy cleared(&table, &OvQArgTable::argSelectionCleared);
  QSignalSpy selected(&table, &OvQArgTable::argSelected);
  // A section that matches nothing hides each row, so the selection goes to -1 and is announced
  // once. Filtering the same way again finds nothing selected and stays silent.
  table.filterRows(4, QStringLiteral("No such section"), false);
  EXPECT_TRUE(shownRows(table).isEmpty());
  EXPECT_EQ(cleared.count(), 1);
  EXPECT_EQ(table.selectedRow(), -1);
  table.filterRows(4, QStringLiteral("No such section"), false);
  EXPECT_EQ(cleared.count(), 1);

  // A table that never had a selection has none to clear, so no signal is expected.
  OvQArgTable empty;
  QSignalSpy emptyCleared(&empty, &OvQArgTable::argSelectionCleared);
  empty.filterRows(4, QString(), false);
  EXPECT_EQ(emptyCleared.count(), 0);
  // This spy watches the first table and was set up after its first filtering, so it shows that
  // hiding all rows announced no new selection.
  EXPECT_EQ(selected.count(), 0);
}

TEST_F(ArgTableFilterTest, CursorOnASeparatorMovesToTheNextRowOrBack)
{
  // Before the first filtering every row is shown, separators included.
  args = {intArg("a", 1), separator(), intArg("b", 2), separator(), separator()};
  fill(table, args);
  // From the separator at row 1 the cursor goes on to b at row 2. Rows 3 and 4 have only
  // separators at or after them, so it turns back to b.
  const struct
  {
    int row;
    int expected;
  } cases[] = {{1, 2}, {3, 2}, {4, 2}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.row);
    // Each case starts from row 0, so the result does not depend on where the previous case left
    // the cursor.
    table.setCurrentCell(0, OvQArgTable::NAME_COLUMN);
    table.setCurrentCell(c.row, OvQArgTable::NAME_COLUMN);
    EXPECT_EQ(table.currentRow(), c.expected);
    EXPECT_EQ(table.currentColumn(), static_cast<int>(OvQArgTable::NAME_COLUMN));
  }

  std::list<OvConfigArg> only = {separator(), separator()};
  OvQArgTable separators;
  fill(separators, only);
  separators.setCurrentCell(1, OvQArgTable::NAME_COLUMN);
  EXPECT_EQ(separators.currentRow(), 1) << "with nowhere to go the cursor stays";
}

TEST_F(ArgTableFilterTest, ModifiedStateSignalsOnlyChangesAndClearsEveryMark)
{
  fillExample();
  table.filterRows(4, QString(), false);
  QSignalSpy changed(&table, &OvQArgTable::modificationChanged);
  // The table is unmodified already, so setting the same state must not signal.
  table.setModified(false);
  EXPECT_EQ(changed.count(), 0);

  // An edit in the open editor of the current row's value.
  ASSERT_EQ(table.currentRow(), 0);
  // Filtering made row 0 current and thereby opened its editor, so the test needs no click.
  ASSERT_TRUE(table.isEditing());
  QLineEdit *editor = qobject_cast<QLineEdit *>(table.cellWidget(0, OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("42"));
  // The row is marked while its editor is still open; the text does not have to reach the cell
  // first.
  EXPECT_TRUE(table.isRowModified(0));
  EXPECT_EQ(table.cellText(0, OvQArgTable::MODIFIED_COLUMN), QStringLiteral("true"));
  EXPECT_TRUE(table.isModified());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.takeFirst()[0].toBool());
  table.setModified(true);
  EXPECT_EQ(changed.count(), 0);

  // Moving on closes the editor; the value stays in its cell.
  table.makeRowCurrent(4);
  EXPECT_EQ(table.cellText(0, OvQArgTable::VALUE_COLUMN), QStringLiteral("42"));
  auto *valueItem = dynamic_cast<OvQTableEditItem *>(table.item(0, OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(valueItem, nullptr);
  // The value's item keeps a mark of its own next to the one in the row's modified column, and
  // both have to be cleared.
  EXPECT_TRUE(valueItem->isModified());

  // One call resets the table's state, the row's text and the item's mark, with a single signal.
  table.setModified(false);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_FALSE(changed.takeFirst()[0].toBool());
  EXPECT_FALSE(table.isRowModified(0));
  EXPECT_TRUE(table.cellText(0, OvQArgTable::MODIFIED_COLUMN).isNull());
  EXPECT_FALSE(valueItem->isModified());
}

TEST_F(ArgTableFilterTest, ColumnsAreFittedUpTo200PixelsAndHiddenOnesAreEmpty)
{
  TestIconFolders icons;
  for (const char *file : {"important.png", "normal.png", "detailed.png", "expert.png", "factory.png"})
    icons.addIcon(QStringLiteral("priority/"), QString::fromLatin1(file));
  icons.use(TestIconFolders::FIRST);
  OvQArgTable iconTable;
  // 400 letters need more room than the widest column allowed, so the name column must end exactly
  // at the limit.
  const QByteArray longName(400, 'n');
  std::list<OvConfigArg> longArgs = {intArg(longName.constData(), 7, 0, 0, 10), intArg("short", 1, 2)};
  fill(iconTable, longArgs);
  iconTable.filterRows(4, QString(), false);

  // The return value is the sum of the column widths; hidden columns add nothing because Qt
  // reports their width as 0.
  const int total = iconTable.adjustColumns();
  int sum = 0;
  for (int column = 0; column < OvQArgTable::COLUMN_COUNT; ++column)
  {
    SCOPED_TRACE(column);
    EXPECT_LE(iconTable.columnWidth(column), OvQArgTable::MAX_COLUMN_WIDTH);
    sum += iconTable.columnWidth(column);
  }
  EXPECT_EQ(total, sum);
  EXPECT_EQ(iconTable.columnWidth(OvQArgTable::NAME_COLUMN), OvQArgTable::MAX_COLUMN_WIDTH);
  EXPECT_EQ(iconTable.columnWidth(OvQArgTable::PRIORITY_ICON_COLUMN), TestIconFolders::ICON_SIZE + 1);
  for (int column : {0, 1, 7, 8, 9, 10, 11})
    EXPECT_EQ(iconTable.columnWidth(column), 0) << column;
  EXPECT_EQ(TestIconFolders::colorOf(iconTable.priorityPixmap(2)), TestIconFolders::color(TestIconFolders::FIRST));

  // Showing a hidden column must give it a usable width at once, without another adjustColumns.
  iconTable.setColumnVisible(OvQArgTable::DEFAULT_COLUMN, true);
  EXPECT_GT(iconTable.columnWidth(OvQArgTable::DEFAULT_COLUMN), 0);
  iconTable.setColumnVisible(OvQArgTable::DEFAULT_COLUMN, false);
  EXPECT_EQ(iconTable.columnWidth(OvQArgTable::DEFAULT_COLUMN), 0);
  EXPECT_TRUE(iconTable.isColumnHidden(OvQArgTable::DEFAULT_COLUMN));
}

TEST_F(ArgTableFilterTest, MarkedRowIsDrawnWithTheLineAboveAndItsEditorMovedDown)
{
  fillExample();
  table.resize(400, 300);
  table.show();
  // The table has to be shown and its pending events handled before positions and pixels can be
  // relied on.
  deliverPostedEvents();
  table.filterRows(1, QString(), true);
  table.adjustColumns();
  const int c = 4;
  ASSERT_TRUE(table.isSeparatorMarked(c));

  // The line across the marked row at 10 to 13 pixels from its top; the
  // unmarked row has none at the same place.
  const QImage image = table.viewport()->grab().toImage();
  QStyleOptionViewItem option;
  // The color is worked out from the table's own palette and state, so it can be compared with the
  // drawn pixels.
  option.initFrom(&table);
  auto *delegate = qobject_cast<OvQArgTableDelegate *>(table.itemDelegate());
  ASSERT_NE(delegate, nullptr);
  const QColor lineColor = delegate->separatorColor(option);
  const int x = table.columnViewportPosition(OvQArgTable::MIN_COLUMN) + 5;
  // One pixel below the line's top edge, and five in from the column's left edge, so the sample
  // falls inside the line and off the column border.
  const int lineY = table.rowViewportPosition(c) + OvQArgTable::SEPARATOR_LINE_TOP + 1;
  EXPECT_EQ(image.pixelColor(x, lineY).rgb(), lineColor.rgb());
  EXPECT_NE(image.pixelColor(x, table.rowViewportPosition(0) + OvQArgTable::SEPARATOR_LINE_TOP + 1).rgb(),
            lineColor.rgb());

  table.makeRowCurrent(c);
  QWidget *editor = table.cellWidget(c, OvQArgTable::VALUE_COLUMN);
  ASSERT_NE(editor, nullptr);
  // The editor must start below the band that holds the line, or it would cover it, and still end
  // within the taller row.
  EXPECT_GE(editor->geometry().top(), table.rowViewportPosition(c) + OvQArgTable::SEPARATOR_MARK_HEIGHT);
  EXPECT_LE(editor->geometry().bottom(), table.rowViewportPosition(c) + table.rowHeight(c));
}

TEST_F(ArgTableFilterTest, RemovingAllRowsClearsTheSelectionAndForgetsHiddenRows)
{
  fillExample();
  // Limit 0 leaves a and c shown and selects a, so removing the rows has a selection to clear.
  table.filterRows(0, QString(), false);
  QSignalSpy cleared(&table, &OvQArgTable::argSelectionCleared);
  table.beginUpdate();
  EXPECT_TRUE(table.isUpdating());
  table.removeAllRows();
  // removeAllRows within an update must not end the update begun by the caller; only endUpdate
  // does.
  EXPECT_TRUE(table.isUpdating());
  EXPECT_EQ(table.rowCount(), 0);
  EXPECT_EQ(cleared.count(), 1);
  // Priority 4 lies above the last limit of 0, yet the row is shown: a limit takes effect when
  // filterRows runs, not when rows are added.
  std::list<OvConfigArg> again = {intArg("x", 1, 4)};
  table.addArgs(&again, QStringLiteral("Main"));
  table.endUpdate();
  EXPECT_FALSE(table.isUpdating());
  EXPECT_FALSE(table.isRowHidden(0));
  EXPECT_FALSE(table.isSeparatorMarked(0));
}
