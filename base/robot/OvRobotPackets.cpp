// The robot's packet handling: the cycle's packet step, the handler list
// and the standard handlers of the controller's motor, encoder and IO
// packets.

#include "OvRobot.h"

#include <cmath>
#include <vector>

#include "OvLog.h"
#include "OvMath.h"
#include "OvRobotConfigPacketReader.h"
#include "OvRobotPacketReceiver.h"
#include "OvRobotParams.h"

namespace
{
constexpr std::uint8_t MOTOR_PACKET_ID = 0x32;
constexpr std::uint8_t MOTOR_PACKET_ID_2 = 0x33;
constexpr std::uint8_t ENCODER_PACKET_ID = 0x90;
constexpr std::uint8_t IO_PACKET_ID = 0xF0;
// Dealt with by handlePacket itself, before the handler list is looked at.
constexpr std::uint8_t RESET_PACKET_ID = 0xFF;

/// Ids 0x30 to 0x3F are motor packets as far as pacing the cycle goes.
bool isMotorPacketId(std::uint8_t id)
{
  // Wider than the two ids processMotorPacket accepts: a packet such as 0x35 ends the wait of a
  // chained cycle but is not decoded there.
  return (id & 0xF0) == 0x30;
}

/// Position counts wrap at 15 bits: a jump of more than 4096 counts is a
/// wrap, not a movement.
int unwrapPositionDelta(int delta)
{
  // Going from 32760 to 5 gives -32755, which becomes 13; the way back gives 32755, which becomes
  // -13.
  if (delta > 4096)
    return delta - 32768;
  if (delta < -4096)
    return delta + 32768;
  return delta;
}
} // namespace

// --- The handler list ---

bool OvRobot::addPacketHandler(OvRetFunctor1<bool, OvRobotPacket *> *functor, int position)
{
  // The walk in handlePacket stops at the first handler that returns true, so one added at the
  // front can claim a packet before those already listed.
  if (position == 1)
    myPacketHandlerList.push_front(functor);
  else if (position == 2)
    myPacketHandlerList.push_back(functor);
  else
  {
    OvLog::log(OvLog::Terse, "OvRobot::addPacketHandler: Invalid position.");
    return false;
  }
  return true;
}

void OvRobot::remPacketHandler(OvRetFunctor1<bool, OvRobotPacket *> *functor)
{
  myPacketHandlerList.remove(functor);
}

bool OvRobot::handlePacket(OvRobotPacket *packet)
{
  // Held while the handlers run. A handler that hands on another packet locks again on the same
  // thread, so the lock has to be re-entrant. Each return path below must unlock by hand.
  lock();
  // Done for every packet, wanted by a handler or not, because the timeout test in packetHandler
  // measures silence from this time.
  setLastPacketTime(packet->getTimeReceived());

  if (packet->getID() == RESET_PACKET_ID)
  {
    OvLog::log(OvLog::Terse, "Losing connection because robot was reset.");
    dropConnection();
    unlock();
    return false;
  }

  bool handled = false;
  // A handler may add or remove handlers: the packet goes to the handlers
  // listed when it came, walked in a copy. The robot's copy is reused from
  // packet to packet; a packet handed on from inside a handler gets its own.
  std::vector<OvRetFunctor1<bool, OvRobotPacket *> *> nestedWalk;
  const bool nested = myHandlingPacket;
  std::vector<OvRetFunctor1<bool, OvRobotPacket *> *> &handlers =
      nested ? nestedWalk : myPacketHandlerWalk;
  handlers.assign(myPacketHandlerList.begin(), myPacketHandlerList.end());
  myHandlingPacket = true;
  for (OvRetFunctor1<bool, OvRobotPacket *> *handler : handlers)
  {
    if (handler == nullptr)
      continue;
    if (handler->invokeR(packet))
    {
      handled = true;
      break;
    }
    // A handler that declined may have read some of the data, so the next one has to start again
    // from its beginning.
    packet->resetRead();
  }
  // Restores the earlier value instead of clearing it. After a nested call the outer walk is still
  // going through myPacketHandlerWalk, and a cleared flag would let a further nested packet refill
  // that vector in the middle of the walk.
  myHandlingPacket = nested;
  if (!handled)
    OvLog::log(OvLog::Normal, "No packet handler wanted packet with ID: 0x%x", packet->getID());
  unlock();
  return handled;
}

