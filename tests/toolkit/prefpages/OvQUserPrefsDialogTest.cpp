/*
 * Checks the tabbed preferences dialog: which flag makes which page, how pages are verified when
 * left or accepted, and what OK, Cancel and Reset... do. Edits stay in the pages' working copies
 * until OK, which verifies all pages before it saves any; Cancel loads the live values back.
 * Reset... shows defaults at once, but the global part, hidden messages and the current server,
 * only becomes pending and is carried out by OK or dropped by Cancel. The advanced interval dialog
 * adds one more stage, since accepting it reaches just the working copy of the communication page.
 * Tests share process-wide preferences, which the fixture prepares and restores.
 */
#include "OvQCheckBox.h"
#include "OvQClientRobotAdvancedPrefsBox.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQLoginInfoBox.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQStringHistoryUserPrefs.h"
#include "OvQTable.h"
#include "OvQUserPrefsDialog.h"
#include "OvQUserPrefsSingleDialog.h"

#include "MessageBoxAnswers.h"
#include "PrefsTestStore.h"
#include "TestNetworkedRobot.h"
#include "TestPrefsPage.h"

#include "LayoutFaults.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>

namespace {

constexpr int USER_PREFS_DIALOG_ROBOT_ID = 4712;
const QString USER_PREFS_DIALOG_GROUP = QStringLiteral("/DialogTest");
// Names a stored "do not show again" entry. Whether it survives tells the tests if a global reset
// was carried out.
const QString MESSAGE_KEY = QStringLiteral("dialogTestMessage");

// Returns the tab texts from left to right, with the mnemonic ampersands still in them.
QStringList tabLabels(OvQUserPrefsDialog &dialog)
{
  QStringList labels;
  for (int i = 0; i < dialog.tabWidget()->count(); ++i)
    labels << dialog.tabWidget()->tabText(i);
  return labels;
}

// Finds the row by the text of its name column rather than by a fixed index, so the tests do not
// depend on the order of the rows. Rows without a name item are skipped, and -1 means not found.
int rowOfUserPrefsDialog(OvQClientRobotAdvancedPrefsBox *box, const QString &dataName)
{
  for (int row = 0; row < box->table()->rowCount(); ++row)
  {
    QTableWidgetItem *name = box->table()->item(row, OvQClientRobotAdvancedPrefsBox::COL_NAME);
    if (name != nullptr && name->text() == dataName)
      return row;
  }
  return -1;
}

// Returns null when the data name has no row. The tests look the cell up again for each use
// instead of keeping the pointer across a reset or a cancel, which show the values anew.
QTableWidgetItem *intervalCell(OvQClientRobotAdvancedPrefsBox *box, const QString &dataName)
{
  const int row = rowOfUserPrefsDialog(box, dataName);
  return row < 0 ? nullptr : box->table()->item(row, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL);
}

/// Runs the advanced dialog of the page and leaves it at once (Cancel), so
/// that the advanced page exists.
void openAdvanced(OvQClientRobotPrefsBox *page)
{
  // The timer has to be set before the click: click() does not return while the modal dialog runs,
  // and the dialog's own event loop is what fires the timer.
  QTimer::singleShot(0, []() {
    if (QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  page->advancedButton()->click();
}

// Provides a connected test robot, a known current server and a hidden message. Server preferences
// belong to the shared environment, so they are copied first and put back at the end.
class UserPrefsDialogTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myRobot = std::make_unique<TestNetworkedRobot>(
      USER_PREFS_DIALOG_ROBOT_ID, QSet<QString>{QStringLiteral("robotData"), QStringLiteral("locData")});
    OvQRobotServerUserPrefs *servers = OvQEnv::getIt()->getRobotServerUserPrefs();
    // The copy is taken before the next line changes the current server, so that TearDown()
    // restores what was there before the test.
    myServersCopy.reset(servers->clone());
    // A non-empty server makes a global reset visible, because the reset empties it.
    servers->setCurrent(QStringLiteral("keptServer"));
    hideMessage();
  }
  void TearDown() override
  {
    // The shared server preferences are restored while the robot and the test store still exist.
    OvQEnv::getIt()->getRobotServerUserPrefs()->setPrefs(myServersCopy.get());
    myRobot.reset();
    PrefsStoreTest::TearDown();
  }

  /// The operator asked not to see the message again.
  void hideMessage()
  {
    auto settings = openNative();
    // A stored false hides the message. After a global reset isMessageShown() gives true again.
    settings->setValue(QStringLiteral("Messages/") + MESSAGE_KEY, false);
  }
  bool isMessageShown() { return OvQOptionalMessageBox::isShowMessage(MESSAGE_KEY); }
  QString currentServer() { return OvQEnv::getIt()->getRobotServerUserPrefs()->getCurrent(); }
  OvQClientRobotUserPrefs *live() { return TestNetworkedRobot::livePrefs(); }

  // Finds the communication page by its class, wherever its tab is. Returns null when the dialog
  // was made without flag 8.
  OvQClientRobotPrefsBox *commPage(OvQUserPrefsDialog &dialog)
  {
    for (OvQUserPrefsBox *box : dialog.prefsBoxes())
    {
      if (auto *page = qobject_cast<OvQClientRobotPrefsBox *>(box))
        return page;
    }
    return nullptr;
  }

  std::unique_ptr<TestNetworkedRobot> myRobot;
  std::unique_ptr<OvQUserPrefs> myServersCopy;
};

} // namespace

TEST_F(UserPrefsDialogTest, FlagsChooseThePages)
{
  {
    OvQUserPrefsDialog dialog(QStringLiteral("Tolvane - Preferences"), nullptr, "prefsDlg");
    EXPECT_EQ(QStringLiteral("Tolvane - Preferences"), dialog.windowTitle());
    // No flags are passed, so the dialog starts without pages; such a dialog is filled through
    // addPrefsBox().
    EXPECT_EQ(0, dialog.tabWidget()->count());
    EXPECT_EQ(600, dialog.width());
    EXPECT_EQ(QStringLiteral("Reset..."), dialog.resetButton()->text());
    EXPECT_EQ(QStringLiteral("OK"), dialog.okButton()->text());
    EXPECT_EQ(QStringLiteral("Cancel"), dialog.cancelButton()->text());
  }
  {
    // Flag 8 alone makes the communication page, which many of the tests below build on.
    OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
    EXPECT_EQ(QStringList{QStringLiteral("&Comm")}, tabLabels(dialog));
  }
  {
    // Bits other than 1, 2, 8 and 16 make nothing.
    OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 4 | 32 | 64);
    EXPECT_EQ(0, dialog.tabWidget()->count());
  }
}

