/*
 * Builds camera tool bars over robots set up in the registry and checks which buttons appear, what
 * clicks send and how the bar follows camera data, joystick actions and robot changes. A test
 * first stocks a robot with cameras and then makes a bar for one of them, since the buttons depend
 * on what that robot offers. The commander keeps a list of the commands sent, which the tests read
 * back and clear between steps. Changes to camera data reach the bar through the event loop, so
 * tests pump events before they look at a button. The bars hang on a fixture widget that is
 * deleted before the robots whose data they show.
 */
#include "OvQMiniToolBarVideo.h"

#include "OvConfigArg.h"
#include "OvJoyHandler.h"
#include "OvQActionPlusString.h"
#include "OvQActionsCamera.h"
#include "OvQApplication.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraJoystick.h"
#include "OvQCameraParamDialog.h"
#include "OvQEnv.h"
#include "OvQRobotCommands.h"
#include "OvQSeparator.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScriptedJoyEventSource.h"
#include "TestCommandedRobot.h"
#include "TestJoystick.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

namespace
{
typedef OvQRobotCommands C;

// The ids must differ, because several of these robots stand in the registry at once. 4821 + 90 =
// 4911 serves as an id without a robot, so it has to stay unused.
constexpr int MINI_TOOL_BAR_VIDEO_ROBOT_ID = 4821;
constexpr int OTHER_ROBOT_ID = 4822;
constexpr int SMALL_ROBOT_ID = 4823;

const QString FRONT = QStringLiteral("front");
const QString REAR = QStringLiteral("rear");
const QString BOW = QStringLiteral("bow");
// The goal button depends on "LookAtGoal" being in this list, and "Position" is the mode the bar
// asks for when it ends goal following or starts pointing.
const QStringList ALL_MODES = {QStringLiteral("Position"), QStringLiteral("LookAtGoal"),
                               QStringLiteral("LookAtPoint")};

/// The camera commands a full camera offers.
const std::vector<int> ALL_COMMANDS = {C::SET_CAMERA_MODE, C::SET_CAMERA_PERCENT, C::DRIVE_CAMERA,
                                       C::RESET_CAMERA};

/// One robot in the registry with a camera collection; per camera the camera
/// data (initialized, in the mode "Position" when it has modes), the camera
/// commands offered and the parameters, as the test chooses.
class VideoBarRobot
{
public:
  // Both flags build incomplete robots. With hasCollection false, myCollection stays null, so
  // addCamera and addParam must not be called on such a robot: both dereference it.
  explicit VideoBarRobot(int robotId, bool hasCommander = true, bool hasCollection = true)
    : myRobot(robotId, hasCommander)
  {
    if (!hasCollection)
      return;
    myCollection = new OvQCameraCollectionData(robotId, nullptr);
    myRobot.toolkit().stockCameraCollectionData(myCollection);
  }

  // The order of calls fixes a camera's position in the collection. The robot change tests rely on
  // this: a camera added second has index 1 and is matched with the second camera of another
  // robot.
  void addCamera(const QString &name, const std::vector<int> &commands = ALL_COMMANDS,
                 const QStringList &modes = ALL_MODES, bool hasData = true)
  {
    myCollection->addCamera(name, QStringLiteral("PTZ"), QString(), QStringLiteral("PTZ"));
    // Commands are offered per camera name, so one commander can offer everything for one camera
    // and nothing for the next.
    for (int command : commands)
      myRobot.commander().setCameraCommand(command, name);
    if (!hasData)
      return;
    // The map owns the data while the toolkit gets a plain pointer. Names must be distinct within
    // a robot, or the first data object would be destroyed while a bar may still show it.
    myCameraData[name] = std::make_unique<OvQCameraData>(myRobot.toolkit().robotId(), name);
    OvQCameraData *data = myCameraData[name].get();
    data->setCameraModeList(modes);
    // With an empty list there is no mode the camera could be in, so none is set.
    if (!modes.isEmpty())
      data->setCameraMode(QStringLiteral("Position"));
    // Comes after the mode list and the mode, so the data counts as initialized only once both are
    // filled in.
    data->setInitialized(true);
    myRobot.toolkit().setCameraData(name, data);
    // Delivers what the setters have posted before a bar exists, so that a later check sees just
    // the changes its own test makes.
    processPostedEvents();
  }
  // One parameter is enough for the Settings button; its name and value play no part in these
  // tests.
  void addParam(const QString &camera) { myCollection->addParam(camera, OvConfigArg("Gain", 5, "", 0)); }

