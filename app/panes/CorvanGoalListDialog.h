#ifndef CORVANGOALLISTDIALOG_H
#define CORVANGOALLISTDIALOG_H

#include <QDialog>
#include <QString>

class OvQGoalListBox;
class OvQGoalListContainer;
class OvQPushButton;

/// A small dialog for picking one goal of a goal list (the goals of a map
/// or of a route): a title, the goal list and OK and Cancel. After it
/// closes, the caller asks for the chosen goal's name, which is null after
/// Cancel or when no goal was current.
///
///   CorvanGoalListDialog dialog(tr("Go To Goal"), mapData, this);
///   dialog.setTitle(tr("Goals:"));
///   dialog.setCurrentGoal(lastGoal);
///   if (dialog.exec() == QDialog::Accepted)
///     goTo(dialog.selectedGoalName());
///
/// The goal list is not owned. GUI thread only.
class CorvanGoalListDialog : public QDialog
{
  Q_OBJECT

public:
  CorvanGoalListDialog(const QString &caption, OvQGoalListContainer *goalList, QWidget *parent = nullptr,
                       const char *name = nullptr, bool isModal = true, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanGoalListDialog() override;

  CorvanGoalListDialog(const CorvanGoalListDialog &) = delete;
  CorvanGoalListDialog &operator=(const CorvanGoalListDialog &) = delete;

  /// Makes the goal of that name current.
  virtual void setCurrentGoal(const QString &goalName);
  /// Makes current the first entry whose text equals the text in any letter
  /// case; nothing when there is none.
  virtual void selectGoalText(const QString &text);
  /// The current goal's name after OK; null otherwise.
  virtual QString selectedGoalName();
  virtual void setTitle(const QString &text);
  virtual void setOkEnabled(bool isEnabled);

  OvQGoalListBox *goalListBox() const { return myGoalListBox; }
  OvQPushButton *okButton() const { return myOkButton; }
  OvQPushButton *cancelButton() const { return myCancelButton; }

public slots:
  /// QDialog's done(), then dialogClosed() with the result.
  void done(int result) override;

signals:
  void dialogClosed(int result);

protected:
  OvQGoalListContainer *myGoalList; // not owned
  OvQGoalListBox *myGoalListBox;
  OvQPushButton *myOkButton;
  OvQPushButton *myCancelButton;
};

#endif // CORVANGOALLISTDIALOG_H
