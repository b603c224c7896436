#ifndef CORVANSTATUSJOYSTICK_H
#define CORVANSTATUSJOYSTICK_H

#include "OvQHasModifiableRobotId.h"

#include <QLabel>

/// The icon of the joystick's current mode: driving the robot, steering a
/// camera, or none (also whenever no joystick is connected). Enabled while a
/// robot is set (greyed without one). Follows the joystick's connection and
/// mode changes and the icon folder. GUI thread only.
class CorvanStatusJoystick : public QLabel, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusJoystick(int robotId, QWidget *parent, bool followsCurrentRobot);
  ~CorvanStatusJoystick() override;

  int robotId() const override;
  /// The icon file shown.
  QString iconFileName() const { return myIconFileName; }

public slots:
  virtual void handleModeChanged(int mode);
  virtual void handleConnectionChanged(bool isConnected);
  void setRobotId(int robotId) override;
  virtual void refreshPixmaps();

private:
  void showIcon(const QString &fileName);

  int myRobotId;
  bool myFollowsCurrentRobot;
  bool myIsRefreshConnected;
  QString myIconFileName;
};

#endif // CORVANSTATUSJOYSTICK_H
