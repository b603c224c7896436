/*
 * Drives Orvo's start, shutdown, exit, argument parsing and signal handling in child processes,
 * and its robot list and log options in the test process. A child usually calls prepareChild
 * first, sets the environment and callbacks it needs, calls Orvo::init, performs the action under
 * test and then ends by _exit or through the library. The functors print their names when run, so
 * the order of lines in the child's output is the order of the calls. The patterns are searched
 * for in that output and not matched against the whole of it, so other text is ruled out only
 * where ^, $ or an unbroken run of lines excludes it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LogCapture.h"
#include "Orvo.h"
#include "OvASyncTask.h"
#include "OvArgumentParser.h"
#include "OvConfig.h"
#include "OvModuleLoader.h"
#include "OvRobot.h"
#include "OvSignalHandler.h"
#include "OvTime.h"
#include "OvUtil.h"
#include "TempDir.h"
#include "modules/TestModule.h"

// The library's start and end change process-wide state that cannot be put
// back (init happens once, exit ends the process), so those cases run in a
// forked child: a death test. The child reports through standard error,
// where the log is sent too, and the parent matches that text.

namespace
{
// Writes a line to standard error at once, so that it is there even when the
// process ends right after.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The format attribute sits on a separate declaration because GCC does not take it after the
// parameter list of a definition. It lets the compiler check the arguments against the format.
void say(const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fputc('\n', stderr);
  fflush(stderr);
}

// Sends the log of the child to standard error at the level given, and makes
// the environment neutral for init.
void prepareChild(int level = OvLog::Normal)
{
  // ORVO_SIGHANDLE_METHOD overrides the method passed to init and ORVO supplies the directory, so
  // a value inherited from the shell would change the expected text. Cases that need one of them
  // set it after this call.
  unsetenv("OVLOG_LEVEL");
  unsetenv("ORVO_SIGHANDLE_METHOD");
  unsetenv("ORVOARGS");
  unsetenv("ORVO");
  OvLog::init(OvLog::StdErr, level, "", false, false, false);
}

// A functor that says its name when invoked.
class SayingFunctor : public OvFunctor
{
public:
  explicit SayingFunctor(const char *name) { setName(name); }
  void invoke() override { say("ran %s", getName()); }
};

// A parse-args callback that says its name (or "unnamed") and answers as told.
class AnsweringFunctor : public OvRetFunctor<bool>
{
public:
  AnsweringFunctor(const char *name, bool answer) : myAnswer(answer) { setName(name); }
  bool invokeR() override
  {
    // getName gives an empty string, not null, for a functor made with "", so the first character
    // decides.
    say("parse %s", getName()[0] != '\0' ? getName() : "unnamed");
    return myAnswer;
  }

private:
  bool myAnswer;
};

// Records how the library asked it to stop.
class RecordingRobot : public OvRobot
{
public:
  RecordingRobot(const char *name, bool connected) : OvRobot(name)
  {
    // No real connection is made. The two flags are set by hand so that stopRunning finds a state
    // to change.
    setRunning(true);
    setConnected(connected);
  }
  void stopRunning(bool doDisconnect) override
  {
    // The call is recorded first and then passed on, so a test can check both how the robot was
    // asked to stop and what became of its running and connected flags.
    ++myStops;
    myLastDisconnect = doDisconnect;
    OvRobot::stopRunning(doDisconnect);
  }
  int myStops = 0;
  bool myLastDisconnect = false;
};

// A worker that runs until asked to stop.
class LoopingTask : public OvASyncTask
{
public:
  void *runThread(void *) override
  {
    // The shutdown test polls isThreadStarted before it goes on, and reads isThreadFinished
    // afterwards, so both marks must stay around the loop.
    threadStarted();
    while (getRunning())
      OvUtil::sleep(1);
    threadFinished();
    return nullptr;
  }
};

// The fast style forks and runs the statement at once in the child, so a child sees the locals of
// its test, such as a TempDir, just as the parent made them. The threadsafe style would run the
// test again from its start in a new process. No TearDown is needed, since googletest restores its
// flags after each test.
class OrvoDeathTest : public ::testing::Test
{
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

} // namespace

TEST_F(OrvoDeathTest, InitRunsInitCallbacksInOrderOnceAndSecondInitChangesNothing)
{
  // The parent directory is given because the pattern below spells out /tmp/orvo-test- followed by
  // the varying part of the name.
  TempDir dir("orvo-test", "/tmp");
  ASSERT_TRUE(dir.ok());
  auto child = [&]() {
    prepareChild();
    // Given without a final slash; the expected /opt/x/ shows that init adds it.
    setenv("ORVO", "/opt/x", 1);
    OvArgumentParser::setDefaultArgumentFileName(dir.file("Orvo.args").c_str());
    SayingFunctor a("a"), b("b"), c("c"), late("late");
    // Added out of order on purpose. Init callbacks run from the lowest position up, so 2, 1, 7
    // gives b, a, c.
    Orvo::addInitCallBack(&a, 2);
    Orvo::addInitCallBack(&b, 1);
    Orvo::addInitCallBack(&c, 7);
    say("running before %d", Orvo::getRunning());
    Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
    say("running %d directory %s config %s", Orvo::getRunning(),
        Orvo::getDirectory(), Orvo::getConfig()->getBaseDirectory());

    // Nothing of the second call takes: no callbacks, no new directory,
    // the signal choice stays.
    Orvo::addInitCallBack(&late, 1);
    // A new value makes a second reading of the environment visible: the directory would then
    // change from /opt/x/.
    setenv("ORVO", "/somewhere/else", 1);
    // Both arguments differ from the first call. Had they been taken, exitNotShutdown would print
    // 1 and the handler list would not be empty.
    Orvo::init(Orvo::SIGHANDLE_THREAD, false, true);
    say("again %s exitNotShutdown %d handlers %zu", Orvo::getDirectory(),
        Orvo::getSigHandleExitNotShutdown(),
        OvSignalHandler::getHandlerList().size());
    OvArgumentParser::logDefaultArgumentLocations();
    // _exit skips atexit handlers and static destructors, so the child's output ends with what has
    // been written so far.
    _exit(0);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0),
      "running before 0\nran b\nran a\nran c\n"
      "running 1 directory /opt/x/ config /opt/x/\n"
      "again /opt/x/ exitNotShutdown 0 handlers 0\n"
      "Default argument files or environmental variables:\n"
      " +file +/tmp/orvo-test-[^/]+/Orvo.args\n"
      " +envVar +ORVOARGS\n");
}

TEST_F(OrvoDeathTest, InstallationDirectoryComesFromTheDirectoryFile)
{
  TempDir dir("orvo-test", "/tmp");
  ASSERT_TRUE(dir.ok());
  // Only the first line counts, and it gets the final separator: /srv/robot becomes /srv/robot/.
  dir.write("Orvo", "/srv/robot\nsecond line\n");
  auto child = [&]() {
    prepareChild();
    Orvo::setDirectoryFileName(dir.file("Orvo").c_str());
    Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
    say("directory %s", Orvo::getDirectory());
    _exit(0);
  };
  // Without a newline flag, ^ matches only at the start of the whole output, so (^|\n) is needed
  // to find the start of a later line.
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0), "(^|\n)directory /srv/robot/\n");
}

TEST_F(OrvoDeathTest, MissingOrEmptyDirectoryFileIsLoggedNotFatal)
{
  TempDir dir("orvo-test", "/tmp");
  ASSERT_TRUE(dir.ok());
  // A file whose first line is empty is treated as one that is absent: the same error is logged,
  // the directory stays empty and init still completes.
  dir.write("empty", "\n");
  for (const char *name : {"absent", "empty"})
  {
    auto child = [&]() {
      prepareChild();
      Orvo::setDirectoryFileName(dir.file(name).c_str());
      Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
      say("directory '%s' running %d", Orvo::getDirectory(), Orvo::getRunning());
      _exit(0);
    };
    EXPECT_EXIT(child(),
        ::testing::ExitedWithCode(0),
        "NonCritical Error: ORVO could not find where it is located.\n"
        "directory '' running 1\n")
        << name;
  }
}

TEST_F(OrvoDeathTest, SetDirectoryAddsOneSeparator)
{
  auto child = [&]() {
    prepareChild();
    // A final slash or backslash counts as a separator already there, so only "/opt/x", "relative"
    // and "" gain a slash. The empty string therefore becomes "/", not an empty directory.
    struct
    {
      const char *given;
      const char *stored;
    } cases[] = {{"/opt/x", "/opt/x/"},
                 {"/opt/x/", "/opt/x/"},
                 {"C:\\robot\\", "C:\\robot\\"},
                 {"relative", "relative/"},
                 {"", "/"}};
    for (const auto &c : cases)
    {
      Orvo::setDirectory(c.given);
      // Output appears only on a mismatch, and the ^ in the pattern below then fails the test,
      // because "after null" no longer comes first. The config must hold the same directory as
      // Orvo itself.
      if (std::string(Orvo::getDirectory()) != c.stored ||
          std::string(Orvo::getConfig()->getBaseDirectory()) != c.stored)
        say("'%s' gave '%s'", c.given, Orvo::getDirectory());
    }
    // The last case stored "/", and that is still the directory after a null.
    Orvo::setDirectory(nullptr);
    say("after null '%s'", Orvo::getDirectory());
    // A directory set before init is kept; the environment is not read.
    setenv("ORVO", "/from/env", 1);
    Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
    say("after init '%s'", Orvo::getDirectory());
    _exit(0);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0), "^after null '/'\n(.*\n)?after init '/'\n$");
}

TEST_F(OrvoDeathTest, ExitRunsExitCallbacksFromTheHighestPositionThenEnds)
{
  auto child = [&]() {
    // The lines about adding and calling exit callbacks, which the pattern below matches, need the
    // Verbose level.
    prepareChild(OvLog::Verbose);
    Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
    // These are static because a local class may use static locals of the function around it but
    // not automatic ones, and Reentering names lateLow and lateHigh.
    static SayingFunctor ten("10"), fiftyFirst("50 first"), fiftySecond("50 second"),
        ninety("90"), lateLow("5 late"), lateHigh("95 late");
    // Adds two callbacks while the walk is on and exits once more.
    class Reentering : public OvFunctor
    {
    public:
      void invoke() override
      {
        say("ran reentering");
        // The walk is at position 20 here. Position 5 is still ahead of it, so "5 late" runs; 95
        // has been passed, so "95 late" does not.
        Orvo::addExitCallback(&lateLow, 5);
        Orvo::addExitCallback(&lateHigh, 95);
        // An exit from within an exit callback returns to its caller. The outer walk goes on, and
        // its code 7 is the one the process ends with, not this 3.
        Orvo::exit(3);
        say("second exit returned");
      }
    };
    static Reentering reentering;
    reentering.setName("reentering");
    // The two callbacks at 50 show how ties are settled: the one added later runs first, so "50
    // second" comes before "50 first".
    Orvo::addExitCallback(&ten, 10);
    Orvo::addExitCallback(&fiftyFirst, 50);
    Orvo::addExitCallback(&fiftySecond, 50);
    Orvo::addExitCallback(&ninety, 90);
    Orvo::addExitCallback(&reentering, 20);
    Orvo::exit(7);
    say("not reached");
  };
  // The positions called are 90, 50, 50, 20, 10, 5. The .* before "second exit returned" also
  // crosses line ends, and so lets through what the nested additions and the nested exit log.
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(7),
      "Orvo::addExitCallback: Adding callback at position 90 with name '90'\n"
      "(.*\n)?Orvo::exit: Starting exit callbacks\n"
      "Orvo::exit: Calling callback at position 90 with name '90'\nran 90\n"
      "Orvo::exit: Calling callback at position 50 with name '50 second'\nran 50 second\n"
      "Orvo::exit: Calling callback at position 50 with name '50 first'\nran 50 first\n"
      "Orvo::exit: Calling callback at position 20 with name 'reentering'\nran reentering\n"
      ".*second exit returned\n"
      "Orvo::exit: Calling callback at position 10 with name '10'\nran 10\n"
      "Orvo::exit: Calling callback at position 5 with name '5 late'\nran 5 late\n"
      "Orvo::exit: Finished exit callbacks\n");
}

TEST_F(OrvoDeathTest, ShutdownStopsThreadsRunsUninitOnceAndClosesModules)
{
  auto child = [&]() {
    prepareChild();
    Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
    SayingFunctor first("first"), second("second"), third("third");
    // Position 0 does not mean first. Uninit callbacks run upwards from 1, and the one at 0 comes
    // after them, so 2, 0, 1 gives first, second, third.
    Orvo::addUninitCallBack(&second, 2);
    Orvo::addUninitCallBack(&third, 0);
    Orvo::addUninitCallBack(&first, 1);
    OvTestModuleControl control;
    // The module gets the control object as its argument, and exitCalls in it tells how often the
    // module was closed.
    if (OvModuleLoader::load(OV_TEST_MODULE_PATH, nullptr, &control) != 0)
      say("module did not load");
    LoopingTask task;
    task.create();
    OvTime start;
    // Shutdown must meet a task that is already in its body. The limit of ten seconds keeps a
    // thread that never starts from hanging the child.
    while (!task.isThreadStarted() && start.elapsedMsec() < 10000)
      OvUtil::sleep(1);

    Orvo::shutdown();
    // The expected "finished 1" means that the task's body had ended by the time shutdown
    // returned, not just that it had been asked to stop.
    say("finished %d running %d module exits %d loaded %d", task.isThreadFinished(),
        Orvo::getRunning(), control.exitCalls,
        OvModuleLoader::isLoaded(OV_TEST_MODULE_PATH));
    // The pattern has no room for output between the two say lines, so a callback run a second
    // time would fail the test.
    Orvo::shutdown();
    say("second shutdown done");
    _exit(0);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0),
      "ran first\nran second\nran third\n"
      "finished 1 running 0 module exits 1 loaded 0\n"
      "second shutdown done\n$");
}

TEST_F(OrvoDeathTest, ExitOldSkipsTheExitCallbacks)
{
  auto child = [&]() {
    prepareChild();
    Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
    static SayingFunctor onExit("exit callback"), onUninit("uninit callback");
    Orvo::addExitCallback(&onExit, 50);
    Orvo::addUninitCallBack(&onUninit, 2);
    // The old way out runs the uninit callbacks and ends the process with the code given, here 4.
    Orvo::exitOld(4);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(4), "ran uninit callback\n$");
}

TEST_F(OrvoDeathTest, ParseArgsStopsAtTheFirstFailure)
{
  auto child = [&]() {
    prepareChild();
    AnsweringFunctor low("low", true), fails("forty", false), unnamed("", true),
        high("high", true);
    // At Terse, the lines about parsing pass the Normal log that prepareChild set up.
    Orvo::setParseArgLogLevel(OvLog::Terse);
    Orvo::addParseArgsCB(&low, 10);
    Orvo::addParseArgsCB(&high, 90);
    Orvo::addParseArgsCB(&fails, 40);
    Orvo::addParseArgsCB(&unnamed, 40);
    // The walk goes down from 90: high is true, then at 40 the unnamed one, added later, is true,
    // then forty is false and ends it. The callback at 10 is not reached and the result is 0.
    say("result %d", Orvo::parseArgs());
    _exit(0);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0),
      "^Orvo: Parsing arguments\n"
      "Orvo: Calling parse arg functor 'high' \\(90\\)\nparse high\n"
      "Orvo: Calling unnamed parse arg functor \\(40\\)\nparse unnamed\n"
      "Orvo: Calling parse arg functor 'forty' \\(40\\)\nparse forty\n"
      "result 0\n$");
}

TEST_F(OrvoDeathTest, ParseArgsWithEveryCallbackSucceedingIsTrue)
{
  auto child = [&]() {
    prepareChild();
    AnsweringFunctor a("a", true), b("b", true);
    // Both share position 1, so the later addition runs first: b, then a.
    Orvo::addParseArgsCB(&a, 1);
    Orvo::addParseArgsCB(&b, 1);
    // At the default Verbose level of these lines, a Normal log hides them.
    OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false);
    say("result %d", Orvo::parseArgs());
    _exit(0);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0), "^parse b\nparse a\nresult 1\n$");
}

TEST_F(OrvoDeathTest, SignalWhileShuttingDownStopsRobotsOnlyForTerminatingSignals)
{
  // SIGPIPE shuts the library down but leaves the robots alone. The other three signals stop each
  // robot first, and only the connected one logs "Disconnecting from robot."
  struct
  {
    int sig;
    const char *expected;
  } cases[] = {
      {SIGPIPE, "Orvo: Received signal 'SIGPIPE'. Shutting down.\nran uninit\n"
                "plain 0 connected 0 running 0\nrepeat ignored\n$"},
      {SIGTERM, "Orvo: Received signal 'SIGTERM'. Shutting down.\n"
                "Disconnecting from robot.\nran uninit\n"
                "plain 1 connected 1 running 0\nrepeat ignored\n$"},
      {SIGINT, "Orvo: Received signal 'SIGINT'. Shutting down.\n"
               "Disconnecting from robot.\nran uninit\n"
               "plain 1 connected 1 running 0\nrepeat ignored\n$"},
      {SIGHUP, "Orvo: Received signal 'SIGHUP'. Shutting down.\n"
               "Disconnecting from robot.\nran uninit\n"
               "plain 1 connected 1 running 0\nrepeat ignored\n$"},
  };
  for (const auto &c : cases)
  {
    auto child = [&]() {
      prepareChild();
      Orvo::init(Orvo::SIGHANDLE_NONE, false, false);
      SayingFunctor onUninit("uninit");
      Orvo::addUninitCallBack(&onUninit, 2);
      // Constructing a robot puts it in Orvo's list, so no addRobot call is needed.
      RecordingRobot plain("plain", false);
      RecordingRobot connected("connected", true);
      // Installing handlers fills the table of signal names; here none are.
      OvSignalHandler::getHandler();
      OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false);
      // The callback is called directly, so no signal is delivered and control comes back here
      // once the shutdown is done.
      Orvo::signalHandlerCB(c.sig);
      // For the connected robot, 1 stands for three things at once: it was stopped exactly once,
      // it was asked to disconnect, and it is no longer connected.
      say("plain %d connected %d running %d", plain.myStops,
          connected.myStops == 1 && connected.myLastDisconnect &&
              !connected.isConnected(),
          Orvo::getRunning());
      // The library is down: a further signal does nothing.
      Orvo::signalHandlerCB(SIGTERM);
      say("repeat ignored");
      _exit(0);
    };
    EXPECT_EXIT(child(),
        ::testing::ExitedWithCode(0), c.expected)
        << c.sig;
  }
}

TEST_F(OrvoDeathTest, SignalInExitModeExitsThroughTheExitCallbacks)
{
  auto child = [&]() {
    prepareChild();
    // The last argument, true, selects exit instead of shutdown on a signal, so the callback added
    // below runs and the process ends with code 0.
    Orvo::init(Orvo::SIGHANDLE_NONE, false, true);
    static SayingFunctor onExit("exit callback");
    Orvo::addExitCallback(&onExit, 50);
    OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false);
    OvSignalHandler::getHandler();
    // Control does not return from this call: in exit mode the handler ends the process itself.
    Orvo::signalHandlerCB(SIGQUIT);
    say("not reached");
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0),
      "\nOrvo: Received signal 'SIGQUIT'. Exiting.\nran exit callback\n");
}

// A crash ends the process by its own signal, so that a parent, a script
// or a service manager sees it fail; the log line and the exit callbacks (the
// robots stop there) come first. The signal goes through the installed
// process handler, as a fault's does.
TEST_F(OrvoDeathTest, AFatalSignalEndsTheProcessByThatSignalAfterItsLogLine)
{
  struct Case
  {
    int sig;
    bool exitNotShutdown;
    const char *expected;
  };
  // The third argument of init decides which callbacks run: the exit callbacks when it is true,
  // the uninit callbacks when it is false. The final $ allows nothing after them, so "survived the
  // signal" would fail the case.
  const Case cases[] = {
      {SIGSEGV, true, "\nOrvo: Received signal 'SIGSEGV'. Exiting.\nran exit callback\n$"},
      {SIGFPE, true, "\nOrvo: Received signal 'SIGFPE'. Exiting.\nran exit callback\n$"},
      {SIGSEGV, false, "\nOrvo: Received signal 'SIGSEGV'. Shutting down.\nran uninit\n$"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.exitNotShutdown ? " exiting" : " shutting down"));
    auto child = [&]() {
      prepareChild();
      // This method installs the process handler that the raise below has to go through. With
      // SIGHANDLE_NONE the signal would end the child without a log line.
      Orvo::init(Orvo::SIGHANDLE_SINGLE, false, c.exitNotShutdown);
      // Only the forked children run this lambda, so the statics are built afresh in each of them,
      // although the loop reaches this line several times.
      static SayingFunctor onExit("exit callback");
      Orvo::addExitCallback(&onExit, 50);
      static SayingFunctor onUninit("uninit");
      Orvo::addUninitCallBack(&onUninit, 2);
      raise(c.sig);
      say("survived the signal");
      _exit(0);
    };
    // KilledBySignal asks for death by the signal itself. A child that ends by exit, with whatever
    // code, does not satisfy it.
    EXPECT_EXIT(child(), ::testing::KilledBySignal(c.sig), c.expected);
  }
}

TEST_F(OrvoDeathTest, EnvironmentSelectsTheSignalThread)
{
  auto child = [&]() {
    prepareChild();
    setenv("ORVO_SIGHANDLE_METHOD", "THREAD", 1);
    OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false);
    // The argument asks for no handling at all, so the signal thread can only come from the
    // environment variable.
    Orvo::init(Orvo::SIGHANDLE_NONE, false, true);
    static SayingFunctor onExit("exit callback");
    Orvo::addExitCallback(&onExit, 50);
    // The calling thread now blocks the signal; the signal thread takes it.
    kill(getpid(), SIGTERM);
    OvTime start;
    // The signal thread should end the process with code 0 while this loop waits. If it does not,
    // the child ends with 1 and the test fails instead of hanging.
    while (start.elapsedMsec() < 10000)
      OvUtil::sleep(5);
    say("signal thread never ended the process");
    _exit(1);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0),
      "Overriding signal handler method with THREAD from ORVO_SIGHANDLE_METHOD "
      "environment variable.\n"
      "(.*\n)?Orvo: Received signal 'SIGTERM'. Exiting.\nran exit callback\n");
}

TEST_F(OrvoDeathTest, SingleMethodHandlesTheSignalInTheProcessHandler)
{
  auto child = [&]() {
    prepareChild();
    OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false);
    Orvo::init(Orvo::SIGHANDLE_SINGLE, false, true);
    // A signal raised by a thread for itself is handled before raise returns, so no waiting loop
    // is needed, unlike with the signal thread.
    raise(SIGHUP);
    say("not reached");
    _exit(1);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0), "\nOrvo: Received signal 'SIGHUP'. Exiting.\n");
}

TEST_F(OrvoDeathTest, UnknownSignalMethodInTheEnvironmentIsIgnored)
{
  auto child = [&]() {
    prepareChild();
    // The value is compared with case, so "thread" does not select THREAD. The override is still
    // announced in the log, but the NONE passed to init stays in force and no handler is
    // installed.
    setenv("ORVO_SIGHANDLE_METHOD", "thread", 1);
    Orvo::init(Orvo::SIGHANDLE_NONE, false, true);
    say("handlers %zu", OvSignalHandler::getHandlerList().size());
    _exit(0);
  };
  EXPECT_EXIT(child(),
      ::testing::ExitedWithCode(0),
      "Overriding signal handler method with thread from ORVO_SIGHANDLE_METHOD "
      "environment variable.\n(.*\n)?handlers 0\n$");
}

// The robot list and the log-options callbacks can be put back, so these run
// in the test process itself.

TEST(OrvoTest, RobotsEnterTheListWhileTheyLiveAndAreFoundByExactName)
{
  // Sizes are compared with this starting count, so robots already in the list do not matter.
  size_t before = Orvo::getRobotList()->size();
  {
    OvRobot first("alpha");
    OvRobot second("beta");
    // Shares its name with first, to show that a search returns the robot that entered the list
    // earlier.
    OvRobot twin("alpha");
    EXPECT_EQ(before + 3, Orvo::getRobotList()->size());
    EXPECT_EQ(&first, Orvo::findRobot("alpha"));
    EXPECT_EQ(&second, Orvo::findRobot("beta"));
    // Names are compared with case, and a null name finds nothing.
    EXPECT_EQ(nullptr, Orvo::findRobot("Beta"));
    EXPECT_EQ(nullptr, Orvo::findRobot(nullptr));

    // delRobot takes every occurrence.
    Orvo::addRobot(&second);
    // At this point the robot is in the list twice, once from its construction and once from the
    // line above.
    Orvo::delRobot(&second);
    EXPECT_EQ(nullptr, Orvo::findRobot("beta"));
    // Put back so that the robot is listed when it is destroyed, as it would be without the calls
    // above. After the scope the size must be the starting count again.
    Orvo::addRobot(&second);
  }
  EXPECT_EQ(before, Orvo::getRobotList()->size());
  EXPECT_EQ(nullptr, Orvo::findRobot("alpha"));
}

TEST(OrvoTest, StopRunningDisconnectsOnlyWhenAskedAndConnected)
{
  LogCapture cap(OvLog::Normal);
  RecordingRobot robot("r", true);
  // Clears the running flag only; the connection stays until a stop asks for the disconnect.
  robot.stopRunning(false);
  EXPECT_FALSE(robot.isRunning());
  EXPECT_TRUE(robot.isConnected());
  EXPECT_FALSE(cap.contains("Disconnecting from robot."));
  robot.stopRunning(true);
  EXPECT_FALSE(robot.isConnected());
  EXPECT_EQ(1u, cap.count("Disconnecting from robot."));
  // The robot is already disconnected, so nothing is logged and the count stays at 1.
  robot.stopRunning(true);
  EXPECT_EQ(1u, cap.count("Disconnecting from robot."));
}

TEST(OrvoTest, LogOptionsRunFromTheHighestPriorityEachFollowedByTwoEmptyLines)
{
  class Logging : public OvFunctor
  {
  public:
    explicit Logging(const char *text) : myText(text) {}
    void invoke() override { OvLog::logPlain(OvLog::Terse, myText); }

  private:
    const char *myText;
  };
  Logging a("a"), b("b"), c("c");
  LogCapture cap(OvLog::Terse);
  // The highest priority runs first and, among equals, the one added later: b at 90, then c, then
  // a at 50.
  Orvo::addLogOptionsCB(&a, 50);
  Orvo::addLogOptionsCB(&b, 90);
  Orvo::addLogOptionsCB(&c, 50);
  Orvo::logOptions();
  // The functors are locals, so they must leave the list before the test returns, or a later
  // logOptions would call objects that are gone.
  Orvo::remLogOptionsCB(&a);
  Orvo::remLogOptionsCB(&b);
  Orvo::remLogOptionsCB(&c);
  // Nine lines joined by newlines, with none after the last: each letter is followed by two empty
  // lines, so there are three newlines between letters but only two after a.
  EXPECT_EQ(std::string("b\n\n\nc\n\n\na\n\n"), cap.text());

  cap.clear();
  Orvo::logOptions();
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
}
