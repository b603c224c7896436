#ifndef CORVANMAPVIEWMODEMANAGER_H
#define CORVANMAPVIEWMODEMANAGER_H

#include "OvQHasModifiableRobotId.h"

#include <QCursor>
#include <QObject>
#include <QPointer>

#include <memory>

class CorvanMapViewMouseGoToGoalHandler;
class CorvanMapViewMousePickRobotHandler;
class CorvanMapViewMousePopupHandler;
class OvQMapView;
class OvQMapViewKeyPanHandler;
class OvQMapViewKeyZoomHandler;
class OvQMapViewMouseGoToHandler;
class OvQMapViewMouseLocalizeHandler;
class OvQMapViewMousePanHandler;
class OvQMapViewMouseZoomHandler;
class OvQMapViewWheelZoomHandler;
class OvQRobotKeyDriveController;

/// Decides what the mouse, the wheel and the keys do on the main window's map
/// view: it owns every input handler of that view, keeps for each interaction
/// mode whether it is supported, enabled and active, installs and removes the
/// handlers as modes change, keeps the modes that exclude each other apart,
/// sets the view's cursor and tells the arrow-key router who owns the arrows.
///
/// Tool bars, actions, menus and dialogs only call activate()/deactivate(),
/// read the state and follow the two signals:
///
///   CorvanMapViewModeManager *modes = CorvanMapViewModeManager::getIt();
///   modes->activate(CorvanMapViewModeManager::GO_TO_POINT_MODE);
///   connect(modes, SIGNAL(activeChanged(int,bool)), button, SLOT(handleModeActive(int,bool)));
///
/// Which modes a robot supports is decided once, from the commander of the
/// robot given at construction, and only that commander's enabled changes
/// are followed; a later current robot changes only the robot id, whether
/// the view may track a robot and the robot the key drive controller
/// drives. At most one of the modes GO_TO_POINT_MODE to MAP_LOCATIONS_MODE
/// is active, except that GO_TO_POINT_MODE and ROBOT_CONTROL_MODE may be
/// active together; DEFAULT_MODE is active exactly when none of them is.
///
/// A mode armed to send the robot somewhere on the next click
/// (GO_TO_POINT_MODE and the two localize modes) belongs to the robot it was
/// armed for: it ends when that robot's input is cut (OvQInputCut: its
/// connection is lost or its toolkit goes while it is current, the program
/// makes another robot current, a modal box shows), and with the stop key
/// (deactivateSendModes()); a robot the operator chooses meanwhile keeps it.
///
/// A mode that the modifier key filter holds on only while its keys are down
/// (activateWhileHeld()) says so through isHeldByKeys(): windows that open
/// for a mode stay shut for it, so that held keys never land in them.
///
/// Every mode change ends by handing the arrow keys to the router's owner 1
/// (robot control just began) or 3, so the view is registered with the
/// router under 3 before the manager is made.
///
/// One manager for the program: the map pane makes it and registers it with
/// setIt(). The handlers and cursors are owned and go with it (a manager that
/// goes also leaves the registry); the view is not owned. GUI thread only.
class CorvanMapViewModeManager : public QObject, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Mode ids; the signals carry them as ints.
  enum ModeType : int
  {
    NO_MODE = 0,
    PAN_MODE = 1,
    TRACK_ROBOT_MODE = 2,
    ZOOM_MODE = 3,
    DEFAULT_MODE = 4,
    GO_TO_POINT_MODE = 5,
    LOCALIZE_ONCE_MODE = 6,
    LOCALIZE_MODE = 7,
    ROBOT_CONTROL_MODE = 8,
    PICK_ROBOT_MODE = 9,
    MAP_LOCATIONS_MODE = 10
  };
  Q_ENUM(ModeType)
  static constexpr int MODE_COUNT = 11;

  /// The registered manager; null, with an assertion warning, when none is.
  static CorvanMapViewModeManager *getIt();
  /// Registers the manager (replacing one registered already, with a
  /// warning); a null manager is refused with a warning.
  static void setIt(CorvanMapViewModeManager *it);

  /// Builds the handlers and cursors for the view, activates DEFAULT_MODE and
  /// either TRACK_ROBOT_MODE (the view tracks a robot) or PAN_MODE, and
  /// follows the current robot. No Qt parent.
  CorvanMapViewModeManager(int robotId, OvQMapView *mapView);
  ~CorvanMapViewModeManager() override;

  CorvanMapViewModeManager(const CorvanMapViewModeManager &) = delete;
  CorvanMapViewModeManager &operator=(const CorvanMapViewModeManager &) = delete;

  /// The view whose input the manager handles; not owned.
  OvQMapView *mapView() const;
  /// The handler of double-clicks on goals in DEFAULT_MODE, to which the map
  /// pane passes the route it found on the map; null when the robot's
  /// server offers no GO_TO_GOAL.
  CorvanMapViewMouseGoToGoalHandler *goToGoalHandler() const;

  // The flags; ids outside 0 to 10 read false.
  virtual bool isActive(ModeType mode);
  virtual bool isSupported(ModeType mode);
  /// Supported, and enabled by the user and by the robot's commands.
  virtual bool isEnabled(ModeType mode);
  int robotId() const override;
  /// The mode was switched on by activateWhileHeld() and has stayed on
  /// since; false for ids outside 0 to 10.
  bool isHeldByKeys(ModeType mode) const;

