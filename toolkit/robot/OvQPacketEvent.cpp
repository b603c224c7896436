/*
 * Carries a private copy of a network packet through the Qt event queue, with a number to tell
 * kinds of packet apart.
 */
#include "OvQPacketEvent.h"

#include "OvNetPacket.h"
#include "OvQEventTypes.h"

QEvent::Type OvQPacketEvent::eventType()
{
  return OvQEventTypes::type(OvQEventTypes::PACKET_EVENT);
}

OvQPacketEvent::OvQPacketEvent(const OvNetPacket *packet) : OvQPacketEvent(0, packet)
{
}

// A null packet is allowed and stays null, so receivers must test getPacket().
OvQPacketEvent::OvQPacketEvent(int kind, const OvNetPacket *packet)
  : QEvent(eventType()), myKind(kind),
    myPacket(packet != nullptr ? new OvNetPacket(*packet) : nullptr)
{
}

OvQPacketEvent::~OvQPacketEvent()
{
  // The copy goes before the event's own part.
  myPacket.reset();
}

// The event keeps ownership; the pointer ends with it.
OvNetPacket *OvQPacketEvent::getPacket() const
{
  return myPacket.get();
}

int OvQPacketEvent::getKind() const
{
  return myKind;
}
