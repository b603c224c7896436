/*
 * Manages the start and end of the process and the callbacks that hook into them. init() takes
 * effect once: it sets up threads, signals, sockets and the installation directory, then runs the
 * init callbacks. There are two main ways to stop: shutdown() stops and joins the threads,
 * uninitialises and returns, while exit() runs the exit callbacks and ends the process. A received
 * signal takes one of these two ways, depending on the mode passed to init(). Each way is claimed
 * through its own flag under a shared mutex, so it is carried out once even if several threads ask
 * for it.
 */
#include "Orvo.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "OvArgumentParser.h"
#include "OvConfig.h"
#include "OvLog.h"
#include "OvModuleLoader.h"
#include "OvRobot.h"
#include "OvSignalHandler.h"
#include "OvSocket.h"
#include "OvStringInfoGroup.h"
#include "OvThread.h"
#include "OvUtil.h"

bool Orvo::ourInited = false;
// Atomic because some of the stopping paths clear it without holding ourShuttingDownMutex.
std::atomic<bool> Orvo::ourRunning(false);
bool Orvo::ourShuttingDown = false;
// Separate from ourShuttingDown, so exit() still works after a shutdown().
bool Orvo::ourExiting = false;
OvMutex Orvo::ourShuttingDownMutex;
// Decides what signalHandlerCB() does: true ends the process, false shuts down and lets the
// program return by itself.
bool Orvo::ourSigHandleExitNotShutdown = true;
std::string Orvo::ourDirectory;
// Consulted by init() only when no directory has been set and the ORVO environment variable is
// missing.
std::string Orvo::ourDirectoryFileName = "/etc/Orvo";
std::list<OvFunctor *> Orvo::ourInitCBs;
std::list<OvFunctor *> Orvo::ourUninitCBs;
// Keyed by position; the highest runs first.
std::multimap<int, OvFunctor *> Orvo::ourExitCallbacks;
OvMutex Orvo::ourExitCallbacksMutex;
std::multimap<int, OvRetFunctor<bool> *> Orvo::ourParseArgCBs;
int Orvo::ourParseArgsLogLevel = OvLog::Verbose;
std::multimap<int, OvFunctor *> Orvo::ourLogOptionsCBs;
OvGlobalFunctor1<int> Orvo::ourSignalHandlerCB(&Orvo::signalHandlerCB);
std::list<OvRobot *> Orvo::ourRobots;
OvConfig Orvo::ourConfig(nullptr, false, false, false, true);
OvStringInfoGroup Orvo::ourInfoGroup;
OvKeyHandler *Orvo::ourKeyHandler = nullptr;
OvJoyHandler *Orvo::ourJoyHandler = nullptr;
OvRobotJoyHandler *Orvo::ourRobotJoyHandler = nullptr;

namespace
{
// Size of the buffer the installation directory is read into.
const size_t DIRECTORY_BUFFER_SIZE = 1024;

// Walks a priority multimap from the highest key down; of equal keys the
// entry added last comes first. Going backwards from the end with a plain
// iterator lets a callback add entries: those that land ahead of the walk
// are still reached.
template <typename Map, typename Visit>
void walkFromHighest(Map &map, Visit visit)
{
  // Keys 10, 20, 20 are visited as the later 20, the earlier 20, then 10. If the callback at 20
  // adds an entry at 15 it is still visited, while one at 25 is not.
  typename Map::iterator it = map.end();
  while (it != map.begin())
  {
    --it;
    visit(it->first, it->second);
  }
}
} // namespace

