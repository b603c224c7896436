/*
 * Checks how the log takes its settings from configuration files, in two ways: the LogConfig
 * section, and the application manager mode with its own level and size limit. Parsing a file
 * fills static members of OvLog, and a processing step then compares or converts them and applies
 * the result to the running log. Since that state is shared by the whole process, the fixture puts
 * the values back after each test. The test of the full manager mode goes further and works in a
 * forked child, whose files the parent reads afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "LogCapture.h"
#include "Orvo.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvLog.h"
#include "TempDir.h"

namespace
{

class OvLogConfigTest : public ::testing::Test
{
protected:
  // The configured values are statics that outlive a test. Left changed, they would become the
  // starting values that a later addToConfig or processFile works from.
  void TearDown() override
  {
    LogCapture::restoreDefaultLog();
    OvLog::ourConfigLogType = OvLog::StdOut;
    OvLog::ourConfigLogLevel = OvLog::Normal;
    snprintf(OvLog::ourConfigFileName, sizeof(OvLog::ourConfigFileName), "log.txt");
    OvLog::ourConfigLogTime = false;
    OvLog::ourConfigAlsoPrint = false;
    snprintf(OvLog::ourFennConfigLogLevel, sizeof(OvLog::ourFennConfigLogLevel), "Normal");
    OvLog::ourFennConfigLogSize = 10;
  }
};

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// the format. Parameter 1 is the format and the variable arguments start at 2.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Reports from the forked child to the parent. It writes to standard error because a death test
// matches that stream, and it flushes because the child leaves through _exit, which does not flush
// stdio buffers.
void say(const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fputc('\n', stderr);
  fflush(stderr);
}
} // namespace

TEST_F(OvLogConfigTest, AddToConfigAddsTheLogConfigSection)
{
  OvConfig config;
  OvLog::addToConfig(&config);
  OvConfigSection *section = config.findSection("LogConfig");
  ASSERT_NE(nullptr, section);

  // Listed in the order in which the parameters are added, since the loop below pairs them by
  // position. The bounds are compared for INT entries only; the zeros in the other rows are
  // fillers.
  struct
  {
    const char *name;
    int type;
    int min;
    int max;
  } expected[] = {{"LogType", OvConfigArg::INT, 0, 4},
                  {"LogLevel", OvConfigArg::INT, 0, 2},
                  {"LogFileName", OvConfigArg::STRING, 0, 0},
                  {"LogTime", OvConfigArg::BOOL, 0, 0},
                  {"LogAlsoPrint", OvConfigArg::BOOL, 0, 0}};
  // Has to stop the test on a mismatch: with more than five parameters the loop would index past
  // the end of expected.
  ASSERT_EQ(5u, section->getParams()->size());
  size_t i = 0;
  for (const OvConfigArg &arg : *section->getParams())
  {
    const auto &want = expected[i++];
    EXPECT_STREQ(want.name, arg.getName());
    EXPECT_EQ(want.type, arg.getType()) << want.name;
    EXPECT_EQ(2, arg.getConfigPriority()) << want.name;
    EXPECT_EQ(nullptr, arg.getDisplayHint()) << want.name;
    if (want.type == OvConfigArg::INT)
    {
      EXPECT_EQ(want.min, arg.getMinInt()) << want.name;
      EXPECT_EQ(want.max, arg.getMaxInt()) << want.name;
    }
  }
  EXPECT_STREQ("The type of log we'll be using, 0 for StdOut, 1 for StdErr, 2 for File "
               "(and give it a file name), 3 for wendrel (don't use that), and 4 for None",
               section->findParam("LogType")->getDescription());
  EXPECT_STREQ("The level of logging to do, 0 for Terse, 1 for Normal, and 2 for Verbose",
               section->findParam("LogLevel")->getDescription());
  EXPECT_STREQ("File to log to", section->findParam("LogFileName")->getDescription());
  EXPECT_STREQ("log.txt", section->findParam("LogFileName")->getString());
}

TEST_F(OvLogConfigTest, ReadingAFileReinitialisesTheLog)
{
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  OvConfig config;
  OvLog::addToConfig(&config);

  // Must be in place before the file is parsed, because the line about initializing is logged
  // during the parse.
  LogCapture cap(OvLog::Normal);
  // Type 4 is None and level 2 is Verbose. Both differ from the defaults that TearDown restores,
  // so they can only come from the file.
  dir.write("log.cfg", "Section LogConfig\nLogType 4\nLogLevel 2\n");
  ASSERT_TRUE(config.parseFile(dir.file("log.cfg").c_str()));
  EXPECT_TRUE(cap.contains("Initializing log from config")) << cap.text();
  EXPECT_EQ(OvLog::None, OvLog::getType());
  EXPECT_EQ(OvLog::Verbose, OvLog::getLevel());

  std::string out = dir.file("out.txt");
  // A second parse of the same configuration must apply again, now switching to a file (type 2) at
  // level Terse (0) with the time in front.
  dir.write("log.cfg", "Section LogConfig\nLogType 2\nLogLevel 0\nLogFileName " + out +
                           "\nLogTime true\n");
  ASSERT_TRUE(config.parseFile(dir.file("log.cfg").c_str()));
  EXPECT_EQ(OvLog::File, OvLog::getType());
  EXPECT_EQ(OvLog::Terse, OvLog::getLevel());
  EXPECT_STREQ(out.c_str(), OvLog::getFileName());
  EXPECT_TRUE(OvLog::getLoggingTime());
  OvLog::log(OvLog::Terse, "into the file");
  // Normal lies above Terse, so this line must not reach the file. The exact size check below
  // would catch it: 20 characters of time plus 14 of text make 34.
  OvLog::log(OvLog::Normal, "above the level");
  LogCapture::restoreDefaultLog();
  std::string text = dir.read("out.txt");
  // The time prefix is the first 20 characters of the date.
  ASSERT_EQ(20u + strlen("into the file\n"), text.size()) << text;
  EXPECT_EQ("into the file\n", text.substr(20));
}

TEST_F(OvLogConfigTest, UnchangedSettingsLeaveTheLogAlone)
{
  LogCapture cap(OvLog::Normal);
  // Copies the running state into the configured values one by one, so that processFile finds no
  // difference. A single setting left out could make it initialize the log again.
  OvLog::ourConfigLogType = OvLog::getType();
  OvLog::ourConfigLogLevel = OvLog::getLevel();
  snprintf(OvLog::ourConfigFileName, sizeof(OvLog::ourConfigFileName), "%s",
           OvLog::getFileName());
  OvLog::ourConfigLogTime = OvLog::getLoggingTime();
  OvLog::ourConfigAlsoPrint = OvLog::getAlsoPrint();
  EXPECT_TRUE(OvLog::processFile());
  EXPECT_FALSE(cap.contains("Initializing log from config")) << cap.text();

  // Now two settings differ from the running log, which is enough for a new initialization.
  OvLog::ourConfigLogLevel = OvLog::Verbose;
  OvLog::ourConfigLogType = OvLog::None;
  EXPECT_TRUE(OvLog::processFile());
  EXPECT_TRUE(cap.contains("Initializing log from config")) << cap.text();
  EXPECT_EQ(OvLog::None, OvLog::getType());
  EXPECT_EQ(OvLog::Verbose, OvLog::getLevel());
}

TEST_F(OvLogConfigTest, ApplicationManagerSectionSetsLevelAndSizeLimit)
{
  // Level names are matched without regard to case. An unknown or empty name falls back to Normal
  // and logs one complaint.
  struct
  {
    const char *text;
    int level;
    bool bad;
  } cases[] = {{"verbose", OvLog::Verbose, false},
               {"TERSE", OvLog::Terse, false},
               {"Normal", OvLog::Normal, false},
               {"loud", OvLog::Normal, true},
               {"", OvLog::Normal, true}};
  LogCapture cap(OvLog::Terse);
  for (const auto &c : cases)
  {
    // Starts from a level other than the expected one, so the result must come from
    // fennProcessFile. For "loud" the log starts at Verbose and has to drop to Normal.
    cap.setLevel(c.level == OvLog::Verbose ? OvLog::Terse : OvLog::Verbose);
    // Discards earlier captured lines, so the count below belongs to this case alone.
    cap.clear();
    snprintf(OvLog::ourFennConfigLogLevel, sizeof(OvLog::ourFennConfigLogLevel), "%s",
             c.text);
    // The setting is in millions of characters: 0.0015 * 1000000 = 1500.
    OvLog::ourFennConfigLogSize = 0.0015;
    EXPECT_TRUE(OvLog::fennProcessFile());
    EXPECT_EQ(c.level, OvLog::getLevel()) << c.text;
    EXPECT_EQ(1500u, OvLog::ourFennLogSize) << c.text;
    std::string badLine = std::string("OvLog: Bad log level '") + c.text +
                          "' defaulting to Normal";
    EXPECT_EQ(c.bad ? 1u : 0u, cap.count(badLine)) << cap.text();
  }
}

// The mode changes the library-wide configuration, which cannot be put back,
// so it runs in a forked child; the files it leaves are checked here.
TEST_F(OvLogConfigTest, ApplicationManagerModeWritesAndRotatesItsFiles)
{
  // The fast style forks and continues right here, so parent and child share the directory made
  // below. The threadsafe style would run the test again from its start in a new process, with a
  // different temporary directory.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(0, mkdir(dir.file("logs").c_str(), 0700));
  dir.write("fenn.cfg", "Section Log Config\nLevel verbose\nLogFileSize 0\n");

  auto child = [&]() {
    // A level in the environment would override the Normal passed to fennInit and change the
    // output matched below. In the child this leaves the parent's environment untouched.
    unsetenv("OVLOG_LEVEL");
    // Also-print is on; keep the printed copy out of the test's output.
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);

    OvLog::fennInit(dir.file("logs").c_str(), OvLog::Normal, 0.001);
    // Skips the temporary directory at the front of the path, whose name changes from run to run,
    // so that the expected text can be fixed.
    say("prefix %s", OvLog::ourFennPrefix + dir.file("").size());
    say("file %s", OvLog::getFileName() + dir.file("").size());
    OvConfigSection *section = Orvo::getConfig()->findSection("Log Config");
    OvConfigArg *level = section != nullptr ? section->findParam("Level") : nullptr;
    OvConfigArg *size = section != nullptr ? section->findParam("LogFileSize") : nullptr;
    if (level != nullptr && size != nullptr)
      say("level '%s' hint '%s' size %g max %g", level->getString(),
          level->getDisplayHint(), size->getDouble(), size->getMaxDouble());

    // 20 characters of time, 79 of text and the line end: 100 a line, so
    // the eleventh line passes the limit of 1000.
    for (int i = 1; i <= 15; ++i)
      OvLog::log(OvLog::Normal, "line %02d %s", i, std::string(71, '.').c_str());

    // Changes the level and the limit only after the 15 lines are written, so the rotation above
    // still happens under the limit of 1000.
    Orvo::getConfig()->parseFile(dir.file("fenn.cfg").c_str());
    say("after file level %d limit %zu", OvLog::getLevel(), OvLog::ourFennLogSize);
    // Leaves without running exit handlers or static destructors, which belong to the parent's
    // copy of the process.
    _exit(0);
  };
  // The pattern is anchored at both ends, so any further output on standard error fails the test.
  // A missing section or parameter shows up as an absent level line.
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0),
              "^prefix logs/\nfile logs/log1.txt\n"
              "level 'Normal' hint 'Choices:Terse;;Normal;;Verbose' size 0.001 max 20000\n"
              "after file level 2 limit 0\n$");

  // Rotation renames log1.txt to log2.txt, so the higher number holds the older lines.
  std::string older = dir.read("logs/log2.txt");
  std::string newer = dir.read("logs/log1.txt");
  std::istringstream olderLines(older);
  std::string line;
  std::string lastLine;
  int count = 0;
  while (std::getline(olderLines, line))
  {
    lastLine = line;
    ++count;
    // The twelfth line is the closing notice, so only the first eleven must have their text start
    // right after the time prefix.
    if (count <= 11)
    {
      EXPECT_EQ(20u, line.find("line ", 20)) << line;
    }
  }
  // Ten lines make exactly 1000 characters, which is not yet over the limit. The eleventh makes
  // 1100 and triggers the rotation, and the notice is the twelfth line.
  EXPECT_EQ(12, count) << older;
  // Guards the next line, since substr throws when its start lies beyond the end of the string.
  ASSERT_LE(20u, lastLine.size());
  EXPECT_EQ("OvLog: Log filled, starting new file", lastLine.substr(20));
  EXPECT_NE(std::string::npos, older.find("line 11 "));
  EXPECT_EQ(std::string::npos, older.find("line 12 "));
  // Found at position 20 means that it is the very first entry of the new file, right behind its
  // time prefix.
  EXPECT_EQ(20u, newer.find("line 12 ", 20)) << newer;
  EXPECT_NE(std::string::npos, newer.find("line 15 ")) << newer;
  EXPECT_EQ(-1, access(dir.file("logs/log3.txt").c_str(), F_OK));
}
