/*
 * Asks the robot for its configuration packet, decodes the reply into fields and formats them as
 * text for the log. requestPacket marks a request as pending and sends the command, and connected
 * sends it again if a connection comes up while it is still pending. packetHandler accepts a
 * packet only during a pending request, stores the fields and then invokes the optional callback.
 * The flags myPacketRequested and myPacketArrived carry this state between the three. The text
 * builders read only the stored fields and the robot's parameters, so they show packet data only
 * after a reply has been decoded.
 */
#include "OvRobotConfigPacketReader.h"

#include <cstdarg>
#include <cstdio>

#include "OvLog.h"
#include "OvRobot.h"
#include "OvRobotPacket.h"
#include "OvRobotParams.h"
#include "OvUtil.h"

namespace
{

// Texts in the packet are read into buffers of this size.
constexpr int TEXT_BUFFER_SIZE = 256;
// A pending request is not sent again sooner than this.
constexpr int REQUEST_REPEAT_MS = 200;

std::string readText(OvRobotPacket *packet)
{
  char buffer[TEXT_BUFFER_SIZE];
  // Terminated up front so that the result is an empty string if nothing is written to the buffer.
  buffer[0] = '\0';
  packet->bufToStr(buffer, TEXT_BUFFER_SIZE);
  return buffer;
}

// Appends one formatted line and its newline.
void addLine(std::string &text, const char *format, ...)
{
  // vsnprintf cuts a longer line to 1023 characters. The newline is appended separately, so even a
  // cut line stays a line of its own.
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  text += line;
  text += '\n';
}

// Makes one log call per line. For "a\nb\n" start moves 0, 2, 4 and the loop ends at the size, so
// the final newline yields no blank entry. Text without a final newline is still logged in full.
void logLines(const std::string &text)
{
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    OvLog::logPlain(OvLog::Terse, text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

} // namespace

// The robot is given the addresses of two member functors, so this object must stay at the same
// address while it is registered. A null robot is accepted and simply leaves nothing registered.
OvRobotConfigPacketReader::OvRobotConfigPacketReader(OvRobot *robot, bool onlyOneRequest,
                                                     OvFunctor *packetArrivedCB)
    : myRobot(robot), myOnlyOneRequest(onlyOneRequest), myPacketArrivedCB(packetArrivedCB),
      myPacketHandlerCB(this, &OvRobotConfigPacketReader::packetHandler),
      myConnectedCB(this, &OvRobotConfigPacketReader::connected)
{
  myPacketHandlerCB.setName("OvRobotConfigPacketReader");
  if (myRobot != nullptr)
  {
    myRobot->addPacketHandler(&myPacketHandlerCB, 2);
    myRobot->addConnectCallback(&myConnectedCB, 2);
  }
}

OvRobotConfigPacketReader::~OvRobotConfigPacketReader()
{
  // Both functors die with this object, so they have to be taken out of the robot first. The robot
  // must therefore still exist at this point.
  if (myRobot != nullptr)
  {
    myRobot->remPacketHandler(&myPacketHandlerCB);
    myRobot->remConnectCallback(&myConnectedCB);
  }
}

// Returns true when a request was sent or a recent one is still pending, and false when the single
// allowed reply is already in or the command could not be sent.
bool OvRobotConfigPacketReader::requestPacket()
{
  if (myOnlyOneRequest && myPacketArrived)
    return false;
  // A call 50 ms after a pending request returns true without sending, while one at 250 ms sends
  // again.
  if (myPacketRequested && myLastRequestTime.elapsedMsec() < REQUEST_REPEAT_MS)
    return true;
  // The flags are set before sending because packetHandler ignores packets unless a request is
  // pending. They also stay set if the send fails, which lets connected try again later.
  myPacketArrived = false;
  myPacketRequested = true;
  myLastRequestTime.setToNow();
  return myRobot != nullptr && myRobot->comInt(REQUEST_COMMAND, 1);
}

void OvRobotConfigPacketReader::connected()
{
  if (myPacketRequested && myRobot != nullptr)
    myRobot->comInt(REQUEST_COMMAND, 1);
}

// Returns true only for a packet it has decoded. A second reply to the same request is turned
// down, because the first one cleared myPacketRequested.
bool OvRobotConfigPacketReader::packetHandler(OvRobotPacket *packet)
{
  if (packet == nullptr || packet->getID() != PACKET_ID || myPacketArrived || !myPacketRequested)
    return false;
  myPacketRequested = false;
  myPacketArrived = true;

  // The reads below follow the packet layout, each one starting where the previous one stopped.
  // Changing the order or width of one, or dropping one whose result is unused, would shift every
  // field after it.
  myType = readText(packet);
  mySubType = readText(packet);
  mySerialNumber = readText(packet);
  // Read only to step over a byte that is not stored.
  packet->bufToUByte();
  myRotVelTop = packet->bufToUByte2();
  myTransVelTop = packet->bufToUByte2();
  myRotAccelTop = packet->bufToUByte2();
  myTransAccelTop = packet->bufToUByte2();
  myPwmMax = packet->bufToUByte2();
  myName = readText(packet);
  mySipCycleTime = packet->bufToUByte();
  myHostBaud = packet->bufToUByte();
  myAux1Baud = packet->bufToUByte();
  myHasGripper = packet->bufToUByte2() != 0;
  myFrontSonar = packet->bufToUByte2() != 0;
  // One byte wide, unlike the two-byte gripper and front sonar flags before it.
  myRearSonar = packet->bufToUByte() != 0;
  packet->bufToUByte2();
  myRevCount = packet->bufToUByte2();
  myWatchdog = packet->bufToUByte2();
  myNormalMotorPackets = packet->bufToUByte() != 0;
  myStallVal = packet->bufToUByte2();
  myStallCount = packet->bufToUByte2();
  myJoyVel = packet->bufToUByte2();
  myJoyRotVel = packet->bufToUByte2();
  myRotVelMax = packet->bufToUByte2();
  myTransVelMax = packet->bufToUByte2();
  myRotAccel = packet->bufToUByte2();
  myRotDecel = packet->bufToUByte2();
  myRotKP = packet->bufToUByte2();
  myRotKV = packet->bufToUByte2();
  myRotKI = packet->bufToUByte2();
  myTransAccel = packet->bufToUByte2();
  myTransDecel = packet->bufToUByte2();
  myTransKP = packet->bufToUByte2();
  myTransKV = packet->bufToUByte2();
  myTransKI = packet->bufToUByte2();
  myFrontBumps = packet->bufToUByte();
  myRearBumps = packet->bufToUByte();
  myHasCharger = packet->bufToUByte();
  mySonarCycle = packet->bufToUByte();
  // Only the value 2 gives true; 0, 1 or any other value gives false.
  myResetBaud = packet->bufToUByte() == 2;
  myGyroType = packet->bufToUByte();
  myDriftFactor = packet->bufToUByte2();
  myAux2Baud = packet->bufToUByte();
  myAux3Baud = packet->bufToUByte();
  myTicksMM = packet->bufToUByte2();
  myShutdownVoltage = packet->bufToUByte2();
  myFirmwareVersion = readText(packet);
  myGyroCW = packet->bufToUByte2();
  myGyroCCW = packet->bufToUByte2();
  myKinematicsDelay = packet->bufToUByte();
  myLatVelTop = packet->bufToUByte2();
  myLatAccelTop = packet->bufToUByte2();
  myLatVelMax = packet->bufToUByte2();
  myLatAccel = packet->bufToUByte2();
  myLatDecel = packet->bufToUByte2();
  myHaulerChargeTreshold = packet->bufToUByte2();
  myPDBPort = packet->bufToUByte();
  myGyroRateLimit = packet->bufToUByte2();
  // The packet may end before this last field, in which case -128, the lowest value of a signed
  // byte, is stored instead.
  if (packet->getDataLeftLength() > 0)
    myHighTemperatureShutdown = packet->bufToByte();
  else
    myHighTemperatureShutdown = -128;

  // Invoked last, so the callback finds every field filled in and myPacketArrived already set.
  if (myPacketArrivedCB != nullptr)
    myPacketArrivedCB->invoke();
  return true;
}

// A missing robot or parameter set counts as no lateral velocity, so the lateral lines are left
// out of both texts.
bool OvRobotConfigPacketReader::hasLatVelocity() const
{
  return myRobot != nullptr && myRobot->getRobotParams() != nullptr && myRobot->getRobotParams()->getHasLatVel();
}

std::string OvRobotConfigPacketReader::buildString() const
{
  std::string text;
  addLine(text, "General information:");
  addLine(text, "Robot is type '%s' subtype '%s'", myType.c_str(), mySubType.c_str());
  addLine(text, "serial number '%s' name '%s'", mySerialNumber.c_str(), myName.c_str());
  addLine(text, "firmware version '%s'", myFirmwareVersion.c_str());
  addLine(text, "Intrinsic properties and unsettable maxes:");
  addLine(text, "TransVelTop %d TransAccelTop %d", myTransVelTop, myTransAccelTop);
  addLine(text, "RotVelTop %d RotAccelTop %d", myRotVelTop, myRotAccelTop);
  if (hasLatVelocity())
    addLine(text, "LatVelTop %d LatAccelTop %d", myLatVelTop, myLatAccelTop);
  addLine(text, "PWMMax %d ResetBaud %s", myPwmMax, OvUtil::convertBool(myResetBaud));
  addLine(text, "Current values:");
  // The movement values come from the same builder that logMovement uses, so a change there shows
  // in both outputs.
  text += buildStringMovement();
  addLine(text, "Accessories:");
  addLine(text, "Gripper %s FrontSonar %s RearSonar %s Charger %d GyroType %d", OvUtil::convertBool(myHasGripper),
          OvUtil::convertBool(myFrontSonar), OvUtil::convertBool(myRearSonar), myHasCharger, myGyroType);
  addLine(text, "FrontBumps %d RearBumps %d", myFrontBumps, myRearBumps);
  addLine(text, "Settings:");
  addLine(text, "SipCycle %d SonarCycle %d HostBaud %d Aux1Baud %d", mySipCycleTime, mySonarCycle, myHostBaud,
          myAux1Baud);
  addLine(text, "StallVal %d StallCount %d RevCount %d Watchdog %d", myStallVal, myStallCount, myRevCount,
          myWatchdog);
  addLine(text, "GyroRateLimit %d", myGyroRateLimit);
  addLine(text, "JoyVel %d JoyRVel %d NormalMotorPackets %s", myJoyVel, myJoyRotVel,
          OvUtil::convertBool(myNormalMotorPackets));
  addLine(text, "PID Settings:");
  addLine(text, "Trans kp %d kv %d ki %d", myTransKP, myTransKV, myTransKI);
  addLine(text, "Rot kp %d kv %d ki %d", myRotKP, myRotKV, myRotKI);
  addLine(text, "Other:");
  addLine(text, "DriftFactor %d KinematicsDelay %d", myDriftFactor, myKinematicsDelay);
  addLine(text, "Aux2Baud setting %d Aux3Baud setting %d", myAux2Baud, myAux3Baud);
  addLine(text, "PDBPort setting %d", myPDBPort);
  addLine(text, "TicksMM %d GyroCW %d GyroCCW %d", myTicksMM, myGyroCW, myGyroCCW);
  addLine(text, "ShutdownVoltage %d HaulerChargeTreshold %d", myShutdownVoltage, myHaulerChargeTreshold);
  addLine(text, "HighTempShutdown %d", myHighTemperatureShutdown);
  return text;
}

std::string OvRobotConfigPacketReader::buildStringMovement() const
{
  std::string text;
  addLine(text, "TransVelMax %d TransAccel %d TransDecel %d", myTransVelMax, myTransAccel, myTransDecel);
  addLine(text, "RotVelMax %d RotAccel %d RotDecel %d", myRotVelMax, myRotAccel, myRotDecel);
  if (hasLatVelocity())
    addLine(text, "LatVelMax %d LatAccel %d LatDecel %d", myLatVelMax, myLatAccel, myLatDecel);
  return text;
}

void OvRobotConfigPacketReader::log() const { logLines(buildString()); }

void OvRobotConfigPacketReader::logMovement() const { logLines(buildStringMovement()); }
