#ifndef OVQCAMERACOLLECTIONPRODUCER_H
#define OVQCAMERACOLLECTIONPRODUCER_H

#include "OvQDataProducer.h"

#include <QString>

class OvQCameraProducer;
class OvQVideoProducer;

/// Fills a robot's camera collection from the server's camera list and its
/// updates, and makes the producers of each camera's pose and video data.
/// The collection holds it without owning it.
class OvQCameraCollectionProducer : public OvQDataProducer
{
public:
  ~OvQCameraCollectionProducer() override = default;

  /// A new pose producer for the camera, owned by the caller; null when
  /// the server offers none for it. Asked at most once per camera.
  virtual OvQCameraProducer *createCameraProducer(const QString &cameraName) = 0;
  /// A new video producer for the camera, owned by the caller; null when
  /// the server offers no video for it. Asked at most once per camera.
  virtual OvQVideoProducer *createVideoProducer(const QString &cameraName) = 0;
};

#endif // OVQCAMERACOLLECTIONPRODUCER_H
