/*
 * Builds a menu from the actions a robot offers and opens the dialogs its last entries stand for.
 * The constructor fills each submenu through addWhenAvailable() between createSubmenu() and
 * finishSubmenu(), which keeps a filled submenu and drops an empty one. The map locations entry
 * works in a circle: handleSetMapLocations() asks the mode manager for a switch, and the manager's
 * signal comes back to handleMapViewModeActiveChanged(), which shows or hides the dialog and sets
 * the mark. Both handlers raise myIsUpdating while they write the final mark, and
 * handleSetMapLocations() ignores calls during that time.
 */
#include "CorvanMenuTools.h"

#include "CorvanActionsRobotTools.h"
#include "CorvanMainWindow.h"
#include "CorvanMapLocationsDialog.h"
#include "CorvanMapViewModeManager.h"
#include "CorvanMultiRobotPrefsBox.h"
#include "OvQAction.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQLogPrefsDialog.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQUserPrefsDialog.h"

#include <QAction>

namespace
{
/// Adds the action to the menu when the set offers it.
void addWhenAvailable(QMenu *menu, bool isAvailable, OvQAction *action)
{
  // The arguments are evaluated before the call, so the getter runs even for an action that is not
  // offered; a null result is skipped here.
  if (isAvailable && action != nullptr)
    action->addTo(menu);
}

/// Whether a robot of the program can store this station's identity or its
/// pickup location, which the preferences' location page edits.
bool isLocationPageWanted()
{
  const QList<int> robotIds = OvQEnv::getIt()->getRobotIdList(true);
  for (int robotId : robotIds)
  {
    OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
    // One command on one robot is enough, so the search stops at the first match. A robot without
    // a commander is passed over, and an empty robot list gives false.
    if (commander != nullptr && (commander->isCommandAvailable(OvQRobotCommands::SET_SELF_IDENTIFIER) ||
                                 commander->isCommandAvailable(OvQRobotCommands::SET_HERE_GOAL)))
      return true;
  }
  return false;
}
} // namespace

