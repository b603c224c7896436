#ifndef OVQROBOTPRODUCER_H
#define OVQROBOTPRODUCER_H

#include "OvQDataProducer.h"

/// Fills a robot's robot data from the server's update, physical
/// information, battery and temperature packets. The robot data holds it
/// without owning it.
class OvQRobotProducer : public OvQDataProducer
{
public:
  ~OvQRobotProducer() override = default;
};

#endif // OVQROBOTPRODUCER_H
