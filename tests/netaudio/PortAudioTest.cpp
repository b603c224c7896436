/*
 * Checks how a PortAudio device opens, shares, drains and closes its stream and mixer, with fakes
 * standing in for the sound library. The fake host records each channel combination it is asked
 * for as an (input, output) pair, and can be told to refuse combinations or to fail. Streams
 * advance by callbacks, which a test runs by hand with runCallback or leaves to startPumping;
 * without either, nothing is played. A stop request is answered by a callback's return value, and
 * a drained stream is closed on another thread, so some tests poll with waitFor. Every test that
 * opens a stream calls initialize first.
 */
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FakeAudioHost.h"
#include "FakeMixer.h"
#include "LogCapture.h"
#include "OvNetAudioIO.h"
#include "PortAudio.h"
#include "WaitFor.h"

namespace
{
using Tries = std::vector<std::pair<int, int>>;

// Models half-duplex hardware as a host rule that returns true for a combination it takes: (1, 0)
// and (0, 2) pass, while (1, 1) is refused because neither side is zero.
bool refusesDuplex(int input, int output)
{
  return input == 0 || output == 0;
}
} // namespace

// A PortAudio device over a fake sound library, owned by a narrowband engine
// whose callbacks honour the device's stop requests.
class PortAudioTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A raw pointer that no test deletes, since the engine built next takes it over. The host is
    // only lent to the device.
    device = new PortAudio(nullptr, &host);
    engine = std::make_unique<OvNetAudioIO>(OvNetAudioIO::SPEEX_NB_FMT, 300, device);
  }
  void TearDown() override
  {
    // The callbacks must end before the engine takes the device down, or one could still arrive
    // during the destruction.
    host.stopPumping();
    engine.reset();
  }

  /// Runs the call on a thread of its own; false when it has not returned
  /// within a few seconds, and then the host calls back until it does.
  bool returnsAtOnce(const std::function<void()> &call)
  {
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
    {
      done.get();
      return true;
    }
    // Without callbacks a stuck call might never end, and get() would then block the whole test
    // run. The pumping stays on afterwards, until the test or TearDown stops it.
    host.startPumping();
    done.get();
    return false;
  }

  /// Whether the device still holds a stream, read under its lock: the
  /// closer thread closes the library's stream first and lets go of it after.
  bool holdsStream()
  {
    // The lock keeps the closer thread from changing the stream during the read. A test that saw
    // only the library's stream closed could go on while the device still held its old one.
    device->lock();
    const bool open = device->isStreamOpen();
    device->unlock();
    return open;
  }

  /// Queues frames concealment frames for the stream's output.
  void queueOutput(int frames)
  {
    for (int i = 0; i < frames; ++i)
      engine->playEncodedSoundFrame(nullptr, 0);
  }

  // Declared before the engine and so destroyed after it, because the device uses the host to the
  // end.
  FakeAudioHost host;
  // Borrowed from the engine; it dangles as soon as the engine is reset.
  PortAudio *device = nullptr;
  std::unique_ptr<OvNetAudioIO> engine;
  LogCapture log;
};

TEST_F(PortAudioTest, InitializingWithoutDevicesFails)
{
  host.devices = 0;
  EXPECT_FALSE(engine->initialize());
  EXPECT_TRUE(log.contains("OvNetAudioIO: PortAudio: detected 0 audio devices. Initializing..."));
  EXPECT_TRUE(log.contains("OvNetAudioIO: PortAudio: error initializing: no audio devices could be found!"))
      << log.text();
}

// The missing "detected" line shows that the device count is not reached once the library has
// refused to start.
TEST_F(PortAudioTest, ALibraryThatWillNotStartFailsWithItsErrorText)
{
  host.initializeError = paInternalError;
  EXPECT_FALSE(device->initialize());
  const std::string expected = std::string("OvNetAudioIO: PortAudio: error initializing: \"") +
                               Pa_GetErrorText(paInternalError) + "\". (Is audio device accessible?)";
  EXPECT_TRUE(log.contains(expected)) << log.text();
  EXPECT_FALSE(log.contains("detected"));
}

