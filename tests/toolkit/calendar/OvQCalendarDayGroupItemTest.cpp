// The calendar item of a group of routes: its rows in step with the group's
// list, the sign of its kind drawn along its left edge, and the mouse and
// keys inside its list.

#include "OvQCalendarDay.h"
#include "OvQCalendarDayGroupItem.h"
#include "OvQCalendarDayView.h"
#include "OvQListBox.h"

#include "CalendarTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// Checks that the calendar item of a group keeps its list rows, edge drawing, selection and focus
// in step with the group's data. The fixture makes a group at 08:00, addRoutes() fills the group's
// task list, show() has the day make the item, and rows() reads the texts back from the list box
// to compare with the data. The group belongs to the calendar fixture f, so the plain pointer
// stays good for the whole test. Tests whose drawing depends on the font set up a second
// CalendarFixture, because the font has to be on the day before the item is made.
class CalendarGroupItemTest : public ::testing::Test
{
protected:
  // The 120 minutes make the item 128 pixels high at 64 pixels an hour, which leaves room for the
  // rows and for the drawing on the left edge.
  CalendarGroupItemTest() { group = f.looseGroup(timeOfDay(8), 120); }

  /// Appends routes of those names to the group.
  void addRoutes(const QStringList &names)
  {
    // Announced appends, so an item already shown gets its rows from them; before show() they just
    // fill the list the item starts from.
    for (const QString &name : names)
      EXPECT_TRUE(group->taskList(0)->append(new OvQRouteData(name), true));
  }

  // Null when the day made an item of another kind, since the cast checks the class.
  OvQCalendarDayGroupItem *show()
  {
    return qobject_cast<OvQCalendarDayGroupItem *>(f.day()->createItem(group));
  }

  // Reads the widget rather than the data, so a missed or doubled update shows up as a difference.
  static QStringList rows(OvQCalendarDayGroupItem *item)
  {
    QStringList texts;
    for (int i = 0; i < item->listBox()->count(); ++i)
      texts << item->listBox()->item(i)->text();
    return texts;
  }

  // Null when the entry at that index is not a route.
  OvQRouteData *routeAt(int index) { return qobject_cast<OvQRouteData *>(group->taskList(0)->taskAt(index)); }

  CalendarFixture f;
  OvQSchedGroupData *group = nullptr;
};

/// A font whose ascent is the one asked for, when the machine has one.
bool fontWithAscent(int ascent, QFont *font)
{
  // Tries sizes from 6 to 39 pixels and takes the first match; when none fits, the caller's font
  // is left as it was.
  for (int pixels = 6; pixels < 40; ++pixels)
  {
    QFont candidate(QStringLiteral("DejaVu Sans"));
    candidate.setPixelSize(pixels);
    // Measured rather than computed, as the ascent for a pixel size depends on the font the
    // machine really supplies.
    if (QFontMetrics(candidate).ascent() == ascent)
    {
      *font = candidate;
      return true;
    }
  }
  return false;
}

} // namespace

TEST_F(CalendarGroupItemTest, ShowsTheRoutesInTheGroupsOrderAndFollowsTheList)
{
  // The middle name holds markup to prove that rows carry the name as it is written.
  addRoutes({QStringLiteral("north"), QStringLiteral("<b>x</b>"), QStringLiteral("south")});
  OvQCalendarDayGroupItem *item = show();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->itemKind(), OvQCalendarDayItem::KIND_GROUP);
  EXPECT_EQ(rows(item), (QStringList{QStringLiteral("north"), QStringLiteral("<b>x</b>"), QStringLiteral("south")}));
  EXPECT_EQ(item->listBox()->minimumWidth(), 50);
  EXPECT_EQ(item->listBox()->minimumHeight(), 25);
  // 32 pixels are half an hour on the day, the least height of a group.
  EXPECT_EQ(item->minimumHeight(), 32);

  // A route added at 1 gets row 1, made current.
  ASSERT_TRUE(group->taskList(0)->insert(1, new OvQRouteData(QStringLiteral("east")), true));
  EXPECT_EQ(rows(item), (QStringList{QStringLiteral("north"), QStringLiteral("east"), QStringLiteral("<b>x</b>"),
                                     QStringLiteral("south")}));
  EXPECT_EQ(item->listBox()->currentRow(), 1);

  // A removed route takes its row with it.
  std::unique_ptr<OvQTaskData> removed(group->taskList(0)->taskAt(2));
  // The route at 2 was taken into the unique_ptr beforehand, because after the removal index 2
  // means "south". It has to stay alive for the rename below.
  ASSERT_TRUE(group->taskList(0)->removeAt(2, true));
  EXPECT_EQ(rows(item), (QStringList{QStringLiteral("north"), QStringLiteral("east"), QStringLiteral("south")}));
  // It no longer renames a row.
  static_cast<OvQRouteData *>(removed.get())->setTaskName(QStringLiteral("north"), true);
  EXPECT_EQ(rows(item), (QStringList{QStringLiteral("north"), QStringLiteral("east"), QStringLiteral("south")}));
}

