/*
 * Holds the state that a robot client shares across the process: the registry of robot toolkits by
 * id, the current robot, settings, preferences and icons. Toolkits enter through addToolkit(),
 * which wires their signals to handlers here that pass the news on as the environment's own
 * signals. A toolkit that reports its shutdown leaves the registry, waits in a delete list and is
 * destroyed by a later timer pass once it has finished connecting. One re-entrant lock guards the
 * shared fields, and methods that take it let go before they emit. At the end shutdown() winds
 * down the toolkits and posts shutdownComplete() when nothing is left.
 */
#include "OvQEnv.h"

#include "OvQEnvImpl.h"

#include "OvClientBase.h"
#include "OvFileLimit.h"
#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQClientBaseManager.h"
#include "OvQDataSubject.h"
#include "OvQEmitSignalEvent.h"
#include "OvQHasModifiableRobotId.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQLocationUserPrefs.h"
#include "OvQLogUserPrefs.h"
#include "OvQNullRobotToolkit.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQRobotToolkit.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "OvQUserNameUserPrefs.h"
#include "OvUtil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <vector>

const char *const OvQEnv::DEFAULT_DOMAIN = "orvo.com";
const char *const OvQEnv::DEFAULT_APP_NAME = "OrvoQt";

// Atomic, so that getIt() can read it without a lock once the instance exists.
std::atomic<OvQEnv *> OvQEnv::ourInstance{nullptr};

namespace {

// The wait before a deletion pass, and again between passes while a toolkit cannot be deleted yet.
const int TOOLKIT_TIMER_MSECS = 1000;
const int MEMORY_TIMER_MSECS = 5000;
// One hour: 60 * 60 * 1000.
const int LOG_TIMER_MSECS = 3600000;
const int SHUTDOWN_WAIT_MSECS = 1000;

QString fromStd(const std::string &text)
{
  // Only Latin-1 text survives the trip through std::string and back, and c_str() ends the text at
  // its first zero byte.
  return QString::fromLatin1(text.c_str());
}

std::string toStd(const QString &text)
{
  return text.toLatin1().toStdString();
}

/// The folder that settings of this format and scope are kept under right
/// now. Qt has no getter for it, so it is read off the file name of a probe
/// object: <folder>/<organisation>/<application>.<ending>.
QString currentSettingsPath(QSettings::Format format, QSettings::Scope scope)
{
  // With the user's settings under /home/u/.config, the probe's file name is
  // /home/u/.config/probe/probe.conf: the inner path() drops the file and the outer one the
  // organisation folder, which leaves /home/u/.config. No value is set on the probe, so it has
  // nothing to write.
  QSettings probe(format, scope, QStringLiteral("probe"), QStringLiteral("probe"));
  return QFileInfo(QFileInfo(probe.fileName()).path()).path();
}

/// A settings object under an extra search folder. The search folder lies
/// inside the store's own folder for the format and scope (a path such as
/// "/maker/App" names a sub-folder of the user's settings, never a folder at
/// the root of the file system). That folder is Qt's process-wide path, so
/// it is put back right after the object is made: the search folder stays a
/// property of this one object.
QSettings *makeSettings(QSettings::Format format, QSettings::Scope scope,
                        const QString &searchPath, const QString &domain,
                        const QString &appName)
{
  if (searchPath.isEmpty())
    return new QSettings(format, scope, domain, appName);
  QString previousPath = currentSettingsPath(format, scope);
  // For a store at /home/u/.config and a search path of /maker/App the joined text has a double
  // slash, which cleanPath() folds into /home/u/.config/maker/App. setPath() counts only for
  // objects made after it, so it must come before the new QSettings, and putting the old path back
  // does not move that object.
  QSettings::setPath(format, scope, QDir::cleanPath(previousPath + QLatin1Char('/') + searchPath));
  QSettings *settings = new QSettings(format, scope, domain, appName);
  QSettings::setPath(format, scope, previousPath);
  return settings;
}

// Descriptors kept free for everything but the robots' connections: log
// and map files, the display, Qt's own.
const int OTHER_DESCRIPTORS = 64;

/// Raises the open-file limit of the process to its hard limit, once, and
/// logs how many robot connections that leaves room for.
void raiseOpenFileLimit()
{
  // A failed raise is only logged: the program goes on with the limit it had.
  const OvFileLimit::Change change = OvFileLimit::raiseToHard();
  const int each = OvClientBase::descriptorsPerConnection();
  const long robots = OvFileLimit::roomFor(each, OTHER_DESCRIPTORS);
  if (change.ok)
    OvLog::log(OvLog::Normal,
               "OvQEnv: open file limit %ld (was %ld, hard limit %ld): room for %ld robots at %d "
               "descriptors each",
               change.current, change.previous, change.hard, robots, each);
  else
    OvLog::log(OvLog::Terse,
               "OvQEnv: could not raise the open file limit %ld to the hard limit %ld: room for %ld "
               "robots at %d descriptors each",
               change.previous, change.hard, robots, each);
}

bool isMissingFolder(const QString &path)
{
  // An empty path means that there is no entry, so it does not count as missing.
  return !path.isEmpty() && !QDir(path).exists();
}

} // namespace

