/*
 * Sorts signals into a blocked and a handled set and passes the handled ones to a list of
 * functors. Start-up code fills the sets and the list, then picks one of two routes that both end
 * in signalCB: a handler installed for the whole process, or a thread that waits in sigwait.
 * signalCB logs the signal, calls the functors and, for a fault, ends the process by that same
 * signal. The sets, the list and the name table are static and have no lock, so they must be
 * complete before either route starts.
 */
#include "OvSignalHandler.h"

#include <cstring>

#include <pthread.h>
#include <unistd.h>

#include "OvLog.h"

namespace
{
sigset_t emptySet()
{
  sigset_t set;
  sigemptyset(&set);
  return set;
}

// The signals every worker thread keeps blocked, so that they reach the
// main thread or the signal thread only.
sigset_t commonSet()
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGPIPE);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGTERM);
  return set;
}

// createHandlerNonThreaded stops at this number, so a higher signal in a set is neither ignored
// nor given a handler on that route; runThread goes on to NSIG.
const int LAST_SIGNAL = 30;
} // namespace

OvSignalHandler *OvSignalHandler::ourSignalHandler = nullptr;
sigset_t OvSignalHandler::ourBlockSigSet = emptySet();
sigset_t OvSignalHandler::ourHandleSigSet = emptySet();
std::list<OvFunctor1<int> *> OvSignalHandler::ourHandlerList;
std::map<int, std::string> OvSignalHandler::ourSigMap;

OvSignalHandler::OvSignalHandler()
{
  setThreadName("OvSignalHandler");
  initSigMap();
}

OvSignalHandler::~OvSignalHandler()
{
  if (ourSignalHandler == this)
    ourSignalHandler = nullptr;
}

void OvSignalHandler::initSigMap()
{
  static const struct
  {
    int number;
    const char *name;
  } names[] = {
      {1, "SIGHUP"},     {2, "SIGINT"},    {3, "SIGQUIT"},  {4, "SIGILL"},
      {5, "SIGTRAP"},    {6, "SIGIOT"},    {7, "SIGBUS"},   {8, "SIGFPE"},
      {9, "SIGKILL"},    {10, "SIGUSR1"},  {11, "SIGSEGV"}, {12, "SIGUSR2"},
      {13, "SIGPIPE"},   {14, "SIGALRM"},  {15, "SIGTERM"}, {17, "SIGCHLD"},
      {18, "SIGCONT"},   {19, "SIGSTOP"},  {20, "SIGTSTP"}, {21, "SIGTTIN"},
      {22, "SIGTTOU"},   {23, "SIGURG"},   {24, "SIGXCPU"}, {25, "SIGXFSZ"},
      {26, "SIGVTALRM"}, {27, "SIGPROF"},  {28, "SIGWINCH"}, {29, "SIGIO"},
      {30, "SIGPWR"},
  };
  // Both the constructor and createHandlerNonThreaded come here; a second pass just rewrites the
  // same entries.
  for (const auto &entry : names)
    ourSigMap[entry.number] = entry.name;
}

// The list holds the bare pointer and the removal methods do not delete it, so the functor must
// live as long as it is listed, and freeing it is left to the caller.
void OvSignalHandler::addHandler(OvFunctor1<int> *func, int position)
{
  if (position == 1)
    ourHandlerList.push_front(func);
  else if (position == 2)
    ourHandlerList.push_back(func);
  else
    OvLog::log(OvLog::Terse, "OvSignalHandler::addHandler: Invalid position.");
}

void OvSignalHandler::delHandler(OvFunctor1<int> *func)
{
  ourHandlerList.remove(func);
}

void OvSignalHandler::delAllHandlers()
{
  ourHandlerList.clear();
}

void OvSignalHandler::blockCommon()
{
  ourBlockSigSet = commonSet();
}

void OvSignalHandler::unblockAll()
{
  sigemptyset(&ourBlockSigSet);
}

void OvSignalHandler::block(int sig)
{
  sigaddset(&ourBlockSigSet, sig);
}

void OvSignalHandler::unblock(int sig)
{
  sigdelset(&ourBlockSigSet, sig);
}

void OvSignalHandler::handle(int sig)
{
  unblock(sig);
  sigaddset(&ourHandleSigSet, sig);
}

