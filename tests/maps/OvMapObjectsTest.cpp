/*
 * Drives a list of map objects through its whole round: lines are parsed into objects, the list is
 * searched or replaced, and the result is written out as lines again. The fixture ties one list to
 * one parser, so read() fills the list and written() shows its present order without sorting it.
 * Sorting happens when the list is asked for, which makes the order of calls matter in several
 * tests. Replacing the list also fills a record of deleted and added lines, and texts that a line
 * could not carry are altered so that they read back the same.
 */
#include "OvMapObjects.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MapPartsTestSupport.h"
#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvMapChangeDetails.h"
#include "OvMapObject.h"

using mapparts_test::LineCollector;
using mapparts_test::parentTexts;
using mapparts_test::parseText;

namespace {

typedef std::vector<std::string> Lines;

// An object list with its own parser, filled the way the map reader fills it.
class OvMapObjectsTest : public ::testing::Test
{
protected:
  // A fatal failure here keeps the test body from running, so no test works with a parser that
  // lacks the handlers.
  void SetUp() override { ASSERT_TRUE(myObjects.addToFileParser(&myParser)); }

  bool read(const std::string &line) { return parseText(&myParser, line); }

  Lines written()
  {
    // The writer passes on the line end it is given, so the expected lines in these tests end in a
    // newline.
    LineCollector sink;
    myObjects.writeObjectListToFunctor(&sink, "\n");
    return sink.myLines;
  }

  // Members are destroyed in reverse order, so the parser goes before the list that registered
  // with it.
  OvMapObjects myObjects;
  OvFileParser myParser;
};

// The caller owns the object returned.
OvMapObject *makeGoal(const char *name, double x, double y,
                      const char *type = "Goal")
{
  return new OvMapObject(type, OvPose(x, y, 0), "", "ICON", name, false,
                         OvPose(), OvPose());
}

std::vector<std::string> namesOf(const std::list<OvMapObject *> &objects)
{
  std::vector<std::string> names;
  for (const OvMapObject *object : objects)
    names.push_back(object->getName());
  return names;
}

} // namespace

// --- Object lines ---------------------------------------------------------------

TEST_F(OvMapObjectsTest, ObjectLineWithQuotedWordsReadsAsOneObject)
{
  // Quotes join words into one argument: the text after the keyword has nine words split at
  // blanks, but seven arguments.
  ASSERT_TRUE(read("Vivaz: Goal 1000 2000 90 \"two words\" ICON \"Goal One\""));
  std::list<OvMapObject *> *objects = myObjects.getMapObjects();
  ASSERT_EQ(objects->size(), 1u);
  const OvMapObject *object = objects->front();
  EXPECT_STREQ(object->getType(), "Goal");
  EXPECT_DOUBLE_EQ(object->getPose().getX(), 1000);
  EXPECT_DOUBLE_EQ(object->getPose().getY(), 2000);
  EXPECT_DOUBLE_EQ(object->getPose().getTh(), 90);
  EXPECT_STREQ(object->getDescription(), "two words");
  EXPECT_STREQ(object->getIconName(), "ICON");
  EXPECT_STREQ(object->getName(), "Goal One");
  EXPECT_FALSE(object->hasFromTo());

  // The written line reads back as the same object.
  EXPECT_EQ(written(),
            Lines({"Vivaz: Goal 1000 2000 90.000000 \"two words\" ICON "
                   "\"Goal One\"\n"}));
}

TEST_F(OvMapObjectsTest, ArgumentCountDecidesExtentAndDescription)
{
  // Counted from 0, arguments 0 to 6 are type, x, y, heading, description, icon and name. With
  // eight or nine arguments, number 7 takes the place of the description and a further one is
  // ignored. With eleven, numbers 7 to 10 are the corners of the extent.
  struct Case
  {
    const char *args;
    const char *description;
    bool hasFromTo;
  };
  const Case cases[] = {
      {"Goal 1 2 3 \"desc\" ICON \"name\"", "desc", false},
      // An eighth argument replaces the description.
      {"Goal 1 2 3 \"desc\" ICON \"name\" \"other text\"", "other text", false},
      {"Goal 1 2 3 \"desc\" ICON \"name\" extra more", "extra", false},
      // Eleven: the extent, and no replacement.
      {"Area 0 0 45 \"desc\" ICON \"name\" -100 -200 300 400", "desc", true},
      // Twelve: argument 11 replaces the description.
      {"Area 0 0 45 \"desc\" ICON \"name\" -100 -200 300 400 \"over\"", "over",
       true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.args);
    OvArgumentBuilder arg;
    arg.add("%s", c.args);
    // The object belongs to the caller, which is why each round ends with a delete.
    OvMapObject *object = OvMapObject::createMapObject(&arg);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->getDescription(), c.description);
    EXPECT_STREQ(object->getName(), "name");
    EXPECT_EQ(object->hasFromTo(), c.hasFromTo);
    if (c.hasFromTo)
    {
      EXPECT_DOUBLE_EQ(object->getFromPose().getX(), -100);
      EXPECT_DOUBLE_EQ(object->getFromPose().getY(), -200);
      EXPECT_DOUBLE_EQ(object->getToPose().getX(), 300);
      EXPECT_DOUBLE_EQ(object->getToPose().getY(), 400);
    }
    delete object;
  }
}

