// The map's static content, built from its map data: the scan points of every
// scan type as tiles on the scan point layers, and the data lines and map
// objects as items cloned from the prototypes of the map data's registry.
//
// Everything runs on the GUI thread. The tile creator job buckets the points
// in two walks (one counts each tile's points, the other adds them into lists
// of exactly that size) and lets the application process events every 10000
// points and after every eleventh column of tiles; whatever runs meanwhile may
// destroy the map, give it new map data, delete the map data or stop the job,
// so every step checks those again before it goes on. An abandoned creation
// installs no tiles, emits no mapItemsCreated() and frees what it had made.
//
// While the points are bucketed, the views show the points walked so far
// (the build preview) on the scan point layers that have no tiles yet, so
// that the map appears at once and fills in; the preview ends when the tiles
// are installed or the creation is abandoned.

#include "OvQMap.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQEmitSignalEvent.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapPrivate.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapScan.h"
#include "OvQMapTile.h"
#include "OvQMapTileComposite.h"
#include "OvQMapTileCreatorThread.h"
#include "OvQMapView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QPolygon>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace
{
/// Points bucketed between two event processing steps.
const int POINTS_PER_EVENT_STEP = 10000;
/// Tile columns collected between two event processing steps.
const int COLUMNS_PER_EVENT_STEP = 11;

/// The number of units from min to max, ends included, held to the int
/// range; 0 or less when the extent is empty (a damaged header).
int extentOf(int min, int max)
{
  const int64_t extent = static_cast<int64_t>(max) - min + 1;
  return extent > INT_MAX ? INT_MAX : static_cast<int>(extent < 0 ? 0 : extent);
}
/// The tile of the point's cell, made on the cell's first point with the
/// map as its parent, with the cell's column and row; null for a point
/// outside the grid.
OvQMapTile *tileForPoint(OvQMap *map, const QPoint &point, const QString &scanType,
                         OvQMapTile ***grid, int layer, int xCount, int yCount, int cellWidth,
                         int cellHeight, const QPoint &minPos, const QPoint &maxPos,
                         int resolution, int *columnOut, int *rowOut)
{
  // 64 bits, so that coordinates far apart do not overflow; the division
  // truncates toward zero, so a point less than a cell before the minimum
  // falls into the first cell.
  int64_t column = (static_cast<int64_t>(point.x()) - minPos.x()) / cellWidth;
  int64_t row = (static_cast<int64_t>(point.y()) - minPos.y()) / cellHeight;
  // The integer cell size leaves the far edge of the scan (and, on a small
  // scan, the remainder of the division) past the last cell: those points
  // belong to the last column or row.
  if (column >= xCount && point.x() <= maxPos.x())
    column = xCount - 1;
  if (row >= yCount && point.y() <= maxPos.y())
    row = yCount - 1;
  if (column < 0 || column >= xCount || row < 0 || row >= yCount)
    return nullptr;
  *columnOut = static_cast<int>(column);
  *rowOut = static_cast<int>(row);

  OvQMapTile **&cells = grid[column];
  if (cells == nullptr)
    cells = new OvQMapTile *[static_cast<size_t>(yCount)]();
  OvQMapTile *&tile = cells[row];
  if (tile == nullptr)
  {
    const double left = static_cast<double>(minPos.x()) + static_cast<double>(column) * cellWidth;
    const double top = static_cast<double>(minPos.y()) + static_cast<double>(row) * cellHeight;
    OvQ::DoubleRect cell;
    cell.left = left;
    cell.top = top;
    cell.right = left + cellWidth;
    cell.bottom = top + cellHeight;
    tile = new OvQMapTile(cell, resolution, layer, scanType);
    tile->setParent(map);
  }
  return tile;
}
} // namespace

// ---- the creation ----------------------------------------------------------------

void OvQMap::createMapItems()
{
  createMapItems(myObjectCreation);
}

