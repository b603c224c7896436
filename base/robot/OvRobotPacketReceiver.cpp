#include "OvRobotPacketReceiver.h"

#include <optional>

#include "OvDeviceConnection.h"
#include "OvLog.h"
#include "OvLogFileConnection.h"
#include "OvTime.h"

OvRobotPacketReceiver::OvRobotPacketReceiver(bool allocatePackets, std::uint8_t sync1, std::uint8_t sync2)
    : OvRobotPacketReceiver(nullptr, allocatePackets, sync1, sync2)
{
}

OvRobotPacketReceiver::OvRobotPacketReceiver(OvDeviceConnection *deviceConnection, bool allocatePackets,
                                             std::uint8_t sync1, std::uint8_t sync2)
    : myDeviceConnection(nullptr), myAllocatePackets(allocatePackets), myPacket(sync1, sync2),
      mySync1(sync1), mySync2(sync2)
{
  setDeviceConnection(deviceConnection);
}

void OvRobotPacketReceiver::setDeviceConnection(OvDeviceConnection *deviceConnection)
{
  myDeviceConnection = deviceConnection;
  myHeaderAt = 0;
  myHeaderEnd = 0;
  myLogFileConnection = dynamic_cast<OvLogFileConnection *>(deviceConnection) != nullptr;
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

  if (myLogFileConnection)
  {
    if (receiveLogPacket(packet) != nullptr)
      return packet;
    return giveUp();
  }

  enum State
  {
    SEEK_SYNC1,
    SEEK_SYNC2,
    READ_COUNT
  };
  State state = SEEK_SYNC1;
  // The clock is read only where time may have passed (reading it is a good
  // part of the cost of a packet). Without a wait the deadline is the call's
  // start, passed for every read; it is looked at only to end a search
  // through bytes that are no packet, and taken when that search begins.
  std::optional<OvTime> deadline;
  if (msWait > 0)
  {
    deadline.emplace();
    deadline->addMsec(msWait);
  }
  // When the last byte of a packet already begun came: stamped at its first
  // byte, and again after a read that may have waited or that followed
  // empty reads; a byte read at once keeps the stamp of the byte before it.
  std::optional<OvTime> lastByte;
  bool cameEmpty = false;
  // Whether the bytes of the read in hand came after a wait.
  bool timePassed = false;

  while (true)
  {
    if (myHeaderAt == myHeaderEnd)
    {
      const int left = deadline ? deadline->mSecTo() : 0;
      const unsigned int wait = left > 0 ? static_cast<unsigned int>(left) : 0;
      // A read asks for no more than the header still lacks: every byte it
      // gives is looked at before the search could end, and the data after
      // the count is read whole below. Nothing past the packet is taken.
      const int lacking = state == SEEK_SYNC1 ? 3 : state == SEEK_SYNC2 ? 2 : 1;
      const int got = myDeviceConnection->read(reinterpret_cast<char *>(myHeader),
                                               static_cast<unsigned int>(lacking), wait);
      if (got <= 0)
      {
        if (state == SEEK_SYNC1)
          return giveUp();
        // A packet begun is finished after the caller's wait, but a line that
        // falls silent between its sync bytes and its count ends it as it
        // would inside its data.
        if (lastByte->elapsedMsec() > INTER_BYTE_TIMEOUT_MS)
          return giveUp();
        cameEmpty = true;
        continue;
      }
      myHeaderAt = 0;
      myHeaderEnd = got < lacking ? got : lacking;
      timePassed = wait > 0 || cameEmpty;
      cameEmpty = false;
    }

    // The byte's place in the read that brought it, for its arrival time.
    const int index = myHeaderAt;
    const std::uint8_t value = myHeader[myHeaderAt++];
    switch (state)
    {
    case SEEK_SYNC1:
      if (value == mySync1)
      {
        packet->empty();
        packet->setLength(0);
        packet->uByteToBuf(value);
        packet->setTimeReceived(myDeviceConnection->getTimeRead(index));
        // A connection without arrival times gives the time of the call.
        if (myDeviceConnection->isTimeStamping())
          lastByte.emplace();
        else
          lastByte = packet->getTimeReceived();
        // Later bytes of the same read came with this one.
        timePassed = false;
        state = SEEK_SYNC2;
      }
      break;
    case SEEK_SYNC2:
      if (value == mySync2)
      {
        packet->uByteToBuf(value);
        if (timePassed)
          lastByte->setToNow();
        timePassed = false;
        state = READ_COUNT;
      }
      else
      {
        state = SEEK_SYNC1;
      }
      break;
    case READ_COUNT:
      packet->uByteToBuf(value);
      if (timePassed)
        lastByte->setToNow();
      timePassed = false;
      if (!readRemainder(packet, value, *lastByte))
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
    if (state == SEEK_SYNC1)
    {
      if (!deadline)
        deadline.emplace();
      // Bytes of the read not looked at yet wait for the next call.
      if (deadline->mSecTo() < 0)
        return giveUp();
    }
  }
}

bool OvRobotPacketReceiver::readRemainder(OvRobotPacket *packet, int count, const OvTime &countTime)
{
  char buffer[256];
  int received = 0;
  OvTime lastByte = countTime;
  while (received < count)
  {
    const int got = myDeviceConnection->read(buffer + received, static_cast<unsigned int>(count - received), 1);
    if (got > 0)
    {
      received += got;
      // Only a packet still missing bytes needs to know when these came.
      if (received < count)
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

OvRobotPacket *OvRobotPacketReceiver::receiveLogPacket(OvRobotPacket *packet)
{
  packet->empty();
  packet->setLength(0);
  packet->setTimeReceived(myDeviceConnection->getTimeRead(0));
  char buffer[255];
  const int got = myDeviceConnection->read(buffer, sizeof(buffer), 0);
  if (got <= 0)
    return nullptr;
  packet->dataToBuf(buffer, got);
  packet->resetRead();
  return packet;
}
