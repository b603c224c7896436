// From the start of the client's process to its main window on the screen,
// against scripted robot servers on loopback: the operator logs in to all of
// them at once from the splash.
//
// Each iteration is one run of the built program (headless), timed by hand:
// the time is what the operator waits, from starting the program (the
// scripted operator presses Connect as soon as the splash shows) until the
// main window is shown. Server start-up and the program's shutdown are not
// counted. For 1,000 robots one server program serves them all.
//
// Counters: "listed", the fewest rows the robot list held when the main
// window showed (every robot belongs there; -1: one robot has no list);
// "stall_ms", the longest time the GUI thread went without a turn of its
// event loop while the robots connected, from the Connect press (the splash
// must repaint and quit within 100 ms); "window_stall_ms", the last such
// time, which ends with the main window shown (the splash stands still
// while the window is made). Both the longest of the runs.
#include "BenchApplication.h"
#include "ClientProgramRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void BM_StartupToMainWindow(benchmark::State &state)
{
  ensureBenchApplication();
  const int serverCount = static_cast<int>(state.range(0));
  ClientProgramRun run(ClientProgramRun::builtPaths());
  // Room for the program's start and end besides the connections.
  const int timeoutMs = 120000 + 100 * serverCount;
  int fewestListed = serverCount;
  int longestStallMs = 0;
  int longestWindowStallMs = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    if (!run.startServers(serverCount))
    {
      state.SkipWithError("the scripted robot servers did not start");
      return;
    }
    run.setScript(QStringLiteral("login:operator:any"));
    run.setTypedServers(run.allServersText());
    state.ResumeTiming();

    qint64 shownMs = -1;
    const int status = run.run({}, timeoutMs, &shownMs);
    run.stopServers();
    if (status != 0 || shownMs < 0)
    {
      state.SkipWithError("the program did not open its main window and exit cleanly");
      return;
    }
    state.SetIterationTime(static_cast<double>(shownMs) / 1000.0);
    bool isNumber = false;
    const int listed = run.reportValue(QStringLiteral("robots: ")).toInt(&isNumber);
    fewestListed = std::min(fewestListed, isNumber ? listed : -1);
    const int stallMs = run.reportValue(QStringLiteral("stall: ")).section(QLatin1Char(' '), 0, 0).toInt();
    longestStallMs = std::max(longestStallMs, stallMs);
    const int windowStallMs =
        run.reportValue(QStringLiteral("window stall: ")).section(QLatin1Char(' '), 0, 0).toInt();
    longestWindowStallMs = std::max(longestWindowStallMs, windowStallMs);
  }
  state.counters["robots"] = serverCount;
  state.counters["listed"] = fewestListed;
  state.counters["stall_ms"] = longestStallMs;
  state.counters["window_stall_ms"] = longestWindowStallMs;
}

} // namespace

BENCHMARK(BM_StartupToMainWindow)
    ->Arg(1)
    ->Arg(20)
    ->Arg(1000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
