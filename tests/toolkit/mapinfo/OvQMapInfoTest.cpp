// The common base of the map object type lines: its parameter forms, the
// task-list settings of a type, the kind's first line of a map load and the
// writer of a registered type, read against a real map data through a
// minimal kind parser.
#include "MapInfoTestSupport.h"
#include "SpotTypeInfo.h"

#include "OvQGoalData.h"
#include "OvQMapData.h"
#include "LogCapture.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works on SpotTypeInfo instead of a real kind, so that the tests see the behaviour of the base
// alone and can call its parameter helpers directly. The parser keeps the parameters of the last
// line it read, which several tests query after read().
class OvQMapInfoTest : public ::testing::Test
{
protected:
  // Clears the static record of seen kinds first, then builds the map before the parser that is
  // given its raw pointer.
  void SetUp() override
  {
    OvQMapInfo::clearTypes();
    myMap = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("map info base")));
    myParser = std::make_unique<SpotTypeInfo>(myMap.get());
  }

  // Releases the parser before its map, then lets pending deferred deletions run so that none
  // carries over into the next test.
  void TearDown() override
  {
    myParser.reset();
    myMap.reset();
    flushDeferredDeletes();
  }

  OvQMapPrototypeMgr *mgr() { return myMap->getPrototypeMgr(); }

  int read(const QString &line) { return processInfoLine(*myParser, line); }

  /// The written line of a registered type; empty when none was written.
  QString written(const QString &type)
  {
    OwnedLines lines;
    // Nonfatal, as the function returns a value; an empty result then fails in the caller's
    // comparison.
    EXPECT_EQ(1, myParser->addArgBuilder(lines.list(), type)) << qPrintable(type);
    return lines.size() == 1 ? QString::fromStdString(lines.text(0)) : QString();
  }

  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<SpotTypeInfo> myParser;
};

// ---- visibility and flags ---------------------------------------------------------------

struct VisibilityCase
{
  const char *line;
  // The number the manager stores: 0 for AlwaysOn, 1 for the default, 2 for DefaultOff and 3 for
  // AlwaysOff.
  int visibility;
  bool logsUnrecognized;
};

// Case does not matter, as both "alwaysoff" and "ALWAYSOFF" give 3. An unknown text does not fail
// the line but registers 1, the same as a line without Vis. The cases all reuse the type name a,
// so each read has to replace the visibility left by the one before.
TEST_F(OvQMapInfoTest, VisibilityTextsRegisterTheirNumberAndUnknownOnesTheDefault)
{
  const VisibilityCase cases[] = {
      {"SpotType \"Name=a\"", 1, false},
      {"SpotType \"Name=a\" \"Vis=AlwaysOn\"", 0, false},
      {"SpotType \"Name=a\" \"Vis=DefaultOff\"", 2, false},
      {"SpotType \"Name=a\" \"Vis=alwaysoff\"", 3, false},
      {"SpotType \"Name=a\" \"Vis=ALWAYSOFF\"", 3, false},
      {"SpotType \"Name=a\" \"Vis=Hidden\"", 1, true},
  };
  for (const VisibilityCase &c : cases)
  {
    // Created anew for each case, so a message from an earlier line cannot satisfy or spoil the
    // check.
    LogCapture log;
    ASSERT_EQ(1, read(QLatin1String(c.line))) << c.line;
    EXPECT_EQ(c.visibility, mgr()->visibility(QStringLiteral("a"))) << c.line;
    // Comparing the two truth values also catches a message that appears for a text that should be
    // known.
    EXPECT_EQ(c.logsUnrecognized, log.contains("toVisibility(Hidden) unrecognized text")) << c.line;
  }
}

TEST_F(OvQMapInfoTest, TypesAreRegisteredUnderTheKindWithTheParsersActiveFlag)
{
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=on\" \"IsData=true\"")));
  // The flag applies to lines read from now on; the type on, registered before, stays active.
  myParser->setActive(false);
  EXPECT_FALSE(myParser->isActive());
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=off\"")));

  EXPECT_EQ(QStringLiteral("Spot"), myParser->getType());
  EXPECT_EQ(QStringLiteral("Spot"), mgr()->parentType(QStringLiteral("on")));
  EXPECT_TRUE(mgr()->isActive(QStringLiteral("on")));
  EXPECT_TRUE(mgr()->isMapDataItem(QStringLiteral("on")));
  EXPECT_FALSE(mgr()->isActive(QStringLiteral("off")));
  EXPECT_FALSE(mgr()->isMapDataItem(QStringLiteral("off")));
  EXPECT_TRUE(mgr()->inactiveTypes().contains(QStringLiteral("off")));
}

// ---- colours ----------------------------------------------------------------------------

struct ColorCase
{
  const char *text;
  // Whether the text is a valid number. For an invalid one the colour is black, and only this flag
  // tells it from a real 0.
  bool ok;
  // Red, green and blue only; the alpha byte is checked separately.
  QRgb rgb;
};

TEST_F(OvQMapInfoTest, ColourTextsParseAsHexOctalOrDecimalNumbers)
{
  // A leading 0x means hexadecimal and a leading 0 octal: 0177400 is 65280, or 0x00ff00. So "089"
  // fails, because 8 is no octal digit. The largest accepted value is 4294967295, which fills 32
  // bits, and 4294967296 is already refused. Trailing text as in "12abc" makes the whole value
  // invalid.
  const ColorCase cases[] = {
      {"0x00ff00", true, 0x00ff00},  {"0X00FF00", true, 0x00ff00}, {"65280", true, 0x00ff00},
      {"0177400", true, 0x00ff00},   {"0xff00ff00", true, 0x00ff00}, {"4294967295", true, 0xffffff},
      {"0", true, 0x000000},         {"green", false, 0x000000},   {"0x", false, 0x000000},
      {"-1", false, 0x000000},       {"4294967296", false, 0x000000}, {"0x1ffffffff", false, 0},
      {"089", false, 0x000000},      {"12abc", false, 0x000000},
  };
  for (const ColorCase &c : cases)
  {
    const QString line = QStringLiteral("SpotType \"Name=a\" \"Color0=%1\"").arg(QLatin1String(c.text));
    // The line returns 1 even for a bad colour, which does not stop the type from being
    // registered.
    ASSERT_EQ(1, read(line)) << c.text;
    // Starts with the opposite of the expected result, so the check fails if the call leaves the
    // flag untouched.
    bool ok = !c.ok;
    const QColor color = myParser->getParamColor(QStringLiteral("Color0"), &ok);
    EXPECT_EQ(c.ok, ok) << c.text;
    EXPECT_EQ(c.rgb, color.rgb() & 0xffffffu) << c.text;
    // Items draw with the colour: it is opaque whatever the top byte said.
    EXPECT_EQ(255, color.alpha()) << c.text;
  }
}

TEST_F(OvQMapInfoTest, MissingColourReadsTheDefaultAndWithoutDefaultBlackNotOk)
{
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=a\"")));
  bool ok = false;
  // A default counts as a valid value, so ok becomes true although the line has no Color0.
  EXPECT_EQ(QColor(0, 128, 128), myParser->getParamColor(QStringLiteral("Color0"), &ok));
  EXPECT_TRUE(ok);
  // Color9 is neither on the line nor among the defaults, which is the one situation here that
  // gives black and false.
  EXPECT_EQ(QColor(Qt::black), myParser->getParamColor(QStringLiteral("Color9"), &ok));
  EXPECT_FALSE(ok);
  // The registered type draws in the default.
  EXPECT_EQ(QStringLiteral("ff008080 ff008080 ff008080"), typeColors(mgr(), QStringLiteral("a")));
}

TEST_F(OvQMapInfoTest, DefaultColoursKeepTheWholeValueAsDecimalText)
{
  // The stored number includes the alpha byte: 0xff008080 is 4278222976 in decimal.
  myParser->setParamDefaultColor(QStringLiteral("Color1"), QColor(0, 128, 128));
  EXPECT_EQ(QStringLiteral("4278222976"), myParser->getParamDefault(QStringLiteral("Color1")));
  EXPECT_EQ(QColor(0, 128, 128), myParser->getParamDefaultColor(QStringLiteral("Color1")));

  // With an alpha of 0 the number is just 0xad34d0, or 11351248. Read back, the colour is opaque
  // all the same.
  myParser->setParamDefaultColor(QStringLiteral("Color2"), QColor::fromRgba(0x00ad34d0));
  EXPECT_EQ(QStringLiteral("11351248"), myParser->getParamDefault(QStringLiteral("Color2")));
  EXPECT_EQ(QColor(173, 52, 208), myParser->getParamDefaultColor(QStringLiteral("Color2")));

  // No default, or one that is not a decimal number: black.
  EXPECT_EQ(QColor(Qt::black), myParser->getParamDefaultColor(QStringLiteral("Color9")));
  // Defaults are parsed as decimal only, unlike the colours on a line, so this hexadecimal text
  // gives black and not green.
  myParser->setParamDefault(QStringLiteral("Color9"), QStringLiteral("0x00ff00"));
  EXPECT_EQ(QColor(Qt::black), myParser->getParamDefaultColor(QStringLiteral("Color9")));
}

TEST_F(OvQMapInfoTest, ColourParamsAreWrittenOnlyWhenTheyDifferFromTheirDefault)
{
  // The constructor's colour is the first one. The names passed to addColorParams are matched by
  // position with the first, second and third colour of these preferences.
  OvQMapItemUserPrefs prefs(QString(), QColor(0, 128, 128), 400, false);
  prefs.setColor(OvQMapItemUserPrefs::SECONDARY_COLOR, QColor(1, 2, 3));
  prefs.setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, QColor(Qt::white));
  myParser->setParamDefaultColor(QStringLiteral("Color1"), QColor(Qt::black));

  OvArgumentBuilder builder(512, '\0');
  // Color0 equals its default; Color1 differs; Color2 has no default (black);
  // a fourth name is never looked at.
  myParser->addColorParams(&builder, &prefs,
                           {QStringLiteral("Color0"), QStringLiteral("Color1"),
                            QStringLiteral("Color2"), QStringLiteral("Color3")});
  // Color0 is left out as equal to its default, (1, 2, 3) becomes 0x010203, and white is written
  // because a missing default counts as black.
  EXPECT_STREQ("\"Color1=0x010203\" \"Color2=0xffffff\"", builder.getFullString());

  OvArgumentBuilder fewer(512, '\0');
  myParser->addColorParams(&fewer, &prefs, {QStringLiteral("Color0")});
  EXPECT_EQ(0u, fewer.getArgc());

  // Started only now, so that the count of 2 covers just the two calls with a null argument.
  QtMessageCapture capture;
  myParser->addColorParams(&fewer, nullptr, {QStringLiteral("Color1")});
  myParser->addColorParams(nullptr, &prefs, {QStringLiteral("Color1")});
  EXPECT_EQ(2, capture.count(QStringLiteral("ASSERT: \"(builder != NULL) && (userPrefs != NULL)\"")));
  EXPECT_EQ(0u, fewer.getArgc());
}

TEST_F(OvQMapInfoTest, SixHexDigitColourEqualToItsOpaqueDefaultIsOmittedAndReadsBackTheSame)
{
  // The six digits carry no alpha while the stored default is opaque. Parsing makes the colour
  // opaque, so the two compare equal and Color0 is omitted.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=a\" \"Color0=0x008080\"")));
  EXPECT_EQ(QStringLiteral("SpotType \"Name=a\" \"Label=a\""), written(QStringLiteral("a")));
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=b\" \"Color0=0x0000ff\"")));
  EXPECT_EQ(QStringLiteral("SpotType \"Name=b\" \"Label=b\" \"Color0=0x0000ff\""),
            written(QStringLiteral("b")));
}

// ---- task lists -------------------------------------------------------------------------

struct TaskListCase
{
  const char *params;
  int count;
  const char *ids;
  const char *labels;
  const char *classes;
  // A part of the expected warning; null means that the line must cause no warning at all.
  const char *warning;
};

// Empty entries are skipped before counting, so "a||b" has two ids and "|A|B|" two labels. Classes
// without a count are accepted, but a negative count or a mismatch discards the classes together
// with the lists. The huge count is refused by the same comparison with the number of ids and
// labels.
TEST_F(OvQMapInfoTest, TaskListSettingsApplyOnlyWhenCountIdsAndLabelsAgree)
{
  const TaskListCase cases[] = {
      {"", 0, "", "", "", nullptr},
      {"\"TaskListCount=2\" \"TaskListIds=a|b\" \"TaskListLabels=A|B\" \"TaskClasses=x|y\"", 2,
       "a|b", "A|B", "x|y", nullptr},
      {"\"TaskListCount=2\" \"TaskListIds=a||b\" \"TaskListLabels=|A|B|\"", 2, "a|b", "A|B", "",
       nullptr},
      {"\"TaskClasses=x||y\"", 0, "", "", "x|y", nullptr},
      {"\"TaskListCount=2\" \"TaskListIds=a|b\" \"TaskListLabels=A\" \"TaskClasses=x\"", 0, "", "",
       "", "taskListCount = 2 does not match number of ids / names"},
      {"\"TaskListCount=1\" \"TaskListIds=a|b\" \"TaskListLabels=A\"", 0, "", "", "",
       "taskListCount = 1 does not match number of ids / names"},
      {"\"TaskListCount=-1\" \"TaskClasses=x\"", 0, "", "", "",
       "type t has invalid task list count -1"},
      {"\"TaskListCount=2000000000\" \"TaskListIds=a\" \"TaskListLabels=A\"", 0, "", "", "",
       "taskListCount = 2000000000 does not match"},
  };
  for (const TaskListCase &c : cases)
  {
    // A fresh capture for each case, because the last check demands that no warning was logged.
    QtMessageCapture capture;
    const QString line = QStringLiteral("SpotType \"Name=t\" ") + QLatin1String(c.params);
    ASSERT_EQ(1, read(line)) << c.params;
    OvQCoordDataSubject *subject = mgr()->subjectPrototype(QStringLiteral("t"));
    ASSERT_NE(nullptr, subject) << c.params;
    EXPECT_EQ(c.count, subject->taskListCount()) << c.params;
    EXPECT_EQ(QLatin1String(c.ids), subject->taskListIds().join(QLatin1Char('|'))) << c.params;
    EXPECT_EQ(QLatin1String(c.labels), subject->taskListNames().join(QLatin1Char('|'))) << c.params;
    EXPECT_EQ(QLatin1String(c.classes), subject->taskClasses().join(QLatin1Char('|'))) << c.params;
    if (c.warning != nullptr)
      EXPECT_TRUE(capture.contains(QLatin1String(c.warning))) << c.params;
    else
      EXPECT_TRUE(capture.messages(QtWarningMsg).isEmpty()) << c.params;
  }
}

TEST_F(OvQMapInfoTest, ClassesOnlyTaskListSettingsIgnoreTheCountIdsAndLabels)
{
  // The count of -1 is invalid for a full setup, and the parser still holds these parameters when
  // it is called directly below.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=t\" \"TaskListCount=-1\" "
                                   "\"TaskListIds=a\" \"TaskClasses=x|y\"")));
  OvQGoalData goal(OvQPoseData::HEADING_OPTIONAL);
  // A goal brings lists of its own, so the test compares with their number instead of expecting 0.
  const int listsBefore = goal.taskListCount();
  // True takes over the classes only, and so the bad count is not looked at.
  myParser->setTaskListInfo(&goal, true);
  EXPECT_EQ(QStringLiteral("x|y"), goal.taskClasses().join(QLatin1Char('|')));
  EXPECT_EQ(listsBefore, goal.taskListCount());

  QtMessageCapture capture;
  myParser->setTaskListInfo(nullptr, false);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"coordData != NULL\"")));
}

// ---- the kind's first line of a map load ------------------------------------------------

TEST_F(OvQMapInfoTest, FirstLineOfTheKindPerMapLoadRemovesTheKindsOwnRegistration)
{
  // Registers the kind name itself as a type, with a subject but no item. This is the registration
  // the first line of a load is expected to remove.
  auto registerKindType = [this]() {
    mgr()->registerType(QStringLiteral("Spot"), nullptr,
                        new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL), QString(), QString(),
                        QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  };
  registerKindType();
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=a\"")));
  EXPECT_EQ(nullptr, mgr()->subjectPrototype(QStringLiteral("Spot")));

  // Later lines of the same load leave a registration under the kind alone.
  registerKindType();
  // The kind was recorded by the line for a, so this line must leave the new registration under
  // Spot in place.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=b\"")));
  EXPECT_NE(nullptr, mgr()->subjectPrototype(QStringLiteral("Spot")));
  EXPECT_NE(nullptr, mgr()->subjectPrototype(QStringLiteral("a")));

  // The next map load starts over.
  OvQMapInfo::clearTypes();
  LogCapture log;
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=c\"")));
  EXPECT_EQ(nullptr, mgr()->subjectPrototype(QStringLiteral("Spot")));
  // Nothing left to remove on a further load is only a debug message.
  OvQMapInfo::clearTypes();
  // The line for c already removed Spot, so this first line of a third load finds nothing to
  // unregister and still succeeds.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=d\"")));
  EXPECT_TRUE(log.contains("unregisterType(Spot) not registered"));
}

TEST_F(OvQMapInfoTest, BadLinesAndLinesWithoutMapDataAreNotProcessed)
{
  QtMessageCapture capture;
  // A null argument list and a bare keyword both return 0 for nothing to do, whereas a line with
  // parameters but no name returns 2.
  EXPECT_EQ(0, myParser->process(nullptr));
  EXPECT_EQ(0, read(QStringLiteral("SpotType")));
  EXPECT_EQ(2, read(QStringLiteral("SpotType \"Label=no name\"")));

  SpotTypeInfo withoutMap(nullptr);
  // Makes the following line the first of its kind, so the test can tell whether a failing line is
  // recorded as well.
  OvQMapInfo::clearTypes();
  EXPECT_EQ(2, processInfoLine(withoutMap, QStringLiteral("SpotType \"Name=a\"")));
  // The kind counts as seen all the same.
  mgr()->registerType(QStringLiteral("Spot"), nullptr,
                      new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL), QString(), QString(),
                      QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  // Read by another parser object, yet Spot survives: the record belongs to the class and was
  // already set by the line that failed.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=b\"")));
  EXPECT_NE(nullptr, mgr()->subjectPrototype(QStringLiteral("Spot")));
}

// ---- writing ----------------------------------------------------------------------------

TEST_F(OvQMapInfoTest, EveryParameterIsWrittenInOrderAndReadsBackToTheSameType)
{
  // The parameters stand in the order the writer uses and none equals its default, so the written
  // text must be identical to the input.
  const QString line = QStringLiteral(
      "SpotType \"Name=Big Spot\" \"Label=Large spot\" \"Desc=Near the loading door\" "
      "\"Vis=AlwaysOff\" \"IsData=1\" \"NameRequired=1\" \"Color0=0xff0000\" "
      "\"TaskListCount=2\" \"TaskListIds=first|second\" \"TaskListLabels=First list|Second\" "
      "\"TaskClasses=Say|Wait here\"");
  ASSERT_EQ(1, read(line));
  const QString text = written(QStringLiteral("Big Spot"));
  EXPECT_EQ(line, text);

  // A second map that lives beside the first, so the two descriptions can be compared directly.
  // The parser is declared after it and is therefore destroyed before it.
  OvQMapData other(OvQMapId(QStringLiteral("read back")));
  SpotTypeInfo otherParser(&other);
  ASSERT_EQ(1, processInfoLine(otherParser, text));
  EXPECT_EQ(describeType(mgr(), QStringLiteral("Big Spot")),
            describeType(other.getPrototypeMgr(), QStringLiteral("Big Spot")));
  OwnedLines again;
  ASSERT_EQ(1, otherParser.addArgBuilder(again.list(), QStringLiteral("Big Spot")));
  EXPECT_EQ(text.toStdString(), again.text(0));
}

TEST_F(OvQMapInfoTest, DefaultsAreLeftOutButTheLabelIsAlwaysWritten)
{
  // Giving a default explicitly makes no difference to the written line, and an empty description
  // counts as none. The label falls back to the type name and is written even so.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=plain\" \"Vis=DefaultOn\" \"IsData=0\" "
                                   "\"NameRequired=0\" \"TaskListCount=0\" \"Desc=\"")));
  EXPECT_EQ(QStringLiteral("SpotType \"Name=plain\" \"Label=plain\""), written(QStringLiteral("plain")));
}

TEST_F(OvQMapInfoTest, FlagsAreWrittenAgainstTheDefaultThatCountsOnlyWhenItIsOne)
{
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=named\" \"NameRequired=1\"")));
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=unnamed\" \"NameRequired=0\" \"IsData=1\"")));

  // No "NameRequired" default: written for types that need names only.
  EXPECT_EQ(QStringLiteral("SpotType \"Name=named\" \"Label=named\" \"NameRequired=1\""),
            written(QStringLiteral("named")));
  // A default of "1" makes the other value the one that is written.
  myParser->setParamDefault(QStringLiteral("NameRequired"), 1);
  // Set after both types were read, so it changes only what the writer compares with and not the
  // registered values.
  myParser->setParamDefault(QStringLiteral("IsData"), QStringLiteral("1"));
  // The type named has IsData false, which now differs from the default and is written as 0, while
  // its NameRequired of 1 equals the new default and disappears.
  EXPECT_EQ(QStringLiteral("SpotType \"Name=named\" \"Label=named\" \"IsData=0\""),
            written(QStringLiteral("named")));
  EXPECT_EQ(QStringLiteral("SpotType \"Name=unnamed\" \"Label=unnamed\" \"NameRequired=0\""),
            written(QStringLiteral("unnamed")));
  // A default that is not "1" counts as false.
  myParser->setParamDefault(QStringLiteral("IsData"), QStringLiteral("true"));
  // As a default, "true" is not understood as true, although "IsData=true" on a line is. The value
  // 1 of unnamed therefore differs again and is written.
  EXPECT_EQ(QStringLiteral("SpotType \"Name=unnamed\" \"Label=unnamed\" \"IsData=1\" \"NameRequired=0\""),
            written(QStringLiteral("unnamed")));
}

