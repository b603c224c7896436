#ifndef OVNETAUDIOIO_H
#define OVNETAUDIOIO_H

#include <atomic>
#include <vector>

#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvConfig;

/// The local half of network audio: captured sound goes from the device's input
/// callback into the input ring as 16-bit frames and leaves encoded through
/// getNextEncodedFrame(); received frames are decoded into the output ring (and
/// auxiliary layer frames into one ring per layer) and leave through the device's
/// output callback, which mixes the front stream frame with the front frame of the
/// lowest-numbered layer.
///
/// The engine owns its device (an Audio, normally a PortAudio) and its codec (a
/// Codec, normally a Speex). Tests hand the engine a fake device through the
/// constructor that takes a device; the fake then calls the free callbacks below with
/// itself as user data:
///
///   FakeAudioDevice *device = new FakeAudioDevice;            // owned by the engine
///   OvNetAudioIO engine(OvNetAudioIO::SPEEX_WB_FMT, 300, device);
///   engine.initialize();
///   audioOutputCB(nullptr, out, frames, 0.0, static_cast<OvNetAudioIO::Audio *>(device));
///
/// The user data of every callback is the device as an OvNetAudioIO::Audio pointer
/// (cast to the base explicitly: the devices derive from it virtually).
///
/// Threads: the device's callback thread runs the callbacks; the network client's
/// loop thread decodes, encodes and writes statistics; the GUI thread starts and
/// stops the directions and sets gains. Lock order: device mutex, then
/// myOutputFramesMutex, then myAuxLayersMutex; device mutex, then
/// myInputFramesMutex; any ring mutex, then the codec mutex. The gains are atomics;
/// the frame counts are kept under the lock of the ring they concern.
///
/// The operations that feed the rings from local sources (playSound_PCM16 and
/// friends) live in OvNetAudioIOLocal.cpp. The players block their caller for the
/// length of the sound, but take the output lock for one frame at a time and sleep
/// without it, so the output callback plays what they queue meanwhile.
class OvNetAudioIO
{
public:
  /// Codec formats of network audio.
  enum Format
  {
    SPEEX_WB_FMT = 0,
    SPEEX_NB_FMT = 1,
    OLD_COMPAT_FMT = 2,
    INVALID_FMT = 3
  };

  /// Values of a device's stop request, honoured by the callbacks.
  enum StopRequest
  {
    NO_STOP_REQUEST = 0,
    STOP_NOW_REQUEST = 1,
    STOP_PLAYED_OUT_REQUEST = 2
  };

  /// A full-duplex sound device with a mixer. Volumes and levels are fractions
  /// 0.0 to 1.0; -1.0 means not available. Implementations derive virtually.
  /// The owner and the stop request live here so that the callbacks serve any
  /// device, the real one and the test fake alike; both are read and written
  /// under the device lock.
  class Audio
  {
  public:
    Audio();
    virtual ~Audio();

    virtual int lock();
    virtual int unlock();

    virtual bool initialize() = 0;

    virtual void setSampleRate(int rate);
    virtual int getSampleRate();
    virtual void setFramesPerBuffer(int frames);

    virtual bool shutdown() = 0;
    virtual bool startInput() = 0;
    virtual bool startOutput() = 0;
    virtual bool stopInput() = 0;
    virtual bool stopOutput(bool afterPending) = 0;
    virtual bool openMixer() = 0;
    virtual bool closeMixer() = 0;
    virtual float getOutputVolume() = 0;
    virtual void setOutputVolume(float volume) = 0;
    virtual float getRecordLevel() = 0;
    virtual void setRecordLevel(float level) = 0;
    virtual int getOutputChannels() = 0;
    virtual int getInputChannels() = 0;
    virtual bool isInputActive() = 0;
    virtual bool isOutputActive() = 0;

    int getFramesPerBuffer() const { return myFramesPerBuffer; }

    /// The engine whose rings the callbacks use (not owned).
    OvNetAudioIO *getOwner() const { return myOwner; }
    void setOwner(OvNetAudioIO *owner) { myOwner = owner; }

    /// One of StopRequest; take the device lock around both.
    int getStopRequest() const { return myStopRequest; }
    void setStopRequest(int request) { myStopRequest = request; }

  protected:
    OvMutex myMutex;
    int mySampleRate;
    int myFramesPerBuffer;
    OvNetAudioIO *myOwner;
    int myStopRequest;
  };

  /// A frame codec. Encoders return the bytes written or a negative number;
  /// decoders 0 or more on success and a negative number on failure. The locking
  /// forms take the codec mutex around the _NoLock forms.
  class Codec
  {
  public:
    explicit Codec(int codecFormat);
    virtual ~Codec();

