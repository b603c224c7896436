// The calendar items: placing from the entry's time and duration, status
// icons and colours, what they draw, their titles, and dragging and
// stretching with the mouse.

#include "OvQCalendarDay.h"
#include "OvQCalendarDayGroupItem.h"
#include "OvQCalendarDayItem.h"
#include "OvQCalendarDayRouteItem.h"
#include "OvQCalendarDayTaskItem.h"
#include "OvQCalendarDayView.h"

#include "OvConfigArg.h"

#include "CalendarTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QEnterEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

// Checks how calendar items take their place, colours, icons and titles from their entries, and
// how mouse events move, stretch and select them. The day shows 64 pixels an hour, so a quarter of
// an hour is 16 pixels, and most expected numbers follow from that. Most mouse tests start from
// hourItem(), an item at y 512 and 64 pixels high, send it events with sendMouse() and read its
// geometry and signals. The signals go to spies that merely record them, so the entry stays
// unchanged and a layout after a drag brings the item back to 512.
class CalendarItemTest : public ::testing::Test
{
protected:
  /// A route item of an entry at 08:00 (y 512) lasting an hour (64 pixels).
  OvQCalendarDayItem *hourItem(bool editable)
  {
    // The mode is set before the item is made, so the item starts out with it.
    f.view->setEditable(editable);
    myEntry = f.looseRoute(timeOfDay(8), 60);
    OvQCalendarDayItem *item = f.day()->createItem(myEntry);
    EXPECT_NE(item, nullptr);
    return item;
  }

  /// Where a point of the day is in the item.
  static QPoint inItem(OvQCalendarDayItem *item, int dayY, int x = 30)
  {
    // Item coordinates shift as the item is dragged, so this must be worked out anew for each
    // event: day row 600 is row 88 in an item at 512, but row 24 once the item is at 576.
    return QPoint(x, dayY - item->y());
  }

  CalendarFixture f;
  OvQSchedRouteData *myEntry = nullptr;
};

/// From the first to the last column inside the frame, in a band of rows,
/// that holds dark (text) pixels.
int darkColumnSpan(OvQCalendarDayItem *item, int top, int bottom)
{
  const QImage image = item->grab().toImage();
  int first = -1;
  int last = -1;
  // Three columns at either side are left out, so a dark frame is not taken for text.
  for (int x = 3; x < image.width() - 3; ++x)
  {
    for (int y = top; y < bottom && y < image.height(); ++y)
    {
      // The light yellow of an unfinished route has a grey value of about 237, far above this
      // limit.
      if (qGray(image.pixel(x, y)) < 100)
      {
        if (first < 0)
          first = x;
        last = x;
        // One dark pixel is enough for a column to count.
        break;
      }
    }
  }
  // Zero when no text was found; a single dark column gives 1, as both ends are counted.
  return first < 0 ? 0 : last - first + 1;
}

/// The dark (text) pixels of a picture within a rectangle.
int darkPixelCount(const QImage &image, const QRect &area)
{
  // QRect's right() and bottom() are the last column and row inside, hence the inclusive limits;
  // parts beyond the picture are skipped.
  int count = 0;
  for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
    for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
      count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
  return count;
}

} // namespace

TEST_F(CalendarItemTest, HeightFollowsTheDurationWithAFifteenMinuteMinimum)
{
  struct Case
  {
    int minutes;
    int height;
  };
  // 451 minutes make 451 * 64 / 60 = 481.07, so 481 pixels. The entries of 5 and 0 minutes are
  // raised to the 16 pixels of a quarter of an hour.
  const Case cases[] = {{90, 96}, {60, 64}, {45, 48}, {15, 16}, {5, 16}, {0, 16}, {7 * 60 + 31, 481}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.minutes);
    OvQCalendarDayItem *item = f.day()->createItem(f.looseRoute(timeOfDay(1), c.minutes));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->height(), c.height);
    // 01:00 is one hour of 64 pixels below the day's top.
    EXPECT_EQ(item->y(), 64);
    // The entries share their start, so the item is taken away before the next one would overlap
    // it.
    f.day()->removeItem(item);
  }
  // A group is at least half an hour high.
  OvQCalendarDayItem *group = f.day()->createItem(f.looseGroup(timeOfDay(1), 10));
  // Ten minutes would be under 11 pixels; the group's own minimum of 32 applies instead of the 16
  // of a route.
  EXPECT_EQ(group->height(), 32);
}

