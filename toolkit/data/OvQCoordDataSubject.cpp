/*
 * Holds a set of integer points with a type, name, description, parameters and optional task
 * lists, shared between threads under the subject's lock. Methods take the lock through
 * SubjectLocker, and the setters that announce a change close the locked scope before they notify
 * or emit. Task data sits in a TaskInfo that setTaskListInfo() or addReferencingTask() makes when
 * first needed, and taskList() creates the lists themselves on request. Names, descriptions and
 * parameters are brought into the form a map info line carries before they are stored, except for
 * parameters edited through params(), which are converted when the change is reported.
 */
#include "OvQCoordDataSubject.h"

#include "OvQAssert.h"
#include "OvQInfoLineText.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "OvConfigArg.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Radians per degree, as the headings have always been converted.
const double DEGREES_TO_RADIANS = 0.017453292519444445;

/// Length of the vector that transformHeading() maps; long enough that the
/// matrix's rounding does not matter.
const double HEADING_VECTOR_LENGTH = 250;

QString fromText(const std::string &text)
{
  return QString::fromLatin1(text.c_str());
}

std::string toText(const QString &text)
{
  std::string result;
  OvQ::toText(&result, text);
  return result;
}

/// Holds a subject's lock for a scope.
class SubjectLocker
{
public:
  // The destructor unlocks, so early returns release the lock too. Only the caller pointer is
  // kept, so the text must outlive the locker.
  SubjectLocker(OvQDataSubject *subject, const char *caller = nullptr)
    : mySubject(subject), myCaller(caller)
  {
    mySubject->lock(myCaller);
  }
  ~SubjectLocker() { mySubject->unlock(myCaller); }
  // A copy would unlock a second time for a single lock.
  SubjectLocker(const SubjectLocker &) = delete;
  SubjectLocker &operator=(const SubjectLocker &) = delete;

private:
  OvQDataSubject *mySubject;
  const char *myCaller;
};
}

// Atomic because subjects may be built on several threads at once; the counter only goes up, so an
// id is not handed out again when its subject dies.
std::atomic<int> OvQCoordDataSubject::ourNextUniqueId(0);
std::atomic<int> OvQCoordDataSubject::ourObjectCount(0);

OvQCoordDataSubject::OvQCoordDataSubject(int robotId, bool objectFlag, QObject *parent,
                                         const char *name, OvQDataProducer *producer,
                                         bool pausable)
  : OvQCoordDataSubject(0, robotId, objectFlag, parent, name, producer, pausable)
{
}

// A negative numPoints counts as 0, and the points start at (0, 0). The id is the counter's value
// before the increment, so the first subject gets 0 and the second 1.
OvQCoordDataSubject::OvQCoordDataSubject(int numPoints, int robotId, bool objectFlag,
                                         QObject *parent, const char *name,
                                         OvQDataProducer *producer, bool pausable)
  : OvQDataSubject(parent, name, producer, pausable),
    myUniqueId(ourNextUniqueId.fetch_add(1)),
    myRobotId(robotId),
    myObjectFlag(objectFlag),
    myPoints(numPoints > 0 ? numPoints : 0, QPoint(0, 0)),
    myTaskInfo(nullptr),
    myParams(nullptr),
    myParamsChanged(false)
{
  // The other constructor delegates to this one, so an object is counted once whichever is used.
  ++ourObjectCount;
}

OvQCoordDataSubject::~OvQCoordDataSubject()
{
  // The task lists themselves are Qt children and go with the QObject.
  delete myTaskInfo;
  myTaskInfo = nullptr;
  delete myParams;
  myParams = nullptr;
  --ourObjectCount;
}

// Needs no lock as long as the id is set only at construction and by copyDataTo(), on a target no
// other thread sees yet.
int OvQCoordDataSubject::robotId() const
{
  return myRobotId;
}

int OvQCoordDataSubject::uniqueId()
{
  SubjectLocker locker(this);
  return myUniqueId;
}

QString OvQCoordDataSubject::type()
{
  SubjectLocker locker(this);
  return fromText(myType);
}

QString OvQCoordDataSubject::name()
{
  SubjectLocker locker(this);
  return fromText(myName);
}

bool OvQCoordDataSubject::objectFlag()
{
  SubjectLocker locker(this);
  return myObjectFlag;
}

QString OvQCoordDataSubject::description()
{
  SubjectLocker locker(this);
  return fromText(myDescription);
}

