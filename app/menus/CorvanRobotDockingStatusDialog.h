#ifndef CORVANROBOTDOCKINGSTATUSDIALOG_H
#define CORVANROBOTDOCKINGSTATUSDIALOG_H

#include "OvQDockingStatusData.h"
#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class OvQHBox;
class OvQLabel;
class OvQPushButton;
class QCloseEvent;
class QShowEvent;
class QTimer;

/// Shows the countdown to the shutdown of the current robot when it cannot
/// reach its dock ("Pending Robot Shutdown"), says when the robot is shutting
/// down or when the shutdown was cancelled, and closes itself a few seconds
/// after a cancellation.
///
/// It follows the current robot and opens and closes itself from the robot's
/// docking status. While a countdown runs the dialog refuses to close: OK is
/// disabled and the window manager's close button does nothing. GUI thread
/// only.
class CorvanRobotDockingStatusDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Delay of the close after a cancellation.
  static constexpr int CLOSE_TIMEOUT_MSECS = 5000;

  CorvanRobotDockingStatusDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                                 const char *name = nullptr, bool isModal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanRobotDockingStatusDialog() override;

  CorvanRobotDockingStatusDialog(const CorvanRobotDockingStatusDialog &) = delete;
  CorvanRobotDockingStatusDialog &operator=(const CorvanRobotDockingStatusDialog &) = delete;

  int robotId() const override;

  /// What the dialog shows, for the owner and for tests.
  QString messageText() const;
  QString countdownText() const;
  bool isCriticalShown() const { return myIsCriticalShown; }
  OvQPushButton *okButton() const { return myOKButton; }

public slots:
  void setRobotId(int robotId) override;
  void show();
  void accept() override;
  virtual void handleDockingStatusDataChanged();
  virtual void handleConnectionChanged(int robotId, bool isConnected);
  /// Arms the close: the dialog closes 5000 ms later (a running timer
  /// restarts).
  virtual void startClose();
  /// Disarms the close; a timer that still fires is refused.
  virtual void stopClose();
  virtual void handleCloseTimeout();

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  virtual void setMessage(int index);
  virtual void updateCountdown();

private:
  static constexpr int MESSAGE_COUNT = 5;

  int myRobotId;
  QPointer<OvQDockingStatusData> myDockingStatusPtr;
  OvQLabel *myIconLabel;
  OvQLabel *myMessageLabel;
  OvQLabel *myCountdownLabel;
  OvQHBox *myButtonBox;
  OvQPushButton *myOKButton;
  bool myIsCriticalShown;
  int myMessageIndex;
  bool myIsFirstShow;
  bool myIsHidePending;
  int mySecsToShutdown;
  QString myMessages[MESSAGE_COUNT];
  QTimer *myCloseTimer;
  bool myIsClosePending;
};

#endif // CORVANROBOTDOCKINGSTATUSDIALOG_H
