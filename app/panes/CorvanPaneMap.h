#ifndef CORVANPANEMAP_H
#define CORVANPANEMAP_H

#include "CorvanMainSplitterPane.h"
#include "OvQ.h"
#include "OvQHasMapView.h"
#include "OvQMapId.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class CorvanMapViewModeManager;
class OvQAuxTextTable;
class OvQContextMenuEventFilter;
class OvQHBox;
class OvQMap;
class OvQMapData;
class OvQMapView;
class OvQMapViewShowInitialHandler;
class OvQPopupMenu;
class OvQRobotBox;
class OvQRobotMapMgr;
class OvQScrollView;
class QAction;
class QEvent;
class QSplitter;

/// The main window's map pane (pane 3): the current robot's map with every
/// robot on it, the robot's details under it, and the interaction modes of
/// the one map view (the pane makes the mode manager and owns it).
///
/// One OvQMap is built per map name and kept in a record with one robot map
/// manager per robot on that map, so switching between robots on one map
/// rebuilds nothing; switching between maps stores the view's centre and
/// zoom in the record left and brings back those of the record entered (a
/// map shown for the first time is fitted with the ratio 0.95). While the
/// current robot has no map data the pane shows its own empty map, with the
/// robot on it through the null-map manager.
///
/// The details row below the map (CorvanPaneMapDetails.cpp) holds the
/// robot's status box and up to five tables of the robot's auxiliary texts
/// spread over the column count of the main-window preferences; a context
/// menu on the tables copies cells and chooses that count.
///
/// Map data comes and goes through the environment: a record's map is
/// destroyed at aboutToDeleteMapData() and built again at the next load of
/// that name. Building a map may process events (its tiles), so a deletion
/// that arrives meanwhile is noted in the record and the new map dropped.
///
/// The preferences, the map data and the toolkits are not owned; the maps,
/// the robot map managers and the mode manager are. GUI thread only.
class CorvanPaneMap : public CorvanMainSplitterPane, public OvQHasMapView
{
  Q_OBJECT

public:
  /// Signal id of the event the pane posts itself when shown or hidden.
  static constexpr int EMIT_VISIBILITY_CHANGED = 79007;
  /// The ids of the "Set Columns" entries are FIRST_COLUMNS_ID + count - 1.
  static constexpr int FIRST_COLUMNS_ID = 100;

