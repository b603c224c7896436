/*
 * Checks that a pose with a time stamp behaves as an OvPose and carries its stamp unchanged
 * through copying, assignment and the pose setters. Stamps are built from fixed seconds and
 * milliseconds, except where the default, the current time, is tested.
 */
#include "OvPoseWithTime.h"

#include <gtest/gtest.h>

namespace
{
OvTime makeTime(long sec, int msec)
{
  OvTime t;
  t.setSec(sec);
  t.setMSec(msec);
  return t;
}

TEST(OvPoseWithTimeTest, KeepsPoseAndTimeStamp)
{
  OvPoseWithTime p(10, 20, 270, makeTime(42, 123));
  EXPECT_DOUBLE_EQ(p.getX(), 10);
  EXPECT_DOUBLE_EQ(p.getY(), 20);
  EXPECT_DOUBLE_EQ(p.getTh(), -90);
  EXPECT_EQ(p.getTimeStamp().getSeconds(), 42);
  EXPECT_EQ(p.getTimeStamp().getMilliseconds(), 123);

  // getTimeStamp hands out a copy.
  OvTime stamp = p.getTimeStamp();
  stamp.addMsec(5000);
  EXPECT_EQ(p.getTimeStamp().getSeconds(), 42);

  OvPoseWithTime copy(p);
  EXPECT_EQ(copy.getTimeStamp().getSeconds(), 42);
  EXPECT_EQ(copy.getTimeStamp().getMilliseconds(), 123);
  EXPECT_TRUE(copy == p);

  OvPoseWithTime assigned(0, 0, 0, makeTime(1, 1));
  assigned = p;
  EXPECT_EQ(assigned.getTimeStamp().getSeconds(), 42);
  EXPECT_EQ(assigned.getTimeStamp().getMilliseconds(), 123);
  EXPECT_DOUBLE_EQ(assigned.getTh(), -90);
}

TEST(OvPoseWithTimeTest, DefaultStampIsNow)
{
  const OvTime before;
  const OvPoseWithTime p;
  const OvTime after;
  // The clock can't be predicted, so the stamp is bracketed: neither distance may be negative, and
  // equal times give 0.
  EXPECT_GE(before.msecUntil(p.getTimeStamp()), 0);
  EXPECT_GE(p.getTimeStamp().msecUntil(after), 0);
  EXPECT_DOUBLE_EQ(p.getX(), 0);
  EXPECT_DOUBLE_EQ(p.getTh(), 0);
}

TEST(OvPoseWithTimeTest, PoseSettersLeaveTheStamp)
{
  OvPoseWithTime p(0, 0, 0, makeTime(7, 8));
  // Goes through the base class, whose setPose normalises 450 to 90 and leaves the stamp alone.
  OvPose *base = &p;
  base->setPose(1, 2, 450);
  EXPECT_DOUBLE_EQ(p.getTh(), 90);
  EXPECT_EQ(p.getTimeStamp().getSeconds(), 7);
  EXPECT_EQ(p.getTimeStamp().getMilliseconds(), 8);
}
} // namespace
