// Telling the robot where it stands with press, drag and release on a shown
// view, checked at the robot's commander.
#include "MarkHandlerTestSupport.h"

#include "OvQInputCodes.h"
#include "OvQInputCut.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseCircle.h"
#include "OvQMapViewMouseLocalizeHandler.h"
#include "OvQRobotCommands.h"

#include <QSignalSpy>

namespace {
// Places localize marks with press and release and checks the command at the robot's commander,
// the markCompleted signal and whether the mark still shows. A plain click sends a heading too,
// and markCompleted carries false even when the command went out, so the tests look at the
// commander to tell success. Notices of other commands are posted and hide the mark once
// deliverPosted() has run. A gesture can also end before its release, through an announced input
// cut or an uninstall.
const char *const MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK = "localizeMark";
const int LOCALIZE_TO_POINT = OvQRobotCommands::LOCALIZE_TO_POINT;
}

class MapViewMouseLocalizeHandlerTest : public MarkHandlerTest
{
protected:
  // The handler comes back installed and owned by the caller, who has to keep it for as long as
  // mouse events should reach it.
  std::unique_ptr<OvQMapViewMouseLocalizeHandler> makeHandler(int robotId)
  {
    auto handler = std::make_unique<OvQMapViewMouseLocalizeHandler>(
        robotId, myView.get(), OvQInputCodes::LEFT_BUTTON, 0, false);
    handler->install(myView.get());
    return handler;
  }
  // An overload and not a default argument, because C++ does not allow a non-static member such as
  // myRobotId as a default.
  std::unique_ptr<OvQMapViewMouseLocalizeHandler> makeHandler() { return makeHandler(myRobotId); }
};

TEST_F(MapViewMouseLocalizeHandlerTest, InstallPutsAnInvisibleCircleMarkOnTheMap)
{
  auto handler = makeHandler();
  OvQMapCoordItem *mark = markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK);
  ASSERT_NE(mark, nullptr);
  auto *circle = qobject_cast<OvQMapPoseCircle *>(mark);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(mark->layer(), 25);
  EXPECT_FALSE(mark->isVisible());
  EXPECT_FALSE(mark->isSelectable());
  EXPECT_FALSE(circle->isLabelEnabled());
  OvQMapItemUserPrefs *prefs = mark->userPrefs();
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->getGroupName(), QStringLiteral("localizeMark"));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), QColor(Qt::black));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR), QColor(Qt::yellow));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR), QColor(204, 153, 204));
  // The heading is always present here, whereas the go-to mark has an optional one. That is why
  // even a click sends three values.
  EXPECT_EQ(poseOf(mark)->headingMode(), OvQPoseData::HEADING_ALWAYS);
}

TEST_F(MapViewMouseLocalizeHandlerTest, GestureSendsAlwaysWithAHeadingAndCompletesFalse)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseLocalizeHandler::markCompleted);
  struct Case
  {
    QPoint to;
    std::vector<int> values;
  };
  // Pixel (170, 80) is the world point (20, 20); any move gives a heading.
  const Case cases[] = {
      {QPoint(170, 80), {20, 20, 0}},
      {QPoint(171, 80), {20, 20, 0}},
      {QPoint(170, 79), {20, 20, 90}},
      {QPoint(169, 80), {20, 20, 180}},
      {QPoint(170, 130), {20, 20, 270}},
  };
  // The spy collects over the whole loop, so the expected count grows by one for each case instead
  // of starting afresh.
  int count = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "to " << c.to.x() << "," << c.to.y());
    commander().clearSent();
    QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
    QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, c.to);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].commandId, LOCALIZE_TO_POINT);
    EXPECT_EQ(sent()[0].values, c.values);
    ASSERT_EQ(completed.count(), ++count);
    // False even though the command was sent just above, so this argument does not report success
    // for a localize.
    EXPECT_FALSE(completed.last()[0].toBool());
    EXPECT_TRUE(markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK)->isVisible());
  }
}

// A press whose release is cut off (a modal box takes the mouse, the robot
// is lost, the program makes another robot current): the gesture ends as
// one released outside the view, and the release that reaches the view
// later sends nothing.
TEST_F(MapViewMouseLocalizeHandlerTest, AGestureCutBeforeItsReleaseSendsNothing)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseLocalizeHandler::markCompleted);
  // The causes are held as int, which SCOPED_TRACE can print, and are cast back for announce().
  // The modal box names no particular robot and passes 0.
  const std::pair<int, int> cuts[] = {
      {OvQInputCut::MODAL_BOX, 0},
      {OvQInputCut::ROBOT_LOST, myRobotId},
      {OvQInputCut::PROGRAM_SWITCH, myRobotId},
  };
  int count = 0;
  for (const auto &[cause, robotId] : cuts)
  {
    SCOPED_TRACE(cause);
    QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
    // The mark has to be showing first, or the check that the cut hides it would prove nothing.
    ASSERT_TRUE(markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK)->isVisible());
    OvQInputCut::getIt()->announce(static_cast<OvQInputCut::Cause>(cause), robotId);
    EXPECT_FALSE(markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK)->isVisible());
    ASSERT_EQ(completed.count(), ++count);
    EXPECT_FALSE(completed.last()[0].toBool());
    // One pixel up would normally send heading 90. The cut has already completed the gesture, so
    // this late release neither sends nor completes a second time.
    QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 79));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(completed.count(), count);
  }
}

