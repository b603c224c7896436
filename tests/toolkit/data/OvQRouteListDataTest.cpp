/*
 * Checks the list of routes a robot offers and the patrol state kept beside it: route in progress,
 * goal in progress and resumable route. Setters store that state at once and post an event, which
 * the list turns into the matching signal on the GUI thread. Listeners of those signals also count
 * as observers, so connecting and disconnecting them resumes and pauses the producer. The list can
 * be built with a robot id and producer or with a parent object, and the tests cover both forms.
 */
#include "OvQEmitSignalEvent.h"
#include "OvQHasRobotId.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"
#include "OvQRouteListProducer.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using FakeRouteListProducer = CountingProducer<OvQRouteListProducer>;

/// A producer that knows the robot it serves.
class RobotRouteListProducer : public FakeRouteListProducer, public OvQHasRobotId
{
public:
  // The second base class is what makes a difference to the list: with the plain counting producer
  // its robotId() is 0, with this one it is the id given here.
  explicit RobotRouteListProducer(int robotId) : myRobotId(robotId) {}
  int robotId() const override { return myRobotId; }

private:
  int myRobotId;
};

class OvQRouteListDataTest : public ::testing::Test
{
protected:
  // Runs deferred deletions after each test, so that they do not spill into the next one.
  void TearDown() override { flushDeletes(); }
};

TEST_F(OvQRouteListDataTest, RobotsListIsAPausableUniqueNameListWithItsProducer)
{
  FakeRouteListProducer producer;
  OvQRouteListData list(7, &producer);
  EXPECT_EQ(list.objectName(), QStringLiteral("Route List Data"));
  EXPECT_EQ(list.taskListName(), QStringLiteral("Routes"));
  EXPECT_TRUE(list.hasUniqueNames());
  EXPECT_FALSE(list.isOrdered());
  EXPECT_EQ(list.taskListIndex(), 4);
  EXPECT_EQ(list.parent(), nullptr);
  // The id passed to the constructor is kept apart from robotId(), which answers 0 for the same
  // list below.
  EXPECT_EQ(list.routeListRobotId(), 7);
  EXPECT_EQ(list.routeListProducer(), &producer);
  EXPECT_EQ(list.getProducer(), &producer);
  EXPECT_TRUE(list.isPausable());
  // The producer does not say which robot it serves: the list's own answer.
  EXPECT_EQ(list.robotId(), 0);

  EXPECT_EQ(list.routeInProgress(), QString());
  // The value is -1 while no route is in progress, which keeps it distinct from 0, a value that
  // other tests set.
  EXPECT_EQ(list.routeInProgressValue(), -1);
  EXPECT_EQ(list.goalInProgress(), QString());
  EXPECT_EQ(list.resumableRoute(), QString());
  EXPECT_TRUE(list.routes().isEmpty());
  EXPECT_TRUE(list.routeNames().isEmpty());
}

TEST_F(OvQRouteListDataTest, RobotIdComesFromAProducerThatKnowsIt)
{
  // Two different ids show which source each getter uses: 42 comes from the producer, 7 from the
  // constructor.
  RobotRouteListProducer producer(42);
  OvQRouteListData list(7, &producer);
  EXPECT_EQ(list.robotId(), 42);
  EXPECT_EQ(list.routeListRobotId(), 7);
}

TEST_F(OvQRouteListDataTest, ClearProducerForgetsTheTypedProducerToo)
{
  RobotRouteListProducer producer(42);
  OvQRouteListData list(7, &producer);
  // What a producer does when it stops production.
  list.clearProducer();
  EXPECT_EQ(list.getProducer(), nullptr);
  EXPECT_EQ(list.routeListProducer(), nullptr);
  // The producer still exists and still knows 42, but the list has let go of it and falls back to
  // 0.
  EXPECT_EQ(list.robotId(), 0);
}

// The missing producer is logged as an assertion that does not stop construction, and the list
// keeps storing patrol state afterwards.
TEST_F(OvQRouteListDataTest, MissingProducerIsReportedAndTolerated)
{
  QtMessageCapture qt;
  OvQRouteListData list(3, nullptr);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"producer != NULL\"")));
  EXPECT_EQ(list.routeListProducer(), nullptr);
  EXPECT_EQ(list.robotId(), 0);
  list.setGoalInProgress(QStringLiteral("G"));
  EXPECT_EQ(list.goalInProgress(), QStringLiteral("G"));
}

TEST_F(OvQRouteListDataTest, MapsListHasAParentAndNoProducer)
{
  QObject owner;
  // The name passed here does not become the object name, as the checks below show. The list is a
  // child of owner, which deletes it at the end of the test.
  OvQRouteListData *list = new OvQRouteListData(&owner, "custom name");
  EXPECT_EQ(list->parent(), &owner);
  EXPECT_EQ(list->objectName(), QStringLiteral("Route List Data"));
  EXPECT_EQ(list->taskListName(), QStringLiteral("Routes"));
  EXPECT_EQ(list->taskListIndex(), 4);
  EXPECT_TRUE(list->hasUniqueNames());
  EXPECT_EQ(list->routeListRobotId(), 0);
  EXPECT_EQ(list->routeListProducer(), nullptr);
  EXPECT_FALSE(list->isPausable());
}

