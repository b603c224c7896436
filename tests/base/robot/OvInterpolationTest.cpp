#include <gtest/gtest.h>

#include <cmath>

#include "ManualClock.h"
#include "OvInterpolation.h"
#include "OvPose.h"
#include "OvTime.h"

namespace
{

// A stamp msec milliseconds after the clock's reading when the test began.
class Timeline
{
public:
  OvTime at(long msec) const
  {
    OvTime stamp = myStart;
    stamp.addMsec(msec);
    return stamp;
  }
  // Moves the held clock to msec on this timeline.
  void setNow(long msec) { myClock.advance(msec - myNow), myNow = msec; }

private:
  ManualClock myClock;
  OvTime myStart;
  long myNow = 0;
};

const OvPose untouched(-1234, -1234, -12);

void expectPose(const OvPose &expected, const OvPose &actual)
{
  EXPECT_FALSE(std::isnan(actual.getX()) || std::isnan(actual.getY()) || std::isnan(actual.getTh()));
  EXPECT_NEAR(expected.getX(), actual.getX(), 1e-6);
  EXPECT_NEAR(expected.getY(), actual.getY(), 1e-6);
  EXPECT_NEAR(expected.getTh(), actual.getTh(), 1e-6);
}

TEST(OvInterpolationTest, PastTimesInterpolateBetweenTheReadingsAroundThem)
{
  Timeline time;
  OvInterpolation history(100);
  history.addReading(time.at(1000), OvPose(0, 0, 0));
  history.addReading(time.at(1100), OvPose(100, -40, 10));
  history.addReading(time.at(1200), OvPose(300, -80, 30));
  // The newest reading was taken this very moment.
  time.setNow(1200);

  struct Case
  {
    long at;
    int result;
    OvPose pose;
  };
  const Case cases[] = {
      {1150, OvInterpolation::INTERPOLATED, OvPose(200, -60, 20)},
      {1025, OvInterpolation::INTERPOLATED, OvPose(25, -10, 2.5)},
      {1000, OvInterpolation::INTERPOLATED, OvPose(0, 0, 0)},
      {1100, OvInterpolation::INTERPOLATED, OvPose(100, -40, 10)},
      {1200, OvInterpolation::INTERPOLATED, OvPose(300, -80, 30)},
      {900, OvInterpolation::TOO_OLD, untouched},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.at);
    OvPose pose = untouched;
    EXPECT_EQ(c.result, history.getPose(time.at(c.at), &pose));
    expectPose(c.pose, pose);
  }

  // The newest reading is found exactly also while the clock runs on.
  time.setNow(1234);
  OvPose pose = untouched;
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(1200), &pose));
  expectPose(OvPose(300, -80, 30), pose);
}

TEST(OvInterpolationTest, HeadingTurnsTheShortWayAcrossTheBack)
{
  Timeline time;
  time.setNow(2000);
  struct Case
  {
    double older;
    double newer;
    double halfway;
  };
  const Case cases[] = {{170, -170, 180}, {-170, 170, 180}, {-10, 10, 0}, {150, -130, -170}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.older);
    OvInterpolation history;
    history.addReading(time.at(1000), OvPose(0, 0, c.older));
    history.addReading(time.at(1100), OvPose(0, 0, c.newer));
    OvPose pose = untouched;
    EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(1050), &pose));
    EXPECT_NEAR(c.halfway, pose.getTh(), 1e-6);
  }
}

TEST(OvInterpolationTest, LaterTimesExtendTheLastMovementToThePresent)
{
  struct Case
  {
    const char *what;
    long olderAt;  // < 0: only one reading
    long newerAt;
    long now;
    int result;
    OvPose pose;
  };
  // Older reading at (0, 0, 170), newer at (10, 20, -170).
  const Case cases[] = {
      {"one interval later", 1000, 1100, 1200, OvInterpolation::PREDICTED, OvPose(20, 40, -150)},
      {"half an interval later", 1000, 1100, 1150, OvInterpolation::PREDICTED, OvPose(15, 30, -160)},
      {"both taken at once count as 100 ms apart", 1100, 1100, 1200, OvInterpolation::PREDICTED,
       OvPose(20, 40, -150)},
      {"ratio 50 still predicts", 1000, 1100, 6100, OvInterpolation::PREDICTED, OvPose(510, 1020, -170 + 20 * 50)},
      {"newer reading 6 s old", 1000, 1100, 7100, OvInterpolation::TOO_FAR_TO_PREDICT, untouched},
      {"a single reading", -1, 1100, 1200, OvInterpolation::CANNOT_PREDICT, untouched},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Timeline time;
    OvInterpolation history;
    if (c.olderAt >= 0)
      history.addReading(time.at(c.olderAt), OvPose(0, 0, 170));
    history.addReading(time.at(c.newerAt), OvPose(10, 20, -170));
    time.setNow(c.now);
    // The asked time only has to lie after the newest reading: the answer is
    // for the present.
    OvPose pose = untouched;
    EXPECT_EQ(c.result, history.getPose(time.at(c.newerAt + 1), &pose));
    expectPose(c.pose, pose);
    if (c.result == OvInterpolation::PREDICTED)
    {
      EXPECT_EQ(c.result, history.getPose(time.at(c.now + 5000), &pose));
      expectPose(c.pose, pose);
    }
  }
}

