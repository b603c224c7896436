/*
 * Runs the robot file edit box against a toolkit connected to a local test server that serves a
 * temporary folder. A test starts the server with chosen request kinds, connects, makes the box
 * and registers the answers to the dialog before it presses the chooser button. The dialog runs
 * inside that press, so its outcome can be read as soon as click() returns. The answers often wait
 * for the robot's listing first, because it arrives over the connection. Robot id 0 takes the
 * local file chooser instead, and a robot without a toolkit gets no dialog.
 */
#include "OvQDirBox.h"
#include "OvQDirData.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQLineEdit.h"
#include "OvQPushButton.h"
#include "OvQRobotFileEditBox.h"
#include "OvQTable.h"
#include "OvQTableRobotFileItem.h"

#include "DirDialogAnswers.h"
#include "FileServingRobotServer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RobotToolkitTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

/// A networked robot toolkit connected to a robot server that serves a
/// temporary folder holding a/b.txt and top.txt.
class RobotFileEditBoxTest : public RobotToolkitTest
{
protected:
  RobotFileEditBoxTest() : fileServer(root.path()) {}

  void SetUp() override
  {
    // The dialog captions begin with the application name, which is shared by the whole process.
    // It is fixed here and put back in TearDown().
    myOldAppName = OvQEnv::getIt()->getAppName();
    OvQEnv::getIt()->setAppName(QStringLiteral("App"));
    ASSERT_TRUE(root.ok());
    ASSERT_EQ(mkdir(root.file("a").c_str(), 0700), 0);
    root.write("a/b.txt", "b");
    root.write("a/c.cfg", "c");
    root.write("top.txt", "t");
  }

  void TearDown() override
  {
    // The box goes while its toolkit still exists, and the server stops only after the base class
    // has taken the toolkit down.
    box.reset();
    RobotToolkitTest::TearDown();
    fileServer.stop();
    OvQEnv::getIt()->setAppName(myOldAppName);
  }

  bool connectTo(unsigned requests, const QString &robotName = QStringLiteral("R2"))
  {
    // The argument is a set of bits for the requests the server answers. It has to be set before
    // the client connects and finds out what is on offer.
    fileServer.serveFiles(requests);
    if (!fileServer.start())
      return false;
    // Made after start(), because the toolkit needs the port the server listens on.
    makeToolkitFor(OvQRobotServerInfo(QStringLiteral("127.0.0.1"), fileServer.port(), robotName));
    return connectAndWait();
  }

  void makeBox(const QString &text, int robotId = ROBOT_ID)
  {
    box = std::make_unique<OvQRobotFileEditBox>(robotId, text, QString(), QStringLiteral("Text (*.txt);;All (*)"),
                                                QStringLiteral("*.txt;;*"), 0, QStringLiteral("App - Pick"));
  }

  /// The directories the client asked the listing of, in order.
  std::vector<std::string> listed() const
  {
    std::vector<std::string> dirs;
    // The directory is the first string in the request data, so reading one string per request is
    // enough.
    for (const RobotRequest &sent : fileServer.requestsFor("getDirListing"))
      dirs.push_back(WireReader(sent.data).str());
    return dirs;
  }

  /// An answer that waits for the robot's listing to hold the name, then
  /// accepts the name the box put into the dialog.
  static DirDialogAnswers::Answer acceptOnceListed(const QString &name)
  {
    // The name is captured by value, because the answer runs long after this function has
    // returned.
    return [name](OvQDirDialog *dialog) {
      // EXPECT and not ASSERT, so that the button below is still pressed and the dialog closed
      // when the listing never arrives.
      EXPECT_TRUE(processEventsUntil([&] { return dialog->getDirData()->containsFile(name, true); }, 15000))
          << "the robot's listing never showed " << name.toStdString();
      dialog->acceptButton()->click();
    };
  }

  // What the chooser needs in these tests. With LISTING alone its button stays disabled.
  static constexpr unsigned TRANSFERS =
    FileServingRobotServer::LISTING | FileServingRobotServer::GET_FILE | FileServingRobotServer::PUT_FILE;

  // Declared before fileServer, whose constructor takes the folder's path: members are built in
  // the order of their declaration.
  TempDir root{"tolvane-robotfilebox"};
  FileServingRobotServer fileServer;
  std::unique_ptr<OvQRobotFileEditBox> box;

private:
  QString myOldAppName;
};

} // namespace

