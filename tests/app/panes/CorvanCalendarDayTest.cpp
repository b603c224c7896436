/*
 * Tests the calendar day pane against a robot schedule: where the day starts, where the marker for
 * the robot's time sits, how the view scrolls, and what the item and marker tips say. A test puts
 * the robot's time into the schedule, lets makeView build the view, and then calls handleTimeout
 * itself, because the day's own timer is stopped. The start of the day follows a later change of
 * time only at such a tick. Positions are compared in the day's own pixels through yAt;
 * subtracting scrollY turns them into places on screen.
 */
#include "CorvanCalendarDay.h"
#include "CorvanCalendarDayItemToolTip.h"
#include "CorvanCalendarDayToolTip.h"
#include "CorvanCalendarDayView.h"

#include "OvQCalendarDayItem.h"
#include "OvQHasSchedTime.h"
#include "OvQSchedRouteData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "ScheduleTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace
{

// The marker tip test spells this date out as "Mon 6/2/25", so another day needs those texts
// changed with it.
const QDate DAY(2025, 6, 2); // a Monday

QDateTime at(int hour, int minute, int second = 0)
{
  return QDateTime(DAY, QTime(hour, minute, second));
}

class CalendarDayTest : public ::testing::Test
{
protected:
  CalendarDayTest() : robot(QStringLiteral("Rover")) {}

  // The view goes first, while the robot and its schedule still exist. Deferred deletes are sent
  // explicitly because processEvents() does not deliver them, and leftover objects could live on
  // into the next test.
  void TearDown() override
  {
    view.reset();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// The view over the robot's schedule; the ticks are the test's.
  CorvanCalendarDay *makeView(ScheduledRobot &shown, const QSize &size = QSize(300, 300), bool isShown = true)
  {
    // The assignment drops the view of an earlier call, so a test can loop over its cases and call
    // this once for each.
    view = std::make_unique<CorvanCalendarDayView>();
    view->resize(size);
    CorvanCalendarDay *day = view->corvanCalendarDay();
    // The ASSERT macros return without a value, so a helper that returns a pointer has to use
    // EXPECT.
    EXPECT_NE(day, nullptr);
    // A tick from the running timer could move the start or the marker between two checks.
    day->timer()->stop();
    // The start of the day is taken from the schedule here, without a tick, so the robot's time
    // has to be set before makeView is called.
    view->setScheduleData(shown.schedule());
    if (isShown)
    {
      view->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    return day;
  }

  int scrollY() const { return view->verticalScrollBar()->value(); }

  ScheduleTestIcons icons;
  ScheduledRobot robot;
  std::unique_ptr<CorvanCalendarDayView> view;
};

// 14:37 is cut to 14:00, and eight hours less give 06:00. The start is right before any tick; the
// marker needs the first one.
TEST_F(CalendarDayTest, TheDayStartsEightHoursBeforeTheRobotsHourAndTheMarkerSitsAtItsTime)
{
  robot.schedule()->setSchedulerTime(at(14, 37));
  CorvanCalendarDay *day = makeView(robot);
  EXPECT_EQ(day->startTime(), at(6, 0));
  EXPECT_FALSE(day->isMarkerVisible());

  day->handleTimeout();
  ASSERT_TRUE(day->isMarkerVisible());
  const QRect marker = day->markerRect();
  EXPECT_EQ(marker.size(), QSize(ScheduleTestIcons::MARKER_SIZE, ScheduleTestIcons::MARKER_SIZE));
  EXPECT_EQ(marker.top(), day->yAt(at(14, 37)) - ScheduleTestIcons::MARKER_SIZE / 2);
  // QRect::right() is the last column inside the rectangle, so the marker leaves exactly one free
  // pixel column before the items.
  EXPECT_EQ(marker.right(), day->itemColumnX() - 2);
  // Halving the size and QRect::center() both round, so the centre can lie a pixel off the exact
  // time. Comparing only the hour allows for that.
  EXPECT_EQ(day->timeAt(marker.center().y()).time().hour(), 14);

  // grab() paints the whole day, including what is scrolled out of sight, so the marker can be
  // looked up in the day's own coordinates.
  const QImage picture = day->grab().toImage();
  EXPECT_EQ(picture.pixelColor(marker.center()), ScheduleTestIcons::markerColor());
}

// Between 14:59:30 and 15:00:30 the start moves from 06:00 to 07:00, so the marker's distance from
// the top shrinks from 8:59:30 to 8:00:30. The scroll value has to shrink by the same number of
// pixels for the marker to stand still on screen.
TEST_F(CalendarDayTest, PassingTheHourMovesTheStartAtTheNextTickWhileTheMarkerKeepsItsPlaceOnScreen)
{
  robot.schedule()->setSchedulerTime(at(14, 59, 30));
  CorvanCalendarDay *day = makeView(robot);
  day->handleTimeout();
  ASSERT_TRUE(day->isMarkerVisible());
  const int screenY = day->markerRect().top() - scrollY();
  ASSERT_GT(screenY, 0);
  ASSERT_LT(screenY, view->viewport()->height());

  robot.schedule()->setSchedulerTime(at(15, 0, 30));
  EXPECT_EQ(day->startTime(), at(6, 0));
  day->handleTimeout();

  EXPECT_EQ(day->startTime(), at(7, 0));
  EXPECT_EQ(day->markerRect().top(), day->yAt(at(15, 0, 30)) - ScheduleTestIcons::MARKER_SIZE / 2);
  EXPECT_EQ(day->markerRect().top() - scrollY(), screenY);
}

// With the robot at 10:00 the day starts at 02:00, so the first tick takes the marker from the top
// to eight hours down. Scrolling along with that jump would take the view away from the user.
TEST_F(CalendarDayTest, TheTickThatFirstShowsTheMarkerDoesNotScrollTheView)
{
  robot.schedule()->setSchedulerTime(at(10, 0));
  CorvanCalendarDay *day = makeView(robot);
  // The user looks at the top of the day, where the undrawn marker waits.
  view->verticalScrollBar()->setValue(0);
  day->handleTimeout();
  EXPECT_TRUE(day->isMarkerVisible());
  EXPECT_EQ(scrollY(), 0);
  EXPECT_GT(day->markerRect().top(), view->viewport()->height());
}

// The start stays at 01:00, eight hours before the last known hour, since a null time gives
// nothing to compute a new one from.
TEST_F(CalendarDayTest, ANullRobotTimeHidesTheMarkerAndKeepsTheStart)
{
  robot.schedule()->setSchedulerTime(at(9, 10));
  CorvanCalendarDay *day = makeView(robot);
  day->handleTimeout();
  ASSERT_TRUE(day->isMarkerVisible());

  robot.schedule()->setSchedulerTime(QDateTime());
  day->handleTimeout();
  EXPECT_FALSE(day->isMarkerVisible());
  EXPECT_EQ(day->startTime(), at(1, 0));
}

TEST_F(CalendarDayTest, ItemTipsShowLabelStatusAndTheTimesTheStatusCallsFor)
{
  robot.schedule()->setSchedulerTime(at(10, 0));
  CorvanCalendarDay *day = makeView(robot);

  struct Case
  {
    int status;
    QDateTime start;
    QString expected; // after the label and its line break
  };
  const Case cases[] = {
      {0, at(9, 0), QStringLiteral("     Scheduled: 9:00 AM\n")},
      {1, at(13, 30), QStringLiteral("     Pending\n     Scheduled: 1:30 PM\n")},
      {2, at(9, 0), QStringLiteral("     Overdue\n     Scheduled: 9:00 AM\n")},
      {3, at(9, 0), QStringLiteral("     In Progress\n     Started:  9:02 AM\n")},
      {4, at(9, 0), QStringLiteral("     Interrupted\n     Scheduled: 9:00 AM\n")},
      {5, at(9, 0), QStringLiteral("     Completed\n     Started:  9:02 AM\n     Finished: 9:40 AM\n")},
      {6, at(9, 0), QStringLiteral("     Cancelled\n")},
      {7, at(9, 0), QStringLiteral("     Failed\n")},
      {8, at(9, 0),
       QStringLiteral("     Completed (but with errors)\n     Started:  9:02 AM\n     Finished: 9:40 AM\n")},
      {9, at(9, 0), QString()},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.status);
    // arg() fills in only %1, so the label keeps a literal %2. Building the tip with further arg()
    // calls on the label would replace it and fail the comparison.
    const QString label = QStringLiteral("Run %1 <b>%2</b>").arg(testCase.status);
    OvQSchedRouteData *entry = robot.schedule()->addRoute(label, testCase.start, 60, testCase.status);
    // Both actual times are set for every status, so a tip that shows a time its status does not
    // call for fails. Status 6, for example, must show neither 9:02 nor 9:40.
    entry->setActualStartTime(at(9, 2));
    entry->setActualEndTime(at(9, 40));
    OvQCalendarDayItem *item = day->findItem(entry);
    ASSERT_NE(item, nullptr);
    auto *tip = item->findChild<CorvanCalendarDayItemToolTip *>();
    ASSERT_NE(tip, nullptr);

    EXPECT_EQ(tip->tipText(), label + QLatin1Char('\n') + testCase.expected);
    // The raw tip text keeps the label as typed; escaping happens only in this step, so that
    // markup in a label is shown and not rendered.
    const QString shown = CorvanCalendarDayItemToolTip::toDisplayText(tip->tipText());
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;b&gt;%2&lt;/b&gt;")));
    EXPECT_FALSE(shown.contains(QStringLiteral("<b>")));
  }
}

TEST_F(CalendarDayTest, AnItemTheDayReusesKeepsOneTip)
{
  robot.schedule()->setSchedulerTime(at(10, 0));
  CorvanCalendarDay *day = makeView(robot);
  OvQSchedRouteData *first = robot.schedule()->addRoute(QStringLiteral("First"), at(9, 0));
  OvQCalendarDayItem *item = day->findItem(first);
  ASSERT_NE(item, nullptr);

  // Removing the entry does not delete it, so the test does. The day keeps the freed item and
  // gives it to the next entry.
  ASSERT_TRUE(robot.schedule()->taskList(0)->remove(first, true));
  delete first;
  OvQSchedRouteData *second = robot.schedule()->addRoute(QStringLiteral("Second"), at(11, 0), 60, 6);
  ASSERT_EQ(day->findItem(second), item);

  const auto tips = item->findChildren<CorvanCalendarDayItemToolTip *>();
  // Attaching a tip each time the item is given an entry would leave two here.
  ASSERT_EQ(tips.size(), 1);
  EXPECT_EQ(tips.first()->tipText(), QStringLiteral("Second\n     Cancelled\n"));
}

TEST_F(CalendarDayTest, AToolTipEventOverAnItemShowsItsTip)
{
  robot.schedule()->setSchedulerTime(at(10, 0));
  CorvanCalendarDay *day = makeView(robot);
  OvQSchedRouteData *entry = robot.schedule()->addRoute(QStringLiteral("Patrol <i>A</i>"), at(9, 0), 60, 6);
  OvQCalendarDayItem *item = day->findItem(entry);
  ASSERT_NE(item, nullptr);

  // The event is sent straight to the item, so the test depends on neither the mouse nor the tool
  // tip delay.
  QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), item->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(item, &event);
  EXPECT_EQ(QToolTip::text(),
            CorvanCalendarDayItemToolTip::toDisplayText(QStringLiteral("Patrol <i>A</i>\n     Cancelled\n")));
  QToolTip::hideText();
}

TEST_F(CalendarDayTest, TheMarkerTipNamesTheRobotItsTimeAndItsDate)
{
  ScheduledRobot labelled(QStringLiteral("Scout"), true, QStringLiteral("Holiday"));
  struct Case
  {
    ScheduledRobot *shown;
    QString expected;
  };
  const Case cases[] = {
      {&robot, QStringLiteral("Rover:\n      2:37 PM\n      Mon 6/2/25")},
      {&labelled, QStringLiteral("Scout:\n      2:37 PM\n      Holiday, 6/2/25")},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.expected.toStdString());
    testCase.shown->schedule()->setSchedulerTime(at(14, 37));
    CorvanCalendarDay *day = makeView(*testCase.shown);
    ASSERT_NE(day->toolTip(), nullptr);
    // No tip before the marker is drawn.
    EXPECT_TRUE(day->toolTip()->tipText(day->markerRect().center()).isEmpty());
    day->handleTimeout();
    EXPECT_EQ(day->toolTip()->tipText(day->markerRect().center()), testCase.expected);
    // Forty pixels below its centre is outside the marker, where the day has no tip to offer.
    EXPECT_TRUE(day->toolTip()->tipText(day->markerRect().center() + QPoint(0, 40)).isEmpty());
  }
}

