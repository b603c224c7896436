#ifndef OVQFILETRANSFERREQUEST_H
#define OVQFILETRANSFERREQUEST_H

#include <QDateTime>
#include <QString>

#include <string>

/// One queued download, upload or delete of a robot's file transfer manager.
///
/// A plain record: the manager owns it, keeps it in its request table and
/// reads and changes it only under the manager's lock.
///
/// Ids come from one counter shared by every manager of the process: it
/// starts at 1 and goes back to 1 after MAX_ID has been handed out. The
/// manager skips an id that one of its requests still in progress holds
/// (see OvQFileTransferMgr::addRequest).
class OvQFileTransferRequest
{
public:
  /// Kinds of transfer.
  enum Type
  {
    TYPE_GET = 0,    ///< download from the robot
    TYPE_PUT = 1,    ///< upload to the robot
    TYPE_DELETE = 2  ///< delete on the robot
  };
  /// Steps of a request's life.
  enum State
  {
    STATE_PENDING = 1,
    STATE_STARTED = 2,
    STATE_SUCCEEDED = 3,
    STATE_FAILED = 4,
    STATE_CANCELLED = 5
  };
  /// The highest id handed out before the counter starts again at 1.
  static constexpr int MAX_ID = 999999;

  /// A pending request with result 0, stamped now. The paths are kept as
  /// 8-bit texts with native separators (a null text gives ""): the robot
  /// path in Latin-1, the local path in the file system's encoding.
  OvQFileTransferRequest(int id, int type, const QString &robotPath, const QString &localPath);

  int getId() const;
  int getType() const;
  int getState() const;
  QString getRobotPath() const;
  /// Empty for a delete.
  QString getLocalPath() const;
  /// 0 until the request has ended.
  int getResult() const;
  /// Local time of construction or of the last state change.
  QDateTime getStateTime() const;
  /// Stores the state, the result when the state is above STATE_STARTED,
  /// and the time.
  void setState(int state, int result);
  /// Whether the request has ended: succeeded, failed or cancelled.
  bool isFinished() const;

  /// Takes the counter's value and moves it on (to 1 after MAX_ID).
  /// Thread-safe.
  static int takeNextId();
  /// Sets the value the counter hands out next (out-of-range values give 1);
  /// for tests that need to reach the wrap.
  static void setNextId(int id);

private:
  int myId;
  int myType;
  int myState;
  std::string myRobotPath;
  std::string myLocalPath;
  int myResult;
  QDateTime myStateTime;
};

#endif // OVQFILETRANSFERREQUEST_H