// --- The cycle's packet step ---

void OvRobot::trackPacketReceived(const char *kind, OvRobotPacket *packet, const OvTime &stepStart)
{
  // Callers log before handlePacket runs, so the first time shown is how far into the step the
  // packet came, without its own handling. The time in brackets counts from the start of tracking.
  if (!myPacketsReceivedTracking)
    return;
  OvLog::log(OvLog::Normal, "Rcvd: %s (%ld) 0x%x at %ld (%ld)", kind,
             myPacketsReceivedTrackingCount, packet->getID(),
             static_cast<long>(stepStart.elapsedMsec()),
             static_cast<long>(myPacketsReceivedTrackingStarted.elapsedMsec()));
  ++myPacketsReceivedTrackingCount;
}

void OvRobot::packetHandler()
{
  // While a connect is pending, the cycle gives its packet step to the connect handler and takes
  // no packets from the receiver here.
  if (isAsyncConnectRequested())
  {
    lock();
    asyncConnectHandler();
    unlock();
    return;
  }
  if (!isConnected())
    return;

  OvRobotPacketReceiver *receiver = getPacketReceiver();
  OvTime stopwatch;
  bool motorPacketHandled = false;

  // Drain what has arrived, for at most half a packet interval.
  int maxDrainMsec = static_cast<int>(getCycleTime()) / 2;
  const OvRobotConfigPacketReader *configReader = getConfigPacketReader();
  if (configReader != nullptr && configReader->hasPacketArrived())
    maxDrainMsec = configReader->getSipCycleTime() / 2;
  OvRobotPacket *packet;
  // A wait of 0 makes the receiver return null as soon as no packet has begun, which ends the
  // drain. The time limit is tested after handling, so a packet that is there is handled even when
  // the limit is very small. With a cycle time of 100 ms the limit is 50 ms.
  while ((packet = receiver->receivePacket(0)) != nullptr)
  {
    trackPacketReceived("prePacket", packet, stopwatch);
    handlePacket(packet);
    if (isMotorPacketId(packet->getID()))
      motorPacketHandled = true;
    if (stopwatch.elapsedMsec() > maxDrainMsec)
      break;
  }

  // A chained cycle waits for the next motor packet: the controller paces it.
  if (isCycleChained())
  {
    // The budget is two cycle times from the start of the step, less what the drain used: with 100
    // ms cycles and 30 ms spent, 170 ms remain. It is worked out again after each packet, so other
    // packets do not extend it.
    int wait = 2 * static_cast<int>(getCycleTime()) - stopwatch.elapsedMsec();
    // The conditions are tested anew each turn because a handler may drop the connection. A motor
    // packet seen in the drain skips the wait altogether. A negative wait is cut to 0, since as an
    // unsigned number it would become a huge one.
    while (isCycleChained() && !motorPacketHandled && isRunning() && isConnected() &&
           (packet = receiver->receivePacket(static_cast<unsigned int>(wait < 0 ? 0 : wait))) !=
               nullptr)
    {
      trackPacketReceived("Packet", packet, stopwatch);
      handlePacket(packet);
      if (isMotorPacketId(packet->getID()))
        motorPacketHandled = true;
      wait = 2 * static_cast<int>(getCycleTime()) - stopwatch.elapsedMsec();
    }
  }

  lock();
  const int timeout = getConnectionTimeoutTime();
  const int silence = getLastPacketTime().elapsedMsec();
  // The connection is tested again because a packet handled in this step, such as a reset, may
  // have dropped it. A timeout of 0 or less turns the test off.
  if (isConnected() && timeout > 0 && silence > timeout)
  {
    OvLog::log(OvLog::Terse,
               "Losing connection because nothing received from robot in %d milliseconds "
               "(greater than the timeout of %d).",
               silence, timeout);
    dropConnection();
  }
  unlock();

  if (myPacketsReceivedTracking)
    OvLog::log(OvLog::Normal, "Rcvd: time taken %ld", static_cast<long>(stopwatch.elapsedMsec()));
}

