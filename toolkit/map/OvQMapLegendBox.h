#ifndef OVQMAPLEGENDBOX_H
#define OVQMAPLEGENDBOX_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>

class OvQHasMapView;
class OvQMap;
class OvQMapPrototypeMgr;
class OvQMapView;
class QTreeWidget;
class QTreeWidgetItem;

/// Explains the symbols of a map view: a two-column list ("Type",
/// "Description") with a section for the drawing types of the view's map
/// ("Map <file>"), one for the robot's types ("Robot <name>") and, for a
/// robot reached through a central server, one for the central server's
/// types ("Server <name>"). Each entry shows the type's legend pixmap, its
/// display name and its description; types grouped under a parent type are
/// shown under the parent's plural name, the parentless ones then under
/// "Others".
///
/// The box follows the view it is given (the view's map and that map's map
/// data), rebuilds the map section when the map data's registry changes and,
/// when made to follow the current robot, the robot sections whenever the
/// current robot changes. A missing piece (map, map data, toolkit, registry)
/// is reported by an assertion line and leaves its section empty.
///
/// GUI thread only. The view, the map and the registries are not owned.
class OvQMapLegendBox : public OvQVBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The box for the owner's map view (none without an owner); following the
  /// current robot when isFollowingCurrentRobot, and starting with the
  /// environment's current robot either way.
  OvQMapLegendBox(OvQHasMapView *owner, QWidget *parent = nullptr, const char *name = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags(), bool isFollowingCurrentRobot = false);
  ~OvQMapLegendBox() override;

  int robotId() const override;

  /// The list of types (object name "iconList"); a child of the box.
  QTreeWidget *listView() const { return myListView; }

public slots:
  /// Follows the widget's map view when it has one, else no view.
  virtual void handleWindowActivated(QWidget *widget);
  /// Takes the view's map and follows its map data.
  virtual void handleMapSet();
  /// Waits for the map's map data to be initialized, or rebuilds the map
  /// section at once when there is none or it is initialized already.
  virtual void handleMapDataSet();
  /// Follows the map data's registry and rebuilds the map section.
  virtual void handleMapDataInitialized();
  /// Rebuilds the map section; the robot sections stay as they are.
  virtual void handleRegisteredTypeChange();
  /// Keeps the id and rebuilds the robot and server sections.
  void setRobotId(int robotId) override;

public:
  /// Nothing when it is the view already kept; otherwise follows the new
  /// view (null for none).
  virtual void setMapView(OvQMapView *view);

private:
  void rebuildMapSection();
  void rebuildRobotSection();
  /// Fills the parent item with the registry's types.
  void fillSection(OvQMapPrototypeMgr *protoMgr, QTreeWidgetItem *parentItem);
  void addEntry(OvQMapPrototypeMgr *protoMgr, const QString &type, const QString &text,
                QTreeWidgetItem *parentItem);
  /// A new root item reading the text, opened.
  QTreeWidgetItem *addRootItem(const QString &text);
  /// Cuts the connections of the map, its map data and the registry kept.
  void disconnectMap();

  int myRobotId;
  bool myIsFollowingCurrentRobot;
  QPointer<OvQMapView> myMapView;
  QPointer<OvQMap> myMapPtr;
  /// The registry whose changes are followed; not owned.
  QPointer<OvQMapPrototypeMgr> myRegistry;
  QTreeWidget *myListView;
  QTreeWidgetItem *myMapItem;
  QTreeWidgetItem *myRobotItem;
  QTreeWidgetItem *myServerItem;
  int myTypeColumn;
  int myDescriptionColumn;
};

#endif // OVQMAPLEGENDBOX_H
