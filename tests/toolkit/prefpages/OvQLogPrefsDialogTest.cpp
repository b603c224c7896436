// The output log dialog: a file log needs a name, an existing file other
// than the log in use is never replaced without asking, and cancelling
// restores the page.
#include <gtest/gtest.h>

#include "OvQCheckBox.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQFileEditBox.h"
#include "OvQLogPrefsBox.h"
#include "OvQLogPrefsDialog.h"
#include "OvQLogUserPrefs.h"
#include "OvQPushButton.h"
#include "MessageBoxAnswers.h"
#include "PrefsTestStore.h"

#include <QSizeGrip>

#include <memory>
#include <string>

namespace {

/// The live log preferences are put back (and the log set up again from
/// them) after each test; message boxes are answered by the test.
class LogDialogTest : public PrefsStoreTest
{
protected:
  // The defaults give each test a log that does not go to a file. Later checks that the type is
  // still not File rely on this to show that a refused dialog saved nothing.
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    ASSERT_TRUE(myFiles.ok());
    myLive = OvQEnv::getIt()->getLogUserPrefs();
    ASSERT_NE(nullptr, myLive);
    mySaved.reset(myLive->clone());
    std::unique_ptr<OvQUserPrefs> defaults(myLive->createDefault());
    myLive->setPrefs(defaults.get());
  }
  void TearDown() override
  {
    // Restoring acts on the same live object the dialogs saved into, so the log leaves the test's
    // file as well.
    myLive->setPrefs(mySaved.get());
    PrefsStoreTest::TearDown();
  }

  // The fixed content is a marker: reading it back unchanged shows that a refused dialog did not
  // touch the file.
  QString existingFile(const char *name)
  {
    const std::string path = myFiles.file(name);
    EXPECT_TRUE(writeFileText(path, "earlier log\n"));
    return QString::fromStdString(path);
  }

  /// File log of that name, replacing the file (neither keeping option).
  static void chooseFile(OvQLogPrefsDialog &dialog, const QString &fileName)
  {
    // The handler call stands in for the user's choice, which setCurrentText alone does not
    // signal. Both keeping options are cleared last, so the result is the one combination that
    // would replace an existing file. A test that wants a backup has to tick it after this call.
    OvQLogPrefsBox *page = dialog.getLogPrefsBox();
    page->getTypeCombo()->setCurrentText(QStringLiteral("File"));
    page->handleLogTypeActivated(QStringLiteral("File"));
    page->getFileEditBox()->setFilePathName(fileName);
    page->getSaveBackupCheck()->setChecked(false);
    page->getAppendDateTimeCheck()->setChecked(false);
  }

  // Every file a test creates lies in this directory, so the "already exists" question depends on
  // existingFile and not on what the machine happens to hold.
  TempDir myFiles{"logdialog"};
  OvQLogUserPrefs *myLive = nullptr;
  std::unique_ptr<OvQUserPrefs> mySaved;
  /// Boxes left unanswered unless a test says otherwise.
  MessageBoxAnswers myAnswers{-1};
};

// Holds the exact wording with %1 for the file name. Tests fill it through arg(), which returns a
// new string and leaves this constant unchanged.
const QString OVERWRITE_TEXT =
    QStringLiteral("File \"%1\" already exists\nand will be overwritten.\n\nContinue?");

TEST_F(LogDialogTest, Layout)
{
  OvQLogPrefsDialog dialog(QStringLiteral("Tolvane - Output Log Settings"));
  EXPECT_EQ(QStringLiteral("Tolvane - Output Log Settings"), dialog.windowTitle());
  EXPECT_TRUE(dialog.isSizeGripEnabled());
  ASSERT_NE(nullptr, dialog.getLogPrefsBox());
  // The dialog's page works on a copy, so closing the dialog without accepting leaves the live log
  // settings alone.
  EXPECT_NE(myLive, dialog.getLogPrefsBox()->getLogUserPrefs());
  auto *ok = dialog.findChild<OvQPushButton *>(QStringLiteral("okButton"));
  auto *cancel = dialog.findChild<OvQPushButton *>(QStringLiteral("cancelButton"));
  ASSERT_NE(nullptr, ok);
  ASSERT_NE(nullptr, cancel);
  EXPECT_EQ(QStringLiteral("&OK"), ok->text());
  // As the default button, OK is what the Enter key presses.
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(QStringLiteral("&Cancel"), cancel->text());
}

