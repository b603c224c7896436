/*
 * Checks how keys typed on a terminal become the ratios of an OvActionRatioInput. Constructing a
 * keydrive takes no keys; the first fire binds them, key presses then change what the keydrive
 * holds, and the next fire carries that into the ratios. So a test fires once before pressing and
 * once more before looking. The fixture shares one key handler, robot and ratio input, while the
 * two tests at the end start without a key handler.
 */
#include "OvRatioInputKeydrive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CallbackFunctor.h"
#include "ExpectRatios.h"
#include "FakeTerminal.h"
#include "KeyHandlerOnTerminal.h"
#include "LogCapture.h"
#include "Orvo.h"
#include "OvActionRatioInput.h"
#include "OvKeyHandler.h"
#include "OvRobot.h"
#include "OvRobotGeneric.h"

namespace
{

// An arrow key arrives as three bytes, ESC, [ and a letter, which the handler has to join into one
// key.
const std::string UP = "\x1b[A";
const std::string DOWN = "\x1b[B";
const std::string LEFT = "\x1b[D";

// Parameters of a robot that moves sideways.
class LateralParams : public OvRobotGeneric
{
public:
  LateralParams() { myHasLatVel = true; }
};

// The library's key handler reads a terminal of the test's own. Inputs made
// in a test body are gone before the handler is uninstalled; the robot goes
// before the handler.
class RatioInputKeydriveTest : public ::testing::Test
{
protected:
  // A fatal failure in install() would by itself only end install(); the macro makes it fail SetUp
  // too, so the test body does not run.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(myKeyboard.install()); }
  void TearDown() override { myKeyboard.uninstall(); }
  void press(const std::string &keys) { myKeyboard.press(keys); }
  void fire() { myRatio.fire(OvActionDesired()); }

  // Members are destroyed in reverse order, so the keyboard has to stay declared before the robot.
  KeyHandlerOnTerminal myKeyboard;
  OvRobot myRobot{"ratioKeysRobot", true, false};
  OvActionRatioInput myRatio;
};

} // namespace

TEST_F(RatioInputKeydriveTest, UpPressesStepTheTranslationUpToAHundredAndSpaceZeroes)
{
  OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 5);
  EXPECT_STREQ(keys.getFireCB()->getName(), "Keydrive");
  // The keys are taken at the first fire, not before.
  CallbackFunctor probe([] {});
  // bindKey() succeeds only while the key is free. The probe is unbound again so that the first
  // fire finds the key free.
  EXPECT_TRUE(myKeyboard.keys.bindKey(OvKeyHandler::KEY_UP, &probe));
  myKeyboard.keys.unbindKey(OvKeyHandler::KEY_UP);
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, 0, 100);

  press(UP + UP + UP + UP);
  fire();
  EXPECT_RATIOS(myRatio, 20, 0, 0, 100);
  // At 5 a press, sixteen more presses take 20 to 100; anything beyond that stays at 100.
  press(std::string() + UP + UP + UP + UP + UP + UP + UP + UP + UP + UP + UP + UP + UP + UP + UP +
        UP + UP);
  fire();
  EXPECT_RATIOS(myRatio, 100, 0, 0, 100);

  press(LEFT);
  fire();
  EXPECT_RATIOS(myRatio, 100, 100, 0, 100);
  // Rotation lasts for one fire after its key, while translation stays until another key changes
  // it.
  fire();
  EXPECT_RATIOS(myRatio, 100, 0, 0, 100);

  // Both keys are handled before the fire, so the space also wipes out the turn that LEFT had just
  // asked for.
  press(LEFT + " ");
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, 0, 100);

  // Thirty steps of 5 down from 0 would be -150; the ratio stops at -100.
  for (int i = 0; i < 30; ++i)
    press(DOWN);
  fire();
  EXPECT_RATIOS(myRatio, -100, 0, 0, 100);
}

TEST_F(RatioInputKeydriveTest, TwentyOneUpPressesAtIncrementFiveGiveAHundred)
{
  OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 5);
  fire();
  // The twentieth press reaches 100, and the next one must not make it 105.
  for (int i = 0; i < 21; ++i)
    press(UP);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 100);
}

TEST_F(RatioInputKeydriveTest, LateralKeysOnlyOnARobotThatMovesSideways)
{
  {
    OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 5);
    fire();
    press("zZxX");
    fire();
    EXPECT_RATIOS(myRatio, 0, 0, 0, 100);
    CallbackFunctor other([] {});
    // The key is still free after a fire, so the keydrive did not bind it on this robot.
    EXPECT_TRUE(myKeyboard.keys.bindKey('z', &other));
    myKeyboard.keys.unbindKey('z');
  }

  // The block above has ended the first keydrive, which would otherwise still hold the arrow keys
  // when this second one takes its own.
  myRobot.setRobotParams(new LateralParams());
  ASSERT_TRUE(myRobot.hasLatVelocity());
  OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 10);
  fire();
  // Both cases of the letter step the same way: three presses at increment 10 give 30.
  press("zZz");
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, 30, 100);
  // X takes 30 to 20, space clears it and x gives -10. Without the space the result would be 10.
  press("X");
  press(" ");
  press("x");
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, -10, 100);
}

