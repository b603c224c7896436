#include "OvQClientConnectThread.h"

#include "OvClientBase.h"
#include "OvFileLimit.h"
#include "OvLog.h"
#include "OvQ.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserInfo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <memory>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// Pause before the first attempt, so that the toolkit's init has returned.
const int START_PAUSE_MSECS = 100;
// A sub-robot whose message is full waits this many pauses between attempts.
const int SUB_ROBOT_PAUSE_FACTOR = 100;
// Attempts one worker steps at once; the others wait for their turn, so
// that a fleet coming up does not flood its servers' listen queues.
const int MAX_ATTEMPTS_PER_WORKER = 64;
// Between two steps of the attempts under way, as the blocking connect
// sleeps between its steps.
const std::chrono::milliseconds STEP_PAUSE(1);
// After the robot's log prefix in this class's own lines.
const char *const LOG_LABEL = "OvQClientConnectThread: ";
// Workers of the pool: half the machine's cores, from 2 to 4.
const int MIN_WORKERS = 2;
const int MAX_WORKERS = 4;

bool isShowUserDetails()
{
  OvQEnv *env = OvQEnv::getIt();
  if (env == nullptr)
    return false;
  OvQRobotServerUserPrefs *prefs = env->getRobotServerUserPrefs();
  return prefs != nullptr && prefs->isShowAndLogPassword();
}

double randomUnit()
{
  thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}
}

/// The worker threads that run every robot's connect.
///
/// Made on the first start and kept until stopWorkers() (the program's
/// end), which ends them once their connects have ended. Each
/// connect is given to the worker with the fewest and stays with it; a
/// worker steps its attempts under way every millisecond and otherwise
/// sleeps until the next attempt is due or it is woken (a new connect, a
/// quit, a toolkit let go). Workers are plain threads: starting one needs no
/// event loop and no descriptor.
class OvQClientConnectPool
{
public:
  static OvQClientConnectPool *getIt()
  {
    // Never deleted: stopWorkers() ends the workers, and a start after that
    // finds the pool again.
    static OvQClientConnectPool *pool = new OvQClientConnectPool;
    return pool;
  }

  /// Hands the connect to a worker; false, with the reason, when no worker
  /// could be started.
  bool add(OvQClientConnectThread *connect, std::string *error)
  {
    std::lock_guard<std::mutex> locker(myMutex);
    startWorkers(error);
    if (myWorkers.empty())
      return false;
    Worker *least = myWorkers.front().get();
    for (const std::unique_ptr<Worker> &worker : myWorkers)
      if (worker->myLoad < least->myLoad)
        least = worker.get();
    ++least->myLoad;
    least->myInbox.push_back(connect);
    least->myIsWoken = true;
    least->myWakeUp.notify_one();
    return true;
  }

  /// Wakes every worker, so that connects asked to end do so at once.
  void wakeAll()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    for (const std::unique_ptr<Worker> &worker : myWorkers)
    {
      worker->myIsWoken = true;
      worker->myWakeUp.notify_one();
    }
  }

  int workerCount()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    return static_cast<int>(myWorkers.size());
  }

  /// Ends every worker, each once the connects it was given have ended, and
  /// waits for them: each connect still under way is told to quit, and
  /// abandons its attempt. A later add() makes workers again.
  void stopWorkers()
  {
    std::vector<std::unique_ptr<Worker>> workers;
    {
      std::lock_guard<std::mutex> locker(myMutex);
      for (const std::unique_ptr<Worker> &worker : myWorkers)
      {
        worker->myIsStopping = true;
        worker->myIsWoken = true;
        worker->myWakeUp.notify_one();
      }
      workers.swap(myWorkers);
    }
    for (const std::unique_ptr<Worker> &worker : workers)
      worker->myThread.join();
  }

