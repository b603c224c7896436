/*
 * Keeps the cameras of one robot, with their commands, parameters, data and producers, and makes
 * the data and producers when they are first asked for. A list is read by clearCameras(), then the
 * add methods, then setInitialized(true); objects asked for in between are noted as wants and made
 * afterwards. Records leave the camera map under the lock but are released later, outside it.
 * Changes reach receivers through events posted to this object, which customEvent() turns into
 * signals. The collection counts as initialized once no camera's data is still awaited.
 */
#include "OvQCameraCollectionData.h"

#include "OvConfigArg.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionProducer.h"
#include "OvQCameraData.h"
#include "OvQCameraProducer.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQVideoData.h"
#include "OvQVideoProducer.h"

#include <QCoreApplication>
#include <QThread>

namespace
{
// The reverse of toKey(): keys are stored as Latin-1 bytes, so they must be read back as Latin-1
// and not as UTF-8.
QString fromKey(const std::string &text)
{
  return QString::fromLatin1(text.c_str());
}
} // namespace

OvQCameraCollectionData::CameraInfo::CameraInfo() = default;

// The data and producers are released by releaseCamera() before a record
// goes; what is left here are the texts, commands and parameters.
OvQCameraCollectionData::CameraInfo::~CameraInfo() = default;

// Notification starts enabled, and no list has been announced yet. The collection producer is only
// referred to here; clearProducer() drops the pointer and nothing in this class deletes it.
OvQCameraCollectionData::OvQCameraCollectionData(int robotId,
                                                 OvQCameraCollectionProducer *producer)
  : OvQDataSubject(nullptr, nullptr, nullptr, false),
    myRobotId(robotId),
    myCollectionProducer(producer),
    myIsNotifyEnabled(true),
    myIsCamerasChangedPending(false),
    myPendingCameraInits(0),
    myCameras(new CameraMap)
{
  setObjectName(QStringLiteral("Camera Collection"));
}

// Empties the three places a record can be in (listed, cleared, removed) under the lock, then
// releases the records without it, because releasing calls into the producers. The objects are
// deleted at once rather than by deferred deletion, since their owner is going.
OvQCameraCollectionData::~OvQCameraCollectionData()
{
  std::vector<std::unique_ptr<CameraInfo>> cameras;
  lock("OvQCameraCollectionData::~OvQCameraCollectionData()");
  for (auto &camera : *myCameras)
    cameras.push_back(std::move(camera.second));
  for (auto &camera : myClearedCameras)
    cameras.push_back(std::move(camera.second));
  for (auto &camera : myRemovedCameras)
    cameras.push_back(std::move(camera));
  myCameras->clear();
  myClearedCameras.clear();
  myRemovedCameras.clear();
  unlock("OvQCameraCollectionData::~OvQCameraCollectionData()");
  for (auto &camera : cameras)
    releaseCamera(std::move(camera), false);
}

int OvQCameraCollectionData::robotId() const
{
  return myRobotId;
}

// Null and empty text both give the empty key. Names are expected to fit Latin-1, as other
// characters do not survive the conversion.
std::string OvQCameraCollectionData::toKey(const QString &text)
{
  return text.isNull() ? std::string() : text.toLatin1().toStdString();
}

// Call with the lock held; the record returned may be moved away or released once the lock is let
// go. After unlocking, callers compare the pointer with null but do not read through it. Cleared
// and removed cameras are not found.
OvQCameraCollectionData::CameraInfo *OvQCameraCollectionData::findCamera(const QString &cameraName)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName)))
    return nullptr;
  auto found = myCameras->find(toKey(cameraName));
  return found != myCameras->end() ? found->second.get() : nullptr;
}

// Takes over the record and frees what it points to; the record's own destructor does not, so one
// that is simply dropped would leak its data and producers. Call it without the lock. With
// isDestroyLater the data objects go through destroy(), so receivers still handling a signal do
// not lose them underneath.
void OvQCameraCollectionData::releaseCamera(std::unique_ptr<CameraInfo> camera, bool isDestroyLater)
{
  if (camera == nullptr)
    return;
  camera->commands.clear();
  camera->params.clear();
  // The data may outlive its producer until its deferred deletion: it
  // forgets the producer before the producer goes, whatever the producer's
  // stopProduction() does.
  if (camera->cameraData != nullptr)
    camera->cameraData->clearProducer();
  if (camera->videoData != nullptr)
    camera->videoData->clearProducer();
  if (camera->cameraProducer != nullptr)
  {
    // Production ends while the producer is still whole; only then is it deleted.
    camera->cameraProducer->stopProduction();
    delete camera->cameraProducer;
    camera->cameraProducer = nullptr;
  }
  if (camera->cameraData != nullptr)
  {
    if (isDestroyLater)
      camera->cameraData->destroy();
    else
      delete camera->cameraData;
    camera->cameraData = nullptr;
  }
  if (camera->videoProducer != nullptr)
  {
    camera->videoProducer->stopProduction();
    delete camera->videoProducer;
    camera->videoProducer = nullptr;
  }
  if (camera->videoData != nullptr)
  {
    if (isDestroyLater)
      camera->videoData->destroy();
    else
      delete camera->videoData;
    camera->videoData = nullptr;
  }
}

