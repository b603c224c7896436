// The connection map producer against a scripted robot server over loopback:
// the choice of map request, the four download forms, map updates, a second
// robot on the same map, hostile map packets and failed processing.

#include "OvQClientMapProducer.h"

#include "OvQDownloadStatusData.h"
#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQRobotToolkit.h"

#include "OvMapId.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"

#include "LogCapture.h"
#include "MapProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "ProducerTestSupport.h"
#include "RobotToolkitTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char *const MAP_NAME = "office.map";

/// One scan: two line segments and three points, and one goal.
std::string singleScanMap()
{
  return "2D-Map\n"
         "MinPos: -1000 -2000\n"
         "MaxPos: 3000 4000\n"
         "NumPoints: 3\n"
         "Resolution: 100\n"
         "LineMinPos: -500 -500\n"
         "LineMaxPos: 2500 2500\n"
         "NumLines: 2\n"
         "Vivaz: Goal 1000 2000 90.000000 \"front door\" ICON \"Goal1\"\n"
         "LINES\n"
         "-500 -500 2500 2500\n"
         "0 0 100 100\n"
         "DATA\n"
         "-1000 -2000\n"
         "3000 4000\n"
         "0 0\n";
}

/// Two scans, each with a lines and a points section, and two objects.
std::string twoScanMap()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser Sonar\n"
         "MinPos: -1000 -2000\n"
         "MaxPos: 3000 4000\n"
         "NumPoints: 3\n"
         "Resolution: 100\n"
         "NumLines: 2\n"
         "SonarMinPos: 10 20\n"
         "SonarMaxPos: 30 40\n"
         "SonarNumPoints: 2\n"
         "SonarNumLines: 1\n"
         "Vivaz: Goal 1000 2000 90.000000 \"front door\" ICON \"Goal1\"\n"
         "Vivaz: Dock 200 300 180.000000 \"\" ICON \"Dock1\"\n"
         "LINES\n"
         "-500 -500 2500 2500\n"
         "0 0 100 100\n"
         "DATA\n"
         "-1000 -2000\n"
         "3000 4000\n"
         "0 0\n"
         "Sonar_LINES\n"
         "10 10 20 20\n"
         "Sonar_DATA\n"
         "10 20\n"
         "30 40\n";
}

/// What a map held when it was handed to processing.
struct ProcessedMap
{
  std::vector<std::string> scanTypes;
  std::map<std::string, int> points;
  std::map<std::string, int> lines;
  size_t objectCount = 0;
  std::string fileName;
};

/// The producer with its processing replaced: it records what the map holds
/// and answers with the result the test chose (a failure with its text), so
/// that the download is checked apart from the processing of the map data.
class RecordingMapProducer : public OvQClientMapProducer
{
public:
  using OvQClientMapProducer::OvQClientMapProducer;

  bool processMap(QString *errorText) override
  {
    ProcessedMap processed;
    if (myOrvoMap != nullptr)
    {
      myOrvoMap->lock();
      for (const std::string &scanType : myOrvoMap->getScanTypes())
      {
        processed.scanTypes.push_back(scanType);
        // The loaded points and segments, not the counts the header gives.
        const std::vector<OvPose> *points = myOrvoMap->getPoints(scanType.c_str());
        const std::vector<OvLineSegment> *lines = myOrvoMap->getLines(scanType.c_str());
        processed.points[scanType] = points != nullptr ? static_cast<int>(points->size()) : 0;
        processed.lines[scanType] = lines != nullptr ? static_cast<int>(lines->size()) : 0;
      }
      std::list<OvMapObject *> *objects = myOrvoMap->getMapObjects();
      processed.objectCount = objects != nullptr ? objects->size() : 0;
      OvMapId mapId;
      myOrvoMap->getMapId(&mapId, true);
      processed.fileName = mapId.getFileName();
      myOrvoMap->unlock();
    }
    processedMaps.push_back(processed);
    if (!isSuccess && errorText != nullptr)
      *errorText = failureText;
    return isSuccess;
  }

  /// The points of the map's first scan now. GUI thread.
  int loadedPoints()
  {
    if (myOrvoMap == nullptr)
      return -1;
    myOrvoMap->lock();
    const std::vector<OvPose> *points = myOrvoMap->getPoints("");
    const int count = points != nullptr ? static_cast<int>(points->size()) : 0;
    myOrvoMap->unlock();
    return count;
  }

  bool isSuccess = true;
  QString failureText;
  std::vector<ProcessedMap> processedMaps; // GUI thread
};

