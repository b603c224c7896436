// The main window in the form start-up needs: the singleton, the first
// show, and the per-robot messages.

#include "CorvanMainWindow.h"
#include "CorvanToolkitInitStatusMonitor.h"
#include "CorvanToolkitInitializer.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

namespace {
/// Its own initializer for the test, installed as the instance.
class MainWindowTest : public ::testing::Test
{
protected:
  void SetUp() override { CorvanToolkitInitializer::setIt(&initializer); }
  void TearDown() override { CorvanToolkitInitializer::setIt(nullptr); }

  CorvanToolkitInitializer initializer;
};
}

TEST_F(MainWindowTest, GetItMakesOneWindowForTheFirstRobotIdAndForgetsItWhenDeleted)
{
  ASSERT_EQ(CorvanMainWindow::findIt(), nullptr);
  CorvanMainWindow *window = CorvanMainWindow::getIt(7);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->robotId(), 7);
  EXPECT_EQ(CorvanMainWindow::getIt(0), window);
  EXPECT_EQ(CorvanMainWindow::findIt(), window);

  delete window;

  EXPECT_EQ(CorvanMainWindow::findIt(), nullptr);
}

TEST_F(MainWindowTest, FirstShowAnnouncesItselfOnceAndCompletesTheStartup)
{
  CorvanMainWindow window(3);
  QSignalSpy aboutToShow(&window, &CorvanMainWindow::aboutToShow);
  bool isShownAtSignal = true;
  QObject::connect(&window, &CorvanMainWindow::aboutToShow, &window,
                   [&] { isShownAtSignal = window.isVisible(); });
  QWidget splashStandIn;
  initializer.setStatusDisplay(&splashStandIn);

  window.show();
  window.hide();
  window.show();

  EXPECT_EQ(aboutToShow.count(), 1);
  EXPECT_FALSE(isShownAtSignal);
  EXPECT_TRUE(initializer.isStartupComplete());
  // From then on the status texts go to the monitor.
  EXPECT_EQ(initializer.getStatusWidget(), initializer.getStatusMonitor());
}

TEST_F(MainWindowTest, RobotMessagesArePendingUntilHiddenPerRobot)
{
  CorvanMainWindow window(1);
  QSignalSpy pending(&window, &CorvanMainWindow::messagePending);

  window.showServerOnlyMessage(5);
  window.showNewFeaturesMessage(6);

  ASSERT_EQ(pending.count(), 2);
  EXPECT_EQ(pending[0].front().toInt(), 5);
  EXPECT_EQ(pending[1].front().toInt(), 6);
  EXPECT_TRUE(window.isMessagePending(5));
  EXPECT_TRUE(window.isMessagePending(6));
  EXPECT_FALSE(window.isMessagePending(1));

  window.hideAllMessageBoxes(5);

  EXPECT_FALSE(window.isMessagePending(5));
  EXPECT_TRUE(window.isMessagePending(6));
}
