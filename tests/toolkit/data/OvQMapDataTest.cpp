/*
 * Exercises the map data object through its public interface, with a fake producer taking the
 * place of the one that writes files. Calls change the map's state at once, while their signals
 * are posted and reach the spies only when a test processes events, so both moments can be checked
 * separately. A save runs from the map to the producer and comes back through
 * notifySaveComplete(), which settles the edited flags before the signal goes out. Edited flags
 * count only on an initialized map, so most tests of them start from loadedMap(). A running
 * QCoreApplication is needed.
 */
#include "OvQMapData.h"

#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQMapProducer.h"
#include "OvQScanFileInfo.h"
#include "OvQTaskListData.h"
#include "OvLog.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A map producer that records what the map data asks of it. While it is
/// "writing" it refuses a second write the way the file producer does.
class FakeMapProducer : public OvQMapProducer
{
public:
  // The map may be null at first, because a map data takes its producer in the constructor and one
  // of the two has to exist earlier. myMap must be set before the first save, since both save
  // methods dereference it.
  explicit FakeMapProducer(OvQMapData *map = nullptr) : myMap(map) {}

  OvQMapData *getMapData() override { return myMap; }
  void stopProduction() override {}

  void saveData() override
  {
    ++mySaveDataCalls;
    // Each save overwrites the result of the previous probe, so a test that looks at the flag
    // twice has to clear it in between.
    myLockedDuringSave = isLockedElsewhere();
  }

  // Begins a pretend write and returns with it still running, which gives a test room to edit the
  // map before it calls finishWrite().
  void saveAs(const QString &fileName, const QString &sourceName,
              const QString &sourceFileName) override
  {
    myLockedDuringSave = isLockedElsewhere();
    if (myIsWriting)
    {
      // This notice reaches the map while its own saveAs() call is still under way and an earlier
      // write is unfinished. The map therefore has to tell a refusal from the failure of the
      // running write. The recorded arguments stay those of the accepted save.
      myMap->notifySaveComplete(false, QStringLiteral("Map save already in progress"));
      return;
    }
    myIsWriting = true;
    mySaveAsArgs = {fileName, sourceName, sourceFileName};
  }

  /// The writer thread's end of a write.
  void finishWrite(bool success)
  {
    // Cleared before the notice, so the producer already accepts a new write when the map hears
    // that this one has ended.
    myIsWriting = false;
    myMap->notifySaveComplete(success, success ? QString()
                                                : QStringLiteral("An error occurred"));
  }

  // Not owned. The tests keep the map and the producer as separate locals.
  OvQMapData *myMap;
  int mySaveDataCalls = 0;
  bool myIsWriting = false;
  bool myLockedDuringSave = false;
  QStringList mySaveAsArgs;

private:
  /// Whether another thread finds the map data's lock taken.
  bool isLockedElsewhere()
  {
    // The mutex is recursive, so a tryLock() on the calling thread would succeed even while that
    // thread holds it. Only a second thread can see that it is taken.
    bool locked = false;
    std::thread probe([&] {
      QRecursiveMutex *mutex = myMap->getMutex();
      // A successful try must be undone by the same thread, or the mutex would stay locked by a
      // thread that has ended.
      if (mutex->tryLock())
        mutex->unlock();
      else
        locked = true;
    });
    // The join comes before the read of the result and keeps the locals captured by reference
    // alive while the probe uses them.
    probe.join();
    return locked;
  }
};

/// Gives tests the protected event entry.
class ExposedMapData : public OvQMapData
{
public:
  using OvQMapData::OvQMapData;
  using OvQMapData::customEvent;
};

// Fixture for the map data tests. It supplies a map in the loaded state and a snapshot of the
// edited flags, so that a test can compare all of them at once.
class OvQMapDataTest : public ::testing::Test
{
protected:
  // Runs after the test body has returned, when its local maps and producers are already
  // destroyed.
  void TearDown() override { flushDeletes(); }

  /// A map data as the producer leaves it after loading.
  static std::unique_ptr<OvQMapData> loadedMap(QObject *producer = nullptr)
  {
    std::unique_ptr<OvQMapData> map(new OvQMapData(OvQMapId(QStringLiteral("lab.map")), producer));
    // From here on setEdited() and its relatives take effect; on a map that is not initialized
    // they leave the flags alone.
    map->setInitialized(true);
    // Delivers what has been posted so far, before the caller can attach a spy, so that signal
    // counts start from zero.
    processPostedEvents();
    return map;
  }

  // Reads the flags in index order, relying on edit types that run from 0 to EDIT_TYPE_COUNT - 1.
  // Comparing the whole vector also catches an edit that marks one part too many.
  static std::vector<bool> flags(OvQMapData &map)
  {
    std::vector<bool> result;
    for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
      result.push_back(map.isEdited(type));
    return result;
  }
};

