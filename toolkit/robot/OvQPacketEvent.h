#ifndef OVQPACKETEVENT_H
#define OVQPACKETEVENT_H

#include <QEvent>

#include <memory>

class OvNetPacket;

/// Carries a copy of a packet received on a connection's loop thread to an
/// object on the GUI thread, which handles it there, with a kind number that
/// tells the receiver which of its packets it is. The event owns its copy;
/// the copy goes with the event.
class OvQPacketEvent : public QEvent
{
public:
  /// The Qt type of the packet event.
  static QEvent::Type eventType();

  /// Copies the packet (none for null); the kind is 0.
  explicit OvQPacketEvent(const OvNetPacket *packet);
  /// Copies the packet (none for null) and keeps the kind.
  OvQPacketEvent(int kind, const OvNetPacket *packet);
  ~OvQPacketEvent() override;

  OvQPacketEvent(const OvQPacketEvent &) = delete;
  OvQPacketEvent &operator=(const OvQPacketEvent &) = delete;

  /// The copy, null when none was given; owned by the event.
  OvNetPacket *getPacket() const;
  int getKind() const;

private:
  int myKind;
  std::unique_ptr<OvNetPacket> myPacket;
};

#endif // OVQPACKETEVENT_H
