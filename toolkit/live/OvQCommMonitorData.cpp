/*
 * Rates how well a robot connection is doing, separately for TCP and UDP and, within each, for
 * heartbeats and command replies. Incoming traffic only stamps a time or raises a counter; a
 * repeating timer then compares the age of each stamp with two limits and derives the status.
 * Observers get a single notice per tick, and only if some status changed. Ratings are made only
 * while monitoring runs, so it has to be resumed once before the first one, and resuming starts
 * again from fresh stamps. Everything is kept in tables indexed by transport and channel under one
 * recursive mutex.
 */
#include "OvQCommMonitorData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCommMonitorProducer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <limits>

namespace {

/// Milliseconds since the first call, from the system's monotonic clock.
qint64 processMsecs()
{
  // The timer is started inside the initializer, so it is already running when the first caller
  // reads it, and C++ guarantees that this happens once even if several threads arrive together.
  static const QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer.elapsed();
}

/// Re-rating period while monitoring runs.
constexpr int TICK_MSECS = 100;
/// UDP requests that must have been sent before their answered share counts.
constexpr int UDP_RATIO_MIN_SENT = 10;

} // namespace

// The clock can be passed in, which lets a caller control the time that all ratings depend on; an
// empty one is replaced by the process clock.
OvQCommMonitorData::OvQCommMonitorData(int robotId, OvQCommMonitorProducer *producer, Clock clock)
  : OvQDataSubject(nullptr, "Comm Monitor Data", producer, false),
    myRobotId(robotId),
    myProducer(producer),
    myClock(clock ? std::move(clock) : Clock(&processMsecs)),
    myUdpAckRatio(0),
    myAckInterval(500),
    myHeartbeatInterval(500),
    myTimer(nullptr),
    myIsPaused(false)
{
  setObjectName(QStringLiteral("Comm Monitor Data"));
  setBlockWhenUnobserved(true);
  // The monitor follows the producer's paused state, whoever changes it.
  if (producer != nullptr)
    connect(producer, SIGNAL(pausedChanged(bool)), this, SLOT(handlePausedChanged(bool)));
  qint64 current = now();
  for (int t = 0; t < 2; ++t) {
    myAckSentCount[t] = 0;
    myAckReceivedCount[t] = 0;
    // Starting from the current time instead of 0 keeps a new channel from looking as if it had
    // been silent since the clock began.
    myLastAckSentTime[t] = current;
    for (int k = 0; k < 2; ++k) {
      myDegradedTimeout[t][k] = 1500;
      myFailedTimeout[t][k] = 10000;
      myLastTime[t][k] = current;
      myStatus[t][k] = STATUS_UNKNOWN;
    }
  }
  // The timer is created stopped; resumeMonitoring() starts it. As a child of this object it is
  // deleted along with it.
  myTimer = new QTimer(this);
  OVQ_CHECK_PTR(myTimer);
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
}

OvQCommMonitorData::~OvQCommMonitorData() = default;

int OvQCommMonitorData::robotId() const
{
  return myRobotId;
}

QRecursiveMutex *OvQCommMonitorData::getMutex()
{
  return &myMutex;
}

void OvQCommMonitorData::clearProducer()
{
  OvQDataSubject::clearProducer();
  // This class keeps its own typed pointer beside the base class's, so both have to be cleared, or
  // getCommMonitorProducer() would go on handing out the old producer.
  lockedStore(&myProducer, nullptr, "OvQCommMonitorData::clearProducer()");
}

qint64 OvQCommMonitorData::now() const
{
  return myClock();
}

QString OvQCommMonitorData::commTypeText(int commType)
{
  switch (commType) {
  case COMM_TCP:
    return QCoreApplication::translate("OvQCommMonitorData", "TCP");
  case COMM_UDP:
    return QCoreApplication::translate("OvQCommMonitorData", "UDP");
  default:
    return QString("");
  }
}

QString OvQCommMonitorData::monitorTypeText(int monitorType)
{
  // Both nine characters long, so that columns of them line up.
  switch (monitorType) {
  case MONITOR_HEARTBEAT:
    return QCoreApplication::translate("OvQCommMonitorData", "Heartbeat");
  case MONITOR_CMD_RSP:
    return QCoreApplication::translate("OvQCommMonitorData", "Cmd/Rsp  ");
  default:
    return QString("");
  }
}

