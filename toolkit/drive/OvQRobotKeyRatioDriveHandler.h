#ifndef OVQROBOTKEYRATIODRIVEHANDLER_H
#define OVQROBOTKEYRATIODRIVEHANDLER_H

#include "OvQRobotKeyDriveHandler.h"

/// Drives a robot whose server offers the ratio drive ("ratioDrive") and
/// that cannot move sideways: the arrow keys give translation and rotation
/// as +-100 percent, at the key throttle ratio of the commander's user
/// preferences. Ctrl+F raises and Ctrl+B lowers that throttle by 5 (within 0
/// to 100) and drives again at once; a held throttle key's repeats step it
/// only while the chord of its press holds (a modifier let go and pressed
/// again waits for a new press, as a drive key does). Any command but the
/// ratio drive lets go of the held keys, with directionKeyReleased for each.
/// GUI thread only.
class OvQRobotKeyRatioDriveHandler : public OvQRobotKeyDriveHandler
{
  Q_OBJECT

public:
  static constexpr int THROTTLE_KEY_COUNT = 2;
  static constexpr int THROTTLE_UP = 0;
  static constexpr int THROTTLE_DOWN = 1;
  /// The throttle step of one throttle key press, in percent.
  static constexpr int THROTTLE_STEP = 5;

  OvQRobotKeyRatioDriveHandler(int robotId, bool isFollowingCurrentRobot);
  ~OvQRobotKeyRatioDriveHandler() override;

  /// The ratio drive is offered and the robot data reports no lateral
  /// motion (no robot data counts as none).
  bool isActive() override;

public slots:
  void handleRobotCommandSent(int commandId) override;
  /// The throttle keys first; any other key as a drive key.
  void doKeyPressed(const QObject *sender, QString text, int state, int key) override;
  /// Ends a throttle key's chord at its release or a modifier's; then as a
  /// drive key.
  void doKeyReleased(const QObject *sender, QString text, int state, int key) override;

public:
  void driveRobot() override;
  /// Four zeros; nothing without a commander.
  void stopRobot() override;

  /// Throttle index (0 up, 1 down), key code, modifier state; other indexes
  /// are ignored (getters give -1).
  virtual void setThrottleKey(int index, int key, int modifiers);
  virtual int getThrottleKey(int index);
  virtual int getThrottleKeyModifiers(int index);

protected:
  /// Whether the robot's data reports that it can move sideways.
  bool hasLateralMotion();
  /// Sends the ratio drive with the held keys and the lateral percent.
  void sendRatioDrive(double lateral);
  /// The drive keys' and the throttle keys'.
  void forgetKeysDown() override;
  /// Forgets which throttle keys went down with their chord here.
  void forgetThrottleKeysDown();

  int myThrottleKeys[THROTTLE_KEY_COUNT];
  int myThrottleKeyModifiers[THROTTLE_KEY_COUNT];
  /// Whether each throttle key was pressed (no automatic repeat) with its
  /// modifiers, and its chord has held since: only then do its repeats step
  /// the throttle.
  bool myAreThrottleKeysDown[THROTTLE_KEY_COUNT];
};

#endif // OVQROBOTKEYRATIODRIVEHANDLER_H
