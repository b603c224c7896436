/*
 * Moves audio frames between a sound device and a codec through ring buffers. On capture, the
 * device callback scales samples into the input ring and getNextEncodedFrame() encodes them from
 * its front; on playback, encoded data is decoded into the output ring or a numbered layer ring,
 * and the device callback plays from those. The device lock is taken before a ring lock, the
 * output ring's lock before the layers' lock, and the codec's own lock comes innermost.
 * initialize() has to succeed before streams are started, because the codec supplies the device's
 * frame size and sample rate.
 */
#include "OvNetAudioIO.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvPriority.h"
#include "PortAudio.h"
#include "Speex.h"

namespace
{
/// Holds an OvMutex for one scope.
class MutexHolder
{
public:
  // Locking in the constructor and unlocking in the destructor covers each early return. Two
  // holders in one scope are released in reverse order, so the order of their declarations is the
  // lock order.
  explicit MutexHolder(OvMutex &mutex) : myMutex(mutex) { myMutex.lock(); }
  ~MutexHolder() { myMutex.unlock(); }
  // A copy would unlock the same mutex a second time.
  MutexHolder(const MutexHolder &) = delete;
  MutexHolder &operator=(const MutexHolder &) = delete;

private:
  OvMutex &myMutex;
};

// Capacity of each layer's ring, in frames. With frames of 160 samples at 8000 samples per second,
// one frame lasts 20 ms, so 500 slots hold 10 seconds before the oldest frame is dropped.
const int LAYER_RING_SLOTS = 500;
} // namespace

// --- Audio -------------------------------------------------------------------

OvNetAudioIO::Audio::Audio()
  : myMutex(true), mySampleRate(8000), myFramesPerBuffer(160), myOwner(nullptr),
    myStopRequest(NO_STOP_REQUEST)
{
  myMutex.setLogName("OvNetAudioIO::Audio");
}

OvNetAudioIO::Audio::~Audio() {}

int OvNetAudioIO::Audio::lock() { return myMutex.lock(); }

int OvNetAudioIO::Audio::unlock() { return myMutex.unlock(); }

void OvNetAudioIO::Audio::setSampleRate(int rate) { mySampleRate = rate; }

int OvNetAudioIO::Audio::getSampleRate() { return mySampleRate; }

void OvNetAudioIO::Audio::setFramesPerBuffer(int frames) { myFramesPerBuffer = frames; }

// --- Codec -------------------------------------------------------------------

OvNetAudioIO::Codec::Codec(int codecFormat) : myMutex(true), myCodecFormat(codecFormat)
{
  myMutex.setLogName("Audio Codec Mutex");
}

OvNetAudioIO::Codec::~Codec() {}

// The base answer is false, so initializeCodec() runs init() on a codec that keeps it, and
// playEncodedAuxSoundFrame() drops that codec's frames.
bool OvNetAudioIO::Codec::isInitialized() { return false; }

void OvNetAudioIO::Codec::shutdown() {}

// The public encode and decode calls take the codec's single mutex and pass on to the _NoLock
// versions. Encoding on one thread and decoding on another therefore take turns.
int OvNetAudioIO::Codec::encodeFrame(short *samples, char *buf, int maxBytes)
{
  MutexHolder hold(myMutex);
  return encodeFrame_NoLock(samples, buf, maxBytes);
}

int OvNetAudioIO::Codec::encodeFrame(float *samples, char *buf, int maxBytes)
{
  MutexHolder hold(myMutex);
  return encodeFrame_NoLock(samples, buf, maxBytes);
}

int OvNetAudioIO::Codec::decodeFrame(char *data, int len, short *samples)
{
  MutexHolder hold(myMutex);
  return decodeFrame_NoLock(data, len, samples);
}

int OvNetAudioIO::Codec::decodeFrame(char *data, int len, float *samples)
{
  MutexHolder hold(myMutex);
  return decodeFrame_NoLock(data, len, samples);
}

// --- FrameRing ---------------------------------------------------------------

OvNetAudioIO::FrameRing::FrameRing(int capacity)
  : mySlots(capacity > 0 ? capacity : 1, Slot{nullptr, 0}), myFront(-1), myBack(0), myCount(0)
{
}

// The ring owns the sample buffers in its slots, including those of slots that are not queued at
// the moment. Slots never filled hold null, which delete[] accepts.
OvNetAudioIO::FrameRing::~FrameRing()
{
  for (Slot &slot : mySlots)
    delete[] slot.buffer;
}

// Steps a position by one slot and wraps at the current size, which push() can increase. With 3
// slots the positions run 0, 1, 2, 0.
void OvNetAudioIO::FrameRing::advance(int &position) const
{
  ++position;
  if (position >= static_cast<int>(mySlots.size()))
    position = 0;
}

// Takes ownership of the buffer and frees the one it replaces. Handing in the buffer already in
// the slot only updates the size; without the comparison it would be freed while still in use.
void OvNetAudioIO::FrameRing::setBackBuffer(short *buffer, unsigned size)
{
  Slot &slot = mySlots[myBack];
  if (slot.buffer != buffer)
    delete[] slot.buffer;
  slot.buffer = buffer;
  slot.size = size;
}