QString OvQCommMonitorData::statusText(int status)
{
  switch (status) {
  case STATUS_UNKNOWN:
    return QCoreApplication::translate("OvQCommMonitorData", "Unknown");
  case STATUS_UNAVAILABLE:
    return QCoreApplication::translate("OvQCommMonitorData", "Unavailable");
  case STATUS_GOOD:
    return QCoreApplication::translate("OvQCommMonitorData", "Good");
  case STATUS_DEGRADED:
    return QCoreApplication::translate("OvQCommMonitorData", "Degraded");
  case STATUS_FAILED:
    return QCoreApplication::translate("OvQCommMonitorData", "Failed");
  default:
    return QString("");
  }
}

OvQCommMonitorProducer *OvQCommMonitorData::getCommMonitorProducer()
{
  return myProducer;
}

// Both arguments are used directly as table indices, so each must be 0 or 1. The same holds for
// the other functions here that take a transport or a channel.
int OvQCommMonitorData::getStatus(int commType, int monitorType)
{
  lock("OvQCommMonitorData::getStatus()");
  int result = myStatus[commType][monitorType];
  unlock("OvQCommMonitorData::getStatus()");
  return result;
}

int OvQCommMonitorData::getElapsedTime(int commType, int monitorType)
{
  lock("OvQCommMonitorData::getElapsedTime()");
  qint64 elapsed = now() - myLastTime[commType][monitorType];
  unlock("OvQCommMonitorData::getElapsedTime()");
  // The age is capped before narrowing to int. An int holds 2147483647 milliseconds, a little
  // under 25 days; a channel silent for 30 days reports that maximum instead of a wrapped,
  // possibly negative number.
  return (int) std::min<qint64>(elapsed, std::numeric_limits<int>::max());
}

bool OvQCommMonitorData::isPaused()
{
  return lockedCopy(myIsPaused, "OvQCommMonitorData::isPaused()");
}

void OvQCommMonitorData::pauseMonitoring()
{
  OvQCommMonitorProducer *producer = myProducer;
  if (!OVQ_ASSERT(myProducer != NULL))
    return;
  // handlePausedChanged() also leads here, when the producer is paused already; the test keeps it
  // from being paused a second time.
  if (!producer->isPaused())
    producer->pauseProduction();
  lock("OvQCommMonitorData::pauseMonitoring()");
  myIsPaused = true;
  myTimer->stop();
  unlock("OvQCommMonitorData::pauseMonitoring()");
}

void OvQCommMonitorData::resumeMonitoring()
{
  OvQCommMonitorProducer *producer = myProducer;
  if (!OVQ_ASSERT(myProducer != NULL))
    return;
  if (producer->isPaused())
    producer->resumeProduction();
  lock("OvQCommMonitorData::resumeMonitoring()");
  myTimer->start(TICK_MSECS);
  // Without the reset the pause itself would count as silence: after 60 seconds paused, the first
  // tick would find 60000 ms against a failed limit of 10000 and report Failed. Timer start and
  // reset share one locked section, and handleTimeout() needs the same lock, so no tick can rate
  // the old stamps.
  reset();
  myIsPaused = false;
  unlock("OvQCommMonitorData::resumeMonitoring()");
}

// Forgets the history but not what the server offers: channels marked unavailable stay so. The
// others become Unknown until the next tick. No change notice is sent from here.
void OvQCommMonitorData::reset()
{
  // resumeMonitoring() already holds the mutex when it calls this, and isTransportAvailable()
  // locks it once more below, so both rely on it being recursive.
  lock("OvQCommMonitorData::reset()");
  qint64 current = now();
  for (int t = 0; t < 2; ++t) {
    if (!isTransportAvailable(t))
      continue;
    myAckSentCount[t] = 0;
    myAckReceivedCount[t] = 0;
    myLastAckSentTime[t] = current;
    for (int k = 0; k < 2; ++k) {
      if (myStatus[t][k] == STATUS_UNAVAILABLE)
        continue;
      myLastTime[t][k] = current;
      myStatus[t][k] = STATUS_UNKNOWN;
    }
  }
  unlock("OvQCommMonitorData::reset()");
}

