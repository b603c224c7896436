#ifndef OVSOUNDFILE_H
#define OVSOUNDFILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "OvFunctor.h"

/// Reads and writes uncompressed WAVE (RIFF) sound files.
///
/// Samples are delivered as signed 16-bit values whatever their width in the
/// file (8, 16 or 32 bits), interleaved when the file has several channels;
/// process() hands them on down-sampled and mixed to one channel. Files are
/// written with 16-bit samples only.
///
///   OvSoundFile file("/path/to/sound.wav");
///   if (file.open())
///     file.process(&callback, 320, 16000, 1); // 320 mono samples a call
///
///   OvSoundFile out("/path/to/new.wav");
///   if (out.create(8000, 1))
///     out.writeSamples(samples, count);     // the header's lengths follow
///
/// Every failure logs one line through OvLog, closes the file and returns
/// false (or 0 samples). Not thread-safe: one thread uses an object at a time.
class OvSoundFile
{
public:
  /// The file's name must be given; it is only opened by open() or create().
  explicit OvSoundFile(const char *filename);
  ~OvSoundFile();

  OvSoundFile(const OvSoundFile &) = delete;
  OvSoundFile &operator=(const OvSoundFile &) = delete;

  /// Opens the file for reading and reads its header; true when the samples can be read.
  bool open();
  /// Creates the file for writing with a 16-bit format header; true on success.
  bool create(int rate, int channels);
  /// Reads up to count samples (single channel values, interleaved), converted to
  /// 16 bits; how many were read, 0 at the end of the data.
  int readSamples(short *buf, int count);
  /// Appends count 16-bit samples and rewrites both lengths of the header.
  bool writeSamples(short *samples, unsigned count);
  /// Closes the file if it is open.
  void close();

  uint32_t getSampleRate() const { return mySampleRate; }
  uint16_t getChannels() const { return myChannels; }
  /// Sample frames times channels.
  uint32_t getNumSamples() const { return mySampleFrames * myChannels; }
  /// The lowest value of the delivered samples.
  short getSampleMin() const { return -32768; }

  /// Delivers the file in frames of at most frameSize mono samples at rate to
  /// the callback (not owned); true at the end of the data, false when the file
  /// rate is below rate or the callback returned false. outChannels is 1.
  bool process(OvRetFunctor2<bool, short *, int> *callback, int frameSize, int rate, int outChannels = 1);

private:
  enum ReadFailure
  {
    IncorrectFormat,
    UnsupportedFormat,
    EndOfFile,
    OtherFailure
  };
  /// Logs the failure, closes the file; false.
  bool readFailed(ReadFailure failure, const char *detail = "");
  bool readBytes(void *buf, size_t size);
  bool readUInt32(uint32_t *value);
  bool skipBytes(uint32_t count);
  bool writeFailed(const char *part);

  FILE *myFile = nullptr;
  uint32_t mySampleRate = 0;
  uint16_t myChannels = 0;
  uint32_t mySampleFrames = 0;
  std::string myFileName;
  uint32_t myBytesPerSample = 0;
  uint32_t myDataLength = 0;
  uint32_t myBytesRead = 0;

  // State of a file being written.
  uint32_t myWritePos = 0;
  uint32_t myRiffLength = 0;
  uint32_t myRiffLengthPos = 0;
  uint32_t myDataBytesWritten = 0;
  uint32_t myDataLengthPos = 0;
};

#endif // OVSOUNDFILE_H
