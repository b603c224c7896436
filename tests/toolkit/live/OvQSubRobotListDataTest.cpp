/*
 * Drives the list of sub robots the way its users do: changes come from a worker thread, and the
 * results are read on the GUI thread. The fixture turns the add, remove and map name signals into
 * lines of text in one vector, so a test compares their content and order together. Most tests
 * initialize the list, make changes through callOnWorkerAndPump(), then check the lines, the count
 * and the captured Qt messages. The state before initialize() matters: until then appends take
 * effect at once and announce nothing, afterwards they wait for the GUI loop.
 */
#include "OvQSubRobotListData.h"

#include "OvQEmitSignalEvent.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// myProducer is declared before myList because the list is constructed with its address, so the
// producer also outlives the list. The connections are made in the constructor body, when
// mySignals already exists.
class OvQSubRobotListDataTest : public ::testing::Test
{
protected:
  OvQSubRobotListDataTest()
  {
    // No context object is given, so Qt calls these lambdas directly in the emitting thread. The
    // unlocked vector therefore relies on the signals being emitted on the thread that runs the
    // test.
    QObject::connect(&myList, &OvQSubRobotListData::subRobotAdded,
                     [this](const QString &host, const QString &name) {
                       mySignals.push_back("added " + host.toStdString() + " " + name.toStdString());
                     });
    QObject::connect(&myList, &OvQSubRobotListData::aboutToRemoveSubRobot,
                     [this](const QString &host, const QString &name) {
                       // The robot is still in the list while receivers hear of it.
                       mySignals.push_back("removing " + host.toStdString() + " " + name.toStdString() +
                                           (myList.findIndex(name) >= 0 ? " listed" : " unlisted"));
                     });
    QObject::connect(&myList, &OvQSubRobotListData::mapNameChanged,
                     [this](const QString &robot, const QString &map) {
                       mySignals.push_back("map " + robot.toStdString() + " " + map.toStdString());
                     });
  }

  /// Initializes the list and delivers the notices.
  void initialize()
  {
    // The pump flushes the notices of the initialization itself. A dataChanged counter created
    // after this call then starts from zero and can expect exactly 1 for one change.
    myList.setInitialized(true);
    pumpGuiLoop();
  }

  CountingProducer<> myProducer;
  OvQSubRobotListData myList{3, &myProducer};
  std::vector<std::string> mySignals;
};

// The port decides the expected texts: with 7272 the host text is just "alpha", with another port
// it carries the number, as in "beta:7000".
OvQRobotServerInfo robot(const char *host, int port, const char *name)
{
  return OvQRobotServerInfo(host, port, name);
}

TEST_F(OvQSubRobotListDataTest, Construction)
{
  EXPECT_EQ(myList.objectName(), QStringLiteral("Sub Robot List"));
  EXPECT_EQ(myList.robotId(), 3);
  EXPECT_EQ(myList.getProducer(), &myProducer);
  EXPECT_FALSE(myList.isPausable());
  EXPECT_EQ(myList.getRobotServerInfoCount(), 0);
  EXPECT_FALSE(myList.centralServerHasMapData());
}

