// Sending the robot to a pose placed with the mouse: real press, drag and
// release on a shown view, checked at the robot's commander.
#include "MarkHandlerTestSupport.h"

#include "OvQInputCodes.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"
#include "OvQMapPoseUpdater.h"
#include "OvQMapPoseX.h"
#include "OvQMapViewMouseGoToHandler.h"
#include "OvQRobotCommands.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

namespace {
// Places go-to marks with press, drag and release, then compares what the commander received with
// the mark on the map. The press fixes the point, the drag may add a heading, and the release
// sends the command and emits markCompleted. Notices of sent commands arrive as posted events, so
// deliverPosted() has to run before a test can judge whether they hid the mark. Other cases change
// the robot, the map or the installation around a gesture. At zoom 1 about the origin, pixel (150,
// 100) is world (0, 0) and y grows upwards, so pixel (170, 80) is (20, 20).
const char *const MARK = "goToMark";
const int GO_TO_POINT = OvQRobotCommands::GO_TO_POINT;
}

class MapViewMouseGoToHandlerTest : public MarkHandlerTest
{
protected:
  // Returns the handler already installed and owned by the caller. The pointer has to be kept,
  // since a handler dropped at once would be gone before the first mouse event.
  std::unique_ptr<OvQMapViewMouseGoToHandler> makeHandler(int state = 0, bool isFollowing = false)
  {
    auto handler = std::make_unique<OvQMapViewMouseGoToHandler>(myRobotId, myView.get(),
                                                                OvQInputCodes::LEFT_BUTTON, state,
                                                                isFollowing);
    handler->install(myView.get());
    return handler;
  }

  // Moves through the midpoint before the end, so the handler sees the pointer under way and not
  // just a release elsewhere. The modifiers go with the press and the release; QTest::mouseMove
  // takes none.
  void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QTest::mousePress(myView.get(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(myView.get(), (from + to) / 2);
    QTest::mouseMove(myView.get(), to);
    QTest::mouseRelease(myView.get(), Qt::LeftButton, modifiers, to);
  }
};

TEST_F(MapViewMouseGoToHandlerTest, InstallPutsAnInvisibleXMarkOnTheMap)
{
  auto handler = makeHandler();
  EXPECT_EQ(handler->robotId(), myRobotId);
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  ASSERT_NE(mark, nullptr);
  auto *x = qobject_cast<OvQMapPoseX *>(mark);
  // The cast fails for a mark of another shape, so this checks the type of the item and not only
  // its name.
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(mark->layer(), 25);
  EXPECT_FALSE(mark->isVisible());
  EXPECT_FALSE(mark->isSelectable());
  EXPECT_FALSE(x->isLabelEnabled());

  OvQMapItemUserPrefs *prefs = mark->userPrefs();
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->getGroupName(), QStringLiteral("goToMark"));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), QColor(Qt::black));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR), QColor(Qt::yellow));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR), QColor(Qt::cyan));
  EXPECT_EQ(prefs->getDimension(), 400);

  OvQPoseData *pose = poseOf(mark);
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(pose->name(), QStringLiteral("goToMark"));
  // An optional heading lets the same mark show a bare point after a click and a direction after a
  // drag.
  EXPECT_EQ(pose->headingMode(), OvQPoseData::HEADING_OPTIONAL);

  // Installing again keeps the one mark.
  handler->install(myView.get());
  EXPECT_EQ(markOn(myMap, MARK), mark);
}

TEST_F(MapViewMouseGoToHandlerTest, ClickSendsTheTruncatedPointWithoutHeading)
{
  auto handler = makeHandler();
  // Pixel (150, 100) shows (0.5, 0.5): pixel (100, 150) is (-49.5, -49.5).
  myView->setZoom(point(0.5, 0.5), 1);
  QSignalSpy completed(handler.get(), &OvQMapViewMouseGoToHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));

  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].commandId, GO_TO_POINT);
  // Truncation goes towards zero: -49.5 becomes -49, where rounding down would give -50. The list
  // has two entries because a click adds no heading.
  EXPECT_EQ(sent()[0].values, (std::vector<int>{-49, -49}));
  ASSERT_EQ(completed.count(), 1);
  // The argument is true when the command went out. A cancelled or refused gesture gives false.
  EXPECT_TRUE(completed[0][0].toBool());
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_FALSE(poseOf(mark)->hasHeading());
}

