#ifndef TOLVANE_TESTS_APP_PANES_MAPPANETESTSUPPORT_H
#define TOLVANE_TESTS_APP_PANES_MAPPANETESTSUPPORT_H

// What the map pane's tests share: maps registered with the environment and
// filled from a map file's text, robots with a commander, a pose and
// auxiliary texts in the environment's registry, the main-window
// preferences, and the pane itself shown offscreen.

#include "CorvanMainWindowUserPrefs.h"
#include "CorvanPaneMap.h"
#include "OvQEnv.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapDefaultPrototypesRobot.h"
#include "OvQMapId.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotData.h"

#include "FakeProducer.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTest>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

/// A map of 6 x 6 m around the origin with goals "Kitchen" (-1500, 0) and
/// "Lab" (1500, 0), dock "Dock1" (0, -1500), route "Patrol" (Kitchen, then
/// Lab) and route "Single" (Lab only).
inline std::string routeMapText()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser\n"
         "MinPos: -3000 -3000\n"
         "MaxPos: 3000 3000\n"
         "NumPoints: 0\n"
         "PointsAreSorted: false\n"
         "Resolution: 100\n"
         "MapInfo: GoalType \"Name=Goal\"\n"
         "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Move\"\n"
         "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
         "\"Desc=\" \"Value=\" \"Display=MapItem:Goal\"\n"
         "RouteInfo: Route \"Patrol\"\n"
         "RouteInfo: GoalTask \"goto\" \"Kitchen\"\n"
         "RouteInfo: _goto \"Kitchen\"\n"
         "RouteInfo: GoalTask \"goto\" \"Lab\"\n"
         "RouteInfo: _goto \"Lab\"\n"
         "RouteInfo: Route \"Single\"\n"
         "RouteInfo: GoalTask \"goto\" \"Lab\"\n"
         "RouteInfo: _goto \"Lab\"\n"
         "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Kitchen\"\n"
         "Vivaz: Goal 1500 0 0.000000 \"\" ICON \"Lab\"\n"
         "Vivaz: Dock 0 -1500 180.000000 \"\" ICON \"Dock1\"\n"
         "DATA\n";
}

/// A wide map of 30 x 10 m away from the origin, with one goal "Far".
inline std::string wideMapText()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser\n"
         "MinPos: 10000 -5000\n"
         "MaxPos: 40000 5000\n"
         "NumPoints: 0\n"
         "PointsAreSorted: false\n"
         "Resolution: 100\n"
         "MapInfo: GoalType \"Name=Goal\"\n"
         "Vivaz: Goal 20000 0 0.000000 \"\" ICON \"Far\"\n"
         "DATA\n";
}

/// The robots, maps, preferences and pane of one test. Everything goes at
/// the end in the order it must: the pane, the current robot, the robots,
/// the producers, the maps.
class MapPaneFixture : public ::testing::Test
{
protected:
  MapPaneFixture() : prefs(false) {}

  void TearDown() override
  {
    pane.reset();
    OvQEnv::getIt()->setCurrentRobotId(0);
    processPostedEvents();
    robots.clear();
    producers.clear();
    for (const OvQMapId &mapId : mapIds)
      OvQEnv::getIt()->deleteMapData(mapId);
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }

  /// A map registered with the environment under the name, filled from the
  /// text; its goals are made by the time it returns.
  OvQMapData *addMap(const QString &name, const std::string &text)
  {
    OvQMapId mapId(name);
    OvQMapData *mapData = OvQEnv::getIt()->createMapData(mapId, nullptr);
    mapIds.push_back(mapId);
    producers.push_back(std::make_unique<TestMapProducer>());
    producers.back()->bind(mapData, false);
    QString error;
    EXPECT_TRUE(producers.back()->processMapText(text, &error)) << qPrintable(error);
    processPostedEvents();
    return mapData;
  }

  /// A robot with a commander in the registry, initialized and connected,
  /// on the map (null: none) at the pose, with the default robot drawing,
  /// and with that many auxiliary texts "Label i" = "value i".
  TestCommandedRobot &addRobot(const QString &name, OvQMapData *mapData, int x = 0, int y = 0,
                               int auxTextCount = 0)
  {
    const int robotId = OvQEnv::getIt()->getNextRobotId();
    robots.push_back(std::make_unique<TestCommandedRobot>(robotId));
    TestCommandedRobot &robot = *robots.back();
    TestRobotToolkit &toolkit = robot.toolkit();
    toolkit.setName(name);
    OvQMapDefaultPrototypesRobot().registerDefaults(toolkit.getPrototypeMgr());
    auto *robotData = new OvQRobotData(robotId, nullptr);
    robotData->setType(QStringLiteral("robotData"));
    robotData->setName(QStringLiteral("robot"));
    robotData->setPhysicalInfo("test", "test", 500, 300, 300, false);
    robotData->setPose(x, y, 0);
    robotData->setInitialized(true);
    toolkit.stockRobotData(robotData);
    if (auxTextCount > 0)
    {
      textProducers.emplace_back();
      auto *texts = new OvQRobotAuxTextData(robotId, &textProducers.back());
      texts->setCount(auxTextCount);
      for (int i = 0; i < auxTextCount; ++i)
      {
        texts->setLabel(i, QStringLiteral("Label %1").arg(i).toLatin1().constData());
        texts->setText(i, QStringLiteral("value %1").arg(i).toLatin1().constData());
      }
      texts->setInitialized(true);
      toolkit.stockAuxTextData(texts);
    }
    if (mapData != nullptr)
    {
      toolkit.setMapData(mapData);
      mapData->addRobotId(robotId);
    }
    toolkit.setInit(true);
    toolkit.setConnected(true);
    processPostedEvents();
    return robot;
  }

  static int idOf(TestCommandedRobot &robot) { return robot.toolkit().robotId(); }

  /// The pane built for the robot, told the preferences once as the main
  /// window does, and shown offscreen at the size.
  CorvanPaneMap &makePane(int robotId, const QSize &size = QSize(500, 400))
  {
    pane = std::make_unique<CorvanPaneMap>(robotId, &prefs);
    pane->handleMainWindowPrefsChanged();
    pane->resize(size);
    pane->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    processPostedEvents();
    return *pane;
  }

  /// Makes the robot the program's current robot, which the pane follows.
  void makeCurrent(int robotId)
  {
    OvQEnv::getIt()->setCurrentRobotId(robotId);
    processPostedEvents();
  }

  OvQMapView *view() { return pane->mapView(); }

  CorvanMainWindowUserPrefs prefs;
  std::unique_ptr<CorvanPaneMap> pane;
  // They outlive the robots' texts.
  std::list<CountingProducer<OvQRobotAuxTextProducer>> textProducers;
  std::vector<std::unique_ptr<TestCommandedRobot>> robots;
  std::vector<std::unique_ptr<TestMapProducer>> producers;
  std::vector<OvQMapId> mapIds;
};

#endif // TOLVANE_TESTS_APP_PANES_MAPPANETESTSUPPORT_H
