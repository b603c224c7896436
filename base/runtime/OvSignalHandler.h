#ifndef OVSIGNALHANDLER_H
#define OVSIGNALHANDLER_H

#include <signal.h>

#include <list>
#include <map>
#include <string>

#include "OvASyncTask.h"
#include "OvFunctor.h"

/// Routes POSIX signals to a list of functors taking the signal number.
///
/// Either installed as the process's handler of the handled signals
/// (createHandlerNonThreaded), or as a detached thread that keeps them
/// blocked and waits for them (createHandlerThreaded). It also keeps the
/// blocked and handled signal sets, the signal mask every worker thread
/// starts with (blockCommonThisThread) and the table of signal names.
///
/// The sets and the handler list are set up once at start-up, before any
/// handler is installed or the thread runs; they are not locked.
class OvSignalHandler : public OvASyncTask
{
public:
  ~OvSignalHandler() override;

  /// Position 1 puts the functor first, 2 last; any other adds nothing.
  static void addHandler(OvFunctor1<int> *func, int position);
  /// Removes every occurrence of the functor.
  static void delHandler(OvFunctor1<int> *func);
  static void delAllHandlers();

  /// The blocked set becomes SIGHUP, SIGPIPE, SIGINT, SIGQUIT and SIGTERM.
  static void blockCommon();
  /// The blocked set becomes empty.
  static void unblockAll();
  static void block(int sig);
  static void unblock(int sig);
  /// Moves the signal from the blocked set to the handled set.
  static void handle(int sig);
  static void unhandle(int sig);

  /// The calling thread's mask becomes exactly SIGHUP, SIGPIPE, SIGINT,
  /// SIGQUIT and SIGTERM (signals blocked before are unblocked).
  static void blockCommonThisThread();
  /// The calling thread's mask becomes all signals.
  static void blockAllThisThread();

  /// Installs signalCB for the handled signals (and SIGSEGV, SIGFPE) and
  /// ignores the blocked ones.
  static void createHandlerNonThreaded();
  /// Installs signalCB for SIGSEGV and SIGFPE and starts the detached signal
  /// thread, which waits for the handled signals.
  static void createHandlerThreaded();
  /// The one signal handler object, made on first call.
  static OvSignalHandler *getHandler();
  /// Calls every handler functor with the signal, in list order; a fatal
  /// signal then ends the process (endBySignal).
  static void signalCB(int sig);
  /// True for the signals of a fault the process cannot go on from: SIGSEGV,
  /// SIGBUS, SIGFPE, SIGILL and SIGABRT.
  static bool isFatal(int sig);
  /// Ends the process by the signal itself, so that its parent, a script or
  /// a service manager sees the crash: the signal's default disposition is
  /// put back, the signal unblocked in the calling thread and raised again.
  /// Does not return.
  [[noreturn]] static void endBySignal(int sig);
  /// Name of the signal number; empty for a number without a name.
  static const char *nameSignal(int sig);
  static void logThread();

  static const sigset_t &getBlockSigSet() { return ourBlockSigSet; }
  static const sigset_t &getHandleSigSet() { return ourHandleSigSet; }
  static const std::list<OvFunctor1<int> *> &getHandlerList()
  { return ourHandlerList; }

  void *runThread(void *arg) override;

protected:
  OvSignalHandler();

  static void initSigMap();
  static void installSignalCB(int sig);

  static OvSignalHandler *ourSignalHandler;
  static sigset_t ourBlockSigSet;
  static sigset_t ourHandleSigSet;
  static std::list<OvFunctor1<int> *> ourHandlerList;
  static std::map<int, std::string> ourSigMap;
};

#endif // OVSIGNALHANDLER_H
