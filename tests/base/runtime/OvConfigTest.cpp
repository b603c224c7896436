/*
 * Checks a configuration both as the holder of ordered sections and as the runner of process-file
 * callbacks. Entries go in through calls that name a section, and the tests read them back through
 * findSection() and getSections(). A callback run calls the registered functors by priority and
 * then the virtual processFile(). Step and RecordingConfig push their names into one vector shared
 * by the test, which makes the order of a run visible. Tests of log text create their LogCapture
 * before the calls whose output they check.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvFunctor.h"
#include "OvLog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the names in list order, so one comparison checks order, spelling and count together.
std::vector<std::string> sectionNames(OvConfig &config)
{
  std::vector<std::string> names;
  for (OvConfigSection *section : *config.getSections())
    names.push_back(section->getName());
  return names;
}

// Types are returned as plain integers, which lets an expected list be written with the
// OvConfigArg enumerators.
std::vector<int> paramTypes(OvConfigSection *section)
{
  std::vector<int> types;
  for (const OvConfigArg &param : *section->getParams())
    types.push_back(param.getType());
  return types;
}

/// A configuration whose own check records that it ran.
class RecordingConfig : public OvConfig
{
public:
  // The vector is borrowed and must outlive every run of this configuration.
  explicit RecordingConfig(std::vector<std::string> *order) : myOrder(order) {}
  bool processFile() override
  {
    myOrder->push_back("processFile");
    return myProcessFileResult;
  }
  // True by default, so that a false result of a run comes from a callback unless a test changes
  // this.
  bool myProcessFileResult = true;

private:
  std::vector<std::string> *myOrder;
};

/// One process-file callback in both forms; records its runs and the buffer
/// it was handed.
class Step
{
public:
  // Both functors are bound to this object's address, so a copied Step would still call the
  // original. The object must also stay alive while a configuration can run its functors.
  Step(std::vector<std::string> *order, const char *name, bool result,
       const char *errorText = nullptr)
      : myPlain(this, &Step::run),
        myWithError(this, &Step::runWithError),
        myOrder(order),
        myName(name),
        myResult(result),
        myErrorText(errorText)
  {
    // Both forms share one name, so log lines read the same whichever is registered. An empty name
    // makes the callback count as unnamed in the log.
    myPlain.setName(name);
    myWithError.setName(name);
  }

  bool run()
  {
    myOrder->push_back(myName);
    return myResult;
  }

  // Records the run and the buffer first, then writes its text only if it fails, has a text and
  // was given a buffer. snprintf cuts the text to the given length and ends it with a null.
  bool runWithError(char *buffer, unsigned int length)
  {
    myOrder->push_back(myName);
    // Null is recorded too, which lets a test prove that no buffer was offered.
    myBuffers.push_back(buffer);
    if (!myResult && myErrorText != nullptr && buffer != nullptr)
      snprintf(buffer, length, "%s", myErrorText);
    return myResult;
  }

  // Public because tests register these members by address; the two are separate functors and are
  // registered and removed separately.
  OvRetFunctorC<bool, Step> myPlain;
  OvRetFunctor2C<bool, Step, char *, unsigned int> myWithError;
  std::vector<char *> myBuffers;

private:
  std::vector<std::string> *myOrder;
  std::string myName;
  bool myResult;
  // Only the pointer is kept, so the text must outlive the Step. Null stands for a failure that
  // explains nothing.
  const char *myErrorText;
};

} // namespace

// ---------------------------------------------------------------------------
// Sections and parameters

TEST(OvConfigTest, AddingToMissingSectionsAppendsThemInOrder)
{
  OvConfig config;
  int port = 0;
  EXPECT_TRUE(config.addParam(OvConfigArg("Port", &port, ""), "Server"));
  // A comment, a section comment and section flags each create a missing section, just as a
  // parameter does.
  config.addComment("About logging", "LogConfig");
  config.setSectionComment("Robot", "The robot");
  config.addSectionFlags("Map", "SEPARATE_SECTION");
  // "server" finds the existing "Server", so no fifth section appears and the first spelling
  // stays.
  EXPECT_TRUE(config.addParam(OvConfigArg("Other", &port, ""), "server"));

  EXPECT_EQ((std::vector<std::string>{"Server", "LogConfig", "Robot", "Map"}),
            sectionNames(config));
  EXPECT_STREQ("The robot", config.findSection("robot")->getComment());
  EXPECT_STREQ("SEPARATE_SECTION", config.findSection("MAP")->getFlags());
  EXPECT_EQ(2u, config.findSection("Server")->getParams()->size());
  EXPECT_EQ(nullptr, config.findSection("Missing"));

  // An existing section only gets its comment replaced.
  config.setSectionComment("ROBOT", "Replaced");
  EXPECT_STREQ("Replaced", config.findSection("Robot")->getComment());
  // Still four: "ROBOT" matched "Robot" instead of creating a section.
  EXPECT_EQ(4u, config.getSections()->size());
}

TEST(OvConfigTest, AddedCopyGetsPriorityDisplayHintAndIgnoreBounds)
{
  OvConfig config(nullptr, false, /*ignoreBounds*/ true);
  int level = 0;
  // The bounds are 0 to 2; priority and display hint are given to addParam rather than to the
  // argument object.
  config.addParam(OvConfigArg("LogLevel", &level, "", 0, 2), "LogConfig",
                  OvPriority::LEVEL_EXPERT, "Choices:Terse;;Normal;;Verbose");
  config.addParam(OvConfigArg("Other", &level, ""), "LogConfig");

  std::list<OvConfigArg> *params = config.findSection("LogConfig")->getParams();
  // Refers to the entry stored in the list, not to the temporary passed to addParam.
  OvConfigArg &added = params->front();
  EXPECT_EQ(OvPriority::LEVEL_EXPERT, added.getConfigPriority());
  EXPECT_STREQ("Choices:Terse;;Normal;;Verbose", added.getDisplayHint());
  // Adding a parameter does not count as setting its value.
  EXPECT_FALSE(added.isValueSet());
  // The object's ignore-bounds choice reaches every parameter.
  EXPECT_TRUE(added.setInt(7));
  // 7 lies above the upper bound of 2 and is still written, through the stored copy, into the
  // caller's variable.
  EXPECT_EQ(7, level);

  // Without the last two arguments a parameter gets intermediate priority and a null hint, not an
  // empty one.
  EXPECT_EQ(OvPriority::LEVEL_INTERMEDIATE, params->back().getConfigPriority());
  EXPECT_EQ(nullptr, params->back().getDisplayHint());
}

