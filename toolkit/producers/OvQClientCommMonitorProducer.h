#ifndef OVQCLIENTCOMMMONITORPRODUCER_H
#define OVQCLIENTCOMMMONITORPRODUCER_H

#include "OvQCommMonitorProducer.h"
#include "OvQPacketHandlers.h"

#include <chrono>
#include <memory>

class OvClientBase;
class OvFunctor;
class OvNetPacket;
class OvQClientRobotUserPrefs;
class QEvent;

/// Measures the quality of one robot connection for its communication
/// monitor. It subscribes to the server's heartbeats over TCP and UDP and,
/// every acknowledgement period (the request interval of
/// "commMonitorData"), sends the acknowledgement requests that the server
/// answers over TCP and UDP; it stamps each heartbeat, request and answer
/// on the monitor, and gives the monitor the thresholds of the robot's
/// client preferences, raised to what the heartbeat interval and the
/// acknowledgement period allow.
///
/// A period of 0 or less switches the heartbeat subscription and the
/// acknowledgements off. A server that sends to this client over TCP only
/// gets no UDP request, and the monitor's UDP channels stay unavailable;
/// so does each heartbeat or acknowledgement request the server does not
/// list: it is never asked for, and its channel stays unavailable.
///
/// The packet handlers and the acknowledgement check run on the
/// connection's loop thread (the check after every pass of the loop); the
/// rest runs on the GUI thread, where pausedChanged() is emitted from an
/// event posted at each pause and resume.
class OvQClientCommMonitorProducer : public OvQCommMonitorProducer
{
  Q_OBJECT

public:
  /// Emit-signal id of pausedChanged().
  static constexpr int EMIT_PAUSED_CHANGED = 79405;

  /// The client is not owned; a null one is reported and nothing is ever
  /// requested.
  explicit OvQClientCommMonitorProducer(OvClientBase *client);
  ~OvQClientCommMonitorProducer() override;

  void setCommMonitorData(OvQCommMonitorData *commMonitorData) override;
  void restartProduction() override;
  /// Each call stops the heartbeats, takes the acknowledgement check off
  /// the loop and announces the pause, even when already paused.
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPausable() const override;
  bool isPaused() const override;

  /// The acknowledgement period in use, in ms.
  int getAckInterval() const;

public slots:
  /// Hands the preferences' thresholds and ratio to the monitor.
  virtual void handlePrefsChanged();

public:
  // Packet handlers, on the connection's loop thread.
  virtual void handleHeartbeatIntervalPacket(OvNetPacket *packet);
  virtual void handleHeartbeatTcpPacket(OvNetPacket *packet);
  virtual void handleHeartbeatUdpPacket(OvNetPacket *packet);
  virtual void handleAckCommTcpPacket(OvNetPacket *packet);
  virtual void handleAckCommUdpPacket(OvNetPacket *packet);
  /// Sends the acknowledgement requests when the period has passed; run
  /// after every pass of the connection's loop.
  virtual void handleClientCycle();

protected:
  void customEvent(QEvent *event) override;

  /// Subscribes to the heartbeats the server lists, over UDP too unless
  /// tcpOnly.
  void requestHeartbeats(bool tcpOnly);
  void stopHeartbeats(bool tcpOnly);
  void noteHeartbeat(OvNetPacket *packet, int commType);
  void noteAckReceived(OvNetPacket *packet, int commType);
  void postPausedChanged();

  OvClientBase *myClient;
  OvQCommMonitorData *myCommMonitorData = nullptr;
  /// The robot's client preferences; not owned.
  OvQClientRobotUserPrefs *myClientPrefs = nullptr;
  bool myIsInit = false;
  bool myIsPaused = false;
  int myAckInterval = 0;
  std::chrono::steady_clock::time_point myLastAckTime;
  OvQPacketHandlers myHandlers;
  std::unique_ptr<OvFunctor> myCycleCB;
};

#endif // OVQCLIENTCOMMMONITORPRODUCER_H
