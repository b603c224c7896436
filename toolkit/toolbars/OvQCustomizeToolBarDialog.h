#ifndef OVQCUSTOMIZETOOLBARDIALOG_H
#define OVQCUSTOMIZETOOLBARDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

class OvQHasToolButtons;
class QListWidget;

/// Chooses which buttons of one or more tool bars are shown: one checkable
/// line per customizable button of each bar (its name and picture), ticked
/// while the user does not hide it. OK hands the choice to the bars, which
/// lay themselves out again and keep it in their settings; Cancel changes
/// nothing.
///
///   OvQCustomizeToolBarDialog *dialog =
///     new OvQCustomizeToolBarDialog(caption, {toolBar}, videoWidget);
///   dialog->show();
///
/// The bars are not owned and must outlive the dialog; it lists them as they
/// are when it is made. GUI thread only.
class OvQCustomizeToolBarDialog : public QDialog
{
  Q_OBJECT

public:
  OvQCustomizeToolBarDialog(const QString &caption, const QList<OvQHasToolButtons *> &toolBars,
                            QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQCustomizeToolBarDialog() override;

  /// The list of buttons; an item's data holds its bar's position in the
  /// list of bars and its own index in that bar.
  QListWidget *buttonList() const { return myButtonList; }

public slots:
  /// Applies the choice, then closes.
  void accept() override;

private:
  QList<OvQHasToolButtons *> myToolBars;
  QListWidget *myButtonList;
};

#endif // OVQCUSTOMIZETOOLBARDIALOG_H
