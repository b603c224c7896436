#ifndef OVQTASKLISTVIEW_H
#define OVQTASKLISTVIEW_H

#include <QAbstractItemDelegate>
#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

class OvQTaskData;
class OvQTaskItem;
class OvQTaskListData;
class QEvent;
class QItemSelection;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QValidator;

/// The tree of one task list: the tasks of a route, a macro or any other
/// task list, one top-level item a task, the item's class following the kind
/// of task (OvQGoalTaskItem, OvQMacroTaskItem, OvQCoordTaskItem, plain
/// OvQTaskItem). Goal, macro and coordinate items open into the tasks of
/// their own lists, so that the whole nesting of a route (its goals, the
/// tasks before and after each goal, the tasks inside macros) is browsed in
/// one tree:
///
///   OvQTaskListView view(mapData, parent);
///   view.setDepthLimit(1);
///   view.setDefaultItemFlags(OvQTaskListView::OPEN_CHILDREN | OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS);
///   view.setTaskListData(route->taskList(0));   // fills; follows additions and removals
///   connect(&view, qOverload<>(&OvQTaskListView::selectionChanged), ...);
///
/// The view changes no task data and owns neither tasks nor lists: the list
/// shown is held by a guarded pointer, so a list deleted while shown reads as
/// null (its items stay until the next clear()), and every item holds its
/// task the same way. The items belong to the tree widget; myTopItems only
/// points at the top-level task items and forgets an item when it dies.
///
/// Goal and coordinate items fill their rows when first opened; a macro item
/// is filled when it is made, only while its tree depth is below
/// MAX_MACRO_FILL_DEPTH. Items deeper than the depth limit, items the task
/// filter rejects and tasks that are inactive are painted grey; tasks whose
/// target is missing are struck through in red. Selection changes are told
/// once per pass of the event loop through selectionChanged(). On an
/// editable view, top-level tasks that allow it are renamed in place; the
/// rename box refuses '#', ';', '%' and '"', the characters a map info line
/// cannot carry in a name. A confirmed rename, a switched goal task list and
/// the acceptance of a new name go to virtual hooks that do nothing (or
/// accept) here: subclasses act on them and change the data.
///
/// Task and list texts come from a map or a robot server and are shown as
/// plain text. GUI thread only: the handlers assume that the lists are
/// changed on the GUI thread, as the map's lists are.
class OvQTaskListView : public QTreeWidget
{
  Q_OBJECT

public:
  /// Class numbers of the items, returned by their rtti() and used as their
  /// tree widget item type.
  enum ItemClass
  {
    TASK_ITEM = 3450,
    GOAL_TASK_ITEM = 3451,
    MACRO_TASK_ITEM = 3452,
    COORD_TASK_ITEM = 3541,
    GOAL_TASK_LIST_ITEM = 3470,
    COORD_TASK_LIST_ITEM = 3542
  };

  /// Whether an item of this class is an OvQTaskItem (a task of any kind,
  /// not a list of them).
  static bool isTaskItemClass(int itemClass)
  {
    return itemClass == TASK_ITEM || itemClass == GOAL_TASK_ITEM || itemClass == MACRO_TASK_ITEM ||
           itemClass == COORD_TASK_ITEM;
  }

  /// Item flags given to createItem(); only goal task items read them.
  enum ItemFlag
  {
    /// The goal's own row between lists 0, 1 and lists 2, 3.
    SHOW_GOAL_ROW = 1,
    /// Lists 0 and 3 (before and after every goal) always.
    ALWAYS_SHOW_EVERY_GOAL_LISTS = 2,
    /// Lists 0 and 3 while they hold tasks (and are enabled, unless
    /// EDITABLE_LISTS); such a row goes when its list empties.
    SHOW_FILLED_EVERY_GOAL_LISTS = 4,
    /// Lists 1 and 2 (before and after this goal) always; closing the item
    /// while no list row has children drops the rows until the next opening.
    ALWAYS_SHOW_GOAL_LISTS = 8,
    /// As SHOW_FILLED_EVERY_GOAL_LISTS, for lists 1 and 2.
    SHOW_FILLED_GOAL_LISTS = 16,
    /// List rows carry a check box that switches the list on and off, and a
    /// list counts whether enabled or not.
    EDITABLE_LISTS = 32,
    /// Opening the item opens each child row too.
    OPEN_CHILDREN = 64,
    /// The item shows an open box before it is filled, whatever its lists
    /// hold.
    ALWAYS_EXPANDABLE = 128
  };

