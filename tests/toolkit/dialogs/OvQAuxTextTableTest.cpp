// The auxiliary text table: the range of items it shows (never past the
// last item), refused ranges, column widths, following the data only while
// shown, rows missing for new items, losing the data, and the server's texts
// shown as plain text.
#include "OvQAuxTextTable.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotAuxTextProducer.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QTableWidgetItem>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TextProducer = CountingProducer<OvQRobotAuxTextProducer>;

/// Auxiliary text data that remembers which items were read.
class RecordingTextData : public OvQRobotAuxTextData
{
public:
  using OvQRobotAuxTextData::OvQRobotAuxTextData;

  QString label(int index) override
  {
    // The index is noted before the base class is asked, so a read outside the items is recorded
    // too.
    myReadIndexes.insert(index);
    return OvQRobotAuxTextData::label(index);
  }
  QString text(int index) override
  {
    myReadIndexes.insert(index);
    return OvQRobotAuxTextData::text(index);
  }

  QSet<int> myReadIndexes;
};

QStringList columnTexts(const QTableWidget &table, int column)
{
  QStringList texts;
  for (int row = 0; row < table.rowCount(); ++row)
  {
    const QTableWidgetItem *cell = table.item(row, column);
    texts << (cell != nullptr ? cell->text() : QStringLiteral("<none>"));
  }
  return texts;
}

QStringList numbered(const QString &prefix, int first, int last)
{
  // Both ends are included: 1 to 3 gives three texts. A last below first gives an empty list.
  QStringList texts;
  for (int i = first; i <= last; ++i)
    texts << prefix + QString::number(i);
  return texts;
}

/// Five items "label i" / "value i" of robot 7, and a table that is not
/// shown unless a test shows it.
class AuxTextTableTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Notifications caused by filling the data are run off here, so a test meets only the changes
    // it makes itself.
    myData.setInitialized(true);
    setItems(5);
    settle();
  }

  void TearDown() override
  {
    // The table goes first, and events left over from it run while the data and its producer still
    // exist.
    myTable.reset();
    settle();
  }

  static void settle()
  {
    processPostedEvents();
    processPostedEvents();
  }

  /// A new count drops the items; each gets its label and value.
  void setItems(int count, const QString &valuePrefix = QStringLiteral("value "))
  {
    // The count has to come first: as it drops the items, labels and values set before it would be
    // lost.
    myData.setCount(count);
    for (int i = 0; i < count; ++i)
    {
      myData.setLabel(i, qPrintable(QStringLiteral("label %1").arg(i)));
      myData.setText(i, qPrintable(valuePrefix + QString::number(i)));
    }
  }

  // Changes the value only. Each test then calls handleDataChanged() or announces the change
  // itself, depending on whether it checks the handler or the way to it.
  void setValue(int index, const QString &value) { myData.setText(index, value.toLatin1().constData()); }

  // An end of -1 leaves that side open, so the defaults show all items. The data is set before the
  // range, because setting the range is what loads the rows.
  void load(int textStart = -1, int textEnd = -1)
  {
    myTable->setTextData(&myData);
    myTable->setTextRange(textStart, textEnd);
  }

  // The order of these members matters: they are destroyed in reverse, the table before the data
  // it shows and the data before the producer it points to.
  TextProducer myProducer;
  RecordingTextData myData{7, &myProducer};
  std::unique_ptr<OvQAuxTextTable> myTable = std::make_unique<OvQAuxTextTable>(nullptr, "auxTable");
};

