/*
 * Checks schedule items, the time record behind them and the lists that hold them, from single
 * setters up to cloning a list. A setter stores its value at once, but the signals go out later
 * through posted events. Tests therefore wait with processEventsUntil for signals they expect, and
 * drain the queue with processPostedEvents before asserting that nothing came. ItemSpies counts
 * the signals of one item, and QtMessageCapture collects the assertion texts printed by refused
 * calls, which return instead of aborting. FakeItem replaces a real data object where the sort
 * alone matters.
 */
#include "OvQEmitSignalEvent.h"
#include "OvQHasSchedTime.h"
#include "OvQMacroTaskData.h"
#include "OvQRouteData.h"
#include "OvQSchedItemHelper.h"
#include "OvQSchedItemList.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQSchedTaskListData.h"
#include "OvQTaskData.h"

#include "OvConfigArg.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// A fixed day keeps the expected times independent of the clock of the machine running the tests.
const QDate DAY(2024, 3, 14);

// dayOffset moves the date and leaves the time alone: at(23, 0, -1) is 23:00 on 13 March and
// at(17, 45, 3) is 17:45 on 17 March.
QDateTime at(int hour, int minute, int dayOffset = 0)
{
  return QDateTime(DAY.addDays(dayOffset), QTime(hour, minute));
}

/// A plain schedule item for the sort, without a data subject around it.
class FakeItem : public OvQHasSchedTime
{
public:
  explicit FakeItem(const QDateTime &start) : myStart(start) {}
  QDateTime startTime() override { return myStart; }
  int duration() override { return 0; }
  bool isFixedDuration() override { return false; }
  int status() override { return STATUS_NONE; }
  QDateTime actualStartTime() override { return QDateTime(); }
  QDateTime actualEndTime() override { return QDateTime(); }
  void setStartTime(const QDateTime &start) override { myStart = start; }
  // This setter and the ones below drop their value, because the comparison is tested on start
  // times alone.
  void setDuration(int) override {}
  void setFixedDuration(bool) override {}
  void setStatus(int) override {}
  void setActualStartTime(const QDateTime &) override {}
  void setActualEndTime(const QDateTime &) override {}

private:
  QDateTime myStart;
};

/// Lets a test hand the record events it could not post (a null event).
class ExposedHelper : public OvQSchedItemHelper
{
public:
  using OvQSchedItemHelper::OvQSchedItemHelper;
  using OvQSchedItemHelper::customEvent;
};

/// Spies on the signals a schedule item sends its observers.
struct ItemSpies
{
  // The string-based SIGNAL() form finds the signals by name at run time, so one constructor
  // serves scheduled routes and scheduled tasks alike. A signal the object does not have leaves
  // its spy invalid with a count of zero, which a test expecting silence would not notice.
  explicit ItemSpies(QObject *item)
      : time(item, SIGNAL(timeChanged())),
        duration(item, SIGNAL(durationChanged(int))),
        status(item, SIGNAL(statusChanged(int))),
        data(item, SIGNAL(dataChanged()))
  {
  }
  // Leaves out dataChanged, which also follows changes of the fixed duration and the actual times
  // and so has to be counted apart.
  int itemSignals() const { return int(time.count() + duration.count() + status.count()); }

  QSignalSpy time;
  QSignalSpy duration;
  QSignalSpy status;
  QSignalSpy data;
};

OvConfigArg intParam(const char *name, int value)
{
  OvConfigArg arg(name, value, "an integer");
  return arg;
}

} // namespace

// ---------------------------------------------------------------------------
// The time record

class SchedItemRecordTest : public ::testing::Test
{
protected:
  void TearDown() override { flushDeletes(); }

  // Being a fixture member, the master outlives the items made from it, which are locals of the
  // test bodies.
  OvQTaskData myMaster{QStringLiteral("say"), QStringLiteral("Say something")};
};

TEST_F(SchedItemRecordTest, ItemsStartWithTheirDefaultsAndSilently)
{
  OvQRouteData route(QStringLiteral("patrol"));
  OvQSchedRouteData routeItem(&route, at(10, 0));
  OvQSchedTaskData taskItem(&myMaster, at(11, 0));
  // Attached after construction, yet still able to catch what construction posted, as such an
  // event would not be delivered before processPostedEvents runs below.
  ItemSpies routeSpies(&routeItem);
  ItemSpies taskSpies(&taskItem);

  struct Expected
  {
    OvQHasSchedTime *item;
    QDateTime start;
    int duration;
  };
  // Both item types are checked through their common interface. They differ in the default
  // duration, 60 for a route and 15 for a task.
  const Expected cases[] = {{&routeItem, at(10, 0), 60}, {&taskItem, at(11, 0), 15}};
  for (const Expected &c : cases)
  {
    EXPECT_EQ(c.item->startTime(), c.start);
    EXPECT_EQ(c.item->duration(), c.duration);
    EXPECT_FALSE(c.item->isFixedDuration());
    EXPECT_EQ(c.item->status(), OvQHasSchedTime::STATUS_NONE);
    EXPECT_TRUE(c.item->actualStartTime().isNull());
    EXPECT_TRUE(c.item->actualEndTime().isNull());
  }

  // Setting the start time while being made posted nothing.
  processPostedEvents();
  EXPECT_EQ(routeSpies.itemSignals(), 0);
  EXPECT_EQ(routeSpies.data.count(), 0);
  EXPECT_EQ(taskSpies.itemSignals(), 0);
  EXPECT_EQ(taskSpies.data.count(), 0);
}

