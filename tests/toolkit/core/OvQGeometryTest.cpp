/*
 * Checks plane geometry on doubles and QPolygons: cutting a segment or a polygon to a rectangle,
 * testing a point against a polygon, crossing two segments and cutting a segment to a polygon.
 * Each subject has a struct for its cases, a parameterised suite that runs the function once per
 * case, and a table of inputs with results worked out by hand. The functions that cut a segment
 * change its ends in place and return a code, so the tests check both. Polygon results are
 * compared point by point, which makes the order of their points part of what is tested.
 */
#include "OvQGeometry.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
OvQ::DoublePoint pt(double x, double y)
{
  return OvQ::DoublePoint{x, y};
}

// Compares exactly, without a tolerance. The tables hold values such as 62.5 that a double
// represents exactly, so a change in the arithmetic that brings in rounding shows up as a failure.
bool samePoint(const OvQ::DoublePoint &a, const OvQ::DoublePoint &b)
{
  return (a.x == b.x) && (a.y == b.y);
}

std::string text(const OvQ::DoublePoint &p)
{
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Used only for failure messages; an empty polygon gives an empty string.
std::string text(const QPolygon &polygon)
{
  std::string result;
  for (const QPoint &p : polygon)
    result += "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ") ";
  return result;
}

// The last corner does not repeat the first; the edge from (0, 10) back to (0, 0) is implied.
// Changing this polygon affects the tables for clipPolygon, isPointInPolygon and clipLineToPolygon
// alike.
const QPolygon SQUARE{QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)};

// ---- clipLine -------------------------------------------------------------------

struct ClipLineCase
{
  // Becomes part of the test's name, so it has to be unique within the table and made of letters,
  // digits or underscores.
  const char *name;
  OvQ::DoublePoint p, q;
  // 2 for a segment that lies wholly within, 1 for one that was cut and 0 for one that misses the
  // rectangle.
  int result;
  // The ends as they stand after the call. They are compared for a result of 0 as well, where they
  // may already have moved.
  OvQ::DoublePoint clippedP, clippedQ;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream &operator<<(std::ostream &out, const ClipLineCase &c)
{
  return out << c.name;
}

class OvQGeometryClipLine : public ::testing::TestWithParam<ClipLineCase>
{
};

TEST_P(OvQGeometryClipLine, ClipsToTheRectangle)
{
  const ClipLineCase &c = GetParam();
  const OvQ::DoubleRect rect{0, 0, 100, 100};
  // Working copies, because clipLine overwrites the ends it is given and the parameter is const.
  OvQ::DoublePoint p = c.p;
  OvQ::DoublePoint q = c.q;
  EXPECT_EQ(OvQGeometry::clipLine(p, q, rect), c.result);
  EXPECT_TRUE(samePoint(p, c.clippedP)) << text(p);
  EXPECT_TRUE(samePoint(q, c.clippedQ)) << text(q);
}

// In "endOutside" the slope is 25/100, so at x = 100 the line stands at 50 + 50 * 0.25 = 62.5. In
// "onTheEdge" both ends lie on the border and count as inside, which gives 2, while
// "alongTheLeftEdge" reaches past both corners and is cut to them. In "pastTheCorner" the slope is
// -1, so moving the first end from x = -50 to x = 0 takes y from 20 to -30.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQGeometryClipLine,
    ::testing::Values(
        ClipLineCase{"inside", pt(10, 10), pt(90, 90), 2, pt(10, 10), pt(90, 90)},
        ClipLineCase{"onTheEdge", pt(0, 0), pt(100, 0), 2, pt(0, 0), pt(100, 0)},
        ClipLineCase{"above", pt(10, -20), pt(90, -5), 0, pt(10, -20), pt(90, -5)},
        ClipLineCase{"rightOfIt", pt(110, 0), pt(120, 100), 0, pt(110, 0), pt(120, 100)},
        ClipLineCase{"across", pt(-50, 50), pt(150, 50), 1, pt(0, 50), pt(100, 50)},
        ClipLineCase{"downward", pt(50, 50), pt(50, 150), 1, pt(50, 50), pt(50, 100)},
        ClipLineCase{"endOutside", pt(50, 50), pt(150, 75), 1, pt(50, 50), pt(100, 62.5)},
        ClipLineCase{"diagonal", pt(-10, -10), pt(110, 110), 1, pt(0, 0), pt(100, 100)},
        ClipLineCase{"alongTheLeftEdge", pt(0, -10), pt(0, 110), 1, pt(0, 0), pt(0, 100)},
        // Passing by the top-left corner: the first end moves onto the left
        // edge's line, lands above the rectangle too, and only then is the
        // segment known to be outside.
        ClipLineCase{"pastTheCorner", pt(-50, 20), pt(20, -50), 0, pt(0, -30), pt(20, -50)}),
    [](const ::testing::TestParamInfo<ClipLineCase> &info) { return info.param.name; });