CorvanMenuTools::CorvanMenuTools(int robotId, CorvanActionsRobotTools *toolActions, CorvanMainWindow *mainWindow,
                                 const char *name)
  : CorvanMainPopupMenu(robotId, mainWindow, mainWindow, name), myToolActions(toolActions)
{
  // After this return the submenu and action pointers keep their null initial values, which is why
  // the slots test the action before using it.
  if (!OVQ_ASSERT(toolActions != NULL))
    return;

  addWhenAvailable(this, toolActions->isEditServerConfigAvailable(), toolActions->getEditServerConfigAction());
  addWhenAvailable(this, toolActions->isEditConfigAvailable(), toolActions->getEditConfigAction());

  myRobotToolsMenu = createSubmenu(tr("&Robot Tools"));
  addWhenAvailable(myRobotToolsMenu, toolActions->isResetToHomeAvailable(), toolActions->getResetToHomeAction());
  addWhenAvailable(myRobotToolsMenu, toolActions->isLocalizeToPointAvailable(),
                   toolActions->localizeToPointAction());
  addWhenAvailable(myRobotToolsMenu, toolActions->isReloadConfigAvailable(), toolActions->getReloadConfigAction());
  addWhenAvailable(myRobotToolsMenu, toolActions->isSafeDrivePlusStatusAvailable(),
                   toolActions->getSafeDrivePlusStatusAction());
  addWhenAvailable(myRobotToolsMenu, toolActions->isAutoDockPlusStatusAvailable(),
                   toolActions->getAutoDockPlusStatusAction());
  addWhenAvailable(myRobotToolsMenu, toolActions->isCustomCommandsAvailable(),
                   toolActions->getCustomCommandsAction());
  // Both answers are needed before the separator is placed. A separator is itself an action of the
  // menu, so an unconditional one would make finishSubmenu() see one entry and keep a submenu that
  // offers nothing.
  const bool isShutdownAvailable = toolActions->isShutdownRobotAvailable();
  const bool isShutdownAllAvailable = toolActions->isShutdownAllRobotsAvailable();
  if (isShutdownAvailable || isShutdownAllAvailable)
    myRobotToolsMenu->addSeparator();
  addWhenAvailable(myRobotToolsMenu, isShutdownAvailable, toolActions->getShutdownRobotAction());
  addWhenAvailable(myRobotToolsMenu, isShutdownAllAvailable, toolActions->getShutdownAllRobotsAction());
  // Passed by reference: when nothing was added, the member itself becomes null, and
  // robotToolsMenu() then returns null.
  finishSubmenu(myRobotToolsMenu);

  myMessagesMenu = createSubmenu(tr("Messa&ges"));
  addWhenAvailable(myMessagesMenu, toolActions->isEditServerMessageOfTheDayAvailable(),
                   toolActions->getEditServerMessageOfTheDayAction());
  addWhenAvailable(myMessagesMenu, toolActions->isEditMessageOfTheDayAvailable(),
                   toolActions->getEditMessageOfTheDayAction());
  finishSubmenu(myMessagesMenu);

  myMapCreationMenu = createSubmenu(tr("&Map Creation"));
  addWhenAvailable(myMapCreationMenu, toolActions->isStartMappingAvailable(), toolActions->getStartMappingAction());
  addWhenAvailable(myMapCreationMenu, toolActions->isStopMappingAvailable(), toolActions->getStopMappingAction());
  finishSubmenu(myMapCreationMenu);

  myScreenshotsMenu = createSubmenu(tr("&Screenshots"));
  addWhenAvailable(myScreenshotsMenu, toolActions->isAcceptMapScreenshotsAvailable(),
                   toolActions->acceptMapScreenshotsAction());
  finishSubmenu(myScreenshotsMenu);

  addSeparator();

  CorvanMapViewModeManager *modeManager = CorvanMapViewModeManager::getIt();
  // Without a manager, or with one that lacks the mode, the entry is not made and
  // mySetMapLocationsAction stays null.
  if (modeManager != nullptr && modeManager->isSupported(CorvanMapViewModeManager::MAP_LOCATIONS_MODE))
  {
    mySetMapLocationsAction = addAction(tr("Set Map Locations"));
    mySetMapLocationsAction->setCheckable(true);
    // Qt flips a checkable action before it emits triggered(). Choosing an unmarked entry arrives
    // as true, is put back to false, and the handler then reads false, sets true and activates the
    // mode. setChecked() does not emit triggered(), so this does not call itself again.
    connect(mySetMapLocationsAction, &QAction::triggered, this, [this](bool isChecked) {
      // The handler toggles the mark itself, as it does when called directly.
      mySetMapLocationsAction->setChecked(!isChecked);
      handleSetMapLocations();
    });
  }

  myPrefsAction = addAction(tr("&Preferences..."));
  connect(myPrefsAction, &QAction::triggered, this, &CorvanMenuTools::handleCustomize);
  myLogPrefsAction = addAction(tr("Output &Log Settings..."));
  connect(myLogPrefsAction, &QAction::triggered, this, &CorvanMenuTools::handleLogPrefs);
}

CorvanMenuTools::~CorvanMenuTools() = default;

// The submenu is a child of this menu from the start but is not an entry of it until
// finishSubmenu() calls addMenu().
QMenu *CorvanMenuTools::createSubmenu(const QString &title)
{
  auto *submenu = new OvQPopupMenu(this);
  submenu->setTitle(title);
  return submenu;
}

void CorvanMenuTools::finishSubmenu(QMenu *&submenu)
{
  // Looks at the entries present now, so it has to be called after the last addWhenAvailable() for
  // the submenu.
  if (submenu->actions().isEmpty())
  {
    // Deleting a child also takes it off its parent's list, so the menu does not delete it a
    // second time.
    delete submenu;
    submenu = nullptr;
    return;
  }
  addMenu(submenu);
}

void CorvanMenuTools::handleCustomize()
{
  // The QPointer turns null when the dialog is destroyed, for example along with its parent
  // window, so a later call makes a new one instead of using a dead pointer.
  if (myPrefsDialog == nullptr)
  {
    // The masks 239 and 255 differ by 16, the single bit that adds the location page. The choice
    // is made when the dialog is created; robots that appear later do not change the pages of an
    // existing dialog.
    const int pages = isLocationPageWanted() ? PREFS_PAGES_WITH_LOCATION : PREFS_PAGES;
    myPrefsDialog = new OvQUserPrefsDialog(tr("%1 - Preferences").arg(OvQEnv::getIt()->getAppName()), myMainWindow,
                                           "prefsDlg", false, Qt::WindowFlags(), pages);
    // Which robots the robot list highlights matters only with several robots.
    if (OvQEnv::getIt()->isMultiRobot())
      myPrefsDialog->addPrefsBox(new CorvanMultiRobotPrefsBox(nullptr, myPrefsDialog, "multiRobotPrefsBox"));
    // Applied to a new dialog only, so reopening does not undo a size the user gave it.
    myPrefsDialog->resize(300, 300);
  }
  // raise() matters when the dialog is already open behind another window, where show() alone
  // changes nothing.
  myPrefsDialog->show();
  myPrefsDialog->raise();
}