// Each row sets a value, waits for dataChanged, sets the same value again and only then compares
// the counts. The start time row, for example, must end with one timeChanged and one dataChanged,
// although the setter ran twice.
TEST_F(SchedItemRecordTest, EachSetterSendsItsOwnSignalOnce)
{
  struct Case
  {
    const char *what;
    std::function<void(OvQHasSchedTime *)> set;
    // Reads the value back straight after the setter, before any event is processed, so storing
    // must not depend on the event loop.
    std::function<bool(OvQHasSchedTime *)> stored;
    // The expected counts cover both calls of the setter. Rows with three zeros are fields that
    // announce a change through dataChanged alone.
    int timeSignals;
    int durationSignals;
    int statusSignals;
  };
  const QDateTime later = at(12, 30);
  const QDateTime started = at(12, 31);
  const QDateTime ended = at(13, 2);
  const std::vector<Case> cases = {
      {"start time", [&](OvQHasSchedTime *i) { i->setStartTime(later); },
       [&](OvQHasSchedTime *i) { return i->startTime() == later; }, 1, 0, 0},
      {"duration", [](OvQHasSchedTime *i) { i->setDuration(45); },
       [](OvQHasSchedTime *i) { return i->duration() == 45; }, 0, 1, 0},
      {"status", [](OvQHasSchedTime *i) { i->setStatus(OvQHasSchedTime::STATUS_IN_PROGRESS); },
       [](OvQHasSchedTime *i) { return i->status() == OvQHasSchedTime::STATUS_IN_PROGRESS; }, 0,
       0, 1},
      {"fixed duration", [](OvQHasSchedTime *i) { i->setFixedDuration(true); },
       [](OvQHasSchedTime *i) { return i->isFixedDuration(); }, 0, 0, 0},
      {"actual start", [&](OvQHasSchedTime *i) { i->setActualStartTime(started); },
       [&](OvQHasSchedTime *i) { return i->actualStartTime() == started; }, 0, 0, 0},
      {"actual end", [&](OvQHasSchedTime *i) { i->setActualEndTime(ended); },
       [&](OvQHasSchedTime *i) { return i->actualEndTime() == ended; }, 0, 0, 0},
  };

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh item for each row keeps the counts apart and makes the first call a real change,
    // such as the duration going from 15 to 45.
    OvQSchedTaskData item(&myMaster, at(9, 0));
    ItemSpies spies(&item);

    c.set(&item);
    EXPECT_TRUE(c.stored(&item));
    // Without this first notice the unchanged count after the second call would prove nothing,
    // hence ASSERT instead of EXPECT.
    ASSERT_TRUE(processEventsUntil([&] { return spies.data.count() == 1; }));
    // Setting it again to the same value is no change at all.
    c.set(&item);
    // Delivers whatever the second call may have posted, so that the counts below are final.
    processPostedEvents();

    EXPECT_EQ(spies.data.count(), 1);
    EXPECT_EQ(spies.time.count(), c.timeSignals);
    EXPECT_EQ(spies.duration.count(), c.durationSignals);
    EXPECT_EQ(spies.status.count(), c.statusSignals);
  }
}

TEST_F(SchedItemRecordTest, SignalsCarryTheNewValue)
{
  OvQSchedTaskData item(&myMaster, at(9, 0));
  ItemSpies spies(&item);
  item.setDuration(20);
  item.setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  item.setStatus(OvQHasSchedTime::STATUS_FAILED);
  // Both status changes happen before any event is delivered, and still two signals arrive, each
  // with the value of its own call. The value therefore travels with the event. If it were read
  // from the record on delivery, both signals would carry STATUS_FAILED.
  ASSERT_TRUE(processEventsUntil([&] { return spies.status.count() == 2; }));
  ASSERT_EQ(spies.duration.count(), 1);
  EXPECT_EQ(spies.duration.at(0).at(0).toInt(), 20);
  EXPECT_EQ(spies.status.at(0).at(0).toInt(), OvQHasSchedTime::STATUS_COMPLETED);
  EXPECT_EQ(spies.status.at(1).at(0).toInt(), OvQHasSchedTime::STATUS_FAILED);
}

