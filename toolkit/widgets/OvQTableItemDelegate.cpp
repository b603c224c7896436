/*
 * Passes the view's requests for editing, painting and size on to the cell's edit item, and to the
 * styled delegate for other cells. An edit runs from createEditor through setModelData, where the
 * item takes the content, to destroyEditor. Return in an edit item's line edit takes a path of its
 * own, which commits without asking the validator.
 */
#include "OvQTableItemDelegate.h"

#include "OvQTable.h"
#include "OvQTableEditItem.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>

OvQTableItemDelegate::OvQTableItemDelegate(OvQTable *table)
  : QStyledItemDelegate(table), myTable(table)
{
}

OvQTableEditItem *OvQTableItemDelegate::editItem(const QModelIndex &index) const
{
  if (!index.isValid())
    return nullptr;
  // An empty cell and a plain QTableWidgetItem both give null, which the callers take as a cell
  // for the styled delegate.
  return dynamic_cast<OvQTableEditItem *>(myTable->item(index.row(), index.column()));
}

QWidget *OvQTableItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
  OvQTableEditItem *item = editItem(index);
  QWidget *editor = nullptr;
  if (item == nullptr) {
    editor = QStyledItemDelegate::createEditor(parent, option, index);
  } else {
    if (item->editType() == OvQTableEditItem::Never)
      return nullptr;
    editor = item->createEditor();
    if (editor == nullptr)
      editor = QStyledItemDelegate::createEditor(parent, option, index);
  }
  if (editor != nullptr) {
    // The table follows its editors' focus and navigation keys.
    editor->installEventFilter(myTable);
    // The search goes through all levels, so a widget deep inside a compound editor is followed
    // too. When an item hands over the same editor again, Qt still keeps one filter per widget.
    const QList<QWidget *> children = editor->findChildren<QWidget *>();
    for (QWidget *child : children)
      child->installEventFilter(myTable);
  }
  return editor;
}

void OvQTableItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  // An edit item fills its editor when it makes it.
  if (editItem(index) == nullptr)
    QStyledItemDelegate::setEditorData(editor, index);
}

void OvQTableItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const
{
  OvQTableEditItem *item = editItem(index);
  if (item == nullptr)
    QStyledItemDelegate::setModelData(editor, model, index);
  else
    item->setContentFromEditor(editor);
}

void OvQTableItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
  // Qt deletes the editor from the event loop; after that the items' guarded pointers are null and
  // they answer from their text.
  QStyledItemDelegate::destroyEditor(editor, index);
}

bool OvQTableItemDelegate::eventFilter(QObject *object, QEvent *event)
{
  if (event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      QWidget *widget = qobject_cast<QWidget *>(object);
      myTable->myReturnEditor = widget;
      // An edit item's line edit ends its edit with whatever it holds: its
      // validator only limits the typing (an int cell with a range takes a
      // number below the range), as the items' contract says.
      if (qobject_cast<QLineEdit *>(widget) != nullptr && editItem(myTable->currentIndex()) != nullptr) {
        // The edit ends from the event loop, after the line edit has handled the key itself. The
        // editor may be gone by then, hence the guarded pointer.
        QPointer<QWidget> editor = widget;
        QMetaObject::invokeMethod(
          this,
          [this, editor] {
            if (!editor.isNull()) {
              // Commit comes first, because closing leads to the editor's destruction and the item
              // must have its value by then.
              emit commitData(editor);
              emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            }
          },
          Qt::QueuedConnection);
        return false;
      }
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void OvQTableItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
  QStyledItemDelegate::initStyleOption(option, index);
  OvQTableEditItem *item = editItem(index);
  // The styled delegate's painting and size hint both use this text, so a double cell made from
  // 1234567 is drawn and measured as "1.23457e+06" while its own text stays exact.
  if (item != nullptr)
    option->text = item->displayText();
}

void OvQTableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
  OvQTableEditItem *item = editItem(index);
  if (item != nullptr) {
    bool isSelected = option.state & QStyle::State_Selected;
    painter->save();
    painter->translate(option.rect.topLeft());
    bool isPainted = item->paint(painter, option.palette, QRect(QPoint(0, 0), option.rect.size()), isSelected);
    // The move is undone before falling back, as the styled delegate paints at option.rect. A cell
    // at (200, 40) would otherwise appear at (400, 80).
    painter->restore();
    if (isPainted)
      return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

QSize OvQTableItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  OvQTableEditItem *item = editItem(index);
  return item != nullptr ? item->sizeHint(size) : size;
}