TEST_F(OvQRouteListDataTest, SettersOnAWorkerThreadSignalOnTheGuiThread)
{
  FakeRouteListProducer producer;
  OvQRouteListData list(1, &producer);
  QThread *guiThread = QCoreApplication::instance()->thread();
  std::atomic<int> offThread{0};
  // Appended to without a lock, which holds as long as the lambdas run on the GUI thread;
  // offThread reports when they do not.
  QStringList received;
  // Connected without a receiver object, so the lambda runs in whichever thread emits the signal.
  // That is what lets the thread comparison detect an emission from the worker.
  QObject::connect(&list, &OvQRouteListData::routeInProgressChanged,
                   [&](const QString &name, int value) {
                     if (QThread::currentThread() != guiThread)
                       ++offThread;
                     received << QStringLiteral("route %1 %2").arg(name).arg(value);
                   });
  QObject::connect(&list, &OvQRouteListData::goalInProgressChanged, [&](const QString &name) {
    if (QThread::currentThread() != guiThread)
      ++offThread;
    received << QStringLiteral("goal %1").arg(name);
  });
  QObject::connect(&list, &OvQRouteListData::routeResumableChanged,
                   [&](const QString &name, bool resumable) {
                     if (QThread::currentThread() != guiThread)
                       ++offThread;
                     received << QStringLiteral("resumable %1 %2").arg(name).arg(resumable ? 1 : 0);
                   });
  // Attached before the worker starts, so that a content notice from any of the four setter calls
  // would be counted.
  QSignalSpy changed(&list, &OvQDataSubject::dataChanged);

  std::thread worker([&] {
    list.setRouteInProgress(QStringLiteral("R"), 2, true);
    list.setGoalInProgress(QStringLiteral("G"));
    // A repeated notice is passed on again.
    list.setGoalInProgress(QStringLiteral("G"));
    list.setRouteResumable(QStringLiteral("R"), true);
  });
  // After the join the worker's writes can be read from this thread. No events have run yet, so
  // the stored route is already visible while received is still empty.
  worker.join();

  // Stored at once, signalled on the GUI thread later.
  EXPECT_EQ(list.routeInProgress(), QStringLiteral("R"));
  EXPECT_TRUE(received.isEmpty());
  // Four entries are due: one for the route, two for the repeated goal and one for the resumable
  // route. The extra event run afterwards would bring a fifth to light.
  ASSERT_TRUE(processEventsUntil([&] { return received.size() == 4; }));
  processPostedEvents();
  EXPECT_EQ(offThread, 0);
  // The order matters as well: signals arrive in the order in which the setters were called.
  EXPECT_EQ(received, QStringList({QStringLiteral("route R 2"), QStringLiteral("goal G"),
                                   QStringLiteral("goal G"), QStringLiteral("resumable R 1")}));
  // The patrol notices are no content change.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(list.routeInProgressValue(), 2);
  EXPECT_TRUE(list.isRouteLooping(QStringLiteral("R")));
  EXPECT_TRUE(list.isRouteResumable(QStringLiteral("R")));
  EXPECT_EQ(list.resumableRoute(), QStringLiteral("R"));
}

TEST_F(OvQRouteListDataTest, LoopingAndResumableNeedANonEmptyMatchingName)
{
  struct Case
  {
    const char *what;
    QString stored;
    bool flag;
    QString asked;
    bool expected;
  };
  // Names are compared with case. The last two rows store an empty name with the flag set: it
  // equals the name asked for, yet the answer has to be false, or a list with no route at all
  // would claim to loop.
  const Case cases[] = {
      {"matching name with flag", QStringLiteral("R"), true, QStringLiteral("R"), true},
      {"matching name without flag", QStringLiteral("R"), false, QStringLiteral("R"), false},
      {"other name", QStringLiteral("R"), true, QStringLiteral("S"), false},
      {"case differs", QStringLiteral("R"), true, QStringLiteral("r"), false},
      {"empty name, empty stored, flag set", QString(), true, QString(), false},
      {"empty text, empty stored, flag set", QString(), true, QStringLiteral(""), false},
  };
  FakeRouteListProducer producer;
  OvQRouteListData list(1, &producer);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Both setters get the same name and flag, so one row tests the two predicates alike. The
    // calls after the loop then use different names to show that the two are independent.
    list.setRouteInProgress(c.stored, 0, c.flag);
    list.setRouteResumable(c.stored, c.flag);
    EXPECT_EQ(list.isRouteLooping(c.asked), c.expected);
    EXPECT_EQ(list.isRouteResumable(c.asked), c.expected);
  }
  // Looping follows the route in progress, resumable the resumable route.
  list.setRouteInProgress(QStringLiteral("R"), 0, true);
  list.setRouteResumable(QStringLiteral("S"), true);
  EXPECT_TRUE(list.isRouteLooping(QStringLiteral("R")));
  EXPECT_FALSE(list.isRouteLooping(QStringLiteral("S")));
  EXPECT_TRUE(list.isRouteResumable(QStringLiteral("S")));
  EXPECT_FALSE(list.isRouteResumable(QStringLiteral("R")));
}

