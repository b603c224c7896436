// Painting a map view offscreen: scan points as tiles and data lines, at
// several zooms, panning across the map, and the first frame of a map that
// is still building its tiles.
//
// Two maps, each made once per process: 1,000,000 scan points with 100,000
// lines over a 200 m by 200 m building, and 10,000,000 points with 1,000,000
// lines over 632 m by 632 m. The points lie along the walls of 5 m rooms,
// about 16 mm apart with a little noise, as a robot's scans leave them; the
// lines are 1.5 m segments. Both are put into a map data the way the map
// producer fills it (each point by position, each line as an object of the
// scan's data-line type) and the map builds its tiles and line items from
// it. None of that is timed.
//
// BM_MapViewPaint<size>/<zoom> repaints the whole 800 x 600 view at a fixed
// zoom (in thousandths of a pixel per mm: 1 and 4 show the whole map, 20 a
// few rooms, 200 a close look); BM_MapViewPan<size>/<zoom> pans by a
// twentieth of the view per frame, to and fro across the map, and repaints:
// what the operator sees while dragging the map. Both report frames per
// second of the GUI thread's processor time (fps), all the painting runs
// on it; the first frame at a zoom, which draws the view's pictures of the
// map, is not counted (BM_MapViewFirstFrame times one). The baseline in the
// same run is QPainter drawing the same points from a flat array into an
// 800 x 600 image at the same transform (baseline_fps); ratio is fps over
// it. The aim: 60 frames a second panning for the 1 M map, 30 for the 10 M
// map, at every zoom; the label says "aim met" or "aim missed".
//
// BM_MapViewFirstFrame<size> opens the map in a shown view at the whole-map
// zoom (OvQMap::setMapData with the map data) and times the end of the first
// frame the view paints after the opening started (first_ms, aim 100 ms;
// while the tiles still build it shows the points bucketed so far), the
// frame that fills in all of the map once the tiles and items are there
// (filled_ms), the building itself (build_ms) and the frames painted
// meanwhile (build_frames). tiles_ms times the part until the map starts to
// install the tiles, tiles_paint_ms the view's paints within it, and
// tiles_paint_share the one over the other: what showing the points while
// they are bucketed costs.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6 ./bench/toolkit_bench --benchmark_filter=MapView

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapDataLine.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPoint>
#include <QPolygon>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kRoom = 5000;
const int kResolution = 20;
const int kViewWidth = 800;
const int kViewHeight = 600;
const double kFirstFrameAimMs = 100;

/// One of the two maps.
struct SceneSize
{
  int points;
  int lines;
  int extent; // the building spans -extent .. extent mm
  double aimFps;
};
const SceneSize kSmall{1000000, 100000, 100000, 60};
const SceneSize kLarge{10000000, 1000000, 316000, 30};

/// The GUI thread's processor time in seconds.
double threadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/// A deterministic pseudo-random sequence.
class Lcg
{
public:
  unsigned int next()
  {
    mySeed = mySeed * 1103515245u + 12345u;
    return mySeed >> 8;
  }
  int noise(int amplitude) { return static_cast<int>(next() % (2u * amplitude + 1)) - amplitude; }

private:
  unsigned int mySeed = 12345;
};

/// Points along the walls: every 5 m a wall along x and one along y, across
/// the building, walked one after another.
QPolygon wallPoints(const SceneSize &size)
{
  QPolygon points;
  points.reserve(size.points);
  const int wallsPerDirection = 2 * size.extent / kRoom + 1;
  const double wallLength = 2.0 * size.extent;
  const double spacing = 2.0 * wallsPerDirection * wallLength / size.points;
  Lcg random;
  for (int i = 0; i < size.points; ++i)
  {
    const double walked = i * spacing;
    const int wall = static_cast<int>(walked / wallLength);
    const int along = static_cast<int>(walked - wall * wallLength) - size.extent;
    const int across = -size.extent + (wall % wallsPerDirection) * kRoom + random.noise(20);
    if (wall < wallsPerDirection)
      points.append(QPoint(along, across));
    else
      points.append(QPoint(across, along));
  }
  return points;
}

/// A view that notes when its paints end.
class TimedView : public OvQMapView
{
public:
  using OvQMapView::OvQMapView;

  int paintCount = 0;
  double lastPaintEnd = 0;
  double lastPaintSeconds = 0;
  double paintSeconds = 0; // of every paint since it was zeroed
  /// The end of the first paint since the watch was started; 0 before it.
  double firstPaintEnd = 0;
  bool isWatching = false;

  void watchFirstPaint()
  {
    firstPaintEnd = 0;
    isWatching = true;
  }

protected:
  void paintEvent(QPaintEvent *event) override
  {
    const double start = threadSeconds();
    OvQMapView::paintEvent(event);
    lastPaintEnd = threadSeconds();
    lastPaintSeconds = lastPaintEnd - start;
    paintSeconds += lastPaintSeconds;
    ++paintCount;
    if (isWatching && firstPaintEnd == 0)
      firstPaintEnd = lastPaintEnd;
  }
};

