// The map's objects (goals, docks, forbidden lines and areas, data lines and
// the other drawing types) and the object tasks that stand for them in the
// special list and the goals list.

#include "OvQMapData.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQLineData.h"
#include "OvQMapDataImpl.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QThread>
#include <QVariant>

#include <algorithm>

namespace
{
const char *const GOAL_TYPE = "Goal";
const char *const DATA_POINT_TYPE = "DataPoint";

// Keys keep the letter case of the type, and the maps of objects and line stores compare them
// exactly, so "Goal" and "goal" would be two entries. Only the scan map ignores case.
std::string typeKey(const QString &type)
{
  std::string key;
  OvQ::toText(&key, type);
  return key;
}

// Only the direct parent type is looked at. The answer picks the goals list or the special list,
// so adding and removing an object's task must both ask here to reach the same list.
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
  // The cast also yields null for a null task, so callers may pass whatever taskAt() gave them.
  OvQCoordTaskData *coordTask = dynamic_cast<OvQCoordTaskData *>(task);
  return coordTask != nullptr ? coordTask->coordData() : nullptr;
}

/// Takes the object out of the list; whether it was there.
bool removeFromList(QList<OvQCoordDataSubject *> *list, OvQCoordDataSubject *object)
{
  return list != nullptr && list->removeOne(object);
}

// Lookups pass create as false and so never leave empty entries behind. A list that exists stays
// in the map after its last object is taken, so a found list may still be empty. Callers hold the
// lock, as the returned pointer leads into shared state.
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
  // The type must be set before the task lists are updated, because updateObjectTaskLists() finds
  // the prototype through the object's own type. An object that already has this type keeps its
  // task list setup as it is.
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
    // As a Qt child the object is deleted with the map data, unless takeObject() clears the parent
    // first.
    object->setParent(this);
  }

  if (isDataLineType(type))
  {
    adjustDataLineCount(typeKey(type).c_str(), 1);
  }
  else
  {
    // Data lines never get here. An inactive object does not mark the map objects edited, yet it
    // still gets its object task when its type has task lists.
    if (active)
      setEdited(MAP_OBJECT_DATA, true);
    if (object->taskListCount() > 0)
      addObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
  }
  if (hasParams(object))
    setEdited(VIVAZ_INFO_DATA, true);

  // The notice carries the type and id rather than the pointer, since it is delivered later. The
  // object may have been taken out by then, so a receiver that looks it up with findObject() must
  // accept null.
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_OBJECT_ADDED, new QVariant(type),
                                             new QVariant(object->uniqueId())));
  unlock("OvQMapData::addObject()");
  return true;
}

