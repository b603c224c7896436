/*
 * Fetches the pictures of one camera by requesting them over UDP and writes them into a video data
 * object. After setVideoData() has attached the handler and added the cycle callback,
 * requestVideoPacket() runs on the network cycles and decides whether a request is due. The reply
 * reaches handleVideoPacket(), which stores the picture, lowers the count of waiting requests and
 * notes the time the next decision starts from. Pausing, slow video and requests for an immediate
 * frame set state that steers this decision. That state is shared under the producer's lock, which
 * is released around calls into the client.
 */
#include "OvQClientVideoProducer.h"

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientRobotToolkit.h"
#include "OvQRobotCommander.h"
#include "OvQVideoData.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace
{
// The picture commands of a camera, most preferred first.
const char *const PICTURE_COMMANDS[] = {"getPictureOptim", "getPicture", "getVideo"};

// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean something.
qint64 steadyMSecs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
} // namespace

OvQClientVideoProducer::OvQClientVideoProducer(const QString &cameraName,
                                               OvQCameraCollectionData *cameraCollection,
                                               OvClientBase *client)
  : myCameraName(cameraName.toStdString()),
    myCameraCollection(cameraCollection),
    myClient(client),
    myRequestPacket(new OvNetPacket),
    myClock(steadyMSecs)
{
  // Slots run on the GUI thread whichever thread asked for the producer.
  QCoreApplication *application = QCoreApplication::instance();
  // moveToThread() has to be called from the thread the object lives in, which during construction
  // is the current one.
  if (application != nullptr && thread() != application->thread())
    moveToThread(application->thread());

  myLastRequestTime = myLastPictureTime = now();
  if (!OVQ_ASSERT(myCameraCollection != NULL))
    return;
  myRobotId = myCameraCollection->robotId();
  for (const char *command : PICTURE_COMMANDS)
  {
    QString requestName = myCameraCollection->getRequestName(cameraName, QLatin1String(command));
    // An empty request name means that the camera lacks this command, and the next one is tried. A
    // camera with only getPicture and getVideo ends up with getPicture.
    if (!requestName.isEmpty())
    {
      myCommandKey = command;
      myPacketName = requestName.toStdString();
      break;
    }
  }
  // Without a picture command there is no handler and no cycle functor, and the empty packet name
  // makes setVideoData() refuse to start. Other methods test for the empty name before they call
  // the client.
  if (myPacketName.empty())
    return;
  myIntervalName =
      myCameraCollection->getDataTypeName(cameraName, QString::fromStdString(myCommandKey), false);
  mySlowIntervalName =
      myCameraCollection->getDataTypeName(cameraName, QString::fromStdString(myCommandKey), true);
  readIntervals();
  myCurrentInterval = myNormalInterval;
  myHandlers.add(myPacketName.c_str(), this, &OvQClientVideoProducer::handleVideoPacket);
  myCycleFunctor.reset(
      new OvFunctorC<OvQClientVideoProducer>(this, &OvQClientVideoProducer::requestVideoPacket));
}

OvQClientVideoProducer::~OvQClientVideoProducer() = default;

// Takes no lock although setClock() can replace the clock, so callers outside the constructor hold
// the lock.
qint64 OvQClientVideoProducer::now() const
{
  return myClock();
}

void OvQClientVideoProducer::setClock(const Clock &clock)
{
  lock();
  myClock = clock ? clock : Clock(steadyMSecs);
  // Times from the old clock cannot be compared with the new one, so both marks start afresh.
  myLastRequestTime = myLastPictureTime = now();
  unlock();
}

void OvQClientVideoProducer::readIntervals()
{
  myNormalInterval = OvQClientRobotToolkit::getRequestInterval(myIntervalName, myRobotId);
  mySlowInterval = OvQClientRobotToolkit::getRequestInterval(mySlowIntervalName, myRobotId);
}

void OvQClientVideoProducer::setVideoData(OvQVideoData *videoData)
{
  lock();
  if (!OVQ_ASSERT(!myPacketName.empty()) || !OVQ_ASSERT(videoData != NULL) ||
      !OVQ_ASSERT(myVideoData == NULL))
  {
    unlock();
    return;
  }
  myVideoData = videoData;
  myCameraName = videoData->cameraName().toStdString();
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  // With this connection a command sent to the camera brings a new picture sooner. The unique
  // connection keeps the slot from running twice per signal if the same pair is connected again.
  if (commander != nullptr)
    connect(commander, SIGNAL(cameraCommandSent(int,const QString&)), this,
            SLOT(handleCameraCommandSent(int,const QString&)), Qt::UniqueConnection);
  myVideoData->setFormat("JPEG");
  const std::string packetName = myPacketName;
  unlock();

  if (myClient == nullptr)
    return;
  myHandlers.attach(myClient);
  // The packet is filled only here and reused unchanged by each request in requestVideoPacket().
  // Emptying it first keeps the content at this one byte.
  myRequestPacket->empty();
  myRequestPacket->uByteToBuf(REQUEST_BYTE);
  myClient->requestOnceUdp(packetName.c_str(), myRequestPacket.get(), false);

  myClient->addCycleCallback(myCycleFunctor.get());
  lock();
  myIsCallbackRegistered = true;
  unlock();

  myClient->requestRepeating(packetName.c_str(), -1);

  lock();
  // Set last, after the requests are out; until then the cycle callback and the picture handler
  // only log and return.
  myIsInit = true;
  unlock();
}

