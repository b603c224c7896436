/*
 * Builds the toggle and push actions of a map view and keeps them, the view and the view's stored
 * preferences in step. Accessors make an action on first use, keep it in the shared private state
 * and apply the stored preference through the same handler that a click runs. Handlers write the
 * preference and then change the view, a map item or a layer. Changes of robot, map, preferences
 * or active window lead back to updateActionsFromPrefs() or updateActionsEnabled(), which set the
 * actions again. A flag held during preference writes stops those writes from starting another
 * full update.
 */
#include "OvQActionsMap.h"

#include "OvQ.h"
#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQActionPlusString.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapItem.h"
#include "OvQMapLegendDialog.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobot.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQMappingStatusData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQTextUtil.h"

#include <QActionGroup>
#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>
#include <QtDebug>

#include <functional>
#include <map>

namespace
{
const char *const MAP_ACTIONS_ICON_FOLDER = "map/";

/// Line types of the view.
const int ORIGIN_LINE_TYPE = 0;
const int GRID_LINE_TYPE = 3;
/// The grid spacing set whenever the grid is turned on, in millimetres.
const int GRID_SIZE_MM = 1000;
/// The size the view gives the robot it starts following.
const int TRACKING_ROBOT_SIZE = 18;

/// Fitting: the share of the view the map fills, the zoom for a map without
/// extent, and the lowest layer looked at while the scans are hidden.
const double FIT_RATIO = 0.95;
// This is a target zoom and not a factor: handleFitInWindow() divides it by the present zoom
// before passing it on.
const double EMPTY_MAP_ZOOM = 0.05;
// Passed to itemsBoundingRect() in place of NULL_LAYER_ID, so that hidden scans do not stretch the
// fitted rectangle.
const int HIDDEN_SCANS_LOWEST_LAYER = 30;
/// An extent still at its initial value.
const double UNSET_EXTENT = 2147483647;

/// Layers from this one upward are not the map's: no filter touches them.
const int FIRST_NON_MAP_LAYER = 50;
/// The number of scan types that have layers of their own.
const int SCAN_LAYER_COUNT = OvQMap::LAST_SCAN_POINTS_LAYER - OvQMap::FIRST_SCAN_POINTS_LAYER + 1;

/// Numbered robot layers get an accelerator digit up to this one.
const int MAX_NUMBERED_ROBOT_LAYER = 9;

/// The default scan of the map data.
const char *const DEFAULT_SCAN = "";
// A robot layer ending in this suffix takes along the layer with the same stem and the cumulative
// suffix; showRobotItem() builds the second name from the first.
const char *const CURRENT_SUFFIX = "Current";
const char *const CUMULATIVE_SUFFIX = "Cumulative";

/// The icon of a layer named by a server: a plain file name in the icon
/// folder, or none when the name would lead out of it.
QString layerIconFile(const QString &displayName)
{
  // A display name of "Laser" gives "map_show_laser.png". The whole name is put in lower case, so
  // icon files must be named that way.
  const QString file = (QStringLiteral("map_show_") + displayName + QStringLiteral(".png")).toLower();
  // The display name becomes part of a path, so a separator or ".." in it gives an empty icon name
  // instead of a file elsewhere.
  if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
      file.contains(QStringLiteral("..")))
    return QString();
  return file;
}

/// A rectangle with an extent in both directions.
bool isProper(const OvQ::DoubleRect &rect)
{
  // Compares for inequality only, so the direction of the axes does not matter: top may be above
  // or below bottom. A single point and a purely horizontal or vertical line both fail.
  return rect.left != rect.right && rect.top != rect.bottom;
}

/// Whether the toolkit can supply data for the robot layer.
bool toolkitHasItemData(OvQRobotToolkit *toolkit, const QString &layerName)
{
  if (toolkit == nullptr)
    return false;
  // Camera, localization and path have getters of their own in the toolkit; other layer names are
  // looked up as auxiliary data under the layer's own name.
  if (layerName == QLatin1String("camera"))
  {
    OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
    if (cameras == nullptr || cameras->isEmpty())
      return false;
    // A filled collection is not enough: at least one of the named cameras must have its data
    // object, or the layer counts as having nothing to show.
    const QStringList names = cameras->getCameraNames();
    for (const QString &name : names)
      if (toolkit->getCameraData(name) != nullptr)
        return true;
    return false;
  }
  if (layerName == QLatin1String("localization"))
    return toolkit->getLocalizationData() != nullptr;
  if (layerName == QLatin1String("path"))
    return toolkit->getPathData() != nullptr;
  return toolkit->getAuxData(layerName) != nullptr;
}

// The two default values leave the choice to the user. ALWAYS_ON and ALWAYS_OFF fix it, so an
// action for such a layer is disabled.
bool isEnabledVisibility(int visibility)
{
  return visibility == OvQMapPrototypeMgr::DEFAULT_ON || visibility == OvQMapPrototypeMgr::DEFAULT_OFF;
}
} // namespace

/// The state of the map action set.
class OvQActionsMapPrivate
{
public:
  // Actions by layer name, scan type or item type. An entry stays in the map after its action is
  // deleted and then holds null, so loops over the map must test the pointer.
  typedef std::map<QString, QPointer<OvQActionPlusString>> StringActionMap;

  /// Sets the updating-from-preferences flag for its lifetime and puts the
  /// previous value back, so that nested writes keep an outer one set.
  class UpdatingFromPrefs
  {
  public:
    // Nesting example: updateShowDataActionFromPrefs() sets the flag and calls handleShowData(),
    // which sets it again. The inner object puts back true, and the flag turns false when the
    // outer one ends.
    explicit UpdatingFromPrefs(OvQActionsMapPrivate *d) : myFlag(d->myIsUpdatingFromPrefs), myOld(myFlag)
    {
      myFlag = true;
    }
    ~UpdatingFromPrefs() { myFlag = myOld; }

  private:
    // Must stay declared before myOld: members are initialized in declaration order, and myOld
    // reads its value through this reference.
    bool &myFlag;
    const bool myOld;
  };