TEST_F(AuxTextTableTest, StartsAsOneEmptyReadOnlyRowWithoutHeaders)
{
  OvQAuxTextTable &table = *myTable;
  EXPECT_EQ(table.objectName(), QStringLiteral("auxTable"));
  EXPECT_EQ(table.rowCount(), 1);
  EXPECT_EQ(table.columnCount(), 2);
  // The one starting row has no cell items at all, so code that reads a cell must expect null.
  EXPECT_EQ(table.item(0, 0), nullptr);
  EXPECT_TRUE(table.horizontalHeader()->isHidden());
  EXPECT_TRUE(table.verticalHeader()->isHidden());
  EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(table.editTriggers(), QAbstractItemView::NoEditTriggers);
  // The value column starts at 20 pixels, the width that the column test later expects texts to
  // exceed.
  EXPECT_EQ(table.columnWidth(1), 20);
  EXPECT_EQ(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(table.textStart(), -1);
  EXPECT_EQ(table.textEnd(), -1);
  EXPECT_EQ(table.textData(), nullptr);
}

struct RangeCase
{
  int textStart;
  int textEnd;
  int firstShown; // -1: no rows
  int lastShown;
};

TEST_F(AuxTextTableTest, TheRangeChoosesTheItemsAndNeverPassesTheLastOne)
{
  // The last index is 4. Asking for 2 to 9 therefore shows 2 to 4, while a start of 5 lies past
  // the end and leaves no rows.
  const std::vector<RangeCase> cases = {
    {1, 3, 1, 3},   {-1, -1, 0, 4}, {2, -1, 2, 4}, {-1, 2, 0, 2}, {3, 3, 3, 3}, {0, 4, 0, 4},
    // Past the items: cut at the last item, or no rows at all.
    {2, 9, 2, 4},   {-1, 7, 0, 4},  {5, -1, -1, -1}, {6, 8, -1, -1}, {9, 9, -1, -1},
  };
  for (const RangeCase &range : cases)
  {
    SCOPED_TRACE(testing::Message() << "range (" << range.textStart << ", " << range.textEnd << ")");
    // Each case gets a new table, so no rows or range are carried over from the case before.
    myTable = std::make_unique<OvQAuxTextTable>();
    // Cleared so that the reads checked below belong to this range alone. Where no rows are
    // expected, the check's last condition makes any read a failure.
    myData.myReadIndexes.clear();
    QtMessageCapture qt;
    load(range.textStart, range.textEnd);

    // The getters return the range as it was asked for, not as it was cut: 2 to 9 still reads back
    // an end of 9.
    EXPECT_EQ(myTable->textStart(), range.textStart);
    EXPECT_EQ(myTable->textEnd(), range.textEnd);
    const QStringList labels = range.firstShown < 0 ? QStringList() : numbered("label ", range.firstShown, range.lastShown);
    const QStringList values = range.firstShown < 0 ? QStringList() : numbered("value ", range.firstShown, range.lastShown);
    EXPECT_EQ(columnTexts(*myTable, 0), labels);
    EXPECT_EQ(columnTexts(*myTable, 1), values);
    // Only the items shown are read: none beyond the data.
    for (int index : myData.myReadIndexes)
      EXPECT_TRUE(index >= range.firstShown && index <= range.lastShown && range.firstShown >= 0)
        << "item " << index << " was read";
    // Cutting a range at the last item is normal and must stay silent, unlike the refused range in
    // the next test.
    EXPECT_TRUE(qt.messages(QtWarningMsg).isEmpty()) << qPrintable(qt.messages().join('\n'));
  }
}

TEST_F(AuxTextTableTest, AnEndBeforeTheStartIsRefusedAndTheRangeKept)
{
  load(1, 3);
  QtMessageCapture qt;
  // Neither end is -1 and 3 is greater than 1, so the condition fails; the old range and the rows
  // loaded for it must both survive.
  myTable->setTextRange(3, 1);
  EXPECT_TRUE(qt.contains("ASSERT: \"(textStart == -1) || (textEnd == -1) || (textStart <= textEnd)\""));
  EXPECT_EQ(myTable->textStart(), 1);
  EXPECT_EQ(myTable->textEnd(), 3);
  EXPECT_EQ(columnTexts(*myTable, 0), numbered("label ", 1, 3));

  // Without data a range is only kept; the next data is loaded by the next range.
  OvQAuxTextTable fresh;
  fresh.setTextRange(0, 1);
  // The starting row is still there: without data the range is stored but nothing is loaded.
  EXPECT_EQ(fresh.rowCount(), 1);
  EXPECT_EQ(fresh.textEnd(), 1);
}

TEST_F(AuxTextTableTest, TheValueColumnGrowsWithItsTextsUpTo400Pixels)
{
  // One character separates the two: 50 still give a width below the maximum, 51 give the maximum
  // itself.
  const QString value50(50, QLatin1Char('x'));
  const QString value51(51, QLatin1Char('x'));
  load();
  const int shortWidth = myTable->columnWidth(1);
  EXPECT_GT(shortWidth, 20);

  // Shorter values leave the column as wide as it was.
  setValue(0, QStringLiteral("v"));
  // The handler is called directly, because this table is never shown and a hidden table does not
  // follow announcements.
  myTable->handleDataChanged();
  EXPECT_EQ(myTable->columnWidth(1), shortWidth);

  setValue(0, value50);
  myTable->handleDataChanged();
  const int width50 = myTable->columnWidth(1);
  EXPECT_GT(width50, shortWidth);
  EXPECT_LT(width50, OvQAuxTextTable::MAX_COLUMN_WIDTH);

  // The longer text goes into another row while row 0 keeps its 50 characters, so the widest text
  // of the column has to win.
  setValue(2, value51);
  myTable->handleDataChanged();
  EXPECT_EQ(myTable->columnWidth(1), OvQAuxTextTable::MAX_COLUMN_WIDTH);

  // Back to short values: the column stays, and so does the table's width.
  setItems(5);
  myTable->handleDataChanged();
  EXPECT_EQ(myTable->columnWidth(1), OvQAuxTextTable::MAX_COLUMN_WIDTH);
  const int columnsWidth = myTable->columnWidth(0) + myTable->columnWidth(1);
  // The width expected next leaves no room for a vertical scroll bar, so the test first makes sure
  // that none is showing.
  ASSERT_FALSE(myTable->verticalScrollBar()->isVisible());
  EXPECT_EQ(myTable->minimumWidth(), columnsWidth + 2);
  // adjustColumns() returns the plain sum of the column widths; the table's minimum width is 2
  // pixels more.
  EXPECT_EQ(myTable->adjustColumns(), columnsWidth);
}

TEST_F(AuxTextTableTest, ALongLabelMakesItsColumn400PixelsWide)
{
  myData.setLabel(1, QString(60, QLatin1Char('L')).toLatin1().constData());
  load();
  EXPECT_EQ(myTable->columnWidth(0), OvQAuxTextTable::MAX_COLUMN_WIDTH);
  EXPECT_EQ(myTable->minimumWidth(), OvQAuxTextTable::MAX_COLUMN_WIDTH + myTable->columnWidth(1) + 2);

  OvQAuxTextTable empty;
  // Without data there are no texts to measure, and the sum is 0 in spite of the starting row.
  EXPECT_EQ(empty.adjustColumns(), 0);
}

TEST_F(AuxTextTableTest, OnlyAShownTableFollowsTheValues)
{
  load();
  setValue(0, QStringLiteral("changed while hidden"));
  myData.notifyDataChanged();
  settle();
  EXPECT_EQ(myTable->item(0, 1)->text(), QStringLiteral("value 0"));
  EXPECT_TRUE(myProducer.isPaused()) << "nobody observes the data of a hidden table";

  // The test sends no new announcement here: showing the table is enough to bring in the value
  // missed while it was hidden.
  myTable->show();
  ASSERT_TRUE(processEventsUntil([&] { return myTable->item(0, 1)->text() == "changed while hidden"; }));
  EXPECT_FALSE(myProducer.isPaused());
  setValue(1, QStringLiteral("changed while shown"));
  myData.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return myTable->item(1, 1)->text() == "changed while shown"; }));

  myTable->hide();
  // Hiding must undo what showing did: the announced value stays out and the producer pauses
  // again.
  setValue(1, QStringLiteral("hidden again"));
  myData.notifyDataChanged();
  settle();
  EXPECT_EQ(myTable->item(1, 1)->text(), QStringLiteral("changed while shown"));
  EXPECT_TRUE(myProducer.isPaused());
}

