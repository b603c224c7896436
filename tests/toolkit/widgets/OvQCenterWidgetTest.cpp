#include "OvQCenterWidget.h"

#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace
{

/// A child that wants heightNumerator / heightDenominator of its width as
/// its height, as the video window follows its frame's aspect.
class AspectChild : public QWidget
{
public:
  AspectChild(int heightNumerator, int heightDenominator, QWidget *parent = nullptr)
    : QWidget(parent), myNumerator(heightNumerator), myDenominator(heightDenominator)
  {
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width * myNumerator / myDenominator; }

private:
  int myNumerator;
  int myDenominator;
};

/// Shows the container at the size and lets its resize reach it.
void showAt(OvQCenterWidget &container, int width, int height)
{
  container.resize(width, height);
  container.show();
  processEventsUntil([&] { return container.width() == width && container.height() == height; });
  processPostedEvents();
}

struct FitCase
{
  const char *what;
  int containerWidth;
  int containerHeight;
  int heightNumerator;
  int heightDenominator;
  QRect expected;
};

} // namespace

TEST(OvQCenterWidgetTest, TheChildKeepsItsProportionCentredAtTheTop)
{
  const FitCase cases[] = {
    // Its height for 400 is 300: too tall, so the width is cut to 400 / 300 * 100.
    {"too tall: narrowed and centred", 400, 100, 3, 4, QRect(133, 0, 133, 100)},
    {"fits: full width at the top", 400, 400, 3, 4, QRect(0, 0, 400, 300)},
    {"exactly as high as the container", 400, 300, 3, 4, QRect(0, 0, 400, 300)},
    // 401 / 200 * 100 = 200.5 is truncated; (401 - 200) / 2 = 100.
    {"odd widths truncate toward zero", 401, 100, 1, 2, QRect(100, 0, 200, 100)},
  };
  for (const FitCase &fit : cases)
  {
    SCOPED_TRACE(fit.what);
    OvQCenterWidget container;
    AspectChild *child = new AspectChild(fit.heightNumerator, fit.heightDenominator);
    child->setParent(&container);
    EXPECT_EQ(child, container.child());
    showAt(container, fit.containerWidth, fit.containerHeight);
    EXPECT_EQ(fit.expected, child->geometry());
  }
}

TEST(OvQCenterWidgetTest, ResizingTheContainerLaysTheChildOutAgain)
{
  OvQCenterWidget container(nullptr, "center");
  EXPECT_EQ(QStringLiteral("center"), container.objectName());
  // Made with the container as parent, as the video controls make the
  // video window: the proportion holds once the child is complete.
  AspectChild *child = new AspectChild(3, 4, &container);
  showAt(container, 400, 400);
  EXPECT_EQ(QRect(0, 0, 400, 300), child->geometry());

  container.resize(400, 100);
  processEventsUntil([&] { return child->height() == 100; });
  EXPECT_EQ(QRect(133, 0, 133, 100), child->geometry());

  container.layoutChild(800, 900);
  EXPECT_EQ(QRect(0, 0, 800, 600), child->geometry());
}

TEST(OvQCenterWidgetTest, OnlyTheFirstWidgetChildIsCentred)
{
  OvQCenterWidget container;
  // A plain object is no child to centre: the next widget is taken.
  QObject *helper = new QObject(&container);
  EXPECT_EQ(nullptr, container.child());
  AspectChild *first = new AspectChild(1, 1);
  first->setParent(&container);
  AspectChild *second = new AspectChild(1, 1);
  second->setGeometry(5, 6, 7, 8);
  second->setParent(&container);
  EXPECT_EQ(first, container.child());

  showAt(container, 300, 100);
  EXPECT_EQ(QRect(100, 0, 100, 100), first->geometry());
  EXPECT_EQ(QRect(5, 6, 7, 8), second->geometry());
  EXPECT_EQ(&container, helper->parent());
}

TEST(OvQCenterWidgetTest, ADeletedChildIsForgottenAndAWidgetAddedLaterTakesItsPlace)
{
  OvQCenterWidget container;
  QPointer<AspectChild> first = new AspectChild(1, 1, &container);
  showAt(container, 300, 100);
  delete first;
  EXPECT_EQ(nullptr, container.child());
  // Laying out without a child touches nothing.
  container.resize(200, 50);
  processPostedEvents();
  container.layoutChild(200, 50);

  AspectChild *next = new AspectChild(1, 2);
  next->setParent(&container);
  EXPECT_EQ(next, container.child());
  processEventsUntil([&] { return container.height() == 50; });
  container.layoutChild(container.width(), container.height());
  EXPECT_EQ(QRect(50, 0, 100, 50), next->geometry());
}
