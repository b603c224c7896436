/*
 * Turns changes made on several threads into signals emitted from the event loop: setters post
 * events, and customEvent() emits the matching signals in the subject's own thread. A pending flag
 * folds a run of changes into one dataChanged(). While a producer is set, connects and disconnects
 * are only noted; a queued pass then recounts the observers and pauses or resumes the producer, or
 * blocks or unblocks the signals. The state bits are atomic, and steps that must hold together use
 * a recursive mutex, shared between subjects unless getMutex() is overridden.
 */
#include "OvQDataSubject.h"

#include "OvQAssert.h"
#include "OvQDataProducer.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"

#include <QCoreApplication>
#include <QMetaMethod>

namespace {
// Shared by every subject without a mutex of its own. Never destroyed, so
// that subjects still torn down during static destruction can lock it.
QRecursiveMutex *sharedMutex()
{
  // Recursive because locked methods call others that lock again, as internalNotifyDataChanged()
  // does with postEmitSignalEvent().
  static QRecursiveMutex *mutex = new QRecursiveMutex;
  return mutex;
}

// Once the application is gone, or while it closes, there is nothing left
// to pause production for; the environment must not be made anew then.
bool isEnvShuttingDown()
{
  if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown())
    return true;
  return OvQEnv::getIt()->isShuttingDown();
}
}

OvQDataSubject::OvQDataSubject(QObject *parent, const char *name, OvQDataProducer *producer, bool pausable)
  : QObject(parent),
    myProducer(producer),
    myState(pausable ? STATE_PAUSABLE : 0u),
    myBlockCount(0),
    myBlockedUnobserved(false),
    myConnectNoted(false),
    myDisconnectNoted(false),
    myObserverPassQueued(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

OvQDataSubject::~OvQDataSubject() = default;

bool OvQDataSubject::isInitialized()
{
  lock();
  bool result = isStateSet(STATE_INITIALIZED);
  unlock();
  return result;
}

bool OvQDataSubject::connectInitialized(QObject *receiver, const char *initSlot, const char *destroyedSlot)
{
  // Checking and connecting happen under one lock. Otherwise the subject could become initialized
  // and announce it between the two, and the receiver would wait for a signal already sent.
  lock();
  bool wasInitialized = isStateSet(STATE_INITIALIZED);
  if (!wasInitialized && receiver != nullptr && initSlot != nullptr)
  {
    // Removing the slot first keeps a repeated call from connecting it twice.
    QObject::disconnect(this, nullptr, receiver, initSlot);
    QObject::connect(this, SIGNAL(initialized()), receiver, initSlot);
  }
  if (receiver != nullptr && destroyedSlot != nullptr)
  {
    QObject::disconnect(this, nullptr, receiver, destroyedSlot);
    QObject::connect(this, SIGNAL(destroyed()), receiver, destroyedSlot);
  }
  unlock();
  return wasInitialized;
}

void OvQDataSubject::setInitialized(bool value)
{
  bool becameInitialized = false;
  lock();
  if (value != isStateSet(STATE_INITIALIZED))
  {
    if (value)
    {
      setState(STATE_INITIALIZED);
      becameInitialized = true;
    }
    else
    {
      clearState(STATE_INITIALIZED);
    }
  }
  // Also reached when the subject was initialized before: a repeated true posts nothing but marks
  // the data current again, unless production is paused.
  if (value && !isStateSet(STATE_PRODUCTION_PAUSED))
    setState(STATE_DATA_CURRENT);
  unlock();
  if (becameInitialized)
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_INITIALIZED));
}

bool OvQDataSubject::isDataCurrent()
{
  lock();
  bool result = isStateSet(STATE_INITIALIZED) && isStateSet(STATE_DATA_CURRENT);
  unlock();
  return result;
}

void OvQDataSubject::lock(const char *)
{
  getMutex()->lock();
}

void OvQDataSubject::unlock(const char *)
{
  getMutex()->unlock();
}

