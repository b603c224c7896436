/*
 * Stands in a task list for a macro and answers from that macro, its master, instead of from
 * content of its own. Getters load the master pointer under the lock and forward the call, falling
 * back to a neutral value when there is no master. setRefTask() is the one place that attaches a
 * master: it registers the reference there and connects the signals that the handlers relay. The
 * pointer is dropped again when the master reports its destruction, and the destructor unregisters
 * from a master that is still there.
 */
#include "OvQMacroRefTaskData.h"

#include "OvQHasTaskList.h"
#include "OvQMacroTaskData.h"
#include "OvQTaskListData.h"

#include "OvLog.h"
#include "OvQTextUtil.h"

#include <algorithm>

// Counts the living references: both constructors raise it and the destructor lowers it.
std::atomic<int> OvQMacroRefTaskData::ourObjectCount(0);

namespace
{
using OvQTextUtil::fromLatin1;
using OvQTextUtil::toLatin1;

// This helper and the three after it let the constructors fill the base class from a master that
// may be null, since no test can be placed before the base initializer.
QString masterName(OvQMacroTaskData *master)
{
  return master != nullptr ? master->taskName() : QString();
}

QString masterLabel(OvQMacroTaskData *master)
{
  return master != nullptr ? master->taskLabel() : QString();
}

int masterParamCount(OvQMacroTaskData *master)
{
  return master != nullptr ? master->paramCount() : 0;
}

OvQMapData *masterMapData(OvQMacroTaskData *master)
{
  return master != nullptr ? master->mapData() : nullptr;
}
} // namespace

// The pointer starts as null and is set through setRefTask(), so registration and signal
// connections are made in one place and there is no previous master to detach from. The values
// handed to the base are a snapshot; the overridden getters read the master instead.
OvQMacroRefTaskData::OvQMacroRefTaskData(OvQMacroTaskData *refTask, QObject *parent,
                                         const char *name)
    : OvQTaskData(masterName(refTask), masterLabel(refTask), QString(),
                  masterParamCount(refTask), masterMapData(refTask), parent, name),
      myRefName(toLatin1(masterName(refTask))),
      myRefTask(nullptr)
{
  ++ourObjectCount;
  setRefTask(refTask);
}

// The given refName is kept apart from the master's name. A reference made for "B" with macro "A"
// standing in returns "B" from refName() but "A" from taskName().
OvQMacroRefTaskData::OvQMacroRefTaskData(const QString &refName, OvQMacroTaskData *refTask,
                                         QObject *parent, const char *name)
    : OvQTaskData(masterName(refTask), masterLabel(refTask), QString(),
                  masterParamCount(refTask), masterMapData(refTask), parent, name),
      myRefName(toLatin1(refName)),
      myRefTask(nullptr)
{
  ++ourObjectCount;
  setRefTask(refTask);
}

OvQMacroRefTaskData::~OvQMacroRefTaskData()
{
  lock("OvQMacroRefTaskData::dtor()");
  OvQMacroTaskData *master = myRefTask.load();
  // Without this the master would keep a pointer to a deleted reference among its referencing
  // tasks.
  if (master != nullptr)
    master->removeReferencingTask(this);
  unlock("OvQMacroRefTaskData::dtor()");
  --ourObjectCount;
}

QString OvQMacroRefTaskData::taskName()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const QString result = master != nullptr ? master->taskName() : QString();
  unlock();
  return result;
}

QString OvQMacroRefTaskData::displayName()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const QString result = master != nullptr ? master->displayName() : QString();
  unlock();
  return result;
}

QString OvQMacroRefTaskData::taskLabel()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const QString result = master != nullptr ? master->taskLabel() : QString();
  unlock();
  return result;
}

QStringList OvQMacroRefTaskData::taskClasses()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const QStringList result = master != nullptr ? master->taskClasses() : QStringList();
  unlock();
  return result;
}

bool OvQMacroRefTaskData::isMacroTask()
{
  return true;
}

