#ifndef CORVANSTATUSARROWKEYS_H
#define CORVANSTATUSARROWKEYS_H

#include "OvQHasModifiableRobotId.h"

#include <QLabel>

/// The icon of the arrow keys' current owner: the robot drive, a camera, the
/// map, or none. Enabled while a robot is set (greyed without one). Follows
/// the arrow-key router's mode changes and the icon folder. GUI thread only.
class CorvanStatusArrowKeys : public QLabel, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusArrowKeys(int robotId, QWidget *parent, bool followsCurrentRobot);
  ~CorvanStatusArrowKeys() override;

  int robotId() const override;
  /// The icon file shown.
  QString iconFileName() const { return myIconFileName; }

public slots:
  virtual void handleModeChanged(int mode);
  void setRobotId(int robotId) override;
  virtual void refreshPixmaps();

private:
  int myRobotId;
  bool myFollowsCurrentRobot;
  bool myIsRefreshConnected;
  QString myIconFileName;
};

#endif // CORVANSTATUSARROWKEYS_H
