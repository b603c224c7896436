/*
 * Keeps the live status of one robot, such as waits, motors, localization, deliveries and busy
 * flags, and reports changes to observers. A setter compares and stores under the lock, releases
 * it, then sends the general change notice and, for values with a signal of their own, posts an
 * event carrying the new value. customEvent() later turns that event into the Qt signal in the
 * thread this object lives in, so setters can run on another thread. That is also where a timed
 * wait gets its one-second countdown, which handleTimeout() takes down to 0. Getters copy one
 * value at a time under the same lock.
 */
#include "OvQRobotStatusData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusProducer.h"

#include <QTimer>
#include <QVariant>

namespace {

/// The index of a wait or pause value, or -1 for another status type.
int waitIndex(int statusType)
{
  // The index picks the slot in myWaitState: 0 for the wait, 1 for the pause. isWaiting() and the
  // constructor use these two numbers directly, so they must change together.
  if (statusType == OvQRobotStatusData::STATUS_WAIT)
    return 0;
  if (statusType == OvQRobotStatusData::STATUS_PAUSE)
    return 1;
  return -1;
}

// Makes an event parameter that has its own copy of the text, so the caller's buffer may go away
// before the event is delivered. Null becomes the empty text.
QVariant *textParam(const char *text)
{
  return new QVariant(QString::fromLatin1(text != nullptr ? text : ""));
}

// Reads an event parameter that may be absent. The fallback covers only a null pointer; a value
// that cannot be converted gives 0, as QVariant::toInt() does.
int intParam(const QVariant *param, int missing)
{
  return param != nullptr ? param->toInt() : missing;
}

} // namespace

// Delegates to the constructor below first, so the fields have their defaults and the observed
// signals are registered before the producer is attached. The producer is kept twice: typed here,
// and in the base class through setProducer().
OvQRobotStatusData::OvQRobotStatusData(int robotId, OvQRobotStatusProducer *producer)
  : OvQRobotStatusData(robotId)
{
  OVQ_ASSERT(producer != NULL);
  myStatusProducer = producer;
  setProducer(producer);
}

// Starts without a producer. Safe drive and auto dock begin as enabled, so a first report of
// "enabled" is no change and sends no notice.
OvQRobotStatusData::OvQRobotStatusData(int robotId)
  : OvQDataSubject(nullptr, nullptr, nullptr, false),
    myRobotId(robotId),
    myStatusProducer(nullptr),
    mySafeDriveEnabled(true),
    myWaitTimer(nullptr),
    myWaitRemaining(0),
    myMotorsState(0),
    myLocalizationState(0),
    myLocalizationScore(0),
    myDeliveryAvailable(false),
    myDeliveryState(0),
    myAutoDockEnabled(true),
    myBusy(false),
    myIdleProcessingPending(false),
    myMapChangeInProgress(false)
{
  for (bool &isAvailable : myStatusAvailable)
    isAvailable = false;
  myWaitState[0] = WAIT_NONE_YET;
  myWaitState[1] = WAIT_NONE_YET;
  setObjectName(QStringLiteral("Robot Status Data"));
  setBlockWhenUnobserved(true);
  // The leading 2 is the code Qt's SIGNAL() macro puts before a signature. These are plain strings
  // which the compiler cannot check against the signals, so a renamed signal or changed parameter
  // must be carried over here by hand.
  addObservedSignal("2waitStarted(int, int)");
  addObservedSignal("2waitComplete(int, int)");
  addObservedSignal("2waitRemainingChanged(int)");
  addObservedSignal("2pathPlannerStatusChanged(const QString&)");
  addObservedSignal("2goalNameChanged(const QString&)");
  addObservedSignal("2motorsStateChanged(int)");
  addObservedSignal("2localizationStateChanged(int)");
  addObservedSignal("2deliveryStateChanged(int)");
  addObservedSignal("2deliveryRequestStatus(int, int)");
  addObservedSignal("2deliveryComplete(bool)");
  addObservedSignal("2busyChanged(bool)");
  addObservedSignal("2idleProcessingPendingChanged(bool)");
  addObservedSignal("2mapChangeInProgressChanged(bool)");
}

