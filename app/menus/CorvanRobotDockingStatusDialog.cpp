/*
 * Turns a robot's seconds-to-shutdown value into the text, icon, buttons and visibility of a
 * dialog. setRobotId() drops the old robot, prepares the texts for the new one and subscribes to
 * its docking data; the first value and later changes then run through the same handler. A running
 * countdown opens the dialog and disarms any close, while a value of zero or less shows the
 * cancellation text and arms a timed close. closeEvent() checks that armed state, so a stale timer
 * cannot close the dialog during a new countdown.
 */
#include "CorvanRobotDockingStatusDialog.h"

#include "CorvanMainWindow.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

CorvanRobotDockingStatusDialog::CorvanRobotDockingStatusDialog(const QString &caption, int robotId,
                                                               QWidget *parent, const char *name, bool isModal,
                                                               Qt::WindowFlags flags)
  : QDialog(parent, flags),
    myRobotId(0),
    myIconLabel(nullptr),
    myMessageLabel(nullptr),
    myCountdownLabel(nullptr),
    myButtonBox(nullptr),
    myOKButton(nullptr),
    myIsCriticalShown(false),
    myMessageIndex(0),
    myIsFirstShow(true),
    myIsHidePending(false),
    mySecsToShutdown(-1),
    myCloseTimer(nullptr),
    myIsClosePending(false)
{
  setObjectName(QString::fromLatin1(name));
  setModal(isModal);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setColumnStretch(1, 3);
  grid->setRowMinimumHeight(0, 10);
  myIconLabel = new OvQLabel(this);
  grid->addWidget(myIconLabel, 1, 0, Qt::AlignTop | Qt::AlignHCenter);
  myMessageLabel = new OvQLabel(this);
  myMessageLabel->setTextFormat(Qt::RichText);
  myMessageLabel->setWordWrap(true);
  grid->addWidget(myMessageLabel, 1, 1);
  grid->setRowMinimumHeight(2, 8);
  myCountdownLabel = new OvQLabel(this);
  myCountdownLabel->setTextFormat(Qt::PlainText);
  // The blank keeps one line of height for the countdown before the first value arrives.
  myCountdownLabel->setText(QStringLiteral(" "));
  grid->addWidget(myCountdownLabel, 3, 0, 1, 2, Qt::AlignTop | Qt::AlignHCenter);
  grid->setRowMinimumHeight(4, 12);
  grid->setRowStretch(4, 3);
  myButtonBox = new OvQHBox(this);
  myButtonBox->setSpacing(10);
  myButtonBox->setMinimumWidth(250);
  myOKButton = new OvQPushButton(tr("OK"), myButtonBox);
  connect(myOKButton, &QPushButton::clicked, this, &CorvanRobotDockingStatusDialog::accept);
  grid->addWidget(myButtonBox, 5, 0, 1, 2);
  // This is the starting floor for setMessage(), which raises the minimum size as larger texts are
  // shown.
  setMinimumSize(250, 0);

  setWindowTitle(caption);
  OvQEnv::getIt()->addRobotIdListener(this);
  // Runs after the labels and the button exist, because the handler it may call writes to them. Id
  // 0 equals the initial value and returns at once.
  setRobotId(robotId);
}

CorvanRobotDockingStatusDialog::~CorvanRobotDockingStatusDialog() = default;

int CorvanRobotDockingStatusDialog::robotId() const
{
  return myRobotId;
}

QString CorvanRobotDockingStatusDialog::messageText() const
{
  return myMessageLabel->text();
}

QString CorvanRobotDockingStatusDialog::countdownText() const
{
  return myCountdownLabel->text();
}

