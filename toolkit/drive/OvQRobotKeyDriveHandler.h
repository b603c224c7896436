#ifndef OVQROBOTKEYDRIVEHANDLER_H
#define OVQROBOTKEYDRIVEHANDLER_H

#include "OvQHasModifiableRobotId.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class OvQRobotCommander;
class OvQRobotToolkit;
class QTimer;

/// Drives one robot with the arrow keys through its commander's plain drive
/// command ("driveJoystick"): Up forward, Down reverse, Right and Left turn,
/// summed over the keys held, at the velocities of the commander's user
/// preferences. The last release stops the robot, and so do a loss of focus
/// and releaseKeys(); any other command sent to the robot ends the key drive.
///
///   OvQRobotKeyDriveHandler handler(robotId, false);
///   connect(widget, SIGNAL(keyPressed(const QString&,int,int)),
///           &handler, SLOT(handleKeyPressed(const QString&,int,int)));
///   // ... keyReleased and focusChanged(bool) likewise
///
/// Keys come as (text, state, key) with the stored key codes and modifier
/// bits of OvQInputCodes; a drive key matches by its code and by the state
/// masked with getModifierMask(). A widget that re-emits its key events
/// (OvQSystemEventFunctorImpl) tells held-key repeats apart: a repeated
/// press drives again at most once per key-drive send interval, a repeated
/// release is ignored; the interval is measured on the monotonic clock, so
/// that no change of the time of day can stall or hasten a held key. Six
/// directions are indexed 0 forward, 1 reverse, 2 turn right, 3 turn left,
/// 4 lateral right, 5 lateral left; a key code of -1 marks a direction
/// without a key.
///
/// While a key the handler saw go down is held, the drive is sent again
/// every send interval by the handler's own timer, whatever the keyboard
/// repeats: a keyboard repeats only the key pressed last, and only after its
/// delay. A key whose drive another command ended (a stop) is driven again
/// by its next accepted repeat, not by the timer.
///
/// A key drives only while its whole chord is held: a modifier pressed or
/// let go while a drive key stays down (Control let go of Control+Up) ends
/// that direction at the modifier's own press or release, and a press of the
/// key with other modifiers than its own ends it too; the send interval
/// paces the drives of a held key, never such an end. The key then drives
/// nothing until it is pressed anew with its modifiers.
///
/// A repeated press drives only a key whose own press the handler saw, for
/// its robot, while it had the keys: a key that went down in another widget,
/// or before a change of robot or a loss of focus, starts nothing by its
/// repeats until it is pressed anew. When the handler moves to another robot
/// while keys are held, the robot it drove is stopped first and the keys are
/// let go, so that nothing held for one robot ever moves another. A robot
/// whose toolkit begins to shut down while a key drives it gets its stop
/// before its connection closes. GUI thread only.
class OvQRobotKeyDriveHandler : public QObject, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  static constexpr int DIRECTION_COUNT = 6;
  static constexpr int FORWARD = 0;
  static constexpr int REVERSE = 1;
  static constexpr int TURN_RIGHT = 2;
  static constexpr int TURN_LEFT = 3;
  static constexpr int LATERAL_RIGHT = 4;
  static constexpr int LATERAL_LEFT = 5;
  static constexpr int NO_KEY = -1;

  /// Sets the robot id (connecting its commander) and, when following,
  /// registers with the environment to follow the current robot.
  OvQRobotKeyDriveHandler(int robotId, bool isFollowingCurrentRobot);
  ~OvQRobotKeyDriveHandler() override;

  OvQRobotKeyDriveHandler(const OvQRobotKeyDriveHandler &) = delete;
  OvQRobotKeyDriveHandler &operator=(const OvQRobotKeyDriveHandler &) = delete;

  /// When active with a key held: lets go of every key (directionKeyReleased
  /// for each) and stops the robot.
  virtual void releaseKeys();
  int robotId() const override;
  /// Direction index, key code, modifier state; indexes outside 0 to 5 are
  /// ignored (getters give -1).
  virtual void setKey(int direction, int key, int modifiers);
  virtual int getKey(int direction);
  virtual int getKeyModifiers(int direction);
  virtual void setModifierMask(int mask);
  virtual int getModifierMask();
  virtual void keyPressed(const QObject *sender, const QString &text, int state, int key);
  virtual void keyReleased(const QObject *sender, const QString &text, int state, int key);
  virtual void focusChanged(const QObject *sender, bool hasFocus);
  /// Whether this handler suits the robot: a commander that offers the
  /// plain drive command and not the ratio drive command.
  virtual bool isActive();

