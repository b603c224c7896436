/*
 * Checks how a robot gets its connection, keeps it and loses it, against a scripted controller
 * reached through memory, a pseudo-terminal or a TCP socket. Connecting runs the sync steps, picks
 * parameters by the subtype the controller reports, opens the controller and then settles the
 * speed limits from the configuration packet, the parameter file or fixed values. Each fixture has
 * a library directory of its own, so a test decides which parameter files exist. Tests that depend
 * on elapsed time hold the clock and move it by hand; the others run in real time. Callback
 * counters show which way a connection ended.
 */
#include "OvRobot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CallbackFunctor.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "MemoryDeviceConnection.h"
#include "Orvo.h"
#include "OvLogFileConnection.h"
#include "OvSerialConnection.h"
#include "OvTcpConnection.h"
#include "ScriptedController.h"
#include "TempDir.h"
#include "WaitFor.h"

namespace
{

// Parameter files live under a library directory of the test's own.
class OvRobotConnectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    // The library directory is shared by the whole process, so the old one is kept here and put
    // back in TearDown.
    mySavedDirectory = Orvo::getDirectory();
    Orvo::setDirectory(myDir.path().c_str());
    makeDirectory(myDir.file("params"));
  }
  void TearDown() override
  {
    if (!mySavedDirectory.empty())
      Orvo::setDirectory(mySavedDirectory.c_str());
  }

  // The assertion needs a function that returns void, and on failure it leaves this helper alone,
  // not the test that called it.
  static void makeDirectory(const std::string &path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }
  // The stem has to be the subtype in lower case: a controller reporting M3RA makes the robot read
  // params/m3ra.p.
  void writeParams(const std::string &stem, const std::string &text)
  {
    ASSERT_TRUE(writeFileText(myDir.file("params/" + stem + ".p"), text));
  }

  // Ends a test's connection without the second-long goodbye of disconnect.
  static void forget(OvRobot &robot)
  {
    robot.lock();
    robot.cancelConnection();
    robot.unlock();
  }

  // Connects on a thread of its own while the held clock moves on in small
  // steps, until the handshake is done; the handshake's result.
  static bool connectOnHeldClock(OvRobot &robot, ManualClock &clock)
  {
    std::atomic<bool> done{false};
    std::atomic<bool> result{false};
    std::thread connector([&] {
      // The result is stored before done, so whoever sees done also finds the result in place.
      result = robot.blockingConnect();
      done = true;
    });
    // Time has to move from this thread, because the connecting one is busy waiting for it. A
    // failed wait is noted without leaving, so the join below is still reached; destroying a
    // thread that was not joined would end the program.
    EXPECT_TRUE(waitFor([&] {
      clock.advance(20);
      return done.load();
    }, 20000));
    connector.join();
    return result;
  }

  TempDir myDir{"robotconnect"};
  std::string mySavedDirectory;
};

// Counts its calls and remembers the held clock at the last one.
struct CountingCallback
{
  explicit CountingCallback(const char *name = "") : myName(name) {}
  // Atomic because the callback may run on a connecting thread while the test reads from its own.
  std::atomic<int> calls{0};
  // -1 until the first call; afterwards milliseconds.
  std::atomic<long long> lastAt{-1};
  // Several callbacks can share one list, which then shows the order in which they ran.
  std::vector<std::string> *order = nullptr;
  const char *myName;
  // Holds the address of this object, so the object has to stay where it is and outlive its
  // registration.
  CallbackFunctor functor{[this] {
    ++calls;
    lastAt = OvTime().getSeconds() * 1000LL + OvTime().getMilliseconds();
    if (order != nullptr)
      order->push_back(myName);
  }};
};

