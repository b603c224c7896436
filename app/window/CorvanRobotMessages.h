#ifndef CORVANROBOTMESSAGES_H
#define CORVANROBOTMESSAGES_H

#include "OvQMappingStatusData.h"
#include "OvQRobotData.h"
#include "OvTime.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class OvQMessageBox;
class QWidget;

/// The main window's robot messages: one non-modal box per robot and message
/// kind, so that a robot never has two boxes of one kind, the boxes of a
/// robot the window does not show wait until it does, and the robot list can
/// ask whether a robot has messages waiting.
///
/// The window makes the registry as its child and forwards its message slots
/// to it; the registry emits messagePending(int), which the window relays as
/// its own signal:
///
///   myMessages = new CorvanRobotMessages(this, [this] { return robotId(); });
///   connect(myMessages, &CorvanRobotMessages::messagePending, this,
///           &CorvanMainWindow::messagePending);
///
/// Robot id 0 holds the messages of the application as a whole; they are
/// shown whatever robot the window shows. A message is shown at once when the
/// window is visible and the message is robot 0's or the window's robot's;
/// otherwise it waits (pending) until showAllMessageBoxes() of its robot.
///
/// What the window calls, and when:
/// - on every change of its robot, once it is visible: showAllMessageBoxes()
///   with the new robot id (robot 0's waiting boxes come along);
/// - when a robot's toolkit is shut down: removeRobotMessages() of that id;
/// - its message timer, 100 ms after the first show, runs in this order:
///   showAllMessageBoxes() with the window's robot id; the status dialogs;
///   the robot's server messages; the location check; watchLogFileErrors();
///   OvQEnv::freeMemory();
/// - the routes pane's itemsOverdue(bool,bool) reaches the window's
///   handleItemsOverdue(bool,bool), which calls handleItemsOverdue() here
///   with its sender().
///
/// Texts that carry markup are shown as rich text with every name or file
/// name in them escaped; the others are shown as plain text. Boxes whose
/// settings key the user turned off are never made.
/// Every box is a Qt child of the window (deleted with it, or by
/// removeRobotMessages()). GUI thread only.
class CorvanRobotMessages : public QObject
{
  Q_OBJECT

public:
  /// Message kinds: one box per robot and kind.
  enum MessageKind
  {
    EMPTY_MAP = 0,
    MAPPING = 1,
    LOW_VOLTAGE = 2,
    HIGH_TEMPERATURE = 3,
    SHUTDOWN_TEMPERATURE = 4,
    AUDIO_ERROR = 5,
    LOCATION_ERROR = 6,
    SERVER_ONLY = 7,
    NEW_FEATURES = 8,
    SUB_ROBOT_SHUTDOWN = 9,
    INSUFFICIENT_RESOURCES = 10,
    LOG_FILE_ERROR = 11,
    SCHEDULER_PAUSED = 12
  };

  /// Icon kinds of the message box.
  static constexpr int ICON_INFORMATION = 1;
  static constexpr int ICON_WARNING = 2;
  static constexpr int ICON_CRITICAL = 3;

  /// A battery or temperature message is raised at most once in this many
  /// seconds per robot and kind.
  static constexpr int REPEAT_SECS = 300;

  /// One robot's message of one kind.
  struct MessageInfo
  {
    /// A Qt child of the window; null until the first raise.
    QPointer<OvQMessageBox> myBox;
    /// The box waits to be shown.
    bool myIsPending = false;
    /// The box was shown and not hidden by hideAllMessageBoxes() since; the
    /// user closing it leaves this set.
    bool myIsShown = false;
    /// Whether myTime holds a time.
    bool myHasTime = false;
    /// The last raise or show of the message.
    OvTime myTime;
    /// For a message kept under robot 0 on behalf of a robot (a central
    /// server's paused schedule): that robot; 0 for the application's own.
    int myOwnerRobotId = 0;
  };

  /// window: the parent of the registry and of every box, not owned; what it
  /// shows decides whether a box is shown or waits. windowRobotId: the robot
  /// the window shows now.
  CorvanRobotMessages(QWidget *window, std::function<int()> windowRobotId);
  ~CorvanRobotMessages() override;

