// From the start of the client's process to its main window on the screen,
// against scripted robot servers on loopback: the operator logs in to all of
// them at once from the splash.
//
// Each iteration is one run of the built program (headless), timed by hand:
// the time is what the operator waits, from starting the program (the
// scripted operator presses Connect as soon as the splash shows) until the
// main window is shown. Server start-up and the program's shutdown are not
// counted.
#include "BenchApplication.h"
#include "ClientProgramRun.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StartupToMainWindow(benchmark::State &state)
{
  ensureBenchApplication();
  const int serverCount = static_cast<int>(state.range(0));
  ClientProgramRun run(ClientProgramRun::builtPaths());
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
    const int status = run.run({}, 120000, &shownMs);
    run.stopServers();
    if (status != 0 || shownMs < 0)
    {
      state.SkipWithError("the program did not open its main window and exit cleanly");
      return;
    }
    state.SetIterationTime(static_cast<double>(shownMs) / 1000.0);
  }
  state.counters["robots"] = serverCount;
}

} // namespace

BENCHMARK(BM_StartupToMainWindow)->Arg(1)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