TEST_F(OvMapObjectsTest, ShortOrBadObjectLinesAreRefused)
{
  struct Case
  {
    const char *line;
    const char *message; // null: refused without a message of its own
  };
  // The count that matters is the one after joining quotes: Goal 1 2 3 "a b" ICON splits into
  // seven words but makes six arguments, one short of the name. The last three cases have enough
  // arguments but one that is not a number, in the pose or in the extent.
  const Case cases[] = {
      {"Vivaz: Goal 1 2 3 \"\" ICON",
       "OvMapObject: 'Vivaz:' insufficient arguments 'Goal 1 2 3 \"\" ICON'"},
      // Seven or more words as split, fewer once the quotes are joined: the
      // icon and name would lie past the last argument.
      {"Vivaz: Goal 1 2 3 \"a b c d\"",
       "OvMapObject: 'Vivaz:' insufficient arguments 'Goal 1 2 3 \"a b c d\"'"},
      {"Vivaz: Goal 1 2 3 \"a b\" ICON",
       "OvMapObject: 'Vivaz:' insufficient arguments"},
      {"Vivaz: Goal 1 2 3 \"a b c d e f g\"",
       "OvMapObject: 'Vivaz:' insufficient arguments"},
      {"Vivaz: Goal x 2 3 \"\" ICON \"n\"", nullptr},
      {"Vivaz: Goal 1 2 3deg \"\" ICON \"n\"", nullptr},
      {"Vivaz: Area 0 0 0 \"\" ICON \"n\" 1 2 3 z", nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    LogCapture capture;
    // A new list and parser for each case, so that an empty list afterwards proves this line added
    // nothing.
    OvMapObjects objects;
    OvFileParser parser;
    ASSERT_TRUE(objects.addToFileParser(&parser));
    EXPECT_FALSE(parseText(&parser, c.line));
    EXPECT_TRUE(objects.getMapObjects()->empty());
    if (c.message != nullptr)
    {
      EXPECT_TRUE(capture.contains(c.message)) << capture.text();
    }
    else
    {
      // A bad number still makes the parse fail, but without a message that starts with the class
      // name.
      EXPECT_FALSE(capture.contains("OvMapObject:")) << capture.text();
    }
  }

  EXPECT_EQ(OvMapObject::createMapObject(nullptr), nullptr);
}

TEST_F(OvMapObjectsTest, InactiveListUsesItsOwnKeyword)
{
  LogCapture capture;
  OvMapObjects inactive("_Vivaz:");
  OvFileParser parser;
  ASSERT_TRUE(inactive.addToFileParser(&parser));
  // The keyword is matched without regard to case, and the eleven arguments give this object an
  // extent.
  EXPECT_TRUE(parseText(&parser, "_vivaz: Dock 5 6 0 \"\" ICON \"Dock\" 1 2 3 4"));
  // The object line message names the active keyword for both lists.
  EXPECT_FALSE(parseText(&parser, "_Vivaz: Dock 5 6"));
  EXPECT_TRUE(capture.contains("OvMapObject: 'Vivaz:' insufficient arguments"));

  LineCollector sink;
  inactive.writeObjectListToFunctor(&sink, "\r\n");
  // The line is written with the list's own spelling of the keyword, not the lower-case one it was
  // read with, and ends in the line end passed in.
  EXPECT_EQ(sink.myLines,
            Lines({"_Vivaz: Dock 5 6 0.000000 \"\" ICON \"Dock\" 1 2 3 4\r\n"}));
  EXPECT_STREQ(OvMapObjects().getKeyword(), "Vivaz:");
}

// --- Order ------------------------------------------------------------------------

TEST_F(OvMapObjectsTest, FileOrderStaysUntilTheListIsAskedFor)
{
  ASSERT_TRUE(read("Vivaz: Goal 300 0 0 \"\" ICON \"c\""));
  ASSERT_TRUE(read("Vivaz: Goal 100 0 0 \"\" ICON \"a\""));
  // With an extent the from pose is the key: this one sorts between.
  ASSERT_TRUE(read("Vivaz: Area 900 0 0 \"\" ICON \"b\" 200 0 250 10"));

  // This must run before getMapObjects(), which sorts the list. Writing alone keeps the file order
  // c, a, b.
  const Lines fileOrder = written();
  ASSERT_EQ(fileOrder.size(), 3u);
  EXPECT_NE(fileOrder[0].find("\"c\""), std::string::npos);
  EXPECT_NE(fileOrder[2].find("\"b\""), std::string::npos);

  // The keys are x = 100 for a, 200 for b from its from corner, and 300 for c. The pose of b, at
  // 900, would have put it last.
  EXPECT_EQ(namesOf(*myObjects.getMapObjects()),
            std::vector<std::string>({"a", "b", "c"}));
  const Lines sorted = written();
  EXPECT_NE(sorted[0].find("\"a\""), std::string::npos);

  // The list counts as sorted from now on: later lines stay where they land.
  ASSERT_TRUE(read("Vivaz: Goal 0 0 0 \"\" ICON \"z\""));
  // With x = 0, z would come first in a new sort, yet it stays at the end.
  EXPECT_EQ(namesOf(*myObjects.getMapObjects()),
            std::vector<std::string>({"a", "b", "c", "z"}));
}

// --- Searching --------------------------------------------------------------------

TEST_F(OvMapObjectsTest, FindMatchesTypeBaseTypeAndName)
{
  ASSERT_TRUE(read("Vivaz: GoalWithHeading 50 0 0 \"\" ICON \"Kitchen\""));
  ASSERT_TRUE(read("Vivaz: Goal 100 0 0 \"\" ICON \"Lab\""));
  ASSERT_TRUE(read("Vivaz: Dock 10 0 0 \"\" ICON \"Charger\""));

  // Neither name nor type: the first of the sorted list.
  OvMapObject *first = myObjects.findFirstMapObject(nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->getName(), "Charger");

  // With base types allowed, GoalWithHeading counts as Goal, and Kitchen at x = 50 comes before
  // Lab at 100.
  OvMapObject *found = myObjects.findFirstMapObject(nullptr, "Goal", true);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->getName(), "Kitchen");
  // Without base types the whole type has to match, though letter case still does not count, so
  // Kitchen drops out.
  found = myObjects.findFirstMapObject(nullptr, "goal", false);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->getName(), "Lab");

  found = myObjects.findMapObject("kitchen", "GOALWITHHEADING");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->getName(), "Kitchen");
  // The name fits, but both conditions must hold, and the full type is GoalWithHeading.
  EXPECT_EQ(myObjects.findMapObject("Kitchen", "Goal", false), nullptr);
  EXPECT_EQ(myObjects.findMapObject("Nowhere"), nullptr);

  EXPECT_EQ(namesOf(myObjects.findMapObjectsOfType("Goal", true)),
            std::vector<std::string>({"Kitchen", "Lab"}));
  EXPECT_EQ(namesOf(myObjects.findMapObjectsOfType("Goal", false)),
            std::vector<std::string>({"Lab"}));
  // A null type sets no condition, so all three objects come back.
  EXPECT_EQ(myObjects.findMapObjectsOfType(nullptr).size(), 3u);
}

