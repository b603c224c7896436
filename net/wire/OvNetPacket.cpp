#include "OvNetPacket.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

OvNetPacket::OvNetPacket(std::uint16_t bufferSize)
  : OvBasePacket(bufferSize, HEADER_LENGTH, nullptr, FOOTER_LENGTH),
    myPacketSource(TCP),
    myAddedFooter(false),
    myCommand(0)
{
  writeHeader();
}

OvNetPacket::OvNetPacket(const OvNetPacket &other)
  : OvBasePacket(other),
    myPacketSource(other.myPacketSource),
    myAddedFooter(other.myAddedFooter),
    myDebugText(other.myDebugText),
    myCommand(other.myCommand)
{
}

OvNetPacket &OvNetPacket::operator=(const OvNetPacket &other)
{
  if (this == &other)
    return *this;
  OvBasePacket::operator=(other);
  myPacketSource = other.myPacketSource;
  myAddedFooter = other.myAddedFooter;
  myDebugText = other.myDebugText;
  myCommand = other.myCommand;
  return *this;
}

OvNetPacket::~OvNetPacket() {}

void OvNetPacket::empty()
{
  myCommand = 0;
  myLength = myHeaderLength;
  myAddedFooter = false;
  resetValid();
}

namespace
{
/// The six header bytes: the two sync bytes, the length (which counts the
/// checksum) and the command, both least significant byte first.
inline void storeHeader(unsigned char *buf, std::uint16_t wireLength, std::uint16_t command)
{
  buf[0] = 0x0F;
  buf[1] = 0x0C;
  buf[2] = static_cast<unsigned char>(wireLength & 0xff);
  buf[3] = static_cast<unsigned char>(wireLength >> 8);
  buf[4] = static_cast<unsigned char>(command & 0xff);
  buf[5] = static_cast<unsigned char>(command >> 8);
}
} // namespace

void OvNetPacket::writeHeader()
{
  const std::uint16_t length = myLength;
  // The length field counts the checksum, which is either still to come or
  // already at the end (and about to be replaced).
  if (myBuf != nullptr && myMaxLength >= HEADER_LENGTH)
  {
    // Stored directly: the same bytes the writers below would store.
    const std::uint16_t wireLength =
        myAddedFooter ? length : static_cast<std::uint16_t>(length + FOOTER_LENGTH);
    unsigned char *buf = reinterpret_cast<unsigned char *>(myBuf);
    storeHeader(buf, wireLength, myCommand);
    myLength = myAddedFooter ? static_cast<std::uint16_t>(length - FOOTER_LENGTH) : length;
    return;
  }
  myLength = 0;
  uByteToBuf(0x0F);
  uByteToBuf(0x0C);
  // The length field counts the checksum, which is either still to come or
  // already at the end (and about to be replaced).
  if (!myAddedFooter)
    uByte2ToBuf(static_cast<std::uint16_t>(length + FOOTER_LENGTH));
  else
    uByte2ToBuf(length);
  uByte2ToBuf(myCommand);
  if (!myAddedFooter)
    myLength = length;
  else
    myLength = static_cast<std::uint16_t>(length - FOOTER_LENGTH);
}

void OvNetPacket::finalizePacket()
{
  if (myBuf != nullptr && myMaxLength >= HEADER_LENGTH)
  {
    // What writeHeader, calcCheckSum and the footer below do, in one go:
    // this is the step every packet sent takes.
    const std::uint16_t length =
        myAddedFooter ? static_cast<std::uint16_t>(myLength - FOOTER_LENGTH) : myLength;
    const std::uint16_t wireLength = static_cast<std::uint16_t>(length + FOOTER_LENGTH);
    unsigned char *buf = reinterpret_cast<unsigned char *>(myBuf);
    storeHeader(buf, wireLength, myCommand);
    myLength = length;
    const std::uint16_t checksum = checksumOf(buf, length);
    if (static_cast<int>(length) + FOOTER_LENGTH > myMaxLength)
    {
      // As hasWriteCapacity refuses: the packet is left invalid.
      myValid = false;
      myAddedFooter = false;
      return;
    }
    buf[length] = static_cast<unsigned char>(checksum >> 8);
    buf[length + 1] = static_cast<unsigned char>(checksum & 0xff);
    myLength = wireLength;
    myAddedFooter = true;
    return;
  }
  writeHeader();
  const std::uint16_t checksum = calcCheckSum();
  // Without room for both checksum bytes the packet stays without one (and
  // invalid), so that a later finalize does not cut two data bytes off.
  if (!hasWriteCapacity(FOOTER_LENGTH))
  {
    myAddedFooter = false;
    return;
  }
  myBuf[myLength] = static_cast<char>((checksum >> 8) & 0xff);
  myBuf[myLength + 1] = static_cast<char>(checksum & 0xff);
  myLength = static_cast<std::uint16_t>(myLength + FOOTER_LENGTH);
  myAddedFooter = true;
}

