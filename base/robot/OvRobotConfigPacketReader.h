#ifndef OVROBOTCONFIGPACKETREADER_H
#define OVROBOTCONFIGPACKETREADER_H

#include <string>

#include "OvFunctor.h"
#include "OvTime.h"

class OvRobot;
class OvRobotPacket;

/// Asks the robot's controller for its configuration packet (id 0x20),
/// decodes it once and keeps its values: identity texts, the controller's
/// top speeds and accelerations, the current maxima, accessories,
/// communication settings and gains.
///
/// The reader hangs itself into the robot's packet handlers (at the back) and
/// connect callbacks; its destructor takes both out again. It consumes a
/// configuration packet only while a request of its own is pending, so an
/// unrequested one goes on to the handlers after it. A request is resent on
/// every connection made while it is pending; requests closer than 200 ms to
/// the previous one send nothing. With only-one-request, the first packet's
/// values stay for the reader's life.
///
/// No lock of its own: it runs on the robot's cycle and connect paths with
/// the robot locked, and is read under the same lock.
class OvRobotConfigPacketReader
{
public:
  /// The controller's packet id of the configuration packet.
  static constexpr int PACKET_ID = 0x20;
  /// The command that asks for it (with the integer argument 1).
  static constexpr int REQUEST_COMMAND = 18;

  /// packetArrivedCB (not owned, may be null) runs when a packet is decoded.
  explicit OvRobotConfigPacketReader(OvRobot *robot, bool onlyOneRequest = false,
                                     OvFunctor *packetArrivedCB = nullptr);
  ~OvRobotConfigPacketReader();

  OvRobotConfigPacketReader(const OvRobotConfigPacketReader &) = delete;
  OvRobotConfigPacketReader &operator=(const OvRobotConfigPacketReader &) = delete;

  /// Asks the controller for the packet. False once the packet arrived when
  /// only one request is wanted, and when the request could not be sent;
  /// true without sending again while a request sent less than 200 ms ago is
  /// pending.
  bool requestPacket();
  bool hasPacketArrived() const { return myPacketArrived; }
  /// Connect callback: resends a pending request.
  void connected();
  /// Packet handler: true when it took the packet.
  bool packetHandler(OvRobotPacket *packet);

  /// The whole report, one line per group of values.
  std::string buildString() const;
  /// The current maxima only.
  std::string buildStringMovement() const;
  /// Logs the reports at level Terse, as plain text.
  void log() const;
  void logMovement() const;

  const char *getType() const { return myType.c_str(); }
  const char *getSubType() const { return mySubType.c_str(); }
  const char *getSerialNumber() const { return mySerialNumber.c_str(); }
  int getRotVelTop() const { return myRotVelTop; }
  int getTransVelTop() const { return myTransVelTop; }
  int getRotAccelTop() const { return myRotAccelTop; }
  int getTransAccelTop() const { return myTransAccelTop; }
  int getPwmMax() const { return myPwmMax; }
  const char *getName() const { return myName.c_str(); }
  int getSipCycleTime() const { return mySipCycleTime; }
  int getHostBaud() const { return myHostBaud; }
  int getAux1Baud() const { return myAux1Baud; }
  bool getHasGripper() const { return myHasGripper; }
  bool getFrontSonar() const { return myFrontSonar; }
  bool getRearSonar() const { return myRearSonar; }
  int getRevCount() const { return myRevCount; }
  int getWatchdog() const { return myWatchdog; }
  bool getNormalMotorPackets() const { return myNormalMotorPackets; }
  int getStallVal() const { return myStallVal; }
  int getStallCount() const { return myStallCount; }
  int getJoyVel() const { return myJoyVel; }
  int getJoyRotVel() const { return myJoyRotVel; }
  int getRotVelMax() const { return myRotVelMax; }
  int getTransVelMax() const { return myTransVelMax; }
  int getRotAccel() const { return myRotAccel; }
  int getRotDecel() const { return myRotDecel; }
  int getRotKP() const { return myRotKP; }
  int getRotKV() const { return myRotKV; }
  int getRotKI() const { return myRotKI; }
  int getTransAccel() const { return myTransAccel; }
  int getTransDecel() const { return myTransDecel; }
  int getTransKP() const { return myTransKP; }
  int getTransKV() const { return myTransKV; }
  int getTransKI() const { return myTransKI; }
  int getFrontBumps() const { return myFrontBumps; }
  int getRearBumps() const { return myRearBumps; }
  int getHasCharger() const { return myHasCharger; }
  int getSonarCycle() const { return mySonarCycle; }
  bool getResetBaud() const { return myResetBaud; }
  int getGyroType() const { return myGyroType; }
  int getDriftFactor() const { return myDriftFactor; }
  int getAux2Baud() const { return myAux2Baud; }
  int getAux3Baud() const { return myAux3Baud; }
  int getTicksMM() const { return myTicksMM; }
  int getShutdownVoltage() const { return myShutdownVoltage; }
  const char *getFirmwareVersion() const { return myFirmwareVersion.c_str(); }
  int getGyroCW() const { return myGyroCW; }
  int getGyroCCW() const { return myGyroCCW; }
  int getKinematicsDelay() const { return myKinematicsDelay; }
  int getLatVelTop() const { return myLatVelTop; }
  int getLatAccelTop() const { return myLatAccelTop; }
  int getLatVelMax() const { return myLatVelMax; }
  int getLatAccel() const { return myLatAccel; }
  int getLatDecel() const { return myLatDecel; }
  int getHaulerChargeTreshold() const { return myHaulerChargeTreshold; }
  int getPDBPort() const { return myPDBPort; }
  int getGyroRateLimit() const { return myGyroRateLimit; }
  int getHighTemperatureShutdown() const { return myHighTemperatureShutdown; }

private:
  bool hasLatVelocity() const;