TEST_F(OvRobotConnectTest, BlockingConnectChoosesTheModelAndTakesMaximaFromParameters)
{
  // The configuration packet never comes: after 1000 ms the absolute
  // maxima come from the parameters and the fixed values.
  writeParams("m3ra", "Section General settings\n"
                      "MaxVelocity 1500\n"
                      "MaxRVelocity 250\n"
                      "MaxLatVelocity 0\n"
                      "Section Movement control parameters\n"
                      "TransVelMax 900\n"
                      "RotAccel 5000\n"
                      "TransDecel -80\n");
  ScriptedController controller;
  controller.setName("Unit7");
  // Upper case here, lower case in all the results: the subtype is folded before the model and the
  // file are chosen.
  controller.setSubtype("M3RA");
  controller.setAnswersConfigRequest(false);
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  CountingCallback connected, failed;
  robot.addConnectCallback(&connected.functor);
  robot.addFailedCallback(&failed.functor);
  robot.setDeviceConnection(&device);
  LogCapture log;

  ASSERT_TRUE(robot.blockingConnect());
  EXPECT_TRUE(robot.isConnected());
  EXPECT_FALSE(robot.isSettling());
  EXPECT_EQ(connected.calls, 1);
  EXPECT_EQ(failed.calls, 0);
  // Returns at once, since the connection is already there.
  EXPECT_EQ(robot.waitForConnect(0), OvRobot::WAIT_CONNECTED);
  EXPECT_STREQ(robot.getRobotName(), "Unit7");
  EXPECT_STREQ(robot.getRobotType(), "Tarsel");
  EXPECT_STREQ(robot.getRobotSubType(), "m3ra");
  EXPECT_STREQ(robot.getRobotParams()->getSubclass(), "m3ra");
  EXPECT_TRUE(log.contains("Connected to robot."));
  EXPECT_TRUE(log.contains("Subtype: m3ra"));
  EXPECT_TRUE(log.contains("Loaded robot parameters from m3ra.p"));

  // The sync steps, then the open command, in that order.
  std::vector<int> ids = controller.commandIds();
  // Guards the iterator range in the next line, which needs four elements.
  ASSERT_GE(ids.size(), 4u);
  // Command 1 appears twice, as a sync step and as the open command. The next check tells them
  // apart by the argument 1, which the open command carries.
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{0, 1, 2, 1}));
  EXPECT_EQ(controller.countCommands(1, 1), 1);
  EXPECT_TRUE(controller.isOpen());

  // 1500 and 250 are MaxVelocity and MaxRVelocity from the file. It gives no absolute
  // accelerations, so those are the fixed 1000 for moving and 100 for turning.
  EXPECT_EQ(robot.getAbsoluteMaxTransVel(), 1500);
  EXPECT_EQ(robot.getAbsoluteMaxRotVel(), 250);
  EXPECT_EQ(robot.getAbsoluteMaxTransAccel(), 1000);
  EXPECT_EQ(robot.getAbsoluteMaxTransDecel(), 1000);
  EXPECT_EQ(robot.getAbsoluteMaxRotAccel(), 100);
  EXPECT_EQ(robot.getAbsoluteMaxRotDecel(), 100);
  EXPECT_EQ(robot.getAbsoluteMaxLatAccel(), 1000);
  // The parameters' own limits override, capped at the absolute maxima.
  EXPECT_EQ(robot.getTransVelMax(), 900);
  EXPECT_EQ(robot.getRotVelMax(), 250) << "falls back to MaxRVelocity";
  EXPECT_EQ(robot.getRotAccel(), 100);
  EXPECT_TRUE(log.contains("OvRobot: setRotAccel of 5000 is over the absolute max of 100, capping it"));
  EXPECT_EQ(robot.getTransDecel(), 80) << "decelerations are magnitudes";
  forget(robot);
}

TEST_F(OvRobotConnectTest, MaximaComeFromTheConfigurationPacket)
{
  // The values 0, 1 and -1 in this file do not count as limits, so the packet's numbers stay.
  // TransAccel 250 does count and replaces the packet's 300.
  writeParams("m2re", "Section Movement control parameters\n"
                      "TransVelMax 0\nRotVelMax 1\nTransAccel 250\nTransDecel 0\n"
                      "RotAccel 0\nRotDecel -1\n");
  ScriptedController controller;
  ControllerPackets::ConfigFields config;
  config.transVelTop = 2200;
  config.transAccelTop = 2000;
  config.rotVelTop = 360;
  config.rotAccelTop = 300;
  config.transVelMax = 1800;
  config.transAccel = 300;
  config.transDecel = 310;
  config.rotVelMax = 300;
  config.rotAccel = 100;
  config.rotDecel = 110;
  config.kinematicsDelay = 40;
  controller.setConfig(config);
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&device);

  ASSERT_TRUE(robot.blockingConnect());
  EXPECT_EQ(controller.countCommands(18, 1), 1);
  ASSERT_TRUE(robot.getConfigPacketReader()->hasPacketArrived());
  EXPECT_EQ(robot.getAbsoluteMaxTransVel(), 2200);
  EXPECT_EQ(robot.getAbsoluteMaxTransAccel(), 2000);
  // The packet's top acceleration serves as the top deceleration too: 2000 for moving here, and
  // 300 for turning below.
  EXPECT_EQ(robot.getAbsoluteMaxTransDecel(), 2000);
  EXPECT_EQ(robot.getAbsoluteMaxRotVel(), 360);
  EXPECT_EQ(robot.getAbsoluteMaxRotAccel(), 300);
  EXPECT_EQ(robot.getAbsoluteMaxRotDecel(), 300);
  EXPECT_EQ(robot.getTransVelMax(), 1800);
  EXPECT_EQ(robot.getTransAccel(), 250) << "the parameter file overrides";
  EXPECT_EQ(robot.getTransDecel(), 310);
  EXPECT_EQ(robot.getRotVelMax(), 300);
  EXPECT_EQ(robot.getRotAccel(), 100);
  EXPECT_EQ(robot.getRotDecel(), 110);
  EXPECT_EQ(robot.getKinematicsDelay(), 40);
  forget(robot);
}

