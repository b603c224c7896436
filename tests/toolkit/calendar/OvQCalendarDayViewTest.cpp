// The calendar day view on a schedule: filling, following additions and
// removals with the selection, the keys, the fifteen-minute grid, entries
// and schedules that go away while shown, and a robot's live schedule fed
// over loopback.

#include "OvQCalendarDay.h"
#include "OvQCalendarDayGroupItem.h"
#include "OvQCalendarDayItem.h"
#include "OvQCalendarDayView.h"
#include "OvQClientScheduleData.h"
#include "OvQListBox.h"
#include "OvQMacroTaskData.h"

#include "CalendarTestSupport.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

/// A view that records the keys its scroll area's own handling receives,
/// and lets a test step the focus.
class RecordingView : public OvQCalendarDayView
{
public:
  RecordingView() : OvQCalendarDayView(nullptr, "recording") {}
  // focusNextPrevChild() is protected in QWidget, so a test can reach it only through a subclass.
  bool stepFocus(bool next) { return focusNextPrevChild(next); }
  std::vector<int> keysPassedOn;

protected:
  // Records the key, then lets the view handle it as usual. A key that the view deals with before
  // this virtual method is called does not appear in the list, which is how the tests tell the two
  // paths apart.
  void keyPressEvent(QKeyEvent *event) override
  {
    keysPassedOn.push_back(event->key());
    OvQCalendarDayView::keyPressEvent(event);
  }
};

/// Sends a key press to a widget; whether something consumed it.
bool pressKey(QWidget *widget, int key)
{
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  // Qt offers a key press that a widget ignores to its parent, so the event may travel up from an
  // item to the view. The accepted flag tells whether one of them took it.
  QCoreApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

class CalendarViewTest : public ::testing::Test
{
protected:
  /// Five half-hour routes at 08:00 to 12:00, in the list in that order.
  std::vector<OvQSchedRouteData *> fiveEntries()
  {
    // The pointers serve to find entries again; the schedule's list holds the entries. Index i is
    // the route at 8 + i o'clock.
    std::vector<OvQSchedRouteData *> entries;
    for (int hour = 8; hour <= 12; ++hour)
      entries.push_back(f.addRoute(timeOfDay(hour), 30));
    return entries;
  }

  OvQHasSchedTime *selectedEntry() const
  {
    OvQCalendarDayItem *selected = f.day()->selectedItem();
    // Null stands for no selected item, which lets tests compare the result directly with an
    // entry.
    return selected != nullptr ? selected->schedInfo() : nullptr;
  }

  CalendarFixture f;
};

} // namespace

