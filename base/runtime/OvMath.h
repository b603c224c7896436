#ifndef OVMATH_H
#define OVMATH_H

/// Static helpers for angles (in degrees), rounding and planar distances.
/// Every heading handed out lies in (-180, 180].
class OvMath
{
public:
  /// Tolerance used by the pose and segment comparisons.
  static double epsilon() { return 1e-8; }

  static double degreesToRadians(double deg);
  static double radToDeg(double rad);
  static double cosDeg(double deg);
  static double sinDeg(double deg);

  /// Brings an angle into (-180, 180]; 180 and -180 both give 180.
  static double normalizeAngle(double angle);
  static double sumAngles(double ang1, double ang2);
  static double angleDifference(double ang1, double ang2);
  /// The smaller of the two; the second on a tie.
  static double minOf(double first, double second) { return second > first ? first : second; }
  /// The larger of the two; the second on a tie.
  static double maxOf(double first, double second) { return first > second ? first : second; }

  /// Whether angle lies strictly inside the arc that runs counterclockwise
  /// from startAngle to endAngle; an empty arc (start equals end) holds nothing.
  static bool isAngleInArc(double angle, double startAngle, double endAngle);

  /// Rounds by adding 0.49 and taking the floor, clamped to the int range.
  static int roundToInt(double val);
  /// Truncates toward zero, clamped to the int range; a NaN gives 0 (a plain
  /// cast of a double beyond the range is undefined).
  static int truncateToInt(double val);
  /// As roundToInt, clamped to the short range.
  static short roundToShort(double val);

  static double pointDistance(double x1, double y1, double x2, double y2);
  static double squaredPointDistance(double x1, double y1, double x2, double y2);

private:
  OvMath() = delete;
};

#endif // OVMATH_H