/// What a producer announced, in order, on the GUI thread.
struct ProducerRecord
{
  explicit ProducerRecord(OvQClientMapProducer *producer)
  {
    // The receivers live on the GUI thread: a signal from the loop thread is
    // queued to it.
    QObject::connect(producer, &OvQClientMapProducer::statusMessageChanged, producer,
                     [this](const QString &text) { statusMessages << text; });
    QObject::connect(producer, &OvQClientMapProducer::downloadingMapData, producer,
                     [this](int robotId) { downloading.push_back(robotId); });
    QObject::connect(producer, &OvQClientMapProducer::downloadMapDataComplete, producer,
                     [this](int robotId) { complete.push_back(robotId); });
  }
  QStringList statusMessages;
  std::vector<int> downloading;
  std::vector<int> complete;
};

/// The download history of a robot, as its download status data announces
/// it: the text (without its time) and the kind.
struct DownloadHistory
{
  explicit DownloadHistory(OvQRobotToolkit *toolkit)
  {
    OvQDownloadStatusData *status = toolkit->getDownloadStatusData();
    QObject::connect(status, &OvQDownloadStatusData::downloadInfoAdded, status,
                     [this](const QString &timedInfo, int addType) {
                       entries << timedInfo.section(QStringLiteral(" - "), 1) + QStringLiteral(" (%1)").arg(addType);
                     });
  }
  QStringList entries;
};

/// A robot reached through a central server (the robot centralRobotId) that
/// pushes its map to it when the robot's server offers "centralServerPushMap".
class CentralServerSubRobot : public TestNetworkedRobot
{
public:
  CentralServerSubRobot(int robotId, int centralRobotId)
    : TestNetworkedRobot(robotId), myCentralRobotId(centralRobotId)
  {
  }
  bool isSubRobot() const override { return true; }
  int centralServerRobotId() const override { return myCentralRobotId; }

private:
  int myCentralRobotId;
};

/// A second robot with its own scripted server and connection.
struct SecondRobot
{
  static constexpr int ROBOT_ID = 58;

  /// An ordinary robot, or one behind the central server of that id.
  explicit SecondRobot(int centralRobotId = 0)
    : robot(centralRobotId != 0 ? std::make_unique<CentralServerSubRobot>(ROBOT_ID, centralRobotId)
                                : std::make_unique<TestNetworkedRobot>(ROBOT_ID))
  {
  }
  ~SecondRobot()
  {
    clientRun.stop();
    server.stop();
  }
  bool connect() { return server.start() && clientRun.start(server.port()); }

  ScriptedRobotServer server;
  OvClientBase client;
  LoopbackClientRun clientRun{client};
  std::unique_ptr<TestNetworkedRobot> robot;
};

class ClientMapProducerTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    // A robot that leaves its map takes the map data with it when no other
    // robot is on it, so that an updated map is downloaded again.
    myWasDeleteOrphan = OvQEnv::getIt()->isDeleteOrphanMapData();
    OvQEnv::getIt()->setDeleteOrphanMapData(true);
  }

  void TearDown() override
  {
    releaseProducer(producer);
    releaseProducer(secondProducer);
    OvQEnv *env = OvQEnv::getIt();
    env->clearRobotMap(ROBOT_ID);
    env->clearRobotMap(SecondRobot::ROBOT_ID);
    for (const char *name : {MAP_NAME, "../../escape.map"})
      env->deleteMapData(OvQMapId(QString::fromLatin1(name)));
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    env->setDeleteOrphanMapData(myWasDeleteOrphan);
    second.reset();
    ProducerTest::TearDown();
  }

  static void releaseProducer(std::unique_ptr<RecordingMapProducer> &held)
  {
    if (!held)
      return;
    held->stopProduction();
    held.reset();
  }

  /// The server names the map and answers the request with the packets.
  void serveMap(const std::string &request, const std::vector<WireWriter> &packets)
  {
    offer("getMapName");
    offer(request);
    offer("mapUpdated");
    server.replyTo("getMapName", WireWriter().str(MAP_NAME));
    server.replyTo(request, packets);
  }

  /// Makes the producer of ROBOT_ID on the fixture's connection and starts
  /// it; its announcements and download history are recorded.
  void startProducer()
  {
    producer = std::make_unique<RecordingMapProducer>(ROBOT_ID, &client, false);
    record = std::make_unique<ProducerRecord>(producer.get());
    history = std::make_unique<DownloadHistory>(robot.get());
    producer->startProduction();
  }

  bool waitProcessed(size_t count, RecordingMapProducer *which = nullptr)
  {
    RecordingMapProducer *target = which != nullptr ? which : producer.get();
    return waitGui([&] { return target->processedMaps.size() >= count; }, 10000);
  }

  OvQMapData *mapDataOf(int robotId) { return OvQEnv::getIt()->getMapData(robotId); }

  /// Runs the GUI thread's events for a while: for what must NOT follow.
  static void settleGui(int msecs) { processEventsUntil([] { return false; }, msecs); }

  std::unique_ptr<RecordingMapProducer> producer;
  std::unique_ptr<ProducerRecord> record;
  std::unique_ptr<DownloadHistory> history;
  std::unique_ptr<SecondRobot> second;
  std::unique_ptr<RecordingMapProducer> secondProducer;

