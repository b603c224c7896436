/*
 * Paints the tabs itself, shape first and label on top, so that each label can have its own font.
 */
#include "OvQTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

// Both fonts are copied before setFont() makes the bar bold, so myNormalFont keeps the weight the
// bar started with.
OvQTabBar::OvQTabBar(QWidget *parent, const char *name)
  : QTabBar(parent), myNormalFont(font()), myBoldFont(font())
{
  setObjectName(QString::fromLatin1(name));
  myBoldFont.setBold(true);
  // Every tab is sized with this font.
  setFont(myBoldFont);
}

OvQTabBar::~OvQTabBar() = default;

QFont OvQTabBar::labelFont(int index) const
{
  return index == currentIndex() ? myBoldFont : myNormalFont;
}

void OvQTabBar::paintEvent(QPaintEvent *)
{
  QStylePainter painter(this);
  for (int index = 0; index < count(); ++index) {
    if (!isTabVisible(index))
      continue;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    painter.setFont(labelFont(index));
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
  }
}
