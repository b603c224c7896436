/*
 * Shows a scheduled route under its route's name. Two objects are followed: the base item follows
 * the scheduled entry for time and status, while this code follows the route it refers to for the
 * title.
 */
#include "OvQCalendarDayRouteItem.h"

#include "OvQRouteData.h"
#include "OvQSchedRouteData.h"

OvQCalendarDayRouteItem::OvQCalendarDayRouteItem(OvQCalendarDay *calendarDay, const char *name)
    : OvQCalendarDayItem(calendarDay, name)
{
}

OvQCalendarDayRouteItem::~OvQCalendarDayRouteItem() = default;

int OvQCalendarDayRouteItem::itemKind()
{
  return KIND_ROUTE;
}

QString OvQCalendarDayRouteItem::itemName()
{
  if (mySchedRouteData.isNull())
    return QStringLiteral("NULL Route");
  return mySchedRouteData->displayName();
}

void OvQCalendarDayRouteItem::setSchedInfo(OvQHasSchedTime *schedInfo)
{
  OvQSchedRouteData *schedRoute = dynamic_cast<OvQSchedRouteData *>(schedInfo);
  // Only a repeated route stops here; null goes on, so that an idle item loses its title and
  // connections.
  if (schedRoute != nullptr && schedRoute == mySchedRouteData.data())
    return;
  // The base disconnects only the entry, so the route must be released here.
  if (!myRoute.isNull())
    disconnect(myRoute.data(), nullptr, this, nullptr);
  myRoute = nullptr;
  mySchedRouteData = schedRoute;
  OvQCalendarDayItem::setSchedInfo(schedRoute);

  OvQRouteData *route = schedRoute != nullptr ? schedRoute->route() : nullptr;
  if (route != nullptr)
  {
    myRoute = route;
    connect(route, SIGNAL(taskNameChanged(const QString &)), this, SLOT(handleRouteNameChanged(const QString &)));
    setTitle(route->taskName());
  }
  else
  {
    setTitle(QString());
  }
}

void OvQCalendarDayRouteItem::handleRouteNameChanged(const QString &name)
{
  setTitle(name);
}