// The setter compares more finely than the sort does: one millisecond is a change here, while
// compareItems treats items less than a second apart as equal.
TEST_F(SchedItemRecordTest, StartTimesCompareByDateAndTime)
{
  OvQSchedTaskData item(&myMaster, at(9, 0));
  ItemSpies spies(&item);
  // The same moment given anew is no change ...
  item.setStartTime(QDateTime(DAY, QTime(9, 0)));
  processPostedEvents();
  EXPECT_EQ(spies.time.count(), 0);
  // ... a millisecond later is.
  item.setStartTime(QDateTime(DAY, QTime(9, 0, 0, 1)));
  ASSERT_TRUE(processEventsUntil([&] { return spies.time.count() == 1; }));
  // Back to no start time at all.
  item.setStartTime(QDateTime());
  // A null date and time is a legal start time and differs from the stored one, so it counts as
  // the second change.
  ASSERT_TRUE(processEventsUntil([&] { return spies.time.count() == 2; }));
  EXPECT_TRUE(item.startTime().isNull());
}

// The record neither clamps nor rejects. A status three past STATUS_COUNT and a duration of -5 are
// read back unchanged, so code that uses them, for instance as an index, cannot rely on their
// range.
TEST_F(SchedItemRecordTest, ValuesOutOfRangeAreStoredAsGiven)
{
  OvQSchedTaskData item(&myMaster, at(9, 0));
  item.setStatus(OvQHasSchedTime::STATUS_COUNT + 3);
  item.setDuration(-5);
  EXPECT_EQ(item.status(), OvQHasSchedTime::STATUS_COUNT + 3);
  EXPECT_EQ(item.duration(), -5);
}

TEST_F(SchedItemRecordTest, RecordIsSilentUntilItsSignalsAreConnected)
{
  OvQSchedTaskData owner(&myMaster, at(9, 0));
  ItemSpies ownerSpies(&owner);
  // Made by hand with the item as its owner, and 30 becomes its starting duration. Until
  // connectSignals() is called, its setters store values without either object emitting anything.
  ExposedHelper record(&owner, 30);
  EXPECT_EQ(record.parent(), &owner);
  EXPECT_EQ(record.duration(), 30);
  QSignalSpy recordStatus(&record, SIGNAL(statusChanged(int)));

  record.setStartTime(at(8, 0));
  record.setDuration(40);
  record.setStatus(OvQHasSchedTime::STATUS_PENDING);
  // Has to run before connectSignals(). An event still waiting in the queue would otherwise be
  // delivered to the connected record and be counted in the second half of the test.
  processPostedEvents();
  EXPECT_EQ(record.startTime(), at(8, 0));
  EXPECT_EQ(record.duration(), 40);
  EXPECT_EQ(record.status(), OvQHasSchedTime::STATUS_PENDING);
  EXPECT_EQ(recordStatus.count(), 0);
  EXPECT_EQ(ownerSpies.itemSignals(), 0);
  EXPECT_EQ(ownerSpies.data.count(), 0);

  // Connected, the record speaks through its owner.
  record.connectSignals();
  record.setStatus(OvQHasSchedTime::STATUS_OVERDUE);
  ASSERT_TRUE(processEventsUntil([&] { return ownerSpies.status.count() == 1; }));
  // One change is seen twice, once on the record itself and once on its owner, which also sends
  // one dataChanged.
  EXPECT_EQ(recordStatus.count(), 1);
  EXPECT_EQ(ownerSpies.status.at(0).at(0).toInt(), OvQHasSchedTime::STATUS_OVERDUE);
  EXPECT_EQ(ownerSpies.data.count(), 1);
}

TEST_F(SchedItemRecordTest, EventsWithoutTheirValueEmitNothing)
{
  OvQSchedTaskData owner(&myMaster, at(9, 0));
  ExposedHelper record(&owner, 30);
  record.connectSignals();
  ItemSpies spies(&owner);

  QtMessageCapture qt;
  // The call must print the assertion text and return, as the rest of the test runs on the same
  // record.
  record.customEvent(nullptr);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"event != NULL\"")));

  // The first two events name a signal but bring no value. The third brings a value under an id
  // that leads to none of the item's signals.
  OvQEmitSignalEvent noDuration(OvQSchedItemHelper::EMIT_DURATION_CHANGED);
  OvQEmitSignalEvent noStatus(OvQSchedItemHelper::EMIT_STATUS_CHANGED);
  OvQEmitSignalEvent otherId(4711, new QVariant(2));
  // sendEvent delivers before it returns and does not take ownership. That is why the events may
  // live on the stack and the counts can be read without draining the queue.
  QCoreApplication::sendEvent(&record, &noDuration);
  QCoreApplication::sendEvent(&record, &noStatus);
  QCoreApplication::sendEvent(&record, &otherId);
  EXPECT_EQ(spies.itemSignals(), 0);

  // The same route with a value does emit, which shows that the silence above came from the
  // missing value and not from a missing connection.
  OvQEmitSignalEvent withStatus(OvQSchedItemHelper::EMIT_STATUS_CHANGED, new QVariant(7));
  QCoreApplication::sendEvent(&record, &withStatus);
  ASSERT_EQ(spies.status.count(), 1);
  EXPECT_EQ(spies.status.at(0).at(0).toInt(), 7);
}