// The probe is a real open of one input and one output channel. It has to be closed again, or it
// would keep the sound card busy before the first wanted stream.
TEST_F(PortAudioTest, InitializingProbesForFullDuplex)
{
  ASSERT_TRUE(engine->initialize());
  EXPECT_TRUE(device->isFullDuplex());
  EXPECT_TRUE(log.contains("OvNetAudioIO: Host supports full duplex audio I/O."));
  EXPECT_EQ(host.tries.front(), std::make_pair(1, 1));
  EXPECT_EQ(host.openCount(), 0) << "the probe stream stays open";
  EXPECT_EQ(host.opened.front()->sampleRate, 44100.0);
  EXPECT_EQ(host.opened.front()->framesPerBuffer, 64u);
}

// A refused mono pair is followed by one stereo pair, and only then is duplex ruled out. That is
// no failure: initialize still returns true. The probe's error goes to standard output and not to
// the log, hence the capture; -9998 is PortAudio's paInvalidChannelCount.
TEST_F(PortAudioTest, AHostWithoutDuplexStreamsSaysSo)
{
  host.accepts = refusesDuplex;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(device->initialize());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(device->isFullDuplex());
  EXPECT_EQ(host.tries, (Tries{{1, 1}, {2, 2}}));
  EXPECT_EQ(printed, "Pa_HostSupportsDuplex: error opening stream (-9998), can't test for duplex. Returning 0 "
                     "(false).\n");
  EXPECT_TRUE(log.contains("OvNetAudioIO: Host does not support full duplex audio I/O."));
}

// One start in a single direction: the channel preferences, what the host takes, the exact order
// of opens expected and the channel counts that result.
struct ChannelCase
{
  const char *name;
  bool stereoInput;
  bool stereoOutput;
  // True starts capture, false starts playback.
  bool input;
  // Left empty, the host takes whatever it is asked for.
  std::function<bool(int, int)> accepts;
  Tries tries;
  int inputChannels;
  int outputChannels;
};

TEST_F(PortAudioTest, StreamsFallBackAcrossChannelCombinations)
{
  // The second try changes the output count and the third the input count. For capture alone the
  // output stays 0, so the second try repeats the first: (1, 0), (1, 0), (2, 0). Playback already
  // succeeds on its second try: (0, 1), (0, 2).
  const ChannelCase cases[] = {
      {"mono capture refused", false, false, true, [](int in, int) { return in != 1; },
       Tries{{1, 0}, {1, 0}, {2, 0}}, 2, 0},
      {"first choice opens", false, false, true, nullptr, Tries{{1, 0}}, 1, 0},
      {"stereo capture preferred", true, false, true, nullptr, Tries{{2, 0}}, 2, 0},
      {"stereo capture refused", true, false, true, [](int in, int) { return in != 2; },
       Tries{{2, 0}, {2, 0}, {1, 0}}, 1, 0},
      {"mono playback refused", false, false, false, [](int, int out) { return out != 1; },
       Tries{{0, 1}, {0, 2}}, 0, 2},
      {"stereo playback preferred", false, true, false, nullptr, Tries{{0, 2}}, 0, 2},
  };
  for (const ChannelCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    FakeAudioHost caseHost;
    PortAudio *caseDevice = new PortAudio(nullptr, &caseHost);
    OvNetAudioIO caseEngine(OvNetAudioIO::SPEEX_NB_FMT, 300, caseDevice);
    caseDevice->setStereoInput(c.stereoInput);
    caseDevice->setStereoOutput(c.stereoOutput);
    ASSERT_TRUE(caseEngine.initialize());
    // Drops the duplex probe made by initialize, so that only the opens of the start under test
    // are compared. The host's rule is set after initialize for the same reason: the probe must
    // not meet it.
    caseHost.tries.clear();
    caseHost.accepts = c.accepts;
    log.clear();
    ASSERT_TRUE(c.input ? caseDevice->startInput() : caseDevice->startOutput());
    EXPECT_EQ(caseHost.tries, c.tries);
    EXPECT_EQ(caseDevice->getInputChannels(), c.inputChannels);
    EXPECT_EQ(caseDevice->getOutputChannels(), c.outputChannels);
    // One line is logged before each retry, so three tries give two lines and a first success
    // gives none.
    EXPECT_EQ(log.count("OvNetAudioIO: Failed to open stream, trying with different number of channels..."),
              c.tries.size() - 1);
    EXPECT_TRUE(log.contains("OvNetAudioIO: opened stream."));
    EXPECT_TRUE(caseHost.current()->started);
  }
}

