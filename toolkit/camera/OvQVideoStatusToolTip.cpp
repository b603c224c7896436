/*
 * Answers tool tip events of the status label with the time since its last frame. The event filter
 * catches the event, and the text is built at that moment from the label's status and video data.
 */
#include "OvQVideoStatusToolTip.h"

#include "OvQAssert.h"
#include "OvQVideoData.h"
#include "OvQVideoStatusLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

OvQVideoStatusToolTip::OvQVideoStatusToolTip(OvQVideoStatusLabel *label) : QObject(label), myLabel(label)
{
  if (myLabel != nullptr)
    myLabel->installEventFilter(this);
}

OvQVideoStatusToolTip::~OvQVideoStatusToolTip() = default;

QString OvQVideoStatusToolTip::tipText()
{
  // The null string tells maybeTip() to show nothing.
  if (myLabel == nullptr || myLabel->status() == OvQVideoStatusLabel::STATUS_NORMAL)
    return QString();
  OvQVideoData *videoData = myLabel->videoData();
  if (videoData == nullptr)
  {
    ovqAssertFailed("videoData != NULL", __FILE__, __LINE__);
    return QString();
  }
  // The age is read afresh, so it can be later than the label's last check; 125000 ms reads as 2
  // minutes.
  const int msecs = videoData->getMSecsSinceLastFrame();
  const int secs = msecs / 1000;
  if (secs >= 60)
    return tr("Video not updated (%1 minutes).").arg(msecs / 60000);
  return tr("Video not updated (%1 seconds).").arg(secs);
}

void OvQVideoStatusToolTip::maybeTip(const QPoint &globalPos)
{
  const QString text = tipText();
  if (text.isNull())
    return;
  QToolTip::showText(globalPos, text, myLabel, myLabel->rect());
}

bool OvQVideoStatusToolTip::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == myLabel && event->type() == QEvent::ToolTip)
  {
    maybeTip(static_cast<QHelpEvent *>(event)->globalPos());
    // The event ends here even when no tip was shown, so the label's own tool tip handling does
    // not run.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
