// The toolkit's list boxes: item geometry and separator lines, pixmap items
// that follow the icon folder, page-wise scrolling, and the menu list box.
#include <gtest/gtest.h>

#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQListBoxRefreshablePixmap.h"
#include "OvQListBoxText.h"
#include "OvQMenuListBox.h"

#include "QtMessageCapture.h"
#include "TestIconFolders.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

namespace {

using Folders = TestIconFolders;

/// Puts the program-wide item settings back as the test found them.
class ListBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myMargin = OvQListBox::getItemMargin();
    myIsLines = OvQListBox::getSeparatorLines();
  }
  void TearDown() override
  {
    OvQListBox::setItemMargin(myMargin);
    OvQListBox::setSeparatorLines(myIsLines);
  }

  // Asks the delegate, as the view does when it lays out its rows, so the result includes the
  // margin.
  static QSize itemSize(OvQListBox &box, QListWidgetItem *item)
  {
    return box.itemDelegate()->sizeHint(QStyleOptionViewItem(), box.indexFromItem(item));
  }

private:
  int myMargin = 0;
  bool myIsLines = false;
};

/// Counts the reloads of a list box.
class CountingListBox : public OvQListBox
{
public:
  int refreshes = 0;
  // Counts, then does the real reload; without the base call the icons would stay the old ones.
  void refreshPixmaps() override
  {
    ++refreshes;
    OvQListBox::refreshPixmaps();
  }
};

QPixmap solidPixmap(int width, int height, const QColor &color)
{
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return QPixmap::fromImage(image);
}

} // namespace

TEST_F(ListBoxTest, MarginAddsToHeightsButNotToWidths)
{
  OvQListBox box;
  // An item made with the box as parent is appended to it and owned by it.
  auto *text = new OvQListBoxText(&box, "Some text");
  auto *pixmap = new OvQListBoxPixmap(&box, solidPixmap(10, 30, Qt::red), "Label");
  EXPECT_EQ(text->rtti(), 2001);
  EXPECT_EQ(pixmap->rtti(), 2002);
  const QFontMetrics metrics(box.font());

  OvQListBox::setItemMargin(0);
  const QSize textPlain = itemSize(box, text);
  const QSize pixmapPlain = itemSize(box, pixmap);
  // Text gets 2 extra pixels in height and 6 in width. With a pixmap, the taller of picture and
  // text line sets the height, and the widths add up: 10 + 6 + the label.
  EXPECT_EQ(textPlain.height(), metrics.lineSpacing() + 2);
  EXPECT_EQ(textPlain.width(), metrics.horizontalAdvance("Some text") + 6);
  EXPECT_EQ(pixmapPlain.height(), std::max(30, metrics.lineSpacing() + 2));
  EXPECT_EQ(pixmapPlain.width(), 10 + 6 + metrics.horizontalAdvance("Label"));

  // The margin counts above and below, so 4 adds 8 to the height.
  OvQListBox::setItemMargin(4);
  EXPECT_EQ(itemSize(box, text), textPlain + QSize(0, 8));
  EXPECT_EQ(itemSize(box, pixmap), pixmapPlain + QSize(0, 8));

  QtMessageCapture log;
  // A negative margin is refused: the failed condition is logged and the 4 stays in force.
  OvQListBox::setItemMargin(-1);
  EXPECT_TRUE(log.contains("margin >= 0"));
  EXPECT_EQ(OvQListBox::getItemMargin(), 4);
}

TEST_F(ListBoxTest, SeparatorLinesEndEveryToolkitItem)
{
  OvQListBox box;
  // Magenta is used for nothing else in the box, so a pixel of that colour can only come from a
  // separator line.
  QPalette colors = box.palette();
  colors.setColor(QPalette::Shadow, QColor(255, 0, 255));
  colors.setColor(QPalette::Base, Qt::white);
  box.setPalette(colors);
  new OvQListBoxText(&box, "one");
  new OvQListBoxPixmap(&box, solidPixmap(10, 20, Qt::green));
  new OvQListBoxText(&box, "three");
  box.resize(200, 200);

  for (bool isLines : {false, true})
  {
    SCOPED_TRACE(isLines);
    OvQListBox::setSeparatorLines(isLines);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage image = box.viewport()->grab().toImage();
    for (int row = 0; row < box.count(); ++row)
    {
      const QRect rect = box.visualItemRect(box.item(row));
      // The line belongs to the item and fills its last pixel row. The second sample, at half
      // height, makes sure that the colour does not spread into the item.
      const QColor bottom = image.pixelColor(rect.left() + 60, rect.bottom());
      const QColor middleRow = image.pixelColor(rect.left() + 150, rect.center().y());
      // Compared with the flag, so one check covers both passes: a line when switched on, none
      // when off.
      EXPECT_EQ(bottom == QColor(255, 0, 255), isLines) << "row " << row;
      EXPECT_NE(middleRow, QColor(255, 0, 255));
    }
    box.hide();
  }
}

