/*
 * Tests the two helpers that describe parameters in map info lines and carry their values. For a
 * description, a parser first processes an ArgDesc line and a second call then adds the parameter
 * to a holder; values are instead matched to parameters by their position in the holder's list.
 * Both halves also write lines, split them again the way the map file is read, and compare the
 * outcome with the start. The holder defined here shows what was added and whether it was marked
 * loaded, and captured Qt messages show the reason given for a refusal.
 */
#include "OvQArgInfoHasParamsHelper.h"
#include "OvQArgInfoParamDescHelper.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvQHasParams.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <string>

namespace
{

/// A parameter holder that notes the loaded mark.
class ParamHolder : public OvQHasParams
{
public:
  // Null until the first addParam(), so a null result proves that nothing was ever added, and a
  // fresh holder stands for an object without parameters.
  std::list<OvConfigArg> *params() override { return myHasList ? &myParams : nullptr; }
  bool isParamsChanged() override { return false; }
  void notifyParamsChanged(bool) override {}
  void setParamsChanged(bool) override {}
  bool addParam(const OvConfigArg &arg) override
  {
    myHasList = true;
    myParams.push_back(arg);
    return true;
  }
  void setParamsLoaded(bool loaded) override { myLoaded = loaded; }

  // The index is not checked and must be below the number of parameters. The reference stays valid
  // when more are added, since a std::list does not move its elements.
  OvConfigArg &at(int index)
  {
    auto it = myParams.begin();
    std::advance(it, index);
    return *it;
  }

