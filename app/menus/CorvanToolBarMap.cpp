/*
 * Builds the map tool bar and keeps its toggle buttons in step with the view modes of the map. The
 * send and pick buttons ask CorvanMapViewModeManager to switch a mode on or off, and its
 * activeChanged signal comes back through handleActiveChanged() to set the buttons, also when the
 * change began elsewhere. The pan button stands apart from these modes and depends on whether the
 * map view tracks a robot. Which buttons exist is settled in the constructor, so the handlers
 * check their pointers for null.
 */
#include "CorvanToolBarMap.h"

#include "CorvanActionsRobotTools.h"
#include "CorvanMapViewModeManager.h"
#include "OvQAction.h"
#include "OvQActionPlusString.h"
#include "OvQActionsMap.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQMapView.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQToolButton.h"

#include <QMainWindow>

namespace
{
typedef CorvanMapViewModeManager M;

const QString MAP_ICON_FOLDER = QStringLiteral("map/");

/// The robot's data layers the bar offers, in their order.
const char *const ROBOT_LAYERS[] = {"sonarCurrent", "laserCurrent", "camera", "path", "localization"};

/// The main window's slot that shows and hides the pan palette.
const char *const PAN_PALETTE_SLOT = "handlePanToggled(bool)";
} // namespace

CorvanToolBarMap::CorvanToolBarMap(int robotId, OvQActionsMap *mapActions, CorvanActionsRobotTools *toolActions,
                                   QMainWindow *mainWindow, const char *name)
  : OvQToolBarMap(mapActions, QStringLiteral("ToolBar/Map"), mainWindow, name),
    myRobotId(robotId),
    myToolActionsPtr(toolActions),
    myIsTracking(false),
    myIsIgnoring(false)
{
  OvQEnv::getIt()->addRobotIdListener(this);
  setWindowTitle(tr("Map Tools"));
  // Without map actions the bar keeps its title but gets no buttons.
  if (!OVQ_ASSERT(mapActions != NULL))
    return;

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  // Decided once, for the robot given here. A later change of the current robot rebinds an
  // existing button in setRobotId() but neither adds nor removes it.
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::GO_TO_POINT))
  {
    mySendRobotButton = addToggleButton(QStringLiteral("map_send_robot.png"), MAP_ICON_FOLDER, tr("Send Robot"),
                                        tr("Send robot to point"), this, SLOT(handleSendRobotToPoint(bool)));
    connect(mySendRobotButton, &OvQToolButton::enabledChanged, this,
            &CorvanToolBarMap::handleSendRobotEnabledChanged);
    // Rich text takes its images by path in Qt 6; this help shows none, so
    // the cursor image needs no registering.
    mySendRobotButton->setWhatsThis(
        tr("<p>Turn this button \"on\" to send the robot to an arbitrary location within the map.  </p>"
           "<p>Click on the target location in the map with the left mouse button.  If the robot should have a "
           "specific heading upon arrival, then drag the mouse in the desired direction.  </p>"
           "<p>Note that the command will not be sent until the mouse button is released.  To cancel a marking "
           "operation that is in progress, drag the mouse outside of the map window and then release the "
           "button. </p>"));
  }

  // With a single robot there is nothing to pick, so myPickRobotButton stays null.
  if (OvQEnv::getIt()->isMultiRobot())
  {
    myPickRobotButton =
        addToggleButton(QStringLiteral("map_pick_robot.png"), MAP_ICON_FOLDER, tr("Pick Robot"),
                        tr("Mouse-click in map to set current robot"), this, SLOT(handleSelectRobot(bool)));
    myPickRobotButton->setWhatsThis(
        tr("<p>Turn on this button to set the current robot by clicking on the robot in the map with the left "
           "mouse button.</p>To temporarily turn on this button, press and hold Ctrl-s ('s' for <b>s</b>elect "
           "robot).  The button will be turned off when Ctrl-s is released."));
  }

  addSeparator();
  // The action belongs to the map actions and is merely added to this bar; one that is missing
  // leaves a gap in the bar and is no error.
  if (OvQAction *centerAction = mapActions->centerRobotAction())
    centerAction->addTo(this);
  if (OvQAction *fitAction = mapActions->fitInWindowAction())
    fitAction->addTo(this);
  addSeparator();

  addZoomButtons();

  // The main window shows the pan palette; a window without the slot (none
  // given, or not the application's) is left out of the connection.
  QObject *paletteOwner = nullptr;
  // indexOfSlot() takes the plain normalized signature, while the connection below needs the
  // SLOT() form. The slot is therefore spelled twice, and a rename must change both places, or the
  // button loses its palette without a compile error.
  if (mainWindow != nullptr && mainWindow->metaObject()->indexOfSlot(PAN_PALETTE_SLOT) >= 0)
    paletteOwner = mainWindow;
  myPanButton = addToggleButton(QStringLiteral("map_pan.png"), MAP_ICON_FOLDER, tr("  Pan  "),
                                tr("Show tools to pan map"), paletteOwner,
                                paletteOwner != nullptr ? SLOT(handlePanToggled(bool)) : nullptr);
  // This connection is separate from the palette's, so the tool tip and enabled state are kept up
  // even when no window shows a palette.
  connect(myPanButton, &OvQToolButton::toggled, this, &CorvanToolBarMap::handlePanButtonToggled);
  // Sets the starting state of the pan button, which must exist by now, for a view that may
  // already be tracking a robot.
  handleTrackingRobotChanged();

  addSeparator();
  if (OvQAction *gridAction = mapActions->showGridAction())
    gridAction->addTo(this);

  for (const char *layer : ROBOT_LAYERS)
  {
    const QString layerName = QString::fromLatin1(layer);
    // A layer for which the map actions hold no data gets no button, so the bar may offer fewer
    // than the listed layers.
    if (!mapActions->hasRobotItemData(layerName))
      continue;
    if (OvQActionPlusString *layerAction = mapActions->showRobotItemAction(layerName, false))
      layerAction->addTo(this);
  }

  // The handler is connected after the buttons are made, so a mode change it reports finds them in
  // place.
  if ((mySendRobotButton != nullptr) || (myPickRobotButton != nullptr))
  {
    if (M *modeManager = M::getIt())
      connect(modeManager, &M::activeChanged, this, &CorvanToolBarMap::handleActiveChanged);
  }

  // Follows GO_TO_POINT from the start rather than from the next change of
  // the current robot.
  if (mySendRobotButton != nullptr)
    mySendRobotButton->bindRobotCommand(myRobotId, OvQRobotCommands::GO_TO_POINT);
}