TEST(OvConfigTest, DuplicateNamesAreAddedAndLogged)
{
  LogCapture cap(OvLog::Verbose);
  OvConfig config;
  int level = 0;
  config.addParam(OvConfigArg("LogLevel", &level, ""), "LogConfig");
  config.addParam(OvConfigArg("LogLevel", &level, ""), "LogConfig");
  EXPECT_EQ(2u, config.findSection("LogConfig")->getParams()->size());
  EXPECT_TRUE(cap.contains(
      "OvConfig: Parameter LogLevel already exists in section LogConfig"));
  // A clash within one section logs only the first wording; the second is for a clash between
  // sections.
  EXPECT_FALSE(cap.contains("duplicated in section"));

  config.addParam(OvConfigArg("loglevel", &level, ""), "Other");
  // The names match without regard to case. The message gives the new spelling, then the section
  // that already had the name, then the one being added to.
  EXPECT_TRUE(cap.contains(
      "OvConfig: Parameter loglevel duplicated in section LogConfig and Other"));
  EXPECT_EQ(1u, config.findSection("Other")->getParams()->size());
}

TEST(OvConfigTest, SeparatorsDoNotFollowEachOther)
{
  OvConfig config;
  const OvConfigArg separator(OvConfigArg::SEPARATOR);
  // A separator may open an empty section.
  config.addParam(separator, "S");
  // Dropped, because the last entry is already a separator. The comment below makes room for the
  // next one, so five calls leave three entries.
  config.addParam(separator, "S");
  config.addComment("between", "S");
  config.addParam(separator, "S");
  config.addParam(separator, "S");
  EXPECT_EQ((std::vector<int>{OvConfigArg::SEPARATOR,
                              OvConfigArg::DESCRIPTION_HOLDER,
                              OvConfigArg::SEPARATOR}),
            paramTypes(config.findSection("S")));
  // Steps to the second entry, the comment, which carries its text as a description.
  EXPECT_STREQ("between",
               (++config.findSection("S")->getParams()->begin())
                   ->getDescription());
}

TEST(OvConfigTest, AddingAParameterReplacesTheUnknownValueSavedUnderItsName)
{
  OvConfig config;
  // Saved unknown entries go through addParam like parameters do.
  config.addParam(OvConfigArg("Motto", "saved"), "Server");
  config.addParam(OvConfigArg("Elsewhere", "kept"), "Server");
  char motto[32] = "";
  // The size is that of the caller's array, 32, and travels with the pointer.
  config.addParam(OvConfigArg("MOTTO", motto, "", sizeof(motto)), "Server");

  std::list<OvConfigArg> *params = config.findSection("Server")->getParams();
  ASSERT_EQ(2u, params->size());
  // "Motto" was removed although the new name is spelled "MOTTO", and the new parameter went to
  // the end. That leaves "Elsewhere", saved under another name, in front.
  EXPECT_STREQ("Elsewhere", params->front().getName());
  EXPECT_EQ(OvConfigArg::STRING, params->back().getType());
}

TEST(OvConfigTest, SectionFlagsThroughTheConfiguration)
{
  OvConfig config;
  EXPECT_TRUE(config.addSectionFlags("Map", "SEPARATE_SECTION|CENTRAL_SECTION"));
  EXPECT_TRUE(config.addSectionFlags("map", "CENTRAL_SECTION"));
  EXPECT_STREQ("SEPARATE_SECTION|CENTRAL_SECTION",
               config.findSection("Map")->getFlags());
  // Removing a flag from an unknown section reports failure, whereas adding one creates the
  // section.
  EXPECT_FALSE(config.remSectionFlag("Missing", "CENTRAL_SECTION"));
  EXPECT_TRUE(config.remSectionFlag("MAP", "SEPARATE_SECTION"));
  EXPECT_STREQ("CENTRAL_SECTION", config.findSection("Map")->getFlags());
}

TEST(OvConfigTest, RemoveAllUnsetValuesKeepsSetParametersAndComments)
{
  LogCapture cap(OvLog::Verbose);
  OvConfig config;
  int a = 0, b = 0, c = 0;
  double d = 0;
  bool e = false;
  config.addParam(OvConfigArg("A", &a, ""), "S");
  config.addComment("note", "S");
  config.addParam(OvConfigArg("B", &b, ""), "S");
  config.addParam(OvConfigArg(OvConfigArg::SEPARATOR), "S");
  config.addParam(OvConfigArg("C", &c, ""), "S");
  config.addParam(OvConfigArg("Saved", "text"), "S");
  config.addParam(OvConfigArg("D", &d, ""), "T");
  config.addParam(OvConfigArg("E", &e, ""), "T");

  // Clears all the set marks, so only the two values set below count as set.
  config.clearAllValueSet();
  // Setting a value through the section's own entry marks it as set, which is what saves B from
  // the removal.
  config.findSection("S")->findParam("B")->setInt(3);
  config.findSection("T")->findParam("E")->setBool(true);
  // A, C and D go. The comment, the separator and the saved unknown stay although no value was set
  // in them.
  config.removeAllUnsetValues();

  std::vector<std::string> left;
  for (OvConfigSection *section : *config.getSections())
    for (const OvConfigArg &param : *section->getParams())
      left.push_back(std::string(section->getName()) + ":" + param.getName() +
                     ":" + std::to_string(param.getType()));
  // Each text is section, name and type number. Comments and separators have no name, hence "S::6"
  // and "S::8"; 1 is the integer B, 7 the saved text and 4 the boolean E. Renumbering the type
  // enumeration would change this list.
  EXPECT_EQ((std::vector<std::string>{"S::6", "S:B:1", "S::8", "S:Saved:7",
                                      "T:E:4"}),
            left);
  EXPECT_TRUE(cap.contains("OvConfig: :removeAllUnsetValues: Removing S:A"));
  EXPECT_TRUE(cap.contains("OvConfig: :removeAllUnsetValues: Removing T:D"));
}

TEST(OvConfigTest, ConfigNameShapesTheLogPrefix)
{
  LogCapture cap(OvLog::Normal);
  struct Case
  {
    const char *configName;
    const char *robotName;
    const char *line;
  };
  // The robot name goes in front and the configuration name in parentheses. Null and empty both
  // leave their part out, together with its punctuation.
  const Case cases[] = {
      {"server", "R1", "R1: OvConfig (server): log"},
      {nullptr, "R1", "R1: OvConfig: log"},
      {"server", nullptr, "OvConfig (server): log"},
      {"", "", "OvConfig: log"},
  };
  for (const Case &c : cases)
  {
    OvConfig config;
    config.setConfigName(c.configName, c.robotName);
    // Drops whatever was captured before, so that the first line belongs to log().
    cap.clear();
    config.log(true);
    // front() on an empty list is undefined, so a failure here ends the test.
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(c.line, cap.lines().front());
  }
}

TEST(OvConfigTest, LogListsSectionsInSummaryOrFull)
{
  LogCapture cap(OvLog::Normal);
  OvConfig config;
  config.addParam(OvConfigArg("Port", 7272, ""), "Server");
  config.addParam(OvConfigArg("Host", "name"), "Server");
  // Comments and saved unknowns are counted as params in the summary, so "Other" reports 1 with no
  // real parameter in it.
  config.addComment("c", "Other");

  config.log(true);
  EXPECT_EQ((std::vector<std::string>{"OvConfig: log",
                                      "    Section Server has 2 params",
                                      "    Section Other has 1 params",
                                      "OvConfig: end"}),
            cap.lines());

  cap.clear();
  config.log(false);
  EXPECT_TRUE(cap.contains("    Section Server:"));
  EXPECT_TRUE(cap.contains("Port value: 7272"));
  EXPECT_FALSE(cap.contains("Min:"));
}

TEST(OvConfigTest, ClearSectionsDeletesEverySection)
{
  OvConfig config;
  config.addParam(OvConfigArg("Port", 1, ""), "Server");
  config.addComment("c", "Other");
  config.clearSections();
  EXPECT_TRUE(config.getSections()->empty());
  // Lookup after clearing gives null, so section pointers obtained earlier must not be used any
  // more.
  EXPECT_EQ(nullptr, config.findSection("Server"));
}

TEST(OvConfigTest, BaseDirectoryAndOptions)
{
  OvConfig config("/tmp/x/", true);
  // The directory is kept as given, trailing slash included.
  EXPECT_STREQ("/tmp/x/", config.getBaseDirectory());
  EXPECT_TRUE(config.getNoBlanksBetweenParams());
  config.setBaseDirectory(nullptr);
  // A null directory reads back as an empty string, so callers can use the result without a null
  // check.
  EXPECT_STREQ("", config.getBaseDirectory());
  config.setNoBlanksBetweenParams(false);
  EXPECT_FALSE(config.getNoBlanksBetweenParams());
  EXPECT_STREQ("", config.getFileName());
  // At this default level, the progress messages of a callback run do not appear in a log set to
  // Normal.
  EXPECT_EQ(OvLog::Verbose, config.getProcessFileCallbacksLogLevel());
}

// ---------------------------------------------------------------------------
// Process-file callbacks

TEST(OvConfigTest, CallbacksRunHighestPriorityFirstThenInOrderOfAddition)
{
  // Progress messages are logged at Verbose by default, so a Normal capture would miss them.
  LogCapture cap(OvLog::Verbose);
  std::vector<std::string> order;
  RecordingConfig config(&order);
  Step firstTen(&order, "firstTen", true);
  Step fifty(&order, "fifty", true);
  Step secondTen(&order, "secondTen", true);
  Step negative(&order, "", true);
  // Registered as 10, 50, 10, -5 and run as 50, 10, 10, -5. Plain and error callbacks share one
  // order, and equal priorities keep the order of addition.
  config.addProcessFileCB(&firstTen.myPlain, 10);
  config.addProcessFileWithErrorCB(&fifty.myWithError, 50);
  config.addProcessFileCB(&secondTen.myPlain, 10);
  config.addProcessFileCB(&negative.myPlain, -5);

  EXPECT_TRUE(config.callProcessFileCallBacks(false));
  // The object's own processFile() comes after every callback, even one with a negative priority.
  EXPECT_EQ((std::vector<std::string>{"fifty", "firstTen", "secondTen", "",
                                      "processFile"}),
            order);
  EXPECT_TRUE(cap.contains("OvConfig: Processing file"));
  EXPECT_TRUE(cap.contains("OvConfig: Processing functor 'fifty' (50)"));
  EXPECT_TRUE(cap.contains("OvConfig: Processing functor 'secondTen' (10)"));
  EXPECT_TRUE(cap.contains("OvConfig: Processing unnamed functor (-5)"));
  EXPECT_TRUE(cap.contains("OvConfig: Processing with own processFile"));
  EXPECT_TRUE(cap.contains("OvConfig: Done processing file, ret is true"));
}

TEST(OvConfigTest, AFailingCallbackStopsTheRunUnlessContinuing)
{
  // Failure messages already show at Normal, unlike the progress messages.
  LogCapture cap(OvLog::Normal);
  std::vector<std::string> order;
  RecordingConfig config(&order);
  Step ten(&order, "ten", true);
  Step fifty(&order, "fifty", false);
  Step five(&order, "", false);
  config.addProcessFileCB(&ten.myPlain, 10);
  config.addProcessFileCB(&fifty.myPlain, 50);
  config.addProcessFileCB(&five.myPlain, 5);

  EXPECT_FALSE(config.callProcessFileCallBacks(false));
  // Stopping at priority 50 skips the other two callbacks and the object's own processFile() as
  // well.
  EXPECT_EQ((std::vector<std::string>{"fifty"}), order);
  EXPECT_TRUE(cap.contains("OvConfig: Failed, stopping because the 'fifty' "
                           "process file callback failed"));

  order.clear();
  cap.clear();
  // Continuing runs everything, but the result stays false: the later successes of "ten" and
  // processFile() do not cover an earlier failure.
  EXPECT_FALSE(config.callProcessFileCallBacks(true));
  EXPECT_EQ((std::vector<std::string>{"fifty", "ten", "", "processFile"}),
            order);
  EXPECT_TRUE(cap.contains("OvConfig: Failed but continuing, the 'fifty' "
                           "process file callback failed"));
  EXPECT_TRUE(cap.contains("OvConfig: Failed but continuing, an unnamed "
                           "process file callback failed"));
}

TEST(OvConfigTest, UnnamedFailureStopsWithItsOwnText)
{
  LogCapture cap(OvLog::Normal);
  std::vector<std::string> order;
  RecordingConfig config(&order);
  Step anonymous(&order, "", false);
  config.addProcessFileCB(&anonymous.myPlain, 1);
  EXPECT_FALSE(config.callProcessFileCallBacks(false));
  // The stopping text has no article before "unnamed", while the continuing text says "an
  // unnamed"; the two messages are separate wordings.
  EXPECT_TRUE(cap.contains("OvConfig: Failed, stopping because unnamed "
                           "process file callback failed"));
}

TEST(OvConfigTest, OwnProcessFileDecidesTheResultToo)
{
  std::vector<std::string> order;
  RecordingConfig config(&order);
  config.myProcessFileResult = false;
  // With no callback registered, the result comes from processFile() alone.
  EXPECT_FALSE(config.callProcessFileCallBacks(false));
  EXPECT_EQ((std::vector<std::string>{"processFile"}), order);
}

TEST(OvConfigTest, FirstErrorTextStaysAndLaterCallbacksGetNoBuffer)
{
  LogCapture cap(OvLog::Normal);
  std::vector<std::string> order;
  RecordingConfig config(&order);
  Step first(&order, "first", false, "first failure");
  Step second(&order, "second", false, "second failure");
  Step quietFailure(&order, "quiet", false, nullptr);
  // Priorities 30, 20 and 10 put the silent failure first, then the two that have a text.
  config.addProcessFileWithErrorCB(&quietFailure.myWithError, 30);
  config.addProcessFileWithErrorCB(&first.myWithError, 20);
  config.addProcessFileWithErrorCB(&second.myWithError, 10);

  char buffer[64];
  // Old text must not pass for an error of this run; if it did, the first callback would be handed
  // no buffer.
  strcpy(buffer, "stale text");
  // Continuing is needed here, or the run would end at "quiet" and no text would be written.
  EXPECT_FALSE(config.callProcessFileCallBacks(true, buffer, sizeof(buffer)));
  EXPECT_STREQ("first failure", buffer);
  // A failure that leaves no text does not use the buffer up.
  ASSERT_EQ(1u, quietFailure.myBuffers.size());
  EXPECT_EQ(buffer, quietFailure.myBuffers[0]);
  ASSERT_EQ(1u, first.myBuffers.size());
  EXPECT_EQ(buffer, first.myBuffers[0]);
  ASSERT_EQ(1u, second.myBuffers.size());
  // Once the buffer holds a text, later callbacks get null, so "second" cannot overwrite the first
  // cause. It still runs and still fails.
  EXPECT_EQ(nullptr, second.myBuffers[0]);
  EXPECT_EQ((std::vector<std::string>{"quiet", "first", "second",
                                      "processFile"}),
            order);
}

TEST(OvConfigTest, ErrorFormGivenToAddProcessFileCBIsKeptWithAWarning)
{
  LogCapture cap(OvLog::Normal);
  std::vector<std::string> order;
  RecordingConfig config(&order);
  Step named(&order, "named", false, "named failed");
  Step anonymous(&order, "", true);
  // The plain call accepts the error form too. It logs a warning and keeps the callback.
  config.addProcessFileCB(&named.myWithError, 2);
  config.addProcessFileCB(&anonymous.myWithError, 1);
  EXPECT_TRUE(cap.contains("OvConfig::addProcessFileCB: Adding error handler "
                           "callback named that should have used "
                           "addProcessFileWithErrorCB"));
  EXPECT_TRUE(cap.contains("OvConfig::addProcessFileCB: Adding anonymous "
                           "error handler callback that should have used "
                           "addProcessFileWithErrorCB"));

  char buffer[64] = "";
  EXPECT_FALSE(config.callProcessFileCallBacks(true, buffer, sizeof(buffer)));
  // The text shows that the callback was run in its error form, with the buffer, and not as a
  // plain one.
  EXPECT_STREQ("named failed", buffer);
}

TEST(OvConfigTest, RemovingACallbackRemovesEveryRegistrationOfIt)
{
  std::vector<std::string> order;
  RecordingConfig config(&order);
  Step twice(&order, "twice", true);
  Step other(&order, "other", true);
  config.addProcessFileCB(&twice.myPlain, 1);
  config.addProcessFileCB(&other.myPlain, 2);
  config.addProcessFileCB(&twice.myPlain, 3);
  // The error form is a functor of its own, so removing the plain form does not touch it.
  config.addProcessFileWithErrorCB(&twice.myWithError, 4);

  // Takes out both registrations, at priorities 1 and 3, in one call.
  config.remProcessFileCB(&twice.myPlain);
  EXPECT_TRUE(config.callProcessFileCallBacks(false));
  // This "twice" comes from the error form at priority 4, ahead of "other" at 2.
  EXPECT_EQ((std::vector<std::string>{"twice", "other", "processFile"}),
            order);

  // The vector keeps growing from run to run, so it is emptied before the next one is checked.
  order.clear();
  // The same call removes callbacks of the error form; there is no need for a separate one.
  config.remProcessFileCB(&twice.myWithError);
  Step neverAdded(&order, "never", true);
  // Removing a callback that was never added leaves the others as they were.
  config.remProcessFileCB(&neverAdded.myPlain);
  EXPECT_TRUE(config.callProcessFileCallBacks(false));
  EXPECT_EQ((std::vector<std::string>{"other", "processFile"}), order);
}

TEST(OvConfigTest, CallbackRunLogLevelIsAdjustable)
{
  LogCapture cap(OvLog::Normal);
  OvConfig config;
  config.callProcessFileCallBacks(false);
  EXPECT_FALSE(cap.contains("Processing file"));
  // The level applies to the next run, so the same message now reaches the Normal capture.
  config.setProcessFileCallbacksLogLevel(OvLog::Normal);
  config.callProcessFileCallBacks(false);
  EXPECT_TRUE(cap.contains("OvConfig: Processing file"));
}

// ---------------------------------------------------------------------------
// Copying

TEST(OvConfigTest, CopyIsDeepAndStartsWithoutNamesOrCallbacks)
{
  std::vector<std::string> order;
  // The second argument is the no-blanks choice, which the copy is expected to take over below.
  OvConfig original(nullptr, true, false, false, true);
  original.setConfigName("server", "R1");
  original.addParam(OvConfigArg("Port", 7272, "", 1, 65535), "Server");
  original.addSectionFlags("Server", "A|B");
  Step step(&order, "step", true);
  original.addProcessFileCB(&step.myPlain, 1);

  OvConfig copy(original);
  EXPECT_STREQ("", copy.getConfigName());
  EXPECT_STREQ("", copy.getRobotName());
  EXPECT_TRUE(copy.getNoBlanksBetweenParams());
  ASSERT_NE(nullptr, copy.findSection("Server"));
  // Different addresses show that the copy has a section object of its own rather than sharing the
  // original's.
  EXPECT_NE(original.findSection("Server"), copy.findSection("Server"));
  EXPECT_STREQ("A|B", copy.findSection("Server")->getFlags());

  // Changing the copy's parameter must leave the original's value at 7272.
  copy.findSection("Server")->findParam("Port")->setInt(1);
  EXPECT_EQ(7272, original.findSection("Server")->findParam("Port")->getInt());

  EXPECT_TRUE(copy.callProcessFileCallBacks(false));
  // Nothing was recorded, so "step" did not come along with the copy.
  EXPECT_TRUE(order.empty());
}

TEST(OvConfigTest, AssignmentReplacesSectionsButKeepsOwnNamesAndCallbacks)
{
  std::vector<std::string> order;
  OvConfig source;
  source.addParam(OvConfigArg("Port", 8080, ""), "Server");

  RecordingConfig target(&order);
  target.setConfigName("mine", nullptr);
  target.addParam(OvConfigArg("Old", 1, ""), "OldSection");
  Step step(&order, "step", true);
  target.addProcessFileCB(&step.myPlain, 1);

  // The cast selects the assignment of OvConfig. The one generated for RecordingConfig hides it
  // and would not accept a plain OvConfig as its source.
  static_cast<OvConfig &>(target) = source;
  // "OldSection" is gone: assignment replaces the sections and does not merge them.
  EXPECT_EQ((std::vector<std::string>{"Server"}), sectionNames(target));
  EXPECT_EQ(8080, target.findSection("Server")->findParam("Port")->getInt());
  EXPECT_STREQ("mine", target.getConfigName());
  EXPECT_TRUE(target.callProcessFileCallBacks(false));
  // The target's own callback and its overridden processFile() both still run, because assignment
  // brings over neither callbacks nor the object's type.
  EXPECT_EQ((std::vector<std::string>{"step", "processFile"}), order);

  OvConfig &self = target;
  // Assigning to itself must leave the sections in place; deleting the old ones first would also
  // delete the source.
  static_cast<OvConfig &>(target) = self;
  EXPECT_EQ((std::vector<std::string>{"Server"}), sectionNames(target));
}
