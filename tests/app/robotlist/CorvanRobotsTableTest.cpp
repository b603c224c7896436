// The robots table: rows by name, the clicked robot made current, and the
// current robot moved to a neighbour when its row goes, and only then.

#include "CorvanRobotsTable.h"

#include "QtMessageCapture.h"
#include "TestRobotFleet.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// Runs a robots table on screen against a fleet of test robots and compares two things: the
// table's rows and the current robot id held by OvQEnv. Robots added to the fleet before
// makeTable() are picked up when the table is built, and later ones reach it through the fleet's
// announcements. A cell chosen in the table travels the other way, into OvQEnv, where current()
// reads it. The tests that loop over cases build a fleet and a table of their own, so that each
// case starts from fresh rows.
class RobotsTableTest : public ::testing::Test
{
protected:
  // Call it after adding the robots that should be listed from the start. The table is shown at a
  // fixed size so that click() finds the cell inside the viewport.
  void makeTable()
  {
    table = std::make_unique<CorvanRobotsTable>(nullptr, "robotsTable");
    table->resize(300, 200);
    table->show();
  }
  /// The names of the rows, top to bottom.
  QStringList names() const
  {
    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
      result << table->item(row, CorvanRobotsTable::COLUMN_NAME)->text();
    return result;
  }
  /// Clicks the name cell of the robot's row.
  void click(int robotId)
  {
    const int row = table->findRow(robotId);
    // A failed assertion here leaves only this helper; the calling test goes on and fails at its
    // next check of the current robot.
    ASSERT_GE(row, 0);
    // The rectangle is in viewport coordinates, so the click has to go to the viewport and not to
    // the table widget.
    const QRect cell = table->visualItemRect(table->item(row, CorvanRobotsTable::COLUMN_NAME));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), cell.center());
  }
  static int current() { return OvQEnv::getIt()->getCurrentRobotId(); }

  TestRobotFleet fleet;
  // Declared after the fleet so that it is destroyed first, while the robots it lists still exist.
  std::unique_ptr<CorvanRobotsTable> table;
};
} // namespace

