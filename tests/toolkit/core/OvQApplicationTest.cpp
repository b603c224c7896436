/*
 * Checks that the application signals a new main widget, and that a toolkit thread logs its life
 * and ends when the application is about to quit. A looping worker that polls the quit flag stands
 * in for real threads.
 */
#include "OvQApplication.h"
#include "OvQThread.h"

#include "LogCapture.h"
#include "WaitFor.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

TEST(OvQApplication, AnnouncesAMainWidgetOnceAndNeverANullOne)
{
  OvQApplication *app = OvQApplication::getApp();
  ASSERT_NE(app, nullptr);
  QSignalSpy spy(app, &OvQApplication::mainWidgetSet);
  QWidget first;
  QWidget second;

  app->setMainWidget(&first);
  app->setMainWidget(&first);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(app->mainWidget(), &first);

  app->setMainWidget(nullptr);
  EXPECT_EQ(spy.count(), 1);
  app->setMainWidget(&second);
  EXPECT_EQ(spy.count(), 2);
  // Both widgets are locals, so the application, which outlives them, has to let go of them first.
  app->setMainWidget(nullptr);
}

namespace {
class LoopingThread : public OvQThread
{
public:
  using OvQThread::OvQThread;
  std::atomic<bool> myIsRunning{false};

protected:
  void run() override
  {
    myIsRunning = true;
    while (!isQuitting())
      msleep(1);
  }
};
}

TEST(OvQThread, UnnamedThreadLogsItsLifeUnderAPlaceholder)
{
  LogCapture cap(OvLog::Verbose);
  {
    LoopingThread thread;
  }
  EXPECT_TRUE(cap.contains("Creating thread <unnamed>"));
  EXPECT_TRUE(cap.contains("Destroying thread <unnamed>"));
}

TEST(OvQThread, QuitsWhenTheApplicationIsAboutToQuit)
{
  LogCapture cap(OvLog::Verbose);
  LoopingThread thread("Worker");
  EXPECT_FALSE(thread.isQuitting());
  EXPECT_FALSE(cap.contains("quitting"));

  thread.start();
  // The loop must be running before the signal is sent; otherwise the test would not show that a
  // working thread gets stopped.
  ASSERT_TRUE(waitFor([&] { return thread.myIsRunning.load(); }, 5000));
  // Each test runs in a process of its own, so the signal reaches no one else.
  QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
  ASSERT_TRUE(thread.wait(QDeadlineTimer(5000)));
  EXPECT_TRUE(thread.isQuitting());
  EXPECT_GE(cap.count("Worker thread quitting..."), 2);
}
