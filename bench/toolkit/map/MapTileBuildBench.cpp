// Building a map's content from its map data, against reading the map file
// the map data came from.
//
// The map file has 1,000,000 points spread over 200 m by 200 m and 100,000
// line segments (as the map file benchmark makes it); it is written once
// into a temporary folder and read once into an OvQMapData the way the map
// producer fills it. The lines are cloned from the map data's default
// data-line item (a prototype of the benchmark's own stands in when the
// registry has none; the label says which). None of that is timed.
//
// BM_MapTileBuildVsRead/255 times, in every iteration, a map made over that map
// data (which builds everything in its constructor: the points bucketed into
// a 100 by 100 grid of tiles, crowded tiles split into composites, and one
// item cloned per line) against reading the same file with
// OvMapSimple::readFile, alternating which runs first; /1 builds the tiles
// alone, against the same read. Deleting the map is not timed. It reports "ratio" (build time over read time), the two times
// in milliseconds (build_ms, read_ms), and what the build made (tiles,
// items).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/toolkit_bench --benchmark_filter=MapTileBuild

#include "BenchApplication.h"
#include "SideBySide.h"
#include <benchmark/benchmark.h>

#include "OvLineSegment.h"
#include "OvLog.h"
#include "OvMapSimple.h"
#include "OvPose.h"
#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapTile.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QPoint>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
const int kPoints = 1000000;
const int kLines = 100000;

/// The data-line item the build clones per line: it reads the line's two
/// points and draws nothing (the benchmark does not paint).
class BenchDataLineItem : public OvQMapCoordItem
{
public:
  BenchDataLineItem(OvQLineData *line, int layer)
    : OvQMapCoordItem(line, nullptr, nullptr, layer, false)
  {
    connectSubject();
  }

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override
  {
    auto *line = qobject_cast<OvQLineData *>(subject);
    if (line == nullptr)
      return nullptr;
    auto *item = new BenchDataLineItem(line, layer());
    copyStateTo(item);
    return item;
  }

  void updateFromSubject() override
  {
    if (auto *line = qobject_cast<OvQLineData *>(subject()))
    {
      myStart = line->startPoint();
      myEnd = line->endPoint();
    }
  }

  void computeBoundingRect() override
  {
    myBoundingRect.left = std::min(myStart.x(), myEnd.x());
    myBoundingRect.right = std::max(myStart.x(), myEnd.x());
    myBoundingRect.top = std::min(myStart.y(), myEnd.y());
    myBoundingRect.bottom = std::max(myStart.y(), myEnd.y());
  }

private:
  QPoint myStart;
  QPoint myEnd;
};

