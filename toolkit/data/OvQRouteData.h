#ifndef OVQROUTEDATA_H
#define OVQROUTEDATA_H

#include "OvQGoalListContainer.h"
#include "OvQMacroTaskData.h"

class OvQGoalData;
class OvQMapData;

/// A route: a macro whose list holds the goal tasks the robot drives to in
/// order, with the other tasks done between them. As a goal list container
/// it answers which goals it visits, in list order and once per visit, so
/// that a route's goals are shown and found the same way as the map's.
class OvQRouteData : public OvQMacroTaskData, public OvQGoalListContainer
{
  Q_OBJECT

public:
  /// A route has an empty task label; its Qt object name is "Route Data".
  explicit OvQRouteData(const QString &taskName, OvQMapData *mapData = nullptr,
                        QObject *parent = nullptr, const char *name = nullptr);
  ~OvQRouteData() override;

  OvQRouteData(const OvQRouteData &) = delete;
  OvQRouteData &operator=(const OvQRouteData &) = delete;

  bool isInitialized() override;
  bool connectInitialized(QObject *receiver, const char *initSlot,
                          const char *destroyedSlot) override;
  /// The number of goal tasks in the route's list.
  int goalCount() override;
  /// The goal of every goal task, in list order, repeats included.
  QList<OvQCoordDataSubject *> goals() override;
  /// The goal of the first goal task whose goal has exactly that name.
  OvQGoalData *findGoal(const QString &goalName) override;
  bool isRoute() override;

  OvQTaskData *clone() override;

private:
  /// The route's list as it stands; not made when it does not exist yet.
  OvQTaskListData *existingTaskList();
};

#endif // OVQROUTEDATA_H
