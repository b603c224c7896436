/*
 * Exercises how a map supplement reads, writes, changes and copies its OriginLatLongAlt line. Text
 * goes through an OvFileParser into the supplement, and the result is read back through the
 * getters or as written lines. The supplement has to be added to the parser before any text is
 * parsed, since its handlers are what carry the line into it. Changes made by setter are checked
 * through the deleted and added lines they leave in an OvMapChangeDetails.
 */
#include "OvMapSupplement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MapPartsTestSupport.h"
#include "OvFileParser.h"
#include "OvMapChangeDetails.h"

using mapparts_test::LineCollector;
using mapparts_test::parentTexts;
using mapparts_test::parseText;

namespace {

typedef std::vector<std::string> Lines;

// The second argument of the write call ends each line, so expected texts carry a newline. An
// empty result means the supplement wrote nothing.
Lines written(OvMapSupplement *supplement)
{
  LineCollector sink;
  supplement->writeSupplementToFunctor(&sink, "\n");
  return sink.myLines;
}

} // namespace

TEST(OvMapSupplementTest, OriginLineIsReadOrRefused)
{
  struct Case
  {
    const char *line;
    bool accepted;
    bool hasOrigin;
  };
  // The bare keyword is valid and means no origin. Otherwise three numbers are required: words
  // after the third are ignored, while a missing or non-numeric one refuses the line and leaves
  // the origin unset.
  const Case cases[] = {
      {"OriginLatLongAlt:", true, false},
      {"OriginLatLongAlt: 1.5 -2.25 100", true, true},
      {"OriginLatLongAlt: 1.5 -2.25 100 extra", true, true},
      {"OriginLatLongAlt: 1 2", false, false},
      {"OriginLatLongAlt: 1", false, false},
      {"OriginLatLongAlt: 1 north 3", false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    // Capture, supplement and parser are new for each case, so no origin carries over from the
    // case before.
    LogCapture capture;
    OvMapSupplement supplement;
    OvFileParser parser;
    ASSERT_TRUE(supplement.addToFileParser(&parser));
    EXPECT_EQ(parseText(&parser, c.line), c.accepted);
    EXPECT_EQ(supplement.hasOriginLatLongAlt(), c.hasOrigin);
    if (c.hasOrigin)
    {
      EXPECT_DOUBLE_EQ(supplement.getOriginLatLong().getX(), 1.5);
      EXPECT_DOUBLE_EQ(supplement.getOriginLatLong().getY(), -2.25);
      EXPECT_DOUBLE_EQ(supplement.getOriginAltitude(), 100);
      // Numbers come back with six decimals, and the ignored fourth word is not written.
      EXPECT_EQ(written(&supplement),
                Lines({"OriginLatLongAlt: 1.500000 -2.250000 100.000000\n"}));
    }
    else
    {
      EXPECT_TRUE(written(&supplement).empty());
    }
    if (!c.accepted)
    {
      // Matched letter for letter, so this text has to follow the logged message, spelling
      // included.
      EXPECT_TRUE(capture.contains(
          "OvMap::handleOriginLatLongAlt: line wrong, should be x, y, altitude "
          "point (in lat long altitude) as doulbles but is"))
          << capture.text();
    }
  }
}

TEST(OvMapSupplementTest, EmptyOriginLineClearsAnEarlierOrigin)
{
  OvMapSupplement supplement;
  OvFileParser parser;
  ASSERT_TRUE(supplement.addToFileParser(&parser));
  // Infinity parses as a number and still counts as a set origin.
  ASSERT_TRUE(parseText(&parser, "OriginLatLongAlt: INF -INF 3"));
  EXPECT_TRUE(std::isinf(supplement.getOriginLatLong().getX()));
  EXPECT_TRUE(supplement.hasOriginLatLongAlt());
  ASSERT_TRUE(parseText(&parser, "OriginLatLongAlt:"));
  EXPECT_FALSE(supplement.hasOriginLatLongAlt());
  EXPECT_DOUBLE_EQ(supplement.getOriginLatLong().getX(), 0);
  EXPECT_DOUBLE_EQ(supplement.getOriginAltitude(), 0);
}

TEST(OvMapSupplementTest, SetOriginRecordsOnlyRealChanges)
{
  OvMapSupplement supplement;
  OvMapChangeDetails details;
  // Both pointers are fetched once and read again after later calls, so they follow the sets
  // inside details as these grow.
  const OvMapFileLineSet *deleted =
      details.getChangedSupplementLines(OvMapChangeDetails::DELETED_LINES);
  const OvMapFileLineSet *added =
      details.getChangedSupplementLines(OvMapChangeDetails::ADDED_LINES);

  // Going from unset to unset records nothing.
  supplement.setOriginLatLongAlt(false, OvPose(0, 0, 0), 0, &details);
  EXPECT_TRUE(deleted->empty());

  // A change records the old line as deleted and the new one as added; an unset origin appears as
  // the bare keyword.
  supplement.setOriginLatLongAlt(true, OvPose(1, 2, 0), 3, &details);
  EXPECT_EQ(parentTexts(deleted), Lines({"OriginLatLongAlt:"}));
  EXPECT_EQ(parentTexts(added),
            Lines({"OriginLatLongAlt: 1.000000 2.000000 3.000000"}));

  // Within the tolerance nothing changes.
  supplement.setOriginLatLongAlt(true, OvPose(1, 2, 0), 3 + 1e-9, &details);
  // Had the call before stored 3 + 1e-9, this one would fall within the tolerance and leave it
  // there. The altitude check would then fail, as it allows far less than 1e-9.
  supplement.setOriginLatLongAlt(true, OvPose(1, 2, 0), 3, &details);
  EXPECT_EQ(deleted->size(), 1u);
  EXPECT_DOUBLE_EQ(supplement.getOriginAltitude(), 3);

  supplement.setOriginLatLongAlt(false, OvPose(0, 0, 0), 0, &details);
  EXPECT_EQ(parentTexts(deleted),
            Lines({"OriginLatLongAlt:",
                   "OriginLatLongAlt: 1.000000 2.000000 3.000000"}));
  EXPECT_EQ(parentTexts(added),
            Lines({"OriginLatLongAlt: 1.000000 2.000000 3.000000",
                   "OriginLatLongAlt:"}));
  EXPECT_FALSE(supplement.hasOriginLatLongAlt());

  // The change details are optional; the origin is set without them.
  supplement.setOriginLatLongAlt(true, OvPose(4, 5, 0), 6);
  EXPECT_TRUE(supplement.hasOriginLatLongAlt());
}

TEST(OvMapSupplementTest, ParserRegistrationCopiesAndClear)
{
  OvMapSupplement supplement;
  OvFileParser parser;
  {
    LogCapture capture;
    ASSERT_TRUE(supplement.addToFileParser(&parser));
    EXPECT_TRUE(capture.contains(
        "OvMapSupplement::addToFileParser() successfully added handlers"));
    capture.clear();
    // A second registration on the same parser is refused, yet the first keeps working, as the
    // parse below shows.
    EXPECT_FALSE(supplement.addToFileParser(&parser));
    EXPECT_TRUE(capture.contains(
        "OvMapSupplement::addToFileParser: could not add handlers"));
  }
  ASSERT_TRUE(parseText(&parser, "OriginLatLongAlt: 1 2 3"));

  // A copy carries the origin and reads into itself.
  OvMapSupplement copy(supplement);
  EXPECT_TRUE(copy.hasOriginLatLongAlt());
  OvFileParser copyParser;
  ASSERT_TRUE(copy.addToFileParser(&copyParser));
  // If the copy's handlers still pointed at its source, this would clear the source and fail both
  // checks below.
  ASSERT_TRUE(parseText(&copyParser, "OriginLatLongAlt:"));
  EXPECT_FALSE(copy.hasOriginLatLongAlt());
  EXPECT_TRUE(supplement.hasOriginLatLongAlt());

  OvMapSupplement assigned;
  assigned = supplement;
  EXPECT_DOUBLE_EQ(assigned.getOriginAltitude(), 3);
  assigned.clear();
  EXPECT_FALSE(assigned.hasOriginLatLongAlt());
  // Y was 2 before clear(), so 0 shows that the values are reset along with the flag.
  EXPECT_DOUBLE_EQ(assigned.getOriginLatLong().getY(), 0);

  EXPECT_TRUE(supplement.remFromFileParser(&parser));
  // With the handlers removed the line still parses successfully but no longer reaches the
  // supplement, which keeps its origin.
  EXPECT_TRUE(parseText(&parser, "OriginLatLongAlt:"));
  EXPECT_TRUE(supplement.hasOriginLatLongAlt());
  EXPECT_FALSE(supplement.addToFileParser(nullptr));
  EXPECT_FALSE(supplement.remFromFileParser(nullptr));
}
