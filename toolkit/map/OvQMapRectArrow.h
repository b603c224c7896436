#ifndef OVQMAPRECTARROW_H
#define OVQMAPRECTARROW_H

#include "OvQMapRect.h"

#include <QColor>
#include <QPolygon>

/// A rect item ("Arrow" shape) that also shows a direction: its rectangle is
/// filled with outline arrows that point along the rectangle's own x axis.
///
/// The arrows are laid out in the rectangle's own (local) coordinates, and
/// only again when the local rectangle changes; on every data change they are
/// mapped to the map through the rectangle's local-to-map matrix, so they turn
/// with it. A long, narrow rectangle is halved along its long side (at most
/// five times, so at most 32 arrows) and gets a row of arrows. Seen from far
/// the arrows become chevrons. As a background item it draws only the
/// rectangle's outline.
class OvQMapRectArrow : public OvQMapRect
{
  Q_OBJECT

public:
  /// Neither the rectangle data nor the preferences are owned. Always
  /// follows its data.
  OvQMapRectArrow(OvQRectData *rectData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapRectArrow() override;

  /// "Arrow".
  QString shapeId() override;
  /// The filled rectangle, then the arrows in the arrow colour.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// An arrow item for the subject when it is rectangle data (none
  /// otherwise), or for a copy of this item's subject when null.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;

public slots:
  /// As the rect's, and the arrow colour from the secondary colour.
  void handlePrefsChanged() override;

public:
  /// The corners, the arrows laid out again when the local rectangle
  /// changed, and the arrows mapped to the map.
  void updateFromSubject() override;

  /// Lays out the arrows of a local rectangle: halves a rectangle more than
  /// twice as long as wide, else appends one arrow of 7 points.
  virtual void buildArrows(const OvQ::DoubleRect &rect);

  int arrowCount() const { return myArrowCount; }
  /// 7 points an arrow, in the rectangle's own coordinates.
  const QPolygon &localArrowPoints() const { return myLocalArrowPoints; }
  /// The same in map coordinates.
  const QPolygon &arrowPoints() const { return myArrowPoints; }
  const QColor &arrowColor() const { return myArrowColor; }

protected:
  QColor myArrowColor;
  /// The local rectangle the arrows were laid out for.
  OvQ::DoubleRect myLocalRect;
  int myArrowCount;
  /// Recursion depth while laying out.
  int myDepth;
  QPolygon myLocalArrowPoints;
  QPolygon myArrowPoints;
};

#endif // OVQMAPRECTARROW_H
