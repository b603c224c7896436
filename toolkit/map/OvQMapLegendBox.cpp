/*
 * Shows a tree of the item types that can be drawn, with picture and description, in up to three
 * sections: the map in view, a robot and that robot's server. The map section hangs on a chain of
 * view, map, map data and prototype registry; when a link changes, its handler hooks up the next
 * one and carries on down the chain to rebuildMapSection(). The robot and server sections depend
 * on the robot id and are rebuilt together. Both ways delete the old section items first and end
 * in fillSection(), which sorts the types into groups.
 */
#include "OvQMapLegendBox.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHasMapView.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQRobotToolkit.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

/// Space kept around the text and picture of every list item, in pixels.
const int ITEM_MARGIN = 2;
/// Added to the type column when its contents outgrow it.
const int COLUMN_SLACK = 6;

/// Gives every item of the list its margin.
class MarginDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    return QStyledItemDelegate::sizeHint(option, index) +
           QSize(2 * ITEM_MARGIN, 2 * ITEM_MARGIN);
  }
};

} // namespace

OvQMapLegendBox::OvQMapLegendBox(OvQHasMapView *owner, QWidget *parent, const char *name,
                                 Qt::WindowFlags flags, bool isFollowingCurrentRobot)
  : OvQVBox(parent, name, flags),
    myRobotId(0),
    myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myMapView(),
    myMapPtr(),
    myRegistry(),
    myListView(nullptr),
    myMapItem(nullptr),
    myRobotItem(nullptr),
    myServerItem(nullptr),
    myTypeColumn(-1),
    myDescriptionColumn(-1)
{
  // The list and its column numbers have to exist before setMapView() and setRobotId() are called
  // below, since these can fill sections at once.
  myListView = new QTreeWidget(this);
  myListView->setObjectName(QStringLiteral("iconList"));
  myListView->setItemDelegate(new MarginDelegate(myListView));
  myListView->setHeaderLabels(QStringList() << tr("Type") << tr("Description"));
  myTypeColumn = 0;
  myDescriptionColumn = 1;
  myListView->setSortingEnabled(true);
  myListView->sortByColumn(myTypeColumn, Qt::AscendingOrder);

  if (owner != nullptr)
    setMapView(owner->mapView());
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  // Done whether or not the box follows the current robot; one that does not follow keeps this
  // robot until setRobotId() is called again.
  setRobotId(OvQEnv::getIt()->getCurrentRobotId());
}

OvQMapLegendBox::~OvQMapLegendBox()
{
  if (myIsFollowingCurrentRobot)
    OvQEnv::getIt()->removeRobotIdListener(this);
  disconnectMap();
  myMapView.clear();
  myMapPtr.clear();
  myRegistry.clear();
}

int OvQMapLegendBox::robotId() const
{
  return myRobotId;
}

void OvQMapLegendBox::handleWindowActivated(QWidget *widget)
{
  OvQHasMapView *owner = dynamic_cast<OvQHasMapView *>(widget);
  setMapView(owner != nullptr ? owner->mapView() : nullptr);
}

void OvQMapLegendBox::setMapView(OvQMapView *view)
{
  if (view == myMapView.data())
    return;
  if (myMapView)
    disconnect(myMapView, nullptr, this, nullptr);
  myMapView = view;
  if (myMapView)
    connect(myMapView, SIGNAL(mapSet()), this, SLOT(handleMapSet()));
  handleMapSet();
}

void OvQMapLegendBox::disconnectMap()
{
  if (myMapPtr)
  {
    disconnect(myMapPtr, nullptr, this, nullptr);
    if (OvQMapData *mapData = myMapPtr->mapData())
      disconnect(mapData, nullptr, this, nullptr);
  }
  if (myRegistry)
    disconnect(myRegistry, nullptr, this, nullptr);
  // Forgetting the registry matters when the same one comes back, as with a second view on the
  // same map: handleMapDataInitialized() would find it unchanged and not connect to it again.
  myRegistry.clear();
}

void OvQMapLegendBox::handleMapSet()
{
  disconnectMap();
  myMapPtr = myMapView ? myMapView->map() : nullptr;
  if (myMapPtr)
    connect(myMapPtr, SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()));
  handleMapDataSet();
}

