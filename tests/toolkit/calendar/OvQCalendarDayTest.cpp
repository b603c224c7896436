// The calendar day: its time-to-pixel geometry in both modes, the overlap
// layout, the pools that recycle items, selection, data changes and the
// canvas's painting.

#include "OvQCalendarDay.h"
#include "OvQCalendarDayGroupItem.h"
#include "OvQCalendarDayItem.h"
#include "OvQCalendarDayItemList.h"
#include "OvQCalendarDayRouteItem.h"
#include "OvQCalendarDayTaskItem.h"
#include "OvQCalendarDayView.h"

#include "CalendarTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

class CalendarDayTest : public ::testing::Test
{
protected:
  CalendarFixture f;
  // C++ builds members in the order of their declaration, and this initialiser calls into f, so f
  // has to stay declared above it. GoogleTest builds a new fixture for each test, so no items,
  // pools or selection carry over.
  OvQCalendarDay *day = f.day();
};

} // namespace

TEST_F(CalendarDayTest, StartsEmptyAsTallAsADayInTheTimeOfDayMode)
{
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->calendarDayView(), f.view.get());
  EXPECT_EQ(day->hoursShown(), 24);
  EXPECT_EQ(day->hourHeight(), 64);
  EXPECT_DOUBLE_EQ(day->pixelsPerMinute(), 64 / 60.0);
  // 24 hours of 64 pixels give 1536.
  EXPECT_EQ(day->height(), 1536);
  EXPECT_EQ(day->minimumHeight(), 1536);
  // A start with a time but no valid date is what puts the day in its time-of-day mode; a dated
  // start gives the other mode.
  EXPECT_FALSE(day->startTime().date().isValid());
  EXPECT_EQ(day->startTime().time(), QTime(0, 0));
  EXPECT_TRUE(day->items().isEmpty());
  EXPECT_EQ(day->selectedItem(), nullptr);
  EXPECT_EQ(day->scheduleData(), nullptr);
  EXPECT_EQ(day->palette().color(QPalette::Window), QColor(236, 233, 216));
  // The width of the hour labels depends on the font in use, so the expected column is computed
  // from the day's own metrics instead of being a fixed number.
  EXPECT_EQ(day->itemColumnX(), day->fontMetrics().horizontalAdvance(QStringLiteral("12:00")) + 8);
  // The view gives the day its viewport's width.
  EXPECT_EQ(day->width(), f.view->viewport()->width());
}

TEST_F(CalendarDayTest, TimesAndPositionsInBothModes)
{
  // A start and a time go in, and y is the distance between them at 64 pixels per hour.
  struct Case
  {
    const char *what;
    QDateTime start;
    QDateTime time;
    int y;
  };
  const QDate date(2024, 6, 3);
  // 10:30 is 630 minutes, and 630 * 64 / 60 = 672. Without dates a time before the start counts as
  // after midnight: from hour 20, 02:00 lies six hours on, at 384. With dates nothing wraps, so
  // half an hour before the start is -32 and the next day lies at 1536, just past the canvas.
  const Case cases[] = {
      {"time of day 10:30", timeOfDay(0), timeOfDay(10, 30), 672},
      {"time of day midnight", timeOfDay(0), timeOfDay(0, 0), 0},
      {"time of day 08:15", timeOfDay(0), timeOfDay(8, 15), 528},
      {"from hour 20, 02:00 wraps", timeOfDay(20), timeOfDay(2, 0), 384},
      {"from hour 20, 20:30", timeOfDay(20), timeOfDay(20, 30), 32},
      {"dated 07:30 before an 08:00 start", QDateTime(date, QTime(8, 0)), QDateTime(date, QTime(7, 30)), -32},
      {"dated 09:15", QDateTime(date, QTime(8, 0)), QDateTime(date, QTime(9, 15)), 80},
      {"dated next day", QDateTime(date, QTime(8, 0)), QDateTime(date.addDays(1), QTime(8, 0)), 24 * 64},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    day->setStartTime(c.start);
    EXPECT_EQ(day->yAt(c.time), c.y);
  }

  // Back from positions: minutes are truncated.
  day->setStartTime(timeOfDay(0));
  // 700 pixels are 656.25 minutes; the quarter minute is dropped, which leaves 10:56.
  EXPECT_EQ(day->timeAt(700).time(), QTime(10, 56));
  EXPECT_EQ(day->timeAt(672).time(), QTime(10, 30));
  EXPECT_EQ(day->timeAt(32).time(), QTime(0, 30));
  EXPECT_FALSE(day->timeAt(672).date().isValid());
  day->setStartTime(timeOfDay(20));
  // 384 pixels are six hours, and six hours after 20:00 wraps to 02:00.
  EXPECT_EQ(day->timeAt(384).time(), QTime(2, 0));
  day->setStartTime(QDateTime(date, QTime(8, 0)));
  EXPECT_EQ(day->timeAt(80), QDateTime(date, QTime(9, 15)));
  // In the dated mode the date is carried along: sixteen hours after 08:00 is midnight of the
  // following day.
  EXPECT_EQ(day->timeAt(16 * 64), QDateTime(date.addDays(1), QTime(0, 0)));
}

