/*
 * Fills a menu with the joystick, reset and settings entries of a robot's cameras. A robot change
 * goes through setRobotId(), which empties the menu, stores the id, runs buildEntries() and then
 * updates the menu-bar entry. buildEntries() first records what each camera offers, because the
 * choice between a flat menu and submenus depends on all of them, and adds entries in a second
 * pass. Joystick and reset actions come from the two action sets, while the settings entry is
 * created here and wired to the camera's video toolbar.
 */
#include "CorvanMenuCamera.h"

#include "CorvanMainWindow.h"
#include "CorvanPaneAudioVideo.h"
#include "OvQActionPlusString.h"
#include "OvQActionsCamera.h"
#include "OvQActionsJoystick.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQRobotToolkit.h"
#include "OvQTextUtil.h"
#include "OvQVideoControls.h"

#include <QAction>
#include <QLatin1Char>
#include <QMenu>

CorvanMenuCamera::CorvanMenuCamera(int robotId, OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions,
                                   CorvanMainWindow *mainWindow, const char *name)
  : CorvanMainPopupMenu(0, mainWindow, mainWindow, name), myCameraActionsPtr(cameraActions),
    myJoystickActionsPtr(joystickActions)
{
  // The base class was given id 0, so any other id counts as a change and builds the menu, while 0
  // returns early and leaves it empty.
  setRobotId(robotId);
}

CorvanMenuCamera::~CorvanMenuCamera() = default;

void CorvanMenuCamera::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  // The guarded pointers turn null once an action set is destroyed. The new id is then still
  // stored, but the existing entries stay untouched.
  if (!OVQ_ASSERT(myCameraActionsPtr && myJoystickActionsPtr))
  {
    CorvanMainPopupMenu::setRobotId(robotId);
    return;
  }

  // clear() removes the submenus' entries but not the submenu objects, which are children of this
  // menu and would pile up with each robot change. The id must be stored before buildEntries(),
  // which reads myRobotId.
  clear();
  qDeleteAll(mySubMenus);
  mySubMenus.clear();
  CorvanMainPopupMenu::setRobotId(robotId);
  buildEntries();
  // Also after a build that stopped early: an empty menu is never offered.
  updateMenuBarItem();
}

void CorvanMenuCamera::buildEntries()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // A robot that serves no camera list has no cameras: the menu stays
  // empty, and its menu-bar entry off.
  OvQCameraCollectionData *cameraCollection = toolkit->getCameraCollectionData();
  if (cameraCollection == nullptr)
    return;

  struct Camera
  {
    QString name;
    bool hasJoystick;
    bool hasReset;
    bool hasParameters;
  };
  QList<Camera> cameras;
  int offeringCount = 0;
  const QStringList cameraNames = cameraCollection->getCameraNames();
  for (const QString &cameraName : cameraNames)
  {
    const Camera camera{cameraName, myJoystickActionsPtr->isDriveCameraAvailable(cameraName),
                        myCameraActionsPtr->isResetCameraAvailable(cameraName),
                        !cameraCollection->getParamNames(cameraName).isEmpty()};
    if (camera.hasJoystick || camera.hasReset || camera.hasParameters)
      ++offeringCount;
    cameras << camera;
  }
  // Submenus need at least two cameras that offer something. With three cameras of which one can
  // be reset and the others offer nothing, offeringCount is 1 and the menu is flat; with two
  // cameras that both have a joystick it is 2 and each gets a submenu.
  const bool isFlat = cameras.size() < 2 || offeringCount < 2;

  CorvanPaneAudioVideo *audioVideoPane =
      myMainWindow != nullptr
          ? qobject_cast<CorvanPaneAudioVideo *>(myMainWindow->getPane(CorvanMainWindow::AUDIO_VIDEO_PANE))
          : nullptr;

  int subMenuCount = 0;
  for (const Camera &camera : cameras)
  {
    QMenu *target = this;
    QMenu *subMenu = nullptr;
    if (!isFlat)
    {
      subMenu = new QMenu(this);
      target = subMenu;
    }

    bool isEntryAdded = false;
    if (camera.hasJoystick)
    {
      if (OvQActionPlusString *action = myJoystickActionsPtr->getDriveCameraAction(camera.name))
      {
        action->addTo(target);
        isEntryAdded = true;
      }
    }
    if (camera.hasReset)
    {
      if (OvQActionPlusString *action = myCameraActionsPtr->getResetCameraAction(camera.name))
      {
        action->addTo(target);
        isEntryAdded = true;
      }
      addSeparator();
    }
    // The settings entry needs the camera's toolbar to receive its click, so it is left out when
    // the pane, the camera's controls or the toolbar is missing. It belongs to the target menu and
    // is deleted with it.
    if (camera.hasParameters && audioVideoPane != nullptr)
    {
      OvQVideoControls *videoControls = audioVideoPane->findVideoControls(camera.name);
      OvQMiniToolBarVideo *cameraToolBar = videoControls != nullptr ? videoControls->getToolBar() : nullptr;
      if (cameraToolBar != nullptr)
      {
        QAction *settings = target->addAction(
            OvQEnv::getIt()->getIconSet(QStringLiteral("camera_params.png"), QStringLiteral("camera/")),
            tr("&Settings..."));
        connect(settings, &QAction::triggered, cameraToolBar, &OvQMiniToolBarVideo::handleParamButtonClicked);
      }
    }

    if (subMenu == nullptr)
      continue;
    if (!isEntryAdded)
    {
      // Only joystick and reset entries earn a camera its numbered submenu.
      delete subMenu;
      continue;
    }
    // Only submenus that are kept are counted, so the numbers have no gaps: if the second of three
    // cameras is dropped, the others are 1 and 2.
    ++subMenuCount;
    // Both values go into one arg() call, which substitutes in a single pass, so a "%1" inside a
    // camera name is not replaced.
    subMenu->setTitle(tr("&%1: %2").arg(QString::number(subMenuCount),
                                        OvQTextUtil::menuText(cameraCollection->getDisplayName(camera.name))));
    addMenu(subMenu);
    mySubMenus << subMenu;
  }
}

void CorvanMenuCamera::updateMenuBarItem()
{
  // While the constructor runs, no menu-bar item can have been handed over yet, hence the null
  // check.
  if (myMenuBarItem != nullptr)
    myMenuBarItem->setEnabled(!actions().isEmpty());
}
