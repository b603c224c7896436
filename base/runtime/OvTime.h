#ifndef OVTIME_H
#define OVTIME_H

#include <ctime>

/// A point in time with millisecond resolution.
///
/// Stamps come from the monotonic clock; should that clock ever fail, the
/// process falls back to the time of day for good. Stamps of the two clocks
/// are not comparable, which is why the fall-back is one-way: every stamp taken
/// after the switch is a wall-clock stamp.
///
/// Durations are measured by taking a stamp when something starts and asking
/// it later how many milliseconds have passed (elapsedMsec). Deadlines are a
/// stamp moved into the future with addMsec and polled with mSecTo.
class OvTime
{
public:
  /// The new stamp holds now.
  OvTime() { setToNow(); }
  OvTime(const OvTime &other) = default;
  OvTime &operator=(const OvTime &other) = default;
  ~OvTime() {}

  /// Reads the clock into this stamp. When both clocks fail the stamp keeps
  /// its previous value.
  void setToNow();

  time_t getSeconds() const { return mySec; }
  int getMilliseconds() const { return myMSec; }
  void setSec(time_t sec) { mySec = sec; }
  void setMSec(int msec) { myMSec = msec; }

  /// Milliseconds from this stamp to other; negative when other lies before
  /// this one. Spans longer than about 24.8 days do not fit.
  int msecUntil(const OvTime &other) const;
  /// Milliseconds passed since this stamp.
  int elapsedMsec() const;
  /// Whole seconds passed since this stamp, truncated toward zero.
  int elapsedSec() const { return elapsedMsec() / 1000; }
  /// Milliseconds from now until this stamp; negative once it has passed.
  int mSecTo() const;
  /// Moves the stamp by ms milliseconds (either way). A move to before the
  /// clock's zero is refused with a log line and leaves the stamp at zero.
  void addMsec(long ms);

  /// Whether setToNow reads the monotonic clock. Only ever cleared, by the
  /// first failing read of that clock.
  static bool ourMonotonicClock;

  /// Test seam: from this call on, every stamp on every thread reads msec
  /// (milliseconds on the monotonic clock's scale) instead of the clock,
  /// until releaseClockForTesting; a test moves time on by holding it again.
  static void holdClockForTesting(long long msec);
  static void releaseClockForTesting();

private:
  // Zero is what a stamp holds when no clock could be read at construction.
  time_t mySec = 0;
  int myMSec = 0;
};

#endif // OVTIME_H