/// A map that notes when the tiles are bucketed: the moment it starts to
/// install them.
class TimedMap : public OvQMap
{
public:
  TimedMap() : OvQMap(nullptr) {}
  double tilesEnd = 0;
  /// The view's painting time so far, read when the tiles are bucketed.
  const double *paintSecondsAtTiles = nullptr;
  double tilesPaintSeconds = 0;

  void setMapTiles(int creation) override
  {
    tilesEnd = threadSeconds();
    tilesPaintSeconds = paintSecondsAtTiles != nullptr ? *paintSecondsAtTiles : 0;
    OvQMap::setMapTiles(creation);
  }
};

/// The map data, the map built over it and its view; made once per size.
struct BenchScene
{
  SceneSize size;
  QPolygon points; // the baseline's flat array
  OvQMapData *data = nullptr;
  OvQMap *map = nullptr;
  TimedView *view = nullptr;
};

void quietLog()
{
  // The map and the view report layer changes and the like on Qt's debug
  // channel.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type != QtDebugMsg)
      fprintf(stderr, "%s\n", qPrintable(text));
  });
}

OvQMapData *makeMapData(const SceneSize &size, const QPolygon &points)
{
  auto *data = new OvQMapData();
  data->lock("MapViewPaintBench");
  data->setNumPoints(size.points, "");
  data->setMinPos(QPoint(-size.extent - 100, -size.extent - 100), "");
  data->setMaxPos(QPoint(size.extent + 100, size.extent + 100), "");
  data->setResolution(kResolution, "");
  for (const QPoint &point : points)
    data->addPointToScan(point, "");
  const QString lineType = data->getDataLineType("");
  Lcg random;
  for (int i = 0; i < size.lines; ++i)
  {
    const int x = static_cast<int>(random.next() % (2u * size.extent)) - size.extent;
    const int y = static_cast<int>(random.next() % (2u * size.extent)) - size.extent;
    // As the map producer loads them: kept compact, an item made when asked for.
    data->addDataLine("", QPoint(x, y), QPoint(x + 1200, y + 900));
  }
  if (data->getPrototypeMgr()->itemPrototype(lineType) == nullptr)
    data->getPrototypeMgr()->registerType(
        lineType, new OvQMapDataLine(nullptr, nullptr, nullptr, OvQMap::FIRST_SCAN_LINES_LAYER),
        nullptr, lineType, QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true, true);
  data->setInitialized(true);
  data->unlock("MapViewPaintBench");
  QCoreApplication::sendPostedEvents();
  return data;
}

TimedView *makeView(OvQMap *map)
{
  auto *view = new TimedView(map);
  view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
  view->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, true);
  view->resize(kViewWidth, kViewHeight);
  view->show();
  QCoreApplication::processEvents();
  return view;
}

BenchScene &scene(const SceneSize &size)
{
  static std::unique_ptr<BenchScene> made[2];
  std::unique_ptr<BenchScene> &slot = made[size.points == kSmall.points ? 0 : 1];
  if (!slot)
  {
    ensureBenchApplication();
    quietLog();
    slot = std::make_unique<BenchScene>();
    slot->size = size;
    slot->points = wallPoints(size);
    slot->data = makeMapData(size, slot->points);
    slot->map = new OvQMap(slot->data, nullptr, nullptr, false, OvQMap::CREATE_ALL);
    slot->view = makeView(slot->map);
  }
  return *slot;
}

/// Zoom from the benchmark's argument, in thousandths of a pixel per mm.
double zoomOf(const benchmark::State &state)
{
  return static_cast<double>(state.range(0)) / 1000.0;
}

/// Frames a second of QPainter drawing the scene's points from a flat array
/// into an 800 x 600 image with the view's transform, as the view's own
/// painting starts (erase, then the points in the tile colour).
double baselineFps(BenchScene &bench)
{
  QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
  const QTransform transform = bench.view->screenToWorldMatrix().inverted();
  int frames = 0;
  const double start = threadSeconds();
  double elapsed = 0;
  while (frames < 2 || (elapsed < 0.5 && frames < 200))
  {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setWorldTransform(transform);
    painter.setPen(Qt::black);
    painter.drawPoints(bench.points);
    painter.end();
    ++frames;
    elapsed = threadSeconds() - start;
  }
  return frames / elapsed;
}

void report(benchmark::State &state, BenchScene &bench, double seconds, double baseline)
{
  const double fps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["fps"] = fps;
  state.counters["baseline_fps"] = baseline;
  state.counters["ratio"] = baseline > 0 ? fps / baseline : 0;
  state.SetLabel(fps >= bench.size.aimFps ? "aim met" : "aim missed");
}