  /// A null name gives "Map Pane". The pane starts disabled.
  CorvanPaneMap(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs, QWidget *parent = nullptr,
                const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanPaneMap() override;

  CorvanPaneMap(const CorvanPaneMap &) = delete;
  CorvanPaneMap &operator=(const CorvanPaneMap &) = delete;

  /// 3.
  int paneId() const override;
  /// "&Map".
  QString caption() const override;
  QString iconDir() const override;
  QString iconFile() const override;
  /// Stores the splitter's sizes in the preferences.
  void saveState() override;

  /// The map view; never null once built.
  OvQMapView *mapView() override;
  /// The mode manager the pane made; not owned by the caller.
  CorvanMapViewModeManager *modeManager() const;

  /// A robot map manager of the robot on the map, parent the pane; null for
  /// robot 0, a null map or a robot without toolkit.
  virtual OvQRobotMapMgr *createRobotMapMgr(int robotId, OvQMap *map);
  /// The record's manager of the robot on the map of that name; null when
  /// there is none.
  virtual OvQRobotMapMgr *findRobotMapMgr(const QString &mapName, int robotId);
  /// The map built for that name; null when none is.
  virtual OvQMap *findMap(const QString &mapName);
  /// The pane's own map without map data.
  OvQMap *emptyMap() const { return myMap; }
  /// The manager of the current robot on the empty map; null when none.
  OvQRobotMapMgr *nullMapRobotMapMgr() const;

  /// The route and the coordinate selected by the last find; null when none.
  QString foundRouteName() const { return myFoundRouteName; }
  QString foundCoordName() const { return myFoundCoordName; }

  // The details row.
  OvQRobotBox *robotBox() const { return myRobotBox; }
  /// The custom tables in order; empty when the robot of construction had no
  /// auxiliary texts.
  QList<OvQAuxTextTable *> customTables() const;
  /// How many tables show texts now.
  int shownTableCount() const { return myShownTableCount; }
  /// The tables' context menu and its "Set Columns" submenu; null without
  /// tables.
  OvQPopupMenu *bottomPopup() const { return myBottomPopup; }
  OvQPopupMenu *columnsMenu() const { return myColumnsMenu; }
  QSplitter *splitter() const { return mySplitter; }
  OvQScrollView *detailsScrollView() const { return myDetailsScrollView; }

public slots:
  void setRobotId(int robotId) override;
  void setInitialFocus() override;
  void handleMainWindowPrefsChanged() override;

  /// Selects the goals of the route on the map and brings them into view;
  /// an empty name or "<All>" only clears the selection.
  virtual void handleFindRouteOnMap(const QString &routeName);
  /// Forgets a found route other than this one, and any found coordinate.
  virtual void handleRouteHighlighted(const QString &routeName);
  /// Selects the map object of that name and brings it into view.
  virtual void handleFindCoordOnMap(const QString &name);
  /// Forgets a found coordinate other than this one.
  virtual void handleCoordHighlighted(const QString &name);
  /// Builds the map of that name when it is new and shows the current
  /// robot's map; a null name shows the empty map. Also the toolkit's
  /// mapDataLoaded().
  virtual void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  /// Fits a map shown for the first time, unless the view centres on the
  /// robot.
  virtual void handleMapDataInit();
  virtual void handleRobotAddedToMapData(const QString &mapName, int robotId);
  virtual void handleRobotRemovedFromMapData(const QString &mapName, int robotId);
  /// Lets go of the map of that name: its managers and its map go, the
  /// record stays.
  virtual void handleAboutToDeleteMapData(const QString &mapName);
  /// Drops the null-map manager of a robot whose toolkit has shut down.
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  /// Fits the custom tables to their rows.
  virtual void handleMapViewResized(int width, int height);
  /// A "Set Columns" entry: the column count of the preferences becomes
  /// id - 99.
  virtual void handleBottomPopupActivated(int id);
  virtual void handleInsufficientResources();
  /// Has every robot item of the current map refresh from its data.
  virtual void handleRefreshTimeout();
  /// Copies the current cell of the focused table to the clipboard.
  virtual void handleCopyCurrentCell();
  /// Copies every visible table to the clipboard: cells separated by tabs,
  /// rows ended by newlines.
  virtual void handleCopyAllCells();

protected:
  void customEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  void updateDetails(bool isVisible) override;
  void updateCustomDetails(bool isVisible) override;

  /// The view follows a robot: TRACK_ROBOT_MODE, else PAN_MODE.
  virtual void handleTrackingRobotChanged(QObject *view);
  /// Brings every robot map manager of the map up to date: which robot is
  /// current, which are shown.
  virtual void updateRobotMapMgrs(const QString &mapName, bool isVisible);
  /// Puts the map into the view, storing the view of the map left and
  /// restoring (or fitting) that of the map entered.
  virtual void showMap(OvQMap *map);
  virtual void showClearSelectionTip();

  /// Binds the custom tables to the current robot's auxiliary texts.
  void updateCustomTables();
  /// Divides the splitter between map and details.
  void adjustSplitterSizes(bool isFromPrefs);

private slots:
  void handleColumnsTriggered(QAction *action);

private:
  /// What the pane keeps of one map.
  struct MapInfo
  {
    MapInfo() = default;
    ~MapInfo();
    MapInfo(const MapInfo &) = delete;
    MapInfo &operator=(const MapInfo &) = delete;

    /// Deletes every robot map manager and empties the list.
    void deleteRobotMapMgrs();

    OvQMap *myMap = nullptr; // owned, released with destroy()
    bool myIsFirstShow = true;
    bool myIsCreating = false;
    bool myIsDeleted = false;
    OvQ::DoublePoint myViewCenter;
    double myViewZoom = -1.0;
    std::map<int, OvQRobotMapMgr *> myRobotMapMgrs; // owned
  };

  MapInfo *findMapInfo(const QString &mapName);
  /// Builds the help text of the map view for the robot's commands.
  void createWhatsThis(int robotId);
  /// Builds the details row; only with a toolkit for the robot.
  void createDetails(int robotId);
  /// Centres the view on the rectangle and zooms in until it is at least 22
  /// pixels high.
  void centerOnFound(const OvQ::DoubleRect &rect);
  /// Makes a table as high as its rows.
  static void fitTableHeight(OvQAuxTextTable *table);
  /// What the details area puts around its row: its frame, and the
  /// horizontal scroll bar when the row is wider than the pane.
  int detailsFrameHeight() const;
  /// The details area's height that shows the whole row.
  int wholeDetailsHeight();
  /// Makes the details area high enough for its whole row, within half of
  /// the pane, once the splitter is divided and the row has grown since it
  /// was last fitted: texts that came after the division are not left to
  /// scroll where there is room.
  void fitDetailsToRow();

  QSplitter *mySplitter = nullptr;
  OvQMapView *myMapView = nullptr;
  OvQMap *myMap = nullptr; // a child, without map data
  QPointer<OvQRobotMapMgr> myNullMapRobotMapMgr;
  std::map<OvQMapId, std::unique_ptr<MapInfo>> myMapInfos;
  OvQMapId myCurrentMapId;
  QString myFoundRouteName;
  QString myFoundCoordName;
  std::unique_ptr<OvQMapViewShowInitialHandler> myShowInitialHandler;
  std::unique_ptr<CorvanMapViewModeManager> myModeManager;
  bool myIsLoading = false;

  // The details row (CorvanPaneMapDetails.cpp).
  OvQScrollView *myDetailsScrollView = nullptr;
  OvQHBox *myDetailsRow = nullptr;
  OvQRobotBox *myRobotBox = nullptr;
  QList<QPointer<OvQAuxTextTable>> myCustomTables;
  int myTableCount = 5;
  int myShownTableCount = 0;
  OvQPopupMenu *myBottomPopup = nullptr;
  OvQPopupMenu *myColumnsMenu = nullptr;
  QList<QAction *> myColumnActions; // entries of myColumnsMenu, count 1 first
  OvQContextMenuEventFilter *myContextMenuFilter = nullptr;
  bool myIsSplitterAdjusted = false;
  /// The whole row's height the details area was last fitted to.
  int myFittedDetailsHeight = 0;
};

#endif // CORVANPANEMAP_H
