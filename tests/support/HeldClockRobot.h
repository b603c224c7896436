#ifndef TOLVANE_TESTS_SUPPORT_HELDCLOCKROBOT_H
#define TOLVANE_TESTS_SUPPORT_HELDCLOCKROBOT_H

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ManualClock.h"
#include "Orvo.h"
#include "OvRobot.h"
#include "ScriptedController.h"
#include "TempDir.h"
#include "WaitFor.h"

/// A robot connected to a scripted controller on the in-memory line while
/// the test holds OvTime's clock. The robot's cycle does not run: the test
/// steps it with cycle(), which moves the clock on by the cycle time and runs
/// the cycle's action handler and state reflector (with the robot locked),
/// so what the controller records is exactly what the reflector sent. With
/// no action added, a desire the test puts into getActionDesired() stays for
/// the reflector.
///
///   HeldClockRobot held;
///   ASSERT_TRUE(held.connect());
///   held.robot.setVel(250);
///   held.cycle();
///   EXPECT_EQ(held.controller.countCommands(11, 250), 1);
///
/// Parameters for the controller's model ("m2re") come from the text given
/// to connect, written as params/m2re.p under a library directory of the
/// object's own (the library's directory is put back on destruction).
class HeldClockRobot
{
public:
  HeldClockRobot() : device(controller), robot("held", true, false)
  {
    mySavedDirectory = Orvo::getDirectory();
    Orvo::setDirectory(myDir.path().c_str());
    mkdir(myDir.file("params").c_str(), 0700);
    device.advanceClockWhileIdle(clock);
    robot.setDeviceConnection(&device);
    robot.setCycleChained(false);
  }
  ~HeldClockRobot()
  {
    robot.lock();
    robot.cancelConnection();
    robot.unlock();
    if (!mySavedDirectory.empty())
      Orvo::setDirectory(mySavedDirectory.c_str());
  }

  HeldClockRobot(const HeldClockRobot &) = delete;
  HeldClockRobot &operator=(const HeldClockRobot &) = delete;

  /// Connects with paramText as the model's parameter file, then forgets
  /// the handshake's commands; the line's waits move the clock on. False
  /// when the connection failed.
  bool connect(const std::string &paramText = "")
  {
    if (!writeParams(paramText) || !robot.blockingConnect())
      return false;
    controller.clearCommands();
    return true;
  }

  /// As connect, for handshakes that wait on the clock without reading the
  /// line (a configuration packet that never comes): the connection runs on
  /// a thread of its own while this one moves the clock on, 20 ms a poll.
  /// The line's waits take real time from then on.
  bool connectAsClockRuns(const std::string &paramText = "")
  {
    if (!writeParams(paramText))
      return false;
    device.setIdleHook(std::function<void(unsigned int)>());
    std::atomic<bool> done{false};
    std::atomic<bool> result{false};
    std::thread connector([&] {
      result = robot.blockingConnect();
      done = true;
    });
    const bool finished = waitFor(
        [&] {
          clock.advance(20);
          return done.load();
        },
        20000);
    connector.join();
    if (!finished || !result)
      return false;
    controller.clearCommands();
    return true;
  }

  /// One cycle of msec (the cycle time by default): the clock moves on, then
  /// the action handler and the state reflector run.
  void cycle(long msec = -1)
  {
    clock.advance(msec < 0 ? static_cast<long>(robot.getCycleTime()) : msec);
    robot.lock();
    robot.actionHandler();
    robot.stateReflector();
    robot.unlock();
  }

  /// The held time in milliseconds.
  long long now() const { return clock.msec(); }

  ManualClock clock;
  ScriptedController controller;
  ScriptedControllerDevice device;
  OvRobot robot;

private:
  bool writeParams(const std::string &paramText)
  {
    return paramText.empty() || writeFileText(myDir.file("params/m2re.p"), paramText);
  }

  TempDir myDir{"heldrobot"};
  std::string mySavedDirectory;
};

#endif // TOLVANE_TESTS_SUPPORT_HELDCLOCKROBOT_H
