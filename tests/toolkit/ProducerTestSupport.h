#ifndef TOLVANE_TESTS_TOOLKIT_PRODUCERTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_PRODUCERTESTSUPPORT_H

#include "OvClientBase.h"
#include "OvQPacketHandlers.h"
#include "LoopbackClientRun.h"
#include "OvQClientRobotUserPrefs.h"
#include "QtWaitFor.h"
#include "ScriptedRobotServer.h"
#include "TestNetworkedRobot.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The set-up of a producer or commander test: a real client base connected
/// over loopback to a scripted robot server, serviced by its own loop thread
/// as a robot connection is in the program, and a networked robot toolkit
/// registered with the environment as ROBOT_ID (the current robot), whose
/// client preferences give the request intervals and are put back when the
/// test ends.
///
///   offer("update");                    // the server lists the name
///   connect();
///   producer.setRobotData(&data);
///   ASSERT_TRUE(waitForRepeating("update"));
///   EXPECT_EQ(repeatingIntervals("update"), std::vector<int>{100});
///   sendToClient("update", WireWriter().i16(12));
///   ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));
///
/// Packet handlers run on the client's loop thread; waitGui() runs the GUI
/// thread's events meanwhile, so that what a handler posts arrives.
class ProducerTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 57;

  ProducerTest() : robot(std::make_unique<TestNetworkedRobot>(ROBOT_ID)) {}

  void TearDown() override
  {
    if (myMarker)
      myMarker->handlers.detach(&client);
    disconnectClient();
    server.stop();
  }

  /// Lists a request name in the server's data list (before connect());
  /// answers its command number. Offering a name twice gives the same one.
  std::uint16_t offer(const std::string &name)
  {
    const std::uint16_t command = server.offer(name);
    myOffered.insert(QString::fromStdString(name));
    robot->setOffered(myOffered);
    return command;
  }

  /// The command number of an offered name; 0 for a name not offered.
  std::uint16_t commandOf(const std::string &name) const { return server.commandOf(name); }

  /// Starts the server, connects the client and starts its loop thread.
  /// Check with ASSERT_NO_FATAL_FAILURE(connect()).
  void connect()
  {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clientRun.start(server.port()));
  }

  /// Stops the loop thread and closes the connection; safe to repeat.
  void disconnectClient() { clientRun.stop(); }

  /// The request interval the toolkit hands producers for a data type.
  void setInterval(const QString &dataType, int msecs)
  {
    TestNetworkedRobot::livePrefs()->setRequestInterval(dataType, msecs);
  }

  // --- What the server received ---

  /// The intervals of every repeating request for the name, in order.
  std::vector<int> repeatingIntervals(const std::string &name) const
  {
    return server.repeatingIntervals(name);
  }

  /// How many stop requests came for the name.
  size_t stopCount(const std::string &name) const { return server.stopCount(name); }

  /// Packets sent under the name's own command (once-requests and
  /// commands), with their payloads, in order.
  std::vector<ScriptedPacket> sentUnder(const std::string &name) const
  {
    return server.packetsWithCommand(commandOf(name));
  }

  bool waitForRepeating(const std::string &name, size_t count = 1, int timeoutMs = 5000)
  {
    return server.waitForRepeating(name, count, timeoutMs);
  }

  bool waitForStops(const std::string &name, size_t count = 1, int timeoutMs = 5000)
  {
    return server.waitForStops(name, count, timeoutMs);
  }

  bool waitForSent(const std::string &name, size_t count = 1, int timeoutMs = 5000)
  {
    return server.waitForCommand(commandOf(name), count, timeoutMs);
  }

  /// Waits until every packet the client sent so far has reached the
  /// server: a once-request of a marker name is sent and awaited. Use it
  /// before asserting that something was NOT sent. The marker name must
  /// have been offered.
  bool flushClient(const std::string &markerName)
  {
    const size_t before = server.countCommand(commandOf(markerName));
    client.requestOnce(markerName.c_str(), nullptr, true);
    return server.waitForCommand(commandOf(markerName), before + 1);
  }

  /// Waits until the client has handled every packet the server sent so
  /// far: a packet of the marker name follows them on the same connection
  /// and a handler of the fixture's own awaits it. Use it before asserting
  /// that a packet reached NO handler. The marker name must have been
  /// offered; use one marker name per test.
  bool flushToClient(const std::string &markerName)
  {
    if (!attachMarker(markerName))
      return false;
    const int before = myMarker->count;
    sendToClient(markerName);
    return waitGui([&] { return myMarker->count > before; });
  }

  /// Waits until the server has received every request the client queued
  /// so far and the client has handled what the server sent back until
  /// then: the scripted server answers a request as it arrives, so its
  /// answers are handled too. Runs no GUI events, so it may be called in
  /// the middle of a producer's setter (see RepliesFirstProducer). The
  /// marker name as for flushToClient().
  bool settle(const std::string &markerName)
  {
    if (!attachMarker(markerName) || !flushClient(markerName))
      return false;
    const int before = myMarker->count;
    sendToClient(markerName);
    return waitFor([&] { return myMarker->count > before; });
  }

  /// What the server received for the offered names, in order: "once
  /// NAME" (a packet under the name's own command), "repeat NAME
  /// INTERVAL" and "stop NAME".
  std::vector<std::string> requestLog() const { return server.requestLog(); }

  // --- What the client receives ---

  /// Sends a packet of the name's command to the client.
  void sendToClient(const std::string &name, const WireWriter &data = WireWriter())
  {
    server.sendPacket(commandOf(name), data);
  }

  /// Runs the GUI thread's events until pred holds or the time is up.
  static bool waitGui(const std::function<bool()> &pred, int timeoutMs = 5000)
  {
    return processEventsUntil(pred, timeoutMs);
  }

  ScriptedRobotServer server;
  OvClientBase client;
  LoopbackClientRun clientRun{client};
  std::unique_ptr<TestNetworkedRobot> robot;

