/*
 * Holds the identity of a map, compares it, and moves it to and from packets. An id is filled
 * either from a file on disk, which gives everything but the source name, or from a packet, whose
 * fields have to be read in the order they were written. The checksum is kept as bytes and its
 * readable text is built on first request and cached, so whatever changes the bytes must also
 * clear that text. Names are compared ignoring case.
 */
#include "OvMapId.h"

#include <sys/stat.h>

#include <cstring>

#include "OvBasePacket.h"
#include "OvLog.h"
#include "OvMD5Calculator.h"
#include "OvUtil.h"

OvMapId::OvMapId() : mySize(0), myTimestamp(0) {}

OvMapId::OvMapId(const char *sourceName, const char *fileName,
                 const unsigned char *checksum, size_t checksumLength,
                 int size, const time_t timestamp)
    : mySize(size), myTimestamp(timestamp)
{
  setSourceName(sourceName);
  setFileName(fileName);
  setChecksumBytes(checksum, checksumLength);
}

// The cached checksum text is not copied; the new id builds its own when asked.
OvMapId::OvMapId(const OvMapId &other)
    : mySourceName(other.mySourceName), myFileName(other.myFileName),
      myChecksum(other.myChecksum), mySize(other.mySize),
      myTimestamp(other.myTimestamp)
{
}

OvMapId &OvMapId::operator=(const OvMapId &other)
{
  if (this == &other)
    return *this;
  mySourceName = other.mySourceName;
  myFileName = other.myFileName;
  myChecksum = other.myChecksum;
  // This text was made from the old bytes and would be returned for the new ones if it stayed.
  myDisplayChecksum.clear();
  mySize = other.mySize;
  myTimestamp = other.myTimestamp;
  return *this;
}

OvMapId::~OvMapId() {}

// Null means that there is no checksum. The pointer refers to the id's own storage, so it must not
// be kept across a change of the checksum.
const unsigned char *OvMapId::getChecksumBytes() const
{
  return myChecksum.empty() ? nullptr : myChecksum.data();
}

// Although const, this writes the cache on first use, so threads sharing one id need their own
// locking. The returned text lasts only until the checksum changes.
const char *OvMapId::getChecksumText() const
{
  if (myChecksum.empty())
    return nullptr;
  if (myDisplayChecksum.empty())
  {
    char buf[OvMD5Calculator::DISPLAY_LENGTH] = "";
    OvMD5Calculator::toDisplay(myChecksum.data(), myChecksum.size(), buf,
                               sizeof(buf));
    myDisplayChecksum = buf;
  }
  return myDisplayChecksum.c_str();
}

void OvMapId::setSourceName(const char *sourceName)
{
  mySourceName = sourceName != nullptr ? sourceName : "";
}

void OvMapId::setFileName(const char *fileName)
{
  myFileName = fileName != nullptr ? fileName : "";
}

void OvMapId::setChecksumBytes(const unsigned char *checksum,
                               size_t checksumLength)
{
  myDisplayChecksum.clear();
  if (checksum == nullptr || checksumLength == 0)
    myChecksum.clear();
  else
    myChecksum.assign(checksum, checksum + checksumLength);
}

void OvMapId::setFileSize(int size) { mySize = size; }

void OvMapId::setTimestamp(const time_t &timestamp) { myTimestamp = timestamp; }

// Only the names count: an id with a checksum or size but no names is still empty.
bool OvMapId::isEmpty() const
{
  return mySourceName.empty() && myFileName.empty();
}

void OvMapId::reset()
{
  mySourceName.clear();
  myFileName.clear();
  myChecksum.clear();
  myDisplayChecksum.clear();
  mySize = 0;
  myTimestamp = 0;
}

// The source name is left out, so the same file from two sources matches. The time stamp wildcard
// makes the relation non-transitive: stamps 5 and -1 match, -1 and 9 match, but 5 and 9 do not. Do
// not build keys or groupings on it, nor on operator==, which uses it.
bool OvMapId::matchesFileContents(const OvMapId &other) const
{
  if (OvUtil::strcasecmp(myFileName, other.myFileName) != 0)
    return false;
  if (mySize != other.mySize)
    return false;
  // -1 stands for "no time stamp", which matches any.
  if (myTimestamp != other.myTimestamp && myTimestamp != -1 &&
      other.myTimestamp != -1)
    return false;
  // Equal vectors: same length and, when present, the same bytes.
  return myChecksum == other.myChecksum;
}

bool OvMapId::operator==(const OvMapId &other) const
{
  return OvUtil::strcasecmp(mySourceName, other.mySourceName) == 0 &&
         matchesFileContents(other);
}

// Looser than operator==, as it also holds between two revisions of a map whose contents differ.
bool OvMapId::matchesMapName(const OvMapId &other) const
{
  return OvUtil::strcasecmp(mySourceName, other.mySourceName) == 0 &&
         OvUtil::strcasecmp(myFileName, other.myFileName) == 0;
}

