// The goal, dock and location type lines of a map: what a line registers
// with the map data's prototype manager and how a registered type is written
// back, read against a real map data.
#include "MapInfoTestSupport.h"
#include "prefs/MapItemFontStatics.h"

#include "OvQGoalData.h"
#include "OvQMapData.h"
#include "OvQMapInfoDock.h"
#include "OvQMapInfoGoal.h"
#include "OvQMapInfoLocation.h"
#include "OvQMapItemProxy.h"
#include "OvQMapTextLabel.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A keyword other than GoalType or DockType yields a location parser, so a misspelt keyword is not
// reported here. The caller owns the result, and mapData may be null, which one test below relies
// on.
std::unique_ptr<OvQMapInfoPose> makePoseParser(const QString &keyword, OvQMapData *mapData,
                                               const QString &infoName = QStringLiteral("MapInfo"))
{
  if (keyword == QLatin1String("GoalType"))
    return std::make_unique<OvQMapInfoGoal>(mapData, keyword, infoName);
  if (keyword == QLatin1String("DockType"))
    return std::make_unique<OvQMapInfoDock>(mapData, keyword, infoName);
  return std::make_unique<OvQMapInfoLocation>(mapData, keyword, infoName);
}

// Takes the text before the first blank. A text without a blank comes back whole, so "GoalType"
// and "GoalType \"Name=Pick\"" give the same keyword.
QString keywordOf(const QString &line)
{
  return line.section(QLatin1Char(' '), 0, 0);
}

/// A map data with the default prototypes of a named map; scalable fonts
/// exist, unless a test says otherwise.
class MapInfoPoseTest : public MapItemFontTest
{
protected:
  // Creates no parsers; parser() makes them on first use. The static record of seen kinds is
  // cleared so that the new map starts like a fresh load.
  void SetUp() override
  {
    MapItemFontTest::SetUp();
    MapItemFontStatics::setScalable(true);
    OvQMapInfo::clearTypes();
    myMap.reset(new OvQMapData(OvQMapId(QStringLiteral("pose kinds"))));
  }

  // The cached parsers hold the raw map pointer, so they are dropped before the map. Deferred
  // deletions are flushed before the base fixture is taken down.
  void TearDown() override
  {
    myParsers.clear();
    myMap.reset();
    flushDeferredDeletes();
    MapItemFontTest::TearDown();
  }

  /// The parser of the line's keyword for the map, made once per map.
  OvQMapInfoPose *parser(const QString &line, OvQMapData *mapData = nullptr)
  {
    // Null stands for the fixture's map, so this helper cannot produce a parser without map data.
    // The test for that case calls makePoseParser itself.
    if (mapData == nullptr)
      mapData = myMap.get();
    // The key joins the keyword and the map's address, which gives each map its own parser for the
    // same keyword. An address may be reused after a map is gone, so entries must not outlive
    // their map.
    const QString key = keywordOf(line) + QString::asprintf("@%p", static_cast<void *>(mapData));
    // The lookup inserts an empty entry for a new key, and the reference lets the parser be stored
    // in it without a second lookup.
    std::unique_ptr<OvQMapInfoPose> &found = myParsers[key];
    if (!found)
      found = makePoseParser(keywordOf(line), mapData);
    return found.get();
  }

  int read(const QString &line, OvQMapData *mapData = nullptr)
  {
    return processInfoLine(*parser(line, mapData), line);
  }

  /// The written line of a registered type; empty when none was written.
  QString written(const QString &keyword, const QString &type, OvQMapData *mapData = nullptr)
  {
    OwnedLines lines;
    // A nonfatal check, since this function returns a value. A failure still yields the empty
    // string, which then fails the caller's comparison too.
    EXPECT_EQ(1, parser(keyword, mapData)->addArgBuilder(lines.list(), type)) << qPrintable(type);
    return lines.size() == 1 ? QString::fromStdString(lines.text(0)) : QString();
  }

  // Reaches the fixture's map only. A test with a second map has to ask that map for its own
  // manager.
  OvQMapPrototypeMgr *mgr() { return myMap->getPrototypeMgr(); }

