// The sound file player: a file reaches the device's callbacks and the device
// is closed after it; without a device nothing opens and one line is logged;
// a device that hangs or never calls back holds neither play() nor the end of
// the player.

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeAudioHost.h"
#include "LogCapture.h"
#include "OvSoundFile.h"
#include "OvSoundFilePlayer.h"
#include "TempDir.h"
#include "WaitFor.h"

namespace
{
/// Peak of the tone the tests play, in 16-bit units.
const short TONE = 8000;

/// A mono tone of the frames at the rate: TONE and -TONE in turn, so that no
/// sample of it is silence whichever the down-sampling keeps.
std::string writeTone(const TempDir &dir, int rate, int frames)
{
  const std::string path = dir.path() + "/tone.wav";
  std::vector<short> samples(static_cast<size_t>(frames));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i % 2) == 0 ? TONE : static_cast<short>(-TONE);
  OvSoundFile file(path.c_str());
  EXPECT_TRUE(file.create(rate, 1));
  EXPECT_TRUE(file.writeSamples(samples.data(), static_cast<unsigned>(samples.size())));
  file.close();
  return path;
}

/// Runs the call on a thread of its own; whether it returned within a few
/// seconds. When it did not, unblock lets it go, and it is waited for.
bool returnsAtOnce(const std::function<void()> &call, const std::function<void()> &unblock = [] {})
{
  std::future<void> done = std::async(std::launch::async, call);
  const bool isAtOnce = done.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  if (!isAtOnce)
    unblock();
  done.get();
  return isAtOnce;
}

class OvSoundFilePlayerTest : public ::testing::Test
{
protected:
  void TearDown() override { host.stopPumping(); }

  TempDir dir{"soundplayer"};
  FakeAudioHost host;
  LogCapture log;
};
} // namespace

TEST_F(OvSoundFilePlayerTest, AFileIsHeardOnTheDeviceWhichIsClosedAfterIt)
{
  struct Case
  {
    int fileRate;
    int deviceRate;
  };
  // A wideband file is played at the wideband rate, a narrower one at the
  // narrowband rate.
  for (const Case &c : {Case{22050, 16000}, Case{11025, 8000}})
  {
    SCOPED_TRACE(c.fileRate);
    FakeAudioHost library;
    const int frames = c.fileRate / 4;
    const std::string path = writeTone(dir, c.fileRate, frames);
    // Each callback asks for one frame of the engine, as the library does.
    library.startPumping(static_cast<unsigned long>(c.deviceRate / 50));
    OvSoundFilePlayer player(&library);
    player.play(path);
    ASSERT_TRUE(waitFor([&] { return player.playedCount() == 1; }, 10000)) << log.text();

    library.stopPumping();
    const std::vector<float> heard = library.sounded();
    // Every frame of the file at the device's rate, give or take a sample of
    // the down-sampling, and at the tone's level.
    const double expected = static_cast<double>(frames) * c.deviceRate / c.fileRate;
    EXPECT_NEAR(static_cast<double>(heard.size()), expected, expected / 100);
    for (float sample : heard)
      ASSERT_NEAR(std::abs(sample), TONE / 32768.0f, 1e-4f);
    ASSERT_NE(library.current(), nullptr);
    EXPECT_EQ(library.current()->outputChannels, 1);
    EXPECT_EQ(library.current()->inputChannels, 0);
    EXPECT_EQ(library.current()->sampleRate, static_cast<double>(c.deviceRate));
    EXPECT_EQ(library.openCount(), 0);
    EXPECT_TRUE(player.isIdle());
  }
}

TEST_F(OvSoundFilePlayerTest, FilesAskedForWhilePlayingFollowAndAWaitingOneIsNotQueuedTwice)
{
  const std::string path = writeTone(dir, 16000, 1600);
  OvSoundFilePlayer player(&host);
  // Nothing calls back yet: the first file waits at its end for the device
  // while it is asked for twice more.
  player.play(path);
  ASSERT_TRUE(waitFor([&] { return host.current() != nullptr && host.current()->started; }, 10000));
  player.play(path);
  player.play(path);
  host.startPumping();
  ASSERT_TRUE(waitFor([&] { return player.isIdle(); }, 10000));
  EXPECT_EQ(player.playedCount(), 2);
}

TEST_F(OvSoundFilePlayerTest, WithoutADeviceNothingOpensAndOneLineIsLogged)
{
  const std::string path = writeTone(dir, 16000, 1600);
  host.devices = 0;
  {
    OvSoundFilePlayer player(&host);
    for (int i = 0; i < 3; ++i)
    {
      player.play(path);
      ASSERT_TRUE(waitFor([&] { return player.isIdle(); }, 10000));
    }
    EXPECT_EQ(player.playedCount(), 0);
  }
  EXPECT_TRUE(host.opened.empty());
  EXPECT_EQ(host.initializeCalls, 3);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"OvSoundFilePlayer: no audio output device; sounds are not played."});
}

TEST_F(OvSoundFilePlayerTest, ADeviceThatHangsNeverHoldsTheCaller)
{
  const std::string path = writeTone(dir, 16000, 1600);
  host.hold();
  host.startPumping();
  OvSoundFilePlayer player(&host);

  EXPECT_TRUE(returnsAtOnce([&] {
    player.play(path);
    waitFor([&] { return host.isHanging(); }, 10000);
    // Asked again while the device hangs.
    player.play(path);
  }, [&] { host.release(); }));
  EXPECT_TRUE(host.isHanging());
  EXPECT_FALSE(player.isIdle());

  host.release();
  ASSERT_TRUE(waitFor([&] { return player.isIdle(); }, 10000));
  EXPECT_EQ(player.playedCount(), 2);
  EXPECT_FALSE(host.sounded().empty());
}

TEST_F(OvSoundFilePlayerTest, ADeviceThatNeverCallsBackIsGivenUpAndDoesNotHoldTheEnd)
{
  // Four seconds of sound that nobody plays.
  const std::string path = writeTone(dir, 16000, 64000);
  auto player = std::make_unique<OvSoundFilePlayer>(&host);
  player->play(path);
  ASSERT_TRUE(waitFor([&] { return host.current() != nullptr && host.current()->started; }, 10000));
  // The player ends while the sound is being fed: it stops within a frame.
  EXPECT_TRUE(returnsAtOnce([&] { player.reset(); }, [&] { host.startPumping(); }));
  EXPECT_EQ(host.openCount(), 0);
  EXPECT_TRUE(host.sounded().empty());

  // Fed to the end, the last frames are waited for only so long.
  player = std::make_unique<OvSoundFilePlayer>(&host);
  player->play(writeTone(dir, 16000, 1600));
  ASSERT_TRUE(waitFor([&] { return player->isIdle(); }, 10000));
  EXPECT_EQ(player->playedCount(), 0);
  EXPECT_EQ(host.openCount(), 0);
}
