/*
 * Checks the angle, rounding and distance helpers of OvMath, mostly through tables of inputs and
 * expected results. Angles are in degrees and normalise to the range above -180 up to and
 * including 180, a rule the sum, difference and arc tests build on. The conversions to int and
 * short are tested at their limits, where out-of-range input is clamped.
 */
#include "OvMath.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace
{
const double kMathTol = 1e-9;

struct AngleCase
{
  double in;
  double out;
};

// 180 belongs to the range and -180 does not, so -180, 540 and -540 all give 180. Other inputs
// move by whole turns: 359.9 - 360 = -0.1.
TEST(OvMathTest, NormalizeAngleKeepsHalfOpenRange)
{
  const AngleCase cases[] = {
      {0, 0},         {90, 90},        {-90, -90},    {180, 180},
      {-180, 180},    {360, 0},        {-360, 0},     {720.5, 0.5},
      {-720.5, -0.5}, {540, 180},      {-540, 180},   {359.9, -0.1},
      {-359.9, 0.1},  {179.9, 179.9},  {-179.9, -179.9},
      {180.1, -179.9}, {1080, 0},      {-1080, 0},    {270, -90},
  };
  for (const AngleCase &c : cases)
    EXPECT_NEAR(OvMath::normalizeAngle(c.in), c.out, kMathTol) << "angle " << c.in;
}

// The remainder must be found without holding the turn count in an int. A remainder above 180
// loses one more turn: 280 - 360 = -80.
TEST(OvMathTest, NormalizeAngleHandlesAnglesBeyondIntRange)
{
  // 1e12 = 2777777777 * 360 + 280; the turn count alone is beyond INT_MAX.
  const AngleCase cases[] = {
      {1e12, -80},
      {-1e12, 80},
      {1e12 + 0.5, -79.5},
      {-1e12 - 0.5, 79.5},
      {3e9, 120},                  // 8333333 turns + 120
      {-3e9, -120},
      {2147483648.0, 128},         // INT_MAX + 1 = 5965232 turns + 128
      {-2147483649.0, -129},
      {static_cast<double>(INT_MAX) * 360.0, 0},
  };
  for (const AngleCase &c : cases)
    EXPECT_NEAR(OvMath::normalizeAngle(c.in), c.out, 1e-6) << "angle " << c.in;

  // At 1e300 neighbouring doubles lie much further apart than one turn, so no particular angle is
  // expected, only a finite one within the range.
  for (double huge : {1e15, -1e15, 1e300, -1e300, 1.7e308})
  {
    const double a = OvMath::normalizeAngle(huge);
    EXPECT_TRUE(std::isfinite(a)) << huge;
    EXPECT_GT(a, -180.0) << huge;
    EXPECT_LE(a, 180.0) << huge;
  }
}

TEST(OvMathTest, NormalizeAngleOfWholeTurnsIsPositiveZero)
{
  // 1e12 - 280 is exactly 2777777777 turns.
  for (double turns : {360.0, 720.0, -720.0, -1080.0, 1e12 - 280.0, -(1e12 - 280.0)})
  {
    const double a = OvMath::normalizeAngle(turns);
    EXPECT_EQ(a, 0.0) << turns;
    // -0.0 compares equal to 0.0, so the check above would accept it; only the sign bit tells them
    // apart.
    EXPECT_FALSE(std::signbit(a)) << turns;
  }
}

// Results are normalised again: 170 + 20 = 190 becomes -170, and -170 - 20 = -190 becomes 170. The
// difference is the first argument minus the second, and 0 - 180 gives 180 because -180 is outside
// the range.
TEST(OvMathTest, SumAndDifferenceWrapAround)
{
  EXPECT_NEAR(OvMath::sumAngles(170, 20), -170, kMathTol);
  EXPECT_NEAR(OvMath::sumAngles(-170, -20), 170, kMathTol);
  EXPECT_NEAR(OvMath::sumAngles(90, 90), 180, kMathTol);
  EXPECT_NEAR(OvMath::angleDifference(-170, 20), 170, kMathTol);
  EXPECT_NEAR(OvMath::angleDifference(170, -20), -170, kMathTol);
  EXPECT_NEAR(OvMath::angleDifference(0, 180), 180, kMathTol);
  EXPECT_NEAR(OvMath::angleDifference(10, 10), 0, kMathTol);
}

TEST(OvMathTest, IsAngleInArc)
{
  // The arc runs from start towards increasing angles until it meets end, so swapping the bounds
  // selects the other part of the circle. From 170 to -170 it covers 20 degrees through 180. In
  // the last row -180 normalises to 180, which is the end bound and so outside.
  struct Case
  {
    double angle, start, end;
    bool inside;
  } cases[] = {
      {0, -10, 10, true},
      {180, 170, -170, true},
      {-175, 170, -170, true},
      {175, 170, -170, true},
      {10, 10, 20, false},   // a bound is never inside
      {20, 10, 20, false},
      {0, 10, -10, false},   // the long way round from 10 to -10 misses 0
      {90, 10, -10, true},
      {5, 30, 30, false},    // empty arc
      {30, 30, 30, false},
      {370, 0, 20, true},    // inputs are normalised first
      {15, 360, 380, true},
      {-180, 170, 180, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OvMath::isAngleInArc(c.angle, c.start, c.end), c.inside)
        << c.angle << " in (" << c.start << ", " << c.end << ")";
}

// Exact halves go down, not away from zero: 2.5 gives 2 and -2.5 gives -3, while 2.51 gives 3.
// Results beyond the int range are clamped.
TEST(OvMathTest, RoundToIntAddsJustUnderAHalf)
{
  struct Case
  {
    double in;
    int out;
  } cases[] = {
      {2.5, 2},   {2.51, 3},  {-2.5, -3}, {-2.4, -2}, {0, 0},
      {0.5, 0},   {-0.5, -1}, {7.0, 7},   {-7.0, -7},
      {1e12, INT_MAX},         {-1e12, INT_MIN},
      {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
      {2147483646.6, INT_MAX}, {-2147483648.6, INT_MIN},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OvMath::roundToInt(c.in), c.out) << c.in;
}

// Truncation drops the fraction towards zero, so -2.9 gives -2. Out-of-range values and NaN need
// handling before the cast, which C++ leaves undefined for them; NaN also fails every ordered
// comparison, so a range check alone would not catch it.
TEST(OvMathTest, TruncateToIntClampsToIntRangeAndTakesNanAsZero)
{
  struct Case
  {
    double in;
    int out;
  } cases[] = {
      {2.9, 2},       {-2.9, -2},       {0, 0},
      {3e9, INT_MAX}, {-3e9, INT_MIN}, {2147483646.9, 2147483646},
      {std::nan(""), 0}, {HUGE_VAL, INT_MAX}, {-HUGE_VAL, INT_MIN},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OvMath::truncateToInt(c.in), c.out) << c.in;
}

// Follows the same rule for halves as roundToInt. 32767.6 would round to 32768, one past SHRT_MAX,
// and is clamped.
TEST(OvMathTest, RoundToShortClampsToShortRange)
{
  struct Case
  {
    double in;
    short out;
  } cases[] = {
      {40000, SHRT_MAX}, {-40000, SHRT_MIN}, {32767, 32767}, {-32768, -32768},
      {2.5, 2},          {-2.5, -3},         {2.51, 3},      {32767.6, SHRT_MAX},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OvMath::roundToShort(c.in), c.out) << c.in;
}

// The trigonometric checks use a tolerance because 60 degrees has no exact value in radians as a
// double.
TEST(OvMathTest, ConversionsAndTrigInDegrees)
{
  EXPECT_DOUBLE_EQ(OvMath::degreesToRadians(180), 3.141592653589793);
  EXPECT_DOUBLE_EQ(OvMath::radToDeg(3.141592653589793 / 2), 90);
  EXPECT_NEAR(OvMath::radToDeg(OvMath::degreesToRadians(-123.4)), -123.4, 1e-12);
  EXPECT_NEAR(OvMath::cosDeg(60), 0.5, 1e-12);
  EXPECT_NEAR(OvMath::sinDeg(30), 0.5, 1e-12);
  EXPECT_NEAR(OvMath::sinDeg(-90), -1, 1e-12);
  EXPECT_NEAR(OvMath::cosDeg(180), -1, 1e-12);
}

// The 3-4-5 triangle gives whole results: distance 5, squared distance 25. The second row is the
// same triangle with its corner moved to (-1, -1).
TEST(OvMathTest, PointDistances)
{
  EXPECT_DOUBLE_EQ(OvMath::pointDistance(0, 0, 3, 4), 5);
  EXPECT_DOUBLE_EQ(OvMath::pointDistance(-1, -1, 2, 3), 5);
  EXPECT_DOUBLE_EQ(OvMath::squaredPointDistance(0, 0, 3, 4), 25);
  EXPECT_DOUBLE_EQ(OvMath::squaredPointDistance(7, 7, 7, 7), 0);
  EXPECT_EQ(OvMath::epsilon(), 1e-8);
}
} // namespace
