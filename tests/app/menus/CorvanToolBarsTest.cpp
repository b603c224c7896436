// The application's three tool bars: which entries each takes from what the
// robot offers, and how the map bar's buttons drive and mirror the map
// view's modes, follow GO_TO_POINT and the view's tracking, and reach the
// main window's pan palette.

#include "CorvanToolBarMap.h"
#include "CorvanToolBarRobot.h"
#include "CorvanToolBarRobotTools.h"

#include "CorvanActionsRobotTools.h"
#include "CorvanMapViewModeManager.h"
#include "OvQAction.h"
#include "OvQActionsJoystick.h"
#include "OvQActionsMap.h"
#include "OvQActionsRobot.h"
#include "OvQEnv.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotCommands.h"
#include "OvQTool.h"
#include "OvQToolButton.h"
#include "OvQToolRobotSay.h"
#include "OvQToolRobotThrottle.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "TestMapWindow.h"
#include "panes/MapModesTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace
{
typedef CorvanMapViewModeManager M;
typedef OvQRobotCommands C;

/// A main window with the slot the map bar's pan button drives, recording
/// what it was told.
class PaletteWindow : public QMainWindow
{
  Q_OBJECT

public:
  std::vector<bool> panToggles;

public slots:
  // The bar gets this window only as its parent and cannot know its type, so it has to find the
  // slot by name and signature through the meta-object. Renaming it or changing its parameter
  // would leave panToggles empty.
  void handlePanToggled(bool isOn) { panToggles.push_back(isOn); }
};

/// The bar's contents from left to right: "|" for a separator, an action's
/// text for the buttons actions make, a tool's text for tools, a button's
/// text for the bar's own buttons. Hidden entries are listed too.
std::vector<std::string> contents(QToolBar &bar)
{
  std::vector<std::string> texts;
  for (QAction *action : bar.actions())
  {
    if (action->isSeparator())
    {
      texts.push_back("|");
      continue;
    }
    // A tool is looked for first, as it carries its own text. A button whose action has no text
    // was put in as a widget, so the text is read from the button. Everything else is named by its
    // action. If the widget is null, both casts give null and the action's text is used.
    QWidget *widget = bar.widgetForAction(action);
    if (OvQTool *tool = dynamic_cast<OvQTool *>(widget))
      texts.push_back(tool->getToolText().toStdString());
    else if (auto *button = qobject_cast<QToolButton *>(widget); button != nullptr && action->text().isEmpty())
      texts.push_back(button->text().toStdString());
    else
      texts.push_back(action->text().toStdString());
  }
  return texts;
}

// One string makes a failed comparison show the whole bar at once: {"&Stop", "|", "|"} becomes
// "&Stop, |, |", and an empty list becomes an empty string.
std::string joined(const std::vector<std::string> &texts)
{
  std::string all;
  for (const std::string &text : texts)
    all += (all.empty() ? "" : ", ") + text;
  return all;
}

/// Restores the environment's multi-robot flag and current robot.
class EnvRestorer
{
public:
  // The values are read when the object is made, so it has to be made before a test changes the
  // environment. The fixtures hold it as their first member, which also makes it the last to go.
  EnvRestorer()
    : myIsMultiRobot(OvQEnv::getIt()->isMultiRobot()), myCurrentRobotId(OvQEnv::getIt()->getCurrentRobotId())
  {
  }
  ~EnvRestorer()
  {
    OvQEnv::getIt()->setMultiRobot(myIsMultiRobot);
    OvQEnv::getIt()->setCurrentRobotId(myCurrentRobotId);
    // Delivers the notices of the restored values now, so that they do not reach the objects of
    // the next test.
    processPostedEvents();
  }

private:
  bool myIsMultiRobot;
  int myCurrentRobotId;
};

// --- Robot tool bar ------------------------------------------------------------

/// A robot offering the commands a case chooses (each enabled), the robot,
/// tool and joystick action sets of a main window, and the bar made for
/// them. make() starts again from a new robot and window.
class RobotToolBarTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 71;

  // The window takes the bar and the action sets with it while the robot they serve still exists.
  ~RobotToolBarTest() override { window.reset(); }

  // Each call ends the previous window, so a bar or action set obtained before it must not be used
  // afterwards.
  CorvanToolBarRobot &make(const std::vector<int> &offered)
  {
    window.reset();
    // The old robot leaves the registry before the new one enters it.
    robot.reset();
    robot = std::make_unique<TestCommandedRobot>(ROBOT_ID);
    // The commands are set before the action sets and the bar are made, because the bar chooses
    // its entries in its constructor. Later tests change a command under a living bar with
    // report() and then deliver the posted events.
    for (int command : offered)
      robot->commander().setState(command, true);
    window = std::make_unique<QMainWindow>();
    robotActions = new OvQActionsRobot(ROBOT_ID, window.get(), window.get(), false);
    toolActions = new CorvanActionsRobotTools(ROBOT_ID, window.get(), window.get());
    joystickActions = new OvQActionsJoystick(ROBOT_ID, window.get(), false);
    bar = new CorvanToolBarRobot(ROBOT_ID, robotActions, toolActions, joystickActions, window.get(), "robot");
    return *bar;
  }

  EnvRestorer env;
  std::unique_ptr<TestCommandedRobot> robot;
  std::unique_ptr<QMainWindow> window;           // goes before the robot
  OvQActionsRobot *robotActions = nullptr;        // a child of the window
  CorvanActionsRobotTools *toolActions = nullptr; // a child of the window
  OvQActionsJoystick *joystickActions = nullptr;  // a child of the window
  CorvanToolBarRobot *bar = nullptr;              // a child of the window
};

