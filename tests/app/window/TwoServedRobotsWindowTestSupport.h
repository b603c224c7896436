#ifndef TOLVANE_TESTS_APP_WINDOW_TWOSERVEDROBOTSWINDOWTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_TWOSERVEDROBOTSWINDOWTESTSUPPORT_H

// What the window tests of two robots on scripted robot servers share: the
// servers started with what each test offers, both robots connected and
// made ready, the servers stopped at the end; and, for the tests of the
// video, the window for A shown with the robot list and one video window
// dragged open.

#include "MainWindowTestSupport.h"
#include "ServedRobotTestSupport.h"

#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvQVideoWindow.h"
#include "ScriptedRobotServer.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QSplitter>
#include <QTest>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

/// Two robots, A and B, each served by a scripted robot server of its own;
/// the servers are stopped after the window and the toolkits are gone.
class TwoServedRobotsWindowFixture : public MainWindowFixture
{
public:
  static constexpr int A = 0;
  static constexpr int B = 1;

protected:
  void TearDown() override
  {
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
  }

  /// Starts a server for each robot offering the robot profile, what offer
  /// adds for the robot (by its index) and "marker"; connects both robots
  /// and waits until isReady holds for each. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void startRobotServers(const std::function<void(ScriptedRobotServer &, std::size_t)> &offer,
                         const std::function<bool(OvQRobotToolkit &, std::size_t)> &isReady)
  {
    for (std::size_t i = 0; i < servers.size(); ++i)
    {
      servers[i] = std::make_unique<ScriptedRobotServer>();
      servers[i]->offerRobotProfile();
      offer(*servers[i], i);
      servers[i]->offer("marker");
      ASSERT_TRUE(servers[i]->start()) << i;
    }
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(*initializer, servers, robotIds, isReady, WAIT_MS));
  }

  std::array<std::unique_ptr<ScriptedRobotServer>, 2> servers;
  std::array<int, 2> robotIds{};
};

/// A and B, and the window for A with the robot list and one video window.
class TwoServedRobotsVideoWindowFixture : public TwoServedRobotsWindowFixture
{
protected:
  /// The window for A, shown and active, A current, with the robot list of
  /// both robots and one video window, which the operator drags open: the
  /// window's fresh preferences give it no height. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void openWindow()
  {
    makeWindow(robotIds[A]);
    showWindow(QSize(1000, 750));
    makeCurrent(robotIds[A]);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    robotList = window->findChild<CorvanRobotList *>();
    ASSERT_NE(robotList, nullptr);
    ASSERT_TRUE(waitGui([this] { return robotList->rowCount() == 2; }));
    const QList<OvQVideoWindow *> videoWindows = window->findChildren<OvQVideoWindow *>();
    ASSERT_EQ(videoWindows.size(), 1);
    videoWindow = videoWindows.first();
    QWidget *videoWidget = videoWindow->parentWidget();
    while (videoWidget != nullptr && qobject_cast<QSplitter *>(videoWidget->parentWidget()) == nullptr)
      videoWidget = videoWidget->parentWidget();
    ASSERT_NE(videoWidget, nullptr);
    auto *splitter = qobject_cast<QSplitter *>(videoWidget->parentWidget());
    QList<int> sizes = splitter->sizes();
    sizes[splitter->indexOf(videoWidget)] = 300;
    splitter->setSizes(sizes);
    ASSERT_TRUE(waitGui([this] { return videoWindow->isVisible() && videoWindow->height() > 100; }));
  }

  /// Clicks the robot's row, as the operator chooses a robot, and waits
  /// until it is current. Check with ASSERT_NO_FATAL_FAILURE.
  void clickRow(int robot)
  {
    CorvanRobotListItem *item = robotList->itemAt(robotList->findRow(robotIds[robot]));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(4, item->height() - 4));
    ASSERT_TRUE(waitGui([this, robot] { return OvQEnv::getIt()->getCurrentRobotId() == robotIds[robot]; }));
  }

  CorvanRobotList *robotList = nullptr;
  OvQVideoWindow *videoWindow = nullptr;
};

#endif // TOLVANE_TESTS_APP_WINDOW_TWOSERVEDROBOTSWINDOWTESTSUPPORT_H
