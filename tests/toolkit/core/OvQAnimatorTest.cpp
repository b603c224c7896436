/*
 * Drives an animator, which steps its listed animations from a QTimer child, and checks when that
 * timer exists, runs and changes its rate. Frames write their names into one list, so the list's
 * contents show who was stepped and in what order. Tests call handleTimeout() for a step at a
 * known moment and spin the event loop where the timer itself matters. Rates come either from
 * setInterval() or from main-window preferences registered in OvQEnv, and preferences have to be
 * registered before the animator is made if it is to follow them.
 */
#include "OvQAnimator.h"
#include "OvQEnv.h"
#include "OvQHasAnimation.h"
#include "OvQMainWindowUserPrefs.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// An animator of the test's own, apart from the process-wide one.
class FreshAnimator : public OvQAnimator
{
public:
  FreshAnimator() = default;
};

/// Writes its name into the shared list on every step.
class Frame : public OvQHasAnimation
{
public:
  // Keeps a reference to the list, so the list has to outlive the frame; the name is copied.
  Frame(std::vector<std::string> &steps, const char *name) : mySteps(steps), myName(name) {}
  void nextAnimationStep() override { mySteps.push_back(myName); }

private:
  std::vector<std::string> &mySteps;
  std::string myName;
};

/// Makes sure the environment holds no main-window preferences around a test
/// and leaves none behind.
class AnimatorTest : public ::testing::Test
{
protected:
  // An animator takes its starting interval from preferences registered when it is made, so a
  // left-over registration would upset the default of 100 that several tests expect.
  void SetUp() override { OvQEnv::getIt()->setMainWindowUserPrefs(nullptr); }
  void TearDown() override { OvQEnv::getIt()->setMainWindowUserPrefs(nullptr); }

  std::vector<std::string> steps;
  Frame first{steps, "first"};
  Frame second{steps, "second"};
};

} // namespace

TEST_F(AnimatorTest, FirstAnimationStartsTheTimerAndLaterOnesDoNotRestartIt)
{
  FreshAnimator animator;
  EXPECT_EQ(animator.getInterval(), 100);
  EXPECT_FALSE(animator.isTimerActive());

  animator.addAnimation(&first);
  ASSERT_TRUE(animator.isTimerActive());
  EXPECT_EQ(animator.getTimerInterval(), 100);

  // Let part of the period pass; a restart would wind the timer back up.
  ASSERT_TRUE(processEventsUntil([&] {
    // remainingTime() is -1 for an inactive timer, hence the lower bound. With a period of 100,
    // waiting for 60 or less means a restart at the next addition would lift the value to about
    // 100, clearly over the limit checked below.
    QTimer *timer = animator.findChild<QTimer *>();
    return timer != nullptr && timer->remainingTime() >= 0 && timer->remainingTime() <= 60;
  }));
  animator.addAnimation(&second);
  QTimer *timer = animator.findChild<QTimer *>();
  ASSERT_NE(timer, nullptr);
  EXPECT_LE(timer->remainingTime(), 60);
  EXPECT_EQ(animator.getAnimationCount(), 2);

  animator.removeAnimation(&first);
  animator.removeAnimation(&second);
}

TEST_F(AnimatorTest, TicksStepEveryAnimationInOrderOfAddition)
{
  FreshAnimator animator;
  // Added against both declaration and alphabetical order, so the expected list can come from the
  // order of addition alone.
  animator.addAnimation(&second);
  animator.addAnimation(&first);

  animator.handleTimeout();
  EXPECT_EQ(steps, (std::vector<std::string>{"second", "first"}));

  animator.removeAnimation(&second);
  steps.clear();
  animator.handleTimeout();
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));

  // The timer itself drives the same step.
  animator.setInterval(5);
  steps.clear();
  // Two steps are awaited because one would also come from a single-shot timer.
  EXPECT_TRUE(processEventsUntil([&] { return steps.size() >= 2; }, 5000));
  EXPECT_EQ(steps[0], "first");
  animator.removeAnimation(&first);
}

