#ifndef OVQMAP_H
#define OVQMAP_H

#include "OvQ.h"
#include "OvQDestroyable.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class OvQCoordDataSubject;
class OvQMapCoordItem;
class OvQMapData;
class OvQMapDrawCache;
class OvQMapItem;
class OvQMapLineBlock;
class OvQMapPrivate;
class OvQMapRobot;
class OvQMapTile;
class OvQMapTileCreatorThread;
class OvQMapUserPrefs;
class OvQMapView;
class QEvent;
class QPainter;
class QPoint;
class QTimer;

/// The item list of one layer, in painting order (the item added last is the
/// topmost). A list that owns its items deletes them with itself: the tile
/// lists of the scan point layers do; every other layer's list only points at
/// items whose Qt parent is the map.
class OvQMapItemList : public QList<OvQMapItem *>
{
public:
  explicit OvQMapItemList(bool ownsItems = false) : myOwnsItems(ownsItems) {}
  ~OvQMapItemList();

  OvQMapItemList(const OvQMapItemList &) = delete;
  OvQMapItemList &operator=(const OvQMapItemList &) = delete;

  bool ownsItems() const { return myOwnsItems; }
  void setOwnsItems(bool ownsItems) { myOwnsItems = ownsItems; }

private:
  bool myOwnsItems;
};

/// The model behind the map views: every drawable item of one map data,
/// sorted into numbered layers, the selection, and the repainting of the views
/// that show it.
///
/// Layers (the constants come from OvQ): -100 is no layer and never stored;
/// -99 .. 20 are map layers, made from the map data and emptied when the map
/// data changes; among them -70 .. -51 hold the scan point tiles of the scan
/// types in the map data's order and -40 .. -21 their data lines; 21 .. 99
/// hold robot items; 100 is the user-interface layer, painted last and
/// searched first when picking. Walking the layers in ascending order is the
/// painting order.
///
/// Ownership: addItem() makes the map the Qt parent of the item and
/// removeItem() takes that back, so items still on the map die with it. The
/// lists of the scan point layers own their tiles. A map is disposed of
/// through destroy(), not deleted directly.
///
/// Repaints: updateRect() invalidates the views at once; scheduleUpdate()
/// collects rectangles that the update timer ("MapUpdateTimer", 100 ms) turns
/// into one update of their union; while updates are disabled invalidations
/// are only collected, and enabling them repaints their union once.
///
/// Everything runs on the GUI thread; the map holds no lock of its own.
class OvQMap : public QObject, public OvQDestroyable
{
  Q_OBJECT

public:
  /// Bits of the object creation flags: what createMapItems() builds.
  enum ObjectCreationFlag
  {
    CREATE_TILES = 1,          ///< the scan point tiles
    CREATE_DATA_LINES = 2,     ///< the data-line items of every scan type
    CREATE_MAP_DATA_ITEMS = 4, ///< items of every drawing type that is a map data item
    CREATE_OTHER_ITEMS = 8,    ///< items of every other registered drawing type
    CREATE_ALL = 255
  };
  /// An int of ObjectCreationFlag bits.
  using ObjectCreation = int;

  /// The scan point layers, one per scan type of the map data.
  static constexpr int FIRST_SCAN_POINTS_LAYER = -70;
  static constexpr int LAST_SCAN_POINTS_LAYER = -51;
  /// The data-line layers, one per scan type of the map data.
  static constexpr int FIRST_SCAN_LINES_LAYER = -40;
  static constexpr int LAST_SCAN_LINES_LAYER = -21;
  /// The layers made from the map data.
  static constexpr int FIRST_MAP_LAYER = -99;
  static constexpr int LAST_MAP_LAYER = 20;
  /// Layers below this one (and not tile layers) get a background pass.
  static constexpr int BACKGROUND_LAYER_LIMIT = -50;

  /// Least row and column counts of a tile grid.
  static constexpr int MIN_TILE_ROW_COUNT = 3;
  static constexpr int MIN_TILE_COL_COUNT = 3;