// The result is a snapshot: later changes to the subject do not reach it.
QPolygon OvQCoordDataSubject::points()
{
  QPolygon result;
  getPoints(result);
  return result;
}

void OvQCoordDataSubject::getPoints(QPolygon &points)
{
  SubjectLocker locker(this);
  OvQ::toPointArray(&points, myPoints);
}

QPoint OvQCoordDataSubject::point(int index)
{
  SubjectLocker locker(this);
  // The assertion's result decides the branch, so a bad index yields (0, 0), the same value as a
  // real point at the origin.
  if (!OVQ_ASSERT((index >=0) && (index < (int) myPoints.size())))
    return QPoint(0, 0);
  return myPoints[index];
}

int OvQCoordDataSubject::numPoints()
{
  SubjectLocker locker(this);
  return (int) myPoints.size();
}

void OvQCoordDataSubject::setName(const QString &givenName)
{
  // Converted before the comparison because the converted form is what is stored; comparing the
  // given name would take a replaced character for a change on each call.
  const QString name = OvQInfoLineText::carriable(givenName, "Name");
  {
    SubjectLocker locker(this);
    if (fromText(myName) == name)
      return;
    myName = toText(name);
    // Task lists carry the subject's name. Those not made yet get it in taskList(), so only
    // existing ones are renamed, including any kept beyond the current count.
    if (myTaskInfo != nullptr) {
      for (OvQTaskListData *taskList : myTaskInfo->myTaskLists) {
        if (taskList != nullptr)
          taskList->setTaskListName(name);
      }
    }
  }
  internalNotifyDataChanged();
}

void OvQCoordDataSubject::setDescription(const QString &description)
{
  {
    SubjectLocker locker(this);
    // There is no test for an unchanged text here, unlike in setName(), so each call sends a
    // notice.
    myDescription = toText(OvQInfoLineText::carriable(description, "Description"));
  }
  internalNotifyDataChanged();
}

void OvQCoordDataSubject::translate(int dx, int dy)
{
  {
    SubjectLocker locker(this);
    for (QPoint &p : myPoints)
      p += QPoint(dx, dy);
  }
  internalNotifyDataChanged();
}

// Takes no lock, so the caller must keep other threads off the points, normally by holding the
// lock already. It emits dataChanged() directly, where translate() goes through
// internalNotifyDataChanged().
void OvQCoordDataSubject::translateUnlocked(int dx, int dy)
{
  for (QPoint &p : myPoints)
    p += QPoint(dx, dy);
  emit dataChanged();
}

void OvQCoordDataSubject::transform(const OvQWMatrix &matrix, bool notify)
{
  {
    SubjectLocker locker(this);
    for (QPoint &p : myPoints) {
      OvQ::DoublePoint mapped = matrix.map(OvQ::DoublePoint{(double) p.x(), (double) p.y()});
      // The casts cut toward zero, so 2.9 becomes 2 and -2.9 becomes -2; OvQWMatrix::mapPoints()
      // rounds instead.
      p = QPoint((int) mapped.x, (int) mapped.y);
    }
  }
  // With notify false the points change silently, and telling the listeners is left to the caller.
  if (notify)
    internalNotifyDataChanged();
}

OvQ::DoubleRect OvQCoordDataSubject::boundingRect()
{
  SubjectLocker locker(this);
  OvQ::DoubleRect rect;
  // Without points there is no first one to start from, so the rectangle is returned as it was
  // default-constructed.
  if (myPoints.empty())
    return rect;
  // Starting from the first point rather than from 0 keeps the origin out of the result: (5, 7)
  // and (9, 3) give left 5, top 3, right 9, bottom 7.
  int x1 = myPoints[0].x();
  int y1 = myPoints[0].y();
  int x2 = x1;
  int y2 = y1;
  for (const QPoint &p : myPoints) {
    x1 = std::min(x1, p.x());
    y1 = std::min(y1, p.y());
    x2 = std::max(x2, p.x());
    y2 = std::max(y2, p.y());
  }
  rect.left = x1;
  rect.top = y1;
  rect.right = x2;
  rect.bottom = y2;
  return rect;
}

// The shared counter does not move, so keeping ids distinct after this call is up to the caller.
void OvQCoordDataSubject::setUniqueId(int uniqueId)
{
  SubjectLocker locker(this);
  myUniqueId = uniqueId;
}

