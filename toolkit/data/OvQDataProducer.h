#ifndef OVQDATAPRODUCER_H
#define OVQDATAPRODUCER_H

#include <mutex>

/// What fills a data subject: usually the handler of one kind of server
/// packet. A subject holds its producer without owning it and pauses it
/// while nobody observes the subject.
///
/// A producer guards its state with a recursive lock of its own and holds it
/// while it calls the subject's setters; a subject calls the producer only
/// after it has released its own lock, so the order is always producer, then
/// subject. A producer never holds its lock while it calls its client base.
///
/// The toolkit makes a producer, makes the subject with it, hands the
/// subject to the producer's data setter once, and at the end calls
/// stopProduction() and deletes the producer before it destroys the subject.
class OvQDataProducer
{
public:
  OvQDataProducer() = default;
  OvQDataProducer(const OvQDataProducer &) = delete;
  OvQDataProducer &operator=(const OvQDataProducer &) = delete;
  virtual ~OvQDataProducer();

  /// A fixed answer of each producer class; false here.
  virtual bool isPausable() const;
  /// Stops the requests and asks again at the current interval. Nothing here.
  virtual void restartProduction();
  /// Stops the repeating server request until resumed. Nothing here.
  virtual void pauseProduction();
  /// Requests the data again when paused. Nothing here.
  virtual void resumeProduction();
  /// Removes the producer's handlers and detaches it from its subject;
  /// called right before the producer is deleted.
  virtual void stopProduction() = 0;
  /// Whether production is paused; never here.
  virtual bool isPaused() const;

  /// The producer's own lock; the thread that holds it may take it again.
  virtual void lock() const;
  virtual void unlock() const;

  /// Whether an interval from the preferences asks for the data: a period
  /// of 1 ms or more, or -1 for "on change". 0 means the data is not
  /// requested, and anything below -1 is taken the same way; neither may
  /// reach the server as a repeating request.
  static bool isRequestedInterval(int interval) { return interval > 0 || interval == -1; }

protected:
  /// The first step of pausing or resuming: takes the lock and sets the
  /// pause flag to pause. When the flag already stood that way it releases
  /// the lock and answers false, and the caller has nothing to do; else it
  /// answers true with the lock still held.
  bool lockAndSwitchPaused(bool *isPaused, bool pause);
  /// Detaches the subject: clears the pointer under the lock, then tells
  /// the subject (unlocked) to forget its producer.
  template <class Subject> void releaseSubject(Subject **subject)
  {
    lock();
    Subject *released = *subject;
    *subject = nullptr;
    unlock();
    if (released != nullptr)
      released->clearProducer();
  }
  /// A flag of the producer read under its lock.
  bool lockedRead(const bool &flag) const
  {
    lock();
    const bool value = flag;
    unlock();
    return value;
  }

private:
  mutable std::recursive_mutex myMutex;
};

#endif // OVQDATAPRODUCER_H
