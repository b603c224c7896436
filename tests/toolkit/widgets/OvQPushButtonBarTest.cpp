/*
 * Checks a bar that lines up push buttons in a row or column and gives them a common size when
 * shown, and a separator that draws a thin line across its parent's direction. Most geometry tests
 * build the widgets, show them through showAt and then read sizes and positions, because the
 * layout has to run first. The default spacing and margin and the application's layout direction
 * are shared by all tests, so a test that changes one puts it back.
 */
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQSeparator.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

namespace {

/// Lays out and shows a widget at a fixed size, offscreen.
void showAt(QWidget *widget, int width, int height)
{
  // Events are processed after show so that pending layout work is done, and activate then applies
  // whatever is still outstanding. Geometry can be read as soon as this returns. A widget without
  // a layout is just resized and shown.
  widget->resize(width, height);
  widget->show();
  QApplication::processEvents();
  if (widget->layout() != nullptr)
    widget->layout()->activate();
}

/// Puts the application's layout direction back after a test.
class LayoutDirectionGuard
{
public:
  // The direction belongs to the whole application and would leak into later tests. Restoring it
  // in the destructor also covers a test that returns early from a failed assertion.
  LayoutDirectionGuard() : myDirection(QApplication::layoutDirection()) {}
  ~LayoutDirectionGuard() { QApplication::setLayoutDirection(myDirection); }

private:
  Qt::LayoutDirection myDirection;
};

} // namespace

TEST(OvQPushButtonBarTest, ButtonsTakeTheLargestSizeAndSitAtTheTrailingEnd)
{
  for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
  {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    // Must be created before the direction is set, as it remembers the direction in force at that
    // moment.
    LayoutDirectionGuard guard;
    QApplication::setLayoutDirection(direction);

    OvQPushButtonBar bar(nullptr, "bar", true, true);
    // Making a button with the bar as parent is enough; the bar puts it into its layout by itself,
    // in order of creation.
    OvQPushButton *ok = new OvQPushButton("&OK", &bar);
    OvQPushButton *cancel = new OvQPushButton("&Cancel and a much longer text", &bar);
    const QSize okHint = ok->sizeHint();
    const QSize cancelHint = cancel->sizeHint();
    showAt(&bar, 800, 60);

    // Width and height are maximised separately, so the common size may combine the width of one
    // button with the height of another.
    const int expectedWidth = qMax(okHint.width(), cancelHint.width());
    const int expectedHeight = qMax(okHint.height(), cancelHint.height());
    EXPECT_EQ(QSize(expectedWidth, expectedHeight), ok->size());
    EXPECT_EQ(ok->size(), cancel->size());
    EXPECT_EQ(QSizePolicy::Minimum, ok->sizePolicy().horizontalPolicy());
    EXPECT_EQ(QSizePolicy::Fixed, ok->sizePolicy().verticalPolicy());

    const int margin = OvQPushButtonBar::getDefaultMargin();
    if (direction == Qt::LeftToRight)
    {
      // Made first, shown first: OK, then Cancel at the right edge.
      EXPECT_LT(ok->x(), cancel->x());
      // right() is the last pixel inside the button, hence the + 1. With a bar 800 wide and a
      // margin of 6, the button ends at 794 and right() is 793.
      EXPECT_EQ(bar.width() - margin, cancel->geometry().right() + 1);
    }
    else
    {
      // Right to left mirrors the row: OK is still first, now on the right, and Cancel touches the
      // left margin.
      EXPECT_GT(ok->x(), cancel->x());
      EXPECT_EQ(margin, cancel->x());
    }
    // The left edges lie one button width plus one spacing apart, in either direction, so taking
    // off the width leaves the spacing.
    EXPECT_EQ(OvQPushButtonBar::getDefaultSpacing(),
              qAbs(cancel->x() - ok->x()) - expectedWidth);
  }
}

TEST(OvQPushButtonBarTest, SizesAreNeverLoweredAtALaterShow)
{
  OvQPushButtonBar bar;
  OvQPushButton *button = new OvQPushButton("A rather long button text", &bar);
  new OvQPushButton("&No", &bar);
  showAt(&bar, 600, 60);
  const QSize first = button->size();

  bar.hide();
  // The text shrinks while the bar is hidden, so the next show computes a smaller need but must
  // keep the earlier size.
  button->setText("&X");
  bar.show();
  QApplication::processEvents();
  EXPECT_EQ(first, button->size());
  // Shows that the short text alone would need less width; otherwise the equality above would
  // prove nothing.
  EXPECT_GT(first.width(), QPushButton("&X").sizeHint().width());
}

