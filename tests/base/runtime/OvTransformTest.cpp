/*
 * Checks OvTransform, a rotation in degrees plus a shift in the plane, built from a pair of poses
 * or a single pose. Each test applies a transform to known poses and compares the results with
 * values worked out by hand or with the starting pose after an inverse. Resulting headings are
 * expected above -180 and up to 180, so expected values are written in that range.
 */
#include "OvTransform.h"

#include <list>

#include <gtest/gtest.h>

#include "OvMath.h"

namespace
{
const double kTransformTol = 1e-9;

// Headings are compared as plain numbers, not on the circle, so the expected one must already be
// in the normalized range.
void expectPoseTransform(const OvPose &p, double x, double y, double th)
{
  EXPECT_NEAR(p.getX(), x, kTransformTol);
  EXPECT_NEAR(p.getY(), y, kTransformTol);
  EXPECT_NEAR(p.getTh(), th, kTransformTol);
}

OvTime makeTimeTransform(long sec, int msec)
{
  OvTime t;
  t.setSec(sec);
  t.setMSec(msec);
  return t;
}

TEST(OvTransformTest, DefaultIsIdentity)
{
  const OvTransform t;
  EXPECT_EQ(t.getRotation(), 0);
  // Even the identity normalizes headings: 270 comes back as -90, and -180 as 180.
  expectPoseTransform(t.apply(OvPose(123, -456, 270)), 123, -456, -90);
  expectPoseTransform(t.applyInverse(OvPose(123, -456, -180)), 123, -456, 180);
}

TEST(OvTransformTest, FromPairCarriesFirstPoseOntoSecond)
{
  OvTransform t;
  // The rotation is 90 - 0 = 90. It turns (1000, 0) into (0, 1000), which is already the target,
  // so the shift is zero and (2000, 0) lands on (0, 2000).
  t.setTransform(OvPose(1000, 0, 0), OvPose(0, 1000, 90));
  EXPECT_NEAR(t.getRotation(), 90, kTransformTol);
  expectPoseTransform(t.apply(OvPose(1000, 0, 0)), 0, 1000, 90);
  expectPoseTransform(t.apply(OvPose(2000, 0, 0)), 0, 2000, 90);

  const OvTransform viaConstructor(OvPose(1000, 0, 0), OvPose(0, 1000, 90));
  expectPoseTransform(viaConstructor.apply(OvPose(2000, 0, 0)), 0, 2000, 90);
}

TEST(OvTransformTest, FromPairTable)
{
  struct Case
  {
    double from[3], to[3];
  } cases[] = {
      {{1000, 0, 0}, {0, 1000, 90}},
      {{0, 0, 0}, {500, -300, 0}},
      {{100, 200, 170}, {-50, 75, -170}},
      {{-1234, 567, -45}, {89, -10, 135}},
      {{3, 4, 180}, {3, 4, -180}},
  };
  for (const Case &c : cases)
  {
    const OvPose from(c.from[0], c.from[1], c.from[2]);
    const OvPose to(c.to[0], c.to[1], c.to[2]);
    const OvTransform t(from, to);
    const OvPose got = t.apply(from);
    EXPECT_NEAR(got.getX(), to.getX(), 1e-9);
    EXPECT_NEAR(got.getY(), to.getY(), 1e-9);
    EXPECT_NEAR(got.getTh(), to.getTh(), 1e-9);
    // The difference is taken on the circle: from 170 to -170 is a turn of 20, not -340.
    EXPECT_NEAR(t.getRotation(), OvMath::angleDifference(to.getTh(), from.getTh()), kTransformTol);
  }
}

TEST(OvTransformTest, FromSinglePoseMapsLocalIntoOuterFrame)
{
  OvTransform t;
  t.setTransform(OvPose(100, 200, 90));
  EXPECT_NEAR(t.getRotation(), 90, kTransformTol);
  // Turned by 90, (1000, 0) becomes (0, 1000); adding (100, 200) gives (100, 1200).
  expectPoseTransform(t.apply(OvPose(1000, 0, 0)), 100, 1200, 90);
  expectPoseTransform(t.apply(OvPose(0, 0, 0)), 100, 200, 90);
  // (0, 1000) turns into (-1000, 0) and shifts to (-900, 200); the heading 100 + 90 = 190 wraps to
  // -170.
  expectPoseTransform(t.apply(OvPose(0, 1000, 100)), -900, 200, -170);

  // Setting again replaces the former transform: neither its shift nor its rotation shows in the
  // result.
  t.setTransform(OvPose(0, 0, -90));
  expectPoseTransform(t.apply(OvPose(1000, 0, 0)), 0, -1000, -90);
}

TEST(OvTransformTest, InverseUndoesApply)
{
  const OvPose transforms[] = {OvPose(0, 0, 0), OvPose(100, 200, 90), OvPose(-3000, 42, 179.5),
                               OvPose(1e6, -1e6, -180), OvPose(7, 7, -33.3)};
  const OvPose poses[] = {OvPose(0, 0, 0), OvPose(1000, 0, 0), OvPose(-250, 880, 170),
                          OvPose(12345.6, -789, -179.9), OvPose(1, 1, 180)};
  for (const OvPose &tp : transforms)
  {
    OvTransform t;
    t.setTransform(tp);
    for (const OvPose &p : poses)
    {
      const OvPose back = t.applyInverse(t.apply(p));
      // The tolerance is wider than elsewhere because shifts of a million cost digits when they
      // are added and taken off again.
      EXPECT_NEAR(back.getX(), p.getX(), 1e-6);
      EXPECT_NEAR(back.getY(), p.getY(), 1e-6);
      // Compare headings on the circle: 180 and a hair under -180 are close.
      EXPECT_NEAR(OvMath::angleDifference(back.getTh(), p.getTh()), 0, 1e-9);
      // Only the upper end belongs to the range, so a half turn has a single form, 180.
      EXPECT_GT(back.getTh(), -180);
      EXPECT_LE(back.getTh(), 180);
    }
  }
}

TEST(OvTransformTest, PoseWithTimeKeepsItsStamp)
{
  OvTransform t;
  t.setTransform(OvPose(100, 200, 90));
  const OvPoseWithTime p(1000, 0, 0, makeTimeTransform(55, 321));
  const OvPoseWithTime got = t.apply(p);
  expectPoseTransform(got, 100, 1200, 90);
  EXPECT_EQ(got.getTimeStamp().getSeconds(), 55);
  EXPECT_EQ(got.getTimeStamp().getMilliseconds(), 321);
}

TEST(OvTransformTest, ListsAreTransformedInPlace)
{
  OvTransform t;
  t.setTransform(OvPose(100, 200, 90));

  // An empty list must be accepted and stay empty.
  std::list<OvPose *> empty;
  t.apply(empty);
  EXPECT_TRUE(empty.empty());
  std::list<OvPoseWithTime *> emptyTimed;
  t.apply(emptyTimed);
  EXPECT_TRUE(emptyTimed.empty());

  OvPose a(1000, 0, 0), b(0, 1000, 100);
  std::list<OvPose *> poses = {&a, &b};
  // The list holds pointers, so the poses themselves change while the list keeps its length, order
  // and addresses.
  t.apply(poses);
  ASSERT_EQ(poses.size(), 2u);
  EXPECT_EQ(poses.front(), &a);
  EXPECT_EQ(poses.back(), &b);
  expectPoseTransform(a, 100, 1200, 90);
  expectPoseTransform(b, -900, 200, -170);

  OvPoseWithTime c(1000, 0, 0, makeTimeTransform(1, 2)), d(0, 0, 0, makeTimeTransform(3, 4));
  std::list<OvPoseWithTime *> timed = {&c, &d};
  // The timed overload must rewrite the positions and leave each pose's stamp as it was.
  t.apply(timed);
  expectPoseTransform(c, 100, 1200, 90);
  expectPoseTransform(d, 100, 200, 90);
  EXPECT_EQ(c.getTimeStamp().getSeconds(), 1);
  EXPECT_EQ(c.getTimeStamp().getMilliseconds(), 2);
  EXPECT_EQ(d.getTimeStamp().getSeconds(), 3);
  EXPECT_EQ(d.getTimeStamp().getMilliseconds(), 4);
}

TEST(OvTransformTest, CopiesCarryTheWholeTransform)
{
  const OvTransform original(OvPose(1000, 0, 0), OvPose(0, 1000, 90));
  const OvTransform copy(original);
  OvTransform assigned;
  assigned = original;
  // The cast gives both entries the same pointer type; otherwise the element type of the braced
  // list could not be deduced, since only one of the objects is const.
  for (const OvTransform *t : {&copy, static_cast<const OvTransform *>(&assigned)})
  {
    EXPECT_NEAR(t->getRotation(), 90, kTransformTol);
    expectPoseTransform(t->apply(OvPose(2000, 0, 0)), 0, 2000, 90);
  }
}
} // namespace
