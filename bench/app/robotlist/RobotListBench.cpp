// The robot list with a fleet whose status keeps changing, shown offscreen:
// what share of a core the GUI thread spends on it. Two fleets: 100 robots
// whose status changes ten times a second, and 1,000 whose status changes
// once a second each.
//
// BM_RobotListGuiShare/<robots>/<hertz>: the robot toolkits in the
// environment's registry, each with robot data and status data; a worker
// thread, standing in for the connections' loop thread, writes each robot's
// status text, mode text, position and battery voltage <hertz> times a
// second (every 100 ms a tenth of the fleet at 1 Hz, the whole fleet at
// 10 Hz: 1,000 updates a second either way), and a tenth of the robots are
// paused (their entries blink and then stay orange). The robot list shows
// all four display fields at 300 x 800 pixels, with its own timers running:
// every item reads its data every 100 ms, the blink beat comes every 800 ms.
// After a second of warm-up the GUI thread's processor time
// (CLOCK_THREAD_CPUTIME_ID) is taken over a window of WINDOW_MS of wall
// time.
// - "gui_core_pct": the GUI thread's time over wall time, in percent of one
//   core. Aim: below 20% for 100 robots at 10 Hz, below 25% for 1,000 at
//   1 Hz.
// - "baseline_core_pct": the same traffic shown by a plain QTableWidget of
//   a row per robot, each row a QLabel per text (status, mode, voltage),
//   which a 100 ms timer fills from the same robot data: the least the same
//   display costs. "ratio" is the list's share over the baseline's.
// - "refresh_ms": the mean time of one refresh pass of the list over all
//   its items (the list's refresh slot called directly after the window).
// The label says "aim met" or "aim missed"; nothing fails.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/app_bench --benchmark_filter=RobotListGuiShare

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "CorvanRobotList.h"
#include "OvQEnv.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "ToolkitTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// A tenth of the fleet is paused.
const int PAUSED_PART = 10;
const int FIRST_ROBOT_ID = 9001;
/// The worker's beat, and the baseline's refresh.
const int UPDATE_INTERVAL_MS = 100;
const int WARMUP_MS = 1000;
const int WINDOW_MS = 5000;
/// The aim of the 100-robot fleet; a fleet of more robots has the other.
const double AIM_PCT = 20.0;
const double AIM_LARGE_FLEET_PCT = 25.0;

double threadCpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

/// One robot of the fleet: a toolkit with robot data and status data.
class FleetRobot
{
public:
  FleetRobot(int robotId, const QString &name) : myToolkit(robotId, name, this)
  {
    robotData = new OvQRobotData(robotId, nullptr);
    robotData->setInitialized(true);
    robotData->setVoltageThresholds(11.5, 10.5);
    robotData->setHasTemperature(true);
    myToolkit.stockRobotData(robotData);
    statusData = std::make_unique<OvQRobotStatusData>(robotId, nullptr);
    statusData->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
    statusData->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
    statusData->setInitialized(true);
    OvQEnv::getIt()->addToolkit(&myToolkit);
    myToolkit.setConnected(true);
    myToolkit.setInit(true);
  }
  ~FleetRobot() { OvQEnv::getIt()->removeToolkit(myToolkit.robotId()); }

  OvQRobotData *robotData; // owned by the toolkit
  std::unique_ptr<OvQRobotStatusData> statusData;

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, FleetRobot *robot) : TestRobotToolkit(robotId, name), myRobot(robot) {}
    OvQRobotStatusData *getRobotStatusData() override { return myRobot->statusData.get(); }

  private:
    FleetRobot *myRobot;
  };
  Toolkit myToolkit;
};

/// Writes every robot's data hertz times a second (1 to 10) from its own
/// thread, as the connections' loop thread does: every 100 ms the robots
/// whose turn it is.
class FleetTraffic
{
public:
  FleetTraffic(std::vector<std::unique_ptr<FleetRobot>> &robots, int hertz)
    : myRobots(robots), myBeatsPerUpdate(std::max(1, 10 / std::max(1, hertz)))
  {
    myThread = std::thread([this] { run(); });
  }
  ~FleetTraffic()
  {
    myIsStopping = true;
    myThread.join();
  }
  long updates() const { return myUpdates.load(); }

private:
  void run()
  {
    static const char *const STATUSES[] = {"Going to Dock", "Arrived at Dock", "Going to Lab", "Arrived at Lab",
                                           "Patrolling route Rounds", "Stopped"};
    static const char *const MODES[] = {"Goto goal", "Patrol", "Stop"};
    auto next = std::chrono::steady_clock::now();
    long tick = 0;
    while (!myIsStopping)
    {
      for (size_t index = tick % myBeatsPerUpdate; index < myRobots.size(); index += myBeatsPerUpdate)
      {
        const long step = tick / myBeatsPerUpdate + static_cast<long>(index);
        const std::string status =
            std::string(STATUSES[step / 10 % 6]) + " (" + std::to_string(step % 100) + "%)";
        myRobots[index]->robotData->setUpdateData(status.c_str(), MODES[step / 50 % 3],
                                                  static_cast<int>(step % 5000), static_cast<int>(index * 1000), 0,
                                                  10.0 + (step % 40) * 0.1, 0, 300, 0, 0, 30 + step % 30);
        ++myUpdates;
      }
      ++tick;
      next += std::chrono::milliseconds(UPDATE_INTERVAL_MS);
      std::this_thread::sleep_until(next);
    }
  }

