#ifndef OVQACTIONSROBOTTOOLS_H
#define OVQACTIONSROBOTTOOLS_H

#include "OvQActionSet.h"
#include "OvQHasModifiableRobotId.h"

#include <QString>

#include <memory>

class OvQAction;
class OvQMappingStatusData;
class OvQNamedRobot;
class QWidget;

/// The actions of the less frequent robot commands and tools: reset the
/// robot to its home, reload its configuration, switch safe driving and
/// automatic docking, shut one or every robot down, edit the robot's or the
/// central server's configuration and message of the day, look up the
/// robot's tasks, send custom commands, and start or stop a map scan.
///
///   OvQActionsRobotTools *toolActions = new OvQActionsRobotTools(0, mainWindow, mainWindow, true);
///   if (toolActions->isSafeDrivePlusStatusAvailable())
///     toolActions->getSafeDrivePlusStatusAction()->addTo(toolsMenu);
///
/// Each action is made by its accessor on first use and shared by every menu
/// and tool bar (children of the set's parent, not of the set). setRobotId()
/// binds the command actions to the robot's commander and keeps the toggles,
/// the start-scan action and the editing actions in step with the robot's
/// status, mapping and configuration data; an action made later is bound at
/// the next setRobotId(). The shutdown and shutdown-all actions share their
/// settings key "/Shutdown": keep the pointers the accessors return, never
/// look an action up by its key.
///
/// Commands that can do harm are confirmed first in boxes over the dialog
/// parent; the user may turn each question off (the commander preferences'
/// flag of the command, or the optional message "/reloadConfigOnIdle").
/// Names from a robot server (robot and scan names) enter the set's markup
/// escaped, so that a box shows them as written. The set owns none of its
/// dialogs: they are children of the dialog parent (not owned), held through
/// guarded pointers; the configuration and message-of-the-day dialogs
/// delete themselves when closed, the task list and custom-commands dialogs
/// are made once and follow the set's robot. Subclasses add actions and
/// extend setRobotId(). GUI thread only.
class OvQActionsRobotTools : public OvQActionSet, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The value a scan's start and end status take while the set waits for
  /// the server's answer (the server answers 0 to 2).
  static constexpr int MAPPING_STATUS_REQUESTED = 3;
  /// The longest scan name the start-scan question takes.
  static constexpr int MAX_SCAN_NAME_LENGTH = 512;

  /// The dialog parent (not owned) holds every dialog and confirmation box of
  /// the set. With isFollowingCurrentRobot the set moves to every new current
  /// robot from the next change on; nothing is bound until the first
  /// setRobotId().
  OvQActionsRobotTools(int robotId, QWidget *dialogParent, QObject *parent, bool isFollowingCurrentRobot);
  ~OvQActionsRobotTools() override;

  int robotId() const override;

  virtual OvQAction *getResetToHomeAction();
  virtual OvQAction *getReloadConfigAction();
  /// The safe-drive toggle: on while the robot drives safely.
  virtual OvQAction *getSafeDrivePlusStatusAction();
  /// The auto-dock toggle: on while the robot docks by itself.
  virtual OvQAction *getAutoDockPlusStatusAction();
  virtual OvQAction *getShutdownRobotAction();
  virtual OvQAction *getShutdownAllRobotsAction();
  virtual OvQAction *getEditConfigAction();
  virtual OvQAction *getEditServerConfigAction();
  virtual OvQAction *getEditMessageOfTheDayAction();
  virtual OvQAction *getEditServerMessageOfTheDayAction();
  virtual OvQAction *getShowTasksAction();
  virtual OvQAction *getCustomCommandsAction();
  virtual OvQAction *getStartMappingAction();
  virtual OvQAction *getStopMappingAction();

  // Whether menus and tool bars should show the action, from what the robot
  // offers now.
  virtual bool isResetToHomeAvailable();
  virtual bool isReloadConfigAvailable();
  virtual bool isSafeDrivePlusStatusAvailable();
  virtual bool isAutoDockPlusStatusAvailable();
  virtual bool isShutdownRobotAvailable();
  /// Several robots, and the robot's server can shut down.
  virtual bool isShutdownAllRobotsAvailable();
  virtual bool isEditConfigAvailable();
  virtual bool isEditServerConfigAvailable();
  virtual bool isEditMessageOfTheDayAvailable();
  virtual bool isEditServerMessageOfTheDayAvailable();
  virtual bool isShowTasksAvailable();
  virtual bool isCustomCommandsAvailable();
  virtual bool isStartMappingAvailable();
  virtual bool isStopMappingAvailable();

