#ifndef OVLOG_H
#define OVLOG_H

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "OvFunctor.h"
#include "OvMutex.h"

class OvConfig;

/// Process-wide log: static members only.
///
/// Every module writes its diagnostic lines through OvLog::log with a level and
/// a printf-style format. The global level decides whether a line is written;
/// the line goes to one output (standard output, standard error, a file, the
/// Wendrel print hook or nowhere). Before any init, Normal and Terse lines go to
/// standard output without a time prefix.
class OvLog
{
public:
  enum LogType
  {
    StdOut = 0,
    StdErr = 1,
    File = 2,
    Wendrel = 3,
    None = 4
  };

  enum LogLevel
  {
    Terse = 0,
    Normal = 1,
    Verbose = 2
  };

  /// Writes one line when level is at most the current level.
  static void log(int level, const char *format, ...)
      __attribute__((format(printf, 2, 3)));
  /// Same output as log without taking ourMutex; for callers that may already
  /// be inside the log or inside a mutex operation.
  static void logNoLock(int level, const char *format, ...)
      __attribute__((format(printf, 2, 3)));
  /// Logs a caller's text as it stands: a '%' in it is printed, not converted.
  static void logPlain(int level, const char *text);

  /// Chooses the output, level and line options. Returns false (and keeps the
  /// previous output) when a log file cannot be opened.
  static bool init(int type, int level, const char *fileName = "",
                   bool logTime = false, bool alsoPrint = false,
                   bool printThisCall = true);
  /// Closes the log file when the type is File.
  static void close();
  /// Moves log1.txt .. log5.txt up by one and starts the log file afresh;
  /// called by log under ourMutex once the size limit is passed.
  static void rotateLogFiles();

  /// Size of the line buffer of log; a line holds at most this minus 3 chars.
  static const size_t LINE_BUFFER_SIZE = 10000;
  /// Size of the line buffer of logNoLock.
  static const size_t NOLOCK_LINE_BUFFER_SIZE = 2048;
  /// Capacity of the file name and prefix buffers, terminator included.
  static const size_t NAME_BUFFER_SIZE = 1024;

  /// Print hook of the Wendrel type: (stream number, line text). Set by an
  /// embedding scripting environment after init with the Wendrel type.
  static void (*wendrelPrint)(int stream, const char *line);
  static int ourWendrelStream;

  // Application-manager mode: rotation through six files once the size limit
  // (characters, 0 for none) is passed.
  static bool ourUseFennBehavior;
  static size_t ourFennLogSize;
  static char ourFennPrefix[NAME_BUFFER_SIZE];

  /// Guards output and settings; recursive, innermost of all locks.
  static OvMutex ourMutex;

  // Settings from a configuration (OvLogConfig.cpp).

  /// Adds the LogConfig section to config; the log is initialised again
  /// whenever config has processed a file.
  static void addToConfig(OvConfig *config);
  /// Process-file callback of LogConfig: re-initialises the log unless the
  /// configured settings equal the current ones.
  static bool processFile();
  /// Switches to the application-manager mode: log1.txt under prefix (a
  /// directory), with time prefix and also-print, rotated through six files
  /// once logSizeMegabytes is passed (0 for no limit); adds the "Log Config"
  /// section to the library-wide configuration.
  static void fennInit(const char *prefix = "", int level = Normal,
                       double logSizeMegabytes = 0);
  /// Process-file callback of "Log Config": size limit and level.
  static bool fennProcessFile();

  // Values of the LogConfig section.
  static int ourConfigLogType;
  static int ourConfigLogLevel;
  static char ourConfigFileName[NAME_BUFFER_SIZE];
  static bool ourConfigLogTime;
  static bool ourConfigAlsoPrint;
  static OvGlobalRetFunctor<bool> ourConfigProcessFileCB;

  // Values of the "Log Config" section.
  static char ourFennConfigLogLevel[NAME_BUFFER_SIZE];
  static double ourFennConfigLogSize;
  static OvGlobalRetFunctor<bool> ourFennConfigProcessFileCB;

  static int getType() { return ourType; }
  static int getLevel() { return ourLevel; }
  static const char *getFileName() { return ourFileName; }
  static bool getLoggingTime() { return ourLoggingTime; }
  static bool getAlsoPrint() { return ourAlsoPrint; }
  static size_t getCharsLogged() { return ourCharsLogged; }

protected:
  static void writeLine(char *line, bool noLock);
  /// Renames a file, replacing the target; copies and unlinks where the two
  /// names lie on different file systems.
  static bool moveFile(const char *from, const char *to);

  static int ourType;
  // Read without the lock by every log call, to drop a line above the
  // level at once; changed under the lock.
  static std::atomic<int> ourLevel;
  static FILE *ourFP;
  static char ourFileName[NAME_BUFFER_SIZE];
  static bool ourLoggingTime;
  static bool ourAlsoPrint;
  static size_t ourCharsLogged;
};

#endif // OVLOG_H
