#ifndef OVQCONFIGDIALOG_H
#define OVQCONFIGDIALOG_H

#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class OvConfig;
class OvQConfigBox;
class OvQConfigData;
class OvQConfigUserPrefs;
class OvQPopupMenu;
class OvQPushButton;
class QAction;
class QCloseEvent;
class QHideEvent;
class QMenu;
class QShowEvent;
class QTimer;

/// The window in which the operator edits a robot server's configuration
/// (the robot's own, or with the central flag its central server's): a
/// configuration box (OvQConfigBox) over the robot's configuration data,
/// and what concerns the configuration as a whole. OK and Apply take the
/// table's values into the user's copy and send it to the server; Cancel
/// throws the edits away after asking; the file button loads or saves a
/// configuration file with a choice of sections (OvQConfigSectionDialog);
/// the reset button asks the server for the defaults of one section or of
/// all. A robot that applies a new configuration only when it is idle gets
/// its save with the dialog hidden; a refused save shows the dialog again.
///
///   OvQConfigDialog *dialog = new OvQConfigDialog(robotId, mainWindow, "configDialog", false,
///                                                 Qt::WindowFlags(), true);
///   dialog->setAttribute(Qt::WA_DeleteOnClose);
///   dialog->show();
///
/// A change of robot (setRobotId, or the current robot while the dialog is
/// shown and follows it) asks whether to save edits on the robot left; the
/// switch is then put off until that save is answered and retried every
/// SWITCH_RETRY_MSECS by a timer, so that the GUI thread never waits; it
/// also ends once the robot left has lost its connection or is gone. When
/// the server's configuration changes under edits, the operator may keep a
/// local copy of them; a copy that was not written is reported, with the
/// choice to try again, before the server's configuration replaces them.
///
/// Edits go only to the robot they were made on. While the dialog waits in
/// a box or chooser of its own (OK's notice, a question, a file chooser), a
/// change of robot is held back (BoxWait) and taken up once the box has been
/// answered and what it was about is done on the robot it named. Edits of a
/// robot whose connection is lost are kept in a copy at the loss; before
/// the dialog leaves that robot, or when a save can no longer reach it, the
/// operator is told and may keep them in a local file. Before the program
/// quits, confirmQuit() asks about edits while their robot can still take
/// them.
///
/// The data is not owned. The preferences are shared by every dialog of
/// the same kind and live for the rest of the run (getUserPrefs). GUI
/// thread only; the data's signals arrive on the GUI thread.
class OvQConfigDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The interval of the retries of a put-off robot switch.
  static constexpr int SWITCH_RETRY_MSECS = 50;
  /// How long a quit waits for the robot's answer to a save it asked for.
  static constexpr int DEFAULT_QUIT_SAVE_TIMEOUT_MSECS = 20000;

  /// The wait of a quit for a save's answer, for every dialog; tests
  /// shorten it.
  static void setQuitSaveTimeout(int msecs);
  static int quitSaveTimeout();

  /// The preferences kept for the settings group ("/ConfigData" for a
  /// robot, "/CentralConfig" for a central server): made on first use, read
  /// at once and saved when the application quits; they live for the rest
  /// of the run and have no parent.
  static OvQConfigUserPrefs *getUserPrefs(const QString &groupName);

  OvQConfigDialog(int robotId, QWidget *parent = nullptr, const char *name = nullptr, bool isModal = false,
                  Qt::WindowFlags flags = Qt::WindowFlags(), bool isFollowingCurrentRobot = false,
                  bool isCentral = false);
  ~OvQConfigDialog() override;

  int robotId() const override;

  // Parts and state, for tests.
  OvQConfigBox *configBox() const { return myConfigBox; }
  /// The data edited; null when unbound.
  OvQConfigData *configData() const;
  OvQConfigUserPrefs *userPrefs() const { return myUserPrefs; }
  OvQPushButton *okButton() const { return myOkButton; }
  OvQPushButton *cancelButton() const { return myCancelButton; }
  OvQPushButton *applyButton() const { return myApplyButton; }
  OvQPushButton *fileButton() const { return myFileButton; }
  OvQPushButton *resetButton() const { return myResetButton; }
  QAction *loadAction() const { return myLoadAction; }
  QAction *saveAction() const { return mySaveAction; }
  QAction *resetSectionAction() const { return myResetSectionAction; }
  QAction *resetAllAction() const { return myResetAllAction; }
  bool isSaving() const { return myIsSaving; }
  bool isSaveOnIdle() const { return myIsSaveOnIdle; }
  bool isUpdateFailed() const { return myIsUpdateFailed; }
  /// A robot switch waits for the save of the robot left.
  bool isSwitchPending() const;
  int pendingRobotId() const { return myPendingRobotId; }

public slots:
  void setRobotId(int robotId) override;
  virtual void handleOk();
  virtual void handleApply();
  virtual void handleFileActivated(int id);
  virtual void handleResetActivated(int id);
  virtual void handleResetAboutToShow();
  virtual void handleAboutToSave();
  virtual void handleSaveSuccess();
  virtual void handleSaveFailure(const QString &param, const QString &text);
  virtual void handleAboutToSaveToFile(const QString &fileName);
  virtual void handleSaveToFileComplete(bool isOk, const QString &message);
  virtual void handleAboutToLoadFromFile(const QString &fileName);
  virtual void handleLoadFromFileComplete(bool isOk, const QString &message);
  virtual void handleAboutToResetToDefault();
  virtual void handleResetToDefaultComplete(bool isOk, const QString &message);
  virtual void handleConfigChanged(int type);

  void done(int result) override;
  void accept() override;
  void reject() override;

