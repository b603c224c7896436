/*
 * Runs the Speex codec class through its life cycle: construct for a format, init, encode or
 * decode, shut down and init again. Input is mostly a computed 440 Hz tone, and results are judged
 * by frame sizes, signal strength and log lines rather than by exact bytes. Encoders and decoders
 * carry state from frame to frame, so tests that compare results give each side a codec of its
 * own.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Speex.h"

namespace
{
// The phase starts at zero on each call, so equal arguments give equal frames. The amplitude of
// 8000 stays far below the 16-bit limit of 32767, so the cast cannot overflow.
std::vector<short> sineFrame(int size, int rate, double amplitude = 8000.0)
{
  std::vector<short> frame(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i)
    frame[i] = static_cast<short>(amplitude * std::sin(2.0 * M_PI * 440.0 * i / rate));
  return frame;
}

// Encodes the same tone frame a few times (so that the encoder settles) and
// returns the size of the last frame.
int settledFrameBytes(Speex &codec)
{
  int bytes = 0;
  for (int i = 0; i < 5; ++i)
  {
    // Built afresh each round, so the input is the same tone whatever encoding does to its buffer.
    std::vector<short> frame = sineFrame(codec.inputFrameSize(), codec.getSamplingRate());
    char buf[200];
    bytes = codec.encodeFrame(frame.data(), buf, sizeof(buf));
  }
  return bytes;
}
} // namespace

// What a codec must report after init for one format number.
struct CodecFormatCase
{
  int format;
  int rate;
  int frameSize;
  const char *id;
  const char *initLine;
};

class SpeexFormatTest : public ::testing::TestWithParam<CodecFormatCase>
{
};

// Construction alone must not start the codec. The rate line is composed from the case, for
// instance "16000 (framesize=320)" for wideband.
TEST_P(SpeexFormatTest, InitGivesTheFormatsRateFrameSizeAndId)
{
  const CodecFormatCase &c = GetParam();
  LogCapture log;
  Speex codec(c.format);
  EXPECT_FALSE(codec.isInitialized());
  ASSERT_TRUE(codec.init());
  EXPECT_TRUE(codec.isInitialized());
  EXPECT_EQ(codec.getSamplingRate(), c.rate);
  EXPECT_EQ(codec.inputFrameSize(), c.frameSize);
  EXPECT_EQ(codec.outputFrameSize(), c.frameSize);
  EXPECT_STREQ(codec.getID(), c.id);
  EXPECT_TRUE(log.contains(c.initLine));
  char expected[100];
  snprintf(expected, sizeof(expected), "OvNetAudio: Codec sampling rate is %d (framesize=%d)", c.rate, c.frameSize);
  EXPECT_TRUE(log.contains(expected)) << log.text();
}

// Only the wideband format gets 16000 hz; the old and the invalid format fall back to narrowband
// and differ just in their ID. Both frame sizes last 20 ms: 320 / 16000 and 160 / 8000.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpeexFormatTest,
    ::testing::Values(
        CodecFormatCase{OvNetAudioIO::SPEEX_WB_FMT, 16000, 320, "WB", "OvNetAudio: Initializing wideband Speex codec"},
        CodecFormatCase{OvNetAudioIO::SPEEX_NB_FMT, 8000, 160, "NB", "OvNetAudio: Initializing narrowband Speex codec"},
        CodecFormatCase{OvNetAudioIO::OLD_COMPAT_FMT, 8000, 160, "", "OvNetAudio: Initializing narrowband Speex codec"},
        CodecFormatCase{OvNetAudioIO::INVALID_FMT, 8000, 160, "???",
                        "OvNetAudio: Initializing narrowband Speex codec"}));

// Passes ten frames through a separate encoder and decoder, and asks only that the tone is still
// loud, because the codec is lossy and sample values will differ.
TEST(SpeexTest, ATonePassesThroughEncodeAndDecode)
{
  for (int format : {OvNetAudioIO::SPEEX_WB_FMT, OvNetAudioIO::SPEEX_NB_FMT})
  {
    Speex encoder(format);
    Speex decoder(format);
    ASSERT_TRUE(encoder.init());
    ASSERT_TRUE(decoder.init());
    const int size = encoder.inputFrameSize();
    double energy = 0.0;
    for (int round = 0; round < 10; ++round)
    {
      std::vector<short> frame = sineFrame(size, encoder.getSamplingRate());
      char buf[128];
      const int bytes = encoder.encodeFrame(frame.data(), buf, sizeof(buf));
      ASSERT_GT(bytes, 0) << "format " << format;
      ASSERT_LE(bytes, 128);
      std::vector<short> decoded(static_cast<size_t>(size));
      ASSERT_GE(decoder.decodeFrame(buf, bytes, decoded.data()), 0);
      // Reset each round so that only the tenth frame is measured, after the codec has settled.
      energy = 0.0;
      for (short sample : decoded)
        energy += std::abs(sample);
    }
    // The tone's mean amplitude is about 5000; a codec that lost it gives near 0.
    EXPECT_GT(energy / size, 1000.0) << "format " << format;
  }
}

// A null buffer of length 0 stands for a lost frame, for which the decoder makes up sound.
TEST(SpeexTest, DecodingWithoutDataConcealsOneFrameOfTheOutputSize)
{
  Speex codec(OvNetAudioIO::SPEEX_WB_FMT);
  ASSERT_TRUE(codec.init());
  const int size = codec.outputFrameSize();
  // Filled with a marker value, plus 16 guard samples that show any write beyond the frame.
  std::vector<short> samples(static_cast<size_t>(size) + 16, 12345);
  EXPECT_GE(codec.decodeFrame(nullptr, 0, samples.data()), 0);
  for (int i = size; i < size + 16; ++i)
    EXPECT_EQ(samples[i], 12345) << "wrote past the frame at " << i;
  int written = 0;
  for (int i = 0; i < size; ++i)
    written += samples[i] != 12345 ? 1 : 0;
  // Half is enough, since a concealed sample could happen to equal the marker: 160 of the 320 must
  // have changed.
  EXPECT_GT(written, size / 2);
}

// Out-of-range values move to the nearest limit: quality to 0 through 10, complexity to 1 through
// 8. Fractions such as 7.5 are kept, and the setters work before init.
TEST(SpeexTest, SettersHoldQualityAndComplexityToTheirRanges)
{
  struct Case
  {
    float quality;
    float expectedQuality;
    int complexity;
    int expectedComplexity;
  };
  const Case cases[] = {{12.0f, 10.0f, 0, 1}, {-3.0f, 0.0f, 9, 8}, {7.5f, 7.5f, 5, 5}};
  for (const Case &c : cases)
  {
    Speex codec(OvNetAudioIO::SPEEX_NB_FMT);
    codec.setQuality(c.quality);
    codec.setComplexity(c.complexity);
    EXPECT_FLOAT_EQ(codec.getQuality(), c.expectedQuality) << "quality " << c.quality;
    EXPECT_EQ(codec.getComplexity(), c.expectedComplexity) << "complexity " << c.complexity;
  }
}

// The limit must hold in the encoder too, not just in the getter. A quality set before init has to
// be applied by init, and one set later has to reach the running encoder, so both orders are
// tried.
TEST(SpeexTest, QualityTwelveEncodesAsQualityTen)
{
  auto frameBytesAt = [](float quality, bool beforeInit) {
    Speex codec(OvNetAudioIO::SPEEX_WB_FMT);
    // With variable bit rate and voice detection off, the frame size follows the quality and not
    // the sound.
    codec.setVBR(false);
    codec.setVAD(false);
    codec.setDenoise(false);
    if (beforeInit)
      codec.setQuality(quality);
    codec.init();
    if (!beforeInit)
      codec.setQuality(quality);
    return settledFrameBytes(codec);
  };
  for (bool beforeInit : {true, false})
  {
    const int atTen = frameBytesAt(10.0f, beforeInit);
    EXPECT_EQ(frameBytesAt(12.0f, beforeInit), atTen);
    // The quality reaches the encoder: a lower one makes smaller frames.
    EXPECT_LT(frameBytesAt(2.0f, beforeInit), atTen);
  }
}

// Only 1.5 and -2.0 are out of range. The sample of exactly 1.0 is allowed, so two warnings are
// expected and not three.
TEST(SpeexTest, FloatSamplesBeyondFullScaleAreClippedAndLogged)
{
  Speex codec(OvNetAudioIO::SPEEX_NB_FMT);
  ASSERT_TRUE(codec.init());
  std::vector<float> frame(static_cast<size_t>(codec.inputFrameSize()), 0.25f);
  frame[3] = 1.5f;
  frame[4] = -2.0f;
  frame[5] = 1.0f;
  char buf[128];
  LogCapture log;
  EXPECT_GT(codec.encodeFrame(frame.data(), buf, sizeof(buf)), 0);
  EXPECT_TRUE(log.contains("OvNetAudioIO: Speex: encodeFrame: Warning: sample 1.500000 is more than 1.0; clipping."))
      << log.text();
  EXPECT_TRUE(log.contains("OvNetAudioIO: Speex: encodeFrame: Warning: sample -2.000000 is less than -1.0; clipping."));
  EXPECT_EQ(log.count("clipping."), 2u);
}

// Both decoders start fresh and get the same bytes, because a second decode on one of them would
// begin from changed state. Dividing by 32768 maps 16384 to 0.5 and -32768 to -1.0.
TEST(SpeexTest, FloatDecodingScalesTheSixteenBitFrame)
{
  Speex encoder(OvNetAudioIO::SPEEX_NB_FMT);
  Speex shortDecoder(OvNetAudioIO::SPEEX_NB_FMT);
  Speex floatDecoder(OvNetAudioIO::SPEEX_NB_FMT);
  ASSERT_TRUE(encoder.init() && shortDecoder.init() && floatDecoder.init());
  std::vector<short> frame = sineFrame(160, 8000);
  char buf[128];
  const int bytes = encoder.encodeFrame(frame.data(), buf, sizeof(buf));
  std::vector<short> asShort(160);
  std::vector<float> asFloat(160);
  ASSERT_GE(shortDecoder.decodeFrame(buf, bytes, asShort.data()), 0);
  ASSERT_GE(floatDecoder.decodeFrame(buf, bytes, asFloat.data()), 0);
  for (int i = 0; i < 160; ++i)
    EXPECT_FLOAT_EQ(asFloat[i], asShort[i] / 32768.0f) << i;
}

// The library's own code, -2 for a corrupt stream, appears only in the log; callers get -1. The
// bytes are dumped to standard output, apart from the log line, so both are captured.
TEST(SpeexTest, ACorruptFrameFailsWithALogLine)
{
  Speex codec(OvNetAudioIO::SPEEX_WB_FMT);
  ASSERT_TRUE(codec.init());
  // A wideband layer header naming a mode that does not exist.
  char corrupt[] = {'\xff', '\xff', '\xff', '\xff'};
  std::vector<short> samples(320);
  LogCapture log;
  testing::internal::CaptureStdout();
  EXPECT_EQ(codec.decodeFrame(corrupt, sizeof(corrupt), samples.data()), -1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(log.contains("OvNetAudioIO: speex codec: Error decoding frame (-2). 4 bytes: ")) << log.text();
  EXPECT_EQ(printed, "\t0xff 0xff 0xff 0xff ...\n\n");
}

// Encoding after shutdown must fail with a negative result, and a second init must make the same
// object usable again.
TEST(SpeexTest, ShutdownEndsTheCodecAndInitStartsItAgain)
{
  Speex codec(OvNetAudioIO::SPEEX_NB_FMT);
  ASSERT_TRUE(codec.init());
  codec.shutdown();
  EXPECT_FALSE(codec.isInitialized());
  std::vector<short> frame = sineFrame(160, 8000);
  char buf[128];
  EXPECT_LT(codec.encodeFrame(frame.data(), buf, sizeof(buf)), 0);
  ASSERT_TRUE(codec.init());
  EXPECT_GT(codec.encodeFrame(frame.data(), buf, sizeof(buf)), 0);
}