  /// Raises a message: makes the record and its box on the first raise,
  /// changes the text in place afterwards, then shows the box or leaves it
  /// waiting (announced with messagePending(int) when isAnnounce is set).
  /// A once-only message that was shown only changes its text. A non-empty
  /// settings key gives the box the check box that turns the message off
  /// for good ("/Messages/<key>"), and nothing is raised once it is off; a
  /// box keeps the key and the slot it was made with. slot, in SLOT() form,
  /// is connected to the box's buttonClicked(int) on the receiver.
  virtual void showMessageBox(int robotId, int kind, const QString &text, Qt::TextFormat textFormat,
                              int icon, const QString &settingsKey, bool isOnce, bool isAnnounce,
                              QObject *receiver = nullptr, const char *slot = nullptr,
                              const QString &buttonText = QString());

  /// The sub-robot lost message (a plain text); its button reaches the slot
  /// of the receiver, which finds the robot with findMessageRobotId().
  virtual void showSubRobotShutdownMessage(int robotId, const QString &text, QObject *receiver,
                                           const char *slot);

  /// The record, or null when the robot has none of that kind. Owned here;
  /// valid until the robot's messages are removed.
  MessageInfo *findMessageInfo(int robotId, int kind);
  /// The robot whose record of the kind holds the box; 0 when none.
  int findMessageRobotId(int kind, const QObject *box) const;

  /// The robot whose schedule the robot follows (a robot behind a central
  /// server follows the server's); 0 without toolkit or schedule.
  virtual int getScheduleRobotId(int robotId);
  /// "robot <name>" or "central server <name>"; the robot's name without a
  /// description; "the robot" without either.
  virtual QString getScheduleRobotName(int robotId);
  /// The name of the robot's toolkit; empty without one.
  virtual QString getRobotName(int robotId);

  /// The overdue state of a schedule: sender is the object that reported it;
  /// the robot is the routes pane's when that pane sent it and shows a
  /// robot, else the window's. Not overdue closes the paused message;
  /// overdue not caused by a click raises it.
  void handleItemsOverdue(QObject *sender, bool isOverdue, bool isClicked);

  /// Hides, closes and deletes every box of the robot, and those robot 0
  /// keeps on its behalf, and forgets their records (its toolkit was shut
  /// down).
  void removeRobotMessages(int robotId);

  /// Raises the log file message on the environment's logFileError(), and
  /// at once when the environment reports the error already.
  void watchLogFileErrors();

public slots:
  void showEmptyMapMessage(int robotId);
  /// Status 3 (no result yet) raises nothing.
  void showMappingMessage(int robotId, OvQMappingStatusData::MappingStatus status);
  void showLowVoltageMessage(int robotId, OvQRobotData::VoltageType voltageType, double level);
  void showHighTemperatureMessage(int robotId, int shutdownTemp);
  void showShutdownTemperatureMessage(int robotId, int temperature);
  void showAudioErrorMessage(int robotId);
  /// An empty goal name says that none is configured.
  void showLocationErrorMessage(int robotId, const QString &goalName);
  void showServerOnlyMessage(int robotId);
  void showNewFeaturesMessage(int robotId);
  /// Its one button "&Quit" closes the window.
  void showInsufficientResourcesMessage();
  void showLogFileErrorMessage();
  void showSchedulerPausedMessage(int robotId);
  /// The paused box says scheduling has resumed and closes itself 2000 ms
  /// later; nothing without a paused box.
  void hideSchedulerPausedMessage(int robotId);

  /// Whether a message of the robot waits (robot 0's do not count).
  bool isMessagePending(int robotId);
  /// Whether a box of the robot is visible.
  bool isMessageVisible(int robotId);
  /// Shows the robot's waiting boxes, then robot 0's.
  void showAllMessageBoxes(int robotId);
  /// Puts the robot's visible boxes back to waiting; robot 0's too when the
  /// robot had records. A box that is closing itself is hidden and not
  /// brought back.
  void hideAllMessageBoxes(int robotId);

signals:
  /// A message of the robot waits to be shown.
  void messagePending(int robotId);

private:
  using KindMap = std::map<int, MessageInfo>;

  /// The robot whose records hold the paused message of the schedule's
  /// robot: 0 for a central server's schedule, else that robot. Raising and
  /// closing the message both look it up here.
  static int schedulerMessageRobotId(int scheduleRobotId);
  /// Shows each waiting box of the robot.
  void showPendingBoxes(int robotId);
  /// Whether a battery or temperature message of the kind was raised less
  /// than REPEAT_SECS ago.
  bool isRaisedRecently(int robotId, int kind);

  QWidget *myWindow; // not owned; the parent
  std::function<int()> myWindowRobotId;
  /// Robot id to (message kind to record).
  std::map<int, KindMap> myMessageMap;
};

#endif // CORVANROBOTMESSAGES_H
