/*
 * Draws argument-table cells, sizes them and places their editors. The delegate keeps nothing but
 * a pointer to the table, which it asks on each call whether a row is marked and whether a cell
 * can be edited. Painting and editor placement both take their rectangle from contentRect(), so an
 * editor covers exactly the area where the content is drawn, and sizeHint() adds the height that
 * contentRect() takes away. These must change together, or marked rows would clip or misplace
 * their content.
 */
#include "OvQArgTableDelegate.h"

#include "OvQArgTable.h"
#include "OvQTableEditItem.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

OvQArgTableDelegate::OvQArgTableDelegate(OvQArgTable *table)
  : OvQTableItemDelegate(table), myArgTable(table)
{
}

// Moves only the top edge, so the bottom stays where it was: a marked cell with top 40 and height
// 33 gives content with top 53 and height 20.
QRect OvQArgTableDelegate::contentRect(const QRect &cellRect, int row) const
{
  if (!myArgTable->isSeparatorMarked(row))
    return cellRect;
  return cellRect.adjusted(0, OvQArgTable::SEPARATOR_MARK_HEIGHT, 0, 0);
}

QColor OvQArgTableDelegate::separatorColor(const QStyleOptionViewItem &option) const
{
  QStyle *style = myArgTable->style();
  // The hint is an int that carries ARGB bits; -1 is taken as no colour from the style, and the
  // palette's shadow colour is used instead.
  const int gridHint = style->styleHint(QStyle::SH_Table_GridLineColor, &option, myArgTable);
  if (gridHint != -1)
    return QColor::fromRgba(static_cast<QRgb>(gridHint));
  return option.palette.color(QPalette::Shadow);
}

QWidget *OvQArgTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
  if (!index.isValid() || !myArgTable->isCellEditable(index.row(), index.column()))
    return nullptr;
  return OvQTableItemDelegate::createEditor(parent, option, index);
}

void OvQArgTableDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
  QStyleOptionViewItem moved(option);
  moved.rect = contentRect(option.rect, index.row());
  OvQTableItemDelegate::updateEditorGeometry(editor, moved, index);
}

void OvQArgTableDelegate::paintContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
  if (index.column() != OvQArgTable::PRIORITY_ICON_COLUMN)
  {
    OvQTableItemDelegate::paint(painter, option, index);
    return;
  }
  // The icon column is as wide as the icon: the icon is drawn centred,
  // without the text margins the style would put around a decoration.
  QStyleOptionViewItem background(option);
  // Fills in the cell's text and icon along with its state, so both must be cleared after this
  // call, not before; the style then paints just the background and the selection.
  initStyleOption(&background, index);
  const QPixmap pixmap = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
  background.icon = QIcon();
  background.features &= ~QStyleOptionViewItem::HasDecoration;
  background.text.clear();
  QStyle *style = option.widget != nullptr ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
  if (pixmap.isNull())
    return;
  // Uses the size in logical pixels, so a 32 by 32 pixmap with a device pixel ratio of 2 takes 16
  // by 16 here.
  const QSize size = pixmap.deviceIndependentSize().toSize();
  const QRect target = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, option.rect);
  painter->drawPixmap(target, pixmap);
}

void OvQArgTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
  if (!myArgTable->isSeparatorMarked(index.row()))
  {
    paintContent(painter, option, index);
    return;
  }
  QStyleOptionViewItem moved(option);
  moved.rect = contentRect(option.rect, index.row());
  paintContent(painter, moved, index);
  // The band is filled after the content so that it covers whatever reached above it. The line
  // starts 10 pixels down and is 3 thick, so it ends at 13, right where the content begins.
  painter->save();
  // The band above the content is the table's background, selected or not.
  painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(),
                          OvQArgTable::SEPARATOR_MARK_HEIGHT),
                    option.palette.brush(QPalette::Base));
  painter->fillRect(QRect(option.rect.left(), option.rect.top() + OvQArgTable::SEPARATOR_LINE_TOP,
                          option.rect.width(), OvQArgTable::SEPARATOR_LINE_HEIGHT),
                    separatorColor(option));
  painter->restore();
}

QSize OvQArgTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
  // The base delegate knows nothing of the band: a hint of 20 becomes 33 in a marked row.
  QSize size = OvQTableItemDelegate::sizeHint(option, index);
  if (index.isValid() && myArgTable->isSeparatorMarked(index.row()))
    size.rheight() += OvQArgTable::SEPARATOR_MARK_HEIGHT;
  return size;
}
