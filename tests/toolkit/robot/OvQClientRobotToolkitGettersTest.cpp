/*
 * Tests the getters of a client-side robot toolkit: each gives null while its data or connection
 * is not there, then builds one object and hands the same one back on later calls. The base
 * fixture's robot is replaced by a GettersRobot, which borrows the fixture's client once
 * connectToolkit() has run. What the scripted server can serve is declared with offer() before
 * connecting, while offerData() marks data types in the toolkit itself. Derived fixtures cover the
 * default camera and the location names; the latter live in preferences shared by the process, so
 * they are put back after each test.
 */
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotCommander.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQLocationUserPrefs.h"
#include "OvQLogUserPrefs.h"
#include "OvQVideoProducer.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// A networked robot whose own getters answer: the test says which data
/// types the server offers, fills the drawing list and lends it the
/// fixture's client base (which the fixture keeps).
class GettersRobot : public TestNetworkedRobot
{
public:
  explicit GettersRobot(int robotId) : TestNetworkedRobot(robotId) {}
  // The base destructors run after this body, so they already find a null pointer and cannot reach
  // through it to a client that the fixture keeps.
  ~GettersRobot() override
  {
    lock();
    myClientBase = nullptr;
    unlock();
  }

  /// The client as the connection, its data list read as the connect
  /// event reads it.
  void useClient(OvClientBase *client)
  {
    lock();
    myClientBase = client;
    // No connect event runs for a lent client, so the flag is raised by hand, in the same locked
    // section as the pointer: code that takes the lock sees both or neither.
    myIsDataListRead = true;
    unlock();
  }
  // Changes only the toolkit's own map; nothing is sent to or asked of the server.
  void offerData(const char *dataType)
  {
    lock();
    myDataExistsMap[dataType] = true;
    unlock();
  }
  // Appends without looking for an earlier entry, so one name can stand in the list twice with
  // different intervals.
  void addDrawing(const std::string &name, int defaultInterval)
  {
    lock();
    myAuxDataList.emplace_back(name, defaultInterval);
    unlock();
  }

  // The qualified call goes straight to the toolkit's implementation and passes over anything the
  // test base class puts in between, so the answer follows what offerData() stored.
  bool dataExists(const QString &dataTypeName) override
  {
    return OvQClientRobotToolkit::dataExists(dataTypeName);
  }
  OvQCameraCollectionData *getCameraCollectionData() override
  {
    return OvQClientRobotToolkit::getCameraCollectionData();
  }
  // Counts only the calls made for a changed preference and then runs the real work, so a test's
  // direct call with false leaves the counter alone.
  void setLocationInfo(bool isFromPrefsChange) override
  {
    if (isFromPrefsChange)
      ++prefsChangeCalls;
    OvQClientRobotToolkit::setLocationInfo(isFromPrefsChange);
  }

  std::atomic<int> prefsChangeCalls{0};
};