  // The lookup throws for a camera added with hasData false or not added at all, so a wrong name
  // ends the test instead of passing on a null pointer.
  OvQCameraData *data(const QString &camera) { return myCameraData.at(camera).get(); }
  TestCommander &commander() { return myRobot.commander(); }

private:
  // Declared before the camera data and therefore destroyed after it, so the toolkit and its
  // collection are still there while the data objects go.
  TestCommandedRobot myRobot;
  OvQCameraCollectionData *myCollection = nullptr; // the toolkit's
  std::map<QString, std::unique_ptr<OvQCameraData>> myCameraData;
};

/// A joystick poller of the test's own with a mode per camera, and its
/// action set for the robot, with a joystick plugged in.
class BarJoystick
{
public:
  // The order matters: the reader gets its event source before the joystick is built on it, and
  // the modes are added before the action set is made, which so starts with a joystick that has a
  // mode for each camera.
  explicit BarJoystick(const QStringList &cameras)
  {
    // Reading from the scripted device keeps a joystick that happens to be plugged into the test
    // machine out of the results.
    OvJoyHandler *reader = new OvJoyHandler(true, false);
    reader->setEventSource(&myDevice);
    joystick = std::make_unique<TestJoystick>(reader, false);
    joystick->setRobotId(MINI_TOOL_BAR_VIDEO_ROBOT_ID);
    for (const QString &camera : cameras)
    {
      OvQCameraJoystick *mode = new OvQCameraJoystick(camera, false);
      // The id is taken from the mode itself, so tests can compare it with getCurrentMode without
      // assuming numbers. They expect 0 there when no camera is driven.
      modes[camera] = mode->modeId();
      joystick->addMode(mode);
    }
    actions = std::make_unique<TestJoystickActions>(MINI_TOOL_BAR_VIDEO_ROBOT_ID, &myOwner, joystick.get());
    actions->setRobotId(MINI_TOOL_BAR_VIDEO_ROBOT_ID);
    // Reports a joystick as plugged in. After the same call with false, the joystick button is
    // expected to be disabled.
    actions->handleJoystickConnectionChanged(true);
  }
  // Members go in reverse order of declaration, so without these resets myOwner and myDevice would
  // be destroyed before the action set and the joystick that were given pointers to them. The
  // action set goes first because it also points to the joystick.
  ~BarJoystick()
  {
    actions.reset();
    joystick.reset();
  }

  std::map<QString, int> modes;
  std::unique_ptr<TestJoystick> joystick;
  std::unique_ptr<TestJoystickActions> actions;

private:
  ScriptedJoyEventSource myDevice;
  QObject myOwner;
};

/// The bar keeps its hidden buttons in a settings store of the test's own.
class OvQMiniToolBarVideoTest : public PrefsStoreTest
{
protected:
  OvQMiniToolBarVideoTest() : parent(std::make_unique<QWidget>()) {}
  ~OvQMiniToolBarVideoTest() override
  {
    // The widgets go before the robots whose data they show.
    parent.reset();
  }

  // The bar is a child of the fixture widget, yet tests may hold it in a unique_ptr: a child
  // deleted early leaves its parent, so it is not deleted twice. The last argument, false, keeps
  // the bar on its robot when the current robot changes.
  OvQMiniToolBarVideo *makeBar(const QString &camera, int robotId = MINI_TOOL_BAR_VIDEO_ROBOT_ID)
  {
    return new OvQMiniToolBarVideo(robotId, camera, 0, parent.get(), "cameraBar", false);
  }

  // Lists the names in index order, so comparing the result also fixes the order of the buttons,
  // not just which ones exist.
  static QStringList buttonNames(OvQMiniToolBarVideo *bar)
  {
    QStringList names;
    for (int i = 0; i < bar->getButtonCount(); ++i)
      names << bar->getButtonName(i);
    return names;
  }

  static int separatorCount(OvQMiniToolBarVideo *bar)
  {
    // Looks at direct children only, so a separator nested inside another child widget would not
    // be counted.
    return bar->findChildren<OvQSeparator *>(QString(), Qt::FindDirectChildrenOnly).size();
  }

  /// Which of the buttons made are enabled, by name.
  static QStringList enabledNames(OvQMiniToolBarVideo *bar)
  {
    QStringList names;
    for (int i = 0; i < bar->getButtonCount(); ++i)
      if (bar->isButtonEnabled(i))
        names << bar->getButtonName(i);
    return names;
  }

