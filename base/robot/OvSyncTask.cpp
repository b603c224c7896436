/*
 * Runs a tree of tasks by recursion: each node invokes its own functor, times it, and then runs
 * its children in descending priority. The children sit in a multimap keyed by priority, which
 * run() and log() walk backwards and the searches walk forwards. While a child runs, its parent
 * points at it, and getRunning() follows these pointers down to the innermost node. The warning
 * functors are copied into each node, so setting them on one node passes them on to its whole
 * subtree.
 */
#include "OvSyncTask.h"

#include "OvLog.h"
#include "OvTime.h"

OvSyncTask::OvSyncTask(const char *name, OvFunctor *functor, int *statePointer, OvSyncTask *parent)
  : myName(name != nullptr ? name : ""), myStatePointer(statePointer), myFunctor(functor), myParent(parent)
{
  // With an external integer this overwrites whatever value the caller had in it.
  setState(INIT);
  if (myParent != nullptr)
  {
    // Copied once at construction; later changes arrive through the recursive setters.
    myWarningTimeCB = myParent->myWarningTimeCB;
    myNoTimeWarningCB = myParent->myNoTimeWarningCB;
  }
}

OvSyncTask::~OvSyncTask()
{
  // Must be set before the children are deleted: their destructors check it, and would otherwise
  // call remove() and erase entries from the map being walked below.
  myDeleting = true;
  if (myParent != nullptr && !myParent->isDeleting())
    myParent->remove(this);
  // Each child sees this node deleting and leaves the map alone.
  for (auto &entry : myChildren)
    delete entry.second;
  myChildren.clear();
}

int OvSyncTask::getState() const
{
  // The external integer is read afresh each time, so its owner can switch the task without
  // calling setState().
  return myStatePointer != nullptr ? *myStatePointer : myState;
}

void OvSyncTask::setState(int state)
{
  if (myStatePointer != nullptr)
    *myStatePointer = state;
  else
    myState = state;
}

void OvSyncTask::run()
{
  myHasRun = true;
  // Read once, before the body: a body that suspends its own node still has its children run in
  // this cycle and is skipped from the next one on.
  const int state = getState();
  if (state == SUSPEND || state == SUCCESS || state == FAILURE)
    return;

  // Taken just before the body, so the time spent in the children does not count towards this
  // node's warning.
  OvTime started;
  if (myFunctor != nullptr)
  {
    myFunctor->invoke();
    // Both functors are needed for a warning, and a true result from the first exempts the cycle
    // before the limit is even asked for.
    if (myNoTimeWarningCB != nullptr && !myNoTimeWarningCB->invokeR() && myWarningTimeCB != nullptr)
    {
      const unsigned int warningTime = myWarningTimeCB->invokeR();
      const int elapsed = started.elapsedMsec();
      // The sign is checked before the cast, since a negative time would become a huge unsigned
      // number. With a limit of 100, 100 ms passes and 101 ms is reported.
      if (warningTime > 0 && elapsed > 0 && static_cast<unsigned int>(elapsed) > warningTime)
        OvLog::log(OvLog::Normal, "Warning: Task '%s' took %d ms to run (longer than the %d warning time)",
                   myName.c_str(), elapsed, static_cast<int>(warningTime));
    }
  }

  // Equal keys keep their insertion order, so walking backwards runs the
  // highest priority first and, within one priority, the latest added first.
  for (auto it = myChildren.rbegin(); it != myChildren.rend(); ++it)
  {
    // Set before the call, so that getRunning() can find the child while it executes.
    myRunningChild = it->second;
    it->second->run();
  }
  myRunningChild = nullptr;
}

OvSyncTask *OvSyncTask::getRunning()
{
  if (!myHasRun)
    return nullptr;
  // The child answers for itself, so the search descends until a node has no running child.
  if (myRunningChild != nullptr)
    return myRunningChild->getRunning();
  if (myFunctor != nullptr)
    return this;
  OvLog::log(OvLog::Normal, "OvSyncTask::getRunning: Tried to get running, but apparently nothing was running");
  return nullptr;
}

