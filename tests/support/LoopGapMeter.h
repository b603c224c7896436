#ifndef TOLVANE_TESTS_LOOPGAPMETER_H
#define TOLVANE_TESTS_LOOPGAPMETER_H

// The gaps between the turns of a thread's event loop, as a timer on that
// thread sees them: each gap on the wall clock, and the part of it in which
// the thread was blocked (asleep, or waiting on a lock, a socket or another
// thread), neither running on a processor nor waiting for one. A loaded
// machine stretches the wall gap by the time the thread waits for a
// processor; the blocked part stays what the code made the thread wait, so a
// test that asserts on it catches a sleep on the thread on a busy machine
// too, without failing on the load alone.
//
// The blocked part is the wall gap less the thread's time on a processor and
// its time waiting on a run queue, both from the kernel's scheduler
// statistics of the thread (/proc/thread-self/schedstat, in ns). Where they
// cannot be read, the wait for a processor is unknown and counted as
// blocked: the wall gap less the thread's processor time.
//
// Header only, with nothing of Qt: the scripted operator preloaded into the
// program uses it too. Every call on the measured thread.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

class LoopGapMeter
{
public:
  /// A gap between two turns, in ms.
  struct Gap
  {
    std::int64_t wallMs = 0;
    std::int64_t blockedMs = 0;
  };

  LoopGapMeter() = default;
  LoopGapMeter(const LoopGapMeter &) = delete;
  LoopGapMeter &operator=(const LoopGapMeter &) = delete;
  ~LoopGapMeter() { closeSchedStat(); }

  /// Now counts as the last turn; the longest gaps start anew.
  void start()
  {
    closeSchedStat();
    // The thread's own file, read again at every turn.
    mySchedStat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    Sample first;
    if (mySchedStat >= 0 && !readSchedStat(&first))
      closeSchedStat();
    myLast = sample();
    myLongest = Gap();
  }

  /// A turn of the loop now: the gap since the last turn (or start()).
  Gap turn()
  {
    const Sample now = sample();
    const std::int64_t wallNs = now.wallNs - myLast.wallNs;
    const std::int64_t busyNs = (now.onCpuNs - myLast.onCpuNs) + (now.runQueueNs - myLast.runQueueNs);
    myLast = now;
    Gap gap;
    gap.wallMs = wallNs / NS_PER_MS;
    gap.blockedMs = std::max<std::int64_t>(0, wallNs - busyNs) / NS_PER_MS;
    myLongest.wallMs = std::max(myLongest.wallMs, gap.wallMs);
    myLongest.blockedMs = std::max(myLongest.blockedMs, gap.blockedMs);
    return gap;
  }

  /// The longest wall gap and the longest blocked part since start() (the
  /// two may come from different gaps).
  Gap longest() const { return myLongest; }

  /// Whether the wait for a processor is known, and so left out of the
  /// blocked part.
  bool knowsRunQueueWait() const { return mySchedStat >= 0; }

private:
  struct Sample
  {
    std::int64_t wallNs = 0;
    std::int64_t onCpuNs = 0;
    std::int64_t runQueueNs = 0;
  };

  static constexpr std::int64_t NS_PER_MS = 1000000;
  static constexpr std::int64_t NS_PER_S = 1000000000;

  static std::int64_t clockNs(clockid_t clock)
  {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * NS_PER_S + now.tv_nsec;
  }

  /// The thread's time on a processor and waiting on a run queue so far.
  bool readSchedStat(Sample *sample) const
  {
    char text[128];
    const ssize_t size = ::pread(mySchedStat, text, sizeof(text) - 1, 0);
    if (size <= 0)
      return false;
    text[size] = '\0';
    unsigned long long onCpu = 0;
    unsigned long long waiting = 0;
    if (std::sscanf(text, "%llu %llu", &onCpu, &waiting) != 2)
      return false;
    sample->onCpuNs = static_cast<std::int64_t>(onCpu);
    sample->runQueueNs = static_cast<std::int64_t>(waiting);
    return true;
  }

  void closeSchedStat()
  {
    if (mySchedStat >= 0)
      ::close(mySchedStat);
    mySchedStat = -1;
  }

  Sample sample() const
  {
    Sample now;
    if (mySchedStat < 0)
    {
      now.onCpuNs = clockNs(CLOCK_THREAD_CPUTIME_ID);
    }
    else if (!readSchedStat(&now))
    {
      // Unread, the gap counts as blocked whole.
      now.onCpuNs = myLast.onCpuNs;
      now.runQueueNs = myLast.runQueueNs;
    }
    now.wallNs = clockNs(CLOCK_MONOTONIC);
    return now;
  }

  int mySchedStat = -1;
  Sample myLast;
  Gap myLongest;
};

#endif