  /// Period of the update timer.
  static constexpr int SCHEDULED_UPDATE_MSECS = 100;

  /// Signal id of the tile creator's completion event.
  static constexpr int EMIT_TILES_CREATED = 89345;

  /// The tile lists of a creation, by scan type.
  using ScanToTileMap = QMap<QString, OvQMapItemList *>;
  /// A tile grid: an array of column pointers, each an array of tiles.
  using TileGrid = OvQMapTile ***;

  /// The map data is not owned. With map data that is already initialized the
  /// map's content is built before the constructor returns.
  OvQMap(OvQMapData *mapData, QObject *parent = nullptr, const char *name = nullptr,
         bool freePointsAfterTiles = false, ObjectCreation creation = CREATE_ALL);
  ~OvQMap() override;

  OvQMap(const OvQMap &) = delete;
  OvQMap &operator=(const OvQMap &) = delete;

  /// Disposes of the map: deleted later through the event loop, or, while a
  /// tile creation processes events, when that creation ends.
  void destroy() override;

  /// The map data, or null once it has been destroyed.
  virtual OvQMapData *mapData();
  /// Deletes the items of every map layer and builds the new data's content.
  virtual void setMapData(OvQMapData *mapData, ObjectCreation creation = CREATE_ALL);
  /// Made on first use with the map as parent.
  virtual OvQMapUserPrefs *userPrefs(bool readNow = true);

  /// The map becomes the item's Qt parent. Refuses a null item, one already on
  /// a map and layers not above OvQ::NULL_LAYER_ID. An item outside the map
  /// data's extent grows the extent of every scan type.
  virtual bool addItem(OvQMapItem *item, int layer);
  /// Removes and deletes the item.
  virtual bool removeItem(OvQMapItem *item);
  /// Removes the item and hands it back to the caller.
  virtual bool takeItem(OvQMapItem *item);

  // Selection. The emit flag says whether selectionChanged() is emitted.
  virtual bool selectItem(OvQMapItem *item, bool emitSignal);
  virtual bool addToSelection(OvQMapItem *item, bool emitSignal);
  virtual bool removeFromSelection(OvQMapItem *item, bool emitSignal);
  virtual void clearSelection(bool emitSignal);
  virtual int selectedItemCount();
  virtual QList<OvQMapItem *> selectedItems();
  /// The selected items' subjects, in the order of selectedItems().
  virtual QList<OvQCoordDataSubject *> selectedSubjects();
  /// Selects the visible items wholly inside the rect; never tiles nor the
  /// user-interface layer. Always emits selectionChanged(); gives the count.
  virtual int selectItemsInRect(OvQMapView *view, const OvQ::DoubleRect &rect, bool selectableOnly,
                                bool includeMapData);
  /// The first item hit: the user-interface layer, then the selection, then
  /// the other layers from the highest down, each from the last item added.
  virtual OvQMapItem *findTopmostItem(OvQMapView *view, const OvQ::DoubleRect &rect,
                                      bool selectableOnly, bool includeScanPoints);

  /// The coordinate item of the robot's subject with that name; the second
  /// text is not used.
  virtual OvQMapCoordItem *findItem(const QString &name, const QString &type, int robotId);
  /// The coordinate item whose subject has that unique id.
  virtual OvQMapCoordItem *findItemById(int id);
  virtual OvQMapRobot *findRobotItem(int robotId);
  /// The tiles meeting the rect; empty when excludeTiles is set.
  virtual QList<OvQMapItem *> tilesInRect(const OvQ::DoubleRect &rect, bool excludeTiles);
  /// The coordinate items of a drawing type, from its prototype's layer.
  virtual QList<OvQMapItem *> itemsOfType(const QString &type);
  /// Hides the robot's items of the layers above the map layers and takes them
  /// off the map's lists (they are not deleted).
  virtual bool removeRobotItems(int robotId);

  // Views, in attach order; not owned.
  virtual bool addView(OvQMapView *mapView);
  virtual bool removeView(OvQMapView *mapView);
  virtual QList<OvQMapView *> views();
  virtual bool isVisibleInAnyView();

