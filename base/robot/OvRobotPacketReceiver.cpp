#include "OvRobotPacketReceiver.h"

#include "OvDeviceConnection.h"
#include "OvLog.h"
#include "OvTime.h"

OvRobotPacketReceiver::OvRobotPacketReceiver(bool allocatePackets, std::uint8_t sync1, std::uint8_t sync2)
    : OvRobotPacketReceiver(nullptr, allocatePackets, sync1, sync2)
{
}

OvRobotPacketReceiver::OvRobotPacketReceiver(OvDeviceConnection *deviceConnection, bool allocatePackets,
                                             std::uint8_t sync1, std::uint8_t sync2)
    : myDeviceConnection(deviceConnection), myAllocatePackets(allocatePackets), myPacket(sync1, sync2),
      mySync1(sync1), mySync2(sync2)
{
}

OvRobotPacketReceiver::~OvRobotPacketReceiver() = default;

OvRobotPacket *OvRobotPacketReceiver::receivePacket(unsigned int msWait)
{
  if (myDeviceConnection == nullptr || myDeviceConnection->getStatus() != OvDeviceConnection::OPEN)
    return nullptr;
  OvRobotPacket *packet = myAllocatePackets ? new OvRobotPacket(mySync1, mySync2) : &myPacket;
  auto giveUp = [this, packet]() -> OvRobotPacket * {
    if (myAllocatePackets)
      delete packet;
    return nullptr;
  };

  enum State
  {
    SEEK_SYNC1,
    SEEK_SYNC2,
    READ_COUNT
  };
  State state = SEEK_SYNC1;
  OvTime deadline;
  deadline.addMsec(msWait);
  // Restarted by every byte of a packet already begun.
  OvTime lastByte;

  while (true)
  {
    const int left = deadline.mSecTo();
    char byte = 0;
    const int got = myDeviceConnection->read(&byte, 1, left > 0 ? static_cast<unsigned int>(left) : 0);
    if (got <= 0)
    {
      if (state == SEEK_SYNC1)
        return giveUp();
      // A packet begun is finished after the caller's wait, but a line that
      // falls silent between its sync bytes and its count ends it as it
      // would inside its data.
      if (lastByte.elapsedMsec() > INTER_BYTE_TIMEOUT_MS)
        return giveUp();
    }
    else
    {
      const std::uint8_t value = static_cast<std::uint8_t>(byte);
      switch (state)
      {
      case SEEK_SYNC1:
        if (value == mySync1)
        {
          packet->empty();
          packet->setLength(0);
          packet->uByteToBuf(value);
          packet->setTimeReceived(myDeviceConnection->getTimeRead(0));
          lastByte.setToNow();
          state = SEEK_SYNC2;
        }
        break;
      case SEEK_SYNC2:
        if (value == mySync2)
        {
          packet->uByteToBuf(value);
          lastByte.setToNow();
          state = READ_COUNT;
        }
        else
        {
          state = SEEK_SYNC1;
        }
        break;
      case READ_COUNT:
        packet->uByteToBuf(value);
        if (!readRemainder(packet, value))
          return giveUp();
        if (packet->verifyCheckSum())
        {
          packet->resetRead();
          return packet;
        }
        OvLog::log(OvLog::Normal, "OvRobotPacketReceiver::receivePacket: bad packet, bad checksum");
        state = SEEK_SYNC1;
        break;
      }
    }
    if (state == SEEK_SYNC1 && deadline.mSecTo() < 0)
      return giveUp();
  }
}

bool OvRobotPacketReceiver::readRemainder(OvRobotPacket *packet, int count)
{
  char buffer[256];
  int received = 0;
  OvTime lastByte;
  while (received < count)
  {
    const int got = myDeviceConnection->read(buffer + received, static_cast<unsigned int>(count - received), 1);
    if (got > 0)
    {
      received += got;
      lastByte.setToNow();
    }
    else if (lastByte.elapsedMsec() > INTER_BYTE_TIMEOUT_MS)
    {
      return false;
    }
  }
  if (count > 0)
    packet->dataToBuf(buffer, count);
  return true;
}