// --- Motor packets ---

bool OvRobot::processMotorPacket(OvRobotPacket *packet)
{
  // The fields below are known only by their position, and each bufTo call moves the read position
  // on, so the reads must keep their order even where a value is not used.
  if (packet->getID() != MOTOR_PACKET_ID && packet->getID() != MOTOR_PACKET_ID_2)
    return false;

  const OvRobotParams *params = getRobotParams();
  const double angleConv = params->getAngleConvFactor();
  const double distConv = params->getDistConvFactor();
  const double velConv = params->getVelConvFactor();
  const double rangeConv = params->getRangeConvFactor();
  const double diffConv = params->getDiffConvFactor();
  const OvTime received = packet->getTimeReceived();

  countRate(&myMotorPacketSecond, &myMotorPacketCount, &myMotorPacketPrevCount);

  // The mask leaves the 15 bits that unwrapPositionDelta counts in; a set top bit would otherwise
  // look like a jump.
  const int x = packet->bufToUByte2() & 0x7FFF;
  const int y = packet->bufToUByte2() & 0x7FFF;
  const int th = packet->bufToByte2();

  int deltaX = 0;
  int deltaY = 0;
  int deltaTh = 0;
  // The deltas stay 0 for the first packet, so the controller's starting position is not counted
  // as distance travelled.
  if (myFirstMotorPacket)
  {
    // A new connection: the odometry starts where the controller says, and
    // the transform keeps the robot where it was in the world.
    myFirstMotorPacket = false;
    myRawEncoderPose.setPose(x * distConv, y * distConv, OvMath::radToDeg(th * angleConv));
    myEncoderPose = OvPoseWithTime(myRawEncoderPose.getX(), myRawEncoderPose.getY(),
                                   myRawEncoderPose.getTh(), received);
    myEncoderTransform.setTransform(myEncoderPose, myGlobalPose);
  }
  else
  {
    deltaX = unwrapPositionDelta(x - myLastX);
    deltaY = unwrapPositionDelta(y - myLastY);
    deltaTh = th - myLastTh;
  }
  myLastX = x;
  myLastY = y;
  myLastTh = th;

  double dx = deltaX * distConv;
  double dy = deltaY * distConv;
  double dth = OvMath::radToDeg(deltaTh * angleConv);

  myLeftVel = packet->bufToByte2() * velConv;
  myRightVel = packet->bufToByte2() * velConv;
  myVel = (myLeftVel + myRightVel) / 2.0;

  myBatteryVoltage = packet->bufToUByte() * 0.1;
  myBatteryAverager.add(myBatteryVoltage);

  myStallValue = packet->bufToByte2();
  // The field is a heading in the same units as th; what is kept is its difference from the
  // current heading, in degrees.
  myControl = OvMath::normalizeAngle(OvMath::radToDeg((packet->bufToByte2() - th) * angleConv));
  myFlags = packet->bufToUByte2();
  myCompass = 2 * packet->bufToUByte();

  // The sonar readings are placed with the poses from before this packet.
  const int numReadings = packet->boundedCount(packet->bufToByte(), 3);
  // Each reading takes 3 bytes, one for the number and two for the range. That is the size passed
  // to boundedCount, and the two must stay in step.
  for (int i = 0; i < numReadings; ++i)
  {
    const int number = packet->bufToByte();
    // Adding 0.49 before the floor rounds to the nearest whole number, with an exact half going
    // down: 10.5 becomes 10 and 10.6 becomes 11.
    const unsigned int range =
        static_cast<unsigned int>(std::floor(packet->bufToUByte2() * rangeConv + 0.49));
    updateSonarReading(number, range, received);
  }

  // From here on a packet may end early. As the fields have no tags, one that is left out means
  // that all after it are missing too, and each test below then takes its fallback.
  if (packet->getDataLeftLength() > 0)
  {
    myAnalogPortSelected = packet->bufToUByte2();
    myAnalog = packet->bufToByte();
    myDigIn = packet->bufToByte();
    myDigOut = packet->bufToByte();
  }

  // Without a field of its own the value falls back to the battery reading above, so the averager
  // gets one value per packet either way.
  if (packet->getDataLeftLength() > 0)
    myRealBatteryVoltage = packet->bufToUByte2() * 0.1;
  else
    myRealBatteryVoltage = myBatteryVoltage;
  myRealBatteryAverager.add(myRealBatteryVoltage);

  if (packet->getDataLeftLength() > 0)
  {
    // The byte is read even when the charge state is overridden; skipping it would shift every
    // field after it.
    const int chargeState = packet->bufToUByte();
    if (!myOverriddenChargeState)
      myChargeState = chargeState;
  }
  else if (!myOverriddenChargeState)
    myChargeState = -1;

  // Sent in tenths: 155 is 15.5. Without the field the rate comes from half the difference of the
  // wheel speeds.
  if (packet->getDataLeftLength() > 0)
    myRotVel = packet->bufToByte2() / 10.0;
  else
    myRotVel = OvMath::radToDeg((myRightVel - myLeftVel) / 2.0 * diffConv);

  // Clearing the flags when the field is missing keeps old faults from outliving the packet that
  // reported them.
  if (packet->getDataLeftLength() > 0)
  {
    myHasFaultFlags = true;
    myFaultFlags = packet->bufToUByte2();
  }
  else
  {
    myHasFaultFlags = false;
    myFaultFlags = 0;
  }

  if (packet->getDataLeftLength() > 0)
    myLatVel = packet->bufToByte2();

  if (packet->getDataLeftLength() > 0)
    myMotorPacketTrailer = packet->bufToByte();

  // Odometry.
  myRawEncoderPose.setPose(myRawEncoderPose.getX() + dx, myRawEncoderPose.getY() + dy,
                           OvMath::sumAngles(myRawEncoderPose.getTh(), dth));

  // The raw pose has already moved by the uncorrected values, so the correction reaches only the
  // encoder pose, the global pose and the odometers. The callback's result replaces the heading
  // change; it is not added to it.
  if (myEncoderCorrectionCB != nullptr)
  {
    dth = myEncoderCorrectionCB->invokeR(OvPoseWithTime(dx, dy, dth, received));
    // Turn the displacement by the difference between the corrected and the
    // raw heading.
    OvTransform turn;
    // Both headings are those after this packet. With a raw heading of 90 and a corrected one of
    // 92, the displacement is turned by 2 degrees.
    turn.setTransform(OvPose(0, 0, myRawEncoderPose.getTh()),
                      OvPose(0, 0, OvMath::sumAngles(myEncoderPose.getTh(), dth)));
    const OvPose turned = turn.apply(OvPose(dx, dy, 0));
    dx = turned.getX();
    dy = turned.getY();
  }

  myEncoderPose = OvPoseWithTime(myEncoderPose.getX() + dx, myEncoderPose.getY() + dy,
                                 OvMath::sumAngles(myEncoderPose.getTh(), dth), received);
  // Worked out afresh from the encoder pose instead of being summed up, so a changed transform
  // takes effect with the next motor packet.
  myGlobalPose = myEncoderTransform.apply(static_cast<const OvPose &>(myEncoderPose));

  // The odometers add up magnitudes: 100 forward and 100 back count as 200, and opposite turns do
  // not cancel.
  const double distance = std::sqrt(std::fabs(dx * dx + dy * dy));
  const double degrees = std::fabs(dth);
  myTripOdometerDistance += distance;
  myTripOdometerDegrees += degrees;
  myOdometerDistance += distance;
  myOdometerDegrees += degrees;

  if (myLogMovementReceived)
    OvLog::log(OvLog::Normal,
               "Global (%5.0f %5.0f %5.0f) Encoder (%5.0f %5.0f %5.0f) Raw (%5.0f %5.0f %5.0f) "
               "Rawest (%5d %5d %5d) Delta (%5.0f %5.0f %5.0f) Conv %5.2f",
               myGlobalPose.getX(), myGlobalPose.getY(), myGlobalPose.getTh(),
               myEncoderPose.getX(), myEncoderPose.getY(), myEncoderPose.getTh(),
               myRawEncoderPose.getX(), myRawEncoderPose.getY(), myRawEncoderPose.getTh(), x, y,
               th, dx, dy, dth, distConv);

  if (myLogVelocitiesReceived)
  {
    const double heading = myGlobalPose.getTh();
    if (params->getHasLatVel())
      OvLog::log(OvLog::Normal,
                 "     TransVel: %4.0f RotVel: %4.0f(%4.0f) Heading %4.0f DTrans %4.0f DRot "
                 "%4.0f(%4.0f) LatVel: %4.0f DLat %4.0f",
                 myVel, myRotVel, myLastHeading - heading, heading, myVel - myLastVel,
                 myRotVel - myLastRotVel, heading - myLastHeading, myLatVel,
                 myLatVel - myLastLatVel);
    else
      OvLog::log(OvLog::Normal,
                 "     TransVel: %4.0f RotVel: %4.0f(%4.0f) Heading %4.0f TransAcc %4.0f RotAcc "
                 "%4.0f(%4.0f)",
                 myVel, myRotVel, myLastHeading - heading, heading, myVel - myLastVel,
                 myRotVel - myLastRotVel, heading - myLastHeading);
    // In this handler these are updated only while velocity logging is on, so the differences are
    // between logged packets.
    myLastVel = myVel;
    myLastRotVel = myRotVel;
    myLastLatVel = myLatVel;
    myLastHeading = heading;
  }

  // The pose is dated back by the delay: with 20 ms, a packet received at 1000 ms is filed under
  // 980 ms. Both interpolations get the same time, so a lookup in either refers to the same
  // moment.
  OvTime odometryTime = received;
  odometryTime.addMsec(-myKinematicsDelay);
  setLastOdometryTime(odometryTime);
  myPoseInterpolation.addReading(odometryTime, myGlobalPose);
  myEncoderPoseInterpolation.addReading(odometryTime, myEncoderPose);
  return true;
}

