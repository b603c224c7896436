// The application's robot tool actions: "&Localize to Point" against a real
// map-view mode manager on an offscreen map (its confirmation, the two
// localize modes, the manager ending the mode), "&Accept Map Screenshot
// Requests" with the main window, and what a robot server offers over a
// real loopback connection.

#include "CorvanActionsRobotTools.h"

#include "CorvanMainWindow.h"
#include "CorvanMapViewModeManager.h"
#include "MessageBoxAnswers.h"
#include "OvQAction.h"
#include "OvQCheckBox.h"
#include "OvQClientRobotCommander.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"
#include "panes/MapModesTestSupport.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef CorvanMapViewModeManager M;
typedef OvQRobotCommands C;

// These preferences are not part of the fixture and outlive a single test, which is why they are
// reset both before and after each one.
OvQRobotCommanderUserPrefs *commanderPrefs()
{
  return OvQRobotCommander::getUserPrefs(true);
}

/// A robot whose commander offers LOCALIZE_TO_POINT (enabled), the goal map
/// in an offscreen view, and, once the test asks, the registered mode
/// manager of that view and the tool actions, children of a stand-in main
/// window. Every command asks before it is sent, as it does by default.
class ActionsRobotToolsTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 73;

  // The command is enabled before any tool actions are made, so they find it available from the
  // start.
  void SetUp() override
  {
    commanderPrefs()->resetAllConfirmCommands();
    robot.commander().setState(C::LOCALIZE_TO_POINT, true);
  }

  // The hook goes first, since it may still refer to a test's local variables. The window then
  // takes the tool actions with it while the mode manager they follow still exists.
  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    window.reset();
    modes.reset();
    commanderPrefs()->resetAllConfirmCommands();
    processPostedEvents();
  }

  // Registering the manager is what lets the tool actions find it; without it they report a
  // missing manager. Called again, it builds and stores a new manager before registering that one.
  M &makeModes()
  {
    modes = std::make_unique<M>(ROBOT_ID, scene.view.get());
    M::setIt(modes.get());
    return *modes;
  }

  // The actions belong to the window, and only the latest set is remembered. A test that makes
  // several deletes each one itself, so that an earlier set does not go on reacting.
  CorvanActionsRobotTools &makeTools(int robotId = ROBOT_ID)
  {
    tools = new CorvanActionsRobotTools(robotId, window.get(), window.get());
    return *tools;
  }

  // Needs makeTools() first; until then there is no set to ask.
  OvQAction *localize() { return tools->localizeToPointAction(); }

  /// Stocks the robot with status data, offering the localization state or
  /// not.
  void addStatus(bool offersLocalization)
  {
    auto *status = new OvQRobotStatusData(ROBOT_ID, nullptr);
    status->setStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION, offersLocalization);
    robot.toolkit().stockRobotStatusData(status);
  }

  CursorIconFolder cursors;
  GoalMapScene scene;
  // Built from the scene's view, so it has to be declared after the scene. Members are destroyed
  // in reverse order, so it also goes before the view does.
  ArrowKeyOwners arrowKeys{scene.view.get()};
  TestCommandedRobot robot{ROBOT_ID};
  std::unique_ptr<M> modes;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  CorvanActionsRobotTools *tools = nullptr; // a child of the window
};

// The getter is kept as a function so that it can be called twice, to show that the second call
// returns the same action.
struct ActionCase
{
  const char *label;
  std::function<OvQAction *(CorvanActionsRobotTools &)> get;
  QString text;
  QString offToolTip;
  QString onToolTip;
  QString key;
  QString whatsThis;
};

// The answer and the check box are separate inputs: the button decides whether the mode opens, the
// tick decides whether the question comes again.
struct ConfirmCase
{
  const char *label;
  int button;
  bool isNotAgainTicked;
  bool isActiveAfter;
  bool isStillConfirmed;
};
} // namespace

