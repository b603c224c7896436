#ifndef OVQMACROTASKDATA_H
#define OVQMACROTASKDATA_H

#include "OvQHasReferencingTasks.h"
#include "OvQTaskData.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>

class OvQMapData;
class OvQTaskListData;

/// A macro: a named task that owns one ordered list of child tasks.
///
/// Macros live in the map's macro list and are the base of routes and
/// schedules. Other task lists use a macro through macro references, which
/// register with the macro as its referencing tasks. Where a macro is
/// referenced decides what it may contain: it accepts a task only when the
/// task's classes fit the classes its referencing places allow. Its own
/// task classes are the union of its children's classes, recomputed as
/// children come and go.
///
/// The task list is made on first use. It has no Qt parent: the macro owns
/// it and deletes it, and records itself as the list's owner task, so that
/// the list refuses a task that leads back to it or to its macro, which
/// keeps a macro from containing itself through references. Without a Qt
/// parent, a reference inside the list has no accepted classes of its own,
/// and the walks up to the top task and list end at the list.
class OvQMacroTaskData : public OvQTaskData, public OvQHasReferencingTasks
{
  Q_OBJECT

public:
  OvQMacroTaskData(const QString &taskName, const QString &taskLabel,
                   OvQMapData *mapData = nullptr, QObject *parent = nullptr,
                   const char *name = nullptr);
  /// Disposes of the list and its tasks; references still following the
  /// macro are detached from it.
  ~OvQMacroTaskData() override;

  OvQMacroTaskData(const OvQMacroTaskData &) = delete;
  OvQMacroTaskData &operator=(const OvQMacroTaskData &) = delete;

  /// Blocks the list's signals together with the macro's.
  void recursiveBlockSignals(bool block) override;

  bool isMacroTask() override;
  bool isRenamable() override;
  /// Null: a macro has no parameters.
  std::list<OvConfigArg> *params() override;

  int taskListCount() override;
  /// The one list (index 0), made on first use; null for any other index.
  OvQTaskListData *taskList(int index) override;
  /// False for list 0 while it has not been made yet.
  bool isTaskListEmpty(int index) override;
  /// Whether the task, or every task inside it at any depth, has a class
  /// that the referencing places accept.
  bool isTaskAllowed(OvQTaskData *task) override;
  /// The union of what the referencing tasks that sit in a list accept;
  /// empty when every task is allowed.
  QStringList acceptedTaskClasses() override;

  /// Renames the macro and its list.
  bool setTaskName(const QString &name, bool emitSignal) override;
  OvQTaskData *clone() override;
  void refreshArgTasks() override;
  /// Copies the task content and clones of the children; referencing tasks
  /// and the sortable flag stay behind.
  void copyTo(OvQTaskData *target) override;

  /// The parameter count a reference built on the macro takes: 0.
  virtual int paramCount();
  /// Views sort sortable macros by name, the others stay in list order.
  virtual bool isSortable();
  QList<OvQTaskData *> referencingTasks() override;
  /// Appends, duplicates allowed; no change notice.
  virtual void addReferencingTask(OvQTaskData *task);
  /// Removes every entry of the task.
  virtual void removeReferencingTask(OvQTaskData *task);
  virtual void setSortable(bool sortable);
  /// Recomputes the macro's classes from its children, leaving out the one
  /// at skipIndex (-1 leaves out none).
  virtual void updateTaskClasses(int skipIndex);

  /// Logs the number of live macros as a warning.
  static void printObjectCount();
  static int objectCount();

public slots:
  /// Takes over a name that the list was given (the list holding the macro
  /// re-indexes it; a name taken there is refused and handed back to the
  /// list), and tells the macro's own receivers that the content changed.
  virtual void handleTaskListDataChanged();
  /// Forgets a list destroyed elsewhere; the next taskList(0) makes a new
  /// one.
  virtual void handleTaskListDestroyed();
  void handleTaskAdded(const QString &listName, const QString &taskName, int index);
  void handleAboutToRemoveTask(const QString &listName, const QString &taskName, int index);

protected:
  /// Makes a freshly built list the macro's own: owned by the macro (a Qt
  /// child only with asQtChild), followed through its signals and marked
  /// initialized. Subclasses that own another kind of list build it and
  /// hand it here.
  void adoptTaskList(OvQTaskListData *list, bool asQtChild = false);

  std::atomic<OvQTaskListData *> myTaskList;
  /// Not owned; a reference deleted without unregistering drops out.
  QList<QPointer<OvQTaskData>> myReferencingTasks;
  std::atomic<bool> myIsSortable;

private:
  static std::atomic<int> ourObjectCount;
};

#endif // OVQMACROTASKDATA_H
