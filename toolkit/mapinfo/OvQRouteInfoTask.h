#ifndef OVQROUTEINFOTASK_H
#define OVQROUTEINFOTASK_H

#include "OvQRouteInfo.h"

#include <memory>

class OvConfigArg;
class OvQTaskData;

/// The "Task" line of a RouteInfo (or SchedInfo) section: one task made from
/// a master task, with its parameter values by position, for example
///   Task "announce" "Hello there" 80
/// Values missing at the end keep the master's values. On writing, the
/// values after the last one that differs from the master (or that the
/// master marks as important, priority 0) are left out.
///
/// A line read becomes the current task and is appended to the current
/// task list (see OvQRouteInfo). The subclasses make goal tasks, macro and
/// route references and schedule items; they change how the task is made
/// (createTask), checked (polishTask) and which master list it comes from
/// (masterTaskListIndex).
class OvQRouteInfoTask : public OvQRouteInfo
{
public:
  /// Keyword "Task".
  OvQRouteInfoTask(OvQMapData *mapData, const QString &infoName);
  ~OvQRouteInfoTask() override;

  /// 1 read (also when no list is open and the task is attached nowhere),
  /// 2 failed, also when the open list refuses the task (a duplicate name,
  /// or a task that would make the list contain itself); the current task
  /// is the task read, or null.
  int process(OvArgumentBuilder *args) override;
  /// Writes the task's line: 1; 0 without a task or master, 2 when a value
  /// cannot be written.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;

  /// The task of the line, owned by the caller; null when it fails.
  virtual OvQTaskData *parseTask(OvArgumentBuilder *args);
  /// A new task for the name (a clone of the master), owned by the caller.
  virtual OvQTaskData *createTask(const QString &taskName);
  /// Final checks and set-up of a task whose values were read; false fails
  /// the line.
  virtual bool polishTask(OvQTaskData *task);
  /// The map's task list that holds the master tasks: 0.
  virtual int masterTaskListIndex();
  /// Sets the parameter from argument index of the line by its type; false
  /// for a word of another type, an integer beyond the int range, or a
  /// value the parameter's bounds refuse.
  virtual bool parseParamValue(OvConfigArg *param, OvArgumentBuilder *args, int index);
  /// Appends the value as one word (a string in double quotes).
  virtual bool addParamValue(const OvConfigArg *param, OvArgumentBuilder *builder);
  /// The last parameter of the task to write: the last that has priority 0
  /// or a value other than the master's; null when none (write them all).
  virtual const OvConfigArg *findLastNonDefaultParam(OvQTaskData *task, OvQTaskData *masterTask);

protected:
  /// For subclasses with a keyword of their own.
  OvQRouteInfoTask(OvQMapData *mapData, const QString &keyword, const QString &infoName);

  /// The line of the task under this object's keyword (see addArgBuilder).
  int writeTaskLine(std::list<OvArgumentBuilder *> *lines, OvQTaskData *task);

  /// The task of this parser's last line when no list was open to take it:
  /// owned until the next line, so that it can stay the current task for
  /// the attribute lines after it.
  std::unique_ptr<OvQTaskData> myUnattachedTask;
};

#endif // OVQROUTEINFOTASK_H
