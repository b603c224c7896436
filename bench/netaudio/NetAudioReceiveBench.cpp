#include <benchmark/benchmark.h>

#include "SideBySide.h"

#include <cmath>
#include <memory>
#include <vector>

#include "FakeAudioDevice.h"
#include "OvNetAudioIO.h"
#include "Speex.h"

// The receive path of network audio: every received wideband frame decoded into
// the engine's output ring, then mixed out by the device's output callback (one
// callback per frame, mono), for 10,000 frames; against decoding the same frames
// with the codec alone into one buffer. The counter "ratio" is the engine's time
// over the codec's.

namespace
{

const int RECEIVED_FRAMES = 10000;

/// 10,000 encoded frames of a voice-like sweep, as a robot would send them.
std::vector<std::vector<char>> encodedFrames()
{
  Speex encoder(OvNetAudioIO::SPEEX_WB_FMT);
  encoder.init();
  const int frameSize = encoder.inputFrameSize();
  std::vector<std::vector<char>> frames;
  std::vector<short> samples(static_cast<size_t>(frameSize));
  double phase = 0;
  for (int frame = 0; frame < RECEIVED_FRAMES; ++frame)
  {
    const double step = 2 * M_PI * (200.0 + (frame % 50) * 20.0) / 16000.0;
    for (short &sample : samples)
    {
      sample = static_cast<short>(8000 * std::sin(phase));
      phase += step;
    }
    std::vector<char> buf(128);
    const int bytes = encoder.encodeFrame(samples.data(), buf.data(), static_cast<int>(buf.size()));
    buf.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    frames.push_back(buf);
  }
  return frames;
}

} // namespace

static void BM_NetAudioReceiveVsDecode(benchmark::State &state)
{
  std::vector<std::vector<char>> frames = encodedFrames();

  FakeAudioDevice *device = new FakeAudioDevice; // owned by the engine
  OvNetAudioIO engine(OvNetAudioIO::SPEEX_WB_FMT, 300, device);
  if (!engine.initialize())
  {
    state.SkipWithError("engine did not initialize");
    return;
  }
  const int frameSize = engine.getFrameSize();
  std::vector<float> out(static_cast<size_t>(frameSize));

  Speex decoder(OvNetAudioIO::SPEEX_WB_FMT);
  decoder.init();
  std::vector<short> decoded(static_cast<size_t>(frameSize));

  runSideBySide(
      state, RECEIVED_FRAMES, "engine",
      [&] {
        for (std::vector<char> &frame : frames)
        {
          engine.playEncodedSoundFrame(frame.data(), static_cast<int>(frame.size()));
          audioOutputCB(nullptr, out.data(), static_cast<unsigned long>(frameSize), 0.0, device->userData());
        }
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        for (std::vector<char> &frame : frames)
          decoder.decodeFrame(frame.data(), static_cast<int>(frame.size()), decoded.data());
        benchmark::DoNotOptimize(decoded.data());
      },
      [] {});
}
BENCHMARK(BM_NetAudioReceiveVsDecode)->Unit(benchmark::kMillisecond)->Iterations(10);
