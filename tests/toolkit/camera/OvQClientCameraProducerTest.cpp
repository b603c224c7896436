/*
 * Runs a camera producer against a scripted server and checks which requests it sends, how it
 * decodes the replies and when the camera data counts as ready. The commands, the offered requests
 * and the interval setting are put in place first. Then the client connects, the producer is
 * built, and handing it the camera data sets the requests going. Replies reach the data
 * asynchronously, so a check for a change waits for it, while a check that nothing happened first
 * flushes the marker request through.
 */
#include "OvQClientCameraProducer.h"

#include "OvNetPacket.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQClientRobotProducer.h"
#include "OvQRobotData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// The producer with its packet handlers in reach of the test.
class ExposedCameraProducer : public OvQClientCameraProducer
{
public:
  using OvQClientCameraProducer::OvQClientCameraProducer;
  using OvQClientCameraProducer::handleDataPacket;
};

// Holds one camera, its producer and its data for the tests that need a single set. Tests that
// build further producers as locals stop those themselves, because the teardown knows only the
// member.
class OvQClientCameraProducerTest : public ProducerTest
{
protected:
  // Also the prefix of the interval setting: the producer of camera "front" takes its interval
  // from "front_CameraData".
  static constexpr const char *CAMERA = "front";
  // A request with no part in the camera protocol, offered so that the tests can flush traffic in
  // either direction.
  static constexpr const char *MARKER = "marker";

  // The camera starts without commands. Each test adds the ones it needs before connecting, so the
  // set of commands decides what the producer asks for.
  OvQClientCameraProducerTest()
  {
    cameras.addCamera(QString::fromLatin1(CAMERA), QStringLiteral("VCC4"), QString(), QString());
    offer(MARKER);
  }

  void TearDown() override
  {
    // The producer is null in tests that build their own, or where connecting failed. It is
    // stopped while the data and the client still exist. A test may already have stopped it, so a
    // second stop has to be harmless.
    if (producer != nullptr)
      producer->stopProduction();
    ProducerTest::TearDown();
  }

  /// Gives the camera a command served by the request; the server lists
  /// the request unless told otherwise.
  void addCommand(const char *command, const std::string &requestName, bool isOffered = true)
  {
    // The 100 does not set the pace of the position request: with the setting at 300 the tests
    // expect 300 to reach the server.
    cameras.addCommand(QString::fromLatin1(CAMERA), QString::fromLatin1(command),
                       QString::fromStdString(requestName), 100);
    // Without the offer the camera still names the command, but the server does not list its
    // request. That is the case of a camera whose configuration promises more than the server
    // gives.
    if (isOffered)
      offer(requestName);
  }

  /// Connects, makes the producer and hands it the camera data.
  void start()
  {
    // A fatal assertion leaves only the function it stands in, so callers wrap start() in
    // ASSERT_NO_FATAL_FAILURE to stop as well. Commands, offers and settings must be in place
    // before this call.
    ASSERT_NO_FATAL_FAILURE(connect());
    producer = std::make_unique<ExposedCameraProducer>(QString::fromLatin1(CAMERA), &cameras, &client);
    // Producer and data point at each other: the data is built with the producer, then handed back
    // to it. The requests start with that last step, not with construction.
    data = std::make_unique<OvQCameraData>(ROBOT_ID, QString::fromLatin1(CAMERA), producer.get());
    producer->setCameraData(data.get());
  }

  // Members are destroyed in reverse order, so the data goes first, then the producer, then the
  // collection the producer was given a pointer to.
  OvQCameraCollectionData cameras{ROBOT_ID, nullptr};
  std::unique_ptr<ExposedCameraProducer> producer;
  std::unique_ptr<OvQCameraData> data;
};

