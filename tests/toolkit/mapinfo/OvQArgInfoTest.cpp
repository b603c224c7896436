/*
 * Checks how a keyword line made of "Name=value" words is read into parameters, how defaults stand
 * in for them, and how such a line is written and read back. Tests feed text through process() and
 * then ask the same parser object for values, so what they see depends on the last line processed
 * and on the defaults set before the read. process() answers 0 for a line without parameters, 1
 * for a good line and 2 when processParams() fails. Refused arguments show up as captured Qt
 * assertion messages.
 */
#include "OvQArgInfo.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvArgumentBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/// A parser that only counts its processParams() calls and answers as told.
class CountingArgInfo : public OvQArgInfo
{
public:
  CountingArgInfo() : OvQArgInfo(nullptr, "TaskDesc", "TaskInfo") {}

  bool processParams() override
  {
    // Counts before answering, so a call that answers false is counted too.
    ++myCalls;
    return myAnswer;
  }

  int myCalls = 0;
  bool myAnswer = true;
};

int process(OvQArgInfo &info, const std::string &text)
{
  // The temporary from producerLine() lives until this return expression is done, so the line
  // stays valid throughout process() but not after it.
  return info.process(producerLine(text).get());
}

TEST(OvQArgInfoTest, NamedWordsReadWithOrWithoutQuotes)
{
  struct Case
  {
    const char *line;
    const char *name;
    const char *value;
  };
  // The split is at the first equals sign, so Desc=a=b gives a=b, and of two words with the same
  // name the later one wins.
  const Case cases[] = {
    {R"(TaskDesc "Name=dock" "Desc=Go to the dock")", "Name", "dock"},
    {R"(TaskDesc "Name=dock" "Desc=Go to the dock")", "Desc", "Go to the dock"},
    {"TaskDesc Name=dock", "Name", "dock"},
    {R"(TaskDesc "Desc=a=b")", "Desc", "a=b"},
    {R"(TaskDesc "Name=first" "Name=second")", "Name", "second"},
    // An unterminated quote takes the rest of the line.
    {R"(TaskDesc "Desc=never closed Name=x)", "Desc", "never closed Name=x"},
    {R"(TaskDesc "Other=kept")", "Other", "kept"},
  };
  for (const Case &c : cases)
  {
    CountingArgInfo info;
    EXPECT_EQ(process(info, c.line), 1) << c.line;
    // Starts as the opposite of the expected answer, so the check fails if the reader leaves it
    // alone.
    bool ok = false;
    EXPECT_EQ(info.getParamString(c.name, &ok), QString(c.value)) << c.line;
    EXPECT_TRUE(ok) << c.line;
    EXPECT_TRUE(info.hasParam(c.name)) << c.line;
  }
}

TEST(OvQArgInfoTest, WordsWithoutANameAreSkippedWithTheirIndex)
{
  CountingArgInfo info;
  QtMessageCapture qt;
  // The keyword is word 0, so the refused words are 1 to 3. Unquoted =x has a null name and quoted
  // "=x" an empty one; both are reported as null, and the good word after them still makes the
  // line succeed.
  EXPECT_EQ(process(info, R"(TaskDesc =x "=x" plain "Name=dock")"), 1);
  QStringList debug = qt.messages(QtDebugMsg);
  EXPECT_TRUE(debug.contains("OvQArgInfo::process() arg #1 null param name"));
  EXPECT_TRUE(debug.contains("OvQArgInfo::process() arg #2 null param name"));
  EXPECT_TRUE(debug.contains("OvQArgInfo::process() arg #3 null param name"));
  // processParams() runs once for the line, not once per word.
  EXPECT_EQ(info.myCalls, 1);
  EXPECT_EQ(info.getParamString("Name"), QString("dock"));
}