void OvSyncTask::log(int depth)
{
  std::string line(depth > 0 ? static_cast<size_t>(depth) : 0, '\t');
  line += myName;
  line += " (";
  switch (getState())
  {
  case INIT: line += "INIT, running)"; break;
  case RESUME: line += "RESUME, running)"; break;
  case ACTIVE: line += "ACTIVE, running)"; break;
  case SUSPEND: line += "SUSPEND, NOT running)"; break;
  case SUCCESS: line += "SUCCESS, NOT running)"; break;
  case FAILURE: line += "FAILURE, NOT running)"; break;
  default:
    line += static_cast<char>(getState());
    line += ", running)";
    break;
  }
  // Passed as an argument and not as the format, because a task name may contain a percent sign.
  OvLog::log(OvLog::Terse, "%s", line.c_str());
  // Same order as in run(), so the listing shows the sequence of execution.
  for (auto it = myChildren.rbegin(); it != myChildren.rend(); ++it)
    it->second->log(depth + 1);
}

OvSyncTask *OvSyncTask::addNewBranch(const char *name, int priority, int *statePointer)
{
  OvSyncTask *child = new OvSyncTask(name, nullptr, statePointer, this);
  // The constructor only stores the parent; this insertion is what makes the parent run the child
  // and delete it later.
  myChildren.insert({priority, child});
  return child;
}

OvSyncTask *OvSyncTask::addNewLeaf(const char *name, int priority, OvFunctor *functor, int *statePointer)
{
  OvSyncTask *child = new OvSyncTask(name, functor, statePointer, this);
  myChildren.insert({priority, child});
  return child;
}

void OvSyncTask::remove(OvSyncTask *child)
{
  for (auto it = myChildren.begin(); it != myChildren.end(); ++it)
  {
    if (it->second == child)
    {
      // Forgets the child here too, so that getRunning() does not follow a pointer to a node its
      // caller may be deleting.
      if (myRunningChild == child)
        myRunningChild = nullptr;
      myChildren.erase(it);
      return;
    }
  }
}

OvSyncTask *OvSyncTask::findNonRecursive(const char *name)
{
  if (name == nullptr)
    return nullptr;
  for (auto &entry : myChildren)
    if (entry.second->myName == name)
      return entry.second;
  return nullptr;
}

OvSyncTask *OvSyncTask::findNonRecursive(OvFunctor *functor)
{
  if (functor == nullptr)
    return nullptr;
  for (auto &entry : myChildren)
    if (entry.second->myFunctor == functor)
      return entry.second;
  return nullptr;
}

OvSyncTask *OvSyncTask::find(const char *name)
{
  if (name == nullptr)
    return nullptr;
  if (myName == name)
    return this;
  // Depth first means a match deep below a low-priority child is found before a direct child of
  // higher priority.
  for (auto &entry : myChildren)
  {
    OvSyncTask *found = entry.second->find(name);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

OvSyncTask *OvSyncTask::find(OvFunctor *functor)
{
  // Branches have no functor; a null one names no task.
  if (functor == nullptr)
    return nullptr;
  if (myFunctor == functor)
    return this;
  for (auto &entry : myChildren)
  {
    OvSyncTask *found = entry.second->find(functor);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

void OvSyncTask::setWarningTimeCB(OvRetFunctor<unsigned int> *functor)
{
  myWarningTimeCB = functor;
  // Overwrites functors set earlier on single nodes further down.
  for (auto &entry : myChildren)
    entry.second->setWarningTimeCB(functor);
}

void OvSyncTask::setNoTimeWarningCB(OvRetFunctor<bool> *functor)
{
  myNoTimeWarningCB = functor;
  for (auto &entry : myChildren)
    entry.second->setNoTimeWarningCB(functor);
}
