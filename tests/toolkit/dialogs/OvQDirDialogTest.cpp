/*
 * Runs OvQDirDialog over a temporary folder and checks which path each typed name, selected row or
 * button leads to. The fixture fills the folder, and makeDialog builds a fresh dialog, points its
 * directory data there and waits for the listing. As exec() blocks, a DirDialogAnswers object is
 * made before it and acts on the dialog from inside; the test then compares the result code and
 * getSelectedPath(). Robot id 0 gives a dialog over the local disk, while a registered toolkit
 * lends its own directory data, for which the rules on names are stricter.
 */
#include "OvQDirBox.h"
#include "OvQDirData.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQFileEditBox.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQLocalDirData.h"
#include "OvQPushButton.h"
#include "OvQTable.h"

#include "DirDialogAnswers.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TempDir.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Used to register the toolkit, to open the dialog and to remove the toolkit again, so the three
// must agree. It must not be 0, which selects the local disk.
constexpr int DIR_DIALOG_ROBOT_ID = 93;

/// A robot whose files are those of a local folder: the dialog sees a
/// robot's directory data.
class RobotWithFiles : public TestRobotToolkit
{
public:
  // The directory data is a member, so it gets no QObject parent that could delete it as well. Its
  // path is set here, before a dialog can ask for the data.
  RobotWithFiles(int robotId, const QString &folder)
    : TestRobotToolkit(robotId, QStringLiteral("R2")), myDirData(nullptr, "robotDirData")
  {
    myDirData.setPath(folder);
  }
  // The robot keeps ownership, so a dialog that uses this pointer has to be gone before the robot
  // is.
  OvQDirData *getDirData() override { return &myDirData; }

private:
  OvQLocalDirData myDirData;
};

/// A folder of the test's: config.txt, notes.md and sub/inner.txt, and a
/// dialog over the local disk that shows it.
class DirDialogTest : public ::testing::Test
{
protected:
  // The order matters: sub has to exist before inner.txt can be written into it. A failed
  // assertion here keeps the test body from running.
  void SetUp() override
  {
    ASSERT_TRUE(folder.ok());
    folder.write("config.txt", "c");
    folder.write("notes.md", "n");
    ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0700), 0);
    folder.write("sub/inner.txt", "i");
  }

  // Loops call this once for each case. The new dialog replaces the old one, so no chosen path,
  // typed text or notice carries over from one case to the next.
  void makeDialog(const QString &specialText = QString())
  {
    dialog = std::make_unique<OvQDirDialog>(QStringLiteral("App - Load"), 0, QStringLiteral("Load"), specialText,
                                            nullptr, "dirDialog", true);
    ASSERT_NE(dialog->getDirData(), nullptr);
    dialog->getDirData()->setPath(path());
    // The listing can arrive after setPath() has returned, so events are processed until notes.md
    // has a row. Without the wait, a name could be looked up in a table that is still empty.
    ASSERT_TRUE(processEventsUntil([&] { return rowOf(QStringLiteral("notes.md")) >= 0; }))
        << "the folder was never listed";
  }

  QString path() const { return QString::fromStdString(folder.path()); }
  QString path(const char *name) const { return QString::fromStdString(folder.file(name)); }

  /// The table row of an entry; -1 when absent.
  int rowOf(const QString &name) const
  {
    // Names are in column 0 and are compared with their case, so "Notes.MD" would not find
    // notes.md. Rows that have no item yet are skipped, which lets this run while the table is
    // being filled.
    OvQTable *table = dialog->dirBox()->fileTable();
    for (int row = 0; row < table->rowCount(); ++row)
    {
      if (table->item(row, 0) != nullptr && table->item(row, 0)->text() == name)
        return row;
    }
    return -1;
  }

  /// Runs the dialog, typing the name and clicking the accept button.
  int runTyping(const QString &name)
  {
    // Made before exec(), which does not return until the dialog has ended. A refused name leaves
    // the dialog open at the click, and the callers then see Rejected as the result.
    DirDialogAnswers answers(DirDialogAnswers::typeAndAccept(name));
    return dialog->exec();
  }

  // Declared before the dialog: members are destroyed in reverse order, so the dialog goes first
  // and the folder it shows goes after it.
  TempDir folder{"tolvane-dirdialog"};
  std::unique_ptr<OvQDirDialog> dialog;
};

} // namespace

