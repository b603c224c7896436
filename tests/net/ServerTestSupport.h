#ifndef TOLVANE_TESTS_NET_SERVERTESTSUPPORT_H
#define TOLVANE_TESTS_NET_SERVERTESTSUPPORT_H

// Helpers of the server tests: a temporary directory, handlers made from
// lambdas, a server on loopback with its own thread, and a raw client that
// speaks the wire protocol by hand (for logins done byte by byte and for
// junk).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ClientTestSupport.h"
#include "OvMD5Calculator.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverTcp.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvSocket.h"
#include "TempDir.h"

namespace servertest
{
using clienttest::waitFor;

using ::TempDir;

/// Puts the text of the request into the reply.
inline void echoInto(OvNetPacket *packet, OvNetPacket *reply)
{
  char buf[512];
  packet->bufToStr(buf, sizeof(buf));
  reply->strToBuf(buf);
}

/// Answers a request over TCP with its own text.
inline void echoTcp(OvServerClient *client, OvNetPacket *packet)
{
  OvNetPacket reply;
  echoInto(packet, &reply);
  client->sendPacketTcp(&reply);
}

/// A request handler that runs a lambda.
class ServerHandlerFn : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  template <typename F>
  explicit ServerHandlerFn(F fn) : myFn(std::move(fn))
  {
  }
  void invoke() override {}
  void invoke(OvServerClient *client) override { myFn(client, nullptr); }
  void invoke(OvServerClient *client, OvNetPacket *packet) override
  {
    myFn(client, packet);
  }

private:
  std::function<void(OvServerClient *, OvNetPacket *)> myFn;
};

/// The MD5 login answer: server key, seed and password, in that order.
inline std::vector<unsigned char> loginDigest(const std::string &serverKey,
                                              const std::string &seed,
                                              const std::string &password)
{
  OvMD5Calculator md5;
  md5.append(serverKey.c_str());
  md5.append(seed.c_str());
  md5.append(password.c_str());
  unsigned char *digest = md5.getDigest();
  return std::vector<unsigned char>(digest, digest + 16);
}

/// One packet as a raw client saw it.
struct RawPacket
{
  std::uint16_t command = 0;
  std::vector<unsigned char> data;
};

/// A client that speaks the wire protocol by hand over a plain socket.
class RawClient
{
public:
  RawClient() : myCB(this, &RawClient::gotPacket)
  {
    myReceiver.setProcessPacketCB(&myCB);
    myReceiver.setQuiet(true);
  }
  ~RawClient() { mySocket.close(); }

  bool connect(unsigned int port)
  {
    if (!mySocket.connect("127.0.0.1", static_cast<int>(port), OvSocket::TCP))
      return false;
    mySocket.setNonBlock();
    myReceiver.setSocket(&mySocket);
    return true;
  }

  /// Writes every byte (the socket is non-blocking, so it may take turns).
  bool sendBytes(const std::vector<unsigned char> &bytes)
  {
    size_t done = 0;
    std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done < bytes.size())
    {
      ssize_t wrote = ::send(mySocket.getFD(), bytes.data() + done,
                             bytes.size() - done, MSG_NOSIGNAL);
      if (wrote > 0)
        done += static_cast<size_t>(wrote);
      else if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
      else if (std::chrono::steady_clock::now() > deadline)
        return false;
    }
    return true;
  }

  /// A good packet of the command with the data.
  bool send(std::uint16_t command, const std::vector<unsigned char> &data = {})
  {
    OvNetPacket packet;
    packet.setCommand(command);
    if (!data.empty())
      packet.dataToBuf(data.data(), static_cast<int>(data.size()));
    packet.finalizePacket();
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet.getBuf());
    return sendBytes(std::vector<unsigned char>(buf, buf + packet.getLength()));
  }

  /// Reads until pred holds, the connection closes or the deadline passes.
  bool readUntil(const std::function<bool()> &pred, int timeoutMs = 5000)
  {
    std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
      if (!myClosed && !myReceiver.readData())
        myClosed = true;
      if (pred())
        return true;
      if (myClosed || std::chrono::steady_clock::now() >= deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  /// Waits for a packet of the command; its data, or nothing.
  bool waitForCommand(std::uint16_t command, RawPacket *out = nullptr,
                      int timeoutMs = 5000)
  {
    bool got = readUntil([&]() { return findCommand(command, out); }, timeoutMs);
    return got || findCommand(command, out);
  }

  bool findCommand(std::uint16_t command, RawPacket *out = nullptr)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    for (const RawPacket &packet : myPackets)
      if (packet.command == command)
      {
        if (out != nullptr)
          *out = packet;
        return true;
      }
    return false;
  }

  /// Whether the server closed the connection within the time.
  bool waitForClose(int timeoutMs = 5000)
  {
    readUntil([this]() { return myClosed; }, timeoutMs);
    return myClosed;
  }

  /// Reads the introduction and answers it with user and password.
  bool login(const std::string &user, const std::string &password,
             const std::string &serverKey = "", std::uint16_t udpPort = 0)
  {
    RawPacket intro;
    if (!waitForCommand(OvServerClient::CMD_INTRODUCTION, &intro))
      return false;
    WireReader reader(intro.data);
    version = reader.str();
    serverUdpPort = reader.u16();
    authKey = reader.u32();
    introKey = reader.u32();
    seed = reader.str();
    WireWriter reply;
    reply.u16(udpPort).str(user).raw(loginDigest(serverKey, seed, password));
    return send(OvServerClient::CLIENT_INTRO_REPLY, reply.data());
  }

  std::vector<RawPacket> packets()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myPackets;
  }
  bool closed() const { return myClosed; }
  OvSocket &socket() { return mySocket; }

  std::string version;
  std::uint16_t serverUdpPort = 0;
  std::uint32_t authKey = 0;
  std::uint32_t introKey = 0;
  std::string seed;

