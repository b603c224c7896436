/*
 * Checks a map producer through a test subclass, first its registry of info-line parsers, which
 * are found by info name and keyword, then its life together with its map and map data. The
 * registry tests hand over parsers that count their own deletion in a map the producer does not
 * own, so ownership shows as exact numbers: a replaced, refused or cleared parser stands at 1, a
 * registered one at 0. A derived fixture repeats this for task list ids that equal built-in
 * RouteInfo keywords. The lifecycle tests compare captured Qt log lines, pointers and signal
 * arguments after creating, stopping, saving and destroying.
 */
#include "OvQOrvoMapProducer.h"

#include "OvQArgInfo.h"
#include "OvQMapData.h"
#include "OvQMapInfo.h"
#include "MapProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include "OvMapId.h"
#include "OvMapSimple.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

/// Counts how often each parser was deleted, by the label it was given.
using DeletionCounts = std::map<std::string, int>;

/// A parser that reads every line and notes its own deletion.
class CountingParser : public OvQArgInfo
{
public:
  // The base class takes the keyword before the info name, the reverse of the order here. Both are
  // strings, so a swap would still compile and would register the parser under a mirrored key.
  CountingParser(DeletionCounts &deletions, const std::string &label, const QString &infoName,
                 const QString &keyword)
    : OvQArgInfo(nullptr, keyword, infoName), myDeletions(deletions), myLabel(label)
  {
    // Looking the label up enters it with a count of 0. A comparison of the whole map can then
    // tell a parser that is still alive ("task", 0) from one that was never made.
    myDeletions[myLabel];
  }
  ~CountingParser() override { ++myDeletions[myLabel]; }

  bool processParams() override { return true; }

private:
  // Held by reference and written to in the destructor, so the counts must outlive the producer
  // that owns this parser.
  DeletionCounts &myDeletions;
  std::string myLabel;
};

/// A MapInfo parser of the goal kind that reads every line.
class GoalKindParser : public OvQMapInfo
{
public:
  // The keyword is fixed to GoalType and just the info name varies, so one parser for "MapInfo"
  // and one for "_MapInfo" can be registered side by side without replacing each other.
  explicit GoalKindParser(const QString &infoName)
    : OvQMapInfo(QStringLiteral("Goal"), nullptr, QStringLiteral("GoalType"), infoName)
  {
  }
  bool processParams() override { return true; }
};

class OvQOrvoMapProducerRegistryTest : public ::testing::Test
{
protected:
  // Returns a parser that nobody owns yet. It passes to the producer with addInfoParser() or
  // addTaskListParser(), after which the test may compare the pointer but not delete it. An empty
  // keyword makes the default parser of the info name.
  CountingParser *parser(const std::string &label, const char *infoName, const char *keyword)
  {
    return new CountingParser(myDeletions, label, QString::fromLatin1(infoName), QString::fromLatin1(keyword));
  }

  // Must stay declared before the producer: members are destroyed in reverse order, and the
  // producer's destructor still deletes parsers that write their counts here.
  DeletionCounts myDeletions;
  TestMapProducer myProducer;
};

// Info name and keyword together form the key. The second RouteInfo/Task parser pushes out the
// first, which is deleted during the call, while the same keyword under SchedInfo is another entry
// and stays.
TEST_F(OvQOrvoMapProducerRegistryTest, ParserRegisteredAgainUnderItsKeyReplacesAndDeletesTheFirst)
{
  CountingParser *first = parser("first", "RouteInfo", "Task");
  CountingParser *second = parser("second", "RouteInfo", "Task");
  CountingParser *otherInfo = parser("other info", "SchedInfo", "Task");
  myProducer.addInfoParser(first);
  myProducer.addInfoParser(otherInfo);
  myProducer.addInfoParser(second);

  EXPECT_EQ(myDeletions["first"], 1);
  EXPECT_EQ(myDeletions["second"], 0);
  EXPECT_EQ(myDeletions["other info"], 0);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Task")), second);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("SchedInfo"), QStringLiteral("Task")), otherInfo);
}