// With both directions in use the three tries all differ: (1, 1), then (1, 2) with stereo output,
// then (2, 2) with stereo input as well. Playback was opened in mono but ends up in stereo, so
// starting capture can change the output's channel count.
TEST_F(PortAudioTest, AFullDuplexStreamRefusingMonoCaptureOpensOnTheThirdTry)
{
  ASSERT_TRUE(engine->initialize());
  // Starting the second direction replaces the running stream, and the old one ends only through a
  // callback.
  host.startPumping();
  ASSERT_TRUE(device->startOutput());
  host.accepts = [](int in, int) { return in != 1; };
  host.tries.clear();
  ASSERT_TRUE(device->startInput());
  EXPECT_EQ(host.tries, (Tries{{1, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(device->getInputChannels(), 2);
  EXPECT_EQ(device->getOutputChannels(), 2);
  EXPECT_TRUE(log.contains("OvNetAudioIO: opening stream for mono input, mono output at 8000 hz..."));
  EXPECT_TRUE(log.contains("OvNetAudioIO: opening stream for stereo input, stereo output at 8000 hz..."));
}

// The error names the combination tried last, not the preferred one: mono capture goes (1, 0), (1,
// 0), (2, 0), so the message says stereo input. A failed start must leave input inactive and no
// stream held, which also lets the second case begin like the first.
TEST_F(PortAudioTest, AStreamThatNeverOpensIsReportedWithTheLastCombination)
{
  struct Case
  {
    PaError refusal;
    std::string reason;
  };
  // An invalid device gets a wording of its own around the library's text; the other code shows
  // the library's text alone.
  const Case cases[] = {{paInvalidChannelCount, Pa_GetErrorText(paInvalidChannelCount)},
                        {paInvalidDevice, "audio device not available (\"invalid device id\")"}};
  ASSERT_TRUE(engine->initialize());
  for (const Case &c : cases)
  {
    host.accepts = [](int, int) { return false; };
    host.refusal = c.refusal;
    log.clear();
    EXPECT_FALSE(engine->startInput());
    EXPECT_FALSE(device->isInputActive());
    EXPECT_FALSE(device->isStreamOpen());
    const std::string expected = "OvNetAudioIO: error opening stream for stereo input, no output: (" +
                                 std::to_string(c.refusal) + ") " + c.reason;
    EXPECT_TRUE(log.contains(expected)) << log.text();
  }
}

// The narrowband codec sets the stream's shape: 160 samples at 8000 hz make 20 ms for each
// callback.
TEST_F(PortAudioTest, StreamsUseTheCodecsRateAndFrameSize)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(device->startOutput());
  FakeAudioHost::Stream *stream = host.current();
  EXPECT_EQ(stream->sampleRate, 8000.0);
  EXPECT_EQ(stream->framesPerBuffer, 160u);
  // The address is compared as the Audio base and not as PortAudio, since a void pointer has to be
  // cast back to the very type it was made from.
  EXPECT_EQ(stream->userData, static_cast<void *>(static_cast<OvNetAudioIO::Audio *>(device)));
  EXPECT_TRUE(log.contains("OvNetAudioIO: opening stream for no input, mono output at 8000 hz..."));
  EXPECT_TRUE(log.contains("OvNetAudioIO: it took "));
}

// Follows one stream slot through four steps: starting input gives (1, 0), starting output
// replaces it with (0, 1), stopping output brings (1, 0) back, and stopping input leaves nothing
// open. At no checked step are two streams open.
TEST_F(PortAudioTest, WithoutFullDuplexTheLastDirectionStartedOwnsTheStream)
{
  host.accepts = refusesDuplex;
  ASSERT_TRUE(engine->initialize());
  host.startPumping();

  ASSERT_TRUE(device->startInput());
  EXPECT_EQ(host.current()->inputChannels, 1);
  EXPECT_EQ(host.current()->outputChannels, 0);

  ASSERT_TRUE(device->startOutput());
  EXPECT_EQ(host.current()->inputChannels, 0);
  EXPECT_EQ(host.current()->outputChannels, 1);
  // Input still counts as active though the current stream has no input channel. This is how the
  // device knows to restore capture when output stops.
  EXPECT_TRUE(device->isInputActive());
  EXPECT_TRUE(device->isOutputActive());
  EXPECT_EQ(host.openCount(), 1);

  ASSERT_TRUE(device->stopOutput(false));
  EXPECT_FALSE(device->isOutputActive());
  EXPECT_EQ(host.current()->inputChannels, 1);
  EXPECT_EQ(host.current()->outputChannels, 0);
  EXPECT_TRUE(host.current()->started);
  EXPECT_EQ(host.openCount(), 1);

  ASSERT_TRUE(device->stopInput());
  EXPECT_FALSE(device->isInputActive());
  EXPECT_EQ(host.openCount(), 0);
}

// The second start widens the stream from (1, 0) to (1, 1) instead of opening another beside it,
// and stopping input narrows it to (0, 1) without ending playback.
TEST_F(PortAudioTest, WithFullDuplexBothDirectionsShareOneStream)
{
  ASSERT_TRUE(engine->initialize());
  host.startPumping();
  ASSERT_TRUE(device->startInput());
  ASSERT_TRUE(device->startOutput());
  EXPECT_EQ(host.current()->inputChannels, 1);
  EXPECT_EQ(host.current()->outputChannels, 1);
  EXPECT_EQ(host.openCount(), 1);

  ASSERT_TRUE(device->stopInput());
  EXPECT_EQ(host.current()->inputChannels, 0);
  EXPECT_EQ(host.current()->outputChannels, 1);
  EXPECT_TRUE(device->isOutputActive());
  EXPECT_EQ(host.openCount(), 1);
}

// Walks through the stop handshake. The call only leaves a request; the next callback sees it,
// returns paComplete and clears it, and that return makes the stream inactive. Callbacks are run
// by hand here so that the state between request and answer can be checked.
TEST_F(PortAudioTest, AStopRequestEndsTheStreamThroughTheCallbacksReturn)
{
  struct Case
  {
    const char *name;
    bool input;
    bool output;
  };
  const Case cases[] = {{"input", true, false}, {"output", false, true}, {"both", true, true}};
  ASSERT_TRUE(engine->initialize());
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(device->openStream(c.input, c.output, 8000, 160));
    ASSERT_TRUE(device->startStream());
    EXPECT_EQ(host.runCallback(160), paContinue);
    ASSERT_TRUE(device->stopStream(false));
    EXPECT_EQ(device->getStopRequest(), OvNetAudioIO::STOP_NOW_REQUEST);
    EXPECT_EQ(host.runCallback(160), paComplete);
    EXPECT_EQ(device->getStopRequest(), OvNetAudioIO::NO_STOP_REQUEST);
    EXPECT_FALSE(host.current()->active);
    // Once stopped, a new request has nothing to wait for.
    ASSERT_TRUE(device->stopStream(false));
    EXPECT_EQ(device->getStopRequest(), OvNetAudioIO::NO_STOP_REQUEST);
    ASSERT_TRUE(device->closeStream());
  }
  // With no stream open there is nothing to stop, and the call says so by failing.
  EXPECT_FALSE(device->stopStream(false));
}

// Exactly one frame of 160 samples is queued. The first callback plays it and continues, the
// second finds the queue empty and completes; a stop at once would have completed on the first.
TEST_F(PortAudioTest, APlayedOutStopWaitsForTheQueuedFrames)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(device->startOutput());
  std::vector<short> silence(160, 0);
  engine->playSound_PCM16(silence.data(), 160);
  ASSERT_TRUE(device->stopStream(true));
  EXPECT_EQ(device->getStopRequest(), OvNetAudioIO::STOP_PLAYED_OUT_REQUEST);
  EXPECT_EQ(host.runCallback(160), paContinue);
  EXPECT_EQ(host.runCallback(160), paComplete);
  EXPECT_EQ(device->getStopRequest(), OvNetAudioIO::NO_STOP_REQUEST);
}

// Output counts as inactive as soon as finishOutput returns, while its stream lives on until the
// queue is empty. The 300 frames of 20 ms are six seconds of sound, and none of it plays until the
// pumping starts.
TEST_F(PortAudioTest, FinishingOutputReturnsAtOnceAndTheStreamClosesOncePlayedOut)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(engine->startOutput());
  queueOutput(300);

  // The device has not called back yet: nothing is played.
  FakeAudioHost::Stream *stream = host.current();
  ASSERT_TRUE(returnsAtOnce([&] { EXPECT_TRUE(engine->finishOutput()); }));
  EXPECT_FALSE(engine->isOutputActive());
  EXPECT_EQ(engine->getOutputQueueSize(), 300);
  EXPECT_EQ(host.openCount(), 1);
  EXPECT_FALSE(stream->closed);

  host.startPumping();
  // Both conditions are needed: the library's stream is closed a moment before the device lets go
  // of it, and a start in between would meet a stream on its way out.
  ASSERT_TRUE(waitFor([&] { return stream->closed && !holdsStream(); }));
  host.stopPumping();
  EXPECT_EQ(engine->getOutputQueueSize(), 0);
  EXPECT_TRUE(log.contains("OvNetAudioIO: pending output has played out, closing the stream."));

  // Output starts afresh on a new stream.
  ASSERT_TRUE(engine->startOutput());
  EXPECT_NE(host.current(), stream);
  EXPECT_EQ(host.openCount(), 1);
}