TEST_F(MapViewMouseGoToHandlerTest, DragGivesTheHeadingInWholeDegrees)
{
  auto handler = makeHandler();
  myView->setZoom(point(0, 0), 0.1);
  struct Case
  {
    QPoint to;
    std::vector<int> values;
  };
  // At zoom 0.1 pixel (170, 80) is the world point (200, 200).
  const Case cases[] = {
      {QPoint(220, 80), {200, 200, 0}},    // 50 pixels right
      {QPoint(170, 30), {200, 200, 90}},   // up
      {QPoint(120, 80), {200, 200, 180}},  // left
      {QPoint(170, 130), {200, 200, 270}}, // down
      {QPoint(220, 30), {200, 200, 45}},
      {QPoint(220, 90), {200, 200, -11}},  // right and a little down
      {QPoint(172, 80), {200, 200}},       // within the 3 pixels: no heading
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "to " << c.to.x() << "," << c.to.y());
    // Emptied for each case, so that sent()[0] is the command of this drag and the size check
    // means exactly one.
    commander().clearSent();
    drag(QPoint(170, 80), c.to);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].commandId, GO_TO_POINT);
    EXPECT_EQ(sent()[0].values, c.values);
  }
}

TEST_F(MapViewMouseGoToHandlerTest, ReleaseOutsideTheViewCancels)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseGoToHandler::markCompleted);
  // The release lies 40 pixels left of the view. The gesture still completes, with false, so a
  // listener learns that it ended.
  drag(QPoint(170, 80), QPoint(-40, 80));
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(completed.count(), 1);
  EXPECT_FALSE(completed[0][0].toBool());
  EXPECT_FALSE(markOn(myMap, MARK)->isVisible());
  // The commander's record of the last command is untouched too, still -1.
  EXPECT_EQ(commander().lastCommandSent(), -1);
}

TEST_F(MapViewMouseGoToHandlerTest, LookDuringTheGestureComesFromTheEditorStates)
{
  auto handler = makeHandler();
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  OvQMapItemUserPrefs *prefs = mark->userPrefs();
  const QColor grey(Qt::gray);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // While the button is down only the main colour turns grey; the other two keep their normal
  // values.
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), grey);
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR), QColor(Qt::yellow));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR), QColor(Qt::cyan));

  // Above the upper edge of the view all three colours are grey and the fill is gone, showing that
  // a release here would cancel.
  QTest::mouseMove(myView.get(), QPoint(170, -50));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), grey);
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR), grey);
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR), grey);
  EXPECT_EQ(prefs->getBrushStyle(), Qt::NoBrush);

  // Coming back inside ends the cancelled look, so leaving the view does not end the gesture by
  // itself.
  QTest::mouseMove(myView.get(), QPoint(170, 50));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR), QColor(Qt::yellow));
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 50));
  // The release restores the normal colours; a look left over from the gesture would stay on the
  // placed mark.
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), QColor(Qt::black));
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR), QColor(Qt::cyan));
  EXPECT_NE(prefs->getBrushStyle(), Qt::NoBrush);
}

TEST_F(MapViewMouseGoToHandlerTest, PressWithOtherModifiersDoesNothing)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseGoToHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(170, 80));
  QTest::mouseClick(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(sent().empty());
  // A press that does not match starts no gesture, so there is no completion at all, not even one
  // with false.
  EXPECT_EQ(completed.count(), 0);
  EXPECT_FALSE(markOn(myMap, MARK)->isVisible());
}

TEST_F(MapViewMouseGoToHandlerTest, OtherCommandsHideTheMarkItsOwnGoToKeepsIt)
{
  auto handler = makeHandler();
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  // Checked before the notice is delivered, so that the next step really tests how the handler
  // takes its own command.
  ASSERT_EQ(commander().lastCommandSent(), GO_TO_POINT);
  deliverPosted(); // robotCommandSent(9) of the handler's own command
  EXPECT_TRUE(mark->isVisible());

  // A go-to sent by someone else while no gesture is under way keeps it too.
  commander().setLastCommandSent(GO_TO_POINT);
  deliverPosted();
  EXPECT_TRUE(mark->isVisible());

  // A command other than go-to means the robot is no longer heading for the mark, so the mark
  // goes.
  commander().setLastCommandSent(OvQRobotCommands::STOP);
  deliverPosted();
  EXPECT_FALSE(mark->isVisible());
}

TEST_F(MapViewMouseGoToHandlerTest, AnotherGoToDuringAGestureHidesTheMark)
{
  auto handler = makeHandler();
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  ASSERT_TRUE(mark->isVisible());
  // The gesture has sent nothing yet, so this go-to must come from elsewhere. The same notice with
  // no gesture under way keeps the mark, as the case before shows.
  commander().setLastCommandSent(GO_TO_POINT);
  deliverPosted();
  EXPECT_FALSE(mark->isVisible());
  // Ends the open press, so that no button is left down when the fixture is taken apart.
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
}

