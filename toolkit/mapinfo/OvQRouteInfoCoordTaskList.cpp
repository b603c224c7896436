/*
 * Resolves a list header to a task list taken from an existing map object; nothing is allocated
 * here. The name selects the object, and the id stored at construction selects the list within it.
 * If either lookup fails, a warning is logged and the result is null.
 */
#include "OvQRouteInfoCoordTaskList.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

OvQRouteInfoCoordTaskList::OvQRouteInfoCoordTaskList(OvQMapData *mapData,
                                                     const QString &taskListId,
                                                     const QString &infoName)
    : OvQRouteInfoList(mapData, taskListId, infoName), myTaskListId(taskListId.toLatin1().constData())
{
}

OvQRouteInfoCoordTaskList::~OvQRouteInfoCoordTaskList() = default;

OvQTaskListData *OvQRouteInfoCoordTaskList::createTaskList(const QString &listName,
                                                           OvArgumentBuilder *)
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return nullptr;

  const QByteArray nameText = listName.toLatin1();
  OvQCoordDataSubject *coordData = mapData()->findObject(listName, true);
  if (coordData == nullptr)
  {
    // Runs only after the lookup with true found nothing, so an active object wins over an
    // inactive one of the same name.
    coordData = mapData()->findObject(listName, false);
    if (coordData != nullptr)
    {
      qDebug("OvQRouteInfoCoordTaskList::createTaskList() object %s is inactive, creating display "
             "task list",
             nameText.constData());
    }
    else if (!listName.startsWith(QLatin1Char('_')))
    {
      // Last attempt: Dock is looked up as _Dock. A name already starting with an underscore skips
      // this, so _Dock never leads to __Dock.
      coordData = mapData()->findObject(QLatin1Char('_') + listName, false);
      if (coordData != nullptr)
        qDebug("OvQRouteInfoCoordTaskList::createTaskList() found similar inactive object %s, "
               "creating display task list",
               coordData->name().toLatin1().constData());
    }
  }
  if (coordData == nullptr)
  {
    qWarning("OvQRouteInfoCoordTaskList::createTaskList() cannot find object %s",
             nameText.constData());
    return nullptr;
  }

  // The id was stored as Latin-1, so it must be decoded as Latin-1 to match again.
  const int index = findTaskListIndex(coordData, QString::fromLatin1(myTaskListId.c_str()));
  if (index < 0)
  {
    qWarning("OvQRouteInfoCoordTaskList::createTaskList() cannot find object %s task list %s",
             coordData->name().toLatin1().constData(), myTaskListId.c_str());
    return nullptr;
  }
  OvQTaskListData *taskList = coordData->taskList(index);
  if (!OVQ_ASSERT(taskList != NULL))
    return nullptr;
  return taskList;
}