// Queues the back slot and moves the back on. A front of -1 marks an empty ring, so the first
// commit also sets the front: in an empty ring of 3, front goes from -1 to 0 and back from 0 to 1.
// On a full ring nothing happens, since the back slot then still holds the oldest frame.
void OvNetAudioIO::FrameRing::commit()
{
  if (full())
    return;
  const int committed = myBack;
  advance(myBack);
  if (myFront < 0)
    myFront = committed;
  ++myCount;
}

// Queues a buffer the ring then owns, growing by one slot instead of overwriting when full. For
// example, with 3 slots and front and back both at 1, the new slot goes in at 1 and the front
// moves to 2. After the commit the back is 2 as well, and the reading order 2, 3, 0, 1 ends with
// the new frame.
void OvNetAudioIO::FrameRing::push(short *buffer, unsigned size)
{
  if (full())
  {
    // A new slot before the back; the front (which the back had reached) moves up with it.
    mySlots.insert(mySlots.begin() + myBack, Slot{buffer, size});
    if (myFront >= myBack)
      ++myFront;
  }
  else
  {
    setBackBuffer(buffer, size);
  }
  commit();
}

// Drops the oldest frame but leaves its buffer in the slot, so a later frame can reuse it without
// an allocation. A pointer from frontBuffer() may be overwritten once the slot comes round again,
// so callers finish with it before popping.
void OvNetAudioIO::FrameRing::pop()
{
  if (empty())
    return;
  advance(myFront);
  // Front meeting back after a pop means that the last frame has gone. The positions return to the
  // empty state, with front at -1.
  if (myFront == myBack)
  {
    myFront = -1;
    myBack = 0;
  }
  --myCount;
}

// Empties the ring without freeing anything; the buffers stay in their slots for reuse.
void OvNetAudioIO::FrameRing::reset()
{
  myFront = -1;
  myBack = 0;
  myCount = 0;
}

// --- Life cycle --------------------------------------------------------------

OvNetAudioIO::OvNetAudioIO(int codecFormat, int queueSize)
  : OvNetAudioIO(codecFormat, queueSize, nullptr, nullptr)
{
}

// Null arguments select the Speex codec and the PortAudio device. Whether passed in or made here,
// both belong to this object and are deleted by its destructor.
OvNetAudioIO::OvNetAudioIO(int codecFormat, int queueSize, Audio *device, Codec *codec)
  : myInputFrames(queueSize), myInputFramesMutex(true), myOutputFrames(queueSize),
    myOutputFramesMutex(true), myAuxLayersMutex(true), myAudio(device), myCodec(codec),
    myCodecFormat(codecFormat), myConfig(nullptr), myProcessConfigCB(this, &OvNetAudioIO::processConfig),
    myInputMultiplier(1.0f), myOutputMultiplier(1.0f), myEncodingQuality(6.0), myVBR(true), myVAD(true),
    myEncodingComplexity(4), myEncoderFilterNoise(true), myEncoderFilterNoiseAGC(false),
    myStatsReportFreq(0.0), myPlayedFrames(0), myCapturedFrames(0), myDecodedFrames(0), myEncodedFrames(0),
    myReceivedBytes(0), mySentBytes(0), myOutputFull(0), myLayerFull(0), myInputFull(0),
    myEmptyOutputFrames(0), myNewInputFrames(0)
{
  myProcessConfigCB.setName("OvNetAudioIO");
  if (myCodec == nullptr)
    myCodec = new Speex(codecFormat);
  if (myAudio == nullptr)
    myAudio = new PortAudio(this);
  // The device callbacks find their way back through getOwner(); with no owner set they return 1
  // and the stream ends.
  myAudio->setOwner(this);
}

OvNetAudioIO::~OvNetAudioIO()
{
  // The device is shut down before the codec and the rings go away, because its callbacks use the
  // rings.
  shutdown();
  // The configuration holds a pointer to a member of this object, so it has to be withdrawn before
  // the object is gone.
  if (myConfig != nullptr)
    myConfig->remProcessFileCB(&myProcessConfigCB);
  delete myCodec;
  myCodec = nullptr;
  delete myAudio;
  myAudio = nullptr;
  // The rings free their own buffers; take both frame locks so that no one is
  // still inside them.
  myOutputFramesMutex.lock();
  myInputFramesMutex.lock();
  myInputFrames.reset();
  myInputFramesMutex.unlock();
  myOutputFramesMutex.unlock();
  // The layer rings are held by raw pointer. Layers that never received a frame are null entries,
  // which delete accepts.
  for (FrameRing *ring : myAuxLayers)
    delete ring;
  myAuxLayers.clear();
}

// Prepares the device first and then the codec; a failure of either returns false. The codec must
// be ready before the last steps, as the frame size and rate are read from it.
bool OvNetAudioIO::initialize()
{
  myInputFramesMutex.setLogName("OvNetAudioIO::myInputFramesMutex");
  myOutputFramesMutex.setLogName("OvNetAudioIO::myOutputFramesMutex");
  myAuxLayersMutex.setLogName("OvNetAudioIO::myAuxLayersMutex");
  if (myAudio == nullptr || !myAudio->initialize())
    return false;
  if (!initializeCodec())
    return false;
  myAudio->setFramesPerBuffer(myCodec->inputFrameSize());
  myAudio->setSampleRate(myCodec->getSamplingRate());
  myStatsTime.setToNow();
  return true;
}

