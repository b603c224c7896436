#ifndef OVQTOOLBARROBOT_H
#define OVQTOOLBARROBOT_H

#include "OvQHasModifiableRobotId.h"
#include "OvQToolBar.h"

#include <QPointer>
#include <QString>

class OvQActionsRobot;
class OvQToolButton;
class OvQToolRobotSay;
class OvQToolRobotThrottle;
class QMainWindow;

/// The tool bar that acts on one robot: four drive buttons that move the
/// robot while they are held and a push-to-talk button that sends the
/// operator's microphone to the robot's speakers while it is held. The
/// application's robot bar derives from it and adds the robot actions, the
/// say tool and the speed tool.
///
///   bar = new MyRobotBar(robotId, robotActions, "ToolBar/Robot", mainWindow, "robot", true);
///   // in MyRobotBar's constructor:
///   addDriveButtons();
///   if (isTalkAvailable())
///     addTalkButton();
///   addSayTool();
///   addThrottleTool();
///   setRobotId(robotId);
///
/// Drive buttons act on press and release, never on click: a press sends a
/// ratio drive (command 8) when the robot's commander offers it, else a
/// velocity drive (command 7) with the key velocities of the robot command
/// preferences; the release sends the matching stop. Each drive button is
/// bound to the drive command, so it is enabled only while the commander
/// enables that command. The stop always goes to the robot that was driven:
/// a robot switch while a button is held stops that robot at once, and the
/// robot switched to never moves until a button is pressed again.
///
/// Talking stops on a robot that is switched away from while the talk
/// button is held and goes on with the new robot when that robot can play
/// the operator's audio.
///
/// A drive or talk button held when its release cannot come (a modal box
/// opens, the bar is hidden or deactivated, the focus leaves the window) is
/// let go as if released: the drive stops and the microphone closes (see
/// OvQHeldButtonWatcher).
///
/// The bar holds no commander or audio pointers between calls: each handler
/// looks the robot's toolkit up by robot id, so that a robot that has gone
/// makes them do nothing but warn. GUI thread only.
class OvQToolBarRobot : public OvQToolBar, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Indexes of the drive buttons, in the order addDriveButtons() adds them.
  enum DriveButton
  {
    FORWARD_BUTTON = 0,
    REVERSE_BUTTON = 1,
    TURN_LEFT_BUTTON = 2,
    TURN_RIGHT_BUTTON = 3,
    DRIVE_BUTTON_COUNT = 4
  };

  /// Builds no button and binds nothing (see the class comment). The robot
  /// actions are not kept: a deriving bar adds them itself; null ones are
  /// reported. With isFollowingCurrentRobot the bar follows the current
  /// robot from the next change on.
  OvQToolBarRobot(int robotId, OvQActionsRobot *robotActions, const QString &settingsGroup,
                  QMainWindow *mainWindow, const char *name = nullptr,
                  bool isFollowingCurrentRobot = false);
  /// Stops a drive still under way.
  ~OvQToolBarRobot() override;

  int robotId() const override;
  /// Adds Forward, Reverse, Turn Left and Turn Right, in this order.
  virtual void addDriveButtons();
  /// Adds the Talk button and follows the robot's talk mode.
  virtual void addTalkButton();
  /// The say tool, added for a robot whose commander offers the say command
  /// (42); null, and nothing added, otherwise. It follows the bar's robot.
  virtual OvQToolRobotSay *addSayTool();
  /// The "Speed" tool, added for a robot whose commander offers the ratio
  /// drive (8); null, and nothing added, otherwise. It follows the bar's
  /// robot.
  virtual OvQToolRobotThrottle *addThrottleTool();
  /// Whether the robot's commander offers a drive command.
  virtual bool isDriveAvailable();
  /// Whether the robot has audio data that can play the operator's audio.
  virtual bool isTalkAvailable();

  /// 8 (ratio drive), 7 (velocity drive) or -1 (the robot cannot be driven).
  int getDriveCommand() const { return myDriveCommand; }
  /// Whether a drive command went out that no stop has followed yet.
  bool isDriving() const { return myIsDriving; }
  /// The drive button of an index; null before it is built.
  OvQToolButton *getDriveButton(int index) const;
  /// The talk button; null before it is built.
  OvQToolButton *getTalkButton() const;
  /// The tools; null before they are added.
  OvQToolRobotSay *getSayTool() const;
  OvQToolRobotThrottle *getThrottleTool() const;

public slots:
  /// Moves the bar to another robot (0 disables the whole bar); see the
  /// class comment for a drive button or the talk button held meanwhile.
  void setRobotId(int robotId) override;
  virtual void handleMoveRobotForward();
  virtual void handleMoveRobotReverse();
  virtual void handleTurnRobotRight();
  virtual void handleTurnRobotLeft();
  /// A drive button was released: the stop for the drive under way.
  virtual void handleCeaseMovingRobot();
  virtual void talkButtonPressed();
  virtual void talkButtonReleased();
  /// The talk button is usable while the robot is not in talk mode.
  virtual void handleTalkModeChanged(bool isTalkMode);
  /// Follows the robot's audio data: no audio data disables the talk
  /// button, listening enables it.
  virtual void updateAudioState();

protected:
  /// A drive button stored at the index, which calls the pressed slot (a
  /// SLOT() text) on press and handleCeaseMovingRobot() on release.
  virtual void addDriveButton(int index, const QString &iconFile, const QString &iconFolder,
                              const QString &textLabel, const QString &toolTip,
                              const char *pressedSlot);
  /// Sends the drive command for a rotation direction (positive turns
  /// left) and a translation direction (positive moves forward).
  virtual void drive(int rotation, int translation);
  /// Chooses the drive command from the robot's commander.
  void updateDriveCommand();
  /// Sends the stop of the drive under way to the robot that was driven and
  /// clears the driving state; false when that robot has no commander.
  bool stopDriving();

  int myRobotId;
  int myDriveCommand;
  // The buttons are children of the bar.
  QPointer<OvQToolButton> myDriveButtons[DRIVE_BUTTON_COUNT];
  QPointer<OvQToolButton> myTalkButton;
  // The tools are children of the bar.
  QPointer<OvQToolRobotSay> mySayTool;
  QPointer<OvQToolRobotThrottle> myThrottleTool;
  bool myIsDriving;
  // The robot and the command of the drive under way, for its stop.
  int myDrivenRobotId;
  int myDrivenCommand;
};

#endif // OVQTOOLBARROBOT_H
