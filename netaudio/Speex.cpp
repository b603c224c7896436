/*
 * Compresses microphone frames to Speex packets and turns packets back into samples, 16-bit or
 * float. The init call creates the encoder, the preprocessor and the decoder, and reads from the
 * encoder the frame size and rate the others are built on. The float forms convert and go through
 * the 16-bit forms, which do the codec work. Both directions share one bit buffer, so an encode
 * and a decode must not overlap; hence the caller holds the mutex around the _NoLock calls. After
 * shutdown both directions answer -1 until init runs again.
 */
#include "Speex.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "OvLog.h"

// Creates no codec state: the values here are defaults that init passes to the library, and the
// frame sizes stay 0 until then.
Speex::Speex(int codecFormat)
    : OvNetAudioIO::Codec(codecFormat),
      myBits(),
      myEncoder(nullptr),
      myDecoder(nullptr),
      myPreprocessor(nullptr),
      myInputFrameSize(0),
      myOutputFrameSize(0),
      mySamplingRate(0),
      myQuality(6.0f),
      myEnhancement(1),
      myVBR(1),
      myComplexity(4),
      myVAD(1),
      myDenoise(1),
      myAGC(0),
      myInitialized(false)
{
}

Speex::~Speex()
{
  // Releases just the bit buffer, and does nothing if that is already gone; the three library
  // states outlive shutdown and are freed below.
  shutdown();
  if (myEncoder != nullptr)
    speex_encoder_destroy(myEncoder);
  if (myDecoder != nullptr)
    speex_decoder_destroy(myDecoder);
  if (myPreprocessor != nullptr)
    speex_preprocess_state_destroy(myPreprocessor);
}

bool Speex::isInitialized()
{
  return myInitialized;
}

