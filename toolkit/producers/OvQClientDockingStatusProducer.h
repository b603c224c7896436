#ifndef OVQCLIENTDOCKINGSTATUSPRODUCER_H
#define OVQCLIENTDOCKINGSTATUSPRODUCER_H

#include "OvQDockingStatusProducer.h"
#include "OvQPacketHandlers.h"

class OvClientBase;
class OvNetPacket;

/// Fills a robot's docking status from the server's "dockInfo" packets: the
/// docking state, whether the robot will shut down unless it reaches its
/// dock, and the seconds left before it does.
///
/// "dockInfo" is requested at the interval of the "dockData" preference; an
/// interval below 1 ms leaves it unrequested, and the docking status then
/// counts as initialized at once. The producer never pauses.
///
/// The data setter, restartProduction() and stopProduction() run on the GUI
/// thread, the packet handler on the connection's loop thread; the
/// producer's lock guards the subject and the initialized flag and is never
/// held while the client base is called.
class OvQClientDockingStatusProducer : public OvQDockingStatusProducer
{
public:
  /// The client base is not owned.
  explicit OvQClientDockingStatusProducer(OvClientBase *client);
  ~OvQClientDockingStatusProducer() override;

  /// The request this producer reads: "dockInfo".
  static const char *getPacketName();

  void restartProduction() override;
  void stopProduction() override;

  void setDockingStatusData(OvQDockingStatusData *dockingStatusData) override;
  /// One "dockInfo" packet: unsigned 8-bit state, unsigned 8-bit shutdown
  /// pending, and, when bytes remain, unsigned 16-bit seconds to shutdown.
  virtual void handleUpdatePacket(OvNetPacket *packet);

protected:
  OvClientBase *myClient;
  OvQDockingStatusData *myDockingStatusData;
  bool myIsInit;
  OvQPacketHandlers myHandlers;
};

#endif // OVQCLIENTDOCKINGSTATUSPRODUCER_H