TEST_F(CalendarGroupItemTest, RenamedRoutesRenameEveryRowOfTheirOldName)
{
  addRoutes({QStringLiteral("tour"), QStringLiteral("dock"), QStringLiteral("tour")});
  OvQCalendarDayGroupItem *item = show();
  // Two routes of one name: renaming one renames both rows.
  routeAt(0)->setTaskName(QStringLiteral("grand tour"), true);
  // Rows are matched by their text: row 2 changes although the route at index 2 is still called
  // "tour".
  EXPECT_EQ(rows(item),
            (QStringList{QStringLiteral("grand tour"), QStringLiteral("dock"), QStringLiteral("grand tour")}));
  routeAt(1)->setTaskName(QStringLiteral("<i>dock</i>"), true);
  EXPECT_EQ(rows(item)[1], QStringLiteral("<i>dock</i>"));
}

TEST_F(CalendarGroupItemTest, ARowThatNoLongerMatchesItsRouteStaysWithAWarning)
{
  addRoutes({QStringLiteral("north"), QStringLiteral("south")});
  OvQCalendarDayGroupItem *item = show();
  // Puts row 0 out of step with its route, which is still called "north".
  item->listBox()->item(0)->setText(QStringLiteral("changed"));
  QtMessageCapture messages;
  std::unique_ptr<OvQTaskData> removed(group->taskList(0)->taskAt(0));
  ASSERT_TRUE(group->taskList(0)->removeAt(0, true));
  // The removal compares the route's name with the text of its row; "north" against "changed"
  // fails, so the row is reported and kept.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"oldTask->displayName() == myListBox->text(taskIndex)\"")), 1);
  EXPECT_EQ(rows(item), (QStringList{QStringLiteral("changed"), QStringLiteral("south")}));

  messages.clear();
  // The handlers are called directly with indexes past the end: one route is left, so neither 7
  // nor 9 finds a task.
  item->handleAboutToRemoveTask(QString(), QStringLiteral("x"), 7);
  item->insertTask(9);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"oldTask != NULL\"")), 1);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"newTask != NULL\"")), 1);

  // Idle, the item has no group to read.
  f.day()->removeItem(item);
  // Cleared after the removal, so the count below covers insertTask() alone.
  messages.clear();
  item->insertTask(0);
  EXPECT_EQ(messages.count(QStringLiteral(
                "ASSERT: \"(myListBox != NULL) && (mySchedGroupData != NULL) && (mySchedGroupData->taskList(0) != NULL)\"")),
            1);
}

TEST_F(CalendarGroupItemTest, AnEmptiedListEmptiesTheRowsAndIsStillFollowed)
{
  addRoutes({QStringLiteral("north"), QStringLiteral("south")});
  OvQCalendarDayGroupItem *item = show();
  group->taskList(0)->clear(true, true);
  EXPECT_TRUE(rows(item).isEmpty());
  addRoutes({QStringLiteral("west")});
  // The row for "west" shows that clearing the list did not cut the item's connection to it.
  EXPECT_EQ(rows(item), QStringList{QStringLiteral("west")});
}

TEST_F(CalendarGroupItemTest, AReusedItemShowsOnlyTheNewGroupsRoutes)
{
  addRoutes({QStringLiteral("tour"), QStringLiteral("dock")});
  OvQCalendarDayGroupItem *item = show();
  // Fetched while the item still shows the group; the group outlives the item's use of it, so the
  // route can be renamed later.
  OvQRouteData *oldTour = routeAt(0);
  f.day()->removeItem(item);
  EXPECT_TRUE(rows(item).isEmpty());

  OvQSchedGroupData *next = f.looseGroup(timeOfDay(14), 60);
  // Named "tour" like a route of the former group, so a leftover connection would rename this row
  // by its text.
  ASSERT_TRUE(next->taskList(0)->append(new OvQRouteData(QStringLiteral("tour")), true));
  // The same pointer comes back: a removed item is kept idle and used again, so nothing of the
  // former group may stay behind in it.
  ASSERT_EQ(f.day()->createItem(next), item);
  EXPECT_EQ(rows(item), QStringList{QStringLiteral("tour")});
  EXPECT_EQ(item->itemName(), next->displayName());

  // The former group's routes and list no longer reach the rows.
  oldTour->setTaskName(QStringLiteral("renamed"), true);
  addRoutes({QStringLiteral("late")});
  EXPECT_EQ(rows(item), QStringList{QStringLiteral("tour")});
}

