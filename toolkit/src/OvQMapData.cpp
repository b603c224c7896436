/*
 * Holds the map's task lists, its named objects and one edited flag per edit type, reading and
 * changing them between lock() and unlock(). Task lists are made on first request and then reused.
 * The lock covers only the lookup, so a returned pointer is used outside it.
 */
#include "OvQMapData.h"

#include "OvQCoordDataSubject.h"
#include "OvQTaskListData.h"

OvQMapData::OvQMapData(QObject *parent)
    : OvQDataSubject(parent, "Map Data", nullptr, false), myTaskLists{}, myEditedFlags{}
{
  setObjectName(QStringLiteral("Map Data"));
}

OvQMapData::~OvQMapData() = default;

int OvQMapData::robotId() const
{
  return 0;
}

QRecursiveMutex *OvQMapData::getMutex()
{
  return &myMutex;
}

OvQTaskListData *OvQMapData::taskList(int index)
{
  if (index < 0 || index >= TASK_LIST_COUNT)
    return nullptr;
  // The lock spans both the null test and the creation, so two threads asking at once cannot each
  // make a list.
  lock("OvQMapData::taskList()");
  if (myTaskLists[index] == nullptr)
  {
    static const char *const names[TASK_LIST_COUNT] = {
        "Robot Tasks", "Special", "Goals", "Macros", "Routes",
        "Schedule Tasks", "Schedules", "Schedule Groups", "Saved Schedules"};
    // The goals list allows repeated names; the special list is ordered.
    int flags = OvQTaskListData::TASK_LIST_UNIQUE_NAMES;
    // Index 1 adds to the default flag, so its names stay unique as well, while index 2 drops that
    // flag.
    if (index == 1)
      flags |= OvQTaskListData::TASK_LIST_ORDERED;
    else if (index == 2)
      flags = 0;
    myTaskLists[index] = new OvQTaskListData(tr(names[index]), flags, index, this);
    myTaskLists[index]->setInitialized(true);
  }
  OvQTaskListData *result = myTaskLists[index];
  unlock("OvQMapData::taskList()");
  return result;
}

OvQCoordDataSubject *OvQMapData::findObject(const QString &name, bool active)
{
  OvQCoordDataSubject *result = nullptr;
  lock("OvQMapData::findObject()");
  for (const ObjectEntry &entry : myObjects)
  {
    // The active flag is part of the match, so an active and an inactive object may share a name.
    // Entries whose object was deleted are skipped but stay in the list.
    if (entry.active == active && !entry.object.isNull() && entry.object->name() == name)
    {
      result = entry.object.data();
      break;
    }
  }
  unlock("OvQMapData::findObject()");
  return result;
}

void OvQMapData::addObject(OvQCoordDataSubject *object, bool active)
{
  if (object == nullptr)
    return;
  lock("OvQMapData::addObject()");
  // Duplicates are not checked for; findObject() returns the one added first.
  myObjects.push_back({object, active});
  unlock("OvQMapData::addObject()");
}

void OvQMapData::setEdited(EditType editType, bool edited)
{
  if (editType < 0 || editType >= EDIT_TYPE_COUNT)
    return;
  lock();
  myEditedFlags[editType] = edited;
  unlock();
}

bool OvQMapData::isEdited(EditType editType)
{
  if (editType < 0 || editType >= EDIT_TYPE_COUNT)
    return false;
  lock();
  const bool result = myEditedFlags[editType];
  unlock();
  return result;
}

void OvQMapData::setTypeEdited(const QString &type, bool edited)
{
  // The comparison is case-sensitive, and any other type, even an empty one, marks the map
  // objects.
  setEdited(type == QLatin1String("DataPoint") ? POINT_DATA : MAP_OBJECT_DATA, edited);
}
