/*
 * Keeps a robot's camera collection in step with its server. Attaching a collection adds the
 * packet handlers and asks for the camera list; the reply empties the collection and fills it
 * again camera by camera, and a list notice only triggers the same request again. Parameter
 * packets are decoded with the types the collection already holds, so they depend on the list
 * having been read first. In the other direction, a change signalled by the collection is packed
 * and sent to the server. The lock guards the collection pointer that the loop thread and the GUI
 * thread share.
 */
#include "OvQClientCameraCollectionProducer.h"

#include "OvClientArg.h"
#include "OvClientBase.h"
#include "OvConfigArg.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientCameraProducer.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientVideoProducer.h"
#include "OvQRobotToolkit.h"

#include <algorithm>

namespace
{
// Each name serves both as the key of a packet handler and as the request sent to the server, so
// the two uses must stay the same text.
const char *const CAMERA_LIST = "getCameraList";
const char *const CAMERA_LIST_UPDATED = "cameraListUpdated";
const char *const CAMERA_PARAM_UPDATED = "cameraParamUpdated";
const char *const SET_CAMERA_PARAMS = "setCameraParams";

// The fewest bytes a record can take: a camera is four strings and two
// counts, a command two strings and an interval, a parameter at least a
// name, a description, a priority and a type.
constexpr int MIN_CAMERA_BYTES = 4 + 2 + 2;
// With 60 bytes left, a command count of 500 is cut to 60 / 6 = 10, so a wrong count cannot keep
// the loop running past the data.
constexpr int MIN_COMMAND_BYTES = 1 + 1 + 4;
constexpr int MIN_PARAM_BYTES = 1 + 1 + 1 + 1;

/// Whether another record can follow: the packet is readable and not used
/// up.
bool isReadable(OvNetPacket *packet)
{
  return packet->isValid() && packet->getDataLeftLength() > 0;
}

/// A count read from the packet, bounded by the records the bytes left can
/// hold.
int boundedCount(OvNetPacket *packet, int count, int minRecordBytes)
{
  // The caller's argument has read the count before this test runs, so a packet that ended inside
  // the count gives 0 records here.
  if (!packet->isValid())
    return 0;
  return packet->boundedCount(count, minRecordBytes);
}

QString fromBuffer(const char *buffer)
{
  // Latin-1 maps each byte to one character, and handleParamChanged() converts back with
  // toLatin1(), so a name goes back to the server with the bytes that were read.
  return QString::fromLatin1(buffer);
}
} // namespace

OvQClientCameraCollectionProducer::OvQClientCameraCollectionProducer(OvClientBase *client)
  : myClient(client)
{
  // A null client is only reported here; setCameraCollectionData() later refuses to attach a
  // collection without one.
  OVQ_ASSERT(client != NULL);
  myBuffer[0] = '\0';
  // This only fills the handler table. The client base gets the handlers in
  // setCameraCollectionData(), so a collection attached with attachCameraCollectionData() receives
  // no packets.
  myHandlers.add(CAMERA_LIST, this, &OvQClientCameraCollectionProducer::handleCollectionDataPacket);
  myHandlers.add(CAMERA_LIST_UPDATED, this,
                 &OvQClientCameraCollectionProducer::handleCollectionUpdatedPacket);
  myHandlers.add(CAMERA_PARAM_UPDATED, this,
                 &OvQClientCameraCollectionProducer::handleCameraParamUpdatedPacket);
  myHandlers.add(SET_CAMERA_PARAMS, this,
                 &OvQClientCameraCollectionProducer::handleSetCameraParamsPacket);
}

OvQClientCameraCollectionProducer::~OvQClientCameraCollectionProducer() = default;

