#ifndef OVQTASKLISTDIALOG_H
#define OVQTASKLISTDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QString>

class OvQPushButton;
class OvQTaskListBox;
class OvQTaskListData;
class QWidget;

/// A resizable dialog in which the operator looks up which tasks a robot
/// offers, what each does and which parameters it takes: a task list box
/// (OvQTaskListBox) over one task list, with OK below it.
///
/// Its owner makes it once and shows it again when asked; OK only hides it,
/// and the box follows its list's changes meanwhile. The owner may hand it
/// another list (another robot's) at any time; the dialog closes when the
/// list it shows is destroyed. At least 600 x 400. A dialog without a list
/// stays empty. GUI thread only.
class OvQTaskListDialog : public QDialog
{
  Q_OBJECT

public:
  static constexpr int MIN_WIDTH = 600;
  static constexpr int MIN_HEIGHT = 400;

  /// The list is not owned.
  OvQTaskListDialog(const QString &caption, OvQTaskListData *taskListData, QWidget *parent = nullptr,
                    const char *name = nullptr, bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQTaskListDialog() override;

  /// Null in a dialog made without a list.
  OvQTaskListBox *taskListBox() const { return myTaskListBox; }
  OvQPushButton *okButton() const { return myOKButton; }
  /// The list shown; null without one and once it was destroyed.
  OvQTaskListData *taskListData() const;
  /// Shows this list (not owned) from now on, nothing of the list before
  /// staying; null empties the dialog.
  virtual void setTaskListData(OvQTaskListData *taskListData);

public slots:
  /// The list shown is gone: forgets it and closes.
  virtual void handleDataDestroyed();

protected:
  virtual void createWidgets();
  /// Connects the list's end to handleDataDestroyed().
  void followDataEnd();
  /// Puts the list (or none) in the box, nothing of the list before kept.
  void showList(OvQTaskListData *taskListData);

  QPointer<OvQTaskListData> myTaskListData; // not owned
  OvQTaskListBox *myTaskListBox;   // child of the dialog
  OvQPushButton *myOKButton;       // child of the button bar
};

#endif // OVQTASKLISTDIALOG_H