  VideoBarRobot robot{MINI_TOOL_BAR_VIDEO_ROBOT_ID};
  std::unique_ptr<QWidget> parent;
};

// Each case leaves something out to show what a button depends on. Goal needs both the
// "LookAtGoal" mode and the mode command. Point stays when the camera has no modes. Settings
// depends on parameters alone and appears even without camera data, while the other five need that
// data.
TEST_F(OvQMiniToolBarVideoTest, ButtonsAreMadeForWhatTheCameraOffers)
{
  struct Case
  {
    const char *what;
    std::vector<int> commands;
    QStringList modes;
    bool hasData;
    bool hasParams;
    QStringList names;
    // One separator is expected even on a bar without buttons. A second comes only where Settings
    // follows other buttons, as in the first case; Settings alone still gives 1.
    int separators;
  };
  const std::vector<Case> cases = {
      {"everything", ALL_COMMANDS, ALL_MODES, true, true,
       {"Goal", "Point", "Joystick", "Reset", "ShowControls", "Settings"}, 2},
      {"no look-at-goal mode", ALL_COMMANDS, {"Position", "LookAtPoint"}, true, false,
       {"Point", "Joystick", "Reset", "ShowControls"}, 1},
      {"no modes at all", ALL_COMMANDS, {}, true, false, {"Point", "Joystick", "Reset", "ShowControls"}, 1},
      {"look-at-goal mode without the mode command",
       {C::SET_CAMERA_PERCENT, C::DRIVE_CAMERA, C::RESET_CAMERA},
       ALL_MODES,
       true,
       false,
       {"Point", "Joystick", "Reset", "ShowControls"},
       1},
      {"reset only", {C::RESET_CAMERA}, ALL_MODES, true, false, {"Reset", "ShowControls"}, 1},
      {"nothing offered", {}, ALL_MODES, true, false, {"ShowControls"}, 1},
      {"no camera data", ALL_COMMANDS, ALL_MODES, false, true, {"Settings"}, 1},
      {"no camera data nor parameters", ALL_COMMANDS, ALL_MODES, false, false, {}, 1},
  };
  int index = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The cases share one robot, so each gets a fresh name, cam0 to cam7. Commands offered to an
    // earlier camera would otherwise add to those of the next case.
    const QString camera = QStringLiteral("cam%1").arg(index++);
    robot.addCamera(camera, c.commands, c.modes, c.hasData);
    if (c.hasParams)
      robot.addParam(camera);
    std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(camera));
    EXPECT_EQ(c.names, buttonNames(bar.get()));
    EXPECT_EQ(c.separators, separatorCount(bar.get()));
    EXPECT_EQ(c.names.contains("Goal"), bar->lookAtGoalButton() != nullptr);
    EXPECT_EQ(c.names.contains("Point"), bar->pointButton() != nullptr);
    // Where the button was not made, the state is expected to read as off, so callers need not
    // check for the button first.
    EXPECT_EQ(c.names.contains("ShowControls"), bar->isShowControlsOn());
    // Making a bar sets the first state of its buttons. That must not pass for a click and send
    // the camera a command.
    EXPECT_TRUE(robot.commander().sent().empty());
  }
}

// The tool tip names what the next click would do, not the present state, so it has to change
// together with a toggle button.
TEST_F(OvQMiniToolBarVideoTest, ButtonsStartWithTheirKindsAndOffToolTips)
{
  robot.addCamera(FRONT);
  robot.addParam(FRONT);
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  struct Expected
  {
    QToolButton *button;
    bool isToggle;
    bool isOn;
    QString toolTip;
  };
  const std::vector<Expected> buttons = {
      {bar->lookAtGoalButton(), true, false, "Automatically look at destination goal"},
      {bar->pointButton(), true, false, "Point camera with mouse click"},
      {bar->joystickButton(), true, false, "Point camera with joystick"},
      {bar->resetButton(), false, false, "Reset camera"},
      // On from the start, so its tool tip offers to hide.
      {bar->showControlsButton(), true, true, "Hide camera controls"},
      {bar->settingsButton(), false, false, "Edit camera settings"},
  };
  for (const Expected &e : buttons)
  {
    ASSERT_NE(nullptr, e.button);
    SCOPED_TRACE(e.button->objectName().toStdString());
    EXPECT_EQ(e.isToggle, e.button->isCheckable());
    EXPECT_EQ(e.isOn, e.button->isChecked());
    EXPECT_EQ(e.toolTip, e.button->toolTip());
    EXPECT_TRUE(e.button->autoRaise());
  }
  EXPECT_EQ(0, bar->cameraIndex());
  EXPECT_EQ(QStringLiteral("cameraBar"), bar->objectName());
  EXPECT_EQ(Qt::Horizontal, bar->orientation());
  // The third constructor argument chooses the direction: makeBar passes 0 and gets a horizontal
  // bar, 1 gives a vertical one.
  std::unique_ptr<OvQMiniToolBarVideo> vertical(
      new OvQMiniToolBarVideo(MINI_TOOL_BAR_VIDEO_ROBOT_ID, FRONT, 1, parent.get(), nullptr, false));
  EXPECT_EQ(Qt::Vertical, vertical->orientation());
}

