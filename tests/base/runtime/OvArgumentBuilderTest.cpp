/*
 * Checks how OvArgumentBuilder splits text into an argument list and keeps a joined full string
 * beside it. Most tests feed a new builder some text and compare the list, read back through
 * argsOf, and the string, which an append extends, an insert rebuilds and a plain removal leaves
 * alone. The fixture's log capture is the other output checked, since dropped words and cut text
 * are reported there and not by a return value.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvLog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> argsOf(const OvArgumentBuilder &builder)
{
  std::vector<std::string> args;
  for (unsigned int i = 0; i < builder.getArgc(); ++i)
    args.push_back(builder.getArg(i));
  return args;
}

class OvArgumentBuilderTest : public ::testing::Test
{
protected:
  // Lines equal to the text, not merely holding it.
  long countLog(const std::string &text) const
  {
    std::vector<std::string> lines = myLog.lines();
    return std::count(lines.begin(), lines.end(), text);
  }

  // GoogleTest makes a new fixture for each test, so the clear() calls matter just where one test
  // counts lines more than once.
  LogCapture myLog;
};

// One row of the splitting table. With '\0' as separator white space alone splits; with '|' both
// blanks and the bar split, and the full string is joined with the bar.
struct SplitCase
{
  const char *name;
  const char *text;
  char separator;
  std::vector<std::string> args;
  const char *fullString;
};

TEST_F(OvArgumentBuilderTest, SplitsLikeAShell)
{
  const SplitCase cases[] = {
      {"blanks and tabs", "  a b\tc  ", '\0', {"a", "b", "c"}, "a b c"},
      {"separator runs", "a|b c||d", '|', {"a", "b", "c", "d"}, "a|b|c|d"},
      {"leading separator", "|a", '|', {"", "a"}, "|a"},
      {"blanks before leading separator", "  |a", '|', {"", "a"}, "|a"},
      {"trailing separator", "a|", '|', {"a"}, "a"},
      {"escaped blank inside word", "one\\ two three", '\0',
       {"one two", "three"}, "one two three"},
      {"escaped blank at start", "\\ word", '\0', {" word"}, " word"},
      {"escaped blank between words", "a \\ b", '\0', {"a", "b"}, "a b"},
      {"escaped blank at end", "x\\ ", '\0', {"x "}, "x "},
      {"backslash before other char", "a\\b c\\", '\0', {"a\\b", "c\\"},
       "a\\b c\\"},
      {"quotes are ordinary", "\"two words\" x", '\0',
       {"\"two", "words\"", "x"}, "\"two words\" x"},
      {"line ends", "a\r\nb\n", '\0', {"a", "b"}, "a b"},
      {"high bytes are ordinary", "\xff\xfe a\x80", '\0',
       {"\xff\xfe", "a\x80"}, "\xff\xfe a\x80"},
  };
  for (const SplitCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvArgumentBuilder builder(512, c.separator);
    builder.addPlain(c.text);
    EXPECT_EQ(argsOf(builder), c.args);
    EXPECT_STREQ(builder.getFullString(), c.fullString);
  }
}

TEST_F(OvArgumentBuilderTest, AppendsAcrossAddsWithSeparator)
{
  OvArgumentBuilder flags(512, '|');
  flags.addPlain("SEPARATE_SECTION");
  flags.addPlain("CENTRAL_SECTION|X");
  EXPECT_EQ(argsOf(flags),
            (std::vector<std::string>{"SEPARATE_SECTION", "CENTRAL_SECTION", "X"}));
  EXPECT_STREQ(flags.getFullString(), "SEPARATE_SECTION|CENTRAL_SECTION|X");
  EXPECT_EQ(flags.getSeparator(), '|');
}

// Null is treated like blank text: no argument, an empty full string and one log line.
TEST_F(OvArgumentBuilderTest, WhiteSpaceOnlyAddsNothingAndLogsUnlessQuiet)
{
  const char *blanks[] = {"", "   ", " \t\r\n", nullptr};
  for (const char *text : blanks)
  {
    myLog.clear();
    OvArgumentBuilder builder;
    builder.addPlain(text);
    EXPECT_EQ(builder.getArgc(), 0u);
    EXPECT_STREQ(builder.getFullString(), "");
    EXPECT_EQ(countLog("All white space add for argument builder."), 1);

    // Nothing was added, so the next word still has no separator before it.
    builder.addPlain("a");
    EXPECT_STREQ(builder.getFullString(), "a");
  }

  myLog.clear();
  OvArgumentBuilder quiet;
  quiet.setQuiet(true);
  quiet.addPlain("   ");
  EXPECT_EQ(countLog("All white space add for argument builder."), 0);
}

// In these cases one word fewer fits than the number given to the constructor. Of the 512 words w0
// to w511 the first 511 fit, so w510 is the last kept and w511 is dropped with one log line.
TEST_F(OvArgumentBuilderTest, DropsWordsBeyondCapacity)
{
  std::string line;
  for (int i = 0; i < 512; ++i)
    line += "w" + std::to_string(i) + " ";
  OvArgumentBuilder builder(512);
  builder.addPlain(line.c_str());
  ASSERT_EQ(builder.getArgc(), 511u);
  EXPECT_STREQ(builder.getArg(510), "w510");
  EXPECT_EQ(countLog("OvArgumentBuilder::Add: could not add argument since "
                     "argc (511) has grown beyond the argv given in the "
                     "constructor (512)"),
            1);

  // Each further word logs again; earlier words of the same text stay.
  myLog.clear();
  // Three words fit. The words d and e, then f from a separate call, are each refused, which makes
  // three equal lines, because argc stays at 3.
  OvArgumentBuilder small(4);
  small.addPlain("a b c d e");
  small.addPlainAsIs("f");
  EXPECT_EQ(argsOf(small), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_STREQ(small.getFullString(), "a b c");
  EXPECT_EQ(countLog("OvArgumentBuilder::Add: could not add argument since "
                     "argc (3) has grown beyond the argv given in the "
                     "constructor (4)"),
            3);

  OvArgumentBuilder none(0);
  none.addPlain("a");
  EXPECT_EQ(none.getArgc(), 0u);
  EXPECT_NE(none.getArgv(), nullptr);
}

// The limit of 9999 characters applies to the whole text, not to each word. The 12000 letters
// exceed it by themselves, so the word loses its end and the second word is lost completely.
TEST_F(OvArgumentBuilderTest, CutsOverLongTextWithALogLine)
{
  std::string word(12000, 'x');
  OvArgumentBuilder builder;
  builder.addPlain((word + " tail").c_str());
  ASSERT_EQ(builder.getArgc(), 1u);
  EXPECT_EQ(std::string(builder.getArg(0)).size(), 9999u);
  bool logged = false;
  for (const std::string &line : myLog.lines())
    logged = logged || line.find("OvArgumentBuilder::Add: text longer") == 0;
  EXPECT_TRUE(logged);

  // A text of exactly 9999 characters is taken whole, without a log line.
  myLog.clear();
  OvArgumentBuilder exact;
  // 9994 letters plus the five characters of " tail" make 9999.
  exact.addPlain((std::string(9994, 'y') + " tail").c_str());
  EXPECT_EQ(argsOf(exact),
            (std::vector<std::string>{std::string(9994, 'y'), "tail"}));
  EXPECT_TRUE(myLog.lines().empty());
}

// An insert rebuilds the full string from the list, while an append adds to the end of the string
// already there. That is why one string can hold both blanks and a bar as joiners.
TEST_F(OvArgumentBuilderTest, InsertsAtPositionAndRebuildsFullString)
{
  OvArgumentBuilder builder(512, '|');
  builder.addPlain("a|b");
  builder.addPlain("x y", 1);
  EXPECT_EQ(argsOf(builder), (std::vector<std::string>{"a", "x", "y", "b"}));
  // The rebuild joins with blanks whatever the separator.
  EXPECT_STREQ(builder.getFullString(), "a x y b");

  builder.addPlain("z", 4); // at the count: still an insert
  EXPECT_EQ(argsOf(builder).back(), "z");
  EXPECT_STREQ(builder.getFullString(), "a x y b z");

  builder.addPlain("end", 99); // beyond the count: append with separator
  EXPECT_STREQ(builder.getFullString(), "a x y b z|end");

  OvArgumentBuilder front;
  front.addPlain("b");
  front.addPlainAsIs("a 1", 0);
  EXPECT_EQ(argsOf(front), (std::vector<std::string>{"a 1", "b"}));
  EXPECT_STREQ(front.getFullString(), "a 1 b");
}

// A position of -1 appends. addStrings splits each string into words, while addStringsAsIs keeps
// each one as a single argument.
TEST_F(OvArgumentBuilderTest, AddsStringArrays)
{
  const char *strings[] = {"p q", "r"};

  OvArgumentBuilder appended;
  appended.addPlain("a");
  appended.addStrings(strings, 2, -1);
  EXPECT_EQ(argsOf(appended), (std::vector<std::string>{"a", "p", "q", "r"}));

  // String i goes to position + i, so "r" lands among the words of "p q".
  OvArgumentBuilder inserted;
  inserted.addPlain("a");
  inserted.addStrings(2, strings, 0);
  // After the first string the list is p, q, a; r then goes to index 1 and pushes q and a back.
  EXPECT_EQ(argsOf(inserted), (std::vector<std::string>{"p", "r", "q", "a"}));

  OvArgumentBuilder asIs;
  asIs.addPlain("a b");
  asIs.addStringsAsIs(2, strings, 1);
  EXPECT_EQ(argsOf(asIs), (std::vector<std::string>{"a", "p q", "r", "b"}));

  OvArgumentBuilder asIsAppended;
  asIsAppended.addStringsAsIs(2, strings, -1);
  EXPECT_EQ(argsOf(asIsAppended), (std::vector<std::string>{"p q", "r"}));
  EXPECT_STREQ(asIsAppended.getFullString(), "p q r");
}

// The formatted result is split like plain text, so the blank inside the %s value separates words
// too, and the same 9999 limit holds.
TEST_F(OvArgumentBuilderTest, FormatsAndSplits)
{
  OvArgumentBuilder builder;
  builder.add("%d %s", 5, "x y");
  EXPECT_EQ(argsOf(builder), (std::vector<std::string>{"5", "x", "y"}));

  OvArgumentBuilder longOne;
  longOne.add("%s", std::string(15000, 'k').c_str());
  ASSERT_EQ(longOne.getArgc(), 1u);
  EXPECT_EQ(std::string(longOne.getArg(0)).size(), 9999u);
}

// A pointer from getArg outlives the argument's removal: its text stays readable through later
// removals and adds.
TEST_F(OvArgumentBuilderTest, RemovesArgumentsAndKeepsTheirTexts)
{
  OvArgumentBuilder builder;
  builder.addPlain("a b c");
  const char *removed = builder.getArg(1);

  builder.removeArg(1);
  EXPECT_EQ(argsOf(builder), (std::vector<std::string>{"a", "c"}));
  EXPECT_STREQ(builder.getFullString(), "a b c"); // not rebuilt
  EXPECT_STREQ(removed, "b");                     // still readable

  builder.removeArg(0, true);
  EXPECT_EQ(argsOf(builder), (std::vector<std::string>{"c"}));
  EXPECT_STREQ(builder.getFullString(), "c");

  builder.addPlain("d");
  // Two arguments are left, so index 2 is one past the end: it is logged and the list stays as it
  // is.
  builder.removeArg(2);
  EXPECT_EQ(argsOf(builder), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(countLog("OvArgumentBuilder::removeArg: 2 is greater than the "
                     "number of arguments which is 2"),
            1);
  EXPECT_STREQ(removed, "b");
}

TEST_F(OvArgumentBuilderTest, OutOfRangeIndexGivesNullAndFalse)
{
  OvArgumentBuilder builder;
  builder.addPlain("1");
  // Starts as true, and is reset before each later call, so a call that failed to write the flag
  // would be noticed.
  bool ok = true;
  EXPECT_EQ(builder.getArg(1), nullptr);
  // This is the largest size_t; a range check that added one to it would wrap to 0 and let it
  // pass.
  EXPECT_EQ(builder.getArg(static_cast<size_t>(-1)), nullptr);
  EXPECT_FALSE(builder.isArgBool(1));
  EXPECT_FALSE(builder.getArgBool(1, &ok));
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(builder.getArgInt(1, &ok), 0);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(builder.getArgDouble(1, &ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(builder.isArgInt(1));
  EXPECT_FALSE(builder.isArgDouble(1));
}

// Decimal and 0x or 0X hexadecimal are read, and the whole text must be used up: 12ab and 0x1G are
// refused instead of giving 12 or 1. A refused text gives 0 with a false flag, so the value alone
// cannot tell a failure from the text 0.
TEST_F(OvArgumentBuilderTest, ReadsIntegers)
{
  struct
  {
    const char *text;
    bool ok;
    int value;
  } const cases[] = {
      {"0x1F", true, 31}, {"0X10", true, 16}, {"0x", false, 0},
      {"12ab", false, 0}, {"-7", true, -7},   {"42", true, 42},
      {"0", true, 0},     {"1.5", false, 0},  {"0x1G", false, 0},
      {"", false, 0},
      {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},      {"4294967297", false, 0}, // beyond an int: refused, not wrapped
      {"0x100000001", false, 0},     {"99999999999999999999", false, 0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    OvArgumentBuilder builder;
    builder.addPlainAsIs(c.text);
    bool ok = !c.ok;
    EXPECT_EQ(builder.getArgInt(0, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(builder.isArgInt(0), c.ok);
  }
}

// Trailing text refuses the value: 1.5x gives 0.0 and false, not 1.5. INF is read in both capital
// and small letters.
TEST_F(OvArgumentBuilderTest, ReadsDoubles)
{
  struct
  {
    const char *text;
    bool ok;
    double value;
  } const cases[] = {
      {"INF", true, HUGE_VAL},   {"-INF", true, -HUGE_VAL},
      {"inf", true, HUGE_VAL},   {"1.5e3", true, 1500.0},
      {"1.5x", false, 0.0},      {"-2", true, -2.0},
      {"", false, 0.0},          {"abc", false, 0.0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    OvArgumentBuilder builder;
    builder.addPlainAsIs(c.text);
    bool ok = !c.ok;
    EXPECT_EQ(builder.getArgDouble(0, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(builder.isArgDouble(0), c.ok);
  }
}

// Words match whatever their case, and a digit must stand alone: 10 is refused though it starts
// with 1.
TEST_F(OvArgumentBuilderTest, ReadsBooleans)
{
  struct
  {
    const char *text;
    bool ok;
    bool value;
  } const cases[] = {
      {"TRUE", true, true},   {"true", true, true},  {"1", true, true},
      {"False", true, false}, {"0", true, false},    {"yes", false, false},
      {"10", false, false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    OvArgumentBuilder builder;
    builder.addPlain(c.text);
    bool ok = !c.ok;
    EXPECT_EQ(builder.getArgBool(0, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(builder.isArgBool(0), c.ok);
  }
}

struct CompressCase
{
  const char *name;
  const char *text;
  bool strip;
  std::vector<std::string> args;
};

// Joining works on the words addPlain has already split, not on the first text. From "a   b" come
// the words "a and b", which are joined by a single blank, so the inner spacing is lost. A run
// opens at a word that begins with a quote and closes at one that ends with a quote; without a
// closer it reaches the last word, and stripping still removes its opening quote. A lone quote can
// close a run but does not open one.
TEST_F(OvArgumentBuilderTest, CompressesQuotedRuns)
{
  const CompressCase cases[] = {
      {"run stripped", "\"a b c\" d", true, {"a b c", "d"}},
      {"run kept", "\"a b c\" d", false, {"\"a b c\"", "d"}},
      {"single stripped", "\"a\" b", true, {"a", "b"}},
      {"single kept", "\"a\" b", false, {"\"a\"", "b"}},
      {"spacing is not kept", "\"a   b\"", true, {"a b"}},
      {"unclosed run swallows the rest", "x \"a b c", true, {"x", "a b c"}},
      {"unclosed run kept", "x \"a b", false, {"x", "\"a b"}},
      {"lone quote left alone", "\" a", true, {"\"", "a"}},
      {"lone quote closes a run", "\"a \" b", true, {"a ", "b"}},
      {"empty quotes", "\"\" b", true, {"", "b"}},
      {"two runs", "\"a b\" \"c d\"", true, {"a b", "c d"}},
  };
  for (const CompressCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvArgumentBuilder builder;
    builder.addPlain(c.text);
    std::string before = builder.getFullString();
    builder.compressQuoted(c.strip);
    EXPECT_EQ(argsOf(builder), c.args);
    EXPECT_EQ(before, builder.getFullString());
  }
}

// Joining replaces the words in the list but keeps their old texts, so pointers taken before the
// call can still be read.
TEST_F(OvArgumentBuilderTest, CompressKeepsOldTextsReadable)
{
  OvArgumentBuilder builder;
  builder.addPlain("\"a b\" c");
  const char *first = builder.getArg(0);
  const char *second = builder.getArg(1);
  builder.compressQuoted(true);
  EXPECT_STREQ(first, "\"a");
  EXPECT_STREQ(second, "b\"");
  EXPECT_EQ(argsOf(builder), (std::vector<std::string>{"a b", "c"}));
}

// A copy takes over the separator, quiet flag, extra string and capacity, and has its own copies
// of the words, so adding to the copy leaves the original alone.
TEST_F(OvArgumentBuilderTest, CopiesAreDeepAndKeepSettings)
{
  OvArgumentBuilder original(16, '|');
  original.setQuiet(true);
  original.setExtraString("keyword");
  original.addPlain("a|b");

  OvArgumentBuilder copy(original);
  EXPECT_EQ(argsOf(copy), argsOf(original));
  EXPECT_NE(copy.getArg(0), original.getArg(0));
  EXPECT_STREQ(copy.getExtraString(), "keyword");
  EXPECT_EQ(copy.getMaxArgs(), 16u);
  EXPECT_TRUE(copy.getQuiet());

  copy.addPlain("c");
  EXPECT_STREQ(copy.getFullString(), "a|b|c");
  EXPECT_STREQ(original.getFullString(), "a|b");
  EXPECT_EQ(original.getArgc(), 2u);

  OvArgumentBuilder assigned;
  assigned.addPlain("old words");
  assigned = copy;
  EXPECT_EQ(argsOf(assigned), (std::vector<std::string>{"a", "b", "c"}));
  // Assigning an object to itself keeps what it holds.
  OvArgumentBuilder &self = assigned;
  // An assignment that emptied the target before reading the source would lose all three words
  // here.
  assigned = self;
  EXPECT_EQ(assigned.getArgc(), 3u);

  // A fresh copy of an empty builder still adds its first word bare.
  OvArgumentBuilder empty(8, '|');
  OvArgumentBuilder emptyCopy(empty);
  emptyCopy.addPlain("x");
  EXPECT_STREQ(emptyCopy.getFullString(), "x");
}

TEST_F(OvArgumentBuilderTest, StringsAndLog)
{
  OvArgumentBuilder builder;
  EXPECT_STREQ(builder.getFullString(), "");
  EXPECT_STREQ(builder.getExtraString(), "");
  builder.setFullString("whole");
  builder.setExtraString("extra");
  EXPECT_STREQ(builder.getFullString(), "whole");
  EXPECT_STREQ(builder.getExtraString(), "extra");
  // Null sets the string to empty, so the getter still returns text that can be compared.
  builder.setFullString(nullptr);
  builder.setExtraString(nullptr);
  EXPECT_STREQ(builder.getFullString(), "");
  EXPECT_STREQ(builder.getExtraString(), "");

  builder.addPlain("a b");
  EXPECT_STREQ(builder.getArgv()[1], "b");
  myLog.clear();
  builder.log();
  EXPECT_EQ(myLog.lines(), (std::vector<std::string>{"Num arguments: 2", "Arg 0: a",
                                                     "Arg 1: b"}));
}

} // namespace
