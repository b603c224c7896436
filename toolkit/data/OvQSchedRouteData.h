#ifndef OVQSCHEDROUTEDATA_H
#define OVQSCHEDROUTEDATA_H

#include "OvQHasSchedTime.h"
#include "OvQMacroRefTaskData.h"
#include "OvQSchedItemHelper.h"

#include <QDateTime>

class OvQMacroTaskData;
class OvQRouteData;

/// A route placed in a schedule. As a reference to the route it always
/// shows the route's current name and contents; it loses the route when the
/// route is destroyed. Its default duration is 60 minutes.
class OvQSchedRouteData : public OvQMacroRefTaskData, public OvQHasSchedTime
{
  Q_OBJECT

public:
  /// route must not be null; the start time is set silently.
  OvQSchedRouteData(OvQMacroTaskData *route, const QDateTime &startTime,
                    QObject *parent = nullptr, const char *name = nullptr);
  ~OvQSchedRouteData() override;

  OvQSchedRouteData(const OvQSchedRouteData &) = delete;
  OvQSchedRouteData &operator=(const OvQSchedRouteData &) = delete;

  /// The route followed; null once it is gone or when the reference holds
  /// something else.
  virtual OvQRouteData *route();

  QDateTime startTime() override;
  int duration() override;
  bool isFixedDuration() override;
  int status() override;
  QDateTime actualStartTime() override;
  QDateTime actualEndTime() override;
  void setStartTime(const QDateTime &startTime) override;
  void setDuration(int duration) override;
  void setFixedDuration(bool isFixed) override;
  void setStatus(int status) override;
  void setActualStartTime(const QDateTime &actualStartTime) override;
  void setActualEndTime(const QDateTime &actualEndTime) override;

  /// Follows another route; anything that is not a route is refused with
  /// an assertion warning.
  void setRoute(OvQMacroTaskData *route);

  /// Null without route; not marked initialized.
  OvQTaskData *clone() override;
  /// Only onto another scheduled route: the task content and the time
  /// record.
  void copyTo(OvQTaskData *target) override;

signals:
  void timeChanged();
  void durationChanged(int duration);
  void statusChanged(int status);

protected:
  OvQSchedItemHelper mySchedTime;
};

#endif // OVQSCHEDROUTEDATA_H
