/*
 * Implements a byte buffer with two moving offsets: myLength, which is both the length and the
 * write position, and myReadLength. Writers test hasWriteCapacity(), store at myLength and advance
 * it; the number and raw data readers test hasReadCapacity() and advance myReadLength, while
 * bufToStr() works out its own bounds from the same readLimit(). Running out of room or data
 * clears the shared myValid flag. A written packet is read again after resetRead() and reused for
 * writing after empty(). myOwnsBuffer decides who frees myBuf, so code that replaces the pointer
 * must update both together.
 */
#include "OvBasePacket.h"

#include <algorithm>

#include <cstring>

#include "OvLog.h"

OvBasePacket::OvBasePacket(std::uint16_t bufferSize, std::uint16_t headerLength,
                           char *buf, std::uint16_t footerLength)
    : myHeaderLength(headerLength), myFooterLength(footerLength),
      myMaxLength(bufferSize), myReadLength(headerLength), myOwnsBuffer(false),
      myBuf(buf), myLength(headerLength), myValid(true)
{
  // With a null buf and size 0 there is no storage at all; the capacity is then 0, so a write of
  // one byte or more is refused before myBuf is touched.
  if (buf == nullptr && bufferSize > 0)
  {
    // Not zero-filled: every reader stops at the length (the readers at the
    // length minus the footer), so only bytes that were written are read, and
    // a packet of network size costs an allocation, not 32 KB of stores.
    myBuf = new char[bufferSize];
    myOwnsBuffer = true;
  }
}

OvBasePacket::OvBasePacket(const OvBasePacket &other)
    : myHeaderLength(other.myHeaderLength),
      myFooterLength(other.myFooterLength), myMaxLength(0),
      myReadLength(other.myReadLength), myOwnsBuffer(true), myBuf(nullptr),
      myLength(other.myLength), myValid(other.myValid)
{
  // A source on an external buffer may have been given a length beyond its
  // capacity; the copy holds every byte up to the length either way.
  const std::uint16_t size =
      other.myMaxLength > other.myLength ? other.myMaxLength : other.myLength;
  // For example, a source with capacity 100 and length 120 gives a copy of capacity 120, while one
  // with capacity 100 and length 30 keeps 100.
  myMaxLength = size;
  if (size > 0)
    myBuf = new char[size];
  // Only the bytes up to the length are copied; the rest of the new buffer stays unset, as in a
  // newly built packet.
  if (myLength > 0 && other.myBuf != nullptr)
    std::memcpy(myBuf, other.myBuf, myLength);
}

OvBasePacket &OvBasePacket::operator=(const OvBasePacket &other)
{
  // Without this test, a packet on an external buffer would swap in a new buffer below and then
  // copy that unwritten buffer onto itself.
  if (this == &other)
    return *this;

  const std::uint16_t size =
      other.myMaxLength > other.myLength ? other.myMaxLength : other.myLength;
  // An owned buffer that is already large enough is reused, so that packets
  // copied over and over between threads do not reallocate each time.
  if (!myOwnsBuffer || myMaxLength < size)
  {
    // An external buffer is only let go of here, since its owner frees it.
    if (myOwnsBuffer)
      delete[] myBuf;
    myBuf = size > 0 ? new char[size] : nullptr;
    myOwnsBuffer = true;
  }
  // The recorded capacity may now be smaller than a reused allocation, but never larger. The next
  // assignment compares against this smaller number, so it may reallocate although the old block
  // would have been big enough.
  myMaxLength = size;

  myHeaderLength = other.myHeaderLength;
  myFooterLength = other.myFooterLength;
  myReadLength = other.myReadLength;
  myLength = other.myLength;
  myValid = other.myValid;
  if (myLength > 0 && other.myBuf != nullptr)
    std::memcpy(myBuf, other.myBuf, myLength);
  return *this;
}

OvBasePacket::~OvBasePacket()
{
  if (myOwnsBuffer)
    delete[] myBuf;
}

void OvBasePacket::empty()
{
  // The next write lands right after the header. The read position is not moved, so reading the
  // refilled packet from its start also needs resetRead().
  myLength = myHeaderLength;
  resetValid();
}

void OvBasePacket::finalizePacket() {}

