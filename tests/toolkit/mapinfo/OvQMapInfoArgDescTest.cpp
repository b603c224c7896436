// The MapInfo "ArgDesc" lines, which give every object of a map object type a
// typed parameter, and the "FeedbackType" lines, read into and written back
// from a real map data's prototype manager.
#include "MapInfoTestSupport.h"
#include "SpotTypeInfo.h"

#include "OvConfigArg.h"
#include "OvQMapData.h"
#include "OvQMapInfoArgDesc.h"
#include "OvQMapInfoFeedbackType.h"
#include "OvQMapInfoGoal.h"
#include "OvQMapInfoLocation.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

/// The parameters of a subject, one "name:type:value:min:max:priority:desc:display"
/// text each, for comparing two types.
QStringList describeParams(OvQCoordDataSubject *subject)
{
  QStringList result;
  // A null subject and a subject without a parameter list both give an empty result, so callers
  // need no check of their own.
  const std::list<OvConfigArg> *params = subject != nullptr ? subject->params() : nullptr;
  if (params == nullptr)
    return result;
  for (const OvConfigArg &param : *params)
  {
    QString value;
    QString bounds;
    switch (param.getType())
    {
      // Only the two number types fill in bounds. For the others the bounds stay empty and take a
      // single field, so a bool reads "name:type:false::priority:desc:display".
      case OvConfigArg::INT:
        value = QString::number(param.getInt());
        bounds = QStringLiteral("%1:%2").arg(param.getMinInt()).arg(param.getMaxInt());
        break;
      case OvConfigArg::DOUBLE:
        value = QString::number(param.getDouble());
        bounds = QStringLiteral("%1:%2").arg(param.getMinDouble()).arg(param.getMaxDouble());
        break;
      case OvConfigArg::STRING:
        // Keeps a null string distinguishable from an empty one in the comparison.
        value = QLatin1String(param.getString() != nullptr ? param.getString() : "(null)");
        break;
      case OvConfigArg::BOOL:
        value = param.getBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
      default:
        value = QStringLiteral("?");
    }
    result << QStringLiteral("%1:%2:%3:%4:%5:%6:%7")
                  .arg(QLatin1String(param.getName()))
                  .arg(static_cast<int>(param.getType()))
                  .arg(value, bounds)
                  .arg(param.getConfigPriority())
                  .arg(QLatin1String(param.getDescription()),
                       QLatin1String(param.getDisplayHint()));
  }
  return result;
}

/// A map data with a location type "Door" that needs no names, a goal type
/// "Pickup" and a spot type "Mark", and the MapInfo parsers of a map load.
class OvQMapInfoArgDescTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Called on the class and not on a map, so what it clears is not tied to one map data. It runs
    // before the types are declared, so that each test starts from the same state.
    OvQMapInfo::clearTypes();
    myMap = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("arg desc")));
    myArgDesc = std::make_unique<OvQMapInfoArgDesc>(myMap.get(), QStringLiteral("ArgDesc"),
                                                    QStringLiteral("MapInfo"));
    myLocation = std::make_unique<OvQMapInfoLocation>(myMap.get(), QStringLiteral("LocationType"),
                                                      QStringLiteral("MapInfo"));
    myGoal = std::make_unique<OvQMapInfoGoal>(myMap.get(), QStringLiteral("GoalType"),
                                              QStringLiteral("MapInfo"));
    // Both types must exist before an ArgDesc line can name them as its parent. "NameRequired=0"
    // matters to the naming tests, which need a type that starts without names. A result of 1
    // means the line was taken, 2 that it failed.
    ASSERT_EQ(1, processInfoLine(*myLocation, QStringLiteral(
                                                  "LocationType \"Name=Door\" \"Label=Door way\" "
                                                  "\"NameRequired=0\"")));
    ASSERT_EQ(1, processInfoLine(*myGoal, QStringLiteral("GoalType \"Name=Pickup\"")));
  }

  void TearDown() override
  {
    // The parsers were given a plain pointer to the map data, so they go before it.
    myArgDesc.reset();
    myLocation.reset();
    myGoal.reset();
    myMap.reset();
    flushDeferredDeletes();
  }

  OvQMapPrototypeMgr *mgr() { return myMap->getPrototypeMgr(); }
  // Gives the map's own prototype and not a copy: a parameter added through this pointer changes
  // the type that the parsers and writers work on.
  OvQCoordDataSubject *prototype(const char *type)
  {
    return mgr()->subjectPrototype(QLatin1String(type));
  }
  int read(const QString &line) { return processInfoLine(*myArgDesc, line); }

  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<OvQMapInfoArgDesc> myArgDesc;
  std::unique_ptr<OvQMapInfoLocation> myLocation;
  std::unique_ptr<OvQMapInfoGoal> myGoal;
};