/// The map file, written once into a temporary folder removed at exit, and
/// the map data read from it.
class BenchMap
{
public:
  BenchMap()
  {
    if (!myDir.ok())
      return;
    OvMapSimple map(myDir.path().c_str());
    std::vector<OvPose> points;
    points.reserve(kPoints);
    unsigned int seed = 12345;
    for (int i = 0; i < kPoints; i++)
    {
      seed = seed * 1103515245u + 12345u;
      const int x = static_cast<int>(seed % 200000u) - 100000;
      seed = seed * 1103515245u + 12345u;
      const int y = static_cast<int>(seed % 200000u) - 100000;
      points.push_back(OvPose(x, y));
    }
    std::vector<OvLineSegment> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; i++)
    {
      seed = seed * 1103515245u + 12345u;
      const double x = static_cast<int>(seed % 200000u) - 100000;
      seed = seed * 1103515245u + 12345u;
      const double y = static_cast<int>(seed % 200000u) - 100000;
      lines.push_back(OvLineSegment(x, y, x + 500, y - 250));
    }
    map.setPoints(&points, "", false);
    map.setLines(&lines, "", false);
    map.setResolution(20);
    if (!map.writeFile("bench.map"))
      return;
    myIsValid = load();
  }

  ~BenchMap()
  {
    delete myData;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  BenchMap(const BenchMap &) = delete;
  BenchMap &operator=(const BenchMap &) = delete;

  bool isValid() const { return myIsValid; }
  const std::string &dir() const { return myDir.path(); }
  OvQMapData *mapData() const { return myData; }
  /// Whether the lines are cloned from the map data's default data-line
  /// item rather than the benchmark's own.
  bool hasDefaultLineItem() const { return myHasDefaultLineItem; }

private:
  /// Reads the file and fills the map data as the map producer does: under
  /// the lock, the header values, each point by position and each line as
  /// an object of the scan's data-line type.
  bool load()
  {
    OvMapSimple map(myDir.path().c_str());
    if (!map.readFile("bench.map"))
      return false;
    myData = new OvQMapData();
    myData->lock("MapTileBuildBench::load()");
    const std::vector<OvPose> *points = map.getPoints("");
    const std::vector<OvLineSegment> *lines = map.getLines("");
    myData->setNumPoints(static_cast<int>(points->size()), "");
    const OvPose minPose = map.getMinPose("");
    const OvPose maxPose = map.getMaxPose("");
    myData->setMinPos(QPoint(static_cast<int>(minPose.getX()), static_cast<int>(minPose.getY())), "");
    myData->setMaxPos(QPoint(static_cast<int>(maxPose.getX()), static_cast<int>(maxPose.getY())), "");
    myData->setResolution(map.getResolution(""), "");
    for (const OvPose &point : *points)
      myData->addPointToScan(QPoint(static_cast<int>(point.getX()), static_cast<int>(point.getY())),
                             "");
    const QString lineType = myData->getDataLineType("");
    for (const OvLineSegment &segment : *lines)
    {
      auto *line = new OvQLineData(
          QPoint(static_cast<int>(segment.getX1()), static_cast<int>(segment.getY1())),
          QPoint(static_cast<int>(segment.getX2()), static_cast<int>(segment.getY2())));
      line->setType(lineType);
      myData->addObject(line, true);
    }
    // The map data's own data-line prototype when its registry has one.
    myHasDefaultLineItem = myData->getPrototypeMgr()->itemPrototype(lineType) != nullptr;
    if (!myHasDefaultLineItem)
      myData->getPrototypeMgr()->registerType(lineType, new BenchDataLineItem(nullptr, -40),
                                              nullptr, lineType, QString(), QString(),
                                              OvQMapPrototypeMgr::DEFAULT_ON, true, true);
    myData->setInitialized(true);
    myData->unlock("MapTileBuildBench::load()");
    QCoreApplication::sendPostedEvents();
    return myData->pointCount("") == kPoints && myData->lineCount("") == kLines;
  }

  TempDir myDir{"maptilebuildbench"};
  OvQMapData *myData = nullptr;
  bool myIsValid = false;
  bool myHasDefaultLineItem = false;
};

BenchMap &benchMap()
{
  static BenchMap *made = [] {
    ensureBenchApplication();
    // The map logs layer changes and the like on Qt's debug channel.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
      if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
    });
    return new BenchMap;
  }();
  return *made;
}

void BM_MapTileBuildVsRead(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file or map data");
    return;
  }
  OvMapSimple reader(bench.dir().c_str());
  std::unique_ptr<OvQMap> map;
  int tiles = 0;
  int items = 0;
  bool isReadOk = true;
  runSideBySide(
      state, 1, "build",
      [&] {
        map = std::make_unique<OvQMap>(bench.mapData(), nullptr, nullptr, false,
                                       static_cast<OvQMap::ObjectCreation>(state.range(0)));
      },
      [&] { isReadOk = reader.readFile("bench.map") && isReadOk; },
      [&] {
        tiles = static_cast<int>(map->tilesInRect({-1e9, -1e9, 1e9, 1e9}, false).size());
        items = static_cast<int>(map->itemsOfType(QStringLiteral("DataLine")).size());
        map.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      });
  const bool wantsItems = (state.range(0) & OvQMap::CREATE_DATA_LINES) != 0;
  if (!isReadOk || items != (wantsItems ? kLines : 0))
    state.SkipWithError("the read failed or the build made the wrong items");
  state.counters["build_ms"] = state.counters["build_ns"].value / 1e6;
  state.counters["read_ms"] = state.counters["baseline_ns"].value / 1e6;
  state.SetLabel(bench.hasDefaultLineItem() ? "default data-line items" : "benchmark's line items");
  state.counters["tiles"] = tiles;
  state.counters["items"] = items;
}
// The argument is the map's object creation flags: everything, and the tiles
// alone.
BENCHMARK(BM_MapTileBuildVsRead)
    ->Arg(OvQMap::CREATE_ALL)
    ->Arg(OvQMap::CREATE_TILES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
} // namespace