TEST_F(UserPrefsDialogTest, AllFlagPagesComeInTheirOrder)
{
  // 27 is 1 + 2 + 8 + 16, so all four flag pages are made. The tab order is fixed and does not
  // follow the bit values: the page of flag 8 comes first.
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 27);
  EXPECT_EQ((QStringList{QStringLiteral("&Comm"), QStringLiteral("Computer ID"),
                         QStringLiteral("&Joystick"), QStringLiteral("&Keyboard")}),
            tabLabels(dialog));
  ASSERT_EQ(4, dialog.prefsBoxes().size());
  // prefsBoxes() and the tabs have to run in parallel, with the same page at the same index.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(dialog.tabWidget()->widget(i), dialog.prefsBoxes().at(i));
}

TEST_F(UserPrefsDialogTest, AddedPagesJoinAsTabs)
{
  OvQStringHistoryUserPrefs liveHistory(USER_PREFS_DIALOG_GROUP, false);
  OvQStringHistoryUserPrefs working(USER_PREFS_DIALOG_GROUP, false);
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  {
    QtMessageCapture capture;
    // A null page is reported and then ignored; the tab labels checked below contain no trace of
    // it.
    dialog.addPrefsBox(nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"prefsBox != NULL\"")));
  }
  auto *page = new TestPrefsPage(&working, &liveHistory, nullptr, QStringLiteral("&Robots"));
  dialog.addPrefsBox(page);
  EXPECT_EQ((QStringList{QStringLiteral("&Comm"), QStringLiteral("&Robots")}), tabLabels(dialog));
  EXPECT_EQ(page, dialog.prefsBoxes().last());
  // Adding a page appends its tab and leaves the first one in front.
  EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
}