  std::vector<std::unique_ptr<FleetRobot>> &myRobots;
  const size_t myBeatsPerUpdate;
  std::atomic<bool> myIsStopping{false};
  std::atomic<long> myUpdates{0};
  std::thread myThread;
};

/// The plain display of the same texts: a row of three labels per robot,
/// filled from the robot data every 100 ms.
class PlainFleetTable
{
public:
  explicit PlainFleetTable(std::vector<std::unique_ptr<FleetRobot>> &robots) : myRobots(robots)
  {
    myTable.setColumnCount(3);
    myTable.setRowCount(static_cast<int>(robots.size()));
    myTable.horizontalHeader()->hide();
    myTable.verticalHeader()->hide();
    for (int row = 0; row < myTable.rowCount(); ++row)
    {
      for (int column = 0; column < 3; ++column)
      {
        QLabel *label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        myTable.setCellWidget(row, column, label);
        myLabels.push_back(label);
      }
    }
    QObject::connect(&myTimer, &QTimer::timeout, [this] { refresh(); });
    myTimer.start(UPDATE_INTERVAL_MS);
    myTable.resize(300, 800);
    myTable.show();
  }

private:
  void refresh()
  {
    for (size_t index = 0; index < myRobots.size(); ++index)
    {
      OvQRobotData *data = myRobots[index]->robotData;
      myLabels[index * 3]->setText(data->getStatus());
      myLabels[index * 3 + 1]->setText(data->getMode());
      myLabels[index * 3 + 2]->setText(QStringLiteral("%1 V").arg(data->getVoltage(), 0, 'f', 1));
    }
  }

  std::vector<std::unique_ptr<FleetRobot>> &myRobots;
  QTableWidget myTable;
  std::vector<QLabel *> myLabels;
  QTimer myTimer;
};

/// Runs the GUI thread's event loop for the time given.
void runEventLoop(int msecs)
{
  QEventLoop loop;
  QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
  loop.exec();
}

/// The GUI thread's share of a core, in percent, over a window of the event
/// loop after the warm-up.
double measureGuiShare()
{
  runEventLoop(WARMUP_MS);
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = threadCpuSeconds();
  runEventLoop(WINDOW_MS);
  const double cpu = threadCpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return 100.0 * cpu / wall;
}

void BM_RobotListGuiShare(benchmark::State &state)
{
  const int robotCount = static_cast<int>(state.range(0));
  const int hertz = static_cast<int>(state.range(1));
  const int pausedCount = robotCount / PAUSED_PART;
  const double aimPct = robotCount > 100 ? AIM_LARGE_FLEET_PCT : AIM_PCT;
  ensureBenchApplication();
  std::vector<std::unique_ptr<FleetRobot>> robots;
  for (int index = 0; index < robotCount; ++index)
    robots.push_back(std::make_unique<FleetRobot>(FIRST_ROBOT_ID + index,
                                                  QStringLiteral("Robot %1").arg(index + 1, 4, 10, QLatin1Char('0'))));
  QCoreApplication::sendPostedEvents();
  OvQEnv::getIt()->setCurrentRobotId(FIRST_ROBOT_ID);

  double listShare = 0;
  double baselineShare = 0;
  double refreshMs = 0;
  long updates = 0;
  for (auto _ : state)
  {
    {
      CorvanRobotList list({QStringLiteral("Status"), QStringLiteral("Mode"), QStringLiteral("Icons"),
                            QStringLiteral("Details")});
      list.resize(300, 800);
      list.show();
      QCoreApplication::processEvents();
      for (int index = 0; index < pausedCount; ++index)
        robots[index * (robotCount / pausedCount) + 1]->statusData->setWaitState(
            OvQRobotStatusData::STATUS_PAUSE, OvQRobotStatusData::WAIT_UNLIMITED);
      FleetTraffic traffic(robots, hertz);
      listShare = measureGuiShare();
      updates = traffic.updates();

      const int passes = 50;
      const auto start = std::chrono::steady_clock::now();
      for (int pass = 0; pass < passes; ++pass)
        list.handleRefreshTimeout();
      refreshMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / passes;
      for (int index = 0; index < pausedCount; ++index)
        robots[index * (robotCount / pausedCount) + 1]->statusData->setWaitState(OvQRobotStatusData::STATUS_PAUSE,
                                                                                   0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
      PlainFleetTable table(robots);
      FleetTraffic traffic(robots, hertz);
      baselineShare = measureGuiShare();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  robots.clear();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  state.counters["gui_core_pct"] = listShare;
  state.counters["baseline_core_pct"] = baselineShare;
  state.counters["ratio"] = baselineShare > 0 ? listShare / baselineShare : 0;
  state.counters["refresh_ms"] = refreshMs;
  state.counters["updates_per_sec"] = updates / ((WARMUP_MS + WINDOW_MS) / 1000.0);
  state.counters["robots"] = robotCount;
  state.SetLabel(listShare < aimPct ? "aim met" : "aim missed");
}
} // namespace

BENCHMARK(BM_RobotListGuiShare)
    ->Args({100, 10})
    ->Args({1000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
