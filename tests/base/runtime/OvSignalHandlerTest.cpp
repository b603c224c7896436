#include "OvSignalHandler.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvThread.h"

namespace
{
const std::chrono::seconds SIGNAL_HANDLER_DEADLINE(10);
const std::vector<int> COMMON_SIGNALS = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
                                         SIGTERM};

bool waitUntilSignalHandler(const std::function<bool()> &condition)
{
  auto deadline = std::chrono::steady_clock::now() + SIGNAL_HANDLER_DEADLINE;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int liveThreadCount()
{
  int count = 0;
  DIR *dir = opendir("/proc/self/task");
  if (dir == nullptr)
    return -1;
  while (struct dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.')
      ++count;
  closedir(dir);
  return count;
}

std::vector<int> members(const sigset_t &set)
{
  std::vector<int> signals;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&set, sig) == 1)
      signals.push_back(sig);
  return signals;
}

std::vector<int> currentMaskSignalHandler()
{
  sigset_t set;
  pthread_sigmask(SIG_BLOCK, nullptr, &set);
  return members(set);
}

// Reaches the class-wide state so each test can put it back as it was.
class SignalPeek : public OvSignalHandler
{
public:
  static OvSignalHandler *&object() { return ourSignalHandler; }
  static sigset_t &blockSet() { return ourBlockSigSet; }
  static sigset_t &handleSet() { return ourHandleSigSet; }
  static std::list<OvFunctor1<int> *> &handlers() { return ourHandlerList; }
  static void swapRegistry(MapType &other)
  {
    ourThreadsMutex.lock();
    ourThreads.swap(other);
    ourThreadsMutex.unlock();
  }
};

struct SignalHandlerRecorder
{
  explicit SignalHandlerRecorder(std::vector<std::string> *order = nullptr,
                    const char *label = "")
      : order(order), label(label)
  {
  }
  void onSignal(int sig)
  {
    last = sig;
    thread = pthread_self();
    threadName = OvThread::getThisThreadName();
    mask = currentMaskSignalHandler();
    if (order != nullptr)
      order->push_back(label + std::to_string(sig));
    ++calls;
  }

  std::vector<std::string> *order;
  std::string label;
  int last = 0;
  pthread_t thread = 0;
  std::string threadName;
  std::vector<int> mask;
  std::atomic<int> calls{0};
};

typedef OvFunctor1C<SignalHandlerRecorder, int> SignalFunctor;

class OvSignalHandlerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myBlockSet = SignalPeek::blockSet();
    myHandleSet = SignalPeek::handleSet();
    myHandlers = SignalPeek::handlers();
    for (int sig = 1; sig < 32; ++sig)
      sigaction(sig, nullptr, &myActions[sig]);
    pthread_sigmask(SIG_BLOCK, nullptr, &myMask);
    OvSignalHandler::unblockAll();
    sigemptyset(&SignalPeek::handleSet());
    OvSignalHandler::delAllHandlers();
    mySavedThreadLogLevel = OvThread::getLogLevel();
    // The handler's detached thread stays registered after it ends; keep
    // that entry out of the registry other tests see.
    SignalPeek::swapRegistry(mySavedThreads);
  }

  void TearDown() override
  {
    for (int sig = 1; sig < 32; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP)
        sigaction(sig, &myActions[sig], nullptr);
    pthread_sigmask(SIG_SETMASK, &myMask, nullptr);
    SignalPeek::blockSet() = myBlockSet;
    SignalPeek::handleSet() = myHandleSet;
    SignalPeek::handlers() = myHandlers;
    OvThread::setLogLevel(mySavedThreadLogLevel);
    SignalPeek::swapRegistry(mySavedThreads);
  }

  OvThread::MapType mySavedThreads;
  OvLog::LogLevel mySavedThreadLogLevel = OvLog::Verbose;
  sigset_t myBlockSet;
  sigset_t myHandleSet;
  std::list<OvFunctor1<int> *> myHandlers;
  struct sigaction myActions[32];
  sigset_t myMask;
};
} // namespace