OvQRobotStatusData::~OvQRobotStatusData() = default;

int OvQRobotStatusData::robotId() const
{
  return myRobotId;
}

QRecursiveMutex *OvQRobotStatusData::getMutex()
{
  return &myMutex;
}

// Two pointers refer to the producer, so both have to be cleared. Without the second step
// getStatusProducer() would go on returning the old one.
void OvQRobotStatusData::clearProducer()
{
  OvQDataSubject::clearProducer();
  lockedStore(&myStatusProducer, nullptr, "OvQRobotStatusData::clearProducer()");
}

// The lock covers reading the pointer, not the use the caller makes of the producer afterwards.
OvQRobotStatusProducer *OvQRobotStatusData::getStatusProducer()
{
  lock("OvQRobotStatusData::getStatusProducer()");
  OvQRobotStatusProducer *result = myStatusProducer;
  unlock("OvQRobotStatusData::getStatusProducer()");
  return result;
}

// ---- getters ----------------------------------------------------------------

bool OvQRobotStatusData::isStatusAvailable(int statusType)
{
  // The type is used as an array index below, so a value outside 0 to STATUS_TYPE_COUNT - 1 is
  // answered with false first.
  if (statusType < 0 || statusType >= STATUS_TYPE_COUNT)
    return false;
  return lockedCopy(myStatusAvailable[statusType], "OvQRobotStatusData::isStatusAvailable()");
}

bool OvQRobotStatusData::isSafeDriveEnabled()
{
  return lockedCopy(mySafeDriveEnabled, "OvQRobotStatusData::isSafeDriveEnabled()");
}

int OvQRobotStatusData::getWaitState(int statusType)
{
  int index = waitIndex(statusType);
  // A type that is neither wait nor pause gets the same answer as one that has had no report yet.
  if (index < 0)
    return WAIT_NONE_YET;
  return lockedCopy(myWaitState[index], "OvQRobotStatusData::getWaitState()");
}

bool OvQRobotStatusData::isWaiting()
{
  lock("OvQRobotStatusData::isWaiting()");
  int wait = myWaitState[0];
  // Both values are read under one lock so that they belong together. A state counts only while
  // its status type is available, and the two differ: a wait of 30 counts as waiting, whereas a
  // pause counts only when it is WAIT_UNLIMITED.
  bool result = (myStatusAvailable[STATUS_PAUSE] && myWaitState[1] == WAIT_UNLIMITED) ||
                (myStatusAvailable[STATUS_WAIT] && (wait > 0 || wait == WAIT_UNLIMITED));
  unlock("OvQRobotStatusData::isWaiting()");
  return result;
}

QString OvQRobotStatusData::getPathPlannerStatus()
{
  // The bytes are read as Latin-1, as in textParam(), so the getter and the signal give the same
  // characters. fromLatin1() makes its own copy, so the QString does not depend on the locked copy
  // after this statement.
  return QString::fromLatin1(lockedCopy(myPathPlannerStatus, "OvQRobotStatusData::getPathPlannerStatus()").c_str());
}

QString OvQRobotStatusData::getGoalName()
{
  return QString::fromLatin1(lockedCopy(myGoalName, "OvQRobotStatusData::getGoalName()").c_str());
}

int OvQRobotStatusData::getMotorsState()
{
  return lockedCopy(myMotorsState, "OvQRobotStatusData::getMotorsState()");
}

int OvQRobotStatusData::getLocalizationState()
{
  return lockedCopy(myLocalizationState, "OvQRobotStatusData::getLocalizationState()");
}

double OvQRobotStatusData::getLocalizationScore()
{
  return lockedCopy(myLocalizationScore, "OvQRobotStatusData::getLocalizationScore()");
}

bool OvQRobotStatusData::isDeliveryAvailable()
{
  return lockedCopy(myDeliveryAvailable, "OvQRobotStatusData::isDeliveryAvailable()");
}

int OvQRobotStatusData::getDeliveryState()
{
  return lockedCopy(myDeliveryState, "OvQRobotStatusData::getDeliveryState()");
}

QString OvQRobotStatusData::getDeliveryPickup()
{
  return QString::fromLatin1(lockedCopy(myDeliveryPickup, "OvQRobotStatusData::getDeliveryPickup()").c_str());
}

