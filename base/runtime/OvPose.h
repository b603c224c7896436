#ifndef OVPOSE_H
#define OVPOSE_H

/// A planar position (x, y in millimetres) with a heading th in degrees.
/// The heading is kept in (-180, 180] whenever it is set through the
/// constructor or a setter that takes a heading.
class OvPose
{
public:
  OvPose(double x = 0, double y = 0, double th = 0);
  // Copies keep the three fields as they are, without normalising again.
  OvPose(const OvPose &) = default;
  OvPose &operator=(const OvPose &) = default;
  virtual ~OvPose() = default;

  virtual void setPose(double x, double y, double th = 0);
  virtual void setPose(const OvPose &pose);

  /// Distance between the two points; headings take no part.
  virtual double findDistanceTo(const OvPose &position) const;
  virtual double squaredFindDistanceTo(const OvPose &position) const;
  /// Direction in degrees from this point to the other, as atan2 gives it
  /// ([-180, 180], not normalised further); 0 for equal points.
  virtual double findAngleTo(const OvPose &position) const;
  /// Logs "x y th" at level Terse.
  virtual void log() const;

  virtual OvPose operator+(const OvPose &other) const;
  virtual OvPose operator-(const OvPose &other) const;
  /// Equal when x, y and th each differ by strictly less than OvMath::epsilon().
  virtual bool operator==(const OvPose &other) const;
  /// Unequal when some component differs by strictly more than
  /// OvMath::epsilon(); a difference of exactly the tolerance is neither.
  virtual bool operator!=(const OvPose &other) const;
  /// Orders by x, then y, then th; a component decides only when it differs
  /// by more than OvMath::epsilon().
  virtual bool operator<(const OvPose &other) const;

  double getX() const { return myX; }
  double getY() const { return myY; }
  double getTh() const { return myTh; }
  void setX(double x) { myX = x; }
  void setY(double y) { myY = y; }
  void setTh(double th);

protected:
  double myX;
  double myY;
  double myTh;
};

#endif // OVPOSE_H