TEST_F(CalendarDayTest, StartTimeChangesOnlyWhenDifferentAndMovesNothing)
{
  OvQCalendarDayItem *item = day->createItem(f.looseRoute(timeOfDay(8), 60));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->y(), 512);
  // Two times of day without date differ although Qt counts them equal.
  day->setStartTime(timeOfDay(6));
  EXPECT_EQ(day->startTime().time(), QTime(6, 0));
  // A new start time leaves the items where they are until layoutItems() runs. A caller that
  // changes the start has to ask for the layout itself.
  EXPECT_EQ(item->y(), 512);
  day->layoutItems();
  // 08:00 is now two hours below the start, so 2 * 64 = 128.
  EXPECT_EQ(item->y(), 128);
}

TEST_F(CalendarDayTest, OverlappingItemsFormAStaircaseAndTouchingOnesDoNot)
{
  // The offset is the expected indent in pixels, 25 for each step of the staircase.
  struct Entry
  {
    int hour;
    int minute;
    int minutes;
    int offset;
  };
  const Entry entries[] = {
      {8, 0, 120, 0},   // 08:00-10:00
      {9, 0, 30, 25},   // inside the first
      {9, 45, 45, 25},  // overlaps the first only: the chain drops the second
      {11, 0, 60, 0},   // after all
      {12, 0, 30, 0},   // starts when the one before ends
      {12, 10, 30, 25}, // inside the one before
      {12, 15, 30, 50}, // inside both of those
  };
  // The items are created one by one, so the offsets checked below must also hold after the layout
  // has been extended entry by entry.
  std::vector<OvQCalendarDayItem *> items;
  for (const Entry &e : entries)
    items.push_back(day->createItem(f.looseRoute(timeOfDay(e.hour, e.minute), e.minutes)));
  for (size_t i = 0; i < items.size(); ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_NE(items[i], nullptr);
    EXPECT_EQ(items[i]->offset(), entries[i].offset);
    // The extra pixel keeps the item clear of the vertical line that the canvas draws at
    // itemColumnX(). The width gives up the same amount, so the right edge stays at the day's edge
    // whatever the indent.
    EXPECT_EQ(items[i]->x(), day->itemColumnX() + entries[i].offset + 1);
    EXPECT_EQ(items[i]->width(), day->width() - day->itemColumnX() - entries[i].offset - 1);
  }
  // Later items lie above the ones they overlap.
  const QObjectList &children = day->children();
  // Qt stacks sibling widgets in the order of the children list, the last on top, so comparing
  // indexes compares what covers what.
  EXPECT_LT(children.indexOf(items[0]), children.indexOf(items[1]));
  EXPECT_LT(children.indexOf(items[1]), children.indexOf(items[2]));
}

TEST_F(CalendarDayTest, ItemListOrdersByTopThenLongestFirst)
{
  // The three are created in an order that differs from the expected one, so a list that merely
  // kept the order of insertion would fail.
  OvQCalendarDayItem *late = day->createItem(f.looseRoute(timeOfDay(10), 30));
  OvQCalendarDayItem *shortEarly = day->createItem(f.looseRoute(timeOfDay(8), 30));
  OvQCalendarDayItem *longEarly = day->createItem(f.looseRoute(timeOfDay(8), 90));
  const OvQCalendarDayItemList &items = day->items();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0], longEarly);
  EXPECT_EQ(items[1], shortEarly);
  EXPECT_EQ(items[2], late);

  OvQCalendarDayItemList list;
  // A null item sorts before any real one, and compareItems() must cope with null on either side.
  EXPECT_LT(list.compareItems(nullptr, late), 0);
  EXPECT_GT(list.compareItems(late, nullptr), 0);
  EXPECT_EQ(list.compareItems(late, late), 0);
  list << late << nullptr << shortEarly;
  list.sort();
  EXPECT_EQ(list[0], nullptr);
  EXPECT_EQ(list[1], shortEarly);
}