TEST_F(AnimatorTest, AnimationIsListedOnceAndUnknownOnesAreNotRemoved)
{
  LogCapture cap(OvLog::Verbose);
  FreshAnimator animator;
  animator.addAnimation(&first);
  animator.addAnimation(&first);
  EXPECT_EQ(animator.getAnimationCount(), 1);
  EXPECT_EQ(cap.count("OvQAnimator::addAnimation() animation already in list"), 1u);

  // One tick gives one step; a duplicate entry that the count overlooked would write the name
  // twice.
  animator.handleTimeout();
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));

  animator.removeAnimation(&second);
  EXPECT_TRUE(cap.contains("OvQAnimator::removeAnimation() could not find animation in list"));
  EXPECT_EQ(animator.getAnimationCount(), 1);
  EXPECT_TRUE(animator.isTimerActive());

  animator.removeAnimation(&first);
  EXPECT_EQ(animator.getAnimationCount(), 0);
  EXPECT_FALSE(animator.isTimerActive());

  animator.removeAnimation(&first);
  EXPECT_EQ(cap.count("OvQAnimator::removeAnimation() could not find animation in list"), 2u);
}

TEST_F(AnimatorTest, NullAnimationIsReported)
{
  QtMessageCapture qt;
  FreshAnimator animator;
  animator.addAnimation(nullptr);
  animator.removeAnimation(nullptr);
  EXPECT_EQ(qt.count("ASSERT: \"animation != NULL\""), 2);
  EXPECT_EQ(animator.getAnimationCount(), 0);
  EXPECT_FALSE(animator.isTimerActive());
}

namespace {
struct IntervalCase
{
  const char *label;
  bool listed;                 // an animation is listed during the changes
  bool timerMade;              // an animation was added and removed before
  std::vector<int> intervals;  // handed to setInterval in turn
  bool active;
  int timerInterval;           // -1: no timer
};
} // namespace

// Each row gets a new animator at the default of 100. In {0, 40} the 0 stops the timer and the 40
// starts it again at 40. In {-5} getInterval() gives back -5 while the stopped timer still holds
// 100, which is why the two are compared separately.
TEST_F(AnimatorTest, IntervalChangesStopStartAndRetimeTheTimer)
{
  const IntervalCase cases[] = {
      {"zero stops", true, false, {0}, false, 100},
      {"negative stops", true, false, {-5}, false, 100},
      {"back from zero starts", true, false, {0, 100}, true, 100},
      {"back from zero at another rate", true, false, {0, 40}, true, 40},
      {"running timer is retimed", true, false, {250}, true, 250},
      {"same value changes nothing", true, false, {100}, true, 100},
      {"no timer is made without animations", false, false, {0, 100, 30}, false, -1},
      // A new rate restarts an existing timer even with nothing listed; its
      // ticks then find nothing to step.
      {"retiming an idle timer starts it", false, true, {30}, true, 30},
      {"back from zero with an empty list", false, true, {0, 100}, true, 100},
  };
  for (const IntervalCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    FreshAnimator animator;
    if (c.listed || c.timerMade)
      animator.addAnimation(&first);
    // Removal stops the timer but keeps it, so {30} here expects an active timer at 30 where a row
    // without one expects -1.
    if (c.timerMade)
      animator.removeAnimation(&first);
    for (int interval : c.intervals)
      animator.setInterval(interval);
    EXPECT_EQ(animator.getInterval(), c.intervals.back());
    EXPECT_EQ(animator.isTimerActive(), c.active);
    EXPECT_EQ(animator.getTimerInterval(), c.timerInterval);
    if (c.listed)
      animator.removeAnimation(&first);
  }
}

