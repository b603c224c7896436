/*
 * Ties a sub-robot's connection to the toolkit of its central server and holds back the operator's
 * login until its host is cleared. init() first runs isLoginAllowed(), which goes from checks that
 * need no dialog to a question whose answer is kept per host; a yes hands over to the base class
 * init(), a no ends the toolkit as initialized with an error. The getters that lean on the parent
 * look at the guarded pointer afresh on each call, so they notice when the parent is gone.
 */
#include "OvQClientSubRobotToolkit.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQClientSubRobotCommander.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQRobotServerUserPrefs.h"

#include <QHash>
#include <QMutexLocker>

namespace {
// Exit error code of a toolkit that may not log in at its host.
const int LOGIN_REFUSED_EXIT_CODE = 4;
// Buttons of the question; a box closed without an answer ends with 0, so
// 0 must be the refusal.
const int DO_NOT_CONNECT_BUTTON = 0;
const int CONNECT_BUTTON = 1;

/// Host names compare without regard to case.
QString hostKey(const QString &host)
{
  // Both sides of a comparison must pass through here: " Robot-A " and "robot-a" give one key,
  // while a host name and its IP address stay two different hosts.
  return host.trimmed().toLower();
}

/// Whether the operator named the host among the robot servers: the
/// current text or an earlier one, each possibly a comma-separated list.
bool isNamedByOperator(const QString &key)
{
  OvQRobotServerUserPrefs *servers = OvQEnv::getIt()->getRobotServerUserPrefs();
  if (servers == nullptr)
    return false;
  QStringList texts = servers->getHistory();
  texts.prepend(servers->getCurrent());
  for (const QString &text : texts)
  {
    for (const QString &server : OvQRobotServerInfo::parseServerList(text))
    {
      if (hostKey(OvQRobotServerInfo::parseHost(server)) == key)
        return true;
    }
  }
  return false;
}

/// The operator's answers by host, for the life of the process. GUI thread.
QHash<QString, bool> &operatorAnswers()
{
  static QHash<QString, bool> answers;
  return answers;
}
}

OvQClientSubRobotToolkit *OvQClientSubRobotToolkit::create(int robotId,
                                                           const OvQUserInfo &userInfo,
                                                           const OvQRobotServerInfo &serverInfo,
                                                           OvQRobotToolkit *parent)
{
  // An id taken by another kind of toolkit makes the cast give null, which callers must expect; no
  // second toolkit is made for it.
  if (OvQEnv::getIt()->getToolkit(robotId) != nullptr)
    return dynamic_cast<OvQClientSubRobotToolkit *>(OvQRobotToolkit::getIt(robotId));
  OvQClientSubRobotToolkit *toolkit =
      new OvQClientSubRobotToolkit(robotId, userInfo, serverInfo, parent);
  OVQ_CHECK_PTR(toolkit);
  return toolkit;
}

OvQClientSubRobotToolkit::OvQClientSubRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                                                   const OvQRobotServerInfo &serverInfo,
                                                   OvQRobotToolkit *parent)
  : OvQClientRobotToolkit(robotId, userInfo, serverInfo), myParent(parent)
{
}

OvQClientSubRobotToolkit::~OvQClientSubRobotToolkit()
{
  myParent.clear();
}

OvQRobotToolkit *OvQClientSubRobotToolkit::getParent() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.data();
}

int OvQClientSubRobotToolkit::parentRobotId() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? 0 : myParent->robotId();
}

int OvQClientSubRobotToolkit::connectionId() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? 0 : myParent->connectionId();
}

bool OvQClientSubRobotToolkit::isSubRobot() const
{
  return true;
}

OvQConfigData *OvQClientSubRobotToolkit::getServerConfigData()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? nullptr : myParent->getServerConfigData();
}

OvQScheduleData *OvQClientSubRobotToolkit::getScheduleData()
{
  // The choice is made on each call, so the answer can move from the parent's data to the
  // toolkit's own once dataExists() turns true.
  if (dataExists("scheduleData"))
    return OvQClientRobotToolkit::getScheduleData();
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? nullptr : myParent->getScheduleData();
}

