#ifndef OVQVIDEOSTATUSLABEL_H
#define OVQVIDEOSTATUSLABEL_H

#include "OvQVideoData.h"
#include "OvQVideoWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>

class OvQOptionalMessageBox;
class OvQVideoStatusToolTip;
class QHideEvent;
class QShowEvent;
class QTimer;

/// Watches one camera's video stream and raises a delay alert once no
/// picture has arrived for the alert time: the label shows a camera icon
/// with a critical mark, the video window gets an amber border, and a
/// non-modal warning box (which the operator may switch off for good under
/// the optional-message key "/videoDelayAlert") says how long the video has
/// been missing. When pictures flow again the label hides, the border goes
/// and the box says so and closes itself. A paused stream (nobody watches)
/// and a disconnected robot never alert.
///   OvQVideoStatusLabel *label = new OvQVideoStatusLabel(videoData, 10000, toolBarBox);
///   label->setVideoWindow(videoWindow);
///
/// The check runs every CHECK_INTERVAL_MSECS; tests call handleTimeout().
/// The camera's display name comes from a robot server and is escaped
/// before it enters the box's rich text. GUI thread only; the data and the
/// window are not owned and held in guarded pointers.
class OvQVideoStatusLabel : public QLabel
{
  Q_OBJECT

public:
  enum Status
  {
    STATUS_NORMAL = 0,
    STATUS_PAUSED = 1,
    STATUS_DELAYED = 2
  };

  static constexpr int CHECK_INTERVAL_MSECS = 1000;
  /// The alert time the video controls use when their preferences give none.
  static constexpr int DEFAULT_DELAY_ALERT_MSECS = 10000;
  /// The optional-message key of the delay alert box.
  static const char *const DELAY_ALERT_KEY;

  /// A delay alert time of 0 or less never alerts.
  OvQVideoStatusLabel(OvQVideoData *videoData, int delayAlertTime, QWidget *parent = nullptr);
  ~OvQVideoStatusLabel() override;

  virtual OvQVideoData *videoData();
  virtual int status();
  virtual void setVideoWindow(OvQVideoWindow *videoWindow);
  /// Follows another camera's data (and its robot's connection); nothing
  /// when unchanged.
  void setVideoData(OvQVideoData *videoData);

  OvQVideoWindow *videoWindow() const { return myVideoWindow; }
  int delayAlertTime() const { return myDelayAlertTime; }
  QString cameraDisplayName() const { return myCameraDisplayName; }
  /// The camera as the alert box names it: its display name and, while its
  /// robot has a toolkit, the robot ("ptz on robot host:7272"); markup in
  /// either is escaped.
  QString cameraText() const;
  /// The alert box; null until the first alert that may show it.
  OvQOptionalMessageBox *messageBox() const { return myMessageBox; }
  bool isMessageShown() const { return myIsMessageShown; }
  QTimer *timer() const { return myTimer; }
  /// The tool tip's text now; null while the status is normal.
  QString toolTipText();

  /// "%1 seconds", "1 minute" or "%1 minutes" for the milliseconds.
  static QString delayText(int msecs);

public slots:
  /// The periodic check.
  virtual void handleTimeout();
  virtual void handleConnectionChanged(bool isConnected);

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  /// Connects (or disconnects) the connection changes of the data's robot
  /// toolkit; connecting also takes the camera's display name.
  void connectToolkit(OvQVideoData *videoData, bool isConnecting);

  QPointer<OvQVideoWindow> myVideoWindow;
  QPointer<OvQVideoData> myVideoData;
  QString myCameraDisplayName;
  /// "robot <name>" (or "central server <name>") of the data's robot;
  /// empty without its toolkit.
  QString myRobotDescription;
  int myDelayAlertTime;
  /// Owned; no parent.
  QTimer *myTimer;
  QPixmap myPixmaps[3];
  int myStatus;
  bool myIsFirstAlert;
  /// A child of the label, made on the first alert that may show it.
  OvQOptionalMessageBox *myMessageBox;
  /// A child of the label.
  OvQVideoStatusToolTip *myToolTip;
  bool myIsMessageShown;
};

#endif // OVQVIDEOSTATUSLABEL_H
