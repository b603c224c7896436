#ifndef OVQMAPPOLYLINE_H
#define OVQMAPPOLYLINE_H

#include "OvQMapPolyItem.h"

#include <QPointer>

class OvQMapRobot;

/// The polygon item ("polyLine") that draws one connected line through the
/// points in order. When it connects to the robot (a robot's path), a
/// leading line runs from the robot item's position to the first point, and
/// the bounding rectangle takes in the robot item.
class OvQMapPolyLine : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer);
  ~OvQMapPolyLine() override;

  /// Nothing unless the subject's data is current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The points grown by the pen width + 50 mm, and the robot item when the
  /// line connects to it.
  void computeBoundingRect() override;
  /// Also copies the connects-to-robot flag.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A horizontal line size long centred on the point.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;

  virtual bool connectsToRobot();
  /// No repaint.
  virtual void setConnectsToRobot(bool isConnected);

  int penWidth() const;

public slots:
  /// The colour, and the dimension as the pen width.
  void handlePrefsChanged() override;

protected:
  /// Looked up on the view's map when first drawn; null once destroyed.
  QPointer<OvQMapRobot> myRobotItem;
  bool myConnectsToRobot;
  int myPenWidth;
};

#endif // OVQMAPPOLYLINE_H
