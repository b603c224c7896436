/*
 * Checks how an OvNetAudioIO engine cuts local sound (a PCM buffer, a raw file or a wave file)
 * into frames on its output ring, and how it packs, unpacks and records 16-bit samples. Each
 * engine sits on a fake device, and queued frames leave the ring when a test runs that device
 * through playFrame(), so queue sizes can be compared with exact numbers. Helpers write the sound
 * files into a temporary directory. Many inputs are ramps, in which a sample's value tells its
 * position and so exposes lost or reordered frames.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeAudioDevice.h"
#include "LogCapture.h"
#include "OvNetAudioIO.h"
#include "OvSoundFile.h"
#include "TempDir.h"
#include "WaitFor.h"

namespace
{

/// A wideband engine (320-sample frames at 16000 Hz) on a fake device, initialized.
struct LocalEngine
{
  // The engine's initializer reads `device`, so `device` must stay declared before `engine`:
  // members are built in declaration order, whatever the order written here.
  LocalEngine() : device(new FakeAudioDevice), engine(OvNetAudioIO::SPEEX_WB_FMT, 300, device)
  {
    initialized = engine.initialize();
  }

  /// The front frame of the output ring as the device plays it, in 16-bit units.
  std::vector<int> playFrame()
  {
    std::vector<float> out = device->runOutput(320);
    std::vector<int> samples;
    // A 16-bit value divided by 32768 is exact in a float, so the truncating cast gives back the
    // original, e.g. 325 / 32768.0f * 32768.0f is 325 again.
    for (float sample : out)
      samples.push_back(static_cast<int>(sample * 32768.0f));
    return samples;
  }

  FakeAudioDevice *device; // owned by the engine
  OvNetAudioIO engine;
  bool initialized = false;
};

// A value equals its index only up to 32767, the top of a short; the longest ramp used here has
// 320 * 40 = 12800 samples.
std::vector<short> ramp(size_t count)
{
  std::vector<short> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<short>(i);
  return samples;
}

// `samples` holds the channels interleaved, and its size counts the samples of all channels
// together. It is taken by value so that writeSamples() can be given a non-const pointer. A
// failing ASSERT leaves only this helper; the calling test records the failure and goes on.
void writeWave(const std::string &path, int rate, int channels, std::vector<short> samples)
{
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.create(rate, channels));
  ASSERT_TRUE(file.writeSamples(samples.data(), static_cast<unsigned>(samples.size())));
  file.close();
}

// Writes bare samples in the machine's byte order with no header, so the file carries neither a
// rate nor a channel count.
void writeRaw(const std::string &path, const std::vector<short> &samples)
{
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(samples.data(), sizeof(short), samples.size(), file);
  fclose(file);
}

} // namespace

TEST(NetAudioIOLocalTest, PlayingQueuesWholeFramesOnlyInOrder)
{
  LocalEngine local;
  ASSERT_TRUE(local.initialized);
  std::vector<short> samples = ramp(700);

  // 700 samples are two frames of 320 and a rest of 60, which is neither queued nor padded to a
  // third frame. Sample 5 of the second frame is therefore 320 + 5.
  EXPECT_TRUE(local.engine.playSound_PCM16(samples.data(), 700));

  EXPECT_EQ(local.engine.getOutputQueueSize(), 2);
  EXPECT_EQ(local.playFrame()[5], 5);
  EXPECT_EQ(local.playFrame()[5], 325);
  EXPECT_EQ(local.engine.getOutputQueueSize(), 0);
}

// Each player takes the output lock for one frame at a time, so the device's
// callback plays the first frames while the later ones are still being queued.
TEST(NetAudioIOLocalTest, PlayersLeaveTheOutputToTheCallbackBetweenFrames)
{
  // Far below the ring's capacity of 300, so no frame is dropped and the count at the end is
  // exact.
  const int frames = 40;
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<short> samples = ramp(320 * frames);
  const std::string raw = dir.file("sound.raw");
  writeRaw(raw, samples);
  const std::string wave = dir.file("sound.wav");
  writeWave(wave, 16000, 1, samples);

  struct Case
  {
    const char *name;
    std::function<bool(OvNetAudioIO &)> play;
  };
  const Case cases[] = {
      {"buffer",
       [&samples](OvNetAudioIO &engine) {
         // The shared samples are const while the player is handed a non-const pointer, so it
         // works on its own copy.
         std::vector<short> copy = samples;
         return engine.playSound_PCM16(copy.data(), static_cast<unsigned>(copy.size()));
       }},
      {"raw file", [&raw](OvNetAudioIO &engine) { return engine.playSound_PCM16File(raw.c_str()); }},
      {"wave file", [&wave](OvNetAudioIO &engine) { return engine.playSoundFile(wave.c_str()); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    LocalEngine local;
    ASSERT_TRUE(local.initialized);
    std::atomic<bool> played{false};
    std::atomic<bool> result{false};
    // The player runs on its own thread while the test thread takes the part of the device
    // callback, polling the queue and then playing the front frame.
    std::thread player([&] {
      result = c.play(local.engine);
      played = true;
    });

    // The first time the device finds something queued, the player is not done yet.
    int seen = 0;
    ASSERT_TRUE(waitFor([&] {
      seen = local.engine.getOutputQueueSize();
      return seen > 0;
    }));
    EXPECT_LT(seen, frames);
    std::vector<int> first = local.playFrame();
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[319], 319);

    player.join();
    EXPECT_TRUE(result);
    // Only the one frame played above has left the ring, so 40 - 1 remain. Read after the join,
    // when nothing is being queued any more.
    EXPECT_EQ(local.engine.getOutputQueueSize(), frames - 1);
  }
}

TEST(NetAudioIOLocalTest, SoundFileIsDownSampledAndMixedToOneChannel)
{
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // 48000 Hz stereo: the left channel counts up, the right one adds 100.
  std::vector<short> samples;
  // 1920 stereo sample frames at 48000 Hz become 1920 / 3 = 640 at 16000 Hz, exactly two engine
  // frames. Output sample n comes from i = 3n, whose channels 6n and 6n + 100 average to 6n + 50.
  for (int i = 0; i < 960 * 2; ++i)
  {
    samples.push_back(static_cast<short>(i * 2));
    samples.push_back(static_cast<short>(i * 2 + 100));
  }
  const std::string path = dir.file("stereo.wav");
  writeWave(path, 48000, 2, samples);

  LocalEngine local;
  ASSERT_TRUE(local.initialized);
  EXPECT_TRUE(local.engine.playSoundFile(path.c_str()));

  // Every third sample frame, the mean of its two channels.
  ASSERT_EQ(local.engine.getOutputQueueSize(), 2);
  std::vector<int> first = local.playFrame();
  EXPECT_EQ(first[0], 50);
  EXPECT_EQ(first[1], 56);
  EXPECT_EQ(first[319], 319 * 6 + 50);
  std::vector<int> second = local.playFrame();
  EXPECT_EQ(second[0], 320 * 6 + 50);
}

TEST(NetAudioIOLocalTest, PlayingRefusesWhatItCannotRead)
{
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string lowRate = dir.file("low.wav");
  // A valid file whose rate alone makes it unplayable: 8000 Hz would need up-sampling to reach the
  // engine's 16000 Hz.
  writeWave(lowRate, 8000, 1, ramp(800));
  const std::string missing = dir.file("missing.raw");

  LocalEngine local;
  ASSERT_TRUE(local.initialized);
  LogCapture log(OvLog::Terse);

  EXPECT_FALSE(local.engine.playSoundFile(lowRate.c_str()));
  EXPECT_TRUE(log.contains("OvNetAudioIO::playSoundFile: error, I can only down-sample to 16000 Hz from a higher "
                           "rate (your file is 8000 Hz)."))
      << log.text();
  EXPECT_FALSE(local.engine.playSoundFile(missing.c_str()));
  EXPECT_TRUE(log.contains("OvNetAudioIO: Error opening sound file \"" + missing + "\"."));
  EXPECT_FALSE(local.engine.playSound_PCM16File(missing.c_str()));
  EXPECT_TRUE(log.contains("OvNetAudio: Could not open file \"" + missing + "\": "));
  EXPECT_EQ(local.engine.getOutputQueueSize(), 0);
}

TEST(NetAudioIOLocalTest, EncodedBufferHoldsWholeFramesAndDecodesBack)
{
  LocalEngine local;
  ASSERT_TRUE(local.initialized);
  // A sawtooth that repeats every 50 samples and runs from -7500 to 7200, well inside the 16-bit
  // range.
  std::vector<short> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>((i % 50) * 300 - 7500);

  char tiny[3];
  // Three bytes cannot even hold the 4-byte frame count that opens the buffer.
  EXPECT_EQ(local.engine.encodePCM16(samples.data(), 1000, tiny, 3), -2);
  char small[10];
  // Ten bytes hold the frame count and the first frame's length, 4 + 4, but leave only two for its
  // data.
  EXPECT_EQ(local.engine.encodePCM16(samples.data(), 1000, small, sizeof(small)), -2);

  std::vector<char> buf(4096);
  const int used = local.engine.encodePCM16(samples.data(), 1000, buf.data(), static_cast<int>(buf.size()));
  // The headers alone take 4 + 3 * 4 = 16 bytes, so anything above that is encoded sound.
  ASSERT_GT(used, 4 + 3 * 4);
  int32_t frames = 0;
  std::memcpy(&frames, buf.data(), 4);
  EXPECT_EQ(frames, 3); // the last 40 samples are dropped
  int position = 4;
  // Walks the layout: a 4-byte length followed by that many bytes, once per frame. Ending exactly
  // at `used` proves that the return value covers everything written and nothing more.
  for (int frame = 0; frame < 3; ++frame)
  {
    int32_t length = 0;
    std::memcpy(&length, buf.data() + position, 4);
    EXPECT_GT(length, 0);
    position += 4 + length;
  }
  EXPECT_EQ(position, used);

  std::vector<short> decoded(960);
  // Only the sample count, 3 * 320, is compared, since Speex is lossy and the decoded values
  // differ from the input.
  EXPECT_EQ(local.engine.decodePCM16(buf.data(), used, decoded.data()), 960);
  EXPECT_EQ(local.engine.decodePCM16(buf.data(), 3, decoded.data()), -2);
}

TEST(NetAudioIOLocalTest, RawInputFramesAreMixedScaledAndSaturated)
{
  struct Case
  {
    float multiplier;
    short left, right;
    short stored;
  };
  // The multiplier and the limits apply to each channel before the two are averaged. The mean is
  // cut toward zero: -1001 and 0 give -500.5, stored as -500, and the last case gives 15383.5,
  // stored as 15383.
  const Case cases[] = {
      {1.0f, 1000, 3000, 2000},
      {1.0f, -1001, 0, -500},
      {2.0f, 20000, 20000, 32767},   // each doubled channel holds at the top
      {2.0f, -20000, -20000, -32768}, // and at the bottom
      {2.0f, 20000, -1000, 15383},    // (32767 - 2000) / 2
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.multiplier << " x (" << c.left << ", " << c.right << ")");
    LocalEngine local;
    ASSERT_TRUE(local.initialized);
    local.engine.setInputSignalMultiplier(c.multiplier);
    std::vector<short> stereo;
    for (int i = 0; i < 320; ++i)
    {
      stereo.push_back(c.left);
      stereo.push_back(c.right);
    }
    local.engine.pushInputFrame_NoLock(stereo.data(), 320, 2);
    // Filled with 1, a value no case expects, so samples left unwritten would show. The pop takes
    // the buffer size in bytes, 320 * 2 = 640, but returns a count of samples.
    std::vector<short> frame(320, 1);
    EXPECT_EQ(local.engine.popInputFrame(frame.data(), 640), 320);
    EXPECT_EQ(frame[0], c.stored);
    EXPECT_EQ(frame[319], c.stored);
    // One pushed frame makes exactly one queued frame; an empty queue answers -1.
    EXPECT_EQ(local.engine.popInputFrame(frame.data(), 640), -1);
  }
}
