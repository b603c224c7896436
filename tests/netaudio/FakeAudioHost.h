#ifndef TOLVANE_TESTS_FAKEAUDIOHOST_H
#define TOLVANE_TESTS_FAKEAUDIOHOST_H

// A sound library without hardware, for testing the PortAudio device class (and
// the engine on top of it): streams are records, and their callbacks run when the
// test asks (runCallback, on the test's thread) or, while pumping, on the host's
// own thread as long as a started stream is active, as the library's thread does.
//
//   FakeAudioHost host;
//   FakeAudioHost::Install install(host);                // PortAudio objects use it
//   host.accepts = [](int in, int out) { return in != 1; };   // refuse mono capture
//   auto *device = new PortAudio(nullptr);               // owned by the engine
//   OvNetAudioIO engine(OvNetAudioIO::SPEEX_NB_FMT, 300, device);
//   engine.initialize();
//   host.startPumping();                                 // stops and restarts wait on callbacks
//   engine.startInput();
//   host.stopPumping();
//   host.opened                                          // every stream opened, in order
//
// Starting or stopping a direction while a stream runs waits until a callback has
// honoured the stop request: pump, or call runCallback from another thread. A
// callback that returns paComplete leaves the stream inactive, as the library does.
// Streams are kept until the host goes, so a late callback never meets a freed one.
// hold() makes initialize() hang until release(), as a busy device can.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeMixer.h"
#include "OvAudioHost.h"

class FakeAudioHost : public OvAudioHost
{
public:
  /// Makes host the default host for its lifetime.
  struct Install
  {
    explicit Install(OvAudioHost &host) { OvAudioHost::setDefaultHost(&host); }
    ~Install() { OvAudioHost::setDefaultHost(nullptr); }
    Install(const Install &) = delete;
    Install &operator=(const Install &) = delete;
  };

  struct Stream
  {
    int inputChannels = 0;
    int outputChannels = 0;
    double sampleRate = 0.0;
    unsigned long framesPerBuffer = 0;
    PaStreamCallback *callback = nullptr;
    void *userData = nullptr;
    bool started = false;
    bool active = false;
    bool closed = false;
  };

  // What the library answers; set by the test before use.
  PaError initializeError = paNoError;
  int devices = 1;
  /// Which channel combinations open; null: all. Refused ones give refusal.
  std::function<bool(int inputChannels, int outputChannels)> accepts;
  PaError refusal = paInvalidChannelCount;
  PaError closeError = paNoError;
  /// The mixer's levels; null: no mixer device.
  std::shared_ptr<FakeMixerLevels> mixer;
  /// Input samples each callback receives (repeated); zeros when empty.
  std::vector<float> inputSamples;

  ~FakeAudioHost() override { stopPumping(); }

  // What the library was asked (read them while not pumping).
  int initializeCalls = 0;
  int terminateCalls = 0;
  /// Every channel combination tried, opened or not, as (input, output).
  std::vector<std::pair<int, int>> tries;
  /// Every stream opened, in order, including closed ones.
  std::vector<Stream *> opened;

