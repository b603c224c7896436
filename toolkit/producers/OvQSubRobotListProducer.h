#ifndef OVQSUBROBOTLISTPRODUCER_H
#define OVQSUBROBOTLISTPRODUCER_H

#include "OvQDataProducer.h"

class OvQSubRobotListData;

/// The producer of the list of robots that a central server stands for.
class OvQSubRobotListProducer : public OvQDataProducer
{
public:
  ~OvQSubRobotListProducer() override = default;

  /// Attaches the sub-robot list the producer fills (not owned) and starts
  /// production; called once, on the GUI thread, by the central server's
  /// toolkit. Nothing here.
  virtual void setSubRobotListData(OvQSubRobotListData * /*subRobotListData*/) {}
};

#endif // OVQSUBROBOTLISTPRODUCER_H