// A restart must withdraw the pending request to stop after play-out, or the stream would end
// under the new output as soon as the queue ran dry.
TEST_F(PortAudioTest, OutputStartedAgainWhileItPlaysOutKeepsItsStream)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(engine->startOutput());
  // One callback before the restart leaves 24 frames, so the 30 callbacks after it run well past
  // the end of the queue.
  queueOutput(25);
  FakeAudioHost::Stream *stream = host.current();
  ASSERT_TRUE(returnsAtOnce([&] { engine->finishOutput(); }));
  EXPECT_EQ(host.runCallback(160), paContinue);

  ASSERT_TRUE(engine->startOutput());
  EXPECT_TRUE(engine->isOutputActive());
  EXPECT_EQ(device->getStopRequest(), OvNetAudioIO::NO_STOP_REQUEST);
  // Past the queue's end the stream plays silence and goes on.
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(host.runCallback(160), paContinue);
  EXPECT_EQ(host.current(), stream);
  EXPECT_FALSE(stream->closed);
  EXPECT_EQ(engine->getOutputQueueSize(), 0);
}

// An immediate stop overrides the play-out already under way: the very next callback completes.
TEST_F(PortAudioTest, OutputStoppedAtOnceWhileItPlaysOutEndsAtTheNextCallback)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(engine->startOutput());
  queueOutput(25);
  ASSERT_TRUE(returnsAtOnce([&] { engine->finishOutput(); }));
  ASSERT_TRUE(returnsAtOnce([&] { EXPECT_TRUE(engine->stopOutput()); }));
  EXPECT_EQ(host.runCallback(160), paComplete);
  ASSERT_TRUE(waitFor([&] { return host.current()->closed; }));
  // Stopping at once leaves the unplayed frames in the queue; none of the 25 is played or dropped.
  EXPECT_EQ(engine->getOutputQueueSize(), 25);
}