void OvQCameraCollectionData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr)
  {
    OvQDataSubject::customEvent(event);
    return;
  }
  switch (signalEvent->getSignalId())
  {
  case EMIT_CAMERAS_CHANGED:
  {
    lock("OvQCameraCollectionData::customEvent()");
    // Lowered before the signal: if a receiver changes the list inside beginUpdate() and
    // endUpdate(), the flag rises again and endUpdate() still sees it.
    myIsCamerasChangedPending = false;
    unlock("OvQCameraCollectionData::customEvent()");
    emit camerasChanged();
    // Receivers have seen the list without the removed cameras; their
    // objects can go now.
    std::vector<std::unique_ptr<CameraInfo>> removed;
    lock("OvQCameraCollectionData::customEvent()");
    // Swapped out under the lock and released after it, so producers are not stopped and deleted
    // while the lock is held.
    removed.swap(myRemovedCameras);
    unlock("OvQCameraCollectionData::customEvent()");
    for (auto &camera : removed)
      releaseCamera(std::move(camera), true);
    break;
  }
  case EMIT_PARAM_CHANGED:
  case EMIT_PARAM_SAVED:
  case EMIT_PARAM_UPDATED:
  {
    QString cameraName;
    QString paramName;
    if (signalEvent->getSignalParam() != nullptr)
      cameraName = signalEvent->getSignalParam()->toString();
    if (signalEvent->getSignalParam2() != nullptr)
      paramName = signalEvent->getSignalParam2()->toString();
    // Both names are needed to tell receivers what changed; an event lacking one is dropped.
    if (cameraName.isEmpty() || paramName.isEmpty())
      break;
    if (signalEvent->getSignalId() == EMIT_PARAM_CHANGED)
      emit paramChanged(cameraName, paramName);
    else if (signalEvent->getSignalId() == EMIT_PARAM_SAVED)
      emit paramSaved(cameraName, paramName);
    else
      emit paramUpdated(cameraName, paramName);
    break;
  }
  case EMIT_CHECK_INITIALIZED:
    // Data made here is awaited like the rest.
    makeWanted();
    checkInitialized();
    break;
  default:
    OvQDataSubject::customEvent(event);
    break;
  }
}

// With true, ends the reading of a list. The base hears of the first true only from
// checkInitialized(), once the cameras' data is ready; a false, or a true on a collection that is
// already initialized, is passed on at once. The check itself is posted, so it runs from this
// object's event loop and not inside the caller.
void OvQCameraCollectionData::setInitialized(bool value)
{
  lock("OvQCameraCollectionData::setInitialized()");
  myIsInitRequested = value;
  if (value)
  {
    // From here on getCameraProducer() and getVideoProducer() make producers instead of noting
    // wants.
    myIsListComplete = true;
    // A camera whose producers could not be made from its earlier commands
    // gets a new try with these.
    for (auto &camera : *myCameras)
    {
      if (camera.second->cameraProducer == nullptr)
        camera.second->isCameraProducerAsked = false;
      if (camera.second->videoProducer == nullptr)
        camera.second->isVideoProducerAsked = false;
    }
  }
  bool isPassed = !value || isStateSet(STATE_INITIALIZED);
  // The producer sets the collection initialized once its list is
  // complete: cameras cleared and not added again are gone for good.
  bool isRemoved = value && retireClearedCameras();
  unlock("OvQCameraCollectionData::setInitialized()");
  if (isPassed)
    OvQDataSubject::setInitialized(value);
  if (isRemoved)
    notifyCamerasChanged();
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_CHECK_INITIALIZED));
}

// Call with the lock held. Moves the records to the removed ones, which are released after the
// next camerasChanged signal. Returns whether there were any, so the caller can announce the
// change after unlocking.
bool OvQCameraCollectionData::retireClearedCameras()
{
  bool isRetired = !myClearedCameras.empty();
  for (auto &camera : myClearedCameras)
    myRemovedCameras.push_back(std::move(camera.second));
  myClearedCameras.clear();
  return isRetired;
}