TEST_F(OvQClientCameraProducerTest, PositionsComeInHundredthsOrWholeUnitsByTheirRequest)
{
  struct Case
  {
    const char *command;
    double pan;
    double tilt;
    double zoom;
  };
  const std::vector<Case> cases = {
      {"getCameraData", 45.0, -12.0, 0.1},
      {"getCameraDataInt", 4500, -1200, 10},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.command);
    // A fresh collection for each round holds just one of the two commands, so each must be enough
    // on its own to supply the position request.
    OvQCameraCollectionData collection(ROBOT_ID, nullptr);
    collection.addCamera(QStringLiteral("cam"), QStringLiteral("VCC4"), QString(), QString());
    collection.addCommand(QStringLiteral("cam"), QString::fromLatin1(testCase.command),
                          QStringLiteral("camData"), 100);
    ExposedCameraProducer cameraProducer(QStringLiteral("cam"), &collection, &client);
    // The client is not connected yet at this point, so the request name has to come from the
    // collection alone.
    EXPECT_EQ(cameraProducer.getDataRequest(), QStringLiteral("camData"));
  }

  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraDataInt", "frontDataInt");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForRepeating("frontDataInt"));
  EXPECT_EQ(repeatingIntervals("frontDataInt"), std::vector<int>{300});

  // A position is three two-byte values: pan, tilt, zoom. Under the Int command they are taken as
  // they come, so 4500 stays 4500. No ranges or modes are configured, so this one packet completes
  // the data.
  sendToClient("frontDataInt", WireWriter().i16(4500).i16(-1200).i16(10));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  EXPECT_DOUBLE_EQ(data->getPan(), 4500);
  EXPECT_DOUBLE_EQ(data->getTilt(), -1200);
  EXPECT_DOUBLE_EQ(data->getZoom(), 10);
}

// With both commands present the plain one wins: its request is the one sent, and its values are
// hundredths, so 4500 becomes 45.0, -1200 becomes -12.0 and 10 becomes 0.1.
TEST_F(OvQClientCameraProducerTest, HundredthsAreDividedByOneHundred)
{
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraDataInt", "frontDataInt");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(producer->getDataRequest(), QStringLiteral("frontData"));
  sendToClient("frontData", WireWriter().i16(4500).i16(-1200).i16(10));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  EXPECT_DOUBLE_EQ(data->getPan(), 45.0);
  EXPECT_DOUBLE_EQ(data->getTilt(), -12.0);
  EXPECT_DOUBLE_EQ(data->getZoom(), 0.1);
  // The flush lets the client's requests arrive first; otherwise the empty list below could just
  // mean that the server had not seen them yet.
  EXPECT_TRUE(flushClient(MARKER));
  EXPECT_TRUE(repeatingIntervals("frontDataInt").empty());
}