// Replacing an entry deletes the parser it held. When the new pointer is the old one, that
// deletion must not happen, or the registry would keep a pointer to a freed parser.
TEST_F(OvQOrvoMapProducerRegistryTest, TheSameParserRegisteredTwiceStaysAndIsFreedOnce)
{
  CountingParser *task = parser("task", "RouteInfo", "Task");
  myProducer.addInfoParser(task);
  myProducer.addInfoParser(task);

  EXPECT_EQ(myDeletions["task"], 0);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Task")), task);
  // A null info name clears the whole registry. A count of 1 here shows that the double
  // registration did not lead to a double deletion.
  myProducer.clearInfoParsers(QString());
  EXPECT_EQ(myDeletions["task"], 1);
}

// No parser with an empty keyword is registered here, so a keyword in the wrong case gives null
// instead of falling back to a default parser.
TEST_F(OvQOrvoMapProducerRegistryTest, KeywordsCompareByteByByte)
{
  CountingParser *task = parser("task", "RouteInfo", "Task");
  myProducer.addInfoParser(task);

  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Task")), task);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("task")), nullptr);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("routeinfo"), QStringLiteral("Task")), nullptr);
}

TEST_F(OvQOrvoMapProducerRegistryTest, RouteInfoFallsBackToItsDefaultParserAndSaysSo)
{
  CountingParser *route = parser("route", "RouteInfo", "Route");
  // The empty keyword makes this the parser that RouteInfo lookups end at when no other keyword
  // matches, as with "Door7" below.
  CountingParser *fallback = parser("default", "RouteInfo", "");
  CountingParser *schedule = parser("schedule", "SchedInfo", "Current");
  myProducer.addInfoParser(route);
  myProducer.addInfoParser(fallback);
  myProducer.addInfoParser(schedule);

  // Starts after the registrations, so that the messages searched below come from the lookups.
  QtMessageCapture capture;
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Route")), route);
  EXPECT_FALSE(capture.contains(QStringLiteral("returning default parser")));

  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Door7")), fallback);
  EXPECT_TRUE(capture.contains(
      QStringLiteral("OvQOrvoMapProducer::findInfoParser() returning default parser for RouteInfo Door7")));
  // The task builder search accepts the default parser as a match, so its own "could not find
  // builder" message must not appear.
  EXPECT_EQ(myProducer.findTaskBuilder(QStringLiteral("RouteInfo"), QStringLiteral("Door7")), fallback);
  EXPECT_FALSE(capture.contains(QStringLiteral("could not find builder")));

  // SchedInfo has no default parser: an unknown keyword finds nothing.
  capture.clear();
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("SchedInfo"), QStringLiteral("Door7")), nullptr);
  EXPECT_FALSE(capture.contains(QStringLiteral("returning default parser")));
  EXPECT_EQ(myProducer.findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Door7")), nullptr);
  EXPECT_TRUE(capture.contains(
      QStringLiteral("OvQOrvoMapProducer::findTaskBuilder(SchedInfo, Door7) could not find builder")));
}

TEST_F(OvQOrvoMapProducerRegistryTest, AnInfoNameNeverRegisteredFindsNothing)
{
  myProducer.addInfoParser(parser("task", "RouteInfo", "Task"));

  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("MetaInfo"), QStringLiteral("Scan")), nullptr);
  EXPECT_EQ(myProducer.findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Scan")), nullptr);
  // In a lookup a null info name is just a name that matches nothing, whereas clearInfoParsers()
  // takes it to mean all names.
  EXPECT_EQ(myProducer.findInfoParser(QString(), QString()), nullptr);
  // The lookups made no room for the name: a later clear of it finds
  // nothing to delete and the registered parser stays.
  myProducer.clearInfoParsers(QStringLiteral("MetaInfo"));
  EXPECT_EQ(myDeletions["task"], 0);
}

