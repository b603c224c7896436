#ifndef CORVANMENUCAMERA_H
#define CORVANMENUCAMERA_H

#include "CorvanMainPopupMenu.h"

#include <QList>
#include <QPointer>

class OvQActionsCamera;
class OvQActionsJoystick;
class QMenu;

/// The main window's "&Camera" menu: per camera of the robot its joystick
/// toggle, its reset and its settings dialog.
///
///   auto *cameraMenu = new CorvanMenuCamera(robotId, cameraActions, joystickActions, mainWindow);
///   QAction *item = mainWindow->menuBar()->addMenu(cameraMenu);
///   item->setText(tr("&Camera"));
///   cameraMenu->setMenuBarItem(mainWindow->menuBar(), item);
///
/// The menu is rebuilt whenever it moves to another robot. With one camera
/// worth an entry (or fewer than two cameras) the entries stand in the menu
/// itself; otherwise each camera gets a numbered submenu "&<n>: <camera>".
/// A camera gets an entry only for what the robot's commander offers for it
/// (joystick driving, reset) or, for its settings, when the robot lists
/// parameters for it and the audio/video pane shows it. After a rebuild the
/// menu's entry in the menu bar is enabled exactly when the menu has items.
/// Camera names from the robot are shown as written. GUI thread only.
class CorvanMenuCamera : public CorvanMainPopupMenu
{
  Q_OBJECT

public:
  /// The action sets are not owned and may go first. The main window is the
  /// parent. A robot id other than 0 builds the entries at once.
  CorvanMenuCamera(int robotId, OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions,
                   CorvanMainWindow *mainWindow, const char *name = nullptr);
  ~CorvanMenuCamera() override;

public slots:
  /// Rebuilds the menu for the robot; the robot shown already changes
  /// nothing.
  void setRobotId(int robotId) override;

private:
  void buildEntries();
  void updateMenuBarItem();

  QPointer<OvQActionsCamera> myCameraActionsPtr;
  QPointer<OvQActionsJoystick> myJoystickActionsPtr;
  /// The camera submenus of the current build; children of the menu.
  QList<QMenu *> mySubMenus;
};

#endif // CORVANMENUCAMERA_H
