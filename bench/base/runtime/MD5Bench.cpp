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

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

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

} // namespace
