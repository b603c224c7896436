// The robot list's rows: which robots get one and in which order, what
// happens to the current robot when its row goes, following the current
// robot, and keys that drive the robot instead of moving the selection.

#include "CorvanRobotList.h"
#include "OvQInputCodes.h"
#include "OvQRobotCommands.h"

#include "QtMessageCapture.h"
#include "RobotListFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Adds nothing to the fixture; the type of its own gives these tests their own suite name.
class RobotListTest : public RobotListFixture
{
};

/// The locale's collation for the test's life: English as in the United
/// States, which orders letters without regard to case and accents first.
class EnglishCollation
{
public:
  // The initializer reads the default locale before the body replaces it. In the opposite order
  // the destructor would put English back and the change would leak into later tests.
  EnglishCollation() : myPrevious(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~EnglishCollation() { QLocale::setDefault(myPrevious); }

private:
  QLocale myPrevious;
};

} // namespace

TEST_F(RobotListTest, RowsFollowTheLocalesCollationWhetherTheRobotsCameBeforeTheListOrAfter)
{
  // Set up before the first list and robot are made, so that both rounds below sort under the same
  // rules wherever the tests run.
  EnglishCollation collation;
  // By code points these would read "", "Bob", "Zed", "apple", "\u00e9mile".
  const QStringList names = {QStringLiteral("Zed"), QString::fromUtf8("\u00e9mile"), QStringLiteral("apple"),
                             QStringLiteral("Bob"), QString()};
  const QStringList expected = {QString(), QStringLiteral("apple"), QStringLiteral("Bob"),
                                QString::fromUtf8("\u00e9mile"), QStringLiteral("Zed")};
  for (bool isListFirst : {false, true})
  {
    SCOPED_TRACE(isListFirst ? "robots added to the list" : "robots present when the list is made");
    // The list goes before the robots it shows, and both are gone before the next round starts
    // from nothing.
    list.reset();
    robots.clear();
    // With the list first, each robot is inserted singly between the rows already there; with the
    // robots first, the list has to pick up all five when it is made. Both paths must end in the
    // same order.
    if (isListFirst)
      makeList();
    for (const QString &name : names)
      addRobot(name);
    if (!isListFirst)
      makeList();
    EXPECT_EQ(rowNames(), expected);
    // Inserting a row moves the ones below it. This checks that the list's own lookup of items and
    // the table's cell widgets still agree afterwards.
    for (int row = 0; row < list->rowCount(); ++row)
      EXPECT_EQ(list->cellWidget(row, 0), list->itemAt(row)) << "row " << row;
  }
}

TEST_F(RobotListTest, RobotAnnouncedInitializedTwiceGetsOneRow)
{
  ListTestRobot &robot = addRobot(QStringLiteral("twice"));
  makeList();
  ASSERT_EQ(list->rowCount(), 1);

  // Capturing starts after the robot got its row, so the single message counted below belongs to
  // the repeated announcement.
  QtMessageCapture messages;
  // The slot is called directly to repeat what addRobot() already brought about. The repeat must
  // be recognized by the existing row and end without a second one.
  OvQEnv::getIt()->handleToolkitInitialized(&robot.toolkit());
  EXPECT_EQ(messages.count(QStringLiteral("CorvanRobotList::addRobot() row already created, returning...")), 1);
  EXPECT_EQ(list->rowCount(), 1);
  EXPECT_EQ(rowNames(), QStringList{QStringLiteral("twice")});
}

TEST_F(RobotListTest, NeitherACentralServerNorAnUnconnectedRobotGetsARow)
{
  addRobot(QStringLiteral("central before"), true, true);
  addRobot(QStringLiteral("robot before"));
  makeList();
  addRobot(QStringLiteral("central after"), true, true);
  // The second argument holds back the initialization, so that the connection can be cut before
  // the robot is announced by initialize() below.
  ListTestRobot &unconnected = addRobot(QStringLiteral("unconnected"), false);
  unconnected.setConnected(false);
  QtMessageCapture messages;
  unconnected.initialize();
  addRobot(QStringLiteral("robot after"));

  // Sorted by name, so "robot after" comes first although it was added last. Its presence also
  // shows that the refused robots do not stop later ones from getting a row.
  EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("robot after"), QStringLiteral("robot before")}));
  EXPECT_TRUE(messages.contains(QStringLiteral("toolkit not connected, returning")));
}

