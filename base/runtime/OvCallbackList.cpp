#include "OvCallbackList.h"

#include "OvFunctor.h"

OvCallbackList::OvCallbackList(const char *name, OvLog::LogLevel logLevel,
                               bool singleShot)
    : myDataMutex(true), myLogLevel(logLevel),
      myName(name != nullptr ? name : ""), mySingleShot(singleShot), myChanges(0)
{
  // The lock keeps the name it was born with, even if the list is renamed:
  // lock logs then still point at the list's original owner.
  myDataMutex.setLogName(("OvCallbackList::" + myName + "::myDataMutex").c_str());
}

OvCallbackList::~OvCallbackList()
{
  // Only the pointers go; the functors belong to whoever added them.
  myList.clear();
}

void OvCallbackList::add(OvFunctor *functor, int position)
{
  myDataMutex.lock();
  myList.insert(std::make_pair(position, functor));
  ++myChanges;
  myDataMutex.unlock();
}

void OvCallbackList::remove(OvFunctor *functor)
{
  // One entry per locked step, so another thread waiting for the list gets a
  // chance between removals of a functor that was added many times.
  for (;;)
  {
    myDataMutex.lock();
    decltype(myList)::iterator it;
    for (it = myList.begin(); it != myList.end(); ++it)
    {
      if (it->second == functor)
        break;
    }
    if (it == myList.end())
    {
      myDataMutex.unlock();
      return;
    }
    myList.erase(it);
    ++myChanges;
    myDataMutex.unlock();
  }
}

void OvCallbackList::invoke()
{
  myDataMutex.lock();

  OvLog::log(myLogLevel, "%s: Starting calls", myName.c_str());

  // The pass walks a copy: a callback that adds or removes entries would
  // otherwise invalidate the walk over the map itself.
  const std::vector<std::pair<int, OvFunctor *> > pass(myList.begin(), myList.end());
  const unsigned long changesAtStart = myChanges;

  for (size_t i = 0; i < pass.size(); ++i)
  {
    OvFunctor *functor = pass[i].second;
    const int position = pass[i].first;
    if (functor == nullptr)
      continue;
    // A functor taken out during this pass may already be gone.
    if (myChanges != changesAtStart && !holds(functor))
      continue;

    const char *functorName = functor->getName();
    if (functorName != nullptr && functorName[0] != '\0')
      OvLog::log(myLogLevel, "%s: Calling functor '%s' at %d",
                 myName.c_str(), functorName, position);
    else
      OvLog::log(myLogLevel, "%s: Calling unnamed functor at %d",
                 myName.c_str(), position);

    functor->invoke();
  }

  OvLog::log(myLogLevel, "%s: Ended calls", myName.c_str());

  if (mySingleShot)
  {
    OvLog::log(myLogLevel, "%s: Clearing callbacks", myName.c_str());
    myList.clear();
  }

  myDataMutex.unlock();
}

bool OvCallbackList::holds(OvFunctor *functor) const
{
  for (auto it = myList.begin();
       it != myList.end(); ++it)
  {
    if (it->second == functor)
      return true;
  }
  return false;
}

void OvCallbackList::setName(const char *name)
{
  myDataMutex.lock();
  myName = (name != nullptr) ? name : "";
  myDataMutex.unlock();
}

void OvCallbackList::setLogVerbosity(OvLog::LogLevel level)
{
  myDataMutex.lock();
  myLogLevel = level;
  myDataMutex.unlock();
}

void OvCallbackList::setSingleShot(bool singleShot)
{
  myDataMutex.lock();
  mySingleShot = singleShot;
  myDataMutex.unlock();
}
