/*
 * Builds the button bar of one camera and keeps its toggles in step with the joystick action and
 * the camera's reported mode. A press goes from the button's slot to the robot's commander; a
 * report comes back from the camera data and moves the buttons with myIsUpdatingFromData set, so
 * that it is not sent out again. The joystick button sends no command itself but mirrors the
 * action found through setActions(), which must be called before that button can work. The buttons
 * are made once, for the first robot; setRobotId() moves the bar to the camera at the same index
 * of another robot and enables or disables them.
 */
#include "OvQMiniToolBarVideo.h"

#include "OvQActionPlusString.h"
#include "OvQActionsCamera.h"
#include "OvQActionsJoystick.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraParamDialog.h"
#include "OvQEnv.h"
#include "OvQInputCut.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQUserPrefs.h"

#include <QStringList>
#include <QToolButton>

namespace
{
typedef OvQRobotCommands C;

const char *const VIDEO_BAR_ICON_FOLDER = "camera/";

/// The settings group of a camera's bar. The camera name comes from the
/// robot's server: escaped, it can never reach another group.
QString settingsGroup(const QString &cameraName)
{
  return QStringLiteral("ToolBar/Camera") + OvQUserPrefs::escapeName(cameraName);
}
} // namespace

OvQMiniToolBarVideo::OvQMiniToolBarVideo(int robotId, const QString &cameraName, int orientation,
                                         QWidget *parent, const char *name, bool isFollowingCurrentRobot)
  : OvQMiniToolBar(settingsGroup(cameraName), orientation == 0 ? Qt::Horizontal : Qt::Vertical, parent, name),
    myRobotId(robotId),
    myCameraIndex(-1),
    myCameraName(cameraName),
    myIsUpdatingFromData(false)
{
  connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &OvQMiniToolBarVideo::handleInputCut);
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  OvQCameraCollectionData *collection = toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  // The bar then stays without buttons and with index -1, so a later setRobotId() finds no camera
  // for it either.
  if (toolkit == nullptr || commander == nullptr || collection == nullptr)
  {
    ovqAssertFailed("(toolkit != NULL) && (commander != NULL) && (toolkit->getCameraCollectionData() != NULL)",
                    __FILE__, __LINE__);
    return;
  }
  myCameraCollectionPtr = collection;
  // The index, not the name, is what carries the bar over to another robot in setRobotId(). It is
  // -1 when the robot has no camera of this name.
  myCameraIndex = collection->getCameraNames().indexOf(cameraName);
  myCameraDataPtr = toolkit->getCameraData(cameraName);

  // Here availability decides whether a button exists at all. One that is left out now is not
  // added for a later robot; setRobotId() only enables or disables those that were made.
  if (isButtonAvailable(LOOK_AT_GOAL_BUTTON))
  {
    myLookAtGoalButton =
        addToggleButton(QStringLiteral("small_camera_goal.png"), VIDEO_BAR_ICON_FOLDER, QStringLiteral("Goal"),
                        tr("Automatically look at destination goal"), this, SLOT(handleLookAtGoalButtonToggled(bool)));
    addSeparator();
  }
  if (isButtonAvailable(POINT_BUTTON))
    myPointButton = addToggleButton(QStringLiteral("small_camera_point.png"), VIDEO_BAR_ICON_FOLDER, QStringLiteral("Point"),
                                    tr("Point camera with mouse click"), this, SLOT(handlePointButtonToggled(bool)));
  if (isButtonAvailable(JOYSTICK_BUTTON))
    myJoystickButton =
        addToggleButton(QStringLiteral("small_camera_joystick.png"), VIDEO_BAR_ICON_FOLDER, QStringLiteral("Joystick"),
                        tr("Point camera with joystick"), this, SLOT(handleJoystickButtonToggled(bool)));
  if (isButtonAvailable(RESET_BUTTON))
    myResetButton = addButton(QStringLiteral("small_camera_reset.png"), VIDEO_BAR_ICON_FOLDER, QStringLiteral("Reset"),
                              tr("Reset camera"), this, SLOT(handleResetButtonClicked()));
  addSeparator();
  if (isButtonAvailable(SHOW_CONTROLS_BUTTON))
  {
    myShowControlsButton =
        addToggleButton(QStringLiteral("small_camera_controls.png"), VIDEO_BAR_ICON_FOLDER, QStringLiteral("ShowControls"),
                        tr("Show camera controls"), this, SLOT(handleShowControlsButtonToggled(bool)));
    // Runs the toggled slot, which sets the "Hide" tool tip. Its signal goes out while the bar is
    // still being built, so an owner must read isShowControlsOn() for the starting state.
    myShowControlsButton->setChecked(true);
  }
  if (isButtonAvailable(SETTINGS_BUTTON))
    mySettingsButton = addButton(QStringLiteral("small_camera_params.png"), VIDEO_BAR_ICON_FOLDER, QStringLiteral("Settings"),
                                 tr("Edit camera settings"), this, SLOT(handleParamButtonClicked()));

  // Comes after the buttons, because data that is already initialized moves them at once.
  if (myCameraDataPtr != nullptr)
    connectCameraData();
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQMiniToolBarVideo::~OvQMiniToolBarVideo() = default;