TEST_F(CalendarGroupItemTest, ALoopDrawsItsIconsDownTheLeftEdge)
{
  // The geometry of the icons follows the font's ascent: 11 pixels here.
  QFont font;
  ASSERT_TRUE(fontWithAscent(11, &font)) << "no font with an ascent of 11 pixels";
  CalendarFixture calendar;
  // Set before the item is made, as the expected positions follow from the item's inherited font.
  calendar.day()->setFont(font);
  OvQSchedGroupData *loop = calendar.looseGroup(timeOfDay(8), 120);
  loop->setLoop(true);
  loop->setStatus(OvQHasSchedTime::STATUS_PENDING);
  ASSERT_TRUE(loop->taskList(0)->append(new OvQRouteData(QStringLiteral("round")), false));
  OvQCalendarDayGroupItem *item =
      qobject_cast<OvQCalendarDayGroupItem *>(calendar.day()->createItem(loop));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->fontMetrics().ascent(), 11);
  ASSERT_EQ(item->height(), 128);
  ASSERT_EQ(item->lineWidth(), 1);
  ASSERT_EQ(OvQCalendarDayGroupItem::loopPixmap().height(), 16);

  // The first icon starts at 1 for the frame + 11 for the ascent + 4 = 16, the next 64 pixels
  // lower at 80. Another step would give 144, past the height of 128.
  const QColor loopColor = CalendarTestIcons::colorOf(QStringLiteral("corvan/sched_loop.png"));
  const QImage image = item->grab().toImage();
  // Icons at x 2 from y 16 and from y 80, none further down.
  for (int iconTop : {16, 80})
  {
    SCOPED_TRACE(iconTop);
    // The two opposite corners of a 16-pixel icon, x 2 to 17, fix its place exactly; the rows just
    // above and below must be free of it.
    EXPECT_EQ(image.pixelColor(2, iconTop), loopColor);
    EXPECT_EQ(image.pixelColor(17, iconTop + 15), loopColor);
    EXPECT_NE(image.pixelColor(10, iconTop - 1), loopColor);
    EXPECT_NE(image.pixelColor(10, iconTop + 16), loopColor);
  }
  for (int y = 96; y < 128; ++y)
    EXPECT_NE(image.pixelColor(10, y), loopColor) << y;
  // Row 40 lies between the icons, which cover rows 16 to 31 and 80 to 95, so the plain background
  // shows.
  EXPECT_EQ(image.pixelColor(10, 40), QColor(0, 128, 128));

  // Finished: the disabled icon on the darkened background.
  loop->setStatus(OvQHasSchedTime::STATUS_COMPLETED);
  processPostedEvents();
  const QImage finished = item->grab().toImage();
  EXPECT_EQ(finished.pixelColor(10, 24),
            CalendarTestIcons::colorOf(QStringLiteral("corvan/disabled/disabled_sched_loop.png")));
  // Compared as 8-bit values, because darker() can leave finer colour components that a pixel
  // cannot hold and QColor's equality would notice.
  EXPECT_EQ(finished.pixel(10, 40), QColor(236, 233, 216).darker(150).rgb());
  // The list keeps the undarkened colour; the darkening applies to the item's own background.
  EXPECT_EQ(item->listBox()->palette().color(QPalette::Base), QColor(236, 233, 216));
}

TEST_F(CalendarGroupItemTest, AnOrderedGroupDrawsADownwardArrowAndARandomOneNothing)
{
  group->setOrdered(true);
  OvQCalendarDayGroupItem *item = show();
  const QColor lineColor = item->listBox()->palette().color(QPalette::Base);
  EXPECT_EQ(lineColor, QColor(255, 255, 144));
  // With an ascent of 11 this is 16, the same start as a loop's first icon.
  const int firstY = item->fontMetrics().ascent() + 1 + 4;
  const int bottom = item->height() - 1 - 7;
  QImage image = item->grab().toImage();
  // The line at x 9 from the first y to 8 pixels above the bottom, the head
  // around its end.
  EXPECT_EQ(image.pixelColor(9, firstY), lineColor);
  EXPECT_EQ(image.pixelColor(9, (firstY + bottom) / 2), lineColor);
  EXPECT_EQ(image.pixelColor(9, bottom), lineColor);
  EXPECT_NE(image.pixelColor(9, firstY - 1), lineColor);
  // Two rows above the tip the head is wider than the line, so x 8 is coloured here but not
  // halfway up, where the line is one pixel wide.
  EXPECT_EQ(image.pixelColor(8, bottom - 2), lineColor);
  EXPECT_EQ(image.pixelColor(8, (firstY + bottom) / 2), QColor(0, 128, 128));

  group->setOrdered(false);
  image = item->grab().toImage();
  for (int y = firstY; y <= bottom; ++y)
    EXPECT_NE(image.pixelColor(9, y), lineColor) << y;
}

