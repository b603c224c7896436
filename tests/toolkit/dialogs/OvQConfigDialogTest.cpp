/*
 * Drives the configuration dialog through its buttons and menus on a connected robot whose server
 * can accept, refuse or ignore a save. The fixture connects first, then opens the dialog and waits
 * for its sections; tests edit values in the table and compare table, dialog state and the
 * server's copy. MessageScript and the chooser helpers answer nested dialogs through hooks, so a
 * click returns with its questions already answered, while server answers arrive only as waitGui
 * runs events. Preferences, application name and current robot are shared by the whole process, so
 * the fixture sets up the first two for each test.
 */
#include "OvQArgTable.h"
#include "OvQConfigBox.h"
#include "OvQConfigData.h"
#include "OvQConfigDialog.h"
#include "OvQConfigUserPrefs.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotStatusData.h"

#include "ConfigEditorTestSupport.h"
#include "ConfigSectionDialogAnswers.h"
#include "ConfigServingRobotServer.h"
#include "DirDialogAnswers.h"
#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RobotToolkitTestSupport.h"
#include "TempDir.h"
#include "TestIconFolders.h"
#include "TestNetworkedRobot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QScrollBar>
#include <QApplication>
#include <QDir>
#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ConfigEditorTest;

namespace
{
const QString CONFIG_DIALOG_APP_NAME = QStringLiteral("Tolvane");
const QString ROBOT_NAME = QStringLiteral("Robbie");
// Only a part of the offer's text, enough for a rule to recognise it whatever the robot is called.
const QString LOST_EDITS_OFFER = QStringLiteral("has been lost, so your changes to its configuration");
// The tests answer this question by button number: 0 saves the edits, 1 throws them away and 2
// goes back to the dialog.
const QString SAVE_QUESTION =
  QStringLiteral("The robot configuration has been modified.\n\nDo you want to save the changes on robot Robbie?");

/// Answers the toolkit's message boxes by what they say: the first rule
/// whose text the box's text contains clicks its button. A box no rule
/// answers fails the test and is answered with its last button (No, Give
/// Up, Cancel). Every box is recorded.
class MessageScript
{
public:
  MessageScript()
  {
    // The hook is shared by all message boxes and captures this object. Hence the destructor has
    // to take it out again and the class cannot be copied; a second script alive at the same time
    // would take over the hook.
    OvQMessageBox::setAnswerHook([this](OvQMessageBox *box) { answer(box); });
  }
  ~MessageScript() { OvQMessageBox::setAnswerHook(nullptr); }
  MessageScript(const MessageScript &) = delete;
  MessageScript &operator=(const MessageScript &) = delete;

  /// Boxes whose text contains the part are answered with the button; a
  /// later rule for the same part replaces the earlier one.
  void on(const QString &textPart, int button)
  {
    for (auto &rule : myRules)
    {
      // Only an equal part replaces a rule. Rules that merely overlap are both kept, and the one
      // added first wins, so a more specific rule has to be added before a general one.
      if (rule.first == textPart)
      {
        rule.second = button;
        return;
      }
    }
    myRules.append(qMakePair(textPart, button));
  }

  // Texts and captions are recorded together in the order the boxes come up, so equal indexes
  // belong to the same box. Tests may clear texts to count afresh.
  QStringList texts;
  QStringList captions;
  QList<Qt::TextFormat> formats;

  // Counts boxes, not occurrences: a box that contains the part twice counts once. The comparison
  // is case-sensitive.
  int count(const QString &textPart) const
  {
    int found = 0;
    for (const QString &text : texts)
      found += text.contains(textPart) ? 1 : 0;
    return found;
  }

private:
  void answer(OvQMessageBox *box)
  {
    // Recorded ahead of the click, since the click can bring up a further box, which then has to
    // come later in the lists.
    texts << box->text();
    captions << box->windowTitle();
    for (const auto &rule : myRules)
    {
      // A rule whose button the box does not have is passed over, and a later rule may still
      // answer.
      if (box->text().contains(rule.first) && box->button(rule.second) != nullptr)
      {
        box->button(rule.second)->click();
        return;
      }
    }
    ADD_FAILURE() << "unexpected message box: " << box->text().toStdString();
    // The box has to be closed even after the failure is noted, or the test would hang in it.
    // Searching downwards finds the last button present: with buttons 0 and 1 only, button 1 is
    // clicked.
    for (int button = OvQMessageBox::MAX_BUTTON_COUNT - 1; button >= 0; --button)
    {
      if (box->button(button) != nullptr)
      {
        box->button(button)->click();
        return;
      }
    }
  }

  QList<QPair<QString, int>> myRules;
};

std::vector<Section> robotSectionsConfigDialog()
{
  // The last argument of intParam is the default value, chosen apart from the served one: a reset
  // moves Port from 7272 to 7000 and MaxSpeed from 750 to 500, which shows where a value came
  // from. MaxSpeed has priority 1, so Motion is not listed at Basic.
  return {
    {"Main", "", {intParam("Port", 7272, 0, "the port", 7000), textParam("Name", "robbie", 0)}},
    {"Motion", "", {intParam("MaxSpeed", 750, 1, "top speed", 500)}},
  };
}

/// A connected robot "Robbie" whose server serves a configuration, and a
/// configuration dialog for it.
class ConfigDialogTest : public RobotToolkitTest
{
protected:
  void SetUp() override
  {
    addPriorityIcons(icons);
    // The application name appears in titles and messages and is global, so the old one is kept
    // for TearDown to put back.
    myOldAppName = OvQEnv::getIt()->getAppName();
    OvQEnv::getIt()->setAppName(CONFIG_DIALOG_APP_NAME);
    // Optional messages can be switched off by the operator; resetting brings them back, so an
    // earlier test cannot silence one this test counts.
    OvQOptionalMessageBox::resetShowMessages();
    // The dialog's preferences live for the whole run: each test starts
    // from their defaults, files in its own folder.
    prefs = OvQConfigDialog::getUserPrefs(QStringLiteral("/ConfigData"));
    // createDefault hands over ownership; the object is needed only until setPrefs has run.
    std::unique_ptr<OvQUserPrefs> defaults(prefs->createDefault());
    prefs->setPrefs(defaults.get());
    prefs->setRestoreDialogSettings(true);
    // File choosers start from this path, which keeps the files of a test in its temporary folder.
    prefs->setPathName(folder());
  }

