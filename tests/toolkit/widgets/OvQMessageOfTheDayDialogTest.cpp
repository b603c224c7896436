// The message-of-the-day dialog against a recording commander and message
// manager: what is shown and editable, saving with its status lines and
// question boxes, the robot's connection and toolkit going away, robot
// changes deferred while a save runs, and the server's text kept plain.
#include <gtest/gtest.h>

#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQMessageOfTheDayDialog.h"
#include "OvQPushButton.h"

#include "LogCapture.h"
#include "QtWaitFor.h"
#include "TestMessageRobot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The command id that the dialog sends its text under. MOTD + 1 stands in the tests for a command
// that is not the dialog's.
constexpr int MOTD = OvQMessageOfTheDayDialog::SET_MOTD_COMMAND;

/// Answers every question or warning box the dialog shows with the button
/// of the next given text (the escape answer once none is left) and records
/// the boxes' texts.
class BoxAnswers
{
public:
  // The hook is static, shared by all dialogs, and the lambda keeps this pointer. So one
  // BoxAnswers can be in force at a time, and it must stay where it was built.
  BoxAnswers()
  {
    OvQMessageOfTheDayDialog::setAnswerHook([this](QMessageBox *box) {
      // Recorded before an answer is looked up, so a box that is left to its escape answer is
      // still counted.
      texts << box->text();
      captions << box->windowTitle();
      if (myAnswers.isEmpty())
        return;
      // Answers are used in the order they were queued, and one is used up even if no button turns
      // out to match it.
      const QString answer = myAnswers.takeFirst();
      // The texts are compared exactly, so a mnemonic ampersand would count as part of a button's
      // text: "No" does not match "&No".
      for (QAbstractButton *button : box->buttons())
        if (button->text() == answer)
        {
          button->click();
          return;
        }
      // Reached when a queued answer fits none of the buttons. The failure is not fatal, so the
      // test runs on with the box unanswered by the hook.
      ADD_FAILURE() << "no button " << answer.toStdString() << " in box "
                    << box->text().toStdString();
    });
  }
  // The hook must go with the object; otherwise the next box would call a lambda whose this
  // pointer is dangling.
  ~BoxAnswers() { OvQMessageOfTheDayDialog::setAnswerHook({}); }

  void answer(const QString &buttonText) { myAnswers << buttonText; }

  QStringList texts;
  QStringList captions;

private:
  QStringList myAnswers;
};

// Sets up one connected robot, Alpha, whose message can be edited, and the box recorder. Dialogs
// are locals of the test bodies, so they are destroyed before TearDown takes Alpha away, and the
// recorder outlives both.
class OvQMessageOfTheDayDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The application name belongs to the process-wide environment, so the old one is kept for
    // TearDown to put back.
    OvQEnv *env = OvQEnv::getIt();
    myAppName = env->getAppName();
    env->setAppName(QStringLiteral("Tolvane"));
    myAlpha = std::make_unique<TestMessageRobot>(env->getNextRobotId(), QStringLiteral("Alpha"));
    // An offered and enabled command is what makes the dialog editable; robots that tests create
    // without this call show a read-only message.
    myAlpha->commander().setState(MOTD, true);
    myAlpha->messageMgr().setMessageOfTheDay(QStringLiteral("Welcome"));
    // Setting the message is itself recorded in setTexts. Clearing it here lets the tests compare
    // the list with exactly what the dialog stored after a save.
    myAlpha->messageMgr().setTexts.clear();
    myAlpha->messageMgr().lastUpdated = QStringLiteral("Last updated today");
  }

  void TearDown() override
  {
    // The current robot goes back to 0, meaning none, before Alpha is destroyed, so the
    // environment does not go on naming a robot that is gone.
    OvQEnv::getIt()->setCurrentRobotId(0);
    myAlpha.reset();
    OvQEnv::getIt()->setAppName(myAppName);
  }

  // With isFollowing the dialog takes over changes of the environment's current robot; without it,
  // it stays on the given id until setRobotId is called. Tests that follow set the current robot
  // first, so that both agree from the start.
  std::unique_ptr<OvQMessageOfTheDayDialog> makeDialog(int robotId, bool isFollowing = false)
  {
    auto dialog = std::make_unique<OvQMessageOfTheDayDialog>(
        robotId, QStringLiteral("Tolvane"), nullptr, "motdDlg", Qt::WindowFlags(), isFollowing);
    // Long enough that a save the test completes by hand does not time out first. The tests about
    // timeouts set a short value afterwards, before they start the save.
    dialog->setSaveTimeout(60000);
    return dialog;
  }

  /// Shows the dialog with the text typed over the message.
  std::unique_ptr<OvQMessageOfTheDayDialog> editedDialog(const QString &text)
  {
    auto dialog = makeDialog(myAlpha->robotId());
    dialog->show();
    // Replacing the text in code emits the field's textChanged signal as typing does, so the
    // dialog has to take this for an operator's edit.
    dialog->getTextEdit()->setPlainText(text);
    return dialog;
  }

  // Lives for the whole test, so a box that a test does not expect is recorded too and shows up
  // where texts is expected to be empty.
  BoxAnswers myBoxes;
  std::unique_ptr<TestMessageRobot> myAlpha;
  QString myAppName;
};

TEST_F(OvQMessageOfTheDayDialogTest, ShowsTheRobotsMessageReadyToEdit)
{
  auto dialog = makeDialog(myAlpha->robotId());
  EXPECT_EQ(myAlpha->robotId(), dialog->robotId());
  EXPECT_EQ("Tolvane", dialog->windowTitle());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ("Robot Alpha's Message of the Day", dialog->getTitleLabel()->text());
  EXPECT_TRUE(dialog->getTitleLabel()->font().bold());
  EXPECT_EQ("Welcome", dialog->getTextEdit()->toPlainText());
  EXPECT_FALSE(dialog->getTextEdit()->isReadOnly());
  EXPECT_EQ("Last updated today", dialog->getLastUpdatedLabel()->text());
  EXPECT_TRUE(dialog->getStatusLabel()->text().isEmpty());
  EXPECT_TRUE(dialog->isEditable());
  EXPECT_TRUE(dialog->isConnected());
  EXPECT_FALSE(dialog->isModified());
  // OK is enabled without a change because it then just closes the dialog, while Apply needs
  // something to save.
  EXPECT_TRUE(dialog->getOkButton()->isEnabled());
  EXPECT_FALSE(dialog->getApplyButton()->isEnabled());
  EXPECT_TRUE(dialog->getCancelButton()->isEnabled());
  EXPECT_EQ("&OK", dialog->getOkButton()->text());
  EXPECT_EQ("&Cancel", dialog->getCancelButton()->text());
  EXPECT_EQ("&Apply", dialog->getApplyButton()->text());
}

