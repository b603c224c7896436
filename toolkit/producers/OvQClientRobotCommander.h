#ifndef OVQCLIENTROBOTCOMMANDER_H
#define OVQCLIENTROBOTCOMMANDER_H

#include "OvQRobotCommander.h"

#include <QString>

#include <initializer_list>
#include <memory>

class OvClientBase;
class OvNetPacket;
class QEvent;
class QVariant;

/// The commander of a robot reached over the network.
///
/// It holds the system's command table: which server request (and which
/// second request) serves each command id. A command is available when the
/// server lists its request (and its second request); availability is
/// learnt once, when the commander is made. Each send writes the command's
/// arguments field by field into a fresh packet and hands it to the client
/// base once; a request the server did not list, or one the client base
/// refuses, is not reported as sent and the send answers false. Camera
/// commands are looked up per camera in the robot's camera collection;
/// custom commands go out under their own names.
///
/// The commander also follows the server's modes: it learns once which mode
/// each command belongs to ("getModeDataList") and keeps asking for the
/// current mode ("getModeInfo") while its robot is the current robot. While
/// the current mode is locked and will not unlock on request, every command
/// of another mode is disabled; each change is announced with
/// commandEnabledChanged on the GUI thread.
///
/// Sends may come from any thread. The tables, the tracing flag and the
/// ratio-drive memory are guarded by the commander's recursive lock, which
/// is never held while calling the client base.
class OvQClientRobotCommander : public OvQRobotCommander
{
  Q_OBJECT

public:
  /// Packet event kinds of the two mode replies.
  static constexpr int MODE_DATA_LIST_KIND = 1;
  static constexpr int MODE_INFO_KIND = 2;
  /// Mode-info events that may wait for the GUI thread at once; beyond
  /// them only the newest reply is held back.
  static constexpr int MAX_MODE_INFO_IN_FLIGHT = 5;
  /// Milliseconds between two "getModeInfo" replies while polling.
  static constexpr int MODE_INFO_INTERVAL = 100;

  /// The client is not owned. The name (the server's host text) heads every
  /// trace line.
  OvQClientRobotCommander(int robotId, const QString &name, OvClientBase *client);
  ~OvQClientRobotCommander() override;

  using OvQRobotCommander::sendCameraCommand;
  using OvQRobotCommander::sendCommand;

  bool isCommandAvailable(int commandId) override;
  bool isCommandEnabled(int commandId) override;
  bool isCameraCommandAvailable(int commandId, const QString &cameraName) override;

  bool sendCommand(int commandId) override;
  bool sendCommand(int commandId, const QString &text) override;
  bool sendCommand(int commandId, const QString &text, const QString &text2) override;
  bool sendCommand(int commandId, const QString &text, const QString &text2, int value) override;
  bool sendCommand(int commandId, const QString &text, const QString &text2, int value,
                   int value2) override;
  bool sendCommand(int commandId, const QString &text, int value) override;
  bool sendCommand(int commandId, bool isOn) override;
  bool sendCommand(int commandId, int value, int value2) override;
  bool sendCommand(int commandId, int value, int value2, int value3) override;
  bool sendCommand(int commandId, double value, double value2, double value3,
                   double value4) override;
  bool sendCameraCommand(int commandId, const QString &cameraName) override;
  /// Takes ownership of x and y (either may be null).
  bool sendCameraCommand(int commandId, const QString &cameraName, const QString &mode,
                         QVariant *x, QVariant *y) override;
  bool sendCameraCommand(int commandId, const QString &cameraName, double pan, double tilt,
                         double zoom) override;
  /// A custom command, sent under its own name.
  bool sendCommand(const QString &customName) override;
  bool sendCommand(const QString &customName, const QString &param) override;

  /// Removes the handlers from the client base and forgets the client;
  /// every later send answers false.
  void destroy() override;

  virtual bool isTraceCommands();

  /// The request that the camera announced for the command; empty when it
  /// has none. isPlainForm (when given) is set to false when the request
  /// takes whole values (a key ending in "Int"), else true.
  virtual QString findCameraPacketName(int commandId, const QString &cameraName,
                                       bool *isPlainForm = nullptr);
  /// Loop thread: hand a copy of the mode replies to the GUI thread.
  virtual void handleModeDataListPacket(OvNetPacket *packet);
  virtual void handleModeInfoPacket(OvNetPacket *packet);
  /// Loop thread: the reply to "setMOTD" completes SET_MOTD.
  virtual void handleSetMotdReply(OvNetPacket *packet);
  /// Posts commandComplete: success when the reply is there and its first
  /// byte is 0.
  virtual void postCommandComplete(int commandId, OvNetPacket *reply);
  /// GUI thread, under the lock.
  virtual void unpackModeDataListPacket(OvNetPacket *packet);
  virtual void unpackModeInfoPacket(OvNetPacket *packet);

  void setPacketName(int commandId, const QString &requestName);
  void setSecondPacketName(int commandId, const QString &requestName);
  /// Empty when the command has none.
  QString getPacketName(int commandId);
  QString getSecondPacketName(int commandId);
  /// The lowest id whose request is the name, else the lowest id whose
  /// second request is; -1 when none.
  int findCommandId(const QString &requestName);

  /// Whether the repeating "getModeInfo" request is on, and whether it
  /// stays on whatever robot is current.
  bool isPolling();
  bool isAlwaysPolling();

public slots:
  virtual void setTraceCommands(bool isTrace);
  /// Starts the mode polling when the robot becomes current, stops it when
  /// another does (not for a central server, which always polls).
  virtual void handleCurrentRobotIdChanged(int robotId);

protected:
  void customEvent(QEvent *event) override;

  OvClientBase *myClient;
  const QString myName;
  bool myIsPolling;
  bool myIsAlwaysPolling;

private:
  struct Impl;

  /// The request of the id when the form accepts it and the client is
  /// there; empty otherwise (with the assertion for a missing client).
  QString acceptedRequest(int commandId, std::initializer_list<int> acceptedIds, bool *hasClient);
  /// Hands the packet to the client base once under the name; false when
  /// the payload did not fit the packet, the server did not list the name
  /// or the client base refused it.
  bool sendRequest(const QString &requestName, OvNetPacket *packet, bool isQuiet = false);
  /// Both requests of a two-request command are listed.
  bool isListed(const QString &requestName, const QString &secondName = QString());
  void logStatus(const QString &text);
  void setUpModes();
  void startPolling();

  std::unique_ptr<Impl> myImpl;
};

#endif // OVQCLIENTROBOTCOMMANDER_H
