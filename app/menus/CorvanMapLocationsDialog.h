#ifndef CORVANMAPLOCATIONSDIALOG_H
#define CORVANMAPLOCATIONSDIALOG_H

#include <QDialog>
#include <QString>

class OvQLabel;
class QCloseEvent;
class QHideEvent;
class QShowEvent;
class QToolButton;

/// Accompanies the map view's map-locations mode, in which a right click on
/// a goal offers choices for it: explains that and offers Done. It opens
/// when the mode is switched on, and hiding it by any means (Done, Escape,
/// the window's close) switches the mode off. The Tools menu makes it on
/// first use. It does not follow the current robot. GUI thread only.
class CorvanMapLocationsDialog : public QDialog
{
  Q_OBJECT

public:
  CorvanMapLocationsDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                           const char *name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanMapLocationsDialog() override;

  // The parts of the dialog; owned by the dialog.
  OvQLabel *instructionsLabel() const { return myInstructionsLabel; }
  QToolButton *doneButton() const { return myDoneButton; }

public slots:
  /// Shows the dialog, raised above the other windows when none of the
  /// application's windows is active.
  void show();
  void accept() override;
  void reject() override;
  virtual void handleSetLocationsToggled(bool isOn);
  virtual void handleDone();
  virtual void handleConnectionChanged(int robotId, bool isConnected);
  virtual void handleMapViewModeActiveChanged(int mode, bool isActive);

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  /// Kept as given; the dialog serves whichever robot is shown.
  int myRobotId;
  OvQLabel *myInstructionsLabel;
  QToolButton *myDoneButton;
  bool myIsFirstShow;
};

#endif // CORVANMAPLOCATIONSDIALOG_H
