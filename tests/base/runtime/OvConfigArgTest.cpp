/*
 * Checks OvConfigArg, a named and typed parameter whose value lives either in the parameter itself
 * or in a variable or buffer of its creator. The tests build parameters on local variables, call a
 * setter, and compare the result, the target, the caller's error text and the lines picked up by a
 * LogCapture. Larger groups of cases sit in tables of a local Case struct, whose rows hold a
 * parameter by value next to the expected outcome. The locals a parameter points to must outlive
 * it, and a LogCapture must exist before the call whose lines it is to hold. Functor parameters
 * run against LineCollector, which keeps the lines it is handed.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvFunctor.h"
#include "OvLog.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <string>
#include <vector>

namespace
{

// Expected bounds of a parameter that was given no double range. Infinity equals itself, so
// EXPECT_EQ can compare it exactly.
const double INF = std::numeric_limits<double>::infinity();

/// Collects the lines of a functor parameter and hands them back as its list.
class LineCollector
{
public:
  // The collector owns the copies made in add(), so they go with it. Pointers taken from lines()
  // are dead after this.
  ~LineCollector()
  {
    for (OvArgumentBuilder *builder : myLines)
      delete builder;
  }

  // Target of the set functor. Its result becomes the result of setArgWithFunctor, so returning
  // false here is how a line gets refused.
  bool add(OvArgumentBuilder *builder)
  {
    // A builder without arguments counts as no line. The functor test relies on this to get a
    // refusal that comes from the functor and not from the parameter.
    if (builder == nullptr || builder->getArgc() == 0)
      return false;
    // Stores a copy, since the caller keeps its own builder and may destroy it while the list
    // lives on.
    myLines.push_back(new OvArgumentBuilder(*builder));
    return true;
  }

  // Target of the get functor. It hands out the live list, not a copy, so the caller must not
  // delete the list or its entries.
  const std::list<OvArgumentBuilder *> *lines() { return &myLines; }

  // Owned builders, in the order in which they were accepted.
  std::list<OvArgumentBuilder *> myLines;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

TEST(OvConfigArgTest, ConstructorsSetTypeValueAndDefaults)
{
  // The values differ from the zero or false a getter gives for a foreign type, so a row can only
  // pass if its target was really read. 60000 and 200 also lie above the signed ranges of their
  // widths, which shows that getInt() does not turn them negative.
  int i = 7;
  short s = -3;
  unsigned short us = 60000;
  unsigned char uc = 200;
  double d = 2.5;
  bool b = true;
  char buf[16] = "buffered";

  // One row per way of constructing a parameter. The fields after the type list what every getter
  // must give, including the getters that do not fit the type: an int parameter gives 0 as double,
  // false as bool and null as string.
  struct Case
  {
    const char *label;
    OvConfigArg arg;
    OvConfigArg::Type type;
    int intValue;
    double doubleValue;
    bool boolValue;
    // Null means that getString() must give a null pointer, not an empty text.
    const char *text;
    // A parameter without an int range reports INT_MIN and INT_MAX, also for the short and char
    // kinds: the limits are not narrowed to the width of the target.
    int minInt, maxInt;
    double minDouble, maxDouble;
  };
  // The rows with a target point at the locals above, which therefore have to be declared before
  // the table and stay alive as long as it does.
  const Case cases[] = {
      {"default", OvConfigArg(), OvConfigArg::INVALID, 0, 0, false, nullptr,
       INT_MIN, INT_MAX, -INF, INF},
      {"int target", OvConfigArg("n", &i, "desc", 0, 10), OvConfigArg::INT, 7,
       0, false, nullptr, 0, 10, -INF, INF},
      {"short target", OvConfigArg("n", &s, "desc"), OvConfigArg::INT, -3, 0,
       false, nullptr, INT_MIN, INT_MAX, -INF, INF},
      {"unsigned short target", OvConfigArg("n", &us, "desc"),
       OvConfigArg::INT, 60000, 0, false, nullptr, INT_MIN, INT_MAX, -INF, INF},
      {"unsigned char target", OvConfigArg("n", &uc, "desc", 1, 250),
       OvConfigArg::INT, 200, 0, false, nullptr, 1, 250, -INF, INF},
      {"double target", OvConfigArg("n", &d, "desc", -1.5, 3.0),
       OvConfigArg::DOUBLE, 0, 2.5, false, nullptr, INT_MIN, INT_MAX, -1.5,
       3.0},
      {"bool target", OvConfigArg("n", &b, "desc"), OvConfigArg::BOOL, 0, 0,
       true, nullptr, INT_MIN, INT_MAX, -INF, INF},
      {"int value", OvConfigArg("n", 42, "desc", -5, 50), OvConfigArg::INT, 42,
       0, false, nullptr, -5, 50, -INF, INF},
      {"double value", OvConfigArg("n", 0.25, "desc"), OvConfigArg::DOUBLE, 0,
       0.25, false, nullptr, INT_MIN, INT_MAX, -INF, INF},
      {"bool value", OvConfigArg("n", false, "desc"), OvConfigArg::BOOL, 0, 0,
       false, nullptr, INT_MIN, INT_MAX, -INF, INF},
      {"text in buffer", OvConfigArg("n", buf, "desc", sizeof(buf)),
       OvConfigArg::STRING, 0, 0, false, "buffered", INT_MIN, INT_MAX, -INF,
       INF},
      {"own text", OvConfigArg("n", "literal", "desc", 0), OvConfigArg::STRING,
       0, 0, false, "literal", INT_MIN, INT_MAX, -INF, INF},
      {"string holder", OvConfigArg("n", "kept"), OvConfigArg::STRING_HOLDER, 0,
       0, false, "kept", INT_MIN, INT_MAX, -INF, INF},
      {"separator", OvConfigArg(OvConfigArg::SEPARATOR),
       OvConfigArg::SEPARATOR, 0, 0, false, nullptr, INT_MIN, INT_MAX, -INF,
       INF},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.type, c.arg.getType());
    EXPECT_EQ(c.intValue, c.arg.getInt());
    // Exact comparison works because 2.5 and 0.25 have exact binary forms.
    EXPECT_EQ(c.doubleValue, c.arg.getDouble());
    EXPECT_EQ(c.boolValue, c.arg.getBool());
    if (c.text == nullptr)
    {
      EXPECT_EQ(nullptr, c.arg.getString());
    }
    else
    {
      EXPECT_STREQ(c.text, c.arg.getString());
    }
    EXPECT_EQ(c.minInt, c.arg.getMinInt());
    EXPECT_EQ(c.maxInt, c.arg.getMaxInt());
    EXPECT_EQ(c.minDouble, c.arg.getMinDouble());
    EXPECT_EQ(c.maxDouble, c.arg.getMaxDouble());
    EXPECT_EQ(OvPriority::LEVEL_INTERMEDIATE, c.arg.getConfigPriority());
    // The value given at construction does not count as set; that takes a call of a setter.
    EXPECT_FALSE(c.arg.isValueSet());
    EXPECT_EQ(nullptr, c.arg.getDisplayHint());
    EXPECT_EQ(nullptr, c.arg.getArgsWithFunctor());
  }
}

// Parameters made from a text and a type have no name, and only a type meant for comments is
// accepted there.
TEST(OvConfigArgTest, NamelessKindsAndBadCommentType)
{
  LogCapture cap;
  OvConfigArg comment("a comment line", OvConfigArg::DESCRIPTION_HOLDER);
  EXPECT_EQ(OvConfigArg::DESCRIPTION_HOLDER, comment.getType());
  // The name is an empty string, not null, so callers can print or compare it without a check.
  EXPECT_STREQ("", comment.getName());
  EXPECT_STREQ("a comment line", comment.getDescription());
  EXPECT_TRUE(cap.lines().empty());

  // STRING is a valid type but not one for this constructor. The parameter falls back to INVALID
  // and drops the text, which then shows up only in the log line, along with the number of the
  // refused type.
  OvConfigArg bad("not a comment", OvConfigArg::STRING);
  EXPECT_EQ(OvConfigArg::INVALID, bad.getType());
  EXPECT_STREQ("", bad.getDescription());
  EXPECT_EQ((std::vector<std::string>{"OvConfigArg: Bad type 3 for 'not a comment'"}),
            cap.lines());
}

// A parameter built on a pointer keeps no value of its own: setters write through to the creator's
// variable and getters read from it.
TEST(OvConfigArgTest, CreatorVariablesFollowTheSetters)
{
  int i = 1;
  double d = 1.0;
  bool b = false;
  char buf[8] = "";
  OvConfigArg intArg("i", &i, "");
  OvConfigArg doubleArg("d", &d, "");
  OvConfigArg boolArg("b", &b, "");
  OvConfigArg textArg("t", buf, "", sizeof(buf));

  EXPECT_TRUE(intArg.setInt(-12));
  EXPECT_TRUE(doubleArg.setDouble(6.75));
  EXPECT_TRUE(boolArg.setBool(true));
  EXPECT_TRUE(textArg.setString("abc"));
  EXPECT_EQ(-12, i);
  EXPECT_EQ(6.75, d);
  EXPECT_TRUE(b);
  EXPECT_STREQ("abc", buf);
  // The creator's changes show through the parameter.
  i = 99;
  // Reads the variable afresh, so a value assigned directly, without any setter, is seen too.
  EXPECT_EQ(99, intArg.getInt());
  // Compares addresses: getString() gives the creator's buffer itself and not a copy of the text.
  EXPECT_EQ(buf, textArg.getString());
}

// ---------------------------------------------------------------------------
// Range checks

TEST(OvConfigArgTest, SetIntRefusesOutOfRangeAndKeepsTheTarget)
{
  struct Case
  {
    int value;
    bool accepted;
    const char *logLine;
    const char *errorText;
  };
  // The range is inclusive at both ends, so 0 and 10 are stored while -1 and 11 are refused.
  // INT_MIN makes sure that the check compares directly, since a subtraction such as value minus
  // minimum would overflow there.
  const Case cases[] = {
      {11, false, "OvConfigArg of Port: setInt value 11 above range [0, 10]",
       "Port value of 11 is above maximum of 10."},
      {-1, false, "OvConfigArg of Port: setInt value -1 below range [0, 10]",
       "Port value of -1 is below minimum of 0."},
      {INT_MIN, false,
       "OvConfigArg of Port: setInt value -2147483648 below range [0, 10]",
       "Port value of -2147483648 is below minimum of 0."},
      {10, true, nullptr, ""},
      {0, true, nullptr, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.value);
    // A fresh capture, target and error buffer for each row keep the texts of one case from
    // satisfying the next.
    LogCapture cap;
    int target = 5;
    OvConfigArg arg("Port", &target, "", 0, 10);
    char error[128] = "";
    EXPECT_EQ(c.accepted, arg.setInt(c.value, error, sizeof(error)));
    // The flag records that a setter was called, not that it succeeded, so it is on after a
    // refusal as well.
    EXPECT_TRUE(arg.isValueSet());
    // A refused value must leave the 5 from above in place.
    EXPECT_EQ(c.accepted ? c.value : 5, target);
    EXPECT_STREQ(c.errorText, error);
    if (c.logLine != nullptr)
    {
      EXPECT_EQ((std::vector<std::string>{c.logLine}), cap.lines());
    }
    else
    {
      EXPECT_TRUE(cap.lines().empty());
    }
  }
}

// The range check refuses a value only when it compares above the maximum or below the minimum.
// NaN compares false with both, so it gets stored.
TEST(OvConfigArgTest, SetDoubleRefusesOutOfRangeButLetsNaNThrough)
{
  LogCapture cap;
  double target = 1.0;
  OvConfigArg arg("Speed", &target, "", 0.5, 2.5);
  char error[128] = "";

  // The texts print doubles in short form, 3 and not 3.000000.
  EXPECT_FALSE(arg.setDouble(3.0, error, sizeof(error)));
  EXPECT_STREQ("Speed value of 3 is above maximum of 2.5.", error);
  EXPECT_TRUE(cap.contains("OvConfigArg of Speed: setDouble value 3 above range [0.5, 2.5]"));
  EXPECT_FALSE(arg.setDouble(0.25, error, sizeof(error)));
  EXPECT_STREQ("Speed value of 0.25 is below minimum of 0.5.", error);
  EXPECT_TRUE(cap.contains("OvConfigArg of Speed: setDouble value 0.25 below range [0.5, 2.5]"));
  // Works without an error buffer, and infinity is treated like any other value below the minimum.
  EXPECT_FALSE(arg.setDouble(-INF));
  // Still the starting value after three refusals.
  EXPECT_EQ(1.0, target);

  EXPECT_TRUE(arg.setDouble(std::nan("")));
  EXPECT_TRUE(std::isnan(target));
  // The maximum itself is allowed, and a stored NaN does not get in the way of later values.
  EXPECT_TRUE(arg.setDouble(2.5));
  EXPECT_EQ(2.5, target);
}

// Switching the bounds off affects the check alone. The bounds stay in the parameter and count
// again once the switch is turned back.
TEST(OvConfigArgTest, IgnoreBoundsStoresOutOfRangeValues)
{
  int i = 0;
  double d = 0;
  OvConfigArg intArg("i", &i, "", 0, 10);
  OvConfigArg doubleArg("d", &d, "", 0, 1);
  intArg.setIgnoreBounds(true);
  doubleArg.setIgnoreBounds(true);
  EXPECT_TRUE(intArg.setInt(11));
  EXPECT_TRUE(doubleArg.setDouble(-4.5));
  EXPECT_EQ(11, i);
  EXPECT_EQ(-4.5, d);

  // The 11 already stored is outside the range but stays: turning the check back on does not look
  // at the present value, only at the next one set.
  intArg.setIgnoreBounds(false);
  EXPECT_FALSE(intArg.setInt(12));
  EXPECT_EQ(11, i);
}

// Without bounds an int is cut to the width of the target and the setter still reports success.
// What is left is the value modulo 256 for a char and modulo 65536 for a short.
TEST(OvConfigArgTest, NarrowIntKindsKeepTheLowBits)
{
  short s = 0;
  unsigned short us = 0;
  unsigned char uc = 0;
  OvConfigArg shortArg("s", &s, "");
  OvConfigArg ushortArg("us", &us, "");
  OvConfigArg ucharArg("uc", &uc, "");

  EXPECT_TRUE(ucharArg.setInt(300));
  // 300 is 256 + 44, so 44 remains.
  EXPECT_EQ(44, uc);
  EXPECT_EQ(44, ucharArg.getInt());
  EXPECT_TRUE(shortArg.setInt(70000));
  // 70000 - 65536 = 4464, which fits a signed short.
  EXPECT_EQ(4464, s);
  EXPECT_TRUE(shortArg.setInt(-2));
  EXPECT_EQ(-2, shortArg.getInt());
  EXPECT_TRUE(ushortArg.setInt(-1));
  // All sixteen bits of -1 are set, which an unsigned short reads as 65535.
  EXPECT_EQ(65535, us);
  EXPECT_EQ(65535, ushortArg.getInt());

  // Given bounds are the range check of a narrow kind.
  OvConfigArg bounded("b", &uc, "", 0, 255);
  // The check sees the full int before it is narrowed. Were it done afterwards, 256 would already
  // have become 0 and pass.
  EXPECT_FALSE(bounded.setInt(256));
  EXPECT_EQ(44, uc);
}

// The size given for a buffer counts the terminating zero, so a buffer of 16 takes 15 characters.
TEST(OvConfigArgTest, TextBufferTakesOneCharacterLessThanItsSize)
{
  LogCapture cap;
  char buf[16] = "old";
  OvConfigArg arg("Name", buf, "", sizeof(buf));
  char error[128] = "";

  std::string fifteen(15, 'x');
  EXPECT_TRUE(arg.setString(fifteen.c_str(), error, sizeof(error)));
  EXPECT_EQ(fifteen, buf);

  std::string sixteen(16, 'y');
  // Sixteen characters would need 17 bytes. The texts name the buffer size as the maximum length,
  // which is why both numbers in them are 16.
  EXPECT_FALSE(arg.setString(sixteen.c_str(), error, sizeof(error)));
  EXPECT_STREQ("Name string is 16 long when max length is 16.", error);
  EXPECT_TRUE(cap.contains(
      "OvConfigArg of Name: setString called with argument 16 long, when max length is 16."));
  // A text that is too long is refused whole. Nothing of it is copied, not even the part that
  // would fit.
  EXPECT_EQ(fifteen, buf);

  // An own string takes any length.
  OvConfigArg own("Own", "", "", 0);
  std::string longText(5000, 'z');
  EXPECT_TRUE(own.setString(longText.c_str()));
  EXPECT_EQ(longText, own.getString());
}

// With the last argument true a setter runs its checks and gives the result a real call would
// give, but leaves the value alone.
TEST(OvConfigArgTest, DryRunChecksEverythingAndStoresNothing)
{
  int i = 3;
  OvConfigArg intArg("i", &i, "", 0, 10);
  EXPECT_TRUE(intArg.setInt(5, nullptr, 0, true));
  EXPECT_EQ(3, i);
  // Even a dry run turns the flag on, so the flag does not prove that a value was stored.
  EXPECT_TRUE(intArg.isValueSet());
  EXPECT_FALSE(intArg.setInt(11, nullptr, 0, true));

  double d = 1;
  OvConfigArg doubleArg("d", &d, "", 0, 2);
  EXPECT_TRUE(doubleArg.setDouble(1.5, nullptr, 0, true));
  EXPECT_FALSE(doubleArg.setDouble(3, nullptr, 0, true));
  EXPECT_EQ(1, d);

  bool b = false;
  OvConfigArg boolArg("b", &b, "");
  EXPECT_TRUE(boolArg.setBool(true, nullptr, 0, true));
  EXPECT_FALSE(b);

  OvConfigArg own("own", "before", "", 0);
  EXPECT_TRUE(own.setString("after", nullptr, 0, true));
  EXPECT_STREQ("before", own.getString());
  EXPECT_TRUE(own.isValueSet());

  char buf[4] = "ab";
  OvConfigArg buffered("buf", buf, "", sizeof(buf));
  // Three characters and the zero fill the four bytes exactly; with four characters the next call
  // is one byte over.
  EXPECT_TRUE(buffered.setString("xyz", nullptr, 0, true));
  EXPECT_FALSE(buffered.setString("wxyz", nullptr, 0, true));
  EXPECT_STREQ("ab", buf);
}

// Calls each setter on a parameter that has no place for that kind of value. The call must fail,
// write exactly one log line and fill the error buffer.
TEST(OvConfigArgTest, SettersWithoutStorageRefuseWithTheirTexts)
{
  struct Case
  {
    const char *label;
    OvConfigArg arg;
    int setter; // 0 int, 1 double, 2 bool, 3 string, 4 functor
    const char *logLine;
    const char *errorText;
  };
  // The table is not const because the setters change the parameters in it. A missing int target
  // and a wrong type give different texts for setInt, while the other setters report a NULL
  // pointer in both situations, as they look only for their own storage.
  Case cases[] = {
      {"int target missing", OvConfigArg("p", static_cast<int *>(nullptr), ""),
       0, "OvConfigArg of p: setInt called with NULL int pointer.",
       "p pointer is NULL."},
      {"short target missing",
       OvConfigArg("p", static_cast<short *>(nullptr), ""), 0,
       "OvConfigArg of p: setInt called with NULL int pointer.",
       "p pointer is NULL."},
      {"int on a double", OvConfigArg("p", 1.0, ""), 0,
       "OvConfigArg of p: int is bad type.", "p int is bad type (0)."},
      {"double on an int", OvConfigArg("p", 1, ""), 1,
       "OvConfigArg of p: setDouble called with NULL pointer.",
       "p pointer is NULL."},
      {"bool on an int", OvConfigArg("p", 1, ""), 2,
       "OvConfigArg of p: setBool called with NULL pointer.",
       "p pointer is NULL."},
      {"string on a bool", OvConfigArg("p", true, ""), 3,
       "OvConfigArg of p: setString called with NULL pointer.",
       "p pointer is NULL."},
      {"functor on a string", OvConfigArg("p", "x", "", 0), 4,
       "OvConfigArg of p: setArgWithFunctor called with NULL pointer.",
       "p pointer is NULL."},
  };
  for (Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    LogCapture cap;
    char error[64] = "";
    // Left empty on purpose: the parameter in the functor row has no set functor, so the builder
    // is not handed to anyone.
    OvArgumentBuilder builder;
    // Starts as true so that the refusal has to come from the setter.
    bool result = true;
    switch (c.setter)
    {
    case 0:
      result = c.arg.setInt(1, error, sizeof(error));
      break;
    case 1:
      result = c.arg.setDouble(1, error, sizeof(error));
      break;
    case 2:
      result = c.arg.setBool(true, error, sizeof(error));
      break;
    case 3:
      result = c.arg.setString("t", error, sizeof(error));
      break;
    default:
      result = c.arg.setArgWithFunctor(&builder, error, sizeof(error));
      break;
    }
    EXPECT_FALSE(result);
    // As with a value out of range, the attempt alone turns the flag on.
    EXPECT_TRUE(c.arg.isValueSet());
    EXPECT_STREQ(c.errorText, error);
    EXPECT_EQ((std::vector<std::string>{c.logLine}), cap.lines());
  }
}

// The error text is cut to fit the size passed in, with room kept for the terminating zero.
TEST(OvConfigArgTest, ErrorTextIsCutToTheBufferSize)
{
  int i = 0;
  OvConfigArg arg("Port", &i, "", 0, 10);
  char error[12];
  // The marks show how far the setter writes. Given a size of 8 it may use indexes 0 to 7: seven
  // characters, "Port va", and the zero. Index 8 must keep its mark.
  memset(error, '#', sizeof(error));
  EXPECT_FALSE(arg.setInt(99, error, 8));
  EXPECT_STREQ("Port va", error);
  EXPECT_EQ('#', error[8]);
  // No buffer, or a zero size, is fine.
  EXPECT_FALSE(arg.setInt(99, nullptr, 100));
  EXPECT_FALSE(arg.setInt(99, error, 0));
  // A size of zero leaves the buffer untouched, so the text of the earlier call is still there.
  EXPECT_STREQ("Port va", error);
}

// The flag belongs to one object's history. Copy construction and assignment carry over the value
// but start with the flag off, and the source keeps its own.
TEST(OvConfigArgTest, ValueSetFlagClearsOnCopyAndOnRequest)
{
  OvConfigArg arg("n", 1, "");
  EXPECT_FALSE(arg.isValueSet());
  arg.setInt(2);
  EXPECT_TRUE(arg.isValueSet());
  OvConfigArg copy(arg);
  EXPECT_FALSE(copy.isValueSet());
  OvConfigArg assigned;
  assigned = arg;
  EXPECT_FALSE(assigned.isValueSet());
  arg.clearValueSet();
  EXPECT_FALSE(arg.isValueSet());
}

// ---------------------------------------------------------------------------
// Copies

TEST(OvConfigArgTest, CopiesDuplicateOwnedValuesAndShareTargets)
{
  // Built from a plain value, so the parameter owns its storage and a copy must get storage of its
  // own. Sharing it would let the 50 below show up in the original and would free it twice.
  OvConfigArg owning("n", 4, "desc", 0, 100);
  owning.setConfigPriority(OvPriority::LEVEL_EXPERT);
  owning.setDisplayHint("Choices:a;;b");
  OvConfigArg copy(owning);
  EXPECT_TRUE(copy.setInt(50));
  EXPECT_EQ(4, owning.getInt());
  EXPECT_EQ(50, copy.getInt());
  EXPECT_STREQ("n", copy.getName());
  EXPECT_STREQ("desc", copy.getDescription());
  EXPECT_EQ(100, copy.getMaxInt());
  EXPECT_EQ(OvPriority::LEVEL_EXPERT, copy.getConfigPriority());
  EXPECT_STREQ("Choices:a;;b", copy.getDisplayHint());

  OvConfigArg ownDouble("d", 1.5, "");
  OvConfigArg ownBool("b", true, "");
  OvConfigArg ownText("t", "one", "", 0);
  // Starting from INVALID parameters, assignment has to create the storage and not merely
  // overwrite it.
  OvConfigArg dCopy, bCopy, tCopy;
  dCopy = ownDouble;
  bCopy = ownBool;
  tCopy = ownText;
  dCopy.setDouble(9);
  bCopy.setBool(false);
  tCopy.setString("two");
  EXPECT_EQ(1.5, ownDouble.getDouble());
  EXPECT_TRUE(ownBool.getBool());
  EXPECT_STREQ("one", ownText.getString());

  // Built on the creator's variables, so here the copy takes over the pointer. A change through
  // either parameter reaches the same variable.
  int target = 1;
  char buf[8] = "abc";
  OvConfigArg pointing("p", &target, "");
  OvConfigArg buffered("s", buf, "", sizeof(buf));
  OvConfigArg pCopy(pointing);
  OvConfigArg sCopy(buffered);
  pCopy.setInt(8);
  sCopy.setString("xyz");
  EXPECT_EQ(8, target);
  EXPECT_EQ(8, pointing.getInt());
  EXPECT_STREQ("xyz", buffered.getString());
  EXPECT_EQ(buf, sCopy.getString());
}

// Assignment drops everything the left side had, including its bounds, hint and kind of storage.
TEST(OvConfigArgTest, AssignmentReplacesEverythingAndSelfAssignmentKeeps)
{
  int target = 3;
  OvConfigArg arg("owning", 10, "first", 0, 20);
  arg.setDisplayHint("hint");
  // From owning to pointing: the old value is given up and the parameter now writes to target.
  arg = OvConfigArg("pointing", &target, "second");
  EXPECT_STREQ("pointing", arg.getName());
  // The minimum was 0 before. Bounds and hint come from the right side even when that side has
  // none.
  EXPECT_EQ(INT_MIN, arg.getMinInt());
  EXPECT_EQ(nullptr, arg.getDisplayHint());
  arg.setInt(6);
  EXPECT_EQ(6, target);

  // Assigning a shared-target parameter over an owning one must not leave it
  // deleting the creator's variable (ASan catches a bad free here).
  arg = OvConfigArg("owning again", 1, "");
  // The pointer to target was replaced, so the new value 1 went into the parameter's own storage
  // and not into the variable.
  EXPECT_EQ(6, target);

  // Through the reference both sides are the same object. Giving up the old name and value before
  // copying would destroy the source.
  OvConfigArg &self = arg;
  arg = self;
  EXPECT_STREQ("owning again", arg.getName());
  EXPECT_EQ(1, arg.getInt());
}

// ---------------------------------------------------------------------------
// Functor parameters

TEST(OvConfigArgTest, FunctorParameterPassesLinesAndListsThem)
{
  // Declared before the functors and the parameter, since both functors call into it.
  LineCollector collector;
  OvRetFunctor1C<bool, LineCollector, OvArgumentBuilder *> setFunctor(
      &collector, &LineCollector::add);
  OvRetFunctorC<const std::list<OvArgumentBuilder *> *, LineCollector>
      getFunctor(&collector, &LineCollector::lines);
  // The first functor takes new lines, the second gives the current list. The parameter itself
  // stores no lines.
  OvConfigArg arg("Route", &setFunctor, &getFunctor, "route lines");
  EXPECT_EQ(OvConfigArg::FUNCTOR, arg.getType());

  OvArgumentBuilder line;
  line.add("goal1 goal2");
  // The dry run succeeds without calling the functor, which the empty list shows. It therefore
  // cannot tell whether the functor would refuse the line.
  EXPECT_TRUE(arg.setArgWithFunctor(&line, nullptr, 0, true));
  EXPECT_TRUE(collector.myLines.empty());
  EXPECT_TRUE(arg.setArgWithFunctor(&line));
  OvArgumentBuilder empty;
  // This false comes from LineCollector::add, which finds no arguments in the builder.
  EXPECT_FALSE(arg.setArgWithFunctor(&empty));

  const std::list<OvArgumentBuilder *> *lines = arg.getArgsWithFunctor();
  ASSERT_NE(nullptr, lines);
  // One entry only: neither the dry run nor the refused builder left anything behind.
  ASSERT_EQ(1u, lines->size());
  EXPECT_STREQ("goal1 goal2", lines->front()->getFullString());

  // The capture starts here so that it holds nothing but the output of print().
  LogCapture cap;
  // For a functor parameter the values are fetched through the get functor, one log line per
  // builder in the list.
  arg.print();
  EXPECT_EQ((std::vector<std::string>{
                "\tType:    functor name:        Route",
                "\t\tDescription: route lines", "\t\tValues:",
                "\t\t\tgoal1 goal2", "\t\tPriority: Intermediate"}),
            cap.lines());
}

// ---------------------------------------------------------------------------
// Copying values and comparing

TEST(OvConfigArgTest, SetValueGoesThroughThisParametersChecks)
{
  // setValue hands the other parameter's value to this one's setter, so the bounds and buffer size
  // of the receiver apply. Its result only says whether the types could be copied, not whether the
  // value was taken.
  int target = 5;
  OvConfigArg bounded("n", &target, "", 0, 10);
  EXPECT_TRUE(bounded.setValue(OvConfigArg("n", 7, "")));
  EXPECT_EQ(7, target);
  // Refused by the bound, still reported as copied.
  EXPECT_TRUE(bounded.setValue(OvConfigArg("n", 70, "")));
  EXPECT_EQ(7, target);
  // The value 7.0 would fit the range, but a double is not converted for an int parameter.
  EXPECT_FALSE(bounded.setValue(OvConfigArg("n", 7.0, "")));

  char buf[4] = "";
  OvConfigArg small("s", buf, "", sizeof(buf));
  EXPECT_TRUE(small.setValue(OvConfigArg("s", "abc", "", 0)));
  EXPECT_STREQ("abc", buf);
  // Four characters do not fit a buffer of 4. The setter refuses them, yet the types match, so the
  // result is true.
  EXPECT_TRUE(small.setValue(OvConfigArg("s", "abcd", "", 0)));
  EXPECT_STREQ("abc", buf);

  OvConfigArg d("d", 0.0, "");
  // The names differ: only the type decides whether a value can be copied.
  EXPECT_TRUE(d.setValue(OvConfigArg("x", 3.25, "")));
  EXPECT_EQ(3.25, d.getDouble());
  OvConfigArg b("b", false, "");
  EXPECT_TRUE(b.setValue(OvConfigArg("x", true, "")));
  EXPECT_TRUE(b.getBool());

  // Types without a value have nothing to copy and report success. The two holder types do carry
  // text, but setValue does not support them and reports false even for identical parameters.
  EXPECT_TRUE(OvConfigArg().setValue(OvConfigArg()));
  EXPECT_TRUE(OvConfigArg(OvConfigArg::SEPARATOR)
                  .setValue(OvConfigArg(OvConfigArg::SEPARATOR)));
  EXPECT_FALSE(OvConfigArg("n", "t").setValue(OvConfigArg("n", "t")));
  EXPECT_FALSE(OvConfigArg("c", OvConfigArg::DESCRIPTION_HOLDER)
                   .setValue(OvConfigArg("c", OvConfigArg::DESCRIPTION_HOLDER)));
}

// Equality covers name, type and value. Description, bounds and the place where the value is kept
// do not matter.
TEST(OvConfigArgTest, IsEqualComparesNameTypeAndValue)
{
  int target = 4;
  char buf[8] = "same";
  struct Case
  {
    const char *label;
    OvConfigArg a;
    OvConfigArg b;
    bool equal;
  };
  // The first row pairs an owned 4 with a pointer to a 4 and differs in description and range, yet
  // counts as equal. Types are compared before values, so 4 and 4.0 differ. Comments have no name
  // and are told apart by their text, while string holders never match, even with the same
  // content.
  const Case cases[] = {
      {"owning and pointing int", OvConfigArg("n", 4, ""),
       OvConfigArg("n", &target, "other description", 0, 9), true},
      {"different int", OvConfigArg("n", 4, ""), OvConfigArg("n", 5, ""),
       false},
      {"name case matters", OvConfigArg("n", 4, ""), OvConfigArg("N", 4, ""),
       false},
      {"int and double", OvConfigArg("n", 4, ""), OvConfigArg("n", 4.0, ""),
       false},
      {"double", OvConfigArg("n", 0.5, ""), OvConfigArg("n", 0.5, ""), true},
      {"texts", OvConfigArg("n", "same", "", 0),
       OvConfigArg("n", buf, "", sizeof(buf)), true},
      {"different texts", OvConfigArg("n", "same", "", 0),
       OvConfigArg("n", "Same", "", 0), false},
      {"bool", OvConfigArg("n", true, ""), OvConfigArg("n", false, ""), false},
      {"separators", OvConfigArg(OvConfigArg::SEPARATOR),
       OvConfigArg(OvConfigArg::SEPARATOR), true},
      {"invalid", OvConfigArg(), OvConfigArg(), true},
      {"comments", OvConfigArg("x", OvConfigArg::DESCRIPTION_HOLDER),
       OvConfigArg("x", OvConfigArg::DESCRIPTION_HOLDER), true},
      {"different comments", OvConfigArg("x", OvConfigArg::DESCRIPTION_HOLDER),
       OvConfigArg("y", OvConfigArg::DESCRIPTION_HOLDER), false},
      {"string holders never", OvConfigArg("n", "t"), OvConfigArg("n", "t"),
       false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.equal, c.a.isEqual(c.b));
    // Asked from both sides, since the result must not depend on which parameter does the
    // comparing.
    EXPECT_EQ(c.equal, c.b.isEqual(c.a));
  }

  // Both functors call the same method on the same collector, yet they are two objects. The
  // parameter compares which functor it was given and not what the functor does.
  LineCollector collector;
  OvRetFunctor1C<bool, LineCollector, OvArgumentBuilder *> setA(
      &collector, &LineCollector::add);
  OvRetFunctor1C<bool, LineCollector, OvArgumentBuilder *> setB(
      &collector, &LineCollector::add);
  OvConfigArg fa("f", &setA, nullptr, "");
  EXPECT_TRUE(fa.isEqual(OvConfigArg("f", &setA, nullptr, "x")));
  EXPECT_FALSE(fa.isEqual(OvConfigArg("f", &setB, nullptr, "")));
}

// ---------------------------------------------------------------------------
// Printing

TEST(OvConfigArgTest, PrintWritesEachTypeToTheLog)
{
  char buf[16] = "hello";
  // Each row gives the exact lines print() must write, in order, with or without the range.
  struct Case
  {
    const char *label;
    OvConfigArg arg;
    bool withBounds;
    std::vector<std::string> lines;
  };
  // Used by two rows, which take copies, so the priority has to be set before the table is built.
  OvConfigArg prioritized("Port", 7272, "server port", 1, 65535);
  prioritized.setConfigPriority(OvPriority::LEVEL_FACTORY);
  unsigned char uc = 9;
  // Type names are padded to one width and parameter names to another, so the spaces in these
  // texts matter. An empty description gives no line. The double value prints with six decimals
  // but its bounds in short form. A type that print() does not know still gets its priority line.
  const Case cases[] = {
      {"invalid", OvConfigArg(), true,
       {"\tType:    invalid.  This argument was not created properly.",
        "\t\tPriority: Intermediate"}},
      {"int with bounds", prioritized, true,
       {"\tType:        int name:         Port value: 7272 intType: Int",
        "\t\tDescription: server port",
        "\t\tMin:          1     Max:      65535", "\t\tPriority: Factory"}},
      {"int without bounds", prioritized, false,
       {"\tType:        int name:         Port value: 7272 intType: Int",
        "\t\tDescription: server port", "\t\tPriority: Factory"}},
      {"unsigned char kind", OvConfigArg("Small", &uc, ""), false,
       {"\tType:        int name:        Small value: 9 intType: Unsigned Char",
        "\t\tPriority: Intermediate"}},
      {"double", OvConfigArg("Speed", 0.5, "", 0.0, 2.5), true,
       {"\tType:     double name:        Speed value: 0.500000",
        "\t\tMin:          0     Max:        2.5",
        "\t\tPriority: Intermediate"}},
      {"string", OvConfigArg("Name", buf, "who", sizeof(buf)), true,
       {"\tType:     string name:         Name value: hello",
        "\t\tDescription: who", "\t\tLength: 16", "\t\tPriority: Intermediate"}},
      {"bool", OvConfigArg("On", true, ""), true,
       {"\tType:       bool name:           On value: 1",
        "\t\tPriority: Intermediate"}},
      {"comment", OvConfigArg("a note", OvConfigArg::DESCRIPTION_HOLDER), true,
       {"\tType:   description_holder Description: a note",
        "\t\tPriority: Intermediate"}},
      {"string holder", OvConfigArg("n", "t"), true,
       {"\tType:    unknown.  This type doesn't have a case in OvConfigArg::print.",
        "\t\tPriority: Intermediate"}},
      {"separator", OvConfigArg(OvConfigArg::SEPARATOR), true,
       {"\tType:    unknown.  This type doesn't have a case in OvConfigArg::print.",
        "\t\tPriority: Intermediate"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    // The capture is set to Terse, so the lines of print() have to get through at that level too.
    LogCapture cap(OvLog::Terse);
    c.arg.print(c.withBounds);
    EXPECT_EQ(c.lines, cap.lines());
  }
}

// The hint is kept as given, without being taken apart.
TEST(OvConfigArgTest, DisplayHintAndPriority)
{
  OvConfigArg arg("n", 1, "");
  arg.setDisplayHint("Choices:Terse;;Normal;;Verbose");
  EXPECT_STREQ("Choices:Terse;;Normal;;Verbose", arg.getDisplayHint());
  // Null and an empty text both remove the hint, and either way the getter gives null. Callers
  // need only one check.
  arg.setDisplayHint(nullptr);
  EXPECT_EQ(nullptr, arg.getDisplayHint());
  arg.setDisplayHint("");
  EXPECT_EQ(nullptr, arg.getDisplayHint());
  arg.setConfigPriority(OvPriority::LEVEL_BASIC);
  EXPECT_EQ(OvPriority::LEVEL_BASIC, arg.getConfigPriority());
}
