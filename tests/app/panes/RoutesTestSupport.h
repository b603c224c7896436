#ifndef TOLVANE_TESTS_APP_PANES_ROUTESTESTSUPPORT_H
#define TOLVANE_TESTS_APP_PANES_ROUTESTESTSUPPORT_H

// What the tests of the route list, the route task list and the routes and
// goals box share: a map with routes registered with the environment, a
// robot on it whose route list data (its progress) the test drives, and that
// robot's commands going either over a real loopback connection to a
// scripted robot server (what the server receives is checked) or to a
// recording commander whose command states the test sets.

#include "CorvanMainWindowUserPrefs.h"
#include "OvClientBase.h"
#include "OvQClientRobotCommander.h"
#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQRobotCommands.h"
#include "OvQRouteListData.h"
#include "OvQRouteListProducer.h"

#include "FakeProducer.h"
#include "LoopbackClientRun.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"
#include "TempDir.h"
#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

/// A map of 6 x 6 m with goals "Kitchen" (-1500, 0) and "Lab" (1500, 0),
/// goal "Vault" (0, 1500) of the map's own goal type "Secret", which is
/// never shown ("AlwaysOff"), and the routes "Patrol" (Kitchen, then Lab),
/// "Single" (Lab), "Idle" (one plain task, no goal) and "Hidden" (Vault).
inline std::string routesBoxMapText()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser\n"
         "MinPos: -3000 -3000\n"
         "MaxPos: 3000 3000\n"
         "NumPoints: 0\n"
         "PointsAreSorted: false\n"
         "Resolution: 100\n"
         "MapInfo: GoalType \"Name=Goal\"\n"
         "MapInfo: GoalType \"Name=Secret\" \"Vis=AlwaysOff\"\n"
         "TaskInfo: TaskDesc \"Name=announce\" \"Desc=Say a text\" \"Class=speech\"\n"
         "TaskInfo: ArgDesc \"Name=text\" \"Parent=announce\" \"Type=string\" \"Priority=Important\" "
         "\"Desc=Text to say\" \"Value=hello\"\n"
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
         "RouteInfo: Route \"Idle\"\n"
         "RouteInfo: Task \"announce\" \"waiting\"\n"
         "RouteInfo: Route \"Hidden\"\n"
         "RouteInfo: GoalTask \"goto\" \"Vault\"\n"
         "RouteInfo: _goto \"Vault\"\n"
         "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Kitchen\"\n"
         "Vivaz: Goal 1500 0 0.000000 \"\" ICON \"Lab\"\n"
         "Vivaz: Secret 0 1500 0.000000 \"\" ICON \"Vault\"\n"
         "Vivaz: Dock 0 -1500 180.000000 \"\" ICON \"Dock1\"\n"
         "DATA\n";
}

/// A map registered with the environment under the name for as long as it
/// lives, filled from the text.
class RegisteredMap
{
public:
  RegisteredMap(const QString &name, const std::string &text)
    : myMapId(name), myProducer(std::make_unique<TestMapProducer>())
  {
    mapData = OvQEnv::getIt()->createMapData(myMapId, nullptr);
    myProducer->bind(mapData, false);
    QString error;
    EXPECT_TRUE(myProducer->processMapText(text, &error)) << qPrintable(error);
    processPostedEvents();
  }
  ~RegisteredMap()
  {
    OvQEnv::getIt()->deleteMapData(myMapId);
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }

  RegisteredMap(const RegisteredMap &) = delete;
  RegisteredMap &operator=(const RegisteredMap &) = delete;

  OvQMapData *mapData = nullptr;

private:
  OvQMapId myMapId;
  std::unique_ptr<TestMapProducer> myProducer;
};

/// A robot in the environment's registry for as long as it lives: on the
/// map given (its server then offers map data), with route list data of its
/// own (null when made without) and the commander the test hands it (not
/// owned).
class RoutesTestRobot : public TestRobotToolkit
{
public:
  RoutesTestRobot(int robotId, OvQMapData *mapData, bool hasRouteList)
    : TestRobotToolkit(robotId, QStringLiteral("robot%1").arg(robotId))
  {
    if (hasRouteList)
      myRouteList = std::make_unique<OvQRouteListData>(robotId, &myRouteListProducer);
    if (mapData != nullptr)
    {
      setDataTypes({QStringLiteral("mapData")});
      setMapData(mapData);
      mapData->addRobotId(robotId);
    }
    OvQEnv::getIt()->addToolkit(this);
  }
  ~RoutesTestRobot() override { OvQEnv::getIt()->removeToolkit(robotId()); }

  RoutesTestRobot(const RoutesTestRobot &) = delete;
  RoutesTestRobot &operator=(const RoutesTestRobot &) = delete;

  void setCommander(OvQRobotCommander *commander) { myCommander = commander; }
  OvQRobotCommander *getRobotCommander() override { return myCommander; }
  OvQRouteListData *getRouteListData() override { return myRouteList.get(); }
  OvQRouteListData *routeList() { return myRouteList.get(); }

private:
  OvQRobotCommander *myCommander = nullptr;
  CountingProducer<OvQRouteListProducer> myRouteListProducer; // outlives the list
  std::unique_ptr<OvQRouteListData> myRouteList;
};

/// The map of routesBoxMapText() (the fixture's mapData), robots on it,
/// an icon folder whose in-progress icons are told apart by colour, and the
/// scripted server with its connection.
class RoutesFixture : public ::testing::Test
{
protected:
  static constexpr int WAIT_MS = 5000;

  RoutesFixture() : myIconDir("route-icons"), myOldIconPath(OvQEnv::getIt()->getIconPath()) {}

