#ifndef TOLVANE_TESTS_TASKTESTDOUBLES_H
#define TOLVANE_TESTS_TASKTESTDOUBLES_H

#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QPointer>

/// A task that may be given a new name (plain tasks may not).
class RenamableTask : public OvQTaskData
{
public:
  explicit RenamableTask(const QString &name, const QString &label = QString())
    : OvQTaskData(name, label)
  {
  }
  bool isRenamable() override { return true; }
};

/// A task holding one ordered list of child tasks, as a macro does. With
/// parentList the list is a Qt child of the task, so the list knows its
/// owning task; without, the list stands alone and only the task knows it.
class ContainerTask : public OvQTaskData
{
public:
  explicit ContainerTask(const QString &name, bool parentList = true)
    : OvQTaskData(name, QStringLiteral("container"))
  {
    myList = new OvQTaskListData(name, OvQTaskListData::TASK_LIST_ORDERED, -1,
                                 parentList ? this : nullptr);
    myOwnsList = !parentList;
  }
  ~ContainerTask() override
  {
    if (myOwnsList)
      delete myList.data();
  }
  int taskListCount() override { return 1; }
  OvQTaskListData *taskList(int index) override { return index == 0 ? myList.data() : nullptr; }
  bool isTaskListEmpty(int index) override
  {
    return index != 0 || myList.isNull() || myList->isEmpty();
  }
  bool isMacroTask() override { return true; }
  bool isRenamable() override { return true; }

private:
  QPointer<OvQTaskListData> myList;
  bool myOwnsList = false;
};

/// A task that stands for another and shows that task's lists as its own,
/// as a macro reference does. The target may be changed after the
/// reference sits in a list, which lets a test build a loop that the lists
/// would refuse.
class RefTask : public OvQTaskData
{
public:
  explicit RefTask(OvQTaskData *target, const QString &name = QString())
    : OvQTaskData(name.isEmpty() && target != nullptr ? target->taskName() : name,
                  QStringLiteral("reference")),
      myTarget(target)
  {
  }
  void setTarget(OvQTaskData *target) { myTarget = target; }
  OvQTaskData *referencedTask() const override { return myTarget.data(); }
  int taskListCount() override { return myTarget.isNull() ? 0 : myTarget->taskListCount(); }
  OvQTaskListData *taskList(int index) override
  {
    return myTarget.isNull() ? nullptr : myTarget->taskList(index);
  }
  bool isTaskListEmpty(int index) override
  {
    return myTarget.isNull() || myTarget->isTaskListEmpty(index);
  }
  bool isMacroTask() override { return true; }

private:
  QPointer<OvQTaskData> myTarget;
};

/// A container whose list holds a reference to the container itself and a
/// plain task. The loop is closed behind the list's back: the reference
/// gets its target only after it sits in the list, since the list would
/// refuse it otherwise.
class ClosedLoop
{
public:
  ClosedLoop() : myMacro(QStringLiteral("M"))
  {
    myRef = new RefTask(nullptr, QStringLiteral("M"));
    myMacro.taskList(0)->append(myRef, false);
    myMacro.taskList(0)->append(new OvQTaskData(QStringLiteral("plain"), QString()), false);
    myRef->setTarget(&myMacro);
  }
  bool isComplete() { return myMacro.taskList(0)->count() == 2; }

  ContainerTask myMacro;
  RefTask *myRef;
};

#endif