int OvQMiniToolBarVideo::robotId() const
{
  return myRobotId;
}

QString OvQMiniToolBarVideo::cameraName() const
{
  return myCameraName;
}

int OvQMiniToolBarVideo::cameraIndex() const
{
  return myCameraIndex;
}

OvQActionsCamera *OvQMiniToolBarVideo::cameraActions() const
{
  return myCameraActions.data();
}

OvQActionsJoystick *OvQMiniToolBarVideo::joystickActions() const
{
  return myJoystickActions.data();
}

QToolButton *OvQMiniToolBarVideo::lookAtGoalButton() const
{
  return myLookAtGoalButton;
}

QToolButton *OvQMiniToolBarVideo::pointButton() const
{
  return myPointButton;
}

QToolButton *OvQMiniToolBarVideo::joystickButton() const
{
  return myJoystickButton;
}

QToolButton *OvQMiniToolBarVideo::resetButton() const
{
  return myResetButton;
}

QToolButton *OvQMiniToolBarVideo::showControlsButton() const
{
  return myShowControlsButton;
}

QToolButton *OvQMiniToolBarVideo::settingsButton() const
{
  return mySettingsButton;
}

OvQCameraParamDialog *OvQMiniToolBarVideo::paramDialog() const
{
  return myParamDialog;
}

QToolButton *OvQMiniToolBarVideo::button(int button) const
{
  // Null stands both for a button that was not made and for an unknown index; the loop in
  // setRobotId() relies on it to skip them.
  switch (button)
  {
  case LOOK_AT_GOAL_BUTTON:
    return myLookAtGoalButton;
  case POINT_BUTTON:
    return myPointButton;
  case JOYSTICK_BUTTON:
    return myJoystickButton;
  case RESET_BUTTON:
    return myResetButton;
  case SHOW_CONTROLS_BUTTON:
    return myShowControlsButton;
  case SETTINGS_BUTTON:
    return mySettingsButton;
  default:
    return nullptr;
  }
}

// Asked twice in a bar's life: by the constructor to decide what to make, and by setRobotId() to
// decide what to enable.
bool OvQMiniToolBarVideo::isButtonAvailable(int button)
{
  if (myCameraName.isEmpty())
    return false;
  // Tested before the camera data, since this button needs only the collection's parameter names
  // and works for a camera without data.
  if (button == SETTINGS_BUTTON)
    return myCameraCollectionPtr != nullptr && !myCameraCollectionPtr->getParamNames(myCameraName).isEmpty();
  OvQCameraData *cameraData = myCameraDataPtr.data();
  if (cameraData == nullptr)
    return false;
  // Needs the camera data but no command, so it does not depend on a commander.
  if (button == SHOW_CONTROLS_BUTTON)
    return true;

  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  auto isOffered = [this, commander](int commandId) {
    return commander != nullptr && commander->isCameraCommandAvailable(commandId, myCameraName);
  };
  switch (button)
  {
  case LOOK_AT_GOAL_BUTTON:
    // All three must hold: the camera reports modes, looking at the goal is among them, and the
    // robot accepts the command that sets a mode.
    return cameraData->hasModes() && cameraData->isCameraModeAvailable(OvQCameraData::LOOK_AT_GOAL_MODE) &&
           isOffered(C::SET_CAMERA_MODE);
  case POINT_BUTTON:
    // Pointing and the joystick use different commands: a camera that takes DRIVE_CAMERA but not
    // SET_CAMERA_PERCENT gets a joystick button and no point button.
    return isOffered(C::SET_CAMERA_PERCENT);
  case JOYSTICK_BUTTON:
    return isOffered(C::DRIVE_CAMERA);
  case RESET_BUTTON:
    return isOffered(C::RESET_CAMERA);
  default:
    return false;
  }
}