// Each part of the asserted condition fails in one case: no toolkit for id 4911, no commander for
// 4822, no collection for 4823. The bar must come through its constructor all the same, without
// buttons and with camera index -1.
TEST_F(OvQMiniToolBarVideoTest, WithoutToolkitCommanderOrCollectionTheBarStaysEmptyAndUnregistered)
{
  VideoBarRobot mute(OTHER_ROBOT_ID, false);
  VideoBarRobot bare(SMALL_ROBOT_ID, true, false);
  struct Case
  {
    const char *what;
    int robotId;
  };
  const std::vector<Case> cases = {
      {"no robot", MINI_TOOL_BAR_VIDEO_ROBOT_ID + 90},
      {"no commander", OTHER_ROBOT_ID},
      {"no camera collection", SMALL_ROBOT_ID},
  };
  // The current robot belongs to the environment shared by the whole process, so it is put back at
  // the end for the tests that run later.
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so the count of 1 holds for that bar alone and messages of an
    // earlier case do not add to it.
    QtMessageCapture messages;
    std::unique_ptr<OvQMiniToolBarVideo> bar(
        new OvQMiniToolBarVideo(c.robotId, FRONT, 0, parent.get(), nullptr, true));
    EXPECT_EQ(1, messages.count(QStringLiteral(
                     "ASSERT: \"(toolkit != NULL) && (commander != NULL) && "
                     "(toolkit->getCameraCollectionData() != NULL)\"")));
    EXPECT_EQ(0, bar->getButtonCount());
    EXPECT_EQ(0, separatorCount(bar.get()));
    EXPECT_EQ(-1, bar->cameraIndex());
    // The bar was made with true as its last argument and would move to 4821 here if it followed
    // the current robot. Its unchanged id shows that an incomplete bar does not.
    OvQEnv::getIt()->setCurrentRobotId(MINI_TOOL_BAR_VIDEO_ROBOT_ID, true);
    EXPECT_EQ(c.robotId, bar->robotId());
  }
  OvQEnv::getIt()->setCurrentRobotId(previous, true);
}

// Both bars start on the same camera and only the one made with true moves. It goes by position,
// not by name: "front" is at position 0 of its robot, so it lands on "bow", at position 0 of the
// other.
TEST_F(OvQMiniToolBarVideoTest, FollowingTheCurrentRobotStartsAtTheNextChange)
{
  robot.addCamera(FRONT);
  VideoBarRobot other(OTHER_ROBOT_ID);
  other.addCamera(BOW);
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  // Set before the bars are made, so that the later switch to 4822 is a real change and not a
  // repeat of the id already current.
  OvQEnv::getIt()->setCurrentRobotId(MINI_TOOL_BAR_VIDEO_ROBOT_ID, true);
  std::unique_ptr<OvQMiniToolBarVideo> following(
      new OvQMiniToolBarVideo(MINI_TOOL_BAR_VIDEO_ROBOT_ID, FRONT, 0, parent.get(), nullptr, true));
  std::unique_ptr<OvQMiniToolBarVideo> fixed(makeBar(FRONT));
  OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(OTHER_ROBOT_ID, following->robotId());
  EXPECT_EQ(BOW, following->cameraName());
  EXPECT_EQ(MINI_TOOL_BAR_VIDEO_ROBOT_ID, fixed->robotId());
  OvQEnv::getIt()->setCurrentRobotId(previous, true);
}

// Turning the button off cannot simply withdraw the goal mode, because the camera has to be in
// some mode. The second click therefore sends "Position".
TEST_F(OvQMiniToolBarVideoTest, LookAtGoalSendsTheModeAndFollowsAModeSetElsewhere)
{
  robot.addCamera(FRONT);
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  QToolButton *goal = bar->lookAtGoalButton();
  ASSERT_NE(nullptr, goal);

  goal->click();
  goal->click();
  const auto &sent = robot.commander().sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(C::SET_CAMERA_MODE, sent[0].commandId);
  EXPECT_EQ(FRONT, sent[0].cameraName);
  EXPECT_EQ(QStringLiteral("LookAtGoal"), sent[0].mode);
  EXPECT_EQ(C::SET_CAMERA_MODE, sent[1].commandId);
  EXPECT_EQ(QStringLiteral("Position"), sent[1].mode);
  robot.commander().clearSent();

  // Another client moves the camera: the button follows and sends nothing.
  robot.data(FRONT)->setCameraMode(QStringLiteral("LookAtGoal"));
  ASSERT_TRUE(processEventsUntil([&] { return goal->isChecked(); }));
  EXPECT_EQ(QStringLiteral("Stop looking at goal"), goal->toolTip());
  robot.data(FRONT)->setCameraMode(QStringLiteral("Position"));
  ASSERT_TRUE(processEventsUntil([&] { return !goal->isChecked(); }));
  EXPECT_EQ(QStringLiteral("Automatically look at destination goal"), goal->toolTip());
  // A mode heard from the camera must not go out again as a command, or two clients showing the
  // same camera could keep answering each other.
  EXPECT_TRUE(robot.commander().sent().empty());
}

