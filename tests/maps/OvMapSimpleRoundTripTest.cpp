// A map that reads must save into a file that reads back to the same map,
// and saving that map again must give the same bytes: tricky headers, kept
// lines and scan types the file cannot carry.

#include <list>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MapSimpleTestSupport.h"
#include "OvArgumentBuilder.h"
#include "OvMapSimple.h"

using namespace mapsimple_test;

namespace {

std::string mapText(OvMapSimple &map)
{
  TextSink sink;
  map.lock();
  map.writeToFunctor(&sink, "\n");
  map.unlock();
  return sink.myText;
}

/// What a read gave: the scan types, every kept line word by word, and the
/// text the map writes (which holds everything else).
std::string describe(OvMapSimple &map)
{
  std::string text = "types:";
  for (const std::string &type : map.getScanTypes())
    text += " [" + type + "]";
  text += "\nkept:";
  for (OvArgumentBuilder *line : *map.getRemainderList())
  {
    text += " (";
    for (unsigned int i = 0; i < line->getArgc(); i++)
      text += std::string(i > 0 ? "|" : "") + line->getArg(i);
    text += ")";
  }
  return text + "\n" + mapText(map);
}

class OvMapSimpleRoundTripTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(myDir.ok()); }

  /// Reads text, saves, reads the save, saves again, reads and saves a
  /// third time. False when the text does not read at all; a failure of the
  /// round trip itself is reported here.
  bool roundTrip(const std::string &text)
  {
    myDir.write("in.map", text);
    OvMapSimple first(myDir.path().c_str());
    if (!first.readFile("in.map"))
      return false;
    EXPECT_TRUE(first.writeFile("first.map"));
    const std::string firstSave = myDir.read("first.map");

    OvMapSimple second(myDir.path().c_str());
    char error[512] = "";
    EXPECT_TRUE(second.readFile("first.map", error, sizeof(error)))
        << error << "\nsaved as:\n" << firstSave;
    EXPECT_EQ(describe(first), describe(second));
    EXPECT_TRUE(second.writeFile("second.map"));
    const std::string secondSave = myDir.read("second.map");
    EXPECT_EQ(firstSave, secondSave);

    OvMapSimple third(myDir.path().c_str());
    EXPECT_TRUE(third.readFile("second.map"));
    EXPECT_TRUE(third.writeFile("third.map"));
    EXPECT_EQ(secondSave, myDir.read("third.map"));
    mySave = firstSave;
    return true;
  }

  TempDir myDir;
  std::string mySave; // the first save of the last round trip
};

struct RoundTripCase
{
  const char *name;
  const char *text;
  bool isRead; // whether the text reads as a map at all
};

class OvMapSimpleHeaderRoundTripTest
    : public OvMapSimpleRoundTripTest,
      public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(OvMapSimpleHeaderRoundTripTest, SavedMapReadsBackAsTheSameMap)
{
  const RoundTripCase &c = GetParam();
  EXPECT_EQ(c.isRead, roundTrip(c.text)) << c.text;
}

