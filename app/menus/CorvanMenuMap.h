#ifndef CORVANMENUMAP_H
#define CORVANMENUMAP_H

#include "CorvanMainPopupMenu.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class OvQActionsMap;
class OvQMapRobotPrototypeMgr;
class OvQPopupMenu;

/// The main window's "&Map" menu: how the map is drawn (centre on the robot,
/// fit, grid, origin, rotations, legend) and which layers it shows: the
/// robot's data layers, the layers of the central server the robot is
/// reached through, and the loaded map's scan types, points, lines and item
/// types ("Map &Data").
///
///   auto *mapMenu = new CorvanMenuMap(robotId, mapActions, mainWindow);
///   QAction *item = mainWindow->menuBar()->addMenu(mapMenu);
///   item->setText(tr("&Map"));
///   mapMenu->setMenuBarItem(mainWindow->menuBar(), item);
///
/// The menu is rebuilt whenever it moves to another robot; "Map &Data" is
/// refilled each time it opens, so it shows the map loaded at that moment.
/// The robot's layers "sonarCurrent", "laserCurrent", "camera", "path" and
/// "localization" come first; a "...Current" layer stands for its
/// "...Cumulative" twin too; the other layers follow sorted, in the menu when
/// fewer than ten, else in "O&ther Robot Data". GUI thread only.
class CorvanMenuMap : public CorvanMainPopupMenu
{
  Q_OBJECT

public:
  /// Robot layers shown ahead of the others, in this order.
  static const QStringList &preferredRobotTypes();
  /// From this many other robot layers on they go into a submenu.
  static constexpr int MAX_ROBOT_TYPES_IN_MENU = 10;

  /// The map action set is not owned and may go first. The main window is
  /// the parent. A robot id other than 0 builds the entries at once.
  CorvanMenuMap(int robotId, OvQActionsMap *mapActions, CorvanMainWindow *mainWindow,
                const char *name = nullptr);
  ~CorvanMenuMap() override;

  /// "Map &Data"; null until the menu is built.
  OvQPopupMenu *dataPopupMenu() const { return myDataPopupMenu; }

public slots:
  /// Rebuilds the menu for the robot; the robot shown already changes
  /// nothing.
  void setRobotId(int robotId) override;
  /// Refills "Map &Data" from the map the map view shows now.
  virtual void handleDataPopupAboutToShow();

private:
  void buildEntries(int robotId);
  void addRobotDataEntries(int robotId);
  void addCentralServerDataEntries(int robotId);
  void addRotateEntries();
  /// The manager's types without the cumulative twins of its current types.
  static QStringList typesWithoutCumulativeTwins(OvQMapRobotPrototypeMgr *prototypeMgr);

  QPointer<OvQActionsMap> myMapActionsPtr;
  OvQPopupMenu *myDataPopupMenu = nullptr; // a child of the menu
  /// The submenus of the current build; children of the menu.
  QList<QMenu *> mySubMenus;
};

#endif // CORVANMENUMAP_H