TEST_F(OvMapObjectsTest, FindingByTypeAloneLeavesTheFileOrder)
{
  ASSERT_TRUE(read("Vivaz: Goal 300 0 0 \"\" ICON \"c\""));
  ASSERT_TRUE(read("Vivaz: Goal 100 0 0 \"\" ICON \"a\""));
  // Unlike getMapObjects(), this search does not sort: c at 300 stays ahead of a at 100, in the
  // result and in the lines written afterwards.
  EXPECT_EQ(namesOf(myObjects.findMapObjectsOfType("Goal")),
            std::vector<std::string>({"c", "a"}));
  EXPECT_NE(written()[0].find("\"c\""), std::string::npos);
}

// --- Replacing --------------------------------------------------------------------

TEST_F(OvMapObjectsTest, SetMapObjectsRecordsDeletedAndAddedLines)
{
  ASSERT_TRUE(read("Vivaz: Goal 1 1 0 \"\" ICON \"A\""));
  ASSERT_TRUE(read("Vivaz: Goal 2 2 0 \"\" ICON \"B\""));

  // A different object from the B that was read, with the same content. It turns up neither as
  // deleted nor as added, so objects are compared by content and not by address.
  OvMapObject *keptB = makeGoal("B", 2, 2);
  OvMapObject *newC = makeGoal("C", 3, 3);
  const std::list<OvMapObject *> replacement = {newC, keptB};
  OvMapChangeDetails details;
  // A is missing from the new list and is recorded as deleted, C is new and recorded as added. The
  // recorded texts are full map lines with keyword and line end.
  myObjects.setMapObjects(&replacement, false, &details);

  EXPECT_EQ(parentTexts(details.getChangedObjectLines(
                OvMapChangeDetails::DELETED_LINES)),
            Lines({"Vivaz: Goal 1 1 0.000000 \"\" ICON \"A\"\n"}));
  EXPECT_EQ(parentTexts(details.getChangedObjectLines(
                OvMapChangeDetails::ADDED_LINES)),
            Lines({"Vivaz: Goal 3 3 0.000000 \"\" ICON \"C\"\n"}));

  // The list holds sorted copies; the given objects stay with the caller.
  std::list<OvMapObject *> *held = myObjects.getMapObjects();
  EXPECT_EQ(namesOf(*held), std::vector<std::string>({"B", "C"}));
  for (const OvMapObject *object : *held)
    EXPECT_TRUE(object != keptB && object != newC);
  // The list made its own copies, so these two are still the caller's to delete.
  delete keptB;
  delete newC;
}