void OvBasePacket::log()
{
  OvLog::log(OvLog::Terse, "Packet: (length = %i)", static_cast<int>(myLength));
  // Starts at offset 0, so header bytes are dumped along with the data.
  for (int i = 0; i < myLength; ++i)
  {
    // Going through unsigned char keeps high bytes positive: 0xFF prints as 255, not -1.
    const unsigned int b = static_cast<unsigned char>(myBuf[i]);
    OvLog::log(OvLog::Terse, "  [%03i] % 5d\t0x%x", i, static_cast<int>(b), b);
  }
  OvLog::log(OvLog::Terse, "\n");
}

void OvBasePacket::printHex()
{
  OvLog::log(OvLog::Terse, "Packet: (length = %i)", static_cast<int>(myLength));
  for (int i = 0; i < myLength; ++i)
    OvLog::log(OvLog::Terse, "  [%i] 0x%x ", i,
               static_cast<unsigned int>(static_cast<unsigned char>(myBuf[i])));
  OvLog::log(OvLog::Terse, "\n");
}

bool OvBasePacket::isValid() { return myValid; }

void OvBasePacket::resetValid() { myValid = true; }

bool OvBasePacket::hasWriteCapacity(int numberOfBytes)
{
  // Tested first because a negative amount would pass the comparison below and then reach a memcpy
  // as a huge unsigned size.
  if (numberOfBytes < 0)
  {
    OvLog::log(OvLog::Normal,
               "OvBasePacket::hasWriteCapacity(%d) cannot write negative amount",
               numberOfBytes);
    return false;
  }
  // The sum is made in a wider type than the 16-bit length: 65530 + 10 is compared as 65540
  // instead of wrapping to 4. Filling the buffer exactly to its capacity is allowed.
  if (static_cast<long>(myLength) + numberOfBytes <= myMaxLength)
    return true;
  // The flag stays false even if a later, smaller write fits, until empty(), resetRead(),
  // resetValid() or an assignment sets it again. That is what lets one test at the end cover a
  // whole record.
  myValid = false;
  return false;
}

bool OvBasePacket::hasReadCapacity(int numberOfBytes)
{
  if (numberOfBytes <= 0)
    return false;
  // With length 20, footer 4 and read position 14, two bytes can be read (16 <= 16) but three
  // cannot. A footer longer than the packet makes the limit negative, and the read is refused.
  if (static_cast<long>(myReadLength) + numberOfBytes <= readLimit())
    return true;
  myValid = false;
  return false;
}

namespace
{
// Stores the low `count` bytes of v at dst, low byte first.
inline void putLittle(char *dst, std::uint32_t v, int count)
{
  // Shifting picks the bytes by value, so host byte order has no influence: 0x1234 with count 2 is
  // stored as 0x34, 0x12.
  for (int i = 0; i < count; ++i)
    dst[i] = static_cast<char>(static_cast<unsigned char>(v >> (8 * i)));
}

inline std::uint32_t getLittle(const char *src, int count)
{
  std::uint32_t v = 0;
  // The unsigned char step matters where char is signed: a byte of 0x80 would otherwise widen to
  // 0xFFFFFF80 and set all the higher bytes of the result.
  for (int i = 0; i < count; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(src[i])) << (8 * i);
  return v;
}
} // namespace

void OvBasePacket::byteToBuf(std::int8_t val)
{
  if (!hasWriteCapacity(1))
    return;
  // Converting to the unsigned type of the same width keeps the bit pattern, so -1 is stored as
  // 0xFF and bufToByte() gets -1 back.
  putLittle(myBuf + myLength, static_cast<std::uint8_t>(val), 1);
  myLength += 1;
}

void OvBasePacket::byte2ToBuf(std::int16_t val)
{
  if (!hasWriteCapacity(2))
    return;
  putLittle(myBuf + myLength, static_cast<std::uint16_t>(val), 2);
  myLength += 2;
}

void OvBasePacket::byte4ToBuf(std::int32_t val)
{
  if (!hasWriteCapacity(4))
    return;
  putLittle(myBuf + myLength, static_cast<std::uint32_t>(val), 4);
  myLength += 4;
}

