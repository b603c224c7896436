// A robot server's port, wherever the operator gives it: the command line,
// the splash's server field, the robot login dialog's and the communication
// preferences page's. A number that is no TCP port (outside 1 to 65535) is
// refused with a message naming the text, and nothing connects or is
// stored; kept to 16 bits it would reach another server. So is a port text
// that is not all digits, a slip that would otherwise reach whichever robot
// listens on the default port. A text without a port takes the default
// port 7272.
#include <gtest/gtest.h>

#include "CorvanRobotLoginDialog.h"
#include "CorvanSplashDialog.h"
#include "CorvanStartupOptions.h"
#include "CorvanStartupSteps.h"
#include "CorvanToolkitInitializer.h"
#include "OvQActionPlusString.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQLoginInfoBox.h"
#include "OvQPushButton.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserNameUserPrefs.h"
#include "MessageBoxAnswers.h"
#include "RealInitializerPrefsTest.h"

#include "LoopbackListener.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>

#include <memory>
#include <ostream>

namespace server_port_entry {

/// A server text; "%1" stands for the port 65536 above the test's
/// listener, which a socket keeping 16 bits of it would reach.
struct PortCase
{
  const char *text;
  bool isRefused;
  int port; ///< the port connected when it is not refused
};

std::ostream &operator<<(std::ostream &out, const PortCase &c)
{
  return out << c.text;
}

const QString SAVED = QStringLiteral("robot-a, robot-b:7301");

class ServerPortEntry : public RealInitializerPrefsTest, public ::testing::WithParamInterface<PortCase>
{
protected:
  void SetUp() override
  {
    RealInitializerPrefsTest::SetUp();
    ASSERT_NE(0, myListener.port());
    myServerPrefs->setCurrent(SAVED);
    myServerPrefs->saveState();
  }

  void TearDown() override
  {
    myRobots->shutDown();
    removeInitializer();
    QCoreApplication::sendPostedEvents();
    PrefsStoreTest::TearDown();
  }

  QString text() const
  {
    const QString text = QString::fromLatin1(GetParam().text);
    return text.contains(QLatin1String("%1")) ? text.arg(myListener.port() + 65536) : text;
  }