void OvQMap::createMapItems(ObjectCreation creation)
{
  // The condition is reported under the name the map data's check has always
  // had in the log.
  const bool isDataReady = myMapDataPtr && myMapDataPtr->isInitialized();
  if (!isDataReady)
    ovqAssertFailed("myMapDataPtr && myMapDataPtr->isInit()", __FILE__, __LINE__);
  if (!isDataReady || !OVQ_ASSERT(myThread == NULL))
  {
    popWaitCursor();
    return;
  }

  pushWaitCursor();
  emit aboutToCreateMapItems();

  auto *job = new OvQMapTileCreatorThread(this);
  job->setCreation(creation);
  myThread = job;
  QPointer<OvQMapTileCreatorThread> jobPtr(job);
  if ((creation & CREATE_TILES) != 0)
  {
    const quint64 previewSerial = startBuildPreview();
    job->run();
    // Ended already when the tiles were installed; otherwise abandoned.
    endBuildPreview(previewSerial);
  }
  else
  {
    // Nothing to bucket: the job only marks the creation as running, so that
    // setMapTiles() creates the data lines and items the flags ask for.
    setMapTiles(creation);
  }

  if (jobPtr)
  {
    // Whatever the map has not taken over belongs to an abandoned build.
    jobPtr->deleteTileLists();
    if (myThread == jobPtr.data())
    {
      stopTileCreation();
    }
    else
    {
      // Stopped while it ran (new map data arrived meanwhile): the job was
      // left for this call to dispose of.
      jobPtr->deleteLater();
    }
  }

  // A creation running further down the stack (this one started while it
  // processed events) is still asleep and deletes the map when it ends.
  if (myIsDestroying && !myIsSleeping)
  {
    qDebug("OvQMap::createMapItems() map was deleted while tiles were created");
    popWaitCursor();
    QCoreApplication::processEvents();
    deleteLater();
  }
}

void OvQMap::stopTileCreation()
{
  if (myThread == nullptr)
    return;
  OvQMapTileCreatorThread *job = myThread;
  if (job->isRunning())
    popWaitCursor();
  job->handleQuit();
  if (!job->wait(QDeadlineTimer(1000)))
    return;
  myThread = nullptr;
  // A job stopped inside its own run() is still on the stack: the
  // createMapItems() that runs it disposes of it.
  if (!job->isInRun())
    job->deleteLater();
}

bool OvQMap::isCreationStopped(OvQMapTileCreatorThread *job)
{
  return myIsDestroying || myIsChangingMapData || !myMapDataPtr || job == nullptr ||
         myThread != job || job->isQuitting();
}

void OvQMap::sleepWhileProcessingEvents()
{
  requestBuildPreviewPaint();
  // A creation may start inside another one's event processing (new map
  // data), so the flag is put back as it was, not cleared.
  const bool wasSleeping = myIsSleeping;
  myIsSleeping = true;
  QCoreApplication::processEvents();
  myIsSleeping = wasSleeping;
}

// ---- tiles ------------------------------------------------------------------------

void OvQMap::createScanTiles(ScanToTileMap *scanToTileMap)
{
  if (!myMapDataPtr || scanToTileMap == nullptr)
    return;
  const QStringList scanTypes = myMapDataPtr->scanTypeList();
  for (int i = 0; i < scanTypes.size(); ++i)
  {
    OvQMapItemList *tileList = scanToTileMap->value(scanTypes.at(i), nullptr);
    if (tileList == nullptr)
      break;
    const QByteArray scanType = scanTypes.at(i).toLatin1();
    if (!createMapTiles(tileList, scanType.constData(), FIRST_SCAN_POINTS_LAYER + i))
      break;
  }
}

