/*
 * Hands out the commander, data objects and producers of a networked robot toolkit, built when a
 * getter first asks for them. A getter typically tests whether the server offers the data, answers
 * null if it does not, and otherwise fills one toolkit member that later calls return. Simple
 * objects are built under the toolkit lock by makeOnce(); those whose construction or start calls
 * back into the toolkit, the environment or the connection go through makeOutsideLock(). The
 * commander, the audio data and the default camera also wait until the server's data list has been
 * read. The last part sends this computer's name and nearest goal to the server.
 */
#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraProducer.h"
#include "OvQClientAudioData.h"
#include "OvQClientCameraCollectionProducer.h"
#include "OvQClientClientActionProducer.h"
#include "OvQClientCommMonitorProducer.h"
#include "OvQClientConfigData.h"
#include "OvQClientDirData.h"
#include "OvQClientDockingStatusProducer.h"
#include "OvQClientFileTransferMgr.h"
#include "OvQClientMappingStatusProducer.h"
#include "OvQClientMessageMgr.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotAuxTextProducer.h"
#include "OvQClientRobotCommander.h"
#include "OvQClientRobotProducer.h"
#include "OvQClientRobotStatusProducer.h"
#include "OvQClientRobotTaskListProducer.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQClientScheduleData.h"
#include "OvQClientRouteListProducer.h"
#include "OvQClientSubRobotListProducer.h"
#include "OvQEnv.h"
#include "OvQLocationUserPrefs.h"
#include "OvQLogUserPrefs.h"
#include "OvQClientMapProducer.h"
#include "OvQMapProducer.h"
#include "OvQRobotCommands.h"
#include "OvQVideoProducer.h"

#include <QThread>

#include <algorithm>

// Every member below is written only under the toolkit lock and, once set,
// stays set until the toolkit is destroyed. The members are plain pointers
// that other threads may be setting, so they are read under the lock too.

namespace
{
/// Makes the member with make() when it is still null, under the toolkit
/// lock; returns what the member holds.
template <class Member, class Make>
Member *makeOnce(OvQClientRobotToolkit *toolkit, Member *&member, const char *caller, Make make)
{
  // make() runs with the lock held, so a second caller waits here and then finds the member set.
  // In return, make() must not wait for another thread that needs the toolkit lock; objects that
  // could do so belong in makeOutsideLock().
  toolkit->lock(caller);
  if (member == nullptr)
  {
    auto *made = make();
    OVQ_CHECK_PTR(made);
    toolkit->keepOnToolkitThread(made);
    member = made;
  }
  // Copied before the unlock, so the return does not read the shared member without the lock.
  Member *result = member;
  toolkit->unlock(caller);
  return result;
}

/// The member as it is now, read under the toolkit lock.
template <class Member>
Member *readMember(OvQClientRobotToolkit *toolkit, Member *const &member, const char *caller)
{
  // The member comes in by reference, so its value is fetched here, after the lock is taken.
  // Passed by value, it would be read by the caller before the lock.
  toolkit->lock(caller);
  Member *result = member;
  toolkit->unlock(caller);
  return result;
}

/// The robot status producer is made when the server offers any of these.
const char *const STATUS_DATA_TYPES[] = {
    "statusSafeDriveData", "waitState",  "pauseState",    "pathPlannerStatus", "goalName",
    "queryMotors",         "locState",   "autoDockInfo",  "deliveryState"};

/// The name and type of the camera made when the server has no camera list.
const char *const DEFAULT_CAMERA_NAME = "Camera";
const char *const DEFAULT_CAMERA_TYPE = "VCC4";

/// The camera commands of the default camera with the request that serves
/// each and its interval in ms (-1: none), in ascending command order.
struct DefaultCameraCommand
{
  const char *command;
  const char *requestName;
  int defaultInterval;
};
// getCameraCollectionData() walks this table in order and skips a row whose request the server
// does not offer, so the default camera carries just the commands that can be served.
const DefaultCameraCommand DEFAULT_CAMERA_COMMANDS[] = {
    {"getCameraDataInt", "cameraUpdate", 100},
    {"getCameraInfoInt", "cameraInfo", -1},
    {"getVideo", "sendVideo", 100},
    {"setCameraAbsInt", "cameraAbs", -1},
    {"setCameraRelInt", "camera", -1}};

/// The interval of one camera command; see getCameraRequestInterval().
int cameraRequestInterval(OvQClientRobotUserPrefs *prefs, OvQCameraCollectionData *cameras,
                          const QString &cameraName, const QString &command, int defaultInterval)
{
  // One camera command can have two request names, picked by the last argument: one for the normal
  // rate and one for the slow rate. Each has its own stored interval.
  const QString fastName = cameras->getDataTypeName(cameraName, command, false);
  const QString slowName = cameras->getDataTypeName(cameraName, command, true);
  // Without a request name there is nothing to store an interval under, so the default goes back
  // and the preferences stay untouched.
  if (fastName.isEmpty())
    return defaultInterval;

  // A negative stored interval means that none has been chosen yet; zero or more is returned as it
  // is. For "getVideo" and "getCameraDataInt" the general preference replaces the default even
  // when it is negative itself, and then the 100 below applies. With nothing stored for the camera
  // and 200 under "videoData", "getVideo" gets 200.
  int fastInterval = prefs->getRequestInterval(fastName);
  if (fastInterval < 0)
  {
    fastInterval = defaultInterval;
    if (command == QLatin1String("getVideo"))
      fastInterval = prefs->getRequestInterval(QStringLiteral("videoData"));
    else if (command == QLatin1String("getCameraDataInt"))
      fastInterval = prefs->getRequestInterval(QStringLiteral("cameraData"));
    if (fastInterval < 0)
      fastInterval = 100;
    // Stored under the camera's own request name, so the next call finds it and a later change of
    // the general preference no longer affects this camera.
    prefs->setRequestInterval(fastName, fastInterval);
  }
  // Checked on its own, since the normal interval may be stored while the slow one is still
  // missing.
  if (!slowName.isEmpty() && prefs->getRequestInterval(slowName) < 0)
  {
    int slowInterval = -1;
    if (command == QLatin1String("getVideo"))
      slowInterval = prefs->getRequestInterval(QStringLiteral("slowVideoData"));
    // Ten times the normal interval, with 2000 as the ceiling: 100 gives 1000, while 300 would
    // give 3000 and is cut to 2000.
    if (slowInterval < 0)
      slowInterval = std::min(10 * fastInterval, 2000);
    prefs->setRequestInterval(slowName, slowInterval);
  }
  // The slow interval is only stored; the caller gets the normal one in either case.
  return fastInterval;
}

std::string toLatin1(const QString &text)
{
  return text.toLatin1().toStdString();
}
} // namespace

