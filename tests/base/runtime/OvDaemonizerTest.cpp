#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "Orvo.h"
#include "OvDaemonizer.h"
#include "OvTime.h"

namespace
{
// A writable argument array for the daemonizer's parser.
class Arguments
{
public:
  explicit Arguments(std::vector<std::string> args) : myTexts(std::move(args))
  {
    for (std::string &text : myTexts)
      myPointers.push_back(&text[0]);
    myPointers.push_back(nullptr);
    myArgc = static_cast<int>(myTexts.size());
  }
  int *argc() { return &myArgc; }
  char **argv() { return myPointers.data(); }
  std::string joined() const
  {
    std::string all;
    for (int i = 0; i < myArgc; ++i)
      all += (i > 0 ? "," : "") + std::string(myPointers[i]);
    return all;
  }

private:
  std::vector<std::string> myTexts;
  std::vector<char *> myPointers;
  int myArgc = 0;
};

// Whether the descriptor is open on the null device.
bool isNullDevice(int fd)
{
  struct stat nullStat, fdStat;
  if (stat("/dev/null", &nullStat) != 0 || fstat(fd, &fdStat) != 0)
    return false;
  return S_ISCHR(fdStat.st_mode) && fdStat.st_rdev == nullStat.st_rdev;
}

// Reads the pipe until every writer has closed it, or the deadline passes.
std::string readToEnd(int fd, int timeoutMs)
{
  std::string text;
  OvTime start;
  while (start.elapsedMsec() < timeoutMs)
  {
    struct pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0)
      continue;
    char buf[256];
    ssize_t got = read(fd, buf, sizeof(buf));
    if (got <= 0)
      break;
    text.append(buf, static_cast<size_t>(got));
  }
  return text;
}

// Runs in the background child: checks what it was left with and reports
// through the pipe, since its standard streams now lead nowhere.
[[noreturn]] void reportFromBackground(int reportFd, bool result,
                                       const OvDaemonizer &daemonizer,
                                       const Arguments &args)
{
  // What the log still writes must go somewhere harmless, not fail.
  OvLog::log(OvLog::Terse, "written after daemonizing");
  bool stdoutOk = fflush(stdout) == 0 && !ferror(stdout);
  fprintf(stderr, "to standard error\n");
  bool stderrOk = fflush(stderr) == 0 && !ferror(stderr);
  // A file opened now must not take over a standard stream's descriptor.
  int fd = open("/dev/null", O_RDONLY);
  char report[512];
  snprintf(report, sizeof(report),
           "result %d forked %d args %s out %d/%d err %d/%d new fd above 2 %d\n",
           result, daemonizer.isForked(), args.joined().c_str(),
           isNullDevice(STDOUT_FILENO), stdoutOk, isNullDevice(STDERR_FILENO),
           stderrOk, fd > 2);
  ssize_t ignored = write(reportFd, report, strlen(report));
  (void)ignored;
  _exit(0);
}
} // namespace

TEST(OvDaemonizerTest, WithoutTheOptionTheProgramStaysInTheForeground)
{
  Arguments args({"prog", "-dx", "value"});
  OvDaemonizer daemonizer(args.argc(), args.argv());
  EXPECT_TRUE(daemonizer.daemonizeIfAsked());
  EXPECT_FALSE(daemonizer.isForked());
  EXPECT_EQ("prog,-dx,value", args.joined());
}

TEST(OvDaemonizerTest, ListsItsOptionsWhileItLives)
{
  LogCapture cap(OvLog::Terse);
  {
    Arguments args({"prog"});
    OvDaemonizer daemonizer(args.argc(), args.argv());
    Orvo::logOptions();
    EXPECT_EQ("Options for Daemonizing:\n-daemonize\n-d\n\n\n", cap.text());
  }
  cap.clear();
  Orvo::logOptions();
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
}

TEST(OvDaemonizerDeathTest, OptionForksAndTheChildWritesToTheNullDevice)
{
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const char *option : {"-d", "-daemonize", "--D"})
  {
    int report[2];
    ASSERT_EQ(0, pipe(report));
    auto child = [&]() {
      close(report[0]);
      // The parent's announcement goes to standard output; send it where the
      // death test reads.
      dup2(STDERR_FILENO, STDOUT_FILENO);
      Arguments args({"prog", option, "rest"});
      OvDaemonizer daemonizer(args.argc(), args.argv());
      bool result = daemonizer.daemonizeIfAsked();
      reportFromBackground(report[1], result, daemonizer, args);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^Daemon started\n$")
        << option;
    close(report[1]);
    EXPECT_EQ("result 1 forked 1 args prog,rest out 1/1 err 1/1 new fd above 2 1\n",
              readToEnd(report[0], 10000))
        << option;
    close(report[0]);
  }
}

TEST(OvDaemonizerDeathTest, AFailedForkIsReportedOnALineOfItsOwn)
{
  GTEST_FLAG_SET(death_test_style, "fast");
  auto child = []() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The log writes to standard output too, right after the report.
    OvLog::init(OvLog::StdOut, OvLog::Terse, "", false, false, false);
    // No process may be started any more: as another user (root's rights
    // would pass the limit) with a limit of none, the fork fails.
    if (geteuid() == 0 && setuid(65534) != 0)
      _exit(3);
    struct rlimit none = {0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0)
      _exit(4);
    Arguments args({"prog", "-d"});
    OvDaemonizer daemonizer(args.argc(), args.argv());
    const bool result = daemonizer.daemonizeIfAsked();
    fflush(stdout);
    _exit(result || daemonizer.isForked() ? 5 : 0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^Can't fork\nOvDaemonizer: Can't fork\n$");
}