// Works in two steps: the decision is made under the lock, then the request is sent without it. A
// request that is due may still be held back by the number of replies outstanding.
void OvQClientVideoProducer::requestVideoPacket()
{
  lock();
  if (!myIsInit)
  {
    unlock();
    OvLog::log(OvLog::Terse,
               "OvQClientVideoProducer:requestVideoPacket() net cycle callback called before "
               "initialized\n");
    return;
  }
  if (myIsPaused)
  {
    unlock();
    return;
  }
  const qint64 present = now();
  bool isDue = myIsRequestNow;
  // Half the interval is the threshold: at 200 ms a request is due from 101 ms after the last
  // picture, while at exactly 100 ms it is not. With an interval of zero or less only
  // myIsRequestNow makes one due.
  if (!isDue && myCurrentInterval > 0)
    isDue = present - myLastPictureTime > myCurrentInterval / 2;
  bool isSending = false;
  if (isDue)
  {
    if (myWaitingCount < MAX_WAITING_REQUESTS)
    {
      isSending = true;
    }
    else if (present - myLastRequestTime > RETRY_MSECS)
    {
      qDebug("%sOvQClientVideoProducer::requestVideoPacket(%s) response not received; retrying...",
             OvQ::getRobotLogPrefix(myRobotId), myCameraName.c_str());
      // UDP replies can get lost, and otherwise only an arriving picture lowers the count. Without
      // this reset a few lost replies would keep it at the limit and stop the video for good.
      myWaitingCount = 0;
      isSending = true;
    }
  }
  unlock();
  if (!isSending)
    return;

  myClient->requestOnceUdp(myPacketName.c_str(), myRequestPacket.get(), true);
  lock();
  myLastRequestTime = now();
  ++myWaitingCount;
  // Cleared only after a request was sent, so a wish made while paused or at the limit stays set
  // for a later cycle.
  myIsRequestNow = false;
  unlock();
}

void OvQClientVideoProducer::handleVideoPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit)
  {
    unlock();
    OvLog::log(OvLog::Terse,
               "OvQClientVideoProducer: handleVideoPacket called before initialized");
    return;
  }
  if (!OVQ_ASSERT((packet != NULL) && (myVideoData != NULL)))
  {
    OvLog::log(OvLog::Terse, "%sOvQClientVideoProducer::handleVideoPacket(%s) no video data, "
                             "picture dropped",
               OvQ::getRobotLogPrefix(myRobotId), myCameraName.c_str());
    unlock();
    return;
  }

  const int width = packet->bufToByte2();
  const int height = packet->bufToByte2();
  if (packet->isValid())
  {
    // All that follows the two size fields is the image: a data length of 10004 with 4 bytes read
    // leaves 10000.
    const int imageLength = packet->getDataLength() - packet->getDataReadLength();
    myVideoData->beginWrite();
    myVideoData->setSize(width, height);
    int writtenLength = 0;
    if (myVideoData->setBufferLength(imageLength))
    {
      packet->bufToData(myVideoData->getWriteBuffer(), imageLength);
      writtenLength = imageLength;
    }
    // A picture that did not fit leaves nothing of itself in the buffer.
    myVideoData->endWrite(writtenLength);
  }
  else
  {
    OvLog::log(OvLog::Terse, "%sOvQClientVideoProducer::handleVideoPacket(%s) picture without "
                             "its size, dropped",
               OvQ::getRobotLogPrefix(myRobotId), myCameraName.c_str());
  }

  // A picture dropped for its missing size is counted too, since its request has been answered.
  // The test keeps the count from going below zero when a late reply comes after the retry reset.
  if (myWaitingCount > 0)
    --myWaitingCount;
  myLastPictureTime = now();
  // With this command each picture asks for the next one in the following cycle, so the pace is
  // set by the replies and the waiting limit and not by the interval.
  if (myCommandKey == "getPictureOptim")
    myIsRequestNow = true;
  unlock();
}