// ---- clipPolygon --------------------------------------------------------------------

struct ClipPolygonCase
{
  const char *name;
  QPolygon polygon;
  OvQ::DoubleRect rect;
  // Must list the points in the order the function yields them: QPolygon compares element by
  // element, so the same outline begun at another corner would fail.
  QPolygon clipped;
};

std::ostream &operator<<(std::ostream &out, const ClipPolygonCase &c)
{
  return out << c.name;
}

class OvQGeometryClipPolygon : public ::testing::TestWithParam<ClipPolygonCase>
{
};

TEST_P(OvQGeometryClipPolygon, ClipsEdgeByEdge)
{
  const ClipPolygonCase &c = GetParam();
  // Unlike clipLine, this returns a new polygon and leaves the one it was given as it is.
  const QPolygon clipped = OvQGeometry::clipPolygon(c.polygon, c.rect);
  EXPECT_EQ(clipped, c.clipped) << text(clipped);
}

// Reaches 10 beyond the rectangle from 0 to 100 on every side, so none of its own corners survives
// the cut.
const QPolygon BIG_SQUARE{QPoint(-10, -10), QPoint(110, -10), QPoint(110, 110), QPoint(-10, 110)};
// Starts at (0, 100) and not at the origin, because that is the point the clipping puts first.
const QPolygon RECT_CORNERS{QPoint(0, 100), QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)};

// In "cornerCut" the long side of the triangle runs along x + y = 200 and so passes exactly
// through the corner (100, 100). It is cut there once for the right edge and once for the bottom
// one, and the point appears twice in the result; duplicates are not merged.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQGeometryClipPolygon,
    ::testing::Values(
        // A square around the rectangle becomes the rectangle's corners.
        ClipPolygonCase{"around", BIG_SQUARE, {0, 0, 100, 100}, RECT_CORNERS},
        // The rectangle's values are truncated first.
        ClipPolygonCase{"fractionalRect", BIG_SQUARE, {0.9, 0.9, 100.9, 100.9}, RECT_CORNERS},
        ClipPolygonCase{"inside", SQUARE, {-1, -1, 20, 20}, SQUARE},
        // Points on the rectangle's edges are inside.
        ClipPolygonCase{"onTheEdges", SQUARE, {0, 0, 10, 10}, SQUARE},
        ClipPolygonCase{"cornerCut",
                        QPolygon{QPoint(50, 50), QPoint(150, 50), QPoint(50, 150)},
                        {0, 0, 100, 100},
                        QPolygon{QPoint(50, 100), QPoint(50, 50), QPoint(100, 50),
                                 QPoint(100, 100), QPoint(100, 100)}},
        // Crossings are computed in doubles and truncated: y 2.5 becomes 2.
        ClipPolygonCase{"truncatedCrossing",
                        QPolygon{QPoint(-10, 0), QPoint(10, 5), QPoint(10, 0)},
                        {0, 0, 100, 100},
                        QPolygon{QPoint(0, 0), QPoint(0, 2), QPoint(10, 5), QPoint(10, 0)}}),
    [](const ::testing::TestParamInfo<ClipPolygonCase> &info) { return info.param.name; });