// Pointing is a state of the bar, not a camera mode, so it is told by the pointToggled signal.
// Turning it on asks for "Position" even though the camera is already in that mode here.
TEST_F(OvQMiniToolBarVideoTest, PointingAsksForPositionAndEndsWhenTheCameraLooksAtThePoint)
{
  robot.addCamera(FRONT);
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  QToolButton *point = bar->pointButton();
  ASSERT_NE(nullptr, point);
  QSignalSpy pointed(bar.get(), &OvQMiniToolBarVideo::pointToggled);

  point->click();
  ASSERT_EQ(1u, robot.commander().sent().size());
  EXPECT_EQ(C::SET_CAMERA_MODE, robot.commander().sent()[0].commandId);
  EXPECT_EQ(QStringLiteral("Position"), robot.commander().sent()[0].mode);
  ASSERT_EQ(1, pointed.size());
  EXPECT_TRUE(pointed.at(0).at(0).toBool());
  EXPECT_EQ(QStringLiteral("Stop pointing camera"), point->toolTip());
  robot.commander().clearSent();

  // The camera reporting that it looks at a point ends the pointing without another click: the
  // button goes off and the signal comes a second time, now with false.
  robot.data(FRONT)->setCameraMode(QStringLiteral("LookAtPoint"), {QVariant(10), QVariant(20)});
  ASSERT_TRUE(processEventsUntil([&] { return !point->isChecked(); }));
  ASSERT_EQ(2, pointed.size());
  EXPECT_FALSE(pointed.at(1).at(0).toBool());
  EXPECT_EQ(QStringLiteral("Point camera with mouse click"), point->toolTip());
  EXPECT_TRUE(robot.commander().sent().empty());

  // Pointing again, then the camera follows the goal: pointing ends, the
  // goal button shows the mode.
  point->click();
  // Drops the "Position" the click has just sent, so the list stays empty only if the mode change
  // itself causes no command.
  robot.commander().clearSent();
  robot.data(FRONT)->setCameraMode(QStringLiteral("LookAtGoal"));
  ASSERT_TRUE(processEventsUntil([&] { return bar->lookAtGoalButton()->isChecked(); }));
  EXPECT_FALSE(point->isChecked());
  EXPECT_FALSE(pointed.last().at(0).toBool());
  EXPECT_TRUE(robot.commander().sent().empty());

  // Turning pointing off asks the camera for nothing.
  point->click();
  robot.commander().clearSent();
  point->click();
  EXPECT_TRUE(robot.commander().sent().empty());
}

// SET_CAMERA_PERCENT alone is enough for the point button. With neither modes nor the mode command
// there is nothing to ask the camera for, but the signal must still go out so that the pointing
// itself can start.
TEST_F(OvQMiniToolBarVideoTest, PointingACameraWithoutModesSendsNoMode)
{
  robot.addCamera(FRONT, {C::SET_CAMERA_PERCENT}, {});
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  QSignalSpy pointed(bar.get(), &OvQMiniToolBarVideo::pointToggled);
  ASSERT_NE(nullptr, bar->pointButton());
  bar->pointButton()->click();
  EXPECT_TRUE(robot.commander().sent().empty());
  ASSERT_EQ(1, pointed.size());
  EXPECT_TRUE(pointed.at(0).at(0).toBool());
}

TEST_F(OvQMiniToolBarVideoTest, CameraDataInitializedLaterSetsTheButtonsThen)
{
  robot.addCamera(FRONT);
  OvQCameraData *data = robot.data(FRONT);
  // Takes back what addCamera has set, so the bar meets data that already names a mode but is not
  // initialized yet.
  data->setInitialized(false);
  data->setCameraMode(QStringLiteral("LookAtGoal"));
  processPostedEvents();
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  // Gives the bar the chance to take over the mode too early. Without this the unchecked button
  // could just mean that the events are still waiting.
  processPostedEvents();
  EXPECT_FALSE(bar->lookAtGoalButton()->isChecked());

  data->setInitialized(true);
  EXPECT_TRUE(processEventsUntil([&] { return bar->lookAtGoalButton()->isChecked(); }));
  EXPECT_TRUE(robot.commander().sent().empty());
}

