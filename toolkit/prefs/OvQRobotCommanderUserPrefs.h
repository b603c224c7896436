#ifndef OVQROBOTCOMMANDERUSERPREFS_H
#define OVQROBOTCOMMANDERUSERPREFS_H

#include "OvQRobotCommands.h"
#include "OvQUserPrefs.h"

/// How the operator drives a robot from the keyboard and which commands ask
/// for confirmation before they are sent (group "/RobotCmdPrefs").
///
/// Holds the forward, reverse and turning velocities of the arrow keys, the
/// throttle ratio used when a robot is driven by ratio, the interval at which
/// key-drive commands are sent, and one confirmation flag per command id.
/// Only the flags of commands whose confirmation may be changed are stored
/// (under "/ConfirmCmds"); a command that asks by default but may not be
/// changed always asks. The program shares one object, reached through
/// OvQRobotCommander::getUserPrefs(). GUI thread only.
class OvQRobotCommanderUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  static constexpr int DEFAULT_FORWARD_KEY_VELOCITY = 500;
  static constexpr int DEFAULT_REVERSE_KEY_VELOCITY = 200;
  static constexpr int DEFAULT_TURN_KEY_VELOCITY = 50;
  static constexpr int DEFAULT_KEY_THROTTLE_RATIO = 50;
  static constexpr int DEFAULT_KEY_DRIVE_SEND_INTERVAL = 100;

  explicit OvQRobotCommanderUserPrefs(bool readNow, QObject *parent = nullptr,
                                      const char *name = nullptr);
  ~OvQRobotCommanderUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  /// Millimetres a second.
  virtual int getForwardKeyVelocity() const;
  virtual int getReverseKeyVelocity() const;
  virtual int getTurnKeyVelocity() const;
  /// Percent, from OvQRobotCommands::MIN_THROTTLE_RATIO to MAX_THROTTLE_RATIO.
  virtual int getKeyThrottleRatio() const;
  /// Milliseconds.
  virtual int getKeyDriveSendInterval() const;
  /// Whether the command asks before it is sent; false for an id outside
  /// 0 to 44.
  virtual bool isConfirmCommand(int commandId) const;
  /// Changes the flag of a command whose confirmation may be changed;
  /// answers whether it may be, whether or not the flag changed.
  virtual bool setConfirmCommand(int commandId, bool isConfirm);

  /// The key of the command's flag below "/ConfirmCmds"; null for an id
  /// without one.
  static QString commandKey(int commandId);
  static bool isConfirmCommandByDefault(int commandId);
  /// Asks by default and is neither SHUTDOWN nor STOP_ALL_ROBOTS.
  static bool isConfirmCommandChangeable(int commandId);

public slots:
  /// Every flag back to its command's default; one prefsChanged() when any
  /// flag changed.
  virtual void resetAllConfirmCommands();
  /// A negative velocity is refused with an assertion warning.
  virtual void setForwardKeyVelocity(int vel);
  virtual void setReverseKeyVelocity(int vel);
  virtual void setTurnKeyVelocity(int vel);
  /// A ratio outside 0 to 100 is refused with an assertion warning.
  virtual void setKeyThrottleRatio(int r);
  virtual void setKeyDriveSendInterval(int msecs);

private:
  bool setVelocity(int &field, int vel);

  int myForwardKeyVelocity;
  int myReverseKeyVelocity;
  int myTurnKeyVelocity;
  int myKeyThrottleRatio;
  int myKeyDriveSendInterval;
  bool myIsConfirmCommand[OvQRobotCommands::COMMAND_COUNT];
};

#endif // OVQROBOTCOMMANDERUSERPREFS_H
