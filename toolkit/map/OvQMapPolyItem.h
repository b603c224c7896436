#ifndef OVQMAPPOLYITEM_H
#define OVQMAPPOLYITEM_H

#include "OvQMapCoordItem.h"
#include "OvQPolyData.h"

#include <QPen>
#include <QPolygon>

class OvQCoordDataSubject;
class OvQMapRobot;
class OvQMapItemUserPrefs;

/// A map item that shows a set of points of a data subject, such as a
/// drawing a robot server announces. The five kinds (arrows, dots, line,
/// points, segments) differ only in how they draw the points.
///
/// The item neither owns its subject nor its preferences: several items may
/// share them, so whoever makes an item decides who keeps them. Both read as
/// null once deleted. Every kind listens to its subject only while it is
/// visible on a map with a visible view.
///
/// The points are drawn only while the subject's data is current (its
/// producer running and data received); the bounding rectangle stays.
class OvQMapPolyItem : public OvQMapCoordItem
{
  Q_OBJECT

public:
  ~OvQMapPolyItem() override;

  /// The bounding box of the points grown by 50 mm; all zero without
  /// points. The kinds grow it by their own margins.
  void computeBoundingRect() override;
  /// Copies the subject's points.
  void updateFromSubject() override;

  /// The points in world millimetres, in the subject's order.
  const QPolygon &points() const;

protected:
  OvQMapPolyItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer, bool observesOnlyWhenVisible);

  /// The bounding box of the points grown by the margin on every side; all
  /// zero without points.
  void computeBoundingRectWithMargin(double margin);
  /// Whether there is a subject and its data is current.
  bool isSubjectCurrent();
  /// A solid pen of the item's colour, the width in screen pixels whatever
  /// the zoom.
  QPen linePen(int width);
  /// The robot item of the subject's robot on the view's map; null without
  /// a robot, a map, map data or such an item.
  OvQMapRobot *findRobotItem(OvQMapView *view);

  /// The clone of every kind: a new Kind for the subject (a copy of this
  /// item's when null) with this item's preferences and layer, on no map and
  /// not visible; null without a subject or for one that is not polygon data.
  template <class Kind> Kind *cloneAs(OvQCoordDataSubject *subject);

  QPolygon myPoints;
};

template <class Kind> Kind *OvQMapPolyItem::cloneAs(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  if (data == nullptr)
  {
    if (this->subject() == nullptr)
      return nullptr;
    data = this->subject()->clone();
  }
  OvQPolyData *polyData = qobject_cast<OvQPolyData *>(data);
  if (polyData == nullptr)
  {
    if (data != subject)
      delete data; // a copy of our own that nobody else has seen
    return nullptr;
  }
  Kind *item = new Kind(polyData, userPrefs(), nullptr, layer());
  copyStateTo(item);
  item->connectSubject();
  return item;
}

#endif // OVQMAPPOLYITEM_H
