/*
 * Exercises the process-wide log through its static functions: level filtering, line formatting
 * and cutting, the choice of output, locking between threads, and rotation of numbered files.
 * Tests initialize the log, write through it and read back the file or the captured stream while
 * the log is still open, so a line has to be on disk when the call returns. Init replaces the
 * current output only if the new one can be opened. Because the log and its environment variable
 * are shared by the process, the fixture saves and restores both around a private temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "LogCapture.h"
#include "OvLog.h"

namespace
{

// Binary mode keeps the bytes as written. A file that cannot be opened gives the same empty string
// as an empty file, so tests that care about existence ask fileExists.
std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final newline ends the last line instead of starting another: "a\nb\n" gives two lines,
// "a\n\n" gives "a" and an empty one, and empty text gives none. Text without a final newline
// still counts as a line.
std::vector<std::string> splitLinesLog(const std::string &text)
{
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size())
  {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos)
    {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool fileExists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Waits up to a deadline for a flag that another thread sets.
bool waitFor(const std::atomic<bool> &flag, int msecs = 5000)
{
  // The steady clock keeps the deadline right even if the system time is changed during the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
  while (!flag.load())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Gives tests access to the log's internals that its own rotation uses.
class OvLogAccess : public OvLog
{
public:
  using OvLog::moveFile;
};

// Gives a test its own directory and a log level that OVLOG_LEVEL in the caller's environment
// cannot disturb.
class LogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The pointer refers into the environment, so the value is copied before unsetenv may
    // invalidate it. The separate flag tells an unset variable from one that is set but empty.
    const char *env = getenv("OVLOG_LEVEL");
    myHadEnv = env != nullptr;
    if (myHadEnv)
      mySavedEnv = env;
    unsetenv("OVLOG_LEVEL");

    // Must be a writable array, as mkdtemp puts the chosen name in place of the X characters.
    char tmpl[] = "/tmp/ovlogtest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    myDir = tmpl;
  }

  // The log is process-wide and the other suites run in this process too:
  // hand it back as the program starts with it, the environment included.
  void TearDown() override
  {
    LogCapture::restoreDefaultLog();
    // Empty when mkdtemp failed. The test body is then skipped, but TearDown still runs and has
    // nothing to remove.
    if (!myDir.empty())
    {
      std::error_code ignored;
      // The overload with an error code does not throw, so a directory that a test has already
      // removed does no harm here.
      std::filesystem::remove_all(myDir, ignored);
    }
    if (myHadEnv)
      setenv("OVLOG_LEVEL", mySavedEnv.c_str(), 1);
    else
      unsetenv("OVLOG_LEVEL");
  }

  std::string path(const char *name) const { return myDir + "/" + name; }

  // Also-print and the line describing the settings stay off, so the file holds only what a test
  // logs. A failed assertion in here returns from this helper, not from the calling test.
  void initFile(const std::string &file, int level = OvLog::Normal,
                bool logTime = false)
  {
    ASSERT_TRUE(OvLog::init(OvLog::File, level, file.c_str(), logTime, false, false));
  }

  std::string myDir;
  bool myHadEnv = false;
  std::string mySavedEnv;
};

TEST_F(LogTest, WritesLinesUpToTheCurrentLevel)
{
  std::string file = path("log.txt");
  initFile(file, OvLog::Normal);
  // A line is written when its level is at or below the current one, in the order Terse, Normal,
  // Verbose.
  OvLog::log(OvLog::Terse, "terse %d", 1);
  OvLog::log(OvLog::Normal, "normal %s", "two");
  OvLog::log(OvLog::Verbose, "verbose %d", 3);
  OvLog::logNoLock(OvLog::Verbose, "nolock verbose");
  OvLog::logNoLock(OvLog::Normal, "nolock normal");
  EXPECT_EQ(readFile(file), "terse 1\nnormal two\nnolock normal\n");

  // The same file name continues the file instead of truncating it, and the notice about that
  // appears even though the new level is Terse.
  initFile(file, OvLog::Terse);
  OvLog::log(OvLog::Normal, "hidden");
  OvLog::log(OvLog::Terse, "shown");
  EXPECT_EQ(readFile(file),
            "terse 1\nnormal two\nnolock normal\n"
            "OvLog::init: Continuing to log to the same file.\nshown\n");
}

TEST_F(LogTest, SuppressedLineDoesNotTakeTheLock)
{
  initFile(path("log.txt"), OvLog::Normal);
  // Held by this thread while another one logs. The level has to be tested before the lock is
  // taken, or the suppressed line would block.
  ASSERT_EQ(OvLog::ourMutex.lock(), 0);
  std::atomic<bool> done(false);
  std::thread other([&done] {
    OvLog::log(OvLog::Verbose, "not written");
    OvLog::logNoLock(OvLog::Normal, "written without the lock");
    done = true;
  });
  // A blocked worker makes this return false after five seconds. Unlocking before the join then
  // lets the worker finish, so the failure is reported instead of hanging the run.
  bool finished = waitFor(done);
  OvLog::ourMutex.unlock();
  other.join();
  EXPECT_TRUE(finished) << "a suppressed line or logNoLock blocked on the log's lock";
  EXPECT_EQ(readFile(path("log.txt")), "written without the lock\n");
}

TEST_F(LogTest, TimePrefixIsTwentyCharactersOfCtime)
{
  std::string file = path("log.txt");
  initFile(file, OvLog::Normal, true);
  OvLog::log(OvLog::Normal, "with time");
  OvLog::logNoLock(OvLog::Normal, "no lock with time");
  // The prefix is the ctime text without the year: weekday, month, day and time with their
  // separators, 3+1+3+1+2+1+8+1 = 20 characters. The message therefore starts at index 20.
  std::vector<std::string> lines = splitLinesLog(readFile(file));
  ASSERT_EQ(lines.size(), 2u);
  // Weekday, month, day of month right-aligned in three characters.
  std::regex prefix("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 123][0-9] "
                    "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] ");
  EXPECT_TRUE(std::regex_search(lines[0], prefix)) << lines[0];
  EXPECT_EQ(lines[0].substr(20), "with time");
  EXPECT_TRUE(std::regex_search(lines[1], prefix)) << lines[1];
  EXPECT_EQ(lines[1].substr(20), "no lock with time");
}

TEST_F(LogTest, LongMessagesAreCutToTheLineBuffer)
{
  // The limit covers the whole line, time prefix included. With time, a line from log holds 20
  // characters of prefix and 9977 of message, again 9997. The version without the lock has the
  // smaller limit.
  struct Case
  {
    bool noLock;
    bool logTime;
    size_t expected;
  } cases[] = {
      {false, false, 9997},
      {false, true, 9997},
      {true, false, 2045},
      {true, true, 2045},
  };
  // Longer than both limits, so the message is cut in each case.
  std::string message(12000, 'x');
  for (const Case &c : cases)
  {
    // A name of its own for each case makes init open a new file. A repeated name could add the
    // line about continuing, which would upset the size.
    std::string file = path(c.noLock ? (c.logTime ? "a.txt" : "b.txt")
                                     : (c.logTime ? "c.txt" : "d.txt"));
    initFile(file, OvLog::Normal, c.logTime);
    if (c.noLock)
      OvLog::logNoLock(OvLog::Normal, "%s", message.c_str());
    else
      OvLog::log(OvLog::Normal, "%s", message.c_str());
    std::string text = readFile(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.size() - 1, c.expected) << "noLock " << c.noLock << " time " << c.logTime;
    // The first newline is also the last character, so cutting loses neither the line end nor
    // splits the message.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    unlink(file.c_str());
  }
}

TEST_F(LogTest, PlainTextIsNotReadAsAFormat)
{
  std::string file = path("log.txt");
  initFile(file);
  // Passed as a format, these conversions would read arguments that do not exist, and %n would
  // even write through one. logPlain must copy the text unchanged.
  const char *text = "100% done %s %d %n %%";
  OvLog::logPlain(OvLog::Normal, text);
  OvLog::logPlain(OvLog::Verbose, "suppressed %s");
  // A null text gives an empty line, which is the second newline in the expected contents.
  OvLog::logPlain(OvLog::Normal, nullptr);
  EXPECT_EQ(readFile(file), std::string(text) + "\n\n");
}

TEST_F(LogTest, EnvironmentLevelOverridesInit)
{
  // One letter is enough and case does not matter. An unknown or empty value leaves the level
  // passed to init in force, as with "x", where Terse stays Terse.
  struct Case
  {
    const char *env;
    int passed;
    int expected;
  } cases[] = {
      {"verbose", OvLog::Terse, OvLog::Verbose},
      {"Verbose", OvLog::Normal, OvLog::Verbose},
      {"t", OvLog::Verbose, OvLog::Terse},
      {"TERSE", OvLog::Normal, OvLog::Terse},
      {"n", OvLog::Verbose, OvLog::Normal},
      {"x", OvLog::Terse, OvLog::Terse},
      {"", OvLog::Verbose, OvLog::Verbose},
  };
  for (const Case &c : cases)
  {
    setenv("OVLOG_LEVEL", c.env, 1);
    ASSERT_TRUE(OvLog::init(OvLog::None, c.passed, "", false, false, false));
    EXPECT_EQ(OvLog::getLevel(), c.expected) << "OVLOG_LEVEL=" << c.env;
  }
  // The variable is read on each init, so without it the passed level counts again.
  unsetenv("OVLOG_LEVEL");
  ASSERT_TRUE(OvLog::init(OvLog::None, OvLog::Terse, "", false, false, false));
  EXPECT_EQ(OvLog::getLevel(), OvLog::Terse);
}

TEST_F(LogTest, SameFileKeepsAppending)
{
  std::string file = path("log.txt");
  initFile(file);
  OvLog::log(OvLog::Normal, "first");
  // A second init with the same name must neither truncate the file nor drop "first".
  initFile(file);
  OvLog::log(OvLog::Normal, "second");
  EXPECT_EQ(readFile(file),
            "first\nOvLog::init: Continuing to log to the same file.\nsecond\n");
  EXPECT_EQ(std::string(OvLog::getFileName()), file);
}

TEST_F(LogTest, NewFileIsTruncatedAndTheOldOneClosed)
{
  std::string first = path("a.txt");
  std::string second = path("b.txt");
  {
    // The inner scope closes the stream, so the old contents are on disk before init opens the
    // file and truncates it.
    std::ofstream out(second);
    out << "stale contents\n";
  }
  initFile(first);
  OvLog::log(OvLog::Normal, "to a");
  initFile(second);
  OvLog::log(OvLog::Normal, "to b");
  EXPECT_EQ(readFile(first), "to a\n");
  EXPECT_EQ(readFile(second), "to b\n");
}

TEST_F(LogTest, UnopenableFileKeepsThePreviousOutput)
{
  std::string file = path("log.txt");
  initFile(file, OvLog::Verbose, false);
  std::string bad = myDir + "/missing/dir/log.txt";
  // Level, time and also-print all differ from the running settings, so a partly applied init
  // would show in the checks below.
  EXPECT_FALSE(OvLog::init(OvLog::File, OvLog::Terse, bad.c_str(), true, true, false));
  EXPECT_EQ(OvLog::getType(), OvLog::File);
  EXPECT_EQ(OvLog::getLevel(), OvLog::Verbose);
  EXPECT_FALSE(OvLog::getLoggingTime());
  EXPECT_FALSE(OvLog::getAlsoPrint());
  OvLog::log(OvLog::Verbose, "still here");
  // The complaint goes to the output that is still in use, the old file.
  EXPECT_EQ(readFile(file), "OvLog::init: Could not open file " + bad +
                                " for logging.\nstill here\n");

  // From standard output, the failed init leaves standard output in place.
  ASSERT_TRUE(OvLog::init(OvLog::StdOut, OvLog::Normal, "", false, false, false));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(OvLog::init(OvLog::File, OvLog::Normal, bad.c_str(), false, false, false));
  OvLog::log(OvLog::Normal, "on stdout");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "OvLog::init: Could not open file " + bad + " for logging.\non stdout\n");
  EXPECT_EQ(OvLog::getType(), OvLog::StdOut);
}

TEST_F(LogTest, StandardStreams)
{
  ASSERT_TRUE(OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false));
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "to stderr %d", 2);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "to stderr 2\n");

  // With also-print on, a line goes to the chosen output and once more to standard output. Here
  // both are the same stream, hence two copies.
  ASSERT_TRUE(OvLog::init(OvLog::StdOut, OvLog::Normal, "", false, true, false));
  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "twice");
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "twice\ntwice\n");
}

TEST_F(LogTest, NoneAndWendrelOutputs)
{
  ASSERT_TRUE(OvLog::init(OvLog::None, OvLog::Normal, "", false, false, false));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  OvLog::log(OvLog::Normal, "dropped");
  OvLog::logNoLock(OvLog::Normal, "dropped too");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // Also-print works independently of the type, so a line dropped by None still appears on
  // standard output.
  ASSERT_TRUE(OvLog::init(OvLog::None, OvLog::Normal, "", false, true, false));
  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "also printed");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "also printed\n");

  // Wendrel without a hook drops lines; also-print still prints them.
  ASSERT_TRUE(OvLog::init(OvLog::Wendrel, OvLog::Normal, "", false, false, false));
  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "no hook");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // Static, because the hook is a plain function pointer: only a lambda without captures converts
  // to one, and such a lambda can still use a static local.
  static std::vector<std::pair<int, std::string>> received;
  // The vector outlives the test, so entries from a repeated run in the same process must go
  // first.
  received.clear();
  OvLog::wendrelPrint = [](int stream, const char *line) {
    received.emplace_back(stream, line);
  };
  // Set before init on purpose, to show that init resets both the hook and the stream number.
  OvLog::ourWendrelStream = 7;
  ASSERT_TRUE(OvLog::init(OvLog::Wendrel, OvLog::Normal, "", false, true, false));
  EXPECT_EQ(OvLog::wendrelPrint, nullptr) << "init must clear the hook";
  EXPECT_EQ(OvLog::ourWendrelStream, -1);
  // The hook has to be installed after init, since init clears it.
  OvLog::wendrelPrint = [](int stream, const char *line) {
    received.emplace_back(stream, line);
  };
  OvLog::ourWendrelStream = 7;
  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "hooked %d", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hooked 1\n");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, 7);
  // The hook receives the line without a newline, while the printed copy ends with one.
  EXPECT_EQ(received[0].second, "hooked 1");
}

TEST_F(LogTest, InitPrintsItsSettings)
{
  std::string file = path("log.txt");
  // Unknown types and levels do not make init fail. They are named BadType and BadLevel in the
  // printed line, and the file name appears only for the File type.
  struct Case
  {
    int type;
    int level;
    bool logTime;
    bool alsoPrint;
    std::string expected;
  } cases[] = {
      {OvLog::StdOut, OvLog::Terse, false, false,
       "OvLog::init:  StdOut\t Terse\t Not logging time\t Not also printing\n"},
      {OvLog::StdErr, OvLog::Normal, true, true,
       "OvLog::init:  StdErr\t Normal\t Logging Time\t Also printing\n"},
      {OvLog::File, OvLog::Verbose, false, true,
       "OvLog::init:  File(" + file + ")\t Verbose\t Not logging time\t Also printing\n"},
      {OvLog::Wendrel, OvLog::Normal, false, false,
       "OvLog::init:  Wendrel\t Normal\t Not logging time\t Not also printing\n"},
      {OvLog::None, 7, false, false,
       "OvLog::init:  None\t BadLevel\t Not logging time\t Not also printing\n"},
      {9, OvLog::Normal, false, false,
       "OvLog::init:  BadType\t Normal\t Not logging time\t Not also printing\n"},
  };
  for (const Case &c : cases)
  {
    testing::internal::CaptureStdout();
    // The last argument asks for the line of settings, which goes to standard output whatever the
    // type.
    EXPECT_TRUE(OvLog::init(c.type, c.level, file.c_str(), c.logTime, c.alsoPrint, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
  }
}

TEST_F(LogTest, ConcurrentLinesStayWhole)
{
  std::string file = path("log.txt");
  initFile(file);
  const int threads = 8;
  const int perThread = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([t] {
      for (int i = 0; i < perThread; ++i)
        OvLog::log(OvLog::Normal, "thread %d line %d %s", t, i,
                   "padding padding padding padding padding");
    });
  for (std::thread &w : workers)
    w.join();
  std::vector<std::string> lines = splitLinesLog(readFile(file));
  // 8 threads with 200 lines give 1600. A smaller or larger number means lost or broken lines.
  ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
  std::vector<int> next(threads, 0);
  // Matches a complete line only, so text of two threads mixed into one line fails.
  std::regex pattern("^thread ([0-9]+) line ([0-9]+) padding padding padding padding padding$");
  for (const std::string &line : lines)
  {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, pattern)) << line;
    int t = std::stoi(m[1]);
    // Threads may interleave freely, but the lines of one thread must appear in the order it wrote
    // them. next holds the line number expected from each thread.
    EXPECT_EQ(std::stoi(m[2]), next[t]++);
  }
}

class LogRotationTest : public LogTest
{
protected:
  // Sets up rotation without fennInit, which would also touch the library-wide configuration. The
  // prefix needs its final slash, because log1.txt and the further names are appended directly to
  // it, and the file opened here must be the one that rotation will rename.
  void startFennLog(size_t limit)
  {
    snprintf(OvLog::ourFennPrefix, OvLog::NAME_BUFFER_SIZE, "%s/", myDir.c_str());
    OvLog::ourFennLogSize = limit;
    OvLog::ourUseFennBehavior = true;
    initFile(path("log1.txt"));
  }
};

TEST_F(LogRotationTest, LineOverTheLimitGoesToTheFullFile)
{
  startFennLog(1000);
  // 100 characters and the newline: the tenth line brings the count to 1010.
  std::string line(100, 'a');
  for (int i = 0; i < 9; ++i)
    OvLog::log(OvLog::Normal, "%s", line.c_str());
  EXPECT_FALSE(fileExists(path("log2.txt")));
  // Nine lines of 101 characters, newline included: 909, still below 1000.
  EXPECT_EQ(OvLog::getCharsLogged(), 909u);
  OvLog::log(OvLog::Normal, "%s", line.c_str());

  std::vector<std::string> full = splitLinesLog(readFile(path("log2.txt")));
  // The line that passes the limit is still written to the old file, so that one holds ten lines
  // and the notice.
  ASSERT_EQ(full.size(), 11u);
  EXPECT_EQ(full[9], line);
  EXPECT_EQ(full[10], "OvLog: Log filled, starting new file");
  EXPECT_EQ(readFile(path("log1.txt")), "");
  // The count starts over with the new file, and the notice is not part of it.
  EXPECT_EQ(OvLog::getCharsLogged(), 0u);
  EXPECT_EQ(OvLog::getType(), OvLog::File);

  OvLog::log(OvLog::Normal, "fresh");
  EXPECT_EQ(readFile(path("log1.txt")), "fresh\n");
}

TEST_F(LogRotationTest, KeepsSixFilesOldestDropped)
{
  // "generation 1" and its newline make 13 characters, over the limit of 10.
  startFennLog(10);
  // Every generation is one line of more than ten characters, so each log
  // call rotates.
  for (int gen = 1; gen <= 8; ++gen)
    OvLog::log(OvLog::Normal, "generation %d", gen);

  EXPECT_EQ(readFile(path("log1.txt")), "");
  // Each rotation moves a file up by one number. After eight of them log2.txt holds generation 8
  // and log6.txt generation 4, that is 10 minus the file number, and generations 1 to 3 are gone.
  for (int file = 2; file <= 6; ++file)
  {
    char name[32];
    snprintf(name, sizeof(name), "log%d.txt", file);
    char expected[128];
    snprintf(expected, sizeof(expected),
             "generation %d\nOvLog: Log filled, starting new file\n", 10 - file);
    EXPECT_EQ(readFile(path(name)), expected) << name;
  }
  EXPECT_FALSE(fileExists(path("log7.txt")));
}

TEST_F(LogRotationTest, PercentInPrefixIsNotAConversion)
{
  std::string sub = myDir + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  // A directory whose name holds shell and format characters.
  std::string odd = myDir + "/sub/100% $(x);";
  ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
  // The directory name goes in as an argument, never as the format, so its percent sign is copied
  // unchanged. Rotation has to treat the prefix in the same way.
  snprintf(OvLog::ourFennPrefix, OvLog::NAME_BUFFER_SIZE, "%s/", odd.c_str());
  OvLog::ourFennLogSize = 10;
  OvLog::ourUseFennBehavior = true;
  std::string first = odd + "/log1.txt";
  ASSERT_TRUE(OvLog::init(OvLog::File, OvLog::Normal, first.c_str(), false, false, false));
  OvLog::log(OvLog::Normal, "more than ten characters");
  EXPECT_EQ(readFile(odd + "/log2.txt"),
            "more than ten characters\nOvLog: Log filled, starting new file\n");
  EXPECT_EQ(readFile(first), "");
  // Takes the log off the file before the directory is emptied, as rmdir works only on an empty
  // one.
  OvLog::init(OvLog::StdOut, OvLog::Normal, "", false, false, false);
  unlink(first.c_str());
  unlink((odd + "/log2.txt").c_str());
  rmdir(odd.c_str());
}

TEST_F(LogRotationTest, FailedReopenFallsBackToStandardOutput)
{
  startFennLog(10);
  // The directory goes away under the open file: the renames and the reopen
  // both fail.
  ASSERT_EQ(unlink(path("log1.txt").c_str()), 0);
  // On a POSIX system the open log file stays writable after its name is gone, so the first line
  // below is still accepted and only the rotation fails.
  ASSERT_EQ(rmdir(myDir.c_str()), 0);

  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "more than ten characters");
  OvLog::log(OvLog::Normal, "afterwards");
  std::string out = testing::internal::GetCapturedStdout();
  // The first message is missing here because it went to the unlinked file. Standard output gets
  // the complaint and then the later lines.
  EXPECT_EQ(out, "OvLog: Couldn't reopen file '" + path("log1.txt") +
                     "', failing back to stdout\nafterwards\n");
  EXPECT_EQ(OvLog::getType(), OvLog::StdOut);
  ASSERT_EQ(mkdir(myDir.c_str(), 0700), 0);
}

TEST_F(LogTest, MoveFileAcrossFileSystems)
{
  struct stat tmpStat, shmStat;
  // A rename works only within one file system. On a single one the test would never reach the
  // copying that a move between two needs, so it is skipped.
  if (stat(myDir.c_str(), &tmpStat) != 0 || stat("/dev/shm", &shmStat) != 0 ||
      tmpStat.st_dev == shmStat.st_dev)
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";

  char tmpl[] = "/dev/shm/ovlogtest.XXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  const char contents[] = "rotated contents\n";
  // One less than the array size leaves out the terminating null character.
  ASSERT_EQ(write(fd, contents, sizeof(contents) - 1),
            static_cast<ssize_t>(sizeof(contents) - 1));
  close(fd);

  std::string target = path("moved.txt");
  {
    std::ofstream out(target);
    out << "old target that is replaced\n";
  }
  EXPECT_TRUE(OvLogAccess::moveFile(tmpl, target.c_str()));
  EXPECT_EQ(readFile(target), contents);
  EXPECT_FALSE(fileExists(tmpl));
  // Removes the source if the move failed. After a successful one there is nothing left to unlink
  // and the call merely returns an error.
  unlink(tmpl);

  // A missing source must be noticed before the target is touched, so the contents moved earlier
  // are still there.
  EXPECT_FALSE(OvLogAccess::moveFile(path("absent.txt").c_str(), target.c_str()));
  EXPECT_EQ(readFile(target), contents);
}

} // namespace