bool Speex::init()
{
  myMutex.lock();
  if (myInitialized)
  {
    myMutex.unlock();
    return true;
  }
  // Paired with the destroy in shutdown through myInitialized, so the buffer is neither created
  // twice nor freed twice.
  speex_bits_init(&myBits);
  myInitialized = true;

  const SpeexMode *mode = &speex_nb_mode;
  if (myCodecFormat == OvNetAudioIO::SPEEX_WB_FMT)
  {
    OvLog::log(OvLog::Normal, "OvNetAudio: Initializing wideband Speex codec");
    mode = &speex_wb_mode;
  }
  else
  {
    OvLog::log(OvLog::Normal, "OvNetAudio: Initializing narrowband Speex codec");
  }

  // A second init after shutdown makes the states afresh.
  if (myEncoder != nullptr)
    speex_encoder_destroy(myEncoder);
  if (myDecoder != nullptr)
    speex_decoder_destroy(myDecoder);
  if (myPreprocessor != nullptr)
    speex_preprocess_state_destroy(myPreprocessor);

  myEncoder = speex_encoder_init(mode);
  // Read before the preprocessor is made, which needs both numbers: 320 samples at 16000 Hz or 160
  // at 8000 Hz, 20 ms either way.
  speex_encoder_ctl(myEncoder, SPEEX_GET_FRAME_SIZE, &myInputFrameSize);
  speex_encoder_ctl(myEncoder, SPEEX_GET_SAMPLING_RATE, &mySamplingRate);
  OvLog::log(OvLog::Normal, "OvNetAudio: Codec sampling rate is %d (framesize=%d)", mySamplingRate,
             myInputFrameSize);
  if (myQuality >= 0)
  {
    // The constant-rate quality is an integer while the variable-rate one is a float: 7.8 is set
    // as 7 and 7.8.
    int quality = static_cast<int>(myQuality);
    speex_encoder_ctl(myEncoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(myEncoder, SPEEX_SET_VBR_QUALITY, &myQuality);
  }
  if (myVBR >= 0)
    speex_encoder_ctl(myEncoder, SPEEX_SET_VBR, &myVBR);
  if (myComplexity > 0)
    speex_encoder_ctl(myEncoder, SPEEX_SET_COMPLEXITY, &myComplexity);
  speex_encoder_ctl(myEncoder, SPEEX_SET_VAD, &myVAD);

  myPreprocessor = speex_preprocess_state_init(myInputFrameSize, mySamplingRate);
  speex_preprocess_ctl(myPreprocessor, SPEEX_PREPROCESS_SET_DENOISE, &myDenoise);
  if (myDenoise)
    speex_preprocess_ctl(myPreprocessor, SPEEX_PREPROCESS_SET_AGC, &myAGC);

  myDecoder = speex_decoder_init(mode);
  speex_decoder_ctl(myDecoder, SPEEX_SET_SAMPLING_RATE, &mySamplingRate);
  if (myEnhancement >= 0)
    speex_decoder_ctl(myDecoder, SPEEX_SET_ENH, &myEnhancement);
  speex_decoder_ctl(myDecoder, SPEEX_GET_FRAME_SIZE, &myOutputFrameSize);
  myMutex.unlock();
  return true;
}

void Speex::shutdown()
{
  myMutex.lock();
  if (myInitialized)
  {
    speex_bits_destroy(&myBits);
    myInitialized = false;
  }
  myMutex.unlock();
}

int Speex::encodeFrame_NoLock(short *samples, char *buf, int maxBytes)
{
  // A negative maxBytes would turn into a huge size in the memset below.
  if (!myInitialized || myEncoder == nullptr || maxBytes < 0)
    return -1;
  // Works in place, so the caller's samples change. Gain control belongs to this same pass and has
  // no effect while denoising is off.
  if (myDenoise)
    speex_preprocess_run(myPreprocessor, samples);
  speex_bits_reset(&myBits);
  if (speex_encode_int(myEncoder, samples, &myBits) < 0)
  {
    OvLog::log(OvLog::Normal, "OvNetAudioIO: speex codec: Error encoding frame!");
    return -1;
  }
  // Clears the whole of buf, which must therefore hold maxBytes even when the packet is shorter;
  // the result is the packet's byte count.
  memset(buf, 0, static_cast<size_t>(maxBytes));
  return speex_bits_write(&myBits, buf, maxBytes);
}

int Speex::encodeFrame_NoLock(float *samples, char *buf, int maxBytes)
{
  // Before the first init the frame size is 0: nothing is converted and the 16-bit form returns
  // -1.
  std::vector<short> converted(static_cast<size_t>(myInputFrameSize));
  for (int i = 0; i < myInputFrameSize; ++i)
  {
    const float sample = samples[i];
    if (sample > 1.0f)
    {
      OvLog::log(OvLog::Normal, "OvNetAudioIO: Speex: encodeFrame: Warning: sample %f is more than 1.0; clipping.",
                 sample);
      converted[i] = 32767;
    }
    else if (sample < -1.0f)
    {
      OvLog::log(OvLog::Normal,
                 "OvNetAudioIO: Speex: encodeFrame: Warning: sample %f is less than -1.0; clipping.", sample);
      converted[i] = -32768;
    }
    else if (sample == 1.0f)
    {
      // Full scale is legal and gets no warning, but 1.0 * 32768 is one more than a short can
      // hold.
      converted[i] = 32767;
    }
    else
    {
      // 0.5 becomes 16384, and -1.0 becomes -32768, which still fits.
      converted[i] = static_cast<short>(sample * 32768.0f);
    }
  }
  return encodeFrame_NoLock(converted.data(), buf, maxBytes);
}

int Speex::decodeFrame_NoLock(char *data, int len, short *samples)
{
  if (!myInitialized || myDecoder == nullptr)
    return -1;
  speex_bits_reset(&myBits);
  // Null data stands for a lost packet: the decoder makes up a frame from the sound before it, and
  // len is ignored.
  if (data == nullptr)
    return speex_decode_int(myDecoder, nullptr, samples);
  speex_bits_read_from(&myBits, data, len);
  const int result = speex_decode_int(myDecoder, &myBits, samples);
  if (result >= 0)
    return result;
  if (result == -1)
  {
    OvLog::log(OvLog::Normal, "OvNetAudioIO: speex codec: Error decoding frame (%d bytes)! (unexpected end of stream)",
               len);
    return -1;
  }
  // Any other negative result means a corrupt packet; its first 200 bytes at most are dumped to
  // the console, and the caller sees the same -1 as above.
  OvLog::log(OvLog::Normal, "OvNetAudioIO: speex codec: Error decoding frame (%d). %d bytes: ", result, len);
  printf("\t");
  for (int i = 0; i < len && i < 200; ++i)
    printf("0x%x ", static_cast<unsigned char>(data[i]));
  printf("...\n\n");
  fflush(stdout);
  return -1;
}

int Speex::decodeFrame_NoLock(char *data, int len, float *samples)
{
  std::vector<short> decoded(static_cast<size_t>(myOutputFrameSize));
  const int result = decodeFrame_NoLock(data, len, decoded.data());
  // On failure the caller's samples are left untouched.
  if (result < 0)
    return result;
  // The divisor maps -32768 to exactly -1.0 and 32767 to just below 1.0.
  for (int i = 0; i < myOutputFrameSize; ++i)
    samples[i] = decoded[i] / 32768.0f;
  return result;
}

int Speex::inputFrameSize()
{
  return myInputFrameSize;
}

int Speex::outputFrameSize()
{
  return myOutputFrameSize;
}

int Speex::getSamplingRate()
{
  return mySamplingRate;
}

const char *Speex::getID()
{
  switch (myCodecFormat)
  {
  case OvNetAudioIO::SPEEX_WB_FMT:
    return "WB";
  case OvNetAudioIO::SPEEX_NB_FMT:
    return "NB";
  case OvNetAudioIO::OLD_COMPAT_FMT:
    return "";
  default:
    return "???";
  }
}

void Speex::setQuality(float quality)
{
  myMutex.lock();
  if (quality < 0.0f)
    quality = 0.0f;
  if (quality > 10.0f)
    quality = 10.0f;
  myQuality = quality;
  if (myEncoder != nullptr)
  {
    // The library reads an int through the pointer, so the float field cannot be passed for this
    // request.
    int truncated = static_cast<int>(myQuality);
    speex_encoder_ctl(myEncoder, SPEEX_SET_VBR_QUALITY, &myQuality);
    speex_encoder_ctl(myEncoder, SPEEX_SET_QUALITY, &truncated);
  }
  myMutex.unlock();
}

void Speex::setComplexity(int complexity)
{
  myMutex.lock();
  if (complexity < 1)
    complexity = 1;
  if (complexity > 8)
    complexity = 8;
  myComplexity = complexity;
  if (myEncoder != nullptr)
    speex_encoder_ctl(myEncoder, SPEEX_SET_COMPLEXITY, &myComplexity);
  myMutex.unlock();
}

void Speex::setEncoderSwitch(int *field, bool isOn, int request)
{
  // Without an encoder the value is just stored, and init passes it on.
  myMutex.lock();
  *field = isOn ? 1 : 0;
  if (myEncoder != nullptr)
    speex_encoder_ctl(myEncoder, request, field);
  myMutex.unlock();
}

void Speex::setPreprocessorSwitch(int *field, bool isOn, int request)
{
  myMutex.lock();
  *field = isOn ? 1 : 0;
  if (myPreprocessor != nullptr)
    speex_preprocess_ctl(myPreprocessor, request, field);
  myMutex.unlock();
}

void Speex::setVBR(bool vbr)
{
  setEncoderSwitch(&myVBR, vbr, SPEEX_SET_VBR);
}

void Speex::setVAD(bool vad)
{
  setEncoderSwitch(&myVAD, vad, SPEEX_SET_VAD);
}

void Speex::setDenoise(bool denoise)
{
  setPreprocessorSwitch(&myDenoise, denoise, SPEEX_PREPROCESS_SET_DENOISE);
}

void Speex::setAGC(bool agc)
{
  setPreprocessorSwitch(&myAGC, agc, SPEEX_PREPROCESS_SET_AGC);
}

float Speex::getQuality()
{
  myMutex.lock();
  const float quality = myQuality;
  myMutex.unlock();
  return quality;
}

int Speex::getComplexity()
{
  myMutex.lock();
  const int complexity = myComplexity;
  myMutex.unlock();
  return complexity;
}
