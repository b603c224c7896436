#ifndef OVQROUTEINFO_H
#define OVQROUTEINFO_H

#include "OvQArgInfo.h"

#include <QString>

#include <list>

class OvArgumentBuilder;
class OvConfigArg;
class OvQCoordDataSubject;
class OvQGoalTaskData;
class OvQMapData;
class OvQTaskData;
class OvQTaskListData;

/// The common base of the "RouteInfo" (and "SchedInfo") line parsers.
///
/// RouteInfo lines are read in file order as a small state machine: a list
/// header line opens a task list (the current task list) and the task lines
/// after it fill that list; attribute lines work on the task just read (the
/// current task). The two are shared by every RouteInfo and SchedInfo
/// parser and kept here as statics.
///
/// The current list and task are guarded pointers: a list or task that is
/// destroyed (its map data deleted, a task that could not be attached
/// disposed of) reads back as null, never as a dangling pointer. Processing
/// calls clearCurrent() at the start of each RouteInfo and SchedInfo section
/// and after each map, so that a task line before the first header never
/// reaches a list of an earlier section or map.
///
/// The statics are guarded by a mutex of their own; only the reading pass
/// relies on them. The base reads and writes nothing.
class OvQRouteInfo : public OvQArgInfo
{
public:
  OvQRouteInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQRouteInfo() override;

  /// Nothing read: 0.
  int process(OvArgumentBuilder *args) override;
  /// Nothing written: 0.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// RouteInfo lines carry positional values, not named ones: false.
  bool processParams() override;

  /// The index of the object's task list with that id (taskListIndex); -1
  /// with an assertion warning for a null object or an empty id.
  virtual int findTaskListIndex(OvQCoordDataSubject *coordData, const QString &taskListId);

  /// The list opened by the last header line, or null (none opened, the
  /// header failed, or the list is gone).
  static OvQTaskListData *currentTaskList();
  static void setCurrentTaskList(OvQTaskListData *taskList);
  /// The task made by the last task line, or null (also once it is gone).
  static OvQTaskData *currentTask();
  static void setCurrentTask(OvQTaskData *task);
  /// The current task when it is a goal task, else null.
  static OvQGoalTaskData *currentGoalTask();
  /// Forgets the current task list and the current task.
  static void clearCurrent();

protected:
  /// A new line of this parser's keyword and the name in double quotes, in
  /// the form the line can carry; the caller owns it.
  OvArgumentBuilder *newNamedLine(const QString &name);
};

#endif // OVQROUTEINFO_H
