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

/// Message box icons of OvQMessageBox.
const int INFORMATION_ICON = 1;
const int WARNING_ICON = 2;
const int QUESTION_ICON = 4;

/// Runs a modal message box over the view; the index of the button clicked.
/// A box closed without a click answers the escape button (0 for none), so
/// that closing a question never counts as its first button.
int runMessageBox(QWidget *parent, int icon, const QString &text, const QString &button0,
                  const QString &button1 = QString(), int defaultButton = 0, int escapeButton = -1)
{
  OvQMessageBox box(parent);
  box.setWindowTitle(OvQEnv::getIt()->getAppName());
  box.setIcon(icon);
  box.setText(text);
  box.setButtonText(0, button0);
  if (!button1.isEmpty())
    box.setButtonText(1, button1);
  box.setDefaultButton(defaultButton);
  box.setEscapeButton(escapeButton);
  int clicked = -1;
  QObject::connect(&box, &OvQMessageBox::buttonClicked, &box, [&clicked](int button) { clicked = button; });
  box.exec();
  if (clicked < 0)
    clicked = escapeButton >= 0 ? escapeButton : 0;
  return clicked;
}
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
  if (myIsPressPending && (position - QPoint(myPressX, myPressY)).manhattanLength() > CLICK_SLACK)
    myIsPressPending = false;
  if (myMapView != nullptr)
    myMapView->setFocusItem(CorvanMapViewItems::goalAt(myMapView, position));
}

void CorvanMapViewMousePopupHandler::handleMouseReleased(QPoint position, int, int)
{
  if (!OVQ_ASSERT(myPopupMenuPtr && (myMapView != NULL)))
    return;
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
    runMessageBox(myMapView, WARNING_ICON,
                  tr("An error occurred while setting the pickup location.\n\n"
                     "Please see your robot administrator for assistance."),
                  tr("OK"));
    return;
  }
  const QString current = prefs->location();
  const QString goal = myPickedGoal->goalName();
  QString question;
  if (!current.isEmpty())
  {
    if (current.toLower() == goal.toLower())
    {
      runMessageBox(myMapView, INFORMATION_ICON, tr("%1 is the current pickup location.").arg(goal), tr("OK"));
      return;
    }
    question = tr("Change this pickup location from %1 to %2?").arg(current, goal);
  }
  else
    question = tr("Set this pickup location to %1 ?").arg(goal);
  const int yes = 0;
  const int no = 1;
  if (runMessageBox(myMapView, QUESTION_ICON, question, tr("Yes"), tr("No"), yes, no) == yes)
    prefs->setLocation(goal);
}
