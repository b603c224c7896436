/*
 * Gives a tool button the shape of a trapezoid. resizeEvent() turns the actual size into
 * myPolygon, and from that come the widget's mask, the region hitButton() tests and the edges
 * paintEvent() draws. Pressing and releasing switch the background between two colours worked out
 * at construction; entering and leaving switch the icon between a normal and a hover set.
 */
#include "OvQTriangleButton.h"

#include "OvQRectButton.h"

#include <QPainter>
#include <QResizeEvent>

OvQTriangleButton::OvQTriangleButton(int direction, int depth, int length, QWidget *parent,
                                     const char *name)
  : OvQToolButton(parent, name), myDirection(direction), myDepth(depth), myLength(length)
{
  myBackgroundColor = palette().color(backgroundRole());
  // A factor of 125 divides the brightness by 1.25, so 250 becomes 200.
  myPressedColor = myBackgroundColor.darker(125);
  connect(this, &QToolButton::pressed, this, &OvQTriangleButton::handlePressed);
  connect(this, &QToolButton::released, this, &OvQTriangleButton::handleReleased);
  // A depth of 45 and a length of 12 give a top piece 102 wide and 45 high.
  if (direction == TOP || direction == BOTTOM)
    setFixedSize(length + 2 * depth, depth);
  else if (direction == LEFT || direction == RIGHT)
    setFixedSize(depth, length + 2 * depth);
}

void OvQTriangleButton::setIconSet(const QIcon &iconSet)
{
  OvQToolButton::setIconSet(iconSet);
  // Only the first icon set that is not null is kept for the pointer to switch between.
  // enterEvent() and leaveEvent() call QToolButton::setIcon() directly and so do not come through
  // here.
  if (!myNormalIconSet.isNull())
    return;
  myNormalIconSet = iconSet;
  myHoverIconSet = OvQRectButton::makeHoverIconSet(iconSet, iconSize());
}

void OvQTriangleButton::handlePressed()
{
  QPalette colors = palette();
  colors.setColor(backgroundRole(), myPressedColor);
  setPalette(colors);
}

void OvQTriangleButton::handleReleased()
{
  QPalette colors = palette();
  colors.setColor(backgroundRole(), myBackgroundColor);
  setPalette(colors);
}

bool OvQTriangleButton::hitButton(const QPoint &position) const
{
  return OvQToolButton::hitButton(position) && myRegion.contains(position);
}

void OvQTriangleButton::resizeEvent(QResizeEvent *event)
{
  const QSize size = event->size();
  const int l = myLength;
  switch (myDirection)
  {
  case TOP:
  {
    // With a depth of 45 and a length of 12 the corners are (0,0), (45,45), (57,45) and (102,0).
    // In each direction points 0 to 1 and 2 to 3 are the slanted sides, an order paintEvent()
    // relies on.
    myDepth = size.height();
    const int d = myDepth;
    myPolygon = QPolygon({QPoint(0, 0), QPoint(d, d), QPoint(d + l, d), QPoint(2 * d + l, 0)});
    break;
  }
  case BOTTOM:
  {
    myDepth = size.height();
    const int d = myDepth;
    myPolygon = QPolygon({QPoint(2 * d + l, d), QPoint(d + l, 0), QPoint(d, 0), QPoint(0, d)});
    break;
  }
  case LEFT:
  {
    myDepth = size.width();
    const int d = myDepth;
    myPolygon = QPolygon({QPoint(0, 2 * d + l), QPoint(d, d + l), QPoint(d, d), QPoint(0, 0)});
    break;
  }
  case RIGHT:
  {
    myDepth = size.width();
    const int d = myDepth;
    myPolygon = QPolygon({QPoint(d, 0), QPoint(0, d), QPoint(0, d + l), QPoint(d, 2 * d + l)});
    break;
  }
  default:
    myPolygon = QPolygon({QPoint(0, 0), QPoint(0, size.height()),
                          QPoint(size.width(), size.height()), QPoint(size.width(), 0)});
    break;
  }
  myRegion = QRegion(myPolygon, Qt::OddEvenFill);
  clearMask();
  // The mask cuts off the corners outside the trapezoid, so a neighbour whose rectangle overlaps
  // this one stays visible and can be clicked there.
  setMask(myRegion);
  OvQToolButton::resizeEvent(event);
}

void OvQTriangleButton::enterEvent(QEnterEvent *event)
{
  OvQToolButton::enterEvent(event);
  if (!myHoverIconSet.isNull())
    QToolButton::setIcon(myHoverIconSet);
}

void OvQTriangleButton::leaveEvent(QEvent *event)
{
  OvQToolButton::leaveEvent(event);
  if (!myNormalIconSet.isNull())
    QToolButton::setIcon(myNormalIconSet);
}

void OvQTriangleButton::paintEvent(QPaintEvent *event)
{
  OvQToolButton::paintEvent(event);
  // Raised: drawn with the tool button's three-dimensional look.
  const bool isRaised = !autoRaise() || (underMouse() && isEnabled());
  // The polygon is empty until the first resize, and the lines below need four points.
  if (!isRaised || myPolygon.size() < 4)
    return;
  QPainter painter(this);
  painter.setPen(QPen(myPressedColor, 3, Qt::SolidLine));
  painter.drawLine(myPolygon.point(0), myPolygon.point(1));
  painter.drawLine(myPolygon.point(2), myPolygon.point(3));
}
