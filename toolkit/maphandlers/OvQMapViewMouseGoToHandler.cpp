/*
 * Turns a finished mouse gesture into a GO_TO_POINT command for one robot and keeps the mark in
 * step with what that robot is told. The base class works on the mark's updater and complete()
 * sends the resulting pose; the commander's robotCommandSent() then reaches
 * handleRobotCommandSent(), which decides whether the mark stays. install() comes before a
 * gesture, since it puts the mark on the view's map.
 */
#include "OvQMapViewMouseGoToHandler.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQMapCoordItem.h"
#include "OvQMapPoseUpdater.h"
#include "OvQMapView.h"
#include "OvQMapViewMark.h"
#include "OvQPoseData.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

const char *const OvQMapViewMouseGoToHandler::MARK_NAME = "goToMark";

OvQMapViewMouseGoToHandler::OvQMapViewMouseGoToHandler(int robotId, OvQMapView *view, int button,
                                                       int state, bool isFollowingCurrentRobot)
  : OvQMapViewMouseSetItemHandler(view, button, state),
    myRobotId(OvQ::NULL_ROBOT_ID),
    myIsSentByMe(false),
    myMark(std::make_unique<OvQMapViewMark>(QString::fromLatin1(MARK_NAME), OvQMapViewMark::X_SHAPE,
                                            OvQPoseData::HEADING_OPTIONAL, QColor(Qt::cyan), view,
                                            robotId))
{
  if (!myMark->isReady())
    return;
  setUpdater(myMark->updater());
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  // myRobotId still holds NULL_ROBOT_ID unless a listener call has changed it, so a real id passes
  // the equality test in setRobotId() and gets its commander connected.
  setRobotId(robotId);
}

OvQMapViewMouseGoToHandler::~OvQMapViewMouseGoToHandler()
{
  // myMark and its updater are destroyed before the base class destructor runs, so the base must
  // let go of the updater here.
  setUpdater(nullptr);
}

void OvQMapViewMouseGoToHandler::install(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  OvQMapViewMouseSetItemHandler::install(mapView);
  // Connected after the base install, since OvQMapViewMouseHandler::install() starts by dropping
  // the connections from the view. The direct call then covers the map the view already has, for
  // which no signal comes.
  connect(mapView, &OvQMapView::mapSet, this, &OvQMapViewMouseGoToHandler::handleMapSet);
  handleMapSet();
}

void OvQMapViewMouseGoToHandler::uninstall(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  OvQMapViewMouseSetItemHandler::uninstall(mapView);
  if (isGestureUnderWay())
    resetGesture();
}

bool OvQMapViewMouseGoToHandler::complete(OvQMapCoordItem *mapItem)
{
  if (!OVQ_ASSERT(mapItem != NULL))
    return false;
  OvQPoseData *poseData = qobject_cast<OvQPoseData *>(mapItem->subject());
  if (!OVQ_ASSERT(poseData != NULL))
    return false;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return false;
  const bool isSent =
      poseData->hasHeading()
          ? commander->sendCommand(OvQRobotCommands::GO_TO_POINT, poseData->x(), poseData->y(),
                                   static_cast<int>(poseData->th()))
          : commander->sendCommand(OvQRobotCommands::GO_TO_POINT, poseData->x(), poseData->y());
  if (!isSent)
  {
    // The mark shows where the robot was sent: a go-to the commander
    // refused leaves no mark.
    mapItem->setVisible(false);
    return false;
  }
  myIsSentByMe = true;
  return true;
}

int OvQMapViewMouseGoToHandler::robotId() const
{
  return myRobotId;
}

void OvQMapViewMouseGoToHandler::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myCommander != nullptr)
    disconnect(myCommander, &OvQRobotCommander::robotCommandSent, this,
               &OvQMapViewMouseGoToHandler::handleRobotCommandSent);
  hideMark();
  myRobotId = robotId;
  myCommander = OvQRobotCommander::getIt(robotId);
  if (myCommander != nullptr)
    connect(myCommander, &OvQRobotCommander::robotCommandSent, this,
            &OvQMapViewMouseGoToHandler::handleRobotCommandSent, Qt::UniqueConnection);
}

void OvQMapViewMouseGoToHandler::handleRobotCommandSent(int commandId)
{
  // With a gesture under way, a GO_TO_POINT hides the mark only if myIsSentByMe is false; with
  // none under way it leaves the mark alone. The flag counts for one command and is cleared
  // whatever that command was.
  if (commandId != OvQRobotCommands::GO_TO_POINT || (isGestureUnderWay() && !myIsSentByMe))
    hideMark();
  myIsSentByMe = false;
}

void OvQMapViewMouseGoToHandler::hideMark()
{
  myMark->hide();
}

void OvQMapViewMouseGoToHandler::handleMapSet()
{
  if (!OVQ_ASSERT((mapView() != NULL) && (myUpdater != NULL)))
    return;
  myMark->followMap(mapView());
}