  void TearDown() override
  {
    // The dialog works on configuration data that belongs to the toolkit, so it is destroyed
    // before the base class takes the toolkit down.
    dialog.reset();
    RobotToolkitTest::TearDown();
    OvQEnv::getIt()->setAppName(myOldAppName);
  }

  // The slash at the end lets tests append a file name directly, and the messages they compare
  // contain the path in this form.
  QString folder() const { return QString::fromStdString(dir.path()) + QStringLiteral("/"); }

  /// Serves the sections and connects the toolkit; its configuration data is
  /// initialized. A robot that saves on idle also offers the idle state.
  bool connectRobot(const std::vector<Section> &sections = robotSectionsConfigDialog(), bool isSavingOnIdle = false,
                    bool withDefaults = true)
  {
    // All that the server offers is set before it starts, because the client learns on connecting
    // which requests exist.
    configServer.serveConfig(sections, withDefaults);
    if (isSavingOnIdle)
    {
      configServer.offer("idleProcessingPending");
      // A robot status needs one status of its own: no wait going on.
      configServer.offer("waitState");
      configServer.replyTo("waitState", WireWriter().i32(0));
    }
    if (!configServer.start())
      return false;
    makeToolkitFor(OvQRobotServerInfo(QStringLiteral("127.0.0.1"), configServer.port(), ROBOT_NAME));
    if (!connectAndWait())
      return false;
    if (isSavingOnIdle)
    {
      OvQRobotStatusData *status = toolkit->getRobotStatusData();
      // The dialog can tell that a robot saves on idle only from its status, so the first status
      // has to be in before a dialog is opened.
      if (status == nullptr || !waitGui([&] { return status->isStatusAvailable(10); }, WAIT_MS))
        return false;
    }
    data = toolkit->getConfigData();
    return data != nullptr && waitGui(
                                [&] {
                                  // The first download marks the configurations as modified for a
                                  // while. Waiting for both marks to clear keeps that download
                                  // from being mistaken for a change on the server once a dialog
                                  // is open.
                                  return data->isInitialized() &&
                                         !data->isConfigModified(OvQConfigData::USER_CONFIG) &&
                                         !data->isConfigModified(OvQConfigData::SERVER_CONFIG);
                                },
                                WAIT_MS);
  }

  /// The dialog for the robot, shown and filled.
  void openDialog(bool isFollowingCurrentRobot = false)
  {
    dialog = std::make_unique<OvQConfigDialog>(ROBOT_ID, nullptr, "configDialog", false, Qt::WindowFlags(),
                                               isFollowingCurrentRobot);
    dialog->show();
    // The table is filled only after the sections arrive; an edit made before that would find no
    // row.
    ASSERT_TRUE(waitGui([&] { return !box()->sectionItems().isEmpty(); }, WAIT_MS));
  }

  OvQConfigBox *box() const { return dialog->configBox(); }

  /// A robot that saves on idle, its dialog open with Port edited to 7400
  /// and OK clicked: the dialog is hidden and the robot has the edit, which
  /// it leaves unanswered. The messages, made once the dialog is open,
  /// answer both idle-save notices. Check with ASSERT_NO_FATAL_FAILURE.
  void sendOkUnansweredToIdleSaver(std::optional<MessageScript> &messages)
  {
    ASSERT_TRUE(connectRobot(robotSectionsConfigDialog(), true));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    // The script lives in the caller's optional, so its rules are still in force after this helper
    // returns, when the test shows the dialog again.
    messages.emplace();
    messages->on(QStringLiteral("when it is idle"), 0);
    messages->on(QStringLiteral("has not yet updated its configuration"), 0);
    // Set before the click, so that the save stays open for the rest of the test.
    configServer.noReplyTo("setConfig");
    ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7400")));
    dialog->okButton()->click();
    ASSERT_FALSE(dialog->isVisible());
    // The save is on its way once the dialog hides, but the test may go on only when the server
    // has received it.
    ASSERT_TRUE(waitGui([&] { return configServer.onceCount("setConfig") == 1; }, WAIT_MS));
  }

  /// Waits for the server's copy of the value.
  bool waitServerValue(const char *section, const char *param, const std::string &value)
  {
    // Compares text with text: the server keeps the value as a string, so a number is passed as
    // "8000".
    return waitGui([&] { return configServer.value(section, param) == value; }, WAIT_MS);
  }

  // The dialog is declared last and so would be the first of these to go, ahead of the server and
  // the folder it uses.
  TestIconFolders icons;
  TempDir dir{"config-dialog"};
  ConfigServingRobotServer configServer;
  OvQConfigData *data = nullptr; // the toolkit's
  OvQConfigUserPrefs *prefs = nullptr;
  std::unique_ptr<OvQConfigDialog> dialog;

private:
  QString myOldAppName;
};

TEST_F(ConfigDialogTest, OkOnAnUnmodifiedBoxAcceptsWithoutContactingTheServer)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tolvane - Robot Robbie Configuration"));
  EXPECT_TRUE(data->isEditInProgress());
  EXPECT_FALSE(dialog->resetButton()->isHidden());
  EXPECT_FALSE(dialog->applyButton()->isEnabled());
  // Requests are counted just before the click, so the ones made while connecting and opening do
  // not matter.
  const size_t requests = configServer.requests().size();

  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(data->isEditInProgress());
  // Proving that nothing is sent takes some time: a request sent by mistake gets 100 ms to reach
  // the server before the counts are compared.
  settleGui(100);
  EXPECT_EQ(configServer.saveCount(), 0u);
  EXPECT_EQ(configServer.requests().size(), requests);
}

