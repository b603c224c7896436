// The environment is one object per process: these tests use map ids named
// after the test and fresh robot ids, and take every robot off its map and
// every map data out of the registry again at the end.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQMapId.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <string>
#include <thread>
#include <vector>

namespace {

// Takes map data objects of the shared environment through their life: made under an id, tied to
// robots, renamed, and deleted on request or when the last robot leaves. The fixture's helpers
// note each robot, toolkit and map data they make, so that TearDown can undo them in the one
// environment that later tests use too. Deletion comes in two stages, a posted event that
// announces it and empties the registry entry, then Qt's deferred deletion of the object. The
// tests deliver these events by hand to look at the state before, between and after the stages.
class EnvMapDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myEnv = OvQEnv::getIt();
    ASSERT_NE(myEnv, nullptr);
    // The switch lives in the shared environment and several tests turn it on, so its value is
    // noted here and put back as the last step of TearDown.
    myWasDeleteOrphan = myEnv->isDeleteOrphanMapData();
  }

  // Undoes the test in order: robots leave their maps first, then toolkits go, then the map data
  // that is still registered.
  void TearDown() override
  {
    // A robot on the map of the null id has a null getMapId() but does have map data, so both are
    // asked. A robot with neither is skipped, since clearing it would only log.
    for (int robotId : myRobotIds)
      if (!myEnv->getMapId(robotId).isNull() || myEnv->getMapData(robotId) != nullptr)
        myEnv->clearRobotMap(robotId);
    for (TestRobotToolkit *toolkit : myToolkits)
    {
      // A test may have removed the toolkit itself, so it is removed only if the environment still
      // knows it. Removal does not delete the object; the fixture owns it and does that here.
      if (myEnv->getToolkit(toolkit->robotId()) == toolkit)
        myEnv->removeToolkit(toolkit->robotId());
      delete toolkit;
    }
    // The QPointer is null if the object died during the test. The registry is compared as well,
    // because an object can be off the registry and still wait for its deferred deletion. Asking
    // the object for its id finds it under its present name after a rename.
    for (const QPointer<OvQMapData> &mapData : myMapData)
      if (!mapData.isNull() && myEnv->getMapData(mapData->mapId()) == mapData)
        myEnv->deleteMapData(mapData->mapId());
    // The deletions are carried out here, so that none is left in the queue to run in the middle
    // of the next test.
    for (const QPointer<OvQMapData> &mapData : myMapData)
      EXPECT_TRUE(waitDeleted(mapData));
    myEnv->setDeleteOrphanMapData(myWasDeleteOrphan);
  }

  /// A map id of this test's own.
  static OvQMapId mapId(const char *stem)
  {
    // In RenamedMapTakesItsRobotsAlong the stem "before" gives
    // "RenamedMapTakesItsRobotsAlong-before.map". The same stem in the same test gives an equal id
    // each time.
    return OvQMapId(QString::fromLatin1("%1-%2.map")
                        .arg(::testing::UnitTest::GetInstance()->current_test_info()->name())
                        .arg(QString::fromLatin1(stem)));
  }

  // Creates map data through the environment and notes it for TearDown. The id should be a new
  // one: for an id in use createMapData() reports an assertion and hands back the first object.
  OvQMapData *createMap(const OvQMapId &id)
  {
    OvQMapData *mapData = myEnv->createMapData(id, nullptr);
    myMapData.push_back(mapData);
    return mapData;
  }

  /// A robot id never handed out before, without a toolkit.
  int newRobot()
  {
    int robotId = myEnv->getNextRobotId();
    myRobotIds.push_back(robotId);
    return robotId;
  }

  // Makes a toolkit with a fresh robot id and registers it. The name is what the environment's log
  // lines show for this robot, so tests that read the log pick it with care.
  TestRobotToolkit *newToolkit(const QString &name)
  {
    TestRobotToolkit *toolkit = new TestRobotToolkit(newRobot(), name);
    myToolkits.push_back(toolkit);
    EXPECT_TRUE(myEnv->addToolkit(toolkit));
    return toolkit;
  }

  /// Runs the event loop until the map data is gone, deferred deletion
  /// included; whether it went.
  static bool waitDeleted(const QPointer<OvQMapData> &mapData)
  {
    // Processing events alone does not carry out deferred deletions here, so each round sends them
    // by type. The pointer is captured by reference, otherwise the round would look at a copy made
    // at the start.
    return processEventsUntil([&mapData] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return mapData.isNull();
    });
  }

  /// Delivers posted events, but not deferred deletions.
  static void deliverPostedEvents() { QCoreApplication::sendPostedEvents(); }

  OvQEnv *myEnv = nullptr;
  bool myWasDeleteOrphan = false;
  std::vector<int> myRobotIds;
  // Owned here as plain pointers; they stay usable after removeToolkit() until TearDown deletes
  // them.
  std::vector<TestRobotToolkit *> myToolkits;
  // Watched, not owned: an entry turns null by itself when the environment deletes the object.
  std::vector<QPointer<OvQMapData>> myMapData;
};

