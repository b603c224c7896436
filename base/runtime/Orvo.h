#ifndef ORVO_H
#define ORVO_H

#include <atomic>
#include <list>
#include <map>
#include <string>

#include "OvFunctor.h"
#include "OvMutex.h"

class OvConfig;
class OvJoyHandler;
class OvKeyHandler;
class OvRobot;
class OvRobotJoyHandler;
class OvStringInfoGroup;

/// Starts and ends the base library for the whole process, and keeps the
/// library-wide objects other modules look up.
///
/// init registers the main thread, chooses how process signals are handled,
/// finds the installation directory, runs the init callbacks and names the
/// default argument sources; shutdown stops and joins every registered thread
/// and runs the uninit callbacks; exit runs the exit callbacks by position and
/// ends the process.
///
/// The callback multimaps (exit, parse-args, log-options) run from the highest
/// key down; of equal keys the one added last runs first.
class Orvo
{
public:
  /// How init handles process signals.
  enum SigHandleMethod
  {
    SIGHANDLE_SINGLE = 0, ///< handlers installed in the process
    SIGHANDLE_THREAD = 1, ///< a dedicated signal thread
    SIGHANDLE_NONE = 2    ///< no handlers
  };

  /// Only the first call does anything beyond naming the two mutexes.
  static void init(int method = SIGHANDLE_THREAD, bool initSockets = true,
                   bool sigHandleExitNotShutdown = true);
  /// Runs the uninit callbacks, closes every module, shuts sockets down.
  static void uninit();
  /// Stops and joins the registered threads, then uninit; at most once.
  static void shutdown();
  /// Runs the exit callbacks and ends the process; a second call returns.
  static void exit(int exitCode = 0);
  static void callExitCallbacks();
  /// Cancels every registered thread, uninits and ends the process without
  /// running the exit callbacks.
  static void exitOld(int exitCode = 0);

  /// Position 1 puts the functor first, any other value last.
  static void addInitCallBack(OvFunctor *functor, int position);
  static void addUninitCallBack(OvFunctor *functor, int position);
  static void addExitCallback(OvFunctor *functor, int position = 50);
  /// Takes every registration of functor out of the exit callbacks.
  static void remExitCallback(OvFunctor *functor);

  static void addParseArgsCB(OvRetFunctor<bool> *functor, int priority = 50);
  /// Runs the parse-args callbacks; false as soon as one returns false.
  static bool parseArgs();
  static void setParseArgLogLevel(int level) { ourParseArgsLogLevel = level; }

  static void addLogOptionsCB(OvFunctor *functor, int priority = 50);
  /// Withdraws every registration of the functor, for owners that go away
  /// before the program ends.
  static void remLogOptionsCB(OvFunctor *functor);
  static void logOptions();

  static void addRobot(OvRobot *robot);
  /// Removes every occurrence.
  static void delRobot(OvRobot *robot);
  /// The first robot whose name equals name exactly, or null.
  static OvRobot *findRobot(const char *name);
  static std::list<OvRobot *> *getRobotList() { return &ourRobots; }

  /// Stores the directory with a trailing separator; null does nothing.
  static void setDirectory(const char *directory);
  static const char *getDirectory() { return ourDirectory.c_str(); }
  /// The file whose first line names the installation directory when the
  /// environment does not, "/etc/Orvo" unless changed.
  static void setDirectoryFileName(const char *fileName);
  static const char *getDirectoryFileName() { return ourDirectoryFileName.c_str(); }

  static OvConfig *getConfig();
  static OvStringInfoGroup *getInfoGroup();
  static bool getRunning() { return ourRunning; }
  static bool getSigHandleExitNotShutdown() { return ourSigHandleExitNotShutdown; }

  static void setKeyHandler(OvKeyHandler *handler) { ourKeyHandler = handler; }
  static OvKeyHandler *getKeyHandler() { return ourKeyHandler; }
  static void setJoyHandler(OvJoyHandler *handler) { ourJoyHandler = handler; }
  static OvJoyHandler *getJoyHandler() { return ourJoyHandler; }
  static void setRobotJoyHandler(OvRobotJoyHandler *handler) { ourRobotJoyHandler = handler; }
  static OvRobotJoyHandler *getRobotJoyHandler() { return ourRobotJoyHandler; }

  /// The library's own signal callback: exits or shuts down. A fatal signal
  /// (OvSignalHandler::isFatal) that exits runs the exit callbacks and then
  /// ends the process by the signal itself, never with status 0.
  static void signalHandlerCB(int sig);

protected:
  /// Marks the library as exiting; false when an exit is already under way.
  static bool startExiting();

  static bool ourInited;
  static std::atomic<bool> ourRunning;
  static bool ourShuttingDown;
  static bool ourExiting;
  static OvMutex ourShuttingDownMutex;
  static bool ourSigHandleExitNotShutdown;
  static std::string ourDirectory;
  static std::string ourDirectoryFileName;
  static std::list<OvFunctor *> ourInitCBs;
  static std::list<OvFunctor *> ourUninitCBs;
  static std::multimap<int, OvFunctor *> ourExitCallbacks;
  static OvMutex ourExitCallbacksMutex;
  static std::multimap<int, OvRetFunctor<bool> *> ourParseArgCBs;
  static int ourParseArgsLogLevel;
  static std::multimap<int, OvFunctor *> ourLogOptionsCBs;
  static OvGlobalFunctor1<int> ourSignalHandlerCB;
  static std::list<OvRobot *> ourRobots;
  static OvConfig ourConfig;
  static OvStringInfoGroup ourInfoGroup;
  static OvKeyHandler *ourKeyHandler;
  static OvJoyHandler *ourJoyHandler;
  static OvRobotJoyHandler *ourRobotJoyHandler;
};

#endif // ORVO_H
