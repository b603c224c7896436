// Processing a map into the map data and saving it, against reading and
// writing the bare map file with the map library alone.
//
// The map has 1,000,000 points, 1,000 line segments, 200 goals and 1,000
// info lines: 300 TaskInfo lines (150 tasks with a parameter each, one of
// them a goal task) and 700 RouteInfo lines (100 routes of six goal tasks).
//
// BM_MapProcessVsRead: each iteration reads the file into the producer's map
// (OvMapSimple::readFile, the baseline) and then processes that map into a
// fresh map data (OvQOrvoMapProducer::processMap, the subject). "ratio" is
// processing over reading, "load_ratio" reading and processing over reading.
//
// BM_MapSaveVsWrite: the processed map data is saved
// (OvQMapData::saveAs: the write-back on this thread, then
// the file written on the producer's writer thread, until saveComplete
// arrives) against writing the bare map, read from the same file, with
// OvMapSimple::writeFile. Both write a temporary file made durable with fsync
// and rename it over the target. "ratio" is saving over writing;
// "writeback_ms" is the write-back of a save (from its request to the start
// of the writer's run) and "file_ms" the file write and its report. With
// whole_map_edited:1 every edited flag is set before each save, so the whole
// map is written back; with whole_map_edited:0 only the RouteInfo section is
// marked, as after editing a route (the first save of the map, before the
// timed ones, has added the change-processing feature).
//
//   taskset -c 4,5 ./bench/toolkit_bench --benchmark_filter=MapProcessVsRead|MapSaveVsWrite

#include "BenchApplication.h"
#include "SideBySide.h"
#include <benchmark/benchmark.h>

#include "../../../tests/toolkit/mapinfo/MapProducerTestSupport.h"

#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQOrvoMapFileWriterThread.h"
#include "TempDir.h"

#include "OvMapSimple.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <memory>
#include <string>

namespace
{

const int kPoints = 1000000;
const int kLines = 1000;
const int kGoals = 200;
const int kTasks = 150;
const int kRoutes = 100;
const int kGoalsPerRoute = 6;

std::string makeMapText()
{
  std::string text;
  text.reserve(16 * 1024 * 1024);
  text += "2D-Map-Ex2\n"
          "Sources: SickLaser\n"
          "Display: \"Laser\"\n"
          "MinPos: -100000 -100000\n"
          "MaxPos: 100000 100000\n"
          "NumPoints: " + std::to_string(kPoints) + "\n"
          "PointsAreSorted: false\n"
          "Resolution: 20\n"
          "LineMinPos: -100000 -100000\n"
          "LineMaxPos: 100500 100000\n"
          "NumLines: " + std::to_string(kLines) + "\n"
          "LinesAreSorted: false\n";
  // TaskInfo: one goal task and the plain tasks, each with one parameter.
  text += "TaskInfo: GoalTaskDesc \"Name=gotoCarefully\" \"Desc=Drives slowly to a goal\" \"Class=Move\"\n"
          "TaskInfo: ArgDesc \"Name=goal\" \"Parent=gotoCarefully\" \"Type=string\" \"Priority=Important\" "
          "\"Desc=\" \"Value=\" \"Display=MapItem:Goal\"\n";
  for (int task = 1; task < kTasks; ++task)
  {
    const std::string name = "task" + std::to_string(task);
    text += "TaskInfo: TaskDesc \"Name=" + name + "\" \"Desc=Task number " + std::to_string(task) +
            "\" \"Class=work\"\n";
    text += "TaskInfo: ArgDesc \"Name=level\" \"Parent=" + name +
            "\" \"Type=int\" \"Priority=Normal\" \"Desc=Level\" \"Value=" + std::to_string(task) + "\"\n";
  }
  // RouteInfo: routes of goal tasks.
  for (int route = 0; route < kRoutes; ++route)
  {
    text += "RouteInfo: Route \"Route" + std::to_string(route) + "\"\n";
    for (int step = 0; step < kGoalsPerRoute; ++step)
      text += "RouteInfo: GoalTask \"gotoCarefully\" \"G" +
              std::to_string((route * kGoalsPerRoute + step) % kGoals) + "\"\n";
  }
  for (int goal = 0; goal < kGoals; ++goal)
    text += "Vivaz: Goal " + std::to_string(goal * 100) + " " + std::to_string(-goal * 50) +
            " 0.000000 \"\" ICON \"G" + std::to_string(goal) + "\"\n";
  unsigned int seed = 12345;
  text += "LINES\n";
  for (int i = 0; i < kLines; ++i)
  {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>(seed % 200000u) - 100000;
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>(seed % 200000u) - 100000;
    text += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 500) + " " +
            std::to_string(y) + "\n";
  }
  text += "DATA\n";
  for (int i = 0; i < kPoints; ++i)
  {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>(seed % 200000u) - 100000;
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>(seed % 200000u) - 100000;
    text += std::to_string(x);
    text += ' ';
    text += std::to_string(y);
    text += '\n';
  }
  return text;
}