TEST_F(SchedItemRecordTest, StatusSetOnAWorkerThreadIsSignalledOnTheGuiThread)
{
  OvQSchedTaskData item(&myMaster, at(9, 0));
  QThread *guiThread = QThread::currentThread();
  std::vector<int> statuses;
  bool allOnGuiThread = true;
  // A direct connection runs the lambda in whichever thread emits, so it reveals the emitting
  // thread. An automatic connection would move the call to the item's own thread and hide an
  // emission from the worker.
  QObject::connect(&item, &OvQSchedTaskData::statusChanged, &item,
                   [&](int status) {
                     statuses.push_back(status);
                     allOnGuiThread = allOnGuiThread && QThread::currentThread() == guiThread;
                   },
                   Qt::DirectConnection);
  int timeSignals = 0;
  QObject::connect(&item, &OvQSchedTaskData::timeChanged, &item, [&] { ++timeSignals; },
                   Qt::DirectConnection);

  std::thread worker([&item] {
    item.setStatus(OvQHasSchedTime::STATUS_IN_PROGRESS);
    item.setActualStartTime(at(9, 2));
    item.setStartTime(at(9, 1));
    item.setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  });
  // No event is processed before the join, so all changes are already posted when delivery starts.
  // They arrive in posting order, in progress before completed.
  worker.join();

  ASSERT_TRUE(processEventsUntil([&] { return statuses.size() == 2 && timeSignals == 1; }));
  EXPECT_TRUE(allOnGuiThread);
  EXPECT_EQ(statuses, (std::vector<int>{OvQHasSchedTime::STATUS_IN_PROGRESS,
                                         OvQHasSchedTime::STATUS_COMPLETED}));
  // The actual start time has no signal of its own, so the value written by the worker is checked
  // by reading it back.
  EXPECT_EQ(item.actualStartTime(), at(9, 2));
}

TEST_F(SchedItemRecordTest, ReadersOnOtherThreadsSeeWholeValues)
{
  OvQSchedTaskData item(&myMaster, at(9, 0));
  std::atomic<bool> stop(false);
  std::atomic<int> torn(0);
  const QDateTime a = at(9, 0);
  // Differs from a in both date and time. A value mixed from the two, such as 14 March 17:45 or 17
  // March 9:00, equals neither and is counted as torn.
  const QDateTime b = at(17, 45, 3);
  std::thread reader([&] {
    while (!stop)
    {
      // Kept in a local so that both comparisons look at the same reading. Two separate calls
      // could return a and b in turn and report a tear that never happened.
      const QDateTime seen = item.startTime();
      if (seen != a && seen != b)
        ++torn;
    }
  });
  // Starting from a, even rounds write b and odd rounds write a. Each of the 2000 calls is thus a
  // real change and none is skipped as an equal value.
  for (int i = 0; i < 2000; ++i)
    item.setStartTime(i % 2 == 0 ? b : a);
  stop = true;
  // The reader must have ended before the item goes out of scope, as it holds a reference to it.
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  processPostedEvents();
}

TEST_F(SchedItemRecordTest, CopyToNullTargetIsRefused)
{
  OvQSchedTaskData owner(&myMaster, at(9, 0));
  QtMessageCapture qt;
  ExposedHelper record(&owner, 30);
  // The null target must be caught before any field is copied to it, with the assertion text as
  // the only effect.
  record.copyTo(nullptr);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"target != NULL\"")));
}

// ---------------------------------------------------------------------------
// Sorting by start time

