#ifndef OVBASEPACKET_H
#define OVBASEPACKET_H

#include <cstdint>

/// Fixed-capacity byte buffer with typed field writers and readers.
///
/// Every message the system exchanges is built on this class. The buffer has a
/// header area at the front (writing and reading start after it) and a footer
/// area at the end that readers never consume (room for a checksum). Integers
/// are written and read little endian, byte by byte, whatever the host.
///
/// The packet never grows while it is written: a write that does not fit is
/// refused, leaves the packet as it was and marks it invalid; a read past the
/// data returns 0 (or reads nothing), leaves the read position and marks it
/// invalid. So a caller can write or read a whole record and test isValid()
/// once at the end.
///
/// A packet has no lock; one thread owns it at a time.
class OvBasePacket
{
public:
  /// With no external buffer and a non-zero size, allocates and owns a buffer
  /// of bufferSize bytes; otherwise uses buf (which may be null) without
  /// owning it. Read position and length both start at headerLength.
  explicit OvBasePacket(std::uint16_t bufferSize = 0,
                        std::uint16_t headerLength = 0, char *buf = nullptr,
                        std::uint16_t footerLength = 0);
  /// The copy always owns its buffer, which holds at least the source's
  /// capacity, and carries the source's positions, validity and bytes.
  OvBasePacket(const OvBasePacket &other);
  OvBasePacket &operator=(const OvBasePacket &other);
  /// Frees the buffer only when owned.
  virtual ~OvBasePacket();

  /// Length back to the header length and the packet valid again; the bytes
  /// are left as they are.
  virtual void empty();
  /// Nothing here; packets with a header or checksum fill them in.
  virtual void finalizePacket();
  /// Dumps every byte up to the length to the log at level Terse.
  virtual void log();
  /// Dumps every byte up to the length to the log in hexadecimal (Terse).
  virtual void printHex();

  virtual bool isValid();
  virtual void resetValid();

  // Writers: append at the write position and advance it; nothing is written
  // when the capacity check fails.
  virtual void byteToBuf(std::int8_t val);
  virtual void byte2ToBuf(std::int16_t val);
  virtual void byte4ToBuf(std::int32_t val);
  virtual void uByteToBuf(std::uint8_t val);
  virtual void uByte2ToBuf(std::uint16_t val);
  virtual void uByte4ToBuf(std::uint32_t val);
  /// The characters and the terminating zero; a null string writes one zero.
  virtual void strToBuf(const char *str);
  /// Exactly length bytes taken from str, with no terminator added; str must
  /// hold at least length bytes.
  virtual void strNToBuf(const char *str, int length);
  /// Exactly length bytes: str followed by zeros when it is shorter, else its
  /// first length characters with no terminator. A null str counts as empty.
  virtual void strToBufPadded(const char *str, int length);
  virtual void dataToBuf(const char *data, int length);
  virtual void dataToBuf(const unsigned char *data, int length);

  // Readers: read at the read position and advance it; on a failed capacity
  // check they return 0 (or read nothing) and leave the read position.
  virtual std::int8_t bufToByte();
  virtual std::int16_t bufToByte2();
  virtual std::int32_t bufToByte4();
  virtual std::uint8_t bufToUByte();
  virtual std::uint16_t bufToUByte2();
  virtual std::uint32_t bufToUByte4();
  /// Reads a zero-terminated string into buf of len bytes (len at least 1).
  /// buf always ends up zero-terminated. A string longer than buf is cut to
  /// len - 1 characters and the rest of it skipped, so the read position ends
  /// after the string's zero whenever the data holds one.
  virtual void bufToStr(char *buf, int len);
  virtual void bufToData(char *data, int length);
  virtual void bufToData(unsigned char *data, int length);

  /// Read position back to the header length and the packet valid again.
  virtual void resetRead();

  virtual std::uint16_t getLength() const;
  /// Length minus header and footer lengths.
  virtual std::uint16_t getDataLength() const;
  virtual std::uint16_t getReadLength() const;
  /// Read position minus header length.
  virtual std::uint16_t getDataReadLength() const;
  /// Bytes of the data not read yet; never negative.
  int getDataLeftLength() const;
  /// A record count read from the packet, kept to the records of at least
  /// minRecordBytes each that the data not read yet can hold, so that a
  /// corrupt count never drives a reader past the packet; a negative count is
  /// none.
  int boundedCount(int count, int minRecordBytes) const;
  virtual std::uint16_t getHeaderLength() const;
  virtual std::uint16_t getFooterLength() const;
  virtual std::uint16_t getMaxLength() const;
  virtual const char *getBuf() const;
  virtual char *getBuf();

  /// Frees an owned buffer, then uses buf without owning it, with bufferSize
  /// as the capacity. Positions are left as they are.
  virtual void setBuf(char *buf, std::uint16_t bufferSize);
  /// Grows the capacity to at least maxLength with a fresh owned buffer; the
  /// old bytes are not carried over. A large enough buffer is kept.
  virtual void setMaxLength(std::uint16_t maxLength);
  /// Refused (false) when the buffer is owned and length exceeds the
  /// capacity. On an external buffer any value is taken: its owner answers
  /// for it.
  virtual bool setLength(std::uint16_t length);
  /// Sets the read position without any check.
  virtual void setReadLength(std::uint16_t readLength);
  /// Same rule as setLength.
  virtual bool setHeaderLength(std::uint16_t length);
  /// Takes the other packet's length, read position and bytes up to its
  /// length, growing the buffer when needed. Header and footer lengths stay.
  virtual void duplicatePacket(OvBasePacket *packet);

  /// Whether numberOfBytes more bytes fit; a refusal for lack of room marks
  /// the packet invalid, a negative amount is logged and refused.
  bool hasWriteCapacity(int numberOfBytes);
  /// Whether numberOfBytes more bytes can be read before the footer; a
  /// refusal for lack of data marks the packet invalid, a count of 0 or less
  /// is refused without touching the validity.
  bool hasReadCapacity(int numberOfBytes);

protected:
  /// Offset the readers never pass: the length minus the footer length.
  int readLimit() const { return static_cast<int>(myLength) - myFooterLength; }

  std::uint16_t myHeaderLength;
  std::uint16_t myFooterLength;
  std::uint16_t myMaxLength;
  std::uint16_t myReadLength;
  bool myOwnsBuffer;
  char *myBuf;
  std::uint16_t myLength;
  bool myValid;
};

#endif // OVBASEPACKET_H
