#include "OvPortAudioHost.h"

#include "OvAudioMixer.h"
#include "OvOssMixer.h"

#include <mutex>

namespace
{
// The library counts its users but does not guard the count: the robots'
// audio and the sound file player start and end it from their own threads.
std::mutex &libraryMutex()
{
  static std::mutex mutex;
  return mutex;
}
} // namespace

PaError OvPortAudioHost::initialize()
{
  std::lock_guard<std::mutex> lock(libraryMutex());
  return Pa_Initialize();
}

PaError OvPortAudioHost::terminate()
{
  std::lock_guard<std::mutex> lock(libraryMutex());
  return Pa_Terminate();
}

int OvPortAudioHost::countDevices()
{
  return Pa_GetDeviceCount();
}

const char *OvPortAudioHost::errorText(PaError error)
{
  return Pa_GetErrorText(error);
}

PaError OvPortAudioHost::openDefaultStream(PaStream **stream, int inputChannels, int outputChannels,
                                           double sampleRate, unsigned long framesPerBuffer,
                                           PaStreamCallback *callback, void *userData)
{
  return Pa_OpenDefaultStream(stream, inputChannels, outputChannels, paFloat32, sampleRate, framesPerBuffer,
                              callback, userData);
}

PaError OvPortAudioHost::startStream(PaStream *stream)
{
  return Pa_StartStream(stream);
}

PaError OvPortAudioHost::isStreamActive(PaStream *stream)
{
  return Pa_IsStreamActive(stream);
}

PaError OvPortAudioHost::closeStream(PaStream *stream)
{
  return Pa_CloseStream(stream);
}

std::unique_ptr<OvAudioMixer> OvPortAudioHost::openMixer(PaStream * /*stream*/)
{
  return OvOssMixer::openFirst();
}