class ClientToolkitGettersTest : public ProducerTest
{
protected:
  ClientToolkitGettersTest()
  {
    // The base fixture's robot goes first, so that two toolkits never exist side by side.
    robot.reset();
    auto made = std::make_unique<GettersRobot>(ROBOT_ID);
    // Taken before the move, after which made is null.
    toolkit = made.get();
    robot = std::move(made);
  }
  ~ClientToolkitGettersTest() override
  {
    // The toolkit goes while the client, a member of the base fixture, still exists; the toolkit
    // pointer dangles from here on.
    robot.reset();
    // What the toolkit released with destroy() goes now.
    processPostedEvents();
    // Qt ties deferred deletes to event loop nesting, so an ordinary event pass can leave them
    // pending. Asking for this event type by name, with a null receiver for all objects, deletes
    // them before the fixture ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Connects the client to the server and lends it to the toolkit.
  void connectToolkit()
  {
    // A fatal failure only leaves the function it occurs in. Here it keeps an unconnected client
    // from being lent, and callers need the same wrapper to stop their own test.
    ASSERT_NO_FATAL_FAILURE(connect());
    toolkit->useClient(&client);
  }

  // Asked for at each use rather than stored, because the interval test replaces the robot between
  // its cases.
  static OvQClientRobotUserPrefs *prefs() { return TestNetworkedRobot::livePrefs(); }

  // Not owned: it views the object held by robot, so whoever replaces robot must set this again.
  GettersRobot *toolkit = nullptr;
};

TEST_F(ClientToolkitGettersTest, ProducersAreMadeOnceAndOnlyWhenTheirDataIsOffered)
{
  struct Case
  {
    const char *dataType;
    // Returning void pointers lets getters of unrelated producer types share one table; only
    // identity and null are compared.
    std::function<void *(GettersRobot &)> get;
  };
  const std::vector<Case> cases = {
      {"robotData", [](GettersRobot &r) -> void * { return r.getRobotProducer(); }},
      {"ClientActionData", [](GettersRobot &r) -> void * { return r.getClientActionProducer(); }},
      {"cameraCollectionData",
       [](GettersRobot &r) -> void * { return r.getCameraCollectionProducer(); }},
      {"commMonitorData", [](GettersRobot &r) -> void * { return r.getCommMonitorProducer(); }},
      {"dockData", [](GettersRobot &r) -> void * { return r.getDockingStatusProducer(); }},
      {"locData", [](GettersRobot &r) -> void * { return r.getLocalizationProducer(); }},
      {"mappingData", [](GettersRobot &r) -> void * { return r.getMappingStatusProducer(); }},
      {"pathData", [](GettersRobot &r) -> void * { return r.getPathProducer(); }},
      {"waitState", [](GettersRobot &r) -> void * { return r.getRobotStatusProducer(); }},
      {"schedTaskListData",
       [](GettersRobot &r) -> void * { return r.getSchedTaskListProducer(); }},
      {"taskListData", [](GettersRobot &r) -> void * { return r.getTaskListProducer(); }},
      {"auxTextData", [](GettersRobot &r) -> void * { return r.getAuxTextProducer(); }},
      {"routeListData", [](GettersRobot &r) -> void * { return r.getRouteListProducer(); }},
      {"subRobotListData", [](GettersRobot &r) -> void * { return r.getSubRobotListProducer(); }},
  };
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  // All getters are asked before anything is offered. The second loop then expects the same
  // getters to succeed, so a refusal must not be remembered.
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.dataType);
    EXPECT_EQ(testCase.get(*toolkit), nullptr);
  }
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.dataType);
    toolkit->offerData(testCase.dataType);
    void *producer = testCase.get(*toolkit);
    EXPECT_NE(producer, nullptr);
    EXPECT_EQ(testCase.get(*toolkit), producer);
  }
  // The two point sets of the robot ask for their own requests.
  EXPECT_EQ(toolkit->getLocalizationProducer()->getRequestName(), QStringLiteral("getLocPoints"));
  EXPECT_EQ(toolkit->getPathProducer()->getRequestName(), QStringLiteral("getPath"));
}

TEST_F(ClientToolkitGettersTest, RobotStatusNeedsOneOfTheStatusTypes)
{
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  // The busy and idle states alone do not make a robot status.
  toolkit->offerData("modeBusyChanged");
  toolkit->offerData("idleProcessingPending");
  // Asked twice so that a first refusal which left something half made would show in the second
  // answer.
  EXPECT_EQ(toolkit->getRobotStatusProducer(), nullptr);
  EXPECT_EQ(toolkit->getRobotStatusProducer(), nullptr);
  EXPECT_EQ(toolkit->getRobotStatusData(), nullptr);

  toolkit->offerData("deliveryState");
  EXPECT_NE(toolkit->getRobotStatusProducer(), nullptr);
}

TEST_F(ClientToolkitGettersTest, TheSubRobotListProducerReportsTheMapOnce)
{
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  toolkit->offerData("subRobotListData");
  // Capturing starts before the first getter call, because the message is expected from building
  // the producer; the second call must add no further line.
  QtMessageCapture messages;
  ASSERT_NE(toolkit->getSubRobotListProducer(), nullptr);
  toolkit->getSubRobotListProducer();
  EXPECT_EQ(messages.count(QStringLiteral("Central server has map data = 0")), 1);
}