TEST_F(UserPrefsDialogTest, OkVerifiesEveryPageBeforeSavingAny)
{
  OvQStringHistoryUserPrefs liveA(USER_PREFS_DIALOG_GROUP, false), workingA(USER_PREFS_DIALOG_GROUP, false);
  OvQStringHistoryUserPrefs liveB(USER_PREFS_DIALOG_GROUP, false), workingB(USER_PREFS_DIALOG_GROUP, false);
  // Braces are needed here: with parentheses the line would declare a function taking a function
  // that returns QString, not a dialog.
  OvQUserPrefsDialog dialog{QString()};
  auto *first = new TestPrefsPage(&workingA, &liveA, nullptr, QStringLiteral("A"));
  auto *second = new TestPrefsPage(&workingB, &liveB, nullptr, QStringLiteral("B"));
  dialog.addPrefsBox(first);
  dialog.addPrefsBox(second);
  workingA.setCurrent(QStringLiteral("a"));
  workingB.setCurrent(QStringLiteral("b"));

  // The invalid page is the second one on purpose. A dialog that verified and saved page by page
  // would already have saved the first before meeting the refusal.
  second->myIsValid = false;
  dialog.show();
  dialog.okButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  // No page was saved, not even the valid first one, so a refused OK never leaves a half-saved set
  // of preferences.
  EXPECT_EQ(0, first->mySaveCount);
  EXPECT_EQ(0, second->mySaveCount);
  EXPECT_EQ(QList<bool>{true}, second->myVerifyFlags);
  EXPECT_TRUE(liveA.getCurrent().isEmpty());

  second->myIsValid = true;
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_EQ(QStringLiteral("a"), liveA.getCurrent());
  EXPECT_EQ(QStringLiteral("b"), liveB.getCurrent());
}

TEST_F(UserPrefsDialogTest, CancelRestoresEveryWorkingCopy)
{
  OvQStringHistoryUserPrefs liveA(USER_PREFS_DIALOG_GROUP, false), workingA(USER_PREFS_DIALOG_GROUP, false);
  liveA.setCurrent(QStringLiteral("live"));
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  auto *page = new TestPrefsPage(&workingA, &liveA);
  dialog.addPrefsBox(page);
  workingA.setCurrent(QStringLiteral("edited"));
  OvQClientRobotPrefsBox *comm = commPage(dialog);
  ASSERT_NE(nullptr, comm);
  const bool wasTcpOnly = live()->isTcpOnly();
  // The opposite of the live value is chosen, so the box is really edited whatever the setting was
  // at the start.
  comm->tcpOnlyCheckBox()->setChecked(!wasTcpOnly);

  dialog.show();
  dialog.cancelButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Rejected, dialog.result());
  EXPECT_EQ(QStringLiteral("live"), workingA.getCurrent());
  EXPECT_EQ(wasTcpOnly, comm->tcpOnlyCheckBox()->isChecked());
  // Cancel has to undo the edit in the check box and in the page's working copy, while the live
  // object must never have seen it.
  EXPECT_EQ(wasTcpOnly, comm->getClientRobotUserPrefs()->isTcpOnly());
  EXPECT_EQ(wasTcpOnly, live()->isTcpOnly());
  EXPECT_EQ(0, page->mySaveCount);
}