// Finds the preferences and the camera collection for cameraRequestInterval(). The lookup can
// itself build the default camera, so it must not be used from within that construction. If either
// is missing, the failure is reported and the caller's default is returned.
int OvQClientRobotToolkit::getCameraRequestInterval(const QString &cameraName,
                                                    const QString &command, int defaultInterval)
{
  OvQClientRobotUserPrefs *prefs = sharedClientRobotUserPrefs();
  OvQCameraCollectionData *cameras = getCameraCollectionData();
  if (prefs == nullptr || cameras == nullptr)
  {
    ovqAssertFailed("(prefs != NULL) && (myCameraCollectionData != NULL)", __FILE__, __LINE__);
    return defaultInterval;
  }
  return cameraRequestInterval(prefs, cameras, cameraName, command, defaultInterval);
}

void OvQClientRobotToolkit::createVideoProducers()
{
  // Reads the member directly instead of calling getCameraCollectionData(), which would build the
  // default camera when there is no collection yet. With no collection or an empty one nothing
  // happens.
  OvQCameraCollectionData *cameras =
      readMember(this, myCameraCollectionData, "OvQClientRobotToolkit::createVideoProducers()");
  if (cameras == nullptr || cameras->isEmpty())
    return;
  const QStringList names = cameras->getCameraNames();
  for (const QString &name : names)
    getVideoProducer(name);
}

// --- Commander and data getters ---

OvQRobotCommander *OvQClientRobotToolkit::getRobotCommander()
{
  // The lock is held from the test to the assignment, so two threads cannot each make a commander.
  // Until there is a connection and its data list has been read the answer is null, which callers
  // such as setLocationInfo() have to expect.
  lock("OvQClientRobotToolkit::getRobotCommander()");
  // The commander learns once, when it is made, which commands the server
  // offers: none is made before the connection has read the server's list.
  if (myRobotCommander == nullptr && myClientBase != nullptr && myIsDataListRead)
  {
    OvQClientRobotCommander *commander = makeRobotCommander();
    OVQ_CHECK_PTR(commander);
    keepOnToolkitThread(commander);
    myRobotCommander = commander;
    // The tracing preference is read once, while the commander is being made; calls that find an
    // existing commander do not look at it again.
    OvQLogUserPrefs *logPrefs = OvQEnv::getIt()->getLogUserPrefs();
    if (commander != nullptr && logPrefs != nullptr && logPrefs->isTraceCommands())
      commander->setTraceCommands(true);
  }
  OvQRobotCommander *commander = myRobotCommander;
  unlock("OvQClientRobotToolkit::getRobotCommander()");
  return commander;
}