TEST_F(OvQMapInfoTest, WritingAnEmptyOrUnregisteredTypeAppendsNothing)
{
  QtMessageCapture capture;
  OwnedLines lines;
  EXPECT_EQ(0, myParser->addArgBuilder(lines.list(), QString()));
  // An empty string is refused like a null one, which accounts for the two messages counted next.
  EXPECT_EQ(0, myParser->addArgBuilder(lines.list(), QStringLiteral("")));
  EXPECT_EQ(2, capture.count(QStringLiteral("ASSERT: \"(!type.isNull()) && (!type.isEmpty())\"")));
  EXPECT_EQ(2, myParser->addArgBuilder(lines.list(), QStringLiteral("nowhere")));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(item != NULL) && (subject != NULL)\"")));
  EXPECT_EQ(0u, lines.size());

  // A type with only one of its prototypes cannot be written either.
  mgr()->registerType(QStringLiteral("half"), nullptr,
                      new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL), QString(),
                      QStringLiteral("Spot"), QString(), 1, false, true);
  // The type half has a subject but a null item, so it is registered and still cannot be written.
  EXPECT_EQ(2, myParser->addArgBuilder(lines.list(), QStringLiteral("half")));
  SpotTypeInfo withoutMap(nullptr);
  // Without a map there is no manager to look in, and the result is the same 2.
  EXPECT_EQ(2, withoutMap.addArgBuilder(lines.list(), QStringLiteral("half")));
  EXPECT_EQ(0u, lines.size());
}

TEST_F(OvQMapInfoTest, TaskListWritersCheckTheirArguments)
{
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=t\"")));
  OvQMapCoordItem *item = mgr()->itemPrototype(QStringLiteral("t"));
  OvQCoordDataSubject *subject = mgr()->subjectPrototype(QStringLiteral("t"));
  OvArgumentBuilder builder(512, '\0');

  QtMessageCapture capture;
  // Each of the three calls passes null for a different argument, so the count of 3 shows that
  // each one is checked. The builder stays empty throughout.
  myParser->addTaskListParams(&builder, QStringLiteral("t"), mgr(), nullptr, subject);
  myParser->addTaskClassesParam(&builder, QStringLiteral("t"), mgr(), item, nullptr);
  myParser->addTaskListParams(nullptr, QStringLiteral("t"), mgr(), item, subject);
  EXPECT_EQ(3, capture.count(
                   QStringLiteral("ASSERT: \"(builder != NULL) && (item != NULL) && (subject != NULL)\"")));
  EXPECT_EQ(0u, builder.getArgc());
}

TEST_F(OvQMapInfoTest, NamesAndTextsWithBlanksReadBackAsTheyWereRegistered)
{
  // Tabs are reduced like runs of blanks, which turns the description into "a b". The type is
  // therefore looked up as "Dock area" with a single blank, not as the line spelled it.
  ASSERT_EQ(1, read(QStringLiteral("SpotType \"Name=Dock  area\" \"Label=the   dock\" \"Desc=a\tb\"")));
  // The producer's joining already reduced the runs of blanks.
  const QString text = written(QStringLiteral("Dock area"));
  EXPECT_EQ(QStringLiteral("SpotType \"Name=Dock area\" \"Label=the dock\" \"Desc=a b\""), text);

  // With the blanks already reduced, a second reading changes nothing more, so both maps must
  // describe the type alike.
  OvQMapData other(OvQMapId(QStringLiteral("read back")));
  SpotTypeInfo otherParser(&other);
  ASSERT_EQ(1, processInfoLine(otherParser, text));
  EXPECT_EQ(describeType(mgr(), QStringLiteral("Dock area")),
            describeType(other.getPrototypeMgr(), QStringLiteral("Dock area")));
}

} // namespace