TEST_F(OvQRouteListDataTest, RoutesSkipEntriesThatAreNoRoutes)
{
  // A single null argument selects the constructor that takes a parent, so this list has no
  // producer.
  OvQRouteListData list(nullptr);
  OvQRouteData *patrol = new OvQRouteData(QStringLiteral("patrol"));
  OvQRouteData *loop = new OvQRouteData(QStringLiteral("loop"));
  ASSERT_TRUE(list.append(patrol, false));
  ASSERT_TRUE(list.append(new OvQTaskData(QStringLiteral("dock"), QString()), false));
  ASSERT_TRUE(list.append(loop, false));

  QtMessageCapture qt;
  EXPECT_EQ(list.routes(), QList<OvQRouteData *>({patrol, loop}));
  // Read straight after routes(), so the single assertion stems from the dock entry being passed
  // over there.
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"route != NULL\"")), 1);
  EXPECT_EQ(list.routeNames(),
            QStringList({QStringLiteral("patrol"), QStringLiteral("dock"), QStringLiteral("loop")}));
  // routeNames() above includes dock, but findRoute() does not return it: a name from that list is
  // no guarantee of a route.
  EXPECT_EQ(list.findRoute(QStringLiteral("loop")), loop);
  EXPECT_EQ(list.findRoute(QStringLiteral("dock")), nullptr);
  EXPECT_EQ(list.findRoute(QStringLiteral("missing")), nullptr);
  EXPECT_EQ(list.findRoute(QString()), nullptr);
}

TEST_F(OvQRouteListDataTest, ListenersOfEachPatrolSignalKeepTheProducerRunning)
{
  struct Case
  {
    const char *signal;
    const char *slot;
  };
  // The slot merely has to be connectable, as a slot may take fewer arguments than the signal. The
  // test calls none of the setters that emit these signals, so it is not expected to run.
  const Case cases[] = {
      {SIGNAL(routeInProgressChanged(const QString &, int)), SLOT(deleteLater())},
      {SIGNAL(goalInProgressChanged(const QString &)), SLOT(deleteLater())},
      {SIGNAL(routeResumableChanged(const QString &, bool)), SLOT(deleteLater())},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.signal);
    FakeRouteListProducer producer;
    OvQRouteListData list(1, &producer);
    list.setInitialized(true);
    // Nobody listens at initialization: the producer pauses.
    ASSERT_TRUE(processEventsUntil([&] { return producer.myPauses == 1; }));

    QObject receiver;
    ASSERT_TRUE(static_cast<bool>(QObject::connect(&list, c.signal, &receiver, c.slot)));
    // The connection alone has to resume the producer; no other call is made on the list between
    // the pause and this wait.
    ASSERT_TRUE(processEventsUntil([&] { return producer.myResumes == 1; }));
    EXPECT_FALSE(producer.isPaused());

    ASSERT_TRUE(QObject::disconnect(&list, c.signal, &receiver, c.slot));
    // Two pauses in total: one after initialization and one after the last listener has left. From
    // then on the data no longer counts as current.
    ASSERT_TRUE(processEventsUntil([&] { return producer.myPauses == 2; }));
    EXPECT_FALSE(list.isDataCurrent());
  }
}

TEST_F(OvQRouteListDataTest, EventsWithoutTheirParametersEmitNothing)
{
  OvQRouteListData list(nullptr);
  QSignalSpy routeSpy(&list, &OvQRouteListData::routeInProgressChanged);
  QSignalSpy goalSpy(&list, &OvQRouteListData::goalInProgressChanged);
  QSignalSpy resumableSpy(&list, &OvQRouteListData::routeResumableChanged);

  // Each event lacks something: the first has a route name but no value, the second has no
  // parameter, and the third has a flag but a null name. The event queue owns the posted events
  // and deletes them after delivery.
  QCoreApplication::postEvent(&list, new OvQEmitSignalEvent(OvQRouteListData::EMIT_ROUTE_IN_PROGRESS,
                                                            new QVariant(QStringLiteral("R"))));
  QCoreApplication::postEvent(&list, new OvQEmitSignalEvent(OvQRouteListData::EMIT_GOAL_IN_PROGRESS));
  QCoreApplication::postEvent(&list, new OvQEmitSignalEvent(OvQRouteListData::EMIT_ROUTE_RESUMABLE,
                                                            nullptr, new QVariant(true)));
  // Delivers the three events together; the spies were connected beforehand, so an emission with
  // made-up values would be seen.
  processPostedEvents();
  EXPECT_EQ(routeSpy.count(), 0);
  EXPECT_EQ(goalSpy.count(), 0);
  EXPECT_EQ(resumableSpy.count(), 0);

  // The base's events still work.
  QSignalSpy changed(&list, &OvQDataSubject::dataChanged);
  list.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() == 1; }));
}

} // namespace
