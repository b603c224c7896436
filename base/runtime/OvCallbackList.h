#ifndef OVCALLBACKLIST_H
#define OVCALLBACKLIST_H

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "OvLog.h"
#include "OvMutex.h"

class OvFunctor;

/// A named, thread-safe list of argument-less functors called in order of the
/// position each was added with: the highest position first, equal positions
/// in the order they were added.  Each call can be logged, and a single-shot
/// list forgets its callbacks after one pass.
///
/// The list never owns its functors; whoever adds one keeps it alive while it
/// is in the list.
class OvCallbackList
{
public:
  explicit OvCallbackList(const char *name = "",
                          OvLog::LogLevel logLevel = OvLog::Verbose,
                          bool singleShot = false);
  virtual ~OvCallbackList();

  /// Adds the functor at the given position; the same functor may be added
  /// more than once.
  void add(OvFunctor *functor, int position);
  /// Removes every entry holding this functor.
  void remove(OvFunctor *functor);
  /// Calls every functor, highest position first, holding the list's lock for
  /// the whole pass.  A functor that changes the list from inside the pass
  /// does not derail it: entries added then wait for the next pass, and an
  /// entry whose functor was removed then is not called.
  void invoke();

  void setName(const char *name);
  void setLogVerbosity(OvLog::LogLevel level);
  void setSingleShot(bool singleShot);

protected:
  bool holds(OvFunctor *functor) const;

  OvMutex myDataMutex;
  OvLog::LogLevel myLogLevel;
  std::string myName;
  // Ordered highest position first; a multimap keeps equal keys in insertion
  // order.
  std::multimap<int, OvFunctor *, std::greater<int>> myList;
  bool mySingleShot;
  // Bumped by every add and remove, so a pass can tell whether its callbacks
  // touched the list.
  unsigned long myChanges;
};

#endif // OVCALLBACKLIST_H