TEST_F(OvSignalHandlerTest, HandlersRunInListOrder)
{
  std::vector<std::string> order;
  SignalHandlerRecorder a(&order, "a"), b(&order, "b"), c(&order, "c"), d(&order, "d");
  SignalFunctor fa(&a, &SignalHandlerRecorder::onSignal), fb(&b, &SignalHandlerRecorder::onSignal),
      fc(&c, &SignalHandlerRecorder::onSignal), fd(&d, &SignalHandlerRecorder::onSignal);

  OvSignalHandler::addHandler(&fa, 2);
  OvSignalHandler::addHandler(&fb, 1);
  OvSignalHandler::addHandler(&fc, 2);
  {
    LogCapture log(OvLog::Normal);
    OvSignalHandler::addHandler(&fd, 3);
    EXPECT_EQ(std::vector<std::string>{"OvSignalHandler::addHandler: Invalid position."},
              log.lines());
  }

  OvSignalHandler::signalCB(SIGUSR1);
  EXPECT_EQ((std::vector<std::string>{"b10", "a10", "c10"}), order);

  order.clear();
  OvSignalHandler::addHandler(&fb, 2);
  OvSignalHandler::delHandler(&fb);
  OvSignalHandler::signalCB(SIGUSR2);
  EXPECT_EQ((std::vector<std::string>{"a12", "c12"}), order);

  OvSignalHandler::delAllHandlers();
  EXPECT_TRUE(OvSignalHandler::getHandlerList().empty());
}

TEST_F(OvSignalHandlerTest, UnhandledSignalIsLogged)
{
  LogCapture log(OvLog::Verbose);
  OvSignalHandler::getHandler();
  OvSignalHandler::signalCB(SIGUSR2);
  EXPECT_EQ((std::vector<std::string>{
                "OvSignalHandler::runThread: Received signal 'SIGUSR2' Number 12 ",
                "OvSignalHandler::runThread: No handler function. Unhandled "
                "signal 'SIGUSR2' Number 12"}),
            log.lines());
}

// Returning from a fault runs the faulting instruction again: after the
// handlers (or the unhandled line) the process ends by the signal itself.
TEST_F(OvSignalHandlerTest, AFatalSignalEndsTheProcessAfterTheHandlers)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
  {
    SCOPED_TRACE(sig);
    for (bool withHandler : {true, false})
    {
      auto child = [&]() {
        OvLog::init(OvLog::StdErr, OvLog::Normal, "", false, false, false);
        struct Sayer
        {
          void onSignal(int number) { std::fprintf(stderr, "handler ran for %d\n", number); }
        };
        static Sayer sayer;
        static OvFunctor1C<Sayer, int> functor(&sayer, &Sayer::onSignal);
        if (withHandler)
          OvSignalHandler::addHandler(&functor, 2);
        OvSignalHandler::handle(sig);
        OvSignalHandler::createHandlerNonThreaded();
        raise(sig);
        std::fprintf(stderr, "survived the signal\n");
        _exit(0);
      };
      const std::string expected = withHandler ? "handler ran for " + std::to_string(sig)
                                               : std::string("No handler function. Unhandled signal");
      EXPECT_EXIT(child(), ::testing::KilledBySignal(sig), expected);
    }
    EXPECT_TRUE(OvSignalHandler::isFatal(sig));
  }
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGUSR1, SIGCHLD})
    EXPECT_FALSE(OvSignalHandler::isFatal(sig)) << sig;
}

TEST_F(OvSignalHandlerTest, BlockedAndHandledSets)
{
  OvSignalHandler::blockCommon();
  EXPECT_EQ(COMMON_SIGNALS, members(OvSignalHandler::getBlockSigSet()));

  for (int sig : COMMON_SIGNALS)
    OvSignalHandler::handle(sig);
  EXPECT_TRUE(members(OvSignalHandler::getBlockSigSet()).empty());
  EXPECT_EQ(COMMON_SIGNALS, members(OvSignalHandler::getHandleSigSet()));

  OvSignalHandler::unhandle(SIGINT);
  EXPECT_EQ((std::vector<int>{SIGHUP, SIGQUIT, SIGPIPE, SIGTERM}),
            members(OvSignalHandler::getHandleSigSet()));

  OvSignalHandler::block(SIGUSR1);
  OvSignalHandler::block(SIGALRM);
  OvSignalHandler::unblock(SIGUSR1);
  EXPECT_EQ(std::vector<int>{SIGALRM},
            members(OvSignalHandler::getBlockSigSet()));
  OvSignalHandler::unblockAll();
  EXPECT_TRUE(members(OvSignalHandler::getBlockSigSet()).empty());
}

TEST_F(OvSignalHandlerTest, SignalNames)
{
  OvSignalHandler *handler = OvSignalHandler::getHandler();
  EXPECT_EQ(handler, OvSignalHandler::getHandler());
  EXPECT_STREQ("OvSignalHandler", handler->getThreadName());

  const struct
  {
    int number;
    const char *name;
  } cases[] = {{1, "SIGHUP"},   {6, "SIGIOT"},   {9, "SIGKILL"},
               {13, "SIGPIPE"}, {15, "SIGTERM"}, {16, ""},
               {17, "SIGCHLD"}, {26, "SIGVTALRM"}, {30, "SIGPWR"},
               {31, ""},        {0, ""}};
  for (const auto &c : cases)
    EXPECT_STREQ(c.name, OvSignalHandler::nameSignal(c.number)) << c.number;
}

