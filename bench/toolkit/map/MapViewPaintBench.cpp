// Painting a map view offscreen: 1,000,000 scan points as tiles and 100,000
// lines, at three zoom levels, and panning across the map.
//
// The points lie along the walls of a 200 m by 200 m building of 5 m rooms,
// about 16 mm apart with a little noise, as a robot's scans leave them. They
// are bucketed into a 100 by 100 grid of tiles the way the map's tile
// creation does it (crowded tiles of more than 100 points become composites
// of 3 by 3 cells), and the tiles are installed on the first scan point
// layer. The lines are 1.5 m segments, each a data line item (the map data's
// own line objects) over its line data, on the first scan line layer.
// Building all this is not timed.
//
// BM_MapViewPaint/<zoom> repaints the whole 800 x 600 view at a fixed zoom:
// the whole building (0.004 pixels per mm, detail level 4), a few rooms
// (0.02, level 3) and a close look (0.2, level 1). BM_MapViewPan/<zoom> pans
// by a twentieth of the view per frame, to and fro across the building, and
// repaints: what the operator sees while dragging the map. Both report
// frames per second (fps) and their ratio to the aim of 30 frames per second
// (aimRatio), per second of the GUI thread's processor time, which all the
// painting runs on: on a loaded machine the wall-clock time (the benchmark's
// Time column) mostly adds the time spent waiting for a core.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 4,5 ./bench/toolkit_bench --benchmark_filter=MapView

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapDataLine.h"
#include "OvQMapItem.h"
#include "OvQMapTile.h"
#include "OvQMapTileComposite.h"
#include "OvQMapView.h"

#include <QCoreApplication>
#include <QPoint>
#include <QPolygon>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
const int kPoints = 1000000;
const int kLines = 100000;
const int kExtent = 100000; // the building spans -kExtent .. kExtent mm
const int kRoom = 5000;
const int kResolution = 20;
const double kAimFps = 30;
const int kViewWidth = 800;
const int kViewHeight = 600;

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
std::vector<QPoint> wallPoints()
{
  std::vector<QPoint> points;
  points.reserve(kPoints);
  const int wallsPerDirection = 2 * kExtent / kRoom + 1;
  const double wallLength = 2.0 * kExtent;
  const double spacing = 2.0 * wallsPerDirection * wallLength / kPoints;
  Lcg random;
  for (int i = 0; i < kPoints; ++i)
  {
    const double walked = i * spacing;
    const int wall = static_cast<int>(walked / wallLength);
    const int along = static_cast<int>(walked - wall * wallLength) - kExtent;
    const int across = -kExtent + (wall % wallsPerDirection) * kRoom + random.noise(20);
    if (wall < wallsPerDirection)
      points.push_back(QPoint(along, across));
    else
      points.push_back(QPoint(across, along));
  }
  return points;
}

/// The tiles of the points, as the map's tile creation makes them.
OvQMapItemList *makeTiles(const std::vector<QPoint> &points, int layer)
{
  int minX = points.front().x(), maxX = minX, minY = points.front().y(), maxY = minY;
  for (const QPoint &point : points)
  {
    minX = std::min(minX, point.x());
    maxX = std::max(maxX, point.x());
    minY = std::min(minY, point.y());
    maxY = std::max(maxY, point.y());
  }
  const int count = 100;
  const int cellWidth = (maxX - minX + 1) / (count - 1);
  const int cellHeight = (maxY - minY + 1) / (count - 1);
  std::vector<OvQMapTile *> grid(static_cast<size_t>(count * count), nullptr);
  for (const QPoint &point : points)
  {
    const int column = (point.x() - minX) / cellWidth;
    const int row = (point.y() - minY) / cellHeight;
    if (column < 0 || column >= count || row < 0 || row >= count)
      continue;
    OvQMapTile *&tile = grid[static_cast<size_t>(column * count + row)];
    if (tile == nullptr)
    {
      OvQ::DoubleRect cell;
      cell.left = minX + column * cellWidth;
      cell.top = minY + row * cellHeight;
      cell.right = cell.left + cellWidth;
      cell.bottom = cell.top + cellHeight;
      tile = new OvQMapTile(cell, kResolution, layer, QStringLiteral("Laser"));
    }
    tile->addPoint(point, false);
  }

  auto *tiles = new OvQMapItemList(true);
  for (OvQMapTile *tile : grid)
  {
    if (tile == nullptr)
      continue;
    tile->finish();
    if (tile->pointCount() > 100 && tile->isSplittable())
    {
      auto *composite = new OvQMapTileComposite(tile, 3, 3, 100);
      composite->finish();
      delete tile;
      tile = composite;
    }
    tiles->append(tile);
    tile->show();
  }
  return tiles;
}

