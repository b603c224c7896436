/*
 * Checks a whole schedule: a macro that belongs to a map, keeps its items in one task list and
 * passes their status changes on. Items go in through taskList(0), and while the list holds them a
 * status set on one, even by a worker thread, comes out as the schedule's itemStatusChanged once
 * the GUI thread processes events. setDate works differently, as dateChanged is emitted directly
 * in the calling thread while dataChanged still arrives through the event loop. Tests for silence
 * therefore drain the queue before they read a count of zero.
 */
#include "OvQHasSchedTime.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQRouteData.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQSchedTaskListData.h"
#include "OvQScheduleData.h"
#include "OvQTaskListData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{

const QDate SCHEDULE_DATA_DAY(2024, 12, 25);

QDateTime atScheduleData(int hour, int minute)
{
  return QDateTime(SCHEDULE_DATA_DAY, QTime(hour, minute));
}

/// A weekday schedule of a map with a route, a task to schedule and the
/// items the schedule holds.
class ScheduleTest : public ::testing::Test
{
protected:
  ScheduleTest()
      : myRoute(new OvQRouteData(QStringLiteral("patrol"), &myMap)),
        myMaster(QStringLiteral("speak"), QString()),
        mySchedule(new OvQScheduleData(QStringLiteral("_monday"),
                                       QStringLiteral("Current schedule for Monday"), false,
                                       &myMap))
  {
  }
  // The order matters. The schedule goes first, while the route its items refer to still exists,
  // then the route, and the map that both were given is destroyed last, with the members.
  void TearDown() override
  {
    mySchedule.reset();
    delete myRoute.data();
    flushDeletes();
  }

  // The list owns the item once it has accepted it. The returned pointer is only borrowed, until a
  // test takes the item out again.
  OvQSchedRouteData *addRoute(const QDateTime &start)
  {
    OvQSchedRouteData *item = new OvQSchedRouteData(myRoute, start);
    EXPECT_TRUE(mySchedule->taskList(0)->append(item, true));
    return item;
  }
  OvQSchedTaskData *addTask(const QDateTime &start)
  {
    OvQSchedTaskData *item = new OvQSchedTaskData(&myMaster, start);
    EXPECT_TRUE(mySchedule->taskList(0)->append(item, true));
    return item;
  }

  // Declared before the route and the schedule because both receive its address. Members are built
  // in this order and destroyed in reverse.
  OvQMapData myMap;
  QPointer<OvQRouteData> myRoute;
  OvQTaskData myMaster;
  std::unique_ptr<OvQScheduleData> mySchedule;
};

} // namespace

