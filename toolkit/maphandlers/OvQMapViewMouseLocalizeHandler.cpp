/*
 * Turns a finished mouse gesture into a LOCALIZE_TO_POINT command for one robot. accepts() decides
 * which button and state count, and complete() reads the pose from the mark's subject and sends
 * it. The followed commander then reports the commands sent, and one of another kind hides the
 * mark. install() comes before a gesture, because it puts the mark on the view's map.
 */
#include "OvQMapViewMouseLocalizeHandler.h"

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

const char *const OvQMapViewMouseLocalizeHandler::MARK_NAME = "localizeMark";

OvQMapViewMouseLocalizeHandler::OvQMapViewMouseLocalizeHandler(int robotId, OvQMapView *view,
                                                               int button, int state,
                                                               bool isFollowingCurrentRobot)
  : OvQMapViewMouseSetItemHandler(view, button, state),
    myRobotId(OvQ::NULL_ROBOT_ID),
    myMark(std::make_unique<OvQMapViewMark>(QString::fromLatin1(MARK_NAME),
                                            OvQMapViewMark::CIRCLE_SHAPE,
                                            OvQPoseData::HEADING_ALWAYS, QColor(204, 153, 204),
                                            view, robotId))
{
  // Without item preferences there is no updater, so the handler gets none, listens to no robot
  // changes and follows no commander.
  if (!myMark->isReady())
    return;
  // Any drag gives the robot's heading.
  myMark->updater()->setHeadingThreshold(0);
  setUpdater(myMark->updater());
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  setRobotId(robotId);
}

OvQMapViewMouseLocalizeHandler::~OvQMapViewMouseLocalizeHandler()
{
  // The base class outlives myMark, which owns the updater, so its pointer is cleared first.
  setUpdater(nullptr);
}

void OvQMapViewMouseLocalizeHandler::install(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  OvQMapViewMouseSetItemHandler::install(mapView);
  connect(mapView, &OvQMapView::mapSet, this, &OvQMapViewMouseLocalizeHandler::handleMapSet);
  handleMapSet();
}

void OvQMapViewMouseLocalizeHandler::uninstall(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  OvQMapViewMouseSetItemHandler::uninstall(mapView);
  if (isGestureUnderWay())
    resetGesture();
  // Hidden last, so that the mark is invisible whatever state the gesture's reset leaves it in.
  hideMark();
}

bool OvQMapViewMouseLocalizeHandler::complete(OvQMapCoordItem *mapItem)
{
  if (!OVQ_ASSERT(mapItem != NULL))
    return false;
  OvQPoseData *poseData = qobject_cast<OvQPoseData *>(mapItem->subject());
  if (!OVQ_ASSERT(poseData != NULL))
    return false;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return false;
  // Always with a heading: 0 when the gesture gave none.
  commander->sendCommand(OvQRobotCommands::LOCALIZE_TO_POINT, poseData->x(), poseData->y(),
                         static_cast<int>(poseData->th()));
  // Never completed: the application leaves its localize mode on false.
  return false;
}

bool OvQMapViewMouseLocalizeHandler::accepts(int state, int button)
{
  // The whole state is compared, without a mask: with myState 0, a press carrying Shift (0x100) is
  // refused until addAcceptedState(0x100) has been called.
  return button == myButton && (state == myState || myAcceptedStates.contains(state));
}

void OvQMapViewMouseLocalizeHandler::addAcceptedState(int state)
{
  myAcceptedStates.append(state);
}

int OvQMapViewMouseLocalizeHandler::robotId() const
{
  return myRobotId;
}

void OvQMapViewMouseLocalizeHandler::setRobotId(int robotId)
{
  // The mark shows where the robot followed until now was told it stands:
  // it is that robot's, and no other robot's position.
  if (robotId != myRobotId)
    hideMark();
  // The same id is not turned away: the commander is looked up again, so one that did not exist at
  // the last call is connected now. Dropping the old connection first keeps a former robot's
  // commands from reaching this handler.
  if (myCommander != nullptr)
    disconnect(myCommander, &OvQRobotCommander::robotCommandSent, this,
               &OvQMapViewMouseLocalizeHandler::handleRobotCommandSent);
  myRobotId = robotId;
  myCommander = OvQRobotCommander::getIt(robotId);
  if (myCommander != nullptr)
    connect(myCommander, &OvQRobotCommander::robotCommandSent, this,
            &OvQMapViewMouseLocalizeHandler::handleRobotCommandSent, Qt::UniqueConnection);
}

void OvQMapViewMouseLocalizeHandler::handleRobotCommandSent(int commandId)
{
  if (commandId != OvQRobotCommands::LOCALIZE_TO_POINT)
    hideMark();
}

void OvQMapViewMouseLocalizeHandler::hideMark()
{
  myMark->hide();
}

void OvQMapViewMouseLocalizeHandler::handleMapSet()
{
  // myUpdater is null when the constructor stopped early, and then no map is followed.
  if (!OVQ_ASSERT((mapView() != NULL) && (myUpdater != NULL)))
    return;
  myMark->followMap(mapView());
}
