/*
 * Checks the running average over a sliding window, first with small sums worked out by hand, then
 * against ListAverage, a simple model kept in a deque. Both are fed the same values and window
 * changes and must agree to the last bit, so the order in which the totals are added to and
 * subtracted from matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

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
  // The 1 has left the window: (2 + 3 + 4) / 3 is 3.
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
  // With no values there is no average, and the result is NaN rather than 0.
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
  // (991 + 1000) / 2 is 995.5.
  EXPECT_DOUBLE_EQ(995.5, average.getAverage());
}

// The average as a plain list works it out: the total takes each new value,
// then gives up the oldest beyond the window, in that order.
class ListAverage
{
public:
  explicit ListAverage(unsigned int window) : myWindow(window) {}
  void add(double value)
  {
    // Adding before dropping decides how the total rounds; the other order could differ in the
    // last bit. With a window of 0 the new value itself is dropped again.
    myTotal += value;
    myValues.push_front(value);
    if (myValues.size() > myWindow)
      dropOldest();
  }
  void setWindowSize(unsigned int window)
  {
    myWindow = window;
    while (myValues.size() > myWindow)
      dropOldest();
  }
  // With nothing held this divides by zero: NaN if the total is 0, an infinity if rounding left a
  // remainder in it.
  double average() const { return myTotal / static_cast<double>(myValues.size()); }
  unsigned int count() const { return static_cast<unsigned int>(myValues.size()); }

private:
  void dropOldest()
  {
    // Needs at least one value; both callers make sure by finding more values than the window
    // allows.
    myTotal -= myValues.back();
    myValues.pop_back();
  }
  unsigned int myWindow;
  double myTotal = 0;
  std::deque<double> myValues;
};

bool sameBits(double a, double b)
{
  // NaNs can differ in sign and payload bits, so two of them count as the same here.
  if (std::isnan(a) && std::isnan(b))
    return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(OvRunningAverageTest, WindowWrapsAndResizesGiveTheSameAverageToTheLastBit)
{
  // Values whose sums round, through wrap-arounds of the window and window
  // changes at every phase of the wrap, shrinking to none and growing back.
  const std::vector<unsigned int> windows = {5, 3, 7, 7, 1, 0, 4, 20, 2, 6};
  OvRunningAverage average(5);
  ListAverage expected(5);
  double value = 0.1;
  int step = 0;
  for (unsigned int window : windows)
  {
    // Values go in before the window changes. At window 20, for instance, 4 are held and 13 more
    // make 17, so it shrinks to 2 without ever having filled.
    for (int i = 0; i < 13; ++i, ++step)
    {
      value = value * 1.37 + 0.013 * step;
      if (value > 1000)
        value -= 999.77;
      average.add(value);
      expected.add(value);
      ASSERT_EQ(expected.count(), average.getCount()) << "step " << step;
      ASSERT_TRUE(sameBits(expected.average(), average.getAverage()))
          << "step " << step << ": " << expected.average() << " vs " << average.getAverage();
    }
    average.setWindowSize(window);
    expected.setWindowSize(window);
    ASSERT_EQ(expected.count(), average.getCount()) << "window " << window;
    ASSERT_TRUE(sameBits(expected.average(), average.getAverage())) << "window " << window;
  }
}
