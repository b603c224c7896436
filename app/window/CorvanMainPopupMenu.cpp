/*
 * Gives the window's menus their shared robot id and menu bar entry, and registers each one as a
 * robot-id listener.
 */
#include "CorvanMainPopupMenu.h"

#include "OvQAssert.h"
#include "OvQEnv.h"

CorvanMainPopupMenu::CorvanMainPopupMenu(int robotId, CorvanMainWindow *mainWindow, QWidget *parent, const char *name)
  : OvQPopupMenu(parent, name), myRobotId(robotId), myMainWindow(mainWindow)
{
  OVQ_ASSERT(parent != NULL);
  OvQEnv::getIt()->addRobotIdListener(this);
}

CorvanMainPopupMenu::~CorvanMainPopupMenu() = default;

void CorvanMainPopupMenu::setMenuBarItem(QMenuBar *menuBar, QAction *menuBarItem)
{
  // Neither pointer is owned: the destructor leaves both alone.
  myMenuBar = menuBar;
  myMenuBarItem = menuBarItem;
}

int CorvanMainPopupMenu::robotId() const
{
  return myRobotId;
}

void CorvanMainPopupMenu::setRobotId(int robotId)
{
  myRobotId = robotId;
}