private:
  bool myWasDeleteOrphan = false;
};

// --- The four forms ---

struct DownloadCase
{
  const char *label;
  std::vector<std::string> offered; // besides getMapName and mapUpdated
  std::string expectedRequest;
  std::string mapText;
  std::vector<WireWriter> packets;
};

std::vector<DownloadCase> downloadCases()
{
  return {
      {"text", {"getMap"}, "getMap", twoScanMap(), ScriptedRobotServer::mapTextPackets(twoScanMap())},
      {"binary", {"getMapBinary", "getMap"}, "getMapBinary", singleScanMap(),
       ScriptedRobotServer::mapBinaryPackets(singleScanMap(), 2)},
      {"multiScan", {"getMapMultiScans", "getMapBinary", "getMap"}, "getMapMultiScans", twoScanMap(),
       ScriptedRobotServer::mapMultiScanPackets(twoScanMap(), 1)},
      {"maxCategory", {"getMapWithMaxCategory", "getMapMultiScans", "getMapBinary", "getMap"},
       "getMapWithMaxCategory", twoScanMap(), ScriptedRobotServer::mapMultiScanPackets(twoScanMap(), 2)},
  };
}

class ClientMapProducerFormTest : public ClientMapProducerTest,
                                  public ::testing::WithParamInterface<DownloadCase>
{
};

