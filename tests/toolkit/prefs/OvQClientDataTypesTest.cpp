// The table of client data types: the standard keys, display names, fixed
// intervals and what counts as a custom data type.
#include <gtest/gtest.h>

#include "OvQClientDataTypes.h"

#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(OvQClientDataTypesTest, StandardListHasTheKeysInTableOrder)
{
  const QStringList list = OvQClientDataTypes::getIt()->getDataTypeList();
  // The size check is fatal because first(), at(1) and last() below need a list with entries; with
  // the other checks a failure lets the test go on.
  ASSERT_EQ(33, list.size());
  EXPECT_EQ("robotData", list.first());
  EXPECT_EQ("auxPolyData", list.at(1));
  EXPECT_EQ("mapChangeInProgress", list.last());
  EXPECT_FALSE(list.contains("audioRecLev"));
  EXPECT_FALSE(list.contains("audioVolume"));
  EXPECT_TRUE(list.contains("ClientActionData"));
}

TEST(OvQClientDataTypesTest, LookupsOfKnownUnknownAndEmptyKeys)
{
  struct Case
  {
    QString key;
    QString displayName;
    bool isFixed;
    bool isCustom;
  };
  // The two audio names have display names yet count as custom, which matches their absence from
  // the standard list tested above. An unknown key is shown as itself, has no fixed interval and
  // is custom, while an empty key is fixed and not custom.
  const Case cases[] = {
      {QString(), QString(), true, false},
      {QStringLiteral(""), QString(), true, false},
      {"pathData", "Path", false, false},
      {"robotData", "Robot", false, false},
      {"mapData", "Map", true, false},
      {"ClientActionData", "Beep", true, false},
      {"goalName", "Current Goal Name", false, false},
      {"audioVolume", "Audio Volume Level (current robot level)", true, true},
      {"audioRecLev", "Audio Record Level (current robot level)", true, true},
      {"Lasers", "Lasers", false, true},         // a drawing's name is shown as itself
      {"RobotData", "RobotData", false, true},   // keys are case-sensitive
      {"clientActionData", "clientActionData", false, true},
  };
  OvQClientDataTypes *types = OvQClientDataTypes::getIt();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.key.toStdString());
    EXPECT_EQ(c.displayName, types->getDisplayName(c.key));
    // Qt compares a null string equal to an empty one, so the check above would accept either.
    // This one demands a null result for the two empty keys and a non-null one for the rest.
    EXPECT_EQ(c.displayName.isNull(), types->getDisplayName(c.key).isNull());
    EXPECT_EQ(c.isFixed, types->isIntervalFixed(c.key));
    EXPECT_EQ(c.isCustom, types->isCustomDataType(c.key));
  }
  EXPECT_FALSE(types->getDisplayName("subRobotListData").isEmpty());
  EXPECT_NE("subRobotListData", types->getDisplayName("subRobotListData"));
}

TEST(OvQClientDataTypesTest, EveryThreadGetsTheOneInstance)
{
  std::vector<std::thread> threads;
  std::atomic<OvQClientDataTypes *> seen[4] = {};
  // Each thread writes its own slot by reference, so the array must outlive the threads; joining
  // them all before the comparison ensures that.
  for (auto &slot : seen)
    threads.emplace_back([&slot] { slot.store(OvQClientDataTypes::getIt()); });
  for (std::thread &thread : threads)
    thread.join();
  for (auto &slot : seen)
    EXPECT_EQ(OvQClientDataTypes::getIt(), slot.load());
}

} // namespace
