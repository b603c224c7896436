/*
 * Shows the time a robot still has to wait, or that it is paused. setRobotId() binds the robot's
 * status data, and once that is initialized the current state is read and handed to
 * handleWaitStarted(), which the waitStarted signal also calls. A timed wait then runs on the
 * local timer: handleTimeout() takes one second at a time off myRemaining and writes the text,
 * until the count runs out or handleWaitComplete() ends it.
 */
#include "CorvanStatusWaitState.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"

#include <QLabel>
#include <QTimer>

namespace {

constexpr int COUNTDOWN_STEP_MS = 1000;
constexpr int WAIT_KIND = OvQRobotStatusData::STATUS_WAIT;
constexpr int PAUSE_KIND = OvQRobotStatusData::STATUS_PAUSE;

} // namespace

CorvanStatusWaitState::CorvanStatusWaitState(int robotId, QWidget *parent, bool followsCurrentRobot)
  : OvQHBox(parent),
    myRobotId(0),
    myFollowsCurrentRobot(followsCurrentRobot),
    myIconLabel(new QLabel(this)),
    myTextLabel(new QLabel(this)),
    myRobotStatusData(nullptr),
    myRemaining(0),
    myTimer(new QTimer(this))
{
  myTextLabel->setTextFormat(Qt::PlainText);
  myTextLabel->setMinimumWidth(25);
  myTimer->setObjectName(QStringLiteral("WaitStateTimer"));
  // The timer has not been started yet, so Qt reports its id as -1 here.
  qDebug("CorvanStatusWaitState::ctor() created QTimer: name = %s, id = %i",
         qPrintable(myTimer->objectName()), myTimer->timerId());
  connect(myTimer, &QTimer::timeout, this, &CorvanStatusWaitState::handleTimeout);
  // Virtual calls made during construction, such as this one and setRobotId() below, run this
  // class's versions and not those of a subclass.
  setStatusPixmap(QStringLiteral("disabled_timer.png"));
  if (myFollowsCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

CorvanStatusWaitState::~CorvanStatusWaitState()
{
  if (myTimer != nullptr)
  {
    qDebug("CorvanStatusWaitState::dtor timer %s id = %i", qPrintable(myTimer->objectName()), myTimer->timerId());
    myTimer->stop();
  }
}

int CorvanStatusWaitState::robotId() const
{
  return myRobotId;
}

QString CorvanStatusWaitState::text() const
{
  return myTextLabel->text();
}

bool CorvanStatusWaitState::isCountingDown() const
{
  return myTimer->isActive();
}

void CorvanStatusWaitState::setRobotId(int robotId)
{
  // Lets go of the previous robot first, so that neither its notices nor its countdown reach the
  // display of the next one.
  if (myRobotId != 0)
  {
    if (myRobotStatusData != nullptr)
      disconnect(myRobotStatusData, nullptr, this, nullptr);
    myTimer->stop();
  }
  myRobotId = robotId;
  myRobotStatusData = nullptr;
  if (robotId == 0)
  {
    setStatusPixmap(QStringLiteral("disabled_timer.png"));
    return;
  }
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  myRobotStatusData = toolkit->getRobotStatusData();
  if (!OVQ_ASSERT(myRobotStatusData != NULL))
    return;
  // A true result is taken to mean that the data is ready, so the slot is called directly;
  // otherwise it is left to the notice.
  if (myRobotStatusData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDestroyed())))
    handleInitialized();
}

void CorvanStatusWaitState::handleInitialized()
{
  if (!OVQ_ASSERT(myRobotStatusData != NULL))
    return;
  if (myFollowsCurrentRobot)
  {
    // The unique connections keep a repeated handleInitialized() for the same data from having one
    // notice handled twice.
    connect(myRobotStatusData, &OvQRobotStatusData::waitStarted, this, &CorvanStatusWaitState::handleWaitStarted,
            Qt::UniqueConnection);
    connect(myRobotStatusData, &OvQRobotStatusData::waitComplete, this, &CorvanStatusWaitState::handleWaitComplete,
            Qt::UniqueConnection);
  }
  handleDataChanged();
}

