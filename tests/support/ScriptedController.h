#ifndef TOLVANE_TESTS_BASE_ROBOT_SCRIPTEDCONTROLLER_H
#define TOLVANE_TESTS_BASE_ROBOT_SCRIPTEDCONTROLLER_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ControllerPackets.h"
#include "ManualClock.h"
#include "OvDeviceConnection.h"
#include "OvTime.h"

/// A motion controller played by a test: it reads the robot's commands,
/// answers the connect handshake, sends the configuration packet when asked
/// and motor packets every 100 ms while a connection is open, and records
/// every command it receives, in order.
///
/// The controller itself is only the protocol; a transport carries its bytes:
/// ScriptedControllerDevice (an in-memory device connection for the robot)
/// or ScriptedControllerPeer (a listening socket on 127.0.0.1 that the robot
/// reaches with OvTcpConnection). Time is OvTime's, so a test that holds the
/// clock (ManualClock) decides when motor packets fall due.
///
///   ScriptedController controller;
///   controller.setSubtype("M2RE");
///   ScriptedControllerDevice device(controller);
///   device.setIdleHook([&](unsigned int ms) { clock.advance(ms ? ms : 1); });
///   robot.setDeviceConnection(&device);
///   ... robot.blockingConnect() ...
///   EXPECT_EQ(controller.countCommands(18, 1), 1);
///
/// What it does with each command (commands carry no argument unless said):
///   0, 1, 2 while closed: the sync steps; answered with a packet of the same
///       id, the one to 2 carrying name, type and subtype (three strings).
///       While open they are keep-alives and get no answer.
///   1 with integer 1: opens: motor packets start, the first 100 ms later.
///   2 with integer 1: closes: motor packets stop.
///   18 with integer 1: sends the configuration packet.
/// Anything else is only recorded. A silent controller records and never
/// sends anything.
///
/// Every member may be called from any thread.
class ScriptedController
{
public:
  /// One command as received.
  struct Command
  {
    enum Arg
    {
      NONE,
      INT,
      STRING
    };
    std::uint8_t id = 0;
    Arg arg = NONE;
    /// The integer argument, with its sign.
    int value = 0;
    /// A string argument's bytes after its type byte.
    ControllerPackets::Bytes data;
    /// A string argument read as a length byte and that many characters (the
    /// bytes after the type byte when the length does not fit).
    std::string text;
  };

  ScriptedController();
  ~ScriptedController();

  ScriptedController(const ScriptedController &) = delete;
  ScriptedController &operator=(const ScriptedController &) = delete;

  // --- Options ---

  /// The strings of the reply to sync 2 ("scripted", "Tarsel", "m2re" at
  /// first).
  void setName(const std::string &name);
  void setType(const std::string &type);
  void setSubtype(const std::string &subtype);
  /// A silent controller records the commands and answers nothing at all.
  void setAnswers(bool answers);
  /// Whether an open connection brings motor packets (on at first).
  void setSendsMotorPackets(bool sends);
  /// Whether command 18 brings the configuration packet (on at first).
  void setAnswersConfigRequest(bool answers);
  /// The configuration packet's contents (ControllerPackets::ConfigFields'
  /// defaults at first).
  void setConfig(const ControllerPackets::ConfigFields &config);
  ControllerPackets::ConfigFields getConfig() const;
  /// The motor packets' fields from the next packet on.
  void setMotorFields(const ControllerPackets::MotorFields &fields);
  void updateMotorFields(const std::function<void(ControllerPackets::MotorFields &)> &change);
  ControllerPackets::MotorFields getMotorFields() const;
  /// Milliseconds between motor packets (100 at first).
  void setMotorInterval(int ms);
  /// Opens or closes as commands 1 and 2 would; open at first plays a
  /// controller still serving an earlier connection.
  void setOpen(bool open);
  bool isOpen() const;

  /// Queues bytes (whole packets or anything else) to go to the robot before
  /// whatever the controller sends next, even when silent.
  void push(const ControllerPackets::Bytes &bytes);

  // --- What happened ---

  std::vector<Command> commands() const;
  /// Commands with that id; with value given, only integer arguments of it.
  int countCommands(std::uint8_t id) const;
  int countCommands(std::uint8_t id, int value) const;
  /// The ids in order of arrival.
  std::vector<int> commandIds() const;
  void clearCommands();
  /// Packets the controller sent of that id (pushed bytes not counted).
  int packetsSent(std::uint8_t id) const;
  /// Bytes received that were no whole packet with a good checksum.
  int badBytes() const;

  // --- For the transports ---