// Makes the instance on first use. Later calls get by with the atomic read; the mutex matters only
// while there is no instance, and the second read under it keeps two threads that both saw null
// from making two. The post routine has Qt call deleteIt() when the application object is
// destroyed.
OvQEnv *OvQEnv::getIt()
{
  OvQEnv *env = ourInstance.load();
  if (env != nullptr)
    return env;
  static QRecursiveMutex creationMutex;
  QMutexLocker<QRecursiveMutex> locker(&creationMutex);
  env = ourInstance.load();
  if (env == nullptr)
  {
    env = new OvQEnv();
    ourInstance.store(env);
    qAddPostRoutine(&OvQEnv::deleteIt);
  }
  return env;
}

// The pointer is cleared only after the delete, so code that calls getIt() while the destructor
// runs still gets this instance and does not start a second one. With no instance the delete does
// nothing.
void OvQEnv::deleteIt()
{
  OvQEnv *env = ourInstance.load();
  delete env;
  ourInstance.store(nullptr);
}

OvQEnv::OvQEnv()
  : QObject(nullptr),
    myImpl(new OvQEnvImpl),
    mySettingsFormat(QSettings::NativeFormat),
    mySettingsScope(QSettings::UserScope),
    myCurrentRobotId(0),
    myLastRobotId(0),
    myMainWindowUserPrefs(nullptr),
    myLocationUserPrefs(nullptr),
    myLogUserPrefs(nullptr),
    myPrevLogUserPrefs(nullptr),
    myIsLogFileError(false),
    myKeyboardUserPrefs(nullptr),
    myRobotServerUserPrefs(nullptr),
    myUserNameUserPrefs(nullptr),
    myNullToolkit(nullptr),
    myIsDeleteOrphanMapData(false),
    myIsShuttingDown(false),
    myIsSettingCurrentRobot(false)
{
  // Only the log timer runs from the start. This one is armed when a toolkit is queued for
  // deletion, and the memory timer after a pass that destroyed one.
  myImpl->myToolkitTimer = new QTimer(this);
  myImpl->myToolkitTimer->setObjectName(QStringLiteral("EnvToolkitTimer"));
  OvLog::log(OvLog::Normal, "OvQEnv::ctor() created QTimer: name = %s, id = %i",
             myImpl->myToolkitTimer->objectName().toLatin1().constData(),
             myImpl->myToolkitTimer->timerId());
  connect(myImpl->myToolkitTimer, &QTimer::timeout, this,
          qOverload<>(&OvQEnv::handleToolkitTimeout));

  myDomain = toStd(tr(DEFAULT_DOMAIN));

  myImpl->myLogTimer = new QTimer(this);
  myImpl->myLogTimer->setObjectName(QStringLiteral("EnvLogTimer"));
  connect(myImpl->myLogTimer, &QTimer::timeout, this, &OvQEnv::handleLogTimeout);
  myImpl->myLogTimer->start(LOG_TIMER_MSECS);

  myImpl->myMemoryTimer = new QTimer(this);
  myImpl->myMemoryTimer->setObjectName(QStringLiteral("EnvMemoryTimer"));
  connect(myImpl->myMemoryTimer, &QTimer::timeout, this, &OvQEnv::handleMemoryTimeout);

  // Every client process makes the environment before its first robot.
  raiseOpenFileLimit();
}

OvQEnv::~OvQEnv()
{
  if (myImpl->myToolkitTimer != nullptr)
    OvLog::log(OvLog::Normal, "OvQEnv::dtor() timer %s, id = %i",
               myImpl->myToolkitTimer->objectName().toLatin1().constData(),
               myImpl->myToolkitTimer->timerId());
  // The timers are children of this object and are deleted with it. Here they are only stopped, so
  // that none fires while the rest is taken down.
  for (QTimer *timer : {myImpl->myToolkitTimer, myImpl->myLogTimer, myImpl->myMemoryTimer})
    if (timer != nullptr)
      timer->stop();

  // exchange() empties each shared pointer before its object is deleted, so the getters' unlocked
  // read cannot hand out an object that is being destroyed. myMainWindowUserPrefs is not deleted,
  // since it was handed in from outside.
  delete myLocationUserPrefs.exchange(nullptr);
  delete myLogUserPrefs;
  myLogUserPrefs = nullptr;
  delete myPrevLogUserPrefs;
  myPrevLogUserPrefs = nullptr;
  delete myKeyboardUserPrefs.exchange(nullptr);
  delete myRobotServerUserPrefs.exchange(nullptr);
  delete myUserNameUserPrefs.exchange(nullptr);
  delete myNullToolkit.exchange(nullptr);

  delete myImpl;
  myImpl = nullptr;
}

// --- Names of the program ---

void OvQEnv::setDomain(const QString &domain)
{
  OvQEnvLocker locker(this);
  myDomain = toStd(domain);
}

QString OvQEnv::getDomain()
{
  OvQEnvLocker locker(this);
  return fromStd(myDomain);
}

void OvQEnv::setAppName(const QString &appName)
{
  OvQEnvLocker locker(this);
  myAppName = toStd(appName);
}

QString OvQEnv::getAppName()
{
  OvQEnvLocker locker(this);
  return fromStd(myAppName);
}

void OvQEnv::setAppVersion(const QString &appVersion)
{
  OvQEnvLocker locker(this);
  myAppVersion = toStd(appVersion);
}

