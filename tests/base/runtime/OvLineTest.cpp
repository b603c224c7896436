/*
 * Checks an infinite line held as the coefficients of a*x + b*y + c = 0, built from two points or
 * set directly. Perpendiculars, crossings and distances are derived from those coefficients, so
 * the points used to build a line do not bound it. Two points that coincide give a = b = 0, a line
 * without direction, for which a crossing must fail and a distance must be -1.
 */
#include "OvLine.h"

#include <gtest/gtest.h>

#include "OvPose.h"

namespace
{
// Slack for crossing coordinates, which come out of floating-point arithmetic.
const double kLineTol = 1e-9;

TEST(OvLineTest, CoefficientsFromPoints)
{
  OvLine line;
  line.setFromPoints(1, 2, 4, 6);
  EXPECT_DOUBLE_EQ(line.getCoefficientA(), -4); // y1 - y2
  EXPECT_DOUBLE_EQ(line.getCoefficientB(), 3);  // x2 - x1
  EXPECT_DOUBLE_EQ(line.getCoefficientC(), -2); // y2*x1 - y1*x2
  // Both points satisfy a*x + b*y + c = 0.
  EXPECT_DOUBLE_EQ(-4 * 1 + 3 * 2 - 2, 0);
  EXPECT_DOUBLE_EQ(-4 * 4 + 3 * 6 - 2, 0);

  line.setCoefficients(7, 8, 9);
  EXPECT_DOUBLE_EQ(line.getCoefficientA(), 7);
  EXPECT_DOUBLE_EQ(line.getCoefficientB(), 8);
  EXPECT_DOUBLE_EQ(line.getCoefficientC(), 9);

  const OvLine copy(line);
  EXPECT_DOUBLE_EQ(copy.getCoefficientC(), 9);
  OvLine assigned(0, 0, 0);
  assigned = line;
  EXPECT_DOUBLE_EQ(assigned.getCoefficientA(), 7);
}

TEST(OvLineTest, PerpendicularLineThroughPoint)
{
  const OvLine line(1, 2, 4, 6); // a = -4, b = 3, c = -2
  OvLine perp(0, 0, 0);
  // The normal (a, b) is turned by a right angle into (b, -a) = (3, 4). Then c is chosen so that
  // the point satisfies the equation: -80 - 30 = -110. The heading 45 has no influence.
  line.makePerpendicularLine(OvPose(10, 20, 45), &perp);
  EXPECT_DOUBLE_EQ(perp.getCoefficientA(), 3);
  EXPECT_DOUBLE_EQ(perp.getCoefficientB(), 4);
  EXPECT_DOUBLE_EQ(perp.getCoefficientC(), -4 * 20 - 3 * 10);
  // It passes through the point.
  EXPECT_DOUBLE_EQ(3 * 10 + 4 * 20 + perp.getCoefficientC(), 0);
}

TEST(OvLineTest, FindIntersection)
{
  // In the last case y = 0 meets y = x at (0, 0), although the second line was built from (5, 5)
  // and (6, 6).
  struct Case
  {
    double l1[4], l2[4];
    double x, y;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 0}, 5, 5},
      {{0, 0, 1, 0}, {3, -1, 3, 1}, 3, 0},            // x axis and x = 3
      {{-100, 50, 100, 50}, {7, 0, 7, 1}, 7, 50},
      {{0, 0, 1000, 1000}, {0, 2000, 1, 1999}, 1000, 1000},
      {{0, 0, 1, 0}, {5, 5, 6, 6}, 0, 0},              // lines reach beyond the points
  };
  for (const Case &c : cases)
  {
    const OvLine a(c.l1[0], c.l1[1], c.l1[2], c.l1[3]);
    const OvLine b(c.l2[0], c.l2[1], c.l2[2], c.l2[3]);
    // Filled with values that no case expects, so a call that returns true without writing the
    // pose is caught. The heading 123 must become 0.
    OvPose out(-1, -1, 123);
    ASSERT_TRUE(a.findIntersection(&b, &out)) << c.x << "," << c.y;
    EXPECT_NEAR(out.getX(), c.x, kLineTol);
    EXPECT_NEAR(out.getY(), c.y, kLineTol);
    EXPECT_EQ(out.getTh(), 0);
    // Swapping the two lines must give the same point.
    ASSERT_TRUE(b.findIntersection(&a, &out));
    EXPECT_NEAR(out.getX(), c.x, kLineTol);
    EXPECT_NEAR(out.getY(), c.y, kLineTol);
  }
}