// Only constructs the object. getRobotCommander() calls it with the toolkit lock held and after
// testing myClientBase, and takes care of the thread and the member itself.
OvQClientRobotCommander *OvQClientRobotToolkit::makeRobotCommander()
{
  return new OvQClientRobotCommander(robotId(), QString::fromLatin1(myServerInfo.hostText()),
                                     myClientBase);
}

// Returns a copy taken under the lock, because the packet handlers append to the list as drawings
// arrive. Names come in order of arrival, and a name the server sent twice appears twice.
QStringList OvQClientRobotToolkit::getAuxDataNames()
{
  QStringList names;
  lock();
  for (const auto &entry : myAuxDataList)
    names << QString::fromLatin1(entry.first.c_str());
  unlock();
  return names;
}

OvQAudioData *OvQClientRobotToolkit::getAudioData()
{
  // The audio client learns once, when it is made, what the server offers:
  // none is made before the connection has read the server's list. It is
  // made outside the toolkit lock, since it registers callbacks with the
  // connection whose shutdown callback takes that lock.
  if (!myIsDataListRead)
    return readMember(this, myAudioData, "OvQClientRobotToolkit::getAudioData()");
  // The port is copied under the lock, and the construction below works on the copy. Capturing
  // that local by reference is fine because makeOutsideLock() runs the lambda before it returns.
  lock("OvQClientRobotToolkit::getAudioData()");
  const std::string port = myMicrophoneSwitchPort;
  unlock("OvQClientRobotToolkit::getAudioData()");
  return makeOutsideLock(
      myAudioData, "OvQClientRobotToolkit::getAudioData()",
      [this, &port](OvClientBase *client) {
        OvLog::log(OvLog::Verbose, "OvQClientRobotToolkit: creating client audio data...");
        OvQClientAudioData *made =
            new OvQClientAudioData(robotId(), client, port.empty() ? nullptr : port.c_str());
        OVQ_CHECK_PTR(made);
        return made;
      },
      [this](OvQClientAudioData *made) {
        // This step runs for the published object alone, so when two threads race, the losing
        // object does not open the local audio devices. A failure to open them is just logged, and
        // the audio data stays in use.
        if (made->isServerAudioAvailable())
        {
          made->initLocalAudioIO();
          if (!made->isLocalAudioOpen())
            OvLog::log(OvLog::Normal, "Warning: unable to initialize local audio IO.");
        }
        if (made->canListen() || made->canTalk())
          connect(made, &OvQDataSubject::dataChanged, this, &OvQClientRobotToolkit::handleListening);
      });
}

OvQCameraCollectionData *OvQClientRobotToolkit::getCameraCollectionData()
{
  // A collection the base class can supply takes precedence; the default camera below is a
  // fallback for when it returns null.
  OvQCameraCollectionData *cameras = OvQRobotToolkit::getCameraCollectionData();
  if (cameras != nullptr)
    return cameras;

  // The server has no camera list: one default camera is built from the
  // camera requests it offers. A second caller waits here for the first
  // and gets the same collection; the collection is published complete.
  lock("OvQClientRobotToolkit::getCameraCollectionData()");
  // The default camera is built from the requests the server offers: not
  // before the connection has read the server's list.
  if (myCameraCollectionData != nullptr || myClientBase == nullptr || !myIsDataListRead)
  {
    // Read again under the lock, because another thread may have published a collection since the
    // first look. If the connection or its data list is what is missing, this is still null and a
    // later call can try again.
    cameras = myCameraCollectionData;
    unlock("OvQClientRobotToolkit::getCameraCollectionData()");
    return cameras;
  }
  // getCameraCollectionProducer() sets this member when the server does offer a camera list. A
  // default camera must not take its place, so the answer is then null.
  if (!OVQ_ASSERT(myCameraCollectionProducer == NULL))
  {
    unlock("OvQClientRobotToolkit::getCameraCollectionData()");
    return nullptr;
  }

  OvQClientCameraCollectionProducer *producer = new OvQClientCameraCollectionProducer(myClientBase);
  OVQ_CHECK_PTR(producer);
  cameras = new OvQCameraCollectionData(robotId(), producer);
  OVQ_CHECK_PTR(cameras);
  keepOnToolkitThread(producer);
  keepOnToolkitThread(cameras);
  // The producer asks for no camera list: the server has none.
  producer->attachCameraCollectionData(cameras);

  const QString cameraName = QString::fromLatin1(DEFAULT_CAMERA_NAME);
  const QString cameraType = QString::fromLatin1(DEFAULT_CAMERA_TYPE);
  OvQClientRobotUserPrefs *prefs = sharedClientRobotUserPrefs();
  // The camera is added with the first request the server offers. If it offers none of them, the
  // collection stays empty but is still published, so later calls do not repeat the search.
  bool isCameraAdded = false;
  for (const DefaultCameraCommand &entry : DEFAULT_CAMERA_COMMANDS)
  {
    if (!myClientBase->hasData(entry.requestName))
      continue;
    if (!isCameraAdded)
    {
      // The camera has to be in the collection before its commands are added. Name and type are
      // each passed twice, as the default camera has no separate texts for them.
      cameras->addCamera(cameraName, cameraType, cameraName, cameraType);
      isCameraAdded = true;
    }
    const QString command = QString::fromLatin1(entry.command);
    // The table's interval applies when there are no preferences. Otherwise the helper is called
    // with the local collection, because getCameraRequestInterval() would ask this very method for
    // a collection that is not published yet.
    int interval = entry.defaultInterval;
    if (prefs != nullptr)
      interval = cameraRequestInterval(prefs, cameras, cameraName, command, interval);
    else
      ovqAssertFailed("(prefs != NULL) && (myCameraCollectionData != NULL)", __FILE__, __LINE__);
    cameras->addCommand(cameraName, command, QString::fromLatin1(entry.requestName), interval);
  }
  cameras->setInitialized(true);

  // Both members are set under the same lock as the tests above, so code that reads them under the
  // lock cannot see the producer without its collection.
  myCameraCollectionProducer = producer;
  myCameraCollectionData = cameras;
  unlock("OvQClientRobotToolkit::getCameraCollectionData()");
  return cameras;
}

