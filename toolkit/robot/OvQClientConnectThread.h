#ifndef OVQCLIENTCONNECTTHREAD_H
#define OVQCLIENTCONNECTTHREAD_H

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

class OvClientBase;
class OvQClientConnectPool;
class OvQClientRobotToolkit;

/// Connects a networked toolkit to its robot server off the GUI thread.
///
/// It keeps the face of a thread (start, isRunning, isFinished, wait, quit),
/// but no thread is its own: every robot's connect runs as steps of the
/// client base's non-blocking connect on a small pool of worker threads
/// shared by all robots, so a thousand robots connect on a handful of
/// threads, and a robot waiting for its next attempt costs no thread.
///
/// The connect is tried again and again until the connection is made, the
/// server rejects it, the connection is lost, an attempt fails with retrying
/// off, no file descriptor is left, or it is told to quit. Told to quit, or
/// let go by its toolkit, it ends at its next step: an attempt under way is
/// abandoned (its sockets closed), never waited for. While it retries,
/// the toolkit's error message says so ("Could not connect to robot
/// %1.\nRetrying..." with one more "." per later failure, at most 100); the
/// pause between attempts starts at the toolkit's connection pause, doubles
/// with every failure up to a cap, and is spread by a random part so that
/// many robots of one server do not retry in step. A connection is
/// announced by posting the connect event to the toolkit, which finishes
/// the connection on the GUI thread. Every ending other than a connection
/// or a quit gives the toolkit a message, an exit error code and the
/// initialized state, so that a start-up waiting for every robot goes on:
///   1 invalid user or password, 2 cannot connect (retrying off, the
///   connection was lost while connecting, or the process is out of file
///   descriptors), 3 the robot accepts connections only through its central
///   server, 4 rejected for another reason.
///
/// Threads and locks: the steps run on one pool worker at a time. myMutex is
/// held while an attempt reads what it needs of the toolkit, while an
/// attempt's end is reported to the toolkit, and while the connect event is
/// posted, but not during the connect steps. The GUI thread takes it only
/// in handleRobotToolkitShutdown() and releaseToolkit(): it never waits for
/// a connect step, and once either returns nothing more is reported to the
/// toolkit. The client base stays in use until isFinished(), so the toolkit
/// deletes it only then (wait()). The reports are the toolkit's thread-safe
/// slots; the pool touches no widget.
///
/// The password is never logged or shown; with the "show and log user
/// details" option a rejection logs the robot, the user name and the reason.
///
/// Owned by the toolkit, which deletes it once it is no longer running.
class OvQClientConnectThread : public QObject
{
  Q_OBJECT

public:
  /// Failed attempts after which the retry message stops growing.
  static constexpr int MAX_RETRY_DOTS = 100;
  /// A debug line every this many attempts (and on the first).
  static constexpr int LOG_EVERY_ATTEMPTS = 51;
  /// The pause after repeated failures grows to at most this many times the
  /// connection pause...
  static constexpr int MAX_BACK_OFF_FACTOR = 32;
  /// ...and to at most this many milliseconds (unless the connection pause
  /// itself is longer).
  static constexpr int MAX_BACK_OFF_MSECS = 5000;

  /// retryPause: milliseconds between attempts at first (see backOffPause).
  OvQClientConnectThread(OvQClientRobotToolkit *toolkit, int robotId, OvClientBase *client,
                         bool isRetryConnect, int retryPause);
  /// A running connect is told to quit and waited for.
  ~OvQClientConnectThread() override;

  /// Hands the connect to the shared pool; the first attempt follows a
  /// short pause, so that the toolkit's init has returned. Does nothing
  /// while running.
  void start();
  /// Started and not yet ended.
  bool isRunning() const;
  /// Ended after having been started: the pool no longer uses the toolkit
  /// or the client base.
  bool isFinished() const;
  /// Waits until the connect has ended (at most msecs); true when it has or
  /// was never started.
  bool wait(unsigned long msecs = ULONG_MAX);

  /// Whether the connect has been asked to quit; logs "<name> thread
  /// quitting..." each time it answers true.
  virtual bool isQuitting();

  /// Lets go of the toolkit; nothing is reported to it afterwards. For the
  /// toolkit's destructor, which then waits for the connect to end.
  void releaseToolkit();

  /// The pause after the given number of failed attempts in a row, before
  /// the random spread: the connection pause, doubled with every further
  /// failure, at most MAX_BACK_OFF_FACTOR times the pause or
  /// MAX_BACK_OFF_MSECS, whichever is less (but never below the pause).
  static int backOffPause(int retryPause, int failures);
  /// A pause spread at random over three quarters to five quarters of
  /// itself; randomUnit is a number from [0, 1).
  static int spreadPause(int pause, double randomUnit);
  /// Worker threads of the shared pool (made on the first start).
  static int poolWorkerCount();
  /// Ends the shared pool's worker threads, each once the connects given to
  /// it have ended (attempts of connects told to quit or let go are
  /// abandoned, not completed), and waits for them: for the end of the program, once every toolkit is shut down. A
  /// later start makes workers again.
  static void stopPool();

public slots:
  /// Asks the connect to quit: it reports nothing more and ends at its
  /// next step (an attempt under way is abandoned, its sockets closed).
  virtual void handleQuit();
  /// Lets go of the toolkit when it is the one shutting down (GUI thread),
  /// without waiting for a running attempt.
  void handleRobotToolkitShutdown(int robotId, const QString &robotName);

private:
  friend class OvQClientConnectPool;
  using Clock = std::chrono::steady_clock;

  enum RunState
  {
    NOT_STARTED,
    RUNNING,
    FINISHED
  };

  // Pool side, on the worker that owns the connect.
  // Whether it waits for its next attempt (false: an attempt is under way).
  bool isWaiting() const { return !myIsAttempting; }
  Clock::time_point nextAttemptTime() const { return myNextAttempt; }
  // Whether a waiting connect should end now rather than at its time.
  bool isEndRequested() const;
  // Starts an attempt; false when the connect has ended.
  bool beginAttempt();
  // One step of the attempt under way; false when the connect has ended.
  bool continueAttempt();
  // The attempt's end; false when the connect has ended.
  bool endAttempt(bool isConnected);
  // A failed attempt; returns whether the connect goes on, with the pause.
  bool handleFailure(int &pause);
  // Tells the toolkit that the connect ended with this message and code.
  void reportEnd(const QString &message, int code);
  void markFinished();

  OvQClientRobotToolkit *myToolkit; // guarded by myMutex; null once it went
  // Written under myMutex; 0 once the toolkit went. Atomic, so that another
  // robot's shutdown is told apart without the lock.
  std::atomic<int> myRobotId;
  OvClientBase *myClient;           // not owned
  bool myIsRetryConnect;
  int myRetryPause;
  QRecursiveMutex myMutex;

  std::atomic<bool> myIsQuitting{false};
  std::atomic<bool> myIsReleased{false};
  std::atomic<int> myRunState{NOT_STARTED};
  std::mutex myRunMutex;
  std::condition_variable myRunChanged;

  // The pool worker's, between steps.
  bool myIsAttempting = false;
  Clock::time_point myNextAttempt;
  QString myMessage;
  int myDotCount = 0;
  int myFailures = 0;
  int myAttemptCount = 0;
  bool myIsLogged = true;
  QByteArray myHost;
  QByteArray myUser;
  int myPort = 0;
  std::string myPrefix;
};

#endif // OVQCLIENTCONNECTTHREAD_H