TEST_F(LogDialogTest, AFileLogNeedsAName)
{
  OvQLogPrefsDialog dialog(QStringLiteral("c"));
  // The dialog has to be visible first, otherwise the later isVisible checks could not tell a
  // refused accept from a closed dialog.
  dialog.show();
  chooseFile(dialog, QString());
  // Answers are button indexes, so 0 presses the first one, here the single OK.
  myAnswers.setAnswer(0);
  dialog.accept();
  ASSERT_EQ(1, myAnswers.count());
  EXPECT_EQ(QStringLiteral("Tolvane"), myAnswers.lastCaption());
  EXPECT_EQ(QStringLiteral("A file name must be specified."), myAnswers.lastText());
  EXPECT_EQ(QStringList({QStringLiteral("OK")}), myAnswers.lastButtons());
  // Confirming the message returns to the open dialog with nothing saved, so the user can still
  // enter a name.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(OvLog::File, myLive->getType());
}

TEST_F(LogDialogTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
  const QString fileName = existingFile("old.log");
  OvQLogPrefsDialog dialog(QStringLiteral("c"));
  dialog.show();
  chooseFile(dialog, fileName);

  // One dialog is accepted three times with the same choices. Each refusal must leave it open and
  // unsaved, and the box count therefore runs 1, 2, 3.
  myAnswers.setAnswer(1); // "No"
  dialog.accept();
  ASSERT_EQ(1, myAnswers.count());
  EXPECT_EQ(QStringLiteral("Tolvane"), myAnswers.lastCaption());
  EXPECT_EQ(OVERWRITE_TEXT.arg(fileName), myAnswers.lastText());
  EXPECT_EQ(QStringList({QStringLiteral("Yes"), QStringLiteral("No")}), myAnswers.lastButtons());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(OvLog::File, myLive->getType());
  // Refusing has to come before any write: the earlier content is still complete at this point.
  EXPECT_EQ("earlier log\n", readFileText(fileName.toStdString()));

  myAnswers.setAnswer(-1); // left unanswered: not a "Yes"
  dialog.accept();
  EXPECT_EQ(2, myAnswers.count());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(OvLog::File, myLive->getType());

  myAnswers.setAnswer(0); // "Yes"
  dialog.accept();
  EXPECT_EQ(3, myAnswers.count());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  // Agreement saves the page into the live object, and the environment's log moves to the chosen
  // file with it. Both are checked, as one could change without the other.
  EXPECT_EQ(OvLog::File, myLive->getType());
  EXPECT_EQ(fileName, myLive->getFileName());
  EXPECT_EQ(fileName, OvQEnv::getIt()->getLogFileName());
}

/// A keeping option keeps the earlier file: nothing to ask.
TEST_F(LogDialogTest, KeepingOptionsAskNothing)
{
  const QString fileName = existingFile("kept.log");
  OvQLogPrefsDialog dialog(QStringLiteral("c"));
  dialog.show();
  chooseFile(dialog, fileName);
  // This has to follow chooseFile, which clears both keeping options. With the backup ticked the
  // same existing file raises no question.
  dialog.getLogPrefsBox()->getSaveBackupCheck()->setChecked(true);
  dialog.accept();
  EXPECT_TRUE(myAnswers.count() == 0);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(fileName, myLive->getFileName());
}