void OvBasePacket::uByteToBuf(std::uint8_t val)
{
  if (!hasWriteCapacity(1))
    return;
  putLittle(myBuf + myLength, val, 1);
  myLength += 1;
}

void OvBasePacket::uByte2ToBuf(std::uint16_t val)
{
  if (!hasWriteCapacity(2))
    return;
  putLittle(myBuf + myLength, val, 2);
  myLength += 2;
}

void OvBasePacket::uByte4ToBuf(std::uint32_t val)
{
  if (!hasWriteCapacity(4))
    return;
  putLittle(myBuf + myLength, val, 4);
  myLength += 4;
}

void OvBasePacket::strToBuf(const char *str)
{
  if (str == nullptr)
    str = "";
  // The count includes the terminating zero, so a text of 65534 characters is the longest that
  // passes the test below.
  const std::size_t len = std::strlen(str) + 1;
  // A text longer than any packet can only be refused.
  if (len > 65535)
  {
    // The flag is cleared by hand because this path returns before hasWriteCapacity() could do it.
    myValid = false;
    return;
  }
  if (!hasWriteCapacity(static_cast<int>(len)))
    return;
  std::memcpy(myBuf + myLength, str, len);
  myLength += static_cast<std::uint16_t>(len);
}

void OvBasePacket::strNToBuf(const char *str, int length)
{
  // A length of 0 passes the capacity check but returns before the memcpy, so str is not looked at
  // and may then be null.
  if (!hasWriteCapacity(length) || length == 0)
    return;
  std::memcpy(myBuf + myLength, str, static_cast<std::size_t>(length));
  myLength += static_cast<std::uint16_t>(length);
}

void OvBasePacket::strToBufPadded(const char *str, int length)
{
  if (!hasWriteCapacity(length) || length == 0)
    return;
  if (str == nullptr)
    str = "";
  // strnlen: a text longer than the field is only looked at up to its size.
  const std::size_t n = static_cast<std::size_t>(length);
  const std::size_t len = strnlen(str, n);
  std::memcpy(myBuf + myLength, str, len);
  // For a field of 5, "abc" becomes three characters and two zeros, while "abcdef" fills the field
  // with "abcde" and leaves nothing to pad.
  if (len < n)
    std::memset(myBuf + myLength + len, 0, n - len);
  myLength += static_cast<std::uint16_t>(length);
}

void OvBasePacket::dataToBuf(const char *data, int length)
{
  // Null is refused even for a length of 0, and the packet's validity is left as it was.
  if (data == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvBasePacket::dataToBuf(NULL, %d) cannot add from null address",
               length);
    return;
  }
  if (!hasWriteCapacity(length) || length == 0)
    return;
  std::memcpy(myBuf + myLength, data, static_cast<std::size_t>(length));
  myLength += static_cast<std::uint16_t>(length);
}

void OvBasePacket::dataToBuf(const unsigned char *data, int length)
{
  dataToBuf(reinterpret_cast<const char *>(data), length);
}

std::int8_t OvBasePacket::bufToByte()
{
  if (!hasReadCapacity(1))
    return 0;
  const std::uint8_t v = static_cast<std::uint8_t>(getLittle(myBuf + myReadLength, 1));
  myReadLength += 1;
  return static_cast<std::int8_t>(v);
}

std::int16_t OvBasePacket::bufToByte2()
{
  if (!hasReadCapacity(2))
    return 0;
  const std::uint16_t v = static_cast<std::uint16_t>(getLittle(myBuf + myReadLength, 2));
  myReadLength += 2;
  return static_cast<std::int16_t>(v);
}

std::int32_t OvBasePacket::bufToByte4()
{
  if (!hasReadCapacity(4))
    return 0;
  const std::uint32_t v = getLittle(myBuf + myReadLength, 4);
  myReadLength += 4;
  return static_cast<std::int32_t>(v);
}

std::uint8_t OvBasePacket::bufToUByte()
{
  if (!hasReadCapacity(1))
    return 0;
  const std::uint8_t v = static_cast<std::uint8_t>(getLittle(myBuf + myReadLength, 1));
  myReadLength += 1;
  return v;
}