private:
  struct Worker
  {
    // Under the pool's mutex.
    std::vector<OvQClientConnectThread *> myInbox;
    size_t myLoad = 0;
    bool myIsWoken = false;
    bool myIsStopping = false;
    std::condition_variable myWakeUp;
    std::thread myThread;
  };

  OvQClientConnectPool()
  {
    myWanted = std::clamp(QThread::idealThreadCount() / 2, MIN_WORKERS, MAX_WORKERS);
  }

  // Under myMutex. Tries again on every add until all are running, so that
  // a worker that could not start (no resources) is made later.
  void startWorkers(std::string *error)
  {
    while (static_cast<int>(myWorkers.size()) < myWanted)
    {
      auto worker = std::make_unique<Worker>();
      try
      {
        worker->myThread = std::thread(&OvQClientConnectPool::run, this, worker.get());
      }
      catch (const std::system_error &failure)
      {
        if (error != nullptr)
          *error = failure.what();
        OvLog::log(OvLog::Terse, "OvQClientConnectThread: could not start a connect worker: %s",
                   failure.what());
        return;
      }
      myWorkers.push_back(std::move(worker));
    }
  }

  void run(Worker *worker)
  {
    using Clock = std::chrono::steady_clock;
    std::vector<OvQClientConnectThread *> connects;
    std::vector<OvQClientConnectThread *> ended;
    for (;;)
    {
      // Until the next step of an attempt, the next attempt due, or a wake.
      bool isAttempting = false;
      bool hasWaiting = false;
      Clock::time_point due = Clock::time_point::max();
      for (OvQClientConnectThread *connect : connects)
      {
        if (!connect->isWaiting())
          isAttempting = true;
        else
        {
          hasWaiting = true;
          due = std::min(due, connect->nextAttemptTime());
        }
      }
      if (isAttempting)
        due = Clock::now() + STEP_PAUSE;
      bool isStopping = false;
      {
        std::unique_lock<std::mutex> locker(myMutex);
        // Told to stop, with nothing left to connect: the worker ends.
        if (worker->myIsStopping && connects.empty() && worker->myInbox.empty())
          return;
        if (!worker->myIsWoken && worker->myInbox.empty())
        {
          if (isAttempting || hasWaiting)
            worker->myWakeUp.wait_until(locker, due);
          else
            worker->myWakeUp.wait(locker);
        }
        worker->myIsWoken = false;
        connects.insert(connects.end(), worker->myInbox.begin(), worker->myInbox.end());
        worker->myInbox.clear();
        isStopping = worker->myIsStopping;
      }
      // The program is ending: whatever still connects is told to quit, and
      // gives up an attempt under way at its next step.
      if (isStopping)
      {
        for (OvQClientConnectThread *connect : connects)
          connect->myIsQuitting.store(true);
      }

      const Clock::time_point now = Clock::now();
      int attempting = 0;
      for (OvQClientConnectThread *connect : connects)
      {
        if (connect->isWaiting())
          continue;
        if (!connect->continueAttempt())
          ended.push_back(connect);
        else if (!connect->isWaiting())
          ++attempting;
      }
      for (OvQClientConnectThread *connect : connects)
      {
        if (!connect->isWaiting() ||
            std::find(ended.begin(), ended.end(), connect) != ended.end())
          continue;
        // A connect asked to end finds out in beginAttempt, at once.
        if (!connect->isEndRequested() &&
            (connect->nextAttemptTime() > now || attempting >= MAX_ATTEMPTS_PER_WORKER))
          continue;
        if (!connect->beginAttempt())
          ended.push_back(connect);
        else if (!connect->isWaiting())
          ++attempting;
      }

      if (ended.empty())
        continue;
      for (OvQClientConnectThread *connect : ended)
        connects.erase(std::find(connects.begin(), connects.end(), connect));
      {
        std::lock_guard<std::mutex> locker(myMutex);
        worker->myLoad -= ended.size();
      }
      // The last use of each: its owner may delete it from here on.
      for (OvQClientConnectThread *connect : ended)
        connect->markFinished();
      ended.clear();
    }
  }

  std::mutex myMutex;
  std::vector<std::unique_ptr<Worker>> myWorkers;
  int myWanted = MIN_WORKERS;
};

