#ifndef CORVANSTATUSWAITSTATE_H
#define CORVANSTATUSWAITSTATE_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

class OvQRobotStatusData;
class QLabel;
class QTimer;

/// That a robot is waiting: a timer icon with the time left, counted down
/// once a second ("2 min", then "59 sec" ... "1 sec"), or "PAUSED " while
/// the robot is paused; the disabled timer icon and no text otherwise.
///
/// Reads the wait and pause states of the robot status data when it binds,
/// then lives on the data's waitStarted and waitComplete notices (connected
/// only with the follow flag). GUI thread only.
class CorvanStatusWaitState : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusWaitState(int robotId, QWidget *parent, bool followsCurrentRobot);
  ~CorvanStatusWaitState() override;

  int robotId() const override;
  /// The icon file shown.
  QString iconFileName() const { return myIconFileName; }
  /// The time left or "PAUSED ".
  QString text() const;
  /// Seconds left; -1 while paused.
  int remaining() const { return myRemaining; }
  bool isCountingDown() const;

public slots:
  void setRobotId(int robotId) override;
  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleDestroyed();
  /// kind 1 a timed wait of seconds (-1 without end), kind 2 a pause.
  virtual void handleWaitStarted(int kind, int seconds);
  virtual void handleWaitComplete(int kind, int value);
  /// One countdown step.
  virtual void handleTimeout();

protected:
  virtual void setStatusPixmap(const QString &fileName);

private:
  void setText(const QString &text);

  int myRobotId;
  bool myFollowsCurrentRobot;
  QLabel *myIconLabel;
  QLabel *myTextLabel;
  OvQRobotStatusData *myRobotStatusData;
  int myRemaining;
  QTimer *myTimer;
  QString myIconFileName;
};

#endif // CORVANSTATUSWAITSTATE_H