TEST_F(CalendarDayTest, ItemsOfEachKindAreRecycledThroughTheirPool)
{
  OvQSchedRouteData *route1 = f.looseRoute(timeOfDay(8), 30);
  OvQCalendarDayItem *routeItem = day->createItem(route1);
  // The kind of the entry decides the class of the item, which the casts here and below make
  // visible.
  ASSERT_NE(qobject_cast<OvQCalendarDayRouteItem *>(routeItem), nullptr);
  EXPECT_NE(qobject_cast<OvQCalendarDayTaskItem *>(day->createItem(f.looseTask(timeOfDay(9), 15))), nullptr);
  EXPECT_NE(qobject_cast<OvQCalendarDayGroupItem *>(day->createItem(f.looseGroup(timeOfDay(10), 60))), nullptr);

  // Removing does not delete the widget: it is hidden, loses its entry and waits in the pool of
  // its kind. That is why routeItem may still be used below.
  EXPECT_TRUE(day->removeItem(routeItem));
  EXPECT_FALSE(routeItem->isVisible());
  EXPECT_EQ(routeItem->schedInfo(), nullptr);
  // Idle: at 0,0 without width (the minimum height still holds).
  EXPECT_EQ(routeItem->pos(), QPoint(0, 0));
  EXPECT_EQ(routeItem->width(), 0);
  EXPECT_EQ(day->cachedItemCount(OvQCalendarDayItem::KIND_ROUTE), 1);
  EXPECT_EQ(day->items().size(), 2);

  // A task gets a widget of its own; the next route the pooled one.
  OvQCalendarDayItem *taskItem = day->createItem(f.looseTask(timeOfDay(11), 15));
  EXPECT_NE(taskItem, routeItem);
  OvQSchedRouteData *route2 = f.looseRoute(timeOfDay(12), 45);
  // The same widget comes back for another entry, so its entry, visibility and geometry must all
  // be set anew; anything left over would show up in the checks that follow. 12:00 is 12 * 64 =
  // 768, and 45 minutes are 48 pixels high.
  EXPECT_EQ(day->createItem(route2), routeItem);
  EXPECT_EQ(day->cachedItemCount(OvQCalendarDayItem::KIND_ROUTE), 0);
  EXPECT_EQ(routeItem->schedInfo(), route2);
  EXPECT_TRUE(routeItem->isVisible());
  EXPECT_EQ(routeItem->y(), 768);
  EXPECT_EQ(routeItem->height(), 48);
  // The lookup goes by entry, so the old entry must no longer lead to the widget that has been
  // reused.
  EXPECT_EQ(day->findItem(route1), nullptr);
  EXPECT_EQ(day->findItem(route2), routeItem);

  // The pool hands back the most recently pooled item first.
  OvQCalendarDayItem *second = day->createItem(f.looseRoute(timeOfDay(14), 30));
  day->removeItem(routeItem);
  day->removeItem(second);
  EXPECT_EQ(day->takeCachedItem(OvQCalendarDayItem::KIND_ROUTE), second);
  EXPECT_EQ(day->takeCachedItem(OvQCalendarDayItem::KIND_ROUTE), routeItem);
  // An empty pool answers null, and the caller has to create an item itself.
  EXPECT_EQ(day->takeCachedItem(OvQCalendarDayItem::KIND_ROUTE), nullptr);
  EXPECT_EQ(day->takeCachedItem(OvQCalendarDayItem::KIND_PLAIN), nullptr);
}