// Sends identical packets to two cameras that differ only in their commands, so any difference in
// the result comes from the choice of command and not from the bytes.
TEST_F(OvQClientCameraProducerTest, TheSameBytesAreHundredthsUnderThePlainRequestsAndWholeUnitsUnderTheIntOnes)
{
  struct Case
  {
    const char *camera;
    const char *dataCommand;
    const char *infoCommand;
    double unit;
  };
  const std::vector<Case> cases = {
      {"plain", "getCameraData", "getCameraInfo", 0.01},
      {"whole", "getCameraDataInt", "getCameraInfoInt", 1.0},
  };
  const WireWriter position = WireWriter().i16(-2550).i16(4500).i16(10);
  // The ranges come as minimum and maximum of pan, then tilt, then zoom, followed by one byte that
  // tells whether zoom is available.
  const WireWriter ranges =
      WireWriter().i16(-17000).i16(17000).i16(-3000).i16(9000).i16(0).i16(2000).i8(1);

  // The data is declared after its producer and is therefore destroyed before it.
  struct Camera
  {
    std::unique_ptr<ExposedCameraProducer> producer;
    std::unique_ptr<OvQCameraData> data;
  };
  std::vector<Camera> started;
  // Both cameras are registered and offered before the single connect; the second loop then builds
  // the producers on the shared client.
  for (const Case &c : cases)
  {
    const QString name = QString::fromLatin1(c.camera);
    cameras.addCamera(name, QStringLiteral("VCC4"), QString(), QString());
    cameras.addCommand(name, QString::fromLatin1(c.dataCommand), name + "Data", 100);
    cameras.addCommand(name, QString::fromLatin1(c.infoCommand), name + "Info", -1);
    offer(std::string(c.camera) + "Data");
    offer(std::string(c.camera) + "Info");
    setInterval(name + "_CameraData", 300);
  }
  ASSERT_NO_FATAL_FAILURE(connect());
  for (const Case &c : cases)
  {
    const QString name = QString::fromLatin1(c.camera);
    Camera camera;
    camera.producer = std::make_unique<ExposedCameraProducer>(name, &cameras, &client);
    camera.data = std::make_unique<OvQCameraData>(ROBOT_ID, name, camera.producer.get());
    camera.producer->setCameraData(camera.data.get());
    ASSERT_TRUE(waitForSent(std::string(c.camera) + "Info"));
    sendToClient(std::string(c.camera) + "Info", ranges);
    // The position goes last because it is a position arriving after the ranges that completes the
    // data. In the other order the camera would stay uninitialized until the next position.
    sendToClient(std::string(c.camera) + "Data", position);
    // Moving the struct moves only the owning pointers. The producer and the data stay where they
    // are, so the raw pointers between them survive the vector's growth.
    started.push_back(std::move(camera));
  }
  for (size_t i = 0; i < cases.size(); ++i)
  {
    const Case &c = cases[i];
    OvQCameraData *data = started[i].data.get();
    SCOPED_TRACE(c.camera);
    ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
    EXPECT_DOUBLE_EQ(data->getPan(), -2550 * c.unit);
    EXPECT_DOUBLE_EQ(data->getTilt(), 4500 * c.unit);
    EXPECT_DOUBLE_EQ(data->getZoom(), 10 * c.unit);
    EXPECT_TRUE(data->hasCameraInfo());
    EXPECT_DOUBLE_EQ(data->getMinPan(), -17000 * c.unit);
    EXPECT_DOUBLE_EQ(data->getMaxPan(), 17000 * c.unit);
    EXPECT_DOUBLE_EQ(data->getMinTilt(), -3000 * c.unit);
    EXPECT_DOUBLE_EQ(data->getMaxTilt(), 9000 * c.unit);
    EXPECT_DOUBLE_EQ(data->getMinZoom(), 0);
    EXPECT_DOUBLE_EQ(data->getMaxZoom(), 2000 * c.unit);
    EXPECT_TRUE(data->isZoomAvailable());
  }
  // Fixed numbers back up the computed ones above: -2550 hundredths are -25.5, and -2550 whole
  // units stay -2550.
  EXPECT_DOUBLE_EQ(started[0].data->getPan(), -25.5);
  EXPECT_DOUBLE_EQ(started[1].data->getPan(), -2550);
  for (Camera &camera : started)
    camera.producer->stopProduction();
}

TEST_F(OvQClientCameraProducerTest, RangesNeverAnsweredKeepTheDataUninitializedWhilePositionsGoOn)
{
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraInfo", "frontInfo");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForSent("frontInfo"));
  for (int pan : {100, 200, 300})
  {
    sendToClient("frontData", WireWriter().i16(pan).i16(0).i16(0));
    // Each round sends a different pan, so the wait can tell the new packet from the previous one:
    // 100, 200 and 300 arrive as 1, 2 and 3. Positions are thus applied even though the data is
    // not complete.
    ASSERT_TRUE(waitGui([&] { return data->getPan() == pan / 100.0; }));
  }
  ASSERT_TRUE(flushToClient(MARKER));
  EXPECT_FALSE(data->isInitialized());
  EXPECT_FALSE(data->hasCameraInfo());
  EXPECT_TRUE(flushClient(MARKER));
  // The unanswered request is not repeated, however many positions come in meanwhile.
  EXPECT_EQ(sentUnder("frontInfo").size(), 1u);
}

