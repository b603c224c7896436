// The file choosers that the program's start-up gives the toolkit, met where
// an operator meets them in the main window: the "..." of the output log
// file under Tools, "Output Log Settings...", and a robot file parameter of
// the robot's configuration, opened from the Tools menu.

#include "CorvanMenuTools.h"
#include "CorvanStartupSteps.h"
#include "OvQArgTable.h"
#include "OvQComboBox.h"
#include "OvQConfigBox.h"
#include "OvQConfigDialog.h"
#include "OvQDirBox.h"
#include "OvQDirData.h"
#include "OvQDirDialog.h"
#include "OvQFileEditBox.h"
#include "OvQLogPrefsBox.h"
#include "OvQLogPrefsDialog.h"
#include "OvQPushButton.h"
#include "OvQRobotFileEditBox.h"

#include "ConfigEditorTestSupport.h"
#include "DirDialogAnswers.h"
#include "QtMessageCapture.h"
#include "RobotFileConfigRobot.h"
#include "TempDir.h"
#include "window/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>

namespace
{
const QString APP_NAME = QStringLiteral("Tolvane");

/// A main window with stand-in panes, after the program's start-up step
/// that installs the choosers.
class StartupChoosersTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    myOldAppName = OvQEnv::getIt()->getAppName();
    OvQEnv::getIt()->setAppName(APP_NAME);
    CorvanStartupSteps::installChoosers();
  }

  void TearDown() override
  {
    // The window and its dialogs go before the robot they show.
    window.reset();
    configRobot.release();
    MainWindowFixture::TearDown();
    OvQEnv::getIt()->setAppName(myOldAppName);
  }

  void openWindow(int robotId)
  {
    makeWindow(robotId);
    showWindow(QSize(1000, 600));
    makeCurrent(robotId);
  }

  CorvanMenuTools *toolsMenu() const
  {
    return qobject_cast<CorvanMenuTools *>(window->getMenu(CorvanMainWindow::TOOLS_MENU));
  }

  static QAction *entry(QMenu *menu, const QString &text)
  {
    if (menu == nullptr)
      return nullptr;
    for (QAction *action : menu->actions())
    {
      if (action->text() == text)
        return action;
    }
    return nullptr;
  }

  RobotFileConfigRobot configRobot;

private:
  QString myOldAppName;
};
} // namespace

TEST_F(StartupChoosersTest, TheLogFilesDotsUnderToolsChooseTheFileInTheDirectoryDialog)
{
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  openWindow(robot.robotId());
  CorvanMenuTools *tools = toolsMenu();
  ASSERT_NE(tools, nullptr);
  tools->logPrefsAction()->trigger();
  OvQLogPrefsDialog *dialog = tools->logPrefsDialog();
  ASSERT_NE(dialog, nullptr);
  OvQLogPrefsBox *page = dialog->getLogPrefsBox();
  // Output to a file, as the operator picks it: the file field comes alive.
  page->getTypeCombo()->setCurrentText(QStringLiteral("File"));
  page->handleLogTypeActivated(QStringLiteral("File"));
  OvQFileEditBox *fileBox = page->getFileEditBox();
  ASSERT_TRUE(fileBox->getChooseButton()->isEnabledTo(dialog));

  TempDir logFolder("log-chooser");
  const QString folder = QString::fromStdString(logFolder.path());
  fileBox->setFilePathName(folder + QStringLiteral("/earlier.log"));
  int chooserRobotId = -1;
  QString shownFolder;
  DirDialogAnswers answers([&](OvQDirDialog *chooser) {
    chooserRobotId = chooser->getRobotId();
    shownFolder = chooser->getDirData()->getPath();
    chooser->setFileName(QStringLiteral("tolvane.log"));
    chooser->acceptButton()->click();
  });
  QtMessageCapture capture;
  fileBox->getChooseButton()->click();

  EXPECT_EQ(answers.captions(), QStringList({APP_NAME + QStringLiteral(" - Output Log File")}));
  EXPECT_EQ(chooserRobotId, 0) << "the local disk";
  EXPECT_EQ(QDir::cleanPath(shownFolder), QDir::cleanPath(folder));
  EXPECT_EQ(QDir::cleanPath(fileBox->getFilePathName()), QDir::cleanPath(folder + QStringLiteral("/tolvane.log")));
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT")))
      << capture.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StartupChoosersTest, ARobotFileParameterOfTheRobotsConfigurationIsEditedInTheRobotFileBox)
{
  ASSERT_TRUE(configRobot.connect());
  const int robotId = configRobot.robotId();
  openWindow(robotId);
  CorvanMenuTools *tools = toolsMenu();
  ASSERT_NE(tools, nullptr);
  QAction *configEntry = entry(tools, QStringLiteral("Robot &Configuration"));
  ASSERT_NE(configEntry, nullptr);
  configEntry->trigger();
  auto *editor = window->findChild<OvQConfigDialog *>();
  ASSERT_NE(editor, nullptr);
  OvQConfigBox *box = editor->configBox();
  ASSERT_TRUE(waitGui([box] { return !box->sectionItems().isEmpty(); }));

  const int row = ConfigEditorTest::makeParamCurrent(*box, QString::fromLatin1(RobotFileConfigRobot::MAP_PARAM));
  ASSERT_GE(row, 0);
  auto *fileBox = qobject_cast<OvQRobotFileEditBox *>(box->table()->cellWidget(row, OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(fileBox, nullptr) << "the robot file cell edits as plain text";
  EXPECT_EQ(fileBox->getRobotId(), robotId);
  EXPECT_EQ(fileBox->getFilePathName(), QString::fromLatin1(RobotFileConfigRobot::MAP_VALUE));
  ASSERT_TRUE(fileBox->getChooseButton()->isEnabled()) << "the robot offers its files";

  // Its "..." browses the robot's files, in the folder of the value; a
  // cancelled choice leaves the value.
  int chooserRobotId = -1;
  QString shownFolder;
  QString shownName;
  DirDialogAnswers answers([&](OvQDirDialog *chooser) {
    chooserRobotId = chooser->getRobotId();
    // The robot's folder is shown once its listing has come back.
    waitGui([chooser] { return !chooser->getDirData()->getPath().isEmpty(); });
    shownFolder = chooser->getDirData()->getPath();
    shownName = chooser->dirBox()->editedFileName();
  });
  fileBox->getChooseButton()->click();
  EXPECT_EQ(answers.captions(), QStringList({APP_NAME + QStringLiteral(" - Open File on Robot (Ada)")}));
  EXPECT_EQ(chooserRobotId, robotId);
  EXPECT_EQ(shownFolder, QStringLiteral("maps/"));
  EXPECT_EQ(shownName, QStringLiteral("office.map"));
  EXPECT_EQ(fileBox->getFilePathName(), QString::fromLatin1(RobotFileConfigRobot::MAP_VALUE));
  EXPECT_TRUE(waitGui([this] { return !configRobot.configServer.requestsFor("getDirListing").empty(); }))
      << "the robot was never asked for its files";
}