public slots:
  virtual void handleResetToHome();
  /// Asks under the optional message "/reloadConfigOnIdle" when the robot
  /// reloads once idle, else through the commander preferences.
  virtual void handleReloadConfig();
  /// On: sends safe drive at once. Off: asks first; a "No" (or a send the
  /// commander refused) puts the toggle back on.
  virtual void handleSafeDrivePlusStatus(bool isOn);
  virtual void handleAutoDockPlusStatus(bool isOn);
  /// Asks every time; the question cannot be turned off.
  virtual void handleShutdownRobot();
  /// Asks, then shuts down every initialized robot but the central servers.
  virtual void handleShutdownAllRobots();
  virtual void handleEditConfig();
  virtual void handleEditServerConfig();
  virtual void handleEditMessageOfTheDay();
  virtual void handleEditServerMessageOfTheDay();
  /// Shows the task list dialog, with the task list of the set's robot.
  virtual void handleShowTasks();
  virtual void handleCustomCommands();
  /// Asks for the new scan's name and starts the scan.
  virtual void handleStartMapping();
  /// Stops the scan, asking first while one is running.
  virtual void handleStopMapping();
  /// Lets go of the old robot's data, takes the new robot's, switches the
  /// task list and custom-commands dialogs to it and binds the existing
  /// actions.
  void setRobotId(int robotId) override;
  /// The start-scan action is enabled while no scan runs.
  virtual void handleMappingChanged();
  /// Puts the toggles in the state the robot reports.
  virtual void updateRobotStatusData();
  /// Follows the robot's configuration (the user copy, type 1, aside).
  virtual void handleConfigChanged(int type);

protected:
  /// Asks (when the commander preferences' flag of the command is set) and
  /// sends the command, with the argument when isWithArgument is set.
  /// Returns the answer: 0 when the command went out, the box's other
  /// answers without sending, and -1 when the commander refused the send.
  /// Without a commander: 1, nothing sent.
  virtual int confirmAndSendCommand(int commandId, const QString &title, const QString &text,
                                    int argument = 0, bool isWithArgument = false);
  /// The same, asked when the optional message of the key is to be shown;
  /// the box records the user's choice under the key.
  virtual int confirmAndSendCommandWithKey(const QString &key, int commandId, const QString &title,
                                           const QString &text, int argument = 0,
                                           bool isWithArgument = false);
  /// Not owned; null once the widget is gone.
  virtual QWidget *getDialogParent();
  /// The mapping status data of the set's robot; null without.
  virtual OvQMappingStatusData *getMappingStatusData();
  /// False without a robot or commander.
  virtual bool isCommandAvailable(int commandId);
  /// Sends the command without arguments; false when there is no commander
  /// or it refused the command.
  virtual bool sendSimpleCommand(int commandId);
  /// The name of the set's robot; empty without a toolkit.
  virtual QString getRobotName();

private:
  struct Impl;
  std::unique_ptr<Impl> myImpl;

  /// Sends the command with its on/off argument; false when not sent.
  bool sendSwitchCommand(int commandId, int argument);
  /// Switches a toggle without the set's own handler acting on it.
  void setToggleQuietly(OvQAction *toggle, bool isOn);
  /// The confirmation box, by the optional message of the key (isByKey) or
  /// by the commander preferences' flag of the command; 0 when confirmed.
  int askConfirmation(bool isByKey, const QString &key, int commandId, const QString &title,
                      const QString &text);
  /// Sends a confirmed command to the robot its question named; nothing
  /// when that robot is gone, which the operator is told, the command named
  /// by its title.
  int sendConfirmed(const OvQNamedRobot &robot, int commandId, const QString &title, int argument,
                    bool isWithArgument);
  /// Puts a toggle whose switch-off was not made back as it was.
  void restoreToggle(OvQAction *toggle, int askedRobotId);
  /// Whether the toolkit's configuration data (server's with isServer) is
  /// there, not empty and, with isEditableTested, has an editable section.
  bool hasConfig(bool isServer, bool isEditableTested);
};

#endif // OVQACTIONSROBOTTOOLS_H