// Checks the state before any input. The special text is a null string here, and so no special
// button is made.
TEST_F(DirDialogTest, BuildsTheBoxOverTheLocalDiskWithTheCallersButtons)
{
  makeDialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("App - Load"));
  EXPECT_EQ(dialog->acceptButton()->text(), QStringLiteral("Load"));
  EXPECT_TRUE(dialog->acceptButton()->isDefault());
  EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("&Cancel"));
  EXPECT_EQ(dialog->getSpecialButton(), nullptr);
  EXPECT_EQ(dialog->dirBox()->objectName(), QStringLiteral("dirBox"));
  // Id 0 leads to local disk data made for this dialog, with the dialog as its parent. For a robot
  // the data belongs to the toolkit instead.
  EXPECT_NE(qobject_cast<OvQLocalDirData *>(dialog->getDirData()), nullptr);
  EXPECT_EQ(dialog->getDirData()->parent(), dialog.get());
  // Every part of the box but the delete button.
  EXPECT_NE(dialog->dirBox()->fileNameEdit(), nullptr);
  EXPECT_NE(dialog->dirBox()->filterComboBox(), nullptr);
  EXPECT_EQ(dialog->dirBox()->deleteButton(), nullptr);
  // Mode 1, opening, is the default; mode 0 is saving.
  EXPECT_EQ(dialog->getFileMode(), 1);
  EXPECT_TRUE(dialog->getSelectedPath().isNull());
  EXPECT_EQ(dialog->height(), 400);
  EXPECT_TRUE(dialog->headerLabel()->isHidden());
}

// Opening needs an entry that exists. Case is ignored in the search, but the result is spelled as
// the entry is: "CONFIG.TXT" gives the path of config.txt.
TEST_F(DirDialogTest, OpeningTakesANameOfTheFolderInTheEntrysOwnCase)
{
  struct Case
  {
    const char *typed;
    const char *chosen; // null: the dialog stays open
  };
  const Case cases[] = {
    {"config.txt", "config.txt"},
    {"CONFIG.TXT", "config.txt"},
    {"Notes.MD", "notes.md"},
    {"missing.txt", nullptr},
    // A backslash is part of a local name: this one names no entry.
    {"sub\\inner.txt", nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.typed);
    // A fresh dialog for each case: getSelectedPath() keeps an earlier choice, which would spoil
    // the check for null after a refused name.
    makeDialog();
    dialog->setFileMode(1);
    const int result = runTyping(QString::fromLatin1(c.typed));
    if (c.chosen == nullptr)
    {
      EXPECT_EQ(result, QDialog::Rejected);
      EXPECT_TRUE(dialog->getSelectedPath().isNull());
    }
    else
    {
      EXPECT_EQ(result, QDialog::Accepted);
      EXPECT_EQ(dialog->getSelectedPath(), path(c.chosen));
      EXPECT_EQ(dialog->selectedFilePathName(), path(c.chosen));
    }
  }
}

// Saving needs no existing entry, so the name is kept as typed. "CONFIG.TXT" stays in capitals
// here, where opening would turn it into config.txt, and "a\b.cfg" is one local file name with a
// backslash in it. An empty name with no row selected chooses nothing.
TEST_F(DirDialogTest, SavingTakesANewNameOfTheFolder)
{
  struct Case
  {
    const char *typed;
    const char *chosen;
  };
  const Case cases[] = {
    {"new.cfg", "new.cfg"},
    {"CONFIG.TXT", "CONFIG.TXT"},
    {"a\\b.cfg", "a\\b.cfg"},
    {"", nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.typed);
    makeDialog();
    dialog->setFileMode(0);
    const int result = runTyping(QString::fromLatin1(c.typed));
    EXPECT_EQ(result, c.chosen != nullptr ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dialog->getSelectedPath(), c.chosen != nullptr ? path(c.chosen) : QString());
  }
}

