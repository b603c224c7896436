#ifndef OVQCLIENTCONNECTTHREAD_H
#define OVQCLIENTCONNECTTHREAD_H

#include "OvQThread.h"

#include <QRecursiveMutex>
#include <QString>

#include <atomic>

class OvClientBase;
class OvQClientRobotToolkit;

/// Connects a networked toolkit to its robot server off the GUI thread.
///
/// The thread calls the client base's blocking connect again and again until
/// the connection is made, the server rejects it, the connection is lost, an
/// attempt fails with retrying off, or the thread is told to quit. While it
/// retries, the toolkit's error message says so ("Could not connect to robot
/// %1.\nRetrying..." with one more "." per later failure, at most 100). A
/// connection is announced by posting the connect event to the toolkit,
/// which finishes the connection on the GUI thread. Every ending other than
/// a connection or a quit gives the toolkit a message, an exit error code
/// and the initialized state, so that a start-up waiting for every robot
/// goes on:
///   1 invalid user or password, 2 cannot connect (retrying off, or the
///   connection was lost while connecting), 3 the robot accepts connections
///   only through its central server, 4 rejected for another reason.
///
/// Threads and locks: myMutex is held while an attempt reads what it needs
/// of the toolkit, again from the end of the blocking connect until after
/// the reports to the toolkit, and while the connect event is posted, but
/// not during the blocking connect itself. The GUI thread takes it only in
/// handleRobotToolkitShutdown(), for the robot's own shutdown: it never
/// waits for a connect attempt, and once it returns nothing more is
/// reported to the toolkit. The client base stays in use until the thread
/// ends, so the toolkit deletes it only then. The reports are the toolkit's
/// thread-safe slots; the thread touches no widget.
///
/// The password is never logged or shown; with the "show and log user
/// details" option a rejection logs the robot, the user name and the reason.
///
/// Owned by the toolkit, which deletes it once it is no longer running.
class OvQClientConnectThread : public OvQThread
{
  Q_OBJECT

public:
  /// Failed attempts after which the retry message stops growing.
  static constexpr int MAX_RETRY_DOTS = 100;
  /// A debug line every this many attempts (and on the first).
  static constexpr int LOG_EVERY_ATTEMPTS = 51;

  /// retryPause: milliseconds slept after a failed attempt.
  OvQClientConnectThread(OvQClientRobotToolkit *toolkit, int robotId, OvClientBase *client,
                         bool isRetryConnect, int retryPause);
  ~OvQClientConnectThread() override;

  /// Lets go of the toolkit; nothing is reported to it afterwards. For the
  /// toolkit's destructor, which then waits for the thread to end.
  void releaseToolkit();

public slots:
  /// Lets go of the toolkit when it is the one shutting down (GUI thread),
  /// without waiting for a running attempt.
  void handleRobotToolkitShutdown(int robotId, const QString &robotName);

protected:
  void run() override;

private:
  // One attempt's end; returns whether the thread goes on.
  bool handleFailure(QString &message, int &dotCount, int &pause);

  OvQClientRobotToolkit *myToolkit; // guarded by myMutex; null once it went
  // Written under myMutex; 0 once the toolkit went. Atomic, so that another
  // robot's shutdown is told apart without the lock.
  std::atomic<int> myRobotId;
  OvClientBase *myClient;           // not owned
  bool myIsRetryConnect;
  int myRetryPause;
  QRecursiveMutex myMutex;
};

#endif // OVQCLIENTCONNECTTHREAD_H