TEST_F(ConfigDialogTest, OkOnAModifiedBoxSendsTheEditsAndClosesOnceTheServerAccepts)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("8000")));
  EXPECT_TRUE(dialog->applyButton()->isEnabled());

  dialog->okButton()->click();
  // Until the answer: waiting, with only Cancel usable.
  EXPECT_EQ(box()->statusLabel()->text(), QStringLiteral("Sending configuration to the robot server..."));
  EXPECT_TRUE(dialog->isSaving());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  EXPECT_FALSE(dialog->fileButton()->isEnabled());
  EXPECT_TRUE(dialog->cancelButton()->isEnabled());
  EXPECT_TRUE(dialog->isVisible());

  // OK closes the dialog only on the server's answer, unlike for an unmodified box, where it
  // closes within the click.
  ASSERT_TRUE(waitGui([&] { return !dialog->isVisible(); }, WAIT_MS));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(configServer.value("Main", "Port"), "8000");
  EXPECT_EQ(configServer.saveCount(), 1u);
  EXPECT_FALSE(box()->isModified());
}

TEST_F(ConfigDialogTest, ARefusedSaveKeepsTheDialogAndItsEditsAndTheBoxSaysWhy)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  configServer.refuseSaves("Port is taken");
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("9000")));
  dialog->okButton()->click();
  // The error box may be null until a failure needs it, so the pointer is tested first on each
  // round of the wait.
  ASSERT_TRUE(waitGui([&] { return box()->errorBox() != nullptr && box()->errorBox()->isVisible(); }, WAIT_MS));
  EXPECT_TRUE(box()->errorBox()->text().contains(QStringLiteral("The server has reported a problem with parameter Port.")));
  // Gives a late close the chance to happen before the dialog is checked to be still open.
  settleGui(100);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(box()->isModified());
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  EXPECT_TRUE(dialog->applyButton()->isEnabled());
  EXPECT_EQ(configServer.value("Main", "Port"), "7272");

  // Accepted later through Apply, the dialog stays open.
  configServer.refuseSaves("");
  dialog->applyButton()->click();
  ASSERT_TRUE(waitServerValue("Main", "Port", "9000"));
  // The server has the value before its answer is back at the dialog, so the end of the save is
  // waited for separately.
  ASSERT_TRUE(waitGui([&] { return !dialog->isSaving(); }, WAIT_MS));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(box()->isModified());
}

TEST_F(ConfigDialogTest, CancelOverEditsAsksAndNoThrowsThemAway)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  MessageScript messages;
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7900")));

  // Cancel at the question keeps the dialog and the edits.
  messages.on(SAVE_QUESTION, 2);
  dialog->cancelButton()->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(box()->isModified());
  EXPECT_TRUE(data->isEditInProgress());

  // No throws them away: the server's configuration is asked for again.
  const size_t downloads = configServer.configRequestCount();
  // Replaces the rule for button 2, which would otherwise go on answering the same question.
  messages.on(SAVE_QUESTION, 1);
  dialog->cancelButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(data->isEditInProgress());
  ASSERT_TRUE(waitGui([&] { return configServer.configRequestCount() > downloads; }, WAIT_MS));
  EXPECT_EQ(messages.texts, QStringList({SAVE_QUESTION, SAVE_QUESTION}));
  EXPECT_EQ(configServer.saveCount(), 0u);
}

TEST_F(ConfigDialogTest, ARobotThatSavesOnIdleHidesTheDialogAndAFailureShowsItAgain)
{
  ASSERT_TRUE(connectRobot(robotSectionsConfigDialog(), true));
  ASSERT_NO_FATAL_FAILURE(openDialog());
  ASSERT_TRUE(dialog->isSaveOnIdle());
  MessageScript messages;
  // The notice comes up within the click on OK, before the dialog hides; without a rule it would
  // count as unexpected.
  messages.on(QStringLiteral("when it is idle"), 0);

  // The refusal names MaxSpeed although Port is edited: the dialog has to come back for a fault in
  // any parameter, not just the edited one.
  configServer.refuseSaves("MaxSpeed too high");
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7300")));
  dialog->okButton()->click();
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts.at(0),
            QStringLiteral("Robot Robbie will update its configuration when it is idle.  In the meantime, \"Update "
                           "Pending\" will be displayed in the status bar below.\n\nIf an error occurs during the "
                           "update, then Tolvane will display the Configuration Editor again, along with an error "
                           "message."));
  EXPECT_EQ(messages.captions.at(0), CONFIG_DIALOG_APP_NAME);
  EXPECT_FALSE(dialog->isVisible());
  // The dialog was hidden by OK and nothing in the test shows it, so only the failure can bring it
  // back.
  ASSERT_TRUE(waitGui([&] { return dialog->isVisible(); }, WAIT_MS));
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(box()->errorBox() != nullptr && box()->errorBox()->isVisible());

  // An accepted save leaves the dialog hidden.
  configServer.refuseSaves("");
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7301")));
  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_TRUE(waitServerValue("Main", "Port", "7301"));
  // Hidden is also the state while the save is under way. Only after the save has ended and some
  // events have passed does it prove that success does not show the dialog.
  ASSERT_TRUE(waitGui([&] { return !data->isSaveInProgress(); }, WAIT_MS));
  settleGui(100);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConfigDialogTest, AnEditRefusedByARobotThatSavesOnIdleIsShownAgainAsUnsavedAndSentAgainByOk)
{
  ASSERT_TRUE(connectRobot(robotSectionsConfigDialog(), true));
  ASSERT_NO_FATAL_FAILURE(openDialog());
  MessageScript messages;
  messages.on(QStringLiteral("when it is idle"), 0);
  configServer.refuseSaves("Port is taken");
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7300")));
  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_TRUE(waitGui([&] { return dialog->isVisible(); }, WAIT_MS));
  settleGui(100);
  // A refused save counts as a save too, which is why the count is 2 further down, after the
  // second OK.
  EXPECT_EQ(configServer.saveCount(), 1u);
  EXPECT_EQ(configServer.value("Main", "Port"), "7272");

  // The table shows the refused value as an edit, not as the robot's.
  const int row = box()->table()->findRow(QStringLiteral("Port"), QString());
  ASSERT_GE(row, 0);
  EXPECT_EQ(valueText(*box(), QStringLiteral("Port")), QStringLiteral("7300"));
  // OK took the value out of the table into the save, so after the refusal the row has to be
  // marked again. Without the mark, 7300 would pass for the robot's value, although the robot
  // still has 7272, and could not be sent again.
  EXPECT_TRUE(box()->table()->isRowModified(row));
  EXPECT_TRUE(box()->isModified());
  EXPECT_TRUE(dialog->applyButton()->isEnabled());

  // Cancel asks before dropping the edit; Cancel at the question keeps it.
  messages.on(SAVE_QUESTION, 2);
  dialog->cancelButton()->click();
  EXPECT_EQ(messages.count(SAVE_QUESTION), 1);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(box()->isModified());

  // OK sends the edit again; this time the robot takes it.
  configServer.refuseSaves("");
  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  // The refused save was the first, so a count of 2 shows that OK sent the edit again rather than
  // just closing.
  ASSERT_TRUE(waitGui([&] { return configServer.saveCount() == 2u; }, WAIT_MS));
  ASSERT_TRUE(waitServerValue("Main", "Port", "7300"));
  ASSERT_TRUE(waitGui([&] { return !data->isSaveInProgress(); }, WAIT_MS));
  settleGui(100);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(box()->isModified());
  // One notice for each of the two clicks on OK.
  EXPECT_EQ(messages.count(QStringLiteral("when it is idle")), 2);
}

