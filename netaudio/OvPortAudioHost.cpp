#include "OvPortAudioHost.h"

#include "OvAudioMixer.h"
#include "OvOssMixer.h"

PaError OvPortAudioHost::initialize()
{
  return Pa_Initialize();
}

PaError OvPortAudioHost::terminate()
{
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