  /// Takes bytes the robot wrote; answers go to the outgoing queue.
  void received(const char *data, size_t size);
  /// Queues the motor packets that have fallen due by now.
  void tick();
  /// Milliseconds until the next motor packet falls due; -1 when none will.
  int msecToNextTick() const;
  /// Moves up to size outgoing bytes into data; the count.
  size_t takeOutgoing(char *data, size_t size);
  size_t outgoingSize() const;

private:
  void handleCommand(const Command &command);
  void send(const ControllerPackets::Bytes &packet);
  bool motorsDue() const;

  mutable std::mutex myMutex;
  std::string myName = "scripted";
  std::string myType = "Tarsel";
  std::string mySubtype = "m2re";
  bool myAnswers = true;
  bool mySendsMotorPackets = true;
  bool myAnswersConfig = true;
  ControllerPackets::ConfigFields myConfig;
  ControllerPackets::MotorFields myMotor;
  int myMotorInterval = 100;
  bool myOpen = false;
  OvTime myNextMotor;

  ControllerPackets::Bytes myIncoming;
  std::deque<unsigned char> myOutgoing;
  std::vector<Command> myCommands;
  int mySent[256] = {};
  int myBadBytes = 0;
};

/// The controller as an in-memory device connection: what the robot writes
/// goes to the controller at once, and reads hand out its answers and the
/// motor packets that have fallen due on OvTime's clock.
///
/// A read that finds nothing waits as a line would: up to its wait on
/// OvTime's clock, handing out the first bytes that come. A test holding the
/// clock (ManualClock) lets advanceClockWhileIdle move it on while the robot
/// waits, up to the next motor packet or the end of the wait, so waits take
/// no real time; any other idle hook is called with the milliseconds left and
/// does the same (the wait ends after that many calls even if the clock
/// stays). Without a hook the wait takes real time. The connection opens
/// with openSimple (never opened at first) unless told to fail; the
/// controller lives on across opens.
class ScriptedControllerDevice : public OvDeviceConnection
{
public:
  explicit ScriptedControllerDevice(ScriptedController &controller);

  ScriptedController &controller() { return myController; }
  void setIdleHook(std::function<void(unsigned int msLeft)> hook);
  /// An idle hook that advances the clock, for the usual test. The clock
  /// must outlive the device's reads.
  void advanceClockWhileIdle(ManualClock &clock);
  /// Whether openSimple fails (status 3).
  void setOpenFails(bool fails) { myOpenFails = fails; }
  void setStatus(int status) { myStatus = status; }
  int opens() const { return myOpens; }

  int read(char *data, unsigned int size, unsigned int msWait = 0) override;
  int write(const char *data, unsigned int size) override;
  int getStatus() override { return myStatus; }
  bool openSimple() override;
  bool close() override;
  const char *getOpenMessage(int messageNumber) override;
  OvTime getTimeRead(int index) override;
  bool isTimeStamping() override { return false; }

private:
  ScriptedController &myController;
  std::function<void(unsigned int)> myIdleHook;
  std::atomic<int> myStatus{NEVER_OPENED};
  bool myOpenFails = false;
  int myOpens = 0;
};

/// The controller behind a listening TCP socket on 127.0.0.1, served by a
/// thread of its own: it takes one robot connection at a time (a new one
/// replaces the old), hands the controller what arrives and writes back what
/// it sends. Motor packets fall due on OvTime's clock, so a test of this
/// transport lets the clock run.
class ScriptedControllerPeer
{
public:
  explicit ScriptedControllerPeer(ScriptedController &controller);
  /// Stops the thread and closes the sockets.
  ~ScriptedControllerPeer();

  ScriptedControllerPeer(const ScriptedControllerPeer &) = delete;
  ScriptedControllerPeer &operator=(const ScriptedControllerPeer &) = delete;

  /// Listens on a free port and starts serving; false when that fails.
  bool start();
  void stop();
  int port() const { return myPort; }
  /// Robot connections accepted so far.
  int accepted() const { return myAccepted; }
  /// Whether a robot is connected now.
  bool hasClient() const { return myHasClient; }
  /// Closes the robot's connection from this side.
  void dropClient() { myDropClient = true; }

private:
  void serve();

  ScriptedController &myController;
  int myListenFd = -1;
  int myPort = 0;
  std::thread myThread;
  std::atomic<bool> myRunning{false};
  std::atomic<int> myAccepted{0};
  std::atomic<bool> myHasClient{false};
  std::atomic<bool> myDropClient{false};
};

#endif // TOLVANE_TESTS_BASE_ROBOT_SCRIPTEDCONTROLLER_H