// Can be called more than once: init() is skipped for a codec that reports itself initialized,
// while the device settings are passed on again and the statistics interval restarts.
bool OvNetAudioIO::initializeCodec()
{
  if (myCodec == nullptr)
    return false;
  if (!myCodec->isInitialized())
  {
    if (!myCodec->init())
      return false;
    OvLog::log(OvLog::Verbose, "OvNetAudioIO: decoder (output) frame size is %d.", myCodec->outputFrameSize());
    OvLog::log(OvLog::Verbose, "OvNetAudioIO: encoder (input) frame size is %d.", myCodec->inputFrameSize());
    OvLog::log(OvLog::Verbose, "OvNetAudioIO: codec sampling rate is %d.", myCodec->getSamplingRate());
  }
  if (myAudio != nullptr)
  {
    myAudio->setFramesPerBuffer(myCodec->inputFrameSize());
    myAudio->setSampleRate(myCodec->getSamplingRate());
  }
  myStatsTime.setToNow();
  return true;
}

// Shuts the device and codec down but keeps both objects; deleting them is left to the destructor.
void OvNetAudioIO::shutdown()
{
  if (myAudio != nullptr)
    myAudio->shutdown();
  if (myCodec != nullptr)
    myCodec->shutdown();
}

// --- Device control ----------------------------------------------------------

bool OvNetAudioIO::startInput()
{
  if (myAudio == nullptr)
    return false;
  // An active stream counts as success without a log line.
  if (myAudio->isInputActive())
    return true;
  OvLog::log(OvLog::Normal, "OvNetAudioIO: starting audio input.");
  const bool started = myAudio->startInput();
  if (!started)
    OvLog::log(OvLog::Terse, "OvNetAudioIO: error starting input!");
  return started;
}

bool OvNetAudioIO::startOutput()
{
  if (myAudio == nullptr)
    return false;
  // playEncodedAuxSoundFrame() calls this for each frame it queues, so the early return also keeps
  // the log from filling up.
  if (myAudio->isOutputActive())
    return true;
  OvLog::log(OvLog::Normal, "OvNetAudioIO: starting audio output.");
  const bool started = myAudio->startOutput();
  if (!started)
    OvLog::log(OvLog::Terse, "OvNetAudioIO: error starting output!");
  return started;
}

bool OvNetAudioIO::stopInput()
{
  OvLog::log(OvLog::Normal, "OvNetAudioIO: stopping audio input.");
  return myAudio != nullptr && myAudio->stopInput();
}

// Passing true asks the device to let the queued frames play out; stopOutput() passes false to
// stop without waiting for them.
bool OvNetAudioIO::finishOutput()
{
  OvLog::log(OvLog::Normal, "OvNetAudioIO: stopping audio playback after pending output is finished.");
  return myAudio != nullptr && myAudio->stopOutput(true);
}

bool OvNetAudioIO::stopOutput()
{
  OvLog::log(OvLog::Normal, "OvNetAudioIO: stopping audio playback.");
  return myAudio != nullptr && myAudio->stopOutput(false);
}

bool OvNetAudioIO::openMixer() { return myAudio != nullptr && myAudio->openMixer(); }

// Without a device the level getters return -1.0, which lies outside the range of a real level,
// and the channel counts below return 0.
float OvNetAudioIO::getOutputVolume() { return myAudio != nullptr ? myAudio->getOutputVolume() : -1.0f; }

void OvNetAudioIO::setOutputVolume(float volume)
{
  if (myAudio != nullptr)
    myAudio->setOutputVolume(volume);
}

float OvNetAudioIO::getRecordLevel() { return myAudio != nullptr ? myAudio->getRecordLevel() : -1.0f; }

void OvNetAudioIO::setRecordLevel(float level)
{
  if (myAudio != nullptr)
    myAudio->setRecordLevel(level);
}

int OvNetAudioIO::getOutputChannels() { return myAudio != nullptr ? myAudio->getOutputChannels() : 0; }

int OvNetAudioIO::getInputChannels() { return myAudio != nullptr ? myAudio->getInputChannels() : 0; }

bool OvNetAudioIO::isInputActive() { return myAudio != nullptr && myAudio->isInputActive(); }

bool OvNetAudioIO::isOutputActive() { return myAudio != nullptr && myAudio->isOutputActive(); }

// --- Samples -----------------------------------------------------------------

short OvNetAudioIO::saturateSample(double value)
{
  // NaN fails both range comparisons below, and converting it to short would be undefined, so it
  // becomes silence.
  if (std::isnan(value))
    return 0;
  // The limits are tested before the conversion because an out-of-range double has no defined
  // short value. An input of 1.0 at gain 32768 gives 32768 and is held at 32767.
  if (value >= 32767.0)
    return SHRT_MAX;
  if (value <= -32768.0)
    return SHRT_MIN;
  return static_cast<short>(value); // truncates toward zero
}

// --- Device callbacks --------------------------------------------------------

int OvNetAudioIO::handleAudioOutput(Audio *device, void *output, unsigned long frames)
{
  // Locking around a separate function lets its several returns share one unlock.
  device->lock();
  const int result = handleAudioOutput_DeviceLocked(device, output, frames);
  device->unlock();
  return result;
}

