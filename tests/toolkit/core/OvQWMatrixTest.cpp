/*
 * Checks OvQWMatrix, a transform with six coefficients that works on the toolkit's own points and
 * rectangles as well as on integer points. Expected values are worked out by hand, and in two
 * tests the same input also goes through QTransform, so that the toolkit's mapping and Qt's stay
 * in step. The cases go from the identity through composition and inversion to rectangles, which
 * must come out with ordered edges, and point lists, where the rounding rule matters.
 */
#include "OvQWMatrix.h"

#include "QtMessageCapture.h"

#include <QPointF>
#include <QRectF>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// EXPECT_DOUBLE_EQ allows a few units in the last place. A failure is reported at a line in this
// helper, so look at the test name to find the caller.
void expectRect(const OvQ::DoubleRect &actual, double left, double top, double right,
                double bottom)
{
  EXPECT_DOUBLE_EQ(actual.left, left);
  EXPECT_DOUBLE_EQ(actual.top, top);
  EXPECT_DOUBLE_EQ(actual.right, right);
  EXPECT_DOUBLE_EQ(actual.bottom, bottom);
}

TEST(OvQWMatrix, DefaultIsTheIdentity)
{
  const OvQWMatrix matrix;
  EXPECT_TRUE(matrix.isIdentity());
  for (const OvQ::DoublePoint &p :
       {OvQ::DoublePoint{0, 0}, OvQ::DoublePoint{-12.5, 7.25}, OvQ::DoublePoint{1e6, -3e5}}) {
    const OvQ::DoublePoint mapped = matrix.map(p);
    // The comparison is exact, because the identity must hand coordinates back without any
    // rounding.
    EXPECT_EQ(mapped.x, p.x);
    EXPECT_EQ(mapped.y, p.y);
  }
  expectRect(matrix.mapRect(OvQ::DoubleRect{1, 2, 3, 4}), 1, 2, 3, 4);
}

TEST(OvQWMatrix, CoefficientsMapAsThePainterDoes)
{
  const OvQWMatrix matrix(2, 0.5, -1, 3, 10, 20);
  EXPECT_EQ(matrix.m11(), 2);
  EXPECT_EQ(matrix.m12(), 0.5);
  EXPECT_EQ(matrix.m21(), -1);
  EXPECT_EQ(matrix.m22(), 3);
  EXPECT_EQ(matrix.dx(), 10);
  EXPECT_EQ(matrix.dy(), 20);

  // (x, y) -> (m11 x + m21 y + dx, m12 x + m22 y + dy)
  const OvQ::DoublePoint mapped = matrix.map(OvQ::DoublePoint{1, 2});
  EXPECT_DOUBLE_EQ(mapped.x, 10);
  EXPECT_DOUBLE_EQ(mapped.y, 26.5);
  // The cast selects the mapping of QTransform, so the result is compared with Qt's own and not
  // with itself.
  const QPointF painter = static_cast<const QTransform &>(matrix).map(QPointF(1, 2));
  EXPECT_DOUBLE_EQ(painter.x(), mapped.x);
  EXPECT_DOUBLE_EQ(painter.y(), mapped.y);
}

TEST(OvQWMatrix, CopiesAssignsAndSetsAllSixValues)
{
  const OvQWMatrix original(2, 0.5, -1, 3, 10, 20);
  const OvQWMatrix copy(original);
  EXPECT_TRUE(copy == original);

  OvQWMatrix assigned;
  assigned = original;
  EXPECT_TRUE(assigned == original);

  assigned.setMatrix(1, 2, 3, 4, 5, 6);
  EXPECT_TRUE(assigned == OvQWMatrix(1, 2, 3, 4, 5, 6));
  // Changing the assigned matrix must leave the copy alone.
  EXPECT_TRUE(copy == original);
}

TEST(OvQWMatrix, ComposesAndInvertsThroughTheTransform)
{
  OvQWMatrix matrix;
  // A later call acts on the point earlier: (1, 1) is scaled to (2, 4) and then moved to (12, 24).
  matrix.translate(10, 20);
  matrix.scale(2, 4);
  // Scaling applies first, then the translation.
  OvQ::DoublePoint mapped = matrix.map(OvQ::DoublePoint{1, 1});
  EXPECT_DOUBLE_EQ(mapped.x, 12);
  EXPECT_DOUBLE_EQ(mapped.y, 24);

  bool invertible = false;
  const OvQWMatrix inverse = matrix.invert(&invertible);
  EXPECT_TRUE(invertible);
  mapped = inverse.map(OvQ::DoublePoint{12, 24});
  EXPECT_DOUBLE_EQ(mapped.x, 1);
  EXPECT_DOUBLE_EQ(mapped.y, 1);

  // The product of two matrices is again a matrix: this one first, then the other.
  const OvQWMatrix both = matrix * OvQWMatrix(1, 0, 0, 1, -12, -24);
  mapped = both.map(OvQ::DoublePoint{1, 1});
  EXPECT_DOUBLE_EQ(mapped.x, 0);
  EXPECT_DOUBLE_EQ(mapped.y, 0);

  // A matrix that cannot be inverted gives the identity. The flag is still true from the inversion
  // above, so reading false proves that the call wrote it.
  EXPECT_TRUE(OvQWMatrix(0, 0, 0, 0, 5, 5).invert(&invertible).isIdentity());
  EXPECT_FALSE(invertible);
}

