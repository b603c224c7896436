// The map's objects (goals, docks, forbidden lines and areas, data lines and
// the other drawing types) and the object tasks that stand for them in the
// special list and the goals list.

#include "OvQMapData.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMapDataImpl.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QThread>
#include <QVariant>

namespace
{
const char *const GOAL_TYPE = "Goal";
const char *const DATA_POINT_TYPE = "DataPoint";

std::string typeKey(const QString &type)
{
  std::string key;
  OvQ::toText(&key, type);
  return key;
}

bool isGoalType(const QString &type, const QString &parentType)
{
  return type == QLatin1String(GOAL_TYPE) || parentType == QLatin1String(GOAL_TYPE);
}

bool hasParams(OvQCoordDataSubject *object)
{
  std::list<OvConfigArg> *params = object->params();
  return params != nullptr && !params->empty();
}

/// The object a task of the special or goals list stands for, or null for a
/// task that is no coordinate task or is unbound.
OvQCoordDataSubject *boundObject(OvQTaskData *task)
{
  OvQCoordTaskData *coordTask = dynamic_cast<OvQCoordTaskData *>(task);
  return coordTask != nullptr ? coordTask->coordData() : nullptr;
}

/// Takes the object out of the list; whether it was there.
bool removeFromList(QList<OvQCoordDataSubject *> *list, OvQCoordDataSubject *object)
{
  return list != nullptr && list->removeOne(object);
}

QList<OvQCoordDataSubject *> *listOf(OvQMapDataImpl::ObjectMap &map, const QString &type,
                                     bool create)
{
  const std::string key = typeKey(type);
  auto found = map.find(key);
  if (found != map.end())
    return found->second;
  if (!create)
    return nullptr;
  QList<OvQCoordDataSubject *> *list = new QList<OvQCoordDataSubject *>();
  map[key] = list;
  return list;
}
} // namespace

// ---- adding, taking and retyping ----------------------------------------------

bool OvQMapData::addObject(const QString &type, OvQCoordDataSubject *object, bool emitSignal,
                           bool active)
{
  if (!OVQ_ASSERT((object != NULL) && (!OvQ::isStringEmpty(type))))
    return false;

  lock("OvQMapData::addObject()");
  if (object->type() != type)
  {
    object->setType(type);
    updateObjectTaskLists(object, emitSignal, true);
  }

  listOf(active ? myImpl->myActiveObjectMap : myImpl->myInactiveObjectMap, type, true)
      ->append(object);
  if (object->parent() != this)
  {
    // Qt parents and children must share their thread: an object made on
    // the loading thread joins the map data's.
    if (object->parent() == nullptr && object->thread() != thread() &&
        object->thread() == QThread::currentThread())
      object->moveToThread(thread());
    object->setParent(this);
  }

  if (isDataLineType(type))
  {
    adjustDataLineCount(typeKey(type).c_str(), 1);
  }
  else
  {
    if (active)
      setEdited(MAP_OBJECT_DATA, true);
    if (object->taskListCount() > 0)
      addObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
  }
  if (hasParams(object))
    setEdited(VIVAZ_INFO_DATA, true);

  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_OBJECT_ADDED, new QVariant(type),
                                             new QVariant(object->uniqueId())));
  unlock("OvQMapData::addObject()");
  return true;
}

bool OvQMapData::addObject(OvQCoordDataSubject *object, bool active)
{
  if (object == nullptr)
    return addObject(QString(), object, true, active);
  QString type = object->type();
  // Objects made outside a map file may come without a type of their own.
  if (type.isEmpty())
    type = QStringLiteral("Object");
  return addObject(type, object, true, active);
}

bool OvQMapData::takeObject(OvQCoordDataSubject *object, bool emitSignal)
{
  if (!OVQ_ASSERT(object != NULL))
    return false;

  lock("OvQMapData::takeObject()");
  const QString type = object->type();
  if (!removeFromList(listOf(myImpl->myActiveObjectMap, type, false), object))
  {
    unlock("OvQMapData::takeObject()");
    return false;
  }
  // The caller owns the object from now on.
  object->setParent(nullptr);

  if (isDataLineType(type))
  {
    adjustDataLineCount(typeKey(type).c_str(), -1);
  }
  else
  {
    setEdited(MAP_OBJECT_DATA, true);
    if (object->taskListCount() > 0)
      removeObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
    if (hasParams(object))
      setEdited(VIVAZ_INFO_DATA, true);
  }

  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_OBJECT_REMOVED, new QVariant(type),
                                             new QVariant(object->uniqueId())));
  unlock("OvQMapData::takeObject()");
  return true;
}

