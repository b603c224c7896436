#ifndef OVQTABLE_H
#define OVQTABLE_H

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableWidget>

class QKeyEvent;
class QResizeEvent;

/// The table the toolkit's editable tables derive from. While a cell is
/// edited, Home, End, Left, Right, Page Up and Page Down belong to the
/// editor (unless Control alone is held); Return confirms the edit and moves
/// down to the next visible row; a sort keeps the selection on the same data
/// rows; a resize keeps a visible current cell in view; gotFocus() and
/// lostFocus() follow the keyboard focus of the table and its own editors
/// together, so moving between them emits nothing. Tab and Shift+Tab move
/// from cell to cell only in a table whose cells are edited (one with edit
/// triggers, not read-only); one that is only read or chosen from passes the
/// focus on to the next widget, as any widget does.
///
/// Cells that hold an OvQTableEditItem get their editors from the item
/// (through OvQTableItemDelegate): an item of edit type WhenCurrent is edited
/// as soon as its cell becomes current, one of type Always keeps its editor
/// in the cell as a cell widget. GUI thread only.
class OvQTable : public QTableWidget
{
  Q_OBJECT

public:
  explicit OvQTable(QWidget *parent = nullptr, const char *name = nullptr);
  OvQTable(int numRows, int numCols, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQTable() override;

  bool eventFilter(QObject *watched, QEvent *event) override;

  /// Sets the item and fits the row's height to it; an edit item of type
  /// Always gets its editor as the cell widget.
  void setItem(int row, int column, QTableWidgetItem *item);

  /// Sorts whole rows by the column; the rows selected before are selected
  /// again at their new positions.
  virtual void sortColumn(int column, bool ascending = true, bool wholeRows = true);
  virtual void setCellWidget(int row, int column, QWidget *widget);
  virtual QWidget *cellWidget(int row, int column) const;
  virtual void clearCellWidget(int row, int column);
  /// Exchanges two rows (and their header items when asked); a selected row
  /// takes its selection along while a sort runs.
  virtual void swapRows(int row1, int row2, bool swapHeader = false);

  virtual int getSortColumn() const;
  virtual bool isSortAscending() const;
  /// Emits valueChanged(int,int) for the cell, for items that report a change.
  virtual void emitValueChanged(int row, int column);

  /// The table's read-only flag: no cell is edited while it is set.
  virtual void setReadOnly(bool isReadOnly);
  virtual bool isReadOnly() const;

  /// True while an editor is open.
  bool isEditing() const;

public slots:
  /// Emits valueChanged(int,int) for the cell being edited (the current cell).
  virtual void doValueChanged();
  /// Moves to the next visible row of the current column; past the last row
  /// to the first row of the next column.
  virtual void activateNextCell();

signals:
  void gotFocus();
  void lostFocus();
  void valueChanged(int row, int column);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

  bool focusNextPrevChild(bool next) override;

  /// A key that belongs to the cell's editor while a cell is edited.
  virtual bool isEditorKey(const QKeyEvent *event) const;
  /// Whether Tab and Shift+Tab move from cell to cell: only while cells are
  /// edited from the keyboard or the mouse.
  bool isTabMovingBetweenCells() const;

private:
  void init();
  void handleFocusChange(bool isIn);
  void standardNextCell();

  bool myHasFocus;
  int mySortColumn;
  bool mySortAscending;
  QList<int> mySelectedRows;
  bool myIsReadOnly;
  QPointer<QWidget> myReturnEditor; // the editor in which Return was pressed
  QAbstractItemView::EditTriggers myEditTriggers;

  friend class OvQTableItemDelegate;
};

#endif // OVQTABLE_H