TEST_F(OvQOrvoMapProducerRegistryTest, ClearingOneInfoNameDeletesOnlyItsParsers)
{
  myProducer.addInfoParser(parser("task", "TaskInfo", "TaskDesc"));
  myProducer.addInfoParser(parser("arg", "TaskInfo", "ArgDesc"));
  CountingParser *route = parser("route", "RouteInfo", "Route");
  myProducer.addInfoParser(route);

  myProducer.clearInfoParsers(QStringLiteral("TaskInfo"));

  EXPECT_EQ(myDeletions["task"], 1);
  EXPECT_EQ(myDeletions["arg"], 1);
  EXPECT_EQ(myDeletions["route"], 0);
  // The lookup must give null here; a pointer left behind would refer to a deleted parser.
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("TaskInfo"), QStringLiteral("TaskDesc")), nullptr);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Route")), route);
}

TEST_F(OvQOrvoMapProducerRegistryTest, ClearingEverythingLeavesTheRegistryReadyForTheNextMap)
{
  myProducer.addInfoParser(parser("task", "TaskInfo", "TaskDesc"));
  myProducer.addInfoParser(parser("route", "RouteInfo", "Route"));
  myProducer.addInfoParser(parser("default", "RouteInfo", ""));

  // A null and an empty string both ask for a full clear. The second round meets a registry that
  // is already empty, so the counts of 1 checked after the loop also show that a repeated clear
  // deletes nothing twice.
  for (const QString &all : {QString(), QStringLiteral("")})
  {
    myProducer.clearInfoParsers(all);
    EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("TaskInfo"), QStringLiteral("TaskDesc")), nullptr);
    EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Route")), nullptr);
  }
  EXPECT_EQ(myDeletions, (DeletionCounts{{"task", 1}, {"route", 1}, {"default", 1}}));

  CountingParser *next = parser("next", "RouteInfo", "Route");
  myProducer.addInfoParser(next);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Route")), next);
  // The default parser went with the others, so the unknown keyword has nothing to fall back to
  // although RouteInfo has a parser again.
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Door7")), nullptr);
}

TEST_F(OvQOrvoMapProducerRegistryTest, TheProducerFreesEveryParserExactlyOnce)
{
  // Declared outside the block so that the counts can still be read after the producer's
  // destructor has run.
  DeletionCounts deletions;
  {
    TestMapProducer producer;
    producer.addInfoParser(new CountingParser(deletions, "replaced", "RouteInfo", "Task"));
    producer.addInfoParser(new CountingParser(deletions, "task", "RouteInfo", "Task"));
    producer.addInfoParser(new CountingParser(deletions, "default", "RouteInfo", ""));
    producer.addInfoParser(new CountingParser(deletions, "cleared", "MetaInfo", "Scan"));
    producer.clearInfoParsers(QStringLiteral("MetaInfo"));
    producer.addInfoParser(new CountingParser(deletions, "scan", "MetaInfo", "Scan"));
    producer.addInfoParser(new CountingParser(deletions, "params", "VivazInfo", "Params"));
    // Two parsers are gone while the producer lives: "replaced" gave way to the second Task parser
    // and "cleared" went with MetaInfo. "scan" was added under the same key after that clear, so
    // it must still stand at 0.
    EXPECT_EQ(deletions, (DeletionCounts{{"replaced", 1}, {"task", 0}, {"default", 0}, {"cleared", 1},
                                         {"scan", 0}, {"params", 0}}));
  }
  EXPECT_EQ(deletions, (DeletionCounts{{"replaced", 1}, {"task", 1}, {"default", 1}, {"cleared", 1},
                                       {"scan", 1}, {"params", 1}}));
}

TEST_F(OvQOrvoMapProducerRegistryTest, ANullParserIsRefusedWithTheAssertion)
{
  QtMessageCapture capture;
  myProducer.addInfoParser(nullptr);
  // The assertion is a logged message and does not end the program, so a caller that passes null
  // carries on after the call.
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"info != NULL\"")));
  EXPECT_EQ(myProducer.findInfoParser(QString(), QString()), nullptr);
}