TEST_F(ClientToolkitGettersTest, DrawingProducersFollowTheServersListAndKeepTheUsersInterval)
{
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  toolkit->addDrawing("gettersLasers", 500);
  toolkit->addDrawing("gettersSonar", 300);
  toolkit->addDrawing("gettersLasers", 250);
  // Stored before the producer is made, so the server's default of 300 meets a value the user
  // already chose, and 700 has to survive.
  prefs()->setRequestInterval(QStringLiteral("gettersSonar"), 700);

  // The names keep the server's order and its duplicates: two entries for the lasers still give
  // three names.
  EXPECT_EQ(toolkit->getAuxDataNames(),
            QStringList({QStringLiteral("gettersLasers"), QStringLiteral("gettersSonar"),
                         QStringLiteral("gettersLasers")}));
  EXPECT_EQ(toolkit->getAuxDataProducer(QString()), nullptr);
  EXPECT_EQ(toolkit->getAuxDataProducer(QStringLiteral("gettersUnknown")), nullptr);

  OvQClientRobotAuxPolyProducer *lasers =
      toolkit->getAuxDataProducer(QStringLiteral("gettersLasers"));
  ASSERT_NE(lasers, nullptr);
  EXPECT_EQ(toolkit->getAuxDataProducer(QStringLiteral("gettersLasers")), lasers);
  EXPECT_EQ(lasers->getRequestName(), QStringLiteral("gettersLasers"));
  // The last entry of a name wins.
  EXPECT_EQ(prefs()->getRequestInterval(QStringLiteral("gettersLasers")), 250);

  ASSERT_NE(toolkit->getAuxDataProducer(QStringLiteral("gettersSonar")), nullptr);
  EXPECT_EQ(prefs()->getRequestInterval(QStringLiteral("gettersSonar")), 700);
}

TEST_F(ClientToolkitGettersTest, TheCommanderIsMadeOnceAndTracesWhenTheLogAsks)
{
  // Without a connection there is nothing a commander could send with.
  EXPECT_EQ(toolkit->getRobotCommander(), nullptr);

  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  OvQLogUserPrefs *logPrefs = OvQEnv::getIt()->getLogUserPrefs();
  ASSERT_NE(logPrefs, nullptr);
  // The log preferences outlive this test, so the old value is kept and put back right after the
  // commander is made, ahead of the assertion that could leave the test early.
  const bool wasTracing = logPrefs->isTraceCommands();
  logPrefs->setTraceCommands(true);
  // The cast gives null for a missing commander as well as for one of another class, so one
  // assertion covers both.
  auto *commander = dynamic_cast<OvQClientRobotCommander *>(toolkit->getRobotCommander());
  logPrefs->setTraceCommands(wasTracing);
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(toolkit->getRobotCommander(), commander);
  // The preference has its old value again by now. If that was false, this shows that the
  // commander keeps the setting it was made with.
  EXPECT_TRUE(commander->isTraceCommands());
}

TEST_F(ClientToolkitGettersTest, TheAudioDataIsMadeOnceOverTheConnectionWithWhatTheServerOffers)
{
  // These requests cover volume and listening only, which is why the record level and talking are
  // expected to be unavailable below.
  offer("AudioVol");
  offer("setAudioVol");
  offer("serveAudioWB");
  // Named before the audio data exists, since the port is tried while that object is being made.
  toolkit->setMicrophoneSwitchPort(QStringLiteral("/nonexistent/tolvane-mic-switch"));
  // Not before the connection has read what the server offers.
  EXPECT_EQ(toolkit->getAudioData(), nullptr);
  ASSERT_NO_FATAL_FAILURE(connectToolkit());

  // Must be in place before the first successful getAudioData(), which logs while it builds. Held
  // by pointer so that capturing can end before the volume checks.
  std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>(OvLog::Normal);
  OvQAudioData *audio = toolkit->getAudioData();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(toolkit->getAudioData(), audio);
  EXPECT_EQ(audio->robotId(), ROBOT_ID);
  EXPECT_EQ(audio->thread(), toolkit->thread());
  EXPECT_TRUE(audio->canSetVolume());
  EXPECT_FALSE(audio->canSetRecordLevel());
  EXPECT_TRUE(audio->isListeningSupported());
  EXPECT_FALSE(audio->isTalkingSupported());
  // The port named for the button does not open: no button.
  EXPECT_TRUE(log->contains("could not open serial connection on port \"/nonexistent/tolvane-mic-switch\""));
  EXPECT_FALSE(audio->hasMicrophoneButton());
  // The server serves audio, so local audio was tried at once.
  if (!audio->isLocalAudioOpen())
  {
    // Whether local audio opens depends on the machine running the test, so the warning is
    // demanded only where it did not.
    EXPECT_TRUE(log->contains("Warning: unable to initialize local audio IO."));
  }
  log.reset();

  // No volume has come from the server yet, which reads as -1. The request for it reaches the
  // server a little later, hence the wait before its interval is checked.
  EXPECT_FLOAT_EQ(audio->getServerVolume(), -1.0f);
  ASSERT_TRUE(waitForRepeating("AudioVol"));
  EXPECT_EQ(repeatingIntervals("AudioVol"), std::vector<int>{4000});
}