TEST_F(AnimatorTest, AddingWhileStoppedKeepsTheTimerStopped)
{
  FreshAnimator animator;
  animator.setInterval(0);
  animator.addAnimation(&first);
  EXPECT_FALSE(animator.isTimerActive());
  // The animation was listed although the timer stayed off, so a positive interval starts the
  // timer right away, and at the new rate instead of 100.
  animator.setInterval(70);
  EXPECT_TRUE(animator.isTimerActive());
  EXPECT_EQ(animator.getTimerInterval(), 70);
  animator.removeAnimation(&first);
}

TEST_F(AnimatorTest, FollowsTheMainWindowPreferencesPresentWhenItIsMade)
{
  OvQMainWindowUserPrefs prefs(false);
  prefs.setAnimationTimeout(250);
  OvQEnv::getIt()->setMainWindowUserPrefs(&prefs);

  FreshAnimator animator;
  EXPECT_EQ(animator.getInterval(), 250);
  animator.addAnimation(&first);
  EXPECT_EQ(animator.getTimerInterval(), 250);

  prefs.setAnimationTimeout(40);
  EXPECT_EQ(animator.getInterval(), 40);
  EXPECT_EQ(animator.getTimerInterval(), 40);
  EXPECT_TRUE(animator.isTimerActive());

  prefs.setAnimationTimeout(0);
  EXPECT_FALSE(animator.isTimerActive());
  prefs.setAnimationTimeout(120);
  EXPECT_TRUE(animator.isTimerActive());
  EXPECT_EQ(animator.getTimerInterval(), 120);

  animator.removeAnimation(&first);
}

TEST_F(AnimatorTest, MadeBeforeThePreferencesExistItKeepsItsDefault)
{
  FreshAnimator animator;
  animator.addAnimation(&first);

  OvQMainWindowUserPrefs prefs(false);
  prefs.setAnimationTimeout(300);
  OvQEnv::getIt()->setMainWindowUserPrefs(&prefs);
  prefs.setAnimationTimeout(350);
  // An explicit notice rules out that the animator merely missed one: it did not attach itself
  // when made, so neither 300 nor 350 reaches it.
  prefs.notifyObservers();

  EXPECT_EQ(animator.getInterval(), 100);
  EXPECT_EQ(animator.getTimerInterval(), 100);
  animator.removeAnimation(&first);
}

TEST_F(AnimatorTest, PreferencesGoneLeaveTheIntervalAsItIs)
{
  FreshAnimator animator;
  animator.setInterval(60);
  animator.handleMainWindowPrefsChanged();
  EXPECT_EQ(animator.getInterval(), 60);

  {
    OvQMainWindowUserPrefs prefs(false);
    prefs.setAnimationTimeout(80);
    OvQEnv::getIt()->setMainWindowUserPrefs(&prefs);
    // The handler looks the preferences up in the environment when called, so it finds 80 even
    // though none were registered when the animator was made.
    animator.handleMainWindowPrefsChanged();
    EXPECT_EQ(animator.getInterval(), 80);
    OvQEnv::getIt()->setMainWindowUserPrefs(nullptr);
  }
  animator.handleMainWindowPrefsChanged();
  EXPECT_EQ(animator.getInterval(), 80);
}

TEST(OvQAnimator, OneAnimatorServesTheWholeProgram)
{
  OvQAnimator *animator = OvQAnimator::getIt();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(OvQAnimator::getIt(), animator);
  EXPECT_EQ(animator->parent(), nullptr);

  std::vector<std::string> steps;
  Frame frame(steps, "frame");
  animator->addAnimation(&frame);
  EXPECT_TRUE(animator->isTimerActive());
  animator->handleTimeout();
  EXPECT_EQ(steps, (std::vector<std::string>{"frame"}));
  // The shared animator outlives this local frame, so leaving it listed would have a later tick
  // step a destroyed object.
  animator->removeAnimation(&frame);
  EXPECT_EQ(animator->getAnimationCount(), 0);
}
