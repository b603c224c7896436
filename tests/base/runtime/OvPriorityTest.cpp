/*
 * Checks the names given to priority levels, including "Unknown" for values outside 0 to 4, and
 * that the returned text can be kept across later calls.
 */
#include <gtest/gtest.h>

#include <climits>

#include "OvPriority.h"

TEST(OvPriorityTest, NamesOfTheFiveLevelsAndUnknown)
{
  struct Case
  {
    int value;
    const char *name;
  };
  const Case cases[] = {
      {OvPriority::LEVEL_BASIC, "Basic"},
      {OvPriority::LEVEL_INTERMEDIATE, "Intermediate"},
      {OvPriority::LEVEL_ADVANCED, "Advanced"},
      {OvPriority::LEVEL_EXPERT, "Expert"},
      {OvPriority::LEVEL_FACTORY, "Factory"},
      {5, "Unknown"},
      {-1, "Unknown"},
      {INT_MAX, "Unknown"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(c.name, OvPriority::nameOf(c.value));
  }
  EXPECT_EQ(2, OvPriority::LEVEL_ADVANCED);
}

TEST(OvPriorityTest, ReturnedTextStaysTheSame)
{
  const char *advanced = OvPriority::nameOf(2);
  const char *unknown = OvPriority::nameOf(9);
  for (int i = -3; i < 10; i++)
    OvPriority::nameOf(i);
  // EXPECT_EQ on char pointers compares addresses, not text. Different unknown values, 9 and -7,
  // must therefore share one string.
  EXPECT_EQ(advanced, OvPriority::nameOf(2));
  EXPECT_EQ(unknown, OvPriority::nameOf(-7));
  EXPECT_STREQ("Advanced", advanced);
}