QString OvQRobotStatusData::getDeliveryDestination()
{
  return QString::fromLatin1(lockedCopy(myDeliveryDestination, "OvQRobotStatusData::getDeliveryDestination()").c_str());
}

bool OvQRobotStatusData::isAutoDockEnabled()
{
  return lockedCopy(myAutoDockEnabled, "OvQRobotStatusData::isAutoDockEnabled()");
}

int OvQRobotStatusData::getWaitRemaining()
{
  return lockedCopy(myWaitRemaining, "OvQRobotStatusData::getWaitRemaining()");
}

bool OvQRobotStatusData::isBusy()
{
  return lockedCopy(myBusy, "OvQRobotStatusData::isBusy()");
}

bool OvQRobotStatusData::isIdleProcessingPending()
{
  return lockedCopy(myIdleProcessingPending, "OvQRobotStatusData::isIdleProcessingPending()");
}

bool OvQRobotStatusData::isMapChangeInProgress()
{
  return lockedCopy(myMapChangeInProgress, "OvQRobotStatusData::isMapChangeInProgress()");
}

// ---- setters ----------------------------------------------------------------

void OvQRobotStatusData::storeFlag(bool &stored, bool value, int signalId, const char *caller)
{
  // Comparing and storing under one lock keeps two writers from both seeing the old value. The
  // reference must be to a member guarded by this lock.
  lock(caller);
  if (stored == value) {
    unlock(caller);
    return;
  }
  stored = value;
  unlock(caller);
  // Posted after the store, so a slot never finds a value older than the one it was told. It may
  // find a newer one: after setBusy(true) and setBusy(false), busyChanged(true) can arrive when
  // isBusy() already answers false.
  postEmitSignalEvent(new OvQEmitSignalEvent(signalId, new QVariant(value)));
  internalNotifyDataChanged();
}

void OvQRobotStatusData::storeState(int &stored, int value, int signalId, const char *caller)
{
  // The state is not checked against its range here. emitStateSignal() does that on delivery, so a
  // state out of range is stored and returned by the getter but gets no signal.
  lock(caller);
  if (stored == value) {
    unlock(caller);
    return;
  }
  stored = value;
  unlock(caller);
  postEmitSignalEvent(new OvQEmitSignalEvent(signalId, new QVariant(value)));
  internalNotifyDataChanged();
}

void OvQRobotStatusData::storeText(std::string &stored, const char *text, int signalId,
                                   const char *caller)
{
  lock(caller);
  // The null test must come first, because comparing a std::string with a null pointer is
  // undefined. A null text therefore skips the comparison and is stored and announced as empty.
  if (text != nullptr && stored == text) {
    unlock(caller);
    return;
  }
  stored = text != nullptr ? text : "";
  unlock(caller);
  internalNotifyDataChanged();
  postEmitSignalEvent(new OvQEmitSignalEvent(signalId, textParam(text)));
}

void OvQRobotStatusData::setStatusAvailable(int statusType, bool isAvailable)
{
  if (statusType < 0 || statusType >= STATUS_TYPE_COUNT)
    return;
  lock("OvQRobotStatusData::setStatusAvailable()");
  if (myStatusAvailable[statusType] == isAvailable) {
    unlock("OvQRobotStatusData::setStatusAvailable()");
    return;
  }
  myStatusAvailable[statusType] = isAvailable;
  unlock("OvQRobotStatusData::setStatusAvailable()");
  // Availability has no signal of its own; observers learn of it from this notice and ask
  // isStatusAvailable().
  internalNotifyDataChanged();
}

void OvQRobotStatusData::setSafeDriveEnabled(bool isEnabled)
{
  lock("OvQRobotStatusData::setSafeDriveEnabled()");
  if (mySafeDriveEnabled == isEnabled) {
    unlock("OvQRobotStatusData::setSafeDriveEnabled()");
    return;
  }
  qDebug("OvQRobotStatusData::setSafeDriveEnabled(%i)", isEnabled ? 1 : 0);
  mySafeDriveEnabled = isEnabled;
  unlock("OvQRobotStatusData::setSafeDriveEnabled()");
  internalNotifyDataChanged();
}