TEST_F(ActionsRobotToolsTest, ActionsAreMadeOnceAsTogglesWithTheirTextsTipsAndKeys)
{
  makeModes();
  makeTools();
  const ActionCase cases[] = {
      {"localize", [](CorvanActionsRobotTools &t) { return t.localizeToPointAction(); },
       QStringLiteral("&Localize to Point"), QStringLiteral("Select localization point on the map"),
       QStringLiteral("Cancel localization"), QStringLiteral("/LocalizeToPoint"),
       QStringLiteral("<p>Click this button to mark the robot's location on the map.</p>")},
      {"screenshots", [](CorvanActionsRobotTools &t) { return t.acceptMapScreenshotsAction(); },
       QStringLiteral("&Accept Map Screenshot Requests"),
       QStringLiteral("Start accepting map screenshot requests from the current robot"),
       QStringLiteral("Stop accepting map screenshot requests"), QString(),
       QStringLiteral("<p>Turn on this button to save screenshots of the map when requested by the current "
                      "robot.</p>")},
  };
  for (const ActionCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    OvQAction *action = c.get(*tools);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(c.get(*tools), action);
    EXPECT_EQ(action->parent(), window.get());
    EXPECT_EQ(action->text(), c.text);
    EXPECT_TRUE(action->isToggleAction());
    EXPECT_FALSE(action->isOn());
    EXPECT_EQ(action->getKey(), c.key);
    EXPECT_EQ(action->whatsThis(), c.whatsThis);
    EXPECT_EQ(action->toolTip(), c.offToolTip);
    // The tip is switched by calling the handler directly instead of turning the action on, so no
    // mode is opened and no question is asked.
    action->handleToggleToolTips(true);
    EXPECT_EQ(action->toolTip(), c.onToolTip);
    action->handleToggleToolTips(false);
    EXPECT_EQ(action->toolTip(), c.offToolTip);
  }
}