  /// The owner when it still exists: an owner that is a QObject is followed
  /// through a guard.
  OvQHasMapView *mapViewOwner()
  {
    // A remembered object with an empty guard means that the owner was a QObject and has been
    // destroyed. The remembered pointer is compared with null and not dereferenced, as it may be
    // stale by then.
    if (myMapViewOwnerObject != nullptr && myMapViewOwnerGuard.isNull())
      return nullptr;
    // An owner that is not a QObject cannot be followed, so whoever supplied it must keep it alive
    // or set another one.
    return myMapViewOwner;
  }
  void setMapViewOwner(OvQHasMapView *owner)
  {
    myMapViewOwner = owner;
    // A cross cast from the interface to QObject. It gives null both for a null owner and for an
    // owner that is no QObject.
    myMapViewOwnerObject = dynamic_cast<QObject *>(owner);
    myMapViewOwnerGuard = myMapViewOwnerObject;
  }
  OvQMapView *view() { return myMapViewPtr.data(); }
  // The chain view, map, map data is walked anew on each call and gives null at the first gap, so
  // callers see the present map and not one remembered from an earlier signal.
  OvQMap *viewMap()
  {
    OvQMapView *mapView = view();
    return mapView != nullptr ? mapView->map() : nullptr;
  }
  OvQMapData *viewMapData()
  {
    OvQMap *map = viewMap();
    return map != nullptr ? map->mapData() : nullptr;
  }
  OvQMapViewUserPrefs *prefs()
  {
    OvQMapView *mapView = view();
    return mapView != nullptr ? mapView->userPrefs() : nullptr;
  }
  /// The followed robot's prototype manager; null without one.
  OvQMapRobotPrototypeMgr *robotPrototypeMgr()
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
    return toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  }

  // Also the parent widget of the legend dialog, when it is a widget.
  QObject *myMainWindow = nullptr; // the set's parent
  OvQHasMapView *myMapViewOwner = nullptr; // not owned
  QObject *myMapViewOwnerObject = nullptr; // the owner as a QObject, when it is one
  QPointer<QObject> myMapViewOwnerGuard;
  QPointer<OvQMapView> myMapViewPtr;
  // The map whose signals are connected, kept so that handleMapSet() can disconnect it once the
  // view has moved on to another. For the map on show use viewMap().
  QPointer<OvQMap> myMapPtr;
  /// The preferences connected to updateActionsFromPrefs().
  QPointer<OvQMapViewUserPrefs> myPrefsPtr;
  // Starts at the null id, so constructing the set with the null id makes setRobotId() return
  // without doing anything.
  int myRobotId = OvQ::NULL_ROBOT_ID;
  QPointer<OvQMappingStatusData> myMappingStatusData;
  QPointer<OvQRobotStatusData> myRobotStatusData;
  QColor myUnsafeDriveColor = QColor(255, 255, 160);

  // Guarded pointers: an action deleted by someone else reads as null here, and its accessor then
  // makes a new one.
  QPointer<OvQAction> myFitInWindowAction;
  QPointer<OvQAction> myCenterRobotAction;
  QPointer<OvQAction> myShowGridAction;
  QPointer<OvQAction> myShowOriginAction;
  QPointer<OvQAction> myRotateRightAction;
  QPointer<OvQAction> myRotateLeftAction;
  QPointer<OvQAction> myRotate180Action;
  QPointer<OvQAction> myResetRotationAction;
  QPointer<OvQAction> myRotateAroundRobotAction;
  QPointer<OvQAction> myShowLegendAction;

  StringActionMap myRobotItemActions;
  // Counts the robot layers without a fixed menu text, numbered or not. An unnumbered layer made
  // first therefore leaves 2 as the digit of the next numbered one.
  int myRobotItemCount = 0;
  StringActionMap myCentralServerItemActions;
  int myCentralServerItemCount = 0;
  StringActionMap myScanTypeActions;
  // The three ways to draw scan data, keyed by MapDataType. They share the exclusive group below,
  // so at most one of them is on.
  std::map<int, QPointer<OvQActionPlusInt>> myDataActions;
  QPointer<QActionGroup> myDataActionGroup;
  StringActionMap myDataItemActions;

  QPointer<OvQMapLegendDialog> myLegendDialog;
  int myDegreesRotated = 0;

  // While set, updateActionsFromPrefs() stops after the two status updates. Set it through
  // UpdatingFromPrefs and not by hand, or a nested write would clear it too early.
  bool myIsUpdatingFromPrefs = false;
  // When false, the stored choices for scan types and for points or lines are not consulted, and
  // both are switched on.
  bool myIsUsingPrefs = false;
  // Copied from the mapping status by handleMappingStatusDataChanged(); fitting and the scan
  // layers read this copy.
  bool myIsMappingInProgress = false;
  bool myIsHideScansWhenMapping = false;
  // What the view's background shows now, so that a status update without a change does not set
  // the palette again.
  bool myIsUnsafeDriveShown = false;
};

namespace
{
/// The existing action of a family; null when none was made or it is gone.
OvQActionPlusString *findAction(const OvQActionsMapPrivate::StringActionMap &actions, const QString &name)
{
  const auto found = actions.find(name);
  return found != actions.end() ? found->second.data() : nullptr;
}

/// Sets a layer's new action from the layer's visibility and the view's
/// preferences (showing or hiding the layer through show) and gives it its
/// tool tips.
void initLayerAction(OvQActionPlusString *action, OvQMapRobotPrototypeMgr *prototypeMgr,
                     OvQMapViewUserPrefs *prefs, const QString &layerName, const QString &lowerDisplay,
                     const std::function<void(bool)> &show)
{
  const int visibility = prototypeMgr->visibility(layerName);
  // Without preferences the on, enabled and visible states stay as the action was made, and just
  // the tool tips are set.
  if (prefs != nullptr)
  {
    const bool isOn = prefs->isShowMapItem(layerName, prototypeMgr);
    action->setOn(isOn);
    action->setEnabled(isEnabledVisibility(visibility));
    action->setVisible(visibility != OvQMapPrototypeMgr::ALWAYS_OFF);
    // Called directly and last, so the map item follows the preference even when setOn() found the
    // action in that state already.
    show(isOn);
  }
  action->setToggleToolTips(OvQTextUtil::plainToolTip(OvQActionsMap::tr("Hide %1").arg(lowerDisplay)),
                            OvQTextUtil::plainToolTip(OvQActionsMap::tr("Show %1 on map").arg(lowerDisplay)));
}

OvQActionPlusInt *findDataAction(const std::map<int, QPointer<OvQActionPlusInt>> &actions, int type)
{
  const auto found = actions.find(type);
  return found != actions.end() ? found->second.data() : nullptr;
}

/// The item is drawn exactly when it is on and the view is shown.
void setItemActive(OvQMapItem *item, bool isOn, OvQMapView *view)
{
  // The map may have no item for a layer, which is not an error. The view, however, must not be
  // null here; the callers check it first.
  if (item == nullptr)
    return;
  // An item switched on while the view is hidden stays inactive, and the on state of its action
  // does not show this.
  item->setActive(isOn && view->isVisible());
  item->update();
}
} // namespace

OvQActionsMap::OvQActionsMap(int robotId, OvQHasMapView *mapViewOwner, QObject *parent, bool isUsingPrefs,
                             bool isFollowingCurrentRobot)
  : OvQActionSet(parent), myImpl(new OvQActionsMapPrivate)
{
  myImpl->myMainWindow = parent;
  myImpl->setMapViewOwner(mapViewOwner);
  myImpl->myIsUsingPrefs = isUsingPrefs;
  if (mapViewOwner != nullptr)
  {
    // The view is connected before the robot is known. Handlers that need a robot return early or
    // stop following, and setRobotId() below runs the update again for the real robot.
    myImpl->myMapViewPtr = mapViewOwner->mapView();
    connectMapView();
  }
  setRobotId(robotId);
  // From here on setRobotId() is also called from outside, which is why registering comes after
  // the first robot has been set up.
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQActionsMap::~OvQActionsMap() = default;

int OvQActionsMap::robotId() const
{
  return myImpl->myRobotId;
}

OvQMapView *OvQActionsMap::mapView()
{
  return myImpl->view();
}

bool OvQActionsMap::isHideScansWhenMapping()
{
  return myImpl->myIsHideScansWhenMapping;
}

void OvQActionsMap::setHideScansWhenMapping(bool isHide)
{
  // Stored only: the scan layers take it into account the next time updateScanTypeLayers() runs,
  // for example at the next mapping status change.
  myImpl->myIsHideScansWhenMapping = isHide;
}

// --- View action accessors ---

OvQAction *OvQActionsMap::fitInWindowAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  // The pattern of the accessors below: make the action when the guarded pointer is null,
  // otherwise return the existing one. Repeated calls can put the same action in several menus and
  // tool bars.
  if (d.myFitInWindowAction.isNull())
  {
    d.myFitInWindowAction = createAction("map_fit_in_window.png", MAP_ACTIONS_ICON_FOLDER, tr("Fit in &Window"),
                                         tr("Fit map in window"), SLOT(handleFitInWindow()), "/fitInWindow");
    d.myFitInWindowAction->setWhatsThis(
        tr("<p>Click this button to view the entire map. </p><p>Note that when this button is "
           "clicked, the <b>Center Robot</b> button is automatically turned off.  </p>"));
  }
  return d.myFitInWindowAction;
}