TEST_F(CalendarItemTest, FollowsTheEntrysTimeAndDuration)
{
  OvQCalendarDayItem *item = hourItem(false);
  myEntry->setStartTime(timeOfDay(9, 30));
  myEntry->setDuration(90);
  // 9.5 hours * 64 = 608 and 1.5 hours * 64 = 96. The wait allows the item to follow the entry
  // through the event loop.
  ASSERT_TRUE(processEventsUntil([&] { return item->y() == 608 && item->height() == 96; }));
}

TEST_F(CalendarItemTest, ANarrowItemKeepsToTheRightEdgeOfTheDay)
{
  OvQCalendarDayItem *item = hourItem(false);
  // The width to the right of the item column, which the offset eats into.
  const int available = f.day()->width() - f.day()->itemColumnX();
  // One pixel is left free on the left, so the width is the available width - offset - 1, here 26,
  // one more than the minimum.
  item->setOffset(available - 27);
  EXPECT_EQ(item->width(), 26);
  EXPECT_EQ(item->x(), f.day()->itemColumnX() + available - 27 + 1);
  item->setOffset(available - 26);
  EXPECT_EQ(item->width(), 25);
  EXPECT_EQ(item->x() + item->width(), f.day()->width());
  item->setOffset(available + 40);
  // Beyond the minimum of 25 the width stops shrinking and x is held back, so the item still ends
  // at the day's right edge.
  EXPECT_EQ(item->width(), 25);
  EXPECT_EQ(item->x(), f.day()->width() - 25);

  // Without the update the offset waits for the next placing.
  item->setOffset(0, false);
  EXPECT_EQ(item->offset(), 0);
  EXPECT_EQ(item->width(), 25);
  item->updatePos();
  EXPECT_EQ(item->x(), f.day()->itemColumnX() + 1);
}

TEST_F(CalendarItemTest, StatusChoosesIconAndColourByKind)
{
  // The three entries lie in different hours, so they stand apart on the day.
  OvQSchedRouteData *route = f.looseRoute(timeOfDay(8), 60);
  OvQSchedTaskData *task = f.looseTask(timeOfDay(10), 60);
  OvQSchedGroupData *group = f.looseGroup(timeOfDay(12), 60);
  OvQCalendarDayItem *routeItem = f.day()->createItem(route);
  OvQCalendarDayItem *taskItem = f.day()->createItem(task);
  OvQCalendarDayItem *groupItem = f.day()->createItem(group);
  const QColor unfinished(255, 255, 144);
  const QColor finished(236, 233, 216);
  const QColor darkened = finished.darker(150);

  for (int status = 0; status < OvQHasSchedTime::STATUS_COUNT; ++status)
  {
    SCOPED_TRACE(status);
    route->setStatus(status);
    task->setStatus(status);
    group->setStatus(status);
    processPostedEvents();
    // Statuses from 5 on are the finished ones, where a route and a task share one colour and a
    // group gets its darker shade.
    const bool isFinished = status >= 5;
    EXPECT_EQ(routeItem->statusColor(), isFinished ? finished : unfinished);
    EXPECT_EQ(routeItem->palette().color(QPalette::Window), routeItem->statusColor());
    EXPECT_EQ(taskItem->statusColor(), isFinished ? finished : QColor(138, 232, 231));
    EXPECT_EQ(groupItem->statusColor(), isFinished ? darkened : QColor(0, 128, 128));
    // For statuses 0 and 1 both sides are invalid colours: the pixmap is null and the test's table
    // has no file for them.
    EXPECT_EQ(centreColorOf(routeItem->statusPixmap()), CalendarTestIcons::statusColor(status));
    EXPECT_EQ(routeItem->statusPixmap().isNull(), status < 2);
  }
}

