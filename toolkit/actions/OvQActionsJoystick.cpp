/*
 * Keeps the drive toggles for the robot and its cameras in step with the joystick's current mode,
 * in both directions. Switching an action calls handleDriveRobot or handleDriveCamera, which set
 * the mode; the joystick's modeChanged signal leads to handleJoystickModeChanged, which switches
 * the actions to match. updateDriveMode derives the robot's drive command and joystick mode from
 * what its commander offers, so it has to run after each change of robot ID. The joystick is held
 * by a guarded pointer and is checked before use.
 */
#include "OvQActionsJoystick.h"

#include "OvQAction.h"
#include "OvQActionPlusString.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraJoystick.h"
#include "OvQEnv.h"
#include "OvQJoystick.h"
#include "OvQModalJoystick.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"
#include "OvQTextUtil.h"

#include <QActionGroup>
#include <QPointer>
#include <QTextDocument>

#include <map>
#include <vector>

namespace
{
typedef OvQRobotCommands C;

// The three drive modes count as one here: whichever the joystick is in, the drive action shows as
// on.
bool isDriveMode(int modeId)
{
  return modeId == OvQModalJoystick::DRIVE_MODE_ID ||
         modeId == OvQModalJoystick::RATIO_DRIVE_MODE_ID ||
         modeId == OvQModalJoystick::LATERAL_RATIO_DRIVE_MODE_ID;
}
} // namespace

struct OvQActionsJoystick::Impl
{
  int myRobotId = 0;
  // Stays -1 while the robot offers no drive command, which is what isDriveRobotAvailable tests.
  int myDriveCommand = -1;
  // Set together with myDriveCommand in updateDriveMode; the two must always describe the same
  // robot.
  int myRobotJoystickMode = -1;
  QActionGroup *myActionGroup = nullptr;
  OvQAction *myDriveRobotAction = nullptr;
  /// By camera name; the set deletes them.
  std::map<QString, QPointer<OvQActionPlusString>> myDriveCameraActions;
  // Becomes null when the joystick is destroyed.
  QPointer<OvQJoystick> myJoystick;
};

OvQActionsJoystick::OvQActionsJoystick(int robotId, QObject *parent, bool isFollowingCurrentRobot)
  : OvQActionSet(parent), myImpl(new Impl)
{
  myImpl->myRobotId = robotId;
  myImpl->myJoystick = OvQJoystick::getIt();
  init(isFollowingCurrentRobot);
}

OvQActionsJoystick::OvQActionsJoystick(int robotId, QObject *parent, bool isFollowingCurrentRobot,
                                       OvQJoystick *joystick)
  : OvQActionSet(parent), myImpl(new Impl)
{
  myImpl->myRobotId = robotId;
  myImpl->myJoystick = joystick;
  init(isFollowingCurrentRobot);
}

void OvQActionsJoystick::init(bool isFollowingCurrentRobot)
{
  // With a parent, the group belongs to it and not to this set.
  QObject *groupParent = parent() != nullptr ? parent() : this;
  myImpl->myActionGroup = new QActionGroup(groupParent);
  // Groups are exclusive by default. Here handleJoystickModeChanged decides which action is on,
  // and all of them may be off.
  myImpl->myActionGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

  if (OvQJoystick *joystick = myImpl->myJoystick.data())
  {
    connect(joystick, &OvQJoystick::connectionChanged, this,
            &OvQActionsJoystick::handleJoystickConnectionChanged);
    connect(joystick, &OvQJoystick::modeChanged, this,
            &OvQActionsJoystick::handleJoystickModeChanged);
    // The signals report later changes only, so the present state is applied by hand. The two
    // action getters do the same for actions they make after this.
    handleJoystickConnectionChanged(joystick->isConnected());
    handleJoystickModeChanged(joystick->getCurrentMode());
  }
  updateDriveMode();
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQActionsJoystick::~OvQActionsJoystick()
{
  // Actions already deleted by their parent have left null pointers, which delete accepts.
  for (auto &entry : myImpl->myDriveCameraActions)
    delete entry.second.data();
  myImpl->myDriveCameraActions.clear();
}

int OvQActionsJoystick::robotId() const
{
  return myImpl->myRobotId;
}

QActionGroup *OvQActionsJoystick::getActionGroup()
{
  return myImpl->myActionGroup;
}

QString OvQActionsJoystick::getCameraDisplayName(const QString &cameraName)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  OvQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  const QString displayName = cameras != nullptr ? cameras->getDisplayName(cameraName) : QString();
  // Without a toolkit, a collection or a display name, the camera name itself is shown.
  return displayName.isEmpty() ? cameraName : displayName;
}

