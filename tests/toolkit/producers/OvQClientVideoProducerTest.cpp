/*
 * Tests the producer that requests camera pictures from a robot's server and writes the answers
 * into video data. Requests are counted on the server while the test sets the producer's clock by
 * hand, so the pacing is checked without waiting in real time. Camera commands and intervals are
 * set before start(), because the producer reads them when it is made. start() hands over the
 * video data, which sends the first request; later ones come from a callback in the client's loop.
 * requestsAfterPasses() lets that loop go round and flushes the connection before it counts.
 */
#include "OvQClientVideoProducer.h"

#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvQCameraCollectionData.h"
#include "OvQRobotCommander.h"
#include "OvQVideoData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
/// Video data that refuses frames above a size of the test's choosing and
/// remembers the length of every finished write.
class RecordingVideoData : public OvQVideoData
{
public:
  using OvQVideoData::OvQVideoData;

  // A length above the test's limit is handed to the base class as BUFFER_SIZE + 1, so the base
  // goes through its own handling of a length that does not fit. A small picture can thus be
  // refused without sending a huge one.
  bool setBufferLength(int length) override
  {
    if (length > myMaxLength)
    {
      OvQVideoData::setBufferLength(BUFFER_SIZE + 1);
      return false;
    }
    return OvQVideoData::setBufferLength(length);
  }
  void endWrite(int length) override
  {
    {
      // Pictures are written on the client's loop thread while the test reads the lengths. The
      // guard ends before the base class is called, so this mutex is not held during whatever the
      // base does.
      std::lock_guard<std::mutex> guard(myLengthsMutex);
      myEndLengths.push_back(length);
    }
    OvQVideoData::endWrite(length);
  }
  std::vector<int> endLengths()
  {
    // Returns a copy made under the lock, so the caller may compare it while further pictures
    // arrive.
    std::lock_guard<std::mutex> guard(myLengthsMutex);
    return myEndLengths;
  }
  /// The frame's bytes, as a reader sees them.
  std::string frameBytes()
  {
    // The bytes are copied between beginRead() and endRead(), and by length, so a zero byte inside
    // a picture does not cut the text short.
    beginRead();
    std::string bytes(getBuffer(), getBufferLength());
    endRead();
    return bytes;
  }

  // Atomic because the test changes the limit while the loop thread may be reading it.
  std::atomic<int> myMaxLength{BUFFER_SIZE};

private:
  std::mutex myLengthsMutex;
  std::vector<int> myEndLengths;
};

/// The producer with its loop-thread handlers in reach of the test.
class ExposedVideoProducer : public OvQClientVideoProducer
{
public:
  using OvQClientVideoProducer::OvQClientVideoProducer;
  using OvQClientVideoProducer::handleVideoPacket;
};

/// Counts the passes of the client's loop.
class PassCounter
{
public:
  // Runs on the client's loop thread and is read from the test's thread, hence the atomic counter.
  void count() { ++myPasses; }
  std::atomic<int> myPasses{0};
};

// Width and height go first as two bytes each, then the picture without a length of its own:
// picture(2, 2, "ab") is 6 bytes, of which 2 are the frame.
WireWriter picture(int width, int height, const std::string &bytes)
{
  WireWriter data;
  data.i16(static_cast<std::int16_t>(width)).i16(static_cast<std::int16_t>(height));
  data.raw(bytes.data(), bytes.size());
  return data;
}

class OvQClientVideoProducerTest : public ProducerTest
{
protected:
  static constexpr const char *CAMERA = "front";
  static constexpr const char *MARKER = "marker";

  // The camera starts without commands, so each test decides with addCommand() what the producer
  // can choose from.
  OvQClientVideoProducerTest()
  {
    cameras.addCamera(QString::fromLatin1(CAMERA), QStringLiteral("VCC4"), QString(), QString());
    offer(MARKER);
  }

