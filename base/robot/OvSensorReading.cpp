/*
 * Turns a raw range or offset from a sensor into a point on the robot and a point in the world.
 * The sensor's mounting position comes first, because its cached sine and cosine are what
 * newData() projects the range with. Both newData() and newDataXY() compute the local point and
 * then hand over to store(), which derives the global point from it and records the circumstances
 * of the measurement. Later corrections to the robot's pose arrive through the two transform
 * methods.
 */
#include "OvSensorReading.h"

#include <cmath>

#include "OvMath.h"

OvSensorReading::OvSensorReading(double sensorX, double sensorY, double sensorTh)
{
  // Forced, so that the cached values are computed whatever position the members start with.
  setSensorPosition(sensorX, sensorY, sensorTh, true);
}

OvSensorReading &OvSensorReading::operator=(const OvSensorReading &other)
{
  if (this == &other)
    return *this;
  myRange = other.myRange;
  myCounterTaken = other.myCounterTaken;
  myReading = other.myReading;
  myLocalReading = other.myLocalReading;
  myReadingTaken = other.myReadingTaken;
  myEncoderPoseTaken = other.myEncoderPoseTaken;
  mySensorPos = other.mySensorPos;
  mySensorCos = other.mySensorCos;
  mySensorSin = other.mySensorSin;
  myDistToCenter = other.myDistToCenter;
  myAngleToCenter = other.myAngleToCenter;
  myTimeTaken = other.myTimeTaken;
  myIgnoreThisReading = other.myIgnoreThisReading;
  myExtraInt = other.myExtraInt;
  myAdjusted = other.myAdjusted;
  return *this;
}

void OvSensorReading::newData(unsigned int range, const OvPose &robotPose, const OvPose &encoderPose,
                              const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken,
                              bool ignoreThisReading, int extraInt)
{
  // Projects the range along the sensor's heading: a sensor at (-100, 0) facing 180 degrees with
  // range 300 gives -100 + 300 * -1, so (-400, 0).
  myLocalReading.setPose(getSensorX() + range * mySensorCos, getSensorY() + range * mySensorSin, 0);
  store(range, robotPose, encoderPose, toGlobal, counter, timeTaken, ignoreThisReading, extraInt);
}

void OvSensorReading::newDataXY(double dx, double dy, const OvPose &robotPose, const OvPose &encoderPose,
                                const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken,
                                bool ignoreThisReading, int extraInt)
{
  // truncateToInt clamps and turns a NaN into 0, where a plain cast of an
  // out-of-range double is undefined.
  const int length = OvMath::truncateToInt(std::sqrt(dx * dx + dy * dy));
  // The point keeps the fractions that the range loses: an offset of (1.5, 2) is 2.5 long and is
  // stored with range 2.
  myLocalReading.setPose(getSensorX() + dx, getSensorY() + dy, 0);
  store(static_cast<unsigned int>(length), robotPose, encoderPose, toGlobal, counter, timeTaken,
        ignoreThisReading, extraInt);
}

// Expects myLocalReading to hold the new point already, since the global point is computed from it
// here.
void OvSensorReading::store(unsigned int range, const OvPose &robotPose, const OvPose &encoderPose,
                            const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken,
                            bool ignoreThisReading, int extraInt)
{
  myRange = range;
  myCounterTaken = counter;
  myReadingTaken = robotPose;
  myEncoderPoseTaken = encoderPose;
  myReading = toGlobal.apply(myLocalReading);
  myTimeTaken = timeTaken;
  myIgnoreThisReading = ignoreThisReading;
  myExtraInt = extraInt;
  myAdjusted = false;
}

void OvSensorReading::setSensorPosition(double x, double y, double th, bool force)
{
  if (!force && std::fabs(th - getSensorTh()) <= 0.00001 && x == getSensorX() && y == getSensorY())
    return;
  // Points measured earlier are not recomputed; the new position takes effect with the next
  // measurement.
  mySensorPos.setPose(x, y, th);
  // Reads the heading back from the pose, so the cached values belong to the heading as stored.
  mySensorCos = OvMath::cosDeg(getSensorTh());
  mySensorSin = OvMath::sinDeg(getSensorTh());
  myDistToCenter = std::sqrt(x * x + y * y);
  // A sensor at (100, 100) lies at 45 degrees from the centre, whichever way it faces.
  myAngleToCenter = OvMath::radToDeg(std::atan2(y, x));
}

void OvSensorReading::applyTransform(const OvTransform &trans)
{
  // The local point stays, because it is relative to the robot and does not change when the
  // robot's global pose is corrected.
  myReading = trans.apply(myReading);
  myReadingTaken = trans.apply(myReadingTaken);
}

void OvSensorReading::applyEncoderTransform(const OvTransform &trans)
{
  myEncoderPoseTaken = trans.apply(myEncoderPoseTaken);
}