TEST_F(AuxTextTableTest, ATableShownBeforeItsDataFollowsTheValues)
{
  // The reverse of the usual order: the table is already visible when the data arrives, so no
  // later show event can start the following.
  myTable->show();
  load();
  setValue(3, QStringLiteral("new"));
  myData.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return myTable->item(3, 1)->text() == "new"; }));
  EXPECT_TRUE(myTable->viewport()->isVisible());
  // The table does not report itself read-only, although its cells cannot be edited; that comes
  // from the edit triggers and the cell flags.
  EXPECT_FALSE(myTable->isReadOnly());
}

TEST_F(AuxTextTableTest, HandleInitializedFollowsNewLabels)
{
  myTable->setTextData(&myData);
  // Disabled on purpose, so that the enabling done by handleInitialized() can be seen.
  myTable->setEnabled(false);
  myTable->handleInitialized();
  EXPECT_TRUE(myTable->isEnabled());
  // No range was set, so the starting range of -1 to -1 loads all five items.
  EXPECT_EQ(columnTexts(*myTable, 0), numbered("label ", 0, 4));

  setItems(3, QStringLiteral("new "));
  myData.notifyLabelsChanged();
  myData.notifyDataChanged();
  // The table is never shown in this test, yet the new count arrives. Rows and values are awaited
  // separately, since they are announced separately.
  ASSERT_TRUE(processEventsUntil([&] { return myTable->rowCount() == 3; }));
  ASSERT_TRUE(processEventsUntil([&] { return columnTexts(*myTable, 1) == numbered("new ", 0, 2); }));
  EXPECT_EQ(columnTexts(*myTable, 0), numbered("label ", 0, 2));
}