// Capture must survive the end of playback in both modes. With full duplex the shared (1, 1)
// stream is narrowed to (1, 0); with half duplex the (0, 1) stream gives way to a new (1, 0) one.
TEST_F(PortAudioTest, TheOtherDirectionGetsItsStreamBackOncePlayedOut)
{
  struct Case
  {
    const char *name;
    bool fullDuplex;
  };
  for (const Case &c : {Case{"full duplex", true}, Case{"half duplex", false}})
  {
    SCOPED_TRACE(c.name);
    FakeAudioHost own;
    if (!c.fullDuplex)
      own.accepts = refusesDuplex;
    auto *ownDevice = new PortAudio(nullptr, &own);
    auto ownEngine = std::make_unique<OvNetAudioIO>(OvNetAudioIO::SPEEX_NB_FMT, 300, ownDevice);
    ASSERT_TRUE(ownEngine->initialize());
    own.startPumping();
    ASSERT_TRUE(ownEngine->startInput());
    ASSERT_TRUE(ownEngine->startOutput());
    // Callbacks were needed for the second start to replace the first stream. They stop here so
    // that the 25 frames stay queued until finishOutput has been seen to return.
    own.stopPumping();
    for (int i = 0; i < 25; ++i)
      ownEngine->playEncodedSoundFrame(nullptr, 0);

    std::future<bool> finished = std::async(std::launch::async, [&] { return ownEngine->finishOutput(); });
    // Records a failure without leaving the test, because the call still needs callbacks to end
    // before its result can be collected.
    if (finished.wait_for(std::chrono::seconds(3)) != std::future_status::ready)
      ADD_FAILURE() << "finishing output waited for the queue to play out";
    own.startPumping();
    EXPECT_TRUE(finished.get());
    EXPECT_TRUE(ownEngine->isInputActive());
    // The whole state is polled at once, since the old stream closes before its successor is
    // opened and started.
    ASSERT_TRUE(waitFor([&] {
      FakeAudioHost::Stream *stream = own.current();
      return own.openCount() == 1 && stream->outputChannels == 0 && stream->inputChannels == 1 && stream->started;
    }));
    EXPECT_EQ(ownEngine->getOutputQueueSize(), 0);
    own.stopPumping();
    ownEngine.reset();
  }
}