void OvQClientCameraCollectionProducer::setCameraCollectionData(
    OvQCameraCollectionData *cameraCollectionData)
{
  if (!OVQ_ASSERT(myClient != NULL) || !OVQ_ASSERT(cameraCollectionData != NULL))
    return;
  lock();
  // A second collection is refused and the first one stays attached; stopProduction() must detach
  // it before another can be set.
  if (!OVQ_ASSERT(myCameraCollectionData == NULL))
  {
    unlock();
    return;
  }
  myCameraCollectionData = cameraCollectionData;
  unlock();

  // The order matters: the collection pointer is already set when the first handler can run on the
  // loop thread, and the handlers are in place before the requests whose replies they take.
  myHandlers.attach(myClient);
  myClient->requestOnce(CAMERA_LIST);
  myClient->requestRepeating(CAMERA_LIST_UPDATED, -1);
  myClient->requestRepeating(CAMERA_PARAM_UPDATED, -1);

  lock();
  // The unique connection keeps one change from being sent twice. Its type is otherwise automatic,
  // so a signal emitted on another thread is delivered on the thread this object lives in.
  connect(cameraCollectionData, SIGNAL(paramChanged(const QString&,const QString&)), this,
          SLOT(handleParamChanged(const QString&,const QString&)), Qt::UniqueConnection);
  unlock();
}

void OvQClientCameraCollectionProducer::attachCameraCollectionData(
    OvQCameraCollectionData *cameraCollectionData)
{
  // The collection's paramChanged() is not connected here either, so changes to its parameters are
  // not sent to the server.
  lock();
  if (OVQ_ASSERT(cameraCollectionData != NULL) && OVQ_ASSERT(myCameraCollectionData == NULL))
    myCameraCollectionData = cameraCollectionData;
  unlock();
}

void OvQClientCameraCollectionProducer::stopProduction()
{
  // Handlers go first, then the pointer is cleared under the lock, and the collection is called
  // through the local copy after the unlock. A second call finds no collection and skips the last
  // part.
  if (myClient != nullptr)
    myHandlers.detach(myClient);
  lock();
  OvQCameraCollectionData *collection = myCameraCollectionData;
  myCameraCollectionData = nullptr;
  unlock();
  if (collection != nullptr)
  {
    disconnect(collection, nullptr, this, nullptr);
    collection->clearProducer();
  }
}

void OvQClientCameraCollectionProducer::restartProduction()
{
  OVQ_ASSERT(false);
}

void OvQClientCameraCollectionProducer::handleCollectionDataPacket(OvNetPacket *packet)
{
  lock();
  OvQCameraCollectionData *collection = myCameraCollectionData;
  unlock();
  if (packet == nullptr || collection == nullptr)
  {
    ovqAssertFailed("(packet != NULL) && (myCameraCollectionData != NULL)", __FILE__, __LINE__);
    return;
  }
  const char *logPrefix = OvQ::getRobotLogPrefix(collection->robotId());

  // Every reply carries the whole list, so the old cameras are dropped first instead of being
  // merged with the new ones.
  clearCameras();
  int cameraCount = boundedCount(packet, packet->bufToByte2(), MIN_CAMERA_BYTES);
  for (int i = 0; i < cameraCount && isReadable(packet); ++i)
  {
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    QString cameraName = fromBuffer(myBuffer);
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    QString type = fromBuffer(myBuffer);
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    QString displayName = fromBuffer(myBuffer);
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    QString displayType = fromBuffer(myBuffer);
    // One test after the four strings is enough: a camera whose strings were cut off is not added
    // at all.
    if (!packet->isValid())
      break;
    if (!OVQ_ASSERT(!OvQ::isStringEmpty(cameraName)))
      break;
    // A refused camera ends the whole list, because its commands and parameters are still unread
    // in the packet and would be taken for the next camera.
    if (!addCamera(cameraName, type, displayName, displayType))
    {
      qWarning("%sOvQClientCameraCollectionProducer::handleCollectionDataPacket() error occurred "
               "for camera %s, discontinuing processing",
               logPrefix, qPrintable(cameraName));
      break;
    }
    // The cameras added so far stay in the collection, including this one with the details read
    // before the failure.
    if (!readCameraDetails(packet, cameraName, logPrefix))
      break;
  }
  // The list is complete as far as it could be read.
  collection->setInitialized(true);
}