// Fills one device buffer from at most one frame of the output ring and one of a layer ring.
// Returns 0 to keep the stream running and 1 to end it; a stop request is cleared when it is
// honoured, so the next start does not see it.
int OvNetAudioIO::handleAudioOutput_DeviceLocked(Audio *device, void *output, unsigned long frames)
{
  if (device->getStopRequest() == STOP_NOW_REQUEST)
  {
    device->setStopRequest(NO_STOP_REQUEST);
    return 1;
  }
  if (output == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvNetAudioIO: internal warning: PA output callback with NULL output destination buffer! Ignoring.");
    return 0;
  }
  // A count below 1 is treated as mono, so the first channel is written in any case.
  int channels = device->getOutputChannels();
  if (channels < 1)
    channels = 1;
  float *out = static_cast<float *>(output);

  MutexHolder holdOutput(myOutputFramesMutex);
  MutexHolder holdLayers(myAuxLayersMutex);
  FrameRing *layer = nullptr;
  // One layer is played per callback: the lowest-numbered one that has a ring. Null entries are
  // gaps left when a higher layer number enlarged the vector.
  for (FrameRing *ring : myAuxLayers)
  {
    if (ring != nullptr)
    {
      layer = ring;
      break;
    }
  }
  const bool haveStream = !myOutputFrames.empty();
  const bool haveLayer = layer != nullptr && !layer->empty();
  if (!haveStream && !haveLayer)
  {
    // A played-out stop is honoured only here, once there is no frame left to play; until then the
    // request stays set and playback goes on.
    if (device->getStopRequest() == STOP_PLAYED_OUT_REQUEST)
    {
      device->setStopRequest(NO_STOP_REQUEST);
      return 1;
    }
    // The buffer is interleaved, so silence needs frames times channels floats: 160 frames in
    // stereo are 320.
    std::memset(out, 0, sizeof(float) * frames * static_cast<unsigned long>(channels));
    ++myEmptyOutputFrames;
    return 0;
  }

  const short *streamFrame = haveStream ? myOutputFrames.frontBuffer() : nullptr;
  const unsigned long streamSize = haveStream ? myOutputFrames.frontSize() : 0;
  const short *layerFrame = haveLayer ? layer->frontBuffer() : nullptr;
  const unsigned long layerSize = haveLayer ? layer->frontSize() : 0;
  // Turns 16-bit samples into device floats: with a multiplier of 1.0, a sample of 16384 becomes
  // 0.5. The multiplier is read once so that it stays constant within a buffer.
  const float gain = myOutputMultiplier.load() / 32768.0f;
  for (unsigned long i = 0; i < frames; ++i)
  {
    const bool streamHas = streamFrame != nullptr && i < streamSize;
    const bool layerHas = layerFrame != nullptr && i < layerSize;
    float streamSample = streamHas ? streamFrame[i] * gain : 0.0f;
    const float layerSample = layerHas ? layerFrame[i] * gain : 0.0f;
    // The layer goes to the first channel and the stream to the others. When only one of them has
    // a sample at this position, it goes to all channels. In mono the layer takes the place of the
    // stream.
    if (layerHas && !streamHas)
      streamSample = layerSample;
    float *frameOut = out + i * static_cast<unsigned long>(channels);
    frameOut[0] = layerHas ? layerSample : streamSample;
    for (int channel = 1; channel < channels; ++channel)
      frameOut[channel] = streamSample;
  }
  // Each callback uses up a whole frame from each source, whatever the buffer length. A 320-sample
  // buffer fed from a 160-sample frame ends in silence, and a shorter buffer loses the frame's
  // tail, so the device's buffer has to match the codec's frame size.
  if (haveStream)
    myOutputFrames.pop();
  if (haveLayer)
    layer->pop();
  ++myPlayedFrames;
  return 0;
}

int OvNetAudioIO::handleAudioInput(Audio *device, const void *input, unsigned long frames)
{
  device->lock();
  const int result = handleAudioInput_DeviceLocked(device, input, frames);
  device->unlock();
  return result;
}

int OvNetAudioIO::handleAudioInput_DeviceLocked(Audio *device, const void *input, unsigned long frames)
{
  // Capture has nothing to play out, so either kind of stop request ends it at once.
  if (device->getStopRequest() != NO_STOP_REQUEST)
  {
    device->setStopRequest(NO_STOP_REQUEST);
    return 1;
  }
  if (input == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvNetAudioIO: internal warning: PA input callback with NULL input buffer! Ignoring, but something "
               "might be broken.");
    return 0;
  }
  int channels = device->getInputChannels();
  if (channels < 1)
    channels = 1;
  const float *in = static_cast<const float *>(input);

  MutexHolder holdInput(myInputFramesMutex);
  // The oldest frame gives way, so a slow reader loses old sound and the delay stays bounded. It
  // also leaves a free slot, so the push() below does not have to enlarge the ring.
  if (myInputFrames.full())
  {
    OvLog::log(OvLog::Verbose, "OvNetAudioIO: input queue is full, removing oldest frame...");
    ++myInputFull;
    myInputFrames.pop();
  }
  short *buffer = myInputFrames.backBuffer();
  // A buffer left in the slot by an earlier frame is reused if it is large enough. Committing
  // before the samples are written is sound only because the ring's mutex is held until the
  // function ends.
  if (buffer != nullptr && myInputFrames.backSize() >= frames)
  {
    myInputFrames.commit();
  }
  else
  {
    // The push hands ownership to the ring, while the local pointer stays valid for the copy
    // below. Once the slots have been filled, reuse makes this branch rare.
    buffer = new short[frames];
    myInputFrames.push(buffer, static_cast<unsigned>(frames));
    ++myNewInputFrames;
  }
  const double gain = static_cast<double>(myInputMultiplier.load()) * 32768.0;
  // Only the first channel is recorded: in stereo the samples at 0, 2, 4 and so on are taken. A
  // float of 0.5 at multiplier 1.0 becomes 16384.
  for (unsigned long i = 0; i < frames; ++i)
    buffer[i] = saturateSample(in[i * static_cast<unsigned long>(channels)] * gain);
  ++myCapturedFrames;
  return 0;
}

