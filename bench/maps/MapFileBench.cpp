// Map file read and write against a plain line loop over the same file.
//
// The map has 1,000,000 points and 100,000 line segments (about 15 MB). The
// limit is BM_MapFileFgetsLoop: reading every line with fgets and nothing
// else. BM_MapFileRead is OvMapSimple::readFile (parsing, bounds, MD5 of
// every line); BM_MapFileWrite is OvMapSimple::writeFile (formatting, MD5,
// a temporary file made durable with fsync, then the rename).
// BM_MapFileFputsLoop writes the same lines with fputs for comparison.
//
//   ./maps_bench --benchmark_filter=MapFile

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OvLog.h"
#include "OvMapSimple.h"
#include "OvPose.h"

namespace
{

const int kPoints = 1000000;
const int kLines = 100000;

/// The generated map, written once into a temporary directory that is removed
/// at exit.
class BenchMap
{
public:
  BenchMap()
  {
    // Quiet: the map logs a line per read and write.
    OvLog::init(OvLog::None, OvLog::Terse);
    char pattern[] = "/tmp/mapfilebench.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return;
    myDir = pattern;

    OvMapSimple map(myDir.c_str());
    std::vector<OvPose> points;
    points.reserve(kPoints);
    unsigned int seed = 12345;
    for (int i = 0; i < kPoints; i++)
    {
      seed = seed * 1103515245u + 12345u;
      int x = static_cast<int>(seed % 200000u) - 100000;
      seed = seed * 1103515245u + 12345u;
      int y = static_cast<int>(seed % 200000u) - 100000;
      points.push_back(OvPose(x, y));
    }
    std::vector<OvLineSegment> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; i++)
    {
      seed = seed * 1103515245u + 12345u;
      double x = static_cast<int>(seed % 200000u) - 100000;
      seed = seed * 1103515245u + 12345u;
      double y = static_cast<int>(seed % 200000u) - 100000;
      lines.push_back(OvLineSegment(x, y, x + 500, y - 250));
    }
    map.setPoints(&points, "", false);
    map.setLines(&lines, "", false);
    map.setResolution(20);
    myIsValid = map.writeFile("bench.map");
  }

  ~BenchMap()
  {
    if (myDir.empty())
      return;
    DIR *dir = opendir(myDir.c_str());
    if (dir != nullptr)
    {
      while (struct dirent *entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
          unlink((myDir + "/" + entry->d_name).c_str());
      closedir(dir);
    }
    rmdir(myDir.c_str());
  }

  bool isValid() const { return myIsValid; }
  const std::string &dir() const { return myDir; }
  std::string path() const { return myDir + "/bench.map"; }

private:
  std::string myDir;
  bool myIsValid = false;
};

BenchMap &benchMap()
{
  static BenchMap map;
  return map;
}

long fileSize(const std::string &path)
{
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return 0;
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fclose(file);
  return size;
}

void BM_MapFileFgetsLoop(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file");
    return;
  }
  char line[OvMapSimple::LINE_BUFFER_SIZE];
  long count = 0;
  for (auto _ : state)
  {
    FILE *file = fopen(bench.path().c_str(), "rb");
    while (fgets(line, sizeof(line), file) != nullptr)
      count++;
    fclose(file);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(bench.path()));
}
BENCHMARK(BM_MapFileFgetsLoop)->Unit(benchmark::kMillisecond);

void BM_MapFileRead(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file");
    return;
  }
  OvMapSimple map(bench.dir().c_str());
  for (auto _ : state)
  {
    if (!map.readFile("bench.map"))
    {
      state.SkipWithError("read failed");
      return;
    }
  }
  if (map.getNumPoints("") != kPoints || map.getNumLines("") != kLines)
    state.SkipWithError("wrong counts");
  state.SetBytesProcessed(state.iterations() * fileSize(bench.path()));
}
BENCHMARK(BM_MapFileRead)->Unit(benchmark::kMillisecond);

void BM_MapFileFputsLoop(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file");
    return;
  }
  // The lines of the map, held in memory, written as they are.
  std::vector<std::string> lines;
  {
    char line[OvMapSimple::LINE_BUFFER_SIZE];
    FILE *file = fopen(bench.path().c_str(), "rb");
    while (fgets(line, sizeof(line), file) != nullptr)
      lines.push_back(line);
    fclose(file);
  }
  std::string out = bench.dir() + "/fputs.map";
  for (auto _ : state)
  {
    FILE *file = fopen(out.c_str(), "wb");
    for (const std::string &line : lines)
      fputs(line.c_str(), file);
    fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(out));
}
BENCHMARK(BM_MapFileFputsLoop)->Unit(benchmark::kMillisecond);

void BM_MapFileWrite(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  OvMapSimple map(bench.dir().c_str());
  if (!bench.isValid() || !map.readFile("bench.map"))
  {
    state.SkipWithError("no map file");
    return;
  }
  for (auto _ : state)
  {
    if (!map.writeFile("written.map"))
    {
      state.SkipWithError("write failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          fileSize(bench.dir() + "/written.map"));
}
BENCHMARK(BM_MapFileWrite)->Unit(benchmark::kMillisecond);

} // namespace
