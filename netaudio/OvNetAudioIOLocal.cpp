// The engine's local sources: sound played from a buffer or a file into the output
// ring at the pace of playback, raw frames pushed into and popped from the input
// ring, and buffers of samples converted to and from buffers of encoded frames.
#include "OvNetAudioIO.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "OvLog.h"
#include "OvSoundFile.h"
#include "OvUtil.h"

// Sleeps for what is left of ms after the time already spent since start, less slack, so the
// caller wakes a little early to queue its next frame. With ms 20, slack 6 and 1 ms spent it
// sleeps 13 ms; with nothing left it returns at once.
void OvNetAudioIO::sleepRemainder(const OvTime &start, int ms, int slack)
{
  const int remaining = ms - start.elapsedMsec() - slack;
  if (remaining > 0)
    OvUtil::sleep(static_cast<unsigned int>(remaining));
}

// The players take the output lock for one frame at a time and sleep without it,
// so that the device's output callback keeps playing what they queue.

bool OvNetAudioIO::playSound_PCM16(short *samples, unsigned count)
{
  if (myCodec == nullptr || samples == nullptr)
    return false;
  const unsigned frameSize = static_cast<unsigned>(myCodec->inputFrameSize());
  const int rate = myCodec->getSamplingRate();
  if (frameSize == 0 || rate <= 0)
    return false;
  // 160 samples at 8000 Hz last 20 ms.
  const int frameMsec = static_cast<int>(static_cast<double>(myCodec->outputFrameSize()) / rate * 1000.0);
  // Only whole codec frames are queued: 400 samples with a frame size of 160 give two frames, and
  // the last 80 are not played.
  for (unsigned offset = 0; offset + frameSize <= count; offset += frameSize)
  {
    OvTime start;
    myOutputFramesMutex.lock();
    pushOutputFrame_NoLock(samples + offset, frameSize, SHRT_MIN);
    myOutputFramesMutex.unlock();
    sleepRemainder(start, frameMsec, 6);
  }
  return true;
}

// Plays bare 16-bit samples: no header is parsed, the bytes are taken in the machine's own order,
// and the codec's rate sets the pace. The whole file is in memory before the first frame is
// queued.
bool OvNetAudioIO::playSound_PCM16File(const char *path)
{
  FILE *file = OvUtil::fopen(path, "rb", true);
  if (file == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvNetAudio: Could not open file \"%s\": ", path);
    return false;
  }
  // A length that cannot be found, or a failed rewind, ends up as 0, so that the buffer sizes and
  // the read below stay valid.
  long length = -1;
  if (fseek(file, 0, SEEK_END) == 0)
    length = ftell(file);
  if (length < 0 || fseek(file, 0, SEEK_SET) != 0)
    length = 0;
  std::vector<char> data(static_cast<size_t>(length) + 1);
  const size_t got = fread(data.data(), 1, static_cast<size_t>(length), file);
  fclose(file);
  if (got < static_cast<size_t>(length))
  {
    OvLog::log(OvLog::Terse, "OvNetAudio: Error reading data from file \"%s\" (got %d bytes, expected %d).", path,
               static_cast<int>(got), static_cast<int>(length));
    return false;
  }
  // The extra element keeps data() non-null for an empty file, since playSound_PCM16 refuses a
  // null pointer. An odd last byte is left out: 5 bytes give 2 samples.
  std::vector<short> samples(static_cast<size_t>(length) / 2 + 1);
  std::memcpy(samples.data(), data.data(), static_cast<size_t>(length) / 2 * sizeof(short));
  return playSound_PCM16(samples.data(), static_cast<unsigned>(length / 2));
}