// The parameter is the value given to setDeleteOrphanMapData().
class EnvMapDataOrphanTest : public EnvMapDataTest, public ::testing::WithParamInterface<bool>
{
};

/// A map without a name: the null id (true) or an id of the empty text
/// (false). Each case also makes the other kind, which must stay untouched.
class EnvMapDataUnnamedTest : public EnvMapDataTest, public ::testing::WithParamInterface<bool>
{
protected:
  // Unnamed ids cannot carry the name of a test, so every test that uses them shares the same two
  // and depends on earlier ones having cleaned up.
  static OvQMapId unnamedId(bool isNull) { return isNull ? OvQMapId() : OvQMapId(QStringLiteral("")); }
  OvQMapId testedId() const { return unnamedId(GetParam()); }
  OvQMapId otherId() const { return unnamedId(!GetParam()); }
};

} // namespace

// Lets two robots leave one map in turn. The first departure must change nothing for the map; the
// second leads to its deletion only when the switch is on.
TEST_P(EnvMapDataOrphanTest, TwoRobotsShareOneMapUntilTheLastLeaves)
{
  const bool isDeleteOrphan = GetParam();
  myEnv->setDeleteOrphanMapData(isDeleteOrphan);
  const OvQMapId id = mapId("shared");
  OvQMapData *mapData = createMap(id);
  ASSERT_NE(mapData, nullptr);
  QPointer<OvQMapData> watch(mapData);
  EXPECT_EQ(mapData->mapId(), id);

  int first = newRobot();
  int second = newRobot();
  myEnv->setRobotMap(first, id);
  myEnv->setRobotMap(second, id);
  EXPECT_EQ(myEnv->getMapId(first), id);
  EXPECT_EQ(myEnv->getMapData(first), mapData);
  EXPECT_EQ(myEnv->getMapData(second), mapData);
  EXPECT_EQ(mapData->robotIds(), QList<int>({first, second}));

  // Starts counting before the first robot leaves, so a deletion announced one robot too early
  // shows up as a count of 1.
  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);
  myEnv->clearRobotMap(first);
  EXPECT_TRUE(myEnv->getMapId(first).isNull());
  EXPECT_EQ(myEnv->getMapData(first), nullptr);
  EXPECT_EQ(mapData->robotIds(), QList<int>({second}));
  deliverPostedEvents();
  EXPECT_EQ(aboutToDelete.count(), 0);
  EXPECT_EQ(myEnv->getMapData(id), mapData);

  // Whoever follows the deletion can still find the map data while letting
  // go of it.
  OvQMapData *foundWhileAnnounced = nullptr;
  // The lambda runs inside the signal. It finds the map data only if the environment announces the
  // deletion before it takes the entry out of the registry.
  QMetaObject::Connection follower = QObject::connect(
      myEnv, &OvQEnv::aboutToDeleteMapData, [this, &foundWhileAnnounced](const QString &text) {
        foundWhileAnnounced = myEnv->getMapData(OvQMapId(text));
      });
  myEnv->clearRobotMap(second);
  EXPECT_EQ(mapData->robotIdCount(), 0);
  // Never deleted under the caller's feet.
  EXPECT_EQ(myEnv->getMapData(id), mapData);
  deliverPostedEvents();
  // The lambda writes to a local variable, so it must be cut off before the test ends: with the
  // switch off, TearDown deletes this map and the signal comes then.
  QObject::disconnect(follower);

  if (isDeleteOrphan)
  {
    ASSERT_EQ(aboutToDelete.count(), 1);
    EXPECT_EQ(aboutToDelete.at(0).at(0).toString(), id.toString());
    EXPECT_EQ(foundWhileAnnounced, mapData);
    EXPECT_EQ(myEnv->getMapData(id), nullptr);
    // The timer is looked up by object name among the environment's children. After a map deletion
    // it must be running, with an interval of 5000 ms.
    QTimer *memoryTimer = myEnv->findChild<QTimer *>(QStringLiteral("EnvMemoryTimer"));
    ASSERT_NE(memoryTimer, nullptr);
    EXPECT_TRUE(memoryTimer->isActive());
    EXPECT_EQ(memoryTimer->interval(), 5000);
    // At this point the object is out of the registry but may still exist; this waits for the
    // second stage.
    EXPECT_TRUE(waitDeleted(watch));
  }
  else
  {
    EXPECT_EQ(aboutToDelete.count(), 0);
    EXPECT_EQ(myEnv->getMapData(id), mapData);
    // Sends deferred deletions too, so that the check below shows that none was queued, not merely
    // that none has run yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch.isNull());
  }
}

