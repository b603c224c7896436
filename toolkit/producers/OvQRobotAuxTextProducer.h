#ifndef OVQROBOTAUXTEXTPRODUCER_H
#define OVQROBOTAUXTEXTPRODUCER_H

#include "OvQDataProducer.h"

class OvQRobotAuxTextData;

/// Fills the labelled texts of a robot from the server's packets.
class OvQRobotAuxTextProducer : public OvQDataProducer
{
public:
  ~OvQRobotAuxTextProducer() override = default;

  /// Attaches the texts to fill; called once, right after the texts were
  /// made with this producer.
  virtual void setTextData(OvQRobotAuxTextData *textData) = 0;
};

#endif // OVQROBOTAUXTEXTPRODUCER_H