OvQTaskListData *OvQClientSubRobotToolkit::getSchedTaskListData()
{
  if (dataExists("schedTaskListData"))
    return OvQClientRobotToolkit::getSchedTaskListData();
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myParent.isNull() ? nullptr : myParent->getSchedTaskListData();
}

bool OvQClientSubRobotToolkit::isLoginAllowed()
{
  const OvQUserInfo user = userInfo();
  // Nothing of the operator's to give away.
  if (user.getUserName().isEmpty() && user.getPassword().isEmpty())
    return true;
  const QString host = serverHostName();
  const QString key = hostKey(host);
  // Must come before the host comparison: centralKey is empty too without a networked parent, and
  // two empty keys would match and release the login.
  if (key.isEmpty())
    return false;

  QString centralName;
  // The lock covers just the reads from the parent and is released before the question, so the
  // dialog's event loop does not run with it held.
  lock("OvQClientSubRobotToolkit::isLoginAllowed()");
  OvQClientRobotToolkit *central = qobject_cast<OvQClientRobotToolkit *>(myParent.data());
  const QString centralKey = central != nullptr ? hostKey(central->serverHostName()) : QString();
  if (!myParent.isNull())
    centralName = myParent->robotName();
  unlock("OvQClientSubRobotToolkit::isLoginAllowed()");
  // Tested before the remembered answers, so a host refused earlier passes once the operator adds
  // it to the robot servers.
  if (key == centralKey || isNamedByOperator(key))
    return true;

  // Keyed by host, not by robot: a second robot on the same host gets the first one's answer, be
  // it yes or no.
  auto answer = operatorAnswers().constFind(key);
  if (answer != operatorAnswers().constEnd())
    return answer.value();

  OvQMessageBox box;
  box.setWindowTitle(tr("%1 - Confirm Login").arg(OvQEnv::getIt()->getAppName()));
  box.setIcon(2);
  // The three-argument arg() fills all places in one pass, so a "%1" inside a robot or host name
  // is not expanded again.
  box.setText(tr("The central server %1 lists the robot %2 at the host %3, which is not one of "
                 "your robot servers.\n\nSend your user name and password to %3?")
                  .arg(centralName, robotName(), host));
  box.setButtonText(DO_NOT_CONNECT_BUTTON, tr("Do Not Connect"));
  box.setButtonText(CONNECT_BUTTON, tr("Connect"));
  box.setDefaultButton(DO_NOT_CONNECT_BUTTON);
  box.setEscapeButton(DO_NOT_CONNECT_BUTTON);
  // The toolkit may be deleted while exec() runs, so from here on the code uses locals and the
  // static hash but no member.
  const bool isAllowed = (box.exec() == CONNECT_BUTTON);
  operatorAnswers().insert(key, isAllowed);
  return isAllowed;
}

void OvQClientSubRobotToolkit::init()
{
  // The question runs an event loop, in which the toolkit may be deleted.
  QPointer<OvQClientSubRobotToolkit> self(this);
  const bool isAllowed = isInitialized() || isLoginAllowed();
  if (self.isNull())
    return;
  if (isAllowed)
  {
    OvQClientRobotToolkit::init();
    return;
  }
  const QString host = serverHostName();
  OvLog::log(OvLog::Normal,
             "%sinit() robot %i: the login was not sent to host %s, which the operator did not "
             "name or confirm",
             clientLogPrefix().c_str(), robotId(), host.toLatin1().constData());
  // The message and the exit code are set before setInit(true), so that code reacting to the
  // initialization already finds the reason.
  setErrorMessage(tr("Did not connect to robot %1: its host %2 was not confirmed.")
                      .arg(robotName(), host));
  setExitErrorCode(LOGIN_REFUSED_EXIT_CODE);
  setInit(true);
}

OvQClientRobotCommander *OvQClientSubRobotToolkit::makeRobotCommander()
{
  // The parent's commander is looked up once, here; a commander made after the parent is gone gets
  // null as its fallback.
  OvQRobotCommander *parentCommander = myParent.isNull() ? nullptr : myParent->getRobotCommander();
  return new OvQClientSubRobotCommander(robotId(), QString::fromLatin1(myServerInfo.hostText()),
                                        myClientBase, parentCommander);
}
