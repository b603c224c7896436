// The start-up status monitor: what reaches the main window's status bar,
// directly and from toolkits once start-up is complete.

#include "InitializerTestFixture.h"

#include "CorvanMainWindow.h"
#include "CorvanToolkitInitStatusMonitor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStatusBar>

#include <functional>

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

// A held text stays in the status bar for its hold against everything else
// that writes there: the window's own texts (with and without a time-out of
// their own, and their clearing) and the monitor's status texts. A later
// error takes its place and is held in turn; once the hold is over the next
// text replaces it as usual.
TEST(StatusMonitorTest, AHeldTextStaysAgainstEveryOtherTextUntilItsHoldEnds)
{
  CorvanMainWindow window(0);
  QStatusBar *bar = window.statusBar();
  CorvanToolkitInitStatusMonitor monitor;
  const QString refusal = QStringLiteral("Invalid user/password for robotA");
  const QString lost = QStringLiteral("Robot robotB disconnected after an error.");

  monitor.showHeldMessage(refusal, 60000);
  EXPECT_EQ(shownText(window), refusal);
  const std::function<void()> others[] = {
      [bar] { bar->showMessage(QStringLiteral("Loading map...")); },
      [bar] { bar->showMessage(QStringLiteral("Starting camera..."), 1); },
      [bar] { bar->clearMessage(); },
      [&monitor] { monitor.handleStatusMessageChanged(QStringLiteral("robotC initialization complete.")); },
      [&monitor] { monitor.reset(); },
  };
  for (const auto &other : others)
  {
    other();
    EXPECT_EQ(shownText(window), refusal);
  }
  // A time-out another text brought does not take the held one away.
  QElapsedTimer clock;
  clock.start();
  processEventsUntil([&] { return clock.elapsed() > 20; });
  EXPECT_EQ(shownText(window), refusal);

  monitor.handleErrorMessageChanged(lost);
  EXPECT_EQ(shownText(window), lost);
  bar->clearMessage();
  EXPECT_EQ(shownText(window), lost);
  EXPECT_TRUE(monitor.isHolding());

  // Its hold (made short here) over, it stays until the next text.
  monitor.showHeldMessage(lost, 1);
  ASSERT_TRUE(processEventsUntil([&] { return !monitor.isHolding(); }));
  EXPECT_EQ(shownText(window), lost);
  bar->showMessage(QStringLiteral("Loading map..."));
  EXPECT_EQ(shownText(window), QStringLiteral("Loading map..."));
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
