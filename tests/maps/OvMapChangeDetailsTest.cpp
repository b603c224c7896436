/*
 * Checks the record of what changed between two maps: the getters hand out pointers to line sets,
 * points and segments that the record itself holds, and the tests fill those sets in place and
 * read them back by asking again. Sets are kept per change type, deleted or added, and further
 * split by info keyword or scan type where that applies. The info tests first build grouped line
 * sets with writeInfo(), let the set difference fill the record, and flatten the outcome with
 * describe() so that whole groups compare as plain strings. Later tests cover copying, map ids and
 * the logged listing.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvMapChangeDetails.h"
#include "OvMapFileLineSetWriter.h"

namespace
{
typedef std::vector<std::string> Lines;

// Writes info lines the way a map's info writer does: a line whose first
// argument is a child keyword of its info keyword joins the line above.
OvMapFileLineSet writeInfo(OvMapChangeDetails &details, const char *keyword,
                           const Lines &arguments)
{
  // The writer keeps working on this local set through its pointer, so the set is declared first
  // and returned only after the last line has gone through.
  OvMapFileLineSet set;
  OvMapFileLineSetWriter writer(&set);
  for (const std::string &args : arguments)
  {
    OvArgumentBuilder builder;
    // Passing the text through "%s" keeps a percent sign in an argument from being read as a
    // format.
    builder.add("%s", args.c_str());
    // Must come before invoke(), because it decides where the next line goes. It is set anew on
    // each pass, so a parent line after a child starts a group again: "Route1", "_goto A",
    // "Route2" gives two groups, the first with one child.
    writer.setAddingChildren(details.isChildKeyword(keyword, &builder));
    writer.invoke((std::string(keyword) + " " + args).c_str());
  }
  return set;
}

// Flattens each group into one string, the parent text followed by "|" and the text of each child
// in order, so a lost, moved or regrouped child shows up as a plain string mismatch.
Lines describe(const OvMapFileLineSet *set)
{
  Lines out;
  for (const OvMapFileLineGroup &group : *set)
  {
    std::string text = group.getParentLine()->getLineText();
    for (const OvMapFileLine &child : *group.getChildLines())
      text += std::string("|") + child.getLineText();
    out.push_back(text);
  }
  return out;
}

// Appends a group that has a parent line and no children. The number is the one the log later
// prints after "#".
void addLine(OvMapFileLineSet *set, int num, const char *text)
{
  set->push_back(OvMapFileLineGroup(OvMapFileLine(num, text)));
}
} // namespace

// A keyword counts as a child only in relation to its info keyword: "Task" joins a RouteInfo line
// but not a TaskInfo line. Empty or null text on either side is never a child, and unlisted info
// keywords such as "CustomInfo:" have no children.
TEST(OvMapChangeDetailsTest, ChildKeywordTable)
{
  OvMapChangeDetails details;
  struct Case
  {
    const char *info;
    const char *text;
    bool child;
  } cases[] = {
      {"RouteInfo:", "_goto", true},
      {"RouteInfo:", "Task", true},
      {"RouteInfo:", "_everyAfter", true},
      {"routeinfo:", "_GOTO", true}, // keywords match without regard to case
      {"MapInfo:", "ArgDesc", true},
      {"TaskInfo:", "ArgDesc", true},
      {"SchedTaskInfo:", "ArgDesc", true},
      {"SchedInfo:", "Route", true},
      {"SchedInfo:", "SchedTask", true},
      {"TaskInfo:", "Task", false},
      {"VivazInfo:", "ArgDesc", false},
      {"CustomInfo:", "ArgDesc", false},
      {"RouteInfo:", "", false},
      {"", "_goto", false},
      {nullptr, "_goto", false},
      {"RouteInfo:", static_cast<const char *>(nullptr), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.child, details.isChildKeyword(c.info, c.text))
        << (c.info ? c.info : "null") << " " << (c.text ? c.text : "null");

  // The builder overload looks at the first argument, so "_goto" decides here and "Goal1" plays no
  // part. A builder without arguments has no first word and gives false.
  OvArgumentBuilder gotoLine;
  gotoLine.add("_goto Goal1");
  OvArgumentBuilder emptyLine;
  EXPECT_TRUE(details.isChildKeyword("RouteInfo:", &gotoLine));
  EXPECT_FALSE(details.isChildKeyword("TaskInfo:", &gotoLine));
  EXPECT_FALSE(details.isChildKeyword("RouteInfo:", &emptyLine));
  // The cast picks the builder overload; a bare nullptr would fit the text overload just as well
  // and not compile.
  EXPECT_FALSE(details.isChildKeyword("RouteInfo:", static_cast<OvArgumentBuilder *>(nullptr)));
}

// A group is compared as a unit. Route1 loses one child, so its whole group is reported on both
// sides, the old form as deleted and the new form as added. Route2 has the same parent and child
// in both sets and appears on neither side.
TEST(OvMapChangeDetailsTest, InfoLineChangesIncludeChildren)
{
  OvMapChangeDetails details;
  OvMapFileLineSet orig = writeInfo(details, "RouteInfo:",
                                    {"Route1", "_goto A", "_goto B", "Route2", "Task x"});
  OvMapFileLineSet next = writeInfo(details, "RouteInfo:",
                                    {"Route1", "_goto A", "Route2", "Task x", "Route3"});
  // The difference is written straight into the two sets held by the record, which is why the
  // checks below can fetch them again with the same keyword and change type.
  ASSERT_TRUE(OvMapFileLineSet::computeDifference(
      &orig, &next,
      details.getChangedInfoLines("RouteInfo:", OvMapChangeDetails::DELETED_LINES),
      details.getChangedInfoLines("RouteInfo:", OvMapChangeDetails::ADDED_LINES), true));

  EXPECT_EQ((Lines{"RouteInfo: Route1|RouteInfo: _goto A|RouteInfo: _goto B"}),
            describe(details.getChangedInfoLines("RouteInfo:",
                                                 OvMapChangeDetails::DELETED_LINES)));
  // Route1 returns with its remaining child although that line did not change itself; Route3 is
  // new and has no children.
  EXPECT_EQ((Lines{"RouteInfo: Route1|RouteInfo: _goto A", "RouteInfo: Route3"}),
            describe(details.getChangedInfoLines("RouteInfo:",
                                                 OvMapChangeDetails::ADDED_LINES)));
  EXPECT_EQ((std::list<std::string>{"RouteInfo:"}), details.getChangedInfoTypes());
}

// The same object edited from x 0 to x 5 is one deleted line plus one added line. Each goes into
// its own set, and filling the added supplement set leaves the deleted one empty.
TEST(OvMapChangeDetailsTest, ObjectAndSupplementSetsAreKeptPerChangeType)
{
  OvMapChangeDetails details;
  addLine(details.getChangedObjectLines(OvMapChangeDetails::DELETED_LINES), 1,
          "Vivaz: Goal 0 0 0.000000 \"\" ICON \"A\"\n");
  addLine(details.getChangedObjectLines(OvMapChangeDetails::ADDED_LINES), 1,
          "Vivaz: Goal 5 0 0.000000 \"\" ICON \"A\"\n");
  addLine(details.getChangedSupplementLines(OvMapChangeDetails::ADDED_LINES), 1,
          "OriginLatLongAlt: 1.000000 2.000000 3.000000");
  EXPECT_EQ(1u, details.getChangedObjectLines(OvMapChangeDetails::DELETED_LINES)->size());
  EXPECT_EQ(1u, details.getChangedObjectLines(OvMapChangeDetails::ADDED_LINES)->size());
  EXPECT_TRUE(details.getChangedSupplementLines(OvMapChangeDetails::DELETED_LINES)->empty());
  EXPECT_EQ(1u, details.getChangedSupplementLines(OvMapChangeDetails::ADDED_LINES)->size());

  // A change type that did not come from the two constants gives nothing.
  OvMapChangeDetails::MapLineChangeType bad =
      static_cast<OvMapChangeDetails::MapLineChangeType>(2);
  // Each getter that takes a change type has to refuse an unknown one with null, rather than use
  // it to pick a set.
  EXPECT_EQ(nullptr, details.getChangedObjectLines(bad));
  EXPECT_EQ(nullptr, details.getChangedSupplementLines(bad));
  EXPECT_EQ(nullptr, details.getChangedInfoLines("MapInfo:", bad));
  EXPECT_EQ(nullptr, details.getChangedPoints(bad, ""));
  EXPECT_EQ(nullptr, details.getChangedLineSegments(bad, ""));
  EXPECT_EQ(nullptr, details.getChangedSummaryLines(bad, ""));
}

TEST(OvMapChangeDetailsTest, InfoTypesListOnlyNonEmptySetsInKeywordOrder)
{
  OvMapChangeDetails details;
  // Asking for a set gives a usable empty one, but that alone must not make the keyword count as
  // changed.
  OvMapFileLineSet *unused = details.getChangedInfoLines("TaskInfo:", OvMapChangeDetails::ADDED_LINES);
  ASSERT_NE(nullptr, unused);
  EXPECT_TRUE(unused->empty());
  EXPECT_TRUE(details.getChangedInfoTypes().empty());

  // RouteInfo is filled before MapInfo, yet the list below starts with MapInfo, so the order comes
  // from the keywords and not from insertion. MapInfo has both deleted and added lines and is
  // still listed once.
  addLine(details.getChangedInfoLines("RouteInfo:", OvMapChangeDetails::ADDED_LINES), 3, "RouteInfo: R");
  addLine(details.getChangedInfoLines("MapInfo:", OvMapChangeDetails::DELETED_LINES), 1, "MapInfo: M");
  addLine(details.getChangedInfoLines("MapInfo:", OvMapChangeDetails::ADDED_LINES), 1, "MapInfo: N");
  // The same keyword in another case is the same set.
  EXPECT_EQ(details.getChangedInfoLines("MapInfo:", OvMapChangeDetails::ADDED_LINES),
            details.getChangedInfoLines("MAPINFO:", OvMapChangeDetails::ADDED_LINES));
  EXPECT_EQ((std::list<std::string>{"MapInfo:", "RouteInfo:"}), details.getChangedInfoTypes());
  EXPECT_EQ(nullptr, details.getChangedInfoLines(nullptr, OvMapChangeDetails::ADDED_LINES));
}

// Null and "" are different requests. Null gives the summary record, which does not appear among
// the scan types, while "" names a scan type of its own and is listed.
TEST(OvMapChangeDetailsTest, ScanRecords)
{
  OvMapChangeDetails details;
  {
    LogCapture capture(OvLog::Verbose);
    OvMapChangeDetails::ScanChanges *summary = details.getScanChangeDetails(nullptr);
    ASSERT_NE(nullptr, summary);
    EXPECT_EQ(summary, details.getScanChangeDetails(nullptr));
    EXPECT_TRUE(details.getScanTypes().empty());

    OvMapChangeDetails::ScanChanges *main = details.getScanChangeDetails("");
    EXPECT_NE(summary, main);
    EXPECT_EQ(main, details.getScanChangeDetails(""));
    // Two lookups of "" produced one message, so only the first added the type; the second found
    // the existing record.
    EXPECT_EQ(1u, capture.count("OvMapChangeDetails::getScanChangeDetails() adding empty scan type"));
  }
  OvMapChangeDetails::ScanChanges *sonar = details.getScanChangeDetails("Sonar");
  // Scan types match without regard to case. The list keeps the spelling used first, "Sonar", and
  // gains no second entry for "SONAR".
  EXPECT_EQ(sonar, details.getScanChangeDetails("SONAR"));
  EXPECT_EQ((Lines{"", "Sonar"}),
            Lines(details.getScanTypes().begin(), details.getScanTypes().end()));

  // These lines write through the getters, and the checks read through the pointer fetched
  // earlier. Both must reach the same record, so the pointer has to stay good while the record is
  // being filled.
  details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "Sonar")->push_back(OvPose(1, 2));
  details.getChangedLineSegments(OvMapChangeDetails::DELETED_LINES, "Sonar")
      ->push_back(OvLineSegment(0, 0, 1, 1));
  addLine(details.getChangedSummaryLines(OvMapChangeDetails::ADDED_LINES, "Sonar"), 2,
          "SonarNumPoints: 1");
  EXPECT_EQ(1u, sonar->myChangedPoints[OvMapChangeDetails::ADDED_LINES].size());
  EXPECT_TRUE(sonar->myChangedPoints[OvMapChangeDetails::DELETED_LINES].empty());
  EXPECT_EQ(1u, sonar->myChangedLineSegments[OvMapChangeDetails::DELETED_LINES].size());
  EXPECT_EQ(1u, sonar->myChangedSummaryLines[OvMapChangeDetails::ADDED_LINES].size());
  EXPECT_TRUE(details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "")->empty());
}

// Covers the copy constructor and assignment with one of several kinds of content present: a named
// scan, the summary record, info lines, object lines and a map id.
TEST(OvMapChangeDetailsTest, CopiesAreDeepAndIndependent)
{
  OvMapChangeDetails details;
  details.setOrigMapId(OvMapId("robot", "a.map", nullptr, 0, 1, 2));
  details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "Laser")->push_back(OvPose(1, 1));
  details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, nullptr)->push_back(OvPose(2, 2));
  addLine(details.getChangedInfoLines("MapInfo:", OvMapChangeDetails::ADDED_LINES), 1, "MapInfo: a");
  addLine(details.getChangedObjectLines(OvMapChangeDetails::DELETED_LINES), 1, "Vivaz: x");

  OvMapChangeDetails copy(details);
  OvMapChangeDetails assigned;
  // Gives the target content of its own first. Assignment must replace it, not merge with it, so
  // "Old" may not show up among the scan types afterwards.
  assigned.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "Old")->push_back(OvPose());
  assigned = details;

  // Changing the original afterwards leaves both copies alone.
  details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "Laser")->push_back(OvPose(3, 3));
  details.getChangedInfoLines("MapInfo:", OvMapChangeDetails::ADDED_LINES)->clear();

  for (OvMapChangeDetails *c : {&copy, &assigned})
  {
    EXPECT_EQ((Lines{"Laser"}), Lines(c->getScanTypes().begin(), c->getScanTypes().end()));
    EXPECT_EQ(1u, c->getChangedPoints(OvMapChangeDetails::ADDED_LINES, "Laser")->size());
    // Different addresses show that the copy has its own scan record. A shared one would also have
    // shown two points above, since the original got a second point after the copying.
    EXPECT_NE(details.getScanChangeDetails("Laser"), c->getScanChangeDetails("Laser"));
    EXPECT_EQ(1u, c->getChangedPoints(OvMapChangeDetails::ADDED_LINES, nullptr)->size());
    EXPECT_EQ(1u, c->getChangedInfoLines("MapInfo:", OvMapChangeDetails::ADDED_LINES)->size());
    EXPECT_EQ(1u, c->getChangedObjectLines(OvMapChangeDetails::DELETED_LINES)->size());
    OvMapId id;
    ASSERT_TRUE(c->getOrigMapId(&id));
    EXPECT_STREQ("a.map", id.getFileName());
    // The child keyword table and the lock have to work in a copy as well, not just the change
    // sets.
    EXPECT_TRUE(c->isChildKeyword("RouteInfo:", "_goto"));
    EXPECT_EQ(0, c->lockChanges());
    EXPECT_EQ(0, c->unlockChanges());
  }
  // Assigning an object to itself keeps what it holds.
  OvMapChangeDetails &self = assigned;
  // An assignment that cleared its target before reading the source would lose the "Laser" scan
  // here.
  assigned = self;
  EXPECT_EQ(1u, assigned.getScanTypes().size());
}

TEST(OvMapChangeDetailsTest, MapIdsAreCopiedAndLogged)
{
  OvMapChangeDetails details;
  OvMapId id;
  EXPECT_FALSE(details.getOrigMapId(nullptr));
  EXPECT_FALSE(details.getNewMapId(nullptr));
  // An id that was never set can still be fetched: the call succeeds and gives an empty id. Only a
  // null destination makes it fail.
  ASSERT_TRUE(details.getNewMapId(&id));
  EXPECT_TRUE(id.isEmpty());

  LogCapture capture(OvLog::Normal);
  details.setOrigMapId(OvMapId("", "old.map", nullptr, 0, 1, -1));
  details.setNewMapId(OvMapId("", "new.map", nullptr, 0, 2, -1));
  EXPECT_TRUE(capture.contains("OvMapChangeDetails::setOrigMapId map old.map"));
  EXPECT_TRUE(capture.contains("OvMapChangeDetails::setNewMapId map new.map"));
  ASSERT_TRUE(details.getOrigMapId(&id));
  EXPECT_STREQ("old.map", id.getFileName());
  ASSERT_TRUE(details.getNewMapId(&id));
  // The same id variable is filled again by each call; the size 2 belongs to new.map, so nothing
  // is left from old.map, whose size was 1.
  EXPECT_EQ(2, id.getFileSize());
}

// Within a change type the order is fixed by kind: scan counts and summary lines, supplement,
// objects, info lines. The added lines carry the numbers 7, 3 and 5 in the order of filling but
// are logged as 3, 7 and 5. Kinds without lines get no heading, whereas the counts of the scan
// appear even when they are 0.
TEST(OvMapChangeDetailsTest, LogListsEveryKindPerChangeType)
{
  OvMapChangeDetails details;
  details.getChangedPoints(OvMapChangeDetails::DELETED_LINES, "")->push_back(OvPose(1, 1));
  addLine(details.getChangedSummaryLines(OvMapChangeDetails::DELETED_LINES, ""), 2, "NumPoints: 1");
  addLine(details.getChangedObjectLines(OvMapChangeDetails::ADDED_LINES), 7, "Vivaz: o");
  addLine(details.getChangedSupplementLines(OvMapChangeDetails::ADDED_LINES), 3, "OriginLatLongAlt: s");
  addLine(details.getChangedInfoLines("MapInfo:", OvMapChangeDetails::ADDED_LINES), 5, "MapInfo: m");

  LogCapture capture(OvLog::Normal);
  details.log();
  Lines expected = {"",
                    "---- DELETED MAP LINES --------------",
                    " Point Count:  1",
                    " Line Segment Count:  0",
                    "",
                    " Summary Lines",
                    "#2   : NumPoints: 1",
                    "---- ADDED MAP LINES ----------------",
                    " Point Count:  0",
                    " Line Segment Count:  0",
                    "",
                    "Map Supplement Lines",
                    "#3   : OriginLatLongAlt: s",
                    "Map Object Lines",
                    "#7   : Vivaz: o",
                    "      ",
                    "#5   : MapInfo: m"};
  // Compares the complete output, so an extra, missing or reordered line fails, blank lines
  // included.
  EXPECT_EQ(expected, capture.lines());
}