TEST_F(MapViewMouseGoToHandlerTest, WithoutACommanderNothingIsSentAndTheMarkStays)
{
  const int lonelyId = OvQEnv::getIt()->getNextRobotId();
  // Passing false gives a robot without a commander. It is declared before the handler and so is
  // destroyed after it.
  TestCommandedRobot lonely(lonelyId, false);
  OvQMapViewMouseGoToHandler handler(lonelyId, myView.get(), OvQInputCodes::LEFT_BUTTON, 0, false);
  handler.install(myView.get());
  QSignalSpy completed(&handler, &OvQMapViewMouseGoToHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  ASSERT_EQ(completed.count(), 1);
  // The completion says false although the mark stays visible. With a commander that refuses the
  // command, the mark is hidden instead.
  EXPECT_FALSE(completed[0][0].toBool());
  // sent() belongs to the fixture's own robot, so this shows that the command did not go there in
  // place of the missing commander.
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(markOn(myMap, MARK)->isVisible());
}

TEST_F(MapViewMouseGoToHandlerTest, AGoToTheCommanderRefusesIsNotShownAsSent)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseGoToHandler::markCompleted);
  commander().setRefusing(true);
  drag(QPoint(170, 80), QPoint(220, 80));
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(completed.count(), 1);
  EXPECT_FALSE(completed[0][0].toBool());
  EXPECT_FALSE(markOn(myMap, MARK)->isVisible());

  // Once the commander takes it, the same gesture is sent and shown.
  commander().setRefusing(false);
  drag(QPoint(170, 80), QPoint(220, 80));
  ASSERT_EQ(sent().size(), 1u);
  // The drag starts at world (20, 20) and runs 50 pixels right, hence heading 0. The heading is
  // sent as a third value here because the drag is longer than 3 pixels.
  EXPECT_EQ(sent()[0].values, (std::vector<int>{20, 20, 0}));
  ASSERT_EQ(completed.count(), 2);
  EXPECT_TRUE(completed[1][0].toBool());
  EXPECT_TRUE(markOn(myMap, MARK)->isVisible());
}

TEST_F(MapViewMouseGoToHandlerTest, AnotherRobotHidesTheMarkAndSendsToThatRobot)
{
  auto handler = makeHandler();
  const int otherId = OvQEnv::getIt()->getNextRobotId();
  TestCommandedRobot other(otherId);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // Delivers the notice of the first robot's go-to now, so that none is pending when the robot
  // changes.
  deliverPosted();
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  ASSERT_TRUE(mark->isVisible());

  // The mark showed the first robot's destination, which would be wrong for the new one.
  handler->setRobotId(otherId);
  EXPECT_EQ(handler->robotId(), otherId);
  EXPECT_FALSE(mark->isVisible());

  // The first robot's commands no longer reach the handler.
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  ASSERT_EQ(other.commander().sent().size(), 1u);
  // Still the one command from before the switch; the second click went to the other robot alone.
  EXPECT_EQ(sent().size(), 1u);
  deliverPosted();
  // STOP would hide the mark if the handler still listened to the first robot. DOCK from the new
  // robot then does hide it.
  commander().setLastCommandSent(OvQRobotCommands::STOP);
  deliverPosted();
  EXPECT_TRUE(mark->isVisible());
  other.commander().setLastCommandSent(OvQRobotCommands::DOCK);
  deliverPosted();
  EXPECT_FALSE(mark->isVisible());

  // The same id again changes nothing.
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  handler->setRobotId(otherId);
  EXPECT_TRUE(mark->isVisible());
}

TEST_F(MapViewMouseGoToHandlerTest, FollowsTheCurrentRobotWhenAsked)
{
  // The current robot lives in the shared OvQEnv and would carry over into later tests, so it is
  // saved here and put back at the end.
  const int before = OvQEnv::getIt()->getCurrentRobotId();
  auto following = makeHandler(0, true);
  auto fixed = makeHandler(OvQInputCodes::CONTROL_BUTTON, false);
  const int otherId = OvQEnv::getIt()->getNextRobotId();
  TestCommandedRobot other(otherId);
  OvQEnv::getIt()->setCurrentRobotId(otherId);
  EXPECT_EQ(following->robotId(), otherId);
  EXPECT_EQ(fixed->robotId(), myRobotId);
  OvQEnv::getIt()->setCurrentRobotId(before);
}

