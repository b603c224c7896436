/*
 * Checks the low-level rules of the map file text: parsing header numbers and booleans, scanning
 * raw data lines, matching markers and categories, and writing integer lines. Most tests run a
 * table of inputs and trace the current row, so a failure names its input. Header and data numbers
 * follow different rules: headers take "+7" and hexadecimal, data lines do not, and both refuse
 * values outside 32 bits. The writing tests compare with printf output and check the exact buffer
 * limit.
 */
#include "OvMapFileFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "OvArgumentBuilder.h"
#include "OvMapInterface.h"

namespace
{

// One text with its expected outcome; value counts only when ok is true.
struct IntCase
{
  const char *text;
  bool ok;
  int value;
};

// Header arguments: the same acceptance as the argument builder's integers,
// but a number that does not fit 32 bits is refused instead of wrapping.
TEST(OvMapFileFormatTest, ParseIntAcceptsIntsAndRefusesEverythingElse)
{
  const IntCase cases[] = {
      {"0", true, 0},
      {"-5", true, -5},
      {"+7", true, 7},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"0x10", true, 16},
      {"0X7fffffff", true, INT_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"4294967296", false, 0},   // would come back as 0 through an int cast
      {"4294967295", false, 0},   // would come back as -1
      {"99999999999999999999999", false, 0},
      {"0x80000000", false, 0},
      {"0xFFFFFFFF", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {"", false, 0},
      {"0x", false, 0},
      {"-", false, 0},
      {"true", false, 0},
  };
  for (const IntCase &c : cases)
  {
    SCOPED_TRACE(c.text);
    // A marker value that no row expects. A refused text must leave it untouched, so a caller can
    // keep a default in the variable and ignore a bad argument.
    int value = 12345;
    EXPECT_EQ(c.ok, OvMapFileFormat::parseInt(c.text, &value));
    EXPECT_EQ(c.ok ? c.value : 12345, value);
  }
  int value = 0;
  EXPECT_FALSE(OvMapFileFormat::parseInt(nullptr, &value));
  EXPECT_FALSE(OvMapFileFormat::parseInt("1", nullptr));
}

TEST(OvMapFileFormatTest, ParseIntArgReadsOneArgumentOfALine)
{
  OvArgumentBuilder args;
  // Argument 1 is one past the unsigned 32-bit range, so it is refused and the -12 read before it
  // stays in place. Index 3 lies past the last argument and fails too.
  args.addPlain("-12 4294967296 0x20");
  int value = 0;
  EXPECT_TRUE(OvMapFileFormat::parseIntArg(&args, 0, &value));
  EXPECT_EQ(-12, value);
  EXPECT_FALSE(OvMapFileFormat::parseIntArg(&args, 1, &value));
  EXPECT_EQ(-12, value);
  EXPECT_TRUE(OvMapFileFormat::parseIntArg(&args, 2, &value));
  EXPECT_EQ(32, value);
  EXPECT_FALSE(OvMapFileFormat::parseIntArg(&args, 3, &value));
  EXPECT_FALSE(OvMapFileFormat::parseIntArg(nullptr, 0, &value));
}

TEST(OvMapFileFormatTest, ParseBoolTakesTheFourSpellingsIgnoringCase)
{
  const struct
  {
    const char *text;
    bool ok;
    bool value;
  } cases[] = {
      {"true", true, true},   {"TRUE", true, true},   {"1", true, true},
      {"false", true, false}, {"False", true, false}, {"0", true, false},
      {"yes", false, false},  {"", false, false},     {"2", false, false},
      {"truex", false, false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected value, so a call that reports success without storing
    // anything is caught.
    bool value = !c.value;
    EXPECT_EQ(c.ok, OvMapFileFormat::parseBool(c.text, &value));
    if (c.ok)
    {
      EXPECT_EQ(c.value, value);
    }
  }
  bool value = false;
  EXPECT_FALSE(OvMapFileFormat::parseBool(nullptr, &value));
}

// Scans a point line the way a scan reads its raw data lines: x, a run of
// white space, y, each leaving at least one character of the line after it.
bool scanPoint(const char *line, int *x, int *y)
{
  // The count includes the terminating zero, as the scanner expects: it treats the last counted
  // position as the end and requires a character before that.
  int remaining = static_cast<int>(strlen(line)) + 1;
  int start = 0;
  int used = 0;
  if (!OvMapFileFormat::scanInteger(line + start, remaining, x, &used))
    return false;
  // Start and remaining move by the same amount, so the scanned part always ends at the same place
  // in the line.
  start += used;
  remaining -= used;
  if (!OvMapFileFormat::scanWhiteSpace(line + start, remaining, &used))
    return false;
  start += used;
  remaining -= used;
  return OvMapFileFormat::scanInteger(line + start, remaining, y, &used);
}

// The last number needs a character after it. "100 200" has a count of 8; after "100" and the
// blank 4 are left, and the three digits of "200" run up to the final position, so the line is
// refused. With a newline 5 are left and it is accepted. The white space scan is what rejects
// "100.5" and "5-3", since each first number ends before something other than a blank.
TEST(OvMapFileFormatTest, DataScannerFollowsTheLineRules)
{
  const struct
  {
    const char *line;
    bool ok;
    int x;
    int y;
  } cases[] = {
      {"100 200\n", true, 100, 200},
      {"-5 -7\n", true, -5, -7},
      {"1 2 3\n", true, 1, 2},          // the rest of the line is ignored
      {"0\t\t9\r\n", true, 0, 9},
      {"2147483647 -2147483648\n", true, INT_MAX, INT_MIN},
      {"100 200", false, 0, 0},         // nothing after the last number
      {"100.5 200\n", false, 0, 0},     // white space expected after 100
      {" 100 200\n", false, 0, 0},
      {"+5 7\n", false, 0, 0},
      {"5-3 1\n", false, 0, 0},
      {"- 5\n", false, 0, 0},
      {"--5 1\n", false, 0, 0},
      {"2147483648 0\n", false, 0, 0},  // outside 32 bits: refused, not wrapped
      {"0 -2147483649\n", false, 0, 0},
      {"4294967296 0\n", false, 0, 0},
      {"99999999999999999999999 1\n", false, 0, 0},
      {"100\n", false, 0, 0},
      {"\n", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.line);
    // The outputs are compared only for accepted lines; after a refusal x may already have been
    // stored.
    int x = -1;
    int y = -1;
    EXPECT_EQ(c.ok, scanPoint(c.line, &x, &y));
    if (c.ok)
    {
      EXPECT_EQ(c.x, x);
      EXPECT_EQ(c.y, y);
    }
  }
}

TEST(OvMapFileFormatTest, DataScannerStaysInsideTheCountedLength)
{
  // No terminating zero: the scanner must stop at the counted length, where
  // the zero would be, and a number running up to it leaves nothing after.
  const char unterminated[3] = {'1', '2', '3'};
  int value = 0;
  int used = 0;
  EXPECT_FALSE(OvMapFileFormat::scanInteger(unterminated, 3, &value, &used));
  const char spaces[3] = {' ', ' ', ' '};
  EXPECT_FALSE(OvMapFileFormat::scanWhiteSpace(spaces, 3, &used));

  const char text[] = "12345 6\n";
  // The count 9 is the 8 characters plus the zero. The number takes 5 of them, and used reports
  // just those, leaving the blank for the next scan.
  EXPECT_TRUE(OvMapFileFormat::scanInteger(text, 9, &value, &used));
  EXPECT_EQ(12345, value);
  EXPECT_EQ(5, used);
  // With a count of 6 the blank sits on the final position, where the zero would be. The five
  // digits reach it, so the same text is now refused.
  EXPECT_FALSE(OvMapFileFormat::scanInteger(text, 6, &value, &used));
  EXPECT_FALSE(OvMapFileFormat::scanInteger(text, 0, &value, &used));
  EXPECT_FALSE(OvMapFileFormat::scanInteger(nullptr, 9, &value, &used));

  // Three white space characters are used and the "x" remains before the end. Two blanks with a
  // count of 3 leave nothing behind them and fail, as does a text that starts with no white space.
  EXPECT_TRUE(OvMapFileFormat::scanWhiteSpace(" \t x", 5, &used));
  EXPECT_EQ(3, used);
  EXPECT_FALSE(OvMapFileFormat::scanWhiteSpace("  ", 3, &used));
  EXPECT_FALSE(OvMapFileFormat::scanWhiteSpace("x ", 3, &used));
}

// Null, "" and "SickLaser" in either case share the plain keywords and markers; other types put
// their name in front. "SickLaser2" gets its own prefix, so the type is compared in full and not
// just by its beginning.
TEST(OvMapFileFormatTest, ScanTypesGiveTheirPrefixesAndMarkers)
{
  const struct
  {
    const char *type;
    bool plain;
    const char *prefix;
    const char *points;
    const char *lines;
  } cases[] = {
      {nullptr, true, "", "DATA", "LINES"},
      {"", true, "", "DATA", "LINES"},
      {"SickLaser", true, "", "DATA", "LINES"},
      {"sicklaser", true, "", "DATA", "LINES"},
      {"Sonar", false, "Sonar", "Sonar_DATA", "Sonar_LINES"},
      {"SickLaser2", false, "SickLaser2", "SickLaser2_DATA",
       "SickLaser2_LINES"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.type == nullptr ? "(null)" : c.type);
    EXPECT_EQ(c.plain, OvMapFileFormat::isPlainKeywordScanType(c.type));
    EXPECT_EQ(c.prefix, OvMapFileFormat::getKeywordPrefix(c.type));
    EXPECT_EQ(c.points, OvMapFileFormat::getPointsMarker(c.type));
    EXPECT_EQ(c.lines, OvMapFileFormat::getLinesMarker(c.type));
  }
}

// Comparing over the shorter length lets a marker match despite the line ending: "DATA\n" and
// "DATA" are compared over 4 characters. The comparison begins at the start of the line, so
// "Sonar_DATA" does not match "DATA". An empty text on either side would match anything under this
// rule and is therefore refused, as is null.
TEST(OvMapFileFormatTest, MarkerLinesCompareOverTheShorterText)
{
  const struct
  {
    const char *line;
    const char *marker;
    bool match;
  } cases[] = {
      {"DATA\n", "DATA", true},
      {"data\r\n", "DATA", true},
      {"LINES\n", "LINES", true},
      {"Sonar_DATA\n", "Sonar_DATA", true},
      {"sonar_data\n", "Sonar_DATA", true},
      {"Sonar_DATA\n", "DATA", false},
      {"LINES\n", "DATA", false},
      {"100 200\n", "DATA", false},
      {"\n", "DATA", false},
      {"", "DATA", false},
      {"DATA\n", "", false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.line) + " / " + c.marker);
    EXPECT_EQ(c.match, OvMapFileFormat::isMarkerLine(c.line, c.marker));
  }
  EXPECT_FALSE(OvMapFileFormat::isMarkerLine(nullptr, "DATA"));
  EXPECT_FALSE(OvMapFileFormat::isMarkerLine("DATA", nullptr));
}

// The category names are prefixes of one another: "2D-Map-Ex2" also begins with "2D-Map" and
// "2D-Map-Ex", so settling for the first match could pick the shorter one. Case is ignored, but
// the result has the spelling of the constant.
TEST(OvMapFileFormatTest, FindCategoryTakesTheLongestMatch)
{
  const struct
  {
    const char *keyword;
    const char *category;
  } cases[] = {
      {"2D-Map", "2D-Map"},
      {"2d-map", "2D-Map"},
      {"2D-Map-Ex", "2D-Map-Ex"},
      {"2D-MAP-EX", "2D-Map-Ex"},
      {"2D-Map-Ex2", "2D-Map-Ex2"},
      {"2d-map-ex2", "2D-Map-Ex2"},
      {"2D-Ma", nullptr},
      {"3D-Map", nullptr},
      {"", nullptr},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.keyword);
    const char *found = OvMapFileFormat::findCategory(c.keyword);
    if (c.category == nullptr)
      EXPECT_EQ(nullptr, found);
    else
      EXPECT_STREQ(c.category, found);
  }
  EXPECT_EQ(nullptr, OvMapFileFormat::findCategory(nullptr));
  // The texts handed out are the map's own constants.
  EXPECT_EQ(OvMapInterface::MAP_CATEGORY_2D_EXTENDED,
            OvMapFileFormat::findCategory("2D-Map-Ex2"));
}