TEST_F(CalendarDayTest, RemovingAnItemNotOnTheDayChangesNothing)
{
  OvQCalendarDayItem *item = day->createItem(f.looseRoute(timeOfDay(8), 30));
  ASSERT_TRUE(day->removeItem(item));
  // An item taken off once is not on the day a second time.
  EXPECT_FALSE(day->removeItem(item));
  // Pooling the same widget twice would later hand it to two entries at once, so the count must
  // stay at one.
  EXPECT_EQ(day->cachedItemCount(OvQCalendarDayItem::KIND_ROUTE), 1);

  OvQCalendarDayItem *other = day->createItem(f.looseRoute(timeOfDay(10), 30));
  // This item is a child widget of the day but was not added to its list. Being a child is not
  // enough for removeItem(), which must leave its geometry and visibility alone.
  OvQCalendarDayItem *foreign = new OvQCalendarDayItem(day);
  foreign->setGeometry(100, 100, 50, 50);
  foreign->show();
  EXPECT_FALSE(day->removeItem(foreign));
  EXPECT_TRUE(foreign->isVisible());
  EXPECT_EQ(foreign->geometry(), QRect(100, 100, 50, 50));
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(day->items().size(), 1);
  EXPECT_EQ(day->cachedItemCount(OvQCalendarDayItem::KIND_PLAIN), 0);
}

TEST_F(CalendarDayTest, SelectionStaysWithOneItem)
{
  OvQCalendarDayItem *first = day->createItem(f.looseRoute(timeOfDay(8), 30));
  OvQCalendarDayItem *second = day->createItem(f.looseRoute(timeOfDay(9), 30));
  // The spy is attached before the first selection, so it sees both changes of this item:
  // selected, then deselected when the second one takes over.
  QSignalSpy firstChanges(first, SIGNAL(itemSelectionChanged(bool)));

  first->setSelected(true);
  EXPECT_EQ(day->selectedItem(), first);
  second->setSelected(true);
  EXPECT_EQ(day->selectedItem(), second);
  EXPECT_FALSE(first->isSelected());
  EXPECT_TRUE(second->isSelected());
  ASSERT_EQ(firstChanges.count(), 2);
  EXPECT_FALSE(firstChanges.at(1).at(0).toBool());

  // Selecting through the day must have the same effect as selecting on the item, including the
  // deselection of the other one.
  day->setItemSelected(first, true);
  EXPECT_TRUE(first->isSelected());
  EXPECT_FALSE(second->isSelected());
  EXPECT_EQ(day->selectedItem(), first);

  // Removing the selected item leaves nothing selected.
  EXPECT_TRUE(day->removeItem(first));
  EXPECT_FALSE(first->isSelected());
  EXPECT_EQ(day->selectedItem(), nullptr);

  // A press on the canvas itself deselects.
  second->setSelected(true);
  // The point 5,5 lies in the label column near midnight, well away from the remaining item, which
  // starts at 576.
  sendMouse(day, QEvent::MouseButtonPress, QPoint(5, 5));
  EXPECT_FALSE(second->isSelected());
  EXPECT_EQ(day->selectedItem(), nullptr);
  day->clearSelection();
  EXPECT_EQ(day->selectedItem(), nullptr);
}

TEST_F(CalendarDayTest, ItemAtFindsTheItemUnderTheLeftColumnOfItems)
{
  OvQCalendarDayItem *route = day->createItem(f.looseRoute(timeOfDay(8), 60));
  OvQCalendarDayItem *group = day->createItem(f.looseGroup(timeOfDay(10), 120));
  // The route covers 512 to 576, so 520 is inside it. The overload for times goes through the same
  // geometry: 08:30 is 544, and 11:00 is 704, inside the group's 640 to 768.
  EXPECT_EQ(day->itemAt(520), route);
  EXPECT_EQ(day->itemAt(timeOfDay(8, 30)), route);
  EXPECT_EQ(day->itemAt(timeOfDay(11)), group);
  EXPECT_EQ(day->itemAt(300), nullptr);
}

TEST_F(CalendarDayTest, HoursShownKeepsToADay)
{
  // The capture collects Qt's messages, so a failed check can be counted by the text of its
  // condition.
  QtMessageCapture messages;
  for (int hours : {0, 25, -1})
  {
    SCOPED_TRACE(hours);
    day->setHoursShown(hours);
    // A rejected value leaves the old one in place; it is not clamped to the nearest allowed hour.
    EXPECT_EQ(day->hoursShown(), 24);
  }
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(hours > 0) && (hours <= HOURS_PER_DAY)\"")), 3);
  day->setHoursShown(12);
  EXPECT_EQ(day->hoursShown(), 12);
  // Showing fewer hours does not shrink the canvas, which stays as tall as a full day.
  EXPECT_EQ(day->height(), 1536);
}

