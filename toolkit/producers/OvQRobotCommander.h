#ifndef OVQROBOTCOMMANDER_H
#define OVQROBOTCOMMANDER_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class OvQRobotCommanderUserPrefs;

/// Turns command ids into requests to one robot.
///
/// Widgets and actions ask a robot's commander which commands the robot
/// offers (isCommandAvailable) and may be used in its current mode
/// (isCommandEnabled), and send them. The base offers nothing and sends
/// nothing: the networked commander answers from the server's data list and
/// writes the requests. Every commander carries the custom commands its
/// robot announces, each with a description and whether it needs a
/// parameter.
///
/// Lives on the GUI thread; the toolkit that made it releases it with
/// destroy().
class OvQRobotCommander : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Command ids run from 0 to COMMAND_COUNT - 1.
  static constexpr int COMMAND_COUNT = 45;

  /// The commander of the robot's toolkit; null when the robot has no
  /// toolkit.
  static OvQRobotCommander *getIt(int robotId);
  /// The one commander preferences object of the program, shared by every
  /// robot's commander; made on first use, when it is read at once and saved
  /// when the application quits if readNow is set. Never deleted.
  static OvQRobotCommanderUserPrefs *getUserPrefs(bool readNow);

  explicit OvQRobotCommander(int robotId);
  ~OvQRobotCommander() override;

  int robotId() const override;

  /// Whether the robot's server offers the command.
  virtual bool isCommandAvailable(int commandId);
  /// False for a command that is not available; else true in the base.
  virtual bool isCommandEnabled(int commandId);
  virtual bool isCameraCommandAvailable(int commandId, const QString &cameraName);

  /// Each answers whether the command was sent; the base sends nothing.
  virtual bool sendCommand(int commandId);
  virtual bool sendCommand(int commandId, int value);
  virtual bool sendCommand(int commandId, const QString &text);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName, int value);

  /// Names of the custom commands, in the order added.
  virtual QStringList customCommands();
  /// Whether the name is a custom command of this commander.
  virtual bool isCommandValid(const QString &name);
  virtual bool isParamRequired(const QString &name);
  /// Empty for a name that is not a custom command.
  virtual QString commandDescription(const QString &name);
  /// Adds a custom command; a name already there is logged and left as it
  /// is.
  virtual void addCustomCommand(const QString &name, const QString &description,
                                bool isParamRequired);

  void destroy() override;

signals:
  void commandComplete(int commandId, bool isSuccess);
  void commandEnabledChanged(int robotId, int commandId, bool isEnabled);

private:
  struct CustomCommand
  {
    QString name;
    QString description;
    bool isParamRequired;
  };
  const CustomCommand *findCustomCommand(const QString &name) const;

  const int myRobotId;
  std::vector<CustomCommand> myCustomCommands;
};

#endif // OVQROBOTCOMMANDER_H
