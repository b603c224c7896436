#ifndef TOLVANE_NETAUDIO_PORTAUDIO_H
#define TOLVANE_NETAUDIO_PORTAUDIO_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <portaudio.h>

#include "OvNetAudioIO.h"

class OvAudioHost;
class OvAudioMixer;

/// The engine's sound device over the PortAudio library: one stream at a time,
/// for input, output or (where the host runs both in one stream) both, with the
/// engine's callbacks (audioInputCB, audioOutputCB, audioInputAndOutputCB) and
/// the device itself, as an OvNetAudioIO::Audio pointer, as their user data.
/// Every change of direction closes the stream and opens a new one; without full
/// duplex the direction started last owns the stream, and stopping it reopens
/// the stream for the other direction when that one is still active.
///
/// Streams stop only through the callbacks: stopStream() sets the device's stop
/// request and the next callback honours and clears it, so start and stop release
/// the device lock while they wait for that, at most STOP_WAIT_MS: a device that
/// stops calling back while it reports its stream active is given up on and its
/// stream closed all the same. A played-out stop (stopOutput(true)) does not wait:
/// the direction is inactive at once, and the device's closer thread closes the
/// stream once the callbacks have played the queues out and the stream has ended
/// (and gives the other direction, still wanted, its stream back). Starting the
/// direction again while its queues still play out keeps the stream going; any
/// other start or stop settles the pending close first. The library is reached through an
/// OvAudioHost (OvAudioHost::defaultHost() unless one is given; not owned), the
/// mixer through the host's openMixer (owned, closed by closeMixer()).
///
/// Threads: the callbacks run on the library's thread and take the device lock;
/// start, stop, mixer and shutdown calls come from the GUI and loop threads. Lock
/// order: the device lock before the engine's frame locks.
class PortAudio : public virtual OvNetAudioIO::Audio
{
public:
  explicit PortAudio(OvNetAudioIO *owner, OvAudioHost *host = nullptr);
  ~PortAudio() override;
  PortAudio(const PortAudio &) = delete;
  PortAudio &operator=(const PortAudio &) = delete;

  bool initialize() override;
  bool shutdown() override;
  virtual bool closeStream();
  bool startInput() override;
  bool startOutput() override;
  bool stopInput() override;
  bool stopOutput(bool afterPending) override;
  bool closeMixer() override;
  bool openMixer() override;
  float getOutputVolume() override;
  void setOutputVolume(float volume) override;
  float getRecordLevel() override;
  void setRecordLevel(float level) override;
  int getOutputChannels() override;
  int getInputChannels() override;
  virtual bool isStreamOpen();
  bool isInputActive() override;
  bool isOutputActive() override;

  void setStereoInput(bool stereo) { myStereoInput = stereo; }
  void setStereoOutput(bool stereo) { myStereoOutput = stereo; }
  bool isFullDuplex() const { return myFullDuplex; }

  /// Longest wait for the callbacks to honour a stop request, ms.
  static constexpr int STOP_WAIT_MS = 200;
  /// How often that wait looks at the request, ms: a callback comes every
  /// buffer (20 ms of sound), and the caller may be the loop every robot shares.
  static constexpr int STOP_POLL_MS = 5;
  /// How often the closer looks at a stream that is playing out, ms.
  static constexpr int CLOSER_POLL_MS = 20;

  /// Requests a stop (played-out when afterPending, else at once) if a stream
  /// runs; false, with no request left, without a stream. Under the device lock.
  bool stopStream(bool afterPending);
  /// Waits, lock released, until the callbacks have honoured the stop request or
  /// the stream has ended; gives up after STOP_WAIT_MS, with a log line, clears
  /// the request and returns false.
  bool waitForStreamStop();
  /// A played-out stop is still playing out: its stream is not closed yet.
  bool isClosePending();
  /// Closes the stream of a played-out stop once it has ended and reopens the
  /// other direction when that one is active; true when no close is left
  /// pending. Takes the device lock; the closer thread calls it.
  bool closePlayedOutStream();
  /// Opens a stream for the given directions, closing any open one first.
  bool openStream(bool input, bool output, int rate, int framesPerBuffer);
  bool startStream();
  /// Starts one direction on a new stream, shared with the other direction
  /// when the device is full duplex and that one is active.
  bool startDirection(bool isInput);
  /// Stops one direction (played-out when afterPending) and closes the
  /// stream; when the other direction is active it gets a stream of its own.
  bool stopDirection(bool isInput, bool afterPending);

  /// Whether the host can run a stream of one input and one output channel (or
  /// two and two): float samples at 44100 Hz, 64 frames per buffer.
  static bool hostSupportsDuplex(OvAudioHost *host);
  /// The log text of a channel combination, "mono input, stereo output".
  static const char *describeInput(int channels);
  static const char *describeOutput(int channels);

protected:
  /// Has the closer thread look at the pending close (started on first use).
  void wakeCloser();
  /// Ends and joins the closer thread; never with the device lock held.
  void stopCloser();
  void runCloser();

  OvAudioHost *myHost;
  PaStream *myStream;
  std::unique_ptr<OvAudioMixer> myMixer;
  int myInputChannels;
  int myOutputChannels;
  bool myInputActive;
  bool myOutputActive;
  bool myFullDuplex;
  bool myStereoInput;
  bool myStereoOutput;
  /// A played-out stop waits for its stream to end (under the device lock).
  bool myClosePending;
  /// The direction of that stop.
  bool myClosingInput;

  std::thread myCloser;
  /// Guards the closer's fields below; taken after the device lock, never before it.
  std::mutex myCloserMutex;
  std::condition_variable myCloserWake;
  bool myCloserQuit;
  /// Counts the closes asked for, so that the closer never sleeps through one.
  unsigned myCloseRequests;
};

#endif // TOLVANE_NETAUDIO_PORTAUDIO_H