// Gives the configuration of a server without sub robot list data; with such data the answer is
// null and getServerConfigData() gives it instead. Both fill the same myConfigData, so the object
// keeps the name given by whichever getter made it.
OvQConfigData *OvQClientRobotToolkit::getConfigData()
{
  if (!lookupDataExists(QStringLiteral("configData")) || getSubRobotListData() != nullptr)
    return nullptr;
  return makeConfigData("Config Data", "OvQClientRobotToolkit::getConfigData()");
}

OvQConfigData *OvQClientRobotToolkit::getServerConfigData()
{
  // The opposite test on the sub robot list to that in getConfigData(), so for a given state of
  // the connection at most one of the two answers with an object.
  if (!lookupDataExists(QStringLiteral("configData")) || getSubRobotListData() == nullptr)
    return nullptr;
  return makeConfigData("Server Config Data", "OvQClientRobotToolkit::getServerConfigData()");
}

// Makes a member without holding the toolkit lock during make() or started(), for objects that
// call back into code needing that lock. The price is that two threads may both build one. Say A
// and B both read null and build a and b: if A locks first, the member becomes a, B finds it set,
// destroys b, and both return a.
template <class Member, class Make, class Started>
Member *OvQClientRobotToolkit::makeOutsideLock(Member *&member, const char *caller, Make make,
                                               Started started)
{
  // The member and the connection are read in one locked step; make() then works with this copy of
  // the connection pointer.
  lock(caller);
  Member *current = member;
  OvClientBase *client = myClientBase;
  unlock(caller);
  if (current != nullptr || client == nullptr)
    return current;

  auto *made = make(client);
  // A null from make() means the server lacks the feature. Nothing is published, so the next call
  // asks again.
  if (made == nullptr)
    return nullptr;
  // Has to come before publishing: once the member is set, other threads can fetch the object.
  keepOnToolkitThread(made);
  lock(caller);
  // The second test decides the race, since another thread may have published while make() ran
  // without the lock.
  const bool isPublished = member == nullptr;
  if (isPublished)
    publishMember(member, static_cast<Member *>(made));
  // Read again after the decision, so the thread that lost returns the winner's object and not its
  // own, which is destroyed below.
  current = member;
  unlock(caller);
  // Runs after the unlock so that started() may call back into the toolkit. Another thread can
  // therefore already hold the object before started() has finished.
  if (isPublished)
    started(made);
  else
    made->destroy();
  return current;
}