void OvQMiniToolBarVideo::switchButton(QToolButton *button, bool isOn)
{
  // Accepts null, so callers need not know which buttons were made. A real change runs the
  // button's toggled slot, which may send a command unless myIsUpdatingFromData is set.
  if (button != nullptr && button->isChecked() != isOn)
    button->setChecked(isOn);
}

void OvQMiniToolBarVideo::connectCameraData()
{
  if (myCameraDataPtr == nullptr)
    return;
  // True means that the data is ready already and the slot must be called here; otherwise it runs
  // when the data reports its initialization.
  if (myCameraDataPtr->connectInitialized(this, SLOT(handleCameraDataInitialized()), nullptr))
    handleCameraDataInitialized();
}

void OvQMiniToolBarVideo::setActions(OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions)
{
  myCameraActions = cameraActions;
  myJoystickActions = joystickActions;

  OvQActionPlusString *driveCameraAction =
      joystickActions != nullptr ? joystickActions->getDriveCameraAction(myCameraName) : nullptr;
  const int joystickIndex = myJoystickButton != nullptr ? getButtonIndex(myJoystickButton) : -1;
  // Without an action for this camera the joystick button could drive nothing, so it is hidden
  // rather than just disabled; a later call that finds an action shows it again.
  if (driveCameraAction == nullptr)
  {
    if (joystickIndex >= 0)
      setButtonHiddenByApp(joystickIndex, true);
    return;
  }

  // A set handed over again must not double the connections.
  connect(driveCameraAction, &QAction::toggled, this, &OvQMiniToolBarVideo::handleJoystickActionToggled,
          Qt::UniqueConnection);
  connect(driveCameraAction, &OvQAction::enabledChanged, this,
          &OvQMiniToolBarVideo::handleJoystickActionEnabledChanged, Qt::UniqueConnection);
  if (myJoystickButton != nullptr)
  {
    if (joystickIndex >= 0)
      setButtonHiddenByApp(joystickIndex, false);
    switchButton(myJoystickButton, false);
    myJoystickButton->setEnabled(true);
  }
  // The signals tell only of later changes, so the action's present state is copied to the button
  // by hand.
  handleJoystickActionToggled(driveCameraAction->isOn());
  handleJoystickActionEnabledChanged(driveCameraAction->isEnabled());
}

void OvQMiniToolBarVideo::setShowControlsOn(bool isOn)
{
  switchButton(myShowControlsButton, isOn);
}

bool OvQMiniToolBarVideo::isShowControlsOn()
{
  return myShowControlsButton != nullptr && myShowControlsButton->isChecked();
}

void OvQMiniToolBarVideo::setRobotId(int robotId)
{
  // Returning early keeps the toggles, the connections and a running joystick drive as they are.
  if (robotId == myRobotId)
    return;

  bool wasDrivenByJoystick = false;
  if (myRobotId != 0)
  {
    // Otherwise reports of the old robot's camera would go on moving the buttons of the new one.
    if (myCameraDataPtr != nullptr)
      disconnect(myCameraDataPtr.data(), nullptr, this, nullptr);
    OvQActionPlusString *oldAction =
        myJoystickActions != nullptr ? myJoystickActions->getDriveCameraAction(myCameraName) : nullptr;
    if (oldAction != nullptr)
    {
      // The state is read before the action is switched off, and the action is switched off before
      // it is disconnected, so that the joystick button still follows. All this needs the old
      // camera name, which is cleared below.
      wasDrivenByJoystick = oldAction->isOn();
      oldAction->setOn(false);
      disconnect(oldAction, nullptr, this, nullptr);
    }
  }

  myRobotId = robotId;
  myCameraCollectionPtr = nullptr;
  myCameraDataPtr = nullptr;
  // Emptied before the lookup, so that a failure at any step leaves no name, and
  // isButtonAvailable() then refuses every button.
  myCameraName = QString();

  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    OvQCameraCollectionData *collection = toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
    myCameraCollectionPtr = collection;
    if (collection != nullptr)
    {
      const QStringList names = collection->getCameraNames();
      // A bar made for index 1 finds no camera on a robot with a single one: 1 is not below the
      // size of 1, the name stays empty and the buttons are disabled.
      if (myCameraIndex >= 0 && myCameraIndex < names.size())
        myCameraName = names.at(myCameraIndex);
      if (!myCameraName.isEmpty())
        myCameraDataPtr = toolkit->getCameraData(myCameraName);
    }
  }

  for (int index = 0; index < BUTTON_COUNT; ++index)
  {
    if (QToolButton *made = button(index))
      made->setEnabled(isButtonAvailable(index));
  }

  if (myCameraName.isEmpty())
  {
    handleJoystickActionEnabledChanged(false);
  }
  else
  {
    // Finds the action of the new camera and connects it. Its enabled state then replaces the one
    // the loop above gave the joystick button.
    setActions(myCameraActions, myJoystickActions);
    OvQActionPlusString *newAction =
        myJoystickActions != nullptr ? myJoystickActions->getDriveCameraAction(myCameraName) : nullptr;
    // The joystick drive moves along with the bar: if it was on for the old camera, it goes on for
    // the new one, and otherwise off. Set after setActions(), so that the button hears the change.
    if (newAction != nullptr)
      newAction->setOn(wasDrivenByJoystick);
  }

  // Last, because the slot may run at once and must find the new robot, camera name and actions in
  // place.
  if (myCameraDataPtr != nullptr)
    connectCameraData();
}