QString OvQEnv::getAppVersion()
{
  OvQEnvLocker locker(this);
  return fromStd(myAppVersion);
}

// --- Settings factory ---

QSettings *OvQEnv::createSettings()
{
  // Each call makes a new object, which the caller must delete. The lock keeps the names and the
  // format from changing between the reads, and it keeps a second caller out while makeSettings()
  // has the process-wide path changed.
  OvQEnvLocker locker(this);
  QString appName = fromStd(myAppName);
  if (appName.isEmpty())
  {
    OvLog::log(OvLog::Normal, "OvQEnv::createSettings setAppName not called; using default");
    appName = QString::fromLatin1(DEFAULT_APP_NAME);
  }
  return makeSettings(mySettingsFormat, mySettingsScope, fromStd(mySettingsSearchPath),
                      fromStd(myDomain), appName);
}

QSettings::Format OvQEnv::getSettingsFormat()
{
  OvQEnvLocker locker(this);
  return mySettingsFormat;
}

void OvQEnv::setSettingsFormat(QSettings::Format format)
{
  OvQEnvLocker locker(this);
  mySettingsFormat = format;
}

QSettings::Scope OvQEnv::getSettingsScope()
{
  OvQEnvLocker locker(this);
  return mySettingsScope;
}

void OvQEnv::setSettingsScope(QSettings::Scope scope)
{
  OvQEnvLocker locker(this);
  mySettingsScope = scope;
}

QString OvQEnv::getSettingsSearchPath()
{
  OvQEnvLocker locker(this);
  return fromStd(mySettingsSearchPath);
}

void OvQEnv::setSettingsSearchPath(const QString &path)
{
  OvQEnvLocker locker(this);
  mySettingsSearchPath = toStd(path);
}

// --- Shared preferences ---

void OvQEnv::setMainWindowUserPrefs(OvQMainWindowUserPrefs *prefs)
{
  // Only the pointer is stored. The environment never deletes it, so whoever sets it must keep the
  // object alive or set null first.
  OvQEnvLocker locker(this);
  myMainWindowUserPrefs = prefs;
}

OvQMainWindowUserPrefs *OvQEnv::getMainWindowUserPrefs()
{
  OvQEnvLocker locker(this);
  return myMainWindowUserPrefs;
}

// Made on first request and kept until the environment goes. The first read takes no lock; the
// second one, under the lock, finds an object that another thread made in the meantime, so only
// one is ever stored. The three getters that follow work the same way.
OvQLocationUserPrefs *OvQEnv::getLocationUserPrefs()
{
  if (OvQLocationUserPrefs *prefs = myLocationUserPrefs.load())
    return prefs;
  OvQEnvLocker locker(this);
  if (myLocationUserPrefs.load() == nullptr)
    myLocationUserPrefs.store(new OvQLocationUserPrefs(true, this));
  return myLocationUserPrefs.load();
}

OvQRobotServerUserPrefs *OvQEnv::getRobotServerUserPrefs()
{
  if (OvQRobotServerUserPrefs *prefs = myRobotServerUserPrefs.load())
    return prefs;
  OvQEnvLocker locker(this);
  if (myRobotServerUserPrefs.load() == nullptr)
    myRobotServerUserPrefs.store(new OvQRobotServerUserPrefs(true, this));
  return myRobotServerUserPrefs.load();
}

OvQUserNameUserPrefs *OvQEnv::getUserNameUserPrefs()
{
  if (OvQUserNameUserPrefs *prefs = myUserNameUserPrefs.load())
    return prefs;
  OvQEnvLocker locker(this);
  if (myUserNameUserPrefs.load() == nullptr)
    myUserNameUserPrefs.store(new OvQUserNameUserPrefs(true, this));
  return myUserNameUserPrefs.load();
}

OvQKeyboardUserPrefs *OvQEnv::getKeyboardUserPrefs()
{
  if (OvQKeyboardUserPrefs *prefs = myKeyboardUserPrefs.load())
    return prefs;
  OvQEnvLocker locker(this);
  if (myKeyboardUserPrefs.load() == nullptr)
    myKeyboardUserPrefs.store(new OvQKeyboardUserPrefs(false, this));
  return myKeyboardUserPrefs.load();
}

// --- Robots ---

int OvQEnv::getCurrentRobotId()
{
  return myCurrentRobotId.load();
}

// Asking for the robot that is already current does nothing unless isForced is set, which repeats
// the signal for the same id. An id without a toolkit is logged and the current robot stays as it
// was.
void OvQEnv::setCurrentRobotId(int robotId, bool isForced)
{
  if (!isForced && robotId == myCurrentRobotId.load())
    return;

  OvQEnvLocker locker(this);
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvQEnv::setCurrentRobotId(%i) cannot set robot, toolkit does not exist", robotId);
    return;
  }

  // While this flag is set, handleToolkitTimeout() puts off deleting toolkits. Listeners may still
  // hold the previous robot's toolkit until they have handled the signal.
  myIsSettingCurrentRobot = true;
  int oldRobotId = myCurrentRobotId.load();
  // Stored before the signal goes out, so a listener that calls getCurrentRobotId() already sees
  // the new robot.
  myCurrentRobotId.store(robotId);

  OvLog::log(OvLog::Normal, "%s", std::string(67, '-').c_str());
  OvLog::log(OvLog::Normal, "OvQEnv::setCurrentRobotId() new current robot is %s (id = %i) map = %s",
             toolkit->robotName().toLatin1().constData(), robotId,
             getMapId(robotId).toString().toLatin1().constData());
  if (oldRobotId != 0)
    OvLog::log(OvLog::Normal,
               "                            previous robot was %s (id = %i) map = %s",
               getRobotName(oldRobotId).toLatin1().constData(), oldRobotId,
               getMapId(oldRobotId).toString().toLatin1().constData());
  // Listeners run without this lock, so other threads can use the environment however long they
  // take. It is taken again below only to clear the flag.
  locker.release();

  if (!isShuttingDown())
    emit currentRobotIdChanged(robotId);

  OvQEnvLocker after(this);
  myIsSettingCurrentRobot = false;
}