bool OvQMap::createMapTiles(OvQMapItemList *tileList, const char *scanType, int layer)
{
  if (myIsChangingMapData)
  {
    popWaitCursor();
    return false;
  }
  if (!OVQ_ASSERT((myMapDataPtr) && (tileList != NULL)))
    return false;

  OvQMapTileCreatorThread *job = myThread;
  myMapDataPtr->lock("OvQMap::createMapTiles() - 1");
  const int resolution = myMapDataPtr->resolution(scanType);
  if (isCreationStopped(job))
  {
    myMapDataPtr->unlock("OvQMap::createMapTiles() - 1");
    popWaitCursor();
    return false;
  }
  bool isLocked = true;

  const QPoint minPos = myMapDataPtr->minPos(scanType);
  const QPoint maxPos = myMapDataPtr->maxPos(scanType);
  const int width = extentOf(minPos.x(), maxPos.x());
  const int height = extentOf(minPos.y(), maxPos.y());
  // Without an extent every point lies outside the scan: no tile is made.
  const bool hasExtent = width > 0 && height > 0;

  int xCount = myMainTileRowCount;
  int yCount = myMainTileColCount;
  int cellWidth = width / (xCount - 1);
  int cellHeight = height / (yCount - 1);
  if (cellWidth == 0)
  {
    xCount = 1;
    cellWidth = hasExtent ? width : 1;
  }
  if (cellHeight == 0)
  {
    yCount = 1;
    cellHeight = hasExtent ? height : 1;
  }

  TileGrid grid = createTileGrid(xCount);
  const QString scanTypeText = QString::fromLatin1(scanType);

  // The points are read where the map data keeps them, under its lock,
  // instead of from a copy; what runs during an event step may change them,
  // so they are looked up again after each.
  const auto scanPoints = [this, scanType, hasExtent]() -> const std::vector<QPoint> * {
    OvQMapScan *scan = hasExtent && myMapDataPtr ? myMapDataPtr->getMapScan(scanType) : nullptr;
    return scan != nullptr ? &scan->myPoints : nullptr;
  };
  // The event steps keep their rhythm over both walks below. The points
  // the first walk has passed are bucketed: the views may show them.
  int walked = 0;
  bool isFirstWalk = true;
  const auto walkPoints = [&](const auto &visit) {
    const std::vector<QPoint> *points = scanPoints();
    for (size_t i = 0; points != nullptr && i < points->size(); ++i)
    {
      if (isCreationStopped(job))
        return;
      visit((*points)[i]);
      if (++walked % POINTS_PER_EVENT_STEP == 0)
      {
        if (isFirstWalk)
          noteBuildProgress(scanType, layer, i + 1);
        myMapDataPtr->unlock("OvQMap::createMapTiles() - 2");
        isLocked = false;
        sleepWhileProcessingEvents();
        if (!myMapDataPtr)
          return;
        myMapDataPtr->lock("OvQMap::createMapTiles() - 2");
        isLocked = true;
        points = scanPoints();
      }
    }
  };

  // The first walk makes the tiles (each on its cell's first point) and
  // counts their points; each tile then makes room for exactly its points,
  // so that the second walk, which adds them, never grows, moves or trims a
  // list. Points that changed in between go where they belong all the same.
  std::vector<std::vector<int>> tileCounts(static_cast<size_t>(xCount));
  bool hasTiles = false;
  walkPoints([&](const QPoint &point) {
    int column = 0;
    int row = 0;
    if (tileForPoint(this, point, scanTypeText, grid, layer, xCount, yCount, cellWidth,
                     cellHeight, minPos, maxPos, resolution, &column, &row) == nullptr)
      return;
    std::vector<int> &counts = tileCounts[static_cast<size_t>(column)];
    if (counts.empty())
      counts.assign(static_cast<size_t>(yCount), 0);
    counts[static_cast<size_t>(row)]++;
    hasTiles = true;
  });
  isFirstWalk = false;
  if (!isCreationStopped(job))
  {
    // All of the scan is ready: shown at the next step, however soon.
    const std::vector<QPoint> *points = scanPoints();
    noteBuildProgress(scanType, layer, points != nullptr ? points->size() : 0);
    myPrivate->myIsPreviewComplete = true;
  }
  if (hasTiles && !isCreationStopped(job))
  {
    for (int column = 0; column < xCount; ++column)
    {
      if (grid[column] == nullptr)
        continue;
      for (int row = 0; row < yCount; ++row)
        if (grid[column][row] != nullptr && !tileCounts[static_cast<size_t>(column)].empty())
          grid[column][row]->reservePoints(
              tileCounts[static_cast<size_t>(column)][static_cast<size_t>(row)]);
    }
    walkPoints([&](const QPoint &point) {
      addPointToTile(point, scanTypeText, grid, layer, xCount, yCount, cellWidth, cellHeight,
                     minPos, maxPos, resolution);
    });
  }

  if (myMapDataPtr)
    myMapDataPtr->unlock("OvQMap::createMapTiles() - 3");
  else if (isLocked)
    qWarning("OvQMap::createMapTiles map data deleted while locked");

  if (!isCreationStopped(job) &&
      collectTiles(grid, xCount, yCount, cellWidth, cellHeight, tileList))
  {
    deleteTileGrid(grid, xCount);
    return true;
  }

  // Abandoned: the tiles not yet collected are in no list.
  for (int column = 0; column < xCount; ++column)
  {
    if (grid[column] == nullptr)
      continue;
    for (int row = 0; row < yCount; ++row)
      delete grid[column][row];
  }
  deleteTileGrid(grid, xCount);
  popWaitCursor();
  return false;
}

