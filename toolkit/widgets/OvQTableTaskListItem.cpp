/*
 * Offers the names of a robot's tasks as the choices of a combo box cell. The item is made without
 * choices; whenever a combo box is filled, getTaskNames() reads the task list again and the result
 * replaces the stored choices, so an editor shows the tasks as they are at that moment.
 */
#include "OvQTableTaskListItem.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQRobotToolkit.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

OvQTableTaskListItem::OvQTableTaskListItem(QTableWidget *table, EditType editType, const QString &text,
                                           int robotId, int taskListId, const QStringList &classFilter,
                                           bool isEmptyAllowed)
  : OvQTableComboBoxItem(table, editType, text, QStringList()),
    myRobotId(robotId),
    myTaskListId(taskListId),
    myIsEmptyAllowed(isEmptyAllowed),
    myIsSorted(true),
    myClassFilter(classFilter)
{
}

OvQTableTaskListItem::~OvQTableTaskListItem() = default;

void OvQTableTaskListItem::fillComboBox(OvQComboBox *comboBox)
{
  setChoices(getTaskNames());
  OvQTableComboBoxItem::fillComboBox(comboBox);
}

QStringList OvQTableTaskListItem::getTaskNames() const
{
  QStringList names;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT((toolkit != NULL) && (toolkit->getMapData() != NULL)))
    return names;
  OvQTaskListData *taskList = toolkit->getMapData()->taskList(myTaskListId);
  if (!OVQ_ASSERT(taskList != NULL))
    return names;
  // Held from count() to the last taskAt(), so the indexes stay valid against others that take
  // this lock. Nothing in the loop may return early, or the list would stay locked.
  taskList->lock("OvQTableTaskListItem::getTaskNames");
  for (int index = 0; index < taskList->count(); ++index) {
    OvQTaskData *task = taskList->taskAt(index);
    if (!OVQ_ASSERT(task != NULL))
      continue;
    bool isOffered = true;
    const QStringList classes = task->taskClasses();
    // With a filter of A and B, a task of class A is offered and one of classes A and C is not; a
    // task without classes passes.
    if (!myClassFilter.isEmpty() && !classes.isEmpty())
      for (const QString &taskClass : classes)
        if (!myClassFilter.contains(taskClass))
          isOffered = false;
    if (isOffered)
      names << task->taskName();
  }
  taskList->unlock("OvQTableTaskListItem::getTaskNames");
  if (myIsSorted)
    OvQ::sortStringList(&names);
  // Added after sorting, so it comes first whatever the sort order, and even when no task is
  // offered.
  if (myIsEmptyAllowed)
    names.prepend(QString(""));
  return names;
}
