/*
 * Turns a macro's name into a reference task and writes such tasks back by name. createTask()
 * refers straight to a macro that the macro list already holds, and otherwise to one placeholder
 * shared by all names still unknown. resolveReferences() must run once the whole section is read,
 * when the macro list is complete; it moves each waiting reference to its macro or drops it.
 */
#include "OvQRouteInfoMacroTask.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

#include <QPointer>
#include <QtGlobal>

#include <memory>

OvQRouteInfoMacroTask::OvQRouteInfoMacroTask(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfoMacroTask(mapData, QString::fromLatin1("MacroTask"), infoName)
{
}

OvQRouteInfoMacroTask::OvQRouteInfoMacroTask(OvQMapData *mapData, const QString &keyword,
                                             const QString &infoName)
    : OvQRouteInfoTask(mapData, keyword, infoName),
      myUnresolvedMarker(nullptr)
{
}

OvQRouteInfoMacroTask::~OvQRouteInfoMacroTask()
{
  // A task kept from the last line may refer to the placeholder: it goes
  // first.
  myUnattachedTask.reset();
  delete myUnresolvedMarker;
}

int OvQRouteInfoMacroTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *,
                                         OvQTaskData *task, const OvConfigArg *)
{
  if (task == nullptr || !task->isMacroTask())
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 2;
  const QString name = task->taskName();
  if (OvQ::isStringEmpty(name))
  {
    // A reference whose macro is gone: its line would name no macro and
    // fail when read.
    qWarning("OvQRouteInfoMacroTask::addArgBuilder() cannot save a reference without macro");
    return 2;
  }
  lines->push_back(newNamedLine(name));
  return 1;
}

OvQTaskData *OvQRouteInfoMacroTask::createTask(const QString &taskName)
{
  if (!OVQ_ASSERT((!OvQ::isStringEmpty(taskName)) && (mapData() != NULL) &&
                  (mapData()->taskList(OvQMapData::MACRO_TASK_LIST) != NULL)))
    return nullptr;

  // The cast makes a task of that name that is not a macro count as not found.
  OvQTaskListData *macroList = mapData()->taskList(OvQMapData::MACRO_TASK_LIST);
  OvQMacroTaskData *macro = qobject_cast<OvQMacroTaskData *>(macroList->find(taskName, false));
  OvQMacroRefTaskData *reference = nullptr;
  if (macro != nullptr)
  {
    reference = new OvQMacroRefTaskData(macro, nullptr, nullptr);
  }
  else
  {
    // Defined further down the section, or not at all: resolveReferences()
    // decides once the section is read.
    if (myUnresolvedMarker == nullptr)
      myUnresolvedMarker = new OvQMacroTaskData(QString::fromLatin1("Unresolved Marker"),
                                                QString::fromLatin1(""), nullptr, nullptr, nullptr);
    // The reference keeps taskName, since the shared placeholder cannot tell which macro was
    // meant. With "MacroTask "patrol"" read before "Macro "patrol"", the name "patrol" is what
    // resolveReferences() searches for later.
    reference = new OvQMacroRefTaskData(taskName, myUnresolvedMarker, nullptr, nullptr);
  }
  reference->setMapData(mapData());
  return reference;
}

bool OvQRouteInfoMacroTask::resolveReferences()
{
  // The section is read: a task of the last line that went to no list is
  // of no use any more.
  myUnattachedTask.reset();
  // No placeholder means that every reference found its macro when it was created.
  if (myUnresolvedMarker == nullptr)
    return true;
  OvQTaskListData *masterList =
      mapData() != nullptr ? mapData()->taskList(OvQMapData::MACRO_TASK_LIST) : nullptr;
  if (!OVQ_ASSERT(masterList != NULL))
    return false;

  bool result = true;
  // A copy of the list, because moving or deleting references in the loop below changes who refers
  // to the placeholder.
  const QList<OvQTaskData *> waiting = myUnresolvedMarker->referencingTasks();
  // Deleting one reference may take others with it; a QPointer turns null when its object is
  // destroyed, so the loop can skip those.
  QList<QPointer<OvQTaskData>> guarded;
  for (OvQTaskData *task : waiting)
    guarded.append(task);

  for (const QPointer<OvQTaskData> &task : guarded)
  {
    if (task.isNull())
      continue;
    OvQMacroRefTaskData *refTask = qobject_cast<OvQMacroRefTaskData *>(task.data());
    if (!OVQ_ASSERT(refTask != NULL))
      continue;
    if (refTask->refTask() != myUnresolvedMarker)
      continue; // listed twice, already handled

    const QString refName = refTask->refName();
    OvQMacroTaskData *macro =
        qobject_cast<OvQMacroTaskData *>(masterList->find(refName, false));
    OvQTaskListData *owner = refTask->ownerTaskList();
    // setRefTask() can still refuse a macro that exists, namely one that would come to contain
    // itself, so a found macro alone does not settle the reference.
    if (macro != nullptr && refTask->setRefTask(macro))
      continue;

    result = false;
    // Held in a variable so that the text passed to qWarning() stays valid, and built while the
    // reference is still in its list.
    const QByteArray ownerName =
        owner != nullptr ? owner->taskListName().toLatin1() : QByteArray("no list");
    if (macro == nullptr)
      qWarning("OvQRouteInfoMacroTask::resolveReferences() cannot find macro %s, reference in %s "
               "removed",
               refName.toLatin1().constData(), ownerName.constData());
    else
      qWarning("OvQRouteInfoMacroTask::resolveReferences() macro %s would contain itself through "
               "%s, reference removed",
               refName.toLatin1().constData(), ownerName.constData());

    if (owner != nullptr)
    {
      // Taken out of the list first, so that the list does not keep a pointer to a deleted task.
      // Removing does not delete the reference; that is done next.
      owner->remove(refTask, false);
      delete refTask;
    }
    else
    {
      // Held by someone else: only detached from the placeholder.
      refTask->setRefTask(nullptr);
    }
  }
  // One dropped reference makes the result false, but the remaining ones are still resolved.
  return result;
}