OvQAction *OvQActionsMap::centerRobotAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myCenterRobotAction.isNull())
  {
    OvQAction *action = createToggleAction("map_center_robot.png", MAP_ACTIONS_ICON_FOLDER, tr("Center on &Robot"),
                                           tr("Center robot in map"), SLOT(handleCenterRobot(bool)),
                                           "/centerRobot");
    // Stored before the preference is applied: handleCenterRobot() changes the tracked robot, and
    // handleTrackingRobotChanged() looks for the action here.
    d.myCenterRobotAction = action;
    if (OvQMapViewUserPrefs *prefs = d.prefs())
    {
      const bool isOn = prefs->isCenterRobot();
      action->setOn(isOn);
      // The handler is called in addition to setOn(), so the view is brought in line even when the
      // new action already had the stored state.
      handleCenterRobot(isOn);
    }
    action->setToggleToolTips(tr("Stop centering robot"), tr("Center robot in map"));
    action->setWhatsThis(
        tr("<p>Turn on this button to keep the robot visible at the center of the map window.  "
           "</p><p>If there are many items in the map, then the application may run more slowly "
           "in this mode.  It is recommended that the map be \"zoomed in\" while the robot is "
           "centered.  </p>"));
  }
  return d.myCenterRobotAction;
}

OvQAction *OvQActionsMap::showGridAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myShowGridAction.isNull())
  {
    OvQAction *action = createToggleAction("map_show_grid.png", MAP_ACTIONS_ICON_FOLDER, tr("&Grid"),
                                           tr("Show map grid"), SLOT(handleShowGrid(bool)), "/showGrid");
    d.myShowGridAction = action;
    if (OvQMapViewUserPrefs *prefs = d.prefs())
    {
      const bool isOn = prefs->isShowGrid();
      action->setOn(isOn);
      handleShowGrid(isOn);
    }
    action->setToggleToolTips(tr("Hide map grid"), tr("Show map grid"));
    action->setWhatsThis(tr("<p>Turn on this button to show a background grid in the map window.  "
                            "</p><p>The grid lines are spaced at intervals of 1 meter.  </p>"));
  }
  return d.myShowGridAction;
}

OvQAction *OvQActionsMap::showOriginAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myShowOriginAction.isNull())
  {
    OvQAction *action = createToggleAction("map_show_origin.png", MAP_ACTIONS_ICON_FOLDER, tr("Or&igin"),
                                           tr("Show map origin"), SLOT(handleShowOrigin(bool)),
                                           "/showOrigin");
    d.myShowOriginAction = action;
    if (OvQMapViewUserPrefs *prefs = d.prefs())
    {
      const bool isOn = prefs->isShowOrigin();
      action->setOn(isOn);
      handleShowOrigin(isOn);
    }
    action->setToggleToolTips(tr("Hide map origin"), tr("Show map origin"));
    action->setWhatsThis(
        tr("<p>Turn on this button to show the origin of the map, plus the x and y axes.  </p>"));
  }
  return d.myShowOriginAction;
}

OvQAction *OvQActionsMap::rotateRightAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myRotateRightAction.isNull())
    d.myRotateRightAction =
        createAction("map_rotate_right.png", MAP_ACTIONS_ICON_FOLDER, tr("Rotate &Right"),
                     tr("Rotate map 90%1 right").arg(QChar(176)), SLOT(handleRotateRight()), "/rotateRight");
  return d.myRotateRightAction;
}

OvQAction *OvQActionsMap::rotateLeftAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myRotateLeftAction.isNull())
    d.myRotateLeftAction =
        createAction("map_rotate_left.png", MAP_ACTIONS_ICON_FOLDER, tr("Rotate &Left"),
                     tr("Rotate map 90%1 left").arg(QChar(176)), SLOT(handleRotateLeft()), "/rotateLeft");
  return d.myRotateLeftAction;
}

OvQAction *OvQActionsMap::rotate180Action()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myRotate180Action.isNull())
    d.myRotate180Action = createAction("map_rotate_180.png", MAP_ACTIONS_ICON_FOLDER,
                                       tr("Rotate &Full 180%1").arg(QChar(176)),
                                       tr("Rotate map 180%1").arg(QChar(176)), SLOT(handleRotate180()),
                                       "/rotate180");
  return d.myRotate180Action;
}

OvQAction *OvQActionsMap::resetRotationAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myResetRotationAction.isNull())
    d.myResetRotationAction =
        createAction("map_reset_rotation.png", MAP_ACTIONS_ICON_FOLDER, tr("Reset to &None"),
                     tr("Reset map so it is not rotated"), SLOT(handleResetRotation()), "/resetRotation");
  return d.myResetRotationAction;
}

OvQAction *OvQActionsMap::rotateAroundRobotAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myRotateAroundRobotAction.isNull())
  {
    // The settings key is the reset action's: both stand for the rotation
    // choice in stored tool bar settings. The set keeps its own pointer to
    // each, so the shared key never confuses the two.
    OvQAction *action = createToggleAction("map_rotate_around.png", MAP_ACTIONS_ICON_FOLDER,
                                           tr("&Around Centered Robot"),
                                           tr("Rotate map around robot when centered"),
                                           SLOT(handleRotateAroundRobot(bool)), "/resetRotation");
    d.myRotateAroundRobotAction = action;
    if (OvQMapViewUserPrefs *prefs = d.prefs())
    {
      const bool isOn = prefs->isDirectional();
      action->setOn(isOn);
      handleRotateAroundRobot(isOn);
    }
    action->setToggleToolTips(tr("Stop rotating around robot"), tr("Rotate map around robot when centered"));
  }
  return d.myRotateAroundRobotAction;
}

OvQAction *OvQActionsMap::showLegendAction()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myShowLegendAction.isNull())
    d.myShowLegendAction = createAction(QString(), MAP_ACTIONS_ICON_FOLDER, tr("Legend..."), tr("Show map legend"),
                                        SLOT(handleShowLegend()), "/showLegend");
  return d.myShowLegendAction;
}

// --- Display filter accessors ---

OvQActionPlusString *OvQActionsMap::showRobotItemAction(const QString &layerName, bool isNumbered)
{
  OvQActionsMapPrivate &d = *myImpl;
  if (OvQActionPlusString *existing = findAction(d.myRobotItemActions, layerName))
    return existing;
  // The menu text, icon and visibility come from the robot's prototype manager. Without a toolkit
  // or a manager nothing is made and the result is null, so callers must check it; a later call
  // tries again.
  OvQMapRobotPrototypeMgr *prototypeMgr = d.robotPrototypeMgr();
  if (prototypeMgr == nullptr)
    return nullptr;

  const QString display = prototypeMgr->toDisplay(layerName);
  const QString lowerDisplay = display.toLower();
  QString menuText;
  if (layerName == QLatin1String("camera"))
    menuText = tr("&Camera");
  else if (layerName == QLatin1String("laserCurrent"))
    menuText = tr("&Laser");
  else if (layerName == QLatin1String("localization"))
    menuText = tr("Locali&zation");
  else if (layerName == QLatin1String("path"))
    menuText = tr("&Path");
  else if (layerName == QLatin1String("sonarCurrent"))
    menuText = tr("&Sonar");
  else
  {
    ++d.myRobotItemCount;
    // The digit after "&" becomes the menu accelerator, and an accelerator is a single character.
    // The ninth counted layer reads "9: name" with a digit to press, the tenth just shows its
    // name.
    if (isNumbered && d.myRobotItemCount <= MAX_NUMBERED_ROBOT_LAYER)
      menuText = tr("&%1: %2").arg(QString::number(d.myRobotItemCount), OvQTextUtil::menuText(display));
    else
      menuText = OvQTextUtil::menuText(display);
  }

  OvQActionPlusString *action = createToggleActionPlusString(
      layerName, layerIconFile(display), MAP_ACTIONS_ICON_FOLDER, menuText,
      OvQTextUtil::plainToolTip(tr("Hide %1").arg(lowerDisplay)),
      SLOT(handleShowRobotItem(bool, const QString &)), QStringLiteral("/show") + layerName);
  d.myRobotItemActions[layerName] = action;
  // The lambda holds layerName by reference. That works because initLayerAction() calls it before
  // returning and does not keep it.
  initLayerAction(action, prototypeMgr, d.prefs(), layerName, lowerDisplay,
                  [this, &layerName](bool isOn) { handleShowRobotItem(isOn, layerName); });
  action->setWhatsThis(tr("<p>Turn on this button to show the robot's %1 data on the map.  </p>")
                           .arg(lowerDisplay.toHtmlEscaped()));
  return action;
}

