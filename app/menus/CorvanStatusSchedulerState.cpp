/*
 * Shows an icon and a tool tip while the bound schedule is paused. setRobotId() binds the schedule
 * of a robot; after that the schedule's pausedChanged and the pane's itemsOverdue both end in
 * handleSchedulePausedChanged(), which asks the schedule for its state and redraws from it. The
 * schedule is held by a QPointer, which becomes null when the object is deleted, so the handlers
 * test it before use.
 */
#include "CorvanStatusSchedulerState.h"

#include "CorvanPaneRouteSchedule.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"
#include "OvQScheduleData.h"

#include <QLabel>

CorvanStatusSchedulerState::CorvanStatusSchedulerState(int robotId, CorvanPaneRouteSchedule *pane,
                                                       QWidget *parent, bool isFollowingCurrentRobot)
  : OvQHBox(parent),
    myRobotId(robotId),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myRouteSchedulePane(pane),
    myNoResumePixmap(OvQEnv::getIt()->getPixmap(QStringLiteral("paused_no_resume_status.png"),
                                                QStringLiteral("corvan/"))),
    myAutoResumePixmap(OvQEnv::getIt()->getPixmap(QStringLiteral("paused_auto_resume_status.png"),
                                                  QStringLiteral("corvan/"))),
    myIconLabel(new QLabel(this)),
    myShownPixmap(0),
    myIsOverdue(false)
{
  setVisible(false);
  if (myRouteSchedulePane != nullptr)
    connect(myRouteSchedulePane, &CorvanPaneRouteSchedule::itemsOverdue, this,
            &CorvanStatusSchedulerState::handleItemsOverdue);
  // With the follow flag the given id is just stored; no schedule is bound until setRobotId() is
  // called.
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

CorvanStatusSchedulerState::~CorvanStatusSchedulerState() = default;

int CorvanStatusSchedulerState::robotId() const
{
  return myRobotId;
}

void CorvanStatusSchedulerState::setRobotId(int robotId)
{
  // Taken before the pointer is cleared, and used below for comparing addresses, not for access.
  const OvQScheduleData *oldScheduleData = myScheduleDataPtr.data();
  // Without this the old schedule would go on driving the indicator, and binding the same schedule
  // again would connect it twice.
  if (myScheduleDataPtr)
    disconnect(myScheduleDataPtr.data(), nullptr, this, nullptr);
  myRobotId = robotId;
  myScheduleDataPtr = nullptr;
  // Id 0 stands for no robot: no toolkit is looked up and the indicator ends up hidden.
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit != nullptr)
    myScheduleDataPtr = toolkit->getScheduleData();
  // The overdue routes were the old schedule's: another schedule is not
  // overdue until its own pane says so. Robots that follow one schedule
  // (behind one central server) keep what it reported.
  if (myScheduleDataPtr.data() != oldScheduleData)
    myIsOverdue = false;
  if (!myScheduleDataPtr)
  {
    setVisible(false);
    return;
  }
  connect(myScheduleDataPtr.data(), &OvQScheduleData::pausedChanged, this,
          &CorvanStatusSchedulerState::handleSchedulePausedChanged);
  // The signal tells of later changes, so a schedule that is already paused has to be drawn now.
  handleSchedulePausedChanged(myScheduleDataPtr->isPaused());
}

void CorvanStatusSchedulerState::handleItemsOverdue(bool isOverdue, bool)
{
  if (!myScheduleDataPtr)
    return;
  // A direct call or a sender of another type gives a null pane, and so the id 0.
  const CorvanPaneRouteSchedule *pane = qobject_cast<const CorvanPaneRouteSchedule *>(sender());
  const int paneRobotId = pane != nullptr ? pane->robotId() : 0;
  // Compared with the schedule's own robot id and not with myRobotId, since several robots may
  // share one schedule.
  if (paneRobotId != myScheduleDataPtr->robotId())
    return;
  myIsOverdue = isOverdue;
  handleSchedulePausedChanged(myScheduleDataPtr->isPaused());
}

void CorvanStatusSchedulerState::handleSchedulePausedChanged(bool)
{
  if (!OVQ_ASSERT(myScheduleDataPtr))
  {
    setVisible(false);
    return;
  }
  // Cleared first, so that the early return for a running schedule leaves no old tool tip behind.
  setToolTip(QString());
  if (!myScheduleDataPtr->isPaused())
  {
    setVisible(false);
    return;
  }
  QString toolTip;
  if (!myScheduleDataPtr->isAutoResume())
  {
    // The pixmap is set just when the icon changes; the tool tip is rebuilt on each call because
    // the overdue state may differ under the same icon.
    if (myShownPixmap != 1)
    {
      myShownPixmap = 1;
      myIconLabel->setPixmap(myNoResumePixmap);
    }
    toolTip = myIsOverdue ? tr("Schedule paused.  \nRoutes are overdue.\nClick Resume to restart.")
                          : tr("Schedule paused.\nClick Resume to restart.");
  }
  else
  {
    if (myShownPixmap != 2)
    {
      myShownPixmap = 2;
      myIconLabel->setPixmap(myAutoResumePixmap);
    }
    toolTip = myIsOverdue ? tr("Schedule paused because all robots are busy. \nRoutes are overdue.\n"
                               "Schedule will resume automatically.")
                          : tr("Schedule paused because all robots are busy.\nSchedule will resume automatically.");
  }
  setToolTip(toolTip);
  setVisible(true);
}