TEST(SchedItemListTest, SortsByStartTimeAcrossDays)
{
  FakeItem nine(at(9, 0));
  FakeItem halfPastEight(at(8, 30));
  // By clock time alone this item would come last; with the date taken into account it comes
  // first.
  FakeItem lateYesterday(at(23, 0, -1));

  OvQSchedItemList list;
  list << &nine << &halfPastEight << &lateYesterday;
  // Taken before the sort, so that its first entry shows whether sorting one list reaches the
  // other.
  OvQSchedItemList copy(list);
  list.sort();
  // The lambda is called on the spot, which lets the list be const although it is filled step by
  // step.
  const OvQSchedItemList expected = [&] {
    OvQSchedItemList e;
    e << &lateYesterday << &halfPastEight << &nine;
    return e;
  }();
  EXPECT_EQ(list, expected);
  // The list does not own its items, and a copy is a list of its own.
  EXPECT_EQ(copy.first(), &nine);
}

// The result is the first start minus the second in whole seconds, positive when the first is
// later: 9:00 against 8:30 gives 1800. Milliseconds are left out, so 1.5 seconds gives 1 or -1.
// The last row shows that this is not the exact difference cut short, as 86399.5 seconds would
// then give 86399 and not 86400. Items starting within the same second compare as equal, so the
// comparison does not decide their order.
TEST(SchedItemListTest, ComparesInWholeSeconds)
{
  struct Case
  {
    const char *what;
    QDateTime first;
    QDateTime second;
    int expected;
  };
  const Case cases[] = {
      {"half an hour later", at(9, 0), at(8, 30), 1800},
      {"half an hour earlier", at(8, 30), at(9, 0), -1800},
      {"previous evening", at(23, 0, -1), at(8, 30), -(9 * 3600 + 1800)},
      {"next morning", QDateTime(DAY.addDays(1), QTime(0, 0, 1)), QDateTime(DAY, QTime(23, 59, 59)),
       2},
      {"same second", at(9, 0), at(9, 0), 0},
      {"under a second later", QDateTime(DAY, QTime(9, 0, 0, 999)), at(9, 0), 0},
      {"under a second earlier", at(9, 0), QDateTime(DAY, QTime(9, 0, 0, 999)), 0},
      {"a second and a half later", QDateTime(DAY, QTime(9, 0, 1, 500)), at(9, 0), 1},
      {"a second and a half earlier", at(9, 0), QDateTime(DAY, QTime(9, 0, 1, 500)), -1},
      {"a day less half a second", QDateTime(DAY.addDays(1), QTime(0, 0, 0, 0)),
       QDateTime(DAY, QTime(0, 0, 0, 500)), 86400},
  };
  OvQSchedItemList list;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    FakeItem first(c.first);
    FakeItem second(c.second);
    EXPECT_EQ(list.compareItems(&first, &second), c.expected);
  }
}

// Three hundred years are about 9.5 billion seconds, more than a 32-bit int can hold. For such
// distances only the sign of the result is relied on, not its amount.
TEST(SchedItemListTest, StartsCenturiesApartKeepTheirOrder)
{
  FakeItem early(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
  FakeItem late(QDateTime(QDate(2200, 1, 1), QTime(0, 0)));
  OvQSchedItemList list;
  EXPECT_LT(list.compareItems(&early, &late), 0);
  EXPECT_GT(list.compareItems(&late, &early), 0);
}

TEST(SchedItemListTest, NullItemsCompareEqualWithAWarning)
{
  FakeItem item(at(9, 0));
  OvQSchedItemList list;
  QtMessageCapture qt;
  // Zero makes a null item count as equal to whatever it is compared with. Each of the two calls
  // prints the assertion once, whichever side is null.
  EXPECT_EQ(list.compareItems(nullptr, &item), 0);
  EXPECT_EQ(list.compareItems(&item, nullptr), 0);
  EXPECT_EQ(qt.count(QStringLiteral(
                "ASSERT: \"(schedItem1 != NULL) && (schedItem2 != NULL)\"")),
            2);
}

// ---------------------------------------------------------------------------
// Scheduled routes

class SchedRouteTest : public ::testing::Test
{
protected:
  SchedRouteTest() : myRoute(new OvQRouteData(QStringLiteral("patrol"))) {}
  void TearDown() override
  {
    delete myRoute.data();
    flushDeletes();
  }

  // Becomes null when a test deletes the route itself, so that the delete in TearDown then does
  // nothing.
  QPointer<OvQRouteData> myRoute;
};

// A scheduled route refers to its route instead of copying it. A new name shows at once, and after
// the route is deleted route() is null and the name empty.
TEST_F(SchedRouteTest, ShowsTheRouteAsItIsNow)
{
  OvQSchedRouteData item(myRoute, at(10, 0));
  EXPECT_EQ(item.route(), myRoute.data());
  EXPECT_EQ(item.taskName(), QStringLiteral("patrol"));
  EXPECT_EQ(item.duration(), 60);
  EXPECT_EQ(item.status(), OvQHasSchedTime::STATUS_NONE);
  EXPECT_TRUE(item.isParamsChanged());

  myRoute->setTaskName(QStringLiteral("night patrol"), true);
  EXPECT_EQ(item.taskName(), QStringLiteral("night patrol"));

  delete myRoute.data();
  EXPECT_EQ(item.route(), nullptr);
  EXPECT_EQ(item.taskName(), QString());
  // The record outlives the route.
  EXPECT_EQ(item.startTime(), at(10, 0));
}

TEST_F(SchedRouteTest, FollowsOnlyRoutes)
{
  OvQSchedRouteData item(myRoute, at(10, 0));
  OvQMacroTaskData macro(QStringLiteral("dance"), QString());
  OvQRouteData other(QStringLiteral("loop"));

  QtMessageCapture qt;
  // A macro that is not a route and a null pointer are refused alike: each call prints the
  // assertion and the former route stays in place.
  item.setRoute(&macro);
  item.setRoute(nullptr);
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"r != NULL\"")), 2);
  EXPECT_EQ(item.route(), myRoute.data());

  item.setRoute(&other);
  EXPECT_EQ(item.route(), &other);
  EXPECT_EQ(item.taskName(), QStringLiteral("loop"));

  // A reference to a macro that is not a route has no route.
  OvQSchedRouteData onMacro(&macro, at(10, 0));
  EXPECT_EQ(onMacro.route(), nullptr);
  // With no route to refer to, clone() returns null. Callers have to expect this, as the clone of
  // a whole list does.
  EXPECT_EQ(onMacro.clone(), nullptr);
}