// Starting the download is left to the last step, so an object that loses the race is destroyed
// without having asked the server for anything. The object name is set earlier, before other
// threads can see the object.
OvQConfigData *OvQClientRobotToolkit::makeConfigData(const char *name, const char *caller)
{
  // The first download asks the connection, whose handler takes the data's
  // lock, and its notices look this toolkit up in the environment.
  return makeOutsideLock(
      myConfigData, caller,
      [this, name](OvClientBase *client) {
        OvQClientConfigData *made = new OvQClientConfigData(robotId(), client);
        OVQ_CHECK_PTR(made);
        made->setObjectName(QString::fromLatin1(name));
        return made;
      },
      [](OvQClientConfigData *made) { made->startInit(); });
}

OvQScheduleData *OvQClientRobotToolkit::getScheduleData()
{
  // The schedule data asks this toolkit for its map data, through the
  // environment.
  return makeOutsideLock(
      myScheduleData, "OvQClientRobotToolkit::getScheduleData()",
      [this](OvClientBase *client) -> OvQClientScheduleData * {
        // The lambda states its return type because it returns both nullptr and an object pointer,
        // from which the compiler could not deduce a single type.
        if (!OvQClientScheduleData::isSupported(client))
          return nullptr;
        OvQClientScheduleData *made = new OvQClientScheduleData(robotId(), client);
        OVQ_CHECK_PTR(made);
        return made;
      },
      [](OvQClientScheduleData *) {});
}

OvQDirData *OvQClientRobotToolkit::getDirData()
{
  if (!lookupDataExists(QStringLiteral("dirData")))
    return nullptr;
  // The lambda captures this and not the connection pointer, so myClientBase is read inside
  // makeOnce(), under the toolkit lock. The other getters built on makeOnce() do the same.
  return makeOnce(this, myDirData, "OvQClientRobotToolkit::getDirData()",
                  [this] { return new OvQClientDirData(robotId(), myClientBase, nullptr, nullptr); });
}

OvQClientFileTransferMgr *OvQClientRobotToolkit::getFileTransferMgr()
{
  // The manager looks this toolkit up in the environment.
  return makeOutsideLock(
      myFileTransferMgr, "OvQClientRobotToolkit::getFileTransferMgr()",
      [this](OvClientBase *client) -> OvQClientFileTransferMgr * {
        // One direction is enough: a server that offers only GET_FILE or only PUT_FILE still gets
        // a manager. The answer is null when it offers neither.
        if (!client->hasData(OvQClientFileTransferMgr::GET_FILE) &&
            !client->hasData(OvQClientFileTransferMgr::PUT_FILE))
          return nullptr;
        OvQClientFileTransferMgr *made = new OvQClientFileTransferMgr(robotId(), client);
        OVQ_CHECK_PTR(made);
        return made;
      },
      [](OvQClientFileTransferMgr *) {});
}

OvQClientMessageMgr *OvQClientRobotToolkit::getMessageMgr()
{
  // isCentralServer() and the manager's message of the day title ask the
  // toolkit and the environment.
  return makeOutsideLock(
      myMessageMgr, "OvQClientRobotToolkit::getMessageMgr()",
      [this](OvClientBase *client) -> OvQClientMessageMgr * {
        // Asked of the connection before anything is built, so an unsupported server costs no
        // object and the member stays null.
        if (!OvQClientMessageMgr::isSupported(client))
          return nullptr;
        OvQClientMessageMgr *made = new OvQClientMessageMgr(robotId(), client, isCentralServer());
        OVQ_CHECK_PTR(made);
        return made;
      },
      [](OvQClientMessageMgr *) {});
}

// --- Producer getters ---

OvQRobotProducer *OvQClientRobotToolkit::getRobotProducer()
{
  if (!lookupDataExists(QStringLiteral("robotData")))
    return nullptr;
  return makeOnce(this, myRobotProducer, "OvQClientRobotToolkit::getRobotProducer()",
                  [this] { return new OvQClientRobotProducer(myClientBase); });
}

OvQClientActionProducer *OvQClientRobotToolkit::getClientActionProducer()
{
  if (!lookupDataExists(QStringLiteral("ClientActionData")))
    return nullptr;
  return makeOnce(this, myClientActionProducer, "OvQClientRobotToolkit::getClientActionProducer()",
                  [this] { return new OvQClientClientActionProducer(myClientBase); });
}

// Answers only for a server that has a camera list. It shares its member with the default camera
// in getCameraCollectionData(), which refuses to build when this getter has already filled it.
OvQCameraCollectionProducer *OvQClientRobotToolkit::getCameraCollectionProducer()
{
  if (!lookupDataExists(QStringLiteral("cameraCollectionData")))
    return nullptr;
  return makeOnce(this, myCameraCollectionProducer,
                  "OvQClientRobotToolkit::getCameraCollectionProducer()",
                  [this] { return new OvQClientCameraCollectionProducer(myClientBase); });
}

