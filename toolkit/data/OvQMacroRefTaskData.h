#ifndef OVQMACROREFTASKDATA_H
#define OVQMACROREFTASKDATA_H

#include "OvQTaskData.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <string>

class OvQMacroTaskData;
class OvQTaskListData;

/// A task that stands for a macro inside another task list: a route,
/// another macro, a goal's list, or the argument sub-tasks of a task whose
/// parameter names a macro.
///
/// It has no content of its own: name, label, classes, parameters and task
/// list are read from the macro (the master) at every call, and the
/// master's signals are relayed, so a view of the reference always shows
/// the macro as it is now. The reference registers with the master as a
/// referencing task. It also keeps the name it was written under
/// (refName()), so that a reference read before its macro exists can be
/// resolved later with setRefTask().
class OvQMacroRefTaskData : public OvQTaskData
{
  Q_OBJECT

public:
  /// refName is the master's current name.
  explicit OvQMacroRefTaskData(OvQMacroTaskData *refTask, QObject *parent = nullptr,
                               const char *name = nullptr);
  /// For a reference whose macro is not known yet: refTask stands in until
  /// setRefTask() is given the macro named refName.
  OvQMacroRefTaskData(const QString &refName, OvQMacroTaskData *refTask,
                      QObject *parent = nullptr, const char *name = nullptr);
  /// Unregisters from the master.
  ~OvQMacroRefTaskData() override;

  OvQMacroRefTaskData(const OvQMacroRefTaskData &) = delete;
  OvQMacroRefTaskData &operator=(const OvQMacroRefTaskData &) = delete;

  // Read from the master; neutral values (null texts, no lists) without one.
  QString taskName() override;
  QString displayName() override;
  QString taskLabel() override;
  QStringList taskClasses() override;
  bool isMacroTask() override;
  std::list<OvConfigArg> *params() override;
  int taskListCount() override;
  OvQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool isTaskAllowed(OvQTaskData *task) override;

  /// What the place holding the reference accepts, narrowed by the
  /// reference's own restriction. Only a reference in a list that is no
  /// top-level list and whose Qt parent holds task lists (the list of a map
  /// object) answers; elsewhere, a macro's list included (it has no Qt
  /// parent), it is empty.
  QStringList acceptedTaskClasses() override;
  /// A reference to the same master; null without master. Not marked
  /// initialized.
  OvQTaskData *clone() override;
  bool hasRecursion(QString *taskName) override;
  /// The master.
  OvQTaskData *referencedTask() const override;

  virtual OvQMacroTaskData *refTask();
  virtual int paramCount();
  /// The first call sets the restriction; later calls narrow it to the
  /// classes given that it already holds, and an empty list lifts it.
  /// Always true.
  virtual bool setAcceptedTaskClasses(const QStringList &classes);

  /// Follows another master (or none). Refused, with a log line, when the
  /// new master leads back to the list that holds this reference, since the
  /// list would then contain itself; the reference keeps its master then.
  bool setRefTask(OvQMacroTaskData *refTask);
  /// The name the reference was made for; not changed by renames.
  QString refName();

  static void printObjectCount();
  static int objectCount();

public slots:
  void handleTaskNameChanged(const QString &newName);
  void handleTaskNameChanged(const QString &newName, const QString &oldName);
  void handleTaskParamsChanged();
  void handleTaskAdded(const QString &listName, int listIndex, const QString &taskName,
                       int taskIndex);
  void handleAboutToRemoveTask(const QString &listName, int listIndex, const QString &taskName,
                               int taskIndex);
  void handleTaskDataDestroyed();

protected:
  std::string myRefName;
  std::atomic<OvQMacroTaskData *> myRefTask;
  std::list<std::string> myAcceptedTaskClasses;

private:
  static std::atomic<int> ourObjectCount;
};

#endif // OVQMACROREFTASKDATA_H