// Serves a stream that captures and plays in one callback. The request is read under the device
// lock, which is released again before the two single-direction handlers lock for themselves.
int OvNetAudioIO::handleAudioInputAndOutput(Audio *device, const void *input, void *output, unsigned long frames)
{
  device->lock();
  const int request = device->getStopRequest();
  if (request == STOP_NOW_REQUEST)
    device->setStopRequest(NO_STOP_REQUEST);
  device->unlock();
  if (request == STOP_NOW_REQUEST)
    return 1;
  // Input is skipped while the queue plays out, because handleAudioInput() would clear the request
  // before the output had finished. The output handler's result then decides when the stream ends.
  if (request == STOP_PLAYED_OUT_REQUEST)
    return handleAudioOutput(device, output, frames);
  handleAudioInput(device, input, frames);
  handleAudioOutput(device, output, frames);
  return 0;
}

namespace
{
// Recovers the device from the pointer given to the sound library. That pointer must have been
// made from an Audio pointer, since the cast from void checks nothing.
OvNetAudioIO::Audio *callbackDevice(void *userData)
{
  OvNetAudioIO::Audio *device = static_cast<OvNetAudioIO::Audio *>(userData);
  if (device == nullptr || device->getOwner() == nullptr)
    return nullptr;
  return device;
}
} // namespace

int audioOutputCB(void * /*input*/, void *output, unsigned long frames, double /*outTime*/, void *userData)
{
  OvNetAudioIO::Audio *device = callbackDevice(userData);
  // A nonzero result tells the sound library to end the stream.
  if (device == nullptr)
    return 1;
  return device->getOwner()->handleAudioOutput(device, output, frames);
}

int audioInputCB(void *input, void * /*output*/, unsigned long frames, double /*outTime*/, void *userData)
{
  OvNetAudioIO::Audio *device = callbackDevice(userData);
  if (device == nullptr)
    return 1;
  return device->getOwner()->handleAudioInput(device, input, frames);
}

int audioInputAndOutputCB(void *input, void *output, unsigned long frames, double /*outTime*/, void *userData)
{
  OvNetAudioIO::Audio *device = callbackDevice(userData);
  if (device == nullptr)
    return 1;
  return device->getOwner()->handleAudioInputAndOutput(device, input, output, frames);
}

// --- Frames ------------------------------------------------------------------

int OvNetAudioIO::getNextEncodedFrame(char *buf, int maxBytes)
{
  // The mutex is held through the encoding because the samples stay in the ring's own buffer,
  // which the capture callback could otherwise drop and overwrite when the queue is full. Returns
  // -1 for an empty queue, otherwise the encoder's result.
  MutexHolder hold(myInputFramesMutex);
  if (myInputFrames.empty() || myCodec == nullptr)
    return -1;
  const int size = myCodec->encodeFrame(myInputFrames.frontBuffer(), buf, maxBytes);
  // The frame is removed whatever the encoder returned, so one that fails to encode cannot block
  // the queue.
  myInputFrames.pop();
  ++myEncodedFrames;
  if (size > 0)
    mySentBytes += static_cast<unsigned>(size);
  return size;
}

// Makes the ring's back slot ready to be decoded into, with room for at least count samples. A
// null ring means the output queue. The caller holds that ring's mutex and calls commit() once the
// slot is filled.
void OvNetAudioIO::prepareOutputFrame_NoLock(unsigned count, FrameRing *ring)
{
  const bool layerRing = ring != nullptr && ring != &myOutputFrames;
  if (ring == nullptr)
    ring = &myOutputFrames;
  if (ring->full())
  {
    OvLog::log(OvLog::Verbose,
               "OvNetAudioIO: Warning: output queue is full, discarding the oldest item to prevent it from growing.\n");
    // Layer and stream overflows have separate counters because each is changed under its own
    // ring's mutex.
    if (layerRing)
      ++myLayerFull;
    else
      ++myOutputFull;
    ring->pop();
  }
  if (ring->backBuffer() != nullptr)
  {
    if (ring->backSize() < count)
    {
      OvLog::log(OvLog::Verbose, "OvNetAudioIO: back frame on output queue was too small, reallocating...");
      ring->setBackBuffer(new short[count](), count);
    }
  }
  else
  {
    // The larger of the codec's frame size and the request is allocated: with a 160-sample codec
    // frame and a count of 320, the buffer gets 320 zeroed samples.
    unsigned size = myCodec != nullptr ? static_cast<unsigned>(myCodec->outputFrameSize()) : 0;
    if (size < count)
      size = count;
    ring->setBackBuffer(new short[size](), size);
  }
}

