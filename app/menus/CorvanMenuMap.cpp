/*
 * Assembles the map menu from the actions of one action set, choosing the data layers by what the
 * robot and its central server register and have data for. setRobotId() tears down the previous
 * build and calls buildEntries(), which adds the sections in their display order. The map data
 * submenu is left empty there and filled by handleDataPopupAboutToShow() whenever it is about to
 * open. Submenus that are added go into mySubMenus, which the next rebuild uses to delete them.
 */
#include "CorvanMenuMap.h"

#include "CorvanMainWindow.h"
#include "OvQ.h"
#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQActionPlusString.h"
#include "OvQActionsMap.h"
#include "OvQAssert.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQPopupMenu.h"
#include "OvQRobotToolkit.h"

#include <QMenu>

// The order here is the order in the menu. The list is built on the first call and lives until the
// program ends, so the returned reference stays valid.
const QStringList &CorvanMenuMap::preferredRobotTypes()
{
  static const QStringList types = {QStringLiteral("sonarCurrent"), QStringLiteral("laserCurrent"),
                                    QStringLiteral("camera"), QStringLiteral("path"),
                                    QStringLiteral("localization")};
  return types;
}

CorvanMenuMap::CorvanMenuMap(int robotId, OvQActionsMap *mapActions, CorvanMainWindow *mainWindow, const char *name)
  : CorvanMainPopupMenu(0, mainWindow, mainWindow, name), myMapActionsPtr(mapActions)
{
  setRobotId(robotId);
}

CorvanMenuMap::~CorvanMenuMap() = default;

void CorvanMenuMap::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  // With the action set destroyed there is nothing to build from, so only the id is stored and the
  // old entries remain.
  if (!OVQ_ASSERT(myMapActionsPtr))
  {
    CorvanMainPopupMenu::setRobotId(robotId);
    return;
  }

  // The data submenu is also in mySubMenus and is deleted below. Resetting the pointer first keeps
  // dataPopupMenu() from returning a deleted menu.
  myDataPopupMenu = nullptr;
  clear();
  qDeleteAll(mySubMenus);
  mySubMenus.clear();
  CorvanMainPopupMenu::setRobotId(robotId);
  buildEntries(robotId);
}

void CorvanMenuMap::buildEntries(int robotId)
{
  OvQActionsMap *mapActions = myMapActionsPtr;
  mapActions->centerRobotAction()->addTo(this);
  mapActions->fitInWindowAction()->addTo(this);
  addSeparator();
  mapActions->showGridAction()->addTo(this);
  mapActions->showOriginAction()->addTo(this);
  addSeparator();

  addRobotDataEntries(robotId);
  addCentralServerDataEntries(robotId);

  myDataPopupMenu = new OvQPopupMenu(this);
  myDataPopupMenu->setTitle(tr("Map &Data"));
  connect(myDataPopupMenu, &QMenu::aboutToShow, this, &CorvanMenuMap::handleDataPopupAboutToShow);
  addMenu(myDataPopupMenu);
  mySubMenus << myDataPopupMenu;

  addRotateEntries();

  addSeparator();
  mapActions->showLegendAction()->addTo(this);
}

// Walks the registered list and removes from a copy, since removing from the list being walked
// would upset the loop. For example, "path", "sonarCumulative" and "sonarCurrent" become "path"
// and "sonarCurrent". A cumulative type whose current type is not registered stays in the list.
QStringList CorvanMenuMap::typesWithoutCumulativeTwins(OvQMapRobotPrototypeMgr *prototypeMgr)
{
  const QStringList registered = prototypeMgr->registeredTypes();
  QStringList types = registered;
  for (const QString &type : registered)
    if (prototypeMgr->isCurrentType(type))
      types.removeAll(prototypeMgr->toCumulativeType(type));
  return types;
}

void CorvanMenuMap::addRobotDataEntries(int robotId)
{
  if (robotId == 0)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQMapRobotPrototypeMgr *prototypeMgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  if (prototypeMgr == nullptr)
    return;

  QStringList otherTypes = typesWithoutCumulativeTwins(prototypeMgr);
  // The preferred types get their entries in a loop of their own, so leaving them here would list
  // them twice.
  for (const QString &type : preferredRobotTypes())
    otherTypes.removeAll(type);
  OvQ::sortStringList(&otherTypes);

  OvQActionsMap *mapActions = myMapActionsPtr;
  // A type without data, or one for which the action set returns no action, adds nothing to the
  // menu.
  auto addRobotItem = [mapActions](QMenu *menu, const QString &type, bool isNumbered) {
    if (!mapActions->hasRobotItemData(type))
      return;
    if (OvQActionPlusString *action = mapActions->showRobotItemAction(type, isNumbered))
      action->addTo(menu);
  };

  for (const QString &type : preferredRobotTypes())
    addRobotItem(this, type, true);
  // The limit applies to registered types, before those without data are skipped. Nine types go
  // straight into the menu; twelve go into the submenu even if only three of them have data.
  if (otherTypes.size() < MAX_ROBOT_TYPES_IN_MENU)
  {
    for (const QString &type : otherTypes)
      addRobotItem(this, type, true);
  }
  else
  {
    auto *otherMenu = new QMenu(this);
    for (const QString &type : otherTypes)
      addRobotItem(otherMenu, type, false);
    // If every type was skipped, the submenu is deleted before it is added, so the menu never
    // shows an empty one.
    if (otherMenu->actions().isEmpty())
    {
      delete otherMenu;
    }
    else
    {
      otherMenu->setTitle(tr("O&ther Robot Data"));
      addMenu(otherMenu);
      mySubMenus << otherMenu;
    }
  }
  addSeparator();
}