TEST_F(UserPrefsDialogTest, LeavingAnInvalidPageBringsItBack)
{
  OvQStringHistoryUserPrefs liveA(USER_PREFS_DIALOG_GROUP, false), workingA(USER_PREFS_DIALOG_GROUP, false);
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  auto *page = new TestPrefsPage(&workingA, &liveA);
  dialog.addPrefsBox(page);
  OvQClientRobotPrefsBox *comm = commPage(dialog);
  // The communication page lets the operator go; a page that refuses keeps
  // the tab and tells why.
  page->myIsValid = false;
  dialog.tabWidget()->setCurrentWidget(page);
  EXPECT_EQ(page, dialog.tabWidget()->currentWidget());
  // Just the page being left is verified, so arriving on the invalid page asks it nothing.
  EXPECT_TRUE(page->myVerifyFlags.isEmpty());
  dialog.tabWidget()->setCurrentWidget(comm);
  EXPECT_EQ(page, dialog.tabWidget()->currentWidget());
  // A refused departure asks the page twice, first with false and then with true, and the tab is
  // back in front afterwards.
  EXPECT_EQ((QList<bool>{false, true}), page->myVerifyFlags);
  // Index 0 is the communication page again, reached by index instead of by widget. The second
  // attempt is refused in the same way and adds another false, true pair.
  dialog.tabWidget()->setCurrentIndex(0);
  EXPECT_EQ(page, dialog.tabWidget()->currentWidget());
  EXPECT_EQ((QList<bool>{false, true, false, true}), page->myVerifyFlags);

  page->myIsValid = true;
  dialog.tabWidget()->setCurrentIndex(0);
  EXPECT_EQ(comm, dialog.tabWidget()->currentWidget());
}

TEST_F(UserPrefsDialogTest, ResetAnsweredNoChangesNothing)
{
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  OvQClientRobotPrefsBox *comm = commPage(dialog);
  const bool wasTcpOnly = comm->tcpOnlyCheckBox()->isChecked();
  comm->tcpOnlyCheckBox()->setChecked(!wasTcpOnly);
  // Button 1 is "No", as the button list checked below shows. The answer has to be in place before
  // the click, which returns only once the question is answered.
  MessageBoxAnswers answers(1);
  dialog.resetButton()->click();
  ASSERT_EQ(1, answers.count());
  EXPECT_EQ(QStringLiteral("Tolvane - Reset Preferences"), answers.lastCaption());
  EXPECT_EQ(QStringLiteral("All preferences will be reset to their default\n"
                           "factory settings.  To save these changes,\n"
                           "press OK on the Preferences window.\n\n"
                           "Continue to reset all preferences?"),
            answers.lastText());
  EXPECT_EQ((QStringList{QStringLiteral("Yes"), QStringLiteral("No")}), answers.lastButtons());
  // The unsaved edit is still shown: declining neither loads defaults nor falls back to the live
  // value.
  EXPECT_EQ(!wasTcpOnly, comm->tcpOnlyCheckBox()->isChecked());
  EXPECT_FALSE(dialog.isGlobalResetPending());

  // A box closed without a click is no "Yes" either.
  MessageBoxAnswers closed(-1);
  dialog.resetButton()->click();
  // The closed box has to leave the edit and the pending flag just as "No" did.
  EXPECT_EQ(!wasTcpOnly, comm->tcpOnlyCheckBox()->isChecked());
  EXPECT_FALSE(dialog.isGlobalResetPending());
}

// The question of Reset..., asked over the shown dialog from its button:
// up on the screen whole, its text and both answers in sight, as the
// program's other questions are.
TEST_F(UserPrefsDialogTest, TheResetQuestionIsShownWholeOverTheDialog)
{
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QStringList faults;
  bool isShown = false;
  QSize shownSize;
  QSize wantedSize;
  // The hook runs inside the click on Reset... while the question is open. It only records what it
  // sees, and the checks follow after the click has returned.
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
    isShown = box->isVisible() && QTest::qWaitForWindowExposed(box);
    faults = layoutFaults(box);
    shownSize = box->size();
    wantedSize = box->sizeHint();
    // Answers "No", which closes the question and lets the click below return.
    box->button(1)->click();
  });
  dialog.resetButton()->click();
  // The hook refers to locals of this test, so it must be removed before they go out of scope.
  OvQMessageBox::setAnswerHook(nullptr);

  EXPECT_TRUE(isShown);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  // The box may be larger than its size hint, but not smaller, or text and buttons would have less
  // room than they ask for.
  EXPECT_GE(shownSize.width(), wantedSize.width());
  EXPECT_GE(shownSize.height(), wantedSize.height());
  EXPECT_FALSE(dialog.isGlobalResetPending());
  dialog.hide();
}