TEST_F(CalendarItemTest, AStatusOutOfRangeIsReportedAndChangesNothing)
{
  OvQCalendarDayItem *item = hourItem(false);
  // A valid status with an icon comes first, so there is a colour and a picture that a bad status
  // could wrongly replace.
  myEntry->setStatus(OvQHasSchedTime::STATUS_FAILED);
  processPostedEvents();
  const QColor color = item->statusColor();
  const QPixmap pixmap = item->statusPixmap();
  QtMessageCapture messages;
  for (int status : {9, -1})
  {
    SCOPED_TRACE(status);
    // The bad value arrives by two ways, directly and through the entry. Two values by two ways
    // make the four messages expected below.
    item->updateStatus(status);
    myEntry->setStatus(status);
    processPostedEvents();
    EXPECT_EQ(item->statusColor(), color);
    // Equal cache keys mean that the item still holds the same pixmap, without comparing pixels.
    EXPECT_EQ(item->statusPixmap().cacheKey(), pixmap.cacheKey());
  }
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(status >= 0) && (status < OvQHasSchedTime::STATUS_COUNT)\"")),
            4);
}

TEST_F(CalendarItemTest, DrawsItsIconsAndOutline)
{
  OvQCalendarDayItem *item = hourItem(true);
  myEntry->setStatus(OvQHasSchedTime::STATUS_IN_PROGRESS);
  processPostedEvents();
  const QColor inProgress = CalendarTestIcons::statusColor(OvQHasSchedTime::STATUS_IN_PROGRESS);
  // The status icon covers x 4 to 19 and y 2 to 17; its two corners are checked, then the first
  // column to its right and the first row below it.
  EXPECT_EQ(pixelOf(item, 4, 2), inProgress);
  EXPECT_EQ(pixelOf(item, 19, 17), inProgress);
  EXPECT_EQ(pixelOf(item, 20, 10), item->statusColor());
  EXPECT_EQ(pixelOf(item, 12, 18), item->statusColor());
  // No up arrow on an item that starts on the day, no fixed-duration mark.
  EXPECT_EQ(pixelOf(item, item->width() - 10, 10), item->statusColor());
  EXPECT_EQ(pixelOf(item, item->width() - 10, item->height() - 10), item->statusColor());
  EXPECT_NE(pixelOf(item, 0, 30), QColor(255, 0, 255));

  item->setSelected(true);
  const QColor magenta(255, 0, 255);
  EXPECT_EQ(pixelOf(item, 0, 30), magenta);
  EXPECT_EQ(pixelOf(item, item->width() - 1, 30), magenta);
  EXPECT_EQ(pixelOf(item, 30, item->height() - 1), magenta);
  // The resize handle of an editable item: a tick and a triangle.
  const int middle = item->width() / 2;
  // The tick is met in the middle, in the third row from the bottom, and the triangle a sixth of
  // the width to the left, in the sixth row from the bottom.
  EXPECT_EQ(pixelOf(item, middle, item->height() - 3), magenta);
  EXPECT_EQ(pixelOf(item, middle - item->width() / 6, item->height() - 6), magenta);

  // Deselected first, so that the outline seen next is the one for the mouse being over the item
  // and not the magenta of the selection.
  item->setSelected(false);
  // The enter event is made by hand, so the test does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(item->mapToGlobal(QPoint(5, 5))));
  QCoreApplication::sendEvent(item, &enter);
  EXPECT_TRUE(item->isMouseOver());
  EXPECT_EQ(item->palette().color(QPalette::Window), item->statusColor().lighter(120));
  EXPECT_EQ(pixelOf(item, 0, 30), QColor(0, 0, 128));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(item, &leave);
  EXPECT_FALSE(item->isMouseOver());
  EXPECT_EQ(item->palette().color(QPalette::Window), item->statusColor());
  EXPECT_NE(pixelOf(item, 0, 30), QColor(0, 0, 128));
}

