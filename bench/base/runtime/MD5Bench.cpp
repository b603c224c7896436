// MD5 throughput over a 64 MiB buffer.
//
// To compare with the system tool on the same data (64 MiB of zero bytes):
//
//   ./base_bench --benchmark_filter=MD5
//   time (head -c 67108864 /dev/zero | md5sum)
//
// The benchmark reports bytes_per_second; divide 64 MiB by the "real" time of
// md5sum for its figure. Both digests of that input are
// 7f614da9329cd3aebf59b91aadc30bf0.
//
// BM_FileDigestVsMd5sum digests a 64 MiB text file (map-like lines, in the
// page cache) with OvMD5Calculator::calculateChecksum and, in the same
// iteration, with `md5sum` run as a child process; the counter "ratio" is
// the calculator's time over md5sum's (the aim is at most 1.1), and the label
// says whether the two digests agree.
//
//   ./base_bench --benchmark_filter=FileDigest

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OvLog.h"
#include "OvMD5Calculator.h"
#include "md5.h"

namespace
{

const size_t kBufferSize = 64u * 1024u * 1024u;

void BM_MD5Core64MiB(benchmark::State &state)
{
  const std::vector<md5_byte_t> data(kBufferSize, 0);
  md5_byte_t digest[16];
  for (auto _ : state)
  {
    md5_state_t md5;
    md5_init(&md5);
    md5_append(&md5, data.data(), static_cast<int>(data.size()));
    md5_finish(&md5, digest);
    benchmark::DoNotOptimize(digest);
  }
  char text[OvMD5Calculator::DISPLAY_LENGTH];
  OvMD5Calculator::toDisplay(digest, sizeof(digest), text, sizeof(text));
  state.SetLabel(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kBufferSize));
}
BENCHMARK(BM_MD5Core64MiB)->Unit(benchmark::kMillisecond);

// The way a map is digested: one text line at a time through the calculator.
void BM_MD5CalculatorLines64MiB(benchmark::State &state)
{
  const size_t lineLength = static_cast<size_t>(state.range(0));
  std::string line(lineLength - 1, '7');
  line += '\n';
  const size_t lines = kBufferSize / lineLength;
  OvMD5Calculator calculator;
  for (auto _ : state)
  {
    calculator.reset();
    for (size_t i = 0; i < lines; ++i)
      calculator.append(line.c_str());
    benchmark::DoNotOptimize(calculator.getDigest());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(lines * lineLength));
}
BENCHMARK(BM_MD5CalculatorLines64MiB)->Arg(24)->Arg(80)->Arg(4096)->Unit(benchmark::kMillisecond);

extern "C" char **environ;

/// A 64 MiB text file of map-like lines in a temporary folder, removed at exit.
class DigestFile
{
public:
  DigestFile()
  {
    OvLog::init(OvLog::None, OvLog::Terse);
    char pattern[] = "/tmp/md5bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return;
    myDir = pattern;
    myPath = myDir + "/digest.txt";
    FILE *file = std::fopen(myPath.c_str(), "wb");
    if (file == nullptr)
      return;
    unsigned int seed = 12345;
    size_t written = 0;
    char line[64];
    while (written < kBufferSize)
    {
      seed = seed * 1103515245u + 12345u;
      const int x = static_cast<int>(seed % 200000u) - 100000;
      seed = seed * 1103515245u + 12345u;
      const int y = static_cast<int>(seed % 200000u) - 100000;
      const int n = std::snprintf(line, sizeof(line), "%d %d\n", x, y);
      written += std::fwrite(line, 1, static_cast<size_t>(n), file);
    }
    myIsValid = std::fclose(file) == 0;
  }
  ~DigestFile()
  {
    if (!myPath.empty())
      unlink(myPath.c_str());
    if (!myDir.empty())
      rmdir(myDir.c_str());
  }

  bool isValid() const { return myIsValid; }
  const std::string &path() const { return myPath; }

private:
  std::string myDir;
  std::string myPath;
  bool myIsValid = false;
};

/// Runs md5sum on path and returns the hexadecimal digest it prints, or "".
std::string runMd5sum(const std::string &path)
{
  int fds[2];
  if (pipe(fds) != 0)
    return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string program = "md5sum";
  char *argv[] = {&program[0], const_cast<char *>(path.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "md5sum", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof(buffer))) > 0)
    out.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "";
  return out.substr(0, out.find(' '));
}

void BM_FileDigestVsMd5sum(benchmark::State &state)
{
  static DigestFile file;
  if (!file.isValid() || runMd5sum(file.path()).empty())
  {
    state.SkipWithError("no file or no md5sum");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double ours = 0;
  double theirs = 0;
  std::string oursHex;
  std::string theirsHex;
  for (auto _ : state)
  {
    unsigned char digest[OvMD5Calculator::DIGEST_LENGTH];
    const Clock::time_point start = Clock::now();
    if (!OvMD5Calculator::calculateChecksum(file.path().c_str(), digest, sizeof(digest)))
    {
      state.SkipWithError("digest failed");
      return;
    }
    const Clock::time_point middle = Clock::now();
    theirsHex = runMd5sum(file.path());
    const Clock::time_point end = Clock::now();
    ours += std::chrono::duration<double>(middle - start).count();
    theirs += std::chrono::duration<double>(end - middle).count();
    char text[OvMD5Calculator::DISPLAY_LENGTH];
    OvMD5Calculator::toDisplay(digest, sizeof(digest), text, sizeof(text));
    oursHex = text;
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["ours_ms"] = 1000 * ours / static_cast<double>(state.iterations());
  state.counters["md5sum_ms"] = 1000 * theirs / static_cast<double>(state.iterations());
  state.SetLabel(oursHex == theirsHex ? "same digest " + oursHex : "DIGESTS DIFFER");
}
BENCHMARK(BM_FileDigestVsMd5sum)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