// Counts the cameras whose data is not initialized yet and completes the initialization when there
// are none. With three cameras, one ready and two not, the count is 2; each of those two signals
// its readiness, which leads back here, and the second time the count is 0. An empty list
// completes at once.
void OvQCameraCollectionData::checkInitialized()
{
  lock("OvQCameraCollectionData::checkInitialized()");
  bool isRequested = myIsInitRequested;
  unlock("OvQCameraCollectionData::checkInitialized()");
  if (!isRequested)
    return;
  // Counted afresh each time: a camera removed meanwhile is no longer
  // waited for, one added meanwhile is.
  int pending = 0;
  // The collection's own cameras, whatever a subclass answers.
  const QStringList names = OvQCameraCollectionData::getCameraNames();
  for (const QString &name : names)
  {
    // Asking makes the data if it does not exist yet, so this loop is also what creates the data
    // of a newly listed camera. A camera that yields none is not waited for.
    OvQCameraData *cameraData = OvQCameraCollectionData::getCameraData(name);
    if (cameraData == nullptr || cameraData->isInitialized())
      continue;
    // The check runs repeatedly over the same cameras; the unique connection keeps one signal from
    // calling the slot several times.
    connect(cameraData, &OvQDataSubject::initialized, this,
            &OvQCameraCollectionData::handleCameraDataInitialized, Qt::UniqueConnection);
    ++pending;
  }
  lock("OvQCameraCollectionData::checkInitialized()");
  myPendingCameraInits = pending;
  // Read again, because setInitialized(false) may have withdrawn the request while the loop ran
  // without the lock.
  isRequested = myIsInitRequested;
  unlock("OvQCameraCollectionData::checkInitialized()");
  if (pending < 1 && isRequested)
    OvQDataSubject::setInitialized(true);
}

// Notes that an object was asked for while the list is still being read. The member pointer
// selects the camera or the video want. A want is only raised: getCameraProducer() has already
// noted WANT_PRODUCER when getCameraData() raises it to WANT_DATA, and a later, smaller ask does
// not lower it. Returns false when the list is complete or the camera is unknown.
bool OvQCameraCollectionData::wantLater(const QString &cameraName, Want CameraInfo::*want, Want level)
{
  lock("OvQCameraCollectionData::wantLater()");
  CameraInfo *camera = myIsListComplete ? nullptr : findCamera(cameraName);
  if (camera != nullptr && camera->*want < level)
    camera->*want = level;
  unlock("OvQCameraCollectionData::wantLater()");
  return camera != nullptr;
}

// Makes the objects asked for during the reading of the list. The wants are copied and reset under
// the lock and served after it, because the getters take the lock for themselves and call the
// collection producer without it.
void OvQCameraCollectionData::makeWanted()
{
  std::vector<std::pair<QString, Want>> cameraWants;
  std::vector<std::pair<QString, Want>> videoWants;
  lock("OvQCameraCollectionData::makeWanted()");
  // While another list is being read its end makes them.
  if (myIsListComplete)
  {
    for (auto &camera : *myCameras)
    {
      if (camera.second->cameraWant != WANT_NONE)
        cameraWants.emplace_back(fromKey(camera.first), camera.second->cameraWant);
      if (camera.second->videoWant != WANT_NONE)
        videoWants.emplace_back(fromKey(camera.first), camera.second->videoWant);
      camera.second->cameraWant = WANT_NONE;
      camera.second->videoWant = WANT_NONE;
    }
  }
  unlock("OvQCameraCollectionData::makeWanted()");
  // The collection's own objects, whatever a subclass answers.
  bool isMade = false;
  for (const auto &want : cameraWants)
    isMade |= (want.second == WANT_DATA ? OvQCameraCollectionData::getCameraData(want.first) != nullptr
                                        : OvQCameraCollectionData::getCameraProducer(want.first) != nullptr);
  for (const auto &want : videoWants)
    isMade |= (want.second == WANT_DATA ? OvQCameraCollectionData::getVideoData(want.first) != nullptr
                                        : OvQCameraCollectionData::getVideoProducer(want.first) != nullptr);
  // Those who asked too early ask again.
  if (isMade)
    notifyCamerasChanged();
}

// Runs when one camera's data has become ready and lets checkInitialized() count afresh. The count
// is compared before and after, so the message appears only on the step from some cameras waiting
// to none.
void OvQCameraCollectionData::handleCameraDataInitialized()
{
  lock("OvQCameraCollectionData::handleCameraDataInitialized()");
  bool wasPending = myPendingCameraInits > 0;
  unlock("OvQCameraCollectionData::handleCameraDataInitialized()");
  checkInitialized();
  lock("OvQCameraCollectionData::handleCameraDataInitialized()");
  bool isAllInit = wasPending && myPendingCameraInits < 1 && myIsInitRequested;
  unlock("OvQCameraCollectionData::handleCameraDataInitialized()");
  if (isAllInit)
    qDebug("%sOvQCameraCollectionData::handleCameraDataInitialized() all cameras init",
           qPrintable(OvQEnv::getIt()->getRobotName(myRobotId)));
}

