#ifndef OVQGOALTASKDATA_H
#define OVQGOALTASKDATA_H

#include "OvQCoordTaskData.h"

class OvQGoalData;
class OvQMapData;
class OvQTaskListData;

/// The "goto" task: a coordinate task bound to one goal, with one string
/// parameter "goal to go to" that follows the goal's name.
///
/// It offers four task lists: 0 the tasks before every goal and 3 those
/// after every goal (the lists of the first and second task of the map's
/// special list, shared by all goals), 1 and 2 the goal's own before and
/// after lists. Each list has an enabled flag of its own.
///
/// Renaming the task renames the goal; the task itself follows when the
/// goal's change notice arrives, taking the goal's name as its display name
/// and parameter value while its task name stays (the master task stays
/// "goto").
class OvQGoalTaskData : public OvQCoordTaskData
{
  Q_OBJECT

public:
  static constexpr int TASK_LIST_COUNT = 4;

  /// An unbound goal task with the given task attributes.
  OvQGoalTaskData(const QString &taskName, const QString &taskLabel,
                  const QString &taskClasses, int paramCount, OvQMapData *mapData,
                  QObject *parent = nullptr, const char *name = nullptr);
  /// The master goto task ("goto", "Drives to a goal", class "Move") bound
  /// to the goal.
  explicit OvQGoalTaskData(OvQGoalData *goal, QObject *parent = nullptr,
                           const char *name = nullptr);

  QString displayName() override;
  bool isGoalTask() override;
  /// Gives the goal the new name; the task follows on the goal's change
  /// notice. False for an empty name or an unbound task.
  bool setTaskName(const QString &newName, bool emitSignal) override;
  OvQTaskData *clone() override;
  /// The target must be a goal task; the enabled flags are copied too.
  void copyTo(OvQTaskData *target) override;
  /// Also follows the lists of the map's tasks before and after every goal.
  void setMapData(OvQMapData *mapData) override;

  int taskListCount() override;
  OvQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;

  /// The bound object when it is a goal.
  virtual OvQGoalData *goalData();
  virtual void setGoal(OvQGoalData *goal);
  /// False for a number outside 0 to 3.
  virtual bool isTaskListEnabled(int listIndex);
  virtual void setTaskListEnabled(int listIndex, bool enabled, bool emitSignal);

signals:
  void taskListEnabledChanged(int listIndex, bool enabled);
  void goalDestroyed();

public slots:
  void handleCoordDataChanged() override;
  void handleCoordDataDestroyed() override;
  void handleSubTaskAdded(const QString &listName, const QString &taskName,
                          int taskIndex) override;
  void handleSubTaskRemoved(const QString &listName, const QString &taskName,
                            int taskIndex) override;

  /// Changes of the map's lists before and after every goal; the sender's
  /// own list number is not used.
  void handleBeforeEveryTaskAdded(const QString &listName, int listIndex,
                                  const QString &taskName, int taskIndex);
  void handleBeforeEveryTaskRemoved(const QString &listName, int listIndex,
                                    const QString &taskName, int taskIndex);
  void handleAfterEveryTaskAdded(const QString &listName, int listIndex,
                                 const QString &taskName, int taskIndex);
  void handleAfterEveryTaskRemoved(const QString &listName, int listIndex,
                                   const QString &taskName, int taskIndex);

private:
  /// Adds the "goal to go to" parameter.
  void addGoalParam();
  /// The task at that position (0 before every goal, 1 after every goal) of
  /// the map data's special list; null unless the list holds both.
  static OvQTaskData *specialTask(OvQMapData *mapData, int position);

  bool myTaskListEnabled[TASK_LIST_COUNT];
};

#endif // OVQGOALTASKDATA_H
