/*
 * Checks the free functions of OvQ: text and list conversion, points, rectangles, coordinate texts
 * in three display modes, and robot log prefixes. Much of it is table driven, with a case struct
 * fed through a parameterised fixture and printed by its own stream operator. Two pieces of state
 * outlive a test: the display mode, which a guard object saves and restores, and the log prefixes,
 * which stay for the life of the process and so need ids of their own. Null destinations are
 * checked through captured Qt messages, since those calls report and return instead of aborting.
 */
#include "OvQ.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace OvQ
{
// For readable failures and EXPECT_EQ on rectangles.
static bool operator==(const DoubleRect &a, const DoubleRect &b)
{
  // The comparison is exact, without a tolerance, so an expected rectangle must hold precisely the
  // values the tested function produces.
  return (a.left == b.left) && (a.top == b.top) && (a.right == b.right) && (a.bottom == b.bottom);
}
// Both operators sit in namespace OvQ because argument-dependent lookup has to find them from
// inside the GoogleTest templates.
static std::ostream &operator<<(std::ostream &out, const DoubleRect &r)
{
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}

namespace
{
/// Puts the process-wide display mode back, since the whole binary may run
/// in one process.
class CoordDisplayGuard
{
public:
  // The old mode is read in the initialiser, before the body sets the new one. The parameter is a
  // plain int so that cases can also ask for modes outside the known ones, such as 3 and -1.
  explicit CoordDisplayGuard(int mode) : mySaved(OvQ::getCoordDisplay())
  {
    OvQ::setCoordDisplay(static_cast<OvQ::CoordDisplay>(mode));
  }
  ~CoordDisplayGuard() { OvQ::setCoordDisplay(mySaved); }

private:
  OvQ::CoordDisplay mySaved;
};

// ---- strings and lists ----------------------------------------------------

TEST(OvQStrings, EmptyMeansNullOrWithoutCharacters)
{
  EXPECT_TRUE(OvQ::isStringEmpty(QString()));
  EXPECT_TRUE(OvQ::isStringEmpty(QString("")));
  EXPECT_FALSE(OvQ::isStringEmpty(QString(" ")));
  EXPECT_FALSE(OvQ::isStringEmpty(QString("a")));
}

TEST(OvQStrings, ToTextCopiesLatin1AndEmptiesForNull)
{
  // Starting from "old" shows that a null string clears the destination rather than leaving it
  // alone.
  std::string text = "old";
  OvQ::toText(&text, QString());
  EXPECT_EQ(text, "");

  // In Latin-1 the last letter is the single byte E9; a UTF-8 conversion would give two bytes and
  // fail the comparison.
  OvQ::toText(&text, QString::fromLatin1("caf\xe9"));
  EXPECT_EQ(text, "caf\xe9");

  QtMessageCapture qt;
  OvQ::toText(nullptr, QString("x"));
  EXPECT_TRUE(qt.contains("ASSERT: \"toText != NULL\""));
}

TEST(OvQStrings, ListConversionsReplaceTheDestination)
{
  // The null entry has to become an empty text and keep its place, so that the list still has
  // three entries and "c" stays at index 2.
  std::list<std::string> stdList = {"stale"};
  OvQ::toStringStdList(&stdList, QStringList{"a", QString(), "c"});
  EXPECT_EQ(stdList, (std::list<std::string>{"a", "", "c"}));

  QStringList qtList{"stale"};
  OvQ::toStringList(&qtList, stdList);
  // QString compares null and empty as equal, so this check accepts either form for the middle
  // entry.
  EXPECT_EQ(qtList, (QStringList{"a", "", "c"}));

  QtMessageCapture qt;
  OvQ::toStringStdList(nullptr, qtList);
  OvQ::toStringList(nullptr, stdList);
  EXPECT_EQ(qt.count("ASSERT: \"toList != NULL\""), 2);
}

TEST(OvQStrings, LooksUpTextsInStandardLists)
{
  // The list holds "goal" twice, so a lookup must give the first index, and its last entry is
  // empty, which must count as an ordinary text with index 3.
  const std::list<std::string> list = {"goal", "dock", "goal", ""};

  EXPECT_TRUE(OvQ::containsText("dock", list));
  EXPECT_FALSE(OvQ::containsText("Dock", list));
  EXPECT_EQ(OvQ::indexOfText("goal", list), 0);
  EXPECT_EQ(OvQ::indexOfText("dock", list), 1);
  EXPECT_EQ(OvQ::indexOfText("", list), 3);
  EXPECT_EQ(OvQ::indexOfText("home", list), -1);

  EXPECT_STREQ(OvQ::getListItem(1, list), "dock");
  EXPECT_STREQ(OvQ::getListItem(3, list), "");
  // Index 4 equals the size, the first one out of range. The null result differs from the empty
  // text at index 3, so callers can tell "no entry" from "empty entry".
  EXPECT_EQ(OvQ::getListItem(4, list), nullptr);
  EXPECT_EQ(OvQ::getListItem(-1, list), nullptr);
}

TEST(OvQStrings, SortsByCharacterCodesKeepingDuplicates)
{
  // The order follows the codes B (66), _ (95) and a (97), so it is neither alphabetical without
  // case nor dependent on a locale. A text that is a prefix of another, as "a" of "aa", comes
  // first.
  QStringList list{"b", "a", "B", "b", "_", "aa"};
  OvQ::sortStringList(&list);
  EXPECT_EQ(list, (QStringList{"B", "_", "a", "aa", "b", "b"}));
}

// ---- points -----------------------------------------------------------------

TEST(OvQPoints, ConvertBetweenPolygonAndVectorBothWays)
{
  const QPolygon polygon{QPoint(1, 2), QPoint(-3, 4), QPoint(5, -6)};
  // Both destinations start longer than the source, with 7 and 10 points, so leftovers at the end
  // would show up in the comparisons.
  std::vector<QPoint> vector(7, QPoint(9, 9));
  OvQ::toPointVector(&vector, polygon);
  EXPECT_EQ(vector, (std::vector<QPoint>{QPoint(1, 2), QPoint(-3, 4), QPoint(5, -6)}));

  QPolygon back(10);
  OvQ::toPointArray(&back, vector);
  EXPECT_EQ(back, polygon);

  OvQ::toPointArray(&back, std::vector<QPoint>());
  EXPECT_TRUE(back.isEmpty());

  QtMessageCapture qt;
  OvQ::toPointVector(nullptr, polygon);
  OvQ::toPointArray(nullptr, vector);
  EXPECT_EQ(qt.count("ASSERT: \"toPoints != NULL\""), 2);
}

// ---- rectangles -------------------------------------------------------------

struct PixelRectCase
{
  OvQ::DoubleRect rect;
  // Result of toRect(): the corner is truncated, and each size is the difference of the edges plus
  // one, rounded.
  QRect plain;
  // Result of toRectExpanded(), one pixel more on each side than the plain rectangle before
  // rounding.
  QRect expanded;
  // Result of toRectShrunk(), one pixel less on each side. The size may come out negative.
  QRect shrunk;
};

std::ostream &operator<<(std::ostream &out, const PixelRectCase &c)
{
  return out << c.rect;
}

class OvQPixelRect : public ::testing::TestWithParam<PixelRectCase>
{
};

TEST_P(OvQPixelRect, TruncatesCornersAndRoundsSizes)
{
  const PixelRectCase &c = GetParam();
  EXPECT_EQ(OvQ::toRect(c.rect), c.plain);
  EXPECT_EQ(OvQ::toRectExpanded(c.rect), c.expanded);
  EXPECT_EQ(OvQ::toRectShrunk(c.rect), c.shrunk);
}

// In the third case the width is 3.25 - 0.75 + 1 = 3.5, which rounds to 4. Expanding moves the
// left edge to -0.25, which truncates to 0 and not -1. Shrinking moves it to 1.75, which rounds to
// 2, and leaves a width of 2.5 - 1 = 1.5, truncated to 1. The last case is a single point: it
// still covers one pixel, and shrinking it gives a size of -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQPixelRect,
    ::testing::Values(
        // Width 10.6 rounds up to 11, height 5.4 down to 5.
        PixelRectCase{{0, 0, 9.6, 4.4}, QRect(0, 0, 11, 5), QRect(-1, -1, 13, 7), QRect(1, 1, 8, 3)},
        PixelRectCase{{10, 10, 20, 20}, QRect(10, 10, 11, 11), QRect(9, 9, 13, 13),
                      QRect(11, 11, 9, 9)},
        // Halves round away from zero; shrinking rounds the corner and
        // truncates the size.
        PixelRectCase{{0.75, 2.25, 3.25, 5.25}, QRect(0, 2, 4, 4), QRect(0, 1, 6, 6),
                      QRect(2, 3, 1, 2)},
        PixelRectCase{{5.9, 7.5, 5.9, 7.5}, QRect(5, 7, 1, 1), QRect(4, 6, 3, 3),
                      QRect(7, 9, -1, -1)}));

TEST(OvQRect, ContainsIncludesTheEdges)
{
  const OvQ::DoubleRect rect{0, 0, 10, 5};
  struct Case
  {
    double x, y;
    bool inside;
  };
  // The outside values miss by as little as 0.001, so the edges are inclusive but have no
  // tolerance. Both overloads, with separate coordinates and with a point, must agree.
  const Case cases[] = {{0, 0, true},      {10, 5, true},   {5, 2.5, true}, {-0.001, 2, false},
                        {10.001, 2, false}, {5, -0.1, false}, {5, 5.1, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(OvQ::contains(rect, c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_EQ(OvQ::contains(rect, OvQ::DoublePoint{c.x, c.y}), c.inside) << c.x << ", " << c.y;
  }
}

struct RectPairCase
{
  // Also serves as the suffix of the test name, so it must be unique and consist of letters and
  // digits.
  const char *name;
  OvQ::DoubleRect a;
  OvQ::DoubleRect b;
  // Touching counts: a shared edge or a shared corner is an intersection.
  bool intersects;
  // All zero when the rectangles do not intersect, which cannot be told from a real intersection
  // at the origin without asking intersects().
  OvQ::DoubleRect intersection;
  OvQ::DoubleRect unionRect;
};

std::ostream &operator<<(std::ostream &out, const RectPairCase &c)
{
  return out << c.name;
}

class OvQRectPair : public ::testing::TestWithParam<RectPairCase>
{
};

// The order of the arguments matters to these functions, as the two cases with an all-zero
// rectangle show, so a and b must not be swapped here.
TEST_P(OvQRectPair, IntersectsIntersectionAndUnion)
{
  const RectPairCase &c = GetParam();
  EXPECT_EQ(OvQ::intersects(c.a, c.b), c.intersects);
  EXPECT_EQ(OvQ::intersection(c.a, c.b), c.intersection);
  EXPECT_EQ(OvQ::unionRect(c.a, c.b), c.unionRect);
}

// For "overlap" the intersection takes the larger left and top, 5 and 0, and the smaller right and
// bottom, 10 and 5. For "reversedUnion" the smaller left is 5 and the larger right is 2, and
// putting these in order gives 2 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvQRectPair,
    ::testing::Values(
        RectPairCase{"overlap", {0, 0, 10, 10}, {5, -5, 15, 5}, true, {5, 0, 10, 5},
                     {0, -5, 15, 10}},
        RectPairCase{"sharedEdge", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10},
                     {0, 0, 20, 10}},
        RectPairCase{"sharedCorner", {0, 0, 10, 10}, {10, 10, 20, 20}, true, {10, 10, 10, 10},
                     {0, 0, 20, 20}},
        RectPairCase{"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, {0, 0, 10, 10}},
        RectPairCase{"apart", {0, 0, 10, 10}, {11, 0, 20, 10}, false, {0, 0, 0, 0},
                     {0, 0, 20, 10}},
        // An all-zero second rectangle is "no extent", even where it would
        // touch; as the first one it is an ordinary point.
        RectPairCase{"zeroSecond", {-5, -5, 5, 5}, {0, 0, 0, 0}, false, {0, 0, 0, 0},
                     {-5, -5, 5, 5}},
        RectPairCase{"zeroFirst", {0, 0, 0, 0}, {-5, -5, 5, 5}, true, {0, 0, 0, 0},
                     {-5, -5, 5, 5}},
        // Rectangles given the wrong way round come out normalised.
        RectPairCase{"reversedUnion", {5, 5, 1, 1}, {6, 6, 2, 2}, false, {0, 0, 0, 0},
                     {2, 2, 5, 5}}),
    [](const ::testing::TestParamInfo<RectPairCase> &info) { return info.param.name; });

// ---- coordinate texts --------------------------------------------------------

struct CoordTextCase
{
  int mode;
  double mm;
  // Text for showing, which carries the unit " m" in meters.
  const char *display;
  // Text for editing, without that unit, in the form fromCoordString() reads back.
  const char *coord;
};

std::ostream &operator<<(std::ostream &out, const CoordTextCase &c)
{
  return out << "mode " << c.mode << " " << c.mm << " mm";
}

class OvQCoordText : public ::testing::TestWithParam<CoordTextCase>
{
};

TEST_P(OvQCoordText, FormatsInTheCurrentMode)
{
  const CoordTextCase &c = GetParam();
  // The guard must come before the conversions, because they take the mode from the process-wide
  // setting and not from an argument.
  CoordDisplayGuard guard(c.mode);
  EXPECT_EQ(OvQ::toCoordDisplayString(c.mm), QString::fromLatin1(c.display));
  EXPECT_EQ(OvQ::toCoordString(c.mm), QString::fromLatin1(c.coord));
}

INSTANTIATE_TEST_SUITE_P(
    Millimeters, OvQCoordText,
    ::testing::Values(CoordTextCase{0, 1234.6, "1235", "1235"},
                      CoordTextCase{0, -1234.4, "-1234", "-1234"},
                      CoordTextCase{0, 0, "0", "0"}));

// Three decimals of a meter are whole millimeters: 1234.6 mm is 1.2346 m and becomes 1.235.
INSTANTIATE_TEST_SUITE_P(
    Meters, OvQCoordText,
    ::testing::Values(CoordTextCase{1, 1234.6, "1.235 m", "1.235"},
                      CoordTextCase{1, -50, "-0.050 m", "-0.050"},
                      CoordTextCase{1, 0, "0.000 m", "0.000"}));

// Lengths are rounded to an eighth of an inch. 1000 mm is 39.37 inches, or 3 feet and 3.37 inches,
// and 0.37 * 8 = 2.96 rounds to 3/8. 303.5 mm is 11.949 inches, whose fraction rounds to eight
// eighths, so the carry runs through the inches into the feet; 303 mm stays just below that. A
// negative length has its sign once, in front of the feet.
INSTANTIATE_TEST_SUITE_P(
    FeetInches, OvQCoordText,
    ::testing::Values(CoordTextCase{2, 1000, "3' 3-3/8\"", "3' 3-3/8\""},
                      CoordTextCase{2, 304.8, "1' 0\"", "1' 0\""},
                      CoordTextCase{2, 25.4, "0' 1\"", "0' 1\""},
                      CoordTextCase{2, 3.175, "0' 1/8\"", "0' 1/8\""},
                      CoordTextCase{2, -609.6, "-2' 0\"", "-2' 0\""},
                      CoordTextCase{2, 3.0, "0' 1/8\"", "0' 1/8\""},
                      CoordTextCase{2, 1.0, "0' 0\"", "0' 0\""},
                      CoordTextCase{2, 0, "0' 0\"", "0' 0\""},
                      // Fractions in lowest terms.
                      CoordTextCase{2, 12.7, "0' 1/2\"", "0' 1/2\""},
                      CoordTextCase{2, 19.05, "0' 3/4\"", "0' 3/4\""},
                      CoordTextCase{2, 38.1, "0' 1-1/2\"", "0' 1-1/2\""},
                      // Eight eighths make the next inch.
                      CoordTextCase{2, 50.5, "0' 2\"", "0' 2\""},
                      // A rest that rounds up to twelve inches is a foot.
                      CoordTextCase{2, 303.5, "1' 0\"", "1' 0\""},
                      CoordTextCase{2, 303, "0' 11-7/8\"", "0' 11-7/8\""},
                      CoordTextCase{2, -303.5, "-1' 0\"", "-1' 0\""}));

INSTANTIATE_TEST_SUITE_P(UnknownMode, OvQCoordText,
                         ::testing::Values(CoordTextCase{3, 1000, "", ""},
                                           CoordTextCase{-1, 1000, "", ""}));

TEST(OvQCoord, ModeStartsAtMillimetersAndIsKept)
{
  // This holds only while the tests that change the mode put it back, as they may run earlier in
  // the same process.
  EXPECT_EQ(OvQ::getCoordDisplay(), OvQ::COORD_DISPLAY_MILLIMETERS);
  {
    // The inner block ends the guard's life, so the check after it sees the restored mode.
    CoordDisplayGuard guard(OvQ::COORD_DISPLAY_FEET_INCHES);
    EXPECT_EQ(OvQ::getCoordDisplay(), OvQ::COORD_DISPLAY_FEET_INCHES);
  }
  EXPECT_EQ(OvQ::getCoordDisplay(), OvQ::COORD_DISPLAY_MILLIMETERS);
}

struct CoordParseCase
{
  int mode;
  const char *text;
  // Expected result even on failure, where it may be other than 0 because the readable parts still
  // count.
  int mm;
  bool ok;
};

std::ostream &operator<<(std::ostream &out, const CoordParseCase &c)
{
  return out << "mode " << c.mode << " \"" << c.text << "\"";
}

class OvQCoordParse : public ::testing::TestWithParam<CoordParseCase>
{
};

TEST_P(OvQCoordParse, ReadsMillimetersAndReportsFailure)
{
  const CoordParseCase &c = GetParam();
  CoordDisplayGuard guard(c.mode);
  // The flag starts as the opposite of what is expected, so a call that never writes it fails the
  // test.
  bool ok = !c.ok;
  EXPECT_EQ(OvQ::fromCoordString(QString::fromLatin1(c.text), &ok), c.mm);
  EXPECT_EQ(ok, c.ok);
  // Without a flag the value is the same.
  EXPECT_EQ(OvQ::fromCoordString(QString::fromLatin1(c.text)), c.mm);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Blanks around the number are
// ignored, but an empty text is a failure in this mode.
INSTANTIATE_TEST_SUITE_P(
    Millimeters, OvQCoordParse,
    ::testing::Values(CoordParseCase{0, "1234.6", 1235, true},
                      CoordParseCase{0, "2.5", 3, true},
                      CoordParseCase{0, "-2.5", -3, true},
                      CoordParseCase{0, " 42 ", 42, true},
                      CoordParseCase{0, "abc", 0, false},
                      CoordParseCase{0, "", 0, false}));

// The text with its unit is refused, so what toCoordDisplayString() writes in meters cannot be
// read back.
INSTANTIATE_TEST_SUITE_P(
    Meters, OvQCoordParse,
    ::testing::Values(CoordParseCase{1, "1.5", 1500, true},
                      CoordParseCase{1, "-0.25", -250, true},
                      CoordParseCase{1, "1.235 m", 0, false}));

// 3 feet 3-3/8 inches are 39.375 inches, or 1000.1 mm, giving 1000. A number without a mark is
// inches. The hyphen in 1' -1/4" joins the fraction and is no minus sign: 12.25 inches give 311. A
// part that cannot be read counts as zero and clears the flag while the rest is added up, so 1-1/0
// still gives 25. Here an empty text is a valid zero, unlike in millimeters.
INSTANTIATE_TEST_SUITE_P(
    FeetInches, OvQCoordParse,
    ::testing::Values(CoordParseCase{2, "3' 3-3/8\"", 1000, true},
                      // Fractional feet: the inches are not read.
                      CoordParseCase{2, "1.5'", 457, true},
                      CoordParseCase{2, "1.5' 6\"", 457, true},
                      CoordParseCase{2, "5", 127, true},
                      CoordParseCase{2, "5\"", 127, true},
                      CoordParseCase{2, "2'", 610, true},
                      CoordParseCase{2, "1' 6\"", 457, true},
                      CoordParseCase{2, "  -2' 0\"  ", -610, true},
                      CoordParseCase{2, "3/8", 10, true},
                      CoordParseCase{2, "0' 1-1/2\"", 38, true},
                      CoordParseCase{2, "1' -1/4\"", 311, true},
                      CoordParseCase{2, "6.5\"", 165, true},
                      CoordParseCase{2, "'6", 152, true},
                      CoordParseCase{2, "", 0, true},
                      CoordParseCase{2, "1/0", 0, false},
                      CoordParseCase{2, "1-1/0", 25, false},
                      CoordParseCase{2, "a/8", 0, false},
                      CoordParseCase{2, "x-1/8", 3, false},
                      CoordParseCase{2, "abc", 0, false},
                      CoordParseCase{2, "x' 3\"", 76, false}));

// An unknown mode yields 0 but reports success, so the flag alone does not show that the text was
// read.
INSTANTIATE_TEST_SUITE_P(UnknownMode, OvQCoordParse,
                         ::testing::Values(CoordParseCase{3, "1234", 0, true}));

TEST(OvQCoord, ParsingLogsTheText)
{
  LogCapture cap(OvLog::Normal);
  OvQ::fromCoordString("12.5");
  EXPECT_TRUE(cap.contains("OvQ::fromCoordString(12.5)"));
}

class OvQCoordRoundTrip : public ::testing::TestWithParam<int>
{
};

// Whatever a mode writes, it reads back to the same length, up to the
// precision of its text (a sixteenth of an inch for feet and inches).
TEST_P(OvQCoordRoundTrip, ReadsBackWhatItWrites)
{
  CoordDisplayGuard guard(GetParam());
  // Rounding to an eighth of an inch is off by at most a sixteenth, 1.5875 mm, and rounding to
  // whole millimeters adds up to 0.5. The other two modes write whole millimeters and must match
  // exactly.
  const double tolerance = (GetParam() == OvQ::COORD_DISPLAY_FEET_INCHES) ? 25.4 / 16 + 0.5 : 0;
  for (int mm = -5000; mm <= 5000; mm += 37) {
    bool ok = false;
    const QString text = OvQ::toCoordString(mm);
    const int back = OvQ::fromCoordString(text, &ok);
    EXPECT_TRUE(ok) << text.toStdString();
    EXPECT_LE(std::abs(back - mm), tolerance) << mm << " -> " << text.toStdString();
  }
}

// A further display mode must be added to this list by hand to be covered.
INSTANTIATE_TEST_SUITE_P(Modes, OvQCoordRoundTrip, ::testing::Values(0, 1, 2));

// ---- robot log prefixes ---------------------------------------------------------

TEST(OvQLogPrefix, FirstPrefixStaysAndUnknownIdsHaveNone)
{
  // Ids far from any the rest of the suite uses, since prefixes stay for the
  // life of the process.
  const int robotId = 710001;
  // An id without a prefix gives an empty text and not a null pointer.
  EXPECT_STREQ(OvQ::getRobotLogPrefix(710000), "");

  OvQ::setRobotLogPrefix(robotId, "alpha[710001]: ");
  // The raw pointer is kept on purpose, to show that the later call neither frees nor rewrites the
  // stored text.
  const char *first = OvQ::getRobotLogPrefix(robotId);
  EXPECT_STREQ(first, "alpha[710001]: ");

  OvQ::setRobotLogPrefix(robotId, "beta[710001]: ");
  EXPECT_STREQ(OvQ::getRobotLogPrefix(robotId), "alpha[710001]: ");
  // The text handed out earlier is still the stored one.
  EXPECT_STREQ(first, "alpha[710001]: ");
}

TEST(OvQLogPrefix, AnEmptyPrefixMayBeReplaced)
{
  // A fresh id on every repetition of the test.
  static int repetition = 0;
  // With a reused id the prefix would already be "gamma: " and the first expectation would fail.
  const int robotId = 710100 + repetition++;
  OvQ::setRobotLogPrefix(robotId, "");
  EXPECT_STREQ(OvQ::getRobotLogPrefix(robotId), "");
  OvQ::setRobotLogPrefix(robotId, "gamma: ");
  EXPECT_STREQ(OvQ::getRobotLogPrefix(robotId), "gamma: ");
}

TEST(OvQLogPrefix, ThreadsRacingToSetAPrefixAgreeOnTheFirst)
{
  // When the test is repeated in one process these ids already have prefixes. It still passes
  // then, but the writers no longer race for the first one.
  const int firstId = 720000;
  const int idCount = 200;
  // The three threads spin on this flag, so that they start working at about the same time and
  // really overlap.
  std::atomic<bool> go{false};
  // Each writer offers its own prefix for every id; the readers keep every
  // text they see and check that a seen prefix never changes afterwards.
  auto writer = [&](char tag) {
    while (!go.load())
      std::this_thread::yield();
    for (int id = firstId; id < firstId + idCount; id++)
      OvQ::setRobotLogPrefix(id, QString("%1[%2]: ").arg(QChar(tag)).arg(id));
  };
  std::atomic<int> changed{0};
  auto reader = [&]() {
    std::vector<std::string> seen(idCount);
    while (!go.load())
      std::this_thread::yield();
    for (int pass = 0; pass < 50; pass++) {
      for (int i = 0; i < idCount; i++) {
        // The text is copied at once, so the later comparison works on what was read in this pass.
        const std::string now = OvQ::getRobotLogPrefix(firstId + i);
        // Going from empty to a prefix is the normal first write. Only a change from one prefix to
        // another counts as an error.
        if (!seen[i].empty() && (now != seen[i]))
          changed++;
        if (!now.empty())
          seen[i] = now;
      }
    }
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  std::thread r(reader);
  go = true;
  // The threads use locals of this test by reference, so they must be joined before it ends, and
  // the checks below need the final state.
  a.join();
  b.join();
  r.join();

  EXPECT_EQ(changed.load(), 0);
  for (int id = firstId; id < firstId + idCount; id++) {
    const std::string prefix = OvQ::getRobotLogPrefix(id);
    const std::string suffix = "[" + std::to_string(id) + "]: ";
    // Either writer may win an id, but the text must be one writer's whole prefix and not a
    // mixture.
    EXPECT_TRUE(prefix == "a" + suffix || prefix == "b" + suffix) << prefix;
  }
}
}