bool OvQMapData::addObject(OvQCoordDataSubject *object, bool active)
{
  // Null is passed on so that the assertion in the other overload reports it and gives false.
  if (object == nullptr)
    return addObject(QString(), object, true, active);
  // For an object with an empty type, the other overload sees that "Object" differs from it, sets
  // the type on the object and updates its task lists from the prototype of "Object".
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
  // The object is searched under its current type, first among the listed objects and then among
  // the compact lines. Inactive objects are not searched: for them the result is false and nothing
  // changes.
  if (!removeFromList(listOf(myImpl->myActiveObjectMap, type, false), object) &&
      !removeFromLineStore(type, object))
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
  // With equal types nothing moves between lists, but this call still refreshes the object's task:
  // it is added when the object has a name and removed when the name is empty. That makes a call
  // with the same type twice useful after a rename.
  updateObjectTaskLists(object, emitSignal, typeChanged);
  if (!typeChanged)
  {
    unlock("OvQMapData::changeObject()");
    return true;
  }

  bool result = false;
  // The object already carries its new type, so only oldType can tell where it is filed. A compact
  // line that is retyped leaves its position removed and goes on as a listed object of the new
  // type.
  if (removeFromList(listOf(myImpl->myActiveObjectMap, oldType, false), object) ||
      removeFromLineStore(oldType, object))
  {
    QList<OvQCoordDataSubject *> *newList = listOf(myImpl->myActiveObjectMap, newType, true);
    setTypeEdited(oldType, true);
    setTypeEdited(newType, true);
    // The two counts are changed independently, because only one of the types may be a data-line
    // type. Turning a data line into another kind of object lowers the old scan's count by one and
    // raises none.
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
  OvQMapDataLineStore *store = lineStore(type);
  QList<OvQCoordDataSubject *> *found = listOf(myImpl->myActiveObjectMap, type, false);
  // When the type has neither compact lines nor a list, the caller's list is left untouched and
  // the result is 0; otherwise its contents are replaced. The nested objects() call takes the lock
  // again, which the recursive mutex allows.
  if (store != nullptr || found != nullptr)
  {
    list = objects(type, true);
    result = static_cast<int>(list.size());
  }
  unlock("OvQMapData::objects()");
  return result;
}

QList<OvQCoordDataSubject *> OvQMapData::objects(const QString &type, bool active)
{
  QList<OvQCoordDataSubject *> result;
  lock("OvQMapData::objects()");
  if (active)
  {
    // The compact lines come first; handing them out makes their objects.
    if (OvQMapDataLineStore *store = lineStore(type))
    {
      // Removed positions yield null and are skipped, so an index into the result is not a line
      // position. With five lines and position 1 removed, the result starts with four objects, and
      // its index 1 is the line at position 2.
      const int count = static_cast<int>(store->myLines.size());
      result.reserve(count - store->myRemovedCount);
      for (int i = 0; i < count; ++i)
        if (OvQLineData *subject = makeDataLineSubject(store, i))
          result.append(subject);
    }
  }
  if (QList<OvQCoordDataSubject *> *found =
          listOf(active ? myImpl->myActiveObjectMap : myImpl->myInactiveObjectMap, type, false))
    result.append(*found);
  unlock("OvQMapData::objects()");
  return result;
}

OvQCoordDataSubject *OvQMapData::findObject(const QString &type, int uniqueId)
{
  OvQCoordDataSubject *result = nullptr;
  lock("OvQMapData::findObject()");
  // A compact line without its object has no id yet: only made ones count.
  if (OvQMapDataLineStore *store = lineStore(type))
  {
    // Walking the made positions avoids a pass over every line of a large map. A position stays in
    // myMade after its line is taken out, and its subject is then null, hence the check below.
    for (int index : store->myMade)
    {
      OvQLineData *subject = store->subjectAt(static_cast<size_t>(index));
      if (subject != nullptr && subject->uniqueId() == uniqueId)
      {
        result = subject;
        break;
      }
    }
  }
  QList<OvQCoordDataSubject *> *found = listOf(myImpl->myActiveObjectMap, type, false);
  if (result == nullptr && found != nullptr)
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
  // Unnamed objects would otherwise all match an empty name.
  if (OvQ::isStringEmpty(name))
    return nullptr;

  const QString wanted = name.toLower();
  OvQCoordDataSubject *result = nullptr;
  lock("OvQMapData::findObject()");
  OvQMapDataImpl::ObjectMap &map = active ? myImpl->myActiveObjectMap : myImpl->myInactiveObjectMap;
  // Types are visited in the order of their keys, and the first match ends the search. If a "Dock"
  // and a "Goal" share a name, the "Dock" is found.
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
  // The text is meaningful only when the result is true: a name held by exceptTask gives false but
  // still fills in the list's label.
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

  // Tasks are consulted only when no object has the name, and the first list that knows it
  // decides. Going through taskList() makes any list that does not exist yet.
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

// ---- compact data lines ---------------------------------------------------------

OvQMapDataLineStore *OvQMapData::lineStore(const QString &type)
{
  // Maps without compact lines skip the key conversion. Otherwise the returned pointer stays valid
  // while stores for further types are added, since std::map does not move its elements.
  if (myImpl->myLineStores.empty())
    return nullptr;
  auto found = myImpl->myLineStores.find(typeKey(type));
  return found == myImpl->myLineStores.end() ? nullptr : &found->second;
}

OvQLineData *OvQMapData::makeDataLineSubject(OvQMapDataLineStore *store, int index)
{
  // A null store is accepted, so callers can pass the result of lineStore() straight in. With
  // three lines, positions 0 to 2 are valid and 3 gives null.
  if (store == nullptr || index < 0 || static_cast<size_t>(index) >= store->myLines.size() ||
      store->isRemoved(static_cast<size_t>(index)))
    return nullptr;
  // The pointers are allocated for all lines at once, on the first request, so a type whose lines
  // nobody asks for costs only their ends.
  if (store->mySubjects.empty())
    store->mySubjects.assign(store->myLines.size(), nullptr);
  // This is a reference into the vector, so nothing below may resize mySubjects before the new
  // object is stored through it.
  OvQLineData *&slot = store->mySubjects[static_cast<size_t>(index)];
  if (slot != nullptr)
    return slot;
  const QLine &line = store->myLines[static_cast<size_t>(index)];
  auto *subject = new OvQLineData(line.p1(), line.p2(), 0, false);
  subject->setType(store->myType);
  // Qt parents and children share their thread.
  if (subject->thread() != thread())
    subject->moveToThread(thread());
  // The parent comes after the move, because Qt does not move an object that has a parent to
  // another thread.
  subject->setParent(this);
  slot = subject;
  // Positions are only ever appended here, never erased, which lets a reader of madeDataLines()
  // remember a count and continue from it.
  store->myMade.push_back(index);
  // One notice for all the objects made until it is delivered.
  if (!myImpl->myIsMadeNoticePending)
  {
    // Asking for a thousand lines in one objects() call therefore posts a single notice, and the
    // receiver fetches all the new positions with madeDataLines().
    myImpl->myIsMadeNoticePending = true;
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_DATA_LINES_MADE));
  }
  return subject;
}