bool OvQMapData::changeObject(const QString &newType, const QString &oldType,
                              OvQCoordDataSubject *object, bool emitSignal)
{
  if (!OVQ_ASSERT((!OvQ::isStringEmpty(newType)) && (!OvQ::isStringEmpty(oldType)) &&
                  (object != NULL)))
    return false;

  lock("OvQMapData::changeObject()");
  const bool typeChanged = newType != oldType;
  updateObjectTaskLists(object, emitSignal, typeChanged);
  if (!typeChanged)
  {
    unlock("OvQMapData::changeObject()");
    return true;
  }

  bool result = false;
  if (removeFromList(listOf(myImpl->myActiveObjectMap, oldType, false), object))
  {
    QList<OvQCoordDataSubject *> *newList = listOf(myImpl->myActiveObjectMap, newType, true);
    setTypeEdited(oldType, true);
    setTypeEdited(newType, true);
    if (isDataLineType(oldType))
      adjustDataLineCount(typeKey(oldType).c_str(), -1);
    if (isDataLineType(newType))
      adjustDataLineCount(typeKey(newType).c_str(), 1);
    newList->append(object);
    result = true;
  }
  if (hasParams(object))
    setEdited(VIVAZ_INFO_DATA, true);
  unlock("OvQMapData::changeObject()");
  return result;
}

// ---- looking objects up -------------------------------------------------------

int OvQMapData::objects(const QString &type, QList<OvQCoordDataSubject *> &list)
{
  int result = 0;
  lock("OvQMapData::objects()");
  if (QList<OvQCoordDataSubject *> *found = listOf(myImpl->myActiveObjectMap, type, false))
  {
    list = *found;
    result = static_cast<int>(list.size());
  }
  unlock("OvQMapData::objects()");
  return result;
}

QList<OvQCoordDataSubject *> OvQMapData::objects(const QString &type, bool active)
{
  QList<OvQCoordDataSubject *> result;
  lock("OvQMapData::objects()");
  if (QList<OvQCoordDataSubject *> *found =
          listOf(active ? myImpl->myActiveObjectMap : myImpl->myInactiveObjectMap, type, false))
    result = *found;
  unlock("OvQMapData::objects()");
  return result;
}

OvQCoordDataSubject *OvQMapData::findObject(const QString &type, int uniqueId)
{
  OvQCoordDataSubject *result = nullptr;
  lock("OvQMapData::findObject()");
  if (QList<OvQCoordDataSubject *> *found = listOf(myImpl->myActiveObjectMap, type, false))
  {
    for (OvQCoordDataSubject *object : *found)
    {
      if (object->uniqueId() == uniqueId)
      {
        result = object;
        break;
      }
    }
  }
  unlock("OvQMapData::findObject()");
  return result;
}

OvQCoordDataSubject *OvQMapData::findObject(const QString &name, bool active)
{
  if (OvQ::isStringEmpty(name))
    return nullptr;

  const QString wanted = name.toLower();
  OvQCoordDataSubject *result = nullptr;
  lock("OvQMapData::findObject()");
  OvQMapDataImpl::ObjectMap &map = active ? myImpl->myActiveObjectMap : myImpl->myInactiveObjectMap;
  for (auto entry = map.begin(); entry != map.end() && result == nullptr; ++entry)
  {
    const QString type = QString::fromLatin1(entry->first.c_str());
    // Scan lines and points carry no names a user could choose.
    if (type == QLatin1String(DATA_POINT_TYPE) || isDataLineType(type))
      continue;
    for (OvQCoordDataSubject *object : *entry->second)
    {
      if (object->name().toLower() == wanted)
      {
        result = object;
        break;
      }
    }
  }
  unlock("OvQMapData::findObject()");
  return result;
}

bool OvQMapData::isNameExists(const QString &name, OvQCoordDataSubject *exceptObject,
                              OvQTaskData *exceptTask, QString &usedBy)
{
  usedBy = QLatin1String("");
  bool found = false;
  bool excepted = false;

  lock("OvQMapData::isNameExists()");
  for (bool active : {true, false})
  {
    OvQCoordDataSubject *object = findObject(name, active);
    if (object == nullptr)
      continue;
    found = true;
    if (object == exceptObject)
      excepted = true;
    else
      usedBy = myPrototypeMgr.toDisplay(object->type());
  }

  if (!found)
  {
    for (int i = 0; i < TASK_LIST_COUNT; ++i)
    {
      OvQTaskListData *list = taskList(i);
      OvQTaskData *task = list != nullptr ? list->find(name, false) : nullptr;
      if (task == nullptr)
        continue;
      found = true;
      if (task == exceptTask)
        excepted = true;
      usedBy = list->itemLabel();
      break;
    }
  }
  unlock("OvQMapData::isNameExists()");
  return found && !excepted;
}