  std::list<OvConfigArg> myParams;
  bool myHasList = false;
  bool myLoaded = false;
};

/// A holder with an int (0..10), a double, a string and a bool.
void addFourParams(ParamHolder &holder)
{
  // The order matters, because value lines are matched by position. The starting values 1, 1.5,
  // "old" and false let a test tell an untouched parameter from one that was read.
  holder.addParam(OvConfigArg("count", 1, "", 0, 10));
  holder.addParam(OvConfigArg("speed", 1.5, ""));
  // The four-argument form makes a STRING. The form with just a name and a text, used in the
  // refusal tests, makes a STRING_HOLDER, which the helpers do not accept.
  holder.addParam(OvConfigArg("label", "old", "", 0));
  holder.addParam(OvConfigArg("on", false, ""));
}

// A parser for the keyword that the test lines start with. The holder to fill and the parent name
// are handed to each parseParamDesc() call.
class DescParser : public OvQArgInfoParamDescHelper
{
public:
  DescParser() : OvQArgInfoParamDescHelper(nullptr, "ArgDesc", "MapInfo") {}
};

// ---- description lines --------------------------------------------------------

TEST(OvQArgInfoParamDescHelperTest, BadDescriptionLinesFailAndAddNothing)
{
  struct Case
  {
    const char *line;
    const char *warning;
  };
  // Each line breaks one rule. An empty Parent counts as a missing one, and "normal" fails because
  // the case of a priority must match. A bool needs a Value, whereas an int or double without one
  // starts at 0, and a Length must be a number.
  const Case cases[] = {
    {R"(ArgDesc "Parent=Door" "Priority=Normal" "Type=int")",
     "OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no name"},
    {R"(ArgDesc "Name=n" "Priority=Normal" "Type=int")",
     "OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no parent"},
    {R"(ArgDesc "Name=n" "Parent=" "Priority=Normal" "Type=int")",
     "OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no parent"},
    {R"(ArgDesc "Name=n" "Parent=Door" "Type=int")",
     "OvQArgInfoParamDescHelper::parseParamDesc() invalid priority = "},
    {R"(ArgDesc "Name=n" "Parent=Door" "Priority=normal" "Type=int")",
     "OvQArgInfoParamDescHelper::parseParamDesc() invalid priority = normal"},
    {R"(ArgDesc "Name=n" "Parent=Door" "Priority=Normal" "Type=float")",
     "OvQArgInfoParamDescHelper::parseParamDesc() invalid type = float"},
    {R"(ArgDesc "Name=n" "Parent=Door" "Priority=Normal" "Type=bool")",
     "OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg n to Door"},
    {R"(ArgDesc "Name=n" "Parent=Door" "Priority=Normal" "Type=string" "Length=abc")",
     "OvQArgInfoParamDescHelper::parseParamDesc() cannot add arg n to Door"},
  };
  for (const Case &c : cases)
  {
    DescParser parser;
    ParamHolder holder;
    // Capturing starts before process(), so a warning from either of the two calls is found.
    QtMessageCapture qt;
    EXPECT_EQ(parser.process(producerLine(c.line).get()), 2) << c.line;
    EXPECT_FALSE(parser.parseParamDesc(&holder, "Door")) << c.line;
    // This looks for a whole message in the list, so the full warning text has to match and not
    // just a part of it.
    EXPECT_TRUE(qt.messages(QtWarningMsg).contains(c.warning)) << c.line;
    // A null list is stricter than an empty one: addParam() was not called at all.
    EXPECT_EQ(holder.params(), nullptr) << c.line;
  }
}

TEST(OvQArgInfoParamDescHelperTest, DescriptionsBuildTypedParametersWithTheirBounds)
{
  struct Case
  {
    const char *line;
    int type;
    const char *value; // the value's text form
    // Doubles hold the bounds of both number types, since they represent INT_MIN and INT_MAX
    // exactly and can be infinite.
    double min;
    double max;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A bound that is missing or does not read falls back to the end of the type's range: "Min=abc"
  // leaves INT_MIN while "Max=10" still counts. An int value that does not read becomes 0. The
  // zero bounds in the string and bool rows are fillers that the switch below does not look at.
  const Case cases[] = {
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=int")", OvConfigArg::INT, "0",
     INT_MIN, INT_MAX},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=int" "Value=5" "Min=abc" "Max=10")",
     OvConfigArg::INT, "5", INT_MIN, 10},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=int" "Value=x")", OvConfigArg::INT,
     "0", INT_MIN, INT_MAX},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=double" "Value=250" "Min=0")",
     OvConfigArg::DOUBLE, "250", 0, inf},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=double")", OvConfigArg::DOUBLE, "0",
     -inf, inf},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=string" "Value=front entrance")",
     OvConfigArg::STRING, "front entrance", 0, 0},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=string")", OvConfigArg::STRING, "",
     0, 0},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=bool" "Value=TRUE")",
     OvConfigArg::BOOL, "true", 0, 0},
    {R"(ArgDesc "Name=p" "Parent=Door" "Priority=Important" "Type=bool" "Value=0")", OvConfigArg::BOOL,
     "false", 0, 0},
  };
  for (const Case &c : cases)
  {
    DescParser parser;
    ParamHolder holder;
    // The result is not checked here. What matters is that the parser has taken in the line, which
    // parseParamDesc() then turns into a parameter.
    parser.process(producerLine(c.line).get());
    ASSERT_TRUE(parser.parseParamDesc(&holder, "Door")) << c.line;
    // This must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(holder.myParams.size(), 1u) << c.line;
    const OvConfigArg &param = holder.myParams.front();
    EXPECT_STREQ(param.getName(), "p");
    EXPECT_EQ(param.getType(), c.type) << c.line;
    // Every line in the table says Important, which is priority 0.
    EXPECT_EQ(param.getConfigPriority(), 0) << c.line;
    switch (param.getType())
    {
      case OvConfigArg::INT:
        EXPECT_EQ(QString::number(param.getInt()), QString(c.value)) << c.line;
        EXPECT_EQ(param.getMinInt(), static_cast<int>(c.min)) << c.line;
        EXPECT_EQ(param.getMaxInt(), static_cast<int>(c.max)) << c.line;
        break;
      case OvConfigArg::DOUBLE:
        EXPECT_EQ(QString::number(param.getDouble()), QString(c.value)) << c.line;
        EXPECT_EQ(param.getMinDouble(), c.min) << c.line;
        EXPECT_EQ(param.getMaxDouble(), c.max) << c.line;
        break;
      case OvConfigArg::STRING:
        EXPECT_STREQ(param.getString(), c.value) << c.line;
        break;
      default:
        // Only bool rows get here. The std::string makes this a comparison of texts; two plain
        // character pointers would be compared by address.
        EXPECT_EQ(param.getBool() ? "true" : "false", std::string(c.value)) << c.line;
    }
  }
}