// Cuts the link to the collection producer and stops the cameras' producers without deleting them;
// they stay in their records until releaseCamera(). Later asks return the producers that exist and
// create no new ones.
void OvQCameraCollectionData::clearProducer()
{
  OvQDataSubject::clearProducer();
  myCollectionProducer = nullptr;
  // The producers are called after the lock is released.
  std::vector<OvQDataProducer *> producers;
  lock("OvQCameraCollectionData::clearProducer()");
  auto collect = [&producers](const CameraInfo &camera) {
    if (camera.cameraProducer != nullptr)
      producers.push_back(camera.cameraProducer);
    if (camera.videoProducer != nullptr)
      producers.push_back(camera.videoProducer);
  };
  // Cleared and removed records still hold live producers, so all three places are visited.
  for (const auto &camera : *myCameras)
    collect(*camera.second);
  for (const auto &camera : myClearedCameras)
    collect(*camera.second);
  for (const auto &camera : myRemovedCameras)
    collect(*camera);
  unlock("OvQCameraCollectionData::clearProducer()");
  for (OvQDataProducer *producer : producers)
    producer->stopProduction();
}

// Silent between beginUpdate() and endUpdate(), which makes up for it with a call of its own.
void OvQCameraCollectionData::internalNotifyDataChanged()
{
  if (myIsNotifyEnabled)
    OvQDataSubject::internalNotifyDataChanged();
}

OvQCameraCollectionProducer *OvQCameraCollectionData::getCollectionProducer()
{
  return myCollectionProducer;
}

// Starts the reading of a new list. The records are set aside, not released, so a camera that
// comes back through addCamera() keeps its data and producers; those that do not come back are
// retired by setInitialized(true). Nothing is announced here.
void OvQCameraCollectionData::clearCameras()
{
  lock("OvQCameraCollectionData::clearCameras()");
  myIsListComplete = false;
  for (auto &camera : *myCameras)
  {
    auto earlier = myClearedCameras.find(camera.first);
    if (earlier != myClearedCameras.end())
    {
      // Kept for release: overwriting the entry below would destroy the older record without
      // freeing its data and producers.
      myRemovedCameras.push_back(std::move(earlier->second));
      myClearedCameras.erase(earlier);
    }
    myClearedCameras[camera.first] = std::move(camera.second);
  }
  myCameras->clear();
  unlock("OvQCameraCollectionData::clearCameras()");
}

// Builds the data type name for a camera's command. For the camera "front", "getVideo" gives
// "front_VideoData", or "front_SlowVideoData" when slow; the camera data commands ignore isSlow.
// Other commands give an empty string.
QString OvQCameraCollectionData::getDataTypeName(const QString &cameraName, const QString &command,
                                                 bool isSlow)
{
  if (command == QLatin1String("getCameraData") || command == QLatin1String("getCameraDataInt"))
    return QStringLiteral("%1_CameraData").arg(cameraName);
  if (command == QLatin1String("getPictureOptim") || command == QLatin1String("getPicture") ||
      command == QLatin1String("getVideo"))
    return isSlow ? QStringLiteral("%1_SlowVideoData").arg(cameraName)
                  : QStringLiteral("%1_VideoData").arg(cameraName);
  return QString("");
}

bool OvQCameraCollectionData::isEmpty()
{
  lock("OvQCameraCollectionData::isEmpty()");
  bool result = myCameras->empty();
  unlock("OvQCameraCollectionData::isEmpty()");
  return result;
}

QStringList OvQCameraCollectionData::getCameraNames()
{
  QStringList names;
  lock("OvQCameraCollectionData::getCameraNames()");
  for (const auto &camera : *myCameras)
    names << fromKey(camera.first);
  unlock("OvQCameraCollectionData::getCameraNames()");
  return names;
}

// Returns the camera's data, making it with its producer on first use. It looks under the lock,
// gets the producer without it, then looks again before storing. Null means that the camera is
// unknown, that its producer cannot be had, or that the list is still being read; in the last case
// the ask is noted and served by makeWanted().
OvQCameraData *OvQCameraCollectionData::getCameraData(const QString &cameraName)
{
  lock("OvQCameraCollectionData::getCameraData()");
  CameraInfo *camera = findCamera(cameraName);
  OvQCameraData *cameraData = (camera != nullptr) ? camera->cameraData : nullptr;
  unlock("OvQCameraCollectionData::getCameraData()");
  if (camera == nullptr || cameraData != nullptr)
    return cameraData;

  // The producer is made outside the lock: making it may take the client's
  // locks, which a loop thread holds while it calls into this collection.
  OvQCameraProducer *producer = getCameraProducer(cameraName);
  if (producer == nullptr)
  {
    wantLater(cameraName, &CameraInfo::cameraWant, WANT_DATA);
    return nullptr;
  }
  bool isMade = false;
  lock("OvQCameraCollectionData::getCameraData()");
  camera = findCamera(cameraName);
  // The camera may have gone, or hold a different producer, since the first look. Data tied to a
  // producer that the record does not hold must not be stored, and null is returned.
  if (camera != nullptr && camera->cameraProducer == producer)
  {
    if (camera->cameraData == nullptr)
    {
      camera->cameraData = new OvQCameraData(myRobotId, cameraName, producer);
      camera->cameraData->setObjectName(QStringLiteral("Camera Data"));
      camera->cameraData->setName(QStringLiteral("camera"));
      // It belongs to the GUI thread whoever asks first.
      if (camera->cameraData->thread() != thread())
        camera->cameraData->moveToThread(thread());
      isMade = true;
    }
    cameraData = camera->cameraData;
  }
  unlock("OvQCameraCollectionData::getCameraData()");
  // Done after unlocking, and only by the call that made the data, so the producer is handed its
  // data once.
  if (isMade)
    producer->setCameraData(cameraData);
  return cameraData;
}

