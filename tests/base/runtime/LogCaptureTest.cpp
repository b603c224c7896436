/*
 * Verifies the helper that collects log lines in memory while a test runs and puts the default log
 * back when it is destroyed. Lines reach it through both OvLog::log and OvLog::logNoLock, from
 * several threads, filtered by the level given to the capture. The log settings and the
 * OVLOG_LEVEL variable are shared by the whole process, so the tests also check that they are
 * restored afterwards and that two captures cannot be alive together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "OvLog.h"

namespace
{
// Sets OVLOG_LEVEL for one test and puts back what was there before.
class EnvLevel
{
public:
  explicit EnvLevel(const char *value)
  {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid after the variable changes.
    const char *old = getenv("OVLOG_LEVEL");
    myHad = old != nullptr;
    if (myHad)
      myOld = old;
    setenv("OVLOG_LEVEL", value, 1);
  }
  ~EnvLevel()
  {
    // The flag keeps a variable that was not set apart from one set to an empty string, since the
    // first must be removed again.
    if (myHad)
      setenv("OVLOG_LEVEL", myOld.c_str(), 1);
    else
      unsetenv("OVLOG_LEVEL");
  }

private:
  bool myHad = false;
  std::string myOld;
};

TEST(LogCaptureTest, CollectsLinesOfBothLogCallsFromEveryThread)
{
  LogCapture capture;
  OvLog::log(OvLog::Verbose, "first %d", 1);
  OvLog::logNoLock(OvLog::Terse, "second %s", "line");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
      {
        if (i % 2 == 0)
          OvLog::log(OvLog::Normal, "worker %d line %d", t, i);
        else
          OvLog::logNoLock(OvLog::Normal, "worker %d line %d", t, i);
      }
    });
  for (std::thread &thread : threads)
    thread.join();

  std::vector<std::string> lines = capture.lines();
  // Two lines from this thread and 4 * 50 from the workers make 202. The first two were logged
  // before any worker started, so their positions are fixed; worker lines may interleave and are
  // only counted.
  ASSERT_EQ(202u, lines.size());
  EXPECT_EQ("first 1", lines[0]);
  EXPECT_EQ("second line", lines[1]);
  EXPECT_EQ(200u, capture.count("worker "));
  EXPECT_EQ(50u, capture.count("worker 3 "));
  EXPECT_TRUE(capture.contains("worker 2 line 49"));
  EXPECT_FALSE(capture.contains("worker 4"));
}

TEST(LogCaptureTest, TextJoinsLinesAndClearForgetsThem)
{
  LogCapture capture;
  EXPECT_EQ("", capture.text());
  OvLog::log(OvLog::Normal, "a");
  OvLog::log(OvLog::Normal, "b");
  EXPECT_EQ("a\nb", capture.text());
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
  OvLog::log(OvLog::Normal, "c");
  EXPECT_EQ("c", capture.text());
}

TEST(LogCaptureTest, LevelIsTheGivenOneWhateverTheEnvironmentSays)
{
  EnvLevel env("Terse");
  {
    LogCapture capture(OvLog::Normal);
    EXPECT_EQ(OvLog::Normal, OvLog::getLevel());
    // The variable is removed while the capture lives and must be back once the inner block ends.
    EXPECT_EQ(nullptr, getenv("OVLOG_LEVEL"));
    OvLog::log(OvLog::Verbose, "hidden");
    OvLog::log(OvLog::Normal, "shown");
    EXPECT_EQ("shown", capture.text());
  }
  ASSERT_NE(nullptr, getenv("OVLOG_LEVEL"));
  EXPECT_STREQ("Terse", getenv("OVLOG_LEVEL"));
}

TEST(LogCaptureTest, SetLevelKeepsCapturing)
{
  LogCapture capture;
  capture.setLevel(OvLog::Terse);
  EXPECT_EQ(OvLog::Terse, OvLog::getLevel());
  OvLog::log(OvLog::Normal, "hidden");
  OvLog::log(OvLog::Terse, "terse");
  capture.setLevel(OvLog::Verbose);
  OvLog::log(OvLog::Verbose, "verbose");
  EXPECT_EQ("terse\nverbose", capture.text());
}

TEST(LogCaptureTest, DestructionRestoresTheDefaultLog)
{
  {
    LogCapture capture;
    // Replaces the log settings while the capture is alive. Its destructor has to undo this as
    // well as the flags set directly below.
    OvLog::init(OvLog::None, OvLog::Terse, "", true, true, false);
    OvLog::ourUseFennBehavior = true;
    OvLog::ourFennLogSize = 10;
  }
  EXPECT_EQ(OvLog::StdOut, OvLog::getType());
  EXPECT_EQ(OvLog::Normal, OvLog::getLevel());
  EXPECT_FALSE(OvLog::getLoggingTime());
  EXPECT_FALSE(OvLog::getAlsoPrint());
  EXPECT_EQ(nullptr, OvLog::wendrelPrint);
  EXPECT_FALSE(OvLog::ourUseFennBehavior);
  EXPECT_EQ(0u, OvLog::ourFennLogSize);

  // Matching settings alone would not prove that output flows again, so one line is really written
  // and caught from standard output.
  testing::internal::CaptureStdout();
  OvLog::log(OvLog::Normal, "back on standard output");
  EXPECT_EQ("back on standard output\n", testing::internal::GetCapturedStdout());
}

TEST(LogCaptureTest, RestoreDefaultLogIgnoresButKeepsTheEnvironment)
{
  EnvLevel env("verbose");
  // Both the type and the level differ from the defaults checked below, so the restore has
  // something to change.
  OvLog::init(OvLog::StdErr, OvLog::Terse, "", false, false, false);
  LogCapture::restoreDefaultLog();
  EXPECT_EQ(OvLog::StdOut, OvLog::getType());
  EXPECT_EQ(OvLog::Normal, OvLog::getLevel());
  EXPECT_STREQ("verbose", getenv("OVLOG_LEVEL"));
}

TEST(LogCaptureDeathTest, SecondLiveCaptureAborts)
{
  // In this style the child process runs the test program afresh instead of just forking, which
  // matters when threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process, so the abort does not end this one. The text is
  // matched against what the child wrote to standard error.
  EXPECT_DEATH(
      {
        LogCapture first;
        LogCapture second;
      },
      "second capture");
}
} // namespace
