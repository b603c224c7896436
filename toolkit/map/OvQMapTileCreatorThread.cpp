#include "OvQMapTileCreatorThread.h"

#include "OvQEmitSignalEvent.h"
#include "OvQMapData.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>

#include <utility>

OvQMapTileCreatorThread::OvQMapTileCreatorThread(OvQMap *map, const char *name)
  : OvQThread(name), myMap(map), myCreation(OvQMap::CREATE_ALL), myIsInRun(false)
{
}

OvQMapTileCreatorThread::~OvQMapTileCreatorThread()
{
  deleteTileLists();
}

void OvQMapTileCreatorThread::run()
{
  if (isQuitting())
  {
    qDebug("OvQMapTileCreatorThread quit before map tiles created");
    return;
  }
  if (!myScanToTileMap.isEmpty())
  {
    qDebug("OvQMapTileCreatorThread should only be run once per map; exiting");
    return;
  }

  QStringList scanTypes;
  if (myMap && myMap->mapData() != nullptr)
    scanTypes = myMap->mapData()->scanTypeList();
  for (const QString &scanType : scanTypes)
    myScanToTileMap.insert(scanType, new OvQMapItemList(true));

  // The map may stop the job while it runs (new map data arriving during an
  // event processing step), but deletes it only once run() has returned.
  myIsInRun = true;
  if (myMap)
    myMap->createScanTiles(&myScanToTileMap);

  // The map may have gone while the creation processed events; its
  // destruction asks the job to quit first.
  if (!isQuitting() && myMap)
  {
    OvQEmitSignalEvent event(EMIT_TILES_CREATED, new QVariant(myCreation));
    QCoreApplication::sendEvent(myMap.data(), &event);
  }
  myIsInRun = false;
}

OvQMap::ScanToTileMap *OvQMapTileCreatorThread::scanToTileMap()
{
  return &myScanToTileMap;
}

void OvQMapTileCreatorThread::setCreation(OvQMap::ObjectCreation creation)
{
  myCreation = creation;
}

OvQMap::ObjectCreation OvQMapTileCreatorThread::creation() const
{
  return myCreation;
}

OvQMap *OvQMapTileCreatorThread::map() const
{
  return myMap.data();
}

bool OvQMapTileCreatorThread::isInRun() const
{
  return myIsInRun;
}

void OvQMapTileCreatorThread::deleteTileLists()
{
  for (OvQMapItemList *list : std::as_const(myScanToTileMap))
    delete list;
  myScanToTileMap.clear();
}
