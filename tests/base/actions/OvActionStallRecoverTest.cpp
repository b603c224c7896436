/*
 * Drives the stall recovery action, and at the end the stop action, one fire at a time against a
 * robot that isn't connected. A test sets the range readings, sends stall bits in a motor packet,
 * fires the action and checks the desire, the log and the action's state. Readings and stall bits
 * stay on the fixture's robot between fires, so one packet can serve a whole manoeuvre. Time for
 * the stall window moves when a test changes the action's clock, while the length of a manoeuvre
 * is counted in fires.
 */
#include "OvActionStallRecover.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ActionRobotSupport.h"
#include "LogCapture.h"
#include "OvActionStop.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"

namespace
{

// Both flags share the packet's stallAndBumpers word: bit 0 of the low byte for the left motor,
// bit 0 of the high byte for the right. Or-ing them gives 0x101, both motors stalled.
const int LEFT_STALL = 0x1;
const int RIGHT_STALL = 0x100;

// The stall window is measured on a clock of the test's own, and a test may
// start at any entry of the sequence.
class ClockedStallRecover : public OvActionStallRecover
{
public:
  using OvActionStallRecover::OvActionStallRecover;
  // Tests add to this to let time pass; nothing else moves it, so two stalls without a change here
  // are zero seconds apart.
  std::time_t seconds = 1000000;
  /// The next quick stall runs the entry at position.
  void nextQuickStallRuns(int position)
  {
    // A stall inside the window advances the position by one before running the entry, so the
    // position is set one short. For entry 4 it is set to 3.
    mySequencePos = position - 1;
    // Dates the last stall at the present second, so the next one counts as quick and doesn't
    // restart the sequence at entry 0.
    myLastFired = seconds;
  }
  // Takes a plain int so that a test can also set a value that is not one of the action's states.
  void setState(int state) { myState = state; }

protected:
  // Replaces the base class's time source, so the window can be tested without waiting.
  std::time_t now() const override { return seconds; }
};

// A robot of radius 250, not connected: its stall bits come in motor
// packets, its readings from a scripted range source.
class StallRecoverTest : public ::testing::Test
{
protected:
  StallRecoverTest() : robot("stall", true, false) { robot.setRobotParams(new ShapedParams(400, 500, 250)); }
  ~StallRecoverTest() override
  {
    // Members are destroyed in reverse order, so source goes before robot. Taking it off the robot
    // first keeps the robot from holding a pointer to a freed source.
    if (source != nullptr)
      robot.remRangeSource(source.get());
  }

  void stalled(int bits)
  {
    // The bits travel through a sensed packet, so the action reads them from the robot as it would
    // in use. They stay in force until another packet replaces them; stalled(0) clears them.
    SensedMotion motion;
    motion.stallAndBumpers = bits;
    ASSERT_TRUE(sense(robot, motion));
  }
  // Readings in every sector at distance, with some sectors answering apart.
  SectorRangeSource &readings(double distance)
  {
    // The assignment below frees the old source, so the robot must let go of it first. A reference
    // from an earlier call is dead after this one.
    if (source != nullptr)
      robot.remRangeSource(source.get());
    source = std::make_unique<SectorRangeSource>("sonar", distance);
    robot.addRangeSource(source.get());
    return *source;
  }
  // Attaches the action to the fixture's robot at each fire, so tests needn't do it. The default
  // current desire is empty, as if no other action had asked for anything.
  OvActionDesired *fire(OvAction &action, const OvActionDesired &current = OvActionDesired())
  {
    action.setRobot(&robot);
    return action.fire(current);
  }
  // Fires until the manoeuvre is over; the number of fires it took.
  int fireUntilDone(OvActionStallRecover &action, int limit = 1000)
  {
    // Fires before looking at the state, so the result is at least 1 on success. A manoeuvre still
    // running after limit fires gives -1, which keeps a stuck action from hanging the test.
    for (int fires = 1; fires <= limit; ++fires)
    {
      fire(action);
      if (action.getState() == OvActionStallRecover::STATE_IDLE)
        return fires;
    }
    return -1;
  }