    virtual bool init() = 0;
    virtual bool isInitialized();
    virtual void shutdown();
    virtual int encodeFrame(short *samples, char *buf, int maxBytes);
    virtual int encodeFrame_NoLock(short *samples, char *buf, int maxBytes) = 0;
    virtual int encodeFrame(float *samples, char *buf, int maxBytes);
    virtual int encodeFrame_NoLock(float *samples, char *buf, int maxBytes) = 0;
    virtual int decodeFrame(char *data, int len, short *samples);
    virtual int decodeFrame_NoLock(char *data, int len, short *samples) = 0;
    virtual int decodeFrame(char *data, int len, float *samples);
    virtual int decodeFrame_NoLock(char *data, int len, float *samples) = 0;
    virtual int inputFrameSize() = 0;
    virtual int outputFrameSize() = 0;
    virtual int getSamplingRate() = 0;
    virtual const char *getID() = 0;

    int getCodecFormat() const { return myCodecFormat; }

  protected:
    OvMutex myMutex;
    int myCodecFormat;
  };

  /// A circle of slots, each a 16-bit sample buffer (owned) and its size. Buffers
  /// stay with their slots and are used again; push grows the circle by one slot
  /// when it is full. Not locked: its owner's mutex guards it.
  class FrameRing
  {
  public:
    explicit FrameRing(int capacity);
    ~FrameRing();
    FrameRing(const FrameRing &) = delete;
    FrameRing &operator=(const FrameRing &) = delete;

    bool empty() const { return myFront < 0; }
    bool full() const { return myFront == myBack; }
    int count() const { return myCount; }
    int capacity() const { return static_cast<int>(mySlots.size()); }

    /// The front (oldest) frame's buffer and size; null and 0 while empty.
    short *frontBuffer() const { return empty() ? nullptr : mySlots[myFront].buffer; }
    unsigned frontSize() const { return empty() ? 0 : mySlots[myFront].size; }
    /// The slot the next frame goes into.
    short *backBuffer() const { return mySlots[myBack].buffer; }
    unsigned backSize() const { return mySlots[myBack].size; }
    /// Gives the back slot a buffer of size samples (owned), freeing the old one.
    void setBackBuffer(short *buffer, unsigned size);

    void commit();
    void push(short *buffer, unsigned size);
    void pop();
    void reset();

  private:
    struct Slot
    {
      short *buffer;
      unsigned size;
    };
    void advance(int &position) const;
    std::vector<Slot> mySlots;
    int myFront;
    int myBack;
    int myCount;
  };

  OvNetAudioIO(int codecFormat, int queueSize = 300);
  /// Uses the given device and codec (owned) in place of PortAudio and Speex;
  /// either may be null for the usual one. The device's owner becomes this engine.
  OvNetAudioIO(int codecFormat, int queueSize, Audio *device, Codec *codec = nullptr);
  virtual ~OvNetAudioIO();
  OvNetAudioIO(const OvNetAudioIO &) = delete;
  OvNetAudioIO &operator=(const OvNetAudioIO &) = delete;

  bool initialize();
  void shutdown();

  // Device control.
  bool startInput();
  bool startOutput();
  bool stopInput();
  bool finishOutput();
  bool stopOutput();
  bool openMixer();
  float getOutputVolume();
  void setOutputVolume(float volume);
  float getRecordLevel();
  void setRecordLevel(float level);
  int getOutputChannels();
  int getInputChannels();
  bool isInputActive();
  bool isOutputActive();
  void setInputSignalMultiplier(float multiplier) { myInputMultiplier = multiplier; }
  void setOutputSignalMultiplier(float multiplier) { myOutputMultiplier = multiplier; }
  float getInputSignalMultiplier() const { return myInputMultiplier; }
  float getOutputSignalMultiplier() const { return myOutputMultiplier; }

  // Frames.
  int getNextEncodedFrame(char *buf, int maxBytes);
  void playEncodedSoundFrame(char *data, int len);
  void playEncodedAuxSoundFrame(char *data, int len, unsigned short layer);
  void clearOutputQueue();
  void clearInputQueue();
  int getInputQueueSize();
  int getOutputQueueSize();
  int getFrameSize();

  // Requests of the codec format.
  const char *getServeAudioRequestName();
  const char *getClientAudioRequestName();
  const char *getListAuxRequestName();
  void makeServeAuxRequestName(char *buf, int size, unsigned short layer);