TEST_F(OvQSubRobotListDataTest, BeforeInitializationAdditionsLandSilently)
{
  EmissionCounter changed(&myList, &OvQDataSubject::dataChanged);
  QtMessageCapture qt;
  callOnWorkerAndPump([&] {
    // Entries are matched by name alone. The third append has another host and port but the name
    // A, so three appends leave two entries.
    myList.append(robot("alpha", 7272, "A"));
    myList.append(robot("beta", 7000, "B"));
    myList.append(robot("alpha2", 7100, "A"));
  });
  ASSERT_EQ(myList.getRobotServerInfoCount(), 2);
  // The second A replaced the first, in its place.
  EXPECT_STREQ(myList.getRobotServerInfo(0).serverHostName(), "alpha2");
  EXPECT_EQ(myList.getRobotServerInfo(0).serverPort(), 7100);
  EXPECT_STREQ(myList.getRobotServerInfo(1).hostText(), "beta:7000");
  EXPECT_EQ(qt.count("OvQSubRobotListData::append() overwriting robot A (alpha2:7100)"), 1);
  EXPECT_EQ(qt.count("OvQSubRobotListData::append() previous was A (alpha)"), 1);
  EXPECT_EQ(qt.count("OvQSubRobotListData::append() new is A (alpha2:7100)"), 1);
  // All three messages belong to the overwrite, so the two ordinary appends logged nothing.
  EXPECT_EQ(qt.messages().size(), 3);
  // The loop has been pumped by now, so an empty vector means that nothing was announced, not that
  // delivery is still pending.
  EXPECT_TRUE(mySignals.empty());
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(OvQSubRobotListDataTest, AfterInitializationChangesArriveOnTheGuiThread)
{
  initialize();
  EmissionCounter changed(&myList, &OvQDataSubject::dataChanged);
  // callOnWorker() leaves out the pump to separate the request from its effect: the count is still
  // 0 on the next line and becomes 1 only after pumpGuiLoop().
  callOnWorker([&] { myList.append(robot("alpha", 7272, "A")); });
  EXPECT_EQ(myList.getRobotServerInfoCount(), 0);
  pumpGuiLoop();
  ASSERT_EQ(myList.getRobotServerInfoCount(), 1);
  EXPECT_EQ(myList.findIndex(QStringLiteral("A")), 0);
  EXPECT_EQ(mySignals, std::vector<std::string>({"added alpha A"}));
  // take() also resets the counter, so each later check counts only the changes since the previous
  // one.
  EXPECT_EQ(changed.take(), 1);

  // A duplicate is refused and announces nothing.
  QtMessageCapture qt;
  // Once the list is initialized the rule for a known name is reversed: the existing entry stays
  // and the new one is dropped, even though its host differs.
  callOnWorkerAndPump([&] { myList.append(robot("other", 7272, "A")); });
  EXPECT_EQ(myList.getRobotServerInfoCount(), 1);
  EXPECT_TRUE(qt.contains("OvQSubRobotListData::append() cannot add duplicate robot A (other)"));
  EXPECT_EQ(mySignals.size(), 1u);
  EXPECT_EQ(changed.take(), 0);

  callOnWorkerAndPump([&] { myList.remove(robot("alpha", 7272, "A")); });
  EXPECT_EQ(myList.getRobotServerInfoCount(), 0);
  EXPECT_EQ(mySignals.back(), "removing alpha A listed");
  EXPECT_EQ(changed.take(), 1);
}

TEST_F(OvQSubRobotListDataTest, HeldEventsAreReleasedInOrder)
{
  initialize();
  myList.holdEvents();
  callOnWorkerAndPump([&] {
    myList.append(robot("beta", 7000, "B"));
    myList.append(robot("gamma", 7272, "C"));
    // B is removed while its own append is still held, so the list does not contain it at the time
    // of the call. Because the events are released in order, the add lands first and the removal
    // finds its entry, hence "listed" below.
    myList.remove(robot("beta", 7000, "B"));
  });
  EXPECT_TRUE(mySignals.empty());
  EXPECT_EQ(myList.getRobotServerInfoCount(), 0);

  myList.releaseEvents();
  pumpGuiLoop();
  EXPECT_EQ(mySignals, std::vector<std::string>({"added beta:7000 B", "added gamma C",
                                                 "removing beta:7000 B listed"}));
  // Two adds and one removal leave one entry, and C has moved up to index 0.
  ASSERT_EQ(myList.getRobotServerInfoCount(), 1);
  EXPECT_STREQ(myList.getRobotServerInfo(0).serverText(), "C");

  // Released: the next change goes straight through.
  callOnWorkerAndPump([&] { myList.append(robot("delta", 7272, "D")); });
  EXPECT_EQ(mySignals.back(), "added delta D");
}

TEST_F(OvQSubRobotListDataTest, EventsStillHeldAtDestructionAreFreed)
{
  // A local list is used because it has to die in the middle of the test with two events held.
  // There is no expectation: a double free or a leak would show as a crash or in a memory checker.
  auto list = std::make_unique<OvQSubRobotListData>(4, nullptr);
  list->setInitialized(true);
  list->holdEvents();
  list->append(robot("alpha", 7272, "A"));
  list->setMapName("A", "warehouse");
  list.reset();
  pumpGuiLoop();
}

TEST_F(OvQSubRobotListDataTest, HostTextsOnAndOffTheDefaultPort)
{
  initialize();
  callOnWorkerAndPump([&] {
    myList.append(robot("alpha", 7272, "A"));
    myList.append(robot("beta", 7000, "B"));
  });
  EXPECT_EQ(mySignals, std::vector<std::string>({"added alpha A", "added beta:7000 B"}));
  // Host and port must both match: beta is found at index 1 with 7000, but asking with the default
  // port gives -1.
  EXPECT_EQ(myList.findIndex(QStringLiteral("beta"), 7000), 1);
  EXPECT_EQ(myList.findIndex(QStringLiteral("beta"), 7272), -1);

  callOnWorkerAndPump([&] {
    // The removal has to find both the entry whose host text carries a port and the one whose text
    // does not.
    myList.remove(robot("beta", 7000, "B"));
    myList.remove(robot("alpha", 7272, "A"));
  });
  EXPECT_EQ(myList.getRobotServerInfoCount(), 0);
}

TEST_F(OvQSubRobotListDataTest, RemovingAnUnknownRobotIsStillAnnounced)
{
  initialize();
  callOnWorkerAndPump([&] { myList.append(robot("alpha", 7272, "A")); });
  QtMessageCapture qt;
  // remove() cannot rely on its own lookup, since the append may still be waiting, as in the test
  // of held events. It therefore only logs the miss and posts the event, and the miss is reported
  // again on delivery.
  callOnWorkerAndPump([&] { myList.remove(robot("ghost", 7272, "G")); });
  EXPECT_EQ(mySignals.back(), "removing ghost G unlisted");
  EXPECT_EQ(myList.getRobotServerInfoCount(), 1);
  EXPECT_TRUE(qt.contains("OvQSubRobotListData::remove cannot find G (ghost), posting event anyway"));
  // A failed assertion is logged here and execution goes on, which is why the messages after it
  // can be checked too.
  EXPECT_TRUE(qt.contains("ASSERT: \"findIndex(robotServerInfo) >= 0\""));
  EXPECT_TRUE(qt.contains("OvQSubRobotListData cannot find G (ghost) to remove"));
  EXPECT_TRUE(qt.contains("OvQSubRobotListData::doRemoveRobot(ghost, G) main entry not found"));
  EXPECT_TRUE(qt.contains("   [0] : A (alpha)"));
}

TEST_F(OvQSubRobotListDataTest, MapNames)
{
  initialize();
  EmissionCounter changed(&myList, &OvQDataSubject::dataChanged);
  QtMessageCapture qt;
  // Null and empty mean different things: an unknown robot gives a null string and a message,
  // while the empty robot name gives an empty, non-null string and no message.
  EXPECT_TRUE(myList.mapName("A").isNull());
  EXPECT_TRUE(qt.contains("OvQSubRobotListData::mapName(A) not found"));
  qt.clear();
  EXPECT_TRUE(myList.mapName("").isEmpty());
  EXPECT_FALSE(myList.mapName("").isNull());
  EXPECT_TRUE(qt.messages().isEmpty());

  callOnWorkerAndPump([&] {
    // No robot A was appended, so a map name is accepted without a list entry. Setting the same
    // name twice yields one signal and one dataChanged.
    myList.setMapName("A", "warehouse");
    myList.setMapName("A", "warehouse");
  });
  EXPECT_EQ(mySignals, std::vector<std::string>({"map A warehouse"}));
  EXPECT_EQ(changed.take(), 1);
  EXPECT_EQ(myList.mapName("A"), QStringLiteral("warehouse"));
  EXPECT_TRUE(myList.centralServerHasMapData());

  qt.clear();
  myList.setMapName(QString(), "x");
  EXPECT_TRUE(qt.contains("ASSERT: \"!robotName.isNull()\""));
}

TEST_F(OvQSubRobotListDataTest, MapNameOfARemovedRobotGoesWithIt)
{
  initialize();
  callOnWorkerAndPump([&] {
    myList.append(robot("alpha", 7272, "A"));
    myList.setMapName("A", "warehouse");
    myList.remove(robot("alpha", 7272, "A"));
  });
  QtMessageCapture qt;
  // Null, not just empty, shows that the name was forgotten and not merely cleared.
  EXPECT_TRUE(myList.mapName("A").isNull());
}

TEST_F(OvQSubRobotListDataTest, IndexOutsideTheListGivesTheNullServerInfo)
{
  // The list is not initialized, so the append lands without a pump. With one entry, index 1 is
  // the first one past the end and -1 the first one before the start; each logs one assertion.
  myList.append(robot("alpha", 7272, "A"));
  QtMessageCapture qt;
  OvQRobotServerInfo info = myList.getRobotServerInfo(1);
  EXPECT_EQ(info.serverPort(), 0);
  EXPECT_STREQ(info.serverHostName(), "");
  EXPECT_TRUE(myList.getRobotServerInfo(-1).serverPort() == 0);
  EXPECT_EQ(qt.count("ASSERT: \"(index >= 0) && (index < mySubRobotList.size())\""), 2);
}

TEST_F(OvQSubRobotListDataTest, ReadsWaitForTheLock)
{
  // The entry makes index 0 valid, so the first read below does not run into the index assertion.
  myList.append(robot("alpha", 7272, "A"));
  EXPECT_TRUE(accessWaitsForLock(myList, [&] { myList.getRobotServerInfo(0); }));
  EXPECT_TRUE(accessWaitsForLock(myList, [&] { myList.getRobotServerInfoCount(); }));
  EXPECT_TRUE(accessWaitsForLock(myList, [&] { myList.centralServerHasMapData(); }));
}

TEST_F(OvQSubRobotListDataTest, ListEventWithoutItsTextsIsRefused)
{
  initialize();
  QtMessageCapture qt;
  // The event is posted straight to the list, bypassing append(), with one text where an add needs
  // two. Qt owns a posted event, so the test does not delete it.
  QCoreApplication::postEvent(&myList, new OvQEmitSignalEvent(OvQSubRobotListData::EMIT_ADD_ROBOT,
                                                              new QVariant(QStringLiteral("x"))));
  pumpGuiLoop();
  EXPECT_TRUE(qt.contains(
    "ASSERT: \"(signalEvent->getSignalParam() != NULL) && (signalEvent->getSignalParam2() != NULL)\""));
  EXPECT_TRUE(mySignals.empty());
  EXPECT_EQ(myList.getRobotServerInfoCount(), 0);
}

} // namespace