TEST_F(RobotToolBarTest, EntriesFollowWhatTheRobotOffers)
{
  struct Case
  {
    const char *name;
    std::vector<int> offered;
    std::vector<std::string> expected;
    bool hasDriveButton;
  };
  // Two separators are there in any case: one after the stop and say group, one after the goal
  // commands. Joystick and drive follow them, while the speed slider and the safe drive group each
  // bring a separator of their own. Several rows offer the commands out of bar order, so the
  // expected order can come only from the bar: WANDER is offered first and stands last of the
  // goals.
  const Case cases[] = {
      {"nothing offered keeps only the two fixed separators", {}, {"|", "|"}, false},
      {"stop alone", {C::STOP}, {"&Stop", "|", "|"}, false},
      {"the say tool after stop", {C::AUDIO_SAY, C::STOP}, {"&Stop", "Say", "|", "|"}, false},
      {"come here needs both GO_TO_GOAL and 35", {C::GO_TO_GOAL}, {"|", "|"}, false},
      {"the goal commands in their order",
       {C::WANDER, C::TOUR_GOALS, C::FOLLOW, C::HOME, C::UNDOCK, C::SET_HERE_GOAL, C::GO_TO_GOAL, C::CANCEL_PAUSE},
       {"|", "&Continue", "C&ome Here", "Doc&k", "&Home", "&Follow", "&Tour Goals", "&Wander", "|"},
       false},
      {"continue on CANCEL_WAIT alone", {C::CANCEL_WAIT}, {"|", "&Continue", "|"}, false},
      {"DRIVE gives joystick and drive but no speed slider",
       {C::DRIVE},
       {"|", "|", "&Joystick Robot", "D&rive"},
       true},
      {"RATIO_DRIVE adds the speed slider after a separator",
       {C::RATIO_DRIVE},
       {"|", "|", "&Joystick Robot", "D&rive", "|", "Speed"},
       true},
      {"safe drive alone after a separator", {C::SET_SAFE_DRIVE}, {"|", "|", "|", "Sa&fe Drive"}, false},
      {"safe drive then auto dock",
       {C::SET_AUTO_DOCK, C::SET_SAFE_DRIVE},
       {"|", "|", "|", "Sa&fe Drive", "Auto &Dock"},
       false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new robot for each row, so that no command of an earlier row is still offered.
    make(c.offered);
    EXPECT_EQ(joined(contents(*bar)), joined(c.expected));
    EXPECT_EQ(bar->driveButton() != nullptr, c.hasDriveButton);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Robot Tools"));
    EXPECT_EQ(bar->getSettingsGroup(), QStringLiteral("ToolBar/Robot"));
  }
}

TEST_F(RobotToolBarTest, DriveButtonIsTheDriveActionsButton)
{
  make({C::DRIVE});
  QToolButton *button = bar->driveButton();
  ASSERT_NE(button, nullptr);
  // The button shows the shared action itself, so the action's checked and enabled state is the
  // button's too.
  EXPECT_EQ(button->defaultAction(), robotActions->getDriveAction());
  EXPECT_EQ(bar->widgetForAction(robotActions->getDriveAction()), button);
}

TEST_F(RobotToolBarTest, SpeedSliderCarriesItsHelp)
{
  make({C::RATIO_DRIVE});
  OvQToolRobotThrottle *throttle = bar->getThrottleTool();
  ASSERT_NE(throttle, nullptr);
  EXPECT_EQ(throttle->toolTip(), QStringLiteral("Adjust speed of robot when driven with arrows"));
  EXPECT_TRUE(throttle->whatsThis().startsWith(
      QStringLiteral("<p>The slider controls the speed of the robot when it is driven with the toolbar buttons")));
  // Bound to the bar's robot at once, not only at the next robot change.
  EXPECT_EQ(throttle->robotId(), ROBOT_ID);
}

TEST_F(RobotToolBarTest, ToolsFollowTheCurrentRobot)
{
  constexpr int OTHER_ROBOT_ID = 72;
  make({C::RATIO_DRIVE, C::AUDIO_SAY});
  // The second robot offers no commands, yet the say tool and the slider stay: the entries are
  // chosen when the bar is made, and a change of robot only gives the tools a new id.
  TestCommandedRobot other(OTHER_ROBOT_ID);
  ASSERT_NE(bar->getSayTool(), nullptr);
  ASSERT_NE(bar->getThrottleTool(), nullptr);
  EXPECT_EQ(bar->getSayTool()->robotId(), ROBOT_ID);

  OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  processPostedEvents();
  EXPECT_EQ(bar->robotId(), OTHER_ROBOT_ID);
  EXPECT_EQ(bar->getSayTool()->robotId(), OTHER_ROBOT_ID);
  EXPECT_EQ(bar->getThrottleTool()->robotId(), OTHER_ROBOT_ID);
}

// Stop and home are both offered and only stop is then reported as disabled. The home button
// staying enabled shows that a report touches only its own command's action.
TEST_F(RobotToolBarTest, AddedActionsFollowTheirCommands)
{
  make({C::STOP, C::HOME});
  robotActions->setRobotId(ROBOT_ID);
  QWidget *stopButton = bar->widgetForAction(robotActions->getStopRobotAction());
  ASSERT_NE(stopButton, nullptr);
  EXPECT_TRUE(stopButton->isEnabled());
  robot->commander().report(C::STOP, false);
  processPostedEvents();
  EXPECT_FALSE(stopButton->isEnabled());
  EXPECT_TRUE(bar->widgetForAction(robotActions->getSendRobotHomeAction())->isEnabled());
}

TEST_F(RobotToolBarTest, MissingActionSetsLeaveTheBarEmpty)
{
  // The robot offers commands for several groups, so an empty bar can only come from the missing
  // action set. The table below copies the pointers that make() sets and has to be filled after
  // it.
  make({C::STOP, C::DRIVE, C::SET_SAFE_DRIVE});
  struct Case
  {
    const char *name;
    OvQActionsRobot *robotSet;
    OvQActionsJoystick *joystickSet;
  };
  const Case cases[] = {{"no robot actions", nullptr, joystickActions},
                        {"no joystick actions", robotActions, nullptr}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The failed assertion arrives as a Qt message and the constructor goes on to return, so the
    // bar can still be examined. The text is matched literally and changes with the condition in
    // the bar's code.
    QtMessageCapture capture;
    CorvanToolBarRobot emptyBar(ROBOT_ID, c.robotSet, toolActions, c.joystickSet, window.get(), "robot");
    EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(robotActions != NULL) && (joystickActions != NULL)\"")));
    EXPECT_TRUE(emptyBar.actions().isEmpty());
    EXPECT_EQ(emptyBar.driveButton(), nullptr);
    // The title is set even though no entries are added.
    EXPECT_EQ(emptyBar.windowTitle(), QStringLiteral("Robot Tools"));
  }
}