  OvRobot robot;
  std::unique_ptr<SectorRangeSource> source;
};

TEST_F(StallRecoverTest, LeftStallBacksAwayTurningRightForTheCyclesToMove)
{
  readings(5000);
  // The numbers are obstacle distance 225, cycles to move 4, speed 150 and degrees to turn 45. The
  // readings of 5000 are far beyond 225, so no obstacle cuts the manoeuvre short.
  ClockedStallRecover action("stall recover", 225, 4, 150, 45);
  stalled(LEFT_STALL);
  LogCapture log(OvLog::Verbose);
  OvActionDesired *desired = fire(action);
  ASSERT_NE(desired, nullptr);
  EXPECT_TRUE(log.contains("########## Left stall"));
  EXPECT_FALSE(log.contains("########## Right stall"));
  EXPECT_EQ(log.count("StallRecover: Left motor stalled driving_backward turning"), 1u);
  // The first stall runs entry 0 of the sequence, backing with a turn.
  EXPECT_EQ(action.getSequencePos(), 0);
  EXPECT_EQ(action.getSide(), 1);
  EXPECT_DOUBLE_EQ(desired->getVel(), -150);
  EXPECT_DOUBLE_EQ(desired->getVelStrength(), 1.0);
  // The stalled left motor sends the turn to the right.
  EXPECT_DOUBLE_EQ(desired->getHeading(), -45);
  EXPECT_DOUBLE_EQ(desired->getHeadingStrength(), 1.0);
  EXPECT_TRUE(desired->isHeadingSet());

  // The stall clears; the manoeuvre drives on for its four cycles and
  // ends on the next one with an empty desire.
  stalled(0);
  for (int cycle = 2; cycle <= 4; ++cycle)
  {
    desired = fire(action);
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getVel(), -150) << cycle;
  }
  EXPECT_FALSE(log.contains("StallRecover: done"));
  desired = fire(action);
  ASSERT_NE(desired, nullptr);
  // The closing fire returns a desire object with nothing set, not null. Null comes on the fire
  // after it, when the action is idle and sees no stall.
  EXPECT_FALSE(desired->isAnythingDesired());
  EXPECT_EQ(log.count("StallRecover: done"), 1u);
  EXPECT_EQ(action.getState(), OvActionStallRecover::STATE_IDLE);
  EXPECT_EQ(fire(action), nullptr) << "no stall, nothing wanted";
}

TEST_F(StallRecoverTest, RepeatedStallsStepThroughTheSequenceWithinFiveSeconds)
{
  readings(5000);
  ClockedStallRecover action("stall recover", 225, 1, 150, 45);
  stalled(RIGHT_STALL);
  // The words add up from bits, as the logged messages show: 1 drives backward, 2 forward, 4 turns
  // to a side picked at run time, 8 turns left and 16 right. Entry 0 is 5 = 1 + 4, backward with a
  // picked turn; entry 7 is 17 = 1 + 16, backward to the right.
  const int words[] = {5, 6, 1, 2, 8, 16, 9, 17, 10, 18};
  {
    LogCapture log(OvLog::Normal);
    fire(action);
    EXPECT_TRUE(log.contains("StallRecover: Right motor stalled driving_backward turning"));
  }
  EXPECT_EQ(action.getBehaviour(), words[0]);
  // With one cycle to move, the fire that starts the manoeuvre uses it up and the next fire ends
  // it. The action must be idle again before the following stall can pick a new entry.
  ASSERT_EQ(fireUntilDone(action), 1);

  // Three seconds lies inside the window, so the position steps from 0 to 1.
  action.seconds += 3;
  fire(action);
  EXPECT_EQ(action.getSequencePos(), 1);
  EXPECT_EQ(action.getBehaviour(), words[1]);
  ASSERT_EQ(fireUntilDone(action), 1);

  // Ten seconds is past the window, so the position returns to 0 instead of going on to 2.
  action.seconds += 10;
  fire(action);
  EXPECT_EQ(action.getSequencePos(), 0) << "a stall long after the last starts again";
  ASSERT_EQ(fireUntilDone(action), 1);

  // Quick stalls walk the whole sequence and wrap after entry 9.
  for (int position = 1; position < 10; ++position)
  {
    // Exactly five seconds still counts as quick, so this step also pins the window's inclusive
    // edge.
    action.seconds += 5;
    fire(action);
    ASSERT_EQ(action.getSequencePos(), position);
    EXPECT_EQ(action.getBehaviour(), words[position]);
    // The number of fires is left open here because the sequence also holds pure turns; it matters
    // just that each entry ends.
    ASSERT_NE(fireUntilDone(action), -1);
  }
  action.seconds += 1;
  fire(action);
  EXPECT_EQ(action.getSequencePos(), 0);
  EXPECT_EQ(action.getBehaviour(), 5);
}

