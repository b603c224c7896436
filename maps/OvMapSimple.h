#ifndef OVMAPSIMPLE_H
#define OVMAPSIMPLE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMapId.h"
#include "OvMapInterface.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvArgumentBuilder;
class OvFileParser;
class OvMD5Calculator;
class OvMapChangedHelper;
class OvMapInfo;
class OvMapObjects;
class OvMapScan;
class OvMapSupplement;

/// The map: one part object per kind of content (info lines, objects, the
/// origin supplement, one scan per scan type), the reading and writing of the
/// map file, the map's identity, its change notification and its lock.
///
/// Reading: the header goes through a keyword parser whose handlers the map
/// installs as it learns the map's category and scan types; the first section
/// marker stops the parser, and the points and segments, which are most of a
/// file, are read by a plain line loop straight into the scan of the current
/// section.
///
/// Writing: the map text goes to a temporary file in the target's directory,
/// which replaces the target by rename only once every byte was written,
/// flushed and closed without error, so a failed write leaves the old file as
/// it was.
///
/// Locking: readFile, writeFile (unless internal), calculateChecksum, clear,
/// set, operator=, getMapId and setSourceFileName (unless internal) and
/// finishLineParsing lock the map's recursive mutex themselves. The part and
/// scan operations, the plain accessors, mapChanged, writeToFunctor and
/// writeHeaderToFunctor do not: callers that share a map hold lock() around
/// them.
class OvMapSimple : public OvMapInterface
{
public:
  /// Bytes of the line buffer of the reader; fgets takes one less.
  static const int LINE_BUFFER_SIZE = 10000;

  /// Any argument may be null: no base directory, write without the
  /// temporary-file note in the log, the default mutex name.
  explicit OvMapSimple(const char *baseDirectory = "./",
                       const char *tempDirectory = nullptr,
                       const char *mutexName = nullptr);
  /// Copies the content and settings; callbacks are not copied.
  OvMapSimple(const OvMapSimple &other);
  /// Copies the content and settings of other; this map keeps its callbacks.
  OvMapSimple &operator=(const OvMapSimple &other);
  ~OvMapSimple() override;

  // --- OvMapInfoInterface ---
  int getInfoCount() override;
  std::list<std::string> getInfoNames() override;
  std::list<OvArgumentBuilder *> *getInfo(const char *infoName) override;
  std::list<OvArgumentBuilder *> *getInfo(int infoType) override;
  std::list<OvArgumentBuilder *> *getMapInfo() override;
  bool setInfo(const char *infoName,
               const std::list<OvArgumentBuilder *> *infoList,
               OvMapChangeDetails *changeDetails = nullptr) override;
  bool setInfo(int infoType, const std::list<OvArgumentBuilder *> *infoList,
               OvMapChangeDetails *changeDetails = nullptr) override;
  bool setMapInfo(const std::list<OvArgumentBuilder *> *mapInfo,
                  OvMapChangeDetails *changeDetails = nullptr) override;
  void writeInfoToFunctor(OvFunctor1<const char *> *functor,
                          const char *endOfLineChars) override;
  const char *getInfoName(int infoType) override;

  // --- OvMapInterface ---
  void clear() override;
  bool set(OvMapInterface *other) override;
  OvMapInterface *clone() override;

  std::list<std::string> getScanTypes() override;
  bool setScanTypes(const std::list<std::string> &scanTypeList) override;

  int lock() override;
  int tryLock() override;
  int unlock() override;

  /// Runs the pre-map-changed and map-changed callbacks when the map changed
  /// since the last call: a part's change time (any scan's included) moved
  /// on, or the digest of its content differs, which also sees changes made
  /// within one millisecond and points loaded line by line. Costs one pass
  /// over the header text and the points and segments.
  void mapChanged() override;
  void addMapChangedCB(OvFunctor *functor, int position = 2) override;
  void remMapChangedCB(OvFunctor *functor) override;
  void addPreMapChangedCB(OvFunctor *functor, int position = 2) override;
  void remPreMapChangedCB(OvFunctor *functor) override;
  void setMapChangedLogLevel(OvLog::LogLevel level) override;
  OvLog::LogLevel getMapChangedLogLevel() override;

