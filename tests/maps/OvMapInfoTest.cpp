/*
 * Checks how OvMapInfo stores info lines by type and gives them back as text. Lines go in through
 * an OvFileParser, with parseLines registering the handlers before feeding text, or through
 * setInfo with a list of argument builders. They come out through written, whose result shows
 * order, prefix and line ending at once. Where a change has to be reported, an OvMapChangeDetails
 * is passed along and its added and deleted lines are read afterwards. Tests for refusals create a
 * LogCapture before the call that should log.
 */
#include "OvMapInfo.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MapPartsTestSupport.h"
#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvMapChangeDetails.h"

using mapparts_test::LineCollector;
using mapparts_test::parentTexts;
using mapparts_test::parseText;

namespace {

typedef std::vector<std::string> Lines;

// The line ending is part of each collected string, so expected values must spell it out, as in
// "TaskInfo: a\n".
Lines written(OvMapInfo *info, const char *eol = "\n")
{
  LineCollector sink;
  info->writeInfoToFunctor(&sink, eol);
  return sink.myLines;
}

// Each call brings its own parser, so the same info can be filled repeatedly without its keywords
// being refused as duplicates. A failed ASSERT leaves just this helper; the calling test carries
// on.
void parseLines(OvMapInfo *info, const Lines &lines)
{
  OvFileParser parser;
  ASSERT_TRUE(info->addToFileParser(&parser));
  for (const std::string &line : lines)
    ASSERT_TRUE(parseText(&parser, line)) << line;
}

// A list of lines made from texts; the caller deletes them.
std::list<OvArgumentBuilder *> makeLines(const Lines &texts)
{
  std::list<OvArgumentBuilder *> lines;
  for (const std::string &text : texts)
  {
    OvArgumentBuilder *line = new OvArgumentBuilder;
    // The text goes in as an argument to "%s", so a percent sign in it is not taken as a format.
    line->add("%s", text.c_str());
    lines.push_back(line);
  }
  return lines;
}

// Clearing the list after the deletes leaves no dangling pointers behind. A null entry does no
// harm, since deleting null does nothing.
void deleteLines(std::list<OvArgumentBuilder *> *lines)
{
  for (OvArgumentBuilder *line : *lines)
    delete line;
  lines->clear();
}

// Flattens the children of all groups in order, so the result no longer tells which parent a child
// had; parentTexts is used alongside it for that.
std::vector<std::string> childTexts(const OvMapFileLineSet *lineSet)
{
  std::vector<std::string> texts;
  for (const OvMapFileLineGroup &group : *lineSet)
    for (const OvMapFileLine &child : *group.getChildLines())
      texts.push_back(child.getLineText());
  return texts;
}

} // namespace

TEST(OvMapInfoTest, HoldsAllEightTypesInWritingOrder)
{
  OvMapInfo info;
  EXPECT_EQ(info.getInfoCount(), 8);
  // The order of names differs from the order of type numbers: VivazInfo is type 6 but comes
  // first, and the others follow alphabetically.
  const std::list<std::string> names = info.getInfoNames();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            Lines({"VivazInfo:", "CustomInfo:", "MapInfo:", "MetaInfo:",
                   "RouteInfo:", "SchedInfo:", "SchedTaskInfo:",
                   "TaskInfo:"}));
  for (int type = 0; type < 8; ++type)
  {
    ASSERT_NE(info.getInfoName(type), nullptr);
    EXPECT_NE(info.getInfo(type), nullptr);
  }
  EXPECT_STREQ(info.getInfoName(6), "VivazInfo:");
  // Valid types run from 0 to 7, so 8 and -1 probe both ends and must give null.
  EXPECT_EQ(info.getInfoName(8), nullptr);
  EXPECT_EQ(info.getInfoName(-1), nullptr);
  EXPECT_EQ(info.getInfo(8), nullptr);
  EXPECT_EQ(info.getInfo("NotInfo:"), nullptr);
  EXPECT_EQ(info.getInfo(""), nullptr);
  EXPECT_EQ(info.getInfo(static_cast<const char *>(nullptr)), nullptr);
  // Names are matched without regard to case, and both calls must return the very same list.
  EXPECT_EQ(info.getMapInfo(), info.getInfo("mapinfo:"));
}

TEST(OvMapInfoTest, LinesAreWrittenVivazFirstThenByName)
{
  OvMapInfo info;
  // The two TaskInfo lines are read with others around them, yet are written together and in the
  // order they were read.
  parseLines(&info, {"TaskInfo: Name=t1", "VivazInfo: Args here",
                     "MapInfo: ArgDesc x", "TaskInfo: Name=t2"});
  EXPECT_EQ(written(&info),
            Lines({"VivazInfo: Args here\n", "MapInfo: ArgDesc x\n",
                   "TaskInfo: Name=t1\n", "TaskInfo: Name=t2\n"}));
}

