/*
 * Watches one robot connection and feeds its monitor from two threads. Setting the monitor stores
 * it, applies the preference thresholds, attaches a handler for each channel the server lists and
 * only then sends requests. The reply with the heartbeat interval recomputes the thresholds and
 * marks the monitor initialized. From then on the heartbeat and answer handlers stamp arrivals,
 * while the loop callback sends acknowledgement requests and stamps them as sent. The producer's
 * lock guards the monitor pointer, the period and the pause flag; it is released before each call
 * to the client base, so values needed afterwards are copied out first.
 */
#include "OvQClientCommMonitorProducer.h"

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQCommMonitorData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

const char *const DATA_TYPE_NAME = "commMonitorData";
const char *const HEARTBEAT_INTERVAL = "getHeartbeatInterval";
const char *const HEARTBEAT_TCP = "heartbeatTcp";
const char *const HEARTBEAT_UDP = "heartbeatUdp";
const char *const ACK_COMM_TCP = "ackCommTcp";
const char *const ACK_COMM_UDP = "ackCommUdp";

/// factor times interval, and at least threshold; never beyond INT_MAX.
int raisedThreshold(int threshold, int interval, int factor)
{
  // Widened before multiplying, because the interval can be as large as INT_MAX and four times
  // that overflows an int. With threshold 3000 and factor 2, an interval of 1000 keeps 3000, while
  // an interval of 2000 gives 4000.
  long long raised = (long long) interval * factor;
  return (int) std::min<long long>(std::max<long long>(threshold, raised), INT_MAX);
}

} // namespace

OvQClientCommMonitorProducer::OvQClientCommMonitorProducer(OvClientBase *client)
  : OvQCommMonitorProducer(nullptr),
    myClient(client),
    myLastAckTime(std::chrono::steady_clock::now())
{
  // With a null client neither handlers nor the cycle callback are created, which is why later
  // methods test myCycleCB before using it.
  if (!OVQ_ASSERT(client != NULL))
    return;
  // This only ties names to methods; no packet arrives until setCommMonitorData() attaches the
  // name to the client.
  myHandlers.add(HEARTBEAT_INTERVAL, this, &OvQClientCommMonitorProducer::handleHeartbeatIntervalPacket);
  myHandlers.add(HEARTBEAT_TCP, this, &OvQClientCommMonitorProducer::handleHeartbeatTcpPacket);
  myHandlers.add(HEARTBEAT_UDP, this, &OvQClientCommMonitorProducer::handleHeartbeatUdpPacket);
  myHandlers.add(ACK_COMM_TCP, this, &OvQClientCommMonitorProducer::handleAckCommTcpPacket);
  myHandlers.add(ACK_COMM_UDP, this, &OvQClientCommMonitorProducer::handleAckCommUdpPacket);
  // The client base is handed the raw pointer of this callback, so remCycleCallback() must run
  // before the producer is destroyed. stopProduction() does that.
  myCycleCB.reset(new OvFunctorC<OvQClientCommMonitorProducer>(
      this, &OvQClientCommMonitorProducer::handleClientCycle));
}

OvQClientCommMonitorProducer::~OvQClientCommMonitorProducer() = default;

