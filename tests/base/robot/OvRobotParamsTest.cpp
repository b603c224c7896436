/*
 * Exercises a robot's parameter set on its own, with no robot or connection: its defaults, the
 * sections and priorities its parameters are registered under, and how values pass between
 * setters, parsed lines, files and getters. The helpers turn unit lists into plain strings, so
 * whole lists can be compared by content and order. Tests that write a file create a
 * LibraryDirectory first, because the place written to follows the global library directory, while
 * the file's name comes from the Subclass parameter.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "Orvo.h"
#include "OvArgumentBuilder.h"
#include "OvConfigSection.h"
#include "OvPriority.h"
#include "OvRobotParams.h"
#include "TempDir.h"

namespace
{
std::vector<std::string> linesOfRobotParams(const std::list<OvArgumentBuilder *> *list)
{
  std::vector<std::string> lines;
  for (const OvArgumentBuilder *builder : *list)
    lines.push_back(builder->getFullString());
  return lines;
}

OvArgumentBuilder wordsOf(const char *text)
{
  OvArgumentBuilder builder(512);
  builder.addPlain(text);
  return builder;
}

// The expected strings, such as "69 136 90", have no decimal places, so the getters must yield
// integers: std::to_string of a double 0 would give "0.000000".
std::string sonarOf(const OvRobotParams &params, int number)
{
  return std::to_string(params.getSonarX(number)) + " " + std::to_string(params.getSonarY(number)) +
         " " + std::to_string(params.getSonarTh(number));
}

// Searches again one character past each hit, so overlapping matches count too. Callers end the
// text with a newline, which keeps a last number of 5 from matching the start of 50.
size_t occurrences(const std::string &text, const std::string &what)
{
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

/// Points the library directory at a fresh directory holding "params/" for
/// the test's life.
class LibraryDirectory
{
public:
  // The old directory is saved in the initializer list, before the body replaces it, so the
  // destructor has the earlier value to put back. By then myDir is built too, through its default
  // member initializer.
  LibraryDirectory() : myOld(Orvo::getDirectory())
  {
    Orvo::setDirectory(myDir.path().c_str());
    mkdir(paramsDir().c_str(), 0755);
  }
  ~LibraryDirectory()
  {
    // The destructor body runs before the members are destroyed, so the library is pointed back
    // while the temporary directory object still exists. An empty old value is not put back.
    if (!myOld.empty())
      Orvo::setDirectory(myOld.c_str());
  }
  std::string paramsDir() const { return myDir.path() + "/params/"; }

private:
  std::string myOld;
  TempDir myDir{"robotparams"};
};
} // namespace

TEST(OvRobotParamsTest, FreshGenericSetHoldsTheGenericDefaults)
{
  OvRobotParams params;
  EXPECT_STREQ(params.getClass(), "Tarsel");
  EXPECT_STREQ(params.getSubclass(), "");
  EXPECT_STREQ(params.getLaserPort(), "COM3");
  EXPECT_STREQ(params.getLaser2Port(), "COM4");
  EXPECT_STREQ(params.getGPSType(), "standard");
  EXPECT_STREQ(params.getGPSPort(), "COM2");
  EXPECT_STREQ(params.getLaserIgnore(), "");

  struct Case
  {
    const char *name;
    double value, expected;
  };
  const Case cases[] = {
    {"RobotRadius", params.getRobotRadius(), 250},
    {"RobotDiagonal", params.getRobotDiagonal(), 120},
    {"RobotWidth", params.getRobotWidth(), 400},
    {"RobotLength", params.getRobotLength(), 500},
    {"RobotLengthFront", params.getRobotLengthFront(), 0},
    {"Holonomic", double(params.getHolonomic()), 1},
    {"MaxVelocity", double(params.getMaxVelocity()), 0},
    {"HasMoveCommand", double(params.getHasMoveCommand()), 1},
    {"SwitchToBaudRate", double(params.getSwitchToBaudRate()), 38400},
    {"AngleConvFactor", params.getAngleConvFactor(), 0.001534},
    {"DistConvFactor", params.getDistConvFactor(), 1},
    {"DiffConvFactor", params.getDiffConvFactor(), 0},
    {"Vel2Divisor", params.getVel2Divisor(), 20},
    {"GyroScaler", params.getGyroScaler(), 1.626},
    {"NumFrontBumpers", double(params.getNumFrontBumpers()), 5},
    {"NumRearBumpers", double(params.getNumRearBumpers()), 5},
    {"SonarNum", double(params.getSonarNum()), 0},
    {"LaserPowerControlled", double(params.getLaserPowerControlled()), 1},
    {"SettableVelMaxes", double(params.getSettableVelMaxes()), 1},
    {"SettableAccsDecs", double(params.getSettableAccsDecs()), 1},
    {"HasLatVel", double(params.getHasLatVel()), 0},
    {"GPSBaud", double(params.getGPSBaud()), 9600},
  };
  // The comparison is exact. Values such as 0.001534 and 1.626 have no exact binary form, so a
  // getter that passed them through float would fail here.
  for (const Case &c : cases)
    EXPECT_EQ(c.value, c.expected) << c.name;

  // Without units the getters must still return a valid, empty list rather than null, since the
  // result is dereferenced directly.
  EXPECT_TRUE(params.getSonarUnits()->empty());
  EXPECT_TRUE(params.getIRUnits()->empty());
  EXPECT_TRUE(params.getRangingIRUnits()->empty());
}

TEST(OvRobotParamsTest, ParametersAreRegisteredInTheirSectionsWithTheirPriorities)
{
  OvRobotParams params;
  std::vector<std::string> sections;
  for (OvConfigSection *section : *params.getSections())
    sections.push_back(section->getName());
  const std::vector<std::string> expectedSections = {
    "", "General settings", "Conversion factors", "Accessories the robot has", "Sonar parameters",
    "IR parameters", "Ranging IR parameters", "Laser parameters", "Second laser parameters",
    "Movement control parameters", "GPS parameters"};
  EXPECT_EQ(sections, expectedSections);
  EXPECT_STREQ(params.findSection("Movement control parameters")->getComment(),
               "if these are 0 the parameters from robot flash will be used, otherwise these "
               "values will be used");

  struct Case
  {
    const char *section, *name;
    int priority;
  };
  const Case cases[] = {
    {"General settings", "Class", OvPriority::LEVEL_ADVANCED},
    {"General settings", "MaxLatVelocity", OvPriority::LEVEL_ADVANCED},
    {"General settings", "SwitchToBaudRate", OvPriority::LEVEL_BASIC},
    {"Conversion factors", "DistConvFactor", OvPriority::LEVEL_BASIC},
    {"Conversion factors", "DiffConvFactor", OvPriority::LEVEL_ADVANCED},
    {"Sonar parameters", "SonarUnit", OvPriority::LEVEL_ADVANCED},
    {"IR parameters", "IRNum", OvPriority::LEVEL_INTERMEDIATE},
    {"Ranging IR parameters", "RangingIRUnit", OvPriority::LEVEL_ADVANCED},
    {"Second laser parameters", "Laser2Z", OvPriority::LEVEL_INTERMEDIATE},
    {"Movement control parameters", "RotAccel", OvPriority::LEVEL_INTERMEDIATE},
    {"Movement control parameters", "RotDecel", OvPriority::LEVEL_BASIC},
    {"GPS parameters", "GPSPort", OvPriority::LEVEL_INTERMEDIATE},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The search covers one section only, so a parameter registered under another section is
    // caught as a null result before it is dereferenced.
    OvConfigArg *param = params.findSection(c.section)->findParam(c.name);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->getConfigPriority(), c.priority);
  }
}

TEST(OvRobotParamsTest, FileValuesAndUnitLinesReplaceOnlyWhatTheyName)
{
  TempDir dir("robotparams");
  const std::string file = dir.path() + "/model.p";
  // Sonar 3 comes twice to show that the later line wins, and 0x10 shows that hexadecimal is
  // accepted and means unit 16. Negative values appear in both the sonar and the IR lines.
  ASSERT_TRUE(writeFileText(file, "Section General settings\n"
                                  "Subclass mymodel\n"
                                  "RobotLength 612.5\n"
                                  "Section Conversion factors\n"
                                  "DiffConvFactor 0.0056\n"
                                  "Section Sonar parameters\n"
                                  "SonarNum 4\n"
                                  "SonarUnit 3 10 20 30\n"
                                  "SonarUnit 3 -11 22 -33\n"
                                  "SonarUnit 0x10 5 6 7\n"
                                  "Section IR parameters\n"
                                  "IRUnit 2 1 2 -2 -116\n"
                                  "Section Ranging IR parameters\n"
                                  "RangingIRUnit 0 100 50 30 5\n"
                                  "Section GPS parameters\n"
                                  "GPSPort /dev/ttyS9\n"));

  // What a model class enters before the file is read.
  OvRobotParams params;
  // Sonar 3 is entered here and again in the file, so it must be replaced. Sonar 0 and IR unit 1
  // are not named there and must survive the parse.
  params.setSonarUnit(0, 69, 136, 90);
  params.setSonarUnit(3, 1, 2, 3);
  params.setIRUnit(1, 0, 3, 40, 50);
  ASSERT_TRUE(params.parseFile(file.c_str(), true));

  EXPECT_STREQ(params.getSubclass(), "mymodel");
  EXPECT_EQ(params.getRobotLength(), 612.5);
  EXPECT_EQ(params.getDiffConvFactor(), 0.0056);
  // The number is taken from the file's SonarNum and not counted from the units: three units are
  // held at the end, 0, 3 and 16.
  EXPECT_EQ(params.getSonarNum(), 4);
  EXPECT_STREQ(params.getGPSPort(), "/dev/ttyS9");
  EXPECT_STREQ(params.getGPSType(), "standard");

  EXPECT_EQ(sonarOf(params, 0), "69 136 90");
  EXPECT_EQ(sonarOf(params, 3), "-11 22 -33");
  EXPECT_EQ(sonarOf(params, 16), "5 6 7");
  // Unit 3 is listed once, between 0 and 16, although it was set once and parsed twice. Numbers
  // are listed in decimal, so 0x10 comes back as 16.
  EXPECT_EQ(linesOfRobotParams(params.getSonarUnits()),
            (std::vector<std::string>{"0 69 136 90", "3 -11 22 -33", "16 5 6 7"}));
  EXPECT_EQ(linesOfRobotParams(params.getIRUnits()),
            (std::vector<std::string>{"1 0 3 40 50", "2 1 2 -2 -116"}));
  EXPECT_EQ(linesOfRobotParams(params.getRangingIRUnits()), (std::vector<std::string>{"0 100 50 30 5"}));
}

TEST(OvRobotParamsTest, MalformedUnitLinesAreLoggedAndChangeNothing)
{
  struct Case
  {
    const char *kind, *words;
  };
  // A sonar line needs exactly four integers, the unit number and three values; both IR kinds need
  // five. The rows break this with too few or too many words, a word that is no number, a fraction
  // and an empty line. 4.0 is refused although its value is whole.
  const Case cases[] = {
    {"SonarUnit", "3 1 2"},          {"SonarUnit", "3 1 2 3 4"},
    {"SonarUnit", "3 1 two 3"},      {"SonarUnit", "x 1 2 3"},
    {"SonarUnit", "3 1.5 2 3"},      {"SonarUnit", ""},
    {"IRUnit", "2 1 2 -2"},          {"IRUnit", "2 1 2 -2 y"},
    {"RangingIRUnit", "0 1 2 3"},    {"RangingIRUnit", "0 1 2 3 4 5"},
    {"RangingIRUnit", "0 1 2 3 4.0"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.kind) + " " + c.words);
    OvRobotParams params;
    // Each kind already holds the unit number that most of the bad lines use, with other values,
    // so a parser that stored part of a line before checking the rest would change the lists
    // compared below.
    params.setSonarUnit(3, 7, 8, 9);
    params.setIRUnit(2, 4, 5, 6, 7);
    params.setRangingIRUnit(0, 1, 1, 1, 1);
    const std::vector<std::string> sonarBefore = linesOfRobotParams(params.getSonarUnits());
    const std::vector<std::string> irBefore = linesOfRobotParams(params.getIRUnits());
    const std::vector<std::string> rangingBefore = linesOfRobotParams(params.getRangingIRUnits());

    OvArgumentBuilder words = wordsOf(c.words);
    LogCapture log;
    bool accepted = true;
    if (strcmp(c.kind, "SonarUnit") == 0)
      accepted = params.parseSonarUnit(&words);
    else if (strcmp(c.kind, "IRUnit") == 0)
      accepted = params.parseIRUnit(&words);
    else
      accepted = params.parseRangingIRUnit(&words);

    EXPECT_FALSE(accepted);
    EXPECT_TRUE(log.contains(std::string("OvRobotParams: ") + c.kind + " parameters invalid"))
        << log.text();
    EXPECT_EQ(linesOfRobotParams(params.getSonarUnits()), sonarBefore);
    EXPECT_EQ(linesOfRobotParams(params.getIRUnits()), irBefore);
    EXPECT_EQ(linesOfRobotParams(params.getRangingIRUnits()), rangingBefore);
  }
}

TEST(OvRobotParamsTest, LookupOfAMissingSonarGivesZeroWithoutAddingIt)
{
  OvRobotParams params;
  params.setSonarUnit(1, 10, 20, 30);
  // Neither an unused number nor a negative one is an error; the coordinates read as 0. A lookup
  // that created an entry would show up as an extra line in the list below.
  EXPECT_EQ(sonarOf(params, 40), "0 0 0");
  EXPECT_EQ(sonarOf(params, -1), "0 0 0");
  EXPECT_EQ(linesOfRobotParams(params.getSonarUnits()), (std::vector<std::string>{"1 10 20 30"}));
}

TEST(OvRobotParamsTest, RepeatedGetsAndWritesListEveryUnitOnceAndReadBack)
{
  LibraryDirectory library;
  OvRobotParams params;
  params.findSection("General settings")->findParam("Subclass")->setString("hauler-2");
  params.setSonarUnit(0, 69, 136, 90);
  params.setSonarUnit(1, 114, 119, 50);
  params.setIRUnit(0, 1, 2, -2, -116);
  params.setRangingIRUnit(4, 100, 50, 30, 5);
  params.findSection("Sonar parameters")->findParam("SonarNum")->setInt(2);

  // Asking again must not add to the list returned before; one that accumulated would hold four
  // lines on the second pass.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(linesOfRobotParams(params.getSonarUnits()),
              (std::vector<std::string>{"0 69 136 90", "1 114 119 50"}));

  const std::string path = library.paramsDir() + "hauler-2.p";
  // The second write goes to the same path. A count of one afterwards shows that the file was
  // replaced, not appended to, and that writing does not duplicate the units it lists.
  for (int write = 0; write < 2; ++write)
  {
    SCOPED_TRACE(write);
    ASSERT_TRUE(params.writeParamFile());
    const std::string text = readFileText(path);
    EXPECT_EQ(occurrences(text, "SonarUnit 0 69 136 90\n"), 1u) << text;
    EXPECT_EQ(occurrences(text, "SonarUnit 1 114 119 50\n"), 1u) << text;
    // "IRUnit" is also the tail of "RangingIRUnit", so a count of one relies on the two lines
    // having different values.
    EXPECT_EQ(occurrences(text, "IRUnit 0 1 2 -2 -116\n"), 1u) << text;
    EXPECT_EQ(occurrences(text, "RangingIRUnit 4 100 50 30 5\n"), 1u) << text;
  }

  OvRobotParams readBack;
  ASSERT_TRUE(readBack.parseFile(path.c_str(), true));
  EXPECT_STREQ(readBack.getSubclass(), "hauler-2");
  EXPECT_EQ(readBack.getSonarNum(), 2);
  EXPECT_EQ(linesOfRobotParams(readBack.getSonarUnits()), linesOfRobotParams(params.getSonarUnits()));
  EXPECT_EQ(linesOfRobotParams(readBack.getIRUnits()), linesOfRobotParams(params.getIRUnits()));
  EXPECT_EQ(linesOfRobotParams(readBack.getRangingIRUnits()), linesOfRobotParams(params.getRangingIRUnits()));
  EXPECT_EQ(readBack.getGyroScaler(), params.getGyroScaler());
}

TEST(OvRobotParamsTest, OnlyASafeSubclassNamesTheWrittenFile)
{
  struct Case
  {
    std::string subclass;
    bool written;
  };
  // Letters, digits, blanks, underscores, plus and minus signs and inner dots are accepted. An
  // empty name, a leading dot, either kind of slash and a line break are refused, and then no file
  // may appear.
  const Case cases[] = {
    {"", false},
    {"../escape", false},
    {"sub/dir", false},
    {"sub\\dir", false},
    {"..", false},
    {".hidden", false},
    {"line\nbreak", false},
    {"dotted.name", true},
    {"with blank", true},
    {std::string(100, 'a'), true},
    {"Model_3+lx-B", true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE("subclass '" + c.subclass + "'");
    LibraryDirectory library;
    OvRobotParams params;
    params.findSection("General settings")->findParam("Subclass")->setString(c.subclass.c_str());
    LogCapture log;
    EXPECT_EQ(params.writeParamFile(), c.written);
    struct stat info;
    // For "../escape" this path leads to escape.p beside params/, so the check also looks outside
    // the parameter directory.
    EXPECT_EQ(stat((library.paramsDir() + c.subclass + ".p").c_str(), &info) == 0, c.written);
    if (!c.written)
    {
      EXPECT_TRUE(log.contains("OvRobotParams: Will not write a parameter file")) << log.text();
    }
  }
  EXPECT_FALSE(OvRobotParams::isSafeFileStem(nullptr));
}