void OvQRobotStatusData::setWaitState(int statusType, int value)
{
  int index = waitIndex(statusType);
  if (index < 0)
    return;
  lock("OvQRobotStatusData::setWaitState()");
  // A repeated value ends here, so reporting a wait of 30 twice does not start the countdown
  // again.
  if (myWaitState[index] == value) {
    unlock("OvQRobotStatusData::setWaitState()");
    return;
  }
  myWaitState[index] = value;
  unlock("OvQRobotStatusData::setWaitState()");
  internalNotifyDataChanged();
  // Here 0 means that no signal is due. A positive or unlimited value starts a wait, WAIT_NONE_YET
  // only sends the notice above, and what remains is a completed wait. For example, 30 for
  // STATUS_WAIT leads to waitStarted(STATUS_WAIT, 30).
  int signalId = 0;
  if (value > 0 || value == WAIT_UNLIMITED)
    signalId = EMIT_WAIT_STARTED;
  else if (value != WAIT_NONE_YET)
    signalId = EMIT_WAIT_COMPLETE;
  if (signalId != 0)
    postEmitSignalEvent(
      new OvQEmitSignalEvent(signalId, new QVariant(statusType), new QVariant(value)));
}

void OvQRobotStatusData::setPathPlannerStatus(const char *status)
{
  storeText(myPathPlannerStatus, status, EMIT_PATH_PLANNER_STATUS_CHANGED,
            "OvQRobotStatusData::setPathPlannerStatus()");
}

void OvQRobotStatusData::setGoalName(const char *goalName)
{
  storeText(myGoalName, goalName, EMIT_GOAL_NAME_CHANGED, "OvQRobotStatusData::setGoalName()");
}

void OvQRobotStatusData::setMotorsState(int state)
{
  storeState(myMotorsState, state, EMIT_MOTORS_STATE_CHANGED,
             "OvQRobotStatusData::setMotorsState()");
}

void OvQRobotStatusData::setLocalizationState(int state)
{
  storeState(myLocalizationState, state, EMIT_LOCALIZATION_STATE_CHANGED,
             "OvQRobotStatusData::setLocalizationState()");
}

void OvQRobotStatusData::setLocalizationScore(double score)
{
  lock("OvQRobotStatusData::setLocalizationScore()");
  // An exact comparison without tolerance: 0.80 followed by 0.81 sends a notice. The score has no
  // signal of its own.
  if (myLocalizationScore == score) {
    unlock("OvQRobotStatusData::setLocalizationScore()");
    return;
  }
  myLocalizationScore = score;
  unlock("OvQRobotStatusData::setLocalizationScore()");
  internalNotifyDataChanged();
}

void OvQRobotStatusData::setDeliveryState(bool isAvailable, int state, const char *pickup,
                                          const char *destination)
{
  lock("OvQRobotStatusData::setDeliveryState()");
  // The four values are compared and stored as one update. A null text never matches, so it counts
  // as a change. The getters lock separately, so pickup and destination read by two calls may come
  // from different updates.
  if (isAvailable == myDeliveryAvailable && state == myDeliveryState && pickup != nullptr &&
      myDeliveryPickup == pickup && destination != nullptr &&
      myDeliveryDestination == destination) {
    unlock("OvQRobotStatusData::setDeliveryState()");
    return;
  }
  myDeliveryAvailable = isAvailable;
  myDeliveryState = state;
  myDeliveryPickup = pickup != nullptr ? pickup : "";
  myDeliveryDestination = destination != nullptr ? destination : "";
  unlock("OvQRobotStatusData::setDeliveryState()");
  // The event carries only the state. When just the pickup changes, the signal repeats the same
  // state and slots have to fetch the texts themselves.
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_DELIVERY_STATE_CHANGED, new QVariant(state)));
  internalNotifyDataChanged();
}

// Nothing is stored, so there is no comparison and equal answers in a row are each posted.
// customEvent() checks both numbers before it emits.
void OvQRobotStatusData::notifyDeliveryRequestStatus(int command, int status)
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_DELIVERY_REQUEST_STATUS, new QVariant(command),
                                             new QVariant(status)));
}

