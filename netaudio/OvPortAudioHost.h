#ifndef OVPORTAUDIOHOST_H
#define OVPORTAUDIOHOST_H

#include "OvAudioHost.h"

/// The sound host over the PortAudio library (v19) on the default devices, with
/// the first OSS mixer device (OvOssMixer) as its mixer. Stateless: every call
/// goes straight to the library, so one object serves the whole process.
class OvPortAudioHost : public OvAudioHost
{
public:
  PaError initialize() override;
  PaError terminate() override;
  int countDevices() override;
  const char *errorText(PaError error) override;
  PaError openDefaultStream(PaStream **stream, int inputChannels, int outputChannels, double sampleRate,
                            unsigned long framesPerBuffer, PaStreamCallback *callback,
                            void *userData) override;
  PaError startStream(PaStream *stream) override;
  PaError isStreamActive(PaStream *stream) override;
  PaError closeStream(PaStream *stream) override;
  std::unique_ptr<OvAudioMixer> openMixer(PaStream *stream) override;
};

#endif // OVPORTAUDIOHOST_H