// Camera producers are kept by the collection and not by a toolkit member. Asking for one can
// therefore build the default camera, and the answer is null while there is no collection.
OvQDataProducer *OvQClientRobotToolkit::getCameraProducer(const QString &cameraName)
{
  OvQCameraCollectionData *cameras = getCameraCollectionData();
  return cameras != nullptr ? cameras->getCameraProducer(cameraName) : nullptr;
}

OvQCommMonitorProducer *OvQClientRobotToolkit::getCommMonitorProducer()
{
  if (!lookupDataExists(QStringLiteral("commMonitorData")))
    return nullptr;
  return makeOnce(this, myCommMonitorProducer, "OvQClientRobotToolkit::getCommMonitorProducer()",
                  [this] { return new OvQClientCommMonitorProducer(myClientBase); });
}

OvQDockingStatusProducer *OvQClientRobotToolkit::getDockingStatusProducer()
{
  if (!lookupDataExists(QStringLiteral("dockData")))
    return nullptr;
  return makeOnce(this, myDockingStatusProducer,
                  "OvQClientRobotToolkit::getDockingStatusProducer()",
                  [this] { return new OvQClientDockingStatusProducer(myClientBase); });
}

// Tests the offer under "locData" but requests "getLocPoints"; the two names are separate and must
// both match the server. getPathProducer() uses the same class with "pathData" and "getPath".
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getLocalizationProducer()
{
  if (!lookupDataExists(QStringLiteral("locData")))
    return nullptr;
  return makeOnce(this, myLocalizationProducer, "OvQClientRobotToolkit::getLocalizationProducer()",
                  [this] {
                    return new OvQClientRobotAuxPolyProducer(myClientBase, "getLocPoints", -1, true);
                  });
}

OvQMappingStatusProducer *OvQClientRobotToolkit::getMappingStatusProducer()
{
  if (!lookupDataExists(QStringLiteral("mappingData")))
    return nullptr;
  return makeOnce(this, myMappingStatusProducer,
                  "OvQClientRobotToolkit::getMappingStatusProducer()",
                  [this] { return new OvQClientMappingStatusProducer(myClientBase); });
}

OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getPathProducer()
{
  if (!lookupDataExists(QStringLiteral("pathData")))
    return nullptr;
  return makeOnce(this, myPathProducer, "OvQClientRobotToolkit::getPathProducer()", [this] {
    return new OvQClientRobotAuxPolyProducer(myClientBase, "getPath", -1, true);
  });
}

OvQRobotStatusProducer *OvQClientRobotToolkit::getRobotStatusProducer()
{
  // A producer that exists is returned at once, which saves looking up the data types again on
  // every call.
  OvQRobotStatusProducer *producer =
      readMember(this, myRobotStatusProducer, "OvQClientRobotToolkit::getRobotStatusProducer()");
  if (producer != nullptr)
    return producer;
  bool isOffered = false;
  for (const char *dataType : STATUS_DATA_TYPES)
  {
    // One offered type is enough, so the search stops at the first hit: a server with nothing but
    // "goalName" still gets the producer.
    if (lookupDataExists(QString::fromLatin1(dataType)))
    {
      isOffered = true;
      break;
    }
  }
  if (!isOffered)
    return nullptr;
  // makeOnce() tests the member again under the lock, as another thread may have made the producer
  // during the search.
  return makeOnce(this, myRobotStatusProducer, "OvQClientRobotToolkit::getRobotStatusProducer()",
                  [this] { return new OvQClientRobotStatusProducer(myClientBase); });
}

// Uses the same class as getTaskListProducer(), but with its own member and the request
// "getSchedTaskList", so the two lists are fetched independently.
OvQClientRobotTaskListProducer *OvQClientRobotToolkit::getSchedTaskListProducer()
{
  if (!lookupDataExists(QStringLiteral("schedTaskListData")))
    return nullptr;
  return makeOnce(this, mySchedTaskListProducer,
                  "OvQClientRobotToolkit::getSchedTaskListProducer()", [this] {
                    return new OvQClientRobotTaskListProducer(robotId(), myClientBase,
                                                              QStringLiteral("getSchedTaskList"));
                  });
}

OvQClientRobotTaskListProducer *OvQClientRobotToolkit::getTaskListProducer()
{
  if (!lookupDataExists(QStringLiteral("taskListData")))
    return nullptr;
  return makeOnce(this, myTaskListProducer, "OvQClientRobotToolkit::getTaskListProducer()", [this] {
    return new OvQClientRobotTaskListProducer(robotId(), myClientBase,
                                              QStringLiteral("getRobotTaskList"));
  });
}