// Hands on the pointer the master returns, not a copy, so a value edited through one reference is
// edited for the macro and its other references too.
std::list<OvConfigArg> *OvQMacroRefTaskData::params()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  std::list<OvConfigArg> *result = master != nullptr ? master->params() : nullptr;
  unlock();
  return result;
}

int OvQMacroRefTaskData::taskListCount()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const int result = master != nullptr ? master->taskListCount() : 0;
  unlock();
  return result;
}

OvQTaskListData *OvQMacroRefTaskData::taskList(int index)
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  OvQTaskListData *result = master != nullptr ? master->taskList(index) : nullptr;
  unlock();
  return result;
}

bool OvQMacroRefTaskData::isTaskListEmpty(int index)
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const bool result = master != nullptr ? master->isTaskListEmpty(index) : true;
  unlock();
  return result;
}

// Without a master no task is allowed, in line with a list count of 0.
bool OvQMacroRefTaskData::isTaskAllowed(OvQTaskData *task)
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const bool result = master != nullptr ? master->isTaskAllowed(task) : false;
  unlock();
  return result;
}

// Intersects what the holder accepts with the reference's own restriction, where an empty set on
// either side means no limit from that side. With a holder accepting A, B, C and a restriction of
// B, D the result is B; with a holder accepting anything it is B, D; without a restriction it is
// A, B, C.
QStringList OvQMacroRefTaskData::acceptedTaskClasses()
{
  QStringList result;
  lock("OvQMacroRefTaskData::acceptedTaskClasses()");
  OvQTaskListData *owner = myOwnerTaskList;
  // A negative list index marks a list that is not a top-level one; for others the result stays
  // empty.
  if (owner != nullptr && owner->taskListIndex() < 0)
  {
    OvQHasTaskList *holder = dynamic_cast<OvQHasTaskList *>(owner->parent());
    if (holder != nullptr)
    {
      const QStringList holderClasses = holder->acceptedTaskClasses();
      if (!holderClasses.isEmpty())
      {
        for (const QString &taskClass : holderClasses)
        {
          if (myAcceptedTaskClasses.empty() ||
              std::find(myAcceptedTaskClasses.begin(), myAcceptedTaskClasses.end(),
                        toLatin1(taskClass)) != myAcceptedTaskClasses.end())
            result << taskClass;
        }
      }
      else
      {
        for (const std::string &taskClass : myAcceptedTaskClasses)
          result << fromLatin1(taskClass);
      }
    }
  }
  unlock("OvQMacroRefTaskData::acceptedTaskClasses()");
  return result;
}

// Makes a second reference to the same macro, not a copy of the macro. The constructor registers
// it with the master and takes the master's current name as its refName(), even if this reference
// was made under another name.
OvQTaskData *OvQMacroRefTaskData::clone()
{
  lock("OvQMacroRefTaskData::clone()");
  OvQMacroTaskData *master = myRefTask.load();
  unlock("OvQMacroRefTaskData::clone()");
  if (master == nullptr)
    return nullptr;
  OvQMacroRefTaskData *newRef = new OvQMacroRefTaskData(master, nullptr, nullptr);
  newRef->recursiveBlockSignals(true);
  copyTo(newRef);
  newRef->recursiveBlockSignals(false);
  return newRef;
}

// Marks this reference as being checked while the master searches its content; reaching a marked
// reference again proves a loop. The lock is held during the whole walk, so it has to allow being
// taken again by the same thread when the walk comes back here.
bool OvQMacroRefTaskData::hasRecursion(QString *taskName)
{
  lock("OvQMacroRefTaskData::hasRecursion()");
  if (myIsCheckingRecursion)
  {
    // Met again inside its own walk: the macros refer to each other.
    myIsCheckingRecursion = false;
    // Written only while the caller's string is empty, so a name already found deeper in the walk
    // is not overwritten.
    if (taskName != nullptr && taskName->isEmpty())
      *taskName = this->taskName();
    unlock("OvQMacroRefTaskData::hasRecursion()");
    return true;
  }
  myIsCheckingRecursion = true;
  OvQMacroTaskData *master = myRefTask.load();
  const bool result = master != nullptr ? master->hasRecursion(taskName) : false;
  // Cleared on the way out, so that meeting this reference again in a later walk, or by a separate
  // branch, is not taken for a loop.
  myIsCheckingRecursion = false;
  unlock("OvQMacroRefTaskData::hasRecursion()");
  return result;
}