TEST_F(CalendarItemTest, AnItemStartingBeforeTheDayDrawsItsIconsAtTheDaysTop)
{
  const QDate date(2024, 6, 3);
  // With a dated start the day's top is 08:00, so an entry at 07:30 begins 32 pixels above it.
  f.day()->setStartTime(QDateTime(date, QTime(8, 0)));
  OvQSchedRouteData *entry = f.looseRoute(QDateTime(date, QTime(7, 30)), 60);
  entry->setStatus(OvQHasSchedTime::STATUS_OVERDUE);
  entry->setFixedDuration(true);
  OvQCalendarDayItem *item = f.day()->createItem(entry);
  ASSERT_EQ(item->y(), -32);
  ASSERT_EQ(item->height(), 64);

  const QColor overdue = CalendarTestIcons::statusColor(OvQHasSchedTime::STATUS_OVERDUE);
  const QColor upArrow = CalendarTestIcons::colorOf(QStringLiteral("corvan/sched_up_arrow.png"));
  const QColor fixed = CalendarTestIcons::colorOf(QStringLiteral("corvan/sched_fixed_duration.png"));
  // Row 32 of the item is the day's top, and the icon keeps its usual 2 pixels from there: row 34
  // instead of row 2.
  EXPECT_EQ(pixelOf(item, 12, 34), overdue);
  EXPECT_EQ(pixelOf(item, 12, 33), item->statusColor());
  // Counted from the right: 1 pixel of frame, 16 of icon and 1 of gap, so the arrow covers the
  // columns from width - 18 to width - 3.
  const int arrowLeft = item->width() - 1 - 16 - 1;
  // The arrow covers rows 34 to 49 and the fixed-duration mark rows 46 to 61 in the same columns.
  // Row 45 is therefore the last one where the arrow still shows.
  EXPECT_EQ(pixelOf(item, arrowLeft, 34), upArrow);
  // (Its last rows lie under the fixed-duration mark of this short item.)
  EXPECT_EQ(pixelOf(item, arrowLeft + 15, 45), upArrow);
  EXPECT_EQ(pixelOf(item, arrowLeft - 1, 40), item->statusColor());
  // The fixed-duration mark sits in the bottom right corner.
  EXPECT_EQ(pixelOf(item, item->width() - 3, item->height() - 3), fixed);
  EXPECT_EQ(pixelOf(item, item->width() - 18, item->height() - 18), fixed);
  EXPECT_EQ(pixelOf(item, item->width() - 19, item->height() - 10), item->statusColor());

  // The title, too, is drawn in the part below the day's top, none of it
  // above.
  const QImage image = item->grab().toImage();
  // Leaves out 22 columns at either side, where the icons are, so the dark pixels counted belong
  // to the title.
  const QRect titleColumns(22, 0, item->width() - 44, item->height());
  EXPECT_GT(darkPixelCount(image, QRect(titleColumns.left(), 34, titleColumns.width(), 18)), 0);
  // Rows 2 to 30 lie above the day's top, which is at row 32 of the item.
  EXPECT_EQ(darkPixelCount(image, QRect(titleColumns.left(), 2, titleColumns.width(), 29)), 0);
}