void Orvo::init(int method, bool initSockets, bool sigHandleExitNotShutdown)
{
  ourShuttingDownMutex.setLogName("Orvo::ourShuttingDownMutex");
  ourExitCallbacksMutex.setLogName("Orvo::ourExitCallbacksMutex");

  // Later calls end here, so only the arguments of the first call count.
  if (ourInited)
    return;

  ourRunning = true;
  srand48(time(nullptr));

  OvThread::init();

  // The environment wins over the method argument; a value other than the three names below leaves
  // the argument in force.
  const char *overrideMethod = getenv("ORVO_SIGHANDLE_METHOD");
  if (overrideMethod != nullptr)
  {
    OvLog::log(OvLog::Terse,
               "Overriding signal handler method with %s from "
               "ORVO_SIGHANDLE_METHOD environment variable.",
               overrideMethod);
    if (strcmp(overrideMethod, "NONE") == 0)
      method = SIGHANDLE_NONE;
    else if (strcmp(overrideMethod, "SINGLE") == 0)
      method = SIGHANDLE_SINGLE;
    else if (strcmp(overrideMethod, "THREAD") == 0)
      method = SIGHANDLE_THREAD;
  }

  if (method != SIGHANDLE_NONE)
  {
    // The callback is registered before a handler is created, so there is something to call when
    // the first signal arrives.
    OvSignalHandler::addHandler(&ourSignalHandlerCB, 2);
    OvSignalHandler::blockCommon();
    OvSignalHandler::handle(SIGHUP);
    OvSignalHandler::handle(SIGINT);
    OvSignalHandler::handle(SIGQUIT);
    OvSignalHandler::handle(SIGTERM);
    OvSignalHandler::handle(SIGPIPE);
    if (method == SIGHANDLE_SINGLE)
    {
      OvSignalHandler::createHandlerNonThreaded();
    }
    else if (method == SIGHANDLE_THREAD)
    {
      // Blocked in this thread so that a signal sent to the process is taken by the handler
      // thread; threads created from here on inherit the mask.
      OvSignalHandler::blockCommonThisThread();
      OvSignalHandler::createHandlerThreaded();
    }
  }

  if (initSockets)
    OvSocket::init();

  // A directory set before init() has precedence, then the environment variable, then the file.
  if (ourDirectory.empty())
  {
    const char *env = getenv("ORVO");
    if (env != nullptr)
    {
      setDirectory(env);
    }
    else
    {
      char buf[DIRECTORY_BUFFER_SIZE];
      buf[0] = '\0';
      if (OvUtil::getStringFromFile(ourDirectoryFileName.c_str(), buf,
                                    sizeof(buf)) &&
          buf[0] != '\0')
        setDirectory(buf);
      else
        OvLog::log(OvLog::Terse,
                   "NonCritical Error: ORVO could not find where it is located.");
    }
  }

  ourSigHandleExitNotShutdown = sigHandleExitNotShutdown;
  // Set before the callbacks run, so a callback that calls init() again returns at once instead of
  // starting over.
  ourInited = true;

  // A callback appended to the list by another one during this loop is still run.
  for (OvFunctor *functor : ourInitCBs)
    functor->invoke();

  OvArgumentParser::addDefaultArgumentFile(
      OvArgumentParser::getDefaultArgumentFileName());
  OvArgumentParser::addDefaultArgumentEnv("ORVOARGS");
}

void Orvo::uninit()
{
  // Callbacks go first, while the modules and sockets they may use are still open.
  for (OvFunctor *functor : ourUninitCBs)
    functor->invoke();
  OvModuleLoader::closeAll();
  OvSocket::shutdown();
}

void Orvo::shutdown()
{
  ourShuttingDownMutex.lock();
  ourRunning = false;
  // A second caller returns immediately and does not wait for the first one to finish.
  if (ourShuttingDown)
  {
    ourShuttingDownMutex.unlock();
    return;
  }
  ourShuttingDown = true;
  // Released before joining, because a thread being joined may itself need this mutex on its way
  // out.
  ourShuttingDownMutex.unlock();

  // All threads are told to stop before any is waited for, so they can wind down at the same time.
  OvThread::stopAll();
  OvThread::joinAll();
  uninit();
}

