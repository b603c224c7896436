#ifndef CORVANMENUROBOT_H
#define CORVANMENUROBOT_H

#include "CorvanMainPopupMenu.h"

class QAction;

/// The main window's "&Robot" menu: the commands the operator sends the
/// robot (stop, listen, continue, come here, dock, undock, home, follow, tour
/// goals, wander), the joystick and drive toggles, and "&Quit".
///
///   auto *robotMenu = new CorvanMenuRobot(robotId, mainWindow, "robotMenu");
///   QAction *item = mainWindow->menuBar()->addMenu(robotMenu);
///   item->setText(tr("&Robot"));
///   robotMenu->setMenuBarItem(mainWindow->menuBar(), item);
///
/// The entries come from the window's robot, server and joystick action sets
/// and are chosen once, in the constructor, from what the robot's commander
/// offers then: a command offered later gets no entry, and the actions
/// enable and disable themselves as the robot's modes change. Without the
/// window or one of its action sets only "&Quit" is built. A robot change
/// only stores the new id. GUI thread only.
class CorvanMenuRobot : public CorvanMainPopupMenu
{
  Q_OBJECT

public:
  /// The main window is the parent; the entries are built here.
  CorvanMenuRobot(int robotId, CorvanMainWindow *mainWindow, const char *name = nullptr);
  ~CorvanMenuRobot() override;

  /// The "&Quit" entry; null until added.
  QAction *quitAction() const { return myQuitAction; }

public slots:
  /// Stores the id; the entries stay as built.
  void setRobotId(int robotId) override;
  /// Reports a robot without a toolkit; nothing else.
  virtual void handleTest();

protected:
  /// Appends "&Quit", which closes the main window, and remembers it.
  virtual void addQuitEntry();
  /// Room for entries of a derived menu, after the drive toggles; empty here.
  virtual void addExtraEntries();

private:
  void buildEntries();

  QAction *myQuitAction = nullptr; // a child of the menu
};

#endif // CORVANMENUROBOT_H
