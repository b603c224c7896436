/*
 * Drives a robot cycle by cycle on a held clock, against a scripted controller that records what
 * it receives, and checks which commands go out, with what value and when. A test connects a
 * HeldClockRobot, sets direct commands or desired action values, then lets a Stepper run cycles
 * and keep each new command with its time. The stepper is created after connecting, so the
 * commands and time of the connection stay out of its record. Commands are told apart by id, for
 * example 11 for translational velocity, 21 for rotational velocity and 12 for heading; id 0
 * without an argument is the pulse.
 */
#include "OvRobot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HeldClockRobot.h"
#include "LogCapture.h"
#include "OvRobotParams.h"
#include "ScriptedAction.h"

namespace
{

using Command = ScriptedController::Command;

// A command as the controller got it, with the held time of the cycle that
// sent it.
struct Sent
{
  // Milliseconds since the Stepper was created, read after the cycle has moved the clock, so the
  // first 100 ms cycle stamps 100.
  long long at;
  Command command;
};

// Runs cycles of the held robot and keeps what each sent, stamped.
class Stepper
{
public:
  explicit Stepper(HeldClockRobot &held) : myHeld(held), myStart(held.now()) {}

  void cycles(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      // The controller's record keeps growing, so its size before the cycle marks where the new
      // commands begin. It is read anew for each cycle, which lets a test clear the record between
      // cycles.
      const size_t before = myHeld.controller.commands().size();
      myHeld.cycle();
      const std::vector<Command> all = myHeld.controller.commands();
      for (size_t n = before; n < all.size(); ++n)
        sent.push_back({myHeld.now() - myStart, all[n]});
    }
  }
  // When each command of that id (and with that argument kind) went out.
  std::vector<long long> times(std::uint8_t id, Command::Arg arg) const
  {
    std::vector<long long> result;
    // The argument kind matters for id 0: without an argument it is the pulse, but with an integer
    // it carries the lateral maximum.
    for (const Sent &one : sent)
      if (one.command.id == id && one.command.arg == arg)
        result.push_back(one.at);
    return result;
  }
  std::vector<int> values(std::uint8_t id) const
  {
    std::vector<int> result;
    for (const Sent &one : sent)
      if (one.command.id == id && one.command.arg == Command::INT)
        result.push_back(one.command.value);
    return result;
  }
  // Forgets the kept commands only. The start time and the controller's own record stay, so later
  // stamps carry on from the earlier ones.
  void clear() { sent.clear(); }

  std::vector<Sent> sent;

private:
  HeldClockRobot &myHeld;
  long long myStart;
};

// The integer the controller reads from a two-byte command.
int twoBytes(int high, int low)
{
  // Both bytes are masked so that a negative low byte cannot spill its sign into the high one:
  // (127, -128) gives 0x7F80, or 32640. The cast then turns a high byte of 128 or more into a
  // negative result.
  return static_cast<std::int16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

TEST(OvRobotReflectorTest, DirectVelocityGoesOutAtOnceAndAgainEveryRefreshWithoutPulses)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  // The expected times rest on these two settings: a first send at 100 and another every fifth
  // cycle, the sixth at 2600, which is the 26th cycle.
  ASSERT_EQ(held.robot.getStateReflectionRefreshTime(), 500);
  ASSERT_EQ(held.robot.getCycleTime(), 100u);
  held.robot.lock();
  held.robot.setVel(250);
  held.robot.unlock();

  Stepper step(held);
  step.cycles(26);
  EXPECT_EQ(step.times(11, Command::INT),
            (std::vector<long long>{100, 600, 1100, 1600, 2100, 2600}));
  EXPECT_EQ(step.values(11), std::vector<int>(6, 250));
  EXPECT_TRUE(step.times(0, Command::NONE).empty()) << "the repeats keep the line alive";
  // The limits went out once, in the first cycle.
  EXPECT_EQ(step.values(6), std::vector<int>{1800});
  // Acceleration and deceleration share one command id; the deceleration goes second and as a
  // negative number.
  EXPECT_EQ(step.values(5), (std::vector<int>{300, -310}));
  EXPECT_EQ(step.values(10), std::vector<int>{300});
  EXPECT_EQ(step.values(23), (std::vector<int>{100, -110}));
}