// The table still shows the edits when the dialog shows again: they stay
// edits, which Apply and OK send.
TEST_F(ConfigDialogTest, ShownAgainTheDialogKeepsTheEditsItHoldsAsEdits)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7500")));
  // Hiding directly goes past OK and Cancel, so the edits are neither sent nor thrown away.
  dialog->hide();
  dialog->show();
  EXPECT_TRUE(box()->isModified());
  EXPECT_TRUE(dialog->applyButton()->isEnabled());
  dialog->applyButton()->click();
  EXPECT_TRUE(waitServerValue("Main", "Port", "7500"));
}

// Edits that went out with OK to a robot that saves on idle are edits no
// more when the dialog shows again before the robot answers.
TEST_F(ConfigDialogTest, ShownAgainBeforeAnIdleSaveIsAnsweredTheSentEditsAreNoEdits)
{
  std::optional<MessageScript> messages;
  ASSERT_NO_FATAL_FAILURE(sendOkUnansweredToIdleSaver(messages));

  // The save is still unanswered here, so the notice about the previous changes comes up within
  // show and is answered by the helper's second rule.
  dialog->show();
  EXPECT_FALSE(box()->isModified());
  EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

TEST_F(ConfigDialogTest, ShowingTheDialogOfARobotStillToSaveOnIdleWarnsFirst)
{
  std::optional<MessageScript> messages;
  ASSERT_NO_FATAL_FAILURE(sendOkUnansweredToIdleSaver(messages));
  // Makes sure the save is still open, as the warning is due only then.
  ASSERT_TRUE(data->isSaveInProgress());

  dialog->show();
  EXPECT_TRUE(dialog->isVisible());
  // The warning is answered inside show, so it is already recorded when show returns.
  EXPECT_EQ(messages->count(QStringLiteral("Robot Robbie has not yet updated its configuration with the previous "
                                          "changes.  It will do so once it becomes idle.")),
            1);
}

TEST_F(ConfigDialogTest, ARobotSwitchWithEditsAsksAndSwitchesOnlyOnceTheSaveIsAnswered)
{
  ASSERT_TRUE(connectRobot());
  // The other robot has to exist before it is made the current one. It has no configuration, which
  // is why the dialog's data is null after the switch.
  TestNetworkedRobot other(ROBOT_ID + 1);
  // Sets the starting point, so that the later change of the current robot is a switch away from
  // the one shown.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(openDialog(true));
  MessageScript messages;
  messages.on(SAVE_QUESTION, 0);
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7600")));

  // The question is asked and answered within this call. Button 0 sends the edits, and the dialog
  // stays with the old robot because a refusal would have to be shown against that robot's table.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
  EXPECT_EQ(messages.texts, QStringList{SAVE_QUESTION});
  EXPECT_EQ(messages.captions, QStringList{CONFIG_DIALOG_APP_NAME});
  // The save went out; the switch waits for its answer on a timer.
  EXPECT_EQ(dialog->robotId(), ROBOT_ID);
  EXPECT_TRUE(dialog->isSwitchPending());
  EXPECT_EQ(dialog->pendingRobotId(), ROBOT_ID + 1);
  EXPECT_EQ(dialog->configData(), data);

  // The switch is tried again on a timer and goes through once the save is answered, so the server
  // already holds 7600 by then.
  ASSERT_TRUE(waitGui([&] { return dialog->robotId() == ROBOT_ID + 1; }, WAIT_MS));
  EXPECT_EQ(configServer.value("Main", "Port"), "7600");
  EXPECT_FALSE(dialog->isSwitchPending());
  EXPECT_EQ(dialog->configData(), nullptr);
  // The robot left must not stay marked as being edited, as its data lives on without the dialog.
  EXPECT_FALSE(data->isEditInProgress());
  // The retries after the save must not ask again.
  EXPECT_EQ(messages.texts.size(), 1);
}

// The table filled for the robot shown (at the first show and at each switch)
// has its cursor on the first parameter with no editor open there: an edit
// starts with the operator, who can start one as before.
TEST_F(ConfigDialogTest, ARobotSwitchOpensNoEditorByItself)
{
  ASSERT_TRUE(connectRobot());
  TestNetworkedRobot other(ROBOT_ID + 1);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(openDialog(true));
  OvQArgTable *table = box()->table();
  EXPECT_FALSE(table->isEditing());

  // Goes away and back twice, so the table is emptied and filled again repeatedly and ends on the
  // robot that has parameters.
  for (int robotId : {ROBOT_ID + 1, ROBOT_ID, ROBOT_ID + 1, ROBOT_ID})
  {
    SCOPED_TRACE(robotId);
    OvQEnv::getIt()->setCurrentRobotId(robotId);
    ASSERT_TRUE(waitGui([&] { return dialog->robotId() == robotId; }, WAIT_MS));
    // An editor could also be opened by an event still queued, so the queue is emptied before the
    // check.
    processPostedEvents();
    EXPECT_FALSE(table->isEditing());
  }
  ASSERT_TRUE(waitGui([&] { return !box()->sectionItems().isEmpty(); }, WAIT_MS));
  EXPECT_EQ(table->rowText(table->currentRow()), QStringLiteral("Port"));
  EXPECT_FALSE(table->isEditing());
  // Shows that editing still works, and that the checks above did not pass just because the table
  // takes no edits.
  EXPECT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7700")));
}

TEST_F(ConfigDialogTest, NoAtTheSwitchQuestionDropsTheEditsAndSwitchesAtOnce)
{
  ASSERT_TRUE(connectRobot());
  TestNetworkedRobot other(ROBOT_ID + 1);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(openDialog(true));
  MessageScript messages;
  messages.on(SAVE_QUESTION, 1);
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7601")));
  // With the edits dropped there is no answer to wait for, so the switch is complete when this
  // call returns.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
  EXPECT_EQ(dialog->robotId(), ROBOT_ID + 1);
  EXPECT_FALSE(dialog->isSwitchPending());
  settleGui(100);
  EXPECT_EQ(configServer.saveCount(), 0u);
}

TEST_F(ConfigDialogTest, TheLatestRobotAskedForWhileTheQuestionIsUpWins)
{
  ASSERT_TRUE(connectRobot());
  TestNetworkedRobot other(ROBOT_ID + 1);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(openDialog(true));
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7603")));
  int questions = 0;
  MessageBoxAnswers answers;
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *question) {
    ++questions;
    // Back to the robot shown before the operator answers "No".
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
    question->button(1)->click();
  });
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
  // The switch back is put off to the next retry; once it has been taken
  // no further question comes.
  EXPECT_TRUE(waitGui([&] { return !dialog->isSwitchPending(); }, WAIT_MS));
  // Three retry intervals leave time for a forgotten retry to fire, ask a second question or still
  // switch.
  settleGui(3 * OvQConfigDialog::SWITCH_RETRY_MSECS);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(dialog->robotId(), ROBOT_ID);
  EXPECT_FALSE(dialog->isSwitchPending());
  EXPECT_EQ(dialog->configData(), data);
  // The answer "No" drops the edits even though the dialog ends on the robot it started with.
  EXPECT_FALSE(box()->isModified());
}

