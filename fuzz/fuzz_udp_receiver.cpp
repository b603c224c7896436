// The UDP packet receiver over datagrams from a socket pair. The input is
// records: a flag byte, a length (2 bytes, low first) and that many bytes.
// A record with flag bit 0 goes out as it is; with it set, its first two
// bytes become the command of a well-formed packet holding the rest, so
// that good packets reach the handler too. Every packet handed over must lie
// within its datagram and carry a good checksum.

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverUdp.h"
#include "OvSocket.h"

namespace
{
size_t ourDatagramSize = 0;

void checkPacket(OvNetPacket *packet, struct sockaddr_in *)
{
  if (packet->getLength() > ourDatagramSize)
    fuzz::fail("fuzz_udp_receiver", "a packet longer than its datagram",
               std::to_string(ourDatagramSize), std::to_string(packet->getLength()));
  if (!packet->verifyCheckSum())
    fuzz::fail("fuzz_udp_receiver", "a packet with a bad checksum came through",
               "", "");
  char text[32];
  packet->bufToStr(text, sizeof(text));
  packet->bufToUByte4();
  packet->bufToDouble();
}

OvGlobalFunctor2<OvNetPacket *, struct sockaddr_in *> ourCheck(&checkPacket);
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds) != 0)
    return 0;
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  OvSocket socket;
  socket.adoptDescriptor(fds[0], true);

  OvNetPacketReceiverUdp receiver;
  receiver.setSocket(&socket);
  receiver.setProcessPacketCB(&ourCheck);

  fuzz::Input input(data, size);
  for (int count = 0; !input.empty() && count < 256; ++count)
  {
    const std::uint8_t flags = input.u8();
    std::string bytes = input.bytes(input.u16());
    if (flags & 1)
    {
      fuzz::Input fields(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                         bytes.size());
      fuzz::PacketRecord record;
      record.command = fields.u16();
      record.data = fields.rest();
      bytes = fuzz::wireBytes(record);
    }
    if (bytes.empty())
      continue;
    ourDatagramSize = bytes.size();
    if (send(fds[1], bytes.data(), bytes.size(), MSG_DONTWAIT) < 0)
      continue;
    if (!receiver.receivePacket())
      fuzz::fail("fuzz_udp_receiver", "reading a waiting datagram failed", "true",
                 "false");
  }
  close(fds[1]);
  return 0;
}