bool OvQEnv::isMultiRobot()
{
  // The flag set by setMultiRobot() can only force a yes. Without it the registry decides: ids 3
  // and 5 give true, id 3 alone gives true only if its toolkit is a central server, and no robot
  // gives false.
  if (myImpl->myIsMultiRobot.load())
    return true;
  // Robots that are not initialized yet count as well. The list is a copy and the lock is free
  // again afterwards, so the toolkit may be gone by the time it is looked up, hence the null test
  // below.
  QList<int> robotIds = getRobotIdList(false);
  if (robotIds.size() > 1)
    return true;
  if (robotIds.size() == 1)
  {
    OvQRobotToolkit *toolkit = getToolkit(robotIds.front());
    return toolkit != nullptr && toolkit->isCentralServer();
  }
  return false;
}

// Passing false only takes the override away; isMultiRobot() may still say true because of the
// robots registered.
void OvQEnv::setMultiRobot(bool isMultiRobot)
{
  myImpl->myIsMultiRobot.store(isMultiRobot);
}

// Returns 0 when the name is empty or unknown, an id that getNextRobotId() does not give out. If
// two robots share a name, the first one in the map's order wins.
int OvQEnv::getRobotIdByName(const QString &robotName)
{
  if (robotName.isEmpty())
    return 0;
  OvQEnvLocker locker(this);
  for (const auto &entry : myImpl->myIdToToolkitMap)
    if (entry.second != nullptr && entry.second->robotName() == robotName)
      return entry.first;
  return 0;
}

// Id 0 is answered without a look at any toolkit, and an id that is not registered gives a null
// string.
QString OvQEnv::getRobotName(int robotId)
{
  if (robotId == 0)
    return QString::fromLatin1("");
  OvQRobotToolkit *toolkit = getToolkit(robotId);
  if (toolkit == nullptr)
    return QString();
  return toolkit->robotName();
}

// Returns a copy made under the lock, so the caller can walk it while robots come and go.
QList<int> OvQEnv::getRobotIdList(bool isInitializedOnly)
{
  QList<int> robotIds;
  OvQEnvLocker locker(this);
  for (const auto &entry : myImpl->myIdToToolkitMap)
  {
    OvQRobotToolkit *toolkit = entry.second;
    // The start-up toolkit sits in the registry like a robot but is left out of the list, whatever
    // isInitializedOnly says.
    if (dynamic_cast<OvQRobotUnionStartupToolkit *>(toolkit) != nullptr)
      continue;
    if (isInitializedOnly && (toolkit == nullptr || !toolkit->isInitialized()))
      continue;
    robotIds.append(entry.first);
  }
  return robotIds;
}

// Counts up before returning, so the first id is 1 and 0 stays free for the null toolkit. Ids of
// robots that are gone are not handed out again.
int OvQEnv::getNextRobotId()
{
  OvQEnvLocker locker(this);
  return ++myLastRobotId;
}

// True for an id that clearRobotToolkit() has taken out of the registry. An id that was never
// registered gives false, which tells the two cases apart where getToolkit() returns null for
// both.
bool OvQEnv::isToolkitErased(int robotId)
{
  OvQEnvLocker locker(this);
  return myImpl->myErasedIdMap.find(robotId) != myImpl->myErasedIdMap.end();
}

// A slot must be given in SLOT() form, as the connection is made from its text. Without one, the
// listener's setRobotId(int) is used.
void OvQEnv::addRobotIdListener(QObject *listener, const char *slot)
{
  if (!OVQ_ASSERT(listener != NULL))
    return;
  QByteArray slotText;
  if (slot == nullptr)
  {
    // This test only logs. The connection is tried all the same, because Qt looks the slot up by
    // its text at run time and does not need the interface class.
    if (dynamic_cast<OvQHasModifiableRobotId *>(listener) == nullptr)
      OvLog::log(OvLog::Normal,
                 "OvQEnv::addRobotIdListener() listener is not OvQHasModifiableRobotId, is a %s",
                 listener->metaObject()->className());
    slotText = SLOT(setRobotId(int));
  }
  else
  {
    slotText = slot;
  }
  // Taking the connection away first keeps a listener added twice from
  // being called twice.
  disconnect(this, SIGNAL(currentRobotIdChanged(int)), listener, slotText.constData());
  connect(this, SIGNAL(currentRobotIdChanged(int)), listener, slotText.constData());
}

// With signal and slot left null, this drops every connection from the environment to the
// listener, not just the one for the robot id.
void OvQEnv::removeRobotIdListener(QObject *listener)
{
  if (!OVQ_ASSERT(listener != NULL))
    return;
  disconnect(this, nullptr, listener, nullptr);
}

