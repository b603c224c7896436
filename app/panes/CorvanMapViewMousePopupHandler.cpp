/*
 * Runs a click on a goal through to a stored pickup location. A press on an item arms the click, a
 * longer move disarms it, and the release looks the item up again and opens the menu if its
 * subject is a goal. The menu entry then works on the goal remembered at the release, held by a
 * guarded pointer because it may vanish while the menu is open.
 */
#include "CorvanMapViewMousePopupHandler.h"

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanMapViewItems.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQMapCoordItem.h"
#include "OvQMapView.h"
#include "OvQMessageBox.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

namespace
{
/// A press followed by a move of more than this many pixels (Manhattan
/// length) is a drag, which opens no menu.
const int CLICK_SLACK = 2;
}

CorvanMapViewMousePopupHandler::CorvanMapViewMousePopupHandler(int robotId, OvQMapView *mapView, int button,
                                                               int state)
  : OvQMapViewMouseItemPickHandler(mapView, button, state),
    myRobotId(robotId),
    myMapView(mapView),
    myIsPressPending(false),
    myPressX(0),
    myPressY(0)
{
  myPopupMenuPtr = new OvQPopupMenu(mapView, "CorvanMapViewMousePopupHandler");
  myPopupMenuPtr->hide();
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::CALL_TO_DELIVER))
    myPopupMenuPtr->addAction(tr("Set Pickup Location"), this, SLOT(handleSetLocationItem()));
}

CorvanMapViewMousePopupHandler::~CorvanMapViewMousePopupHandler()
{
  // The view, as parent, may have deleted the menu already; the guarded pointer is then null and
  // the delete does nothing.
  delete myPopupMenuPtr.data();
}

bool CorvanMapViewMousePopupHandler::isMenuEmpty()
{
  return myPopupMenuPtr.isNull() || myPopupMenuPtr->actions().isEmpty();
}

void CorvanMapViewMousePopupHandler::resetPopup()
{
  if (!OVQ_ASSERT(myPopupMenuPtr))
    return;
  myPopupMenuPtr->hide();
  myPickedItem = nullptr;
}

void CorvanMapViewMousePopupHandler::handleMousePressed(QPoint position, int state, int button)
{
  if (isMenuEmpty())
    return;
  resetPopup();
  if (pickItem(position, state, button) != nullptr)
  {
    myIsPressPending = true;
    myPressX = position.x();
    myPressY = position.y();
  }
}

void CorvanMapViewMousePopupHandler::handleMouseMoved(QPoint position, int, int)
{
  // Measured from the press, not from the last move: 1 right and 1 down gives 2 and is still a
  // click, 2 right and 1 down gives 3 and is a drag. Moving back does not arm the click again.
  if (myIsPressPending && (position - QPoint(myPressX, myPressY)).manhattanLength() > CLICK_SLACK)
    myIsPressPending = false;
  if (myMapView != nullptr)
    myMapView->setFocusItem(CorvanMapViewItems::goalAt(myMapView, position));
}

void CorvanMapViewMousePopupHandler::handleMouseReleased(QPoint position, int, int)
{
  if (!OVQ_ASSERT(myPopupMenuPtr && (myMapView != NULL)))
    return;
  // Cleared first, so that a drag or a release on empty map cannot open the menu for the goal of
  // an earlier click.
  myPickedItem = nullptr;
  myPickedGoal = nullptr;
  if (myIsPressPending)
  {
    // The press decided the button and modifiers; the release's own do not
    // matter.
    myPickedItem = pickItem(position, myState, myButton);
    if (myPickedItem != nullptr)
      myPickedGoal = qobject_cast<OvQGoalData *>(myPickedItem->subject());
  }
  myIsPressPending = false;
  if (myPickedGoal != nullptr)
    myPopupMenuPtr->exec(myMapView->mapToGlobal(position));
}

void CorvanMapViewMousePopupHandler::handleSetLocationItem()
{
  if (myPickedGoal.isNull() || myMapView == nullptr)
    return;
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  CorvanMainWindowUserPrefs *prefs = mainWindow != nullptr ? mainWindow->userPrefs() : nullptr;
  if (!OVQ_ASSERT(prefs != NULL))
  {
    OvQOptionalMessageBox::warning(QString(), myMapView, OvQEnv::getIt()->getAppName(),
                                   tr("An error occurred while setting the pickup location.\n\n"
                                      "Please see your robot administrator for assistance."),
                                   tr("OK"));
    return;
  }
  const QString current = prefs->location();
  // A copy of the name, which stays valid if the goal goes away while the question is open.
  const QString goal = myPickedGoal->goalName();
  QString question;
  if (!current.isEmpty())
  {
    // Case is ignored: with "Dock" stored, picking "dock" only shows the notice and leaves the
    // stored spelling.
    if (current.toLower() == goal.toLower())
    {
      OvQOptionalMessageBox::information(QString(), myMapView, OvQEnv::getIt()->getAppName(),
                                         tr("%1 is the current pickup location.").arg(goal), tr("OK"));
      return;
    }
    // Both names go into one arg() call, which replaces the markers in a single pass; a location
    // called "Bay %2" would otherwise have its own "%2" filled in.
    question = tr("Change this pickup location from %1 to %2?").arg(current, goal);
  }
  else
    question = tr("Set this pickup location to %1 ?").arg(goal);
  // Positions of the two button texts in the call below; an answer other than 0 leaves the stored
  // location as it is.
  const int yes = 0;
  const int no = 1;
  if (OvQOptionalMessageBox::question(QString(), myMapView, OvQEnv::getIt()->getAppName(), question, tr("Yes"),
                                      tr("No"), QString(), yes, no) == yes)
    prefs->setLocation(goal);
}