  /// The layer ids that have an entry, ascending.
  virtual QList<int> layerList();
  virtual bool hasMapPoints();
  /// The scan type of a scan point or scan line layer; empty for others.
  virtual QString scanTypeOfLayer(int layer);

  // Drawing and invalidation.
  /// Paints the layers that the view shows, in four passes.
  virtual void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                    int detailLevel);
  /// Queues a paint of the world rect on every view.
  virtual void updateRect(const OvQ::DoubleRect &rect);
  /// Adds the rect to what the update timer invalidates next.
  virtual void scheduleUpdate(const OvQ::DoubleRect &rect);
  /// Repaints the world rect on every view at once.
  virtual void repaintRect(const OvQ::DoubleRect &rect);
  virtual void setUpdatesEnabled(bool enabled);
  virtual void repaintViews();
  virtual void setBoundsDirty(bool dirty);
  virtual bool isBoundsDirty();
  /// Whether fitting the map into a view goes by the extent of its shown
  /// items rather than by the map data's scan extent; true from construction.
  virtual bool usesItemBounds();
  virtual void setUsesItemBounds(bool isUsing);
  /// The union of the visible items' rects of the layers from lowestLayer up
  /// (the user-interface layer left out). With OvQ::NULL_LAYER_ID it also
  /// becomes the extent of every scan type of the map data.
  virtual OvQ::DoubleRect itemsBoundingRect(int lowestLayer);
  /// The grid sizes of the next tile creation.
  virtual bool setTileParams(int mainTileRowCount, int mainTileColCount,
                             int mainTileSubdivideThreshold, int subTileRowCount,
                             int subTileColCount, int subTileSubdivideThreshold);

public slots:
  /// Builds the map's content with the stored object creation flags.
  virtual void createMapItems();
  /// Installs the tiles of a finished creation and creates the items.
  virtual void setMapTiles(int creation = CREATE_ALL);
  virtual void handleDataObjectAdded(const QString &type, int id);
  virtual void handleDataObjectRemoved(const QString &type, int id);
  virtual void handleDataPointsChanged(int flags);
  virtual void save();
  virtual void saveAs(const QString &fileName, const QString &sourceName,
                      const QString &sourceFileName);
  /// Takes the points marked on the tiles out of the map data.
  virtual void processChanges();
  virtual void handleScheduleUpdateTimeout();
  virtual void handleMapDataDestroyed();
  /// Makes the items of compact lines whose objects the map data made.
  void handleDataLinesMade();

public:
  virtual void stopTileCreation();
  virtual void createMapItems(ObjectCreation creation);
  /// True for -99 .. 20.
  virtual bool isMapLayer(int layer);
  /// Takes the item off its layer's list; deletes it, listed or not, when asked.
  virtual bool removeItem(OvQMapItem *item, bool deleteItem);

protected:
  virtual void createScanTiles(ScanToTileMap *scanToTileMap);
  virtual bool createMapTiles(OvQMapItemList *tileList, const char *scanType, int layer);
  /// Puts the point into the tile of its grid cell, making the column and
  /// the tile on demand. A point of the scan's extent whose cell index comes
  /// out past the grid (the far edge, which the integer cell size leaves
  /// out) goes into the last column or row; any other point outside the grid
  /// is put in no tile.
  void addPointToTile(const QPoint &point, const QString &scanType, TileGrid grid, int layer,
                      int xCount, int yCount, int cellWidth, int cellHeight,
                      const QPoint &minPos, const QPoint &maxPos, int resolution);
  virtual void createDataLineItems();
  virtual void createPrototypeItems(bool mapDataItems);
  virtual void createItemsOfType(const QString &type);

public:
  /// Replaces the layer's list (deleting the old one, whose ownership decides
  /// its items' fate); a non-null list is stored and announced with
  /// layerAdded().
  virtual void setLayerList(int layer, OvQMapItemList *list);

