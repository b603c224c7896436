#ifndef OVQROBOTKEYDRIVECONTROLLER_H
#define OVQROBOTKEYDRIVECONTROLLER_H

#include "OvQRobotKeyDriveHandler.h"

#include <vector>

/// Owns one key drive handler of each kind and hands every key and focus
/// event to the one that suits the robot (its current handler): a robot whose
/// server offers the plain drive gets the plain handler, one that offers the
/// ratio drive the ratio handler, or the lateral-ratio handler when it moves
/// sideways. With neither drive request there is no current handler and
/// every key is ignored.
///
///   OvQRobotKeyDriveController *controller = new OvQRobotKeyDriveController(0, true, true);
///   connect(bar, SIGNAL(keyPressed(const QString&,int,int)),
///           controller, SLOT(handleKeyPressed(const QString&,int,int)));
///   // keyReleased and focusChanged(bool) likewise; the bar follows
///   // directionKeyPressed(int) and directionKeyReleased(int)
///
/// The controller re-emits its current handler's direction signals. Its own
/// key tables are not used. When the robot changes while keys are held, the
/// robot that was driven is stopped before another handler or robot takes
/// over. The handlers are owned. GUI thread only.
class OvQRobotKeyDriveController : public OvQRobotKeyDriveHandler
{
  Q_OBJECT

public:
  /// With createHandlers: a lateral-ratio, a ratio and a plain handler for
  /// the robot id, in that order. Not following, it then moves to the robot
  /// id; following, it waits for the first change of the current robot.
  OvQRobotKeyDriveController(int robotId, bool isCreatingHandlers, bool isFollowingCurrentRobot);
  ~OvQRobotKeyDriveController() override;

  // Forwarded to the current handler; without one they do nothing (getters
  // give -1, the mask 0).
  void releaseKeys() override;
  int robotId() const override;
  void setKey(int direction, int key, int modifiers) override;
  int getKey(int direction) override;
  int getKeyModifiers(int direction) override;
  void setModifierMask(int mask) override;
  int getModifierMask() override;
  void keyPressed(const QObject *sender, const QString &text, int state, int key) override;
  void keyReleased(const QObject *sender, const QString &text, int state, int key) override;
  void focusChanged(const QObject *sender, bool hasFocus) override;
  /// Whether there is a current handler.
  bool isActive() override;

  /// Appends a handler and takes it over; a null one is refused with an
  /// assertion warning.
  virtual void addHandler(OvQRobotKeyDriveHandler *handler);
  /// The current handler, or null.
  OvQRobotKeyDriveHandler *getCurrentHandler() const;

public slots:
  void handleRobotCommandSent(int commandId) override;
  /// Moves every handler to the robot and chooses the current handler.
  void setRobotId(int robotId) override;
  void handleKeyPressed(const QString &text, int state, int key) override;
  void handleKeyReleased(const QString &text, int state, int key) override;
  /// Gaining the focus with a current handler also makes the robot the owner
  /// of the arrow keys (mode 1), when there is an arrow-key router, without
  /// moving the focus.
  void handleFocusChanged(bool hasFocus) override;

public:
  /// Every handler's six drive keys get the modifier state; the key codes
  /// and throttle keys stay.
  virtual void setKeyModifiers(int modifiers);

private:
  std::vector<OvQRobotKeyDriveHandler *> myHandlers;
  OvQRobotKeyDriveHandler *myCurrentHandler;
};

#endif // OVQROBOTKEYDRIVECONTROLLER_H
