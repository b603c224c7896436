#include "OvQClientRobotAuxPolyProducer.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQItemPacketEvent.h"
#include "OvQRobotAuxPolyData.h"

#include <QCoreApplication>
#include <QPoint>

#include <algorithm>
#include <memory>
#include <vector>

/// The GUI-thread side of the producer: it reads the packets posted to it
/// and gives their points to the point set. Its bookkeeping (the number of
/// packets posted and not handled yet, and the newest packet held back)
/// is guarded by the producer's lock.
class OvQClientRobotAuxPolyProducerPrivate : public QObject
{
public:
  explicit OvQClientRobotAuxPolyProducerPrivate(bool isShortCount)
    : myProducer(nullptr), myIsShortCount(isShortCount)
  {
  }

  void setProducer(OvQClientRobotAuxPolyProducer *producer) { myProducer = producer; }

  /// Not owned; cleared by the producer's destructor.
  OvQClientRobotAuxPolyProducer *myProducer;
  const bool myIsShortCount;
  /// Reused from packet to packet; GUI thread only.
  std::vector<QPoint> myPoints;
  int myCount = 0;
  int myPendingCount = 0;
  std::unique_ptr<OvQItemPacketEvent> mySavedEvent;

protected:
  void customEvent(QEvent *event) override;

private:
  /// Reads the points of the packet into myPoints and gives them to the
  /// point set.
  void readPoints(OvNetPacket *packet);
  /// One posted packet is handled: the held-back packet, if any, is posted
  /// once none is left waiting.
  void finishPacket();
};

void OvQClientRobotAuxPolyProducerPrivate::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  if (!OVQ_ASSERT(myProducer != NULL))
    return;
  if (evt->type() != OvQItemPacketEvent::eventType())
  {
    QObject::customEvent(evt);
    return;
  }
  OvQItemPacketEvent *packetEvt = dynamic_cast<OvQItemPacketEvent *>(evt);
  if (!OVQ_ASSERT(packetEvt != NULL))
    return;
  if (OVQ_ASSERT(packetEvt->getPacket() != NULL))
    readPoints(packetEvt->getPacket());
  finishPacket();
}

void OvQClientRobotAuxPolyProducerPrivate::readPoints(OvNetPacket *packet)
{
  OvQClientRobotAuxPolyProducer *producer = myProducer;
  int num = myIsShortCount ? packet->bufToByte2() : packet->bufToByte4();
  if (!OVQ_ASSERT((num >= 0) && (num < 4000)))
  {
    producer->lock();
    OvQRobotAuxPolyData *data = producer->myPolyData;
    if (data != nullptr)
    {
      qDebug("%sOvQClientRobotAuxPolyProducer %s invalid point count %i",
             OvQ::getRobotLogPrefix(producer->robotId()), qPrintable(data->objectName()), num);
      data->setInitialized(true);
    }
    producer->unlock();
    return;
  }
  // A packet cut short yields only the points it holds whole.
  num = std::min(num, packet->getDataLeftLength() / 8);

  if (num != myCount || num != (int) myPoints.size())
  {
    myPoints.resize(num);
    myCount = num;
  }
  for (int i = 0; i < num; ++i)
  {
    int x = packet->bufToByte4();
    int y = packet->bufToByte4();
    myPoints[i] = QPoint(x, y);
  }

  producer->lock();
  if (OVQ_ASSERT(producer->myPolyData != NULL))
  {
    producer->myPolyData->setPoints(myPoints);
    producer->myPolyData->setInitialized(true);
  }
  producer->unlock();
}

void OvQClientRobotAuxPolyProducerPrivate::finishPacket()
{
  myProducer->lock();
  if (myPendingCount > 0)
    --myPendingCount;
  std::unique_ptr<OvQItemPacketEvent> saved;
  if (myPendingCount == 0)
    saved = std::move(mySavedEvent);
  myProducer->unlock();
  if (saved)
    QCoreApplication::postEvent(this, saved.release());
}

OvQClientRobotAuxPolyProducer::OvQClientRobotAuxPolyProducer(OvClientBase *client,
                                                             const char *requestName,
                                                             int defaultInterval,
                                                             bool isShortCount)
  : myClient(client),
    myRequestName(requestName != nullptr ? requestName : ""),
    myDefaultInterval(defaultInterval),
    myIsShortCount(isShortCount),
    myPrivate(new OvQClientRobotAuxPolyProducerPrivate(isShortCount))
{
  OVQ_ASSERT(client != NULL);
  myPrivate->setProducer(this);
  myHandlers.add(myRequestName.c_str(), this, &OvQClientRobotAuxPolyProducer::handleUpdatePacket);
}