TEST_F(SchedRouteTest, CloneCarriesTheWholeRecord)
{
  OvQSchedRouteData item(myRoute, at(10, 0));
  // These values differ from the defaults of 60, false, STATUS_NONE and null times, so a field
  // left out of the copy would show.
  item.setDuration(25);
  item.setFixedDuration(true);
  item.setStatus(OvQHasSchedTime::STATUS_COMPLETED_WITH_ERRORS);
  item.setActualStartTime(at(10, 3));
  item.setActualEndTime(at(10, 31));

  std::unique_ptr<OvQTaskData> copy(item.clone());
  OvQSchedRouteData *clone = qobject_cast<OvQSchedRouteData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->parent(), nullptr);
  // A cloned item comes back uninitialized, unlike a cloned task list or schedule, which reports
  // isInitialized() as true.
  EXPECT_FALSE(clone->isInitialized());
  EXPECT_EQ(clone->route(), myRoute.data());
  EXPECT_EQ(clone->startTime(), at(10, 0));
  EXPECT_EQ(clone->duration(), 25);
  EXPECT_TRUE(clone->isFixedDuration());
  EXPECT_EQ(clone->status(), OvQHasSchedTime::STATUS_COMPLETED_WITH_ERRORS);
  EXPECT_EQ(clone->actualStartTime(), at(10, 3));
  EXPECT_EQ(clone->actualEndTime(), at(10, 31));

  // The clone speaks for itself once made.
  ItemSpies spies(clone);
  clone->setStatus(OvQHasSchedTime::STATUS_PENDING);
  ASSERT_TRUE(processEventsUntil([&] { return spies.status.count() == 1; }));
  // The original keeps its status, so the two items do not share one record.
  EXPECT_EQ(item.status(), OvQHasSchedTime::STATUS_COMPLETED_WITH_ERRORS);
}

// Having a schedule time is not enough for a target. The scheduled task is refused just like null
// and the plain task, and it keeps STATUS_NONE and 11:00 although the source holds STATUS_FAILED
// and 10:00.
TEST_F(SchedRouteTest, CopiesOnlyOntoScheduledRoutes)
{
  OvQSchedRouteData item(myRoute, at(10, 0));
  item.setStatus(OvQHasSchedTime::STATUS_FAILED);
  OvQTaskData plain(QStringLiteral("say"), QString());
  OvQSchedTaskData taskItem(&plain, at(11, 0));

  QtMessageCapture qt;
  item.copyTo(nullptr);
  item.copyTo(&plain);
  item.copyTo(&taskItem);
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"targetSched != NULL\"")), 3);
  EXPECT_EQ(taskItem.status(), OvQHasSchedTime::STATUS_NONE);
  EXPECT_EQ(taskItem.startTime(), at(11, 0));
}

// ---------------------------------------------------------------------------
// Scheduled tasks

class SchedTaskTest : public ::testing::Test
{
protected:
  // The classes are given as one string and split at the bar, so "audio|talk" makes two. The
  // parameters keep the order of adding: volume is at the front and repeat at the back.
  SchedTaskTest() : myMaster(QStringLiteral("speak"), QStringLiteral("Speak a text"), QStringLiteral("audio|talk"))
  {
    myMaster.addParam(intParam("volume", 7));
    myMaster.addParam(intParam("repeat", 2));
  }
  void TearDown() override { flushDeletes(); }

