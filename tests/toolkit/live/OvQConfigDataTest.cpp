/*
 * Checks the names of the configuration types and the state of a freshly built configuration
 * object, using a minimal subclass.
 */
#include "OvQConfigData.h"

#include "InertConfigData.h"

#include <gtest/gtest.h>

namespace {

TEST(OvQConfigDataTest, ConfigTypeText)
{
  struct Case
  {
    int type;
    const char *text;
  };
  // CONFIG_TYPE_COUNT is one past the last type and -1 lies before the first, so both ends of the
  // range must give "unknown".
  const Case cases[] = {{OvQConfigData::SERVER_CONFIG, "SERVER_CONFIG"},
                        {OvQConfigData::USER_CONFIG, "USER_CONFIG"},
                        {OvQConfigData::DEFAULT_CONFIG, "DEFAULT_CONFIG"},
                        {OvQConfigData::CONFIG_TYPE_COUNT, "unknown"},
                        {-1, "unknown"}};
  for (const Case &c : cases)
    EXPECT_EQ(OvQConfigData::configTypeText(c.type), QString(c.text)) << c.type;
}

TEST(OvQConfigDataTest, FreshObjectHasItsRobotIdAndNoName)
{
  InertConfigData config(8);
  EXPECT_EQ(config.robotId(), 8);
  EXPECT_TRUE(config.objectName().isEmpty());
  EXPECT_FALSE(config.isPausable());
  // Built from a robot id alone, the object has no producer, so there is nothing it could pause.
  EXPECT_EQ(config.getProducer(), nullptr);
  EXPECT_FALSE(config.isInitialized());
}

} // namespace