// The chain runs from the button over the camera's drive action to the joystick's mode, and back
// the same way. A change made at either end has to show at the other.
TEST_F(OvQMiniToolBarVideoTest, JoystickButtonAndDriveCameraActionMirrorEachOther)
{
  robot.addCamera(FRONT);
  robot.addCamera(REAR);
  BarJoystick joystick({FRONT, REAR});
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  OvQActionsCamera cameraActions(MINI_TOOL_BAR_VIDEO_ROBOT_ID, nullptr, false);
  bar->setActions(&cameraActions, joystick.actions.get());
  EXPECT_EQ(&cameraActions, bar->cameraActions());
  QToolButton *button = bar->joystickButton();
  ASSERT_NE(nullptr, button);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->isChecked());

  button->click();
  EXPECT_EQ(joystick.modes[FRONT], joystick.joystick->getCurrentMode());
  EXPECT_TRUE(joystick.actions->getDriveCameraAction(FRONT)->isOn());
  EXPECT_EQ(QStringLiteral("Turn off joystick"), button->toolTip());

  // The joystick moves to another camera elsewhere: the button goes off.
  joystick.joystick->setCurrentMode(joystick.modes[REAR]);
  // Checked without pumping events: unlike camera data, a change of joystick mode reaches the
  // button within the call.
  EXPECT_FALSE(button->isChecked());
  // And comes back through the action: the button goes on.
  joystick.actions->getDriveCameraAction(FRONT)->setOn(true);
  EXPECT_TRUE(button->isChecked());
  button->click();
  EXPECT_EQ(0, joystick.joystick->getCurrentMode());
  EXPECT_EQ(QStringLiteral("Point camera with joystick"), button->toolTip());

  // Unplugged: disabled, also when the bar is enabled again.
  joystick.actions->handleJoystickConnectionChanged(false);
  EXPECT_FALSE(button->isEnabled());
  // Enabling a widget in Qt also enables its children, except those disabled on their own account.
  // Switching the bar off and on checks that the button keeps its own disabled state while no
  // joystick is plugged in.
  bar->setEnabled(false);
  bar->setEnabled(true);
  EXPECT_FALSE(button->isEnabled());
  joystick.actions->handleJoystickConnectionChanged(true);
  EXPECT_TRUE(button->isEnabled());
}

// Until setActions is called the button shows, because the bar has not yet been told that there is
// no joystick. Hiding it then counts as the application's doing, apart from the user's choice, so
// it can come back with a later action set.
TEST_F(OvQMiniToolBarVideoTest, WithoutAJoystickSetTheJoystickButtonHides)
{
  robot.addCamera(FRONT);
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  const int index = bar->getButtonIndex(bar->joystickButton());
  ASSERT_GE(index, 0);
  bar->readState();
  EXPECT_TRUE(bar->isButtonVisible(index));
  bar->setActions(nullptr, nullptr);
  EXPECT_FALSE(bar->isButtonVisible(index));
  EXPECT_TRUE(bar->isButtonHiddenByApp(index));
  EXPECT_FALSE(bar->isButtonHiddenByUser(index));

  QtMessageCapture messages;
  // Calls the slot directly while there is no action set. It has to report the failed condition
  // once and return without touching the null pointer.
  bar->handleJoystickButtonToggled(true);
  EXPECT_EQ(1, messages.count(QStringLiteral("ASSERT: \"myJoystickActions != NULL\"")));

  // A joystick set handed over later shows it again.
  BarJoystick joystick({FRONT});
  bar->setActions(nullptr, joystick.actions.get());
  EXPECT_TRUE(bar->isButtonVisible(index));
}

// The settings dialog is made at the first click, not with the bar, and hangs on the bar's parent.
// It is not modal, so the video can be used while it is open.
TEST_F(OvQMiniToolBarVideoTest, ResetAndSettingsButtons)
{
  robot.addCamera(FRONT);
  robot.addParam(FRONT);
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  bar->resetButton()->click();
  ASSERT_EQ(1u, robot.commander().sent().size());
  EXPECT_EQ(C::RESET_CAMERA, robot.commander().sent()[0].commandId);
  EXPECT_EQ(FRONT, robot.commander().sent()[0].cameraName);

  EXPECT_EQ(nullptr, bar->paramDialog());
  bar->settingsButton()->click();
  // A QPointer turns null when its object is deleted, which makes the lifetime of the dialog
  // visible to the test.
  QPointer<OvQCameraParamDialog> dialog = bar->paramDialog();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(parent.get(), dialog->parentWidget());
  EXPECT_EQ(FRONT, dialog->cameraName());
  dialog->hide();
  // A second click has to show the hidden dialog again, not make another one.
  bar->settingsButton()->click();
  EXPECT_EQ(dialog.data(), bar->paramDialog());
  EXPECT_TRUE(dialog->isVisible());
  dialog->hide();

  // A bar without a parent keeps the dialog itself, so it never outlives it.
  std::unique_ptr<OvQMiniToolBarVideo> orphan(new OvQMiniToolBarVideo(MINI_TOOL_BAR_VIDEO_ROBOT_ID, FRONT));
  orphan->handleParamButtonClicked();
  QPointer<OvQCameraParamDialog> orphanDialog = orphan->paramDialog();
  ASSERT_FALSE(orphanDialog.isNull());
  orphanDialog->hide();
  // With no parent to hang the dialog on, deleting the bar has to delete the dialog as well.
  orphan.reset();
  EXPECT_TRUE(orphanDialog.isNull());
}

