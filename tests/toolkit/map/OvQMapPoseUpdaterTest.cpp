// The pose updater edits the pose data behind a pose item: placing, turning
// towards a point beyond the threshold, and refusing without a pose item.
#include "MapTestItems.h"

#include "OvQMapCoordItemUpdater.h"
#include "OvQMapItemProxy.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"
#include "OvQMapPoseUpdater.h"
#include "OvQPoseData.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>

namespace {

// The updater is pointed at a pose that itself points at poseData and prefs, neither of which it
// owns. Members are destroyed in the reverse of their declaration order, so updater goes first and
// prefs last; keep that order when adding a member.
class OvQMapPoseUpdaterTest : public ::testing::Test
{
protected:
  /// A pose item (on no map) over pose data in the heading mode, given to
  /// the updater.
  void makePose(int headingMode)
  {
    poseData = std::make_unique<OvQPoseData>(0, headingMode);
    pose = std::make_unique<OvQMapPose>(poseData.get(), &prefs, nullptr, 25, false);
    updater.setMapItem(pose.get());
  }

  OvQMapItemUserPrefs prefs{QStringLiteral("updaterTest"), QColor(Qt::black), 400, false};
  std::unique_ptr<OvQPoseData> poseData;
  std::unique_ptr<OvQMapPose> pose;
  OvQMapPoseUpdater updater;
};

TEST_F(OvQMapPoseUpdaterTest, StartsWithoutItemOrPrefsAndAThresholdOfThreePixels)
{
  EXPECT_EQ(updater.mapItem(), nullptr);
  EXPECT_EQ(updater.editedItem(), nullptr);
  EXPECT_EQ(updater.mapPose(), nullptr);
  EXPECT_EQ(updater.poseData(), nullptr);
  EXPECT_EQ(updater.editorPrefs(), nullptr);
  EXPECT_EQ(updater.headingThreshold(), 3);
}

TEST_F(OvQMapPoseUpdaterTest, HeadingThresholdRefusesNegativeDistances)
{
  QtMessageCapture capture;
  updater.setHeadingThreshold(7);
  EXPECT_EQ(updater.headingThreshold(), 7);
  updater.setHeadingThreshold(0);
  EXPECT_EQ(updater.headingThreshold(), 0);
  // Zero is the lowest distance allowed, so this check has to come before the negative call puts
  // its message into the same capture.
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT")));
  updater.setHeadingThreshold(-1);
  EXPECT_EQ(updater.headingThreshold(), 0);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"d >= 0\"")));
}

TEST_F(OvQMapPoseUpdaterTest, ItemAndPrefsAreGuarded)
{
  makePose(OvQPoseData::HEADING_OPTIONAL);
  auto editorPrefs = std::make_unique<OvQMapItemUserPrefs>(QStringLiteral("editor"), false);
  updater.setEditorPrefs(editorPrefs.get());
  EXPECT_EQ(updater.mapItem(), pose.get());
  EXPECT_EQ(updater.editedItem(), pose.get());
  EXPECT_EQ(updater.mapPose(), pose.get());
  EXPECT_EQ(updater.poseData(), poseData.get());
  EXPECT_EQ(updater.editorPrefs(), editorPrefs.get());

  // Both objects go without a word to the updater, which has to notice by itself and answer null
  // instead of a dangling pointer.
  pose.reset();
  editorPrefs.reset();
  EXPECT_EQ(updater.mapItem(), nullptr);
  EXPECT_EQ(updater.editedItem(), nullptr);
  EXPECT_EQ(updater.poseData(), nullptr);
  EXPECT_EQ(updater.editorPrefs(), nullptr);
}

TEST_F(OvQMapPoseUpdaterTest, SetPositionTruncatesAndClearsTheHeading)
{
  makePose(OvQPoseData::HEADING_OPTIONAL);
  poseData->setTh(45);
  poseData->setHasHeading(true);
  ASSERT_FALSE(poseData->isInitialized());

  // Truncation is towards zero: -56.7 becomes -56, where rounding down would give -57. The first
  // placing also marks the data as initialized.
  updater.setPosition(1234.9, -56.7);
  EXPECT_EQ(poseData->x(), 1234);
  EXPECT_EQ(poseData->y(), -56);
  EXPECT_EQ(poseData->th(), 0);
  EXPECT_FALSE(poseData->hasHeading());
  EXPECT_TRUE(poseData->isInitialized());
}