// Id 0 gives the null toolkit, made on first use, so callers with no current robot still get an
// object to call. Any other id that is not registered gives nullptr, which callers must test for.
OvQRobotToolkit *OvQEnv::getToolkit(int robotId)
{
  if (robotId == 0)
  {
    if (OvQNullRobotToolkit *nullToolkit = myNullToolkit.load())
      return nullToolkit;
    OvQEnvLocker locker(this);
    if (myNullToolkit.load() == nullptr)
      myNullToolkit.store(new OvQNullRobotToolkit(0));
    return myNullToolkit.load();
  }
  OvQEnvLocker locker(this);
  auto iter = myImpl->myIdToToolkitMap.find(robotId);
  return iter == myImpl->myIdToToolkitMap.end() ? nullptr : iter->second;
}

// --- Icons ---

QString OvQEnv::getIconPath()
{
  // Tries the user's entry, the system-wide entry, the default folder and finally ../icons/, and
  // keeps the result in myIconPath for later calls. If the user's folder no longer exists, its
  // entry is removed and the system-wide one is tried next. setIconPath() replaces the result;
  // giving it an empty path makes the next call search again.
  OvQEnvLocker locker(this);
  if (!myIconPath.empty())
    return fromStd(myIconPath);

  // createSettings() takes the lock a second time on this thread, so the environment's mutex has
  // to be re-entrant.
  std::unique_ptr<QSettings> settings(createSettings());
  if (!OVQ_ASSERT(settings != NULL))
    return QString();

  // QSettings drops the leading slashes, so the entry read is Paths/icons.
  const QString group = QStringLiteral("/Paths");
  const QString key = QStringLiteral("/icons");

  // Qt would answer a user-scope read with the system-wide entry when the
  // user has none; the user's own entry is what may be removed here.
  settings->setFallbacksEnabled(false);
  settings->beginGroup(group);
  bool hasEntry = settings->contains(key);
  QString path = settings->value(key, QString()).toString();
  settings->endGroup();
  if (hasEntry && isMissingFolder(path))
  {
    OvLog::log(OvLog::Normal, "OvQEnv::iconPath() local path (%s) from user settings does not exist",
               path.toLatin1().constData());
    settings->beginGroup(group);
    settings->remove(key);
    settings->endGroup();
    path.clear();
  }

  if (path.isEmpty())
  {
    QString appName = fromStd(myAppName);
    if (appName.isEmpty())
      appName = QString::fromLatin1(DEFAULT_APP_NAME);
    // A system-wide entry with a missing folder is passed over but not removed, since it belongs
    // to all users.
    std::unique_ptr<QSettings> global(makeSettings(mySettingsFormat, QSettings::SystemScope,
                                                   fromStd(mySettingsSearchPath),
                                                   fromStd(myDomain), appName));
    global->beginGroup(group);
    hasEntry = global->contains(key);
    path = global->value(key, QString()).toString();
    global->endGroup();
    OvLog::log(OvLog::Normal, "OvQEnv::iconPath() read global entry = %s",
               path.toLatin1().constData());
    if (hasEntry && isMissingFolder(path))
    {
      OvLog::log(OvLog::Normal, "OvQEnv::iconPath() global path (%s) does not exist",
                 path.toLatin1().constData());
      path.clear();
    }
  }

  if (path.isEmpty())
  {
    // The last resort is relative to the working directory. A default folder that does not exist
    // is logged and still returned, so the result is not empty and icons simply fail to load.
    path = myDefaultIconPath.empty() ? QStringLiteral("../icons/") : fromStd(myDefaultIconPath);
    OvLog::log(OvLog::Normal, "OvQEnv::getIconPath defaulting to %s", path.toLatin1().constData());
    if (!QDir(path).exists())
      OvLog::log(OvLog::Normal,
                 "OvQEnv::getIconPath() default icon path (%s) does not exist. "
                 "we won't have any program icons!",
                 path.toLatin1().constData());
  }

  myIconPath = toStd(path);
  return path;
}

namespace {

/// Icon folders are joined to their sub-folder names directly, so a folder
/// always ends with a separator.
QString withTrailingSeparator(const QString &folder)
{
  // "/opt/icons" becomes "/opt/icons/", while a path that ends in either kind of slash stays as it
  // is. An empty path stays empty, because a lone "/" would name the root folder.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
    return folder;
  return folder + QLatin1Char('/');
}

} // namespace

void OvQEnv::setDefaultIconPath(const QString &path)
{
  OvQEnvLocker locker(this);
  myDefaultIconPath = toStd(withTrailingSeparator(path));
  myImpl->myPixmaps.clear();
}

// The new folder is stored and the cache emptied before the signal, so a receiver that asks for
// its pixmaps again from its slot reads them from the new folder. Emptying the cache also has
// files read afresh when the same folder is set again. The lock is let go before receivers run.
void OvQEnv::setIconPath(const QString &path)
{
  OvQEnvLocker locker(this);
  myIconPath = toStd(withTrailingSeparator(path));
  myImpl->myPixmaps.clear();
  locker.release();
  emit iconPathChanged();
}

