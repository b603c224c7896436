/*
 * Checks MD5 digests at two levels: the raw md5_init, md5_append and md5_finish calls, and the
 * OvMD5Calculator class, which takes text, can pass it on to a second functor, and digests files.
 * Most comparisons go through hexOf, so they rely on toDisplay as well. File tests write into a
 * temporary folder owned by the fixture and read the log through its capture member. Expected file
 * digests come from coreHex over the same bytes, or from lineReaderHex where zero bytes make those
 * two differ.
 */
#include "OvMD5Calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "md5.h"

namespace
{

struct Vector
{
  const char *text;
  const char *hex;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// The digest must have DIGEST_LENGTH readable bytes. toDisplay zeroes the buffer past the digits,
// which terminates the text for the conversion to std::string.
std::string hexOf(const unsigned char *digest)
{
  char text[OvMD5Calculator::DISPLAY_LENGTH];
  OvMD5Calculator::toDisplay(digest, OvMD5Calculator::DIGEST_LENGTH, text, sizeof(text));
  return text;
}

// Digests exactly size bytes, zero bytes included, in a single append. This differs from the
// calculator's text calls, which stop at the terminator.
std::string coreHex(const void *data, int size)
{
  md5_state_t state;
  md5_init(&state);
  md5_append(&state, static_cast<const md5_byte_t *>(data), size);
  md5_byte_t digest[16];
  md5_finish(&state, digest);
  return hexOf(digest);
}

class OvMD5CalculatorTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The files go first because rmdir removes only an empty folder. A new file that bypasses
    // writeFile would therefore leave the folder behind.
    for (const std::string &f : myFiles)
      unlink(f.c_str());
    if (!myDir.empty())
      rmdir(myDir.c_str());
  }

  // The folder is made on the first call, so tests without files never touch the disk and leave
  // myDir empty. Binary mode and the explicit size keep "\r\n" and zero bytes as given.
  std::string writeFile(const char *name, const std::string &contents)
  {
    if (myDir.empty())
    {
      // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
      // pointer to a literal.
      char tmpl[] = "/tmp/ovmd5test.XXXXXX";
      const char *dir = mkdtemp(tmpl);
      EXPECT_NE(dir, nullptr);
      myDir = dir != nullptr ? dir : "/tmp";
    }
    const std::string path = myDir + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr)
    {
      std::fwrite(contents.data(), 1, contents.size(), f);
      std::fclose(f);
    }
    // Recorded even if the open failed; unlink then merely returns an error, which TearDown
    // ignores.
    myFiles.push_back(path);
    return path;
  }

  LogCapture myLog;
  std::string myDir;
  std::vector<std::string> myFiles;
};

// Keeps every text it is handed, in order.
class MD5CalculatorRecorder
{
public:
  // The functor is bound to this object, so the recorder has to outlive its use by a calculator.
  // The tests declare it before the calculator, which makes it the later one to be destroyed.
  MD5CalculatorRecorder() : myFunctor(this, &MD5CalculatorRecorder::take) {}
  // Copies the text, so the caller may reuse its buffer after the call. A null pointer must not
  // get here, since std::string cannot be built from one.
  void take(const char *text) { myTexts.push_back(text); }
  OvFunctor1C<MD5CalculatorRecorder, const char *> myFunctor;
  std::vector<std::string> myTexts;
};

TEST(Md5Core, RfcVectors)
{
  for (const Vector &v : kRfcVectors)
  {
    SCOPED_TRACE(v.text);
    EXPECT_EQ(coreHex(v.text, static_cast<int>(std::strlen(v.text))), v.hex);
  }
}

