/*
 * Turns the age of the last received frame into an alert state that drives a label, the video
 * window's border and an optional message box. The timer, a change of data and the label's show
 * event all lead into the same check, handleTimeout(), which keeps the three in step. The status
 * remembers the last outcome so that recovery work runs once, one flag opens the box once per
 * delay, and another ties the box to the label's visibility until the alert ends.
 */
#include "OvQVideoStatusLabel.h"

#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"
#include "OvQVideoData.h"
#include "OvQVideoStatusToolTip.h"
#include "OvQVideoWindow.h"

#include <QColor>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>

const char *const OvQVideoStatusLabel::DELAY_ALERT_KEY = "/videoDelayAlert";

namespace
{
/// The border of a video window whose pictures are late.
const QColor DELAY_BORDER_COLOR(254, 190, 90);
} // namespace

OvQVideoStatusLabel::OvQVideoStatusLabel(OvQVideoData *videoData, int delayAlertTime, QWidget *parent)
  : QLabel(parent),
    myVideoWindow(nullptr),
    myVideoData(nullptr),
    myDelayAlertTime(delayAlertTime),
    myTimer(new QTimer()),
    myStatus(STATUS_NORMAL),
    myIsFirstAlert(true),
    myMessageBox(nullptr),
    myToolTip(nullptr),
    myIsMessageShown(false)
{
  // The index is the status value; slot 1, for paused, stays empty because the label is hidden
  // then.
  myPixmaps[0] = OvQEnv::getIt()->getPixmap(QStringLiteral("small_camera_blank.png"), QStringLiteral("camera/"));
  myPixmaps[2] = OvQEnv::getIt()->getPixmap(QStringLiteral("small_camera_critical.png"), QStringLiteral("camera/"));
  setPixmap(myPixmaps[0]);
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
  myTimer->start(CHECK_INTERVAL_MSECS);
  myToolTip = new OvQVideoStatusToolTip(this);
  setVideoData(videoData);
}

OvQVideoStatusLabel::~OvQVideoStatusLabel()
{
  delete myTimer;
}

OvQVideoData *OvQVideoStatusLabel::videoData()
{
  return myVideoData;
}

int OvQVideoStatusLabel::status()
{
  return myStatus;
}

void OvQVideoStatusLabel::setVideoWindow(OvQVideoWindow *videoWindow)
{
  myVideoWindow = videoWindow;
}

void OvQVideoStatusLabel::connectToolkit(OvQVideoData *videoData, bool isConnecting)
{
  if (videoData == nullptr)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(videoData->robotId());
  if (toolkit == nullptr)
    return;
  if (!isConnecting)
  {
    disconnect(toolkit, SIGNAL(connectionChanged(bool)), this, SLOT(handleConnectionChanged(bool)));
    return;
  }
  connect(toolkit, SIGNAL(connectionChanged(bool)), this, SLOT(handleConnectionChanged(bool)));
  // Every robot's camera may have the same name: the box names the robot.
  myRobotDescription = toolkit->robotDescription(false);
  OvQCameraCollectionData *collection = toolkit->getCameraCollectionData();
  if (collection != nullptr)
    myCameraDisplayName = collection->getDisplayName(videoData->cameraName());
}

void OvQVideoStatusLabel::setVideoData(OvQVideoData *videoData)
{
  if (videoData == myVideoData.data())
    return;
  // This must come before the new data is stored, since the old data's robot id finds the toolkit
  // to disconnect.
  connectToolkit(myVideoData, false);
  // connectToolkit() returns early when the robot has no toolkit, which would otherwise leave the
  // previous robot's name in the alert text.
  myRobotDescription.clear();
  myVideoData = videoData;
  connectToolkit(videoData, true);
  handleTimeout();
}

QString OvQVideoStatusLabel::cameraText() const
{
  const QString camera = myCameraDisplayName.toHtmlEscaped();
  if (myRobotDescription.isEmpty())
    return camera;
  // Both values go in with one arg() call, so a "%1" or "%2" inside a camera name is not taken for
  // a placeholder.
  return tr("%1 on %2").arg(camera, myRobotDescription.toHtmlEscaped());
}

QString OvQVideoStatusLabel::delayText(int msecs)
{
  // Division drops the remainder: 59999 ms gives "59 seconds", 119999 ms gives "1 minute" and
  // 120000 ms gives "2 minutes".
  const int secs = msecs / 1000;
  if (secs < 60)
    return tr("%1 seconds").arg(secs);
  const int minutes = msecs / 60000;
  if (minutes == 1)
    return tr("%1 minute").arg(1);
  return tr("%1 minutes").arg(minutes);
}

QString OvQVideoStatusLabel::toolTipText()
{
  return myToolTip->tipText();
}

