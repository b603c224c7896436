#ifndef OVQMAPROBOTPROTOTYPEMGR_H
#define OVQMAPROBOTPROTOTYPEMGR_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"
#include "OvQMapPrototypeMgr.h"

#include <QString>

class QEvent;

/// The drawing types of one robot connection: the robot's own layers and
/// the drawings its server announces.
///
/// The robot's toolkit makes it on first request, owns it and ends it with
/// destroy(), which cuts its receivers off on the GUI thread before the
/// object is deleted.
class OvQMapRobotPrototypeMgr : public OvQMapPrototypeMgr,
                                public OvQDestroyable,
                                public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Posted to itself by destroy(); emits destroyed() and disconnects all.
  static constexpr int EMIT_DISCONNECT_ALL = 87325;

  explicit OvQMapRobotPrototypeMgr(int robotId);
  ~OvQMapRobotPrototypeMgr() override;

  int robotId() const override;

  /// True when the type name ends with "Current" (case counts): the type
  /// holds a scan's latest readings.
  virtual bool isCurrentType(const QString &type) const;
  /// The type that collects the readings of a current type over time:
  /// "laserCurrent" gives "laserCumulative"; an empty text for a type that
  /// is not a current type.
  virtual QString toCumulativeType(const QString &type) const;

  /// Tells the receivers on the GUI thread that the manager goes, cuts them
  /// off and deletes the manager later.
  void destroy() override;

protected:
  void customEvent(QEvent *event) override;

private:
  const int myRobotId;
};

#endif // OVQMAPROBOTPROTOTYPEMGR_H