// Reads the file in blocks that each yield about one output frame, reduces them to one channel at
// the device rate and queues them at playing pace. It blocks until the file ends.
bool OvNetAudioIO::playSoundFile(const char *path)
{
  OvSoundFile file(path);
  if (!file.open())
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: Error opening sound file \"%s\".", path);
    return false;
  }
  const int fileRate = static_cast<int>(file.getSampleRate());
  const int channels = file.getChannels() > 0 ? file.getChannels() : 1;
  OvLog::log(OvLog::Verbose, "OvNetAudioIO: Playing sound file %s (%d Hz, %d channels, %d sample frames/groups)",
             path, fileRate, channels, static_cast<int>(file.getNumSamples()));
  // Without an audio object the rate is 0, which passes the comparison below and is turned away by
  // the check after it.
  const int deviceRate = myAudio != nullptr ? myAudio->getSampleRate() : 0;
  if (fileRate < deviceRate)
  {
    OvLog::log(OvLog::Terse,
               "OvNetAudioIO::playSoundFile: error, I can only down-sample to %d Hz from a higher rate (your file is "
               "%d Hz).",
               deviceRate, fileRate);
    file.close();
    return false;
  }
  const int frameSize = getFrameSize();
  if (deviceRate <= 0 || frameSize <= 0)
  {
    file.close();
    return false;
  }
  const float ratio = static_cast<float>(fileRate) / static_cast<float>(deviceRate);
  // File frames that cover one output frame: 44100 Hz to 8000 Hz is a ratio of 5.5125, so 160
  // output samples need 882.
  const int framesToRead = static_cast<int>(frameSize * ratio);
  std::vector<short> fileSamples(static_cast<size_t>(framesToRead) * channels + channels);
  std::vector<short> outSamples(static_cast<size_t>(frameSize) + 1);
  for (;;)
  {
    OvTime start;
    const int samplesRead = file.readSamples(fileSamples.data(), framesToRead * channels);
    const int framesRead = samplesRead > 0 ? samplesRead / channels : 0;
    if (framesRead <= 0)
      break;
    // Rounding up keeps the tail of a short last block. Float rounding can push the result one
    // past frameSize, hence the spare element in outSamples and the cap.
    int count = static_cast<int>(std::ceil(framesRead / ratio));
    if (count > static_cast<int>(outSamples.size()))
      count = static_cast<int>(outSamples.size());
    for (int j = 0; j < count; ++j)
    {
      // Picks one file frame per output sample without filtering: at ratio 5.5125, outputs 0, 1
      // and 2 take frames 0, 5 and 11.
      int source = static_cast<int>(std::floor(ratio * j));
      if (source >= framesRead)
        source = framesRead - 1;
      int sum = 0;
      for (int channel = 0; channel < channels; ++channel)
        sum += fileSamples[static_cast<size_t>(source) * channels + channel];
      outSamples[j] = static_cast<short>(sum / channels);
    }
    myOutputFramesMutex.lock();
    pushOutputFrame_NoLock(outSamples.data(), static_cast<unsigned>(count), file.getSampleMin());
    myOutputFramesMutex.unlock();
    // The pace follows the samples really queued, so a short last block sleeps less.
    sleepRemainder(start, static_cast<int>(static_cast<double>(count) / deviceRate * 1000.0), 3);
  }
  file.close();
  return true;
}

// Scales the samples into the ring's back buffer and commits it; a null ring means the output
// ring. The caller holds the lock that guards the ring, and prepareOutputFrame_NoLock must run
// first because the loop writes count samples into the back buffer.
void OvNetAudioIO::pushOutputFrame_NoLock(short *samples, unsigned count, short sampleMin, FrameRing *ring)
{
  if (ring == nullptr)
    ring = &myOutputFrames;
  if (sampleMin == 0)
    sampleMin = SHRT_MIN;
  prepareOutputFrame_NoLock(count, ring);
  short *buffer = ring->backBuffer();
  // Maps sampleMin to -32768: with a sampleMin of -128, a sample of 64 becomes 16384. The product
  // is a double because it can exceed 16 bits when samples go beyond sampleMin.
  for (unsigned i = 0; i < count; ++i)
    buffer[i] = saturateSample(static_cast<double>(samples[i]) * -32768.0 / sampleMin);
  ring->commit();
}

// Writes a 4-byte frame count, then for each frame a 4-byte length and its encoded bytes, with the
// integers in the machine's byte order. Returns the bytes used, or -2. Two frames of 33 bytes take
// 4 + 37 + 37 = 78. Samples that do not fill a frame are left out.
int OvNetAudioIO::encodePCM16(short *samples, unsigned count, char *buf, int size)
{
  if (size < 4 || buf == nullptr || myCodec == nullptr)
    return -2;
  const int frameSize = myCodec->inputFrameSize();
  if (frameSize <= 0)
    return -2;
  const int frames = static_cast<int>(count / static_cast<unsigned>(frameSize));
  int used = 4;
  for (int frame = 0; frame < frames; ++frame)
  {
    if (used + 4 > size)
      return -2;
    const int bytes = myCodec->encodeFrame(samples + static_cast<size_t>(frame) * frameSize, buf + used + 4,
                                           size - used - 4);
    // A frame that fails to encode is stored with length 0, so the number of records still matches
    // the frame count.
    const int32_t length = bytes > 0 ? bytes : 0;
    OvLog::log(OvLog::Verbose, "encodePCM16: encoded frame #%d, %d bytes.", frame, static_cast<int>(length));
    std::memcpy(buf + used, &length, 4);
    used += 4 + length;
  }
  const int32_t frameCount = frames;
  std::memcpy(buf, &frameCount, 4);
  OvLog::log(OvLog::Verbose, "OvNetAudioIO::encodePCM16: successfully encoded %d frames.", frames);
  return used;
}

