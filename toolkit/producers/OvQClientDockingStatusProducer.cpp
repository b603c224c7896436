/*
 * Turns the server's docking packets into updates of one robot's docking status. Setting the
 * status object attaches the handler and starts the repeating request; each packet is then read,
 * checked and handed over under the lock on the loop thread. Restarting only renews the request
 * with the current interval, while stopping detaches the handler before it lets go of the status
 * object.
 */
#include "OvQClientDockingStatusProducer.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQDockingStatusData.h"

namespace {

const char *const DOCK_INFO = "dockInfo";
const char *const DATA_TYPE = "dockData";

} // namespace

OvQClientDockingStatusProducer::OvQClientDockingStatusProducer(OvClientBase *client)
  : myClient(client), myDockingStatusData(nullptr), myIsInit(false)
{
  myHandlers.add(DOCK_INFO, this, &OvQClientDockingStatusProducer::handleUpdatePacket);
}

OvQClientDockingStatusProducer::~OvQClientDockingStatusProducer() = default;

const char *OvQClientDockingStatusProducer::getPacketName()
{
  return DOCK_INFO;
}

void OvQClientDockingStatusProducer::setDockingStatusData(OvQDockingStatusData *dockingStatusData)
{
  if (!OVQ_ASSERT(dockingStatusData != NULL))
    return;
  lock();
  // A second status object is refused until stopProduction() has cleared the first.
  if (!OVQ_ASSERT(myDockingStatusData == NULL))
  {
    unlock();
    return;
  }
  myDockingStatusData = dockingStatusData;
  const int interval =
      OvQClientRobotToolkit::getRequestInterval(QString::fromLatin1(DATA_TYPE), dockingStatusData->robotId());
  unlock();

  myHandlers.attach(myClient);
  // Set before the request: a server may answer before this setter returns.
  lock();
  myIsInit = true;
  unlock();
  if (interval < 1)
  {
    // Not requested (0), or an interval that means nothing for this data:
    // nothing will come, so the start-up must not wait for it.
    lock();
    myDockingStatusData->setInitialized(true);
    unlock();
  }
  else if (myClient != nullptr)
  {
    myClient->requestRepeating(DOCK_INFO, interval);
  }
}

void OvQClientDockingStatusProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT((myClient != NULL) && (myDockingStatusData != NULL)))
  {
    unlock();
    return;
  }
  const int interval = OvQClientRobotToolkit::getRequestInterval(QString::fromLatin1(DATA_TYPE),
                                                                 myDockingStatusData->robotId());
  unlock();
  // The old request is withdrawn before the interval is examined, so an interval below 1 leaves
  // the packet unrequested.
  myClient->stopRequesting(DOCK_INFO);
  if (interval >= 1)
    myClient->requestRepeating(DOCK_INFO, interval);
}

void OvQClientDockingStatusProducer::stopProduction()
{
  // Detached before the pointer is cleared, so that no further packets are delivered for an object
  // being released.
  myHandlers.detach(myClient);
  lock();
  OvQDockingStatusData *data = myDockingStatusData;
  myDockingStatusData = nullptr;
  if (data != nullptr)
    data->clearProducer();
  unlock();
}

void OvQClientDockingStatusProducer::handleUpdatePacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit || myDockingStatusData == nullptr || packet == nullptr)
  {
    unlock();
    return;
  }
  const int newState = packet->bufToUByte();
  // The state comes from an unsigned byte, so only the upper bound can fail. A rejected packet
  // leaves the previous status untouched and does not count as initialization.
  if (!OVQ_ASSERT((newState >= 0) && (newState < OvQDockingStatusData::STATE_COUNT)))
  {
    unlock();
    return;
  }
  const bool isShutdownPending = packet->bufToUByte() != 0;
  int secondsToShutdown = 0;
  // The seconds are optional, but when they begin they are there whole.
  if (packet->getDataReadLength() < packet->getDataLength())
    secondsToShutdown = packet->bufToUByte2();
  // Checked after all reads and before anything is stored. A single byte left after the flag
  // starts the two-byte read of the seconds and so ends up here as a packet cut short.
  if (!OvQPacketHandlers::isWhole(packet, myDockingStatusData->robotId(),
                                  "OvQClientDockingStatusProducer::handleUpdatePacket()"))
  {
    unlock();
    return;
  }
  // Logs only multiples of ten to keep a countdown short: 30 and 20 are logged, 25 and 0 are not.
  if (secondsToShutdown > 0 && secondsToShutdown % 10 == 0)
    qDebug("%sOvQClientDockingStatusProducer::handleUpdatePacket() time until shutdown = %i secs",
           OvQ::getRobotLogPrefix(myDockingStatusData->robotId()), secondsToShutdown);
  myDockingStatusData->setDockInfo(newState, isShutdownPending, secondsToShutdown);
  myDockingStatusData->setInitialized(true);
  unlock();
}