TEST_F(CalendarItemTest, TitlesAndNamesComeFromTheEntry)
{
  OvQRouteData markup(QStringLiteral("<b>x</b>"));
  OvQSchedRouteData *route = f.looseRoute(timeOfDay(8), 60, &markup);
  OvQCalendarDayItem *routeItem = f.day()->createItem(route);
  EXPECT_EQ(routeItem->title(), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(routeItem->itemName(), QStringLiteral("<b>x</b>"));
  // Drawn as the plain text it is, not as a bold "x".
  const int textWidth = routeItem->fontMetrics().horizontalAdvance(QStringLiteral("<b>x</b>"));
  // A bold "x" would be far narrower than the seven characters of "<b>x</b>". Three quarters of
  // the text width leaves room for the blank edges of the first and last letters.
  EXPECT_GE(darkColumnSpan(routeItem, 3, 20), textWidth * 3 / 4);

  markup.setTaskName(QStringLiteral("renamed"), true);
  processPostedEvents();
  EXPECT_EQ(routeItem->title(), QStringLiteral("renamed"));

  OvQSchedTaskData *task = f.looseTask(timeOfDay(10), 30);
  OvQCalendarDayItem *taskItem = f.day()->createItem(task);
  EXPECT_EQ(taskItem->title(), task->taskTextWithParams());
  EXPECT_TRUE(taskItem->title().startsWith(QStringLiteral("speak")));
  EXPECT_EQ(taskItem->itemName(), taskItem->title());
  task->addParam(OvConfigArg("level", 7, "", 0, 10));
  // The title is expected to follow once the change of parameters is announced.
  task->notifyParamsChanged(true);
  processPostedEvents();
  EXPECT_EQ(taskItem->title(), task->taskTextWithParams());
  EXPECT_TRUE(taskItem->title().contains(QLatin1Char('7')));

  OvQSchedGroupData *group = f.looseGroup(timeOfDay(12), 60);
  OvQCalendarDayItem *groupItem = f.day()->createItem(group);
  EXPECT_EQ(groupItem->itemName(), group->displayName());

  // Idle items name no entry.
  f.day()->removeAllItems();
  // The pointers may still be used, because the day keeps removed items idle instead of deleting
  // them.
  EXPECT_EQ(routeItem->itemName(), QStringLiteral("NULL Route"));
  EXPECT_TRUE(routeItem->title().isEmpty());
  EXPECT_EQ(taskItem->itemName(), QStringLiteral("NULL Task"));
  EXPECT_EQ(groupItem->itemName(), QStringLiteral("Group"));
  // Made directly on the stack with the day as its parent. It is destroyed at the end of the test,
  // before the fixture, and so leaves the day's children in time.
  OvQCalendarDayItem plain(f.day());
  EXPECT_TRUE(plain.itemName().isNull());
  EXPECT_EQ(plain.itemKind(), OvQCalendarDayItem::KIND_PLAIN);
}

TEST_F(CalendarItemTest, ANonEditableItemIsSelectedByAnyButtonButNeverMoves)
{
  OvQCalendarDayItem *item = hourItem(false);
  QSignalSpy moved(item, SIGNAL(itemMoved(int, int)));
  QSignalSpy resized(item, SIGNAL(itemResized(int, int)));
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
  {
    SCOPED_TRACE(button);
    // Cleared for each button, so the first press with it has to select the item anew.
    f.day()->clearSelection();
    // Row 10 would move an editable item and row 60 would stretch it; here both just select.
    for (int pressY : {10, 60})
    {
      sendMouse(item, QEvent::MouseButtonPress, QPoint(30, pressY), button);
      EXPECT_TRUE(item->isSelected());
      EXPECT_FALSE(item->isPressed());
      sendMouse(item, QEvent::MouseMove, QPoint(30, pressY + 40), button);
      sendMouse(item, QEvent::MouseButtonRelease, QPoint(30, pressY + 40), button);
      EXPECT_EQ(item->geometry().top(), 512);
      EXPECT_EQ(item->height(), 64);
      EXPECT_EQ(item->cursor().shape(), Qt::ArrowCursor);
    }
  }
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(resized.count(), 0);
  EXPECT_FALSE(item->hasMouseTracking());
}

TEST_F(CalendarItemTest, ThePressChoosesBetweenMovingAndStretching)
{
  struct Case
  {
    int pressY;
    Qt::CursorShape cursor;
    bool resizes;
  };
  // 64 pixels high with a 5-pixel handle: the last 6 rows stretch.
  const Case cases[] = {{0, Qt::SizeAllCursor, false},
                        {30, Qt::SizeAllCursor, false},
                        {57, Qt::SizeAllCursor, false},
                        {58, Qt::SizeVerCursor, true},
                        {63, Qt::SizeVerCursor, true}};
  // The same item serves all cases, which works because it is back at 512 and 64 pixels high after
  // each release.
  OvQCalendarDayItem *item = hourItem(true);
  EXPECT_TRUE(item->hasMouseTracking());
  QSignalSpy moved(item, SIGNAL(itemMoved(int, int)));
  QSignalSpy resized(item, SIGNAL(itemResized(int, int)));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.pressY);
    moved.clear();
    resized.clear();
    sendMouse(item, QEvent::MouseButtonPress, QPoint(30, c.pressY));
    EXPECT_TRUE(item->isPressed());
    EXPECT_EQ(item->cursor().shape(), c.cursor);
    // 20 pixels down: a stretch goes from 64 to 84 pixels high, a move from 512 to 532.
    sendMouse(item, QEvent::MouseMove, QPoint(30, c.pressY + 20));
    if (c.resizes)
    {
      EXPECT_EQ(item->y(), 512);
      EXPECT_EQ(item->height(), 84);
    }
    else
    {
      EXPECT_EQ(item->y(), 532);
      EXPECT_EQ(item->height(), 64);
    }
    // The release reports the drag first through one of the two signals, with the dragged values,
    // and the item is then back at its entry's place.
    sendMouse(item, QEvent::MouseButtonRelease, QPoint(30, c.pressY + 20));
    EXPECT_FALSE(item->isPressed());
    if (c.resizes)
    {
      ASSERT_EQ(resized.count(), 1);
      // The second argument of itemResized is the new height; for itemMoved the two are x and y.
      EXPECT_EQ(resized.at(0).at(1).toInt(), 84);
      EXPECT_EQ(moved.count(), 0);
    }
    else
    {
      ASSERT_EQ(moved.count(), 1);
      EXPECT_EQ(moved.at(0).at(0).toInt(), item->x());
      EXPECT_EQ(moved.at(0).at(1).toInt(), 532);
      EXPECT_EQ(resized.count(), 0);
    }
    // The day lays the items out again: back at the entry's place.
    EXPECT_EQ(item->geometry(), QRect(item->x(), 512, item->width(), 64));
  }
}