TEST_F(OvRobotConnectTest, AnUnrequestedConfigurationPacketGoesOnToLaterHandlers)
{
  ManualClock clock;
  ScriptedController controller;
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&device);
  robot.setCycleChained(false);
  connectOnHeldClock(robot, clock);
  ASSERT_TRUE(robot.isConnected());
  // The reader has had its answer, so it has no request pending and the packet pushed below is one
  // nobody asked for.
  ASSERT_TRUE(robot.getConfigPacketReader()->hasPacketArrived());

  std::vector<int> seen;
  struct Recorder : OvRetFunctor1<bool, OvRobotPacket *>
  {
    std::vector<int> *ids = nullptr;
    // Called without a packet there is nothing to record, so nothing is taken.
    bool invokeR() override { return false; }
    bool invokeR(OvRobotPacket *packet) override
    {
      ids->push_back(packet->getID());
      // Claims the packet, which ends its way through the handlers.
      return true;
    }
  } recorder;
  recorder.ids = &seen;
  robot.addPacketHandler(&recorder, 2);
  controller.push(ControllerPackets::config(ControllerPackets::ConfigFields()));
  robot.packetHandler();
  // The recorder is declared after the robot and so is destroyed before it; its registration has
  // to go first.
  robot.remPacketHandler(&recorder);
  EXPECT_EQ(seen, std::vector<int>{0x20});
  forget(robot);
}

TEST_F(OvRobotConnectTest, AReplayedLogConnectsAtOnceAsTheRobotItRecorded)
{
  writeParams("m3ra", "Section General settings\nRobotWidth 321\n");
  // The line after the robot name heading holds name, type and subtype. They take the place of
  // what a controller would report in the handshake, and the subtype again selects the file in
  // params.
  const std::string named = myDir.write("named.log", "// Quendor log file\n"
                                                     "// Robot name\n"
                                                     "unit7 Tarsel m3ra\n");
  const std::string placed = myDir.write("placed.log", "// Quendor log file\n"
                                                       "// Robot position\n"
                                                       "100 200 45\n");
  {
    OvLogFileConnection log;
    log.setLogFile(named.c_str());
    OvRobot robot("conn", true, false);
    CountingCallback connected;
    robot.addConnectCallback(&connected.functor);
    robot.setDeviceConnection(&log);
    ASSERT_TRUE(robot.blockingConnect());
    EXPECT_EQ(connected.calls, 1);
    EXPECT_STREQ(robot.getRobotName(), "unit7");
    EXPECT_STREQ(robot.getRobotSubType(), "m3ra");
    EXPECT_STREQ(robot.getRobotParams()->getSubclass(), "m3ra");
    // A width of 321 can only come from the m3ra file written above, so the file was really
    // loaded.
    EXPECT_EQ(robot.getRobotParams()->getRobotWidth(), 321);
    EXPECT_FALSE(robot.isCycleChained());
    forget(robot);
  }
  {
    OvLogFileConnection log;
    log.setLogFile(placed.c_str());
    OvRobot robot("conn", true, false);
    robot.setDeviceConnection(&log);
    ASSERT_TRUE(robot.blockingConnect());
    // The position line in the log becomes the robot's starting pose.
    EXPECT_EQ(robot.getPose(), OvPose(100, 200, 45));
    forget(robot);
  }
}

TEST_F(OvRobotConnectTest, ControllerStillServingAnEarlierConnectionIsClosedFirst)
{
  ScriptedController controller;
  controller.setOpen(true); // motor packets flow before the first sync
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&device);
  LogCapture log;

  ASSERT_TRUE(robot.blockingConnect());
  EXPECT_TRUE(log.contains("Attempting to close previous connection."));
  // At least one close command, since the robot may need more than one try before the motor
  // packets stop.
  EXPECT_GE(controller.countCommands(2, 1), 1);
  EXPECT_STREQ(robot.getRobotSubType(), "m2re");
  forget(robot);
}

// Slips a packet of its own in front of the controller's reply to the
// first sync command.
class InterruptedDevice : public ScriptedControllerDevice
{
public:
  InterruptedDevice(ScriptedController &controller, ControllerPackets::Bytes first)
      : ScriptedControllerDevice(controller), myFirst(std::move(first))
  {
  }
  int write(const char *data, unsigned int size) override
  {
    // A sync 0 frame is FA FB 03 00 00 00: six bytes with the command at index 3. The size is
    // tested first, so index 3 is not read from a shorter write.
    if (!mySlipped && size == 6 && data[3] == 0)
    {
      // Pushed before the command is passed on, so this packet is queued ahead of the controller's
      // own reply.
      controller().push(myFirst);
      mySlipped = true;
    }
    return ScriptedControllerDevice::write(data, size);
  }

private:
  ControllerPackets::Bytes myFirst;
  bool mySlipped = false;
};

