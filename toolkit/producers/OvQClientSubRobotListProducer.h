#ifndef OVQCLIENTSUBROBOTLISTPRODUCER_H
#define OVQCLIENTSUBROBOTLISTPRODUCER_H

#include "OvQPacketHandlers.h"
#include "OvQSubRobotListProducer.h"

#include <QString>

#include <string>

class OvClientBase;
class OvNetPacket;
class OvQRobotServerInfo;

/// Keeps a central server's sub-robot list up to date: the full list once
/// ("clientList"), each robot added or removed later ("clientAdded",
/// "clientRemoved") and, where the server offers "getClientMapNames", the
/// map each robot uses (the list once, then "clientMapUpdated"). The list is
/// initialized once the robot list and, when offered, the end of the map
/// name list have arrived.
///
/// A robot entry whose host is empty stands for the central server's own
/// host, the default host name given to the constructor.
///
/// Threads: every handler runs on the central server's loop thread and
/// holds the producer's lock while it reads the packet and calls the list
/// (producer, then subject); the list posts its own signals to the GUI
/// thread. setSubRobotListData() and stopProduction() run on the GUI thread
/// and never hold the lock while they call the client base.
class OvQClientSubRobotListProducer : public OvQSubRobotListProducer
{
public:
  /// The kinds of data that make the list initialized.
  enum DataType
  {
    DATA_ROBOT_LIST = 0,
    DATA_MAP_NAMES = 1,
    DATA_COUNT = 2
  };

  /// The request that tells whether the server has robots behind it:
  /// "clientList".
  static const char *getPacketName();

  /// The client base is not owned.
  OvQClientSubRobotListProducer(const QString &defaultHostName, OvClientBase *client);
  ~OvQClientSubRobotListProducer() override;

  void stopProduction() override;
  void setSubRobotListData(OvQSubRobotListData *subRobotListData) override;

  // Packet handlers, on the connection's loop thread.
  virtual void handleRobotListPacket(OvNetPacket *packet);
  virtual void handleRobotAddedPacket(OvNetPacket *packet);
  virtual void handleRobotRemovedPacket(OvNetPacket *packet);
  virtual void handleMapNamesPacket(OvNetPacket *packet);
  virtual void handleMapUpdatedPacket(OvNetPacket *packet);

  /// Reads one robot entry (host, port, name, flags, address) into the
  /// server info; false when the packet ran out.
  virtual bool readRobotInfo(OvNetPacket *packet, OvQRobotServerInfo &serverInfo);
  /// Reads one map name entry (robot name, map name) and stores it in the
  /// list; false when the packet ran out or there is no list.
  virtual bool readMapName(OvNetPacket *packet);

protected:
  /// Length of the text buffer.
  static constexpr int TEXT_LENGTH = 512;

  /// The shared part of the add and remove handlers.
  void handleRobotChange(OvNetPacket *packet, bool isAdded);
  /// Records one kind as received and initializes the list once every
  /// expected kind is; under the lock.
  void markReceived(int dataType);
  /// The robot log prefix of the attached list; "" without one.
  const char *logPrefix() const;

  const std::string myDefaultHostName;
  OvClientBase *const myClient; // not owned
  OvQPacketHandlers myHandlers;

  // Guarded by the producer's lock.
  OvQSubRobotListData *mySubRobotListData = nullptr; // not owned
  bool myIsInit = false;
  bool myIsExpected[DATA_COUNT] = {false, false};
  bool myIsReceived[DATA_COUNT] = {false, false};
  char myTextBuffer[TEXT_LENGTH];
};

#endif // OVQCLIENTSUBROBOTLISTPRODUCER_H