bool OvQMapData::removeFromLineStore(const QString &type, OvQCoordDataSubject *object)
{
  OvQMapDataLineStore *store = lineStore(type);
  if (store == nullptr || object == nullptr)
    return false;
  // A line can only be taken out through its object, so the made positions are the only ones that
  // need searching.
  for (int index : store->myMade)
  {
    const size_t position = static_cast<size_t>(index);
    if (store->mySubjects[position] != object)
      continue;
    if (store->myRemoved.empty())
      store->myRemoved.assign(store->myLines.size(), false);
    // The mark is what keeps the position empty: with the subject cleared but no mark,
    // makeDataLineSubject() would make a fresh object for the line. Taking out position 1 of four
    // lines leaves dataLineCount() at 4 while objects() gives three.
    store->myRemoved[position] = true;
    store->mySubjects[position] = nullptr;
    store->myRemovedCount++;
    return true;
  }
  return false;
}

bool OvQMapData::addDataLine(const char *scanType, const QPoint &start, const QPoint &end)
{
  lock("OvQMapData::addDataLine()");
  const QString type = getDataLineType(scanType);
  bool result = false;
  if (type.isEmpty())
  {
    OvLog::log(OvLog::Normal, "OvQMapData::addDataLine() no data-line type for scan type %s",
               scanType != nullptr ? scanType : "");
  }
  else if (QList<OvQCoordDataSubject *> *listed = listOf(myImpl->myActiveObjectMap, type, false);
           listed != nullptr && !listed->isEmpty())
  {
    // Listed objects come after the compact lines: a line added after them
    // is listed too, so that the order stays the order of adding.
    auto *line = new OvQLineData(start, end, 0, false);
    line->setType(type);
    // The type was set above, so addObject() has no retyping to do. It can fail only in its
    // opening assertion, before it stores or adopts the line, so deleting the line here leaves no
    // stale pointer.
    result = addObject(type, line, false, true);
    if (!result)
      delete line;
  }
  else
  {
    const std::string key = typeKey(type);
    OvQMapDataLineStore &store = myImpl->myLineStores[key];
    store.myType = type;
    store.myLines.emplace_back(start, end);
    // Both side vectors are either empty or exactly as long as myLines. Growing them only once
    // they are in use keeps that rule, on which the direct indexing by position elsewhere depends.
    if (!store.mySubjects.empty())
      store.mySubjects.push_back(nullptr);
    if (!store.myRemoved.empty())
      store.myRemoved.push_back(false);
    adjustDataLineCount(key.c_str(), 1);
    result = true;
  }
  unlock("OvQMapData::addDataLine()");
  return result;
}

int OvQMapData::dataLineCount(const QString &type)
{
  lock("OvQMapData::dataLineCount()");
  OvQMapDataLineStore *store = lineStore(type);
  const int result = store != nullptr ? static_cast<int>(store->myLines.size()) : 0;
  unlock("OvQMapData::dataLineCount()");
  return result;
}

std::vector<QLine> OvQMapData::dataLines(const QString &type)
{
  std::vector<QLine> result;
  lock("OvQMapData::dataLines()");
  if (OvQMapDataLineStore *store = lineStore(type))
    result = store->myLines;
  unlock("OvQMapData::dataLines()");
  return result;
}

OvQLineData *OvQMapData::dataLineSubject(const QString &type, int index)
{
  lock("OvQMapData::dataLineSubject()");
  OvQLineData *result = makeDataLineSubject(lineStore(type), index);
  unlock("OvQMapData::dataLineSubject()");
  return result;
}

bool OvQMapData::isDataLineRemoved(const QString &type, int index)
{
  lock("OvQMapData::isDataLineRemoved()");
  OvQMapDataLineStore *store = lineStore(type);
  // An index out of range gives false as well, so false alone does not prove that a line exists
  // there.
  const bool result = store != nullptr && index >= 0 && store->isRemoved(static_cast<size_t>(index));
  unlock("OvQMapData::isDataLineRemoved()");
  return result;
}

int OvQMapData::madeDataLines(const QString &type, int from, std::vector<int> *indexes)
{
  lock("OvQMapData::madeDataLines()");
  int result = 0;
  if (OvQMapDataLineStore *store = lineStore(type))
  {
    result = static_cast<int>(store->myMade.size());
    // With five objects made, a from of 3 appends the last two positions and the result is 5,
    // which is the from for the next call. A negative from counts as 0. Positions of lines taken
    // out since are included.
    if (indexes != nullptr)
      for (int i = std::max(from, 0); i < result; ++i)
        indexes->push_back(store->myMade[static_cast<size_t>(i)]);
  }
  unlock("OvQMapData::madeDataLines()");
  return result;
}