void OvNetPacket::resetRead()
{
  if (myBuf != nullptr && myMaxLength >= HEADER_LENGTH)
  {
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(myBuf);
    myCommand = static_cast<std::uint16_t>(buf[4] | (buf[5] << 8));
  }
  myReadLength = myHeaderLength;
  resetValid();
}

void OvNetPacket::takeWireBytesOtherwise(const char *bytes, int length)
{
  empty();
  setLength(0);
  dataToBuf(bytes, length);
  resetRead();
}

#if defined(__SSE2__)
namespace
{
/// Sixteen zero bytes, then sixteen 0xff: the 16 bytes from &kKeepLast[k]
/// (k up to 16) keep the last k bytes of 16 and clear the others, and the 8
/// bytes from &kKeepLast[8 + k] (k up to 8) the last k of 8.
alignas(16) const unsigned char kKeepLast[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

/// The sum, modulo 2^32, of the big-endian 16-bit words in the n bytes from
/// p; n is even and at least 8. A word's value is 256 times its high byte
/// plus its low byte, so the sum is 256 times the sum of the high bytes plus
/// the sum of the low ones: the bytes are summed sixteen at a time, all of
/// them and those at even offsets (the high bytes). Where fewer than sixteen
/// are left, the last sixteen of the region are read and the ones already
/// counted cleared; they are an even number, so high bytes stay high.
std::uint32_t wordSum(const unsigned char *p, int n)
{
  const __m128i zero = _mm_setzero_si128();
  const __m128i evenBytes = _mm_set1_epi16(0x00ff);
  const unsigned char *const end = p + n;
  __m128i all = zero;
  __m128i high = zero;
  auto add = [&](__m128i v) {
    all = _mm_add_epi64(all, _mm_sad_epu8(v, zero));
    high = _mm_add_epi64(high, _mm_sad_epu8(_mm_and_si128(v, evenBytes), zero));
  };
  if (n >= 16)
  {
    for (; end - p >= 16; p += 16)
      add(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    const int rest = static_cast<int>(end - p);
    if (rest > 0)
      add(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i *>(kKeepLast + rest))));
  }
  else
  {
    // The first eight bytes, and the last eight without those counted.
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    const __m128i last =
        _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(end - 8)),
                      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kKeepLast + n)));
    add(_mm_unpacklo_epi64(first, last));
  }
  all = _mm_add_epi64(all, _mm_unpackhi_epi64(all, all));
  high = _mm_add_epi64(high, _mm_unpackhi_epi64(high, high));
  const std::uint32_t allSum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(all));
  const std::uint32_t highSum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(high));
  return (highSum << 8) + (allSum - highSum);
}
} // namespace
#endif

std::uint16_t OvNetPacket::checksumOf(const unsigned char *buf, int length)
{
  if (buf == nullptr)
    return 0;
  // The sum of the big-endian 16-bit words from byte 3 on, modulo 2^16, while
  // more than one byte is left before the last two; a last single byte is
  // then xored in. So the sync bytes and the low byte of the length are
  // outside the sum, and with an odd number of data bytes so is the last
  // one. The peer computes it the same way, so this must not be "corrected".
  const int c = length - 2;
  const int words = c > 3 ? (c - 2) / 2 : 0;
  const unsigned char *p = buf + 3;
  int left = 2 * words;
  // Only the low 16 bits count, so the total may wrap.
  std::uint32_t total = 0;
#if defined(__SSE2__)
  // Eight bytes or more are summed by wordSum, the rest word by word.
  if (left >= 8)
  {
    total = wordSum(p, left);
    left = 0;
  }
#endif
  for (; left > 0; left -= 2, p += 2)
    total += static_cast<std::uint32_t>((p[0] << 8) | p[1]);
  std::uint16_t sum = static_cast<std::uint16_t>(total);
  if (c - 2 * words > 0)
    sum = static_cast<std::uint16_t>(sum ^ buf[3 + 2 * words]);
  return sum;
}

std::uint16_t OvNetPacket::calcCheckSum()
{
  return checksumOf(reinterpret_cast<const unsigned char *>(myBuf), myLength);
}

bool OvNetPacket::verifyCheckSum()
{
  const int total = myLength;
  if (total - FOOTER_LENGTH < myHeaderLength || myBuf == nullptr)
    return false;
  return checksumHolds(reinterpret_cast<const unsigned char *>(myBuf), total);
}