TEST(OvQArgInfoParamDescHelperTest, ADefaultOutsideItsBoundsIsTakenAsTheNearestBound)
{
  // Every value line written from such a parameter must read back, and its
  // range check refuses anything outside the bounds.
  struct Case
  {
    const char *line;
    const char *value; // the value's text form after reading; null: refused
    // The message to expect, or null when reading must give no warning at all.
    const char *warning;
  };
  // A missing Value counts as 0 and is moved too: with bounds 1 to 3 it becomes 1. A value equal
  // to a bound is inside, so 10 in [10, 10] passes quietly. When Min is above Max no value could
  // satisfy both, so the whole description is refused instead of being adjusted.
  const Case cases[] = {
    {R"(ArgDesc "Name=W" "Parent=P" "Type=int" "Priority=Important" "Value=5" "Min=10")", "10",
     "parameter W has the value 5 outside its bounds [10, 2147483647]; it is taken as 10"},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=int" "Priority=Important" "Value=50" "Max=20")", "20",
     "parameter W has the value 50 outside its bounds [-2147483648, 20]; it is taken as 20"},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=int" "Priority=Important" "Min=1" "Max=3")", "1",
     "parameter W has the value 0 outside its bounds [1, 3]; it is taken as 1"},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=double" "Priority=Important" "Value=-1.5" "Min=0.25")", "0.25",
     "parameter W has the value -1.5 outside its bounds [0.25, inf]; it is taken as 0.25"},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=double" "Priority=Important" "Value=7.5" "Max=2.5")", "2.5",
     "parameter W has the value 7.5 outside its bounds [-inf, 2.5]; it is taken as 2.5"},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=int" "Priority=Important" "Value=15" "Min=10" "Max=20")", "15",
     nullptr},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=int" "Priority=Important" "Value=10" "Min=10" "Max=10")", "10",
     nullptr},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=int" "Priority=Important" "Value=7" "Min=10" "Max=5")", nullptr,
     "parameter W has Min 10 above Max 5"},
    {R"(ArgDesc "Name=W" "Parent=P" "Type=double" "Priority=Important" "Min=3" "Max=1")", nullptr,
     "parameter W has Min 3 above Max 1"},
  };
  for (const Case &c : cases)
  {
    DescParser parser;
    ParamHolder holder;
    parser.process(producerLine(c.line).get());
    // Capturing starts after process(), so the check for no warnings covers parseParamDesc()
    // alone.
    QtMessageCapture qt;
    const bool isRead = parser.parseParamDesc(&holder, "P");
    if (c.warning != nullptr)
      EXPECT_TRUE(qt.contains(c.warning)) << c.line << "\n" << qt.messages().join("\n").toStdString();
    else
      EXPECT_TRUE(qt.messages(QtWarningMsg).isEmpty()) << c.line;
    // A refused description must leave the holder untouched, and there is no parameter to write a
    // value line from.
    if (c.value == nullptr)
    {
      EXPECT_FALSE(isRead) << c.line;
      EXPECT_EQ(holder.params(), nullptr) << c.line;
      continue;
    }
    ASSERT_TRUE(isRead) << c.line;
    ASSERT_EQ(holder.myParams.size(), 1u) << c.line;
    OvConfigArg &param = holder.myParams.front();
    // The table holds only int and double rows, so anything that is not an int is read as a
    // double.
    const bool isInt = param.getType() == OvConfigArg::INT;
    EXPECT_EQ(isInt ? QString::number(param.getInt()) : QString::number(param.getDouble()), QString(c.value))
        << c.line;

    // The value line written from the parameter reads back into it.
    OvQArgInfoHasParamsHelper helper;
    OvArgumentBuilder line(512, '\0');
    // addParamValues() appends values only. The keyword and the name have to be there first,
    // because the reading below starts at argument 2.
    line.addPlain("Params \"Door\"");
    ASSERT_TRUE(helper.addParamValues(&holder, nullptr, &line)) << c.line;
    // This is where the adjustment pays off: for the first row the line carries 10, which the
    // range [10, 2147483647] accepts, while the 5 of the description would be refused.
    EXPECT_TRUE(helper.parseParams(&holder, "Door", readBack(line).get(), 2)) << line.getFullString();
  }
}

