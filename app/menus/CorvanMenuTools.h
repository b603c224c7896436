#ifndef CORVANMENUTOOLS_H
#define CORVANMENUTOOLS_H

#include "CorvanMainPopupMenu.h"

#include <QPointer>

class CorvanActionsRobotTools;
class CorvanMapLocationsDialog;
class OvQLogPrefsDialog;
class OvQUserPrefsDialog;
class QAction;
class QMenu;

/// The main window's "&Tools" menu: the robot tool actions the robot offers
/// (configuration, the "&Robot Tools", "Messa&ges", "&Map Creation" and
/// "&Screenshots" submenus), then "Set Map Locations", "&Preferences..."
/// and "Output &Log Settings...".
///
///   CorvanMenuTools *toolsMenu = new CorvanMenuTools(robotId, toolActions, mainWindow);
///
/// Which entries exist is decided once, by the constructor, from what the
/// robot of that time offers; a later current robot changes nothing here
/// (the actions themselves follow the current robot's enabled states). A
/// submenu none of whose entries is offered is left out.
///
/// "Set Map Locations" is a check entry that mirrors the map view's
/// MAP_LOCATIONS_MODE, whoever switches it: choosing it switches the mode,
/// and the mode's changes show or hide the map locations dialog and set the
/// check mark.
///
/// The dialogs (preferences, log settings, map locations) are made on first
/// use as children of the window and kept; opening one again shows the same
/// object. The preferences dialog of a program watching several robots ends
/// with the "&Multi-Robot" page (CorvanMultiRobotPrefsBox). The window and
/// the action set are not owned. GUI thread only.
class CorvanMenuTools : public CorvanMainPopupMenu
{
  Q_OBJECT

public:
  /// The preferences dialog's page mask without and with the location page.
  static constexpr int PREFS_PAGES = 239;
  static constexpr int PREFS_PAGES_WITH_LOCATION = 255;

  /// Without the action set the menu stays empty (reported).
  CorvanMenuTools(int robotId, CorvanActionsRobotTools *toolActions, CorvanMainWindow *mainWindow,
                  const char *name = nullptr);
  ~CorvanMenuTools() override;

  // The entries and submenus; null when not made. Owned by the menu.
  QMenu *robotToolsMenu() const { return myRobotToolsMenu; }
  QMenu *messagesMenu() const { return myMessagesMenu; }
  QMenu *mapCreationMenu() const { return myMapCreationMenu; }
  QMenu *screenshotsMenu() const { return myScreenshotsMenu; }
  QAction *setMapLocationsAction() const { return mySetMapLocationsAction; }
  QAction *prefsAction() const { return myPrefsAction; }
  QAction *logPrefsAction() const { return myLogPrefsAction; }

  // The dialogs; null until first used. Children of the window.
  OvQUserPrefsDialog *prefsDialog() const;
  OvQLogPrefsDialog *logPrefsDialog() const;
  CorvanMapLocationsDialog *mapLocationsDialog() const;

public slots:
  /// Shows and raises the preferences dialog, made by the first call.
  virtual void handleCustomize();
  /// Shows and raises the log settings dialog, made by the first call.
  virtual void handleLogPrefs();
  /// The "Set Map Locations" entry: toggles its check mark and switches
  /// MAP_LOCATIONS_MODE to match.
  virtual void handleSetMapLocations();
  /// MAP_LOCATIONS_MODE went on or off: shows or hides the map locations
  /// dialog and sets the check mark; other modes are ignored.
  virtual void handleMapViewModeActiveChanged(int mode, bool isActive);

protected:
  /// Connects the mode manager's activeChanged() once.
  void connectModeManager();
  /// A submenu of the menu; added only when it got an entry.
  QMenu *createSubmenu(const QString &title);
  void finishSubmenu(QMenu *&submenu);

  QPointer<CorvanActionsRobotTools> myToolActions; // not owned
  QMenu *myRobotToolsMenu = nullptr;
  QMenu *myMessagesMenu = nullptr;
  QMenu *myMapCreationMenu = nullptr;
  QMenu *myScreenshotsMenu = nullptr;
  QAction *mySetMapLocationsAction = nullptr;
  QAction *myLogPrefsAction = nullptr;
  QAction *myPrefsAction = nullptr;
  QPointer<OvQLogPrefsDialog> myLogPrefsDialog;
  QPointer<OvQUserPrefsDialog> myPrefsDialog;
  QPointer<CorvanMapLocationsDialog> myMapLocationsDialog;
  bool myIsModeManagerConnected = false;
  bool myIsUpdating = false;
};

#endif // CORVANMENUTOOLS_H
