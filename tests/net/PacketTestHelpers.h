/*
 * Gives packet tests connected loopback sockets, finished packets and a recorder for what a
 * receiver delivers. A TcpPair supplies the two ends, makePacket() builds the packet to send and
 * wire() gives its bytes for comparison. The collector's two functors are handed to receivers, and
 * both end in record(), which appends to one list.
 */
#ifndef TOLVANE_TESTS_PACKETTESTHELPERS_H
#define TOLVANE_TESTS_PACKETTESTHELPERS_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvSocket.h"
#include "OvTime.h"
#include "WaitFor.h"

namespace packettest
{

using ::waitFor;

inline int localPort(OvSocket &sock)
{
  // This has to come first: a listener opened on port 0 gets its real port from the system. The
  // stored port is in network byte order.
  sock.getSockName();
  return ntohs(sock.getAddressPort());
}

/// A connected loopback pair: the client end and the accepted server end.
struct TcpPair
{
  OvSocket listener;
  OvSocket client;
  OvSocket server;

  bool make()
  {
    if (!listener.open(0, OvSocket::TCP, "127.0.0.1"))
      return false;
    // One thread can do both halves, because the kernel completes the handshake from the listen
    // queue before accept() is called.
    if (!client.connect("127.0.0.1", localPort(listener), OvSocket::TCP))
      return false;
    return listener.accept(&server) && server.getFD() >= 0;
  }
};

/// Shrinks the kernel buffers so that a connection fills after a few writes.
inline void shrinkBuffers(OvSocket &sender, OvSocket &receiver)
{
  int size = 4096;
  setsockopt(sender.getFD(), SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
  setsockopt(receiver.getFD(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}

inline OvNetPacket makePacket(std::uint16_t command, const std::string &data,
                              std::uint16_t bufferSize = OvNetPacket::MAX_BUFFER_SIZE)
{
  OvNetPacket packet(bufferSize);
  packet.setCommand(command);
  packet.dataToBuf(data.data(), static_cast<int>(data.size()));
  packet.finalizePacket();
  return packet;
}

// Expects a finalized packet. The explicit length keeps zero bytes in the result.
inline std::string wire(const OvNetPacket &packet)
{
  return std::string(packet.getBuf(), packet.getLength());
}

/// What a handler saw of one packet.
struct Seen
{
  unsigned int command;
  std::string data;
  int source;
  bool tcp;
  int readLength;
  sockaddr_in from;
};

/// Records copies of the packets a receiver hands over.
class PacketCollector
{
public:
  // The functors hold this object's address, so the collector must outlive their use and stay
  // where it is.
  PacketCollector()
    : tcpCB(this, &PacketCollector::onTcp), udpCB(this, &PacketCollector::onUdp)
  {
  }

  void onTcp(OvNetPacket *packet, bool tcp) { record(packet, tcp, nullptr); }
  void onUdp(OvNetPacket *packet, sockaddr_in *from) { record(packet, false, from); }

  std::vector<Seen> seen;
  OvFunctor2C<PacketCollector, OvNetPacket *, bool> tcpCB;
  OvFunctor2C<PacketCollector, OvNetPacket *, sockaddr_in *> udpCB;

private:
  void record(OvNetPacket *packet, bool tcp, sockaddr_in *from)
  {
    Seen s;
    s.command = packet->getCommand();
    s.data.assign(packet->getBuf() + packet->getHeaderLength(), packet->getDataLength());
    s.source = packet->getPacketSource();
    s.tcp = tcp;
    s.readLength = packet->getReadLength();
    s.from = from != nullptr ? *from : sockaddr_in();
    seen.push_back(s);
  }
};

} // namespace packettest

#endif // TOLVANE_TESTS_PACKETTESTHELPERS_H
