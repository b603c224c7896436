/*
 * Decodes the joystick packets of a robot into fractions and button states that readers fetch
 * later. The constructor hooks into the robot's connections and packets; connectCallback requests
 * the data, and handleJoystickPacket overwrites the stored values with each packet.
 */
#include "OvRobotJoyHandler.h"

#include "OvLog.h"
#include "OvRobot.h"
#include "OvRobotPacket.h"

OvRobotJoyHandler::OvRobotJoyHandler(OvRobot *robot)
    : myRobot(robot), myHandleJoystickPacketCB(this, &OvRobotJoyHandler::handleJoystickPacket),
      myConnectCB(this, &OvRobotJoyHandler::connectCallback)
{
  myHandleJoystickPacketCB.setName("OvRobotJoyHandler");
  if (myRobot == nullptr)
    return;
  myRobot->addConnectCallback(&myConnectCB, 2);
  myRobot->addPacketHandler(&myHandleJoystickPacketCB, 1);
  // A robot already connected will not run the connect callback for this connection, so the
  // request is sent here.
  if (myRobot->isConnected())
    connectCallback();
}

OvRobotJoyHandler::~OvRobotJoyHandler()
{
  if (myRobot == nullptr)
    return;
  myRobot->remConnectCallback(&myConnectCB);
  myRobot->remPacketHandler(&myHandleJoystickPacketCB);
}

void OvRobotJoyHandler::connectCallback()
{
  if (myRobot != nullptr)
    myRobot->comInt(17, 2);
}

bool OvRobotJoyHandler::handleJoystickPacket(OvRobotPacket *packet)
{
  // Refused before any read, so another packet's contents are left unread.
  if (packet == nullptr || packet->getID() != 0xF8)
    return false;
  myDataReceived.setToNow();
  // The reads follow the packet's layout, so their order must not change.
  myButton1 = packet->bufToUByte() != 0;
  myButton2 = packet->bufToUByte() != 0;
  // Centred on 512, with left positive: a raw 0 gives 1, 512 gives 0 and 1023 about -0.998. The
  // next line has the opposite sign, so a raw 0 gives -1.
  myJoyX = (512.0 - packet->bufToUByte2()) / 512.0;
  myJoyY = (packet->bufToUByte2() - 512.0) / 512.0;
  myThrottle = packet->bufToUByte2() / 1024.0;
  if (!myGotData)
  {
    OvLog::log(OvLog::Verbose, "Received joystick information from the robot");
    myGotData = true;
  }
  return true;
}

void OvRobotJoyHandler::getDoubles(double *x, double *y, double *throttle) const
{
  if (x != nullptr)
    *x = myJoyX;
  if (y != nullptr)
    *y = myJoyY;
  if (throttle != nullptr)
    *throttle = myThrottle;
}