// Decodes straight into the output ring's back slot and queues it. It does not start the device,
// unlike the layer version below.
void OvNetAudioIO::playEncodedSoundFrame(char *data, int len)
{
  if (myCodec == nullptr)
    return;
  MutexHolder hold(myOutputFramesMutex);
  prepareOutputFrame_NoLock(static_cast<unsigned>(myCodec->outputFrameSize()));
  if (data == nullptr || len == 0)
  {
    // With no data the decoder is still run and its frame queued, so the stream keeps its timing.
    // Such a frame is not counted as decoded.
    myCodec->decodeFrame(nullptr, 0, myOutputFrames.backBuffer());
  }
  else
  {
    if (myCodec->decodeFrame(data, len, myOutputFrames.backBuffer()) < 0)
      OvLog::log(OvLog::Normal, "OvNetAudioIO: Warning: error decoding audio frame.");
    ++myDecodedFrames;
    if (len > 0)
      myReceivedBytes += static_cast<unsigned>(len);
  }
  myOutputFrames.commit();
}

// Queues a frame for a numbered layer, making its ring on first use, then makes sure that output
// is running. Empty data is dropped here rather than passed to the decoder.
void OvNetAudioIO::playEncodedAuxSoundFrame(char *data, int len, unsigned short layer)
{
  if (data == nullptr || len == 0 || myCodec == nullptr || !myCodec->isInitialized())
    return;
  {
    MutexHolder hold(myAuxLayersMutex);
    // The layer number is the index, so the vector grows to reach it: layer 3 on an empty vector
    // makes four entries, of which 0 to 2 stay null.
    if (myAuxLayers.size() < static_cast<size_t>(layer) + 1)
      myAuxLayers.resize(static_cast<size_t>(layer) + 1, nullptr);
    if (myAuxLayers[layer] == nullptr)
      myAuxLayers[layer] = new FrameRing(LAYER_RING_SLOTS);
    FrameRing *ring = myAuxLayers[layer];
    prepareOutputFrame_NoLock(static_cast<unsigned>(myCodec->outputFrameSize()), ring);
    if (myCodec->decodeFrame(data, len, ring->backBuffer()) < 0)
      OvLog::log(OvLog::Normal, "OvNetAudioIO: Warning: error decoding auxilliray sound frame or layer %d.", layer);
    ring->commit();
  }
  // Called after the layers' mutex is released. The output callback takes the device lock first
  // and then this mutex, so starting the device while holding it could deadlock.
  startOutput();
}

// Discards the stream's waiting frames only; frames queued for layers are still played.
void OvNetAudioIO::clearOutputQueue()
{
  MutexHolder hold(myOutputFramesMutex);
  myOutputFrames.reset();
}

void OvNetAudioIO::clearInputQueue()
{
  MutexHolder hold(myInputFramesMutex);
  myInputFrames.reset();
}

int OvNetAudioIO::getInputQueueSize()
{
  MutexHolder hold(myInputFramesMutex);
  return myInputFrames.count();
}

int OvNetAudioIO::getOutputQueueSize()
{
  MutexHolder hold(myOutputFramesMutex);
  return myOutputFrames.count();
}

int OvNetAudioIO::getFrameSize() { return myCodec != nullptr ? myCodec->inputFrameSize() : 0; }

// Adds the overflows of the stream and of the layers. This total and the three counts below run
// from construction, as logStatistics() reads them without resetting them.
unsigned OvNetAudioIO::getOutputFullCount()
{
  MutexHolder holdOutput(myOutputFramesMutex);
  MutexHolder holdLayers(myAuxLayersMutex);
  return myOutputFull + myLayerFull;
}

unsigned OvNetAudioIO::getInputFullCount()
{
  MutexHolder hold(myInputFramesMutex);
  return myInputFull;
}

unsigned OvNetAudioIO::getEmptyOutputFrameCount()
{
  MutexHolder hold(myOutputFramesMutex);
  return myEmptyOutputFrames;
}

unsigned OvNetAudioIO::getNewInputFrameCount()
{
  MutexHolder hold(myInputFramesMutex);
  return myNewInputFrames;
}

// --- Requests ----------------------------------------------------------------

const char *OvNetAudioIO::getServeAudioRequestName()
{
  // The server request name depends on the format fixed at construction. An unknown format gives
  // null, so callers must check before using the name.
  switch (myCodecFormat)
  {
  case SPEEX_WB_FMT:
    return "serveAudioWB";
  case SPEEX_NB_FMT:
    return "serveAudioNB";
  case OLD_COMPAT_FMT:
    return "serveAudio";
  default:
    OvLog::log(OvLog::Terse, "** INTERNAL ERROR ** OvNetAudioIO::getServeAudioRequestName: have invalid/no codec "
                             "format. audio not initialized?");
    return nullptr;
  }
}

const char *OvNetAudioIO::getClientAudioRequestName()
{
  switch (myCodecFormat)
  {
  case SPEEX_WB_FMT:
    return "clientAudioWB";
  case SPEEX_NB_FMT:
    return "clientAudioNB";
  case OLD_COMPAT_FMT:
    return "clientAudio";
  default:
    OvLog::log(OvLog::Terse, "** INTERNAL ERROR ** OvNetAudioIO::ClientAudioRequestName: have invalid/no codec "
                             "format. audio not initialized?");
    return nullptr;
  }
}