TEST_F(StallRecoverTest, MessagesNameTheMotorsAndTheManoeuvre)
{
  readings(5000);
  struct Case
  {
    int bits;
    int position;
    const char *line;
  };
  const Case cases[] = {
      {LEFT_STALL | RIGHT_STALL, 1, "StallRecover: Both motors stalled driving_forward turning"},
      {RIGHT_STALL, 4, "StallRecover: Right motor stalled turning_left"},
      {LEFT_STALL, 7, "StallRecover: Left motor stalled driving_backward turning_right"},
      {LEFT_STALL, 8, "StallRecover: Left motor stalled driving_forward turning_left"},
  };
  for (const Case &c : cases)
  {
    // A new action per case keeps state and position from carrying over; nextQuickStallRuns then
    // picks the entry under test.
    ClockedStallRecover action("stall recover", 225, 3, 150, 45);
    action.nextQuickStallRuns(c.position);
    stalled(c.bits);
    LogCapture log(OvLog::Normal);
    fire(action);
    EXPECT_TRUE(log.contains(c.line)) << log.text();
  }
}

TEST_F(StallRecoverTest, TurnGoesTowardsTheFreerSide)
{
  struct Case
  {
    int bits;
    double right; // the sector -120..-60
    double left;  // the sector 60..120
    double heading;
  };
  // With both sectors answering, a single stalled motor decides the side whatever the ranges say:
  // the first case turns right although the left is freer. With both motors stalled the larger
  // reading wins, and a tie at 500 goes right. A sector answering -1 is taken as the free side
  // even against the stalled motor, as in the sixth case, where a right stall would otherwise turn
  // left.
  const Case cases[] = {
      {LEFT_STALL, 300, 2000, -45},
      {RIGHT_STALL, 2000, 300, 45},
      {LEFT_STALL | RIGHT_STALL, 500, 800, 45},
      {LEFT_STALL | RIGHT_STALL, 800, 500, -45},
      {LEFT_STALL | RIGHT_STALL, 500, 500, -45},
      {RIGHT_STALL, -1, 800, -45},
      {LEFT_STALL | RIGHT_STALL, 800, -1, 45},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.bits << " " << c.right << " " << c.left);
    SectorRangeSource &sectors = readings(5000);
    sectors.answer(-120, -60, c.right);
    sectors.answer(60, 120, c.left);
    ClockedStallRecover action("stall recover", 225, 3, 150, 45);
    stalled(c.bits);
    OvActionDesired *desired = fire(action);
    ASSERT_NE(desired, nullptr);
    EXPECT_DOUBLE_EQ(desired->getHeading(), c.heading);
  }
  // No range source at all: both sectors answer -1, the turn goes right.
  robot.remRangeSource(source.get());
  // Leaves source null, so the fixture's destructor doesn't take it off the robot a second time.
  source.reset();
  ClockedStallRecover action("stall recover", 225, 3, 150, 45);
  stalled(LEFT_STALL | RIGHT_STALL);
  EXPECT_DOUBLE_EQ(fire(action)->getHeading(), -45);
}