TEST_F(RobotFileEditBoxTest, WithoutFileTransferTheChooserButtonIsDisabled)
{
  ASSERT_TRUE(connectTo(FileServingRobotServer::LISTING));
  // The robot's directory data is there, so the disabled button comes from the missing file
  // transfer and not from a missing listing.
  ASSERT_NE(toolkit->getDirData(), nullptr);
  makeBox(QStringLiteral("a/b.txt"));
  EXPECT_FALSE(box->getChooseButton()->isEnabled());
}

TEST_F(RobotFileEditBoxTest, AChosenPathIsStoredWithoutItsLeadingSeparator)
{
  ASSERT_TRUE(connectTo(TRANSFERS));
  makeBox(QStringLiteral("/a/b.txt"));
  ASSERT_TRUE(box->getChooseButton()->isEnabled());
  QSignalSpy changed(box.get(), &OvQFileEditBox::filePathNameChanged);

  // The values are copied out of the callback because the dialog no longer exists when click()
  // returns. The -1 would show that the callback never ran.
  int fileMode = -1;
  QString acceptText;
  QString typedName;
  DirDialogAnswers answers([&](OvQDirDialog *dialog) {
    fileMode = dialog->getFileMode();
    acceptText = dialog->acceptButton()->text();
    typedName = dialog->dirBox()->editedFileName();
    EXPECT_EQ(dialog->getRobotId(), ROBOT_ID);
    // The box gives access to its dialog only during the run; afterwards getDirDialog() is null
    // again.
    EXPECT_EQ(box->getDirDialog(), dialog);
    acceptOnceListed(QStringLiteral("b.txt"))(dialog);
  });
  box->getChooseButton()->click();

  EXPECT_EQ(answers.captions(), QStringList({"App - Open File on Robot (R2)"}));
  EXPECT_EQ(fileMode, 1);
  EXPECT_EQ(acceptText, QStringLiteral("&Open"));
  // The stored path is split for the dialog: "a" is the folder to open and "b.txt" goes into the
  // name field.
  EXPECT_EQ(typedName, QStringLiteral("b.txt"));
  // The dialog works with a path from the top folder, "/a/b.txt", while the field keeps it
  // relative, "a/b.txt".
  EXPECT_EQ(box->getFilePathName(), QStringLiteral("a/b.txt"));
  ASSERT_GE(changed.count(), 1);
  EXPECT_EQ(changed.last().at(0).toString(), QStringLiteral("a/b.txt"));
  EXPECT_EQ(box->getDirDialog(), nullptr);
  EXPECT_EQ(box->findChildren<OvQDirDialog *>().size(), 0) << "the dialog is deleted after each run";
}

TEST_F(RobotFileEditBoxTest, AChosenPathWithoutLeadingSeparatorIsStoredAsChosen)
{
  ASSERT_TRUE(connectTo(TRANSFERS));
  makeBox(QStringLiteral("a/b.txt"));
  DirDialogAnswers answers([&](OvQDirDialog *dialog) {
    ASSERT_TRUE(processEventsUntil([&] { return dialog->getDirData()->containsFile("c.cfg", true); }, 15000));
    // A name the box did not put there, in another case: the entry's own
    // name is taken.
    dialog->setFileName(QStringLiteral("C.CFG"));
    dialog->acceptButton()->click();
  });
  box->getChooseButton()->click();
  EXPECT_EQ(answers.count(), 1);
  EXPECT_EQ(box->getFilePathName(), QStringLiteral("a/c.cfg"));
}