// The robot offers safe drive and auto dock, but without the tool actions neither appears, nor
// does the separator that would stand before them: two separators remain, not three.
TEST_F(RobotToolBarTest, WithoutToolActionsNoSafeDriveOrAutoDock)
{
  make({C::STOP, C::SET_SAFE_DRIVE, C::SET_AUTO_DOCK});
  CorvanToolBarRobot toolless(ROBOT_ID, robotActions, nullptr, joystickActions, window.get(), "robot");
  EXPECT_EQ(joined(contents(toolless)), "&Stop, |, |");
}

// --- Advanced tool bar ---------------------------------------------------------

TEST(AdvancedToolBarTest, LocalizeToPointIsTheOnlyEntryWhenOffered)
{
  constexpr int ROBOT_ID = 73;
  EnvRestorer env;
  struct Case
  {
    const char *name;
    std::vector<int> offered;
    std::vector<std::string> expected;
  };
  // Both rows also offer commands that give entries elsewhere, so the bar must pick its one entry
  // and pass over the rest.
  const Case cases[] = {
      {"offered", {C::LOCALIZE_TO_POINT, C::SET_SAFE_DRIVE, C::GO_TO_POINT}, {"&Localize to Point"}},
      {"not offered", {C::SET_SAFE_DRIVE, C::GO_TO_POINT}, {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The robot is made inside the loop and before the window and bar, so it leaves the registry
    // after them and before the next row registers the same id.
    TestCommandedRobot robot(ROBOT_ID);
    for (int command : c.offered)
      robot.commander().setState(command, true);
    QMainWindow window;
    auto *toolActions = new CorvanActionsRobotTools(ROBOT_ID, &window, &window);
    CorvanToolBarRobotTools bar(ROBOT_ID, toolActions, &window, "tools");
    EXPECT_EQ(joined(contents(bar)), joined(c.expected));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Advanced Tools"));
    EXPECT_EQ(bar.getSettingsGroup(), QStringLiteral("ToolBar/RobotTools"));
    if (!c.expected.empty())
    {
      // The entry is the action of the set itself, not a second one with the same text. value(0)
      // gives null on an empty bar, where an index would be out of range.
      EXPECT_EQ(bar.actions().value(0), toolActions->localizeToPointAction());
    }
  }
}

TEST(AdvancedToolBarTest, WithoutToolActionsStaysEmptyAndUnlabelled)
{
  constexpr int ROBOT_ID = 74;
  TestCommandedRobot robot(ROBOT_ID);
  // The command is offered, so only the missing action set can keep the bar empty. Unlike the
  // robot bar, this one then gets no title either.
  robot.commander().setState(C::LOCALIZE_TO_POINT, true);
  QMainWindow window;
  QtMessageCapture capture;
  CorvanToolBarRobotTools bar(ROBOT_ID, nullptr, &window, "tools");
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myToolActionsPtr\"")));
  EXPECT_TRUE(bar.actions().isEmpty());
  EXPECT_TRUE(bar.windowTitle().isEmpty());
}