TEST_F(OvQClientCameraProducerTest, EachPositionPutsTheCameraWhereTheRobotIs)
{
  // The robot's pose comes from its own data, which the robot makes on first
  // use from the connection it is lent, once it knows the server offers it.
  offer(OvQClientRobotProducer::getPacketName());
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  ASSERT_NO_FATAL_FAILURE(connect());
  // The robot's steps need the connection and must precede the camera's first position, which is
  // why start(), doing both in one go, is not used here.
  robot->lendClient(&client);
  robot->checkDataExists();
  OvQRobotData *robotData = robot->getRobotData();
  ASSERT_NE(robotData, nullptr);
  robotData->setPose(1500, -2500, 90);

  producer = std::make_unique<ExposedCameraProducer>(QString::fromLatin1(CAMERA), &cameras, &client);
  data = std::make_unique<OvQCameraData>(ROBOT_ID, QString::fromLatin1(CAMERA), producer.get());
  producer->setCameraData(data.get());
  sendToClient("frontData", WireWriter().i16(100).i16(0).i16(0));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  EXPECT_EQ(data->x(), 1500);
  EXPECT_EQ(data->y(), -2500);
  EXPECT_DOUBLE_EQ(data->th(), 90);

  // Moving the robot does not by itself have to move the camera; the pose is checked after the
  // next position. Its pan differs, 2.0 after 1.0, so that the wait cannot be satisfied by the
  // earlier packet.
  robotData->setPose(-700, 300, -45);
  sendToClient("frontData", WireWriter().i16(200).i16(0).i16(0));
  ASSERT_TRUE(waitGui([&] { return data->getPan() == 2.0; }));
  EXPECT_EQ(data->x(), -700);
  EXPECT_EQ(data->y(), 300);
  EXPECT_DOUBLE_EQ(data->th(), -45);
}

// An interval of 0 or -1 turns position requests off. Since no position will come to complete the
// data, it has to be ready as soon as the setter returns, without any packet.
TEST_F(OvQClientCameraProducerTest, WithoutAPositiveIntervalNothingIsAskedAndTheDataIsReadyAtOnce)
{
  offer("camData");
  ASSERT_NO_FATAL_FAILURE(connect());
  for (int interval : {0, -1})
  {
    SCOPED_TRACE(interval);
    OvQCameraCollectionData collection(ROBOT_ID, nullptr);
    collection.addCamera(QStringLiteral("cam"), QStringLiteral("VCC4"), QString(), QString());
    collection.addCommand(QStringLiteral("cam"), QStringLiteral("getCameraData"),
                          QStringLiteral("camData"), 100);
    setInterval(QStringLiteral("cam_CameraData"), interval);
    ExposedCameraProducer cameraProducer(QStringLiteral("cam"), &collection, &client);
    OvQCameraData cameraData(ROBOT_ID, QStringLiteral("cam"), &cameraProducer);
    cameraProducer.setCameraData(&cameraData);
    EXPECT_TRUE(cameraData.isInitialized());
    cameraProducer.stopProduction();
  }
  EXPECT_TRUE(flushClient(MARKER));
  // Checked once after both rounds, so a request from either of them would show up here.
  EXPECT_TRUE(server.packetsWithCommand(ScriptedServer::CLIENT_REQUEST).empty());
}