namespace {

// The slots a receiver has connected to the icon folder change, kept on
// the receiver itself.
const char *const ICON_SLOTS_PROPERTY = "_ovq_iconPathSlots";

/// Connects the environment's icon folder change to a receiver. A receiver
/// usually asks for its icons again from that slot, passing itself once
/// more; each slot is connected once. The receiver remembers which it has:
/// Qt's own unique connection would walk every receiver of the signal, and
/// a fleet's robot list has thousands.
void connectIconReceiver(OvQEnv *env, QObject *receiver, const QString &slot)
{
  // Callers that do not want to hear of a new folder leave out the receiver or the slot.
  if (receiver == nullptr || slot.isEmpty())
    return;
  QStringList connectedSlots = receiver->property(ICON_SLOTS_PROPERTY).toStringList();
  if (connectedSlots.contains(slot))
    return;
  // A connection that fails is not remembered, so the next request for an icon tries it again.
  if (!QObject::connect(env, SIGNAL(iconPathChanged()), receiver, slot.toLatin1().constData()))
    return;
  connectedSlots << slot;
  receiver->setProperty(ICON_SLOTS_PROPERTY, connectedSlots);
}

} // namespace

// Joins folder, sub-folder and file name as they are: "/opt/icons/", "16x16/" and "go.png" give
// "/opt/icons/16x16/go.png", so relPathName needs its own closing slash. The assertions only
// report; the load goes on and gives a null pixmap if there is no such file.
QPixmap OvQEnv::getPixmap(const QString &fileName, const QString &relPathName,
                          QObject *receiver, const QString &slot)
{
  const QString iconFolder = getIconPath();
  // The assertion prints the text of its condition. Through this small function the message reads
  // iconPath() while the folder is looked up just once.
  auto iconPath = [&iconFolder]() { return iconFolder; };
  OVQ_ASSERT(! relPathName.isNull() && !relPathName.isEmpty());
  OVQ_ASSERT(! iconPath().isNull() && !iconPath().isEmpty());
  OVQ_ASSERT(! fileName.isNull() && !fileName.isEmpty());

  connectIconReceiver(this, receiver, slot);
  // Each file is read once: Qt's own cache looks at the file on every load,
  // and a fleet's robot list loads its dozen icons for each robot.
  const QString path = iconFolder + relPathName + fileName;
  {
    OvQEnvLocker locker(this);
    auto cached = myImpl->myPixmaps.constFind(path);
    if (cached != myImpl->myPixmaps.constEnd())
      return cached.value();
  }
  // The file is read without the lock. Two callers may then both load it, and the second insert
  // replaces the first with the same picture.
  const QPixmap pixmap(path);
  OvQEnvLocker locker(this);
  // A null pixmap is kept too, so a missing file is not looked for again until a change of icon
  // folder empties the cache.
  myImpl->myPixmaps.insert(path, pixmap);
  return pixmap;
}

namespace {
/// Adds a pixmap of an icon set; nothing for a missing file.
void addIconForms(QIcon &icon, const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
  if (pixmap.isNull())
    return;
  icon.addPixmap(pixmap, mode, state);
  // An icon never draws a pixmap larger than it is: tool bars that use
  // large icons take a form scaled to their size.
  if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
    return;
  // The style needs a QApplication, hence the test before it. If the large size is 32, a 16x16
  // pixmap also gets a 32x32 form and a 24x12 one a 32x16 form, while a 48x16 one stays alone
  // because its width is already larger.
  const int largeSide = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  if (pixmap.width() < largeSide && pixmap.height() < largeSide)
    icon.addPixmap(pixmap.scaled(largeSide, largeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation), mode, state);
}
} // namespace

// Finds the forms of an icon by name: for "go.png" they are go.png, active/active_go.png,
// disabled/disabled_go.png and, with isOnState, on/on_go.png, all under relPathName. A form
// without a file is left out, and QIcon then derives that look from the forms it has.
QIcon OvQEnv::getIconSet(const QString &fileName, const QString &relPathName,
                         bool isOnState, QObject *receiver, const QString &slot)
{
  const QString base = getIconPath() + relPathName;
  QIcon icon;
  addIconForms(icon, QPixmap(base + fileName), QIcon::Normal, QIcon::Off);
  addIconForms(icon, QPixmap(base + QStringLiteral("active/active_") + fileName), QIcon::Active, QIcon::Off);
  addIconForms(icon, QPixmap(base + QStringLiteral("disabled/disabled_") + fileName), QIcon::Disabled,
               QIcon::Off);
  if (isOnState)
    addIconForms(icon, QPixmap(base + QStringLiteral("on/on_") + fileName), QIcon::Normal, QIcon::On);
  connectIconReceiver(this, receiver, slot);
  return icon;
}

// --- Registry ---

bool OvQEnv::addToolkit(OvQRobotToolkit *toolkit)
{
  // Refuses a null toolkit and an id that is already registered, and the first toolkit stays in
  // place. Both tests come before the connections, so a refused toolkit is not wired up.
  if (!OVQ_ASSERT(toolkit != NULL))
    return false;
  OvQEnvLocker locker(this);
  auto iter = myImpl->myIdToToolkitMap.find(toolkit->robotId());
  if (!OVQ_ASSERT(iter == myImpl->myIdToToolkitMap.end()))
    return false;
  connect(toolkit, qOverload<int, bool>(&OvQRobotToolkit::connectionChanged), this,
          &OvQEnv::handleToolkitConnectionChanged);
  // The toolkit is named here: sender() would walk every connection made to
  // the environment, three for each robot of a fleet.
  connect(toolkit, &OvQRobotToolkit::initialized, this, [this, toolkit] { handleToolkitInitialized(toolkit); });
  // The one-argument handler queues the toolkit for deletion, unlike removeToolkit().
  connect(toolkit, &OvQRobotToolkit::shutdownComplete, this,
          qOverload<int>(&OvQEnv::handleToolkitShutdown));
  myImpl->myIdToToolkitMap[toolkit->robotId()] = toolkit;
  return true;
}