/// On this system names that differ in case are different files.
TEST_F(LogDialogTest, AChangeOfCaseAloneIsAnotherFile)
{
  // Both files exist side by side, and their names differ in the first letter alone. A comparison
  // that ignored case would take the second for the log in use and replace it without asking.
  const QString current = existingFile("robot.log");
  const QString other = existingFile("Robot.log");
  myLive->setType(OvLog::File);
  // The backup is switched off before the name is set, as setters on the live object take effect
  // at once. The assertion below confirms that the log has already moved to the file without a
  // page being saved.
  myLive->setSaveBackup(false);
  myLive->setFileName(current);
  ASSERT_EQ(current, OvQEnv::getIt()->getLogFileName());

  OvQLogPrefsDialog dialog(QStringLiteral("c"));
  dialog.show();
  chooseFile(dialog, other);
  myAnswers.setAnswer(1);
  dialog.accept();
  ASSERT_EQ(1, myAnswers.count());
  EXPECT_EQ(OVERWRITE_TEXT.arg(other), myAnswers.lastText());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ("earlier log\n", readFileText(other.toStdString()));
  // After "No" the log stays with its current file, and the other one keeps its content.
  EXPECT_EQ(current, myLive->getFileName());
}

/// The log in use goes on when nothing about its file changed: no question.
/// The same name while the log went elsewhere names a file the log would
/// replace: asked.
TEST_F(LogDialogTest, OnlyTheLogInUseIsNotAskedFor)
{
  const QString current = existingFile("current.log");
  myLive->setType(OvLog::File);
  myLive->setSaveBackup(false);
  myLive->setFileName(current);
  ASSERT_EQ(current, OvQEnv::getIt()->getLogFileName());
  {
    // Nothing is edited in this dialog. The file exists and overwriting is selected, yet no
    // question comes, because the name matches the file the log is writing to now.
    OvQLogPrefsDialog dialog(QStringLiteral("c"));
    dialog.show();
    EXPECT_EQ(current, dialog.getLogPrefsBox()->getSelectedFileName());
    EXPECT_TRUE(dialog.getLogPrefsBox()->isOverwriteSelected());
    dialog.accept();
    EXPECT_TRUE(myAnswers.count() == 0);
    EXPECT_FALSE(dialog.isVisible());
  }

  // Moving the log to StdOut empties the environment's log file name, while the preferences still
  // remember the file.
  myLive->setType(OvLog::StdOut);
  ASSERT_TRUE(OvQEnv::getIt()->getLogFileName().isEmpty());
  OvQLogPrefsDialog dialog(QStringLiteral("c"));
  dialog.show();
  chooseFile(dialog, current);
  // The name equals the stored one, so a check based on isFileNameChanged alone would skip the
  // question. What counts is whether the log is using that file at this moment, and it is not.
  EXPECT_FALSE(dialog.getLogPrefsBox()->isFileNameChanged());
  myAnswers.setAnswer(1);
  dialog.accept();
  ASSERT_EQ(1, myAnswers.count());
  EXPECT_EQ(OVERWRITE_TEXT.arg(current), myAnswers.lastText());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(OvLog::StdOut, myLive->getType());
}

TEST_F(LogDialogTest, CancelRestoresThePage)
{
  // Set before the dialog is built, so its page starts from StdErr and the reset has a known value
  // to return to.
  myLive->setType(OvLog::StdErr);
  OvQLogPrefsDialog dialog(QStringLiteral("c"));
  dialog.show();
  OvQLogPrefsBox *page = dialog.getLogPrefsBox();
  // Choosing "None" also disables the level list, which gives the cancel a control state to
  // restore beside the text.
  page->getTypeCombo()->setCurrentText(QStringLiteral("None"));
  page->handleLogTypeActivated(QStringLiteral("None"));
  // Rejecting both closes the dialog and resets its page. The page is still there to be inspected
  // because the dialog is a local object that lives until the test ends.
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Rejected, dialog.result());
  EXPECT_EQ(QStringLiteral("StdErr"), page->getTypeCombo()->currentText());
  EXPECT_TRUE(page->getLevelCombo()->isEnabledTo(page));
  EXPECT_EQ(OvLog::StdErr, myLive->getType());
  EXPECT_TRUE(myAnswers.count() == 0);
}

} // namespace
