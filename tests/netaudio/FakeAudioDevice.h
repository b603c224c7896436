#ifndef TOLVANE_TESTS_FAKEAUDIODEVICE_H
#define TOLVANE_TESTS_FAKEAUDIODEVICE_H

// A sound device without hardware for the engine's tests: an OvNetAudioIO::Audio
// whose directions only flip flags, whose volumes live in FakeMixerLevels, and
// which calls the engine's device callbacks when the test asks, on the test's
// thread, with itself as user data (as PortAudio does on the library's thread).
//
//   auto *device = new FakeAudioDevice;                  // owned by the engine
//   device->outputChannels = 2;
//   OvNetAudioIO engine(OvNetAudioIO::SPEEX_WB_FMT, 300, device);
//   ASSERT_TRUE(engine.initialize());
//   engine.playEncodedSoundFrame(data, len);
//   std::vector<float> out = device->runOutput(320);     // audioOutputCB, 320 frames x 2 channels
//   int result = device->lastResult;                     // 0 go on, 1 stop
//   device->runInput(std::vector<float>(320, 0.5f));     // audioInputCB, mono input
//
// The stop request is the base's (setStopRequest); the fake's stop calls only mark
// the direction inactive and note whether a played-out stop was asked. To drive the
// PortAudio class itself over a fake library use FakeAudioHost.h instead.

#include <memory>
#include <vector>

#include "FakeMixer.h"
#include "OvNetAudioIO.h"

class FakeAudioDevice : public virtual OvNetAudioIO::Audio
{
public:
  // What the device answers; set by the test.
  bool initializeResult = true;
  bool startResult = true;
  int inputChannels = 1;
  int outputChannels = 1;
  /// The mixer's levels; null: no mixer, volumes read -1.0.
  std::shared_ptr<FakeMixerLevels> mixer;

  // What the device was asked.
  bool inputActive = false;
  bool outputActive = false;
  int initializeCalls = 0;
  int shutdownCalls = 0;
  int startInputCalls = 0;
  int startOutputCalls = 0;
  int stopInputCalls = 0;
  int stopOutputCalls = 0;
  bool lastStopAfterPending = false;
  /// The last callback's return value.
  int lastResult = 0;

  /// The user data the callbacks are given.
  void *userData() { return static_cast<OvNetAudioIO::Audio *>(this); }

  /// Runs the output callback for frames frames; returns the written buffer
  /// (frames x outputChannels floats, pre-filled with 99 so that unwritten
  /// samples show).
  std::vector<float> runOutput(unsigned long frames)
  {
    std::vector<float> out(frames * static_cast<unsigned long>(outputChannels), 99.0f);
    lastResult = audioOutputCB(nullptr, out.data(), frames, 0.0, userData());
    return out;
  }

  /// Runs the input callback over interleaved samples (size / inputChannels frames).
  int runInput(std::vector<float> input)
  {
    const unsigned long frames = input.size() / static_cast<unsigned long>(inputChannels);
    lastResult = audioInputCB(input.data(), nullptr, frames, 0.0, userData());
    return lastResult;
  }

  /// Runs the full-duplex callback; returns the written output buffer.
  std::vector<float> runInputAndOutput(std::vector<float> input)
  {
    const unsigned long frames = input.size() / static_cast<unsigned long>(inputChannels);
    std::vector<float> out(frames * static_cast<unsigned long>(outputChannels), 99.0f);
    lastResult = audioInputAndOutputCB(input.data(), out.data(), frames, 0.0, userData());
    return out;
  }

  bool initialize() override
  {
    ++initializeCalls;
    return initializeResult;
  }
  bool shutdown() override
  {
    ++shutdownCalls;
    inputActive = false;
    outputActive = false;
    return true;
  }
  bool startInput() override
  {
    ++startInputCalls;
    if (startResult)
      inputActive = true;
    return startResult;
  }
  bool startOutput() override
  {
    ++startOutputCalls;
    if (startResult)
      outputActive = true;
    return startResult;
  }
  bool stopInput() override
  {
    ++stopInputCalls;
    inputActive = false;
    return true;
  }
  bool stopOutput(bool afterPending) override
  {
    ++stopOutputCalls;
    lastStopAfterPending = afterPending;
    outputActive = false;
    return true;
  }
  bool openMixer() override { return mixer != nullptr; }
  bool closeMixer() override { return true; }
  float getOutputVolume() override { return mixer ? mixer->master : -1.0f; }
  void setOutputVolume(float volume) override
  {
    if (mixer)
      mixer->master = volume;
  }
  float getRecordLevel() override { return mixer ? mixer->recordLevel : -1.0f; }
  void setRecordLevel(float level) override
  {
    if (mixer)
      mixer->recordLevel = level;
  }
  int getOutputChannels() override { return outputChannels; }
  int getInputChannels() override { return inputChannels; }
  bool isInputActive() override { return inputActive; }
  bool isOutputActive() override { return outputActive; }
};

#endif // TOLVANE_TESTS_FAKEAUDIODEVICE_H