public:
  virtual void setStatus(const QString &text);
  virtual void clearStatus();
  virtual void loadFromFile();
  virtual void saveToFile();
  /// Asks for the name of a file to save to, and whether to overwrite an
  /// existing one; empty when the operator gave none.
  virtual QString getSaveFileName();
  /// The box and the data being edited are both there; the assertion
  /// warning when not.
  bool hasBoxAndData() const;
  /// True when the box holds no edits, or the operator agrees to the
  /// question that they may be overwritten.
  bool isEditLossAccepted(const QString &question);
  /// Asks which sections of the file to load or save, then loads or saves
  /// them; nothing when the operator cancels.
  void runWithChosenSections(const QString &fileName, bool isLoading);
  virtual void setButtonsEnabled(bool isEnabled);
  virtual void saveDialogSettings();
  /// Shows the "/waitToEditConfigMsg" notice first while a save of a robot
  /// that saves on idle is unanswered.
  void setVisible(bool isVisible) override;
  /// Before the program quits, while the robots are still connected: edits
  /// not yet sent are asked about ("Do you want to save the changes on
  /// robot ...?"). Yes sends them and waits for the robot's answer (a robot
  /// that saves on idle only until they are sent), the dialog shown and
  /// saying which robot it waits for; No drops them, Cancel keeps them.
  /// Edits of a robot whose connection is lost are offered for a local copy,
  /// with Cancel too. False when the quit is to wait: Cancel, values the
  /// table refuses, or a save that failed or was not answered within
  /// quitSaveTimeout() (reported to the operator); the dialog then keeps
  /// its edits. The dialog may be gone when it returns (closed meanwhile).
  bool confirmQuit();
  /// confirmQuit() would ask: edits not yet sent, or kept from a robot
  /// whose connection was lost.
  bool hasUnsavedWork() const;
  /// The edits of the robot whose connection was lost are held, waiting to
  /// be offered to the operator.
  bool hasLostEdits() const { return myLostEdits != nullptr; }

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  /// Lays out the box and the buttons.
  virtual void createWidgets();
  /// Applies the preferences' size and position.
  virtual void applySavedGeometry();
  /// Starts (or keeps) the retries of a switch to the robot.
  void putOffSwitch(int robotId);
  void stopPendingSwitch();
  /// The robot's connection is up, its toolkit is there and the data is
  /// still bound: a save can still be answered.
  bool isLinkAlive() const;
  /// Shows the dialog again after a save of a robot that saves on idle was
  /// refused or could not be sent: the box keeps its modified mark.
  void showAgainWithEdits();
  /// Keeps the user's edits in a file the operator chooses; reports a copy
  /// that was not written and offers to try again.
  virtual void saveLocalCopy();
  /// Writes the configuration (the user copy when null) to a file the
  /// operator chooses; a copy not written is reported with the text after
  /// it (retryText), and Retry asks again.
  void writeLocalCopy(const OvConfig *edits, const QString &caption, const QString &retryText);
  /// The edited robot's connection went: its edits (with the table's values)
  /// are copied, so that they outlive the robot's data.
  void handleRobotLinkLost();
  /// Tells the operator that the edits of the robot left could not be saved
  /// on it, offers to keep them in a local file, and drops them from the
  /// dialog. With isCancelOffered (a quit) the offer has a Cancel, which
  /// keeps the edits in the dialog and answers false.
  bool offerLostEdits(bool isCancelOffered = false);
  /// The application's name, the caption of every message box.
  static QString appName();
  /// Asks whether the edits go to the robot: 0 for Yes, 1 for No, and 2
  /// for Cancel (or Escape) when a Cancel is offered; without it Escape
  /// answers No.
  int askToSaveEdits(bool isCancelOffered);

  int myRobotId;
  bool myIsFollowingCurrentRobot;
  QString myRobotName;
  bool myIsCentral;
  QPointer<OvQConfigData> myConfigDataPtr; // not owned
  OvQConfigUserPrefs *myUserPrefs;         // shared, never deleted
  OvQConfigBox *myConfigBox;               // child
  bool myIsCloseOnSave;
  OvQPushButton *myOkButton;     // child
  OvQPushButton *myCancelButton; // child
  OvQPushButton *myApplyButton;  // child
  OvQPushButton *myFileButton;   // child
  OvQPushButton *myResetButton;  // child
  OvQPopupMenu *myFileMenu;      // child
  OvQPopupMenu *myResetMenu;     // child
  QAction *myLoadAction;         // of its menu
  QAction *mySaveAction;
  QAction *myResetSectionAction;
  QAction *myResetAllAction;
  int myLoadMenuId;
  int mySaveMenuId;
  int myResetSectionMenuId;
  int myResetAllMenuId;
  bool myIsSaveOnIdle;
  bool myIsSaving;
  bool myIsUpdateFailed;
  bool myIsBlocked;
  QString myResetSection;
  /// The robot a put-off switch goes to; its timer runs while it waits.
  int myPendingRobotId;
  QTimer *mySwitchTimer; // child
  /// The server's change is being handled (its questions are up).
  bool myIsHandlingServerChange;
  /// Boxes of the dialog now waiting for the operator (BoxWait), and
  /// whether another robot (myPendingRobotId) was asked for meanwhile.
  int myBoxWaitDepth;
  bool myIsSwitchRequestedInBox;
  /// The edits of the robot whose connection was lost; owned.
  std::unique_ptr<OvConfig> myLostEdits;
  QString myLostEditsRobotName;
  /// The edited robot's connection and shutdown signals, to the dialog.
  QList<QMetaObject::Connection> myRobotLinkConnections;

  class BoxWait;
};

#endif // OVQCONFIGDIALOG_H
