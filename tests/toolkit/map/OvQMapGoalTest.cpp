/*
 * Checks that a goal on the map leaves its look, picking, label and tool tip to a separate draw
 * item, yet keeps some state, such as enabled and selectable, to itself. The fixture puts one goal
 * over one circle, both reading the same goal data and preferences; tests change the goal and look
 * at the circle, or compare what both answer. Painting goes to a recording device, so pictures are
 * compared as lists of calls. Further tests cover cloning, a goal made without a draw item and a
 * draw item that dies before its goal.
 */
#include "OvQMapGoal.h"

#include "OvQ.h"
#include "OvQGoalData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseCircle.h"
#include "OvQPoseData.h"

#include "LogCapture.h"
#include "MapTestItems.h"
#include "PoseTestSupport.h"
#include "QtMessageCapture.h"
#include "RecordingPainter.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// A goal with its draw item in reach.
class GoalProbe : public OvQMapGoal
{
public:
  using OvQMapGoal::OvQMapGoal;
  // Hands out the raw member, so that a test can also see it become null once the draw item has
  // been deleted.
  OvQMapPose *drawItem() const { return myDrawItem; }
};

/// A goal "Goal1" at (1000, 2000) drawn by a circle over the same goal data
/// and preferences; the fixture owns all four.
class OvQMapGoalTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Built from the bottom up: the circle gets plain pointers to data and preferences and the
    // goal one to the circle, so what is pointed at has to exist first.
    myData = std::make_unique<OvQGoalData>(QStringLiteral("Goal1"), 1000, 2000, false, 0);
    myPrefs = makePosePrefs(Qt::darkCyan, Qt::cyan, Qt::darkCyan, 400);
    myCircle = std::make_unique<OvQMapPoseCircle>(myData.get(), myPrefs.get(), nullptr, 10);
    myGoal = std::make_unique<GoalProbe>(myData.get(), myCircle.get(), nullptr, 10);
  }
  // Takes things down in the reverse order, users before what they point at. A test may already
  // have reset one of the pointers; resetting an empty one does nothing.
  void TearDown() override
  {
    myGoal.reset();
    myCircle.reset();
    myPrefs.reset();
    myData.reset();
  }

  std::unique_ptr<OvQGoalData> myData;
  std::unique_ptr<OvQMapItemUserPrefs> myPrefs;
  std::unique_ptr<OvQMapPoseCircle> myCircle;
  std::unique_ptr<GoalProbe> myGoal;
};

TEST_F(OvQMapGoalTest, LooksExactlyLikeItsDrawItem)
{
  EXPECT_EQ(myGoal->drawItem(), myCircle.get());
  EXPECT_EQ(myGoal->goalData(), myData.get());
  EXPECT_EQ(myGoal->userPrefs(), myPrefs.get());
  expectRect(myGoal->boundingRect(), myCircle->boundingRect());

  // A circle of its own over the same data draws the same calls.
  OvQMapPoseCircle alone(myData.get(), myPrefs.get(), nullptr, 10);
  auto view = makePoseView(0.5, {1000, 2000});
  RecordingPaintDevice goalDevice;
  RecordingPaintDevice aloneDevice;
  paintPose(myGoal.get(), view.get(), &goalDevice);
  paintPose(&alone, view.get(), &aloneDevice);
  // Two empty recordings would compare equal as well, so something must have been drawn.
  ASSERT_FALSE(goalDevice.calls().isEmpty());
  EXPECT_EQ(goalDevice.describe(), aloneDevice.describe());
  EXPECT_EQ(goalDevice.callsOf(PaintCall::Ellipse).size(), 2);
}

TEST_F(OvQMapGoalTest, BoundingRectFollowsTheDrawItemOnDataChanges)
{
  myData->setPose(-500, 300, 0);
  // The goal is expected to match the circle's rectangle, so the circle takes in the new pose
  // first.
  myCircle->handleDataChanged();
  myGoal->handleDataChanged();
  expectRect(myGoal->boundingRect(), myCircle->boundingRect());
  // Equal rectangles could both be stale. A circle centred on x = -500 has to reach left of its
  // centre.
  EXPECT_LT(myGoal->boundingRect().left, -500);
}