// Sets both channels of the transport, overwriting anything setChannelAvailable() said before. For
// a server with only one channel, call this first and then switch the other channel off.
void OvQCommMonitorData::setTransportAvailable(int commType, bool isAvailable)
{
  lock("OvQCommMonitorData::setTransportAvailable()");
  int status = isAvailable ? STATUS_UNKNOWN : STATUS_UNAVAILABLE;
  myStatus[commType][MONITOR_HEARTBEAT] = status;
  myStatus[commType][MONITOR_CMD_RSP] = status;
  unlock("OvQCommMonitorData::setTransportAvailable()");
}

void OvQCommMonitorData::setChannelAvailable(int commType, int monitorType, bool isAvailable)
{
  lock("OvQCommMonitorData::setChannelAvailable()");
  // Only the status changes, not the time stamp, so the next tick rates a channel made available
  // by the age of its last stamp.
  myStatus[commType][monitorType] = isAvailable ? STATUS_UNKNOWN : STATUS_UNAVAILABLE;
  unlock("OvQCommMonitorData::setChannelAvailable()");
}

void OvQCommMonitorData::setDegradedTimeout(int commType, int monitorType, int msecs)
{
  lock("OvQCommMonitorData::setDegradedTimeout()");
  myDegradedTimeout[commType][monitorType] = msecs;
  unlock("OvQCommMonitorData::setDegradedTimeout()");
}

// Should be larger than the degraded limit. handleTimeout() tests the degraded limit first, so
// with a failed limit at or below it a channel that falls silent goes straight from Good to
// Failed.
void OvQCommMonitorData::setFailedTimeout(int commType, int monitorType, int msecs)
{
  lock("OvQCommMonitorData::setFailedTimeout()");
  myFailedTimeout[commType][monitorType] = msecs;
  unlock("OvQCommMonitorData::setFailedTimeout()");
}

void OvQCommMonitorData::setAckInterval(int msecs)
{
  // The interval is only kept here for others to read; the rating does not use it.
  lockedStore(&myAckInterval, msecs, "OvQCommMonitorData::setAckInterval()");
}

void OvQCommMonitorData::setHeartbeatInterval(int msecs)
{
  lockedStore(&myHeartbeatInterval, msecs, "OvQCommMonitorData::setHeartbeatInterval()");
}

// The smallest share of UDP requests that must be answered, from 0 to 1. At 0, the initial value,
// the test in handleTimeout() can never lower a status, since no share is below 0.
void OvQCommMonitorData::setUdpAckRatio(double ratio)
{
  lockedStore(&myUdpAckRatio, ratio, "OvQCommMonitorData::setUdpAckRatio()");
}

bool OvQCommMonitorData::isTransportAvailable(int commType)
{
  lock("OvQCommMonitorData::isTransportAvailable()");
  // Both channels go together but for a server that offers only one.
  bool result = myStatus[commType][MONITOR_HEARTBEAT] != STATUS_UNAVAILABLE ||
                myStatus[commType][MONITOR_CMD_RSP] != STATUS_UNAVAILABLE;
  unlock("OvQCommMonitorData::isTransportAvailable()");
  return result;
}

int OvQCommMonitorData::getDegradedTimeout(int commType, int monitorType)
{
  lock("OvQCommMonitorData::getDegradedTimeout()");
  int result = myDegradedTimeout[commType][monitorType];
  unlock("OvQCommMonitorData::getDegradedTimeout()");
  return result;
}

int OvQCommMonitorData::getFailedTimeout(int commType, int monitorType)
{
  lock("OvQCommMonitorData::getFailedTimeout()");
  int result = myFailedTimeout[commType][monitorType];
  unlock("OvQCommMonitorData::getFailedTimeout()");
  return result;
}

int OvQCommMonitorData::getAckInterval()
{
  return lockedCopy(myAckInterval, "OvQCommMonitorData::getAckInterval()");
}

int OvQCommMonitorData::getHeartbeatInterval()
{
  return lockedCopy(myHeartbeatInterval, "OvQCommMonitorData::getHeartbeatInterval()");
}

