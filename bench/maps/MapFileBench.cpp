// Map file read and write against a plain line loop over the same file.
//
// The map has 1,000,000 points and 100,000 line segments (about 15 MB). The
// limit is BM_MapFileFgetsLoop: reading every line with fgets and nothing
// else. BM_MapFileRead is OvMapSimple::readFile (parsing, bounds, MD5 of
// every line); BM_MapFileWrite is OvMapSimple::writeFile (formatting, MD5,
// a temporary file made durable with fsync, then the rename).
// BM_MapFileFputsLoop writes the same lines with fputs for comparison.
//
// BM_MapFileWriteVsBaseline and BM_MapFileReadVsBaseline time the map and
// its baseline in the same iteration and print the counter "ratio" (map time
// over baseline time). The write baseline formats the same points and lines
// with std::to_chars into a buffer behind the same header text, digests the
// buffer in one piece and writes it to a file with fsync; its label says
// whether those bytes equal the map's file. The read baseline reads the file
// with getline, digests every line, and parses the data lines with
// std::from_chars into points and segments. Aims: write at most 2, read at
// most 1.2. BM_MapFileDigestVsBaseline compares the same two without the
// file (formatting and digest only).
//
//   ./maps_bench --benchmark_filter=MapFile

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fcntl.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OvLineSegment.h"
#include "OvLog.h"
#include "OvMapSimple.h"
#include "OvPose.h"
#include "TempDir.h"
#include "md5.h"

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
    if (!myDir.ok())
      return;

    OvMapSimple map(myDir.path().c_str());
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

  bool isValid() const { return myIsValid; }
  const std::string &dir() const { return myDir.path(); }
  std::string path() const { return myDir.file("bench.map"); }

private:
  TempDir myDir{"mapfilebench"};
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

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Appends count whole numbers as one data line.
char *formatLine(char *out, const long *values, int count)
{
  for (int i = 0; i < count; i++)
  {
    out = std::to_chars(out, out + 24, values[i]).ptr;
    *out++ = (i + 1 < count) ? ' ' : '\n';
  }
  return out;
}

/// The write baseline: header text, then the lines and points formatted with
/// to_chars into text (kept from pass to pass, as the map keeps its buffers),
/// digested in one piece, written to a new file and made durable. Returns the
/// length of the text.
size_t baselineWrite(const std::string &header, const std::vector<OvLineSegment> &lines,
                   const std::vector<OvPose> &points, const std::string &path,
                   md5_byte_t *digest, std::string *textOut)
{
  std::string &text = *textOut;
  // Sized once; later passes reuse it without filling it again.
  const size_t longest = header.size() + 6 + 7 + (lines.size() * 4 + points.size() * 2) * 21;
  if (text.size() < longest)
    text.resize(longest);
  char *out = &text[0];
  memcpy(out, header.data(), header.size());
  out += header.size();
  memcpy(out, "LINES\n", 6);
  out += 6;
  for (const OvLineSegment &line : lines)
  {
    const long values[4] = {static_cast<long>(line.getX1()), static_cast<long>(line.getY1()),
                            static_cast<long>(line.getX2()), static_cast<long>(line.getY2())};
    out = formatLine(out, values, 4);
  }
  memcpy(out, "DATA\n", 5);
  out += 5;
  for (const OvPose &pose : points)
  {
    const long values[2] = {static_cast<long>(pose.getX()), static_cast<long>(pose.getY())};
    out = formatLine(out, values, 2);
  }
  const size_t length = static_cast<size_t>(out - text.data());

  md5_state_t md5;
  md5_init(&md5);
  md5_append(&md5, reinterpret_cast<const md5_byte_t *>(text.data()), static_cast<int>(length));
  md5_finish(&md5, digest);

  // A new file each time, as the map writes a new file and renames it; no
  // file at all without a path.
  if (path.empty())
    return length;
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd >= 0)
  {
    size_t done = 0;
    while (done < length)
    {
      ssize_t n = write(fd, text.data() + done, length - done);
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
  }
  return length;
}

