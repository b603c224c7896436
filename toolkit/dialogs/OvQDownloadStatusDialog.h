#ifndef OVQDOWNLOADSTATUSDIALOG_H
#define OVQDOWNLOADSTATUSDIALOG_H

#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class OvQDownloadStatusData;
class OvQLabel;
class OvQPushButton;
class QMainWindow;
class QPlainTextEdit;
class QWidget;

/// Tells the operator that a robot's configuration changed on the server
/// and that the new data is being, or has been, downloaded.
///
/// It follows the download status data of one robot (setRobotId): a
/// started download shows it with a please-wait text, sets the
/// application's wait cursor and writes "Downloading configuration data..."
/// into the main window's status bar; the finish of the last running
/// download changes the text, restores the cursor and writes
/// "Configuration download complete". The details button unfolds the
/// time-stamped history of download messages below the dialog. OK marks the
/// data acknowledged, so that the dialog does not come back for the same
/// downloads.
///
/// The wait cursor is pushed once per download and popped only by the
/// dialog that pushed it: at the download's end, at a change of robot and
/// at the dialog's destruction. Texts of the server (the robot's name, the
/// messages) are shown as plain text. GUI thread only.
class OvQDownloadStatusDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The main window (may be null) is the dialog's parent and gets the
  /// status bar messages.
  OvQDownloadStatusDialog(int robotId, const QString &caption, QMainWindow *mainWindow = nullptr,
                          const char *name = nullptr, bool isModal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQDownloadStatusDialog() override;

  int robotId() const override;

  OvQLabel *statusLabel() const { return myStatusLabel; }
  QPlainTextEdit *detailsView() const { return myDetailsView; }
  OvQPushButton *detailsButton() const { return myDetailsButton; }
  OvQPushButton *okButton() const { return myOkButton; }
  /// Whether this dialog has set the application's wait cursor.
  bool isWaitCursorSet() const { return myIsWaitCursorSet; }

public slots:
  /// Follows the robot's download status data; shown when the robot has
  /// unacknowledged download news, hidden otherwise.
  void setRobotId(int robotId) override;
  virtual void handleDataChanged();
  virtual void handleDownloadInfoAdded(const QString &text, int addType);
  /// Unfolds or folds the details below the dialog.
  virtual void showExtension(bool isShown);
  /// Acknowledges the data and clears the status bar message.
  void accept() override;

public:
  /// The status text, wait cursor and status bar message of the current
  /// download state.
  virtual void updateStatus();
  /// Shown as a tool window while the application has no main widget.
  void setVisible(bool isVisible) override;

protected:
  virtual void createWidgets();
  /// Pops the wait cursor when this dialog pushed it.
  void restoreWaitCursor();

  int myRobotId;
  QString myRobotName;
  QPointer<QMainWindow> myMainWindow;
  QPointer<OvQDownloadStatusData> myDownloadDataPtr; // not owned
  OvQLabel *myStatusLabel;        // child of the dialog
  QPlainTextEdit *myDetailsView;  // child of the dialog
  QWidget *myExtension;           // child of the dialog; holds the details
  OvQPushButton *myDetailsButton; // child of the dialog
  OvQPushButton *myOkButton;      // child of the dialog
  bool myWasDownloading;
  bool myIsWaitCursorSet;
};

#endif // OVQDOWNLOADSTATUSDIALOG_H