protected:
  virtual bool collectTiles(TileGrid grid, int xCount, int yCount, int cellWidth, int cellHeight,
                            OvQMapItemList *tileList);
  virtual TileGrid createTileGrid(int columns);
  virtual void deleteTileGrid(TileGrid grid, int columns);

public:
  static bool isScanPointsLayer(int layer);
  static bool isScanLinesLayer(int layer);

  // --- drawing cache ---
  /// Whether the views keep pictures of the layer (the scan point and scan
  /// line layers, while they hold only tiles and lines, and many of them).
  bool isPictureLayer(int layer);
  /// Paints one layer's items meeting the rect as draw() does in its second
  /// pass (the tile colour for scan point layers), without pictures.
  void drawLayer(OvQMapView *view, int layer, const OvQ::DoubleRect &rect, QPainter *painter,
                 int detailLevel);
  /// The layer's list changed: its index and pictures are made anew.
  void noteLayerChanged(int layer);
  /// An item's rectangle moved from the old one; its pictures are redrawn.
  void noteItemMoved(OvQMapItem *item, const OvQ::DoubleRect &oldRect);
  /// What the views show of the layer in the world rect changed (all cached
  /// layers for OvQ::NULL_LAYER_ID; an all-zero rect changes nothing).
  void invalidatePictures(int layer, const OvQ::DoubleRect &rect);
  /// Counts changes of the layer's list; views compare it with their pictures.
  quint64 layerGeneration(int layer) const;
  /// While set, repaint requests come from an item that keeps no picture and
  /// leave the pictures alone.
  void setItemRepaint(bool isItemRepaint) { myIsItemRepaint = isItemRepaint; }
  bool isItemRepaint() const { return myIsItemRepaint; }
  /// Frees the indexes (the destructor).
  void deleteDrawCache();

protected:
  /// Visits the layer's items that may meet the rect, in list order (all of
  /// them where the layer has no index).
  template <typename Visit>
  void forEachCandidate(int layer, OvQMapItemList *list, const OvQ::DoubleRect &rect, Visit visit);

public:
  // --- compact data lines ---
  /// The lines of the layer's block that have no item yet (0 without one).
  int compactLineCount(int layer);
  /// Shows or hides every item of the drawing type as setActive() on each
  /// of itemsOfType() does, compact lines included, without making items.
  void setItemsOfTypeActive(const QString &type, bool isActive);

protected:
  /// Puts the map data's compact lines of the data-line type into a block
  /// on its prototype's layer; false when the type's items are made the
  /// usual way (no compact lines, a prototype of another class, a layer that
  /// holds items already).
  bool createLineBlock(const QString &type);
  /// The item of the block's line at the position, made now when it has
  /// none; null for a removed line.
  OvQMapCoordItem *blockItem(int layer, OvQMapLineBlock *block, int index);
  /// Moves every item of the layer's block, made now where missing, into
  /// the front of its list in the order of the lines, and ends the block.
  void dissolveLineBlock(int layer);
  /// Takes a made item out of its block; false when it is in none.
  bool takeFromLineBlock(OvQMapItem *item);
  /// Paints the block's shown lines meeting the rect, compact ones first;
  /// selected or highlighted items that lie on top go to onTop when given.
  void drawLineBlock(OvQMapView *view, OvQMapLineBlock *block, const OvQ::DoubleRect &rect,
                     QPainter *painter, int detailLevel, QList<OvQMapItem *> *onTop);
  /// The topmost line of the block hit, its item made; null for none.
  OvQMapItem *findTopmostBlockItem(OvQMapView *view, int layer, OvQMapLineBlock *block,
                                   const OvQ::DoubleRect &rect, bool selectableOnly);

signals:
  /// A new map data pointer has been stored.
  void mapDataSet();
  void aboutToCreateMapItems();
  void mapItemsCreated();
  void selectionChanged();
  /// The layer got its list.
  void layerAdded(int layer);