TEST_F(StallRecoverTest, ObstaclesStopTheTranslationOnlyInTheSecondHalf)
{
  struct Case
  {
    // The sector runs from 120 through 180 to -120, so it covers the rear, where a backing robot
    // is heading.
    double behind; // the sector 120..-120, from the centre
    int firstStop; // the cycle on which Vel becomes 0
  };
  // Radius 250, obstacle distance 225: 300 is 50 away, 600 is 350 away,
  // -1 is no reading at all.
  const Case cases[] = {{300, 26}, {600, 51}, {-1, 51}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.behind);
    readings(5000).answer(120, -120, c.behind);
    ClockedStallRecover action("stall recover", 225, 50, 150, 45);
    stalled(LEFT_STALL);
    int firstStop = -1;
    for (int cycle = 1; cycle <= 51 && firstStop < 0; ++cycle)
    {
      OvActionDesired *desired = fire(action);
      ASSERT_NE(desired, nullptr);
      // Zero velocity alone would not do, since an empty desire may show it too. Full strength
      // marks it as a commanded stop.
      if (desired->getVelStrength() >= 1.0 && desired->getVel() == 0)
      {
        firstStop = cycle;
      }
      else if (cycle == 51)
      {
        // With no stop on the way, cycle 51 finds the 50 cycles used up and must give the empty
        // closing desire.
        EXPECT_FALSE(desired->isAnythingDesired()) << "the manoeuvre ended";
      }
    }
    // 51: never stopped by the obstacle; the manoeuvre ran its course.
    EXPECT_EQ(firstStop, c.firstStop == 51 ? -1 : c.firstStop);
  }
}

TEST_F(StallRecoverTest, DrivingForwardLooksAhead)
{
  SectorRangeSource &sectors = readings(5000);
  // The obstacle lies in the front sector, 300 - 250 = 50 from the robot's edge and so inside the
  // 225 limit. The first fire drives on regardless, because both of its two cycles are still left.
  sectors.answer(-120, 120, 300);
  ClockedStallRecover action("stall recover", 225, 2, 150, 45);
  action.nextQuickStallRuns(3); // forwards
  stalled(LEFT_STALL);
  OvActionDesired *desired = fire(action);
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getVel(), 150);
  EXPECT_DOUBLE_EQ(desired->getRotVel(), 0) << "no turn: rotation held";
  EXPECT_DOUBLE_EQ(desired->getRotVelStrength(), 1.0);
  // Half way (1 of 2 left) the obstacle ahead ends the translation and with
  // it the manoeuvre.
  LogCapture log(OvLog::Normal);
  desired = fire(action);
  // Entry 3 has no turn, so once the translation stops nothing remains to be done. The backing
  // entry in the test above goes on turning instead.
  EXPECT_FALSE(desired->isAnythingDesired());
  EXPECT_TRUE(log.contains("StallRecover: done"));
}

TEST_F(StallRecoverTest, APureTurnWithoutDegreesEndsAtOnce)
{
  readings(5000);
  // With 0 degrees the robot already faces its target heading, so the first fire finds the turn
  // complete although 50 cycles are allowed.
  ClockedStallRecover action("stall recover", 225, 50, 150, 0);
  action.nextQuickStallRuns(4); // turn left
  stalled(LEFT_STALL);
  LogCapture log(OvLog::Normal);
  OvActionDesired *desired = fire(action);
  ASSERT_NE(desired, nullptr);
  EXPECT_FALSE(desired->isAnythingDesired());
  EXPECT_TRUE(log.contains("StallRecover: done"));
  EXPECT_EQ(action.getState(), OvActionStallRecover::STATE_IDLE);
}