TEST_F(OvQMapInfoArgDescTest, ParameterIsAddedToTheTypeAndEveryObjectMadeFromIt)
{
  ASSERT_EQ(1, read(QStringLiteral("ArgDesc \"Name=Width\" \"Parent=Pickup\" \"Type=int\" "
                                   "\"Priority=Important\" \"Desc=Opening in mm\" \"Value=900\" "
                                   "\"Min=0\"")));
  // "Important" is stored as priority 0. The line sets Min but no Max, so the upper bound stays at
  // the largest int, 2147483647, and the missing display hint leaves the text ending in a colon.
  EXPECT_EQ(QStringList{QStringLiteral("Width:1:900:0:2147483647:0:Opening in mm:")},
            describeParams(prototype("Pickup")));

  // The clone belongs to the caller. It must carry the parameter along, since objects of a type
  // are made from its prototype.
  std::unique_ptr<OvQCoordDataSubject> object(prototype("Pickup")->clone());
  EXPECT_EQ(describeParams(prototype("Pickup")), describeParams(object.get()));
}

TEST_F(OvQMapInfoArgDescTest, TypeWithoutNamesIsMadeToRequireThemWithADefaultName)
{
  // Checked first, so that the flag and the name seen below can only come from the ArgDesc line.
  ASSERT_FALSE(prototype("Door")->objectFlag());
  ASSERT_TRUE(prototype("Door")->name().isEmpty());

  QtMessageCapture capture;
  ASSERT_EQ(1, read(QStringLiteral("ArgDesc \"Name=Locked\" \"Parent=Door\" \"Type=bool\" "
                                   "\"Priority=Normal\" \"Value=false\"")));
  EXPECT_TRUE(prototype("Door")->objectFlag());
  // The default name is built from the label "Door way", not from the type name "Door".
  EXPECT_EQ(QStringLiteral("New Door way"), prototype("Door")->name());
  EXPECT_TRUE(capture.contains(QStringLiteral(
      "OvQMapInfoArgDesc::processParams() map object type Door has args but name is not "
      "required, overriding")));

  // Goals always need names: their default name stays.
  const QString goalName = prototype("Pickup")->name();
  // Drops the warning about Door, which would otherwise make the last check fail.
  capture.clear();
  ASSERT_EQ(1, read(QStringLiteral("ArgDesc \"Name=Speed\" \"Parent=Pickup\" \"Type=double\" "
                                   "\"Priority=Detailed\" \"Value=250\"")));
  EXPECT_EQ(goalName, prototype("Pickup")->name());
  EXPECT_FALSE(capture.contains(QStringLiteral("overriding")));
}

