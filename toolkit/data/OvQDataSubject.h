#ifndef OVQDATASUBJECT_H
#define OVQDATASUBJECT_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"

#include <QObject>
#include <QRecursiveMutex>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class OvQDataProducer;
class OvQEmitSignalEvent;

/// The observable base of every kind of robot data.
///
/// A producer, usually on a connection's loop thread, calls a setter of a
/// subclass; the setter stores the value under lock() and, when it changed,
/// calls notifyDataChanged(). The notice travels as a posted event, so that
/// dataChanged() is always emitted on the GUI thread, where the subject
/// lives; at most one notice is queued at a time, so a burst of changes
/// costs one emission.
///
/// The subject also follows who listens. A pausable subject pauses its
/// producer while nobody is connected to its observed signals (dataChanged()
/// and whatever addObservedSignal() adds) and resumes it when someone
/// connects again; a block-when-unobserved subject blocks its own signals
/// instead. Qt reports connections from any thread and possibly with its own
/// locks held, so the subject only notes them there and recounts its
/// observers later on its own thread.
///
/// Release a subject with destroy(), not delete: receivers then get
/// QObject::destroyed() on the GUI thread before the object goes away.
/// destroyed() is QObject's own signal, emitted once more by hand at that
/// point; receivers connected through "destroyed()" and through
/// "destroyed(QObject*)" are both reached by that one emission (Qt connects
/// both forms to the same signal), and since every receiver is disconnected
/// right after, the emission of QObject's destructor reaches nobody.
class OvQDataSubject : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Bits of the state word.
  static constexpr unsigned int STATE_INITIALIZED = 1;
  static constexpr unsigned int STATE_PAUSABLE = 2;
  static constexpr unsigned int STATE_BLOCK_WHEN_UNOBSERVED = 4;
  static constexpr unsigned int STATE_OBSERVED = 8;
  static constexpr unsigned int STATE_PRODUCTION_PAUSED = 16;
  static constexpr unsigned int STATE_DATA_CURRENT = 32;
  static constexpr unsigned int STATE_NOTIFY_PENDING = 64;

  /// Emit-signal ids of this class; subclasses use other ids.
  static constexpr int EMIT_INITIALIZED = 79343;
  static constexpr int EMIT_DATA_CHANGED = 79344;
  static constexpr int EMIT_DISCONNECT_ALL = 79345;

  /// The producer is not owned; pausable sets STATE_PAUSABLE.
  OvQDataSubject(QObject *parent, const char *name, OvQDataProducer *producer, bool pausable);
  ~OvQDataSubject() override;

  OvQDataSubject(const OvQDataSubject &) = delete;
  OvQDataSubject &operator=(const OvQDataSubject &) = delete;

  virtual bool isInitialized();
  /// Connects initialized() to initSlot of the receiver while the subject is
  /// not initialized yet, and destroyed() to destroyedSlot in any case, each
  /// at most once. Returns whether the subject was already initialized, in
  /// which case the caller handles the initialization at once.
  virtual bool connectInitialized(QObject *receiver, const char *initSlot, const char *destroyedSlot);
  /// Any thread. The first true emits initialized() and dataChanged().
  virtual void setInitialized(bool value);
  /// Initialized, and data arrived while the producer was not paused.
  virtual bool isDataCurrent();

  /// Locks getMutex(); the caller text is for diagnostics only.
  virtual void lock(const char *caller = nullptr);
  virtual void unlock(const char *caller = nullptr);

  /// Connects dataChanged() to the receiver's slot (SLOT() form), leaving at
  /// most one connection from dataChanged() to that receiver.
  virtual void connectDataChanged(QObject *receiver, const char *slotName);
  /// Any thread: have dataChanged() emitted on the GUI thread.
  virtual void notifyDataChanged();

  int robotId() const override;

  /// Nested blocking of the subject's signals: each block needs its unblock.
  virtual void recursiveBlockSignals(bool block);

  /// Detaches the producer, announces destroyed() to every receiver on the
  /// GUI thread, disconnects them and deletes the subject later.
  void destroy() override;

  virtual OvQDataProducer *getProducer();
  /// Called by the producer when it stops production.
  virtual void clearProducer();

  virtual void internalNotifyDataChanged();
  /// The mutex guarding this subject: one shared by all subjects unless a
  /// subclass supplies its own.
  virtual QRecursiveMutex *getMutex();

  void setProducer(OvQDataProducer *producer);
  bool isPausable() const;
  bool isBlockWhenUnobserved() const;
  void setPausable(bool pausable);
  void setBlockWhenUnobserved(bool block);

  /// Makes receivers of the signal (SIGNAL() form) count as observers, in
  /// addition to those of dataChanged().
  void addObservedSignal(const char *signalName);

  /// useLock false when the caller already holds the lock.
  void internalRecursiveBlockSignals(bool block, bool useLock);
  /// Posts the event to the subject, or deletes it while the subject's
  /// signals are blocked. Takes ownership.
  void postEmitSignalEvent(OvQEmitSignalEvent *event);

  /// Plain accessors of the state word; callers hold the lock.
  bool isStateSet(unsigned int mask) const;
  void setState(unsigned int mask);
  void clearState(unsigned int mask);

  static void printMutexDbgInfo();
  /// Lock-tracking hooks; nothing is tracked.
  static void noteLock();
  static void noteUnlock();

signals:
  void initialized();
  void dataChanged();

protected:
  /// A copy of field, taken under lock(caller): the body of most getters.
  template <typename T>
  T lockedCopy(const T &field, const char *caller)
  {
    lock(caller);
    T copy = field;
    unlock(caller);
    return copy;
  }
  /// Stores value in *field under lock(caller); notifies nothing.
  template <typename T, typename V>
  void lockedStore(T *field, const V &value, const char *caller)
  {
    lock(caller);
    *field = value;
    unlock(caller);
  }

  void customEvent(QEvent *event) override;
  /// May run on any thread with Qt's locks held: only notes the change.
  void connectNotify(const QMetaMethod &signal) override;
  void disconnectNotify(const QMetaMethod &signal) override;

  /// Follows the connections noted since the last pass; GUI thread.
  void processObserverChanges();
  /// A receiver connected: resume the producer or unblock when the subject
  /// turned observed.
  void handleObserverConnected();
  /// A receiver disconnected: pause the producer or block when nobody
  /// observes any more.
  void handleObserverDisconnected();
  /// Sets STATE_OBSERVED from the receivers of the observed signals; under
  /// the lock.
  void recountObservers();

  std::atomic<OvQDataProducer *> myProducer;
  // Written under the lock, but some bits are read without it from any
  // thread.
  std::atomic<unsigned int> myState;
  int myBlockCount;
  /// Whether the subject blocked its own signals for want of observers; only
  /// such a block is undone when an observer comes. Under the lock.
  bool myBlockedUnobserved;
  std::unique_ptr<std::vector<std::string>> myObservedSignals;

  // Connection changes noted by Qt's hooks and not yet followed.
  std::atomic<bool> myConnectNoted;
  std::atomic<bool> myDisconnectNoted;
  std::atomic<bool> myObserverPassQueued;
};

#endif // OVQDATASUBJECT_H