TEST_F(OvQMessageOfTheDayDialogTest, CentralServerHasItsOwnTitle)
{
  myAlpha->toolkit().setCentralServer(true);
  auto dialog = makeDialog(myAlpha->robotId());
  EXPECT_EQ("Central Alpha Message of the Day", dialog->getTitleLabel()->text());
}

// Id 0 stands for no robot: there is no message to show and nowhere to save one, so both saving
// buttons are off.
TEST_F(OvQMessageOfTheDayDialogTest, RobotIdZeroShowsAnEmptyReadOnlyMessage)
{
  auto dialog = makeDialog(0);
  EXPECT_EQ(0, dialog->robotId());
  EXPECT_TRUE(dialog->getTextEdit()->toPlainText().isEmpty());
  EXPECT_TRUE(dialog->getTextEdit()->isReadOnly());
  EXPECT_FALSE(dialog->getOkButton()->isEnabled());
  EXPECT_FALSE(dialog->getApplyButton()->isEnabled());
}

TEST_F(OvQMessageOfTheDayDialogTest, WithoutTheCommandTheMessageIsReadOnly)
{
  // Each case takes away one thing that editing needs, and the outcome has to be the same for all
  // three: read-only, OK and Apply off, and a Cancel that closes without a question.
  struct Case
  {
    const char *what;
    bool isOffered;
    bool isEnabled;
    bool hasMessageMgr;
  };
  // In the first case setState is not called at all, so the commander does not know the command.
  // In the third the command is fully enabled and the missing manager alone must make the message
  // read-only.
  const Case cases[] = {
      {"command not offered", false, false, true},
      {"command disabled", true, false, true},
      {"no message manager", true, true, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A robot of its own for each case, since whether it has a message manager is fixed when it is
    // created. It is declared before the dialog and so outlives it.
    TestMessageRobot robot(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"),
                           c.hasMessageMgr);
    if (c.isOffered)
      robot.commander().setState(MOTD, c.isEnabled);
    auto dialog = makeDialog(robot.robotId());
    dialog->show();
    EXPECT_FALSE(dialog->isEditable());
    EXPECT_TRUE(dialog->getTextEdit()->isReadOnly());
    EXPECT_FALSE(dialog->getOkButton()->isEnabled());
    EXPECT_FALSE(dialog->getApplyButton()->isEnabled());
    EXPECT_TRUE(dialog->getCancelButton()->isEnabled());
    dialog->getCancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(myBoxes.texts.isEmpty());
  }
}

TEST_F(OvQMessageOfTheDayDialogTest, ApplySendsTheTextAndReportsTheSave)
{
  auto dialog = makeDialog(myAlpha->robotId());
  dialog->show();
  // Planted so that the check after the edit proves something: typing must clear a status line
  // left from earlier.
  dialog->getStatusLabel()->setText(QStringLiteral("old note"));
  dialog->getTextEdit()->setPlainText(QStringLiteral("Lunch at noon"));
  EXPECT_TRUE(dialog->isModified());
  EXPECT_TRUE(dialog->getApplyButton()->isEnabled());
  EXPECT_TRUE(dialog->getStatusLabel()->text().isEmpty());

  dialog->getApplyButton()->click();
  ASSERT_EQ(1u, myAlpha->commander().textCommands.size());
  EXPECT_EQ(MOTD, myAlpha->commander().textCommands[0].first);
  EXPECT_EQ("Lunch at noon", myAlpha->commander().textCommands[0].second);
  EXPECT_EQ("Saving message...", dialog->getStatusLabel()->text());
  EXPECT_TRUE(dialog->isSaving());
  // Sending is not saving: the manager keeps the old message until the commander reports success,
  // so a failed save leaves it untouched.
  EXPECT_TRUE(myAlpha->messageMgr().setTexts.isEmpty());

  // The recording commander answers nothing by itself. The save runs until the test calls
  // complete, which lets the state in between be checked.
  myAlpha->commander().complete(MOTD, true);
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_EQ("Message successfully saved", dialog->getStatusLabel()->text());
  EXPECT_EQ(QStringList{"Lunch at noon"}, myAlpha->messageMgr().setTexts);
  EXPECT_EQ("Lunch at noon", myAlpha->messageMgr().getMessageOfTheDay());
  EXPECT_FALSE(dialog->isModified());
  EXPECT_FALSE(dialog->getApplyButton()->isEnabled());
  // Apply leaves the dialog open after a success; OK is the button that closes it.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(myBoxes.texts.isEmpty());
}

// The dialog has to remember what it sent. "First" goes out and "Second" is typed before the
// answer, so the success covers "First", and the field, now different, still counts as modified.
TEST_F(OvQMessageOfTheDayDialogTest, TextTypedDuringTheSaveStaysUnsaved)
{
  auto dialog = editedDialog(QStringLiteral("First"));
  dialog->getApplyButton()->click();
  dialog->getTextEdit()->setPlainText(QStringLiteral("Second"));

  myAlpha->commander().complete(MOTD, true);
  // The manager holds what the server got, not what the field holds now.
  EXPECT_EQ(QStringList{"First"}, myAlpha->messageMgr().setTexts);
  EXPECT_TRUE(dialog->isModified());
  EXPECT_TRUE(dialog->getApplyButton()->isEnabled());

  // The next save sends what the field holds now.
  dialog->getApplyButton()->click();
  ASSERT_EQ(2u, myAlpha->commander().textCommands.size());
  EXPECT_EQ("Second", myAlpha->commander().textCommands[1].second);
}

TEST_F(OvQMessageOfTheDayDialogTest, OkClosesOnlyAfterASuccessfulSave)
{
  auto dialog = editedDialog(QStringLiteral("Closed on Friday"));
  dialog->getOkButton()->click();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(1u, myAlpha->commander().textCommands.size());

  // The failure is reported in a box and also cancels the close that OK asked for, so the operator
  // still has the text and can try again.
  myAlpha->commander().complete(MOTD, false);
  EXPECT_EQ(QStringList{"An error occurred while attempting to save the Message of the Day "
                        "on Alpha."},
            myBoxes.texts);
  EXPECT_EQ(QStringList{"Tolvane"}, myBoxes.captions);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(dialog->isModified());

  // The edits survived the failure, so this OK sends them a second time and closes when that save
  // succeeds.
  dialog->getOkButton()->click();
  EXPECT_TRUE(dialog->isVisible());
  myAlpha->commander().complete(MOTD, true);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog->result());
}