TEST(OvQArgInfoTest, AKeywordOnlyOrNullLineIsABadLineAndClearsTheLastValues)
{
  CountingArgInfo info;
  ASSERT_EQ(process(info, R"(TaskDesc "Name=dock")"), 1);

  QtMessageCapture qt;
  EXPECT_EQ(process(info, "TaskDesc"), 0);
  EXPECT_FALSE(info.hasParam("Name"));
  EXPECT_EQ(info.getParamString("Name"), QString(""));
  // Fills the values again, so the null line below has something to clear.
  ASSERT_EQ(process(info, R"(TaskDesc "Name=dock")"), 1);
  EXPECT_EQ(info.process(nullptr), 0);
  EXPECT_FALSE(info.hasParam("Name"));
  // One assertion is for the keyword alone, whose argument count of 1 is not above 1, and one for
  // the null line.
  EXPECT_EQ(qt.count("ASSERT: \"(arg != NULL) && (arg->getArgc() > 1)\""), 2);
  // Two of the four lines had parameters; the bad ones did not reach processParams().
  EXPECT_EQ(info.myCalls, 2);
}

TEST(OvQArgInfoTest, AFailedProcessParamsMakesTheLineFail)
{
  CountingArgInfo info;
  info.myAnswer = false;
  EXPECT_EQ(process(info, R"(TaskDesc "Name=dock")"), 2);
}

TEST(OvQArgInfoTest, LeftOutOrEmptyValuesReadAsTheirDefaults)
{
  CountingArgInfo info;
  info.setParamDefault("Desc", "none");
  info.setParamDefault("Value", "7");
  ASSERT_EQ(process(info, R"(TaskDesc "Name=a" "Desc=first" "Value=1")"), 1);
  ASSERT_EQ(info.getParamString("Desc"), QString("first"));

  // Desc is left out and Value is given but empty. Both read as their defaults, none and 7, and
  // nothing lingers from the line before. hasParam() still tells them apart, as it asks whether
  // the word was on the line.
  ASSERT_EQ(process(info, R"(TaskDesc "Name=b" "Value=")"), 1);
  EXPECT_EQ(info.getParamString("Desc"), QString("none"));
  EXPECT_FALSE(info.hasParam("Desc"));
  EXPECT_EQ(info.getParamInt("Value"), 7);
  EXPECT_TRUE(info.hasParam("Value"));

  // An empty default counts as not found; no default reads as empty.
  info.setParamDefault("Empty", "");
  bool ok = true;
  EXPECT_EQ(info.getParamString("Empty", &ok), QString(""));
  EXPECT_FALSE(ok);
  // QString compares null and empty as equal, so a null result needs its own check.
  EXPECT_FALSE(info.getParamString("Unknown").isNull());
  EXPECT_FALSE(info.hasParam("Unknown"));
}

TEST(OvQArgInfoTest, TypedReadersTellWhetherTheTextWasUsable)
{
  struct Case
  {
    const char *word; // "" leaves the parameter out
    const char *kind;
    double value;
    bool ok;
  };
  // The text yes reads as false yet counts as usable; among the bool cases only the left-out one
  // clears ok. An int must be decimal and fill the whole text, so 12abc and 0x10 give 0 with ok
  // cleared.
  const Case cases[] = {
    {"TRUE", "bool", 1, true},  {"1", "bool", 1, true},      {"yes", "bool", 0, true},
    {"false", "bool", 0, true}, {"", "bool", 0, false},      {"12", "int", 12, true},
    {"-3", "int", -3, true},    {"12abc", "int", 0, false},  {"0x10", "int", 0, false},
    {"", "int", 0, false},      {"0.25", "double", 0.25, true}, {"1e3", "double", 1000, true},
    {"abc", "double", 0, false},
  };
  for (const Case &c : cases)
  {
    CountingArgInfo info;
    // Name=x keeps the line valid when P is left out; with the keyword alone process() would
    // answer 0. The word 12 gives TaskDesc "Name=x" "P=12".
    std::string line = std::string("TaskDesc \"Name=x\"") +
                       (c.word[0] != '\0' ? std::string(" \"P=") + c.word + "\"" : std::string());
    ASSERT_EQ(process(info, line), 1);
    bool ok = !c.ok;
    double value = 0;
    if (std::string(c.kind) == "bool")
      value = info.getParamBool("P", &ok) ? 1 : 0;
    else if (std::string(c.kind) == "int")
      value = info.getParamInt("P", &ok);
    else
      value = info.getParamDouble("P", &ok);
    EXPECT_EQ(value, c.value) << c.kind << " " << c.word;
    EXPECT_EQ(ok, c.ok) << c.kind << " " << c.word;
  }

  CountingArgInfo info;
  // A default of 0 is a found value: ok is set, unlike for the left-out P above, which also reads
  // as 0. No line has to be processed first.
  info.setParamDefault("Count", 0);
  bool ok = false;
  EXPECT_EQ(info.getParamInt("Count", &ok), 0);
  EXPECT_TRUE(ok);
}