TEST_F(RobotFileEditBoxTest, AnEmptyFieldOpensTheTopFolderAndACancelKeepsTheField)
{
  ASSERT_TRUE(connectTo(TRANSFERS));
  // The robot's directory data is somewhere else first.
  toolkit->getDirData()->setPath(QStringLiteral("a"));
  // Waits until the move to "a" has really happened; otherwise the dialog could find the data
  // still in the top folder and the test would prove nothing.
  ASSERT_TRUE(waitGui([&] { return toolkit->getDirData()->containsFile("b.txt", true); }));
  makeBox(QString());
  QSignalSpy changed(box.get(), &OvQFileEditBox::filePathNameChanged);

  DirDialogAnswers answers([&](OvQDirDialog *dialog) {
    // "top.txt" exists just in the top folder, so seeing it shows that the dialog has left "a".
    EXPECT_TRUE(processEventsUntil([&] { return dialog->getDirData()->containsFile("top.txt", true); }, 15000));
    dialog->cancelButton()->click();
  });
  box->getChooseButton()->click();
  EXPECT_EQ(answers.count(), 1);
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(listed().empty());
  EXPECT_EQ(listed().back(), "");
  EXPECT_TRUE(box->getFilePathName().isEmpty());
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(RobotFileEditBoxTest, TheRobotsNameFromItsServerIsTakenAsItStands)
{
  // The name holds markup and a "%1" marker, which would be replaced if the caption went through
  // another arg() call after the name was put in.
  ASSERT_TRUE(connectTo(TRANSFERS, QStringLiteral("<b>R%1</b>")));
  makeBox(QStringLiteral("top.txt"));
  DirDialogAnswers answers;
  box->getChooseButton()->click();
  EXPECT_EQ(answers.captions(), QStringList({"App - Open File on Robot (<b>R%1</b>)"}));
  EXPECT_EQ(box->getFilePathName(), QStringLiteral("top.txt"));
}

TEST_F(RobotFileEditBoxTest, RobotZeroOpensTheLocalChooserWithTheBoxsCaption)
{
  // For robot id 0 the box uses the installed file chooser, so no server or toolkit is needed
  // here.
  OvQDirDialog::installAsFileChooser();
  makeBox(QString::fromStdString(root.file("top.txt")), 0);
  EXPECT_TRUE(box->getChooseButton()->isEnabled());
  int robotId = -1;
  DirDialogAnswers answers([&](OvQDirDialog *dialog) {
    robotId = dialog->getRobotId();
    dialog->acceptButton()->click();
  });
  box->getChooseButton()->click();
  // The factory is shared by the edit boxes, so it is removed before later tests can pick it up.
  OvQFileEditBox::setFileChooserFactory(OvQFileChooserFactory());
  // The local chooser shows the caption given to the box, while a robot dialog builds its own with
  // the robot's name.
  EXPECT_EQ(answers.captions(), QStringList({"App - Pick"}));
  EXPECT_EQ(robotId, 0);
  EXPECT_EQ(box->getFilePathName(), QString::fromStdString(root.file("top.txt")));
}

TEST_F(RobotFileEditBoxTest, ARobotWithoutAToolkitGetsNoDialog)
{
  makeBox(QStringLiteral("a/b.txt"), 4711);
  EXPECT_FALSE(box->getChooseButton()->isEnabled());
  DirDialogAnswers answers;
  QtMessageCapture capture;
  // Called directly, because a disabled button ignores click().
  box->handleChooseButtonClicked();
  EXPECT_EQ(answers.count(), 0);
  // The missing toolkit is logged and the call returns with the field unchanged.
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"OvQRobotToolkit::getIt(myRobotId) != NULL\"")));
  EXPECT_EQ(box->getFilePathName(), QStringLiteral("a/b.txt"));
}

TEST_F(RobotFileEditBoxTest, InstalledAsTheTableEditorItEditsARobotFileCell)
{
  ASSERT_TRUE(connectTo(TRANSFERS));
  OvQRobotFileEditBox::installAsTableEditor();
  OvQTable table(1, 1);
  auto *item = new OvQTableRobotFileItem(&table, OvQTableEditItem::WhenCurrent, ROBOT_ID, QStringLiteral("a/b.txt"),
                                         QString(), QStringLiteral("Text (*.txt)"), QStringLiteral("*.txt"));
  table.setItem(0, 0, item);
  // Declared after the table, so the editor is destroyed before it.
  std::unique_ptr<QWidget> editor(item->createEditor());
  // Removed as soon as the editor is made, so that the shared factory does not reach other tests.
  OvQTableRobotFileItem::setRobotFileEditBoxFactory(OvQTableRobotFileItem::EditBoxFactory());
  // createEditor() returns a plain QWidget, so the cast shows that the installed factory made the
  // editor.
  auto *editBox = qobject_cast<OvQRobotFileEditBox *>(editor.get());
  ASSERT_NE(editBox, nullptr);
  EXPECT_EQ(editBox->getRobotId(), ROBOT_ID);
  EXPECT_EQ(editBox->getFilePathName(), QStringLiteral("a/b.txt"));
  EXPECT_TRUE(editBox->getChooseButton()->isEnabled());
}