// Follows the same steps as getCameraData() for the video data, with the addition that a newly
// made producer is paused.
OvQVideoData *OvQCameraCollectionData::getVideoData(const QString &cameraName)
{
  lock("OvQCameraCollectionData::getVideoData()");
  CameraInfo *camera = findCamera(cameraName);
  OvQVideoData *videoData = (camera != nullptr) ? camera->videoData : nullptr;
  unlock("OvQCameraCollectionData::getVideoData()");
  if (camera == nullptr || videoData != nullptr)
    return videoData;

  OvQVideoProducer *producer = getVideoProducer(cameraName);
  if (producer == nullptr)
  {
    wantLater(cameraName, &CameraInfo::videoWant, WANT_DATA);
    return nullptr;
  }
  bool isMade = false;
  lock("OvQCameraCollectionData::getVideoData()");
  camera = findCamera(cameraName);
  if (camera != nullptr && camera->videoProducer == producer)
  {
    if (camera->videoData == nullptr)
    {
      camera->videoData = new OvQVideoData(myRobotId, cameraName, producer);
      if (camera->videoData->thread() != thread())
        camera->videoData->moveToThread(thread());
      isMade = true;
    }
    videoData = camera->videoData;
  }
  unlock("OvQCameraCollectionData::getVideoData()");
  if (isMade)
  {
    // The producer gets its data before it is paused; calls that find existing data leave its
    // running state alone.
    producer->setVideoData(videoData);
    // Video flows only while someone shows it.
    producer->pauseProduction();
  }
  return videoData;
}

QString OvQCameraCollectionData::getCameraType(const QString &cameraName)
{
  QString result("");
  lock("OvQCameraCollectionData::getCameraType()");
  if (CameraInfo *camera = findCamera(cameraName))
    result = fromKey(camera->type);
  unlock("OvQCameraCollectionData::getCameraType()");
  return result;
}

// Text never given at addCamera() was replaced there by the camera's name, so an empty result
// means an unknown camera.
QString OvQCameraCollectionData::getDisplayName(const QString &cameraName)
{
  QString result("");
  lock("OvQCameraCollectionData::getDisplayName()");
  if (CameraInfo *camera = findCamera(cameraName))
    result = fromKey(camera->displayName);
  unlock("OvQCameraCollectionData::getDisplayName()");
  return result;
}

QString OvQCameraCollectionData::getDisplayType(const QString &cameraName)
{
  QString result("");
  lock("OvQCameraCollectionData::getDisplayType()");
  if (CameraInfo *camera = findCamera(cameraName))
    result = fromKey(camera->displayType);
  unlock("OvQCameraCollectionData::getDisplayType()");
  return result;
}

QStringList OvQCameraCollectionData::getCommands(const QString &cameraName)
{
  QStringList result;
  lock("OvQCameraCollectionData::getCommands()");
  if (CameraInfo *camera = findCamera(cameraName))
    for (const auto &command : camera->commands)
      result << fromKey(command.first);
  unlock("OvQCameraCollectionData::getCommands()");
  return result;
}

QString OvQCameraCollectionData::getRequestName(const QString &cameraName, const QString &command)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(command)))
    return QString("");
  QString result("");
  lock("OvQCameraCollectionData::getRequestName()");
  if (CameraInfo *camera = findCamera(cameraName))
  {
    auto found = camera->commands.find(toKey(command));
    if (found != camera->commands.end())
      result = fromKey(found->second->requestName);
  }
  unlock("OvQCameraCollectionData::getRequestName()");
  return result;
}

// Gives -1 for an unknown camera or command as well as for empty names.
int OvQCameraCollectionData::getRequestInterval(const QString &cameraName, const QString &command)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(command)))
    return -1;
  int result = -1;
  lock("OvQCameraCollectionData::getRequestInterval()");
  if (CameraInfo *camera = findCamera(cameraName))
  {
    auto found = camera->commands.find(toKey(command));
    if (found != camera->commands.end())
      result = found->second->requestInterval;
  }
  unlock("OvQCameraCollectionData::getRequestInterval()");
  return result;
}

QStringList OvQCameraCollectionData::getParamNames(const QString &cameraName)
{
  QStringList result;
  lock("OvQCameraCollectionData::getParamNames()");
  if (CameraInfo *camera = findCamera(cameraName))
    for (const auto &param : camera->params)
      result << fromKey(param.first);
  unlock("OvQCameraCollectionData::getParamNames()");
  return result;
}