// Claims the exit: the first caller gets true and must carry it out, later callers get false.
bool Orvo::startExiting()
{
  ourShuttingDownMutex.lock();
  ourRunning = false;
  if (ourExiting)
  {
    ourShuttingDownMutex.unlock();
    return false;
  }
  ourExiting = true;
  ourShuttingDownMutex.unlock();
  return true;
}

void Orvo::exit(int exitCode)
{
  // A second call returns to its caller while the first is still working through the callbacks.
  if (!startExiting())
    return;
  // Unlike shutdown() and exitOld(), this path does not call uninit() itself; cleanup needed at
  // exit has to be an exit callback.
  callExitCallbacks();
  ::exit(exitCode);
}

void Orvo::callExitCallbacks()
{
  ourRunning = false;
  // Held for the whole walk, so another thread that adds or removes an exit callback waits until
  // all have run.
  ourExitCallbacksMutex.lock();
  OvLog::log(OvLog::Verbose, "Orvo::exit: Starting exit callbacks");
  walkFromHighest(ourExitCallbacks, [](int position, OvFunctor *functor) {
    OvLog::log(OvLog::Verbose,
               "Orvo::exit: Calling callback at position %d with name '%s'",
               position, functor->getName());
    functor->invoke();
  });
  OvLog::log(OvLog::Verbose, "Orvo::exit: Finished exit callbacks");
  ourExitCallbacksMutex.unlock();
}

void Orvo::exitOld(int exitCode)
{
  ourRunning = false;
  // The caller is usually a registered thread itself; cancelled too, it would
  // unwind at its next cancellation point, before uninit is done and without
  // the exit code.
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  OvThread::cancelAll();
  uninit();
  ::exit(exitCode);
}

void Orvo::addInitCallBack(OvFunctor *functor, int position)
{
  // Position 1 means the front, any other value the back: adding A at 1, B at 1 and C at 2 runs B,
  // A, C.
  if (position == 1)
    ourInitCBs.push_front(functor);
  else
    ourInitCBs.push_back(functor);
}

void Orvo::addUninitCallBack(OvFunctor *functor, int position)
{
  if (position == 1)
    ourUninitCBs.push_front(functor);
  else
    ourUninitCBs.push_back(functor);
}

void Orvo::addExitCallback(OvFunctor *functor, int position)
{
  ourExitCallbacksMutex.lock();
  OvLog::log(OvLog::Verbose,
             "Orvo::addExitCallback: Adding callback at position %d with name '%s'",
             position, functor->getName());
  ourExitCallbacks.insert(std::make_pair(position, functor));
  ourExitCallbacksMutex.unlock();
}

void Orvo::remExitCallback(OvFunctor *functor)
{
  ourExitCallbacksMutex.lock();
  for (auto it = ourExitCallbacks.begin(); it != ourExitCallbacks.end();)
  {
    // The walk goes on after a match, since the same functor may have been added at several
    // positions; erase() returns the next valid iterator.
    if (it->second == functor)
      it = ourExitCallbacks.erase(it);
    else
      ++it;
  }
  ourExitCallbacksMutex.unlock();
}

void Orvo::addParseArgsCB(OvRetFunctor<bool> *functor, int priority)
{
  ourParseArgCBs.insert(std::make_pair(priority, functor));
}

// Highest priority first, as in walkFromHighest(), but written out because it stops at the first
// callback that returns false. With no callbacks the result is true.
bool Orvo::parseArgs()
{
  OvLog::log(ourParseArgsLogLevel, "Orvo: Parsing arguments");
  bool ret = true;
  typedef std::multimap<int, OvRetFunctor<bool> *> Map;
  Map::iterator it = ourParseArgCBs.end();
  while (ret && it != ourParseArgCBs.begin())
  {
    --it;
    OvRetFunctor<bool> *functor = it->second;
    const char *name = functor->getName();
    // A functor may have no name, and passing null for %s would be undefined.
    if (name != nullptr && name[0] != '\0')
      OvLog::log(ourParseArgsLogLevel,
                 "Orvo: Calling parse arg functor '%s' (%d)", name, it->first);
    else
      OvLog::log(ourParseArgsLogLevel,
                 "Orvo: Calling unnamed parse arg functor (%d)", it->first);
    if (!functor->invokeR())
      ret = false;
  }
  return ret;
}