TEST(OvRobotReflectorTest, IdleConnectedRobotGetsOnePulsePerRefreshTime)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  Stepper step(held);
  step.cycles(40);
  const std::vector<long long> pulses = step.times(0, Command::NONE);
  ASSERT_GE(pulses.size(), 5u);
  // The channels' clocks started with the connection attempt.
  EXPECT_LE(pulses.front(), 600);
  // A pulse needs more than 500 ms since the last one, and the robot acts only once per 100 ms
  // cycle, so a gap of exactly 500 is too short and 600 is the longest allowed.
  for (size_t i = 1; i < pulses.size(); ++i)
  {
    EXPECT_GT(pulses[i] - pulses[i - 1], 500);
    EXPECT_LE(pulses[i] - pulses[i - 1], 600);
  }
  EXPECT_TRUE(step.times(11, Command::INT).empty());
  EXPECT_TRUE(step.times(21, Command::INT).empty());

  // A longer refresh time spaces them out.
  held.robot.setStateReflectionRefreshTime(1000);
  step.clear();
  step.cycles(50);
  const std::vector<long long> slower = step.times(0, Command::NONE);
  for (size_t i = 1; i < slower.size(); ++i)
    EXPECT_GT(slower[i] - slower[i - 1], 1000);
  EXPECT_GE(slower.size(), 4u);
}

TEST(OvRobotReflectorTest, NothingGoesOutWhileNotConnected)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.lock();
  held.robot.cancelConnection();
  held.robot.setVel(300);
  held.robot.unlock();
  Stepper step(held);
  // Ten cycles last twice the refresh time, so a pulse would show up here as well as the velocity.
  step.cycles(10);
  EXPECT_TRUE(step.sent.empty());
}

TEST(OvRobotReflectorTest, DirectValuesAreBoundedAsTheControllerTakesThem)
{
  struct Case
  {
    const char *what;
    double transVelMax;
    double velocity;
    int sent;
  };
  // The fraction is dropped after 0.49 is added: 200.5 becomes 200.99 and goes out as 200, while
  // 200.51 reaches 201. A maximum of 0 is a real bound and does not mean "no limit".
  const Case cases[] = {
      {"over the maximum: the maximum", 1000, 1500, 1000},
      {"under minus the maximum", 1000, -1500, -1000},
      {"rounded by adding 0.49", 1000, 200.5, 200},
      {"rounded up from .51", 1000, 200.51, 201},
      {"a maximum of 0 stops", 0, 300, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    HeldClockRobot held;
    ASSERT_TRUE(held.connect());
    held.robot.setTransVelMax(c.transVelMax);
    held.robot.setVel(c.velocity);
    Stepper step(held);
    step.cycles(1);
    EXPECT_EQ(step.values(11), std::vector<int>{c.sent});
  }
}

TEST(OvRobotReflectorTest, WheelVelocitiesGoOutInDivisorUnitsWithinOneByte)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect("Section Conversion factors\nVel2Divisor 20\n"));
  held.robot.setVel2(5000, -5000);
  Stepper step(held);
  step.cycles(1);
  // 5000 / 20 is 250 and -5000 / 20 is -250; each is held to the range of a signed byte, 127 and
  // -128.
  EXPECT_EQ(step.values(32), std::vector<int>{twoBytes(127, -128)});

  held.robot.setVel2(100, 210);
  step.clear();
  step.cycles(3);
  // 100 / 20 is 5; 210 / 20 is 10.5 and goes out as 10. Three cycles stay below the refresh time,
  // so no repeat is due.
  EXPECT_EQ(step.values(32), std::vector<int>{twoBytes(5, 10)}) << "sent once, when it changed";

  // A rotational command ends the wheel velocities: translation is held
  // without a command.
  held.robot.setRotVel(10);
  step.clear();
  step.cycles(4);
  EXPECT_EQ(step.values(21), std::vector<int>{10});
  EXPECT_TRUE(step.values(32).empty());
  EXPECT_TRUE(step.values(11).empty());
  EXPECT_TRUE(held.robot.isDirectMotion());
}

