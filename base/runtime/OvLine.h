#ifndef OVLINE_H
#define OVLINE_H

class OvPose;

/// The infinite line a*x + b*y + c = 0.
class OvLine
{
public:
  /// Leaves the coefficients unset; give them with setFromPoints or
  /// setCoefficients before use.
  OvLine();
  OvLine(double a, double b, double c);
  OvLine(double x1, double y1, double x2, double y2);
  OvLine(const OvLine &) = default;
  OvLine &operator=(const OvLine &) = default;
  virtual ~OvLine() = default;

  /// The line through (x1, y1) and (x2, y2).
  void setFromPoints(double x1, double y1, double x2, double y2);
  void setCoefficients(double a, double b, double c);
  double getCoefficientA() const { return myA; }
  double getCoefficientB() const { return myB; }
  double getCoefficientC() const { return myC; }

  /// Sets out to the line through point perpendicular to this one.
  void makePerpendicularLine(const OvPose &point, OvLine *out) const;
  /// Sets out to the crossing point (heading 0) and returns true, or returns
  /// false and leaves out alone when the lines are parallel.
  bool findIntersection(const OvLine *other, OvPose *out) const;

  /// Distance from point to the foot of its perpendicular on this line, or
  /// -1 when the line is degenerate (a = b = 0).
  virtual double getPerpendicularDistance(const OvPose &point) const;
  virtual double getPerpendicularSquaredDistance(const OvPose &point) const;

protected:
  /// Foot of the perpendicular from point; false for a degenerate line.
  bool findPerpendicularFoot(const OvPose &point, double *footX,
                             double *footY) const;

  double myA;
  double myB;
  double myC;
};

#endif // OVLINE_H