void OvQDataSubject::connectDataChanged(QObject *receiver, const char *slotName)
{
  if (!OVQ_ASSERT((receiver != NULL) && (slotName != NULL)))
    return;
  // This drops every slot of the receiver from dataChanged(), not just the named one: connecting
  // slot A and then slot B leaves only B.
  QObject::disconnect(this, SIGNAL(dataChanged()), receiver, nullptr);
  QObject::connect(this, SIGNAL(dataChanged()), receiver, slotName);
}

void OvQDataSubject::notifyDataChanged()
{
  internalNotifyDataChanged();
}

int OvQDataSubject::robotId() const
{
  qWarning("OvQDataSubject::robotId() method should be overridden for %s", qPrintable(objectName()));
  return 0;
}

void OvQDataSubject::recursiveBlockSignals(bool block)
{
  internalRecursiveBlockSignals(block, true);
}

void OvQDataSubject::destroy()
{
  // Without a producer, the disconnects that follow are no longer noted and cannot pause or resume
  // anything.
  setProducer(nullptr);
  // Posted directly: this notice must arrive even while signals are blocked.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_DISCONNECT_ALL));
  // Queued behind the notice, so receivers hear of the end while the object still exists.
  deleteLater();
}

OvQDataProducer *OvQDataSubject::getProducer()
{
  return myProducer;
}

void OvQDataSubject::clearProducer()
{
  myProducer = nullptr;
}

void OvQDataSubject::internalNotifyDataChanged()
{
  lock();
  if (!isStateSet(STATE_NOTIFY_PENDING))
  {
    // customEvent() clears the flag under this same lock, so the event cannot be handled before
    // the flag is set. Three changes before the event is handled give one dataChanged().
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_DATA_CHANGED));
    setState(STATE_NOTIFY_PENDING);
  }
  unlock();
}

QRecursiveMutex *OvQDataSubject::getMutex()
{
  return sharedMutex();
}

void OvQDataSubject::setProducer(OvQDataProducer *producer)
{
  myProducer = producer;
}

bool OvQDataSubject::isPausable() const
{
  return isStateSet(STATE_PAUSABLE);
}

bool OvQDataSubject::isBlockWhenUnobserved() const
{
  return isStateSet(STATE_BLOCK_WHEN_UNOBSERVED);
}

void OvQDataSubject::setPausable(bool pausable)
{
  if (pausable)
    setState(STATE_PAUSABLE);
  else
    clearState(STATE_PAUSABLE);
}

void OvQDataSubject::setBlockWhenUnobserved(bool block)
{
  if (block)
    setState(STATE_BLOCK_WHEN_UNOBSERVED);
  else
    clearState(STATE_BLOCK_WHEN_UNOBSERVED);
}

void OvQDataSubject::addObservedSignal(const char *signalName)
{
  if (!OVQ_ASSERT(signalName != NULL))
    return;
  lock();
  if (!myObservedSignals)
  {
    myObservedSignals.reset(new std::vector<std::string>);
    // The first added signal also brings in dataChanged(), so added signals extend the default
    // instead of replacing it.
    myObservedSignals->push_back(SIGNAL(dataChanged()));
  }
  myObservedSignals->push_back(signalName);
  unlock();
}

void OvQDataSubject::internalRecursiveBlockSignals(bool block, bool useLock)
{
  if (useLock)
    lock();
  if (block)
  {
    // Blocks are counted: after two of them the first unblock leaves the signals blocked, and the
    // second opens them.
    ++myBlockCount;
    clearState(STATE_NOTIFY_PENDING);
    blockSignals(true);
  }
  else if (myBlockCount >= 1)
  {
    --myBlockCount;
    if (myBlockCount == 0)
    {
      // A change made while blocked sets the pending flag although its event is thrown away. Left
      // set, the flag would keep every later change from being posted.
      clearState(STATE_NOTIFY_PENDING);
      blockSignals(false);
    }
  }
  else
  {
    qWarning("OvQDataSubject::internalRecursiveBlockSignals() mismatched block/unblock count for %s",
             qPrintable(objectName()));
    myBlockCount = 0;
    clearState(STATE_NOTIFY_PENDING);
    blockSignals(false);
  }
  if (useLock)
    unlock();
}

