// The schedule of one repeating request: when an answer is due and where the
// next one is counted from.

#include <gtest/gtest.h>

#include <string>

#include "OvNetPacket.h"
#include "OvServerClientData.h"
#include "OvTime.h"

namespace
{
struct ScheduleCase
{
  const char *name;
  int mSec;
  // When the answer goes out, in ms after the last due time.
  int answeredAt;
  // Where the next due time must stand, in ms after the old last due time.
  int nextDue;
};

class ServerClientDataSchedule : public ::testing::TestWithParam<ScheduleCase>
{
};

OvTime after(const OvTime &base, long ms)
{
  OvTime time = base;
  time.addMsec(ms);
  return time;
}
} // namespace

TEST_P(ServerClientDataSchedule, NextDueCountsFromTheLastDueTime)
{
  const ScheduleCase &c = GetParam();
  OvNetPacket packet;
  OvServerClientData data(nullptr, c.mSec, &packet);
  const OvTime base = data.getLastSent();

  if (c.mSec > 0)
  {
    EXPECT_FALSE(data.isDue(after(base, c.mSec - 1)));
    EXPECT_TRUE(data.isDue(after(base, c.mSec)));
  }
  data.advanceLastSent(after(base, c.answeredAt));
  EXPECT_EQ(c.nextDue, base.msecUntil(data.getLastSent()) + (c.mSec > 0 ? c.mSec : 0));
  if (c.mSec > 0)
  {
    EXPECT_FALSE(data.isDue(after(base, c.nextDue - 1)));
    EXPECT_TRUE(data.isDue(after(base, c.nextDue)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerClientDataSchedule,
    ::testing::Values(
        // On time: the next one a whole period on.
        ScheduleCase{"OnTime", 100, 100, 200},
        // A little late (the pass took time): still due at 200, not at 203.
        ScheduleCase{"Late3", 100, 103, 200},
        ScheduleCase{"Late4", 100, 104, 200},
        // Later than a twenty-fifth of the period: the answers stay 96 ms
        // apart.
        ScheduleCase{"Late5", 100, 105, 201},
        ScheduleCase{"Late30", 100, 130, 226},
        // A stall over several periods: the missed ones are skipped, not
        // answered in a burst.
        ScheduleCase{"Stall", 100, 1030, 1126},
        ScheduleCase{"StallOnPhase", 100, 1001, 1100},
        // Short periods make up at least 1 ms.
        ScheduleCase{"Short1", 10, 11, 20},
        ScheduleCase{"Short2", 10, 12, 21},
        // Every cycle: counted from the answer.
        ScheduleCase{"EveryCycle", 0, 7, 7}),
    [](const ::testing::TestParamInfo<ScheduleCase> &info) { return std::string(info.param.name); });