TEST(OvRobotReflectorTest, WheelVelocitiesWithADivisorOfZeroStayDefined)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect("Section Conversion factors\nVel2Divisor 0\n"));
  // Makes sure the zero from the parameter text took effect, since the check below would mean
  // nothing with the default divisor of 20.
  ASSERT_EQ(held.robot.getRobotParams()->getVel2Divisor(), 0);
  held.robot.setVel2(0, 100);
  Stepper step(held);
  step.cycles(1);
  // Plain division would meet 0 / 0 and 100 / 0 here. The first wheel must still get 0 and the
  // other the largest byte value.
  EXPECT_EQ(step.values(32), std::vector<int>{twoBytes(0, 127)});
}

TEST(OvRobotReflectorTest, HeadingIsSentInTheControllersOwnFrame)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  // The world says the robot faces 90 degrees; its odometry says 0.
  held.robot.moveTo(OvPose(0, 0, 90));
  // moveTo changes the pose in the world but not the odometry, which leaves an offset of 90
  // degrees: 120 in the world is 30 for the controller.
  held.robot.setHeading(120);
  Stepper step(held);
  step.cycles(1);
  EXPECT_EQ(step.values(12), std::vector<int>{30});

  // Across the wrap: 90 degrees on from 170 in the world is -100, which
  // is 90 in the odometry's frame.
  held.robot.moveTo(OvPose(0, 0, 170));
  held.robot.setDeltaHeading(90);
  step.clear();
  step.cycles(1);
  // -100 less the offset of 170 is -270, which wraps to 90.
  EXPECT_EQ(step.values(12), std::vector<int>{90});
}

TEST(OvRobotReflectorTest, DeltaHeadingFromTheActions)
{
  struct Case
  {
    double delta;
    std::uint8_t command;
    int value;
  };
  // A change that rounds to 0 is no heading: the robot is told to stop
  // turning.
  const Case cases[] = {{0.3, 21, 0}, {-0.3, 21, 0}, {10, 12, 10}, {-30, 12, -30}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.delta);
    HeldClockRobot held;
    ASSERT_TRUE(held.connect());
    // The value is written straight into the desired result, with no action registered, and the
    // cycle takes it from there.
    held.robot.getActionDesired().setDeltaHeading(c.delta, 1.0);
    Stepper step(held);
    step.cycles(1);
    EXPECT_EQ(step.values(c.command), std::vector<int>{c.value});
    // Heading and rotational velocity are alternatives on the same channel, so the other command
    // must stay unsent.
    EXPECT_EQ(step.values(c.command == 21 ? 12 : 21), std::vector<int>{});
  }
}

TEST(OvRobotReflectorTest, ActionValuesGoOutWhenTheyChangeAndAfterTheRefreshTime)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  OvActionDesired &desired = held.robot.getActionDesired();
  desired.setVel(300, 1.0);
  desired.setRotVel(20, 1.0);
  Stepper step(held);
  step.cycles(7);
  // Translation repeats once 500 ms have passed, rotation once more than 500.
  EXPECT_EQ(step.times(11, Command::INT), (std::vector<long long>{100, 600}));
  EXPECT_EQ(step.times(21, Command::INT), (std::vector<long long>{100, 700}));
  EXPECT_EQ(step.values(11), (std::vector<int>{300, 300}));

  desired.setVel(100, 1.0);
  desired.setMaxTransVel(80, 1.0, true);
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{80}) << "the desired maximum bounds the velocity";

  // The desired rotational maximum goes out whatever the parameters say,
  // never above the absolute maximum (360).
  desired.setMaxRotVel(500, 1.0, true);
  desired.setTransAccel(700, 1.0, true);
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(10), std::vector<int>{360});
  // The actions set only an acceleration, so no deceleration, which would be a negative value,
  // goes with it.
  EXPECT_EQ(step.values(5), std::vector<int>{700});
}

TEST(OvRobotReflectorTest, ActionsResolvedByTheCycleDriveTheController)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  ScriptedAction cruise("cruise", [](OvActionDesired &d) { d.setVel(400, 1.0); });
  ScriptedAction slow("slow", [](OvActionDesired &d) { d.setMaxTransVel(250, 1.0, true); });
  held.robot.lock();
  held.robot.addAction(&cruise, 50);
  held.robot.addAction(&slow, 60);
  held.robot.unlock();
  Stepper step(held);
  step.cycles(2);
  EXPECT_EQ(step.values(11), std::vector<int>{250});
  held.robot.lock();
  // The robot was given pointers to these local actions, and they are destroyed before held
  // because they were declared after it. They are therefore taken off, under the lock, while they
  // still exist.
  held.robot.remAction(&cruise);
  held.robot.remAction(&slow);
  held.robot.unlock();
}

