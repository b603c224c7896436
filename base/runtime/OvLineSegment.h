#ifndef OVLINESEGMENT_H
#define OVLINESEGMENT_H

#include "OvLine.h"

class OvPose;

/// A line segment between (x1, y1) and (x2, y2), together with the infinite
/// line through its end points.
class OvLineSegment
{
public:
  OvLineSegment(double x1, double y1, double x2, double y2);
  /// Takes x and y of each pose as an end point; headings are ignored.
  OvLineSegment(const OvPose &pose1, const OvPose &pose2);
  OvLineSegment(const OvLineSegment &) = default;
  OvLineSegment &operator=(const OvLineSegment &) = default;
  virtual ~OvLineSegment() = default;

  void setEndPoints(double x1, double y1, double x2, double y2);
  double getX1() const { return myX1; }
  double getY1() const { return myY1; }
  double getX2() const { return myX2; }
  double getY2() const { return myY2; }
  /// The infinite line through the two end points.
  const OvLine *getLine() const { return &myLine; }

  /// Whether a point already known to lie on the segment's line lies between
  /// the end points. Exact comparisons; an axis on which both end points
  /// agree is not tested.
  bool containsLinePoint(const OvPose &point) const;
  /// Sets out to the point (heading 0) where line crosses this segment and
  /// returns true; otherwise returns false and leaves out alone.
  bool findIntersection(const OvLine *line, OvPose *out) const;

  /// Distance to the foot of the perpendicular, or -1 when the segment is a
  /// single point or the foot falls outside it.
  virtual double getPerpendicularDistance(const OvPose &point) const;
  virtual double getPerpendicularSquaredDistance(const OvPose &point) const;

  // Compared over x1, y1, x2, y2 with the tolerance rules of OvPose.
  virtual bool operator==(const OvLineSegment &other) const;
  virtual bool operator!=(const OvLineSegment &other) const;
  virtual bool operator<(const OvLineSegment &other) const;

protected:
  /// Foot of the perpendicular from point when it lies on the segment.
  bool findFootOnSegment(const OvPose &point, OvPose *foot) const;

  double myX1;
  double myY1;
  double myX2;
  double myY2;
  OvLine myLine;
};

#endif // OVLINESEGMENT_H