void OvQDataSubject::postEmitSignalEvent(OvQEmitSignalEvent *event)
{
  if (event == nullptr)
    return;
  // The blocked flag is changed under the lock by the GUI thread while
  // setters on other threads post here.
  lock();
  // The event belongs to this method: it is deleted when signals are blocked, and otherwise handed
  // to the event queue.
  if (signalsBlocked())
    delete event;
  else
    QCoreApplication::postEvent(this, event);
  unlock();
}

bool OvQDataSubject::isStateSet(unsigned int mask) const
{
  // With several bits in the mask, one of them being set is enough.
  return (myState.load() & mask) != 0;
}

void OvQDataSubject::setState(unsigned int mask)
{
  myState.fetch_or(mask);
}

void OvQDataSubject::clearState(unsigned int mask)
{
  myState.fetch_and(~mask);
}

void OvQDataSubject::printMutexDbgInfo()
{
  qDebug("OvQDataSubject::printMutexDbgInfo() not tracking locks");
}

void OvQDataSubject::noteLock()
{
}

void OvQDataSubject::noteUnlock()
{
}

void OvQDataSubject::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr)
    return;
  switch (signalEvent->getSignalId())
  {
  case EMIT_INITIALIZED:
  {
    // initialized() goes first, so a receiver that connects to dataChanged() in its initialization
    // slot still gets the one that follows.
    emit initialized();
    emit dataChanged();
    lock();
    if (isStateSet(STATE_PAUSABLE | STATE_BLOCK_WHEN_UNOBSERVED))
    {
      // Taken as observed so that the recount below pauses or blocks when
      // nobody is there.
      setState(STATE_OBSERVED);
      // Released first, because the handler may call the producer, whose lock must be taken before
      // the subject's.
      unlock();
      handleObserverDisconnected();
    }
    else
    {
      unlock();
    }
    break;
  }
  case EMIT_DATA_CHANGED:
  {
    lock();
    // Cleared before emitting, so that a change made by one of the slots posts a new event.
    clearState(STATE_NOTIFY_PENDING);
    if (!isStateSet(STATE_OBSERVED) && isStateSet(STATE_PAUSABLE | STATE_BLOCK_WHEN_UNOBSERVED))
    {
      unlock();
      break;
    }
    unlock();
    emit dataChanged();
    break;
  }
  case EMIT_DISCONNECT_ALL:
  {
    lock();
    // Like QObject's destructor, announce the end even while the subject's
    // signals are blocked: receivers are disconnected right after and would
    // otherwise never learn of it.
    bool wasBlocked = blockSignals(false);
    emit destroyed(this);
    blockSignals(wasBlocked);
    // The receivers just told are cut off, so the destroyed() that QObject's destructor emits
    // later does not reach them a second time.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    unlock();
    break;
  }
  default:
    break;
  }
}

void OvQDataSubject::connectNotify(const QMetaMethod &signal)
{
  if (myProducer.load() != nullptr)
  {
    // Noted before the pass is claimed. The other way round, a pass running between the two steps
    // would miss the note, and no further pass would be queued for it.
    myConnectNoted = true;
    if (!myObserverPassQueued.exchange(true))
      QMetaObject::invokeMethod(this, [this] { processObserverChanges(); }, Qt::QueuedConnection);
  }
  QObject::connectNotify(signal);
}

void OvQDataSubject::disconnectNotify(const QMetaMethod &signal)
{
  if (myProducer.load() != nullptr)
  {
    myDisconnectNoted = true;
    if (!myObserverPassQueued.exchange(true))
      QMetaObject::invokeMethod(this, [this] { processObserverChanges(); }, Qt::QueuedConnection);
  }
  QObject::disconnectNotify(signal);
}

void OvQDataSubject::processObserverChanges()
{
  // Cleared before the notes are read: a change noted from now on queues
  // another pass.
  myObserverPassQueued = false;
  bool connected = myConnectNoted.exchange(false);
  bool disconnected = myDisconnectNoted.exchange(false);
  // The order in which the changes came is lost, but the handlers count what is connected now. If
  // one observer leaves and another joins before the pass, the subject stays observed and is not
  // paused.
  if (connected)
    handleObserverConnected();
  if (disconnected)
    handleObserverDisconnected();
}

void OvQDataSubject::handleObserverConnected()
{
  OvQDataProducer *producer = myProducer;
  if (producer == nullptr)
    return;
  lock();
  // Before initialization nothing is counted; the first count follows the initialized event.
  if (!isStateSet(STATE_INITIALIZED) || isStateSet(STATE_OBSERVED) ||
      !isStateSet(STATE_PAUSABLE | STATE_BLOCK_WHEN_UNOBSERVED))
  {
    unlock();
    return;
  }
  recountObservers();
  // The new connection may be to a signal that does not count as observing.
  if (!isStateSet(STATE_OBSERVED))
  {
    unlock();
    return;
  }
  if (isStateSet(STATE_PAUSABLE))
  {
    // Cleared before resuming, so that setInitialized(true) can mark the arriving data current
    // again.
    clearState(STATE_PRODUCTION_PAUSED);
    unlock();
    producer->resumeProduction();
  }
  else if (isStateSet(STATE_BLOCK_WHEN_UNOBSERVED))
  {
    // A subject that never blocked for want of observers (it got one before
    // its first count) has nothing to undo, and a block of its owner's stays.
    const bool unblock = myBlockedUnobserved;
    myBlockedUnobserved = false;
    unlock();
    if (unblock)
      recursiveBlockSignals(false);
  }
  else
  {
    unlock();
  }
}

void OvQDataSubject::handleObserverDisconnected()
{
  OvQDataProducer *producer = myProducer;
  if (producer == nullptr || isEnvShuttingDown())
    return;
  lock();
  if (!isStateSet(STATE_INITIALIZED) || !isStateSet(STATE_OBSERVED) ||
      !isStateSet(STATE_PAUSABLE | STATE_BLOCK_WHEN_UNOBSERVED))
  {
    unlock();
    return;
  }
  recountObservers();
  bool observed = isStateSet(STATE_OBSERVED);
  unlock();
  if (observed)
  {
    // Observers remain, so a producer found paused is started again.
    if (producer->isPaused())
      producer->resumeProduction();
    return;
  }
  lock();
  if (isStateSet(STATE_PAUSABLE))
  {
    setState(STATE_PRODUCTION_PAUSED);
    // While production is paused the data may grow old, so isDataCurrent() answers false although
    // the subject stays initialized.
    clearState(STATE_DATA_CURRENT);
    unlock();
    producer->pauseProduction();
  }
  else if (isStateSet(STATE_BLOCK_WHEN_UNOBSERVED))
  {
    // However often no observer is found, only one block is added, which the single unblock in
    // handleObserverConnected() takes back.
    const bool block = !myBlockedUnobserved;
    myBlockedUnobserved = true;
    unlock();
    if (block)
      recursiveBlockSignals(true);
  }
  else
  {
    unlock();
  }
}

void OvQDataSubject::recountObservers()
{
  // Starts from unobserved, so the bit reflects present connections only. Unless signals were
  // added, only dataChanged() counts: a receiver of destroyed() alone does not keep production
  // going.
  clearState(STATE_OBSERVED);
  if (myObservedSignals)
  {
    for (const std::string &signalName : *myObservedSignals)
    {
      if (receivers(signalName.c_str()) > 0)
      {
        setState(STATE_OBSERVED);
        break;
      }
    }
  }
  else if (receivers(SIGNAL(dataChanged())) > 0)
  {
    setState(STATE_OBSERVED);
  }
}
