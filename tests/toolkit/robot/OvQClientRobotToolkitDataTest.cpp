/*
 * Checks how a networked toolkit learns which data a server offers, asks for it, counts the
 * replies until it is initialized, and restarts or pauses the producers behind it. DataToolkit
 * opens the protected members, connects straight to a scripted server and lets a test swap in
 * producers that record calls. The path is the same in most tests: name the offers, make the
 * toolkit, attach a client, check what exists, then request. That order matters, since the
 * requests depend on the table that the check fills.
 */
#include "OvClientBase.h"
#include "OvMapChanger.h"
#include "OvQ.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraProducer.h"
#include "OvQClientActionData.h"
#include "OvQClientBaseManager.h"
#include "OvQClientDataTypes.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientVideoProducer.h"
#include "OvQDataSubject.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "RobotToolkitTestSupport.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// A drawing's producer that notes what is asked of it, in order.
class RecordingAuxProducer : public OvQClientRobotAuxPolyProducer
{
public:
  RecordingAuxProducer() : OvQClientRobotAuxPolyProducer(nullptr, "laserCurrent", 200, false) {}

  // Only notes the call and leaves the paused flag alone, so a test can tell whether the toolkit
  // itself resumed and paused around it.
  void restartProduction() override { myCalls << QStringLiteral("restart"); }
  void pauseProduction() override
  {
    myCalls << QStringLiteral("pause");
    myIsPausedNow = true;
  }
  void resumeProduction() override
  {
    myCalls << QStringLiteral("resume");
    myIsPausedNow = false;
  }
  bool isPaused() const override { return myIsPausedNow; }
  void stopProduction() override {}

  QStringList myCalls;
  bool myIsPausedNow = false;
};

/// The networked toolkit with its data-flow members open to the test. It can
/// take a client base connected by the test, instead of connecting through
/// init(), and can stand in for a sub-robot or have drawings and a robot
/// producer set by the test.
class DataToolkit : public OvQClientRobotToolkit
{
public:
  using OvQClientRobotToolkit::OvQClientRobotToolkit;

  /// Connects a client base of its own to the server and hands it to the
  /// shared client loop, as a connect would; checks nothing yet.
  bool attachConnectedClient(int port)
  {
    // One client per toolkit: a second call would overwrite the pointer to the first.
    if (myClientBase != nullptr)
      return false;
    myClientBase = new OvClientBase();
    // Blocks until the attempt is over, so the client already knows the server's offers when this
    // returns true.
    if (!myClientBase->blockingConnect("127.0.0.1", port, true, "operator", ""))
      return false;
    // From here on the shared loop serves the client under the robot's id; before that, replies
    // would not reach the toolkit's handlers.
    return OvQClientBaseManager::getIt()->addClient(robotId(), myClientBase);
  }
  /// The same as connecting: what customEvent runs once connected.
  void checkAndRequest()
  {
    // The check comes first because requestData() goes by the table; the other way round, it would
    // find nothing on offer.
    checkDataExists();
    requestData();
  }

  // The four handler getters give null once the toolkit has deleted a handler it has no use for,
  // which is what the drawing tests look at.
  PacketCB *drawingListHandler() const { return myAuxDataListCB; }
  PacketCB *drawingItemHandler() const { return myAuxDataListItemCB; }
  PacketCB *commandListHandler() const { return myCommandListCB; }
  PacketCB *stringCommandListHandler() const { return myStringCommandListCB; }
  QList<OvQDataSubject *> pausedSubjects()
  {
    lock("test");
    // Copied while the lock is held, so the caller can go through its own list after the lock is
    // released.
    QList<OvQDataSubject *> subjects = myPausedSubjects;
    unlock("test");
    return subjects;
  }

  // Stand-ins set by the test; the toolkit's own answers otherwise.
  void beSubRobot(int connectionId)
  {
    myIsSubRobot = true;
    myFakeConnectionId = connectionId;
  }
  bool isSubRobot() const override { return myIsSubRobot || OvQClientRobotToolkit::isSubRobot(); }
  int connectionId() const override
  {
    // As a sub-robot the given id is returned even when it is 0, which the toolkit treats as not
    // set.
    return myIsSubRobot ? myFakeConnectionId : OvQClientRobotToolkit::connectionId();
  }
  QStringList getAuxDataNames() override
  {
    return myAuxProducer != nullptr ? QStringList{QStringLiteral("laserCurrent")}
                                    : OvQClientRobotToolkit::getAuxDataNames();
  }
  OvQClientRobotAuxPolyProducer *getAuxDataProducer(const QString &name) override
  {
    if (myAuxProducer != nullptr)
      return name == QLatin1String("laserCurrent") ? myAuxProducer : nullptr;
    return OvQClientRobotToolkit::getAuxDataProducer(name);
  }
  OvQRobotProducer *getRobotProducer() override
  {
    return myFakeRobotProducer != nullptr ? myFakeRobotProducer : OvQClientRobotToolkit::getRobotProducer();
  }
  OvQCameraCollectionData *getCameraCollectionData() override
  {
    return myCameras != nullptr ? myCameras : OvQClientRobotToolkit::getCameraCollectionData();
  }
  /// With cameras set, every camera has the same video producer.
  OvQVideoProducer *getVideoProducer(const QString &cameraName) override
  {
    // The switch is myCameras, not the producer: with cameras set but no video producer, the
    // answer is null and not the toolkit's own.
    return myCameras != nullptr ? myFakeVideoProducer : OvQClientRobotToolkit::getVideoProducer(cameraName);
  }
  /// The toolkit owns the audio data from now on.
  void setAudioData(OvQAudioData *audio)
  {
    lock("test");
    myAudioData = audio;
    unlock("test");
  }

  RecordingAuxProducer *myAuxProducer = nullptr;   // not owned
  OvQRobotProducer *myFakeRobotProducer = nullptr; // not owned
  OvQCameraCollectionData *myCameras = nullptr;    // not owned
  OvQVideoProducer *myFakeVideoProducer = nullptr; // not owned

private:
  bool myIsSubRobot = false;
  int myFakeConnectionId = 0;
};