/// The map, its view and what they hold; made once for all runs.
struct BenchScene
{
  std::unique_ptr<OvQMap> map;
  std::unique_ptr<OvQMapView> view;
  /// The subjects of the line items, which do not own them.
  std::vector<std::unique_ptr<OvQLineData>> lines;
  int tileCount = 0;
};

BenchScene &scene()
{
  static BenchScene *made = [] {
    ensureBenchApplication();
    // The map and the view report layer changes and the like on Qt's debug
    // channel.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
      if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
    });
    auto *result = new BenchScene;
    result->lines.reserve(kLines);
    result->map = std::make_unique<OvQMap>(nullptr);
    OvQMapItemList *tiles = makeTiles(wallPoints(), OvQMap::FIRST_SCAN_POINTS_LAYER);
    result->tileCount = static_cast<int>(tiles->size());
    result->map->setLayerList(OvQMap::FIRST_SCAN_POINTS_LAYER, tiles);

    // The map data's lines exist before the map makes its items of them.
    Lcg random;
    for (int i = 0; i < kLines; ++i)
    {
      const int x = static_cast<int>(random.next() % (2u * kExtent)) - kExtent;
      const int y = static_cast<int>(random.next() % (2u * kExtent)) - kExtent;
      result->lines.push_back(std::make_unique<OvQLineData>(QPoint(x, y), QPoint(x + 1200, y + 900)));
    }
    for (const std::unique_ptr<OvQLineData> &data : result->lines)
    {
      auto *line = new OvQMapDataLine(data.get(), nullptr, result->map.get(),
                                      OvQMap::FIRST_SCAN_LINES_LAYER);
      line->setVisible(true);
    }

    result->view = std::make_unique<OvQMapView>(result->map.get());
    result->view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
    result->view->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, true);
    result->view->resize(kViewWidth, kViewHeight);
    result->view->show();
    QCoreApplication::processEvents();
    return result;
  }();
  return *made;
}

/// Zoom from the benchmark's argument, in thousandths of a pixel per mm.
double zoomOf(const benchmark::State &state)
{
  return static_cast<double>(state.range(0)) / 1000.0;
}

void reportFrames(benchmark::State &state)
{
  const double fps = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(fps, benchmark::Counter::kIsRate);
  state.counters["aimRatio"] = benchmark::Counter(fps / kAimFps, benchmark::Counter::kIsRate);
}

void BM_MapViewPaint(benchmark::State &state)
{
  BenchScene &bench = scene();
  bench.view->setZoom(OvQ::DoublePoint{1234, -2345}, zoomOf(state));
  QCoreApplication::processEvents();
  for (auto _ : state)
    bench.view->repaint();
  reportFrames(state);
  state.counters["tiles"] = bench.tileCount;
}
BENCHMARK(BM_MapViewPaint)->Arg(4)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MapViewPan(benchmark::State &state)
{
  BenchScene &bench = scene();
  const double zoom = zoomOf(state);
  // From the left edge of the building to the right and back.
  const double visibleWidth = kViewWidth / zoom;
  const double left = -kExtent + visibleWidth / 2;
  bench.view->setZoom(OvQ::DoublePoint{left, 0}, zoom);
  QCoreApplication::processEvents();
  int direction = 0; // right
  for (auto _ : state)
  {
    bench.view->pan(direction, 0.05);
    bench.view->repaint();
    const double x = bench.view->center().x;
    if (direction == 0 && x + visibleWidth / 2 > kExtent)
      direction = 2;
    else if (direction == 2 && x - visibleWidth / 2 < -kExtent)
      direction = 0;
  }
  reportFrames(state);
}
BENCHMARK(BM_MapViewPan)->Arg(4)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace
