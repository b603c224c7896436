#ifndef OVQROBOTCOMMANDER_H
#define OVQROBOTCOMMANDER_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"
#include "OvQRobotCommands.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>

class OvQRobotCommanderUserPrefs;
class QEvent;
class QVariant;

/// Turns command ids into requests to one robot.
///
/// Every menu, tool bar, key handler, map handler and dialog asks a robot to
/// do something through its commander: it tests isCommandAvailable() (the
/// robot's server offers the command) and isCommandEnabled() (the server's
/// current mode allows it), then calls the sendCommand() form that carries
/// the command's arguments. The commander does not check availability or the
/// enabled state itself. The base offers nothing and sends nothing: the
/// networked commander answers from the server's data list and writes the
/// requests. Every commander carries the custom commands its robot's server
/// announces (a name, a description and whether a text parameter is
/// required), which are sent by name.
///
/// May be called from any thread. Signals are never emitted by the calling
/// thread: each is posted to the commander as an emit-signal event and
/// emitted on the GUI thread, in the order posted. The custom commands and
/// everything a subclass keeps are guarded by one recursive mutex (lock(),
/// unlock()). The robot's toolkit owns the commander and ends it with
/// destroy().
class OvQRobotCommander : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Command ids run from 0 to COMMAND_COUNT - 1 (see OvQRobotCommands).
  static constexpr int COMMAND_COUNT = OvQRobotCommands::COMMAND_COUNT;
  /// The id robotCommandSent() reports for a custom command sent by name.
  static constexpr int CUSTOM_COMMAND_ID = 100;

  /// Signal ids of the emit-signal events the commander posts to itself and
  /// handles in customEvent().
  static constexpr int EMIT_COMMAND_ENABLED_CHANGED = 79518;
  static constexpr int EMIT_ROBOT_COMMAND_SENT = 79519;
  static constexpr int EMIT_CAMERA_COMMAND_SENT = 79520;
  static constexpr int EMIT_COMMAND_COMPLETE = 79521;
  static constexpr int EMIT_DESTROY = 79522;

  /// The upper-case name of a command id, for log lines; "<unknown>" for the
  /// ids without a name, negative ids and ids above 43.
  static QString commandName(int commandId);
  /// The commander of the robot's toolkit; null when no toolkit is registered
  /// for the id. Callers must handle null.
  static OvQRobotCommander *getIt(int robotId);
  /// The one commander preferences object of the program, shared by every
  /// robot's commander; made on the first call (read at once when readNow is
  /// set), later calls return it whatever they pass. Never deleted.
  static OvQRobotCommanderUserPrefs *getUserPrefs(bool readNow);

  /// Made with no parent; the last command sent starts at -1.
  explicit OvQRobotCommander(int robotId);
  ~OvQRobotCommander() override;

  OvQRobotCommander(const OvQRobotCommander &) = delete;
  OvQRobotCommander &operator=(const OvQRobotCommander &) = delete;

  int robotId() const override;
  /// Cuts every receiver off on the GUI thread (they see destroyed() first)
  /// and deletes the commander later there. A subclass first releases what
  /// it registered elsewhere, then calls this.
  void destroy() override;

  /// Whether the robot's server offers the command. False in the base.
  virtual bool isCommandAvailable(int commandId);
  /// Whether the server's current mode allows the command. In the base, the
  /// command's availability.
  virtual bool isCommandEnabled(int commandId);
  /// Whether the camera's server offers the camera command. False in the
  /// base.
  virtual bool isCameraCommandAvailable(int commandId, const QString &cameraName);

  /// The forms of sending a command by id, one per kind of arguments; each
  /// answers whether the command was sent. Callers pass texts as QString: a
  /// bare string literal would choose the bool form. The base sends nothing
  /// and answers false.
  virtual bool sendCommand(int commandId);
  virtual bool sendCommand(int commandId, const QString &text);
  virtual bool sendCommand(int commandId, const QString &text, const QString &text2);
  virtual bool sendCommand(int commandId, const QString &text, const QString &text2, int value);
  virtual bool sendCommand(int commandId, const QString &text, const QString &text2, int value,
                           int value2);
  virtual bool sendCommand(int commandId, const QString &text, int value);
  virtual bool sendCommand(int commandId, bool value);
  virtual bool sendCommand(int commandId, int value, int value2);
  virtual bool sendCommand(int commandId, int value, int value2, int value3);
  virtual bool sendCommand(int commandId, double value, double value2, double value3,
                           double value4);

  /// Camera commands, sent to the named camera. The second form takes
  /// ownership of x and y (either may be null). The base sends nothing and
  /// answers false.
  virtual bool sendCameraCommand(int commandId, const QString &cameraName);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName, const QString &mode,
                                 QVariant *x, QVariant *y);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName, double pan,
                                 double tilt, double zoom);

  /// A custom command sent by name, without and with its text parameter. The
  /// base sends nothing and answers false.
  virtual bool sendCommand(const QString &customName);
  virtual bool sendCommand(const QString &customName, const QString &param);

  /// Names of the custom commands, in the order first added.
  virtual QStringList customCommands();
  virtual int customCommandCount();
  /// Whether the name is a custom command of this commander (exact,
  /// case-sensitive); false for an empty name.
  virtual bool isCommandValid(const QString &name);
  /// The custom command's parameter flag; false for an empty name, and false
  /// with an assertion warning for a name that is not a custom command.
  virtual bool isParamRequired(const QString &name);
  /// The custom command's description; empty for an empty name, and empty
  /// with an assertion warning for a name that is not a custom command.
  virtual QString commandDescription(const QString &name);
  /// True for the robot commands, ids 0 to 36.
  virtual bool isRobotCommand(int commandId);
  /// The id last passed to setLastCommandSent(); -1 before any.
  virtual int lastCommandSent();

  /// Have commandEnabledChanged(), robotCommandSent() or cameraCommandSent()
  /// emitted on the GUI thread; callable from any thread.
  virtual void postCommandEnabledChanged(int commandId, bool isEnabled);
  virtual void postRobotCommandSent(int commandId);
  virtual void postCameraCommandSent(int commandId, const QString &cameraName);
  /// Stores the id and then posts robotCommandSent() with it.
  virtual void setLastCommandSent(int commandId);
  /// Adds a custom command; false for an empty name, and false (logged,
  /// the first description and flag kept) for a name already added.
  virtual bool addCustomCommand(const QString &name, const QString &description,
                                bool isParamRequired);

  /// Take and release the commander's recursive mutex; the text names the
  /// caller for debugging and may be null.
  virtual void lock(const char *caller = nullptr);
  virtual void unlock(const char *caller = nullptr);

  /// Kept for existing callers: not part of the command table, never sent by
  /// any commander of the program; false in the base.
  virtual bool sendCommand(int commandId, int value);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName, int value);

signals:
  /// The command's enabled state changed on the robot's server.
  void commandEnabledChanged(int robotId, int commandId, bool isEnabled);
  /// A command was handed to the server (CUSTOM_COMMAND_ID for a custom one).
  void robotCommandSent(int commandId);
  /// A camera command was handed to the server for that camera.
  void cameraCommandSent(int commandId, const QString &cameraName);
  /// The server answered a command that reports its completion.
  void commandComplete(int commandId, bool isSuccess);

protected:
  /// Emits the signals of the emit-signal events posted above (and the
  /// networked commander's commandComplete()); other events go to QObject.
  void customEvent(QEvent *event) override;
  /// Posts an emit-signal event to this commander; ownership passes to Qt.
  void postEmitSignalEvent(QEvent *event);

  const int myRobotId;
  QRecursiveMutex myMutex;

private:
  struct Impl;
  std::unique_ptr<Impl> myImpl;
};

#endif // OVQROBOTCOMMANDER_H
