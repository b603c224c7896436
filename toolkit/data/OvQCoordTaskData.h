#ifndef OVQCOORDTASKDATA_H
#define OVQCOORDTASKDATA_H

#include "OvQCoordDataSubject.h"
#include "OvQTaskData.h"

#include <QPointer>

#include <atomic>

class OvQMapData;
class OvQTaskListData;

/// A task that stands for a map object (a goal, or another object with task
/// lists).
///
/// Bound to its object, the task shows the object's name as its own, offers
/// the object's task lists as its own, relays additions to and removals from
/// those lists as its own taskAdded/aboutToRemoveTask, follows the object
/// when it is renamed and passes a new name on to the object. When the
/// object goes away the task stays, unbound and no longer valid, and emits
/// coordDataDestroyed().
///
/// The display name keeps the object's name as last seen: it is what a
/// rename of the object is compared against.
class OvQCoordTaskData : public OvQTaskData
{
  Q_OBJECT

public:
  /// Unbound task with the given task attributes.
  OvQCoordTaskData(const QString &taskName, const QString &taskLabel,
                   const QString &taskClasses, int paramCount, OvQMapData *mapData,
                   QObject *parent = nullptr, const char *name = nullptr);
  /// A task named after the object (labelled "Empty task") and bound to it
  /// when it is given; the form used for argument sub-tasks.
  explicit OvQCoordTaskData(OvQCoordDataSubject *coordData, OvQMapData *mapData = nullptr,
                            QObject *parent = nullptr, const char *name = nullptr);
  ~OvQCoordTaskData() override;

  OvQCoordTaskData(const OvQCoordTaskData &) = delete;
  OvQCoordTaskData &operator=(const OvQCoordTaskData &) = delete;

  QString displayName() override;
  bool isCoordTask() override;
  /// True while bound.
  bool isRenamable() override;
  /// The stored valid flag, and bound.
  bool isValid() override;

  int taskListCount() override;
  OvQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool isTaskAllowed(OvQTaskData *task) override;
  QStringList acceptedTaskClasses() override;

  /// Gives the bound object the new name, then takes it as the task's own.
  /// False for an empty name or an unbound task.
  bool setTaskName(const QString &newName, bool emitSignal) override;
  OvQTaskData *clone() override;
  /// The target must be a coordinate task; it is bound to the same object.
  void copyTo(OvQTaskData *target) override;
  void refreshArgTasks() override;

  /// The bound object; null when unbound.
  virtual OvQCoordDataSubject *coordData();

  /// The number of the list among the bound object's task lists; -1 for a
  /// null or foreign list or an unbound task.
  virtual int coordTaskListIndex(const OvQTaskListData *list);

  /// Binds the task to the object (null unbinds it).
  void setCoordData(OvQCoordDataSubject *coordData);

  /// Logs the number of live coordinate tasks as a warning.
  static void printObjectCount();
  static int objectCount();

signals:
  void coordDataDestroyed();

public slots:
  virtual void handleCoordDataInitialized();
  virtual void handleCoordDataChanged();
  virtual void handleCoordDataDestroyed();
  virtual void handleCoordDataTaskListsReset();
  /// List name, task name, position, from one of the object's lists.
  virtual void handleSubTaskAdded(const QString &listName, const QString &taskName,
                                  int taskIndex);
  virtual void handleSubTaskRemoved(const QString &listName, const QString &taskName,
                                    int taskIndex);

protected:
  /// The display name, cached from the bound object's name; emptyName
  /// stands in while nothing is bound. caller names the lock holder.
  QString cachedDisplayName(const QString &emptyName, const char *caller);
  /// Fills a fresh clone from this task (without this task's lock held:
  /// the copy reaches into the map data, whose lock comes first).
  OvQTaskData *finishClone(OvQCoordTaskData *newTask);

  /// Not owned. Guarded, since an object that was never initialized is not
  /// yet followed for its destruction.
  QPointer<OvQCoordDataSubject> myCoordData;

private:
  static std::atomic<int> ourObjectCount;
};

#endif // OVQCOORDTASKDATA_H