std::uint16_t OvBasePacket::bufToUByte2()
{
  if (!hasReadCapacity(2))
    return 0;
  const std::uint16_t v = static_cast<std::uint16_t>(getLittle(myBuf + myReadLength, 2));
  myReadLength += 2;
  return v;
}

std::uint32_t OvBasePacket::bufToUByte4()
{
  if (!hasReadCapacity(4))
    return 0;
  const std::uint32_t v = getLittle(myBuf + myReadLength, 4);
  myReadLength += 4;
  return v;
}

void OvBasePacket::bufToStr(char *buf, int len)
{
  if (buf == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvBasePacket::bufToStr(NULL, %d) cannot write to null address",
               len);
    return;
  }

  buf[0] = '\0';
  if (len < 1)
    return;
  // Becomes negative when the read position was set beyond the limit; that is handled like having
  // no data left.
  const int avail = readLimit() - static_cast<int>(myReadLength);
  if (avail <= 0)
  {
    // Nothing left to read: the packet is marked invalid as any read past the
    // data marks it.
    hasReadCapacity(1);
    buf[len - 1] = '\0';
    return;
  }

  const char *src = myBuf + myReadLength;
  // Only the bytes that can still land in buf are searched for the zero.
  const int room = len - 1;
  // With a buf of 8 and "ab" plus its zero left in the packet, room is 7, avail is 3 and scan is
  // 3. The zero is found at 2, so two characters are copied and the read position moves by 3.
  const int scan = avail < room ? avail : room;
  const char *zero = static_cast<const char *>(std::memchr(src, '\0', static_cast<std::size_t>(scan)));
  if (zero != nullptr || (scan == avail && scan < room))
  {
    // The whole string fits (zero found), or the data ends before a zero and
    // before buf is full: what there is is copied; a missing zero leaves the
    // packet invalid as running out of data does.
    const int n = zero != nullptr ? static_cast<int>(zero - src) : scan;
    std::memcpy(buf, src, static_cast<std::size_t>(n));
    buf[n] = '\0';
    myReadLength = static_cast<std::uint16_t>(myReadLength + n);
    if (zero != nullptr)
      ++myReadLength;
    else
      myValid = false;
  }
  else if (scan == room && avail > room && src[room] == '\0')
  {
    // Exactly len - 1 characters followed by the zero.
    std::memcpy(buf, src, static_cast<std::size_t>(room));
    buf[room] = '\0';
    // The extra 1 steps over the zero, which was checked but not copied. "abc" read into a buf of
    // 4 takes this branch and moves the position by 4.
    myReadLength = static_cast<std::uint16_t>(myReadLength + room + 1);
  }
  else
  {
    // buf is full before the string ends, or exactly where the data ends
    // with no zero.
    std::memcpy(buf, src, static_cast<std::size_t>(room));
    buf[room] = '\0';
    myReadLength = static_cast<std::uint16_t>(myReadLength + room);
    OvLog::log(OvLog::Normal,
               "OvBasePacket::bufToStr(buf, %d) output buf is not large "
               "enough for packet string %s",
               len, buf);
    // Skip the rest of the string so the next field reads from after it; with
    // no more data, the old reader found nothing more either.
    const int rest = readLimit() - static_cast<int>(myReadLength);
    // For "abcdef" and a buf of 4, "abc" has been copied and the position stands at 'd'. The
    // search finds the zero after 'f', so the position ends 7 bytes after the start of the string.
    const char *end = rest > 0 ? static_cast<const char *>(std::memchr(
                                     myBuf + myReadLength, '\0', static_cast<std::size_t>(rest)))
                               : nullptr;
    if (end != nullptr)
      myReadLength = static_cast<std::uint16_t>(end - myBuf + 1);
    else
    {
      myReadLength = static_cast<std::uint16_t>(readLimit());
      myValid = false;
    }
  }
  // The branches above have already ended the string; bytes between that zero and this last one
  // keep whatever the caller had there.
  buf[len - 1] = '\0';
}

void OvBasePacket::bufToData(char *data, int length)
{
  if (data == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvBasePacket::bufToData(NULL, %d) cannot write to null address",
               length);
    return;
  }
  // A length of 0 is refused as well, which leaves data, read position and validity untouched.
  if (!hasReadCapacity(length))
    return;
  std::memcpy(data, myBuf + myReadLength, static_cast<std::size_t>(length));
  myReadLength += static_cast<std::uint16_t>(length);
}