// Assigns the stored parameter to the caller's object while the lock is held, so no pointer into
// the record gets out. When nothing is found the caller's object stays as it was.
bool OvQCameraCollectionData::getParam(const QString &cameraName, const QString &paramName,
                                       OvConfigArg *param)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(paramName)))
    return false;
  if (param == nullptr)
    return false;
  bool isFound = false;
  lock("OvQCameraCollectionData::getParam()");
  if (CameraInfo *camera = findCamera(cameraName))
  {
    auto found = camera->params.find(toKey(paramName));
    if (found != camera->params.end())
    {
      *param = *found->second;
      isFound = true;
    }
  }
  unlock("OvQCameraCollectionData::getParam()");
  return isFound;
}

// Differs from updateParam() only in the signal that follows, paramChanged instead of
// paramUpdated. Returns true also when the stored value was already equal.
bool OvQCameraCollectionData::setParam(const QString &cameraName, const OvConfigArg &param)
{
  return changeParam(toKey(cameraName).c_str(), param, EMIT_PARAM_CHANGED);
}

bool OvQCameraCollectionData::hasCamera(const QString &cameraName)
{
  lock("OvQCameraCollectionData::hasCamera()");
  bool result = findCamera(cameraName) != nullptr;
  unlock("OvQCameraCollectionData::hasCamera()");
  return result;
}

bool OvQCameraCollectionData::hasCommand(const QString &cameraName, const QString &command)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(command)))
    return false;
  lock("OvQCameraCollectionData::hasCommand()");
  CameraInfo *camera = findCamera(cameraName);
  bool result = camera != nullptr && camera->commands.count(toKey(command)) != 0;
  unlock("OvQCameraCollectionData::hasCommand()");
  return result;
}

// Returns the camera's producer, creating it on the first ask after the list is complete. The
// creation runs without the lock, and the asked flag makes sure it is tried once: a caller
// arriving meanwhile gets null, and a failed try is repeated only after setInitialized(true) has
// reset the flag.
OvQCameraProducer *OvQCameraCollectionData::getCameraProducer(const QString &cameraName)
{
  lock("OvQCameraCollectionData::getCameraProducer()");
  CameraInfo *camera = findCamera(cameraName);
  OvQCameraCollectionProducer *collectionProducer = myCollectionProducer;
  // Commands of the camera may still be coming: it is made once the list
  // is complete.
  bool isLater = camera != nullptr && camera->cameraProducer == nullptr && !myIsListComplete;
  if (isLater && camera->cameraWant == WANT_NONE)
    camera->cameraWant = WANT_PRODUCER;
  // Covers the cases in which nothing is created: unknown camera, list incomplete, already asked,
  // or no collection producer. The answer is then whatever producer the record holds, possibly
  // null.
  if (camera == nullptr || isLater || camera->isCameraProducerAsked || collectionProducer == nullptr)
  {
    OvQCameraProducer *producer = (camera != nullptr) ? camera->cameraProducer : nullptr;
    unlock("OvQCameraCollectionData::getCameraProducer()");
    return producer;
  }
  // Set before the lock is released, so a second thread cannot start creating the same producer.
  camera->isCameraProducerAsked = true;
  unlock("OvQCameraCollectionData::getCameraProducer()");

  OvQCameraProducer *producer = collectionProducer->createCameraProducer(cameraName);
  if (producer == nullptr)
    return nullptr;
  lock("OvQCameraCollectionData::getCameraProducer()");
  camera = findCamera(cameraName);
  // A camera removed and added again under this name has a fresh record whose asked flag is not
  // set by this call, so the new producer is not put into it on that ground alone.
  bool isKept = camera != nullptr && camera->isCameraProducerAsked && camera->cameraProducer == nullptr;
  if (isKept)
    camera->cameraProducer = producer;
  OvQCameraProducer *kept = camera != nullptr ? camera->cameraProducer : nullptr;
  unlock("OvQCameraCollectionData::getCameraProducer()");
  if (isKept)
    return producer;
  // The camera went, or another ask made its producer first, while this
  // one was made.
  producer->stopProduction();
  delete producer;
  return kept;
}

