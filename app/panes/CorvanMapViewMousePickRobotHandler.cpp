/*
 * Turns pointer events on the map view into a switch of the current robot. Moves keep the view's
 * focus item on the robot under the pointer, while presses and double-clicks go to pickRobot(),
 * which looks the robot up again at the click position instead of relying on the highlight. The
 * switch runs synchronously inside the event handler, so the map may have changed when it returns.
 */
#include "CorvanMapViewMousePickRobotHandler.h"

#include "CorvanMapViewItems.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQInputCut.h"
#include "OvQMapCoordItem.h"
#include "OvQMapView.h"

#include <QApplication>
#include <QCursor>

CorvanMapViewMousePickRobotHandler::CorvanMapViewMousePickRobotHandler(OvQMapView *mapView, bool isDoubleClickOnly,
                                                                       QObject *parent, const char *name)
  : OvQMapViewMouseHandler(parent, name),
    myIsDoubleClickOnly(isDoubleClickOnly),
    myLastPickedRobotId(0),
    myMapView(mapView)
{
}

CorvanMapViewMousePickRobotHandler::~CorvanMapViewMousePickRobotHandler() = default;

void CorvanMapViewMousePickRobotHandler::uninstall(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  OvQMapViewMouseHandler::uninstall(mapView);
  // Another handler may have set the focus item since, so it is cleared only if it is still this
  // one's.
  if (mapView->focusItem() == static_cast<OvQMapItem *>(myHighlightedRobot.data()))
    mapView->setFocusItem(nullptr);
  myHighlightedRobot = nullptr;
  myLastPickedRobotId = 0;
}

void CorvanMapViewMousePickRobotHandler::handleMouseMoved(QPoint position, int, int)
{
  if (myMapView == nullptr)
    return;
  OvQMapCoordItem *robot = CorvanMapViewItems::robotAt(myMapView, position);
  if (robot != nullptr)
  {
    myHighlightedRobot = robot;
    myMapView->setFocusItem(robot);
    return;
  }
  if (myMapView->focusItem() == static_cast<OvQMapItem *>(myHighlightedRobot.data()))
  {
    myMapView->setFocusItem(nullptr);
    myHighlightedRobot = nullptr;
  }
}

void CorvanMapViewMousePickRobotHandler::handleMousePressed(QPoint position, int, int button)
{
  // With single clicks on, the press of a double-click has already picked, so the double-click
  // usually finds that robot current and does nothing.
  if (!myIsDoubleClickOnly && button == OvQInputCodes::LEFT_BUTTON)
    pickRobot(position);
}

void CorvanMapViewMousePickRobotHandler::handleMouseDoubleClicked(QPoint position, int, int button)
{
  if (button == OvQInputCodes::LEFT_BUTTON)
    pickRobot(position);
}

void CorvanMapViewMousePickRobotHandler::pickRobot(QPoint position)
{
  if (!OVQ_ASSERT(myMapView != NULL))
    return;
  if (myMapView->mapData() == nullptr)
    return;
  OvQMapCoordItem *robot = CorvanMapViewItems::robotAt(myMapView, position);
  if (robot == nullptr)
    return;
  const int pickedRobotId = robot->subject()->robotId();
  if (pickedRobotId == OvQEnv::getIt()->getCurrentRobotId())
    return;
  // Set before the switch, so code running during it already reads the new id.
  myLastPickedRobotId = pickedRobotId;
  // The whole application follows the switch, which may take a while and may
  // take the item off the map.
  QPointer<OvQMapCoordItem> picked(robot);
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  {
    // Lives only for this block, so the change of robot, and nothing later, counts as the
    // operator's choice.
    const OvQInputCut::OperatorChoice choice;
    OvQEnv::getIt()->setCurrentRobotId(pickedRobotId, false);
  }
  QApplication::restoreOverrideCursor();
  myHighlightedRobot = picked;
}