INSTANTIATE_TEST_SUITE_P(DeleteOrphan, EnvMapDataOrphanTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "On" : "Off";
                         });

// Deletes one kind of unnamed map while the other kind is registered as well, which fails if the
// two ids are mixed up anywhere on the way.
TEST_P(EnvMapDataUnnamedTest, DeletingItDeletesIt)
{
  // Both ids must be free at the start, or createMap() would hand back an object left over from
  // another test.
  ASSERT_EQ(myEnv->getMapData(testedId()), nullptr);
  ASSERT_EQ(myEnv->getMapData(otherId()), nullptr);
  OvQMapData *mapData = createMap(testedId());
  OvQMapData *other = createMap(otherId());
  ASSERT_NE(mapData, other);
  QPointer<OvQMapData> watch(mapData);
  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);
  OvQMapData *foundWhileAnnounced = nullptr;
  QMetaObject::Connection follower = QObject::connect(
      myEnv, &OvQEnv::aboutToDeleteMapData, [this, &foundWhileAnnounced](const QString &text) {
        // The signal carries the id as text only. The id built back from that text must lead to
        // the map data being deleted and not to its unnamed neighbour.
        foundWhileAnnounced = myEnv->getMapData(OvQMapId(text));
      });

  EXPECT_TRUE(myEnv->deleteMapData(testedId()));
  deliverPostedEvents();
  QObject::disconnect(follower);
  EXPECT_EQ(aboutToDelete.count(), 1);
  EXPECT_EQ(foundWhileAnnounced, mapData);
  EXPECT_EQ(myEnv->getMapData(testedId()), nullptr);
  EXPECT_TRUE(waitDeleted(watch));
  EXPECT_EQ(myEnv->getMapData(otherId()), other);
}

TEST_P(EnvMapDataUnnamedTest, SavingItUnderANameMovesItAndItsRobots)
{
  OvQMapData *mapData = createMap(testedId());
  OvQMapData *other = createMap(otherId());
  int first = newRobot();
  int second = newRobot();
  // This robot stands on the other unnamed map and must stay there when the tested map is renamed.
  int elsewhere = newRobot();
  myEnv->setRobotMap(first, testedId());
  myEnv->setRobotMap(second, testedId());
  myEnv->setRobotMap(elsewhere, otherId());

  const OvQMapId savedId = mapId("saved");
  mapData->setMapId(savedId);
  // setMapId() is called on the map data, not on the environment, so the test runs events until
  // the registry lists the object under the new id before it checks the robots.
  ASSERT_TRUE(processEventsUntil([&] { return myEnv->getMapData(savedId) == mapData; }));
  EXPECT_EQ(myEnv->getMapData(testedId()), nullptr);
  EXPECT_EQ(myEnv->getMapId(first), savedId);
  EXPECT_EQ(myEnv->getMapId(second), savedId);
  EXPECT_EQ(myEnv->getMapData(second), mapData);
  EXPECT_EQ(myEnv->getMapData(otherId()), other);
  EXPECT_EQ(other->mapId(), otherId());
  EXPECT_EQ(myEnv->getMapId(elsewhere), otherId());
  EXPECT_EQ(myEnv->getMapData(elsewhere), other);
}

INSTANTIATE_TEST_SUITE_P(Unnamed, EnvMapDataUnnamedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "NullId" : "EmptyName";
                         });