TEST_F(StallRecoverTest, AFullStrengthRequestAboveInterruptsOnce)
{
  readings(5000);
  ClockedStallRecover action("stall recover", 225, 50, 150, 45);
  stalled(LEFT_STALL);
  ASSERT_NE(fire(action), nullptr);
  ASSERT_EQ(action.getState(), OvActionStallRecover::STATE_RECOVERING);

  OvActionDesired above;
  above.setVel(300, 1.0);
  OvActionDesired weaker;
  // At 0.9 there is still some strength left for the recovery, so it carries on. It takes a
  // strength of 1.0 on a movement channel to push it out.
  weaker.setRotVel(10, 0.9);
  {
    LogCapture log(OvLog::Normal);
    EXPECT_NE(fire(action, weaker), nullptr) << "less than full strength does not interrupt";
    // Being interrupted returns null at once, not the empty desire of a normal end, and sets the
    // count to -1.
    EXPECT_EQ(fire(action, above), nullptr);
    // The stall bits are still set, yet the second blocked fire starts nothing and adds no second
    // log line.
    EXPECT_EQ(fire(action, above), nullptr);
    EXPECT_EQ(log.count("StallRecover: done (interrupted)"), 1u);
  }
  EXPECT_EQ(action.getState(), OvActionStallRecover::STATE_IDLE);
  EXPECT_EQ(action.getCount(), -1);

  // A heading or heading change at full strength interrupts too; the
  // stall, still there, starts a fresh manoeuvre once the robot is free.
  OvActionDesired heading;
  heading.setHeading(10, 1.0);
  // The action is idle by now and its stall bits are still set, so null here shows that a heading
  // held at full strength also keeps a new manoeuvre from starting.
  EXPECT_EQ(fire(action, heading), nullptr);
  OvActionDesired *desired = fire(action);
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(action.getCount(), 50);
  // The clock hasn't moved since the first stall, so this one counts as quick although the first
  // manoeuvre was cut off.
  EXPECT_EQ(action.getSequencePos(), 1) << "within five seconds: the next entry";
}

TEST_F(StallRecoverTest, ABadStateIsReportedEveryCycle)
{
  readings(5000);
  ClockedStallRecover action("stall recover", 225, 50, 150, 45);
  // 7 is neither idle nor recovering. The state is looked at before the stall bits, so the stall
  // below brings no "motor stalled" message.
  action.setState(7);
  stalled(LEFT_STALL);
  LogCapture log(OvLog::Normal);
  for (int cycle = 0; cycle < 2; ++cycle)
  {
    OvActionDesired *desired = fire(action);
    ASSERT_NE(desired, nullptr);
    EXPECT_FALSE(desired->isAnythingDesired());
  }
  // The state is not repaired, so two fires give two reports.
  EXPECT_EQ(log.count("StallRecover: Bad state"), 2u);
  EXPECT_FALSE(log.contains("motor stalled"));
}