// --- The default camera of a server without a camera list ---

class ClientToolkitDefaultCameraTest : public ClientToolkitGettersTest
{
};

TEST_F(ClientToolkitDefaultCameraTest, VideoAndCameraUpdatesMakeOneCameraWithTheChosenIntervals)
{
  struct Case
  {
    const char *name;
    int videoPref;        // "videoData"
    int cameraPref;       // "cameraData"
    int cameraVideoPref;  // "Camera_VideoData", -1 for not set
    int cameraDataPref;   // "Camera_CameraData", -1 for not set
    int expectedVideo;
    int expectedCameraData;
  };
  // In the first case the Camera_ entries are unset, so video runs at 150 and camera data at 250.
  // In the second the same general values are present, but 90 and 40 take precedence.
  const std::vector<Case> cases = {
      {"general intervals", 150, 250, -1, -1, 150, 250},
      {"the camera's own intervals", 150, 250, 90, 40, 90, 40},
  };
  offer("sendVideo");
  offer("cameraUpdate");
  offer("gettersMarker");
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    // A robot of its own for each case: the camera is built once.
    robot.reset();
    auto made = std::make_unique<GettersRobot>(ROBOT_ID);
    toolkit = made.get();
    robot = std::move(made);
    // The client is still connected from before the loop, so it is only lent again;
    // connectToolkit() would connect a second time.
    toolkit->useClient(&client);
    prefs()->setRequestInterval(QStringLiteral("videoData"), testCase.videoPref);
    prefs()->setRequestInterval(QStringLiteral("cameraData"), testCase.cameraPref);
    // For -1 the call is skipped, because storing it would make the entry exist instead of leaving
    // it unset.
    if (testCase.cameraVideoPref >= 0)
      prefs()->setRequestInterval(QStringLiteral("Camera_VideoData"), testCase.cameraVideoPref);
    if (testCase.cameraDataPref >= 0)
      prefs()->setRequestInterval(QStringLiteral("Camera_CameraData"), testCase.cameraDataPref);

    OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(toolkit->getCameraCollectionData(), cameras);
    const QString camera = QStringLiteral("Camera");
    EXPECT_EQ(cameras->getCameraNames(), QStringList({camera}));
    EXPECT_EQ(cameras->getCameraType(camera), QStringLiteral("VCC4"));
    EXPECT_EQ(cameras->getDisplayName(camera), camera);
    EXPECT_EQ(cameras->getDisplayType(camera), QStringLiteral("VCC4"));
    EXPECT_EQ(cameras->getCommands(camera),
              QStringList({QStringLiteral("getCameraDataInt"), QStringLiteral("getVideo")}));
    // Command names and server requests differ: getVideo is sent as sendVideo, and
    // getCameraDataInt as cameraUpdate.
    EXPECT_EQ(cameras->getRequestName(camera, QStringLiteral("getVideo")),
              QStringLiteral("sendVideo"));
    EXPECT_EQ(cameras->getRequestName(camera, QStringLiteral("getCameraDataInt")),
              QStringLiteral("cameraUpdate"));
    EXPECT_EQ(cameras->getRequestInterval(camera, QStringLiteral("getVideo")),
              testCase.expectedVideo);
    EXPECT_EQ(cameras->getRequestInterval(camera, QStringLiteral("getCameraDataInt")),
              testCase.expectedCameraData);
    OvQVideoProducer *video = toolkit->getVideoProducer(camera);
    EXPECT_NE(video, nullptr);
    EXPECT_EQ(toolkit->getVideoProducer(camera), video);
    EXPECT_NE(toolkit->getCameraProducer(camera), nullptr);
    EXPECT_EQ(toolkit->getVideoProducer(QStringLiteral("Other")), nullptr);
    // The camera's position is asked for at its interval; the collection is
    // complete once the first position came.
    ASSERT_TRUE(waitGui([&] { return !repeatingIntervals("cameraUpdate").empty(); }));
    // A changed preference may ask again: the last request, once every
    // request made so far has reached the server, holds.
    processPostedEvents();
    ASSERT_TRUE(flushClient("gettersMarker"));
    EXPECT_EQ(repeatingIntervals("cameraUpdate").back(), testCase.expectedCameraData);
    EXPECT_FALSE(cameras->isInitialized());
    // One answer is enough to complete the collection. It is handled while events run, so the
    // result is waited for.
    sendToClient("cameraUpdate", WireWriter().i16(10).i16(-5).i16(1));
    EXPECT_TRUE(waitGui([&] { return cameras->isInitialized(); }));
    // The server outlives this case's robot. Left in place, the 250 recorded in the first case
    // would end the next case's wait before its own request for 40 had arrived.
    server.clearPackets();
  }
}