TEST(OvQArgInfoParamDescHelperTest, AStringOfAnotherLengthIsAddedWithAWarning)
{
  DescParser parser;
  ParamHolder holder;
  // The value has 3 characters but Length says 5. The mismatch is only reported: the text is
  // neither padded nor cut, and the parameter is still added.
  parser.process(producerLine(R"(ArgDesc "Name=code" "Parent=Door" "Priority=Detailed" )"
                              R"("Type=string" "Value=abc" "Length=5" "Desc=Door code" "Display=a;b")")
                     .get());
  QtMessageCapture qt;
  ASSERT_TRUE(parser.parseParamDesc(&holder, "Door"));
  // The warning has to show both the value and the length it was given, so that the line can be
  // found in the map file.
  EXPECT_TRUE(qt.contains("abc"));
  EXPECT_TRUE(qt.contains("5"));
  ASSERT_EQ(holder.myParams.size(), 1u);
  const OvConfigArg &param = holder.myParams.front();
  EXPECT_STREQ(param.getString(), "abc");
  EXPECT_STREQ(param.getDescription(), "Door code");
  EXPECT_STREQ(param.getDisplayHint(), "a;b");
  EXPECT_EQ(param.getConfigPriority(), 2);

  // The length of the value itself, or 0, is no reason for a warning.
  for (const char *length : {"3", "0"})
  {
    ParamHolder other;
    // The same parser takes a new line on each round, with a fresh holder to fill. The raw string
    // ends after "Length=", and the number and closing quote are added to make, for example,
    // "Length=3".
    parser.process(producerLine(std::string(R"(ArgDesc "Name=code" "Parent=Door" )"
                                            R"("Priority=Normal" "Type=string" "Value=abc" "Length=)") +
                                length + "\"")
                       .get());
    QtMessageCapture quiet;
    EXPECT_TRUE(parser.parseParamDesc(&other, "Door"));
    EXPECT_TRUE(quiet.messages(QtWarningMsg).isEmpty()) << length;
  }
}

TEST(OvQArgInfoParamDescHelperTest, NamesOfTypesAndPrioritiesAreFixed)
{
  DescParser parser;
  EXPECT_EQ(parser.typeName(OvConfigArg::INT), QString("int"));
  EXPECT_EQ(parser.typeName(OvConfigArg::DOUBLE), QString("double"));
  EXPECT_EQ(parser.typeName(OvConfigArg::STRING), QString("string"));
  EXPECT_EQ(parser.typeName(OvConfigArg::BOOL), QString("bool"));
  // A type without a name gives a null string, not just an empty one. The writer refuses such a
  // parameter, as a later test shows for STRING_HOLDER.
  EXPECT_TRUE(parser.typeName(OvConfigArg::STRING_HOLDER).isNull());
  EXPECT_TRUE(parser.typeName(0).isNull());
  EXPECT_EQ(parser.priorityName(0), QString("Important"));
  EXPECT_EQ(parser.priorityName(1), QString("Normal"));
  EXPECT_EQ(parser.priorityName(2), QString("Detailed"));
  // Priorities run from 0 to 2, and the values just outside on both sides have no name.
  EXPECT_TRUE(parser.priorityName(3).isNull());
  EXPECT_TRUE(parser.priorityName(-1).isNull());
  // This call is given no holder to fill and reports false; the tests add parameters through
  // parseParamDesc(), which takes one.
  EXPECT_FALSE(parser.processParams());
}

TEST(OvQArgInfoParamDescHelperTest, WritesTheLineInItsFixedOrder)
{
  DescParser parser;
  ParamHolder holder;
  OwnedLines lines;

  // Only the lower bound is given, so the line gets a Min but no Max.
  OvConfigArg speed("speed", 250.0, "Drive speed", 0.0);
  speed.setConfigPriority(1);
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &speed), 1);

  // Bounds equal to the full int range say nothing, so neither Min nor Max is written. Reading
  // such a line gives the same range back.
  OvConfigArg count("count", 3, "", INT_MIN, INT_MAX);
  count.setConfigPriority(0);
  count.setDisplayHint("1;2;3");
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &count), 1);

  OvConfigArg unbounded("unbounded", 0.1, "");
  unbounded.setConfigPriority(2);
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &unbounded), 1);

  OvConfigArg bounded("bounded", -1, "", -5, 5);
  bounded.setConfigPriority(2);
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &bounded), 1);

  OvConfigArg flag("flag", true, "Opens");
  flag.setConfigPriority(1);
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &flag), 1);

  ASSERT_EQ(lines.size(), 5u);
  // Desc is written even when it is empty, whereas Min, Max and Display appear only when there is
  // something to say. The exact texts fix the order of the fields, so a change of order in the
  // writer shows up here.
  EXPECT_EQ(lines.text(0), R"(ArgDesc "Name=speed" "Parent=Door" "Type=double" "Priority=Normal" )"
                           R"("Desc=Drive speed" "Value=250" "Min=0")");
  EXPECT_EQ(lines.text(1), R"(ArgDesc "Name=count" "Parent=Door" "Type=int" "Priority=Important" )"
                           R"("Desc=" "Value=3" "Display=1;2;3")");
  EXPECT_EQ(lines.text(2), R"(ArgDesc "Name=unbounded" "Parent=Door" "Type=double" )"
                           R"("Priority=Detailed" "Desc=" "Value=0.1")");
  EXPECT_EQ(lines.text(3), R"(ArgDesc "Name=bounded" "Parent=Door" "Type=int" "Priority=Detailed" )"
                           R"("Desc=" "Value=-1" "Min=-5" "Max=5")");
  EXPECT_EQ(lines.text(4), R"(ArgDesc "Name=flag" "Parent=Door" "Type=bool" "Priority=Normal" )"
                           R"("Desc=Opens" "Value=true")");
}