// Relative paths start at the folder shown, absolute ones are taken as they are, and both come out
// cleaned: "sub/../notes.md" gives notes.md, and "sub//inner.txt" loses its double slash.
TEST_F(DirDialogTest, OnTheLocalDiskATypedPathIsTakenFromTheFolderShownOrAsItStands)
{
  const QString parent = QFileInfo(path()).absolutePath();
  struct Case
  {
    int fileMode;
    QString typed;
    QString chosen; // null: the dialog stays open
    bool isNoticed; // the dialog says why it stayed open
  };
  // Two kinds of refusal are told apart. In "sub/missing.txt" the folder exists and just the file
  // is absent, so the dialog stays open without a word. In "none/config.txt" the folder itself is
  // absent, and the notice says so. Saving to "sub/new.cfg" passes, since there the folder alone
  // has to exist.
  const Case cases[] = {
    {1, "sub/inner.txt", path("sub/inner.txt"), false},
    {1, "./config.txt", path("config.txt"), false},
    {1, "sub/../notes.md", path("notes.md"), false},
    {1, path("sub/inner.txt"), path("sub/inner.txt"), false},
    {1, "sub//inner.txt", path("sub/inner.txt"), false},
    {1, "sub/missing.txt", QString(), false},
    {1, "../" + QFileInfo(path()).fileName() + "/config.txt", path("config.txt"), false},
    {1, "none/config.txt", QString(), true},
    {0, "sub/new.cfg", path("sub/new.cfg"), false},
    {0, "../new.cfg", parent + "/new.cfg", false},
    {0, path("sub/new.cfg"), path("sub/new.cfg"), false},
    {0, "sub/inner.txt", path("sub/inner.txt"), false},
    {0, "none/new.cfg", QString(), true},
    {0, "none/", QString(), true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.typed.toStdString() + " in mode " + std::to_string(c.fileMode));
    makeDialog();
    dialog->setFileMode(c.fileMode);
    QString notice;
    // The notice is read inside the callback, right after the click. Once exec() has returned the
    // dialog is hidden, and a label in a hidden window does not count as visible.
    DirDialogAnswers answers([&](OvQDirDialog *shown) {
      shown->setFileName(c.typed);
      shown->acceptButton()->click();
      if (shown->noticeLabel()->isVisible())
        notice = shown->noticeLabel()->text();
    });
    const int result = dialog->exec();
    EXPECT_EQ(result, c.chosen.isNull() ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(dialog->getSelectedPath(), c.chosen);
    EXPECT_EQ(!notice.isEmpty(), c.isNoticed) << notice.toStdString();
    if (c.isNoticed)
    {
      // The notice gives the full path of the absent folder, without the file name or a closing
      // slash, so "none/config.txt" and "none/" lead to the same text.
      EXPECT_EQ(notice, QStringLiteral("There is no folder \"%1\".").arg(path("none")));
    }
    // The folder shown stays the same.
    EXPECT_EQ(dialog->getDirData()->getPath(), path());
  }
}

// A typed folder is a step on the way and not a choice: the dialog moves there, empties the name
// field and stays open, in both modes. A name typed afterwards belongs to the new folder.
TEST_F(DirDialogTest, OnTheLocalDiskATypedFolderIsOpenedAndTheNameThenTakenInIt)
{
  for (int fileMode : {0, 1})
  {
    SCOPED_TRACE(fileMode);
    makeDialog();
    dialog->setFileMode(fileMode);
    QStringList shownPaths;
    QStringList fieldTexts;
    QList<bool> stayedOpen;
    DirDialogAnswers answers([&](OvQDirDialog *shown) {
      // The four steps build on each other: "sub/" enters sub, ".." returns to the start, "."
      // stays there, and the absolute path enters sub again. The expected list of shown paths
      // below follows this order. The loop variable hides the fixture's member of the same name.
      for (const QString &folder : {QStringLiteral("sub/"), QStringLiteral(".."), QStringLiteral("."),
                                    path("sub")})
      {
        shown->setFileName(folder);
        shown->acceptButton()->click();
        stayedOpen << shown->isVisible();
        shownPaths << shown->getDirData()->getPath();
        fieldTexts << shown->dirBox()->editedFileName();
      }
      // The last step has just changed the folder, so its listing is awaited before a name in it
      // is typed. Opening looks for an existing entry and could miss inner.txt otherwise.
      EXPECT_TRUE(processEventsUntil([&] { return rowOf(QStringLiteral("inner.txt")) >= 0; }));
      shown->setFileName(QStringLiteral("inner.txt"));
      shown->acceptButton()->click();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(dialog->getSelectedPath(), path("sub/inner.txt"));
    EXPECT_EQ(shownPaths, QStringList({path("sub"), path(), path(), path("sub")}));
    EXPECT_EQ(fieldTexts, QStringList({"", "", "", ""}));
    EXPECT_EQ(stayedOpen, QList<bool>({true, true, true, true}));
  }
}

// When saving, an empty field is what lets the selected row count; when opening, a name without an
// entry does so too. Both modes must end with notes.md.
TEST_F(DirDialogTest, WithoutAUsableTypedNameTheSelectedFileIsTaken)
{
  for (int fileMode : {0, 1})
  {
    SCOPED_TRACE(fileMode);
    makeDialog();
    dialog->setFileMode(fileMode);
    DirDialogAnswers answers([&](OvQDirDialog *shown) {
      // The row is selected before the name is set, so the field holds the intended text at the
      // click, whatever the selection may have put there.
      shown->dirBox()->fileTable()->selectRow(rowOf(QStringLiteral("notes.md")));
      // Opening: a name that names nothing yields to the selection.
      shown->setFileName(fileMode == 1 ? QStringLiteral("missing.txt") : QString());
      shown->acceptButton()->click();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(dialog->getSelectedPath(), path("notes.md"));
  }
}

TEST_F(DirDialogTest, ReturnInTheFileNameFieldAcceptsAsTheButtonDoes)
{
  makeDialog();
  DirDialogAnswers answers([](OvQDirDialog *shown) {
    shown->setFileName(QStringLiteral("config.txt"));
    // The key goes to the name field itself and the accept button is never clicked, so the
    // Accepted result has to come from the field's own handling of Return.
    QTest::keyClick(shown->dirBox()->fileNameEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(dialog->exec(), QDialog::Accepted);
  EXPECT_EQ(dialog->getSelectedPath(), path("config.txt"));
}

// The same dialog runs twice. The first run chooses config.txt; the second types notes.md but ends
// with the special button, which does not evaluate the field, so the path of the first run
// remains.
TEST_F(DirDialogTest, TheSpecialButtonEndsWith101AndKeepsThePathChosenBefore)
{
  makeDialog(QStringLiteral("&Defaults"));
  ASSERT_NE(dialog->getSpecialButton(), nullptr);
  EXPECT_EQ(dialog->getSpecialButton()->text(), QStringLiteral("&Defaults"));
  ASSERT_EQ(runTyping(QStringLiteral("config.txt")), QDialog::Accepted);

  DirDialogAnswers answers([](OvQDirDialog *shown) {
    shown->setFileName(QStringLiteral("notes.md"));
    shown->getSpecialButton()->click();
  });
  EXPECT_EQ(dialog->exec(), OvQDirDialog::SPECIAL_RESULT);
  EXPECT_EQ(dialog->getSelectedPath(), path("config.txt"));
}

TEST_F(DirDialogTest, TheHeaderShowsPlainTextAndHidesWhenEmpty)
{
  makeDialog();
  // A child counts as visible only while its window is shown, so the isVisible() checks on the
  // header need the dialog on screen.
  dialog->show();
  dialog->setHeaderText(QStringLiteral("Robot <b>R2</b>'s files"));
  EXPECT_TRUE(dialog->headerLabel()->isVisible());
  // With plain text the "<b>" tags appear as typed characters, so markup in a robot's name cannot
  // change the look of the header.
  EXPECT_EQ(dialog->headerLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dialog->headerLabel()->text(), QStringLiteral("Robot <b>R2</b>'s files"));
  dialog->setHeaderText(QString(""));
  EXPECT_FALSE(dialog->headerLabel()->isVisible());
  dialog->setHeaderText(QStringLiteral("again"));
  EXPECT_TRUE(dialog->headerLabel()->isVisible());
  dialog->hide();
}

TEST_F(DirDialogTest, ForARobotsFilesANameOutsideTheFolderIsRefusedWithTheReason)
{
  RobotWithFiles robot(DIR_DIALOG_ROBOT_ID, path());
  OvQEnv::getIt()->addToolkit(&robot);
  // Removes the toolkit on each way out of the test, including the early return of a failed
  // ASSERT. It is declared after the robot and so is destroyed before it, which keeps the registry
  // from holding a pointer to a dead robot.
  struct Registered
  {
    ~Registered() { OvQEnv::getIt()->removeToolkit(DIR_DIALOG_ROBOT_ID); }
  } registered;
  const QString reason = QStringLiteral("is not a name in this folder: a file name on the robot cannot hold "
                                        "\"/\" or \"\\\", nor be \".\" or \"..\". Open the folder in the "
                                        "list, then type the name.");
  for (int fileMode : {0, 1})
  {
    for (const char *typed : {"sub/inner.txt", "../config.txt", "/etc/hosts", "sub\\inner.txt", ".", ".."})
    {
      SCOPED_TRACE(std::string(typed) + " in mode " + std::to_string(fileMode));
      OvQDirDialog robotDialog(QStringLiteral("App - Open"), DIR_DIALOG_ROBOT_ID, QStringLiteral("Open"), QString());
      // The dialog works on the robot's own data object and not on a copy. All rounds of the loop
      // share its path, and for that reason the check at the end of each round makes sure that it
      // has not moved.
      ASSERT_EQ(robotDialog.getDirData(), robot.getDirData());
      robotDialog.setFileMode(fileMode);
      QString notice;
      bool isNoticeHidden = false;
      DirDialogAnswers answers([&](OvQDirDialog *shown) {
        shown->setFileName(QString::fromLatin1(typed));
        shown->acceptButton()->click();
        // A dialog that wrongly took the name is closed by now. Returning leaves the notice empty,
        // and the comparison after exec() then reports the failure.
        if (!shown->isVisible())
          return;
        notice = shown->noticeLabel()->isVisible() ? shown->noticeLabel()->text() : QString();
        // A new name puts the reason away; a plain one is taken.
        shown->setFileName(QStringLiteral("config.txt"));
        isNoticeHidden = shown->noticeLabel()->isHidden();
        shown->acceptButton()->click();
      });
      EXPECT_EQ(robotDialog.exec(), QDialog::Accepted);
      // The typed name comes first, in quotes, followed by the fixed reason. For ".." the text
      // starts with "\"..\" is not a name in this folder".
      EXPECT_EQ(notice, QStringLiteral("\"%1\" ").arg(QString::fromLatin1(typed)) + reason);
      EXPECT_EQ(robotDialog.noticeLabel()->textFormat(), Qt::PlainText);
      EXPECT_TRUE(isNoticeHidden);
      EXPECT_EQ(robotDialog.getSelectedPath(), path("config.txt"));
      EXPECT_EQ(robot.getDirData()->getPath(), path());
    }
  }
}

// No toolkit is registered for 4711, so the dialog has no directory data, and a typed name has
// nothing to be looked up in.
TEST(DirDialogWithoutDataTest, ARobotWithoutAToolkitGivesNoDataAndNoChoice)
{
  OvQDirDialog dialog(QStringLiteral("App - Open"), 4711, QStringLiteral("Open"), QString());
  EXPECT_EQ(dialog.getDirData(), nullptr);
  dialog.setFileName(QStringLiteral("any.txt"));
  // Capturing starts after the dialog is built, so the assertion found below comes from
  // updateSelectedPath() and not from the constructor.
  QtMessageCapture capture;
  EXPECT_FALSE(dialog.updateSelectedPath());
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"dirData != NULL\"")));
  EXPECT_TRUE(dialog.getSelectedPath().isNull());
}

// The name typed exists and would be taken in mode 1, so the refusal is due to the mode alone.
TEST_F(DirDialogTest, AnUnknownFileModeChoosesNothing)
{
  makeDialog();
  dialog->setFileMode(2);
  EXPECT_EQ(runTyping(QStringLiteral("config.txt")), QDialog::Rejected);
  EXPECT_TRUE(dialog->getSelectedPath().isNull());
}

TEST_F(DirDialogTest, AsTheFileChooserOfTheEditBoxItOpensAtTheFieldsPath)
{
  // Sets a factory that is shared by all edit boxes. The empty factory set after the click undoes
  // this, so that later tests do not get this dialog as their chooser.
  OvQDirDialog::installAsFileChooser();
  OvQFileEditBox box(path("notes.md"), QString(), QStringLiteral("Text (*.txt);;All files (*)"), 0,
                     QStringLiteral("App - Pick"));
  QString shownPath;
  QString shownName;
  QStringList visibleRows;
  DirDialogAnswers answers([&](OvQDirDialog *shown) {
    shownPath = shown->getDirData()->getPath();
    shownName = shown->dirBox()->editedFileName();
    OvQTable *table = shown->dirBox()->fileTable();
    for (int row = 0; row < table->rowCount(); ++row)
    {
      // The filter hides rows and does not remove them, so hidden ones have to be skipped. With
      // "*.txt" notes.md drops out, while the folder sub stays so that it can still be entered.
      if (!table->isRowHidden(row))
        visibleRows << table->item(row, 0)->text();
    }
    shown->setFileName(QStringLiteral("CONFIG.txt"));
    shown->acceptButton()->click();
  });
  // Returns only after the dialog has ended, because the chooser runs modally inside this call.
  // The values gathered by the callback are complete from here on.
  box.handleChooseButtonClicked();
  OvQFileEditBox::setFileChooserFactory(OvQFileChooserFactory());

  EXPECT_EQ(answers.captions(), QStringList({"App - Pick"}));
  EXPECT_EQ(shownPath, path());
  EXPECT_EQ(shownName, QStringLiteral("notes.md"));
  // The first filter's pattern comes from its label.
  EXPECT_EQ(visibleRows, QStringList({"sub", "config.txt"}));
  // "CONFIG.txt" was typed, so the box receives the path in the spelling of the entry, as with any
  // opening.
  EXPECT_EQ(box.getFilePathName(), path("config.txt"));
}
