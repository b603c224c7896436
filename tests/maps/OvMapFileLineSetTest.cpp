/*
 * Compares, searches and logs sets of numbered map file lines. Input sets are built from plain
 * string lists through an OvMapFileLineSetWriter, and results are flattened back into strings such
 * as "1:R|1:x|2:y", a parent followed by its children, so that expectations can be written as
 * literals. Comparing takes two such sets and fills two more, one with what went away and one with
 * what came in. Lookups and log output are checked through a LogCapture, which is cleared between
 * steps because it keeps collecting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvMapFileLineSet.h"
#include "OvMapFileLineSetWriter.h"

namespace
{
// A line set as the writer builds it: a line starting with "  " is a child
// of the line above it (written without the indent); an empty text only
// advances the line number.
OvMapFileLineSet makeSet(const std::vector<std::string> &lines)
{
  OvMapFileLineSet set;
  OvMapFileLineSetWriter writer(&set);
  for (const std::string &line : lines)
  {
    // compare() clips the range to the string, so an empty line gives false and puts the writer
    // back into parent mode.
    bool child = line.compare(0, 2, "  ") == 0;
    // The mode may be set again for each line: child numbering restarts only when the mode really
    // changes, so two children in a row get 1 and 2.
    writer.setAddingChildren(child);
    if (line.empty())
      writer.invoke(nullptr);
    else
      writer.invoke(child ? line.substr(2).c_str() : line.c_str());
  }
  return set;
}

std::vector<std::string> describe(const OvMapFileLineSet &set)
{
  std::vector<std::string> out;
  for (const OvMapFileLineGroup &group : set)
  {
    std::string text = std::to_string(group.getParentLine()->getLineNum()) +
                       ":" + group.getParentLine()->getLineText();
    for (const OvMapFileLine &child : *group.getChildLines())
      text += "|" + std::to_string(child.getLineNum()) + ":" +
              child.getLineText();
    out.push_back(text);
  }
  return out;
}

typedef std::vector<std::string> Lines;
} // namespace

// Groups are matched by text, not by line number, and equal groups are paired one to one: with
// "Goal 1" twice in the old set and once in the new one, the second copy is reported as "2:Goal
// 1". A changed group appears in both outputs.
TEST(OvMapFileLineSetTest, DifferenceCases)
{
  struct Case
  {
    const char *what;
    Lines orig;
    Lines next;
    // When false, groups with equal parents count as the same even if their children differ.
    bool checkChildren;
    Lines deleted;
    Lines added;
  } cases[] = {
      {"identical groups at other line numbers", {"A", "B"}, {"", "", "B", "A"}, true, {}, {}},
      {"changed parent is a deletion plus an addition",
       {"A", "B", "C"}, {"A", "B2", "C"}, false, {"2:B"}, {"2:B2"}},
      {"dropped child, children compared",
       {"RouteInfo: R", "  _goto A", "  _goto B"}, {"RouteInfo: R", "  _goto A"}, true,
       {"1:RouteInfo: R|1:_goto A|2:_goto B"}, {"1:RouteInfo: R|1:_goto A"}},
      {"dropped child, children not compared",
       {"RouteInfo: R", "  _goto A", "  _goto B"}, {"RouteInfo: R", "  _goto A"}, false, {}, {}},
      {"children reordered",
       {"R", "  x", "  y"}, {"R", "  y", "  x"}, true,
       {"1:R|1:x|2:y"}, {"1:R|1:y|2:x"}},
      {"outputs sorted by parent number, not text",
       {"z", "y", "x"}, {"a", "b", "c"}, false,
       {"1:z", "2:y", "3:x"}, {"1:a", "2:b", "3:c"}},
      {"one of two equal groups removed",
       {"Goal 1", "Goal 1", "Goal 2"}, {"Goal 1", "Goal 2"}, false, {"2:Goal 1"}, {}},
      {"everything removed", {"A", "  a", "B"}, {}, true, {"1:A|1:a", "3:B"}, {}},
      {"everything added", {}, {"A"}, true, {}, {"1:A"}},
  };
  for (const Case &c : cases)
  {
    OvMapFileLineSet orig = makeSet(c.orig);
    OvMapFileLineSet next = makeSet(c.next);
    // Fresh for each case, since computeDifference adds to what its outputs already hold.
    OvMapFileLineSet deleted;
    OvMapFileLineSet added;
    ASSERT_TRUE(OvMapFileLineSet::computeDifference(&orig, &next, &deleted,
                                                    &added, c.checkChildren))
        << c.what;
    EXPECT_EQ(c.deleted, describe(deleted)) << c.what;
    EXPECT_EQ(c.added, describe(added)) << c.what;
  }
}

// The two inputs are reordered in place, so a caller that needs them in file order must take that
// order before the call.
TEST(OvMapFileLineSetTest, DifferenceAppendsAndSortsInputsByText)
{
  OvMapFileLineSet orig = makeSet({"b", "a"});
  OvMapFileLineSet next = makeSet({"c"});
  // Four empty lines push the number of "earlier" to 5, which sorts it behind the new entries 1
  // and 2.
  OvMapFileLineSet deleted = makeSet({"", "", "", "", "earlier"});
  OvMapFileLineSet added;
  ASSERT_TRUE(OvMapFileLineSet::computeDifference(&orig, &next, &deleted, &added));
  EXPECT_EQ((Lines{"1:b", "2:a", "5:earlier"}), describe(deleted));
  EXPECT_EQ((Lines{"1:c"}), describe(added));
  EXPECT_EQ((Lines{"2:a", "1:b"}), describe(orig));
}

// An empty set is a valid input; it is a null pointer that makes the call return false, with the
// outputs left alone.
TEST(OvMapFileLineSetTest, DifferenceRefusesMissingSets)
{
  OvMapFileLineSet a = makeSet({"x"});
  OvMapFileLineSet b;
  OvMapFileLineSet out;
  EXPECT_FALSE(OvMapFileLineSet::computeDifference(&a, &b, nullptr, &out));
  EXPECT_FALSE(OvMapFileLineSet::computeDifference(&a, &b, &out, nullptr));
  EXPECT_FALSE(OvMapFileLineSet::computeDifference(nullptr, &b, &out, &out));
  EXPECT_FALSE(OvMapFileLineSet::computeDifference(&a, nullptr, &out, &out));
  EXPECT_TRUE(out.empty());
}

TEST(OvMapFileLineSetTest, FindGroupByNumberReportsTextMismatch)
{
  OvMapFileLineSet set = makeSet({"first", "second", "  child", "third"});
  LogCapture capture(OvLog::Normal);

  OvMapFileLineSet::iterator it = set.findGroup(OvMapFileLine(2, "second"));
  ASSERT_NE(set.end(), it);
  EXPECT_STREQ("second", it->getParentLine()->getLineText());
  EXPECT_EQ((Lines{"Found #2 : second"}), capture.lines());

  capture.clear();
  it = set.findGroup(OvMapFileLine(4, "other"));
  ASSERT_NE(set.end(), it);
  EXPECT_STREQ("third", it->getParentLine()->getLineText());
  EXPECT_EQ((Lines{"Line #4 text does not match:", "\"third\"", "\"other\"",
                   "Found #4 : other"}),
            capture.lines());

  capture.clear();
  // Number 3 went to a child, which its group stores as number 1, and the search looks at parent
  // lines alone.
  EXPECT_EQ(set.end(), set.findGroup(OvMapFileLine(3, "child")));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(OvMapFileLineSetTest, LogShowsGroupsAndCutsLongSets)
{
  OvMapFileLineSet set = makeSet({"P", "  c"});
  LogCapture capture(OvLog::Normal);
  set.log("Title");
  EXPECT_EQ((Lines{"Title", "#1   : P", "     #1   : c"}), capture.lines());

  capture.clear();
  set.log(nullptr);
  EXPECT_EQ((Lines{"#1   : P", "     #1   : c"}), capture.lines());

  Lines many;
  for (int i = 0; i < 101; i++)
    many.push_back("L" + std::to_string(i));
  OvMapFileLineSet big = makeSet(many);
  capture.clear();
  big.log("Big");
  Lines lines = capture.lines();
  // One title, 100 groups and two closing lines. Fatal, because the indexes below rely on this
  // size.
  ASSERT_EQ(1u + 100u + 2u, lines.size());
  EXPECT_EQ("#100 : L99", lines[100]);
  EXPECT_EQ("..... (cont.)", lines[101]);
  EXPECT_EQ("Size = 101", lines[102]);

  // Exactly 100 groups: no continuation lines.
  many.pop_back();
  OvMapFileLineSet hundred = makeSet(many);
  capture.clear();
  hundred.log(nullptr);
  EXPECT_EQ(100u, capture.lines().size());
}