void CorvanStatusWaitState::handleDataChanged()
{
  if (!OVQ_ASSERT(myRobotStatusData != NULL))
    return;
  // An unlimited pause is looked at first and wins: a timed wait that is present as well is not
  // shown.
  if (myRobotStatusData->isStatusAvailable(PAUSE_KIND) &&
      myRobotStatusData->getWaitState(PAUSE_KIND) == OvQRobotStatusData::WAIT_UNLIMITED)
  {
    handleWaitStarted(PAUSE_KIND, OvQRobotStatusData::WAIT_UNLIMITED);
    return;
  }
  if (myRobotStatusData->isStatusAvailable(WAIT_KIND))
  {
    const int wait = myRobotStatusData->getWaitState(WAIT_KIND);
    if (wait >= 1 || wait == OvQRobotStatusData::WAIT_UNLIMITED)
      handleWaitStarted(WAIT_KIND, wait);
  }
}

// Both the pointer and the id are reset, so that a later setRobotId() does not try to disconnect
// from the deleted object.
void CorvanStatusWaitState::handleDestroyed()
{
  myRobotStatusData = nullptr;
  myRobotId = 0;
  if (myTimer->isActive())
    myTimer->stop();
}

void CorvanStatusWaitState::handleWaitStarted(int kind, int seconds)
{
  setStatusPixmap(QStringLiteral("timer.png"));
  if (kind == WAIT_KIND)
  {
    myRemaining = seconds;
    if (seconds > 0)
    {
      // handleTimeout() takes one off at once, so one is added: 45 becomes 46, is shown as "45
      // sec", and the first timer step a second later gives 44.
      myRemaining = seconds + 1;
      handleTimeout();
      myTimer->start(COUNTDOWN_STEP_MS);
    }
  }
  else if (kind == PAUSE_KIND)
  {
    myRemaining = -1;
    // A countdown still running would overwrite the pause text at its next step.
    myTimer->stop();
    setText(tr("PAUSED "));
  }
}

void CorvanStatusWaitState::handleWaitComplete(int, int)
{
  setStatusPixmap(QStringLiteral("disabled_timer.png"));
  myTimer->stop();
  setText(QString());
}

void CorvanStatusWaitState::handleTimeout()
{
  myRemaining -= 1;
  qDebug("CorvanStatusWaitState::handleTimeout() remaining = %i", myRemaining);
  if (myTextLabel == nullptr)
    return;
  // Whole minutes plus one: 120 gives 3 min, 119 down to 60 give 2 min, and from 59 on the seconds
  // are shown.
  if (myRemaining >= 60)
  {
    setText(tr("%1 min  ").arg(myRemaining / 60 + 1, 3));
  }
  else if (myRemaining >= 1)
  {
    setText(tr("%1 sec  ").arg(myRemaining, 3));
  }
  else
  {
    // Reaching 0 ends the display here, without waiting for waitComplete.
    setStatusPixmap(QStringLiteral("disabled_timer.png"));
    setText(QString());
    myTimer->stop();
  }
}

void CorvanStatusWaitState::setStatusPixmap(const QString &fileName)
{
  myIconFileName = fileName;
  myIconLabel->setPixmap(OvQEnv::getIt()->getPixmap(fileName, QStringLiteral("status/")));
  // repaint() draws at once instead of at the next pass of the event loop.
  myIconLabel->repaint();
}

void CorvanStatusWaitState::setText(const QString &text)
{
  myTextLabel->setText(text);
  // The label grows to its widest text and never shrinks, so that the
  // status bar does not jitter.
  if (myTextLabel->minimumWidth() < myTextLabel->width())
    myTextLabel->setMinimumWidth(myTextLabel->width());
}