class VideoProducer : public CountingProducer<OvQVideoProducer>
{
public:
  // The data is ignored here: what the tests look at is how often a producer is restarted, paused
  // or resumed.
  void setVideoData(OvQVideoData *) override {}
};

class CameraProducer : public CountingProducer<OvQCameraProducer>
{
public:
  void setCameraData(OvQCameraData *) override {}
};

/// A robot's cameras as the test names them. With producers set, every
/// camera has them made already.
class TestCameras : public OvQCameraCollectionData
{
public:
  explicit TestCameras(int robotId) : OvQCameraCollectionData(robotId, nullptr) {}
  using OvQCameraCollectionData::addCamera;

  OvQCameraProducer *findCameraProducer(const QString &cameraName) override
  {
    // Null for an unknown camera, and also for a known one while no producer is set, as for a
    // camera whose producer has not been made.
    return hasCamera(cameraName) ? myMadeCameraProducer : nullptr;
  }
  OvQVideoProducer *findVideoProducer(const QString &cameraName) override
  {
    return hasCamera(cameraName) ? myMadeVideoProducer : nullptr;
  }

  OvQCameraProducer *myMadeCameraProducer = nullptr; // not owned
  OvQVideoProducer *myMadeVideoProducer = nullptr;   // not owned
};

/// Every data-type key, the two audio keys that the existence check never
/// examines, and names that are no data-type keys.
QStringList keysToCheck()
{
  QStringList keys = OvQClientDataTypes::getIt()->getDataTypeList();
  // A null and an empty string are both included, as are the bare ending of a camera key and the
  // name of a request. None of these may ever be found in the table.
  keys << QStringLiteral("audioRecLev") << QStringLiteral("audioVolume") << QString()
       << QStringLiteral("") << QStringLiteral("noSuchData") << QStringLiteral("CameraData")
       << QStringLiteral("update");
  return keys;
}

// --- Which data the server offers ---

struct ExistenceCase
{
  // The label is also the name of the test, so it may hold letters, digits and underscores only.
  const char *label;
  std::vector<std::string> offered;
  // Keys that must be found. Every key not listed here must be missing, so a case also fails when
  // too much is marked as existing.
  std::vector<const char *> expectedTrue;
};

// Lets googletest print the label for a case instead of the bytes of the structure.
void PrintTo(const ExistenceCase &testCase, std::ostream *out)
{
  *out << testCase.label;
}

class ClientToolkitDataExistsTest : public RobotToolkitTestT<DataToolkit>,
                                    public ::testing::WithParamInterface<ExistenceCase>
{
};

TEST_P(ClientToolkitDataExistsTest, TheTableFollowsTheOfferedRequests)
{
  const ExistenceCase &testCase = GetParam();
  // Offers are named before the client connects, since it learns them while connecting.
  for (const std::string &name : testCase.offered)
    server.offer(name);
  ASSERT_NE(makeToolkit(), nullptr);
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));

  toolkit->checkDataExists();

  QSet<QString> expected;
  for (const char *key : testCase.expectedTrue)
    expected.insert(QString::fromLatin1(key));
  for (const QString &key : keysToCheck())
  {
    SCOPED_TRACE(key.toStdString());
    // The two lookups must agree for each key, including the names that are no keys at all.
    EXPECT_EQ(toolkit->dataExists(key), expected.contains(key));
    EXPECT_EQ(toolkit->lookupDataExists(key), expected.contains(key));
  }
  // hasMapData() is a shortcut for one key of the same table and must not differ from it.
  EXPECT_EQ(toolkit->hasMapData(), expected.contains(QStringLiteral("mapData")));
}

// Map, task list and drawing data need just one of several request names, while auxTextData and
// ClientActionData need both of theirs. So "getMap" alone gives mapData, but "getStrings" alone
// gives nothing.
INSTANTIATE_TEST_SUITE_P(
    OfferedNames, ClientToolkitDataExistsTest,
    ::testing::Values(
        ExistenceCase{"nothing", {}, {}},
        ExistenceCase{"update", {"update"}, {"robotData"}},
        // The robot producer may use these two, but they do not make robot data.
        ExistenceCase{"numbersAndStrings", {"updateNumbers", "updateStrings"}, {}},
        ExistenceCase{"mapWithMaxCategory", {"getMapWithMaxCategory"}, {"mapData"}},
        ExistenceCase{"mapMultiScans", {"getMapMultiScans"}, {"mapData"}},
        ExistenceCase{"mapBinary", {"getMapBinary"}, {"mapData"}},
        ExistenceCase{"oldestMap", {"getMap"}, {"mapData"}},
        ExistenceCase{"everyMap", {"getMap", "getMapBinary", "getMapWithMaxCategory"}, {"mapData"}},
        ExistenceCase{"robotTaskList", {"getRobotTaskList"}, {"taskListData"}},
        ExistenceCase{"oldTaskList", {"getTaskList"}, {"taskListData"}},
        ExistenceCase{"drawingItems", {"getDrawingList"}, {"auxPolyData"}},
        ExistenceCase{"drawingList", {"listDrawings"}, {"auxPolyData"}},
        ExistenceCase{"onlyStringsInfo", {"getStringsInfo"}, {}},
        ExistenceCase{"onlyStrings", {"getStrings"}, {}},
        ExistenceCase{"bothStrings", {"getStrings", "getStringsInfo"}, {"auxTextData"}},
        ExistenceCase{"onlyBeep", {"beep"}, {}},
        ExistenceCase{"onlyScreenshot", {"requestClientScreenshot"}, {}},
        ExistenceCase{"beepAndScreenshot", {"beep", "requestClientScreenshot"}, {"ClientActionData"}},
        ExistenceCase{"fixedNames",
                      {"getCameraList", "getHeartbeatInterval", "getConfig", "getDirListing",
                       "getLocPoints", "getPath", "getSchedule", "getSchedTaskList"},
                      {"cameraCollectionData", "commMonitorData", "configData", "dirData", "locData",
                       "pathData", "scheduleData", "schedTaskListData"}},
        ExistenceCase{"producersNames",
                      {"dockInfo", "mappingStatus", "getRoutes", "clientList"},
                      {"dockData", "mappingData", "routeListData", "subRobotListData"}},
        // Delivery and map-change state get no entry, whatever is offered.
        ExistenceCase{"statusNames",
                      {"getSafeDrive", "waitState", "pauseState", "pathPlannerStatus", "goalName",
                       "queryMotors", "getLocState", "getAutoDock", "modeBusyChanged",
                       "idleProcessingPending", "simpleCallState", "simpleCallCompleted",
                       OvMapChanger::CHANGES_IN_PROGRESS_PACKET_NAME},
                      {"statusSafeDriveData", "waitState", "pauseState", "pathPlannerStatus", "goalName",
                       "queryMotors", "locState", "autoDockInfo", "modeBusyChanged",
                       "idleProcessingPending"}},
        // Requests named like keys without a request of their own count for nothing.
        ExistenceCase{"keysAsNames",
                      {"robotData", "mapData", "cameraData", "videoData", "slowVideoData", "audioVolume",
                       "deliveryState", "mapChangeInProgress", "locState"},
                      {}}),
    [](const ::testing::TestParamInfo<ExistenceCase> &info) { return std::string(info.param.label); });

