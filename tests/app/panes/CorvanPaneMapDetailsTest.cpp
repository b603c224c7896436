// The details row under the map: the robot box, the tables of the robot's
// auxiliary texts spread over the chosen columns, their context menu, the
// clipboard, and the division of the splitter between map and details.

#include "CorvanPaneMap.h"

#include "OvQAuxTextTable.h"
#include "OvQPopupMenu.h"
#include "OvQRobotBox.h"
#include "OvQScrollView.h"

#include "MapPaneTestSupport.h"
#include "QtMessageCapture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>

#include <utility>

namespace
{
using Range = std::pair<int, int>;

class MapPaneDetailsTest : public MapPaneFixture
{
protected:
  void SetUp() override
  {
    // Set before a pane is made, so each test starts with the robot box and the tables switched
    // on.
    prefs.setDetailsVisible(true);
    prefs.setCustomVisible(true);
  }

  /// A pane for a robot with that many texts, current, with the column
  /// count chosen.
  CorvanPaneMap &paneWithTexts(int textCount, int columnCount, const QSize &size = QSize(600, 400))
  {
    // The old pane goes first, so a test can call this in a loop and no earlier pane reacts to the
    // new robot or column count.
    pane.reset();
    TestCommandedRobot &robot = addRobot(QStringLiteral("Texter"), nullptr, 0, 0, textCount);
    prefs.setCustomColCount(columnCount);
    // The pane has to be built for the robot that has the texts: one built for a robot without
    // texts makes no tables, as a test below shows.
    CorvanPaneMap &mapPane = makePane(idOf(robot), size);
    makeCurrent(idOf(robot));
    return mapPane;
  }

  /// The ranges of the tables that show texts; a table that shows texts
  /// while it should not, or is hidden with texts, fails the test.
  std::vector<Range> shownRanges()
  {
    std::vector<Range> ranges;
    for (OvQAuxTextTable *table : pane->customTables())
    {
      // Text data marks a table as in use. A range is pushed for those alone, in table order, so
      // the result can be compared with the expected columns directly.
      if (table->textData() != nullptr)
      {
        EXPECT_TRUE(table->isVisible());
        ranges.emplace_back(table->textStart(), table->textEnd());
      }
      else
      {
        EXPECT_FALSE(table->isVisible());
      }
    }
    return ranges;
  }

  /// The "Set Columns" entries: the checked one's count (0: none) and the
  /// counts of the enabled ones.
  std::pair<int, std::vector<int>> columnEntries()
  {
    int checked = 0;
    std::vector<int> enabled;
    const QList<QAction *> actions = pane->columnsMenu()->actions();
    for (int i = 0; i < actions.size(); ++i)
    {
      // The entry at index i stands for i + 1 columns, and its text says so.
      EXPECT_EQ(actions.at(i)->text(), QString::number(i + 1));
      if (actions.at(i)->isChecked())
      {
        // A count found earlier would still be in checked here, so anything but 0 means a second
        // checked entry.
        EXPECT_EQ(checked, 0) << "two entries checked";
        checked = i + 1;
      }
      if (actions.at(i)->isEnabled())
        enabled.push_back(i + 1);
    }
    return {checked, enabled};
  }

  // Counts start at 1: three columns are the action at index 2.
  QAction *columnsEntry(int count) { return pane->columnsMenu()->actions().at(count - 1); }
};
} // namespace

