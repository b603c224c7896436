#ifndef OVQROBOTAUXTEXTPRODUCER_H
#define OVQROBOTAUXTEXTPRODUCER_H

#include "OvQDataProducer.h"

/// Fills the labelled texts of a robot from the server's packets.
class OvQRobotAuxTextProducer : public OvQDataProducer
{
public:
  ~OvQRobotAuxTextProducer() override = default;
};

#endif // OVQROBOTAUXTEXTPRODUCER_H
