#ifndef OVQTOOLBARROBOTDRIVE_H
#define OVQTOOLBARROBOTDRIVE_H

#include "OvQHasModifiableRobotId.h"
#include "OvQPaletteToolBar.h"

#include <QPointer>
#include <QString>

class OvQActionsRobot;
class OvQHBox;
class OvQRectButton;
class OvQRobotKeyDriveController;
class OvQRobotToolkit;
class OvQTriangleButtonBox;
class QAbstractButton;
class QGridLayout;
class QMainWindow;
class QTimer;

/// The "Drive Robot" palette: press-and-hold buttons that drive one robot,
/// four triangle arrows (forward, reverse, turn left, turn right) and, for a
/// robot that offers the ratio drive and moves sideways, a row of two
/// lateral buttons below them.
///
/// A press sends the robot's drive command (8 "RATIO_DRIVE" when offered,
/// else 7 "DRIVE") at once and again at every key drive send interval of the
/// commander preferences while the button is held; the release sends one
/// stop. The velocities and the throttle are read from the preferences at
/// every send. The palette also owns the arrow-key drive controller: while
/// it has the keyboard focus the arrow keys and 'A'/'D' drive the robot
/// through the controller, and the palette only shows the button of each
/// held key pressed.
///
/// When the robot changes while a button is held, the robot that was driven
/// gets its stop, the repeat ends and the button is let go: a held button
/// never moves the next robot, and its later release sends nothing. The
/// same happens when the robot's toolkit announces its shutdown (the program
/// quits, the main window closes, the robot is let go): the stop goes out
/// before the connection closes.
///
/// A hold also ends when its mouse release cannot come: a modal box that
/// opens while a button is held, a deactivated or hidden palette or the
/// focus leaving the window count as the release and send the stop (see
/// OvQHeldButtonWatcher). A stop sent to the robot by anything else (the
/// stop action, Esc, stop all) ends the repeat before its next command: the
/// held button is let go, and its later release sends nothing.
///
/// The button box, the lateral row, the key drive controller and the repeat
/// timer are children of the palette. GUI thread only.
class OvQToolBarRobotDrive : public OvQPaletteToolBar, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Key directions of the key drive controller, each mirrored on a button.
  enum KeyDirection
  {
    KEY_FORWARD = 0,
    KEY_REVERSE = 1,
    KEY_TURN_RIGHT = 2,
    KEY_TURN_LEFT = 3,
    KEY_LATERAL_RIGHT = 4,
    KEY_LATERAL_LEFT = 5
  };
  /// Indexes of the arrows in the button box.
  enum ArrowIndex
  {
    FORWARD_BUTTON = 0,
    REVERSE_BUTTON = 1,
    TURN_LEFT_BUTTON = 2,
    TURN_RIGHT_BUTTON = 3
  };
  /// The two drive commands of the commander's table; NO_DRIVE_COMMAND when
  /// the robot offers neither.
  static constexpr int NO_DRIVE_COMMAND = -1;

  /// The robot action set must not be null (it is not kept). Binds no
  /// button yet: that happens at the first setRobotId(). Following the
  /// current robot, the palette is told every change of it.
  OvQToolBarRobotDrive(int robotId, OvQActionsRobot *robotActions, const QString &settingsGroup,
                       QMainWindow *mainWindow, const char *name = nullptr,
                       bool isFollowingCurrentRobot = true);
  ~OvQToolBarRobotDrive() override;

  /// The button box.
  QWidget *getFocusWidget() override;
  /// The four arrows and the two lateral buttons, shown or not; none of
  /// them is an entry of the tool bar.
  int getButtonCount() override;

  int robotId() const override;
  /// Whether the robot offers a drive command.
  virtual bool hasDriveCommand();
  /// 7, 8, or NO_DRIVE_COMMAND.
  int getDriveCommand() const { return myDriveCommand; }
  /// Whether a drive command was sent since the last stop.
  bool isMoving() const { return myIsMoving; }

  OvQTriangleButtonBox *getButtonBox() const { return myButtonBox; }
  /// The row of the lateral buttons, shown only for a robot that moves
  /// sideways; null when it could not be placed.
  QWidget *getLateralBox() const;
  OvQRectButton *getLateralLeftButton() const { return myLateralLeftButton; }
  OvQRectButton *getLateralRightButton() const { return myLateralRightButton; }
  OvQRobotKeyDriveController *getKeyDriveController() const { return myKeyDriveController; }
  /// Null until the first press.
  QTimer *getRepeatTimer() const { return myRepeatTimer; }

  /// Sends one drive command for a direction (rotation, translation,
  /// lateral, each -1, 0 or +1): nothing without a commander or its
  /// preferences.
  virtual void sendDriveCommand(int rotation, int translation, int lateral);