TEST_F(OvMapObjectsTest, SetMapObjectsWithNullListDeletesEveryLine)
{
  ASSERT_TRUE(read("Vivaz: Goal 1 1 0 \"\" ICON \"A\""));
  ASSERT_TRUE(read("Vivaz: Goal 2 2 0 \"\" ICON \"B\""));
  OvMapChangeDetails details;
  // A null list counts as an empty one: both old lines are recorded as deleted and none as added.
  myObjects.setMapObjects(nullptr, false, &details);
  EXPECT_EQ(details.getChangedObjectLines(OvMapChangeDetails::DELETED_LINES)->size(),
            2u);
  EXPECT_TRUE(details.getChangedObjectLines(OvMapChangeDetails::ADDED_LINES)->empty());
  EXPECT_TRUE(myObjects.getMapObjects()->empty());
  EXPECT_TRUE(written().empty());
}

TEST_F(OvMapObjectsTest, SetMapObjectsWithTheOwnListKeepsItsObjects)
{
  ASSERT_TRUE(read("Vivaz: Goal 2 2 0 \"\" ICON \"B\""));
  ASSERT_TRUE(read("Vivaz: Goal 1 1 0 \"\" ICON \"A\""));
  // Asking for the list sorts it to A, B first, so this copy of the pointers is already in the
  // order that the final comparison expects.
  const std::list<OvMapObject *> previous = *myObjects.getMapObjects();

  OvMapChangeDetails details;
  // Source and target are the same container here. Deleting the held objects before copying from
  // the source would read freed memory.
  myObjects.setMapObjects(myObjects.getMapObjects(), true, &details);
  EXPECT_TRUE(details.getChangedObjectLines(OvMapChangeDetails::DELETED_LINES)->empty());
  EXPECT_TRUE(details.getChangedObjectLines(OvMapChangeDetails::ADDED_LINES)->empty());
  EXPECT_EQ(namesOf(*myObjects.getMapObjects()),
            std::vector<std::string>({"A", "B"}));
  // The list still owns the very objects it had: none was left without an
  // owner, and the pointers taken before stay valid.
  EXPECT_EQ(previous, *myObjects.getMapObjects());
  EXPECT_EQ(written(), Lines({"Vivaz: Goal 1 1 0.000000 \"\" ICON \"A\"\n",
                              "Vivaz: Goal 2 2 0.000000 \"\" ICON \"B\"\n"}));
}

// --- Texts a line cannot carry --------------------------------------------------