TEST(OvInterpolationTest, EmptyHistoryHoldsNothing)
{
  Timeline time;
  OvInterpolation history;
  OvPose pose = untouched;
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(0), &pose));
  expectPose(untouched, pose);

  history.addReading(time.at(0), OvPose(1, 2, 3));
  history.reset();
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(0), &pose));
  expectPose(untouched, pose);
}

TEST(OvInterpolationTest, HistoryKeepsOnlyTheNewestReadingsAllowed)
{
  Timeline time;
  time.setNow(100000);
  OvInterpolation history(100);
  EXPECT_EQ(100, history.getNumberOfReadings());
  for (int i = 0; i < 150; ++i)
    EXPECT_TRUE(history.addReading(time.at(i * 100), OvPose(i, 0, 0)));

  // Full: readings 50..149 remain.
  OvPose pose = untouched;
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(4999), &pose));
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(5000), &pose));
  expectPose(OvPose(50, 0, 0), pose);

  history.setNumberOfReadings(2);
  EXPECT_EQ(2, history.getNumberOfReadings());
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(14799), &pose));
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(14800), &pose));
  expectPose(OvPose(148, 0, 0), pose);
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(14850), &pose));
  expectPose(OvPose(148.5, 0, 0), pose);

  // New readings push out the oldest under the new limit.
  history.addReading(time.at(15000), OvPose(150, 0, 0));
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(14850), &pose));
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(14950), &pose));
  expectPose(OvPose(149.5, 0, 0), pose);

  // A larger limit keeps what is there and lets the history grow again.
  history.setNumberOfReadings(3);
  history.addReading(time.at(15100), OvPose(151, 0, 0));
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(14900), &pose));
  expectPose(OvPose(149, 0, 0), pose);
}

TEST(OvInterpolationTest, NoLimitStillHoldsTheNewestReading)
{
  Timeline time;
  time.setNow(1000);
  OvInterpolation history(0);
  history.addReading(time.at(100), OvPose(1, 0, 0));
  history.addReading(time.at(200), OvPose(2, 0, 0));
  OvPose pose = untouched;
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(150), &pose));
  EXPECT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(200), &pose));
  expectPose(OvPose(2, 0, 0), pose);
}

// Reading i lies at i * 100 ms with x = i: the history holds exactly the
// readings first .. last, in order, when each of them and each midpoint
// between two of them comes back and nothing before the first does.
void expectHolds(OvInterpolation &history, const Timeline &time, int first, int last)
{
  SCOPED_TRACE(testing::Message() << "readings " << first << " .. " << last);
  OvPose pose = untouched;
  EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(first * 100 - 1), &pose));
  for (int i = first; i <= last; ++i)
  {
    pose = untouched;
    ASSERT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(i * 100), &pose)) << i;
    expectPose(OvPose(i, 0, 0), pose);
    if (i < last)
    {
      ASSERT_EQ(OvInterpolation::INTERPOLATED, history.getPose(time.at(i * 100 + 50), &pose)) << i;
      expectPose(OvPose(i + 0.5, 0, 0), pose);
    }
  }
}

TEST(OvInterpolationTest, HistoryWrapsGrowsAndShrinksAtEveryPlaceOfItsOldestReading)
{
  Timeline time;
  time.setNow(1000000);
  // For each number of readings added before a change of limit, the oldest
  // reading sits at another place of the history's storage.
  for (int before = 4; before < 9; ++before)
  {
    SCOPED_TRACE(testing::Message() << before << " readings before the change");
    OvInterpolation history(4);
    int next = 0;
    for (; next < before; ++next)
      history.addReading(time.at(next * 100), OvPose(next, 0, 0));
    expectHolds(history, time, next - 4, next - 1);

    // Growing keeps the four and fills up to six.
    history.setNumberOfReadings(6);
    expectHolds(history, time, next - 4, next - 1);
    for (int i = 0; i < 3; ++i, ++next)
      history.addReading(time.at(next * 100), OvPose(next, 0, 0));
    expectHolds(history, time, next - 6, next - 1);

    // Shrinking keeps the newest three, which then wrap on.
    history.setNumberOfReadings(3);
    expectHolds(history, time, next - 3, next - 1);
    for (int i = 0; i < 4; ++i, ++next)
    {
      history.addReading(time.at(next * 100), OvPose(next, 0, 0));
      expectHolds(history, time, next - 2, next);
    }

    // After a reset the history starts again from nothing.
    history.reset();
    OvPose pose = untouched;
    EXPECT_EQ(OvInterpolation::TOO_OLD, history.getPose(time.at(next * 100), &pose));
    history.addReading(time.at(next * 100), OvPose(next, 0, 0));
    history.addReading(time.at(next * 100 + 100), OvPose(next + 1, 0, 0));
    expectHolds(history, time, next, next + 1);
  }
}

} // namespace
