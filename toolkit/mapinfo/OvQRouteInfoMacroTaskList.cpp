/*
 * Maps a macro header to the list that its task lines fill. The macro is looked up by name in the
 * map's macro list and created there when missing, so references can find it by the same name.
 * What is returned is the macro's first list, which stays with the macro.
 */
#include "OvQRouteInfoMacroTaskList.h"

#include "OvQAssert.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>

OvQRouteInfoMacroTaskList::OvQRouteInfoMacroTaskList(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfoList(mapData, QStringLiteral("Macro"), infoName)
{
}

OvQRouteInfoMacroTaskList::~OvQRouteInfoMacroTaskList() = default;

OvQTaskListData *OvQRouteInfoMacroTaskList::createTaskList(const QString &listName,
                                                           OvArgumentBuilder *)
{
  if (!OVQ_ASSERT((mapData() != NULL) &&
                  (mapData()->taskList(OvQMapData::MACRO_TASK_LIST) != NULL)))
    return nullptr;
  OvQTaskListData *macroList = mapData()->taskList(OvQMapData::MACRO_TASK_LIST);

  // A second header of the same name goes on filling the same macro.
  OvQMacroTaskData *task = qobject_cast<OvQMacroTaskData *>(macroList->find(listName, false));
  if (task == nullptr)
  {
    task = new OvQMacroTaskData(
        listName, QCoreApplication::translate("OvQRouteInfoMacroTaskList", "User-defined macro"),
        mapData());
    // A refused macro belongs to no list, so it is deleted here and the header fails, leaving the
    // task lines after it without a list.
    if (!macroList->append(task, false))
    {
      // A task of that name that is not a macro holds the name.
      qWarning("OvQRouteInfoMacroTaskList::createTaskList() macro list refused macro %s",
               listName.toLatin1().constData());
      delete task;
      return nullptr;
    }
  }
  // Checked because list 0 is taken without a further test.
  if (!OVQ_ASSERT(task->taskListCount() > 0))
    return nullptr;
  return task->taskList(0);
}
