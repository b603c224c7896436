// Switching the main window's current robot among a fleet, shown offscreen:
// how long the operator waits from choosing another robot until the window
// has repainted for it.
//
// BM_MainWindowRobotSwitch: 20 robot toolkits without a connection in the
// environment's registry, ten on each of two maps of 20,000 scan points,
// each robot with robot data at a pose of its own; the main window (robots
// pane and map pane) shown at 1000 x 650. The current robot goes round the
// fleet in the order that alternates the two maps, so every other switch
// changes the map shown. One switch is timed from setCurrentRobotId() until
// the event loop has nothing left to do (the window repainted). The first
// round (each map built once, its tiles made) is warm-up.
// - "median_ms", "p99_ms": the median and 99th percentile of one switch.
//   Aim: below 100 ms.
// - "map_paints": paint events of the map view per timed switch (it is
//   repainted for every switch, not left alone).
// - "baseline_ms": the median of the least the same change costs: a plain
//   widget of the same size, its caption changed and repainted drawing the
//   other map's points from a flat array. "ratio" is median over baseline.
// The label says "aim met" or "aim missed"; nothing fails.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/app_bench --benchmark_filter=MainWindowRobotSwitch

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanPaneMap.h"
#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQMapDefaultPrototypesRobot.h"
#include "OvQMapId.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQRobotData.h"
#include "ToolkitTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int ROBOT_COUNT = 20;
const int MAP_POINT_COUNT = 20000;
const int ROUNDS = 10;
const int FIRST_ROBOT_ID = 9101;
const double AIM_MS = 100.0;

/// The map's points, in a flat array for the baseline too.
std::vector<QPoint> mapPoints(int mapIndex)
{
  std::vector<QPoint> points;
  points.reserve(MAP_POINT_COUNT);
  for (int i = 0; i < MAP_POINT_COUNT; ++i)
  {
    // Walls of a room of 40 x 30 m, a different room for each map.
    const int side = i % 4;
    const int along = (i / 4) * 40000 / (MAP_POINT_COUNT / 4);
    const int offset = mapIndex * 5000;
    switch (side)
    {
    case 0: points.emplace_back(offset + along, offset); break;
    case 1: points.emplace_back(offset + along, offset + 30000); break;
    case 2: points.emplace_back(offset, offset + along * 3 / 4); break;
    default: points.emplace_back(offset + 40000, offset + along * 3 / 4); break;
    }
  }
  return points;
}

OvQMapData *makeMap(const QString &name, const std::vector<QPoint> &points)
{
  OvQMapData *mapData = OvQEnv::getIt()->createMapData(OvQMapId(name), nullptr);
  mapData->lock("bench");
  mapData->setScanTypes(std::list<std::string>{"SickLaser"});
  mapData->setNumPoints(static_cast<int>(points.size()), "SickLaser");
  mapData->setMinPos(QPoint(0, 0), "SickLaser");
  mapData->setMaxPos(QPoint(50000, 40000), "SickLaser");
  mapData->setResolution(20, "SickLaser");
  for (const QPoint &point : points)
    mapData->addPointToScan(point, "SickLaser");
  mapData->unlock("bench");
  mapData->setInitialized(true);
  return mapData;
}

/// One robot: a toolkit without a connection on a map, at a pose of its own.
class SwitchRobot : public TestRobotToolkit
{
public:
  SwitchRobot(int robotId, const QString &name, OvQMapData *mapData, int x, int y) : TestRobotToolkit(robotId, name)
  {
    OvQMapDefaultPrototypesRobot().registerDefaults(getPrototypeMgr());
    auto *robotData = new OvQRobotData(robotId, nullptr);
    robotData->setType(QStringLiteral("robotData"));
    robotData->setName(QStringLiteral("robot"));
    robotData->setPhysicalInfo("bench", "bench", 500, 400, 400, false);
    robotData->setPose(x, y, 0);
    robotData->setInitialized(true);
    stockRobotData(robotData);
    setDataTypes({QStringLiteral("mapData")});
    setMapData(mapData);
    mapData->addRobotId(robotId);
    OvQEnv::getIt()->addToolkit(this);
    setInit(true);
    setConnected(true);
  }
  ~SwitchRobot() override { OvQEnv::getIt()->removeToolkit(robotId()); }
};

/// The baseline: a caption and a repaint of the other map's points.
class PlainMapWidget : public QWidget
{
public:
  const std::vector<QPoint> *points = nullptr;

protected:
  void paintEvent(QPaintEvent *) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (points == nullptr)
      return;
    painter.scale(width() / 60000.0, height() / 45000.0);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPoints(points->data(), static_cast<int>(points->size()));
  }
};