OvQActionPlusString *OvQActionsMap::showCentralServerItemAction(const QString &layerName)
{
  OvQActionsMapPrivate &d = *myImpl;
  if (OvQActionPlusString *existing = findAction(d.myCentralServerItemActions, layerName))
    return existing;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(d.myRobotId);
  // The layers belong to the robot's parent, the central server. A robot without a parent id has
  // none, and the result is null.
  if (toolkit == nullptr || toolkit->parentRobotId() == OvQ::NULL_ROBOT_ID)
    return nullptr;
  OvQRobotToolkit *serverToolkit = OvQRobotToolkit::getIt(toolkit->parentRobotId());
  // The display names and visibilities are the server's, so they may differ from those the robot
  // itself gives for the same layer name.
  OvQMapRobotPrototypeMgr *prototypeMgr =
      serverToolkit != nullptr ? serverToolkit->getPrototypeMgr() : nullptr;
  if (prototypeMgr == nullptr)
    return nullptr;

  const QString display = prototypeMgr->toDisplay(layerName);
  const QString lowerDisplay = display.toLower();
  ++d.myCentralServerItemCount;
  const QString menuText =
      tr("&%1: %2").arg(QString::number(d.myCentralServerItemCount), OvQTextUtil::menuText(display));

  OvQActionPlusString *action = createToggleActionPlusString(
      layerName, layerIconFile(display), MAP_ACTIONS_ICON_FOLDER, menuText,
      OvQTextUtil::plainToolTip(tr("Hide %1").arg(lowerDisplay)),
      SLOT(handleShowCentralServerItem(bool, const QString &)), QStringLiteral("/show") + layerName);
  d.myCentralServerItemActions[layerName] = action;
  initLayerAction(action, prototypeMgr, d.prefs(), layerName, lowerDisplay,
                  [this, &layerName](bool isOn) { handleShowCentralServerItem(isOn, layerName); });
  action->setWhatsThis(tr("<p>Turn on this button to show the central server's %1 data on the map.  </p>")
                           .arg(lowerDisplay.toHtmlEscaped()));
  return action;
}

OvQActionPlusString *OvQActionsMap::showScanTypeAction(const QString &scanType)
{
  OvQActionsMapPrivate &d = *myImpl;
  if (OvQActionPlusString *existing = findAction(d.myScanTypeActions, scanType))
    return existing;
  OvQMapData *mapData = d.viewMapData();
  // OVQ_ASSERT gives back its condition, so a failed check also takes the early return. A scan
  // type's display name comes from the map data, so a map must be loaded before this action can be
  // made.
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (mapData != NULL)))
    return nullptr;

  const QByteArray scanTypeText = scanType.toLatin1();
  const QString display = mapData->toScanTypeDisplay(scanTypeText.constData());
  OvQActionPlusString *action = createToggleActionPlusString(
      scanType, QString(), MAP_ACTIONS_ICON_FOLDER, tr("%1 Data").arg(OvQTextUtil::menuText(display)),
      OvQTextUtil::plainToolTip(tr("Hide %1 data").arg(display)), SLOT(handleShowScanType(bool, const QString &)),
      QStringLiteral("/show") + scanType);
  // Stored before the preference is applied, because updateShowScanTypeActionFromPrefs() finds the
  // action through this map and does nothing when it is missing.
  d.myScanTypeActions[scanType] = action;

  if (d.prefs() != nullptr)
    updateShowScanTypeActionFromPrefs(scanType);
  action->setToggleToolTips(OvQTextUtil::plainToolTip(tr("Hide %1 data").arg(display)),
                            OvQTextUtil::plainToolTip(tr("Show %1 data on map").arg(display)));
  action->setWhatsThis(
      tr("<p>Turn on this button to show the %1 data on the map.  </p>").arg(display.toHtmlEscaped()));
  return action;
}

OvQActionPlusInt *OvQActionsMap::showDataAction(MapDataType type)
{
  OvQActionsMapPrivate &d = *myImpl;
  if (OvQActionPlusInt *existing = findDataAction(d.myDataActions, type))
    return existing;
  if (d.myDataActionGroup.isNull())
  {
    // The group outlives the set when there is a parent, which then owns it; otherwise the set
    // does.
    d.myDataActionGroup = new QActionGroup(parent() != nullptr ? parent() : this);
    d.myDataActionGroup->setExclusive(true);
  }

  QString menuText;
  switch (type)
  {
  case MAP_DATA_POINTS:
    menuText = tr("&Points");
    break;
  case MAP_DATA_LINES:
    menuText = tr("&Lines");
    break;
  case MAP_DATA_POINTS_AND_LINES:
    menuText = tr("Points &and Lines");
    break;
  default:
    menuText = tr("Unknown");
    break;
  }
  OvQActionPlusInt *action = createToggleActionPlusInt(type, QString(), MAP_ACTIONS_ICON_FOLDER, menuText, QString(),
                                                       SLOT(handleShowData(bool, int)), QString());
  // The action must be in the map and in the group before its preference is applied: the update
  // finds it in the map, and the group turns its neighbours off.
  d.myDataActions[type] = action;
  d.myDataActionGroup->addAction(action);
  updateShowDataActionFromPrefs(type);
  return action;
}

OvQActionPlusString *OvQActionsMap::showDataItemAction(const QString &itemType)
{
  OvQActionsMapPrivate &d = *myImpl;
  if (OvQActionPlusString *existing = findAction(d.myDataItemActions, itemType))
    return existing;
  OvQMapData *mapData = d.viewMapData();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (mapData != NULL)))
    return nullptr;

  OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
  // The map's prototype manager may be missing or have no display name for the type; the type name
  // itself then serves in the menu and the tool tips.
  QString display = prototypeMgr != nullptr ? prototypeMgr->toDisplay(itemType) : QString();
  if (display.isEmpty())
    display = itemType;
  const QString lowerDisplay = display.toLower();
  OvQActionPlusString *action = createToggleActionPlusString(
      itemType, QString(), MAP_ACTIONS_ICON_FOLDER, tr("%1 Items").arg(OvQTextUtil::menuText(display)),
      OvQTextUtil::plainToolTip(tr("Hide %1 items").arg(lowerDisplay)), SLOT(handleShowDataItem(bool, const QString &)),
      QStringLiteral("/show") + itemType);
  d.myDataItemActions[itemType] = action;

  if (OvQMapViewUserPrefs *prefs = d.prefs())
  {
    const bool isOn = prefs->isShowMapItem(itemType, prototypeMgr);
    action->setOn(isOn);
    handleShowDataItem(isOn, itemType);
  }
  action->setToggleToolTips(OvQTextUtil::plainToolTip(tr("Hide %1 items").arg(lowerDisplay)),
                            OvQTextUtil::plainToolTip(tr("Show %1 items on map").arg(lowerDisplay)));
  action->setWhatsThis(
      tr("<p>Turn on this button to show the %1 data on the map.  </p>").arg(lowerDisplay.toHtmlEscaped()));
  return action;
}

bool OvQActionsMap::hasRobotItemData(const QString &layerName)
{
  return toolkitHasItemData(OvQRobotToolkit::getIt(myImpl->myRobotId), layerName);
}

bool OvQActionsMap::hasCentralServerItemData(const QString &layerName)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return false;
  // No parent is a normal state and answers false quietly, while a missing toolkit for an existing
  // id fails an assertion.
  if (toolkit->parentRobotId() == OvQ::NULL_ROBOT_ID)
    return false;
  OvQRobotToolkit *serverToolkit = OvQRobotToolkit::getIt(toolkit->parentRobotId());
  if (!OVQ_ASSERT(serverToolkit != NULL))
    return false;
  return toolkitHasItemData(serverToolkit, layerName);
}