bool OvQClientCameraCollectionProducer::readCameraDetails(OvNetPacket *packet,
                                                          const QString &cameraName,
                                                          const char *logPrefix)
{
  lock();
  OvQCameraCollectionData *collection = myCameraCollectionData;
  unlock();
  // The cast gives null when the robot has no toolkit or one of another class; the server's
  // intervals are then used as they come.
  OvQClientRobotToolkit *toolkit =
      collection == nullptr
          ? nullptr
          : dynamic_cast<OvQClientRobotToolkit *>(OvQRobotToolkit::getIt(collection->robotId()));

  int commandCount = boundedCount(packet, packet->bufToByte2(), MIN_COMMAND_BYTES);
  for (int i = 0; i < commandCount; ++i)
  {
    if (!isReadable(packet))
      return false;
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    QString command = fromBuffer(myBuffer);
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    QString requestName = fromBuffer(myBuffer);
    int interval = packet->bufToByte4();
    if (!packet->isValid())
      return false;
    // The toolkit may replace the server's interval for this camera and command before it reaches
    // the collection.
    if (toolkit != nullptr)
      interval = toolkit->getCameraRequestInterval(cameraName, command, interval);
    qDebug("%sOvQClientCameraCollectionProducer::handleCollectionDataPacket() about to add "
           "camera %s command %s interval %i",
           logPrefix, qPrintable(command), qPrintable(requestName), interval);
    // A refused command is only logged: its bytes are already used up, so the next record starts
    // at the right place.
    if (!addCameraCommand(cameraName, command, requestName, interval))
      qDebug("%sOvQClientCameraCollectionProducer::handleCollectionDataPacket() error occurred "
             "for camera %s (command = %s)",
             logPrefix, qPrintable(cameraName), qPrintable(command));
  }

  if (!packet->isValid())
    return false;
  int paramCount = boundedCount(packet, packet->bufToByte2(), MIN_PARAM_BYTES);
  OvClientArg converter;
  for (int i = 0; i < paramCount; ++i)
  {
    if (!isReadable(packet))
      return false;
    // Kept to check for progress at the end of the pass. A record that starts at 40 and leaves the
    // position at 40 ends the reading; one that moves it to 52 in a valid packet lets the loop go
    // on, even if createArg() refused it.
    const int readLength = packet->getDataReadLength();
    OvConfigArg param;
    if (converter.createArg(packet, param))
    {
      qDebug("%sOvQClientCameraCollectionProducer::handleCollectionDataPacket() read param = %s",
             logPrefix, param.getName());
      if (!addCameraParam(cameraName, param))
        qDebug("%sOvQClientCameraCollectionProducer::handleCollectionDataPacket()                "
               "error occurred adding camera %s (param = %s)",
               logPrefix, qPrintable(cameraName), param.getName());
    }
    else
    {
      qDebug("%sOvQClientCameraCollectionProducer::handleCollectionDataPacket()                "
             "error occurred reading camera %s (param = %s)",
             logPrefix, qPrintable(cameraName), param.getName());
    }
    // What follows a record that could not be read cannot be trusted.
    if (!packet->isValid() || packet->getDataReadLength() <= readLength)
      return false;
  }
  return packet->isValid();
}

void OvQClientCameraCollectionProducer::handleCollectionUpdatedPacket(OvNetPacket *)
{
  // The notice's content is not used; the reply to this request rebuilds the collection in
  // handleCollectionDataPacket().
  if (myClient != nullptr)
    myClient->requestOnce(CAMERA_LIST);
}

void OvQClientCameraCollectionProducer::handleCameraParamUpdatedPacket(OvNetPacket *packet)
{
  handleParamsUpdatedPacket(packet, false);
}

void OvQClientCameraCollectionProducer::handleSetCameraParamsPacket(OvNetPacket *packet)
{
  handleParamsUpdatedPacket(packet, true);
}