// Takes the robot out and tells the listeners, but does not queue the toolkit for deletion: the
// object stays with the caller.
void OvQEnv::removeToolkit(int robotId)
{
  handleToolkitShutdown(robotId, false);
}

void OvQEnv::lock()
{
  // Noted before the mutex is taken, and in unlock() taken back after it is free, so the noted
  // span covers the whole time the lock is held.
  OvQDataSubject::noteLock();
  myMutex.lock();
}

void OvQEnv::unlock()
{
  myMutex.unlock();
  OvQDataSubject::noteUnlock();
}

// --- Toolkit signals ---

void OvQEnv::handleToolkitConnectionChanged(int robotId, bool isConnected)
{
  emit robotConnectionChanged(robotId, isConnected);
}

// For connections that do not name the toolkit. sender() is null when this is called directly and
// not through a signal; that is reported and nothing is emitted.
void OvQEnv::handleToolkitInitialized()
{
  QObject *senderObj = sender();
  if (!OVQ_ASSERT(senderObj != NULL))
    return;
  OvQRobotToolkit *senderToolkit = dynamic_cast<OvQRobotToolkit *>(senderObj);
  if (!OVQ_ASSERT(senderToolkit != NULL))
    return;
  handleToolkitInitialized(senderToolkit);
}

void OvQEnv::handleToolkitInitialized(OvQRobotToolkit *toolkit)
{
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // The toolkit posts its notice: it may come after the toolkit was shut
  // down and left the registry (the start-up toolkit goes in the turn of the
  // event loop that made it). Listeners would look up a robot that is gone.
  if (getToolkit(toolkit->robotId()) != toolkit)
    return;
  emit robotToolkitInitialized(toolkit->robotId(), toolkit->robotName());
}

void OvQEnv::handleToolkitShutdown(int robotId)
{
  handleToolkitShutdown(robotId, true);
}

// Tells the listeners first, then clears the registry, then queues the toolkit. An id of 0 or one
// without a toolkit is ignored.
void OvQEnv::handleToolkitShutdown(int robotId, bool isDeleteLater)
{
  if (robotId == 0)
    return;

  OvQEnvLocker locker(this);
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  QString robotName = toolkit->robotName();
  locker.release();

  // Sent while the toolkit is still registered, so listeners can look it up one last time. The
  // name was copied under the lock.
  emit robotToolkitShutdown(robotId, robotName);

  clearRobotToolkit(robotId);
  clearRobotMap(robotId);

  if (isDeleteLater)
  {
    OvLog::log(OvLog::Normal, "OvQEnv::handleToolkitShutdown() adding %i to delete list",
               toolkit->robotId());
    OvQEnvLocker deleteLocker(this);
    myImpl->myDeleteList.push_back(toolkit);
    // During shutdown() no timer is needed, as that method calls deleteToolkits() itself.
    // Otherwise each new entry starts the wait afresh: with robots that end at 0 ms and 300 ms, a
    // single pass at about 1300 ms handles both.
    if (!isShuttingDown())
    {
      myImpl->myToolkitTimer->setSingleShot(true);
      myImpl->myToolkitTimer->start(TOOLKIT_TIMER_MSECS);
    }
  }
}

// Takes the id out of the registry and notes it as erased; the toolkit object itself is not
// deleted here. An id already gone is only logged.
void OvQEnv::clearRobotToolkit(int robotId)
{
  OvLog::log(OvLog::Normal, "OvQEnv::clearRobotToolkit(%i)", robotId);
  OvQEnvLocker locker(this);
  auto iter = myImpl->myIdToToolkitMap.find(robotId);
  if (iter == myImpl->myIdToToolkitMap.end())
  {
    OvLog::log(OvLog::Normal, "OvQEnv::clearRobotToolkit(%i) toolkit already erased", robotId);
    return;
  }
  myImpl->myIdToToolkitMap.erase(iter);
  myImpl->myErasedIdMap[robotId] = true;
  // Read under the lock but acted on after it is released, because setCurrentRobotId() emits a
  // signal. Once the last toolkit is gone, it is asked to make 0 the current robot.
  bool isEmpty = myImpl->myIdToToolkitMap.empty();
  locker.release();

  if (isEmpty)
    setCurrentRobotId(0, false);
}

// --- Deferred deletion ---

void OvQEnv::handleToolkitTimeout()
{
  // shutdown() processes events while it holds plain pointers to its toolkits, and this return
  // keeps a timer that fires then from destroying them.
  if (isShuttingDown())
    return;
  OvQEnvLocker locker(this);
  // The timer fires once per start, so it has to be started again here or the queued toolkits
  // would never be looked at.
  if (myIsSettingCurrentRobot)
  {
    myImpl->myToolkitTimer->setSingleShot(true);
    myImpl->myToolkitTimer->start(TOOLKIT_TIMER_MSECS);
  }
  else
  {
    deleteToolkits();
  }
}

