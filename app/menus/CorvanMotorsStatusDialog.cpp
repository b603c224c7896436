/*
 * Shows a robot's motor state in a dialog that opens and closes itself. setRobotId() prepares one
 * text per state, connects to the robot's status data and passes the current state to
 * handleMotorsStateChanged(), the same slot that later changes reach. States 1 to 3 cancel a
 * pending close and show the dialog, while 0 leads to startClose(), which waits for the timer or
 * closes at once. myIsClosed and myIsCloseTimerStarted track this, and showEvent() resets both at
 * each opening.
 */
#include "CorvanMotorsStatusDialog.h"

#include "CorvanMainWindow.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"

#include <QApplication>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

CorvanMotorsStatusDialog::CorvanMotorsStatusDialog(const QString &caption, int robotId, QWidget *parent,
                                                   const char *name, bool isModal, Qt::WindowFlags flags)
  : QDialog(parent, flags),
    myRobotId(0),
    myIsEnableAvailable(false),
    myMessageLabel(nullptr),
    myButton(nullptr),
    myCloseTimer(nullptr),
    myIsCloseTimerStarted(false),
    myIsClosed(true),
    myCloseTimeout(1000),
    myIsFirstShow(true)
{
  setObjectName(QString::fromLatin1(name));
  setModal(isModal);

  // Index 0 holds the text for a robot that cannot be enabled from here, index 1 the one that
  // names the Enable button.
  myDisabledInstructions[0] = tr("The robot does not support the enabling of\nits motors from %1.\n\n"
                                 "Please consult the system documentation for\ninstructions.")
                                  .arg(OvQEnv::getIt()->getAppName());
  myDisabledInstructions[1] = tr("Click the Enable button to re-enable the\nrobot's motors.");
  myEStopInstructions[0] = myDisabledInstructions[0];
  myEStopInstructions[1] = tr("Afterwards, click the Enable button to\nre-enable the robot's motors.");

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  layout->addSpacing(5);
  myMessageLabel = new OvQLabel(this);
  myMessageLabel->setText(QStringLiteral("\n\n"));
  layout->addWidget(myMessageLabel, 3, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch();
  OvQHBox *buttonBox = new OvQHBox(this);
  buttonBox->setMargin(10);
  myButton = new OvQPushButton(tr("OK"), buttonBox);
  // The OK text and this connection match the initial myIsEnableAvailable of false. setRobotId()
  // rewires the button only when that value changes, so the two must start out in agreement.
  connect(myButton, &QPushButton::clicked, this, &CorvanMotorsStatusDialog::accept);
  layout->addWidget(buttonBox);

  myCloseTimer = new QTimer(this);
  myCloseTimer->setSingleShot(true);
  connect(myCloseTimer, &QTimer::timeout, this, &CorvanMotorsStatusDialog::handleCloseTimeout);

  setWindowTitle(caption);
  OvQEnv::getIt()->addRobotIdListener(this);
  // Comes last because it uses the label, the button, the timer and the instruction texts. For
  // robot 0 it returns at once, as myRobotId already is 0.
  setRobotId(robotId);
}

CorvanMotorsStatusDialog::~CorvanMotorsStatusDialog() = default;

void CorvanMotorsStatusDialog::setCloseTimeout(int msecs)
{
  if (!OVQ_ASSERT(msecs >= 0))
    return;
  myCloseTimeout = msecs;
}

int CorvanMotorsStatusDialog::robotId() const
{
  return myRobotId;
}

QString CorvanMotorsStatusDialog::messageText() const
{
  return myMessageLabel->text();
}

void CorvanMotorsStatusDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  // Without this, state changes of the previous robot would still set the text and open the
  // dialog.
  if (myRobotId != 0 && myRobotStatusPtr)
    disconnect(myRobotStatusPtr.data(), &OvQRobotStatusData::motorsStateChanged, this,
               &CorvanMotorsStatusDialog::handleMotorsStateChanged);

  const bool wasEnableAvailable = myIsEnableAvailable;
  myRobotId = robotId;
  myRobotStatusPtr = nullptr;
  myIsEnableAvailable = false;

  if (robotId != 0)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    QString robotName;
    if (toolkit != nullptr)
    {
      myRobotStatusPtr = toolkit->getRobotStatusData();
      robotName = toolkit->robotName();
      OvQRobotCommander *commander = toolkit->getRobotCommander();
      myIsEnableAvailable =
          commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::ENABLE_MOTORS);
    }
    // A robot that accepts ENABLE_MOTORS gives index 1, so its text for state 3 ends with the
    // request to click Enable; otherwise the text points to the documentation.
    const int index = myIsEnableAvailable ? 1 : 0;
    myStateTexts[0] = tr("Robot %1's motors are enabled.").arg(robotName);
    myStateTexts[1] = tr("The emergency stop on robot %1\nhas been pressed.\n\n"
                         "To restart the robot, release the emergency\n"
                         "stop and press the \"On\" button on the robot.\n\n%2")
                          .arg(robotName, myEStopInstructions[index]);
    myStateTexts[2] = tr("The emergency stop on robot %1\nhas been released.\n\n%2")
                          .arg(robotName, myDisabledInstructions[index]);
    myStateTexts[3] =
        tr("Robot %1's motors have been disabled.\n\n%2").arg(robotName, myDisabledInstructions[index]);
  }

  if (wasEnableAvailable != myIsEnableAvailable)
  {
    // The null slot removes every connection from the button's click to this dialog, so one click
    // cannot both send the command and close the dialog.
    disconnect(myButton, &QPushButton::clicked, this, nullptr);
    if (myIsEnableAvailable)
    {
      myButton->setText(tr("Enable"));
      connect(myButton, &QPushButton::clicked, this, &CorvanMotorsStatusDialog::handleEnable);
    }
    else
    {
      myButton->setText(tr("OK"));
      connect(myButton, &QPushButton::clicked, this, &CorvanMotorsStatusDialog::accept);
    }
  }

  // A close that the switch calls for happens at once.
  const int closeTimeout = myCloseTimeout;
  myCloseTimeout = 0;
  if (myRobotStatusPtr && myRobotStatusPtr->isStatusAvailable(OvQRobotStatusData::STATUS_MOTORS))
  {
    connect(myRobotStatusPtr.data(), &OvQRobotStatusData::motorsStateChanged, this,
            &CorvanMotorsStatusDialog::handleMotorsStateChanged);
    // The state the robot already has is treated like a reported change, so switching to a robot
    // in state 1, 2 or 3 opens the dialog right away.
    handleMotorsStateChanged(myRobotStatusPtr->getMotorsState());
  }
  else
  {
    myMessageLabel->setText(tr("Motor status information is not available."));
    myButton->setEnabled(false);
    startClose();
  }
  // Restored so that later closes wait again.
  myCloseTimeout = closeTimeout;
}