// An empty file name is a success that gives an empty id, whereas a file that cannot be examined
// gives false and an empty id. On success the source name is not touched, so one set earlier in
// mapIdOut stays.
bool OvMapId::create(const char *fileName, OvMapId *mapIdOut)
{
  if (mapIdOut == nullptr)
  {
    OvLog::log(OvLog::Normal, "Cannot create null map ID");
    return false;
  }
  if (fileName == nullptr || fileName[0] == '\0')
  {
    OvLog::log(OvLog::Verbose, "Returning null map ID for null file name");
    mapIdOut->reset();
    return true;
  }

  struct stat mapFileStat;
  if (stat(fileName, &mapFileStat) != 0)
  {
    OvLog::log(OvLog::Normal, "Map file %s not not found", fileName);
    mapIdOut->reset();
    return false;
  }

  unsigned char buffer[CHECKSUM_LENGTH];
  if (!OvMD5Calculator::calculateChecksum(fileName, buffer, sizeof(buffer)))
  {
    OvLog::log(OvLog::Normal, "Error calculating checksum for map file %s",
               fileName);
    mapIdOut->reset();
    return false;
  }

  mapIdOut->setFileName(fileName);
  mapIdOut->setChecksumBytes(buffer, CHECKSUM_LENGTH);
  mapIdOut->setFileSize(static_cast<int>(mapFileStat.st_size));
  mapIdOut->setTimestamp(mapFileStat.st_mtime);
  return true;
}

// The layout is two strings, a four-byte checksum length, that many bytes, then size and time
// stamp in four bytes each. Without a checksum the length is 0 and no bytes follow. readFromPacket
// expects exactly this order, so change both together.
bool OvMapId::toPacket(OvBasePacket *packetOut) const
{
  if (packetOut == nullptr)
    return false;
  packetOut->strToBuf(mySourceName.c_str());
  packetOut->strToBuf(myFileName.c_str());
  packetOut->uByte4ToBuf(static_cast<std::uint32_t>(myChecksum.size()));
  if (!myChecksum.empty())
    packetOut->dataToBuf(myChecksum.data(), static_cast<int>(myChecksum.size()));
  packetOut->uByte4ToBuf(static_cast<std::uint32_t>(mySize));
  // Sent signed so that -1, the missing time stamp, arrives as -1.
  packetOut->byte4ToBuf(static_cast<std::int32_t>(myTimestamp));
  return true;
}

// Everything is read into locals and mapIdOut is assigned only at the end, so a refused packet
// leaves the caller's id as it was.
bool OvMapId::readFromPacket(OvBasePacket *packetIn, OvMapId *mapIdOut)
{
  if (packetIn == nullptr || mapIdOut == nullptr)
    return false;

  char sourceBuffer[MAX_NAME_LENGTH];
  packetIn->bufToStr(sourceBuffer, sizeof(sourceBuffer));
  char fileBuffer[MAX_NAME_LENGTH];
  packetIn->bufToStr(fileBuffer, sizeof(fileBuffer));
  OvUtil::toForwardSlashes(fileBuffer, sizeof(fileBuffer));

  // The length comes from the peer: only an MD5 digest (or none) is a
  // checksum, and it must lie within the packet.
  std::uint32_t checksumLength = packetIn->bufToUByte4();
  if (checksumLength != 0 && checksumLength != CHECKSUM_LENGTH)
  {
    OvLog::log(OvLog::Normal,
               "OvMapId::readFromPacket: refusing checksum length %u (expected 0 or %u)",
               checksumLength, CHECKSUM_LENGTH);
    return false;
  }
  // The footer is not data, so it is taken off too. Signed arithmetic keeps an overrun negative
  // instead of letting it wrap to a huge count; with -3 bytes left, even a checksum length of 0 is
  // refused.
  int bytesLeft = static_cast<int>(packetIn->getLength()) -
                  static_cast<int>(packetIn->getFooterLength()) -
                  static_cast<int>(packetIn->getReadLength());
  if (static_cast<int>(checksumLength) > bytesLeft)
  {
    OvLog::log(OvLog::Normal,
               "OvMapId::readFromPacket: checksum length %u exceeds the %d bytes left",
               checksumLength, bytesLeft < 0 ? 0 : bytesLeft);
    return false;
  }

  unsigned char checksum[CHECKSUM_LENGTH];
  // The length is 0 or CHECKSUM_LENGTH by now, so the read fits the array.
  if (checksumLength > 0)
    packetIn->bufToData(checksum, static_cast<int>(checksumLength));

  std::uint32_t size = packetIn->bufToUByte4();
  std::int32_t timestamp = packetIn->bufToByte4();

  // A field past the end of the data reads as zero and marks the packet
  // invalid: a cut-short id must not pass for one of an empty name or size 0.
  if (!packetIn->isValid())
  {
    OvLog::log(OvLog::Normal,
               "OvMapId::readFromPacket: the packet ends before the map id does");
    return false;
  }

  *mapIdOut = OvMapId(sourceBuffer, fileBuffer,
                      checksumLength > 0 ? checksum : nullptr, checksumLength,
                      static_cast<int>(size), static_cast<time_t>(timestamp));
  return true;
}

void OvMapId::log(const char *prefix) const
{
  char timeBuf[500];
  struct tm timeTm;
  bool haveTime = false;
  if (myTimestamp != -1 && OvUtil::toLocalTime(&myTimestamp, &timeTm))
    haveTime = strftime(timeBuf, sizeof(timeBuf), "%c", &timeTm) > 0;
  // When strftime returns 0 the buffer contents are unspecified, so they are overwritten here, as
  // they are for a missing or unconvertible time stamp.
  if (!haveTime)
    snprintf(timeBuf, sizeof(timeBuf), "NULL");

  const char *checksumText = getChecksumText();
  OvLog::log(OvLog::Normal,
             "%s%smap %s %s%s checksum = \"%s\" size = %i  time = %s",
             prefix != nullptr ? prefix : "", prefix != nullptr ? " " : "",
             myFileName.c_str(), !mySourceName.empty() ? "source " : "",
             mySourceName.c_str(), checksumText != nullptr ? checksumText : "",
             mySize, timeBuf);
}