// ---- object tasks -------------------------------------------------------------

void OvQMapData::addObjectTask(const QString &type, const QString &parentType,
                               OvQCoordDataSubject *object, bool emitSignal)
{
  if (!OVQ_ASSERT(object != NULL))
    return;

  lock("OvQMapData::addObjectTask()");
  const bool hidden = myPrototypeMgr.visibility(type) == OvQMapPrototypeMgr::ALWAYS_OFF;
  OvQTaskListData *list = nullptr;
  OvQCoordTaskData *task = nullptr;
  bool added = false;

  if (isGoalType(type, parentType))
  {
    list = taskList(GOAL_TASK_LIST);
    OvQTaskData *master = qobject_cast<OvQTaskData *>(myImpl->myMasterGoalTaskPtr.data());
    if (master != nullptr)
    {
      OvQTaskData *clone = master->clone();
      OvQGoalTaskData *goalTask = dynamic_cast<OvQGoalTaskData *>(clone);
      if (goalTask != nullptr)
      {
        goalTask->setCoordData(object);
        task = goalTask;
      }
      else
      {
        delete clone;
      }
    }
    if (task != nullptr)
      added = list->append(task, emitSignal);
  }
  else if (!object->name().isEmpty())
  {
    list = taskList(SPECIAL_TASK_LIST);
    task = new OvQCoordTaskData(object, this);
    const QString taskName = task->displayName();

    // Object tasks follow the two every-goal macros: first those of visible
    // types, then those of types never shown, each group sorted by name.
    int position = -1;
    const int count = list->count();
    for (int i = 2; i < count && position < 0; ++i)
    {
      OvQTaskData *entry = list->taskAt(i);
      OvQCoordDataSubject *entryObject = boundObject(entry);
      if (entryObject == nullptr)
        continue;
      const bool entryHidden =
          myPrototypeMgr.visibility(entryObject->type()) == OvQMapPrototypeMgr::ALWAYS_OFF;
      if (hidden && !entryHidden)
        continue;
      if (!hidden && entryHidden)
      {
        position = i;
        continue;
      }
      if (QString::localeAwareCompare(taskName, entry->displayName()) <= 0)
        position = i;
    }
    if (position < 0)
      added = list->append(task, emitSignal);
    else
      added = list->insert(position, task, emitSignal);
  }

  if (added)
  {
    setEdited(ROUTE_INFO_DATA, true);
  }
  else if (task != nullptr)
  {
    // Refused, mostly because the object has its task in the special list
    // already; the task never reached anyone.
    delete task;
  }
  unlock("OvQMapData::addObjectTask()");
}

void OvQMapData::removeObjectTask(const QString &type, const QString &parentType,
                                  OvQCoordDataSubject *object, bool emitSignal)
{
  lock("OvQMapData::removeObjectTask()");
  OvQTaskListData *list =
      taskList(isGoalType(type, parentType) ? GOAL_TASK_LIST : SPECIAL_TASK_LIST);
  OvQTaskData *task = nullptr;
  const int count = list != nullptr ? list->count() : 0;
  for (int i = 0; i < count && task == nullptr; ++i)
  {
    OvQTaskData *entry = list->taskAt(i);
    if (object != nullptr && boundObject(entry) == object)
      task = entry;
  }
  if (task != nullptr && list->remove(task, emitSignal))
  {
    // The list has given the task up and nobody else holds it.
    task->destroy();
    setEdited(ROUTE_INFO_DATA, true);
  }
  unlock("OvQMapData::removeObjectTask()");
}

void OvQMapData::updateObjectTaskLists(OvQCoordDataSubject *object, bool emitSignal,
                                       bool resetTaskInfo)
{
  if (!OVQ_ASSERT(object != NULL))
    return;

  OvQCoordDataSubject *prototype = myPrototypeMgr.subjectPrototype(object->type());
  if (prototype == nullptr)
    return;

  const bool hadTaskLists = object->taskListCount() > 0;
  if (resetTaskInfo)
  {
    object->setTaskListInfo(prototype->taskListCount(), prototype->taskListIds(),
                            prototype->taskListNames(), prototype->taskClasses());
    setEdited(ROUTE_INFO_DATA, true);
  }
  const bool hasTaskLists = object->taskListCount() > 0;

  if (hadTaskLists != hasTaskLists || !resetTaskInfo)
  {
    const QString type = object->type();
    if (hasTaskLists && !object->name().isEmpty())
      addObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
    else
      removeObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
  }
}
