#ifndef OVQCOMMMONITORDATA_H
#define OVQCOMMMONITORDATA_H

#include "OvQDataSubject.h"

#include <QRecursiveMutex>
#include <QString>

#include <functional>

class OvQCommMonitorProducer;
class QTimer;

/// Rates the quality of one robot connection. For TCP and for UDP it
/// watches the server's heartbeats and the answers to the client's own
/// acknowledgement requests; each of the four combinations has a status.
/// While monitoring runs, a timer on the GUI thread re-rates them ten times
/// a second from the time since each one's last packet, and downgrades the
/// UDP command/response status when too few UDP requests are answered.
///
/// Elapsed times come from a monotonic clock, so that changes of the time
/// of day (midnight, clock adjustments) never make a silent link look
/// alive. The producer records packets from a connection's loop thread;
/// everything is guarded by the subject's own lock.
class OvQCommMonitorData : public OvQDataSubject
{
  Q_OBJECT

public:
  enum CommType
  {
    COMM_TCP = 0,
    COMM_UDP = 1
  };
  enum MonitorType
  {
    MONITOR_HEARTBEAT = 0,
    MONITOR_CMD_RSP = 1
  };
  /// Ordered by severity: the worst status is the greatest value.
  enum Status
  {
    STATUS_UNKNOWN = 0,
    STATUS_UNAVAILABLE = 1,
    STATUS_GOOD = 2,
    STATUS_DEGRADED = 3,
    STATUS_FAILED = 4
  };

  /// Milliseconds from any fixed origin, never going back.
  using Clock = std::function<qint64()>;

  /// The producer is not owned. Without a clock the process's monotonic
  /// clock is used.
  OvQCommMonitorData(int robotId, OvQCommMonitorProducer *producer, Clock clock = Clock());
  ~OvQCommMonitorData() override;

  int robotId() const override;
  QRecursiveMutex *getMutex() override;
  /// Forgets the typed producer too, so that getCommMonitorProducer() never
  /// answers a producer that has stopped.
  void clearProducer() override;

  /// Display texts; the empty text for a value out of range.
  static QString commTypeText(int commType);
  static QString monitorTypeText(int monitorType);
  static QString statusText(int status);

  virtual OvQCommMonitorProducer *getCommMonitorProducer();
  virtual int getStatus(int commType, int monitorType);
  /// Milliseconds since the combination's last heartbeat or answer.
  virtual int getElapsedTime(int commType, int monitorType);
  virtual bool isPaused();
  /// Pauses the producer and the re-rating; the statuses stay.
  virtual void pauseMonitoring();
  /// Resumes the producer and re-rates from a reset every 100 ms.
  virtual void resumeMonitoring();
  /// Counts, times and statuses of every available channel start afresh.
  virtual void reset();
  /// Unavailable marks both statuses of the transport so until it is made
  /// available again, which makes them unknown.
  virtual void setTransportAvailable(int commType, bool isAvailable);
  /// The same for one channel: a heartbeat or an answer the server does not
  /// offer is never rated, so its silence is never taken for a failure.
  virtual void setChannelAvailable(int commType, int monitorType, bool isAvailable);
  virtual void setDegradedTimeout(int commType, int monitorType, int msecs);
  virtual void setFailedTimeout(int commType, int monitorType, int msecs);
  virtual void setAckInterval(int msecs);
  virtual void setHeartbeatInterval(int msecs);
  /// The least share (0 to 1) of UDP acknowledgement requests answered.
  virtual void setUdpAckRatio(double ratio);
  /// Whether any channel of the transport is rated.
  virtual bool isTransportAvailable(int commType);
  virtual int getDegradedTimeout(int commType, int monitorType);
  virtual int getFailedTimeout(int commType, int monitorType);
  virtual int getAckInterval();
  virtual int getHeartbeatInterval();
  virtual double getUdpAckRatio();
  virtual void addAckSent(int commType);
  virtual void addAckReceived(int commType);
  virtual void addHeartbeat(int commType);

public slots:
  /// Re-rates every combination; notifies when a status changed.
  virtual void handleTimeout();
  virtual void handlePausedChanged(bool isPaused);

protected:
  /// The clock's current reading.
  qint64 now() const;

  const int myRobotId;
  OvQCommMonitorProducer *myProducer;
  Clock myClock;
  // Everything below is guarded by myMutex.
  double myUdpAckRatio;
  int myDegradedTimeout[2][2];
  int myFailedTimeout[2][2];
  int myAckInterval;
  int myHeartbeatInterval;
  QTimer *myTimer;
  bool myIsPaused;
  int myAckSentCount[2];
  int myAckReceivedCount[2];
  qint64 myLastAckSentTime[2];
  qint64 myLastTime[2][2];
  int myStatus[2][2];
  QRecursiveMutex myMutex;
};

#endif // OVQCOMMMONITORDATA_H