// Covers hardware that goes silent while its stream is active. Each call that would wait for a
// callback gives up after 200 ms, far inside the three seconds that returnsAtOnce allows.
TEST_F(PortAudioTest, ADeviceThatStopsCallingBackHangsNothing)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(engine->startOutput());
  queueOutput(300);
  // The stream stays active, and no callback comes any more.
  ASSERT_TRUE(returnsAtOnce([&] { engine->finishOutput(); }));
  EXPECT_FALSE(host.current()->closed);

  // A stop that must wait for the callbacks gives up on them and closes the
  // stream; so does every later change, and the device's end.
  ASSERT_TRUE(returnsAtOnce([&] { EXPECT_TRUE(engine->startInput()); }));
  EXPECT_TRUE(log.contains("OvNetAudioIO: warning: the audio device did not stop its stream within 200 ms; closing "
                           "it anyway."));
  EXPECT_EQ(host.openCount(), 1);
  EXPECT_EQ(host.current()->inputChannels, 1);
  ASSERT_TRUE(returnsAtOnce([&] { EXPECT_TRUE(engine->stopInput()); }));
  EXPECT_EQ(host.openCount(), 0);

  // The engine is destroyed inside the timed call so that a hang in the device's own end is caught
  // too. TearDown then resets an empty pointer, which does nothing.
  ASSERT_TRUE(returnsAtOnce([&] {
    engine->startOutput();
    engine->finishOutput();
    engine.reset();
  }));
}

// Separates three outcomes: kept open on purpose counts as success, a library error returns false
// and keeps the stream so that closing can be tried again, and closing with no stream succeeds.
TEST_F(PortAudioTest, ClosingAStreamHonoursTheKeepOpenVariableAndReportsFailures)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(device->openStream(false, true, 8000, 160));

  setenv("OVNETAUDIO_DONT_CLOSE", "1", 1);
  // Stored rather than checked here, so that the variable is unset before anything else and cannot
  // affect later closes.
  const bool kept = device->closeStream();
  unsetenv("OVNETAUDIO_DONT_CLOSE");
  EXPECT_TRUE(kept);
  EXPECT_TRUE(device->isStreamOpen());
  EXPECT_TRUE(log.contains("OvNetAudioIO: Note: NOT closing audio I/O stream because environment variable "
                           "OVNETAUDIO_DONT_CLOSE is defined..."));

  host.closeError = paInternalError;
  EXPECT_FALSE(device->closeStream());
  EXPECT_TRUE(device->isStreamOpen());
  EXPECT_TRUE(log.contains(std::string("OvNetAudioIO: warning: could not close audio stream (-9986): ") +
                           Pa_GetErrorText(paInternalError)))
      << log.text();

  host.closeError = paNoError;
  EXPECT_TRUE(device->closeStream());
  EXPECT_FALSE(device->isStreamOpen());
  EXPECT_TRUE(device->closeStream());
}

// Opening over an open stream replaces it, and so the count of open streams stays at one.
TEST_F(PortAudioTest, ReopeningAnOpenStreamSaysSo)
{
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(device->openStream(false, true, 8000, 160));
  ASSERT_TRUE(device->openStream(true, false, 8000, 160));
  EXPECT_TRUE(log.contains("OvNetAudioIO: reopening stream for mono input, no output at 8000 hz..."));
  EXPECT_EQ(host.openCount(), 1);
}

// Which record channels a fake mixer offers, and which of them the device is expected to use.
struct RecordLevelCase
{
  const char *name;
  bool hasRecordLevel;
  bool hasInputGain;
  bool hasRecordSource;
  // A pointer to member, so that one loop body can read and check whichever level the case names.
  float FakeMixerLevels::*channel;
};