// Everything remembered for the old robot is reset before the new one is looked up, since the
// handler skips values and messages that look unchanged.
void CorvanRobotDockingStatusDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != 0 && myDockingStatusPtr)
    disconnect(myDockingStatusPtr.data(), nullptr, this, nullptr);

  myRobotId = robotId;
  myIsHidePending = false;
  for (QString &message : myMessages)
    message = QString();
  // Index 0 means that no message is set yet. Without this reset, a message with the same index
  // for the new robot would be skipped and the old robot's name would stay on screen.
  myMessageIndex = 0;
  myIsCriticalShown = false;
  // The new robot's countdown is news even when it has the value last shown
  // for the old one.
  mySecsToShutdown = -1;
  myDockingStatusPtr = nullptr;

  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    QString robotName;
    if (toolkit != nullptr)
    {
      myDockingStatusPtr = toolkit->getDockingStatusData();
      robotName = toolkit->robotName();
      toolkit->getSubRobotListData();
    }
    // The name goes into markup.
    const QString name = robotName.toHtmlEscaped();
    // Both markers are filled in a single arg() call, so a robot name that itself contains
    // something like %2 is not searched for markers.
    myMessages[1] = tr("<p align=center><b><nobr>Pending Robot Shutdown</nobr></b></p><p>Robot %1 is attempting "
                       "to dock due to low battery voltage, but it is unable to reach the dock.  If it does not "
                       "make any progress, robot %2 will shutdown in:  ")
                        .arg(name, name);
    myMessages[2] = tr("<p align=center><b><nobr>Pending Robot Shutdown</nobr></b></p><p>Robot %1 is attempting "
                       "to dock, but is unable to reach the dock.  If it does not make any progress, robot %2 "
                       "will shutdown in:  ")
                        .arg(name, name);
    myMessages[3] = tr("<p align=center><b>Robot %1 is shutting down...</b></p>").arg(name);
    myMessages[4] = tr("<p>The pending shutdown of robot %1 has been cancelled.</p><p>This message will "
                       "automatically close in a few moments...</p>")
                        .arg(name);
    if (myDockingStatusPtr)
    {
      connect(myDockingStatusPtr.data(), &OvQDataSubject::dataChanged, this,
              &CorvanRobotDockingStatusDialog::handleDockingStatusDataChanged);
      // Run once by hand to show the value already held, since dataChanged reports only later
      // updates. With a countdown under way this call also opens the dialog.
      handleDockingStatusDataChanged();
      // A new robot with no shutdown pending must not greet the operator with a cancellation
      // message, so the dialog is hidden below.
      if (mySecsToShutdown == 0)
        myIsHidePending = true;
    }
    else
    {
      myIsHidePending = true;
    }
  }

  // Uses hide() and not close(), because closeEvent() refuses a close that has not been armed.
  if (myIsHidePending)
    hide();
  myIsHidePending = false;
}

void CorvanRobotDockingStatusDialog::show()
{
  QDialog::show();
  // Brought up raised when the operator is busy in another program.
  if (QApplication::activeWindow() == nullptr)
    raise();
}

void CorvanRobotDockingStatusDialog::accept()
{
  QDialog::accept();
}

void CorvanRobotDockingStatusDialog::handleDockingStatusDataChanged()
{
  if (!OVQ_ASSERT((myDockingStatusPtr) && (myMessageLabel != NULL) && (myCountdownLabel != NULL)))
    return;
  const int secs = myDockingStatusPtr->getSecondsToShutdown();
  // The data can change for other reasons while the count stays the same. Returning here keeps
  // such updates from restarting the close timer or reopening a dismissed dialog.
  if (secs == mySecsToShutdown)
    return;
  mySecsToShutdown = secs;
  // OK works at exactly 0, so it cannot dismiss a running countdown.
  myOKButton->setEnabled(secs == 0);

  if (secs <= 0)
  {
    setMessage(4);
    if (myIsCriticalShown)
    {
      myIsCriticalShown = false;
      myIconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    }
    myCountdownLabel->setText(QString());
    startClose();
    return;
  }

  // A count of 1 gives message 3, the shutting-down text. A higher count depends on isForced(): at
  // 90 seconds a forced docking gives message 1, any other gives message 2.
  setMessage(secs == 1 ? 3 : (myDockingStatusPtr->isForced() ? 1 : 2));
  updateCountdown();
  if (!myIsCriticalShown)
  {
    myIsCriticalShown = true;
    myIconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  }
  // Disarms a close left from an earlier cancellation, so its timer cannot take away the new
  // countdown.
  stopClose();
  show();
}