// --- Map tool bar --------------------------------------------------------------

/// A robot with a commander, the goal map in an offscreen view with its
/// arrow-key owners and cursors, map actions on that view, the program's
/// mode manager for the robot and view (made once the test has chosen what
/// the robot offers), and the bar in a window that has the pan palette slot.
class MapToolBarTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 75;
  static constexpr int OTHER_ROBOT_ID = 76;

  ~MapToolBarTest() override
  {
    // The bar goes before the manager it talks to, and deleting it also takes it out of the
    // window's children. In a test that never called make() it is null and the delete does
    // nothing. Tracking is ended last, while the view still exists.
    delete bar;
    modes.reset();
    if (scene.view != nullptr)
      scene.view->setTrackingRobot(nullptr);
  }

  // Has to be called before make(): whether there is a Send Robot button is decided when the bar
  // is made.
  void offer(const std::vector<int> &commands)
  {
    for (int command : commands)
      robot.commander().setState(command, true);
  }

  /// The mode manager (registered as the program's), the map actions unless
  /// the test made them, then the bar.
  CorvanToolBarMap &make(bool hasModeManager = true)
  {
    // The manager must be registered before the bar is made and used. With false none is
    // registered, which is how a test gets a bar without one.
    if (hasModeManager)
    {
      modes = std::make_unique<M>(ROBOT_ID, scene.view.get());
      M::setIt(modes.get());
    }
    // A test that needs the view in a certain state beforehand makes the actions itself, and they
    // are kept here.
    if (mapActions == nullptr)
      mapActions = new OvQActionsMap(ROBOT_ID, &viewOwner, &window, false, false);
    toolActions = new CorvanActionsRobotTools(ROBOT_ID, &window, &window);
    bar = new CorvanToolBarMap(ROBOT_ID, mapActions, toolActions, &window, "map");
    return *bar;
  }

  /// How often the manager turned GO_TO_POINT_MODE on since the spy began.
  static int activations(QSignalSpy &spy, int mode)
  {
    // A row of the spy holds the mode and whether it went on. Switching a mode on and off again
    // leaves two rows for it but counts as 1, so a result of 2 would mean that a button following
    // the mode had activated it again.
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
      if (arguments.value(0).toInt() == mode && arguments.value(1).toBool())
        ++count;
    return count;
  }

  // Members are made in this order and destroyed in reverse. The arrow keys and the view's owner
  // take the view from the scene as they are made, so the scene must stand before them. The robot
  // stands before the window, so the action sets go while it still exists.
  EnvRestorer env;
  CursorIconFolder cursors;
  GoalMapScene scene;
  ArrowKeyOwners arrowKeys{scene.view.get()};
  TestMapWindow viewOwner{scene.view.get()};
  TestCommandedRobot robot{ROBOT_ID};
  PaletteWindow window;
  std::unique_ptr<M> modes;
  OvQActionsMap *mapActions = nullptr;            // a child of the window
  CorvanActionsRobotTools *toolActions = nullptr; // a child of the window
  CorvanToolBarMap *bar = nullptr;                // deleted before the manager
};