TEST_F(OvMapObjectsTest, EveryObjectSetWritesALineThatReadsBackAsTheSameObject)
{
  // The first five texts go in; the held ones are what the list must contain afterwards. Both sets
  // are equal when the text survives a line unchanged.
  struct Case
  {
    const char *what;
    std::string type, description, iconName, name;
    bool hasExtent;
    // What the list holds; an empty type means the object is refused.
    std::string heldType, heldDescription, heldIconName, heldName;
  };
  // Far over both limits: a description is cut to 4000 characters, a name to 1000.
  const std::string longText(20000, 'x');
  std::string manyWords;
  // 2000 times two characters makes 4000, which the length limit lets through, so it is the limit
  // of 300 words that cuts this text.
  for (int i = 0; i < 2000; i++)
    manyWords += "w ";
  // The expected result: 300 words with single blanks between them and none at the end.
  std::string threeHundredWords;
  for (int i = 0; i < 300; i++)
    threeHundredWords += (i == 0) ? "w" : " w";
  // A quote inside a word may stay, but one before a blank would end the quoted text early, so a"
  // b becomes a' b. Type and icon are written without quotes, so a blank in them becomes an
  // underscore. An empty icon name becomes ICON, as an empty field would shift the arguments
  // behind it. Line ends, tabs and runs of blanks shrink to one blank, or to nothing at the ends.
  const Case cases[] = {
      // Texts that come back whole are kept as they are.
      {"quote inside a word", "Goal", "a\"b", "ICON", "n", false, "Goal", "a\"b", "ICON", "n"},
      {"quoted words", "Goal", "say \"hi\"", "ICON", "n", false, "Goal", "say \"hi\"", "ICON", "n"},
      // Texts that would not.
      {"quote before a blank", "Goal", "a\" b", "ICON", "n", false, "Goal", "a' b", "ICON", "n"},
      {"quoted name words", "Goal", "d", "ICON", "x\" \"y", false, "Goal", "d", "ICON", "x' 'y"},
      {"line end", "Goal", "first\nsecond", "ICON", "n\r", false, "Goal", "first second", "ICON", "n"},
      {"tabs and blank runs", "Goal", " \ta  b\t", "ICON", "n", false, "Goal", "a b", "ICON", "n"},
      {"backslash before a blank", "Goal", "dir\\ name", "ICON", "n", false, "Goal", "dir name", "ICON", "n"},
      {"empty icon", "Goal", "d", "", "n", false, "Goal", "d", "ICON", "n"},
      {"blank in icon", "Goal", "d", "my icon", "n", false, "Goal", "d", "my_icon", "n"},
      {"icon opens a quote", "Goal", "d", "\"icon", "n", false, "Goal", "d", "'icon", "n"},
      {"blank in type", "Forbidden Line", "d", "ICON", "n", false, "Forbidden_Line", "d", "ICON", "n"},
      {"type ends in a backslash", "Goal\\", "d", "ICON", "n", false, "Goal", "d", "ICON", "n"},
      {"extent with quoted name", "ForbiddenArea", "d", "ICON", "a\" b", true, "ForbiddenArea", "d", "ICON", "a' b"},
      {"description too long", "Goal", longText, "ICON", "n", false, "Goal", std::string(4000, 'x'), "ICON", "n"},
      {"name too long", "Goal", "d", "ICON", longText, false, "Goal", "d", "ICON", std::string(1000, 'x')},
      {"too many words", "Goal", manyWords, "ICON", "n", false, "Goal", threeHundredWords, "ICON", "n"},
      {"no type", "", "d", "ICON", "n", false, "", "", "", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A local object is enough, since the list keeps copies and never takes over the pointer.
    OvMapObject given(c.type.c_str(), OvPose(1000, 2000, 90), c.description.c_str(),
                      c.iconName.c_str(), c.name.c_str(), c.hasExtent, OvPose(-100, -100),
                      OvPose(200, 300));
    const std::list<OvMapObject *> list = {&given};
    LogCapture capture(OvLog::Normal);
    // This replaces whatever the previous case left, so the fixture's list can serve all the
    // cases.
    myObjects.setMapObjects(&list, false, nullptr);

    // True when all four texts are to come through unchanged.
    const bool isKept = (c.type == c.heldType && c.description == c.heldDescription &&
                         c.iconName == c.heldIconName && c.name == c.heldName);
    // The replacement message is due when a text was altered and the object kept. A refused object
    // gets the other message instead, and an unchanged one gets neither.
    EXPECT_EQ(!isKept && !c.heldType.empty(),
              capture.contains("OvMapObjects::setMapObjects() replaced what a map file "
                               "line cannot carry"));
    EXPECT_EQ(c.heldType.empty(), capture.contains("OvMapObjects::setMapObjects() refusing"));
    std::list<OvMapObject *> *held = myObjects.getMapObjects();
    // An object without a type cannot be written as a line, so the list must stay empty and there
    // is nothing to read back.
    if (c.heldType.empty())
    {
      EXPECT_TRUE(held->empty());
      EXPECT_TRUE(written().empty());
      continue;
    }
    ASSERT_EQ(1u, held->size());
    const OvMapObject *object = held->front();
    EXPECT_EQ(c.heldType, object->getType());
    EXPECT_EQ(c.heldDescription, object->getDescription());
    EXPECT_EQ(c.heldIconName, object->getIconName());
    EXPECT_EQ(c.heldName, object->getName());
    EXPECT_EQ(c.hasExtent, object->hasFromTo());

    // The written line, read as a map file is read, gives the same object.
    const Lines lines = written();
    ASSERT_EQ(1u, lines.size());
    // A separate list and parser, so the comparison rests on the written line alone.
    OvMapObjects reread;
    OvFileParser parser;
    ASSERT_TRUE(reread.addToFileParser(&parser));
    ASSERT_TRUE(parseText(&parser, lines[0]));
    ASSERT_EQ(1u, reread.getMapObjects()->size());
    const OvMapObject *back = reread.getMapObjects()->front();
    EXPECT_STREQ(object->getType(), back->getType());
    EXPECT_STREQ(object->getDescription(), back->getDescription());
    EXPECT_STREQ(object->getIconName(), back->getIconName());
    EXPECT_STREQ(object->getName(), back->getName());
    EXPECT_EQ(object->hasFromTo(), back->hasFromTo());
  }
}

// --- Copies and registration -----------------------------------------------------

TEST_F(OvMapObjectsTest, CopiesAreDeepAndReadIntoThemselves)
{
  ASSERT_TRUE(read("Vivaz: Goal 1 1 0 \"\" ICON \"A\""));
  OvMapObjects copy(myObjects);
  ASSERT_EQ(copy.getMapObjects()->size(), 1u);
  // The same text at a different address: each list holds its own object.
  EXPECT_NE(copy.getMapObjects()->front(), myObjects.getMapObjects()->front());
  EXPECT_STREQ(copy.getMapObjects()->front()->toString(),
               myObjects.getMapObjects()->front()->toString());

  OvFileParser parser;
  // The copy registers handlers of its own. The line read next must land in the copy and leave the
  // original with one object.
  ASSERT_TRUE(copy.addToFileParser(&parser));
  ASSERT_TRUE(parseText(&parser, "Vivaz: Goal 5 5 0 \"\" ICON \"B\""));
  EXPECT_EQ(copy.getMapObjects()->size(), 2u);
  EXPECT_EQ(myObjects.getMapObjects()->size(), 1u);

  OvMapObjects assigned("_Vivaz:");
  assigned = copy;
  // Assignment brings the keyword along too, replacing the _Vivaz: given to the constructor.
  EXPECT_STREQ(assigned.getKeyword(), "Vivaz:");
  EXPECT_EQ(assigned.getMapObjects()->size(), 2u);
  // Assigning an object to itself keeps what it holds.
  OvMapObjects &self = assigned;
  // An assignment that cleared its target first would lose both objects here.
  assigned = self;
  EXPECT_EQ(assigned.getMapObjects()->size(), 2u);

  assigned.clear();
  EXPECT_TRUE(assigned.getMapObjects()->empty());
}

TEST_F(OvMapObjectsTest, FileParserRegistration)
{
  OvMapObjects first;
  OvMapObjects second;
  OvFileParser parser;
  ASSERT_TRUE(first.addToFileParser(&parser));
  {
    LogCapture capture;
    // Both lists use the same keyword, and a parser takes one handler for it, so the second list
    // is turned away until the first has been removed.
    EXPECT_FALSE(second.addToFileParser(&parser));
    EXPECT_TRUE(capture.contains("OvMapObjects::addToFileParser: could not add handlers"));
  }
  EXPECT_TRUE(first.remFromFileParser(&parser));
  EXPECT_TRUE(second.addToFileParser(&parser));
  EXPECT_FALSE(first.addToFileParser(nullptr));
  EXPECT_FALSE(first.remFromFileParser(nullptr));
}

TEST_F(OvMapObjectsTest, LogFileLineSetNamesAMissingSet)
{
  LogCapture capture(OvLog::Normal);
  OvMapObjects::logFileLineSet("Changed objects", nullptr);
  // A null set is logged as the word NULL below the title.
  EXPECT_EQ(capture.lines(), Lines({"Changed objects", "NULL"}));
}