const char *OvNetAudioIO::getListAuxRequestName()
{
  switch (myCodecFormat)
  {
  case SPEEX_WB_FMT:
    return "listAuxAudioLayersWB";
  case SPEEX_NB_FMT:
    return "listAuxAudioLayersNB";
  case OLD_COMPAT_FMT:
    return "listAuxAudioLayers";
  default:
    OvLog::log(OvLog::Terse, "** INTERNAL ERROR ** OvNetAudioIO::getListAuxRequestName: have invalid/no codec "
                             "format. audio not initialized?");
    return nullptr;
  }
}

// Writes the layer's request name, such as serveAudioWBAux3 for layer 3 in the wide-band format. A
// short buffer gets a cut but terminated name. Sizes of zero or less are refused, since a negative
// one would turn into a huge size_t.
void OvNetAudioIO::makeServeAuxRequestName(char *buf, int size, unsigned short layer)
{
  if (buf == nullptr || size <= 0)
    return;
  switch (myCodecFormat)
  {
  case SPEEX_WB_FMT:
    snprintf(buf, static_cast<size_t>(size), "serveAudioWBAux%d", layer);
    break;
  case SPEEX_NB_FMT:
    snprintf(buf, static_cast<size_t>(size), "serveAudioNBAux%d", layer);
    break;
  case OLD_COMPAT_FMT:
    snprintf(buf, static_cast<size_t>(size), "serveAudioAux%d", layer);
    break;
  default:
    OvLog::log(OvLog::Terse, "** INTERNAL ERROR ** OvNetAudioIO::makeServeAuxRequestName: have invalid/no codec "
                             "format. audio not initialized?");
    snprintf(buf, static_cast<size_t>(size), "%s", "??ERROR??");
    break;
  }
}

// --- Configuration and statistics --------------------------------------------

void OvNetAudioIO::addToConfig(OvConfig *config, const char *section)
{
  if (config == nullptr)
    return;
  // Leaves the earlier configuration first, so that only the latest one calls processConfig().
  if (myConfig != nullptr)
    myConfig->remProcessFileCB(&myProcessConfigCB);
  myConfig = config;
  // The parameters are bound to the addresses of members. Loading a file changes the members
  // alone; the encoder settings reach the codec when processConfig() runs afterwards.
  config->addParam(
      OvConfigArg("EncodingQuality", &myEncodingQuality,
                  "Determines general level of quality for audio (Lower levels reduce bandwidth usage).", 0.0, 10.0),
      section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(OvConfigArg("EncoderFilterNoise", &myEncoderFilterNoise,
                               "Enable adaptive noise filter.  Will reduce consistent background noise if detected, "
                               "though may introduce slight artifacts and increase CPU usage slightly. Recommended "
                               "true."),
                   section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(OvConfigArg("EncoderFilterNoiseAGC", &myEncoderFilterNoiseAGC,
                               "Use automatic gain control with noise filter.  Will adjust volume of input audio "
                               "after processing with denoise filter to maxize volume of voice or other signal, but "
                               "may cause poor quality. Recommended false unless denoise filter is making audio too "
                               "quiet."),
                   section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(OvConfigArg("StatsReportFreq", &myStatsReportFreq,
                               "Frequency (sec) at which to write recording/encoding/sending/receiving/decoding "
                               "statistics to log file; 0 to disable."),
                   section, OvPriority::LEVEL_ADVANCED);
  config->addParam(OvConfigArg("VBR", &myVBR,
                               "Whether audio is encoded with a variable bit rate; bandwidth usage is related to "
                               "amount of voice or other signal recorded (recommended true)"),
                   section, OvPriority::LEVEL_ADVANCED);
  config->addParam(OvConfigArg("VAD", &myVAD,
                               "Whether audio is encoded with a voice activation detection, so minimal bandwidth is "
                               "used if voice or other signal is not detected for some time. Only meaningful if VBR "
                               "is false."),
                   section, OvPriority::LEVEL_ADVANCED);
  config->addParam(OvConfigArg("EncodingComplexity", &myEncodingComplexity,
                               "Determines complexity or \"detail\" of voice encoding. Higher values may improve "
                               "quality but also may impact CPU performance and bandwidth use. It is recommended "
                               "that this parameter only be modified if maximum EncodingQuality does not provide "
                               "adequate quality.",
                               1, 8),
                   section, OvPriority::LEVEL_ADVANCED);
  config->addProcessFileCB(&myProcessConfigCB, 0);
}

// Hands the loaded encoder settings to the codec. Another kind of codec has none of them, which
// counts as success.
bool OvNetAudioIO::processConfig()
{
  OvLog::log(OvLog::Verbose, "OvNetAudioIO: processing new configuration.");
  Speex *speex = dynamic_cast<Speex *>(myCodec);
  if (speex == nullptr)
    return true;
  speex->setQuality(static_cast<float>(myEncodingQuality));
  speex->setVBR(myVBR);
  speex->setVAD(myVAD);
  speex->setComplexity(myEncodingComplexity);
  speex->setDenoise(myEncoderFilterNoise);
  speex->setAGC(myEncoderFilterNoiseAGC);
  return true;
}

// Can be called as often as wanted: it writes a report only when the configured interval has
// passed. Elapsed time is in whole seconds, so a setting of 0.5 reports after 1 second, and the
// rates are never divided by zero.
void OvNetAudioIO::logStatistics()
{
  if (myStatsReportFreq <= 0.0)
    return;
  const int seconds = myStatsTime.elapsedSec();
  if (seconds < myStatsReportFreq || seconds <= 0)
    return;
  // The device's flags first: its lock comes before the ring locks.
  const bool outputActive = isOutputActive();
  const bool inputActive = isInputActive();

  // The counters are copied under the locks and logged after their release, so writing the log
  // does not hold up the device callbacks.
  unsigned played, decoded, received, outputFull, emptyOutput;
  int outputCount;
  {
    MutexHolder holdOutput(myOutputFramesMutex);
    MutexHolder holdLayers(myAuxLayersMutex);
    played = myPlayedFrames;
    decoded = myDecodedFrames;
    received = myReceivedBytes;
    outputFull = myOutputFull + myLayerFull;
    emptyOutput = myEmptyOutputFrames;
    outputCount = myOutputFrames.count();
    // The rate counters restart with each report. The full, empty and newly allocated counts are
    // left to accumulate.
    myPlayedFrames = 0;
    myDecodedFrames = 0;
    myReceivedBytes = 0;
  }
  unsigned captured, encoded, sent, inputFull, newInput;
  int inputCount;
  {
    MutexHolder holdInput(myInputFramesMutex);
    captured = myCapturedFrames;
    encoded = myEncodedFrames;
    sent = mySentBytes;
    inputFull = myInputFull;
    newInput = myNewInputFrames;
    inputCount = myInputFrames.count();
    myCapturedFrames = 0;
    myEncodedFrames = 0;
    mySentBytes = 0;
  }
  // Rates are averages over the time elapsed: 250 frames in 5 seconds print as 50.00 fps, and
  // 51200 bytes as 10.000 KB/sec.
  const double s = seconds;
  OvLog::log(OvLog::Normal, "OvNetAudioIO: +---------------------- Statistics -----------------------------------");
  OvLog::log(OvLog::Normal, "OvNetAudioIO: | outputActive=%d; inputActive=%d", outputActive, inputActive);
  OvLog::log(OvLog::Normal, "OvNetAudioIO: | audio playback:  %0.2f fps; decoding rate: %0.2f fps; current queue size: %d",
             played / s, decoded / s, outputCount);
  OvLog::log(OvLog::Normal, "OvNetAudioIO: |                  %.3f KB/sec received and decoded", received / 1024.0 / s);
  OvLog::log(OvLog::Normal, "OvNetAudioIO: | audio recording: %0.2f fps; encoding rate: %0.2f fps; current queue size: %d",
             captured / s, encoded / s, inputCount);
  OvLog::log(OvLog::Normal, "OvNetAudioIO: |                  %.3f KB/sec sent", sent / 1024.0 / s);
  OvLog::log(OvLog::Normal, "OvNetAudioIO: | input queue was full %d times. output queue was full %d times.",
             static_cast<int>(inputFull), static_cast<int>(outputFull));
  OvLog::log(OvLog::Normal,
             "OvNetAudioIO: | playback encountered %d empty output frames.  %d input frames have been newly allocated "
             "during recording.",
             static_cast<int>(emptyOutput), static_cast<int>(newInput));
  OvLog::log(OvLog::Normal, "OvNetAudioIO: +---------------------------------------------------------------------");
  myStatsTime.setToNow();
}

// --- Other operations --------------------------------------------------------

void OvNetAudioIO::setStereoInput(bool stereo)
{
  // Stereo is a setting of the PortAudio device; with another kind of device the call does
  // nothing.
  PortAudio *device = dynamic_cast<PortAudio *>(myAudio);
  if (device != nullptr)
    device->setStereoInput(stereo);
}

void OvNetAudioIO::setStereoOutput(bool stereo)
{
  PortAudio *device = dynamic_cast<PortAudio *>(myAudio);
  if (device != nullptr)
    device->setStereoOutput(stereo);
}

// Changes the codec at once but not the configured value, so the next processConfig() or
// applyEncoderFilterNoise() puts the configured setting back.
void OvNetAudioIO::setEncoderFilterNoise(bool filter)
{
  Speex *speex = dynamic_cast<Speex *>(myCodec);
  if (speex != nullptr)
    speex->setDenoise(filter);
}

void OvNetAudioIO::applyEncoderFilterNoise() { setEncoderFilterNoise(myEncoderFilterNoise); }

// Encodes the caller's own samples, bypassing the input ring and the statistics. The result is -1
// without a codec.
int OvNetAudioIO::encodeFrame(short *samples, char *buf, int maxBytes)
{
  return myCodec != nullptr ? myCodec->encodeFrame(samples, buf, maxBytes) : -1;
}

int OvNetAudioIO::decodeFrame(char *data, int len, short *samples)
{
  return myCodec != nullptr ? myCodec->decodeFrame(data, len, samples) : -1;
}

// Holding the device lock keeps both device callbacks waiting, so it should be brief and paired
// with unlockAudio(). Take it before a ring's mutex, as the callbacks do.
int OvNetAudioIO::lockAudio() { return myAudio != nullptr ? myAudio->lock() : -1; }

int OvNetAudioIO::unlockAudio() { return myAudio != nullptr ? myAudio->unlock() : -1; }
