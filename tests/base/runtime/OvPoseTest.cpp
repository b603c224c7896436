/*
 * Pins down the arithmetic of OvPose: headings are brought into the range above -180 up to and
 * including 180, while x and y stay as given. The tests go from construction and setters to
 * distances, angles, sums, comparisons and the log line. Expected headings are written in
 * normalised form, because expectPose compares plain numbers.
 */
#include "OvPose.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvLog.h"

namespace
{
// Tighter than the 1e-8 tolerance of the pose comparisons. Near 1e12 neighbouring doubles lie
// about 0.0001 apart, so there it demands the exact value.
const double kPoseTol = 1e-9;

// The heading is not compared modulo 360: -180 against 180 fails, which is how the tests fix the
// sign at the boundary.
void expectPose(const OvPose &p, double x, double y, double th)
{
  EXPECT_NEAR(p.getX(), x, kPoseTol);
  EXPECT_NEAR(p.getY(), y, kPoseTol);
  EXPECT_NEAR(p.getTh(), th, kPoseTol);
}

TEST(OvPoseTest, ConstructionAndSettersNormaliseOnlyTheHeading)
{
  expectPose(OvPose(), 0, 0, 0);
  expectPose(OvPose(10, 20), 10, 20, 0);
  expectPose(OvPose(1, 2, 270), 1, 2, -90);
  expectPose(OvPose(1, 2, -180), 1, 2, 180);
  // 1e12 degrees are 2777777777 whole turns and 280 degrees, which normalises to -80.
  expectPose(OvPose(1e12, -1e12, 1e12), 1e12, -1e12, -80);

  OvPose p(5, 6, 45);
  p.setX(-7);
  p.setY(8e6);
  expectPose(p, -7, 8e6, 45);
  p.setTh(-180);
  expectPose(p, -7, 8e6, 180);
  // 540.5 less two turns is -179.5, just past the boundary and so negative.
  p.setTh(540.5);
  EXPECT_NEAR(p.getTh(), -179.5, kPoseTol);

  p.setPose(3, 4, 725);
  expectPose(p, 3, 4, 5);
  p.setPose(OvPose(9, 10, -361));
  expectPose(p, 9, 10, -1);

  OvPose copy(p);
  expectPose(copy, 9, 10, -1);
  OvPose assigned;
  assigned = p;
  expectPose(assigned, 9, 10, -1);
}

TEST(OvPoseTest, DistancesIgnoreHeadings)
{
  const OvPose a(1000, 2000, 10);
  const OvPose b(4000, 6000, -170);
  // The offsets of 3000 and 4000 make a right triangle with a hypotenuse of 5000.
  EXPECT_NEAR(a.findDistanceTo(b), 5000, kPoseTol);
  EXPECT_NEAR(b.findDistanceTo(a), 5000, kPoseTol);
  EXPECT_NEAR(a.squaredFindDistanceTo(b), 25e6, kPoseTol);
  EXPECT_EQ(a.findDistanceTo(OvPose(1000, 2000, 90)), 0);
}

TEST(OvPoseTest, FindAngleTo)
{
  struct Case
  {
    double x, y;
    double angle;
  } cases[] = {
      {0, 1000, 90},  {-1000, 0, 180}, {0, 0, 0},      {1000, 0, 0},
      {0, -1000, -90}, {1000, 1000, 45}, {-1000, -1000, -135},
  };
  const OvPose origin(0, 0, 77); // the heading takes no part
  for (const auto &c : cases)
    EXPECT_NEAR(origin.findAngleTo(OvPose(c.x, c.y, -30)), c.angle, kPoseTol)
        << c.x << "," << c.y;

  // Not taken relative to the origin of the frame.
  EXPECT_NEAR(OvPose(500, 500).findAngleTo(OvPose(500, 1500)), 90, kPoseTol);
}

TEST(OvPoseTest, AdditionAndSubtractionNormaliseTheHeading)
{
  const OvPose a(1, 2, 170);
  const OvPose b(30, 40, 20);
  // 170 + 20 is 190, which wraps to -170. Below, -170 - 20 is -190 and wraps to 170, while a sum
  // of exactly 180 stays.
  expectPose(a + b, 31, 42, -170);
  expectPose(a - b, -29, -38, 150);
  expectPose(OvPose(0, 0, -170) - OvPose(0, 0, 20), 0, 0, 170);
  expectPose(OvPose(0, 0, 90) + OvPose(0, 0, 90), 0, 0, 180);
}

TEST(OvPoseTest, ComparisonsUseTheTolerance)
{
  // eq and ne are listed apart because neither is the negation of the other: at a difference of
  // exactly 1e-8 both are false. Those rows start from 0, since 1 + 1e-8 would round and miss the
  // exact boundary.
  struct Case
  {
    OvPose a, b;
    bool eq, ne, lt;
  } cases[] = {
      {OvPose(1, 2, 3), OvPose(1, 2, 3), true, false, false},
      {OvPose(1, 2, 3), OvPose(1 + 5e-9, 2 - 5e-9, 3 + 5e-9), true, false, false},
      // A difference of exactly the tolerance is neither equal nor unequal,
      // and does not decide the order: y does.
      {OvPose(0, 0, 0), OvPose(1e-8, 1, 0), false, true, true},
      {OvPose(0, 0, 0), OvPose(1e-8, 0, 0), false, false, false},
      {OvPose(1e-8, 0, 0), OvPose(0, 0, 0), false, false, false},
      {OvPose(1e-8, 5, 0), OvPose(0, 1, 0), false, true, false},
      // x decides before y and th.
      {OvPose(1, 9, 9), OvPose(2, 0, 0), false, true, true},
      {OvPose(2, 0, 0), OvPose(1, 9, 9), false, true, false},
      // then y, then th.
      {OvPose(1, 1, 50), OvPose(1, 2, 0), false, true, true},
      {OvPose(1, 2, 10), OvPose(1, 2, 20), false, true, true},
      {OvPose(1, 2, 20), OvPose(1, 2, 10), false, true, false},
      {OvPose(1, 2, 180), OvPose(1, 2, -180), true, false, false},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    const Case &c = cases[i];
    EXPECT_EQ(c.a == c.b, c.eq) << "case " << i;
    EXPECT_EQ(c.a != c.b, c.ne) << "case " << i;
    EXPECT_EQ(c.a < c.b, c.lt) << "case " << i;
  }
}

TEST(OvPoseTest, SortsByXThenYThenHeading)
{
  std::vector<OvPose> poses = {OvPose(2, 0, 0), OvPose(1, 5, 10), OvPose(1, 5, -10),
                               OvPose(-3, 7, 0), OvPose(1, 4, 90)};
  // std::sort needs a strict weak ordering. Fields here are either equal or at least 1 apart, far
  // beyond the tolerance, so operator< gives one.
  std::sort(poses.begin(), poses.end());
  const OvPose expected[] = {OvPose(-3, 7, 0), OvPose(1, 4, 90), OvPose(1, 5, -10),
                             OvPose(1, 5, 10), OvPose(2, 0, 0)};
  ASSERT_EQ(poses.size(), 5u);
  for (size_t i = 0; i < poses.size(); ++i)
    EXPECT_TRUE(poses[i] == expected[i]) << "position " << i;
}

TEST(OvPoseTest, LogWritesOneTerseLine)
{
  LogCapture log(OvLog::Terse);
  OvPose(1234.6, -42.3, 270).log();
  OvPose(0, 0, -180).log();
  // x and y are rounded to whole numbers and the normalised heading keeps one decimal: 1234.6
  // becomes 1235 and 270 becomes -90.0.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"1235 -42 -90.0", "0 0 180.0"}));
}
} // namespace