TEST(OvMapInfoTest, PrefixedInfoReadsAndWritesPrefixedKeywords)
{
  // A null name array with count 0 selects the full default set of types, here with "_" before
  // each keyword.
  OvMapInfo inactive(nullptr, 0, "_");
  EXPECT_STREQ(inactive.getKeywordPrefix(), "_");
  OvFileParser parser;
  ASSERT_TRUE(inactive.addToFileParser(&parser));
  // The keyword is matched in lower case, but the output below uses the stored spelling,
  // "_RouteInfo:".
  EXPECT_TRUE(parseText(&parser, "_routeinfo: R1 stuff"));
  // The unprefixed keyword belongs to the active info: no handler here.
  EXPECT_TRUE(parseText(&parser, "RouteInfo: R2"));
  EXPECT_EQ(inactive.getInfo("RouteInfo:")->size(), 1u);
  EXPECT_EQ(written(&inactive, "\r\n"), Lines({"_RouteInfo: R1 stuff\r\n"}));

  // The same keywords cannot be registered twice.
  OvMapInfo again(nullptr, 0, "_");
  LogCapture capture;
  EXPECT_FALSE(again.addToFileParser(&parser));
  EXPECT_TRUE(capture.contains(
      "OvMapInfo::addToFileParser: could not add handler for _VivazInfo: type 6"));
}

TEST(OvMapInfoTest, InfoBuiltFromNamesHoldsOnlyThoseTypes)
{
  const char *names[] = {"MapInfo:", "", nullptr};
  OvMapInfo info(names, 3);
  EXPECT_EQ(info.getInfoCount(), 1);
  // The type table still knows all eight numbers.
  EXPECT_NE(info.getInfo(0), nullptr);
  // The list holds one type because the empty and null names are skipped. Type 2 therefore has no
  // list, although its name can still be looked up.
  EXPECT_EQ(info.getInfo(2), nullptr);
  EXPECT_STREQ(info.getInfoName(2), "TaskInfo:");

  OvFileParser parser;
  ASSERT_TRUE(info.addToFileParser(&parser));
  LogCapture capture;
  EXPECT_FALSE(info.addToFileParser(&parser));
  EXPECT_TRUE(capture.contains(
      "OvMapInfo::addToFileParser: could not add handler for MapInfo: type -1"));
}

TEST(OvMapInfoTest, HandleInfoJoinsQuotedWordsAndKeepsTheQuotes)
{
  OvMapInfo info;
  // The parser input has four words after the keyword; joining the two quoted ones leaves three
  // arguments, with the quotes kept in argument 1.
  parseLines(&info, {"MapInfo: GoalType \"two words\" 3"});
  std::list<OvArgumentBuilder *> *lines = info.getInfo("MapInfo:");
  ASSERT_EQ(lines->size(), 1u);
  ASSERT_EQ(lines->front()->getArgc(), 3u);
  EXPECT_STREQ(lines->front()->getArg(1), "\"two words\"");
  EXPECT_EQ(written(&info), Lines({"MapInfo: GoalType \"two words\" 3\n"}));
}

TEST(OvMapInfoTest, HandleInfoRefusesAKeywordItDoesNotHold)
{
  LogCapture capture;
  OvMapInfo info;
  OvArgumentBuilder arg;
  arg.add("whatever");
  // handleInfo takes the keyword from the extra string, not from the arguments.
  arg.setExtraString("bogus:");
  EXPECT_FALSE(info.handleInfo(&arg));
  EXPECT_TRUE(capture.contains("OvMapInfo::handleInfo cannot process bogus:"));
  EXPECT_FALSE(info.handleInfo(nullptr));
  EXPECT_TRUE(written(&info).empty());
}

TEST(OvMapInfoTest, SetInfoWithItsOwnListIsRefused)
{
  OvMapInfo info;
  parseLines(&info, {"TaskInfo: a", "TaskInfo: b"});
  LogCapture capture;
  OvMapChangeDetails details;
  // The list passed in is the one that would be replaced. The refusal has to come before any
  // change, so both lines survive and no change is recorded.
  EXPECT_FALSE(info.setInfo("TaskInfo:", info.getInfo("TaskInfo:"), &details));
  EXPECT_TRUE(capture.contains("OvMapInfo::setInfo() cannot set to original list"));
  EXPECT_EQ(written(&info), Lines({"TaskInfo: a\n", "TaskInfo: b\n"}));
  EXPECT_TRUE(details.getChangedInfoTypes().empty());
}

TEST(OvMapInfoTest, SetInfoCopiesTheGivenLines)
{
  OvMapInfo info;
  std::list<OvArgumentBuilder *> lines = makeLines({"one", "two 2"});
  // The null entry must be skipped: two lines are written from a list of three.
  lines.push_back(nullptr);
  EXPECT_TRUE(info.setInfo(2, &lines));
  // The source lines are deleted before the info is written, so the info must hold copies of its
  // own.
  deleteLines(&lines);
  EXPECT_EQ(written(&info), Lines({"TaskInfo: one\n", "TaskInfo: two 2\n"}));

  std::list<OvArgumentBuilder *> mapLines = makeLines({"ArgDesc x"});
  EXPECT_TRUE(info.setMapInfo(&mapLines));
  EXPECT_FALSE(info.setInfo("NotInfo:", &mapLines));
  EXPECT_FALSE(info.setInfo(8, &mapLines));
  deleteLines(&mapLines);
  EXPECT_EQ(info.getMapInfo()->size(), 1u);
}