// An empty collection is still an answer: callers get an object that becomes initialized without
// any packet, whereas before the connection they get null.
TEST_F(ClientToolkitDefaultCameraTest, WithoutCameraRequestsTheCollectionIsEmptyAndInitialized)
{
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  ASSERT_NE(cameras, nullptr);
  EXPECT_TRUE(cameras->isEmpty());
  EXPECT_EQ(toolkit->getVideoProducer(QStringLiteral("Camera")), nullptr);
  EXPECT_TRUE(waitGui([&] { return cameras->isInitialized(); }));
  EXPECT_EQ(toolkit->getCameraCollectionData(), cameras);
}

TEST_F(ClientToolkitDefaultCameraTest, NoCollectionBeforeTheConnection)
{
  EXPECT_EQ(toolkit->getCameraCollectionData(), nullptr);
  EXPECT_EQ(toolkit->getVideoProducer(QStringLiteral("Camera")), nullptr);
}

TEST_F(ClientToolkitDefaultCameraTest, TwoThreadsAtOnceGetTheSameCameraOnTheToolkitsThread)
{
  offer("sendVideo");
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  std::atomic<bool> isGo{false};
  // Each thread writes only its own slot, and the slots are read after join(), so they need no
  // lock.
  OvQCameraCollectionData *seen[2] = {nullptr, nullptr};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      // Both threads spin until the flag is set, which brings their first calls as close together
      // as possible.
      while (!isGo)
        std::this_thread::yield();
      seen[i] = toolkit->getCameraCollectionData();
    });
  isGo = true;
  // This thread runs no events while it waits here, so the getter must finish without help from
  // the toolkit's event loop.
  for (std::thread &thread : threads)
    thread.join();

  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(seen[0]->getCameraNames(), QStringList({QStringLiteral("Camera")}));
  // The collection was built on a worker that has since ended. Had it stayed with that thread, its
  // queued events would never be handled.
  EXPECT_EQ(seen[0]->thread(), toolkit->thread());
  // Its completion runs on the toolkit's thread.
  EXPECT_TRUE(waitGui([&] { return seen[0]->isInitialized(); }));
}

TEST_F(ClientToolkitDefaultCameraTest, AServerCameraListIsTheBasesCollection)
{
  offer("getCameraList");
  // With video offered a default camera could be built too, so its absence below shows that the
  // server's list takes precedence.
  offer("sendVideo");
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  toolkit->offerData("cameraCollectionData");
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  ASSERT_NE(cameras, nullptr);
  EXPECT_EQ(cameras->getCollectionProducer(), toolkit->getCameraCollectionProducer());
  EXPECT_EQ(toolkit->getCameraCollectionData(), cameras);
  // The cameras come from the server's list, not from the default.
  EXPECT_TRUE(waitForSent("getCameraList"));
  EXPECT_FALSE(cameras->hasCamera(QStringLiteral("Camera")));
}