OvQClientConnectThread::OvQClientConnectThread(OvQClientRobotToolkit *toolkit, int robotId,
                                               OvClientBase *client, bool isRetryConnect,
                                               int retryPause)
  : QObject(nullptr),
    myToolkit(toolkit),
    myRobotId(robotId),
    myClient(client),
    myIsRetryConnect(isRetryConnect),
    myRetryPause(retryPause < 0 ? 0 : retryPause)
{
  setObjectName(QStringLiteral("ClientConnectThread"));
  // The log keeps the lines of the connect's life it has always had.
  OvLog::log(OvLog::Normal, "Creating thread %s", "ClientConnectThread");
  if (QCoreApplication *app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &OvQClientConnectThread::handleQuit,
            Qt::DirectConnection);
}

OvQClientConnectThread::~OvQClientConnectThread()
{
  if (isRunning())
  {
    handleQuit();
    releaseToolkit();
    wait();
  }
  // A worker that has just marked the connect finished may still be inside
  // markFinished(): once the lock is ours it is out.
  {
    std::lock_guard<std::mutex> locker(myRunMutex);
  }
  QByteArray name = objectName().toLatin1();
  OvLog::log(OvLog::Normal, "Destroying thread %s", name.constData());
}

void OvQClientConnectThread::start()
{
  {
    std::lock_guard<std::mutex> locker(myRunMutex);
    if (myRunState == RUNNING)
      return;
    myRunState = RUNNING;
  }
  myIsAttempting = false;
  myNextAttempt = Clock::now() + std::chrono::milliseconds(START_PAUSE_MSECS);
  myMessage.clear();
  myDotCount = 0;
  myFailures = 0;
  myAttemptCount = 0;
  myIsLogged = true;

  std::string error;
  if (OvQClientConnectPool::getIt()->add(this, &error))
    return;
  // Nothing will ever try: the robot is reported as not connectable, like
  // every other ending, so that nobody waits for it.
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  if (myToolkit != nullptr)
  {
    OvLog::log(OvLog::Terse, "%s%sCannot connect to robot %s: no thread could be started to connect (%s)",
               OvQ::getRobotLogPrefix(myRobotId), LOG_LABEL,
               myToolkit->robotName().toLatin1().constData(), error.c_str());
    reportEnd(tr("Cannot connect to robot %1: no thread could be started to connect (%2).")
                  .arg(myToolkit->robotName(), QString::fromStdString(error)),
              2);
  }
  locker.unlock();
  markFinished();
}

bool OvQClientConnectThread::isRunning() const
{
  return myRunState == RUNNING;
}

bool OvQClientConnectThread::isFinished() const
{
  return myRunState == FINISHED;
}

bool OvQClientConnectThread::wait(unsigned long msecs)
{
  std::unique_lock<std::mutex> locker(myRunMutex);
  auto hasEnded = [this] { return myRunState != RUNNING; };
  if (msecs == ULONG_MAX)
  {
    myRunChanged.wait(locker, hasEnded);
    return true;
  }
  return myRunChanged.wait_for(locker, std::chrono::milliseconds(msecs), hasEnded);
}

void OvQClientConnectThread::markFinished()
{
  std::lock_guard<std::mutex> locker(myRunMutex);
  myRunState = FINISHED;
  myRunChanged.notify_all();
}

bool OvQClientConnectThread::isQuitting()
{
  if (!myIsQuitting.load())
    return false;
  QByteArray name = objectName().toLatin1();
  OvLog::log(OvLog::Normal, "%s thread quitting...", name.constData());
  return true;
}

void OvQClientConnectThread::handleQuit()
{
  myIsQuitting.store(true);
  if (isRunning())
    OvQClientConnectPool::getIt()->wakeAll();
}

void OvQClientConnectThread::releaseToolkit()
{
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    myToolkit = nullptr;
    myRobotId = 0;
    myIsReleased = true;
  }
  if (isRunning())
    OvQClientConnectPool::getIt()->wakeAll();
}

void OvQClientConnectThread::handleRobotToolkitShutdown(int robotId, const QString &)
{
  // Every robot's shutdown reaches every connect: another robot's is
  // answered without the lock.
  if (robotId == 0 || robotId != myRobotId)
    return;
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    // Let go even when told to quit: an attempt may still be running, and
    // its reports must not reach a toolkit that is going away.
    if (robotId != myRobotId)
      return;
    myToolkit = nullptr;
    myRobotId = 0;
    myIsReleased = true;
  }
  if (isRunning())
    OvQClientConnectPool::getIt()->wakeAll();
}

