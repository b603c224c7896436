#ifndef OVAUDIOHOST_H
#define OVAUDIOHOST_H

#include <memory>

#include <portaudio.h>

class OvAudioMixer;

/// The sound library as PortAudio (the device class) uses it: one object per
/// process stands for the library, so that tests put a fake sound host in its
/// place (tests/netaudio/FakeAudioHost.h). The real one is OvPortAudioHost.
///
///   FakeAudioHost host;                       // a test's own sound host
///   OvAudioHost::setDefaultHost(&host);       // every PortAudio made from now on
///   ...
///   OvAudioHost::setDefaultHost(nullptr);     // back to the library
///
/// Streams carry 32-bit float samples, interleaved; the callback is the
/// library's (PaStreamCallback) and returns paContinue or paComplete. Results
/// are the library's error codes (paNoError is 0).
class OvAudioHost
{
public:
  virtual ~OvAudioHost() = default;

  virtual PaError initialize() = 0;
  virtual PaError terminate() = 0;
  /// Devices found, or a negative error code.
  virtual int countDevices() = 0;
  virtual const char *errorText(PaError error) = 0;

  /// Opens a stream on the default devices; 0 channels leave a direction out. A
  /// null callback opens a blocking stream (used by the full-duplex probe).
  virtual PaError openDefaultStream(PaStream **stream, int inputChannels, int outputChannels,
                                    double sampleRate, unsigned long framesPerBuffer,
                                    PaStreamCallback *callback, void *userData) = 0;
  virtual PaError startStream(PaStream *stream) = 0;
  /// 1 while the stream runs, 0 once stopped or completed, negative on error.
  virtual PaError isStreamActive(PaStream *stream) = 0;
  virtual PaError closeStream(PaStream *stream) = 0;

  /// The first mixer device found, or null when there is none. stream may be null.
  virtual std::unique_ptr<OvAudioMixer> openMixer(PaStream *stream) = 0;

  /// The host PortAudio objects use when none is given: the one set here, else
  /// the process's OvPortAudioHost. Not owned; set it before the devices are made.
  static OvAudioHost *defaultHost();
  static void setDefaultHost(OvAudioHost *host);
};

#endif // OVAUDIOHOST_H
