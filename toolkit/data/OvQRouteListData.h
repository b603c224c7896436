#ifndef OVQROUTELISTDATA_H
#define OVQROUTELISTDATA_H

#include "OvQTaskListData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class OvQRouteData;
class OvQRouteListProducer;

/// The routes a robot server offers, with the robot's patrol state: the
/// route being patrolled (and whether in a loop), the goal being driven to
/// and the route that can be resumed.
///
/// The patrol setters are called by the producer on a connection's loop
/// thread; each call stores under the lock and posts one event to the list,
/// so the matching signal is emitted on the GUI thread, once per call,
/// whether the value changed or not. They do not touch dataChanged().
///
/// The robot's list is pausable: its producer's requests pause while nobody
/// listens to dataChanged() or to the three patrol signals.
class OvQRouteListData : public OvQTaskListData
{
  Q_OBJECT

public:
  /// Emit-signal ids of this class.
  static constexpr int EMIT_ROUTE_IN_PROGRESS = 79850;
  static constexpr int EMIT_GOAL_IN_PROGRESS = 79851;
  static constexpr int EMIT_ROUTE_RESUMABLE = 79852;

  /// The robot's route list, filled by the producer (not owned).
  OvQRouteListData(int robotId, OvQRouteListProducer *producer);
  /// A map's route list: robot id 0, no producer, not pausable.
  explicit OvQRouteListData(QObject *parent, const char *name = nullptr);
  ~OvQRouteListData() override;

  OvQRouteListData(const OvQRouteListData &) = delete;
  OvQRouteListData &operator=(const OvQRouteListData &) = delete;

  /// The producer's robot id when the producer reports one of its own
  /// (it implements OvQHasRobotId); otherwise the task list's.
  int robotId() const override;

  /// The robot id given at construction.
  virtual int routeListRobotId();
  virtual OvQRouteListProducer *routeListProducer();
  /// Forgets the typed producer too, so that routeListProducer() never
  /// answers a producer that has stopped.
  void clearProducer() override;
  /// The routes in list order; entries that are not routes are left out.
  virtual QList<OvQRouteData *> routes();
  virtual QStringList routeNames();
  /// Null when the name is unknown or names a task that is not a route.
  virtual OvQRouteData *findRoute(const QString &routeName);
  virtual QString routeInProgress();
  /// The number the server sends with the route in progress; -1 at start.
  virtual int routeInProgressValue();
  virtual QString goalInProgress();
  /// Only a non-empty name equal to the resumable route, while resumable.
  virtual bool isRouteResumable(const QString &routeName);
  /// Only a non-empty name equal to the route in progress, while looping.
  virtual bool isRouteLooping(const QString &routeName);
  virtual QString resumableRoute();

  /// Any thread; routeInProgressChanged() follows on the GUI thread.
  virtual void setRouteInProgress(const QString &routeName, int value, bool isLooping);
  /// Any thread; goalInProgressChanged() follows on the GUI thread.
  virtual void setGoalInProgress(const QString &goalName);
  /// Any thread; routeResumableChanged() follows on the GUI thread.
  virtual void setRouteResumable(const QString &routeName, bool isResumable);

signals:
  void routeInProgressChanged(const QString &routeName, int value);
  void goalInProgressChanged(const QString &goalName);
  void routeResumableChanged(const QString &routeName, bool isResumable);

protected:
  void customEvent(QEvent *evt) override;

private:
  int myRouteListRobotId;
  OvQRouteListProducer *myRouteListProducer;
  std::string myRouteInProgress;
  int myRouteInProgressValue;
  std::string myGoalInProgress;
  std::string myResumableRoute;
  bool myIsRouteResumable;
  bool myIsRouteLooping;
};

#endif // OVQROUTELISTDATA_H
