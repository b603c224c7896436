#include "OvNetPacket.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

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

void OvNetPacket::writeHeader()
{
  const std::uint16_t length = myLength;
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
  writeHeader();
  const std::uint16_t checksum = calcCheckSum();
  // Without room for both checksum bytes the packet stays without one (and
  // invalid), so that a later finalize does not cut two data bytes off.
  if (!hasWriteCapacity(FOOTER_LENGTH))
  {
    myAddedFooter = false;
    return;
  }
  byteToBuf(static_cast<std::int8_t>((checksum >> 8) & 0xff));
  byteToBuf(static_cast<std::int8_t>(checksum & 0xff));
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

std::uint16_t OvNetPacket::calcCheckSum()
{
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(myBuf);
  std::uint16_t sum = 0;
  int i = 3;
  int c = static_cast<int>(myLength) - 2;
  if (buf == nullptr)
    return 0;
  // The sync bytes and the low byte of the length are outside the sum; with an
  // odd number of data bytes so is the last one. The peer computes it the
  // same way, so this must not be "corrected".
  while (c > 3)
  {
    sum = static_cast<std::uint16_t>(sum + ((buf[i] << 8) | buf[i + 1]));
    c -= 2;
    i += 2;
  }
  if (c > 0)
    sum = static_cast<std::uint16_t>(sum ^ buf[i]);
  return sum;
}

bool OvNetPacket::verifyCheckSum()
{
  const int total = myLength;
  if (total - FOOTER_LENGTH < myHeaderLength || myBuf == nullptr)
    return false;
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(myBuf);
  const std::uint16_t received =
      static_cast<std::uint16_t>((buf[total - 2] << 8) | buf[total - 1]);
  myLength = static_cast<std::uint16_t>(total - FOOTER_LENGTH);
  const std::uint16_t computed = calcCheckSum();
  myLength = static_cast<std::uint16_t>(total);
  return received == computed;
}

void OvNetPacket::duplicatePacket(OvNetPacket *packet)
{
  if (packet == nullptr || packet == this)
    return;
  const int wanted = packet->getLength() + packet->getFooterLength();
  if (myMaxLength < wanted)
    setMaxLength(static_cast<std::uint16_t>(wanted));
  myLength = packet->getLength();
  myReadLength = packet->getReadLength();
  myHeaderLength = packet->getHeaderLength();
  myFooterLength = packet->getFooterLength();
  myCommand = packet->getCommand();
  myAddedFooter = packet->myAddedFooter;
  // The bytes past the length belong to no packet; copy only what the other
  // buffer really holds.
  int count = wanted;
  if (count > packet->getMaxLength())
    count = packet->getMaxLength();
  if (count > myMaxLength)
    count = myMaxLength;
  if (count > 0 && packet->getBuf() != nullptr && myBuf != nullptr)
    std::memcpy(myBuf, packet->getBuf(), static_cast<size_t>(count));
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
