/*
 * Checks how OvArg stores values through pointers to the caller's variables, refuses values that
 * are out of bounds or have no target, copies itself and prints itself. The constructor that is
 * chosen sets the kind of argument. A refused setter returns false, leaves the target alone and
 * logs one line. The fixture captures the log at Verbose, and most tests compare the full list of
 * lines, so a message too many fails as well as a missing one.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvArg.h"
#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvPriority.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Owner of a functor argument: records the lines it is handed and serves the
// lines it holds.
class LineOwner
{
public:
  bool take(OvArgumentBuilder *builder)
  {
    // The text is copied, so the record does not depend on the builder living on. It is kept even
    // when the line is about to be refused.
    taken.push_back(builder->getFullString());
    return accept;
  }
  // Hands out the address of the list itself, so a test can compare pointers. The builders in it
  // belong to the test.
  const std::list<OvArgumentBuilder *> *lines() { return &held; }

  bool accept = true;
  std::vector<std::string> taken;
  std::list<OvArgumentBuilder *> held;
};

class OvArgTest : public ::testing::Test
{
protected:
  LogCapture myLog{OvLog::Verbose};
};

TEST_F(OvArgTest, IntValuesOutsideTheBoundsAreRefused)
{
  struct Case
  {
    int value;
    bool stored;
    const char *line;
  };
  // Both bounds belong to the range: 10 and 0 are stored without a log line, while 11 and -1 are
  // refused.
  const Case cases[] = {
      {11, false, "OvArg of speed: setInt value 11 above range [0, 10]"},
      {-1, false, "OvArg of speed: setInt value -1 below range [0, 10]"},
      {INT_MIN, false,
       "OvArg of speed: setInt value -2147483648 below range [0, 10]"},
      {10, true, nullptr},
      {0, true, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.value);
    int speed = 5;
    OvArg arg("speed", &speed, "mm/s", 0, 10);
    myLog.clear();
    EXPECT_EQ(arg.setInt(c.value), c.stored);
    // A refused value leaves the starting 5 in place.
    EXPECT_EQ(speed, c.stored ? c.value : 5);
    EXPECT_EQ(arg.getInt(), speed);
    EXPECT_EQ(myLog.lines(), c.line != nullptr ? Lines{c.line} : Lines{});
  }
}

TEST_F(OvArgTest, DoubleBoundsAreCheckedBeforeTheTarget)
{
  double unbounded = 0;
  OvArg open("d", &unbounded);
  // Without bounds the range runs from minus to plus HUGE_VAL, and since the bounds themselves are
  // allowed, even these two values are stored.
  EXPECT_EQ(open.getMinDouble(), -HUGE_VAL);
  EXPECT_EQ(open.getMaxDouble(), HUGE_VAL);
  for (double v : {-1e300, 0.0, 3.25, 1e300, HUGE_VAL, -HUGE_VAL})
  {
    EXPECT_TRUE(open.setDouble(v)) << v;
    EXPECT_EQ(unbounded, v);
  }

  double bounded = 1;
  OvArg range("ratio", &bounded, "", 0.5, 2.5);
  EXPECT_FALSE(range.setDouble(3));
  EXPECT_FALSE(range.setDouble(0.25));
  EXPECT_TRUE(range.setDouble(2.5));
  EXPECT_EQ(bounded, 2.5);

  // The order of the checks shows in the log: 3 is refused for the range before the missing target
  // is noticed, while 1 lies within the range and is refused for the null pointer.
  OvArg noTarget("ratio", static_cast<double *>(nullptr), "", 0.5, 2.5);
  EXPECT_FALSE(noTarget.setDouble(3));
  EXPECT_FALSE(noTarget.setDouble(1));
  EXPECT_EQ(myLog.lines(),
            Lines({"OvArg of ratio: setDouble value 3 above range [0.5, 2.5]",
                   "OvArg of ratio: setDouble value 0.25 below range [0.5, 2.5]",
                   "OvArg of ratio: setDouble value 3 above range [0.5, 2.5]",
                   "OvArg of ratio: setDouble called with NULL pointer."}));
}

TEST_F(OvArgTest, SettersWithoutATargetAreRefused)
{
  // The casts choose the constructor, and with it the kind, since a bare nullptr would fit several
  // pointer types. The value 5 set below lies within 0 to 10, so only the missing target can
  // refuse it.
  OvArg intArg("i", static_cast<int *>(nullptr), "", 0, 10);
  OvArg boolArg("b", static_cast<bool *>(nullptr));
  OvArg poseArg("p", static_cast<OvPose *>(nullptr));
  OvArg stringArg("s", static_cast<char *>(nullptr), "", 10);
  OvArg functorArg("f", nullptr, nullptr, "");
  OvArgumentBuilder builder;

  EXPECT_FALSE(intArg.setInt(5));
  EXPECT_FALSE(boolArg.setBool(true));
  EXPECT_FALSE(poseArg.setPose(OvPose(1, 2, 3)));
  EXPECT_FALSE(stringArg.setString("x"));
  EXPECT_FALSE(functorArg.setArgWithFunctor(&builder));
  EXPECT_EQ(myLog.lines(),
            Lines({"OvArg of i: setInt called with NULL int pointer.",
                   "OvArg of b: setBool called with NULL pointer.",
                   "OvArg of p: setPose called with NULL pointer.",
                   "OvArg of s: setString called with NULL pointer.",
                   "OvArg of f: setArgWithFunctor called with NULL pointer."}));

  // The value getters fall back to the type's zero.
  EXPECT_EQ(intArg.getInt(), 0);
  EXPECT_FALSE(boolArg.getBool());
  EXPECT_EQ(stringArg.getString(), nullptr);
  EXPECT_EQ(functorArg.getArgsWithFunctor(), nullptr);
  OvPose pose = poseArg.getPose();
  EXPECT_EQ(pose.getX(), 0);
  EXPECT_EQ(pose.getY(), 0);
  EXPECT_EQ(pose.getTh(), 0);
  OvArg doubleArg("d", static_cast<double *>(nullptr));
  EXPECT_EQ(doubleArg.getDouble(), 0.0);
}

TEST_F(OvArgTest, StringMustLeaveRoomForTheEndMark)
{
  char buffer[8];
  strcpy(buffer, "old");
  // The size counts the terminating null, so 8 bytes take at most 7 characters: "1234567" fits,
  // and "12345678" is refused with the old text kept.
  OvArg arg("host", buffer, "robot host", sizeof(buffer));

  EXPECT_TRUE(arg.setString("1234567"));
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_FALSE(arg.setString("12345678"));
  EXPECT_STREQ(arg.getString(), "1234567");
  EXPECT_TRUE(arg.setString(""));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(myLog.lines(),
            Lines{"OvArg of host: setString called with argument 8 long, when "
                  "max length is 8."});
}

TEST_F(OvArgTest, BoolAndPoseStoreThroughTheTarget)
{
  bool flag = false;
  OvPose where(1, 1, 1);
  OvArg flagArg("enable", &flag);
  OvArg poseArg("goal", &where);
  EXPECT_TRUE(flagArg.setBool(true));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(flagArg.getBool());
  EXPECT_TRUE(poseArg.setPose(OvPose(100, -200, 45)));
  EXPECT_EQ(where.getX(), 100);
  EXPECT_EQ(where.getY(), -200);
  // Compared with the target's own heading and not with the literal 45, so the check does not
  // depend on how OvPose holds an angle.
  EXPECT_EQ(poseArg.getPose().getTh(), where.getTh());
}

TEST_F(OvArgTest, CopiesShareTheTarget)
{
  int value = 1;
  OvArg original("count", &value, "how many", 0, 100);
  original.setConfigPriority(OvPriority::LEVEL_EXPERT);
  // A copy takes over the pointer and the bounds, not the value: 42 set through the copy shows up
  // in the original, and 101 is still above the maximum of 100.
  OvArg copy(original);
  EXPECT_TRUE(copy.setInt(42));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(original.getInt(), 42);
  EXPECT_FALSE(copy.setInt(101));

  OvArg assigned;
  assigned = original;
  EXPECT_EQ(assigned.getType(), OvArg::INT);
  EXPECT_STREQ(assigned.getName(), "count");
  EXPECT_STREQ(assigned.getDescription(), "how many");
  EXPECT_EQ(assigned.getMaxInt(), 100);
  EXPECT_TRUE(assigned.getConfigPrioritySet());
  EXPECT_EQ(assigned.getConfigPriority(), OvPriority::LEVEL_EXPERT);
  // Assignment shares the target in the same way, so this writes to the local variable.
  EXPECT_TRUE(assigned.setInt(7));
  EXPECT_EQ(value, 7);
}

TEST_F(OvArgTest, ConstructionDefaults)
{
  OvArg invalid;
  EXPECT_EQ(invalid.getType(), OvArg::INVALID);
  EXPECT_STREQ(invalid.getName(), "");
  EXPECT_STREQ(invalid.getDescription(), "");
  EXPECT_EQ(invalid.getMinInt(), INT_MIN);
  EXPECT_EQ(invalid.getMaxInt(), INT_MAX);
  EXPECT_FALSE(invalid.getConfigPrioritySet());
  // The priority reads as 1 even though none was set; getConfigPrioritySet is what tells the two
  // cases apart.
  EXPECT_EQ(invalid.getConfigPriority(), 1);

  // A lone string is taken as the description, not as the name.
  OvArg holder("Some words about the action");
  EXPECT_EQ(holder.getType(), OvArg::DESCRIPTION_HOLDER);
  EXPECT_STREQ(holder.getName(), "");
  EXPECT_STREQ(holder.getDescription(), "Some words about the action");

  int i = 0;
  OvArg unbounded("n", &i);
  EXPECT_EQ(unbounded.getMinInt(), INT_MIN);
  EXPECT_EQ(unbounded.getMaxInt(), INT_MAX);
  EXPECT_TRUE(unbounded.setInt(INT_MIN));
  EXPECT_TRUE(unbounded.setInt(INT_MAX));
}

TEST_F(OvArgTest, FunctorKindHandsLinesToItsOwner)
{
  LineOwner owner;
  OvRetFunctor1C<bool, LineOwner, OvArgumentBuilder *> setter(
      &owner, &LineOwner::take);
  OvRetFunctorC<const std::list<OvArgumentBuilder *> *, LineOwner> getter(
      &owner, &LineOwner::lines);
  OvArg arg("sectors", &setter, &getter, "forbidden sectors");
  EXPECT_EQ(arg.getType(), OvArg::FUNCTOR);

  OvArgumentBuilder line;
  line.addPlain("10 20 30");
  EXPECT_TRUE(arg.setArgWithFunctor(&line));
  // The owner's answer comes back as the result of the setter. The refused line has still been
  // handed over, which is why the same text is recorded twice.
  owner.accept = false;
  EXPECT_FALSE(arg.setArgWithFunctor(&line));
  EXPECT_EQ(owner.taken, std::vector<std::string>({"10 20 30", "10 20 30"}));
  EXPECT_EQ(arg.getArgsWithFunctor(), &owner.held);
}

// --- Printing ---

TEST_F(OvArgTest, PrintShowsKindNameAndValue)
{
  int i = -3;
  double d = 1.5;
  bool b = true;
  // 1.25 lies exactly between two values with one decimal, and printf rounds it to the even digit,
  // so the x coordinate prints as 1.2.
  OvPose pose(1.25, -2, 90);
  char text[16] = "hello";

  struct Case
  {
    OvArg arg;
    Lines lines;
  };
  OvArg withPriority("Described only");
  withPriority.setConfigPriority(OvPriority::LEVEL_ADVANCED);
  OvArg intWithPriority("count", &i, "");
  intWithPriority.setConfigPriority(OvPriority::LEVEL_BASIC);

  // The kind is right-aligned in 10 columns and the name in 12. An empty description gives no
  // Description line, and a Priority line appears only when a priority was set, as its name and
  // not its number.
  const Case cases[] = {
      {OvArg(), {"\tType:    invalid.  This argument was not created properly."}},
      {OvArg("count", &i, "how many"),
       {"\tType:        int name:        count value: -3",
        "\t\tDescription: how many"}},
      {intWithPriority,
       {"\tType:        int name:        count value: -3",
        "\t\tPriority: Basic"}},
      {OvArg("ratio", &d),
       {"\tType:     double name:        ratio value: 1.500000"}},
      {OvArg("greeting", text, "", sizeof(text)),
       {"\tType:     string name:     greeting value: hello"}},
      {OvArg("on", &b, "switch"),
       {"\tType:       bool name:           on value: 1",
        "\t\tDescription: switch"}},
      {OvArg("goal", &pose),
       {"\tType:       pose name:         goal value: (1.2 -2.0 90.0)"}},
      {OvArg("Described only"),
       {"\tType:   description_holder Description: Described only"}},
      {withPriority,
       {"\tType:   description_holder Description: Described only",
        "\t\tPriority: Advanced"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.lines[0]);
    // The log is cleared for each case, so that only the lines of this print are compared.
    myLog.clear();
    c.arg.print();
    EXPECT_EQ(myLog.lines(), c.lines);
  }
}

TEST_F(OvArgTest, PrintIsTerse)
{
  int i = 0;
  OvArg arg("count", &i, "how many");
  // With the capture lowered to Terse, both the value line and the description line must still
  // come through.
  myLog.setLevel(OvLog::Terse);
  arg.print();
  EXPECT_EQ(myLog.lines().size(), 2u);
}

TEST_F(OvArgTest, PrintOfAFunctorListsItsLines)
{
  LineOwner owner;
  OvArgumentBuilder first;
  first.addPlain("0 0 10 10");
  OvArgumentBuilder second;
  // The two spaces in the middle come out as one in the expected text, because the builder splits
  // the line into words and joins them again.
  second.addPlain("5 5  20 20");
  owner.held = {&first, &second};
  OvRetFunctor1C<bool, LineOwner, OvArgumentBuilder *> setter(
      &owner, &LineOwner::take);
  OvRetFunctorC<const std::list<OvArgumentBuilder *> *, LineOwner> getter(
      &owner, &LineOwner::lines);

  OvArg arg("sectors", &setter, &getter, "forbidden sectors");
  arg.setConfigPriority(OvPriority::LEVEL_FACTORY);
  arg.print();
  EXPECT_EQ(myLog.lines(), Lines({"\tType:    functor name:      sectors",
                                  "\t\tDescription: forbidden sectors",
                                  "\t\tValues:", "\t\t\t0 0 10 10",
                                  "\t\t\t5 5 20 20", "\t\tPriority: Factory"}));

  // Without a get functor there are no values to list.
  myLog.clear();
  // The Values heading is printed even when nothing can follow it, and the empty description again
  // leaves out its line.
  OvArg setOnly("sectors", &setter, nullptr, "");
  setOnly.print();
  EXPECT_EQ(myLog.lines(),
            Lines({"\tType:    functor name:      sectors", "\t\tValues:"}));
}

} // namespace
