#include "OvQActionsJoystick.h"

#include "ManualClock.h"
#include "OvJoyHandler.h"
#include "OvQAction.h"
#include "OvQActionPlusString.h"
#include "OvQApplication.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraJoystick.h"
#include "OvQEnv.h"
#include "OvQJoystick.h"
#include "OvQModalJoystick.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotJoystick.h"
#include "OvQRobotLateralRatioJoystick.h"
#include "OvQRobotRatioJoystick.h"
#include "QtMessageCapture.h"
#include "ScriptedJoyEventSource.h"
#include "TestCommandedRobot.h"
#include "TestJoystick.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

typedef OvQRobotCommands C;

/// Robot ROBOT_ID with a recording commander, robot data and the cameras
/// "front" ("Front") and "rear" (no display name); a poller on a scripted
/// joystick with the three drive modes and a mode for each camera; the
/// application's main widget set for the test.
class JoystickActionsTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 351;
  static constexpr int OTHER_ROBOT_ID = 352;

  JoystickActionsTest() : myPreviousMainWidget(OvQApplication::getApp()->mainWidget())
  {
    OvQApplication::getApp()->setMainWidget(&myMainWidget);
  }
  ~JoystickActionsTest() override
  {
    actions.reset();
    joystick.reset();
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
  }

  /// The robot's commands (enabled) and whether it moves sideways; the
  /// cameras when withCameras is set.
  static void stock(TestCommandedRobot &target, const std::vector<int> &commandIds, bool isLateral,
                    bool withCameras = true)
  {
    for (int commandId : commandIds)
      target.commander().setState(commandId, true);
    const int id = target.commander().robotId();
    OvQRobotData *data = new OvQRobotData(id, nullptr);
    data->setPhysicalInfo("Lumo", "m2rb", 500, 300, 250, isLateral);
    target.toolkit().stockRobotData(data);
    if (!withCameras)
      return;
    OvQCameraCollectionData *cameras = new OvQCameraCollectionData(id, nullptr);
    cameras->addCamera("front", "PTZ", "Front", "PTZ");
    cameras->addCamera("rear", "PTZ", "", "PTZ");
    target.toolkit().stockCameraCollectionData(cameras);
    target.commander().setCameraCommand(C::DRIVE_CAMERA, "front");
    target.commander().setCameraCommand(C::DRIVE_CAMERA, "rear");
  }

  /// The poller, opening the scripted joystick when it is plugged in, with
  /// its modes: 5, 4, 1, then front and rear.
  void makeJoystick()
  {
    OvJoyHandler *reader = new OvJoyHandler(true, false);
    reader->setEventSource(&device);
    joystick = std::make_unique<TestJoystick>(reader, false);
    joystick->setRobotId(ROBOT_ID);
    joystick->addMode(new OvQRobotLateralRatioJoystick);
    joystick->addMode(new OvQRobotRatioJoystick);
    joystick->addMode(new OvQRobotJoystick);
    OvQCameraJoystick *front = new OvQCameraJoystick(QStringLiteral("front"), false);
    OvQCameraJoystick *rear = new OvQCameraJoystick(QStringLiteral("rear"), false);
    frontMode = front->modeId();
    rearMode = rear->modeId();
    joystick->addMode(front);
    joystick->addMode(rear);
  }

  /// The set for the robot, with its drive-robot action and both camera
  /// actions made before it is bound.
  TestJoystickActions *makeActions(int robotId = ROBOT_ID)
  {
    actions = std::make_unique<TestJoystickActions>(robotId, &owner, joystick.get());
    robotAction = actions->getDriveRobotAction();
    frontAction = actions->getDriveCameraAction(QStringLiteral("front"));
    rearAction = actions->getDriveCameraAction(QStringLiteral("rear"));
    actions->setRobotId(robotId);
    return actions.get();
  }

  /// One timer tick, 100 ms after the last.
  void tick(int count = 1)
  {
    for (int i = 0; i < count; ++i)
    {
      clock.advance(OvQJoystick::OPEN_POLL_INTERVAL_MS);
      joystick->handleJoystick();
    }
  }

  /// Which actions are on: "robot", "front", "rear" in that order.
  std::vector<std::string> onActions() const
  {
    std::vector<std::string> on;
    if (robotAction != nullptr && robotAction->isOn())
      on.push_back("robot");
    if (frontAction != nullptr && frontAction->isOn())
      on.push_back("front");
    if (rearAction != nullptr && rearAction->isOn())
      on.push_back("rear");
    return on;
  }

  ManualClock clock;
  ScriptedJoyEventSource device;
  TestCommandedRobot robot{ROBOT_ID};
  std::unique_ptr<TestJoystick> joystick;
  int frontMode = 0;
  int rearMode = 0;
  QObject owner;
  std::unique_ptr<TestJoystickActions> actions;
  OvQAction *robotAction = nullptr;
  OvQActionPlusString *frontAction = nullptr;
  OvQActionPlusString *rearAction = nullptr;