TEST_F(OvRobotConnectTest, AResetReplyDropsWhatIsQueuedAndRestartsTheSyncSteps)
{
  ScriptedController controller;
  // 255 is the reply that sends the robot back to the start of the sync steps.
  InterruptedDevice device(controller, ControllerPackets::frame(255));
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&device);
  LogCapture log;
  ASSERT_TRUE(robot.blockingConnect());
  EXPECT_TRUE(log.contains("Attempting to correct syncCount"));
  // The first reply was dropped with the stray packet: sync 0 once more.
  std::vector<int> ids = controller.commandIds();
  ASSERT_GE(ids.size(), 5u);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5), (std::vector<int>{0, 0, 1, 2, 1}));
  forget(robot);
}

// The scripted controller behind a pseudo-terminal, so that the robot talks
// to it through a real serial connection; a thread of its own moves the
// bytes both ways.
class PtyControllerLine
{
public:
  // If the terminal cannot be set up, the slave name stays empty, no thread starts and ok answers
  // false.
  explicit PtyControllerLine(ScriptedController &controller) : myController(controller)
  {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    myMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (myMaster < 0 || grantpt(myMaster) != 0 || unlockpt(myMaster) != 0)
      return;
    const char *name = ptsname(myMaster);
    if (name != nullptr)
      mySlaveName = name;
    // Started last, since pump uses the open master at once.
    myThread = std::thread([this] { pump(); });
  }
  ~PtyControllerLine()
  {
    // Stop, join, then close: closing the master first would leave the thread working on a
    // descriptor that is gone or already reused.
    myRunning = false;
    if (myThread.joinable())
      myThread.join();
    if (myMaster >= 0)
      ::close(myMaster);
  }
  bool ok() const { return !mySlaveName.empty(); }
  const char *slaveName() const { return mySlaveName.c_str(); }

private:
  void pump()
  {
    char buffer[512];
    while (myRunning)
    {
      struct pollfd fd = {myMaster, POLLIN, 0};
      // Waits at most 1 ms, so the loop goes on serving the controller's output and notices a stop
      // while the robot is silent.
      if (poll(&fd, 1, 1) > 0 && (fd.revents & POLLIN) != 0)
      {
        const ssize_t got = ::read(myMaster, buffer, sizeof(buffer));
        if (got > 0)
          myController.received(buffer, static_cast<size_t>(got));
      }
      // Runs on each turn, with or without input, because the controller also has things to send
      // by itself.
      myController.tick();
      const size_t out = myController.takeOutgoing(buffer, sizeof(buffer));
      // A short write would cut a packet in two, so it is reported instead of passing as a lost
      // reply.
      if (out > 0 && ::write(myMaster, buffer, out) != static_cast<ssize_t>(out))
        ADD_FAILURE() << "pty write";
    }
  }

  // Held by reference and used from the thread, so the controller has to outlive this object.
  ScriptedController &myController;
  int myMaster = -1;
  std::string mySlaveName;
  std::atomic<bool> myRunning{true};
  std::thread myThread;
};

TEST_F(OvRobotConnectTest, BaudSwitchOverASerialLine)
{
  struct Case
  {
    int switchTo;
    int command; // -1: no switch asked for
  };
  // 38400 is asked for with argument 2 of command 50. 56800 is ignored with a warning, so no such
  // command goes out and the port stays at 9600.
  const Case cases[] = {{38400, 2}, {56800, -1}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.switchTo);
    // Written again for each case: the file name is the same and only the rate changes.
    writeParams("m2re", "Section General settings\nSwitchToBaudRate " +
                            std::to_string(c.switchTo) + "\n");
    ScriptedController controller;
    ControllerPackets::ConfigFields config;
    config.resetBaud = 2; // the controller can switch
    controller.setConfig(config);
    PtyControllerLine line(controller);
    ASSERT_TRUE(line.ok());
    OvSerialConnection serial;
    serial.setPort(line.slaveName());
    OvRobot robot("conn", true, false);
    robot.setDeviceConnection(&serial);
    LogCapture log;

    ASSERT_TRUE(robot.blockingConnect());
    if (c.command >= 0)
    {
      EXPECT_EQ(controller.countCommands(50, c.command), 1);
      // The robot's own port has to follow the controller to the new rate, or the two could no
      // longer understand each other.
      EXPECT_EQ(serial.getBaud(), c.switchTo);
    }
    else
    {
      EXPECT_EQ(controller.countCommands(50), 0);
      EXPECT_TRUE(log.contains("Warning: SwitchToBaud is set to 56800 baud, ignoring."));
      EXPECT_TRUE(log.contains("\tGood bauds are 9600 19200 38400 56800 115200."));
      EXPECT_EQ(serial.getBaud(), 9600);
    }
    forget(robot);
  }
}