TEST_F(CalendarItemTest, StretchingKeepsTheMinimumHeight)
{
  OvQCalendarDayItem *item = hourItem(true);
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 60));
  // 60 pixels up would leave 4 of the 64, so the minimum of a quarter of an hour holds.
  sendMouse(item, QEvent::MouseMove, QPoint(30, 0));
  EXPECT_EQ(item->height(), 16);
  // Above the item's own top the height would come out at 64 - 160 = -96; it must stay at the
  // minimum too.
  sendMouse(item, QEvent::MouseMove, QPoint(30, -100));
  EXPECT_EQ(item->height(), 16);
}

TEST_F(CalendarItemTest, DraggingWithoutRoundingFollowsThePointerByWholePixels)
{
  OvQCalendarDayItem *item = hourItem(true);
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 10));
  // The press is 10 pixels below the top, at day row 522. Row 523 is thus a move by a single
  // pixel, and row 450 takes the item above its start.
  for (int pointerY : {523, 600, 601, 613, 450})
  {
    SCOPED_TRACE(pointerY);
    sendMouse(item, QEvent::MouseMove, inItem(item, pointerY));
    EXPECT_EQ(item->y(), pointerY - 10);
  }
}

TEST_F(CalendarItemTest, DraggingWithRoundingFollowsTheFifteenMinuteGrid)
{
  struct Case
  {
    int pointerY;
    int y;
  };
  // Pressed 10 pixels down (00:09, which rounds to the first quarter: 16
  // pixels), so the top is the pointer's quarter less one quarter.
  const Case cases[] = {
      {600, 576}, // 09:22 -> 09:15, top 09:00
      {601, 592}, // 09:23 -> 09:30, top 09:15
      {604, 592}, // 09:26 -> 09:30, top 09:15
      {530, 512}, // 08:16 -> 08:15, top 08:00
      {700, 688}, // 10:56 -> 11:00, top 10:45
  };
  OvQCalendarDayItem *item = hourItem(true);
  item->setRounding(true);
  EXPECT_TRUE(item->isRounding());
  QSignalSpy moved(item, SIGNAL(itemMoved(int, int)));
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 10));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.pointerY);
    // 600 and 601 are one pixel apart but on different sides of the middle between 09:15 and
    // 09:30, so the item jumps a whole quarter between them.
    sendMouse(item, QEvent::MouseMove, inItem(item, c.pointerY));
    EXPECT_EQ(item->y(), c.y);
    EXPECT_EQ(item->y() % 16, 0);
  }
  // Released at the row of the last case, so the reported y is the 688 already reached there.
  sendMouse(item, QEvent::MouseButtonRelease, inItem(item, 700));
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.at(0).at(1).toInt(), 688);
  EXPECT_EQ(f.day()->timeAt(688).time(), QTime(10, 45));

  // Stretching with rounding snaps the height to the grid as well.
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 60));
  // 64 + 13 would be 77 pixels; with rounding the height is 80, five quarters of an hour.
  sendMouse(item, QEvent::MouseMove, QPoint(30, 60 + 13));
  EXPECT_EQ(item->height(), 80);
}

TEST_F(CalendarItemTest, AReleaseWithoutChangeReportsNothingAndLaysNothingOut)
{
  OvQCalendarDayItem *item = hourItem(true);
  QSignalSpy moved(item, SIGNAL(itemMoved(int, int)));
  QSignalSpy resized(item, SIGNAL(itemResized(int, int)));
  // Put out of place by hand: a layout would put it back.
  item->move(item->x(), 123);
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 10));
  // The move goes to the point of the press, so the drag ends with no change at all.
  sendMouse(item, QEvent::MouseMove, QPoint(30, 10));
  sendMouse(item, QEvent::MouseButtonRelease, QPoint(30, 10));
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(resized.count(), 0);
  // Still at 123 and not at 512, so the release did not lay the day out.
  EXPECT_EQ(item->y(), 123);
}

