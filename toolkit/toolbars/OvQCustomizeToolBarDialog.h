#ifndef OVQCUSTOMIZETOOLBARDIALOG_H
#define OVQCUSTOMIZETOOLBARDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

class OvQCheckBox;
class OvQHasToolButtons;
class OvQListDefnBox;
class QMainWindow;
class QShowEvent;

/// Chooses which buttons of a group of tool bars are shown. Every
/// customizable button of every bar is listed either under "Current toolbar
/// buttons:" (shown) or under "Available toolbar buttons:" (not shown), and
/// the user moves buttons between the two lists; optionally two check boxes
/// switch the main window's text labels and large icons for all bars.
///
///   OvQCustomizeToolBarDialog *dialog = new OvQCustomizeToolBarDialog(
///       tr("%1 - Customize Toolbar").arg(appName), {mapBar, robotBar}, mainWindow, "customize", true);
///   ...
///   dialog->show();   // each showing starts from the bars' current state
///
/// OK makes the lists the bars' hidden-by-user flags (never the flags the
/// program sets), lays out their separators again and saves each bar's
/// state; Cancel changes nothing. A button that the program hides is listed
/// as available, so accepting marks it hidden by the user too.
///
/// The dialog knows the bars only through OvQHasToolButtons: they are not
/// owned and must outlive it. The main window is the application's main
/// widget; while the dialog is open its check boxes follow changes of the
/// window's text labels and icon size made elsewhere. A main window "uses
/// text labels" while its tool button style shows text, and "uses big
/// pixmaps" while its icon size is above the style's tool bar icon size.
/// GUI thread only.
class OvQCustomizeToolBarDialog : public QDialog
{
  Q_OBJECT

public:
  /// A modal dialog. With isMainWindowOptions, and when the application's
  /// main widget is a main window, the dialog offers "Show toolbar labels"
  /// and "Show large icons".
  OvQCustomizeToolBarDialog(const QString &caption, const QList<OvQHasToolButtons *> &toolBars,
                            QWidget *parent = nullptr, const char *name = nullptr,
                            bool isMainWindowOptions = false);
  ~OvQCustomizeToolBarDialog() override;

  /// The two lists: OvQListDefnBox::FROM_LIST the available buttons,
  /// OvQListDefnBox::TO_LIST the current ones.
  OvQListDefnBox *listDefnBox() const { return myListDefnBox; }
  /// The option check boxes; null when not offered.
  OvQCheckBox *labelsCheckBox() const { return myLabelsCheckBox; }
  OvQCheckBox *largeIconsCheckBox() const { return myLargeIconsCheckBox; }

  /// Lists every customizable button of the bars, in the order of the bars
  /// and of the buttons: shown ones as current, the others as available.
  virtual void fillLists();

public slots:
  /// Sets the labels check box, when there is one, to the window's state.
  virtual void handleUsesTextLabel(bool isOn);
  /// Sets the large icons check box, when there is one, to the window's
  /// state.
  virtual void handlePixmapSizeChanged(bool isBig);
  void accept() override;
  void reject() override;

protected:
  /// Refills the lists and the check boxes from the current state.
  void showEvent(QShowEvent *event) override;

private:
  /// The application's main widget when it is a main window.
  static QMainWindow *findMainWindow();

  QString myCaption;
  /// Not owned.
  QList<OvQHasToolButtons *> myToolBars;
  bool myIsMainWindowOptions;
  /// Children of the dialog.
  OvQListDefnBox *myListDefnBox;
  OvQCheckBox *myLabelsCheckBox;
  OvQCheckBox *myLargeIconsCheckBox;
};

#endif // OVQCUSTOMIZETOOLBARDIALOG_H