int OvQCoordDataSubject::taskListCount()
{
  SubjectLocker locker(this);
  return myTaskInfo != nullptr ? myTaskInfo->myTaskListCount : 0;
}

// Creates the list on the first request and returns the same one afterwards. Use isTaskListEmpty()
// to ask about a list without bringing it into being.
OvQTaskListData *OvQCoordDataSubject::taskList(int index)
{
  SubjectLocker locker(this);
  if (myTaskInfo == nullptr || index < 0 || index >= myTaskInfo->myTaskListCount)
    return nullptr;
  // A reference to the slot, so that the assignment below stores the new list in TaskInfo.
  OvQTaskListData *&taskList = myTaskInfo->myTaskLists[index];
  if (taskList == nullptr) {
    taskList = new OvQTaskListData(fromText(myName), 4, -1, this);
    OVQ_CHECK_PTR(taskList);
    taskList->setLabels(index < myTaskInfo->myTaskListLabels.size()
                            ? myTaskInfo->myTaskListLabels[index]
                            : QString(),
                        QString());
    taskList->setInitialized(true);
  }
  return taskList;
}

// An index out of range and a list not made yet both count as empty.
bool OvQCoordDataSubject::isTaskListEmpty(int index)
{
  SubjectLocker locker(this);
  if (myTaskInfo == nullptr || index < 0 || index >= myTaskInfo->myTaskListCount)
    return true;
  OvQTaskListData *taskList = myTaskInfo->myTaskLists[index];
  return taskList == nullptr || taskList->isEmpty();
}

bool OvQCoordDataSubject::isTaskAllowed(OvQTaskData *task)
{
  SubjectLocker locker(this);
  if (task == nullptr || myTaskInfo == nullptr || myTaskInfo->myTaskListCount == 0)
    return false;
  // An empty class list means no restriction, not that nothing is accepted.
  if (myTaskInfo->myTaskClasses.isEmpty())
    return true;
  std::vector<OvQTaskData *> visited;
  return isTaskAllowedWalk(task, visited);
}

// A task with lists of its own is judged by its children alone: its own classes are not looked at,
// and it passes if the lists are empty. With only "Goal" accepted, a macro holding a "Goal" and a
// "Wait" task passes the first, fails on the second and is refused as a whole. The visited list is
// shared by the whole walk, so it must start empty.
bool OvQCoordDataSubject::isTaskAllowedWalk(OvQTaskData *task, std::vector<OvQTaskData *> &visited)
{
  // A task met again has either been judged already (a refusal would have
  // ended the walk) or is one of its own ancestors: either way it adds
  // nothing, and a macro that contains itself cannot recurse for ever.
  if (std::find(visited.begin(), visited.end(), task) != visited.end())
    return true;
  visited.push_back(task);

  int listCount = task->taskListCount();
  if (listCount > 0) {
    for (int i = 0; i < listCount; ++i) {
      OvQTaskListData *childTaskList = task->taskList(i);
      if (!OVQ_ASSERT(childTaskList != NULL))
        continue;
      int count = childTaskList->count();
      for (int j = 0; j < count; ++j) {
        OvQTaskData *childTask = childTaskList->taskAt(j);
        if (!OVQ_ASSERT(childTask != NULL))
          continue;
        if (!isTaskAllowedWalk(childTask, visited))
          return false;
      }
    }
    return true;
  }

  // A task without lists needs just one of its classes among the accepted ones.
  const QStringList classes = task->taskClasses();
  for (const QString &taskClass : classes) {
    if (myTaskInfo->myTaskClasses.contains(taskClass))
      return true;
  }
  return false;
}

QStringList OvQCoordDataSubject::acceptedTaskClasses()
{
  SubjectLocker locker(this);
  return myTaskInfo != nullptr ? myTaskInfo->myTaskClasses : QStringList();
}

QList<OvQTaskData *> OvQCoordDataSubject::referencingTasks()
{
  SubjectLocker locker(this);
  // Copied so that the caller can walk it without the lock. The pointers are not owned by the
  // copy, and a task removed later still stands in it.
  QList<OvQTaskData *> result;
  if (myTaskInfo != nullptr) {
    for (OvQTaskData *task : myTaskInfo->myReferencingTasks)
      result.append(task);
  }
  return result;
}