  OvRobot *myRobot;
  bool myOnlyOneRequest;
  bool myPacketRequested = false;
  bool myPacketArrived = false;
  OvTime myLastRequestTime;
  OvFunctor *myPacketArrivedCB;
  OvRetFunctor1C<bool, OvRobotConfigPacketReader, OvRobotPacket *> myPacketHandlerCB;
  OvFunctorC<OvRobotConfigPacketReader> myConnectedCB;

  std::string myType;
  std::string mySubType;
  std::string mySerialNumber;
  int myRotVelTop = 0;
  int myTransVelTop = 0;
  int myRotAccelTop = 0;
  int myTransAccelTop = 0;
  int myPwmMax = 0;
  std::string myName;
  int mySipCycleTime = 0;
  int myHostBaud = 0;
  int myAux1Baud = 0;
  bool myHasGripper = false;
  bool myFrontSonar = false;
  bool myRearSonar = false;
  int myRevCount = 0;
  int myWatchdog = 0;
  bool myNormalMotorPackets = false;
  int myStallVal = 0;
  int myStallCount = 0;
  int myJoyVel = 0;
  int myJoyRotVel = 0;
  int myRotVelMax = 0;
  int myTransVelMax = 0;
  int myRotAccel = 0;
  int myRotDecel = 0;
  int myRotKP = 0;
  int myRotKV = 0;
  int myRotKI = 0;
  int myTransAccel = 0;
  int myTransDecel = 0;
  int myTransKP = 0;
  int myTransKV = 0;
  int myTransKI = 0;
  int myFrontBumps = 0;
  int myRearBumps = 0;
  int myHasCharger = 0;
  int mySonarCycle = 0;
  bool myResetBaud = false;
  int myGyroType = 0;
  int myDriftFactor = 0;
  int myAux2Baud = 0;
  int myAux3Baud = 0;
  int myTicksMM = 0;
  int myShutdownVoltage = 0;
  std::string myFirmwareVersion;
  int myGyroCW = 0;
  int myGyroCCW = 0;
  int myKinematicsDelay = 0;
  int myLatVelTop = 0;
  int myLatAccelTop = 0;
  int myLatVelMax = 0;
  int myLatAccel = 0;
  int myLatDecel = 0;
  int myHaulerChargeTreshold = 0;
  int myPDBPort = 0;
  int myGyroRateLimit = 0;
  int myHighTemperatureShutdown = 0;
};

#endif // OVROBOTCONFIGPACKETREADER_H
