// The custom command tool bar: its Send button and the two boxes of the
// command controls, the robot it starts without, and a command sent.

#include "OvQToolBarRobotCommand.h"

#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQRobotCommandControls.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "dialogs/CustomCommandRobot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString GROUP = QStringLiteral("/ToolBar/Commands");

class RobotCommandBarTest : public ::testing::Test
{
protected:
  RobotCommandBarTest() : myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId())
  {
    robot.commander().addCustomCommand(QStringLiteral("wave"), QStringLiteral("Waves a hand"), false);
    robot.commander().addCustomCommand(QStringLiteral("say"), QStringLiteral("Speaks the text"), true);
    QPixmap plain(8, 8);
    plain.fill(Qt::red);
    QPixmap param(8, 8);
    param.fill(Qt::blue);
    pixmaps[0] = plain;
    pixmaps[1] = param;
  }
  ~RobotCommandBarTest() override
  {
    bar.reset();
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId, true);
    processPostedEvents();
  }

  void makeBar(bool isFollowing = false)
  {
    bar = std::make_unique<OvQToolBarRobotCommand>(robot.robotId(), QIcon(), pixmaps, GROUP, &window,
                                                   "commands", isFollowing);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  /// The operator picks the entry of the box.
  static void choose(QComboBox *box, const QString &text)
  {
    box->setCurrentIndex(box->findText(text));
    emit box->textActivated(text);
  }
  /// The widgets of the bar, left to right.
  QList<QWidget *> barWidgets() const
  {
    QList<QWidget *> widgets;
    for (QAction *action : bar->actions())
      if (QWidget *widget = bar->widgetForAction(action))
        widgets << widget;
    return widgets;
  }

  static constexpr int ROBOT_ID = 3;
  CustomCommandRobot robot{ROBOT_ID, QStringLiteral("Rover")};
  QPixmap pixmaps[2];
  QMainWindow window;
  std::unique_ptr<OvQToolBarRobotCommand> bar;

private:
  int myPreviousRobotId;
};

} // namespace

TEST_F(RobotCommandBarTest, MadeForRobot3WithoutFollowingItAnswers0UntilSetRobotId)
{
  makeBar();
  EXPECT_EQ(bar->robotId(), 0);
  EXPECT_EQ(bar->getControls()->getCommandCombo()->count(), 0);

  bar->setRobotId(ROBOT_ID);

  EXPECT_EQ(bar->robotId(), ROBOT_ID);
  // The empty entry first, then the robot's commands.
  EXPECT_EQ(bar->getControls()->getCommandCombo()->count(), 3);
}

TEST_F(RobotCommandBarTest, SendStandsFirstThenTheCommandBoxThenTheParameterBox)
{
  makeBar();

  const QList<QWidget *> widgets = barWidgets();
  ASSERT_EQ(widgets.size(), 3);
  EXPECT_EQ(widgets[0], bar->getSendButton());
  EXPECT_EQ(widgets[1], bar->getControls()->getCommandCombo());
  EXPECT_EQ(widgets[2], bar->getControls()->getParamCombo());
  EXPECT_EQ(bar->windowTitle(), QStringLiteral("Custom Commands"));
  EXPECT_EQ(bar->getSendButton()->text(), QStringLiteral("Send"));
  EXPECT_EQ(bar->getSendButton()->toolTip(), QStringLiteral("Send command to robot (Ctrl+S)"));
  // Ctrl+S is the bar's while the focus is within it: elsewhere in the
  // window it picks a robot on the map.
  ASSERT_NE(bar->getSendShortcut(), nullptr);
  EXPECT_EQ(bar->getSendShortcut()->key(), QKeySequence(QStringLiteral("Ctrl+S")));
  EXPECT_EQ(bar->getSendShortcut()->context(), Qt::WidgetWithChildrenShortcut);
  EXPECT_TRUE(bar->getSendButton()->shortcut().isEmpty());
  EXPECT_EQ(bar->getSendButton()->focusPolicy(), Qt::StrongFocus);
  // The Send button is no entry: the user can never hide it.
  EXPECT_EQ(bar->getButtonCount(), 0);
  EXPECT_EQ(bar->getButtonIndex(bar->getSendButton()), -1);
}

TEST_F(RobotCommandBarTest, SendIsEnabledWhileACommandIsChosenAndSendsIt)
{
  makeBar();
  bar->setRobotId(ROBOT_ID);
  OvQComboBox *commands = bar->getControls()->getCommandCombo();
  EXPECT_FALSE(bar->getSendButton()->isEnabled());

  choose(commands, QStringLiteral("wave"));
  ASSERT_TRUE(bar->getSendButton()->isEnabled());
  QTest::mouseClick(bar->getSendButton(), Qt::LeftButton);
  EXPECT_EQ(robot.commander().sent, QStringList({QStringLiteral("wave")}));

  choose(commands, QStringLiteral("say"));
  bar->getControls()->getParamCombo()->setEditText(QStringLiteral("hello"));
  // A command that takes a parameter is sent with the text typed.
  bar->getSendButton()->animateClick();
  EXPECT_TRUE(processEventsUntil([&] { return robot.commander().sent.size() == 2; }));
  EXPECT_EQ(robot.commander().sent.value(1), QStringLiteral("say(hello)"));
}

TEST_F(RobotCommandBarTest, AFollowingBarListsTheCurrentRobotsCommandsFromTheNextChangeOn)
{
  CustomCommandRobot other(4, QStringLiteral("Other"));
  other.commander().addCustomCommand(QStringLiteral("dance"), QString(), false);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  makeBar(true);
  EXPECT_EQ(bar->robotId(), 0);

  OvQEnv::getIt()->setCurrentRobotId(4);

  EXPECT_EQ(bar->robotId(), 4);
  EXPECT_NE(bar->getControls()->getCommandCombo()->findText(QStringLiteral("dance")), -1);
}