// Hands out the live list without locking, or null when there is none. The pointer is good only
// until setParams() or the destructor deletes the list. After editing values in place, call
// notifyParamsChanged() or setParamsChanged(true), which bring them into carriable form.
std::list<OvConfigArg> *OvQCoordDataSubject::params()
{
  return myParams;
}

bool OvQCoordDataSubject::isParamsChanged()
{
  SubjectLocker locker(this);
  return myParamsChanged;
}

// The argument is unused and myParamsChanged stays as it is; setParamsChanged() is what sets that
// flag.
void OvQCoordDataSubject::notifyParamsChanged(bool)
{
  keepParamsCarriable();
  internalNotifyDataChanged();
}

void OvQCoordDataSubject::setParamsChanged(bool changed)
{
  // Called before the locker below because keepParamsCarriable() takes the lock itself.
  if (changed)
    keepParamsCarriable();
  SubjectLocker locker(this);
  myParamsChanged = changed;
}

void OvQCoordDataSubject::keepParamsCarriable()
{
  // Values changed in place, through params(), are held from now on in the
  // form a map info line carries, as those set through addParam are.
  SubjectLocker locker(this);
  if (myParams == nullptr)
    return;
  for (OvConfigArg &param : *myParams)
    OvQInfoLineText::makeCarriable(&param);
}

bool OvQCoordDataSubject::addParam(const OvConfigArg &arg)
{
  // What the map's info lines cannot carry is replaced before it is stored.
  OvConfigArg carried(arg);
  OvQInfoLineText::makeCarriable(&carried);
  SubjectLocker locker(this);
  if (myParams == nullptr)
    myParams = new std::list<OvConfigArg>();
  // Appended without a look for the same name, so duplicates can occur; findParam() then returns
  // the earliest match. No notice is sent from here.
  myParams->push_back(carried);
  return true;
}

// Both the type and the name must match, the name without regard to case, so "speed" finds
// "Speed". A parameter with a null name is compared as an empty one. arg is written only on a
// match and may be null when just the presence matters.
bool OvQCoordDataSubject::findParam(const QString &name, int type, OvConfigArg *arg)
{
  SubjectLocker locker(this);
  if (myParams == nullptr)
    return false;
  for (const OvConfigArg &param : *myParams) {
    if ((int) param.getType() != type)
      continue;
    const char *paramName = param.getName();
    if (QString::fromLatin1(paramName != nullptr ? paramName : "")
            .compare(name, Qt::CaseInsensitive) != 0)
      continue;
    if (arg != nullptr)
      *arg = param;
    return true;
  }
  return false;
}

bool OvQCoordDataSubject::setParams(const std::list<OvConfigArg> *params)
{
  // The copy is finished before the old list is deleted, so the pointer from params() may be
  // passed back in. Building it outside the lock also keeps the locked part down to the exchange.
  // Null leaves the subject without parameters.
  std::list<OvConfigArg> *carried = nullptr;
  if (params != nullptr)
  {
    carried = new std::list<OvConfigArg>(*params);
    for (OvConfigArg &param : *carried)
      OvQInfoLineText::makeCarriable(&param);
  }
  {
    SubjectLocker locker(this);
    delete myParams;
    myParams = carried;
  }
  // A subject still being set up is not announced; listeners hear of resets only once it is
  // initialized.
  if (isInitialized())
    emit paramsReset();
  return true;
}

void OvQCoordDataSubject::setObjectFlag(bool objectFlag)
{
  SubjectLocker locker(this);
  myObjectFlag = objectFlag;
}

void OvQCoordDataSubject::addReferencingTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return;
  SubjectLocker locker(this);
  if (myTaskInfo == nullptr)
    myTaskInfo = new TaskInfo();
  // The same task may be entered more than once. removeReferencingTask() erases one entry per
  // call, so each addition needs its own removal.
  myTaskInfo->myReferencingTasks.push_back(task);
}

void OvQCoordDataSubject::removeReferencingTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return;
  SubjectLocker locker(this);
  if (!OVQ_ASSERT(myTaskInfo != NULL))
    return;
  std::vector<OvQTaskData *> &tasks = myTaskInfo->myReferencingTasks;
  auto found = std::find(tasks.begin(), tasks.end(), task);
  // A task that was not entered is ignored; only a missing TaskInfo trips the assertion above.
  if (found != tasks.end())
    tasks.erase(found);
}

// Supplies the name copyDataTo() gives the copy; here it is the source's own.
QString OvQCoordDataSubject::copyName(const QString &name)
{
  return name;
}