void OvBasePacket::bufToData(unsigned char *data, int length)
{
  bufToData(reinterpret_cast<char *>(data), length);
}

void OvBasePacket::resetRead()
{
  // The length is kept, so the same bytes can be read again from the first field.
  myReadLength = myHeaderLength;
  resetValid();
}

std::uint16_t OvBasePacket::getLength() const { return myLength; }

std::uint16_t OvBasePacket::getDataLength() const
{
  return static_cast<std::uint16_t>(myLength - myHeaderLength - myFooterLength);
}

std::uint16_t OvBasePacket::getReadLength() const { return myReadLength; }

std::uint16_t OvBasePacket::getDataReadLength() const
{
  return static_cast<std::uint16_t>(myReadLength - myHeaderLength);
}

int OvBasePacket::getDataLeftLength() const
{
  // With length 20, header 4, footer 2 and read position 10 this is 14 - 6 = 8. The subtraction is
  // done in int, so a read position past the data gives a negative number that becomes 0 instead
  // of wrapping.
  return std::max(0, static_cast<int>(getDataLength()) - static_cast<int>(getDataReadLength()));
}

int OvBasePacket::boundedCount(int count, int minRecordBytes) const
{
  // With 8 bytes left and records of at least 3 bytes, a count of 1000 becomes 2. minRecordBytes
  // must not be 0, as it is the divisor.
  return std::max(0, std::min(count, getDataLeftLength() / minRecordBytes));
}

std::uint16_t OvBasePacket::getHeaderLength() const { return myHeaderLength; }

std::uint16_t OvBasePacket::getFooterLength() const { return myFooterLength; }

std::uint16_t OvBasePacket::getMaxLength() const { return myMaxLength; }

const char *OvBasePacket::getBuf() const { return myBuf; }

// Points at the header, not at the first data byte. The pointer goes stale once setBuf(),
// setMaxLength() or an assignment replaces an owned buffer.
char *OvBasePacket::getBuf() { return myBuf; }

void OvBasePacket::setBuf(char *buf, std::uint16_t bufferSize)
{
  // buf must not be the owned buffer itself, because that is freed before the new pointer is
  // stored.
  if (myOwnsBuffer)
    delete[] myBuf;
  myOwnsBuffer = false;
  myBuf = buf;
  myMaxLength = bufferSize;
}

void OvBasePacket::setMaxLength(std::uint16_t maxLength)
{
  if (myMaxLength >= maxLength)
    return;
  if (myOwnsBuffer)
    delete[] myBuf;
  // The new bytes are unset while the length stays, so the contents must be written again before
  // they are read; duplicatePacket() does this right after growing.
  myBuf = new char[maxLength];
  myOwnsBuffer = true;
  myMaxLength = maxLength;
}

bool OvBasePacket::setLength(std::uint16_t length)
{
  // Readers, dumps and copies rely on myLength to stay inside the buffer, so an owned one is never
  // given a length it cannot hold. A refusal leaves the old length in place.
  if (myOwnsBuffer && length > myMaxLength)
    return false;
  myLength = length;
  return true;
}

void OvBasePacket::setReadLength(std::uint16_t readLength)
{
  // A position past the limit is caught by the next read, which fails its capacity check.
  myReadLength = readLength;
}

bool OvBasePacket::setHeaderLength(std::uint16_t length)
{
  if (myOwnsBuffer && length > myMaxLength)
    return false;
  // Neither position moves now; empty() and resetRead() use the new header length the next time
  // they run.
  myHeaderLength = length;
  return true;
}

void OvBasePacket::duplicatePacket(OvBasePacket *packet)
{
  if (packet == nullptr || packet == this)
    return;
  myLength = packet->getLength();
  myReadLength = packet->getReadLength();
  // Growing has to come before the memcpy, as it discards the old bytes. The validity flag is not
  // taken over from the other packet.
  if (myLength > myMaxLength)
    setMaxLength(myLength);
  if (myLength > 0 && packet->getBuf() != nullptr)
    std::memcpy(myBuf, packet->getBuf(), myLength);
}