// The signal does not go back to the blocked set: after handle(SIGINT) and unhandle(SIGINT) it is
// in neither set.
void OvSignalHandler::unhandle(int sig)
{
  sigdelset(&ourHandleSigSet, sig);
}

void OvSignalHandler::blockCommonThisThread()
{
  sigset_t set = commonSet();
  pthread_sigmask(SIG_SETMASK, &set, nullptr);
}

void OvSignalHandler::blockAllThisThread()
{
  sigset_t set;
  sigfillset(&set);
  pthread_sigmask(SIG_SETMASK, &set, nullptr);
}

void OvSignalHandler::installSignalCB(int sig)
{
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = &OvSignalHandler::signalCB;
  sigemptyset(&action.sa_mask);
  // Lets a slow call such as a blocking read carry on after the handler returns instead of failing
  // with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void OvSignalHandler::createHandlerNonThreaded()
{
  initSigMap();
  installSignalCB(SIGSEGV);
  installSignalCB(SIGFPE);
  for (int sig = 1; sig <= LAST_SIGNAL; ++sig)
  {
    // SIGKILL and SIGSTOP refuse both; sigaction just reports it.
    if (sigismember(&ourBlockSigSet, sig) == 1)
    {
      struct sigaction action;
      std::memset(&action, 0, sizeof(action));
      action.sa_handler = SIG_IGN;
      sigemptyset(&action.sa_mask);
      sigaction(sig, &action, nullptr);
    }
    // Tested after the ignore step, so a signal that is in both sets ends up with signalCB and not
    // with SIG_IGN.
    if (sigismember(&ourHandleSigSet, sig) == 1)
      installSignalCB(sig);
  }
}

void OvSignalHandler::createHandlerThreaded()
{
  // A fault is delivered to the thread that caused it, so the sigwait of the signal thread would
  // not see it; these two need a real handler.
  installSignalCB(SIGSEGV);
  installSignalCB(SIGFPE);
  getHandler()->create(false, true);
}

OvSignalHandler *OvSignalHandler::getHandler()
{
  if (ourSignalHandler == nullptr)
    ourSignalHandler = new OvSignalHandler();
  return ourSignalHandler;
}

void OvSignalHandler::signalCB(int sig)
{
  OvLog::log(OvLog::Verbose,
             "OvSignalHandler::runThread: Received signal '%s' Number %d ",
             nameSignal(sig), sig);
  for (std::list<OvFunctor1<int> *>::iterator it = ourHandlerList.begin();
       it != ourHandlerList.end(); ++it)
    (*it)->invoke(sig);
  if (ourHandlerList.empty())
    OvLog::log(OvLog::Terse,
               "OvSignalHandler::runThread: No handler function. Unhandled signal '%s' Number %d",
               nameSignal(sig), sig);
  // Returning from a fault would run the faulting instruction again.
  if (isFatal(sig))
    endBySignal(sig);
}

bool OvSignalHandler::isFatal(int sig)
{
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT;
}

void OvSignalHandler::endBySignal(int sig)
{
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // A signal is blocked while its own handler runs, so without this step the raise would only
  // leave it pending and _exit would hide the crash from the parent.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Only reached for a signal whose default is not to end the process.
  _exit(128 + sig);
}

const char *OvSignalHandler::nameSignal(int sig)
{
  std::map<int, std::string>::const_iterator it = ourSigMap.find(sig);
  if (it == ourSigMap.end())
    return "";
  return it->second.c_str();
}

void OvSignalHandler::logThread()
{
  if (ourSignalHandler != nullptr)
    ourSignalHandler->logThreadInfo();
  else
    OvLog::log(OvLog::Normal, "No signal handler thread running");
}

void *OvSignalHandler::runThread(void *arg)
{
  setThreadName("OvSignalHandler");
  threadStarted();
  while (getRunning())
  {
    // sigwait needs the signals it waits for to be blocked in this thread, so the mask is the
    // blocked set plus the handled set. It is built anew on each pass and so picks up a changed
    // set after the next signal.
    sigset_t mask = ourBlockSigSet;
    for (int sig = 1; sig < NSIG; ++sig)
      if (sigismember(&ourHandleSigSet, sig) == 1)
        sigaddset(&mask, sig);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);

    int sig = 0;
    if (sigwait(&ourHandleSigSet, &sig) == 0)
      signalCB(sig);
  }
  return nullptr;
}
