#ifndef OVQGEOMETRY_H
#define OVQGEOMETRY_H

#include "OvQ.h"

#include <QPoint>
#include <QPolygon>

/// Clipping for the map view: segments and polygons against rectangles, and
/// segments against convex polygons, with the tests they rest on.
class OvQGeometry
{
public:
  /// Results of the segment clips.
  enum ClipResult
  {
    CLIP_OUTSIDE = 0, ///< the segment lies outside (its ends may have moved)
    CLIP_CLIPPED = 1, ///< one or both ends were moved onto the boundary
    CLIP_INSIDE = 2   ///< wholly inside; the ends are unchanged
  };

  /// Cohen-Sutherland clip of the segment p-q to the rectangle, in place.
  static int clipLine(OvQ::DoublePoint &p, OvQ::DoublePoint &q, const OvQ::DoubleRect &rect);
  /// Sutherland-Hodgman clip of the polygon to the rectangle, whose values
  /// are truncated to integers.
  static QPolygon clipPolygon(const QPolygon &polygon, const OvQ::DoubleRect &rect);
  /// Clips the segment p-q to a convex polygon, in place.
  static int clipLineToPolygon(OvQ::DoublePoint &p, OvQ::DoublePoint &q, const QPolygon &polygon);
  /// True, with the crossing in result, when the closed segments p-q and r-s
  /// meet.
  static bool intersectSegments(const OvQ::DoublePoint &p, const OvQ::DoublePoint &q,
                                const OvQ::DoublePoint &r, const OvQ::DoublePoint &s,
                                OvQ::DoublePoint &result);
  /// Even-odd test: a point on a left edge is inside, on a right edge outside.
  static bool isPointInPolygon(const QPoint &point, const QPolygon &polyPoints);
};

#endif // OVQGEOMETRY_H
