#ifndef OVQCALENDARDAYROUTEITEM_H
#define OVQCALENDARDAYROUTEITEM_H

#include "OvQCalendarDayItem.h"

#include <QPointer>

class OvQRouteData;
class OvQSchedRouteData;

/// The calendar item of a route placed in the schedule: titled with the
/// route's name, which it follows through the route's taskNameChanged().
/// Both the scheduled route and the route are held by guarded pointers.
class OvQCalendarDayRouteItem : public OvQCalendarDayItem
{
  Q_OBJECT

public:
  explicit OvQCalendarDayRouteItem(OvQCalendarDay *calendarDay, const char *name = nullptr);
  ~OvQCalendarDayRouteItem() override;

  int itemKind() override;
  /// The scheduled route's display name, "NULL Route" without one.
  QString itemName() override;
  /// Anything but a scheduled route counts as none.
  void setSchedInfo(OvQHasSchedTime *schedInfo) override;

public slots:
  virtual void handleRouteNameChanged(const QString &name);

protected:
  QPointer<OvQSchedRouteData> mySchedRouteData;
  /// The route referred to, as connected; for disconnecting it later.
  QPointer<OvQRouteData> myRoute;
};

#endif // OVQCALENDARDAYROUTEITEM_H
