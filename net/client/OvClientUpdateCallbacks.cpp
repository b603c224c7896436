/*
 * Passes a result code to a list of functors, with one mutex held around changes to the list and
 * around the walk along it.
 */
#include "OvClientUpdateCallbacks.h"

#include "OvLog.h"

OvClientUpdateCallbacks::OvClientUpdateCallbacks(
    const char *mutexLogName, const char *invalidPositionText)
  : myInvalidPositionText(invalidPositionText)
{
  myMutex.setLogName(mutexLogName);
}

void OvClientUpdateCallbacks::add(OvFunctor1<int> *functor, int position)
{
  myMutex.lock();
  if (position == 1)
    myCallbacks.push_front(functor);
  else if (position == 2)
    myCallbacks.push_back(functor);
  else
    OvLog::log(OvLog::Terse, "%s", myInvalidPositionText.c_str());
  myMutex.unlock();
}

void OvClientUpdateCallbacks::remove(OvFunctor1<int> *functor)
{
  myMutex.lock();
  myCallbacks.remove(functor);
  myMutex.unlock();
}

// A remove from another thread waits for a running walk, so once it returns the functor is no
// longer called from here.
void OvClientUpdateCallbacks::invoke(int code)
{
  myMutex.lock();
  for (OvFunctor1<int> *functor : myCallbacks)
    functor->invoke(code);
  myMutex.unlock();
}
