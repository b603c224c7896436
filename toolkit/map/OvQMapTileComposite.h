#ifndef OVQMAPTILECOMPOSITE_H
#define OVQMAPTILECOMPOSITE_H

#include "OvQMapTile.h"

#include <QList>

/// A crowded tile split over a small grid of child tiles, so that the parts
/// of a crowded area can be drawn, summarised or skipped one by one.
///
/// The composite keeps a copy of all the points of the tile it was made
/// from (points(), pointCount()), but draws, picks and marks through its
/// children; a child that is still crowded and large enough becomes a
/// composite of its own. At the far detail levels a composite no larger than
/// two pixels is drawn as one rectangle, unless points of it are marked for
/// removal. The children are owned by the composite and are on no map.
class OvQMapTileComposite : public OvQMapTile
{
  Q_OBJECT

public:
  /// A tile with the source's cell, resolution, layer, scan type and a copy
  /// of its points, split by subdivide() with the three numbers. The source
  /// is not taken over.
  OvQMapTileComposite(OvQMapTile *sourceTile, int xCount, int yCount, int threshold);
  ~OvQMapTileComposite() override;

  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The union of the children's bounding rectangles; unchanged without
  /// children.
  void computeBoundingRect() override;
  /// Sets the flag on the composite and on every child.
  void setVisible(bool isVisible) override;
  /// The number of points of the tile the composite was made from.
  int pointCount() override;
  /// The children's removed points, once points were marked.
  QPolygon removedPoints() override;
  QPolygon pointsInRect(const OvQ::DoubleRect &rect, bool mainOnly) override;
  int markRemoved(const QPolygon &points) override;
  void markAllRemoved() override;
  void clearRemoved() override;
  int unmarkRemoved(const QPolygon &points) override;
  void unmarkAllRemoved() override;
  /// Resets every child; the bounding rectangle becomes the cell.
  void reset() override;

  /// Buckets the source's points into a grid of xCount by yCount cells
  /// over its bounding rectangle and makes the children, splitting those
  /// with more than threshold points again.
  virtual void subdivide(OvQMapTile *sourceTile, int xCount, int yCount, int threshold);
  /// Draws every visible child.
  virtual void drawChildren(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                            int detailLevel);

  /// The children, in grid order (column by column).
  const QList<OvQMapTile *> &children() const;

protected:
  QList<OvQMapTile *> myChildren; // owned
  int myPointCount;
  bool myIsRemoved;
};

#endif // OVQMAPTILECOMPOSITE_H