TEST_F(UserPrefsDialogTest, ResetShowsDefaultsAndCancelKeepsEverySetting)
{
  // Both settings are moved off their factory values, false and 100, so that a reset to defaults
  // can be seen.
  live()->setTcpOnly(true);
  live()->setRequestInterval(QStringLiteral("robotData"), 400);
  // Lets whatever the two setters posted be delivered before the dialog is built.
  processPostedEvents();
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  OvQClientRobotPrefsBox *comm = commPage(dialog);
  // The advanced page does not exist until its dialog has been run once, and advancedBox() is
  // needed from here on.
  openAdvanced(comm);
  OvQClientRobotAdvancedPrefsBox *advanced = comm->advancedBox();
  ASSERT_NE(nullptr, advanced);
  ASSERT_NE(nullptr, intervalCell(advanced, QStringLiteral("robotData")));
  EXPECT_EQ(QStringLiteral("400"), intervalCell(advanced, QStringLiteral("robotData"))->text());
  EXPECT_TRUE(comm->tcpOnlyCheckBox()->isChecked());

  {
    // Button 0 is "Yes".
    MessageBoxAnswers answers(0);
    dialog.resetButton()->click();
    ASSERT_EQ(1, answers.count());
  }
  // The pages show the factory values ...
  EXPECT_FALSE(comm->tcpOnlyCheckBox()->isChecked());
  EXPECT_TRUE(comm->loginInfoBox()->getServerText().isEmpty());
  // The advanced page takes part in the reset although its own dialog is closed: its cell goes
  // from 400 to the default 100.
  EXPECT_EQ(QStringLiteral("100"), intervalCell(advanced, QStringLiteral("robotData"))->text());
  // ... and nothing has changed yet.
  EXPECT_TRUE(dialog.isGlobalResetPending());
  EXPECT_TRUE(live()->isTcpOnly());
  EXPECT_EQ(400, live()->getRequestInterval(QStringLiteral("robotData")));
  EXPECT_FALSE(isMessageShown());
  EXPECT_EQ(QStringLiteral("keptServer"), currentServer());

  dialog.show();
  // Cancel has two things to undo: it drops the pending global reset and reloads the pages from
  // the live object, so the cell shows 400 again.
  dialog.cancelButton()->click();
  EXPECT_FALSE(dialog.isGlobalResetPending());
  EXPECT_FALSE(isMessageShown());
  EXPECT_EQ(QStringLiteral("keptServer"), currentServer());
  EXPECT_TRUE(live()->isTcpOnly());
  EXPECT_EQ(400, live()->getRequestInterval(QStringLiteral("robotData")));
  EXPECT_TRUE(comm->tcpOnlyCheckBox()->isChecked());
  EXPECT_EQ(QStringLiteral("400"), intervalCell(advanced, QStringLiteral("robotData"))->text());
  EXPECT_EQ(QStringLiteral("keptServer"), comm->loginInfoBox()->getServerText());

  // Pressing OK afterwards resets nothing of what the cancelled reset asked.
  dialog.show();
  // OK now saves working copies that equal the live values. Had the pending flag survived the
  // cancel, this click would bring the message back and empty the server.
  dialog.okButton()->click();
  EXPECT_FALSE(isMessageShown());
  EXPECT_EQ(QStringLiteral("keptServer"), currentServer());
  EXPECT_TRUE(live()->isTcpOnly());
}

TEST_F(UserPrefsDialogTest, ResetTakesEffectWhenOkIsPressed)
{
  live()->setTcpOnly(true);
  live()->setRequestInterval(QStringLiteral("robotData"), 400);
  processPostedEvents();
  // The advanced dialog is not opened in this test, so the interval must be reset through the
  // communication page's working copy alone.
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  {
    MessageBoxAnswers answers(0);
    dialog.resetButton()->click();
  }
  dialog.show();
  // OK carries out both parts: the pages save their defaults into the live object, and the pending
  // global reset shows the message again and clears the server. The flag is cleared, so a later OK
  // would not repeat it.
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.isGlobalResetPending());
  EXPECT_TRUE(isMessageShown());
  EXPECT_TRUE(currentServer().isEmpty());
  EXPECT_FALSE(live()->isTcpOnly());
  EXPECT_EQ(100, live()->getRequestInterval(QStringLiteral("robotData")));
}