class ClientToolkitDataTest : public RobotToolkitTestT<DataToolkit>
{
protected:
  /// The toolkit, connected to the server with what it offers, its data
  /// existence checked and its data requested.
  bool connectAndRequest()
  {
    // False when the toolkit cannot be made or the client not connected, so that tests can stop
    // with an ASSERT before asking for data.
    if (makeToolkit() == nullptr || !toolkit->attachConnectedClient(server.port()))
      return false;
    toolkit->checkAndRequest();
    return toolkit->isRequestDataDone();
  }

  /// A data subject of the test, released at the end of the test.
  OvQDataSubject *makeSubject(const char *name, OvQDataProducer *producer = nullptr,
                              bool pausable = false)
  {
    mySubjects.push_back(std::make_unique<OvQDataSubject>(nullptr, name, producer, pausable));
    // The pointer stays valid when the vector grows: that moves the unique_ptrs, not the subjects
    // they own.
    return mySubjects.back().get();
  }

  void TearDown() override
  {
    // The toolkit goes first, because it may still hold pointers to the subjects, for instance in
    // its list of paused ones.
    RobotToolkitTestT<DataToolkit>::TearDown();
    mySubjects.clear();
  }

  std::vector<std::unique_ptr<OvQDataSubject>> mySubjects;
};

TEST_F(ClientToolkitDataTest, NothingIsOfferedBeforeTheFirstCheck)
{
  server.offer("update");
  ASSERT_NE(makeToolkit(), nullptr);
  EXPECT_FALSE(toolkit->dataExists(QStringLiteral("robotData")));
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));
  // The client already knows the offer at this point, so the false that follows comes from the
  // table, which only checkDataExists() fills.
  ASSERT_TRUE(toolkit->getClientBase()->hasData("update"));
  EXPECT_FALSE(toolkit->dataExists(QStringLiteral("robotData")));

  toolkit->checkDataExists();
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("robotData")));
}

TEST_F(ClientToolkitDataTest, ACheckWithoutAConnectionLeavesTheTableEmpty)
{
  ASSERT_NE(makeToolkit(), nullptr);
  QtMessageCapture capture;
  toolkit->checkDataExists();
  // The failed assertion is logged and does not end the program, so the call returns and the table
  // can be examined.
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"client != NULL\"")));
  for (const QString &key : keysToCheck())
    EXPECT_FALSE(toolkit->dataExists(key)) << key.toStdString();
}

// Each check logs four lines: one for each of the two keys without a request name, and one for
// each of the two keys that need a pair of requests. Two checks therefore make eight.
TEST_F(ClientToolkitDataTest, EveryCheckLogsTheKeysWithoutRequestAndTheTwoSpecialRules)
{
  server.offer("getStringsInfo");
  server.offer("getStrings");
  server.offer("beep");
  ASSERT_NE(makeToolkit(), nullptr);
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));
  QtMessageCapture capture;

  toolkit->checkDataExists();
  toolkit->checkDataExists();

  EXPECT_EQ(capture.count(QStringLiteral("checkDataExists() did not find packet name for deliveryState")), 2);
  EXPECT_EQ(capture.count(QStringLiteral("checkDataExists() did not find packet name for mapChangeInProgress")),
            2);
  EXPECT_EQ(capture.count(QStringLiteral("checkDataExists() did not find packet name")), 4);
  // Both string requests are offered, so this rule gives 1. Only "beep" is offered of the other
  // pair, so the client action rule gives 0.
  EXPECT_EQ(capture.count(QStringLiteral("checkDataExists() AUX_TEXT_DATA = 1")), 2);
  EXPECT_EQ(capture.count(QStringLiteral("checkDataExists() CLIENT_ACTION_DATA = 0")), 2);
  // The total proves that no other key is logged: 2 checks times 4 lines.
  EXPECT_EQ(capture.messages(QtDebugMsg).filter(QStringLiteral("checkDataExists()")).size(), 8);
}

// --- Counting what is awaited ---

TEST_F(ClientToolkitDataTest, AnAlreadyInitializedSubjectIsCountedAtOnce)
{
  ASSERT_NE(makeToolkit(), nullptr);
  OvQDataSubject *ready = makeSubject("Robot Data");
  // Initialized before anybody asks for it, so no report will follow; unless the request itself
  // counts it, the toolkit would wait for ever.
  ready->setInitialized(true);

  toolkit->requestDataObject(ready, true);

  EXPECT_EQ(toolkit->getRequestedCount(), 1);
  EXPECT_EQ(toolkit->getReceivedCount(), 1);
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());
  // Before requestData has finished, reaching the count initializes nothing.
  EXPECT_FALSE(toolkit->isInitialized());
}

