/*
 * Checks that a text block sink gathers many small texts into few blocks without losing or
 * reordering characters. Text enters through invoke, append or a reserve and commit pair, and
 * leaves through writeBlock, which the recording subclass uses to keep each block for comparison.
 */
#include "OvMapTextBlockSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

/// Keeps every block it is handed.
class RecordingSink : public OvMapTextBlockSink
{
public:
  // Flushing has to happen here, because in the base destructor the writeBlock override and
  // myBlocks are already gone.
  ~RecordingSink() override { flush(); }
  std::string joined() const
  {
    std::string text;
    for (const std::string &block : myBlocks)
      text += block;
    return text;
  }
  std::vector<std::string> myBlocks;

protected:
  void writeBlock(const char *data, size_t length) override { myBlocks.emplace_back(data, length); }
};

TEST(OvMapTextBlockSinkTest, BlocksJoinToTheTextsInOrder)
{
  // Short texts, formatted lines and texts larger than a block, mixed.
  const size_t block = OvMapTextBlockSink::BLOCK_SIZE;
  RecordingSink sink;
  std::string expected;
  for (int i = 0; i < 30000; i++)
  {
    const std::string text = std::to_string(i) + " " + std::to_string(-i) + "\n";
    if (i % 3 == 0)
      sink.invoke(text.c_str());
    else
    {
      // Reserve asks for an upper bound and commit gives the length really used; the longest text,
      // for 29999, takes 13 of the 64 characters.
      char *out = sink.reserve(64);
      memcpy(out, text.data(), text.size());
      sink.commit(text.size());
    }
    expected += text;
    if (i == 1000 || i == 20000)
    {
      // One text fills a block exactly, at 1000, and one exceeds it by 12345 characters, at 20000.
      const std::string big(block + (i == 1000 ? 0 : 12345), static_cast<char>('a' + i % 26));
      sink.append(big.data(), big.size());
      expected += big;
    }
  }
  // Null and empty texts add nothing, so expected stays as it is.
  sink.invoke(nullptr);
  sink.invoke("");
  sink.flush();
  EXPECT_TRUE(sink.joined() == expected);
  for (size_t i = 0; i < sink.myBlocks.size(); i++)
    EXPECT_FALSE(sink.myBlocks[i].empty()) << i;
  // Far fewer blocks than texts: gathered until a block is full.
  EXPECT_LT(sink.myBlocks.size(), expected.size() / block + 6);
}

TEST(OvMapTextBlockSinkTest, WhatIsLeftGoesOnAtFlushOnly)
{
  RecordingSink sink;
  sink.invoke("one\n");
  sink.append("two\n", 4);
  EXPECT_TRUE(sink.myBlocks.empty());
  sink.flush();
  ASSERT_EQ(sink.myBlocks.size(), 1u);
  EXPECT_EQ(sink.myBlocks[0], "one\ntwo\n");
  // With nothing gathered, a flush writes no empty block.
  sink.flush();
  EXPECT_EQ(sink.myBlocks.size(), 1u);
}

TEST(OvMapTextBlockSinkTest, ReserveLargerThanTheBufferGrowsIt)
{
  const size_t large = 3 * OvMapTextBlockSink::BLOCK_SIZE;
  RecordingSink sink;
  sink.invoke("head\n");
  char *out = sink.reserve(large);
  memset(out, 'x', large);
  sink.commit(large);
  sink.flush();
  EXPECT_TRUE(sink.joined() == "head\n" + std::string(large, 'x'));
}

} // namespace