// Keeps one producer per drawing name. The answer is null for an empty name, for a name not in the
// server's list and while there is no producer map. handleAuxDataList() and
// handleAuxDataListItem() therefore add a drawing to the list before they ask for its data.
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getAuxDataProducer(const QString &name)
{
  if (name.isEmpty())
    return nullptr;
  // The same Latin-1 conversion the packet handlers use when they fill myAuxDataList; with a
  // different one the search below could miss a listed name.
  const std::string key = toLatin1(name);
  OvQClientRobotAuxPolyProducer *producer = nullptr;
  lock("OvQClientRobotToolkit::getAuxDataProducer()");
  if (myAuxProducerMap != nullptr)
  {
    auto found = myAuxProducerMap->find(key);
    if (found != myAuxProducerMap->end())
      producer = found->second;
  }
  if (producer == nullptr && myAuxProducerMap != nullptr)
  {
    // The last entry of that name in the server's list wins.
    auto entry = std::find_if(myAuxDataList.rbegin(), myAuxDataList.rend(),
                              [&key](const std::pair<std::string, int> &each) {
                                return each.first == key;
                              });
    if (entry != myAuxDataList.rend())
    {
      // The interval of the latest entry: with "a" at 100 followed by "a" at 500, the result is
      // 500. An entry that arrives after the producer was made has no effect here, because the map
      // is searched first.
      const int interval = entry->second;
      OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
      if (prefs != nullptr)
        prefs->setDefaultRequestInterval(name, interval);
      producer = new OvQClientRobotAuxPolyProducer(myClientBase, key.c_str(), interval, false);
      OVQ_CHECK_PTR(producer);
      keepOnToolkitThread(producer);
      if (producer != nullptr)
        (*myAuxProducerMap)[key] = producer;
      // The server's interval is stored only where the user has none; a stored value of zero or
      // more is kept.
      if (prefs != nullptr && prefs->getRequestInterval(name) < 0)
        prefs->setRequestInterval(name, interval);
    }
  }
  unlock("OvQClientRobotToolkit::getAuxDataProducer()");
  return producer;
}

OvQClientRobotAuxTextProducer *OvQClientRobotToolkit::getAuxTextProducer()
{
  if (!lookupDataExists(QStringLiteral("auxTextData")))
    return nullptr;
  return makeOnce(this, myAuxTextProducer, "OvQClientRobotToolkit::getAuxTextProducer()",
                  [this] { return new OvQClientRobotAuxTextProducer(myClientBase); });
}

OvQVideoProducer *OvQClientRobotToolkit::getVideoProducer(const QString &cameraName)
{
  OvQCameraCollectionData *cameras = getCameraCollectionData();
  return cameras != nullptr ? cameras->getVideoProducer(cameraName) : nullptr;
}

OvQMapProducer *OvQClientRobotToolkit::getMapProducer()
{
  if (!lookupDataExists(QStringLiteral("mapData")))
    return nullptr;
  lock("OvQClientRobotToolkit::getMapProducer()");
  // The map producer is not held in a plain pointer, so makeOnce() cannot take it and the same
  // locked steps are written out here.
  OvQMapProducer *producer = myMapProducerPtr.data();
  if (producer == nullptr)
  {
    // Made once; its download and status reports become the toolkit's.
    OvQClientMapProducer *mapProducer = new OvQClientMapProducer(robotId(), myClientBase, false);
    OVQ_CHECK_PTR(mapProducer);
    keepOnToolkitThread(mapProducer);
    // The signals are connected before the member is set and while the lock is held, so no other
    // caller can get a producer whose reports do not yet reach the toolkit.
    connect(mapProducer, &OvQClientMapProducer::downloadingMapData, this,
            &OvQRobotToolkit::downloadingMapData);
    connect(mapProducer, &OvQClientMapProducer::downloadMapDataComplete, this,
            &OvQRobotToolkit::downloadMapDataComplete);
    connect(mapProducer, &OvQOrvoMapProducer::mapDataLoaded, this, &OvQRobotToolkit::setMapDataLoaded);
    connect(mapProducer, &OvQClientMapProducer::statusMessageChanged, this,
            &OvQRobotToolkit::setStatusMessage);
    myMapProducerPtr = mapProducer;
    producer = mapProducer;
  }
  unlock("OvQClientRobotToolkit::getMapProducer()");
  return producer;
}

