// Building a map's content from its map data, against reading the map file
// the map data came from, and what the built map holds in memory.
//
// Two map files: 1,000,000 points spread over 200 m by 200 m with 100,000
// line segments, and ten times that, 10,000,000 points over 632 m by 632 m
// (the same density) with 1,000,000 line segments (about 153 MB). Each is
// written once into a temporary folder and read once into an OvQMapData the
// way the map producer fills it (the lines in their compact form). The
// line items come from the map data's default data-line item (a prototype of
// the benchmark's own stands in when the registry has none; the label says
// which); a map keeps lines compact and makes an item only when asked for
// one. None of that is timed.
//
// BM_MapTileBuildVsRead/255 (1 M) and BM_MapTileBuildVsRead10M/255 time, in
// every iteration, a map made over that map data (which builds everything in
// its constructor: the points bucketed into a 100 by 100 grid of tiles,
// crowded tiles split into composites, and the lines' block with its grid)
// against reading the same file with OvMapSimple::readFile, alternating
// which runs first; /1 builds the tiles alone, against the same read.
// Deleting the map is not timed. They report "ratio" (build time over read
// time), the two times in milliseconds (build_ms, read_ms), and what the
// build made (tiles, items).
//
// Memory: the resident size of the process (VmRSS of /proc/self/status,
// freed heap handed back first) grows by data_mb while the map data is
// loaded (its points and its line objects) and by map_mb while one map is
// built over it (tiles and items, measured once before the timed runs);
// mem_ratio is their sum over the file's size (file_mb).
//
// Aims, for the 10 M map with everything built (/255): the build within 2x
// the read, the memory within 3x the file; the label says "aim met" or
// "aim missed" for each.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 7 ./bench/toolkit_bench --benchmark_filter=MapTileBuild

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
#include "OvQMapId.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapTile.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QPoint>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Points per square metre of both maps: 1,000,000 over 200 m by 200 m.
const double kPointsPerSquareMm = 1000000.0 / (200000.0 * 200000.0);
/// Line segments per point.
const int kPointsPerLine = 10;
/// The aims for the 10 M map: build time over read time, memory over file size.
const double kBuildAim = 2.0;
const double kMemoryAim = 3.0;

/// The resident size of the process in bytes, after handing freed heap
/// back, so that what was freed does not count.
double residentBytes()
{
  malloc_trim(0);
  double kb = 0;
  FILE *file = fopen("/proc/self/status", "r");
  if (file == nullptr)
    return 0;
  char line[256];
  while (fgets(line, sizeof(line), file) != nullptr)
    if (strncmp(line, "VmRSS:", 6) == 0)
      kb = atof(line + 6);
  fclose(file);
  return kb * 1024.0;
}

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
  explicit BenchMap(int pointCount)
    : myPointCount(pointCount), myLineCount(pointCount / kPointsPerLine)
  {
    if (!myDir.ok() || !write())
      return;
    struct stat fileStat;
    if (stat((myDir.path() + "/bench.map").c_str(), &fileStat) != 0)
      return;
    myFileBytes = static_cast<double>(fileStat.st_size);
    const double before = residentBytes();
    myIsValid = load();
    myDataBytes = residentBytes() - before;
  }

  ~BenchMap()
  {
    delete myData;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  BenchMap(const BenchMap &) = delete;
  BenchMap &operator=(const BenchMap &) = delete;

  bool isValid() const { return myIsValid; }
  int lineCount() const { return myLineCount; }
  const std::string &dir() const { return myDir.path(); }
  double fileBytes() const { return myFileBytes; }
  /// The growth of the resident size while the map data was loaded.
  double dataBytes() const { return myDataBytes; }
  OvQMapData *mapData() const { return myData; }
  /// Whether the lines are cloned from the map data's default data-line
  /// item rather than the benchmark's own.
  bool hasDefaultLineItem() const { return myHasDefaultLineItem; }

private:
  /// The map file: random points over a square of the benchmark's density,
  /// and line segments of about half a metre.
  bool write()
  {
    const unsigned int side =
        2u * static_cast<unsigned int>(std::sqrt(myPointCount / kPointsPerSquareMm) / 2);
    const int half = static_cast<int>(side / 2);
    OvMapSimple map(myDir.path().c_str());
    std::vector<OvPose> points;
    points.reserve(static_cast<size_t>(myPointCount));
    unsigned int seed = 12345;
    for (int i = 0; i < myPointCount; i++)
    {
      seed = seed * 1103515245u + 12345u;
      const int x = static_cast<int>(seed % side) - half;
      seed = seed * 1103515245u + 12345u;
      const int y = static_cast<int>(seed % side) - half;
      points.push_back(OvPose(x, y));
    }
    std::vector<OvLineSegment> lines;
    lines.reserve(static_cast<size_t>(myLineCount));
    for (int i = 0; i < myLineCount; i++)
    {
      seed = seed * 1103515245u + 12345u;
      const double x = static_cast<int>(seed % side) - half;
      seed = seed * 1103515245u + 12345u;
      const double y = static_cast<int>(seed % side) - half;
      lines.push_back(OvLineSegment(x, y, x + 500, y - 250));
    }
    map.setPoints(&points, "", false);
    map.setLines(&lines, "", false);
    map.setResolution(20);
    return map.writeFile("bench.map");
  }

  /// Reads the file and fills the map data as the map producer does: under
  /// the lock, the header values, each point by position and each line as
  /// an object of the scan's data-line type.
  bool load()
  {
    OvMapSimple map(myDir.path().c_str());
    if (!map.readFile("bench.map"))
      return false;
    // A map id gives the map data the default drawing types, as a loaded map has.
    myData = new OvQMapData(OvQMapId(QStringLiteral("bench.map")));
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
      myData->addDataLine(
          "", QPoint(static_cast<int>(segment.getX1()), static_cast<int>(segment.getY1())),
          QPoint(static_cast<int>(segment.getX2()), static_cast<int>(segment.getY2())));
    // The map data's own data-line prototype when its registry has one.
    myHasDefaultLineItem = myData->getPrototypeMgr()->itemPrototype(lineType) != nullptr;
    if (!myHasDefaultLineItem)
      myData->getPrototypeMgr()->registerType(lineType, new BenchDataLineItem(nullptr, -40),
                                              nullptr, lineType, QString(), QString(),
                                              OvQMapPrototypeMgr::DEFAULT_ON, true, true);
    myData->setInitialized(true);
    myData->unlock("MapTileBuildBench::load()");
    QCoreApplication::sendPostedEvents();
    return myData->pointCount("") == myPointCount && myData->lineCount("") == myLineCount;
  }

  const int myPointCount;
  const int myLineCount;
  TempDir myDir{"maptilebuildbench"};
  double myFileBytes = 0;
  double myDataBytes = 0;
  OvQMapData *myData = nullptr;
  bool myIsValid = false;
  bool myHasDefaultLineItem = false;
};