TEST_F(MapViewMouseLocalizeHandlerTest, FurtherAcceptedStates)
{
  auto handler = makeHandler();
  // Adds to the state given to the constructor, 0, which stays accepted. The button is not
  // widened.
  handler->addAcceptedState(OvQInputCodes::SHIFT_BUTTON | OvQInputCodes::CONTROL_BUTTON);
  EXPECT_TRUE(handler->accepts(0x300, OvQInputCodes::LEFT_BUTTON));
  EXPECT_TRUE(handler->accepts(0, OvQInputCodes::LEFT_BUTTON));
  EXPECT_FALSE(handler->accepts(0x300, OvQInputCodes::RIGHT_BUTTON));
  // 0x300 is Shift with Control, and 0x100 is Shift alone. An added state has to match as a whole,
  // so part of it is not enough.
  EXPECT_FALSE(handler->accepts(0x100, OvQInputCodes::LEFT_BUTTON));

  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(170, 80));
  EXPECT_TRUE(sent().empty());
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(170, 80));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].values, (std::vector<int>{20, 20, 0}));
}

TEST_F(MapViewMouseLocalizeHandlerTest, OnlyOtherCommandsHideTheMark)
{
  auto handler = makeHandler();
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  OvQMapCoordItem *mark = markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK);
  deliverPosted();
  // The notice of the handler's own command has been delivered by now and left the mark alone.
  EXPECT_TRUE(mark->isVisible());
  // A localize from elsewhere, with no gesture open, keeps the mark too; the go-to after it hides
  // it.
  commander().setLastCommandSent(LOCALIZE_TO_POINT);
  deliverPosted();
  EXPECT_TRUE(mark->isVisible());
  commander().setLastCommandSent(OvQRobotCommands::GO_TO_POINT);
  deliverPosted();
  EXPECT_FALSE(mark->isVisible());
}

// The mark shows where its robot was told it stands: another robot followed
// takes it off the map, and a mark placed for that robot is the new robot's.
TEST_F(MapViewMouseLocalizeHandlerTest, AnotherRobotHidesTheMarkOfTheRobotBefore)
{
  auto handler = makeHandler();
  const int otherId = OvQEnv::getIt()->getNextRobotId();
  TestCommandedRobot other(otherId);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  OvQMapCoordItem *mark = markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK);
  // Clears the first robot's notice out of the queue before the switch, so that the mark can only
  // be hidden by setRobotId().
  deliverPosted();
  ASSERT_TRUE(mark->isVisible());
  handler->setRobotId(otherId);
  EXPECT_EQ(handler->robotId(), otherId);
  EXPECT_FALSE(mark->isVisible());

  // The old robot's commands no longer reach the handler, the new one's do.
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  EXPECT_EQ(other.commander().sent().size(), 1u);
  deliverPosted();
  EXPECT_TRUE(mark->isVisible());
  // A STOP of the old robot would hide the mark if the handler were still connected to it.
  commander().setLastCommandSent(OvQRobotCommands::STOP);
  deliverPosted();
  EXPECT_TRUE(mark->isVisible());
  other.commander().setLastCommandSent(OvQRobotCommands::STOP);
  deliverPosted();
  EXPECT_FALSE(mark->isVisible());
}

TEST_F(MapViewMouseLocalizeHandlerTest, WithoutACommanderNothingIsSent)
{
  const int lonelyId = OvQEnv::getIt()->getNextRobotId();
  TestCommandedRobot lonely(lonelyId, false);
  auto handler = makeHandler(lonelyId);
  QSignalSpy completed(handler.get(), &OvQMapViewMouseLocalizeHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // The fixture's own robot got nothing either, so the command is not passed to another commander.
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(completed.count(), 1);
  EXPECT_FALSE(completed[0][0].toBool());
}

TEST_F(MapViewMouseLocalizeHandlerTest, UninstallHidesTheMark)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseLocalizeHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  OvQMapCoordItem *mark = markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK);
  ASSERT_TRUE(mark->isVisible());
  // Opens a second gesture on top of the finished one, so the uninstall has both a visible mark
  // and an open press to deal with.
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  handler->uninstall(myView.get());
  EXPECT_FALSE(mark->isVisible());
  handler->install(myView.get());
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  // Both counts stem from the first click. The dropped gesture sends nothing and emits no
  // markCompleted, not even after the handler is installed again.
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(completed.count(), 1);
}

TEST_F(MapViewMouseLocalizeHandlerTest, MarkOutlivesTheHandler)
{
  auto localize = makeHandler();
  OvQMapCoordItem *mark = markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK);
  ASSERT_NE(mark, nullptr);
  localize.reset();
  // The mark stays on the map with its data after the handler is gone.
  ASSERT_EQ(markOn(myMap, MAP_VIEW_MOUSE_LOCALIZE_HANDLER_MARK), mark);
  // The pose and the preferences belong with the mark and not with the handler; if they went with
  // it, the mark left on the map would have nothing to draw from.
  EXPECT_NE(poseOf(mark), nullptr);
  EXPECT_NE(mark->userPrefs(), nullptr);
}