TEST_F(ActionsRobotToolsTest, UnconfirmedLocalizeActivatesWithoutABoxAndTheMarkTurnsItOff)
{
  commanderPrefs()->setConfirmCommand(C::LOCALIZE_TO_POINT, false);
  makeModes();
  makeTools();
  // A box that came up by mistake would be answered with its second button, No, and be counted, so
  // it could not pass unnoticed.
  MessageBoxAnswers answers(1);

  localize()->setOn(true);

  EXPECT_EQ(answers.count(), 0);
  EXPECT_TRUE(modes->isActive(M::LOCALIZE_ONCE_MODE));
  EXPECT_TRUE(localize()->isOn());

  // The mark on the map localizes the robot and ends the mode by itself.
  scene.click(scene.kitchen(), Qt::LeftButton);
  ASSERT_EQ(robot.commander().sent().size(), 1u);
  EXPECT_EQ(robot.commander().sent()[0].commandId, C::LOCALIZE_TO_POINT);
  EXPECT_FALSE(modes->isActive(M::LOCALIZE_ONCE_MODE));
  EXPECT_FALSE(localize()->isOn());
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(ActionsRobotToolsTest, TheConfirmationDecidesAndItsCheckBoxTurnsTheQuestionOff)
{
  makeModes();
  makeTools();
  // A ticked box is remembered whichever button is pressed, so "no, and not again" keeps the mode
  // closed now but also stops the question. Closing the box counts as No.
  const ConfirmCase cases[] = {
      {"yes", 0, false, true, true},
      {"no", 1, false, false, true},
      {"no, and not again", 1, true, false, false},
      {"yes, and not again", 0, true, true, false},
      {"closed from its title bar", MessageBoxAnswers::CLOSE, false, false, true},
  };
  for (const ConfirmCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // The rounds that tick the box switch the question off, so it is switched on again for the
    // next round.
    commanderPrefs()->resetAllConfirmCommands();
    QString caption;
    QString text;
    QStringList buttons;
    QWidget *parent = nullptr;
    int boxCount = 0;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      ++boxCount;
      caption = box->windowTitle();
      text = box->text();
      parent = box->parentWidget();
      for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
        if (!box->buttonText(i).isNull())
          buttons << box->buttonText(i);
      ASSERT_NE(box->doNotShowCheckBox(), nullptr);
      box->doNotShowCheckBox()->setChecked(c.isNotAgainTicked);
      // The title bar has no button index, so this answer closes the box's window instead of
      // clicking.
      if (c.button == MessageBoxAnswers::CLOSE)
        MessageBoxAnswers::closeWindow(box);
      else
        box->button(c.button)->click();
    });

    localize()->setOn(true);
    OvQMessageBox::setAnswerHook(nullptr);

    EXPECT_EQ(boxCount, 1);
    EXPECT_EQ(caption, QStringLiteral("%1 - \"Localize to Point\"").arg(OvQEnv::getIt()->getAppName()));
    EXPECT_EQ(text, QStringLiteral("If the robot is not at the selected location, then this\ncommand may cause "
                                   "the robot to become lost.\n\nContinue to select the localization point "
                                   "on the map?"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    EXPECT_EQ(parent, window.get());
    EXPECT_EQ(modes->isActive(M::LOCALIZE_ONCE_MODE), c.isActiveAfter);
    // After a No the action must have gone back to off, although it was just turned on; otherwise
    // it would show a mode that is not active.
    EXPECT_EQ(localize()->isOn(), c.isActiveAfter);
    EXPECT_EQ(commanderPrefs()->isConfirmCommand(C::LOCALIZE_TO_POINT), c.isStillConfirmed);

    // Turning the action off leaves the mode without asking.
    MessageBoxAnswers none(-1);
    localize()->setOn(false);
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(modes->isActive(M::LOCALIZE_ONCE_MODE));
  }
}

// The question was about the robot the set followed then: a Yes that comes
// after the set moved on to another robot, or after that robot went, opens no
// localize mode for whichever robot is current now.
TEST_F(ActionsRobotToolsTest, AYesAfterTheRobotChangedOrWentOpensNoLocalizeMode)
{
  struct Case
  {
    const char *label;
    bool isRobotGone;
  };
  const Case cases[] = {{"another robot followed", false}, {"the robot gone", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    // Each round asks about a robot of its own: with ROBOT_ID 73 it is 74 when another robot is
    // followed afterwards and 75 when the robot goes. The fixture's robot 73 is the one the set
    // moves on to.
    TestCommandedRobot asked(ROBOT_ID + 1 + (c.isRobotGone ? 1 : 0));
    asked.commander().setState(C::LOCALIZE_TO_POINT, true);
    makeModes();
    makeTools(ROBOT_ID + 1 + (c.isRobotGone ? 1 : 0));
    tools->setRobotId(ROBOT_ID + 1 + (c.isRobotGone ? 1 : 0));
    int boxCount = 0;
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      ++boxCount;
      // The change happens while the question is still open and before Yes is clicked, so the
      // answer arrives for a robot that is no longer current. ROBOT_ID + 2 is the robot asked
      // about in this round.
      if (c.isRobotGone)
        OvQEnv::getIt()->removeToolkit(ROBOT_ID + 2);
      else
        tools->setRobotId(ROBOT_ID);
      box->button(0)->click();
    });

    localize()->setOn(true);
    OvQMessageBox::setAnswerHook(nullptr);

    EXPECT_EQ(boxCount, 1);
    EXPECT_FALSE(modes->isActive(M::LOCALIZE_ONCE_MODE));
    EXPECT_FALSE(localize()->isOn());
    // A Yes for a robot that went is told; one for a robot still there
    // but no longer followed is no command lost.
    const QStringList notices = MessageBoxAnswers::takeShownNotices(QStringLiteral("commandNotSentBox"));
    if (c.isRobotGone)
    {
      ASSERT_EQ(notices.size(), 1);
      EXPECT_TRUE(notices.first().contains(QStringLiteral("\"Localize to Point\" was not sent")))
          << notices.first().toStdString();
    }
    else
    {
      EXPECT_TRUE(notices.isEmpty());
    }
    // The set goes before the robot it was made for, which is destroyed at the end of the round.
    delete tools;
    tools = nullptr;
  }
}

