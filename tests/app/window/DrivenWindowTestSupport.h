#ifndef TOLVANE_TESTS_APP_WINDOW_DRIVENWINDOWTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_DRIVENWINDOWTESTSUPPORT_H

// What the tests of the window's drive and stop controls share: two robots,
// "Ares" and "Boreas", whose commands go over loopback to a scripted robot
// server each, and the map's modifier filter installed as the program
// installs it.

#include "MainWindowTestSupport.h"

#include "CorvanMapViewModeFilter.h"
#include "CorvanRobotList.h"
#include "OvQClientRobotCommander.h"
#include "OvQMapView.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"

#include "DrivenRobot.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

/// Ares and Boreas in the robot list of the window, driven through servers
/// of their own that offer the drives and the stop. The key drive's
/// preferences are the test's own: restored at the end.
class TwoDrivenRobotsWindowFixture : public MainWindowFixture
{
protected:
  TwoDrivenRobotsWindowFixture()
    : myCommanderPrefs(OvQRobotCommander::getUserPrefs(true)), myCommanderPrefsCopy(myCommanderPrefs->clone())
  {
  }

  /// Starts both servers, offering the commands named (by default both
  /// drives and the stop), and gives each robot a commander on its
  /// connection; the key drive resends a held key at most every send
  /// interval. Check with ASSERT_NO_FATAL_FAILURE.
  void startDrivenRobots(int sendIntervalMs,
                         const std::vector<std::string> &offers = {"driveJoystick", "ratioDrive", "stop"})
  {
    myCommanderPrefs->setKeyThrottleRatio(50);
    myCommanderPrefs->setKeyDriveSendInterval(sendIntervalMs);
    for (DriveLink *link : {&ares, &boreas})
    {
      link->offer(offers);
      ASSERT_NO_FATAL_FAILURE(link->start());
    }
    aresRobot = &addRobot(QStringLiteral("Ares"));
    boreasRobot = &addRobot(QStringLiteral("Boreas"));
    aresCommander = ares.makeCommander(aresRobot->robotId());
    boreasCommander = boreas.makeCommander(boreasRobot->robotId());
    aresRobot->useCommander(aresCommander);
    boreasRobot->useCommander(boreasCommander);
    OvQEnv::getIt()->setMultiRobot(true);
    qApp->installEventFilter(&myModeFilter);
  }

  /// Makes the shown window active and finds its robot list, with both
  /// robots in it, and its map. Check with ASSERT_NO_FATAL_FAILURE.
  void activateDrivenWindow()
  {
    processPostedEvents();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    robotList = window->findChild<CorvanRobotList *>();
    mapView = window->findChild<OvQMapView *>();
    ASSERT_NE(robotList, nullptr);
    ASSERT_NE(mapView, nullptr);
    ASSERT_EQ(robotList->rowCount(), 2);
  }

  /// The window goes before the commanders it drives through; the key
  /// drive's preferences are restored last.
  void TearDown() override
  {
    window.reset();
    qApp->removeEventFilter(&myModeFilter);
    for (TestFleetRobot *robot : {aresRobot, boreasRobot})
      if (robot != nullptr)
        robot->useCommander(nullptr);
    for (OvQClientRobotCommander *commander : {aresCommander, boreasCommander})
      if (commander != nullptr)
        commander->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowFixture::TearDown();
    myCommanderPrefs->setPrefs(myCommanderPrefsCopy.get());
  }

  void resetThrottle() { myCommanderPrefs->setKeyThrottleRatio(50); }

  DriveLink ares;
  DriveLink boreas;
  TestFleetRobot *aresRobot = nullptr;
  TestFleetRobot *boreasRobot = nullptr;
  OvQClientRobotCommander *aresCommander = nullptr; // released with destroy()
  OvQClientRobotCommander *boreasCommander = nullptr;
  CorvanRobotList *robotList = nullptr;
  OvQMapView *mapView = nullptr;

private:
  OvQRobotCommanderUserPrefs *myCommanderPrefs;
  std::unique_ptr<OvQUserPrefs> myCommanderPrefsCopy;
  CorvanMapViewModeFilter myModeFilter;
};

#endif // TOLVANE_TESTS_APP_WINDOW_DRIVENWINDOWTESTSUPPORT_H
