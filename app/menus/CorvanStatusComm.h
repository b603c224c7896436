#ifndef CORVANSTATUSCOMM_H
#define CORVANSTATUSCOMM_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>

class OvQCommMonitorData;
class QLabel;

/// The quality of a robot's link, as bars: the worst status its
/// communication monitor reports among the transports it watches (good,
/// degraded, failed; grey while nothing is known).
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// picture brought up to date (the robot list's items do so ten times a
/// second). With the follow flag it also follows the current robot, taking
/// the new robot at the next change of the current robot. GUI thread only.
class CorvanStatusComm : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusComm(int robotId, QWidget *parent, bool isFollowingCurrentRobot);
  ~CorvanStatusComm() override;

  int robotId() const override;
  /// The level shown (CorvanStatusGlyphs' COMM levels).
  int level() const { return myLevel; }

public slots:
  void setRobotId(int robotId) override;
  /// Reads the monitor and changes the picture when the level changed.
  virtual void refresh();

private:
  int myRobotId;
  bool myIsFollowingCurrentRobot;
  QPointer<OvQCommMonitorData> myCommMonitorData;
  QLabel *myIconLabel;
  int myLevel;
};

#endif // CORVANSTATUSCOMM_H
