#ifndef OVQLISTBOXITEMDELEGATE_H
#define OVQLISTBOXITEMDELEGATE_H

#include <QStyledItemDelegate>

class QListWidget;

/// Sizes and paints the toolkit's list box items (OvQListBoxText,
/// OvQListBoxPixmap and its subclasses) through their own height, width and
/// paint; other items get the standard look. The list widget is not owned.
class OvQListBoxItemDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  explicit OvQListBoxItemDelegate(QListWidget *listBox);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  QListWidget *myListBox;
};

#endif // OVQLISTBOXITEMDELEGATE_H