void BM_MapFileWriteVsBaseline(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  OvMapSimple map(bench.dir().c_str());
  if (!bench.isValid() || !map.readFile("bench.map"))
  {
    state.SkipWithError("no map file");
    return;
  }
  const std::string file = readFileText(bench.path());
  const size_t linesAt = file.find("\nLINES\n");
  if (linesAt == std::string::npos)
  {
    state.SkipWithError("no LINES marker");
    return;
  }
  const std::string header = file.substr(0, linesAt + 1);
  const std::vector<OvLineSegment> lines = *map.getLines("");
  const std::vector<OvPose> points = *map.getPoints("");
  const std::string baselinePath = bench.dir() + "/baseline.map";
  double mapSeconds = 0;
  double baselineSeconds = 0;
  bool isSame = true;
  std::string text;
  for (auto _ : state)
  {
    unsigned char digest[16];
    Clock::time_point start = Clock::now();
    if (!map.writeFile("written.map", false, digest, sizeof(digest)))
    {
      state.SkipWithError("write failed");
      return;
    }
    mapSeconds += secondsSince(start);
    md5_byte_t baselineDigest[16];
    start = Clock::now();
    const size_t length = baselineWrite(header, lines, points, baselinePath, baselineDigest, &text);
    baselineSeconds += secondsSince(start);
    isSame = isSame && memcmp(digest, baselineDigest, 16) == 0 &&
             text.compare(0, length, readFileText(bench.dir() + "/written.map")) == 0;
  }
  state.counters["ratio"] = baselineSeconds > 0 ? mapSeconds / baselineSeconds : 0;
  state.counters["map_ms"] = 1000 * mapSeconds / static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = 1000 * baselineSeconds / static_cast<double>(state.iterations());
  state.SetLabel(isSame ? "same bytes and digest" : "BYTES DIFFER");
}
BENCHMARK(BM_MapFileWriteVsBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

// The write without the file: the map's text formatted and digested
// (OvMapSimple::calculateChecksum) against the write baseline without its
// file, so that the formatting shows without the fsync.
void BM_MapFileDigestVsBaseline(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  OvMapSimple map(bench.dir().c_str());
  if (!bench.isValid() || !map.readFile("bench.map"))
  {
    state.SkipWithError("no map file");
    return;
  }
  const std::string file = readFileText(bench.path());
  const std::string header = file.substr(0, file.find("\nLINES\n") + 1);
  const std::vector<OvLineSegment> lines = *map.getLines("");
  const std::vector<OvPose> points = *map.getPoints("");
  double mapSeconds = 0;
  double baselineSeconds = 0;
  bool isSame = true;
  std::string text;
  for (auto _ : state)
  {
    unsigned char digest[16];
    Clock::time_point start = Clock::now();
    map.calculateChecksum(digest, sizeof(digest));
    mapSeconds += secondsSince(start);
    md5_byte_t baselineDigest[16];
    start = Clock::now();
    baselineWrite(header, lines, points, "", baselineDigest, &text);
    baselineSeconds += secondsSince(start);
    isSame = isSame && memcmp(digest, baselineDigest, 16) == 0;
  }
  state.counters["ratio"] = baselineSeconds > 0 ? mapSeconds / baselineSeconds : 0;
  state.counters["map_ms"] = 1000 * mapSeconds / static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = 1000 * baselineSeconds / static_cast<double>(state.iterations());
  state.SetLabel(isSame ? "same digest" : "DIGESTS DIFFER");
}
BENCHMARK(BM_MapFileDigestVsBaseline)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The read baseline: every line through getline and the digest, the data
/// lines parsed with from_chars into points and segments (vectors kept from
/// pass to pass, as the map keeps its own).
size_t baselineRead(const std::string &path, md5_byte_t *digest, std::vector<OvPose> &points,
                    std::vector<OvLineSegment> &lines)
{
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return 0;
  points.clear();
  lines.clear();
  md5_state_t md5;
  md5_init(&md5);
  char *line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  int section = 0; // 0 header, 1 lines, 2 points
  while ((length = getline(&line, &capacity, file)) > 0)
  {
    md5_append(&md5, reinterpret_cast<const md5_byte_t *>(line), static_cast<int>(length));
    if (section == 0 || !(line[0] == '-' || (line[0] >= '0' && line[0] <= '9')))
    {
      if (strcmp(line, "LINES\n") == 0)
        section = 1;
      else if (strcmp(line, "DATA\n") == 0)
        section = 2;
      continue;
    }
    int values[4];
    const char *p = line;
    const char *end = line + length;
    int count = 0;
    while (count < 4 && p < end)
    {
      std::from_chars_result result = std::from_chars(p, end, values[count]);
      if (result.ec != std::errc())
        break;
      count++;
      p = result.ptr + 1;
    }
    if (section == 1 && count == 4)
      lines.push_back(OvLineSegment(values[0], values[1], values[2], values[3]));
    else if (section == 2 && count == 2)
      points.push_back(OvPose(values[0], values[1]));
  }
  free(line);
  fclose(file);
  md5_finish(&md5, digest);
  return points.size() + lines.size();
}

void BM_MapFileReadVsBaseline(benchmark::State &state)
{
  BenchMap &bench = benchMap();
  if (!bench.isValid())
  {
    state.SkipWithError("no map file");
    return;
  }
  OvMapSimple map(bench.dir().c_str());
  double mapSeconds = 0;
  double baselineSeconds = 0;
  bool isSame = true;
  std::vector<OvPose> points;
  std::vector<OvLineSegment> lines;
  for (auto _ : state)
  {
    unsigned char digest[16];
    Clock::time_point start = Clock::now();
    if (!map.readFile("bench.map", nullptr, 0, digest, sizeof(digest)))
    {
      state.SkipWithError("read failed");
      return;
    }
    mapSeconds += secondsSince(start);
    md5_byte_t baselineDigest[16];
    start = Clock::now();
    const size_t items = baselineRead(bench.path(), baselineDigest, points, lines);
    baselineSeconds += secondsSince(start);
    isSame = isSame && memcmp(digest, baselineDigest, 16) == 0 &&
             items == static_cast<size_t>(kPoints + kLines);
  }
  state.counters["ratio"] = baselineSeconds > 0 ? mapSeconds / baselineSeconds : 0;
  state.counters["map_ms"] = 1000 * mapSeconds / static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = 1000 * baselineSeconds / static_cast<double>(state.iterations());
  state.SetLabel(isSame ? "same digest and count" : "DIGEST OR COUNT DIFFERS");
}
BENCHMARK(BM_MapFileReadVsBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