// ---- construction and identity ------------------------------------------------

TEST_F(OvQMapDataTest, NewMapHasDefaultScanAndDrawingTypesOnlyWithAnId)
{
  // Has to exist before the maps, because the message checked below is written during
  // construction.
  LogCapture log(OvLog::Normal);
  OvQMapData unnamed;
  OvQMapData named(OvQMapId(QStringLiteral("lab.map")), nullptr);

  EXPECT_EQ(named.objectName(), QStringLiteral("Map Data"));
  EXPECT_TRUE(log.contains("lab.map OvQMapData created (0x"));
  for (OvQMapData *map : {&unnamed, &named})
  {
    EXPECT_EQ(map->scanTypeList(), QStringList{QString()});
    EXPECT_EQ(map->getDataLineType(""), QStringLiteral("DataLine"));
    EXPECT_FALSE(map->isInitialized());
    EXPECT_EQ(map->robotIdCount(), 0);
    EXPECT_TRUE(map->featureList().isEmpty());
    EXPECT_EQ(map->defaultRotation(), 0.0);
    EXPECT_FALSE(map->hasScanFileInfo());
    EXPECT_FALSE(map->hasRemainderLines());
    EXPECT_EQ(map->getMapProducer(), nullptr);
    EXPECT_FALSE(map->isTemporary());
    EXPECT_FALSE(map->isRoute());
    for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
      EXPECT_FALSE(map->isEdited(type)) << type;
  }
  EXPECT_TRUE(unnamed.mapId().isNull());

  // The object kinds come only with a map that has an id; the default
  // scan's line type is there either way.
  for (const char *type : {"Goal", "Dock", "ForbiddenLine", "ForbiddenArea", "HomePoint",
                           "HomeArea"})
  {
    EXPECT_NE(named.getPrototypeMgr()->subjectPrototype(QLatin1String(type)), nullptr) << type;
    EXPECT_EQ(unnamed.getPrototypeMgr()->subjectPrototype(QLatin1String(type)), nullptr) << type;
  }
  EXPECT_TRUE(named.getPrototypeMgr()->registeredTypes().contains(QStringLiteral("DataLine")));
  EXPECT_TRUE(unnamed.getPrototypeMgr()->registeredTypes().contains(QStringLiteral("DataLine")));
}

TEST_F(OvQMapDataTest, HasALockOfItsOwnThatIsRecursive)
{
  OvQMapData map;
  OvQTaskListData list(QStringLiteral("plain"), 0, 0);
  // Two data objects must not share a mutex, or holding the map would also block work on an
  // unrelated list.
  EXPECT_NE(map.getMutex(), list.getMutex());

  // Locked operations call one another (setting the scan file record marks
  // an edit), so the lock must be taken again by its holder.
  map.lock("test");
  // The map is not initialized here, so the record is stored although no flag gets set.
  map.setScanFileInfo(OvQScanFileInfo());
  EXPECT_TRUE(map.hasScanFileInfo());
  map.unlock("test");
  EXPECT_TRUE(map.getMutex()->tryLock());
  map.getMutex()->unlock();
}

TEST_F(OvQMapDataTest, DestructionLogsAndTakesChildrenAlong)
{
  LogCapture log(OvLog::Normal);
  auto map = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("gone.map")), nullptr);
  // QPointer turns null when its object is destroyed, so the list can still be asked about after
  // the map has gone. A plain pointer would dangle.
  QPointer<OvQTaskListData> list = map->taskList(OvQMapData::MACRO_TASK_LIST);
  // Without this check a map that returned no list at all would pass the later null test for the
  // wrong reason.
  ASSERT_FALSE(list.isNull());
  map.reset();
  EXPECT_TRUE(list.isNull());
  EXPECT_TRUE(log.contains("gone.map OvQMapData destructor called (0x"));
  EXPECT_TRUE(log.contains("gone.map OvQMapData destructor completed (0x"));
}