TEST_F(ClientToolkitDataTest, WhenEverythingReportedDuringTheRequestsTheirEndInitializes)
{
  // Without a connection requestData awaits nothing of its own, so all that
  // is awaited is the subject that was complete already.
  ASSERT_NE(makeToolkit(), nullptr);
  OvQDataSubject *ready = makeSubject("Robot Data");
  ready->setInitialized(true);
  toolkit->requestDataObject(ready, true);
  ASSERT_FALSE(toolkit->isInitialized());

  // The end of requestData() compares the counts once more. Here they are 1 of 1, and as no
  // further report is due, this is the only chance to initialize.
  toolkit->requestData();

  EXPECT_EQ(toolkit->getRequestedCount(), 1);
  EXPECT_TRUE(toolkit->isInitialized());
  // The flag is set at once, but the signal arrives through the event loop and has to be waited
  // for.
  ASSERT_TRUE(waitGui([this] { return initializedCount == 1; }));
}

// A null subject, one without a name and one that is not to be waited for all leave the count at
// 0. A pending name is the only handle by which a report can be matched, so a nameless subject
// could never be ticked off.
TEST_F(ClientToolkitDataTest, OnlyNamedSubjectsThatAreWaitedForAreCounted)
{
  ASSERT_NE(makeToolkit(), nullptr);
  toolkit->requestDataObject(nullptr, true);
  toolkit->requestDataObject(makeSubject(""), true);
  toolkit->requestDataObject(makeSubject("Beep Data"), false);
  EXPECT_EQ(toolkit->getRequestedCount(), 0);

  toolkit->requestDataObject(makeSubject("Path Data"), true);
  EXPECT_EQ(toolkit->getRequestedCount(), 1);
  EXPECT_EQ(toolkit->getPendingDataNames(), QStringList{QStringLiteral("Path Data")});
}

TEST_F(ClientToolkitDataTest, TheNamesStillPendingAreLoggedOnlyWhenAtMostThreeAreMissing)
{
  ASSERT_NE(makeToolkit(), nullptr);
  QStringList names;
  for (int i = 0; i < 10; ++i)
  {
    names << QStringLiteral("Data %1").arg(i);
    toolkit->requestDataObject(makeSubject(qPrintable(names.last())), true);
  }
  ASSERT_EQ(toolkit->getRequestedCount(), 10);
  QtMessageCapture capture;
  const QString notYet = QStringLiteral("not yet received");

  // Six of ten reported leaves four missing, one more than the limit of three, so nothing is
  // logged yet.
  for (int i = 0; i < 6; ++i)
    toolkit->handleDataInitialized(names[i]);
  EXPECT_EQ(toolkit->getReceivedCount(), 6);
  EXPECT_EQ(capture.count(notYet), 0);

  // The seventh report leaves three missing, and now each of them gets a line of its own: Data 7,
  // Data 8 and Data 9.
  toolkit->handleDataInitialized(names[6]);
  const QStringList lines = capture.messages().filter(notYet);
  const QString robotPrefix = QString::fromLatin1(OvQ::getRobotLogPrefix(ROBOT_ID));
  ASSERT_EQ(lines.size(), 3);
  // The lines follow the order in which the data was requested, and each carries the prefix of the
  // robot's log.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(lines[i], robotPrefix + QStringLiteral("OvClientRobotToolkit: Data %1 not yet received").arg(i + 7));
}

TEST_F(ClientToolkitDataTest, EachAwaitedNameCountsOnce)
{
  ASSERT_NE(makeToolkit(), nullptr);
  toolkit->requestDataObject(makeSubject("Twin"), true);
  toolkit->requestDataObject(makeSubject("Other"), true);
  toolkit->requestDataObject(makeSubject("Twin"), true);
  // The pending names are a list and not a set: a name requested twice stands in it twice, in the
  // order of the requests.
  ASSERT_EQ(toolkit->getPendingDataNames(),
            (QStringList{QStringLiteral("Twin"), QStringLiteral("Other"), QStringLiteral("Twin")}));

  struct Case
  {
    const char *report;
    int received;
    QStringList pending;
  };
  // The cases build on each other, so their order counts. A report takes out the first entry of
  // its name, which is why "Other" comes first after the first "Twin".
  const std::vector<Case> cases = {
      // Awaited twice: each report counts for one of the two.
      {"Twin", 1, {QStringLiteral("Other"), QStringLiteral("Twin")}},
      {"Twin", 2, {QStringLiteral("Other")}},
      // No longer awaited, or never: not counted.
      {"Twin", 2, {QStringLiteral("Other")}},
      {"Stranger", 2, {QStringLiteral("Other")}},
      {"Other", 3, {}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.report);
    toolkit->handleDataInitialized(QString::fromLatin1(testCase.report));
    EXPECT_EQ(toolkit->getReceivedCount(), testCase.received);
    EXPECT_EQ(toolkit->getPendingDataNames(), testCase.pending);
  }
}

// Both the null and the empty name fail the assertion, and neither may tick off the awaited
// subject.
TEST_F(ClientToolkitDataTest, AReportWithoutANameIsNotCounted)
{
  ASSERT_NE(makeToolkit(), nullptr);
  toolkit->requestDataObject(makeSubject("Robot Data"), true);
  QtMessageCapture capture;
  toolkit->handleDataInitialized(QString());
  toolkit->handleDataInitialized(QStringLiteral(""));
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(dataName)\"")), 2);
  EXPECT_EQ(toolkit->getReceivedCount(), 0);
}

