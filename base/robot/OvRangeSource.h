#ifndef OVRANGESOURCE_H
#define OVRANGESOURCE_H

#include "OvPose.h"
#include "OvTransform.h"

class OvRobot;

/// A range sensor other than the sonar ring (a laser, a bumper, a map of
/// remembered obstacles), implemented outside this library.
///
/// The robot keeps its sources in a list (OvRangeSourceList, not owned),
/// hands each the robot when it is added, asks them for the nearest obstacle
/// and tells them when its pose is corrected. Around every such call the
/// robot holds the source's own lock (lock / unlock), one source at a time,
/// while it already holds its own lock: a source must never take the robot's
/// lock while holding its own.
///
/// Distances are in millimetres, angles in degrees, boxes and poses in robot
/// coordinates. The out pointers may be null.
class OvRangeSource
{
public:
  virtual ~OvRangeSource() = default;

  virtual const char *getName() const = 0;
  virtual void setRobot(OvRobot *robot) = 0;
  /// Distance of the nearest current reading whose angle lies between the
  /// two angles; its angle goes through angle.
  virtual double nearestCurrentInSector(double startAngle, double endAngle, double *angle) = 0;
  /// As nearestCurrentInSector, over the remembered readings.
  virtual double nearestCumulativeInSector(double startAngle, double endAngle, double *angle) = 0;
  /// Distance of the nearest current reading inside the box; its position
  /// goes through pose.
  virtual double nearestCurrentInBox(double x1, double y1, double x2, double y2, OvPose *pose) = 0;
  /// As nearestCurrentInBox, over the remembered readings.
  virtual double nearestCumulativeInBox(double x1, double y1, double x2, double y2, OvPose *pose) = 0;
  /// Moves the stored readings (the remembered ones too when doCumulative).
  virtual void transformReadings(const OvTransform &trans, bool doCumulative) = 0;
  virtual void lock() = 0;
  virtual void unlock() = 0;

  /// Whether the readings depend on where the robot is thought to be (those
  /// of a map, say) rather than on what it senses; queries may leave such
  /// sources out.
  bool dependsOnLocation() const { return myDependsOnLocation; }

protected:
  void setDependsOnLocation(bool dependsOnLocation) { myDependsOnLocation = dependsOnLocation; }

private:
  bool myDependsOnLocation = false;
};

#endif // OVRANGESOURCE_H