// Walks through the replies one at a time. Readiness is judged when a position arrives: the ranges
// alone, or the modes alone, do not complete the data, and even the last missing reply takes
// effect only with the following position.
TEST_F(OvQClientCameraProducerTest, TheDataWaitsForEveryOneTimeReplyAskedFor)
{
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraInfo", "frontInfo");
  addCommand("getCameraModeList", "frontModes");
  // Named for the camera, but not offered by the server: not awaited.
  addCommand("cameraModeUpdated", "frontMode", false);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForSent("frontInfo"));
  ASSERT_TRUE(waitForSent("frontModes"));

  sendToClient("frontData", WireWriter().i16(100).i16(200).i16(300));
  ASSERT_TRUE(waitGui([&] { return data->getPan() == 1.0; }));
  sendToClient("frontInfo",
               WireWriter().i16(-17000).i16(17000).i16(-3000).i16(9000).i16(0).i16(2000).i8(1));
  ASSERT_TRUE(waitGui([&] { return data->hasCameraInfo(); }));
  sendToClient("frontData", WireWriter().i16(150).i16(200).i16(300));
  ASSERT_TRUE(waitGui([&] { return data->getPan() == 1.5; }));
  // The ranges are in and a position has followed, but the mode list is still outstanding.
  EXPECT_FALSE(data->isInitialized());

  sendToClient("frontModes", WireWriter().u16(2).str("Position").str("LookAtPoint"));
  ASSERT_TRUE(waitGui([&] { return data->hasCameraModes(); }));
  EXPECT_FALSE(data->isInitialized());
  // This repeats the previous position, so pan cannot show its arrival; the wait is on readiness
  // itself.
  sendToClient("frontData", WireWriter().i16(150).i16(200).i16(300));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));

  EXPECT_TRUE(flushClient(MARKER));
  EXPECT_EQ(sentUnder("frontInfo").size(), 1u);
  EXPECT_EQ(sentUnder("frontModes").size(), 1u);
  // The ranges go out as a plain one-time request, unlike the mode in force, which is registered
  // as a repeating request with interval -1.
  EXPECT_TRUE(repeatingIntervals("frontInfo").empty());
}

TEST_F(OvQClientCameraProducerTest, RepliesThatComeBeforeTheSetterReturnsAreApplied)
{
  // The ranges and the modes are asked for once: dropped while the setter
  // is still sending its requests, they would never come again, and the
  // camera would never be complete.
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraInfo", "frontInfo");
  addCommand("getCameraModeList", "frontModes");
  server.replyTo("frontInfo",
                 WireWriter().i16(-17000).i16(17000).i16(-3000).i16(9000).i16(0).i16(2000).i8(1));
  server.replyTo("frontModes", WireWriter().u16(2).str("Position").str("LookAtPoint"));
  ASSERT_NO_FATAL_FAILURE(connect());

  RepliesFirstProducer<OvQClientCameraProducer> eager(QString::fromLatin1(CAMERA), &cameras, &client);
  OvQCameraData eagerData(ROBOT_ID, QString::fromLatin1(CAMERA), &eager);
  // The hook runs inside setCameraData() and lets the pending traffic settle there, so the replies
  // reach the client before the setter has returned.
  eager.repliesFirst = [this] { EXPECT_TRUE(settle(MARKER)); };
  eager.setCameraData(&eagerData);
  // The hook refers to this stage only; it is cleared so that later calls on the producer do not
  // settle again.
  eager.repliesFirst = nullptr;

  EXPECT_TRUE(waitGui([&] { return eagerData.hasCameraInfo() && eagerData.hasCameraModes(); }));
  // With both replies in, a position completes the data.
  sendToClient("frontData", WireWriter().i16(100).i16(200).i16(300));
  EXPECT_TRUE(waitGui([&] { return eagerData.isInitialized(); }));
  eager.stopProduction();
}