TEST_F(CalendarViewTest, ShowsEveryEntryOfTheScheduleLaidOut)
{
  // 08:00 to 10:00, long enough for both the task at 09:00 and the group at 09:30 to start inside
  // it.
  OvQSchedRouteData *route = f.addRoute(timeOfDay(8), 120);
  OvQSchedTaskData *task = new OvQSchedTaskData(f.master, timeOfDay(9));
  ASSERT_TRUE(f.list()->append(task, false));
  OvQSchedGroupData *group = new OvQSchedGroupData(timeOfDay(9, 30));
  ASSERT_TRUE(f.list()->append(group, false));

  EXPECT_EQ(f.view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(f.view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(f.view->minimumHeight(), 22);
  EXPECT_FALSE(f.view->isEditable());

  f.view->setScheduleData(f.schedule);
  EXPECT_EQ(f.view->scheduleData(), f.schedule.data());
  EXPECT_EQ(f.day()->scheduleData(), f.schedule.data());
  ASSERT_EQ(f.day()->items().size(), 3);
  EXPECT_EQ(f.itemOf(route)->offset(), 0);
  EXPECT_EQ(f.itemOf(task)->offset(), 25);
  // The group overlaps the route only, the task having ended.
  EXPECT_EQ(f.itemOf(group)->offset(), 25);
  // Filling the view selects nothing, in contrast to an entry added while the schedule is shown.
  EXPECT_EQ(f.day()->selectedItem(), nullptr);
  // After the fill the day must be back to laying out at once, or items added later would stay
  // unplaced.
  EXPECT_FALSE(f.day()->isLayoutDeferred());
  EXPECT_FALSE(f.itemOf(route)->isEditable());
  EXPECT_EQ(f.day()->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(CalendarViewTest, EntriesOfAListThatAreNoScheduleEntriesAreSkipped)
{
  // A macro's list can hold tasks without a scheduled time, which the day has no place for.
  OvQMacroTaskData macro(QStringLiteral("mixed"), QString());
  ASSERT_TRUE(macro.taskList(0)->append(new OvQTaskData(QStringLiteral("plain"), QString()), false));
  ASSERT_TRUE(macro.taskList(0)->append(new OvQSchedRouteData(f.route, timeOfDay(8)), false));
  QtMessageCapture messages;
  f.view->setScheduleData(&macro);
  // The plain task gives one assertion line and is passed over; the filling goes on to the route
  // behind it.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"schedInfo != NULL\"")), 1);
  EXPECT_EQ(f.day()->items().size(), 1);
  // The macro is a local and ends before the fixture's view, so the view lets go of it first.
  f.view->setScheduleData(nullptr);
}

TEST_F(CalendarViewTest, AnEmptyScheduleIsFollowedAndTheEntryAddedIsSelected)
{
  // The view must start following the list even though there is nothing in it to show yet.
  f.view->setScheduleData(f.schedule);
  EXPECT_TRUE(f.day()->items().isEmpty());
  OvQSchedRouteData *first = f.addRoute(timeOfDay(8), 30);
  ASSERT_NE(f.itemOf(first), nullptr);
  EXPECT_EQ(selectedEntry(), first);

  OvQSchedRouteData *second = f.addRoute(timeOfDay(6), 30);
  // The second entry lies earlier in the day than the first. It is selected because it is the
  // newest, not because of its position.
  EXPECT_EQ(selectedEntry(), second);
  EXPECT_FALSE(f.itemOf(first)->isSelected());
  EXPECT_EQ(f.day()->items().size(), 2);

  // Items made from now on take the view's editable flag; those shown keep
  // theirs.
  f.view->setEditable(true);
  OvQSchedRouteData *third = f.addRoute(timeOfDay(14), 30);
  // The flag is handed over when an item is made, so calling setEditable() late gives a day with
  // items of both sorts.
  EXPECT_TRUE(f.itemOf(third)->isEditable());
  EXPECT_FALSE(f.itemOf(first)->isEditable());
}

TEST_F(CalendarViewTest, RemovingTheSelectedEntryPassesTheSelectionOn)
{
  // The selection goes to the entry after the removed one; when there is none, to the one before.
  // Removing index 2 selects index 3, while removing index 4 falls back to 3. Removing an
  // unselected entry leaves the selection alone.
  struct Case
  {
    const char *what;
    int selected; // -1: none
    int removed;
    int selectedAfter; // index into the five entries; -1: none
  };
  const Case cases[] = {
      {"third of five", 2, 2, 3},
      {"last", 4, 4, 3},
      {"first", 0, 0, 1},
      {"an unselected one", 1, 3, 1},
      {"with nothing selected", -1, 2, -1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fixture of its own gives each case a full list of five and no selection left from the case
    // before.
    CalendarFixture fixture;
    std::vector<OvQSchedRouteData *> entries;
    for (int hour = 8; hour <= 12; ++hour)
      entries.push_back(fixture.addRoute(timeOfDay(hour), 30));
    fixture.view->setScheduleData(fixture.schedule);
    if (c.selected >= 0)
      fixture.itemOf(entries[static_cast<size_t>(c.selected)])->setSelected(true);

    // removeAt() does not delete the task, so this pointer takes it over. It also keeps the entry
    // alive for the lookup by address below.
    std::unique_ptr<OvQTaskData> removed(fixture.list()->taskAt(c.removed));
    ASSERT_TRUE(fixture.list()->removeAt(c.removed, true));
    EXPECT_EQ(fixture.day()->items().size(), 4);
    EXPECT_EQ(fixture.itemOf(entries[static_cast<size_t>(c.removed)]), nullptr);
    OvQCalendarDayItem *selected = fixture.day()->selectedItem();
    if (c.selectedAfter < 0)
    {
      EXPECT_EQ(selected, nullptr);
    }
    else
    {
      ASSERT_NE(selected, nullptr);
      EXPECT_EQ(selected->schedInfo(), entries[static_cast<size_t>(c.selectedAfter)]);
    }
    // selectedItem() alone would not reveal a second item that still believes itself selected, so
    // the flags of all items are counted as well.
    int selectedCount = 0;
    for (OvQCalendarDayItem *item : fixture.day()->items())
      selectedCount += item->isSelected() ? 1 : 0;
    EXPECT_EQ(selectedCount, c.selectedAfter < 0 ? 0 : 1);
  }
}

TEST_F(CalendarViewTest, AListThatIsClearedEmptiesTheDay)
{
  fiveEntries();
  f.view->setScheduleData(f.schedule);
  // One item is selected beforehand so that clearing also has a selection to get rid of.
  f.day()->items().at(1)->setSelected(true);
  f.list()->clear(true, true);
  EXPECT_TRUE(f.day()->items().isEmpty());
  EXPECT_EQ(f.day()->selectedItem(), nullptr);
  // All five widgets wait in the pool for the next routes.
  EXPECT_EQ(f.day()->cachedItemCount(OvQCalendarDayItem::KIND_ROUTE), 5);
}

TEST_F(CalendarViewTest, AnotherScheduleReplacesTheItemsAndTheOldOneIsNoLongerFollowed)
{
  fiveEntries();
  f.view->setScheduleData(f.schedule);
  OvQScheduleData other(QStringLiteral("_tuesday"), QStringLiteral("Tuesday"), false);
  OvQSchedRouteData *tuesday = new OvQSchedRouteData(f.route, timeOfDay(7));
  ASSERT_TRUE(other.taskList(0)->append(tuesday, false));
  // Switching must drop the items of the old schedule and also stop listening to its list.
  f.view->setScheduleData(&other);
  ASSERT_EQ(f.day()->items().size(), 1);
  EXPECT_EQ(f.day()->items().at(0)->schedInfo(), tuesday);

  f.addRoute(timeOfDay(15), 30);
  // The task removed from the old list is owned here from now on and is destroyed at the end of
  // the test.
  std::unique_ptr<OvQTaskData> removed(f.list()->taskAt(0));
  f.list()->removeAt(0, true);
  // One addition and one removal in the old list would cancel out in the count of a view that
  // still followed it fully, so the check catches a view that reacts to just one of them.
  EXPECT_EQ(f.day()->items().size(), 1);

  // The same data again changes nothing; none empties the day.
  f.view->setScheduleData(&other);
  EXPECT_EQ(f.day()->items().size(), 1);
  // This also releases the local schedule before it goes out of scope.
  f.view->setScheduleData(nullptr);
  EXPECT_TRUE(f.day()->items().isEmpty());
  EXPECT_EQ(f.day()->palette().color(QPalette::Window), QColor(236, 233, 216));
}

TEST_F(CalendarViewTest, SnapsToTheQuarterHourInTheTimeOfDayModeOnly)
{
  // The time is what timeAt() gives for the position, and the snapped value is where the nearest
  // quarter hour lies; a quarter is 16 pixels.
  struct Case
  {
    int y;
    QTime at;
    int snapped;
  };
  // 504 is 07:52 after truncation, nearer to 07:45, so 496; 505 is 07:53 and goes up to 08:00 at
  // 512. 1529 is 23:53, but its next quarter would be midnight, so it stays at 23:45, which is
  // 1520. A negative position snaps like its positive twin and keeps its sign.
  const Case cases[] = {
      {504, QTime(7, 52), 496},   {505, QTime(7, 53), 512}, {520, QTime(8, 7), 512},
      {521, QTime(8, 8), 528},    {1529, QTime(23, 53), 1520}, {0, QTime(0, 0), 0},
      {-505, QTime(7, 53), -512}, {512, QTime(8, 0), 512},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.y);
    // The time is looked up for the absolute value, because the expected times are given for the
    // position without its sign.
    EXPECT_EQ(f.day()->timeAt(std::abs(c.y)).time(), c.at);
    EXPECT_EQ(f.view->snapY(c.y), c.snapped);
  }

  f.day()->setStartTime(QDateTime(QDate(2024, 6, 3), QTime(8, 0)));
  for (int y : {0, 7, 505, 1529, -40})
  {
    SCOPED_TRACE(y);
    // With a dated start there is no grid, and positions come back untouched, negative ones
    // included.
    EXPECT_EQ(f.view->snapY(y), y);
  }
}

TEST_F(CalendarViewTest, ClampXKeepsRightOfTheHourLabels)
{
  const int column = f.day()->itemColumnX();
  // The column position itself belongs to the vertical line, so the smallest x allowed is one
  // pixel further right.
  EXPECT_EQ(f.view->clampX(column), column + 1);
  EXPECT_EQ(f.view->clampX(0), column + 1);
  EXPECT_EQ(f.view->clampX(-20), column + 1);
  EXPECT_EQ(f.view->clampX(column + 1), column + 1);
  EXPECT_EQ(f.view->clampX(column + 200), column + 200);
}

TEST_F(CalendarViewTest, UpAndDownStepThroughTheEntriesInTimeOrder)
{
  std::vector<OvQSchedRouteData *> entries = fiveEntries();
  f.view->setScheduleData(f.schedule);

  // Nothing selected: consumed, nothing happens.
  EXPECT_TRUE(pressKey(f.view.get(), Qt::Key_Down));
  EXPECT_EQ(f.day()->selectedItem(), nullptr);

  f.itemOf(entries[0])->setSelected(true);
  // Up on the first entry is consumed although nothing moves, so the scroll area does not get to
  // scroll instead.
  EXPECT_TRUE(pressKey(f.view.get(), Qt::Key_Up));
  EXPECT_EQ(selectedEntry(), entries[0]);

  for (size_t i = 1; i < entries.size(); ++i)
  {
    // Sent where the keyboard focus is: to the item, whence it reaches the
    // view.
    pressKey(f.day()->selectedItem(), Qt::Key_Down);
    EXPECT_EQ(selectedEntry(), entries[i]);
    // The focus has to move along with the selection, or the next key would go to the item left
    // behind. Asking the window for its focus widget works even while that window is not active.
    EXPECT_EQ(f.view->window()->focusWidget(), f.itemOf(entries[i]));
  }
  EXPECT_TRUE(pressKey(f.view.get(), Qt::Key_Down));
  EXPECT_EQ(selectedEntry(), entries[4]);
  // The selected item is scrolled into view.
  const int top = f.view->verticalScrollBar()->value();
  // Together the two checks say that the item's upper edge lies within the visible part; they do
  // not demand that all of it fits.
  EXPECT_LE(top, f.itemOf(entries[4])->y());
  EXPECT_GT(top + f.view->viewport()->height(), f.itemOf(entries[4])->y());

  pressKey(f.view.get(), Qt::Key_Up);
  EXPECT_EQ(selectedEntry(), entries[3]);
}

TEST_F(CalendarViewTest, KeysThatAreNotTheViewsGoToTheScrollArea)
{
  // This view shows the fixture's schedule next to the fixture's own view, which has no data here.
  RecordingView view;
  view.resize(400, 300);
  view.show();
  OvQSchedRouteData *route = f.addRoute(timeOfDay(8), 30);
  view.setScheduleData(f.schedule);
  view.calendarDay()->findItem(route)->setSelected(true);

  pressKey(&view, Qt::Key_Up);
  pressKey(&view, Qt::Key_Down);
  // Up and Down are taken before keyPressEvent() is reached, so the recorder stays empty.
  EXPECT_TRUE(view.keysPassedOn.empty());
  pressKey(&view, Qt::Key_Right);
  pressKey(&view, Qt::Key_PageDown);
  // A route has no list to enter, so Right is passed on, unlike with a selected group.
  EXPECT_EQ(view.keysPassedOn, (std::vector<int>{Qt::Key_Right, Qt::Key_PageDown}));

  // Tab never moves from item to item.
  EXPECT_FALSE(view.stepFocus(true));
  EXPECT_FALSE(view.stepFocus(false));
  // Detaches the local view while the schedule still exists.
  view.setScheduleData(nullptr);
}

TEST_F(CalendarViewTest, RightEntersTheListOfASelectedGroup)
{
  RecordingView view;
  view.resize(400, 300);
  view.show();
  // The group lasts two hours, and its two routes become the rows of the list box in its item.
  OvQSchedGroupData *group = new OvQSchedGroupData(timeOfDay(8));
  group->setDuration(120);
  OvQRouteData *first = new OvQRouteData(QStringLiteral("first"));
  OvQRouteData *second = new OvQRouteData(QStringLiteral("second"));
  ASSERT_TRUE(group->taskList(0)->append(first, false));
  ASSERT_TRUE(group->taskList(0)->append(second, false));
  ASSERT_TRUE(f.list()->append(group, false));
  view.setScheduleData(f.schedule);
  OvQCalendarDayGroupItem *item = qobject_cast<OvQCalendarDayGroupItem *>(view.calendarDay()->findItem(group));
  ASSERT_NE(item, nullptr);
  item->setSelected(true);

  pressKey(&view, Qt::Key_Right);
  // Right has a use here and must not also reach the scroll area.
  EXPECT_TRUE(view.keysPassedOn.empty());
  EXPECT_EQ(view.window()->focusWidget(), item->listBox());
  // A list entered without a current row starts on its first one, so Up and Down have a place to
  // start from.
  EXPECT_EQ(item->listBox()->currentRow(), 0);

  // A current row is kept.
  item->listBox()->setCurrentRow(1);
  pressKey(&view, Qt::Key_Right);
  EXPECT_EQ(item->listBox()->currentRow(), 1);

  // Left in the list gives the focus back to the selected group.
  EXPECT_TRUE(pressKey(item->listBox(), Qt::Key_Left));
  // The group stayed selected while its list had the focus, so the focus has an item to return to.
  EXPECT_EQ(view.window()->focusWidget(), item);
  view.setScheduleData(nullptr);
}

TEST_F(CalendarViewTest, TheDayTakesTheViewportsWidthAndKeepsItsHeight)
{
  f.view->resize(700, 250);
  // The width arrives through resize events, hence the waiting; it follows the viewport both when
  // growing and when shrinking.
  ASSERT_TRUE(processEventsUntil([&] { return f.day()->width() == f.view->viewport()->width(); }));
  EXPECT_EQ(f.day()->height(), 1536);
  f.view->resize(300, 500);
  ASSERT_TRUE(processEventsUntil([&] { return f.day()->width() == f.view->viewport()->width(); }));
  EXPECT_EQ(f.day()->height(), 1536);
}

TEST_F(CalendarViewTest, ChecksOfTheListHandlersGiveAssertionLines)
{
  QtMessageCapture messages;
  // With no schedule set, both handlers must stop at their check. The index 0 would otherwise be
  // looked up in a list that does not exist.
  f.view->handleTaskAdded(QString(), QStringLiteral("x"), 0);
  f.view->handleAboutToRemoveTask(QString(), QStringLiteral("x"), 0);
  EXPECT_EQ(messages.count(QStringLiteral(
                "ASSERT: \"(myCalendarDay != NULL) && (myScheduleDataPtr) && (myScheduleDataPtr->taskList(0) != NULL) && "
                "(taskIndex >= 0) && (taskIndex < myScheduleDataPtr->taskList(0)->count())\"")),
            1);
  // The closing quote right after the last condition keeps this text from matching the longer line
  // of the other handler, which goes on with the index.
  EXPECT_EQ(messages.count(QStringLiteral(
                "ASSERT: \"(myCalendarDay != NULL) && (myScheduleDataPtr) && (myScheduleDataPtr->taskList(0) != NULL)\"")),
            1);

  f.view->setScheduleData(f.schedule);
  messages.clear();
  f.view->handleTaskAdded(QString(), QStringLiteral("x"), 3);
  // The list exists but is empty, so index 3 fails on the range alone. A part of the line is
  // enough for the count to find it.
  EXPECT_EQ(messages.count(QStringLiteral("(taskIndex < myScheduleDataPtr->taskList(0)->count())")), 1);

  // The last argument leaves the view without a day, which makes every method that needs one take
  // its early way out.
  OvQCalendarDayView bare(nullptr, "bare", false);
  messages.clear();
  EXPECT_EQ(bare.calendarDay(), nullptr);
  EXPECT_EQ(bare.createItem(f.looseRoute(timeOfDay(8), 30)), nullptr);
  EXPECT_FALSE(bare.removeItem(nullptr));
  bare.removeAllItems();
  // One line each from createItem(), removeItem() and removeAllItems(); asking for the day itself
  // gives none.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myCalendarDay != NULL\"")), 3);
  // Without a day there is neither a grid nor a label column, so positions are returned as they
  // came.
  EXPECT_EQ(bare.snapY(77), 77);
  EXPECT_EQ(bare.clampX(3), 3);
}

// --- Entries and schedules that go while shown ---

TEST_F(CalendarViewTest, AnEntryDestroyedWhileShownLeavesTheDayUnharmed)
{
  std::vector<OvQSchedRouteData *> entries = fiveEntries();
  f.view->setScheduleData(f.schedule);
  // The item pointer is kept to check the widget after its entry is gone; the widget outlives the
  // entry.
  OvQCalendarDayItem *item = f.itemOf(entries[2]);
  item->setSelected(true);

  // Taken out without a word and destroyed, as a failing editor might.
  ASSERT_TRUE(f.list()->removeAt(2, false));
  // The list gave no notice of the removal, so the destruction of the entry is what has to take
  // the item off the day.
  delete entries[2];
  EXPECT_EQ(f.day()->items().size(), 4);
  EXPECT_FALSE(f.day()->items().contains(item));
  EXPECT_FALSE(item->isVisible());
  // Here the selection is not passed on to a neighbour, as it is when the list announces a
  // removal.
  EXPECT_EQ(f.day()->selectedItem(), nullptr);

  // Nothing later reads the freed entry: layout, resize, keys, new data.
  f.day()->layoutItems();
  f.view->resize(500, 320);
  processPostedEvents();
  f.itemOf(entries[1])->setSelected(true);
  pressKey(f.view.get(), Qt::Key_Down);
  // Down goes from 09:00 straight to 11:00, because the entry at 10:00 no longer has an item.
  EXPECT_EQ(selectedEntry(), entries[3]);
  // A new entry may even take the freed entry's place in memory.
  OvQSchedRouteData *added = f.addRoute(timeOfDay(10), 30);
  // Items are found by the address of their entry. An item still holding the old address could be
  // taken for the new entry's.
  EXPECT_EQ(f.day()->findItem(added)->schedInfo(), added);
  EXPECT_EQ(f.day()->items().size(), 5);
  f.view->setScheduleData(nullptr);
  f.view->setScheduleData(f.schedule);
  // Filling again from the list gives the four that were left and the one added.
  EXPECT_EQ(f.day()->items().size(), 5);
}

TEST_F(CalendarViewTest, AScheduleDestroyedWhileShownLeavesTheViewUsable)
{
  fiveEntries();
  // A group brings entries of its own, which are destroyed along with the schedule as well.
  OvQSchedGroupData *group = new OvQSchedGroupData(timeOfDay(14));
  ASSERT_TRUE(group->taskList(0)->append(new OvQRouteData(QStringLiteral("loop")), false));
  ASSERT_TRUE(f.list()->append(group, false));
  f.view->setScheduleData(f.schedule);
  f.day()->items().at(3)->setSelected(true);

  delete f.schedule.data();
  // The view must forget the schedule at once, even though its items may take until the events are
  // processed to disappear.
  EXPECT_EQ(f.view->scheduleData(), nullptr);
  ASSERT_TRUE(processEventsUntil([&] {
    // Objects given to deleteLater() are not destroyed by merely processing events outside a
    // running event loop, so their deletion is requested explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f.day()->items().isEmpty();
  }));
  EXPECT_EQ(f.day()->selectedItem(), nullptr);

  f.day()->layoutItems();
  f.view->resize(360, 280);
  processPostedEvents();
  OvQScheduleData next(QStringLiteral("_friday"), QStringLiteral("Friday"), false);
  OvQSchedRouteData *friday = new OvQSchedRouteData(f.route, timeOfDay(9));
  ASSERT_TRUE(next.taskList(0)->append(friday, false));
  f.view->setScheduleData(&next);
  ASSERT_EQ(f.day()->items().size(), 1);
  // The view is still able to follow a schedule after losing one without notice.
  EXPECT_EQ(f.day()->items().at(0)->schedInfo(), friday);
  f.view->setScheduleData(nullptr);
}

// --- A robot's live schedule ---

namespace
{

// The names of the requests that the simulated robot offers; the tests send their packets under
// the same names.
const char *const LIVE_REQUESTS[] = {"getSchedule", "scheduleUpdated", "schedStatusChange"};
// A start in seconds since the epoch, shared by the tests so that other entries can be placed
// relative to it.
const std::int32_t LIVE_START = 1765700000;

/// A "getSchedule" item: id, start, duration in minutes, status, no actual
/// times, then what the kind needs.
WireWriter liveItemHeader(std::int32_t id, std::int32_t start, std::int16_t minutes, std::int8_t status = 1)
{
  WireWriter writer;
  // The widths and the order of the fields are the wire layout, so a change here shifts everything
  // behind it. The two -1 values stand for actual times that are not there.
  writer.i32(id).i32(start).i16(minutes).i8(status).i32(-1).i32(-1);
  return writer;
}

class LiveScheduleViewTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    // The requests are offered before the connection is made, so the client finds them when it
    // connects.
    for (const char *name : LIVE_REQUESTS)
      offer(name);
    // A fatal failure inside a called function does not end the caller by itself; this macro makes
    // SetUp() stop if connecting fails.
    ASSERT_NO_FATAL_FAILURE(connect());
    schedule = new OvQClientScheduleData(ROBOT_ID, &client);
    calendar.view->setScheduleData(schedule);
    // A robot without a map is asked for its schedule at once: it has none
    // yet, and the test's items come as the robot's later news.
    sendToClient("getSchedule", WireWriter());
  }

  void TearDown() override
  {
    // The view lets go of the schedule first, so the destruction below does not run while it is
    // shown. A test may already have destroyed the schedule, in which case the guarded pointer is
    // null.
    calendar.view->setScheduleData(nullptr);
    if (schedule != nullptr)
      schedule->destroy();
    ProducerTest::TearDown();
    processPostedEvents();
    // Flushes the deletions still pending, so that they happen here and not during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void sendRoute(std::int32_t id, std::int32_t start, const std::string &route)
  {
    // Half an hour long, with the kind first and then the route's name, which the item later shows
    // as its title.
    sendToClient("getSchedule", liveItemHeader(id, start, 30).str("Route").str(route));
  }

  int itemCount() const { return static_cast<int>(calendar.day()->items().size()); }

  CalendarFixture calendar;
  // A guarded pointer, because a test may destroy the schedule itself; it turns null when the
  // object is gone.
  QPointer<OvQClientScheduleData> schedule;
};

} // namespace

TEST_F(LiveScheduleViewTest, ItemsArriveSelectedAndAnUpdateEmptiesTheDay)
{
  sendRoute(1, LIVE_START, "<b>x</b>");
  // The packet crosses a real connection, so the test waits for its effect instead of checking
  // right after sending.
  ASSERT_TRUE(waitGui([&] { return itemCount() == 1; }));
  OvQCalendarDayItem *first = calendar.day()->items().at(0);
  EXPECT_TRUE(first->isSelected());
  // Text from the robot has to stay literal, with its angle brackets kept and not read as markup.
  EXPECT_EQ(first->title(), QStringLiteral("<b>x</b>"));
  // The expected position is computed through yAt(), because the local time of an epoch value
  // depends on the machine's time zone.
  EXPECT_EQ(first->y(), calendar.day()->yAt(QDateTime::fromSecsSinceEpoch(LIVE_START)));

  WireWriter group = liveItemHeader(2, LIVE_START + 3600, 60, 3);
  group.str("Group").u8(1).i16(2).str("north").str("south").u8(1);
  sendToClient("getSchedule", group);
  sendRoute(3, LIVE_START + 7200, "dock");
  ASSERT_TRUE(waitGui([&] { return itemCount() == 3; }));
  OvQCalendarDayGroupItem *groupItem = nullptr;
  // Picks the group by its class, so the test does not depend on its index in the day's order.
  for (OvQCalendarDayItem *item : calendar.day()->items())
    if (groupItem == nullptr)
      groupItem = qobject_cast<OvQCalendarDayGroupItem *>(item);
  ASSERT_NE(groupItem, nullptr);
  ASSERT_EQ(groupItem->listBox()->count(), 2);
  EXPECT_EQ(groupItem->listBox()->item(0)->text(), QStringLiteral("north"));
  // The entry that came last is selected, as with additions to a local schedule.
  EXPECT_EQ(calendar.day()->selectedItem()->title(), QStringLiteral("dock"));

  // The status follows the robot's changes.
  sendToClient("schedStatusChange", liveItemHeader(1, LIVE_START, 30, OvQHasSchedTime::STATUS_COMPLETED));
  // The change carries the id and start of the first entry, and the item already shown must take
  // the new colour; the pointer fetched earlier stays in use.
  ASSERT_TRUE(waitGui([&] { return first->statusColor() == QColor(236, 233, 216); }));

  // The robot's new schedule: the old items (and the routes they refer to)
  // are destroyed, the day empties and nothing reads them afterwards.
  sendToClient("scheduleUpdated", WireWriter().str("_tuesday"));
  ASSERT_TRUE(waitGui([&] { return itemCount() == 0; }));
  processPostedEvents();
  // Carries out the pending deletions before the layout and resize below, so that any item still
  // referring to an old entry would be touching freed memory.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  calendar.day()->layoutItems();
  calendar.view->resize(450, 310);
  processPostedEvents();

  sendRoute(4, LIVE_START + 600, "again");
  ASSERT_TRUE(waitGui([&] { return itemCount() == 1; }));
  // A schedule that was emptied keeps being followed: the next item is shown and selected as
  // before.
  EXPECT_EQ(calendar.day()->selectedItem()->title(), QStringLiteral("again"));
}

TEST_F(LiveScheduleViewTest, FiveLiveEntriesKeepTheSelectionInStep)
{
  const char *const names[] = {"one", "two", "three", "four", "five"};
  // The starts lie an hour apart and each entry lasts half an hour, so the order of sending is
  // also the order of time.
  for (int i = 0; i < 5; ++i)
    sendRoute(i + 1, LIVE_START + i * 3600, names[i]);
  ASSERT_TRUE(waitGui([&] { return itemCount() == 5; }));
  // A copy, so the indexes below go on meaning the original five after the day's own list has
  // shrunk.
  const OvQCalendarDayItemList items = calendar.day()->items();
  auto selectedTitle = [&] {
    OvQCalendarDayItem *selected = calendar.day()->selectedItem();
    return selected != nullptr ? selected->title() : QString();
  };
  EXPECT_EQ(selectedTitle(), QStringLiteral("five"));

  // Up on the first and Down on the last change nothing.
  items.at(0)->setSelected(true);
  // The key goes to the item, which has the focus in real use, and counts as consumed although
  // there is nothing above to go to.
  EXPECT_TRUE(pressKey(items.at(0), Qt::Key_Up));
  EXPECT_EQ(selectedTitle(), QStringLiteral("one"));
  items.at(4)->setSelected(true);
  EXPECT_TRUE(pressKey(items.at(4), Qt::Key_Down));
  EXPECT_EQ(selectedTitle(), QStringLiteral("five"));

  // Removing the selected third selects the new third.
  items.at(2)->setSelected(true);
  OvQTaskListData *list = schedule->taskList(0);
  // Takes over the task, which removeAt() leaves undeleted.
  std::unique_ptr<OvQTaskData> removed(list->taskAt(2));
  ASSERT_TRUE(list->removeAt(2, true));
  ASSERT_EQ(itemCount(), 4);
  EXPECT_EQ(selectedTitle(), QStringLiteral("four"));
  // The index is looked up in the day's current list: the former fourth has moved up into the
  // place of the third.
  EXPECT_EQ(calendar.day()->items().indexOf(calendar.day()->selectedItem()), 2);
}

TEST_F(LiveScheduleViewTest, TheLiveScheduleDestroyedWhileShownLeavesTheViewUsable)
{
  sendRoute(1, LIVE_START, "tour");
  sendRoute(2, LIVE_START + 3600, "dock");
  ASSERT_TRUE(waitGui([&] { return itemCount() == 2; }));

  schedule->destroy();
  ASSERT_TRUE(waitGui([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both have to come true: the schedule object is gone and the day has let go of its items.
    return schedule.isNull() && itemCount() == 0;
  }));
  EXPECT_EQ(calendar.view->scheduleData(), nullptr);
  calendar.day()->layoutItems();
  calendar.view->resize(380, 290);
  processPostedEvents();
  // The view takes up an ordinary schedule after the live one and follows additions to it.
  calendar.view->setScheduleData(calendar.schedule);
  calendar.addRoute(timeOfDay(9), 30);
  EXPECT_EQ(itemCount(), 1);
}
