#include "OvQClientConnectThread.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQClientRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQUserInfo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>

namespace {
// Pause before the first attempt, so that the toolkit's init has returned.
const int START_PAUSE_MSECS = 100;
// A sub-robot whose message is full waits this many pauses between attempts.
const int SUB_ROBOT_PAUSE_FACTOR = 100;

bool isShowUserDetails()
{
  OvQEnv *env = OvQEnv::getIt();
  if (env == nullptr)
    return false;
  OvQRobotServerUserPrefs *prefs = env->getRobotServerUserPrefs();
  return prefs != nullptr && prefs->isShowAndLogPassword();
}
}

OvQClientConnectThread::OvQClientConnectThread(OvQClientRobotToolkit *toolkit, int robotId,
                                               OvClientBase *client, bool isRetryConnect,
                                               int retryPause)
  : OvQThread("ClientConnectThread"),
    myToolkit(toolkit),
    myRobotId(robotId),
    myClient(client),
    myIsRetryConnect(isRetryConnect),
    myRetryPause(retryPause < 0 ? 0 : retryPause)
{
}

OvQClientConnectThread::~OvQClientConnectThread() = default;

void OvQClientConnectThread::releaseToolkit()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  myToolkit = nullptr;
  myRobotId = 0;
}

void OvQClientConnectThread::handleRobotToolkitShutdown(int robotId, const QString &)
{
  // Every robot's shutdown reaches every connect thread: another robot's
  // is answered without the lock.
  if (robotId == 0 || robotId != myRobotId)
    return;
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  // Let go even when told to quit: an attempt may still be running, and
  // its reports must not reach a toolkit that is going away.
  if (robotId == myRobotId)
  {
    myToolkit = nullptr;
    myRobotId = 0;
  }
}

void OvQClientConnectThread::run()
{
  QThread::msleep(START_PAUSE_MSECS);

  QString message;
  int dotCount = 0;
  int attemptCount = 0;
  bool isLogged = true;
  bool isConnected = false;

  while (!isConnected)
  {
    if (isQuitting())
      break;
    myMutex.lock();
    if (myToolkit == nullptr || myToolkit->isShuttingDown())
    {
      myMutex.unlock();
      break;
    }

    OvQUserInfo userInfo = myToolkit->userInfo();
    QByteArray user = userInfo.getUserName().toLatin1();
    QByteArray password = userInfo.getPassword().toLatin1();
    QByteArray host = myToolkit->serverHostName().toLatin1();
    int port = myToolkit->serverPort();
    std::string prefix = myToolkit->logPrefix();
    int pause = 0;
    // The attempt itself runs without the lock, so that the toolkit's
    // shutdown never waits for it; what it reports is decided under the
    // lock again afterwards.
    myMutex.unlock();

    if (isLogged)
      qDebug("%sblockingConnect (%s:%i) for user \"%s\"", prefix.c_str(), host.constData(), port,
             user.constData());
    const bool isAttemptConnected =
        myClient->blockingConnect(host.constData(), port, isLogged, user.constData(),
                                  password.constData(), static_cast<const char *>(nullptr));
    myMutex.lock();
    if (isAttemptConnected)
    {
      qDebug("%sblockingConnect success (%s:%i) for user \"%s\"", prefix.c_str(),
             host.constData(), port, user.constData());
      isConnected = true;
    }
    else if (!handleFailure(message, dotCount, pause))
    {
      myMutex.unlock();
      return;
    }
    myMutex.unlock();

    if (pause > 0)
      QThread::msleep(static_cast<unsigned long>(pause));
    if (++attemptCount >= LOG_EVERY_ATTEMPTS)
    {
      isLogged = true;
      attemptCount = 0;
    }
    else
    {
      isLogged = false;
    }
  }

  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  if (isConnected && !isQuitting() && myToolkit != nullptr && !myToolkit->isShuttingDown())
    QCoreApplication::postEvent(myToolkit,
                                new QEvent(OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT)));
}

bool OvQClientConnectThread::handleFailure(QString &message, int &dotCount, int &pause)
{
  QString robotName = (myToolkit != nullptr) ? myToolkit->robotName() : QString("");
  int state = myClient->getState();
  if (state == OvClientBase::STATE_REJECTED)
  {
    int reason = myClient->getRejected();
    int code;
    if (reason == 1)
    {
      if (isShowUserDetails() && myToolkit != nullptr)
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
    if (myToolkit != nullptr)
    {
      myToolkit->setErrorMessage(message);
      myToolkit->setExitErrorCode(code);
      myToolkit->setInit(true);
    }
    return false;
  }
  if (state == OvClientBase::STATE_LOST_CONNECTION)
  {
    message = tr("The connection to %1 was lost.")
                  .arg(myToolkit != nullptr ? robotName : tr("the robot"));
    if (myToolkit != nullptr)
    {
      // Reported as finished, like every other ending, so that nothing
      // waits for this robot for ever.
      myToolkit->setErrorMessage(message);
      myToolkit->setExitErrorCode(2);
      myToolkit->setInit(true);
    }
    return false;
  }
  if (!myIsRetryConnect)
  {
    if (myToolkit != nullptr)
    {
      myToolkit->setErrorMessage(tr("Cannot connect to robot %1.").arg(robotName));
      myToolkit->setExitErrorCode(2);
      myToolkit->setInit(true);
    }
    return false;
  }
  if (myToolkit == nullptr)
    return true;
  pause = myRetryPause;
  if (message.isEmpty())
  {
    message = tr("Could not connect to robot %1.\nRetrying...").arg(robotName);
    myToolkit->setErrorMessage(message);
  }
  else if (dotCount < MAX_RETRY_DOTS)
  {
    message += ".";
    ++dotCount;
    myToolkit->setErrorMessage(message);
  }
  else if (myToolkit->isSubRobot())
  {
    pause = SUB_ROBOT_PAUSE_FACTOR * myRetryPause;
  }
  return true;
}