// --- View handlers ---

void OvQActionsMap::setUnsafeDriveColor(const QColor &color)
{
  // Takes effect the next time the state changes to unsafe, since handleRobotStatusDataChanged()
  // returns early while the shown state stays the same.
  myImpl->myUnsafeDriveColor = color;
}

void OvQActionsMap::handleFitInWindow()
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  OvQMap *map = d.viewMap();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (map != NULL)))
    return;

  // Following must end first, or keeping the robot in the centre would move the view off the
  // fitted map. With a robot set, this also stores the preference as off.
  handleCenterRobot(false);

  OvQ::DoubleRect rect;
  OvQMapData *mapData = map->mapData();
  if (mapData != nullptr && mapData->isInitialized())
    rect = mapData->boundingRect(DEFAULT_SCAN);

  OvQMapViewUserPrefs *prefs = view->userPrefs();
  // Scans count as hidden while the robot is mapping, or when both points and lines are off in the
  // preferences.
  const bool isScansHidden =
      d.myIsMappingInProgress || (prefs != nullptr && !prefs->isShowPoints() && !prefs->isShowLines());
  const bool isDataRectUsable =
      isProper(rect) && !(rect.right == UNSET_EXTENT && rect.bottom == UNSET_EXTENT);
  // The extent of the map data is the first choice. The items' extent replaces it when the scans
  // are hidden, when the map asks for item bounds, or when the data has no area or still holds its
  // initial extent.
  if (isScansHidden || map->usesItemBounds() || !isDataRectUsable)
    rect = map->itemsBoundingRect(isScansHidden ? HIDDEN_SCANS_LOWEST_LAYER : OvQ::NULL_LAYER_ID);

  if (isProper(rect))
  {
    view->moveAround(rect, FIT_RATIO);
  }
  else
  {
    OvQ::DoublePoint origin;
    view->setCenter(origin);
    // zoomAbout() gets the ratio of the wanted zoom to the present one: at a zoom of 0.2 the
    // factor is 0.05 / 0.2 = 0.25.
    view->zoomAbout(origin, EMPTY_MAP_ZOOM / view->zoom());
  }
}

void OvQActionsMap::handleCenterRobot(bool isOn)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  if (!OVQ_ASSERT(!myImpl->myMapViewPtr.isNull()))
    return;
  if (d.myRobotId == OvQ::NULL_ROBOT_ID)
  {
    // Without a robot following stops but the preference stays untouched, so the user's choice is
    // applied again when a robot is set.
    view->setTrackingRobot(nullptr, 0);
    return;
  }
  if (isOn)
  {
    OvQMap *map = view->map();
    // The robot's item may not be on the map yet. The preference is still stored as on below, and
    // handleMapItemsCreated() leads back here to try again.
    OvQMapRobot *robot = map != nullptr ? map->findRobotItem(d.myRobotId) : nullptr;
    if (robot != nullptr)
      view->setTrackingRobot(robot, TRACKING_ROBOT_SIZE);
  }
  else
  {
    view->setTrackingRobot(nullptr, 0);
  }
  if (OvQMapViewUserPrefs *prefs = view->userPrefs())
  {
    // The preferences can announce this write through prefsChanged(); the flag makes
    // updateActionsFromPrefs() stop early instead of applying every preference in the middle of
    // this handler.
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setCenterRobot(isOn);
  }
}

void OvQActionsMap::handleShowGrid(bool isOn)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  if (!OVQ_ASSERT(!myImpl->myMapViewPtr.isNull()))
    return;
  if (isOn)
    view->setGridSize(GRID_SIZE_MM);
  if (OvQMapViewUserPrefs *prefs = view->userPrefs())
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setShowGrid(isOn);
  }
  view->setLineTypeVisible(GRID_LINE_TYPE, isOn);
  view->update();
}

void OvQActionsMap::handleShowOrigin(bool isOn)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  if (!OVQ_ASSERT(!myImpl->myMapViewPtr.isNull()))
    return;
  if (OvQMapViewUserPrefs *prefs = view->userPrefs())
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setShowOrigin(isOn);
  }
  view->setLineTypeVisible(ORIGIN_LINE_TYPE, isOn);
  view->update();
}

void OvQActionsMap::handleRotateRight()
{
  rotate(90);
}

void OvQActionsMap::handleRotateLeft()
{
  // A quarter turn left is written as 270 and not -90, because % keeps the sign in C++: from 0
  // degrees, -90 % 360 would store -90, while 270 stays within 0 to 359.
  rotate(270);
}

void OvQActionsMap::handleRotate180()
{
  rotate(180);
}

void OvQActionsMap::handleResetRotation()
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapViewUserPrefs *prefs = d.prefs();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (prefs != NULL)))
    return;
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setUserDegreesRotated(0);
  }
  updateRotation();
}

void OvQActionsMap::handleRotateAroundRobot(bool isOn)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapViewUserPrefs *prefs = d.prefs();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (prefs != NULL)))
    return;
  OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
  prefs->setDirectional(isOn);
}

void OvQActionsMap::handleShowLegend()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (!OVQ_ASSERT(!myImpl->myMapViewPtr.isNull()))
    return;
  if (d.myLegendDialog.isNull())
  {
    OvQMapLegendDialog *dialog = new OvQMapLegendDialog(
        tr("%1 - Map Legend").arg(OvQEnv::getIt()->getAppName()), d.mapViewOwner(),
        qobject_cast<QWidget *>(d.myMainWindow), "mapLegendDialog", false);
    d.myLegendDialog = dialog;
    // The dialog stays for later calls, so it is told about window changes through
    // windowActivated(), which handleWindowActivated() emits.
    connect(this, SIGNAL(windowActivated(QWidget *)), dialog, SLOT(handleWindowActivated(QWidget *)));
  }
  d.myLegendDialog->show();
  d.myLegendDialog->raise();
}

void OvQActionsMap::handleWindowActivated(QWidget *widget)
{
  OvQActionsMapPrivate &d = *myImpl;
  // Remembered because its signals are still to be cut after the pointer has moved to the new
  // view.
  QPointer<OvQMapView> oldView = d.myMapViewPtr;
  d.myMapViewPtr = nullptr;
  // A null widget, or a window without a map view, gives a null owner. The set is then left
  // without a view, and the view actions that exist are disabled.
  OvQHasMapView *owner = dynamic_cast<OvQHasMapView *>(widget);
  d.setMapViewOwner(owner);
  if (owner != nullptr)
    d.myMapViewPtr = owner->mapView();
  updateActionsEnabled();

  if (!oldView.isNull())
    disconnect(oldView, nullptr, this, nullptr);
  if (!d.myPrefsPtr.isNull())
    disconnect(d.myPrefsPtr, nullptr, this, nullptr);
  d.myPrefsPtr = nullptr;
  if (!d.myMapPtr.isNull())
    disconnect(d.myMapPtr, nullptr, this, nullptr);

  connectMapView();
  // Emitted last, so receivers that ask the set for its view get the new one.
  emit windowActivated(widget);
}

void OvQActionsMap::handleTrackingRobotChanged()
{
  OvQActionsMapPrivate &d = *myImpl;
  if (d.myCenterRobotAction.isNull())
    return;
  OvQMapView *view = d.view();
  // The view decides here and not the preference: the view may start or stop following without the
  // action having been used.
  d.myCenterRobotAction->setOn(view != nullptr && view->trackingRobot() != nullptr);
}