TEST_F(MapPaneDetailsTest, TextsAreSpreadOverTheChosenColumnsWithoutAnEmptyOrInvertedTable)
{
  struct Case
  {
    int texts;
    int columns;
    std::vector<Range> ranges;
    std::vector<int> enabledEntries;
  };
  // An entry is enabled while there is at least one text per column: two texts enable 1 and 2, and
  // five or more enable all five.
  const std::vector<int> all = {1, 2, 3, 4, 5};
  // The rows per table are texts / columns rounded to the nearest whole number, halves up, and the
  // last table takes the rest. 7 in 3 is 2.33, so 2, 2 and 3 rows; 8 in 3 is 2.67, so 3, 3 and 2;
  // 10 in 4 is 2.5, so 3, 3, 3 and 1. Two texts in five columns use only two tables.
  const std::vector<Case> cases = {
      {7, 3, {{0, 1}, {2, 3}, {4, 6}}, all},
      {8, 3, {{0, 2}, {3, 5}, {6, 7}}, all},
      {2, 5, {{0, 0}, {1, 1}}, {1, 2}},
      {1, 3, {{0, 0}}, {1}},
      {5, 1, {{0, 4}}, all},
      {10, 4, {{0, 2}, {3, 5}, {6, 8}, {9, 9}}, all},
      // Two rows each fill only three of four tables: three are used.
      {6, 4, {{0, 1}, {2, 3}, {4, 5}}, all},
      {8, 5, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}, all},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testing::Message() << testCase.texts << " texts in " << testCase.columns << " columns");
    CorvanPaneMap &mapPane = paneWithTexts(testCase.texts, testCase.columns);

    // Five tables exist whatever the column count; the count decides how many of them show texts.
    ASSERT_EQ(mapPane.customTables().size(), 5);
    EXPECT_EQ(shownRanges(), testCase.ranges);
    EXPECT_EQ(mapPane.shownTableCount(), static_cast<int>(testCase.ranges.size()));
    const auto entries = columnEntries();
    // The checked entry follows the tables in use, not the stored preference: 6 texts in 4 columns
    // check entry 3.
    EXPECT_EQ(entries.first, static_cast<int>(testCase.ranges.size()));
    EXPECT_EQ(entries.second, testCase.enabledEntries);
    // Each table shows its own items: the first row is the range's start.
    for (size_t i = 0; i < testCase.ranges.size(); ++i)
    {
      OvQAuxTextTable *table = mapPane.customTables().at(static_cast<int>(i));
      // Both ends of a range belong to it, hence the + 1: {4, 6} has three rows.
      ASSERT_EQ(table->rowCount(), testCase.ranges[i].second - testCase.ranges[i].first + 1);
      EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Label %1").arg(testCase.ranges[i].first));
      EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("value %1").arg(testCase.ranges[i].first));
    }
  }
}

TEST_F(MapPaneDetailsTest, ARobotWithoutTextsHidesAndEmptiesEveryTable)
{
  CorvanPaneMap &mapPane = paneWithTexts(4, 2);
  TestCommandedRobot &silent = addRobot(QStringLiteral("Silent"), nullptr);
  // paneWithTexts() returns only the pane, so the id of its robot is taken from the environment
  // before the switch.
  const int texterId = OvQEnv::getIt()->getCurrentRobotId();
  ASSERT_EQ(mapPane.shownTableCount(), 2);

  makeCurrent(idOf(silent));

  EXPECT_EQ(mapPane.shownTableCount(), 0);
  EXPECT_TRUE(shownRanges().empty());
  // With no table shown the copy still replaces the clipboard, with an empty text.
  mapPane.handleCopyAllCells();
  EXPECT_EQ(QApplication::clipboard()->text(), QString());

  makeCurrent(texterId);

  // The four texts are back in two tables of two rows; the tables were only hidden and emptied.
  EXPECT_EQ(shownRanges(), (std::vector<Range>{{0, 1}, {2, 3}}));
}

TEST_F(MapPaneDetailsTest, APaneBuiltForARobotWithoutTextsHasOnlyTheRobotBox)
{
  TestCommandedRobot &silent = addRobot(QStringLiteral("Silent"), nullptr);
  CorvanPaneMap &mapPane = makePane(idOf(silent));
  makeCurrent(idOf(silent));

  ASSERT_NE(mapPane.robotBox(), nullptr);
  EXPECT_TRUE(mapPane.robotBox()->isVisible());
  // Unlike a switch to such a robot, which keeps the tables hidden, building the pane for it makes
  // neither tables nor their menu.
  EXPECT_TRUE(mapPane.customTables().isEmpty());
  EXPECT_EQ(mapPane.bottomPopup(), nullptr);
  EXPECT_EQ(mapPane.shownTableCount(), 0);
}

TEST_F(MapPaneDetailsTest, SetColumnsEntriesChooseTheColumnCountOfThePreferences)
{
  CorvanPaneMap &mapPane = paneWithTexts(6, 1);
  QSignalSpy prefsChanged(&prefs, SIGNAL(prefsChanged()));

  // 6 texts over 3 columns give two rows each, and the preferences report one change.
  columnsEntry(3)->trigger();

  EXPECT_EQ(prefs.customColCount(), 3);
  EXPECT_EQ(prefsChanged.count(), 1);
  EXPECT_EQ(shownRanges(), (std::vector<Range>{{0, 1}, {2, 3}, {4, 5}}));
  EXPECT_EQ(columnEntries().first, 3);

  // The count in use again: the preferences do not change, the entry stays
  // checked.
  columnsEntry(3)->trigger();

  // The count stays at the one change from before. Triggering a checked entry could also uncheck
  // it, so its mark is looked at again.
  EXPECT_EQ(prefsChanged.count(), 1);
  EXPECT_EQ(columnEntries().first, 3);
  EXPECT_EQ(mapPane.shownTableCount(), 3);

  QtMessageCapture messages;
  // Ids of the column entries start at 100. One below is reported by the assert and leaves the
  // preference at 3.
  mapPane.handleBottomPopupActivated(99);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"id >= 100\"")));
  EXPECT_EQ(prefs.customColCount(), 3);
}

