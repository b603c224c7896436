/*
 * Turns the packets a robot's server sends about one camera into the state of that camera's data
 * object. The constructor resolves the request names the camera offers and registers a handler for
 * each; setCameraData() attaches those handlers to the client and sends the requests. A packet
 * then passes through beginHandling(), which returns holding the lock, to a routine that decodes
 * it, stores the values and unlocks. Packets that arrive before setCameraData() has opened the
 * gate are dropped. stopProduction() detaches the handlers and lets go of the data.
 */
#include "OvQClientCameraProducer.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQClientRobotToolkit.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace
{
const char *const DATA_COMMAND = "getCameraData";
const char *const INT_DATA_COMMAND = "getCameraDataInt";
const char *const INFO_COMMAND = "getCameraInfo";
const char *const INT_INFO_COMMAND = "getCameraInfoInt";
const char *const MODE_LIST_COMMAND = "getCameraModeList";
const char *const MODE_UPDATED_COMMAND = "cameraModeUpdated";

// Position and ranges of the plain requests come in hundredths.
constexpr double HUNDREDTHS = 100.0;
// Divisor that leaves a value as it came, so both variants share one decoder: a raw 1250 becomes
// 12.5 with HUNDREDTHS and stays 1250 with this.
constexpr double WHOLE_UNITS = 1.0;
} // namespace

// With no collection or an empty camera name every request stays empty and the interval stays at
// -1, so nothing is ever asked of the server.
OvQClientCameraProducer::OvQClientCameraProducer(const QString &cameraName,
                                                 OvQCameraCollectionData *collection,
                                                 OvClientBase *client)
  : myCameraName(cameraName.toStdString()), myCameraCollection(collection), myClient(client)
{
  myBuffer[0] = '\0';
  if (myClient == nullptr || myCameraName.empty() || myCameraCollection == nullptr)
    ovqAssertFailed("(myClient != NULL) && !myCameraName.empty() && (myCameraCollection != NULL)",
                    __FILE__, __LINE__);
  if (myCameraCollection == nullptr || myCameraName.empty())
    return;
  myRobotId = myCameraCollection->robotId();

  // An empty result means that the camera does not offer the command; the later code tests the
  // request strings for just that.
  auto requestOf = [this, &cameraName](const char *command) {
    return myCameraCollection->getRequestName(cameraName, QLatin1String(command)).toStdString();
  };
  myDataRequest = requestOf(DATA_COMMAND);
  if (!myDataRequest.empty())
  {
    myDataCommand = DATA_COMMAND;
    myHandlers.add(myDataRequest.c_str(), this, &OvQClientCameraProducer::handleDataPacket);
  }
  else
  {
    // Whole units are the fallback: they are looked up only when the camera names no request in
    // hundredths, so at most one position handler is registered.
    myDataRequest = requestOf(INT_DATA_COMMAND);
    if (!myDataRequest.empty())
    {
      myDataCommand = INT_DATA_COMMAND;
      myHandlers.add(myDataRequest.c_str(), this, &OvQClientCameraProducer::handleIntDataPacket);
    }
  }
  // Set only when one of the two position requests was found. Otherwise the interval keeps its -1
  // and setCameraData() takes the branch without positions.
  if (!myDataCommand.empty())
  {
    myDataTypeName = myCameraCollection->getDataTypeName(
        cameraName, QString::fromStdString(myDataCommand), false);
    myRequestInterval = readInterval();
  }

  myInfoRequest = requestOf(INFO_COMMAND);
  if (!myInfoRequest.empty())
  {
    myHandlers.add(myInfoRequest.c_str(), this, &OvQClientCameraProducer::handleInfoPacket);
  }
  else
  {
    myInfoRequest = requestOf(INT_INFO_COMMAND);
    if (!myInfoRequest.empty())
      myHandlers.add(myInfoRequest.c_str(), this, &OvQClientCameraProducer::handleIntInfoPacket);
  }
  myModeListRequest = requestOf(MODE_LIST_COMMAND);
  if (!myModeListRequest.empty())
    myHandlers.add(myModeListRequest.c_str(), this, &OvQClientCameraProducer::handleModeListPacket);
  myModeUpdatedRequest = requestOf(MODE_UPDATED_COMMAND);
  if (!myModeUpdatedRequest.empty())
    myHandlers.add(myModeUpdatedRequest.c_str(), this,
                   &OvQClientCameraProducer::handleModeUpdatedPacket);
}

OvQClientCameraProducer::~OvQClientCameraProducer() = default;

int OvQClientCameraProducer::readInterval() const
{
  return OvQClientRobotToolkit::getRequestInterval(myDataTypeName, myRobotId);
}

void OvQClientCameraProducer::requestPosition(int interval)
{
  if (interval > 0 && !myDataRequest.empty())
    myClient->requestRepeating(myDataRequest.c_str(), interval);
}