// Accepts one monitor at a time: a second one is refused until stopProduction() has cleared the
// first. The order of steps matters, since the handlers run on another thread and need the monitor
// in place before they are attached.
void OvQClientCommMonitorProducer::setCommMonitorData(OvQCommMonitorData *commMonitorData)
{
  lock();
  if (!OVQ_ASSERT(myClient != NULL) || !OVQ_ASSERT(commMonitorData != NULL) ||
      !OVQ_ASSERT(myCommMonitorData == NULL))
  {
    unlock();
    return;
  }
  myCommMonitorData = commMonitorData;
  myAckInterval = OvQClientRobotToolkit::getRequestInterval(DATA_TYPE_NAME, commMonitorData->robotId());

  // The preferences are used only when the robot's toolkit is a client toolkit; otherwise
  // myClientPrefs stays null and no thresholds are handed over here.
  if (dynamic_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(commMonitorData->robotId())) != nullptr)
    myClientPrefs = OvQClientRobotToolkit::sharedClientRobotUserPrefs();
  if (myClientPrefs != nullptr)
  {
    connect(myClientPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
    // Applies the thresholds at once, as the signal reports only later changes. The lock is
    // already held here and handlePrefsChanged() takes it again, so it has to be recursive.
    handlePrefsChanged();
  }
  unlock();

  myHandlers.attach(myClient, HEARTBEAT_INTERVAL);
  bool tcpOnly = myClient->isTcpOnlyFromServer();
  if (tcpOnly)
  {
    lock();
    // Marks the whole UDP transport, so the loop below can skip both UDP channels instead of
    // marking them one by one.
    myCommMonitorData->setTransportAvailable(OvQCommMonitorData::COMM_UDP, false);
    unlock();
  }
  // A channel whose request the server does not list is not monitored:
  // asking for it would only log, and its silence would read as a failure.
  const struct
  {
    const char *name;
    int commType;
    int monitorType;
  } channels[] = {{HEARTBEAT_TCP, OvQCommMonitorData::COMM_TCP, OvQCommMonitorData::MONITOR_HEARTBEAT},
                  {ACK_COMM_TCP, OvQCommMonitorData::COMM_TCP, OvQCommMonitorData::MONITOR_CMD_RSP},
                  {HEARTBEAT_UDP, OvQCommMonitorData::COMM_UDP, OvQCommMonitorData::MONITOR_HEARTBEAT},
                  {ACK_COMM_UDP, OvQCommMonitorData::COMM_UDP, OvQCommMonitorData::MONITOR_CMD_RSP}};
  for (const auto &channel : channels)
  {
    if (channel.commType == OvQCommMonitorData::COMM_UDP && tcpOnly)
      continue;
    if (myClient->hasData(channel.name))
    {
      myHandlers.attach(myClient, channel.name);
    }
    else
    {
      lock();
      myCommMonitorData->setChannelAvailable(channel.commType, channel.monitorType, false);
      unlock();
    }
  }
  myClient->addCycleCallback(myCycleCB.get());
  // Asked for last, after the handlers are attached, so the reply finds its handler. The monitor
  // becomes initialized only when that reply arrives.
  myClient->requestOnce(HEARTBEAT_INTERVAL);

  lock();
  bool subscribe = myAckInterval > 0;
  unlock();
  if (subscribe)
    requestHeartbeats(tcpOnly);

  lock();
  myIsInit = true;
  unlock();
}

void OvQClientCommMonitorProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT((myClient != NULL) && (myCommMonitorData != NULL)))
  {
    unlock();
    return;
  }
  myAckInterval = OvQClientRobotToolkit::getRequestInterval(DATA_TYPE_NAME, myCommMonitorData->robotId());
  int ackInterval = myAckInterval;
  unlock();

  bool tcpOnly = myClient->isTcpOnlyFromServer();
  // Stopped first in either case: a period of 0 or less then simply leaves the heartbeats off, and
  // a positive one subscribes afresh.
  stopHeartbeats(tcpOnly);
  if (ackInterval > 0)
    requestHeartbeats(tcpOnly);
}

void OvQClientCommMonitorProducer::pauseProduction()
{
  lock();
  if (!OVQ_ASSERT(myClient != NULL))
  {
    unlock();
    return;
  }
  unlock();

  stopHeartbeats(myClient->isTcpOnlyFromServer());
  if (myCycleCB)
    myClient->remCycleCallback(myCycleCB.get());

  lock();
  myIsPaused = true;
  unlock();
  postPausedChanged();
}

void OvQClientCommMonitorProducer::resumeProduction()
{
  lock();
  // Unlike pausing, resuming a producer that is not paused does nothing and announces nothing, so
  // the callback is not added a second time.
  if (!OVQ_ASSERT(myClient != NULL) || !myIsPaused)
  {
    unlock();
    return;
  }
  int ackInterval = myAckInterval;
  unlock();

  if (ackInterval > 0)
  {
    requestHeartbeats(myClient->isTcpOnlyFromServer());
    if (myCycleCB)
      myClient->addCycleCallback(myCycleCB.get());
  }

  lock();
  myIsPaused = false;
  unlock();
  postPausedChanged();
}

