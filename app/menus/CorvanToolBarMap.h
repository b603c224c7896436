#ifndef CORVANTOOLBARMAP_H
#define CORVANTOOLBARMAP_H

#include "OvQHasModifiableRobotId.h"
#include "OvQToolBarMap.h"

#include <QPointer>
#include <QString>

class CorvanActionsRobotTools;
class OvQActionsMap;
class OvQToolButton;
class QMainWindow;

/// The main window's "Map Tools" bar (settings group "ToolBar/Map"): send
/// the robot to a point, pick the current robot with the mouse (only with
/// several robots or a central server), centre on the robot and fit, zoom,
/// show or hide the pan palette, the grid and the robot's data layers.
///
///   auto *mapBar = new CorvanToolBarMap(robotId, mapActions, toolActions, mainWindow);
///   connect(panPalette, SIGNAL(visibilityChanged(bool)), mapBar->panButton(), SLOT(setChecked(bool)));
///
/// The entries are chosen once, here, from what the constructor's robot
/// offers. The send-robot and pick-robot buttons switch the map view's
/// GO_TO_POINT_MODE and PICK_ROBOT_MODE through the mode manager and mirror
/// those modes, whoever switches them; "Center on &Robot" mirrors
/// TRACK_ROBOT_MODE. The send-robot button is bound to GO_TO_POINT of the
/// current robot, and goes off (ending the mode) when the server disables
/// the command while it is on. The pan button's toggled(bool) goes to the
/// main window's handlePanToggled(bool), which shows the pan palette; while
/// the view tracks the robot the pan button is disabled unless it is on.
///
/// The bar follows the current robot. The buttons are children of the bar;
/// the action sets are not owned. GUI thread only.
class CorvanToolBarMap : public OvQToolBarMap, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Docked in the main window. Null map actions are reported and leave the
  /// bar empty; the tool actions may be null.
  CorvanToolBarMap(int robotId, OvQActionsMap *mapActions, CorvanActionsRobotTools *toolActions,
                   QMainWindow *mainWindow, const char *name = nullptr);
  ~CorvanToolBarMap() override;

  int robotId() const override;
  /// The toggle that shows the pan palette; null when the bar has none.
  virtual OvQToolButton *panButton();

  /// The send-robot and pick-robot toggles; null when not added.
  OvQToolButton *sendRobotButton() const { return mySendRobotButton; }
  OvQToolButton *pickRobotButton() const { return myPickRobotButton; }
  /// Whether the map view followed the robot at the last tracking change.
  bool isTrackingRobot() const { return myIsTracking; }

public slots:
  /// The send-robot button's state (not the argument) activates or ends
  /// GO_TO_POINT_MODE and sets its tool tip.
  virtual void handleSendRobotToPoint(bool isOn);
  /// Activates or ends PICK_ROBOT_MODE and sets the pick button's tool tip.
  virtual void handleSelectRobot(bool isOn);
  /// The pan button's tool tip, and its enabled state once it is off.
  virtual void handlePanButtonToggled(bool isOn);
  /// The mode manager's activeChanged(int,bool): the buttons and "Center on
  /// &Robot" follow their modes.
  virtual void handleActiveChanged(int mode, bool isActive);
  /// Stores the id and binds the send-robot button to its GO_TO_POINT.
  void setRobotId(int robotId) override;
  /// The send-robot button's enabledChanged(bool): a disabled GO_TO_POINT
  /// turns the button off.
  virtual void handleSendRobotEnabledChanged(bool isEnabled);
  /// The base's handling, then the pan button follows the tracking.
  void handleTrackingRobotChanged() override;

protected:
  int myRobotId;
  QPointer<CorvanActionsRobotTools> myToolActionsPtr;
  // Children of the bar.
  QPointer<OvQToolButton> mySendRobotButton;
  QPointer<OvQToolButton> myPickRobotButton;
  QPointer<OvQToolButton> myPanButton;
  /// The map view follows the robot.
  bool myIsTracking;
  /// Set while the bar switches its own buttons to follow the modes.
  bool myIsIgnoring;
};

#endif // CORVANTOOLBARMAP_H