TEST_F(OvQMapGoalTest, SelectionReachesTheDrawItemButDisablingDoesNot)
{
  myGoal->setSelected(true);
  EXPECT_TRUE(myCircle->isSelected());
  myGoal->setHighlighted(true);
  EXPECT_TRUE(myCircle->isHighlighted());
  myGoal->setVisible(true);
  EXPECT_TRUE(myCircle->isVisible());

  auto view = makePoseView(0.5, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(myGoal.get(), view.get(), &device);
  // The draw item paints the selection marker last.
  ASSERT_FALSE(device.calls().isEmpty());
  // Selected and highlighted are both on; magenta is the selection colour, so selection takes
  // precedence.
  EXPECT_EQ(device.calls().last().pen.color(), QColor(255, 0, 255));

  // Selection and highlighting outrank the disabled look, so both go off first; otherwise an
  // ungreyed circle would prove nothing about setEnabled().
  myGoal->setSelected(false);
  myGoal->setHighlighted(false);
  myGoal->setEnabled(false);
  EXPECT_FALSE(myGoal->isEnabled());
  EXPECT_TRUE(myCircle->isEnabled());
  device.clear();
  paintPose(myGoal.get(), view.get(), &device);
  // Still the circle's own colour: the draw item is not greyed.
  EXPECT_EQ(device.calls()[0].brush.color(), QColor(Qt::darkCyan));

  // A colour set on the goal does not reach the circle. To recolour the circle, give the goal
  // other preferences, as the next test does.
  myGoal->setColor(Qt::red);
  EXPECT_EQ(myCircle->color(), QColor(Qt::darkCyan));
  myGoal->setSelectable(false);
  EXPECT_TRUE(myCircle->isSelectable());
}

TEST_F(OvQMapGoalTest, PrefsAndLabelSettingsArePassedOn)
{
  // The first entry is the one that color() reports, hence red below.
  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {Qt::red, Qt::green, Qt::blue};
  OvQMapItemUserPrefs other(QStringLiteral("GoalTestOther"), colors, 300, false);
  myGoal->setUserPrefs(&other);
  EXPECT_EQ(myGoal->userPrefs(), &other);
  EXPECT_EQ(myCircle->userPrefs(), &other);
  EXPECT_EQ(myCircle->color(), QColor(Qt::red));

  myGoal->setLabelEnabled(false);
  EXPECT_FALSE(myCircle->isLabelEnabled());
  EXPECT_FALSE(myGoal->isLabelEnabled());
  EXPECT_EQ(myGoal->labelFont(), myCircle->labelFont());
}

TEST_F(OvQMapGoalTest, PickingAndToolTipsAreTheDrawItems)
{
  auto view = makePoseView(1, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(myGoal.get(), view.get(), &device);
  EXPECT_EQ(myGoal->isLabelDrawn(), myCircle->isLabelDrawn());
  // A rectangle without extent, left equal to right and top to bottom, stands for a single point.
  const OvQ::DoubleRect atPoint = doubleRect(1000, 2000, 1000, 2000);
  EXPECT_TRUE(myGoal->hitTest(atPoint, view.get()));
  const OvQ::DoubleRect away = doubleRect(-9000, -9000, -8000, -8000);
  EXPECT_FALSE(myGoal->hitTest(away, view.get()));
  EXPECT_EQ(myGoal->isInside(myCircle->boundingRect(), view.get()),
            myCircle->isInside(myCircle->boundingRect(), view.get()));
  EXPECT_EQ(myGoal->toolTipText(), QStringLiteral("Goal1"));
  EXPECT_EQ(myGoal->wantsToolTip(), myCircle->wantsToolTip());
  EXPECT_TRUE(myGoal->hasToolTipText());
  expectRect(myGoal->extentRect(view.get()), myCircle->extentRect(view.get()));
}

TEST_F(OvQMapGoalTest, CloneDrawsThroughItsOwnCopyOfTheDrawItem)
{
  // Turned off from its default of true, so that the same value on the clone shows a copied flag
  // and not a fresh one.
  myGoal->setSelectable(false);
  OvQGoalData other(QStringLiteral("Goal2"), 5, 6, false, 0);
  std::unique_ptr<OvQMapCoordItem> clone(myGoal->clone(&other));
  auto *goal = qobject_cast<OvQMapGoal *>(clone.get());
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->goalData(), &other);
  EXPECT_EQ(goal->layer(), 10);
  EXPECT_FALSE(goal->isSelectable());
  EXPECT_FALSE(goal->isVisible());

  // The copy is a circle for the new data, owned by the new goal.
  QPointer<OvQMapPoseCircle> copy = goal->findChild<OvQMapPoseCircle *>();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.data(), myCircle.get());
  EXPECT_EQ(copy->subject(), &other);
  expectRect(goal->boundingRect(), copy->boundingRect());
  goal->setSelected(true);
  EXPECT_TRUE(copy->isSelected());
  EXPECT_FALSE(myCircle->isSelected());
  // A QPointer clears itself when its object dies, so null after this reset shows that the clone
  // deleted its draw item.
  clone.reset();
  EXPECT_TRUE(copy.isNull());
  // The shared draw item of the model goal lives on.
  EXPECT_EQ(myGoal->drawItem(), myCircle.get());
}