TEST_F(OvSignalHandlerTest, ThreadMasksAreReplacedNotExtended)
{
  std::vector<int> afterCommon;
  std::vector<int> afterAll;
  std::thread thread([&] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_SETMASK, &set, nullptr);
    OvSignalHandler::blockCommonThisThread();
    afterCommon = currentMaskSignalHandler();
    OvSignalHandler::blockAllThisThread();
    afterAll = currentMaskSignalHandler();
  });
  thread.join();
  EXPECT_EQ(COMMON_SIGNALS, afterCommon);
  for (int sig = 1; sig < 32; ++sig)
  {
    bool blocked = std::find(afterAll.begin(), afterAll.end(), sig) !=
                   afterAll.end();
    // The kernel never blocks these two.
    EXPECT_EQ(sig != SIGKILL && sig != SIGSTOP, blocked) << sig;
  }
}

TEST_F(OvSignalHandlerTest, NonThreadedHandlerRunsInInterruptedThread)
{
  SignalHandlerRecorder recorder;
  SignalFunctor functor(&recorder, &SignalHandlerRecorder::onSignal);
  OvSignalHandler::addHandler(&functor, 2);
  OvSignalHandler::handle(SIGUSR1);
  OvSignalHandler::block(SIGUSR2);
  OvSignalHandler::createHandlerNonThreaded();

  struct Case
  {
    int sig;
    void (*handler)(int);
  };
  const Case cases[] = {{SIGUSR1, &OvSignalHandler::signalCB},
                        {SIGUSR2, SIG_IGN},
                        {SIGSEGV, &OvSignalHandler::signalCB},
                        {SIGFPE, &OvSignalHandler::signalCB},
                        {SIGALRM, myActions[SIGALRM].sa_handler}};
  for (const Case &c : cases)
  {
    struct sigaction action;
    sigaction(c.sig, nullptr, &action);
    EXPECT_EQ(c.handler, action.sa_handler) << c.sig;
  }

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGUSR2);
  raise(SIGUSR1);
  EXPECT_EQ(1, recorder.calls);
  EXPECT_EQ(SIGUSR1, recorder.last);
  EXPECT_EQ(pthread_self(), recorder.thread);
}

TEST_F(OvSignalHandlerTest, ThreadedHandlerWaitsOnItsOwnThread)
{
  int before = liveThreadCount();
  SignalHandlerRecorder recorder;
  SignalFunctor functor(&recorder, &SignalHandlerRecorder::onSignal);
  OvSignalHandler::addHandler(&functor, 2);
  OvSignalHandler::handle(SIGHUP);
  OvSignalHandler::block(SIGUSR2);

  OvSignalHandler::createHandlerThreaded();
  OvSignalHandler *handler = OvSignalHandler::getHandler();
  EXPECT_FALSE(handler->getJoinable());
  EXPECT_TRUE(handler->getRunning());
  struct sigaction action;
  sigaction(SIGSEGV, nullptr, &action);
  EXPECT_EQ(&OvSignalHandler::signalCB, action.sa_handler);

  // The signal thread is born with SIGHUP blocked, so it stays pending
  // until the thread waits for it.
  pthread_kill(handler->getOSThread(), SIGHUP);
  ASSERT_TRUE(waitUntilSignalHandler([&] { return recorder.calls == 1; }));
  EXPECT_EQ(SIGHUP, recorder.last);
  EXPECT_EQ(handler->getOSThread(), recorder.thread);
  EXPECT_EQ("OvSignalHandler", recorder.threadName);
  EXPECT_EQ((std::vector<int>{SIGHUP, SIGUSR2}), recorder.mask);

  // Cleared running flag plus one more handled signal ends the thread.
  handler->stopRunning();
  pthread_kill(handler->getOSThread(), SIGHUP);
  EXPECT_TRUE(waitUntilSignalHandler([&] { return liveThreadCount() <= before; }));
  EXPECT_EQ(2, recorder.calls);
}

TEST_F(OvSignalHandlerTest, LogThread)
{
  LogCapture log(OvLog::Normal);
  OvThread::setLogLevel(OvLog::Normal);
  OvSignalHandler *handler = OvSignalHandler::getHandler();
  OvSignalHandler::logThread();
  std::string withObject = log.text();

  SignalPeek::object() = nullptr;
  log.clear();
  OvSignalHandler::logThread();
  std::vector<std::string> withoutObject = log.lines();
  SignalPeek::object() = handler;

  EXPECT_EQ(0u, withObject.find("Thread OvSignalHandler ("));
  EXPECT_NE(std::string::npos, withObject.find(") is running with pid "));
  EXPECT_EQ(std::vector<std::string>{"No signal handler thread running"}, withoutObject);
}