TEST_F(MapToolBarTest, ButtonsComeFromGoToPointAndTheNumberOfRobots)
{
  const std::vector<std::string> common = {"|",       "Center on &Robot", "Fit in &Window", "|",    "Reduce",
                                           "Magnify", "  Pan  ",          "|",              "&Grid"};
  // Send Robot depends on GO_TO_POINT alone. Pick Robot depends on there being more than one robot
  // to pick, shown by a second robot, a central server or the multi-robot flag. Any one of these
  // is enough, with or without GO_TO_POINT.
  struct Case
  {
    const char *name;
    bool isGoToPointOffered;
    bool isMultiRobotSet;
    bool isCentralServer;
    bool hasSecondRobot;
    bool hasSend;
    bool hasPick;
  };
  // The robot offers GO_TO_POINT from the second case on.
  const Case cases[] = {
      {"no GO_TO_POINT, one robot: neither button", false, false, false, false, false, false},
      {"no GO_TO_POINT, two robots: only Pick Robot", false, false, false, true, false, true},
      {"one ordinary robot has no Pick Robot", true, false, false, false, true, false},
      {"a second robot adds Pick Robot", true, false, false, true, true, true},
      {"a central server adds Pick Robot", true, false, true, false, true, true},
      {"the program's multi-robot flag adds Pick Robot", true, true, false, false, true, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The fixture's robot lasts through all the rows and the command is never taken back, so the
    // rows without it have to come first. The other two settings are written in both directions
    // for each row.
    if (c.isGoToPointOffered)
      robot.commander().setState(C::GO_TO_POINT, true);
    robot.toolkit().setCentralServer(c.isCentralServer);
    OvQEnv::getIt()->setMultiRobot(c.isMultiRobotSet);
    // Declared before the window, so it outlives the row's bar and leaves the registry before the
    // next row counts the robots.
    std::unique_ptr<TestCommandedRobot> secondRobot;
    if (c.hasSecondRobot)
      secondRobot = std::make_unique<TestCommandedRobot>(OTHER_ROBOT_ID);

    QMainWindow caseWindow;
    auto *caseActions = new OvQActionsMap(ROBOT_ID, &viewOwner, &caseWindow, false, false);
    CorvanToolBarMap caseBar(ROBOT_ID, caseActions, nullptr, &caseWindow, "map");
    std::vector<std::string> expected;
    if (c.hasSend)
      expected.push_back("Send Robot");
    if (c.hasPick)
      expected.push_back("Pick Robot");
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(joined(contents(caseBar)), joined(expected));
    EXPECT_EQ(caseBar.sendRobotButton() != nullptr, c.hasSend);
    EXPECT_EQ(caseBar.pickRobotButton() != nullptr, c.hasPick);
    EXPECT_EQ(caseBar.windowTitle(), QStringLiteral("Map Tools"));
    EXPECT_EQ(caseBar.getSettingsGroup(), QStringLiteral("ToolBar/Map"));
    if (caseBar.sendRobotButton() != nullptr)
    {
      EXPECT_EQ(caseBar.sendRobotButton()->toolTip(), QStringLiteral("Send robot to point"));
      EXPECT_TRUE(caseBar.sendRobotButton()->isCheckable());
    }
  }
}

TEST_F(MapToolBarTest, RobotLayersWithDataFollowInTheirOrder)
{
  TestRobotToolkit &toolkit = robot.toolkit();
  // The localization is registered first but expected last, so the order on the bar is its own and
  // not that of registration. All four layers are registered, and the sonar has no button only
  // because it lacks data.
  for (const char *layer : {"localization", "path", "laserCurrent", "sonarCurrent"})
    toolkit.getPrototypeMgr()->registerType(QString::fromLatin1(layer), nullptr,
                                            new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true),
                                            QString::fromLatin1(layer), QString(), QString(),
                                            OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  // Data for the laser, the path and the localization; none for the sonar.
  toolkit.stockAuxData(QStringLiteral("laserCurrent"), new OvQRobotAuxPolyData(ROBOT_ID, nullptr));
  toolkit.stockPathData(new OvQRobotAuxPolyData(ROBOT_ID, nullptr));
  toolkit.stockLocalizationData(new OvQRobotAuxPolyData(ROBOT_ID, nullptr));
  make(false);
  std::vector<std::string> texts = contents(*bar);
  // Stops the test before the line below would step back past the beginning of a shorter list.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(joined({texts.end() - 4, texts.end()}), "&Grid, &Laser, &Path, Locali&zation");
}

TEST_F(MapToolBarTest, SendRobotButtonSwitchesGoToPointMode)
{
  offer({C::GO_TO_POINT});
  make();
  OvQToolButton *send = bar->sendRobotButton();
  ASSERT_NE(send, nullptr);
  // The spy starts after the bar is made, so it counts only what the clicks cause.
  QSignalSpy spy(modes.get(), &M::activeChanged);

  send->click();
  EXPECT_TRUE(send->isChecked());
  EXPECT_TRUE(modes->isActive(M::GO_TO_POINT_MODE));
  EXPECT_EQ(send->toolTip(), QStringLiteral("Cancel robot to point"));

  send->click();
  EXPECT_FALSE(send->isChecked());
  EXPECT_FALSE(modes->isActive(M::GO_TO_POINT_MODE));
  EXPECT_EQ(send->toolTip(), QStringLiteral("Send robot to point"));
  // The second click only ends the mode. The button's following of the manager must not feed back
  // as another activation.
  EXPECT_EQ(activations(spy, M::GO_TO_POINT_MODE), 1);
}

TEST_F(MapToolBarTest, ModesSwitchedElsewhereMoveTheButtonsWithoutSecondActivation)
{
  OvQEnv::getIt()->setMultiRobot(true);
  offer({C::GO_TO_POINT});
  make();
  OvQToolButton *send = bar->sendRobotButton();
  OvQToolButton *pick = bar->pickRobotButton();
  ASSERT_NE(send, nullptr);
  ASSERT_NE(pick, nullptr);
  QSignalSpy spy(modes.get(), &M::activeChanged);

  // A completed go-to ends the mode: the button goes off by itself.
  send->click();
  // Ends the mode at the manager, not at the button. A button that answered by toggling the mode
  // again would push the count to 2.
  modes->deactivate(M::GO_TO_POINT_MODE);
  EXPECT_FALSE(send->isChecked());
  EXPECT_FALSE(modes->isActive(M::GO_TO_POINT_MODE));
  EXPECT_EQ(activations(spy, M::GO_TO_POINT_MODE), 1);

  // The keyboard's Ctrl-s turns picking on and off: the pick button follows.
  modes->activate(M::PICK_ROBOT_MODE);
  EXPECT_TRUE(pick->isChecked());
  EXPECT_TRUE(modes->isActive(M::PICK_ROBOT_MODE));
  modes->deactivate(M::PICK_ROBOT_MODE);
  EXPECT_FALSE(pick->isChecked());
  EXPECT_EQ(activations(spy, M::PICK_ROBOT_MODE), 1);

  // Another mode leaves both alone.
  modes->activate(M::GO_TO_POINT_MODE);
  EXPECT_TRUE(send->isChecked());
  // The manager keeps one of these two modes at a time: turning picking on ends GO_TO_POINT_MODE,
  // and the send button goes off although nobody clicked it.
  modes->activate(M::PICK_ROBOT_MODE);
  EXPECT_FALSE(send->isChecked());
  EXPECT_TRUE(pick->isChecked());
}

TEST_F(MapToolBarTest, PickRobotButtonSwitchesPickRobotMode)
{
  OvQEnv::getIt()->setMultiRobot(true);
  // GO_TO_POINT is not offered here: picking does not need it, only the multi-robot flag set
  // above.
  make();
  OvQToolButton *pick = bar->pickRobotButton();
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->toolTip(), QStringLiteral("Mouse-click in map to set current robot"));
  QtMessageCapture capture;

  pick->click();
  EXPECT_TRUE(modes->isActive(M::PICK_ROBOT_MODE));
  EXPECT_EQ(pick->toolTip(), QStringLiteral("Cancel set current robot"));
  // The click also reaches the tool actions, whose debug output carries the new state, 1 for on.
  EXPECT_TRUE(capture.contains(QStringLiteral("CorvanActionsRobotTools::handleSelectRobot(1)")));

  pick->click();
  EXPECT_FALSE(modes->isActive(M::PICK_ROBOT_MODE));
  EXPECT_EQ(pick->toolTip(), QStringLiteral("Mouse-click in map to set current robot"));
}