TEST_F(ListBoxTest, NamedItemsFollowTheIconFolderAndKeepTheCurrentItem)
{
  Folders folders;
  folders.addIcon("robot/", "go.png");
  folders.addIcon("map/", "stop.png");
  // A folder has to be in use before the named items are inserted, so that they start with icons
  // from the first one.
  folders.use(Folders::FIRST);

  CountingListBox box;
  new OvQListBoxText(&box, "plain");
  const QPixmap fixed = solidPixmap(8, 8, Qt::yellow);
  new OvQListBoxPixmap(&box, fixed, "fixed");
  // Index -1 appends and index 1 inserts, so the order becomes plain, stop, fixed, go. Row 2, made
  // current below, is the fixed pixmap.
  box.insertItem("go.png", "robot/", "Go", -1);
  box.insertItem("stop.png", "map/", 1);
  ASSERT_EQ(box.count(), 4);
  box.setCurrentRow(2);

  folders.use(Folders::SECOND);
  // One reload for the whole list, not one for each named item.
  EXPECT_EQ(box.refreshes, 1);
  ASSERT_EQ(box.count(), 4);
  EXPECT_EQ(box.currentRow(), 2);
  // Looked up by row after the switch, so the test does not depend on whether the item objects
  // survive a reload.
  auto *stop = dynamic_cast<OvQListBoxRefreshablePixmap *>(box.item(1));
  auto *go = dynamic_cast<OvQListBoxRefreshablePixmap *>(box.item(3));
  ASSERT_NE(stop, nullptr);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(Folders::colorOf(stop->pixmap()), Folders::color(Folders::SECOND));
  EXPECT_EQ(Folders::colorOf(go->pixmap()), Folders::color(Folders::SECOND));
  EXPECT_EQ(go->text(), QString("Go"));
  EXPECT_EQ(go->getFileName(), QString("go.png"));
  EXPECT_EQ(go->getRelPathName(), QString("robot/"));
  EXPECT_EQ(box.item(0)->text(), QString("plain"));
  // An item made from a pixmap has no file name to load again, so it must keep its picture and its
  // place.
  auto *fixedItem = dynamic_cast<OvQListBoxPixmap *>(box.item(2));
  ASSERT_NE(fixedItem, nullptr);
  EXPECT_EQ(Folders::colorOf(fixedItem->pixmap()), QColor(Qt::yellow));
}

TEST_F(ListBoxTest, ChangeItemReplacesAndMakesCurrentWithinTheListOnly)
{
  Folders folders;
  folders.addIcon("robot/", "go.png");
  folders.use(Folders::FIRST);
  OvQListBox box;
  new OvQListBoxText(&box, "a");
  new OvQListBoxText(&box, "b");
  box.changeItem("go.png", "robot/", "Go", 1);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.currentRow(), 1);
  EXPECT_EQ(box.item(1)->text(), QString("Go"));
  // With two items, 2 is one past the end and -1 lies before the start. Both are ignored; neither
  // appends.
  box.changeItem("go.png", "robot/", 2);
  box.changeItem("go.png", "robot/", -1);
  EXPECT_EQ(box.count(), 2);
  EXPECT_EQ(box.item(0)->text(), QString("a"));
}

TEST_F(ListBoxTest, PagesMoveByTheVisibleItemsLessOne)
{
  OvQListBox box;
  for (int index = 0; index < 40; ++index)
    new OvQListBoxText(&box, QString("item %1").arg(index));
  const int itemHeight = box.visualItemRect(box.item(0)).height();
  // Room for five rows plus the frame at top and bottom.
  box.resize(150, itemHeight * 5 + 2 * box.frameWidth());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  ASSERT_EQ(box.topItem(), 0);
  const int visible = box.numItemsVisible();
  ASSERT_GE(visible, 5);

  // A page moves by one item less than is visible, so one stays in sight as an anchor. With five
  // visible the top goes 0, 4, 8, back to 4 and 0, and the extra page up stays at 0.
  box.pageDown();
  EXPECT_EQ(box.topItem(), visible - 1);
  box.pageDown();
  EXPECT_EQ(box.topItem(), 2 * (visible - 1));
  box.pageUp();
  EXPECT_EQ(box.topItem(), visible - 1);
  box.pageUp();
  box.pageUp();
  EXPECT_EQ(box.topItem(), 0);

  // Near the end the list scrolls as far as it goes and no further.
  for (int page = 0; page < 20; ++page)
    box.pageDown();
  EXPECT_GT(box.topItem(), 30);
  EXPECT_TRUE(box.visualItemRect(box.item(39)).intersects(box.viewport()->rect()));
}

