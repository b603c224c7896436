#ifndef OVRANGESOURCELIST_H
#define OVRANGESOURCELIST_H

#include <list>

#include "OvPose.h"
#include "OvRangeSource.h"
#include "OvTransform.h"

class OvRobot;

/// The robot's range sources, in the order they were added, and the
/// nearest-obstacle queries over them.
///
/// The sources are not owned. Each query asks every source once, in list
/// order, holding that source's lock around the question; the caller holds
/// the robot's lock (the list itself has none).
///
///   sources.add(&laser, &robot);
///   OvRangeSource *which = nullptr;
///   double angle = 0;
///   double dist = sources.nearestRangeInSector(-45, 45, &angle, &which);  // -1: nothing
class OvRangeSourceList
{
public:
  /// Hands the source the robot, then appends it.
  void add(OvRangeSource *source, OvRobot *robot);
  /// Removes the first source of that exact (case-sensitive) name; nothing
  /// when none matches.
  void remove(const char *name);
  /// Removes the source; nothing when it is not in the list.
  void remove(OvRangeSource *source);

  /// The first source whose name matches, or null.
  OvRangeSource *find(const char *name, bool ignoreCase = false);
  const OvRangeSource *find(const char *name, bool ignoreCase = false) const;
  bool has(const OvRangeSource *source) const;
  std::list<OvRangeSource *> *getList() { return &mySources; }

  /// Distance to the nearest obstacle between the two angles, or -1 when no
  /// source was asked. The angle of that obstacle and the source that saw it
  /// go through the out pointers that are not null; location-dependent
  /// sources are asked only when useLocationDependent.
  double nearestRangeInSector(double startAngle, double endAngle, double *angle = nullptr,
                              OvRangeSource **source = nullptr, bool useLocationDependent = true);
  /// As nearestRangeInSector, over the sources' remembered readings.
  double nearestCumulativeRangeInSector(double startAngle, double endAngle, double *angle = nullptr,
                                        OvRangeSource **source = nullptr, bool useLocationDependent = true);
  /// Distance to the nearest obstacle inside the box (robot coordinates), as
  /// the sector queries; its position goes through pose.
  double nearestRangeInBox(double x1, double y1, double x2, double y2, OvPose *pose = nullptr,
                           OvRangeSource **source = nullptr, bool useLocationDependent = true);
  double nearestCumulativeRangeInBox(double x1, double y1, double x2, double y2, OvPose *pose = nullptr,
                                     OvRangeSource **source = nullptr, bool useLocationDependent = true);

  /// Tells every source to move its readings, locking each in turn.
  void transformReadings(const OvTransform &trans, bool doCumulative);

private:
  double nearestInSector(bool cumulative, double startAngle, double endAngle, double *angle,
                         OvRangeSource **source, bool useLocationDependent);
  double nearestInBox(bool cumulative, double x1, double y1, double x2, double y2, OvPose *pose,
                      OvRangeSource **source, bool useLocationDependent);

  std::list<OvRangeSource *> mySources; // not owned
};

#endif // OVRANGESOURCELIST_H