void Orvo::addLogOptionsCB(OvFunctor *functor, int priority)
{
  ourLogOptionsCBs.insert(std::make_pair(priority, functor));
}

void Orvo::remLogOptionsCB(OvFunctor *functor)
{
  for (std::multimap<int, OvFunctor *>::iterator it = ourLogOptionsCBs.begin();
       it != ourLogOptionsCBs.end();)
  {
    if (it->second == functor)
      it = ourLogOptionsCBs.erase(it);
    else
      ++it;
  }
}

void Orvo::logOptions()
{
  walkFromHighest(ourLogOptionsCBs, [](int, OvFunctor *functor) {
    functor->invoke();
    OvLog::logPlain(OvLog::Terse, "");
    OvLog::logPlain(OvLog::Terse, "");
  });
}

void Orvo::addRobot(OvRobot *robot)
{
  // Only the pointer is kept. A robot must be taken out with delRobot() before it is destroyed,
  // because findRobot() and signalHandlerCB() dereference the entries.
  ourRobots.push_back(robot);
}

void Orvo::delRobot(OvRobot *robot)
{
  ourRobots.remove(robot);
}

OvRobot *Orvo::findRobot(const char *name)
{
  if (name == nullptr)
    return nullptr;
  // If names repeat, the robot added first is returned.
  for (OvRobot *robot : ourRobots)
    if (strcmp(robot->getName(), name) == 0)
      return robot;
  return nullptr;
}

void Orvo::setDirectory(const char *directory)
{
  if (directory == nullptr)
    return;
  ourDirectory = directory;
  // Guarantees a trailing separator, so file names can be appended directly: "/opt/robot" becomes
  // "/opt/robot/".
  if (ourDirectory.empty() || (ourDirectory.back() != '/' && ourDirectory.back() != '\\'))
    ourDirectory += "/";
  // Passed on with every change, so the config's base directory stays equal to ourDirectory.
  ourConfig.setBaseDirectory(ourDirectory.c_str());
}

void Orvo::setDirectoryFileName(const char *fileName)
{
  // Null is mapped to an empty name because a std::string cannot be assigned from null.
  ourDirectoryFileName = (fileName != nullptr) ? fileName : "";
}

OvConfig *Orvo::getConfig()
{
  return &ourConfig;
}

OvStringInfoGroup *Orvo::getInfoGroup()
{
  return &ourInfoGroup;
}

void Orvo::signalHandlerCB(int sig)
{
  if (ourSigHandleExitNotShutdown)
  {
    OvLog::log(OvLog::Normal, "Orvo: Received signal '%s'. Exiting.",
               OvSignalHandler::nameSignal(sig));
    if (OvSignalHandler::isFatal(sig))
    {
      // A crash still stops the robots through the exit callbacks, then
      // ends as the crash it is.
      if (startExiting())
        callExitCallbacks();
      // Comes after the callbacks, and also runs when another thread has already claimed the exit.
      OvSignalHandler::endBySignal(sig);
    }
    Orvo::exit(0);
    // Reached when an exit was already under way.
    ::exit(0);
  }

  ourShuttingDownMutex.lock();
  bool running = ourRunning;
  ourShuttingDownMutex.unlock();
  // A signal that arrives once stopping has begun is ignored.
  if (!running)
    return;

  OvLog::log(OvLog::Normal, "Orvo: Received signal '%s'. Shutting down.",
             OvSignalHandler::nameSignal(sig));
  if (sig == SIGINT || sig == SIGHUP || sig == SIGTERM)
  {
    // These three signals stop the robots before the threads are joined; others go straight to
    // shutdown().
    for (OvRobot *robot : ourRobots)
      robot->stopRunning(true);
  }
  shutdown();
}
