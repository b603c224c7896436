/*
 * Passes cameras, with their commands and parameters, into the camera collection attached to the
 * producer. Each operation fetches the collection through getAttachedCollection(), answers false
 * when there is none, and otherwise hands its arguments on unchanged. The adding operations return
 * the collection's own answer, while clearing succeeds whenever a collection is attached.
 */
#include "OvQCameraCollectionProducer.h"

#include "OvConfigArg.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"

OvQCameraCollectionProducer::OvQCameraCollectionProducer() = default;

OvQCameraCollectionProducer::~OvQCameraCollectionProducer() = default;

OvQCameraCollectionData *OvQCameraCollectionProducer::getAttachedCollection() const
{
  // Only the copy of the pointer is made under the lock. The test and the later call into the
  // collection use that copy, so a detach on another thread in between cannot turn a pointer that
  // passed the test into null.
  lock();
  OvQCameraCollectionData *collection = myCameraCollectionData;
  unlock();
  if (collection == nullptr)
    ovqAssertFailed("myCameraCollectionData != NULL", __FILE__, __LINE__);
  return collection;
}

bool OvQCameraCollectionProducer::addCamera(const QString &cameraName, const QString &type,
                                            const QString &displayName, const QString &displayType)
{
  OvQCameraCollectionData *collection = getAttachedCollection();
  if (collection == nullptr)
    return false;
  return collection->addCamera(cameraName, type, displayName, displayType);
}

bool OvQCameraCollectionProducer::addCameraCommand(const QString &cameraName,
                                                   const QString &command,
                                                   const QString &requestName, int requestInterval)
{
  OvQCameraCollectionData *collection = getAttachedCollection();
  if (collection == nullptr)
    return false;
  return collection->addCommand(cameraName, command, requestName, requestInterval);
}

bool OvQCameraCollectionProducer::addCameraParam(const QString &cameraName,
                                                 const OvConfigArg &param)
{
  OvQCameraCollectionData *collection = getAttachedCollection();
  if (collection == nullptr)
    return false;
  return collection->addParam(cameraName, param);
}

bool OvQCameraCollectionProducer::clearCameras()
{
  OvQCameraCollectionData *collection = getAttachedCollection();
  if (collection == nullptr)
    return false;
  collection->clearCameras();
  return true;
}
