/*
 * Reads and writes uncompressed WAVE files as 16-bit samples. For reading, open() walks the
 * chunks, records the sample layout and stops at the first sample; readSamples() then converts
 * samples block by block, and process() loops over it to feed a callback at a lower rate. For
 * writing, create() lays down a 44-byte header and writeSamples() appends data and updates the two
 * length fields. Both directions share one file handle, and a failure in opening, creating or
 * writing closes it, which makes later reads return 0 and later writes fail.
 */
#include "OvSoundFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "OvLog.h"
#include "OvUtil.h"

namespace
{

/// Bytes of the format chunk as read and written.
const size_t FORMAT_SIZE = 16;
/// Bytes of the header that create() writes before the samples.
const uint32_t HEADER_SIZE = 44;

// Built from single bytes, low byte first, so neither the machine's byte order nor alignment
// matters: 0x44 0xAC gives 44100.
uint16_t readLE16(const unsigned char *bytes)
{
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Each byte is widened before the shift, since shifting a promoted int by 24 could run into its
// sign bit.
uint32_t readLE32(const unsigned char *bytes)
{
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void putLE16(unsigned char *bytes, uint16_t value)
{
  bytes[0] = static_cast<unsigned char>(value & 0xff);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

void putLE32(unsigned char *bytes, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
}

/// The format chunk's fields.
struct WaveFormat
{
  // The defaults describe one channel of 16-bit samples at 44100 Hz. They take effect when a file
  // has no format chunk or a short one.
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t sampleRate = 44100;
  uint32_t byteRate = 44100 * 2;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;

  // The offsets follow the format chunk's layout and must stay in step with fromBytes().
  void toBytes(unsigned char *bytes) const
  {
    putLE16(bytes, formatTag);
    putLE16(bytes + 2, channels);
    putLE32(bytes + 4, sampleRate);
    putLE32(bytes + 8, byteRate);
    putLE16(bytes + 12, blockAlign);
    putLE16(bytes + 14, bitsPerSample);
  }
  void fromBytes(const unsigned char *bytes)
  {
    formatTag = readLE16(bytes);
    channels = readLE16(bytes + 2);
    sampleRate = readLE32(bytes + 4);
    byteRate = readLE32(bytes + 8);
    blockAlign = readLE16(bytes + 12);
    bitsPerSample = readLE16(bytes + 14);
  }
};

// Chunk names are four characters without a terminating zero, so string comparison would run past
// them.
bool isChunk(const char *name, const char *expected)
{
  return memcmp(name, expected, 4) == 0;
}

} // namespace

// Only stores the name, with null becoming an empty string; the file is opened by open() or
// create().
OvSoundFile::OvSoundFile(const char *filename) : myFileName(filename != nullptr ? filename : "")
{
}

OvSoundFile::~OvSoundFile()
{
  close();
}

// May be called repeatedly, because the handle is cleared once closed. open(), create() and the
// destructor rely on that.
void OvSoundFile::close()
{
  if (myFile != nullptr)
  {
    fclose(myFile);
    myFile = nullptr;
  }
}

// Logs the reason, closes the file and returns false, so that callers can return its result
// directly. The detail text is not used for EndOfFile.
bool OvSoundFile::readFailed(ReadFailure failure, const char *detail)
{
  const char *path = myFileName.c_str();
  switch (failure)
  {
  case IncorrectFormat:
    OvLog::log(OvLog::Terse, "OvSoundFile: could not read file \"%s\": Incorrect format (%s)", path, detail);
    break;
  case UnsupportedFormat:
    OvLog::log(OvLog::Terse, "OvSoundFile: could not read file \"%s\": Unsupported format (%s)", path, detail);
    break;
  case EndOfFile:
    OvLog::log(OvLog::Terse, "OvSoundFile: could not read file \"%s\": Unexpected end of file", path);
    break;
  case OtherFailure:
    OvLog::log(OvLog::Terse, "OvSoundFile: could not read file \"%s\": %s", path, detail);
    break;
  }
  close();
  return false;
}

// A partial read counts as failure.
bool OvSoundFile::readBytes(void *buf, size_t size)
{
  return fread(buf, 1, size, myFile) == size;
}

bool OvSoundFile::readUInt32(uint32_t *value)
{
  unsigned char bytes[4];
  if (!readBytes(bytes, sizeof(bytes)))
    return false;
  *value = readLE32(bytes);
  return true;
}

bool OvSoundFile::skipBytes(uint32_t count)
{
  // Read rather than seek, so that a chunk running past the end of the file
  // shows as a short read.
  char buffer[4096];
  while (count > 0)
  {
    // Works through the count in buffer-sized parts: 10000 bytes go as 4096, 4096 and 1808.
    size_t part = std::min<uint32_t>(count, sizeof(buffer));
    if (!readBytes(buffer, part))
      return false;
    count -= static_cast<uint32_t>(part);
  }
  return true;
}

// Leaves the file at the first byte of sample data, ready for readSamples(). The fields are
// cleared first so that nothing from an earlier file survives a failed open.
bool OvSoundFile::open()
{
  close();
  mySampleRate = 0;
  myChannels = 0;
  mySampleFrames = 0;
  myBytesPerSample = 0;
  myDataLength = 0;
  myBytesRead = 0;

  myFile = OvUtil::fopen(myFileName.c_str(), "rb", true);
  if (myFile == nullptr)
    return readFailed(OtherFailure, "Could not open file for reading.");

  char name[4];
  uint32_t length = 0;
  if (!readBytes(name, 4))
    return readFailed(EndOfFile);
  if (!isChunk(name, "RIFF"))
    return readFailed(IncorrectFormat, "no RIFF tag");
  // The overall length is read only to move past it; the chunks themselves guide the parsing.
  if (!readUInt32(&length) || !readBytes(name, 4))
    return readFailed(EndOfFile);
  if (!isChunk(name, "WAVE"))
    return readFailed(IncorrectFormat, "file does not have WAVE type");

  // A chunk of odd length is followed by one pad byte, which its length leaves out.
  for (;;)
  {
    if (!readBytes(name, 4))
      return readFailed(EndOfFile);
    // Either name ends the search. At this point only the name has been consumed, and the chunk's
    // length is still to be read.
    if (isChunk(name, "fmt ") || isChunk(name, "data"))
      break;
    if (!readUInt32(&length))
      return readFailed(EndOfFile);
    OvLog::log(OvLog::Verbose,
               "OvSoundFile: Skipping unrecognized chunk while looking for 'fmt ' (%d bytes): '%c%c%c%c'.",
               static_cast<int>(length), name[0], name[1], name[2], name[3]);
    if (!skipBytes(length) || !skipBytes(length & 1))
      return readFailed(EndOfFile);
  }

  WaveFormat format;
  bool dataFound = isChunk(name, "data");
  if (!dataFound)
  {
    if (!readUInt32(&length))
      return readFailed(EndOfFile);
    if (length < FORMAT_SIZE)
      OvLog::log(OvLog::Terse, "OvSoundFile: Warning: file does not contain enough format metadata.");
    else if (length > FORMAT_SIZE)
      OvLog::log(OvLog::Terse, "OvSoundFile: Warning: file contains more format metadata that we know about, some "
                               "of it will be ignored.");
    // Fields the chunk leaves out keep their defaults.
    unsigned char record[FORMAT_SIZE];
    format.toBytes(record);
    // The record already holds the default bytes, and the read overwrites just its start: a
    // 14-byte chunk replaces all but bitsPerSample, which stays 16.
    uint32_t recordLength = std::min<uint32_t>(length, FORMAT_SIZE);
    if (!readBytes(record, recordLength))
      return readFailed(EndOfFile);
    format.fromBytes(record);
    if (length > FORMAT_SIZE)
    {
      OvLog::log(OvLog::Terse, "OvSoundFile: Skipping extra %d bytes of fmt chunk.",
                 static_cast<int>(length - FORMAT_SIZE));
      if (!skipBytes(length - FORMAT_SIZE))
        return readFailed(EndOfFile);
    }
    // The pad byte depends on the chunk's full length, not on the part that was kept.
    if (!skipBytes(length & 1))
      return readFailed(EndOfFile);
  }
  else
  {
    OvLog::log(OvLog::Terse, "OvSoundFile: Warning: file does not contain format parameters before data. Using "
                             "default format parameters..");
  }

  if (format.formatTag != 1 && format.formatTag != 0)
    return readFailed(UnsupportedFormat, "Only uncompressed data is supported (Code 0 or 1)");
  // blockAlign covers all channels together, so 16-bit stereo has 4. The sample width is derived
  // from it below; bitsPerSample is only logged.
  if (format.blockAlign != 1 && format.blockAlign != 2 && format.blockAlign != 4)
    return readFailed(IncorrectFormat, "only 8, 16, and 32-bit samples are supported");
  // A block holds one sample of each channel, all of the same width.
  if (format.channels == 0)
    return readFailed(IncorrectFormat, "no channels");
  // This also rejects more channels than bytes in a block, as 4 % 8 is 4. The width computed below
  // is therefore at least 1, and the divisions by it are valid.
  if (format.blockAlign % format.channels != 0)
    return readFailed(IncorrectFormat, "block align is not a whole number of samples per channel");
  myChannels = format.channels;
  mySampleRate = format.sampleRate;
  myBytesPerSample = format.blockAlign / format.channels;
  OvLog::log(OvLog::Verbose, "OvSoundFile: file \"%s\": %d hz; %d channels; %d-bit samples (%d bytes) ",
             myFileName.c_str(), static_cast<int>(mySampleRate), static_cast<int>(myChannels),
             static_cast<int>(format.bitsPerSample), static_cast<int>(myBytesPerSample));

  // Skipped when the first search already stopped at the data chunk.
  while (!dataFound)
  {
    if (!readBytes(name, 4))
      return readFailed(EndOfFile);
    if (isChunk(name, "data"))
      break;
    if (!readUInt32(&length))
      return readFailed(EndOfFile);
    OvLog::log(OvLog::Verbose,
               "OvSoundFile: Skipping unrecognized chunk while searching for 'data' chunk (chunk length is %d "
               "bytes): '%c%c%c%c'.",
               static_cast<int>(length), name[0], name[1], name[2], name[3]);
    if (!skipBytes(length) || !skipBytes(length & 1))
      return readFailed(EndOfFile);
  }

  if (!readUInt32(&myDataLength))
    return readFailed(EndOfFile);
  myBytesRead = 0;
  // Frames count one sample of each channel: 1000 bytes of 16-bit stereo are 250 frames.
  mySampleFrames = myDataLength / myBytesPerSample / myChannels;
  return true;
}

// Reads up to count samples, counted across all channels, and returns how many were stored. The
// result is 0 at the end of the data, without an open file or for unusable arguments.
int OvSoundFile::readSamples(short *buf, int count)
{
  if (myFile == nullptr || buf == nullptr || count <= 0)
    return 0;
  if (myBytesPerSample != 1 && myBytesPerSample != 2 && myBytesPerSample != 4)
  {
    OvLog::log(OvLog::Terse, "OvSoundFile: Internal Error: only 1, 2, and 4 are valid data width values, what "
                             "happened?");
    return 0;
  }
  // Whatever follows the data chunk (other chunks, junk) is no sample.
  uint32_t samplesLeft = (myDataLength - std::min(myBytesRead, myDataLength)) / myBytesPerSample;
  // With 1000 bytes of 2-byte samples and 900 bytes read, 50 samples are left, so a request for
  // 160 is cut to 50.
  size_t wanted = std::min<size_t>(static_cast<size_t>(count), samplesLeft);
  if (wanted == 0)
    return 0;

  std::vector<unsigned char> bytes(wanted * myBytesPerSample);
  // Reading in units of one sample means that a sample cut off by the end of the file is not
  // counted.
  size_t got = fread(bytes.data(), myBytesPerSample, wanted, myFile);
  myBytesRead += static_cast<uint32_t>(got * myBytesPerSample);

  for (size_t i = 0; i < got; ++i)
  {
    const unsigned char *sample = bytes.data() + i * myBytesPerSample;
    if (myBytesPerSample == 2)
    {
      // The cast brings back the sign: 0xFFFF becomes -1.
      buf[i] = static_cast<short>(readLE16(sample));
    }
    else if (myBytesPerSample == 4)
    {
      int32_t value = static_cast<int32_t>(readLE32(sample));
      // Scales the 32-bit range to 16 bits, so 1073741824 becomes 16384. The cast drops the
      // fraction toward zero, where a right shift would round negative values down.
      buf[i] = static_cast<short>(static_cast<double>(value) / 2147483648.0 * 32768.0);
    }
    else
    {
      // Unsigned, centred on 128.
      buf[i] = static_cast<short>((static_cast<int>(sample[0]) - 128) * 256);
    }
  }
  return static_cast<int>(got);
}

// Closing the file makes each later writeSamples() fail at its null check until create() succeeds
// again.
bool OvSoundFile::writeFailed(const char *part)
{
  OvLog::log(OvLog::Terse, "OvSoundFile: could not write %s to file \"%s\".", part, myFileName.c_str());
  close();
  return false;
}

// Replaces the file with a header for 16-bit samples and no data yet. The stored positions let
// writeSamples() return to the length fields.
bool OvSoundFile::create(int rate, int channels)
{
  close();
  myWritePos = 0;
  myRiffLength = 0;
  myRiffLengthPos = 0;
  myDataBytesWritten = 0;
  myDataLengthPos = 0;

  myFile = OvUtil::fopen(myFileName.c_str(), "wb", true);
  if (myFile == nullptr)
    return readFailed(OtherFailure, "Could not open new file for writing.");

  // The rate field holds 32 bits: every rate is written as given.
  WaveFormat format;
  format.formatTag = 1;
  format.channels = static_cast<uint16_t>(channels);
  format.sampleRate = static_cast<uint32_t>(rate);
  format.bitsPerSample = 16;
  // Set before byteRate, which is computed from it: two channels at 8000 Hz give 4 bytes per block
  // and 32000 bytes per second.
  format.blockAlign = static_cast<uint16_t>(format.channels * 2);
  format.byteRate = format.sampleRate * format.blockAlign;

  unsigned char bytes[4];
  size_t written = fwrite("RIFF", 1, 4, myFile);
  if (written != 4)
  {
    printf("fwrite(RIFF) returned %d\n", static_cast<int>(written));
    return writeFailed("RIFF header");
  }
  // The RIFF length sits right after the 4-byte tag and excludes the tag and itself: 44 - 8 = 36
  // while there is no data.
  myRiffLengthPos = 4;
  myRiffLength = HEADER_SIZE - 8;
  putLE32(bytes, myRiffLength);
  if (fwrite(bytes, 1, 4, myFile) != 4)
    return writeFailed("file len header");
  if (fwrite("WAVE", 1, 4, myFile) != 4)
    return writeFailed("WAVE header");
  if (fwrite("fmt ", 1, 4, myFile) != 4)
    return writeFailed("fmt chunk header");
  putLE32(bytes, FORMAT_SIZE);
  if (fwrite(bytes, 1, 4, myFile) != 4)
    return writeFailed("fmt len header");

  unsigned char record[FORMAT_SIZE];
  format.toBytes(record);
  // Field by field, as laid out in the record.
  const size_t fieldSizes[] = {2, 2, 4, 4, 2, 2};
  size_t offset = 0;
  for (size_t size : fieldSizes)
  {
    if (fwrite(record + offset, 1, size, myFile) != size)
      return writeFailed("fmt data");
    offset += size;
  }

  if (fwrite("data", 1, 4, myFile) != 4)
    return writeFailed("data header");
  // The data length is the last header field, at byte 40. It starts as 0 and grows with each
  // writeSamples() call.
  myDataLengthPos = HEADER_SIZE - 4;
  putLE32(bytes, 0);
  if (fwrite(bytes, 1, 4, myFile) != 4)
    return writeFailed("data len header");
  // Flushed here so that the header leaves the buffer even if no samples follow.
  if (fflush(myFile) != 0)
    return writeFailed("data len header");
  myWritePos = HEADER_SIZE;

  mySampleRate = format.sampleRate;
  myChannels = format.channels;
  myBytesPerSample = 2;
  myDataLength = 0;
  mySampleFrames = 0;
  return true;
}

// Appends count samples, counted across all channels, and brings the header up to date in the same
// call. Any failure closes the file.
bool OvSoundFile::writeSamples(short *samples, unsigned count)
{
  if (myFile == nullptr || (samples == nullptr && count > 0))
    return writeFailed("");
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 2);
  for (unsigned i = 0; i < count; ++i)
    putLE16(bytes.data() + 2 * static_cast<size_t>(i), static_cast<uint16_t>(samples[i]));

  // The previous call left the file position behind the RIFF length field, so each call must first
  // go back to the end of the data.
  if (fseek(myFile, myWritePos, SEEK_SET) != 0)
    return writeFailed("");
  size_t written = fwrite(bytes.data(), 1, bytes.size(), myFile);
  // The counters advance by what was really written, before a short write is reported.
  myWritePos += static_cast<uint32_t>(written);
  myDataBytesWritten += static_cast<uint32_t>(written);
  myDataLength = myDataBytesWritten;
  mySampleFrames = myChannels != 0 ? myDataLength / 2 / myChannels : 0;
  if (written != bytes.size())
    return writeFailed("");

  unsigned char length[4];
  // Both lengths are rewritten on each call, so the header matches the data between calls. After
  // 100 samples the data length is 200 and the RIFF length 236.
  putLE32(length, myDataBytesWritten);
  if (fseek(myFile, myDataLengthPos, SEEK_SET) != 0 || fwrite(length, 1, 4, myFile) != 4)
    return writeFailed("");
  myRiffLength = HEADER_SIZE - 8 + myDataBytesWritten;
  putLE32(length, myRiffLength);
  if (fseek(myFile, myRiffLengthPos, SEEK_SET) != 0 || fwrite(length, 1, 4, myFile) != 4)
    return writeFailed("");
  if (fflush(myFile) != 0)
    return writeFailed("");
  return true;
}

// Reads from the current position to the end, reduces the samples to one channel at the given rate
// and passes them to the callback block by block. The output buffer is reused for each block, so
// the callback must copy what it wants to keep. Returns true at the end of the data.
bool OvSoundFile::process(OvRetFunctor2<bool, short *, int> *callback, int frameSize, int rate, int outChannels)
{
  (void)outChannels; // the output is always one channel
  // Equal rates pass and give a ratio of 1.
  if (mySampleRate < static_cast<uint32_t>(rate))
  {
    OvLog::log(OvLog::Terse, "OvSoundFile internal error: Converting from a lower sampling rate to a higher rate is "
                             "not yet implemented.");
    return false;
  }
  const float ratio = static_cast<float>(mySampleRate) / static_cast<float>(rate);
  const int channels = std::max<int>(myChannels, 1);
  // For frameSize 160 at 8000 Hz, a 16000 Hz file is read 320 frames at a time.
  const int framesWanted = static_cast<int>(static_cast<float>(frameSize) * ratio);
  if (framesWanted <= 0)
    return true;

  std::vector<short> input(static_cast<size_t>(framesWanted) * channels);
  // The spare element leaves room for float rounding in the output count, which is capped to this
  // size below.
  std::vector<short> output(static_cast<size_t>(std::ceil(static_cast<float>(framesWanted) / ratio)) + 1);
  for (;;)
  {
    int samplesRead = readSamples(input.data(), static_cast<int>(input.size()));
    // Integer division drops an incomplete frame at the end: 5 stereo samples make 2 frames.
    int framesRead = samplesRead / channels;
    if (framesRead == 0)
      return true;
    int outCount = static_cast<int>(std::ceil(static_cast<float>(framesRead) / ratio));
    outCount = std::min<int>(outCount, static_cast<int>(output.size()));
    for (int j = 0; j < outCount; ++j)
    {
      // Takes the file frame at or before each output position: at ratio 2, outputs 0, 1 and 2 use
      // frames 0, 2 and 4. The cap keeps rounding from reaching past the frames just read.
      int frame = std::min(static_cast<int>(std::floor(ratio * static_cast<float>(j))), framesRead - 1);
      const short *first = input.data() + static_cast<size_t>(frame) * channels;
      if (channels == 1)
      {
        output[j] = first[0];
      }
      else
      {
        // Summed as int because even two channels can exceed the 16-bit range before the division.
        int sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += first[c];
        output[j] = static_cast<short>(sum / channels);
      }
    }
    // A false result from the callback stops the loop; the file stays open, positioned after the
    // block just read.
    if (!callback->invokeR(output.data(), outCount))
    {
      OvLog::log(OvLog::Verbose, "OvSoundFile::process: Error processing file data: callback returned false.");
      return false;
    }
  }
}