TEST_F(OvQMapPoseUpdaterTest, SetPositionHoldsCoordinatesBeyondAnIntAtItsEnds)
{
  makePose(OvQPoseData::HEADING_OPTIONAL);
  struct Case
  {
    double x;
    double y;
    int storedX;
    int storedY;
  };
  // In C++ the conversion of a double outside the range of int is undefined, so such values have
  // to be held at the ends first: 3e9 is above 2147483647 and is stored as INT_MAX. A NaN belongs
  // to neither end and becomes 0, while the other coordinate of the same call is stored as usual.
  const Case cases[] = {
    {3e9, -3e9, INT_MAX, INT_MIN},
    {2147483647.9, -2147483648.9, INT_MAX, INT_MIN},
    {-1e300, 1e300, INT_MIN, INT_MAX},
    {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), INT_MAX, INT_MIN},
    {std::numeric_limits<double>::quiet_NaN(), 2147483000.5, 0, 2147483000},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    updater.setPosition(c.x, c.y);
    EXPECT_EQ(poseData->x(), c.storedX);
    EXPECT_EQ(poseData->y(), c.storedY);
  }
}

TEST_F(OvQMapPoseUpdaterTest, SetPositionKeepsAHeadingThatIsAlwaysThere)
{
  makePose(OvQPoseData::HEADING_ALWAYS);
  poseData->setTh(45);
  // The angle goes back to 0 as in the optional mode, but the flag stays set because this mode
  // does not let a pose lose its heading.
  updater.setPosition(-10.5, 20.5);
  EXPECT_EQ(poseData->x(), -10);
  EXPECT_EQ(poseData->y(), 20);
  EXPECT_EQ(poseData->th(), 0);
  EXPECT_TRUE(poseData->hasHeading());
}

TEST_F(OvQMapPoseUpdaterTest, HeadingTowardsThePointBeyondTheThreshold)
{
  makePose(OvQPoseData::HEADING_OPTIONAL);
  struct Case
  {
    double x;
    double y;
    double zoom;
    double heading;
    bool hasHeading;
  };
  // The pose stands at (1000, 2000); 3 pixels at 0.1 pixels per mm are 30 mm.
  const Case cases[] = {
      {1025, 2000, 0.1, 0, false},      // 25 mm: within the threshold
      {1030, 2000, 0.1, 0, false},      // exactly the threshold: not beyond it
      {1035, 2000, 0.1, 0, true},       // 35 mm to the right
      {965, 2000, 0.1, 180, true},      // to the left
      {1000, 2035, 0.1, 90, true},      // straight up
      {1000, 1965, 0.1, 270, true},     // straight down
      {900, 1900, 0.1, 225, true},      // left and down
      {900, 2100, 0.1, 135, true},      // left and up
      {1100, 2100, 0.1, 45, true},      // right and up
      {1000, 2000, 0.1, 0, false},      // on the point
      {1002, 2000, 1, 0, false},        // 2 pixels at zoom 1
      {1004, 2000, 1, 0, true},         // 4 pixels at zoom 1
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "to (" << c.x << ", " << c.y << ") at zoom " << c.zoom);
    // Placing the pose again clears the heading the previous case left, so each case starts
    // unturned.
    updater.setPosition(1000, 2000);
    updater.setHeadingTo(c.x, c.y, c.zoom);
    // The degree constant of the heading is not quite pi / 180.
    EXPECT_NEAR(poseData->th(), c.heading, 1e-6);
    EXPECT_EQ(poseData->hasHeading(), c.hasHeading);
  }

  // To the right and slightly down: a small negative heading.
  updater.setPosition(1000, 2000);
  // The offset (100, -10) is about 100.5 mm or 10 pixels long and points about 5.7 degrees below
  // the axis. It is reported as -5.7, not 354.3, although straight down in the table is 270.
  updater.setHeadingTo(1100, 1990, 0.1);
  EXPECT_LT(poseData->th(), 0);
  EXPECT_GT(poseData->th(), -10);
  EXPECT_TRUE(poseData->hasHeading());
}