// The dialog as the Tools menu keeps it: made once, shown, left with Cancel
// or OK and shown again. The "Robot Server" field keeps the width the page
// gives it at the first showing, whatever way the dialog was left and
// however often it comes back.
TEST_F(UserPrefsDialogTest, TheRobotServerFieldKeepsItsWidthAcrossShowingsCancelAndOk)
{
  // Pairs a way of leaving the dialog with the name that SCOPED_TRACE prints when a check fails.
  struct Leaving
  {
    const char *what;
    std::function<void(OvQUserPrefsDialog &)> leave;
  };
  const Leaving leavings[] = {
      {"Cancel", [](OvQUserPrefsDialog &dialog) { dialog.cancelButton()->click(); }},
      {"OK", [](OvQUserPrefsDialog &dialog) { dialog.okButton()->click(); }},
      {"hidden", [](OvQUserPrefsDialog &dialog) { dialog.hide(); }},
  };
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  // Starts well below the 600 pixels the dialog has by default, so the field's width comes from a
  // narrow layout.
  dialog.resize(300, 300);
  OvQClientRobotPrefsBox *comm = commPage(dialog);
  ASSERT_NE(comm, nullptr);
  QWidget *field = comm->loginInfoBox()->serverCombo();
  ASSERT_NE(field, nullptr);
  // Shows the dialog and measures the field once the layout has settled. Waiting for exposure is
  // not enough, because layout requests may still be posted; they are sent before the width is
  // read.
  const auto shownWidth = [&dialog, field]() {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    return field->width();
  };
  const int firstWidth = shownWidth();
  // The page gives the field the row's room: more than its contents need.
  ASSERT_GT(firstWidth, field->sizeHint().width());
  // Two rounds of three ways make six further showings, so a width that drifts a little each time
  // is caught as well. Each pass ends with the dialog shown, which the next way of leaving needs.
  for (int round = 0; round < 2; ++round)
  {
    for (const Leaving &leaving : leavings)
    {
      SCOPED_TRACE(leaving.what);
      leaving.leave(dialog);
      EXPECT_EQ(shownWidth(), firstWidth) << "round " << round;
    }
  }
  dialog.hide();
}

TEST_F(UserPrefsDialogTest, DialogWithoutFlagPagesNeverResetsTheGlobalPreferences)
{
  OvQStringHistoryUserPrefs liveA(USER_PREFS_DIALOG_GROUP, false), workingA(USER_PREFS_DIALOG_GROUP, false);
  workingA.setCurrent(QStringLiteral("edited"));
  // Built without flags, with braces again so that this is an object and not a function
  // declaration.
  OvQUserPrefsDialog dialog{QString()};
  auto *page = new TestPrefsPage(&workingA, &liveA);
  dialog.addPrefsBox(page);
  {
    MessageBoxAnswers answers(0);
    dialog.resetButton()->click();
  }
  // The page that was added by hand still gets its defaults: "edited" becomes empty, and the page
  // is shown again once.
  EXPECT_TRUE(workingA.getCurrent().isEmpty());
  EXPECT_EQ(1, page->mySetCount);
  // The global part belongs to dialogs with flag pages. Here even "Yes" leaves nothing pending, so
  // the OK below touches neither the hidden message nor the server.
  EXPECT_FALSE(dialog.isGlobalResetPending());
  dialog.show();
  dialog.okButton()->click();
  EXPECT_FALSE(isMessageShown());
  EXPECT_EQ(QStringLiteral("keptServer"), currentServer());
}

