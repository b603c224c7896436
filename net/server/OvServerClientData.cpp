#include "OvServerClientData.h"

OvServerClientData::OvServerClientData(OvServerData *serverData, int mSec,
                                       OvNetPacket *packet)
  : myServerData(serverData),
    myMSec(mSec),
    myLastSent(),
    myPacket(OvNetPacket::MAX_BUFFER_SIZE),
    myReadLength(0)
{
  setPacket(packet);
}

OvServerClientData::~OvServerClientData() {}

OvNetPacket *OvServerClientData::getPacket()
{
  // Each answer reads the request's own arguments from their start.
  myPacket.setReadLength(myReadLength);
  myPacket.resetValid();
  return &myPacket;
}

void OvServerClientData::setPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  myPacket.duplicatePacket(packet);
  myReadLength = packet->getReadLength();
}
