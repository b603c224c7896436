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
/// when it arrives late (a delete cannot be stopped once sent). Cancelling a
/// download stops writing it at once and removes the partial local file; the
/// rest of that download, still on its way, is dropped.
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

  /// Result codes of the download service's own (local failures).
  enum
  {
    RESULT_INTERNAL_DIRECTORY_MISMATCH = -1,
    RESULT_CANNOT_WRITE_LOCAL_FILE = -2
  };

  /// With a null client the manager has no services and starts nothing.
  OvQClientFileTransferMgr(int robotId, OvClientBase *clientBase);
  ~OvQClientFileTransferMgr() override;

  /// Removes the callbacks from the services, then the base destroy().
  void destroy() override;

  /// type: OvQFileTransferRequest::TYPE_GET, TYPE_PUT or TYPE_DELETE.
  bool isTransferTypeSupported(int type) override;
  /// Stops the running download or upload, then the base cancelCurrent().
  void cancelCurrent() override;
  /// A request is running, or a service is still busy.
  bool isTransferInProgress() override;
  QString getResultText(int id, int result) override;

  /// Update callbacks of the three services; loop thread.
  virtual void handleFileReceived(int result);
  virtual void handleFileSent(int result);
  virtual void handleFileDeleted(int result);

protected:
  bool doGetFileFromRobot(const QString &robotPath, const QString &localPath) override;
  bool doPutFileOnRobot(const QString &localPath, const QString &robotPath) override;
  bool doDeleteFileOnRobot(const QString &robotPath) override;

private:
  enum { SERVICE_COUNT = 3 };
  // The request id a service works for, taken under the service lock; -1
  // when it works for none.
  int takeStartedId(int type);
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