TEST_F(OvQMapDataTest, SetMapIdSignalsOnlyARealChange)
{
  OvQMapData map(OvQMapId(QStringLiteral("old.map")), nullptr);
  QSignalSpy changed(&map, &OvQMapData::mapIdChanged);

  // An id equal to the current one posts nothing, so the count stays at zero even after the event
  // pass.
  map.setMapId(OvQMapId(QStringLiteral("old.map")));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);

  map.setMapId(OvQMapId(QStringLiteral("new.map")));
  // The signal comes on the GUI thread's next event pass, not at once.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(map.mapId().text(), QStringLiteral("new.map"));
  processPostedEvents();
  ASSERT_EQ(changed.count(), 1);
  // The signal carries the new id first and the old one second, both as text.
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("new.map"));
  EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("old.map"));

  // The null id and an id of the empty text share their text but not
  // their identity.
  OvQMapData unnamed;
  QSignalSpy unnamedChanged(&unnamed, &OvQMapData::mapIdChanged);
  unnamed.setMapId(OvQMapId(QStringLiteral("")));
  processPostedEvents();
  ASSERT_EQ(unnamedChanged.count(), 1);
  EXPECT_FALSE(unnamed.mapId().isNull());
  // The texts make the ids again: null for the null id, empty for the other.
  EXPECT_TRUE(unnamedChanged.at(0).at(1).toString().isNull());
  EXPECT_FALSE(unnamedChanged.at(0).at(0).toString().isNull());
  EXPECT_TRUE(OvQMapId(unnamedChanged.at(0).at(1).toString()).isNull());
}

// ---- robots --------------------------------------------------------------------

TEST_F(OvQMapDataTest, RobotsAreKeptOnceInOrderAndSignalled)
{
  OvQMapData map(OvQMapId(QStringLiteral("lab.map")), nullptr);
  QSignalSpy added(&map, &OvQMapData::robotAdded);
  QSignalSpy removed(&map, &OvQMapData::robotRemoved);

  // One step of a sequence run on a single map. The signal counts are running totals, so each row
  // depends on the rows above it and they cannot be reordered.
  struct Step
  {
    bool add;
    int robotId;
    QList<int> after;
    int addedSignals;
    int removedSignals;
  };
  // Refused steps leave list and totals as they were. The last two rows show that a robot does not
  // get its old place back: removing 7 from {7, 3} leaves {3}, and adding it again gives {3, 7}
  // with a third added signal.
  const Step steps[] = {
      {true, 7, {7}, 1, 0},
      {true, 3, {7, 3}, 2, 0},
      {true, 7, {7, 3}, 2, 0},    // already there
      {true, 0, {7, 3}, 2, 0},    // no robot
      {false, 5, {7, 3}, 2, 0},   // not there
      {false, 0, {7, 3}, 2, 0},   // no robot
      {false, 7, {3}, 2, 1},
      {true, 7, {3, 7}, 3, 1},
  };
  for (const Step &step : steps)
  {
    if (step.add)
      map.addRobotId(step.robotId);
    else
      map.removeRobotId(step.robotId);
    // Done in every step, so that the totals compared below include the signal of the step just
    // taken.
    processPostedEvents();
    EXPECT_EQ(map.robotIds(), step.after) << step.add << " " << step.robotId;
    EXPECT_EQ(map.robotIdCount(), step.after.size());
    EXPECT_EQ(added.count(), step.addedSignals) << step.add << " " << step.robotId;
    EXPECT_EQ(removed.count(), step.removedSignals) << step.add << " " << step.robotId;
  }
  EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("lab.map"));
  EXPECT_EQ(added.at(0).at(1).toInt(), 7);
  EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("lab.map"));
  EXPECT_EQ(removed.at(0).at(1).toInt(), 7);
}

TEST_F(OvQMapDataTest, RobotAddedOnAnotherThreadIsSignalledOnTheGuiThread)
{
  OvQMapData map(OvQMapId(QStringLiteral("lab.map")), nullptr);
  QThread *signalThread = nullptr;
  QObject::connect(&map, &OvQMapData::robotAdded, &map,
                   [&](const QString &, int) { signalThread = QThread::currentThread(); });
  std::thread worker([&] { map.addRobotId(4); });
  // The worker has ended before the first event is processed, so delivery cannot depend on that
  // thread still being there.
  worker.join();
  // The condition ends the wait as soon as the slot has run; the limit makes a lost signal fail
  // the test instead of hanging it.
  ASSERT_TRUE(processEventsUntil([&] { return signalThread != nullptr; }, 5000));
  EXPECT_EQ(signalThread, QCoreApplication::instance()->thread());
}

