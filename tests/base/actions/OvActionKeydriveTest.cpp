#include "OvActionKeydrive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CallbackFunctor.h"
#include "FakeTerminal.h"
#include "KeyHandlerOnTerminal.h"
#include "LogCapture.h"
#include "Orvo.h"
#include "OvKeyHandler.h"
#include "OvRobot.h"

namespace
{

const std::string UP = "\x1b[A";
const std::string DOWN = "\x1b[B";
const std::string RIGHT = "\x1b[C";
const std::string LEFT = "\x1b[D";

// The library's key handler reads a terminal of the test's own; the robot
// is not connected (its velocity stays 0). Actions made in a test body go
// before the handler is uninstalled and the robot and handler destroyed.
class OvActionKeydriveTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(myKeyboard.install()); }
  void TearDown() override { myKeyboard.uninstall(); }
  void press(const std::string &keys) { myKeyboard.press(keys); }

  KeyHandlerOnTerminal myKeyboard;
  OvRobot myRobot{"keydriveRobot", true, false};
};

} // namespace

TEST_F(OvActionKeydriveTest, UpPressesRaiseTheCommandedSpeedUpToTheMaximum)
{
  OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  press(repeatKeys(UP, 3));
  OvActionDesired *desired = keydrive.fire(OvActionDesired());
  ASSERT_EQ(desired, keydrive.getDesired());
  EXPECT_EQ(desired->getVel(), 75);
  EXPECT_EQ(desired->getVelStrength(), OvActionDesired::MAX_STRENGTH);
  // The speed is kept: a cycle without keys still asks for it.
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 75);

  press(repeatKeys(UP, 20));
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 400);
  press(repeatKeys(DOWN, 40));
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), -400);
}

TEST_F(OvActionKeydriveTest, TurnsAreBoundedAndLastOneCycle)
{
  OvActionKeydrive keydrive("keydrive", 400, 15, 25, 10);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  press(LEFT + LEFT);
  EXPECT_EQ(keydrive.getPendingTurn(), 15);
  OvActionDesired *desired = keydrive.fire(OvActionDesired());
  EXPECT_EQ(desired->getDeltaHeading(), 15);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getDeltaHeading(), 0);

  press(RIGHT + RIGHT + RIGHT);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getDeltaHeading(), -15);
}

TEST_F(OvActionKeydriveTest, AGuardAboveLimitsTheCommandedSpeedForGood)
{
  OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  press(repeatKeys(UP, 16));
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 400);

  OvActionDesired guarded;
  guarded.setMaxTransVel(200);
  EXPECT_EQ(keydrive.fire(guarded)->getVel(), 200);
  EXPECT_EQ(keydrive.getCommandedSpeed(), 200);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 200);

  // Backwards the negative maximum holds the same way (it bounds the speed
  // kept, before the presses of the cycle are added).
  press(repeatKeys(DOWN, 24));
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), -400);
  OvActionDesired backGuard;
  backGuard.setMaxTransNegVel(-100);
  EXPECT_EQ(keydrive.fire(backGuard)->getVel(), -100);
}

TEST_F(OvActionKeydriveTest, SpaceStopsButKeepsThePressesOfTheSameCycle)
{
  OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  press(repeatKeys(UP, 8) + LEFT);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 200);

  // The turn pressed before the space is dropped; the speed presses stay.
  press(UP + LEFT + " " + UP);
  OvActionDesired *desired = keydrive.fire(OvActionDesired());
  EXPECT_EQ(desired->getVel(), 50);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
}

TEST_F(OvActionKeydriveTest, AfterAnotherActionCommandedTheVelocityTheSpeedFollowsTheRobot)
{
  OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  press(repeatKeys(UP, 12));
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 300);

  // A higher action drives; the robot stands still (velocity 0).
  OvActionDesired commanded;
  commanded.setVel(100, 1.0);
  keydrive.fire(commanded);
  EXPECT_EQ(keydrive.getCommandedSpeed(), 0);
  press(UP);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 25);
}