// QWidget::show() is not virtual, so the raise happens only for calls made through this class.
void CorvanMotorsStatusDialog::show()
{
  QDialog::show();
  // Brought up raised when the operator is busy in another program.
  if (QApplication::activeWindow() == nullptr)
    raise();
}

void CorvanMotorsStatusDialog::accept()
{
  // Makes handleCloseTimeout() ignore a timer that is still running after the button closed the
  // dialog.
  myIsClosed = true;
  QDialog::accept();
}

void CorvanMotorsStatusDialog::reject()
{
}

void CorvanMotorsStatusDialog::handleEnable()
{
  OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQRobotToolkit::getIt(myRobotId) : nullptr;
  OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  if (!OVQ_ASSERT(commander != NULL))
    return;
  commander->sendCommand(OvQRobotCommands::ENABLE_MOTORS);
  // A stopgap text until the next state arrives; the dialog is not closed here, as state 0 does
  // that.
  myMessageLabel->setText(tr("Enabling the motors..."));
}

void CorvanMotorsStatusDialog::handleMotorsStateChanged(int state)
{
  // The state is used as an index into myStateTexts, so a value outside the array has to be
  // refused first.
  if (!OVQ_ASSERT((state >= 0) && (state < OvQRobotStatusData::MOTORS_STATE_COUNT)))
    return;
  myMessageLabel->setText(myStateTexts[state]);
  if (state == 0)
  {
    myButton->setEnabled(false);
    startClose();
    return;
  }
  // The motors went off again: a close on its way would hide the news.
  stopClose();
  // In state 1 the stop is still pressed and its text asks for the release first, so the button
  // stays disabled until state 2 or 3.
  myButton->setEnabled(state != 1);
  show();
}

void CorvanMotorsStatusDialog::handleCloseTimeout()
{
  if (myIsClosed)
    return;
  myIsClosed = true;
  // Names the base class on purpose: the dialog's own reject() is empty, and calling it would
  // leave the dialog open.
  QDialog::reject();
}

void CorvanMotorsStatusDialog::handleConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected || OvQEnv::getIt()->isShuttingDown())
    return;
  qDebug("CorvanMotorsStatusDialog::handleConnectionChanged(%i)", robotId);
  myMessageLabel->setText(tr("Lost connection to the robot."));
  // With the default timeout of 1000 ms an open dialog shows the message for one second; a closed
  // one stays closed.
  startClose();
}

void CorvanMotorsStatusDialog::showEvent(QShowEvent *event)
{
  // Without these resets a reopened dialog would still count as closed, and startClose() would
  // return without doing anything.
  myIsCloseTimerStarted = false;
  myIsClosed = false;
  if (myIsFirstShow)
  {
    // Placed at the first opening only, so later ones do not move it back.
    myIsFirstShow = false;
    CorvanMainWindow::placeDialog(this);
  }
  QDialog::showEvent(event);
}

void CorvanMotorsStatusDialog::startClose()
{
  if (myIsClosed)
    return;
  if (myCloseTimer != nullptr && myCloseTimeout > 0)
  {
    // A repeated request does not restart the countdown: with 1000 ms, state 0 followed 600 ms
    // later by a lost connection still closes 1000 ms after the first.
    if (!myIsCloseTimerStarted)
    {
      myIsCloseTimerStarted = true;
      myCloseTimer->start(myCloseTimeout);
    }
    return;
  }
  // A timer left over from an earlier request could otherwise fire after the dialog is opened
  // again.
  myCloseTimer->stop();
  myIsClosed = true;
  QDialog::accept();
}

void CorvanMotorsStatusDialog::stopClose()
{
  myCloseTimer->stop();
  // Cleared together with the timer; if it stayed true, the next startClose() would take the timer
  // as running and never start it.
  myIsCloseTimerStarted = false;
}