/// A switch put off for a save that is never answered.
class ConfigDialogUnansweredSaveTest : public ConfigDialogTest
{
protected:
  // Leaves the dialog on ROBOT_ID with a switch to ROBOT_ID + 1 pending and the save received but
  // unanswered. Each test then resolves that state in its own way.
  void startUnansweredSwitch()
  {
    ASSERT_TRUE(connectRobot());
    other = std::make_unique<TestNetworkedRobot>(ROBOT_ID + 1);
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
    ASSERT_NO_FATAL_FAILURE(openDialog(true));
    messages.on(SAVE_QUESTION, 0);
    // Has to come before the switch, which sends the save as soon as the question is answered.
    configServer.noReplyTo("setConfig");
    ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("7602")));
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
    ASSERT_TRUE(waitGui([&] { return configServer.onceCount("setConfig") == 1; }, WAIT_MS));
    // The GUI thread goes on serving events while the switch waits.
    settleGui(3 * OvQConfigDialog::SWITCH_RETRY_MSECS);
    ASSERT_EQ(dialog->robotId(), ROBOT_ID);
    ASSERT_TRUE(dialog->isSwitchPending());
  }

  // The dialog goes first, as it may be showing either robot; then the second robot, then the
  // toolkit in the base class. The base class resets the dialog again, which does nothing on an
  // empty pointer.
  void TearDown() override
  {
    dialog.reset();
    other.reset();
    ConfigDialogTest::TearDown();
  }

  // A member rather than a local, so that its rules are in force during the helper, the test and
  // the teardown of the dialog.
  MessageScript messages;
  std::unique_ptr<TestNetworkedRobot> other;
};

// The robot left can no longer answer the save: whether it took the edits
// is unknown, so the operator is told before the switch goes on and may
// keep them in a local file.
TEST_F(ConfigDialogUnansweredSaveTest, APutOffSwitchGoesOnOnceTheConnectionIsLost)
{
  ASSERT_NO_FATAL_FAILURE(startUnansweredSwitch());
  // Button 1 declines the local copy, so no file chooser has to be answered.
  messages.on(LOST_EDITS_OFFER, 1);
  configServer.closeClient();
  // The retry timer notices the lost connection; no further call from the test is needed.
  ASSERT_TRUE(waitGui([&] { return dialog->robotId() == ROBOT_ID + 1; }, WAIT_MS));
  EXPECT_FALSE(dialog->isSwitchPending());
  EXPECT_FALSE(dialog->isSaving());
  // The save was never answered, so the buttons it had disabled have to be enabled by giving it
  // up.
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  EXPECT_EQ(messages.count(QStringLiteral("The connection to robot Robbie has been lost, so your changes to its "
                                          "configuration have not been saved on the robot.\n\nSave a local copy "
                                          "of your changes?")),
            1);
}

TEST_F(ConfigDialogUnansweredSaveTest, APutOffSwitchGoesOnOnceTheRobotIsGone)
{
  ASSERT_NO_FATAL_FAILURE(startUnansweredSwitch());
  messages.on(LOST_EDITS_OFFER, 1);
  // Here the robot itself disappears, not just its connection, so the dialog has to finish the
  // switch without relying on the old robot's data.
  unregisterToolkit();
  ASSERT_TRUE(waitGui([&] { return dialog->robotId() == ROBOT_ID + 1; }, WAIT_MS));
  EXPECT_FALSE(dialog->isSwitchPending());
  EXPECT_EQ(messages.count(LOST_EDITS_OFFER), 1);
}

