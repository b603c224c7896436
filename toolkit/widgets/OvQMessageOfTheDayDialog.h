#ifndef OVQMESSAGEOFTHEDAYDIALOG_H
#define OVQMESSAGEOFTHEDAYDIALOG_H

#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QCloseEvent;
class QEvent;
class QHideEvent;
class QMessageBox;
class QShowEvent;
class QTextEdit;
class QTimer;
class OvQLabel;
class OvQMessageMgr;
class OvQPushButton;
class OvQRobotCommander;
class OvQRobotToolkit;

/// Shows a robot's (or a central server's) message of the day and, when the
/// robot's commander offers the set-message-of-the-day command and it is
/// enabled, lets the operator change it and save it back to the server.
///
/// The dialog follows the robot's connection and the command's completion,
/// asks before unsaved changes are dropped, and may follow the application's
/// current robot. Edits stay edits until they are saved or the operator lets
/// them go: a close (the title bar's too) asks as Cancel does, a hide (the
/// main window minimised) keeps them, and the program's quit asks about them
/// (confirmQuit). A robot change asked for while a save runs waits until the
/// save has ended: completed, failed, timed out, or cut short by the loss of
/// the connection or the robot's toolkit. The server's message is edited and
/// shown as plain text. The dialog is modeless and outlives hiding and
/// closing: its owner keeps it and shows it again. GUI thread only.
class OvQMessageOfTheDayDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The command that sets the message of the day.
  static constexpr int SET_MOTD_COMMAND = 33;
  /// Emit-signal id of a deferred robot change; the robot id rides as text.
  static constexpr int EMIT_SET_ROBOT_ID = 79610;
  /// How long a sent save may take before the dialog gives up waiting.
  static constexpr int DEFAULT_SAVE_TIMEOUT_MSECS = 20000;
  /// The narrowest the dialog gets; a long heading makes it wider.
  static constexpr int MIN_WIDTH = 200;

  /// For tests: while set, each question or warning box the dialog shows
  /// calls the hook from inside its loop once shown; a box the hook leaves
  /// open is then rejected (its escape answer). An empty hook switches it off.
  static void setAnswerHook(const std::function<void(QMessageBox *)> &hook);

  /// The window flags are not applied: the dialog is always modeless and is
  /// never deleted by closing it.
  OvQMessageOfTheDayDialog(int robotId, const QString &caption, QWidget *parent = nullptr,
                           const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                           bool isFollowingCurrentRobot = false);
  ~OvQMessageOfTheDayDialog() override;

  int robotId() const override;

  bool isFollowingCurrentRobot() const { return myIsFollowingCurrentRobot; }
  bool isEditable() const { return myIsEditable; }
  bool isModified() const { return myIsModified; }
  bool isConnected() const { return myIsConnected; }
  bool isSaving() const { return myIsSaving; }
  bool isWaitingForSave() const { return myIsWaitingForSave; }

  void setSaveTimeout(int msecs);
  int getSaveTimeout() const;

  /// A quit would ask about the text: it was edited and not saved, on a
  /// robot that takes it.
  bool hasUnsavedWork() const;
  /// Before the program quits: an edited text is asked about ("Do you want
  /// to save the changes on ...?", with Cancel). Yes saves it and waits for
  /// the robot's answer or the save's time-out, the dialog shown and saying
  /// which robot it waits for; No lets it go. The edits of a robot whose
  /// connection is lost cannot be saved: the operator may quit without them
  /// or cancel. False when the program is to keep running (Cancel, or a save
  /// that failed or was not answered; the text stays, as edits). The dialog
  /// may be gone when it returns.
  bool confirmQuit();

  QTextEdit *getTextEdit() const { return myTextEdit; }
  OvQLabel *getTitleLabel() const { return myTitleLabel; }
  OvQLabel *getLastUpdatedLabel() const { return myLastUpdatedLabel; }
  OvQLabel *getStatusLabel() const { return myStatusLabel; }
  OvQPushButton *getOkButton() const { return myOkButton; }
  OvQPushButton *getCancelButton() const { return myCancelButton; }
  OvQPushButton *getApplyButton() const { return myApplyButton; }

public slots:
  void done(int result) override;
  void reject() override;
  void setRobotId(int robotId) override;
  virtual void handleOk();
  virtual void handleApply();
  virtual void handleCommandComplete(int commandId, bool isSuccess);
  virtual void handleTextChanged();
  virtual void handleMessageOfTheDayChanged(const QString &message);
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  virtual void handleSaveTimeout();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void customEvent(QEvent *event) override;

  /// Sends the text when there is something to save; true when a save was
  /// sent. With isCloseAfterSave (OK) the dialog closes once this save
  /// succeeds; the flag replaces whatever an earlier save asked.
  bool save(bool isCloseAfterSave);
  void updateButtons();
  /// Connects the environment's connection and toolkit-shutdown signals,
  /// once however often it is called.
  void connectEnvSignals();
  /// The save is over without a completion; a waiting robot change goes on.
  void abandonSave();
  /// Whether the robot of the toolkit can take no save any more: no
  /// toolkit, not connected, or shutting down.
  static bool isRobotGone(OvQRobotToolkit *toolkit);
  /// The edited text of a robot that has gone is not saved: it counts as
  /// not modified, and the operator is told in a box that waits for no
  /// answer (deleted once closed). The box, or null without an application
  /// to show it in.
  QWidget *tellTextDropped();
  /// Defers the change to the robot until no save runs.
  void startWait(int robotId);
  /// Ends the wait: closes the dialog when a close was asked for meanwhile,
  /// else posts the deferred robot change.
  void endWait();

  /// Question box with "Yes" (the default) and "No", and "Cancel" on
  /// request; 0 Yes, 1 No, 2 Cancel. Escape answers Cancel when there is
  /// one, else No.
  int askQuestion(const QString &text, bool isCancelShown);
  void showWarning(const QString &text);
  QString boxCaption();

  int myRobotId;
  /// The shown robot's name, taken while its toolkit was there.
  QString myRobotName;
  const bool myIsFollowingCurrentRobot;
  OvQLabel *myTitleLabel;
  QTextEdit *myTextEdit;
  OvQLabel *myLastUpdatedLabel;
  OvQLabel *myStatusLabel;
  OvQPushButton *myOkButton;
  OvQPushButton *myCancelButton;
  OvQPushButton *myApplyButton;
  QTimer *mySaveTimer;
  QPointer<OvQMessageMgr> myMessageMgr;
  QPointer<OvQRobotCommander> myCommander;
  bool myIsEditable;
  bool myIsModified;
  bool myIsCloseAfterSave;
  bool myIsConnected;
  bool myIsSaving;
  bool myIsCloseRequested;
  bool myIsWaitingForSave;
  int myResultCode;
  int myPendingRobotId;
  /// The text of the last save sent and not yet completed.
  QString mySentText;
  bool myHasSentText;
};

#endif // OVQMESSAGEOFTHEDAYDIALOG_H
