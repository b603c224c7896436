#include "OvNetPacketReceiverUdp.h"

#include <errno.h>

#include <cstdio>
#include <cstring>

#include "OvLog.h"
#include "OvSocket.h"

OvNetPacketReceiverUdp::OvNetPacketReceiverUdp()
  : myProcessPacketCB(nullptr), mySocket(nullptr),
    myPacket(OvNetPacket::MAX_BUFFER_SIZE)
{
  // myBuff is left as it comes: a datagram is read only within the bytes
  // that arrived, and filling it would make 32 KB of every connection
  // resident for nothing.
  myPacket.setBuf(myBuff, BUFFER_SIZE);
}

OvNetPacketReceiverUdp::~OvNetPacketReceiverUdp() {}

bool OvNetPacketReceiverUdp::receivePacket()
{
  if (mySocket == nullptr)
  {
    OvLog::log(OvLog::Verbose, "NULL Udp Socket");
    return false;
  }

  while (true)
  {
    struct sockaddr_in sin;
    std::memset(&sin, 0, sizeof(sin));
    const int ret = mySocket->recvFrom(myBuff, BUFFER_SIZE, &sin);
    if (ret < 0)
    {
      const int err = errno;
      if (err == EAGAIN || err == EWOULDBLOCK)
        return true;
      OvLog::log(OvLog::Terse, "Failed on read UDP, error %d", err);
      OvLog::log(OvLog::Terse, "Failed on the udp read");
      return false;
    }
    if (ret == 0)
    {
      std::printf("Read 0 byte UDP packet\n");
      return true;
    }

    // Anyone can send us a datagram: its length field must describe a packet
    // that lies wholly within what arrived, or the checksum test would read
    // bytes that are not part of it.
    if (ret < 4)
    {
      OvLog::log(OvLog::Normal,
                 "OvNetPacketReceiverUdp::receivePacket: bad packet, datagram "
                 "of %d bytes is too short, dropped",
                 ret);
      continue;
    }
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(myBuff);
    const int length = bytes[2] | (bytes[3] << 8);
    if (length < OvNetPacket::HEADER_LENGTH + OvNetPacket::FOOTER_LENGTH ||
        length > ret)
    {
      OvLog::log(OvLog::Normal,
                 "OvNetPacketReceiverUdp::receivePacket: bad packet, length %d "
                 "in a datagram of %d bytes, dropped",
                 length, ret);
      continue;
    }
    if (length != ret)
      std::fprintf(stderr, "packet length %d not equal to udp packet length %d\n",
                   length, ret);

    myPacket.setBuf(myBuff, BUFFER_SIZE);
    myPacket.setLength(static_cast<std::uint16_t>(length));
    if (myPacket.verifyCheckSum())
    {
      myPacket.resetRead();
      if (myProcessPacketCB != nullptr)
      {
        myPacket.setPacketSource(OvNetPacket::UDP);
        myProcessPacketCB->invoke(&myPacket, &sin);
      }
    }
    else
    {
      myPacket.resetRead();
      OvLog::log(OvLog::Normal,
                 "OvNetPacketReceiverUdp::receivePacket: bad packet, bad "
                 "checksum on packet %d",
                 myPacket.getCommand());
    }
  }
}
