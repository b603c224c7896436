#ifndef OVQCLIENTMAPPINGSTATUSPRODUCER_H
#define OVQCLIENTMAPPINGSTATUSPRODUCER_H

#include "OvQMappingStatusProducer.h"
#include "OvQPacketHandlers.h"

class OvClientBase;
class OvNetPacket;

/// Fills a robot's mapping status: whether the robot records a scan for a
/// new map and the scan's name ("mappingStatus"), and the outcome of the
/// last request to start or to stop a scan ("mappingStart", "mappingEnd",
/// which the server sends only as replies to those commands).
///
/// "mappingStatus" is requested at the interval of the "mappingData"
/// preference, -1 asking the server to send it on change; an interval of 0
/// (or below -1) leaves it unrequested, and the mapping status then counts
/// as initialized at once. The producer never pauses.
///
/// The data setter, restartProduction() and stopProduction() run on the GUI
/// thread, the packet handlers on the connection's loop thread; the
/// producer's lock guards the subject and the initialized flag and is never
/// held while the client base is called.
class OvQClientMappingStatusProducer : public OvQMappingStatusProducer
{
public:
  /// The client base is not owned.
  explicit OvQClientMappingStatusProducer(OvClientBase *client);
  ~OvQClientMappingStatusProducer() override;

  /// The request this producer reads: "mappingStatus".
  static const char *getPacketName();

  void restartProduction() override;
  void stopProduction() override;

  void setMappingStatusData(OvQMappingStatusData *mappingData) override;
  /// One zero-terminated string: the scan's name, empty when not mapping.
  virtual void handleMappingStatusPacket(OvNetPacket *packet);
  /// One signed 8-bit status, 0 to 2; other values are ignored.
  virtual void handleMappingStartPacket(OvNetPacket *packet);
  virtual void handleMappingEndPacket(OvNetPacket *packet);

protected:
  /// Reads the status byte of a start or end reply; -1 when the packet is
  /// to be dropped (where names the handler in the log line of a packet
  /// cut short). Called with the lock held.
  int readReplyStatus(OvNetPacket *packet, const char *where);

  OvClientBase *myClient;
  OvQMappingStatusData *myMappingStatusData;
  bool myIsInit;
  OvQPacketHandlers myHandlers;
};

#endif // OVQCLIENTMAPPINGSTATUSPRODUCER_H
