// The client's handshake and data list, fed as a server's bytes. The client
// connects over one end of a socket pair; the input is packet records (see
// FuzzSupport.h) that go to it as well-formed packets from the other end,
// which then closes. Once connected the client registers handlers for a few
// item names and requests them, as a toolkit would. Replies are drained and
// dropped.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvSocket.h"

namespace
{
/// Reads the fields a producer would read from a data packet.
class ReadingHandler : public OvFunctor1<OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvNetPacket *packet) override
  {
    char text[256];
    packet->bufToStr(text, sizeof(text));
    packet->bufToByte4();
    packet->bufToDouble();
    packet->bufToUByte2();
  }
};

const char *const NAMES[] = {"alpha", "beta", "gamma"};

bool stillConnecting(int state)
{
  return state == OvClientBase::STATE_OPENED_SOCKET ||
         state == OvClientBase::STATE_EXCHANGED_INTROS ||
         state == OvClientBase::STATE_WAITING_LIST;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  std::string wire;
  for (const fuzz::PacketRecord &record : fuzz::packetRecords(input, 512))
    wire += fuzz::wireBytes(record);

  fuzz::SocketPair pair;
  if (!pair.ok())
    return 0;
  OvSocket socket;
  socket.adoptDescriptor(pair.nearEnd(), true);
  pair.releaseNear();

  ReadingHandler handler;
  OvClientBase client;
  // No time-outs: the loop below ends when the bytes are used up.
  client.setConnectTimeout(0);
  if (client.startConnect("localhost", 7272, true, "guest", "secret",
                          &socket) != OvClientBase::NON_BLOCKING_CONTINUE)
    return 0;
  // Nothing goes out over UDP, so no datagram leaves this process.
  client.setTcpOnlyToServer();

  size_t written = 0;
  bool closed = false;
  bool connecting = true;
  bool subscribed = false;
  for (int pass = 0; pass < 4096; ++pass)
  {
    written = pair.writeSome(wire, written);
    if (!closed && written == wire.size())
    {
      pair.shutdownWrite();
      closed = true;
    }
    if (connecting)
    {
      const int ret = client.continueConnect();
      connecting = ret == OvClientBase::NON_BLOCKING_CONTINUE &&
                   stillConnecting(client.getState());
    }
    else
    {
      client.serviceOnce();
    }
    pair.drain();

    const int state = client.getState();
    if (state == OvClientBase::STATE_CONNECTED && !subscribed)
    {
      subscribed = true;
      for (const char *name : NAMES)
        if (client.hasData(name))
          client.addHandler(name, &handler);
      client.requestRepeating("alpha", 50);
      client.requestOnce("beta");
      client.requestOnceWithText("gamma", "text");
      client.findCommandFromName("delta");
    }
    if (closed && state != OvClientBase::STATE_CONNECTED &&
        !stillConnecting(state))
      break;
  }
  // Left connected only when the pass limit ran out; the client closes its
  // socket when it goes.
  if (client.getState() == OvClientBase::STATE_CONNECTED)
  {
    client.logDataList();
    client.stopRequesting("alpha");
  }
  return 0;
}