TEST_F(OvQOrvoMapProducerRegistryTest, MapInfoParsersRegisteredForInactiveInfoRegisterInactiveTypes)
{
  auto *active = new GoalKindParser(QStringLiteral("MapInfo"));
  myProducer.addInfoParser(active);

  // The flag is read while a parser is being registered. The first MapInfo parser was added before
  // it was set and stays active, the second is added while it is set and becomes inactive, and the
  // RouteInfo parser is registered as usual.
  myProducer.setProcessingInactive(true);
  auto *inactive = new GoalKindParser(QStringLiteral("_MapInfo"));
  CountingParser *other = parser("other", "RouteInfo", "Route");
  myProducer.addInfoParser(inactive);
  myProducer.addInfoParser(other);
  myProducer.setProcessingInactive(false);

  EXPECT_TRUE(active->isActive());
  EXPECT_FALSE(inactive->isActive());
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("_MapInfo"), QStringLiteral("GoalType")), inactive);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Route")), other);
}

// A task list id comes from the map's own MapInfo lines; an id equal to a
// keyword of the producer's RouteInfo parsers must not take that keyword over,
// nor lose its own parser to the built-in one.
class OvQOrvoMapProducerReservedKeywordTest : public OvQOrvoMapProducerRegistryTest
{
};

TEST_F(OvQOrvoMapProducerReservedKeywordTest, TheBuiltInRouteInfoKeywordsAreReserved)
{
  // The empty keyword belongs to the list because it is the key of the default RouteInfo parser; a
  // task list id that took it would receive the lines of all unknown keywords.
  for (const char *keyword : {"Route", "EveryBefore", "EveryAfter", "Macro", "Task", "GoalTask", "MacroTask",
                              "_everyBefore", "_goalBefore", "_goto", "_goalAfter", "_everyAfter", ""})
    EXPECT_TRUE(OvQOrvoMapProducer::isReservedRouteInfoKeyword(QString::fromLatin1(keyword))) << keyword;
  EXPECT_TRUE(OvQOrvoMapProducer::isReservedRouteInfoKeyword(QString()));

  // Near misses of reserved words: another case, a blank before or after, a longer word and a bare
  // beginning. The comparison is exact, so a map may use them as task list ids.
  for (const char *keyword : {"Door", "macro", "ROUTE", "Route ", " Task", "_goto2", "Every", "Dock"})
    EXPECT_FALSE(OvQOrvoMapProducer::isReservedRouteInfoKeyword(QString::fromLatin1(keyword))) << keyword;
}

TEST_F(OvQOrvoMapProducerReservedKeywordTest, ATaskListIdNeverReplacesABuiltInParser)
{
  for (const char *keyword : {"Route", "EveryAfter", "Macro", "_goto", "_everyAfter"})
  {
    SCOPED_TRACE(keyword);
    // The counts last through the whole loop, so each round needs labels of its own.
    const std::string builtInLabel = std::string("built-in ") + keyword;
    const std::string idLabel = std::string("id ") + keyword;
    CountingParser *builtIn = parser(builtInLabel, "RouteInfo", keyword);
    myProducer.addInfoParser(builtIn);

    QtMessageCapture capture;
    // The producer takes the parser over even when it answers false: a refused parser is deleted
    // inside the call, as the count of 1 below shows, so the caller must not use or delete it
    // afterwards.
    EXPECT_FALSE(myProducer.addTaskListParser(parser(idLabel, "RouteInfo", keyword)));

    EXPECT_EQ(myDeletions[idLabel], 1);
    EXPECT_EQ(myDeletions[builtInLabel], 0);
    EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QString::fromLatin1(keyword)), builtIn);
    EXPECT_EQ(capture.messages(QtWarningMsg).size(), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("task list id \"%1\" is a reserved RouteInfo keyword")
                                     .arg(QString::fromLatin1(keyword))));
  }
}