OvQCoordDataSubject *OvQMapData::firstObject(const QString &type, bool active)
{
  OvQCoordDataSubject *result = nullptr;
  bool isFound = false;
  lock("OvQMapData::firstObject()");
  OvQMapDataLineStore *store = active ? lineStore(type) : nullptr;
  // Removed lines yield null and are passed over: with positions 0 and 1 removed, only the object
  // of position 2 is made. When every line is removed, the listed objects decide.
  for (int i = 0; store != nullptr && i < static_cast<int>(store->myLines.size()) && !isFound; ++i)
  {
    result = makeDataLineSubject(store, i);
    isFound = result != nullptr;
  }
  if (!isFound)
  {
    QList<OvQCoordDataSubject *> *found =
        listOf(active ? myImpl->myActiveObjectMap : myImpl->myInactiveObjectMap, type, false);
    if (found != nullptr && !found->isEmpty())
      result = found->first();
  }
  unlock("OvQMapData::firstObject()");
  return result;
}

QList<OvQCoordDataSubject *> OvQMapData::listedObjects(const QString &type)
{
  QList<OvQCoordDataSubject *> result;
  lock("OvQMapData::listedObjects()");
  if (QList<OvQCoordDataSubject *> *found = listOf(myImpl->myActiveObjectMap, type, false))
    result = *found;
  unlock("OvQMapData::listedObjects()");
  return result;
}

std::vector<QLine> OvQMapData::dataLineSegments(const QString &type)
{
  std::vector<QLine> result;
  lock("OvQMapData::dataLineSegments()");
  if (OvQMapDataLineStore *store = lineStore(type))
  {
    result.reserve(store->myLines.size());
    for (size_t i = 0; i < store->myLines.size(); ++i)
    {
      if (store->isRemoved(i))
        continue;
      // A made object may have been changed since loading, so its own ends count rather than the
      // stored ones, which stay as they were added.
      if (OvQLineData *subject = store->subjectAt(i))
        result.emplace_back(subject->startPoint(), subject->endPoint());
      else
        result.push_back(store->myLines[i]);
    }
  }
  if (QList<OvQCoordDataSubject *> *found = listOf(myImpl->myActiveObjectMap, type, false))
  {
    for (OvQCoordDataSubject *object : *found)
      if (OvQLineData *line = qobject_cast<OvQLineData *>(object))
        result.emplace_back(line->startPoint(), line->endPoint());
  }
  unlock("OvQMapData::dataLineSegments()");
  return result;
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
    // Without a master task, or when its clone is no goal task, the goal gets no task and nothing
    // is marked edited.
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
    // Take visible Bay and Dock at 2 and 3 and hidden Area at 4. A visible Charger goes to 3,
    // before Dock; a visible Zone passes both and goes to 4, before the hidden group; a hidden
    // Zone finds no place and is appended. A name equal to an existing one goes in front of it.
    for (int i = 2; i < count && position < 0; ++i)
    {
      OvQTaskData *entry = list->taskAt(i);
      OvQCoordDataSubject *entryObject = boundObject(entry);
      // Tasks bound to no object have no type to sort by, so they never determine the position.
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
    // Tasks are matched by the object they stand for, not by name, so a rename does not hide them.
    // The null check matters because unbound tasks also give null and would match a null object.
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

  // addObject() and changeObject() call this with the lock held. A type without a prototype offers
  // no task list setup to copy, so the object and its tasks stay as they are.
  OvQCoordDataSubject *prototype = myPrototypeMgr.subjectPrototype(object->type());
  if (prototype == nullptr)
    return;

  // This has to be read before the reset below overwrites it, as the comparison further down needs
  // the state before and after.
  const bool hadTaskLists = object->taskListCount() > 0;
  if (resetTaskInfo)
  {
    object->setTaskListInfo(prototype->taskListCount(), prototype->taskListIds(),
                            prototype->taskListNames(), prototype->taskClasses());
    setEdited(ROUTE_INFO_DATA, true);
  }
  const bool hasTaskLists = object->taskListCount() > 0;

  // After a reset the task changes only if the object gained or lost its task lists: from none to
  // one it is added, from one to none removed, from one to two left alone. Without a reset the
  // task is always brought in line with the name.
  if (hadTaskLists != hasTaskLists || !resetTaskInfo)
  {
    const QString type = object->type();
    if (hasTaskLists && !object->name().isEmpty())
      addObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
    else
      removeObjectTask(type, myPrototypeMgr.parentType(type), object, emitSignal);
  }
}