TEST_F(RobotListTest, WhenTheCurrentRobotsRowGoesTheRobotInItsPlaceOrAboveItBecomesCurrent)
{
  struct Case
  {
    const char *label;
    QStringList robots;
    const char *current;
    const char *removed;
    bool hasCentralServer;
    const char *expectedCurrent; // null: no robot
  };
  // The row that moves up into the gap wins: without "b" the robot "c" takes row 1. Only when the
  // last row goes is there nothing to move up, and the row above is used. With no rows left, a
  // central server becomes current although it has no row, and failing that no robot is.
  const Case cases[] = {
      {"last row goes", {"a", "b", "c"}, "c", "c", false, "b"},
      {"middle row goes", {"a", "b", "c"}, "b", "b", false, "c"},
      {"first row goes", {"a", "b", "c"}, "a", "a", false, "b"},
      {"another robot goes", {"a", "b", "c"}, "a", "c", false, "a"},
      {"only robot goes, central server left", {"a"}, "a", "a", true, "central"},
      {"only robot goes", {"a"}, "a", "a", false, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    list.reset();
    robots.clear();
    std::map<QString, ListTestRobot *> byName;
    if (c.hasCentralServer)
      byName[QStringLiteral("central")] = &addRobot(QStringLiteral("central"), true, true);
    for (const QString &name : c.robots)
      byName[name] = &addRobot(name);
    makeList();
    makeCurrent(*byName[QString::fromLatin1(c.current)]);
    ASSERT_TRUE(itemOf(*byName[QString::fromLatin1(c.current)])->isCurrent());

    // The test's robot object has to stay alive after this, as its id is still read below to check
    // that its row is gone; the map holds plain pointers to objects owned by the fixture.
    byName[QString::fromLatin1(c.removed)]->remove();
    processPostedEvents();

    // An id of 0 stands for no current robot.
    const int expectedId = c.expectedCurrent != nullptr ? byName[QString::fromLatin1(c.expectedCurrent)]->robotId() : 0;
    EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), expectedId);
    EXPECT_EQ(list->findRow(byName[QString::fromLatin1(c.removed)]->robotId()), -1);
    // A central server can be current without having a row, in which case findRow() gives -1 and
    // there is no selection or item to check.
    if (c.expectedCurrent != nullptr && list->findRow(expectedId) >= 0)
    {
      EXPECT_EQ(list->currentRow(), list->findRow(expectedId));
      EXPECT_TRUE(list->itemAt(list->findRow(expectedId))->isCurrent());
    }
  }
}

TEST_F(RobotListTest, ChoosingARowMakesItsRobotCurrentAfterTheSelectionIsShown)
{
  ListTestRobot &first = addRobot(QStringLiteral("first"));
  ListTestRobot &second = addRobot(QStringLiteral("second"));
  makeList();
  makeCurrent(first);
  list->activateWindow();
  // Focus is dropped first, so that finding it on the list later is the work of the click.
  list->clearFocus();

  // Created after the first robot was made current, so it counts the changes caused by the click
  // alone.
  QSignalSpy currentChanges(OvQEnv::getIt(), &OvQEnv::currentRobotIdChanged);
  // The click lands on the item and reaches the list through it; the list
  // takes the focus.
  CorvanRobotListItem *secondItem = itemOf(second);
  QTest::mouseClick(secondItem, Qt::LeftButton, Qt::NoModifier, QPoint(4, secondItem->height() - 4));
  // Selection, focus and the items' colours answer at once, while the environment still has the
  // old robot. Code that runs in between must not expect the two to agree.
  EXPECT_EQ(list->currentRow(), list->findRow(second.robotId()));
  EXPECT_TRUE(processEventsUntil([this] { return list->hasFocus(); }));
  EXPECT_TRUE(itemOf(second)->isCurrent());
  EXPECT_FALSE(itemOf(first)->isCurrent());
  EXPECT_EQ(currentChanges.count(), 0) << "the change waits for the posted event";

  processPostedEvents();
  // Exactly one change: the list's reaction to the new current robot must not select the row again
  // and cause another.
  ASSERT_EQ(currentChanges.count(), 1);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), second.robotId());
}