TEST_F(UserPrefsDialogTest, IntervalsAreCheckedSavedAndRestored)
{
  OvQUserPrefsDialog dialog(QString(), nullptr, nullptr, false, Qt::WindowFlags(), 8);
  OvQClientRobotPrefsBox *comm = commPage(dialog);
  openAdvanced(comm);
  OvQClientRobotAdvancedPrefsBox *advanced = comm->advancedBox();
  OvQUserPrefsSingleDialog *advancedDialog = comm->advancedDialog();
  ASSERT_NE(nullptr, advanced);
  ASSERT_NE(nullptr, intervalCell(advanced, QStringLiteral("robotData")));
  // The refusal names the field by its visible label, not by its data name, so the label is read
  // from the same row for the expected text.
  const QString label = advanced->table()
                          ->item(rowOfUserPrefsDialog(advanced, QStringLiteral("robotData")),
                                 OvQClientRobotAdvancedPrefsBox::COL_LABEL)
                          ->text();
  const int before = live()->getRequestInterval(QStringLiteral("robotData"));
  // 250 has to be a real change, or no change signal could be expected below.
  ASSERT_NE(250, before);

  // 50 keeps the advanced dialog open with the message.
  advancedDialog->show();
  // 50 is refused because it lies below 100 and is not 0, the one value outside the range that is
  // allowed.
  intervalCell(advanced, QStringLiteral("robotData"))->setText(QStringLiteral("50"));
  {
    MessageBoxAnswers answers(0);
    advancedDialog->accept();
    ASSERT_EQ(1, answers.count());
    EXPECT_EQ(QStringLiteral("Each interval must be between 100 and 9999 (msecs), or must be\n"
                             "set to 0 (zero) to indicate that the data should not be sent.\n\n"
                             "Please correct the following field:\n\t") +
                label + QStringLiteral("\n\n"),
              answers.lastText());
  }
  EXPECT_TRUE(advancedDialog->isVisible());

  // A valid interval reaches the live object once the preferences are
  // accepted, and its change is announced from the event loop.
  intervalCell(advanced, QStringLiteral("robotData"))->setText(QStringLiteral("250"));
  // Accepting the advanced dialog hands 250 to the communication page's working copy. The live
  // object still has the old interval until the main dialog is accepted.
  advancedDialog->accept();
  EXPECT_FALSE(advancedDialog->isVisible());
  EXPECT_EQ(before, live()->getRequestInterval(QStringLiteral("robotData")));
  // The spy is attached before OK, so it catches the announcement, which is delivered from the
  // event loop after the click has already returned.
  QSignalSpy spy(live(), &OvQClientRobotUserPrefs::requestIntervalChanged);
  dialog.show();
  dialog.okButton()->click();
  EXPECT_EQ(250, live()->getRequestInterval(QStringLiteral("robotData")));
  EXPECT_TRUE(processEventsUntil([&spy]() { return spy.count() > 0; }));
  // Exactly one signal is expected, carrying the data name and the new interval. Intervals that
  // did not change are not announced.
  ASSERT_EQ(1, spy.count());
  EXPECT_EQ(QStringLiteral("robotData"), spy.at(0).at(0).toString());
  EXPECT_EQ(250, spy.at(0).at(1).toInt());
  auto settings = openNative();
  // OK also wrote the interval to the store, under a key that ends in the data name.
  EXPECT_EQ(250, settings->value(QStringLiteral("Client/Intervals/robotData")).toInt());

  // Cancel after a change shows the live values again.
  intervalCell(advanced, QStringLiteral("robotData"))->setText(QStringLiteral("900"));
  // The advanced dialog accepts 900, so it is already in the page's working copy when the main
  // dialog is cancelled.
  advancedDialog->accept();
  EXPECT_EQ(900, comm->getClientRobotUserPrefs()->getRequestInterval(QStringLiteral("robotData")));
  dialog.show();
  dialog.cancelButton()->click();
  // Cancel goes back to 250, the interval saved by the OK above, and not to the one from the start
  // of the test. Both the working copy and the table cell have to follow.
  EXPECT_EQ(250, comm->getClientRobotUserPrefs()->getRequestInterval(QStringLiteral("robotData")));
  EXPECT_EQ(QStringLiteral("250"), intervalCell(advanced, QStringLiteral("robotData"))->text());
  EXPECT_EQ(250, live()->getRequestInterval(QStringLiteral("robotData")));
}