  std::unique_ptr<OvQMapData> myMap;
  // Declared after myMap, so it is also destroyed before it.
  std::map<QString, std::unique_ptr<OvQMapInfoPose>> myParsers;
};

struct PoseCase
{
  const char *what;
  const char *line;
  const char *type;
  // The kind the type is registered under, which is the keyword without "Type".
  const char *parent;
  // First, second and third colour as opaque aarrggbb texts, after defaults and kind rules have
  // been applied.
  const char *colors;
  int dimension;
  const char *shape;
  // The heading mode of the registered subject, which can differ from the line: a dock ignores
  // "Heading=None".
  int heading;
  bool isNameRequired;
  const char *defaultName;
  // The exact line the writer has to produce, including parameter order. Values the line gave may
  // be missing here when they equal a default.
  const char *written;
};

// The third colour of a goal depends on its shape. Pick is plain and has no Color2, so it takes
// the first colour, ff008080, and this is written because it differs from black. Drop has a shape,
// keeps black and writes nothing. Green gives a Color2 that is no number; it reads as black and is
// written as 0x000000, since leaving it out would bring back the first colour. The octal 0177400
// is 65280, or 0x00ff00. "Size=0x10" is not read as hexadecimal but gives 0, which is written
// back.
const PoseCase POSE_CASES[] = {
    {"goal defaults; a plain goal's third colour is its first", "GoalType \"Name=Pick\"", "Pick",
     "Goal", "ff008080 ff00ffff ff008080", 400, "Plain", OvQPoseData::HEADING_OPTIONAL, true,
     "New Goal", "GoalType \"Name=Pick\" \"Label=Pick\" \"NameRequired=1\" \"Color2=0x008080\""},
    {"goal with a shape keeps its black third colour",
     "GoalType \"Name=Drop\" \"Label=Drop off\" \"Shape=Cross\" \"Heading=None\"", "Drop", "Goal",
     "ff008080 ff00ffff ff000000", 400, "Cross", OvQPoseData::HEADING_NEVER, true, "New Goal",
     "GoalType \"Name=Drop\" \"Label=Drop off\" \"NameRequired=1\" \"Shape=Cross\" "
     "\"Heading=None\""},
    {"heading texts compare exactly", "GoalType \"Name=Turn\" \"Heading=required\"", "Turn",
     "Goal", "ff008080 ff00ffff ff008080", 400, "Plain", OvQPoseData::HEADING_OPTIONAL, true,
     "New Goal", "GoalType \"Name=Turn\" \"Label=Turn\" \"NameRequired=1\" \"Color2=0x008080\""},
    {"goal with a required heading and its own third colour",
     "GoalType \"Name=Park\" \"Heading=Required\" \"Color2=0x0000ff\" \"Shape=Triangle\"", "Park",
     "Goal", "ff008080 ff00ffff ff0000ff", 400, "Triangle", OvQPoseData::HEADING_ALWAYS, true,
     "New Goal",
     "GoalType \"Name=Park\" \"Label=Park\" \"NameRequired=1\" \"Color2=0x0000ff\" "
     "\"Shape=Triangle\" \"Heading=Required\""},
    {"colour forms; a name is black, and a plain goal writes its black third colour",
     "GoalType \"Name=Green\" \"Color0=0x00ff00\" \"Color1=65280\" \"Color2=green\"", "Green",
     "Goal", "ff00ff00 ff00ff00 ff000000", 400, "Plain", OvQPoseData::HEADING_OPTIONAL, true,
     "New Goal",
     "GoalType \"Name=Green\" \"Label=Green\" \"NameRequired=1\" \"Color0=0x00ff00\" "
     "\"Color1=0x00ff00\" \"Color2=0x000000\""},
    {"octal colour", "GoalType \"Name=Octal\" \"Color0=0177400\" \"Shape=X\"", "Octal", "Goal",
     "ff00ff00 ff00ffff ff000000", 400, "X", OvQPoseData::HEADING_OPTIONAL, true, "New Goal",
     "GoalType \"Name=Octal\" \"Label=Octal\" \"NameRequired=1\" \"Color0=0x00ff00\" "
     "\"Shape=X\""},
    {"a dock always has a heading and a name",
     "DockType \"Name=Charger\" \"Heading=None\" \"Color0=0x00ff00\" \"Shape=HBars\"", "Charger",
     "Dock", "ff00ff00 ff000000 ff000000", 500, "HBars", OvQPoseData::HEADING_ALWAYS, true,
     "New Dock",
     "DockType \"Name=Charger\" \"Label=Charger\" \"NameRequired=1\" \"Color0=0x00ff00\" "
     "\"Shape=HBars\" \"Heading=Required\""},
    {"a dock with its defaults", "DockType \"Name=Pad\"", "Pad", "Dock",
     "ffffff00 ff000000 ff000000", 500, "Plain", OvQPoseData::HEADING_ALWAYS, true, "New Dock",
     "DockType \"Name=Pad\" \"Label=Pad\" \"NameRequired=1\" \"Heading=Required\""},
    {"a location needs a name by default, written without NameRequired",
     "LocationType \"Name=Spot\"", "Spot", "Location", "ff642676 ffffffff ff642676", 500, "Plain",
     OvQPoseData::HEADING_OPTIONAL, true, "New Spot", "LocationType \"Name=Spot\" \"Label=Spot\""},
    {"a location without names, with the other common parameters",
     "LocationType \"Name=Mark\" \"NameRequired=0\" \"Size=300\" \"Shape=Label\" "
     "\"Vis=DefaultOff\" \"IsData=1\" \"Desc=Marks a  spot\" \"Heading=None\"",
     "Mark", "Location", "ff642676 ffffffff ff642676", 300, "Label", OvQPoseData::HEADING_NEVER,
     false, "",
     "LocationType \"Name=Mark\" \"Label=Mark\" \"Desc=Marks a spot\" \"Vis=DefaultOff\" "
     "\"IsData=1\" \"NameRequired=0\" \"Size=300\" \"Shape=Label\" \"Heading=None\""},
    {"a shape outside the table draws plain and is not written",
     "LocationType \"Name=Ring\" \"Shape=Circle\" \"Vis=alwaysoff\"", "Ring", "Location",
     "ff642676 ffffffff ff642676", 500, "Plain", OvQPoseData::HEADING_OPTIONAL, true, "New Ring",
     "LocationType \"Name=Ring\" \"Label=Ring\" \"Vis=AlwaysOff\""},
    {"a goal of a shape outside the table is a plain goal, third colour included",
     "GoalType \"Name=Round\" \"Shape=Circle\"", "Round", "Goal", "ff008080 ff00ffff ff008080",
     400, "Plain", OvQPoseData::HEADING_OPTIONAL, true, "New Goal",
     "GoalType \"Name=Round\" \"Label=Round\" \"NameRequired=1\" \"Color2=0x008080\""},
    {"the remaining shapes", "LocationType \"Name=Bars\" \"Shape=VBars\" \"Label=Two words\"",
     "Bars", "Location", "ff642676 ffffffff ff642676", 500, "VBars", OvQPoseData::HEADING_OPTIONAL,
     true, "New Bars", "LocationType \"Name=Bars\" \"Label=Two words\" \"Shape=VBars\""},
    {"shape T", "GoalType \"Name=Tee\" \"Shape=T\" \"Size=0x10\"", "Tee", "Goal",
     "ff008080 ff00ffff ff000000", 0, "T", OvQPoseData::HEADING_OPTIONAL, true, "New Goal",
     "GoalType \"Name=Tee\" \"Label=Tee\" \"NameRequired=1\" \"Size=0\" \"Shape=T\""},
    {"shape U", "DockType \"Name=Bay\" \"Shape=U\" \"Size=500\"", "Bay", "Dock",
     "ffffff00 ff000000 ff000000", 500, "U", OvQPoseData::HEADING_ALWAYS, true, "New Dock",
     "DockType \"Name=Bay\" \"Label=Bay\" \"NameRequired=1\" \"Shape=U\" \"Heading=Required\""},
};