TEST_F(CalendarGroupItemTest, AnArrowOfSevenPixelsOrLessHasNoHead)
{
  struct Case
  {
    int ascent;
    bool hasHead;
  };
  // Half an hour high (32 pixels): the line runs from ascent + 5 to 24.
  const Case cases[] = {{11, true}, {12, false}, {14, false}};
  // An ascent of 11 gives a line from 16 to 24, 8 pixels and a head; 12 gives 17 to 24, 7 pixels
  // and none.
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.ascent);
    QFont font;
    ASSERT_TRUE(fontWithAscent(c.ascent, &font));
    CalendarFixture calendar;
    calendar.day()->setFont(font);
    OvQSchedGroupData *ordered = calendar.looseGroup(timeOfDay(8), 30);
    ordered->setOrdered(true);
    OvQCalendarDayGroupItem *item = qobject_cast<OvQCalendarDayGroupItem *>(calendar.day()->createItem(ordered));
    ASSERT_EQ(item->height(), 32);
    const QColor lineColor = item->listBox()->palette().color(QPalette::Base);
    const QImage image = item->grab().toImage();
    EXPECT_EQ(image.pixelColor(9, c.ascent + 5), lineColor);
    EXPECT_EQ(image.pixelColor(9, 24), lineColor);
    // The point next to the line, two rows above its end, belongs to the head alone.
    EXPECT_EQ(image.pixelColor(8, 22) == lineColor, c.hasHead);
  }
}

TEST_F(CalendarGroupItemTest, ClickingARowSelectsTheGroup)
{
  addRoutes({QStringLiteral("north"), QStringLiteral("south")});
  OvQCalendarDayGroupItem *item = show();
  // Another item is selected first, so the click has to move the selection and not just set it.
  OvQCalendarDayItem *other = f.day()->createItem(f.looseRoute(timeOfDay(13), 30));
  other->setSelected(true);
  processPostedEvents();
  const QRect row = item->listBox()->visualItemRect(item->listBox()->item(1));
  // Sent to the viewport, which receives a list's mouse events and whose coordinates
  // visualItemRect() uses.
  QTest::mouseClick(item->listBox()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  EXPECT_TRUE(item->isSelected());
  EXPECT_EQ(f.day()->selectedItem(), item);
  EXPECT_FALSE(other->isSelected());
}

TEST_F(CalendarGroupItemTest, AContextMenuOverARowIsPassedOn)
{
  addRoutes({QStringLiteral("north")});
  OvQCalendarDayGroupItem *item = show();
  std::vector<std::pair<QListWidgetItem *, QPoint>> requests;
  QObject::connect(item, &OvQCalendarDayItem::groupContextMenuRequested,
                   [&](QListWidgetItem *row, const QPoint &globalPos) { requests.emplace_back(row, globalPos); });
  processPostedEvents();
  QWidget *viewport = item->listBox()->viewport();
  const QPoint at = item->listBox()->visualItemRect(item->listBox()->item(0)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QCoreApplication::sendEvent(viewport, &event);
  // Stops the test here if nothing arrived, as the next lines read the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, item->listBox()->item(0));
  EXPECT_EQ(requests[0].second, viewport->mapToGlobal(at));
}

TEST_F(CalendarGroupItemTest, LeftGivesTheFocusBackOnlyFromTheSelectedGroup)
{
  addRoutes({QStringLiteral("north")});
  OvQCalendarDayGroupItem *item = show();
  item->listBox()->setFocus();
  QKeyEvent notSelected(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(item->listBox(), &notSelected);
  // Asks the window for its focus widget, which holds even when the window is not the active one.
  EXPECT_EQ(item->window()->focusWidget(), item->listBox());

  item->setSelected(true);
  // The focus is put back into the list after selecting, so the result does not depend on what
  // selecting does to it.
  item->listBox()->setFocus();
  QKeyEvent selected(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(item->listBox(), &selected);
  EXPECT_EQ(item->window()->focusWidget(), item);
}

TEST_F(CalendarGroupItemTest, TheListCursorStaysAnArrow)
{
  f.view->setEditable(true);
  OvQCalendarDayGroupItem *item = show();
  item->setSelected(true);
  // Row 10 of 128 is well above the resize handle, so the item shows the moving cursor.
  item->updateCursor(QPoint(10, 10), item->height());
  EXPECT_EQ(item->cursor().shape(), Qt::SizeAllCursor);
  // A child widget without a cursor of its own shows its parent's, so the list must set the arrow
  // itself.
  EXPECT_EQ(item->listBox()->cursor().shape(), Qt::ArrowCursor);
}