TEST_F(OvQMapGoalTest, CloneRefusesDataThatIsNotAGoal)
{
  std::unique_ptr<OvQPoseData> pose(makeDrawnPose(1, 2));
  LogCapture log;
  // Unsuitable data gives null and a log line, so callers of clone() have to check the result.
  EXPECT_EQ(myGoal->clone(pose.get()), nullptr);
  EXPECT_TRUE(log.contains("OvQMapGoal::clone() given subject was not goal data"));
}

TEST_F(OvQMapGoalTest, CloneWithoutSubjectCopiesTheGoalData)
{
  std::unique_ptr<OvQMapCoordItem> clone(myGoal->clone(nullptr));
  ASSERT_NE(clone, nullptr);
  // With no subject given, clone() made this data itself; the caller takes it over and has to
  // delete it.
  std::unique_ptr<OvQCoordDataSubject> copied(clone->subject());
  ASSERT_NE(qobject_cast<OvQGoalData *>(copied.get()), nullptr);
  EXPECT_NE(copied.get(), myData.get());
  EXPECT_EQ(copied->name(), QStringLiteral("Goal1"));
}

TEST_F(OvQMapGoalTest, GoalWithoutDrawItemReportsEveryUse)
{
  // Listens before the goal is built, because the constructor already reports the missing draw
  // item. Failed assertions arrive as messages here and the code runs on.
  QtMessageCapture messages;
  GoalProbe bare(myData.get(), nullptr, nullptr, 10);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"drawItem != NULL\"")));
  EXPECT_EQ(bare.userPrefs(), nullptr);

  auto view = makePoseView(1, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(&bare, view.get(), &device);
  EXPECT_TRUE(device.calls().isEmpty());
  EXPECT_FALSE(bare.hitTest(doubleRect(1000, 2000, 1000, 2000), view.get()));
  EXPECT_FALSE(bare.isInside(doubleRect(0, 0, 3000, 3000), view.get()));
  EXPECT_FALSE(bare.wantsToolTip());
  EXPECT_FALSE(bare.hasToolTipText());
  EXPECT_TRUE(bare.toolTipText().isEmpty());
  EXPECT_FALSE(bare.isLabelEnabled());
  EXPECT_FALSE(bare.isLabelDrawn());
  expectRect(bare.boundingRect(), OvQ::DoubleRect());
  expectRect(bare.extentRect(view.get()), OvQ::DoubleRect());
  // There is no draw item to pass the flag to, yet the goal's own flag is set.
  bare.setVisible(true);
  EXPECT_TRUE(bare.isVisible());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myDrawItem != NULL\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myDrawItem\"")));
  // Without a draw item the goal's own font stands in.
  EXPECT_EQ(bare.labelFont(), bare.OvQMapPose::labelFont());

  std::unique_ptr<OvQMapCoordItem> clone(bare.clone(myData.get()));
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"drawItemCopy != NULL\"")));
  EXPECT_EQ(clone->findChild<OvQMapPose *>(), nullptr);
}

TEST_F(OvQMapGoalTest, SharedDrawItemDeletedElsewhereIsNoLongerUsed)
{
  QtMessageCapture messages;
  // Deletes the circle behind the goal's back. The goal's pointer turns null and does not dangle,
  // so painting afterwards reports the lack and draws nothing.
  myCircle.reset();
  EXPECT_EQ(myGoal->drawItem(), nullptr);
  auto view = makePoseView(1, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(myGoal.get(), view.get(), &device);
  EXPECT_TRUE(device.calls().isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myDrawItem != NULL\"")));
}
} // namespace