TEST(OvRobotReflectorTest, DirectCommandTakesPrecedenceForItsTimeThenTheActionsDrive)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.getActionDesired().setVel(100, 1.0);
  held.robot.setDirectMotionPrecedenceTime(500);
  Stepper step(held);
  step.cycles(2);
  // The clock stands at 200 ms. This command goes out at 300, so its own repeat would be due only
  // at 800; the send at 700 is the actions taking over once the 500 ms have run out.
  held.robot.setVel(300);
  step.cycles(5);
  // Set at 200: direct through 600 ms; at 700 the actions' value goes out at
  // once, though it is the one they sent before the direct command.
  EXPECT_EQ(step.times(11, Command::INT), (std::vector<long long>{100, 300, 700}));
  EXPECT_EQ(step.values(11), (std::vector<int>{100, 300, 100}));
  EXPECT_TRUE(held.robot.isDirectMotion()) << "the type stays set";

  held.robot.setDirectMotionPrecedenceTime(-5);
  EXPECT_EQ(held.robot.getDirectMotionPrecedenceTime(), 0);
}

TEST(OvRobotReflectorTest, ActionsGetTheChannelBackAtOnceAfterClearDirectMotion)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  OvActionDesired &desired = held.robot.getActionDesired();
  // The actions want 0 throughout and first send it at 100. The cycle checked at the end falls at
  // 500, before a repeat is due, so those zeros go out because the channel changed hands, not
  // because of a new value or a refresh.
  desired.setVel(0, 1.0);
  desired.setRotVel(0, 1.0);
  Stepper step(held);
  step.cycles(2);
  held.robot.setVel(300);
  held.robot.setRotVel(30);
  step.cycles(2);
  held.robot.clearDirectMotion();
  EXPECT_FALSE(held.robot.isDirectMotion());
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{0});
  EXPECT_EQ(step.values(21), std::vector<int>{0});
}

TEST(OvRobotReflectorTest, StopSendsAtOnceAndHoldsTheRobot)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.getActionDesired().setVel(500, 1.0);
  held.robot.setVel(300);
  Stepper step(held);
  step.cycles(1);
  // Empties the controller's record, so what is checked next is only what stop() sends itself,
  // with no cycle in between.
  held.controller.clearCommands();
  held.robot.stop();
  EXPECT_EQ(held.controller.commandIds(), (std::vector<int>{11, 21}));
  EXPECT_EQ(held.controller.countCommands(11, 0), 1);
  EXPECT_EQ(held.controller.countCommands(21, 0), 1);
  step.clear();
  step.cycles(8);
  // Eight cycles go past the refresh time. Repeats are accepted in whatever number, but each must
  // be 0 although the actions still ask for 500.
  for (int value : step.values(11))
    EXPECT_EQ(value, 0) << "the actions do not move a stopped robot";
  EXPECT_TRUE(held.robot.isDirectMotion());
}

TEST(OvRobotReflectorTest, SuspendedReflectionSendsLimitsAndPulsesButNoMotion)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.setVel(300);
  held.robot.setRotVel(20);
  Stepper step(held);
  step.cycles(1);
  held.robot.suspendMotionReflection();
  held.robot.getActionDesired().setVel(200, 1.0);
  held.robot.setTransVelMax(1000);
  held.robot.setRotAccel(50);
  step.clear();
  // 1200 ms cover more than two refresh times, so a velocity that was merely delayed would appear.
  step.cycles(12);
  EXPECT_EQ(step.values(6), std::vector<int>{1000});
  // The deceleration did not change, so only the new acceleration goes out under this id.
  EXPECT_EQ(step.values(23), std::vector<int>{50});
  EXPECT_FALSE(step.times(0, Command::NONE).empty());
  EXPECT_TRUE(step.values(11).empty());
  EXPECT_TRUE(step.values(21).empty());
  EXPECT_TRUE(step.values(12).empty());

  // A new command ends the suspension for its channel.
  held.robot.setVel(150);
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{150});
  EXPECT_TRUE(step.values(21).empty());
}

