#ifndef OVQMAPRECT_H
#define OVQMAPRECT_H

#include "OvQMapCoordItem.h"

#include <QPolygon>
#include <QString>

class OvQRectData;

/// The coordinate item that shows an OvQRectData: a rectangle of the map,
/// possibly turned, drawn as a polygon through its four corner points in the
/// preferences' pen and brush. In the background layers (below -50) it is
/// only outlined.
class OvQMapRect : public OvQMapCoordItem
{
  Q_OBJECT

public:
  /// Neither the rectangle data nor the preferences are owned.
  OvQMapRect(OvQRectData *rectData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer,
             bool observesOnlyWhenVisible);
  ~OvQMapRect() override;

  /// The corners as a filled polygon (odd-even fill).
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The corners as an outline only.
  void drawBackground(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                      int detailLevel) override;
  /// The integer bounding box of the corners grown by 50 on every side.
  void computeBoundingRect() override;
  /// A rect item for the subject when it is rectangle data, else for a copy
  /// of this item's subject (none when it has none).
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A square of side size centred on the point, in the pen and brush of
  /// draw().
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;

public slots:
  /// The colour, brush style and pen style from the preferences.
  void handlePrefsChanged() override;

public:
  /// The corner points from the subject.
  void updateFromSubject() override;

  /// "Plain".
  virtual QString shapeId();

  /// The corners in world coordinates, as last read.
  const QPolygon &points() const { return myPoints; }

protected:
  /// pen and brush of draw(); the brush is left out for the outline.
  void drawPolygon(QPainter *painter, bool isFilled);

  QPolygon myPoints;
  /// A Qt::BrushStyle.
  int myBrushStyle;
  /// A Qt::PenStyle.
  int myPenStyle;
};

#endif // OVQMAPRECT_H