TEST_F(MapViewMouseGoToHandlerTest, MarkMovesToTheViewsNewMap)
{
  auto handler = makeHandler();
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // A QPointer turns null when its object is deleted, so the check after setMap() shows that the
  // old mark was destroyed and not just taken off the map.
  QPointer<OvQMapCoordItem> oldMark = markOn(myMap, MARK);
  ASSERT_NE(oldMark, nullptr);

  OvQMap *other = new OvQMap(nullptr);
  myView->setMap(other);
  EXPECT_EQ(oldMark, nullptr);
  EXPECT_EQ(markOn(myMap, MARK), nullptr);
  OvQMapCoordItem *newMark = markOn(other, MARK);
  ASSERT_NE(newMark, nullptr);
  EXPECT_FALSE(newMark->isVisible());

  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  EXPECT_TRUE(newMark->isVisible());
  EXPECT_EQ(sent().size(), 2u);

  // Back on the first map a new mark is made there.
  myView->setMap(myMap);
  // The view goes back to the first map before the second is destroyed, so it does not show a map
  // that is going away.
  EXPECT_NE(markOn(myMap, MARK), nullptr);
  EXPECT_EQ(markOn(other, MARK), nullptr);
  other->destroy();
}

TEST_F(MapViewMouseGoToHandlerTest, MarkAlreadyOnTheNewMapIsUsed)
{
  auto handler = makeHandler();
  OvQMap *other = new OvQMap(nullptr);
  // The pose data and the preferences are locals that the mark is given by address, so they have
  // to live until the mark is gone.
  OvQPoseData data(0, OvQPoseData::HEADING_OPTIONAL, false, nullptr, MARK);
  data.setName(QString::fromLatin1(MARK));
  OvQMapItemUserPrefs prefs(QStringLiteral("goToMark"), QColor(Qt::magenta), 300, false);
  auto *existing = new OvQMapPoseX(&data, &prefs, other, 25);
  myView->setMap(other);
  // The handler looks for its mark by name on the new map and takes the one it finds, so no second
  // mark appears.
  EXPECT_EQ(markOn(other, MARK), existing);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(existing->isVisible());
  // The click wrote into the pose data of the mark that was already there, at world (20, 20).
  EXPECT_EQ(data.x(), 20);
  EXPECT_EQ(data.y(), 20);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].values, (std::vector<int>{20, 20}));
  myView->setMap(myMap);
  other->destroy();
  // Runs pending deferred deletions now, while data and prefs are still in scope.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MapViewMouseGoToHandlerTest, UninstallDuringAGestureLeavesItUncompleted)
{
  auto handler = makeHandler();
  QSignalSpy completed(handler.get(), &OvQMapViewMouseGoToHandler::markCompleted);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // The first release comes while the handler is not connected. The second comes after the new
  // install, but the gesture has been dropped, so it sends nothing and completes nothing.
  handler->uninstall(myView.get());
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  handler->install(myView.get());
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(completed.count(), 0);
}

TEST_F(MapViewMouseGoToHandlerTest, TwoHandlersShareOneMarkThatOutlivesThem)
{
  // The two handlers listen for different modifiers, so one click or drag is served by just one of
  // them.
  auto plain = makeHandler(0);
  auto withControl = makeHandler(OvQInputCodes::CONTROL_BUTTON);
  OvQMapCoordItem *mark = markOn(myMap, MARK);
  ASSERT_NE(mark, nullptr);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(170, 80));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_TRUE(mark->isVisible());

  // The handler that made the mark goes; the other still moves it.
  plain.reset();
  ASSERT_EQ(markOn(myMap, MARK), mark);
  ASSERT_NE(poseOf(mark), nullptr);
  drag(QPoint(150, 100), QPoint(150, 50), Qt::ControlModifier);
  ASSERT_EQ(sent().size(), 2u);
  // The drag starts at pixel (150, 100), the origin, and goes 50 pixels up, which gives heading
  // 90.
  EXPECT_EQ(sent()[1].values, (std::vector<int>{0, 0, 90}));
  EXPECT_EQ(poseOf(mark)->x(), 0);

  // The mark keeps showing the last destination when no handler is left.
  withControl.reset();
  ASSERT_EQ(markOn(myMap, MARK), mark);
  ASSERT_NE(poseOf(mark), nullptr);
  EXPECT_NE(mark->userPrefs(), nullptr);
  EXPECT_TRUE(poseOf(mark)->hasHeading());
  // Paints the view with no handler left. Drawing the mark needs its pose and preferences, so
  // these must not have gone with the handlers.
  myView->grab();
}

TEST_F(MapViewMouseGoToHandlerTest, WithoutAMapThereIsNoMark)
{
  myView->setMap(nullptr);
  auto handler = makeHandler();
  QtMessageCapture capture;
  QSignalSpy completed(handler.get(), &OvQMapViewMouseGoToHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mapItem != NULL\"")));
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(completed.count(), 0);
  // The installed handler notices the new map and makes its mark there, with no second install.
  myView->setMap(myMap);
  ASSERT_NE(markOn(myMap, MARK), nullptr);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // One command in total: the click without a map sent none.
  EXPECT_EQ(sent().size(), 1u);
}