TEST(OvQWMatrix, MapRectNormalisesAxisAlignedResults)
{
  // Mirrored in x: the mapped corners come out right-to-left.
  const OvQWMatrix mirror(-2, 0, 0, 1, 0, 0);
  // The x edges 1 and 3 map to -2 and -6 and must be swapped, so that left stays below right.
  expectRect(mirror.mapRect(OvQ::DoubleRect{1, 2, 3, 4}), -6, 2, -2, 4);

  const OvQWMatrix flip(1, 0, 0, -1, 0, 100);
  // Here y becomes 100 - y, so 2 and 4 turn into 98 and 96, and top and bottom change places.
  expectRect(flip.mapRect(OvQ::DoubleRect{1, 2, 3, 4}), 1, 96, 3, 98);
}

TEST(OvQWMatrix, MapRectOfARotationBoundsTheRotatedCorners)
{
  // A quarter turn: (x, y) -> (-y, x).
  const OvQWMatrix quarter(0, 1, -1, 0, 0, 0);
  // The y range 2 to 5 becomes the x range -5 to -2, and the x range 1 to 3 becomes the y range.
  expectRect(quarter.mapRect(OvQ::DoubleRect{1, 2, 3, 5}), -5, 1, -2, 3);

  OvQWMatrix turned;
  turned.translate(100, -50);
  turned.rotate(30);
  const OvQ::DoubleRect rect{-20, 10, 40, 70};
  const QRectF bounds = static_cast<const QTransform &>(turned).mapRect(
      QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)));
  const OvQ::DoubleRect mapped = turned.mapRect(rect);
  // After a turn by 30 degrees the box has to enclose four slanted corners. Sines and cosines
  // bring small rounding errors, hence a tolerance instead of an exact match.
  EXPECT_NEAR(mapped.left, bounds.left(), 1e-9);
  EXPECT_NEAR(mapped.top, bounds.top(), 1e-9);
  EXPECT_NEAR(mapped.right, bounds.right(), 1e-9);
  EXPECT_NEAR(mapped.bottom, bounds.bottom(), 1e-9);
}

TEST(OvQWMatrix, MapPointsResizesAndRoundsHalfAwayFromZero)
{
  // The half-unit shift puts every coordinate on a tie: 0.5 goes to 1, -0.5 to -1 and -2.5 to -3.
  const OvQWMatrix shift(1, 0, 0, 1, 0.5, -0.5);
  std::vector<QPoint> points(5, QPoint(99, 99));
  shift.mapPoints(&points, {QPoint(0, 0), QPoint(2, 3), QPoint(-3, -2)});
  EXPECT_EQ(points, (std::vector<QPoint>{QPoint(1, -1), QPoint(3, 3), QPoint(-3, -3)}));

  const OvQWMatrix scale(1.5, 0, 0, 1.5, 0, 0);
  scale.mapPoints(&points, {QPoint(1, -1), QPoint(3, -3)});
  EXPECT_EQ(points, (std::vector<QPoint>{QPoint(2, -2), QPoint(5, -5)}));

  const OvQWMatrix identity;
  const std::vector<QPoint> source{QPoint(7, -8), QPoint(0, 0)};
  // The destination still holds other points here, so they must be replaced even when nothing has
  // to be transformed.
  identity.mapPoints(&points, source);
  EXPECT_EQ(points, source);

  identity.mapPoints(&points, {});
  EXPECT_TRUE(points.empty());
}

TEST(OvQWMatrix, MapPointsIntoNothingIsRefused)
{
  QtMessageCapture qt;
  // The call has to report the null destination and return, or the check after it would not be
  // reached.
  OvQWMatrix().mapPoints(nullptr, {QPoint(1, 1)});
  EXPECT_TRUE(qt.contains("ASSERT: \"toPoints != NULL\""));
}
}