// The video counterpart of getCameraProducer(), with its own want and asked flag, so a failed
// camera producer does not keep the video producer from being made.
OvQVideoProducer *OvQCameraCollectionData::getVideoProducer(const QString &cameraName)
{
  lock("OvQCameraCollectionData::getVideoProducer()");
  CameraInfo *camera = findCamera(cameraName);
  OvQCameraCollectionProducer *collectionProducer = myCollectionProducer;
  // Commands of the camera may still be coming: it is made once the list
  // is complete.
  bool isLater = camera != nullptr && camera->videoProducer == nullptr && !myIsListComplete;
  if (isLater && camera->videoWant == WANT_NONE)
    camera->videoWant = WANT_PRODUCER;
  if (camera == nullptr || isLater || camera->isVideoProducerAsked || collectionProducer == nullptr)
  {
    OvQVideoProducer *producer = (camera != nullptr) ? camera->videoProducer : nullptr;
    unlock("OvQCameraCollectionData::getVideoProducer()");
    return producer;
  }
  camera->isVideoProducerAsked = true;
  unlock("OvQCameraCollectionData::getVideoProducer()");

  OvQVideoProducer *producer = collectionProducer->createVideoProducer(cameraName);
  if (producer == nullptr)
    return nullptr;
  lock("OvQCameraCollectionData::getVideoProducer()");
  camera = findCamera(cameraName);
  bool isKept = camera != nullptr && camera->isVideoProducerAsked && camera->videoProducer == nullptr;
  if (isKept)
    camera->videoProducer = producer;
  OvQVideoProducer *kept = camera != nullptr ? camera->videoProducer : nullptr;
  unlock("OvQCameraCollectionData::getVideoProducer()");
  if (isKept)
    return producer;
  // The record did not take this producer, so it still belongs to this call and is stopped and
  // deleted here.
  producer->stopProduction();
  delete producer;
  return kept;
}

// Only looks: unlike getCameraProducer() it neither creates a producer nor notes a want, so it
// suits callers that must not start anything.
OvQCameraProducer *OvQCameraCollectionData::findCameraProducer(const QString &cameraName)
{
  lock("OvQCameraCollectionData::findCameraProducer()");
  CameraInfo *camera = findCamera(cameraName);
  OvQCameraProducer *producer = (camera != nullptr) ? camera->cameraProducer : nullptr;
  unlock("OvQCameraCollectionData::findCameraProducer()");
  return producer;
}

OvQVideoProducer *OvQCameraCollectionData::findVideoProducer(const QString &cameraName)
{
  lock("OvQCameraCollectionData::findVideoProducer()");
  CameraInfo *camera = findCamera(cameraName);
  OvQVideoProducer *producer = (camera != nullptr) ? camera->videoProducer : nullptr;
  unlock("OvQCameraCollectionData::findVideoProducer()");
  return producer;
}

// Holds back notifications until endUpdate(). This is a flag and not a counter: with nested pairs,
// the first endUpdate() already turns notifications on again.
void OvQCameraCollectionData::beginUpdate()
{
  myIsNotifyEnabled = false;
}

// Announces a camera change made meanwhile as one event, however many cameras and commands were
// added. Notifications must be enabled before notifyCamerasChanged() is called, or it would only
// raise the flag again. The data notification follows in either case.
void OvQCameraCollectionData::endUpdate()
{
  bool wasPending = myIsCamerasChangedPending;
  myIsNotifyEnabled = true;
  if (wasPending)
    notifyCamerasChanged();
  internalNotifyDataChanged();
}

// Adds a camera to the list, or returns false if it is already there, leaving the existing record
// unchanged. A missing display name becomes the camera's name, and a missing display type becomes
// its type.
bool OvQCameraCollectionData::addCamera(const QString &cameraName, const QString &type,
                                        const QString &displayName, const QString &displayType)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName)))
    return false;
  std::string key = toKey(cameraName);
  lock("OvQCameraCollectionData::addCamera()");
  if (myCameras->count(key) != 0)
  {
    unlock("OvQCameraCollectionData::addCamera()");
    qDebug("OvQCameraCollectionData::addCamera() camera %s already exists", key.c_str());
    return false;
  }
  std::unique_ptr<CameraInfo> camera;
  auto cleared = myClearedCameras.find(key);
  if (cleared != myClearedCameras.end())
  {
    // Back in the new list: it keeps its data and producers, and gets its
    // commands and parameters anew.
    camera = std::move(cleared->second);
    myClearedCameras.erase(cleared);
    camera->commands.clear();
    camera->params.clear();
  }
  else
  {
    camera.reset(new CameraInfo);
  }
  camera->name = key;
  camera->type = toKey(type);
  camera->displayName = OvQ::isStringEmpty(displayName) ? key : toKey(displayName);
  camera->displayType = OvQ::isStringEmpty(displayType) ? camera->type : toKey(displayType);
  (*myCameras)[key] = std::move(camera);
  // Unlocked before the change is announced, here and in the other methods that alter the list.
  unlock("OvQCameraCollectionData::addCamera()");
  notifyCamerasChanged();
  return true;
}

// Takes the camera off the list at once, while its data and producers live on until receivers have
// had the camerasChanged signal.
bool OvQCameraCollectionData::removeCamera(const QString &cameraName)
{
  lock("OvQCameraCollectionData::removeCamera()");
  CameraInfo *camera = findCamera(cameraName);
  if (camera != nullptr)
  {
    // Found again by the stored key, because findCamera() gives the record but not the map
    // position needed for erasing.
    auto found = myCameras->find(camera->name);
    myRemovedCameras.push_back(std::move(found->second));
    myCameras->erase(found);
  }
  unlock("OvQCameraCollectionData::removeCamera()");
  if (camera == nullptr)
    return false;
  notifyCamerasChanged();
  return true;
}

