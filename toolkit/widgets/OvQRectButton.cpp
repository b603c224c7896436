/*
 * Limits clicks to the button's rectangle and swaps its palette colour on press and its icon on
 * hover. The first icon set that is not null is kept with a hover copy made from it, and entering
 * and leaving switch between the two. Each resize rebuilds the region that serves both as mask and
 * as click test; until the first resize event it is empty and no position hits.
 */
#include "OvQRectButton.h"

#include <QList>
#include <QResizeEvent>

OvQRectButton::OvQRectButton(int width, int height, QWidget *parent, const char *name)
  : OvQToolButton(parent, name), myWidth(width), myHeight(height)
{
  setFixedSize(width, height);
  myBackgroundColor = palette().color(backgroundRole());
  // A factor of 125 divides the colour's HSV value by 1.25, so 200 becomes 160. Both colours are
  // taken once, here, and do not follow a later palette.
  myPressedColor = myBackgroundColor.darker(125);
  connect(this, &QToolButton::pressed, this, &OvQRectButton::handlePressed);
  connect(this, &QToolButton::released, this, &OvQRectButton::handleReleased);
}

QIcon OvQRectButton::makeHoverIconSet(const QIcon &iconSet, const QSize &defaultSize)
{
  const QList<QSize> sizes = iconSet.availableSizes();
  // One size is copied, the first the icon set lists; an icon set that lists none is rendered at
  // the default size.
  const QSize size = sizes.isEmpty() ? defaultSize : sizes.front();
  QIcon hover;
  hover.addPixmap(iconSet.pixmap(size, QIcon::Active, QIcon::Off), QIcon::Normal, QIcon::Off);
  for (QIcon::Mode mode : {QIcon::Active, QIcon::Disabled, QIcon::Selected})
    hover.addPixmap(iconSet.pixmap(size, mode, QIcon::Off), mode, QIcon::Off);
  // The on images keep their own modes, so a checked button's normal image is the same in both
  // sets.
  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected})
    hover.addPixmap(iconSet.pixmap(size, mode, QIcon::On), mode, QIcon::On);
  return hover;
}

void OvQRectButton::setIconSet(const QIcon &iconSet)
{
  OvQToolButton::setIconSet(iconSet);
  if (!myNormalIconSet.isNull())
    return;
  myNormalIconSet = iconSet;
  myHoverIconSet = makeHoverIconSet(iconSet, iconSize());
}

void OvQRectButton::handlePressed()
{
  QPalette colors = palette();
  colors.setColor(backgroundRole(), myPressedColor);
  setPalette(colors);
}

void OvQRectButton::handleReleased()
{
  QPalette colors = palette();
  colors.setColor(backgroundRole(), myBackgroundColor);
  setPalette(colors);
}

bool OvQRectButton::hitButton(const QPoint &position) const
{
  return OvQToolButton::hitButton(position) && myRegion.contains(position);
}

void OvQRectButton::resizeEvent(QResizeEvent *event)
{
  myWidth = event->size().width();
  myHeight = event->size().height();
  // The region leaves out the right and bottom edges: a size of 40 by 20 covers x from 0 to 39 and
  // y from 0 to 19, exactly the button's pixels.
  myPolygon = QPolygon({QPoint(0, 0), QPoint(0, myHeight), QPoint(myWidth, myHeight),
                        QPoint(myWidth, 0)});
  myRegion = QRegion(myPolygon, Qt::OddEvenFill);
  clearMask();
  setMask(myRegion);
  OvQToolButton::resizeEvent(event);
}

void OvQRectButton::enterEvent(QEnterEvent *event)
{
  OvQToolButton::enterEvent(event);
  if (!myHoverIconSet.isNull())
    QToolButton::setIcon(myHoverIconSet);
}

void OvQRectButton::leaveEvent(QEvent *event)
{
  OvQToolButton::leaveEvent(event);
  if (!myNormalIconSet.isNull())
    QToolButton::setIcon(myNormalIconSet);
}