TEST_F(OvRobotConnectTest, FailuresEndInFailedConnect)
{
  // One robot goes through all three failures, so the count of failed calls rises 1, 2, 3 and also
  // shows that a failure does not block the next try.
  OvRobot robot("conn", true, false);
  CountingCallback failed, connected;
  robot.addFailedCallback(&failed.functor);
  robot.addConnectCallback(&connected.functor);

  {
    LogCapture log;
    EXPECT_FALSE(robot.blockingConnect());
    EXPECT_TRUE(log.contains("Cannot connect, no connection has been set."));
    EXPECT_TRUE(log.contains("Failed to connect to robot."));
    EXPECT_EQ(failed.calls, 1);
  }
  {
    ScriptedController controller;
    ScriptedControllerDevice device(controller);
    device.setOpenFails(true);
    robot.setDeviceConnection(&device);
    LogCapture log;
    EXPECT_FALSE(robot.blockingConnect());
    EXPECT_TRUE(log.contains("Could not connect, because open on the device connection failed."));
    EXPECT_EQ(failed.calls, 2);
    // The device belongs to this block, so the robot must let go of it before the block ends.
    robot.setDeviceConnection(nullptr);
  }
  {
    // A subtype that matches no model, and no parameter file at all.
    ScriptedController controller;
    controller.setSubtype("nosuchmodel");
    controller.setName("nosuchname");
    ScriptedControllerDevice device(controller);
    robot.setDeviceConnection(&device);
    LogCapture log;
    std::atomic<int> result{-1};
    // A second thread waits for the outcome while this one connects; it must be told of the
    // failure and not run into its 5000 ms.
    std::thread waiter([&] { result = robot.waitForConnectOrConnFail(5000); });
    EXPECT_FALSE(robot.blockingConnect());
    waiter.join();
    EXPECT_EQ(result, OvRobot::WAIT_FAILED_CONN);
    EXPECT_TRUE(log.contains(
        "Error: Have no parameters for this robot, bad configuration or out of date Orvo"));
    EXPECT_EQ(failed.calls, 3);
    // The handshake itself succeeds, and the missing parameters are noticed after it. The
    // controller therefore has to be told to close, and the line is closed as well.
    EXPECT_EQ(controller.countCommands(2, 1), 1) << "told to close again";
    EXPECT_EQ(device.getStatus(), OvDeviceConnection::CLOSED);
    robot.setDeviceConnection(nullptr);
  }
  EXPECT_EQ(connected.calls, 0);
  EXPECT_FALSE(robot.isConnected());
}