private:
  QWidget myMainWidget;
  QPointer<QWidget> myPreviousMainWidget;
};

TEST_F(JoystickActionsTest, JoystickRobotPutsTheJoystickIntoTheRobotsDriveMode)
{
  struct Case
  {
    const char *name;
    std::vector<int> commands;
    bool isLateral;
    bool isAvailable;
    int mode;
  };
  const std::vector<Case> cases = {
      {"ratio drive with lateral motion", {C::RATIO_DRIVE}, true, true, 5},
      {"ratio drive", {C::RATIO_DRIVE}, false, true, 4},
      {"both drives", {C::DRIVE, C::RATIO_DRIVE}, false, true, 4},
      {"plain drive, sideways robot", {C::DRIVE}, true, true, 1},
      {"no drive", {C::STOP}, false, false, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TestCommandedRobot target(OTHER_ROBOT_ID);
    stock(target, c.commands, c.isLateral, false);
    makeJoystick();
    makeActions(OTHER_ROBOT_ID);
    EXPECT_EQ(c.isAvailable, actions->isDriveRobotAvailable());
    QSignalSpy modes(joystick.get(), &OvQJoystick::modeChanged);
    robotAction->trigger();
    EXPECT_EQ(c.mode, joystick->getCurrentMode());
    EXPECT_EQ(c.mode != 0, robotAction->isOn());
    if (c.mode != 0)
    {
      ASSERT_EQ(1, modes.size());
      // Off again: the joystick leaves the mode.
      robotAction->trigger();
      EXPECT_EQ(0, joystick->getCurrentMode());
    }
    actions.reset();
    joystick.reset();
  }
}

TEST_F(JoystickActionsTest, UnpluggingDisablesEveryActionAndPluggingInReappliesTheMode)
{
  stock(robot, {C::RATIO_DRIVE}, true);
  makeJoystick();
  makeActions();
  tick();
  frontAction->trigger();
  ASSERT_EQ(frontMode, joystick->getCurrentMode());
  for (QAction *action : actions->getActionGroup()->actions())
    EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

  device.unplug();
  tick();
  ASSERT_FALSE(joystick->isConnected());
  EXPECT_EQ(3, actions->getActionGroup()->actions().size());
  for (QAction *action : actions->getActionGroup()->actions())
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

  // Meanwhile the joystick is moved to the robot mode without a word.
  joystick->blockSignals(true);
  joystick->setCurrentMode(5);
  joystick->blockSignals(false);
  EXPECT_EQ(std::vector<std::string>{"front"}, onActions());

  device.plugIn();
  tick(2);
  ASSERT_TRUE(joystick->isConnected());
  for (QAction *action : actions->getActionGroup()->actions())
    EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_EQ(std::vector<std::string>{"robot"}, onActions());
  EXPECT_EQ(5, joystick->getCurrentMode());
  EXPECT_EQ(QStringLiteral("Drive robot with joystick"), robotAction->toolTip());
  robotAction->setOn(false);
  EXPECT_EQ(QStringLiteral("Joystick drives robot"), robotAction->toolTip());
}

TEST_F(JoystickActionsTest, TheActionsMirrorTheModeTheJoystickChoosesItself)
{
  stock(robot, {C::RATIO_DRIVE}, true);
  makeJoystick();
  makeActions();
  robotAction->trigger();
  ASSERT_EQ(5, joystick->getCurrentMode());

  // Button 5 steps on: 5, 4 (this robot cannot ratio drive without lateral
  // motion, so it is skipped), 1 (skipped too), front.
  device.press(5);
  tick();
  device.release(5);
  tick();
  EXPECT_EQ(frontMode, joystick->getCurrentMode());
  EXPECT_EQ(std::vector<std::string>{"front"}, onActions());

  device.press(5);
  tick();
  device.release(5);
  tick();
  EXPECT_EQ(rearMode, joystick->getCurrentMode());
  EXPECT_EQ(std::vector<std::string>{"rear"}, onActions());

  // Turning the camera action of front off while rear is driven leaves
  // rear.
  actions->handleDriveCamera(false, QStringLiteral("front"));
  EXPECT_EQ(rearMode, joystick->getCurrentMode());
  frontAction->trigger();
  EXPECT_EQ(frontMode, joystick->getCurrentMode());
  EXPECT_EQ(std::vector<std::string>{"front"}, onActions());

  // The joystick arriving in another drive mode while the robot action is
  // off is moved to this robot's mode.
  joystick->setCurrentMode(4);
  EXPECT_EQ(5, joystick->getCurrentMode());
  EXPECT_EQ(std::vector<std::string>{"robot"}, onActions());

  // Turning a camera action off while the joystick drives the robot leaves
  // the robot mode; the robot action off ends it.
  actions->handleDriveCamera(false, QStringLiteral("front"));
  EXPECT_EQ(5, joystick->getCurrentMode());
  robotAction->trigger();
  EXPECT_EQ(0, joystick->getCurrentMode());
  EXPECT_TRUE(onActions().empty());

  // Modes cleared: every action off.
  frontAction->setOn(true);
  joystick->clearModes(true);
  EXPECT_TRUE(onActions().empty());
}

TEST_F(JoystickActionsTest, ARobotChangeTakesASwitchedOnRobotActionToTheNewRobotsMode)
{
  stock(robot, {C::RATIO_DRIVE}, true);
  TestCommandedRobot other(OTHER_ROBOT_ID);
  stock(other, {C::DRIVE}, false);
  makeJoystick();
  makeActions();
  robotAction->trigger();
  ASSERT_EQ(5, joystick->getCurrentMode());

  actions->setRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(1, joystick->getCurrentMode());
  EXPECT_TRUE(robotAction->isOn());
  EXPECT_TRUE(robotAction->isEnabled());

  // Bound to the new robot's drive command.
  other.commander().report(C::DRIVE, false);
  EXPECT_FALSE(robotAction->isEnabled());
  other.commander().report(C::DRIVE, true);
  EXPECT_TRUE(robotAction->isEnabled());

  // No robot: the whole group is disabled.
  actions->setRobotId(0);
  EXPECT_FALSE(actions->getActionGroup()->isEnabled());
  for (QAction *action : actions->getActionGroup()->actions())
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  actions->setRobotId(ROBOT_ID);
  EXPECT_TRUE(actions->getActionGroup()->isEnabled());
  EXPECT_TRUE(frontAction->isEnabled());
}

TEST_F(JoystickActionsTest, CameraActionsAreKeptByNameAndShowTheCamerasNameAsWritten)
{
  robot.commander().setState(C::RATIO_DRIVE, true);
  OvQCameraCollectionData *cameras = new OvQCameraCollectionData(ROBOT_ID, nullptr);
  cameras->addCamera("front", "PTZ", "Front", "PTZ");
  cameras->addCamera("rear", "PTZ", "", "PTZ");
  cameras->addCamera("odd", "PTZ", "<b>Odd</b> & co", "PTZ");
  robot.toolkit().stockCameraCollectionData(cameras);
  robot.commander().setCameraCommand(C::DRIVE_CAMERA, "front");
  makeJoystick();
  makeActions();

  EXPECT_EQ(frontAction, actions->getDriveCameraAction(QStringLiteral("front")));
  EXPECT_EQ(nullptr, actions->getDriveCameraAction(QString()));
  EXPECT_TRUE(actions->isDriveCameraAvailable(QStringLiteral("front")));
  EXPECT_FALSE(actions->isDriveCameraAvailable(QStringLiteral("rear")));
  EXPECT_FALSE(actions->isDriveCameraAvailable(QString()));

  EXPECT_EQ(QStringLiteral("front"), frontAction->getString());
  EXPECT_EQ(QStringLiteral("/joystickCamera"), frontAction->objectName());
  EXPECT_EQ(QStringLiteral("&Joystick Camera"), frontAction->text());
  EXPECT_TRUE(frontAction->isToggleAction());
  // Off, the tool tip of the table; on, the camera's own.
  EXPECT_EQ(QStringLiteral("Drive camera with joystick"), frontAction->toolTip());
  frontAction->trigger();
  ASSERT_EQ(frontMode, joystick->getCurrentMode());
  EXPECT_EQ(QStringLiteral("Point/zoom Front with joystick"), frontAction->toolTip());
  rearAction->trigger();
  ASSERT_EQ(rearMode, joystick->getCurrentMode());
  EXPECT_EQ(QStringLiteral("Point/zoom rear with joystick"), rearAction->toolTip());
  EXPECT_EQ(QStringLiteral("<p>Turn on this button to manipulate Front with the joystick. </p><p>This "
                           "button is disabled if a joystick is not connected to the PC.  </p>"),
            frontAction->whatsThis());

  // A display name with markup characters shows as it stands.
  OvQActionPlusString *odd = actions->getDriveCameraAction(QStringLiteral("odd"));
  ASSERT_NE(nullptr, odd);
  QTextDocument whatsThis;
  whatsThis.setHtml(odd->whatsThis());
  EXPECT_TRUE(whatsThis.toPlainText().startsWith(
      QStringLiteral("Turn on this button to manipulate <b>Odd</b> & co with the joystick.")));
  odd->setOn(true);
  QTextDocument toolTip;
  if (Qt::mightBeRichText(odd->toolTip()))
    toolTip.setHtml(odd->toolTip());
  else
    toolTip.setPlainText(odd->toolTip());
  EXPECT_EQ(QStringLiteral("Point/zoom <b>Odd</b> & co with joystick"), toolTip.toPlainText().trimmed());

  // The camera actions stay across robot changes and go with the set; the
  // robot action stays with the set's parent.
  actions->setRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(frontAction, actions->getDriveCameraAction(QStringLiteral("front")));
  QPointer<OvQActionPlusString> front = frontAction;
  QPointer<OvQAction> robotDrive = robotAction;
  actions.reset();
  EXPECT_TRUE(front.isNull());
  EXPECT_FALSE(robotDrive.isNull());
}

TEST_F(JoystickActionsTest, TheDriveRobotActionIsMadeWithTheJoysticksState)
{
  stock(robot, {C::RATIO_DRIVE}, false);
  makeJoystick();
  joystick->setCurrentMode(4);
  actions = std::make_unique<TestJoystickActions>(ROBOT_ID, &owner, joystick.get());
  OvQAction *action = actions->getDriveRobotAction();
  EXPECT_EQ(action, actions->getDriveRobotAction());
  EXPECT_TRUE(action->isOn());
  EXPECT_TRUE(action->isEnabled());
  EXPECT_EQ(&owner, action->parent());
  EXPECT_EQ(QStringLiteral("/joystickRobot"), action->objectName());
  EXPECT_EQ(QStringLiteral("/joystickRobot"), action->getKey());
  EXPECT_EQ(QStringLiteral("&Joystick Robot"), action->text());
  EXPECT_EQ(QStringLiteral("<p>Turn on this button to drive the robot with the joystick. </p><p>This "
                           "button is disabled if a joystick is not connected to the PC.  </p>"),
            action->whatsThis());

  // Made while no joystick is plugged in: disabled.
  actions.reset();
  device.unplug();
  tick();
  actions = std::make_unique<TestJoystickActions>(ROBOT_ID, &owner, joystick.get());
  EXPECT_FALSE(actions->getDriveRobotAction()->isEnabled());
}

TEST_F(JoystickActionsTest, WithoutAJoystickTheHandlersChangeNothing)
{
  stock(robot, {C::RATIO_DRIVE}, true);
  QtMessageCapture messages;
  actions = std::make_unique<TestJoystickActions>(ROBOT_ID, &owner, nullptr);
  actions->setRobotId(ROBOT_ID);
  OvQAction *action = actions->getDriveRobotAction();
  action->setOn(true);
  actions->getDriveCameraAction(QStringLiteral("front"))->setOn(true);
  EXPECT_EQ(2, messages.count(QStringLiteral("ASSERT: \"joystick != NULL\"")));
}

} // namespace