// The button starts on, so setting it on again must stay silent. Setting it off gives the first
// signal, with false, and the click gives the second, with true.
TEST_F(OvQMiniToolBarVideoTest, ShowControlsButtonTellsItsStateOnlyWhenItChanges)
{
  robot.addCamera(FRONT);
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
  QSignalSpy shown(bar.get(), &OvQMiniToolBarVideo::showControlsToggled);
  bar->setShowControlsOn(true);
  EXPECT_TRUE(shown.isEmpty());
  bar->setShowControlsOn(false);
  ASSERT_EQ(1, shown.size());
  EXPECT_FALSE(shown.at(0).at(0).toBool());
  EXPECT_FALSE(bar->isShowControlsOn());
  EXPECT_EQ(QStringLiteral("Show camera controls"), bar->showControlsButton()->toolTip());
  bar->showControlsButton()->click();
  ASSERT_EQ(2, shown.size());
  EXPECT_TRUE(shown.at(1).at(0).toBool());
}

// The bar remembers the position, here 1. That is "rear" on robot 4821 and "bow" on 4822, while
// 4823 has only position 0 and so leaves the bar without a camera.
TEST_F(OvQMiniToolBarVideoTest, ARobotChangeWorksOnTheCameraAtTheSamePosition)
{
  robot.addCamera(FRONT);
  robot.addCamera(REAR);
  robot.addParam(REAR);
  VideoBarRobot other(OTHER_ROBOT_ID);
  other.addCamera(QStringLiteral("aft"));
  // Offers less than "rear" does, so the change of robot must disable buttons that the bar has
  // already made.
  other.addCamera(BOW, {C::RESET_CAMERA}, ALL_MODES);
  VideoBarRobot small(SMALL_ROBOT_ID);
  small.addCamera(QStringLiteral("only"));

  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(REAR));
  ASSERT_EQ(1, bar->cameraIndex());
  const QStringList all = {"Goal", "Point", "Joystick", "Reset", "ShowControls", "Settings"};
  EXPECT_EQ(all, enabledNames(bar.get()));
  BarJoystick joystick({REAR, BOW});
  bar->setActions(nullptr, joystick.actions.get());

  struct Step
  {
    const char *what;
    int robotId;
    QString camera;
    QStringList enabled;
  };
  const std::vector<Step> steps = {
      {"same position, another name", OTHER_ROBOT_ID, BOW, {"Reset", "ShowControls"}},
      {"too few cameras", SMALL_ROBOT_ID, QString(), {}},
      {"no robot", 0, QString(), {}},
      {"back", MINI_TOOL_BAR_VIDEO_ROBOT_ID, REAR, all},
  };
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.what);
    bar->setRobotId(step.robotId);
    EXPECT_EQ(step.robotId, bar->robotId());
    EXPECT_EQ(step.camera, bar->cameraName());
    // The joystick button follows its action, which is there for any camera.
    QStringList enabled = step.enabled;
    // Puts the name where the bar has that button. For "bow" the list is Reset, ShowControls, so
    // Reset is at 0 and the result is Joystick, Reset, ShowControls. The last step has Joystick
    // already, and steps without a camera are left as they are.
    if (!step.camera.isEmpty() && !enabled.contains("Joystick"))
      enabled.insert(enabled.indexOf("Reset"), QStringLiteral("Joystick"));
    EXPECT_EQ(enabled, enabledNames(bar.get()));
  }

  // The camera of the new robot drives the buttons, the old one no longer.
  bar->setRobotId(OTHER_ROBOT_ID);
  // Both lists are emptied so that the final checks count the reset click alone and show which
  // robot received it.
  robot.commander().clearSent();
  other.commander().clearSent();
  robot.data(REAR)->setCameraMode(QStringLiteral("LookAtGoal"));
  processPostedEvents();
  EXPECT_FALSE(bar->lookAtGoalButton()->isChecked());
  other.data(BOW)->setCameraMode(QStringLiteral("LookAtGoal"));
  // The goal button is disabled for this camera, which does not offer the mode command, but it
  // still has to show the mode the camera reports.
  ASSERT_TRUE(processEventsUntil([&] { return bar->lookAtGoalButton()->isChecked(); }));
  bar->resetButton()->click();
  ASSERT_EQ(1u, other.commander().sent().size());
  EXPECT_EQ(BOW, other.commander().sent()[0].cameraName);
  EXPECT_TRUE(robot.commander().sent().empty());
}

