// The robot-server actions: the login dialog they open to add a robot or to
// reconnect a lost one, with the lost server chosen and, without a password,
// connecting by itself.

#include "CorvanActionsRobotServer.h"

#include "CorvanRobotLoginDialog.h"
#include "InitializerTestSupport.h"
#include "OvQActionPlusString.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLoginInfoBox.h"
#include "OvQMessageBox.h"

#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {
class ActionsRobotServerTest : public ::testing::Test
{
protected:
  static constexpr int WAIT_MS = 10000;

  void SetUp() override
  {
    initializer = std::make_unique<ScriptedInitializer>();
    CorvanToolkitInitializer::setIt(initializer.get());
    mainWindow = std::make_unique<QWidget>();
    actions = new CorvanActionsRobotServer(mainWindow.get());
  }

  void TearDown() override
  {
    mainWindow.reset();
    const QList<QPointer<OvQRobotToolkit>> made = initializer->madeToolkits();
    for (const QPointer<OvQRobotToolkit> &toolkit : made)
    {
      if (!toolkit.isNull() && !toolkit->isShuttingDown())
        toolkit->shutdown();
    }
    waitUntilToolkitsDeleted(made, WAIT_MS);
    CorvanToolkitInitializer::setIt(nullptr);
    initializer.reset();
    OvQEnv::getIt()->setCurrentRobotId(0);
    processPostedEvents();
  }

  QString chosenServer() const { return actions->loginDialog()->loginBox()->serverCombo()->currentText(); }

  std::unique_ptr<ScriptedInitializer> initializer;
  std::unique_ptr<QWidget> mainWindow;
  CorvanActionsRobotServer *actions = nullptr; // a child of the window
};
} // namespace

TEST_F(ActionsRobotServerTest, ReconnectChoosesTheLostServerAndConnectsByItselfOnlyWithoutAPassword)
{
  struct Case
  {
    bool hadPassword;
    bool isAutoConnect;
  };
  for (const Case &c : {Case{true, false}, Case{false, true}})
  {
    SCOPED_TRACE(c.hadPassword);
    const QString server = QStringLiteral("lost%1").arg(c.hadPassword ? 1 : 2);
    initializer->scripts[server] = RobotScript();

    actions->handleReconnect(server, c.hadPassword);

    CorvanRobotLoginDialog *dialog = actions->loginDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), mainWindow.get());
    EXPECT_EQ(chosenServer(), server);
    EXPECT_EQ(dialog->isAutoConnect(), c.isAutoConnect);
    EXPECT_TRUE(actions->pendingServer().isEmpty());
    if (c.isAutoConnect)
    {
      EXPECT_TRUE(processEventsUntil([this, &server] { return initializer->madeCount(server) == 1; }, WAIT_MS));
      EXPECT_TRUE(processEventsUntil([dialog] { return !dialog->isVisible(); }, WAIT_MS)) << "accepted";
    }
    else
    {
      processPostedEvents();
      EXPECT_EQ(initializer->madeCount(server), 0);
      dialog->reject();
    }
  }
}

TEST_F(ActionsRobotServerTest, AConnectedServerOpensNothingAndLeavesThePendingServer)
{
  initializer->scripts[QStringLiteral("here")] = RobotScript();
  ASSERT_NE(initializer->connectToRobot(OvQUserInfo(QStringLiteral("op"), QString()),
                                        OvQRobotServerInfo(QStringLiteral("here"))),
            0);

  actions->handleReconnect(QStringLiteral("here"), false);
  actions->handleAddRobot(QStringLiteral("here"));

  EXPECT_EQ(actions->loginDialog(), nullptr);
  EXPECT_TRUE(actions->pendingServer().isEmpty());
}

TEST_F(ActionsRobotServerTest, AddingARobotShowsTheOneDialogWithoutConnectingAndTheActionCarriesItsServer)
{
  actions->handleAddRobot(QString());
  CorvanRobotLoginDialog *first = actions->loginDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isAutoConnect());
  first->reject();

  actions->handleAddRobot(QStringLiteral("elsewhere"));
  EXPECT_EQ(actions->loginDialog(), first);
  EXPECT_EQ(chosenServer(), QStringLiteral("elsewhere"));
  EXPECT_FALSE(first->isAutoConnect());
  first->reject();

  OvQActionPlusString *action = actions->getSelectRobotAction();
  EXPECT_EQ(action, actions->getSelectRobotAction());
  EXPECT_EQ(action->text(), QStringLiteral("&Select Robot..."));
  EXPECT_EQ(action->objectName(), QStringLiteral("/connect"));
}
