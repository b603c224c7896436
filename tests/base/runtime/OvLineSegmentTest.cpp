/*
 * Checks the geometry of a segment between two end points: the coefficients of its line, the range
 * test for a point, crossings with an infinite line, the distance to a pose, and comparison and
 * ordering. The stored line has to follow the end points, because crossings and distances combine
 * both: the line gives a candidate point and the end points decide whether it counts. Most tests
 * run a table of cases through a fresh segment, and failed queries must report false or -1.
 */
#include "OvLineSegment.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "OvPose.h"

namespace
{
// Slack for computed crossing coordinates, which may carry rounding. Coordinates that are merely
// stored are compared exactly instead.
const double kTol = 1e-9;

TEST(OvLineSegmentTest, EndPointsAndLine)
{
  // The headings 45 and -90 play no part. The line comes from the coordinates alone: a = 2 - 6 =
  // -4, b = 4 - 1 = 3, c = 6*1 - 2*4 = -2.
  const OvLineSegment seg(OvPose(1, 2, 45), OvPose(4, 6, -90));
  EXPECT_EQ(seg.getX1(), 1);
  EXPECT_EQ(seg.getY1(), 2);
  EXPECT_EQ(seg.getX2(), 4);
  EXPECT_EQ(seg.getY2(), 6);
  EXPECT_DOUBLE_EQ(seg.getLine()->getCoefficientA(), -4);
  EXPECT_DOUBLE_EQ(seg.getLine()->getCoefficientB(), 3);
  EXPECT_DOUBLE_EQ(seg.getLine()->getCoefficientC(), -2);

  OvLineSegment moved(seg);
  // Moving the end points must also recompute the line. With stale coefficients a would still be
  // -4 instead of 0 - 0 = 0.
  moved.setEndPoints(0, 0, 10, 0);
  EXPECT_DOUBLE_EQ(moved.getLine()->getCoefficientA(), 0);
  EXPECT_DOUBLE_EQ(moved.getLine()->getCoefficientB(), 10);
  EXPECT_DOUBLE_EQ(moved.getLine()->getCoefficientC(), 0);
  // The copy was independent of the original.
  EXPECT_EQ(seg.getX2(), 4);

  // Starts as a single point, so the checks below pass only if assignment carries over both the
  // end points and the line.
  OvLineSegment assigned(9, 9, 9, 9);
  assigned = seg;
  EXPECT_EQ(assigned.getY2(), 6);
  EXPECT_DOUBLE_EQ(assigned.getLine()->getCoefficientA(), -4);
}

TEST(OvLineSegmentTest, ContainsLinePoint)
{
  // The method is a range check for a point already known to lie on the line, not a test of being
  // on it. An axis is compared only where the end points differ on it, which is why (5, 99) counts
  // as inside a horizontal segment.
  struct Case
  {
    double seg[4];
    double px, py;
    bool inside;
  } cases[] = {
      {{0, 0, 10, 0}, 5, 0, true},
      {{0, 0, 10, 0}, 0, 0, true},      // end points count
      {{0, 0, 10, 0}, 10, 0, true},
      {{10, 0, 0, 0}, 3, 0, true},      // either order
      {{0, 0, 10, 0}, -0.001, 0, false},
      {{0, 0, 10, 0}, 10.001, 0, false},
      {{0, 0, 10, 0}, 5, 99, true},     // y is not tested when y1 == y2
      {{0, 0, 0, 10}, 5, 5, true},      // nor x when x1 == x2
      {{0, 0, 0, 10}, -500, 10, true},
      {{0, 0, 0, 10}, 0, 11, false},
      {{0, 10, 0, 0}, 0, -1, false},
      {{0, 0, 10, 10}, 5, 5, true},
      {{0, 0, 10, 10}, 11, 11, false},
      {{10, 10, 0, 0}, 5, 11, false},
      {{3, 3, 3, 3}, 100, 100, true},   // a point segment tests no axis
  };
  for (const Case &c : cases)
  {
    const OvLineSegment seg(c.seg[0], c.seg[1], c.seg[2], c.seg[3]);
    EXPECT_EQ(seg.containsLinePoint(OvPose(c.px, c.py)), c.inside)
        << "(" << c.px << "," << c.py << ") in " << c.seg[0] << "," << c.seg[1]
        << "-" << c.seg[2] << "," << c.seg[3];
  }
}

TEST(OvLineSegmentTest, FindIntersectionOnlyWithinTheSegment)
{
  const OvLineSegment seg(0, 0, 10, 10);
  // The heading 77 is there to be overwritten: a successful search sets it to 0.
  OvPose out(-1, -1, 77);

  // This is x + y = 10, which meets y = x at (5, 5), inside the segment.
  const OvLine crossing(0, 10, 10, 0);
  ASSERT_TRUE(seg.findIntersection(&crossing, &out));
  EXPECT_NEAR(out.getX(), 5, kTol);
  EXPECT_NEAR(out.getY(), 5, kTol);
  EXPECT_EQ(out.getTh(), 0);

  // Meets the segment's line at (20, 20), beyond the end point.
  const OvLine beyond(0, 40, 40, 0);
  // Three distinct values, so that a failed search writing to any field of the pose would show.
  out.setPose(1, 2, 3);
  EXPECT_FALSE(seg.findIntersection(&beyond, &out));
  EXPECT_EQ(out.getX(), 1);
  EXPECT_EQ(out.getY(), 2);
  EXPECT_EQ(out.getTh(), 3);

  // This is y = x + 1, which has the direction of the segment and so never meets it.
  const OvLine parallel(0, 1, 10, 11);
  EXPECT_FALSE(seg.findIntersection(&parallel, &out));
  EXPECT_EQ(out.getX(), 1);

  // Crossing exactly at an end point is inside.
  const OvLine atEnd(10, 0, 10, 1);
  ASSERT_TRUE(seg.findIntersection(&atEnd, &out));
  EXPECT_NEAR(out.getX(), 10, kTol);
  EXPECT_NEAR(out.getY(), 10, kTol);
}

TEST(OvLineSegmentTest, PerpendicularDistance)
{
  // The foot of the perpendicular must fall within the segment. For (0,0)-(10,10) the point (0,
  // 10) has its foot at (5, 5), giving sqrt(50), while (30, 10) has its foot at (20, 20) and gives
  // -1.
  struct Case
  {
    double seg[4];
    double px, py;
    double dist; // -1: no foot on the segment
  } cases[] = {
      {{0, 0, 1000, 0}, 500, 300, 300},
      {{0, 0, 1000, 0}, 500, -300, 300},
      {{0, 0, 1000, 0}, 0, 50, 50},        // foot on an end point
      {{0, 0, 1000, 0}, 1500, 10, -1},     // foot beyond the end
      {{0, 0, 1000, 0}, -0.5, 10, -1},
      {{0, 0, 0, 1000}, 40, 500, 40},      // vertical segment
      {{0, 0, 0, 1000}, 40, 1001, -1},
      {{0, 0, 10, 10}, 0, 10, 7.0710678118654755},
      {{0, 0, 10, 10}, 30, 10, -1},
      {{5, 5, 5, 5}, 0, 0, -1},            // a point has no perpendicular
      {{5, 5, 5, 5}, 5, 5, -1},
  };
  for (const Case &c : cases)
  {
    const OvLineSegment seg(c.seg[0], c.seg[1], c.seg[2], c.seg[3]);
    const OvPose p(c.px, c.py);
    // The squared variant reports a missing foot as -1 too, so the marker must not be squared into
    // 1.
    const double expectedSquared = c.dist < 0 ? -1 : c.dist * c.dist;
    EXPECT_NEAR(seg.getPerpendicularDistance(p), c.dist, 1e-9) << c.px << "," << c.py;
    EXPECT_NEAR(seg.getPerpendicularSquaredDistance(p), expectedSquared, 1e-6)
        << c.px << "," << c.py;
  }
}

TEST(OvLineSegmentTest, ComparisonsUseTheTolerance)
{
  // The boundary is 1e-8. A difference of 5e-9 is equal, while at exactly 1e-8 neither == nor !=
  // nor < holds. Ordering treats such a pair as a tie and goes on through x1, y1, x2 and y2 until
  // one differs, so in the fourth case y1 decides.
  struct Case
  {
    OvLineSegment a, b;
    bool eq, ne, lt;
  } cases[] = {
      {OvLineSegment(1, 2, 3, 4), OvLineSegment(1, 2, 3, 4), true, false, false},
      {OvLineSegment(1, 2, 3, 4), OvLineSegment(1, 2, 3, 4 + 5e-9), true, false, false},
      {OvLineSegment(0, 0, 0, 0), OvLineSegment(1e-8, 0, 0, 0), false, false, false},
      {OvLineSegment(0, 0, 0, 0), OvLineSegment(1e-8, 1, 0, 0), false, true, true},
      {OvLineSegment(1, 9, 9, 9), OvLineSegment(2, 0, 0, 0), false, true, true},
      {OvLineSegment(1, 1, 9, 9), OvLineSegment(1, 2, 0, 0), false, true, true},
      {OvLineSegment(1, 2, 3, 9), OvLineSegment(1, 2, 4, 0), false, true, true},
      {OvLineSegment(1, 2, 3, 4), OvLineSegment(1, 2, 3, 5), false, true, true},
      {OvLineSegment(1, 2, 3, 5), OvLineSegment(1, 2, 3, 4), false, true, false},
      // Reversed end points are a different segment.
      {OvLineSegment(0, 0, 1, 1), OvLineSegment(1, 1, 0, 0), false, true, true},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    const Case &c = cases[i];
    EXPECT_EQ(c.a == c.b, c.eq) << "case " << i;
    EXPECT_EQ(c.a != c.b, c.ne) << "case " << i;
    EXPECT_EQ(c.a < c.b, c.lt) << "case " << i;
  }

  // Two entries share the first end point (1, 1), so x2 decides between them: 2 sorts before 5,
  // and the larger y2 of 9 is not reached.
  std::vector<OvLineSegment> segs = {OvLineSegment(2, 0, 0, 0), OvLineSegment(1, 1, 5, 5),
                                     OvLineSegment(1, 1, 2, 9), OvLineSegment(-1, 7, 7, 7)};
  std::sort(segs.begin(), segs.end());
  EXPECT_TRUE(segs[0] == OvLineSegment(-1, 7, 7, 7));
  EXPECT_TRUE(segs[1] == OvLineSegment(1, 1, 2, 9));
  EXPECT_TRUE(segs[2] == OvLineSegment(1, 1, 5, 5));
  EXPECT_TRUE(segs[3] == OvLineSegment(2, 0, 0, 0));
}
} // namespace