TEST_F(ListBoxTest, RefreshHighlightedRepeatsBothSignals)
{
  OvQListBox box;
  new OvQListBoxText(&box, "a");
  new OvQListBoxText(&box, "b");
  box.setCurrentRow(1);
  // Attached after setCurrentRow(), whose own signals would be counted otherwise. The text
  // signatures pick one overload each.
  QSignalSpy byIndex(&box, SIGNAL(highlighted(int)));
  QSignalSpy byItem(&box, SIGNAL(highlighted(QListWidgetItem *)));
  box.refreshHighlighted();
  ASSERT_EQ(byIndex.count(), 1);
  EXPECT_EQ(byIndex.at(0).at(0).toInt(), 1);
  EXPECT_EQ(byItem.count(), 1);
}

namespace {

/// A menu list box shown in a popup menu.
struct MenuWithList
{
  QMenu menu;
  OvQMenuListBox *list = nullptr;
  QWidgetAction *action = nullptr;

  explicit MenuWithList(int items)
  {
    list = new OvQMenuListBox(&menu);
    for (int index = 0; index < items; ++index)
      new OvQListBoxText(list, QString("choice %1").arg(index));
    // The size is computed from the items present at the time of the call, so the list must be
    // filled first.
    list->calculateSize();
    action = new QWidgetAction(&menu);
    // The action takes ownership of the list, so nothing here deletes it.
    action->setDefaultWidget(list);
    menu.addAction(action);
  }
};

} // namespace

TEST_F(ListBoxTest, MenuListBoxSizesToItsFirstTwentyFiveItems)
{
  OvQListBox::setItemMargin(0);
  OvQMenuListBox empty;
  const QSize own = empty.sizeHint();
  // Without items there is nothing to measure: the answer is 0 and the widget's ordinary size hint
  // stays.
  EXPECT_EQ(empty.calculateSize(), 0);
  EXPECT_EQ(empty.sizeHint(), own);

  MenuWithList popup(40);
  int widest = 0;
  int height = 0;
  // The width comes from all 40 items, but the height from the first 25 only; the rest are reached
  // by scrolling. 30 pixels are added to the width.
  for (int index = 0; index < 40; ++index)
  {
    const QSize size =
        popup.list->itemDelegate()->sizeHint(QStyleOptionViewItem(),
                                             popup.list->model()->index(index, 0));
    widest = std::max(widest, size.width());
    if (index < 25)
      height += size.height();
  }
  EXPECT_EQ(popup.list->sizeHint(), QSize(widest + 30, height));
}

TEST_F(ListBoxTest, ClickInThePopupReportsTheTextAndLeftKeyOnlyCloses)
{
  MenuWithList popup(3);
  QSignalSpy activated(popup.list, SIGNAL(itemActivated(QString)));
  popup.menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup.menu));
  ASSERT_TRUE(popup.list->isVisible());

  const QRect rect = popup.list->visualItemRect(popup.list->item(1));
  // Sent to the viewport, because that is where an item view receives its mouse events.
  QTest::mouseClick(popup.list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).toString(), QString("choice 1"));
  EXPECT_FALSE(popup.menu.isVisible());

  popup.menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup.menu));
  // Sent to the list directly, so the result does not depend on which widget has the focus.
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(popup.list, &left);
  EXPECT_FALSE(popup.menu.isVisible());
  EXPECT_EQ(activated.count(), 1);

  // Hidden, or outside a popup, nothing is reported.
  popup.list->handleSelected(popup.list->item(0));
  OvQMenuListBox alone;
  new OvQListBoxText(&alone, "x");
  // Visible this time, but with no popup around it, which is not enough to report a choice.
  alone.show();
  QSignalSpy aloneActivated(&alone, SIGNAL(itemActivated(QString)));
  alone.handleSelected(alone.item(0));
  EXPECT_EQ(activated.count(), 1);
  EXPECT_EQ(aloneActivated.count(), 0);
  QtMessageCapture log;
  // A null item is logged as a failed condition and otherwise ignored.
  alone.handleSelected(nullptr);
  EXPECT_TRUE(log.contains("item != NULL"));
}

TEST_F(ListBoxTest, MouseOverMakesTheItemCurrent)
{
  OvQMenuListBox list;
  for (int index = 0; index < 3; ++index)
    new OvQListBoxText(&list, QString("choice %1").arg(index));
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  const QRect rect = list.visualItemRect(list.item(2));
  // A move without a pressed button, which would not change the current row of a plain
  // QListWidget. As it goes straight to the viewport, it does not show whether mouse tracking is
  // on.
  QMouseEvent move(QEvent::MouseMove, rect.center(), list.viewport()->mapToGlobal(rect.center()),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &move);
  EXPECT_EQ(list.currentRow(), 2);
}
