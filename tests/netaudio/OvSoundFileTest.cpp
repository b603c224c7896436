/*
 * Tests reading, writing and converting WAVE files with OvSoundFile. Small helpers put together
 * chunks and whole files as strings, which a temporary directory stores and the class then opens;
 * files written by the class are compared with bytes from the same helpers. The conversion tests
 * hand process() a functor bound to a FrameCollector, which keeps the delivered frames and can
 * refuse further ones. A LogCapture is set up before the call under test, so that the warnings and
 * errors of that call can be checked along with its result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvSoundFile.h"
#include "TempDir.h"

namespace
{

// WAVE files are built here byte by byte, independently of the class.

std::string le16(uint16_t value)
{
  return std::string{static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

// Puts the least significant byte first, as WAVE files need, whatever the byte order of the
// machine: 8000, or 0x1f40, becomes 40 1f 00 00.
std::string le32(uint32_t value)
{
  std::string bytes;
  for (int i = 0; i < 4; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// The caller must make sure that four bytes exist from the offset on, as nothing is checked here.
uint32_t readLe32(const std::string &bytes, size_t at)
{
  uint32_t value = 0;
  // Starts with the last byte, the most significant one. The cast to unsigned char keeps bytes
  // from 0x80 up from being sign-extended and spoiling the higher bits.
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

uint16_t readLe16(const std::string &bytes, size_t at)
{
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

/// A chunk: its name, its length field and its body, with the pad byte that
/// follows a body of odd length.
std::string chunk(const std::string &name, const std::string &body)
{
  // The length is taken from the body alone, so "abc" is stored with length 3 though the chunk
  // fills 12 bytes: name 4, length 4, body 3 and pad 1.
  std::string bytes = name + le32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() % 2 == 1)
    bytes += '\x7f';
  return bytes;
}

std::string formatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
{
  // These fields make 16 bytes. The fourth, bytes per second, is derived from the rate and the
  // block size, where a block holds one sample of each channel.
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits);
}

std::string pcm16Body(const std::vector<short> &samples)
{
  std::string bytes;
  // The cast keeps the two's complement bits, so -1 is written as ff ff.
  for (short sample : samples)
    bytes += le16(static_cast<uint16_t>(sample));
  return bytes;
}

/// "RIFF", its length, "WAVE" and the chunks.
std::string wave(const std::string &chunks)
{
  // The length leaves out the tag and itself but counts the four bytes of "WAVE", hence the 4.
  return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string mono16Wave(uint32_t rate, const std::vector<short> &samples)
{
  return wave(chunk("fmt ", formatBody(1, 1, rate, 2, 16)) + chunk("data", pcm16Body(samples)));
}

// Reads blocks until one comes back empty or fails. blockSize counts single samples over all
// channels, and a last block may be partly filled, so just the first got samples are taken from
// it.
std::vector<short> readAll(OvSoundFile &file, int blockSize = 7)
{
  std::vector<short> samples;
  std::vector<short> block(blockSize);
  int got;
  while ((got = file.readSamples(block.data(), blockSize)) > 0)
    samples.insert(samples.end(), block.begin(), block.begin() + got);
  return samples;
}

/// Takes the frames that process() delivers.
struct FrameCollector
{
  std::vector<std::vector<short>> frames;
  // The number of the call at which take() first returns false; the default accepts any number a
  // test can reach.
  int acceptCalls = INT_MAX;

  bool take(short *samples, int count)
  {
    // The samples are copied, so the collected frame does not depend on the caller's buffer
    // afterwards. A refused frame is kept too: with acceptCalls at 1, the first call stores its
    // frame and then returns false, as 1 < 1 does not hold.
    frames.emplace_back(samples, samples + count);
    return static_cast<int>(frames.size()) < acceptCalls;
  }
};

// Holds zero, both signs and both ends of the 16-bit range, so that a wrong byte order or a lost
// sign shows up.
const std::vector<short> SOME_SAMPLES = {0, 1, -1, 32767, -32768, 1234, -4321};

// gtest builds a new fixture for each test, so no test shares its TempDir object with another.
class OvSoundFileTest : public ::testing::Test
{
protected:
  TempDir myDir{"soundfile"};
};

TEST_F(OvSoundFileTest, ListChunkBeforeFormatIsSkipped)
{
  std::string path = myDir.write(
      "list.wav", wave(chunk("LIST", std::string(26, 'x')) + chunk("fmt ", formatBody(1, 1, 8000, 2, 16)) +
                       chunk("data", pcm16Body(SOME_SAMPLES))));
  LogCapture log(OvLog::Verbose);
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.open()) << log.text();
  EXPECT_TRUE(
      log.contains("OvSoundFile: Skipping unrecognized chunk while looking for 'fmt ' (26 bytes): 'LIST'."));
  EXPECT_EQ(file.getSampleRate(), 8000u);
  EXPECT_EQ(file.getChannels(), 1);
  EXPECT_EQ(file.getNumSamples(), SOME_SAMPLES.size());
  EXPECT_EQ(readAll(file), SOME_SAMPLES);
}

TEST_F(OvSoundFileTest, LongFormatChunkWarnsAndSkipsTheExtraBytes)
{
  // The format body is 18 bytes, two more than the fields need. If those two were not passed over,
  // the search for the data chunk would start in the wrong place.
  std::string path = myDir.write("fmt18.wav", wave(chunk("fmt ", formatBody(1, 1, 8000, 2, 16) + le16(0)) +
                                                   chunk("data", pcm16Body(SOME_SAMPLES))));
  LogCapture log(OvLog::Terse);
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.open()) << log.text();
  EXPECT_TRUE(log.contains("OvSoundFile: Warning: file contains more format metadata that we know about"));
  EXPECT_TRUE(log.contains("OvSoundFile: Skipping extra 2 bytes of fmt chunk."));
  EXPECT_EQ(readAll(file), SOME_SAMPLES);
}

TEST_F(OvSoundFileTest, DataBeforeFormatUsesTheDefaults)
{
  std::string path = myDir.write("nofmt.wav", wave(chunk("data", pcm16Body(SOME_SAMPLES))));
  LogCapture log(OvLog::Terse);
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.open()) << log.text();
  EXPECT_TRUE(log.contains("OvSoundFile: Warning: file does not contain format parameters before data."));
  // Without a format chunk the file counts as 44100 Hz mono, and the samples reading back
  // unchanged shows that 16 bits are assumed as well.
  EXPECT_EQ(file.getSampleRate(), 44100u);
  EXPECT_EQ(file.getChannels(), 1);
  EXPECT_EQ(readAll(file), SOME_SAMPLES);
}

// A chunk of odd length is followed by a pad byte that its length leaves out.
TEST_F(OvSoundFileTest, OddChunksAreFollowedByTheirPadByte)
{
  const std::string format = chunk("fmt ", formatBody(1, 1, 8000, 2, 16));
  const std::string data = chunk("data", pcm16Body(SOME_SAMPLES));
  // The last case cuts the format body to 15 bytes, which drops the high byte of the bit count.
  // The low byte, 0x10, is followed directly by the pad byte 0x7f, which must be skipped and not
  // taken as part of the number.
  struct Case
  {
    const char *name;
    std::string chunks;
  } cases[] = {
      {"odd chunk before fmt", chunk("junk", "abc") + format + data},
      {"odd chunk between fmt and data", format + chunk("junk", "abcde") + data},
      {"odd fmt chunk", chunk("fmt ", formatBody(1, 1, 8000, 2, 16) + "z") + data},
      {"short odd fmt chunk", chunk("fmt ", formatBody(1, 1, 8000, 2, 16).substr(0, 15)) + data},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string path = myDir.write("odd.wav", wave(c.chunks));
    LogCapture log(OvLog::Terse);
    OvSoundFile file(path.c_str());
    ASSERT_TRUE(file.open()) << log.text();
    EXPECT_EQ(file.getSampleRate(), 8000u);
    EXPECT_EQ(readAll(file), SOME_SAMPLES);
  }
}

TEST_F(OvSoundFileTest, BadHeadersAreRefusedWithOneLine)
{
  const std::string data = chunk("data", pcm16Body(SOME_SAMPLES));
  // Each case has one thing wrong. The two cut files end inside "WAVE", after 10 bytes, and inside
  // the LIST body, after 12 + 8 + 10 bytes. The file without a data chunk is whole, but the search
  // for one runs into its end.
  struct Case
  {
    const char *name;
    std::string bytes;
    const char *line;
  } cases[] = {
      {"no RIFF tag", "RIFX" + wave(data).substr(4), "Incorrect format (no RIFF tag)"},
      {"not WAVE", "RIFF" + le32(4) + "AVI " + data, "Incorrect format (file does not have WAVE type)"},
      {"compressed", wave(chunk("fmt ", formatBody(3, 1, 8000, 4, 32)) + data),
       "Unsupported format (Only uncompressed data is supported (Code 0 or 1))"},
      {"24-bit", wave(chunk("fmt ", formatBody(1, 1, 8000, 3, 24)) + data),
       "Incorrect format (only 8, 16, and 32-bit samples are supported)"},
      {"stereo 32-bit", wave(chunk("fmt ", formatBody(1, 2, 8000, 8, 32)) + data),
       "Incorrect format (only 8, 16, and 32-bit samples are supported)"},
      {"no channels", wave(chunk("fmt ", formatBody(1, 0, 8000, 2, 16)) + data), "Incorrect format ("},
      {"stereo with 1-byte blocks", wave(chunk("fmt ", formatBody(1, 2, 8000, 1, 8)) + data),
       "Incorrect format ("},
      {"3 channels in 4-byte blocks", wave(chunk("fmt ", formatBody(1, 3, 8000, 4, 8)) + data),
       "Incorrect format ("},
      {"cut in the header", wave(data).substr(0, 10), "Unexpected end of file"},
      {"cut in a skipped chunk", wave(chunk("LIST", std::string(26, 'x'))).substr(0, 30),
       "Unexpected end of file"},
      {"no data chunk", wave(chunk("fmt ", formatBody(1, 1, 8000, 2, 16))), "Unexpected end of file"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string path = myDir.write("bad.wav", c.bytes);
    LogCapture log(OvLog::Terse);
    OvSoundFile file(path.c_str());
    EXPECT_FALSE(file.open());
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    // rfind with position 0 matches at the start of the line only, so the expected text may be
    // just the beginning of the reason, as with "Incorrect format (".
    EXPECT_EQ(log.lines()[0].rfind("OvSoundFile: could not read file \"" + path + "\": " + c.line, 0), 0u)
        << log.text();
    short buffer[8];
    // A refused file gives no samples, and reading from it is still allowed.
    EXPECT_EQ(file.readSamples(buffer, 8), 0);
  }
}

TEST_F(OvSoundFileTest, StereoSixteenBitHasTwoBytesPerSample)
{
  std::vector<short> interleaved = {1, -1, 2, -2, 3, -3};
  std::string path = myDir.write(
      "stereo.wav", wave(chunk("fmt ", formatBody(1, 2, 22050, 4, 16)) + chunk("data", pcm16Body(interleaved))));
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.open());
  EXPECT_EQ(file.getChannels(), 2);
  // Samples are counted over both channels: 12 bytes of data make 6 samples, though just 3 stereo
  // frames.
  EXPECT_EQ(file.getNumSamples(), 6u);
  // Blocks of 4 do not divide the 6 samples, so the second read comes back with 2.
  EXPECT_EQ(readAll(file, 4), interleaved);
}

TEST_F(OvSoundFileTest, MissingFileIsReported)
{
  std::string path = myDir.file("absent.wav");
  LogCapture log(OvLog::Terse);
  OvSoundFile file(path.c_str());
  EXPECT_FALSE(file.open());
  EXPECT_TRUE(log.contains("OvSoundFile: could not read file \"" + path + "\": Could not open file for reading."))
      << log.text();
}

TEST_F(OvSoundFileTest, SamplesStopAtTheDataLength)
{
  // A chunk after the data is not part of the samples.
  std::string path = myDir.write(
      "trailer.wav", wave(chunk("fmt ", formatBody(1, 1, 8000, 2, 16)) + chunk("data", pcm16Body({10, 20, 30})) +
                          chunk("LIST", std::string(26, 'x'))));
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.open());
  EXPECT_EQ(file.getNumSamples(), 3u);
  short buffer[64];
  // 64 samples are asked for, but the 6 bytes of data hold 3; the bytes of the LIST chunk that
  // follows must not be returned as sound.
  ASSERT_EQ(file.readSamples(buffer, 64), 3);
  EXPECT_EQ(std::vector<short>(buffer, buffer + 3), (std::vector<short>{10, 20, 30}));
  EXPECT_EQ(file.readSamples(buffer, 64), 0);
}

TEST_F(OvSoundFileTest, SamplesOfEveryWidthBecomeSixteenBits)
{
  // An 8-bit value v becomes (v - 128) * 256: 0 gives -32768, 0x7f gives -256 and 0xff gives
  // 32512.
  struct Case
  {
    const char *name;
    uint16_t blockAlign;
    // The 8-bit case states its length, 6, because its literal begins with a zero byte that would
    // otherwise end the string at once.
    std::string data;
    // 32-bit values are divided by 65536 and rounded towards zero, so -1 becomes 0, where a plain
    // right shift would leave -1. 0x12345678 becomes 0x1234.
    std::vector<short> expected;
  } cases[] = {
      {"8-bit is unsigned around 128", 1, std::string("\x00\x01\x7f\x80\x81\xff", 6),
       {-32768, -32512, -256, 0, 256, 32512}},
      {"16-bit is copied", 2, pcm16Body(SOME_SAMPLES), SOME_SAMPLES},
      {"32-bit keeps the high half, truncated",
       4,
       le32(0x80000000u) + le32(0x7fffffffu) + le32(65536) + le32(static_cast<uint32_t>(-65536)) +
           le32(static_cast<uint32_t>(-1)) + le32(0x12345678u),
       {-32768, 32767, 1, -1, 0, 0x1234}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string path = myDir.write(
        "width.wav", wave(chunk("fmt ", formatBody(1, 1, 8000, c.blockAlign, static_cast<uint16_t>(c.blockAlign * 8))) +
                          chunk("data", c.data)));
    OvSoundFile file(path.c_str());
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.getNumSamples(), c.expected.size());
    EXPECT_EQ(readAll(file), c.expected);
  }
}

TEST_F(OvSoundFileTest, WrittenFileHasTheHeaderAndReadsBackTheSame)
{
  // The values run from -16000 to 999 * 37 - 16000 = 20963, so each fits a short and both signs
  // occur.
  std::vector<short> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>(i * 37 - 16000);
  std::string path = myDir.file("written.wav");
  {
    OvSoundFile out(path.c_str());
    ASSERT_TRUE(out.create(8000, 1));
    ASSERT_TRUE(out.writeSamples(samples.data(), 400));
    ASSERT_TRUE(out.writeSamples(samples.data() + 400, 600));
    // The lengths are right after every block, before the file is closed.
    std::string bytes = readFileText(path);
    // The header takes 44 bytes and the 1000 samples 2000. The length at offset 4 leaves out the
    // first 8 bytes, which gives 2036; the one at offset 40 counts the samples' bytes alone.
    ASSERT_EQ(bytes.size(), 2044u);
    EXPECT_EQ(readLe32(bytes, 4), 2036u);
    EXPECT_EQ(readLe32(bytes, 40), 2000u);
  }
  std::string expected = "RIFF" + le32(2036) + "WAVE" + "fmt " + le32(16) + formatBody(1, 1, 8000, 2, 16) +
                         "data" + le32(2000) + pcm16Body(samples);
  // Compares the whole file, so a wrong header field or a stray byte after the samples fails too.
  EXPECT_EQ(readFileText(path), expected);

  OvSoundFile in(path.c_str());
  ASSERT_TRUE(in.open());
  EXPECT_EQ(in.getSampleRate(), 8000u);
  EXPECT_EQ(in.getNumSamples(), 1000u);
  // Three blocks of 333 leave one sample, so the last read is a short one.
  EXPECT_EQ(readAll(in, 333), samples);
}

// 96000 does not fit in 16 bits; cut to them it would become 30464. The rate and the bytes per
// second must therefore keep all four bytes.
TEST_F(OvSoundFileTest, RatesAboveSixteenBitsAreWrittenWhole)
{
  std::string path = myDir.file("fast.wav");
  {
    OvSoundFile out(path.c_str());
    ASSERT_TRUE(out.create(96000, 2));
    ASSERT_TRUE(out.writeSamples(const_cast<short *>(SOME_SAMPLES.data()), 6));
  }
  std::string bytes = readFileText(path);
  // Stops the test if the header is incomplete, since the reads below index into it unchecked.
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(readLe16(bytes, 22), 2);
  EXPECT_EQ(readLe32(bytes, 24), 96000u);
  // Two channels of two bytes make blocks of 4 bytes, the value at offset 32, and so 384000 bytes
  // per second.
  EXPECT_EQ(readLe32(bytes, 28), 96000u * 4);
  EXPECT_EQ(readLe16(bytes, 32), 4);

  OvSoundFile in(path.c_str());
  ASSERT_TRUE(in.open());
  EXPECT_EQ(in.getSampleRate(), 96000u);
  EXPECT_EQ(in.getChannels(), 2);
}

TEST_F(OvSoundFileTest, FailedCreateLeavesWritesFailing)
{
  // The directory in this path does not exist, so create() cannot open the file.
  std::string path = myDir.file("no-such-dir/new.wav");
  LogCapture log(OvLog::Terse);
  OvSoundFile out(path.c_str());
  EXPECT_FALSE(out.create(8000, 1));
  EXPECT_TRUE(log.contains("OvSoundFile: could not read file \"" + path + "\": Could not open new file for writing."))
      << log.text();
  // Drops the message of the failed create, so that the log now holds what the write reports.
  log.clear();
  short sample = 5;
  EXPECT_FALSE(out.writeSamples(&sample, 1));
  EXPECT_TRUE(log.contains("OvSoundFile: could not write  to file \"" + path + "\".")) << log.text();
}

TEST_F(OvSoundFileTest, ProcessingAtAThirdOfTheRateGivesEveryThirdSample)
{
  // Two whole frames of 320 and a tail of 10.
  std::vector<short> samples(960 * 2 + 30);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>(i);
  std::string path = myDir.write("48k.wav", mono16Wave(48000, samples));
  OvSoundFile file(path.c_str());
  ASSERT_TRUE(file.open());
  FrameCollector collector;
  // Binds the collector to its take() method. The functor refers to the collector, which must
  // therefore outlive the call to process().
  OvRetFunctor2C<bool, FrameCollector, short *, int> callback(&collector, &FrameCollector::take);
  EXPECT_TRUE(file.process(&callback, 320, 16000, 1));
  // The 1950 samples shrink to 650, which is 320 + 320 + 10. The tail comes as a shorter frame,
  // neither dropped nor filled up.
  ASSERT_EQ(collector.frames.size(), 3u);
  EXPECT_EQ(collector.frames[0].size(), 320u);
  EXPECT_EQ(collector.frames[1].size(), 320u);
  EXPECT_EQ(collector.frames[2].size(), 10u);
  std::vector<short> delivered;
  for (const auto &frame : collector.frames)
    delivered.insert(delivered.end(), frame.begin(), frame.end());
  // Each input sample holds its own index, so output sample j must be 3 * j. A step lost or
  // repeated where two frames meet would shift all that follow.
  for (size_t j = 0; j < delivered.size(); ++j)
    ASSERT_EQ(delivered[j], static_cast<short>(3 * j)) << "output sample " << j;
}

TEST_F(OvSoundFileTest, ProcessingMixesChannelsAndStopsOnRefusal)
{
  // Stereo at 16000 Hz delivered at 8000 Hz: every second frame, averaged.
  std::vector<short> interleaved = {10, 20, -7, -7, 100, -300, 0, 0, 5, 6, 1, 1};
  std::string path = myDir.write(
      "mix.wav", wave(chunk("fmt ", formatBody(1, 2, 16000, 4, 16)) + chunk("data", pcm16Body(interleaved))));
  {
    OvSoundFile file(path.c_str());
    ASSERT_TRUE(file.open());
    FrameCollector collector;
    OvRetFunctor2C<bool, FrameCollector, short *, int> callback(&collector, &FrameCollector::take);
    EXPECT_TRUE(file.process(&callback, 2, 8000, 1));
    ASSERT_EQ(collector.frames.size(), 2u);
    // Of the six stereo frames the first, third and fifth are kept: (10 + 20) / 2 is 15, (100 -
    // 300) / 2 is -100, and (5 + 6) / 2 is 5, with the half cut off.
    EXPECT_EQ(collector.frames[0], (std::vector<short>{15, -100}));
    EXPECT_EQ(collector.frames[1], (std::vector<short>{5}));
  }
  {
    OvSoundFile file(path.c_str());
    ASSERT_TRUE(file.open());
    FrameCollector collector;
    // The first frame is refused, so process() must stop there and return false, although more
    // samples are left.
    collector.acceptCalls = 1;
    OvRetFunctor2C<bool, FrameCollector, short *, int> callback(&collector, &FrameCollector::take);
    LogCapture log(OvLog::Verbose);
    EXPECT_FALSE(file.process(&callback, 2, 8000, 1));
    EXPECT_EQ(collector.frames.size(), 1u);
    EXPECT_TRUE(log.contains("OvSoundFile::process: Error processing file data: callback returned false."));
  }
  {
    OvSoundFile file(path.c_str());
    ASSERT_TRUE(file.open());
    FrameCollector collector;
    OvRetFunctor2C<bool, FrameCollector, short *, int> callback(&collector, &FrameCollector::take);
    LogCapture log(OvLog::Terse);
    // The file is at 16000 Hz, so 44100 would mean raising the rate. That is turned down before
    // the callback gets a frame.
    EXPECT_FALSE(file.process(&callback, 2, 44100, 1));
    EXPECT_TRUE(collector.frames.empty());
    EXPECT_TRUE(log.contains("OvSoundFile internal error: Converting from a lower sampling rate to a higher rate is "
                             "not yet implemented."));
  }
}

} // namespace
