#ifndef CORVANROBOTLOSTSTATUSDIALOG_H
#define CORVANROBOTLOSTSTATUSDIALOG_H

#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class OvQHBox;
class OvQLabel;
class OvQPushButton;
class OvQRobotStatusData;
class QCloseEvent;
class QHideEvent;
class QShowEvent;
class QStackedWidget;
class QToolButton;

/// Shows the current robot's localization state and score, opens by itself
/// when the robot reports that it is lost, and guides the operator to mark
/// the robot's position on the map: the "Localize to Point" toggle switches
/// the map view's localize mode on and off, and the dialog opens whenever
/// that mode is switched on elsewhere, but not for a mode that modifier keys
/// hold on (CorvanMapViewModeManager::isHeldByKeys()). Every way of closing
/// it switches the mode off. The toggle takes no focus: only a click turns
/// the mode on. A robot whose server cannot be localized from here gets an OK
/// button instead of the toggle.
///
/// The main window makes the single instance; the dialog follows the current
/// robot as a robot-id listener of the environment. On a robot switch a
/// dialog opened for a lost robot stays open only when the new robot is lost
/// too. GUI thread only.
class CorvanRobotLostStatusDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanRobotLostStatusDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                              const char *name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanRobotLostStatusDialog() override;

  int robotId() const override;

  // The parts of the dialog, for the window's screenshots and the tests;
  // owned by the dialog.
  OvQLabel *statusLabel() const { return myStatusLabel; }
  OvQLabel *locScoreLabel() const { return myLocScoreLabel; }
  OvQLabel *instructionsLabel() const { return myInstructionsLabel; }
  QStackedWidget *buttonStack() const { return myButtonStack; }
  QWidget *localizePage() const;
  QWidget *okPage() const;
  QToolButton *localizeButton() const { return myLocalizeButton; }
  QToolButton *doneButton() const { return myDoneButton; }
  OvQPushButton *okButton() const { return myOKButton; }

public slots:
  void setRobotId(int robotId) override;
  /// Shows the dialog, raised above the other windows when none of the
  /// application's windows is active.
  void show();
  void accept() override;
  void reject() override;
  virtual void handleLocalizeToggled(bool isOn);
  virtual void handleDone();
  virtual void handleLocalizationStateChanged(int state);
  virtual void handleRobotStatusDataChanged();
  virtual void handleConnectionChanged(int robotId, bool isConnected);
  virtual void handleMapViewModeActiveChanged(int mode, bool isActive);

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  /// Switches the toggle off, which ends the localize mode.
  void turnLocalizeOff();

  int myRobotId;
  QPointer<OvQRobotStatusData> myRobotStatusPtr;
  QString myLostText;
  QString myLocalizedText;
  QString myInstructions;
  OvQLabel *myStatusLabel;
  OvQLabel *myLocScoreLabel;
  OvQLabel *myInstructionsLabel;
  bool myIsLocalizeAvailable;
  QStackedWidget *myButtonStack;
  OvQHBox *myLocalizePage;
  QToolButton *myLocalizeButton;
  QToolButton *myDoneButton;
  OvQHBox *myOKPage;
  OvQPushButton *myOKButton;
  bool myIsFirstShow;
  bool myIsShownForLost;
  bool myIsSwitchingRobot;
  double myLastLocScore;
};

#endif // CORVANROBOTLOSTSTATUSDIALOG_H
