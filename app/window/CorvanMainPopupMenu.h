#ifndef CORVANMAINPOPUPMENU_H
#define CORVANMAINPOPUPMENU_H

#include "OvQHasModifiableRobotId.h"
#include "OvQPopupMenu.h"

class CorvanMainWindow;
class QAction;
class QMenuBar;

/// The base of the main window's menus (Robot, Camera, Map, View, Tools,
/// Help). It keeps the robot it works for, the window it belongs to and its
/// entry in the window's menu bar, through which a menu enables or disables
/// itself there. Every menu is a robot-id listener of the environment from
/// construction on, whatever robot it was built for. GUI thread only.
class CorvanMainPopupMenu : public OvQPopupMenu, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// A null parent is reported and construction goes on.
  CorvanMainPopupMenu(int robotId, CorvanMainWindow *mainWindow, QWidget *parent, const char *name = nullptr);
  ~CorvanMainPopupMenu() override;

  /// Remembers the menu bar the window inserted the menu into and the entry
  /// it made there; the window calls it right after inserting.
  virtual void setMenuBarItem(QMenuBar *menuBar, QAction *menuBarItem);
  int robotId() const override;

  /// The menu bar and the entry; null until setMenuBarItem().
  QMenuBar *menuBar() const { return myMenuBar; }
  QAction *menuBarItem() const { return myMenuBarItem; }

public slots:
  /// Stores the robot id; menus that depend on the robot rebuild here.
  void setRobotId(int robotId) override;

protected:
  int myRobotId;
  CorvanMainWindow *myMainWindow; // not owned
  QMenuBar *myMenuBar = nullptr;
  QAction *myMenuBarItem = nullptr;
};

#endif // CORVANMAINPOPUPMENU_H