void OvQClientCommMonitorProducer::stopProduction()
{
  if (myClient != nullptr)
  {
    // The loop callback and the handlers go first, because both treat a missing monitor as an
    // assertion failure once the pointer is cleared below.
    if (myCycleCB)
      myClient->remCycleCallback(myCycleCB.get());
    myHandlers.detach(myClient);
  }
  lock();
  // The local copy lets clearProducer() be called after the lock is released, when the member is
  // already null.
  OvQCommMonitorData *data = myCommMonitorData;
  myCommMonitorData = nullptr;
  // Without a monitor there is nothing to hand the preferences to.
  if (myClientPrefs != nullptr)
    disconnect(myClientPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
  unlock();
  if (data != nullptr)
    data->clearProducer();
}

bool OvQClientCommMonitorProducer::isPausable() const
{
  return true;
}

bool OvQClientCommMonitorProducer::isPaused() const
{
  return lockedRead(myIsPaused);
}

int OvQClientCommMonitorProducer::getAckInterval() const
{
  lock();
  int ackInterval = myAckInterval;
  unlock();
  return ackInterval;
}

// Pushes the thresholds to both transports. It runs on the GUI thread for a preference change and
// on the loop thread when the heartbeat interval arrives, hence the lock.
void OvQClientCommMonitorProducer::handlePrefsChanged()
{
  lock();
  if (!OVQ_ASSERT((myCommMonitorData != NULL) && (myClientPrefs != NULL)))
  {
    unlock();
    return;
  }
  int heartbeatInterval = myCommMonitorData->getHeartbeatInterval();
  // A threshold shorter than the gap between heartbeats would report a healthy connection as
  // degraded. Degraded therefore takes at least two intervals and failed at least four.
  int degradedHeartbeat = raisedThreshold(myClientPrefs->getDegradedHeartbeatThreshold(), heartbeatInterval, 2);
  int failedHeartbeat = raisedThreshold(myClientPrefs->getFailedHeartbeatThreshold(), heartbeatInterval, 4);
  int degradedAck = myClientPrefs->getDegradedAckThreshold();
  int failedAck = myClientPrefs->getFailedAckThreshold();
  // A period of 0 or less means no acknowledgements are sent, so the preferences stand as they
  // are. With a period of 5000 ms the thresholds are at least 10000 and 20000.
  if (myAckInterval > 0)
  {
    degradedAck = raisedThreshold(degradedAck, myAckInterval, 2);
    failedAck = raisedThreshold(failedAck, myAckInterval, 4);
  }
  for (int commType : {OvQCommMonitorData::COMM_TCP, OvQCommMonitorData::COMM_UDP})
  {
    myCommMonitorData->setDegradedTimeout(commType, OvQCommMonitorData::MONITOR_HEARTBEAT, degradedHeartbeat);
    myCommMonitorData->setFailedTimeout(commType, OvQCommMonitorData::MONITOR_HEARTBEAT, failedHeartbeat);
    myCommMonitorData->setDegradedTimeout(commType, OvQCommMonitorData::MONITOR_CMD_RSP, degradedAck);
    myCommMonitorData->setFailedTimeout(commType, OvQCommMonitorData::MONITOR_CMD_RSP, failedAck);
  }
  myCommMonitorData->setUdpAckRatio(myClientPrefs->getUdpAckRatio());
  unlock();
}

void OvQClientCommMonitorProducer::handleHeartbeatIntervalPacket(OvNetPacket *packet)
{
  lock();
  if (!OVQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL)))
  {
    unlock();
    return;
  }
  // The server's number is unsigned; beyond the range of an int it counts
  // as the longest interval an int holds.
  std::uint32_t interval = packet->bufToUByte4();
  // A packet cut short would give the interval 0.
  if (!OvQPacketHandlers::isWhole(packet, myCommMonitorData->robotId(),
                                  "OvQClientCommMonitorProducer::handleHeartbeatIntervalPacket()"))
  {
    unlock();
    return;
  }
  myCommMonitorData->setHeartbeatInterval((int) std::min<std::uint32_t>(interval, INT_MAX));
  // The interval has just changed and the heartbeat thresholds depend on it, so they are
  // recomputed before the monitor counts as initialized.
  handlePrefsChanged();
  myCommMonitorData->setInitialized(true);
  unlock();
}

