#include "OvMath.h"

#include <climits>
#include <cmath>

namespace
{
// Kept as the literal so that conversions give the same bits everywhere.
const double ourPi = 3.141592653589793;
}

double OvMath::degreesToRadians(double deg)
{
  return deg * ourPi / 180.0;
}

double OvMath::radToDeg(double rad)
{
  return rad * 180.0 / ourPi;
}

double OvMath::cosDeg(double deg)
{
  return std::cos(degreesToRadians(deg));
}

double OvMath::sinDeg(double deg)
{
  return std::sin(degreesToRadians(deg));
}

double OvMath::normalizeAngle(double angle)
{
  // Whole turns are removed with fmod rather than through an int quotient:
  // headings accumulated over a long run (or garbage from a file) can exceed
  // the int range, and fmod is exact, so ordinary angles give the same bits
  // as subtracting the whole turns would.
  if (angle >= 360.0 || angle < -360.0)
  {
    angle = std::fmod(angle, 360.0);
    // fmod keeps the sign of a zero remainder; -720 should read as 0, not -0.
    if (angle == 0.0)
      angle = 0.0;
  }
  if (angle <= -180.0)
    angle += 360.0;
  if (angle > 180.0)
    angle -= 360.0;
  return angle;
}

double OvMath::sumAngles(double ang1, double ang2)
{
  return normalizeAngle(ang1 + ang2);
}

double OvMath::angleDifference(double ang1, double ang2)
{
  return normalizeAngle(ang1 - ang2);
}

bool OvMath::isAngleInArc(double angle, double startAngle, double endAngle)
{
  angle = normalizeAngle(angle);
  startAngle = normalizeAngle(startAngle);
  endAngle = normalizeAngle(endAngle);
  if (endAngle > startAngle)
    return angle > startAngle && angle < endAngle;
  if (startAngle > endAngle)
    // The arc wraps across +/-180.
    return angle > startAngle || angle < endAngle;
  return false;
}

int OvMath::roundToInt(double val)
{
  // 0.49 rather than 0.5 so that an exact half rounds down; callers depend on it.
  const double sum = val + 0.49;
  if (sum > static_cast<double>(INT_MAX))
    return INT_MAX;
  if (sum < static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(std::floor(sum));
}

int OvMath::truncateToInt(double val)
{
  if (std::isnan(val))
    return 0;
  if (val >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (val <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(val);
}

short OvMath::roundToShort(double val)
{
  const double sum = val + 0.49;
  if (sum > static_cast<double>(SHRT_MAX))
    return SHRT_MAX;
  if (sum < static_cast<double>(SHRT_MIN))
    return SHRT_MIN;
  return static_cast<short>(std::floor(sum));
}

double OvMath::pointDistance(double x1, double y1, double x2, double y2)
{
  return std::sqrt(squaredPointDistance(x1, y1, x2, y2));
}

double OvMath::squaredPointDistance(double x1, double y1, double x2, double y2)
{
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return dx * dx + dy * dy;
}
