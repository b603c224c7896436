#ifndef OVROBOTJOYHANDLER_H
#define OVROBOTJOYHANDLER_H

#include "OvFunctor.h"
#include "OvTime.h"

class OvRobot;
class OvRobotPacket;

/// The joystick wired to a robot's motion controller: asks the controller for
/// its joystick packets (id 0xF8) at every connection and keeps the latest
/// position, throttle and buttons.
///
///   OvRobotJoyHandler robotJoystick(&robot);   // before or after connecting
///   Orvo::setRobotJoyHandler(&robotJoystick);  // the library's one
///   double x, y, throttle;
///   robotJoystick.getDoubles(&x, &y, &throttle);
///
/// x runs from 1 (full left) to about -1 (full right), y from -1 (full back)
/// to about 1 (forward), the throttle from 0 to about 1. Until the first
/// packet x and y are 0, the throttle 1 and both buttons released; the
/// handler has no time-out of its own, getLastDataTime tells the values' age.
///
/// Packets are decoded in the robot's cycle with the robot locked, where the
/// readers (actions, inputs) run too: the handler has no lock of its own. It
/// must be destroyed before its robot.
class OvRobotJoyHandler
{
public:
  explicit OvRobotJoyHandler(OvRobot *robot);
  /// Leaves the robot's connect callbacks and packet handlers.
  ~OvRobotJoyHandler();

  OvRobotJoyHandler(const OvRobotJoyHandler &) = delete;
  OvRobotJoyHandler &operator=(const OvRobotJoyHandler &) = delete;

  /// Asks the controller for joystick packets (command 17 with 2).
  void connectCallback();
  /// Takes a joystick packet; false for any other packet.
  bool handleJoystickPacket(OvRobotPacket *packet);

  /// Copies x, y and the throttle into the pointers that are not null.
  void getDoubles(double *x, double *y, double *throttle) const;
  bool isFirstButtonPressed() const { return myButton1; }
  bool isSecondButtonPressed() const { return myButton2; }
  OvTime getLastDataTime() const { return myDataReceived; }
  /// Whether a joystick packet has come since the handler was made.
  bool gotData() const { return myGotData; }

private:
  OvRobot *myRobot;
  OvTime myDataReceived;
  bool myButton1 = false;
  bool myButton2 = false;
  double myJoyX = 0;
  double myJoyY = 0;
  double myThrottle = 1.0;
  bool myGotData = false;
  OvRetFunctor1C<bool, OvRobotJoyHandler, OvRobotPacket *> myHandleJoystickPacketCB;
  OvFunctorC<OvRobotJoyHandler> myConnectCB;
};

#endif // OVROBOTJOYHANDLER_H
