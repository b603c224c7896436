#ifndef OVQROBOTMAPMGR_H
#define OVQROBOTMAPMGR_H

#include "OvQHasRobotId.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class OvQCoordDataSubject;
class OvQMap;
class OvQMapCoordItem;
class OvQMapData;
class OvQMapPrototypeMgr;
class OvQMapRobot;
class OvQMapViewUserPrefs;
class OvQRobotToolkit;

/// Puts one robot on one map: makes the map items of the robot (the robot
/// itself, its path, its localization points, its camera and every drawing
/// its server announces) by cloning the prototypes of the robot's registry
/// with the robot's live data subjects, adds them to the map, and decides
/// which of them are visible and enabled.
///
/// The robot item is made once the robot's toolkit is initialized and is
/// shown only while the map shows the robot's own map data. The other
/// ("aux") items are made when they are first shown (all at once with the
/// robot item for an always-on manager, as for a central server) and are
/// visible only when the user wants them, the map shows the robot's map data
/// and the map view's preferences allow their type.
///
/// The manager owns the items it made; while they are on the map the map is
/// their Qt parent. Items that went with the map (the map deleted first, or
/// its map layers emptied) read as null entries and are skipped. The map,
/// the map data and the preferences are not owned. GUI thread only: the
/// manager is driven by widget code and by signals of the toolkit, the map
/// and the map data, all emitted on the GUI thread.
class OvQRobotMapMgr : public QObject, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// The robot's map data is taken from its toolkit once the toolkit is
  /// initialized. A manager for robot 0, or for a robot without a toolkit,
  /// logs an assertion and does nothing more.
  OvQRobotMapMgr(int robotId, OvQMap *map, OvQMapViewUserPrefs *viewPrefs,
                 QObject *parent = nullptr, const char *name = nullptr, bool isAlwaysOn = false,
                 bool isItemsSelectable = true);
  /// As above, naming the robot's map data at once.
  OvQRobotMapMgr(int robotId, OvQMap *map, OvQMapData *mapData, OvQMapViewUserPrefs *viewPrefs,
                 QObject *parent = nullptr, const char *name = nullptr, bool isAlwaysOn = false,
                 bool isItemsSelectable = true);
  /// With the map still there, hides every item, takes it off the map and
  /// deletes it; without the map the items went with it.
  ~OvQRobotMapMgr() override;

  OvQRobotMapMgr(const OvQRobotMapMgr &) = delete;
  OvQRobotMapMgr &operator=(const OvQRobotMapMgr &) = delete;

  int robotId() const override;
  /// Null until made, and once it went with the map.
  virtual OvQMapRobot *robotItem();
  /// The user's wish for the items other than the robot.
  virtual bool isAuxItemsVisible();
  virtual bool isEnabled();
  /// The first item, in order of making, whose subject has a type.
  virtual OvQMapCoordItem *firstTypedItem();
  /// Shows or hides the items other than the robot: each is visible when
  /// the user wants them (always, for an always-on manager), the map shows
  /// the robot's map data and the preferences allow its type (any type
  /// without preferences). The first show makes the items of a manager that
  /// makes them on demand; a hide before that makes nothing.
  virtual void applyAuxVisibility(bool show, OvQMapViewUserPrefs *viewPrefs,
                                  OvQMapPrototypeMgr *prototypeMgr);

  /// The layers of the items, each once, in order of the items.
  QList<int> itemLayers();
  /// Clones the prototype of the type in the robot's registry for the
  /// subject, adds the clone to the map on its own layer and shows it; null
  /// (without a clone) when there is no map, subject, toolkit, registry or
  /// prototype.
  OvQMapCoordItem *createMapItem(const QString &type, OvQCoordDataSubject *subject);

public slots:
  /// The robot item is visible when show is true and the map shows the
  /// robot's map data; show is not kept.
  virtual void setRobotVisible(bool show);
  /// applyAuxVisibility() with the view preferences and the robot's
  /// registry.
  virtual void setAuxItemsVisible(bool show);
  /// Enables or disables every item; an always-on manager stays enabled.
  virtual void setEnabled(bool enabled);
  /// Checks whether the map shows the robot's map data and shows or hides
  /// the items accordingly.
  virtual void updateRobotVisibility();

  /// Connects the toolkit's and the map's signals, takes the robot's map
  /// data and makes the robot item.
  void handleToolkitInitialized();
  /// The toolkit loaded a map: follows its map data when it changed.
  void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  /// The map got other map data.
  void handleMapDataSet();

signals:
  /// Once, with the robot id, after the robot item was made.
  void robotMapItemsCreated(int robotId);

private:
  void init();
  /// The robot's toolkit, or null with the assertion "toolkit != NULL".
  OvQRobotToolkit *robotToolkit();
  void createRobotItem();
  void createAuxItems();
  /// Gives every item the stored enabled state again.
  void reapplyEnabled();

  int myRobotId;
  bool myIsItemsSelectable;
  bool myIsAlwaysOn;
  bool myIsAuxItemsVisible;
  bool myIsEnabled;
  bool myIsOnThisMap;
  QPointer<OvQMapData> myMapDataPtr;     // not owned
  QPointer<OvQMap> myMapPtr;             // not owned
  QPointer<OvQMapViewUserPrefs> myViewPrefsPtr; // not owned
  // Also in myItems.
  QPointer<OvQMapRobot> myRobotItem;
  // Every item made, in order of making; owned. An entry reads as null once
  // its item went with the map.
  QList<QPointer<OvQMapCoordItem>> myItems;
  bool myIsRobotItemCreated;
  bool myIsAuxItemsCreated;
  bool myIsAuxItemsOnDemand;
};

#endif // OVQROBOTMAPMGR_H