  void writeToFunctor(OvFunctor1<const char *> *functor,
                      const char *endOfLineChars) override;
  void writeHeaderToFunctor(OvFunctor1<const char *> *functor,
                            const char *endOfLineChars,
                            bool isOverrideAsSingleScan = false,
                            const char *maxCategory = nullptr) override;

  void addPreWriteFileCB(OvFunctor *functor, int position = 2) override;
  void remPreWriteFileCB(OvFunctor *functor) override;
  void addPostWriteFileCB(OvFunctor *functor, int position = 2) override;
  void remPostWriteFileCB(OvFunctor *functor) override;

  bool readFile(const char *fileName, char *errorBuffer = nullptr,
                size_t errorBufferLen = 0,
                unsigned char *md5DigestBuffer = nullptr,
                size_t md5DigestBufferLen = 0) override;
  bool writeFile(const char *fileName, bool isInternalCall = false,
                 unsigned char *md5DigestBuffer = nullptr,
                 size_t md5DigestBufferLen = 0,
                 time_t fileTimestamp = -1) override;
  struct stat getReadFileStat() override;
  bool getMapId(OvMapId *mapIdOut, bool isInternalCall = false) override;
  bool calculateChecksum(unsigned char *md5DigestBuffer,
                         size_t md5DigestBufferLen) override;

  const char *getBaseDirectory() override;
  void setBaseDirectory(const char *baseDirectory) override;
  const char *getTempDirectory() override;
  void setTempDirectory(const char *tempDirectory) override;
  std::string createRealFileName(const char *fileName) override;
  const char *getFileName() override;
  /// Sets the map id's source and file name. The file name is kept whole (a
  /// leading base directory aside), a peer's absolute or ".." name included:
  /// it identifies the map and never becomes a path here.
  void setSourceFileName(const char *sourceName, const char *fileName,
                         bool isInternalCall = false) override;
  bool refresh() override;

  void setSpareFlag(bool spareFlag) override;
  bool getSpareFlag() override;
  void setMatchCase(bool isMatchCase) override;
  bool getMatchCase() override;

  OvMapInfoInterface *getInactiveInfo() override;
  OvMapObjectsInterface *getInactiveObjects() override;
  std::list<OvArgumentBuilder *> *getRemainderList() override;

  void setQuietParsing(bool isQuiet) override;
  /// Header lines go to the parser. Once a section marker was met, each line
  /// is a marker or a data line of the current section, as in readFile.
  bool parseLine(char *line) override;
  void finishLineParsing() override;
  bool isPointsSectionStarted() override;
  bool isLinesSectionStarted() override;

