#ifndef OVQCOORDDATASUBJECT_H
#define OVQCOORDDATASUBJECT_H

#include "OvQ.h"
#include "OvQDataSubject.h"
#include "OvQHasParams.h"
#include "OvQHasReferencingTasks.h"
#include "OvQHasTaskList.h"
#include "OvQWMatrix.h"

#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <string>
#include <vector>

class OvConfigArg;
class OvQDataProducer;
class OvQTaskData;
class OvQTaskListData;

/// The data subject of anything placed on the map: map lines and shapes,
/// goals, the robot, cameras, drawings. It holds integer points in
/// millimetres with a type, a name and a description, the task lists that
/// the map declares for the object, the tasks that refer to it and an
/// optional list of typed parameters.
///
/// Accessors take the subject's lock; setters store under it and notify
/// after releasing it. The shapes derived from this class fix the number and
/// meaning of the points.
class OvQCoordDataSubject : public OvQDataSubject,
                            public OvQHasTaskList,
                            public OvQHasReferencingTasks,
                            public OvQHasParams
{
  Q_OBJECT

public:
  /// A subject without points.
  OvQCoordDataSubject(int robotId, bool objectFlag, QObject *parent = nullptr,
                      const char *name = nullptr, OvQDataProducer *producer = nullptr,
                      bool pausable = false);
  /// A subject with numPoints points, each (0, 0).
  OvQCoordDataSubject(int numPoints, int robotId, bool objectFlag, QObject *parent = nullptr,
                      const char *name = nullptr, OvQDataProducer *producer = nullptr,
                      bool pausable = false);
  ~OvQCoordDataSubject() override;

  OvQCoordDataSubject(const OvQCoordDataSubject &) = delete;
  OvQCoordDataSubject &operator=(const OvQCoordDataSubject &) = delete;

  int robotId() const override;

  virtual int uniqueId();
  virtual QString type();
  virtual QString name();
  virtual bool objectFlag();
  virtual QString description();
  /// A copy of the points.
  virtual QPolygon points();
  virtual void getPoints(QPolygon &points);
  /// The point at the index; (0, 0) with an assertion warning when out of
  /// range.
  virtual QPoint point(int index);
  virtual int numPoints();
  /// Also renames the task lists already made.
  virtual void setName(const QString &name);
  virtual void setDescription(const QString &description);
  virtual void translate(int dx, int dy);
  /// Moves the points without the lock and emits dataChanged() at once; only
  /// for the GUI thread.
  virtual void translateUnlocked(int dx, int dy);
  virtual void transform(const OvQWMatrix &matrix, bool notify);
  /// The points' bounding rectangle; all zero without points.
  virtual OvQ::DoubleRect boundingRect();
  virtual void setUniqueId(int uniqueId);
  /// A new parentless object of the same class holding a copy of this one;
  /// the caller owns it.
  virtual OvQCoordDataSubject *clone() = 0;

  int taskListCount() override;
  OvQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool isTaskAllowed(OvQTaskData *task) override;
  QStringList acceptedTaskClasses() override;

  QList<OvQTaskData *> referencingTasks() override;

  std::list<OvConfigArg> *params() override;
  bool isParamsChanged() override;
  /// Both announce values changed in place: string values are then held in
  /// the form a map info line carries.
  void notifyParamsChanged(bool changed) override;
  void setParamsChanged(bool changed) override;
  bool addParam(const OvConfigArg &arg) override;

  /// Finds the first parameter of the type whose name matches ignoring case
  /// and copies it into arg when arg is given.
  virtual bool findParam(const QString &name, int type, OvConfigArg *arg);
  /// Replaces the parameters by copies of the given ones (none for null).
  virtual bool setParams(const std::list<OvConfigArg> *params);
  virtual void setObjectFlag(bool objectFlag);
  virtual void addReferencingTask(OvQTaskData *task);
  virtual void removeReferencingTask(OvQTaskData *task);
  /// The name a copy made by copyDataTo() receives.
  virtual QString copyName(const QString &name);
  /// Copies this subject's content into a new target that no other thread
  /// sees yet, and marks the target initialized.
  virtual void copyDataTo(OvQCoordDataSubject *target);
  /// Declares the object's task lists; false when the count does not match
  /// the ids or names.
  virtual bool setTaskListInfo(int taskListCount, const QStringList &taskListIds,
                               const QStringList &taskListNames,
                               const QStringList &taskClasses);

  void setType(const QString &type);
  int taskListIndex(const QString &id);
  QString taskListId(int index);
  QStringList taskListIds();
  QStringList taskListNames();
  QStringList taskClasses();
  bool setTaskClasses(const QStringList &taskClasses);

  /// The heading that a matrix makes of a heading, both in degrees.
  static double transformHeading(double heading, const OvQWMatrix &matrix);

  /// Logs the number of live coordinate subjects as a warning.
  static void printObjectCount();
  static int objectCount();

signals:
  void rotationChanged(double rotation);
  void taskListsReset();
  void paramsReset();

protected:
  /// Whether the task, and for a task with task lists of its own every task
  /// inside, belongs to an accepted class. The visited set keeps a task that
  /// contains itself from being walked for ever.
  bool isTaskAllowedWalk(OvQTaskData *task, std::vector<OvQTaskData *> &visited);

  int myUniqueId;
  int myRobotId;
  std::string myType;
  std::string myName;
  bool myObjectFlag;
  std::string myDescription;
  std::vector<QPoint> myPoints;

  /// What the map declares about the object's task lists; made on demand.
  struct TaskInfo
  {
    int myTaskListCount = 0;
    QStringList myTaskListIds;
    QStringList myTaskListLabels;
    QStringList myTaskClasses;
    /// Not owning: the lists are Qt children of the subject.
    std::vector<OvQTaskListData *> myTaskLists;
    std::vector<OvQTaskData *> myReferencingTasks;
  };
  TaskInfo *myTaskInfo;
  std::list<OvConfigArg> *myParams;
  bool myParamsChanged;

private:
  /// Gives every string value its carriable form (OvQInfoLineText): values
  /// changed in place through params() count once they are announced.
  void keepParamsCarriable();

  static std::atomic<int> ourNextUniqueId;
  static std::atomic<int> ourObjectCount;
};

#endif // OVQCOORDDATASUBJECT_H