TEST_F(OvQMessageOfTheDayDialogTest, ApplyAfterAFailedOkSaveKeepsTheDialogOpen)
{
  auto dialog = editedDialog(QStringLiteral("Closed on Friday"));
  dialog->getOkButton()->click();
  // A failed save has to forget that OK wanted to close. If that wish were kept, the success of
  // the Apply save below would shut the dialog.
  myAlpha->commander().complete(MOTD, false);
  ASSERT_EQ(1, myBoxes.texts.size());
  ASSERT_TRUE(dialog->isVisible());

  // Apply saves without closing, whatever the earlier OK wanted.
  ASSERT_TRUE(dialog->getApplyButton()->isEnabled());
  dialog->getApplyButton()->click();
  ASSERT_EQ(2u, myAlpha->commander().textCommands.size());
  myAlpha->commander().complete(MOTD, true);
  EXPECT_EQ("Message successfully saved", dialog->getStatusLabel()->text());
  EXPECT_FALSE(dialog->isModified());
  EXPECT_TRUE(dialog->isVisible());

  // A later OK with nothing left to save closes at once.
  dialog->getOkButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog->result());
}

// OK closes on success only if nothing is left unsaved at that moment. Here "Second" was typed
// after "First" was sent, and closing would lose it.
TEST_F(OvQMessageOfTheDayDialogTest, OkWithTextTypedDuringTheSaveStaysOpen)
{
  auto dialog = editedDialog(QStringLiteral("First"));
  dialog->getOkButton()->click();
  dialog->getTextEdit()->setPlainText(QStringLiteral("Second"));
  myAlpha->commander().complete(MOTD, true);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isModified());
}

TEST_F(OvQMessageOfTheDayDialogTest, OkWithNothingToSaveClosesAtOnce)
{
  auto dialog = makeDialog(myAlpha->robotId());
  dialog->show();
  dialog->getOkButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog->result());
  EXPECT_TRUE(myAlpha->commander().textCommands.empty());
}

TEST_F(OvQMessageOfTheDayDialogTest, ASaveTheCommanderRefusesIsReported)
{
  // The commander now refuses the send itself, so no save gets under way and no completion is to
  // be waited for.
  myAlpha->commander().sendResult = false;
  auto dialog = editedDialog(QStringLiteral("Refused"));
  dialog->getApplyButton()->click();
  EXPECT_EQ(QStringList{"The Message of the Day cannot be set on Alpha."}, myBoxes.texts);
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(dialog->isVisible());

  // OK still closes when nothing could be sent.
  dialog->getOkButton()->click();
  // One box came from Apply and one from OK. Unlike a save that was sent and then failed, a
  // refusal does not keep OK from closing.
  EXPECT_EQ(2, myBoxes.texts.size());
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OvQMessageOfTheDayDialogTest, ASaveWithoutACommanderIsReported)
{
  auto dialog = editedDialog(QStringLiteral("Edited"));
  // Hides the commander from the dialog after the text was typed. The test still reaches it
  // through commander() and can check that nothing was sent.
  myAlpha->setCommanderShown(false);
  dialog->getApplyButton()->click();
  EXPECT_EQ(QStringList{"The connection to Alpha has been lost.  The Message of the Day cannot "
                        "be saved."},
            myBoxes.texts);
  EXPECT_TRUE(myAlpha->commander().textCommands.empty());
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(OvQMessageOfTheDayDialogTest, CompletionsThatAreNotItsOwnSaveAreIgnored)
{
  auto dialog = editedDialog(QStringLiteral("Mine"));
  // The right command but no save running, so another sender must have caused it. Taking it would
  // mark unsaved edits as saved and store them in the manager.
  myAlpha->commander().complete(MOTD, true);
  myAlpha->commander().complete(MOTD + 1, true);
  EXPECT_TRUE(myAlpha->messageMgr().setTexts.isEmpty());
  EXPECT_TRUE(dialog->isModified());
  EXPECT_TRUE(dialog->getStatusLabel()->text().isEmpty());

  dialog->getApplyButton()->click();
  // The reverse case: a save is running, but another command has completed, and that must not end
  // it.
  myAlpha->commander().complete(MOTD + 1, true);
  EXPECT_TRUE(dialog->isSaving());
}

TEST_F(OvQMessageOfTheDayDialogTest, CancelAsksBeforeDroppingChanges)
{
  struct Case
  {
    const char *answer;
    bool isVisibleAfter;
    size_t sentCount;
  };
  // "No" drops the edits and closes, "Cancel" goes back to editing, and "Yes" sends the text but
  // stays open until the robot answers.
  const Case cases[] = {{"No", false, 0}, {"Cancel", true, 0}, {"Yes", true, 1}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.answer);
    myBoxes.texts.clear();
    // Alpha is shared by the three passes, so its record is emptied to make sentCount count this
    // pass alone.
    myAlpha->commander().textCommands.clear();
    auto dialog = editedDialog(QStringLiteral("Edited"));
    myBoxes.answer(QLatin1String(c.answer));
    dialog->getCancelButton()->click();
    EXPECT_EQ(QStringList{"The message has been modified.\n\nDo you want to save the changes "
                          "on Alpha?"},
              myBoxes.texts);
    EXPECT_EQ(c.isVisibleAfter, dialog->isVisible());
    EXPECT_EQ(c.sentCount, myAlpha->commander().textCommands.size());
    if (QLatin1String(c.answer) == QLatin1String("No"))
    {
      // Giving up the edits also lets go of the robot: the closed dialog holds id 0 and no longer
      // Alpha's.
      EXPECT_EQ(0, dialog->robotId());
      EXPECT_EQ(QDialog::Rejected, dialog->result());
    }
    if (QLatin1String(c.answer) == QLatin1String("Yes"))
    {
      // After "Yes" the close waits for the save, just as with OK.
      myAlpha->commander().complete(MOTD, true);
      EXPECT_FALSE(dialog->isVisible());
    }
  }
}