// The rule follows from whether the type has parameters, not from whether the current line
// succeeds. The first line fails because priority names are case-sensitive and "normal" is not
// "Normal"; Door has no parameters at that point and stays unnamed.
TEST_F(OvQMapInfoArgDescTest, TheNameRuleHoldsForATypeWithParametersEvenWhenALineFails)
{
  // A failing first line adds nothing, so the type keeps its rule.
  EXPECT_EQ(2, read(QStringLiteral("ArgDesc \"Name=Locked\" \"Parent=Door\" \"Type=bool\" "
                                   "\"Priority=normal\" \"Value=false\"")));
  EXPECT_FALSE(prototype("Door")->objectFlag());

  // A type that got parameters some other way still becomes named.
  prototype("Door")->addParam(OvConfigArg("Locked", false, "is it locked"));
  // "colour" is not a known type, so the line fails, yet Door now holds a parameter and must come
  // out named.
  EXPECT_EQ(2, read(QStringLiteral("ArgDesc \"Name=Code\" \"Parent=Door\" \"Type=colour\" "
                                   "\"Priority=Normal\"")));
  EXPECT_TRUE(prototype("Door")->objectFlag());
  // Just the parameter added by hand: the failed "Code" line may not leave a half-made one behind.
  EXPECT_EQ(1u, prototype("Door")->params()->size());
}

struct FailingLineCase
{
  const char *line;
  // Text looked for in the log, enough to tell one cause of failure from another.
  const char *message;
};

TEST_F(OvQMapInfoArgDescTest, LinesThatCannotBeAddedFailAloneWithTheirMessage)
{
  // One thing is wrong in each line, so the message can be tied to its cause. A missing parent and
  // an empty one count as the same mistake, while a parent that is named but not declared is
  // caught by an assertion, which logs and lets the read return 2.
  const FailingLineCase cases[] = {
      {"ArgDesc \"Name=Width\" \"Type=int\" \"Priority=Normal\"",
       "OvQMapInfoArgDesc::processParams() cannot add arg with no parent"},
      {"ArgDesc \"Name=Width\" \"Parent=\" \"Type=int\" \"Priority=Normal\"",
       "OvQMapInfoArgDesc::processParams() cannot add arg with no parent"},
      {"ArgDesc \"Name=Width\" \"Parent=Gate\" \"Type=int\" \"Priority=Normal\"",
       "ASSERT: \"prototype != NULL\""},
      {"ArgDesc \"Parent=Pickup\" \"Type=int\" \"Priority=Normal\"", "with no name"},
      {"ArgDesc \"Name=Width\" \"Parent=Pickup\" \"Type=integer\" \"Priority=Normal\"",
       "invalid type = integer"},
      {"ArgDesc \"Name=Width\" \"Parent=Pickup\" \"Type=int\"", "invalid priority"},
  };
  for (const FailingLineCase &c : cases)
  {
    // A fresh capture per case, so a message logged by an earlier line cannot satisfy a later one.
    QtMessageCapture capture;
    EXPECT_EQ(2, read(QLatin1String(c.line))) << c.line;
    EXPECT_TRUE(capture.contains(QLatin1String(c.message))) << c.line;
  }
  // Most of the failing lines name Pickup as their parent, so a parameter added before its line
  // was rejected would show here.
  EXPECT_TRUE(describeParams(prototype("Pickup")).isEmpty());

  // The next good line is read as if nothing had happened.
  EXPECT_EQ(1, read(QStringLiteral("ArgDesc \"Name=Width\" \"Parent=Pickup\" \"Type=int\" "
                                   "\"Priority=Normal\"")));
  EXPECT_EQ(1, describeParams(prototype("Pickup")).size());
}

TEST_F(OvQMapInfoArgDescTest, LineBeforeItsParentTypeFailsAndTheParentIsThenUsable)
{
  // The very same line is read twice. Only the declaration of "Shelf" in between differs, so the
  // first failure may not be remembered against the type or the parameter.
  const QString line = QStringLiteral(
      "ArgDesc \"Name=Level\" \"Parent=Shelf\" \"Type=int\" \"Priority=Normal\"");
  EXPECT_EQ(2, read(line));
  ASSERT_EQ(1, processInfoLine(*myLocation, QStringLiteral("LocationType \"Name=Shelf\"")));
  EXPECT_EQ(1, read(line));
  EXPECT_EQ(1, describeParams(prototype("Shelf")).size());
}