TEST(OvMapInfoTest, SetInfoWithNullListRecordsEveryOldLineAsDeleted)
{
  OvMapInfo inactive(nullptr, 0, "_");
  parseLines(&inactive, {"_TaskInfo: a", "_TaskInfo: b"});
  OvMapChangeDetails details;
  // A null list empties the type just as an empty list would, and the lower-case name still files
  // the changes under "TaskInfo:".
  EXPECT_TRUE(inactive.setInfo("taskinfo:", nullptr, &details));
  EXPECT_TRUE(inactive.getInfo("TaskInfo:")->empty());
  // Stored under the info name, without the keyword prefix.
  EXPECT_EQ(parentTexts(details.getChangedInfoLines(
                "TaskInfo:", OvMapChangeDetails::DELETED_LINES)),
            Lines({"_TaskInfo: a", "_TaskInfo: b"}));
  EXPECT_TRUE(details.getChangedInfoLines("TaskInfo:",
                                          OvMapChangeDetails::ADDED_LINES)
                  ->empty());
}

TEST(OvMapInfoTest, ChangedChildLineReportsItsWholeParent)
{
  OvMapInfo info;
  // A line whose text starts with "_" is a child of the line before it, so Patrol stay owns _goto
  // A and _goto B.
  parseLines(&info, {"RouteInfo: Patrol stay", "RouteInfo: _goto A",
                     "RouteInfo: _goto B", "RouteInfo: Other"});
  std::list<OvArgumentBuilder *> lines =
      makeLines({"Patrol stay", "_goto A", "Other"});
  OvMapChangeDetails details;
  // Dropping _goto B changes the group, so the old parent with both children is reported as
  // deleted and the new parent with _goto A as added. Other is unchanged and appears in neither
  // set.
  EXPECT_TRUE(info.setInfo("RouteInfo:", &lines, &details));
  deleteLines(&lines);

  const OvMapFileLineSet *deleted = details.getChangedInfoLines(
      "RouteInfo:", OvMapChangeDetails::DELETED_LINES);
  const OvMapFileLineSet *added = details.getChangedInfoLines(
      "RouteInfo:", OvMapChangeDetails::ADDED_LINES);
  EXPECT_EQ(parentTexts(deleted), Lines({"RouteInfo: Patrol stay"}));
  EXPECT_EQ(childTexts(deleted),
            Lines({"RouteInfo: _goto A", "RouteInfo: _goto B"}));
  EXPECT_EQ(parentTexts(added), Lines({"RouteInfo: Patrol stay"}));
  EXPECT_EQ(childTexts(added), Lines({"RouteInfo: _goto A"}));
}

TEST(OvMapInfoTest, CopiesAreDeepAndReadIntoThemselves)
{
  OvMapInfo info(nullptr, 0, "_");
  parseLines(&info, {"_MapInfo: a"});

  OvMapInfo copy(info);
  EXPECT_EQ(copy.getInfoCount(), 8);
  EXPECT_STREQ(copy.getKeywordPrefix(), "_");
  ASSERT_EQ(copy.getMapInfo()->size(), 1u);
  EXPECT_NE(copy.getMapInfo()->front(), info.getMapInfo()->front());
  // Lines parsed for the copy must land in the copy: it grows to two lines while the source stays
  // at one.
  parseLines(&copy, {"_MapInfo: b"});
  EXPECT_EQ(copy.getMapInfo()->size(), 2u);
  EXPECT_EQ(info.getMapInfo()->size(), 1u);

  const char *names[] = {"TaskInfo:"};
  // Starts with one type and no prefix, so the assignment has to replace the set of types and the
  // prefix as well as the lines.
  OvMapInfo assigned(names, 1);
  assigned = copy;
  EXPECT_EQ(assigned.getInfoCount(), 8);
  EXPECT_EQ(written(&assigned), Lines({"_MapInfo: a\n", "_MapInfo: b\n"}));
  parseLines(&assigned, {"_TaskInfo: t"});
  EXPECT_TRUE(copy.getInfo("TaskInfo:")->empty());

  // Clearing drops the lines but keeps the eight types.
  assigned.clear();
  EXPECT_EQ(assigned.getInfoCount(), 8);
  EXPECT_TRUE(written(&assigned).empty());
}

TEST(OvMapInfoTest, RemovedHandlersTakeNoMoreLines)
{
  OvMapInfo info;
  OvFileParser parser;
  ASSERT_TRUE(info.addToFileParser(&parser));
  EXPECT_TRUE(info.remFromFileParser(&parser));
  // A line without a handler still parses successfully, so the empty list is what proves the
  // removal.
  EXPECT_TRUE(parseText(&parser, "MapInfo: a"));
  EXPECT_TRUE(info.getMapInfo()->empty());
  // Removal frees the keywords, so the same parser accepts them again.
  EXPECT_TRUE(info.addToFileParser(&parser));
  EXPECT_FALSE(info.addToFileParser(nullptr));
  EXPECT_FALSE(info.remFromFileParser(nullptr));
}
