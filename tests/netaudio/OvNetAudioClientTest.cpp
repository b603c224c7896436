/*
 * Runs the audio client under test on a real client base that talks over loopback to a scripted
 * robot server, and checks what it requests, queues, plays and logs. A test offers request names,
 * connects, then makes the audio client, whose codec format and engine follow from those names.
 * The client's own loop thread runs the packet handlers and callbacks while the test thread
 * asserts, so results are reached through waits, locks and atomics. A marker sent in either
 * direction works as a fence: once it has arrived, what was sent before it has been dealt with,
 * which is what gives the checks that nothing happened their meaning. Sound ends in a fake device,
 * or in the PortAudio device over a fake library, and the clock and the microphone switch move
 * when a test moves them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeAudioDevice.h"
#include "FakeAudioHost.h"
#include "FakeCarrierDetect.h"
#include "LogCapture.h"
#include "LoopbackClientRun.h"
#include "ManualClock.h"
#include "OvClientBase.h"
#include "OvNetAudioClient.h"
#include "OvNetAudioIO.h"
#include "OvNetPacket.h"
#include "PortAudio.h"
#include "ScriptedRobotServer.h"
#include "Speex.h"
#include "WaitFor.h"

namespace
{

const char *const SERVE = "serveAudioWB";
const char *const CLIENT = "clientAudioWB";
const char *const LIST = "listAuxAudioLayersWB";
// Carries no audio. The server sends it in flushToClient() and the client requests it in
// flushClient(), so it marks a point in both directions of the connection.
const char *const MARKER = "marker";

/// The engine with a look at its layer rings.
class ProbedEngine : public OvNetAudioIO
{
public:
  using OvNetAudioIO::OvNetAudioIO;

  // Gives 0 both for a number beyond the ring table and for a slot without a ring, so a test can
  // ask about a layer that was never requested. The bounds check, the null check and the count
  // share one lock, because the loop thread handles layer packets while the test thread looks.
  int layerFrames(unsigned short layer)
  {
    myAuxLayersMutex.lock();
    const int frames =
        layer < myAuxLayers.size() && myAuxLayers[layer] != nullptr ? myAuxLayers[layer]->count() : 0;
    myAuxLayersMutex.unlock();
    return frames;
  }
};

/// The client base with a look at its callback lists and handlers.
class ProbedClient : public OvClientBase
{
public:
  size_t cycleCallbacks()
  {
    // The size is copied while the lock is held and returned after it is let go; the loop thread
    // uses the same list.
    myCycleCallbackMutex.lock();
    const size_t count = myCycleCallbacks.size();
    myCycleCallbackMutex.unlock();
    return count;
  }
  size_t shutdownCallbacks()
  {
    myCallbackMutex.lock();
    const size_t count = myServerShutdownCBList.size();
    myCallbackMutex.unlock();
    return count;
  }
  size_t lostConnectionCallbacks()
  {
    // The shutdown and lost-connection lists are guarded by the same mutex, unlike the cycle list,
    // which has its own.
    myCallbackMutex.lock();
    const size_t count = myDisconnectOnErrorCBList.size();
    myCallbackMutex.unlock();
    return count;
  }
  size_t handlersOf(const char *name)
  {
    // A name without client data counts as 0 handlers, the same as an empty functor list. The
    // shared pointer keeps the data alive while its list is locked and counted, even if the client
    // drops the entry meanwhile.
    std::shared_ptr<OvClientData> data = getClientData(name);
    if (!data)
      return 0;
    data->lockFunctorList();
    const size_t count = data->getFunctorList()->size();
    data->unlockFunctorList();
    return count;
  }
};

/// The audio client over a fake sound device (and the real Speex codec).
class TestAudioClient : public OvNetAudioClient
{
public:
  using OvNetAudioClient::OvNetAudioClient;

  // The cast holds because createAudioIO() below makes no other kind of engine. The result is null
  // when init() found no codec, so callers use it in tests that offer one.
  ProbedEngine *engine() const { return static_cast<ProbedEngine *>(getAudioIO()); }

  FakeAudioDevice *device = nullptr; // owned by the engine
  // Stays 0 unless the client makes an engine, so the value a test reads is the one the client
  // itself asked for.
  int createdQueueSize = 0;

protected:
  // The client calls this from init(), not from its constructor, where a virtual call would not
  // yet reach this override. The engine takes the device over; the raw pointer kept here is for
  // looking at it while the engine lives.
  OvNetAudioIO *createAudioIO(int codecFormat, int queueSize) override
  {
    createdQueueSize = queueSize;
    device = new FakeAudioDevice;
    return new ProbedEngine(codecFormat, queueSize, device);
  }
};

/// The audio client over the PortAudio device and a fake sound library,
/// which calls back only when its test says.
class LibraryAudioClient : public OvNetAudioClient
{
public:
  // The host is kept by reference and has to outlive the client, so tests declare it first.
  LibraryAudioClient(OvClientBase *client, FakeAudioHost &host) : OvNetAudioClient(client), myHost(host) {}

protected:
  OvNetAudioIO *createAudioIO(int codecFormat, int queueSize) override
  {
    // Keeps the PortAudio device code in play and replaces only the library beneath it, so opening
    // a stream, draining it and closing it can be observed through the host.
    return new OvNetAudioIO(codecFormat, queueSize, new PortAudio(nullptr, &myHost));
  }

private:
  FakeAudioHost &myHost;
};

/// One encoded wideband frame of a tone.
const std::vector<unsigned char> &encodedFrame()
{
  // Encoded once, on the first call, and shared from then on, so its size is the same wherever a
  // packet or an expectation uses it. Initialization of a function's static is thread-safe in C++.
  static const std::vector<unsigned char> frame = [] {
    Speex codec(OvNetAudioIO::SPEEX_WB_FMT);
    codec.init();
    std::vector<short> tone(320);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<short>(8000.0 * std::sin(i * 0.2));
    char buf[128];
    const int bytes = codec.encodeFrame(tone.data(), buf, sizeof(buf));
    // A failed encode returns no positive count; taking 0 then gives an empty vector instead of a
    // range whose end lies before its start.
    return std::vector<unsigned char>(buf, buf + (bytes > 0 ? bytes : 0));
  }();
  return frame;
}

/// A serve packet of the frames, with a sequence byte when sequence >= 0.
WireWriter servePacket(size_t frames, int sequence = -1)
{
  // Layout: a count byte, then for each frame a 32-bit length and its bytes, then the optional
  // sequence byte. servePacket(2, 10) writes 2, two pairs of length and frame, and 10. Count and
  // sequence are narrowed to a byte, so both have to stay within 0 to 255.
  WireWriter writer;
  writer.u8(static_cast<std::uint8_t>(frames));
  for (size_t i = 0; i < frames; ++i)
    writer.i32(static_cast<std::int32_t>(encodedFrame().size())).raw(encodedFrame());
  if (sequence >= 0)
    writer.u8(static_cast<std::uint8_t>(sequence));
  return writer;
}

/// A layer sound packet carrying the layer number, with frames encoded frames.
WireWriter layerPacket(std::uint16_t layer, size_t frames, int sequence = -1)
{
  WireWriter writer;
  // A 16-bit layer number and a name come before the same frame layout as in a serve packet. The
  // number is independent of the request name the packet is sent under, which lets a test make the
  // two disagree. With frames at 0 the packet says that the layer has fallen silent.
  writer.u16(layer).str("layer").u8(static_cast<std::uint8_t>(frames));
  for (size_t i = 0; i < frames; ++i)
    writer.i32(static_cast<std::int32_t>(encodedFrame().size())).raw(encodedFrame());
  if (sequence >= 0)
    writer.u8(static_cast<std::uint8_t>(sequence));
  return writer;
}

/// Records what callbacks were called with, from any thread.
struct CallRecorder
{
  void add(const std::string &call)
  {
    std::lock_guard<std::mutex> hold(mutex);
    calls.push_back(call);
  }
  std::vector<std::string> get()
  {
    std::lock_guard<std::mutex> hold(mutex);
    // Returns a copy made under the lock, so the test can compare it at leisure while the loop
    // thread goes on adding.
    return calls;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
};

/// A level callback that notes its tag, the level it got and the level the
/// client reported while it ran.
struct LevelListener
{
  LevelListener(CallRecorder &recorder, std::string tag, std::function<float()> stored)
    : recorder(recorder), tag(std::move(tag)), stored(std::move(stored))
  {
  }
  void changed(float level)
  {
    // Writes for example "first 40 stored 40". Both levels are rounded after the multiplication,
    // since 0.55f times 100 need not be exactly 55. Calling stored() from inside the callback
    // shows whether the client had saved the new level before it called.
    recorder.add(tag + " " + std::to_string(std::lround(level * 100)) + " stored " +
                 std::to_string(std::lround(stored() * 100)));
  }
  CallRecorder &recorder;
  std::string tag;
  std::function<float()> stored;
  // Carries the address of the listener it was made in, so a copied listener's functor would still
  // call the original.
  OvFunctor1C<LevelListener, float> functor{this, &LevelListener::changed};
};

// Notes mode changes in the order the client reports them. It has a recorder of its own, while the
// level listeners share one so that the order between them can be checked.
struct TalkListener
{
  void changed(bool talking) { recorder.add(talking ? "talk" : "listen"); }
  CallRecorder recorder;
  OvFunctor1C<TalkListener, bool> functor{this, &TalkListener::changed};
};

/// Counts passes of the client's loop and packets of the marker name.
struct LoopProbe
{
  void cycle() { ++cycles; }
  void marker(OvNetPacket *) { ++markers; }
  // Both counters are raised on the loop thread and polled from the test thread, hence atomics.
  std::atomic<int> cycles{0};
  std::atomic<int> markers{0};
  OvFunctorC<LoopProbe> cycleFunctor{this, &LoopProbe::cycle};
  OvFunctor1C<LoopProbe, OvNetPacket *> markerFunctor{this, &LoopProbe::marker};
};

/// A real client base over loopback to a scripted robot server, serviced by
/// its own loop thread, and the audio client under test on it.
class OvNetAudioClientTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The audio client goes first, while the client base it is registered with still exists and
    // its loop still runs; then the loop stops, and the server it talks to last. Resetting an
    // empty pointer is harmless, so tests that made no audio client, or already destroyed it, end
    // here too.
    audio.reset();
    run.stop();
    server.stop();
  }

  void offer(const std::vector<std::string> &names)
  {
    for (const std::string &name : names)
      server.offer(name);
  }

  /// Offers the wideband stream names, the shared ones and the marker.
  void offerWideband()
  {
    offer({SERVE, CLIENT, LIST, "endClientAudio", "AudioVol", "setAudioVol", "AudioRecLev", "setAudioRecLev",
           MARKER});
  }

  /// Starts the server and connects; check with ASSERT_NO_FATAL_FAILURE.
  void connect()
  {
    // The format cases pass their own name lists without the marker. Adding it here makes the
    // flush helpers work in those tests as well, and the check keeps it from being offered twice
    // after offerWideband().
    if (!server.isOffered(MARKER))
      server.offer(MARKER);
    // A failed ASSERT leaves only this function, not the test that called it, which would go on
    // without a connection.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(run.start(server.port()));
    client.addHandler(MARKER, &probe.markerFunctor);
  }

  /// Makes and initializes the audio client and its local audio.
  void makeAudio(OvSerialConnection *micSwitch = nullptr)
  {
    audio = std::make_unique<TestAudioClient>(&client, micSwitch);
    audio->init();
    // A server that offers no codec leaves the client without an engine, and initLocalAudio() then
    // returns false. That is an expected state which ServerWithoutCodecHasNoStreams checks itself,
    // so it must not fail here.
    if (audio->getAudioIO() != nullptr)
    {
      ASSERT_TRUE(audio->initLocalAudio());
    }
  }

  /// Waits until the client has handled everything the server sent so far.
  bool flushToClient()
  {
    // Read before sending: the loop thread may handle the marker at once, and a count taken
    // afterwards would already include it, leaving the wait to time out.
    const int before = probe.markers;
    server.send(MARKER);
    return waitFor([&] { return probe.markers > before; });
  }

  /// Waits until everything the client queued so far reached the server.
  bool flushClient()
  {
    // The count is taken before the request for the same reason as in flushToClient(). It also
    // allows repeated use in one test: with two markers already received, this call waits for the
    // third.
    const size_t before = server.onceCount(MARKER);
    client.requestOnce(MARKER, nullptr, true);
    return server.waitForOnce(MARKER, before + 1);
  }

  /// Waits until the loop has run at least passes whole passes from now.
  bool waitPasses(int passes)
  {
    // The counter is hooked up on first use and not in connect(), so that tests which compare
    // cycleCallbacks() with 1 see the audio client's callback alone. The flag keeps later calls
    // from adding it again.
    if (!myCounting)
    {
      client.addCycleCallback(&probe.cycleFunctor);
      myCounting = true;
    }
    const int before = probe.cycles;
    // Asks for one pass more than the number given, because the pass under way when the count was
    // read may be partly over. From 10 with passes at 5, the wait ends at 16.
    return waitFor([&] { return probe.cycles > before + passes; });
  }

  int outputFrames() { return audio->engine()->getOutputQueueSize(); }

  // Member order matters. The log is made first and destroyed last, so it covers what the others
  // write while starting and ending. The loop runner comes after the client it refers to, and the
  // audio client comes last, so it is destroyed before the client base even if TearDown() did not
  // reset it.
  LogCapture log{OvLog::Verbose};
  LoopProbe probe;
  ScriptedRobotServer server;
  ProbedClient client;
  LoopbackClientRun run{client};
  std::unique_ptr<TestAudioClient> audio;

private:
  bool myCounting = false;
};

// --- Format -------------------------------------------------------------------

struct FormatCase
{
  const char *label;
  std::vector<std::string> offered;
  // The expected codec format: 0 for wideband, 1 for narrowband, 2 for the old names without a
  // stated format, and 3 when no codec was found.
  int format;
  bool engine;
  // Part of a message that init() must log. An empty string turns the check round: neither a codec
  // choice nor an aborted initialization may be logged.
  const char *logLine;
};

class OvNetAudioClientFormatTest : public OvNetAudioClientTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(OvNetAudioClientFormatTest, FormatFollowsTheOfferedRequests)
{
  const FormatCase &c = GetParam();
  offer(c.offered);
  ASSERT_NO_FATAL_FAILURE(connect());
  // Made here and not through makeAudio(), because the checks below concern what init() alone
  // does, before local audio starts.
  audio = std::make_unique<TestAudioClient>(&client);
  audio->init();

  EXPECT_EQ(c.format, audio->getCodecFormat());
  if (c.logLine[0] != '\0')
  {
    EXPECT_TRUE(log.contains(c.logLine)) << log.text();
  }
  else
  {
    EXPECT_FALSE(log.contains("OvNetAudioClient: Using") || log.contains("Aborting initialization")) << log.text();
  }
  EXPECT_EQ(c.engine, audio->getAudioIO() != nullptr);
  if (c.engine)
  {
    EXPECT_EQ(300, audio->createdQueueSize);
    EXPECT_EQ(c.format, audio->getAudioIO()->getCodecFormat());
  }
  // Server loss is followed whatever was found; only an engine needs the cycle.
  EXPECT_EQ(1u, client.shutdownCallbacks());
  EXPECT_EQ(1u, client.lostConnectionCallbacks());
  EXPECT_EQ(c.engine ? 1u : 0u, client.cycleCallbacks());

  if (server.isOffered("AudioVol"))
  {
    // The volume works with or without an engine.
    EXPECT_FLOAT_EQ(-1.0f, audio->getServerVolume(1000));
    // The first getServerVolume() has no value to give, so it answers -1 and starts the repeating
    // request that this waits for. The interval it passed is the one the server sees.
    ASSERT_TRUE(server.waitForRepeating("AudioVol"));
    EXPECT_EQ(std::vector<int>{1000}, server.repeatingIntervals("AudioVol"));
    server.send("AudioVol", WireWriter().i32(40));
    // The server reports percent, so 40 is read back as 0.4. Polling the getter here calls it
    // again, perhaps many times, and the count on the next line shows that no second request came
    // of it.
    ASSERT_TRUE(waitFor([&] { return audio->getServerVolume(1000) == 0.4f; }));
    EXPECT_EQ(1u, server.repeatingCount("AudioVol"));
  }
  else
  {
    EXPECT_EQ(0u, client.handlersOf("AudioVol"));
  }
}

// Wideband wins over narrowband when both are offered, as the first case shows, and the layer list
// alone is enough to choose it. A volume without a codec gives no engine but is no reason for the
// warning, which the last case gets because it offers nothing the audio client knows.
INSTANTIATE_TEST_SUITE_P(
    Servers, OvNetAudioClientFormatTest,
    ::testing::Values(
        FormatCase{"Wideband", {"serveAudioWB", "clientAudioWB", "AudioVol", "serveAudioNB"}, 0, true,
                   "OvNetAudioClient: Using Speex Wideband (WB) Codec since server supports it."},
        FormatCase{"WidebandByListOnly", {"listAuxAudioLayersWB"}, 0, true, "Using Speex Wideband (WB) Codec"},
        FormatCase{"Narrowband", {"serveAudioNB", "AudioVol"}, 1, true,
                   "OvNetAudioClient: Using Speex Narrowband (NB) Codec."},
        FormatCase{"OldNames", {"serveAudio", "clientAudio"}, 2, true,
                   "OvNetAudioClient: Using Speex codec with unspecified format. This is deprecated, please "
                   "consider upgrading the server."},
        FormatCase{"VolumeOnly", {"AudioVol"}, 3, false, ""},
        FormatCase{"NoAudio", {"update"}, 3, false,
                   "OvNetAudioClient: Warning: Server does not seem to support NetAudio. Aborting initialization."}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.label); });

TEST_F(OvNetAudioClientTest, ServerWithoutCodecHasNoStreams)
{
  offer({"AudioVol"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  EXPECT_FALSE(audio->canServeAudio());
  EXPECT_FALSE(audio->initLocalAudio());
  // The same -1 that getServerVolume() gives before its first reply: the level is unknown, which 0
  // could not express.
  EXPECT_FLOAT_EQ(-1.0f, audio->getLocalRecordLevel());
  // Stream operations do nothing without an engine.
  audio->startSendingAudio();
  audio->startReceivingAudio();
  EXPECT_FALSE(audio->isSending());
  EXPECT_FALSE(audio->isReceiving());
  EXPECT_TRUE(log.contains("cannot start receiving audio, since the server cannot serve audio."));
}

TEST_F(OvNetAudioClientTest, InitBeforeConnectingDoesNothing)
{
  // The fixture's client is used without connect(), so init() has to give up before it makes an
  // engine or registers callbacks. The zero count at the end shows that nothing was left behind in
  // the client base.
  TestAudioClient unconnected(&client);
  unconnected.init();
  EXPECT_TRUE(log.contains("OvNetAudioClient: Error: Cannot initialize until connected to server."));
  EXPECT_EQ(nullptr, unconnected.getAudioIO());
  EXPECT_EQ(OvNetAudioIO::INVALID_FMT, unconnected.getCodecFormat());
  EXPECT_EQ(0u, client.shutdownCallbacks());
}

// --- Receiving ----------------------------------------------------------------

TEST_F(OvNetAudioClientTest, ReceivingRequestsTheStreamAndQueuesItsFrames)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();

  // Not receiving yet: dropped.
  server.send(SERVE, servePacket(2, 1));
  // Without this fence the queue could read 0 merely because the packet had not arrived yet.
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(0, outputFrames());
  EXPECT_TRUE(log.contains("OvNetAudioClient: Internal Warning: not in receive mode, ignoring a server audio packet."));

  audio->startReceivingAudio();
  EXPECT_TRUE(audio->isReceiving());
  EXPECT_TRUE(audio->device->outputActive);
  ASSERT_TRUE(server.waitForRepeating(SERVE));
  EXPECT_EQ(std::vector<int>{50}, server.repeatingIntervals(SERVE));

  server.send(SERVE, servePacket(2, 10));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(2, outputFrames());

  // No sequence byte: played, and the sequence goes on from 10.
  server.send(SERVE, servePacket(3));
  server.send(SERVE, servePacket(1, 11));
  ASSERT_TRUE(flushToClient());
  // 2 frames, then 3, then 1 make 6. That 11 raises no warning shows that the packet without a
  // sequence byte neither advanced the expected number nor reset it.
  EXPECT_EQ(6, outputFrames());
  EXPECT_EQ(0u, log.count("out-of order")) << log.text();

  // A frame of length 0 is one concealment frame.
  server.send(SERVE, WireWriter().u8(1).i32(0));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(7, outputFrames());

  audio->stopReceivingAudio();
  EXPECT_FALSE(audio->isReceiving());
  // Stopping discards the 7 queued frames at once; they are not played out, unlike after the loss
  // of the server.
  EXPECT_EQ(0, outputFrames());
  EXPECT_FALSE(audio->device->outputActive);
  ASSERT_TRUE(server.waitForStops(SERVE));
}

TEST_F(OvNetAudioClientTest, SequenceWrapsAroundAndGapsAreLoggedOnce)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  audio->startReceivingAudio();

  // The sequence is one byte, so 0 is the number after 255 and the step from 255 to 0 is in order.
  for (int sequence : {254, 255, 0, 1, 2, 3})
    server.send(SERVE, servePacket(1, sequence));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(0u, log.count("out-of order"));

  server.send(SERVE, servePacket(1, 5));
  // After the gap from 3 to 5 the client goes on from the number it received. 6 therefore follows
  // 5 in order, and the warning count stays at 1.
  server.send(SERVE, servePacket(1, 6));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(1u, log.count("out-of order"));
  EXPECT_TRUE(log.contains("OvNetAudioClient: Warning: recieved out-of order audio packet from server (last packet "
                           "was #3, but recieved packet #5)"));
  // Out of order or not, every frame plays.
  EXPECT_EQ(8, outputFrames());
}

struct BadServeCase
{
  const char *label;
  WireWriter packet;
  /// Frames the packet puts on the output queue.
  int frames;
  const char *logLine;
  /// The sequence the next packet must carry to be in order: 12 when the
  /// bad packet's own byte (11) was read, 11 when the packet ended before it.
  int nextSequence;
};

/// A frame of length bytes whose bytes beyond the first 128 read, if taken for
/// the next frame's length, as -1.
std::vector<unsigned char> longFrame(size_t length)
{
  // The fill makes a missed skip visible. If the client played 128 of 300 bytes and read on from
  // there, the remaining 172 would give it a length of -1, the packet would end, and the good
  // frame after it would be lost: 1 frame queued instead of 2.
  std::vector<unsigned char> frame(length, 0xFF);
  for (size_t i = 0; i < encodedFrame().size() && i < length; ++i)
    frame[i] = encodedFrame()[i];
  return frame;
}

class OvNetAudioClientBadServeTest : public OvNetAudioClientTest,
                                     public ::testing::WithParamInterface<BadServeCase>
{
};

TEST_P(OvNetAudioClientBadServeTest, BadFramesEndOrStayInStep)
{
  const BadServeCase &c = GetParam();
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  audio->startReceivingAudio();
  // Sets the last sequence to 10, so 11 is the next number in order for the packet under test.
  server.send(SERVE, servePacket(1, 10));
  ASSERT_TRUE(flushToClient());
  ASSERT_EQ(1, outputFrames());

  // A packet read in step carries 11 as its sequence; one that must end
  // early carries a wrong byte (99) where its sequence would be.
  server.send(SERVE, c.packet);
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(1 + c.frames, outputFrames());
  EXPECT_TRUE(log.contains(c.logLine)) << log.text();
  // Were the 99 taken for a sequence, it would not follow 10 and a warning would appear here. The
  // silence shows that a packet ended early leaves the counter alone.
  EXPECT_EQ(0u, log.count("out-of order")) << log.text();

  // The client goes on with the next packet.
  server.send(SERVE, servePacket(2, c.nextSequence));
  // Two packets, so that the counter is checked both against the bad packet and onwards. After the
  // oversized frame they carry 12 and 13, after the packets that end early 11 and 12; their 2 and
  // 1 frames are the 3 added below.
  server.send(SERVE, servePacket(1, c.nextSequence + 1));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(1 + c.frames + 3, outputFrames());
  EXPECT_EQ(0u, log.count("out-of order")) << log.text();
}

// The 21 bytes left in the third case are its 20 filler bytes and the closing 99. In the last case
// a single byte remains after the first frame, too few for another 32-bit length, so the claimed
// count of 200 is given up after 1.
INSTANTIATE_TEST_SUITE_P(
    Packets, OvNetAudioClientBadServeTest,
    ::testing::Values(
        // 300 bytes present: 128 are played, the rest skipped, the next frame
        // and the sequence byte are read from where they start.
        BadServeCase{"OversizedFrameIsCutAndSkipped",
                     WireWriter()
                         .u8(2)
                         .i32(300)
                         .raw(longFrame(300))
                         .i32(static_cast<std::int32_t>(encodedFrame().size()))
                         .raw(encodedFrame())
                         .u8(11),
                     2,
                     "OvNetAudioClient: Internal Warning: frame length from serveAudio packet too large! (300), "
                     "limiting to maximum (128)-- audio output may be corrupted.",
                     12},
        BadServeCase{"NegativeLengthEndsThePacket",
                     WireWriter()
                         .u8(3)
                         .i32(static_cast<std::int32_t>(encodedFrame().size()))
                         .raw(encodedFrame())
                         .i32(-5)
                         .i32(static_cast<std::int32_t>(encodedFrame().size()))
                         .raw(encodedFrame())
                         .u8(99),
                     1, "OvNetAudioClient: Warning: bad frame length -5 in a serveAudio packet", 11},
        BadServeCase{"LengthPastTheEndEndsThePacket",
                     WireWriter()
                         .u8(2)
                         .i32(static_cast<std::int32_t>(encodedFrame().size()))
                         .raw(encodedFrame())
                         .i32(500)
                         .raw(std::vector<unsigned char>(20, 7))
                         .u8(99),
                     1,
                     "OvNetAudioClient: Warning: bad frame length 500 in a serveAudio packet (21 bytes left), "
                     "dropping the rest of the packet.",
                     11},
        BadServeCase{"CountPastTheFramesEndsThePacket",
                     WireWriter()
                         .u8(200)
                         .i32(static_cast<std::int32_t>(encodedFrame().size()))
                         .raw(encodedFrame())
                         .u8(99),
                     1, "OvNetAudioClient: Warning: serveAudio packet ends after 1 of its 200 frames", 11}),
    [](const ::testing::TestParamInfo<BadServeCase> &info) { return std::string(info.param.label); });

// --- Sending ------------------------------------------------------------------

TEST_F(OvNetAudioClientTest, NothingCapturedSendsNothing)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  audio->startSendingAudio();
  EXPECT_TRUE(audio->isSending());
  EXPECT_TRUE(audio->device->inputActive);
  // Gives the loop several chances to send an empty packet; the flush after it makes sure such a
  // packet would have been counted by the server.
  ASSERT_TRUE(waitPasses(5));
  ASSERT_TRUE(flushClient());
  EXPECT_EQ(0u, server.onceCount(CLIENT));
}

TEST_F(OvNetAudioClientTest, CapturedFramesLeaveTenAtMostPerCycle)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  std::vector<float> tone(320);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.3f * static_cast<float>(std::sin(i * 0.1));
  // Captured before sending starts, so the whole backlog of 25 is waiting when the loop first
  // looks. Frames added meanwhile could divide into packets differently from run to run.
  for (int i = 0; i < 25; ++i)
    audio->device->runInput(tone);
  ASSERT_EQ(25, audio->engine()->getInputQueueSize());

  audio->startSendingAudio();
  ASSERT_TRUE(server.waitForOnce(CLIENT, 3));
  // Three packets have arrived; the further passes and the flush would bring a fourth to light,
  // which the size check below rules out.
  ASSERT_TRUE(waitPasses(3));
  ASSERT_TRUE(flushClient());

  std::vector<RobotRequest> sent = server.requestsFor(CLIENT);
  ASSERT_EQ(3u, sent.size());
  std::vector<int> counts;
  for (const RobotRequest &packet : sent)
  {
    WireReader reader(packet.data);
    const int count = reader.u8();
    counts.push_back(count);
    for (int i = 0; i < count; ++i)
    {
      const std::int32_t length = static_cast<std::int32_t>(reader.u32());
      EXPECT_GT(length, 0);
      EXPECT_LE(length, 128);
      reader.raw(static_cast<size_t>(length));
    }
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(0u, reader.remaining()) << "no sequence byte, nothing after the frames";
  }
  // 25 waiting frames leave as 10, 10 and the remaining 5. The packets are kept in order of
  // arrival, so the short one has to come last.
  EXPECT_EQ((std::vector<int>{10, 10, 5}), counts);
  EXPECT_EQ(0, audio->engine()->getInputQueueSize());

  audio->stopSendingAudio();
  EXPECT_FALSE(audio->isSending());
  EXPECT_FALSE(audio->device->inputActive);
  ASSERT_TRUE(server.waitForOnce("endClientAudio"));
}

// --- Layers -------------------------------------------------------------------

class OvNetAudioClientLayerTest : public OvNetAudioClientTest
{
protected:
  /// Connects with layers 2, 5 and 7 offered and layers 2 and 5 listed.
  void SetUp() override
  {
    // The three layers differ in how they are announced: 2 is listed twice in one list and again
    // in a second, 5 is listed once, and 7 is offered by the server but not listed. The names have
    // to be offered before connect() starts the server.
    offerWideband();
    offer({"serveAudioWBAux2", "serveAudioWBAux5", "serveAudioWBAux7"});
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(makeAudio());
    ASSERT_TRUE(server.waitForRepeating(LIST));
    EXPECT_EQ(std::vector<int>{-1}, server.repeatingIntervals(LIST));
    server.send(LIST, WireWriter().u16(3).u16(2).str("door").u16(5).str("alarm").u16(2).str("door again"));
    // Listed again later: still requested once.
    server.send(LIST, WireWriter().u16(1).u16(2).str("door"));
    // The order of the two fences matters. The first lets the client handle both lists, the second
    // lets the requests they caused reach the server. The other way round, a request could still
    // be on its way when a test counts it.
    ASSERT_TRUE(flushToClient());
    ASSERT_TRUE(flushClient());
  }
};

TEST_F(OvNetAudioClientLayerTest, LayerListedTwiceIsRequestedOnce)
{
  EXPECT_TRUE(log.contains("OvNetAudioClient: getting list of auxilliary layers (listAuxAudioLayersWB)"));
  EXPECT_TRUE(log.contains("OvNetAudioClient: Server has 3 auxilliary sound layers."));
  EXPECT_TRUE(log.contains("OvNetAudioClient:\tLayer 5: \"alarm\"."));
  // Four list entries name layers 2, 2, 5 and 2, yet two requests result, one for each different
  // layer.
  EXPECT_EQ(2u, log.count("->Requesting layer"));
  EXPECT_EQ(std::vector<int>{-1}, server.repeatingIntervals("serveAudioWBAux2"));
  EXPECT_EQ(std::vector<int>{-1}, server.repeatingIntervals("serveAudioWBAux5"));
  EXPECT_EQ(0u, server.repeatingCount("serveAudioWBAux7"));
  EXPECT_EQ(1u, client.handlersOf("serveAudioWBAux2"));
}

TEST_F(OvNetAudioClientLayerTest, LayerSoundIsTakenOnlyUnderItsOwnRequest)
{
  server.send("serveAudioWBAux2", layerPacket(2, 2, 0));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(2, audio->engine()->layerFrames(2));
  // Layer sound plays while not receiving.
  EXPECT_TRUE(audio->device->outputActive);
  EXPECT_FALSE(audio->isReceiving());

  // Layer 5 was requested, but its sound came under layer 2's request.
  server.send("serveAudioWBAux2", layerPacket(5, 1, 1));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(0, audio->engine()->layerFrames(5));
  EXPECT_TRUE(log.contains("aux. sound packet for layer 5 came under \"serveAudioWBAux2\", not under "
                           "\"serveAudioWBAux5\"; dropping it."))
      << log.text();

  // Layer 7 under its own name, but never requested.
  OvNetPacket packet;
  // Built by hand and given straight to handleAuxSound(), on this thread, so that the check for an
  // unrequested layer is reached without a handler for that name. The fields follow the order that
  // layerPacket() writes.
  packet.setCommand(server.commandOf("serveAudioWBAux7"));
  packet.uByte2ToBuf(7);
  packet.strToBuf("other");
  packet.uByteToBuf(1);
  packet.byte4ToBuf(static_cast<std::int32_t>(encodedFrame().size()));
  packet.dataToBuf(reinterpret_cast<const char *>(encodedFrame().data()), static_cast<int>(encodedFrame().size()));
  packet.finalizePacket();
  // Moves the read position back to the first field, so the handler begins with the layer number
  // as it does with a received packet.
  packet.resetRead();
  audio->handleAuxSound(&packet);
  EXPECT_EQ(0, audio->engine()->layerFrames(7));
  EXPECT_TRUE(log.contains("aux. sound packet for layer 7, which was not requested; dropping it."));

  // The shared layer counter: 0 then 1 in order (the dropped packet's byte
  // was never read), then a gap.
  server.send("serveAudioWBAux5", layerPacket(5, 1, 1));
  // Layer 2 used 0, so layer 5 goes on with 1 although it is another layer. The misdirected packet
  // also carried 1; had that byte been read, the second 1 would have been a gap too and the count
  // below would be 2. The jump to 4 is logged, but its frame is still queued.
  server.send("serveAudioWBAux5", layerPacket(5, 1, 4));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(2, audio->engine()->layerFrames(5));
  EXPECT_EQ(1u, log.count("out of order aux. sound packet"));
  EXPECT_TRUE(log.contains("(last packet was #1, but recieved packet #4)"));
}

TEST_F(OvNetAudioClientLayerTest, LastLayerFallingSilentFinishesPlayback)
{
  server.send("serveAudioWBAux2", layerPacket(2, 1));
  server.send("serveAudioWBAux5", layerPacket(5, 1));
  // Layer 2 falls silent while layer 5 still counts as playing, so the output has to stay on. The
  // fence before the checks makes sure that this packet was handled.
  server.send("serveAudioWBAux2", layerPacket(2, 0));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(0u, log.count("all aux channels are now idle"));
  EXPECT_TRUE(audio->device->outputActive);

  server.send("serveAudioWBAux5", layerPacket(5, 0));
  ASSERT_TRUE(flushToClient());
  EXPECT_TRUE(log.contains(
      "OvNetAudioClient: not listening, and all aux channels are now idle. Stopping playback."));
  EXPECT_FALSE(audio->device->outputActive);
  // The device was asked to stop after its pending sound, so the last frames of the layer are not
  // cut off.
  EXPECT_TRUE(audio->device->lastStopAfterPending);
}

// Queued sound plays out at the device's pace; meanwhile the loop every
// robot shares reads packets and sends requests as ever.
TEST_F(OvNetAudioClientTest, TheLoopGoesOnWhileQueuedSoundPlaysOut)
{
  struct Case
  {
    const char *label;
    // Brings about the end of playback. The first case sends a marker after the silent packet,
    // which a loop waiting for the sound would not handle.
    std::function<void(ScriptedRobotServer &)> finish;
    /// What the loop does once the played-out stop has been asked for.
    const char *after;
  };
  // The shutdown comes last because it ends the connection that both cases share. No marker can
  // prove progress after it, so that case waits instead for the log line the client writes once
  // the playback stop has been asked for.
  const Case cases[] = {
      {"LastLayerFallsSilent",
       [](ScriptedRobotServer &server) {
         server.send("serveAudioWBAux2", layerPacket(2, 0));
         server.send(MARKER);
       },
       nullptr},
      {"ServerShutsDown", [](ScriptedRobotServer &server) { server.shutdown(); },
       "OvNetAudioIO: stopping audio input."}};
  offerWideband();
  offer({"serveAudioWBAux2"});
  ASSERT_NO_FATAL_FAILURE(connect());
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    FakeAudioHost host;
    auto playing = std::make_unique<LibraryAudioClient>(&client, host);
    playing->init();
    ASSERT_TRUE(playing->initLocalAudio());
    // The server keeps its counts from one case to the next, so the wait below asks for one
    // request more than before, not for a first one.
    const size_t layerRequests = server.repeatingCount("serveAudioWBAux2");
    server.send(LIST, WireWriter().u16(1).u16(2).str("door"));
    ASSERT_TRUE(server.waitForRepeating("serveAudioWBAux2", layerRequests + 1));
    // 300 frames: six seconds at a real device's pace, which calls back
    // only when the test says.
    for (int i = 0; i < 30; ++i)
      server.send("serveAudioWBAux2", layerPacket(2, 10));
    ASSERT_TRUE(flushToClient());
    FakeAudioHost::Stream *stream = host.current();
    ASSERT_EQ(host.openCount(), 1);

    const int markers = probe.markers;
    c.finish(server);
    const bool wentOn = waitFor([&] { return c.after != nullptr ? log.contains(c.after) : probe.markers > markers; });
    EXPECT_TRUE(wentOn) << "the loop waited for the queued sound";
    // The host has not called back yet, so the queued sound cannot have played; a closed stream
    // would mean that it was cut off.
    EXPECT_FALSE(stream->closed);

    // Played out, the stream closes.
    host.startPumping();
    EXPECT_TRUE(waitFor([&] { return stream->closed; }));
    // The pump is stopped before the client and then the host are destroyed at the end of the
    // round.
    host.stopPumping();
    playing.reset();
  }
}

// --- Levels -------------------------------------------------------------------

TEST_F(OvNetAudioClientTest, LevelCallbacksRunInOrderOnlyForANewLevel)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  CallRecorder calls;
  LevelListener first(calls, "first", [&] { return audio->getServerVolume(2000); });
  LevelListener second(calls, "second", [&] { return audio->getServerVolume(2000); });
  LevelListener record(calls, "record", [&] { return audio->getServerRecordLevel(2000); });
  audio->addVolumeChangedCB(&first.functor);
  audio->addVolumeChangedCB(&second.functor);
  audio->addRecordLevelChangedCB(&record.functor);

  EXPECT_FLOAT_EQ(-1.0f, audio->getServerVolume(2000));
  EXPECT_FLOAT_EQ(-1.0f, audio->getServerRecordLevel(3000));
  ASSERT_TRUE(server.waitForRepeating("AudioVol"));
  ASSERT_TRUE(server.waitForRepeating("AudioRecLev"));
  EXPECT_TRUE(log.contains("OvNetAudioClient: requesting AudioVol every 2 seconds."));

  // The same level twice: the second packet changes nothing and calls nobody, so the list below
  // has one entry for each volume listener and one for the record level, not five.
  server.send("AudioVol", WireWriter().i32(40));
  server.send("AudioVol", WireWriter().i32(40));
  server.send("AudioRecLev", WireWriter().i32(55));
  ASSERT_TRUE(flushToClient());
  // Callbacks find the new level stored: they tell readers to look.
  EXPECT_EQ((std::vector<std::string>{"first 40 stored 40", "second 40 stored 40", "record 55 stored 55"}),
            calls.get());
  EXPECT_FLOAT_EQ(0.4f, audio->getServerVolume(2000));
  EXPECT_FLOAT_EQ(0.55f, audio->getServerRecordLevel(3000));

  audio->remVolumeChangedCB(&first.functor);
  server.send("AudioVol", WireWriter().i32(75));
  ASSERT_TRUE(flushToClient());
  // Three calls from before and one new one. The removed listener is silent, and the one added
  // after it still gets 75.
  EXPECT_EQ(4u, calls.get().size());
  EXPECT_EQ("second 75 stored 75", calls.get().back());
  // One repeating request each, however often the getters were asked.
  EXPECT_EQ(1u, server.repeatingCount("AudioVol"));
  // The listener asked for the record level with 2000 from inside its callback, but the interval
  // of the first call, 3000, stands.
  EXPECT_EQ(std::vector<int>{3000}, server.repeatingIntervals("AudioRecLev"));
}

TEST_F(OvNetAudioClientTest, SettingALevelSendsThePercentThenAsksForIt)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  // 0.7f is 69.99999 percent: it goes out as 70, not 69.
  audio->setServerVolume(0.7f);
  audio->setServerRecordLevel(0.3f);
  ASSERT_TRUE(flushClient());
  std::vector<std::string> once;
  // The log holds repeating requests as well; the prefix keeps the one-time requests, in the order
  // in which the server got them.
  for (const std::string &entry : server.requestLog())
    if (entry.compare(0, 5, "once ") == 0)
      once.push_back(entry);
  // Each setting is followed by a query, so the client learns the level the server really took.
  // The final marker comes from flushClient().
  const std::vector<std::string> expected{"once setAudioVol", "once AudioVol", "once setAudioRecLev",
                                          "once AudioRecLev", "once marker"};
  EXPECT_EQ(expected, once);
  std::vector<RobotRequest> set = server.requestsFor("setAudioVol");
  ASSERT_EQ(1u, set.size());
  EXPECT_EQ(WireWriter().i32(70).data(), set[0].data);
  EXPECT_TRUE(server.requestsFor("AudioVol")[0].data.empty());
  EXPECT_EQ(WireWriter().i32(30).data(), server.requestsFor("setAudioRecLev")[0].data);
}

TEST_F(OvNetAudioClientTest, SettingALevelTheServerCannotSetSendsNothing)
{
  // The volume can be read but not set, and the record level neither. The layer list is left out
  // as well, so the client requests nothing by itself and the whole request log can be compared
  // with the one marker.
  offer({SERVE, "AudioVol"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  audio->setServerVolume(0.5f);
  audio->setServerRecordLevel(0.5f);
  ASSERT_TRUE(flushClient());
  EXPECT_EQ(std::vector<std::string>{"once marker"}, server.requestLog());
  EXPECT_TRUE(log.contains("OvnetAudioClient: Warning: cannot set volume , since the server does not support it."));
  EXPECT_TRUE(
      log.contains("OvnetAudioClient: Warning: cannot set record level, since the server does not support it."));
}

// --- Microphone switch --------------------------------------------------------

class OvNetAudioClientSwitchTest : public OvNetAudioClientTest
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(micSwitch.isOpen()) << "no pseudo-terminal";
    offerWideband();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(makeAudio(&micSwitch));
    // Set before the switch is used, so that the first press is recorded.
    audio->setTalkModeCallback(&talk.functor);
    audio->startReceivingAudio();
    ASSERT_TRUE(server.waitForRepeating(SERVE));
  }

  /// Waits until the switch has been read a few more times.
  bool waitPolls(int polls = 5)
  {
    // Queries come from the client's loop, so a rising count shows that it is still running and
    // still looking at the switch. With the clock standing still this is how a test lets the loop
    // act without time passing.
    const int before = micSwitch.queries();
    return waitFor([&] { return micSwitch.queries() > before + polls; });
  }

  void press() { flipSwitch(true, "Mic switch pressed, entering talk mode..."); }
  void release() { flipSwitch(false, "Mic switch released, leaving talk mode..."); }

  /// Sets the switch and waits until the loop has seen it and finished the
  /// pass that did: the pass logs the change first and then enters talk mode
  /// or stamps the release, and the switch is read again only in a later pass.
  void flipSwitch(bool pressed, const char *line)
  {
    // Counts the line and does not just look for it, because a test may press or release more than
    // once and the earlier line would end the wait at once.
    const size_t before = log.count(line);
    micSwitch.setCarrier(pressed);
    ASSERT_TRUE(waitFor([&] { return log.count(line) > before; }));
    const int seen = micSwitch.queries();
    ASSERT_TRUE(waitFor([&] { return micSwitch.queries() > seen; }));
  }

  /// Waits until the talk-mode callback has been called calls times: the
  /// loop calls it last, once the client has changed mode.
  bool waitTalkCalls(size_t calls)
  {
    // Compares for equality, so a count that has already gone past the number expected is not
    // accepted.
    return waitFor([&] { return talk.recorder.get().size() == calls; });
  }

  // Outlives the audio client that polls it: TearDown() resets the audio client before the
  // fixture's members are destroyed.
  FakeCarrierDetect micSwitch;
  TalkListener talk;
};

TEST_F(OvNetAudioClientSwitchTest, SwitchTalksWhileHeldAndListensAgainAfterTheDelay)
{
  // Made before the switch moves, so the release is stamped with this clock and the delay runs as
  // the test advances it.
  ManualClock clock;
  ASSERT_NO_FATAL_FAILURE(press());
  ASSERT_TRUE(waitTalkCalls(1));
  EXPECT_EQ(std::vector<std::string>{"talk"}, talk.recorder.get());
  EXPECT_TRUE(audio->isSwitchTalking());
  EXPECT_TRUE(audio->isSending());
  EXPECT_FALSE(audio->isReceiving());
  EXPECT_TRUE(audio->device->inputActive);
  EXPECT_FALSE(audio->device->outputActive);
  ASSERT_TRUE(server.waitForStops(SERVE));

  ASSERT_NO_FATAL_FAILURE(release());
  // The loop keeps running through the delay, and the clock has not moved.
  ASSERT_TRUE(waitPolls(20));
  EXPECT_TRUE(audio->isSwitchTalking());
  EXPECT_TRUE(audio->isSending());
  // One millisecond short of the delay. The polls after it prove that the loop saw this time and
  // still held talk mode; the single millisecond added later completes 800 and ends it.
  clock.advance(799);
  ASSERT_TRUE(waitPolls());
  EXPECT_TRUE(audio->isSwitchTalking());
  EXPECT_EQ(std::vector<std::string>{"talk"}, talk.recorder.get());

  clock.advance(1);
  ASSERT_TRUE(waitTalkCalls(2));
  EXPECT_EQ((std::vector<std::string>{"talk", "listen"}), talk.recorder.get());
  EXPECT_FALSE(audio->isSwitchTalking());
  EXPECT_TRUE(audio->isReceiving());
  EXPECT_FALSE(audio->isSending());
  EXPECT_FALSE(audio->device->inputActive);
  EXPECT_TRUE(audio->device->outputActive);
  ASSERT_TRUE(server.waitForOnce("endClientAudio"));
  // The second request for the stream: SetUp() caused the first, the press stopped it, and the end
  // of the hold asks again.
  ASSERT_TRUE(server.waitForRepeating(SERVE, 2));
}

TEST_F(OvNetAudioClientSwitchTest, PressWithinTheDelayKeepsTalking)
{
  ManualClock clock;
  ASSERT_NO_FATAL_FAILURE(press());
  ASSERT_NO_FATAL_FAILURE(release());
  clock.advance(500);
  ASSERT_NO_FATAL_FAILURE(press());
  // By now 1500 ms have passed since the first release, well over the delay. Talk mode holds
  // because the second press cancelled that release, and the callback list shows that no change
  // was reported in between.
  clock.advance(1000);
  ASSERT_TRUE(waitPolls());
  EXPECT_TRUE(audio->isSwitchTalking());
  EXPECT_TRUE(audio->isSending());
  EXPECT_EQ(std::vector<std::string>{"talk"}, talk.recorder.get());

  ASSERT_NO_FATAL_FAILURE(release());
  // The delay is counted afresh from the second release, so the full 800 is needed again.
  clock.advance(800);
  ASSERT_TRUE(waitTalkCalls(2));
  EXPECT_EQ((std::vector<std::string>{"talk", "listen"}), talk.recorder.get());
  EXPECT_FALSE(audio->isSwitchTalking());
  EXPECT_TRUE(audio->isReceiving());
}

TEST_F(OvNetAudioClientSwitchTest, SendingChosenBeforeThePressGoesOnAfterTheRelease)
{
  // Chosen by the caller, not by the switch. The end of the hold has to return to this choice, so
  // listening resumes while the microphone stays on.
  audio->startSendingAudio();
  ManualClock clock;
  ASSERT_NO_FATAL_FAILURE(press());
  ASSERT_TRUE(waitTalkCalls(1));
  EXPECT_TRUE(audio->isSwitchTalking());
  EXPECT_FALSE(audio->isReceiving());
  ASSERT_NO_FATAL_FAILURE(release());
  clock.advance(800);
  ASSERT_TRUE(waitTalkCalls(2));
  EXPECT_FALSE(audio->isSwitchTalking());
  EXPECT_TRUE(audio->isReceiving());
  EXPECT_TRUE(audio->isSending());
  EXPECT_TRUE(audio->device->inputActive);
  ASSERT_TRUE(flushClient());
  // The server is told that the client's audio has ended when sending really stops. Here it goes
  // on, and the flush makes the zero certain.
  EXPECT_EQ(0u, server.onceCount("endClientAudio"));
}

struct ListenDuringHoldCase
{
  const char *label;
  bool listeningBefore;
  bool listeningChosenDuringHold;
};

class OvNetAudioClientListenDuringHoldTest : public OvNetAudioClientSwitchTest,
                                             public ::testing::WithParamInterface<ListenDuringHoldCase>
{
};

// Listen chosen while the switch holds talk mode: the server is asked for
// nothing during the hold, and the release leaves listening as last chosen.
TEST_P(OvNetAudioClientListenDuringHoldTest, TheReleaseRestoresTheListeningChosenDuringTheHold)
{
  const ListenDuringHoldCase &c = GetParam();
  // SetUp() has started listening, so the case that begins without it has to stop it and wait for
  // the server to see that; otherwise the stop could mix with the one a press causes.
  if (!c.listeningBefore)
  {
    audio->stopReceivingAudio();
    ASSERT_TRUE(server.waitForStops(SERVE));
  }
  ManualClock clock;
  ASSERT_NO_FATAL_FAILURE(press());
  ASSERT_TRUE(waitTalkCalls(1));
  ASSERT_TRUE(flushClient());
  // The baseline for the counts below, taken after the fence so that requests from before or
  // during the press are already in it.
  const size_t servesBefore = server.repeatingCount(SERVE);

  if (c.listeningChosenDuringHold)
    audio->startReceivingAudio();
  else
    audio->stopReceivingAudio();
  ASSERT_TRUE(flushClient());
  EXPECT_EQ(servesBefore, server.repeatingCount(SERVE));
  // False even when startReceivingAudio() was just called: during the hold the choice is
  // remembered, while the stream and the output stay off.
  EXPECT_FALSE(audio->isReceiving());
  EXPECT_FALSE(audio->device->outputActive);
  EXPECT_TRUE(audio->device->inputActive);

  ASSERT_NO_FATAL_FAILURE(release());
  clock.advance(OvNetAudioClient::SWITCH_RELEASE_DELAY_MS);
  // The client's loop ends the hold, sets the device as chosen and then
  // calls back.
  ASSERT_TRUE(waitTalkCalls(2));
  EXPECT_FALSE(audio->isSwitchTalking());
  ASSERT_TRUE(flushClient());
  EXPECT_FALSE(audio->isSending());
  EXPECT_FALSE(audio->device->inputActive);
  EXPECT_EQ(c.listeningChosenDuringHold, audio->isReceiving());
  EXPECT_EQ(c.listeningChosenDuringHold, audio->device->outputActive);
  if (c.listeningChosenDuringHold)
  {
    ASSERT_TRUE(server.waitForRepeating(SERVE, servesBefore + 1));
  }
  ASSERT_TRUE(flushClient());
  // The wait above shows that at least one new request came; this count, taken behind a fence,
  // shows that there was no more than one, and none when listening was turned off.
  EXPECT_EQ(servesBefore + (c.listeningChosenDuringHold ? 1 : 0), server.repeatingCount(SERVE));

  // What the robot then serves plays only when listening was chosen.
  server.send(SERVE, servePacket(3, 0));
  ASSERT_TRUE(flushToClient());
  EXPECT_EQ(c.listeningChosenDuringHold ? 3 : 0, outputFrames());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OvNetAudioClientListenDuringHoldTest,
    ::testing::Values(ListenDuringHoldCase{"ListenTurnedOff", true, false},
                      ListenDuringHoldCase{"ListenTurnedOn", false, true},
                      ListenDuringHoldCase{"ListenTurnedOffAndOnAgain", true, true}),
    [](const ::testing::TestParamInfo<ListenDuringHoldCase> &info) { return std::string(info.param.label); });

// --- Disconnection and destruction --------------------------------------------

struct LossCase
{
  const char *label;
  std::function<void(ScriptedRobotServer &)> lose;
};

class OvNetAudioClientLossTest : public OvNetAudioClientTest, public ::testing::WithParamInterface<LossCase>
{
};

TEST_P(OvNetAudioClientLossTest, ServerLossStopsAudio)
{
  offerWideband();
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  audio->startReceivingAudio();
  audio->startSendingAudio();
  // Leaves 3 frames queued, so that the stop caused by the loss has sound to play out.
  server.send(SERVE, servePacket(3, 0));
  ASSERT_TRUE(flushToClient());

  GetParam().lose(server);
  ASSERT_TRUE(waitFor([&] { return log.contains("OvNetAudioClient: Server disconnected! Stopping audio I/O..."); }));
  // A separate wait, since the message may be logged before the stop has taken effect on both
  // streams.
  ASSERT_TRUE(waitFor([&] { return !audio->isReceiving() && !audio->isSending(); }));
  // The client listens for shutdown and for a lost connection through two separate callbacks; one
  // loss must still be handled once.
  EXPECT_EQ(1u, log.count("Server disconnected! Stopping audio I/O"));
  EXPECT_FALSE(audio->device->inputActive);
  EXPECT_FALSE(audio->device->outputActive);
  EXPECT_TRUE(audio->device->lastStopAfterPending);

  // Still usable, then gone cleanly.
  audio->stopSendingAudio();
  audio->stopReceivingAudio();
  EXPECT_FLOAT_EQ(-1.0f, audio->getServerVolume(1000));
  audio.reset();
  EXPECT_EQ(0u, client.shutdownCallbacks());
  EXPECT_EQ(0u, client.lostConnectionCallbacks());
}

INSTANTIATE_TEST_SUITE_P(
    Losses, OvNetAudioClientLossTest,
    ::testing::Values(LossCase{"ConnectionLost", [](ScriptedRobotServer &server) { server.closeClient(); }},
                      LossCase{"ServerShutdown", [](ScriptedRobotServer &server) { server.shutdown(); }}),
    [](const ::testing::TestParamInfo<LossCase> &info) { return std::string(info.param.label); });

TEST_F(OvNetAudioClientTest, DestructionRemovesEverythingFromTheClient)
{
  offerWideband();
  offer({"serveAudioWBAux2"});
  ASSERT_NO_FATAL_FAILURE(connect());
  makeAudio();
  server.send(LIST, WireWriter().u16(1).u16(2).str("door"));
  ASSERT_TRUE(server.waitForRepeating("serveAudioWBAux2"));
  // Checked before the destruction, so that the zeros afterwards stand for handlers taken away and
  // not for handlers that were never there.
  for (const char *name : {SERVE, LIST, "AudioVol", "AudioRecLev", "serveAudioWBAux2"})
    EXPECT_EQ(1u, client.handlersOf(name)) << name;
  EXPECT_EQ(1u, client.cycleCallbacks());
  audio->startReceivingAudio();

  // Torn down while the loop runs and the server streams.
  server.send(SERVE, servePacket(1, 0));
  // The loop may be handling the packet just sent, so the destructor has to take the handlers out
  // while they are in use.
  audio.reset();
  for (const char *name : {SERVE, LIST, "AudioVol", "AudioRecLev", "serveAudioWBAux2"})
    EXPECT_EQ(0u, client.handlersOf(name)) << name;
  EXPECT_EQ(0u, client.cycleCallbacks());
  EXPECT_EQ(0u, client.shutdownCallbacks());
  EXPECT_EQ(0u, client.lostConnectionCallbacks());
  server.send(SERVE, servePacket(1, 1));
  // The marker arriving behind a packet for the removed handler shows that the loop passed over
  // that packet and lives on without the audio client.
  ASSERT_TRUE(flushToClient());
}

} // namespace