void OvQMap::addPointToTile(const QPoint &point, const QString &scanType, TileGrid grid, int layer,
                            int xCount, int yCount, int cellWidth, int cellHeight,
                            const QPoint &minPos, const QPoint &maxPos, int resolution)
{
  int column = 0;
  int row = 0;
  if (OvQMapTile *tile = tileForPoint(this, point, scanType, grid, layer, xCount, yCount, cellWidth,
                                      cellHeight, minPos, maxPos, resolution, &column, &row))
    tile->addPoint(point, false);
}

bool OvQMap::collectTiles(TileGrid grid, int xCount, int yCount, int, int,
                          OvQMapItemList *tileList)
{
  if (grid == nullptr || tileList == nullptr)
    return false;
  OvQMapTileCreatorThread *job = myThread;
  int columnsCollected = 0;
  for (int column = 0; column < xCount; ++column)
  {
    if (isCreationStopped(job))
      return false;
    OvQMapTile **cells = grid[column];
    if (cells == nullptr)
      continue;
    for (int row = 0; row < yCount; ++row)
    {
      OvQMapTile *tile = cells[row];
      if (tile == nullptr)
        continue;
      // From here on the tile is the list's (or gone), not the grid's.
      cells[row] = nullptr;
      if (tile->pointCount() == 0)
      {
        delete tile;
        continue;
      }
      tile->finish();
      if (xCount > 1 && yCount > 1 && tile->pointCount() > myMainTileSubdivideThreshold &&
          tile->isSplittable())
      {
        auto *composite = new OvQMapTileComposite(tile, mySubTileRowCount, mySubTileColCount,
                                                  mySubTileSubdivideThreshold);
        composite->setParent(this);
        composite->finish();
        delete tile;
        tile = composite;
      }
      tileList->append(tile);
      tile->show();
    }
    if (++columnsCollected % COLUMNS_PER_EVENT_STEP == 0)
      sleepWhileProcessingEvents();
  }
  return !isCreationStopped(job);
}

OvQMap::TileGrid OvQMap::createTileGrid(int columns)
{
  return new OvQMapTile **[static_cast<size_t>(columns)]();
}

void OvQMap::deleteTileGrid(TileGrid grid, int columns)
{
  if (grid == nullptr)
    return;
  for (int column = 0; column < columns; ++column)
    delete[] grid[column];
  delete[] grid;
}

// ---- installing the tiles and creating the items -------------------------------------