// The text has already been sent, so Cancel has nothing to ask and does not wait for the answer.
TEST_F(OvQMessageOfTheDayDialogTest, CancelWhileSavingClosesWithoutAQuestion)
{
  auto dialog = editedDialog(QStringLiteral("Edited"));
  dialog->getApplyButton()->click();
  dialog->getCancelButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(myBoxes.texts.isEmpty());
}

// With nothing typed there is nothing to lose, so the dialog closes by itself. The next test
// covers the edited case, where it must stay.
TEST_F(OvQMessageOfTheDayDialogTest, LosingTheConnectionClosesAnUnchangedMessage)
{
  auto dialog = makeDialog(myAlpha->robotId());
  dialog->show();
  myAlpha->setConnected(false);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->isConnected());
}

TEST_F(OvQMessageOfTheDayDialogTest, LosingTheConnectionKeepsAChangedMessage)
{
  auto dialog = editedDialog(QStringLiteral("Edited"));
  myAlpha->setConnected(false);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ("The connection to robot Alpha has been lost.", dialog->getStatusLabel()->text());
  EXPECT_FALSE(dialog->getOkButton()->isEnabled());
  EXPECT_FALSE(dialog->getApplyButton()->isEnabled());
  EXPECT_TRUE(myBoxes.texts.isEmpty());

  // The edits outlived the lost connection, so when it returns they can be applied without being
  // typed again.
  myAlpha->setConnected(true);
  EXPECT_TRUE(dialog->getApplyButton()->isEnabled());
}

// Connection and shutdown news may come from any robot. The dialog must compare it with its own
// robot, or Beta's loss would close Alpha's message.
TEST_F(OvQMessageOfTheDayDialogTest, OtherRobotsConnectionsAreIgnored)
{
  TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
  auto dialog = makeDialog(myAlpha->robotId());
  dialog->show();
  beta.setConnected(false);
  beta.remove();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isConnected());
}

TEST_F(OvQMessageOfTheDayDialogTest, ToolkitShutdownHidesTheDialog)
{
  LogCapture log;
  auto dialog = makeDialog(myAlpha->robotId());
  dialog->show();
  myAlpha->remove();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(log.contains("OvQMessageOfTheDayDialog::handleRobotToolkitShutdown(Alpha) hiding "
                           "dialog"));
}

// Hiding and showing again must leave the dialog listening as it did the first time. Both kinds of
// news are tried, each after its own hide and show, because either could be lost separately.
TEST_F(OvQMessageOfTheDayDialogTest, StillListensAfterBeingHiddenAndShownAgain)
{
  OvQEnv::getIt()->setCurrentRobotId(myAlpha->robotId());
  auto dialog = makeDialog(myAlpha->robotId(), true);
  dialog->show();
  dialog->hide();
  dialog->show();
  myAlpha->setConnected(false);
  EXPECT_FALSE(dialog->isVisible()) << "connection loss not heard";

  // The loss has hidden the dialog, so the connection comes back unseen, and the showing below has
  // to find it restored.
  myAlpha->setConnected(true);
  dialog->show();
  EXPECT_TRUE(dialog->isConnected());
  dialog->hide();
  dialog->show();
  myAlpha->remove();
  EXPECT_FALSE(dialog->isVisible()) << "toolkit shutdown not heard";
}

TEST_F(OvQMessageOfTheDayDialogTest, ShowingAgainReadsTheConnectionMissedWhileHidden)
{
  OvQEnv::getIt()->setCurrentRobotId(myAlpha->robotId());
  auto dialog = makeDialog(myAlpha->robotId(), true);
  dialog->show();
  dialog->hide();
  // The loss happens while the dialog is hidden. The next showing must read the robot's state
  // itself and not rely on having heard the signal.
  myAlpha->setConnected(false);
  dialog->show();
  EXPECT_FALSE(dialog->isConnected());
  EXPECT_FALSE(dialog->getOkButton()->isEnabled());
}

TEST_F(OvQMessageOfTheDayDialogTest, FollowsTheCurrentRobot)
{
  TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
  beta.messageMgr().setMessageOfTheDay(QStringLiteral("Beta's news"));
  OvQEnv::getIt()->setCurrentRobotId(myAlpha->robotId());
  auto dialog = makeDialog(myAlpha->robotId(), true);
  dialog->show();

  OvQEnv::getIt()->setCurrentRobotId(beta.robotId());
  EXPECT_EQ(beta.robotId(), dialog->robotId());
  EXPECT_EQ("Beta's news", dialog->getTextEdit()->toPlainText());
  // Beta was given no command state, so editability is judged anew for the new robot and not
  // carried over from Alpha.
  EXPECT_FALSE(dialog->isEditable());

  // Hidden, it does not follow; shown again, it catches up.
  dialog->hide();
  OvQEnv::getIt()->setCurrentRobotId(myAlpha->robotId());
  EXPECT_EQ(beta.robotId(), dialog->robotId());
  dialog->show();
  EXPECT_EQ(myAlpha->robotId(), dialog->robotId());
}

TEST_F(OvQMessageOfTheDayDialogTest, ARobotChangeWithChangesAsksToSaveThem)
{
  TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
  auto dialog = editedDialog(QStringLiteral("Edited"));
  // "No" drops the edits, so the dialog can move to Beta at once without sending anything.
  myBoxes.answer(QStringLiteral("No"));
  dialog->setRobotId(beta.robotId());
  EXPECT_EQ(QStringList{"The Message of the Day has been modified.\n\nDo you want to save the "
                        "changes on Alpha?"},
            myBoxes.texts);
  EXPECT_EQ(beta.robotId(), dialog->robotId());
  EXPECT_TRUE(myAlpha->commander().textCommands.empty());

  dialog->setRobotId(myAlpha->robotId());
  dialog->getTextEdit()->setPlainText(QStringLiteral("Edited again"));
  // "Yes" puts the save first: the text belongs to Alpha, so the dialog stays on Alpha until the
  // save is done and moves on afterwards.
  myBoxes.answer(QStringLiteral("Yes"));
  dialog->setRobotId(beta.robotId());
  ASSERT_EQ(1u, myAlpha->commander().textCommands.size());
  EXPECT_EQ(myAlpha->robotId(), dialog->robotId());
  EXPECT_TRUE(dialog->isWaitingForSave());

  myAlpha->commander().complete(MOTD, true);
  // The put-off change arrives through the event queue and not inside the completion, so posted
  // events have to run before the id is checked.
  processPostedEvents();
  EXPECT_EQ(beta.robotId(), dialog->robotId());
  EXPECT_EQ(QStringList{"Edited again"}, myAlpha->messageMgr().setTexts);
}

