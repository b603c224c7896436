#ifndef OVMAPID_H
#define OVMAPID_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class OvBasePacket;

/// Identity of one version of a map file: who holds it (source name, empty
/// for a local file), its file name, the MD5 digest of its contents, its size
/// and its modification time (-1: no time stamp, matches any).
class OvMapId
{
public:
  /// Bytes of an MD5 checksum, the only non-zero checksum length a packet
  /// may carry.
  static const unsigned int CHECKSUM_LENGTH = 16;
  /// Size of each name buffer when reading from a packet.
  static const int MAX_NAME_LENGTH = 512;

  OvMapId();
  /// Null names are stored empty; the checksum is copied when
  /// checksumLength is above 0.
  OvMapId(const char *sourceName, const char *fileName,
          const unsigned char *checksum, size_t checksumLength,
          int size, const time_t timestamp);
  /// Copies names, checksum, size and time stamp; the checksum text is
  /// rebuilt on demand.
  OvMapId(const OvMapId &other);
  OvMapId &operator=(const OvMapId &other);
  ~OvMapId();

  const char *getSourceName() const { return mySourceName.c_str(); }
  const char *getFileName() const { return myFileName.c_str(); }
  /// Null when the id has no checksum.
  const unsigned char *getChecksumBytes() const;
  size_t getChecksumByteCount() const { return myChecksum.size(); }
  /// Lower-case hexadecimal form of the checksum, or null without one.
  const char *getChecksumText() const;
  int getFileSize() const { return mySize; }
  const time_t &getTimestamp() const { return myTimestamp; }

  void setSourceName(const char *sourceName);
  void setFileName(const char *fileName);
  /// Replaces the checksum by a copy (none for length 0 or null bytes).
  void setChecksumBytes(const unsigned char *checksum, size_t checksumLength);
  void setFileSize(int size);
  void setTimestamp(const time_t &timestamp);

  /// Both names empty.
  bool isEmpty() const;
  /// Names empty, no checksum, size 0, time stamp 0.
  void reset();

  /// Sizes, checksum lengths and checksums equal, time stamps equal (or one
  /// of them -1), source and file names equal ignoring case.
  bool operator==(const OvMapId &other) const;
  bool operator!=(const OvMapId &other) const { return !(*this == other); }
  /// As operator== without the source names.
  bool matchesFileContents(const OvMapId &other) const;
  /// Source names and file names equal ignoring case; nothing else.
  bool matchesMapName(const OvMapId &other) const;

  /// Fills mapIdOut with the identity of the file fileName (its source name
  /// is kept). A null or empty name gives the empty id and true.
  static bool create(const char *fileName, OvMapId *mapIdOut);

  /// Writes the id's packet form; false for a null packet.
  bool toPacket(OvBasePacket *packetOut) const;
  /// Reads an id's packet form into mapIdOut. False, with mapIdOut left
  /// alone, for null arguments, a checksum length other than 0 and 16 or
  /// beyond the bytes left in the packet, or a packet that ends (or had
  /// already been read past its end) before the id does.
  static bool readFromPacket(OvBasePacket *packetIn, OvMapId *mapIdOut);

  /// One Normal line: prefix, file name, source, checksum, size, time.
  void log(const char *prefix) const;

protected:
  std::string mySourceName;
  std::string myFileName;
  std::vector<unsigned char> myChecksum;
  // Built lazily by getChecksumText(); empty until then.
  mutable std::string myDisplayChecksum;
  int mySize;
  time_t myTimestamp;
};

#endif // OVMAPID_H
