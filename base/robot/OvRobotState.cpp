// The robot's sensor state: battery, IO values, odometers, rate counters,
// sonar updates and the reset of all of it for a new connection.

#include "OvRobot.h"

#include "OvLog.h"
#include "OvRobotParams.h"

void OvRobot::resetSensorState()
{
  resetTripOdometer();
  myPoseInterpolation.reset();
  myEncoderPoseInterpolation.reset();
  myFirstMotorPacket = true;

  // Clearing the averager and adding one sample gives it a defined average of 13 before any
  // measurement arrives.
  myBatteryVoltage = 13;
  myBatteryAverager.clear();
  myBatteryAverager.add(myBatteryVoltage);
  myRealBatteryVoltage = 13;
  myRealBatteryAverager.clear();
  myRealBatteryAverager.add(myRealBatteryVoltage);

  for (int i = 0; i < MAX_IO_ANALOG; ++i)
    myIOAnalog[i] = 0;
  for (int i = 0; i < MAX_IO_DIGITAL; ++i)
  {
    myIODigIn[i] = 0;
    myIODigOut[i] = 0;
  }
  // With the sizes at 0, the IO getters return 0 for every index until new sizes are set.
  myIOAnalogSize = 0;
  myIODigInSize = 0;
  myIODigOutSize = 0;
  myKinematicsDelay = 0;

  myChargeState = -1;
  // Drops an override from the previous connection, so it does not outlive the reset.
  myOverriddenChargeState = false;
  mySonarTable.clearExtraSonarWarning();
}

// --- Battery and charge ---

void OvRobot::setBatteryChargeValue(double charge)
{
  // Value, flag and time are set together, so a raised flag goes with a value and the time it was
  // set.
  myBatteryChargeValue = charge;
  myHaveBatteryChargeValue = true;
  myBatteryChargeValueTime.setToNow();
}

void OvRobot::overrideChargeState(int chargeState)
{
  myOverriddenChargeState = true;
  myChargeState = chargeState;
}

// --- Table-sensing infrared ---

bool OvRobot::isTableIRTriggered(int ioBit, int digInBit) const
{
  const OvRobotParams *params = getRobotParams();
  if (params == nullptr || !params->getTableSensingIR())
    return false;
  // Newer sensors are read from the fourth IO byte, which exists only when more than three bytes
  // are held; otherwise the digital input bits are used. In both, a cleared bit means triggered.
  if (params->getNewTableSensingIR() && myIODigInSize > 3)
    return (myIODigIn[3] & ioBit) == 0;
  return (myDigIn & digInBit) == 0;
}

// --- IO values ---

int OvRobot::getIOAnalog(int num) const
{
  // Checked against the number of values held, not the array's capacity.
  if (num < 0 || num >= myIOAnalogSize)
    return 0;
  return myIOAnalog[num];
}

double OvRobot::getIOAnalogVoltage(int num) const
{
  if (num < 0 || num >= myIOAnalogSize)
    return 0;
  // Only the low 12 bits are the reading: 0x1400 is masked to 0x400, or 1024, which gives about 5
  // V.
  return (myIOAnalog[num] & 0xFFF) * 0.0048828;
}

unsigned char OvRobot::getIODigIn(int num) const
{
  if (num < 0 || num >= myIODigInSize)
    return 0;
  return myIODigIn[num];
}

unsigned char OvRobot::getIODigOut(int num) const
{
  if (num < 0 || num >= myIODigOutSize)
    return 0;
  return myIODigOut[num];
}

// --- Odometers ---

void OvRobot::resetTripOdometer()
{
  myTripOdometerDistance = 0;
  myTripOdometerDegrees = 0;
  myTripOdometerStart.setToNow();
}

double OvRobot::getTripOdometerTime() const
{
  return myTripOdometerStart.elapsedMsec() / 1000.0;
}

// --- Rate counters ---
//
// Each counter keeps the second it counts in (on the clock OvTime reads, so
// an injected test clock drives it too), the count of that second and the
// count of the second before.

void OvRobot::countRate(time_t *second, int *count, int *previousCount)
{
  const time_t now = OvTime().getSeconds();
  if (now != *second)
  {
    *second = now;
    *previousCount = *count;
    *count = 0;
  }
  ++*count;
}

// Reports the last complete second. With second 100, count 10 and previous count 9, it returns 9
// during second 100, 10 during 101, and 0 from 102 on, so a stopped stream falls to zero.
int OvRobot::ratePerSecond(time_t second, int count, int previousCount)
{
  const time_t now = OvTime().getSeconds();
  if (now == second)
    return previousCount;
  if (now == second + 1)
    return count;
  return 0;
}

int OvRobot::getMotorPacketsPerSecond() const
{
  return ratePerSecond(myMotorPacketSecond, myMotorPacketCount, myMotorPacketPrevCount);
}

int OvRobot::getSonarReadingsPerSecond() const
{
  return ratePerSecond(mySonarSecond, mySonarCount, mySonarPrevCount);
}

// --- Sonar ---

void OvRobot::updateSonarReading(int number, unsigned int range, OvTime timeReceived)
{
  // Only readings the table accepts count towards the rate.
  if (mySonarTable.update(number, range, myGlobalPose, myEncoderPose, getToGlobalTransform(),
                          getCounter(), timeReceived))
    countRate(&mySonarSecond, &mySonarCount, &mySonarPrevCount);
}

// --- Tracking ---

void OvRobot::setPacketsReceivedTracking(bool tracking)
{
  myPacketsReceivedTracking = tracking;
  // The count restarts on every call, whether tracking is switched on or off.
  myPacketsReceivedTrackingCount = 0;
  myPacketsReceivedTrackingStarted.setToNow();
}