void OvQClientCameraCollectionProducer::handleParamsUpdatedPacket(OvNetPacket *packet, bool isSaved)
{
  // The lock is held to the end, across the calls into the collection, so stopProduction() cannot
  // clear the pointer halfway through a packet.
  lock();
  if (!OVQ_ASSERT((packet != NULL) && (myCameraCollectionData != NULL)))
  {
    unlock();
    return;
  }
  OvQCameraCollectionData *collection = myCameraCollectionData;
  const char *logPrefix = OvQ::getRobotLogPrefix(collection->robotId());

  packet->bufToStr(myBuffer, sizeof(myBuffer));
  const QString cameraName = fromBuffer(myBuffer);
  OvClientArg converter;
  while (isReadable(packet))
  {
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    // The packet holds one camera name followed by pairs of parameter name and value; an empty
    // name ends the pairs as the end of the data does.
    if (myBuffer[0] == '\0' || !packet->isValid())
      break;
    const QString paramName = fromBuffer(myBuffer);
    OvConfigArg param;
    // The collection's copy of the parameter supplies the type by which bufToArgValue() reads the
    // value that follows.
    if (cameraName.isEmpty() || !collection->getParam(cameraName, paramName, &param))
    {
      // Only the collection knows the parameter's type, so the value cannot
      // be skipped: nothing after it can be read.
      qDebug("%sOvQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera %s param "
             "%s not found",
             logPrefix, qPrintable(cameraName), qPrintable(paramName));
      break;
    }
    if (!converter.bufToArgValue(packet, param))
    {
      qDebug("%sOvQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera %s param "
             "%s value not read",
             logPrefix, qPrintable(cameraName), qPrintable(paramName));
      if (!packet->isValid())
        break;
      continue;
    }
    // For a reply the value is decoded only to get past it: the collection is told which parameter
    // was saved, and the decoded copy is dropped.
    if (isSaved)
    {
      collection->notifyParamSaved(cameraName, paramName);
    }
    else if (!collection->updateParam(cameraName, param))
    {
      qDebug("%sOvQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera %s param "
             "%s not set",
             logPrefix, qPrintable(cameraName), qPrintable(paramName));
    }
  }

  // The picture shows the new settings as soon as possible.
  OvQVideoProducer *videoProducer =
      cameraName.isEmpty() ? nullptr : collection->getVideoProducer(cameraName);
  // This is also reached when the loop stopped early, and for replies as well as notices.
  if (videoProducer != nullptr)
    videoProducer->requestNextFrameNow();
  unlock();
}

void OvQClientCameraCollectionProducer::handleParamChanged(const QString &cameraName,
                                                           const QString &paramName)
{
  lock();
  if (!OVQ_ASSERT(myCameraCollectionData != NULL))
  {
    unlock();
    return;
  }
  OvConfigArg param;
  bool isFound = myCameraCollectionData->getParam(cameraName, paramName, &param);
  if (!OVQ_ASSERT(isFound))
  {
    unlock();
    return;
  }
  OvNetPacket packet;
  // The order is the one handleParamsUpdatedPacket() reads: camera name, parameter name, value.
  // The value is taken from the collection now, not from the signal, so the latest one is sent.
  packet.strToBuf(cameraName.toLatin1().constData());
  packet.strToBuf(paramName.toLatin1().constData());
  OvClientArg converter;
  converter.argValueToBuf(param, &packet);
  packet.strToBuf("");
  // The packet is a complete local copy by now, so the lock is released before the client base is
  // called.
  unlock();

  if (myClient != nullptr)
    myClient->requestOnce(SET_CAMERA_PARAMS, &packet);
}

OvQCameraProducer *OvQClientCameraCollectionProducer::createCameraProducer(const QString &cameraName)
{
  lock();
  if (!OVQ_ASSERT(myCameraCollectionData != NULL))
  {
    unlock();
    return nullptr;
  }
  // Either request is enough to make a producer, and the second name is looked up only when the
  // first has none. With neither, the result is null and the camera gets no pose data.
  QString requestName =
      myCameraCollectionData->getRequestName(cameraName, QStringLiteral("getCameraData"));
  if (requestName.isEmpty())
    requestName =
        myCameraCollectionData->getRequestName(cameraName, QStringLiteral("getCameraDataInt"));
  OvQCameraProducer *producer = nullptr;
  if (!requestName.isEmpty())
    producer = new OvQClientCameraProducer(cameraName, myCameraCollectionData, myClient);
  unlock();
  return producer;
}

OvQVideoProducer *OvQClientCameraCollectionProducer::createVideoProducer(const QString &cameraName)
{
  lock();
  if (!OVQ_ASSERT(myCameraCollectionData != NULL))
  {
    unlock();
    return nullptr;
  }
  // As for the pose, "getVideo" is tried only when the camera has no request for "getPicture".
  QString requestName =
      myCameraCollectionData->getRequestName(cameraName, QStringLiteral("getPicture"));
  if (requestName.isEmpty())
    requestName = myCameraCollectionData->getRequestName(cameraName, QStringLiteral("getVideo"));
  OvQVideoProducer *producer = nullptr;
  if (!requestName.isEmpty())
    producer = new OvQClientVideoProducer(cameraName, myCameraCollectionData, myClient);
  unlock();
  return producer;
}
