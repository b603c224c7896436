#ifndef OVSONARTABLE_H
#define OVSONARTABLE_H

#include <map>
#include <memory>

#include "OvPose.h"
#include "OvSensorReading.h"
#include "OvTime.h"
#include "OvTransform.h"

/// The robot's sonar ring: one reading per sonar number, the number of sonar
/// the robot's parameters announce, and the queries over them.
///
/// The robot builds the table from its parameters when it connects (setSonar
/// for every sonar unit, setNumSonar with the announced count), feeds it every
/// sonar reading of a motor packet (update) and clears the extra-sonar
/// warning when it is reset. Readings are owned by the table and live as long
/// as it does. Not thread-safe: the caller holds the robot's lock.
///
///   if (table.update(number, range, pose, encoderPose, toGlobal, cycle, received))
///     sonarRate.count();
///   int closest = table.getClosestNumber(-45, 45);  // -1: none in the sector
class OvSonarTable
{
public:
  /// Drops every reading and the count; the warning flag stays as it is.
  void clear();
  /// Puts a sonar at (x, y) facing th on the robot, making its reading when
  /// there is none yet.
  void setSonar(int number, double x, double y, double th);
  void setNumSonar(int numSonar) { myNumSonar = numSonar; }
  int getNumSonar() const { return myNumSonar; }

  /// Stores one measurement of sonar number. A number with no reading is
  /// dropped, and the first such since clearExtraSonarWarning is logged.
  /// True when the measurement was stored.
  bool update(int number, unsigned int range, const OvPose &robotPose, const OvPose &encoderPose,
              const OvTransform &toGlobal, unsigned int counter, const OvTime &timeTaken);
  void clearExtraSonarWarning() { myWarnedExtraSonar = false; }

  /// The reading of that sonar, or null.
  OvSensorReading *getReading(int number);
  const OvSensorReading *getReading(int number) const;
  /// The range of that sonar, or -1.
  int getRange(int number) const;
  /// Whether that sonar has a reading taken in the cycle with this counter.
  bool isNew(int number, unsigned int counter) const;

  /// Among the sonar 0 .. getNumSonar() - 1 whose heading lies strictly
  /// between the two angles (counterclockwise from start to end), the one
  /// with the smallest range, the lower number on ties; -1 when none.
  int getClosestNumber(double startAngle, double endAngle) const;
  /// The range of that sonar, or -1.
  int getClosestRange(double startAngle, double endAngle) const;

  /// Moves every reading (global position and robot pose when taken).
  void applyTransform(const OvTransform &trans);
  /// Moves the encoder pose of every reading.
  void applyEncoderTransform(const OvTransform &trans);

  const std::map<int, std::unique_ptr<OvSensorReading>> &getReadings() const { return myReadings; }

private:
  std::map<int, std::unique_ptr<OvSensorReading>> myReadings;
  int myNumSonar = 0;
  bool myWarnedExtraSonar = false;
};

#endif // OVSONARTABLE_H