void OvQMap::setMapTiles(int creation)
{
  if (!myMapDataPtr)
  {
    qDebug("OvQMap::setMapTiles() map data was deleted before tiles set");
    popWaitCursor();
    return;
  }
  myMapDataPtr->lock("OvQMap::setMapTiles()");
  if (myThread == nullptr)
  {
    qDebug("OvQMap::setMapTiles() map was deleted before tiles set");
    popWaitCursor();
    myMapDataPtr->unlock("OvQMap::setMapTiles() - 1");
    return;
  }
  if (myIsChangingMapData)
  {
    popWaitCursor();
    myMapDataPtr->unlock("OvQMap::setMapTiles() - 2");
    return;
  }

  setUpdatesEnabled(false);

  if ((creation & CREATE_TILES) != 0)
  {
    // The tiles take over from the points shown while they were made.
    endBuildPreview(myPrivate->myPreviewSerial);
    for (int layer = FIRST_SCAN_POINTS_LAYER; layer <= LAST_SCAN_POINTS_LAYER; ++layer)
      setLayerList(layer, nullptr);
    ScanToTileMap *scanToTileMap = myThread->scanToTileMap();
    if (!OVQ_ASSERT(scanToTileMap != NULL))
    {
      qDebug("OvQMap::setMapTiles() error getting the map tile lists from the helper thread");
    }
    else
    {
      const QStringList scanTypes = myMapDataPtr->scanTypeList();
      for (int i = 0; i < scanTypes.size(); ++i)
      {
        // Taken out of the job: the layer table owns the list from here on.
        OvQMapItemList *tileList = scanToTileMap->take(scanTypes.at(i));
        if (!OVQ_ASSERT(tileList != NULL))
          continue;
        const int layer = FIRST_SCAN_POINTS_LAYER + i;
        // The 21st and later scan types lie beyond the scan point layers,
        // which were emptied above: their earlier tiles go here.
        if (myPrivate->myLayers.count(layer) != 0)
          setLayerList(layer, nullptr);
        myPrivate->myLayers[layer] = tileList;
        noteLayerChanged(layer);
      }
    }
  }

  if ((creation & CREATE_DATA_LINES) != 0)
    createDataLineItems();
  if ((creation & CREATE_MAP_DATA_ITEMS) != 0)
    createPrototypeItems(true);
  if ((creation & CREATE_OTHER_ITEMS) != 0)
    createPrototypeItems(false);

  OvQMapData *mapData = myMapDataPtr.data();
  disconnect(mapData, &OvQMapData::objectAdded, this, &OvQMap::handleDataObjectAdded);
  connect(mapData, &OvQMapData::objectAdded, this, &OvQMap::handleDataObjectAdded);
  disconnect(mapData, &OvQMapData::objectRemoved, this, &OvQMap::handleDataObjectRemoved);
  connect(mapData, &OvQMapData::objectRemoved, this, &OvQMap::handleDataObjectRemoved);
  disconnect(mapData, &OvQMapData::pointsChanged, this, &OvQMap::handleDataPointsChanged);
  connect(mapData, &OvQMapData::pointsChanged, this, &OvQMap::handleDataPointsChanged);

  // The tiles keep their own copies of the points. A request that built no
  // tiles leaves the points alone: they may never have been made into tiles.
  if (myIsFreePointsAfterTiles && (creation & CREATE_TILES) != 0)
    mapData->freePoints();

  setUpdatesEnabled(true);
  popWaitCursor();
  updateRect(mapData->boundingRect(nullptr));
  mapData->unlock("OvQMap::setMapTiles() - 3");
  emit mapItemsCreated();
}

void OvQMap::createDataLineItems()
{
  if (!myMapDataPtr)
    return;
  const QStringList scanTypes = myMapDataPtr->scanTypeList();
  for (const QString &scanType : scanTypes)
  {
    const QByteArray scanTypeText = scanType.toLatin1();
    createItemsOfType(myMapDataPtr->getDataLineType(scanTypeText.constData()));
  }
}

void OvQMap::createPrototypeItems(bool mapDataItems)
{
  if (!myMapDataPtr)
    return;
  OvQMapPrototypeMgr *prototypeMgr = myMapDataPtr->getPrototypeMgr();
  const QStringList types = prototypeMgr->registeredTypes();
  for (const QString &type : types)
  {
    if (!myMapDataPtr->isDataLineType(type) && prototypeMgr->isMapDataItem(type) == mapDataItems)
      createItemsOfType(type);
  }
}

void OvQMap::createItemsOfType(const QString &type)
{
  if (!myMapDataPtr)
    return;
  // Compact data lines stay compact on the map: their items are made when
  // asked for, the listed objects' ones now.
  const QList<OvQCoordDataSubject *> subjects =
      myMapDataPtr->isDataLineType(type) && createLineBlock(type)
          ? myMapDataPtr->listedObjects(type)
          : myMapDataPtr->objects(type, true);
  OvQMapCoordItem *prototype = myMapDataPtr->getPrototypeMgr()->itemPrototype(type);
  if (prototype == nullptr)
    return;
  const bool isShown = prototype->isVisible();
  for (OvQCoordDataSubject *subject : subjects)
  {
    OvQMapCoordItem *item = prototype->clone(subject);
    if (item == nullptr)
      continue;
    if (!addItem(item, item->layer()))
    {
      // The map refused it (its layer is none): nobody else holds the clone.
      delete item;
      continue;
    }
    if (isShown)
      item->show();
  }
}

// ---- the completion event ---------------------------------------------------------

