/*
 * Checks a table of numbered sonar that answers which one sees the nearest obstacle inside an
 * angular sector. Slots are created by setSonar, the count set by setNumSonar bounds the queries,
 * and update fills a slot with a range and its poses. The tests build a small table in that order,
 * give it ranges and then query it. They cover sectors that cross the 180 degree line, ties, gaps
 * in the numbering, readings for unknown numbers, and moving or clearing the table. Log output is
 * captured where a warning is part of the behaviour.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvSonarTable.h"

namespace
{
const char *const kExtraSonar =
  "Robot gave back extra sonar reading!  Either the parameter file for the robot or the firmware needs updating.";

// A ring of sonar numbered from 0, each facing the given heading, and the
// count set to match.
void makeRing(OvSonarTable &table, std::initializer_list<double> headings)
{
  // Numbers follow the order of the list, so the first heading belongs to sonar 0. The final value
  // of number is also the count.
  int number = 0;
  for (double heading : headings)
    table.setSonar(number++, 100, 0, heading);
  table.setNumSonar(number);
}

void giveRange(OvSonarTable &table, int number, unsigned int range, unsigned int counter = 1)
{
  // A failed ASSERT in a void helper returns from the helper alone; the calling test goes on with
  // its next line.
  ASSERT_TRUE(table.update(number, range, OvPose(), OvPose(), OvTransform(), counter, OvTime()));
}
} // namespace

TEST(OvSonarTableTest, SectorHoldsOnlyHeadingsStrictlyBetweenItsAngles)
{
  struct Case
  {
    double heading, start, end;
    bool inside;
  };
  // Angles are wrapped before comparing, so 350 acts as -10 and 530 as 170. A sector from 170 to
  // -170 runs through 180, and both of its edges are outside. Equal edges, such as 10 to 10 or 170
  // to 530, make an empty sector and not a full circle.
  const Case cases[] = {
    {175, 170, -170, true},   {-175, 170, -170, true}, {180, 170, -170, true},
    {0, 170, -170, false},    {170, 170, -170, false}, {-170, 170, -170, false},
    {0, -10, 10, true},       {10, -10, 10, false},    {-90, -10, 10, false},
    {5, 10, 10, false},       {10, 10, 10, false},     {-5, 350, 10, true},
    {-100, 170, 530, false},  {179, 530, -170, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "heading " << c.heading << " in " << c.start << " .. " << c.end);
    OvSonarTable table;
    makeRing(table, {c.heading});
    giveRange(table, 0, 700);
    EXPECT_EQ(table.getClosestNumber(c.start, c.end), c.inside ? 0 : -1);
    EXPECT_EQ(table.getClosestRange(c.start, c.end), c.inside ? 700 : -1);
  }
}

TEST(OvSonarTableTest, ClosestSonarIsTheSmallestRangeInsideTheSectorLowerNumberOnTies)
{
  struct Case
  {
    const char *what;
    std::vector<unsigned int> ranges; // for sonar facing 90, 10, 0, -10, -90
    int closest;
  };
  // The outer sonar at 90 and -90 lie outside the queried -45 to 45 and hold the shortest ranges
  // in each row, so they would win if the sector were ignored.
  const std::vector<Case> cases = {
    {"smallest inside wins", {100, 900, 500, 700, 100}, 2},
    {"tie keeps the lower number", {100, 400, 400, 400, 100}, 1},
    {"tie at the end", {100, 800, 900, 300, 100}, 3},
    // Compared unsigned: a range past the int range is far, not negative.
    {"huge range is far", {1, 3000000000u, 600, 3000000001u, 1}, 2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvSonarTable table;
    makeRing(table, {90, 10, 0, -10, -90});
    for (int number = 0; number < 5; ++number)
      giveRange(table, number, c.ranges[number]);
    EXPECT_EQ(table.getClosestNumber(-45, 45), c.closest);
    EXPECT_EQ(table.getClosestRange(-45, 45), static_cast<int>(c.ranges[c.closest]));
  }
}

TEST(OvSonarTableTest, EmptySonarInsideTheCountIsReportedOnEveryQuery)
{
  LogCapture log;
  OvSonarTable table;
  table.setSonar(0, 0, 0, 0);
  // Number 1 is skipped on purpose, leaving a hole inside the count of 3.
  table.setSonar(2, 0, 0, 5);
  table.setNumSonar(3);
  giveRange(table, 0, 800);
  giveRange(table, 2, 200);

  // The search must step over the hole and still reach number 2, whose 200 beats the 800 of number
  // 0.
  EXPECT_EQ(table.getClosestNumber(-45, 45), 2);
  EXPECT_EQ(table.getClosestRange(-45, 45), 200);
  // Each of the two queries reports the hole once, which makes two lines.
  EXPECT_EQ(log.count("Have an empty sonar at number 1, there should be 3 sonar."), 2u);
  EXPECT_FALSE(log.contains("number 0"));
  EXPECT_FALSE(log.contains("number 2"));
}

TEST(OvSonarTableTest, SonarBeyondTheCountTakesNoPartInTheQuery)
{
  OvSonarTable table;
  makeRing(table, {0, 0});
  // Number 5 exists and takes readings, but the count is 2. Its range of 10 would win if the query
  // looked past the count.
  table.setSonar(5, 0, 0, 0);
  giveRange(table, 0, 900);
  giveRange(table, 1, 800);
  giveRange(table, 5, 10);
  EXPECT_EQ(table.getClosestNumber(-45, 45), 1);
}

TEST(OvSonarTableTest, ExtraSonarIsDroppedAndWarnedOncePerReset)
{
  LogCapture log;
  OvSonarTable table;
  for (int number = 0; number < 16; ++number)
    table.setSonar(number, 0, 0, number * 10);
  table.setNumSonar(16);
  giveRange(table, 15, 1234, 3);

  // Valid numbers here are 0 to 15, so 16 is the first one past the end. An unknown number must be
  // refused without creating a slot, and -1 is refused in the same way.
  EXPECT_FALSE(table.update(16, 99, OvPose(), OvPose(), OvTransform(), 4, OvTime()));
  EXPECT_FALSE(table.update(16, 98, OvPose(), OvPose(), OvTransform(), 5, OvTime()));
  EXPECT_FALSE(table.update(-1, 97, OvPose(), OvPose(), OvTransform(), 6, OvTime()));
  // Three refused updates give one line: the first sets a latch that silences the rest until
  // clearExtraSonarWarning.
  EXPECT_EQ(log.count(kExtraSonar), 1u);
  EXPECT_EQ(table.getReading(16), nullptr);
  EXPECT_EQ(table.getRange(16), -1);
  EXPECT_EQ(table.getRange(15), 1234);
  EXPECT_TRUE(table.isNew(15, 3));
  EXPECT_EQ(table.getReadings().size(), 16u);
  EXPECT_EQ(table.getNumSonar(), 16);

  table.clearExtraSonarWarning();
  EXPECT_FALSE(table.update(16, 99, OvPose(), OvPose(), OvTransform(), 7, OvTime()));
  EXPECT_EQ(log.count(kExtraSonar), 2u);
}

TEST(OvSonarTableTest, UpdateStoresTheReadingForThisCycle)
{
  OvSonarTable table;
  table.setSonar(3, 100, 0, 0);
  table.setNumSonar(4);
  OvTransform toGlobal;
  toGlobal.setTransform(OvPose(1000, 0, 90));
  OvTime taken;
  taken.setSec(50);
  taken.setMSec(25);

  // The sensor at (100, 0) with range 400 gives (500, 0) locally. Turned by 90 degrees that is (0,
  // 500), and moved by 1000 in x it becomes (1000, 500).
  EXPECT_TRUE(table.update(3, 400, OvPose(1000, 0, 90), OvPose(1, 1, 1), toGlobal, 12, taken));

  const OvSensorReading *reading = table.getReading(3);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->getRange(), 400u);
  EXPECT_NEAR(reading->getX(), 1000, 1e-6);
  EXPECT_NEAR(reading->getY(), 500, 1e-6);
  EXPECT_NEAR(reading->getEncoderPoseTaken().getX(), 1, 1e-9);
  EXPECT_EQ(reading->getTimeTaken().getSeconds(), 50);
  EXPECT_FALSE(reading->getIgnoreThisReading());
  EXPECT_EQ(reading->getExtraInt(), 0);
  EXPECT_EQ(table.getRange(3), 400);
  EXPECT_TRUE(table.isNew(3, 12));
  EXPECT_FALSE(table.isNew(3, 13));
  // A slot inside the count that was never set has no reading: it is not new, its pointer is null
  // and its range is -1.
  EXPECT_FALSE(table.isNew(2, 12));
  EXPECT_EQ(table.getReading(2), nullptr);
  EXPECT_EQ(table.getRange(2), -1);
}

TEST(OvSonarTableTest, SettingAKnownSonarMovesItAndKeepsItsReading)
{
  OvSonarTable table;
  makeRing(table, {0});
  giveRange(table, 0, 321);
  const OvSensorReading *before = table.getReading(0);
  table.setSonar(0, 50, 60, 90);
  // Comparing pointers shows that the reading is changed in place. Callers holding a pointer from
  // getReading keep a valid one when a known sonar is set again.
  EXPECT_EQ(table.getReading(0), before);
  EXPECT_EQ(table.getRange(0), 321);
  EXPECT_EQ(table.getReading(0)->getSensorX(), 50);
  // The sector query uses the new heading of 90 at once, without waiting for another update.
  EXPECT_EQ(table.getClosestNumber(80, 100), 0);
  EXPECT_EQ(table.getClosestNumber(-10, 10), -1);

  table.clear();
  EXPECT_EQ(table.getNumSonar(), 0);
  EXPECT_EQ(table.getReading(0), nullptr);
  EXPECT_EQ(table.getClosestNumber(-180, 179), -1);
}

TEST(OvSonarTableTest, TransformsMoveEveryReading)
{
  OvSonarTable table;
  makeRing(table, {0, 90});
  giveRange(table, 0, 100);
  giveRange(table, 1, 100);
  OvTransform shift;
  shift.setTransform(OvPose(10, 20, 0));
  // Sonar 0 reads 100 + 100 = 200 in x and moves to 210. Sonar 1 faces 90 degrees, so its reading
  // is at (100, 100) and its y moves to 120.
  table.applyTransform(shift);
  table.applyEncoderTransform(shift);
  EXPECT_NEAR(table.getReading(0)->getX(), 210, 1e-6);
  EXPECT_NEAR(table.getReading(1)->getY(), 120, 1e-6);
  EXPECT_NEAR(table.getReading(1)->getPoseTaken().getX(), 10, 1e-6);
  EXPECT_NEAR(table.getReading(0)->getEncoderPoseTaken().getY(), 20, 1e-6);
}
