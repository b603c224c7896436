#ifndef OVNETPACKET_H
#define OVNETPACKET_H

#include <cstdint>
#include <cstring>
#include <string>

#include "OvBasePacket.h"

/// The unit that client and server exchange over TCP and UDP.
///
/// On the wire a packet is: the sync bytes 0x0F 0x0C, the length of the whole
/// packet (unsigned 16-bit, low byte first), the command (unsigned 16-bit, low
/// byte first), the command's data, and a 16-bit checksum (high byte first).
/// A packet of n data bytes is n + 8 bytes long.
///
/// The header is written at construction, so a fresh packet can be filled
/// with data at once; finalizePacket rewrites the header and appends the
/// checksum, and may be called again after more data was added.
class OvNetPacket : public OvBasePacket
{
public:
  enum
  {
    HEADER_LENGTH = 6,
    FOOTER_LENGTH = 2,
    /// Largest packet that is sent or accepted, header and checksum included.
    MAX_LENGTH = 32000,
    /// Buffer size the network code gives every packet it builds or receives.
    MAX_BUFFER_SIZE = 32005
  };

  enum Source
  {
    TCP = 0,
    UDP = 1
  };

  explicit OvNetPacket(std::uint16_t bufferSize = MAX_BUFFER_SIZE);
  OvNetPacket(const OvNetPacket &other);
  OvNetPacket &operator=(const OvNetPacket &other);
  ~OvNetPacket() override;

  /// Command 0, no data, no checksum, valid. The header bytes are rewritten
  /// by the next finalizePacket.
  void empty() override;
  /// Writes the header and appends the checksum; calling it again recomputes
  /// both without growing the packet.
  void finalizePacket() final;
  /// Reads the command from the header and puts the read position at the
  /// first data byte.
  void resetRead() override;
  /// Takes length bytes of a packet as they came off the wire, checksum
  /// included, and leaves the packet as empty, setLength(0), dataToBuf and
  /// resetRead in turn would: the command from the header, the read
  /// position at the first data byte, valid, no footer added.
  void takeWireBytes(const char *bytes, int length)
  {
    // Inline: the receiver takes every packet this way.
    if (myBuf == nullptr || length < HEADER_LENGTH || length > myMaxLength)
    {
      takeWireBytesOtherwise(bytes, length);
      return;
    }
    copyBytes(myBuf, bytes, static_cast<std::size_t>(length));
    myLength = static_cast<std::uint16_t>(length);
    myAddedFooter = false;
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(myBuf);
    myCommand = static_cast<std::uint16_t>(buf[4] | (buf[5] << 8));
    myReadLength = myHeaderLength;
    myValid = true;
  }

  /// memcpy for the bytes of packets, which the send and receive paths copy
  /// for every packet: 8 to 32 bytes, the usual small packet, are copied
  /// inline as two overlapping runs of 8 or 16 bytes rather than through a
  /// call. The two regions must not overlap.
  static void copyBytes(void *to, const void *from, std::size_t count)
  {
    unsigned char *out = static_cast<unsigned char *>(to);
    const unsigned char *in = static_cast<const unsigned char *>(from);
    if (count >= 8 && count <= 16)
    {
      std::uint64_t head;
      std::uint64_t tail;
      std::memcpy(&head, in, 8);
      std::memcpy(&tail, in + count - 8, 8);
      std::memcpy(out, &head, 8);
      std::memcpy(out + count - 8, &tail, 8);
      return;
    }
    if (count > 16 && count <= 32)
    {
      unsigned char head[16];
      unsigned char tail[16];
      std::memcpy(head, in, 16);
      std::memcpy(tail, in + count - 16, 16);
      std::memcpy(out, head, 16);
      std::memcpy(out + count - 16, tail, 16);
      return;
    }
    std::memcpy(to, from, count);
  }

  /// Appends a double as text ("%g", or "INF" / "-INF").
  virtual void doubleToBuf(double val);
  /// Reads a double written by doubleToBuf; 0 for text that is no number.
  virtual double bufToDouble();
  /// An exact copy of another network packet, debug text included.
  virtual void duplicatePacket(OvNetPacket *packet);
  using OvBasePacket::duplicatePacket;

  /// Whether the last two bytes hold the checksum of the rest.
  bool verifyCheckSum();
  /// Checksum of the packet as it stands now.
  std::uint16_t calcCheckSum();
  /// The checksum of the first length bytes of a packet on the wire (header
  /// and data, no checksum), as calcCheckSum gives it.
  static std::uint16_t checksumOf(const unsigned char *buf, int length);
  /// Whether the last two of length bytes hold the checksum of the rest;
  /// length is at least HEADER_LENGTH + FOOTER_LENGTH.
  static bool checksumHolds(const unsigned char *buf, int length)
  {
    const int received = (buf[length - 2] << 8) | buf[length - 1];
    return received == checksumOf(buf, length - FOOTER_LENGTH);
  }

  // The base's accessors, final here so that calls on a network packet are
  // direct: the send and receive paths ask for them on every packet.
  std::uint16_t getLength() const final { return myLength; }
  std::uint16_t getHeaderLength() const final { return myHeaderLength; }
  const char *getBuf() const final { return myBuf; }
  char *getBuf() final { return myBuf; }

  void setCommand(std::uint16_t command) { myCommand = command; }
  std::uint16_t getCommand() const { return myCommand; }

  /// 0 when the packet arrived over TCP, 1 over UDP.
  void setPacketSource(int source) { myPacketSource = source; }
  int getPacketSource() const { return myPacketSource; }

  bool getAddedFooter() const { return myAddedFooter; }

  void setDebugText(const char *text)
  {
    if (text != nullptr && text[0] != '\0')
      myDebugText = text;
    else
      myDebugText.clear();
  }
  const char *getDebugText() const { return myDebugText.c_str(); }

protected:
  /// takeWireBytes without a buffer that takes the bytes whole.
  void takeWireBytesOtherwise(const char *bytes, int length);
  /// Writes sync bytes, length and command at the front, keeping the length.
  void writeHeader();

  int myPacketSource;
  bool myAddedFooter;
  std::string myDebugText;
  std::uint16_t myCommand;
};

#endif // OVNETPACKET_H