TEST_F(ActionsRobotToolsTest, TheLocalizeModeFollowsTheLocalizationStatusAtConstructionAndNeverAsks)
{
  struct Case
  {
    const char *label;
    bool hasStatus;
    bool offersLocalization;
    int mode;
  };
  const Case cases[] = {
      {"no status data", false, false, M::LOCALIZE_ONCE_MODE},
      {"status without localization", true, false, M::LOCALIZE_ONCE_MODE},
      {"status with localization", true, true, M::LOCALIZE_MODE},
  };
  makeModes();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    // The status data is stocked only once, in the second round; later rounds just change whether
    // it offers the localization state.
    if (c.hasStatus && robot.toolkit().getRobotStatusData() == nullptr)
      addStatus(false);
    if (c.hasStatus)
      robot.toolkit().getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION,
                                                               c.offersLocalization);
    CorvanActionsRobotTools &made = makeTools();
    EXPECT_EQ(made.localizeMode(), c.mode);
    // Later status changes do not move it.
    if (c.hasStatus)
      robot.toolkit().getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION,
                                                               !c.offersLocalization);
    EXPECT_EQ(made.localizeMode(), c.mode);
    // The mode is settled when the set is made, so each round needs a new set to see its own
    // status.
    delete tools;
    tools = nullptr;
  }

  // Localizing until turned off is never confirmed, and a mark keeps it.
  robot.toolkit().getRobotStatusData()->setStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION, true);
  makeTools();
  MessageBoxAnswers answers(1);
  localize()->setOn(true);
  EXPECT_EQ(answers.count(), 0);
  EXPECT_TRUE(modes->isActive(M::LOCALIZE_MODE));
  // The same click that ends the localize-once mode must leave this one running, and the action
  // on.
  scene.click(scene.kitchen(), Qt::LeftButton);
  EXPECT_TRUE(modes->isActive(M::LOCALIZE_MODE));
  EXPECT_TRUE(localize()->isOn());
  localize()->setOn(false);
  EXPECT_FALSE(modes->isActive(M::LOCALIZE_MODE));
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(ActionsRobotToolsTest, TheServerDisablingLocalizeTurnsTheActionOffAndDisablesItWithoutAsking)
{
  makeModes();
  makeTools();
  // The set follows the robot's commander from here, so that the report below reaches the action.
  tools->setRobotId(ROBOT_ID);
  EXPECT_TRUE(localize()->isEnabled());
  MessageBoxAnswers answers(0);
  localize()->setOn(true);
  ASSERT_EQ(answers.count(), 1);
  ASSERT_TRUE(modes->isActive(M::LOCALIZE_ONCE_MODE));

  // Reported as if the server had withdrawn the command: the mode has to end and the action turn
  // off, and the count of boxes stays at the one asked when it was turned on.
  robot.commander().report(C::LOCALIZE_TO_POINT, false);

  EXPECT_FALSE(modes->isActive(M::LOCALIZE_ONCE_MODE));
  EXPECT_FALSE(localize()->isOn());
  EXPECT_EQ(answers.count(), 1);

  // The command coming back only makes localizing possible again. The mode that was ended must not
  // start by itself.
  robot.commander().report(C::LOCALIZE_TO_POINT, true);
  EXPECT_FALSE(localize()->isOn());
}

TEST_F(ActionsRobotToolsTest, AModeTheManagerKeepsOffLeavesTheActionOff)
{
  commanderPrefs()->setConfirmCommand(C::LOCALIZE_TO_POINT, false);
  // A disabled mode cannot be activated, so the action is turned on and has to fall back to off,
  // because it shows the manager's mode and not the operator's click.
  makeModes().setEnabled(M::LOCALIZE_ONCE_MODE, false);
  makeTools();

  localize()->setOn(true);

  EXPECT_FALSE(modes->isActive(M::LOCALIZE_ONCE_MODE));
  EXPECT_FALSE(localize()->isOn());
}

TEST_F(ActionsRobotToolsTest, AManagerThatComesAfterTheActionIsFollowedFromTheNextToggleOn)
{
  commanderPrefs()->setConfirmCommand(C::LOCALIZE_TO_POINT, false);
  makeTools();
  {
    QtMessageCapture capture;
    localize()->setOn(true);
    EXPECT_TRUE(capture.contains(QStringLiteral("modeManager != NULL")));
  }
  // The action is turned off first, so that the next setOn(true) is a real change and looks for
  // the manager again.
  localize()->setOn(false);

  makeModes();
  localize()->setOn(true);
  ASSERT_TRUE(modes->isActive(M::LOCALIZE_ONCE_MODE));
  // The mode is ended at the manager and not through the action. The action turns off only if it
  // began to follow the manager when it was toggled on, since there was none when it was made.
  modes->deactivate(M::LOCALIZE_ONCE_MODE);
  EXPECT_FALSE(localize()->isOn());
}