void OvQCoordDataSubject::copyDataTo(OvQCoordDataSubject *target)
{
  if (!OVQ_ASSERT(target != NULL))
    return;

  // Locked by hand under a label, so a return added below has to call unlock() with the same label
  // first.
  lock("OvQCoordDataSubject::copyDataTo()");
  // The target is a new object that no other thread sees yet: its fields are
  // written directly, without its setters and their notices.
  target->myRobotId = myRobotId;
  // The unique id is left out on purpose of identity: the target keeps the one drawn by its own
  // constructor.
  target->myType = myType;
  target->myName = toText(copyName(fromText(myName)));
  target->myObjectFlag = myObjectFlag;
  target->myDescription = myDescription;
  target->myPoints = myPoints;

  if (myTaskInfo != nullptr) {
    // Goes through the setter because that creates the target's TaskInfo and sizes its list slots.
    target->setTaskListInfo(myTaskInfo->myTaskListCount, myTaskInfo->myTaskListIds,
                            myTaskInfo->myTaskListLabels, myTaskInfo->myTaskClasses);
    // A source TaskInfo with no lists and no classes, holding only referencing tasks, does not
    // make one in a fresh target. Those tasks are not copied, as they refer to the source.
    if (target->myTaskInfo != nullptr) {
      if (!OVQ_ASSERT(myTaskInfo->myTaskListCount == target->myTaskInfo->myTaskListCount)) {
        unlock("OvQCoordDataSubject::copyDataTo()");
        return;
      }
      for (int i = 0; i < myTaskInfo->myTaskListCount; ++i) {
        OvQTaskListData *source = myTaskInfo->myTaskLists[i];
        OvQTaskListData *copy = nullptr;
        if (source != nullptr) {
          // Reparenting makes the target delete the clone as its Qt child. A slot the source never
          // filled stays null, and the target's taskList() fills it on request.
          copy = source->clone();
          if (copy != nullptr)
            copy->setParent(target);
        }
        target->myTaskInfo->myTaskLists[i] = copy;
      }
    }
  }

  // Each subject deletes its own parameter list, so the target needs a separate copy and not the
  // pointer.
  delete target->myParams;
  target->myParams = nullptr;
  if (myParams != nullptr)
    target->myParams = new std::list<OvConfigArg>(*myParams);

  unlock("OvQCoordDataSubject::copyDataTo()");
  // Comes last because setTaskListInfo() emits taskListsReset() on an initialized subject, and a
  // half-copied target should not be announced.
  target->setInitialized(true);
}

bool OvQCoordDataSubject::setTaskListInfo(int taskListCount, const QStringList &taskListIds,
                                          const QStringList &taskListNames,
                                          const QStringList &taskClasses)
{
  // Ids and names need one entry per list: a count of 2 with two ids and one name is refused and
  // nothing changes. The classes may be of any number, since they apply to the lists together.
  if (taskListCount < 0 || taskListCount != taskListIds.size() ||
      taskListCount != taskListNames.size())
    return false;

  {
    SubjectLocker locker(this);
    if (myTaskInfo != nullptr) {
      int oldCount = myTaskInfo->myTaskListCount;
      myTaskInfo->myTaskListCount = taskListCount;
      myTaskInfo->myTaskListIds = taskListIds;
      myTaskInfo->myTaskListLabels = taskListNames;
      myTaskInfo->myTaskClasses = taskClasses;
      // Lists beyond a smaller count stay where they are, so that growing
      // again finds them.
      if ((int) myTaskInfo->myTaskLists.size() < taskListCount)
        myTaskInfo->myTaskLists.resize(taskListCount, nullptr);
      // Going from 3 lists to 2 relabels lists 0 and 1. A list not made yet takes its label from
      // the stored names in taskList().
      int relabelCount = std::min(oldCount, taskListCount);
      for (int i = 0; i < relabelCount; ++i) {
        OvQTaskListData *taskList = myTaskInfo->myTaskLists[i];
        if (taskList != nullptr)
          taskList->setLabels(taskListNames[i], QString());
      }
    }
    else if (taskListCount > 0 || !taskClasses.isEmpty()) {
      // Zero lists and no classes leave the pointer null, which the readers treat as no task lists
      // at all.
      myTaskInfo = new TaskInfo();
      myTaskInfo->myTaskListCount = taskListCount;
      myTaskInfo->myTaskListIds = taskListIds;
      myTaskInfo->myTaskListLabels = taskListNames;
      myTaskInfo->myTaskClasses = taskClasses;
      myTaskInfo->myTaskLists.assign(taskListCount, nullptr);
    }
  }

  if (isInitialized())
    emit taskListsReset();
  return true;
}