void OvQMap::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event);
  if (emitEvent == nullptr)
  {
    QObject::customEvent(event);
    return;
  }
  if (emitEvent->getSignalId() != EMIT_TILES_CREATED)
    return;
  const QVariant *param = emitEvent->getSignalParam();
  setMapTiles(param != nullptr ? param->toInt() : CREATE_ALL);
}

// ---- the build preview --------------------------------------------------------------

quint64 OvQMap::buildPreviewSerial() const
{
  return myPrivate != nullptr ? myPrivate->myPreviewSerial : 0;
}

quint64 OvQMap::startBuildPreview()
{
  // Unique over all maps, so that a view moved to another map never takes
  // that map's preview for what it has drawn.
  static quint64 lastSerial = 0;
  myPrivate->resetPreview(++lastSerial);
  return myPrivate->myPreviewSerial;
}

void OvQMap::endBuildPreview(quint64 serial)
{
  if (myPrivate == nullptr || serial == 0 || myPrivate->myPreviewSerial != serial)
    return;
  myPrivate->resetPreview(0);
  // What the views showed of it goes with their next paint.
  for (OvQMapView *view : std::as_const(myViews))
    if (view != nullptr)
      view->update();
}

void OvQMap::noteBuildProgress(const char *scanType, int layer, size_t ready)
{
  if (myPrivate == nullptr || myPrivate->myPreviewSerial == 0)
    return;
  std::vector<OvQMapPrivate::PreviewScan> &scans = myPrivate->myPreviewScans;
  auto found = std::find_if(scans.begin(), scans.end(),
                            [layer](const OvQMapPrivate::PreviewScan &scan) {
                              return scan.layer == layer;
                            });
  if (found == scans.end())
  {
    OvQMapPrivate::PreviewScan scan;
    scan.scanType = QByteArray(scanType);
    scan.layer = layer;
    found = scans.insert(scans.end(), scan);
  }
  if (ready <= found->ready)
    return;
  found->ready = ready;
  myPrivate->myIsPreviewChanged = true;
}

void OvQMap::requestBuildPreviewPaint()
{
  if (myPrivate == nullptr || myPrivate->myPreviewSerial == 0 || !myPrivate->myIsPreviewChanged)
    return;
  QElapsedTimer &timer = myPrivate->myPreviewRepaintTimer;
  if (!myPrivate->myIsPreviewComplete && timer.isValid() && timer.elapsed() < BUILD_PREVIEW_MSECS)
    return;
  timer.start();
  myPrivate->myIsPreviewChanged = false;
  myPrivate->myIsPreviewComplete = false;
  for (OvQMapView *view : std::as_const(myViews))
    if (view != nullptr && view->isVisible())
      view->update();
}

qint64 OvQMap::forEachBuildPreviewRun(OvQMapView *view, std::vector<size_t> *drawn,
                                     const std::function<void(const QPoint *, size_t)> &draw)
{
  if (myPrivate == nullptr || myPrivate->myPreviewSerial == 0 || !myMapDataPtr ||
      view == nullptr || drawn == nullptr || !draw)
    return 0;
  const std::vector<OvQMapPrivate::PreviewScan> &scans = myPrivate->myPreviewScans;
  if (drawn->size() < scans.size())
    drawn->resize(scans.size(), 0);
  qint64 total = 0;
  myMapDataPtr->lock("OvQMap::forEachBuildPreviewRun()");
  for (size_t i = 0; i < scans.size(); ++i)
  {
    const OvQMapPrivate::PreviewScan &scan = scans[i];
    size_t &from = (*drawn)[i];
    if (scan.ready <= from || !view->isLayerVisible(scan.layer))
      continue;
    // A layer that still shows the tiles of an earlier creation keeps them
    // until the new ones replace them.
    const OvQMapItemList *tiles = myPrivate->list(scan.layer);
    if (tiles != nullptr && !tiles->isEmpty())
      continue;
    OvQMapScan *mapScan = myMapDataPtr->getMapScan(scan.scanType.constData());
    if (mapScan == nullptr)
      continue;
    const std::vector<QPoint> &points = mapScan->myPoints;
    const size_t end = std::min(scan.ready, points.size());
    if (from < end)
    {
      draw(points.data() + from, end - from);
      total += static_cast<qint64>(end - from);
      from = end;
    }
  }
  myMapDataPtr->unlock("OvQMap::forEachBuildPreviewRun()");
  return total;
}
