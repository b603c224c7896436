/*
 * Creates the reset actions of a robot's cameras and routes their activation to the robot. A fired
 * action calls handleResetCamera with its camera name, which passes through sendCameraCommand to
 * the commander. The robot ID is the shared state: collection and commander are looked up by it on
 * each use, so existing actions serve the new robot after setRobotId.
 */
#include "OvQActionsCamera.h"

#include "OvQActionPlusString.h"
#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQTextUtil.h"

#include <QPointer>
#include <QStringList>
#include <QTextDocument>

#include <map>

namespace
{
/// The robot's camera collection; null without a toolkit or collection.
OvQCameraCollectionData *cameraCollection(int robotId)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
}

} // namespace

struct OvQActionsCamera::Impl
{
  // Zero means no robot, so the constructor's setRobotId(0) changes nothing.
  int myRobotId = 0;
  /// By camera name; the set deletes them.
  std::map<QString, QPointer<OvQActionPlusString>> myResetActions;
};

OvQActionsCamera::OvQActionsCamera(int robotId, QObject *parent, bool isFollowingCurrentRobot)
  : OvQActionSet(parent), myImpl(new Impl)
{
  setRobotId(robotId);
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQActionsCamera::~OvQActionsCamera()
{
  // The pointers turn null when the actions' parent has already deleted them, and deleting null
  // does nothing.
  for (auto &entry : myImpl->myResetActions)
    delete entry.second.data();
  myImpl->myResetActions.clear();
}

int OvQActionsCamera::robotId() const
{
  return myImpl->myRobotId;
}

OvQActionPlusString *OvQActionsCamera::getResetCameraAction(const QString &cameraName)
{
  // An entry whose action was deleted elsewhere counts as missing; a new action then replaces it
  // in the map.
  auto found = myImpl->myResetActions.find(cameraName);
  if (found != myImpl->myResetActions.end() && !found->second.isNull())
    return found->second.data();

  OvQCameraCollectionData *collection = cameraCollection(myImpl->myRobotId);
  QString displayName = collection != nullptr ? collection->getDisplayName(cameraName) : QString();
  if (displayName.isEmpty())
    displayName = cameraName;

  // The display name comes from the robot's server.
  OvQActionPlusString *action = createActionPlusString(
      cameraName, "camera_reset.png", "camera/", tr("&Reset %1").arg(OvQTextUtil::menuText(displayName)),
      OvQTextUtil::plainToolTip(tr("Reset %1").arg(displayName)), SLOT(handleResetCamera(const QString &)), "/Reset");
  // The text is HTML, so the name is escaped: "A<B" goes in as "A&lt;B" and is not read as a tag.
  action->setWhatsThis(tr("<p>Click this button to reset %1 to its default position (pan = 0, tilt = 0, "
                          "zoom = 0). </p>")
                           .arg(displayName.toHtmlEscaped()));
  myImpl->myResetActions[cameraName] = action;
  return action;
}

bool OvQActionsCamera::isResetCameraAvailable(const QString &cameraName)
{
  return isCameraCommandAvailable(OvQRobotCommands::RESET_CAMERA, cameraName);
}

void OvQActionsCamera::handleResetCamera(const QString &cameraName)
{
  sendCameraCommand(OvQRobotCommands::RESET_CAMERA, cameraName);
}

void OvQActionsCamera::updateActionsEnabled()
{
}

bool OvQActionsCamera::isCameraCommandAvailable(int commandId, const QString &cameraName)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  return commander != nullptr && commander->isCameraCommandAvailable(commandId, cameraName);
}

bool OvQActionsCamera::sendCameraCommand(int commandId, const QString &cameraName)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  if (commander == nullptr)
  {
    qWarning("OvQActionsCamera::sendCameraCommand(%i) no commander for robot ID = %i", commandId,
             myImpl->myRobotId);
    return false;
  }
  return commander->sendCameraCommand(commandId, cameraName);
}

void OvQActionsCamera::setRobotId(int robotId)
{
  // Setting the same ID again does not re-evaluate the enabled states.
  if (robotId == myImpl->myRobotId)
    return;
  myImpl->myRobotId = robotId;
  // Without a robot, the actions keep the enabled state they had.
  if (robotId == 0)
    return;
  OvQCameraCollectionData *collection = cameraCollection(robotId);
  if (collection == nullptr)
    return;
  const QStringList names = collection->getCameraNames();
  for (const QString &name : names)
  {
    // Uses find, not the index operator, so that cameras without an action get no empty map entry.
    auto found = myImpl->myResetActions.find(name);
    if (found != myImpl->myResetActions.end() && !found->second.isNull())
      found->second->setEnabled(isResetCameraAvailable(name));
  }
}