TEST_F(ClientToolkitDataTest, ReportsBeforeRequestDataFinishedOnlyCount)
{
  ASSERT_NE(makeToolkit(), nullptr);
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));
  OvQDataSubject *first = makeSubject("First");
  OvQDataSubject *second = makeSubject("Second");
  toolkit->requestDataObject(first, true);
  toolkit->requestDataObject(second, true);
  // The subject's own change is what reports here: it reaches the toolkit through the event loop,
  // hence the wait for the count.
  first->setInitialized(true);
  ASSERT_TRUE(waitGui([this] { return toolkit->getReceivedCount() == 1; }));
  EXPECT_FALSE(toolkit->isInitialized());

  // Requests the toolkit's own data as well, so the count to reach may now be higher than the two
  // subjects of the test.
  toolkit->checkAndRequest();
  ASSERT_TRUE(toolkit->isRequestDataDone());
  EXPECT_FALSE(toolkit->isInitialized());
  // Whatever requestData awaited of its own reports before the last one.
  for (const QString &name : toolkit->getPendingDataNames())
  {
    if (name != QLatin1String("Second"))
      toolkit->handleDataInitialized(name);
  }
  EXPECT_FALSE(toolkit->isInitialized());
  EXPECT_EQ(toolkit->getPendingDataNames(), QStringList{QStringLiteral("Second")});

  // The last awaited report, coming after requestData() has finished, brings the counts level and
  // so initializes the toolkit.
  second->setInitialized(true);
  ASSERT_TRUE(waitGui([this] { return initializedCount == 1; }));
  EXPECT_TRUE(toolkit->isInitialized());
  EXPECT_EQ(toolkit->getReceivedCount(), toolkit->getRequestedCount());

  // Once initialized, reports are no longer counted.
  const int received = toolkit->getReceivedCount();
  // "First" was awaited and counted earlier; a repeated report must neither raise the count nor
  // emit the signal again.
  toolkit->handleDataInitialized(QStringLiteral("First"));
  EXPECT_EQ(toolkit->getReceivedCount(), received);
  settleGui();
  EXPECT_EQ(initializedCount, 1);
}

// --- Pausing what cannot pause itself ---

TEST_F(ClientToolkitDataTest, ANonPausableSubjectsProducerIsPausedOnInitUntilStartupIsComplete)
{
  ASSERT_NE(makeToolkit(), nullptr);
  CountingProducer<> fixedProducer;
  CountingProducer<> pausableProducer;
  // Three subjects for the two conditions: only one that cannot pause itself and does have a
  // producer may be paused by the toolkit.
  OvQDataSubject *fixed = makeSubject("Status Data", &fixedProducer, false);
  OvQDataSubject *pausable = makeSubject("Path Data", &pausableProducer, true);
  OvQDataSubject *withoutProducer = makeSubject("Config Data", nullptr, false);
  // All three are awaited, so that each of them reports when it is initialized below.
  for (OvQDataSubject *subject : {fixed, pausable, withoutProducer})
    toolkit->requestDataObject(subject, true);
  QtMessageCapture capture;

  for (OvQDataSubject *subject : {fixed, pausable, withoutProducer})
    subject->setInitialized(true);
  ASSERT_TRUE(waitGui([this] { return toolkit->getReceivedCount() == 3; }));

  // The producer has delivered its first data and is halted until the start-up is over. The
  // pausable subject's producer is left alone, as that subject can see to it by itself.
  EXPECT_EQ(fixedProducer.myPauses, 1);
  EXPECT_TRUE(fixedProducer.myIsPaused);
  EXPECT_EQ(toolkit->pausedSubjects(), QList<OvQDataSubject *>{fixed});
  EXPECT_EQ(capture.count(QStringLiteral("handleDataInitialized() pausing production of Status Data")), 1);
  // The count without a name shows that there was no pause message for the other two subjects.
  EXPECT_EQ(capture.count(QStringLiteral("pausing production")), 1);
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());

  toolkit->setStartupComplete();
  EXPECT_EQ(fixedProducer.myResumes, 1);
  EXPECT_FALSE(fixedProducer.myIsPaused);
  // Only what the toolkit had paused is resumed; this producer was not, so its count stays at 0.
  EXPECT_EQ(pausableProducer.myResumes, 0);
  // Let the subjects go before their producers.
  mySubjects.clear();
  processPostedEvents();
}

// --- Request intervals ---

TEST_F(ClientToolkitDataTest, TheRequestIntervalComesFromThePreferencesOfANetworkedRobot)
{
  ASSERT_NE(makeToolkit(), nullptr);
  clientPrefs()->setRequestInterval(QStringLiteral("robotData"), 250);
  EXPECT_EQ(OvQClientRobotToolkit::getRequestInterval(QStringLiteral("robotData"), ROBOT_ID), 250);
  // For a networked robot an unset type gives -1, which is to be told apart from the 1000 used
  // when there are no client preferences.
  EXPECT_EQ(OvQClientRobotToolkit::getRequestInterval(QStringLiteral("noSuchData"), ROBOT_ID), -1);

  QtMessageCapture capture;
  // No toolkit is registered under this id, so the 250 stored above is not consulted and the fixed
  // 1000 is returned.
  EXPECT_EQ(OvQClientRobotToolkit::getRequestInterval(QStringLiteral("robotData"), 4711), 1000);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"ct != NULL\"")));
  EXPECT_TRUE(capture.contains(QStringLiteral(
      "OvQClientRobotToolkit::getRequestInterval(robotData) failed to get client toolkit for robot 4711, "
      "returning 1000")));

  // A robot whose toolkit is not a networked one has no client preferences.
  TestRobotToolkit other(4712);
  ASSERT_TRUE(OvQEnv::getIt()->addToolkit(&other));
  EXPECT_EQ(OvQClientRobotToolkit::getRequestInterval(QStringLiteral("robotData"), 4712), 1000);
  // The toolkit is a local of this test, so the environment must let it go before it is destroyed.
  OvQEnv::getIt()->removeToolkit(4712);
}

