#ifndef TOLVANE_NETAUDIO_PORTAUDIO_H
#define TOLVANE_NETAUDIO_PORTAUDIO_H

#include <memory>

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
/// the device lock while they wait for that. The library is reached through an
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

  /// Requests a stop (played-out when afterPending, else at once) if a stream
  /// runs; false, with no request left, without a stream. Under the device lock.
  bool stopStream(bool afterPending);
  /// Waits, lock released, until the callbacks have honoured the stop request.
  void waitForStreamStop();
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
};

#endif // TOLVANE_NETAUDIO_PORTAUDIO_H
