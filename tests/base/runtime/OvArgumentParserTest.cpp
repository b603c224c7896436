/*
 * Checks how OvArgumentParser finds options in an argument list, converts the value that follows
 * them and takes both out of the list. That list is either the caller's argc and argv or an
 * OvArgumentBuilder; CallerArgs and ParserOver supply these, and the parameterized tests run on
 * both. Default arguments come from files and environment variables registered process-wide, so
 * the fixture empties the registration before each test and restores it afterwards. A test must
 * register its sources before it calls loadDefaultArguments.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvArgumentParser.h"
#include "OvLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A caller-owned argc/argv made from texts, as main receives them.
class CallerArgs
{
public:
  // The texts are copied into myTexts, and myArgv points into those copies, so this object must
  // outlive a parser built on it. A copy of this object would still point into the texts of the
  // first one.
  explicit CallerArgs(const std::vector<std::string> &args) : myTexts(args)
  {
    // The loop needs a reference, as a pointer into a loop-local copy would dangle. For an empty
    // string &text[0] is its terminator, so it still works as a C string.
    for (std::string &text : myTexts)
      myArgv.push_back(&text[0]);
    myArgc = static_cast<int>(myArgv.size());
  }

  int *argc() { return &myArgc; }
  char **argv() { return myArgv.data(); }
  // Reads as many entries as myArgc now says, so a removal the parser makes in the caller's array
  // shows up as a shorter list.
  std::vector<std::string> current() const
  {
    return std::vector<std::string>(myArgv.begin(), myArgv.begin() + myArgc);
  }

private:
  std::vector<std::string> myTexts;
  std::vector<char *> myArgv;
  int myArgc;
};

std::vector<std::string> argsOf(const OvArgumentParser &parser)
{
  std::vector<std::string> args;
  for (size_t i = 0; i < parser.getArgc(); ++i)
    args.push_back(parser.getArg(i));
  return args;
}

// Reaches the registered default sources, which are process-wide.
class DefaultSources : public OvArgumentParser
{
public:
  // Deriving from the parser gives access to its static members. The reference returned is to the
  // real list, so clearing or assigning through it changes what later parsers load.
  static std::vector<std::string> &locs() { return ourDefaultArgumentLocs; }
  // Belongs with locs(): the fixture clears and restores the two together so that they stay the
  // same length.
  static std::vector<bool> &isFile() { return ourDefaultArgumentLocIsFile; }
};

// Sets or unsets an environment variable and puts it back afterwards.
class EnvGuard
{
public:
  explicit EnvGuard(const std::string &name) : myName(name)
  {
    // The text is copied into myOld at once, because the pointer getenv returns may not stay valid
    // after setenv or unsetenv.
    const char *old = getenv(name.c_str());
    // Tells a variable that was unset from one set to an empty string, so the destructor can put
    // back the right one.
    myHad = old != nullptr;
    if (myHad)
      myOld = old;
  }
  ~EnvGuard()
  {
    if (myHad)
      setenv(myName.c_str(), myOld.c_str(), 1);
    else
      unsetenv(myName.c_str());
  }
  void set(const std::string &value) { setenv(myName.c_str(), value.c_str(), 1); }
  void unset() { unsetenv(myName.c_str()); }
  const std::string &name() const { return myName; }

private:
  std::string myName;
  bool myHad = false;
  std::string myOld;
};

// The parser works either on a caller's array or on a builder; most
// behaviour must not depend on which.
enum class Mode
{
  CallerArray,
  Builder
};

// GoogleTest finds this function by argument lookup and prints the mode by name in its messages.
void PrintTo(Mode mode, std::ostream *os)
{
  *os << (mode == Mode::CallerArray ? "CallerArray" : "Builder");
}

// Owns whichever argument store a parser of the given mode works on.
class ParserOver
{
public:
  // Creates one of the two stores and then the parser on it, since the parser is given pointers
  // into that store. For the builder the texts are added as is, so each stays one argument even if
  // it holds blanks.
  ParserOver(Mode mode, const std::vector<std::string> &args)
  {
    if (mode == Mode::CallerArray)
    {
      myCaller.reset(new CallerArgs(args));
      myParser.reset(new OvArgumentParser(myCaller->argc(), myCaller->argv()));
    }
    else
    {
      myBuilder.reset(new OvArgumentBuilder);
      for (const std::string &arg : args)
        myBuilder->addPlainAsIs(arg.c_str());
      myParser.reset(new OvArgumentParser(myBuilder.get()));
    }
  }
  OvArgumentParser &operator*() { return *myParser; }
  OvArgumentParser *operator->() { return myParser.get(); }
  // Null in Builder mode, so tests must check it before looking at the caller's array.
  CallerArgs *caller() { return myCaller.get(); }

private:
  std::unique_ptr<CallerArgs> myCaller;
  std::unique_ptr<OvArgumentBuilder> myBuilder;
  // Declared last so it goes first: it may point into the two above.
  std::unique_ptr<OvArgumentParser> myParser;
};

class OvArgumentParserTest : public ::testing::Test
{
protected:
  // The sources and the file name are static in the parser, so entries from library start-up or an
  // earlier test would otherwise reach this one. They are saved first and then cleared, which
  // leaves each test with just what it registers.
  void SetUp() override
  {
    mySavedLocs = DefaultSources::locs();
    mySavedIsFile = DefaultSources::isFile();
    mySavedFileName = OvArgumentParser::getDefaultArgumentFileName();
    DefaultSources::locs().clear();
    DefaultSources::isFile().clear();
  }

  void TearDown() override
  {
    DefaultSources::locs() = mySavedLocs;
    DefaultSources::isFile() = mySavedIsFile;
    OvArgumentParser::setDefaultArgumentFileName(mySavedFileName.c_str());
    // The files have to go before the directory, because rmdir removes an empty directory only.
    for (const std::string &file : myFiles)
      unlink(file.c_str());
    if (!myDir.empty())
      rmdir(myDir.c_str());
  }

  // A file in this test's own temporary directory.
  std::string writeFile(const std::string &name, const std::string &contents)
  {
    if (myDir.empty())
    {
      // mkdtemp writes the unique name over the six X characters, so this must be a writable array
      // and not a pointer to a literal.
      char tmpl[] = "/tmp/ovargparserXXXXXX";
      char *dir = mkdtemp(tmpl);
      EXPECT_NE(dir, nullptr);
      myDir = dir != nullptr ? dir : "/tmp";
    }
    std::string path = myDir + "/" + name;
    FILE *file = fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    if (file != nullptr)
    {
      fputs(contents.c_str(), file);
      fclose(file);
    }
    myFiles.push_back(path);
    return path;
  }

  // Unique per process, since ctest runs the cases side by side.
  static std::string envName(const char *stem)
  {
    return std::string("OVTEST_") + stem + "_" + std::to_string(getpid());
  }

  // Captures at Verbose because the lines about skipped default sources are logged at that level.
  LogCapture myLog{OvLog::Verbose};

private:
  std::vector<std::string> mySavedLocs;
  std::vector<bool> mySavedIsFile;
  std::string mySavedFileName;
  std::string myDir;
  std::vector<std::string> myFiles;
};

// Each TEST_P on this class runs once for each mode, so one body checks both stores.
class OvArgumentParserModeTest : public OvArgumentParserTest,
                                 public ::testing::WithParamInterface<Mode>
{
};

INSTANTIATE_TEST_SUITE_P(Stores, OvArgumentParserModeTest,
                         ::testing::Values(Mode::CallerArray, Mode::Builder),
                         [](const ::testing::TestParamInfo<Mode> &info) {
                           return info.param == Mode::CallerArray
                                      ? std::string("CallerArray")
                                      : std::string("Builder");
                         });

// --- Options with a value ---

TEST_P(OvArgumentParserModeTest, EveryOccurrenceIsConsumedAndTheLastWins)
{
  // Names match whatever their case, and the dash is not part of the name asked for. Both pairs
  // are taken out; 8101 is stored or passed over, and 9000 is what remains in port.
  ParserOver parser(GetParam(), {"prog", "-Port", "8101", "-port", "9000"});
  int port = 0;
  bool set = false;
  EXPECT_TRUE(parser->checkParameterArgumentInteger("port", &port, &set));
  EXPECT_EQ(port, 9000);
  EXPECT_TRUE(set);
  EXPECT_EQ(argsOf(*parser), std::vector<std::string>({"prog"}));
  if (parser.caller() != nullptr)
  {
    EXPECT_EQ(parser.caller()->current(), std::vector<std::string>({"prog"}));
  }
}

TEST_P(OvArgumentParserModeTest, ReturnFirstLeavesLaterOccurrences)
{
  ParserOver parser(GetParam(), {"prog", "-Port", "8101", "-port", "9000"});
  int port = 0;
  bool set = false;
  EXPECT_TRUE(parser->checkParameterArgumentInteger("port", &port, &set, true));
  EXPECT_EQ(port, 8101);
  EXPECT_TRUE(set);
  EXPECT_EQ(argsOf(*parser),
            std::vector<std::string>({"prog", "-port", "9000"}));
}

TEST_P(OvArgumentParserModeTest, ValueIsWhateverFollowsTheOption)
{
  // The parser does not look at whether the next argument is itself an option. Here -b is consumed
  // as the value of -a, so the later lookup of b finds nothing and gives null.
  ParserOver parser(GetParam(), {"prog", "-a", "-b", "x"});
  const char *value = parser->checkParameterArgument("a");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "-b");
  EXPECT_EQ(argsOf(*parser), std::vector<std::string>({"prog", "x"}));
  EXPECT_EQ(parser->checkParameterArgument("b"), nullptr);
}

TEST_P(OvArgumentParserModeTest, OptionStandingLastGivesTheEmptyValue)
{
  // An empty string means the option was there without a value, while null means it was absent.
  // Callers need both checks to tell these apart.
  ParserOver parser(GetParam(), {"prog", "x", "-name"});
  const char *value = parser->checkParameterArgument("name");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(argsOf(*parser), std::vector<std::string>({"prog", "x"}));
}

TEST_P(OvArgumentParserModeTest, StringValueOutlivesItsRemoval)
{
  // The returned pointer is read after its argument has left the list, so removal must not free or
  // overwrite the text.
  ParserOver parser(GetParam(), {"prog", "-host", "robot7", "-host", "robot9"});
  char *host = nullptr;
  bool set = false;
  EXPECT_TRUE(parser->checkParameterArgumentString("host", &host, &set));
  ASSERT_NE(host, nullptr);
  EXPECT_STREQ(host, "robot9");
  EXPECT_TRUE(set);
  EXPECT_EQ(parser->getArgc(), 1u);
}

// --- Typed conversions ---

enum class Kind
{
  String,
  Bool,
  Integer,
  Float,
  Double
};

// The option is spelled out in args, while the check asks for opt; stored is a double so that one
// field serves all kinds.
struct TypedCase
{
  Kind kind;
  std::vector<std::string> args; // after "prog"
  bool ok;
  double stored;     // expected value when ok (bools as 0/1)
  const char *line;  // expected log line when not ok
};

// Runs one typed check on "opt" starting from a sentinel destination.
struct TypedResult
{
  bool ok;
  // True if the destination no longer holds its sentinel, which shows a write even when the check
  // reports failure.
  bool changed;
  double value;
  bool set;
};

// With varForm the name is built from "o%s" and "pt", which gives opt, so both forms can be held
// to the same table. The switch picks the check for the kind, and the result is brought to a
// double for comparison.
TypedResult runTyped(OvArgumentParser &parser, Kind kind, bool varForm)
{
  TypedResult result{false, false, 0, true};
  bool set = true; // sentinel: a failure must leave it alone
  switch (kind)
  {
  case Kind::String:
  {
    // The change is detected by address, not by text, so a new string with the same contents would
    // still count as a write.
    char sentinel[] = "unchanged";
    char *dest = sentinel;
    result.ok = varForm
                    ? parser.checkParameterArgumentStringVar(&set, &dest, "o%s", "pt")
                    : parser.checkParameterArgumentString("opt", &dest, &set);
    result.changed = dest != sentinel;
    result.value = result.changed ? atof(dest) : 0;
    break;
  }
  case Kind::Bool:
  {
    // Two runs would consume the option; detect a change through a value the
    // check cannot produce.
    bool dest = false;
    bool *destPtr = &dest;
    unsigned char raw = 7;
    static_assert(sizeof(bool) == sizeof(unsigned char), "bool size");
    memcpy(destPtr, &raw, 1);
    result.ok = varForm
                    ? parser.checkParameterArgumentBoolVar(&set, destPtr, "o%s", "pt")
                    : parser.checkParameterArgumentBool("opt", destPtr, &set);
    unsigned char after;
    memcpy(&after, destPtr, 1);
    result.changed = after != 7;
    result.value = after;
    break;
  }
  case Kind::Integer:
  {
    // No row of typedCases stores -777, so finding it afterwards means nothing was written.
    int dest = -777;
    result.ok = varForm
                    ? parser.checkParameterArgumentIntegerVar(&set, &dest, "o%s", "pt")
                    : parser.checkParameterArgumentInteger("opt", &dest, &set);
    result.changed = dest != -777;
    result.value = dest;
    break;
  }
  case Kind::Float:
  {
    float dest = -777.0f;
    result.ok = varForm
                    ? parser.checkParameterArgumentFloatVar(&set, &dest, "o%s", "pt")
                    : parser.checkParameterArgumentFloat("opt", &dest, &set);
    result.changed = dest != -777.0f;
    result.value = dest;
    break;
  }
  case Kind::Double:
  {
    double dest = -777.0;
    result.ok = varForm
                    ? parser.checkParameterArgumentDoubleVar(&set, &dest, "o%s", "pt")
                    : parser.checkParameterArgumentDouble("opt", &dest, &set);
    result.changed = dest != -777.0;
    result.value = dest;
    break;
  }
  }
  result.set = set;
  return result;
}

// The numeric rules differ from the builder's own getters. An integer must be plain decimal, so
// 0x10 is refused here though getArgInt reads it. Float and double take the leading number and
// ignore the rest, so 2.5m gives 2.5, whereas getArgDouble refuses 1.5x. An option standing last
// and one followed by an empty text give the same log line, and that line uses the name asked for,
// so -OPT is reported as opt.
const TypedCase typedCases[] = {
    {Kind::String, {"-opt", "12"}, true, 12, nullptr},
    {Kind::String, {"-opt"}, false, 0, "No argument given to opt"},
    {Kind::String, {"-opt", ""}, false, 0, "No argument given to opt"},
    {Kind::Bool, {"-opt", "TRUE"}, true, 1, nullptr},
    {Kind::Bool, {"-opt", "false"}, true, 0, nullptr},
    {Kind::Bool, {"-opt", "1"}, true, 1, nullptr},
    {Kind::Bool, {"-opt", "0"}, true, 0, nullptr},
    {Kind::Bool, {"-opt", "Yes"}, false, 0,
     "Argument given to opt was not a bool (true, false, 1, 0) it was the "
     "string Yes"},
    {Kind::Bool, {"-opt", "01"}, false, 0,
     "Argument given to opt was not a bool (true, false, 1, 0) it was the "
     "string 01"},
    {Kind::Bool, {"-opt"}, false, 0, "No argument given to opt"},
    {Kind::Integer, {"-opt", "-42"}, true, -42, nullptr},
    {Kind::Integer, {"-opt", "0x10"}, false, 0,
     "Argument given to opt was not an integer it was the string 0x10"},
    {Kind::Integer, {"-opt", "12abc"}, false, 0,
     "Argument given to opt was not an integer it was the string 12abc"},
    {Kind::Integer, {"-opt"}, false, 0, "No argument given to opt"},
    {Kind::Integer, {"-opt", "2147483647"}, true, 2147483647, nullptr},
    {Kind::Integer, {"-opt", "-2147483648"}, true, -2147483648.0, nullptr},
    {Kind::Integer, {"-opt", "2147483648"}, false, 0,
     "Argument given to opt was not an integer it was the string 2147483648"},
    {Kind::Integer, {"-opt", "99999999999999999999"}, false, 0,
     "Argument given to opt was not an integer it was the string "
     "99999999999999999999"},
    {Kind::Float, {"-opt", "1.5"}, true, 1.5, nullptr},
    {Kind::Float, {"-opt", "abc"}, false, 0,
     "Argument given with opt was not a valid number"},
    {Kind::Float, {"-opt"}, false, 0, "No argument given with opt"},
    {Kind::Double, {"-opt", "2.5m"}, true, 2.5, nullptr},
    {Kind::Double, {"-opt", "-1e3"}, true, -1000, nullptr},
    {Kind::Double, {"-opt", "m2.5"}, false, 0,
     "Argument given with opt was not a valid number"},
    {Kind::Double, {"-opt", ""}, false, 0, "No argument given with opt"},
    {Kind::Double, {"-OPT"}, false, 0, "No argument given with opt"},
};

TEST_F(OvArgumentParserTest, TypedFormsConvertOrRefuse)
{
  // Both forms must give the same result and the same log line for each row.
  for (bool varForm : {false, true})
  {
    for (size_t i = 0; i < sizeof(typedCases) / sizeof(typedCases[0]); ++i)
    {
      const TypedCase &c = typedCases[i];
      SCOPED_TRACE("case " + std::to_string(i) + (varForm ? " (Var)" : ""));
      std::vector<std::string> args{"prog"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      CallerArgs caller(args);
      OvArgumentParser parser(caller.argc(), caller.argv());
      myLog.clear();

      TypedResult r = runTyped(parser, c.kind, varForm);
      EXPECT_EQ(r.ok, c.ok);
      // The option and its value are consumed whether they convert or not.
      EXPECT_EQ(caller.current(), std::vector<std::string>{"prog"});
      if (c.ok)
      {
        EXPECT_TRUE(r.changed);
        EXPECT_DOUBLE_EQ(r.value, c.stored);
        EXPECT_TRUE(r.set);
        EXPECT_TRUE(myLog.lines().empty()) << myLog.text();
      }
      else
      {
        EXPECT_FALSE(r.changed);
        EXPECT_TRUE(r.set) << "wasReallySet touched on failure";
        EXPECT_EQ(myLog.lines(), std::vector<std::string>{c.line});
      }
    }
  }
}

// A missing option is not an error: the check returns true, logs nothing, leaves the destination
// alone and sets the flag to false. The flag therefore tells a value that was given from a default
// that was kept.
TEST_F(OvArgumentParserTest, AbsentOptionLeavesDestinationAndClearsFlag)
{
  const Kind kinds[] = {Kind::String, Kind::Bool, Kind::Integer, Kind::Float,
                        Kind::Double};
  for (Kind kind : kinds)
  {
    for (bool varForm : {false, true})
    {
      CallerArgs caller({"prog", "-other", "1"});
      OvArgumentParser parser(caller.argc(), caller.argv());
      TypedResult r = runTyped(parser, kind, varForm);
      EXPECT_TRUE(r.ok);
      EXPECT_FALSE(r.changed);
      EXPECT_FALSE(r.set);
      EXPECT_EQ(parser.getArgc(), 3u);
    }
  }
  EXPECT_TRUE(myLog.lines().empty()) << myLog.text();

  // The out-flag is optional.
  CallerArgs caller({"prog", "-n", "5"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  int n = 0;
  EXPECT_TRUE(parser.checkParameterArgumentInteger("n", &n));
  EXPECT_EQ(n, 5);
}

TEST_F(OvArgumentParserTest, VarFormsFormatTheName)
{
  // The order of the checks matters. Once the port pair and -laser1 are gone, -laser3 stands last,
  // so asking for its value gives an empty string. Asked earlier, it would have taken -laser1 as
  // its value.
  CallerArgs caller({"prog", "-robot2Port", "8102", "-laser3", "-laser1"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  int port = 0;
  bool set = false;
  EXPECT_TRUE(parser.checkParameterArgumentIntegerVar(&set, &port,
                                                      "robot%dPort", 2));
  EXPECT_EQ(port, 8102);
  EXPECT_TRUE(parser.checkArgumentVar("laser%d", 1));
  EXPECT_FALSE(parser.checkArgumentVar("laser%d", 2));
  EXPECT_STREQ(parser.checkParameterArgumentVar("%s%d", "laser", 3), "");
  EXPECT_EQ(caller.current(), std::vector<std::string>({"prog"}));
}

// --- Plain options and removal ---

struct CheckCase
{
  std::vector<std::string> args;
  const char *name;
  bool found;
  std::vector<std::string> remaining;
};

// An argument matches if it equals the name, whatever the case, or equals it with one more dash in
// front. So -help finds -help and --help but not ---help, and help finds -help. The whole word
// must match, which keeps helper in the list. When two arguments match, as in the first row, the
// later one stays.
TEST_P(OvArgumentParserModeTest, CheckArgumentConsumesFirstMatchOnly)
{
  const CheckCase cases[] = {
      {{"prog", "-HELP", "--help"}, "-help", true, {"prog", "--help"}},
      {{"prog", "x", "--help"}, "-help", true, {"prog", "x"}},
      {{"prog", "HELP"}, "help", true, {"prog"}},
      {{"prog", "-help"}, "help", true, {"prog"}},
      {{"prog", "---help"}, "-help", false, {"prog", "---help"}},
      {{"prog", "helper"}, "help", false, {"prog", "helper"}},
      // Argument 0 is checked like any other.
      {{"verbose", "x"}, "verbose", true, {"x"}},
  };
  for (const CheckCase &c : cases)
  {
    SCOPED_TRACE(c.args[1]);
    ParserOver parser(GetParam(), c.args);
    EXPECT_EQ(parser->checkArgument(c.name), c.found);
    EXPECT_EQ(argsOf(*parser), c.remaining);
  }
}

// With two arguments the valid indexes are 0 and 1. Index 2 is logged and leaves the list alone,
// while index 0, the program name, can be removed.
TEST_P(OvArgumentParserModeTest, RemoveOutOfRangeIsLoggedAndIgnored)
{
  ParserOver parser(GetParam(), {"prog", "a"});
  parser->removeArg(2);
  EXPECT_EQ(myLog.lines(),
            std::vector<std::string>{"OvArgumentParser::removeArg: 2 is greater "
                                     "than the number of arguments which is 2"});
  EXPECT_EQ(argsOf(*parser), std::vector<std::string>({"prog", "a"}));
  EXPECT_EQ(parser->getArg(2), nullptr);
  parser->removeArg(0);
  EXPECT_EQ(argsOf(*parser), std::vector<std::string>({"a"}));
}

// A caller's array has no joined string, so null is returned there. On a builder the parser passes
// on the builder's own string and argv pointer without making copies.
TEST_F(OvArgumentParserTest, FullStringOnlyOnABuilder)
{
  CallerArgs caller({"prog", "a"});
  OvArgumentParser onArray(caller.argc(), caller.argv());
  EXPECT_EQ(onArray.getFullString(), nullptr);

  OvArgumentBuilder builder;
  builder.addPlain("prog a b");
  OvArgumentParser onBuilder(&builder);
  EXPECT_STREQ(onBuilder.getFullString(), "prog a b");
  EXPECT_EQ(onBuilder.getArgv(), builder.getArgv());
}

TEST_F(OvArgumentParserTest, LogListsTheArguments)
{
  CallerArgs caller({"prog", "-x"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  parser.log();
  EXPECT_EQ(myLog.lines(), std::vector<std::string>(
                               {"Num arguments: 2", "Arg 0: prog", "Arg 1: -x"}));
}

// --- Help and leftovers ---

TEST_F(OvArgumentParserTest, LeftoverArgumentsAreReported)
{
  // The number allowed counts arguments after the program name that may stay without a warning.
  // With 1 allowed, a is passed over and b is reported. 4000000000 does not fit a signed 32-bit
  // int, so it checks that a large limit does not turn negative and bring the warning back.
  struct Case
  {
    unsigned int allowed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0,
       {"Unhandled arguments to program: a b",
        "Program will continue but to see the help listing type 'prog -help'"}},
      {1,
       {"Unhandled arguments to program: b",
        "Program will continue but to see the help listing type 'prog -help'"}},
      {2, {}},
      {4000000000u, {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.allowed);
    CallerArgs caller({"prog", "a", "b"});
    OvArgumentParser parser(caller.argc(), caller.argv());
    myLog.clear();
    // The result is about help alone: it stays true with leftovers, which are logged but not
    // removed.
    EXPECT_TRUE(parser.checkHelpAndWarnUnparsed(c.allowed));
    EXPECT_EQ(myLog.lines(), c.expected);
    EXPECT_EQ(caller.current(), std::vector<std::string>({"prog", "a", "b"}));
  }
}

// False means help was asked for, so the caller can print its help. The leftovers a and b get no
// warning then, and they stay in the list.
TEST_F(OvArgumentParserTest, HelpOptionIsConsumedAndSilencesTheWarning)
{
  const char *helps[] = {"-h", "-help", "--HELP", "/?", "/h", "-/H", "--h"};
  for (const char *help : helps)
  {
    SCOPED_TRACE(help);
    CallerArgs caller({"prog", "a", help, "b"});
    OvArgumentParser parser(caller.argc(), caller.argv());
    myLog.clear();
    EXPECT_FALSE(parser.checkHelpAndWarnUnparsed());
    EXPECT_TRUE(myLog.lines().empty()) << myLog.text();
    EXPECT_EQ(caller.current(), std::vector<std::string>({"prog", "a", "b"}));
  }
}

TEST_F(OvArgumentParserTest, LongLeftoverLineIsNotCut)
{
  std::vector<std::string> args{"prog"};
  std::string expected = "Unhandled arguments to program:";
  for (int i = 0; i < 300; ++i)
  {
    args.push_back("leftover" + std::to_string(i));
    expected += " " + args.back();
  }
  // Guards the test itself. The prefix has 31 characters and the 300 words with their blanks add
  // 3490, so the line is 3521 long and would show a cut at 2048.
  ASSERT_GT(expected.size(), 2048u);
  CallerArgs caller(args);
  OvArgumentParser parser(caller.argc(), caller.argv());
  EXPECT_TRUE(parser.checkHelpAndWarnUnparsed());
  ASSERT_EQ(myLog.lines().size(), 2u);
  EXPECT_EQ(myLog.lines()[0], expected);
}

// --- Default arguments ---

TEST_F(OvArgumentParserTest, DefaultFileNameIsTheSystemFileUntilChanged)
{
  // The name is static and stays changed for later parsers; TearDown puts back the one SetUp
  // saved.
  OvArgumentParser::setDefaultArgumentFileName("/etc/Orvo.args");
  EXPECT_STREQ(OvArgumentParser::getDefaultArgumentFileName(), "/etc/Orvo.args");
  OvArgumentParser::setDefaultArgumentFileName("/tmp/elsewhere.args");
  EXPECT_STREQ(OvArgumentParser::getDefaultArgumentFileName(),
               "/tmp/elsewhere.args");
}

TEST_F(OvArgumentParserTest, SourcesAreListedInRegistrationOrder)
{
  OvArgumentParser::addDefaultArgumentFile("/some/file.args");
  OvArgumentParser::addDefaultArgumentEnv("SOME_VAR");
  OvArgumentParser::logDefaultArgumentLocations();
  EXPECT_EQ(myLog.lines(),
            std::vector<std::string>(
                {"Default argument files or environmental variables:",
                 "          file      /some/file.args",
                 "          envVar    SOME_VAR"}));
}

TEST_F(OvArgumentParserTest, EnvironmentValueIsSplitWithQuotedRunsJoined)
{
  EnvGuard env(envName("ARGS"));
  // The value is first split at blanks and the quoted words are then joined, giving four
  // arguments. The three blanks before -port leave no empty argument. They go in after the program
  // name and ahead of -x.
  env.set("-host \"my robot one\"   -port 8101");
  OvArgumentParser::addDefaultArgumentEnv(env.name().c_str());

  CallerArgs caller({"prog", "-x"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  parser.loadDefaultArguments();
  EXPECT_EQ(argsOf(parser),
            std::vector<std::string>(
                {"prog", "-host", "my robot one", "-port", "8101", "-x"}));
  EXPECT_TRUE(myLog.contains("Added arguments from environmental variable '" +
                             env.name() + "'"));

  char *host = nullptr;
  EXPECT_TRUE(parser.checkParameterArgumentString("host", &host));
  EXPECT_STREQ(host, "my robot one");
  // The parser now works on its own builder: the caller's array stays.
  EXPECT_EQ(caller.current(), std::vector<std::string>({"prog", "-x"}));
  // A full string exists on a builder only, so a non-null result shows that the parser has left
  // the caller's array.
  EXPECT_NE(parser.getFullString(), nullptr);
}

TEST_F(OvArgumentParserTest, FileGivesItsFirstLineOnly)
{
  // Reading stops at the first line end, so -second and 2 are not loaded, and the carriage return
  // does not stick to the last argument.
  std::string file = writeFile("defaults.args", "-a 1 \"b c\"\r\n-second 2\n");
  OvArgumentParser::addDefaultArgumentFile(file.c_str());

  CallerArgs caller({"prog"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  parser.loadDefaultArguments();
  EXPECT_EQ(argsOf(parser), std::vector<std::string>({"prog", "-a", "1", "b c"}));
  EXPECT_EQ(myLog.lines(),
            std::vector<std::string>{"Added arguments from file '" + file + "'"});
}

TEST_F(OvArgumentParserTest, UnreadableSourcesAreSkipped)
{
  EnvGuard unsetVar(envName("UNSET"));
  unsetVar.unset();
  EnvGuard setVar(envName("SET"));
  setVar.set("-fromEnv");
  // writeFile is called for the directory it creates; adding a suffix to its path gives a name in
  // that directory that no file has.
  std::string missing = writeFile("present.args", "") + ".missing";
  OvArgumentParser::addDefaultArgumentEnv(unsetVar.name().c_str());
  OvArgumentParser::addDefaultArgumentFile(missing.c_str());
  OvArgumentParser::addDefaultArgumentEnv(setVar.name().c_str());

  CallerArgs caller({"prog"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  // A source that cannot be read is logged and the next one is tried, so the variable registered
  // last still arrives.
  parser.loadDefaultArguments();
  EXPECT_EQ(argsOf(parser), std::vector<std::string>({"prog", "-fromEnv"}));
  EXPECT_EQ(myLog.lines(),
            std::vector<std::string>(
                {"Could not load from environmental variable or file '" +
                     unsetVar.name() + "'",
                 "Could not load from environmental variable or file '" +
                     missing + "'",
                 "Added arguments from environmental variable '" +
                     setVar.name() + "'"}));

  // The skip lines are Verbose only.
  myLog.clear();
  myLog.setLevel(OvLog::Normal);
  // A new caller array and parser are used, so the one remaining line comes from this load: the
  // variable that was added.
  CallerArgs again({"prog"});
  OvArgumentParser quiet(again.argc(), again.argv());
  quiet.loadDefaultArguments();
  EXPECT_EQ(myLog.lines().size(), 1u) << myLog.text();
}

// Sources are loaded in the order they were registered, each at the same given position. At
// position 1, f1 and f2 go in first and s1 then pushes them back, so the last source registered
// stands first. With -1 each is appended and the order is kept. This matters because the last
// occurrence of an option wins: at position 1 an earlier source overrides a later one, and the
// program's own arguments override both.
TEST_F(OvArgumentParserTest, PositionDecidesTheOrderOfSources)
{
  EnvGuard first(envName("FIRST"));
  first.set("f1 f2");
  EnvGuard second(envName("SECOND"));
  second.set("s1");
  OvArgumentParser::addDefaultArgumentEnv(first.name().c_str());
  OvArgumentParser::addDefaultArgumentEnv(second.name().c_str());

  CallerArgs fixedArgs({"prog", "own"});
  OvArgumentParser fixed(fixedArgs.argc(), fixedArgs.argv());
  fixed.loadDefaultArguments(1);
  EXPECT_EQ(argsOf(fixed),
            std::vector<std::string>({"prog", "s1", "f1", "f2", "own"}));

  CallerArgs appendArgs({"prog", "own"});
  OvArgumentParser append(appendArgs.argc(), appendArgs.argv());
  append.loadDefaultArguments(-1);
  EXPECT_EQ(argsOf(append),
            std::vector<std::string>({"prog", "own", "f1", "f2", "s1"}));
}

TEST_F(OvArgumentParserTest, LibrarySourcesFeedTheParser)
{
  // Registered as the library does: the defaults file, then ORVOARGS.
  std::string file = writeFile("Orvo.args", "-fromFile yes");
  // Points the name at a temporary file, so the result does not depend on a file installed on the
  // machine.
  OvArgumentParser::setDefaultArgumentFileName(file.c_str());
  EnvGuard orvoArgs("ORVOARGS");
  orvoArgs.set("-fromEnv 3");
  OvArgumentParser::addDefaultArgumentFile(
      OvArgumentParser::getDefaultArgumentFileName());
  OvArgumentParser::addDefaultArgumentEnv("ORVOARGS");

  CallerArgs caller({"prog", "-fromEnv", "1"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  parser.loadDefaultArguments();
  // The file was loaded first and then pushed back by the variable, both at position 1, so the
  // variable's pair comes out ahead of the file's.
  EXPECT_EQ(argsOf(parser),
            std::vector<std::string>({"prog", "-fromEnv", "3", "-fromFile",
                                      "yes", "-fromEnv", "1"}));
  // Defaults come first, so the program's own arguments win.
  int fromEnv = 0;
  EXPECT_TRUE(parser.checkParameterArgumentInteger("fromEnv", &fromEnv));
  EXPECT_EQ(fromEnv, 1);
  // The check above consumed both -fromEnv pairs, so two leftovers remain, -fromFile and yes,
  // which the limit allows.
  EXPECT_TRUE(parser.checkHelpAndWarnUnparsed(2));
}

TEST_F(OvArgumentParserTest, DefaultArgumentGoesIntoTheGivenBuilder)
{
  OvArgumentBuilder builder;
  builder.addPlain("prog -x");
  {
    OvArgumentParser parser(&builder);
    // The text is split, so -a goes to 1 and its value to 2. The call without a position appends,
    // which puts -z after -x. Removing x then leaves the four arguments checked below.
    parser.addDefaultArgument("-a 1", 1);
    parser.addDefaultArgument("-z");
    EXPECT_TRUE(parser.checkArgument("x"));
  }
  // The parser did not delete the builder, and its changes landed there.
  ASSERT_EQ(builder.getArgc(), 4u);
  EXPECT_STREQ(builder.getArg(0), "prog");
  EXPECT_STREQ(builder.getArg(1), "-a");
  EXPECT_STREQ(builder.getArg(2), "1");
  EXPECT_STREQ(builder.getArg(3), "-z");
}

TEST_F(OvArgumentParserTest, DefaultArgumentSwitchesACallerArrayToOwnBuilder)
{
  CallerArgs caller({"prog", "-keep", "-x"});
  OvArgumentParser parser(caller.argc(), caller.argv());
  EXPECT_TRUE(parser.checkArgument("keep"));
  // Adding needs a list that can grow, so the parser copies what is left, prog and -x, into a
  // builder of its own and appends -d there. The removal of x that follows changes that builder
  // and not the caller's array.
  parser.addDefaultArgument("-d");
  EXPECT_EQ(argsOf(parser), std::vector<std::string>({"prog", "-x", "-d"}));
  EXPECT_TRUE(parser.checkArgument("x"));
  EXPECT_EQ(argsOf(parser), std::vector<std::string>({"prog", "-d"}));
  // Removals before the switch reached the caller; later ones do not.
  EXPECT_EQ(caller.current(), std::vector<std::string>({"prog", "-x"}));
}

} // namespace