TEST_F(CalendarItemTest, LeavingDuringADragEndsItUnreported)
{
  OvQCalendarDayItem *item = hourItem(true);
  QSignalSpy moved(item, SIGNAL(itemMoved(int, int)));
  QSignalSpy resized(item, SIGNAL(itemResized(int, int)));
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 10));
  sendMouse(item, QEvent::MouseMove, inItem(item, 700));
  // 700 less the 10 pixels between the item's top and the press; this makes sure a drag is under
  // way before it is broken off.
  ASSERT_EQ(item->y(), 690);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(item, &leave);
  EXPECT_FALSE(item->isPressed());
  // Leaving puts the item back at its entry's place at once, without waiting for the release.
  EXPECT_EQ(item->y(), 512);
  // The button comes up after the drag has ended, so this release must not be taken for the end of
  // a move.
  sendMouse(item, QEvent::MouseButtonRelease, QPoint(30, 10));
  // Nor does a later click report the abandoned drag.
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 10));
  sendMouse(item, QEvent::MouseButtonRelease, QPoint(30, 10));
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(resized.count(), 0);
  EXPECT_EQ(item->y(), 512);

  // The same for a stretch.
  sendMouse(item, QEvent::MouseButtonPress, QPoint(30, 62));
  // Without the leave event this stretch would end at 64 + 38 = 102 pixels.
  sendMouse(item, QEvent::MouseMove, QPoint(30, 100));
  // The event can be sent a second time, because sendEvent() delivers it at once and does not take
  // ownership.
  QCoreApplication::sendEvent(item, &leave);
  EXPECT_EQ(item->height(), 64);
  sendMouse(item, QEvent::MouseButtonRelease, QPoint(30, 100));
  EXPECT_EQ(resized.count(), 0);
}

TEST_F(CalendarItemTest, DoubleClickSelectsAndIsReported)
{
  OvQCalendarDayItem *item = hourItem(true);
  QSignalSpy doubleClicked(item, SIGNAL(itemDoubleClicked()));
  sendMouse(item, QEvent::MouseButtonDblClick, QPoint(30, 10));
  EXPECT_EQ(doubleClicked.count(), 1);
  EXPECT_TRUE(item->isSelected());
  // A double click does not begin a drag, so the mouse move that follows leaves the item where it
  // is.
  EXPECT_FALSE(item->isPressed());
  sendMouse(item, QEvent::MouseMove, QPoint(30, 40));
  EXPECT_EQ(item->y(), 512);
}

TEST_F(CalendarItemTest, SelectionSetsTheCursorAndTheStacking)
{
  OvQCalendarDayItem *item = hourItem(true);
  // Overlaps the first item from 08:30 to 09:00 and is made after it, so it would lie on top until
  // the first is raised.
  OvQCalendarDayItem *later = f.day()->createItem(f.looseRoute(timeOfDay(8, 30), 60));
  QSignalSpy changes(item, SIGNAL(itemSelectionChanged(bool)));

  // Moving over a selected editable item shows what a press would do.
  sendMouse(item, QEvent::MouseMove, QPoint(30, 10));
  // Not selected yet, so the cursor does not change although the item could be moved.
  EXPECT_EQ(item->cursor().shape(), Qt::ArrowCursor);
  item->setSelected(true);
  sendMouse(item, QEvent::MouseMove, QPoint(30, 10));
  EXPECT_EQ(item->cursor().shape(), Qt::SizeAllCursor);
  sendMouse(item, QEvent::MouseMove, QPoint(30, 61));
  EXPECT_EQ(item->cursor().shape(), Qt::SizeVerCursor);
  // raise() moves a widget to the end of its parent's children, so the last child is the one on
  // top.
  EXPECT_EQ(f.day()->children().last(), item);

  // Selecting again only raises the item.
  later->raise();
  item->setSelected(true);
  // The item was selected already, so the second call raises it without a further signal.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(f.day()->children().last(), item);

  item->setSelected(false);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(item->cursor().shape(), Qt::ArrowCursor);

  // An item that may not be selected stays unselected.
  item->setSelectable(false);
  item->setSelected(true);
  EXPECT_FALSE(item->isSelected());
  // The refused selection is not announced either; the count is still that of one selecting and
  // one deselecting.
  EXPECT_EQ(changes.count(), 2);
}
