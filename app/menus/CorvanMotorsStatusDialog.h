#ifndef CORVANMOTORSSTATUSDIALOG_H
#define CORVANMOTORSSTATUSDIALOG_H

#include "OvQHasModifiableRobotId.h"
#include "OvQRobotStatusData.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class OvQLabel;
class OvQPushButton;
class QShowEvent;
class QTimer;

/// Tells the operator that the current robot's motors are disabled or that
/// its emergency stop was pressed or released, and, where the robot's server
/// takes "enableMotors", re-enables the motors with its one button ("Enable";
/// "OK" otherwise).
///
/// It follows the current robot and opens and closes itself from the
/// robot's motors state: 1, 2 or 3 show it, 0 closes it after the close
/// timeout (at once while the robot is being switched). A state of 1, 2 or 3
/// that comes while the close timer runs cancels the close. Escape and the
/// window manager's close button do nothing: the dialog closes only through
/// its button or by itself. GUI thread only.
class CorvanMotorsStatusDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  static constexpr int MOTORS_STATE_COUNT = OvQRobotStatusData::MOTORS_STATE_COUNT;

  CorvanMotorsStatusDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                           const char *name = nullptr, bool isModal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanMotorsStatusDialog() override;

  CorvanMotorsStatusDialog(const CorvanMotorsStatusDialog &) = delete;
  CorvanMotorsStatusDialog &operator=(const CorvanMotorsStatusDialog &) = delete;

  /// Delay of the automatic close; a negative value is refused.
  virtual void setCloseTimeout(int msecs);
  int closeTimeout() const { return myCloseTimeout; }
  int robotId() const override;

  /// The message shown and the one button, for the owner and for tests.
  QString messageText() const;
  OvQPushButton *button() const { return myButton; }

public slots:
  void setRobotId(int robotId) override;
  void show();
  void accept() override;
  /// Does nothing: neither Escape nor a close request hides the dialog.
  void reject() override;
  /// Sends "enableMotors"; the dialog stays until the server reports 0.
  virtual void handleEnable();
  virtual void handleMotorsStateChanged(int state);
  virtual void handleCloseTimeout();
  virtual void handleConnectionChanged(int robotId, bool isConnected);

protected:
  void showEvent(QShowEvent *event) override;
  /// Hides the dialog after the close timeout, or at once without one.
  virtual void startClose();

private:
  void stopClose();

  int myRobotId;
  QPointer<OvQRobotStatusData> myRobotStatusPtr;
  QString myStateTexts[MOTORS_STATE_COUNT];
  bool myIsEnableAvailable;
  QString myDisabledInstructions[2];
  QString myEStopInstructions[2];
  OvQLabel *myMessageLabel;
  OvQPushButton *myButton;
  QTimer *myCloseTimer;
  bool myIsCloseTimerStarted;
  bool myIsClosed;
  int myCloseTimeout;
  bool myIsFirstShow;
};

#endif // CORVANMOTORSSTATUSDIALOG_H