/// Counts the paint events of the object it watches.
class PaintCounter : public QObject
{
public:
  long count = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::Paint)
      ++count;
    return false;
  }
};

/// Runs the event loop until it has nothing left to do.
void settle()
{
  for (int pass = 0; pass < 3; ++pass)
  {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

double percentile(std::vector<double> values, double fraction)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * (values.size() - 1) + 0.5));
  return values[index];
}

void BM_MainWindowRobotSwitch(benchmark::State &state)
{
  ensureBenchApplication();
  OvQEnv *env = OvQEnv::getIt();
  auto prefs = std::make_unique<CorvanMainWindowUserPrefs>(false);
  prefs->setSettingsFileName(QString());
  env->setMainWindowUserPrefs(prefs.get());

  const std::vector<QPoint> points[2] = {mapPoints(0), mapPoints(1)};
  OvQMapData *maps[2] = {makeMap(QStringLiteral("switchA.map"), points[0]),
                         makeMap(QStringLiteral("switchB.map"), points[1])};
  std::vector<std::unique_ptr<SwitchRobot>> robots;
  for (int i = 0; i < ROBOT_COUNT; ++i)
  {
    const int mapIndex = i % 2;
    robots.push_back(std::make_unique<SwitchRobot>(FIRST_ROBOT_ID + i, QStringLiteral("robot%1").arg(i),
                                                   maps[mapIndex], mapIndex * 5000 + 2000 + (i / 2) * 3500,
                                                   mapIndex * 5000 + 15000));
  }
  settle();
  env->setCurrentRobotId(FIRST_ROBOT_ID);
  auto window = std::make_unique<CorvanMainWindow>(FIRST_ROBOT_ID);
  window->resize(1000, 650);
  window->show();
  env->setCurrentRobotId(FIRST_ROBOT_ID, true);
  settle();

  PaintCounter mapPaints;
  auto *mapPane = qobject_cast<CorvanPaneMap *>(window->getPane(CorvanMainWindow::MAP_PANE));
  if (mapPane == nullptr || mapPane->mapView() == nullptr)
  {
    state.SkipWithError("the window has no map view");
    return;
  }
  mapPane->mapView()->installEventFilter(&mapPaints);

  PlainMapWidget plain;
  plain.resize(1000, 650);
  plain.show();
  settle();

  std::vector<double> switchMs;
  long timedPaints = 0;
  std::vector<double> baselineMs;
  QElapsedTimer timer;
  for (auto _ : state)
  {
    for (int round = 0; round <= ROUNDS; ++round)
    {
      for (int i = 0; i < ROBOT_COUNT; ++i)
      {
        const int robotId = FIRST_ROBOT_ID + (i + 1) % ROBOT_COUNT;
        const long paintsBefore = mapPaints.count;
        timer.start();
        env->setCurrentRobotId(robotId);
        settle();
        const double ms = timer.nsecsElapsed() / 1e6;
        const long paints = mapPaints.count - paintsBefore;

        timer.start();
        plain.points = &points[(i + 1) % 2];
        plain.setWindowTitle(QStringLiteral("robot%1").arg((i + 1) % ROBOT_COUNT));
        plain.update();
        settle();
        const double plainMs = timer.nsecsElapsed() / 1e6;
        // The first round builds each map once.
        if (round > 0)
        {
          switchMs.push_back(ms);
          baselineMs.push_back(plainMs);
          timedPaints += paints;
        }
      }
    }
  }

  const double median = percentile(switchMs, 0.5);
  const double p99 = percentile(switchMs, 0.99);
  const double baseline = percentile(baselineMs, 0.5);
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["baseline_ms"] = baseline;
  state.counters["ratio"] = baseline > 0 ? median / baseline : 0;
  state.counters["switches"] = static_cast<double>(switchMs.size());
  state.counters["map_paints"] = switchMs.empty() ? 0 : static_cast<double>(timedPaints) / switchMs.size();
  state.SetLabel(p99 < AIM_MS ? "aim met" : "aim missed");

  window.reset();
  env->setCurrentRobotId(0);
  robots.clear();
  for (const QString &name : {QStringLiteral("switchA.map"), QStringLiteral("switchB.map")})
    env->deleteMapData(OvQMapId(name));
  settle();
  env->setMainWindowUserPrefs(nullptr);
}

} // namespace

BENCHMARK(BM_MainWindowRobotSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);
