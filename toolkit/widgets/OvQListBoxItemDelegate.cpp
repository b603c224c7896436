/*
 * Lets toolkit items decide their own size and look inside Qt's item view. For each index both
 * methods fetch the list item and find its kind by dynamic_cast, so subclasses of the two item
 * classes are served as well. Painting prepares background, pen and font here and leaves the
 * content to the item; other items go to the base class.
 */
#include "OvQListBoxItemDelegate.h"

#include "OvQListBoxPixmap.h"
#include "OvQListBoxText.h"

#include <QListWidget>
#include <QPainter>

OvQListBoxItemDelegate::OvQListBoxItemDelegate(QListWidget *listBox)
  : QStyledItemDelegate(listBox), myListBox(listBox)
{
}

void OvQListBoxItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
  QListWidgetItem *item = myListBox->item(index.row());
  auto *textItem = dynamic_cast<OvQListBoxText *>(item);
  auto *pixmapItem = dynamic_cast<OvQListBoxPixmap *>(item);
  if (textItem == nullptr && pixmapItem == nullptr)
  {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // Pen and font are changed below; without save and restore they would carry over to whatever is
  // painted next.
  painter->save();
  const bool isSelected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (isSelected)
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  painter->setPen(option.palette.color(group, isSelected ? QPalette::HighlightedText
                                                         : QPalette::Text));
  // The items measure themselves with the list box's font, so they must be drawn with the same one
  // to fit their size.
  painter->setFont(myListBox->font());
  if (textItem != nullptr)
    textItem->paint(painter, option.rect, myListBox);
  else
    pixmapItem->paint(painter, option.rect, myListBox);
  painter->restore();
}

QSize OvQListBoxItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
  QListWidgetItem *item = myListBox->item(index.row());
  if (auto *textItem = dynamic_cast<OvQListBoxText *>(item))
    return QSize(textItem->width(myListBox), textItem->height(myListBox));
  if (auto *pixmapItem = dynamic_cast<OvQListBoxPixmap *>(item))
    return QSize(pixmapItem->width(myListBox), pixmapItem->height(myListBox));
  return QStyledItemDelegate::sizeHint(option, index);
}