TEST_F(OvRobotConnectTest, SilentTcpPeerFailsOnTheSixthTry)
{
  // A real listener that accepts and never says a word.
  ScriptedController controller;
  // The peer still accepts the connection and reads, so opening the line works and the failure
  // comes from the missing replies.
  controller.setAnswers(false);
  ScriptedControllerPeer peer(controller);
  ASSERT_TRUE(peer.start());
  OvTcpConnection tcp;
  tcp.setPort("127.0.0.1", peer.port());
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&tcp);
  LogCapture log;

  EXPECT_FALSE(robot.blockingConnect());
  EXPECT_EQ(log.count("No packet."), 6u);
  EXPECT_TRUE(log.contains("Could not connect, no robot responding."));
  EXPECT_EQ(log.count(" Robot may be connected but not open, trying to dislodge."), 2u);

  // Each try is a sync 0; the dislodge command follows the fourth and the
  // fifth.
  ASSERT_TRUE(waitFor([&] { return controller.commands().size() >= 8; }));
  std::vector<int> ids = controller.commandIds();
  EXPECT_EQ(ids, (std::vector<int>{0, 0, 0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(controller.countCommands(1, 1), 2);
}

TEST_F(OvRobotConnectTest, SettleCallbacksAtOnceConnectCallbacksAfterTheSettleTime)
{
  ManualClock clock;
  ScriptedController controller;
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  robot.setSettleTime(2000);
  std::vector<std::string> order;
  CountingCallback settled("settle"), connected("connect");
  settled.order = &order;
  connected.order = &order;
  robot.addSettleCallback(&settled.functor);
  robot.addConnectCallback(&connected.functor);
  robot.setDeviceConnection(&device);

  ASSERT_TRUE(connectOnHeldClock(robot, clock));
  // Both callbacks run in the one blockingConnect: the settle callback when settling starts, the
  // connect callback when it ends.
  ASSERT_EQ(order, (std::vector<std::string>{"settle", "connect"}));
  const long long settleMs = connected.lastAt - settled.lastAt;
  // Measured on the held clock, so a slow machine cannot stretch or shorten it. The time has to be
  // exceeded, not just reached.
  EXPECT_GT(settleMs, 2000);
  forget(robot);
}

TEST_F(OvRobotConnectTest, DisconnectTellsTheControllerAndClosesTheLine)
{
  ScriptedController controller;
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  CountingCallback normally, onError;
  robot.addDisconnectNormallyCB(&normally.functor);
  robot.addDisconnectOnErrorCB(&onError.functor);
  robot.setDeviceConnection(&device);

  // Not connected: nothing is sent.
  EXPECT_TRUE(robot.disconnect());
  EXPECT_TRUE(controller.commands().empty());

  ASSERT_TRUE(robot.blockingConnect());
  // Forgets the handshake, so the close command counted below can only come from disconnect.
  controller.clearCommands();
  LogCapture log;
  robot.lock();
  EXPECT_TRUE(robot.disconnect());
  robot.unlock();
  EXPECT_TRUE(log.contains("Disconnecting from robot."));
  // A disconnect that was asked for runs the normal callbacks and not the error ones.
  EXPECT_EQ(normally.calls, 1);
  EXPECT_EQ(onError.calls, 0);
  EXPECT_EQ(controller.countCommands(2, 1), 1);
  EXPECT_EQ(device.getStatus(), OvDeviceConnection::CLOSED);
  EXPECT_FALSE(robot.isConnected());
}

TEST_F(OvRobotConnectTest, SilenceDropsTheConnection)
{
  ManualClock clock;
  ScriptedController controller;
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  CountingCallback onError, normally;
  robot.addDisconnectOnErrorCB(&onError.functor);
  robot.addDisconnectNormallyCB(&normally.functor);
  robot.setDeviceConnection(&device);
  robot.setCycleChained(false);

  connectOnHeldClock(robot, clock);
  ASSERT_TRUE(robot.isConnected());

  controller.setSendsMotorPackets(false);
  LogCapture log;
  // Hardly any held time has passed since the last packet, so silence alone does not yet end the
  // connection.
  robot.packetHandler();
  EXPECT_TRUE(robot.isConnected());
  // One millisecond more than the timeout of 8000.
  clock.advance(8001);
  robot.packetHandler();
  EXPECT_FALSE(robot.isConnected());
  EXPECT_TRUE(log.contains("Losing connection because nothing received from robot in"));
  EXPECT_TRUE(log.contains("(greater than the timeout of 8000)."));
  EXPECT_TRUE(log.contains("Lost connection to the robot because of error."));
  // The opposite of disconnect: a loss through silence runs the error callbacks and leaves the
  // normal ones alone.
  EXPECT_EQ(onError.calls, 1);
  EXPECT_EQ(normally.calls, 0);
  EXPECT_EQ(device.getStatus(), OvDeviceConnection::CLOSED);
}

TEST_F(OvRobotConnectTest, AsyncConnectRunsInTheCycle)
{
  ScriptedController controller;
  ScriptedControllerDevice device(controller);
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&device);
  // An asynchronous connect just leaves a request for the cycle, so with no cycle to pick it up it
  // is refused.
  EXPECT_FALSE(robot.asyncConnect()) << "the cycle is not running";

  robot.runAsync();
  // Held until the flag has been read, so the cycle does not complete the request in between.
  robot.lock();
  EXPECT_TRUE(robot.asyncConnect());
  EXPECT_TRUE(robot.isAsyncConnectRequested());
  robot.unlock();
  // The handshake runs on the cycle's thread, so the result has to be waited for.
  EXPECT_EQ(robot.waitForConnectOrConnFail(10000), OvRobot::WAIT_CONNECTED);
  EXPECT_TRUE(robot.isConnected());
  // The request is used up once it has been carried out.
  EXPECT_FALSE(robot.isAsyncConnectRequested());
  robot.lock();
  EXPECT_FALSE(robot.asyncConnect()) << "already connected";
  robot.cancelConnection();
  robot.unlock();
  robot.stopRunning(false);
  // Waits for the cycle's thread to leave before the robot and the device it uses are destroyed.
  EXPECT_EQ(robot.waitForRunExit(5000), OvRobot::WAIT_RUN_EXIT);
}

TEST_F(OvRobotConnectTest, WaitsEndOnTimeoutOrWhenTheRobotStops)
{
  OvRobot robot("conn", true, false);
  EXPECT_EQ(robot.waitForConnect(30), OvRobot::WAIT_TIMEDOUT);
  EXPECT_EQ(robot.waitForConnectOrConnFail(30), OvRobot::WAIT_TIMEDOUT);

  // Woken by a stop, a wait for a connection does not report one.
  std::atomic<int> result{-1};
  // A timeout of 0 sets no limit, so this wait ends only on a connection or a wake-up.
  std::thread waiter([&] { result = robot.waitForConnect(0); });
  EXPECT_TRUE(waitFor([&] {
    // Repeated, because a wake-up sent before the other thread has begun to wait would be lost.
    robot.wakeAllWaitingThreads();
    return result.load() != -1;
  }));
  waiter.join();
  EXPECT_EQ(result, OvRobot::WAIT_INTR);
}

TEST_F(OvRobotConnectTest, CallbackListsTakePositionsOneAndTwoOnly)
{
  OvRobot robot("conn", true, false);
  std::vector<std::string> order;
  CountingCallback first("first"), second("second"), third("third");
  for (CountingCallback *cb : {&first, &second, &third})
    cb->order = &order;

  // Member pointers let one body test four lists: add and rem change a list, and run is the event
  // that calls it.
  struct ListCase
  {
    // A default argument is not part of a member pointer's type, so the position has to be given
    // in each call.
    void (OvRobot::*add)(OvFunctor *, int);
    void (OvRobot::*rem)(OvFunctor *);
    void (OvRobot::*run)();
    const char *message;
  };
  const ListCase cases[] = {
      {&OvRobot::addSettleCallback, &OvRobot::remSettleCallback, &OvRobot::startSettling,
       "OvRobot::addSettleCallback: Invalid position."},
      {&OvRobot::addConnectCallback, &OvRobot::remConnectCallback, &OvRobot::madeConnection,
       "OvRobot::addConnectCallback: Invalid position."},
      {&OvRobot::addFailedCallback, &OvRobot::remFailedCallback, &OvRobot::failedConnect,
       "OvRobot::addFailedCallback: Invalid position."},
      {&OvRobot::addDisconnectOnErrorCB, &OvRobot::remDisconnectOnErrorCB,
       &OvRobot::dropConnection, "OvRobot::addDisconnectOnErrorCB: Invalid position"},
  };
  for (const ListCase &c : cases)
  {
    SCOPED_TRACE(c.message);
    order.clear();
    LogCapture log;
    (robot.*c.add)(&second.functor, 2);
    (robot.*c.add)(&third.functor, 2);
    (robot.*c.add)(&first.functor, 1);
    (robot.*c.add)(&third.functor, 3);
    (robot.*c.add)(&third.functor, 0);
    // Position 1 puts a callback at the front and 2 at the end. Positions 3 and 0 are refused with
    // one message each, so third is listed once.
    EXPECT_EQ(log.count(c.message), 2u);
    if (c.run == &OvRobot::dropConnection)
      robot.madeConnection(); // only a connected robot drops
    // Cleared again, so that the check sees only what the event itself called.
    order.clear();
    (robot.*c.run)();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    (robot.*c.rem)(&second.functor);
    (robot.*c.add)(&second.functor, 1);
    (robot.*c.add)(&second.functor, 2);
    (robot.*c.rem)(&second.functor); // every entry
    (robot.*c.rem)(&first.functor);
    (robot.*c.rem)(&third.functor);
    // After the first removal the list is first, third. Adding second at the front and at the end
    // makes it second, first, third, second, and one removal takes both entries of second. The
    // last two removals empty the list.
    order.clear();
    if (c.run == &OvRobot::dropConnection)
      robot.madeConnection();
    (robot.*c.run)();
    EXPECT_TRUE(order.empty());
    // Leaves the robot unconnected for the next case.
    robot.cancelConnection();
  }

  LogCapture log;
  robot.addDisconnectNormallyCB(&first.functor, 5);
  EXPECT_TRUE(log.contains("OvRobot::addDisconnectNormallyCB: Invalid position."));
}

TEST_F(OvRobotConnectTest, CommandsAreLoggedWhenAsked)
{
  MemoryDeviceConnection device;
  OvRobot robot("conn", true, false);
  robot.setDeviceConnection(&device);
  LogCapture log;

  // Sent before logging is switched on, so it is written to the device but must not appear in the
  // log.
  EXPECT_TRUE(robot.comInt(11, 300));
  EXPECT_FALSE(log.contains("Sent:"));
  robot.setLoggingSentPackets(true);
  EXPECT_TRUE(robot.isLoggingSentPackets());
  EXPECT_TRUE(robot.com(0));
  EXPECT_TRUE(robot.comInt(12, -90));
  EXPECT_TRUE(robot.com2Bytes(32, -3, 5));
  EXPECT_TRUE(robot.comStr(7, "ab"));
  EXPECT_TRUE(log.contains("Sent: com(0)"));
  EXPECT_TRUE(log.contains("Sent: comInt(12, -90)"));
  EXPECT_TRUE(log.contains("Sent: com2Bytes(32, -3, 5)"));
  EXPECT_TRUE(log.contains("Sent: comStr(7, 'ab')"));

  // After FA FB come the number of bytes that follow, the command, the argument type, the argument
  // with its low byte first and two checksum bytes. 300 is 0x012C and goes as 2C 01; -90 goes as
  // its magnitude 5A under another type. The checksum adds the bytes in pairs: 0B3B + 2C01 = 373C.
  // Without an argument just the command and the checksum follow, hence the count of 3.
  const std::vector<std::vector<unsigned char>> expected = {
      {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x37, 0x3C},
      {0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00},
      {0xFA, 0xFB, 0x06, 0x0C, 0x1B, 0x5A, 0x00, 0x66, 0x1B},
  };
  // One write from before logging and four after it. Only the first three are compared byte by
  // byte.
  ASSERT_EQ(device.writes().size(), 5u);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(device.writes()[i], expected[i]) << i;

  // Without an open line nothing goes out.
  device.setStatus(OvDeviceConnection::CLOSED);
  EXPECT_FALSE(robot.com(0));
  // Still five: the refused command was not written.
  EXPECT_EQ(device.writes().size(), 5u);
}

TEST_F(OvRobotConnectTest, MaximaAreCappedByTheAbsoluteMaxima)
{
  OvRobot robot("conn", true, false);
  struct Channel
  {
    void (OvRobot::*set)(double);
    double (OvRobot::*get)() const;
    bool (OvRobot::*setAbsolute)(double);
    // As it stands in the log message, which is why one of them has no "set" in front.
    const char *name;
    // Decelerations are stored as magnitudes, whereas the other limits keep their sign.
    bool isDecel;
  };
  const Channel channels[] = {
      {&OvRobot::setTransVelMax, &OvRobot::getTransVelMax, &OvRobot::setAbsoluteMaxTransVel,
       "setTransVelMax", false},
      {&OvRobot::setTransAccel, &OvRobot::getTransAccel, &OvRobot::setAbsoluteMaxTransAccel,
       "setTransAccel", false},
      {&OvRobot::setTransDecel, &OvRobot::getTransDecel, &OvRobot::setAbsoluteMaxTransDecel,
       "setTransDecel", true},
      {&OvRobot::setRotVelMax, &OvRobot::getRotVelMax, &OvRobot::setAbsoluteMaxRotVel,
       "rotVelMax", false},
      {&OvRobot::setRotAccel, &OvRobot::getRotAccel, &OvRobot::setAbsoluteMaxRotAccel,
       "setRotAccel", false},
      {&OvRobot::setRotDecel, &OvRobot::getRotDecel, &OvRobot::setAbsoluteMaxRotDecel,
       "setRotDecel", true},
      {&OvRobot::setLatVelMax, &OvRobot::getLatVelMax, &OvRobot::setAbsoluteMaxLatVel,
       "setLatVelMax", false},
      {&OvRobot::setLatAccel, &OvRobot::getLatAccel, &OvRobot::setAbsoluteMaxLatAccel,
       "setLatAccel", false},
      {&OvRobot::setLatDecel, &OvRobot::getLatDecel, &OvRobot::setAbsoluteMaxLatDecel,
       "setLatDecel", true},
  };
  for (const Channel &c : channels)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((robot.*c.get)(), 0);
    // A negative absolute maximum is refused; the 500 set next is what the following steps are
    // capped at.
    EXPECT_FALSE((robot.*c.setAbsolute)(-1));
    ASSERT_TRUE((robot.*c.setAbsolute)(500));

    LogCapture log;
    (robot.*c.set)(400);
    EXPECT_EQ((robot.*c.get)(), 400);
    (robot.*c.set)(-300);
    // -300 becomes 300 for a deceleration and stays -300 for the rest; neither is over 500, so
    // nothing is logged.
    EXPECT_EQ((robot.*c.get)(), c.isDecel ? 300 : -300);
    EXPECT_TRUE(log.text().empty());
    (robot.*c.set)(c.isDecel ? -700 : 700);
    // Both 700 and -700 end at 500, but the message quotes the value as it was passed in, with its
    // sign.
    EXPECT_EQ((robot.*c.get)(), 500);
    EXPECT_TRUE(log.contains(std::string("OvRobot: ") + c.name + " of " +
                             (c.isDecel ? "-700" : "700") +
                             " is over the absolute max of 500, capping it"));

    // A lower absolute maximum brings the current one down silently.
    log.clear();
    // The current value is 500 from the step before, so the new bound of 200 has to pull it down
    // at once, not at the next call of the setter.
    ASSERT_TRUE((robot.*c.setAbsolute)(200));
    EXPECT_EQ((robot.*c.get)(), 200);
    EXPECT_TRUE(log.text().empty());
  }
  // Takes the current limits of all channels back to 0, where they stood before the first set.
  robot.resetState();
  for (const Channel &c : channels)
    EXPECT_EQ((robot.*c.get)(), 0) << c.name;
}

} // namespace
