#ifndef TOLVANE_TESTS_APP_ROBOTLIST_LISTTESTROBOT_H
#define TOLVANE_TESTS_APP_ROBOTLIST_LISTTESTROBOT_H

#include "OvQClientMessageMgr.h"
#include "OvQDockingStatusData.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQMapData.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"

#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>
#include <tuple>
#include <vector>

/// A TestCommander that also records the commands sent with a name (go to a
/// goal, patrol a route) and with a name and a count (patrol a route a
/// number of times).
class NameRecordingCommander : public TestCommander
{
public:
  explicit NameRecordingCommander(int robotId) : TestCommander(robotId) {}

  using OvQRobotCommander::sendCommand;
  bool sendCommand(int commandId, const QString &text) override
  {
    nameCommands.emplace_back(commandId, text, -1);
    return true;
  }
  bool sendCommand(int commandId, const QString &text, int value) override
  {
    nameCommands.emplace_back(commandId, text, value);
    return true;
  }

  /// Command id, name, count (-1 for the form without a count).
  std::vector<std::tuple<int, QString, int>> nameCommands;
};

/// A robot as the robot list sees it: a toolkit in the environment's
/// registry, connected, with a commander, robot data, status data, docking
/// data and a message manager, initialized when the test says so (which the
/// environment announces, as a connection's toolkit would). The robot data,
/// status and docking data are initialized; routes and a map with goals are
/// added on request. It leaves the registry when it goes (the environment
/// announces the shutdown) unless the test removed it before.
class ListTestRobot
{
public:
  ListTestRobot(int robotId, const QString &name, bool isCentralServer = false)
    : myCommander(robotId), myMessageMgr(robotId, nullptr, false), myToolkit(robotId, name, this)
  {
    myToolkit.setCentralServer(isCentralServer);
    robotData = new OvQRobotData(robotId, nullptr);
    robotData->setInitialized(true);
    myToolkit.stockRobotData(robotData);
    statusData = std::make_unique<OvQRobotStatusData>(robotId, nullptr);
    statusData->setInitialized(true);
    dockingData = std::make_unique<OvQDockingStatusData>(robotId, nullptr);
    dockingData->setInitialized(true);
    OvQEnv::getIt()->addToolkit(&myToolkit);
    setConnected(true);
  }
  ~ListTestRobot() { remove(); }

  ListTestRobot(const ListTestRobot &) = delete;
  ListTestRobot &operator=(const ListTestRobot &) = delete;

  int robotId() const { return myToolkit.robotId(); }
  NameRecordingCommander &commander() { return myCommander; }
  OvQClientMessageMgr &messageMgr() { return myMessageMgr; }
  TestRobotToolkit &toolkit() { return myToolkit; }

  /// The toolkit reports itself initialized; the environment's announcement
  /// is delivered before this returns.
  void initialize()
  {
    myToolkit.setInit(true);
    processPostedEvents();
  }
  void setConnected(bool isConnected)
  {
    myToolkit.setConnected(isConnected);
    QCoreApplication::sendPostedEvents(&myToolkit, 0);
  }
  /// Takes the toolkit out of the registry, which announces its shutdown.
  void remove()
  {
    if (myIsRemoved)
      return;
    myIsRemoved = true;
    OvQEnv::getIt()->removeToolkit(robotId());
  }
  /// Whether the toolkit hands out its commander.
  void setCommanderShown(bool isShown) { myIsCommanderShown = isShown; }

  /// Routes in the robot's route list, in the order given.
  void addRoutes(const QStringList &names)
  {
    if (routeList == nullptr)
      routeList = std::make_unique<OvQRouteListData>(nullptr, "routes");
    for (const QString &name : names)
      routeList->append(new OvQRouteData(name), false);
  }
  /// A map named mapName holding goals of these names.
  void setGoals(const QString &mapName, const QStringList &names)
  {
    mapData = std::make_unique<OvQMapData>(OvQMapId(mapName));
    for (const QString &name : names)
      mapData->addObject(QStringLiteral("Goal"), new OvQGoalData(name, 0, 0, false, 0.0), false, true);
    myToolkit.setMapData(mapData.get());
  }

  OvQRobotData *robotData; // owned by the toolkit
  std::unique_ptr<OvQRobotStatusData> statusData;
  std::unique_ptr<OvQDockingStatusData> dockingData;
  std::unique_ptr<OvQRouteListData> routeList;
  std::unique_ptr<OvQMapData> mapData;

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, ListTestRobot *robot) : TestRobotToolkit(robotId, name), myRobot(robot)
    {
    }
    OvQRobotCommander *getRobotCommander() override
    {
      return myRobot->myIsCommanderShown ? &myRobot->myCommander : nullptr;
    }
    OvQRobotStatusData *getRobotStatusData() override { return myRobot->statusData.get(); }
    OvQDockingStatusData *getDockingStatusData() override { return myRobot->dockingData.get(); }
    OvQClientMessageMgr *getMessageMgr() override { return &myRobot->myMessageMgr; }
    OvQRouteListData *getRouteListData() override { return myRobot->routeList.get(); }

  private:
    ListTestRobot *myRobot;
  };

  NameRecordingCommander myCommander;
  OvQClientMessageMgr myMessageMgr;
  Toolkit myToolkit;
  bool myIsCommanderShown = true;
  bool myIsRemoved = false;
};

#endif // TOLVANE_TESTS_APP_ROBOTLIST_LISTTESTROBOT_H
