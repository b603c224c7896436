/*
 * Checks the dialog that puts a description label, a Send button and a Close button around the
 * custom command controls. The fixture saves the application name and current robot held by
 * OvQEnv, creates two robots with different commands, and puts the environment back afterwards.
 * Tests build a dialog for one robot through makeDialog() and read its caption, list, label and
 * buttons, or send a command and look at what the robot recorded. The current robot is shared
 * through OvQEnv, so a dialog that follows it changes when the test sets another one there.
 */
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotCommandControls.h"
#include "OvQRobotCommandDialog.h"

#include "CustomCommandRobot.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int ROBOT_COMMAND_DIALOG_ROBOT_ID = 81;
// Both robots exist at the same time, so they need ids of their own.
constexpr int ROBOT_COMMAND_DIALOG_OTHER_ROBOT_ID = 82;

class RobotCommandDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // OvQEnv is shared by the whole test program, so what is changed here has to be saved first
    // and written back in TearDown().
    myOldAppName = OvQEnv::getIt()->getAppName();
    OvQEnv::getIt()->setAppName(QStringLiteral("AppName"));
    myOldCurrentRobotId = OvQEnv::getIt()->getCurrentRobotId();
    robot = std::make_unique<CustomCommandRobot>(ROBOT_COMMAND_DIALOG_ROBOT_ID, QStringLiteral("RobotName"));
    // "say" sorts before "wave" and takes a parameter, so a new dialog starts with Send off.
    robot->commander().addCustomCommand(QStringLiteral("say"), QStringLiteral("Speaks"), true);
    robot->commander().addCustomCommand(QStringLiteral("wave"), QStringLiteral("Waves"), false);
    other = std::make_unique<CustomCommandRobot>(ROBOT_COMMAND_DIALOG_OTHER_ROBOT_ID, QStringLiteral("Other"));
    // Shares no command with the first robot, so the list alone tells which robot a dialog shows.
    other->commander().addCustomCommand(QStringLiteral("dance"), QStringLiteral("Dances"), false);
  }

  void TearDown() override
  {
    // The dialog goes first, so one that follows the current robot does not react to the restoring
    // below.
    dialog.reset();
    if (OvQEnv::getIt()->getCurrentRobotId() != myOldCurrentRobotId)
      OvQEnv::getIt()->setCurrentRobotId(myOldCurrentRobotId);
    // The robots go after the current id has been put back, so it does not name one of them while
    // it is being removed.
    other.reset();
    robot.reset();
    OvQEnv::getIt()->setAppName(myOldAppName);
  }

  // With isFollowing set, the robot id is just the starting point and later changes of the current
  // robot take over.
  void makeDialog(int robotId, bool isFollowing = false)
  {
    dialog = std::make_unique<OvQRobotCommandDialog>(
      robotId, QIcon(), QPixmap(), QPixmap(), QStringLiteral("C&ustom Commands"), nullptr,
      "commandDialog", false, Qt::WindowFlags(), isFollowing);
  }

  QStringList commandItems() const
  {
    QStringList texts;
    OvQComboBox *combo = dialog->controls()->getCommandCombo();
    for (int i = 0; i < combo->count(); ++i)
      texts << combo->itemText(i);
    return texts;
  }

  std::unique_ptr<CustomCommandRobot> robot;
  std::unique_ptr<CustomCommandRobot> other;
  std::unique_ptr<OvQRobotCommandDialog> dialog;

private:
  QString myOldAppName;
  int myOldCurrentRobotId = 0;
};

TEST_F(RobotCommandDialogTest, CaptionNamesApplicationAndRobot)
{
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("AppName - RobotName"));
  EXPECT_EQ(dialog->robotId(), ROBOT_COMMAND_DIALOG_ROBOT_ID);
  EXPECT_EQ(commandItems(), QStringList({"say", "wave"}));

  // Without a robot, the application alone: no dash before an empty name.
  makeDialog(0);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("AppName"));
}

