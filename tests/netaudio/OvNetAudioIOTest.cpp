/*
 * Checks the frame ring by itself and then the engine around it: decoding into the output ring,
 * mixing in the device callback, recording, stop requests, request names, configuration and
 * statistics. EngineOnFakeDevice joins an engine to a fake device, whose run calls stand in for
 * the audio callback on the test's own thread. EngineProbe reaches the protected rings and the
 * statistics clock, so a test can queue exact samples without the codec and let time pass without
 * waiting. A typical test queues frames, runs the device, then compares the samples, the
 * callback's result and the counters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "FakeAudioDevice.h"
#include "LogCapture.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvNetAudioIO.h"
#include "Speex.h"
#include "TempDir.h"

namespace
{

/// The engine with a look at its layer rings and statistics clock.
class EngineProbe : public OvNetAudioIO
{
public:
  using OvNetAudioIO::OvNetAudioIO;

  // Counts slots, including null ones for layers that have no ring yet; layerRings() counts only
  // the slots with a ring.
  size_t layerEntries()
  {
    myAuxLayersMutex.lock();
    const size_t entries = myAuxLayers.size();
    myAuxLayersMutex.unlock();
    return entries;
  }

  // Comparing this with layerEntries() shows whether a high layer number made only its own ring or
  // also rings for the numbers below it.
  int layerRings()
  {
    myAuxLayersMutex.lock();
    int rings = 0;
    for (FrameRing *ring : myAuxLayers)
      rings += ring != nullptr ? 1 : 0;
    myAuxLayersMutex.unlock();
    return rings;
  }

  /// Queues a frame of exactly these samples on a layer's ring.
  void pushLayerFrame(unsigned short layer, const std::vector<short> &samples)
  {
    // Held from the resize to the push, since growing the vector may move the entries that another
    // user of the layers is reading.
    myAuxLayersMutex.lock();
    // The vector is indexed by layer number, so layer 2 needs three entries. The added ones start
    // as null, which means no ring.
    if (myAuxLayers.size() <= layer)
      myAuxLayers.resize(layer + 1u, nullptr);
    if (myAuxLayers[layer] == nullptr)
      myAuxLayers[layer] = new FrameRing(500);
    // The ring keeps the pointer it is given, so it gets a heap copy of its own instead of the
    // caller's vector data.
    myAuxLayers[layer]->push(copyOf(samples), static_cast<unsigned>(samples.size()));
    myAuxLayersMutex.unlock();
  }

  /// Queues a frame of exactly these samples on the output ring.
  void pushStreamFrame(const std::vector<short> &samples)
  {
    // FrameRing::push() grows a full ring by one slot, so this way in never drops a frame, unlike
    // pushOutputFrame() below.
    myOutputFramesMutex.lock();
    myOutputFrames.push(copyOf(samples), static_cast<unsigned>(samples.size()));
    myOutputFramesMutex.unlock();
  }

  /// Queues local sound as the players do: into the back slot, dropping the oldest when full.
  void pushOutputFrame(std::vector<short> samples)
  {
    // The lock is held around the whole call, as the callback takes frames from the same ring.
    // `samples` is a by-value copy because its data is passed as a non-const pointer.
    myOutputFramesMutex.lock();
    pushOutputFrame_NoLock(samples.data(), static_cast<unsigned>(samples.size()), SHRT_MIN);
    myOutputFramesMutex.unlock();
  }

  /// Moves the start of the statistics period back.
  void ageStatistics(int msec) { myStatsTime.addMsec(-msec); }

private:
  // The caller must hand the buffer on to a ring, as nothing here deletes it.
  static short *copyOf(const std::vector<short> &samples)
  {
    short *buffer = new short[samples.size()];
    std::memcpy(buffer, samples.data(), samples.size() * sizeof(short));
    return buffer;
  }
};

/// A wideband engine on a fake device, initialized.
struct EngineOnFakeDevice
{
  // The channel counts are set between building the device and initialize(), so that the engine
  // starts up with the layout the test asks for. With the default queue size the output ring holds
  // 300 frames.
  explicit EngineOnFakeDevice(int outputChannels = 1, int inputChannels = 1, int queueSize = 300)
    : device(new FakeAudioDevice), engine(OvNetAudioIO::SPEEX_WB_FMT, queueSize, device)
  {
    device->outputChannels = outputChannels;
    device->inputChannels = inputChannels;
    initialized = engine.initialize();
  }

  /// One encoded frame of a quiet tone.
  std::vector<char> encodedFrame()
  {
    // The codec takes one whole frame at a time, so the tone is exactly getFrameSize() samples
    // long. It is a sawtooth of period 40 running from -4000 to 3800.
    std::vector<short> tone(static_cast<size_t>(engine.getFrameSize()));
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<short>((i % 40) * 200 - 4000);
    std::vector<char> buf(128);
    const int bytes = engine.encodeFrame(tone.data(), buf.data(), static_cast<int>(buf.size()));
    // A failed encoding yields an empty vector, which a test can assert on before it uses the
    // frame.
    buf.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    return buf;
  }

  // Must stay declared before `engine`, whose initializer uses it.
  FakeAudioDevice *device; // owned by the engine
  EngineProbe engine;
  bool initialized = false;
};

// With the same value in every sample, a single sample read back identifies the frame it came
// from.
std::vector<short> constantFrame(size_t size, short value) { return std::vector<short>(size, value); }

} // namespace

TEST(FrameRingTest, CommitPushPopAndResetFollowTheCircle)
{
  // Two slots are enough to reach the full state quickly and then to force growth with a third
  // push.
  OvNetAudioIO::FrameRing ring(2);
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(ring.frontBuffer(), nullptr);

  ring.push(new short[3]{1, 2, 3}, 3);
  ring.push(new short[3]{4, 5, 6}, 3);
  EXPECT_TRUE(ring.full());
  EXPECT_EQ(ring.count(), 2);

  // A push onto a full ring grows it by one slot and keeps the order.
  ring.push(new short[3]{7, 8, 9}, 3);
  // Grows by exactly one slot, not by doubling, and the front must still be the first frame
  // pushed.
  EXPECT_EQ(ring.capacity(), 3);
  EXPECT_EQ(ring.count(), 3);
  EXPECT_EQ(ring.frontBuffer()[0], 1);
  ring.pop();
  EXPECT_EQ(ring.frontBuffer()[0], 4);
  ring.pop();
  EXPECT_EQ(ring.frontBuffer()[0], 7);
  ring.pop();
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(ring.count(), 0);

  // Emptied, the back is the first slot again and its buffer is kept for reuse.
  ASSERT_NE(ring.backBuffer(), nullptr);
  // commit() counts the back slot as filled without supplying a buffer, which is how a slot is
  // reused after its frame was popped.
  ring.commit();
  EXPECT_EQ(ring.count(), 1);
  ring.reset();
  EXPECT_TRUE(ring.empty());
  // reset() empties the ring but keeps the slot's buffer and its size of three samples, so a later
  // frame of that length needs no allocation.
  EXPECT_EQ(ring.backSize(), 3u);
}

TEST(NetAudioIOTest, DecodingPastTheCapacityWithoutPlaybackDropsTheOldestFrame)
{
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  std::vector<char> frame = fixture.encodedFrame();
  ASSERT_FALSE(frame.empty());

  // One frame more than the 300 the ring holds, with no device run in between to make room.
  for (int i = 0; i < 301; ++i)
    fixture.engine.playEncodedSoundFrame(frame.data(), static_cast<int>(frame.size()));

  EXPECT_EQ(fixture.engine.getOutputQueueSize(), 300);
  EXPECT_EQ(fixture.engine.getOutputFullCount(), 1u);

  // The frame dropped is the oldest one.
  fixture.engine.clearOutputQueue();
  // Values 0 to 300 are 301 frames, so the one holding 0 is dropped and the front becomes the one
  // holding 1.
  for (short value = 0; value <= 300; ++value)
    fixture.engine.pushOutputFrame(constantFrame(320, value));
  EXPECT_EQ(fixture.engine.getOutputQueueSize(), 300);
  std::vector<float> out = fixture.device->runOutput(320);
  EXPECT_FLOAT_EQ(out[0], 1 / 32768.0f);
  // The first overflow is still included: clearing the queue does not reset this counter.
  EXPECT_EQ(fixture.engine.getOutputFullCount(), 2u);
}

TEST(NetAudioIOTest, ReceivedFrameWithoutDataQueuesOneConcealmentFrameAndCountsNothing)
{
  OvConfig config; // outlives the engine, which leaves it on destruction
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  LogCapture log(OvLog::Normal);

  // Both forms of "no data" are tried, a null pointer and a valid pointer with length 0, and each
  // must queue one frame.
  fixture.engine.playEncodedSoundFrame(nullptr, 0);
  std::vector<char> frame = fixture.encodedFrame();
  fixture.engine.playEncodedSoundFrame(frame.data(), 0);

  EXPECT_EQ(fixture.engine.getOutputQueueSize(), 2);
  // Nothing decoded or received is reported for them.
  fixture.engine.addToConfig(&config, "Audio");
  // 1500 ms count as one whole second, which meets a period of 1.0, so the report is due. The two
  // queued frames appear in the queue size but not in the rates.
  config.findSection("Audio")->findParam("StatsReportFreq")->setDouble(1.0);
  fixture.engine.ageStatistics(1500);
  fixture.engine.logStatistics();
  EXPECT_TRUE(log.contains("decoding rate: 0.00 fps; current queue size: 2")) << log.text();
  EXPECT_TRUE(log.contains("0.000 KB/sec received and decoded")) << log.text();
}

TEST(NetAudioIOTest, CallbackWithBothQueuesEmptyWritesSilenceOrHonoursPlayedOutStop)
{
  for (int channels : {1, 2})
  {
    SCOPED_TRACE(channels);
    EngineOnFakeDevice fixture(channels);
    ASSERT_TRUE(fixture.initialized);

    // An underrun is not the end of the stream: the callback returns 0 to go on, fills every
    // channel with zeros and counts one empty frame.
    std::vector<float> out = fixture.device->runOutput(320);
    EXPECT_EQ(fixture.device->lastResult, 0);
    EXPECT_EQ(out, std::vector<float>(320u * channels, 0.0f));
    EXPECT_EQ(fixture.engine.getEmptyOutputFrameCount(), 1u);

    // With nothing left to play the same request ends the stream: the callback returns 1 and
    // clears the request, so that it does not stop a later stream. The empty-frame count stays at
    // 1, since ending is not an underrun.
    fixture.device->setStopRequest(OvNetAudioIO::STOP_PLAYED_OUT_REQUEST);
    out = fixture.device->runOutput(320);
    EXPECT_EQ(fixture.device->lastResult, 1);
    EXPECT_EQ(fixture.device->getStopRequest(), OvNetAudioIO::NO_STOP_REQUEST);
    EXPECT_EQ(out[0], 99.0f); // nothing written
    EXPECT_EQ(fixture.engine.getEmptyOutputFrameCount(), 1u);
  }
}

TEST(NetAudioIOTest, PlayedOutStopWaitsUntilTheQueuedFramesHavePlayed)
{
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  fixture.engine.pushStreamFrame(constantFrame(320, 1000));
  fixture.device->setStopRequest(OvNetAudioIO::STOP_PLAYED_OUT_REQUEST);

  // The request is already pending, yet a frame is queued, so the callback plays it and returns 0.
  // Only the next run finds the ring empty and returns 1.
  std::vector<float> out = fixture.device->runOutput(320);
  EXPECT_EQ(fixture.device->lastResult, 0);
  EXPECT_FLOAT_EQ(out[319], 1000 / 32768.0f);
  fixture.device->runOutput(320);
  EXPECT_EQ(fixture.device->lastResult, 1);

  // A stop-now request ends the stream at once, frames queued or not.
  fixture.engine.pushStreamFrame(constantFrame(320, 1000));
  fixture.device->setStopRequest(OvNetAudioIO::STOP_NOW_REQUEST);
  out = fixture.device->runOutput(320);
  EXPECT_EQ(fixture.device->lastResult, 1);
  EXPECT_EQ(out[0], 99.0f);
  // The frame stays in the ring; stopping at once neither plays nor discards it.
  EXPECT_EQ(fixture.engine.getOutputQueueSize(), 1);
}

TEST(NetAudioIOTest, OutputMixPutsTheLayerOnTheFirstChannelAndTheStreamOnTheOthers)
{
  // The two differ in sign and size, so a swap or a sum would show: adding them would give -1000 /
  // 32768.
  const float stream = 1000 / 32768.0f;
  const float layer = -2000 / 32768.0f;
  struct Case
  {
    int channels;
    size_t layerSize; // 0: no layer frame
    size_t streamSize;
    // Expected first-channel and other-channel values at sample 0 and at sample 200.
    float first0, other0, first200, other200;
  };
  // Sample 0 lies inside every queued frame, while sample 200 lies past the end of those 100 long,
  // so the pair shows the mix before and after a short frame runs out. In the mono rows the
  // other-channel values are placeholders and are not compared.
  const Case cases[] = {
      {2, 320, 320, layer, stream, layer, stream},    // left the layer, right the stream
      {1, 320, 320, layer, 0, layer, 0},              // mono carries the layer
      {2, 100, 320, layer, stream, stream, stream},   // once the layer ends, the stream everywhere
      {1, 100, 320, layer, 0, stream, 0},             // mono: the stream after the layer
      {2, 320, 100, layer, stream, layer, layer},     // once the stream ends, the layer everywhere
      {2, 0, 320, stream, stream, stream, stream},    // no layer
      {2, 320, 0, layer, layer, layer, layer},        // no stream
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, layer " << c.layerSize << ", stream "
                                    << c.streamSize);
    EngineOnFakeDevice fixture(c.channels);
    ASSERT_TRUE(fixture.initialized);
    if (c.streamSize > 0)
      fixture.engine.pushStreamFrame(constantFrame(c.streamSize, 1000));
    if (c.layerSize > 0)
    {
      // Layers 0 and 1 get null entries from this push, so the callback also has to pass over
      // layers without a ring.
      fixture.engine.pushLayerFrame(2, constantFrame(c.layerSize, -2000));
      // A layer with a higher number waits for the lower one.
      fixture.engine.pushLayerFrame(5, constantFrame(320, 7));
    }

    std::vector<float> out = fixture.device->runOutput(320);
    ASSERT_EQ(fixture.device->lastResult, 0);
    const size_t stride = static_cast<size_t>(c.channels);
    EXPECT_FLOAT_EQ(out[0], c.first0);
    // Output is interleaved, so sample 200 of the first channel is at index 200 * channels, i.e.
    // 400 for stereo, and its neighbour at 401.
    EXPECT_FLOAT_EQ(out[200 * stride], c.first200);
    if (c.channels > 1)
    {
      EXPECT_FLOAT_EQ(out[1], c.other0);
      EXPECT_FLOAT_EQ(out[200 * stride + 1], c.other200);
    }
    // Layer 5 has a ring of its own, so this size covers the stream's ring alone.
    EXPECT_EQ(fixture.engine.getOutputQueueSize(), 0);
  }
}

TEST(NetAudioIOTest, OutputMultiplierScalesThePlayedSamples)
{
  EngineOnFakeDevice fixture(2);
  ASSERT_TRUE(fixture.initialized);
  fixture.engine.setOutputSignalMultiplier(2.0f);
  fixture.engine.pushStreamFrame(constantFrame(320, 1000));
  // With no layer queued the stream fills both channels; the second is checked here, 1000 * 2.0 =
  // 2000.
  std::vector<float> out = fixture.device->runOutput(320);
  EXPECT_FLOAT_EQ(out[1], 2000 / 32768.0f);
}

TEST(NetAudioIOTest, FirstFrameOfLayerThreeMakesFourEntriesOneRingAndStartsOutput)
{
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  std::vector<char> frame = fixture.encodedFrame();

  fixture.engine.playEncodedAuxSoundFrame(frame.data(), static_cast<int>(frame.size()), 3);

  // Layer 3 is index 3, so the vector must reach four entries, but a ring is made only for that
  // layer.
  EXPECT_EQ(fixture.engine.layerEntries(), 4u);
  EXPECT_EQ(fixture.engine.layerRings(), 1);
  EXPECT_TRUE(fixture.device->outputActive);

  // A layer frame without data changes nothing.
  fixture.engine.playEncodedAuxSoundFrame(frame.data(), 0, 7);
  // Accepting the empty frame for layer 7 would have grown the vector to eight entries.
  EXPECT_EQ(fixture.engine.layerEntries(), 4u);
}

TEST(NetAudioIOTest, CapturedSamplesSaturateToSixteenBitsInsteadOfWrapping)
{
  struct Case
  {
    float multiplier;
    float input;
    short stored;
  };
  // Samples are scaled by the multiplier and by 32768, then cut toward zero. Full scale 1.0 gives
  // 32768, one above the largest short, so it is held at 32767, while -1.0 gives -32768 and just
  // fits. 0.00002 gives about 0.66 and is stored as 0, with either sign.
  const Case cases[] = {
      {1.0f, 0.5f, 16384},    {1.0f, -0.5f, -16384}, {1.0f, 1.0f, 32767},   {1.0f, -1.0f, -32768},
      {1.0f, 1.5f, 32767},    {1.0f, -1.5f, -32768}, {2.0f, 0.75f, 32767},  {2.0f, -0.75f, -32768},
      {2.0f, 0.25f, 16384},   {1.0f, 0.00002f, 0},   {1.0f, -0.00002f, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.multiplier << " x " << c.input);
    EngineOnFakeDevice fixture(1, 2);
    ASSERT_TRUE(fixture.initialized);
    fixture.engine.setInputSignalMultiplier(c.multiplier);

    // Stereo input: only the first channel is recorded.
    std::vector<float> input;
    // The second channel holds 0.1, about 3277 as a 16-bit value, so mixing it in would change the
    // stored sample. The float callback takes the first channel alone, while raw frames given to
    // pushInputFrame_NoLock() are averaged.
    for (int i = 0; i < 320; ++i)
    {
      input.push_back(c.input);
      input.push_back(0.1f);
    }
    EXPECT_EQ(fixture.device->runInput(input), 0);
    std::vector<short> frame(320);
    ASSERT_EQ(fixture.engine.popInputFrame(frame.data(), 640), 320);
    EXPECT_EQ(frame[0], c.stored);
    EXPECT_EQ(frame[319], c.stored);
  }
}

TEST(NetAudioIOTest, FullInputQueueDropsItsOldestFrameAndReusesBuffers)
{
  EngineOnFakeDevice fixture(1, 1, 3);
  ASSERT_TRUE(fixture.initialized);
  // Four frames of 0.1 to 0.4 go into a queue of three, so the frame of 0.1 is dropped.
  for (int i = 1; i <= 4; ++i)
    fixture.device->runInput(std::vector<float>(320, i / 10.0f));

  EXPECT_EQ(fixture.engine.getInputQueueSize(), 3);
  EXPECT_EQ(fixture.engine.getInputFullCount(), 1u);
  // Counts the buffers created, one per slot: the fourth frame was written into a buffer that
  // already existed.
  EXPECT_EQ(fixture.engine.getNewInputFrameCount(), 3u);
  std::vector<short> frame(320);
  ASSERT_EQ(fixture.engine.popInputFrame(frame.data(), 640), 320);
  // The expected value is cut to a short just as the stored one is: 0.2 * 32768 is 6553.6, stored
  // as 6553.
  EXPECT_EQ(frame[0], static_cast<short>(0.2f * 32768.0f));

  // Encoding takes frames oldest first until none is left.
  char buf[128];
  // The pop above took one of the three frames, so two can be encoded before -1 reports an empty
  // queue.
  EXPECT_GT(fixture.engine.getNextEncodedFrame(buf, sizeof(buf)), 0);
  EXPECT_GT(fixture.engine.getNextEncodedFrame(buf, sizeof(buf)), 0);
  EXPECT_EQ(fixture.engine.getNextEncodedFrame(buf, sizeof(buf)), -1);

  // Slots emptied by encoding are written again without new buffers.
  fixture.device->runInput(std::vector<float>(320, 0.5f));
  EXPECT_EQ(fixture.engine.getNewInputFrameCount(), 3u);
}

TEST(NetAudioIOTest, FullDuplexCallbackRecordsAndPlaysOrHonoursStops)
{
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  fixture.engine.pushStreamFrame(constantFrame(320, 1000));

  // One call serves both directions: the queued frame is played and the given input becomes one
  // recorded frame.
  std::vector<float> out = fixture.device->runInputAndOutput(std::vector<float>(320, 0.5f));
  EXPECT_EQ(fixture.device->lastResult, 0);
  EXPECT_FLOAT_EQ(out[0], 1000 / 32768.0f);
  EXPECT_EQ(fixture.engine.getInputQueueSize(), 1);

  // A played-out request runs only the output half.
  fixture.device->setStopRequest(OvNetAudioIO::STOP_PLAYED_OUT_REQUEST);
  // The output ring is already empty, so the request takes effect in this run. The input passed in
  // is discarded, which the unchanged queue size shows.
  fixture.device->runInputAndOutput(std::vector<float>(320, 0.5f));
  EXPECT_EQ(fixture.device->lastResult, 1);
  EXPECT_EQ(fixture.engine.getInputQueueSize(), 1);

  fixture.device->setStopRequest(OvNetAudioIO::STOP_NOW_REQUEST);
  fixture.device->runInputAndOutput(std::vector<float>(320, 0.5f));
  EXPECT_EQ(fixture.device->lastResult, 1);
  EXPECT_EQ(fixture.device->getStopRequest(), OvNetAudioIO::NO_STOP_REQUEST);
  // Stopping at once skips the recording half as well, so only the frame from the first run is
  // queued.
  EXPECT_EQ(fixture.engine.getInputQueueSize(), 1);
}

TEST(NetAudioIOTest, RequestNamesFollowTheCodecFormat)
{
  struct Case
  {
    int format;
    const char *serve;
    const char *client;
    const char *list;
    const char *layer;
  };
  const Case cases[] = {
      {OvNetAudioIO::SPEEX_WB_FMT, "serveAudioWB", "clientAudioWB", "listAuxAudioLayersWB", "serveAudioWBAux12"},
      {OvNetAudioIO::SPEEX_NB_FMT, "serveAudioNB", "clientAudioNB", "listAuxAudioLayersNB", "serveAudioNBAux12"},
      {OvNetAudioIO::OLD_COMPAT_FMT, "serveAudio", "clientAudio", "listAuxAudioLayers", "serveAudioAux12"},
  };
  for (const Case &c : cases)
  {
    // The engine is not initialized here: the names depend only on the format given to the
    // constructor. It takes over the device, as in the fixture.
    OvNetAudioIO engine(c.format, 300, new FakeAudioDevice);
    EXPECT_STREQ(engine.getServeAudioRequestName(), c.serve);
    EXPECT_STREQ(engine.getClientAudioRequestName(), c.client);
    EXPECT_STREQ(engine.getListAuxRequestName(), c.list);
    char name[24];
    // The layer number is appended in decimal to the serve name, e.g. "serveAudioWB" + "Aux" +
    // "12"; its 17 characters and the terminator fit into 24.
    engine.makeServeAuxRequestName(name, sizeof(name), 12);
    EXPECT_STREQ(name, c.layer);
  }

  LogCapture log(OvLog::Terse);
  OvNetAudioIO invalid(OvNetAudioIO::INVALID_FMT, 300, new FakeAudioDevice);
  EXPECT_EQ(invalid.getServeAudioRequestName(), nullptr);
  EXPECT_EQ(invalid.getClientAudioRequestName(), nullptr);
  EXPECT_EQ(invalid.getListAuxRequestName(), nullptr);
  char name[6];
  invalid.makeServeAuxRequestName(name, sizeof(name), 1);
  EXPECT_STREQ(name, "??ERR");
  EXPECT_TRUE(log.contains("** INTERNAL ERROR ** OvNetAudioIO::getServeAudioRequestName: have invalid/no codec "
                           "format. audio not initialized?"));
  // The message really begins the method's name with "Client" and no "get"; the comparison is by
  // exact text.
  EXPECT_TRUE(log.contains("** INTERNAL ERROR ** OvNetAudioIO::ClientAudioRequestName: have invalid/no codec "
                           "format. audio not initialized?"));
}

TEST(NetAudioIOTest, AudioSectionOffersTheEncoderSettingsAndAppliesThemAfterAFileIsRead)
{
  struct Expected
  {
    const char *name;
    int type;
    int priority;
  };
  // Compared by index, so the order in which the section lists its parameters counts too.
  const Expected expected[] = {
      {"EncodingQuality", 2, 1}, {"EncoderFilterNoise", 4, 1}, {"EncoderFilterNoiseAGC", 4, 1},
      {"StatsReportFreq", 2, 2}, {"VBR", 4, 2},                {"VAD", 4, 2},
      {"EncodingComplexity", 1, 2},
  };
  // Must stay above the fixture, since locals are destroyed in reverse order.
  OvConfig config; // outlives the engine, which leaves it on destruction
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  fixture.engine.addToConfig(&config, "Audio");
  OvConfigSection *section = config.findSection("Audio");
  ASSERT_NE(section, nullptr);
  std::vector<const OvConfigArg *> params;
  for (const OvConfigArg &arg : *section->getParams())
    params.push_back(&arg);
  // Stops the test on a mismatch, as the loop and the checks below index both lists by position.
  ASSERT_EQ(params.size(), 7u);
  for (size_t i = 0; i < params.size(); ++i)
  {
    EXPECT_STREQ(params[i]->getName(), expected[i].name);
    EXPECT_EQ(static_cast<int>(params[i]->getType()), expected[i].type);
    EXPECT_EQ(params[i]->getConfigPriority(), expected[i].priority);
  }
  // The defaults, 6.0 and 4, differ from the 3 and 7 in the file below, so the values found in the
  // codec must have come from the file.
  EXPECT_DOUBLE_EQ(params[0]->getDouble(), 6.0);
  EXPECT_DOUBLE_EQ(params[0]->getMaxDouble(), 10.0);
  EXPECT_EQ(params[6]->getInt(), 4);
  EXPECT_EQ(params[6]->getMinInt(), 1);
  EXPECT_EQ(params[6]->getMaxInt(), 8);

  TempDir dir;
  const std::string file = dir.write("audio.cfg", "Section Audio\nEncodingQuality 3\nEncodingComplexity 7\n");
  // Parsing is what carries the settings to the codec; the test itself sets nothing on the engine
  // afterwards.
  ASSERT_TRUE(config.parseFile(file.c_str()));
  // The cast gives null if the engine runs another codec, so it is checked before the Speex
  // getters are used.
  Speex *speex = dynamic_cast<Speex *>(fixture.engine.getCodec());
  ASSERT_NE(speex, nullptr);
  EXPECT_FLOAT_EQ(speex->getQuality(), 3.0f);
  EXPECT_EQ(speex->getComplexity(), 7);
}

TEST(NetAudioIOTest, StatisticsReportAfterThePeriodInWholeSeconds)
{
  OvConfig config; // outlives the engine, which leaves it on destruction
  EngineOnFakeDevice fixture;
  ASSERT_TRUE(fixture.initialized);
  fixture.engine.addToConfig(&config, "Audio");
  // A fraction on purpose: the elapsed time is counted in whole seconds, so the report is first
  // due at three.
  config.findSection("Audio")->findParam("StatsReportFreq")->setDouble(2.5);
  std::vector<char> frame = fixture.encodedFrame();
  // Six frames decoded and three played below leave three in the ring; over three seconds that
  // makes 2.00 decoded and 1.00 played per second.
  for (int i = 0; i < 6; ++i)
    fixture.engine.playEncodedSoundFrame(frame.data(), static_cast<int>(frame.size()));
  fixture.device->runOutput(320);
  fixture.device->runOutput(320);
  fixture.device->runOutput(320);

  LogCapture log(OvLog::Normal);
  fixture.engine.ageStatistics(2100);
  fixture.engine.logStatistics();
  EXPECT_EQ(log.count("Statistics"), 0u) << "two whole seconds are short of 2.5";

  // Ageing adds up: 2100 + 1000 ms make 3100, which counts as three whole seconds and passes 2.5.
  fixture.engine.ageStatistics(1000);
  fixture.engine.logStatistics();
  EXPECT_EQ(log.count("Statistics"), 1u);
  EXPECT_TRUE(log.contains("OvNetAudioIO: | audio playback:  1.00 fps; decoding rate: 2.00 fps; current queue "
                           "size: 3"))
      << log.text();
  char line[128];
  // Six frames of the encoded size in bytes, turned into KB and spread over the three whole
  // seconds, not over 3.1.
  snprintf(line, sizeof(line), "%.3f KB/sec received and decoded", frame.size() * 6 / 1024.0 / 3);
  EXPECT_TRUE(log.contains(line)) << log.text();

  // The period's counts start again; the next report waits for a new period.
  log.clear();
  // Hardly any time has passed since the last report, so a clock that had not been restarted would
  // show up as a second one.
  fixture.engine.logStatistics();
  EXPECT_EQ(log.count("Statistics"), 0u);
  fixture.engine.ageStatistics(3000);
  fixture.engine.logStatistics();
  // Both rates are zero although frames are still queued, so the counts were cleared by the report
  // and not by emptying the ring.
  EXPECT_TRUE(log.contains("audio playback:  0.00 fps; decoding rate: 0.00 fps")) << log.text();
}
