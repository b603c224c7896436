#ifndef OVQTASKITEM_H
#define OVQTASKITEM_H

#include "OvQHasTaskDepth.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidgetItem>

class OvQTaskData;
class OvQTaskListView;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

/// The row of one task in the task list view (OvQTaskListView); this class
/// itself stands for a task without task lists, its subclasses for macros,
/// goal tasks and coordinate tasks.
///
/// The row's text follows the task: its displayName(), or its name with the
/// parameter values when the row shows parameters (a plain task under a
/// parent, a goal's own row). The task is not owned and is held by a guarded
/// pointer: a task deleted while its row lives reads as null, and the row
/// keeps its last text. A top-level row of an editable view whose task is
/// renamable carries the in-place rename: startRename() opens the rename
/// box, okRename() and cancelRename() close it through the view's hooks.
///
/// The view paints the row through paintCell(): bold while an open top-level
/// row has lists, grey when the row is not available, its task inactive or
/// deeper than the view's depth limit, struck through in red when the task's
/// target is missing.
class OvQTaskItem : public QObject, public QTreeWidgetItem, public OvQHasTaskDepth
{
  Q_OBJECT

public:
  /// A top-level row of the view, after the last one (see
  /// OvQTaskListView::placeTopItem()).
  OvQTaskItem(OvQTaskListView *view, OvQTaskData *task, bool showParams);
  /// A row under parent, after its last child.
  OvQTaskItem(QTreeWidgetItem *parent, OvQTaskData *task, bool showParams);
  /// Tells the view, which forgets the row.
  ~OvQTaskItem() override;

  OvQTaskItem(const OvQTaskItem &) = delete;
  OvQTaskItem &operator=(const OvQTaskItem &) = delete;

  /// The row's task; null once the task was deleted.
  virtual OvQTaskData *task() const;
  virtual int rtti() const;
  /// The offset at top level; one more than a parent that has a task depth;
  /// the tree depth plus the offset under any other parent.
  int taskDepth() const override;
  /// Negative offsets count as 0.
  virtual void setDepthOffset(int offset);
  int depthOffset() const;
  /// Repaints the row when the value changes.
  virtual void setAvailable(bool available);
  bool isAvailable() const;
  /// Makes the child rows; nothing for a plain task.
  virtual void fillChildren();
  /// Sorts the children unless the task's first list is ordered.
  virtual void sortChildItems(int column, bool ascending);
  virtual void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
  /// Refused while the view is renaming; tells the view otherwise.
  virtual void setSelected(bool on);
  /// Opens the rename box of the column when the row allows renaming.
  virtual void startRename(int column);
  virtual bool isRenaming() const;
  virtual QTreeWidgetItem *childAt(int index) const;
  /// Below 0, 0 or above 0 as this row sorts before, with or after the
  /// other among siblings.
  virtual int compare(QTreeWidgetItem *other, int column, bool ascending) const;
  /// Writes the task's text into column 0 when it differs; true when it did.
  virtual bool updateText();
  virtual void cancelRename(int column);
  virtual void okRename(int column);
  /// Tells the view and removes the child.
  virtual void takeItem(QTreeWidgetItem *item);
  virtual OvQTaskListView *taskListView() const;
  /// The row is in a view that shows a list.
  virtual bool checkTask() const;
  /// Opens or closes the row; items with lists fill them first.
  virtual void setOpen(bool on);

  bool operator<(const QTreeWidgetItem &other) const override;
  /// The depth in the tree widget: 0 at top level.
  int depth() const;
  /// The parent row; null at top level.
  QTreeWidgetItem *parentItem() const;
  bool showsParams() const;
  /// Called by the view when this row's rename box has opened.
  void renameStarted();

public slots:
  virtual void handleTaskNameChanged(const QString &name);
  virtual void handleTaskParamsChanged();

protected:
  /// For subclasses: the item type is their class number.
  OvQTaskItem(OvQTaskListView *view, OvQTaskData *task, bool showParams, int type);
  OvQTaskItem(QTreeWidgetItem *parent, OvQTaskData *task, bool showParams, int type);

  /// The steps both constructors share, before the row joins its parent.
  void init();
  /// The view a row made under parent belongs to: the parent's view, also
  /// while the parent is not in the view yet.
  static OvQTaskListView *viewOf(QTreeWidgetItem *parent);
  /// The text the row shows for its task.
  QString taskText() const;
  /// Whether the macro keeps its list order among sorted rows (the map's
  /// special macros): true for a macro, or a reference to one, that is not
  /// sortable.
  static bool isKeptInListOrder(OvQTaskData *task);

  QPointer<OvQTaskData> myTask;
  mutable QPointer<OvQTaskListView> myTaskListView;
  bool myShowParams;
  int myDepthOffset;
  bool myIsAvailable;
  bool myIsRenaming;
  bool myIsAcceptingRename;
  bool myIsOpening;
};

#endif // OVQTASKITEM_H