void OvQRobotStatusData::notifyDeliveryComplete(bool isComplete)
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_DELIVERY_COMPLETE, new QVariant(isComplete)));
}

void OvQRobotStatusData::setAutoDockEnabled(bool isEnabled)
{
  lock("OvQRobotStatusData::setAutoDockEnabled()");
  if (myAutoDockEnabled == isEnabled) {
    unlock("OvQRobotStatusData::setAutoDockEnabled()");
    return;
  }
  myAutoDockEnabled = isEnabled;
  unlock("OvQRobotStatusData::setAutoDockEnabled()");
  internalNotifyDataChanged();
}

void OvQRobotStatusData::setBusy(bool isBusy)
{
  storeFlag(myBusy, isBusy, EMIT_BUSY_CHANGED, "OvQRobotStatusData::setBusy()");
}

void OvQRobotStatusData::setIdleProcessingPending(bool isPending)
{
  storeFlag(myIdleProcessingPending, isPending, EMIT_IDLE_PROCESSING_PENDING_CHANGED,
            "OvQRobotStatusData::setIdleProcessingPending()");
}

void OvQRobotStatusData::setMapChangeInProgress(bool isInProgress)
{
  storeFlag(myMapChangeInProgress, isInProgress, EMIT_MAP_CHANGE_IN_PROGRESS_CHANGED,
            "OvQRobotStatusData::setMapChangeInProgress()");
}

// ---- GUI thread -------------------------------------------------------------

void OvQRobotStatusData::handleTimeout()
{
  // Runs on each timer tick, and customEvent() also calls it directly to end a countdown.
  lock("OvQRobotStatusData::handleTimeout()");
  --myWaitRemaining;
  // Keeps the count from going below zero: a direct call with 0 gives -1 here, which becomes 0, is
  // reported as 0 and stops the timer.
  if (myWaitRemaining <= 0)
    myWaitRemaining = 0;
  int remaining = myWaitRemaining;
  unlock("OvQRobotStatusData::handleTimeout()");
  emit waitRemainingChanged(remaining);
  if (remaining == 0 && myWaitTimer != nullptr)
    myWaitTimer->stop();
}

void OvQRobotStatusData::emitStateSignal(int signalId, const QVariant *param)
{
  // A missing parameter becomes -1, which fails the range checks below, so no signal is sent for
  // it.
  int state = intParam(param, -1);
  switch (signalId) {
  case EMIT_MOTORS_STATE_CHANGED:
    if (OVQ_ASSERT((state >= 0) && (state < MOTORS_STATE_COUNT)))
      emit motorsStateChanged(state);
    break;
  case EMIT_LOCALIZATION_STATE_CHANGED:
    if (OVQ_ASSERT((state >= 0) && (state < LOCALIZATION_STATE_COUNT)))
      emit localizationStateChanged(state);
    break;
  case EMIT_DELIVERY_STATE_CHANGED:
    if (OVQ_ASSERT((state >= 0) && (state < DELIVERY_STATE_COUNT)))
      emit deliveryStateChanged(state);
    break;
  default:
    break;
  }
}

