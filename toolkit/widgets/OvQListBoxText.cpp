/*
 * Measures and draws a plain text item, using the list box's font for both so that the text fits
 * the rectangle the delegate passes in.
 */
#include "OvQListBoxText.h"

#include "OvQListBox.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>

OvQListBoxText::OvQListBoxText(QListWidget *listBox, const QString &text)
  : QListWidgetItem(text, listBox, QListWidgetItem::UserType + RTTI)
{
}

OvQListBoxText::OvQListBoxText(const QString &text)
  : QListWidgetItem(text, nullptr, QListWidgetItem::UserType + RTTI)
{
}

OvQListBoxText::OvQListBoxText(QListWidget *listBox, const QString &text, QListWidgetItem *after)
  : QListWidgetItem(text, nullptr, QListWidgetItem::UserType + RTTI)
{
  // The row after the given item is used, so row 2 leads to 3; without a given item the new one
  // becomes the first.
  if (listBox != nullptr)
    listBox->insertItem(after != nullptr ? listBox->row(after) + 1 : 0, this);
}

int OvQListBoxText::height(const QListWidget *listBox) const
{
  const QFontMetrics metrics(listBox->font());
  return metrics.lineSpacing() + 2 + 2 * OvQListBox::getItemMargin();
}

int OvQListBoxText::width(const QListWidget *listBox) const
{
  const QFontMetrics metrics(listBox->font());
  return metrics.horizontalAdvance(text()) + 6;
}

int OvQListBoxText::rtti() const { return RTTI; }

void OvQListBoxText::paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const
{
  const QFontMetrics metrics(listBox->font());
  const int itemHeight = rect.height();
  // The 3 pixels on the left are half of the 6 that width() adds. With a rectangle of 25, a font
  // height of 15 and an ascent of 12, the baseline is 5 + 12 = 17 below the top.
  painter->drawText(rect.left() + 3,
                    rect.top() + (itemHeight - metrics.height()) / 2 + metrics.ascent(), text());
  OvQListBox::paintSeparatorLine(painter, rect, listBox);
}
