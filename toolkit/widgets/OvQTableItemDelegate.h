#ifndef OVQTABLEITEMDELEGATE_H
#define OVQTABLEITEMDELEGATE_H

#include <QStyledItemDelegate>

class OvQTable;
class OvQTableEditItem;

/// The delegate of every OvQTable: a cell that holds an OvQTableEditItem is
/// edited with the editor the item makes, and the item takes the editor's
/// content back when editing ends; its shown text and painting are the
/// item's. Other cells are edited as the styled delegate does.
class OvQTableItemDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  explicit OvQTableItemDelegate(OvQTable *table);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  /// The edit item of the cell, or null.
  OvQTableEditItem *editItem(const QModelIndex &index) const;

protected:
  /// Notes Return in an editor, so the table moves on once the edit ends.
  bool eventFilter(QObject *object, QEvent *event) override;
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  OvQTable *myTable; // the owner of this delegate
};

#endif // OVQTABLEITEMDELEGATE_H
