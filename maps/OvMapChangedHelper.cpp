/*
 * Keeps two lists of functor pointers and invokes them in turn when the map reports a change.
 * Registration only stores the pointer, so a functor must stay alive until it is removed or the
 * helper is gone.
 */
#include "OvMapChangedHelper.h"

#include "OvFunctor.h"

OvMapChangedHelper::OvMapChangedHelper() : myMapChangedLogLevel(OvLog::Verbose)
{
}

OvMapChangedHelper::~OvMapChangedHelper()
{
  // The functors belong to whoever registered them.
  myMapChangedCBList.clear();
  myPreMapChangedCBList.clear();
}

static const char *functorName(OvFunctor *functor)
{
  // The fallback text keeps a null name away from the %s of the log call. The functor itself must
  // not be null.
  const char *name = functor->getName();
  return (name != nullptr && name[0] != '\0') ? name : "<unnamed>";
}

void OvMapChangedHelper::callMapChangedCallbacks()
{
  // The loop walks the live list, so a functor must not remove itself while it runs: that would
  // erase the node the iterator stands on.
  for (OvFunctor *functor : myPreMapChangedCBList)
  {
    OvLog::log(myMapChangedLogLevel,
               "OvMap: Calling preMapChanged functor '%s'",
               functorName(functor));
    functor->invoke();
  }
  for (OvFunctor *functor : myMapChangedCBList)
  {
    OvLog::log(myMapChangedLogLevel, "OvMap: Calling mapChanged functor '%s'",
               functorName(functor));
    functor->invoke();
  }
}

bool OvMapChangedHelper::addToList(std::list<OvFunctor *> &list,
                                   OvFunctor *functor, int position)
{
  if (position == 1)
    list.push_front(functor);
  else if (position == 2)
    list.push_back(functor);
  else
    return false;
  return true;
}

void OvMapChangedHelper::addMapChangedCB(OvFunctor *functor, int position)
{
  if (!addToList(myMapChangedCBList, functor, position))
    OvLog::log(OvLog::Terse,
               "OvMapChangedHelper::addMapChangedCB: Invalid position.");
}

void OvMapChangedHelper::removeMapChangedCB(OvFunctor *functor)
{
  // Removing a functor that is not in the list changes nothing.
  myMapChangedCBList.remove(functor);
}

void OvMapChangedHelper::addPreMapChangedCB(OvFunctor *functor, int position)
{
  if (!addToList(myPreMapChangedCBList, functor, position))
    OvLog::log(OvLog::Terse,
               "OvMapChangedHelper::addPreMapChangedCB: Invalid position.");
}

void OvMapChangedHelper::removePreMapChangedCB(OvFunctor *functor)
{
  myPreMapChangedCBList.remove(functor);
}

void OvMapChangedHelper::setCallbackLogLevel(OvLog::LogLevel level)
{
  myMapChangedLogLevel = level;
}

OvLog::LogLevel OvMapChangedHelper::getCallbackLogLevel() const
{
  return myMapChangedLogLevel;
}
