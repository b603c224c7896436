// The Custom Commands window and tool bar once every robot is gone: two
// robots logged in to scripted robot servers that list custom commands, a
// command sent to each, then both links broken and both lost-connection
// boxes answered OK. Send goes off in both places, a try sends nothing and
// warns of nothing, and the window no longer names or describes a robot.

#include "TwoServedRobotsWindowTestSupport.h"
#include "CustomCommandsTestSupport.h"

#include "OvQAction.h"
#include "OvQActionsRobotTools.h"
#include "OvQComboBox.h"
#include "OvQLabel.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"
#include "OvQRobotCommandControls.h"
#include "OvQRobotCommandDialog.h"
#include "OvQRobotCommander.h"
#include "OvQToolBarRobotCommand.h"

#include "QtMessageCapture.h"
#include "ScriptedRobotServer.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>

namespace
{

class CustomCommandsNoRobotTest : public TwoServedRobotsWindowFixture
{
protected:
  void SetUp() override
  {
    TwoServedRobotsWindowFixture::SetUp();
    useStandInPanes();
    ASSERT_NO_FATAL_FAILURE(startRobotServers(
        [](ScriptedRobotServer &server, std::size_t) {
          server.offer("dockNow");
          server.offer("wander");
        },
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQRobotCommander *commander = toolkit.getRobotCommander();
          return commander != nullptr && commander->customCommands().contains(QStringLiteral("dockNow"));
        }));
    makeWindow(robotIds[A]);
    showWindow(QSize(1100, 600));
    makeCurrent(robotIds[A]);
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    TwoServedRobotsWindowFixture::TearDown();
  }
};

} // namespace

TEST_F(CustomCommandsNoRobotTest, SendGoesOffAndSendsNothingOnceEveryRobotIsGone)
{
  OvQRobotCommandDialog *dialog = openCustomCommandsDialog(*window);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  OvQToolBarRobotCommand *bar = window->commandToolBar();
  ASSERT_NE(bar, nullptr);
  bar->show();
  QToolButton *barSend = bar->getSendButton();

  // A command to A from the window, then one to B from the bar.
  chooseComboEntry(dialog->controls()->getCommandCombo(), QStringLiteral("dockNow"));
  ASSERT_TRUE(dialog->sendButton()->isEnabled());
  ASSERT_FALSE(dialog->descriptionLabel()->text().trimmed().isEmpty());
  dialog->sendButton()->click();
  ASSERT_TRUE(servers[A]->waitForOnce("dockNow"));
  makeCurrent(robotIds[B]);
  chooseComboEntry(bar->getControls()->getCommandCombo(), QStringLiteral("wander"));
  ASSERT_TRUE(barSend->isEnabled());
  barSend->click();
  ASSERT_TRUE(servers[B]->waitForOnce("wander"));

  int lostBoxes = 0;
  OvQMessageBox::setAnswerHook([&lostBoxes](OvQMessageBox *box) {
    if (box->buttonText(0) != QStringLiteral("Re-&Connect"))
      return;
    ++lostBoxes;
    box->button(2)->click();
  });
  for (int robot : {A, B})
  {
    servers[robot]->closeClient();
    ASSERT_TRUE(waitGui([this, robot] { return OvQEnv::getIt()->getToolkit(robotIds[robot]) == nullptr; }));
  }
  ASSERT_TRUE(waitGui([] { return OvQEnv::getIt()->getCurrentRobotId() == 0; }));
  processPostedEvents();
  EXPECT_EQ(lostBoxes, 2);

  EXPECT_FALSE(dialog->sendButton()->isEnabled());
  EXPECT_FALSE(barSend->isEnabled());
  EXPECT_EQ(dialog->windowTitle(), OvQEnv::getIt()->getAppName());
  EXPECT_TRUE(dialog->descriptionLabel()->text().trimmed().isEmpty());
  EXPECT_TRUE(dialog->grab().save(QStringLiteral("/tmp/custom-commands-no-robot.png")));

  // The operator tries anyway: the buttons and both Control+S.
  QtMessageCapture capture;
  dialog->sendButton()->click();
  barSend->click();
  dialog->activateWindow();
  QTest::keyClick(dialog, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(bar->getControls()->getCommandCombo(), Qt::Key_S, Qt::ControlModifier);
  processPostedEvents();
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT:"))) << capture.messages().join(QLatin1Char('|')).toStdString();
  for (int robot : {A, B})
  {
    EXPECT_EQ(servers[robot]->onceCount("dockNow"), robot == A ? 1u : 0u) << robot;
    EXPECT_EQ(servers[robot]->onceCount("wander"), robot == B ? 1u : 0u) << robot;
  }
}