const RoundTripCase headerCases[] = {
    // A line kept while another scan was current names a scan of a later
    // "Sources:" line: saved after that scan's summary, it was read as one
    // of its lines ("MaxPos:" without values then failed the read).
    {"keptLineBecomesScanKeyword",
     "2D-Map\nSources: S\nMaxPos:\nSources: SickLaser\nDATA", true},
    {"keptLineBecomesScanValue",
     "2D-Map\nSources: A\nBResolution: 2\nSources: B\nB_DATA\n", true},
    {"keptLineBecomesSectionMarker",
     "2D-Map\nS_DATA\nSources: S\nS_DATA\n1 2\n", true},
    {"keptLineBecomesLinesMarker",
     "2D-Map\nS_LINES\nSources: S\nS_DATA\n1 2\n", true},
    {"severalSourcesLines",
     "2D-Map\nSources: A B\nAMinPos: 1 2\nSources: B C\nBMinPos: 3 4\n"
     "CNumPoints: 1\nB_DATA\n5 6\nC_DATA\n7 8\n",
     true},
    {"emptySources", "2D-Map\nSources:\nDATA\n", false},
    {"duplicateSourcesKeepTheDefaultScan",
     "2D-Map\nSources: A a\nAResolution: 3\nDATA\n1 2\n", true},
    {"unknownBeforeSources",
     "2D-Map\nFoo: 1\nSources: A\nAResolution: 5\nA_DATA\n1 1\n", true},
    {"unknownAfterSources", "2D-Map\nSources: A\nBar: 2\nA_DATA\n", true},
    {"keywordsOfAScanNotInSources",
     "2D-Map\nSources: A\nBMinPos: 1 1\nBNumPoints: 3\nA_DATA\n", true},
    {"crlfLines",
     "2D-Map\r\nSources: A B\r\nAResolution: 7\r\nX: y\r\nB_DATA\r\n1 2\r\n"
     "A_DATA\r\n3 4\r\n",
     true},
    {"blankLinesAndRuns", "2D-Map\n\n   \nSources:   A   \n  Foo   bar  \n\nA_DATA\n",
     true},
    {"secondCategoryLine", "2D-Map\n2D-Map-Ex\nDATA\n", true},
    {"commentLikeLines", "2D-Map\n# comment\n;x\nDATA\n", true},
    {"sickLaserInLowerCase", "2D-Map\nSources: sicklaser\nDATA\n", true},
    {"sickLaserSecond",
     "2D-Map\nSources: Sonar SickLaser\nSonarResolution: 3\nResolution: 4\n"
     "DATA\nSonar_DATA\n",
     true},
    {"keptLineLikeAMarker", "2D-Map\nSources: A\nDATAX\nA_DATA\n", true},
    // Quotes and escapes: a kept line that starts with a double quote loses
    // it when read back, and an escaped blank parts two words.
    {"quotedKeyword", "2D-Map\n\"Foo Bar\" baz\nDATA\n", true},
    {"quotedScanKeyword", "2D-Map\n\"MinPos: 1 2\"\nDATA\n", true},
    {"quotedInfoKeyword", "2D-Map\n\"MapInfo: x\"\nDATA\n", true},
    {"quoteAlone", "2D-Map\n\"\nDATA\n", true},
    {"quotedArguments", "2D-Map\nFoo: \"a b\" \"c\nDATA\n", true},
    {"escapedBlankInKeyword", "2D-Map\nMinPos:\\ 1 2\nDATA\n", true},
    {"escapedBackslashBeforeBlank", "2D-Map\nFoo a\\\\ b\nDATA\n", true},
    {"escapedBlankAlone", "2D-Map\n\\ \nDATA\n", true},
    {"displayHoldingQuotes", "2D-Map\nDisplay: \"a\"b\"\nDATA\n", true},
    {"displayWithoutClosingQuote", "2D-Map\nDisplay: \"ab\nDATA\n", true},
    {"displayEscapedBlank", "2D-Map\nDisplay: a\\ b\nDATA\n", true},
    {"infoEscapedBlank", "2D-Map\nMapInfo: a\\ b \"c\nDATA\n", true},
    {"objectEscapedBlank", "2D-Map\nVivaz: Goal 1 2 0 a\\ b ICON n\nDATA\n", true},
    // Texts that a save changed: an info line's leading escaped blank, a
    // display that starts with a blank, an empty display of a named scan, a
    // resolution of -1 (left out by the writer), object texts whose line did
    // not read back.
    {"infoLeadingEscapedBlank", "2D-Map\nRouteInfo:\t\\ true\nDATA\n", true},
    {"displayLeadingBlank", "2D-Map\nDisplay: \\ x\nDATA\n", true},
    {"emptyDisplayOfNamedScan", "2D-Map\nSources: A\nADisplay: \"\"\nA_DATA\n", true},
    {"resolutionMinusOne", "2D-Map\nResolution: -1\nDATA\n", true},
    {"objectIconOfBackslashes",
     "2D-Map\nVivaz: -2147483648\t96 5 -73 inf \\\\ \"x y\" z\nDATA\n", true},
    {"objectNameOfABlank", "2D-Map\nVivaz: 5 16 81 60 \\\\ GoalWithHeading\t\" \"\nDATA\n",
     true},
    {"objectTextsWithQuotes",
     "2D-Map\nVivaz: Goal 1 2 0 \"a\"b\" ICON \"n\"\n_Vivaz: -0 36 -14\t80 5 \\\\\t\"a\n"
     "DATA\n",
     true},
    // Scan types a file cannot carry refuse the read.
    {"typeIsAQuote", "2D-Map\nSources: SickLaser \"\nDATA", false},
    {"typeHoldingAQuote", "2D-Map\nSources: A a\"b\nA_DATA\n", false},
    {"typeStartingWithAQuote", "2D-Map\nSources: X \"a\nX_DATA\n", false},
    {"typeWithEscapedBlank", "2D-Map\nSources: X a\\ b\nX_DATA\n", false},
    {"typeEndingInBackslash", "2D-Map\nSources: a\\\tb\na\\_DATA\n", false},
    {"typesSharingAKeyword", "2D-Map\nSources: A ALine\nALineMinPos: 1 1\nA_DATA\n",
     false},
    {"markerStartingAnother",
     "2D-Map\nSources: SickLaser DataCam\nDATA\n1 2\nDataCam_DATA\n3 4\n", false},
};