TEST(OvQPushButtonBarTest, VerticalBarIgnoresTheLeadingStretchAndEqualizes)
{
  OvQPushButtonBar bar(nullptr, "column", false, true);
  // The last argument asks for a leading stretch, but a vertical bar adds none, so its layout
  // starts empty and later holds just the two buttons.
  EXPECT_EQ(0, bar.layout()->count());
  OvQPushButton *top = new OvQPushButton("&Up", &bar);
  OvQPushButton *bottom = new OvQPushButton("&Down below, wide", &bar);
  EXPECT_EQ(2, bar.layout()->count());
  EXPECT_EQ(QSizePolicy::Fixed, bar.sizePolicy().horizontalPolicy());
  EXPECT_EQ(QSizePolicy::Preferred, bar.sizePolicy().verticalPolicy());
  showAt(&bar, 300, 300);

  EXPECT_EQ(top->size(), bottom->size());
  EXPECT_LT(top->y(), bottom->y());
  EXPECT_EQ(top->x(), bottom->x());
}

TEST(OvQPushButtonBarTest, NestedButtonsAreEqualizedAndOtherWidgetsLeftAlone)
{
  OvQPushButtonBar bar;
  QWidget *inner = new QWidget(&bar);
  // A grandchild of the bar, in a widget without a layout. The bar must search below its direct
  // children to find it.
  OvQPushButton *nested = new OvQPushButton("Nested button with text", inner);
  OvQPushButton *direct = new OvQPushButton("&A", &bar);
  QPushButton *plain = new QPushButton("P", &bar);
  showAt(&bar, 800, 80);

  EXPECT_EQ(nested->size(), direct->size());
  // Equal minimum and maximum mean that the size is fixed, so no layout can stretch or squeeze the
  // button.
  EXPECT_EQ(nested->maximumSize(), nested->minimumSize());
  // A plain QPushButton is not an OvQPushButton, so it keeps Qt's default maximum and is not
  // equalized.
  EXPECT_EQ(QWIDGETSIZE_MAX, plain->maximumWidth());
}

TEST(OvQPushButtonBarTest, NegativeDefaultsAreRefused)
{
  const int spacing = OvQPushButtonBar::getDefaultSpacing();
  const int margin = OvQPushButtonBar::getDefaultMargin();
  EXPECT_EQ(12, spacing);
  EXPECT_EQ(6, margin);
  {
    QtMessageCapture capture;
    OvQPushButtonBar::setDefaultSpacing(-1);
    OvQPushButtonBar::setDefaultMargin(-1);
    EXPECT_TRUE(capture.contains("spacing >= 0"));
    EXPECT_TRUE(capture.contains("margin >= 0"));
  }
  // A refused value leaves the previous default in place.
  EXPECT_EQ(spacing, OvQPushButtonBar::getDefaultSpacing());
  EXPECT_EQ(margin, OvQPushButtonBar::getDefaultMargin());

  // Changed defaults are picked up by a bar constructed afterwards.
  OvQPushButtonBar::setDefaultSpacing(20);
  OvQPushButtonBar::setDefaultMargin(2);
  OvQPushButtonBar bar;
  EXPECT_EQ(20, bar.spacing());
  EXPECT_EQ(2, bar.margin());
  // The defaults are static and the tests above rely on the originals. The EXPECT checks do not
  // leave the function on failure, so these lines are still reached.
  OvQPushButtonBar::setDefaultSpacing(spacing);
  OvQPushButtonBar::setDefaultMargin(margin);
}

TEST(OvQPushButtonBarTest, ButtonSpacingIsAppendedInAHorizontalBarOnly)
{
  // No leading stretch is requested, so the items are button, gap, button, and the gap is at index
  // 1.
  OvQPushButtonBar row(nullptr, "row", true, false);
  new OvQPushButton("&One", &row);
  row.addButtonSpacing(40);
  new OvQPushButton("&Two", &row);
  ASSERT_EQ(3, row.layout()->count());
  QLayoutItem *gap = row.layout()->itemAt(1);
  ASSERT_NE(nullptr, gap->spacerItem());
  EXPECT_EQ(40, gap->sizeHint().width());

  OvQPushButtonBar column(nullptr, "column", false, false);
  new OvQPushButton("&One", &column);
  // A vertical bar ignores the call: the layout still holds only the button.
  column.addButtonSpacing(40);
  EXPECT_EQ(1, column.layout()->count());
}