void OvQMiniToolBarVideo::setEnabled(bool isEnabled)
{
  QWidget::setEnabled(isEnabled);
  if (!isEnabled || myJoystickButton == nullptr)
    return;
  OvQActionPlusString *driveCameraAction =
      myJoystickActions != nullptr ? myJoystickActions->getDriveCameraAction(myCameraName) : nullptr;
  // Enabling the bar does not by itself make the joystick usable; its button takes the state of
  // the action and stays disabled when there is none.
  myJoystickButton->setEnabled(driveCameraAction != nullptr && driveCameraAction->isEnabled());
}

void OvQMiniToolBarVideo::handleResetButtonClicked()
{
  // Looked up at each click instead of being kept, as the robot may have gone; the click then does
  // nothing.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander != nullptr)
    commander->sendCameraCommand(C::RESET_CAMERA, myCameraName);
}

void OvQMiniToolBarVideo::handleParamButtonClicked()
{
  if (myParamDialog == nullptr)
  {
    // The dialog belongs to the bar's parent, or to the bar when it has none,
    // so that it never outlives both.
    QWidget *dialogParent = parentWidget() != nullptr ? parentWidget() : this;
    myParamDialog = new OvQCameraParamDialog(myRobotId, myCameraName, dialogParent, nullptr, false,
                                             Qt::WindowFlags(), true);
  }
  myParamDialog->show();
  // Showing a dialog that is already open does not bring it forward, so it is raised as well.
  myParamDialog->raise();
}

void OvQMiniToolBarVideo::handleShowControlsButtonToggled(bool isOn)
{
  if (myShowControlsButton != nullptr)
    myShowControlsButton->setToolTip(isOn ? tr("Hide camera controls") : tr("Show camera controls"));
  // Goes out for changes made through setShowControlsOn() as well as for clicks.
  emit showControlsToggled(isOn);
}

void OvQMiniToolBarVideo::handleLookAtGoalButtonToggled(bool isOn)
{
  // A button moved by a mode report must not send that mode back. A click sends LOOK_AT_GOAL_MODE
  // when turned on and POSITION_MODE when turned off.
  if (!myIsUpdatingFromData)
  {
    OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
    if (commander != nullptr)
      commander->sendCameraCommand(C::SET_CAMERA_MODE, myCameraName,
                                   isOn ? OvQCameraData::LOOK_AT_GOAL_MODE : OvQCameraData::POSITION_MODE,
                                   nullptr, nullptr);
  }
  if (myLookAtGoalButton != nullptr)
    myLookAtGoalButton->setToolTip(isOn ? tr("Stop looking at goal") : tr("Automatically look at destination goal"));
}

void OvQMiniToolBarVideo::handlePointButtonToggled(bool isOn)
{
  // Only switching on sends a command; switching off leaves the camera in the mode it has.
  if (!myIsUpdatingFromData && isOn)
  {
    // The camera stops following anything, so that the clicks can point it.
    OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
    // Pointing is offered on the strength of SET_CAMERA_PERCENT alone, so a camera with a point
    // button may still not accept a mode command.
    if (commander != nullptr && commander->isCameraCommandAvailable(C::SET_CAMERA_MODE, myCameraName))
      commander->sendCameraCommand(C::SET_CAMERA_MODE, myCameraName, OvQCameraData::POSITION_MODE, nullptr,
                                   nullptr);
  }
  if (myPointButton != nullptr)
    myPointButton->setToolTip(isOn ? tr("Stop pointing camera") : tr("Point camera with mouse click"));
  // Sent also when a report or an input cut switches the button off, so that listeners learn that
  // pointing has ended.
  emit pointToggled(isOn);
}