CorvanToolBarMap::~CorvanToolBarMap()
{
  // Buttons going with the bar would report their last toggles to a bar
  // that is half gone.
  for (OvQToolButton *button : {mySendRobotButton.data(), myPickRobotButton.data(), myPanButton.data()})
    if (button != nullptr)
      disconnect(button, nullptr, this, nullptr);
}

int CorvanToolBarMap::robotId() const
{
  return myRobotId;
}

OvQToolButton *CorvanToolBarMap::panButton()
{
  return myPanButton;
}

// Moves the send button to the new robot's GO_TO_POINT command, so that its state no longer
// follows the previous robot.
void CorvanToolBarMap::setRobotId(int robotId)
{
  myRobotId = robotId;
  if (mySendRobotButton != nullptr)
    mySendRobotButton->bindRobotCommand(myRobotId, OvQRobotCommands::GO_TO_POINT);
}

// The argument is ignored; the button itself is asked for its state. Without a map view or a
// current robot no mode is changed.
void CorvanToolBarMap::handleSendRobotToPoint(bool)
{
  if (mapView() == nullptr || myRobotId == 0)
    return;
  M *modeManager = M::getIt();
  if (modeManager == nullptr || mySendRobotButton == nullptr)
    return;

  mySendRobotButton->setToolTip(QString());
  if (mySendRobotButton->isChecked())
  {
    // If the manager reports this back through activeChanged, handleActiveChanged() checks a
    // button that is already checked. Qt emits no toggled() for an unchanged state, so the round
    // trip ends there.
    modeManager->activate(M::GO_TO_POINT_MODE);
    mySendRobotButton->setToolTip(tr("Cancel robot to point"));
  }
  else
  {
    modeManager->deactivate(M::GO_TO_POINT_MODE);
    mySendRobotButton->setToolTip(tr("Send robot to point"));
  }
}