TEST_F(CalendarDayTest, TipsWithoutTheirItemOrScheduleOnlyReportIt)
{
  CorvanCalendarDay *day = makeView(robot);
  view->setScheduleData(nullptr);
  QtMessageCapture messages;
  EXPECT_TRUE(day->toolTip()->tipText(day->markerRect().center()).isNull());
  EXPECT_TRUE(messages.contains(
      QStringLiteral("ASSERT: \"(myCalendarDay != NULL) && (myCalendarDay->scheduleData() != NULL)\"")));
}

// A 36 pixel high view is too low to scroll sensibly, so the first scroll stays pending until a
// resize makes room. It then puts the time a quarter of the viewport below the top: 75 pixels for
// a viewport 300 high.
TEST_F(CalendarDayTest, ATooSmallViewScrollsToTheRobotTimeOnlyOnceItGrows)
{
  struct Case
  {
    QDateTime robotTime;
    QDateTime shownTime;
  };
  const Case cases[] = {
      {at(14, 37), at(14, 37)},
      // Without the robot's time the view shows 08:00.
      {QDateTime(), QDateTime(QDate(), QTime(8, 0))},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.robotTime.toString().toStdString());
    robot.schedule()->setSchedulerTime(testCase.robotTime);
    CorvanCalendarDay *day = makeView(robot, QSize(300, 36));
    EXPECT_LE(view->viewport()->height(), CorvanCalendarDayView::MIN_SCROLL_HEIGHT);
    EXPECT_TRUE(view->isInitialScrollPending());
    EXPECT_EQ(scrollY(), 0);

    view->resize(300, 300);
    processPostedEvents();
    EXPECT_FALSE(view->isInitialScrollPending());
    const int offset = view->viewport()->height() / 4;
    EXPECT_EQ(scrollY(), day->yAt(testCase.shownTime) - offset);

    // Later resizes leave the scrolling to the user.
    view->verticalScrollBar()->setValue(0);
    view->resize(300, 320);
    processPostedEvents();
    EXPECT_EQ(scrollY(), 0);
  }
}

} // namespace
