#ifndef OVMAPINTERFACE_H
#define OVMAPINTERFACE_H

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <list>
#include <string>

#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMapInfoInterface.h"
#include "OvMapObjectsInterface.h"
#include "OvMapScanInterface.h"
#include "OvMapSupplementInterface.h"

class OvArgumentBuilder;
class OvMapId;

/// A robot map as the rest of the system holds it: the four kinds of map
/// content plus the operations on the map as a whole (file reading and
/// writing, scan types, locking, change notification and identity).
///
/// Scan types: the empty text names the default scan, null the summary of
/// all scans; they compare without regard to case.
class OvMapInterface : public OvMapInfoInterface,
                       public OvMapObjectsInterface,
                       public OvMapScanInterface,
                       public OvMapSupplementInterface
{
public:
  /// Map with one scan (default or "SickLaser") and no extended info.
  static const char *MAP_CATEGORY_2D;
  /// Map with scans of other or several types (a "Sources:" line).
  static const char *MAP_CATEGORY_2D_MULTI_SOURCES;
  /// Map that also uses extended info.
  static const char *MAP_CATEGORY_2D_EXTENDED;

  /// True for a non-null empty text: the default scan.
  static bool isDefaultScanType(const char *scanType);
  /// True for null: all scans together.
  static bool isSummaryScanType(const char *scanType);

  virtual ~OvMapInterface();

  /// Empties every part, forgets the file name and the map id, notifies.
  virtual void clear() = 0;
  /// Copies the whole content of other into this map.
  virtual bool set(OvMapInterface *other) = 0;
  /// A copy of this map; the caller owns it.
  virtual OvMapInterface *clone() = 0;

  /// A copy of the scan types, in the order of the map.
  virtual std::list<std::string> getScanTypes() = 0;
  /// Replaces the scans by empty ones of these types.
  virtual bool setScanTypes(const std::list<std::string> &scanTypeList) = 0;

  /// Results are those of the map's mutex (0 success).
  virtual int lock() = 0;
  virtual int tryLock() = 0;
  virtual int unlock() = 0;

  /// Runs the map-changed callbacks when some part changed.
  virtual void mapChanged() = 0;
  /// position: 1 front, 2 back.
  virtual void addMapChangedCB(OvFunctor *functor, int position = 2) = 0;
  virtual void remMapChangedCB(OvFunctor *functor) = 0;
  virtual void addPreMapChangedCB(OvFunctor *functor, int position = 2) = 0;
  virtual void remPreMapChangedCB(OvFunctor *functor) = 0;
  virtual void setMapChangedLogLevel(OvLog::LogLevel level) = 0;
  virtual OvLog::LogLevel getMapChangedLogLevel() = 0;

  /// Hands the whole map text to functor, each line followed by
  /// endOfLineChars.
  virtual void writeToFunctor(OvFunctor1<const char *> *functor,
                              const char *endOfLineChars) = 0;
  /// The map text without its data sections. isOverrideAsSingleScan writes
  /// one scan (the summary); maxCategory (may be null) is the highest
  /// category the receiver understands.
  virtual void writeHeaderToFunctor(OvFunctor1<const char *> *functor,
                                    const char *endOfLineChars,
                                    bool isOverrideAsSingleScan = false,
                                    const char *maxCategory = nullptr) = 0;

  /// position: 1 front, 2 back.
  virtual void addPreWriteFileCB(OvFunctor *functor, int position = 2) = 0;
  virtual void remPreWriteFileCB(OvFunctor *functor) = 0;
  virtual void addPostWriteFileCB(OvFunctor *functor, int position = 2) = 0;
  virtual void remPostWriteFileCB(OvFunctor *functor) = 0;

  /// Reads a map file. errorBuffer and md5DigestBuffer may be null.
  virtual bool readFile(const char *fileName, char *errorBuffer = nullptr,
                        size_t errorBufferLen = 0,
                        unsigned char *md5DigestBuffer = nullptr,
                        size_t md5DigestBufferLen = 0) = 0;
  /// Writes the map file; fileTimestamp -1 leaves the time as written.
  virtual bool writeFile(const char *fileName, bool isInternalCall = false,
                         unsigned char *md5DigestBuffer = nullptr,
                         size_t md5DigestBufferLen = 0,
                         time_t fileTimestamp = -1) = 0;
  /// The status of the map file as last read or written.
  virtual struct stat getReadFileStat() = 0;
  /// False for a null mapIdOut.
  virtual bool getMapId(OvMapId *mapIdOut, bool isInternalCall = false) = 0;
  /// MD5 of the map text as it would be written; the buffer holds at least
  /// 16 bytes.
  virtual bool calculateChecksum(unsigned char *md5DigestBuffer,
                                 size_t md5DigestBufferLen) = 0;

  virtual const char *getBaseDirectory() = 0;
  virtual void setBaseDirectory(const char *baseDirectory) = 0;
  /// Null when the map writes its file directly.
  virtual const char *getTempDirectory() = 0;
  virtual void setTempDirectory(const char *tempDirectory) = 0;
  /// The path used on disk for fileName.
  virtual std::string createRealFileName(const char *fileName) = 0;
  /// The name given to the last successful read or write.
  virtual const char *getFileName() = 0;
  /// Sets the map id's source and file name.
  virtual void setSourceFileName(const char *sourceName, const char *fileName,
                                 bool isInternalCall = false) = 0;
  virtual bool refresh() = 0;

  virtual void setSpareFlag(bool spareFlag) = 0;
  virtual bool getSpareFlag() = 0;
  /// Resolve the case of directory and file names on disk.
  virtual void setMatchCase(bool isMatchCase) = 0;
  virtual bool getMatchCase() = 0;

  /// The inactive info (names prefixed "_").
  virtual OvMapInfoInterface *getInactiveInfo() = 0;
  /// The inactive objects ("_Vivaz:").
  virtual OvMapObjectsInterface *getInactiveObjects() = 0;
  /// The kept header lines that no handler took.
  virtual std::list<OvArgumentBuilder *> *getRemainderList() = 0;

  /// Line-by-line loading (map download): setQuietParsing, then parseLine
  /// for every text line, then finishLineParsing.
  virtual void setQuietParsing(bool isQuiet) = 0;
  virtual bool parseLine(char *line) = 0;
  virtual void finishLineParsing() = 0;
  virtual bool isPointsSectionStarted() = 0;
  virtual bool isLinesSectionStarted() = 0;
};

#endif // OVMAPINTERFACE_H
