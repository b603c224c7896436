/*
 * Measures and draws a list item made of a pixmap and optional text. The delegate asks for height
 * and width first and later passes the resulting rectangle to paint(), so the offsets there must
 * match the sums here.
 */
#include "OvQListBoxPixmap.h"

#include "OvQListBox.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

OvQListBoxPixmap::OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap)
  : OvQListBoxPixmap(listBox, pixmap, QString())
{
}

OvQListBoxPixmap::OvQListBoxPixmap(const QPixmap &pixmap)
  : OvQListBoxPixmap(pixmap, QString())
{
}

OvQListBoxPixmap::OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap,
                                   QListWidgetItem *after)
  : OvQListBoxPixmap(listBox, pixmap, QString(), after)
{
}

// The type() value is offset by UserType, 1000 + 2002 = 3002, while rtti() answers 2002.
OvQListBoxPixmap::OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap,
                                   const QString &text)
  : QListWidgetItem(text, listBox, QListWidgetItem::UserType + RTTI), myPixmap(pixmap)
{
}

OvQListBoxPixmap::OvQListBoxPixmap(const QPixmap &pixmap, const QString &text)
  : QListWidgetItem(text, nullptr, QListWidgetItem::UserType + RTTI), myPixmap(pixmap)
{
}

OvQListBoxPixmap::OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap,
                                   const QString &text, QListWidgetItem *after)
  : QListWidgetItem(text, nullptr, QListWidgetItem::UserType + RTTI), myPixmap(pixmap)
{
  // The base was built without a list, so the item is not appended first. After row 4 it goes to
  // 5; a null predecessor puts it at 0. With no list the item stays with its creator.
  if (listBox != nullptr)
    listBox->insertItem(after != nullptr ? listBox->row(after) + 1 : 0, this);
}

int OvQListBoxPixmap::height(const QListWidget *listBox) const
{
  int itemHeight = myPixmap.height();
  if (!text().isEmpty())
  {
    const QFontMetrics metrics(listBox->font());
    // The taller part decides: a 16 pixel pixmap beside text with a line spacing of 17 gives 19,
    // and a margin of 3 makes it 25.
    itemHeight = std::max(itemHeight, metrics.lineSpacing() + 2);
  }
  return itemHeight + 2 * OvQListBox::getItemMargin();
}

int OvQListBoxPixmap::width(const QListWidget *listBox) const
{
  int itemWidth = myPixmap.width() + 6;
  if (!text().isEmpty())
    itemWidth += QFontMetrics(listBox->font()).horizontalAdvance(text());
  return itemWidth;
}

int OvQListBoxPixmap::rtti() const { return RTTI; }

void OvQListBoxPixmap::paint(QPainter *painter, const QRect &rect,
                             const QListWidget *listBox) const
{
  const int itemHeight = rect.height();
  if (!myPixmap.isNull())
    painter->drawPixmap(rect.left() + 3, rect.top() + (itemHeight - myPixmap.height()) / 2,
                        myPixmap);
  if (!text().isEmpty())
  {
    const QFontMetrics metrics(listBox->font());
    // drawText() takes the baseline, hence the ascent. A 16 pixel wide pixmap ends at 19 and the
    // text starts at 21, leaving 2 pixels between them.
    painter->drawText(rect.left() + myPixmap.width() + 5,
                      rect.top() + (itemHeight - metrics.height()) / 2 + metrics.ascent(),
                      text());
  }
  OvQListBox::paintSeparatorLine(painter, rect, listBox);
}
