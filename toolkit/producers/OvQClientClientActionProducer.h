#ifndef OVQCLIENTCLIENTACTIONPRODUCER_H
#define OVQCLIENTCLIENTACTIONPRODUCER_H

#include "OvQClientActionProducer.h"
#include "OvQPacketHandlers.h"

class OvClientBase;
class OvNetPacket;

/// Subscribes to the server's "beep" and "requestClientScreenshot" notices,
/// those the server offers, and hands each to the client action data, which
/// acts on it on the GUI thread. The data is initialized as soon as it is
/// attached: the notices carry no state to wait for.
///
/// No interval, no pausing and no lock of its own: the data is attached
/// before the handlers are added and forgotten only after they are removed,
/// and the client base waits for a running handler when one is removed.
/// The handlers run on the connection's loop thread; everything else on
/// the GUI thread.
class OvQClientClientActionProducer : public OvQClientActionProducer
{
public:
  /// The client base is not owned.
  explicit OvQClientClientActionProducer(OvClientBase *client);
  ~OvQClientClientActionProducer() override;

  void setClientActionData(OvQClientActionData *clientActionData) override;
  void stopProduction() override;

  // Packet handlers, on the connection's loop thread.
  virtual void handleBeepPacket(OvNetPacket *packet);
  virtual void handleScreenshotPacket(OvNetPacket *packet);

protected:
  /// Length of the file name buffer.
  static constexpr int FILE_NAME_LENGTH = 512;

  OvClientBase *myClient;                           // not owned
  OvQClientActionData *myClientActionData = nullptr; // not owned
  OvQPacketHandlers myHandlers;
};

#endif // OVQCLIENTCLIENTACTIONPRODUCER_H