// Adds the parameter to the fixture in a class of its own, so that the TEST_F tests below can go
// on using the plain fixture.
class MapInfoPoseCaseTest : public MapInfoPoseTest,
                            public ::testing::WithParamInterface<PoseCase>
{
};

TEST_P(MapInfoPoseCaseTest, LineRegistersItsTypeAndIsWrittenBackByTheRules)
{
  const PoseCase &c = GetParam();
  const QString line = QLatin1String(c.line);
  const QString type = QLatin1String(c.type);
  // Fatal, because the checks that follow dereference prototypes that exist only after a
  // successful read.
  ASSERT_EQ(1, read(line)) << c.what;

  EXPECT_EQ(QLatin1String(c.parent), mgr()->parentType(type));
  // This list holds active types; the inactive parser test below shows that an inactive type is
  // kept out of it.
  EXPECT_TRUE(mgr()->registeredTypes().contains(type));
  OvQMapCoordItem *item = mgr()->itemPrototype(type);
  // Null here means either no item or one that is not a proxy, and both would break the realItem()
  // calls below.
  ASSERT_NE(nullptr, qobject_cast<OvQMapItemProxy *>(item));
  EXPECT_EQ(10, item->layer());
  EXPECT_EQ(QLatin1String(c.shape), drawnShape(mgr(), type));
  EXPECT_EQ(QLatin1String(c.colors), typeColors(mgr(), type));
  EXPECT_EQ(c.dimension, typePrefs(mgr(), type)->getDimension());
  // The drawing copy takes the type's own preferences.
  EXPECT_EQ(typePrefs(mgr(), type), item->realItem()->userPrefs());

  OvQPoseData *subject = qobject_cast<OvQPoseData *>(mgr()->subjectPrototype(type));
  ASSERT_NE(nullptr, subject);
  EXPECT_EQ(type, subject->type());
  EXPECT_EQ(c.heading, subject->headingMode());
  EXPECT_EQ(c.isNameRequired, subject->objectFlag());
  EXPECT_EQ(QLatin1String(c.defaultName), subject->name());
  // Compares two truth values, so it fails in both directions: a goal without goal data and a dock
  // or location that has it.
  EXPECT_EQ(QLatin1String(c.parent) == QLatin1String("Goal"),
            qobject_cast<OvQGoalData *>(subject) != nullptr);

  const QString text = written(line, type);
  EXPECT_EQ(QLatin1String(c.written), text);

  // Read back into another map, the type is the same and writes the same.
  OvQMapInfo::clearTypes();
  // Unlike the boundary and sector test, the first map stays alive, so both descriptions can be
  // taken side by side. The seen kinds were cleared just before, which makes this read the start
  // of a new load.
  OvQMapData other(OvQMapId(QStringLiteral("read back")));
  ASSERT_EQ(1, read(text, &other));
  EXPECT_EQ(describeType(mgr(), type), describeType(other.getPrototypeMgr(), type));
  // Here line only selects the parser by its keyword; the type itself is taken from the second
  // map.
  EXPECT_EQ(text, written(line, type, &other));
  // The parser made for other points to a local map that is destroyed when this body ends, earlier
  // than TearDown would clear the cache.
  myParsers.clear();
}