OvQAction *OvQActionsJoystick::getDriveRobotAction()
{
  Impl &d = *myImpl;
  if (d.myDriveRobotAction == nullptr)
  {
    d.myDriveRobotAction =
        createToggleAction("robot_joystick.png", "robot/", tr("&Joystick Robot"),
                           tr("Drive robot with joystick"), SLOT(handleDriveRobot(bool)),
                           "/joystickRobot");
    d.myActionGroup->addAction(d.myDriveRobotAction);
    // The new action has missed all earlier signals, so it takes over the connection and mode now.
    // It must already be stored in the member, because the handlers reach it there.
    if (OvQJoystick *joystick = d.myJoystick.data())
    {
      handleJoystickConnectionChanged(joystick->isConnected());
      handleJoystickModeChanged(joystick->getCurrentMode());
    }
    d.myDriveRobotAction->setWhatsThis(
        tr("<p>Turn on this button to drive the robot with the joystick. </p><p>This button is "
           "disabled if a joystick is not connected to the PC.  </p>"));
  }
  return d.myDriveRobotAction;
}

OvQActionPlusString *OvQActionsJoystick::getDriveCameraAction(const QString &cameraName)
{
  Impl &d = *myImpl;
  // An empty name gets no action, so callers must be ready for null.
  if (cameraName.isEmpty())
    return nullptr;
  auto found = d.myDriveCameraActions.find(cameraName);
  if (found != d.myDriveCameraActions.end() && !found->second.isNull())
    return found->second.data();

  const QString displayName = getCameraDisplayName(cameraName);
  OvQActionPlusString *action = createToggleActionPlusString(
      cameraName, "camera_joystick.png", "camera/", tr("&Joystick Camera"),
      tr("Drive camera with joystick"), SLOT(handleDriveCamera(bool, const QString &)),
      "/joystickCamera");
  // Stored before the handlers below run, since they find the camera actions through this map.
  d.myDriveCameraActions[cameraName] = action;
  d.myActionGroup->addAction(action);
  if (OvQJoystick *joystick = d.myJoystick.data())
  {
    handleJoystickConnectionChanged(joystick->isConnected());
    handleJoystickModeChanged(joystick->getCurrentMode());
  }
  // The display name comes from the robot's server.
  action->setWhatsThis(tr("<p>Turn on this button to manipulate %1 with the joystick. </p><p>This "
                          "button is disabled if a joystick is not connected to the PC.  </p>")
                           .arg(displayName.toHtmlEscaped()));
  return action;
}

bool OvQActionsJoystick::isDriveRobotAvailable()
{
  return myImpl->myDriveCommand != -1;
}

bool OvQActionsJoystick::isDriveCameraAvailable(const QString &cameraName)
{
  if (cameraName.isEmpty())
    return false;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  return commander != nullptr && commander->isCameraCommandAvailable(C::DRIVE_CAMERA, cameraName);
}

// Works out both drive values afresh for the current robot ID, preferring RATIO_DRIVE over DRIVE
// when the commander offers both.
void OvQActionsJoystick::updateDriveMode()
{
  Impl &d = *myImpl;
  // Cleared first, so that a robot without a commander does not keep the previous robot's values.
  d.myDriveCommand = -1;
  d.myRobotJoystickMode = -1;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(d.myRobotId);
  OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  if (commander == nullptr)
    return;
  OvQRobotData *robotData = toolkit->getRobotData();
  if (commander->isCommandAvailable(C::RATIO_DRIVE))
  {
    d.myDriveCommand = C::RATIO_DRIVE;
    // A ratio-drive robot with lateral velocity gets the lateral mode; one without it, or without
    // robot data, gets the plain ratio mode.
    d.myRobotJoystickMode = (robotData != nullptr && robotData->hasLatVelocity())
                                ? OvQModalJoystick::LATERAL_RATIO_DRIVE_MODE_ID
                                : OvQModalJoystick::RATIO_DRIVE_MODE_ID;
  }
  else if (commander->isCommandAvailable(C::DRIVE))
  {
    d.myDriveCommand = C::DRIVE;
    d.myRobotJoystickMode = OvQModalJoystick::DRIVE_MODE_ID;
  }
  // A switched-on action takes the joystick to the new robot's mode.
  if (d.myDriveRobotAction != nullptr)
    handleDriveRobot(d.myDriveRobotAction->isOn());
}

void OvQActionsJoystick::setRobotId(int robotId)
{
  Impl &d = *myImpl;
  // The order matters: updateDriveMode reads the new ID, and the binding below uses the command it
  // finds.
  d.myRobotId = robotId;
  // Robot ID 0 disables the whole group at once.
  d.myActionGroup->setEnabled(robotId != 0);
  updateDriveMode();
  if (d.myDriveRobotAction != nullptr)
    d.myDriveRobotAction->bindRobotCommand(robotId, d.myDriveCommand);
}

void OvQActionsJoystick::handleDriveRobot(bool isOn)
{
  OvQJoystick *joystick = myImpl->myJoystick.data();
  if (!OVQ_ASSERT(joystick != NULL))
    return;
  // Switching off releases the joystick only if it is still in this robot's mode. When a camera
  // mode takes over, handleJoystickModeChanged switches the drive action off, and without this
  // check that would throw the joystick out of the camera mode.
  if (isOn)
    joystick->setCurrentMode(myImpl->myRobotJoystickMode);
  else if (joystick->getCurrentMode() == myImpl->myRobotJoystickMode)
    joystick->setCurrentMode(OvQModalJoystick::NULL_MODE_ID);
}