void CorvanToolBarMap::handleSelectRobot(bool isOn)
{
  // The flag is set while handleActiveChanged() writes the button. Such a toggle came from the
  // mode manager and must not be sent back to it as a new request.
  if (myIsIgnoring)
    return;
  M *modeManager = M::getIt();
  if (!OVQ_ASSERT((modeManager != NULL) && (myPickRobotButton != NULL)))
    return;
  qDebug("CorvanActionsRobotTools::handleSelectRobot(%i)", isOn ? 1 : 0);
  myPickRobotButton->setToolTip(QString());
  if (isOn)
  {
    myPickRobotButton->setToolTip(tr("Cancel set current robot"));
    modeManager->activate(M::PICK_ROBOT_MODE);
  }
  else
  {
    myPickRobotButton->setToolTip(tr("Mouse-click in map to set current robot"));
    modeManager->deactivate(M::PICK_ROBOT_MODE);
  }
}

void CorvanToolBarMap::handleActiveChanged(int mode, bool isActive)
{
  // The flag must be cleared again at the end, so the cases leave with break; a return among them
  // would leave handleSelectRobot() ignoring the user's clicks.
  myIsIgnoring = true;
  switch (mode)
  {
  case M::TRACK_ROBOT_MODE:
    // Tracking can be switched from outside this bar, so the action's on state is set from the
    // mode and not from clicks.
    if (OvQActionsMap *mapActions = getMapActions())
      if (OvQAction *centerAction = mapActions->centerRobotAction())
        centerAction->setOn(isActive);
    break;
  case M::GO_TO_POINT_MODE:
    if (mySendRobotButton != nullptr)
      mySendRobotButton->setChecked(isActive);
    break;
  case M::PICK_ROBOT_MODE:
    if (myPickRobotButton != nullptr)
      myPickRobotButton->setChecked(isActive);
    break;
  // Other modes have no button here and change nothing.
  default:
    break;
  }
  myIsIgnoring = false;
}

void CorvanToolBarMap::handlePanButtonToggled(bool isOn)
{
  if (myPanButton == nullptr)
    return;
  if (isOn)
  {
    myPanButton->setToolTip(tr("Hide tools to pan map"));
  }
  else
  {
    myPanButton->setToolTip(tr("Show tools to pan map"));
    // Tracking may have started while the palette was open, when the button was left enabled. Now
    // that the button is off, it takes the state that handleTrackingRobotChanged() had put off.
    myPanButton->setEnabled(!myIsTracking);
  }
}

void CorvanToolBarMap::handleTrackingRobotChanged()
{
  OvQToolBarMap::handleTrackingRobotChanged();
  OvQMapView *view = mapView();
  // A missing view counts as not tracking, which leaves the pan button usable.
  myIsTracking = view != nullptr && view->trackingRobot() != nullptr;
  // A button that is on stays enabled even when tracking starts, because the user needs it to hide
  // the palette again; handlePanButtonToggled() disables it afterwards.
  if (myPanButton != nullptr && !myPanButton->isChecked())
    myPanButton->setEnabled(!myIsTracking);
}

void CorvanToolBarMap::handleSendRobotEnabledChanged(bool isEnabled)
{
  if (!OVQ_ASSERT(mySendRobotButton != NULL))
    return;
  // When the robot can no longer take the command, unchecking the button lets its toggle handler
  // leave GO_TO_POINT_MODE, so the map does not stay in a mode that cannot be carried out. With
  // robot id 0 that handler would return early, so the button is left as it is.
  if (!isEnabled && myRobotId != 0 && mySendRobotButton->isChecked())
    mySendRobotButton->setChecked(false);
}