  /// The signal id of the selection notice the view posts to itself.
  static constexpr int EMIT_SELECTION_CHANGED = 79381;
  /// A macro item at this tree depth or deeper is not filled when made.
  static constexpr int MAX_MACRO_FILL_DEPTH = 8;
  /// The characters a new name may hold: anything but '#', ';', '%' and '"'.
  static const char *const RENAME_PATTERN;

  /// Asked about every top-level task by setTaskFilter(); not owned by the
  /// view.
  class TaskFilter
  {
  public:
    virtual ~TaskFilter() = default;
    virtual bool isTaskAvailable(OvQTaskData *task) = 0;
  };

  /// mapData is the map data (OvQMapData) whose item prototypes tell the
  /// visibility of map object types; not owned, followed by a guarded
  /// pointer.
  explicit OvQTaskListView(QObject *mapData, QWidget *parent = nullptr, const char *name = nullptr);
  /// Deletes the items, without touching a task or a list.
  ~OvQTaskListView() override;

  OvQTaskListView(const OvQTaskListView &) = delete;
  OvQTaskListView &operator=(const OvQTaskListView &) = delete;

  /// Shows the list (not owned; null empties the view). The same list again
  /// changes nothing.
  virtual void setTaskListData(OvQTaskListData *list);
  /// The list shown; null once it was deleted.
  virtual OvQTaskListData *taskListData();
  virtual void setMapData(QObject *mapData);
  virtual QObject *mapData();
  /// Makes the item of one task, as the last child of parent or the last
  /// top-level item; null for a null task, for a goal task without its goal
  /// on a view that is not editable, or for a task that is not of the class
  /// its lists call for. Flags 0 mean defaultItemFlags().
  virtual OvQTaskItem *createItem(OvQTaskData *task, QTreeWidgetItem *parent, int flags);
  virtual OvQTaskItem *lastCreatedItem();
  virtual bool isEditable();
  /// Applies to items made afterwards.
  virtual void setEditable(bool editable);
  virtual int depthLimit();
  virtual void setDepthLimit(int depthLimit);
  virtual bool showAllTasks();
  /// False hides the items of invalid tasks made afterwards.
  void setShowAllTasks(bool showAll);
  /// Marks every top-level item available or not by the filter (null: all
  /// available). The filter is not owned and must outlive its use here.
  virtual void setTaskFilter(TaskFilter *filter);
  virtual TaskFilter *taskFilter();
  virtual void setDefaultItemFlags(int flags);
  virtual int defaultItemFlags();
  /// The first top-level task item (in view order) showing the task.
  virtual OvQTaskItem *findTopItem(OvQTaskData *task);
  virtual QTreeWidgetItem *topItemAt(int index);
  /// Child index of a task item or a list row; null for a null item, a
  /// negative index or another kind of item.
  virtual QTreeWidgetItem *childItemAt(QTreeWidgetItem *item, int index);
  virtual bool isRenaming();
  /// Takes effect only on an editable view; any other is never renaming.
  virtual void setRenaming(bool on);
  /// Asked when an in-place rename is confirmed; accepts here.
  virtual bool acceptRename(QTreeWidgetItem *item, const QString &text);
  virtual bool selectNewItems();
  void setSelectNewItems(bool select);
  /// The item's task depth; -1 for a row without one.
  virtual int taskDepthOf(QTreeWidgetItem *item);
  virtual QTreeWidgetItem *previousSibling(QTreeWidgetItem *item);
  virtual QTreeWidgetItem *lastChild(QTreeWidgetItem *item);
  /// Position among the parent's children (or the top-level items); -1 when
  /// absent.
  virtual int siblingIndex(QTreeWidgetItem *item);
  /// The task list a macro item or a list row stands for; null otherwise.
  virtual OvQTaskListData *taskListOfItem(QTreeWidgetItem *item);
  /// Told when an item leaves the view.
  virtual void itemTaken(QTreeWidgetItem *item);
  /// Queues one selection notice; further calls until it is delivered add
  /// nothing.
  virtual void postSelectionChanged();
  /// Takes the item out of the view (the caller owns it then).
  virtual void takeItem(QTreeWidgetItem *item);
  /// Sorts the top-level items when the view sorts and the list allows it.
  virtual void sort();

  /// While renaming, the current item moves only to the item being renamed.
  void setCurrentItem(QTreeWidgetItem *item);
  /// The column the view sorts by; -1 when it keeps the order of its lists.
  int sortColumn() const;
  void setSortColumn(int column);
  /// The number of top-level items.
  int childCount() const;
  /// The top-level task items in the order they were made; not owning.
  QList<OvQTaskItem *> topItems() const;
  bool isApplyingFilter() const;