TEST_F(OvQOrvoMapProducerReservedKeywordTest, ABuiltInParserRegisteredLaterNeverReplacesATaskListId)
{
  // The order of the map's registrations: the list headers, the task list
  // ids, then the task and goal attribute parsers.
  myProducer.addInfoParser(parser("Route", "RouteInfo", "Route"));
  // Refused although no Macro parser is registered yet, so the check goes by the reserved words
  // and not by what the registry holds. Were it accepted, the built-in Macro parser added below
  // would delete it as a replaced entry.
  EXPECT_FALSE(myProducer.addTaskListParser(parser("id Macro", "RouteInfo", "Macro")));
  CountingParser *doorList = parser("id Door", "RouteInfo", "Door");
  EXPECT_TRUE(myProducer.addTaskListParser(doorList));
  CountingParser *macro = parser("Macro", "RouteInfo", "Macro");
  myProducer.addInfoParser(macro);
  myProducer.addInfoParser(parser("Task", "RouteInfo", "Task"));
  myProducer.addInfoParser(parser("default", "RouteInfo", ""));

  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Door")), doorList);
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Macro")), macro);
  EXPECT_EQ(myDeletions, (DeletionCounts{{"Route", 0}, {"id Macro", 1}, {"id Door", 0}, {"Macro", 0},
                                         {"Task", 0}, {"default", 0}}));
}

TEST_F(OvQOrvoMapProducerReservedKeywordTest, TheReservedKeywordsBelongToRouteInfoOnly)
{
  // Here "Route" is an ordinary keyword, because the reserved words are checked together with the
  // info name.
  CountingParser *other = parser("sched route", "SchedInfo", "Route");
  EXPECT_TRUE(myProducer.addTaskListParser(other));
  EXPECT_EQ(myProducer.findInfoParser(QStringLiteral("SchedInfo"), QStringLiteral("Route")), other);

  QtMessageCapture capture;
  EXPECT_FALSE(myProducer.addTaskListParser(nullptr));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"info != NULL\"")));
}

class OvQOrvoMapProducerLifecycleTest : public ::testing::Test
{
};

TEST_F(OvQOrvoMapProducerLifecycleTest, LogLinesCarryTheSourceAndFileName)
{
  QtMessageCapture capture;
  {
    TestMapProducer producer(QStringLiteral("robot1"), QStringLiteral("shop.map"));
    EXPECT_TRUE(capture.contains(QStringLiteral("robot1:shop.map OvQOrvoMapProducer created")));
  }
  // These three lines must follow each other directly. The one about deleting the map is logged
  // even though this producer never created a map, unlike in createOrvoMap(), which logs a
  // deletion just when there is a map to delete.
  const QStringList expected = {QStringLiteral("robot1:shop.map OvQOrvoMapProducer destructor called"),
                                QStringLiteral("robot1:shop.map OvQOrvoMapProducer destructor about to delete Orvo map"),
                                QStringLiteral("robot1:shop.map OvQOrvoMapProducer destructor complete")};
  const QStringList messages = capture.messages(QtDebugMsg);
  const int first = messages.indexOf(expected[0]);
  ASSERT_GE(first, 0);
  EXPECT_EQ(messages.mid(first, 3), expected);

  capture.clear();
  { TestMapProducer unnamed{QString(), QString()}; }
  // With both names null nothing stands around the colon of the prefix. The list search compares
  // whole messages, so a stray blank or placeholder before the colon would fail here.
  EXPECT_TRUE(capture.messages(QtDebugMsg).contains(QStringLiteral(": OvQOrvoMapProducer created")));
}

TEST_F(OvQOrvoMapProducerLifecycleTest, EditableFlagIsKept)
{
  EXPECT_TRUE(TestMapProducer(QStringLiteral("a"), QStringLiteral("b"), true).isMapEditable());
  EXPECT_FALSE(TestMapProducer(QStringLiteral("a"), QStringLiteral("b"), false).isMapEditable());
}

