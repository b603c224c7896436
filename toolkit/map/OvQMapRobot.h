#ifndef OVQMAPROBOT_H
#define OVQMAPROBOT_H

#include "OvQMapCoordItem.h"

class OvQRobotData;

/// The map item of a live robot, bound to the robot's OvQRobotData: its
/// position and heading follow the data, and every data change is announced
/// with positionChanged(), which a map view uses to follow the robot.
///
/// The size comes from the robot's physical information when the server has
/// sent it at construction (500 world units wide and long otherwise). This
/// form draws nothing yet.
class OvQMapRobot : public OvQMapCoordItem
{
  Q_OBJECT

public:
  /// Neither the robot data nor the preferences are owned.
  OvQMapRobot(OvQRobotData *robotData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapRobot() override;

  /// The subject when it is robot data, else null.
  virtual OvQRobotData *robotData();
  virtual double robotWidth();
  virtual double robotLength();
  virtual double frontLength();
  virtual double rearLength();
  /// World coordinates, as last read from the data.
  virtual const OvQ::DoublePoint &position();
  /// Degrees, as last read from the data.
  virtual double heading();

  /// A copy of the item's subject when none is given; null (with a log line)
  /// for a subject that is not robot data.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// Reads position and heading, recomputes the bounding rectangle, then
  /// emits positionChanged().
  void updateFromSubject() override;
  /// The square of half side max(width / 2, front, rear) + 1 around the
  /// position, grown by 4 on every side.
  void computeBoundingRect() override;

signals:
  /// After every read of the data.
  void positionChanged();

protected:
  double myRobotWidth;
  double myRobotLength;
  double myFrontLength;
  double myRearLength;
  OvQ::DoublePoint myPosition;
  double myHeading;
};

#endif // OVQMAPROBOT_H