// The bounds have to lie strictly between the 32-bit limits: 2147483646 passes and 2147483647 does
// not. An empty scan has its bounds at the limits themselves and is thereby kept out. NaN fails
// too, which a check written as "refuse if outside" would miss, since comparisons with NaN are
// false.
TEST(OvMapFileFormatTest, IntegerFormNeedsNewlineAndBoundsStrictlyInside)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    const char *eol;
    double minX, minY, maxX, maxY;
    bool integerForm;
  } cases[] = {
      {"\n", -100, -100, 100, 100, true},
      {"\n", -2147483647.0, -2147483647.0, 2147483646.0, 2147483646.0, true},
      {"\n", 0, 0, 2147483647.0, 0, false},
      {"\n", 0, -2147483648.0, 0, 0, false},
      {"\n", 2147483647.0, 2147483647.0, -2147483648.0, -2147483648.0,
       false}, // the sentinel bounds of an empty scan
      {"\n", 0, 0, 1e12, 0, false},
      {"\n", nan, 0, 0, 0, false},
      {"\r\n", 0, 0, 1, 1, false},
      {"", 0, 0, 1, 1, false},
      {nullptr, 0, 0, 1, 1, false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.eol ? c.eol : "(null)") << " "
                                    << c.minX << " " << c.minY << " "
                                    << c.maxX << " " << c.maxY);
    EXPECT_EQ(c.integerForm,
              OvMapFileFormat::canWriteIntegerForm(c.eol, c.minX, c.minY,
                                                   c.maxX, c.maxY));
  }
}