TEST(OvQSeparatorTest, ThicknessThreeDrawsAGreyLineAtOffsetOne)
{
  QWidget parent;
  OvQSeparator *separator = new OvQSeparator(&parent, "sep", Qt::WindowFlags(), 3);
  EXPECT_EQ(Qt::Horizontal, separator->orientation());
  // The thickness is the minimum in both directions, so it holds after the separator is turned as
  // well.
  EXPECT_EQ(QSize(3, 3), separator->minimumSize());
  EXPECT_EQ(3, separator->height());
  separator->resize(20, 3);

  QImage image(separator->size(), QImage::Format_RGB32);
  // A known white background makes sure that a grey pixel was drawn by the separator.
  image.fill(Qt::white);
  separator->render(&image);
  // This is the colour of Qt::gray. With thickness 3 the line lies in row 1, and rows 0 and 2
  // beside it stay free of it.
  EXPECT_EQ(qRgb(160, 160, 164), image.pixel(10, 1));
  EXPECT_NE(qRgb(160, 160, 164), image.pixel(10, 0));
  EXPECT_NE(qRgb(160, 160, 164), image.pixel(10, 2));

  separator->setOrientation(Qt::Vertical);
  separator->resize(3, 20);
  // The turned separator is 3 by 20 instead of 20 by 3, so it needs a new image; there the line is
  // in column 1.
  image = QImage(separator->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  separator->render(&image);
  EXPECT_EQ(qRgb(160, 160, 164), image.pixel(1, 10));
  EXPECT_NE(qRgb(160, 160, 164), image.pixel(0, 10));
}

TEST(OvQSeparatorTest, HorizontalInAColumnTakesTheFullWidthAndItsThickness)
{
  QWidget column;
  QVBoxLayout *layout = new QVBoxLayout(&column);
  layout->setContentsMargins(0, 0, 0, 0);
  OvQSeparator *separator = new OvQSeparator(&column);
  layout->addWidget(separator);
  // Takes up the remaining height, so the separator keeps its 3 pixels out of 100.
  layout->addStretch(1);
  showAt(&column, 150, 100);
  EXPECT_EQ(QSize(150, 3), separator->size());
}

TEST(OvQSeparatorTest, ParentOrientationTurnsTheSeparatorAcrossIt)
{
  QWidget parent;
  // Sized first because the separator takes its length from the parent: 40 high in a row, and 200
  // wide after the turn to a column.
  parent.resize(200, 40);
  OvQSeparator *separator = new OvQSeparator(&parent);
  // The argument is the direction of the parent, and the separator takes the opposite one. It is
  // fixed along its thickness and expands along its length.
  separator->setParentOrientation(Qt::Horizontal);
  EXPECT_EQ(Qt::Vertical, separator->orientation());
  EXPECT_EQ(QSizePolicy::Fixed, separator->sizePolicy().horizontalPolicy());
  EXPECT_EQ(QSizePolicy::Expanding, separator->sizePolicy().verticalPolicy());
  EXPECT_EQ(QSize(3, 40), separator->size());
  EXPECT_EQ(QSize(3, 40), separator->getSeparatorSize());

  separator->setParentOrientation(Qt::Vertical);
  EXPECT_EQ(Qt::Horizontal, separator->orientation());
  EXPECT_EQ(QSizePolicy::Expanding, separator->sizePolicy().horizontalPolicy());
  EXPECT_EQ(QSizePolicy::Fixed, separator->sizePolicy().verticalPolicy());
  EXPECT_EQ(QSize(200, 3), separator->size());

  OvQSeparator alone;
  // setOrientation names the separator's own direction and leaves the size policy alone:
  // horizontal stays Expanding, where setParentOrientation(Qt::Horizontal) made it Fixed.
  alone.setOrientation(Qt::Vertical);
  EXPECT_EQ(Qt::Vertical, alone.orientation());
  EXPECT_EQ(QSizePolicy::Expanding, alone.sizePolicy().horizontalPolicy());
}

TEST(OvQSeparatorTest, ASeparatorInARowStaysThinWhileTheRowIsLaidOut)
{
  QWidget row;
  QHBoxLayout *layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  OvQSeparator *separator = new OvQSeparator(&row);
  // Turned before it joins the layout. Its width is then fixed at 3, the stretch gets the other
  // 197 pixels, and the row gives it the full height of 30.
  separator->setParentOrientation(Qt::Horizontal);
  layout->addWidget(separator);
  layout->addStretch(1);
  showAt(&row, 200, 30);
  EXPECT_EQ(QSize(3, 30), separator->size());
}