// Removing a robot after shutdown still changes the list, here from {1, 2} to {2}, but no signal
// follows. The child process reports both facts through its exit code, and _Exit() ends it without
// running destructors, so that code depends on nothing else.
TEST_F(OvQMapDataTest, RobotRemovedDuringShutdownIsNotSignalled)
{
  // In this style the child starts the test program afresh and runs only this test, instead of
  // going on from a plain fork, which copies no thread but the calling one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Shutting the environment down cannot be undone, so it happens in a
  // process of its own.
  EXPECT_EXIT(
      {
        OvQMapData map(OvQMapId(QStringLiteral("lab.map")), nullptr);
        map.addRobotId(1);
        map.addRobotId(2);
        processPostedEvents();
        QSignalSpy removed(&map, &OvQMapData::robotRemoved);
        OvQEnv::getIt()->shutdown();
        map.removeRobotId(1);
        processPostedEvents();
        const bool ok = removed.count() == 0 && map.robotIds() == QList<int>{2};
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- edited flags ----------------------------------------------------------------

TEST_F(OvQMapDataTest, EditsCountOnlyOnceTheMapIsLoaded)
{
  // Tries three ways to an edit mark: directly, through a type name, and as a side effect of
  // storing a scan file record. None may count before initialization.
  OvQMapData map(OvQMapId(QStringLiteral("lab.map")), nullptr);
  map.setEdited(OvQMapData::POINT_DATA, true);
  map.setTypeEdited(QStringLiteral("Goal"), true);
  map.setScanFileInfo(OvQScanFileInfo());
  EXPECT_EQ(flags(map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));

  map.setInitialized(true);
  map.setEdited(OvQMapData::POINT_DATA, true);
  EXPECT_TRUE(map.isEdited(OvQMapData::POINT_DATA));
  map.setEdited(OvQMapData::POINT_DATA, false);
  EXPECT_FALSE(map.isEdited(OvQMapData::POINT_DATA));
}

TEST_F(OvQMapDataTest, EditTypesOutOfRangeAreIgnored)
{
  auto map = loadedMap();
  // The values are one below the range, the first one past its end, and one far outside. Reading
  // such a type has to give false, just as writing it has to do nothing.
  for (int type : {-1, int(OvQMapData::EDIT_TYPE_COUNT), 100})
  {
    map->setEdited(type, true);
    EXPECT_FALSE(map->isEdited(type)) << type;
  }
  // Shows that no valid flag was hit by one of the bad indexes.
  EXPECT_EQ(flags(*map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

TEST_F(OvQMapDataTest, TypeEditsMarkThePartThatHoldsTheType)
{
  struct Case
  {
    const char *type;
    int editType;
  };
  // The two data types are matched exactly, including case. Any other name tried here counts as a
  // map object, which is why "datapoint" lands there and not with the points.
  const Case cases[] = {
      {"DataPoint", OvQMapData::POINT_DATA},
      {"DataLine", OvQMapData::LINE_DATA},
      {"Goal", OvQMapData::MAP_OBJECT_DATA},
      {"ForbiddenLine", OvQMapData::MAP_OBJECT_DATA},
      {"datapoint", OvQMapData::MAP_OBJECT_DATA},
  };
  for (const Case &c : cases)
  {
    // A fresh map for each case, so that a mark from the previous one cannot hide a wrong result.
    auto map = loadedMap();
    map->setTypeEdited(QLatin1String(c.type), true);
    std::vector<bool> expected(OvQMapData::EDIT_TYPE_COUNT, false);
    expected[c.editType] = true;
    EXPECT_EQ(flags(*map), expected) << c.type;
  }
}

TEST_F(OvQMapDataTest, ResetClearsEveryFlag)
{
  auto map = loadedMap();
  for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
  {
    // TASK_INFO_DATA is not set by hand here, but the comparison at the end covers its flag as
    // well.
    if (type != OvQMapData::TASK_INFO_DATA)
      map->setEdited(type, true);
  }
  map->resetEdited();
  EXPECT_EQ(flags(*map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

// ---- saving ----------------------------------------------------------------------

TEST_F(OvQMapDataTest, SaveGoesToTheProducerUnderTheLock)
{
  // Declared before the map and so destroyed after it. Since each needs the other, the map gets
  // the producer first and the producer learns of the map afterwards.
  FakeMapProducer producer;
  auto map = loadedMap(&producer);
  producer.myMap = map.get();
  EXPECT_EQ(map->getMapProducer(), &producer);

  map->save();
  EXPECT_EQ(producer.mySaveDataCalls, 1);
  EXPECT_TRUE(producer.myLockedDuringSave);

  // Cleared so that the next check cannot pass on the result left by save().
  producer.myLockedDuringSave = false;
  map->saveAs(QStringLiteral("/maps/new.map"), QStringLiteral("robot1"),
              QStringLiteral("/robot/old.map"));
  EXPECT_TRUE(producer.myLockedDuringSave);
  EXPECT_EQ(producer.mySaveAsArgs,
            (QStringList{QStringLiteral("/maps/new.map"), QStringLiteral("robot1"),
                         QStringLiteral("/robot/old.map")}));
}

TEST_F(OvQMapDataTest, SaveWithoutProducerWarnsButSaveAsStaysSilent)
{
  auto producer = std::make_unique<FakeMapProducer>();
  auto map = loadedMap(producer.get());
  // The producer goes away without telling the map, whose getter must then give null and not the
  // old address.
  producer.reset();
  EXPECT_EQ(map->getMapProducer(), nullptr);

  QtMessageCapture messages;
  map->save();
  // The message quotes the checked expression, so renaming that member in the map data makes this
  // test fail. The failed check only reports; the call still returns.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myImpl->myProducerPtr\"")));
  // Drops the warning of save(), which would otherwise count against saveAs() below.
  messages.clear();
  map->saveAs(QStringLiteral("a.map"), QString(), QString());
  EXPECT_TRUE(messages.messages().isEmpty());

  // Detaching works the same way.
  FakeMapProducer other(map.get());
  map->setMapProducer(&other);
  EXPECT_EQ(map->getMapProducer(), &other);
  map->setMapProducer(nullptr);
  EXPECT_EQ(map->getMapProducer(), nullptr);
}

TEST_F(OvQMapDataTest, CompletionNoticesArriveAsSignals)
{
  OvQMapData map;
  QSignalSpy saved(&map, &OvQMapData::saveComplete);
  QSignalSpy read(&map, &OvQMapData::readComplete);

  map.notifySaveComplete(false, QStringLiteral("disk full"));
  map.notifyReadComplete(true, QString());
  // Neither notice may emit from within the call. The producer can report from any thread, while
  // receivers hear of it on the next event pass.
  EXPECT_EQ(saved.count(), 0);
  EXPECT_EQ(read.count(), 0);
  processPostedEvents();
  ASSERT_EQ(saved.count(), 1);
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  EXPECT_EQ(saved.at(0).at(1).toString(), QStringLiteral("disk full"));
  ASSERT_EQ(read.count(), 1);
  EXPECT_TRUE(read.at(0).at(0).toBool());
  EXPECT_TRUE(read.at(0).at(1).toString().isEmpty());
}

TEST_F(OvQMapDataTest, SuccessfulSaveLeavesNothingEditedWhenTheSignalComes)
{
  FakeMapProducer producer;
  auto map = loadedMap(&producer);
  producer.myMap = map.get();
  std::vector<bool> flagsAtSignal;
  // The flags are copied inside the slot because a check after the event pass could not tell
  // whether they were cleared before or after the signal.
  QObject::connect(map.get(), &OvQMapData::saveComplete, map.get(),
                   [&](bool, const QString &) { flagsAtSignal = flags(*map); });

  map->setEdited(OvQMapData::POINT_DATA, true);
  map->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  map->saveAs(QStringLiteral("lab.map"), QString(), QString());
  producer.finishWrite(true);
  processPostedEvents();
  EXPECT_EQ(flagsAtSignal, std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

/// Edits made while a write runs, and writes that fail, must not lose edits.
TEST_F(OvQMapDataTest, EditsMadeDuringASaveSurviveItsCompletion)
{
  const int A = OvQMapData::POINT_DATA;
  const int B = OvQMapData::MAP_OBJECT_DATA;
  const int C = OvQMapData::ROUTE_INFO_DATA;
  struct Case
  {
    const char *name;
    // Together these form the set of parts that the write covers.
    std::vector<int> before;            // marked before the write starts
    std::vector<std::pair<int, bool>> during;  // setEdited while it runs
    bool success;
    std::vector<int> expected;          // flags set afterwards
  };
  // All rows follow from one rule. A write covers the parts marked when it starts; success clears
  // those not marked again since, and failure marks them all again. In the third row A and C are
  // covered and A is marked again, so only C is cleared. In the last row A was cleared during the
  // write, but it never reached the file and therefore comes back.
  const Case cases[] = {
      {"written parts are cleared", {A, C}, {}, true, {}},
      {"a part marked during the write stays", {A}, {{B, true}}, true, {B}},
      {"a written part marked again stays", {A, C}, {{A, true}}, true, {A}},
      {"a failed write keeps its parts", {A, C}, {}, false, {A, C}},
      {"a failed write keeps later edits too", {A}, {{B, true}}, false, {A, B}},
      {"a failed write restores a part cleared meanwhile", {A}, {{A, false}}, false, {A}},
  };
  for (const Case &c : cases)
  {
    FakeMapProducer producer;
    auto map = loadedMap(&producer);
    producer.myMap = map.get();
    for (int type : c.before)
      map->setEdited(type, true);
    // Starting the save fixes what the write covers, so the earlier marks must be in place by now
    // and the later ones must wait until this call has returned.
    map->saveAs(QStringLiteral("lab.map"), QString(), QString());
    for (const auto &edit : c.during)
      map->setEdited(edit.first, edit.second);
    producer.finishWrite(c.success);
    std::vector<bool> expected(OvQMapData::EDIT_TYPE_COUNT, false);
    for (int type : c.expected)
      expected[type] = true;
    // Checked before any event is processed, because the flags have to be settled within
    // notifySaveComplete() itself, not when the signal is delivered.
    EXPECT_EQ(flags(*map), expected) << c.name << " (at the notice)";
    // The notice reaching the GUI thread changes nothing further.
    processPostedEvents();
    EXPECT_EQ(flags(*map), expected) << c.name;
  }
}

TEST_F(OvQMapDataTest, RefusedSecondSaveDoesNotDisturbTheRunningOne)
{
  FakeMapProducer producer;
  auto map = loadedMap(&producer);
  producer.myMap = map.get();
  QSignalSpy saved(map.get(), &OvQMapData::saveComplete);

  map->setEdited(OvQMapData::POINT_DATA, true);
  map->saveAs(QStringLiteral("lab.map"), QString(), QString());
  // Marked after the first write began, so that write does not cover it. Had the refused save
  // below taken over as the running one, this mark would be lost on success.
  map->setEdited(OvQMapData::LINE_DATA, true);
  // Refused at once: the first write goes on.
  map->saveAs(QStringLiteral("lab.map"), QString(), QString());
  // Marked after the refusal but still during the first write. Only POINT_DATA was covered, so
  // LINE_DATA and META_INFO_DATA must both remain.
  map->setEdited(OvQMapData::META_INFO_DATA, true);
  producer.finishWrite(true);
  processPostedEvents();

  std::vector<bool> expected(OvQMapData::EDIT_TYPE_COUNT, false);
  expected[OvQMapData::LINE_DATA] = true;
  expected[OvQMapData::META_INFO_DATA] = true;
  EXPECT_EQ(flags(*map), expected);
  // One notice for the refusal and one for the finished write, in the order they were reported.
  ASSERT_EQ(saved.count(), 2);
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  EXPECT_EQ(saved.at(0).at(1).toString(), QStringLiteral("Map save already in progress"));
  EXPECT_TRUE(saved.at(1).at(0).toBool());

  // The next write starts from what is marked now.
  map->saveAs(QStringLiteral("lab.map"), QString(), QString());
  producer.finishWrite(true);
  EXPECT_EQ(flags(*map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

TEST_F(OvQMapDataTest, SuccessReportedWithoutAStartedSaveClearsEverything)
{
  auto map = loadedMap();
  map->setEdited(OvQMapData::POINT_DATA, true);
  map->setEdited(OvQMapData::SCHED_INFO_DATA, true);
  // No save was started, so there is no covered set to put back and a failure leaves the marks
  // alone. A success is taken to cover whatever is marked at that moment.
  map->notifySaveComplete(false, QStringLiteral("failed"));
  EXPECT_TRUE(map->isEdited(OvQMapData::POINT_DATA));
  map->notifySaveComplete(true, QString());
  EXPECT_EQ(flags(*map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

// ---- features, rotation ----------------------------------------------------------

TEST_F(OvQMapDataTest, FeaturesMatchWithoutCaseAndAreKeptInLowerCase)
{
  auto map = loadedMap();
  map->addSupportedFeature(QStringLiteral("Schedules"));
  // The same name in another case is a duplicate and adds nothing; the list keeps the order of
  // first addition.
  map->addSupportedFeature(QStringLiteral("SCHEDULES"));
  map->addSupportedFeature(QStringLiteral("Elevators"));
  EXPECT_EQ(map->featureList(), (QStringList{QStringLiteral("schedules"),
                                             QStringLiteral("elevators")}));
  EXPECT_TRUE(map->isFeatureSupported(QStringLiteral("SCHEDULES")));
  // Only the whole name matches, not the beginning of a stored one.
  EXPECT_FALSE(map->isFeatureSupported(QStringLiteral("Schedule")));

  map->removeSupportedFeature(QStringLiteral("schedULES"));
  EXPECT_EQ(map->featureList(), QStringList{QStringLiteral("elevators")});
  map->removeSupportedFeature(QStringLiteral("absent"));
  EXPECT_EQ(map->featureList(), QStringList{QStringLiteral("elevators")});

  // Features are no edits.
  EXPECT_EQ(flags(*map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

TEST_F(OvQMapDataTest, EmptyFeatureNamesAreRefused)
{
  OvQMapData map;
  map.addSupportedFeature(QStringLiteral("x"));
  // Wrapped as functions so that each call runs under a message capture of its own.
  const std::vector<std::function<void()>> calls = {
      [&] { EXPECT_FALSE(map.isFeatureSupported(QString())); },
      [&] { EXPECT_FALSE(map.isFeatureSupported(QStringLiteral(""))); },
      [&] { map.addSupportedFeature(QString()); },
      [&] { map.removeSupportedFeature(QStringLiteral("")); },
  };
  for (const auto &call : calls)
  {
    QtMessageCapture messages;
    call();
    // Exactly one report per call. With a shared capture, a silent call could hide behind a noisy
    // one.
    EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(featureName)\"")), 1);
  }
  // The refused calls neither added an entry nor removed the existing one.
  EXPECT_EQ(map.featureList(), QStringList{QStringLiteral("x")});
}

TEST_F(OvQMapDataTest, RotationIsStoredWithoutMarkingAnEdit)
{
  auto map = loadedMap();
  // A negative angle comes back as given and is not turned into one between 0 and 360. The exact
  // comparison works because the value is stored without arithmetic.
  map->setDefaultRotation(-90.5);
  EXPECT_EQ(map->defaultRotation(), -90.5);
  EXPECT_EQ(flags(*map), std::vector<bool>(OvQMapData::EDIT_TYPE_COUNT, false));
}

// ---- scan file information, remainder lines ----------------------------------------

TEST_F(OvQMapDataTest, ScanFileRecordIsCopiedInAndOut)
{
  auto map = loadedMap();
  OvQScanFileInfo out;
  // A marker that shows whether a failed read touched the caller's record.
  out.myFileName = "untouched";
  EXPECT_FALSE(map->scanFileInfo(&out));
  EXPECT_EQ(out.myFileName, "untouched");
  EXPECT_FALSE(map->scanFileInfo(nullptr));

  OvQScanFileInfo info;
  info.myFileName = "run1.2d";
  info.mySize = 1234;
  info.myLastModified = QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5));
  info.myMode = "slow";
  map->setScanFileInfo(info);
  EXPECT_TRUE(map->isEdited(OvQMapData::META_INFO_DATA));
  // Changes the caller's record after the call, which would show up below if the map had kept a
  // reference instead of a copy.
  info.myFileName = "changed later";

  EXPECT_TRUE(map->hasScanFileInfo());
  // A null pointer turns the read into a plain question whether a record exists.
  EXPECT_TRUE(map->scanFileInfo(nullptr));
  ASSERT_TRUE(map->scanFileInfo(&out));
  EXPECT_EQ(out.myFileName, "run1.2d");
  EXPECT_EQ(out.mySize, 1234u);
  EXPECT_EQ(out.myLastModified, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)));
  EXPECT_EQ(out.myMode, "slow");

  // Setting again replaces the one record.
  info.myFileName = "run2.2d";
  map->setScanFileInfo(info);
  ASSERT_TRUE(map->scanFileInfo(&out));
  EXPECT_EQ(out.myFileName, "run2.2d");

  // Storing the record has already marked META_INFO_DATA. Without this reset the check after
  // clearing would prove nothing.
  map->resetEdited();
  map->clearScanFileInfo();
  EXPECT_FALSE(map->hasScanFileInfo());
  EXPECT_TRUE(map->isEdited(OvQMapData::META_INFO_DATA));
}

TEST_F(OvQMapDataTest, ClearingAMissingScanFileRecordStillMarksAnEdit)
{
  auto map = loadedMap();
  // The mark does not depend on a record having been removed, so clearing an initialized map that
  // has none still makes it count as edited.
  map->clearScanFileInfo();
  EXPECT_FALSE(map->hasScanFileInfo());
  EXPECT_TRUE(map->isEdited(OvQMapData::META_INFO_DATA));
}

TEST_F(OvQMapDataTest, RemainderLinesKeepOrderAndDuplicates)
{
  OvQMapData map;
  // Null and empty lines are dropped without trace, so hasRemainderLines() stays false until a
  // line with text arrives.
  map.addRemainderLine(nullptr);
  map.addRemainderLine("");
  EXPECT_FALSE(map.hasRemainderLines());
  map.addRemainderLine("Cairn: Unknown 1 2");
  map.addRemainderLine("OddLine");
  map.addRemainderLine("Cairn: Unknown 1 2");
  EXPECT_TRUE(map.hasRemainderLines());
  // The repeated line keeps both its places, which a container of unique entries would lose.
  EXPECT_EQ(map.remainderLines(),
            (QStringList{QStringLiteral("Cairn: Unknown 1 2"), QStringLiteral("OddLine"),
                         QStringLiteral("Cairn: Unknown 1 2")}));
}

// ---- emit-signal events ------------------------------------------------------------

TEST_F(OvQMapDataTest, EventsWithoutParametersGiveNeutralValues)
{
  ExposedMapData map(OvQMapId(QStringLiteral("lab.map")), nullptr);
  QSignalSpy robotAdded(&map, &OvQMapData::robotAdded);
  QSignalSpy robotRemoved(&map, &OvQMapData::robotRemoved);
  QSignalSpy objectAdded(&map, &OvQMapData::objectAdded);
  QSignalSpy objectRemoved(&map, &OvQMapData::objectRemoved);
  QSignalSpy points(&map, &OvQMapData::pointsChanged);
  QSignalSpy mapId(&map, &OvQMapData::mapIdChanged);
  QSignalSpy saved(&map, &OvQMapData::saveComplete);
  QSignalSpy read(&map, &OvQMapData::readComplete);

  // Relies on the event ids lying next to each other from the first to the last of this range. One
  // event is posted for each, and none carries a parameter.
  for (int id = OvQMapData::EMIT_ROBOT_ADDED; id <= OvQMapData::EMIT_READ_COMPLETE; ++id)
    map.postEmitSignalEvent(new OvQEmitSignalEvent(id));
  processPostedEvents();

  ASSERT_EQ(robotAdded.count(), 1);
  // The map's id comes from the map itself and not from the event, so it is right even when the
  // event is empty. The missing robot number reads as 0, whereas object ids and point counts
  // become -1.
  EXPECT_EQ(robotAdded.at(0).at(0).toString(), QStringLiteral("lab.map"));
  EXPECT_EQ(robotAdded.at(0).at(1).toInt(), 0);
  ASSERT_EQ(robotRemoved.count(), 1);
  EXPECT_EQ(robotRemoved.at(0).at(1).toInt(), 0);
  ASSERT_EQ(objectAdded.count(), 1);
  EXPECT_TRUE(objectAdded.at(0).at(0).toString().isNull());
  EXPECT_EQ(objectAdded.at(0).at(1).toInt(), -1);
  ASSERT_EQ(objectRemoved.count(), 1);
  EXPECT_EQ(objectRemoved.at(0).at(1).toInt(), -1);
  ASSERT_EQ(points.count(), 1);
  EXPECT_EQ(points.at(0).at(0).toInt(), -1);
  ASSERT_EQ(mapId.count(), 1);
  EXPECT_TRUE(mapId.at(0).at(0).toString().isNull());
  EXPECT_TRUE(mapId.at(0).at(1).toString().isNull());
  ASSERT_EQ(saved.count(), 1);
  // Without a parameter the outcome reads as failure, so an incomplete event cannot pass for a
  // successful save or read.
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  ASSERT_EQ(read.count(), 1);
  EXPECT_FALSE(read.at(0).at(0).toBool());
}

TEST_F(OvQMapDataTest, EventsWithParametersCarryThem)
{
  OvQMapData map;
  QSignalSpy objectAdded(&map, &OvQMapData::objectAdded);
  QSignalSpy points(&map, &OvQMapData::pointsChanged);
  // The first parameter becomes the first signal argument and the second one the second.
  map.postEmitSignalEvent(new OvQEmitSignalEvent(OvQMapData::EMIT_OBJECT_ADDED,
                                                 new QVariant(QStringLiteral("Dock")),
                                                 new QVariant(42)));
  map.postEmitSignalEvent(new OvQEmitSignalEvent(OvQMapData::EMIT_POINTS_CHANGED,
                                                 new QVariant(3)));
  processPostedEvents();
  ASSERT_EQ(objectAdded.count(), 1);
  EXPECT_EQ(objectAdded.at(0).at(0).toString(), QStringLiteral("Dock"));
  EXPECT_EQ(objectAdded.at(0).at(1).toInt(), 42);
  ASSERT_EQ(points.count(), 1);
  EXPECT_EQ(points.at(0).at(0).toInt(), 3);
}

TEST_F(OvQMapDataTest, OtherEventsGoToTheSubjectBase)
{
  ExposedMapData map;
  QSignalSpy changed(&map, &OvQDataSubject::dataChanged);
  // This id belongs to the base class, so the map's own handler has to pass the event on for the
  // signal to appear.
  map.postEmitSignalEvent(new OvQEmitSignalEvent(OvQDataSubject::EMIT_DATA_CHANGED));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);

  QtMessageCapture messages;
  // Called directly, because a null event cannot travel through the event queue. The check reports
  // and the call returns, so the test goes on.
  map.customEvent(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"event != NULL\"")));
}

TEST_F(OvQMapDataTest, ObjectCountIsLoggedAsAWarning)
{
  OvQMapData map;
  QtMessageCapture messages;
  OvQMapData::printObjectCount();
  // Only the start of the message is compared, as the number depends on how many maps exist at
  // that moment.
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMapData current object count = ")));
}

} // namespace