TEST_F(MapToolBarTest, DisabledGoToPointTurnsTheButtonOffAndEndsTheMode)
{
  offer({C::GO_TO_POINT});
  make();
  OvQToolButton *send = bar->sendRobotButton();
  ASSERT_NE(send, nullptr);
  EXPECT_TRUE(send->isEnabled());
  send->click();
  ASSERT_TRUE(modes->isActive(M::GO_TO_POINT_MODE));

  robot.commander().report(C::GO_TO_POINT, false);
  processPostedEvents();
  EXPECT_FALSE(send->isEnabled());
  EXPECT_FALSE(send->isChecked());
  EXPECT_FALSE(modes->isActive(M::GO_TO_POINT_MODE));

  // Getting the command back only makes the button usable again. The mode that was ended does not
  // resume, and the user has to click once more.
  robot.commander().report(C::GO_TO_POINT, true);
  processPostedEvents();
  EXPECT_TRUE(send->isEnabled());
  EXPECT_FALSE(send->isChecked());
}

TEST_F(MapToolBarTest, SendRobotButtonFollowsTheNewRobotsGoToPoint)
{
  offer({C::GO_TO_POINT});
  TestCommandedRobot other(OTHER_ROBOT_ID);
  // The second robot knows the command but has it disabled, so after the switch the button must
  // take over that state instead of keeping the first robot's.
  other.commander().setState(C::GO_TO_POINT, false);
  make();
  OvQToolButton *send = bar->sendRobotButton();
  ASSERT_NE(send, nullptr);

  OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  processPostedEvents();
  EXPECT_EQ(bar->robotId(), OTHER_ROBOT_ID);
  EXPECT_FALSE(send->isEnabled());

  other.commander().report(C::GO_TO_POINT, true);
  processPostedEvents();
  ASSERT_TRUE(send->isEnabled());
  send->click();
  ASSERT_TRUE(modes->isActive(M::GO_TO_POINT_MODE));

  // The manager follows the first robot's commands only: the bar alone ends
  // the mode when the robot it now serves loses GO_TO_POINT.
  other.commander().report(C::GO_TO_POINT, false);
  processPostedEvents();
  EXPECT_FALSE(send->isChecked());
  EXPECT_FALSE(modes->isActive(M::GO_TO_POINT_MODE));
}