TEST_F(RatioInputKeydriveTest, AKeyHeldByAnotherIsLoggedOnceAndTheOthersAreBound)
{
  CallbackFunctor otherUp([] {});
  ASSERT_TRUE(myKeyboard.keys.bindKey(OvKeyHandler::KEY_UP, &otherUp));
  OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 5);
  LogCapture log(OvLog::Terse);
  fire();
  // A second fire must not try to take the keys again, or the message would be counted twice.
  fire();
  EXPECT_EQ(log.count("The key handler already has a key for up, keydrive will not work correctly."),
            1u)
      << log.text();
  EXPECT_EQ(log.count("already has a key"), 1u) << log.text();
  // UP goes to the other functor, which does nothing, so only the step down counts: -5, not 0.
  press(DOWN + UP);
  fire();
  EXPECT_RATIOS(myRatio, -5, 0, 0, 100);
  // otherUp ends with this body, before TearDown uninstalls the handler, so its binding is removed
  // first.
  myKeyboard.keys.unbindKey(OvKeyHandler::KEY_UP);
}

TEST_F(RatioInputKeydriveTest, DeactivationGivesTheKeysUpAndTheNextActiveFireTakesThemAgain)
{
  OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 5);
  fire();
  press(UP + UP);
  fire();
  EXPECT_RATIOS(myRatio, 10, 0, 0, 100);

  LogCapture log(OvLog::Terse);
  myRatio.deactivate();
  EXPECT_EQ(log.count("something is wrong"), 0u) << log.text();
  CallbackFunctor other([] {});
  // Space can be bound by someone else, so deactivation released it. It is freed again for the
  // fire that follows activation.
  EXPECT_TRUE(myKeyboard.keys.bindKey(OvKeyHandler::KEY_SPACE, &other));
  myKeyboard.keys.unbindKey(OvKeyHandler::KEY_SPACE);

  // Activation starts from rest; the first fire takes the keys again.
  myRatio.activate();
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, 0, 100);
  press(UP);
  fire();
  EXPECT_RATIOS(myRatio, 5, 0, 0, 100);
  // The capture has run since before the deactivation, so this also covers the second taking of
  // the keys.
  EXPECT_EQ(log.count("already has a key"), 0u) << log.text();
}

TEST_F(RatioInputKeydriveTest, ADestroyedInputLeavesNoKeyAndNoCallbackBehind)
{
  {
    OvRatioInputKeydrive keys(&myRobot, &myRatio, 25, 5);
    fire();
  }
  CallbackFunctor other([] {});
  for (int key : {static_cast<int>(OvKeyHandler::KEY_UP), static_cast<int>(OvKeyHandler::KEY_DOWN),
                  static_cast<int>(OvKeyHandler::KEY_LEFT), static_cast<int>(OvKeyHandler::KEY_RIGHT),
                  static_cast<int>(OvKeyHandler::KEY_SPACE)})
    EXPECT_TRUE(myKeyboard.keys.bindKey(key, &other)) << key;
  press(UP + " ");
  // A callback left in the ratio input by the destroyed keydrive would be called from here on.
  myRatio.deactivate();
  myRatio.activate();
  fire();
  // The fourth value is 0 here, not the 100 seen in the other tests, because no keydrive sets the
  // ratios at this fire.
  EXPECT_RATIOS(myRatio, 0, 0, 0, 0);
}

TEST(RatioInputKeydriveAloneTest, TakingAndGivingUpKeysWithoutAKeyHandlerIsLogged)
{
  // The key handler is global to the process, so one left over from an earlier test would spoil
  // this one.
  ASSERT_EQ(Orvo::getKeyHandler(), nullptr);
  OvActionRatioInput ratio;
  OvRatioInputKeydrive keys(nullptr, &ratio, 25, 5);
  LogCapture log(OvLog::Terse);
  // Called directly and not through a fire, since a fire can make a key handler, as the next test
  // shows.
  keys.takeKeys();
  EXPECT_TRUE(log.contains("OvRatioInputKeydrive::takeKeys: There is no key handler, keydrive will not work."));
  keys.giveUpKeys();
  EXPECT_TRUE(log.contains("OvRatioInputKeydrive::giveUpKeys: There is no key handler, something is "
                           "probably horribly wrong ."));
}


TEST(RatioInputKeydriveAloneTest, TheFirstFireMakesAKeyHandlerOnStandardInputForTheRobot)
{
  ASSERT_EQ(Orvo::getKeyHandler(), nullptr);
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  // Standard input is the test's terminal for the while.
  StandardInputFrom input(terminal);
  // The swap must be in place before the first fire, because the handler made there reads standard
  // input.
  ASSERT_TRUE(input.isInPlace());
  {
    // Held by pointers so that the end of the test can destroy keydrive, robot and handler in a
    // chosen order.
    auto robot = std::make_unique<OvRobot>("stdinRatioRobot", true, false);
    OvActionRatioInput ratio;
    auto keys = std::make_unique<OvRatioInputKeydrive>(robot.get(), &ratio, 25, 5);
    EXPECT_EQ(Orvo::getKeyHandler(), nullptr);
    ratio.fire(OvActionDesired());
    OvKeyHandler *made = Orvo::getKeyHandler();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(robot->getKeyHandler(), made);
    // Out of line mode, a key can be read at once, without waiting for Enter.
    EXPECT_FALSE(terminal.isLineModeWithEcho());

    // The robot's cycle reads the keys for the input.
    ASSERT_TRUE(terminal.type(UP));
    robot->loopOnce();
    ratio.fire(OvActionDesired());
    EXPECT_DOUBLE_EQ(ratio.getTranslationRatio(), 5);
    // Escape is the robot's.
    CallbackFunctor other([] {});
    EXPECT_FALSE(made->bindKey(OvKeyHandler::KEY_ESCAPE, &other));

    // The keydrive goes first, while the handler it unbinds its keys from still exists. The
    // robot's end already restores the terminal, before the handler is deleted.
    keys.reset();
    robot.reset();
    EXPECT_TRUE(terminal.isLineModeWithEcho());
    // The global pointer is cleared before the delete so that it never points to a dead handler.
    Orvo::setKeyHandler(nullptr);
    delete made;
  }
}