// Reads the layout encodePCM16 writes and returns the number of samples decoded. The size of
// samples is not passed in, so the caller must provide outputFrameSize() values for each frame in
// buf.
int OvNetAudioIO::decodePCM16(char *buf, int size, short *samples)
{
  if (size < 4 || buf == nullptr || myCodec == nullptr)
    return -2;
  int32_t frames = 0;
  std::memcpy(&frames, buf, 4);
  const int frameSize = myCodec->outputFrameSize();
  int position = 4;
  int decoded = 0;
  for (int frame = 0; frame < frames && position + 4 <= size; ++frame)
  {
    int32_t length = 0;
    std::memcpy(&length, buf + position, 4);
    position += 4;
    // Comparing with the bytes left avoids the overflow that adding length to position could
    // cause. A bad length ends the loop but keeps the frames decoded so far.
    if (length < 0 || length > size - position)
      break;
    if (length >= 256)
      OvLog::log(OvLog::Normal,
                 "OvNetAudioIO: internal warning: %d bytes seems too big for an encoded audio frame. Is your sound "
                 "data corrupted?",
                 static_cast<int>(length));
    if (myCodec->decodeFrame(buf + position, length, samples + static_cast<size_t>(frame) * frameSize) < 0)
    {
      OvLog::log(OvLog::Normal, "OvNetAudioIO: decodePCM16: error decoding frame %d! Aborting!", frame);
      // The sign reports the failure: if the third frame of 160 samples fails, the result is -320.
      return -decoded;
    }
    position += length;
    decoded += frameSize;
  }
  return decoded;
}

// Mixes count sample groups, each with one sample per channel, into one channel and queues them.
// When the ring is full the oldest frame gives way, so the newest sound is kept.
void OvNetAudioIO::pushInputFrame_NoLock(short *samples, unsigned count, unsigned short channels)
{
  fputs("*** pushInputFrame_NoLock ***\n", stdout);
  if (channels == 0)
    channels = 1;
  if (myInputFrames.full())
  {
    OvLog::log(OvLog::Verbose, "OvNetAudioIO: input queue is full, removing oldest frame...");
    ++myInputFull;
    myInputFrames.pop();
  }
  short *buffer = myInputFrames.backBuffer();
  if (buffer != nullptr && myInputFrames.backSize() >= count)
  {
    // The slot is committed before it is filled below, so readers must be kept out until this
    // method returns.
    myInputFrames.commit();
  }
  else
  {
    buffer = new short[count > 0 ? count : 1]();
    myInputFrames.push(buffer, count);
  }
  const double gain = myInputMultiplier.load();
  for (unsigned i = 0; i < count; ++i)
  {
    int sum = 0;
    // Gain is applied and limited per channel before averaging: 1000 and 3000 at gain 1 give 2000.
    for (unsigned channel = 0; channel < channels; ++channel)
      sum += saturateSample(samples[static_cast<size_t>(i) * channels + channel] * gain);
    buffer[i] = static_cast<short>(sum / channels);
  }
  ++myCapturedFrames;
}

// Removes the oldest frame and returns its full sample count, even when maxBytes cut the copy
// short; the rest of that frame is gone. A negative maxBytes sets no limit, a null buf just
// discards the frame, and -1 means the ring was empty.
int OvNetAudioIO::popInputFrame(short *buf, int maxBytes)
{
  if (myInputFrames.empty())
    return -1;
  const int count = static_cast<int>(myInputFrames.frontSize());
  size_t bytes = static_cast<size_t>(count) * sizeof(short);
  if (maxBytes >= 0 && bytes > static_cast<size_t>(maxBytes))
    bytes = static_cast<size_t>(maxBytes);
  if (buf != nullptr)
    std::memcpy(buf, myInputFrames.frontBuffer(), bytes);
  myInputFrames.pop();
  return count;
}

// Runs silent frames through the encoder and throws the output away; only the effect on the
// codec's own state remains.
void OvNetAudioIO::primeEncoder(int frames)
{
  if (myCodec == nullptr)
    return;
  const int frameSize = myCodec->inputFrameSize();
  if (frameSize <= 0)
    return;
  std::vector<short> silence(static_cast<size_t>(frameSize));
  char scratch[256];
  for (int frame = 0; frame < frames; ++frame)
  {
    // Refilled on each pass, so that a change encodeFrame made to its input could not reach the
    // next frame.
    std::fill(silence.begin(), silence.end(), 0);
    myCodec->encodeFrame(silence.data(), scratch, sizeof(scratch));
  }
}
