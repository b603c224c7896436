#ifndef OVQROUTELISTPRODUCER_H
#define OVQROUTELISTPRODUCER_H

#include "OvQDataProducer.h"

class OvQRouteListData;

/// The producer of a robot's route list: it fills the routes from the
/// server and reports the patrol notices (route and goal in progress,
/// resumable route) through the route list's setters. The route list holds
/// it without owning it.
class OvQRouteListProducer : public OvQDataProducer
{
public:
  ~OvQRouteListProducer() override = default;

  /// Attaches the route list the producer fills (not owned) and starts
  /// production; called once, on the GUI thread, by the robot's toolkit. Nothing here.
  virtual void setRouteListData(OvQRouteListData * /*routeListData*/) {}
};

#endif // OVQROUTELISTPRODUCER_H
