#ifndef OVQTASKDATA_H
#define OVQTASKDATA_H

#include "OvQDataSubject.h"
#include "OvQHasParams.h"
#include "OvQHasTaskList.h"

#include "OvConfigArg.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <string>

class OvQMapData;
class OvQTaskListData;

/// One task: a named robot action with a label, task classes and typed
/// parameters.
///
/// Tasks come from the robot's task list, from the map's task information,
/// and from editing routes, macros and schedules, where the masters are
/// cloned and given parameter values. A task lives in at most one task list,
/// which owns it as a Qt child. Subclasses (coordinate and goal tasks,
/// macros, macro references, routes, schedule items) override the virtual
/// operations below; a plain task has no task lists of its own.
///
/// A string parameter whose display hint starts with "Macro" or "MapItem"
/// names a macro or a map object. For those the task keeps an argument
/// sub-task list with one macro reference or coordinate task per named
/// object, rebuilt by setParamsChanged(), so that the parameter values
/// follow renames and removals of the objects they name.
///
/// Tasks and task lists share the one recursive mutex of the data subject
/// base, so one lock covers a whole tree. Signals are emitted synchronously
/// on the calling thread, outside the lock.
class OvQTaskData : public OvQDataSubject, public OvQHasParams, public OvQHasTaskList
{
  Q_OBJECT

public:
  /// Emit-signal id: the parameters must be revalidated on the GUI thread.
  static constexpr int EMIT_PARAMS_CHANGED = 79812;

  /// taskClasses is split at "|"; empty parts are dropped. The Qt object
  /// name is always "Task Data".
  OvQTaskData(const QString &taskName, const QString &taskLabel,
              const QString &taskClasses = QString(), int paramCount = 0,
              OvQMapData *mapData = nullptr, QObject *parent = nullptr,
              const char *name = nullptr);
  ~OvQTaskData() override;

  OvQTaskData(const OvQTaskData &) = delete;
  OvQTaskData &operator=(const OvQTaskData &) = delete;

  /// The robot id of the owner list; 0 in no list.
  int robotId() const override;

  virtual QString taskName();
  /// The name to show; the task name until something else is fixed.
  virtual QString displayName();
  virtual QString taskLabel();
  /// The name followed by the parameter values, as lists show it.
  virtual QString taskTextWithParams();
  virtual QStringList taskClasses();
  virtual bool isCoordTask();
  virtual bool isGoalTask();
  virtual bool isMacroTask();
  /// An argument list exists, or the task is a goal task or a macro.
  virtual bool hasSubTasks();
  virtual OvQTaskListData *ownerTaskList();
  /// The nearest enclosing list with an index of 0 or more (or the last list
  /// reached); null for a task in no list.
  virtual OvQTaskListData *topTaskList();
  /// The outermost task containing this one; the task itself when none.
  virtual OvQTaskData *topTask();
  virtual OvQMapData *mapData();
  virtual bool isRenamable();

  /// The task's own parameter list; never null for a plain task.
  std::list<OvConfigArg> *params() override;
  bool isParamsChanged() override;
  void notifyParamsChanged(bool emitSignal) override;
  /// With changed true: gives every string value its carriable form
  /// (OvQInfoLineText), so that values changed in place through params()
  /// are held as those set through addParam are, and rebuilds the argument
  /// sub-tasks. Either way marks the task valid.
  void setParamsChanged(bool changed) override;
  /// Whether the parameter values were marked as loaded from the map.
  virtual bool paramsLoaded();
  /// Sets the mark; true also builds the argument sub-tasks of parameters
  /// that name a macro or a map object, without marking the parameters
  /// changed.
  void setParamsLoaded(bool loaded) override;

  virtual bool isValid();
  virtual bool isActive();

  int taskListCount() override;
  OvQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool isTaskAllowed(OvQTaskData *task) override;
  QStringList acceptedTaskClasses() override;

