#include <gtest/gtest.h>

#include <cmath>

#include "OvRunningAverage.h"

TEST(OvRunningAverageTest, AveragesTheMostRecentValuesOfTheWindow)
{
  OvRunningAverage average(3);
  EXPECT_EQ(3u, average.getWindowSize());
  average.add(1);
  EXPECT_DOUBLE_EQ(1.0, average.getAverage());
  average.add(2);
  average.add(3);
  EXPECT_DOUBLE_EQ(2.0, average.getAverage());
  average.add(4);
  EXPECT_EQ(3u, average.getCount());
  EXPECT_DOUBLE_EQ(3.0, average.getAverage());
  average.add(-10);
  EXPECT_DOUBLE_EQ(-1.0, average.getAverage()); // 3, 4, -10
}

TEST(OvRunningAverageTest, ShrinkingTheWindowDropsTheOldestValues)
{
  OvRunningAverage average(3);
  for (double value : {1.0, 2.0, 3.0, 4.0})
    average.add(value);
  average.setWindowSize(1);
  EXPECT_EQ(1u, average.getCount());
  EXPECT_DOUBLE_EQ(4.0, average.getAverage());

  // Growing keeps what is held and lets the window fill up again.
  average.setWindowSize(2);
  average.add(6);
  EXPECT_DOUBLE_EQ(5.0, average.getAverage());
  average.add(8);
  EXPECT_EQ(2u, average.getCount());
  EXPECT_DOUBLE_EQ(7.0, average.getAverage());
}

TEST(OvRunningAverageTest, ClearStartsAfresh)
{
  OvRunningAverage average(4);
  average.add(100);
  average.add(200);
  average.clear();
  EXPECT_EQ(0u, average.getCount());
  EXPECT_TRUE(std::isnan(average.getAverage()));
  average.add(5);
  EXPECT_DOUBLE_EQ(5.0, average.getAverage());
}

TEST(OvRunningAverageTest, LongStreamKeepsTheTotalInStepWithTheWindow)
{
  OvRunningAverage average(10);
  for (int i = 1; i <= 1000; ++i)
    average.add(i);
  // The last ten values, 991 .. 1000.
  EXPECT_EQ(10u, average.getCount());
  EXPECT_DOUBLE_EQ(995.5, average.getAverage());
}
