/*
 * Plays a server by hand over a socket pair: the constructor scripts a handshake into the far end
 * and steps a client on the near end through it in the same thread. Later packets take the same
 * route, turned into wire bytes, written to the far end and read by servicing the client. Writing
 * and servicing alternate because no other thread empties the socket, so a packet larger than its
 * buffer has to go out in pieces. Packets are dropped unless the handshake ended connected.
 */
#include "FuzzClient.h"

#include <sys/ioctl.h>

#include "OvClientBase.h"
#include "OvSocket.h"

namespace fuzz
{
namespace
{
/// Little-endian fields and zero-terminated texts, as packets carry them.
void u16(std::string *bytes, unsigned value)
{
  *bytes += static_cast<char>(value & 0xff);
  *bytes += static_cast<char>((value >> 8) & 0xff);
}
void u32(std::string *bytes, std::uint32_t value)
{
  // Low half first, and low byte first within each half: 0x01020304 goes out as 04 03 02 01.
  u16(bytes, value & 0xffff);
  u16(bytes, value >> 16);
}
void str(std::string *bytes, const std::string &text)
{
  *bytes += text;
  *bytes += '\0';
}

PacketRecord record(std::uint16_t command, const std::string &data)
{
  PacketRecord result;
  result.command = command;
  result.data = data;
  return result;
}
} // namespace

RobotClient::RobotClient(const std::vector<std::string> &names)
    : myNames(names), mySocket(new OvSocket()), myClient(new OvClientBase())
{
  if (!myPair.ok())
    return;
  myNearFd = myPair.nearEnd();
  mySocket->adoptDescriptor(myNearFd, true);
  // ~SocketPair() closes a near descriptor it still holds, so the pair gives this one up once the
  // socket has adopted it. myNearFd keeps the number for pendingForClient().
  myPair.releaseNear();

  std::string intro;
  str(&intro, "Tolvane fuzz server");
  u16(&intro, 0);
  u32(&intro, 7);
  u32(&intro, 9);
  str(&intro, "seed");
  std::string list;
  std::string argRet;
  std::string groups;
  // The three lists start with the same count and carry the same commands in the same order. Three
  // names get 300, 301 and 302, the numbering commandOf() computes again.
  u16(&list, static_cast<unsigned>(names.size()));
  u16(&argRet, static_cast<unsigned>(names.size()));
  u16(&groups, static_cast<unsigned>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
  {
    const unsigned command = FIRST_COMMAND + static_cast<unsigned>(i);
    u16(&list, command);
    str(&list, names[i]);
    str(&list, "fuzz item");
    u16(&argRet, command);
    str(&argRet, "");
    str(&argRet, "");
    u16(&groups, command);
    str(&groups, "");
    str(&groups, "");
  }
  const std::string handshake = wireBytes(record(2, intro)) + wireBytes(record(5, "")) +
                                wireBytes(record(129, list)) +
                                wireBytes(record(131, argRet)) +
                                wireBytes(record(133, groups));

  // No time-outs: the loop below ends when the handshake is used up.
  myClient->setConnectTimeout(0);
  if (myClient->startConnect("localhost", 7272, false, "fuzz", "", mySocket.get()) !=
      OvClientBase::NON_BLOCKING_CONTINUE)
    return;
  myClient->setTcpOnlyToServer();
  size_t written = 0;
  for (int pass = 0; pass < 256; ++pass)
  {
    written = myPair.writeSome(handshake, written);
    const int ret = myClient->continueConnect();
    myPair.drain();
    if (ret == OvClientBase::NON_BLOCKING_FAILED)
      return;
    // The lists come in packets of their own, so being connected is not enough to stop.
    if (myClient->getState() == OvClientBase::STATE_CONNECTED &&
        myClient->getReceivedDataList() && myClient->getReceivedArgRetList() &&
        myClient->getReceivedGroupAndFlagsList())
    {
      myConnected = true;
      return;
    }
  }
}

RobotClient::~RobotClient()
{
  // The client closes the socket it took over.
  myClient.reset();
  mySocket.reset();
}

bool RobotClient::pendingForClient() const
{
  int pending = 0;
  // FIONREAD counts the waiting bytes without consuming them. A failed query counts as nothing
  // pending, which lets deliver() finish.
  if (ioctl(myNearFd, FIONREAD, &pending) != 0)
    return false;
  return pending > 0;
}

void RobotClient::service()
{
  myClient->serviceOnce();
  myPair.drain();
}

void RobotClient::deliver(const PacketRecord &packet)
{
  if (!myConnected || myClient->getState() != OvClientBase::STATE_CONNECTED)
    return;
  const std::string bytes = wireBytes(packet);
  size_t written = 0;
  for (int pass = 0; pass < 1024; ++pass)
  {
    // A full socket buffer leaves part of the packet unsent, so the offset carries over to the
    // next pass.
    written = myPair.writeSome(bytes, written);
    service();
    if (myClient->getState() != OvClientBase::STATE_CONNECTED)
      return;
    if (written == bytes.size() && !pendingForClient())
      return;
  }
}

void RobotClient::deliver(const std::string &name, const std::string &data)
{
  deliver(record(commandOf(name), data));
}

void RobotClient::deliverRecords(Input &input, int maxCount, void (*afterEach)())
{
  for (int count = 0; count < maxCount && !input.empty(); ++count)
  {
    // Needs at least one name, because of the modulo: with 7 names, byte 9 picks name 2.
    const size_t index = input.u8() % nameCount();
    const size_t length = input.u16();
    deliver(name(index), input.bytes(length));
    if (afterEach != nullptr)
      afterEach();
  }
  service();
  if (afterEach != nullptr)
    afterEach();
}

std::uint16_t RobotClient::commandOf(const std::string &name) const
{
  for (size_t i = 0; i < myNames.size(); ++i)
    if (myNames[i] == name)
      return static_cast<std::uint16_t>(FIRST_COMMAND + i);
  return 0;
}
} // namespace fuzz