TEST_P(ClientMapProducerFormTest, DownloadsTheWholeMapWithTheRichestRequestAndHandsItToProcessing)
{
  const DownloadCase &testCase = GetParam();
  {
    for (const std::string &name : testCase.offered)
      offer(name);
    serveMap(testCase.expectedRequest, testCase.packets);
    ASSERT_NO_FATAL_FAILURE(connect());
    startProducer();
    ASSERT_TRUE(waitProcessed(1));
    ASSERT_TRUE(waitGui([&] { return record->statusMessages.size() >= 2; }));

    // Only the richest request the server offers is asked, once.
    for (const std::string &name : testCase.offered)
      EXPECT_EQ(server.onceCount(name), name == testCase.expectedRequest ? 1u : 0u) << name;
    if (testCase.expectedRequest == "getMapWithMaxCategory")
    {
      const std::vector<RobotRequest> requests = server.requestsFor("getMapWithMaxCategory");
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(WireReader(requests[0].data).str(), "2D-Map-Ex2");
    }
    EXPECT_EQ(server.repeatingIntervals("mapUpdated"), std::vector<int>{-1});

    // The map as the file describes it, every scan's sections complete.
    OvMapSimple reference;
    {
      TempDir dir("client-map");
      ASSERT_TRUE(reference.readFile(dir.write("reference.map", testCase.mapText).c_str()));
    }
    const ProcessedMap &processed = producer->processedMaps.at(0);
    std::vector<std::string> referenceScans;
    for (const std::string &scanType : reference.getScanTypes())
    {
      referenceScans.push_back(scanType);
      const int points = static_cast<int>(reference.getPoints(scanType.c_str())->size());
      const int lines = static_cast<int>(reference.getLines(scanType.c_str())->size());
      EXPECT_EQ(processed.points.at(scanType), points) << scanType;
      EXPECT_EQ(processed.lines.at(scanType), lines) << scanType;
      EXPECT_GT(points, 0) << scanType;
      EXPECT_GT(lines, 0) << scanType;
    }
    EXPECT_EQ(processed.scanTypes, referenceScans);
    EXPECT_EQ(processed.objectCount, reference.getMapObjects()->size());
    EXPECT_EQ(processed.fileName, MAP_NAME);

    EXPECT_EQ(record->statusMessages,
              (QStringList{QStringLiteral("Downloading map..."), QStringLiteral("Map download complete")}));
    EXPECT_EQ(record->downloading, std::vector<int>{ROBOT_ID});
    EXPECT_EQ(record->complete, std::vector<int>{ROBOT_ID});
    ASSERT_NE(mapDataOf(ROBOT_ID), nullptr);
    EXPECT_EQ(mapDataOf(ROBOT_ID)->mapId().text(), QString::fromLatin1(MAP_NAME));
    EXPECT_EQ(producer->getMapData(), mapDataOf(ROBOT_ID));
    // Nothing more is asked for.
    settleGui(100);
    EXPECT_EQ(producer->processedMaps.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ClientMapProducerFormTest, ::testing::ValuesIn(downloadCases()),
                         [](const ::testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.label); });

TEST_F(ClientMapProducerTest, PacketsBeforeStartAreDroppedAndLateBinaryPacketsSilently)
{
  offer("getMapBinary");
  offer("marker");
  serveMap("getMapBinary", ScriptedRobotServer::mapBinaryPackets(singleScanMap()));
  ASSERT_NO_FATAL_FAILURE(connect());
  producer = std::make_unique<RecordingMapProducer>(ROBOT_ID, &client, false);
  {
    LogCapture log(OvLog::Terse);
    OvNetPacket early;
    early.strToBuf("2D-Map");
    early.finalizePacket();
    producer->handleMapNamePacket(&early);
    producer->handleMapDataPacket(&early);
    producer->handleMapDataMultiScansPacket(&early);
    EXPECT_TRUE(log.contains("OvQClientMapProducer::handleMapNamePacket called before initialized"));
    EXPECT_TRUE(log.contains("OvQClientMapProducer::handleMapDataPacket called before initialized"));
    EXPECT_TRUE(log.contains("OvQClientMapProducer::handleMapDataMultiScansPacket called before initialized"));
  }
  record = std::make_unique<ProducerRecord>(producer.get());
  producer->startProduction();
  ASSERT_TRUE(waitProcessed(1));

  // The end of the map was seen: one more points block is dropped unlogged.
  ASSERT_EQ(producer->loadedPoints(), 3);
  LogCapture log(OvLog::Verbose);
  QtMessageCapture messages;
  server.send("getMapBinary", WireWriter().i32(1).i32(5).i32(5));
  ASSERT_TRUE(flushToClient("marker"));
  settleGui(50);
  EXPECT_EQ(log.count("handleMapData"), 0u) << log.text();
  EXPECT_EQ(messages.count(QStringLiteral("handleMapData")), 0);
  EXPECT_EQ(producer->loadedPoints(), 3);
  EXPECT_EQ(producer->processedMaps.size(), 1u);
}

// --- Map updates ---

TEST_F(ClientMapProducerTest, MapUpdatedDuringDownloadStartsExactlyOneMoreDownload)
{
  offer("getMapName");
  offer("getMapMultiScans");
  offer("mapUpdated");
  server.replyTo("getMapName", WireWriter().str(MAP_NAME));
  const std::vector<WireWriter> packets = ScriptedRobotServer::mapMultiScanPackets(twoScanMap());
  std::atomic<int> downloads{0};
  server.replyWith("getMapMultiScans", [&](ScriptedRobotServer &robotServer, const RobotRequest &) {
    // Two notices arrive in the middle of the first download.
    const bool isFirst = downloads++ == 0;
    for (size_t index = 0; index < packets.size(); ++index)
    {
      if (isFirst && index == 3)
      {
        robotServer.send("mapUpdated");
        robotServer.send("mapUpdated");
      }
      robotServer.send("getMapMultiScans", packets[index]);
    }
  });
  ASSERT_NO_FATAL_FAILURE(connect());
  startProducer();

  ASSERT_TRUE(waitProcessed(2));
  ASSERT_TRUE(waitGui([&] { return history->entries.size() >= 2; }));
  settleGui(300);
  EXPECT_EQ(server.onceCount("getMapName"), 2u);
  EXPECT_EQ(server.onceCount("getMapMultiScans"), 2u);
  EXPECT_EQ(producer->processedMaps.size(), 2u);
  // Both downloads read the whole map: the second is no continuation of
  // the first.
  for (const ProcessedMap &processed : producer->processedMaps)
  {
    EXPECT_EQ(processed.points.at("SickLaser"), 3);
    EXPECT_EQ(processed.points.at("Sonar"), 2);
  }
  EXPECT_EQ(history->entries, (QStringList{QStringLiteral("Map updated (0)"),
                                           QStringLiteral("Map download complete (2)")}));
  EXPECT_EQ(record->complete, (std::vector<int>{ROBOT_ID, ROBOT_ID}));
  ASSERT_NE(mapDataOf(ROBOT_ID), nullptr);
  EXPECT_EQ(producer->getMapData(), mapDataOf(ROBOT_ID));

  // A notice once all is done starts one more download.
  server.send("mapUpdated");
  ASSERT_TRUE(waitProcessed(3));
  settleGui(200);
  EXPECT_EQ(server.onceCount("getMapMultiScans"), 3u);
  EXPECT_EQ(producer->processedMaps.size(), 3u);
}

TEST_F(ClientMapProducerTest, SecondRobotOnTheSameMapBindsToItWithoutDownloading)
{
  serveMap("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_NO_FATAL_FAILURE(connect());
  startProducer();
  ASSERT_TRUE(waitProcessed(1));
  OvQMapData *mapData = mapDataOf(ROBOT_ID);
  ASSERT_NE(mapData, nullptr);

  second = std::make_unique<SecondRobot>();
  for (const char *name : {"getMapName", "getMapMultiScans", "mapUpdated"})
    second->server.offer(name);
  second->server.replyTo("getMapName", WireWriter().str(MAP_NAME));
  second->server.replyTo("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_TRUE(second->connect());
  secondProducer = std::make_unique<RecordingMapProducer>(SecondRobot::ROBOT_ID, &second->client, false);
  ProducerRecord secondRecord(secondProducer.get());
  DownloadHistory secondHistory(second->robot.get());
  secondProducer->startProduction();

  ASSERT_TRUE(waitGui([&] { return mapDataOf(SecondRobot::ROBOT_ID) != nullptr; }));
  EXPECT_EQ(mapDataOf(SecondRobot::ROBOT_ID), mapData);
  EXPECT_EQ(secondProducer->getMapData(), mapData);
  EXPECT_TRUE(mapData->robotIds().contains(SecondRobot::ROBOT_ID));
  settleGui(200);
  EXPECT_EQ(second->server.onceCount("getMapMultiScans"), 0u);
  EXPECT_TRUE(secondProducer->processedMaps.empty());
  EXPECT_TRUE(secondRecord.downloading.empty());
  EXPECT_TRUE(secondHistory.entries.isEmpty()) << secondHistory.entries.join(QStringLiteral("; ")).toStdString();

  // An update of the second robot binds it again at once, and its counted
  // completion is given then.
  second->server.send("mapUpdated");
  ASSERT_TRUE(waitGui([&] { return secondHistory.entries.size() >= 2; }));
  EXPECT_EQ(secondHistory.entries, (QStringList{QStringLiteral("Map updated (0)"),
                                                QStringLiteral("Map download complete (2)")}));
  EXPECT_EQ(second->server.onceCount("getMapName"), 2u);
  EXPECT_EQ(second->server.onceCount("getMapMultiScans"), 0u);
  EXPECT_EQ(mapDataOf(SecondRobot::ROBOT_ID), mapData);
  EXPECT_EQ(mapDataOf(ROBOT_ID), mapData);
  EXPECT_TRUE(secondProducer->processedMaps.empty());
}

// --- Hostile packets ---

struct HostileCase
{
  const char *label;
  const char *request;
  /// Packets put in place of the first points block of the single-scan map.
  std::vector<WireWriter> pointPackets;
  int expectedPoints;
  const char *expectedLog;
};

std::vector<std::string> listDir(const std::string &path)
{
  std::vector<std::string> names;
  if (DIR *dir = opendir(path.c_str()))
  {
    while (const dirent *entry = readdir(dir))
    {
      const std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// A string that never ends: its terminating zero is missing.
WireWriter unterminatedText()
{
  const char text[] = {'L', 'I', 'N', 'E'};
  return WireWriter().raw(text, sizeof(text));
}

std::vector<HostileCase> hostileCases()
{
  return {
      {"hugePointCount", "getMapMultiScans", {WireWriter().i32(INT_MAX).i32(1).i32(2).i32(3).i32(4)}, 2,
       "point count 2147483647 exceeds the 2 points in the packet"},
      {"countWithoutItsPoints", "getMapBinary", {WireWriter().i32(1000000).i32(7)}, 0,
       "point count 1000000 exceeds the 0 points in the packet"},
      {"cutCount", "getMapMultiScans", {WireWriter().i16(3)}, 0, "map packet ends before its point count"},
      {"cutCountBinary", "getMapBinary", {WireWriter().u8(9), WireWriter().i32(1).i32(8).i32(9)}, 1,
       "map packet ends before its point count"},
  };
}

class ClientMapProducerHostileTest : public ClientMapProducerTest,
                                     public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(ClientMapProducerHostileTest, PointCountsAreBoundedByThePacketAndReadingStopsAtAFailedRead)
{
  const HostileCase &testCase = GetParam();
  {
    const bool isBinary = std::string(testCase.request) == "getMapBinary";
    // The map without points: its points section is the hostile packets,
    // then its end.
    std::vector<WireWriter> packets;
    for (const WireWriter &packet : isBinary ? ScriptedRobotServer::mapBinaryPackets(singleScanMap())
                                             : ScriptedRobotServer::mapMultiScanPackets(singleScanMap()))
    {
      packets.push_back(packet);
      if (packet.data() == WireWriter().str("DATA").data())
        break;
    }
    for (const WireWriter &packet : testCase.pointPackets)
      packets.push_back(packet);
    packets.push_back(WireWriter().i32(0));
    if (!isBinary)
      packets.push_back(WireWriter());

    offer(testCase.request);
    serveMap(testCase.request, packets);
    LogCapture log(OvLog::Normal);
    ASSERT_NO_FATAL_FAILURE(connect());
    startProducer();
    ASSERT_TRUE(waitProcessed(1));
    const ProcessedMap &processed = producer->processedMaps.at(0);
    EXPECT_EQ(processed.points.at(processed.scanTypes.at(0)), testCase.expectedPoints);
    EXPECT_EQ(processed.lines.at(processed.scanTypes.at(0)), 2);
    EXPECT_TRUE(log.contains(testCase.expectedLog)) << log.text();
    EXPECT_EQ(record->statusMessages.back(), QStringLiteral("Map download complete"));
  }
}

INSTANTIATE_TEST_SUITE_P(Packets, ClientMapProducerHostileTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.label); });

TEST_F(ClientMapProducerTest, HostileLineCountsAndTextsAreBoundedToo)
{
  // A lines block that claims more segments than it holds, and a header
  // line without its end: the map still completes with what was there.
  std::vector<WireWriter> packets = {
      WireWriter().str("2D-Map"),
      unterminatedText(),
      WireWriter().str("LINES"),
      WireWriter().i32(0x40000000).i32(1).i32(2).i32(3).i32(4).i32(5),
      WireWriter().i32(0),
      WireWriter().str("DATA"),
      WireWriter().i32(2).i32(1).i32(2).i32(3).i32(4),
      WireWriter().i32(0),
      WireWriter(),
  };
  serveMap("getMapMultiScans", packets);
  LogCapture log(OvLog::Normal);
  ASSERT_NO_FATAL_FAILURE(connect());
  startProducer();
  ASSERT_TRUE(waitProcessed(1));
  const ProcessedMap &processed = producer->processedMaps.at(0);
  EXPECT_EQ(processed.lines.at(processed.scanTypes.at(0)), 1);
  EXPECT_EQ(processed.points.at(processed.scanTypes.at(0)), 2);
  EXPECT_TRUE(log.contains("line count 1073741824 exceeds the 1 lines in the packet")) << log.text();
  EXPECT_TRUE(log.contains("invalid text line in map packet")) << log.text();
}

// --- Failed processing ---

TEST_F(ClientMapProducerTest, FailedProcessingIsReportedAsAFailureNeverAsComplete)
{
  serveMap("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_NO_FATAL_FAILURE(connect());
  startProducer();
  producer->isSuccess = false;
  producer->failureText = QStringLiteral("MapInfo lines failed");
  ASSERT_TRUE(waitProcessed(1));
  ASSERT_TRUE(waitGui([&] { return record->statusMessages.size() >= 2 && !history->entries.isEmpty(); }));
  EXPECT_EQ(record->statusMessages, (QStringList{QStringLiteral("Downloading map..."),
                                                 QStringLiteral("Map download failed: MapInfo lines failed")}));
  EXPECT_TRUE(record->complete.empty());
  EXPECT_EQ(history->entries, QStringList{QStringLiteral("Map download failed (3)")});

  // A failed update closes the download it opened, as a failure.
  server.send("mapUpdated");
  ASSERT_TRUE(waitProcessed(2));
  ASSERT_TRUE(waitGui([&] { return history->entries.size() >= 3; }));
  EXPECT_EQ(history->entries, (QStringList{QStringLiteral("Map download failed (3)"), QStringLiteral("Map updated (0)"),
                                           QStringLiteral("Map download failed (2)")}));
  EXPECT_FALSE(record->statusMessages.contains(QStringLiteral("Map download complete")));
  EXPECT_TRUE(record->complete.empty());
  EXPECT_FALSE(robot->getDownloadStatusData()->isDownloading());
}

TEST_F(ClientMapProducerTest, RobotBehindAPushingCentralServerWaitsForTheCentralMapAndNeverDownloads)
{
  serveMap("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_NO_FATAL_FAILURE(connect());

  second = std::make_unique<SecondRobot>(ROBOT_ID);
  for (const char *name : {"getMapName", "getMapMultiScans", "mapUpdated", "centralServerPushMap"})
    second->server.offer(name);
  second->server.replyTo("getMapName", WireWriter().str("old.map"));
  second->server.replyTo("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_TRUE(second->connect());
  secondProducer = std::make_unique<RecordingMapProducer>(SecondRobot::ROBOT_ID, &second->client, false);
  DownloadHistory secondHistory(second->robot.get());
  QtMessageCapture messages;
  secondProducer->startProduction();

  // Its own name is not the central server's map (which has none yet).
  ASSERT_TRUE(waitGui([&] { return messages.contains(QStringLiteral("Robot has wrong map")); }));
  // The central server hands on its map's name before it has the map data:
  // the robot polls until the map data is made.
  secondProducer->updateMapName(QString::fromLatin1(MAP_NAME));
  secondProducer->updateMapName(QString::fromLatin1(MAP_NAME));
  ASSERT_TRUE(waitGui([&] {
    return messages.contains(QStringLiteral("CREATE_MAP_SIGNAL_ID retry is already pending"));
  }));
  settleGui(120);
  EXPECT_EQ(mapDataOf(SecondRobot::ROBOT_ID), nullptr);

  startProducer();
  ASSERT_TRUE(waitProcessed(1));
  ASSERT_TRUE(waitGui([&] { return mapDataOf(SecondRobot::ROBOT_ID) != nullptr; }));
  EXPECT_EQ(mapDataOf(SecondRobot::ROBOT_ID), mapDataOf(ROBOT_ID));

  // Its server's notices are the central server's business.
  messages.clear();
  second->server.send("mapUpdated");
  ASSERT_TRUE(waitGui([&] {
    return messages.contains(QStringLiteral("ignoring mapUpdate, since central server controls map"));
  }));
  // The central server's update: the robot forgets its map without asking
  // its server, then binds to the map the central server names.
  secondProducer->updateMap();
  ASSERT_TRUE(waitGui([&] { return mapDataOf(SecondRobot::ROBOT_ID) == nullptr; }));
  secondProducer->updateMapName(QString::fromLatin1(MAP_NAME));
  ASSERT_TRUE(waitGui([&] { return !secondHistory.entries.isEmpty(); }));
  EXPECT_EQ(mapDataOf(SecondRobot::ROBOT_ID), mapDataOf(ROBOT_ID));
  EXPECT_EQ(secondHistory.entries, QStringList{QStringLiteral("Map download complete (2)")});

  settleGui(100);
  EXPECT_EQ(second->server.onceCount("getMapName"), 1u);
  EXPECT_EQ(second->server.onceCount("getMapMultiScans"), 0u);
  EXPECT_TRUE(secondProducer->processedMaps.empty());
}

// --- The server's map name ---

TEST_F(ClientMapProducerTest, ServerMapNameStaysAnIdentifierAndNeverBecomesALocalPath)
{
  // Run in a folder of our own, two levels down, so that a name climbing out
  // of it would land in the temporary folder.
  TempDir dir("client-map-name");
  ASSERT_TRUE(dir.ok());
  const std::string inner = dir.file("a/b");
  ASSERT_EQ(mkdir(dir.file("a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(inner.c_str()), 0);

  offer("getMapName");
  offer("getMapMultiScans");
  offer("mapUpdated");
  server.replyTo("getMapName", WireWriter().str("../../escape.map"));
  server.replyTo("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_NO_FATAL_FAILURE(connect());
  startProducer();
  const bool isProcessed = waitProcessed(1);
  EXPECT_EQ(chdir(previous), 0);
  ASSERT_TRUE(isProcessed);

  // The name identifies the map as the server gave it.
  ASSERT_NE(mapDataOf(ROBOT_ID), nullptr);
  EXPECT_EQ(mapDataOf(ROBOT_ID)->mapId().text(), QStringLiteral("../../escape.map"));
  EXPECT_EQ(producer->mapFileName(), "../../escape.map");
  // Nothing was made anywhere under the folder.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"a"});
  EXPECT_EQ(listDir(dir.file("a")), std::vector<std::string>{"b"});
  EXPECT_TRUE(listDir(inner).empty());
}

// --- The robot toolkit ---

class ClientMapProducerToolkitTest : public RobotToolkitTest
{
protected:
  void TearDown() override
  {
    RobotToolkitTest::TearDown();
    // The map data the robot made goes with the test.
    OvQEnv::getIt()->clearRobotMap(ROBOT_ID);
    OvQEnv::getIt()->deleteMapData(OvQMapId(QString::fromLatin1(MAP_NAME)));
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Serves the sample map with line put in before the first line that
  /// begins with anchor, in the multi-scan form, and makes the toolkit.
  void serveSampleMapWith(const char *anchor, const std::string &line)
  {
    std::string mapText = sampleMapText();
    const std::string::size_type at = mapText.find(anchor);
    ASSERT_NE(at, std::string::npos);
    mapText.insert(at, line);
    server.offer("getMapName");
    server.offer("getMapMultiScans");
    server.offer("mapUpdated");
    server.replyTo("getMapName", WireWriter().str(MAP_NAME));
    server.replyTo("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(mapText));
    ASSERT_NE(makeToolkit(), nullptr);
  }
};

TEST_F(ClientMapProducerToolkitTest, ToolkitMakesTheProducerOnceAndRelaysItsReports)
{
  server.offer("getMapName");
  server.offer("getMapMultiScans");
  server.offer("mapUpdated");
  server.replyTo("getMapName", WireWriter().str(MAP_NAME));
  server.replyTo("getMapMultiScans", ScriptedRobotServer::mapMultiScanPackets(twoScanMap()));
  ASSERT_NE(makeToolkit(), nullptr);
  std::vector<int> downloading;
  QObject::connect(toolkit, &OvQRobotToolkit::downloadingMapData, toolkit,
                   [&](int robotId) { downloading.push_back(robotId); });
  ASSERT_TRUE(connectOnly());

  // The toolkit asks for its map as it starts, which makes the producer.
  ASSERT_TRUE(waitGui([&] { return server.onceCount("getMapMultiScans") == 1; }));
  OvQClientMapProducer *mapProducer = qobject_cast<OvQClientMapProducer *>(toolkit->findMapProducer());
  ASSERT_NE(mapProducer, nullptr);
  EXPECT_EQ(toolkit->getMapProducer(), mapProducer);
  EXPECT_EQ(mapProducer->robotId(), ROBOT_ID);
  ASSERT_TRUE(waitGui([&] { return statusMessages.contains(QStringLiteral("Downloading map...")); }));
  ASSERT_TRUE(waitGui([&] { return !downloading.empty(); }));
  EXPECT_EQ(downloading, std::vector<int>{ROBOT_ID});
  EXPECT_EQ(server.onceCount("getMapName"), 1u);
  EXPECT_EQ(server.repeatingIntervals("mapUpdated"), std::vector<int>{-1});
  ASSERT_NE(OvQEnv::getIt()->getMapData(ROBOT_ID), nullptr);
  EXPECT_EQ(OvQEnv::getIt()->getMapData(ROBOT_ID)->mapId().text(), QString::fromLatin1(MAP_NAME));
}

TEST_F(ClientMapProducerToolkitTest, DownloadedMapIsProcessedIntoTheRobotsMapDataAndEndsTheStartUp)
{
  server.offer("getMapName");
  server.offer("getMapWithMaxCategory");
  server.offer("mapUpdated");
  server.replyTo("getMapName", WireWriter().str(MAP_NAME));
  server.replyTo("getMapWithMaxCategory", ScriptedRobotServer::mapMultiScanPackets(sampleMapText(), 2));
  ASSERT_NE(makeToolkit(), nullptr);
  std::vector<int> complete;
  QObject::connect(toolkit, &OvQRobotToolkit::downloadMapDataComplete, toolkit,
                   [&](int robotId) { complete.push_back(robotId); });

  // The toolkit's start-up waits for the map data, which the processing
  // marks initialized.
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(waitGui([&] { return statusMessages.contains(QStringLiteral("Map download complete")); }));
  EXPECT_EQ(statusMessages.indexOf(QStringLiteral("Downloading map...")) <
                statusMessages.indexOf(QStringLiteral("Map download complete")),
            true);
  EXPECT_EQ(complete, std::vector<int>{ROBOT_ID});

  OvQMapData *mapData = toolkit->getMapData();
  ASSERT_NE(mapData, nullptr);
  EXPECT_TRUE(mapData->isInitialized());
  EXPECT_EQ(mapData->mapId().text(), QString::fromLatin1(MAP_NAME));
  EXPECT_EQ(mapData->pointCount("SickLaser"), 3);
  EXPECT_EQ(mapData->pointCount("Sonar"), 2);
  EXPECT_NE(mapData->findObject(QStringLiteral("Goal1"), true), nullptr);
  EXPECT_NE(mapData->findObject(QStringLiteral("Dock1"), true), nullptr);
}

TEST_F(ClientMapProducerToolkitTest, MapThatFailsToProcessReachesTheOperatorAsAFailure)
{
  // A TaskInfo line of a kind no parser reads fails its section.
  ASSERT_NO_FATAL_FAILURE(serveSampleMapWith("TaskInfo: TaskDesc", "TaskInfo: NoSuchKind \"Name=x\"\n"));
  std::vector<int> complete;
  QObject::connect(toolkit, &OvQRobotToolkit::downloadMapDataComplete, toolkit,
                   [&](int robotId) { complete.push_back(robotId); });

  // The map data that was read is there and the start-up ends; the failure
  // is said as one.
  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(waitGui([&] {
    return !statusMessages.filter(QStringLiteral("Map download failed: ")).isEmpty();
  }));
  EXPECT_FALSE(statusMessages.contains(QStringLiteral("Map download complete")));
  EXPECT_TRUE(complete.empty());
  ASSERT_NE(toolkit->getMapData(), nullptr);
}

TEST_F(ClientMapProducerToolkitTest, DownloadedObjectBeyondTheRangeOfMapCoordinatesIsRefused)
{
  // The map library takes the coordinate as it comes; the processing of the
  // downloaded map refuses the object, and the download is a failed one.
  ASSERT_NO_FATAL_FAILURE(
      serveSampleMapWith("Vivaz: Dock ", "Vivaz: Goal 3000000000 0 0.000000 \"\" ICON \"Far\"\n"));

  ASSERT_TRUE(connectAndWait());
  ASSERT_TRUE(waitGui([&] {
    return !statusMessages.filter(QStringLiteral("Map download failed: ")).isEmpty();
  }));
  EXPECT_FALSE(statusMessages.contains(QStringLiteral("Map download complete")));
  OvQMapData *mapData = toolkit->getMapData();
  ASSERT_NE(mapData, nullptr);
  EXPECT_EQ(mapData->findObject(QStringLiteral("Far"), true), nullptr);
  EXPECT_EQ(mapData->findObject(QStringLiteral("Far"), false), nullptr);
  EXPECT_NE(mapData->findObject(QStringLiteral("Goal1"), true), nullptr);
  EXPECT_NE(mapData->findObject(QStringLiteral("Dock1"), true), nullptr);
}

} // namespace