void paintAtZoom(benchmark::State &state, const SceneSize &size)
{
  BenchScene &bench = scene(size);
  bench.view->setZoom(OvQ::DoublePoint{1234, -2345}, zoomOf(state));
  const double baseline = baselineFps(bench);
  bench.view->repaint();
  QCoreApplication::processEvents();
  const double start = threadSeconds();
  for (auto _ : state)
    bench.view->repaint();
  report(state, bench, threadSeconds() - start, baseline);
}

void panAtZoom(benchmark::State &state, const SceneSize &size)
{
  BenchScene &bench = scene(size);
  const double zoom = zoomOf(state);
  const int extent = size.extent;
  // From the left edge of the building to the right and back.
  const double visibleWidth = kViewWidth / zoom;
  const double left = -extent + visibleWidth / 2;
  bench.view->setZoom(OvQ::DoublePoint{left, 0}, zoom);
  const double baseline = baselineFps(bench);
  bench.view->repaint();
  QCoreApplication::processEvents();
  int direction = 0; // right
  const double start = threadSeconds();
  for (auto _ : state)
  {
    bench.view->pan(direction, 0.05);
    bench.view->repaint();
    const double x = bench.view->center().x;
    if (direction == 0 && x + visibleWidth / 2 > extent)
      direction = 2;
    else if (direction == 2 && x - visibleWidth / 2 < -extent)
      direction = 0;
  }
  report(state, bench, threadSeconds() - start, baseline);
}

void BM_MapViewPaint(benchmark::State &state)
{
  paintAtZoom(state, kSmall);
}
BENCHMARK(BM_MapViewPaint)->Arg(4)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MapViewPan(benchmark::State &state)
{
  panAtZoom(state, kSmall);
}
BENCHMARK(BM_MapViewPan)->Arg(4)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MapViewPaint10M(benchmark::State &state)
{
  paintAtZoom(state, kLarge);
}
BENCHMARK(BM_MapViewPaint10M)->Arg(1)->Arg(4)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MapViewPan10M(benchmark::State &state)
{
  panAtZoom(state, kLarge);
}
BENCHMARK(BM_MapViewPan10M)->Arg(1)->Arg(4)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

/// Opens the scene's map data in a new map and view, once per iteration.
void firstFrame(benchmark::State &state, const SceneSize &size)
{
  BenchScene &bench = scene(size);
  double firstMs = 0;
  double filledMs = 0;
  double buildMs = 0;
  int buildFrames = 0;
  double tilesMs = 0;
  double tilesPaintMs = 0;
  for (auto _ : state)
  {
    auto *map = new TimedMap();
    TimedView *view = makeView(map);
    // The whole map, as the map pane shows a map it opens.
    view->setZoom(OvQ::DoublePoint{0, 0}, 0.9 * kViewWidth / (2.0 * size.extent));
    QCoreApplication::processEvents();
    view->watchFirstPaint();
    const int paintsBefore = view->paintCount;
    view->paintSeconds = 0;
    map->paintSecondsAtTiles = &view->paintSeconds;
    const double start = threadSeconds();
    map->setMapData(bench.data, OvQMap::CREATE_ALL);
    const double built = threadSeconds();
    buildFrames = view->paintCount - paintsBefore;
    // The view repaints the whole map once the tiles and items are there,
    // at the latest in the events that follow.
    QCoreApplication::processEvents();
    const double filled = view->lastPaintSeconds;
    view->isWatching = false;
    // The first frame after the map was opened, whatever it showed.
    firstMs = 1000.0 * (view->firstPaintEnd > 0 ? view->firstPaintEnd - start : built - start);
    filledMs = 1000.0 * filled;
    buildMs = 1000.0 * (built - start);
    tilesMs = 1000.0 * (map->tilesEnd - start);
    tilesPaintMs = 1000.0 * map->tilesPaintSeconds;
    state.PauseTiming();
    delete view;
    map->setMapData(nullptr);
    delete map;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["first_ms"] = firstMs;
  state.counters["filled_ms"] = filledMs;
  state.counters["build_ms"] = buildMs;
  state.counters["build_frames"] = buildFrames;
  state.counters["tiles_ms"] = tilesMs;
  state.counters["tiles_paint_ms"] = tilesPaintMs;
  // The share of the frames painted while the points are bucketed.
  state.counters["tiles_paint_share"] = tilesMs > 0 ? tilesPaintMs / tilesMs : 0;
  state.SetLabel(firstMs <= kFirstFrameAimMs ? "aim met" : "aim missed");
}

void BM_MapViewFirstFrame(benchmark::State &state)
{
  firstFrame(state, kSmall);
}
BENCHMARK(BM_MapViewFirstFrame)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_MapViewFirstFrame10M(benchmark::State &state)
{
  firstFrame(state, kLarge);
}
BENCHMARK(BM_MapViewFirstFrame10M)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