TEST_F(CalendarDayTest, NewDataEmptiesTheDayAndSetsItsBackground)
{
  OvQScheduleData other(QStringLiteral("_tuesday"), QStringLiteral("Tuesday"), false);
  day->setData(f.schedule);
  EXPECT_EQ(day->palette().color(QPalette::Window), QColor(Qt::white));
  OvQCalendarDayItem *item = day->createItem(f.looseRoute(timeOfDay(8), 30));

  // The same data keeps the items.
  day->setData(f.schedule);
  // Setting the data that is already shown must not count as a change, or the item would be gone.
  EXPECT_EQ(day->items().size(), 1);
  EXPECT_TRUE(item->isVisible());

  day->setData(&other);
  EXPECT_TRUE(day->items().isEmpty());
  // The widget still exists after the day has been emptied, but it is hidden.
  EXPECT_FALSE(item->isVisible());
  EXPECT_EQ(day->scheduleData(), &other);
  EXPECT_EQ(day->palette().color(QPalette::Window), QColor(Qt::white));

  day->setData(nullptr);
  // Without data the day returns to the background it starts with. This also detaches it from the
  // local schedule, which ends before the fixture does.
  EXPECT_EQ(day->palette().color(QPalette::Window), QColor(236, 233, 216));
}

TEST_F(CalendarDayTest, ItemsFollowTheWidthOfTheDay)
{
  OvQCalendarDayItem *item = day->createItem(f.looseRoute(timeOfDay(8), 30));
  f.view->resize(600, 300);
  // The resize reaches the viewport and then the day through events, so the test waits for the
  // widths to agree before it checks the item.
  ASSERT_TRUE(processEventsUntil([&] { return day->width() == f.view->viewport()->width(); }));
  EXPECT_EQ(item->width(), day->width() - day->itemColumnX() - 1);
  EXPECT_EQ(item->x() + item->width(), day->width());
}

TEST_F(CalendarDayTest, CanvasDrawsTheLabelColumnAndHourLines)
{
  day->setData(f.schedule);
  const QImage image = day->grab(QRect(0, 0, day->width(), 200)).toImage();
  // The label column uses the application's window colour, not the day's own, which is white while
  // data is set.
  EXPECT_EQ(image.pixel(2, 40), QApplication::palette().color(QPalette::Window).rgb());
  // Items' area: white with a line at each hour.
  EXPECT_EQ(image.pixelColor(day->itemColumnX() + 20, 40), QColor(Qt::white));
  const QRgb line = day->palette().color(QPalette::Shadow).rgb();
  // Hour lines lie at multiples of 64, starting with 0; the samples at 40 fall between two of
  // them.
  EXPECT_EQ(image.pixel(day->itemColumnX() + 20, 64), line);
  EXPECT_EQ(image.pixel(day->itemColumnX() + 20, 0), line);
  // The vertical line between labels and items takes up the pixel column at itemColumnX() itself.
  EXPECT_EQ(image.pixel(day->itemColumnX(), 40), line);
}

TEST_F(CalendarDayTest, ChecksGiveAssertionLinesAndChangeNothing)
{
  QtMessageCapture messages;
  EXPECT_EQ(day->createItem(nullptr), nullptr);
  EXPECT_EQ(day->findItem(nullptr), nullptr);
  EXPECT_FALSE(day->removeItem(nullptr));
  day->addItem(nullptr);
  day->setItemSelected(nullptr, true);
  // Two lines come from createItem() and findItem(), three from removeItem(), addItem() and
  // setItemSelected(). Each call reports and returns without touching the day.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"schedInfo != NULL\"")), 2);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"item != NULL\"")), 3);
  EXPECT_TRUE(day->items().isEmpty());

  // A day without a view answers nothing.
  messages.clear();
  OvQCalendarDay lonely(nullptr);
  EXPECT_EQ(lonely.yAt(timeOfDay(8)), 0);
  EXPECT_TRUE(lonely.timeAt(100).isNull());
  // The messages were cleared before the day was constructed, so the count covers its construction
  // and both calls.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myCalendarDayView != NULL\"")), 3);
}