void OvQActionsJoystick::handleDriveCamera(bool isOn, const QString &cameraName)
{
  OvQJoystick *joystick = myImpl->myJoystick.data();
  if (!OVQ_ASSERT(joystick != NULL))
    return;
  const QList<int> modeIds = joystick->getModeIds();
  for (int modeId : modeIds)
  {
    // Modes that are not camera joysticks give null from the cast and are skipped.
    OvQCameraJoystick *camera = dynamic_cast<OvQCameraJoystick *>(joystick->getModalJoystick(modeId));
    if (camera == nullptr || camera->cameraName() != cameraName)
      continue;
    // Switching on takes the first mode of that camera and stops.
    if (isOn)
    {
      joystick->setCurrentMode(modeId);
      return;
    }
    // Switching off clears the mode only if it is the current one; otherwise the search goes on,
    // as a later mode may belong to the same camera.
    if (joystick->getCurrentMode() == modeId)
    {
      joystick->setCurrentMode(OvQModalJoystick::NULL_MODE_ID);
      return;
    }
  }
}

void OvQActionsJoystick::handleJoystickConnectionChanged(bool isConnected)
{
  Impl &d = *myImpl;
  if (d.myDriveRobotAction != nullptr)
  {
    d.myDriveRobotAction->setEnabled(isConnected);
    // The second text is cleared here; in a drive mode, the mode update further down puts
    // "Joystick drives robot" back. While disconnected, the old texts stay.
    if (isConnected)
      d.myDriveRobotAction->setToggleToolTips(tr("Drive robot with joystick"), QString());
  }
  for (auto &entry : d.myDriveCameraActions)
  {
    // Entries stay in the map after their action is deleted, so null is possible.
    OvQActionPlusString *action = entry.second.data();
    if (action == nullptr)
      continue;
    action->setEnabled(isConnected);
    if (isConnected)
      action->setToggleToolTips(
          OvQTextUtil::plainToolTip(tr("Point/zoom %1 with joystick").arg(getCameraDisplayName(entry.first))),
          QString());
  }
  // Has to come last, because it restores the tool tip cleared above and matches the switches to
  // the mode.
  if (isConnected && !d.myJoystick.isNull())
    handleJoystickModeChanged(d.myJoystick->getCurrentMode());
}

void OvQActionsJoystick::handleJoystickModeChanged(int modeId)
{
  Impl &d = *myImpl;
  // Every switch that changes an action calls its handler, which finds the
  // joystick in the mode already (or no longer in the action's mode) and
  // leaves it, except that a drive action switched on moves the joystick to
  // this robot's drive mode.
  bool isCameraMode = false;
  // Camera whose mode is current; used only when isCameraMode is set.
  QString cameraOn;
  if (modeId != OvQModalJoystick::NULL_MODE_ID && !isDriveMode(modeId) && !d.myJoystick.isNull())
  {
    OvQCameraJoystick *camera =
        dynamic_cast<OvQCameraJoystick *>(d.myJoystick->getModalJoystick(modeId));
    if (camera != nullptr)
    {
      isCameraMode = true;
      cameraOn = camera->cameraName();
    }
  }

  // Everything that should be off is switched off before anything is switched on.
  if (!isDriveMode(modeId) && d.myDriveRobotAction != nullptr)
    d.myDriveRobotAction->setOn(false);
  // Copies of the pointers: a handler may add to the map.
  std::vector<QPointer<OvQActionPlusString>> cameraActions;
  for (auto &entry : d.myDriveCameraActions)
    cameraActions.push_back(entry.second);
  for (const QPointer<OvQActionPlusString> &action : cameraActions)
  {
    // In the mode of camera "ptz" all camera actions but "ptz" go off; in any other kind of mode,
    // all of them do.
    if (!action.isNull() && (!isCameraMode || action->getString() != cameraOn))
      action->setOn(false);
  }
  if (isCameraMode)
  {
    // Looked up only now, after the handlers have run, because they may have changed the map. A
    // camera without an action is passed over.
    auto found = d.myDriveCameraActions.find(cameraOn);
    if (found != d.myDriveCameraActions.end() && !found->second.isNull())
      found->second->setOn(true);
  }
  if (isDriveMode(modeId) && d.myDriveRobotAction != nullptr)
  {
    // If the joystick enters DRIVE_MODE_ID while this robot uses RATIO_DRIVE_MODE_ID, switching
    // the action from off to on runs handleDriveRobot, which sets the ratio mode.
    d.myDriveRobotAction->setOn(true);
    d.myDriveRobotAction->setToggleToolTips(tr("Drive robot with joystick"),
                                            tr("Joystick drives robot"));
  }
}