  /// Renames a renamable task. Refused (false) when the task is not
  /// renamable, or when another task of its unique-name list already holds
  /// the name. The same name is accepted without any signal.
  virtual bool setTaskName(const QString &newName, bool emitSignal);
  virtual void setTaskLabel(const QString &taskLabel);
  virtual void setTaskClasses(const QStringList &taskClasses);
  /// A new task of the same class and content, initialized, without parent;
  /// the caller owns it.
  virtual OvQTaskData *clone();
  virtual void setDisplayName(const QString &displayName);
  virtual void setMapData(OvQMapData *mapData);
  virtual void setValid(bool valid);
  virtual void setActive(bool active);
  /// Appends a copy; a referencing parameter makes the (empty) argument
  /// list. Always true.
  bool addParam(const OvConfigArg &param) override;
  /// Replaces the parameters, carrying over the values of parameters of the
  /// same name. False for null (the old parameters are gone all the same);
  /// otherwise true when a new priority-0 parameter had no earlier value.
  virtual bool setParams(const std::list<OvConfigArg> *params);
  virtual void addTaskClass(const QString &taskClass);
  /// True when the task contains itself through its lists; an empty name
  /// argument is then given the name of the task met again.
  virtual bool hasRecursion(QString *taskName);
  virtual void refreshArgTasks();
  /// Copies name, display name, label, classes, parameters, map data and
  /// the params-changed flag; subclasses check the target's class first.
  virtual void copyTo(OvQTaskData *target);
  /// The task this one stands for and runs in its place (a macro reference
  /// gives its macro); null for a task that refers to none.
  virtual OvQTaskData *referencedTask() const;

  /// Called only by OvQTaskListData.
  void setOwnerTaskList(OvQTaskListData *ownerTaskList);

  /// Whether target is reached from this task: the task itself, the tasks of
  /// its task lists and argument list, and the tasks referred to, followed
  /// to any depth. Safe on trees that contain cycles.
  bool reaches(const OvQTaskData *target) const;
  /// Whether the list is one of the lists met on that same walk.
  bool reachesList(const OvQTaskListData *list) const;

  /// Walks the task and, for a task with task lists, every task inside them
  /// to any depth, and answers whether test holds for every task without
  /// task lists that is met. A task met again inside its own walk (a cycle)
  /// adds nothing, so the walk always ends. Meant for the task-class checks
  /// of objects and macros.
  static bool everyLeafTask(OvQTaskData *task, const std::function<bool(OvQTaskData *)> &test);

  /// Whether the parameter names a macro: a string with a display hint
  /// beginning with "Macro".
  static bool isMacroParam(const OvConfigArg &param);
  /// Whether the parameter names a map object: a string with a display hint
  /// beginning with "MapItem".
  static bool isMapItemParam(const OvConfigArg &param);
  /// The task classes a "Macro" hint allows the named macro to contain;
  /// empty for any other hint.
  static QStringList macroParamTaskClasses(const OvConfigArg &param);

  /// Logs the number of live tasks as a warning.
  static void printObjectCount();
  static int objectCount();

signals:
  void taskNameChanged(const QString &newName);
  void taskNameChanged(const QString &newName, const QString &oldName);
  void taskParamsChanged();
  /// List name, list number within the task, task name, position.
  void taskAdded(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  void aboutToRemoveTask(const QString &listName, int listIndex, const QString &taskName,
                         int taskIndex);

public slots:
  void handleAboutToRemoveArgSubTask(const QString &listName, const QString &taskName,
                                     int taskIndex);
  void handleArgSubTaskNameChanged(const QString &newName, const QString &oldName);

protected:
  void customEvent(QEvent *event) override;

  /// Whether the task's unique-name list holds newName for another task
  /// already; a refusal is logged. Renames check this before changing
  /// anything.
  bool isRenameRefusedByList(const QString &newName);

  /// The walk behind reaches() and reachesList().
  bool walkReaches(const OvQTaskData *target, const OvQTaskListData *list) const;

  OvQTaskListData *myOwnerTaskList;
  OvQMapData *myMapData;
  std::string myTaskName;
  std::string myDisplayName;
  std::string myTaskLabel;
  std::list<std::string> myTaskClasses;
  std::list<OvConfigArg> myParams;
  int myParamCount;
  bool myParamsChanged;
  bool myParamsLoaded;
  /// Owned; made with the first referencing parameter.
  OvQTaskListData *myArgTaskList;
  bool myIsCheckingRecursion;
  bool myIsValid;
  bool myIsActive;

private:
  static std::atomic<int> ourObjectCount;
};

#endif // OVQTASKDATA_H