TEST_F(ConfigDialogUnansweredSaveTest, SwitchingBackToTheRobotShownDropsThePutOffSwitch)
{
  ASSERT_NO_FATAL_FAILURE(startUnansweredSwitch());
  // Naming the robot already shown cancels the pending switch within the call, although the save
  // is still open.
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  EXPECT_FALSE(dialog->isSwitchPending());
  settleGui(3 * OvQConfigDialog::SWITCH_RETRY_MSECS);
  EXPECT_EQ(dialog->robotId(), ROBOT_ID);
}

TEST_F(ConfigDialogTest, SavingAndLoadingAFileAndResettingToDefaultsWorkEndToEnd)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  MessageScript messages;
  // The spies are connected before any action is triggered, so no completion is missed and each
  // count starts at 0.
  QSignalSpy saved(data, &OvQConfigData::saveToFileComplete);
  QSignalSpy loaded(data, &OvQConfigData::loadFromFileComplete);
  QSignalSpy reset(data, &OvQConfigData::resetToDefaultComplete);

  // Saving the Motion section only.
  {
    // The answers hold for this block only: the choosers run inside trigger, so their captions and
    // offers can be read right after it, and the load below gets answers of its own.
    DirDialogAnswers files(DirDialogAnswers::typeAndAccept(QStringLiteral("motion.cfg")));
    ConfigSectionDialogAnswers sections(ConfigSectionDialogAnswers::chooseOnly({QStringLiteral("Motion")}));
    dialog->saveAction()->trigger();
    EXPECT_EQ(files.captions(), QStringList{QStringLiteral("Tolvane - Save Configuration")});
    EXPECT_EQ(sections.captions(), QStringList{QStringLiteral("Tolvane - Save Sections")});
    EXPECT_EQ(sections.offered().value(0), QStringList({"Main", "Motion"}));
  }
  ASSERT_TRUE(waitGui([&] { return saved.count() == 1; }, WAIT_MS));
  // The first argument of the signal tells whether the file was written.
  EXPECT_TRUE(saved.at(0).at(0).toBool());
  const std::string motionFile = readFileText(dir.path() + "/motion.cfg");
  EXPECT_EQ(fileValue(motionFile, "MaxSpeed"), "750") << motionFile;
  // Port belongs to Main, which was not chosen, so the file must not contain it.
  EXPECT_EQ(fileValue(motionFile, "Port"), "") << motionFile;
  EXPECT_EQ(prefs->getSections(OvQConfigUserPrefs::ourSectionsToSaveKey), QStringList{QStringLiteral("Motion")});
  EXPECT_EQ(box()->statusLabel()->text(), QString());

  // Loading the file changed by hand: the box takes it as an edit.
  std::string changed = motionFile;
  // 640 is neither the served 750 nor the default 500, so finding it in the table proves that it
  // came from the file.
  changed.replace(changed.find("750"), 3, "640");
  ASSERT_TRUE(writeFileText(dir.path() + "/motion.cfg", changed));
  messages.on(QStringLiteral("has been loaded from the file"), 0);
  {
    DirDialogAnswers files(DirDialogAnswers::typeAndAccept(QStringLiteral("motion.cfg")));
    ConfigSectionDialogAnswers sections(ConfigSectionDialogAnswers::clickOk());
    dialog->loadAction()->trigger();
    EXPECT_EQ(files.captions(), QStringList{QStringLiteral("Tolvane - Load Configuration")});
    // The file holds Motion alone, so only that section is offered, although the robot has two.
    EXPECT_EQ(sections.offered().value(0), QStringList{QStringLiteral("Motion")});
  }
  ASSERT_TRUE(waitGui([&] { return loaded.count() == 1; }, WAIT_MS));
  EXPECT_TRUE(loaded.at(0).at(0).toBool());
  EXPECT_EQ(messages.count(QStringLiteral("<p><nobr>The configuration data has been loaded from the file.</nobr></p>")),
            1);
  EXPECT_TRUE(box()->isModified());
  EXPECT_EQ(valueText(*box(), QStringLiteral("MaxSpeed")), QStringLiteral("640"));

  // Resetting everything over the loaded edit asks first.
  messages.on(QStringLiteral("Resetting the data to default values will"), 0);
  messages.on(QStringLiteral("have been reset to their default values"), 0);
  dialog->resetAllAction()->trigger();
  ASSERT_TRUE(waitGui([&] { return reset.count() == 1; }, WAIT_MS));
  EXPECT_EQ(messages.count(QStringLiteral("All configuration parameters have been reset to their default values.")), 1);
  EXPECT_EQ(valueText(*box(), QStringLiteral("MaxSpeed")), QStringLiteral("500"));
  EXPECT_EQ(valueText(*box(), QStringLiteral("Port")), QStringLiteral("7000"));
  // The defaults are in the user's copy only; the robot has 750 and 7272 until they are sent, so
  // they count as edits.
  EXPECT_TRUE(box()->isModified());

  // OK sends the defaults.
  dialog->okButton()->click();
  ASSERT_TRUE(waitServerValue("Motion", "MaxSpeed", "500"));
  ASSERT_TRUE(waitGui([&] { return !dialog->isVisible(); }, WAIT_MS));
  EXPECT_EQ(configServer.value("Main", "Port"), "7000");
}