// The joystick follows the bar to the new robot only if it was driving the bar's camera before the
// change; a change of robot must not start driving by itself.
TEST_F(OvQMiniToolBarVideoTest, AJoystickDrivingTheCameraGoesOnDrivingAfterARobotChange)
{
  robot.addCamera(FRONT);
  robot.addCamera(REAR);
  VideoBarRobot other(OTHER_ROBOT_ID);
  other.addCamera(QStringLiteral("aft"));
  other.addCamera(BOW);
  BarJoystick joystick({REAR, BOW});
  std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(REAR));
  bar->setActions(nullptr, joystick.actions.get());

  bar->joystickButton()->click();
  ASSERT_EQ(joystick.modes[REAR], joystick.joystick->getCurrentMode());
  // "rear" and "bow" are both at position 1, so the joystick has to leave the mode of the one and
  // take that of the other.
  bar->setRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(joystick.modes[BOW], joystick.joystick->getCurrentMode());
  EXPECT_TRUE(bar->joystickButton()->isChecked());
  EXPECT_FALSE(joystick.actions->getDriveCameraAction(REAR)->isOn());

  // The old camera's action no longer reaches the button.
  joystick.actions->getDriveCameraAction(REAR)->setEnabled(false);
  // Were the button still tied to the action of "rear", disabling that action would have disabled
  // the button too.
  EXPECT_TRUE(bar->joystickButton()->isEnabled());

  // Not driven before the change: not driven after it.
  bar->joystickButton()->click();
  ASSERT_EQ(0, joystick.joystick->getCurrentMode());
  bar->setRobotId(MINI_TOOL_BAR_VIDEO_ROBOT_ID);
  EXPECT_FALSE(bar->joystickButton()->isChecked());
  EXPECT_FALSE(joystick.actions->getDriveCameraAction(REAR)->isOn());
}

// The camera name becomes part of a settings path, so characters that could split or leave the
// group are percent-encoded: "../a/b" gives "..%2Fa%2Fb", while dots and spaces stay. The percent
// sign is encoded as well, which keeps a name that already holds "%2F" apart from one that holds a
// slash.
TEST_F(OvQMiniToolBarVideoTest, HiddenButtonsAreKeptPerCameraUnderAGroupTheNameCannotLeave)
{
  struct Case
  {
    QString camera;
    QString group;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("ptz"), QStringLiteral("ToolBar/Cameraptz")},
      {QStringLiteral("Front Cam"), QStringLiteral("ToolBar/CameraFront Cam")},
      {QStringLiteral("../a/b"), QStringLiteral("ToolBar/Camera..%2Fa%2Fb")},
      {QStringLiteral("x\\y|z%"), QStringLiteral("ToolBar/Camerax%5Cy%7Cz%25")},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.camera.toStdString());
    robot.addCamera(c.camera);
    std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(c.camera));
    EXPECT_EQ(c.group, bar->getSettingsGroup());
  }

  // The user's choice for one camera comes back for that camera only.
  robot.addCamera(FRONT);
  {
    std::unique_ptr<OvQMiniToolBarVideo> bar(makeBar(FRONT));
    bar->readState();
    bar->setButtonHiddenByUser(bar->getButtonIndex(bar->resetButton()), true);
    // The bar is deleted at the end of this block, so the next one can know the choice only from
    // the settings store.
    bar->saveState();
  }
  std::unique_ptr<OvQMiniToolBarVideo> again(makeBar(FRONT));
  again->readState();
  EXPECT_FALSE(again->isButtonVisible(again->getButtonIndex(again->resetButton())));
  EXPECT_TRUE(again->isButtonVisible(again->getButtonIndex(again->pointButton())));
  // This camera was added by the loop above. Its reset button must still show, because the choice
  // was saved under the group of "front".
  std::unique_ptr<OvQMiniToolBarVideo> other(makeBar(QStringLiteral("ptz")));
  other->readState();
  EXPECT_TRUE(other->isButtonVisible(other->getButtonIndex(other->resetButton())));
}
} // namespace