TEST(OvRobotReflectorTest, MoveWithTheControllersMoveCommand)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.move(1000);
  Stepper step(held);
  step.cycles(12);
  // Unlike a velocity, the distance is not sent again when the refresh time passes.
  EXPECT_EQ(step.times(8, Command::INT), std::vector<long long>{100});
  EXPECT_EQ(step.values(8), std::vector<int>{1000});
  // While it is under way the channel keeps the line alive every refresh.
  EXPECT_EQ(step.times(0, Command::NONE), (std::vector<long long>{600, 1100}));
  EXPECT_FALSE(held.robot.isMoveDone());
}

TEST(OvRobotReflectorTest, MoveWithoutAMoveCommandIsDrivenByVelocity)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect("Section General settings\nHasMoveCommand false\n"));
  held.robot.move(1000);
  Stepper step(held);
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{632}) << "sqrt(400 * 1000)";
  EXPECT_TRUE(step.values(8).empty());

  // Placing the robot at 900 mm stands in for driving there. 100 mm remain, so the velocity is
  // sqrt(400 * 100) = 200.
  held.robot.moveTo(OvPose(900, 0, 0));
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{200});

  // Far away the maximum velocity bounds it.
  held.robot.setTransVelMax(300);
  held.robot.moveTo(OvPose(0, 0, 0));
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{300});

  // Within 10 mm and slow: a single stop, then nothing until the refresh.
  held.robot.moveTo(OvPose(995, 0, 0));
  step.clear();
  step.cycles(3);
  // With 5 mm left, sqrt(400 * 5) would still ask for about 44; the end of the move sends 0
  // instead.
  EXPECT_EQ(step.values(11), std::vector<int>{0});
  EXPECT_TRUE(held.robot.isMoveDone());

  // Backwards past the distance: over at once.
  held.robot.move(-200);
  // The move starts at 995, so its goal is 795. At 700 the robot has gone back 295 mm, more than
  // the 200 asked for.
  held.robot.moveTo(OvPose(700, 0, 0));
  step.clear();
  step.cycles(1);
  EXPECT_EQ(step.values(11), std::vector<int>{0});
}

TEST(OvRobotReflectorTest, LateralChannelOnlyOnRobotsThatHaveIt)
{
  {
    HeldClockRobot held;
    ASSERT_TRUE(held.connect());
    held.robot.setLatVel(200);
    held.robot.getActionDesired().setLeftLatVel(100, 1.0);
    Stepper step(held);
    step.cycles(12);
    EXPECT_TRUE(step.values(110).empty());
    EXPECT_TRUE(step.values(113).empty());
    EXPECT_FALSE(step.times(0, Command::NONE).empty()) << "no lateral channel to wait for";
  }
  {
    HeldClockRobot held;
    ControllerPackets::ConfigFields config;
    config.latVelTop = 600;
    config.latAccelTop = 900;
    config.latVelMax = 400;
    config.latAccel = 250;
    config.latDecel = 260;
    // The configuration has to be in place before connect, since the lateral limits checked below
    // reach the robot through the connection.
    held.controller.setConfig(config);
    ASSERT_TRUE(held.connect("Section Movement control parameters\nHasLatVel true\n"));
    ASSERT_TRUE(held.robot.hasLatVelocity());
    held.robot.setLatVel(-700);
    Stepper step(held);
    step.cycles(1);
    // The bound is latVelMax, 400, and not latVelTop, 600.
    EXPECT_EQ(step.values(110), std::vector<int>{-400});
    EXPECT_EQ(step.values(113), (std::vector<int>{250, -260}));
    EXPECT_EQ(step.values(0), std::vector<int>{400}) << "the lateral maximum";

    // From the actions, bounded by the desired maximum to the right.
    held.robot.clearDirectMotion();
    OvActionDesired &desired = held.robot.getActionDesired();
    desired.setRightLatVel(300, 1.0);
    desired.setMaxRightLatVel(150.7, 1.0, true);
    step.clear();
    step.cycles(1);
    // Motion to the right is negative. The wish of 300 is held to 150.7, which goes out as -150.
    EXPECT_EQ(step.values(110), std::vector<int>{-150});

    // stop sends the lateral stop too.
    held.controller.clearCommands();
    held.robot.stop();
    EXPECT_EQ(held.controller.commandIds(), (std::vector<int>{11, 21, 110}));
  }
}

