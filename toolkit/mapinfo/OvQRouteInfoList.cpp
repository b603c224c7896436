#include "OvQRouteInfoList.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQTaskListData.h"

OvQRouteInfoList::OvQRouteInfoList(OvQMapData *mapData, const QString &keyword,
                                   const QString &infoName)
    : OvQRouteInfo(mapData, keyword, infoName)
{
}

OvQRouteInfoList::~OvQRouteInfoList() = default;

int OvQRouteInfoList::process(OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((mapData() != NULL) && (args != NULL) && (args->getArgc() >= 2)))
    return 2;

  const QString listName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(listName)))
    return 2;

  OvQTaskListData *taskList = createTaskList(listName, args);
  // A failed header leaves no current list, so that the task lines up to
  // the next header are read but attached nowhere.
  setCurrentTask(nullptr);
  setCurrentTaskList(taskList);
  return (taskList != nullptr) ? 1 : 2;
}

int OvQRouteInfoList::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                    OvQTaskListData *taskList, OvQTaskData *, const OvConfigArg *)
{
  if (!OVQ_ASSERT(taskList != NULL))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 2;

  // The list of a route, macro or special task carries its owner's name and
  // the list of a map object the object's name, so the header reads back
  // into the same list.
  lines->push_back(newNamedLine(taskList->taskListName()));
  return 1;
}
