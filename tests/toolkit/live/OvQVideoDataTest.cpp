/*
 * Checks the frame buffer that a video producer fills and a display reads, including frames that
 * do not fit, reads during writes, and the age of the last frame. Writers work between
 * beginWrite() and endWrite(), readers between beginRead() and endRead(), and writeFrame() bundles
 * the writer's steps for the tests. The fixture's video takes its time from myNow, so ages are
 * exact numbers; one test uses the real clock instead. Pausing and resuming is passed on to a fake
 * producer that counts the calls.
 */
#include "OvQVideoData.h"
#include "OvQVideoProducer.h"

#include "ClockedVideoData.h"
#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

namespace {

// setVideoData() does nothing because the tests write the frames themselves; the base class
// supplies the pause and resume counters.
class VideoDataFakeVideoProducer : public CountingProducer<OvQVideoProducer>
{
public:
  void setVideoData(OvQVideoData *) override {}
};

/// Writes one frame as the video producer does; whether it fitted.
bool writeFrame(OvQVideoData &video, int width, int length, char fill)
{
  video.beginWrite();
  video.setSize(width, width / 2);
  bool isFitting = video.setBufferLength(length);
  // The bytes are touched only after the length was accepted: -1 cast to size_t would be a huge
  // count. endWrite() follows in both cases, so every beginWrite() is paired, and it is given the
  // refused length as well.
  if (isFitting)
    memset(video.getWriteBuffer(), fill, static_cast<size_t>(length));
  video.endWrite(length);
  return isFitting;
}

class OvQVideoDataTest : public ::testing::Test
{
protected:
  VideoDataFakeVideoProducer myProducer;
  ClockedVideoData myVideo{3, QStringLiteral("front"), &myProducer};
};

TEST_F(OvQVideoDataTest, Defaults)
{
  EXPECT_EQ(myVideo.robotId(), 3);
  EXPECT_EQ(myVideo.cameraName(), QStringLiteral("front"));
  EXPECT_EQ(myVideo.getSource(), &myProducer);
  EXPECT_FALSE(myVideo.isPausable());
  EXPECT_STREQ(myVideo.getFormat(), "JPEG");
  EXPECT_EQ(myVideo.getWidth(), 0);
  EXPECT_EQ(myVideo.getHeight(), 0);
  EXPECT_EQ(myVideo.getBufferLength(), 0);
  EXPECT_FALSE(myVideo.hasFrame());
  EXPECT_FALSE(myVideo.isNewFrame());
  // Neither a frame nor a resume yet: as long ago as can be.
  EXPECT_EQ(myVideo.getMSecsSinceLastFrame(), INT_MAX);

  QtMessageCapture qt;
  OvQVideoData orphan(1, QString(), nullptr);
  EXPECT_TRUE(qt.contains("ASSERT: \"myProducer != NULL\""));
  EXPECT_EQ(orphan.cameraName(), QStringLiteral(""));
  EXPECT_FALSE(orphan.isPaused());
  orphan.pauseVideo();
  orphan.resumeVideo();
  // One assertion comes from pauseVideo() and one from resumeVideo(); isPaused() asked without a
  // producer adds none.
  EXPECT_EQ(qt.count("ASSERT: \"getSource() != NULL\""), 2);
}

TEST_F(OvQVideoDataTest, BufferLimits)
{
  struct Case
  {
    int length;
    bool isFitting;
    int storedLength;
  };
  // All rows share one video. The row one byte over the limit follows the row that stored
  // BUFFER_SIZE, so its 0 shows that a refused length resets the stored one instead of leaving it.
  const Case cases[] = {
    {0, true, 0},
    {1, true, 1},
    {OvQVideoData::BUFFER_SIZE, true, OvQVideoData::BUFFER_SIZE},
    // A frame that does not fit is dropped, never cut.
    {OvQVideoData::BUFFER_SIZE + 1, false, 0},
    {INT_MAX, false, 0},
    {-1, false, 0},
  };
  QtMessageCapture qt;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.length);
    myVideo.beginWrite();
    EXPECT_EQ(myVideo.setBufferLength(c.length), c.isFitting);
    EXPECT_EQ(myVideo.getBufferLength(), c.storedLength);
    myVideo.endWrite(c.length);
  }
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQVideoData::setBufferLength invalid length %1")
                            .arg(OvQVideoData::BUFFER_SIZE + 1)));
  EXPECT_TRUE(qt.contains("OvQVideoData::setBufferLength invalid length -1"));
}