  OvQTaskData myMaster;
};

TEST_F(SchedTaskTest, IsACopyOfItsMasterTakenWhenMade)
{
  OvQSchedTaskData item(&myMaster, at(14, 0));
  EXPECT_EQ(item.taskName(), QStringLiteral("speak"));
  EXPECT_EQ(item.taskLabel(), QStringLiteral("Speak a text"));
  EXPECT_EQ(item.taskClasses(), (QStringList{QStringLiteral("audio"), QStringLiteral("talk")}));
  EXPECT_EQ(item.duration(), 15);
  EXPECT_EQ(item.startTime(), at(14, 0));

  ASSERT_NE(item.params(), nullptr);
  ASSERT_EQ(item.params()->size(), 2u);
  // Different addresses show that the parameters are copied and not shared, so that setInt() on
  // one side cannot reach the other.
  EXPECT_NE(&item.params()->front(), &myMaster.params()->front());
  EXPECT_EQ(item.params()->front().getInt(), 7);
  EXPECT_EQ(item.params()->back().getInt(), 2);

  // The master's later changes stay with the master.
  myMaster.params()->front().setInt(9);
  myMaster.addParam(intParam("speed", 3));
  myMaster.setTaskClasses(QStringList{QStringLiteral("other")});
  // By now the master has three parameters and a volume of 9, while the item still has two and a
  // volume of 7.
  EXPECT_EQ(item.params()->size(), 2u);
  EXPECT_EQ(item.params()->front().getInt(), 7);
  EXPECT_EQ(item.taskClasses().size(), 2);
}

TEST_F(SchedTaskTest, CloneCarriesTheWholeRecordAndParameters)
{
  OvQSchedTaskData item(&myMaster, at(14, 0));
  // Moves the item's own repeat value from 2 to 5. The clone must then show 5, which proves that
  // it is taken from the item and not from the master.
  item.params()->back().setInt(5);
  item.setDuration(3);
  item.setStatus(OvQHasSchedTime::STATUS_CANCELLED);
  item.setActualStartTime(at(14, 1));
  item.setActualEndTime(at(14, 2));

  std::unique_ptr<OvQTaskData> copy(item.clone());
  OvQSchedTaskData *clone = qobject_cast<OvQSchedTaskData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_FALSE(clone->isInitialized());
  EXPECT_EQ(clone->taskName(), QStringLiteral("speak"));
  ASSERT_EQ(clone->params()->size(), 2u);
  EXPECT_EQ(clone->params()->back().getInt(), 5);
  EXPECT_EQ(clone->duration(), 3);
  EXPECT_EQ(clone->status(), OvQHasSchedTime::STATUS_CANCELLED);
  EXPECT_EQ(clone->actualStartTime(), at(14, 1));
  EXPECT_EQ(clone->actualEndTime(), at(14, 2));
}

TEST_F(SchedTaskTest, CopiesOnlyOntoScheduledTasks)
{
  OvQSchedTaskData item(&myMaster, at(14, 0));
  OvQRouteData route(QStringLiteral("patrol"));
  OvQSchedRouteData routeItem(&route, at(15, 0));
  QtMessageCapture qt;
  // The item's own master is no valid target either, as it has no schedule time. The scheduled
  // route is refused too and keeps its duration of 60 instead of taking the 15 of the item.
  item.copyTo(&myMaster);
  item.copyTo(&routeItem);
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"targetSched != NULL\"")), 2);
  EXPECT_EQ(routeItem.status(), OvQHasSchedTime::STATUS_NONE);
  EXPECT_EQ(routeItem.duration(), 60);
}

TEST_F(SchedTaskTest, LiveObjectsAreCounted)
{
  // The count is shared by all objects of the class, so the test compares with the number found at
  // the start and not with zero.
  const int before = OvQSchedTaskData::objectCount();
  {
    OvQSchedTaskData a(&myMaster, at(14, 0));
    std::unique_ptr<OvQTaskData> b(a.clone());
    EXPECT_EQ(OvQSchedTaskData::objectCount(), before + 2);
    QtMessageCapture qt;
    OvQSchedTaskData::printObjectCount();
    EXPECT_TRUE(qt.contains(
        QStringLiteral("OvQSchedTaskData current object count = %1").arg(before + 2)));
  }
  // Leaving the block destroyed the item and its clone. An object not counted down, or not
  // destroyed, would leave the number too high.
  EXPECT_EQ(OvQSchedTaskData::objectCount(), before);
}

// ---------------------------------------------------------------------------
// The task list of schedules

class SchedTaskListTest : public ::testing::Test
{
protected:
  SchedTaskListTest()
      : myRoute(new OvQRouteData(QStringLiteral("patrol"))),
        myMaster(QStringLiteral("speak"), QString())
  {
  }
  void TearDown() override
  {
    delete myRoute.data();
    flushDeletes();
  }