public slots:
  /// Stops a motion of the robot driven so far, then binds every button to
  /// the robot's drive command; the palette is enabled for a robot other
  /// than 0.
  void setRobotId(int robotId) override;
  // Connected to the buttons' pressed() signals.
  virtual void handleMoveRobotForward();
  virtual void handleMoveRobotReverse();
  virtual void handleTurnRobotRight();
  virtual void handleTurnRobotLeft();
  virtual void handleLateralRobotRight();
  virtual void handleLateralRobotLeft();
  /// Connected to every button's released(): ends the repeat and sends one
  /// stop when a command was sent since the last one.
  virtual void handleCeaseMovingRobot();
  /// Shows the button of the key direction pressed or released; sends
  /// nothing (the key drive controller drives for the keys).
  void handleDirectionKeyPressed(int direction);
  void handleDirectionKeyReleased(int direction);
  /// The repeat: the direction last started, again; instead, when the
  /// robot's last command since the press is a stop, the end of the hold.
  void handleTimeout();

protected slots:
  /// The robot's toolkit is shutting down: the robot gets its stop now,
  /// while its connection is still open.
  void handleRobotAboutToShutdown();

protected:
  /// Chooses the drive command for the robot and shows the lateral row
  /// only for a robot that offers the ratio drive and moves sideways.
  void updateDriveCommand();
  void startMoving(int rotation, int translation, int lateral);
  /// Sends the stop of the drive command to the robot; false without a
  /// commander.
  static bool sendStop(int robotId, int driveCommand);
  /// Stops a motion under way, ends the repeat and lets go of a held button
  /// without a second stop: before the robot changes or goes.
  void stopBeforeRobotChange();
  /// Follows the shutdown announcement of the robot's toolkit (none for
  /// robot 0 or a robot without a toolkit).
  void followToolkit();
  /// Whether a stop went to the robot after the palette's last command.
  bool isStoppedSinceLastDrive();
  /// Ends the repeat after a stop sent by another control: the held button
  /// is let go without a second stop.
  void endHoldAfterStop();
  OvQRectButton *makeLateralButton(OvQHBox *lateralBox, const QString &iconFile,
                                   const QString &toolTip, const char *pressSlot);
  QAbstractButton *getKeyDirectionButton(int direction) const;
  void showKeyDirection(int direction, bool isPressed);

  int myRobotId;
  int myDriveCommand;
  OvQTriangleButtonBox *myButtonBox;
  OvQHBox *myLateralBox;
  OvQRectButton *myLateralLeftButton;
  OvQRectButton *myLateralRightButton;
  bool myIsMoving;
  OvQRobotKeyDriveController *myKeyDriveController;
  /// The button box's own layout; not owned.
  QGridLayout *myGridLayout;
  int myRotation;
  int myTranslation;
  int myLateral;
  QTimer *myRepeatTimer;
  /// Whether a drive command of the palette reached the commander since
  /// the last press.
  bool myIsDriveSent;
  /// The toolkit whose shutdown announcement reaches the palette.
  QPointer<OvQRobotToolkit> myToolkit;
};

#endif // OVQTOOLBARROBOTDRIVE_H
