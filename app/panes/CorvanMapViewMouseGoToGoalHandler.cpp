#include "CorvanMapViewMouseGoToGoalHandler.h"

#include "CorvanMapViewItems.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQInputCodes.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapView.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

CorvanMapViewMouseGoToGoalHandler::CorvanMapViewMouseGoToGoalHandler(int robotId, OvQMapView *mapView, int button,
                                                                     int state, QObject *parent, const char *name)
  : OvQMapViewMouseHandler(parent, name),
    myButton(button),
    myState(state),
    myRobotId(robotId),
    myMapView(mapView)
{
  OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanMapViewMouseGoToGoalHandler::~CorvanMapViewMouseGoToGoalHandler() = default;

void CorvanMapViewMouseGoToGoalHandler::uninstall(OvQMapView *mapView)
{
  OvQMapViewMouseHandler::uninstall(mapView);
  myHighlightedGoal = nullptr;
}

int CorvanMapViewMouseGoToGoalHandler::robotId() const
{
  return myRobotId;
}

void CorvanMapViewMouseGoToGoalHandler::setRobotId(int robotId)
{
  myRobotId = robotId;
}

void CorvanMapViewMouseGoToGoalHandler::handleFindRoute(const QString &routeName)
{
  myFoundRouteName = routeName;
}

void CorvanMapViewMouseGoToGoalHandler::handleMouseMoved(QPoint position, int, int)
{
  highlightGoalAt(position);
}

void CorvanMapViewMouseGoToGoalHandler::handleMouseDoubleClicked(QPoint position, int state, int button)
{
  // The map may have moved under a still pointer since the last move (keys
  // pan it, a tracked robot scrolls it): what counts is the goal under the
  // pointer now, not the one highlighted then.
  OvQMapCoordItem *goal = highlightGoalAt(position);
  if (goal == nullptr)
  {
    if (myMapView != nullptr && myMapView->map() != nullptr)
      myMapView->map()->clearSelection(true);
    return;
  }
  if (button != myButton || (state & OvQInputCodes::KEY_BUTTON_MASK) != myState)
    return;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;
  OvQGoalData *goalData = qobject_cast<OvQGoalData *>(goal->subject());
  if (!OVQ_ASSERT(goalData != NULL))
    return;
  // A goal of the route found on the map is selected with the route's other
  // goals; then the robot goes to it within that route.
  if (!goal->isSelected() || myFoundRouteName.isEmpty() || myFoundRouteName == QLatin1String("<All>"))
    commander->sendCommand(OvQRobotCommands::GO_TO_GOAL, goalData->goalName());
  else
    commander->sendCommand(OvQRobotCommands::GO_TO_ROUTE_GOAL, myFoundRouteName, goalData->goalName());
}

OvQMapCoordItem *CorvanMapViewMouseGoToGoalHandler::highlightGoalAt(QPoint position)
{
  if (!OVQ_ASSERT(myMapView != NULL))
    return nullptr;
  if (myMapView->mapData() == nullptr)
    return nullptr;
  OvQMapCoordItem *goal = CorvanMapViewItems::goalAt(myMapView, position);
  if (goal != nullptr)
  {
    myHighlightedGoal = goal;
    myMapView->setFocusItem(goal);
    return goal;
  }
  // Take away only the highlight this handler set.
  if (myMapView->focusItem() == static_cast<OvQMapItem *>(myHighlightedGoal.data()))
  {
    myMapView->setFocusItem(nullptr);
    myHighlightedGoal = nullptr;
  }
  return nullptr;
}
