#ifndef OVQTASKINFOGOALTASKDESC_H
#define OVQTASKINFOGOALTASKDESC_H

#include "OvQTaskInfoTaskDesc.h"

/// The "GoalTaskDesc" line: a task that drives to a goal. Read like a
/// TaskDesc line; the goal task made from it has only the parameters of the
/// ArgDesc lines that follow it.
class OvQTaskInfoGoalTaskDesc : public OvQTaskInfoTaskDesc
{
public:
  /// Keyword "GoalTaskDesc".
  OvQTaskInfoGoalTaskDesc(OvQMapData *mapData, const QString &infoName, int taskListIndex);
  ~OvQTaskInfoGoalTaskDesc() override;

  /// Writes goal tasks only: 1; 0 for any other task or none.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// A new goal task without parameters.
  OvQTaskData *createTask(const QString &name, const QString &desc,
                          const QStringList &classes, int numArgs, QObject *parent) override;
};

#endif // OVQTASKINFOGOALTASKDESC_H
