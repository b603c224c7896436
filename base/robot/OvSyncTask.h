#ifndef OVSYNCTASK_H
#define OVSYNCTASK_H

#include <map>
#include <string>

#include "OvFunctor.h"

/// A node of the tree of named tasks that the robot runs once per cycle.
///
/// A node has a name, an optional body (a functor without arguments), a state
/// that can switch the node and its whole subtree off, and children ordered by
/// priority. run() runs the body, reports a body that took longer than the
/// warning time, then runs the children from the highest priority down; among
/// equal priorities the child added last runs first.
///
///   OvSyncTask root("SyncTasks");
///   OvSyncTask *user = root.addNewBranch("User Tasks", 20);
///   user->addNewLeaf("server mode", 50, &myModeFunctor);
///   root.run();
///
/// Children are owned: deleting a node deletes its subtree and takes the node
/// out of its parent. Functors and external state integers are not owned.
/// The tree has no lock: the robot runs it on its cycle thread, and other
/// threads add, remove and search under the robot's mutex, never deleting the
/// node that is running.
class OvSyncTask
{
public:
  enum State
  {
    INIT = 0,
    RESUME = 1,
    ACTIVE = 2,
    SUSPEND = 3, ///< skipped with its subtree
    SUCCESS = 4, ///< skipped with its subtree
    FAILURE = 5  ///< skipped with its subtree
  };

  /// With a state pointer the state lives in that integer (not owned) and is
  /// set to INIT here; otherwise the node keeps its own. A child takes its
  /// parent's warning functors.
  explicit OvSyncTask(const char *name, OvFunctor *functor = nullptr, int *statePointer = nullptr,
                      OvSyncTask *parent = nullptr);
  /// Deletes every child and takes this node out of its parent.
  virtual ~OvSyncTask();

  OvSyncTask(const OvSyncTask &) = delete;
  OvSyncTask &operator=(const OvSyncTask &) = delete;

  /// Runs the body, unless the state is SUSPEND, SUCCESS or FAILURE, then the
  /// children in descending priority.
  void run();
  /// Writes this node and its subtree as Terse lines, indented by depth tabs.
  void log(int depth = 0);

  int getState() const;
  void setState(int state);
  const char *getName() const { return myName.c_str(); }
  OvFunctor *getFunctor() const { return myFunctor; }
  bool isDeleting() const { return myDeleting; }

  /// The node whose body is executing now, or null when none is.
  OvSyncTask *getRunning();

  /// Adds a child without a body (owned); returns it.
  OvSyncTask *addNewBranch(const char *name, int priority, int *statePointer = nullptr);
  /// Adds a child running functor (owned; the functor is not); returns it.
  OvSyncTask *addNewLeaf(const char *name, int priority, OvFunctor *functor, int *statePointer = nullptr);
  /// Takes a child out of the children without deleting it.
  void remove(OvSyncTask *child);

  /// Searches the direct children, in ascending priority.
  OvSyncTask *findNonRecursive(const char *name);
  OvSyncTask *findNonRecursive(OvFunctor *functor);
  /// Searches this node, then its subtree depth first, children in ascending
  /// priority; returns the matching node however deep it lies.
  OvSyncTask *find(const char *name);
  OvSyncTask *find(OvFunctor *functor);

  /// Sets the functor giving the warning time in ms (0 for none) on this node
  /// and every node below it (not owned).
  void setWarningTimeCB(OvRetFunctor<unsigned int> *functor);
  /// Sets the functor telling whether this cycle is exempt from warnings on
  /// this node and every node below it (not owned).
  void setNoTimeWarningCB(OvRetFunctor<bool> *functor);

private:
  std::string myName;
  int *myStatePointer;
  int myState = INIT;
  OvFunctor *myFunctor;
  OvSyncTask *myParent;
  std::multimap<int, OvSyncTask *> myChildren;
  OvRetFunctor<unsigned int> *myWarningTimeCB = nullptr;
  OvRetFunctor<bool> *myNoTimeWarningCB = nullptr;
  bool myDeleting = false;
  bool myHasRun = false;
  OvSyncTask *myRunningChild = nullptr;
};

#endif // OVSYNCTASK_H
