#ifndef CORVANSTATUSSCHEDULERSTATE_H
#define CORVANSTATUSSCHEDULERSTATE_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPixmap>
#include <QPointer>

class CorvanPaneRouteSchedule;
class OvQScheduleData;
class QLabel;

/// Visible while the robot's schedule is paused. Its icon and tool tip tell
/// whether the schedule resumes by itself (all robots were busy) or waits for
/// the user's Resume; the tool tip adds that routes are overdue when the
/// route/schedule pane reports so for this robot.
///
/// The pane (may be null) is not owned. With the follow flag the indicator
/// follows the current robot from the next change of the current robot on.
/// GUI thread only.
class CorvanStatusSchedulerState : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusSchedulerState(int robotId, CorvanPaneRouteSchedule *pane, QWidget *parent,
                             bool isFollowingCurrentRobot);
  ~CorvanStatusSchedulerState() override;

  int robotId() const override;
  /// The icon shown: 0 none yet, 1 paused until resumed, 2 resumes by itself.
  int shownPixmap() const { return myShownPixmap; }

public slots:
  void setRobotId(int robotId) override;
  /// Overdue routes reported by the pane; reports about another robot, or
  /// from any other sender, are ignored.
  virtual void handleItemsOverdue(bool isOverdue, bool isPausedByUser);
  /// Asks the schedule again; the argument is not used.
  virtual void handleSchedulePausedChanged(bool isPaused);

private:
  int myRobotId;
  bool myIsFollowingCurrentRobot;
  CorvanPaneRouteSchedule *myRouteSchedulePane;
  QPointer<OvQScheduleData> myScheduleDataPtr;
  QPixmap myNoResumePixmap;
  QPixmap myAutoResumePixmap;
  QLabel *myIconLabel;
  int myShownPixmap;
  bool myIsOverdue;
};

#endif // CORVANSTATUSSCHEDULERSTATE_H