// A polygon wholly outside and a polygon without points both give an empty result, but the second
// also reports an assertion.
TEST(OvQGeometry, ClipPolygonOutsideOrEmptyGivesNothing)
{
  QtMessageCapture qt;
  const QPolygon faraway{QPoint(200, 200), QPoint(300, 200), QPoint(300, 300)};
  EXPECT_TRUE(OvQGeometry::clipPolygon(faraway, {0, 0, 100, 100}).isEmpty());

  // Drops whatever the call above may have logged, so the check below sees only the messages for
  // the empty polygon.
  qt.clear();
  EXPECT_TRUE(OvQGeometry::clipPolygon(QPolygon(), {0, 0, 100, 100}).isEmpty());
  EXPECT_TRUE(qt.contains("ASSERT: \"!inPoints.isEmpty()\""));
}

// ---- isPointInPolygon -----------------------------------------------------------------

struct InPolygonCase
{
  const char *name;
  QPolygon polygon;
  QPoint point;
  bool inside;
};

std::ostream &operator<<(std::ostream &out, const InPolygonCase &c)
{
  return out << c.name;
}

class OvQGeometryInPolygon : public ::testing::TestWithParam<InPolygonCase>
{
};

// Under the even-odd rule a point is inside when a ray from it crosses the outline an odd number
// of times. A ray to the right from (15, 20) in the U meets the edges at x = 20 and x = 30, which
// is even and so outside; from (5, 20) it meets three and is inside.
TEST_P(OvQGeometryInPolygon, EvenOddTest)
{
  const InPolygonCase &c = GetParam();
  EXPECT_EQ(OvQGeometry::isPointInPolygon(c.point, c.polygon), c.inside);
}

// A U whose notch runs from x 10 to 20 down to y 10.
const QPolygon U_SHAPE{QPoint(0, 0),   QPoint(30, 0),  QPoint(30, 30), QPoint(20, 30),
                       QPoint(20, 10), QPoint(10, 10), QPoint(10, 30), QPoint(0, 30)};
// Millimetre coordinates of a large map; the edge arithmetic exceeds an int.
const QPolygon BIG_TRIANGLE{QPoint(0, 0), QPoint(200000, 0), QPoint(0, 200000)};

// The border is half open: points on the left and top edges count as inside, those on the right
// and bottom edges do not, so squares laid side by side never both claim a point of their shared
// edge. For the big triangle the long side is x + y = 200000: 50000 + 50000 falls short of it and
// 150000 + 100000 lies beyond. Products of such coordinates reach 4e10, far more than 32 bits
// hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQGeometryInPolygon,
    ::testing::Values(InPolygonCase{"centre", SQUARE, QPoint(5, 5), true},
                      InPolygonCase{"leftEdge", SQUARE, QPoint(0, 5), true},
                      InPolygonCase{"rightEdge", SQUARE, QPoint(10, 5), false},
                      InPolygonCase{"topEdge", SQUARE, QPoint(5, 0), true},
                      InPolygonCase{"bottomEdge", SQUARE, QPoint(5, 10), false},
                      InPolygonCase{"leftOfIt", SQUARE, QPoint(-1, 5), false},
                      InPolygonCase{"rightOfIt", SQUARE, QPoint(11, 5), false},
                      InPolygonCase{"aboveIt", SQUARE, QPoint(5, -1), false},
                      InPolygonCase{"notch", U_SHAPE, QPoint(15, 20), false},
                      InPolygonCase{"leftArm", U_SHAPE, QPoint(5, 20), true},
                      InPolygonCase{"rightArm", U_SHAPE, QPoint(25, 20), true},
                      InPolygonCase{"base", U_SHAPE, QPoint(15, 5), true},
                      InPolygonCase{"bigInside", BIG_TRIANGLE, QPoint(50000, 50000), true},
                      InPolygonCase{"bigOutside", BIG_TRIANGLE, QPoint(150000, 100000), false}),
    [](const ::testing::TestParamInfo<InPolygonCase> &info) { return info.param.name; });