TEST_F(MapPaneDetailsTest, CopyingPutsCellsOnTheClipboard)
{
  CorvanPaneMap &mapPane = paneWithTexts(3, 2);
  // 3 texts in 2 columns are 1.5, rounded to 2 rows, so the second table holds only text 2.
  ASSERT_EQ(shownRanges(), (std::vector<Range>{{0, 1}, {2, 2}}));

  mapPane.handleCopyAllCells();
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("Label 0\tvalue 0\nLabel 1\tvalue 1\nLabel 2\tvalue 2\n"));

  // The current cell of the table that has the focus.
  mapPane.activateWindow();
  // A widget gets the keyboard focus only in an active window, so the test waits for that before
  // it sets the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mapPane));
  OvQAuxTextTable *second = mapPane.customTables().at(1);
  second->setFocus();
  ASSERT_TRUE(processEventsUntil([second] { return second->hasFocus(); }));
  // Row 0, column 1 of the second table is the value of text 2; column 0 would be its label.
  second->setCurrentCell(0, 1);
  mapPane.handleCopyCurrentCell();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("value 2"));

  // Hidden tables are not copied.
  prefs.setCustomVisible(false);
  mapPane.handleCopyAllCells();
  EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST_F(MapPaneDetailsTest, ReleasingTheRightButtonOnATableOpensTheTablesMenu)
{
  CorvanPaneMap &mapPane = paneWithTexts(3, 1);
  OvQAuxTextTable *table = mapPane.customTables().at(0);
  QWidget *opened = nullptr;
  // The menu runs its own loop: it is looked at and closed from there.
  QTimer::singleShot(0, [&opened] {
    opened = QApplication::activePopupWidget();
    // Nothing is open if the release did not bring up a menu; opened then stays null and the
    // comparison below fails.
    if (opened != nullptr)
      opened->close();
  });

  const QPoint pixel(5, 5);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pixel), QPointF(table->viewport()->mapToGlobal(pixel)),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  // Sent to the viewport, where an item view receives its mouse events. The timer had to be set
  // before this call, which returns only after the menu is closed.
  QCoreApplication::sendEvent(table->viewport(), &release);

  EXPECT_EQ(opened, mapPane.bottomPopup());
  QStringList entries;
  for (QAction *action : mapPane.bottomPopup()->actions())
    entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(entries, (QStringList{"Copy", "Copy Table", "-", "Set Columns"}));
}

TEST_F(MapPaneDetailsTest, HidingTheDetailsStoresTheDivisionSoShowingThemRestoresIt)
{
  CorvanPaneMap &mapPane = paneWithTexts(2, 2);
  QSplitter *splitter = mapPane.splitter();
  ASSERT_EQ(splitter->sizes().size(), 2);
  EXPECT_GE(splitter->sizes().at(1), 2);
  splitter->setSizes({200, 150});
  processPostedEvents();
  // Read back instead of assuming 200 and 150, because a splitter adapts the sizes it is given to
  // its own height.
  const QList<int> chosen = splitter->sizes();

  prefs.setDetailsVisible(false);
  prefs.setCustomVisible(false);

  // With the robot box and the tables both hidden the area shrinks to one pixel or none.
  EXPECT_LE(splitter->sizes().at(1), 1);
  EXPECT_FALSE(mapPane.robotBox()->isVisible());
  // The division stored is the one from before the area shrank; storing the shrunk one would leave
  // nothing to restore.
  EXPECT_EQ(prefs.mapSplitterSizes(), chosen);

  prefs.setDetailsVisible(true);

  // One of the two parts is enough to bring the area back at its old size.
  EXPECT_EQ(splitter->sizes(), chosen);
  EXPECT_TRUE(mapPane.robotBox()->isVisible());

  mapPane.saveState();
  EXPECT_EQ(prefs.mapSplitterSizes(), splitter->sizes());
}

