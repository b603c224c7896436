#ifndef TOLVANE_TESTS_LOGCAPTURE_H
#define TOLVANE_TESTS_LOGCAPTURE_H

#include <cstddef>
#include <string>
#include <vector>

#include "OvLog.h"

/// Collects every line written through OvLog while it is alive.
///
/// The log is process-wide, and the whole base suite runs in one process (in
/// any order, when shuffled), so a test that changes the log must hand it back
/// exactly as it found it. The capture switches the log to the print-hook
/// output at the given level with OVLOG_LEVEL unset (so the environment cannot
/// silence the lines a test waits for), and on destruction puts back the
/// default log and the variable.
///
/// Lines are kept under a lock: they may come from any thread, through log as
/// well as logNoLock. Only one capture may be alive at a time; a second one
/// aborts the test program, since the two would fight over the one hook.
class LogCapture
{
public:
  explicit LogCapture(int level = OvLog::Verbose);
  ~LogCapture();

  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  /// The lines captured so far, oldest first, without line ends.
  std::vector<std::string> lines() const;
  /// The lines joined with '\n' (no newline after the last one).
  std::string text() const;
  /// True when some line holds the substring.
  bool contains(const std::string &substring) const;
  /// Number of lines that hold the substring.
  size_t count(const std::string &substring) const;
  /// Forgets the lines captured so far.
  void clear();
  /// Changes the log level while capturing on.
  void setLevel(int level);

  /// Puts the log back as it is at program start: standard output, Normal, no
  /// time prefix, no also-print, no hook, no rotation. OVLOG_LEVEL is kept as
  /// it is, but does not change the restored level.
  static void restoreDefaultLog();

private:
  static void hook(int stream, const char *line);
  static void captureAt(int level);

  std::vector<std::string> myLines; // guarded by the capture lock
  bool myHadEnvLevel = false;
  std::string myEnvLevel;
};

#endif // TOLVANE_TESTS_LOGCAPTURE_H