// getMapId() answers the null id for a robot without a map, and a map may be registered under that
// same id. The environment has to tell the two apart by more than the id.
TEST_F(EnvMapDataTest, RobotWithoutMapIsNotOnTheMapOfTheNullId)
{
  // With the switch on, treating the robot as one that leaves the null-id map would delete that
  // map, since no robot is on it.
  myEnv->setDeleteOrphanMapData(true);
  OvQMapData *mapData = createMap(OvQMapId());
  int robotId = newRobot();
  EXPECT_EQ(myEnv->getMapData(robotId), nullptr);

  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);
  LogCapture log(OvLog::Normal);
  myEnv->clearRobotMap(robotId);
  // The line is checked in two pieces, because this robot has no toolkit and the text between them
  // is not what the test is about.
  EXPECT_TRUE(log.contains("OvQEnv::clearRobotMap(" + std::to_string(robotId) + ") "));
  EXPECT_TRUE(log.contains(" does not have a map"));
  deliverPostedEvents();
  EXPECT_EQ(aboutToDelete.count(), 0);
  EXPECT_EQ(myEnv->getMapData(OvQMapId()), mapData);

  // Put on it, the robot finds it.
  myEnv->setRobotMap(robotId, OvQMapId());
  EXPECT_EQ(myEnv->getMapData(robotId), mapData);
}

TEST_F(EnvMapDataTest, RobotWithoutMapHasNullIdAndNoMapData)
{
  int robotId = newRobot();
  EXPECT_TRUE(myEnv->getMapId(robotId).isNull());
  EXPECT_EQ(myEnv->getMapData(robotId), nullptr);
  EXPECT_EQ(myEnv->getMapData(mapId("nowhere")), nullptr);

  // A robot tied to a map that has no data yet keeps the id all the same.
  const OvQMapId id = mapId("later");
  myEnv->setRobotMap(robotId, id);
  EXPECT_EQ(myEnv->getMapId(robotId), id);
  EXPECT_EQ(myEnv->getMapData(robotId), nullptr);
  OvQMapData *mapData = createMap(id);
  // The robot finds map data created after it was tied to the id, without a second setRobotMap().
  EXPECT_EQ(myEnv->getMapData(robotId), mapData);
}

TEST_F(EnvMapDataTest, CreatingTwiceReportsAndKeepsTheFirst)
{
  const OvQMapId id = mapId("twice");
  OvQMapData *mapData = createMap(id);
  QtMessageCapture qt;
  // Calls the environment directly and not createMap(), so that the one object is not noted twice
  // for TearDown. The assertion is only a Qt message here: the call returns the first map data.
  EXPECT_EQ(myEnv->createMapData(id, nullptr), mapData);
  EXPECT_TRUE(qt.contains("ASSERT: \"mapData == NULL\""));
  EXPECT_EQ(myEnv->getMapData(id), mapData);

  // Texts differing in case name different maps.
  OvQMapId upper(id.toString().toUpper());
  OvQMapData *other = createMap(upper);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, mapData);
  // Still 1, from the second creation above: making the upper-case map reported nothing.
  EXPECT_EQ(qt.count("ASSERT: \"mapData == NULL\""), 1);
}

// Covers an unknown id, which is refused with false and a log line, and a map with robots on it,
// which is deleted all the same.
TEST_F(EnvMapDataTest, DeleteFindsTheMapUntilTheEventRunsAndGoesAheadWithRobots)
{
  LogCapture log(OvLog::Normal);
  const OvQMapId missing = mapId("missing");
  EXPECT_FALSE(myEnv->deleteMapData(missing));
  EXPECT_TRUE(log.contains("OvQEnv::deleteMapData(" + missing.toString().toStdString() + ")"));

  const OvQMapId id = mapId("busy");
  OvQMapData *mapData = createMap(id);
  QPointer<OvQMapData> watch(mapData);
  myEnv->setRobotMap(newRobot(), id);
  myEnv->setRobotMap(newRobot(), id);
  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);

  EXPECT_TRUE(myEnv->deleteMapData(id));
  // The number of robots is logged during the call, before any event is delivered. Two robots on
  // the map give "map has 2 robots".
  EXPECT_TRUE(log.contains("OvQEnv::eraseMapData(" + id.toString().toStdString() +
                           ") - map has 2 robots"));
  // The call has only asked for the deletion: lookup still works and nothing has been announced
  // until the posted event runs.
  EXPECT_EQ(myEnv->getMapData(id), mapData);
  EXPECT_EQ(aboutToDelete.count(), 0);

  deliverPostedEvents();
  ASSERT_EQ(aboutToDelete.count(), 1);
  EXPECT_EQ(aboutToDelete.at(0).at(0).toString(), id.toString());
  EXPECT_EQ(myEnv->getMapData(id), nullptr);
  EXPECT_TRUE(waitDeleted(watch));
}

