#ifndef OVFILELIMIT_H
#define OVFILELIMIT_H

/// The process's limit on open file descriptors.
///
/// Every connection of a client holds a few descriptors for its whole life,
/// so a client of many robots runs into the soft limit long before the
/// system's: a process raises it to its hard limit once at start-up
/// (raiseToHard) and knows from then on how many more connections fit
/// (roomFor).
///
///   OvFileLimit::Change change = OvFileLimit::raiseToHard();
///   long robots = OvFileLimit::roomFor(3, 64);
///
/// Only the soft limit is ever raised; lowering the hard limit is left to
/// the user (ulimit -Hn) or a test.
class OvFileLimit
{
public:
  /// What raiseToHard did; -1 where the system did not tell.
  struct Change
  {
    long previous = -1; ///< soft limit before
    long current = -1;  ///< soft limit after
    long hard = -1;     ///< hard limit (the system's ceiling when unlimited)
    bool ok = false;    ///< the limit could be read and, where needed, set
  };

  /// Raises the soft limit on open files to the hard limit; an unlimited
  /// hard limit stands for the most the system lets one process open.
  static Change raiseToHard();
  /// The soft limit on open files, -1 when it cannot be read.
  static long getSoft();
  /// The hard limit (the system's ceiling when unlimited), -1 when it cannot
  /// be read.
  static long getHard();
  /// Descriptors this process has open now, -1 when they cannot be counted.
  static int countOpen();
  /// How many more things of descriptorsEach descriptors fit under the soft
  /// limit beside what is open now, leaving reserve descriptors free for
  /// everything else; never negative.
  static long roomFor(int descriptorsEach, int reserve);
  /// Whether a system error (errno) means the process or the system has no
  /// descriptor left (EMFILE, ENFILE).
  static bool isOutOfDescriptors(int systemError);
};

#endif // OVFILELIMIT_H