TEST_F(OvQClientCameraProducerTest, TheModeInForceIsAskedOnceAndOnEveryChangeWithItsPoint)
{
  // An interval of 0 silences the positions only; the mode list and the mode in force are still
  // asked for.
  setInterval(QStringLiteral("front_CameraData"), 0);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraModeList", "frontModes");
  addCommand("cameraModeUpdated", "frontMode");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForRepeating("frontMode"));
  // The interval -1 goes out in a single request, and the server then sends the mode whenever it
  // changes.
  EXPECT_EQ(repeatingIntervals("frontMode"), std::vector<int>{-1});
  EXPECT_EQ(sentUnder("frontMode").size(), 1u);

  // The list has to come before the mode, because a mode the camera does not list is refused.
  sendToClient("frontModes", WireWriter().u16(3).str("Position").str("LookAtGoal").str("LookAtPoint"));
  // The mode's name is followed by the two coordinates of its point as four-byte integers, which
  // become the parameters 100 and -50.
  sendToClient("frontMode", WireWriter().str("LookAtPoint").i32(100).i32(-50));
  ASSERT_TRUE(waitGui([&] { return data->getCameraMode() == QStringLiteral("LookAtPoint"); }));
  EXPECT_EQ(data->getCameraModeParams(), (QVariantList{QVariant(100), QVariant(-50)}));

  // This packet ends after the name. The parameters of the previous mode must not linger, so the
  // list becomes empty.
  sendToClient("frontMode", WireWriter().str("LookAtGoal"));
  ASSERT_TRUE(waitGui([&] { return data->getCameraMode() == QStringLiteral("LookAtGoal"); }));
  EXPECT_TRUE(data->getCameraModeParams().isEmpty());
}

TEST_F(OvQClientCameraProducerTest, AModeTheCameraDoesNotListIsLoggedAndLeavesTheMode)
{
  setInterval(QStringLiteral("front_CameraData"), 0);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraModeList", "frontModes");
  addCommand("cameraModeUpdated", "frontMode");
  ASSERT_NO_FATAL_FAILURE(start());
  sendToClient("frontModes", WireWriter().u16(2).str("Position").str("LookAtPoint"));
  sendToClient("frontMode", WireWriter().str("Position"));
  ASSERT_TRUE(waitGui([&] { return data->getCameraMode() == QStringLiteral("Position"); }));

  QtMessageCapture messages;
  sendToClient("frontMode", WireWriter().str("LookAtGoal"));
  // A refused mode changes nothing that could be waited for, so the marker is sent behind it to
  // show that the packet has been handled.
  ASSERT_TRUE(flushToClient(MARKER));
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQCameraData::setCameraMode() camera front mode LookAtGoal is not available")));
  EXPECT_EQ(data->getCameraMode(), QStringLiteral("Position"));
}

// The packet claims 60000 modes but carries two. Reading has to stop at the end of the packet and
// keep the names that were there.
TEST_F(OvQClientCameraProducerTest, AModeListLongerThanItsPacketEndsWithThePacket)
{
  setInterval(QStringLiteral("front_CameraData"), 0);
  addCommand("getCameraData", "frontData");
  addCommand("getCameraModeList", "frontModes");
  ASSERT_NO_FATAL_FAILURE(start());
  sendToClient("frontModes", WireWriter().u16(60000).str("Position").str("LookAtGoal"));
  ASSERT_TRUE(waitGui([&] { return data->hasCameraModes(); }));
  // Setting a mode works only if it is listed, which makes it a probe of the list: LookAtGoal, the
  // last name in the packet, is accepted, while LookAtPoint is refused and leaves the mode as it
  // was.
  data->setCameraMode(QStringLiteral("LookAtGoal"));
  EXPECT_EQ(data->getCameraMode(), QStringLiteral("LookAtGoal"));
  data->setCameraMode(QStringLiteral("LookAtPoint"));
  EXPECT_EQ(data->getCameraMode(), QStringLiteral("LookAtGoal"));
}