void OvQActionsMap::setRobotId(int robotId)
{
  OvQActionsMapPrivate &d = *myImpl;
  // A repeated id changes nothing, so the data connections and the actions are left as they are.
  if (robotId == d.myRobotId)
    return;
  // Signals of the previous robot must be cut before the pointers are replaced, or its status
  // would go on changing the actions of the new robot.
  if (!d.myMappingStatusData.isNull())
    disconnect(d.myMappingStatusData, nullptr, this, nullptr);
  if (!d.myRobotStatusData.isNull())
    disconnect(d.myRobotStatusData, nullptr, this, nullptr);
  d.myRobotId = robotId;
  d.myMappingStatusData = nullptr;
  d.myRobotStatusData = nullptr;

  if (OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId))
  {
    d.myMappingStatusData = toolkit->getMappingStatusData();
    if (!d.myMappingStatusData.isNull())
      connect(d.myMappingStatusData, SIGNAL(dataChanged()), this, SLOT(handleMappingStatusDataChanged()));
    d.myRobotStatusData = toolkit->getRobotStatusData();
    if (!d.myRobotStatusData.isNull())
      connect(d.myRobotStatusData, SIGNAL(dataChanged()), this, SLOT(handleRobotStatusDataChanged()));
  }
  // Also evaluates the mapping and drive status of the new robot, so this has to come after the
  // data pointers are set. updateActionsEnabled() then covers the actions that depend on there
  // being a robot or a view.
  updateActionsFromPrefs();
  updateActionsEnabled();
}

void OvQActionsMap::handleMapItemsCreated()
{
  qDebug("OvQActionsMap::handleMapItemsCreated()");
  updateActionsFromPrefs();
}

void OvQActionsMap::handleMapDataSet()
{
  qDebug("OvQActionsMap::handleMapDataSet()");
  updateActionsFromPrefs();
}

void OvQActionsMap::handleMapSet()
{
  OvQActionsMapPrivate &d = *myImpl;
  // Without this a map that lives on after leaving the view would still trigger updates. When the
  // view has no map, the pointer below becomes null and nothing is connected.
  if (!d.myMapPtr.isNull())
    disconnect(d.myMapPtr, nullptr, this, nullptr);
  d.myMapPtr = d.viewMap();
  if (!d.myMapPtr.isNull())
  {
    connect(d.myMapPtr, SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()), Qt::UniqueConnection);
    connect(d.myMapPtr, SIGNAL(mapItemsCreated()), this, SLOT(handleMapItemsCreated()),
            Qt::UniqueConnection);
  }
  updateActionsFromPrefs();
}

void OvQActionsMap::connectMapView()
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  if (view == nullptr)
    return;
  d.myPrefsPtr = view->userPrefs();
  // Qt::UniqueConnection keeps repeated calls from connecting twice, which would run the whole
  // update twice for one change.
  if (!d.myPrefsPtr.isNull())
    connect(d.myPrefsPtr, SIGNAL(prefsChanged()), this, SLOT(updateActionsFromPrefs()), Qt::UniqueConnection);
  connect(view, SIGNAL(mapSet()), this, SLOT(handleMapSet()), Qt::UniqueConnection);
  connect(view, SIGNAL(trackingRobotChanged()), this, SLOT(handleTrackingRobotChanged()),
          Qt::UniqueConnection);
  // Called by hand because a map or a tracked robot set before the connections were made will send
  // no signal for it.
  handleMapSet();
  handleTrackingRobotChanged();
}

void OvQActionsMap::rotate(int degrees)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapViewUserPrefs *prefs = d.prefs();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (prefs != NULL)))
    return;
  // Turning right from 270 gives 360 % 360 = 0, and a left turn from 180 gives 450 % 360 = 90.
  const int rotation = (degrees + static_cast<int>(prefs->getUserDegreesRotated())) % 360;
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setUserDegreesRotated(rotation);
  }
  updateRotation();
}

void OvQActionsMap::updateRotation()
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  if (!OVQ_ASSERT(!myImpl->myMapViewPtr.isNull()))
    return;
  // Read back from the view after the preference was written, so the order of the two steps in the
  // callers matters. Resetting is offered only while the view is turned.
  d.myDegreesRotated = static_cast<int>(view->userDegreesRotated());
  if (!d.myResetRotationAction.isNull())
    d.myResetRotationAction->setEnabled(d.myDegreesRotated != 0);
}

// --- Keeping the actions in step ---

void OvQActionsMap::updateActionsEnabled()
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  const bool hasView = view != nullptr;

  if (!d.myFitInWindowAction.isNull())
    d.myFitInWindowAction->setEnabled(hasView);
  // Centring needs both a view and a robot to follow, unlike the plain view actions here.
  if (!d.myCenterRobotAction.isNull())
    d.myCenterRobotAction->setEnabled(hasView && d.myRobotId != OvQ::NULL_ROBOT_ID);

  if (!d.myRobotItemActions.empty())
  {
    OvQMapRobotPrototypeMgr *prototypeMgr = d.robotPrototypeMgr();
    for (const auto &entry : d.myRobotItemActions)
    {
      if (entry.second.isNull())
        continue;
      // Without a toolkit the visibility falls back to a default, which keeps the action visible,
      // while hasRobotItemData() answers false and disables it.
      const int visibility =
          prototypeMgr != nullptr ? prototypeMgr->visibility(entry.first) : OvQMapPrototypeMgr::DEFAULT_ON;
      entry.second->setEnabled(hasView && hasRobotItemData(entry.first) && isEnabledVisibility(visibility));
      entry.second->setVisible(visibility != OvQMapPrototypeMgr::ALWAYS_OFF);
    }
  }

  if (!d.myShowGridAction.isNull())
  {
    d.myShowGridAction->setEnabled(hasView);
    // Grid lines are a setting of the view itself, so a newly activated view must be given the
    // stored choice again. The origin below is handled alike.
    if (OvQMapViewUserPrefs *prefs = d.prefs())
    {
      const bool isOn = prefs->isShowGrid();
      d.myShowGridAction->setOn(isOn);
      handleShowGrid(isOn);
    }
  }
  if (!d.myShowOriginAction.isNull())
  {
    d.myShowOriginAction->setEnabled(hasView);
    if (OvQMapViewUserPrefs *prefs = d.prefs())
    {
      const bool isOn = prefs->isShowOrigin();
      d.myShowOriginAction->setOn(isOn);
      handleShowOrigin(isOn);
    }
  }
  for (OvQAction *action : {d.myRotateRightAction.data(), d.myRotateLeftAction.data(),
                            d.myRotate180Action.data(), d.myResetRotationAction.data(),
                            d.myShowLegendAction.data()})
    if (action != nullptr)
      action->setEnabled(hasView);
}