double OvQCommMonitorData::getUdpAckRatio()
{
  return lockedCopy(myUdpAckRatio, "OvQCommMonitorData::getUdpAckRatio()");
}

void OvQCommMonitorData::addAckSent(int commType)
{
  lock("OvQCommMonitorData::addAckSent()");
  // Sending proves nothing about the other side, so the stamp that the rating uses is left alone;
  // only a reply renews it.
  ++myAckSentCount[commType];
  myLastAckSentTime[commType] = now();
  unlock("OvQCommMonitorData::addAckSent()");
}

void OvQCommMonitorData::addAckReceived(int commType)
{
  lock("OvQCommMonitorData::addAckReceived()");
  // The counter feeds the answered share, the stamp below feeds the age test. The status itself is
  // left to the next tick.
  ++myAckReceivedCount[commType];
  myLastTime[commType][MONITOR_CMD_RSP] = now();
  unlock("OvQCommMonitorData::addAckReceived()");
}

void OvQCommMonitorData::addHeartbeat(int commType)
{
  lock("OvQCommMonitorData::addHeartbeat()");
  myLastTime[commType][MONITOR_HEARTBEAT] = now();
  unlock("OvQCommMonitorData::addHeartbeat()");
}

// Rates each available channel by the age of its last stamp. With the initial limits of 1500 and
// 10000 and a stamp at 1000, the channel is Good up to 2499, Degraded from 2500 and Failed from
// 11000.
void OvQCommMonitorData::handleTimeout()
{
  lock("OvQCommMonitorData::handleTimeout()");
  // The time is read once, so all channels are judged at the same moment.
  qint64 current = now();
  bool changed = false;
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < 2; ++k) {
      if (myStatus[t][k] == STATUS_UNAVAILABLE)
        continue;
      qint64 elapsed = current - myLastTime[t][k];
      // A reference, so the assignments below write into the table.
      int &status = myStatus[t][k];
      if (elapsed < myDegradedTimeout[t][k]) {
        if (status == STATUS_GOOD)
          continue;
        // Only a recovery from Failed is logged; leaving Unknown or Degraded is not.
        if (status == STATUS_FAILED)
          qDebug("%sOvQCommMonitorData::handleTimeout() status[%s][%s] upgraded to good from failed.",
                 OvQ::getRobotLogPrefix(myRobotId), qPrintable(commTypeText(t)),
                 qPrintable(monitorTypeText(k)));
        status = STATUS_GOOD;
        changed = true;
      } else if (elapsed < myFailedTimeout[t][k]) {
        if (status != STATUS_DEGRADED) {
          status = STATUS_DEGRADED;
          changed = true;
        }
      } else if (status != STATUS_FAILED) {
        qDebug("%sOvQCommMonitorData::handleTimeout() status[%s][%s] downgraded to failed.",
               OvQ::getRobotLogPrefix(myRobotId), qPrintable(commTypeText(t)),
               qPrintable(monitorTypeText(k)));
        status = STATUS_FAILED;
        changed = true;
      }
    }
    // Must follow the loop above, which has just rated the channel by age: replies may be recent
    // and still too few. The share counts from the 11th request on. With a ratio of 0.8, 20 sent
    // and 15 answered give 0.75, and the channel drops to Degraded.
    if (t == COMM_UDP && myStatus[t][MONITOR_CMD_RSP] == STATUS_GOOD &&
        myAckSentCount[t] > UDP_RATIO_MIN_SENT) {
      double answered = (double) myAckReceivedCount[t] / (double) myAckSentCount[t];
      if (answered < myUdpAckRatio) {
        myStatus[t][MONITOR_CMD_RSP] = STATUS_DEGRADED;
        changed = true;
      }
    }
  }
  // The lock is released before notifying, and however many channels changed, observers get one
  // notice for the tick.
  unlock("OvQCommMonitorData::handleTimeout()");
  if (changed)
    internalNotifyDataChanged();
}

void OvQCommMonitorData::handlePausedChanged(bool isPaused)
{
  if (isPaused)
    pauseMonitoring();
  else
    resumeMonitoring();
}