/// The map data of the given number of points, made on first use and kept
/// to the end of the process.
BenchMap &benchMap(int pointCount)
{
  static std::map<int, BenchMap *> made;
  BenchMap *&bench = made[pointCount];
  if (bench == nullptr)
  {
    ensureBenchApplication();
    // The map logs layer changes and the like on Qt's debug channel.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
      if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
    });
    bench = new BenchMap(pointCount);
  }
  return *bench;
}

void runTileBuildVsRead(benchmark::State &state, int pointCount, bool hasAims)
{
  BenchMap &bench = benchMap(pointCount);
  if (!bench.isValid())
  {
    state.SkipWithError("no map file or map data");
    return;
  }
  const auto creation = static_cast<OvQMap::ObjectCreation>(state.range(0));

  // What one map over the map data holds; the build also warms the caches.
  double mapBytes = 0;
  {
    const double before = residentBytes();
    auto map = std::make_unique<OvQMap>(bench.mapData(), nullptr, nullptr, false, creation);
    mapBytes = residentBytes() - before;
    map.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  OvMapSimple reader(bench.dir().c_str());
  std::unique_ptr<OvQMap> map;
  int tiles = 0;
  int items = 0;
  bool isReadOk = true;
  runSideBySide(
      state, 1, "build",
      [&] { map = std::make_unique<OvQMap>(bench.mapData(), nullptr, nullptr, false, creation); },
      [&] { isReadOk = reader.readFile("bench.map") && isReadOk; },
      [&] {
        tiles = static_cast<int>(map->tilesInRect({-1e9, -1e9, 1e9, 1e9}, false).size());
        // The lines the map shows: compact ones, whose items are made only
        // when asked for (asking for the type's items would make them all,
        // and their objects in the map data for good), or else the items.
        items = map->compactLineCount(OvQMap::FIRST_SCAN_LINES_LAYER);
        if (items == 0)
          items = static_cast<int>(map->itemsOfType(QStringLiteral("DataLine")).size());
        map.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      });
  const bool wantsItems = (state.range(0) & OvQMap::CREATE_DATA_LINES) != 0;
  if (!isReadOk || items != (wantsItems ? bench.lineCount() : 0))
    state.SkipWithError("the read failed or the build made the wrong items");
  const double buildRatio = state.counters["ratio"].value;
  const double memoryRatio = (bench.dataBytes() + mapBytes) / bench.fileBytes();
  state.counters["build_ms"] = state.counters["build_ns"].value / 1e6;
  state.counters["read_ms"] = state.counters["baseline_ns"].value / 1e6;
  state.counters["tiles"] = tiles;
  state.counters["items"] = items;
  state.counters["file_mb"] = bench.fileBytes() / 1e6;
  state.counters["data_mb"] = bench.dataBytes() / 1e6;
  state.counters["map_mb"] = mapBytes / 1e6;
  state.counters["mem_ratio"] = memoryRatio;
  std::string label =
      bench.hasDefaultLineItem() ? "default data-line items" : "benchmark's line items";
  if (hasAims)
  {
    label += buildRatio <= kBuildAim ? "; build: aim met" : "; build: aim missed";
    label += memoryRatio <= kMemoryAim ? "; memory: aim met" : "; memory: aim missed";
  }
  state.SetLabel(label);
}

void BM_MapTileBuildVsRead(benchmark::State &state)
{
  runTileBuildVsRead(state, 1000000, false);
}

void BM_MapTileBuildVsRead10M(benchmark::State &state)
{
  // The aims are for the map with everything built.
  runTileBuildVsRead(state, 10000000, state.range(0) == OvQMap::CREATE_ALL);
}

// The argument is the map's object creation flags: everything, and the tiles
// alone.
BENCHMARK(BM_MapTileBuildVsRead)
    ->Arg(OvQMap::CREATE_ALL)
    ->Arg(OvQMap::CREATE_TILES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_MapTileBuildVsRead10M)
    ->Arg(OvQMap::CREATE_ALL)
    ->Arg(OvQMap::CREATE_TILES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
} // namespace
