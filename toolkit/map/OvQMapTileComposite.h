#ifndef OVQMAPTILECOMPOSITE_H
#define OVQMAPTILECOMPOSITE_H

#include "OvQMapTile.h"

#include <QList>

#include <vector>

/// A crowded tile split over a small grid of child tiles, so that the parts
/// of a crowded area can be drawn, summarised or skipped one by one.
///
/// The composite answers with all the points of the tile it was made from
/// (points(), pointCount()), but draws, picks and marks through its
/// children; a child that is still crowded and large enough becomes a
/// composite of its own. The points are held once, by the leaves: the
/// composite keeps for each point of the source, in the source's order, the
/// child it went to (one byte), and points() puts the list back together
/// from the children. Before anything changes the children's points the
/// composite takes a list of its own, so that points() stays the source's
/// list whatever is marked afterwards. At the far detail levels a composite no larger than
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
  /// Keeps a list of its own first, then appends.
  bool addPoint(const QPoint &point, bool updateRect) override;
  /// The points of the tile the composite was made from, in its order.
  QPolygon points() override;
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
  /// Puts the source's point list together again and keeps it, so that
  /// the children's points may change; nothing when it is kept already.
  void keepOwnPoints();

  QList<OvQMapTile *> myChildren; // owned
  int myPointCount;
  bool myIsRemoved;
  /// For each point of the source in its order: the index of its child, or
  /// NO_CHILD for a point outside the grid (kept in myStrayPoints). Empty
  /// once the composite keeps its own list in myPoints.
  std::vector<unsigned char> myRoute;
  QPolygon myStrayPoints;
  static constexpr unsigned char NO_CHILD = 255;
};

#endif // OVQMAPTILECOMPOSITE_H