TEST_F(ConfigDialogTest, TheResetMenuNamesTheSectionAndTheNoticeEscapesIt)
{
  std::vector<Section> sections = robotSectionsConfigDialog();
  // The name has both characters that need care: "&" marks a shortcut in a menu text, and "<"
  // starts a tag in rich text.
  sections.push_back({"Drive & <i>Steer</i>", "", {intParam("Gain", 3, 0, "", 2)}});
  ASSERT_TRUE(connectRobot(sections));
  ASSERT_NO_FATAL_FAILURE(openDialog());
  // The first section in name order is chosen first.
  ASSERT_EQ(box()->getSectionName(), QStringLiteral("Drive & <i>Steer</i>"));
  // The menu is not opened in the test, so its preparation is called directly after each change of
  // section.
  dialog->handleResetAboutToShow();
  // In an action's text a single "&" would vanish and underline the next character, so it is
  // doubled. The tags stay as they are, since menus show plain text.
  EXPECT_EQ(dialog->resetSectionAction()->text(), QStringLiteral("Section \"Drive && <i>Steer</i>\""));
  // Motion has nothing at Basic, so the list is the new section and then Main, which is row 1.
  box()->sectionListBox()->setCurrentRow(1);
  dialog->handleResetAboutToShow();
  EXPECT_EQ(dialog->resetSectionAction()->text(), QStringLiteral("Section \"Main\""));
  box()->sectionListBox()->setCurrentRow(0);

  MessageScript messages;
  messages.on(QStringLiteral("have been reset"), 0);
  QSignalSpy reset(data, &OvQConfigData::resetToDefaultComplete);
  dialog->resetSectionAction()->trigger();
  ASSERT_TRUE(waitGui([&] { return reset.count() == 1; }, WAIT_MS));
  // The server gets the name unchanged, without the doubling or the escapes used for display.
  EXPECT_EQ(configServer.defaultsRequests().back(), "Drive & <i>Steer</i>");
  ASSERT_EQ(messages.texts.size(), 1);
  // The notice is rich text because of its own tags, so the name inside it is escaped; otherwise
  // "Steer" would turn italic.
  EXPECT_TRUE(messages.texts.at(0).startsWith(
    QStringLiteral("<p><nobr>The parameters in Drive &amp; &lt;i&gt;Steer&lt;/i&gt; have been reset")))
    << messages.texts.at(0).toStdString();
  EXPECT_EQ(valueText(*box(), QStringLiteral("Gain")), QStringLiteral("2"));
}

TEST_F(ConfigDialogTest, AServerChangeUnderEditsKeepsALocalCopyAndReportsOneThatWasNotWritten)
{
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  // The server can send the notice only to a client that has asked for it, so the request has to
  // be in before notifyConfigUpdated.
  ASSERT_TRUE(configServer.isRequesting("configUpdated") ||
              waitGui([&] { return configServer.isRequesting("configUpdated"); }, WAIT_MS));
  MessageScript messages;
  // The two rules do not overlap although the texts look alike: this one has a capital "Save", the
  // retry question has "save", and the comparison is case-sensitive.
  const QString localCopyQuestion = QStringLiteral("Save a local copy?");
  messages.on(localCopyQuestion, 0);
  messages.on(QStringLiteral("Try again to save a local copy?"), 0);

  // The first chooser is cancelled: reported, and the second one writes.
  int choosers = 0;
  DirDialogAnswers files([&](OvQDirDialog *chooser) {
    // The first chooser gets no name, which counts as no file chosen. Answering the retry question
    // with button 0 brings up the second one, where the name is typed.
    if (++choosers == 2)
      DirDialogAnswers::typeAndAccept(QStringLiteral("local.cfg"))(chooser);
  });
  // An edit only the table holds yet.
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("8123")));
  configServer.setValue("Main", "Port", "7777");
  configServer.notifyConfigUpdated();
  // The download waits until the operator is done with the local copy, so the new value in the
  // table marks the end of the whole exchange.
  ASSERT_TRUE(waitGui([&] { return valueText(*box(), QStringLiteral("Port")) == QStringLiteral("7777"); }, WAIT_MS));
  EXPECT_FALSE(box()->isModified());
  EXPECT_EQ(choosers, 2);
  ASSERT_EQ(messages.texts.size(), 2);
  EXPECT_EQ(messages.texts.at(0),
            QStringLiteral("The robot's configuration has been modified on the server and is about to be "
                           "downloaded.\n\nThis will overwrite your changes.  Save a local copy?"));
  EXPECT_EQ(messages.captions.at(0), QStringLiteral("Tolvane - Configuration Changed"));
  EXPECT_EQ(messages.texts.at(1),
            QStringLiteral("No file was chosen, so no local copy of your changes was saved.\n\nThe robot's "
                           "configuration is about to overwrite your changes.  Try again to save a local copy?"));
  const std::string localCopy = readFileText(dir.path() + "/local.cfg");
  // The file has 8123, which had only been typed into the table, so the table was written back
  // before the copy was made.
  EXPECT_EQ(fileValue(localCopy, "Port"), "8123") << localCopy;

  // A copy that cannot be written (the name is a folder's) is reported too;
  // giving up lets the server's configuration in.
  ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("afolder")));
  // Clears the record so that the indexes below start at 0 for the second change.
  messages.texts.clear();
  messages.on(QStringLiteral("already exists"), 0);
  // Replaces the earlier answer: button 1 gives up, and without it the question would come back
  // after each failed attempt.
  messages.on(QStringLiteral("Try again to save a local copy?"), 1);
  // The counting answer is replaced as well; from here each chooser gets the folder's name.
  files.setAnswer(DirDialogAnswers::typeAndAccept(QStringLiteral("afolder")));
  ASSERT_TRUE(editValue(*box(), QStringLiteral("Port"), QStringLiteral("8124")));
  configServer.setValue("Main", "Port", "7778");
  configServer.notifyConfigUpdated();
  ASSERT_TRUE(waitGui([&] { return valueText(*box(), QStringLiteral("Port")) == QStringLiteral("7778"); }, WAIT_MS));
  // Three boxes in order: the question about a copy, the question about overwriting and the report
  // of the failed write.
  ASSERT_EQ(messages.texts.size(), 3);
  EXPECT_EQ(messages.texts.at(1), folder() + QStringLiteral("afolder already exists.\n\nOverwrite the file?\n"));
  EXPECT_TRUE(messages.texts.at(2).startsWith(QStringLiteral("The local copy of your changes could not be written to ") +
                                              folder() + QStringLiteral("afolder.")))
    << messages.texts.at(2).toStdString();
}