INSTANTIATE_TEST_SUITE_P(Headers, OvMapSimpleHeaderRoundTripTest,
                         ::testing::ValuesIn(headerCases),
                         [](const ::testing::TestParamInfo<RoundTripCase> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(OvMapSimpleRoundTripTest, TooLongTypeRefusesTheRead)
{
  // The parser cuts keywords at its keyword length: a type as long as that
  // leaves its longest keyword unread, and its line was kept and written
  // again on each save.
  const std::string fits(493, 'T');
  EXPECT_TRUE(roundTrip("2D-Map\nSources: " + fits + "\n" + fits +
                        "NumPoints: 1\n" + fits + "_DATA\n1 2\n"));
  const std::string tooLong(494, 'T');
  LogCapture capture(OvLog::Terse);
  EXPECT_FALSE(roundTrip("2D-Map\nSources: " + tooLong + "\n" + tooLong +
                         "NumPoints: 1\n" + tooLong + "_DATA\n1 2\n"));
  EXPECT_TRUE(capture.contains("is too long for its keywords"));
}

TEST_F(OvMapSimpleRoundTripTest, FullMapSavesItsOwnBytes)
{
  ASSERT_TRUE(roundTrip(fullMapText()));
  EXPECT_EQ(fullMapText(), mySave);
}

TEST_F(OvMapSimpleRoundTripTest, LineKeptBeforeItsScanWasNamedIsDropped)
{
  LogCapture capture(OvLog::Normal);
  ASSERT_TRUE(roundTrip("2D-Map\nSources: S\nMaxPos:\nSources: SickLaser\nDATA"));
  EXPECT_EQ("2D-Map\nSources: SickLaser\nDisplay: \"SickLaser\"\nResolution: 0\n"
            "DATA\n",
            mySave);
  EXPECT_TRUE(capture.contains("OvMapSimple::handleSources() dropping 'MaxPos:'"));
}

TEST_F(OvMapSimpleRoundTripTest, KeptLinesAreHeldInTheFormTheyReadBackAs)
{
  struct Case
  {
    const char *line;
    const char *kept; // words joined by '|'; null when dropped
  };
  const Case cases[] = {
      {"UnknownKeyword: a  b\tc", "UnknownKeyword:|a|b|c"},
      {"\"Foo Bar\" baz", "Foo|Bar\"|baz"},
      {"Foo a\\ b", "Foo|a|b"},
      {"Foo a\\\\\\ b", "Foo|a|b"},
      {"Foo a\\b\\", "Foo|a\\b\\"},
      {"\"\"\"x y", "x|y"},
      {"\"MinPos: 1 2\"", nullptr},
      {"MinPos:\\ 1 2", nullptr},
      {"\"", nullptr},
      {"\\ ", nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    myDir.write("in.map", std::string("2D-Map\n") + c.line + "\nDATA\n");
    OvMapSimple map(myDir.path().c_str());
    ASSERT_TRUE(map.readFile("in.map"));
    std::list<OvArgumentBuilder *> *kept = map.getRemainderList();
    if (c.kept == nullptr)
    {
      EXPECT_TRUE(kept->empty());
      continue;
    }
    ASSERT_EQ(1u, kept->size());
    std::string words;
    for (unsigned int i = 0; i < kept->front()->getArgc(); i++)
      words += std::string(i > 0 ? "|" : "") + kept->front()->getArg(i);
    EXPECT_EQ(c.kept, words);
  }
}

TEST_F(OvMapSimpleRoundTripTest, TypeHoldingAQuoteFailsTheReadWithoutGrowth)
{
  // It used to read, and each save added two lines: the quote type's own
  // summary lines start with a double quote and were read as kept lines.
  myDir.write("in.map", "2D-Map\nSources: SickLaser \"\nDATA");
  OvMapSimple map(myDir.path().c_str());
  LogCapture capture(OvLog::Terse);
  char error[256] = "";
  EXPECT_FALSE(map.readFile("in.map", error, sizeof(error)));
  EXPECT_TRUE(capture.contains("OvMapSimple::handleSources() scan type '\"' holds "
                               "a double quote, which a map file cannot carry"));
  EXPECT_NE(std::string::npos, std::string(error).find("not a valid map"));
  EXPECT_EQ((std::list<std::string>{""}), map.getScanTypes());
}

TEST_F(OvMapSimpleRoundTripTest, SetScanTypesRefusesTypesAFileCannotCarry)
{
  struct Case
  {
    std::list<std::string> types;
    const char *message;
  };
  const Case cases[] = {
      {{"a\"b"}, "scan type 'a\"b' holds a double quote"},
      {{"Sonar", "a b"}, "scan type 'a b' holds white space"},
      {{"a\\", "b"}, "scan type 'a\\' ends in a backslash"},
      {{std::string(494, 'x')}, "is too long for its keywords"},
      {{"A", "ALine"}, "scan types 'A' and 'ALine' share the keyword 'alineminpos:'"},
      {{"SickLaser", "data2"},
       "scan types 'SickLaser' and 'data2' have the markers 'data' and "
       "'data2_data'"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.message);
    OvMapSimple map(myDir.path().c_str());
    ASSERT_TRUE(map.setScanTypes({"Laser"}));
    LogCapture capture(OvLog::Terse);
    EXPECT_FALSE(map.setScanTypes(c.types));
    EXPECT_TRUE(capture.contains("OvMapSimple::createScans() scan type"));
    EXPECT_TRUE(capture.contains(c.message));
    EXPECT_EQ((std::list<std::string>{"Laser"}), map.getScanTypes());
  }

  // Ordinary names, the default scan and the duplicate check stay as they were.
  OvMapSimple map(myDir.path().c_str());
  EXPECT_TRUE(map.setScanTypes({"SickLaser", "Sonar", "Laser_2", "Front.Left"}));
  EXPECT_TRUE(map.setScanTypes({""}));
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(map.setScanTypes({"Laser", "laser"}));
  EXPECT_TRUE(capture.contains("duplicate scan names are not allowed (laser)"));
}

} // namespace
