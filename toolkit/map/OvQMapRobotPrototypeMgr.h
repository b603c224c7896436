#ifndef OVQMAPROBOTPROTOTYPEMGR_H
#define OVQMAPROBOTPROTOTYPEMGR_H

#include "OvQHasRobotId.h"
#include "OvQMapPrototypeMgr.h"

#include <QString>

/// The drawing types of one robot connection: the robot's own layers and
/// the drawings its server announces.
///
/// The robot's toolkit makes it on first request, owns it and ends it with
/// destroy(), which cuts its receivers off on the GUI thread before the
/// object is deleted.
class OvQMapRobotPrototypeMgr : public OvQMapPrototypeMgr, public OvQHasRobotId
{
  Q_OBJECT

public:
  explicit OvQMapRobotPrototypeMgr(int robotId);
  ~OvQMapRobotPrototypeMgr() override;

  /// The robot id given at construction.
  int robotId() const override;

  /// True when the type name ends with "Current" (case counts): the type
  /// holds a scan's latest readings.
  virtual bool isCurrentType(const QString &type) const;
  /// The type that collects the readings of a current type over time:
  /// "laserCurrent" gives "laserCumulative"; an empty text for a type that
  /// is not a current type.
  virtual QString toCumulativeType(const QString &type) const;

private:
  const int myRobotId;
};

#endif // OVQMAPROBOTPROTOTYPEMGR_H
