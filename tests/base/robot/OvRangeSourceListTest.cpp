/*
 * Checks that a list of range sources gives the nearest answer, keeps the order of adding and
 * holds each source's lock around its call. Fake sources write the calls they get into a journal
 * shared within a test, so a test can compare the whole sequence of lock, query and unlock as well
 * as the result. The four nearest queries go through one table of lambdas, which lets a single
 * test body cover sector and box, current and cumulative. Adding a source writes to the journal
 * too, so tests that compare query lines clear it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeRangeSource.h"
#include "OvRangeSourceList.h"
#include "OvRobot.h"

namespace
{
using Journal = std::vector<std::string>;

// One of the four nearest queries, asked with every out pointer given.
struct Query
{
  const char *name;
  const char *asked; // what the source's journal line starts with
  // Returns the distance and passes the winner out through the second argument; the angle or pose
  // lands in a local of the lambda and is dropped.
  std::function<double(OvRangeSourceList &, OvRangeSource **, bool)> ask;
};

const std::vector<Query> &queries()
{
  // Built once, on the first call, so the returned reference stays good for every loop over it.
  static const std::vector<Query> all = {
    {"current sector", "currentSector -45 45",
     [](OvRangeSourceList &list, OvRangeSource **source, bool useLocation) {
       double angle = -999;
       return list.nearestRangeInSector(-45, 45, &angle, source, useLocation);
     }},
    {"cumulative sector", "cumulativeSector -45 45",
     [](OvRangeSourceList &list, OvRangeSource **source, bool useLocation) {
       double angle = -999;
       return list.nearestCumulativeRangeInSector(-45, 45, &angle, source, useLocation);
     }},
    {"current box", "currentBox 0 -300 1000 300",
     [](OvRangeSourceList &list, OvRangeSource **source, bool useLocation) {
       OvPose pose;
       return list.nearestRangeInBox(0, -300, 1000, 300, &pose, source, useLocation);
     }},
    {"cumulative box", "cumulativeBox 0 -300 1000 300",
     [](OvRangeSourceList &list, OvRangeSource **source, bool useLocation) {
       OvPose pose;
       return list.nearestCumulativeRangeInBox(0, -300, 1000, 300, &pose, source, useLocation);
     }},
  };
  return all;
}
} // namespace

TEST(OvRangeSourceListTest, AddingHandsTheSourceTheRobotAndKeepsTheOrder)
{
  OvRobot robot("rangeSourceListRobot");
  Journal journal;
  FakeRangeSource laser("laser", 1, &journal), bumpers("bumpers", 1, &journal);
  OvRangeSourceList list;
  list.add(&laser, &robot);
  list.add(&bumpers, &robot);

  EXPECT_EQ(laser.robot(), &robot);
  EXPECT_EQ(bumpers.robot(), &robot);
  EXPECT_EQ(journal, (Journal{"laser setRobot", "bumpers setRobot"}));
  // Compares pointers, so both the identity and the order of adding have to match.
  EXPECT_EQ(*list.getList(), (std::list<OvRangeSource *>{&laser, &bumpers}));
  EXPECT_TRUE(list.has(&laser));
  FakeRangeSource stranger("stranger", 1, nullptr);
  EXPECT_FALSE(list.has(&stranger));
}

TEST(OvRangeSourceListTest, RemovingByNameIsExactAndTakesOnlyTheFirstMatch)
{
  // Two equal names with another between them tell which one went: after one removal the list must
  // read other, second.
  FakeRangeSource first("Laser", 1, nullptr), second("Laser", 1, nullptr), other("sonarMap", 1, nullptr);
  OvRangeSourceList list;
  list.add(&first, nullptr);
  list.add(&other, nullptr);
  list.add(&second, nullptr);

  list.remove("laser");
  list.remove("Laser ");
  // The cast picks the overload that takes a name; a bare nullptr would fit the one taking a
  // source pointer just as well.
  list.remove(static_cast<const char *>(nullptr));
  EXPECT_EQ(list.getList()->size(), 3u);

  list.remove("Laser");
  EXPECT_EQ(*list.getList(), (std::list<OvRangeSource *>{&other, &second}));
}

TEST(OvRangeSourceListTest, RemovingBySourceTakesThatSourceOnly)
{
  // All three share a name, so the outcome can depend on the pointer alone.
  FakeRangeSource a("same", 1, nullptr), b("same", 1, nullptr), absent("same", 1, nullptr);
  OvRangeSourceList list;
  list.add(&a, nullptr);
  list.add(&b, nullptr);
  list.remove(&absent);
  EXPECT_EQ(list.getList()->size(), 2u);
  list.remove(&b);
  EXPECT_EQ(*list.getList(), (std::list<OvRangeSource *>{&a}));
}

TEST(OvRangeSourceListTest, FindingByNameHonoursTheCaseChoice)
{
  FakeRangeSource upper("Laser", 1, nullptr), lower("laser", 1, nullptr);
  OvRangeSourceList list;
  list.add(&upper, nullptr);
  list.add(&lower, nullptr);
  const OvRangeSourceList &readOnly = list;

  struct Case
  {
    const char *name;
    bool ignoreCase;
    const OvRangeSource *found;
  };
  // Ignoring case, the first match in list order wins: "laser" gives upper, although lower matches
  // exactly further on. "lase" shows that a prefix is not enough, and a null name finds nothing.
  const Case cases[] = {
    {"laser", false, &lower}, {"Laser", false, &upper}, {"LASER", false, nullptr},
    {"LASER", true, &upper},  {"laser", true, &upper},  {"lase", true, nullptr},
    {nullptr, true, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "(null)") << (c.ignoreCase ? " ignoring case" : ""));
    EXPECT_EQ(list.find(c.name, c.ignoreCase), c.found);
    EXPECT_EQ(readOnly.find(c.name, c.ignoreCase), c.found);
  }
}

TEST(OvRangeSourceListTest, LoneSourceAnswerIsReturnedWhateverItIs)
{
  for (const Query &query : queries())
    for (double answer : {40000.0, 32000.0, 150.0})
    {
      SCOPED_TRACE(testing::Message() << query.name << " answering " << answer);
      Journal journal;
      FakeRangeSource only("only", answer, &journal);
      OvRangeSourceList list;
      list.add(&only, nullptr);
      // Drops the line written by add, so that the comparison below holds just the query.
      journal.clear();
      OvRangeSource *which = nullptr;
      // 40000 has to come back unchanged: a large answer is still an answer, and its source is
      // still the winner.
      EXPECT_EQ(query.ask(list, &which, true), answer);
      EXPECT_EQ(which, &only);
      EXPECT_EQ(journal, (Journal{"only lock", std::string("only ") + query.asked, "only unlock"}));
    }
}

TEST(OvRangeSourceListTest, WithNoSourceToAskEveryQueryGivesMinusOneAndLeavesTheOutsAlone)
{
  Journal journal;
  // The last argument makes the fake location-dependent, so a query with useLocation false has
  // nobody to ask even though the list is not empty.
  FakeRangeSource map("map", 10, &journal, true);
  OvRangeSourceList withOnlyMap;
  withOnlyMap.add(&map, nullptr);
  OvRangeSourceList empty;

  // Recognisable starting values, which a query that finds nobody must not overwrite.
  OvRangeSource *which = &map;
  double angle = 12;
  OvPose pose(1, 2, 3);
  for (OvRangeSourceList *list : {&empty, &withOnlyMap})
  {
    EXPECT_EQ(list->nearestRangeInSector(-45, 45, &angle, &which, false), -1);
    EXPECT_EQ(list->nearestCumulativeRangeInSector(-45, 45, &angle, &which, false), -1);
    EXPECT_EQ(list->nearestRangeInBox(0, 0, 10, 10, &pose, &which, false), -1);
    EXPECT_EQ(list->nearestCumulativeRangeInBox(0, 0, 10, 10, &pose, &which, false), -1);
  }
  EXPECT_EQ(which, &map);
  EXPECT_EQ(angle, 12);
  EXPECT_EQ(pose.getX(), 1);
  // Whatever locks were taken while passing the map over have been given back.
  EXPECT_EQ(map.lockDepth(), 0);
}

TEST(OvRangeSourceListTest, NearestSourceWinsEachAskedOnceUnderItsLock)
{
  struct Case
  {
    const char *what;
    double laser, bumpers, map;
    bool useLocation;
    const char *winner;
    double distance;
  };
  // With useLocation false the map's 100 does not count, so 800 beats 900. On a tie a later source
  // must be strictly nearer to take over, so laser keeps 500. The first answer is taken without
  // measuring it against a limit, so 50000 wins over 60000 and 70000.
  const Case cases[] = {
    {"smallest in the middle", 900, 300, 600, true, "bumpers", 300},
    {"location-dependent nearest", 900, 800, 100, true, "map", 100},
    {"location-dependent left out", 900, 800, 100, false, "bumpers", 800},
    {"tie keeps the earlier", 500, 500, 500, true, "laser", 500},
    {"first beyond 32000 still counts", 50000, 60000, 70000, true, "laser", 50000},
  };
  for (const Query &query : queries())
    for (const Case &c : cases)
    {
      SCOPED_TRACE(testing::Message() << query.name << ": " << c.what);
      Journal journal;
      FakeRangeSource laser("laser", c.laser, &journal), bumpers("bumpers", c.bumpers, &journal),
        map("map", c.map, &journal, true);
      OvRangeSourceList list;
      for (FakeRangeSource *source : {&laser, &bumpers, &map})
        list.add(source, nullptr);
      journal.clear();

      OvRangeSource *which = nullptr;
      EXPECT_EQ(query.ask(list, &which, c.useLocation), c.distance);
      // An assertion that ends the test here, because the next line reads through the pointer.
      ASSERT_NE(which, nullptr);
      EXPECT_STREQ(which->getName(), c.winner);

      Journal expected;
      for (const char *name : {"laser", "bumpers", "map"})
      {
        expected.push_back(std::string(name) + " lock");
        // A source that is left out is still locked and unlocked; just its query line is missing.
        if (c.useLocation || std::string(name) != "map")
          expected.push_back(std::string(name) + " " + query.asked);
        expected.push_back(std::string(name) + " unlock");
      }
      EXPECT_EQ(journal, expected);
    }
}

TEST(OvRangeSourceListTest, WinnersAngleOrPoseComesOutAndNullOutsAreAllowed)
{
  FakeRangeSource far("far", 900, nullptr), near("near", 200, nullptr);
  // The nearer source is added second, so the angle and pose of the first, 30 and (900, 0), must
  // not survive in the outs.
  far.angleToGive = 30;
  far.poseToGive = OvPose(900, 0, 0);
  near.angleToGive = -20;
  near.poseToGive = OvPose(150, -130, 0);
  OvRangeSourceList list;
  list.add(&far, nullptr);
  list.add(&near, nullptr);

  double angle = 0;
  EXPECT_EQ(list.nearestRangeInSector(-45, 45, &angle), 200);
  EXPECT_EQ(angle, -20);
  angle = 0;
  EXPECT_EQ(list.nearestCumulativeRangeInSector(-45, 45, &angle, nullptr), 200);
  EXPECT_EQ(angle, -20);

  OvPose pose;
  EXPECT_EQ(list.nearestRangeInBox(0, -300, 1000, 300, &pose), 200);
  EXPECT_EQ(pose.getX(), 150);
  EXPECT_EQ(pose.getY(), -130);
  // Cleared so that the check after the next query cannot pass on what the previous one left
  // behind.
  pose = OvPose();
  EXPECT_EQ(list.nearestCumulativeRangeInBox(0, -300, 1000, 300, &pose), 200);
  EXPECT_EQ(pose.getY(), -130);

  EXPECT_EQ(list.nearestRangeInSector(-45, 45), 200);
  EXPECT_EQ(list.nearestRangeInBox(0, -300, 1000, 300), 200);
}

TEST(OvRangeSourceListTest, TransformReachesEverySourceUnderItsLock)
{
  Journal journal;
  FakeRangeSource laser("laser", 1, &journal), map("map", 1, &journal, true);
  OvRangeSourceList list;
  list.add(&laser, nullptr);
  list.add(&map, nullptr);
  journal.clear();

  // A shift of 100 along x, which takes the origin to x = 100; the last two checks use that to see
  // that each source got this very transform.
  OvTransform shift;
  shift.setTransform(OvPose(100, 0, 0));
  list.transformReadings(shift, true);
  list.transformReadings(shift, false);

  EXPECT_EQ(journal, (Journal{"laser lock", "laser transform cumulative", "laser unlock", "map lock",
                              "map transform cumulative", "map unlock", "laser lock", "laser transform current",
                              "laser unlock", "map lock", "map transform current", "map unlock"}));
  EXPECT_NEAR(laser.lastTransform.apply(OvPose()).getX(), 100, 1e-9);
  EXPECT_NEAR(map.lastTransform.apply(OvPose()).getX(), 100, 1e-9);
}
