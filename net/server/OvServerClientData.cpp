#include "OvServerClientData.h"

#include <algorithm>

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

bool OvServerClientData::isDue(const OvTime &now) const
{
  return myLastSent.msecUntil(now) >= myMSec;
}

void OvServerClientData::advanceLastSent(const OvTime &now)
{
  const long long elapsed = myLastSent.msecUntil(now);
  if (myMSec <= 0 || elapsed < 0)
  {
    myLastSent = now;
    return;
  }
  myLastSent.addMsec(static_cast<long>(elapsed / myMSec * myMSec));
  // An answer that came late makes up at most a twenty-fifth of a period (at
  // least 1 ms) on the next one; later ones move the phase instead, so two
  // answers are never closer than that short of a period.
  const int slack = std::max(1, myMSec / 25);
  const long long late = myLastSent.msecUntil(now);
  if (late > slack)
    myLastSent.addMsec(static_cast<long>(late - slack));
}