void OvQActionsMap::updateActionsFromPrefs()
{
  OvQActionsMapPrivate &d = *myImpl;
  // The two status updates come before the check for preferences and the flag: they depend on the
  // robot and must run even when the rest is skipped.
  handleMappingStatusDataChanged();
  handleRobotStatusDataChanged();

  OvQMapViewUserPrefs *prefs = d.prefs();
  // A change made by one of this set's own handlers ends here. Otherwise each click would apply
  // every preference again, and each of those steps writes preferences itself.
  if (prefs == nullptr || d.myIsUpdatingFromPrefs)
    return;

  if (!d.myCenterRobotAction.isNull())
  {
    const bool isOn = prefs->isCenterRobot();
    d.myCenterRobotAction->setOn(isOn);
    handleCenterRobot(isOn);
  }
  if (!d.myShowGridAction.isNull())
  {
    const bool isOn = prefs->isShowGrid();
    d.myShowGridAction->setOn(isOn);
    handleShowGrid(isOn);
  }

  // Robot layers.
  if (!d.myRobotItemActions.empty())
  {
    OvQMapRobotPrototypeMgr *prototypeMgr = d.robotPrototypeMgr();
    const bool hasView = d.view() != nullptr;
    for (const auto &entry : d.myRobotItemActions)
    {
      OvQActionPlusString *action = entry.second.data();
      if (action == nullptr)
        continue;
      const QString &layerName = entry.first;
      const bool isOn = prefs->isShowMapItem(layerName, prototypeMgr);
      action->setOn(isOn);
      const int visibility =
          prototypeMgr != nullptr ? prototypeMgr->visibility(layerName) : OvQMapPrototypeMgr::DEFAULT_ON;
      action->setEnabled(hasView && hasRobotItemData(layerName) && isEnabledVisibility(visibility));
      action->setVisible(visibility != OvQMapPrototypeMgr::ALWAYS_OFF);
      // Applied even when the action's state did not change, because a new map comes with new
      // items that do not know the stored choice yet.
      handleShowRobotItem(isOn, layerName);
    }
  }

  // Scan types.
  OvQMapData *mapData = d.viewMapData();
  if (mapData != nullptr)
  {
    const QStringList scanTypes = mapData->scanTypeList();
    for (const QString &scanType : scanTypes)
      updateShowScanTypeActionFromPrefs(scanType);
  }

  // Points and lines.
  for (int type = MAP_DATA_POINTS; type < MAP_DATA_TYPE_COUNT; ++type)
    updateShowDataActionFromPrefs(static_cast<MapDataType>(type));
  const bool hasPoints = mapData != nullptr && mapData->pointCount(DEFAULT_SCAN) > 0;
  const bool hasLines = mapData != nullptr && mapData->lineCount(DEFAULT_SCAN) > 0;
  OvQActionPlusInt *pointsAction = showDataAction(MAP_DATA_POINTS);
  OvQActionPlusInt *linesAction = showDataAction(MAP_DATA_LINES);
  OvQActionPlusInt *bothAction = showDataAction(MAP_DATA_POINTS_AND_LINES);
  // The enabled states must be right before handleShowData() is called below, since it ignores a
  // disabled action.
  pointsAction->setEnabled(hasPoints);
  linesAction->setEnabled(hasLines);
  bothAction->setEnabled(hasPoints || hasLines);
  bool isOneChosen = false;
  for (OvQActionPlusInt *action : {pointsAction, linesAction, bothAction})
  {
    if (action->isOn() && !action->isEnabled())
      action->setOn(false);
    isOneChosen = isOneChosen || (action->isOn() && action->isEnabled());
  }
  // Example: the preference says points, but the map has only lines. The points action is disabled
  // and turned off above, none is chosen, and points and lines becomes the choice. The preferences
  // are then rewritten to show both. A map with neither leaves them as they are.
  if (!isOneChosen && bothAction->isEnabled())
  {
    bothAction->setOn(true);
    handleShowData(true, MAP_DATA_POINTS_AND_LINES);
  }

  // Map item types.
  if (mapData != nullptr)
  {
    OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
    // Without a manager the list is empty, so the loop below, which uses the manager unchecked,
    // does not run.
    const QStringList types = prototypeMgr != nullptr ? prototypeMgr->registeredTypes() : QStringList();
    for (const QString &type : types)
    {
      // Left out are line types, types that are not map data items, and types whose visibility is
      // fixed, for which the user has nothing to choose.
      if (mapData->isDataLineType(type) || !prototypeMgr->isMapDataItem(type) ||
          !isEnabledVisibility(prototypeMgr->visibility(type)))
        continue;
      OvQActionPlusString *action = showDataItemAction(type);
      if (action == nullptr)
        continue;
      const bool isOn = prefs->isShowMapItem(type, prototypeMgr);
      action->setOn(isOn);
      handleShowDataItem(isOn, type);
    }
  }
}

void OvQActionsMap::updateShowScanTypeActionFromPrefs(const QString &scanType)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapViewUserPrefs *prefs = d.prefs();
  OvQActionPlusString *action = findAction(d.myScanTypeActions, scanType);
  if (prefs == nullptr || action == nullptr)
    return;
  // With preferences in use, a type that is not marked as shown is left alone. With them not in
  // use, the type is switched on regardless, and handleShowScanType() stores that.
  if (d.myIsUsingPrefs && !prefs->isShowScanType(scanType))
    return;
  // Set before setOn() and not just around the handler, because setting the action may itself run
  // the handler and write the preferences.
  OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
  action->setOn(true);
  handleShowScanType(true, scanType);
}

void OvQActionsMap::updateShowDataActionFromPrefs(MapDataType type)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapViewUserPrefs *prefs = d.prefs();
  OvQActionPlusInt *action = findDataAction(d.myDataActions, type);
  if (prefs == nullptr || action == nullptr)
    return;
  // The two stored flags stand for the three actions: points without lines, lines without points,
  // or both. With neither set no action is chosen here, and updateActionsFromPrefs() decides on a
  // replacement. With preferences not in use the combined action is taken.
  const bool isPoints = prefs->isShowPoints();
  const bool isLines = prefs->isShowLines();
  bool isChosen = false;
  switch (type)
  {
  case MAP_DATA_POINTS:
    isChosen = d.myIsUsingPrefs && isPoints && !isLines;
    break;
  case MAP_DATA_LINES:
    isChosen = d.myIsUsingPrefs && !isPoints && isLines;
    break;
  case MAP_DATA_POINTS_AND_LINES:
    isChosen = !d.myIsUsingPrefs || (isPoints && isLines);
    break;
  default:
    break;
  }
  if (!isChosen)
    return;
  OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
  action->setOn(true);
  handleShowData(true, type);
}

void OvQActionsMap::handleMappingStatusDataChanged()
{
  OvQActionsMapPrivate &d = *myImpl;
  // No robot or no status data counts as not mapping, so the actions are enabled and the layers
  // shown.
  d.myIsMappingInProgress = !d.myMappingStatusData.isNull() && d.myMappingStatusData->isMapping();
  const bool isEnabled = !d.myIsMappingInProgress;
  // While a map is being made its data is not ready to be filtered. Disabling the actions also
  // stops their handlers, which return early for a disabled action and so keep the stored choice
  // for afterwards.
  for (const auto &entry : d.myDataActions)
    if (!entry.second.isNull())
      entry.second->setEnabled(isEnabled);
  for (const auto &entry : d.myDataItemActions)
    if (!entry.second.isNull())
      entry.second->setEnabled(isEnabled);
  // A robot may be scanning before any map is shown: nothing to hide then.
  if (d.viewMap() != nullptr)
    setMapLayersVisible(!d.myIsMappingInProgress);
  if (OvQMapView *view = d.view())
    view->update();
}

void OvQActionsMap::handleRobotStatusDataChanged()
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  if (view == nullptr)
    return;
  OvQRobotStatusData *status = d.myRobotStatusData.data();
  // A robot that does not report the safe drive state keeps the normal background; the colour
  // needs a report that safe drive is off.
  const bool isUnsafe = status != nullptr &&
                        status->isStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE) &&
                        !status->isSafeDriveEnabled();
  if (isUnsafe == d.myIsUnsafeDriveShown)
    return;
  d.myIsUnsafeDriveShown = isUnsafe;
  // The view paints its own background (no system background, no
  // autofill) from the palette's background role.
  QPalette palette = view->palette();
  palette.setColor(view->backgroundRole(), isUnsafe ? d.myUnsafeDriveColor : QColor(Qt::white));
  view->setPalette(palette);
  view->update();
}

// --- Display filter handlers ---

void OvQActionsMap::handleShowRobotItem(bool isOn, const QString &layerName)
{
  showRobotItem(myImpl->myRobotId, isOn, layerName);
}

void OvQActionsMap::handleShowCentralServerItem(bool isOn, const QString &layerName)
{
  if (!OVQ_ASSERT(myImpl->myRobotId != OvQ::NULL_ROBOT_ID))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myImpl->myRobotId);
  // Here a missing parent fails an assertion, because the action that leads here is made only for
  // a robot with a parent.
  if (!OVQ_ASSERT((toolkit != NULL) && (toolkit->parentRobotId() != OvQ::NULL_ROBOT_ID)))
    return;
  showRobotItem(toolkit->parentRobotId(), isOn, layerName);
}