TEST_F(ScheduleTest, ScheduleNoSchedulerRuns)
{
  EXPECT_EQ(mySchedule->objectName(), QStringLiteral("Schedule Data"));
  EXPECT_EQ(mySchedule->taskName(), QStringLiteral("_monday"));
  EXPECT_EQ(mySchedule->taskLabel(), QStringLiteral("Current schedule for Monday"));
  EXPECT_EQ(mySchedule->mapData(), &myMap);
  EXPECT_FALSE(mySchedule->isHoliday());
  EXPECT_TRUE(mySchedule->date().isNull());
  EXPECT_TRUE(mySchedule->schedulerTime().isNull());
  EXPECT_FALSE(mySchedule->isPaused());
  EXPECT_TRUE(mySchedule->schedulerStateFlag());
  EXPECT_FALSE(mySchedule->isAutoResume());
  EXPECT_TRUE(mySchedule->isMacroTask());

  // Index 0 is the only list a schedule has; another index gives null. The list bears the
  // schedule's own name and has the schedule as its parent.
  EXPECT_EQ(mySchedule->taskList(1), nullptr);
  OvQSchedTaskListData *list = qobject_cast<OvQSchedTaskListData *>(mySchedule->taskList(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->taskListName(), QStringLiteral("_monday"));
  EXPECT_EQ(list->parent(), mySchedule.get());
  EXPECT_TRUE(list->isInitialized());
  // Asking again returns the same list. If a new one were made each time, items appended through
  // an earlier call would be lost from view.
  EXPECT_EQ(mySchedule->taskList(0), list);
}

// The flag decides about dateChanged only; dataChanged follows a real change either way. Over the
// four calls the counts of dateChanged and dataChanged go 0 and 0, then 0 and 1 for the quiet
// change, 0 and 1 again for the same day, and 1 and 2 for the next day.
TEST_F(ScheduleTest, SetDateAnnouncesOnlyARealChange)
{
  QSignalSpy dateChanged(mySchedule.get(), SIGNAL(dateChanged()));
  QSignalSpy data(mySchedule.get(), SIGNAL(dataChanged()));

  // Nothing to change.
  mySchedule->setDate(QDate(), true);
  processPostedEvents();
  EXPECT_EQ(dateChanged.count(), 0);
  EXPECT_EQ(data.count(), 0);

  // Quietly: only the change notice.
  mySchedule->setDate(SCHEDULE_DATA_DAY, false);
  EXPECT_EQ(mySchedule->date(), SCHEDULE_DATA_DAY);
  ASSERT_TRUE(processEventsUntil([&] { return data.count() == 1; }));
  EXPECT_EQ(dateChanged.count(), 0);

  mySchedule->setDate(SCHEDULE_DATA_DAY, true);
  processPostedEvents();
  EXPECT_EQ(dateChanged.count(), 0);
  EXPECT_EQ(data.count(), 1);

  // Aloud: the signal at once, on the calling thread.
  mySchedule->setDate(SCHEDULE_DATA_DAY.addDays(1), true);
  EXPECT_EQ(dateChanged.count(), 1);
  ASSERT_TRUE(processEventsUntil([&] { return data.count() == 2; }));
}

TEST_F(ScheduleTest, DateSetOnAWorkerThreadSignalsThere)
{
  std::vector<QThread *> threads;
  // A direct connection runs in the emitting thread and so records which one that was. A slot
  // connected like this has to cope with being called from a worker.
  QObject::connect(mySchedule.get(), &OvQScheduleData::dateChanged, mySchedule.get(),
                   [&threads] { threads.push_back(QThread::currentThread()); },
                   Qt::DirectConnection);
  QThread *workerThread = nullptr;
  std::thread worker([&] {
    workerThread = QThread::currentThread();
    mySchedule->setDate(SCHEDULE_DATA_DAY, true);
  });
  // After the join the vector and workerThread can be read without a lock. No event has been
  // processed so far, so the one entry must come from within setDate itself.
  worker.join();
  ASSERT_EQ(threads.size(), 1u);
  // Only the addresses are compared, as the QThread object that Qt made for the std::thread may no
  // longer exist.
  EXPECT_EQ(threads[0], workerThread);
  EXPECT_EQ(mySchedule->date(), SCHEDULE_DATA_DAY);
}

TEST_F(ScheduleTest, RelaysTheStatusOfItsItemsWhileItHoldsThem)
{
  OvQSchedRouteData *routeItem = addRoute(atScheduleData(9, 0));
  OvQSchedTaskData *taskItem = addTask(atScheduleData(10, 0));
  // The third kind of item next to routes and tasks, relayed in the same way.
  OvQSchedGroupData *group = new OvQSchedGroupData(atScheduleData(11, 0), &myMap);
  ASSERT_TRUE(mySchedule->taskList(0)->append(group, true));
  QSignalSpy itemStatus(mySchedule.get(), SIGNAL(itemStatusChanged(int)));

  // Set by the connection's thread, relayed on the GUI thread.
  QThread *guiThread = QThread::currentThread();
  bool onGuiThread = true;
  QObject::connect(mySchedule.get(), &OvQScheduleData::itemStatusChanged, mySchedule.get(),
                   [&](int) { onGuiThread = onGuiThread && QThread::currentThread() == guiThread; },
                   Qt::DirectConnection);
  std::thread worker([&] {
    routeItem->setStatus(OvQHasSchedTime::STATUS_IN_PROGRESS);
    taskItem->setStatus(OvQHasSchedTime::STATUS_PENDING);
    group->setStatus(OvQHasSchedTime::STATUS_OVERDUE);
  });
  worker.join();
  // The three changes were posted one after the other by a single thread, so they can be checked
  // by position below.
  ASSERT_TRUE(processEventsUntil([&] { return itemStatus.count() == 3; }));
  EXPECT_TRUE(onGuiThread);
  EXPECT_EQ(itemStatus.at(0).at(0).toInt(), OvQHasSchedTime::STATUS_IN_PROGRESS);
  EXPECT_EQ(itemStatus.at(1).at(0).toInt(), OvQHasSchedTime::STATUS_PENDING);
  EXPECT_EQ(itemStatus.at(2).at(0).toInt(), OvQHasSchedTime::STATUS_OVERDUE);

  // Taken out, the item speaks only for itself.
  QSignalSpy removed(mySchedule.get(),
                     SIGNAL(aboutToRemoveTask(QString, int, QString, int)));
  ASSERT_TRUE(mySchedule->taskList(0)->remove(routeItem, true));
  // remove() gives the item back alive, so the test takes ownership at once and the item is freed
  // on each way out from here.
  std::unique_ptr<OvQSchedRouteData> owned(routeItem);
  ASSERT_EQ(removed.count(), 1);
  // The fourth argument is the position the item had, 0 for the first one.
  EXPECT_EQ(removed.at(0).at(3).toInt(), 0);
  QSignalSpy ownStatus(routeItem, SIGNAL(statusChanged(int)));
  routeItem->setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  taskItem->setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  // Waiting for the removed item's own signal makes sure that its event has been delivered. The
  // count of 4 is the three from before plus the one of taskItem; a fifth would mean that the
  // removed item is still relayed.
  ASSERT_TRUE(processEventsUntil([&] { return itemStatus.count() == 4 && ownStatus.count() == 1; }));
  processPostedEvents();
  EXPECT_EQ(itemStatus.count(), 4);
  EXPECT_EQ(itemStatus.at(3).at(0).toInt(), OvQHasSchedTime::STATUS_COMPLETED);
}

TEST_F(ScheduleTest, ClearedItemsAreNoLongerRelayed)
{
  OvQSchedTaskData *first = addTask(atScheduleData(9, 0));
  OvQSchedTaskData *second = addTask(atScheduleData(10, 0));
  QSignalSpy itemStatus(mySchedule.get(), SIGNAL(itemStatusChanged(int)));
  QSignalSpy removed(mySchedule.get(),
                     SIGNAL(aboutToRemoveTask(QString, int, QString, int)));

  // Given up without being destroyed, the items are still there to change.
  mySchedule->taskList(0)->clear(true, false);
  ASSERT_EQ(removed.count(), 1);
  // A single signal with position -1 covers the whole clearing, in place of one signal for each of
  // the two items.
  EXPECT_EQ(removed.at(0).at(3).toInt(), -1);
  QSignalSpy secondStatus(second, SIGNAL(statusChanged(int)));
  first->setStatus(OvQHasSchedTime::STATUS_FAILED);
  second->setStatus(OvQHasSchedTime::STATUS_FAILED);
  // The status events are delivered in the order they were posted, so the second item's signal
  // means that the first one's event has been handled too. A count of zero below then means not
  // relayed, not merely late.
  ASSERT_TRUE(processEventsUntil([&] { return secondStatus.count() == 1; }));
  processPostedEvents();
  EXPECT_EQ(itemStatus.count(), 0);
  // Given up by the list, they are ours to delete.
  delete first;
  delete second;
}

TEST_F(ScheduleTest, AnnouncesAdditionsAndRemovalsAsAMacro)
{
  QSignalSpy added(mySchedule.get(), SIGNAL(taskAdded(QString, int, QString, int)));
  // Has to come before addTask(), because a scheduled task copies the classes of its master when
  // it is made.
  myMaster.setTaskClasses(QStringList{QStringLiteral("audio")});
  addRoute(atScheduleData(9, 0));
  addTask(atScheduleData(10, 0));
  ASSERT_EQ(added.count(), 2);
  // The arguments are the macro's name, the index of the list, the task's name and its position.
  // The second addition therefore reads "_monday", 0, "speak", 1.
  EXPECT_EQ(added.at(1).at(0).toString(), QStringLiteral("_monday"));
  EXPECT_EQ(added.at(1).at(1).toInt(), 0);
  EXPECT_EQ(added.at(1).at(2).toString(), QStringLiteral("speak"));
  EXPECT_EQ(added.at(1).at(3).toInt(), 1);
  // The schedule takes on the classes of its items, although none were set on the schedule itself.
  EXPECT_TRUE(mySchedule->taskClasses().contains(QStringLiteral("audio")));
}

TEST_F(ScheduleTest, FindsItemsByStatus)
{
  QtMessageCapture qt;
  // An empty schedule has none, and asking made its list.
  std::unique_ptr<OvQScheduleData> empty(
      new OvQScheduleData(QStringLiteral("_sunday"), QString(), false, &myMap));
  EXPECT_FALSE(empty->hasItemWithStatus(OvQHasSchedTime::STATUS_INTERRUPTED));
  ASSERT_NE(empty->taskList(0), nullptr);
  EXPECT_TRUE(empty->taskList(0)->isEmpty());

  addRoute(atScheduleData(9, 0))->setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  addTask(atScheduleData(10, 0))->setStatus(OvQHasSchedTime::STATUS_INTERRUPTED);
  struct Case
  {
    int status;
    bool found;
  };
  // STATUS_NONE is not found although it is the default, because both items have been given
  // another status.
  const Case cases[] = {{OvQHasSchedTime::STATUS_INTERRUPTED, true},
                        {OvQHasSchedTime::STATUS_COMPLETED, true},
                        {OvQHasSchedTime::STATUS_OVERDUE, false},
                        {OvQHasSchedTime::STATUS_NONE, false}};
  for (const Case &c : cases)
    EXPECT_EQ(mySchedule->hasItemWithStatus(c.status), c.found) << c.status;
  // The capture has been running from the start, so neither the search nor the making of an empty
  // list may print anything. If something was printed, the failure shows it.
  EXPECT_TRUE(qt.messages().isEmpty()) << qt.messages().join('\n').toStdString();
}

TEST_F(ScheduleTest, AdmitsScheduleItemsOnly)
{
  OvQTaskData plain(QStringLiteral("say"), QString());
  OvQSchedTaskData scheduledTask(&plain, atScheduleData(9, 0));
  OvQSchedRouteData scheduledRoute(myRoute, atScheduleData(9, 0));
  OvQSchedGroupData group(atScheduleData(9, 0));

  QtMessageCapture qt;
  EXPECT_FALSE(mySchedule->isTaskAllowed(&plain));
  // The route itself is no schedule item; only an OvQSchedRouteData that refers to it is admitted.
  // Null fails the same check, which makes three assertions in all.
  EXPECT_FALSE(mySchedule->isTaskAllowed(myRoute));
  EXPECT_FALSE(mySchedule->isTaskAllowed(nullptr));
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"hasSchedTime != NULL\"")), 3);
  EXPECT_TRUE(mySchedule->isTaskAllowed(&scheduledTask));
  EXPECT_TRUE(mySchedule->isTaskAllowed(&scheduledRoute));
  EXPECT_TRUE(mySchedule->isTaskAllowed(&group));

  // The list refuses what the schedule refuses.
  EXPECT_FALSE(mySchedule->taskList(0)->append(&plain, true));
  EXPECT_TRUE(mySchedule->taskList(0)->isEmpty());
}