void OvQVideoStatusLabel::handleTimeout()
{
  OvQVideoData *videoData = myVideoData;
  if (videoData == nullptr)
  {
    hide();
    return;
  }
  if (videoData->isPaused())
  {
    myStatus = STATUS_PAUSED;
    hide();
    return;
  }
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(videoData->robotId());
  // A robot without a toolkit does not count as disconnected; its frames are still checked for
  // lateness.
  if (toolkit != nullptr && !toolkit->isConnected())
  {
    // Quiet until the robot is back; status and border stay.
    hide();
    return;
  }

  const int msecs = videoData->getMSecsSinceLastFrame();
  // The limit itself is already late: with an alert time of 10000, 9999 ms passes and 10000 ms
  // alerts.
  if (myDelayAlertTime > 0 && msecs >= myDelayAlertTime)
  {
    // The status is set before show(), because showing the label can run this check again through
    // showEvent().
    if (myStatus != STATUS_DELAYED)
    {
      setPixmap(myPixmaps[2]);
      myStatus = STATUS_DELAYED;
    }
    show();
    // Repeated on each late check, so a window handed over during an alert gets its border at the
    // next one.
    if (myVideoWindow != nullptr)
    {
      myVideoWindow->setBorderColor(DELAY_BORDER_COLOR);
      myVideoWindow->setBorderShown(true);
      myVideoWindow->setFocusFrameShown(false);
      myVideoWindow->update();
    }
    if (OvQOptionalMessageBox::isShowMessage(QString::fromLatin1(DELAY_ALERT_KEY)))
    {
      if (myMessageBox == nullptr)
      {
        myMessageBox = new OvQOptionalMessageBox(QString::fromLatin1(DELAY_ALERT_KEY), this, nullptr,
                                                 Qt::WindowFlags(), true);
        myMessageBox->setWindowTitle(OvQEnv::getIt()->getAppName());
        myMessageBox->setIcon(2);
        myMessageBox->setButtonText(0, tr("OK"));
        myMessageBox->setDefaultButton(0);
        myMessageBox->setEscapeButton(0);
        // The text carries markup; the camera's name from the server is
        // escaped before it goes in.
        myMessageBox->setTextFormat(Qt::RichText);
        // A box the operator dismissed is not brought back when the label
        // is shown again.
        connect(myMessageBox, &QDialog::finished, this, [this] { myIsMessageShown = false; });
      }
      myMessageBox->setText(tr("<p><nobr>There is a problem with the video from %1.</nobr></p>"
                               "<p>It has been %2 since a video image was last received.")
                                .arg(cameraText(), delayText(msecs)));
      // Later checks only refresh the text of the box, so one the operator closed does not pop up
      // again each second.
      if (myIsFirstAlert)
      {
        myIsFirstAlert = false;
        myMessageBox->adjustSize();
        myMessageBox->show();
        myIsMessageShown = true;
      }
    }
    return;
  }

  // A paused status goes on from here too, which clears a border left over from a delay before the
  // pause.
  if (myStatus == STATUS_NORMAL)
    return;
  if (myStatus == STATUS_DELAYED && myMessageBox != nullptr && myMessageBox->isVisible())
  {
    myMessageBox->setText(tr("Video from %1 is now being received.").arg(cameraText()));
    myMessageBox->startClose();
  }
  // The alert is over, whether or not its box was still up.
  myIsMessageShown = false;
  if (myVideoWindow != nullptr)
  {
    myVideoWindow->setBorderShown(false);
    myVideoWindow->setFocusFrameShown(true);
    myVideoWindow->update();
  }
  // Rearms the box for the next delay.
  myIsFirstAlert = true;
  setPixmap(myPixmaps[0]);
  myStatus = STATUS_NORMAL;
  // Hiding comes after the message flag is cleared; otherwise hideEvent() would take away the box
  // while it still reports that the video is back.
  hide();
}

void OvQVideoStatusLabel::handleConnectionChanged(bool isConnected)
{
  if (isConnected || myMessageBox == nullptr || !myMessageBox->isVisible())
    return;
  myMessageBox->setText(tr("Video from %1 has been discontinued because the robot has disconnected.")
                            .arg(cameraText()));
  myMessageBox->startClose();
  // With the flag cleared, the next check can hide the label for the disconnected robot and leave
  // this closing box on screen.
  myIsMessageShown = false;
}

void OvQVideoStatusLabel::showEvent(QShowEvent *event)
{
  // Checking before the flag is read lets resumed video end the alert first, so an outdated box is
  // not brought back.
  handleTimeout();
  QLabel::showEvent(event);
  if (myIsMessageShown && myMessageBox != nullptr)
    myMessageBox->show();
}

void OvQVideoStatusLabel::hideEvent(QHideEvent *event)
{
  QLabel::hideEvent(event);
  // A box that says the video is back (or discontinued) closes itself; only
  // the alert itself goes with the label.
  if (myIsMessageShown && myMessageBox != nullptr)
    myMessageBox->hide();
}
