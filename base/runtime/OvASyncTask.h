#ifndef OVASYNCTASK_H
#define OVASYNCTASK_H

#include "OvFunctor.h"
#include "OvThread.h"

/// Base of every long-running worker: a thread whose body is its own
/// runThread. It starts either on a thread of its own (create, runAsync) or
/// on the calling thread (run, runInThisThread); in both cases it is the
/// registered object of the thread that runs it. Worker threads start with
/// the common process signals blocked.
class OvASyncTask : public OvThread
{
public:
  OvASyncTask();
  ~OvASyncTask() override;

  /// A task only starts through its own create(joinable, lowerPriority):
  /// this one starts nothing and returns 0.
  int create(OvFunctor *func, bool joinable = true,
             bool lowerPriority = true) override;

  /// The task's body.
  virtual void *runThread(void *arg) = 0;
  /// Runs the body on the calling thread.
  virtual void run();
  /// Starts the body on a new joinable thread.
  virtual void runAsync();
  /// Starts the body on a new thread; result codes as OvThread::create.
  virtual int create(bool joinable = true, bool lowerPriority = true);
  /// Makes the calling thread this task's thread (replacing any object the
  /// registry held for it) and runs the body there.
  virtual void *runInThisThread(void *arg = nullptr);

protected:
  OvRetFunctor1C<void *, OvASyncTask, void *> myTaskFunc;
};

#endif // OVASYNCTASK_H