// --- The location of this installation ---

class ClientToolkitLocationTest : public ClientToolkitGettersTest
{
protected:
  ClientToolkitLocationTest()
    : location(OvQEnv::getIt()->getLocationUserPrefs()),
      myComputerName(location->getComputerName()),
      myNearestGoalName(location->getNearestGoalName())
  {
  }
  ~ClientToolkitLocationTest() override
  {
    // Dropped before the names are restored; a toolkit still following the preferences would
    // otherwise react to the two setters below.
    robot.reset();
    location->setComputerName(myComputerName);
    location->setNearestGoalName(myNearestGoalName);
  }

  // Reads the leading string of each packet sent under the name, in the order of sentUnder().
  std::vector<std::string> textsSentUnder(const std::string &name) const
  {
    std::vector<std::string> texts;
    for (const ScriptedPacket &packet : sentUnder(name))
      texts.push_back(WireReader(packet.data).str());
    return texts;
  }

  // Declared ahead of the saved names because members are initialized in declaration order and
  // both names are read through this pointer.
  OvQLocationUserPrefs *location;

private:
  QString myComputerName;
  QString myNearestGoalName;
};

TEST_F(ClientToolkitLocationTest, ChangesAreSentOnceAndFollowedThroughOneConnection)
{
  offer("identSetSelfIdentifier");
  offer("identSetHereGoal");
  offer("gettersMarker");
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  location->setComputerName(QStringLiteral("console-7"));
  location->setNearestGoalName(QStringLiteral("Dock 2"));

  // The second call changes nothing: each name must reach the server once, and the preferences
  // must be followed through one connection only.
  toolkit->setLocationInfo(false);
  toolkit->setLocationInfo(false);
  ASSERT_TRUE(flushClient("gettersMarker"));
  EXPECT_EQ(textsSentUnder("identSetSelfIdentifier"), std::vector<std::string>{"console-7"});
  EXPECT_EQ(textsSentUnder("identSetHereGoal"), std::vector<std::string>{"Dock 2"});

  location->setComputerName(QStringLiteral("console-8"));
  // Checked without waiting, so the toolkit must react inside the setter. A count of 2 would mean
  // that the two earlier calls had each connected.
  EXPECT_EQ(toolkit->prefsChangeCalls, 1);
  ASSERT_TRUE(flushClient("gettersMarker"));
  EXPECT_EQ(textsSentUnder("identSetSelfIdentifier"),
            (std::vector<std::string>{"console-7", "console-8"}));
  // Only the name that changed is sent again; the goal still has its single packet.
  EXPECT_EQ(textsSentUnder("identSetHereGoal"), std::vector<std::string>{"Dock 2"});
}

TEST_F(ClientToolkitLocationTest, EmptyNamesAreNotSent)
{
  offer("identSetSelfIdentifier");
  offer("identSetHereGoal");
  offer("gettersMarker");
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  location->setComputerName(QString());
  // Empty but not null, unlike the computer name above, so both kinds of empty string are covered.
  location->setNearestGoalName(QString(""));
  toolkit->setLocationInfo(false);
  // Once the marker has arrived, anything sent before it has too, so the empty lists below mean
  // not sent rather than not yet received.
  ASSERT_TRUE(flushClient("gettersMarker"));
  EXPECT_TRUE(sentUnder("identSetSelfIdentifier").empty());
  EXPECT_TRUE(sentUnder("identSetHereGoal").empty());
}

TEST_F(ClientToolkitLocationTest, ARobotWithoutTheCommandsIsNotFollowed)
{
  ASSERT_NO_FATAL_FAILURE(connectToolkit());
  toolkit->setLocationInfo(false);
  // Appending to the current name guarantees a real change, so a count of zero cannot come from
  // setting an equal value.
  location->setComputerName(location->getComputerName() + QStringLiteral("-changed"));
  EXPECT_EQ(toolkit->prefsChangeCalls, 0);
}

} // namespace