  void SetUp() override
  {
    writeIcon("sched_in_progress.png", inProgressColor());
    writeIcon("patrol_loop_in_progress.png", loopColor());
    OvQEnv::getIt()->setIconPath(QString::fromStdString(myIconDir.path()) + "/");
    myPreviousPrefs = OvQEnv::getIt()->getMainWindowUserPrefs();
    OvQEnv::getIt()->setMainWindowUserPrefs(&prefs);
    mapData = addMap(QStringLiteral("routes.map"), routesBoxMapText());
  }

  void TearDown() override
  {
    destroyWidgets();
    robots.clear();
    if (myClientCommander != nullptr)
      myClientCommander->destroy();
    clientRun.stop();
    server.stop();
    myMaps.clear();
    OvQEnv::getIt()->setMainWindowUserPrefs(myPreviousPrefs);
    OvQEnv::getIt()->setIconPath(myOldIconPath);
  }

  /// Deletes the widgets a test made, before the robots go.
  virtual void destroyWidgets() {}

  static QColor inProgressColor() { return QColor(20, 40, 220); }
  static QColor loopColor() { return QColor(220, 40, 20); }
  /// The colour in the middle of a pixmap; invalid for a null one.
  static QColor colorOf(const QPixmap &pixmap)
  {
    if (pixmap.isNull())
      return QColor();
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  /// A map registered with the environment under the name, filled from the
  /// text.
  OvQMapData *addMap(const QString &name, const std::string &text)
  {
    myMaps.push_back(std::make_unique<RegisteredMap>(name, text));
    return myMaps.back()->mapData;
  }

  /// A robot on the map (null: none), with or without route list data.
  RoutesTestRobot &addRobot(OvQMapData *onMap, bool hasRouteList = true)
  {
    const int robotId = OvQEnv::getIt()->getNextRobotId();
    robots.push_back(std::make_unique<RoutesTestRobot>(robotId, onMap, hasRouteList));
    RoutesTestRobot &robot = *robots.back();
    robot.setInit(true);
    robot.setConnected(true);
    processPostedEvents();
    return robot;
  }

  /// Has the robot's commands go to the scripted server, which offers the
  /// requests named (and the marker that flushes the connection).
  void connectServer(RoutesTestRobot &robot, const std::vector<std::string> &requests)
  {
    for (const std::string &request : requests)
      server.offer(request);
    server.offer("marker");
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clientRun.start(server.port()));
    myClientCommander = new OvQClientRobotCommander(robot.robotId(), QStringLiteral("localhost"), &client);
    robot.setCommander(myClientCommander);
  }

  /// Has the robot's commands go to the recording commander, whose states
  /// the test sets.
  TestCommander &useRecordingCommander(RoutesTestRobot &robot)
  {
    recorders.push_back(std::make_unique<TestCommander>(robot.robotId()));
    robot.setCommander(recorders.back().get());
    return *recorders.back();
  }

  /// What the server received for the command requests, as "request
  /// argument ...", in order; the connection is flushed first. Cleared
  /// afterwards.
  std::vector<std::string> received()
  {
    const size_t before = server.countCommand(server.commandOf("marker"));
    client.requestOnce("marker", nullptr, true);
    EXPECT_TRUE(server.waitForCommand(server.commandOf("marker"), before + 1));
    std::vector<std::string> requests;
    for (const ScriptedPacket &packet : server.packets())
    {
      const std::string name = server.nameOf(packet.command);
      if (name.empty() || name == "marker")
        continue;
      WireReader reader(packet.data);
      std::string line = name;
      if (name == "patrolRouteCount")
      {
        line += " " + reader.str();
        line += " " + std::to_string(reader.i32());
      }
      else if (name == "gotoIndexedRouteGoal")
      {
        line += " " + reader.str();
        line += " " + std::to_string(reader.i16());
      }
      else if (name == "patrolRouteFromIndex")
      {
        line += " " + reader.str();
        line += " " + std::to_string(reader.i32());
        line += " " + reader.str();
        line += " " + std::to_string(reader.i16());
      }
      else if (name != "patrol")
        line += " " + reader.str();
      requests.push_back(line);
    }
    server.clearPackets();
    return requests;
  }

  /// Waits until the server has received that many command requests.
  bool waitReceived(size_t count)
  {
    return processEventsUntil(
        [&] {
          size_t found = 0;
          for (const ScriptedPacket &packet : server.packets())
          {
            const std::string name = server.nameOf(packet.command);
            if (!name.empty() && name != "marker")
              ++found;
          }
          return found >= count;
        },
        WAIT_MS);
  }

  /// The map's routes, as the routes and goals box attaches them.
  OvQRouteListData *mapRoutes()
  {
    return qobject_cast<OvQRouteListData *>(mapData->taskList(OvQMapData::ROUTE_LIST));
  }

  CorvanMainWindowUserPrefs prefs{false};
  OvQMapData *mapData = nullptr;
  ScriptedRobotServer server;
  OvClientBase client;
  LoopbackClientRun clientRun{client};
  std::vector<std::unique_ptr<TestCommander>> recorders;
  std::vector<std::unique_ptr<RoutesTestRobot>> robots;

private:
  void writeIcon(const QString &fileName, const QColor &color)
  {
    const QString folder = QString::fromStdString(myIconDir.path()) + "/corvan/";
    QDir().mkpath(folder);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    image.save(folder + fileName);
  }

  TempDir myIconDir;
  QString myOldIconPath;
  OvQMainWindowUserPrefs *myPreviousPrefs = nullptr;
  OvQClientRobotCommander *myClientCommander = nullptr; // released with destroy()
  std::vector<std::unique_ptr<RegisteredMap>> myMaps;
};

#endif // TOLVANE_TESTS_APP_PANES_ROUTESTESTSUPPORT_H