// An empty polygon is reported as an assertion and then answered with false, so callers still get
// a usable result.
TEST(OvQGeometry, PointInEmptyPolygonIsFalse)
{
  QtMessageCapture qt;
  EXPECT_FALSE(OvQGeometry::isPointInPolygon(QPoint(0, 0), QPolygon()));
  EXPECT_TRUE(qt.contains("ASSERT: \"polyPoints.count() > 0\""));
}

// ---- intersectSegments ---------------------------------------------------------------------

struct IntersectCase
{
  const char *name;
  // The first segment runs from p to q, the second from r to s.
  OvQ::DoublePoint p, q, r, s;
  bool meets;
  // Read only when meets is true; the pt(0, 0) in the other rows is a filler.
  OvQ::DoublePoint crossing;
};

std::ostream &operator<<(std::ostream &out, const IntersectCase &c)
{
  return out << c.name;
}

class OvQGeometryIntersect : public ::testing::TestWithParam<IntersectCase>
{
};

TEST_P(OvQGeometryIntersect, FindsTheCrossing)
{
  const IntersectCase &c = GetParam();
  // A point that occurs in none of the cases. When the segments do not meet, the output must still
  // hold it, which proves that the function writes only on success.
  const OvQ::DoublePoint untouched = pt(-999, -999);
  OvQ::DoublePoint crossing = untouched;
  EXPECT_EQ(OvQGeometry::intersectSegments(c.p, c.q, c.r, c.s, crossing), c.meets);
  const OvQ::DoublePoint expected = c.meets ? c.crossing : untouched;
  EXPECT_TRUE(samePoint(crossing, expected)) << text(crossing);
}

// In "linesMeetBeyondTheEnds" the lines cross at (5, 5), but the first segment stops at (1, 1), so
// there is no meeting. Overlaps on a vertical line are answered differently from those on a
// horizontal one: the point comes from the first segment's ends, p before q. In "bothVerticalQ" p
// at y = 0 lies off the span from 5 to 20, so q at y = 10 is the answer, although r lies on the
// first segment too.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQGeometryIntersect,
    ::testing::Values(
        IntersectCase{"cross", pt(0, 0), pt(10, 10), pt(0, 10), pt(10, 0), true, pt(5, 5)},
        IntersectCase{"linesMeetBeyondTheEnds", pt(0, 0), pt(1, 1), pt(0, 10), pt(10, 0), false,
                      pt(0, 0)},
        IntersectCase{"parallel", pt(0, 0), pt(10, 0), pt(0, 1), pt(10, 1), false, pt(0, 0)},
        // On one line: the first end of the second segment that lies on the
        // first one.
        IntersectCase{"overlapR", pt(0, 0), pt(10, 0), pt(5, 0), pt(15, 0), true, pt(5, 0)},
        IntersectCase{"overlapS", pt(0, 0), pt(10, 0), pt(-5, 0), pt(5, 0), true, pt(5, 0)},
        IntersectCase{"sameLineApart", pt(0, 0), pt(10, 0), pt(11, 0), pt(20, 0), false,
                      pt(0, 0)},
        IntersectCase{"firstVertical", pt(5, -5), pt(5, 5), pt(0, 0), pt(10, 0), true, pt(5, 0)},
        IntersectCase{"firstVerticalShort", pt(5, 1), pt(5, 5), pt(0, 0), pt(10, 0), false,
                      pt(0, 0)},
        IntersectCase{"secondVertical", pt(0, 0), pt(10, 0), pt(5, -5), pt(5, 5), true, pt(5, 0)},
        IntersectCase{"secondVerticalAside", pt(0, 0), pt(4, 0), pt(5, -5), pt(5, 5), false,
                      pt(0, 0)},
        IntersectCase{"touchingEnds", pt(0, 0), pt(10, 0), pt(10, 0), pt(10, 10), true,
                      pt(10, 0)},
        IntersectCase{"bothVerticalP", pt(0, 6), pt(0, 10), pt(0, 5), pt(0, 20), true, pt(0, 6)},
        IntersectCase{"bothVerticalQ", pt(0, 0), pt(0, 10), pt(0, 5), pt(0, 20), true, pt(0, 10)},
        IntersectCase{"bothVerticalApart", pt(0, 0), pt(0, 10), pt(1, 0), pt(1, 10), false,
                      pt(0, 0)}),
    [](const ::testing::TestParamInfo<IntersectCase> &info) { return info.param.name; });