  // The producer is stopped while its data, collection and client still exist; for a test that
  // stopped it itself this is a second call. The pass functor has to be taken off the client
  // because it is destroyed with this fixture, before the client in the base class.
  void TearDown() override
  {
    if (producer != nullptr)
      producer->stopProduction();
    client.remCycleCallback(&myPassFunctor);
    ProducerTest::TearDown();
  }

  /// Gives the camera a command served by a request of its own name, and
  /// lists that request on the server.
  void addCommand(const char *command, const std::string &requestName)
  {
    cameras.addCommand(QString::fromLatin1(CAMERA), QString::fromLatin1(command),
                       QString::fromStdString(requestName), 100);
    offer(requestName);
  }

  /// Connects (TCP only to the server unless asked otherwise, so that the
  /// requests keep their order with the marker), makes the producer on the
  /// test's clock and hands it its video data.
  void start(bool isTcpOnly = true)
  {
    ASSERT_NO_FATAL_FAILURE(connect());
    if (isTcpOnly)
      client.setTcpOnlyToServer();
    client.addCycleCallback(&myPassFunctor);
    producer = std::make_unique<ExposedVideoProducer>(QString::fromLatin1(CAMERA), &cameras, &client);
    // The clock is set before setVideoData() sends the first request, so no time from the real
    // clock gets into the pacing. The loop thread calls the function while the test moves the
    // time, which is why the time is atomic.
    producer->setClock([this] { return myNow.load(); });
    video = std::make_unique<RecordingVideoData>(ROBOT_ID, QString::fromLatin1(CAMERA), producer.get());
    producer->setVideoData(video.get());
  }

  void setNow(qint64 msecs) { myNow = msecs; }

  /// Waits until the producer's pass callback has run at least once in full
  /// since the call.
  bool waitForPasses()
  {
    // The pass under way at the call may already be beyond the producer's callback. Two counts
    // have one full round of callbacks between them, whichever of the callbacks comes first.
    const int target = myPasses.myPasses.load() + 2;
    return server.waitUntil([&] { return myPasses.myPasses.load() >= target; });
  }

  /// Picture requests the server has received once everything sent before
  /// has arrived.
  size_t requestsAfterPasses(const std::string &requestName)
  {
    // The order matters: the passes give the producer its chance to send, and only then does the
    // marker go out behind those requests. These are EXPECT checks because ASSERT cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(waitForPasses());
    EXPECT_TRUE(flushClient(MARKER));
    return sentUnder(requestName).size();
  }

  // Declared before the producer and the video data, so the collection the producer points to is
  // destroyed last.
  OvQCameraCollectionData cameras{ROBOT_ID, nullptr};
  std::unique_ptr<ExposedVideoProducer> producer;
  std::unique_ptr<RecordingVideoData> video;

private:
  std::atomic<qint64> myNow{0};
  PassCounter myPasses;
  OvFunctorC<PassCounter> myPassFunctor{&myPasses, &PassCounter::count};
};

TEST_F(OvQClientVideoProducerTest, PicksTheMostPreferredPictureCommandOfTheCamera)
{
  struct Case
  {
    std::vector<const char *> commands;
    const char *expectedCommand;
  };
  // The first two cases add the better command last, so the order of adding cannot explain the
  // choice: getPictureOptim goes before getPicture, and getPicture before getVideo. The last case
  // has no picture command and must leave the key empty.
  const std::vector<Case> cases = {
      {{"getPicture", "getPictureOptim"}, "getPictureOptim"},
      {{"getVideo", "getPicture"}, "getPicture"},
      {{"getVideo"}, "getVideo"},
      {{"getCameraData", "setCameraRel"}, ""},
  };
  for (const Case &testCase : cases)
  {
    OvQCameraCollectionData collection(ROBOT_ID, nullptr);
    collection.addCamera(QStringLiteral("cam"), QStringLiteral("VCC4"), QString(), QString());
    for (const char *command : testCase.commands)
      collection.addCommand(QStringLiteral("cam"), QString::fromLatin1(command),
                            QStringLiteral("cam_") + QString::fromLatin1(command), 100);
    // The client is not connected here; the choice is made on construction from the collection
    // alone.
    OvQClientVideoProducer videoProducer(QStringLiteral("cam"), &collection, &client);
    EXPECT_EQ(videoProducer.getCommandKey(), QString::fromLatin1(testCase.expectedCommand));
    // The packet name is the request listed for the chosen command, not the command itself:
    // getPicture gives "cam_getPicture".
    const QString expectedRequest = *testCase.expectedCommand == '\0'
                                        ? QString()
                                        : QStringLiteral("cam_") +
                                              QString::fromLatin1(testCase.expectedCommand);
    EXPECT_EQ(videoProducer.getPacketName(), expectedRequest);
  }
}

TEST_F(OvQClientVideoProducerTest, IntervalsComeFromTheCamerasVideoPreferences)
{
  // The preference names are made of the camera's name and a fixed ending, one for normal and one
  // for slow video.
  setInterval(QStringLiteral("front_VideoData"), 250);
  setInterval(QStringLiteral("front_SlowVideoData"), 1750);
  addCommand("getPicture", "frontPicture");
  OvQClientVideoProducer videoProducer(QString::fromLatin1(CAMERA), &cameras, &client);
  EXPECT_EQ(videoProducer.getCurrentInterval(), 250);
  // Switching takes effect at once, without a restart, as both intervals were read on
  // construction.
  videoProducer.setSlowVideo(true);
  EXPECT_TRUE(videoProducer.isSlowVideo());
  EXPECT_EQ(videoProducer.getCurrentInterval(), 1750);
  videoProducer.setSlowVideo(false);
  EXPECT_EQ(videoProducer.getCurrentInterval(), 250);
}

TEST_F(OvQClientVideoProducerTest, WithoutCollectionOrPictureCommandNothingIsRequested)
{
  QtMessageCapture messages;
  OvQClientVideoProducer orphan(QString::fromLatin1(CAMERA), nullptr, &client);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myCameraCollection != NULL\"")));
  EXPECT_TRUE(orphan.getPacketName().isEmpty());

  // A camera that has commands, but none for pictures: its request is offered, so only the
  // producer's own choice keeps it from being sent.
  addCommand("getCameraData", "frontData");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"!myPacketName.empty()\"")));
  EXPECT_TRUE(flushClient(MARKER));
  // No repeating request may have been registered either.
  EXPECT_TRUE(server.packetsWithCommand(ScriptedServer::CLIENT_REQUEST).empty());
  EXPECT_TRUE(sentUnder("frontData").empty());
}

TEST_F(OvQClientVideoProducerTest, FirstPictureIsAskedByUdpAndPicturesReachTheVideoData)
{
  addCommand("getPicture", "frontPicture");
  // UDP stays allowed here, unlike in the other tests, because the transport of the first request
  // is what is checked.
  ASSERT_NO_FATAL_FAILURE(start(false));

  ASSERT_TRUE(waitForSent("frontPicture"));
  const ScriptedPacket first = sentUnder("frontPicture").front();
  EXPECT_TRUE(first.udp);
  EXPECT_EQ(first.data, std::vector<unsigned char>{90});
  ASSERT_TRUE(waitForRepeating("frontPicture"));
  // The whole vector is compared, so a second registration would fail here.
  EXPECT_EQ(repeatingIntervals("frontPicture"), std::vector<int>{-1});
  EXPECT_STREQ(video->getFormat(), "JPEG");

  sendToClient("frontPicture", picture(640, 480, "JPEGBYTES"));
  ASSERT_TRUE(waitGui([&] { return video->isNewFrame(); }));
  EXPECT_EQ(video->getWidth(), 640);
  EXPECT_EQ(video->getHeight(), 480);
  // The four bytes of the size are taken off; only the picture itself reaches the frame.
  EXPECT_EQ(video->frameBytes(), "JPEGBYTES");
}

TEST_F(OvQClientVideoProducerTest, NextPictureIsAskedOnceHalfTheIntervalHasPassed)
{
  setInterval(QStringLiteral("front_VideoData"), 1000);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());

  // The request of setVideoData() and the one of the first pass.
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  sendToClient("frontPicture", picture(2, 2, "ab"));
  // The waiting count is awaited along with the picture. If the clock moved before the count had
  // dropped to 0, the number of requests that follow would depend on timing.
  ASSERT_TRUE(waitGui([&] { return video->endLengths().size() == 1 && producer->getWaitingCount() == 0; }));

  // Half of 1000 is 500, and the time passed has to be greater than that: at 500 nothing goes out,
  // at 501 the next request does.
  setNow(500);
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  setNow(501);
  // Two may wait for an answer: the first pass asks, and the next again.
  EXPECT_TRUE(server.waitUntil([&] { return sentUnder("frontPicture").size() >= 4; }));
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 4u);
}

TEST_F(OvQClientVideoProducerTest, AtMostTwoRequestsWaitAndTheyAreRetriedAfter5000Ms)
{
  setInterval(QStringLiteral("front_VideoData"), 2);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  // Created after the start, so it holds only messages from the pacing below.
  QtMessageCapture messages;

  // Two requests are out, but the one sent by setVideoData() is not counted as waiting. The count
  // is 1 and leaves room for one more.
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  setNow(10);
  // The second waiting request; no third while no answer comes.
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
  EXPECT_EQ(producer->getWaitingCount(), 2);
  setNow(1000);
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
  // The last request went out at 10. Exactly 5000 ms later it still counts as waiting; one
  // millisecond more and it is given up.
  setNow(10 + 5000);
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
  EXPECT_FALSE(messages.contains(QStringLiteral("response not received")));

  setNow(10 + 5001);
  // Taken as lost: two new requests may wait again.
  EXPECT_TRUE(server.waitUntil([&] { return sentUnder("frontPicture").size() >= 5; }));
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 5u);
  // One message for the whole lapse, not one for each lost request. The count starts again at 0,
  // so two more requests take the total from 3 to 5.
  EXPECT_EQ(messages.count(QStringLiteral(
                "OvQClientVideoProducer::requestVideoPacket(front) response not received; "
                "retrying...")),
            1);
  EXPECT_EQ(producer->getWaitingCount(), 2);
}

TEST_F(OvQClientVideoProducerTest, UnaskedPicturesNeverTakeTheWaitingCountBelowZero)
{
  setInterval(QStringLiteral("front_VideoData"), 0);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  EXPECT_EQ(producer->getWaitingCount(), 1);

  // Three pictures meet a count of 1. It goes to 0 and has to stay there; at -2 it would let all
  // three of the asks further down go out.
  for (int i = 0; i < 3; ++i)
    sendToClient("frontPicture", picture(1, 1, "x"));
  ASSERT_TRUE(waitGui([&] { return video->endLengths().size() == 3; }));
  EXPECT_EQ(producer->getWaitingCount(), 0);

  // With the count at 0, two asks go out and the third waits.
  for (int i = 0; i < 3; ++i)
  {
    // A pass is awaited after each ask, so that each has its own chance to be sent and several do
    // not merge into one.
    producer->requestNextFrameNow();
    ASSERT_TRUE(waitForPasses());
  }
  // The 2 requests of the start and 2 of the three asks; the third finds two still waiting.
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 4u);
  EXPECT_EQ(producer->getWaitingCount(), 2);
}

// With an interval of 0 the rule of half the interval is switched off; taken literally it would
// ask on nearly every pass.
TEST_F(OvQClientVideoProducerTest, WithAnIntervalOfZeroPicturesAreAskedOnlyOnDemand)
{
  setInterval(QStringLiteral("front_VideoData"), 0);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  sendToClient("frontPicture", picture(1, 1, "x"));
  ASSERT_TRUE(waitGui([&] { return producer->getWaitingCount() == 0; }));

  // However far the clock moves, no timed request may follow.
  setNow(100000);
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  producer->requestNextFrameNow();
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
}

TEST_F(OvQClientVideoProducerTest, OptimisedPicturesAreAskedAsSoonAsThePreviousArrived)
{
  setInterval(QStringLiteral("front_VideoData"), 1000);
  addCommand("getPicture", "frontPicture");
  addCommand("getPictureOptim", "frontOptim");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontOptim"), 2u);
  // The camera offers both commands, and the plain one must stay unused.
  EXPECT_TRUE(sentUnder("frontPicture").empty());

  sendToClient("frontOptim", picture(1, 1, "x"));
  // The clock stands still: the interval would not allow it.
  EXPECT_TRUE(server.waitUntil([&] { return sentUnder("frontOptim").size() >= 3; }));
  // One arrival brings one new request, not a stream of them: the next has to wait for the next
  // picture.
  EXPECT_EQ(requestsAfterPasses("frontOptim"), 3u);
}

TEST_F(OvQClientVideoProducerTest, ACameraCommandForThisCameraAsksForAPicture)
{
  setInterval(QStringLiteral("front_VideoData"), 0);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);

  // Neither of these two may ask for a picture: the first names another camera, the second differs
  // only in its capital letter, and the comparison heeds case.
  producer->handleCameraCommandSent(39, QStringLiteral("rear"));
  producer->handleCameraCommandSent(39, QStringLiteral("Front"));
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  producer->handleCameraCommandSent(39, QStringLiteral("front"));
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
}

TEST_F(OvQClientVideoProducerTest, TheCommandersCameraCommandsReachTheProducer)
{
  setInterval(QStringLiteral("front_VideoData"), 0);
  addCommand("getPicture", "frontPicture");
  // The producer is not handed the commander by the test, so it has to find it through the robot.
  // It is therefore set before start().
  OvQRobotCommander *commander = new OvQRobotCommander(ROBOT_ID);
  robot->setRobotCommander(commander);
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);

  commander->postCameraCommandSent(39, QStringLiteral("rear"));
  // The commander's report is delivered through the event queue, so it has to be processed before
  // a count means anything.
  processPostedEvents();
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  commander->postCameraCommandSent(39, QStringLiteral("front"));
  processPostedEvents();
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
}

TEST_F(OvQClientVideoProducerTest, PausingStopsTheRequestsAndResumingStartsThemAgain)
{
  setInterval(QStringLiteral("front_VideoData"), 0);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);

  producer->pauseProduction();
  EXPECT_TRUE(producer->isPaused());
  ASSERT_TRUE(waitForStops("frontPicture"));
  // An ask during the pause must not reach the server, although the count of 1 would leave room
  // for it.
  producer->requestNextFrameNow();
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);

  producer->resumeProduction();
  EXPECT_FALSE(producer->isPaused());
  ASSERT_TRUE(waitForRepeating("frontPicture", 2));
  // Resuming registers the request a second time, to match the stop that pausing sent.
  EXPECT_EQ(repeatingIntervals("frontPicture"), (std::vector<int>{-1, -1}));
  // One request more than before the pause.
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 3u);
  EXPECT_EQ(stopCount("frontPicture"), 1u);
}

TEST_F(OvQClientVideoProducerTest, RestartReadsTheIntervalsAgainAndAsksAgain)
{
  setInterval(QStringLiteral("front_VideoData"), 300);
  setInterval(QStringLiteral("front_SlowVideoData"), 3000);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForRepeating("frontPicture"));

  // Changed preferences stay without effect until restartProduction() reads them again.
  setInterval(QStringLiteral("front_VideoData"), 120);
  setInterval(QStringLiteral("front_SlowVideoData"), 1200);
  producer->setSlowVideo(true);
  producer->restartProduction();
  // The slow setting was made before the restart and survives it, so the new slow interval
  // applies.
  EXPECT_EQ(producer->getCurrentInterval(), 1200);
  producer->setSlowVideo(false);
  EXPECT_EQ(producer->getCurrentInterval(), 120);
  ASSERT_TRUE(waitForRepeating("frontPicture", 2));
  EXPECT_EQ(repeatingIntervals("frontPicture"), (std::vector<int>{-1, -1}));
}

TEST_F(OvQClientVideoProducerTest, APictureTooLongForTheBufferFinishesTheWriteEmpty)
{
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  video->myMaxLength = 8;

  // Ten bytes against a limit of 8. The write has already begun when the length is refused, so it
  // has to be finished with length 0, leaving no new frame.
  sendToClient("frontPicture", picture(4, 4, "0123456789"));
  ASSERT_TRUE(waitGui([&] { return video->endLengths().size() == 1; }));
  EXPECT_EQ(video->endLengths(), std::vector<int>{0});
  EXPECT_FALSE(video->isNewFrame());
  EXPECT_FALSE(video->hasFrame());

  // A picture that fits gets through afterwards, which shows that the refused one did not leave
  // the write open.
  sendToClient("frontPicture", picture(2, 2, "0123"));
  ASSERT_TRUE(waitGui([&] { return video->endLengths().size() == 2; }));
  EXPECT_EQ(video->endLengths(), (std::vector<int>{0, 4}));
  EXPECT_EQ(video->frameBytes(), "0123");
}

TEST_F(OvQClientVideoProducerTest, PicturesBeforeInitializationOrWithoutVideoDataAreDropped)
{
  addCommand("getPicture", "frontPicture");
  ExposedVideoProducer early(QString::fromLatin1(CAMERA), &cameras, &client);
  // The video data knows its producer, but setVideoData() is never called, so the producer is
  // still uninitialized.
  RecordingVideoData earlyVideo(ROBOT_ID, QString::fromLatin1(CAMERA), &early);
  OvNetPacket packet;
  packet.byte2ToBuf(2);
  packet.byte2ToBuf(2);
  packet.dataToBuf("abcd", 4);
  {
    LogCapture log(OvLog::Terse);
    early.handleVideoPacket(&packet);
    EXPECT_TRUE(log.contains("OvQClientVideoProducer: handleVideoPacket called before initialized"));
  }
  EXPECT_TRUE(earlyVideo.endLengths().empty());
  EXPECT_EQ(early.getWaitingCount(), 0);

  ASSERT_NO_FATAL_FAILURE(start());
  // Stopping takes the video data away after initialization, so the same call now fails at a
  // different check than above.
  producer->stopProduction();
  QtMessageCapture messages;
  // The packet is used a second time and has to be read from its beginning again.
  packet.resetRead();
  producer->handleVideoPacket(&packet);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"(packet != NULL) && (myVideoData != NULL)\"")));
  EXPECT_TRUE(video->endLengths().empty());
}

TEST_F(OvQClientVideoProducerTest, APictureWithoutItsSizeIsDropped)
{
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  // One byte cannot hold the four bytes of width and height. Such a packet is dropped before a
  // write begins, so it leaves no length behind, unlike a picture that is too long.
  sendToClient("frontPicture", WireWriter().u8(7));
  // The whole picture follows on the same connection; once its length is recorded, the short one
  // has been dealt with.
  sendToClient("frontPicture", picture(3, 1, "abc"));
  ASSERT_TRUE(waitGui([&] { return video->endLengths().size() == 1; }));
  EXPECT_EQ(video->endLengths(), std::vector<int>{3});
  EXPECT_EQ(video->getWidth(), 3);
}

TEST_F(OvQClientVideoProducerTest, StopProductionRemovesHandlerAndPassCallbackAndDetachesTheData)
{
  setInterval(QStringLiteral("front_VideoData"), 0);
  addCommand("getPicture", "frontPicture");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);

  producer->stopProduction();
  EXPECT_EQ(video->getProducer(), nullptr);
  // Without its pass callback the producer has nothing left that would turn this ask into a
  // request.
  producer->requestNextFrameNow();
  EXPECT_EQ(requestsAfterPasses("frontPicture"), 2u);
  sendToClient("frontPicture", picture(1, 1, "x"));
  // Waits until the picture has reached the client; without it the check below could pass before
  // the picture arrived.
  EXPECT_TRUE(flushToClient(MARKER));
  EXPECT_TRUE(video->endLengths().empty());
}

} // namespace