// The entries are numbered by position in the table, so the index in a failing test's name leads
// to the case.
INSTANTIATE_TEST_SUITE_P(Kinds, MapInfoPoseCaseTest, ::testing::ValuesIn(POSE_CASES));

TEST_F(MapInfoPoseTest, UnknownShapeIsLoggedWithTheTypeName)
{
  QtMessageCapture messages;
  ASSERT_EQ(1, read(QStringLiteral("GoalType \"Name=Ring\" \"Shape=Circle\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral(
      "OvQMapInfoPose::processParams() unrecognized shape = Circle, using default for Ring")));
  // The type is still registered after the message, with the plain drawing in place of the unknown
  // shape.
  EXPECT_EQ(QStringLiteral("Plain"), drawnShape(mgr(), QStringLiteral("Ring")));
}

TEST_F(MapInfoPoseTest, BadLineFailsAloneAndRegistersNothing)
{
  QtMessageCapture messages;
  EXPECT_EQ(1, read(QStringLiteral("GoalType \"Name=First\"")));
  // Neither a label nor a valid shape makes up for the missing name.
  EXPECT_EQ(2, read(QStringLiteral("GoalType \"Label=No name\" \"Shape=Cross\"")));
  EXPECT_EQ(2, read(QStringLiteral("GoalType \"Name=\"")));
  EXPECT_EQ(0, read(QStringLiteral("GoalType")));
  // The unterminated quote leaves the line without a usable name, so it ends in the same message
  // as the two goal lines above. That makes three messages; the bare keyword returns 0 and logs
  // none.
  EXPECT_EQ(2, read(QStringLiteral("DockType \"Desc=unterminated")));
  EXPECT_EQ(1, read(QStringLiteral("GoalType \"Name=Last\"")));

  EXPECT_EQ(3, messages.count(QStringLiteral(
                   "OvQMapInfoPose::processParams() cannot create pose type with no name")));
  EXPECT_NE(nullptr, mgr()->itemPrototype(QStringLiteral("First")));
  EXPECT_NE(nullptr, mgr()->itemPrototype(QStringLiteral("Last")));
  // Confirms that the label of the failed line was not taken as its type name.
  EXPECT_EQ(nullptr, mgr()->itemPrototype(QStringLiteral("No name")));
  EXPECT_EQ(QStringList({QStringLiteral("First"), QStringLiteral("Last")}),
            mgr()->subTypes(QStringLiteral("Goal")));
}

