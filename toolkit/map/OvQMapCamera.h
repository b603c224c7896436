#ifndef OVQMAPCAMERA_H
#define OVQMAPCAMERA_H

#include "OvQMapCoordItem.h"

#include <QPointer>

class OvQCameraData;
class OvQMapRobot;

/// The coordinate item that shows the camera of a robot (an OvQCameraData):
/// a pointer drawn at the robot's item in the direction the camera pans to,
/// with the robot's own heading line drawn again over it.
///
/// The camera draws relative to the robot item of its robot on the same map,
/// which it looks up when it first recomputes on a map and remembers through
/// a guarded pointer: once that robot item is deleted the camera draws
/// nothing. Its bounding rectangle is the robot item's as it was at the
/// camera's last recomputation (all zero until a robot item was found).
class OvQMapCamera : public OvQMapCoordItem
{
  Q_OBJECT

public:
  /// Neither the camera data nor the preferences are owned. Always follows
  /// its data.
  OvQMapCamera(OvQCameraData *cameraData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapCamera() override;

  /// Nothing while the camera data is not current, the robot item unknown or
  /// the robot smaller on the screen than the robot item's minimum detail
  /// pixels.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// Looks the robot item up when not known yet; a copy of its bounding
  /// rectangle, or all zero without one.
  void computeBoundingRect() override;
  /// A camera item for the camera data (a copy of this item's subject when
  /// null); null for a subject that is not camera data.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A T-shaped symbol of the item colour.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;
  /// The pan from the camera data.
  void updateFromSubject() override;

  /// Null once the camera data was destroyed.
  virtual OvQCameraData *cameraData();

  /// The robot item drawn relative to; null until found or once deleted.
  OvQMapRobot *robotItem() const;
  /// Degrees, as last read.
  double pan() const { return myPan; }

protected:
  QPointer<OvQCameraData> myCameraData; // not owned
  QPointer<OvQMapRobot> myRobotItem;    // not owned
  double myPan;
};

#endif // OVQMAPCAMERA_H