// The order matters: note which replies to expect, attach the handlers, open the gate with
// myIsInitialized, and only then send requests. The lock is dropped around each call to the
// client.
void OvQClientCameraProducer::setCameraData(OvQCameraData *cameraData)
{
  lock();
  // One data object at a time: a call while another is still set is refused and leaves the
  // producer as it was.
  if (!OVQ_ASSERT(cameraData != NULL) || !OVQ_ASSERT(myCameraData == NULL) ||
      !OVQ_ASSERT(myClient != NULL))
  {
    unlock();
    return;
  }
  myCameraData = cameraData;
  // Without a toolkit this stays null, and handlePosition() then stores pan, tilt and zoom without
  // a robot pose.
  if (myRobotData == nullptr)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(cameraData->robotId());
    if (toolkit != nullptr)
      myRobotData = toolkit->getRobotData();
  }
  const int interval = myRequestInterval;
  // Marked before the requests go out, so that no reply finds them unset.
  const char *onceRequests[ONCE_REPLIES] = {myInfoRequest.c_str(), myModeListRequest.c_str(),
                                            myModeUpdatedRequest.c_str()};
  // A local copy, because hasData() is a client call and must run without the lock, while
  // myIsExpected may be written only under it. The indexes follow RANGES, MODE_LIST and
  // MODE_IN_FORCE.
  bool isOffered[ONCE_REPLIES];
  unlock();
  for (int i = 0; i < ONCE_REPLIES; ++i)
    isOffered[i] = onceRequests[i][0] != '\0' && myClient->hasData(onceRequests[i]);
  lock();
  for (int i = 0; i < ONCE_REPLIES; ++i)
    myIsExpected[i] = isOffered[i];
  unlock();

  if (!myDataRequest.empty())
    myHandlers.attach(myClient, myDataRequest.c_str());
  for (int i = 0; i < ONCE_REPLIES; ++i)
    if (isOffered[i])
      myHandlers.attach(myClient, onceRequests[i]);
  // Set before the first request: a server may answer before this setter
  // returns, and a reply asked for once and dropped then would not come
  // again.
  lock();
  myIsInitialized = true;
  unlock();

  if (interval > 0 && !myDataRequest.empty())
  {
    requestPosition(interval);
  }
  else
  {
    // No position is asked for: nothing else would complete the data.
    lock();
    // Does not wait for the one-time replies requested below; they fill in the data when they
    // come.
    myCameraData->setInitialized(true);
    unlock();
  }
  for (int i = 0; i < ONCE_REPLIES; ++i)
  {
    if (!isOffered[i])
      continue;
    myClient->requestOnce(onceRequests[i]);
    // The single request fetches the mode in force now; the one with -1 subscribes to later
    // changes.
    if (i == MODE_IN_FORCE)
      myClient->requestRepeating(onceRequests[i], -1);
  }
}

// On true the lock is still held, and the caller must release it on every path out; on false it is
// already released.
bool OvQClientCameraProducer::beginHandling(OvNetPacket *packet, const char *handlerName)
{
  lock();
  if (!myIsInitialized)
  {
    unlock();
    OvLog::log(OvLog::Terse, "OvQClientCameraProducer: %s called before initialized", handlerName);
    return false;
  }
  if (!OVQ_ASSERT((packet != NULL) && (myCameraData != NULL)))
  {
    unlock();
    return false;
  }
  return true;
}

void OvQClientCameraProducer::handleDataPacket(OvNetPacket *packet)
{
  if (beginHandling(packet, "handleDataPacket"))
    handlePosition(packet, HUNDREDTHS);
}

void OvQClientCameraProducer::handleIntDataPacket(OvNetPacket *packet)
{
  if (beginHandling(packet, "handleIntDataPacket"))
    handlePosition(packet, WHOLE_UNITS);
}

void OvQClientCameraProducer::handleInfoPacket(OvNetPacket *packet)
{
  if (beginHandling(packet, "handleInfoPacket"))
    handleRanges(packet, HUNDREDTHS);
}

void OvQClientCameraProducer::handleIntInfoPacket(OvNetPacket *packet)
{
  if (beginHandling(packet, "handleIntInfoPacket"))
    handleRanges(packet, WHOLE_UNITS);
}

void OvQClientCameraProducer::handlePosition(OvNetPacket *packet, double scale)
{
  // Under the lock taken by beginHandling().
  const double pan = packet->bufToByte2() / scale;
  const double tilt = packet->bufToByte2() / scale;
  const double zoom = packet->bufToByte2() / scale;
  // Tested once after all the reads: a packet too short for the three values changes nothing, so a
  // half-read position never reaches the data.
  if (packet->isValid())
  {
    if (myRobotData != nullptr)
      myCameraData->setPose(myRobotData->x(), myRobotData->y(), myRobotData->th());
    myCameraData->setPanTiltZoom(pan, tilt, zoom);
    // Comes after the values are stored, so that whoever hears of the initialization finds a
    // position in the data.
    checkInit();
  }
  unlock();
}