int OvQClientConnectThread::backOffPause(int retryPause, int failures)
{
  if (retryPause <= 0)
    return 0;
  const long cap = std::max<long>(
      retryPause, std::min<long>(static_cast<long>(retryPause) * MAX_BACK_OFF_FACTOR, MAX_BACK_OFF_MSECS));
  long pause = retryPause;
  for (int i = 1; i < failures && pause < cap; ++i)
    pause *= 2;
  return static_cast<int>(std::min(pause, cap));
}

int OvQClientConnectThread::spreadPause(int pause, double randomUnit)
{
  if (pause <= 0)
    return 0;
  randomUnit = std::clamp(randomUnit, 0.0, 1.0);
  return static_cast<int>(pause * (0.75 + 0.5 * randomUnit));
}

int OvQClientConnectThread::poolWorkerCount()
{
  return OvQClientConnectPool::getIt()->workerCount();
}

void OvQClientConnectThread::stopPool()
{
  OvQClientConnectPool::getIt()->stopWorkers();
}

bool OvQClientConnectThread::isEndRequested() const
{
  return myIsQuitting.load() || myIsReleased.load();
}

bool OvQClientConnectThread::beginAttempt()
{
  if (isQuitting())
    return false;
  QByteArray password;
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    if (myToolkit == nullptr || myToolkit->isShuttingDown())
      return false;
    OvQUserInfo userInfo = myToolkit->userInfo();
    myUser = userInfo.getUserName().toLatin1();
    password = userInfo.getPassword().toLatin1();
    myHost = myToolkit->serverHostName().toLatin1();
    myPort = myToolkit->serverPort();
    myPrefix = myToolkit->logPrefix();
  }
  // The attempt's steps run without the lock, so that the toolkit's
  // shutdown never waits for them; what it reports is decided under the
  // lock again at its end.
  if (myIsLogged)
    qDebug("%sblockingConnect (%s:%i) for user \"%s\"", myPrefix.c_str(), myHost.constData(), myPort,
           myUser.constData());
  const int started = myClient->startConnect(myHost.constData(), myPort, myIsLogged, myUser.constData(),
                                             password.constData(), nullptr, nullptr);
  password.fill('\0');
  if (started == OvClientBase::NON_BLOCKING_CONTINUE)
  {
    myIsAttempting = true;
    return true;
  }
  return endAttempt(false);
}

bool OvQClientConnectThread::continueAttempt()
{
  // Told to quit, or its toolkit let go: the attempt under way is given up
  // at once, its sockets closed, rather than waited for until a silent
  // server's time-out (which may be none at all). Nothing is reported.
  if (isEndRequested())
  {
    isQuitting();
    myIsAttempting = false;
    // A server that has let the client in hears its goodbye, under the
    // client's servicing lock, as a shutdown finishing the connection at
    // the same moment takes it; whatever is still open then (a TCP
    // connect under way, a login not yet answered) is closed.
    myClient->finishDisconnect();
    myClient->disconnect();
    return false;
  }
  const int step = myClient->continueConnect();
  if (step == OvClientBase::NON_BLOCKING_CONTINUE)
    return true;
  return endAttempt(step == OvClientBase::NON_BLOCKING_CONNECTED);
}

bool OvQClientConnectThread::endAttempt(bool isConnected)
{
  myIsAttempting = false;
  int pause = 0;
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    if (isConnected)
    {
      qDebug("%sblockingConnect success (%s:%i) for user \"%s\"", myPrefix.c_str(), myHost.constData(),
             myPort, myUser.constData());
      if (!isQuitting() && myToolkit != nullptr && !myToolkit->isShuttingDown())
      {
        QCoreApplication::postEvent(myToolkit,
                                    new QEvent(OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT)));
        return false;
      }
    }
    else if (!handleFailure(pause))
    {
      return false;
    }
  }
  if (isConnected)
  {
    // The attempt got through after its toolkit let go: no loop will ever
    // serve the connection, so it says goodbye and closes here rather than
    // stay open (and hold the server) until the toolkit is deleted. The
    // toolkit's shutdown may be closing it at the same moment: whichever
    // comes second finds it closed, and the server hears one goodbye.
    myClient->finishDisconnect();
    return false;
  }
  myNextAttempt = Clock::now() + std::chrono::milliseconds(pause);
  if (++myAttemptCount >= LOG_EVERY_ATTEMPTS)
  {
    myIsLogged = true;
    myAttemptCount = 0;
  }
  else
  {
    myIsLogged = false;
  }
  return true;
}