// Destroys the queued toolkits that have finished connecting and leaves the others for a later
// pass. With 2 finished and 3 still connecting, 2 is destroyed now and the timer comes back for 3
// a second later.
void OvQEnv::deleteToolkits()
{
  OvQEnvLocker locker(this);
  // Collected first and removed in a second loop, since taking an entry out of the list while
  // walking it would break the walk.
  std::vector<OvQRobotToolkit *> ready;
  for (OvQRobotToolkit *toolkit : myImpl->myDeleteList)
  {
    if (toolkit->isConnectFinished())
      ready.push_back(toolkit);
    else
      OvLog::log(OvLog::Normal, "OvQEnv:deleteToolkits() still waiting to delete toolkit for %i",
                 toolkit->robotId());
  }

  for (OvQRobotToolkit *toolkit : ready)
  {
    myImpl->myDeleteList.remove(toolkit);
    OvLog::log(OvLog::Normal, "OvQEnv::deleteToolkits() calling delete later on %i",
               toolkit->robotId());
    toolkit->destroy();
  }

  if (!ready.empty())
  {
    myImpl->myMemoryTimer->setSingleShot(true);
    myImpl->myMemoryTimer->start(MEMORY_TIMER_MSECS);
  }
  if (!myImpl->myDeleteList.empty())
  {
    myImpl->myToolkitTimer->setSingleShot(true);
    myImpl->myToolkitTimer->start(TOOLKIT_TIMER_MSECS);
  }
}

// --- Timers ---

void OvQEnv::handleLogTimeout()
{
  // Leaves an hourly sign of life in the log, even when no robot does anything.
  OvLog::log(OvLog::Normal, "OvQEnv running at %s",
             QDateTime::currentDateTime().toString(Qt::TextDate).toLatin1().constData());
}

void OvQEnv::handleMemoryTimeout()
{
}

void OvQEnv::freeMemory()
{
  handleMemoryTimeout();
}

// --- Shutdown ---

bool OvQEnv::isShuttingDown()
{
  return myIsShuttingDown.load();
}

// Blocks for more than a second if there are robots to wind down. A second call returns at once,
// because the flag is not reset.
void OvQEnv::shutdown()
{
  if (isShuttingDown())
    return;

  std::vector<OvQRobotToolkit *> toolkits;
  OvQEnvLocker locker(this);
  // Set under the same lock that guards the registry walk. Toolkits already shutting down are left
  // out, so they are not asked twice.
  myIsShuttingDown.store(true);
  for (const auto &entry : myImpl->myIdToToolkitMap)
    if (entry.second != nullptr && !entry.second->isShuttingDown())
      toolkits.push_back(entry.second);
  locker.release();

  for (OvQRobotToolkit *toolkit : toolkits)
    toolkit->startNonBlockingShutdown();

  if (!toolkits.empty())
  {
    // Give the connections a moment to wind down while the GUI keeps
    // delivering their events.
    QElapsedTimer stopwatch;
    stopwatch.start();
    // About ten rounds of 100 ms sleep, each followed by the events that arrived. The full second
    // is spent even if all robots finish sooner.
    while (stopwatch.elapsed() < SHUTDOWN_WAIT_MSECS)
    {
      OvUtil::sleep(100);
      QCoreApplication::processEvents();
    }
  }

  for (OvQRobotToolkit *toolkit : toolkits)
    toolkit->finishNonBlockingShutdown();

  OvUtil::sleep(50);
  // The delete timer does nothing from now on, so the toolkits queued by the shutdown handlers are
  // dealt with here.
  deleteToolkits();
  checkShutdownComplete();
}

void OvQEnv::checkShutdownComplete()
{
  if (!isShuttingDown())
    return;
  OvQEnvLocker locker(this);
  // Both must be empty: a toolkit may have left the registry and still wait in the delete list.
  bool isComplete = myImpl->myDeleteList.empty() && myImpl->myIdToToolkitMap.empty();
  locker.release();
  if (isComplete)
  {
    OvQClientBaseManager::stopIt();
    // Posted, not emitted, so shutdownComplete() goes out from the event loop through
    // customEvent(), after shutdown() has returned. Qt owns the event once it is posted and
    // deletes it.
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ENV_SHUTDOWN_COMPLETE));
  }
  OvLog::close();
}

// --- Events ---

void OvQEnv::customEvent(QEvent *event)
{
  // The type is checked before the cast, and events of other kinds go to the base class.
  if (event == nullptr || event->type() != OvQEmitSignalEvent::eventType())
  {
    QObject::customEvent(event);
    return;
  }
  OvQEmitSignalEvent *sigEvt = OvQEmitSignalEvent::cast(event);
  if (!OVQ_ASSERT(sigEvt != NULL))
    return;
  switch (sigEvt->getSignalId())
  {
  case EMIT_ENV_SHUTDOWN_COMPLETE:
    emit shutdownComplete();
    break;
  case EMIT_ENV_DELETE_MAP_DATA:
    handleDeleteMapDataEvent(sigEvt);
    break;
  // Signal ids without a case here are dropped without a message.
  default:
    break;
  }
}
