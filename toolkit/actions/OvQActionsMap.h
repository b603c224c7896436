#ifndef OVQACTIONSMAP_H
#define OVQACTIONSMAP_H

#include "OvQActionSet.h"
#include "OvQHasMapView.h"
#include "OvQHasModifiableRobotId.h"

#include <QString>

#include <memory>

class OvQAction;
class OvQActionPlusInt;
class OvQActionPlusString;
class OvQActionsMapPrivate;
class OvQMapView;
class QColor;
class QWidget;

/// The actions of the map window: how one map view shows its map (fit,
/// centre on the robot, grid, origin, rotations, legend) and what it shows
/// (robot layers, central-server layers, scan types, points or lines, map
/// item types).
///
///   OvQActionsMap *mapActions = new OvQActionsMap(0, mapPane, mainWindow, true, true);
///   mapActions->fitInWindowAction()->addTo(mapToolBar);
///   mapActions->showRobotItemAction("laserCurrent", true)->addTo(dataMenu);
///   connect(mainWindow, SIGNAL(windowActivated(QWidget *)), mapActions,
///           SLOT(handleWindowActivated(QWidget *)));
///
/// Each action is made by its accessor on first use and then shared by every
/// menu and tool bar; the actions are children of the set's parent and go
/// with it, the set deletes only its own private data. The set keeps the on
/// and enabled states in step with the view's preferences (which it also
/// writes), with the followed robot, its mapping state (scan-type choices
/// are locked and the general layers hidden while mapping) and its safe-drive
/// state (the view's background turns to the unsafe-drive colour while the
/// robot drives without safe drive).
///
/// The view is held through a guarded pointer: when the view goes, the
/// actions that need it are disabled at the next update and their handlers
/// only warn. Names from a robot or central server (layers, scan types, item
/// types) are shown as written: escaped for rich texts and with every '&'
/// doubled in menu texts. GUI thread only.
class OvQActionsMap : public OvQActionSet, public OvQHasModifiableRobotId, public OvQHasMapView
{
  Q_OBJECT

public:
  /// How scans are drawn.
  enum MapDataType : int
  {
    MAP_DATA_POINTS = 0,
    MAP_DATA_LINES = 1,
    MAP_DATA_POINTS_AND_LINES = 2,
    MAP_DATA_TYPE_COUNT = 3
  };
  Q_ENUM(MapDataType)

  /// Takes the view of mapViewOwner (not owned; may be null). With
  /// isUsingPrefs the scan choices follow the stored preferences; without it
  /// every scan type and "Points and Lines" start switched on. With
  /// isFollowingCurrentRobot the set moves to every new current robot from
  /// the next change on.
  OvQActionsMap(int robotId, OvQHasMapView *mapViewOwner, QObject *parent, bool isUsingPrefs,
                bool isFollowingCurrentRobot);
  ~OvQActionsMap() override;

  int robotId() const override;
  /// The view the set works on; null when there is none or it was destroyed.
  OvQMapView *mapView() override;
  /// Scan layers are hidden while the robot is mapping (off until set). Takes
  /// effect at the next update.
  virtual bool isHideScansWhenMapping();
  virtual void setHideScansWhenMapping(bool isHide);

  virtual OvQAction *fitInWindowAction();
  virtual OvQAction *centerRobotAction();
  /// The robot layer's action (for example "laserCurrent"); numbered layers
  /// get an accelerator number in their menu text. Null while the followed
  /// robot has no toolkit or no prototype manager.
  virtual OvQActionPlusString *showRobotItemAction(const QString &layerName, bool isNumbered);
  /// The layer of the followed robot's central server; null when the robot
  /// is not reached through one.
  virtual OvQActionPlusString *showCentralServerItemAction(const QString &layerName);
  virtual OvQAction *showGridAction();
  virtual OvQAction *showOriginAction();
  /// Null, with a warning, without a view that has map data.
  virtual OvQActionPlusString *showScanTypeAction(const QString &scanType);
  /// One of the exclusive group of three; any other type gets an action
  /// "Unknown".
  virtual OvQActionPlusInt *showDataAction(MapDataType type);
  /// Null, with a warning, without a view that has map data.
  virtual OvQActionPlusString *showDataItemAction(const QString &itemType);
  virtual OvQAction *rotateRightAction();
  virtual OvQAction *rotateLeftAction();
  virtual OvQAction *rotate180Action();
  virtual OvQAction *resetRotationAction();
  virtual OvQAction *rotateAroundRobotAction();
  virtual OvQAction *showLegendAction();
  /// Whether the followed robot (or its central server) can supply data for
  /// the layer.
  virtual bool hasRobotItemData(const QString &layerName);
  virtual bool hasCentralServerItemData(const QString &layerName);

public slots:
  /// Used from the next change of the robot's safe-drive state on.
  virtual void setUnsafeDriveColor(const QColor &color);
  virtual void handleFitInWindow();
  virtual void handleCenterRobot(bool isOn);
  virtual void handleShowRobotItem(bool isOn, const QString &layerName);
  virtual void handleShowCentralServerItem(bool isOn, const QString &layerName);
  virtual void handleShowGrid(bool isOn);
  virtual void handleShowOrigin(bool isOn);
  virtual void handleShowScanType(bool isOn, const QString &scanType);
  virtual void handleShowData(bool isOn, int type);
  virtual void handleShowDataItem(bool isOn, const QString &itemType);
  virtual void handleRotateRight();
  virtual void handleRotateLeft();
  virtual void handleRotate180();
  virtual void handleResetRotation();
  virtual void handleRotateAroundRobot(bool isOn);
  virtual void handleShowLegend();
  /// Moves the set to the map view of the widget (none when it has none) and
  /// emits windowActivated().
  virtual void handleWindowActivated(QWidget *widget);
  virtual void handleTrackingRobotChanged();
  void setRobotId(int robotId) override;
  virtual void handleMapItemsCreated();
  virtual void updateActionsEnabled();
  virtual void updateActionsFromPrefs();
  virtual void updateShowScanTypeActionFromPrefs(const QString &scanType);
  virtual void updateShowDataActionFromPrefs(MapDataType type);
  virtual void handleMappingStatusDataChanged();
  virtual void handleRobotStatusDataChanged();
  virtual void handleMapSet();
  virtual void handleMapDataSet();

signals:
  /// The set now works on the view of this widget.
  void windowActivated(QWidget *widget);

protected:
  virtual void showRobotItem(int robotId, bool isOn, const QString &layerName);
  virtual void connectMapView();
  virtual void rotate(int degrees);
  virtual void updateRotation();
  /// The map's general layers below 50 (not the scan layers) follow their
  /// preference when isShow, and are hidden otherwise.
  virtual void setMapLayersVisible(bool isShow);
  virtual void updateScanTypeLayers(const QString &scanType);

private:
  std::unique_ptr<OvQActionsMapPrivate> myImpl;
};

#endif // OVQACTIONSMAP_H