TEST_F(EnvMapDataTest, RenamedMapTakesItsRobotsAlong)
{
  const OvQMapId oldId = mapId("before");
  const OvQMapId newId = mapId("after");
  const OvQMapId otherId = mapId("other");
  OvQMapData *mapData = createMap(oldId);
  OvQMapData *other = createMap(otherId);
  int first = newRobot();
  int second = newRobot();
  // A robot on a third map, to show that a rename moves only the robots of the renamed one.
  int elsewhere = newRobot();
  myEnv->setRobotMap(first, oldId);
  myEnv->setRobotMap(second, oldId);
  myEnv->setRobotMap(elsewhere, otherId);

  // The map was saved under another name.
  mapData->setMapId(newId);
  // Waits for the registry to follow the map data's new id; the checks after it rely on the rename
  // being complete.
  ASSERT_TRUE(processEventsUntil([&] { return myEnv->getMapData(newId) == mapData; }));
  EXPECT_EQ(myEnv->getMapData(oldId), nullptr);
  EXPECT_EQ(mapData->mapId(), newId);
  EXPECT_EQ(myEnv->getMapId(first), newId);
  EXPECT_EQ(myEnv->getMapId(second), newId);
  EXPECT_EQ(myEnv->getMapData(second), mapData);
  EXPECT_EQ(myEnv->getMapId(elsewhere), otherId);
  EXPECT_EQ(myEnv->getMapData(elsewhere), other);
}

// Runs three renames that must leave both maps, their ids and the robot as they were, and checks
// the full state after each one.
TEST_F(EnvMapDataTest, RenameThatCannotBeDoneChangesNothing)
{
  const OvQMapId id = mapId("kept");
  const OvQMapId otherId = mapId("taken");
  OvQMapData *mapData = createMap(id);
  OvQMapData *other = createMap(otherId);
  int robotId = newRobot();
  myEnv->setRobotMap(robotId, id);

  struct Case
  {
    const char *what;
    QString newText;
    QString oldText;
    // The log line to expect; an empty one means that the log is not checked for this case.
    std::string line;
  };
  const std::string missingText = mapId("missing").toString().toStdString();
  const Case cases[] = {
      {"same text", id.toString(), id.toString(), ""},
      {"onto a map that exists", otherId.toString(), id.toString(),
       "OvQEnv::renameMap() map data for " + otherId.toString().toStdString() + " already exists"},
      {"from a map that does not exist", mapId("fresh").toString(),
       QString::fromStdString(missingText),
       "OvQEnv::renameMap() map data for " + missingText + " not found"},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    // A new capture for each case, so that a line logged by an earlier case cannot satisfy this
    // one.
    LogCapture log(OvLog::Normal);
    // The new text comes first and the old one second; swapped, the cases would test other things
    // than their names say.
    myEnv->renameMap(testCase.newText, testCase.oldText);
    if (!testCase.line.empty())
    {
      EXPECT_TRUE(log.contains(testCase.line));
    }
    // Gives a wrongly started rename the chance to run its events before the state is compared.
    deliverPostedEvents();
    EXPECT_EQ(myEnv->getMapData(id), mapData);
    EXPECT_EQ(myEnv->getMapData(otherId), other);
    EXPECT_EQ(mapData->mapId(), id);
    EXPECT_EQ(other->mapId(), otherId);
    EXPECT_EQ(myEnv->getMapId(robotId), id);
    // In the third case this is the target name, which must not come into being when the source is
    // missing.
    EXPECT_EQ(myEnv->getMapData(mapId("fresh")), nullptr);
  }
}

TEST_F(EnvMapDataTest, ClearingARobotWithoutMapOnlyLogs)
{
  // The map has no robots and the switch is on, so any deletion check set off by the call below
  // would take the map away.
  myEnv->setDeleteOrphanMapData(true);
  const OvQMapId id = mapId("untouched");
  OvQMapData *mapData = createMap(id);
  TestRobotToolkit *toolkit = newToolkit("Wanderer");
  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);
  LogCapture log(OvLog::Normal);

  myEnv->clearRobotMap(toolkit->robotId());
  EXPECT_TRUE(log.contains("OvQEnv::clearRobotMap(" + std::to_string(toolkit->robotId()) +
                           ") Wanderer does not have a map"));
  deliverPostedEvents();
  EXPECT_EQ(aboutToDelete.count(), 0);
  EXPECT_EQ(myEnv->getMapData(id), mapData);
}

