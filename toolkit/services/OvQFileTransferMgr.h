#ifndef OVQFILETRANSFERMGR_H
#define OVQFILETRANSFERMGR_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QEvent;
class OvQFileTransferRequest;
class OvQFileTransferThread;

/// Queues the file transfers of one robot (downloads, uploads, deletes) and
/// carries them out one at a time on a worker thread.
///
/// Callers get a request id at once and follow the request through
/// transferPending() (on the thread that queued it, before getFile(),
/// putFile() or deleteFile() returns), transferStarted() and
/// transferComplete() (both on the GUI thread, through events the manager
/// posts to itself). The manager knows nothing of the network: a subclass
/// starts each transfer in doGetFileFromRobot(), doPutFileOnRobot() or
/// doDeleteFileOnRobot() (called on the worker thread; true when started) and
/// reports its end with notifyTransferComplete() from whichever thread learns
/// it.
///
/// A request ends once: its result goes to the request it names, a result
/// for a request that has already ended (a cancelled one, say) is dropped,
/// and only the completion of the running request lets the next one start.
///
/// Threads and locks: the manager's recursive mutex (lock(), unlock())
/// guards the request table and the requests; the worker's recursive mutex
/// guards its queue and its current request. The manager's is always taken
/// first. The worker holds neither while it calls a do...() operation.
///
/// The robot's toolkit owns the manager and releases it with destroy(). The
/// destructor waits for the worker to leave: a subclass that can block the
/// worker (an upload under way) unblocks it and calls waitForThread() in its
/// own destructor, before it tears down what the worker uses.
class OvQFileTransferMgr : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Result codes of the manager's own; others come from the subclass.
  enum Result
  {
    RESULT_SUCCESS = 0,
    /// The worker could not start the transfer.
    RESULT_CANNOT_START = -100,
    RESULT_CANCELLED = -101,
    /// An upload whose local file is missing or unreadable.
    RESULT_LOCAL_FILE_UNREADABLE = -102
  };
  /// Emit-signal ids the manager posts to itself.
  static constexpr int EMIT_TRANSFER_STARTED = 86242;
  static constexpr int EMIT_TRANSFER_COMPLETE = 86243;
  static constexpr int EMIT_ABOUT_TO_BE_DELETED = 86244;

  /// No Qt parent. Starts the worker; reacts to the shutdown of the robot's
  /// toolkit when there is one.
  explicit OvQFileTransferMgr(int robotId);
  /// Waits for the worker, then deletes every request.
  ~OvQFileTransferMgr() override;

  int robotId() const override;
  /// Tells the worker to quit and deletes the manager later.
  void destroy() override;

  /// Whether the server offers that kind of transfer (a request type).
  virtual bool isTransferTypeSupported(int type) = 0;

  /// Queue a download, an upload or a delete; any thread. The id is that of
  /// the new request. A download whose local path holds a "." or ".."
  /// component or no file name never starts: it fails with
  /// RESULT_CANNOT_START.
  virtual int getFile(const QString &robotPath, const QString &localPath);
  virtual int putFile(const QString &localPath, const QString &robotPath);
  virtual int deleteFile(const QString &robotPath);

  /// Cancels the running request: transferComplete(id, RESULT_CANCELLED)
  /// follows. A subclass stops the transfer itself and then calls this.
  virtual void cancelCurrent();
  /// Cancels the running request (through cancelCurrent()), then every
  /// queued one in queue order; the queue is empty afterwards.
  virtual void cancelAll();

  virtual bool isTransferInProgress();
  virtual bool isTransferPending();
  virtual int getPendingCount();
  /// The request of that id, or null. Takes no lock: hold lock() while the
  /// answer must stay valid.
  virtual OvQFileTransferRequest *findRequest(int id);
  /// The user text of a result: RESULT_LOCAL_FILE_UNREADABLE and
  /// RESULT_CANNOT_START have one; every other code a null text.
  virtual QString getResultText(int id, int result);
  /// Ids of every request in the table, ascending. Takes no lock.
  virtual QList<int> getRequestIds();

  /// A plain base name of a robot path's last component inside the local
  /// folder: no separator, no "..", no leading dot. Null when nothing is left
  /// of the name. For callers that name a download after the robot's file.
  static QString getLocalFilePath(const QString &localFolder, const QString &robotPath);

  /// Tells the worker to quit; deletes it when it has already ended.
  void stopThread();

public slots:
  /// Lets the next request start when the id is that of the running one.
  virtual void handleTransferComplete(int id, int result);
  /// Cancels everything and stops the worker.
  virtual void handleAboutToShutdown(int robotId);

signals:
  void transferPending(int id);
  void transferStarted(int id);
  void transferComplete(int id, int result);

protected:
  friend class OvQFileTransferThread;

  /// Start the transfer; true when it is under way. Worker thread.
  virtual bool doGetFileFromRobot(const QString &robotPath, const QString &localPath) = 0;
  virtual bool doPutFileOnRobot(const QString &localPath, const QString &robotPath) = 0;
  virtual bool doDeleteFileOnRobot(const QString &robotPath) = 0;

  /// The id of the request the worker carries out, or -1.
  virtual int getCurrentTransferId();
  /// Called by the worker at each wake-up while a request it started is
  /// running, with none of its locks: a subclass looks after the transfer
  /// here (one whose server fell silent, say) and reports an end it finds
  /// through notifyTransferComplete(). Does nothing here.
  virtual void checkRunningTransfer();
  /// Makes a request, stores it, queues it and emits transferPending().
  virtual int addRequest(int type, const QString &robotPath, const QString &localPath);

  virtual void lock();
  virtual void unlock();

  /// The end of a started transfer: stores the outcome in the request and
  /// posts transferComplete(id, result) (also for an id without request).
  /// A result for a request that has already ended is dropped. Any thread.
  virtual void notifyTransferComplete(int id, int result);

  void customEvent(QEvent *event) override;

  /// Tells the worker to quit, waits until it has left and deletes it.
  void waitForThread();

private:
  // Called by the worker with the request it has just made current: marks
  // it started (unless it was cancelled meanwhile), has the subclass start
  // it, and reports a start that failed.
  void carryOut(OvQFileTransferThread *thread, OvQFileTransferRequest *request);
  // Whether the id is held by a request that has not ended or that the
  // worker still holds; with the manager's lock.
  bool isIdInUse(int id);
  void postSignal(int signalId, int id, int result, bool hasResult);

  struct Private;
  std::unique_ptr<Private> d;
};

#endif // OVQFILETRANSFERMGR_H