void OvQClientCameraProducer::handleRanges(OvNetPacket *packet, double scale)
{
  // Under the lock taken by beginHandling().
  double values[6];
  // Read in the very order in which setCameraInfo() takes them; the flag byte follows and is not
  // scaled.
  for (double &value : values)
    value = packet->bufToByte2() / scale;
  const bool flag = packet->bufToByte() != 0;
  if (packet->isValid())
  {
    myCameraData->setCameraInfo(values[0], values[1], values[2], values[3], values[4], values[5],
                                flag);
    // Only marks the reply. The next valid position packet runs checkInit() and may complete the
    // data.
    myIsReceived[RANGES] = true;
  }
  unlock();
}

void OvQClientCameraProducer::handleModeListPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet, "handleModeListPacket"))
    return;
  const int count = packet->bufToUByte2();
  // Without a readable count the list does not count as received, so checkInit() goes on waiting
  // for it.
  if (!packet->isValid())
  {
    unlock();
    return;
  }
  // A count the packet cannot hold ends with the packet: every name takes
  // at least its terminating zero.
  QStringList modes;
  // A count of 5 in a packet that holds three names gives a list of three, which is stored and
  // counts as received.
  for (int i = 0; i < count && packet->isValid() && packet->getDataReadLength() < packet->getDataLength();
       ++i)
  {
    // The buffer is shared by the string handlers and overwritten by each read, so the name is
    // copied into a QString before the next one; the lock keeps other handlers out.
    packet->bufToStr(myBuffer, sizeof(myBuffer));
    if (packet->isValid())
      modes << QString::fromLatin1(myBuffer);
  }
  myCameraData->setCameraModeList(modes);
  myIsReceived[MODE_LIST] = true;
  unlock();
}

void OvQClientCameraProducer::handleModeUpdatedPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet, "handleModeUpdatedPacket"))
    return;
  packet->bufToStr(myBuffer, sizeof(myBuffer));
  const QString mode = QString::fromLatin1(myBuffer);
  // This mode alone carries two more fields, the x and y of the point; reading them for another
  // mode would run past its data.
  if (mode == OvQCameraData::LOOK_AT_POINT_MODE)
  {
    const int x = packet->bufToByte4();
    const int y = packet->bufToByte4();
    if (packet->isValid())
      myCameraData->setCameraMode(mode, QVariantList{QVariant(x), QVariant(y)});
  }
  else if (packet->isValid())
  {
    myCameraData->setCameraMode(mode);
  }
  if (packet->isValid())
    myIsReceived[MODE_IN_FORCE] = true;
  unlock();
}

void OvQClientCameraProducer::checkInit()
{
  if (myCameraData == nullptr || myCameraData->isInitialized())
    return;
  // A reply the server does not offer holds nothing up: with expected {true, false, true}, only
  // the ranges and the mode in force are waited for.
  for (int i = 0; i < ONCE_REPLIES; ++i)
    if (myIsExpected[i] && !myIsReceived[i])
      return;
  OvLog::log(OvLog::Normal, "%sOvQClientCameraProducer::checkInit() %s all data received",
             OvQ::getRobotLogPrefix(myRobotId), myCameraName.c_str());
  myCameraData->setInitialized(true);
}

void OvQClientCameraProducer::pauseProduction()
{
  if (!OVQ_ASSERT(myClient != NULL))
    return;
  // The flag changes under the lock and the client is called after it. A second pause finds
  // wasPaused true and sends nothing.
  lock();
  const bool wasPaused = myIsPaused;
  myIsPaused = true;
  unlock();
  if (!wasPaused && !myDataRequest.empty())
    myClient->stopRequesting(myDataRequest.c_str());
}

void OvQClientCameraProducer::resumeProduction()
{
  if (!OVQ_ASSERT(myClient != NULL))
    return;
  lock();
  const bool wasPaused = myIsPaused;
  myIsPaused = false;
  int interval = myRequestInterval;
  // Read again, so that a preference changed during the pause takes effect. Without a pause before
  // it, the call changes nothing.
  if (wasPaused)
    interval = myRequestInterval = readInterval();
  unlock();
  if (wasPaused)
    requestPosition(interval);
}

void OvQClientCameraProducer::restartProduction()
{
  if (!OVQ_ASSERT(myClient != NULL))
    return;
  lock();
  const int interval = myRequestInterval = readInterval();
  unlock();
  // The old request is stopped first; if the new interval is 0 or less, the stop is all that
  // happens.
  if (!myDataRequest.empty())
    myClient->stopRequesting(myDataRequest.c_str());
  requestPosition(interval);
}

void OvQClientCameraProducer::stopProduction()
{
  // The handlers come off the client before the data is let go, so that packets are no longer
  // routed to a producer without data.
  if (myClient != nullptr)
    myHandlers.detach(myClient);
  releaseSubject(&myCameraData);
}

bool OvQClientCameraProducer::isPaused() const
{
  return lockedRead(myIsPaused);
}

QString OvQClientCameraProducer::getDataRequest() const
{
  return QString::fromStdString(myDataRequest);
}

int OvQClientCameraProducer::getRequestInterval() const
{
  lock();
  int result = myRequestInterval;
  unlock();
  return result;
}
