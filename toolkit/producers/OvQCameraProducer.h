#ifndef OVQCAMERAPRODUCER_H
#define OVQCAMERAPRODUCER_H

#include "OvQDataProducer.h"

class OvQCameraData;

/// Fills the pose data of one camera of a robot from the server's camera
/// packets. The camera collection makes it through its collection producer,
/// owns it, and hands it the camera data once. Its position requests pause
/// while nobody observes the camera data.
class OvQCameraProducer : public OvQDataProducer
{
public:
  ~OvQCameraProducer() override = default;

  bool isPausable() const override { return true; }

  /// Attaches the camera data the producer fills; called once.
  virtual void setCameraData(OvQCameraData *cameraData) = 0;
};

#endif // OVQCAMERAPRODUCER_H