TEST_F(OvQClientCameraProducerTest, PausingTwiceStopsOnceAndResumingAsksAgainAtTheNewInterval)
{
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForRepeating("frontData"));
  EXPECT_TRUE(producer->isPausable());

  // Resuming a producer that is not paused must not ask again; an extra request would appear in
  // the interval lists below as a second 300.
  producer->resumeProduction();
  producer->pauseProduction();
  producer->pauseProduction();
  EXPECT_TRUE(producer->isPaused());
  setInterval(QStringLiteral("front_CameraData"), 700);
  // The setting is read again on resuming, so the new request carries 700 and not the interval in
  // use before the pause.
  producer->resumeProduction();
  EXPECT_FALSE(producer->isPaused());
  ASSERT_TRUE(waitForRepeating("frontData", 2));
  EXPECT_TRUE(flushClient(MARKER));
  // Two pauses but one stop: the second finds the producer paused already and sends nothing.
  EXPECT_EQ(stopCount("frontData"), 1u);
  EXPECT_EQ(repeatingIntervals("frontData"), (std::vector<int>{300, 700}));

  setInterval(QStringLiteral("front_CameraData"), 900);
  // A restart stops the running request and asks anew, so the stop count goes from 1 to 2 and the
  // third request carries 900.
  producer->restartProduction();
  ASSERT_TRUE(waitForRepeating("frontData", 3));
  EXPECT_EQ(stopCount("frontData"), 2u);
  EXPECT_EQ(repeatingIntervals("frontData"), (std::vector<int>{300, 700, 900}));
  EXPECT_EQ(producer->getRequestInterval(), 900);
}

TEST_F(OvQClientCameraProducerTest, RepliesBeforeTheDataIsSetAreLoggedAndDropped)
{
  addCommand("getCameraData", "frontData");
  // This producer is not given any camera data, and the handler is called directly, so no
  // connection is needed.
  ExposedCameraProducer early(QString::fromLatin1(CAMERA), &cameras, &client);
  OvNetPacket packet;
  // Three values make a position of full length, so the packet is turned away for the missing data
  // and not for being short.
  packet.byte2ToBuf(100);
  packet.byte2ToBuf(100);
  packet.byte2ToBuf(100);
  LogCapture log(OvLog::Terse);
  early.handleDataPacket(&packet);
  EXPECT_TRUE(log.contains("OvQClientCameraProducer: handleDataPacket called before initialized"));
}

TEST_F(OvQClientCameraProducerTest, AShortPositionIsDropped)
{
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  ASSERT_NO_FATAL_FAILURE(start());
  // Pan and tilt are there but zoom is missing. The packet is dropped as a whole: pan stays 0
  // although its value, 500, could have been read.
  sendToClient("frontData", WireWriter().i16(500).i16(600));
  ASSERT_TRUE(flushToClient(MARKER));
  EXPECT_FALSE(data->isInitialized());
  EXPECT_DOUBLE_EQ(data->getPan(), 0);
}

TEST_F(OvQClientCameraProducerTest, ChecksItsArgumentsAndAcceptsOneData)
{
  QtMessageCapture messages;
  // The failed check is reported as a message and execution goes on, which lets the test look for
  // its text afterwards.
  OvQClientCameraProducer orphan(QString::fromLatin1(CAMERA), nullptr, nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral(
      "ASSERT: \"(myClient != NULL) && !myCameraName.empty() && (myCameraCollection != NULL)\"")));

  addCommand("getCameraData", "frontData");
  ASSERT_NO_FATAL_FAILURE(start());
  OvQCameraData second(ROBOT_ID, QString::fromLatin1(CAMERA), producer.get());
  // start() has already set the camera data, so this call breaks the rule of one data per
  // producer; the null on the next line breaks the other precondition.
  producer->setCameraData(&second);
  producer->setCameraData(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myCameraData == NULL\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"cameraData != NULL\"")));
}

TEST_F(OvQClientCameraProducerTest, StopProductionRemovesTheHandlersAndDetachesTheData)
{
  setInterval(QStringLiteral("front_CameraData"), 300);
  addCommand("getCameraData", "frontData");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForRepeating("frontData"));
  producer->stopProduction();
  // Stopping clears the data's pointer to the producer, so data that outlives its producer does
  // not keep a dangling one.
  EXPECT_EQ(data->getProducer(), nullptr);
  // A complete position that would have made the data ready before the stop; afterwards it must
  // have no effect.
  sendToClient("frontData", WireWriter().i16(100).i16(200).i16(300));
  ASSERT_TRUE(flushToClient(MARKER));
  EXPECT_FALSE(data->isInitialized());
}

} // namespace