void OvQMapLegendBox::handleMapDataSet()
{
  OvQMapData *mapData = myMapPtr ? myMapPtr->mapData() : nullptr;
  // On false the rebuild is left to the slot. Without map data the code goes straight on, so that
  // the old map's section disappears.
  if (mapData != nullptr &&
      !mapData->connectInitialized(this, SLOT(handleMapDataInitialized()), nullptr))
    return;
  handleMapDataInitialized();
}

void OvQMapLegendBox::handleMapDataInitialized()
{
  OvQMapData *mapData = myMapPtr ? myMapPtr->mapData() : nullptr;
  OvQMapPrototypeMgr *registry = mapData != nullptr ? mapData->getPrototypeMgr() : nullptr;
  // Connecting only to a registry that differs from the last one keeps a single connection; with
  // two, each type change would rebuild the section twice.
  if (registry != myRegistry.data())
  {
    // The map data changed since: the former registry is no longer shown.
    if (myRegistry)
      disconnect(myRegistry, nullptr, this, nullptr);
    myRegistry = registry;
    if (registry != nullptr)
      connect(registry, SIGNAL(registeredTypeChange(const QString &, bool)), this,
              SLOT(handleRegisteredTypeChange()));
  }
  rebuildMapSection();
}

void OvQMapLegendBox::handleRegisteredTypeChange()
{
  rebuildMapSection();
}

void OvQMapLegendBox::setRobotId(int robotId)
{
  myRobotId = robotId;
  rebuildRobotSection();
}

QTreeWidgetItem *OvQMapLegendBox::addRootItem(const QString &text)
{
  QTreeWidgetItem *item = new QTreeWidgetItem(myListView);
  item->setText(myTypeColumn, text);
  item->setExpanded(true);
  return item;
}

void OvQMapLegendBox::rebuildMapSection()
{
  if (!OVQ_ASSERT((myListView != NULL)))
    return;
  // Deleting the item takes it and its entries out of the list. The pointer is cleared at once
  // because the return below may leave without a new section, and the next rebuild deletes through
  // it again.
  delete myMapItem;
  myMapItem = nullptr;
  // No view in front, or a view without map data (its pane shows no robot,
  // the current one lost): there is no map to explain.
  if (!myMapPtr || myMapPtr->mapData() == nullptr)
    return;
  OvQMapData *mapData = myMapPtr->mapData();
  // Only the last path component is shown: an id text of "maps/floor2.map" gives the heading "Map
  // floor2.map".
  const QString fileName = QFileInfo(mapData->mapId().text()).fileName();
  myMapItem = addRootItem(tr("Map %1").arg(fileName));
  fillSection(mapData->getPrototypeMgr(), myMapItem);
}

void OvQMapLegendBox::rebuildRobotSection()
{
  if (!OVQ_ASSERT((myListView != NULL)))
    return;
  // Both sections go before the checks below, so a robot that fails one of them leaves no entries
  // of the former robot behind.
  delete myRobotItem;
  myRobotItem = nullptr;
  delete myServerItem;
  myServerItem = nullptr;

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // The null toolkit of robot 0 has no robot to explain.
  if (toolkit->getRobotData() == nullptr)
    return;
  OvQMapPrototypeMgr *protoMgr = toolkit->getPrototypeMgr();
  if (!OVQ_ASSERT(protoMgr != NULL))
    return;
  myRobotItem = addRootItem(tr("Robot %1").arg(toolkit->robotName()));
  fillSection(protoMgr, myRobotItem);

  const int parentRobotId = toolkit->parentRobotId();
  if (parentRobotId == 0)
    return;
  OvQRobotToolkit *parentToolkit = OvQRobotToolkit::getIt(parentRobotId);
  if (!OVQ_ASSERT(parentToolkit != NULL))
    return;
  OvQMapPrototypeMgr *parentProtoMgr = parentToolkit->getPrototypeMgr();
  if (!OVQ_ASSERT(parentProtoMgr != NULL))
    return;
  myServerItem = addRootItem(tr("Server %1").arg(parentToolkit->robotName()));
  fillSection(parentProtoMgr, myServerItem);
}

