#ifndef OVCLIENTUPDATECALLBACKS_H
#define OVCLIENTUPDATECALLBACKS_H

#include <list>
#include <string>

#include "OvFunctor.h"
#include "OvMutex.h"

/// The update callbacks of a client file service: a locked list of functors
/// told the result code of each finished request, in the order they were
/// put in. The list never owns its functors.
class OvClientUpdateCallbacks
{
public:
  /// mutexLogName names the list's lock in lock logging; invalidPositionText
  /// is logged when add is given a position other than 1 or 2.
  OvClientUpdateCallbacks(const char *mutexLogName,
                          const char *invalidPositionText);

  /// Position 1 puts the callback first, 2 last; nothing else is taken.
  void add(OvFunctor1<int> *functor, int position);
  /// Removes every entry of this functor.
  void remove(OvFunctor1<int> *functor);
  /// Calls every functor with the code, holding the list's lock.
  void invoke(int code);

private:
  OvMutex myMutex;
  std::string myInvalidPositionText;
  std::list<OvFunctor1<int> *> myCallbacks;
};

#endif // OVCLIENTUPDATECALLBACKS_H
