#ifndef TOLVANE_TESTS_APP_MAIN_INITIALIZERTESTFIXTURE_H
#define TOLVANE_TESTS_APP_MAIN_INITIALIZERTESTFIXTURE_H

#include "FakeStartupSplash.h"
#include "InitializerTestSupport.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include <QTimer>

#include <gtest/gtest.h>

/// Each test gets its own initializer (installed as the instance) and
/// leaves the environment as it found it: every toolkit the test's
/// initializer made, and the start-up toolkit, are shut down, taken out of
/// the environment and gone before the next test.
class InitializerTest : public ::testing::Test
{
protected:
  static constexpr int WAIT_MS = 10000;

  void SetUp() override
  {
    myPreviousRobotId = OvQEnv::getIt()->getCurrentRobotId();
    initializer = new ScriptedInitializer();
    CorvanToolkitInitializer::setIt(initializer);
    // A question of a real toolkit never waits for a person: its first
    // button (the refusal, for the sub-robot's login question) answers.
    OvQMessageBox::setAnswerHook([](OvQMessageBox *box) {
      if (box->button(0) != nullptr)
        box->button(0)->click();
    });
  }

  void TearDown() override
  {
    QList<QPointer<OvQRobotToolkit>> toolkits;
    for (const ScriptedInitializer::Made &entry : initializer->made)
      toolkits << entry.toolkit;
    toolkits << QPointer<OvQRobotToolkit>(initializer->getStartupToolkit());
    for (const QPointer<OvQRobotToolkit> &toolkit : toolkits)
    {
      if (toolkit.isNull())
        continue;
      if (!toolkit->isShuttingDown())
      {
        toolkit->startNonBlockingShutdown();
        processPostedEvents();
      }
      if (!toolkit.isNull())
        toolkit->finishNonBlockingShutdown();
      if (!toolkit.isNull() && OvQEnv::getIt()->getToolkit(toolkit->robotId()) == toolkit.data())
        OvQEnv::getIt()->removeToolkit(toolkit->robotId());
    }
    // The environment deletes what finished its shutdown a little later.
    processEventsUntil(
        [&toolkits] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          for (const QPointer<OvQRobotToolkit> &toolkit : toolkits)
          {
            if (!toolkit.isNull())
              return false;
          }
          return true;
        },
        WAIT_MS);
    for (const QPointer<OvQRobotToolkit> &toolkit : toolkits)
      delete toolkit.data();
    OvQMessageBox::setAnswerHook(nullptr);
    CorvanToolkitInitializer::setIt(nullptr);
    delete initializer;
    initializer = nullptr;
    delete splash.data();
    OvQEnv::getIt()->setMultiRobot(false);
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
  }

  /// A splash over the servers, kept by the fixture.
  FakeStartupSplash *makeSplash(const QStringList &servers)
  {
    splash = new FakeStartupSplash(servers);
    return splash.data();
  }

  /// The operator ends the splash's wait after this long: Escape (a cancel)
  /// or closing the splash.
  static void endWaitAfter(FakeStartupSplash *window, int ms, bool isCancel)
  {
    QTimer::singleShot(ms, window, [window, isCancel] {
      if (isCancel)
        window->cancelRequested = true;
      else
        window->closed = true;
    });
  }

  /// Whether the environment holds this very toolkit under its id.
  static bool isRegistered(OvQRobotToolkit *toolkit)
  {
    return toolkit != nullptr && OvQEnv::getIt()->getToolkit(toolkit->robotId()) == toolkit;
  }
  static bool isRegisteredId(int robotId) { return OvQEnv::getIt()->getToolkit(robotId) != nullptr; }

  /// Whether the failure text (as the splash recorded it, "error: ...")
  /// stayed readable: from its last showing on, the pass's own progress
  /// texts (the count of connected robots, a robot's initialization
  /// complete) replace it only once it has been held for its time; and when
  /// the pass ended on it (endMs, of the splash's clock), it stood that long
  /// all the same.
  static ::testing::AssertionResult failureStayed(const FakeStartupSplash *window, const QString &failure,
                                                  qint64 endMs)
  {
    const int at = static_cast<int>(window->shown.lastIndexOf(failure));
    if (at < 0)
      return ::testing::AssertionFailure() << "never shown: " << window->shown.join(QLatin1Char('|')).toStdString();
    const qint64 shownAt = window->shownAt[at];
    for (int i = at + 1; i < window->shown.size(); ++i)
    {
      const QString &later = window->shown[i];
      const bool isProgress = later.startsWith(QStringLiteral("status: Connecting: ")) ||
                              later.endsWith(QStringLiteral(" initialization complete."));
      if (isProgress && window->shownAt[i] - shownAt < CorvanToolkitInitializer::FAILURE_HOLD_MS)
        return ::testing::AssertionFailure() << "replaced after " << window->shownAt[i] - shownAt << " ms by "
                                             << later.toStdString();
    }
    if (at == window->shown.size() - 1 && endMs - shownAt < CorvanToolkitInitializer::FAILURE_HOLD_MS)
      return ::testing::AssertionFailure() << "the pass ended " << endMs - shownAt << " ms after it";
    return ::testing::AssertionSuccess();
  }

  static bool waitGui(const std::function<bool()> &condition, int timeoutMs = WAIT_MS)
  {
    return processEventsUntil(condition, timeoutMs);
  }

  ScriptedInitializer *initializer = nullptr;
  QPointer<FakeStartupSplash> splash;

private:
  int myPreviousRobotId = 0;
};

#endif // TOLVANE_TESTS_APP_MAIN_INITIALIZERTESTFIXTURE_H
