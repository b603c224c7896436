#ifndef OVQTABLEEDITITEM_H
#define OVQTABLEEDITITEM_H

#include <QPointer>
#include <QString>
#include <QTableWidgetItem>

class OvQTable;
class QPainter;
class QPalette;

/// The base of the toolkit's editable table cells. The item keeps its value
/// as the cell text; when the table asks for an editor it builds one in the
/// table's viewport from that text, takes the editor's content back when
/// editing ends, and remembers whether the value changed until the table's
/// owner clears the mark after saving. References to editors are guarded:
/// once the table destroyed an editor, the item answers from its text.
class OvQTableEditItem : public QTableWidgetItem
{
public:
  /// Never: not edited; OnTyping: edited when the user types; WhenCurrent:
  /// edited as soon as the cell becomes current; Always: the editor stays in
  /// the cell.
  enum EditType
  {
    Never,
    OnTyping,
    WhenCurrent,
    Always
  };

  OvQTableEditItem(QTableWidget *table, EditType editType);
  OvQTableEditItem(QTableWidget *table, EditType editType, const QString &text);
  ~OvQTableEditItem() override;

  EditType editType() const;
  /// The table given at construction, or the one the item was put in.
  QTableWidget *table() const;

  /// Makes the cell's editor in the table's viewport, or null for none.
  virtual QWidget *createEditor();
  /// Takes the editor's content back into the cell text.
  virtual void setContentFromEditor(QWidget *widget);

  /// The editor's current value text while the editor exists, else the text.
  virtual QString getEditorText() const = 0;
  virtual bool isModified();
  /// Setting the mark is ignored while the table is read-only; clearing it
  /// always works.
  virtual void setModified(bool isModified);
  /// The item's table when it is an OvQTable, else null.
  virtual OvQTable *getTable() const;
  /// Equal texts; a null text and an empty one are equal too.
  virtual bool isSameValue(const QString &text1, const QString &text2) const;

  /// The text the cell shows (the text itself unless a member formats it).
  virtual QString displayText() const;
  /// Paints the cell itself and answers true, or answers false to leave the
  /// painting to the table.
  virtual bool paint(QPainter *painter, const QPalette &palette, const QRect &rect, bool isSelected);
  /// The cell's size from the size the table computed.
  virtual QSize sizeHint(const QSize &tableSize) const;

protected:
  /// The common end of an edit: marks the item modified when the editor's
  /// value differs from the text, then takes the value as the text.
  void takeEditorValue(const QString &value);
  /// The viewport editors are made in, or null without a table.
  QWidget *viewport() const;
  /// Connects an editor's change signal to the table's doValueChanged().
  template <typename Sender, typename Signal>
  void connectToTable(Sender *editor, Signal signal);

  bool myIsModified;

private:
  QPointer<QTableWidget> myTable;
  EditType myEditType;
};

#include "OvQTable.h"

template <typename Sender, typename Signal>
void OvQTableEditItem::connectToTable(Sender *editor, Signal signal)
{
  OvQTable *ovTable = getTable();
  if (ovTable != nullptr && editor != nullptr)
    QObject::connect(editor, signal, ovTable, &OvQTable::doValueChanged);
}

#endif // OVQTABLEEDITITEM_H
