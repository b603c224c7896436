/*
 * Gives the event a packet copy of its own, readable until the event is deleted, whatever becomes
 * of the sender's packet.
 */
#include "OvQItemPacketEvent.h"

#include "OvNetPacket.h"
#include "OvQEventTypes.h"

QEvent::Type OvQItemPacketEvent::eventType()
{
  return OvQEventTypes::type(OvQEventTypes::ITEM_PACKET_EVENT);
}

OvQItemPacketEvent::OvQItemPacketEvent(const OvNetPacket *packet, int itemNumber)
  : QEvent(eventType()),
    myPacket(packet != nullptr ? new OvNetPacket(*packet) : nullptr),
    myItemNumber(itemNumber)
{
}

// Defined here, where OvNetPacket is complete: the header only declares it, and deleting the copy
// needs its definition.
OvQItemPacketEvent::~OvQItemPacketEvent() = default;

OvNetPacket *OvQItemPacketEvent::getPacket() const
{
  return myPacket.get();
}

int OvQItemPacketEvent::getItemNumber() const
{
  return myItemNumber;
}