// 1,000,000 bytes are exactly 15,625 blocks of 64, so the padding fills a further block of its
// own.
TEST(Md5Core, MillionAs)
{
  const std::string text(1000000, 'a');
  EXPECT_EQ(coreHex(text.data(), static_cast<int>(text.size())),
            "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5Core, ChunksAndAlignmentDoNotChangeTheDigest)
{
  // Lengths around the 55/56/64-byte padding edges and several blocks.
  std::vector<unsigned char> message(300);
  // The factor 7 is odd, so the byte values repeat only after 256 positions. Neighbouring 64-byte
  // blocks differ, and swapping or repeating one would show in the digest.
  for (size_t i = 0; i < message.size(); ++i)
    message[i] = static_cast<unsigned char>(i * 7 + 3);

  // Padding needs at least 9 bytes, one marker and an 8-byte bit count. So 55 is the longest
  // message that fits one block and 119 the longest that fits two; 56 and 120 each spill into
  // another block.
  for (int length : {55, 56, 57, 63, 64, 65, 119, 120, 128, 300})
  {
    const std::string whole = coreHex(message.data(), length);
    // Chunk sizes run past 64 to cover appends that are smaller than, equal to and larger than a
    // block.
    for (int chunk = 1; chunk <= 70; ++chunk)
    {
      md5_state_t state;
      md5_init(&state);
      // The last append takes what is left: length 55 with chunk 10 gives five appends of 10 bytes
      // and one of 5.
      for (int at = 0; at < length; at += chunk)
        md5_append(&state, message.data() + at, std::min(chunk, length - at));
      md5_byte_t digest[16];
      md5_finish(&state, digest);
      ASSERT_EQ(hexOf(digest), whole) << "length " << length << " chunk " << chunk;
    }

    // The same bytes at an odd address.
    std::vector<unsigned char> shifted(message.begin(), message.begin() + length);
    // The filler byte moves the message up by one, so data() + 1 is misaligned for word reads. The
    // filler itself is not digested.
    shifted.insert(shifted.begin(), 0xEE);
    EXPECT_EQ(coreHex(shifted.data() + 1, length), whole) << "length " << length;
  }
}

TEST(Md5Core, NonPositiveCountAddsNothing)
{
  md5_state_t state;
  md5_init(&state);
  md5_append(&state, reinterpret_cast<const md5_byte_t *>("abc"), 0);
  md5_append(&state, reinterpret_cast<const md5_byte_t *>("abc"), -3);
  // The count is kept in bits, low word first. Both words must still be zero here, and the digest
  // below must be that of "abc" alone.
  EXPECT_EQ(state.count[0], 0u);
  EXPECT_EQ(state.count[1], 0u);
  md5_append(&state, reinterpret_cast<const md5_byte_t *>("abc"), 3);
  md5_byte_t digest[16];
  md5_finish(&state, digest);
  EXPECT_EQ(hexOf(digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Core, BitCountCarriesIntoHighWord)
{
  md5_state_t state;
  md5_init(&state);
  // As if 2^29 - 1 bytes had already been appended.
  state.count[0] = 0xFFFFFFF8u;
  // 2^29 - 1 bytes are 2^32 - 8 bits, which is 0xFFFFFFF8. Two more bytes add 16 bits, giving 2^32
  // + 8: low word 8, high word 1. Only the counters are checked, because the rest of the state
  // does not belong to such a message.
  md5_append(&state, reinterpret_cast<const md5_byte_t *>("ab"), 2);
  EXPECT_EQ(state.count[0], 8u);
  EXPECT_EQ(state.count[1], 1u);
}

TEST_F(OvMD5CalculatorTest, RfcVectorsWholeAndOneCharacterAtATime)
{
  OvMD5Calculator calculator;
  for (const Vector &v : kRfcVectors)
  {
    SCOPED_TRACE(v.text);
    // Needed on each pass because getDigest closes the message, and later text would not count.
    calculator.reset();
    calculator.append(v.text);
    EXPECT_EQ(hexOf(calculator.getDigest()), v.hex);

    calculator.reset();
    for (const char *p = v.text; *p != '\0'; ++p)
    {
      // The functor takes zero-terminated text, so each character is wrapped in a string of its
      // own. For the empty vector the loop does not run, and reset alone must give the empty
      // digest.
      const char one[2] = {*p, '\0'};
      calculator.getFunctor()->invoke(one);
    }
    EXPECT_EQ(hexOf(calculator.getDigest()), v.hex);
  }
}

TEST_F(OvMD5CalculatorTest, FreshCalculatorDigestsTheEmptyMessage)
{
  OvMD5Calculator calculator;
  EXPECT_EQ(hexOf(calculator.getDigest()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(OvMD5CalculatorTest, TextsAreConcatenated)
{
  OvMD5Calculator split;
  split.append("ab");
  split.append("");
  split.append("c");
  OvMD5Calculator whole;
  whole.append("abc");
  EXPECT_EQ(0, std::memcmp(split.getDigest(), whole.getDigest(), 16));
}

// The first getDigest finishes the message. Text appended afterwards leaves the digest as it was,
// and reset starts a new message.
TEST_F(OvMD5CalculatorTest, DigestIsFixedUntilReset)
{
  OvMD5Calculator calculator;
  calculator.append("abc");
  // Kept as a hex copy, so the later comparison does not depend on what the returned pointer
  // refers to by then.
  const std::string first = hexOf(calculator.getDigest());
  calculator.append("more text");
  EXPECT_EQ(hexOf(calculator.getDigest()), first);
  EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");

  calculator.reset();
  calculator.append("a");
  EXPECT_EQ(hexOf(calculator.getDigest()), "0cc175b9c0f1b6a831c399e269772661");
}

// A null text is neither digested nor forwarded, whether it comes through append or through the
// functor. The digest is that of "abc" and the recorder sees only "ab" and "c".
TEST_F(OvMD5CalculatorTest, NullTextIsLoggedAndIgnored)
{
  MD5CalculatorRecorder recorder;
  OvMD5Calculator calculator(&recorder.myFunctor);
  calculator.append("ab");
  calculator.append(nullptr);
  calculator.getFunctor()->invoke(nullptr);
  calculator.append("c");
  EXPECT_EQ(hexOf(calculator.getDigest()), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(recorder.myTexts, (std::vector<std::string>{"ab", "c"}));
  std::vector<std::string> lines = myLog.lines();
  // One line for each of the two null calls.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "OvMD5Calculator::append cannot append null string");

  // The line is a Terse one: it shows at the lowest level.
  myLog.clear();
  myLog.setLevel(OvLog::Terse);
  calculator.append(nullptr);
  EXPECT_EQ(myLog.lines().size(), 1u);
}

// Forwarding covers just the time the second functor is set: earlier text is not replayed, and
// setting null stops it while digesting goes on. An empty text is forwarded too, although it adds
// nothing to the digest.
TEST_F(OvMD5CalculatorTest, SecondFunctorReceivesEveryTextInOrder)
{
  MD5CalculatorRecorder recorder;
  OvMD5Calculator calculator;
  EXPECT_EQ(calculator.getSecondFunctor(), nullptr);
  calculator.append("before ");

  calculator.setSecondFunctor(&recorder.myFunctor);
  EXPECT_EQ(calculator.getSecondFunctor(), &recorder.myFunctor);
  OvFunctor1<const char *> *sink = calculator.getFunctor();
  sink->invoke("line one\n");
  sink->invoke("");
  sink->invoke("line two\n");

  calculator.setSecondFunctor(nullptr);
  calculator.append("after");
  EXPECT_EQ(recorder.myTexts, (std::vector<std::string>{"line one\n", "", "line two\n"}));

  OvMD5Calculator whole;
  whole.append("before line one\nline two\nafter");
  EXPECT_EQ(hexOf(calculator.getDigest()), hexOf(whole.getDigest()));
}

TEST_F(OvMD5CalculatorTest, ToDisplay)
{
  const unsigned char digest[16] = {0x00, 0x01, 0xab, 0xff, 0x10, 0x9c, 0x7e, 0x80,
                                    0x0f, 0xf0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
  struct Case
  {
    size_t bytes;
    size_t bufferSize;
    const char *text;
  };
  // Each byte takes two digits and one place is kept for the terminator, so at most (bufferSize -
  // 1) / 2 bytes are shown. Size 10 gives 4 bytes, 11 gives 5 and 3 gives 1; a digit pair is never
  // split.
  const Case cases[] = {
      {16, 33, "0001abff109c7e800ff0123456789abc"},
      {16, 10, "0001abff"},
      {16, 11, "0001abff10"},
      {16, 3, "00"},
      {4, 33, "0001abff"},
      {0, 33, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.bufferSize);
    // Larger than the biggest bufferSize of 33, so that text[bufferSize] exists as a guard
    // character.
    char text[40];
    std::memset(text, '#', sizeof(text));
    OvMD5Calculator::toDisplay(digest, c.bytes, text, c.bufferSize);
    EXPECT_STREQ(text, c.text);
    // The whole buffer is zeroed past the text, and nothing beyond it touched.
    for (size_t i = std::strlen(c.text); i < c.bufferSize; ++i)
      EXPECT_EQ(text[i], '\0') << i;
    EXPECT_EQ(text[c.bufferSize], '#');
  }

  char untouched[8] = "xxxxxxx";
  OvMD5Calculator::toDisplay(nullptr, 16, untouched, sizeof(untouched));
  EXPECT_STREQ(untouched, "xxxxxxx");
  // A null buffer has no result to compare; the call only has to return.
  OvMD5Calculator::toDisplay(digest, 16, nullptr, 33);
}

TEST_F(OvMD5CalculatorTest, ChecksumOfFiles)
{
  // A line longer than the 10,000-byte read buffer is read in chunks.
  std::string longLine(25000, 'x');
  // Breaks up the run of equal letters, so chunks read in the wrong order or twice would change
  // the digest.
  for (size_t i = 0; i < longLine.size(); i += 97)
    longLine[i] = static_cast<char>('a' + i % 26);
  const std::string contents = "first line\n\nthird line\r\n" + longLine + "\nno newline at end";

  struct Case
  {
    const char *name;
    std::string contents;
  };
  const Case cases[] = {
      {"empty.txt", ""},
      {"abc.txt", "abc"},
      {"mixed.map", contents},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(c.name, c.contents);
    unsigned char digest[16];
    // Drops the previous file's line, as exactly one line is expected for each checksum.
    myLog.clear();
    ASSERT_TRUE(OvMD5Calculator::calculateChecksum(path.c_str(), digest, sizeof(digest)));
    EXPECT_EQ(hexOf(digest), coreHex(c.contents.data(), static_cast<int>(c.contents.size())));
    std::vector<std::string> lines = myLog.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "OvMD5Calculator::calculateChecksum(" + path + ") took ";
    EXPECT_EQ(lines[0].compare(0, prefix.size(), prefix), 0) << lines[0];
    // The six characters are " msecs". The elapsed time in between varies from run to run and is
    // not checked.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " msecs");
  }
  // The loop compares against coreHex, so this ties coreHex itself to a known digest.
  EXPECT_EQ(coreHex("", 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(OvMD5CalculatorTest, ChecksumBufferLengths)
{
  const std::string path = writeFile("abc.txt", "abc");
  const unsigned char abc[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};

  // Four bytes longer than the length passed, so eight[8] shows whether the copy stopped at 8.
  unsigned char eight[12];
  std::memset(eight, 0xAA, sizeof(eight));
  ASSERT_TRUE(OvMD5Calculator::calculateChecksum(path.c_str(), eight, 8));
  EXPECT_EQ(0, std::memcmp(eight, abc, 8));
  EXPECT_EQ(eight[8], 0xAA);

  // A buffer longer than a digest gets the 16 bytes and then zeros up to its full length.
  unsigned char twenty[20];
  std::memset(twenty, 0xAA, sizeof(twenty));
  ASSERT_TRUE(OvMD5Calculator::calculateChecksum(path.c_str(), twenty, sizeof(twenty)));
  EXPECT_EQ(0, std::memcmp(twenty, abc, 16));
  for (int i = 16; i < 20; ++i)
    EXPECT_EQ(twenty[i], 0) << i;

  // A null digest buffer is not a failure: the result still says whether the file could be read.
  EXPECT_TRUE(OvMD5Calculator::calculateChecksum(path.c_str(), nullptr, 16));
}

TEST_F(OvMD5CalculatorTest, ZeroByteEndsItsChunk)
{
  // Only what precedes the zero of a line is digested.
  const std::string path = writeFile("zero.bin", std::string("ab\0cd\nef", 8));
  unsigned char digest[16];
  ASSERT_TRUE(OvMD5Calculator::calculateChecksum(path.c_str(), digest, sizeof(digest)));
  EXPECT_EQ(hexOf(digest), coreHex("abef", 4));
}

// The digest a file was always given: the chunks of a line reader with a
// 10,000-byte buffer, each digested up to its first zero byte.
std::string lineReaderHex(const std::string &path)
{
  FILE *file = std::fopen(path.c_str(), "rb");
  // An empty string cannot equal a 32-digit digest, so an unreadable file fails the comparison.
  if (file == nullptr)
    return "";
  md5_state_t state;
  md5_init(&state);
  char line[10000];
  // fgets stops after a newline or after 9,999 bytes, and strlen cuts the chunk at its first zero.
  // The bytes after that zero are skipped up to the chunk's end.
  while (std::fgets(line, sizeof(line), file) != nullptr)
    md5_append(&state, reinterpret_cast<const md5_byte_t *>(line), static_cast<int>(std::strlen(line)));
  std::fclose(file);
  unsigned char digest[16];
  md5_finish(&state, digest);
  return hexOf(digest);
}

TEST_F(OvMD5CalculatorTest, LargeBlocksGiveTheLineReaderDigest)
{
  // Files larger than a read block, long lines, and zero bytes placed at the
  // edges of reader chunks and of read blocks.
  std::string text;
  for (int i = 0; text.size() < 700000; ++i)
    text += std::to_string(i * 7919 % 100003) + " " + std::to_string(-i) + "\n";
  // Letters per line run from 9,990 to 10,029. Up to 9,998 the newline still fits the first chunk,
  // at 9,999 it becomes a chunk of its own, and longer lines are split.
  std::string longLines;
  for (int i = 0; i < 40; ++i)
    longLines += std::string(static_cast<size_t>(9990 + i), static_cast<char>('a' + i % 26)) + "\n";
  const size_t block = 256 * 1024;
  struct Case
  {
    const char *name;
    std::string contents;
    std::vector<size_t> zeros;
  };
  // In "zeroLongRun" there are no newlines, so chunk 26 starts at 9999 * 26 = 259974 and runs
  // across the first block edge at 262144. Its zero at offset 3 leaves three bytes to digest, and
  // the skipping has to continue into the next block. In "zeroBeforeNewline" the zeros replace the
  // first line's last letter and its newline, which joins that line to the next.
  const Case cases[] = {
      {"text", text, {}},
      {"longLines", longLines, {}},
      {"oneByte", "x", {}},
      {"onlyZero", std::string(1, 'y'), {0}},
      {"zerosInText", text, {5, 6, 1000, block - 1, block, block + 1, 2 * block + 17}},
      {"zeroAtChunkEdges", longLines, {9998, 9999, 10000, 19998, 20000, 39000, 39990}},
      {"zeroLongRun", std::string(3 * block + 5, 'z'), {9999 * 26 + 3, block - 2, 3 * block}},
      {"zeroBeforeNewline", longLines, {9989, 9990}},
      {"allZero", std::string(block + 3, '\0'), {}},
      {"zeroThenLongLine", std::string(100, 'q') + longLines, {50, 9999 + 51}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string contents = c.contents;
    for (size_t at : c.zeros)
      if (at < contents.size())
        contents[at] = '\0';
    const std::string path = writeFile((std::string(c.name) + ".bin").c_str(), contents);
    unsigned char digest[16];
    ASSERT_TRUE(OvMD5Calculator::calculateChecksum(path.c_str(), digest, sizeof(digest)));
    EXPECT_EQ(hexOf(digest), lineReaderHex(path));
    // Without zero bytes nothing is skipped, so the digest must also equal that of the plain
    // contents.
    if (contents.find('\0') == std::string::npos)
    {
      EXPECT_EQ(hexOf(digest), coreHex(contents.data(), static_cast<int>(contents.size())));
    }
  }
}

TEST_F(OvMD5CalculatorTest, ChecksumRefusals)
{
  // Called for its side effect of creating myDir, which the last two names need.
  writeFile("present.txt", "x");
  // A named string, because the array below keeps only its c_str pointer.
  const std::string missing = myDir + "/missing.txt";
  // A folder opens for reading, but every read of it fails.
  const char *names[] = {nullptr, "", missing.c_str(), myDir.c_str()};
  for (const char *name : names)
  {
    SCOPED_TRACE(name != nullptr ? name : "(null)");
    unsigned char digest[16];
    // The fill value shows that a failed call leaves the caller's buffer alone.
    std::memset(digest, 0x5C, sizeof(digest));
    EXPECT_FALSE(OvMD5Calculator::calculateChecksum(name, digest, sizeof(digest)));
    for (unsigned char b : digest)
      EXPECT_EQ(b, 0x5C);
  }
  // Refusals are reported by the result alone.
  EXPECT_TRUE(myLog.lines().empty());
}

} // namespace