// The first entry wins: a command that the camera already has is refused, and its request name and
// interval stay.
bool OvQCameraCollectionData::addCommand(const QString &cameraName, const QString &command,
                                         const QString &requestName, int requestInterval)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(command)))
    return false;
  std::string key = toKey(command);
  lock("OvQCameraCollectionData::addCommand()");
  CameraInfo *camera = findCamera(cameraName);
  if (camera == nullptr || camera->commands.count(key) != 0)
  {
    unlock("OvQCameraCollectionData::addCommand()");
    return false;
  }
  std::unique_ptr<CommandInfo> info(new CommandInfo);
  info->command = key;
  info->requestName = toKey(requestName);
  info->requestInterval = requestInterval;
  camera->commands[key] = std::move(info);
  unlock("OvQCameraCollectionData::addCommand()");
  notifyCamerasChanged();
  return true;
}

bool OvQCameraCollectionData::removeCommand(const QString &cameraName, const QString &command)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(command)))
    return false;
  lock("OvQCameraCollectionData::removeCommand()");
  CameraInfo *camera = findCamera(cameraName);
  bool isRemoved = camera != nullptr && camera->commands.erase(toKey(command)) != 0;
  unlock("OvQCameraCollectionData::removeCommand()");
  if (isRemoved)
    notifyCamerasChanged();
  return isRemoved;
}

// Stores a copy of the parameter under its own name. A name already present is refused; changing a
// value is the task of setParam() and updateParam(). Unlike a new command, a new parameter is not
// announced.
bool OvQCameraCollectionData::addParam(const QString &cameraName, const OvConfigArg &param)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName)))
    return false;
  const char *name = param.getName();
  // A null name cannot be made into a map key, so it is ruled out before the lookup.
  if (name == nullptr || name[0] == '\0')
    return false;
  lock("OvQCameraCollectionData::addParam()");
  CameraInfo *camera = findCamera(cameraName);
  bool isAdded = camera != nullptr && camera->params.count(name) == 0;
  if (isAdded)
    camera->params[name].reset(new OvConfigArg(param));
  unlock("OvQCameraCollectionData::addParam()");
  return isAdded;
}

bool OvQCameraCollectionData::removeParam(const QString &cameraName, const QString &paramName)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(paramName)))
    return false;
  lock("OvQCameraCollectionData::removeParam()");
  CameraInfo *camera = findCamera(cameraName);
  bool isRemoved = camera != nullptr && camera->params.erase(toKey(paramName)) != 0;
  unlock("OvQCameraCollectionData::removeParam()");
  return isRemoved;
}

bool OvQCameraCollectionData::updateParam(const QString &cameraName, const OvConfigArg &param)
{
  return changeParam(toKey(cameraName).c_str(), param, EMIT_PARAM_UPDATED);
}

void OvQCameraCollectionData::notifyParamSaved(const QString &cameraName, const QString &paramName)
{
  postParamEvent(cameraName, paramName, EMIT_PARAM_SAVED);
}

// The flag is raised before the enabled test, so a change inside an update is remembered for
// endUpdate(). The signal itself comes later, when customEvent() handles the posted event.
void OvQCameraCollectionData::notifyCamerasChanged()
{
  myIsCamerasChangedPending = true;
  if (!myIsNotifyEnabled)
    return;
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_CAMERAS_CHANGED));
  internalNotifyDataChanged();
}

// Sends both names along with the event; customEvent() reads them back and picks the signal by the
// id.
void OvQCameraCollectionData::postParamEvent(const QString &cameraName, const QString &paramName,
                                             int id)
{
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(id, new QVariant(cameraName),
                                                           new QVariant(paramName)));
  internalNotifyDataChanged();
}

// Common path of setParam() and updateParam(): replaces a parameter that exists and posts the
// event given by id. An equal value counts as success but posts nothing, so setting 5 over 5
// returns true silently. An unknown camera or parameter gives false, as this method does not add
// one.
bool OvQCameraCollectionData::changeParam(const char *cameraText, const OvConfigArg &param, int id)
{
  QString cameraName = QString::fromLatin1(cameraText != nullptr ? cameraText : "");
  const char *name = param.getName();
  QString paramName = QString::fromLatin1(name != nullptr ? name : "");
  // This also rules out a null parameter name before it is used for the lookup below.
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(paramName)))
    return false;
  lock("OvQCameraCollectionData::changeParam()");
  CameraInfo *camera = findCamera(cameraName);
  OvConfigArg *stored = nullptr;
  if (camera != nullptr)
  {
    auto found = camera->params.find(name);
    if (found != camera->params.end())
      stored = found->second.get();
  }
  if (stored == nullptr || stored->isEqual(param))
  {
    unlock("OvQCameraCollectionData::changeParam()");
    return stored != nullptr;
  }
  *stored = param;
  unlock("OvQCameraCollectionData::changeParam()");
  postParamEvent(cameraName, paramName, id);
  return true;
}