private:
  /// Counts the marker packets that reach the client.
  struct Marker
  {
    void handle(OvNetPacket *) { ++count; }
    std::atomic<int> count{0};
    OvQPacketHandlers handlers;
  };

  bool attachMarker(const std::string &markerName)
  {
    if (myMarker)
      return true;
    myMarker = std::make_unique<Marker>();
    myMarker->handlers.add(markerName.c_str(), myMarker.get(), &Marker::handle);
    return myMarker->handlers.attach(&client);
  }

  QSet<QString> myOffered;
  std::unique_ptr<Marker> myMarker;
};

/// A producer that meets a server answering at once, every time: while
/// repliesFirst is set (say to a call of ProducerTest::settle()), each lock
/// the GUI thread takes afresh first waits until the client has handled
/// the answers to everything sent so far. A setter's replies thus come
/// back between its requests and whatever it does after them, as they do
/// now and then on a busy machine. Handlers on the loop thread lock as
/// usual. Clear repliesFirst once the setter has returned.
///
///   RepliesFirstProducer<OvQClientRobotProducer> producer(&client);
///   producer.repliesFirst = [this] { EXPECT_TRUE(settle("marker")); };
///   producer.setRobotData(&data);
///   producer.repliesFirst = nullptr;
template <class Producer>
class RepliesFirstProducer : public Producer
{
public:
  using Producer::Producer;

  void lock() const override
  {
    const bool isGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (isGuiThread && myGuiDepth == 0 && repliesFirst)
      repliesFirst();
    Producer::lock();
    if (isGuiThread)
      ++myGuiDepth;
  }

  void unlock() const override
  {
    if (QThread::currentThread() == QCoreApplication::instance()->thread() && myGuiDepth > 0)
      --myGuiDepth;
    Producer::unlock();
  }

  std::function<void()> repliesFirst;

private:
  /// How often the GUI thread holds the lock now; GUI thread only.
  mutable int myGuiDepth = 0;
};

#endif // TOLVANE_TESTS_TOOLKIT_PRODUCERTESTSUPPORT_H