// ---- clipLineToPolygon -------------------------------------------------------------------

struct ClipToPolygonCase
{
  const char *name;
  OvQ::DoublePoint p, q;
  // The same codes as for clipLine: 2 untouched, 1 cut, 0 outside or refused. In the rows with 0
  // the ends keep their values.
  int result;
  OvQ::DoublePoint clippedP, clippedQ;
};

std::ostream &operator<<(std::ostream &out, const ClipToPolygonCase &c)
{
  return out << c.name;
}

class OvQGeometryClipToPolygon : public ::testing::TestWithParam<ClipToPolygonCase>
{
};

TEST_P(OvQGeometryClipToPolygon, ClipsToTheSquare)
{
  const ClipToPolygonCase &c = GetParam();
  // Copies again, since the call moves the ends in place.
  OvQ::DoublePoint p = c.p;
  OvQ::DoublePoint q = c.q;
  EXPECT_EQ(OvQGeometry::clipLineToPolygon(p, q, SQUARE), c.result);
  EXPECT_TRUE(samePoint(p, c.clippedP)) << text(p);
  EXPECT_TRUE(samePoint(q, c.clippedQ)) << text(q);
}

// In "rightward" the segment enters at x = 0 and leaves at x = 10, and p takes the crossing nearer
// to it; "leftward" has the same two crossings the other way round. In "throughCorners" each
// corner belongs to two edges, hence the four. The rectangle version differs here: clipLine cuts
// its own "diagonal" case and returns 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQGeometryClipToPolygon,
    ::testing::Values(
        ClipToPolygonCase{"inside", pt(2, 2), pt(8, 8), 2, pt(2, 2), pt(8, 8)},
        ClipToPolygonCase{"outside", pt(20, 20), pt(30, 30), 0, pt(20, 20), pt(30, 30)},
        // Cut at both ends, keeping the segment's direction.
        ClipToPolygonCase{"rightward", pt(-5, 5), pt(15, 5), 1, pt(0, 5), pt(10, 5)},
        ClipToPolygonCase{"leftward", pt(15, 5), pt(-5, 5), 1, pt(10, 5), pt(0, 5)},
        ClipToPolygonCase{"upward", pt(5, 15), pt(5, -5), 1, pt(5, 10), pt(5, 0)},
        ClipToPolygonCase{"downward", pt(5, -5), pt(5, 15), 1, pt(5, 0), pt(5, 10)},
        // One end inside: the other moves to the crossing.
        ClipToPolygonCase{"startInside", pt(5, 5), pt(15, 5), 1, pt(5, 5), pt(10, 5)},
        ClipToPolygonCase{"endInside", pt(15, 5), pt(5, 5), 1, pt(10, 5), pt(5, 5)},
        // A diagonal through two corners meets four edges and is refused.
        ClipToPolygonCase{"throughCorners", pt(-5, -5), pt(15, 15), 0, pt(-5, -5), pt(15, 15)}),
    [](const ::testing::TestParamInfo<ClipToPolygonCase> &info) { return info.param.name; });
}
