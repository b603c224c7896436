#ifndef TOLVANE_NETAUDIO_SPEEX_H
#define TOLVANE_NETAUDIO_SPEEX_H

#include <speex/speex.h>
#include <speex/speex_preprocess.h>

#include "OvNetAudioIO.h"

/// The engine's codec over the Speex library: wideband (format 0: 16000 Hz,
/// 320-sample frames) or narrowband (formats 1 and 2: 8000 Hz, 160 samples),
/// with a preprocessor for noise suppression and gain control on the input.
///
///   Speex codec(OvNetAudioIO::SPEEX_WB_FMT);
///   codec.init();
///   int bytes = codec.encodeFrame(samples, buf, sizeof(buf));   // 320 samples in
///   codec.decodeFrame(buf, bytes, decoded);                      // 320 samples out
///
/// Every operation takes the codec mutex (the _NoLock forms expect it held), so
/// encoding, decoding and setting changes may come from any thread. The setters
/// keep their value and apply it to the states that exist; init applies them all.
class Speex : public virtual OvNetAudioIO::Codec
{
public:
  explicit Speex(int codecFormat);
  ~Speex() override;
  Speex(const Speex &) = delete;
  Speex &operator=(const Speex &) = delete;

  bool isInitialized() override;
  int encodeFrame_NoLock(short *samples, char *buf, int maxBytes) override;
  int encodeFrame_NoLock(float *samples, char *buf, int maxBytes) override;
  int decodeFrame_NoLock(char *data, int len, short *samples) override;
  int decodeFrame_NoLock(char *data, int len, float *samples) override;
  int inputFrameSize() override;
  int outputFrameSize() override;
  int getSamplingRate() override;
  bool init() override;
  void shutdown() override;
  const char *getID() override;

  /// Held to 0..10.
  void setQuality(float quality);
  /// Held to 1..8.
  void setComplexity(int complexity);
  void setVBR(bool vbr);
  void setVAD(bool vad);
  void setDenoise(bool denoise);
  void setAGC(bool agc);

  float getQuality();
  int getComplexity();

protected:
  /// Stores a switch (1 or 0) and hands it to the encoder, or the
  /// preprocessor, when there is one.
  void setEncoderSwitch(int *field, bool isOn, int request);
  void setPreprocessorSwitch(int *field, bool isOn, int request);

  SpeexBits myBits;
  void *myEncoder;
  void *myDecoder;
  SpeexPreprocessState *myPreprocessor;
  int myInputFrameSize;
  int myOutputFrameSize;
  int mySamplingRate;
  float myQuality;
  int myEnhancement;
  int myVBR;
  int myComplexity;
  int myVAD;
  int myDenoise;
  int myAGC;
  bool myInitialized;
};

#endif // TOLVANE_NETAUDIO_SPEEX_H