TEST_F(StallRecoverTest, ArgumentsAndConfigurationPointAtTheAction)
{
  ClockedStallRecover action("stall recover", 225, 50, 150, 45);
  EXPECT_STREQ(action.getDescription(), "Recovers the robot from a stall.");
  ASSERT_EQ(action.getArgCount(), 4);
  const char *names[] = {"obstacle distance", "cycles to move", "speed", "degrees to turn"};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(action.getArgument(i)->getName(), names[i]);
  EXPECT_STREQ(action.getArgument(1)->getDescription(), "Number of cycles to move (# of cycles)");
  // Writes through to the action's speed, which is why the configuration further down shows 200
  // and not the constructor's 150.
  ASSERT_TRUE(action.getArgument(2)->setDouble(200));
  EXPECT_EQ(action.getSequenceLength(), 10);

  {
    LogCapture log(OvLog::Terse);
    OvConfig config;
    // A null config and a null section name are each refused with a log line, and the section must
    // not appear as a side effect.
    action.addToConfig(nullptr, "Stall", 0);
    action.addToConfig(&config, nullptr, 0);
    EXPECT_EQ(log.count("Could not add OvActionStallRecoverToConfig because config ("), 2u);
    EXPECT_EQ(config.findSection("Stall"), nullptr);
  }

  OvConfig config;
  action.addToConfig(&config, "Stall", 1);
  OvConfigSection *section = config.findSection("Stall");
  ASSERT_NE(section, nullptr);
  std::vector<std::string> names2;
  for (const OvConfigArg &arg : *section->getParams())
  {
    // Separators are shown as "-" so that their places can be checked along with the names.
    names2.push_back(arg.getType() == OvConfigArg::SEPARATOR ? "-" : arg.getName());
    EXPECT_EQ(arg.getConfigPriority(), OvPriority::LEVEL_ADVANCED);
  }
  // Three of the four arguments are offered in the configuration; obstacle distance is left out.
  EXPECT_EQ(names2, (std::vector<std::string>{"-", "StallRecoverSpeed", "StallRecoverDuration",
                                               "StallRecoverRotation", "-"}));
  OvConfigArg *speed = section->findParam("StallRecoverSpeed");
  EXPECT_DOUBLE_EQ(speed->getDouble(), 200);
  EXPECT_DOUBLE_EQ(speed->getMinDouble(), 1);
  // A refused value must leave the old one alone; the -200 checked at the end confirms it.
  EXPECT_FALSE(speed->setDouble(0.5)) << "below the minimum";
  ASSERT_TRUE(section->findParam("StallRecoverDuration")->setInt(7));
  EXPECT_EQ(section->findParam("StallRecoverDuration")->getMaxInt(), INT_MAX);
  ASSERT_TRUE(section->findParam("StallRecoverRotation")->setDouble(90));

  // The parameters were changed through the configuration after being added, so the manoeuvre
  // shows that they point at the action's own fields: speed 200, 7 cycles and 90 degrees.
  readings(5000);
  stalled(LEFT_STALL);
  OvActionDesired *desired = fire(action);
  EXPECT_DOUBLE_EQ(desired->getVel(), -200);
  EXPECT_DOUBLE_EQ(desired->getHeading(), -90);
  EXPECT_EQ(action.getCount(), 7);
}

TEST_F(StallRecoverTest, StopHoldsTheRobotStill)
{
  OvActionStop stop;
  EXPECT_STREQ(stop.getName(), "stop");
  EXPECT_STREQ(stop.getDescription(), "Stops the robot");
  for (bool lateral : {false, true})
  {
    SCOPED_TRACE(lateral);
    robot.setRobotParams(&(new ShapedParams())->lateral(lateral));
    OvActionDesired *desired = fire(stop);
    ASSERT_NE(desired, nullptr);
    // The returned pointer is the action's own desire, so a later fire overwrites it and the
    // caller must not delete it.
    EXPECT_EQ(desired, stop.getDesired());
    EXPECT_DOUBLE_EQ(desired->getVel(), 0);
    EXPECT_DOUBLE_EQ(desired->getVelStrength(), 1.0);
    // The heading is held by a heading change of 0 at full strength; rotational velocity and the
    // speed limit stay unset.
    EXPECT_DOUBLE_EQ(desired->getDeltaHeading(), 0);
    EXPECT_DOUBLE_EQ(desired->getDeltaHeadingStrength(), 1.0);
    // Lateral velocity is claimed just where the robot's parameters say it can move sideways.
    EXPECT_DOUBLE_EQ(desired->getLatVelStrength(), lateral ? 1.0 : 0.0);
    EXPECT_DOUBLE_EQ(desired->getRotVelStrength(), 0);
    EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 0);
  }
}

} // namespace
