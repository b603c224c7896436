// The TCP packet receiver over a byte stream from a socket pair. The first
// byte sets the size of the chunks the stream is written in, the second how
// the receiver is driven (bit 0: chunk by chunk with readPacket, so that
// packets arrive split anywhere; else readData over the whole stream); the
// rest is the stream. Every packet handed over must be whole and carry a good
// checksum.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverTcp.h"
#include "OvSocket.h"

namespace
{
void checkPacket(OvNetPacket *packet, bool tcp)
{
  if (!tcp)
    fuzz::fail("fuzz_tcp_receiver", "a packet came marked as not TCP", "1", "0");
  if (packet->getLength() > OvNetPacket::MAX_LENGTH ||
      packet->getLength() < OvNetPacket::HEADER_LENGTH + OvNetPacket::FOOTER_LENGTH)
    fuzz::fail("fuzz_tcp_receiver", "a packet of impossible length came through",
               "8..32000", std::to_string(packet->getLength()));
  if (!packet->verifyCheckSum())
    fuzz::fail("fuzz_tcp_receiver", "a packet with a bad checksum came through",
               "", "");
  // A handler reads fields until the data runs out.
  char text[64];
  while (packet->getReadLength() + packet->getFooterLength() < packet->getLength())
  {
    const std::uint16_t before = packet->getReadLength();
    packet->bufToStr(text, sizeof(text));
    packet->bufToUByte2();
    if (packet->getReadLength() == before)
      break;
  }
}

OvGlobalFunctor2<OvNetPacket *, bool> ourCheck(&checkPacket);
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const size_t chunk = 1 + input.u8() * 64;
  const std::uint8_t mode = input.u8();
  const std::string stream = input.rest();

  fuzz::SocketPair pair;
  if (!pair.ok())
    return 0;
  OvSocket socket;
  socket.adoptDescriptor(pair.nearEnd(), true);
  pair.releaseNear();
  socket.setNonBlock();

  OvNetPacketReceiverTcp receiver;
  receiver.setQuiet(true);
  receiver.setSocket(&socket);
  receiver.setProcessPacketCB(&ourCheck);

  bool alive = true;
  if (mode & 1)
  {
    // Chunk by chunk, a step of the state machine at a time, never waiting:
    // packets end up split anywhere.
    size_t written = 0;
    while (alive && written < stream.size())
    {
      written += pair.writeSome(stream.substr(written, chunk), 0);
      for (int i = 0; i < 4096 && alive; ++i)
      {
        const int ret = receiver.readPacket(0);
        alive = ret != OvNetPacketReceiverTcp::RET_CONN_CLOSED &&
                ret != OvNetPacketReceiverTcp::RET_FAILED_READ;
        if (ret == OvNetPacketReceiverTcp::RET_TIMED_OUT &&
            !receiver.hasBufferedData())
          break;
      }
    }
    pair.shutdownWrite();
    for (int i = 0; i < 100000 && alive; ++i)
    {
      const int ret = receiver.readPacket(0);
      alive = ret != OvNetPacketReceiverTcp::RET_CONN_CLOSED &&
              ret != OvNetPacketReceiverTcp::RET_FAILED_READ;
    }
  }
  else
  {
    // The whole stream, then the close: readData never has to wait within
    // a packet.
    if (pair.writeSome(stream, 0) < stream.size())
      return 0;
    pair.shutdownWrite();
    for (int i = 0; i < 8 && alive; ++i)
      alive = receiver.readData();
  }
  if (alive)
    fuzz::fail("fuzz_tcp_receiver", "the closed stream was not reported",
               "closed", "alive");
  return 0;
}
