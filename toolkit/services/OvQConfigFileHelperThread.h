#ifndef OVQCONFIGFILEHELPERTHREAD_H
#define OVQCONFIGFILEHELPERTHREAD_H

#include "OvQThread.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <utility>

class OvQConfigData;

/// Worker that saves the user copy of a configuration data to a file, or
/// loads a file into it, off the GUI thread.
///
/// Every request (setFileInfo) is queued with its own file name and section
/// names and served in order, one file action per request; a request that
/// arrives while another runs waits in the queue. The worker performs each
/// action while holding the configuration data's lock (the configuration
/// handler's data mutex, then the data's own recursive mutex), so the user
/// copy cannot change during a read or write, and reports each outcome by
/// posting one emit-signal event (id signalId(), value 1 the success flag,
/// value 2 the result text, null on success) to the configuration data,
/// which turns it into a signal on the GUI thread. Every queued request gets
/// exactly one such event.
///
/// Threads: setFileInfo, handleQuit and the destructor are called on the GUI
/// thread; setFileInfo never waits, so it may be called with the data's lock
/// held. The worker starts on the first request and then idles between
/// requests until it is asked to quit.
///
/// After handleQuit the action under way completes and posts its result;
/// requests still queued are answered with a failure (empty text) and a
/// warning, and later requests are refused (setFileInfo returns false).
/// The destructor asks the worker to quit and waits for it: delete the
/// thread before the configuration data goes, and never while holding the
/// data's lock.
class OvQConfigFileHelperThread : public OvQThread
{
  Q_OBJECT

public:
  /// The length of the error buffer handed to the configuration reader.
  static constexpr size_t ERROR_BUFFER_LEN = 256;

  /// configData is not owned. signalId is the emit-signal id of the result
  /// (78459 for the writer, 78460 for the reader).
  OvQConfigFileHelperThread(OvQConfigData *configData, const char *threadName, int signalId);
  ~OvQConfigFileHelperThread() override;

  /// Queues one request for the file and the sections (null: all sections)
  /// and starts or wakes the worker. The request keeps its own copy of both,
  /// so a later call never changes it. False (nothing queued, no result
  /// posted) once the thread has been asked to quit.
  virtual bool setFileInfo(const QString &fileName, const QStringList *sectionNames);

  int getSignalId() const { return mySignalId; }
  /// Requests queued and not yet finished, the one under way included.
  int getPendingCount();
  /// Whether the worker has taken a request and not yet posted its result.
  bool isActionInProgress();

public slots:
  /// Lets the action under way finish, then ends the worker.
  void handleQuit() override;

protected:
  void run() override;
  /// Performs the file action of the request under way (myFileName,
  /// mySectionNames) on the user copy. Called on the worker with the
  /// configuration data locked and its user copy present. On failure the
  /// result text is myResultText when the action set it, else the content of
  /// myErrorBuffer. This one does nothing and fails.
  virtual bool doFileAction();

  /// Posts the result of one request to the configuration data.
  void postResult(bool isSuccess, const QString &text);
  /// Asks the worker to quit and waits until it has left. Every destructor
  /// of the family calls it first, so that no action runs on a part already
  /// destroyed.
  void quitAndWait();

  OvQConfigData *myConfigData;
  const int mySignalId;
  // The request under way; touched only by the worker.
  std::string myFileName;
  /// Empty means all sections. Names as the configuration holds them
  /// (OvQConfigData::sectionNameText).
  std::list<std::string> mySectionNames;
  const size_t myErrorBufferLen;
  std::unique_ptr<char[]> myErrorBuffer;
  /// A failure's own text, null before each action; touched only by the
  /// worker.
  QString myResultText;

private:
  struct Request
  {
    std::string fileName;
    std::list<std::string> sectionNames;
  };

  // Guards the queue and the flags below; never held during a file action.
  QMutex myQueueMutex;
  QWaitCondition myQueueCondition;
  std::deque<Request> myRequests;
  bool myIsActionInProgress;
  bool myIsStarted;
  bool myIsQuitRequested;
};

#endif // OVQCONFIGFILEHELPERTHREAD_H
