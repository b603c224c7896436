#ifndef OVQCLIENTROBOTSTATUSPRODUCER_H
#define OVQCLIENTROBOTSTATUSPRODUCER_H

#include "OvQPacketHandlers.h"
#include "OvQRobotStatusProducer.h"
#include "OvQRobotStatusData.h"

#include <QString>

#include <map>
#include <string>

class OvClientBase;
class OvNetPacket;

/// Fills a robot's status data from one server request per status type
/// (safe drive, wait and pause, path planner status, goal name, motors,
/// localization, auto-dock, delivery, busy mode, pending idle processing and
/// map changes in progress), and from the server's replies to the three
/// delivery commands.
///
/// Each type is started either periodically, at the request interval of its
/// own type key (an interval below 1 ms leaves it unrequested), or as a
/// broadcast that the server sends on change; the busy, idle and map change
/// types are also asked for once. A type the server does not offer is
/// marked unavailable on the data and never requested. The data becomes
/// initialized once every offered type among indexes 0 to 8 has reported at
/// least once or was left unrequested. The producer never pauses.
///
/// The data setter, restartProduction(), stopProduction() and the start
/// operations run on the GUI thread and never hold the producer's lock while
/// they call the client base; the packet handlers run on the connection's
/// loop thread under the producer's lock. The lock order is producer, then
/// data.
class OvQClientRobotStatusProducer : public OvQRobotStatusProducer
{
public:
  /// The client base is not owned.
  explicit OvQClientRobotStatusProducer(OvClientBase *client);
  ~OvQClientRobotStatusProducer() override;

  /// The request name of a status type key; empty for a key that is none.
  /// Any thread.
  static QString getPacketName(const QString &key);

  void restartProduction() override;
  void stopProduction() override;

  void setRobotStatusData(OvQRobotStatusData *statusData) override;

  virtual void handleSafeDrivePacket(OvNetPacket *packet);
  virtual void handleWaitStatePacket(OvNetPacket *packet);
  virtual void handlePauseStatePacket(OvNetPacket *packet);
  virtual void handlePathPlannerStatusPacket(OvNetPacket *packet);
  virtual void handleGoalNamePacket(OvNetPacket *packet);
  virtual void handleMotorsPacket(OvNetPacket *packet);
  virtual void handleLocStatePacket(OvNetPacket *packet);
  virtual void handleAutoDockPacket(OvNetPacket *packet);
  virtual void handleDeliveryStatePacket(OvNetPacket *packet);
  virtual void handleDeliveryCompletePacket(OvNetPacket *packet);
  virtual void handleCallToDeliverPacket(OvNetPacket *packet);
  virtual void handleChangeDeliveryPacket(OvNetPacket *packet);
  virtual void handleCancelDeliveryPacket(OvNetPacket *packet);
  virtual void handleModeBusyPacket(OvNetPacket *packet);
  virtual void handleIdleProcessingPendingPacket(OvNetPacket *packet);
  virtual void handleMapChangeInProgressPacket(OvNetPacket *packet);

protected:
  /// Starts every status type in the order of the type table, then the
  /// delivery command replies (not when restarting).
  virtual void startProduction(bool isRestart);
  /// Records whether the server offers the type (not when restarting) and
  /// requests it at its interval when that is 1 ms or more.
  virtual void startPeriodicProduction(int index, const QString &typeKey, bool isRestart);
  /// Records whether the server offers the type (not when restarting),
  /// asks for it once when isAskOnce, and has the server send it on change.
  virtual void startBroadcastProduction(int index, const QString &typeKey, bool isRestart,
                                        bool isAskOnce);
  /// The common first steps of both: records whether the server offers the
  /// type (not when restarting) and finds its request name and handler.
  /// True, with the producer locked, when the type is to be requested.
  bool beginProduction(int index, const QString &typeKey, bool isRestart, const char *caller,
                       QByteArray *name);
  /// Stops the type's request when restarting, else adds its handler.
  void stopOrAttach(const QByteArray &name, bool isRestart);
  /// Notes the first report of a type and sets the data initialized once
  /// every offered type has reported. Called with the lock held.
  virtual void markStatusReceived(int index);
  /// The status byte of the server's reply to a delivery command.
  virtual void handleDeliveryRequestStatusPacket(int commandId, OvNetPacket *packet);
  /// Adds the reply handler of a delivery command under the request name
  /// the robot's commander sends it with, when the commander offers it.
  virtual void addCommandHandler(int commandId);

  /// Locks and checks the packet and the data; false (unlocked again) when
  /// either is missing.
  bool beginHandling(OvNetPacket *packet);
  /// After a handler has read its fields: true when the packet lacked one
  /// of them, which is logged and the lock released; the handler then
  /// returns without storing anything.
  bool dropIfCutShort(OvNetPacket *packet, const char *where);

  OvClientBase *myClient;
  OvQRobotStatusData *myStatusData;
  bool myIsInit;
  int myRobotId;
  /// The handlers of the status types, one per request name.
  OvQPacketHandlers myTypeHandlers;
  /// The handlers of the delivery command replies, made when added.
  OvQPacketHandlers myCommandHandlers;
  /// Command id -> the request name its reply handler was added under.
  std::map<int, std::string> myCmdToPacketNameMap;
  /// Whether each status type has reported (or was left unrequested).
  bool myReceived[OvQRobotStatusData::STATUS_TYPE_COUNT];
};

#endif // OVQCLIENTROBOTSTATUSPRODUCER_H
