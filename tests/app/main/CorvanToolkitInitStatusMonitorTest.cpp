// The start-up status monitor: what reaches the main window's status bar,
// directly and from toolkits once start-up is complete.

#include "InitializerTestFixture.h"

#include "CorvanMainWindow.h"
#include "CorvanToolkitInitStatusMonitor.h"

#include <gtest/gtest.h>

#include <QStatusBar>

namespace {
/// A signal without arguments, to drive the monitor's one-argument-less slot.
class ExitSignal : public QObject
{
  Q_OBJECT

signals:
  void exitErrorCodeChanged();
};

QString shownText(CorvanMainWindow &window)
{
  return window.statusBar()->currentMessage();
}
}

TEST(StatusMonitorTest, TextsReachTheStatusBarAndResetOrClearBlankIt)
{
  CorvanMainWindow window(0);
  CorvanToolkitInitStatusMonitor monitor;
  CorvanShowsToolkitInitStatus &display = monitor;

  struct Step
  {
    const char *what;
    std::function<void()> act;
    QString expected;
  };
  const Step steps[] = {
      {"status", [&] { display.handleStatusMessageChanged(QStringLiteral("Connecting to robotA")); },
       QStringLiteral("Connecting to robotA")},
      {"reset", [&] { display.reset(); }, QString()},
      {"error", [&] { display.handleErrorMessageChanged(QStringLiteral("Login refused.")); },
       QStringLiteral("Login refused.")},
      {"clear", [&] { display.clear(); }, QString()},
      {"exit error text", [&] { monitor.handleExitErrorCodeChanged(QStringLiteral("Exit code 4")); },
       QStringLiteral("Exit code 4")},
      {"exit error without text", [&] { monitor.handleExitErrorCodeChanged(); }, QString()},
  };
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(shownText(window), step.expected);
  }
}

TEST(StatusMonitorTest, ExitErrorSlotOnASignalWithoutArgumentsBlanksTheMessage)
{
  CorvanMainWindow window(0);
  CorvanToolkitInitStatusMonitor monitor;
  ExitSignal source;
  ASSERT_TRUE(QObject::connect(&source, SIGNAL(exitErrorCodeChanged()), &monitor,
                               SLOT(handleExitErrorCodeChanged())));
  monitor.handleStatusMessageChanged(QStringLiteral("Connected"));

  emit source.exitErrorCodeChanged();

  EXPECT_TRUE(shownText(window).isEmpty());
}

TEST(StatusMonitorTest, WithoutAMainWindowNothingHappensAndNoWindowIsMade)
{
  ASSERT_EQ(CorvanMainWindow::findIt(), nullptr);
  CorvanToolkitInitStatusMonitor monitor;

  monitor.handleStatusMessageChanged(QStringLiteral("lost"));
  monitor.reset();

  EXPECT_EQ(CorvanMainWindow::findIt(), nullptr);
  // A window made later starts with its own text and shows what comes next.
  CorvanMainWindow window(0);
  EXPECT_EQ(shownText(window), QStringLiteral("Initializing..."));
  monitor.handleStatusMessageChanged(QStringLiteral("shown"));
  EXPECT_EQ(shownText(window), QStringLiteral("shown"));
}

TEST_F(InitializerTest, AfterStartupTheToolkitsTextsReachTheMainWindowsStatusBar)
{
  initializer->scripts[QStringLiteral("robotA")] = RobotScript();
  RobotScript refused;
  refused.outcome = RobotScript::REFUSE;
  refused.errorText = QStringLiteral("Bad user or password.");
  initializer->scripts[QStringLiteral("robotB")] = refused;
  FakeStartupSplash *window = makeSplash({QStringLiteral("robotA")});
  ASSERT_TRUE(initializer->startup(window, nullptr));
  CorvanMainWindow mainWindow(initializer->startupRobotId());
  initializer->setStartupComplete();

  initializer->connectToRobot(OvQUserInfo(), OvQRobotServerInfo(QStringLiteral("robotB")));

  EXPECT_TRUE(waitGui([&] { return shownText(mainWindow) == QStringLiteral("Bad user or password."); }))
      << shownText(mainWindow).toStdString();
  // Nothing of it went to the splash any more.
  EXPECT_FALSE(window->shown.contains(QStringLiteral("error: Bad user or password.")));
}

#include "CorvanToolkitInitStatusMonitorTest.moc"
