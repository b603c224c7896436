#ifndef OVDAEMONIZER_H
#define OVDAEMONIZER_H

#include "OvArgumentParser.h"
#include "OvFunctor.h"

/// Turns the program into a background process when its command line asks
/// for it with "-daemonize" or "-d".
class OvDaemonizer
{
public:
  /// Works on the program's arguments (the option is removed from them) and
  /// registers its option listing with the library's log-options callbacks.
  OvDaemonizer(int *argc, char **argv);
  /// Withdraws the option listing again.
  ~OvDaemonizer();

  OvDaemonizer(const OvDaemonizer &) = delete;
  OvDaemonizer &operator=(const OvDaemonizer &) = delete;

  /// Forks into the background when asked to; true when the program goes on
  /// (in the foreground, or as the background child).
  bool daemonizeIfAsked();
  /// Forks: the parent ends the process with status 0; the child returns
  /// true with standard output and error sent to the null device. False when
  /// the fork fails.
  bool forkIntoBackground();
  /// Whether this is the background child.
  bool isForked() const { return myForked; }
  void logOptions() const;

protected:
  /// Points standard output and error at the null device. The streams stay
  /// open, so the log and anything else still writing to them keeps working,
  /// and their descriptors cannot be taken over by files opened later.
  void detachStandardStreams();

  OvArgumentParser myParser;
  bool myForked;
  OvConstFunctorC<OvDaemonizer> myLogOptionsFunctor;
};

#endif // OVDAEMONIZER_H