OvQRouteListProducer *OvQClientRobotToolkit::getRouteListProducer()
{
  OvQRouteListProducer *producer =
      readMember(this, myRouteListProducer, "OvQClientRobotToolkit::getRouteListProducer()");
  // The existing producer comes before the lookup, so once made it is returned whatever the lookup
  // says; getRobotProducer() and similar getters look up the data first on every call.
  if (producer != nullptr || !lookupDataExists(QStringLiteral("routeListData")))
    return producer;
  return makeOnce(this, myRouteListProducer, "OvQClientRobotToolkit::getRouteListProducer()",
                  [this] { return new OvQClientRouteListProducer(robotId(), myClientBase); });
}

OvQClientSubRobotListProducer *OvQClientRobotToolkit::getSubRobotListProducer()
{
  if (!lookupDataExists(QStringLiteral("subRobotListData")))
    return nullptr;
  // Written out instead of using makeOnce() because the caller has to know whether this very call
  // made the producer: the line about map data is logged just then, and hasMapData() is asked
  // after the unlock.
  bool isMade = false;
  lock("OvQClientRobotToolkit::getSubRobotListProducer()");
  if (mySubRobotListProducer == nullptr)
  {
    mySubRobotListProducer = new OvQClientSubRobotListProducer(serverHostName(), myClientBase);
    OVQ_CHECK_PTR(mySubRobotListProducer);
    keepOnToolkitThread(mySubRobotListProducer);
    isMade = true;
  }
  OvQClientSubRobotListProducer *producer = mySubRobotListProducer;
  unlock("OvQClientRobotToolkit::getSubRobotListProducer()");
  if (isMade)
    qDebug("%sCentral server has map data = %i", logPrefix().c_str(), hasMapData() ? 1 : 0);
  return producer;
}

// --- Location of this installation ---

void OvQClientRobotToolkit::setLocationInfo(bool isFromPrefsChange)
{
  // There is no commander until the server's data list has been read, and then nothing is compared
  // or sent. handleConnectEvent() calls this with false on connecting,
  // handleLocationPrefsChanged() with true.
  OvQRobotCommander *commander = getRobotCommander();
  if (commander == nullptr)
    return;
  // Either command is reason enough to go on; a server that knows neither needs no notice of
  // preference changes, so nothing is connected.
  if (!commander->isCommandAvailable(OvQRobotCommands::SET_SELF_IDENTIFIER) &&
      !commander->isCommandAvailable(OvQRobotCommands::SET_HERE_GOAL))
    return;
  OvQLocationUserPrefs *locationPrefs = OvQEnv::getIt()->getLocationUserPrefs();
  if (!OVQ_ASSERT(locationPrefs != NULL))
    return;

  if (!isFromPrefsChange)
  {
    // The connect event can come more than once, and a second connection would run the slot twice
    // for one change. This drops every connection from these preferences to the toolkit before
    // making the one below. A call that comes from the slot leaves the connection as it is.
    disconnect(locationPrefs, nullptr, this, nullptr);
    connect(locationPrefs, SIGNAL(prefsChanged()), this, SLOT(handleLocationPrefsChanged()));
  }

  // The texts are compared and kept under the lock; the commands go out
  // without it.
  const std::string selfId = toLatin1(locationPrefs->getComputerName());
  const std::string hereGoal = toLatin1(locationPrefs->getNearestGoalName());
  lock("OvQClientRobotToolkit::setLocationInfo()");
  // Comparing and keeping the text in one locked step stops two threads from both sending the same
  // change. If just the goal name was edited, the computer name compares equal and SET_HERE_GOAL
  // goes out alone. An emptied text counts as a change too.
  const bool isSelfIdChanged = selfId != mySelfId;
  if (isSelfIdChanged)
    mySelfId = selfId;
  const bool isHereGoalChanged = hereGoal != myHereGoal;
  if (isHereGoalChanged)
    myHereGoal = hereGoal;
  unlock("OvQClientRobotToolkit::setLocationInfo()");

  const std::string prefix = logPrefix();
  if (isSelfIdChanged)
  {
    qDebug("%ssetLocationInfo setting self ID to '%s'", prefix.c_str(), selfId.c_str());
    commander->sendCommand(OvQRobotCommands::SET_SELF_IDENTIFIER, QString::fromLatin1(selfId.c_str()));
  }
  if (isHereGoalChanged)
  {
    qDebug("%ssetLocationInfo setting nearest goal name to '%s'", prefix.c_str(),
           hereGoal.c_str());
    commander->sendCommand(OvQRobotCommands::SET_HERE_GOAL, QString::fromLatin1(hereGoal.c_str()));
  }
}

void OvQClientRobotToolkit::handleLocationPrefsChanged()
{
  // Passing true marks the call as coming from the signal, so the connection that is delivering it
  // is not torn down and made anew.
  setLocationInfo(true);
}