TEST_F(AuxTextTableTest, ValuesOfItemsWithoutRowsAreSkippedAndLogged)
{
  setItems(3);
  load();
  // The items grow from three to five without an announcement of new labels, so items 3 and 4 have
  // no rows when the values are handled.
  setItems(5);
  QtMessageCapture qt;
  myTable->handleDataChanged();
  EXPECT_EQ(columnTexts(*myTable, 1), numbered("value ", 0, 2));
  // One message for each item without a row: the handler goes on after the first instead of
  // stopping.
  EXPECT_EQ(qt.count("ASSERT: \"(realRow >= 0) && (realRow < numRows())\""), 2);
  EXPECT_TRUE(qt.contains("OvQAuxTextTable::handleDataChanged() cannot change row = 3 when numRows = 3"));
  EXPECT_TRUE(qt.contains("OvQAuxTextTable::handleDataChanged() cannot change row = 4 when numRows = 3"));
}

TEST_F(AuxTextTableTest, HandlersWithoutDataOnlyWarn)
{
  const std::vector<std::pair<const char *, void (OvQAuxTextTable::*)()>> handlers = {
    {"handleInitialized", &OvQAuxTextTable::handleInitialized},
    {"handleDataChanged", &OvQAuxTextTable::handleDataChanged},
    {"handleLabelsChanged", &OvQAuxTextTable::handleLabelsChanged},
  };
  for (const auto &handler : handlers)
  {
    SCOPED_TRACE(handler.first);
    QtMessageCapture qt;
    (myTable.get()->*handler.second)();
    // Exactly one message, and the starting row stays: each handler must stop at the missing data.
    EXPECT_EQ(qt.count("ASSERT: \"myTextDataPtr\""), 1);
    EXPECT_EQ(myTable->rowCount(), 1);
  }
}

TEST_F(AuxTextTableTest, LosingTheDataEmptiesTheTable)
{
  load();
  // The same data again changes nothing.
  myTable->setTextData(&myData);
  EXPECT_EQ(myTable->rowCount(), 5);

  myTable->setTextData(nullptr);
  // Taking the data away leaves no rows, unlike a new table, which starts with one.
  EXPECT_EQ(myTable->rowCount(), 0);
  EXPECT_EQ(myTable->textData(), nullptr);

  // Data that goes away: the rows go with it even though the guarded
  // pointer reads null by then.
  TextProducer producer;
  auto doomed = std::make_unique<OvQRobotAuxTextData>(8, &producer);
  doomed->setCount(2);
  doomed->setLabel(0, "a");
  doomed->setLabel(1, "b");
  myTable->setTextData(doomed.get());
  myTable->setTextRange(-1, -1);
  ASSERT_EQ(myTable->rowCount(), 2);
  // The signal is connected by hand, so the handler runs during the destruction of the data.
  QObject::connect(doomed.get(), SIGNAL(destroyed()), myTable.get(), SLOT(handleDataDestroyed()));
  // The connection is direct within one thread, so the rows are already gone when reset() returns
  // and no events need to run.
  doomed.reset();
  EXPECT_EQ(myTable->rowCount(), 0);
  EXPECT_EQ(myTable->textData(), nullptr);

  // Another kind of object is no text data.
  QtMessageCapture qt;
  QObject other;
  // An object of another class fails the cast, so it is refused with a message and the table stays
  // without data.
  myTable->setTextData(&other);
  EXPECT_TRUE(qt.contains("ASSERT: \"data != NULL\""));
  EXPECT_EQ(myTable->textData(), nullptr);
}

TEST_F(AuxTextTableTest, ServerTextsAreShownAsPlainText)
{
  myData.setLabel(0, "<b>x</b>");
  myData.setText(0, "<i>y</i> & <a href=\"z\">z</a>");
  load();
  const QTableWidgetItem *label = myTable->item(0, 0);
  const QTableWidgetItem *value = myTable->item(0, 1);
  EXPECT_EQ(label->text(), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(value->text(), QStringLiteral("<i>y</i> & <a href=\"z\">z</a>"));
  for (const QTableWidgetItem *cell : {label, value})
  {
    // The tool tip is markup that reads back as the very text.
    QTextDocument shown;
    shown.setHtml(cell->toolTip());
    // Qt guesses whether a tool tip is rich text. Escaped text that was not recognised as markup
    // would show its escape codes to the operator.
    EXPECT_TRUE(Qt::mightBeRichText(cell->toolTip()));
    EXPECT_EQ(shown.toPlainText(), cell->text());
    EXPECT_FALSE(cell->flags() & Qt::ItemIsEditable);
  }
  // A new value updates its tool tip too.
  setValue(0, QStringLiteral("<u>w</u>"));
  // The handler must renew text and tool tip together, or the tip would keep showing the former
  // value.
  myTable->handleDataChanged();
  QTextDocument shown;
  shown.setHtml(myTable->item(0, 1)->toolTip());
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("<u>w</u>"));
}

} // namespace