public slots:
  /// switchMode(mode, true): nothing when the mode is active already or not
  /// enabled.
  virtual void activate(CorvanMapViewModeManager::ModeType mode);
  /// switchMode(mode, false): nothing when the mode is not active.
  virtual void deactivate(CorvanMapViewModeManager::ModeType mode);
  /// Follows the current robot: the support of TRACK_ROBOT_MODE and the
  /// key drive controller's robot; nothing else changes.
  void setRobotId(int robotId) override;
  /// A completed localize mark ends LOCALIZE_ONCE_MODE.
  virtual void handleLocMarkCompleted(bool isCompleted);
  /// The construction robot's commands DRIVE, GO_TO_POINT and
  /// LOCALIZE_TO_POINT enable and disable the modes that need them.
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);
  /// OvQInputCut's inputCut(int,int): a cut of the manager's robot's input
  /// ends the send modes.
  void handleInputCut(int cause, int robotId);

public:
  /// activate() for a mode that the modifier key filter holds on while its
  /// keys are down; isHeldByKeys() answers true until the mode goes off. A
  /// mode that is on already stays as it was switched on.
  virtual void activateWhileHeld(ModeType mode);
  /// Ends the modes armed to send the robot on the next click:
  /// GO_TO_POINT_MODE, LOCALIZE_ONCE_MODE and LOCALIZE_MODE.
  virtual void deactivateSendModes();
  /// Turns the mode on or off with everything that goes with it: the
  /// exclusions, the handlers, DEFAULT_MODE when no other mode is left, the
  /// cursor and the owner of the arrow keys.
  virtual void switchMode(ModeType mode, bool isOn);
  /// Stores the active flag and announces a change; only switchMode()
  /// calls it.
  virtual void setActive(int mode, bool isActive);
  /// The user's enabling (kept only for a supported mode); announces a
  /// change of isEnabled(). An active mode stays active.
  virtual void setEnabled(ModeType mode, bool isEnabled);
  /// The enabling by the robot's commands; announces a change of
  /// isEnabled() and deactivates the mode when it is not enabled.
  virtual void setCommandEnabled(ModeType mode, bool isEnabled);
  /// The cursor of the first active and enabled mode that has one.
  virtual void updateCursor();
  /// Deactivates the modes DEFAULT_MODE to MAP_LOCATIONS_MODE, in that
  /// order, but the two given (ModeType(-1) for none).
  virtual void deactivateOthers(ModeType keep, ModeType keepToo);

signals:
  void enabledChanged(int mode, bool isEnabled);
  void activeChanged(int mode, bool isActive);

protected:
  /// Builds the handlers in the order of the modes' needs; stops after the
  /// wheel zoom handler without keyboard preferences.
  void createHandlers(bool hasCommander);
  void createCursors();
  /// Ids 0 to 10.
  static bool isModeIdValid(int mode);

  static CorvanMapViewModeManager *ourIt;

  int myRobotId;
  QPointer<OvQMapView> myMapView; // not owned

  bool myIsActive[MODE_COUNT];
  bool myIsSupported[MODE_COUNT];
  bool myIsUserEnabled[MODE_COUNT];
  bool myIsCommandEnabled[MODE_COUNT];
  /// Switched on by activateWhileHeld() and on ever since.
  bool myIsHeldByKeys[MODE_COUNT];

  // The handlers, null when not made; none has a Qt parent but the go-to-goal
  // handler, whose parent is the manager.
  std::unique_ptr<OvQMapViewWheelZoomHandler> myWheelZoomHandler;
  std::unique_ptr<OvQMapViewMousePanHandler> myMousePanHandler;
  std::unique_ptr<OvQMapViewMouseZoomHandler> myMouseZoomHandler;
  std::unique_ptr<OvQMapViewMouseGoToHandler> myGoToHandler;
  std::unique_ptr<OvQMapViewMouseLocalizeHandler> myLocalizeHandler;
  std::unique_ptr<OvQMapViewMouseGoToHandler> myRobotControlGoToHandler;
  CorvanMapViewMouseGoToGoalHandler *myGoToGoalHandler = nullptr; // a child
  std::unique_ptr<CorvanMapViewMousePickRobotHandler> myDoubleClickPickRobotHandler;
  std::unique_ptr<CorvanMapViewMousePickRobotHandler> myPickRobotHandler;
  std::unique_ptr<OvQMapViewKeyPanHandler> myKeyPanHandler;
  std::unique_ptr<OvQMapViewKeyZoomHandler> myKeyZoomHandler;
  std::unique_ptr<OvQRobotKeyDriveController> myKeyDriveController;
  std::unique_ptr<CorvanMapViewMousePopupHandler> myPopupHandler;

  // The cursors; null where the bitmap is missing.
  std::unique_ptr<QCursor> myRobotControlCursor;
  std::unique_ptr<QCursor> myGoToCursor;
  std::unique_ptr<QCursor> myLocalizeCursor;
  std::unique_ptr<QCursor> myPickCursor;
  std::unique_ptr<QCursor> myKeyZoomCursor;
  QCursor myDefaultCursor;
};

#endif // CORVANMAPVIEWMODEMANAGER_H