TEST_F(OvActionKeydriveTest, KeysAreTakenOnAttachAndGivenUpOnDeactivationAndDestruction)
{
  int otherUps = 0;
  CallbackFunctor otherUp([&] { ++otherUps; });
  {
    OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
    ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
    EXPECT_FALSE(myKeyboard.keys.bindKey(OvKeyHandler::KEY_UP, &otherUp));

    LogCapture log(OvLog::Terse);
    keydrive.deactivate();
    EXPECT_FALSE(keydrive.isActive());
    EXPECT_EQ(log.count("something is wrong"), 0u) << log.text();
    press(UP + " ");
    EXPECT_EQ(keydrive.getCommandedSpeed(), 0);
    // Deactivating again finds nothing to give up and says nothing either.
    keydrive.deactivate();
    EXPECT_EQ(log.count("didn't have a key"), 0u) << log.text();

    keydrive.activate();
    press(UP);
    EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 25);
    // Activating an active action takes nothing twice.
    keydrive.activate();
    EXPECT_EQ(log.count("already has a key"), 0u) << log.text();
  }
  // The destroyed action left no functor behind.
  EXPECT_TRUE(myKeyboard.keys.bindKey(OvKeyHandler::KEY_UP, &otherUp));
  CallbackFunctor ignore([] {});
  for (int key : std::vector<int>{OvKeyHandler::KEY_DOWN, OvKeyHandler::KEY_LEFT,
                                  OvKeyHandler::KEY_RIGHT, OvKeyHandler::KEY_SPACE})
    EXPECT_TRUE(myKeyboard.keys.bindKey(key, &ignore)) << key;
  press(UP + LEFT + " ");
  EXPECT_EQ(otherUps, 1);
}

TEST_F(OvActionKeydriveTest, AKeyHeldByAnotherIsLoggedAndTheRestAreBound)
{
  CallbackFunctor otherUp([] {});
  ASSERT_TRUE(myKeyboard.keys.bindKey(OvKeyHandler::KEY_UP, &otherUp));
  LogCapture log(OvLog::Terse);
  OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  EXPECT_EQ(log.count("The key handler already has a key for up, keydrive will not work correctly."),
            1u)
      << log.text();
  EXPECT_FALSE(log.contains("a key for down"));
  press(DOWN);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), -25);

  // Giving up: up was never its own.
  keydrive.giveUpKeys();
  EXPECT_TRUE(log.contains(
      "OvActionKeydrive: The key handler already didn't have a key for up, something is wrong."))
      << log.text();
  EXPECT_FALSE(log.contains("a key for down, something"));
  myKeyboard.keys.unbindKey(OvKeyHandler::KEY_UP);
}

TEST_F(OvActionKeydriveTest, PublishedArguments)
{
  OvActionKeydrive keydrive("keydrive", 400, 24, 25, 8);
  ASSERT_EQ(keydrive.getArgCount(), 4);
  const char *names[] = {"trans vel max", "turn amount max", "vel increment per keypress",
                         "turn increment per keypress"};
  const double values[] = {400, 24, 25, 8};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_STREQ(keydrive.getArgument(i)->getName(), names[i]);
    EXPECT_EQ(keydrive.getArgument(i)->getDouble(), values[i]);
  }
  keydrive.getArgument(2)->setDouble(50);
  ASSERT_TRUE(myRobot.addAction(&keydrive, 50));
  press(UP);
  EXPECT_EQ(keydrive.fire(OvActionDesired())->getVel(), 50);
}

TEST(OvActionKeydriveAloneTest, WithoutAKeyHandlerAttachingMakesOneOnStandardInput)
{
  ASSERT_EQ(Orvo::getKeyHandler(), nullptr);
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  // Standard input is the test's terminal for the while.
  StandardInputFrom input(terminal);
  ASSERT_TRUE(input.isInPlace());
  {
    auto robot = std::make_unique<OvRobot>("stdinRobot", true, false);
    auto keydrive = std::make_unique<OvActionKeydrive>();
    ASSERT_TRUE(robot->addAction(keydrive.get(), 50));
    OvKeyHandler *made = Orvo::getKeyHandler();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(robot->getKeyHandler(), made);
    EXPECT_NE(robot->findTask("Key Handler"), nullptr);
    EXPECT_FALSE(terminal.isLineModeWithEcho());

    // The robot's cycle reads the key and the action drives.
    ASSERT_TRUE(terminal.type(UP));
    robot->loopOnce();
    EXPECT_EQ(keydrive->fire(OvActionDesired())->getVel(), 25);
    // Escape is the robot's.
    CallbackFunctor other([] {});
    EXPECT_FALSE(made->bindKey(OvKeyHandler::KEY_ESCAPE, &other));

    // A removed action keeps its robot: it goes first, then the robot, then
    // the key handler both were using.
    robot->remAction(keydrive.get());
    keydrive.reset();
    robot.reset();
    Orvo::setKeyHandler(nullptr);
    delete made;
  }
}
