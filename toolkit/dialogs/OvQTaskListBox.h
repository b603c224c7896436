#ifndef OVQTASKLISTBOX_H
#define OVQTASKLISTBOX_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class OvQArgTable;
class OvQLabel;
class OvQListBox;
class OvQListBoxTask;
class OvQTaskData;
class OvQTaskListData;
class QEvent;
class QGridLayout;

/// Lets the operator browse the tasks a robot offers: the task names on the
/// left; on the right the highlighted task's description, a table of its
/// parameters and, below it, the name, description and type of the
/// parameter selected in the table. It changes nothing on the robot.
///
/// It follows one task list (normally the robot's): empty until the list
/// reports initialized(), rebuilt on each dataChanged(), disabled once the
/// list is destroyed. The table holds the parameters of every task, each
/// under its task's name as section, and is filtered to the highlighted
/// task; before any task is highlighted (and after reload()) it shows the
/// parameters of all tasks. A rebuild keeps the highlighted task's name, so
/// that its parameters stay shown while the task exists, although no list
/// item is current afterwards. Only the user highlights a task: the focus
/// coming to the list chooses none. When the table refuses the value being
/// edited, the list goes back to the shown task.
///
/// Task names, descriptions and parameter texts come from the robot server
/// and are shown as plain text. GUI thread only; the list is read under its
/// lock while the items are built.
class OvQTaskListBox : public QWidget
{
  Q_OBJECT

public:
  /// The table shows parameters up to this priority (Basic, Intermediate,
  /// Advanced).
  static constexpr int SHOWN_PRIORITY = 2;
  /// The signal id of the emit-signal event that puts the list back on the
  /// shown task after a parameter value was refused.
  static constexpr int EMIT_RESTORE_HIGHLIGHT = 61237;

  /// The list is not owned; it may be null.
  explicit OvQTaskListBox(OvQTaskListData *taskListData, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQTaskListBox() override;

  virtual OvQTaskListData *taskListData();
  /// Follows the list (null: none); shows it at once when it is initialized.
  virtual void setTaskListData(OvQTaskListData *taskListData);
  /// The name of the task whose parameters are shown; null before any task
  /// was highlighted and after reload().
  virtual QString selectedTaskName();

public slots:
  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleDataDestroyed();
  virtual void handleTaskHighlighted(int index);
  virtual void handleArgSelected(const QString &name, const QString &description, const QString &type,
                                 const QString &priority, const QString &section);
  virtual void handleArgSelectionCleared();

public:
  /// Forgets the highlighted task and rebuilds: the table shows every
  /// task's parameters again.
  virtual void reload();
  /// Rebuilds the list of names and the table from the task list.
  virtual void fillList();
  /// Appends the task's item to the list box.
  virtual void addTask(OvQTaskData *task);

  OvQListBox *taskListBox() const { return myTaskListBox; }
  OvQArgTable *argTable() const { return myArgTable; }
  OvQLabel *descriptionLabel() const { return myDescriptionLabel; }
  OvQLabel *paramNameLabel() const { return myParamNameLabel; }
  OvQLabel *paramDescLabel() const { return myParamDescLabel; }

protected:
  void customEvent(QEvent *event) override;

  virtual void createWidgets();
  /// Makes the item of the shown task current again (none before a task was
  /// shown) and gives the table the focus.
  virtual void restoreHighlight();
  /// A label for texts of several lines: left and top aligned, word-wrapped
  /// plain text, at least three lines high.
  OvQLabel *createMultiLineLabel(QWidget *parent, const char *name);
  /// A title in the widget's font made bold.
  OvQLabel *createTitleLabel(const QString &text, const char *name);

  QPointer<OvQTaskListData> myTaskListData; // not owned
  /// A list was set and has not been destroyed since.
  bool myIsFollowingList;
  QString mySelectedTaskName;
  QGridLayout *myLayout;
  OvQListBox *myTaskListBox;          // child of the box
  QList<OvQListBoxTask *> myItems;    // not owned: the list box owns its items
  OvQLabel *myDescriptionTitleLabel;  // child of the box
  OvQLabel *myDescriptionLabel;       // child of the box
  OvQArgTable *myArgTable;            // child of the box
  OvQLabel *myParamNameLabel;         // child of the box
  OvQLabel *myParamDescLabel;         // child of the box
};

#endif // OVQTASKLISTBOX_H