TEST(OvMapFileFormatTest, IntegerLinesMatchThePrintfForm)
{
  // Includes both ends of int and long. The lowest long is the delicate one, because its magnitude
  // does not fit in a long and it cannot simply be negated before its digits are written.
  const long values[] = {0,       1,        -1,       9,        10,
                         -10,     12345,    -98765,   INT_MAX,  INT_MIN,
                         LONG_MAX, LONG_MIN, 1000000, -1000000};
  const size_t n = sizeof(values) / sizeof(values[0]);
  char buffer[OvMapFileFormat::DATA_LINE_BUFFER_SIZE];
  char expected[200];
  for (size_t i = 0; i < n; i++)
  {
    for (size_t j = 0; j < n; j++)
    {
      long two[] = {values[i], values[j]};
      snprintf(expected, sizeof(expected), "%li %li\n", two[0], two[1]);
      size_t len =
          OvMapFileFormat::formatIntegerLine(buffer, sizeof(buffer), two, 2);
      ASSERT_STREQ(expected, buffer);
      ASSERT_EQ(strlen(expected), len);

      // The last two values are taken from the far end of the table, so the four differ in length
      // and sign: i 0 and j 1 give 0, 1, -1000000 and 1000000.
      long four[] = {values[i], values[j], values[n - 1 - i], values[n - 1 - j]};
      snprintf(expected, sizeof(expected), "%li %li %li %li\n", four[0],
               four[1], four[2], four[3]);
      len = OvMapFileFormat::formatIntegerLine(buffer, sizeof(buffer), four, 4);
      ASSERT_STREQ(expected, buffer);
      ASSERT_EQ(strlen(expected), len);
    }
  }
}