TEST_F(MapPaneDetailsTest, TheAreaGrowsForARowOfMoreTextsButKeepsALowerDivisionTheOperatorChose)
{
  TestCommandedRobot &first = addRobot(QStringLiteral("Three"), nullptr, 0, 0, 3);
  TestCommandedRobot &alike = addRobot(QStringLiteral("AlsoThree"), nullptr, 0, 0, 3);
  TestCommandedRobot &more = addRobot(QStringLiteral("Twelve"), nullptr, 0, 0, 12);
  prefs.setCustomColCount(1);
  CorvanPaneMap &mapPane = makePane(idOf(first), QSize(800, 600));
  makeCurrent(idOf(first));
  QSplitter *splitter = mapPane.splitter();
  QWidget *row = mapPane.detailsScrollView()->widget();
  QScrollBar *down = mapPane.detailsScrollView()->verticalScrollBar();
  EXPECT_FALSE(down->isVisible());
  EXPECT_GE(row->height(), row->sizeHint().height());

  // The operator lowers the area: the row scrolls, whole.
  const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
  // Leaves 40 pixels for the details and gives the rest of the same total to the map.
  splitter->setSizes({total - 40, 40});
  processPostedEvents();
  const QList<int> chosen = splitter->sizes();
  EXPECT_TRUE(down->isVisible());
  // The scroll range is exactly what the viewport cuts off, so the row has kept its height and was
  // not squeezed.
  EXPECT_EQ(down->maximum(), row->height() - mapPane.detailsScrollView()->viewport()->height());

  makeCurrent(idOf(alike));
  // The second robot has as many texts as the first, so nothing asks for more room and the low
  // division stays.
  EXPECT_EQ(splitter->sizes(), chosen);

  // Twelve rows are higher than the area ever was: it grows to show them,
  // the map keeping the larger part.
  makeCurrent(idOf(more));
  processPostedEvents();
  EXPECT_GT(splitter->sizes().at(1), chosen.at(1));
  EXPECT_GE(splitter->sizes().at(0), splitter->sizes().at(1));
  EXPECT_FALSE(down->isVisible());
  for (OvQAuxTextTable *table : mapPane.customTables())
  {
    if (table->isVisible())
    {
      // With one column chosen, all twelve texts are rows of a single table.
      EXPECT_EQ(table->rowCount(), 12);
      EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    }
  }
  // The grown division is stored too, so it counts from now on as the one to restore.
  EXPECT_EQ(prefs.mapSplitterSizes(), splitter->sizes());
}

TEST_F(MapPaneDetailsTest, ASmallPaneLeavesTheSplitterAloneUntilItHasGrown)
{
  const QList<int> stored = {300, 77};
  prefs.setMapSplitterSizes(stored);
  // A pane of 40 by 40 has no room for the stored division; the sizes squeezed into it must not
  // replace the stored ones.
  CorvanPaneMap &mapPane = paneWithTexts(2, 1, QSize(40, 40));

  EXPECT_EQ(prefs.mapSplitterSizes(), stored);

  mapPane.resize(600, 400);
  processPostedEvents();

  // The stored division, scaled to the splitter's height.
  const QList<int> sizes = mapPane.splitter()->sizes();
  ASSERT_EQ(sizes.size(), 2);
  // Compared as a share, since the splitter is not 377 pixels high: 77 of 377 is about 0.204,
  // whatever the real height.
  const double share = static_cast<double>(sizes.at(1)) / (sizes.at(0) + sizes.at(1));
  EXPECT_NEAR(share, 77.0 / 377.0, 0.01);
}

TEST_F(MapPaneDetailsTest, ScreenshotShowsTheMapWithItsRobotAndTheWholeDetailsRow)
{
  OvQMapData *mapData = addMap(QStringLiteral("paneShot.map"), routeMapText());
  TestCommandedRobot &robot = addRobot(QStringLiteral("Rover"), mapData, -600, 400, 7);
  prefs.setCustomColCount(3);
  CorvanPaneMap &mapPane = makePane(idOf(robot), QSize(900, 480));
  makeCurrent(idOf(robot));
  processPostedEvents();

  // Every part of the row lies inside the visible part of the details area,
  // which needs no scroll bar.
  QWidget *viewport = mapPane.detailsScrollView()->viewport();
  std::vector<QWidget *> parts = {mapPane.robotBox()};
  for (OvQAuxTextTable *table : mapPane.customTables())
    if (table->isVisible())
      parts.push_back(table);
  // The robot box and three tables: 7 texts in 3 columns fill tables of 2, 2 and 3 rows.
  ASSERT_EQ(parts.size(), 4u);
  for (QWidget *part : parts)
  {
    // Each part is mapped into the viewport's coordinates, as a part scrolled or cut off would
    // still report a normal geometry in its own parent.
    const QRect inViewport(part->mapTo(viewport, QPoint(0, 0)), part->size());
    EXPECT_TRUE(viewport->rect().contains(inViewport))
        << part->metaObject()->className() << " at " << inViewport.x() << "," << inViewport.y() << " "
        << inViewport.width() << "x" << inViewport.height() << " in " << viewport->width() << "x"
        << viewport->height();
  }
  EXPECT_FALSE(mapPane.detailsScrollView()->verticalScrollBar()->isVisible());
  for (OvQAuxTextTable *table : mapPane.customTables())
  {
    if (table->isVisible())
    {
      EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    }
  }

  // Saving does not create directories, so this one is made first.
  QDir().mkpath(QStringLiteral("/tmp/shots-i46"));
  EXPECT_TRUE(mapPane.grab().save(QStringLiteral("/tmp/shots-i46/mappane.png")));
}