protected:
  friend class OvQMapTileCreatorThread;

  void customEvent(QEvent *event) override;

  /// Whether a tile creation run by the job has to stop: the map is being
  /// destroyed or gets new map data, the map data is gone, or the job was
  /// stopped or replaced.
  bool isCreationStopped(OvQMapTileCreatorThread *job);
  /// Lets the application process pending events in the middle of a tile
  /// creation, with the map marked as sleeping meanwhile.
  void sleepWhileProcessingEvents();

  /// Pushes the wait cursor unless the map has pushed it already.
  void pushWaitCursor();
  /// Pops the wait cursor when the map has pushed it.
  void popWaitCursor();
  /// The item's subject when it is a coordinate item with one, else null.
  static OvQCoordDataSubject *subjectOf(OvQMapItem *item);
  /// Whether an item's subject is of a drawing type kept in the map data.
  bool isMapDataItem(OvQMapItem *item);
  /// Writes the rect into the extent of every scan type, clamped to ints.
  void writeExtent(const OvQ::DoubleRect &rect);

  OvQMapPrivate *myPrivate; // owned: the layer table
  QPointer<OvQMapData> myMapDataPtr;
  OvQMapUserPrefs *myUserPrefs; // a Qt child; made on first use
  QList<OvQMapView *> myViews;
  int myMainTileRowCount;
  int myMainTileColCount;
  int myMainTileSubdivideThreshold;
  int mySubTileRowCount;
  int mySubTileColCount;
  int mySubTileSubdivideThreshold;
  OvQMapTileCreatorThread *myThread; // the running tile creation, else null
  bool myIsFreePointsAfterTiles;
  ObjectCreation myObjectCreation;
  bool myIsChangingMapData;
  QList<OvQMapItem *> mySelectedItems;
  QList<OvQCoordDataSubject *> mySelectedSubjects;
  bool myIsUpdatesEnabled;
  OvQ::DoubleRect myScheduledRect;
  QTimer *myScheduledUpdateTimer; // a Qt child; made on first use
  bool myIsBoundsDirty;
  bool myUsesItemBounds;
  OvQ::DoubleRect myPendingRect;
  bool myIsWaitCursor;
  bool myIsSleeping;
  bool myIsDestroying;

  // --- drawing cache ---
  friend class OvQMapDrawCache;
  OvQMapDrawCache *myDrawCache = nullptr; // owned; the layers' item indexes
  quint64 myLayerGenerations[201] = {};   // by layer + 100
  bool myIsItemRepaint = false;

public:
  // --- build preview ---
  /// While a tile creation runs, views show the scan points it has bucketed
  /// so far on the scan point layers that have no tiles yet; the tiles
  /// themselves enter the layers only when the creation completes.
  /// At most this often, in ms, a creation asks the views to repaint.
  static constexpr int BUILD_PREVIEW_MSECS = 100;
  /// Changes with every creation that builds tiles; 0 while none runs. A
  /// view keeps what it has drawn of a creation's points under it.
  quint64 buildPreviewSerial() const;
  /// Hands the view the bucketed points of the running creation that it has
  /// not drawn yet, in runs: for the i-th scan bucketed, when the view shows
  /// its layer and the layer has no tiles, the points from (*drawn)[i] on,
  /// after which the entry tells how far they are drawn. The map data is
  /// locked meanwhile. Gives the number of points handed over.
  qint64 forEachBuildPreviewRun(OvQMapView *view, std::vector<size_t> *drawn,
                                const std::function<void(const QPoint *, size_t)> &draw);

protected:
  /// Starts the preview of a creation that builds tiles; gives its serial.
  quint64 startBuildPreview();
  /// Ends the preview of that serial, if it still runs; the views repaint.
  void endBuildPreview(quint64 serial);
  /// The creation has bucketed the first `ready` points of the scan.
  void noteBuildProgress(const char *scanType, int layer, size_t ready);
  /// Asks the views to repaint when points got ready, at the first time,
  /// when a scan got ready to its last point, and otherwise at most every
  /// BUILD_PREVIEW_MSECS.
  void requestBuildPreviewPaint();
};

#endif // OVQMAP_H
