#ifndef OVQARGTABLE_H
#define OVQARGTABLE_H

#include "OvConfigArg.h"
#include "OvQHasModifiableRobotId.h"
#include "OvQTable.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <list>

class OvQTableEditItem;
class QEvent;
class QShowEvent;

/// A table of typed parameters (OvConfigArg): one row a parameter with its
/// priority icon, name, editable value and bounds, and hidden columns that
/// keep its section, priority and type texts (OvQArgDisplay), description,
/// default and two marks. The owner fills it, filters it by section and
/// priority and reads edited values back:
///   table->beginUpdate();
///   table->removeAllRows();
///   table->addArgs(section->getParams(), sectionName, defaultParams); // per section
///   table->endUpdate();
///   table->filterRows(priority, sectionName, true);
///   table->adjustColumns();
///   ...
///   if (table->isRowModified(row))
///     table->readValue(row, param->getType(), param, true); // false: refused, message shown
/// Before it changes the section or priority the owner asks
/// checkCurrentValue() and keeps its old choice when that is false.
///
/// Rows keep the order they were added in; the table never sorts them. A
/// run of separator parameters becomes one line drawn above the next shown
/// row (which is SEPARATOR_MARK_HEIGHT pixels taller); a separator's own row
/// is never shown. The Value column is the only one that can be edited; each
/// typed row's Value cell is a toolkit cell editor (OvQTableEditItem) chosen
/// by the parameter's type and display hint ("Color", "Choices:",
/// "RobotFile", "MapItem", "Macro"). A value is validated when the cursor
/// leaves its row; a refused one is reported in a warning box, after which
/// the cursor is sent back to it through a posted emit-signal event.
///
/// Names, descriptions, sections and choices usually come from a robot
/// server: cells and message boxes show them as plain text.
///
/// The operations are virtual so that owners (the camera parameter table)
/// can override them; the source is split by concern: OvQArgTable.cpp
/// (construction, filtering, cursor and selection, state),
/// OvQArgTableRows.cpp (rows, cell editors, defaults, writing values) and
/// OvQArgTableRead.cpp (reading values back with their messages). GUI
/// thread only.
class OvQArgTable : public OvQTable, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum Column
  {
    SECTION_COLUMN = 0,       ///< hidden: the section name given with the row
    PRIORITY_COLUMN = 1,      ///< hidden: the priority text
    PRIORITY_ICON_COLUMN = 2, ///< the priority icon
    NAME_COLUMN = 3,          ///< "Parameter"
    VALUE_COLUMN = 4,         ///< "Value", the only editable column
    MIN_COLUMN = 5,           ///< lower bound text, empty when unbounded
    MAX_COLUMN = 6,           ///< upper bound text, empty when unbounded
    TYPE_COLUMN = 7,          ///< hidden: the type text
    DESCRIPTION_COLUMN = 8,   ///< hidden
    MODIFIED_COLUMN = 9,      ///< hidden: "true" once edited, null otherwise
    DEFAULT_COLUMN = 10,      ///< hidden: the default value
    SEPARATOR_COLUMN = 11,    ///< hidden: "1" when a separator line is drawn above the row, else null
    COLUMN_COUNT = 12
  };

  /// The signal id of the emit-signal event that puts the cursor back on a
  /// refused value: parameters row and column (-1 for a missing one).
  static constexpr int EMIT_SET_CURRENT_CELL = 54397;
  /// How much taller a row with the separator line is.
  static constexpr int SEPARATOR_MARK_HEIGHT = 13;
  /// The separator line: its distance from the row's top and its thickness.
  static constexpr int SEPARATOR_LINE_TOP = 10;
  static constexpr int SEPARATOR_LINE_HEIGHT = 3;
  /// The plain row height when none can be learned from the table.
  static constexpr int DEFAULT_ROW_HEIGHT = 20;
  /// No column is made wider than this by adjustColumns().
  static constexpr int MAX_COLUMN_WIDTH = 200;
  /// The data role of a Min or Max cell that keeps the parameter's exact
  /// double bound behind its 6-digit text.
  static constexpr int EXACT_BOUND_ROLE = Qt::UserRole + 1;

  explicit OvQArgTable(QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQArgTable() override;

  // --- Robot ---
  int robotId() const override;
  /// The robot whose files a robot-file cell browses: the remote robot id
  /// when one is set, else the table's robot.
  virtual int remoteRobotId() const;

  // --- Rows and columns ---
  /// The first row whose Parameter cell is the name and, unless the section
  /// name is null, whose section cell is the section name; -1 for none.
  virtual int findRow(const QString &paramName, const QString &sectionName);
  /// Fits each shown column to its contents (plus a margin; the icon
  /// column to the icon), at most MAX_COLUMN_WIDTH; returns the sum of the
  /// shown columns' widths. Hidden columns read as width 0.
  virtual int adjustColumns();
  virtual void setColumnVisible(int column, bool visible);
  /// Between these two the table is hidden, not repainted and read-only,
  /// and cursor moves are not validated.
  virtual void beginUpdate();
  virtual void endUpdate();
  virtual void removeAllRows();
  /// Appends one row a parameter of the list (none for a missing or empty
  /// list). Each default is the parameter of the same name in the default
  /// list, when that list is given and not empty.
  virtual void addArgs(std::list<OvConfigArg> *argList, const QString &sectionName,
                       std::list<OvConfigArg> *defaultArgList = nullptr);
  /// Fills one row from the parameter (copies of its texts and value); the
  /// row count grows to reach the row. A default of type 7 (string holder)
  /// gives its text as the Default cell; any other default must have the
  /// parameter's type, else the row is not filled.
  virtual void addRow(int row, OvConfigArg *arg, const QString &sectionName, OvConfigArg *defaultArg = nullptr);
  /// Shows the rows of the section (every section for a null name) whose
  /// priority is at most the given one, marks the rows that follow
  /// separators, and makes the first shown row current.
  virtual void filterRows(int priority, const QString &sectionName, bool isRepaint);
  /// Selects the row and makes its Value cell current (its Parameter cell
  /// when the table is not editable); rows out of range are ignored.
  virtual void makeRowCurrent(int row);
  /// Sets the Default cells of rows already added: from the parameters of
  /// the same names in the default list (int, double and bool rows), or
  /// clears them when there is no default list.
  virtual void setDefaultArgs(std::list<OvConfigArg> *argList, const QString &sectionName,
                              std::list<OvConfigArg> *defaultArgList);

  // --- Values ---
  /// Validates the value of the row last announced by argSelected(), with
  /// the warning box on failure.
  virtual bool checkCurrentValue();
  virtual bool checkValue(int row);
  /// Reads a row's value back by the type: takes an open editor's content,
  /// puts the default into an empty Value cell, checks the text and, with a
  /// parameter, stores it there. False, with the message shown when asked,
  /// when the text is not valid or the parameter refuses it.
  virtual bool readValue(int row, int type, OvConfigArg *arg, bool isShowingError);
  /// Writes the parameter's current value into its row of the section;
  /// false when there is no such row or the type has no value.
  virtual bool updateValue(OvConfigArg *param, const QString &sectionName);

public slots:
  void setRobotId(int robotId) override;
  virtual void setRemoteRobotId(int robotId);
  /// False clears every row's modified mark and every Value cell's own
  /// flag; modificationChanged(bool) follows a change.
  virtual void setModified(bool isModified);
  virtual void setEditable(bool isEditable);
  /// Whether a Basic text parameter may be left empty (false: it may).
  virtual void setRequireImportantStrings(bool isRequired);
  virtual void handleCurrentChanged(int row, int column);
  /// Records an edit of the cell (row -1: the current row's Value cell when
  /// its editor is always open): the row is marked modified, and so is the
  /// table.
  virtual void handleValueChanged(int row, int column);
  virtual void handleGotFocus();
  virtual void handleLostFocus();
  /// The first parameter of the list with exactly that name, or null.
  virtual OvConfigArg *findParam(const char *name, std::list<OvConfigArg> *inList);

public:
  /// Announces the current row with argSelected(), or argSelectionCleared()
  /// when no row is shown, when it differs from the one announced last.
  virtual void updateSelection();

  // --- Cell editors (owned by the table once set into a cell) ---
  virtual OvQTableEditItem *createIntItem(OvConfigArg *arg);
  virtual OvQTableEditItem *createDoubleItem(OvConfigArg *arg);
  virtual OvQTableEditItem *createStringItem(OvConfigArg *arg);
  virtual OvQTableEditItem *createBoolItem(OvConfigArg *arg);

  // --- Readers: each returns true when errorText is still null afterwards;
  // the caller passes a null text. ---
  virtual bool readIntValue(int row, OvConfigArg *arg, QString *errorText);
  virtual bool readDoubleValue(int row, OvConfigArg *arg, QString *errorText);
  virtual bool readStringValue(int row, OvConfigArg *arg, QString *errorText);
  virtual bool readBoolValue(int row, OvConfigArg *arg, QString *errorText);

  // --- Row texts ---
  /// The row's type number (0 for a row without a type text).
  int rowType(int row) const;
  /// The row's priority number (4 when its text is no priority text).
  int rowPriority(int row) const;
  /// The Parameter cell; empty out of range.
  QString rowText(int row) const;
  /// The section cell; empty out of range.
  QString rowSection(int row) const;
  bool isRowModified(int row) const;
  /// Whether a separator line is drawn above the row.
  bool isSeparatorMarked(int row) const;
  /// The text of a cell; null for a cell without an item.
  QString cellText(int row, int column) const;
  /// Whether the cell gets an editor: the Value cell of a shown row, with
  /// an enabled item, while the table is editable.
  bool isCellEditable(int row, int column) const;

  bool isEditable() const;
  bool isModified() const;
  bool getRequireImportantStrings() const;
  /// True while the table is being filled (between beginUpdate() and
  /// endUpdate(), and while removeAllRows() runs).
  bool isUpdating() const;
  /// The priority limit of the last filtering, and the rows it showed.
  int maxPriority() const;
  int visibleRowCount() const;
  /// The row last announced by argSelected(); -1 after argSelectionCleared().
  int selectedRow() const;
  /// The icon shown for a priority (0 to 4); null for any other.
  QPixmap priorityPixmap(int priority) const;

  QSize sizeHint() const override;

signals:
  void modificationChanged(bool isModified);
  void argSelected(const QString &name, const QString &description, const QString &type,
                   const QString &priority, const QString &section);
  void argSelectionCleared();

protected:
  void customEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

  /// Sets a cell's text, making a plain read-only item when the cell has
  /// none; a null text removes the cell's item.
  void setCellText(int row, int column, const QString &text);
  /// Puts an item into a cell (replacing and deleting the one there); an
  /// edit item whose editor is always open gets it as the cell widget.
  void putItem(int row, int column, QTableWidgetItem *item);
  /// Shows the warning box of a refused value and posts the cursor's return
  /// to the row's Value cell.
  virtual void showValueError(int row, const QString &errorText);

  int myRobotId;
  int myRemoteRobotId;
  QList<int> myHiddenColumns;
  bool myIsEditable;
  bool myIsRequireImportantStrings;
  bool myIsModified;
  bool myIsUpdating;
  int myVisibleRowCount;
  int myCurrentRow;
  int myMaxPriority;
  QPixmap myPriorityPixmaps[5];
  int myRowHeight;

private:
  /// One bound of a row for the readers: from the parameter when one is
  /// given, else from the row's exact bound or its text.
  struct Bound
  {
    bool isSet = false;   ///< a bound to check against
    bool isShown = false; ///< a bound the messages name (its text may not be a number)
    double value = 0;
    QString text; ///< as the messages show it
  };
  /// isLogging: a bound text that is no number is reported.
  Bound readBound(int row, int column, OvConfigArg *arg, bool isInt, const QString &name, bool isLogging);
  /// The common checks of the number readers after the text converted.
  bool checkBounds(int row, double value, OvConfigArg *arg, bool isInt, const QString &name, QString *errorText);
  /// Marks or unmarks the row and fits its height.
  void setSeparatorMark(int row, bool isMarked);
  /// The next row from the row in the direction (+1 or -1) that is neither
  /// hidden nor a separator; -1 for none.
  int findCursorRow(int row, int step) const;
};

#endif // OVQARGTABLE_H