void OvQActionsMap::showRobotItem(int robotId, bool isOn, const QString &layerName)
{
  OvQActionsMapPrivate &d = *myImpl;
  if (robotId == OvQ::NULL_ROBOT_ID)
    return;
  OvQMapView *view = d.view();
  if (!OVQ_ASSERT(!myImpl->myMapViewPtr.isNull()))
    return;
  // A view shows no map before the first one is loaded and after its pane
  // let the map go on the way out: there is no item to show or hide.
  OvQMap *map = d.viewMap();
  if (map == nullptr)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  OvQMapRobotPrototypeMgr *prototypeMgr = toolkit->getPrototypeMgr();
  if (!OVQ_ASSERT(prototypeMgr != NULL))
    return;

  if (OvQMapViewUserPrefs *prefs = view->userPrefs())
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setShowMapItem(layerName, isOn, prototypeMgr);
  }
  // The layer name serves as both the first and the second key of the item. The robot id tells the
  // robot's item from the server's item of the same name.
  setItemActive(map->findItem(layerName, layerName, robotId), isOn, view);

  const QString currentSuffix = QLatin1String(CURRENT_SUFFIX);
  // Example: "laserCurrent" has 12 characters and the suffix 7, so the first 5 remain and the
  // second layer is "laserCumulative". It follows the same action unless its own visibility is
  // fixed to on or off.
  if (layerName.endsWith(currentSuffix))
  {
    const QString cumulativeName =
        layerName.left(layerName.length() - currentSuffix.length()) + QLatin1String(CUMULATIVE_SUFFIX);
    const int visibility = prototypeMgr->visibility(cumulativeName);
    bool isCumulativeOn = isOn;
    if (visibility == OvQMapPrototypeMgr::ALWAYS_ON)
      isCumulativeOn = true;
    else if (visibility == OvQMapPrototypeMgr::ALWAYS_OFF)
      isCumulativeOn = false;
    setItemActive(map->findItem(cumulativeName, cumulativeName, robotId), isCumulativeOn, view);
  }
}

void OvQActionsMap::handleShowScanType(bool isOn, const QString &scanType)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQActionPlusString *action = findAction(d.myScanTypeActions, scanType);
  // A missing action does not stop the handler; only one that exists and is disabled does.
  if (action != nullptr && !action->isEnabled())
    return;
  OvQMapView *view = d.view();
  OvQMapData *mapData = d.viewMapData();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (mapData != NULL)))
    return;
  if (OvQMapViewUserPrefs *prefs = view->userPrefs())
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setShowScanType(scanType, isOn);
  }
  // Must follow the preference write, because the layers are worked out from the stored values and
  // not from isOn.
  updateScanTypeLayers(scanType);
  view->update();
}

void OvQActionsMap::handleShowData(bool isOn, int type)
{
  OvQActionsMapPrivate &d = *myImpl;
  // In the exclusive group, choosing one action turns another off. The one turned on does the
  // whole work, so the off call is dropped; acting on it could undo the new choice.
  if (!isOn)
    return;
  if (!OVQ_ASSERT((type >= MAP_DATA_POINTS) && (type < MAP_DATA_TYPE_COUNT)))
    return;
  OvQMapView *view = d.view();
  OvQMapViewUserPrefs *prefs = d.prefs();
  if (view == nullptr || prefs == nullptr)
    return;
  OvQActionPlusInt *action = findDataAction(d.myDataActions, type);
  if (action != nullptr && !action->isEnabled())
    return;
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    // Both flags are written for every choice, so the one not wanted is cleared as well: choosing
    // lines stores points as false and lines as true.
    prefs->setShowPoints(type == MAP_DATA_POINTS || type == MAP_DATA_POINTS_AND_LINES);
    prefs->setShowLines(type == MAP_DATA_LINES || type == MAP_DATA_POINTS_AND_LINES);
  }
  // Points and lines are one choice for the whole map, so the layers of every listed scan type
  // have to be worked out again.
  if (OvQMapData *mapData = d.viewMapData())
  {
    const QStringList scanTypes = mapData->scanTypeList();
    for (const QString &scanType : scanTypes)
      updateScanTypeLayers(scanType);
  }
  view->update();
}

void OvQActionsMap::handleShowDataItem(bool isOn, const QString &itemType)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQActionPlusString *action = findAction(d.myDataItemActions, itemType);
  // During mapping these actions are disabled, so a call in that time changes neither the
  // preference nor the map.
  if (action != nullptr && !action->isEnabled())
    return;
  OvQMapView *view = d.view();
  OvQMap *map = d.viewMap();
  OvQMapData *mapData = d.viewMapData();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (map != NULL) && (mapData != NULL)))
    return;
  if (OvQMapViewUserPrefs *prefs = view->userPrefs())
  {
    OvQActionsMapPrivate::UpdatingFromPrefs updating(&d);
    prefs->setShowMapItem(itemType, isOn, mapData->getPrototypeMgr());
  }
  // Compact data lines change with their type without each getting an item.
  map->setItemsOfTypeActive(itemType, isOn);
  view->update();
}

void OvQActionsMap::setMapLayersVisible(bool isShow)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  OvQMap *map = d.viewMap();
  OvQMapViewUserPrefs *prefs = d.prefs();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (map != NULL) && (prefs != NULL)))
    return;
  const QList<int> layers = map->layerList();
  for (int layer : layers)
  {
    // Leaving the loop here relies on the layer list being in ascending order; with an unsorted
    // list, map layers after a high one would be missed.
    if (layer >= FIRST_NON_MAP_LAYER)
      break;
    // Scan layers follow rules of their own, including staying visible during mapping, so they are
    // left to updateScanTypeLayers() below.
    if (OvQMap::isScanPointsLayer(layer) || OvQMap::isScanLinesLayer(layer))
      continue;
    // Hiding overrides the preferences without changing them, which is why showing again brings
    // back each layer's stored choice.
    view->setLayerVisible(layer, isShow && prefs->isShowMapLayer(layer));
  }
  if (OvQMapData *mapData = map->mapData())
  {
    const QStringList scanTypes = mapData->scanTypeList();
    for (const QString &scanType : scanTypes)
      updateScanTypeLayers(scanType);
  }
}

void OvQActionsMap::updateScanTypeLayers(const QString &scanType)
{
  OvQActionsMapPrivate &d = *myImpl;
  OvQMapView *view = d.view();
  OvQMap *map = d.viewMap();
  OvQMapViewUserPrefs *prefs = d.prefs();
  if (!OVQ_ASSERT((!myImpl->myMapViewPtr.isNull()) && (map != NULL) && (prefs != NULL)))
    return;

  // The scan type's place in the map data's list gives its layers; a type
  // that is not listed uses the first scan's.
  OvQMapData *mapData = map->mapData();
  // Order in the list matters: the third scan type has position 2 and uses the first points layer
  // + 2 and the first lines layer + 2.
  int position = mapData != nullptr ? mapData->scanTypeList().indexOf(scanType) : -1;
  if (position < 0)
    position = 0;
  // Valid positions run from 0 to SCAN_LAYER_COUNT - 1. The count comes from the points layers and
  // bounds the lines layers too, so both ranges must have the same length.
  if (position >= SCAN_LAYER_COUNT)
  {
    // Past the last scan layer lie the map's other layers: such a scan type
    // has no layers to show or hide.
    qWarning("OvQActionsMap::updateScanTypeLayers() scan type %s (number %d) has no layers; only %d "
             "scan types are shown",
             scanType.toLatin1().constData(), position + 1, SCAN_LAYER_COUNT);
    return;
  }

  // An empty scan type has no stored choice of its own and counts as shown; the points and lines
  // flags still apply to it.
  const bool isScanShown = scanType.isEmpty() || prefs->isShowScanType(scanType);
  // Both conditions are needed. By default hiding is off, so while a map is being made the scans
  // stay visible even though setMapLayersVisible() hides the other map layers.
  const bool isHiddenForMapping = d.myIsHideScansWhenMapping && d.myIsMappingInProgress;
  const bool isPointsVisible = isScanShown && prefs->isShowPoints() && !isHiddenForMapping;
  const bool isLinesVisible = isScanShown && prefs->isShowLines() && !isHiddenForMapping;
  view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER + position, isPointsVisible);
  view->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER + position, isLinesVisible);
}