void CorvanRobotDockingStatusDialog::handleConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected || OvQEnv::getIt()->isShuttingDown())
    return;
  qDebug("CorvanRobotDockingStatusDialog::handleConnectionChanged(%i)", robotId);
  close();
}

void CorvanRobotDockingStatusDialog::startClose()
{
  // The timer is made on first use and then reused; starting it again replaces the time still to
  // run.
  if (myCloseTimer == nullptr)
  {
    myCloseTimer = new QTimer(this);
    myCloseTimer->setSingleShot(true);
    connect(myCloseTimer, &QTimer::timeout, this, &CorvanRobotDockingStatusDialog::handleCloseTimeout);
  }
  myIsClosePending = true;
  myCloseTimer->start(CLOSE_TIMEOUT_MSECS);
}

void CorvanRobotDockingStatusDialog::stopClose()
{
  myIsClosePending = false;
}

void CorvanRobotDockingStatusDialog::handleCloseTimeout()
{
  close();
}

void CorvanRobotDockingStatusDialog::showEvent(QShowEvent *event)
{
  // Placed only on the first show, so later shows leave the dialog where the operator moved it.
  if (myIsFirstShow)
  {
    myIsFirstShow = false;
    CorvanMainWindow::placeDialog(this);
  }
  QDialog::showEvent(event);
}

void CorvanRobotDockingStatusDialog::closeEvent(QCloseEvent *event)
{
  // Refuses every close request that startClose() has not armed, whether it comes from the
  // window's close button or from code.
  if (!myIsClosePending)
  {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void CorvanRobotDockingStatusDialog::setMessage(int index)
{
  // During a countdown the index mostly stays the same, so the text and size are not worked out
  // again each second.
  if (myMessageLabel == nullptr || index == myMessageIndex)
    return;
  myMessageIndex = index;
  myMessageLabel->setText(myMessages[index]);

  const int oldHeight = height();
  adjustSize();
  if (height() < oldHeight)
    resize(width(), height() + 20);
  // The dialog only grows while it lives.
  if (width() > minimumWidth())
  {
    // The width reached becomes the new minimum. With a minimum of 250, a text fitted at 300 ends
    // at 310; a later text that needs only 280 stays at 310, so the dialog does not jump between
    // messages.
    resize(width() + 10, height());
    setMinimumWidth(width());
  }
  if (height() > minimumHeight())
  {
    resize(width(), height() + 10);
    setMinimumHeight(height());
  }
}

void CorvanRobotDockingStatusDialog::updateCountdown()
{
  // Below 2 there is no number to show, because the message alone tells of the shutdown or its
  // cancellation.
  if (mySecsToShutdown < 2)
  {
    myCountdownLabel->setText(QString());
    return;
  }
  // A count of 125 splits into 2 and 5 and reads "2 minutes, 5 seconds"; 61 reads "1 minute, 1
  // second"; 60 reads "1 minute, 0 seconds". Under a minute, blanks stand in for the minutes.
  const int minutes = mySecsToShutdown / 60;
  const int seconds = mySecsToShutdown % 60;
  QString minutesPart;
  if (minutes == 0)
    minutesPart = QStringLiteral("      ");
  else if (minutes == 1)
    minutesPart = tr("1 minute, ");
  else
    minutesPart = tr("%1 minutes, ").arg(minutes);
  // The one second follows the minutes directly: a marker is never followed
  // by a digit, which Qt would read as part of the marker.
  const QString text = seconds == 1 ? tr("%1%2 second").arg(minutesPart, QStringLiteral("1"))
                                    : tr("%1%2 seconds").arg(minutesPart, QString::number(seconds));
  myCountdownLabel->setText(text);
  myCountdownLabel->adjustSize();
  // The label's minimum width only rises, so the centred text shifts less as the digits change.
  if (myCountdownLabel->width() > myCountdownLabel->minimumWidth())
    myCountdownLabel->setMinimumWidth(myCountdownLabel->width());
}