void OvQClientCommMonitorProducer::handleHeartbeatTcpPacket(OvNetPacket *packet)
{
  noteHeartbeat(packet, OvQCommMonitorData::COMM_TCP);
}

void OvQClientCommMonitorProducer::handleHeartbeatUdpPacket(OvNetPacket *packet)
{
  noteHeartbeat(packet, OvQCommMonitorData::COMM_UDP);
}

void OvQClientCommMonitorProducer::handleAckCommTcpPacket(OvNetPacket *packet)
{
  noteAckReceived(packet, OvQCommMonitorData::COMM_TCP);
}

void OvQClientCommMonitorProducer::handleAckCommUdpPacket(OvNetPacket *packet)
{
  noteAckReceived(packet, OvQCommMonitorData::COMM_UDP);
}

void OvQClientCommMonitorProducer::noteHeartbeat(OvNetPacket *packet, int commType)
{
  lock();
  if (OVQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL)))
    myCommMonitorData->addHeartbeat(commType);
  unlock();
}

void OvQClientCommMonitorProducer::noteAckReceived(OvNetPacket *packet, int commType)
{
  lock();
  if (OVQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL)))
    myCommMonitorData->addAckReceived(commType);
  unlock();
}

// Runs on each pass of the loop and returns early until the period has elapsed. The first requests
// go out no sooner than one period after construction, where myLastAckTime was first set.
void OvQClientCommMonitorProducer::handleClientCycle()
{
  lock();
  if (!OVQ_ASSERT(myCommMonitorData != NULL))
  {
    unlock();
    return;
  }
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (myAckInterval <= 0 || now - myLastAckTime < std::chrono::milliseconds(myAckInterval))
  {
    unlock();
    return;
  }
  unlock();

  if (myClient->hasData(ACK_COMM_TCP))
  {
    myClient->requestOnce(ACK_COMM_TCP, nullptr, true);
    // The lock was free during the request, so the monitor may have been cleared meanwhile; that
    // is an ordinary case here and not an assertion.
    lock();
    if (myCommMonitorData != nullptr)
      myCommMonitorData->addAckSent(OvQCommMonitorData::COMM_TCP);
    unlock();
  }
  if (!myClient->isTcpOnlyFromServer() && myClient->hasData(ACK_COMM_UDP))
  {
    myClient->requestOnce(ACK_COMM_UDP, nullptr, true);
    lock();
    if (myCommMonitorData != nullptr)
      myCommMonitorData->addAckSent(OvQCommMonitorData::COMM_UDP);
    unlock();
  }

  lock();
  // Measured from the end of sending, not from the due time. With a period of 1000 ms, requests
  // sent at 1010 make the next ones due at 2010.
  myLastAckTime = std::chrono::steady_clock::now();
  unlock();
}

void OvQClientCommMonitorProducer::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_PAUSED_CHANGED)
  {
    // Reports the state at delivery, not at posting: a pause and a resume in quick succession can
    // emit false twice.
    emit pausedChanged(isPaused());
    return;
  }
  QObject::customEvent(event);
}

void OvQClientCommMonitorProducer::requestHeartbeats(bool tcpOnly)
{
  // The interval -1 names no period, so the server decides when a heartbeat is sent.
  if (myClient->hasData(HEARTBEAT_TCP))
    myClient->requestRepeating(HEARTBEAT_TCP, -1);
  if (!tcpOnly && myClient->hasData(HEARTBEAT_UDP))
    myClient->requestRepeating(HEARTBEAT_UDP, -1);
}

void OvQClientCommMonitorProducer::stopHeartbeats(bool tcpOnly)
{
  // Mirrors the conditions of requestHeartbeats(), so that only requests the server lists are
  // stopped.
  if (myClient->hasData(HEARTBEAT_TCP))
    myClient->stopRequesting(HEARTBEAT_TCP);
  if (!tcpOnly && myClient->hasData(HEARTBEAT_UDP))
    myClient->stopRequesting(HEARTBEAT_UDP);
}

void OvQClientCommMonitorProducer::postPausedChanged()
{
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_PAUSED_CHANGED));
}
