#ifndef TOLVANE_BENCH_SIDEBYSIDE_H
#define TOLVANE_BENCH_SIDEBYSIDE_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

/// Times a batch of the code under test against a batch of its baseline in
/// every iteration, alternating which runs first so that neither always finds
/// the cache warm, and calls afterPair once both have run. Reports "ratio"
/// (subject time over baseline time) and the time per item of each, in ns,
/// under "<name>_ns" and "baseline_ns".
template <typename Subject, typename Baseline, typename AfterPair>
void runSideBySide(benchmark::State &state, double itemsPerBatch, const std::string &name, Subject subject,
                   Baseline baseline, AfterPair afterPair)
{
  using Clock = std::chrono::steady_clock;
  double subjectSeconds = 0;
  double baselineSeconds = 0;
  bool subjectFirst = true;
  for (auto _ : state)
  {
    for (int pass = 0; pass < 2; ++pass)
    {
      const bool isSubject = subjectFirst == (pass == 0);
      const Clock::time_point start = Clock::now();
      if (isSubject)
        subject();
      else
        baseline();
      (isSubject ? subjectSeconds : baselineSeconds) += std::chrono::duration<double>(Clock::now() - start).count();
    }
    subjectFirst = !subjectFirst;
    afterPair();
  }
  const double items = static_cast<double>(state.iterations()) * itemsPerBatch;
  state.counters["ratio"] = baselineSeconds > 0 ? subjectSeconds / baselineSeconds : 0;
  state.counters[name + "_ns"] = 1e9 * subjectSeconds / items;
  state.counters["baseline_ns"] = 1e9 * baselineSeconds / items;
}

#endif // TOLVANE_BENCH_SIDEBYSIDE_H