TEST_F(MapInfoPoseTest, ParserWithoutMapDataFailsItsLines)
{
  QtMessageCapture messages;
  // Made directly, because parser() would replace the null map with the fixture's.
  std::unique_ptr<OvQMapInfoPose> goal = makePoseParser(QStringLiteral("GoalType"), nullptr);
  EXPECT_EQ(2, processInfoLine(*goal, QStringLiteral("GoalType \"Name=Pick\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myMapData != NULL\"")));
}

TEST_F(MapInfoPoseTest, TypesSharingAShapeDrawWithTheirOwnColours)
{
  ASSERT_EQ(1, read(QStringLiteral("GoalType \"Name=Red\" \"Color0=0xff0000\" \"Shape=Cross\"")));
  ASSERT_EQ(1, read(QStringLiteral("GoalType \"Name=Blue\" \"Color0=0x0000ff\" \"Shape=Cross\"")));
  // The parser may go: the registrations keep their drawings.
  myParsers.clear();

  // Color0 differs while the second colour is the shared default. The third stays black because a
  // goal with a shape does not copy its first colour.
  EXPECT_EQ(QStringLiteral("ffff0000 ff00ffff ff000000"), typeColors(mgr(), QStringLiteral("Red")));
  EXPECT_EQ(QStringLiteral("ff0000ff ff00ffff ff000000"), typeColors(mgr(), QStringLiteral("Blue")));
  for (const QString &type : {QStringLiteral("Red"), QStringLiteral("Blue")})
  {
    OvQMapCoordItem *item = mgr()->itemPrototype(type);
    // Pointer equality shows that the shared shape did not leave one type drawing with the
    // preferences of the other.
    EXPECT_EQ(typePrefs(mgr(), type), item->realItem()->userPrefs()) << qPrintable(type);
    EXPECT_EQ(QStringLiteral("Cross"), drawnShape(mgr(), type));
  }
  EXPECT_NE(typePrefs(mgr(), QStringLiteral("Red")), typePrefs(mgr(), QStringLiteral("Blue")));
  // The map is the QObject parent of the preferences, so they live as long as the map and not as
  // long as the parser.
  EXPECT_EQ(myMap.get(), typePrefs(mgr(), QStringLiteral("Red"))->parent());
}