// Only the interval that requestVideoPacket() compares with is switched; nothing is sent to the
// client.
void OvQClientVideoProducer::setSlowVideo(bool isSlow)
{
  lock();
  myIsSlow = isSlow;
  myCurrentInterval = isSlow ? mySlowInterval : myNormalInterval;
  unlock();
}

// Reads the intervals again so that changed settings take effect, and keeps the slow or normal
// choice made earlier.
void OvQClientVideoProducer::restartProduction()
{
  if (!OVQ_ASSERT(myCameraCollection != NULL))
    return;
  lock();
  readIntervals();
  myCurrentInterval = myIsSlow ? mySlowInterval : myNormalInterval;
  const std::string packetName = myPacketName;
  unlock();
  if (myClient != nullptr && !packetName.empty())
    myClient->requestRepeating(packetName.c_str(), -1);
}

void OvQClientVideoProducer::pauseProduction()
{
  lock();
  qDebug("%sOvQClientVideoProducer::pauseProduction(%s) called",
         OvQ::getRobotLogPrefix(myRobotId), myCameraName.c_str());
  // Set before the callback is removed, so a cycle that runs in between returns without sending.
  myIsPaused = true;
  if (myIsCallbackRegistered && myClient != nullptr)
  {
    // The lock is released around the client call because requestVideoPacket() needs it when a
    // cycle runs.
    unlock();
    myClient->remCycleCallback(myCycleFunctor.get());
    lock();
    myIsCallbackRegistered = false;
  }
  const std::string packetName = myPacketName;
  unlock();
  if (myClient != nullptr && !packetName.empty())
    myClient->stopRequesting(packetName.c_str());
}

void OvQClientVideoProducer::resumeProduction()
{
  lock();
  qDebug("%sOvQClientVideoProducer::resumeProduction(%s) called",
         OvQ::getRobotLogPrefix(myRobotId), myCameraName.c_str());
  myIsPaused = false;
  // The registered flag keeps a second resume from adding the callback twice, and the functor is
  // null for a camera without a picture command.
  if (!myIsCallbackRegistered && myClient != nullptr && myCycleFunctor != nullptr)
  {
    unlock();
    myClient->addCycleCallback(myCycleFunctor.get());
    lock();
    myIsCallbackRegistered = true;
  }
  const std::string packetName = myPacketName;
  unlock();
  if (myClient != nullptr && !packetName.empty())
    myClient->requestRepeating(packetName.c_str(), -1);
}

bool OvQClientVideoProducer::isPaused() const
{
  return lockedRead(myIsPaused);
}

// Sends nothing itself: the next cycle skips the interval test, while a pause and the waiting
// limit still apply.
void OvQClientVideoProducer::requestNextFrameNow()
{
  lock();
  myIsRequestNow = true;
  unlock();
}

// Which command was sent does not matter, only that it went to this camera.
void OvQClientVideoProducer::handleCameraCommandSent(int, const QString &cameraName)
{
  lock();
  if (cameraName.toStdString() == myCameraName)
    myIsRequestNow = true;
  unlock();
}

// The client holds a pointer to the functor while it is registered, so this has to run before the
// producer is destroyed. The flag is read and cleared in one hold of the lock, so a second call
// does not remove the callback again. The video data goes last, as the handler writes to it.
void OvQClientVideoProducer::stopProduction()
{
  if (myClient != nullptr)
  {
    myHandlers.detach(myClient);
    lock();
    bool isRegistered = myIsCallbackRegistered;
    myIsCallbackRegistered = false;
    unlock();
    if (isRegistered)
      myClient->remCycleCallback(myCycleFunctor.get());
  }
  releaseSubject(&myVideoData);
}

int OvQClientVideoProducer::getCurrentInterval() const
{
  lock();
  int result = myCurrentInterval;
  unlock();
  return result;
}

QString OvQClientVideoProducer::getCameraName() const
{
  lock();
  QString result = QString::fromStdString(myCameraName);
  unlock();
  return result;
}

// Needs no lock, like getPacketName(), because both texts are set in the constructor and not
// changed by the methods here; the camera name is locked because setVideoData() replaces it.
QString OvQClientVideoProducer::getCommandKey() const
{
  return QString::fromStdString(myCommandKey);
}

QString OvQClientVideoProducer::getPacketName() const
{
  return QString::fromStdString(myPacketName);
}

int OvQClientVideoProducer::getWaitingCount() const
{
  lock();
  int result = myWaitingCount;
  unlock();
  return result;
}

bool OvQClientVideoProducer::isSlowVideo() const
{
  return lockedRead(myIsSlow);
}