TEST_F(ClientToolkitDataTest, AnIntervalChangeRestartsTheProducerOfItsType)
{
  ASSERT_NE(makeToolkit(), nullptr);
  RecordingAuxProducer drawing;
  CountingProducer<OvQRobotProducer> robot;
  toolkit->myAuxProducer = &drawing;
  toolkit->myFakeRobotProducer = &robot;

  struct Case
  {
    const char *type;
    bool isDrawingPaused;
    // The exact order of the calls matters, not just their number: a restart before the resume
    // would fail the comparison.
    QStringList drawingCalls;
    int robotRestarts;
  };
  const std::vector<Case> cases = {
      {"configData", false, {}, 0},
      {"mapData", false, {}, 0},
      {"routeListData", false, {}, 0},
      {"ClientActionData", false, {}, 0},
      {"noSuchData", false, {}, 0},
      {"robotData", false, {}, 1},
      {"laserCurrent", false, {QStringLiteral("restart")}, 0},
      // A paused drawing is restarted and stays paused.
      {"laserCurrent", true, {QStringLiteral("resume"), QStringLiteral("restart"), QStringLiteral("pause")}, 0},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(std::string(testCase.type) + (testCase.isDrawingPaused ? " paused" : ""));
    // The producers are shared by the cases, so what the case before left behind is cleared first.
    drawing.myCalls.clear();
    drawing.myIsPausedNow = testCase.isDrawingPaused;
    robot.myRestarts = 0;

    toolkit->handleDataRequestIntervalChanged(QString::fromLatin1(testCase.type), 300);

    EXPECT_EQ(drawing.myCalls, testCase.drawingCalls);
    EXPECT_EQ(drawing.isPaused(), testCase.isDrawingPaused);
    EXPECT_EQ(robot.myRestarts, testCase.robotRestarts);
    EXPECT_EQ(robot.myPauses, 0);
  }
  toolkit->myAuxProducer = nullptr;
  toolkit->myFakeRobotProducer = nullptr;
}

// The client preferences are shared by every robot: another robot starting
// sets the interval of a type of its own while this one is going (lost
// during the start-up, refused, let go) and no longer registered. Nothing of
// a going robot is restarted, whether the change is told directly or
// through the preferences' signal: a restart would ask the robot's server
// for data again and look up a toolkit that is gone.
TEST_F(ClientToolkitDataTest, AnIntervalChangeRestartsNothingOfARobotThatIsGoing)
{
  ASSERT_NE(makeToolkit(), nullptr);
  RecordingAuxProducer drawing;
  CountingProducer<OvQRobotProducer> robot;
  TestCameras cameras(ROBOT_ID);
  // With a camera and its producer in place, the camera key below has something that could be
  // restarted; otherwise its zero would prove nothing.
  ASSERT_TRUE(cameras.addCamera(QStringLiteral("front"), QStringLiteral("VCC4"), QString(), QString()));
  CameraProducer camera;
  cameras.myMadeCameraProducer = &camera;
  toolkit->myAuxProducer = &drawing;
  toolkit->myFakeRobotProducer = &robot;
  toolkit->myCameras = &cameras;
  // Connected to the preferences' signal, as every networked robot is.
  ASSERT_NE(toolkit->getClientRobotUserPrefs(), nullptr);
  // Shut down first and then taken out of the environment: from here on a lookup by the robot's id
  // finds no toolkit.
  toolkit->startNonBlockingShutdown();
  OvQEnv::getIt()->removeToolkit(ROBOT_ID);

  QtMessageCapture capture;
  for (const char *type : {"robotData", "laserCurrent", "front_CameraData"})
  {
    SCOPED_TRACE(type);
    // Told directly first, then through the preferences. The events are run afterwards, so that a
    // change delivered through the queue is counted as well.
    toolkit->handleDataRequestIntervalChanged(QString::fromLatin1(type), 300);
    clientPrefs()->setRequestInterval(QString::fromLatin1(type), 350);
    processPostedEvents();
  }

  EXPECT_TRUE(drawing.myCalls.isEmpty()) << drawing.myCalls.join(' ').toStdString();
  EXPECT_EQ(robot.myRestarts, 0);
  EXPECT_EQ(camera.myRestarts, 0);
  // A lookup of the removed toolkit would show up as a failed assertion, even if no producer had
  // been restarted.
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT")), 0) << capture.messages().join('\n').toStdString();
  toolkit->myAuxProducer = nullptr;
  toolkit->myFakeRobotProducer = nullptr;
  toolkit->myCameras = nullptr;
}

// The change is logged with its type and interval, followed up only by the message that it is not
// implemented.
TEST_F(ClientToolkitDataTest, IntervalsOfTheAudioLevelsCannotBeSet)
{
  ASSERT_NE(makeToolkit(), nullptr);
  QtMessageCapture capture;
  toolkit->handleDataRequestIntervalChanged(QStringLiteral("audioRecLev"), 500);
  toolkit->handleDataRequestIntervalChanged(QStringLiteral("audioVolume"), 500);
  EXPECT_TRUE(capture.contains(QStringLiteral("Setting audio record level request interval is unimplemented.")));
  EXPECT_TRUE(capture.contains(QStringLiteral("Setting audio volume level request interval is unimplemented.")));
  EXPECT_TRUE(capture.contains(QStringLiteral("handleDataRequestIntervalChanged() type audioRecLev interval = 500")));
}

TEST_F(ClientToolkitDataTest, CameraAndVideoIntervalChangesRestartEveryCamerasProducer)
{
  ASSERT_NE(makeToolkit(), nullptr);
  TestCameras cameras(ROBOT_ID);
  ASSERT_TRUE(cameras.addCamera(QStringLiteral("front"), QStringLiteral("VCC4"), QString(), QString()));
  ASSERT_TRUE(cameras.addCamera(QStringLiteral("back"), QStringLiteral("VCC4"), QString(), QString()));
  CameraProducer camera;
  VideoProducer video;
  // Both cameras share one producer of each kind, so a restart for every camera shows as a count
  // of 2.
  cameras.myMadeCameraProducer = &camera;
  cameras.myMadeVideoProducer = &video;
  toolkit->myCameras = &cameras;

  struct Case
  {
    const char *type;
    bool isPaused;
    int cameraRestarts;
    int videoRestarts;
  };
  // The camera named in the type does not narrow the effect: "front_CameraData" restarts the
  // producers of front and back alike. Slow video types act on the video producers too.
  const std::vector<Case> cases = {
      {"front_CameraData", false, 2, 0},
      {"back_VideoData", false, 0, 2},
      {"slowVideoData", false, 0, 2},
      {"front_SlowVideoData", true, 0, 2},
      {"front_CameraData", true, 2, 0},
      // The general camera and video types name no camera's producer.
      {"cameraData", false, 0, 0},
      {"videoData", false, 0, 0},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(std::string(testCase.type) + (testCase.isPaused ? " paused" : ""));
    camera.myRestarts = 0;
    camera.myPauses = 0;
    camera.myResumes = 0;
    // Sets the state the producer starts from, without counting as a pause.
    camera.myIsPaused = testCase.isPaused;
    video.myRestarts = 0;
    video.myPauses = 0;
    video.myResumes = 0;
    video.myIsPaused = testCase.isPaused;

    toolkit->handleDataRequestIntervalChanged(QString::fromLatin1(testCase.type), 400);

    EXPECT_EQ(camera.myRestarts, testCase.cameraRestarts);
    EXPECT_EQ(video.myRestarts, testCase.videoRestarts);
    // A paused producer is paused again after each restart, never resumed.
    EXPECT_EQ(camera.myPauses, testCase.isPaused ? testCase.cameraRestarts : 0);
    EXPECT_EQ(video.myPauses, testCase.isPaused ? testCase.videoRestarts : 0);
    // This differs from a drawing, which is resumed before its restart.
    EXPECT_EQ(camera.myResumes + video.myResumes, 0);
  }
  toolkit->myCameras = nullptr;
}