/// The generated map file, written once into a temporary folder removed at
/// exit.
class BenchMapFile
{
public:
  BenchMapFile()
  {
    ensureBenchApplication();
    if (myDir.ok())
      myIsValid = writeFileText(path(), makeMapText());
  }
  bool isValid() const { return myIsValid; }
  std::string path() const { return myDir.file("bench.map"); }
  std::string file(const char *name) const { return myDir.file(name); }

private:
  TempDir myDir{"mapproducerbench"};
  bool myIsValid = false;
};

BenchMapFile &benchMapFile()
{
  static BenchMapFile file;
  return file;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MapProcessVsRead(benchmark::State &state)
{
  BenchMapFile &bench = benchMapFile();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file");
    return;
  }
  double readSeconds = 0;
  double processSeconds = 0;
  for (auto _ : state)
  {
    std::unique_ptr<OvQMapData> mapData(new OvQMapData(OvQMapId(QStringLiteral("bench.map"))));
    std::unique_ptr<TestMapProducer> producer(new TestMapProducer(QStringLiteral("robot1"),
                                                                  QStringLiteral("bench.map")));
    producer->bind(mapData.get());
    producer->createOrvoMap();

    auto start = std::chrono::steady_clock::now();
    const bool isRead = producer->orvoMap()->readFile(bench.path().c_str());
    readSeconds += secondsSince(start);

    QString errorText;
    start = std::chrono::steady_clock::now();
    const bool isProcessed = producer->processMap(&errorText);
    processSeconds += secondsSince(start);

    if (!isRead || !isProcessed)
    {
      state.SkipWithError(isRead ? "processing failed" : "read failed");
      return;
    }
    state.PauseTiming();
    producer.reset();
    mapData.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["ratio"] = readSeconds > 0 ? processSeconds / readSeconds : 0;
  state.counters["load_ratio"] = readSeconds > 0 ? (readSeconds + processSeconds) / readSeconds : 0;
  state.counters["process_ms"] = 1e3 * processSeconds / static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1e3 * readSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MapProcessVsRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_MapSaveVsWrite(benchmark::State &state)
{
  const bool isWholeMapEdited = state.range(0) == 1;
  BenchMapFile &bench = benchMapFile();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file");
    return;
  }
  std::unique_ptr<OvQMapData> mapData(new OvQMapData(OvQMapId(QStringLiteral("bench.map"))));
  std::unique_ptr<TestMapProducer> producer(new TestMapProducer(QStringLiteral("robot1"),
                                                                QStringLiteral("bench.map")));
  producer->bind(mapData.get());
  producer->createOrvoMap();
  QString errorText;
  if (!producer->orvoMap()->readFile(bench.path().c_str()) || !producer->processMap(&errorText))
  {
    state.SkipWithError("the map could not be processed");
    return;
  }
  OvMapSimple bareMap("", nullptr, nullptr);
  if (!bareMap.readFile(bench.path().c_str()))
  {
    state.SkipWithError("the bare map could not be read");
    return;
  }

  int saves = 0;
  int failures = 0;
  QObject::connect(mapData.get(), &OvQMapData::saveComplete, [&saves, &failures](bool isSuccess, const QString &) {
    ++saves;
    if (!isSuccess)
      ++failures;
  });
  // The stages of each save, from the writer's stage hook: the write-back on
  // this thread, then the writer's run up to the file write, then the write
  // and its report.
  using Clock = std::chrono::steady_clock;
  Clock::time_point preparing;
  Clock::time_point running;
  Clock::time_point locked;
  double writeBackSeconds = 0;
  double fileSeconds = 0;
  OvQOrvoMapFileWriterThread::setSaveStageHook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    if (stage == OvQOrvoMapFileWriterThread::SAVE_PREPARING)
      preparing = Clock::now();
    else if (stage == OvQOrvoMapFileWriterThread::SAVE_RUNNING)
      running = Clock::now();
    else
      locked = Clock::now();
  });
  const QString savedName = QString::fromStdString(bench.file("saved.map"));
  const std::string bareName = bench.file("bare.map");
  bool isBareWritten = true;

  const auto saveAndWait = [&] {
    const int expected = saves + 1;
    mapData->saveAs(savedName, QStringLiteral("robot1"), QStringLiteral("bench.map"));
    while (saves < expected)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  // Untimed: the map's first save, which rewrites it whole and adds the
  // change-processing feature.
  saveAndWait();

  runSideBySide(
      state, 1, "save",
      [&] {
        if (isWholeMapEdited)
        {
          for (int kind = 0; kind < OvQMapData::EDIT_TYPE_COUNT; ++kind)
            mapData->setEdited(kind, true);
        }
        else
        {
          mapData->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
        }
        saveAndWait();
        writeBackSeconds += std::chrono::duration<double>(running - preparing).count();
        fileSeconds += secondsSince(locked);
      },
      [&] { isBareWritten = bareMap.writeFile(bareName.c_str()) && isBareWritten; }, [] {});

  OvQOrvoMapFileWriterThread::setSaveStageHook({});
  state.counters["writeback_ms"] = 1e3 * writeBackSeconds / static_cast<double>(state.iterations());
  state.counters["file_ms"] = 1e3 * fileSeconds / static_cast<double>(state.iterations());
  if (failures > 0 || !isBareWritten)
    state.SkipWithError("a save or a write failed");
  producer.reset();
  mapData.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_MapSaveVsWrite)
    ->ArgName("whole_map_edited")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace
