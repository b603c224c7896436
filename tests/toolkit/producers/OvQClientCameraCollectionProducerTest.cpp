/*
 * Runs the client's camera collection producer against a scripted server and checks both
 * directions: the requests that reach the server, and what the collection holds after the server's
 * packets. The fixture offers the request names, connects, and hands the collection to the
 * producer, which then asks for the camera list and subscribes to change notices. Packets are read
 * on another thread while the test thread plays the GUI, so the tests wait for a visible result
 * before they check. To show that something did not happen, they first send a marker through the
 * same connection and deliver the posted events.
 */
#include "OvQClientCameraCollectionProducer.h"

#include "OvConfigArg.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraProducer.h"
#include "OvQClientVideoProducer.h"
#include "OvQVideoData.h"

#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// One command of a camera in the list.
struct Command
{
  std::string key;
  std::string requestName;
  int interval;
};

/// One camera of the list, with integer parameters (name, value).
struct Camera
{
  std::string name;
  std::string type;
  std::string displayName;
  std::string displayType;
  std::vector<Command> commands;
  std::vector<std::pair<std::string, int>> params;
};

/// An integer parameter in full, as the server writes it.
void writeIntParam(WireWriter &data, const std::string &name, int value)
{
  // The long form used inside a camera list. Change notices carry only a name and a value, so a
  // reader must already know the parameter from the list.
  data.str(name).str("the " + name).i8(0).u8('I').i32(value).i32(0).i32(1000);
}

// There are no lengths or separators between cameras, so the reader has to consume exactly these
// fields in this order. Each count is a 16-bit number placed before its entries.
void writeCamera(WireWriter &data, const Camera &camera)
{
  data.str(camera.name).str(camera.type).str(camera.displayName).str(camera.displayType);
  data.i16(static_cast<std::int16_t>(camera.commands.size()));
  for (const Command &command : camera.commands)
    data.str(command.key).str(command.requestName).i32(command.interval);
  data.i16(static_cast<std::int16_t>(camera.params.size()));
  for (const auto &param : camera.params)
    writeIntParam(data, param.first, param.second);
}

// Writes the true number of cameras. Tests of wrong counts put their packets together by hand
// instead.
WireWriter cameraList(const std::vector<Camera> &cameras)
{
  WireWriter data;
  data.i16(static_cast<std::int16_t>(cameras.size()));
  for (const Camera &camera : cameras)
    writeCamera(data, camera);
  return data;
}

// The empty display texts are allowed; the collection then shows the name and the type in their
// place.
Camera plainCamera(const std::string &name)
{
  return Camera{name, "VCC4", "", "", {}, {}};
}

/// A camera collection that lets a test step in while a list is being
/// read: the hook runs on the reading thread just before each command is
/// added.
class SteppedCameraCollection : public OvQCameraCollectionData
{
public:
  using OvQCameraCollectionData::OvQCameraCollectionData;

  bool addCommand(const QString &cameraName, const QString &command, const QString &requestName,
                  int requestInterval) override
  {
    // While the hook blocks, the command is not yet in the collection, so a test sees the camera
    // with only the commands before it.
    if (beforeCommand)
      beforeCommand(cameraName, command);
    return OvQCameraCollectionData::addCommand(cameraName, command, requestName, requestInterval);
  }

  std::function<void(const QString &cameraName, const QString &command)> beforeCommand;
};

class OvQClientCameraCollectionProducerTest : public ProducerTest
{
protected:
  static constexpr const char *MARKER = "marker";

  // Offers the request names here because they have to be known to the server before start()
  // connects.
  OvQClientCameraCollectionProducerTest()
  {
    for (const char *name : {"getCameraList", "cameraListUpdated", "cameraParamUpdated",
                             "setCameraParams", MARKER})
      offer(name);
    robot->setCameraCollection(&cameras);
  }

  void TearDown() override
  {
    // Production ends while the collection still exists, and the robot lets go of the collection
    // before the base fixture is taken down.
    producer.stopProduction();
    robot->setCameraCollection(nullptr);
    ProducerTest::TearDown();
  }

  void start()
  {
    // A failed ASSERT inside a helper returns only from that helper. This macro passes the failure
    // on, so that start() ends too.
    ASSERT_NO_FATAL_FAILURE(connect());
    producer.setCameraCollectionData(&cameras);
    ASSERT_TRUE(waitForRepeating("cameraParamUpdated"));
  }

  /// Sends a camera list and waits until the collection has taken it (it
  /// counts as initialized again).
  void sendList(const WireWriter &list)
  {
    // Cleared first, because an earlier list leaves the collection initialized and the wait below
    // would then end before the new list is read.
    cameras.setInitialized(false);
    processPostedEvents();
    sendToClient("getCameraList", list);
    ASSERT_TRUE(waitGui([&] { return cameras.isInitialized(); }));
  }

  // Null arguments are skipped, so names() without any gives an empty list to compare with.
  QStringList names(const char *first = nullptr, const char *second = nullptr)
  {
    QStringList result;
    for (const char *name : {first, second})
      if (name != nullptr)
        result << QString::fromLatin1(name);
    return result;
  }

  // Gives -1 for an unknown camera or parameter, so the tests use only values from 0 upwards.
  int paramValue(const char *camera, const char *param)
  {
    OvConfigArg arg;
    if (!cameras.getParam(QString::fromLatin1(camera), QString::fromLatin1(param), &arg))
      return -1;
    return arg.getInt();
  }

  // Declared before the collection, which takes its address. Members are destroyed in reverse
  // order, so the collection goes first.
  OvQClientCameraCollectionProducer producer{&client};
  SteppedCameraCollection cameras{ROBOT_ID, &producer};
};

TEST_F(OvQClientCameraCollectionProducerTest, AsksForTheListOnceAndForItsNoticesOnChange)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForSent("getCameraList"));
  EXPECT_TRUE(sentUnder("getCameraList").front().data.empty());
  // An interval of -1 is how a request for data on every change, and not at a fixed rate, shows up
  // at the server.
  EXPECT_EQ(repeatingIntervals("cameraListUpdated"), std::vector<int>{-1});
  EXPECT_EQ(repeatingIntervals("cameraParamUpdated"), std::vector<int>{-1});
  // Once the marker has arrived, so has everything the client sent before it over the same
  // connection. A second list request would be counted below.
  EXPECT_TRUE(flushClient(MARKER));
  EXPECT_EQ(sentUnder("getCameraList").size(), 1u);
  EXPECT_TRUE(repeatingIntervals("getCameraList").empty());
  EXPECT_TRUE(repeatingIntervals("setCameraParams").empty());
}

TEST_F(OvQClientCameraCollectionProducerTest, TheListFillsCamerasCommandsAndParameters)
{
  ASSERT_NO_FATAL_FAILURE(start());
  // The front camera has no display texts and the rear one has, so the checks cover both the
  // fallback and the given text.
  Camera front{"front", "VCC4", "", "", {{"setCameraRel", "frontRel", 0}, {"getPicture", "frontPic", 400}},
               {{"Brightness", 40}, {"Contrast", 7}}};
  Camera rear{"rear", "PTZ", "Rear camera", "Pan-tilt", {}, {}};
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({front, rear})));

  EXPECT_EQ(cameras.getCameraNames(), names("front", "rear"));
  EXPECT_EQ(cameras.getCameraType("front"), QStringLiteral("VCC4"));
  EXPECT_EQ(cameras.getDisplayName("front"), QStringLiteral("front"));
  EXPECT_EQ(cameras.getDisplayType("front"), QStringLiteral("VCC4"));
  EXPECT_EQ(cameras.getDisplayName("rear"), QStringLiteral("Rear camera"));
  EXPECT_EQ(cameras.getDisplayType("rear"), QStringLiteral("Pan-tilt"));
  EXPECT_EQ(cameras.getRequestName("front", "setCameraRel"), QStringLiteral("frontRel"));
  EXPECT_EQ(cameras.getRequestInterval("front", "setCameraRel"), 0);
  EXPECT_EQ(cameras.getRequestName("front", "getPicture"), QStringLiteral("frontPic"));
  // The server's interval, made the camera's video preference.
  EXPECT_EQ(cameras.getRequestInterval("front", "getPicture"), 400);
  EXPECT_EQ(TestNetworkedRobot::livePrefs()->getRequestInterval("front_VideoData"), 400);
  EXPECT_EQ(TestNetworkedRobot::livePrefs()->getRequestInterval("front_SlowVideoData"), 2000);
  EXPECT_EQ(paramValue("front", "Brightness"), 40);
  EXPECT_EQ(paramValue("front", "Contrast"), 7);
  EXPECT_TRUE(cameras.getCommands("rear").isEmpty());
  EXPECT_TRUE(cameras.getParamNames("rear").isEmpty());
}

TEST_F(OvQClientCameraCollectionProducerTest, TheUsersIntervalWinsOverTheServers)
{
  // Set before the list arrives. The server's 400 becomes the preference only where the user has
  // none, so 150 stays.
  setInterval(QStringLiteral("front_VideoData"), 150);
  ASSERT_NO_FATAL_FAILURE(start());
  Camera front{"front", "VCC4", "", "", {{"getPicture", "frontPic", 400}}, {}};
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({front})));
  EXPECT_EQ(cameras.getRequestInterval("front", "getPicture"), 150);
}

TEST_F(OvQClientCameraCollectionProducerTest, TheCollectionIsInitializedOnceEveryCamerasPositionArrived)
{
  offer("frontData");
  ASSERT_NO_FATAL_FAILURE(start());
  Camera front{"front", "VCC4", "", "", {{"getCameraData", "frontData", 300}}, {}};
  // Sent without sendList(), which waits until the collection is initialized. Here that cannot
  // happen before the position has arrived.
  sendToClient("getCameraList", cameraList({front}));
  // The camera's producer asks for the position at the server's interval.
  ASSERT_TRUE(waitGui([&] { return !repeatingIntervals("frontData").empty(); }));
  EXPECT_EQ(repeatingIntervals("frontData"), std::vector<int>{300});
  // Delivers what is already posted, so that a collection marked initialized too early would be
  // noticed by the next check.
  processPostedEvents();
  EXPECT_FALSE(cameras.isInitialized());

  // Angles travel as hundredths of a degree: 1250 is a pan of 12.5.
  sendToClient("frontData", WireWriter().i16(1250).i16(-300).i16(100));
  ASSERT_TRUE(waitGui([&] { return cameras.isInitialized(); }));
  EXPECT_DOUBLE_EQ(cameras.getCameraData("front")->getPan(), 12.5);
}

TEST_F(OvQClientCameraCollectionProducerTest, AnEmptyListClearsTheCollection)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({plainCamera("front")})));
  // An empty list has no camera whose position is awaited, so the collection is initialized as
  // soon as the list is read.
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({})));
  EXPECT_TRUE(cameras.getCameraNames().isEmpty());
}

TEST_F(OvQClientCameraCollectionProducerTest, ReadingStopsAtAnEmptyOrRefusedCameraAndTheListCountsAsRead)
{
  struct Case
  {
    const char *what;
    std::vector<Camera> list;
    QString message;
  };
  // Cameras read before the bad entry stay and those after it are not read, so both lists end as
  // "a" and "b". A repeated name is refused without removing the first camera of that name.
  const std::vector<Case> cases = {
      {"empty third name",
       {plainCamera("a"), plainCamera("b"), plainCamera(""), plainCamera("d"), plainCamera("e")},
       QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(cameraName)\"")},
      {"camera twice",
       {plainCamera("a"), plainCamera("b"), plainCamera("a"), plainCamera("d")},
       QStringLiteral("OvQClientCameraCollectionProducer::handleCollectionDataPacket() error "
                      "occurred for camera a, discontinuing processing")},
  };
  ASSERT_NO_FATAL_FAILURE(start());
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    QtMessageCapture messages;
    // Returns without a failure only if the collection became initialized, which shows that a list
    // broken off early still counts as read.
    ASSERT_NO_FATAL_FAILURE(sendList(cameraList(testCase.list)));
    EXPECT_EQ(cameras.getCameraNames(), names("a", "b"));
    EXPECT_TRUE(messages.contains(testCase.message));
  }
}

TEST_F(OvQClientCameraCollectionProducerTest, CountsBeyondThePacketOrNegativeStopAtItsEnd)
{
  ASSERT_NO_FATAL_FAILURE(start());
  struct Case
  {
    const char *what;
    WireWriter list;
    QStringList expected;
  };
  // Announces 32767 cameras, the largest count that fits in 16 bits, and holds two. Both must be
  // kept.
  WireWriter tooManyCameras;
  tooManyCameras.i16(32767);
  writeCamera(tooManyCameras, plainCamera("a"));
  writeCamera(tooManyCameras, plainCamera("b"));

  // Camera "b" announces five commands, but the packet ends before the interval of the first. The
  // camera itself is still expected in the collection.
  WireWriter cutCommand;
  cutCommand.i16(2);
  writeCamera(cutCommand, plainCamera("a"));
  cutCommand.str("b").str("VCC4").str("").str("").i16(5).str("getPicture").str("bPic");

  WireWriter tooManyParams;
  tooManyParams.i16(1).str("a").str("VCC4").str("").str("").i16(0).i16(30000);
  writeIntParam(tooManyParams, "Brightness", 3);

  // A count of -4 reads as no cameras, although a complete one follows it.
  WireWriter negative;
  negative.i16(-4);
  writeCamera(negative, plainCamera("a"));

  std::vector<Case> cases;
  cases.push_back({"camera count", tooManyCameras, names("a", "b")});
  cases.push_back({"command cut short", cutCommand, names("a", "b")});
  cases.push_back({"parameter count", tooManyParams, names("a")});
  cases.push_back({"negative count", negative, names()});
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    ASSERT_NO_FATAL_FAILURE(sendList(testCase.list));
    EXPECT_EQ(cameras.getCameraNames(), testCase.expected);
  }
  EXPECT_TRUE(cameras.getCommands("b").isEmpty());
  // The last list of the loop left no cameras, hence -1. The list is sent again to show that the
  // one parameter present was stored, although 30000 were announced.
  EXPECT_EQ(paramValue("a", "Brightness"), -1);
  ASSERT_NO_FATAL_FAILURE(sendList(tooManyParams));
  EXPECT_EQ(paramValue("a", "Brightness"), 3);
}

TEST_F(OvQClientCameraCollectionProducerTest, AListUpdateNoticeAsksForTheListOnceMore)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForSent("getCameraList"));
  // The notice only triggers a new request; the text it carries has no effect on the list.
  sendToClient("cameraListUpdated", WireWriter().str("ignored"));
  ASSERT_TRUE(waitForSent("getCameraList", 2));
  // A third request would have arrived ahead of the marker, so the count of two is final.
  EXPECT_TRUE(flushClient(MARKER));
  EXPECT_EQ(sentUnder("getCameraList").size(), 2u);
}

TEST_F(OvQClientCameraCollectionProducerTest, ParameterNoticesStoreChangedValuesAndRepliesOnlyReport)
{
  ASSERT_NO_FATAL_FAILURE(start());
  Camera front{"front", "VCC4", "", "", {}, {{"Brightness", 40}, {"Contrast", 7}}};
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({front})));
  QSignalSpy updated(&cameras, &OvQCameraCollectionData::paramUpdated);
  QSignalSpy saved(&cameras, &OvQCameraCollectionData::paramSaved);

  // A notice holds the camera name, then pairs of name and value, and ends with an empty name.
  // Brightness goes from 40 to 55 and is signalled; Contrast is already 7, so it causes no signal.
  sendToClient("cameraParamUpdated",
               WireWriter().str("front").str("Brightness").i32(55).str("Contrast").i32(7).str(""));
  ASSERT_TRUE(waitGui([&] { return updated.count() == 1; }));
  EXPECT_EQ(paramValue("front", "Brightness"), 55);
  EXPECT_EQ(updated.at(0).at(1).toString(), QStringLiteral("Brightness"));

  // A reply to the client's own change reports the parameter as saved but does not store its
  // value. Contrast therefore stays at 7 despite the 9 in the packet.
  sendToClient("setCameraParams", WireWriter().str("front").str("Contrast").i32(9).str(""));
  ASSERT_TRUE(waitGui([&] { return saved.count() == 1; }));
  EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("front"));
  EXPECT_EQ(saved.at(0).at(1).toString(), QStringLiteral("Contrast"));
  EXPECT_EQ(paramValue("front", "Contrast"), 7);
  processPostedEvents();
  EXPECT_EQ(updated.count(), 1);
}

// Without knowing the parameter the reader cannot tell the type or length of its value, so it
// cannot find the next name. Going on would take the string "Brightness" for a name and 77 for its
// value.
TEST_F(OvQClientCameraCollectionProducerTest, AnUnknownParameterEndsTheReadingOfItsNotice)
{
  ASSERT_NO_FATAL_FAILURE(start());
  Camera front{"front", "VCC4", "", "", {}, {{"Brightness", 40}}};
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({front})));
  QtMessageCapture messages;
  QSignalSpy updated(&cameras, &OvQCameraCollectionData::paramUpdated);

  // The value of "Mystery" happens to read as a known parameter and value.
  sendToClient("cameraParamUpdated",
               WireWriter().str("front").str("Mystery").str("Brightness").i32(77).str(""));
  ASSERT_TRUE(waitGui([&] {
    return messages.contains(QStringLiteral(
        "OvQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera front param "
        "Mystery not found"));
  }));
  // A good notice sent afterwards shows that only the rest of the bad packet was dropped and that
  // later notices are still handled.
  sendToClient("cameraParamUpdated", WireWriter().str("front").str("Brightness").i32(41).str(""));
  ASSERT_TRUE(waitGui([&] { return paramValue("front", "Brightness") == 41; }));
  // Every notice handled, and the signals it posted delivered.
  ASSERT_TRUE(flushToClient(MARKER));
  processPostedEvents();
  // 40 to 41 only: the value of "Mystery" was never read as 77.
  EXPECT_EQ(updated.count(), 1);
}

TEST_F(OvQClientCameraCollectionProducerTest, ANoticeForACameraWithVideoAsksForAFrameAtOnce)
{
  offer("frontPic");
  ASSERT_NO_FATAL_FAILURE(start());
  // Pictures are asked over TCP, in order with the marker.
  client.setTcpOnlyToServer();
  // An interval of 0: the video asks only on demand.
  Camera front{"front", "VCC4", "", "", {{"getPicture", "frontPic", 0}}, {{"Brightness", 40}}};
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({front})));
  OvQVideoData *video = cameras.getVideoData("front");
  ASSERT_NE(video, nullptr);
  video->resumeVideo();
  // The first request and the first pass's.
  ASSERT_TRUE(waitForSent("frontPic", 2));
  EXPECT_TRUE(flushClient(MARKER));
  // Counted after the flush, so a frame request still on its way cannot pass for the one caused by
  // the notice.
  const size_t before = sentUnder("frontPic").size();

  sendToClient("cameraParamUpdated", WireWriter().str("front").str("Brightness").i32(41).str(""));
  // With an interval of 0 no timer asks for frames, so one more request has to come from the
  // notice.
  ASSERT_TRUE(waitForSent("frontPic", before + 1));
  video->pauseVideo();
}

TEST_F(OvQClientCameraCollectionProducerTest, AUserChangeGoesToTheServerWithItsValue)
{
  ASSERT_NO_FATAL_FAILURE(start());
  Camera front{"front", "VCC4", "", "", {}, {{"Brightness", 40}}};
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({front})));

  OvConfigArg param;
  ASSERT_TRUE(cameras.getParam("front", "Brightness", &param));
  ASSERT_TRUE(param.setInt(63));
  // Changing the local copy sends nothing. Handing it to setParam() starts the path through the
  // producer to the server.
  ASSERT_TRUE(cameras.setParam("front", param));
  ASSERT_TRUE(waitGui([&] { return sentUnder("setCameraParams").size() == 1; }));
  // The request has the same layout as a notice: camera, name, value, and an empty name as the end
  // mark.
  EXPECT_EQ(sentUnder("setCameraParams").front().data,
            WireWriter().str("front").str("Brightness").i32(63).str("").data());
}

TEST_F(OvQClientCameraCollectionProducerTest, AChangeOfAnUnknownParameterSendsNothingAndUnlocks)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({plainCamera("front")})));
  QtMessageCapture messages;
  producer.handleParamChanged("front", "Nope");
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"isFound\"")));

  // Tried from a second thread, because a lock that its own thread may take again would not show
  // that handleParamChanged() had left it held.
  auto other = std::async(std::launch::async, [this] {
    producer.lock();
    producer.unlock();
  });
  EXPECT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(flushClient(MARKER));
  EXPECT_TRUE(sentUnder("setCameraParams").empty());
}

TEST_F(OvQClientCameraCollectionProducerTest, MakesTheProducersOfCamerasThatHaveTheirRequests)
{
  struct Case
  {
    std::vector<Command> commands;
    bool hasCameraProducer;
    bool hasVideoProducer;
  };
  // Either form of the position request is enough for a camera producer, and either "getPicture"
  // or "getVideo" for a video producer. "getPictureOptim" alone gives no video producer.
  const std::vector<Case> cases = {
      {{{"getCameraData", "d", 100}, {"getPicture", "p", 100}}, true, true},
      {{{"getCameraDataInt", "d", 100}, {"getVideo", "v", 100}}, true, true},
      {{{"getPictureOptim", "o", 100}, {"setCameraRel", "r", 100}}, false, false},
  };
  ASSERT_NO_FATAL_FAILURE(connect());
  // Attaching links the collection without asking the server for a list, so the test alone decides
  // which cameras it holds.
  producer.attachCameraCollectionData(&cameras);
  for (const Case &testCase : cases)
  {
    // The same camera name is used for each case, and a name already present would be refused.
    cameras.clearCameras();
    producer.addCamera("cam", "VCC4", "", "");
    for (const Command &command : testCase.commands)
      producer.addCameraCommand("cam", QString::fromStdString(command.key),
                                QString::fromStdString(command.requestName), command.interval);
    // The caller owns the producers it asks for, so they are held here and deleted at the end of
    // each pass.
    std::unique_ptr<OvQCameraProducer> cameraProducer(producer.createCameraProducer("cam"));
    std::unique_ptr<OvQVideoProducer> videoProducer(producer.createVideoProducer("cam"));
    EXPECT_EQ(cameraProducer != nullptr, testCase.hasCameraProducer);
    EXPECT_EQ(videoProducer != nullptr, testCase.hasVideoProducer);
    if (videoProducer != nullptr)
    {
      EXPECT_NE(dynamic_cast<OvQClientVideoProducer *>(videoProducer.get()), nullptr);
    }
  }
}

TEST_F(OvQClientCameraCollectionProducerTest, DataAskedForWhileTheListIsReadGetsItsProducerAndItsValues)
{
  // Where the reading thread stands when the GUI thread asks: before the
  // camera's first command, or between its position and its ranges.
  struct Case
  {
    std::string camera;
    QString askedBefore;
  };
  const std::vector<Case> cases = {{"front", "getCameraData"}, {"rear", "getCameraInfo"}};
  for (const Case &testCase : cases)
  {
    offer(testCase.camera + "Data");
    offer(testCase.camera + "Info");
    offer(testCase.camera + "Video");
  }
  ASSERT_NO_FATAL_FAILURE(start());
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.camera);
    const QString name = QString::fromStdString(testCase.camera);
    const std::string dataName = testCase.camera + "Data";
    const std::string infoName = testCase.camera + "Info";
    cameras.setInitialized(false);
    processPostedEvents();
    // The two threads meet twice. The hook sets "reached" and then holds up the reading thread
    // until the test has asked for the data and sets "asked".
    std::promise<void> reached;
    std::promise<void> asked;
    std::shared_future<void> askedFuture = asked.get_future().share();
    bool isReached = false;
    cameras.beforeCommand = [&](const QString &cameraName, const QString &command) {
      // Lets only the first matching command stop the reader. Setting a promise a second time
      // would throw.
      if (isReached || cameraName != name || command != testCase.askedBefore)
        return;
      isReached = true;
      reached.set_value();
      // Limited in time, so the reading thread goes on even if the test gives up before it sets
      // "asked".
      askedFuture.wait_for(std::chrono::seconds(10));
    };
    Camera camera{testCase.camera,
                  "VCC4",
                  "",
                  "",
                  {{"getCameraData", dataName, 300}, {"getCameraInfo", infoName, 0},
                   {"getVideo", testCase.camera + "Video", 500}},
                  {}};
    sendToClient("getCameraList", cameraList({camera}));
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Asked for while some of the camera's commands are still missing. The producers cannot all be
    // made at this moment and have to follow once the list is complete.
    cameras.getCameraData(name);
    cameras.getVideoData(name);
    asked.set_value();

    // Once the list is in, the camera's producer asks for its position and
    // its ranges, and both reach its data.
    ASSERT_TRUE(waitGui([&] { return !repeatingIntervals(dataName).empty() && !sentUnder(infoName).empty(); }));
    EXPECT_EQ(repeatingIntervals(dataName), std::vector<int>{300});
    // The ranges first: the position that follows completes the data.
    sendToClient(infoName, WireWriter().i16(-9000).i16(9000).i16(-3000).i16(2000).i16(0).i16(1000).i8(1));
    sendToClient(dataName, WireWriter().i16(1250).i16(-300).i16(100));
    ASSERT_TRUE(waitGui([&] { return cameras.isInitialized(); }));
    // The hook refers to variables of this loop pass, so it is removed before they go out of
    // scope.
    cameras.beforeCommand = nullptr;
    EXPECT_NE(cameras.findCameraProducer(name), nullptr);
    EXPECT_NE(cameras.findVideoProducer(name), nullptr);
    EXPECT_NE(cameras.getVideoData(name), nullptr);
    OvQCameraData *data = cameras.getCameraData(name);
    ASSERT_NE(data, nullptr);
    EXPECT_DOUBLE_EQ(data->getPan(), 12.5);
    EXPECT_DOUBLE_EQ(data->getTilt(), -3.0);
    EXPECT_TRUE(data->hasCameraInfo());
    // The ranges use hundredths as well: -9000 is a least pan of -90.0, and 1000 a greatest zoom
    // of 10.0.
    EXPECT_DOUBLE_EQ(data->getMinPan(), -90.0);
    EXPECT_DOUBLE_EQ(data->getMaxZoom(), 10.0);
  }
}

TEST_F(OvQClientCameraCollectionProducerTest, WithoutACollectionNothingIsPassedOn)
{
  OvQClientCameraCollectionProducer lone(&client);
  QtMessageCapture messages;
  OvConfigArg param("Brightness", 3);
  EXPECT_FALSE(lone.addCamera("cam", "VCC4", "", ""));
  EXPECT_FALSE(lone.addCameraCommand("cam", "getPicture", "p", 100));
  EXPECT_FALSE(lone.addCameraParam("cam", param));
  EXPECT_FALSE(lone.clearCameras());
  EXPECT_EQ(lone.createCameraProducer("cam"), nullptr);
  EXPECT_EQ(lone.createVideoProducer("cam"), nullptr);
  // Each of the six calls above reports the absent collection once and then returns its failure
  // value. The assertion only logs, so the test can go on.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myCameraCollectionData != NULL\"")), 6);
  lone.restartProduction();
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"false\"")));
}

TEST_F(OvQClientCameraCollectionProducerTest, AnAttachedCollectionIsNeverAskedForAndAttachesOnce)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture messages;
  OvQCameraCollectionData other(ROBOT_ID, nullptr);
  producer.attachCameraCollectionData(&cameras);
  producer.attachCameraCollectionData(&other);
  producer.setCameraCollectionData(&other);
  // A second collection is refused by both the attaching and the setting call, one message each,
  // and the first one stays in place.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myCameraCollectionData == NULL\"")), 2);
  EXPECT_TRUE(producer.addCamera("cam", "VCC4", "", ""));
  EXPECT_TRUE(cameras.hasCamera("cam"));
  EXPECT_FALSE(other.hasCamera("cam"));
  EXPECT_TRUE(flushClient(MARKER));
  EXPECT_TRUE(sentUnder("getCameraList").empty());
  // Not even the change notices were requested, so an attached collection causes no traffic with
  // the server.
  EXPECT_TRUE(server.packetsWithCommand(ScriptedServer::CLIENT_REQUEST).empty());
}

TEST_F(OvQClientCameraCollectionProducerTest, StopProductionRemovesTheHandlersAndDetaches)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(sendList(cameraList({plainCamera("front")})));
  producer.stopProduction();
  EXPECT_EQ(cameras.getCollectionProducer(), nullptr);

  cameras.setInitialized(false);
  sendToClient("getCameraList", cameraList({plainCamera("rear")}));
  sendToClient("cameraListUpdated");
  // Flushed in both directions, in this order: first the packets reach the client, then any
  // request they might have caused reaches the server. Only then do the unchanged names and the
  // single list request prove that the handlers are gone.
  EXPECT_TRUE(flushToClient(MARKER));
  EXPECT_TRUE(flushClient(MARKER));
  processPostedEvents();
  EXPECT_EQ(cameras.getCameraNames(), names("front"));
  EXPECT_EQ(sentUnder("getCameraList").size(), 1u);
}

} // namespace