private:
  void gotPacket(OvNetPacket *packet, bool tcp)
  {
    RawPacket raw;
    raw.command = packet->getCommand();
    packet->resetRead();
    const char *buf = packet->getBuf();
    int from = packet->getReadLength();
    int to = packet->getLength() - packet->getFooterLength();
    if (to > from)
      raw.data.assign(buf + from, buf + to);
    std::lock_guard<std::mutex> lock(myMutex);
    myPackets.push_back(raw);
  }

  OvSocket mySocket;
  OvNetPacketReceiverTcp myReceiver;
  OvFunctor2C<RawClient, OvNetPacket *, bool> myCB;
  std::mutex myMutex;
  std::vector<RawPacket> myPackets;
  bool myClosed = false;
};

/// A UDP socket on a loopback address for sending datagrams by hand.
class RawUdp
{
public:
  explicit RawUdp(const char *address = "127.0.0.1")
  {
    myFD = ::socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    inet_pton(AF_INET, address, &sin.sin_addr);
    sin.sin_port = 0;
    myBound = (myFD >= 0 &&
               ::bind(myFD, reinterpret_cast<struct sockaddr *>(&sin), sizeof(sin)) == 0);
    socklen_t len = sizeof(sin);
    if (myBound && getsockname(myFD, reinterpret_cast<struct sockaddr *>(&sin), &len) == 0)
      myPort = ntohs(sin.sin_port);
  }
  ~RawUdp()
  {
    if (myFD >= 0)
      ::close(myFD);
  }
  bool bound() const { return myBound; }
  std::uint16_t port() const { return myPort; }

  bool sendBytes(unsigned int port, const std::vector<unsigned char> &bytes)
  {
    struct sockaddr_in to;
    memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    return ::sendto(myFD, bytes.data(), bytes.size(), 0,
                    reinterpret_cast<struct sockaddr *>(&to), sizeof(to)) ==
           static_cast<ssize_t>(bytes.size());
  }

  bool send(unsigned int port, std::uint16_t command,
            const std::vector<unsigned char> &data = {})
  {
    OvNetPacket packet;
    packet.setCommand(command);
    if (!data.empty())
      packet.dataToBuf(data.data(), static_cast<int>(data.size()));
    packet.finalizePacket();
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet.getBuf());
    return sendBytes(port, std::vector<unsigned char>(buf, buf + packet.getLength()));
  }

  /// Whether a datagram arrives within the time; its bytes into out.
  bool receive(std::vector<unsigned char> *out, int timeoutMs)
  {
    std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char buf[32020];
    while (std::chrono::steady_clock::now() < deadline)
    {
      ssize_t got = ::recv(myFD, buf, sizeof(buf), MSG_DONTWAIT);
      if (got > 0)
      {
        if (out != nullptr)
          out->assign(buf, buf + got);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

private:
  int myFD = -1;
  bool myBound = false;
  std::uint16_t myPort = 0;
};

/// A server on 127.0.0.1, port chosen by the system, running on its own
/// thread. Built without touching the library's configuration or exit
/// callbacks.
inline std::unique_ptr<OvServerBase> makeServer(bool allowSlow = true,
                                                bool allowIdle = true,
                                                bool master = false,
                                                bool slave = false)
{
  return std::unique_ptr<OvServerBase>(new OvServerBase(
      false, "TestServer", false, "", "", master, slave, false, allowSlow,
      allowIdle));
}
} // namespace servertest

#endif // TOLVANE_TESTS_NET_SERVERTESTSUPPORT_H