TEST(OvMapFileFormatTest, IntegerLineRefusesABufferTooSmall)
{
  const long two[] = {-123, 45};
  // "-123 45\n" is 8 characters and needs 9 bytes with its zero.
  char buffer[9];
  EXPECT_EQ(8u, OvMapFileFormat::formatIntegerLine(buffer, 9, two, 2));
  EXPECT_STREQ("-123 45\n", buffer);
  // Size 8 would hold the characters but not the zero. Every size that is too small returns 0, so
  // a caller can tell a refusal from a written line, which is never empty.
  for (size_t size = 0; size < 9; size++)
  {
    SCOPED_TRACE(size);
    EXPECT_EQ(0u, OvMapFileFormat::formatIntegerLine(buffer, size, two, 2));
  }
  EXPECT_EQ(0u, OvMapFileFormat::formatIntegerLine(nullptr, 9, two, 2));
}

// What a header line's words, written joined by single blanks, come back as
// after saves and reads: the argument builder takes a backslash before a
// blank for an escaped blank, one backslash of the run per read.
TEST(OvMapFileFormatTest, RemoveBlankEscapesGivesTheTextRepeatedReadsReach)
{
  const struct
  {
    const char *written;
    const char *readBack;
  } cases[] = {
      {"a b", "a b"},
      {"a\\ b", "a b"},
      {"a\\\\\\ b", "a b"},
      {"\\ x", " x"},
      {"a\\b c\\", "a\\b c\\"},
      {"", ""},
  };
  for (const auto &c : cases)
  {
    // The whole run of backslashes before a blank goes at once: three in front of " b" leave "a
    // b". A backslash before another character or at the end of the text stays, as in the row that
    // comes back unchanged.
    EXPECT_EQ(c.readBack, OvMapFileFormat::removeBlankEscapes(c.written)) << c.written;
    // The result is what reading it again keeps.
    std::string text = OvMapFileFormat::removeBlankEscapes(c.written);
    OvArgumentBuilder once(64);
    once.addPlain(text.c_str());
    OvArgumentBuilder twice(64);
    // Feeds the first reading into a second one. Equal arguments mean that the text is stable and
    // further saves and reads no longer change it.
    twice.addPlain(once.getFullString());
    EXPECT_TRUE(OvMapFileFormat::isSameArgs(once, twice)) << c.written;
  }
}

