// Filling a map data the way the map producer does after reading a map file:
// 1,000,000 points and 100,000 data lines into two scans.
//
// BM_MapDataLoad holds the map data's lock throughout, as the producer does:
// scan types, then per scan the header values, each point by position
// (addPointToScan into the vector prepared by setNumPoints) and each line as
// a map object of the scan's data-line type. BM_MapDataAddPoint stores the
// same points through addPoint, the locked form an editor uses, which also
// updates the summary and the edited flags per point. Making the points and
// lines and deleting the map data are not timed.
//
//   ./toolkit_bench --benchmark_filter=MapData

#include "BenchApplication.h"
#include <benchmark/benchmark.h>

#include "OvLog.h"
#include "OvQLineData.h"
#include "OvQMapData.h"

#include <QCoreApplication>
#include <QPoint>

#include <list>
#include <string>
#include <vector>

namespace
{
const int kPoints = 1000000;
const int kLines = 100000;
const char *const kScanTypes[] = {"Laser", "Sonar"};
const int kScanCount = 2;


/// Points on a 10 mm grid spread over 200 m by 200 m, the same every run.
const std::vector<QPoint> &benchPoints()
{
  static const std::vector<QPoint> points = [] {
    std::vector<QPoint> result;
    result.reserve(kPoints);
    unsigned int seed = 12345;
    for (int i = 0; i < kPoints; ++i)
    {
      seed = seed * 1103515245u + 12345u;
      const int x = static_cast<int>(seed % 20000u) * 10 - 100000;
      seed = seed * 1103515245u + 12345u;
      const int y = static_cast<int>(seed % 20000u) * 10 - 100000;
      result.push_back(QPoint(x, y));
    }
    return result;
  }();
  return points;
}

/// Lines as the producer makes them: one object per segment, not yet owned.
std::vector<OvQLineData *> makeLines()
{
  std::vector<OvQLineData *> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i)
  {
    const int x = (i % 1000) * 200 - 100000;
    const int y = (i / 1000) * 2000 - 100000;
    lines.push_back(new OvQLineData(QPoint(x, y), QPoint(x + 150, y + 40)));
  }
  return lines;
}

void BM_MapDataLoad(benchmark::State &state)
{
  ensureBenchApplication();
  const std::vector<QPoint> &points = benchPoints();
  const int pointsPerScan = kPoints / kScanCount;
  const int linesPerScan = kLines / kScanCount;

  for (auto _ : state)
  {
    state.PauseTiming();
    OvQMapData *map = new OvQMapData();
    std::vector<OvQLineData *> lines = makeLines();
    state.ResumeTiming();

    map->lock("OvQMapDataBench::load()");
    map->setScanTypes(std::list<std::string>(kScanTypes, kScanTypes + kScanCount));
    for (int s = 0; s < kScanCount; ++s)
    {
      const char *scanType = kScanTypes[s];
      map->setNumPoints(pointsPerScan, scanType);
      map->setMinPos(QPoint(-100000, -100000), scanType);
      map->setMaxPos(QPoint(100000, 100000), scanType);
      map->setResolution(10, scanType);
      map->setScanTypeDisplay(scanType, scanType);
      for (int i = s * pointsPerScan; i < (s + 1) * pointsPerScan; ++i)
        map->addPointToScan(points[static_cast<size_t>(i)], scanType);

      const QString lineType = map->getDataLineType(scanType);
      for (int i = s * linesPerScan; i < (s + 1) * linesPerScan; ++i)
      {
        OvQLineData *line = lines[static_cast<size_t>(i)];
        line->setType(lineType);
        map->addObject(line, true);
      }
    }
    map->setInitialized(true);
    map->unlock("OvQMapDataBench::load()");

    state.PauseTiming();
    if (map->pointCount(nullptr) != kPoints || map->lineCount(nullptr) != kLines)
      state.SkipWithError("map data does not hold what was loaded");
    // Delivered first, as the GUI thread would: deleting an object with
    // notices still queued searches the whole queue once per object.
    QCoreApplication::sendPostedEvents();
    delete map;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kPoints + kLines));
}
BENCHMARK(BM_MapDataLoad)->Unit(benchmark::kMillisecond);

void BM_MapDataAddPoint(benchmark::State &state)
{
  ensureBenchApplication();
  const std::vector<QPoint> &points = benchPoints();

  for (auto _ : state)
  {
    state.PauseTiming();
    OvQMapData *map = new OvQMapData();
    state.ResumeTiming();

    map->setNumPoints(kPoints, "");
    for (const QPoint &point : points)
      map->addPoint(point, "");

    state.PauseTiming();
    if (map->pointCount("") != kPoints)
      state.SkipWithError("map data does not hold what was added");
    QCoreApplication::sendPostedEvents();
    delete map;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MapDataAddPoint)->Unit(benchmark::kMillisecond);
} // namespace
