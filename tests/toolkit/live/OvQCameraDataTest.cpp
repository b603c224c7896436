/*
 * Checks the camera data object: pan, tilt, zoom, their ranges, and the camera modes with their
 * parameters. Most tests share one fixture that joins a producer, the data and a counter of its
 * change notices. Setters that should be counted run on a worker thread, and the GUI loop is then
 * pumped, because notices arrive only there. The remaining tests call setters directly and read
 * the state back, or capture Qt messages to see that a refused mode or a wrong copy target is
 * reported.
 */
#include "OvQCameraData.h"
#include "OvQCameraProducer.h"
#include "OvQGoalData.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{

const QString LOOK_AT_POINT = QStringLiteral("LookAtPoint");
const QString LOOK_AT_GOAL = QStringLiteral("LookAtGoal");
const QString POSITION = QStringLiteral("Position");

class CameraDataTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 8;

  /// Runs the setters on a worker thread, as a producer does, and answers
  /// how many change notices reached the GUI thread. The data is made
  /// initialized first: until then a pausable subject drops its notices.
  int noticesOf(const std::function<void()> &setters)
  {
    myData.setInitialized(true);
    // Notices left from earlier steps or from the switch to initialized are delivered and
    // discarded here, so the number returned belongs to the given setters alone.
    pumpGuiLoop();
    myChanges.take();
    callOnWorkerAndPump(setters);
    return myChanges.take();
  }

  void offerEveryMode() { myData.setCameraModeList({POSITION, LOOK_AT_GOAL, LOOK_AT_POINT}); }

  // Declaration order matters: the data takes the producer's address and the counter takes the
  // data's, so each is built after what it points to and destroyed before it.
  CountingProducer<OvQCameraProducer> myProducer;
  OvQCameraData myData{ROBOT_ID, QStringLiteral("front"), &myProducer};
  EmissionCounter myChanges{&myData, &OvQDataSubject::dataChanged};
};

TEST_F(CameraDataTest, NewDataIsAnEmptyCameraThatZooms)
{
  EXPECT_EQ(OvQCameraData::POSITION_MODE, POSITION);
  EXPECT_EQ(OvQCameraData::LOOK_AT_GOAL_MODE, LOOK_AT_GOAL);
  EXPECT_EQ(OvQCameraData::LOOK_AT_POINT_MODE, LOOK_AT_POINT);

  EXPECT_EQ(myData.objectName(), QStringLiteral("Camera Data"));
  EXPECT_EQ(myData.cameraName(), QStringLiteral("front"));
  EXPECT_EQ(myData.robotId(), ROBOT_ID);
  EXPECT_EQ(myData.headingMode(), OvQPoseData::HEADING_ALWAYS);
  EXPECT_EQ(myData.getProducer(), &myProducer);
  EXPECT_TRUE(myData.isPausable());
  EXPECT_FALSE(myData.isInitialized());
  EXPECT_FALSE(myData.hasCameraInfo());
  // Zoom counts as available although no ranges have arrived and the maximum zoom is still 0.
  EXPECT_TRUE(myData.isZoomAvailable());
  EXPECT_FALSE(myData.hasCameraModes());
  EXPECT_TRUE(myData.getCameraMode().isEmpty());
  EXPECT_TRUE(myData.getCameraModeList().isEmpty());
  EXPECT_TRUE(myData.getCameraModeParams().isEmpty());
  EXPECT_EQ(myData.getPan(), 0);
  EXPECT_EQ(myData.getMaxZoom(), 0);

  OvQCameraData prototype(0, QString());
  EXPECT_FALSE(prototype.isPausable());
  EXPECT_EQ(prototype.getProducer(), nullptr);
}

TEST_F(CameraDataTest, TheSubjectKeepsALockOfItsOwn)
{
  OvQCameraData other(ROBOT_ID, QStringLiteral("back"));
  // Two cameras with the same robot id must not share a mutex, nor may a camera share one with
  // another kind of pose data.
  EXPECT_NE(myData.getMutex(), other.getMutex());
  OvQGoalData goal(OvQPoseData::HEADING_ALWAYS);
  EXPECT_NE(myData.getMutex(), goal.getMutex());
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getPan(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getCameraModeList(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.setPanTiltZoom(1, 2, 3); }));
}