TEST_F(RobotListTest, RowsChosenFasterThanTheRobotChangesEndWithTheLastRowsRobotCurrent)
{
  ListTestRobot &first = addRobot(QStringLiteral("first"));
  ListTestRobot &second = addRobot(QStringLiteral("second"));
  ListTestRobot &third = addRobot(QStringLiteral("third"));
  makeList();

  // Rows chosen one after another before the first change of robot is made,
  // as keys typed faster than a loaded machine turns round choose them.
  const struct
  {
    const char *name;
    std::vector<const ListTestRobot *> chosen;
    const ListTestRobot *last;
  } cases[] = {
      {"away and back", {&second, &first}, &first},
      {"on twice", {&second, &third}, &third},
      {"back and forth", {&second, &first, &second, &first, &third}, &third},
  };
  for (const auto &form : cases)
  {
    SCOPED_TRACE(form.name);
    // Every case starts from the first robot, whichever one the case before ended with.
    makeCurrent(first);
    // No events are processed between the choices, so the requests pile up. In "away and back" the
    // last choice is the robot that is still current, and the earlier request for the second robot
    // must not win over it.
    for (const ListTestRobot *robot : form.chosen)
      list->setCurrentCell(list->findRow(robot->robotId()), 0);
    processPostedEvents();
    ASSERT_EQ(OvQEnv::getIt()->getCurrentRobotId(), form.last->robotId());

    // Settled: nothing is left to choose another robot afterwards.
    QSignalSpy laterChanges(OvQEnv::getIt(), &OvQEnv::currentRobotIdChanged);
    // Several passes, because a change that posts another would show up one pass at a time; two
    // robots taking turns could look settled after a single one.
    for (int round = 0; round < 5; ++round)
      processPostedEvents();
    EXPECT_EQ(laterChanges.count(), 0);
    EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), form.last->robotId());
    EXPECT_EQ(list->currentRow(), list->findRow(form.last->robotId()));
    EXPECT_TRUE(itemOf(*form.last)->isCurrent());
  }
}

TEST_F(RobotListTest, ARobotWithoutARowDoesNotStayCurrentWhileTheListShowsRobots)
{
  ListTestRobot &listed = addRobot(QStringLiteral("listed"));
  ListTestRobot &central = addRobot(QStringLiteral("central"), true, true);
  makeList();
  makeCurrent(listed);

  // The central server has no row to select, so the list makes its own robot current again. This
  // holds while the list has a row; with none left, the central server stays current, as the test
  // of removed rows expects.
  makeCurrent(central);

  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), listed.robotId());
  EXPECT_EQ(list->robotId(), listed.robotId());
  EXPECT_TRUE(itemOf(listed)->isCurrent());
}

