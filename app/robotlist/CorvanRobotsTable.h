#ifndef CORVANROBOTSTABLE_H
#define CORVANROBOTSTABLE_H

#include "OvQHasModifiableRobotId.h"
#include "OvQTable.h"

#include <QList>
#include <QString>

/// A compact table of the connected robots, one row each, sorted by name;
/// clicking a row makes its robot the current robot.
///
/// Rows come from the initialized robots at construction and from every
/// robot that connects afterwards; a row goes only when its robot's toolkit
/// shuts down (a dropped connection keeps its row). When the current robot's
/// toolkit shuts down, the nearest connected robot at or above its row
/// becomes current (the robot that moved into the row, or the one above when
/// the last row went); with none left, or when the current robot had no row,
/// no robot is current. Any other robot's shutdown only takes its row away.
///
/// Column 0 holds the robot id as a decimal text and is hidden; column 1
/// shows the name. The current-cell changes the table causes itself while
/// it adds or removes rows are not taken as the user's choice.
///
///   CorvanRobotsTable *table = new CorvanRobotsTable(parent, "robotsTable");
///   table->setColumnShown(CorvanRobotsTable::COLUMN_ID, true); // show the ids
///
/// GUI thread only; the environment's signals arrive there.
class CorvanRobotsTable : public OvQTable, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum Column
  {
    COLUMN_ID = 0,
    COLUMN_NAME = 1,
    COLUMN_COUNT = 2
  };

  explicit CorvanRobotsTable(QWidget *parent = nullptr, const char *name = nullptr);
  ~CorvanRobotsTable() override;

  int robotId() const override;
  /// Fits each shown column to its contents plus 10 pixels, at most 200;
  /// hidden columns get width 0.
  virtual void adjustColumnWidths();
  /// Shows or hides a column, then refits the widths.
  virtual void setColumnShown(int column, bool isShown);

  /// The row of the robot, or -1.
  int findRow(int robotId) const;
  /// The robot id of the row; 0 for a row out of range or a cell that holds
  /// no whole number.
  int robotIdAt(int row) const;
  /// Appends a row for the robot and sorts the rows by name; a robot without
  /// a toolkit gets no row.
  void addRobot(int robotId);

public slots:
  /// Only stores the id: no row is selected for it.
  void setRobotId(int robotId) override;
  /// A cell of the name column became current: its robot becomes the
  /// current robot, unless the table itself is moving rows.
  virtual void handleCurrentChanged(int row, int column);
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);

protected:
  /// A table without a current cell makes one current when it takes the
  /// focus; that is the table's doing, not the operator's choice.
  void focusInEvent(QFocusEvent *event) override;

  int myRobotId;
  QList<int> myHiddenColumns;
  // True while the table adds or removes rows itself.
  bool myIsUpdating;
  /// Set while the program, not the operator, selects a row.
  bool myIsProgramChoosing = false;
};

#endif // CORVANROBOTSTABLE_H