TEST_F(OvQMapInfoArgDescTest, WithoutMapDataALineFailsAndNothingIsWritten)
{
  // Without map data there is no prototype manager to look in, so both directions must give up
  // early.
  OvQMapInfoArgDesc withoutMap(nullptr, QStringLiteral("ArgDesc"), QStringLiteral("MapInfo"));
  QtMessageCapture capture;
  EXPECT_EQ(2, processInfoLine(withoutMap, QStringLiteral("ArgDesc \"Name=Width\" "
                                                          "\"Parent=Pickup\" \"Type=int\" "
                                                          "\"Priority=Normal\"")));
  OwnedLines lines;
  EXPECT_EQ(2, withoutMap.addArgBuilder(lines.list(), QStringLiteral("Pickup")));
  // One assertion comes from reading and one from writing.
  EXPECT_EQ(2, capture.count(QStringLiteral("ASSERT: \"mapData() != NULL\"")));
  EXPECT_EQ(0u, lines.size());
}

TEST_F(OvQMapInfoArgDescTest, ParametersAreWrittenInListOrderAndReadBackTheSame)
{
  // These are spelled exactly as the writer spells them, because they are compared as text further
  // down: keys in a fixed order, "Desc" present even when empty, bounds and display hint only
  // where they were set. The names are not in alphabetical order, so a writer that sorted them
  // would fail.
  const QStringList written = {
      QStringLiteral("ArgDesc \"Name=Width\" \"Parent=Door\" \"Type=int\" \"Priority=Important\" "
                     "\"Desc=Opening in mm\" \"Value=900\" \"Min=0\" \"Max=2000\""),
      QStringLiteral("ArgDesc \"Name=Label\" \"Parent=Door\" \"Type=string\" \"Priority=Normal\" "
                     "\"Desc=\" \"Value=Front entrance\" \"Display=Front|Back\""),
      QStringLiteral("ArgDesc \"Name=Speed\" \"Parent=Door\" \"Type=double\" \"Priority=Detailed\" "
                     "\"Desc=Drive speed\" \"Value=0.25\""),
      QStringLiteral("ArgDesc \"Name=Locked\" \"Parent=Door\" \"Type=bool\" \"Priority=Normal\" "
                     "\"Desc=\" \"Value=true\""),
  };
  for (const QString &line : written)
    ASSERT_EQ(1, read(line)) << qPrintable(line);

  OwnedLines lines;
  ASSERT_EQ(1, myArgDesc->addArgBuilder(lines.list(), QStringLiteral("Door")));
  // Stops the test on a wrong count, since the loop below takes a line for every index.
  ASSERT_EQ(static_cast<size_t>(written.size()), lines.size());
  for (int i = 0; i < written.size(); ++i)
    EXPECT_EQ(written[i].toStdString(), lines.text(static_cast<size_t>(i)));

  // A second map that declares the same type reads the lines into the same
  // parameters, and its objects need names too.
  OvQMapInfo::clearTypes();
  // Declared before its two parsers, so it is destroyed after them.
  OvQMapData other(OvQMapId(QStringLiteral("read back")));
  OvQMapInfoLocation otherLocation(&other, QStringLiteral("LocationType"), QStringLiteral("MapInfo"));
  OvQMapInfoArgDesc otherArgDesc(&other, QStringLiteral("ArgDesc"), QStringLiteral("MapInfo"));
  OwnedLines typeLines;
  // The type line has to be written and read first: an ArgDesc line whose parent is not yet
  // declared fails.
  ASSERT_EQ(1, myLocation->addArgBuilder(typeLines.list(), QStringLiteral("Door")));
  ASSERT_EQ(1, processInfoLine(otherLocation, QString::fromStdString(typeLines.text(0))));
  for (size_t i = 0; i < lines.size(); ++i)
    ASSERT_EQ(1, processInfoLine(otherArgDesc, QString::fromStdString(lines.text(i))));
  OvQCoordDataSubject *copy = other.getPrototypeMgr()->subjectPrototype(QStringLiteral("Door"));
  ASSERT_NE(nullptr, copy);
  // Compares type, value, bounds, priority, description and display hint, which covers more than
  // the text of the lines alone.
  EXPECT_EQ(describeParams(prototype("Door")), describeParams(copy));
  EXPECT_TRUE(copy->objectFlag());
}