TEST_F(CameraDataTest, SettersNotifyOnceAndOnlyWhenTheyMust)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  callOnWorkerAndPump([this] { myData.setPanTiltZoom(10, 20, 30); });
  struct Case
  {
    const char *what;
    std::function<void(OvQCameraData &)> setters;
    int notices;
  };
  // The cases run in order on the same object, so each starts from the values the previous one
  // left. The three-value setter compares first: 10, 20, 30 again gives 0 notices, while zoom 31
  // gives 1. A burst collapses into one notice and leaves 4, 5, 6. NaN never equals itself, so
  // storing it twice still counts as a change. The single setters, the ranges and the mode list
  // notify even when nothing differs.
  const std::vector<Case> cases = {
      {"pan, tilt and zoom as stored", [](OvQCameraData &d) { d.setPanTiltZoom(10, 20, 30); }, 0},
      {"only the zoom differs", [](OvQCameraData &d) { d.setPanTiltZoom(10, 20, 31); }, 1},
      {"a burst of changes", [](OvQCameraData &d) {
         d.setPanTiltZoom(1, 2, 3);
         d.setPanTiltZoom(4, 5, 6);
       }, 1},
      {"a NaN arriving", [nan](OvQCameraData &d) { d.setPanTiltZoom(4, nan, 6); }, 1},
      {"a NaN stored and again", [nan](OvQCameraData &d) { d.setPanTiltZoom(4, nan, 6); }, 1},
      {"pan as stored", [](OvQCameraData &d) { d.setPan(4); }, 1},
      {"tilt as stored", [](OvQCameraData &d) { d.setTilt(d.getTilt()); }, 1},
      {"zoom as stored", [](OvQCameraData &d) { d.setZoom(6); }, 1},
      {"the same ranges", [](OvQCameraData &d) { d.setCameraInfo(0, 0, 0, 0, 0, 0, false); }, 1},
      {"an empty mode list", [](OvQCameraData &d) { d.setCameraModeList({}); }, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(noticesOf([&] { c.setters(myData); }), c.notices) << c.what;
  EXPECT_FALSE(myChanges.wasOffGuiThread());
  // The last pan and zoom written were 4 and 6; the NaN cases touched only the tilt.
  EXPECT_EQ(myData.getPan(), 4);
  EXPECT_EQ(myData.getZoom(), 6);
}

TEST_F(CameraDataTest, RangesArriveInTheOrderOfTheArgumentsAndLeaveTheZoomFlag)
{
  // Both flag values must leave zoom available, so passing false does not switch it off. The six
  // numbers all differ, so two swapped arguments would fail a check.
  for (bool flag : {false, true})
  {
    callOnWorkerAndPump([&] { myData.setCameraInfo(-170, 170, -30, 90, 1, 20, flag); });
    EXPECT_TRUE(myData.hasCameraInfo());
    EXPECT_TRUE(myData.isZoomAvailable()) << flag;
    EXPECT_EQ(myData.getMinPan(), -170);
    EXPECT_EQ(myData.getMaxPan(), 170);
    EXPECT_EQ(myData.getMinTilt(), -30);
    EXPECT_EQ(myData.getMaxTilt(), 90);
    EXPECT_EQ(myData.getMinZoom(), 1);
    EXPECT_EQ(myData.getMaxZoom(), 20);
  }
}

TEST_F(CameraDataTest, TheModeListSaysWhichModesAreAvailable)
{
  EXPECT_FALSE(myData.isCameraModeAvailable(POSITION));
  myData.setCameraModeList({POSITION, LOOK_AT_POINT});
  EXPECT_TRUE(myData.hasCameraModes());
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(myData.getCameraModeList(), (QStringList{POSITION, LOOK_AT_POINT}));
  EXPECT_TRUE(myData.isCameraModeAvailable(LOOK_AT_POINT));
  EXPECT_FALSE(myData.isCameraModeAvailable(LOOK_AT_GOAL));
  // Mode names are matched with their case, so a lower-case spelling is a different mode.
  EXPECT_FALSE(myData.isCameraModeAvailable(QStringLiteral("position")));

  myData.setCameraModeList({});
  EXPECT_FALSE(myData.hasCameraModes());
  EXPECT_FALSE(myData.isCameraModeAvailable(POSITION));
}

TEST_F(CameraDataTest, AModeTheCameraLacksIsLoggedAndRefused)
{
  struct Case
  {
    const char *what;
    QStringList modes;
    std::function<void(OvQCameraData &)> set;
  };
  const std::vector<Case> cases = {
      {"missing from the list", {POSITION, LOOK_AT_POINT},
       [](OvQCameraData &d) { d.setCameraMode(LOOK_AT_GOAL); }},
      {"no modes at all", {}, [](OvQCameraData &d) { d.setCameraMode(POSITION); }},
      {"with parameters", {POSITION},
       [](OvQCameraData &d) { d.setCameraMode(LOOK_AT_POINT, {QVariant(1), QVariant(2)}); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQCameraData data(ROBOT_ID, QStringLiteral("front"));
    data.setCameraModeList(c.modes);
    // Starting from a valid mode shows that a refusal keeps the current one. With an empty list
    // even this mode would be refused, so there the mode stays empty.
    if (!c.modes.isEmpty())
      data.setCameraMode(POSITION);
    const QString before = data.getCameraMode();
    EmissionCounter changes(&data, &OvQDataSubject::dataChanged);
    // Notices from the set-up above are flushed first, otherwise they would be counted against the
    // refused call.
    pumpGuiLoop();
    changes.take();
    QtMessageCapture messages;
    c.set(data);
    pumpGuiLoop();
    // Each case refuses a different mode, so only the text around the name is matched here; the
    // full message is checked once after the loop.
    EXPECT_TRUE(messages.contains(QStringLiteral("OvQCameraData::setCameraMode() camera front mode ")));
    EXPECT_TRUE(messages.contains(QStringLiteral(" is not available")));
    EXPECT_EQ(data.getCameraMode(), before);
    EXPECT_EQ(changes.count(), 0);
  }
  QtMessageCapture messages;
  OvQCameraData data(ROBOT_ID, QStringLiteral("front"));
  data.setCameraModeList({POSITION});
  data.setCameraMode(LOOK_AT_GOAL);
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQCameraData::setCameraMode() camera front mode LookAtGoal is not available")));
}

TEST_F(CameraDataTest, ANewModeDropsTheParametersAndTheSameModeChangesNothing)
{
  offerEveryMode();
  myData.setCameraMode(LOOK_AT_POINT, {QVariant(100), QVariant(-50)});
  // Setting the current mode again without parameters is a no-op: 100 and -50 stay and no notice
  // goes out. Only a switch to another mode clears them, as the next step shows.
  EXPECT_EQ(noticesOf([this] { myData.setCameraMode(LOOK_AT_POINT); }), 0);
  EXPECT_EQ(myData.getCameraModeParams(), (QVariantList{QVariant(100), QVariant(-50)}));

  EXPECT_EQ(noticesOf([this] { myData.setCameraMode(LOOK_AT_GOAL); }), 1);
  EXPECT_EQ(myData.getCameraMode(), LOOK_AT_GOAL);
  EXPECT_TRUE(myData.getCameraModeParams().isEmpty());
}

TEST_F(CameraDataTest, AModeWithParametersReplacesThemEveryTime)
{
  offerEveryMode();
  // With parameters given, the call stores them and notifies even if the mode is already current,
  // so a camera can be pointed at a new spot without leaving the mode.
  EXPECT_EQ(noticesOf([this] { myData.setCameraMode(LOOK_AT_POINT, {QVariant(100), QVariant(-50)}); }), 1);
  EXPECT_EQ(noticesOf([this] { myData.setCameraMode(LOOK_AT_POINT, {QVariant(7), QVariant(8)}); }), 1);
  EXPECT_EQ(myData.getCameraModeParams(), (QVariantList{QVariant(7), QVariant(8)}));

  // The caller's copy is its own.
  QVariantList params = myData.getCameraModeParams();
  params[0] = QVariant(99);
  EXPECT_EQ(myData.getCameraModeParams().at(0), QVariant(7));

  QtMessageCapture messages;
  // An invalid variant in the list is reported through an assert message and skipped, while its
  // neighbours are kept in order: 1, invalid, 2 becomes 1, 2.
  myData.setCameraMode(LOOK_AT_POINT, {QVariant(1), QVariant(), QVariant(2)});
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"info != NULL\"")));
  EXPECT_EQ(myData.getCameraModeParams(), (QVariantList{QVariant(1), QVariant(2)}));

  myData.setCameraMode(POSITION, {});
  EXPECT_EQ(myData.getCameraMode(), POSITION);
  EXPECT_TRUE(myData.getCameraModeParams().isEmpty());
}