TEST_F(RobotListTest, ControlWithUpKeepsTheSelectionAndDrivesTheCurrentRobot)
{
  ListTestRobot &first = addRobot(QStringLiteral("first"));
  ListTestRobot &second = addRobot(QStringLiteral("second"));
  // Driving has to be reported as enabled for the key to send anything.
  second.commander().report(OvQRobotCommands::DRIVE, true);
  makeList();
  makeCurrent(second);
  list->activateWindow();
  list->setFocus();
  ASSERT_TRUE(processEventsUntil([this] { return list->hasFocus(); }));
  QSignalSpy pressed(list.get(), &CorvanRobotList::keyPressed);
  // "first" sorts above "second", so there is a row to move up to and an unchanged selection means
  // that the key was really kept from the table.
  const int secondRow = list->findRow(second.robotId());

  QTest::keyClick(list.get(), Qt::Key_Up, Qt::ControlModifier);
  processPostedEvents();

  EXPECT_EQ(list->currentRow(), secondRow);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), second.robotId());
  // The simulated click presses Control as a key of its own before Up, so index 1 is the Up press;
  // its arguments 1 and 2 hold the modifier and the key code.
  ASSERT_EQ(pressed.count(), 2) << "Control, then Up";
  EXPECT_EQ(pressed.at(1).at(1).toInt(), int(OvQInputCodes::CONTROL_BUTTON));
  EXPECT_EQ(pressed.at(1).at(2).toInt(), int(OvQInputCodes::KEY_UP));
  // Forward while the key is down, a stop when it comes up.
  const std::vector<TestCommander::SentCommand> &sent = second.commander().sent();
  // One command for the press of Up and one for its release; pressing Control by itself sends
  // none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].commandId, int(OvQRobotCommands::DRIVE));
  EXPECT_EQ(sent[0].values[0], 0);
  EXPECT_GT(sent[0].values[1], 0);
  EXPECT_EQ(sent[1].values, (std::vector<int>{0, 0}));
  EXPECT_TRUE(first.commander().sent().empty());

  // Up alone moves the selection, and drives nothing.
  QTest::keyClick(list.get(), Qt::Key_Up);
  processPostedEvents();
  EXPECT_EQ(list->currentRow(), secondRow - 1);
  // Still the two commands from before, so the plain key reached the table and not the robot.
  EXPECT_EQ(second.commander().sent().size(), 2u);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), first.robotId());
}

TEST_F(RobotListTest, ShownFieldsComeFromTheExactNamesAndGoBackInBitOrder)
{
  struct Case
  {
    QStringList given;
    QStringList saved;
  };
  // Names must match exactly, so "status" and "ICONS" are dropped like the unknown "Other". The
  // order given is not kept: what comes back is Status, Mode, Icons, Details, less those not
  // shown.
  const Case cases[] = {
      {{"Details", "Status"}, {"Status", "Details"}},
      {{"status", "ICONS", "Mode"}, {"Mode"}},
      {{}, {}},
      {{"Icons", "Mode", "Status", "Details", "Other"}, {"Status", "Mode", "Icons", "Details"}},
  };
  for (const Case &c : cases)
  {
    CorvanRobotList fieldList(c.given);
    EXPECT_EQ(fieldList.getDisplayFieldNames(), c.saved) << c.given.join(QLatin1Char(',')).toStdString();
  }
}

TEST_F(RobotListTest, AnItemOutOfViewShowsItsRobotsDataOnceScrolledIntoView)
{
  for (int index = 0; index < 30; ++index)
    addRobot(QStringLiteral("Robot %1").arg(index, 2, 10, QLatin1Char('0')));
  makeList();
  // The padded numbers make "Robot 29" both the last robot added and the last row, so scrolling to
  // the two ends hides and shows its item.
  ListTestRobot &last = *robots.back();
  CorvanRobotListItem *item = itemOf(last);
  ASSERT_NE(item, nullptr);
  ASSERT_GT(list->rowViewportPosition(list->findRow(last.robotId())), list->viewport()->height())
      << "the last of thirty rows lies below a 400-pixel list";

  // Every beat, the item of a robot out of view as much as the others: once
  // in view, it shows the robot's latest status and mode before any further
  // beat.
  for (const char *status : {"Driving to Dock", "Arrived at Dock"})
  {
    last.robotData->setStatusAndMode(status, "Goto goal");
    list->handleRefreshTimeout();
    // Going to the top and letting events run takes the item out of view. Without it the second
    // round would start at the bottom, where the first ended, and the item would not be scrolled
    // in again.
    list->scrollToTop();
    QCoreApplication::processEvents();
    list->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(item->statusLabel()->text(), QString::fromLatin1(status));
    EXPECT_EQ(item->modeLabel()->text(), QStringLiteral("Goto goal"));
  }
  // Scrolled away and back without a beat between.
  list->scrollToTop();
  QCoreApplication::processEvents();
  // Changed while the item is out of view and with no call of the refresh slot after it, so the
  // new text can only come from the item being scrolled into view.
  last.robotData->setStatusAndMode("Stopped", "Stop");
  list->scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_EQ(item->statusLabel()->text(), QStringLiteral("Stopped"));
}