TEST(OvQArgInfoParamDescHelperTest, UndescribableParametersAreNotWritten)
{
  DescParser parser;
  ParamHolder holder;
  OwnedLines lines;

  // Priority 3 has no name, so the line could not state it. The result 2 means that the parameter
  // was refused, against 1 for a line written.
  OvConfigArg hidden("hidden", 1, "");
  hidden.setConfigPriority(3);
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &hidden), 2);

  OvConfigArg kept("kept", "text");
  QtMessageCapture qt;
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", &kept), 2);
  // The message carries the number of the type, since the type has no name to show.
  EXPECT_TRUE(qt.contains(QString::number(OvConfigArg::STRING_HOLDER)));

  // A null argument gives 0 and not 2. Each of the two calls reports the same failed condition,
  // which is why the count below is 2.
  EXPECT_EQ(parser.addArgBuilder(lines.list(), nullptr, "Door", &hidden), 0);
  EXPECT_EQ(parser.addArgBuilder(lines.list(), &holder, "Door", nullptr), 0);
  EXPECT_EQ(qt.count("ASSERT: \"(paramObject != NULL) && (param != NULL)\""), 2);
  EXPECT_EQ(lines.size(), 0u);
}

TEST(OvQArgInfoParamDescHelperTest, WrittenDescriptionsReadBackEqual)
{
  std::list<OvConfigArg> params;
  params.emplace_back("count", 7, "How many", -3, 40);
  params.emplace_back("speed", 0.125, "Drive speed in m/s", -1.0, 2.5);
  // These numbers need more than six significant digits, so a writer with the usual short
  // precision would change the value and both bounds.
  params.emplace_back("fine", 0.1234567, "", 0.1234567, 1234567.1);
  params.emplace_back("label", "front entrance", "Shown name", 0);
  params.emplace_back("empty", "", "", 0);
  params.emplace_back("on", true, "");
  params.emplace_back("off", false, "Two  blanks");
  int priority = 0;
  for (OvConfigArg &param : params)
  {
    // The counter moves on inside this line, so the next one sees it already raised. The
    // priorities run 0, 1, 2, 0, 1, 2, 0, and the first, third, fifth and seventh parameters get
    // the display hint.
    param.setConfigPriority(priority++ % 3);
    param.setDisplayHint(priority % 2 ? "one;two three" : "");
  }

  DescParser parser;
  // Stays empty: the writer takes the parameter itself, but it refuses a null object.
  ParamHolder source;
  ParamHolder target;
  for (const OvConfigArg &param : params)
  {
    OwnedLines lines;
    ASSERT_EQ(parser.addArgBuilder(lines.list(), &source, "Door", &param), 1) << param.getName();
    ASSERT_EQ(lines.size(), 1u);
    parser.process(readBack(*lines.lines.front()).get());
    ASSERT_TRUE(parser.parseParamDesc(&target, "Door")) << lines.text(0);
    // The target collects the parameters of all rounds, so the one just read is the last.
    const OvConfigArg &read = target.myParams.back();
    EXPECT_TRUE(read.isEqual(param)) << lines.text(0);
    EXPECT_EQ(read.getConfigPriority(), param.getConfigPriority()) << lines.text(0);
    // Compared as QString, a null hint and an empty one are equal, so a parameter without a hint
    // passes either way.
    EXPECT_EQ(QString(read.getDisplayHint()), QString(param.getDisplayHint())) << lines.text(0);
    EXPECT_EQ(read.getMinInt(), param.getMinInt()) << lines.text(0);
    EXPECT_EQ(read.getMinDouble(), param.getMinDouble()) << lines.text(0);
    EXPECT_EQ(read.getMaxDouble(), param.getMaxDouble()) << lines.text(0);
    // A run of blanks is not carried; the writer says so and the line reads
    // back as written.
    const char *description = std::string(param.getName()) != "off" ? param.getDescription() : "Two blanks";
    EXPECT_STREQ(read.getDescription(), description) << lines.text(0);
  }
}