// --- Audio in use slows the video ---

TEST_F(ClientToolkitDataTest, ListeningOrTalkingSlowsEveryCamerasVideo)
{
  ASSERT_NE(makeToolkit(), nullptr);
  TestCameras cameras(ROBOT_ID);
  ASSERT_TRUE(cameras.addCamera(QStringLiteral("front"), QStringLiteral("VCC4"), QString(), QString()));
  // A real video producer, since the test needs its own account of whether it is slowed.
  OvQClientVideoProducer video(QStringLiteral("front"), &cameras, nullptr);
  toolkit->myCameras = &cameras;
  toolkit->myFakeVideoProducer = &video;

  QtMessageCapture capture;
  toolkit->handleListening();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myAudioData != NULL\"")));
  // Without audio data the handler stops at the assertion and leaves the video as it was.
  EXPECT_FALSE(video.isSlowVideo());

  // Made with new because the toolkit takes it over; a local object would be destroyed twice.
  OvQAudioData *audio = new OvQAudioData(ROBOT_ID);
  toolkit->setAudioData(audio);
  struct Case
  {
    bool isListening;
    bool isTalking;
    bool isSlow;
  };
  // Slow means listening or talking. The order goes from slow back to normal twice, so that
  // lifting the slow-down is checked as well as setting it.
  for (const Case &testCase : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true},
                               Case{true, true, true}, Case{false, false, false}})
  {
    SCOPED_TRACE(::testing::Message() << "listening " << testCase.isListening << " talking " << testCase.isTalking);
    audio->setListening(testCase.isListening);
    audio->setTalking(testCase.isTalking);
    // Called by hand after both flags are set, so that the result depends on the pair and not on
    // which of them changed last.
    toolkit->handleListening();
    EXPECT_EQ(video.isSlowVideo(), testCase.isSlow);
  }
  toolkit->myCameras = nullptr;
  toolkit->myFakeVideoProducer = nullptr;
}

// --- What requestData asks of the server ---

struct DrawingCase
{
  const char *label;
  bool offerItems;
  bool offerList;
  // The one drawing request that must reach the server. With both on offer it is "getDrawingList",
  // so "listDrawings" is only the fallback.
  const char *requested; // null: none
  bool keepsItemHandler;
  bool keepsListHandler;
};

void PrintTo(const DrawingCase &testCase, std::ostream *out)
{
  *out << testCase.label;
}

class ClientToolkitDataDrawingsTest : public RobotToolkitTestT<DataToolkit>,
                                      public ::testing::WithParamInterface<DrawingCase>
{
};

