/*
 * Tests a scroll view that can shrink to nothing and reports it, a tab widget that shows its
 * current tab in bold, and an event filter that opens a menu on a mouse release. The widgets are
 * driven by real resizes and simulated mouse events. An open menu would hold up the test, so
 * MenuProbe notes its place and closes it from a timer. The filter's current object is set only
 * while its menu is open.
 */
#include "OvQContextMenuEventFilter.h"
#include "OvQScrollView.h"
#include "OvQTabBar.h"
#include "OvQTabWidget.h"

#include "QtWaitFor.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(OvQScrollViewTest, CollapsibleViewAsksForNoMinimumSize)
{
  // The last argument makes the view collapsible. It is off by default, and the second view then
  // keeps the minimum hint of a plain QScrollArea.
  OvQScrollView collapsible(nullptr, nullptr, Qt::WindowFlags(), true);
  EXPECT_EQ(collapsible.minimumSizeHint(), QSize(0, 0));
  OvQScrollView fixed;
  EXPECT_EQ(fixed.minimumSizeHint(), QScrollArea().minimumSizeHint());
}

TEST(OvQScrollViewTest, ResizeBelowTwoPixelsReportsCollapsed)
{
  struct Case
  {
    QSize size;
    int collapsed;
  };
  // One side below 2 is enough to count as collapsed: 50 x 1 reports, while 2 x 2 is just large
  // enough not to.
  const Case cases[] = {{QSize(0, 50), 1}, {QSize(50, 1), 1}, {QSize(2, 2), 0}, {QSize(80, 60), 0}};
  for (const Case &c : cases) {
    // Packs the size into one number for the failure message: 50 x 1 reads as 50001.
    SCOPED_TRACE(c.size.width() * 1000 + c.size.height());
    QWidget window;
    window.resize(200, 200);
    auto *view = new OvQScrollView(&window, nullptr, Qt::WindowFlags(), true);
    view->setGeometry(0, 0, 100, 100);
    window.show();
    // Lets the events of the first show pass before the spy exists, so that only the resize below
    // is counted.
    processPostedEvents();
    QSignalSpy spy(view, &OvQScrollView::collapsed);
    view->resize(c.size);
    processPostedEvents();
    EXPECT_EQ(spy.count(), c.collapsed);
  }
}

TEST(OvQTabWidgetTest, CurrentTabIsBoldAndTabsAreSizedForBold)
{
  OvQTabWidget tabs;
  ASSERT_NE(tabs.getTabBar(), nullptr);
  tabs.addTab(new QLabel, QStringLiteral("A rather long first tab"));
  tabs.addTab(new QLabel, QStringLiteral("Second tab with text"));
  tabs.setCurrentIndex(1);
  OvQTabBar *bar = tabs.getTabBar();
  EXPECT_TRUE(bar->labelFont(1).bold());
  EXPECT_FALSE(bar->labelFont(0).bold());
  QFont bold = bar->labelFont(1);
  // Tab 0 is not bold now, but its width must already fit the bold text, so that the text still
  // fits when the tab becomes current.
  for (int index = 0; index < 2; ++index)
    EXPECT_GE(bar->tabRect(index).width(), QFontMetrics(bold).horizontalAdvance(bar->tabText(index)));
  tabs.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  tabs.grab(); // paints every label
  tabs.setCurrentIndex(0);
  EXPECT_TRUE(bar->labelFont(0).bold());
  EXPECT_FALSE(bar->labelFont(1).bold());
}

namespace {

/// Records where the menu opened and closes it, so that exec returns.
struct MenuProbe
{
  // The lambdas keep this pointer, so a probe must stay in place, uncopied, for as long as its
  // menu can open.
  explicit MenuProbe(QMenu *menu) : menu(menu)
  {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] {
      ++shown;
      // At aboutToShow the menu is not yet at its final place. The timer fires in the event loop
      // of the open menu, when the place can be read and closing lets exec return.
      QTimer::singleShot(0, this->menu, [this] {
        pos = this->menu->pos();
        this->menu->close();
      });
    });
  }
  QMenu *menu;
  int shown = 0;
  QPoint pos;
};

} // namespace

TEST(OvQContextMenuEventFilterTest, RightReleaseOpensTheMenuAtTheMouse)
{
  QWidget widget;
  widget.resize(200, 200);
  widget.move(100, 100);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QMenu menu;
  menu.addAction(QStringLiteral("one"));
  MenuProbe probe(&menu);
  OvQContextMenuEventFilter filter(&menu, &widget);
  widget.installEventFilter(&filter);

  QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  // The press alone must not open the menu; the filter acts on the release.
  EXPECT_EQ(probe.shown, 0);
  QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  EXPECT_EQ(probe.shown, 1);
  EXPECT_EQ(probe.pos, widget.mapToGlobal(QPoint(30, 40)));
  // The call has returned, so the menu is closed and the watched object must have been cleared
  // again.
  EXPECT_EQ(filter.getCurrentObject(), nullptr);
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  EXPECT_EQ(probe.shown, 1);
}

TEST(OvQContextMenuEventFilterTest, FixedPositionOpensAtThePointOfTheWatchedWidget)
{
  QWidget widget;
  widget.resize(200, 200);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QMenu menu;
  menu.addAction(QStringLiteral("one"));
  MenuProbe probe(&menu);
  QObject *currentWhileOpen = nullptr;
  // This form takes a fixed point and the button to react to. The click is at 150, 170, but the
  // menu must open at 10, 20 of the widget.
  OvQContextMenuEventFilter filter(true, QPoint(10, 20), Qt::LeftButton, &menu, &widget);
  // Read while the menu opens, because the filter forgets the object once the menu has closed.
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { currentWhileOpen = filter.getCurrentObject(); });
  widget.installEventFilter(&filter);
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(150, 170));
  EXPECT_EQ(probe.shown, 1);
  EXPECT_EQ(probe.pos, widget.mapToGlobal(QPoint(10, 20)));
  EXPECT_EQ(currentWhileOpen, &widget);
}

TEST(OvQContextMenuEventFilterTest, OtherObjectsAndADeletedMenu)
{
  QWidget widget;
  QWidget unwatched;
  auto *menu = new QMenu;
  MenuProbe probe(menu);
  OvQContextMenuEventFilter filter(menu, &widget);
  // The filter is installed here but was made for the other widget, so it must let this widget's
  // click pass.
  unwatched.installEventFilter(&filter);
  QTest::mouseClick(&unwatched, Qt::RightButton);
  EXPECT_EQ(probe.shown, 0);

  delete menu;
  widget.installEventFilter(&filter);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  // With the menu deleted, the filter must not touch it, yet it still consumes the matching
  // release. A null event is not consumed.
  EXPECT_TRUE(filter.eventFilter(&widget, &release));
  EXPECT_FALSE(filter.eventFilter(&widget, nullptr));
}