// These texts stand in the map files themselves, so changing a constant would keep existing files
// from being read as before.
TEST(OvMapFileFormatTest, KeywordTexts)
{
  EXPECT_STREQ("Sources:", OvMapFileFormat::SOURCES_KEYWORD);
  EXPECT_STREQ("OriginLatLongAlt:", OvMapFileFormat::ORIGIN_KEYWORD);
  EXPECT_STREQ("Vivaz:", OvMapFileFormat::OBJECT_KEYWORD);
  EXPECT_STREQ("_Vivaz:", OvMapFileFormat::INACTIVE_OBJECT_KEYWORD);
  // The inactive keyword has to equal the prefix joined to the active one, "_" and "Vivaz:". The
  // std::string operand makes this a comparison of text, not of addresses.
  EXPECT_EQ(std::string(OvMapFileFormat::INACTIVE_PREFIX) +
                OvMapFileFormat::OBJECT_KEYWORD,
            OvMapFileFormat::INACTIVE_OBJECT_KEYWORD);
  // Runs parallel to texts below: entry i of one belongs to entry i of the other, and the loop
  // takes its length from texts, so a new keyword needs an entry in both at the same place.
  const char *summary[] = {
      OvMapFileFormat::DISPLAY_KEYWORD,      OvMapFileFormat::MIN_POS_KEYWORD,
      OvMapFileFormat::MAX_POS_KEYWORD,      OvMapFileFormat::NUM_POINTS_KEYWORD,
      OvMapFileFormat::POINTS_SORTED_KEYWORD,
      OvMapFileFormat::RESOLUTION_KEYWORD,
      OvMapFileFormat::LINE_MIN_POS_KEYWORD,
      OvMapFileFormat::LINE_MAX_POS_KEYWORD,
      OvMapFileFormat::NUM_LINES_KEYWORD,
      OvMapFileFormat::LINES_SORTED_KEYWORD};
  const char *texts[] = {"Display:",   "MinPos:",        "MaxPos:",
                         "NumPoints:", "PointsAreSorted:", "Resolution:",
                         "LineMinPos:", "LineMaxPos:",   "NumLines:",
                         "LinesAreSorted:"};
  for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); i++)
    EXPECT_STREQ(texts[i], summary[i]);
}

} // namespace