TEST_P(ClientToolkitDataDrawingsTest, OneDrawingRequestIsSentAndTheUnusedHandlersAreDeleted)
{
  const DrawingCase &testCase = GetParam();
  if (testCase.offerItems)
    server.offer("getDrawingList");
  if (testCase.offerList)
    server.offer("listDrawings");
  // The string command list is left out on purpose: its handler must be deleted, while that of the
  // offered command list is kept.
  server.offer("listCommands");
  ASSERT_NE(makeToolkit(), nullptr);
  // Both handlers exist before connecting, so a null found after the requests means that the
  // toolkit has deleted it.
  ASSERT_NE(toolkit->drawingItemHandler(), nullptr);
  ASSERT_NE(toolkit->drawingListHandler(), nullptr);
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));

  toolkit->checkAndRequest();

  EXPECT_EQ(toolkit->drawingItemHandler() != nullptr, testCase.keepsItemHandler);
  EXPECT_EQ(toolkit->drawingListHandler() != nullptr, testCase.keepsListHandler);
  EXPECT_NE(toolkit->commandListHandler(), nullptr);
  EXPECT_EQ(toolkit->stringCommandListHandler(), nullptr);
  // Drawings are awaited only if one of the two requests was sent; otherwise the start-up would
  // wait for a reply that cannot come.
  EXPECT_EQ(toolkit->getPendingDataNames().contains(QStringLiteral("auxPolyData")), testCase.requested != nullptr);
  EXPECT_TRUE(toolkit->getPendingDataNames().contains(QStringLiteral("Command List")));
  EXPECT_FALSE(toolkit->getPendingDataNames().contains(QStringLiteral("String Command List")));

  ASSERT_TRUE(server.waitForOnce("listCommands"));
  if (testCase.requested != nullptr)
  {
    ASSERT_TRUE(server.waitForOnce(testCase.requested));
  }
  for (const char *name : {"getDrawingList", "listDrawings"})
  {
    // Every drawing request but the expected one must have a count of zero; without an expected
    // one, that holds for both.
    if (testCase.requested == nullptr || std::string(name) != testCase.requested)
    {
      EXPECT_EQ(server.onceCount(name), 0u) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Offers, ClientToolkitDataDrawingsTest,
    ::testing::Values(DrawingCase{"both", true, true, "getDrawingList", true, false},
                      DrawingCase{"items", true, false, "getDrawingList", true, false},
                      DrawingCase{"list", false, true, "listDrawings", false, true},
                      DrawingCase{"neither", false, false, nullptr, false, false}),
    [](const ::testing::TestParamInfo<DrawingCase> &info) { return std::string(info.param.label); });

TEST_F(ClientToolkitDataTest, TheClientActionDataIsMadeButNotAwaited)
{
  server.offer("beep");
  server.offer("requestClientScreenshot");
  QtMessageCapture capture;
  ASSERT_TRUE(connectAndRequest());

  OvQClientActionData *actions = toolkit->getClientActionData();
  ASSERT_NE(actions, nullptr);
  const QString name = actions->objectName();
  ASSERT_FALSE(name.isEmpty());
  // The request is logged while the name is neither pending nor reported: the object is set up,
  // but the start-up does not wait for it.
  EXPECT_TRUE(capture.contains(QStringLiteral("requestDataObject for ") + name));
  EXPECT_FALSE(toolkit->getPendingDataNames().contains(name));
  EXPECT_FALSE(capture.contains(QStringLiteral("handleDataInitialized for ") + name));
}

TEST_F(ClientToolkitDataTest, TheMapIsAwaitedOnlyWhenAProducerWillBringIt)
{
  server.offer("getMapWithMaxCategory");
  ASSERT_TRUE(connectAndRequest());
  ASSERT_TRUE(toolkit->hasMapData());
  // Compared with the producer instead of a fixed answer, so the rule is checked both where a map
  // producer is made and where none is.
  EXPECT_EQ(toolkit->getPendingDataNames().contains(QStringLiteral("Map Data")),
            toolkit->getMapProducer() != nullptr);
}

TEST_F(ClientToolkitDataTest, ASubRobotSendsItsConnectionId)
{
  server.offer("identSetConnectionID");
  server.offer("identGetConnectionID");
  ASSERT_NE(makeToolkit(), nullptr);
  // Four different bytes, so that a wrong byte order could not go unnoticed.
  toolkit->beSubRobot(0x01020304);
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));
  QtMessageCapture capture;
  toolkit->checkAndRequest();

  ASSERT_TRUE(server.waitForOnce("identSetConnectionID"));
  const std::vector<RobotRequest> sent = server.requestsFor("identSetConnectionID");
  ASSERT_EQ(sent.size(), 1u);
  // The id travels as four bytes with the lowest first: 0x01020304 is sent as 04 03 02 01.
  EXPECT_EQ(sent[0].data, (std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01}));
  // A sub-robot tells its id and does not ask for one, although the server offers both.
  EXPECT_EQ(server.onceCount("identGetConnectionID"), 0u);
  EXPECT_FALSE(capture.contains(QStringLiteral("id not set")));
}

TEST_F(ClientToolkitDataTest, ASubRobotWithoutConnectionIdSendsNone)
{
  server.offer("identSetConnectionID");
  server.offer("listCommands");
  ASSERT_NE(makeToolkit(), nullptr);
  // An id of 0 counts as not set, so the offered request is skipped and the skip is logged.
  toolkit->beSubRobot(0);
  ASSERT_TRUE(toolkit->attachConnectedClient(server.port()));
  QtMessageCapture capture;
  toolkit->checkAndRequest();

  EXPECT_TRUE(capture.contains(QStringLiteral("requestData() set connection id is available, but id not set")));
  // The list request sent after it has arrived, so the id would have too.
  ASSERT_TRUE(server.waitForOnce("listCommands"));
  EXPECT_EQ(server.onceCount("identSetConnectionID"), 0u);
}

// Offering the two requests is not enough: a robot that is neither a sub-robot nor a central
// server uses neither of them.
TEST_F(ClientToolkitDataTest, AnOrdinaryRobotNeitherAsksNorSendsAConnectionId)
{
  server.offer("identSetConnectionID");
  server.offer("identGetConnectionID");
  server.offer("listCommands");
  ASSERT_TRUE(connectAndRequest());
  ASSERT_TRUE(server.waitForOnce("listCommands"));
  EXPECT_EQ(server.onceCount("identSetConnectionID"), 0u);
  EXPECT_EQ(server.onceCount("identGetConnectionID"), 0u);
}

TEST_F(ClientToolkitDataTest, ACentralServerIsAskedForTheConnectionId)
{
  // This offer is what makes the toolkit take the server for a central one, which the assertion
  // below confirms before anything else is checked.
  server.offer("clientList");
  server.offer("identGetConnectionID");
  server.replyTo("identGetConnectionID", WireWriter().u32(77));
  ASSERT_TRUE(connectAndRequest());
  ASSERT_TRUE(toolkit->isCentralServer());
  ASSERT_TRUE(server.waitForOnce("identGetConnectionID"));
  // The id becomes 77 only when the reply has been read and handled, which is later than the
  // arrival of the request at the server.
  EXPECT_TRUE(waitGui([this] { return toolkit->connectionId() == 77; }));
}

// --- The whole road: the connect event checks and requests ---

TEST_F(ClientToolkitDataTest, AfterConnectingEveryAwaitedItemReports)
{
  server.offerRobotProfile();
  // Connects through the toolkit's own connect event here, not through attachConnectedClient(), so
  // nothing is checked or requested by hand.
  ASSERT_TRUE(connectAndWait());
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("robotData")));
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("auxPolyData")));
  EXPECT_TRUE(toolkit->isRequestDataDone());
  EXPECT_GE(toolkit->getRequestedCount(), 4); // robot data, drawings and the two command lists
  EXPECT_GE(toolkit->getReceivedCount(), toolkit->getRequestedCount());
  EXPECT_TRUE(toolkit->getPendingDataNames().isEmpty());
  // The signal follows the flag on the GUI thread, once.
  EXPECT_TRUE(waitGui([this] { return initializedCount == 1; }));
  // Runs what is still queued, so that a second signal would be seen by the last check.
  settleGui();
  EXPECT_EQ(initializedCount, 1);
}

} // namespace