// A single atomic load, so no lock is needed here or in refTask().
OvQTaskData *OvQMacroRefTaskData::referencedTask() const
{
  return myRefTask.load();
}

OvQMacroTaskData *OvQMacroRefTaskData::refTask()
{
  return myRefTask.load();
}

int OvQMacroRefTaskData::paramCount()
{
  lock();
  OvQMacroTaskData *master = myRefTask.load();
  const int result = master != nullptr ? master->paramCount() : 0;
  unlock();
  return result;
}

// Example: a first call with A, B, C stores all three, a second with B, D leaves B, and a call
// with an empty list then removes the restriction. The classes kept stand in the order of the
// latest call.
bool OvQMacroRefTaskData::setAcceptedTaskClasses(const QStringList &classes)
{
  std::list<std::string> given;
  for (const QString &taskClass : classes)
    given.push_back(toLatin1(taskClass));

  // Locked, although only the thread that builds the reference sets it: the
  // restriction is read under the lock from any thread.
  lock("OvQMacroRefTaskData::setAcceptedTaskClasses()");
  if (myAcceptedTaskClasses.empty())
  {
    myAcceptedTaskClasses = given;
  }
  else if (!given.empty())
  {
    std::list<std::string> kept;
    for (const std::string &taskClass : given)
    {
      if (std::find(myAcceptedTaskClasses.begin(), myAcceptedTaskClasses.end(), taskClass) !=
          myAcceptedTaskClasses.end())
        kept.push_back(taskClass);
    }
    myAcceptedTaskClasses.swap(kept);
  }
  else
  {
    myAcceptedTaskClasses.clear();
  }
  unlock("OvQMacroRefTaskData::setAcceptedTaskClasses()");
  return true;
}

// The loop test comes first, before anything is detached, so a refused call leaves the old master,
// its registration and its connections untouched.
bool OvQMacroRefTaskData::setRefTask(OvQMacroTaskData *refTask)
{
  // A reference already in a list would make the list contain itself when
  // the new master leads back to that list or to the task owning it; every
  // walk down the tree would then go round for ever.
  OvQTaskListData *owner = ownerTaskList();
  // The test needs both a new master and a list that holds this reference; detaching with null is
  // not refused.
  if (refTask != nullptr && owner != nullptr)
  {
    OvQTaskData *ownerTask = owner->ownerTask();
    // Example: this reference sits in the list of macro A and is to follow B, while B already
    // contains a reference to A. B then leads back to A, and the call is refused.
    if (refTask->reachesList(owner) || (ownerTask != nullptr && refTask->reaches(ownerTask)))
    {
      OvLog::log(OvLog::Normal,
                 "OvQMacroRefTaskData::setRefTask() %s cannot refer to macro %s because it "
                 "would contain itself",
                 owner->taskListName().toLatin1().constData(),
                 refTask->taskName().toLatin1().constData());
      return false;
    }
  }

  lock("OvQMacroRefTaskData::setRefTask()");
  OvQMacroTaskData *previous = myRefTask.load();
  if (previous != nullptr)
  {
    // Cuts all connections from the old master at once. This also matters when the same master is
    // set again: otherwise each signal would be relayed twice.
    disconnect(previous, nullptr, this, nullptr);
    previous->removeReferencingTask(this);
  }
  myRefTask = refTask;
  if (refTask != nullptr)
  {
    // Several of these signals exist in more than one form, so qOverload picks the one whose
    // arguments match the handler.
    connect(refTask,
            qOverload<const QString &, int, const QString &, int>(&OvQTaskData::taskAdded), this,
            &OvQMacroRefTaskData::handleTaskAdded);
    connect(refTask,
            qOverload<const QString &, int, const QString &, int>(
                &OvQTaskData::aboutToRemoveTask),
            this, &OvQMacroRefTaskData::handleAboutToRemoveTask);
    connect(refTask, qOverload<const QString &>(&OvQTaskData::taskNameChanged), this,
            qOverload<const QString &>(&OvQMacroRefTaskData::handleTaskNameChanged));
    connect(refTask, qOverload<const QString &, const QString &>(&OvQTaskData::taskNameChanged),
            this,
            qOverload<const QString &, const QString &>(
                &OvQMacroRefTaskData::handleTaskNameChanged));
    connect(refTask, &OvQTaskData::taskParamsChanged, this,
            &OvQMacroRefTaskData::handleTaskParamsChanged);
    // Relayed signal to signal, without a handler, as nothing has to be adapted.
    connect(refTask, &OvQDataSubject::dataChanged, this, &OvQDataSubject::dataChanged);
    connect(refTask, &QObject::destroyed, this, &OvQMacroRefTaskData::handleTaskDataDestroyed);
    // Registration is the counterpart of removeReferencingTask() above and in the destructor; each
    // master attached here must be released by one of them.
    refTask->addReferencingTask(this);
  }
  unlock("OvQMacroRefTaskData::setRefTask()");
  return true;
}