  /// The stream opened last, or null.
  Stream *current()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return opened.empty() ? nullptr : opened.back();
  }
  /// Streams opened and not closed.
  int openCount()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    int count = 0;
    for (Stream *stream : opened)
      count += stream->closed ? 0 : 1;
    return count;
  }

  /// Runs the callback of the stream opened last for frames frames; returns its
  /// result, or -1 when there is no open stream with a callback. The written
  /// output goes into lastOutput.
  int runCallback(unsigned long frames)
  {
    Stream *stream = nullptr;
    {
      std::lock_guard<std::mutex> guard(myMutex);
      if (opened.empty() || opened.back()->closed || opened.back()->callback == nullptr)
        return -1;
      stream = opened.back();
    }
    std::vector<float> input(frames * static_cast<unsigned long>(std::max(stream->inputChannels, 0)), 0.0f);
    for (size_t i = 0; i < input.size() && !inputSamples.empty(); ++i)
      input[i] = inputSamples[i % inputSamples.size()];
    std::vector<float> output(frames * static_cast<unsigned long>(std::max(stream->outputChannels, 0)), 99.0f);
    PaStreamCallbackTimeInfo time{};
    const int result = stream->callback(stream->inputChannels > 0 ? input.data() : nullptr,
                                        stream->outputChannels > 0 ? output.data() : nullptr, frames, &time,
                                        0, stream->userData);
    std::lock_guard<std::mutex> guard(myMutex);
    if (result != paContinue)
      stream->active = false;
    else
      std::copy_if(output.begin(), output.end(), std::back_inserter(mySounded), [](float v) { return v != 0.0f; });
    lastOutput = std::move(output);
    ++callbacks;
    return result;
  }

  /// Runs callbacks of the active stream on the host's thread until stopPumping.
  void startPumping(unsigned long frames = 160)
  {
    if (myPump.joinable())
      return;
    myPumping = true;
    myPump = std::thread([this, frames]() {
      while (myPumping)
      {
        Stream *stream = current();
        bool run = false;
        {
          std::lock_guard<std::mutex> guard(myMutex);
          run = stream != nullptr && stream->active && !stream->closed;
        }
        if (run)
          runCallback(frames);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  void stopPumping()
  {
    myPumping = false;
    if (myPump.joinable())
      myPump.join();
  }

  std::vector<float> lastOutput;
  std::atomic<int> callbacks{0};

  /// A library that hangs, as one whose device is busy elsewhere can: while
  /// held, initialize() waits until release().
  void hold()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    myIsHeld = true;
  }
  void release()
  {
    {
      std::lock_guard<std::mutex> guard(myMutex);
      myIsHeld = false;
    }
    myHoldEnded.notify_all();
  }
  /// Whether a call of initialize() waits at the hold now.
  bool isHanging()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return myHangingCalls > 0;
  }

  /// Every sample other than silence that the callbacks wrote while their
  /// streams went on, in order: what a listener heard.
  std::vector<float> sounded()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return mySounded;
  }

  PaError initialize() override
  {
    {
      std::unique_lock<std::mutex> guard(myMutex);
      ++myHangingCalls;
      myHoldEnded.wait(guard, [this] { return !myIsHeld; });
      --myHangingCalls;
    }
    ++initializeCalls;
    return initializeError;
  }
  PaError terminate() override
  {
    ++terminateCalls;
    return paNoError;
  }
  int countDevices() override { return devices; }
  const char *errorText(PaError error) override { return Pa_GetErrorText(error); }

  PaError openDefaultStream(PaStream **stream, int inputChannels, int outputChannels, double sampleRate,
                            unsigned long framesPerBuffer, PaStreamCallback *callback, void *userData) override
  {
    std::lock_guard<std::mutex> guard(myMutex);
    tries.emplace_back(inputChannels, outputChannels);
    if (accepts && !accepts(inputChannels, outputChannels))
    {
      *stream = nullptr;
      return refusal;
    }
    myStreams.push_back(std::make_unique<Stream>());
    Stream *made = myStreams.back().get();
    made->inputChannels = inputChannels;
    made->outputChannels = outputChannels;
    made->sampleRate = sampleRate;
    made->framesPerBuffer = framesPerBuffer;
    made->callback = callback;
    made->userData = userData;
    opened.push_back(made);
    *stream = made;
    return paNoError;
  }
  PaError startStream(PaStream *stream) override
  {
    std::lock_guard<std::mutex> guard(myMutex);
    Stream *fake = static_cast<Stream *>(stream);
    fake->started = true;
    fake->active = true;
    return paNoError;
  }
  PaError isStreamActive(PaStream *stream) override
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return static_cast<Stream *>(stream)->active ? 1 : 0;
  }
  PaError closeStream(PaStream *stream) override
  {
    std::lock_guard<std::mutex> guard(myMutex);
    if (closeError != paNoError)
      return closeError;
    Stream *fake = static_cast<Stream *>(stream);
    fake->closed = true;
    fake->active = false;
    return paNoError;
  }
  std::unique_ptr<OvAudioMixer> openMixer(PaStream * /*stream*/) override
  {
    if (!mixer)
      return nullptr;
    return std::make_unique<FakeMixer>(mixer);
  }

private:
  std::mutex myMutex;
  std::vector<std::unique_ptr<Stream>> myStreams;
  std::vector<float> mySounded;
  std::condition_variable myHoldEnded;
  bool myIsHeld = false;
  int myHangingCalls = 0;
  std::atomic<bool> myPumping{false};
  std::thread myPump;
};

#endif // TOLVANE_TESTS_FAKEAUDIOHOST_H