public slots:
  /// Any command but the plain drive lets go of the held keys, with
  /// directionKeyReleased for each.
  virtual void handleRobotCommandSent(int commandId);
  void setRobotId(int robotId) override;
  virtual void handleKeyPressed(const QString &text, int state, int key);
  virtual void handleKeyReleased(const QString &text, int state, int key);
  virtual void handleFocusChanged(bool hasFocus);
  virtual void doKeyPressed(const QObject *sender, QString text, int state, int key);
  virtual void doKeyReleased(const QObject *sender, QString text, int state, int key);
  /// The robot's toolkit is about to shut down: a key still held stops it.
  void handleRobotAboutToShutdown();
  /// The send interval has gone by since the last drive with a key still
  /// held: the drive again.
  void handleResendTimeout();

public:
  /// Whether any key is held; with clear, each held key is let go in index
  /// order with directionKeyReleased.
  virtual bool isAnyKeyPressed(bool clear);
  /// The first direction whose key is the key and, unless modifiers are
  /// ignored, whose modifier state is the state masked; -1 for none.
  virtual int findKey(int key, int state, bool isIgnoringModifiers);
  virtual void driveRobot();
  virtual void stopRobot();
  /// Event type QEvent::KeyPress or QEvent::KeyRelease (6, 7).
  virtual bool isKeyEventAccepted(int eventType, const QObject *sender, const QString &text, int state,
                                  int key);

  /// Lets go of the held keys because the robot is about to change: an
  /// active handler stops the robot it drove (releaseKeys); one that no
  /// longer suits its robot only lets go.
  void releaseKeysBeforeRobotChange();

signals:
  void directionKeyPressed(int direction);
  void directionKeyReleased(int direction);

protected:
  /// Notes the present as the time of the last drive or stop, and has the
  /// drive sent again one send interval later while a key is held.
  void markSendTime();
  /// The preferences' key drive send interval; 0 without a commander or
  /// preferences.
  int sendInterval();
  /// Whether the sender reports its last key event as an automatic repeat:
  /// a widget that re-emits its keys (OvQSystemEventFunctorImpl) or a
  /// repeat watcher (OvQKeyRepeats).
  static bool isAutoRepeatFrom(const QObject *sender);
  /// Forgets which keys went down here: their repeats start nothing.
  virtual void forgetKeysDown();
  /// The modifiers held changed to these (a modifier key went down or came
  /// up): every key whose own modifiers they no longer are ends its
  /// direction, as its release would, and drives nothing more until it is
  /// pressed anew.
  void endChangedChords(int modifiers);
  /// After directions ended: the drive of the keys still held, or the stop.
  void driveOrStopAfterRelease();

  int myRobotId;
  int myModifierMask;
  int myKeys[DIRECTION_COUNT];
  int myKeyModifiers[DIRECTION_COUNT];
  bool myAreKeysPressed[DIRECTION_COUNT];
  /// Whether each direction's key was pressed (no automatic repeat) while
  /// the handler had the keys, for its robot, and has not come up since.
  bool myAreKeysDown[DIRECTION_COUNT];
  /// Milliseconds of the monotonic clock (OvTime); meaningful once
  /// myHasSent is set.
  qint64 myLastSendTime;
  bool myHasSent;
  /// The commander whose robotCommandSent(int) reaches this handler.
  QPointer<OvQRobotCommander> myCommander;
  /// The toolkit whose aboutToShutdown(int) reaches this handler.
  QPointer<OvQRobotToolkit> myToolkit;
  /// Child; sends the drive again while a key is held.
  QTimer *myResendTimer;
};

#endif // OVQROBOTKEYDRIVEHANDLER_H