TEST_F(CameraDataTest, ACloneHoldsWhereTheCameraIsAndPointsButNoProducerNorModes)
{
  myData.setPose(1200, -300, 45);
  myData.setPanTiltZoom(12.5, -3, 2);
  myData.setCameraInfo(-170, 170, -30, 90, 1, 20, true);
  offerEveryMode();
  myData.setCameraMode(LOOK_AT_POINT, {QVariant(1), QVariant(2)});
  myData.setInitialized(true);

  // The caller owns the clone, hence the smart pointer.
  std::unique_ptr<OvQCameraData> copy(myData.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->cameraName(), QStringLiteral("front"));
  EXPECT_EQ(copy->robotId(), ROBOT_ID);
  EXPECT_EQ(copy->getProducer(), nullptr);
  EXPECT_EQ(copy->x(), 1200);
  EXPECT_EQ(copy->y(), -300);
  EXPECT_DOUBLE_EQ(copy->th(), 45);
  EXPECT_DOUBLE_EQ(copy->getPan(), 12.5);
  EXPECT_DOUBLE_EQ(copy->getTilt(), -3);
  EXPECT_DOUBLE_EQ(copy->getZoom(), 2);
  EXPECT_EQ(copy->getMinPan(), -170);
  EXPECT_EQ(copy->getMaxTilt(), 90);
  EXPECT_EQ(copy->getMaxZoom(), 20);
  EXPECT_TRUE(copy->isZoomAvailable());
  // The range numbers are copied, but the clone still reports that it has no camera info. Code
  // that asks this first will not treat the copied ranges as received, although the getters return
  // them.
  EXPECT_FALSE(copy->hasCameraInfo());
  EXPECT_FALSE(copy->hasCameraModes());
  EXPECT_TRUE(copy->getCameraMode().isEmpty());
  EXPECT_TRUE(copy->getCameraModeParams().isEmpty());
  // Changing the copy leaves the original.
  copy->setPan(-1);
  EXPECT_DOUBLE_EQ(myData.getPan(), 12.5);
}

TEST_F(CameraDataTest, CopyingIntoOtherDataIsRefusedAndCopyingDropsTheTargetsProducer)
{
  myData.setPanTiltZoom(5, 6, 7);
  QtMessageCapture messages;
  OvQGoalData goal(OvQPoseData::HEADING_ALWAYS);
  // The cast selects the overload that takes the base type, where the target's real type is known
  // only at run time. Goal data is pose data but no camera, so the copy is refused with an assert
  // message.
  myData.copyDataTo(static_cast<OvQPoseData *>(&goal));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"cameraTarget != NULL\"")));

  // The target starts with a producer of its own, so the null found afterwards is the work of the
  // copy and not the initial state.
  CountingProducer<OvQCameraProducer> otherProducer;
  OvQCameraData target(ROBOT_ID, QStringLiteral("front"), &otherProducer);
  myData.copyDataTo(static_cast<OvQPoseData *>(&target));
  EXPECT_EQ(target.getProducer(), nullptr);
  EXPECT_DOUBLE_EQ(target.getZoom(), 7);
}

} // namespace