TEST_F(RobotsTableTest, RobotsConnectedAsBThenAGiveRowsAThenBAndAClickMakesTheRobotCurrent)
{
  makeTable();
  fleet.add(401, QStringLiteral("b"));
  fleet.add(402, QStringLiteral("a"));

  EXPECT_EQ(names(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  // 402 was added second but its name sorts first, so the ids must move together with the names.
  EXPECT_EQ(table->robotIdAt(0), 402);
  EXPECT_EQ(table->robotIdAt(1), 401);

  click(402);
  EXPECT_EQ(current(), 402);
  click(401);
  EXPECT_EQ(current(), 401);
}

TEST_F(RobotsTableTest, ItStartsWithTheInitializedRobotsAndAddsEachConnectedRobotOnce)
{
  fleet.add(411, QStringLiteral("zeta"));
  fleet.add(412, QStringLiteral("alpha"));
  // Not initialized, so it is missing from the starting rows.
  fleet.add(413, QStringLiteral("waiting"), false, false);
  makeTable();
  EXPECT_EQ(names(), QStringList({QStringLiteral("alpha"), QStringLiteral("zeta")}));

  // A robot already listed is not listed again; one that drops keeps its
  // row; an uninitialized one gets its row once it connects.
  fleet.disconnect(411);
  fleet.connect(411);
  fleet.connect(413);
  fleet.disconnect(412);

  EXPECT_EQ(names(), QStringList({QStringLiteral("alpha"), QStringLiteral("waiting"), QStringLiteral("zeta")}));
}

TEST_F(RobotsTableTest, WhenARowGoesTheNearestConnectedRobotAtOrAboveItsPlaceBecomesCurrent)
{
  struct Case
  {
    const char *what;
    int removed;                   // of a (421), b (422), c (423), all current before
    std::vector<int> disconnected; // robots that dropped but keep their rows
    int expectedCurrent;
  };
  // With rows a, b, c, removing b (row 1) moves c into row 1, and c becomes current. If c has
  // dropped, the search goes up to row 0 and finds a. Removing c leaves nothing at row 2, so b
  // above it is taken. With no connected robot left the id becomes 0.
  const Case cases[] = {
      {"the middle row: the robot moving into it", 422, {}, 423},
      {"the last row: the robot above", 423, {}, 422},
      {"the first row: the robot moving into it", 421, {}, 422},
      {"a dropped robot moving in is passed for the one above", 422, {423}, 421},
      {"no connected robot left", 421, {422, 423}, 0},
  };
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    TestRobotFleet local;
    // Added out of name order, so that the rows come from sorting and not from the order of
    // arrival.
    local.add(423, QStringLiteral("c"));
    local.add(421, QStringLiteral("a"));
    local.add(422, QStringLiteral("b"));
    CorvanRobotsTable other(nullptr, "robotsTable");
    other.resize(300, 200);
    other.show();
    ASSERT_EQ(other.robotIdAt(1), 422);
    // The operator chose the robot in the table.
    other.setCurrentCell(other.findRow(test.removed), CorvanRobotsTable::COLUMN_NAME);
    ASSERT_EQ(current(), test.removed);
    // Dropped only after the choice was made. Their rows stay, which is why two rows remain after
    // the removal in every case.
    for (int robotId : test.disconnected)
      local.disconnect(robotId);

    local.remove(test.removed);

    EXPECT_EQ(other.findRow(test.removed), -1);
    EXPECT_EQ(other.rowCount(), 2);
    EXPECT_EQ(current(), test.expectedCurrent);
  }
}

TEST_F(RobotsTableTest, AnotherRobotsShutdownLeavesTheCurrentRobotWhereverItsRowWas)
{
  struct Case
  {
    const char *what;
    int current; // of a (425), b (426), c (427)
    int removed; // of those and the unlisted u (428)
  };
  const Case cases[] = {
      {"a row above the current robot's", 427, 425},
      {"a row below the current robot's", 425, 427},
      {"the row next to the current robot's", 425, 426},
      {"a robot without a row", 426, 428},
  };
  for (const Case &test : cases)
  {
    SCOPED_TRACE(test.what);
    TestRobotFleet local;
    local.add(425, QStringLiteral("a"));
    local.add(426, QStringLiteral("b"));
    local.add(427, QStringLiteral("c"));
    // Uninitialized, so it is in the fleet but has no row: four robots, three rows.
    local.add(428, QStringLiteral("u"), false, false);
    CorvanRobotsTable other(nullptr, "robotsTable");
    other.resize(300, 200);
    other.show();
    ASSERT_EQ(other.rowCount(), 3);
    other.setCurrentCell(other.findRow(test.current), CorvanRobotsTable::COLUMN_NAME);
    ASSERT_EQ(current(), test.current);

    local.remove(test.removed);

    EXPECT_EQ(current(), test.current);
    EXPECT_EQ(other.findRow(test.removed), -1);
    // The table's own current cell must follow too: when 425 goes, 427 moves from row 2 to row 1
    // and has to stay the current row.
    EXPECT_EQ(other.robotIdAt(other.currentRow()), test.current);
  }
}

TEST_F(RobotsTableTest, TheCurrentRobotGoingWithoutARowLeavesNoRobotCurrent)
{
  // The current robot was never listed: there is no place to look near.
  fleet.add(431, QStringLiteral("listed"));
  fleet.add(432, QStringLiteral("never initialized"), false, false);
  makeTable();
  // Set directly, because a robot without a row cannot be clicked.
  OvQEnv::getIt()->setCurrentRobotId(432);

  fleet.remove(432);

  EXPECT_EQ(table->rowCount(), 1);
  // The listed robot is connected, yet it is not taken as a substitute.
  EXPECT_EQ(current(), 0);
}

TEST_F(RobotsTableTest, ACellMadeCurrentWhileTheTableAddsARowChoosesNoRobot)
{
  fleet.add(441, QStringLiteral("m"));
  makeTable();
  OvQEnv::getIt()->setCurrentRobotId(441);
  // The sort that follows the new row moves the rows; a cell chosen in the
  // middle of it is the table's doing, not the operator's.
  QObject::connect(table->model(), &QAbstractItemModel::layoutChanged, table.get(), [&] {
    // The signal can arrive while the new robot's id cannot be found yet; findRow() then gives -1
    // and no cell is chosen.
    const int row = table->findRow(442);
    if (row >= 0)
      table->setCurrentCell(row, CorvanRobotsTable::COLUMN_NAME);
  });

  // "a" sorts before "m", so the new row has to move above the current robot's.
  fleet.add(442, QStringLiteral("a"));

  ASSERT_EQ(table->rowCount(), 2);
  // Shows that the handler did move the current cell; without this the next check could pass with
  // nothing having happened.
  EXPECT_EQ(table->currentRow(), table->findRow(442));
  EXPECT_EQ(current(), 441);
}

TEST_F(RobotsTableTest, TheIdColumnIsHiddenUntilShownAndShownColumnsFitUpTo200Pixels)
{
  fleet.add(451, QStringLiteral("short"));
  makeTable();
  EXPECT_TRUE(table->isColumnHidden(CorvanRobotsTable::COLUMN_ID));
  // Qt reports a width of 0 for a hidden column.
  EXPECT_EQ(table->columnWidth(CorvanRobotsTable::COLUMN_ID), 0);
  const int shortWidth = table->columnWidth(CorvanRobotsTable::COLUMN_NAME);
  EXPECT_GT(shortWidth, 10);
  EXPECT_LE(shortWidth, 200);

  // Eighty wide letters need far more than 200 pixels, so the limit decides the width.
  fleet.add(452, QString(80, QLatin1Char('W')));
  EXPECT_EQ(table->columnWidth(CorvanRobotsTable::COLUMN_NAME), 200);

  table->setColumnShown(CorvanRobotsTable::COLUMN_ID, true);
  EXPECT_FALSE(table->isColumnHidden(CorvanRobotsTable::COLUMN_ID));
  EXPECT_GT(table->columnWidth(CorvanRobotsTable::COLUMN_ID), 10);

  table->setColumnShown(CorvanRobotsTable::COLUMN_ID, false);
  table->setColumnShown(CorvanRobotsTable::COLUMN_ID, false);
  EXPECT_TRUE(table->isColumnHidden(CorvanRobotsTable::COLUMN_ID));
  EXPECT_EQ(table->columnWidth(CorvanRobotsTable::COLUMN_ID), 0);
  // Hidden twice, it is shown by one call.
  table->setColumnShown(CorvanRobotsTable::COLUMN_ID, true);
  EXPECT_FALSE(table->isColumnHidden(CorvanRobotsTable::COLUMN_ID));
}

TEST_F(RobotsTableTest, CellsAreReadOnlyAndTheHeaderNamesTheRobots)
{
  fleet.add(461, QStringLiteral("r"));
  makeTable();

  EXPECT_EQ(table->horizontalHeaderItem(CorvanRobotsTable::COLUMN_NAME)->text(), QStringLiteral("Robots"));
  EXPECT_FALSE(table->verticalHeader()->isVisible());
  EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
  for (int column : {0, 1})
    EXPECT_FALSE(table->item(0, column)->flags() & Qt::ItemIsEditable);
}

TEST_F(RobotsTableTest, RowLookupsAnswerMinusOneOrZeroForWhatIsNotThere)
{
  fleet.add(471, QStringLiteral("r"));
  makeTable();
  // Replaces the id cell's item, which the table owns and deletes, with text that does not parse
  // as a number.
  table->setItem(0, CorvanRobotsTable::COLUMN_ID, new QTableWidgetItem(QStringLiteral("x")));

  EXPECT_EQ(table->findRow(999), -1);
  EXPECT_EQ(table->robotIdAt(-1), 0);
  // The table has one row, so row 1 is the first one past the end.
  EXPECT_EQ(table->robotIdAt(1), 0);
  EXPECT_EQ(table->robotIdAt(0), 0) << "a text that is no whole number";
}

TEST_F(RobotsTableTest, ARobotWithoutToolkitIsReportedAndGetsNoRow)
{
  makeTable();
  QtMessageCapture capture;

  // Called directly with an id that was never added to the fleet, so there is no toolkit to look
  // up.
  table->addRobot(998);

  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
}

TEST_F(RobotsTableTest, StoringTheRobotIdSelectsNothing)
{
  fleet.add(481, QStringLiteral("r"));
  makeTable();

  table->setRobotId(481);

  EXPECT_EQ(table->robotId(), 481);
  EXPECT_TRUE(table->selectedItems().isEmpty());
  EXPECT_EQ(current(), 0);
}

TEST_F(RobotsTableTest, TakingTheFocusMakesNoRobotCurrent)
{
  fleet.add(491, QStringLiteral("first"));
  fleet.add(492, QStringLiteral("second"));
  makeTable();
  // A widget receives keyboard focus only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(table.get()));

  // Without dropping the focus first, setFocus() on a table that already has it would cause no
  // focus event.
  table->clearFocus();
  // A Qt item view without a current cell makes one current itself when it gains focus; that must
  // not count as the operator's choice.
  table->setFocus(Qt::TabFocusReason);
  processPostedEvents();

  EXPECT_TRUE(table->hasFocus());
  EXPECT_EQ(current(), 0);
  // A click still chooses.
  click(492);
  EXPECT_EQ(current(), 492);
}
