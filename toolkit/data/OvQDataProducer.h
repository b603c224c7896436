#ifndef OVQDATAPRODUCER_H
#define OVQDATAPRODUCER_H

/// What fills a data subject: usually the handler of one kind of server
/// packet. A subject holds its producer without owning it and pauses it
/// while nobody observes the subject.
///
/// A producer guards its state with a lock of its own and holds it while it
/// calls the subject's setters; a subject calls the producer only after it
/// has released its own lock.
class OvQDataProducer
{
public:
  virtual ~OvQDataProducer();

  /// Stops the repeating server request until resumed. Nothing here.
  virtual void pauseProduction();
  /// Requests the data again when paused. Nothing here.
  virtual void resumeProduction();
  /// Stops the requests and asks again at the current interval. Nothing here.
  virtual void restartProduction();
  /// Whether production is paused; never here.
  virtual bool isPaused() const;
  /// Removes the producer's handlers and detaches it from its subject;
  /// called right before the producer is deleted.
  virtual void stopProduction() = 0;
};

#endif // OVQDATAPRODUCER_H
