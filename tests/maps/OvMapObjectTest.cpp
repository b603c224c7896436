/*
 * Checks a map object as a value on its own: how its base type is cut from the type, how its
 * extent becomes four segments and a centre, and how its line text, copies, log lines and order
 * come out. Two helpers build the objects, one without an extent and one with it, so a test spells
 * out the arguments it is about. The tests share no state, and expected texts and coordinates are
 * written out as literals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvMapObject.h"

namespace
{
// The false says there is no extent, so the two default poses at the end are fillers.
OvMapObject makeObject(const char *type, OvPose pose = OvPose(),
                       const char *description = "", const char *icon = "ICON",
                       const char *name = "")
{
  return OvMapObject(type, pose, description, icon, name, false, OvPose(),
                     OvPose());
}

OvMapObject makeExtent(const char *type, OvPose pose, OvPose from, OvPose to)
{
  return OvMapObject(type, pose, "", "ICON", "", true, from, to);
}
} // namespace

// The suffix is cut once, and just when text stands before it: WithHeadingWithHeading gives
// WithHeading, while WithHeading alone stays whole instead of becoming empty.
TEST(OvMapObjectTest, BaseTypeOnlyForTrailingWithHeadingAfterAStem)
{
  struct Case
  {
    const char *type;
    const char *baseType;
  } cases[] = {
      {"GoalWithHeading", "Goal"},
      {"WithHeading", "WithHeading"},
      {"GoalWithHeadingX", "GoalWithHeadingX"},
      {"Goal", "Goal"},
      {"WithHeadingWithHeading", "WithHeading"},
      {"DockWithHeading", "Dock"},
      {"", ""},
  };
  for (const Case &c : cases)
  {
    OvMapObject object = makeObject(c.type);
    EXPECT_STREQ(c.baseType, object.getBaseType()) << c.type;
    EXPECT_STREQ(c.type, object.getType());
  }
}

// The same ending is kept here, because an object with an extent skips the cut.
TEST(OvMapObjectTest, ObjectWithExtentKeepsItsTypeAsBaseType)
{
  OvMapObject area = makeExtent("AreaWithHeading", OvPose(0, 0, 30),
                                OvPose(0, 0), OvPose(10, 10));
  EXPECT_STREQ("AreaWithHeading", area.getBaseType());
}

TEST(OvMapObjectTest, NullTextsAreStoredEmpty)
{
  OvMapObject object(nullptr, OvPose(), nullptr, nullptr, nullptr, false,
                     OvPose(), OvPose());
  EXPECT_STREQ("", object.getType());
  EXPECT_STREQ("", object.getDescription());
  EXPECT_STREQ("", object.getIconName());
  EXPECT_STREQ("", object.getName());
  // Separators are written even around empty fields: one blank follows the empty type, and two
  // meet where the empty icon name stands.
  EXPECT_STREQ(" 0 0 0.000000 \"\"  \"\"", object.toString());
  object.setDescription(nullptr);
  EXPECT_STREQ("", object.getDescription());
}

TEST(OvMapObjectTest, ExtentCornersTurnAboutTheMapOriginNotThePose)
{
  // The pose's x and y play no part in the corners.
  for (double x : {0.0, 5000.0, -1234.0})
  {
    OvMapObject area = makeExtent("ForbiddenArea", OvPose(x, x * 2, 90),
                                  OvPose(0, 0), OvPose(1000, 500));
    std::list<OvLineSegment> segments = area.getExtentSegments();
    ASSERT_EQ(4u, segments.size());
    // Each row is x1, y1, x2, y2 of one side. A turn by 90 degrees takes (x, y) to (-y, x), so the
    // corners (0, 0), (1000, 0), (1000, 500), (0, 500) become (0, 0), (0, 1000), (-500, 1000),
    // (-500, 0), and each side starts where the last one ended.
    const double expected[4][4] = {{0, 0, 0, 1000},
                                   {0, 1000, -500, 1000},
                                   {-500, 1000, -500, 0},
                                   {-500, 0, 0, 0}};
    int i = 0;
    for (const OvLineSegment &segment : segments)
    {
      // A tolerance is needed because the cosine of 90 degrees does not come out as exactly 0 in
      // floating point.
      EXPECT_NEAR(expected[i][0], segment.getX1(), 1e-6) << i;
      EXPECT_NEAR(expected[i][1], segment.getY1(), 1e-6) << i;
      EXPECT_NEAR(expected[i][2], segment.getX2(), 1e-6) << i;
      EXPECT_NEAR(expected[i][3], segment.getY2(), 1e-6) << i;
      i++;
    }
    EXPECT_DOUBLE_EQ(90, area.getFromToRotation());
  }
}

TEST(OvMapObjectTest, WithoutExtentNoSegmentsNoRotationCenterIsPose)
{
  OvMapObject goal = makeObject("Goal", OvPose(100, 200, 45));
  EXPECT_TRUE(goal.getExtentSegments().empty());
  EXPECT_FALSE(goal.hasFromTo());
  EXPECT_DOUBLE_EQ(0, goal.getFromToRotation());
  OvPose center = goal.computeCenter();
  EXPECT_DOUBLE_EQ(100, center.getX());
  EXPECT_DOUBLE_EQ(200, center.getY());
  EXPECT_DOUBLE_EQ(45, center.getTh());
}

TEST(OvMapObjectTest, CenterOfExtentIsTurnedMidpoint)
{
  OvMapObject area = makeExtent("Area", OvPose(777, 888, 90), OvPose(0, 0),
                                OvPose(1000, 500));
  // The midpoint (500, 250) turned by 90 degrees is (-250, 500). The pose's 777 and 888 do not
  // enter, and the centre's heading is 0, not the pose's 90.
  OvPose center = area.computeCenter();
  EXPECT_NEAR(-250, center.getX(), 1e-6);
  EXPECT_NEAR(500, center.getY(), 1e-6);
  EXPECT_DOUBLE_EQ(0, center.getTh());
}

// Coordinates are rounded to whole numbers, -2000.6 to -2001 and 200.7 to 201, while the heading
// keeps six decimals. The four corner numbers follow the name when there is an extent.
TEST(OvMapObjectTest, LineTextFormats)
{
  struct Case
  {
    OvMapObject object;
    const char *text;
  } cases[] = {
      {OvMapObject("Goal", OvPose(1000.4, -2000.6, 90), "a b", "ICON", "G1",
                   false, OvPose(), OvPose()),
       "Goal 1000 -2001 90.000000 \"a b\" ICON \"G1\""},
      {OvMapObject("Goal", OvPose(0, 0, 0), "", "ICON", "", false, OvPose(),
                   OvPose()),
       "Goal 0 0 0.000000 \"\" ICON \"\""},
      {OvMapObject("ForbiddenArea", OvPose(0, 0, -12.5), "desc", "ICON", "F",
                   true, OvPose(-100.2, 200.7), OvPose(300, 400)),
       "ForbiddenArea 0 0 -12.500000 \"desc\" ICON \"F\" -100 201 300 400"},
  };
  for (Case &c : cases)
    EXPECT_STREQ(c.text, c.object.toString());
}

TEST(OvMapObjectTest, SetDescriptionRebuildsCachedText)
{
  OvMapObject goal = makeObject("Goal", OvPose(1, 2, 3), "old", "ICON", "n");
  // Asking for the text before the change gets it built, so a stale text would show in the last
  // check. The string copy does not depend on the returned pointer staying valid.
  const std::string before = goal.toString();
  EXPECT_NE(std::string::npos, before.find("\"old\""));
  goal.setDescription("new words");
  EXPECT_STREQ("new words", goal.getDescription());
  EXPECT_STREQ("Goal 1 2 3.000000 \"new words\" ICON \"n\"", goal.toString());
}

TEST(OvMapObjectTest, CopiesKeepFieldsSegmentsAndBuiltText)
{
  OvMapObject area = makeExtent("Area", OvPose(1, 2, 30), OvPose(-5, -5),
                                OvPose(5, 5));
  const char *text = area.toString();
  OvMapObject copy(area);
  EXPECT_STREQ(text, copy.toString());
  EXPECT_EQ(area.getExtentSegments().size(), copy.getExtentSegments().size());

  // The target starts without an extent, so its flag, corners and four segments must all come from
  // the assignment.
  OvMapObject assigned = makeObject("Other");
  assigned = area;
  EXPECT_STREQ(text, assigned.toString());
  EXPECT_TRUE(assigned.hasFromTo());
  EXPECT_EQ(4u, assigned.getExtentSegments().size());
  EXPECT_DOUBLE_EQ(-5, assigned.getFromPose().getX());
  EXPECT_DOUBLE_EQ(5, assigned.getToPose().getY());
}

TEST(OvMapObjectTest, LogLineJoinsIntroKeywordAndTextWithoutBlank)
{
  OvMapObject goal = makeObject("Goal", OvPose(1, 2, 0), "d", "ICON", "n");
  // The capture has to exist before the log calls it is to record.
  LogCapture capture(OvLog::Terse);
  goal.log("Intro");
  goal.log("");
  goal.log(nullptr);
  std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("Intro Vivaz:Goal 1 2 0.000000 \"d\" ICON \"n\"", lines[0]);
  EXPECT_EQ("Vivaz:Goal 1 2 0.000000 \"d\" ICON \"n\"", lines[1]);
  EXPECT_EQ(lines[1], lines[2]);
}

TEST(OvMapObjectTest, OrdersByFromPoseWithExtentElsePose)
{
  OvMapObject goalAt10 = makeObject("Goal", OvPose(10, 0));
  OvMapObject goalAt20 = makeObject("Goal", OvPose(20, 0));
  // Pose far right, but the from corner decides.
  OvMapObject areaFrom5 = makeExtent("Area", OvPose(1000, 0), OvPose(5, 0),
                                     OvPose(50, 50));
  EXPECT_TRUE(goalAt10 < goalAt20);
  EXPECT_FALSE(goalAt20 < goalAt10);
  EXPECT_TRUE(areaFrom5 < goalAt10);
  EXPECT_FALSE(goalAt10 < areaFrom5);
  // An object must not come before itself, or sorting a list with this operator would be
  // undefined.
  EXPECT_FALSE(goalAt10 < goalAt10);
}