void OvQRobotStatusData::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(evt);
  // This range test relies on the signal ids being consecutive, with EMIT_WAIT_STARTED first and
  // EMIT_MAP_CHANGE_IN_PROGRESS_CHANGED last. An id added outside these two would go to the base
  // class and never reach the switch.
  if (signalEvent == nullptr || signalEvent->getSignalId() < EMIT_WAIT_STARTED ||
      signalEvent->getSignalId() > EMIT_MAP_CHANGE_IN_PROGRESS_CHANGED) {
    OvQDataSubject::customEvent(evt);
    return;
  }
  const QVariant *param = signalEvent->getSignalParam();
  const QVariant *param2 = signalEvent->getSignalParam2();
  int signalId = signalEvent->getSignalId();
  switch (signalId) {
  case EMIT_WAIT_STARTED: {
    int type = intParam(param, STATUS_WAIT);
    int value = intParam(param2, 0);
    qDebug("%sOvQRobotStatusData::customEvent emit waitStarted(%i, %i)",
           OvQ::getRobotLogPrefix(myRobotId), type, value);
    // Sent before the countdown is updated, so a directly connected slot that calls
    // getWaitRemaining() still gets the earlier count.
    emit waitStarted(type, value);
    lock("OvQRobotStatusData::customEvent()");
    if (type == STATUS_WAIT) {
      myWaitRemaining = value;
      // Created at the first wait and then reused. As a child of this object it is deleted with
      // it, and being made here puts it in the thread that handles its ticks.
      if (myWaitTimer == nullptr) {
        myWaitTimer = new QTimer(this);
        OVQ_CHECK_PTR(myWaitTimer);
        connect(myWaitTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
      }
      if (myWaitRemaining > 0) {
        // The full count first, then one less each second. (Reported here
        // rather than by counting one up for the tick to take off, which
        // would overflow on the longest wait a server can send.)
        emit waitRemainingChanged(myWaitRemaining);
        // Starting a running timer restarts its interval, so a new wait replaces the old one: with
        // 12 seconds left, a wait of 10 reports 10 and then 9 a second later.
        myWaitTimer->start(1000);
      } else {
        // An unlimited wait has no countdown; one still running from an
        // earlier timed wait would count it down to 0.
        myWaitTimer->stop();
      }
    } else {
      // A pause has no countdown. Setting 0 and calling handleTimeout() reports 0 remaining and
      // stops a timer left from a wait. The call locks again on the same thread, which needs the
      // mutex to be recursive.
      myWaitRemaining = 0;
      handleTimeout();
    }
    unlock("OvQRobotStatusData::customEvent()");
    break;
  }
  case EMIT_WAIT_COMPLETE: {
    int type = intParam(param, STATUS_WAIT);
    int value = intParam(param2, 0);
    qDebug("OvQRobotStatusData::customEvent emit waitComplete(%i, %i)", type, value);
    emit waitComplete(type, value);
    lock("OvQRobotStatusData::customEvent()");
    // Ends the countdown early if the wait finished before its time, so observers see 0 and no
    // further ticks follow.
    myWaitRemaining = 0;
    handleTimeout();
    unlock("OvQRobotStatusData::customEvent()");
    break;
  }
  case EMIT_PATH_PLANNER_STATUS_CHANGED:
    emit pathPlannerStatusChanged(param != nullptr ? param->toString() : QString(""));
    break;
  case EMIT_GOAL_NAME_CHANGED:
    emit goalNameChanged(param != nullptr ? param->toString() : QString(""));
    break;
  case EMIT_MOTORS_STATE_CHANGED:
  case EMIT_LOCALIZATION_STATE_CHANGED:
  case EMIT_DELIVERY_STATE_CHANGED:
    emitStateSignal(signalId, param);
    break;
  case EMIT_DELIVERY_REQUEST_STATUS: {
    int command = intParam(param, -1);
    int status = intParam(param2, -1);
    // Only the three delivery commands are let through. A missing parameter is -1 and is meant to
    // fail like an unknown command; the break leaves the switch without a signal.
    if (!OVQ_ASSERT((command == OvQRobotCommands::CALL_TO_DELIVER) ||
                    (command == OvQRobotCommands::CHANGE_DELIVERY) ||
                    (command == OvQRobotCommands::CANCEL_DELIVERY)))
      break;
    if (!OVQ_ASSERT((status >= 0) && (status < DELIVERY_REQUEST_STATUS_COUNT)))
      break;
    emit deliveryRequestStatus(command, status);
    break;
  }
  case EMIT_DELIVERY_COMPLETE:
    // A missing parameter is read as false, here and for the flags below.
    emit deliveryComplete(param != nullptr && param->toBool());
    break;
  case EMIT_BUSY_CHANGED:
    emit busyChanged(param != nullptr && param->toBool());
    break;
  case EMIT_IDLE_PROCESSING_PENDING_CHANGED:
    emit idleProcessingPendingChanged(param != nullptr && param->toBool());
    break;
  case EMIT_MAP_CHANGE_IN_PROGRESS_CHANGED:
    emit mapChangeInProgressChanged(param != nullptr && param->toBool());
    break;
  default:
    break;
  }
}