// The edited message of a robot that can no longer take it goes, whatever
// takes the dialog away from the robot: the operator is told (never asked to
// save it on a robot that is gone), once, and nothing is sent anywhere.
TEST_F(OvQMessageOfTheDayDialogTest, TheEditedMessageOfARobotThatIsGoneIsNotDroppedWithoutAWord)
{
  struct Case
  {
    const char *what;
    // Takes Alpha away in one particular way. It gets Beta's id for the cases in which the dialog
    // then follows the current robot to Beta.
    std::function<void(OvQMessageOfTheDayDialog &, TestMessageRobot &alpha, int betaId)> loseAlpha;
    bool isShownAfter;
  };
  const Case cases[] = {
      {"connection lost, then another robot current",
       [](OvQMessageOfTheDayDialog &, TestMessageRobot &alpha, int betaId) {
         alpha.setConnected(false);
         OvQEnv::getIt()->setCurrentRobotId(betaId);
       },
       true},
      {"connection lost while its save runs, then another robot current",
       [](OvQMessageOfTheDayDialog &dialog, TestMessageRobot &alpha, int betaId) {
         // The order matters: the save starts, the robot change is put off because of it, and the
         // lost connection then ends the save and lets the change through. Only at that point are
         // the edits dropped.
         dialog.getApplyButton()->click();
         OvQEnv::getIt()->setCurrentRobotId(betaId);
         alpha.setConnected(false);
         processEventsUntil([&] { return dialog.robotId() == betaId; });
       },
       true},
      {"toolkit shut down, then another robot current",
       [](OvQMessageOfTheDayDialog &, TestMessageRobot &alpha, int betaId) {
         // The connection loss alone keeps the edited dialog open; the removal then hides it, so
         // the later robot change finds it hidden.
         alpha.setConnected(false);
         alpha.remove();
         OvQEnv::getIt()->setCurrentRobotId(betaId);
       },
       false},
      {"toolkit shut down while connected",
       [](OvQMessageOfTheDayDialog &, TestMessageRobot &alpha, int) { alpha.remove(); }, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each pass wears out its robot, so it gets its own Alpha with a fresh id, which hides nothing
    // of the fixture's myAlpha.
    TestMessageRobot alpha(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Alpha"));
    alpha.commander().setState(MOTD, true);
    TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
    OvQEnv::getIt()->setCurrentRobotId(alpha.robotId());
    auto dialog = makeDialog(alpha.robotId(), true);
    dialog->show();
    dialog->getTextEdit()->setPlainText(QStringLiteral("Edited"));
    myBoxes.texts.clear();

    c.loseAlpha(*dialog, alpha, beta.robotId());

    QStringList told;
    // This notice does not pass through the answer hook, so it is looked for among the visible
    // top-level windows by its object name. Comparing the list with a single text also proves that
    // the operator is told once.
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("messageDroppedBox") && widget->isVisible())
      {
        told << static_cast<QMessageBox *>(widget)->text();
        // Closed so that the next pass does not find it again and count it as its own.
        widget->close();
      }
    EXPECT_EQ(QStringList{"The connection to Alpha has been lost, so your changes to its Message of the Day have "
                          "not been saved and are dropped."},
              told);
    EXPECT_TRUE(myBoxes.texts.isEmpty()) << myBoxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.isShownAfter, dialog->isVisible());
    if (c.isShownAfter)
    {
      EXPECT_EQ(beta.robotId(), dialog->robotId());
      EXPECT_FALSE(dialog->isModified());
    }
    // Only the save started while the robot was there went out.
    EXPECT_LE(alpha.commander().textCommands.size(), 1u);
    EXPECT_TRUE(beta.commander().textCommands.empty());
    // The dialog goes before the current robot is reset; otherwise it would follow that change to
    // 0 as well.
    dialog.reset();
    OvQEnv::getIt()->setCurrentRobotId(0);
    // Delivers just the pending deleteLater calls, so that a box scheduled that way is gone before
    // the next case starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(OvQMessageOfTheDayDialogTest, ARobotChangeWaitsForTheRunningSave)
{
  TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
  OvQEnv::getIt()->setCurrentRobotId(myAlpha->robotId());
  auto dialog = makeDialog(myAlpha->robotId(), true);
  dialog->show();
  dialog->getTextEdit()->setPlainText(QStringLiteral("Edited"));
  dialog->getApplyButton()->click();

  // Returns at once: the change waits without blocking the GUI thread.
  OvQEnv::getIt()->setCurrentRobotId(beta.robotId());
  EXPECT_TRUE(dialog->isWaitingForSave());
  // Events are run on purpose while the save is still open, to show that the waiting change does
  // not slip through early.
  processPostedEvents();
  EXPECT_EQ(myAlpha->robotId(), dialog->robotId());

  myAlpha->commander().complete(MOTD, true);
  EXPECT_FALSE(dialog->isWaitingForSave());
  ASSERT_TRUE(processEventsUntil([&]() { return dialog->robotId() == beta.robotId(); }));
  EXPECT_EQ("Robot Beta's Message of the Day", dialog->getTitleLabel()->text());
  EXPECT_TRUE(myBoxes.texts.isEmpty());
}

TEST_F(OvQMessageOfTheDayDialogTest, ASaveThatNeverCompletesEndsTheWait)
{
  enum End
  {
    CONNECTION_LOST,
    TOOLKIT_GONE,
    TIMED_OUT
  };
  const struct
  {
    const char *what;
    End end;
  } cases[] = {{"connection lost", CONNECTION_LOST},
               {"toolkit gone", TOOLKIT_GONE},
               {"timed out", TIMED_OUT}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    TestMessageRobot gamma(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Gamma"));
    gamma.commander().setState(MOTD, true);
    TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
    auto dialog = makeDialog(gamma.robotId());
    // Must be set before Apply starts the save. It matters in the timeout case; the other two end
    // the save directly, without running the event loop first.
    dialog->setSaveTimeout(50);
    dialog->show();
    dialog->getTextEdit()->setPlainText(QStringLiteral("Edited"));
    dialog->getApplyButton()->click();
    ASSERT_TRUE(dialog->isSaving());
    dialog->setRobotId(beta.robotId());
    ASSERT_TRUE(dialog->isWaitingForSave());

    switch (c.end)
    {
    case CONNECTION_LOST:
      // Both this loss and the removal below must end the save at once, since the checks after the
      // switch run without waiting for the timeout.
      gamma.setConnected(false);
      break;
    case TOOLKIT_GONE:
      gamma.remove();
      break;
    case TIMED_OUT:
      ASSERT_TRUE(processEventsUntil([&]() { return !dialog->isSaving(); }));
      break;
    }
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_FALSE(dialog->isWaitingForSave());
    if (c.end == TOOLKIT_GONE)
    {
      // The shutdown hid the dialog; that close wins over the robot change.
      EXPECT_FALSE(dialog->isVisible());
    }
    else
    {
      // When the dialog stays open, the change that was waiting must still take place, although
      // the save it waited for did not succeed.
      ASSERT_TRUE(processEventsUntil([&]() { return dialog->robotId() == beta.robotId(); }));
    }
    // What the boxes say is not the subject here, so whatever a failed save reported is cleared
    // for the next pass.
    myBoxes.texts.clear();
  }
}

TEST_F(OvQMessageOfTheDayDialogTest, ASaveWithoutAnswerTimesOut)
{
  auto dialog = editedDialog(QStringLiteral("Edited"));
  dialog->setSaveTimeout(30);
  dialog->getOkButton()->click();
  ASSERT_TRUE(dialog->isSaving());
  ASSERT_TRUE(processEventsUntil([&]() { return !dialog->isSaving(); }));
  // After a timeout the error stands in the status line, while the text remains an edit that Apply
  // can send again.
  EXPECT_EQ("An error occurred while attempting to save the Message of the Day on Alpha.",
            dialog->getStatusLabel()->text());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isModified());
  EXPECT_TRUE(dialog->getApplyButton()->isEnabled());

  // A completion that still comes is taken; OK's close was given up.
  myAlpha->commander().complete(MOTD, true);
  EXPECT_EQ(QStringList{"Edited"}, myAlpha->messageMgr().setTexts);
  EXPECT_FALSE(dialog->isModified());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(OvQMessageOfTheDayDialogTest, ACloseWhileWaitingClosesOnceTheSaveEnds)
{
  TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
  auto dialog = editedDialog(QStringLiteral("Edited"));
  dialog->getApplyButton()->click();
  dialog->setRobotId(beta.robotId());
  // No question is asked, because the text is already on its way. The close is put off until the
  // save ends.
  dialog->close();
  EXPECT_TRUE(dialog->isVisible());

  myAlpha->commander().complete(MOTD, true);
  EXPECT_FALSE(dialog->isVisible());
  processPostedEvents();
  // The close wins over the waiting robot change: even after the posted events have run, the
  // dialog is still on Alpha.
  EXPECT_EQ(myAlpha->robotId(), dialog->robotId());

  // A later showing starts afresh: a robot change no longer closes it.
  dialog->show();
  dialog->setRobotId(beta.robotId());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(beta.robotId(), dialog->robotId());
}

TEST_F(OvQMessageOfTheDayDialogTest, TheServersMessageIsPlainText)
{
  // Holds tags, a link and a bare ampersand, so interpreting or escaping the text anywhere on the
  // way would change it and fail a comparison.
  const QString markup = QStringLiteral("<b>Bold</b> & <a href=\"x\">link</a>");
  myAlpha->messageMgr().setMessageOfTheDay(markup);
  myAlpha->toolkit().setName(QStringLiteral("<i>Alpha</i>"));
  myAlpha->messageMgr().lastUpdated = QStringLiteral("<h1>today</h1>");
  auto dialog = makeDialog(myAlpha->robotId());
  EXPECT_EQ(markup, dialog->getTextEdit()->toPlainText());
  EXPECT_FALSE(dialog->getTextEdit()->acceptRichText());
  EXPECT_EQ(Qt::PlainText, dialog->getTitleLabel()->textFormat());
  EXPECT_EQ(Qt::PlainText, dialog->getLastUpdatedLabel()->textFormat());
  EXPECT_EQ(Qt::PlainText, dialog->getStatusLabel()->textFormat());
  EXPECT_EQ("Robot <i>Alpha</i>'s Message of the Day", dialog->getTitleLabel()->text());

  dialog->getTextEdit()->setPlainText(markup + QStringLiteral("!"));
  dialog->getApplyButton()->click();
  ASSERT_EQ(1u, myAlpha->commander().textCommands.size());
  // What is sent must be the characters in the field, not HTML made from them: the markup comes
  // back unchanged with "!" at its end.
  EXPECT_EQ(markup + QStringLiteral("!"), myAlpha->commander().textCommands[0].second);
}

TEST_F(OvQMessageOfTheDayDialogTest, LastUpdatedLineFollowsTheManager)
{
  auto dialog = makeDialog(myAlpha->robotId());
  dialog->show();
  dialog->getTextEdit()->setPlainText(QStringLiteral("Mine"));
  // The signals are emitted directly, so nothing but the dialog's own handling is tested. The
  // last-updated line is taken over, but "Theirs" must not replace text that the operator has
  // already typed.
  emit myAlpha->messageMgr().messageOfTheDayLastUpdatedChanged(QStringLiteral("just now"));
  emit myAlpha->messageMgr().messageOfTheDayChanged(QStringLiteral("Theirs"));
  EXPECT_EQ("just now", dialog->getLastUpdatedLabel()->text());
  EXPECT_EQ("Mine", dialog->getTextEdit()->toPlainText());
}

// A window opened before the robot's first message shows that message when
// it comes, with its last-updated line, read-only or not yet edited; the
// text is the robot's, not an edit.
TEST_F(OvQMessageOfTheDayDialogTest, AWindowOpenedBeforeTheFirstMessageShowsIt)
{
  struct Case
  {
    const char *what;
    bool isEditable;
  };
  const Case cases[] = {{"read-only", false}, {"editable", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    TestMessageRobot robot(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Gamma"));
    if (c.isEditable)
      robot.commander().setState(MOTD, true);
    auto dialog = makeDialog(robot.robotId());
    dialog->show();
    ASSERT_TRUE(dialog->getTextEdit()->toPlainText().isEmpty());
    ASSERT_EQ(c.isEditable, dialog->isEditable());

    // The line break checks that a message of several lines arrives whole.
    const QString message = QStringLiteral("The dock is closed\nuntil 6 pm");
    robot.messageMgr().setMessageOfTheDay(message, QDateTime::currentDateTime());
    // Waits for both the text and the last-updated line, as they come through separate signals and
    // one may arrive before the other.
    EXPECT_TRUE(processEventsUntil([&] {
      return dialog->getTextEdit()->toPlainText() == message && !dialog->getLastUpdatedLabel()->text().isEmpty();
    }));
    EXPECT_EQ(message, dialog->getTextEdit()->toPlainText());
    // Only the beginning is compared, because what follows depends on when the test runs.
    EXPECT_TRUE(dialog->getLastUpdatedLabel()->text().startsWith(QStringLiteral("(Last updated today: ")))
        << dialog->getLastUpdatedLabel()->text().toStdString();
    EXPECT_FALSE(dialog->isModified());
    EXPECT_FALSE(dialog->getApplyButton()->isEnabled());
    // Closing without a question confirms that filling in the robot's text was not taken for an
    // edit.
    dialog->getCancelButton()->click();
    EXPECT_TRUE(myBoxes.texts.isEmpty());
  }
}

// The heading names the robot whole, however long its host and port, and
// the window is made wide enough for it.
TEST_F(OvQMessageOfTheDayDialogTest, TheHeadingIsShownWhole)
{
  for (const QString &name : {QStringLiteral("127.0.0.1:40535"),
                              QStringLiteral("robot-17.warehouse-north.example-logistics.net:40535")})
  {
    SCOPED_TRACE(name.toStdString());
    TestMessageRobot robot(OvQEnv::getIt()->getNextRobotId(), name);
    auto dialog = makeDialog(robot.robotId());
    dialog->show();
    // Lets pending layout and resize events run, so that the widths below are the final ones.
    processPostedEvents();
    OvQLabel *title = dialog->getTitleLabel();
    EXPECT_EQ(QStringLiteral("Robot %1's Message of the Day").arg(name), title->text());
    // The label must be at least as wide as its text is when drawn in its own bold font, otherwise
    // the end of the heading would be cut off.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    EXPECT_GE(dialog->width(), OvQMessageOfTheDayDialog::MIN_WIDTH);
    // The name's length keeps the pictures apart: the two names have 15 and 52 characters, giving
    // motd-heading-15.png and motd-heading-52.png. The test fails where /tmp cannot be written.
    EXPECT_TRUE(dialog->grab().save(QStringLiteral("/tmp/motd-heading-%1.png").arg(name.size())));
    dialog->hide();
  }
}

TEST_F(OvQMessageOfTheDayDialogTest, DeferredChangeEventSetsTheRobot)
{
  TestMessageRobot beta(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Beta"));
  auto dialog = makeDialog(myAlpha->robotId());
  // Without its robot id the event changes nothing.
  OvQEmitSignalEvent bare(OvQMessageOfTheDayDialog::EMIT_SET_ROBOT_ID);
  // sendEvent delivers at once and does not take ownership, so this event may live on the stack.
  // postEvent below takes over its event, which therefore has to come from new.
  QCoreApplication::sendEvent(dialog.get(), &bare);
  EXPECT_EQ(myAlpha->robotId(), dialog->robotId());
  QCoreApplication::postEvent(
      dialog.get(), new OvQEmitSignalEvent(OvQMessageOfTheDayDialog::EMIT_SET_ROBOT_ID,
                                           new QVariant(QString::number(beta.robotId()))));
  processPostedEvents();
  EXPECT_EQ(beta.robotId(), dialog->robotId());
}

} // namespace

// The edits stay edits until the operator saves them or lets them go: the
// title bar's close asks as Escape does, and a hide (the main window
// minimised, the dialog hidden by its owner) keeps them for OK to send.
TEST_F(OvQMessageOfTheDayDialogTest, ClosingOrHidingKeepsTheEditsUntilTheOperatorLetsThemGo)
{
  // Although it stands after the unnamed namespace, this test can use the fixture, whose names
  // remain visible in the rest of the same source file.
  struct Case
  {
    const char *what;
    std::function<void(OvQMessageOfTheDayDialog &)> leave;
    const char *answer; ///< to the question, none when no question comes
    bool isVisibleAfter;
    bool isModifiedAfter;
  };
  const QString question =
      QStringLiteral("The message has been modified.\n\nDo you want to save the changes on Alpha?");
  const Case cases[] = {
      {"title bar close, Cancel", [](OvQMessageOfTheDayDialog &d) { d.close(); }, "Cancel", true, true},
      {"title bar close, No", [](OvQMessageOfTheDayDialog &d) { d.close(); }, "No", false, false},
      {"hidden, shown again", [](OvQMessageOfTheDayDialog &d) {
         d.hide();
         d.show();
       }, nullptr, true, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    myBoxes.texts.clear();
    myAlpha->commander().textCommands.clear();
    // The first case ends by saving "Edited", so in the next one Alpha's message may already read
    // the same. Typing over it is still expected to count as an edit and bring the question.
    auto dialog = editedDialog(QStringLiteral("Edited"));
    if (c.answer != nullptr)
      myBoxes.answer(QLatin1String(c.answer));

    c.leave(*dialog);

    EXPECT_EQ(c.answer != nullptr ? QStringList{question} : QStringList(), myBoxes.texts);
    EXPECT_EQ(c.isVisibleAfter, dialog->isVisible());
    EXPECT_EQ(c.isModifiedAfter, dialog->isModified());
    // Leaving must not send anything by itself; the text goes out only with the OK below.
    EXPECT_TRUE(myAlpha->commander().textCommands.empty());
    if (!c.isVisibleAfter)
      continue;
    // OK sends the edits that stayed, once.
    EXPECT_TRUE(dialog->getApplyButton()->isEnabled());
    dialog->getOkButton()->click();
    ASSERT_EQ(1u, myAlpha->commander().textCommands.size());
    EXPECT_EQ("Edited", myAlpha->commander().textCommands[0].second);
    myAlpha->commander().complete(MOTD, true);
    EXPECT_FALSE(dialog->isVisible());
  }
}

// Before the program quits, the edited text is asked about, with Cancel;
// Yes saves it and the quit waits for the robot's answer, which the dialog
// shows: a save that fails or is not answered in time keeps the program
// running with the text as edits, and says so.
TEST_F(OvQMessageOfTheDayDialogTest, AQuitAsksAboutTheEditsAndWaitsForTheirSave)
{
  enum Robot
  {
    // What the robot does with a save that reached it. In the "Cancel" and "No" cases nothing is
    // sent, so the value has no effect there.
    SUCCEEDS,
    FAILS,
    NEVER_ANSWERS
  };
  struct Case
  {
    const char *what;
    const char *answer;
    Robot robot;
    bool isQuitting;
    size_t sentCount;
    const char *laterBox; ///< the start of a box after the question
  };
  // A quit goes ahead if the edits are given up or known to be saved. With "Yes" and a refusal,
  // for example, one text is sent, a second box reports the error, and confirmQuit returns false.
  const Case cases[] = {
      {"Cancel", "Cancel", SUCCEEDS, false, 0, nullptr},
      {"No", "No", SUCCEEDS, true, 0, nullptr},
      {"Yes, saved", "Yes", SUCCEEDS, true, 1, nullptr},
      {"Yes, refused", "Yes", FAILS, false, 1, "An error occurred while attempting to save"},
      {"Yes, no answer", "Yes", NEVER_ANSWERS, false, 1, "Alpha did not answer the save"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    myBoxes.texts.clear();
    myAlpha->commander().textCommands.clear();
    auto dialog = editedDialog(QStringLiteral("Edited"));
    // The quit must work for a hidden dialog too. Starting hidden also makes isShownWhileWaiting
    // prove that confirmQuit brought the dialog back.
    dialog->hide();
    // Short only where the timeout is what should end the wait; in the other cases the probe's
    // answer must come first.
    dialog->setSaveTimeout(c.robot == NEVER_ANSWERS ? 200 : 60000);
    ASSERT_TRUE(dialog->hasUnsavedWork());
    myBoxes.answer(QLatin1String(c.answer));
    // The robot answers once the quit waits, and the dialog then shows who
    // it waits for.
    QString statusWhileWaiting;
    bool isShownWhileWaiting = false;
    // confirmQuit does not return until the save has ended, so the test cannot answer after the
    // call. The timer fires from the event loop that runs during the wait. It is declared after
    // what its lambda uses and is thus destroyed first.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &probe, [&]() {
      // Skips the ticks before the save has started and those after the state was recorded, so the
      // robot answers once.
      if (!dialog->isSaving() || !statusWhileWaiting.isEmpty())
        return;
      // Read before the completion below, which ends the wait and may change the status line.
      statusWhileWaiting = dialog->getStatusLabel()->text();
      isShownWhileWaiting = dialog->isVisible();
      if (c.robot != NEVER_ANSWERS)
        myAlpha->commander().complete(MOTD, c.robot == SUCCEEDS);
    });
    probe.start(10);

    EXPECT_EQ(c.isQuitting, dialog->confirmQuit());

    ASSERT_GE(myBoxes.texts.size(), 1);
    EXPECT_EQ("The message has been modified.\n\nDo you want to save the changes on Alpha?",
              myBoxes.texts[0]);
    // The question comes in every case; a second box appears only if the save failed or went
    // unanswered.
    EXPECT_EQ(c.laterBox != nullptr ? 2 : 1, myBoxes.texts.size());
    if (c.laterBox != nullptr && myBoxes.texts.size() > 1)
    {
      EXPECT_TRUE(myBoxes.texts[1].startsWith(QLatin1String(c.laterBox))) << myBoxes.texts[1].toStdString();
    }
    ASSERT_EQ(c.sentCount, myAlpha->commander().textCommands.size());
    if (c.sentCount > 0)
    {
      EXPECT_EQ("Edited", myAlpha->commander().textCommands[0].second);
      EXPECT_EQ("Waiting for Alpha to save the Message of the Day before quitting...", statusWhileWaiting);
      EXPECT_TRUE(isShownWhileWaiting);
    }
    // Kept as edits when the program goes on; a quit asks again.
    EXPECT_EQ(!c.isQuitting, dialog->hasUnsavedWork());
    EXPECT_EQ("Edited", dialog->getTextEdit()->toPlainText());
  }
}

// The edits of a robot whose connection is lost cannot be saved: a quit says
// so and may still be cancelled, which keeps them.
TEST_F(OvQMessageOfTheDayDialogTest, AQuitOverTheEditsOfALostRobotCanBeCancelled)
{
  for (const char *answer : {"Cancel", "Quit"})
  {
    SCOPED_TRACE(answer);
    // The pass before left Alpha disconnected, and the text has to be typed while the message can
    // still be edited.
    myAlpha->setConnected(true);
    myBoxes.texts.clear();
    auto dialog = editedDialog(QStringLiteral("Edited"));
    // Losing the connection after the edit keeps the dialog and its text, which is the state the
    // quit has to deal with.
    myAlpha->setConnected(false);
    myBoxes.answer(QLatin1String(answer));

    const bool isQuitting = dialog->confirmQuit();

    // This box offers "Quit" and "Cancel" in place of the save question, since there is no robot
    // left to send the text to.
    EXPECT_EQ(QLatin1String(answer) == QLatin1String("Quit"), isQuitting);
    ASSERT_EQ(1, myBoxes.texts.size());
    EXPECT_TRUE(myBoxes.texts[0].startsWith(QStringLiteral("The connection to Alpha has been lost")))
        << myBoxes.texts[0].toStdString();
    // Cancelling keeps the edits as unsaved work, while quitting gives them up. Nothing is sent
    // either way.
    EXPECT_EQ(!isQuitting, dialog->hasUnsavedWork());
    EXPECT_TRUE(myAlpha->commander().textCommands.empty());
  }
}