  // Configuration and statistics.
  void addToConfig(OvConfig *config, const char *section);
  bool processConfig();
  void logStatistics();

  // Other operations.
  void setStereoInput(bool stereo);
  void setStereoOutput(bool stereo);
  void setEncoderFilterNoise(bool filter);
  void applyEncoderFilterNoise();
  int encodeFrame(short *samples, char *buf, int maxBytes);
  int decodeFrame(char *data, int len, short *samples);
  int lockAudio();
  int unlockAudio();

  Audio *getAudioDevice() const { return myAudio; }
  Codec *getCodec() const { return myCodec; }
  int getCodecFormat() const { return myCodecFormat; }

  /// Events counted since construction (each read under its ring's lock).
  unsigned getOutputFullCount();
  unsigned getInputFullCount();
  unsigned getEmptyOutputFrameCount();
  unsigned getNewInputFrameCount();

  // Local sound and raw frames (OvNetAudioIOLocal.cpp).
  bool playSound_PCM16(short *samples, unsigned count);
  bool playSound_PCM16File(const char *path);
  bool playSoundFile(const char *path);
  void pushOutputFrame_NoLock(short *samples, unsigned count, short sampleMin, FrameRing *ring = nullptr);
  int encodePCM16(short *samples, unsigned count, char *buf, int size);
  int decodePCM16(char *buf, int size, short *samples);
  void pushInputFrame_NoLock(short *samples, unsigned count, unsigned short channels);
  int popInputFrame(short *buf, int maxBytes);
  void primeEncoder(int frames);

  /// Bodies of the device callbacks; device is the calling device, its lock not
  /// yet taken. Each returns 0 to go on and 1 to stop the stream.
  int handleAudioOutput(Audio *device, void *output, unsigned long frames);
  int handleAudioInput(Audio *device, const void *input, unsigned long frames);
  int handleAudioInputAndOutput(Audio *device, const void *input, void *output, unsigned long frames);

  /// A 16-bit sample from a scaled value, held to the 16-bit range.
  static short saturateSample(double value);

protected:
  bool initializeCodec();
  void prepareOutputFrame_NoLock(unsigned count, FrameRing *ring = nullptr);
  /// The output callback's work once the device lock is held.
  int handleAudioOutput_DeviceLocked(Audio *device, void *output, unsigned long frames);
  int handleAudioInput_DeviceLocked(Audio *device, const void *input, unsigned long frames);
  /// Sleeps ms less the time spent since start less slack, when that is positive.
  static void sleepRemainder(const OvTime &start, int ms, int slack);

  FrameRing myInputFrames;
  OvMutex myInputFramesMutex;
  FrameRing myOutputFrames;
  OvMutex myOutputFramesMutex;
  std::vector<FrameRing *> myAuxLayers;
  OvMutex myAuxLayersMutex;

  Audio *myAudio;
  Codec *myCodec;
  int myCodecFormat;
  OvConfig *myConfig;
  OvRetFunctorC<bool, OvNetAudioIO> myProcessConfigCB;

  std::atomic<float> myInputMultiplier;
  std::atomic<float> myOutputMultiplier;

  double myEncodingQuality;
  bool myVBR;
  bool myVAD;
  int myEncodingComplexity;
  bool myEncoderFilterNoise;
  bool myEncoderFilterNoiseAGC;
  double myStatsReportFreq;
  OvTime myStatsTime;

  // Per report period. Played, decoded and received under myOutputFramesMutex;
  // captured, encoded and sent under myInputFramesMutex.
  unsigned myPlayedFrames;
  unsigned myCapturedFrames;
  unsigned myDecodedFrames;
  unsigned myEncodedFrames;
  unsigned myReceivedBytes;
  unsigned mySentBytes;
  // Since construction. Output full and empty output frames under
  // myOutputFramesMutex (layer rings' drops under myAuxLayersMutex); input full
  // and new input frames under myInputFramesMutex.
  unsigned myOutputFull;
  unsigned myLayerFull;
  unsigned myInputFull;
  unsigned myEmptyOutputFrames;
  unsigned myNewInputFrames;
};

/// Device callbacks; userData is the calling device as an OvNetAudioIO::Audio
/// pointer. They return 0 to go on and 1 to stop the stream.
int audioOutputCB(void *input, void *output, unsigned long frames, double outTime, void *userData);
int audioInputCB(void *input, void *output, unsigned long frames, double outTime, void *userData);
int audioInputAndOutputCB(void *input, void *output, unsigned long frames, double outTime, void *userData);

#endif // OVNETAUDIOIO_H