  // ---- for the items ---------------------------------------------------------

  /// The item a model index of this view stands for.
  QTreeWidgetItem *itemForIndex(const QModelIndex &index) const;
  /// Paints a cell the way the view paints a plain row; the items call it
  /// from their paintCell() with the option they adjusted (grey text, bold
  /// font, disabled state), so a subclass sees here how each row is painted.
  virtual void paintItemBase(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
  /// Makes the item of the task at taskIndex of the list under parent: at
  /// that position when the list is ordered (after the item of the task
  /// before it), else where the parent's ordering puts it.
  OvQTaskItem *insertChildItem(QTreeWidgetItem *parent, OvQTaskListData *list, int taskIndex, int flags);
  /// Takes out and deletes the child of parent that shows the task at
  /// taskIndex of the list; every child when the name is empty or the index
  /// negative (the list is being emptied).
  void removeChildItems(QTreeWidgetItem *parent, OvQTaskListData *list, const QString &taskName, int taskIndex);
  /// Moves a child of parent (or a top-level item, parent null) to the
  /// position, keeping its hidden and selected state.
  void moveItem(QTreeWidgetItem *parent, QTreeWidgetItem *item, int position);
  /// Adds a new top-level item after the last one; while the view fills
  /// itself from its list, the items join in one step at the end.
  void placeTopItem(QTreeWidgetItem *item);
  /// A validator of RENAME_PATTERN, owned by parent.
  static QValidator *createRenameValidator(QObject *parent);
  /// Called by a task item as it dies: it is forgotten wherever the view
  /// keeps it.
  void forgetItem(OvQTaskItem *item);
  /// Called when the rename box of the item opens.
  void renameOpened(OvQTaskItem *item, int column);

public slots:
  /// Forgets every item and deletes them; touches no task or list.
  virtual void clear();
  virtual void handleTaskAdded(const QString &listName, const QString &taskName, int taskIndex);
  virtual void handleAboutToRemoveTask(const QString &listName, const QString &taskName, int taskIndex);
  /// A task item's text followed a new name of its task; nothing here.
  virtual void handleItemRenamed(QTreeWidgetItem *item, int column, const QString &text);
  /// A goal list row's check box was switched by the user; nothing here.
  virtual void handleGoalTaskListOnChanged(int listIndex, bool on);

signals:
  /// The rename of the item was cancelled.
  void itemRenameCancelled(QTreeWidgetItem *item, int column);
  /// An in-place rename was confirmed and the item shows the new text.
  void itemRenamed(QTreeWidgetItem *item, int column, const QString &text);
  /// The selection changed; once per pass of the event loop.
  void selectionChanged();

protected:
  void customEvent(QEvent *event) override;
  void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                       const QEvent *event = nullptr) const override;
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

  /// Whether the current item may move to the item while renaming.
  bool mayBecomeCurrent(QTreeWidgetItem *item) const;
  /// The position at which a new top-level item keeps the top level sorted;
  /// the item itself is left out.
  int sortedTopPosition(OvQTaskItem *item);

  QPointer<OvQTaskListData> myTaskListPtr;
  QPointer<QObject> myMapData;
  OvQTaskItem *myLastCreatedItem;
  /// Not owning; see forgetItem().
  QList<OvQTaskItem *> myTopItems;
  /// Not owned.
  TaskFilter *myTaskFilter;
  bool myIsEditable;
  int myDepthLimit;
  int myDefaultItemFlags;
  bool mySelectionNoticePending;
  bool mySelectNewItems;
  bool myShowAllTasks;
  bool myIsApplyingFilter;
  bool myIsRenaming;
  int mySortColumn;
  /// The item whose rename box is open, and its column.
  QPointer<OvQTaskItem> myRenameItem;
  int myRenameColumn;
  bool myIsRestoringCurrent;
  /// While filling: the top-level items made so far, and the items to hide
  /// or select once they are in the view.
  bool myIsFilling;
  QList<QTreeWidgetItem *> myFillItems;
  QList<QPointer<OvQTaskItem>> myItemsToHide;
  QList<QPointer<OvQTaskItem>> myItemsToSelect;

private slots:
  void handleItemExpanded(QTreeWidgetItem *item);
  void handleItemCollapsed(QTreeWidgetItem *item);
};

#endif // OVQTASKLISTVIEW_H