TEST_F(RobotCommandDialogTest, LayoutAndButtons)
{
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->minimumWidth(), 300);
  // This upper limit is also what bounds the height when a long description makes the dialog grow.
  EXPECT_EQ(dialog->maximumSize(), QSize(640, 480));
  EXPECT_EQ(dialog->descriptionLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(dialog->descriptionLabel()->wordWrap());

  OvQPushButton *send = dialog->sendButton();
  EXPECT_EQ(send->text(), QStringLiteral("&Send"));
  EXPECT_EQ(send->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  EXPECT_EQ(send->toolTip(), QStringLiteral("Send command to robot (Ctrl+S)"));

  OvQPushButton *close = dialog->findChild<OvQPushButton *>(QStringLiteral("closeButton"));
  ASSERT_NE(close, nullptr);
  // A dialog button that is neither default nor autoDefault is not pressed by Enter, so Enter in a
  // field cannot close the dialog by way of this one.
  EXPECT_FALSE(close->isDefault());
  EXPECT_FALSE(close->autoDefault());
  dialog->show();
  // Close has to end the dialog through reject(), not merely hide it, and the spy counts that.
  QSignalSpy rejected(dialog.get(), &QDialog::rejected);
  close->click();
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(RobotCommandDialogTest, FirstCommandsDescriptionIsShownAsPlainText)
{
  // "<" sorts ahead of the letters, so this command becomes the first entry and the one chosen at
  // the start.
  robot->commander().addCustomCommand(QStringLiteral("<b>aaa</b>"),
                                      QStringLiteral("<b>not bold</b>"), false);
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  EXPECT_EQ(dialog->controls()->getCommandCombo()->currentText(), QStringLiteral("<b>aaa</b>"));
  EXPECT_EQ(dialog->descriptionLabel()->text(), QStringLiteral("<b>not bold</b>"));
  EXPECT_EQ(dialog->descriptionLabel()->textFormat(), Qt::PlainText);
}

TEST_F(RobotCommandDialogTest, SendButtonFollowsOnlyTheControls)
{
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  OvQPushButton *send = dialog->sendButton();
  // "say" comes first and needs a parameter that has not been typed.
  EXPECT_FALSE(send->isEnabled());
  // The text is set in the controls and never on the button, so the button can change only through
  // the signal between them.
  dialog->controls()->getParamCombo()->setEditText(QStringLiteral("hi"));
  EXPECT_TRUE(send->isEnabled());
  dialog->controls()->getParamCombo()->setEditText(QString());
  EXPECT_FALSE(send->isEnabled());
}

TEST_F(RobotCommandDialogTest, CtrlSSendsLikeAClick)
{
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  dialog->controls()->getParamCombo()->setEditText(QStringLiteral("hello"));
  dialog->show();
  dialog->activateWindow();
  // A shortcut reaches the active window alone, so the test stops here if the dialog does not
  // become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

  dialog->sendButton()->click();
  EXPECT_EQ(robot->commander().sent, QStringList({"say(hello)"}));
  // The shortcut clicks the button the way a user's press does, a moment
  // later.
  QTest::keyClick(dialog.get(), Qt::Key_S, Qt::ControlModifier);
  // The click accounts for the first entry, so a size of two means that the shortcut has sent as
  // well.
  ASSERT_TRUE(processEventsUntil([&] { return robot->commander().sent.size() == 2; }));
  EXPECT_EQ(robot->commander().sent.at(1), QStringLiteral("say(hello)"));
}

TEST_F(RobotCommandDialogTest, LongDescriptionRaisesTheMinimumSizeForGood)
{
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  const int minWidth = dialog->minimumWidth();
  const int minHeight = dialog->minimumHeight();
  QString longText;
  // Forty times 31 characters make 1240, far more than fits the label on a few wrapped lines.
  for (int i = 0; i < 40; ++i)
    longText += QStringLiteral("a rather long description word ");
  dialog->setDescription(longText);
  EXPECT_EQ(dialog->descriptionLabel()->text(), longText);
  EXPECT_GT(dialog->minimumHeight(), minHeight);
  EXPECT_GE(dialog->minimumWidth(), minWidth);
  // The growth stops at the dialog's maximum height.
  EXPECT_LE(dialog->height(), 480);

  const QSize raised(dialog->minimumWidth(), dialog->minimumHeight());
  dialog->setDescription(QStringLiteral("short"));
  // A shorter text does not lower the minimum again, so the dialog keeps the room it has gained.
  EXPECT_EQ(QSize(dialog->minimumWidth(), dialog->minimumHeight()), raised);
}

TEST_F(RobotCommandDialogTest, FollowsTheCurrentRobotOnlyWhenAsked)
{
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  makeDialog(ROBOT_COMMAND_DIALOG_ROBOT_ID, false);
  // The dialog was made without following, so neither its caption nor its list may change here.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_COMMAND_DIALOG_OTHER_ROBOT_ID);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("AppName - RobotName"));
  EXPECT_EQ(commandItems(), QStringList({"say", "wave"}));

  makeDialog(ROBOT_COMMAND_DIALOG_OTHER_ROBOT_ID, true);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("AppName - Other"));
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_COMMAND_DIALOG_ROBOT_ID);
  // No events are run after the switch, so the dialog has to follow within the call to
  // setCurrentRobotId().
  EXPECT_EQ(dialog->robotId(), ROBOT_COMMAND_DIALOG_ROBOT_ID);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("AppName - RobotName"));
  EXPECT_EQ(commandItems(), QStringList({"say", "wave"}));
}

} // namespace