// --- Encoder and IO packets ---

bool OvRobot::processEncoderPacket(OvRobotPacket *packet)
{
  if (packet->getID() != ENCODER_PACKET_ID)
    return false;
  myLeftEncoder = packet->bufToByte4();
  myRightEncoder = packet->bufToByte4();
  return true;
}

bool OvRobot::processIOPacket(OvRobotPacket *packet)
{
  if (packet->getID() != IO_PACKET_ID)
    return false;
  myLastIOPacketReceivedTime = packet->getTimeReceived();

  // Each count is a byte, so at most 255 digital bytes arrive; analog values
  // beyond what is kept are read and dropped.
  myIODigInSize = packet->bufToUByte();
  for (int i = 0; i < myIODigInSize; ++i)
    myIODigIn[i] = packet->bufToUByte();
  myIODigOutSize = packet->bufToUByte();
  for (int i = 0; i < myIODigOutSize; ++i)
    myIODigOut[i] = packet->bufToUByte();
  const int analogCount = packet->bufToUByte();
  // Capped to match the test in the loop below, so each entry under this size was written from
  // this packet.
  myIOAnalogSize = analogCount < MAX_IO_ANALOG ? analogCount : MAX_IO_ANALOG;
  for (int i = 0; i < analogCount; ++i)
  {
    const int value = packet->bufToUByte2();
    if (i < MAX_IO_ANALOG)
      myIOAnalog[i] = value;
  }
  return true;
}