void OvNetPacket::duplicatePacket(OvNetPacket *packet)
{
  if (packet == nullptr || packet == this)
    return;
  // The other packet's fields are read directly: this is the copy every
  // queued packet goes through.
  const int wanted = packet->myLength + packet->myFooterLength;
  if (myMaxLength < wanted)
    setMaxLength(static_cast<std::uint16_t>(wanted));
  myLength = packet->myLength;
  myReadLength = packet->myReadLength;
  myHeaderLength = packet->myHeaderLength;
  myFooterLength = packet->myFooterLength;
  myCommand = packet->myCommand;
  myAddedFooter = packet->myAddedFooter;
  // The bytes past the length belong to no packet; copy only what the other
  // buffer really holds.
  int count = wanted;
  if (count > packet->myMaxLength)
    count = packet->myMaxLength;
  if (count > myMaxLength)
    count = myMaxLength;
  if (count > 0 && packet->myBuf != nullptr && myBuf != nullptr)
    std::memcpy(myBuf, packet->myBuf, static_cast<size_t>(count));
  if (!myDebugText.empty() || !packet->myDebugText.empty())
    myDebugText = packet->myDebugText;
}

namespace
{
// Reads the text [text, text + length), which has its terminating zero at
// text[length], as strtod does in the "C" locale: the whole text must be a
// number, else 0. from_chars gives the same correctly rounded value for every
// text it takes whole; what it refuses or stops early on (a leading '+' or
// space, hexadecimal, values out of range) is left to strtod, and so is a nan,
// whose payload in "nan(...)" strtod keeps.
double parseDoubleText(const char *text, std::size_t length)
{
  double val = 0;
  const std::from_chars_result res = std::from_chars(text, text + length, val);
  if (res.ec == std::errc() && res.ptr == text + length && !std::isnan(val))
    return val;
  char *end = nullptr;
  val = std::strtod(text, &end);
  if (end == text || *end != '\0')
    return 0;
  return val;
}

double infinityText(const char *text, std::size_t length, bool &isInf)
{
  isInf = true;
  if (length == 4 && std::memcmp(text, "-INF", 4) == 0)
    return -std::numeric_limits<double>::infinity();
  if (length == 3 && std::memcmp(text, "INF", 3) == 0)
    return std::numeric_limits<double>::infinity();
  isInf = false;
  return 0;
}
} // namespace

void OvNetPacket::doubleToBuf(double val)
{
  // The text "%g" gives (6 significant digits, trailing zeros dropped, the
  // exponent from 1e-5 and 1e6 on), written with its terminating zero.
  char buf[64];
  std::size_t len;
  if (val == -std::numeric_limits<double>::infinity())
  {
    std::memcpy(buf, "-INF", 4);
    len = 4;
  }
  else if (val == std::numeric_limits<double>::infinity())
  {
    std::memcpy(buf, "INF", 3);
    len = 3;
  }
  else
  {
    const std::to_chars_result res =
        std::to_chars(buf, buf + sizeof(buf) - 1, val, std::chars_format::general, 6);
    len = static_cast<std::size_t>(res.ptr - buf);
  }
  buf[len] = '\0';
  if (!hasWriteCapacity(static_cast<int>(len + 1)))
    return;
  std::memcpy(myBuf + myLength, buf, len + 1);
  myLength = static_cast<std::uint16_t>(myLength + len + 1);
}

double OvNetPacket::bufToDouble()
{
  // A number text that fits the 255-character field is read where it lies.
  const int avail = readLimit() - static_cast<int>(myReadLength);
  if (avail > 0)
  {
    const char *text = myBuf + myReadLength;
    const int scan = avail < 256 ? avail : 256;
    const char *zero = static_cast<const char *>(std::memchr(text, '\0', static_cast<std::size_t>(scan)));
    if (zero != nullptr)
    {
      const std::size_t length = static_cast<std::size_t>(zero - text);
      myReadLength = static_cast<std::uint16_t>(myReadLength + length + 1);
      bool isInf = false;
      const double inf = infinityText(text, length, isInf);
      if (isInf)
        return inf;
      return parseDoubleText(text, length);
    }
  }

  // Longer texts or texts without their zero: cut to the field as bufToStr
  // cuts them.
  char buf[256];
  bufToStr(buf, sizeof(buf));
  const std::size_t length = std::strlen(buf);
  bool isInf = false;
  const double inf = infinityText(buf, length, isInf);
  if (isInf)
    return inf;
  return parseDoubleText(buf, length);
}
