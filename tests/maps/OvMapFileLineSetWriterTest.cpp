/*
 * Feeds lines to an OvMapFileLineSetWriter and checks the groups it builds. One running count
 * covers parent, child and null lines alike and gives parents their number, while children are
 * numbered by their place under the parent. The tests switch between parent and child mode as they
 * write and then compare the whole set with a literal table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OvMapFileLineSetWriter.h"

namespace
{
struct Expected
{
  int num;
  std::string text;
  std::vector<std::pair<int, std::string>> children;
};

// Walks the table and the set in step. The size checks are fatal so that no iterator runs past its
// end, but they leave only this helper; the calling test goes on.
void expectSet(const std::vector<Expected> &expected, const OvMapFileLineSet &set)
{
  ASSERT_EQ(expected.size(), set.size());
  auto it = set.begin();
  for (const Expected &group : expected)
  {
    EXPECT_EQ(group.num, it->getParentLine()->getLineNum());
    EXPECT_EQ(group.text, it->getParentLine()->getLineText());
    ASSERT_EQ(group.children.size(), it->getChildLines()->size()) << group.text;
    auto child = it->getChildLines()->begin();
    for (const auto &c : group.children)
    {
      EXPECT_EQ(c.first, child->getLineNum());
      EXPECT_EQ(c.second, child->getLineText());
      ++child;
    }
    ++it;
  }
}
} // namespace

TEST(OvMapFileLineSetWriterTest, ParentsCarryRunningNumberChildrenTheirPlace)
{
  OvMapFileLineSet set;
  OvMapFileLineSetWriter writer(&set);
  writer.invoke("A");
  writer.setAddingChildren(true);
  writer.invoke("a1");
  writer.invoke("a2");
  writer.setAddingChildren(false);
  writer.invoke("B");
  writer.setAddingChildren(true);
  writer.invoke("b1");
  // B is number 4 because A, a1 and a2 used up 1 to 3.
  expectSet({{1, "A", {{1, "a1"}, {2, "a2"}}}, {4, "B", {{1, "b1"}}}}, set);
}

TEST(OvMapFileLineSetWriterTest, WorksThroughTheLineSinkInterface)
{
  OvMapFileLineSet set;
  OvMapFileLineSetWriter writer(&set);
  // Calls through the base class pointer, as code that knows nothing of line sets would make them.
  OvFunctor1<const char *> *sink = &writer;
  sink->invoke("Cairn: x\n");
  sink->invoke(); // the argument-less call stores nothing
  sink->invoke(nullptr);
  sink->invoke("next\r\n");
  // End-of-line text is kept; the null line still counted.
  expectSet({{1, "Cairn: x\n", {}}, {3, "next\r\n", {}}}, set);
}

TEST(OvMapFileLineSetWriterTest, WithoutSetNothingStoredButLinesCounted)
{
  OvMapFileLineSetWriter nowhere(nullptr);
  nowhere.invoke("A");
  nowhere.invoke("B");

  // The same sequence into a set shows the count went on: the next parent is
  // numbered after every line written before it.
  OvMapFileLineSet set;
  OvMapFileLineSetWriter writer(&set);
  writer.setAddingChildren(true);
  // A child with no parent before it is dropped but still counted, which is why P becomes number
  // 3.
  writer.invoke("orphan1");
  writer.invoke("orphan2");
  EXPECT_TRUE(set.empty());
  writer.setAddingChildren(false);
  writer.invoke("P");
  expectSet({{3, "P", {}}}, set);
}

TEST(OvMapFileLineSetWriterTest, RepeatingTheSameModeKeepsChildNumbering)
{
  OvMapFileLineSet set;
  OvMapFileLineSetWriter writer(&set);
  writer.invoke("P");
  writer.setAddingChildren(true);
  writer.invoke("c1");
  writer.setAddingChildren(true); // no change: numbering goes on
  writer.invoke("c2");
  writer.setAddingChildren(false);
  writer.setAddingChildren(true); // switched on again: restarts at 1
  writer.invoke("c3");
  expectSet({{1, "P", {{1, "c1"}, {2, "c2"}, {1, "c3"}}}}, set);
}