// ---- positional values ----------------------------------------------------------

TEST(OvQArgInfoHasParamsHelperTest, ValuesAreReadInListOrderAndMarkTheObjectLoaded)
{
  OvQArgInfoHasParamsHelper helper;
  ParamHolder holder;
  addFourParams(holder);
  // Argument 0 is the keyword and argument 1 the quoted name, kept together as one argument
  // despite its blank, so the values start at argument 2. The word "extra" has no fifth parameter
  // to go to and is ignored.
  auto line = producerLine(R"(Params "Door 1" 3 2.5 "front entrance" true extra)");
  ASSERT_TRUE(helper.parseParams(&holder, "Door 1", line.get(), 2));
  EXPECT_EQ(holder.at(0).getInt(), 3);
  EXPECT_EQ(holder.at(1).getDouble(), 2.5);
  EXPECT_STREQ(holder.at(2).getString(), "front entrance");
  EXPECT_TRUE(holder.at(3).getBool());
  EXPECT_TRUE(holder.myLoaded);
}

TEST(OvQArgInfoHasParamsHelperTest, ShortLinesChangeOnlyTheFirstParameters)
{
  OvQArgInfoHasParamsHelper helper;
  ParamHolder holder;
  addFourParams(holder);
  // The hexadecimal 0x0a is read as 10, which is also the highest value the range of count allows.
  ASSERT_TRUE(helper.parseParams(&holder, "Door", producerLine(R"(Params "Door" 0x0a)").get(), 2));
  EXPECT_EQ(holder.at(0).getInt(), 10);
  EXPECT_EQ(holder.at(1).getDouble(), 1.5);
  EXPECT_STREQ(holder.at(2).getString(), "old");
  // A line that ends early is complete as far as it goes, so the object still counts as loaded.
  EXPECT_TRUE(holder.myLoaded);

  // An object without a parameter list accepts the line, ignores its values and is marked loaded.
  ParamHolder none;
  EXPECT_TRUE(helper.parseParams(&none, "Door", producerLine(R"(Params "Door" 1 2)").get(), 2));
  EXPECT_TRUE(none.myLoaded);
}

TEST(OvQArgInfoHasParamsHelperTest, AValueThatDoesNotReadStopsTheLine)
{
  struct Case
  {
    const char *line;
    const char *badWord;
    // The value of count after the call: its starting 1 when the first value was refused, or 4
    // when a later one was.
    int countAfter;
  };
  const Case cases[] = {
    {R"(Params "Door" abc 2.5)", "abc", 1},      // not a number
    {R"(Params "Door" 11 2.5)", "11", 1},        // refused by the range
    {R"(Params "Door" 4294967297 2.5)", "4294967297", 1}, // beyond an int, not wrapped to 1
    {R"(Params "Door" 4 fast)", "fast", 4},      // the earlier value stays set
    {R"(Params "Door" 4 2.5 "x" maybe)", "maybe", 4},
  };
  for (const Case &c : cases)
  {
    OvQArgInfoHasParamsHelper helper;
    ParamHolder holder;
    addFourParams(holder);
    QtMessageCapture qt;
    // The count alone could not show that 4294967297, which is 2^32 + 1, did not wrap, because the
    // starting value is 1 as well. The false result does: a wrapped 1 and the 2.5 after it would
    // both have been accepted.
    EXPECT_FALSE(helper.parseParams(&holder, "Door", producerLine(c.line).get(), 2)) << c.line;
    // The loaded mark is set only when the whole line was read, even if earlier values have
    // already been changed.
    EXPECT_FALSE(holder.myLoaded) << c.line;
    EXPECT_EQ(holder.at(0).getInt(), c.countAfter) << c.line;
    // The start of the message and the word in brackets are checked separately, which leaves the
    // text between them free. This refusal is reported as a debug message, unlike the warnings for
    // bad descriptions.
    EXPECT_TRUE(qt.messages(QtDebugMsg).join("\n").contains(
        QString("OvQArgInfoHasParamsHelper::parseParams() Door parameter ")))
        << c.line;
    EXPECT_TRUE(qt.messages(QtDebugMsg).join("\n").contains(QString("(%1)").arg(c.badWord))) << c.line;
  }
}