void OvQMiniToolBarVideo::handleInputCut(int cause, int robotId)
{
  // Switching the button off runs its toggled slot, which emits pointToggled(false); no command
  // goes to the camera.
  if (myPointButton != nullptr && myPointButton->isChecked() && OvQInputCut::isCutFor(cause, robotId, myRobotId))
    switchButton(myPointButton, false);
}

void OvQMiniToolBarVideo::handleJoystickButtonToggled(bool isOn)
{
  if (myJoystickActions == nullptr)
  {
    ovqAssertFailed("myJoystickActions != NULL", __FILE__, __LINE__);
    return;
  }
  OvQActionPlusString *driveCameraAction = myJoystickActions->getDriveCameraAction(myCameraName);
  if (driveCameraAction == nullptr)
  {
    ovqAssertFailed("driveCameraAction != NULL", __FILE__, __LINE__);
    return;
  }
  // The comparison ends the round trip: the button sets the action, the action's toggled signal
  // reaches switchButton(), and that finds the button in the right state already.
  if (driveCameraAction->isOn() != isOn)
    driveCameraAction->setOn(isOn);
  if (myJoystickButton != nullptr)
    myJoystickButton->setToolTip(isOn ? tr("Turn off joystick") : tr("Point camera with joystick"));
}

void OvQMiniToolBarVideo::handleJoystickActionToggled(bool isOn)
{
  switchButton(myJoystickButton, isOn);
}

void OvQMiniToolBarVideo::handleJoystickActionEnabledChanged(bool isEnabled)
{
  if (myJoystickButton != nullptr)
    myJoystickButton->setEnabled(isEnabled);
}

void OvQMiniToolBarVideo::handleCameraDataInitialized()
{
  if (myCameraDataPtr == nullptr)
  {
    ovqAssertFailed("myCameraDataPtr", __FILE__, __LINE__);
    return;
  }
  // Drops the connection that waited for the initialization and any earlier one to dataChanged(),
  // so that running this slot again does not double the updates.
  disconnect(myCameraDataPtr.data(), nullptr, this, nullptr);
  connect(myCameraDataPtr.data(), SIGNAL(dataChanged()), this, SLOT(handleCameraDataChanged()));
  // The data may already hold a mode, which no later signal need announce.
  handleCameraDataChanged();
}

void OvQMiniToolBarVideo::handleCameraDataChanged()
{
  OvQCameraData *cameraData = myCameraDataPtr.data();
  if (cameraData == nullptr)
  {
    ovqAssertFailed("myCameraDataPtr", __FILE__, __LINE__);
    return;
  }
  if (!cameraData->hasModes())
    return;
  const QString mode = cameraData->getCameraMode();
  // Only a change of mode moves the buttons. If the operator presses the goal button and the next
  // report still says POSITION_MODE, as the last one did, the button is not thrown back.
  if (mode == myCameraMode)
    return;
  myCameraMode = mode;

  // Buttons moved here send nothing: the camera is in the mode already.
  myIsUpdatingFromData = true;
  // The point button is left alone here, because pointing by clicks works in this very mode.
  if (mode == OvQCameraData::POSITION_MODE)
  {
    switchButton(myLookAtGoalButton, false);
  }
  else if (mode == OvQCameraData::LOOK_AT_GOAL_MODE)
  {
    // The camera now aims by itself, so pointing by clicks ends before the goal button goes on.
    switchButton(myPointButton, false);
    switchButton(myLookAtGoalButton, true);
  }
  else if (mode == OvQCameraData::LOOK_AT_POINT_MODE)
  {
    // No button stands for this mode, so both go off. A mode that matches none of the three leaves
    // the buttons as they are.
    switchButton(myPointButton, false);
    switchButton(myLookAtGoalButton, false);
  }
  // Cleared only after the last switch: the toggled slots run inside setChecked(), so each of them
  // still sees the flag set.
  myIsUpdatingFromData = false;
}