TEST_F(MapInfoPoseTest, TaskListsOfDocksAndLocationsAndTheClassesOfGoals)
{
  // Two ids and two labels match the count of 2. The leading blank separates the text from the
  // name it is appended to, and blanks inside an entry are kept, as in "First list".
  const QString lists = QStringLiteral(
      " \"TaskListCount=2\" \"TaskListIds=a|b\" \"TaskListLabels=First list|B\" "
      "\"TaskClasses=x|y\"");
  ASSERT_EQ(1, read(QStringLiteral("DockType \"Name=Charger\"") + lists));
  ASSERT_EQ(1, read(QStringLiteral("LocationType \"Name=Spot\"") + lists));
  ASSERT_EQ(1, read(QStringLiteral("GoalType \"Name=Pick\"") + lists));

  for (const QString &type : {QStringLiteral("Charger"), QStringLiteral("Spot")})
  {
    OvQCoordDataSubject *subject = mgr()->subjectPrototype(type);
    EXPECT_EQ(QStringList({QStringLiteral("a"), QStringLiteral("b")}), subject->taskListIds());
    EXPECT_EQ(QStringList({QStringLiteral("First list"), QStringLiteral("B")}),
              subject->taskListNames());
    EXPECT_EQ(QStringList({QStringLiteral("x"), QStringLiteral("y")}), subject->taskClasses());
  }
  // The task-list parameters follow the pose's own, so Heading comes before TaskListCount.
  EXPECT_EQ(QStringLiteral("DockType \"Name=Charger\" \"Label=Charger\" \"NameRequired=1\" "
                           "\"Heading=Required\" \"TaskListCount=2\" \"TaskListIds=a|b\" "
                           "\"TaskListLabels=First list|B\" \"TaskClasses=x|y\""),
            written(QStringLiteral("DockType"), QStringLiteral("Charger")));

  // A goal keeps its own two lists and takes only the classes; its line
  // never carries task lists.
  OvQCoordDataSubject *goal = mgr()->subjectPrototype(QStringLiteral("Pick"));
  // The two lists are the goal's own, so the ids a and b from the line must not show up here
  // although the line was accepted.
  EXPECT_EQ(QStringList({QStringLiteral("GoalBefore"), QStringLiteral("GoalAfter")}),
            goal->taskListIds());
  EXPECT_EQ(QStringList({QStringLiteral("x"), QStringLiteral("y")}), goal->taskClasses());
  EXPECT_EQ(QStringLiteral("GoalType \"Name=Pick\" \"Label=Pick\" \"NameRequired=1\" "
                           "\"Color2=0x008080\" \"TaskClasses=x|y\""),
            written(QStringLiteral("GoalType"), QStringLiteral("Pick")));
}

TEST_F(MapInfoPoseTest, TaskListsThatDoNotFitAreLeftOutButTheTypeIsRegistered)
{
  QtMessageCapture messages;
  // Two ids face only one label. The line still returns 1 because a mismatch rejects the settings,
  // not the type.
  ASSERT_EQ(1, read(QStringLiteral("DockType \"Name=Short\" \"TaskListCount=2\" "
                                   "\"TaskListIds=a|b\" \"TaskListLabels=A\" \"TaskClasses=x\"")));
  ASSERT_EQ(1, read(QStringLiteral("DockType \"Name=Negative\" \"TaskListCount=-1\" "
                                   "\"TaskClasses=x\"")));
  for (const QString &type : {QStringLiteral("Short"), QStringLiteral("Negative")})
  {
    OvQCoordDataSubject *subject = mgr()->subjectPrototype(type);
    ASSERT_NE(nullptr, subject) << qPrintable(type);
    EXPECT_EQ(0, subject->taskListCount());
    // The classes are dropped together with the lists, even though "TaskClasses=x" would be valid
    // on its own.
    EXPECT_TRUE(subject->taskClasses().isEmpty());
  }
  EXPECT_TRUE(messages.contains(QStringLiteral("does not match number of ids")));
  EXPECT_TRUE(messages.contains(QStringLiteral("has invalid task list count -1")));
}

TEST_F(MapInfoPoseTest, InactiveParserRegistersInactiveTypes)
{
  // Not taken from the cache, whose parsers are made with the default info name and should stay
  // active.
  std::unique_ptr<OvQMapInfoPose> goal =
      makePoseParser(QStringLiteral("GoalType"), myMap.get(), QStringLiteral("_MapInfo"));
  // Has to come before the line is processed, since the parser's flag is passed on when the type
  // is registered.
  goal->setActive(false);
  ASSERT_EQ(1, processInfoLine(*goal, QStringLiteral("GoalType \"Name=Old\"")));
  EXPECT_TRUE(mgr()->inactiveTypes().contains(QStringLiteral("Old")));
  EXPECT_FALSE(mgr()->registeredTypes().contains(QStringLiteral("Old")));
  EXPECT_FALSE(mgr()->isActive(QStringLiteral("Old")));
}