TEST_F(ConfigDialogTest, ADialogWithoutARobotOrDefaultsOffersWhatItCan)
{
  {
    // The dialog reports a missing robot as a logged message and carries on, so the capture can
    // count the messages.
    QtMessageCapture capture;
    OvQConfigDialog unbound(0);
    EXPECT_EQ(unbound.robotId(), 0);
    EXPECT_TRUE(unbound.windowTitle().isEmpty() || unbound.windowTitle() == QApplication::applicationDisplayName());
    EXPECT_TRUE(unbound.okButton()->isEnabled());
    EXPECT_TRUE(unbound.fileButton()->isEnabled());
    unbound.handleResetAboutToShow();
    // Without a section to name, the action keeps a general text.
    EXPECT_EQ(unbound.resetSectionAction()->text(), QStringLiteral("This Section"));
    unbound.handleFileActivated(0);
    unbound.handleResetActivated(3);
    // One message from each of the two handlers; preparing the menu adds none.
    EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"(myConfigBox != NULL) && (myConfigDataPtr)\"")), 2);
  }
  // The last argument makes a server that offers no defaults, so there is nothing to reset to and
  // the button is hidden.
  ASSERT_TRUE(connectRobot(robotSectionsConfigDialog(), false, false));
  ASSERT_NO_FATAL_FAILURE(openDialog());
  EXPECT_TRUE(dialog->resetButton()->isHidden());
}

// The editor open while the operator picks a robot whose server offers no
// configuration: it says so, OK and Cancel close it (as does the window's
// close at quit), and none of it is a fault. Back on a robot with a
// configuration, its sections show again.
TEST_F(ConfigDialogTest, ARobotWithoutConfigurationIsSaidSoAndOkAndCancelClose)
{
  ASSERT_TRUE(connectRobot());
  TestNetworkedRobot other(ROBOT_ID + 1);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  ASSERT_NO_FATAL_FAILURE(openDialog(true));
  const QString noConfiguration = QStringLiteral("Robot %1 has no configuration to edit.").arg(other.robotName());

  QtMessageCapture capture;
  // Each way of closing runs against the same state; the loop below shows the dialog again before
  // each one.
  const std::vector<std::pair<const char *, std::function<void()>>> closings = {
    {"OK", [&] { dialog->okButton()->click(); }},
    {"Cancel", [&] { dialog->cancelButton()->click(); }},
    {"the window's close", [&] { dialog->close(); }},
  };
  for (const auto &closing : closings)
  {
    SCOPED_TRACE(closing.first);
    // Only the first pass really switches. In the later ones the other robot is already the
    // current one, and show has to bring up the same message and buttons again.
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID + 1);
    dialog->show();
    ASSERT_EQ(dialog->robotId(), ROBOT_ID + 1);
    // There is no data behind the dialog now, so OK has nothing to save and must still close.
    EXPECT_EQ(dialog->configData(), nullptr);
    EXPECT_TRUE(box()->sectionItems().isEmpty());
    EXPECT_EQ(box()->statusLabel()->text(), noConfiguration);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tolvane - Robot %1 Configuration").arg(other.robotName()));
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    EXPECT_FALSE(dialog->fileButton()->isEnabled());

    closing.second();
    EXPECT_FALSE(dialog->isVisible());
  }
  // The capture covers all three rounds, so one check afterwards is enough.
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT"))) << capture.messages().join('\n').toStdString();

  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  dialog->show();
  ASSERT_TRUE(waitGui([&] { return !box()->sectionItems().isEmpty(); }, WAIT_MS));
  EXPECT_TRUE(box()->statusLabel()->text().isEmpty());
  // The same data object as before: the robot stayed connected, and the dialog just takes its data
  // up again.
  EXPECT_EQ(dialog->configData(), data);
}

TEST_F(ConfigDialogTest, SettingsAreStoredFromTheSecondHideOnWhenRestoringWasOff)
{
  ASSERT_TRUE(connectRobot());
  prefs->setRestoreDialogSettings(false);
  ASSERT_NO_FATAL_FAILURE(openDialog());
  dialog->resize(720, 520);
  // With restoring off, the first hide stores no size; it only turns restoring on for the next
  // time.
  dialog->hide();
  EXPECT_TRUE(prefs->isRestoreDialogSettings());
  EXPECT_NE(prefs->getWidth(), 720);

  dialog->show();
  box()->handlePriorityActivated(1);
  // At level 1 the list holds Main and Motion, so row 1 is Motion.
  box()->sectionListBox()->setCurrentRow(1);
  dialog->hide();
  EXPECT_EQ(prefs->getWidth(), 720);
  EXPECT_EQ(prefs->getHeight(), 520);
  EXPECT_EQ(prefs->getSection(), QStringLiteral("Motion"));
  EXPECT_EQ(static_cast<int>(prefs->getPriority()), 1);
}

TEST_F(ConfigDialogTest, ScreenshotOfTheFilledDialogShowsEveryPartUnclipped)
{
  // The comments are set before connecting, as the dialog shows what the first download brought.
  configServer.setComment("Main", "The robot's name and the port it serves on.");
  configServer.setComment("Motion", "How fast the robot may drive.");
  ASSERT_TRUE(connectRobot());
  ASSERT_NO_FATAL_FAILURE(openDialog());
  // setCurrentIndex alone does not run the handler, so the level is passed on by the next call.
  // Level 1 puts Motion in the list as well.
  box()->priorityCombo()->setCurrentIndex(1);
  box()->handlePriorityActivated(1);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->grab().save(QStringLiteral("/tmp/configdialog.png")));
  // Every button lies inside the dialog at its full size, and the bars sit
  // below the box.
  const QRect inside = dialog->rect();
  for (OvQPushButton *button : {dialog->okButton(), dialog->cancelButton(), dialog->applyButton(),
                                dialog->fileButton(), dialog->resetButton()})
  {
    // A button's own position is relative to its parent widget, so it is mapped to the dialog
    // before the comparison with the dialog's rectangle.
    const QRect where(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(inside.contains(where)) << button->text().toStdString();
    // A button narrower than its size hint would cut off its text even when it lies inside the
    // dialog.
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    EXPECT_GE(where.top(), box()->geometry().bottom()) << button->text().toStdString();
  }
  // The list fits its sections and leaves the table room for its columns.
  EXPECT_LT(box()->sectionListBox()->width(), box()->table()->width());
  // A maximum of 0 means there is nothing to scroll to, so the columns fit in the visible width.
  EXPECT_EQ(box()->table()->horizontalScrollBar()->maximum(), 0);
}
} // namespace