void CorvanMenuTools::handleLogPrefs()
{
  if (myLogPrefsDialog == nullptr)
    myLogPrefsDialog = new OvQLogPrefsDialog(tr("%1 - Output Log Settings").arg(OvQEnv::getIt()->getAppName()),
                                             myMainWindow, nullptr, false, Qt::WindowFlags());
  myLogPrefsDialog->show();
  myLogPrefsDialog->raise();
}

// Without the flag, each choice of the entry would add another connection and the handler would
// run several times for one mode change. When there is no manager yet the flag stays false, so the
// next call tries again.
void CorvanMenuTools::connectModeManager()
{
  if (myIsModeManagerConnected)
    return;
  CorvanMapViewModeManager *modeManager = CorvanMapViewModeManager::getIt();
  if (modeManager == nullptr)
    return;
  connect(modeManager, &CorvanMapViewModeManager::activeChanged, this,
          &CorvanMenuTools::handleMapViewModeActiveChanged);
  myIsModeManagerConnected = true;
}

void CorvanMenuTools::handleSetMapLocations()
{
  if (myIsUpdating)
    return;
  CorvanMapViewModeManager *modeManager = CorvanMapViewModeManager::getIt();
  if (!OVQ_ASSERT(modeManager != NULL))
    return;
  // Has to come before the switch below, or a signal emitted during activate() would not reach
  // this menu and the dialog would not open.
  connectModeManager();
  if (mySetMapLocationsAction == nullptr)
    return;

  // The mark decides the direction, not the manager: an unmarked entry activates the mode, a
  // marked one deactivates it. It is read before the toggle because both branches below depend on
  // the old state.
  const bool wasChecked = mySetMapLocationsAction->isChecked();
  qDebug("CorvanMenuTools::handleSetMapLocations(%i)", !wasChecked);
  mySetMapLocationsAction->setChecked(!wasChecked);
  if (wasChecked)
    modeManager->deactivate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);
  else
    modeManager->activate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);

  // A switch the manager refused leaves the mark as the mode is.
  myIsUpdating = true;
  mySetMapLocationsAction->setChecked(modeManager->isActive(CorvanMapViewModeManager::MAP_LOCATIONS_MODE));
  myIsUpdating = false;
}

void CorvanMenuTools::handleMapViewModeActiveChanged(int mode, bool isActive)
{
  if (mode != CorvanMapViewModeManager::MAP_LOCATIONS_MODE)
    return;
  if (isActive)
  {
    // Made on the first activation. Switching the mode off only hides the dialog, and switching it
    // off before it was ever on creates none.
    if (myMapLocationsDialog == nullptr)
      myMapLocationsDialog =
          new CorvanMapLocationsDialog(OvQEnv::getIt()->getAppName(), myRobotId, myMainWindow, nullptr, false,
                                       Qt::WindowFlags());
    myMapLocationsDialog->show();
  }
  else if (myMapLocationsDialog != nullptr)
  {
    myMapLocationsDialog->hide();
  }

  // When this runs inside handleSetMapLocations(), clearing the flag at the end does no harm: that
  // method raises it again before it writes its own final mark.
  myIsUpdating = true;
  if (mySetMapLocationsAction != nullptr)
    mySetMapLocationsAction->setChecked(isActive);
  myIsUpdating = false;
}

// Turning a QPointer into a plain pointer needs the complete class. The header only declares the
// dialog classes, while their headers are included here; the same holds for the two getters below.
OvQUserPrefsDialog *CorvanMenuTools::prefsDialog() const
{
  return myPrefsDialog;
}

OvQLogPrefsDialog *CorvanMenuTools::logPrefsDialog() const
{
  return myLogPrefsDialog;
}

CorvanMapLocationsDialog *CorvanMenuTools::mapLocationsDialog() const
{
  return myMapLocationsDialog;
}