TEST_F(ScheduleTest, HolidayCloneIsAWholeInitializedCopy)
{
  OvQScheduleData holiday(QStringLiteral("Christmas"), QStringLiteral("Holiday schedule"), true,
                          &myMap);
  holiday.setDate(SCHEDULE_DATA_DAY, false);
  OvQSchedRouteData *routeItem = new OvQSchedRouteData(myRoute, atScheduleData(8, 0));
  routeItem->setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  ASSERT_TRUE(holiday.taskList(0)->append(routeItem, true));
  ASSERT_TRUE(holiday.taskList(0)->append(new OvQSchedTaskData(&myMaster, atScheduleData(9, 0)), true));

  std::unique_ptr<OvQTaskData> copy(holiday.clone());
  OvQScheduleData *clone = qobject_cast<OvQScheduleData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->parent(), nullptr);
  EXPECT_TRUE(clone->isInitialized());
  // The clone must not come back with its signals blocked, as it could then relay nothing.
  EXPECT_FALSE(clone->signalsBlocked());
  EXPECT_TRUE(clone->isHoliday());
  EXPECT_EQ(clone->date(), SCHEDULE_DATA_DAY);
  EXPECT_EQ(clone->taskName(), QStringLiteral("Christmas"));
  EXPECT_EQ(clone->taskLabel(), QStringLiteral("Holiday schedule"));
  // The map is shared between the original and the copy, not cloned with it.
  EXPECT_EQ(clone->mapData(), &myMap);

  OvQTaskListData *list = clone->taskList(0);
  ASSERT_NE(qobject_cast<OvQSchedTaskListData *>(list), nullptr);
  ASSERT_EQ(list->count(), 2);
  OvQSchedRouteData *routeClone = qobject_cast<OvQSchedRouteData *>(list->taskAt(0));
  ASSERT_NE(routeClone, nullptr);
  // The list holds copies, so a change to one schedule's item does not touch the other's.
  EXPECT_NE(routeClone, routeItem);
  EXPECT_EQ(routeClone->status(), OvQHasSchedTime::STATUS_COMPLETED);
  EXPECT_EQ(routeClone->startTime(), atScheduleData(8, 0));
  EXPECT_NE(qobject_cast<OvQSchedTaskData *>(list->taskAt(1)), nullptr);

  // The copy relays its own items' status, and only those.
  processPostedEvents();
  // The spies are made after the queue has been drained, so that events left over from building
  // the schedules are not counted.
  QSignalSpy cloneStatus(clone, SIGNAL(itemStatusChanged(int)));
  QSignalSpy holidayStatus(&holiday, SIGNAL(itemStatusChanged(int)));
  routeClone->setStatus(OvQHasSchedTime::STATUS_PENDING);
  ASSERT_TRUE(processEventsUntil([&] { return cloneStatus.count() == 1; }));
  processPostedEvents();
  // Read after another drain, so that a late relay through the original schedule would be seen.
  EXPECT_EQ(holidayStatus.count(), 0);
  EXPECT_EQ(cloneStatus.count(), 1);

  // A plain weekday schedule clones as one.
  std::unique_ptr<OvQTaskData> weekday(mySchedule->clone());
  OvQScheduleData *weekdayClone = qobject_cast<OvQScheduleData *>(weekday.get());
  ASSERT_NE(weekdayClone, nullptr);
  EXPECT_FALSE(weekdayClone->isHoliday());
  EXPECT_TRUE(weekdayClone->date().isNull());
}

TEST_F(ScheduleTest, CopyToATargetThatIsNoScheduleIsRefused)
{
  mySchedule->setDate(SCHEDULE_DATA_DAY, false);
  OvQMacroTaskData macro(QStringLiteral("dance"), QString());
  OvQTaskData plain(QStringLiteral("say"), QString());

  QtMessageCapture qt;
  mySchedule->copyTo(&macro);
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"targetSched != NULL\"")), 1);
  // Emptied so that the count of one below belongs to the second call alone.
  qt.clear();
  mySchedule->copyTo(&plain);
  // A plain task is not even a macro, so it fails the macro's check as well as the schedule's own.
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"targetMacro != NULL\"")));
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"targetSched != NULL\"")), 1);
  // The refused target keeps its name and does not become "_monday".
  EXPECT_EQ(plain.taskName(), QStringLiteral("say"));
}