TEST_F(OvQMapPoseUpdaterTest, HeadingThresholdZeroTurnsOnAnyMove)
{
  makePose(OvQPoseData::HEADING_OPTIONAL);
  updater.setHeadingThreshold(0);
  updater.setPosition(0, 0);
  // 1 mm at 0.01 pixels per mm is only 0.01 pixels, which is still more than a threshold of 0.
  updater.setHeadingTo(0, -1, 0.01);
  EXPECT_EQ(poseData->th(), 270);
  EXPECT_TRUE(poseData->hasHeading());
  // Pointing at the pose itself is a distance of 0, which is not beyond 0, so the heading set just
  // before is taken back.
  updater.setHeadingTo(0, 0, 0.01);
  EXPECT_EQ(poseData->th(), 0);
  EXPECT_FALSE(poseData->hasHeading());
}

TEST_F(OvQMapPoseUpdaterTest, PoseWithHeadingAlwaysKeepsItsFlagWhenNotTurned)
{
  makePose(OvQPoseData::HEADING_ALWAYS);
  updater.setPosition(0, 0);
  updater.setHeadingTo(1, 0, 1);
  EXPECT_EQ(poseData->th(), 0);
  EXPECT_TRUE(poseData->hasHeading());
}

TEST_F(OvQMapPoseUpdaterTest, EditsThePoseBehindAProxy)
{
  auto subject = std::make_unique<OvQPoseData>(0, OvQPoseData::HEADING_OPTIONAL);
  // The model has no pose data of its own, so the position can only land in the subject given to
  // the proxy.
  OvQMapPose model(nullptr, &prefs, nullptr, 25, false);
  OvQMapItemProxy proxy(subject.get(), &model, nullptr, 25);
  ASSERT_NE(proxy.realItem(), &proxy);
  updater.setMapItem(&proxy);
  EXPECT_EQ(updater.mapItem(), &proxy);
  EXPECT_EQ(updater.editedItem(), proxy.realItem());
  ASSERT_NE(updater.mapPose(), nullptr);
  EXPECT_EQ(updater.poseData(), subject.get());
  updater.setPosition(10, 20);
  EXPECT_EQ(subject->x(), 10);
  EXPECT_EQ(subject->y(), 20);
}

TEST_F(OvQMapPoseUpdaterTest, WithoutAPoseItemNothingChanges)
{
  OvQPoseData subject(0, OvQPoseData::HEADING_OPTIONAL);
  // This places the data without the updater and without marking it initialized, so the later
  // check of that flag would reveal an edit.
  subject.setPosition(5, 6);
  TestCoordItem notAPose(&subject, &prefs, nullptr, 25);
  QObject notAnItem;
  struct Case
  {
    const char *what;
    QObject *item;
  };
  // setMapItem() accepts a plain QObject pointer, so all three compile and the class has to be
  // found out at run time.
  const Case cases[] = {{"no item", nullptr}, {"not a pose item", &notAPose}, {"not an item", &notAnItem}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    updater.setMapItem(c.item);
    EXPECT_EQ(updater.mapPose(), nullptr);
    EXPECT_EQ(updater.poseData(), nullptr);
    QtMessageCapture capture;
    updater.setPosition(100, 200);
    updater.setHeadingTo(300, 400, 1);
    // One message comes from setPosition() and one from setHeadingTo(); the capture lives inside
    // the loop so that each case counts its own.
    EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"pose != NULL\"")), 2);
    EXPECT_EQ(subject.x(), 5);
    EXPECT_EQ(subject.y(), 6);
    EXPECT_FALSE(subject.isInitialized());
  }
}

TEST_F(OvQMapPoseUpdaterTest, ItemDestroyedMidEditLeavesTheUpdaterHarmless)
{
  makePose(OvQPoseData::HEADING_OPTIONAL);
  updater.setPosition(1, 2);
  pose.reset();
  QtMessageCapture capture;
  // Both remaining steps of the edit come after the pose is gone. The turn is refused with a
  // message, and the data, which outlives its pose, keeps the heading cleared by setPosition().
  updater.setHeadingTo(100, 100, 1);
  updater.finishEdit();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"pose != NULL\"")));
  EXPECT_EQ(poseData->th(), 0);
  EXPECT_FALSE(poseData->hasHeading());
}

} // namespace
