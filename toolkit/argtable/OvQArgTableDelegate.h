#ifndef OVQARGTABLEDELEGATE_H
#define OVQARGTABLEDELEGATE_H

#include "OvQTableItemDelegate.h"

class OvQArgTable;

/// The delegate of an argument table. On top of the toolkit table's
/// delegate it draws the separator line of a marked row (the row is
/// OvQArgTable::SEPARATOR_MARK_HEIGHT pixels taller, its content and editor
/// moved down by as much, the line across each cell in the style's grid
/// colour), centres the priority icon in its column, and makes editors only
/// for the Value cells of shown rows while the table is editable.
class OvQArgTableDelegate : public OvQTableItemDelegate
{
  Q_OBJECT

public:
  explicit OvQArgTableDelegate(OvQArgTable *table);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  /// The cell's rectangle without the band above a marked row's content.
  QRect contentRect(const QRect &cellRect, int row) const;
  /// The colour of the separator line.
  QColor separatorColor(const QStyleOptionViewItem &option) const;

private:
  void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

  OvQArgTable *myArgTable; // the owner of this delegate
};

#endif // OVQARGTABLEDELEGATE_H