TEST_F(OvQMapInfoArgDescTest, WritingStopsAtAParameterThatCannotBeDescribed)
{
  OvConfigArg first("First", 1, "", INT_MIN, INT_MAX);
  first.setConfigPriority(1);
  OvConfigArg hidden("Hidden", 2, "", INT_MIN, INT_MAX);
  // The writer has no name for priority 3, so it cannot describe this parameter. The ones before
  // and after it use 1, which is written as "Normal".
  hidden.setConfigPriority(3);
  OvConfigArg last("Last", 3, "", INT_MIN, INT_MAX);
  last.setConfigPriority(1);
  prototype("Pickup")->addParam(first);
  prototype("Pickup")->addParam(hidden);
  prototype("Pickup")->addParam(last);

  OwnedLines lines;
  // Writing stops at "Hidden" and returns 2, but the line for "First" stays in the list. "Last" is
  // not written although nothing is wrong with it, so a caller that gets 2 may be left holding
  // part of the type.
  EXPECT_EQ(2, myArgDesc->addArgBuilder(lines.list(), QStringLiteral("Pickup")));
  ASSERT_EQ(1u, lines.size());
  // Bounds that span the whole int range count as not set, hence no "Min" or "Max".
  EXPECT_EQ("ArgDesc \"Name=First\" \"Parent=Pickup\" \"Type=int\" \"Priority=Normal\" \"Desc=\" "
            "\"Value=1\"",
            lines.text(0));
}

TEST_F(OvQMapInfoArgDescTest, TypeWithoutParametersWritesNothingAndUnknownTypeFails)
{
  OwnedLines lines;
  // Having nothing to write is a success; only a type that does not exist is a failure. Both leave
  // the list empty, so the result is the only way to tell them apart.
  EXPECT_EQ(1, myArgDesc->addArgBuilder(lines.list(), QStringLiteral("Pickup")));
  QtMessageCapture capture;
  EXPECT_EQ(2, myArgDesc->addArgBuilder(lines.list(), QStringLiteral("Gate")));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"prototype != NULL\"")));
  EXPECT_EQ(0u, lines.size());
}

// ---- feedback types ---------------------------------------------------------------------

class OvQMapInfoFeedbackTypeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myMap = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("feedback")));
    myParser = std::make_unique<OvQMapInfoFeedbackType>(
        myMap.get(), QStringLiteral("FeedbackType"), QStringLiteral("MapInfo"));
  }

  void TearDown() override
  {
    // The parser was given a plain pointer to the map data and has to go first.
    myParser.reset();
    myMap.reset();
    flushDeferredDeletes();
  }

  int read(const QString &line) { return processInfoLine(*myParser, line); }

  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<OvQMapInfoFeedbackType> myParser;
};

TEST_F(OvQMapInfoFeedbackTypeTest, EachLineIsRegisteredOnceAsItsWholeText)
{
  // Reading a line again still succeeds, but adds no second entry: four good reads leave three
  // registered types.
  EXPECT_EQ(1, read(QStringLiteral("FeedbackType \"Name=Bump\" \"Label=Bumper hit\"")));
  EXPECT_EQ(1, read(QStringLiteral("FeedbackType \"Name=Bump\" \"Label=Bumper hit\"")));
  // The words are not read as parameters: malformed ones are kept as they are.
  EXPECT_EQ(1, read(QStringLiteral("FeedbackType =x plain \"Name=Arrived")));
  EXPECT_EQ(1, read(QStringLiteral("FeedbackType")));

  // The entries stand in the order they were first read; sorting is left to the writer. The extra
  // parentheses keep the macro from taking the commas inside the braces as its own.
  EXPECT_EQ((QStringList{QStringLiteral("FeedbackType \"Name=Bump\" \"Label=Bumper hit\""),
                         QStringLiteral("FeedbackType =x plain \"Name=Arrived"),
                         QStringLiteral("FeedbackType")}),
            myMap->getPrototypeMgr()->registeredFeedbackTypes());
}