OvQClientRobotAuxPolyProducer::~OvQClientRobotAuxPolyProducer()
{
  lock();
  myPrivate->setProducer(nullptr);
  unlock();
  // Packets still posted to it go with it.
  delete myPrivate;
}

int OvQClientRobotAuxPolyProducer::requestInterval() const
{
  int interval = OvQClientRobotToolkit::getRequestInterval(myPolyData->type(), myPolyData->robotId());
  return interval < 0 ? myDefaultInterval : interval;
}

void OvQClientRobotAuxPolyProducer::setPolyData(OvQRobotAuxPolyData *polyData)
{
  if (!OVQ_ASSERT(polyData != NULL))
    return;
  lock();
  if (!OVQ_ASSERT(myPolyData == NULL))
  {
    unlock();
    return;
  }
  myPolyData = polyData;
  int interval = requestInterval();
  unlock();

  if (myClient != nullptr)
    myHandlers.attach(myClient);
  // Set before the first request: a server may answer before this setter
  // returns.
  lock();
  myIsInit = true;
  unlock();

  if (interval <= 0)
  {
    lock();
    polyData->setInitialized(true);
    unlock();
  }
  else if (myClient != nullptr)
  {
    if (myClient->hasData("requestOnceReturnIsAlwaysTcp"))
    {
      // The repeating request begins when someone observes the point set.
      myClient->requestOnce(myRequestName.c_str());
      lock();
      myIsPaused = true;
      unlock();
    }
    else
    {
      myClient->requestRepeating(myRequestName.c_str(), interval);
    }
  }
}

bool OvQClientRobotAuxPolyProducer::isPausable() const
{
  return true;
}

void OvQClientRobotAuxPolyProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT((myClient != NULL) && (myPolyData != NULL)))
  {
    unlock();
    return;
  }
  int interval = requestInterval();
  unlock();
  myClient->stopRequesting(myRequestName.c_str());
  if (interval >= 1)
    myClient->requestRepeating(myRequestName.c_str(), interval);
}

void OvQClientRobotAuxPolyProducer::pauseProduction()
{
  if (!lockAndSwitchPaused(&myIsPaused, true))
    return;
  unlock();
  if (OVQ_ASSERT(myClient != NULL))
    myClient->stopRequesting(myRequestName.c_str());
}

void OvQClientRobotAuxPolyProducer::resumeProduction()
{
  if (!lockAndSwitchPaused(&myIsPaused, false))
    return;
  if (!OVQ_ASSERT((myClient != NULL) && (myPolyData != NULL)))
  {
    unlock();
    return;
  }
  int interval = requestInterval();
  unlock();
  if (interval > 0)
    myClient->requestRepeating(myRequestName.c_str(), interval);
}

void OvQClientRobotAuxPolyProducer::stopProduction()
{
  if (myClient != nullptr)
    myHandlers.detach(myClient);
  releaseSubject(&myPolyData);
}

bool OvQClientRobotAuxPolyProducer::isPaused() const
{
  return lockedRead(myIsPaused);
}

int OvQClientRobotAuxPolyProducer::robotId() const
{
  lock();
  int id = myPolyData != nullptr ? myPolyData->robotId() : 0;
  unlock();
  return id;
}

QString OvQClientRobotAuxPolyProducer::getRequestName() const
{
  lock();
  QString name = QString::fromLatin1(myRequestName.c_str());
  unlock();
  return name;
}

void OvQClientRobotAuxPolyProducer::handleUpdatePacket(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  // The copy is made before the lock is taken: it is needed either way.
  std::unique_ptr<OvQItemPacketEvent> event(new OvQItemPacketEvent(packet, 0));
  lock();
  if (!myIsInit)
  {
    unlock();
    return;
  }
  if (myPrivate->myPendingCount < MAX_PENDING)
  {
    ++myPrivate->myPendingCount;
    unlock();
    QCoreApplication::postEvent(myPrivate, event.release());
    return;
  }
  if (!myPrivate->mySavedEvent)
    qDebug("%sOvQClientRobotAuxPolyProducer::handleUpdatePacket(%s) backup detected, skipping packets",
           OvQ::getRobotLogPrefix(robotId()), myRequestName.c_str());
  myPrivate->mySavedEvent = std::move(event);
  unlock();
}