void CorvanMenuMap::addCentralServerDataEntries(int robotId)
{
  // Follows the chain from the robot's toolkit to its parent's id, the parent's toolkit and that
  // toolkit's prototype manager. An id of 0 or a null at any step means there is no central server
  // section.
  OvQRobotToolkit *toolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  const int parentRobotId = toolkit != nullptr ? toolkit->parentRobotId() : 0;
  OvQRobotToolkit *parentToolkit = parentRobotId != 0 ? OvQRobotToolkit::getIt(parentRobotId) : nullptr;
  OvQMapRobotPrototypeMgr *prototypeMgr = parentToolkit != nullptr ? parentToolkit->getPrototypeMgr() : nullptr;
  if (prototypeMgr == nullptr)
    return;
  const QStringList types = typesWithoutCumulativeTwins(prototypeMgr);
  if (types.isEmpty())
    return;

  OvQActionsMap *mapActions = myMapActionsPtr;
  auto *serverMenu = new OvQPopupMenu(this);
  for (const QString &type : types)
  {
    // The types come from the parent's manager, but whether a type has data is asked of the action
    // set, so the submenu can still end up empty and is then dropped below.
    if (!mapActions->hasCentralServerItemData(type))
      continue;
    if (OvQActionPlusString *action = mapActions->showCentralServerItemAction(type))
      action->addTo(serverMenu);
  }
  if (serverMenu->actions().isEmpty())
  {
    delete serverMenu;
    return;
  }
  serverMenu->setTitle(tr("Central Ser&ver Data"));
  addMenu(serverMenu);
  mySubMenus << serverMenu;
}

void CorvanMenuMap::addRotateEntries()
{
  OvQActionsMap *mapActions = myMapActionsPtr;
  auto *rotateMenu = new OvQPopupMenu(this);
  rotateMenu->setTitle(tr("R&otate"));
  mapActions->rotateRightAction()->addTo(rotateMenu);
  mapActions->rotateLeftAction()->addTo(rotateMenu);
  mapActions->rotate180Action()->addTo(rotateMenu);
  mapActions->resetRotationAction()->addTo(rotateMenu);
  rotateMenu->addSeparator();
  mapActions->rotateAroundRobotAction()->addTo(rotateMenu);
  addMenu(rotateMenu);
  // Recorded so that the next robot change deletes this submenu; clear() alone would leave it
  // behind as a child.
  mySubMenus << rotateMenu;
}

void CorvanMenuMap::handleDataPopupAboutToShow()
{
  if (!OVQ_ASSERT(myDataPopupMenu != NULL))
    return;
  myDataPopupMenu->setEnabled(true);
  // Entries from the previous opening may belong to another map, so they go before anything is
  // looked up. If the lookup below fails, the submenu stays empty.
  myDataPopupMenu->clear();

  OvQActionsMap *mapActions = myMapActionsPtr;
  // The action set, its view, the view's map and the map's data can each be missing, and a null at
  // any step ends the refill.
  OvQMapView *mapView = mapActions != nullptr ? mapActions->mapView() : nullptr;
  OvQMap *map = mapView != nullptr ? mapView->map() : nullptr;
  OvQMapData *mapData = map != nullptr ? map->mapData() : nullptr;
  if (mapData == nullptr)
    return;

  const QStringList scanTypes = mapData->scanTypeList();
  // With a single scan type there is nothing to choose between, so it gets no entry; two types
  // give two entries and a separator.
  if (scanTypes.size() > 1)
  {
    for (const QString &scanType : scanTypes)
      if (OvQActionPlusString *action = mapActions->showScanTypeAction(scanType))
        action->addTo(myDataPopupMenu);
    myDataPopupMenu->addSeparator();
  }

  // Points and lines of every scan together.
  if (mapData->pointCount(nullptr) > 0)
    mapActions->showDataAction(OvQActionsMap::MAP_DATA_POINTS)->addTo(myDataPopupMenu);
  if (mapData->lineCount(nullptr) > 0)
    mapActions->showDataAction(OvQActionsMap::MAP_DATA_LINES)->addTo(myDataPopupMenu);
  // Unlike the two entries above, this one does not depend on the counts and appears even for a
  // map with no points or lines.
  mapActions->showDataAction(OvQActionsMap::MAP_DATA_POINTS_AND_LINES)->addTo(myDataPopupMenu);

  OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
  QStringList itemTypes;
  const QStringList registered = prototypeMgr->registeredTypes();
  for (const QString &type : registered)
  {
    const int visibility = prototypeMgr->visibility(type);
    // Line types are left out, as are types whose visibility is fixed at ALWAYS_ON or ALWAYS_OFF,
    // since those leave the operator nothing to switch.
    if (!mapData->isDataLineType(type) && prototypeMgr->isMapDataItem(type) &&
        visibility != OvQMapPrototypeMgr::ALWAYS_ON && visibility != OvQMapPrototypeMgr::ALWAYS_OFF)
      itemTypes << type;
  }
  // Returning before the separator keeps the submenu from ending in one.
  if (itemTypes.isEmpty())
    return;
  myDataPopupMenu->addSeparator();
  for (const QString &type : itemTypes)
    if (OvQActionPlusString *action = mapActions->showDataItemAction(type))
      action->addTo(myDataPopupMenu);
}
