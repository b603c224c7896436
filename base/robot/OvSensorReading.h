#ifndef OVSENSORREADING_H
#define OVSENSORREADING_H

#include "OvPose.h"
#include "OvTime.h"
#include "OvTransform.h"

/// One range measurement of one sensor (a sonar, say) mounted on the robot.
///
/// Besides the range it keeps where the sensor sits on the robot, the robot's
/// global and encoder poses when the measurement was taken, and the point
/// measured in robot coordinates (local) and in world coordinates (global).
/// The reading is overwritten in place by every new measurement; it counts as
/// new only in the robot cycle whose counter it was taken in (isNew).
///
///   OvSensorReading reading(100, 50, 90);  // sensor at (100, 50) facing left
///   reading.newData(400, robotPose, encoderPose, toGlobal, cycle, now);
///   reading.getLocalPose();                // (100, 450, 0)
///
/// Not thread-safe: the robot's lock guards its readings.
class OvSensorReading
{
public:
  OvSensorReading(double sensorX = 0, double sensorY = 0, double sensorTh = 0);
  OvSensorReading(const OvSensorReading &other) = default;
  OvSensorReading &operator=(const OvSensorReading &other);
  virtual ~OvSensorReading() = default;

  /// Stores a range measured along the sensor's axis.
  void newData(unsigned int range, const OvPose &robotPose, const OvPose &encoderPose,
               const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken,
               bool ignoreThisReading = false, int extraInt = 0);
  /// Stores a measurement given as an offset (dx, dy) from the sensor, in
  /// robot coordinates; the range is the whole millimetres of its length.
  void newDataXY(double dx, double dy, const OvPose &robotPose, const OvPose &encoderPose,
                 const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken,
                 bool ignoreThisReading = false, int extraInt = 0);

  /// Moves the sensor. Without force, a position equal to the current one
  /// (heading within 0.00001 degrees) leaves everything as it is.
  void setSensorPosition(double x, double y, double th, bool force = false);

  /// Moves the global position and the robot pose when taken.
  void applyTransform(const OvTransform &trans);
  /// Moves the encoder pose when taken.
  void applyEncoderTransform(const OvTransform &trans);

  unsigned int getRange() const { return myRange; }
  /// True when the reading was taken in the cycle with this counter.
  bool isNew(unsigned int counter) const { return counter == myCounterTaken; }
  unsigned int getCounterTaken() const { return myCounterTaken; }

  /// The point measured, in world coordinates.
  OvPose getPose() const { return myReading; }
  double getX() const { return myReading.getX(); }
  double getY() const { return myReading.getY(); }
  /// The point measured, in robot coordinates.
  OvPose getLocalPose() const { return myLocalReading; }
  double getLocalX() const { return myLocalReading.getX(); }
  double getLocalY() const { return myLocalReading.getY(); }
  OvPose getPoseTaken() const { return myReadingTaken; }
  OvPose getEncoderPoseTaken() const { return myEncoderPoseTaken; }
  OvTime getTimeTaken() const { return myTimeTaken; }

  OvPose getSensorPosition() const { return mySensorPos; }
  double getSensorX() const { return mySensorPos.getX(); }
  double getSensorY() const { return mySensorPos.getY(); }
  double getSensorTh() const { return mySensorPos.getTh(); }
  double getSensorCos() const { return mySensorCos; }
  double getSensorSin() const { return mySensorSin; }
  /// Distance of the sensor from the robot's centre.
  double getSensorDistance() const { return myDistToCenter; }
  /// Direction of the sensor seen from the robot's centre, in degrees.
  double getSensorAngleFromCenter() const { return myAngleToCenter; }

  bool getIgnoreThisReading() const { return myIgnoreThisReading; }
  void setIgnoreThisReading(bool ignore) { myIgnoreThisReading = ignore; }
  int getExtraInt() const { return myExtraInt; }
  /// Set by whoever corrects the reading; every new reading clears it.
  bool getAdjusted() const { return myAdjusted; }
  void setAdjusted(bool adjusted) { myAdjusted = adjusted; }

protected:
  void store(unsigned int range, const OvPose &robotPose, const OvPose &encoderPose,
             const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken,
             bool ignoreThisReading, int extraInt);

  unsigned int myRange = 5000;
  unsigned int myCounterTaken = 0;
  OvPose myReading{-1, -1, 0};
  OvPose myLocalReading;
  OvPose myReadingTaken{-1, -1, -1};
  OvPose myEncoderPoseTaken;
  OvPose mySensorPos;
  double mySensorCos = 1;
  double mySensorSin = 0;
  double myDistToCenter = 0;
  double myAngleToCenter = 0;
  OvTime myTimeTaken;
  bool myIgnoreThisReading = false;
  int myExtraInt = 0;
  bool myAdjusted = false;
};

#endif // OVSENSORREADING_H