TEST_F(OvQVideoDataTest, FlagsOfAFrame)
{
  struct Case
  {
    const char *what;
    int length;
    bool isNewFrame;
    bool hasFrame;
  };
  // The two flags part ways for an empty frame: it counts as new, yet there is no picture to show.
  // Each row gets its own video, so no flag carries over.
  const Case cases[] = {
    {"empty frame", 0, true, false},
    {"frame", 100, true, true},
    {"frame too large", OvQVideoData::BUFFER_SIZE + 1, false, false},
    {"negative length", -5, false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    ClockedVideoData video(1, QStringLiteral("front"), &myProducer);
    writeFrame(video, 320, c.length, 'x');
    EXPECT_EQ(video.isNewFrame(), c.isNewFrame);
    EXPECT_EQ(video.hasFrame(), c.hasFrame);
  }
}

TEST_F(OvQVideoDataTest, DroppedFrameNeverShowsOldBytesAsNew)
{
  ASSERT_TRUE(writeFrame(myVideo, 320, 1000, 'a'));
  myVideo.beginRead();
  EXPECT_EQ(myVideo.getBufferLength(), 1000);
  myVideo.endRead();
  EXPECT_FALSE(myVideo.isNewFrame());

  // The buffer held 1000 bytes of 'a' before this. With the length back at 0, a reader cannot take
  // them for the picture of the refused 640 wide frame.
  EXPECT_FALSE(writeFrame(myVideo, 640, OvQVideoData::BUFFER_SIZE + 10, 'b'));
  EXPECT_FALSE(myVideo.isNewFrame());
  myVideo.beginRead();
  EXPECT_EQ(myVideo.getBufferLength(), 0);
  myVideo.endRead();

  // An unread frame followed by a dropped one is not announced either.
  ASSERT_TRUE(writeFrame(myVideo, 320, 10, 'c'));
  EXPECT_TRUE(myVideo.isNewFrame());
  EXPECT_FALSE(writeFrame(myVideo, 320, -1, 'd'));
  EXPECT_FALSE(myVideo.isNewFrame());
}

TEST_F(OvQVideoDataTest, FrameWrittenOnOneThreadIsReadWholeOnAnother)
{
  const int frameCount = 400;
  std::atomic<bool> isDone{false};
  std::thread writer([&] {
    // Every property follows from the frame number, which travels as the width. Frame 51 has
    // height 25, length 1000 + 1 * 997 = 1997 and fill 51, so a reader can tell when parts of two
    // frames are mixed.
    for (int frame = 1; frame <= frameCount; ++frame)
      writeFrame(myVideo, frame, 1000 + (frame % 50) * 997, static_cast<char>(frame % 128));
    isDone = true;
  });
  int reads = 0;
  int torn = 0;
  // The second condition lets the reader fetch a frame still unread when the writer finishes, so
  // at least one read happens even if the writer ran to its end first.
  while (!isDone || myVideo.isNewFrame())
  {
    if (!myVideo.isNewFrame())
    {
      std::this_thread::yield();
      continue;
    }
    myVideo.beginRead();
    int frame = myVideo.getWidth();
    int length = myVideo.getBufferLength();
    const char *bytes = myVideo.getBuffer();
    bool isWhole = myVideo.getHeight() == frame / 2 && length == 1000 + (frame % 50) * 997;
    // The comparison ends before endRead(), because afterwards the writer may replace the bytes.
    for (int i = 0; isWhole && i < length; ++i)
      isWhole = bytes[i] == static_cast<char>(frame % 128);
    myVideo.endRead();
    ++reads;
    if (!isWhole)
      ++torn;
  }
  writer.join();
  // The number of reads depends on scheduling, so no exact count is expected.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(myVideo.hasFrame());
}

TEST_F(OvQVideoDataTest, ElapsedTimeFollowsTheMonotonicClock)
{
  myVideo.myNow = 1000;
  writeFrame(myVideo, 320, 10, 'a');
  myVideo.myNow = 1500;
  EXPECT_EQ(myVideo.getMSecsSinceLastFrame(), 500);
  // A clock that went back gives no negative age.
  myVideo.myNow = 900;
  // 900 - 1000 would be -100; the age is held at 0.
  EXPECT_EQ(myVideo.getMSecsSinceLastFrame(), 0);
}

TEST_F(OvQVideoDataTest, ResumeForgetsTheLastFrame)
{
  myVideo.myNow = 1000;
  writeFrame(myVideo, 320, 10, 'a');
  EXPECT_TRUE(myVideo.hasFrame());

  myVideo.pauseVideo();
  EXPECT_EQ(myProducer.myPauses.load(), 1);
  EXPECT_TRUE(myVideo.isPaused());
  myVideo.myNow = 5000;
  myVideo.resumeVideo();
  EXPECT_EQ(myProducer.myResumes.load(), 1);
  EXPECT_FALSE(myVideo.isPaused());
  EXPECT_FALSE(myVideo.hasFrame());
  myVideo.myNow = 5200;
  // The age now counts from the resume, 5200 - 5000 = 200, and not from the frame at 1000, which
  // would give 4200.
  EXPECT_EQ(myVideo.getMSecsSinceLastFrame(), 200);

  // An empty frame does not end the wait for a picture after a resume; the 20 bytes below do.
  writeFrame(myVideo, 320, 0, 'b');
  EXPECT_FALSE(myVideo.hasFrame());
  writeFrame(myVideo, 320, 20, 'c');
  EXPECT_TRUE(myVideo.hasFrame());
}

TEST_F(OvQVideoDataTest, RealClockCountsFromTheLastFrame)
{
  VideoDataFakeVideoProducer producer;
  OvQVideoData video(1, QStringLiteral("front"), &producer);
  writeFrame(video, 320, 10, 'a');
  int age = video.getMSecsSinceLastFrame();
  EXPECT_GE(age, 0);
  // Generous for a loaded machine; the time of day would give hours.
  EXPECT_LT(age, 60000);
}

TEST_F(OvQVideoDataTest, FormatOfTheProducer)
{
  myVideo.beginWrite();
  myVideo.setFormat("PNG");
  myVideo.endWrite(0);
  myVideo.beginRead();
  EXPECT_STREQ(myVideo.getFormat(), "PNG");
  // Starting from -1 proves that getSize() fills in both values: 0 is the real size here, as only
  // the format was set.
  int width = -1;
  int height = -1;
  myVideo.getSize(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  myVideo.endRead();
}

} // namespace
