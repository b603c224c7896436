#ifndef OVQTASKLISTDATA_H
#define OVQTASKLISTDATA_H

#include "OvQDataSubject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <string>
#include <vector>

class OvQCoordTaskData;
class OvQDataProducer;
class OvQTaskData;

/// An ordered list of tasks with a name, a label, an item label, flags and
/// an index.
///
/// It holds the robot's own task lists, the nine lists of a map, the task
/// lists of map objects, the body of a macro and the argument sub-tasks of
/// a task. The list owns its tasks as Qt children, keeps each task's owner
/// pointer current, forwards the tasks' dataChanged() as its own and
/// announces additions and removals. A list with unique names keeps a name
/// index and refuses a second task of the same name; no list takes a task
/// that would end up containing itself.
///
/// Index: 0 or more for a top-level list (robot task list, the map's lists),
/// -1 for the list of a map object or a macro, -2 for an argument list.
class OvQTaskListData : public OvQDataSubject
{
  Q_OBJECT

public:
  enum
  {
    TASK_LIST_FLAG_BIT0 = 1,
    /// The list keeps a name index and refuses duplicate names.
    TASK_LIST_UNIQUE_NAMES = 2,
    /// The position of a task matters.
    TASK_LIST_ORDERED = 4
  };

  /// The Qt object name is "Task List Data" when objectName is null.
  OvQTaskListData(const QString &taskListName, int flags, int index, QObject *parent = nullptr,
                  const char *objectName = nullptr);
  /// A robot's own list: unique names, index 0, no parent. The producer is
  /// not stored; it learns of the list through its own setter.
  OvQTaskListData(int robotId, OvQDataProducer *producer);
  /// Disposes of the tasks still in the list.
  ~OvQTaskListData() override;

  OvQTaskListData(const OvQTaskListData &) = delete;
  OvQTaskListData &operator=(const OvQTaskListData &) = delete;

  int robotId() const override;

  virtual int taskListIndex();
  virtual QString taskListName();
  /// The label, or the name when there is none.
  virtual QString taskListLabel();
  /// The word for one entry, tr("Task") when none is set.
  virtual QString itemLabel();
  virtual bool isFlagBit0Set();
  virtual bool hasUniqueNames();
  virtual bool isOrdered();
  virtual void setTaskListName(const QString &taskListName);
  virtual void setLabels(const QString &label, const QString &itemLabel);
  virtual bool isEmpty();
  virtual int count();
  virtual QStringList taskNames();
  /// Null for a position out of range.
  virtual OvQTaskData *taskAt(int index);
  /// -1 when absent.
  virtual int indexOf(OvQTaskData *task);
  /// The first task of that name (or display name); null for an empty name.
  virtual OvQTaskData *find(const QString &name, bool byDisplayName);
  /// Adds the task at the end and takes it as a Qt child. Refused (false,
  /// the caller keeps the task) for a duplicate name in a unique-name list
  /// and for a task that contains this list or its owning task.
  virtual bool append(OvQTaskData *task, bool emitSignal);
  /// As append, before the task now at index; index count() appends.
  virtual bool insert(int index, OvQTaskData *task, bool emitSignal);
  /// Takes the task out and gives it up; the caller owns it then. A task in
  /// the list is removed even when it has no name (a reference whose macro
  /// is gone).
  virtual bool remove(OvQTaskData *task, bool emitSignal);
  /// As remove, by position.
  virtual bool removeAt(int index, bool emitSignal);
  /// Empties the list; with destroyTasks the tasks dispose of themselves,
  /// without they are given up and the caller owns them.
  virtual void clear(bool emitSignal, bool destroyTasks);
  /// A new list with the same name, flags, index and clones of the tasks
  /// (labels and robot id are not copied), initialized; the caller owns it.
  virtual OvQTaskListData *clone();
  virtual void refreshArgTasks();

public slots:
  /// Keeps the name index of a unique-name list in step with a task that
  /// got a new name.
  virtual void handleTaskNameChanged(const QString &newName);

public:
  /// The tail shared by append and insert.
  virtual void internalTaskAdded(OvQTaskData *task, bool emitSignal, int index);

  /// True only while a task is being removed (inside the receivers of
  /// aboutToRemoveTask emitted by remove and removeAt).
  bool isUpdating();
  /// The coordinate tasks of the list and of the tasks inside its tasks, in
  /// order; a task met again inside its own walk is not walked twice. The
  /// list owns nothing.
  QList<OvQCoordTaskData *> coordTasks();

  /// The task whose list this is, if any: the one set with setOwnerTask(),
  /// else the Qt parent when that is a task. A macro's list has no Qt
  /// parent, so the macro names itself here.
  OvQTaskData *ownerTask() const;
  /// Records the task that owns the list without making it the Qt parent;
  /// the owner clears it before it goes.
  void setOwnerTask(OvQTaskData *ownerTask);
  /// Whether a task other than except is in the list under that name; only
  /// a unique-name list answers true.
  bool isNameTaken(const QString &name, OvQTaskData *except);

  /// Logs the number of live lists as a warning.
  static void printObjectCount();
  static int objectCount();

signals:
  /// List name, task name, position of the new task.
  void taskAdded(const QString &listName, const QString &taskName, int taskIndex);
  /// List name, task name, position; a null task name and -1 announce that
  /// the whole list is cleared.
  void aboutToRemoveTask(const QString &listName, const QString &taskName, int taskIndex);

protected:
  /// Steps of append after the argument checks; the caller may hold the
  /// lock.
  bool internalAppend(OvQTaskData *task, bool emitSignal);
  /// Refuses, with a log line naming the operation, a task that would make
  /// the list contain itself.
  bool wouldContainItself(OvQTaskData *task, const char *operation);
  /// Drops every index entry that points to the task.
  void eraseIndexEntries(OvQTaskData *task);
  /// Detaches every task; without the lock when useLock is false.
  void internalClear(bool destroyTasks, bool useLock);
  void collectCoordTasks(QList<OvQCoordTaskData *> &result, std::vector<OvQTaskListData *> &path);

  std::string myTaskListName;
  int myRobotId;
  std::string myTaskListLabel;
  std::string myItemLabel;
  int myFlags;
  int myIndex;
  bool myHasUniqueNames;
  bool myIsRemoving;
  QList<OvQTaskData *> myTaskList;
  std::map<std::string, OvQTaskData *> myNameIndex;
  /// Not owned; see setOwnerTask().
  std::atomic<OvQTaskData *> myOwnerTask;

private:
  static std::atomic<int> ourObjectCount;
};

#endif // OVQTASKLISTDATA_H