TEST_F(ActionsRobotToolsTest, ARobotWithoutAToolkitIsReportedAndLocalizesOnce)
{
  // The capture starts before the set is made, because the missing toolkit is reported while it is
  // being constructed.
  QtMessageCapture capture;
  // Id 173 has no toolkit. The set must still be usable: it falls back to localizing once and
  // offers neither tool.
  CorvanActionsRobotTools &made = makeTools(ROBOT_ID + 100);
  EXPECT_TRUE(capture.contains(QStringLiteral("toolkit != NULL")));
  EXPECT_EQ(made.localizeMode(), M::LOCALIZE_ONCE_MODE);
  EXPECT_FALSE(made.isLocalizeToPointAvailable());
  EXPECT_FALSE(made.isAcceptMapScreenshotsAvailable());
}

namespace
{
/// The tool actions with the main window of a robot.
class ActionsRobotToolsWindowTest : public MainWindowFixture
{
};
} // namespace

TEST_F(ActionsRobotToolsWindowTest, AcceptingScreenshotsSwitchesTheMainWindow)
{
  TestFleetRobot &robot = addRobot(QStringLiteral("shooter"));
  CorvanMainWindow &window = makeWindow(robot.robotId());
  // The window is passed both as the robot's main window and as the parent, so the set goes with
  // it and is not deleted here.
  auto *tools = new CorvanActionsRobotTools(robot.robotId(), &window, &window);
  ASSERT_FALSE(window.isAcceptMapScreenshots());

  // The action drives the window in both directions; the check before it makes sure that the first
  // change is a real one.
  tools->acceptMapScreenshotsAction()->setOn(true);
  EXPECT_TRUE(window.isAcceptMapScreenshots());
  tools->acceptMapScreenshotsAction()->setOn(false);
  EXPECT_FALSE(window.isAcceptMapScreenshots());
}

namespace
{
/// A networked robot on a scripted server over loopback, whose commander
/// knows what the server lists.
class ActionsRobotToolsWireTest : public ProducerTest, public ::testing::WithParamInterface<bool>
{
protected:
  // The offers have to be made before connecting, since the server's list is what the client
  // learns on the way in. "marker" is offered last in both variants, so its arrival tells that the
  // names before it are known too.
  void SetUp() override
  {
    if (GetParam())
    {
      offer("localizeToPose");
    }
    offer("marker");
    // A failed assertion inside connect() would only leave that call. This form ends the set-up as
    // well, so the steps after it do not run on a robot that is not connected.
    ASSERT_NO_FATAL_FAILURE(connect());
    // The server's list has arrived once its last name is known.
    ASSERT_TRUE(waitGui([this] { return client.hasData("marker"); }));
    robot->lendClient(&client);
    // The commander is made only after the list has arrived, so it is not asked about commands
    // while the names are still on their way.
    robot->setRobotCommander(new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("localhost"), &client));
  }
  // The window and the tool actions in it go before the base class takes down the robot and its
  // connection.
  void TearDown() override
  {
    window.reset();
    ProducerTest::TearDown();
  }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};
} // namespace

TEST_P(ActionsRobotToolsWireTest, WhatTheServerListsDecidesWhetherLocalizingIsAvailable)
{
  const bool isOffered = GetParam();
  // Nothing is enabled by hand here: the answer can come only from the names the server listed,
  // with "localizeToPose" present or not.
  auto *tools = new CorvanActionsRobotTools(ROBOT_ID, window.get(), window.get());

  EXPECT_EQ(tools->isLocalizeToPointAvailable(), isOffered);
}

// Runs the test once with the command offered and once without, and gives the two runs readable
// names in place of an index.
INSTANTIATE_TEST_SUITE_P(OfferedOrNot, ActionsRobotToolsWireTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "Offered" : "NotOffered");
                         });