// Read without the lock, as the code here sets the name only in the constructors.
QString OvQMacroRefTaskData::refName()
{
  return fromLatin1(myRefName);
}

void OvQMacroRefTaskData::printObjectCount()
{
  qWarning("OvQMacroRefTaskData current object count = %i", ourObjectCount.load());
}

int OvQMacroRefTaskData::objectCount()
{
  return ourObjectCount.load();
}

void OvQMacroRefTaskData::handleTaskNameChanged(const QString &newName)
{
  emit taskNameChanged(newName);
}

// Both forms of the name signal are relayed, so receivers hear of a rename whichever form they are
// connected to. refName() keeps its old value.
void OvQMacroRefTaskData::handleTaskNameChanged(const QString &newName, const QString &oldName)
{
  emit taskNameChanged(newName, oldName);
}

void OvQMacroRefTaskData::handleTaskParamsChanged()
{
  emit taskParamsChanged();
}

void OvQMacroRefTaskData::handleTaskAdded(const QString &listName, int, const QString &taskName,
                                          int taskIndex)
{
  // The reference's own arrival in its master's list is not news to the
  // receivers of the reference.
  OvQMacroTaskData *master = myRefTask.load();
  // A negative position cannot be looked up in the list, so such a notice is passed on without the
  // test.
  if (master != nullptr && taskIndex >= 0)
  {
    OvQTaskListData *list = master->taskList(0);
    if (list != nullptr && list->taskAt(taskIndex) == this)
      return;
  }
  // The list number is sent as 0 whatever the master reported, and dataChanged follows for
  // receivers that watch only for changes in general.
  emit taskAdded(listName, 0, taskName, taskIndex);
  emit dataChanged();
}

// Passes the notice on with list number 0, as handleTaskAdded() does, but without testing whether
// the task concerned is this reference.
void OvQMacroRefTaskData::handleAboutToRemoveTask(const QString &listName, int,
                                                  const QString &taskName, int taskIndex)
{
  emit aboutToRemoveTask(listName, 0, taskName, taskIndex);
  emit dataChanged();
}

void OvQMacroRefTaskData::handleTaskDataDestroyed()
{
  lock("OvQMacroRefTaskData::handleTaskDataDestroyed()");
  // Reached from QObject's destructor too, when the master is no longer
  // whole: only the pointer is dropped, nothing is asked of the master.
  if (sender() == nullptr || sender() == myRefTask.load())
    myRefTask = nullptr;
  unlock("OvQMacroRefTaskData::handleTaskDataDestroyed()");
}
