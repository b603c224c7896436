#ifndef OVQROBOTPRODUCER_H
#define OVQROBOTPRODUCER_H

#include "OvQDataProducer.h"

class OvQRobotData;

/// Fills a robot's robot data from the server's update, physical
/// information, battery and temperature packets. The robot data holds it
/// without owning it.
class OvQRobotProducer : public OvQDataProducer
{
public:
  ~OvQRobotProducer() override = default;

  /// Attaches the robot data the toolkit made for this producer (not owned)
  /// and starts asking for its values; called once, on the GUI thread.
  virtual void setRobotData(OvQRobotData *robotData) = 0;
};

#endif // OVQROBOTPRODUCER_H
