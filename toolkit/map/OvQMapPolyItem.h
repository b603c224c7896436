#ifndef OVQMAPPOLYITEM_H
#define OVQMAPPOLYITEM_H

#include "OvQMapCoordItem.h"
#include "OvQPolyData.h"

#include <QPolygon>

class OvQCoordDataSubject;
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
/// This form reads the points and covers them with its bounding rectangle;
/// drawing them comes later.
class OvQMapPolyItem : public OvQMapCoordItem
{
  Q_OBJECT

public:
  ~OvQMapPolyItem() override;

  /// The bounding box of the points grown by the margin; all zero without
  /// points.
  void computeBoundingRect() override;
  /// Copies the subject's points.
  void updateFromSubject() override;

  /// The points in world millimetres, in the subject's order.
  const QPolygon &points() const;

protected:
  OvQMapPolyItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer, bool observesOnlyWhenVisible);

  /// The clone of every kind: a new Kind for the subject (a copy of this
  /// item's when null) with this item's preferences and layer, on no map and
  /// not visible; null without a subject or for one that is not polygon data.
  template <class Kind> OvQMapCoordItem *cloneAs(OvQCoordDataSubject *subject);

  QPolygon myPoints;
};

template <class Kind> OvQMapCoordItem *OvQMapPolyItem::cloneAs(OvQCoordDataSubject *subject)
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