TEST_F(OvQMapInfoFeedbackTypeTest, TypesAreWrittenSortedAndReadBackTheSame)
{
  // Given out of order on purpose: Lost, Arrived, Bump must come out as Arrived, Bump, Lost, which
  // is why the indices below run 1, 2, 0.
  const QStringList lines = {
      QStringLiteral("FeedbackType \"Name=Lost\""),
      QStringLiteral("FeedbackType \"Name=Arrived\" \"Desc=At the goal\""),
      QStringLiteral("FeedbackType \"Name=Bump\""),
  };
  for (const QString &line : lines)
    ASSERT_EQ(1, read(line));

  OwnedLines written;
  ASSERT_EQ(1, myParser->addArgBuilder(written.list()));
  ASSERT_EQ(3u, written.size());
  EXPECT_EQ(lines[1].toStdString(), written.text(0));
  EXPECT_EQ(lines[2].toStdString(), written.text(1));
  EXPECT_EQ(lines[0].toStdString(), written.text(2));

  OvQMapData other(OvQMapId(QStringLiteral("read back")));
  OvQMapInfoFeedbackType otherParser(&other, QStringLiteral("FeedbackType"),
                                     QStringLiteral("MapInfo"));
  for (size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(1, processInfoLine(otherParser, QString::fromStdString(written.text(i))));
  // Writing from the second map must repeat the same lines in the same order, so a map that is
  // written and read again does not change.
  OwnedLines again;
  ASSERT_EQ(1, otherParser.addArgBuilder(again.list()));
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(written.text(i), again.text(i));
}

TEST_F(OvQMapInfoFeedbackTypeTest, TypesRegisteredTwiceElsewhereAreWrittenOnce)
{
  // Registered directly with the manager and not through the parser, so the writer itself has to
  // drop the repeat: B, A, B is written as A, B.
  myMap->getPrototypeMgr()->registerFeedbackType(QStringLiteral("FeedbackType \"Name=B\""));
  myMap->getPrototypeMgr()->registerFeedbackType(QStringLiteral("FeedbackType \"Name=A\""));
  myMap->getPrototypeMgr()->registerFeedbackType(QStringLiteral("FeedbackType \"Name=B\""));
  OwnedLines written;
  ASSERT_EQ(1, myParser->addArgBuilder(written.list()));
  ASSERT_EQ(2u, written.size());
  EXPECT_EQ("FeedbackType \"Name=A\"", written.text(0));
  EXPECT_EQ("FeedbackType \"Name=B\"", written.text(1));
}

TEST_F(OvQMapInfoFeedbackTypeTest, WithoutMapDataOrLineNothingIsRegisteredOrWritten)
{
  QtMessageCapture capture;
  // A missing line is turned down before anything is read from it. The same assertion covers a
  // missing map data, which the second parser below runs into.
  EXPECT_EQ(2, myParser->process(nullptr));
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"(mapData() != NULL) && (arg != NULL)\"")));

  OvQMapInfoFeedbackType withoutMap(nullptr, QStringLiteral("FeedbackType"),
                                    QStringLiteral("MapInfo"));
  EXPECT_EQ(2, processInfoLine(withoutMap, QStringLiteral("FeedbackType \"Name=Bump\"")));
  OwnedLines written;
  EXPECT_EQ(2, withoutMap.addArgBuilder(written.list()));
  EXPECT_EQ(0u, written.size());
  // The map of the fixture must stay untouched, both by the null line and by the parser that was
  // given no map.
  EXPECT_TRUE(myMap->getPrototypeMgr()->registeredFeedbackTypes().isEmpty());
  EXPECT_FALSE(withoutMap.processParams());
}

} // namespace