// The order of choice is record level, input gain, recording source. The same channel must serve
// reading and writing.
TEST_F(PortAudioTest, TheRecordLevelIsTheFirstChannelTheMixerHas)
{
  const RecordLevelCase cases[] = {
      {"record level", true, true, true, &FakeMixerLevels::recordLevel},
      {"input gain without record level", false, true, true, &FakeMixerLevels::inputGain},
      {"recording source", false, false, true, &FakeMixerLevels::recordSource},
  };
  for (const RecordLevelCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    FakeAudioHost caseHost;
    auto levels = std::make_shared<FakeMixerLevels>();
    levels->hasRecordLevel = c.hasRecordLevel;
    levels->hasInputGain = c.hasInputGain;
    levels->hasRecordSource = c.hasRecordSource;
    // Three different values, so that reading the wrong channel shows up: without a record level
    // the device must give 0.2, not 0.1 or 0.3.
    levels->recordLevel = 0.1f;
    levels->inputGain = 0.2f;
    levels->recordSource = 0.3f;
    caseHost.mixer = levels;
    PortAudio caseDevice(nullptr, &caseHost);
    const float before = (*levels).*c.channel;
    EXPECT_FLOAT_EQ(caseDevice.getRecordLevel(), before);
    caseDevice.setRecordLevel(0.75f);
    EXPECT_FLOAT_EQ((*levels).*c.channel, 0.75f);
    EXPECT_FLOAT_EQ(caseDevice.getRecordLevel(), 0.75f);
    // Three level calls share one open: the mixer is opened on first use and then kept.
    EXPECT_EQ(levels->opens, 1);
  }
}

// A mixer that opens but has no recording source reads 0, unlike a missing mixer, which reads -1.
TEST_F(PortAudioTest, WithoutARecordingSourceTheRecordLevelReadsZero)
{
  auto levels = std::make_shared<FakeMixerLevels>();
  levels->hasRecordSource = false;
  host.mixer = levels;
  EXPECT_FLOAT_EQ(device->getRecordLevel(), 0.0f);
}

TEST_F(PortAudioTest, TheOutputVolumeIsTheMasterVolume)
{
  auto levels = std::make_shared<FakeMixerLevels>();
  levels->master = 0.4f;
  host.mixer = levels;
  EXPECT_FLOAT_EQ(engine->getOutputVolume(), 0.4f);
  engine->setOutputVolume(0.9f);
  EXPECT_FLOAT_EQ(levels->master, 0.9f);
  EXPECT_TRUE(log.contains("OvNetAudioIO: openMixer: successfully opened."));
  EXPECT_EQ(log.count("successfully opened"), 1u);
}

// Callers can tell a missing mixer from silence by the -1, which lies outside the range of levels.
// Setting a level is then quietly ignored.
TEST_F(PortAudioTest, WithoutAMixerLevelsAreNotAvailable)
{
  EXPECT_FLOAT_EQ(device->getOutputVolume(), -1.0f);
  EXPECT_FLOAT_EQ(device->getRecordLevel(), -1.0f);
  device->setOutputVolume(0.5f);
  device->setRecordLevel(0.5f);
  EXPECT_FALSE(device->openMixer());
  EXPECT_TRUE(log.contains("OvNetAudioIO: Warning: Error opening audio mixer."));
}

// Both calls may be repeated: a second open reuses the mixer, and a second close succeeds without
// closing or logging again.
TEST_F(PortAudioTest, ClosingTheMixerClosesItOnce)
{
  auto levels = std::make_shared<FakeMixerLevels>();
  host.mixer = levels;
  ASSERT_TRUE(device->openMixer());
  ASSERT_TRUE(device->openMixer());
  EXPECT_EQ(levels->opens, 1);
  EXPECT_TRUE(device->closeMixer());
  EXPECT_TRUE(device->closeMixer());
  EXPECT_EQ(levels->closes, 1);
  EXPECT_EQ(log.count("OvNetAudioIO: closing mixer..."), 1u);
}

// The stream is started and no callback ever comes, yet shutdown still has to close it, close the
// mixer and end the library once.
TEST_F(PortAudioTest, ShutdownClosesStreamAndMixerAndEndsTheLibrary)
{
  auto levels = std::make_shared<FakeMixerLevels>();
  host.mixer = levels;
  ASSERT_TRUE(engine->initialize());
  ASSERT_TRUE(device->startOutput());
  ASSERT_TRUE(device->openMixer());
  EXPECT_TRUE(device->shutdown());
  EXPECT_EQ(host.openCount(), 0);
  EXPECT_EQ(levels->closes, 1);
  EXPECT_EQ(host.terminateCalls, 1);
}
