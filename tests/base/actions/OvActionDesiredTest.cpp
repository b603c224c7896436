/*
 * Checks how OvActionDesired stores, combines and prints movement requests, each a value with a
 * strength between 0 and 1. Small objects are filled through the setters and then joined in one of
 * two ways: merge, where the object it is called on has the higher priority, or startAverage,
 * addAverage and endAverage for actions of equal priority. The getters then show what came
 * through. An absolute heading takes a path of its own and must be turned into a heading change
 * before it can merge. The tests share no objects, so their order does not matter.
 */
#include "OvActionDesired.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "LogCapture.h"
#include "OvMath.h"

namespace
{

// --- Strengths and setters ---

TEST(OvActionDesiredStrength, StrengthsAreClampedAndTinyOnesCountAsNoRequest)
{
  // The two smallest positive inputs lie on either side of the threshold: 0.000001 is kept as it
  // is, while half of it is stored as 0. Values outside 0 to 1 are pulled to the nearer end, so
  // 1.5 becomes 1.0 and -0.3 becomes 0.
  struct Case
  {
    double given;
    double stored;
  } cases[] = {{1.5, 1.0}, {1.0, 1.0}, {0.4, 0.4}, {0.000001, 0.000001}, {0.0000005, 0.0}, {-0.3, 0.0}};
  for (const Case &c : cases)
  {
    OvActionDesired desired;
    desired.setVel(300, c.given);
    EXPECT_DOUBLE_EQ(desired.getVelStrength(), c.stored) << "given " << c.given;
    // The value is stored even when its strength falls to 0. Callers therefore have to look at the
    // strength to know whether there is a request; the value alone does not tell.
    EXPECT_EQ(desired.getVel(), 300);
    EXPECT_EQ(desired.isAnythingDesired(), c.stored > 0) << "given " << c.given;
  }
}

TEST(OvActionDesiredStrength, ConstantsAreTheSameOnDesireAndChannel)
{
  EXPECT_EQ(OvActionDesired::NO_STRENGTH, 0.0);
  EXPECT_EQ(OvActionDesired::MIN_STRENGTH, 0.000001);
  EXPECT_EQ(OvActionDesired::MAX_STRENGTH, 1.0);
  EXPECT_EQ(OvActionDesiredChannel::NO_STRENGTH, OvActionDesired::NO_STRENGTH);
  EXPECT_EQ(OvActionDesiredChannel::MIN_STRENGTH, OvActionDesired::MIN_STRENGTH);
  EXPECT_EQ(OvActionDesiredChannel::MAX_STRENGTH, OvActionDesired::MAX_STRENGTH);
}

TEST(OvActionDesiredSetters, EachSetterFillsItsOwnChannelOnly)
{
  // One row pairs a setter with the two getters that must see its effect. std::function lets the
  // lambdas and the member function pointers share these columns.
  struct Channel
  {
    const char *name;
    std::function<void(OvActionDesired &)> set;
    std::function<double(const OvActionDesired &)> value;
    std::function<double(const OvActionDesired &)> strength;
  };
  // A row added here is checked against all the others by the loops below. Lateral velocity goes
  // in through the left setter because that one keeps the sign; the right one would store -7. The
  // absolute heading has no row, as it is not a plain channel.
  const Channel channels[] = {
      {"Vel", [](OvActionDesired &d) { d.setVel(7, 0.5); }, &OvActionDesired::getVel,
       &OvActionDesired::getVelStrength},
      {"DeltaHeading", [](OvActionDesired &d) { d.setDeltaHeading(7, 0.5); },
       &OvActionDesired::getDeltaHeading, &OvActionDesired::getDeltaHeadingStrength},
      {"RotVel", [](OvActionDesired &d) { d.setRotVel(7, 0.5); }, &OvActionDesired::getRotVel,
       &OvActionDesired::getRotVelStrength},
      {"MaxTransVel", [](OvActionDesired &d) { d.setMaxTransVel(7, 0.5, true); },
       &OvActionDesired::getMaxTransVel, &OvActionDesired::getMaxTransVelStrength},
      {"MaxTransNegVel", [](OvActionDesired &d) { d.setMaxTransNegVel(7, 0.5, true); },
       &OvActionDesired::getMaxTransNegVel, &OvActionDesired::getMaxTransNegVelStrength},
      {"TransAccel", [](OvActionDesired &d) { d.setTransAccel(7, 0.5, true); },
       &OvActionDesired::getTransAccel, &OvActionDesired::getTransAccelStrength},
      {"TransDecel", [](OvActionDesired &d) { d.setTransDecel(7, 0.5, true); },
       &OvActionDesired::getTransDecel, &OvActionDesired::getTransDecelStrength},
      {"MaxRotVel", [](OvActionDesired &d) { d.setMaxRotVel(7, 0.5, true); },
       &OvActionDesired::getMaxRotVel, &OvActionDesired::getMaxRotVelStrength},
      {"RotAccel", [](OvActionDesired &d) { d.setRotAccel(7, 0.5, true); }, &OvActionDesired::getRotAccel,
       &OvActionDesired::getRotAccelStrength},
      {"RotDecel", [](OvActionDesired &d) { d.setRotDecel(7, 0.5, true); }, &OvActionDesired::getRotDecel,
       &OvActionDesired::getRotDecelStrength},
      {"LatVel", [](OvActionDesired &d) { d.setLeftLatVel(7, 0.5); }, &OvActionDesired::getLatVel,
       &OvActionDesired::getLatVelStrength},
      {"MaxLeftLatVel", [](OvActionDesired &d) { d.setMaxLeftLatVel(7, 0.5, true); },
       &OvActionDesired::getMaxLeftLatVel, &OvActionDesired::getMaxLeftLatVelStrength},
      {"MaxRightLatVel", [](OvActionDesired &d) { d.setMaxRightLatVel(7, 0.5, true); },
       &OvActionDesired::getMaxRightLatVel, &OvActionDesired::getMaxRightLatVelStrength},
      {"LatAccel", [](OvActionDesired &d) { d.setLatAccel(7, 0.5, true); }, &OvActionDesired::getLatAccel,
       &OvActionDesired::getLatAccelStrength},
      {"LatDecel", [](OvActionDesired &d) { d.setLatDecel(7, 0.5, true); }, &OvActionDesired::getLatDecel,
       &OvActionDesired::getLatDecelStrength},
  };
  for (const Channel &set : channels)
  {
    OvActionDesired desired;
    set.set(desired);
    // Reading back through the whole table after a single set catches a setter or getter wired to
    // a neighbouring channel: 15 rows give 225 pairs, and only the 15 matching ones may show 7 at
    // 0.5.
    for (const Channel &read : channels)
    {
      // Rows are told apart by address, which works because both loops take references into the
      // same array. Iterating by value would make this false for the matching row too.
      bool same = &read == &set;
      EXPECT_EQ(read.value(desired), same ? 7 : 0) << set.name << " read as " << read.name;
      EXPECT_EQ(read.strength(desired), same ? 0.5 : 0) << set.name << " read as " << read.name;
    }
    EXPECT_TRUE(desired.isAnythingDesired()) << set.name;
    desired.reset();
    EXPECT_FALSE(desired.isAnythingDesired()) << set.name;
  }
}

TEST(OvActionDesiredSetters, RightLateralIsStoredNegativeAndVelocitiesAreNeverLimits)
{
  OvActionDesired desired;
  desired.setRightLatVel(120, 1.0);
  EXPECT_EQ(desired.getLatVel(), -120);
  // The last argument picks the mode: false makes this a plain request, which merges by averaging,
  // where true would make it a limit.
  desired.setMaxTransVel(300, 1.0, false);
  EXPECT_FALSE(desired.getMaxTransVelLimitMode());
  desired.reset();
  EXPECT_TRUE(desired.getMaxTransVelLimitMode()) << "reset puts limit mode back on";
}

// --- Merging: this side is the higher priority ---

TEST(OvActionDesiredMerge, LowerPriorityGetsOnlyTheStrengthLeftOver)
{
  // The higher side already uses 0.7, so only 0.3 of the lower side's 0.6 counts: 0.7 * 200 + 0.3
  // * 100 = 170, at a total strength of 1.0.
  OvActionDesired higher, lower;
  higher.setVel(200, 0.7);
  lower.setVel(100, 0.6);
  higher.merge(&lower);
  EXPECT_DOUBLE_EQ(higher.getVelStrength(), 1.0);
  EXPECT_DOUBLE_EQ(higher.getVel(), (0.7 * 200 + 100 * 0.3) / 1.0);

  // At full strength a lower priority's velocity changes nothing.
  OvActionDesired full, other;
  full.setVel(200, 1.0);
  other.setVel(-500, 1.0);
  full.merge(&other);
  EXPECT_EQ(full.getVel(), 200);
  EXPECT_EQ(full.getVelStrength(), 1.0);
}

TEST(OvActionDesiredMerge, LimitsTakeTheTighterValueEvenFromALowerPriority)
{
  // Which value wins depends on the channel. The numerically smaller one is expected in each row
  // except TransDecel and RotDecel, where the larger one is.
  struct Case
  {
    const char *channel;
    void (OvActionDesired::*set)(double, double, bool);
    double (OvActionDesired::*get)() const;
    double higher;
    double lower;
    double expected;
  } cases[] = {
      {"MaxTransVel", &OvActionDesired::setMaxTransVel, &OvActionDesired::getMaxTransVel, 300, 200, 200},
      {"MaxTransNegVel", &OvActionDesired::setMaxTransNegVel, &OvActionDesired::getMaxTransNegVel, 0, -200,
       -200},
      {"MaxRotVel", &OvActionDesired::setMaxRotVel, &OvActionDesired::getMaxRotVel, 100, 40, 40},
      {"TransAccel", &OvActionDesired::setTransAccel, &OvActionDesired::getTransAccel, 600, 1000, 600},
      {"TransDecel", &OvActionDesired::setTransDecel, &OvActionDesired::getTransDecel, 600, 1000, 1000},
      {"RotAccel", &OvActionDesired::setRotAccel, &OvActionDesired::getRotAccel, 600, 1000, 600},
      {"RotDecel", &OvActionDesired::setRotDecel, &OvActionDesired::getRotDecel, 600, 1000, 1000},
      {"MaxLeftLatVel", &OvActionDesired::setMaxLeftLatVel, &OvActionDesired::getMaxLeftLatVel, 300, 100,
       100},
      {"MaxRightLatVel", &OvActionDesired::setMaxRightLatVel, &OvActionDesired::getMaxRightLatVel, 300, 100,
       100},
      {"LatAccel", &OvActionDesired::setLatAccel, &OvActionDesired::getLatAccel, 600, 1000, 600},
      {"LatDecel", &OvActionDesired::setLatDecel, &OvActionDesired::getLatDecel, 600, 1000, 600},
  };
  for (const Case &c : cases)
  {
    // Both sides have full strength on purpose. Under the averaging rule nothing would be left for
    // the lower side, so its value winning shows that limits do not go by leftover strength.
    OvActionDesired higher, lower;
    (higher.*c.set)(c.higher, 1.0, true);
    (lower.*c.set)(c.lower, 1.0, true);
    higher.merge(&lower);
    EXPECT_EQ((higher.*c.get)(), c.expected) << c.channel;
    // And the other way round: the order does not matter between limits.
    OvActionDesired first, second;
    (first.*c.set)(c.lower, 1.0, true);
    (second.*c.set)(c.higher, 1.0, true);
    first.merge(&second);
    EXPECT_EQ((first.*c.get)(), c.expected) << c.channel << " reversed";
  }
}

TEST(OvActionDesiredMerge, LimitMixedWithNonLimitIsAveragedAndLeavesLimitMode)
{
  // Half the strength is left for the lower side, giving 0.5 * 300 + 0.5 * 100 = 200. Were both
  // treated as limits, the result would be 100.
  OvActionDesired higher, lower;
  higher.setMaxTransVel(300, 0.5, true);
  lower.setMaxTransVel(100, 1.0, false);
  higher.merge(&lower);
  EXPECT_DOUBLE_EQ(higher.getMaxTransVel(), (0.5 * 300 + 100 * 0.5) / 1.0);
  EXPECT_FALSE(higher.getMaxTransVelLimitMode());

  // A later limit-mode merge is averaged too, until the next reset.
  OvActionDesired later;
  later.setMaxTransVel(0, 1.0, true);
  OvActionDesired partial;
  // The non-limit side is on top this time. Averaging gives 0.5 * 300 + 0.5 * 0 = 150, whereas the
  // limit rule would have let the 0 win.
  partial.setMaxTransVel(300, 0.5, false);
  partial.merge(&later);
  EXPECT_DOUBLE_EQ(partial.getMaxTransVel(), 150);
}

TEST(OvActionDesiredMerge, LimitIntoEmptyTakesTheOtherValueAndEmptyKeepsTheValue)
{
  // A fresh object reads 0 in this channel but with no strength. If merge took the smaller number
  // without looking at the strength, that 0 would beat 250, both here and when the empty object is
  // merged in afterwards.
  OvActionDesired result, limit, empty;
  limit.setMaxTransVel(250, 0.4, true);
  result.merge(&limit);
  EXPECT_EQ(result.getMaxTransVel(), 250);
  EXPECT_DOUBLE_EQ(result.getMaxTransVelStrength(), 0.4);
  result.merge(&empty);
  EXPECT_EQ(result.getMaxTransVel(), 250);
  EXPECT_DOUBLE_EQ(result.getMaxTransVelStrength(), 0.4);
  result.merge(nullptr);
  EXPECT_EQ(result.getMaxTransVel(), 250);
}

TEST(OvActionDesiredMerge, AHeadingChangeAboveShutsOutARotationalVelocityBelowAndTheOtherWayRound)
{
  OvActionDesired heading, rotation;
  heading.setDeltaHeading(10, 1.0);
  rotation.setRotVel(20, 1.0);
  heading.merge(&rotation);
  EXPECT_EQ(heading.getRotVelStrength(), 0);
  EXPECT_EQ(heading.getDeltaHeading(), 10);

  OvActionDesired turning, headingBelow;
  // Turning has only half strength, so by leftover strength the heading below could still get 0.5.
  // It gets nothing: the presence of the rotational velocity decides, not how strong it is.
  turning.setRotVel(20, 0.5);
  headingBelow.setDeltaHeading(10, 1.0);
  turning.merge(&headingBelow);
  EXPECT_EQ(turning.getDeltaHeadingStrength(), 0);
  EXPECT_DOUBLE_EQ(turning.getRotVelStrength(), 0.5);

  // With neither above, both come through.
  OvActionDesired empty, both;
  both.setRotVel(20, 1.0);
  both.setDeltaHeading(10, 1.0);
  empty.merge(&both);
  EXPECT_EQ(empty.getRotVel(), 20);
  EXPECT_EQ(empty.getDeltaHeading(), 10);
}

// --- Averaging: actions of one priority ---

TEST(OvActionDesiredAverage, VelocitiesAreWeightedByStrengthAndTheSumIsCapped)
{
  // Equal strengths put the mean of 100 and 300 at 200 in each case. At 0.8 the sum is 1.6, so 80
  // + 240 = 320 has to be divided by 1.6 and not by the capped 1.0, which would give 320. At 0.25
  // the sum stays below the cap and is reported as 0.5.
  struct Case
  {
    double strength;
    double expectedStrength;
  } cases[] = {{0.5, 1.0}, {0.8, 1.0}, {0.25, 0.5}};
  for (const Case &c : cases)
  {
    OvActionDesired level, first, second;
    first.setVel(100, c.strength);
    second.setVel(300, c.strength);
    level.reset();
    // startAverage comes before the first contribution and endAverage after the last one; the
    // results are read only then.
    level.startAverage();
    level.addAverage(&first);
    level.addAverage(&second);
    level.endAverage();
    EXPECT_DOUBLE_EQ(level.getVel(), 200) << c.strength;
    EXPECT_DOUBLE_EQ(level.getVelStrength(), c.expectedStrength) << c.strength;
  }
}

TEST(OvActionDesiredAverage, LimitsInAResetLevelTakeTheLastPresentContribution)
{
  // The later 400 replaces the earlier 200, so neither the tighter value nor the weighted mean,
  // about 317, is expected. The strengths still add up, 0.5 + 0.7, and are capped at 1.0. An empty
  // or null contribution coming last does not displace the value.
  OvActionDesired level, first, second, none;
  first.setMaxTransVel(200, 0.5, true);
  second.setMaxTransVel(400, 0.7, true);
  level.startAverage();
  level.addAverage(&first);
  level.addAverage(&second);
  level.addAverage(&none);
  level.addAverage(nullptr);
  level.endAverage();
  EXPECT_EQ(level.getMaxTransVel(), 400);
  EXPECT_DOUBLE_EQ(level.getMaxTransVelStrength(), 1.0);
  EXPECT_TRUE(level.getMaxTransVelLimitMode());
}

TEST(OvActionDesiredAverage, NoContributionLeavesEveryStrengthAtZero)
{
  OvActionDesired level;
  // The level holds a value without strength and receives no contribution, so endAverage has a
  // strength sum of zero to work with and must still come out as no request.
  level.setVel(100, 0.0);
  level.startAverage();
  level.endAverage();
  EXPECT_FALSE(level.isAnythingDesired());
}

TEST(OvActionDesiredAverage, ARotationalVelocityInTheLevelShutsOutHeadingChanges)
{
  OvActionDesired level, heading;
  // This velocity is set before startAverage and has to survive the averaging unchanged. It keeps
  // the heading change out even though that one is twice as strong.
  level.setRotVel(15, 0.5);
  heading.setDeltaHeading(30, 1.0);
  level.startAverage();
  level.addAverage(&heading);
  level.endAverage();
  EXPECT_EQ(level.getDeltaHeadingStrength(), 0);
  EXPECT_EQ(level.getRotVel(), 15);
}

// --- The absolute heading ---

TEST(OvActionDesiredHeading, HeadingBecomesAChangeAgainstTheRobotHeadingOnlyWhenAccountedFor)
{
  OvActionDesired answer, result;
  answer.setHeading(-170, 1.0);
  EXPECT_TRUE(answer.isAnythingDesired());
  result.merge(&answer);
  EXPECT_EQ(result.getDeltaHeadingStrength(), 0) << "a bare heading takes part in no merge";

  // The plain difference is -170 - 170 = -340 degrees; brought into the range of a half turn
  // either way it is 20, the short way across the 180 degree line.
  answer.accountForRobotHeading(170);
  EXPECT_DOUBLE_EQ(answer.getDeltaHeading(), 20);
  EXPECT_EQ(answer.getDeltaHeadingStrength(), 1.0);
  EXPECT_FALSE(answer.isHeadingSet());
  // The first call used up the heading, as isHeadingSet shows. Were it still pending, this call
  // would replace the 20 with -170.
  answer.accountForRobotHeading(0);
  EXPECT_DOUBLE_EQ(answer.getDeltaHeading(), 20) << "only once per setHeading";

  answer.reset();
  EXPECT_EQ(answer.getHeading(), -170) << "reset keeps the heading value";
  EXPECT_EQ(answer.getHeadingStrength(), 0);
}

TEST(OvActionDesiredLog, OneLinePerPresentRequestInTheFixedOrder)
{
  OvActionDesired desired;
  desired.setVel(250, 1.0);
  desired.setRotVel(12, 0.5);
  desired.setMaxTransVel(400, 1.0, true);
  desired.setLatDecel(90, 1.0, true);
  // This strength is below the minimum and is stored as 0, so TransDecel must not appear in the
  // output.
  desired.setTransDecel(0, 0.0000001, true);
  LogCapture log;
  desired.log();
  // The lines do not follow the order of the setter calls above: the two limits come before the
  // two velocities, though they were set after them. The leading spaces are part of the compared
  // text.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"\tMaxTransVel 400", std::string(12, ' ') + "\tLatDecel 90",
                                                   "\tVel 250", std::string(25, ' ') + "\tRotVel 12"}));
}

// Ties are tested with signed zeros because they compare equal yet can still be told apart by
// signbit; EXPECT_EQ would accept either one.
TEST(OvMathMinMax, TiesGiveTheSecondArgument)
{
  EXPECT_EQ(OvMath::minOf(1, 2), 1);
  EXPECT_EQ(OvMath::minOf(2, 1), 1);
  EXPECT_EQ(OvMath::maxOf(1, 2), 2);
  EXPECT_EQ(OvMath::maxOf(2, 1), 2);
  // -0.0 and 0.0 compare equal: the second comes back.
  EXPECT_TRUE(std::signbit(OvMath::minOf(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(OvMath::maxOf(0.0, -0.0)));
}

} // namespace
