#include "OvQDirBox.h"
#include "OvQDirData.h"
#include "OvQDirDialog.h"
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

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

/// A folder of the test's: config.txt, notes.md and sub/inner.txt, and a
/// dialog over the local disk that shows it.
class DirDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.ok());
    folder.write("config.txt", "c");
    folder.write("notes.md", "n");
    ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0700), 0);
    folder.write("sub/inner.txt", "i");
  }

  void makeDialog(const QString &specialText = QString())
  {
    dialog = std::make_unique<OvQDirDialog>(QStringLiteral("App - Load"), 0, QStringLiteral("Load"), specialText,
                                            nullptr, "dirDialog", true);
    ASSERT_NE(dialog->getDirData(), nullptr);
    dialog->getDirData()->setPath(path());
    ASSERT_TRUE(processEventsUntil([&] { return rowOf(QStringLiteral("notes.md")) >= 0; }))
        << "the folder was never listed";
  }

  QString path() const { return QString::fromStdString(folder.path()); }
  QString path(const char *name) const { return QString::fromStdString(folder.file(name)); }

  /// The table row of an entry; -1 when absent.
  int rowOf(const QString &name) const
  {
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
    DirDialogAnswers answers(DirDialogAnswers::typeAndAccept(name));
    return dialog->exec();
  }

  TempDir folder{"tolvane-dirdialog"};
  std::unique_ptr<OvQDirDialog> dialog;
};

} // namespace

TEST_F(DirDialogTest, BuildsTheBoxOverTheLocalDiskWithTheCallersButtons)
{
  makeDialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("App - Load"));
  EXPECT_EQ(dialog->acceptButton()->text(), QStringLiteral("Load"));
  EXPECT_TRUE(dialog->acceptButton()->isDefault());
  EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("&Cancel"));
  EXPECT_EQ(dialog->getSpecialButton(), nullptr);
  EXPECT_EQ(dialog->dirBox()->objectName(), QStringLiteral("dirBox"));
  EXPECT_NE(qobject_cast<OvQLocalDirData *>(dialog->getDirData()), nullptr);
  EXPECT_EQ(dialog->getDirData()->parent(), dialog.get());
  // Every part of the box but the delete button.
  EXPECT_NE(dialog->dirBox()->fileNameEdit(), nullptr);
  EXPECT_NE(dialog->dirBox()->filterComboBox(), nullptr);
  EXPECT_EQ(dialog->dirBox()->deleteButton(), nullptr);
  EXPECT_EQ(dialog->getFileMode(), 1);
  EXPECT_TRUE(dialog->getSelectedPath().isNull());
  EXPECT_EQ(dialog->height(), 400);
  EXPECT_TRUE(dialog->headerLabel()->isHidden());
}

TEST_F(DirDialogTest, OpeningTakesOnlyANameOfTheFolderInTheEntrysOwnCase)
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
    {"..", nullptr},
    {".", nullptr},
    {"sub/inner.txt", nullptr},
    {"../config.txt", nullptr},
    {"sub\\inner.txt", nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.typed);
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

TEST_F(DirDialogTest, SavingTakesANewNameButNeverOneOutsideTheFolder)
{
  struct Case
  {
    const char *typed;
    const char *chosen;
  };
  const Case cases[] = {
    {"new.cfg", "new.cfg"},
    {"CONFIG.TXT", "CONFIG.TXT"},
    {"../escape.cfg", nullptr},
    {"sub/new.cfg", nullptr},
    {"..", nullptr},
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

TEST_F(DirDialogTest, WithoutAUsableTypedNameTheSelectedFileIsTaken)
{
  for (int fileMode : {0, 1})
  {
    SCOPED_TRACE(fileMode);
    makeDialog();
    dialog->setFileMode(fileMode);
    DirDialogAnswers answers([&](OvQDirDialog *shown) {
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
    QTest::keyClick(shown->dirBox()->fileNameEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(dialog->exec(), QDialog::Accepted);
  EXPECT_EQ(dialog->getSelectedPath(), path("config.txt"));
}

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
  dialog->show();
  dialog->setHeaderText(QStringLiteral("Robot <b>R2</b>'s files"));
  EXPECT_TRUE(dialog->headerLabel()->isVisible());
  EXPECT_EQ(dialog->headerLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dialog->headerLabel()->text(), QStringLiteral("Robot <b>R2</b>'s files"));
  dialog->setHeaderText(QString(""));
  EXPECT_FALSE(dialog->headerLabel()->isVisible());
  dialog->setHeaderText(QStringLiteral("again"));
  EXPECT_TRUE(dialog->headerLabel()->isVisible());
  dialog->hide();
}

TEST(DirDialogWithoutDataTest, ARobotWithoutAToolkitGivesNoDataAndNoChoice)
{
  OvQDirDialog dialog(QStringLiteral("App - Open"), 4711, QStringLiteral("Open"), QString());
  EXPECT_EQ(dialog.getDirData(), nullptr);
  dialog.setFileName(QStringLiteral("any.txt"));
  QtMessageCapture capture;
  EXPECT_FALSE(dialog.updateSelectedPath());
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"dirData != NULL\"")));
  EXPECT_TRUE(dialog.getSelectedPath().isNull());
}

TEST_F(DirDialogTest, AnUnknownFileModeChoosesNothing)
{
  makeDialog();
  dialog->setFileMode(2);
  EXPECT_EQ(runTyping(QStringLiteral("config.txt")), QDialog::Rejected);
  EXPECT_TRUE(dialog->getSelectedPath().isNull());
}

TEST_F(DirDialogTest, AsTheFileChooserOfTheEditBoxItOpensAtTheFieldsPath)
{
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
      if (!table->isRowHidden(row))
        visibleRows << table->item(row, 0)->text();
    }
    shown->setFileName(QStringLiteral("CONFIG.txt"));
    shown->acceptButton()->click();
  });
  box.handleChooseButtonClicked();
  OvQFileEditBox::setFileChooserFactory(OvQFileChooserFactory());

  EXPECT_EQ(answers.captions(), QStringList({"App - Pick"}));
  EXPECT_EQ(shownPath, path());
  EXPECT_EQ(shownName, QStringLiteral("notes.md"));
  // The first filter's pattern comes from its label.
  EXPECT_EQ(visibleRows, QStringList({"sub", "config.txt"}));
  EXPECT_EQ(box.getFilePathName(), path("config.txt"));
}