TEST_F(OvQOrvoMapProducerLifecycleTest, CreateOrvoMapMakesANamedMapAndReplacesTheLast)
{
  TestMapProducer producer(QStringLiteral("robot1"), QStringLiteral("shop.map"));
  EXPECT_EQ(producer.orvoMap(), nullptr);

  QtMessageCapture capture;
  producer.createOrvoMap();
  ASSERT_NE(producer.orvoMap(), nullptr);
  EXPECT_FALSE(capture.contains(QStringLiteral("about to delete Orvo map")));
  EXPECT_TRUE(capture.contains(
      QStringLiteral("robot1:shop.map OvQOrvoMapProducer::createOrvoMap() about to create Orvo map")));
  OvMapId mapId;
  ASSERT_TRUE(producer.orvoMap()->getMapId(&mapId));
  EXPECT_STREQ(mapId.getSourceName(), "robot1");
  EXPECT_STREQ(mapId.getFileName(), "shop.map");

  producer.createOrvoMap();
  EXPECT_TRUE(capture.contains(
      QStringLiteral("robot1:shop.map OvQOrvoMapProducer::createOrvoMap() about to delete Orvo map")));
  // Comparing with the earlier pointer would prove nothing, since a new map may get the address of
  // the deleted one; the log line above is what shows the replacement.
  ASSERT_NE(producer.orvoMap(), nullptr);
}

TEST_F(OvQOrvoMapProducerLifecycleTest, StopProductionForgetsTheMapDataWithoutDeletingIt)
{
  // Lives on the stack, so a producer that deleted it in stopProduction() would break this test at
  // once.
  OvQMapData mapData(OvQMapId(QStringLiteral("Shop.map")));
  TestMapProducer producer;
  producer.bind(&mapData);
  EXPECT_EQ(producer.getMapData(), &mapData);

  QtMessageCapture capture;
  producer.stopProduction();
  EXPECT_EQ(producer.getMapData(), nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("robot1:shop.map OvQOrvoMapProducer stopProduction completed")));

  capture.clear();
  // A second stop is allowed: with no map data left it logs that and returns.
  producer.stopProduction();
  EXPECT_TRUE(capture.contains(QStringLiteral("robot1:shop.map OvQOrvoMapProducer stopProduction null map data")));
  // The map data is still usable: its lock is free again.
  mapData.lock("test");
  mapData.unlock("test");
}

TEST_F(OvQOrvoMapProducerLifecycleTest, TheMapDataPointerClearsItselfWhenTheMapDataGoes)
{
  TestMapProducer producer;
  auto *mapData = new OvQMapData(OvQMapId(QStringLiteral("Shop.map")));
  producer.bind(mapData);
  // The producer is not told about this. Its pointer has to turn null by itself, or getMapData()
  // would return a dangling address.
  delete mapData;
  EXPECT_EQ(producer.getMapData(), nullptr);
}

TEST_F(OvQOrvoMapProducerLifecycleTest, ASaveThatCannotBeWrittenIsReportedAsFailed)
{
  TestMapProducer producer;
  // Declared after the producer it is given, so it is destroyed first and does not outlive it.
  OvQMapData mapData(OvQMapId(QStringLiteral("Shop.map")), &producer);
  producer.bind(&mapData);
  QSignalSpy saved(&mapData, &OvQMapData::saveComplete);

  mapData.saveAs(QStringLiteral("/nonexistent-folder/copy.map"), QStringLiteral("robot1"), QStringLiteral("copy.map"));

  // The result is delivered by signal, so events are processed until it arrives. The assertion
  // guards the reads of the first emission below.
  ASSERT_TRUE(processEventsUntil([&] { return saved.count() > 0; }));
  // The first argument is the success flag and the second the error text, which must not be empty
  // when the save failed.
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  EXPECT_FALSE(saved.at(0).at(1).toString().isEmpty());
}

} // namespace