void OvQClientConnectThread::reportEnd(const QString &message, int code)
{
  if (myToolkit == nullptr)
    return;
  myToolkit->setErrorMessage(message);
  myToolkit->setExitErrorCode(code);
  myToolkit->setInit(true);
}

bool OvQClientConnectThread::handleFailure(int &pause)
{
  QString robotName = (myToolkit != nullptr) ? myToolkit->robotName() : QString("");
  int state = myClient->getState();
  if (state == OvClientBase::STATE_REJECTED)
  {
    int reason = myClient->getRejected();
    QString message;
    int code;
    if (reason == 1)
    {
      if (myToolkit != nullptr && isShowUserDetails())
      {
        // The password itself never reaches the log.
        QByteArray name = robotName.toLatin1();
        QByteArray user = myToolkit->userInfo().getUserName().toLatin1();
        OvLog::log(OvLog::Normal, "Robot %s rejected connection for user \"%s\" (reason %d)",
                   name.constData(), user.constData(), reason);
      }
      message = tr("Invalid user/password for %1").arg(robotName);
      code = 1;
    }
    else if (reason == 2)
    {
      message = tr("Robot %1 does not allow direct connections. Use the central server (%2) instead.")
                    .arg(robotName, QString::fromLatin1(myClient->getRejectedString()));
      code = 3;
    }
    else
    {
      if (robotName.isEmpty())
        message = tr("The connection was rejected for unknown reasons.  Please consult your robot "
                     "administrator.");
      else
        message = tr("The connection to %1 was rejected for unknown reasons.  Please consult your "
                     "robot administrator.")
                      .arg(robotName);
      code = 4;
    }
    reportEnd(message, code);
    return false;
  }
  if (state == OvClientBase::STATE_LOST_CONNECTION)
  {
    // Reported as finished, like every other ending, so that nothing waits
    // for this robot for ever.
    reportEnd(tr("The connection to %1 was lost.").arg(myToolkit != nullptr ? robotName : tr("the robot")),
              2);
    return false;
  }
  if (OvFileLimit::isOutOfDescriptors(myClient->getConnectSystemError()))
  {
    // Trying again cannot help until descriptors are freed; the robot is
    // given up with the reason, in its status and in the log.
    const long limit = OvFileLimit::getSoft();
    if (myToolkit != nullptr)
      OvLog::log(OvLog::Terse,
                 "%s%sCannot connect to robot %s: no file descriptor left (open file limit %ld, "
                 "%d descriptors a robot)",
                 OvQ::getRobotLogPrefix(myRobotId), LOG_LABEL, robotName.toLatin1().constData(),
                 limit, OvClientBase::descriptorsPerConnection());
    reportEnd(tr("Cannot connect to robot %1: the client has no file descriptor left (open file "
                 "limit %2).")
                  .arg(robotName, QString::number(limit)),
              2);
    return false;
  }
  if (!myIsRetryConnect)
  {
    reportEnd(tr("Cannot connect to robot %1.").arg(robotName), 2);
    return false;
  }
  if (myToolkit == nullptr)
    return true;
  ++myFailures;
  pause = spreadPause(backOffPause(myRetryPause, myFailures), randomUnit());
  if (myMessage.isEmpty())
  {
    myMessage = tr("Could not connect to robot %1.\nRetrying...").arg(robotName);
    myToolkit->setErrorMessage(myMessage);
  }
  else if (myDotCount < MAX_RETRY_DOTS)
  {
    myMessage += ".";
    ++myDotCount;
    myToolkit->setErrorMessage(myMessage);
  }
  else if (myToolkit->isSubRobot())
  {
    pause = spreadPause(SUB_ROBOT_PAUSE_FACTOR * myRetryPause, randomUnit());
  }
  return true;
}
