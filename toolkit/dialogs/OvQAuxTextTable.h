#ifndef OVQAUXTEXTTABLE_H
#define OVQAUXTEXTTABLE_H

#include "OvQTable.h"

#include <QPointer>

class OvQDataVisibleEventFilter;
class OvQRobotAuxTextData;
class QObject;

/// Shows a range of a robot's auxiliary text items (a label and a value
/// each, as the robot server defines them) as a read-only table of two
/// columns without headers: row r shows item first + r. Its columns and its
/// minimum width follow the texts; a value longer than 50 characters makes
/// its column 400 pixels wide, and no column grows beyond that.
///
/// The owner hands it the data and then chooses the range:
///   table->setTextData(toolkit->getAuxTextData());
///   table->setTextRange(0, 3); // items 0 to 3; -1 for "from the first" / "up to the last"
/// The range shown never passes the data's last item, so no label or value
/// of a missing item is read. While the table is hidden it is not connected
/// to the data's dataChanged(), so that the robot's producer may pause;
/// shown again, it catches up. New labels arrive through
/// handleLabelsChanged(), connected by handleInitialized() (which the owner
/// calls or connects) or loaded by another setTextRange().
///
/// Labels and values come from the server and are shown as plain text, in
/// the cells and in their tool tips. The data's mutex is taken while it is
/// held (setTextRange() keeps it locked while the handlers lock it again); it
/// is recursive. GUI thread only; the data is not owned.
class OvQAuxTextTable : public OvQTable
{
  Q_OBJECT

public:
  /// Widest a column becomes, and the width of one holding a long text.
  static constexpr int MAX_COLUMN_WIDTH = 400;
  /// A text longer than this makes its column MAX_COLUMN_WIDTH wide.
  static constexpr int LONG_TEXT_LENGTH = 50;

  explicit OvQAuxTextTable(QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQAuxTextTable() override;

  /// Follows the auxiliary text data (null for none, which empties the
  /// table); the same data again changes nothing. Loads nothing by itself:
  /// setTextRange() does.
  virtual void setTextData(QObject *textData);
  /// Chooses the items shown (-1: from the first, up to the last) and loads
  /// their labels and values; textEnd before textStart is refused with an
  /// assertion line and keeps the previous range.
  virtual void setTextRange(int textStart, int textEnd);
  virtual int textStart() const;
  virtual int textEnd() const;

  /// Fits the columns and makes the table at least as wide as they are.
  virtual void adjustWidth();
  virtual void removeAllRows();
  /// Fits every column to its texts, never narrower than it was, at most
  /// MAX_COLUMN_WIDTH; the sum of the column widths (0 without data).
  virtual int adjustColumns();
  /// Hides the viewport and stops repainting while rows are rebuilt.
  virtual void beginUpdate();
  virtual void endUpdate();

  /// MAX_COLUMN_WIDTH when a text of the column is longer than
  /// LONG_TEXT_LENGTH, else the width of its widest text.
  virtual void adjustColumn(int column);

  /// The data followed; null when none.
  OvQRobotAuxTextData *textData() const;

public slots:
  /// Follows the data's labelsChanged() and dataChanged() and loads both.
  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleLabelsChanged();
  /// Empties the table and forgets the data.
  virtual void handleDataDestroyed();

protected:
  /// The items shown: first and last index; last < first when none.
  void shownRange(int *first, int *last);
  /// A read-only cell showing the server's text as plain text.
  QTableWidgetItem *makeCell(const QString &text) const;
  void setCellText(int row, int column, const QString &text);
  /// The row count, under the name the assertion lines use.
  int numRows() const { return rowCount(); }

  QPointer<OvQRobotAuxTextData> myTextDataPtr;
  /// Made with the first data; a child of the table.
  OvQDataVisibleEventFilter *myVisibleFilter;
  int myTextStart;
  int myTextEnd;
};

#endif // OVQAUXTEXTTABLE_H