TEST(OvRobotReflectorTest, MovementLogLinesWhenAskedFor)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.setLogMovementSent(true);
  held.robot.setVel(250);
  held.robot.setRotVel(-15);
  LogCapture log;
  Stepper step(held);
  step.cycles(1);
  EXPECT_TRUE(log.contains("Non-action trans vel of 250"));
  EXPECT_TRUE(log.contains("Non-action trans decel of -310"));
  EXPECT_TRUE(log.contains(std::string(25, ' ') + "Non-action rot vel of -15"));
  held.robot.setLogMovementSent(false);
  // The log still holds the earlier lines, so a new velocity is used to make a line from this
  // cycle recognisable.
  held.robot.setVel(100);
  step.cycles(1);
  EXPECT_FALSE(log.contains("Non-action trans vel of 100"));
}

TEST(OvRobotReflectorTest, CommandWrappersLogWhatTheySendWhenAsked)
{
  HeldClockRobot held;
  ASSERT_TRUE(held.connect());
  held.robot.setLoggingSentPackets(true);
  LogCapture log;
  EXPECT_TRUE(held.robot.com(0));
  EXPECT_TRUE(held.robot.comInt(11, -5));
  EXPECT_TRUE(held.robot.com2Bytes(32, 5, -3));
  EXPECT_TRUE(held.robot.comStr(60, "hello"));
  EXPECT_TRUE(held.robot.comStrN(61, "abcdef", 3));
  EXPECT_TRUE(held.robot.comDataN(62, "\x01\x02", 2));
  EXPECT_TRUE(held.robot.enableMotors());
  EXPECT_TRUE(held.robot.disableSonar());
  EXPECT_TRUE(log.contains("Sent: com(0)"));
  EXPECT_TRUE(log.contains("Sent: comInt(11, -5)"));
  EXPECT_TRUE(log.contains("Sent: com2Bytes(32, 5, -3)"));
  EXPECT_TRUE(log.contains("Sent: comStr(60, 'hello')"));
  EXPECT_TRUE(log.contains("Sent: comStrN(61, 'abc') (size 3)"));
  EXPECT_TRUE(log.contains("Sent: comDataN(62, <data...>) (size 2)"));
  EXPECT_TRUE(log.contains("Sent: comInt(4, 1)"));
  EXPECT_TRUE(log.contains("Sent: comInt(28, 0)"));
  EXPECT_EQ(held.controller.commandIds(), (std::vector<int>{0, 11, 32, 60, 61, 62, 4, 28}));
  // Index 4 is the comStrN call: of "abcdef" only the three characters asked for were sent.
  EXPECT_EQ(held.controller.commands()[4].text, "abc");

  // A size past the text is logged with what the text holds; a refused
  // send is still a false result.
  EXPECT_TRUE(held.robot.comStrN(63, "ab", 2));
  EXPECT_FALSE(held.robot.comStr(64, std::string(300, 'x').c_str()));
  EXPECT_TRUE(log.contains("Sent: comStrN(63, 'ab') (size 2)"));

  held.robot.setLoggingSentPackets(false);
  // The "Sent:" lines logged earlier would otherwise still match the search below.
  log.clear();
  held.robot.comInt(11, 7);
  EXPECT_FALSE(log.contains("Sent:"));
}

TEST(OvRobotReflectorTest, RefreshTimeSetting)
{
  OvRobot robot("refresh", true, false);
  robot.setStateReflectionRefreshTime(-20);
  EXPECT_EQ(robot.getStateReflectionRefreshTime(), 0);
  robot.setStateReflectionRefreshTime(250);
  EXPECT_EQ(robot.getStateReflectionRefreshTime(), 250);
  // Resetting the robot's state also drops a refresh time chosen by the caller and brings back the
  // default of 500.
  robot.resetState();
  EXPECT_EQ(robot.getStateReflectionRefreshTime(), 500);
}

} // namespace
