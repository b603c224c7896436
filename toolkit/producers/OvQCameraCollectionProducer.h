#ifndef OVQCAMERACOLLECTIONPRODUCER_H
#define OVQCAMERACOLLECTIONPRODUCER_H

#include "OvQDataProducer.h"

#include <QString>

class OvConfigArg;
class OvQCameraCollectionData;
class OvQCameraProducer;
class OvQVideoProducer;

/// Fills a robot's camera collection from the server's camera list and its
/// updates, and makes the producers of each camera's pose and video data.
/// The collection holds it without owning it.
///
/// The operations that pass cameras, commands and parameters into the
/// collection belong here; each answers false, with an assertion warning,
/// while no collection is attached. They read the collection under the
/// producer's lock and call it after releasing the lock, so they may run on
/// any thread.
class OvQCameraCollectionProducer : public OvQDataProducer
{
public:
  OvQCameraCollectionProducer();
  ~OvQCameraCollectionProducer() override;

  /// Attaches the collection the producer fills; called once.
  virtual void setCameraCollectionData(OvQCameraCollectionData *cameraCollectionData) = 0;
  /// A new pose producer for the camera, owned by the caller; null when
  /// the server offers none for it. Asked at most once per camera.
  virtual OvQCameraProducer *createCameraProducer(const QString &cameraName) = 0;
  /// A new video producer for the camera, owned by the caller; null when
  /// the server offers no video for it. Asked at most once per camera.
  virtual OvQVideoProducer *createVideoProducer(const QString &cameraName) = 0;

  /// An empty display name shows the camera name, an empty display type
  /// the camera type.
  virtual bool addCamera(const QString &cameraName, const QString &type,
                         const QString &displayName, const QString &displayType);
  /// The camera's command key is served by the request at the interval.
  virtual bool addCameraCommand(const QString &cameraName, const QString &command,
                                const QString &requestName, int requestInterval);
  virtual bool addCameraParam(const QString &cameraName, const OvConfigArg &param);
  /// Empties the collection; true when one is attached.
  virtual bool clearCameras();

protected:
  /// The attached collection, read under the producer's lock; null, with
  /// the assertion warning, when none is attached.
  OvQCameraCollectionData *getAttachedCollection() const;

  // Not owned; guarded by the producer's lock.
  OvQCameraCollectionData *myCameraCollectionData = nullptr;
};

#endif // OVQCAMERACOLLECTIONPRODUCER_H