TEST(OvQArgInfoHasParamsHelperTest, NullArgumentsAndUnknownTypesAreRefused)
{
  OvQArgInfoHasParamsHelper helper;
  ParamHolder holder;
  holder.addParam(OvConfigArg("kept", "text"));
  OvArgumentBuilder line(512, '\0');
  QtMessageCapture qt;
  EXPECT_FALSE(helper.parseParams(nullptr, "Door", &line, 2));
  EXPECT_FALSE(helper.parseParams(&holder, "Door", nullptr, 2));
  EXPECT_FALSE(helper.addParamValues(nullptr, nullptr, &line));
  EXPECT_FALSE(helper.addParamValues(&holder, nullptr, nullptr));
  // Reading and writing check the same condition, so the two null calls of each add up to 4.
  EXPECT_EQ(qt.count("ASSERT: \"(paramObject != NULL) && (args != NULL)\""), 4);
  EXPECT_FALSE(helper.markParamsLoaded(nullptr));
  EXPECT_TRUE(qt.contains("ASSERT: \"paramObject != NULL\""));
  // Only the line is null here; the parameter is a real one, so the report must be about the
  // arguments.
  EXPECT_FALSE(helper.addParamValue(&holder.at(0), nullptr));
  EXPECT_TRUE(qt.contains("ASSERT: \"args != NULL\""));

  EXPECT_FALSE(helper.addParamValues(&holder, nullptr, &line));
  // The word x is needed: on a line that ended after the name, no value would be left for the
  // parameter and its type would not matter.
  EXPECT_FALSE(helper.parseParams(&holder, "Door", producerLine("Params Door x").get(), 2));
  // One report comes from writing and one from reading.
  EXPECT_EQ(qt.count(QString("Unexpected parameter type: %1").arg(OvConfigArg::STRING_HOLDER)), 2);
  // The refused parameter must not leave a partial value on the line.
  EXPECT_EQ(line.getArgc(), 0u);
}

TEST(OvQArgInfoHasParamsHelperTest, ValuesAreWrittenByTypeUpToTheLastParameter)
{
  OvQArgInfoHasParamsHelper helper;
  ParamHolder holder;
  holder.addParam(OvConfigArg("count", 3, ""));
  holder.addParam(OvConfigArg("small", 0.1, ""));
  holder.addParam(OvConfigArg("large", 1234567.5, ""));
  holder.addParam(OvConfigArg("label", "front entrance", "", 0));
  holder.addParam(OvConfigArg("empty", "", "", 0));
  holder.addParam(OvConfigArg("on", true, ""));

  OvArgumentBuilder all(512, '\0');
  all.addPlain("Params \"Door 1\"");
  ASSERT_TRUE(helper.addParamValues(&holder, nullptr, &all));
  // The empty string is written as a pair of quotes. Without them the value after it would move up
  // one position and be read into the wrong parameter.
  EXPECT_STREQ(all.getFullString(), R"(Params "Door 1" 3 0.1 1234567.5 "front entrance" "" true)");

  OvArgumentBuilder first(512, '\0');
  // The second argument names the last parameter to write, itself included; null writes them all.
  // The line started empty, so only the two values are on it.
  ASSERT_TRUE(helper.addParamValues(&holder, &holder.at(1), &first));
  EXPECT_STREQ(first.getFullString(), "3 0.1");

  ParamHolder none;
  OvArgumentBuilder nothing(512, '\0');
  // No list is not an error: there is nothing to write, and the call succeeds.
  EXPECT_TRUE(helper.addParamValues(&none, nullptr, &nothing));
  EXPECT_EQ(nothing.getArgc(), 0u);
}

