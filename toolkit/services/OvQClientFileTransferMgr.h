#ifndef OVQCLIENTFILETRANSFERMGR_H
#define OVQCLIENTFILETRANSFERMGR_H

#include "OvQFileTransferMgr.h"

#include "OvFunctor.h"

#include <QMutex>

class OvClientBase;
class OvClientDeleteFileOnServer;
class OvClientFileFromClient;
class OvClientFileToClient;

/// The file transfer manager of a connected robot: it starts the queued
/// transfers through the network client's file services (download, upload,
/// delete) and turns the robot server's result codes into user texts.
///
/// Each service does one transfer at a time; the manager remembers for which
/// request it started each one, so that a result reaches that request even
/// when it arrives late. A reply that names another path than the transfer
/// under way is dropped by the service. Cancelling a download stops writing
/// it at once and removes the partial local file; the rest of that download,
/// still on its way, is dropped. Cancelling a delete frees the service for
/// the next one (the robot still deletes the file) and drops its reply. A
/// transfer whose server stays silent for the reply time-out (a lost
/// connection, say) is given up and its request ends with RESULT_NO_REPLY,
/// so that the queue moves on.
///
/// Threads: the do...() operations run on the worker thread (an upload
/// blocks it until the whole file is queued); the handle...() callbacks run
/// on the connection's loop thread. The manager's service lock is taken
/// before the base manager's locks and never while a service calls back.
///
/// The robot's toolkit makes it when the server offers "getFile" or
/// "putFile", and releases it with destroy(). The client is not owned and is
/// never touched after destroy(): it may be gone by then.
class OvQClientFileTransferMgr : public OvQFileTransferMgr
{
  Q_OBJECT

public:
  static const char *const GET_FILE;    ///< "getFile"
  static const char *const PUT_FILE;    ///< "putFile"
  static const char *const DELETE_FILE; ///< "deleteFile"

  /// Result codes of the download service's own (local failures), and the
  /// manager's for a transfer the server left unanswered.
  enum
  {
    RESULT_INTERNAL_DIRECTORY_MISMATCH = -1,
    RESULT_CANNOT_WRITE_LOCAL_FILE = -2,
    /// Writing or closing the local file failed; it was removed.
    RESULT_WRITE_FAILED = -3,
    /// A packet claimed more bytes than it carried; the file was removed.
    RESULT_BAD_PACKET = -4,
    /// No answer came within the reply time-out (a silent server, a lost
    /// connection): the service gave the transfer up.
    RESULT_NO_REPLY = -103
  };

  /// With a null client the manager has no services and starts nothing.
  OvQClientFileTransferMgr(int robotId, OvClientBase *clientBase);
  ~OvQClientFileTransferMgr() override;

  /// Removes the callbacks from the services, then the base destroy().
  void destroy() override;

  /// type: OvQFileTransferRequest::TYPE_GET, TYPE_PUT or TYPE_DELETE.
  bool isTransferTypeSupported(int type) override;
  /// Stops the running download or upload, or stops waiting for a delete's
  /// answer, then the base cancelCurrent().
  void cancelCurrent() override;
  /// A request is running, or a service is still busy. A service whose
  /// server has been silent for the reply time-out gives its transfer up
  /// here, which ends the request with RESULT_NO_REPLY.
  bool isTransferInProgress() override;
  QString getResultText(int id, int result) override;

  /// Seconds each service waits for the server's answer before it gives its
  /// transfer up (OvClientReplyTimeout::DEFAULT_SECONDS unless changed).
  void setReplyTimeout(int seconds);

  /// Update callbacks of the three services; loop thread.
  virtual void handleFileReceived(int result);
  virtual void handleFileSent(int result);
  virtual void handleFileDeleted(int result);

protected:
  bool doGetFileFromRobot(const QString &robotPath, const QString &localPath) override;
  bool doPutFileOnRobot(const QString &localPath, const QString &robotPath) override;
  bool doDeleteFileOnRobot(const QString &robotPath) override;
  /// Gives up a transfer whose server fell silent, ending its request.
  void checkRunningTransfer() override;

private:
  enum { SERVICE_COUNT = 3 };
  // The request id a service works for, taken under the service lock; -1
  // when it works for none.
  int takeStartedId(int type);
  // Whether the service of that type is busy. One silent for the reply
  // time-out is given up here, and the request it worked for ends with
  // RESULT_NO_REPLY, since the service calls no callback for it.
  bool checkService(int type);
  // Splits the robot path into its directory (without the trailing
  // separator) and its file name.
  static void splitRobotPath(const QString &robotPath, std::string *directory,
                             std::string *fileName);

  OvClientBase *myClientBase;
  OvClientFileToClient *myFileToClient;
  OvClientFileFromClient *myFileFromClient;
  OvClientDeleteFileOnServer *myDeleteFileOnServer;
  OvFunctor1C<OvQClientFileTransferMgr, int> *myFileReceivedCB;
  OvFunctor1C<OvQClientFileTransferMgr, int> *myFileSentCB;
  OvFunctor1C<OvQClientFileTransferMgr, int> *myFileDeletedCB;
  bool myIsAvailable[SERVICE_COUNT];

  // Guards myStartedIds; taken before the base manager's locks.
  QRecursiveMutex myServiceMutex;
  int myStartedIds[SERVICE_COUNT];
};

#endif // OVQCLIENTFILETRANSFERMGR_H
