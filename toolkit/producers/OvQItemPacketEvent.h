#ifndef OVQITEMPACKETEVENT_H
#define OVQITEMPACKETEVENT_H

#include <QEvent>

#include <memory>

class OvNetPacket;

/// Carries a copy of a packet received on a connection's loop thread, with
/// a number that tells its receiver which kind of item the packet holds, to
/// an object on the GUI thread. The event owns its copy.
class OvQItemPacketEvent : public QEvent
{
public:
  /// The Qt type of the item packet event.
  static QEvent::Type eventType();

  /// Copies the packet (none for null).
  explicit OvQItemPacketEvent(const OvNetPacket *packet, int itemNumber = 0);
  ~OvQItemPacketEvent() override;

  OvQItemPacketEvent(const OvQItemPacketEvent &) = delete;
  OvQItemPacketEvent &operator=(const OvQItemPacketEvent &) = delete;

  /// The copy, null when none was given; owned by the event.
  OvNetPacket *getPacket() const;
  int getItemNumber() const;

private:
  std::unique_ptr<OvNetPacket> myPacket;
  int myItemNumber;
};

#endif // OVQITEMPACKETEVENT_H