TEST(OvQArgInfoHasParamsHelperTest, WrittenValuesReadBackIntoTheSameParameters)
{
  OvQArgInfoHasParamsHelper helper;
  ParamHolder source;
  source.addParam(OvConfigArg("count", -42, ""));
  source.addParam(OvConfigArg("speed", 0.333333333, ""));
  source.addParam(OvConfigArg("label", "front entrance", "", 0));
  source.addParam(OvConfigArg("empty", "", "", 0));
  // Quotes inside the text and the blank at the end of "end " are the hard cases here, since lines
  // are split at white space and joined again by their quotes.
  source.addParam(OvConfigArg("quote", "say \"hi\"", "", 0));
  source.addParam(OvConfigArg("on", true, ""));
  source.addParam(OvConfigArg("last", "end ", "", 0));

  OvArgumentBuilder line(512, '\0');
  line.addPlain("Params \"Door 1\"");
  ASSERT_TRUE(helper.addParamValues(&source, nullptr, &line));

  ParamHolder target;
  // Each starting value differs from the source, so a value that was skipped cannot pass for one
  // that was read. That is why even the empty string starts as "x".
  target.addParam(OvConfigArg("count", 0, ""));
  target.addParam(OvConfigArg("speed", 0.0, ""));
  target.addParam(OvConfigArg("label", "x", "", 0));
  target.addParam(OvConfigArg("empty", "x", "", 0));
  target.addParam(OvConfigArg("quote", "x", "", 0));
  target.addParam(OvConfigArg("on", false, ""));
  target.addParam(OvConfigArg("last", "x", "", 0));
  auto read = readBack(line);
  // The keyword, the name and seven values make 9. A text split at its blank or an empty string
  // that got lost would change this count.
  ASSERT_EQ(read->getArgc(), 9u) << line.getFullString();
  // The joined argument keeps its quotes; parseParams() takes them off for values, as the string
  // checks below show.
  EXPECT_STREQ(read->getArg(1), "\"Door 1\"");
  ASSERT_TRUE(helper.parseParams(&target, "Door 1", read.get(), 2));
  EXPECT_EQ(target.at(0).getInt(), -42);
  EXPECT_EQ(target.at(1).getDouble(), 0.333333333);
  EXPECT_STREQ(target.at(2).getString(), "front entrance");
  EXPECT_STREQ(target.at(3).getString(), "");
  EXPECT_STREQ(target.at(4).getString(), "say \"hi\"");
  EXPECT_TRUE(target.at(5).getBool());
  EXPECT_STREQ(target.at(6).getString(), "end ");
}

TEST(OvQArgInfoHasParamsHelperTest, DoubleValuesKeepEveryDigitThroughAnyNumberOfSaves)
{
  struct Case
  {
    double value;
    const char *text;
  };
  // Each text is the shortest that still reads back as the same double: 0.1 stays "0.1", while a
  // third needs 16 digits. The largest and the smallest positive double cover both ends of the
  // range.
  const Case cases[] = {
    {1234567.0, "1234567"},
    {0.1234567, "0.1234567"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.3333333333333333"},
    {-2.5e-7, "-2.5e-07"},
    {1e21, "1e+21"},
    {123456789.125, "123456789.125"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const Case &c : cases)
  {
    OvQArgInfoHasParamsHelper helper;
    ParamHolder holder;
    holder.addParam(OvConfigArg("speed", c.value, ""));
    // Each round writes the value that the round before read, so a small loss per save would add
    // up and show.
    for (int save = 0; save < 3; ++save)
    {
      OvArgumentBuilder line(512, '\0');
      ASSERT_TRUE(helper.addParamValues(&holder, nullptr, &line));
      EXPECT_STREQ(line.getFullString(), c.text) << "save " << save;
      // Clearing the value first makes sure that the number compared below came from the line.
      ASSERT_TRUE(holder.at(0).setDouble(0.0));
      // The line holds nothing but the value, so reading starts at argument 0.
      ASSERT_TRUE(helper.parseParams(&holder, "Door", readBack(line).get(), 0)) << c.text;
      // The comparison is exact on purpose; a tolerance would hide a lost last digit.
      EXPECT_EQ(holder.at(0).getDouble(), c.value) << c.text << ", save " << save;
    }
  }
}

} // namespace