TEST_F(MapInfoPoseTest, FontParametersAreWrittenOnlyWhenTheyDifferFromTheDefaults)
{
  struct FontCase
  {
    const char *params;
    const char *writtenFont;
  };
  // The two font parameters are written as a pair or not at all. "FtFix=1" alone brings
  // "FtSize=300" along although 300 is the default, and "FtSize=600" brings "FtFix=0". A size of 0
  // leaves no trace in the written line, just like the defaults.
  const FontCase cases[] = {
      {"", ""},
      {" \"FtFix=0\" \"FtSize=300\"", ""},
      {" \"FtFix=1\"", " \"FtFix=1\" \"FtSize=300\""},
      {" \"FtFix=1\" \"FtSize=10\"", " \"FtFix=1\" \"FtSize=10\""},
      {" \"FtSize=600\"", " \"FtFix=0\" \"FtSize=600\""},
      {" \"FtSize=0\"", ""},
  };
  int index = 0;
  for (const FontCase &c : cases)
  {
    // Each case gets its own type, Font0 to Font5, so the cases can share one map without
    // replacing each other.
    const QString name = QStringLiteral("Font%1").arg(index++);
    const QString line =
        QStringLiteral("LocationType \"Name=%1\"").arg(name) + QLatin1String(c.params);
    ASSERT_EQ(1, read(line)) << c.params;
    EXPECT_EQ(QStringLiteral("LocationType \"Name=%1\" \"Label=%1\"").arg(name) +
                  QLatin1String(c.writtenFont),
              written(line, name))
        << c.params;
  }
}

TEST_F(MapInfoPoseTest, MapSavedWithoutScalableFontsKeepsTheFontsTheLinesAskedFor)
{
  // Here a scalable font becomes a fixed one of 12 points; the map must not
  // take that machine's fallback for everyone who reads it later.
  MapItemFontStatics::setScalable(false);
  // Read after the switch above, because the fallback is chosen when the type's preferences are
  // made.
  ASSERT_EQ(1, read(QStringLiteral("GoalType \"Name=Pick\"")));
  OvQMapItemUserPrefs *prefs = typePrefs(mgr(), QStringLiteral("Pick"));
  EXPECT_FALSE(prefs->isScalable());
  // The preferences really hold the fallback. If the writer took its values from them, the line
  // below would carry a fixed font of 12 points.
  EXPECT_EQ(12, prefs->getFont().pointSize());
  EXPECT_EQ(QStringLiteral("GoalType \"Name=Pick\" \"Label=Pick\" \"NameRequired=1\" "
                           "\"Color2=0x008080\""),
            written(QStringLiteral("GoalType"), QStringLiteral("Pick")));
}

TEST_F(MapInfoPoseTest, WritingWithoutTypeOrRegistrationWritesNothing)
{
  QtMessageCapture messages;
  OwnedLines lines;
  // The bare keyword is enough to get the parser; no line is read, so nothing is registered in
  // this test.
  OvQMapInfoPose *goal = parser(QStringLiteral("GoalType"));
  EXPECT_EQ(0, goal->addArgBuilder(lines.list(), QString()));
  // A type name that is not registered is a failure and returns 2, while a null name returns 0.
  // Neither appends a line.
  EXPECT_EQ(2, goal->addArgBuilder(lines.list(), QStringLiteral("Unknown")));
  EXPECT_EQ(0u, lines.size());

  // Without an item and a subject the kind adds nothing.
  OvArgumentBuilder builder(512, '\0');
  // Calls the kind's own step directly, with a valid builder and manager, so that only the missing
  // item and subject can trigger the message.
  goal->addTypeParams(&builder, QStringLiteral("Pick"), mgr(), nullptr, nullptr);
  EXPECT_EQ(0u, builder.getArgc());
  EXPECT_TRUE(messages.contains(
      QStringLiteral("ASSERT: \"(builder != NULL) && (item != NULL) && (subject != NULL)\"")));
}

} // namespace
