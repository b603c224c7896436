/*
 * Checks how an OvServerData keeps its texts, splits and edits its flags, and passes on a changed
 * request frequency. Two recording functors stand in for the server's side: one answers with a
 * fixed frequency and notes how it was asked, the other counts its calls and keeps what it was
 * told. The flag tests need neither and compare the joined flag string after each step.
 */
#include <gtest/gtest.h>

#include "OvServerData.h"

namespace
{
class ServerDataFrequencyFn : public OvRetFunctor2<long, unsigned int, bool>
{
public:
  long invokeR() override { return invokeR(0, false); }
  long invokeR(unsigned int command) override { return invokeR(command, false); }
  // Both shorter overloads end here with command 0 or internalCall false filled in, so the
  // recorded values show whether the full form was called.
  long invokeR(unsigned int command, bool internalCall) override
  {
    askedCommand = command;
    askedInternal = internalCall;
    return answer;
  }
  long answer = 500;
  unsigned int askedCommand = 0;
  bool askedInternal = false;
};

class ServerDataChangedFn : public OvFunctor2<long, unsigned int>
{
public:
  // Does not count, so a notification sent without a frequency would leave calls at 0 and fail the
  // test.
  void invoke() override {}
  void invoke(long frequency) override { invoke(frequency, 0); }
  void invoke(long frequency, unsigned int command) override
  {
    ++calls;
    gotFrequency = frequency;
    gotCommand = command;
  }
  int calls = 0;
  long gotFrequency = 0;
  unsigned int gotCommand = 0;
};
} // namespace

TEST(OvServerDataTest, KeepsTextsAndTreatsMissingGroupAndFlagsAsEmpty)
{
  OvServerData data("name", "desc", 300, nullptr, "arg", "ret");
  EXPECT_STREQ("name", data.getName());
  EXPECT_STREQ("desc", data.getDescription());
  EXPECT_STREQ("arg", data.getArgumentDescription());
  EXPECT_STREQ("ret", data.getReturnDescription());
  EXPECT_STREQ("", data.getCommandGroup());
  EXPECT_EQ(300u, data.getCommand());
  EXPECT_EQ("", data.getDataFlagsString());
  EXPECT_FALSE(data.isSlowPacket());
  EXPECT_FALSE(data.isIdlePacket());
}

TEST(OvServerDataTest, FlagsSplitAtBarsAndBlanksAndJoinWithBars)
{
  OvServerData data("n", "d", 1, nullptr, "a", "r", "group",
                    "RETURN_SINGLE|IDLE_PACKET");
  EXPECT_TRUE(data.isIdlePacket());
  EXPECT_FALSE(data.isSlowPacket());
  EXPECT_EQ("RETURN_SINGLE|IDLE_PACKET", data.getDataFlagsString());

  OvServerData blanks("n", "d", 1, nullptr, "a", "r", "group",
                      "RETURN_SINGLE IDLE_PACKET");
  EXPECT_EQ("RETURN_SINGLE|IDLE_PACKET", blanks.getDataFlagsString());
  EXPECT_TRUE(blanks.hasDataFlag("IDLE_PACKET"));
  // Exact comparison: case matters.
  EXPECT_FALSE(blanks.hasDataFlag("idle_packet"));
}

TEST(OvServerDataTest, FlagsAddedLaterDoNotMakeTheDataSlow)
{
  OvServerData data("n", "d", 1, nullptr, "a", "r", nullptr, "RETURN_SINGLE");
  // One call adds both flags, split at the bar and appended in order. The slow state does not
  // follow the list: hasDataFlag finds SLOW_PACKET while isSlowPacket stays false.
  EXPECT_TRUE(data.addDataFlags("SLOW_PACKET|EXTRA"));
  EXPECT_TRUE(data.hasDataFlag("SLOW_PACKET"));
  EXPECT_FALSE(data.isSlowPacket());
  EXPECT_EQ("RETURN_SINGLE|SLOW_PACKET|EXTRA", data.getDataFlagsString());
}

TEST(OvServerDataTest, RemovesOnlyTheFirstOfRepeatedFlags)
{
  OvServerData data("n", "d", 1, nullptr, "a", "r", nullptr, "A|B|A");
  EXPECT_TRUE(data.remDataFlag("A"));
  EXPECT_EQ("B|A", data.getDataFlagsString());
  // An unknown flag is reported by false and leaves the list as it was.
  EXPECT_FALSE(data.remDataFlag("C"));
  EXPECT_EQ("B|A", data.getDataFlagsString());
}

TEST(OvServerDataTest, RequestChangedAsksTheServerAsAnInternalCall)
{
  ServerDataFrequencyFn frequency;
  ServerDataChangedFn changed;
  OvServerData data("n", "d", 321, nullptr, "a", "r", nullptr, nullptr,
                    &frequency, &changed);
  // Asks frequency with command 321 and internalCall true, then hands the answer 500 and the same
  // 321 to changed.
  data.callRequestChangedFunctor();
  EXPECT_EQ(1, changed.calls);
  EXPECT_EQ(500, changed.gotFrequency);
  EXPECT_EQ(321u, changed.gotCommand);
  EXPECT_EQ(321u, frequency.askedCommand);
  EXPECT_TRUE(frequency.askedInternal);

  // Either functor missing: nothing to tell.
  OvServerData noChanged("n", "d", 1, nullptr, "a", "r", nullptr, nullptr,
                         &frequency, nullptr);
  noChanged.callRequestChangedFunctor();
  OvServerData noFrequency("n", "d", 1, nullptr, "a", "r", nullptr, nullptr,
                           nullptr, &changed);
  noFrequency.callRequestChangedFunctor();
  // Still 1 from the first object: noFrequency shares this functor, so a notification without a
  // known frequency would have made it 2.
  EXPECT_EQ(1, changed.calls);
}
