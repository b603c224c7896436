#ifndef TOLVANE_TESTS_NET_CLIENTTESTSUPPORT_H
#define TOLVANE_TESTS_NET_CLIENTTESTSUPPORT_H

// Helpers shared by the client connection tests: functors made from lambdas,
// a servicing loop with a deadline, and the client packet in wire bytes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "WaitFor.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"

namespace clienttest
{
/// A packet handler that runs a lambda.
class HandlerFn : public OvFunctor1<OvNetPacket *>
{
public:
  template <typename F>
  explicit HandlerFn(F fn) : myFn(std::move(fn))
  {
  }
  void invoke() override {}
  void invoke(OvNetPacket *packet) override { myFn(packet); }

private:
  std::function<void(OvNetPacket *)> myFn;
};

/// An argument-less callback that runs a lambda.
class CallbackFn : public OvFunctor
{
public:
  template <typename F>
  explicit CallbackFn(F fn) : myFn(std::move(fn))
  {
  }
  void invoke() override { myFn(); }

private:
  std::function<void()> myFn;
};

/// Services the client until pred holds or the deadline passes.
inline bool serviceUntil(OvClientBase &client, const std::function<bool()> &pred,
                         int timeoutMs = 5000)
{
  std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;)
  {
    client.serviceOnce();
    if (pred())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

using ::waitFor;

/// Data bytes of a packet from its read position to its end.
inline std::vector<unsigned char> restOf(OvNetPacket *packet)
{
  const char *buf = packet->getBuf();
  int from = packet->getReadLength();
  int to = packet->getLength() - packet->getFooterLength();
  if (to < from)
    return std::vector<unsigned char>();
  return std::vector<unsigned char>(buf + from, buf + to);
}

/// A scripted server started on loopback, with two data items.
struct ServerFixture : public ::testing::Test
{
  enum : std::uint16_t
  {
    CMD_ALPHA = 300,
    CMD_BETA = 301
  };

  void SetUp() override
  {
    server.addData(CMD_ALPHA, "alpha", "first item", "arg alpha",
                   "ret alpha", "groupA", "f1|f2");
    server.addData(CMD_BETA, "beta", "second item");
  }

  bool startAndConnect(const char *user = "", const char *password = "")
  {
    if (!server.start())
      return false;
    return client.blockingConnect("127.0.0.1", server.port(), true, user,
                                  password);
  }

  /// Starts the client's own servicing thread; TearDown joins it.
  void runClientThread()
  {
    client.runAsync();
    threadStarted = true;
  }

  void joinClientThread()
  {
    client.stopRunning();
    if (threadStarted)
      client.join();
    threadStarted = false;
  }

  void TearDown() override
  {
    joinClientThread();
    if (client.getState() == OvClientBase::STATE_CONNECTED)
      client.disconnect();
    server.stop();
  }

  ScriptedServer server;
  OvClientBase client;
  bool threadStarted = false;
};
} // namespace clienttest

#endif // TOLVANE_TESTS_NET_CLIENTTESTSUPPORT_H
