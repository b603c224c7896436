#include "OvQCenterWidget.h"

#include <QChildEvent>
#include <QResizeEvent>

#include <cstdlib>

OvQCenterWidget::OvQCenterWidget(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QWidget(parent, flags), myChild(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

OvQCenterWidget::~OvQCenterWidget() = default;

void OvQCenterWidget::layoutChild(int width, int height)
{
  if (myChild == nullptr)
    return;
  const int childHeight = myChild->heightForWidth(width);
  int childWidth = width;
  if (childHeight <= height)
  {
    myChild->resize(width, childHeight);
  }
  else
  {
    // Too tall for the container: full height, the width scaled down to keep
    // the child's proportion.
    childWidth = static_cast<int>(static_cast<double>(width) / childHeight * height);
    myChild->resize(childWidth, height);
  }
  myChild->move(std::abs(childWidth - width) / 2, 0);
}

void OvQCenterWidget::resize(int width, int height)
{
  QWidget::resize(width, height);
}

void OvQCenterWidget::childEvent(QChildEvent *event)
{
  if (event->removed())
  {
    // A child deleted or moved away is forgotten; a later widget child takes
    // its place.
    if (event->child() == myChild.data())
      myChild = nullptr;
  }
  else if (myChild == nullptr && event->child() != nullptr && event->child()->isWidgetType())
  {
    myChild = static_cast<QWidget *>(event->child());
  }
  layoutChild(width(), height());
  QWidget::childEvent(event);
}

void OvQCenterWidget::resizeEvent(QResizeEvent *event)
{
  layoutChild(event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}