TEST(OvLineTest, ParallelLinesLeaveOutputUnchanged)
{
  // Parallel lines have a1*b2 - a2*b1 = 0, so there is no single crossing to solve for. The same
  // line twice also counts as parallel, and a degenerate line gives zero against any other.
  struct Case
  {
    double l1[4], l2[4];
  } cases[] = {
      {{0, 0, 1, 0}, {0, 1, 1, 1}},
      {{0, 0, 1, 1}, {0, 1, 1, 2}},
      {{0, 0, 1, 1}, {2, 2, 3, 3}},  // the same line
      {{5, 5, 5, 5}, {0, 0, 1, 0}},  // degenerate: no direction at all
  };
  for (const Case &c : cases)
  {
    const OvLine a(c.l1[0], c.l1[1], c.l1[2], c.l1[3]);
    const OvLine b(c.l2[0], c.l2[1], c.l2[2], c.l2[3]);
    OvPose out(11, 22, 33);
    EXPECT_FALSE(a.findIntersection(&b, &out));
    EXPECT_EQ(out.getX(), 11);
    EXPECT_EQ(out.getY(), 22);
    EXPECT_EQ(out.getTh(), 33);
  }
}

TEST(OvLineTest, PerpendicularDistance)
{
  // The distance is |a*x + b*y + c| / sqrt(a*a + b*b), hence never negative for a real line. The
  // last case is x + y = 2000 seen from the origin: 2000 / sqrt(2) = 1414.21.
  struct Case
  {
    double line[4];
    double px, py;
    double dist;
  } cases[] = {
      {{0, 0, 1000, 0}, 500, 300, 300},
      {{0, 0, 1000, 0}, 5000, -200, 200}, // beyond the points: the line is infinite
      {{0, 0, 1000, 0}, 42, 0, 0},
      {{0, 0, 0, 10}, -7, 3, 7},
      {{0, 0, 10, 10}, 0, 10, 7.0710678118654755},
      {{0, 2000, 2000, 0}, 0, 0, 1414.213562373095},
  };
  for (const Case &c : cases)
  {
    const OvLine line(c.line[0], c.line[1], c.line[2], c.line[3]);
    const OvPose p(c.px, c.py, 90);
    EXPECT_NEAR(line.getPerpendicularDistance(p), c.dist, 1e-9) << c.px << "," << c.py;
    // The squares reach 2000000, so the tolerance is wider than for the plain distance.
    EXPECT_NEAR(line.getPerpendicularSquaredDistance(p), c.dist * c.dist, 1e-6)
        << c.px << "," << c.py;
  }
}

TEST(OvLineTest, DegenerateLineHasNoDistance)
{
  // Here a and b are both 0, so the length of the normal is 0 and a division by it would have no
  // meaning. The -1 cannot be mistaken for a real distance.
  const OvLine point(3, 4, 3, 4);
  EXPECT_EQ(point.getPerpendicularDistance(OvPose(0, 0)), -1);
  EXPECT_EQ(point.getPerpendicularSquaredDistance(OvPose(0, 0)), -1);
  // The same state reached through the coefficients, this time with a c that is not 0.
  const OvLine zero(0, 0, 5);
  EXPECT_EQ(zero.getPerpendicularDistance(OvPose(1, 1)), -1);
}
} // namespace