TEST_F(MapToolBarTest, PanButtonDrivesThePaletteAndRespectsTracking)
{
  make();
  OvQToolButton *pan = bar->panButton();
  ASSERT_NE(pan, nullptr);
  EXPECT_EQ(pan->toolTip(), QStringLiteral("Show tools to pan map"));
  EXPECT_TRUE(pan->isEnabled());

  pan->click();
  // Comparing the whole list also shows that one click calls the slot exactly once.
  EXPECT_EQ(window.panToggles, (std::vector<bool>{true}));
  EXPECT_EQ(pan->toolTip(), QStringLiteral("Hide tools to pan map"));

  // While the view tracks the robot the pan button stays usable only while
  // it is on, so that the palette can still be hidden.
  scene.view->setTrackingRobot(scene.addRobot(ROBOT_ID, 0, 0));
  processPostedEvents();
  EXPECT_TRUE(bar->isTrackingRobot());
  EXPECT_TRUE(pan->isEnabled());
  pan->click();
  EXPECT_EQ(window.panToggles, (std::vector<bool>{true, false}));
  EXPECT_EQ(pan->toolTip(), QStringLiteral("Show tools to pan map"));
  EXPECT_FALSE(pan->isEnabled());

  scene.view->setTrackingRobot(nullptr);
  processPostedEvents();
  EXPECT_FALSE(bar->isTrackingRobot());
  EXPECT_TRUE(pan->isEnabled());
}