  QPointer<OvQRouteData> myRoute;
  OvQTaskData myMaster;
};

// Repeated names have to be allowed, since the same route can be scheduled more than once, here at
// 9:00 and at 11:00.
TEST_F(SchedTaskListTest, IsAnOrderedListAllowingRepeatedNames)
{
  OvQSchedTaskListData list(QStringLiteral("Monday"));
  EXPECT_EQ(list.taskListName(), QStringLiteral("Monday"));
  EXPECT_EQ(list.taskListIndex(), -1);
  EXPECT_TRUE(list.isOrdered());
  EXPECT_FALSE(list.hasUniqueNames());
  EXPECT_FALSE(list.isFlagBit0Set());

  EXPECT_TRUE(list.append(new OvQSchedRouteData(myRoute, at(9, 0)), false));
  EXPECT_TRUE(list.append(new OvQSchedRouteData(myRoute, at(11, 0)), false));
  // Index 1 puts the task between the two patrols and moves the second patrol from position 1 to
  // 2.
  EXPECT_TRUE(list.insert(1, new OvQSchedTaskData(&myMaster, at(10, 0)), false));
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.taskNames(), (QStringList{QStringLiteral("patrol"), QStringLiteral("speak"),
                                           QStringLiteral("patrol")}));
}

TEST_F(SchedTaskListTest, RefusesTasksWithoutScheduleTime)
{
  OvQSchedTaskListData list(QStringLiteral("Monday"));
  ASSERT_TRUE(list.append(new OvQSchedTaskData(&myMaster, at(10, 0)), false));

  OvQTaskData plain(QStringLiteral("say"), QString());
  OvQRouteData route(QStringLiteral("patrol"));
  QtMessageCapture qt;
  // An unscheduled route has no schedule time any more than a plain task has, and null fails the
  // same check. The five refused calls print five assertions.
  EXPECT_FALSE(list.append(&plain, true));
  EXPECT_FALSE(list.append(&route, true));
  EXPECT_FALSE(list.append(nullptr, true));
  EXPECT_FALSE(list.insert(0, &plain, true));
  EXPECT_FALSE(list.insert(1, &plain, true));
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"hasSchedTime != NULL\"")), 5);
  EXPECT_EQ(list.count(), 1);
  // A refused task must stay untouched. This one lives on the stack, and a list that had become
  // its parent would later try to delete it.
  EXPECT_EQ(plain.parent(), nullptr);
  EXPECT_EQ(plain.ownerTaskList(), nullptr);
}

TEST_F(SchedTaskListTest, CloneLeavesOutRoutesThatAreGone)
{
  OvQRouteData *doomed = new OvQRouteData(QStringLiteral("doomed"));
  OvQSchedTaskListData list(QStringLiteral("Monday"));
  OvQSchedRouteData *kept = new OvQSchedRouteData(myRoute, at(9, 0));
  kept->setStatus(OvQHasSchedTime::STATUS_INTERRUPTED);
  ASSERT_TRUE(list.append(kept, false));
  ASSERT_TRUE(list.append(new OvQSchedRouteData(doomed, at(10, 0)), false));
  ASSERT_TRUE(list.append(new OvQSchedTaskData(&myMaster, at(11, 0)), false));
  // Only the route goes; the item for it stays in the list as the second of three. Its clone()
  // then returns null, which the list's clone reports with the assertion and leaves out.
  delete doomed;

  QtMessageCapture qt;
  std::unique_ptr<OvQTaskListData> copy(list.clone());
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"task != NULL\"")));
  OvQSchedTaskListData *clone = qobject_cast<OvQSchedTaskListData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->taskListName(), QStringLiteral("Monday"));
  EXPECT_TRUE(clone->isInitialized());
  EXPECT_FALSE(clone->signalsBlocked());
  // With the second of three items left out, the task moves up from index 2 to index 1.
  ASSERT_EQ(clone->count(), 2);

  OvQSchedRouteData *routeClone = qobject_cast<OvQSchedRouteData *>(clone->taskAt(0));
  ASSERT_NE(routeClone, nullptr);
  EXPECT_NE(routeClone, kept);
  EXPECT_EQ(routeClone->route(), myRoute.data());
  EXPECT_EQ(routeClone->status(), OvQHasSchedTime::STATUS_INTERRUPTED);
  // The copied item must point to the new list. A pointer to the source list would dangle once
  // that list is gone.
  EXPECT_EQ(routeClone->ownerTaskList(), clone);
  EXPECT_NE(qobject_cast<OvQSchedTaskData *>(clone->taskAt(1)), nullptr);
}
