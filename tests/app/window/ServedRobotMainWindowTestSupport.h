#ifndef TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTMAINWINDOWTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTMAINWINDOWTESTSUPPORT_H

// What the tests of boxes over the main window with one robot share: the
// robot logged in to a scripted robot server of its own, and the window
// (whose close is only recorded) made the application's main window, so
// that the robot's server messages are asked for, as the program makes it.

#include "MainWindowTestSupport.h"
#include "ServedRobotTestSupport.h"

#include "OvQApplication.h"
#include "OvQMessageBox.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQUserInfo.h"
#include "ScriptedRobotServer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

/// Stand-in panes and the optional boxes shown again for each test; the
/// derived fixture makes the server with its offers. At the end the robot
/// goes before its server stops.
class ServedRobotMainWindowFixture : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    useStandInPanes();
    OvQOptionalMessageBox::resetShowMessages();
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    OvQApplication::getApp()->setMainWidget(previousMainWidget);
    MainWindowFixture::TearDown();
    if (server)
      server->stop();
    OvQOptionalMessageBox::resetShowMessages();
  }

  /// Starts the server, logs the robot in to it as "operator" and waits
  /// until its toolkit is initialized, connected and isReady holds; the
  /// robot's id into robotId. Check with ASSERT_NO_FATAL_FAILURE.
  void connectServedRobot(int &robotId, const std::function<bool(OvQRobotToolkit &)> &isReady)
  {
    ASSERT_TRUE(server->start());
    robotId = initializer->connectToRobot(OvQUserInfo(QStringLiteral("operator"), QString()),
                                          OvQRobotServerInfo(servedRobotText(*server)));
    ASSERT_NE(robotId, 0);
    robot = OvQEnv::getIt()->getToolkit(robotId);
    ASSERT_TRUE(waitGui([this, &isReady] {
      return !robot.isNull() && robot->isInitialized() && robot->isConnected() && isReady(*robot);
    }));
  }

  /// Multi-robot on, the window for the robot made the application's main
  /// window, shown, the robot current.
  void showMainWindow(int robotId)
  {
    OvQEnv::getIt()->setMultiRobot(true);
    madeWindow = &makeWindow<CloseRecordingWindow>(robotId);
    previousMainWidget = OvQApplication::getApp()->mainWidget();
    OvQApplication::getApp()->setMainWidget(madeWindow);
    showWindow();
    makeCurrent(robotId);
  }

  std::unique_ptr<ScriptedRobotServer> server;
  QPointer<OvQRobotToolkit> robot;
  CloseRecordingWindow *madeWindow = nullptr;
  QWidget *previousMainWidget = nullptr;
};

#endif // TOLVANE_TESTS_APP_WINDOW_SERVEDROBOTMAINWINDOWTESTSUPPORT_H