TEST_F(MapToolBarTest, PanButtonStartsDisabledWhileTheViewTracks)
{
  // The centre action, made at once, would end the tracking it finds.
  mapActions = new OvQActionsMap(ROBOT_ID, &viewOwner, &window, false, false);
  // Asking for the action makes it now, while the view tracks nothing. make() then finds
  // mapActions set and gives the bar these same actions.
  mapActions->centerRobotAction();
  scene.view->setTrackingRobot(scene.addRobot(ROBOT_ID, 0, 0));
  processPostedEvents();
  make();
  ASSERT_NE(bar->panButton(), nullptr);
  // Tracking began before the bar existed, so its state must have been read from the view and not
  // learned from a signal.
  EXPECT_FALSE(bar->panButton()->isEnabled());
}

TEST_F(MapToolBarTest, CenterOnRobotFollowsTrackRobotMode)
{
  offer({C::GO_TO_POINT});
  make();
  OvQAction *center = mapActions->centerRobotAction();
  // Starts from off, so that the first call has to change something. The slot is called directly,
  // which tests the bar's answer without involving the manager or the view's tracking.
  center->setOn(false);
  bar->handleActiveChanged(M::TRACK_ROBOT_MODE, true);
  EXPECT_TRUE(center->isOn());
  bar->handleActiveChanged(M::TRACK_ROBOT_MODE, false);
  EXPECT_FALSE(center->isOn());
}

TEST_F(MapToolBarTest, WithoutModeManagerTheButtonsChangeNothing)
{
  OvQEnv::getIt()->setMultiRobot(true);
  offer({C::GO_TO_POINT});
  // GO_TO_POINT and the multi-robot flag are set, so both buttons exist and can be clicked
  // although no manager was made.
  make(false);
  QtMessageCapture capture;
  bar->sendRobotButton()->click();
  // The tool tip tells whether a mode was really switched. It stays at the text for off, since the
  // bar had no manager to ask.
  EXPECT_EQ(bar->sendRobotButton()->toolTip(), QStringLiteral("Send robot to point"));
  bar->pickRobotButton()->click();
  EXPECT_TRUE(
      capture.contains(QStringLiteral("ASSERT: \"(modeManager != NULL) && (myPickRobotButton != NULL)\"")));
  EXPECT_EQ(bar->pickRobotButton()->toolTip(), QStringLiteral("Mouse-click in map to set current robot"));
}

TEST(MapToolBarWithoutActionsTest, ReportsAndStaysEmpty)
{
  constexpr int ROBOT_ID = 77;
  EnvRestorer env;
  // With the flag and GO_TO_POINT both set, each optional button would be due, so only the missing
  // map actions can explain the empty bar.
  OvQEnv::getIt()->setMultiRobot(true);
  TestCommandedRobot robot(ROBOT_ID);
  robot.commander().setState(C::GO_TO_POINT, true);
  QMainWindow window;
  QtMessageCapture capture;
  CorvanToolBarMap bar(ROBOT_ID, nullptr, nullptr, &window, "map");
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mapActions != NULL\"")));
  EXPECT_TRUE(bar.actions().isEmpty());
  EXPECT_EQ(bar.panButton(), nullptr);
  EXPECT_EQ(bar.windowTitle(), QStringLiteral("Map Tools"));
  // The slots find no buttons and do nothing.
  bar.handlePanButtonToggled(true);
  // Together with the pan call above and the robot change below, this runs the bar's slots while
  // its button pointers are null. The test passes by getting through them without a crash.
  bar.handleActiveChanged(M::GO_TO_POINT_MODE, true);
  bar.setRobotId(ROBOT_ID);
}

} // namespace

#include "CorvanToolBarsTest.moc"