TEST(OvQArgInfoTest, DefaultsKeepTheirTextForms)
{
  CountingArgInfo info;
  info.setParamDefault("Int", -12);
  info.setParamDefault("Small", 0.25);
  // A default double keeps six significant digits, so 1234567.5 becomes 1.23457e+06. addParam()
  // writes the same number in full.
  info.setParamDefault("Large", 1234567.5);
  // The cast picks the const char * overload. Null is kept as an empty default, which
  // getParamDefault() reports as found although getParamString() treats an empty default as not
  // found.
  info.setParamDefault("Null", static_cast<const char *>(nullptr));
  info.setParamDefault("Text", QString("a b"));
  info.setParamDefault("Text", QString("replaced"));

  bool ok = false;
  EXPECT_EQ(info.getParamDefault("Int", &ok), QString("-12"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(info.getParamDefault("Small"), QString("0.25"));
  EXPECT_EQ(info.getParamDefault("Large"), QString("1.23457e+06"));
  EXPECT_EQ(info.getParamDefault("Null", &ok), QString(""));
  EXPECT_TRUE(ok);
  EXPECT_EQ(info.getParamDefault("Text"), QString("replaced"));
  EXPECT_EQ(info.getParamDefault("Missing", &ok), QString(""));
  EXPECT_FALSE(ok);
}

TEST(OvQArgInfoTest, SetParamStoresWithoutMarkingGivenAndIsClearedByTheNextLine)
{
  CountingArgInfo info;
  info.setParam("Name", "stored");
  EXPECT_EQ(info.getParamString("Name"), QString("stored"));
  EXPECT_FALSE(info.hasParam("Name"));
  // Values from setParam() go the same way as parsed ones: a new line without Name clears them.
  ASSERT_EQ(process(info, R"(TaskDesc "Desc=x")"), 1);
  EXPECT_EQ(info.getParamString("Name"), QString(""));
}

TEST(OvQArgInfoTest, EmptyParameterNamesAreRefusedWithAnAssertion)
{
  CountingArgInfo info;
  QtMessageCapture qt;
  bool ok = true;
  EXPECT_EQ(info.getParamString("", &ok), QString(""));
  EXPECT_FALSE(ok);
  ok = true;
  info.getParamDefault(QString(), &ok);
  EXPECT_FALSE(ok);
  info.setParamDefault("", "x");
  info.setParam("", "x");
  EXPECT_FALSE(info.hasParam(""));
  // One assertion per call: two readers, two setters and hasParam(). A null QString is refused
  // just like an empty one.
  EXPECT_EQ(qt.count("ASSERT: \"!OvQ::isStringEmpty(paramName)\""), 5);
}

TEST(OvQArgInfoTest, KeywordAndInfoNameAreTheConstructionTexts)
{
  CountingArgInfo info;
  EXPECT_EQ(info.getKeyword(), QString("TaskDesc"));
  EXPECT_EQ(info.getInfoName(), QString("TaskInfo"));

  class NullNamed : public OvQArgInfo
  {
  public:
    NullNamed() : OvQArgInfo(nullptr, "Params", QString()) {}
    bool processParams() override { return true; }
  } nullNamed;
  EXPECT_TRUE(nullNamed.getInfoName().isEmpty());
  // The inherited addArgBuilder() answers 0 even when all its arguments are null.
  EXPECT_EQ(nullNamed.addArgBuilder(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(OvQArgInfoTest, ParametersAreWrittenAsQuotedNameValueWords)
{
  CountingArgInfo info;
  OvArgumentBuilder line(512, '\0');
  info.addKeyword(&line);
  info.addParam(&line, "Name", QString("dock"));
  info.addParam(&line, "Count", 42);
  info.addParam(&line, "Small", 0.25);
  info.addParam(&line, "Large", 1234567.5);
  info.addParam(&line, "On", true);
  info.addParam(&line, "Off", false);
  info.addParam(&line, "Desc", QString("Go to the dock"));
  info.addParam(&line, "Empty", QString(""));
  // These are the place markers of QString::arg(). They must reach the line unchanged, so a value
  // must not pass through a later arg() expansion.
  info.addParam(&line, "Percent", QString("%1 %2"));
  EXPECT_STREQ(line.getFullString(),
               R"(TaskDesc "Name=dock" "Count=42" "Small=0.25" "Large=1234567.5" "On=true" )"
               R"("Off=false" "Desc=Go to the dock" "Empty=" "Percent=%1 %2")");

  // Writer and reader must agree on the quoting for this to work. Large comes back exactly because
  // all its digits were written.
  ASSERT_EQ(info.process(readBack(line).get()), 1);
  EXPECT_EQ(info.getParamString("Desc"), QString("Go to the dock"));
  EXPECT_EQ(info.getParamString("Percent"), QString("%1 %2"));
  EXPECT_TRUE(info.hasParam("Empty"));
  EXPECT_EQ(info.getParamDouble("Large"), 1234567.5);

  QtMessageCapture qt;
  info.addKeyword(nullptr);
  info.addParam(nullptr, "Name", QString("x"));
  info.addParam(nullptr, "Count", 1);
  EXPECT_EQ(qt.count("ASSERT: \"builder != NULL\""), 3);
}

TEST(OvQArgInfoTest, TextFunctionsSplitNameAndValue)
{
  struct Case
  {
    const char *word;
    const char *key;   // nullptr: a null text
    const char *value; // nullptr: a null text
  };
  // The empty word has an empty key while plain has a null one. Only the outer pair of quotes is
  // removed, so a doubled closing quote leaves one in the value.
  const Case cases[] = {
    {"", "", nullptr},
    {"plain", nullptr, nullptr},
    {"=x", nullptr, "x"},
    {"\"=x\"", "", "x"},
    {"\"Name=dock\"", "Name", "dock"},
    {"Name=dock", "Name", "dock"},
    {"\"Desc=a=b\"", "Desc", "a=b"},
    {"\"Value=\"", "Value", ""},
    {"Value=", "Value", ""},
    {"\"Desc=x\"\"", "Desc", "x\""},
  };
  for (const Case &c : cases)
  {
    QString key = OvQArgInfo::keyBeforeEquals(c.word);
    QString value = OvQArgInfo::valueAfterEquals(c.word);
    EXPECT_EQ(key.isNull(), c.key == nullptr) << c.word;
    if (c.key != nullptr)
    {
      EXPECT_EQ(key, QString(c.key)) << c.word;
    }
    EXPECT_EQ(value.isNull(), c.value == nullptr) << c.word;
    if (c.value != nullptr)
    {
      EXPECT_EQ(value, QString(c.value)) << c.word;
    }
  }

  EXPECT_EQ(OvQArgInfo::stripEnclosing("\"two words\"", '"'), QString("two words"));
  EXPECT_EQ(OvQArgInfo::stripEnclosing("\"\"", '"'), QString(""));
  // A lone quote cannot be both the opening and the closing one, so it is kept; stripping needs
  // both ends.
  EXPECT_EQ(OvQArgInfo::stripEnclosing("\"", '"'), QString("\""));
  EXPECT_EQ(OvQArgInfo::stripEnclosing("\"open", '"'), QString("\"open"));
  EXPECT_EQ(OvQArgInfo::stripEnclosing("", '"'), QString(""));
}

} // namespace