  /// Listens where a port 65536 too high would reach.
  LoopbackListener myListener;
};

TEST_P(ServerPortEntry, CommandLine)
{
  const PortCase &c = GetParam();
  QtMessageCapture messages;
  for (const bool isAutoConnect : {false, true})
  {
    SCOPED_TRACE(isAutoConnect ? "-autoconnect" : "");
    QStringList arguments{QStringLiteral("Tolvane"), text()};
    if (isAutoConnect)
      arguments << QStringLiteral("-autoconnect");
    const CorvanStartupOptions options = CorvanStartupOptions::parse(arguments);
    OvQRobotServerUserPrefs prefs(false);
    prefs.setCurrent(SAVED);
    CorvanStartupSteps::applyLoginOptions(options, &prefs);
    if (c.isRefused)
    {
      EXPECT_EQ(text(), options.refusedServer);
      EXPECT_TRUE(options.serverHost.isEmpty()) << options.serverHost.toStdString();
      EXPECT_TRUE(messages.contains(OvQRobotServerInfo::portOutOfRangeMessage(text())))
          << messages.messages().join('\n').toStdString();
      // The saved servers stay, and nothing connects by itself in its place.
      EXPECT_EQ(SAVED, prefs.getCurrent());
      EXPECT_FALSE(prefs.isAutoConnect());
    }
    else
    {
      EXPECT_TRUE(options.refusedServer.isNull());
      EXPECT_EQ(QStringLiteral("127.0.0.1"), options.serverHost);
      EXPECT_EQ(c.port, options.serverPort);
      EXPECT_EQ(QString::fromLatin1(OvQRobotServerInfo("127.0.0.1", c.port, QString()).hostText()),
                prefs.getCurrent());
      EXPECT_EQ(isAutoConnect, prefs.isAutoConnect());
    }
  }
}

TEST_P(ServerPortEntry, Splash)
{
  const PortCase &c = GetParam();
  // Typed with another server before it, as a list.
  for (const QString &field : {text(), QStringLiteral("robot-a, ") + text()})
  {
    SCOPED_TRACE(field.toStdString());
    std::unique_ptr<CorvanSplashDialog> splash(new CorvanSplashDialog(myUserPrefs.get(), myServerPrefs.get()));
    splash->loginBox()->userNameCombo()->setEditText(QStringLiteral("oper"));
    splash->loginBox()->serverCombo()->setEditText(field);
    splash->loginBox()->connectButton()->click();
    if (c.isRefused)
    {
      EXPECT_FALSE(splash->isConnectClicked());
      EXPECT_TRUE(splash->loginBox()->isEnabled());
      EXPECT_EQ(OvQRobotServerInfo::portOutOfRangeMessage(text()), splash->statusLabel()->text());
      // The text stays for the operator to correct.
      EXPECT_EQ(field.toStdString(), splash->loginBox()->getServerText().toStdString());
      // Left from there, the saved servers stay.
      splash->closeSplashScreen();
      EXPECT_EQ(SAVED, myServerPrefs->getCurrent());
      EXPECT_EQ(SAVED, OvQRobotServerUserPrefs(true).getCurrent());
    }
    else
    {
      EXPECT_TRUE(splash->isConnectClicked());
      EXPECT_EQ(field, myServerPrefs->getCurrent());
      const int last = splash->getRobotServerCount() - 1;
      EXPECT_EQ(c.port, splash->getRobotServerInfo(last).serverPort());
    }
  }

  // Given on the command line, the splash says so and connects nothing by
  // itself, even when it was saved to.
  myServerPrefs->setCurrent(SAVED);
  myServerPrefs->setAutoConnect(true);
  std::unique_ptr<CorvanSplashDialog> splash(new CorvanSplashDialog(myUserPrefs.get(), myServerPrefs.get()));
  ASSERT_TRUE(splash->isConnectClicked());
  if (c.isRefused)
  {
    splash->refuseServer(text());
    EXPECT_FALSE(splash->isConnectClicked());
    EXPECT_TRUE(splash->loginBox()->isEnabled());
    EXPECT_EQ(OvQRobotServerInfo::portOutOfRangeMessage(text()), splash->statusLabel()->text());
    // In the field for correcting, though never stored.
    EXPECT_EQ(text().toStdString(), splash->loginBox()->getServerText().toStdString());
    EXPECT_EQ(SAVED, myServerPrefs->getCurrent());
  }
}

TEST_P(ServerPortEntry, RobotLoginDialog)
{
  const PortCase &c = GetParam();
  OvQActionPlusString action(QStringLiteral("none"));
  myUserPrefs->setCurrent(QStringLiteral("oper"));
  CorvanRobotLoginDialog dialog(QStringLiteral("Tolvane - Robot Login"), &action, myUserPrefs.get(),
                                myServerPrefs.get(), nullptr, "loginDlg", true);
  dialog.show();
  dialog.loginBox()->passwordEdit()->setText(QStringLiteral("pw"));
  dialog.loginBox()->serverCombo()->setEditText(text());
  ASSERT_TRUE(dialog.connectButton()->isEnabled());
  dialog.connectButton()->click();
  if (c.isRefused)
  {
    EXPECT_EQ(0, dialog.robotId());
    EXPECT_NE(static_cast<QObject *>(&dialog), myInitializer->getStatusWidget());
    EXPECT_EQ(OvQRobotServerInfo::portOutOfRangeMessage(text()), dialog.messageLabel()->text());
    EXPECT_TRUE(dialog.loginBox()->isEnabled());
    EXPECT_TRUE(dialog.connectButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
  }
  else
  {
    // The connection was started (no server answers there).
    EXPECT_EQ(static_cast<QObject *>(&dialog), myInitializer->getStatusWidget());
    EXPECT_NE(OvQRobotServerInfo::portOutOfRangeMessage(text()), dialog.messageLabel()->text());
  }
  EXPECT_FALSE(myListener.hasConnection());
  dialog.reject();
  EXPECT_EQ(SAVED, myServerPrefs->getCurrent());
}

TEST_P(ServerPortEntry, PreferencesPage)
{
  const PortCase &c = GetParam();
  OvQRobotServerUserPrefs *servers = OvQEnv::getIt()->getRobotServerUserPrefs();
  OvQStringHistoryUserPrefs kept(QStringLiteral("/Robots"), false);
  kept.OvQStringHistoryUserPrefs::setPrefs(servers);
  servers->setCurrent(SAVED);
  {
    OvQClientRobotPrefsBox page(nullptr);
    page.loginInfoBox()->setSelectedRobotServer(text());
    MessageBoxAnswers answers(0);
    EXPECT_EQ(!c.isRefused, page.verifyInput(false));
    EXPECT_EQ(0, answers.count());
    EXPECT_EQ(!c.isRefused, page.verifyInput(true));
    if (c.isRefused)
    {
      ASSERT_EQ(1, answers.count());
      EXPECT_EQ(OvQRobotServerInfo::portOutOfRangeMessage(text()), answers.texts().value(0));
    }
    else
    {
      EXPECT_EQ(0, answers.count());
    }
    page.savePrefs();
    EXPECT_EQ((c.isRefused ? SAVED : text()).toStdString(), servers->getCurrent().toStdString());
  }
  servers->OvQStringHistoryUserPrefs::setPrefs(&kept);
}

INSTANTIATE_TEST_SUITE_P(Ports, ServerPortEntry,
                         ::testing::Values(PortCase{"127.0.0.1:0", true, 0},
                                           PortCase{"127.0.0.1:65536", true, 0},
                                           PortCase{"127.0.0.1:%1", true, 0},
                                           PortCase{"127.0.0.1:99999", true, 0},
                                           PortCase{"127.0.0.1:-1", true, 0},
                                           PortCase{"127.0.0.1:4294967297", true, 0},
                                           PortCase{"127.0.0.1", false, 7272},
                                           PortCase{"127.0.0.1:65535", false, 65535},
                                           PortCase{"127.0.0.1:1", false, 1},
                                           PortCase{"127.0.0.1:", false, 7272},
                                           PortCase{"127.0.0.1:abc", true, 0},
                                           PortCase{"127.0.0.1:99999x", true, 0},
                                           PortCase{":abc", true, 0},
                                           PortCase{":", true, 0},
                                           PortCase{"127.0.0.1:44407127.0.0.1:109943", true, 0}));

} // namespace server_port_entry