void OvQCoordDataSubject::setType(const QString &type)
{
  {
    SubjectLocker locker(this);
    // Setting the same type again sends no notice.
    if (fromText(myType) == type)
      return;
    myType = toText(type);
  }
  internalNotifyDataChanged();
}

int OvQCoordDataSubject::taskListIndex(const QString &id)
{
  SubjectLocker locker(this);
  if (myTaskInfo == nullptr)
    return -1;
  // An unknown id also gives -1, which taskList() and isTaskListEmpty() accept as out of range. Of
  // equal ids the first is found.
  return myTaskInfo->myTaskListIds.indexOf(id);
}

QString OvQCoordDataSubject::taskListId(int index)
{
  SubjectLocker locker(this);
  if (myTaskInfo == nullptr || index < 0 || index >= myTaskInfo->myTaskListIds.size())
    return QString();
  return myTaskInfo->myTaskListIds[index];
}

QStringList OvQCoordDataSubject::taskListIds()
{
  SubjectLocker locker(this);
  return myTaskInfo != nullptr ? myTaskInfo->myTaskListIds : QStringList();
}

QStringList OvQCoordDataSubject::taskListNames()
{
  SubjectLocker locker(this);
  return myTaskInfo != nullptr ? myTaskInfo->myTaskListLabels : QStringList();
}

QStringList OvQCoordDataSubject::taskClasses()
{
  SubjectLocker locker(this);
  return myTaskInfo != nullptr ? myTaskInfo->myTaskClasses : QStringList();
}

bool OvQCoordDataSubject::setTaskClasses(const QStringList &taskClasses)
{
  SubjectLocker locker(this);
  // The classes live in TaskInfo, so this fails until setTaskListInfo() or addReferencingTask()
  // has made one. It sends no signal, and tasks already in the lists are not judged again.
  if (myTaskInfo == nullptr)
    return false;
  myTaskInfo->myTaskClasses = taskClasses;
  return true;
}

// Turns a heading in degrees by mapping a vector that points along it and measuring the result.
// With m11 = 1 and m22 = -1, heading 30 gives the tip (216.5, 125), mapped to (216.5, -125), hence
// -30. Computed results lie between -90 and 270, so compare headings with that in mind; an input
// returned unchanged keeps its own range.
double OvQCoordDataSubject::transformHeading(double heading, const OvQWMatrix &matrix)
{
  // Translation does not turn anything.
  if (matrix.m11() == 1 && matrix.m22() == 1 && matrix.m12() == 0 && matrix.m21() == 0)
    return heading;

  double angle = heading * DEGREES_TO_RADIANS;
  // Subtracting the mapped origin from the mapped tip cancels the matrix's translation and leaves
  // only the turned vector.
  OvQ::DoublePoint origin = matrix.map(OvQ::DoublePoint{0, 0});
  OvQ::DoublePoint tip = matrix.map(OvQ::DoublePoint{HEADING_VECTOR_LENGTH * std::cos(angle),
                                                     HEADING_VECTOR_LENGTH * std::sin(angle)});
  double dx = tip.x - origin.x;
  double dy = tip.y - origin.y;
  if (dx != 0) {
    // atan() cannot tell opposite directions apart: dx = -1, dy = -1 gives 45 like dx = 1, dy = 1,
    // and adding 180 for the negative dx makes it 225.
    double result = std::atan(dy / dx) / DEGREES_TO_RADIANS;
    if (dx < 0)
      result += 180;
    return result;
  }
  // A vertical vector has no quotient dy / dx, so its two directions are answered directly.
  if (dy > 0)
    return 90;
  if (dy < 0)
    return 270;
  // The matrix has shrunk the vector to nothing, so there is no direction to measure and the
  // heading is kept.
  return heading;
}

void OvQCoordDataSubject::printObjectCount()
{
  qWarning("OvQCoordDataSubject current object count = %i", ourObjectCount.load());
}

int OvQCoordDataSubject::objectCount()
{
  // Read without a lock; the number may be out of date by the time it is used if other threads
  // create or destroy subjects.
  return ourObjectCount.load();
}