// Take the registered types Goal, which has no parent, and Cart, whose parent Vehicles is not
// registered. The loop puts Goal under Others, appends Vehicles on meeting Cart, then reaches
// Vehicles as a third type and lists Cart in its group.
void OvQMapLegendBox::fillSection(OvQMapPrototypeMgr *protoMgr, QTreeWidgetItem *parentItem)
{
  if (!OVQ_ASSERT((myListView != NULL) && (protoMgr != NULL) && (parentItem != NULL)))
    return;

  QStringList types = protoMgr->registeredTypes();
  const int oldWidth = myListView->columnWidth(myTypeColumn);

  QTreeWidgetItem *othersItem = nullptr;
  for (const QString &type : types)
  {
    if (!protoMgr->subTypes(type).isEmpty() || !protoMgr->parentType(type).isNull())
    {
      othersItem = new QTreeWidgetItem(parentItem);
      othersItem->setText(myTypeColumn, tr("Others"));
      break;
    }
  }

  // The list grows when a parent type that is not registered itself turns
  // up: it comes round later in this loop as a group.
  for (int i = 0; i < types.size(); ++i)
  {
    const QString type = types.at(i);
    // Switching a parent type off hides its whole group: it is skipped here, and a sub type
    // without sub types of its own gets no entry outside its parent's group.
    if (protoMgr->visibility(type) == OvQMapPrototypeMgr::ALWAYS_OFF)
      continue;

    const QStringList subTypes = protoMgr->subTypes(type);
    if (!subTypes.isEmpty())
    {
      QString groupText = protoMgr->parentPluralDisplay(type);
      if (groupText.isEmpty())
        groupText = type;
      QTreeWidgetItem *groupItem = new QTreeWidgetItem(parentItem);
      groupItem->setText(myTypeColumn, groupText);
      for (const QString &subType : subTypes)
      {
        if (protoMgr->visibility(subType) != OvQMapPrototypeMgr::ALWAYS_OFF)
          addEntry(protoMgr, subType, protoMgr->toDisplay(subType), groupItem);
      }
      groupItem->setExpanded(true);
      continue;
    }

    const QString parentType = protoMgr->parentType(type);
    if (parentType.isNull())
    {
      QString text = protoMgr->toDisplay(type);
      if (text.isEmpty())
        text = type;
      addEntry(protoMgr, type, text, othersItem != nullptr ? othersItem : parentItem);
    }
    else if (!types.contains(parentType))
    {
      // The contains() test adds a parent once, however many of its sub types are registered. The
      // loop runs by index because appending may move the list's storage.
      types.append(parentType);
    }
  }

  if (othersItem != nullptr)
    othersItem->setExpanded(true);

  // The column widens to its contents, never narrows.
  myListView->resizeColumnToContents(myTypeColumn);
  const int newWidth = myListView->columnWidth(myTypeColumn);
  // With an old width of 100, contents of 130 give 136 and contents of 80 give 100 again. A
  // rebuild with unchanged contents compares 130 with 136 and keeps 136, so the slack does not add
  // up.
  myListView->setColumnWidth(myTypeColumn, newWidth > oldWidth ? newWidth + COLUMN_SLACK : oldWidth);

  // The list is sorted, so this is the first section in sort order and not necessarily the one
  // just filled.
  QTreeWidgetItem *firstItem = myListView->topLevelItem(0);
  if (firstItem != nullptr)
  {
    myListView->setCurrentItem(firstItem);
    myListView->scrollToItem(firstItem);
  }
}

void OvQMapLegendBox::addEntry(OvQMapPrototypeMgr *protoMgr, const QString &type,
                               const QString &text, QTreeWidgetItem *parentItem)
{
  QTreeWidgetItem *item = new QTreeWidgetItem(parentItem);
  item->setText(myTypeColumn, text);
  const QPixmap pixmap = protoMgr->pixmap(type);
  if (!pixmap.isNull())
    item->setIcon(myTypeColumn, QIcon(pixmap));
  item->setText(myDescriptionColumn, protoMgr->description(type));
}