  // --- OvMapObjectsInterface ---
  OvMapObject *findFirstMapObject(const char *name, const char *type,
                                  bool isIncludeWithHeading = false) override;
  OvMapObject *findMapObject(const char *name, const char *type = nullptr,
                             bool isIncludeWithHeading = false) override;
  std::list<OvMapObject *>
  findMapObjectsOfType(const char *type,
                       bool isIncludeWithHeading = false) override;
  std::list<OvMapObject *> *getMapObjects() override;
  void setMapObjects(const std::list<OvMapObject *> *mapObjects,
                     bool isSortedObjects = false,
                     OvMapChangeDetails *changeDetails = nullptr) override;
  void writeObjectListToFunctor(OvFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  // --- OvMapSupplementInterface ---
  bool hasOriginLatLongAlt() override;
  OvPose getOriginLatLong() override;
  double getOriginAltitude() override;
  void setOriginLatLongAlt(bool hasOriginLatLong, const OvPose &originLatLong,
                           double altitude,
                           OvMapChangeDetails *changeDetails = nullptr) override;
  void writeSupplementToFunctor(OvFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  // --- OvMapScanInterface ---
  const char *getDisplayString(const char *scanType = "") override;
  std::vector<OvPose> *getPoints(const char *scanType = "") override;
  OvPose getMinPose(const char *scanType = "") override;
  OvPose getMaxPose(const char *scanType = "") override;
  int getNumPoints(const char *scanType = "") override;
  bool isSortedPoints(const char *scanType = "") const override;
  void setPoints(const std::vector<OvPose> *points, const char *scanType = "",
                 bool isSortedPoints = false,
                 OvMapChangeDetails *changeDetails = nullptr) override;
  std::vector<OvLineSegment> *getLines(const char *scanType = "") override;
  OvPose getLineMinPose(const char *scanType = "") override;
  OvPose getLineMaxPose(const char *scanType = "") override;
  int getNumLines(const char *scanType = "") override;
  bool isSortedLines(const char *scanType = "") const override;
  void setLines(const std::vector<OvLineSegment> *lines,
                const char *scanType = "", bool isSortedLines = false,
                OvMapChangeDetails *changeDetails = nullptr) override;
  int getResolution(const char *scanType = "") override;
  void setResolution(int resolution, const char *scanType = "",
                     OvMapChangeDetails *changeDetails = nullptr) override;
  void writeScanToFunctor(OvFunctor1<const char *> *functor,
                          const char *endOfLineChars,
                          const char *scanType = "") override;
  void writePointsToFunctor(
      OvFunctor2<int, std::vector<OvPose> *> *functor,
      const char *scanType = "",
      OvFunctor1<const char *> *keywordFunctor = nullptr) override;
  void writeLinesToFunctor(
      OvFunctor2<int, std::vector<OvLineSegment> *> *functor,
      const char *scanType = "",
      OvFunctor1<const char *> *keywordFunctor = nullptr) override;
  bool addToFileParser(OvFileParser *fileParser) override;
  bool remFromFileParser(OvFileParser *fileParser) override;
  bool readDataPoint(char *line) override;
  bool readLineSegment(char *line) override;
  void loadDataPoint(double x, double y) override;
  void loadLineSegment(double x1, double y1, double x2, double y2) override;

  // --- The map's own ---

  /// The scan of that type (null: the summary scan when there are several
  /// scans); the empty type falls back to the first scan type. Null when
  /// there is no such scan.
  virtual OvMapScan *getScan(const char *scanType) const;
  /// The category the map writes; a "2D-Map-Ex" map with a single default or
  /// "SickLaser" scan is lowered to "2D-Map" here.
  virtual const char *getMapCategory();
  /// Raises the category after the info type infoNameChanged (null: any
  /// part) changed.
  virtual void updateMapCategory(const char *infoNameChanged = nullptr);

protected:
  // Orders the scans by type without regard to case.
  struct ScanTypeLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  // A data keyword and a raw line that starts with it (ignoring case) are
  // the same key, so a line read with its end-of-line finds its marker.
  struct DataTagLess
  {
    // Raw lines are looked up without making a string of each.
    typedef void is_transparent;
    static int compare(const char *a, size_t aLen, const char *b,
                       size_t bLen);
    bool operator()(const std::string &a, const std::string &b) const;
    bool operator()(const char *a, const std::string &b) const;
    bool operator()(const std::string &a, const char *b) const;
  };

  /// Results of readDataLine.
  enum DataLineResult
  {
    DATA_LINE_OK = 0,
    /// A point or segment line that did not scan; it is skipped.
    DATA_LINE_BAD = 1,
    /// A marker of a scan the map does not have: the read cannot go on.
    DATA_LINE_NO_SCAN = 2
  };

  typedef OvRetFunctor1C<bool, OvMapSimple, OvArgumentBuilder *>
      HandlerFunctor;

  /// New parser that knows the three category keywords only.
  void reset();
  /// Deep copy of other's content and settings into this map's parts (the
  /// lock, callbacks, helper and data-tag map are this map's own).
  void copyContent(const OvMapSimple &other, const char *idLogPrefix);
  void deleteScans();
  void deleteRemainder();

  bool createScans(const std::list<std::string> &scanTypeList);
  /// True when every type can be written to a map file and read back as
  /// itself; otherwise logs why not, naming operation, and returns false.
  static bool isWritableScanTypeList(const std::list<std::string> &scanTypeList,
                                     const char *operation);
  void updateSummaryScan();
  /// The latest change time among the scans (now without scans).
  OvTime getLatestScanTime();
  /// MD5 of the map's content: the header text after the category line and
  /// a fingerprint of each scan's points and segments. mapChanged keeps it to
  /// tell a change the change times miss.
  void calculateContentDigest(unsigned char *digest);
  void updateMapFileInfo(const char *realFileName);

  bool addToCallbackList(OvFunctor *functor, int position,
                         std::list<OvFunctor *> *cbList);
  void remFromCallbackList(OvFunctor *functor, std::list<OvFunctor *> *cbList);
  void invokeCallbackList(std::list<OvFunctor *> *cbList);

  // Header handlers.
  bool handleMapCategory(OvArgumentBuilder *arg);
  bool handleSources(OvArgumentBuilder *arg);
  bool handleDataIntro(OvArgumentBuilder *arg);
  bool handleRemainder(OvArgumentBuilder *arg);

  /// The kept line as a save and a read give it back: null when the line
  /// would not be kept again (it would vanish, or a handler would take it).
  OvArgumentBuilder *makeKeptLine(const OvArgumentBuilder *arg);
  /// Whether the loading parser has a handler for the line keyword.
  bool isClaimedKeyword(const std::string &keyword);
  /// Drops the kept lines that the current handlers would now take.
  void dropClaimedRemainder();

  bool addScansToParser();
  bool remScansFromParser(bool isRemovePointsAndLinesKeywords = true);
  /// When line starts with a data keyword, makes it the loading data tag.
  bool isDataTag(const char *line);
  OvMapScan *findScanWithDataKeyword(const char *dataTag, bool *isLineDataOut);
  /// One line of the data sections: a marker switches the loading scan (and
  /// isLineData), any other line is a point or segment of it.
  int readDataLine(char *line, bool *isLineData);
  /// The data loop of readFile, from the line after the first marker to the
  /// end of the file; false when a marker's scan is gone.
  bool readDataSections(FILE *file, bool *isLineData);
  void writeSourcesToFunctor(OvFunctor1<const char *> *functor,
                             const char *endOfLineChars);
  /// The map text after the category line (which the category rules may
  /// change without a change of content); without the data sections when
  /// isWithData is false.
  void writeContentToFunctor(OvFunctor1<const char *> *functor,
                             const char *endOfLineChars, bool isWithData = true);

  /// The next number of the process-wide temporary-file counter (first: 1).
  static int getNextTempFileNumber();
  /// Renames from onto to; across file systems the bytes are copied next to
  /// to and renamed there, then from is removed. errorText (may be null)
  /// receives the reason of a failure.
  static bool moveFile(const char *from, const char *to,
                       std::string *errorText);

  OvMutex myMutex;
  std::list<std::string> myMapCategoryList;
  std::string myMapCategory;
  OvMD5Calculator *myChecksumCalculator;
  std::string myBaseDirectory;
  std::string myFileName;
  struct stat myReadFileStat;
  std::list<OvFunctor *> myPreWriteCBList;
  std::list<OvFunctor *> myPostWriteCBList;
  bool myIsWriteToTempFile;
  std::string myTempDirectory;
  OvMapId myMapId;
  OvFileParser *myLoadingParser;
  bool mySpareFlag;
  bool myIsMatchCase;
  OvMapChangedHelper *myMapChangedHelper;
  bool myLoadingGotMapCategory;
  bool myLoadingPointsSectionStarted;
  bool myLoadingLinesSectionStarted;
  OvMapInfo *myMapInfo;
  OvMapObjects *myMapObjects;
  OvMapSupplement *myMapSupplement;
  std::list<std::string> myScanTypeList;
  std::map<std::string, OvMapScan *, ScanTypeLess> myTypeToScanMap;
  OvMapScan *mySummaryScan;
  std::map<std::string, std::string, DataTagLess> myDataTagToScanTypeMap;
  // First characters (both cases) of the data keywords: most data lines are
  // told from a marker by their first character alone.
  bool myDataTagFirstChars[256];
  std::string myLoadingDataTag;
  OvMapScan *myLoadingScan;
  OvMapInfo *myInactiveInfo;
  OvMapObjects *myInactiveObjects;
  std::list<OvArgumentBuilder *> myRemainderList;
  OvTime myTimeMapInfoChanged;
  OvTime myTimeMapObjectsChanged;
  OvTime myTimeMapScanChanged;
  OvTime myTimeMapSupplementChanged;
  HandlerFunctor myMapCategoryCB;
  HandlerFunctor mySourcesCB;
  HandlerFunctor myDataIntroCB;
  HandlerFunctor myRemCB;
  bool myIsQuietParsing;
  // Whether the loading section is a segments section (parseLine's data
  // phase keeps it between calls).
  bool myLoadingIsLineData;
  // The content's digest at the last mapChanged.
  unsigned char myChangedDigest[16];

  static int ourTempFileNumber;
  static OvMutex ourTempFileNumberMutex;
};

#endif // OVMAPSIMPLE_H