// Removing a toolkit also takes its robot off the map, at once and without events. Only the
// deletion of the map data waits for the posted event.
TEST_F(EnvMapDataTest, ToolkitShutdownTakesTheRobotOffItsMap)
{
  myEnv->setDeleteOrphanMapData(true);
  const OvQMapId id = mapId("left");
  OvQMapData *mapData = createMap(id);
  QPointer<OvQMapData> watch(mapData);
  TestRobotToolkit *alpha = newToolkit("Alpha");
  TestRobotToolkit *beta = newToolkit("Beta");
  myEnv->setRobotMap(alpha->robotId(), id);
  myEnv->setRobotMap(beta->robotId(), id);
  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);
  LogCapture log(OvLog::Normal);

  myEnv->removeToolkit(alpha->robotId());
  EXPECT_TRUE(myEnv->getMapId(alpha->robotId()).isNull());
  EXPECT_EQ(mapData->robotIds(), QList<int>({beta->robotId()}));
  // The line is checked in two parts, leaving out what the log puts between "robot " and the id in
  // brackets.
  EXPECT_TRUE(log.contains("OvQEnv::clearRobotMap() removing robot "));
  EXPECT_TRUE(log.contains("(" + std::to_string(alpha->robotId()) + ") from " +
                           id.toString().toStdString()));

  // The last robot's toolkit goes: the map goes with it.
  myEnv->removeToolkit(beta->robotId());
  EXPECT_EQ(mapData->robotIdCount(), 0);
  deliverPostedEvents();
  EXPECT_EQ(aboutToDelete.count(), 1);
  EXPECT_EQ(myEnv->getMapData(id), nullptr);
  EXPECT_TRUE(waitDeleted(watch));
}

// Only Alpha has a map. Its name and map must appear both when it becomes the current robot and
// when Beta takes over from it.
TEST_F(EnvMapDataTest, CurrentRobotLogNamesItsMap)
{
  const OvQMapId id = mapId("current");
  createMap(id);
  TestRobotToolkit *alpha = newToolkit("Alpha");
  TestRobotToolkit *beta = newToolkit("Beta");
  myEnv->setRobotMap(alpha->robotId(), id);
  LogCapture log(OvLog::Normal);

  myEnv->setCurrentRobotId(alpha->robotId(), true);
  EXPECT_TRUE(log.contains("OvQEnv::setCurrentRobotId() new current robot is Alpha (id = " +
                           std::to_string(alpha->robotId()) + ") map = " +
                           id.toString().toStdString()));
  myEnv->setCurrentRobotId(beta->robotId());
  // The leading blanks belong to the expected text, so a change of the indent in the log breaks
  // this check.
  EXPECT_TRUE(log.contains("                            previous robot was Alpha (id = " +
                           std::to_string(alpha->robotId()) + ") map = " +
                           id.toString().toStdString()));
}

// The last robot leaves on another thread, but the map data must stay until this thread runs its
// events.
TEST_F(EnvMapDataTest, RobotLeavingOnAWorkerThreadLeavesTheDeletionToTheGuiThread)
{
  myEnv->setDeleteOrphanMapData(true);
  const OvQMapId id = mapId("threaded");
  OvQMapData *mapData = createMap(id);
  QPointer<OvQMapData> watch(mapData);
  int robotId = newRobot();
  QSignalSpy aboutToDelete(myEnv, &OvQEnv::aboutToDeleteMapData);

  bool isFoundOnWorker = false;
  // Takes locals by reference, which holds because the thread is joined before any of them goes
  // away. The join also makes the worker's result visible here without a lock.
  std::thread worker([this, robotId, &id, mapData, &isFoundOnWorker] {
    myEnv->setRobotMap(robotId, id);
    isFoundOnWorker = myEnv->getMapData(robotId) == mapData;
    myEnv->clearRobotMap(robotId);
  });
  worker.join();
  EXPECT_TRUE(isFoundOnWorker);
  // No event has been processed since the worker finished, so the map must still be registered and
  // alive.
  EXPECT_EQ(myEnv->getMapData(id), mapData);
  EXPECT_FALSE(watch.isNull());

  ASSERT_TRUE(processEventsUntil([&] { return aboutToDelete.count() == 1; }));
  EXPECT_EQ(myEnv->getMapData(id), nullptr);
  EXPECT_TRUE(waitDeleted(watch));
}
