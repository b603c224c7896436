/*
 * Keeps a whole 2D map in memory and moves it between map files, single text lines and other maps.
 * Reading has two stages: a parser takes the header, where the category line registers the
 * remaining handlers and the first data marker stops the parser; then raw lines go to the scan
 * named by the latest marker. Writing sends text through block sinks into a new file that replaces
 * the target. mapChanged compares change times and a content digest with the last call's and runs
 * the callbacks. Forwarding accessors such as getPoints take no lock, so callers hold it around
 * them.
 */
#include "OvMapSimple.h"

#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvMD5Calculator.h"
#include "OvMapChangedHelper.h"
#include "OvMapFileFormat.h"
#include "OvMapFilePath.h"
#include "OvMapInfo.h"
#include "OvMapObjects.h"
#include "OvMapScan.h"
#include "OvMapSupplement.h"
#include "OvMapTextBlockSink.h"
#include "OvUtil.h"

// Shared by the maps of the process; getNextTempFileNumber raises it under the mutex below, so two
// maps saving at once get different temporary names.
int OvMapSimple::ourTempFileNumber = 0;
OvMutex OvMapSimple::ourTempFileNumberMutex;

namespace
{
const char *DEFAULT_MUTEX_NAME = "OvMapSimple::myMutex";
const char *SOURCES_KEYWORD = "Sources:";
const char *OBJECTS_KEYWORD = "Vivaz:";
// The underscore keeps inactive lines apart from active ones: both sets of handlers sit in the
// same parser while the header is read, and the keyword alone decides which part gets a line.
const char *INACTIVE_OBJECTS_KEYWORD = "_Vivaz:";
const char *INACTIVE_PREFIX = "_";
// A lone scan of this type, like one with an empty name, leaves the map in the plain 2D category;
// see updateMapCategory and getMapCategory.
const char *LASER_SCAN_TYPE = "SickLaser";
const char *ARG_DESC = "ArgDesc";

// An MD5 digest is 16 bytes; the digest buffers, copies and comparisons here rely on that length.
const size_t DIGEST_LENGTH = 16;
// 262144 bytes. It has to stay above LINE_BUFFER_SIZE: readDataSections keeps an unfinished line
// in the block while refilling it, and without free room fread would return 0, which reads as the
// end of the file.
const size_t DATA_BLOCK_SIZE = 256 * 1024;

/// The line sink of writeFile: digests each block when there is a digest,
/// writes it to the file, and keeps the first failure, so that a full disk or
/// an I/O error is reported instead of leaving a short file that looks
/// complete. Its owner flushes it before closing the file.
class CheckedFileWriter : public OvMapTextBlockSink
{
public:
  CheckedFileWriter(FILE *file, OvMD5Calculator *calculator)
      : myFile(file), myCalculator(calculator), myErrno(0)
  {
  }

  int getErrno() const { return myErrno; }

protected:
  void writeBlock(const char *data, size_t length) override
  {
    // The digest is fed before the error check, so after a failure it may cover text that never
    // reached the file; writeFile then returns before the digest gets into the map id.
    if (myCalculator != nullptr)
      myCalculator->appendBytes(data, length);
    // Once a write failed nothing more is written: the file is discarded.
    if (myErrno != 0)
      return;
    // A short count is the sign of failure. errno may still be 0 then, and 0 means no error to the
    // caller of getErrno, so EIO takes its place.
    if (fwrite(data, 1, length, myFile) != length)
      myErrno = (errno != 0) ? errno : EIO;
  }

private:
  FILE *myFile;
  OvMD5Calculator *myCalculator;
  int myErrno;
};

/// A sink that only digests what it is given.
class DigestSink : public OvMapTextBlockSink
{
public:
  explicit DigestSink(OvMD5Calculator *calculator) : myCalculator(calculator) {}
  // The flush has to happen in this destructor: once the base class destructor runs, a virtual
  // call no longer reaches this writeBlock and the last partial block would be lost.
  ~DigestSink() override { flush(); }

protected:
  void writeBlock(const char *data, size_t length) override
  {
    myCalculator->appendBytes(data, length);
  }

private:
  OvMD5Calculator *myCalculator;
};

/// Folds one value into a 64-bit fingerprint (FNV-1a over the value's bits,
/// then a shift that spreads high bits down).
inline std::uint64_t foldValue(std::uint64_t hash, double value)
{
  // memcpy gives the bit pattern without breaking the aliasing rules. Equality is therefore
  // equality of bits: 0.0 and -0.0 fold differently although they compare equal, which at worst
  // reports a change that moves no point.
  std::uint64_t bits;
  memcpy(&bits, &value, sizeof(bits));
  hash = (hash ^ bits) * 0x100000001b3ULL;
  return hash ^ (hash >> 29);
}

// An empty list gives this seed back unchanged; calculateContentDigest prints the element count
// beside the fingerprint, so lists of different length differ in the digest line anyway.
const std::uint64_t FINGERPRINT_SEED = 0xcbf29ce484222325ULL;

/// A fingerprint of the values of the points, in their order.
std::uint64_t fingerprint(const std::vector<OvPose> &points)
{
  std::uint64_t hash = FINGERPRINT_SEED;
  for (const OvPose &pose : points)
  {
    hash = foldValue(hash, pose.getX());
    hash = foldValue(hash, pose.getY());
    hash = foldValue(hash, pose.getTh());
  }
  return hash;
}

/// A fingerprint of the end points of the segments, in their order.
std::uint64_t fingerprint(const std::vector<OvLineSegment> &lines)
{
  std::uint64_t hash = FINGERPRINT_SEED;
  for (const OvLineSegment &line : lines)
  {
    hash = foldValue(hash, line.getX1());
    hash = foldValue(hash, line.getY1());
    hash = foldValue(hash, line.getX2());
    hash = foldValue(hash, line.getY2());
  }
  return hash;
}

} // namespace

// ---------------------------------------------------------------------------
// Orderings

bool OvMapSimple::ScanTypeLess::operator()(const std::string &a,
                                           const std::string &b) const
{
  // Type names that differ only in case are one key: Front and FRONT find the same scan.
  // createScans refuses duplicates with the same comparison.
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Compares over the shorter length, so a tag equals a line that starts with it: DATA against a
// line of data and a newline compares 4 characters and gives 0. This is a proper ordering only
// while no stored tag begins another, which isWritableScanTypeList checks.
int OvMapSimple::DataTagLess::compare(const char *a, size_t aLen,
                                      const char *b, size_t bLen)
{
  return strncasecmp(a, b, std::min(aLen, bLen));
}

bool OvMapSimple::DataTagLess::operator()(const std::string &a,
                                          const std::string &b) const
{
  return compare(a.c_str(), a.size(), b.c_str(), b.size()) < 0;
}

bool OvMapSimple::DataTagLess::operator()(const char *a,
                                          const std::string &b) const
{
  // strnlen stops at the tag's length, so a lookup reads a few characters of a data line and does
  // not have to find its end first.
  return compare(a, strnlen(a, b.size()), b.c_str(), b.size()) < 0;
}

bool OvMapSimple::DataTagLess::operator()(const std::string &a,
                                          const char *b) const
{
  return compare(a.c_str(), a.size(), b, strnlen(b, a.size())) < 0;
}

// ---------------------------------------------------------------------------
// Construction and copying

OvMapSimple::OvMapSimple(const char *baseDirectory, const char *tempDirectory,
                         const char *mutexName)
  : myMutex(),
    myMapCategoryList(),
    myMapCategory(MAP_CATEGORY_2D),
    myChecksumCalculator(new OvMD5Calculator()),
    myBaseDirectory(baseDirectory != nullptr ? baseDirectory : ""),
    myFileName(),
    myReadFileStat(),
    myPreWriteCBList(),
    myPostWriteCBList(),
    myIsWriteToTempFile(tempDirectory != nullptr),
    myTempDirectory(tempDirectory != nullptr ? tempDirectory : ""),
    myMapId(),
    myLoadingParser(nullptr),
    mySpareFlag(false),
    myIsMatchCase(false),
    myMapChangedHelper(new OvMapChangedHelper()),
    myLoadingGotMapCategory(false),
    myLoadingPointsSectionStarted(false),
    myLoadingLinesSectionStarted(false),
    myMapInfo(new OvMapInfo(nullptr, 0, nullptr)),
    myMapObjects(new OvMapObjects(OBJECTS_KEYWORD)),
    myMapSupplement(new OvMapSupplement()),
    myScanTypeList(),
    myTypeToScanMap(),
    mySummaryScan(nullptr),
    myDataTagToScanTypeMap(),
    myLoadingDataTag(),
    myLoadingScan(nullptr),
    myInactiveInfo(new OvMapInfo(nullptr, 0, INACTIVE_PREFIX)),
    myInactiveObjects(new OvMapObjects(INACTIVE_OBJECTS_KEYWORD)),
    myRemainderList(),
    myTimeMapInfoChanged(),
    myTimeMapObjectsChanged(),
    myTimeMapScanChanged(),
    myTimeMapSupplementChanged(),
    myMapCategoryCB(this, &OvMapSimple::handleMapCategory),
    mySourcesCB(this, &OvMapSimple::handleSources),
    myDataIntroCB(this, &OvMapSimple::handleDataIntro),
    myRemCB(this, &OvMapSimple::handleRemainder),
    myIsQuietParsing(false),
    myLoadingIsLineData(false)
{
  // Until a file has been read or written, getReadFileStat answers with zeros.
  memset(&myReadFileStat, 0, sizeof(myReadFileStat));
  memset(myDataTagFirstChars, 0, sizeof(myDataTagFirstChars));
  myMutex.setLogName(mutexName != nullptr ? mutexName : DEFAULT_MUTEX_NAME);
  // An empty but non-null temporary directory still switches the flag on; the flag, not the text,
  // tells the two cases apart.
  if (myIsWriteToTempFile)
  {
    OvUtil::appendSlash(myTempDirectory);
    OvUtil::fixSlashes(myTempDirectory);
  }

  // The order counts: handleMapCategory lets the last match win, so a category whose text begins
  // another has to be listed before it.
  myMapCategoryList.push_back(MAP_CATEGORY_2D);
  myMapCategoryList.push_back(MAP_CATEGORY_2D_MULTI_SOURCES);
  myMapCategoryList.push_back(MAP_CATEGORY_2D_EXTENDED);

  // The map starts with one scan of the empty type, so getScan finds a scan for null and for the
  // empty name before a file is read.
  myScanTypeList.push_back("");
  myTypeToScanMap[""] = new OvMapScan("");

  // Comes after the category list and the base directory are set, since it registers a handler per
  // category and hands the directory to the new parser.
  reset();
  // The digest of the empty map is what the first mapChanged compares with.
  calculateContentDigest(myChangedDigest);
}

// Makes a deep copy of the content: the parts are held by pointer, so each gets a new object here.
// Callbacks, lock and parser are not taken over, and the handler functors are bound to the new
// map, since a copied functor would still call other.
OvMapSimple::OvMapSimple(const OvMapSimple &other)
  : OvMapInterface(),
    myMutex(),
    myMapCategoryList(other.myMapCategoryList),
    myMapCategory(other.myMapCategory),
    myChecksumCalculator(other.myChecksumCalculator != nullptr
                             ? new OvMD5Calculator()
                             : nullptr),
    myBaseDirectory(other.myBaseDirectory),
    myFileName(other.myFileName),
    myReadFileStat(other.myReadFileStat),
    myPreWriteCBList(),
    myPostWriteCBList(),
    myIsWriteToTempFile(other.myIsWriteToTempFile),
    myTempDirectory(other.myTempDirectory),
    myMapId(other.myMapId),
    myLoadingParser(nullptr),
    mySpareFlag(other.mySpareFlag),
    myIsMatchCase(other.myIsMatchCase),
    myMapChangedHelper(new OvMapChangedHelper()),
    myLoadingGotMapCategory(other.myLoadingGotMapCategory),
    myLoadingPointsSectionStarted(other.myLoadingPointsSectionStarted),
    myLoadingLinesSectionStarted(other.myLoadingLinesSectionStarted),
    myMapInfo(new OvMapInfo(*other.myMapInfo)),
    myMapObjects(new OvMapObjects(*other.myMapObjects)),
    myMapSupplement(new OvMapSupplement(*other.myMapSupplement)),
    myScanTypeList(other.myScanTypeList),
    myTypeToScanMap(),
    mySummaryScan(other.mySummaryScan != nullptr
                      ? new OvMapScan(*other.mySummaryScan)
                      : nullptr),
    myDataTagToScanTypeMap(),
    myLoadingDataTag(),
    myLoadingScan(nullptr),
    myInactiveInfo(new OvMapInfo(*other.myInactiveInfo)),
    myInactiveObjects(new OvMapObjects(*other.myInactiveObjects)),
    myRemainderList(),
    myTimeMapInfoChanged(other.myTimeMapInfoChanged),
    myTimeMapObjectsChanged(other.myTimeMapObjectsChanged),
    myTimeMapScanChanged(other.myTimeMapScanChanged),
    myTimeMapSupplementChanged(other.myTimeMapSupplementChanged),
    myMapCategoryCB(this, &OvMapSimple::handleMapCategory),
    mySourcesCB(this, &OvMapSimple::handleSources),
    myDataIntroCB(this, &OvMapSimple::handleDataIntro),
    myRemCB(this, &OvMapSimple::handleRemainder),
    myIsQuietParsing(other.myIsQuietParsing),
    myLoadingIsLineData(false)
{
  // The tag map starts empty and this table has to agree with it; addScansToParser fills both when
  // a header is read.
  memset(myDataTagFirstChars, 0, sizeof(myDataTagFirstChars));
  memcpy(myChangedDigest, other.myChangedDigest, sizeof(myChangedDigest));
  myMutex.setLogName(DEFAULT_MUTEX_NAME);
  myMapId.log("OvMapSimple::copy_ctor");

  for (const auto &entry : other.myTypeToScanMap)
    myTypeToScanMap[entry.first] = new OvMapScan(*entry.second);
  for (OvArgumentBuilder *line : other.myRemainderList)
    if (line != nullptr)
      myRemainderList.push_back(new OvArgumentBuilder(*line));

  // Builds this map's own parser and clears the section flags, so the copy does not go on in the
  // middle of a read that other had begun.
  reset();
}

OvMapSimple &OvMapSimple::operator=(const OvMapSimple &other)
{
  // Assigning a map to itself has to stop here: deleteScans and deleteRemainder below would
  // destroy the very data that is then copied.
  if (this == &other)
    return *this;

  lock();
  myMapCategoryList = other.myMapCategoryList;
  myMapCategory = other.myMapCategory;
  myBaseDirectory = other.myBaseDirectory;
  myFileName = other.myFileName;
  myReadFileStat = other.myReadFileStat;
  myIsWriteToTempFile = other.myIsWriteToTempFile;
  myTempDirectory = other.myTempDirectory;
  myMapId = other.myMapId;
  myMapId.log("OvMapSimple::operator=");
  mySpareFlag = other.mySpareFlag;
  myIsMatchCase = other.myIsMatchCase;
  myLoadingGotMapCategory = other.myLoadingGotMapCategory;
  myLoadingPointsSectionStarted = other.myLoadingPointsSectionStarted;
  myLoadingLinesSectionStarted = other.myLoadingLinesSectionStarted;

  *myMapInfo = *other.myMapInfo;
  *myMapObjects = *other.myMapObjects;
  *myMapSupplement = *other.myMapSupplement;
  *myInactiveInfo = *other.myInactiveInfo;
  *myInactiveObjects = *other.myInactiveObjects;

  // Whether there is a calculator is copied, its running digest is not; the digest of the last
  // file already travels in myMapId.
  delete myChecksumCalculator;
  myChecksumCalculator =
      (other.myChecksumCalculator != nullptr) ? new OvMD5Calculator() : nullptr;

  deleteScans();
  myScanTypeList = other.myScanTypeList;
  for (const auto &entry : other.myTypeToScanMap)
    myTypeToScanMap[entry.first] = new OvMapScan(*entry.second);
  if (other.mySummaryScan != nullptr)
    mySummaryScan = new OvMapScan(*other.mySummaryScan);

  myLoadingDataTag = other.myLoadingDataTag;
  myLoadingScan = nullptr;
  myLoadingIsLineData = other.myLoadingIsLineData;
  // The pointer in other leads into other's scans. The matching scan of this map is looked up by
  // type instead; without a match the pointer stays null and data lines are refused.
  if (other.myLoadingScan != nullptr)
  {
    auto it = myTypeToScanMap.find(other.myLoadingScan->getScanType());
    if (it != myTypeToScanMap.end())
      myLoadingScan = it->second;
  }

  deleteRemainder();
  for (OvArgumentBuilder *line : other.myRemainderList)
    if (line != nullptr)
      myRemainderList.push_back(new OvArgumentBuilder(*line));

  myTimeMapInfoChanged = other.myTimeMapInfoChanged;
  myTimeMapObjectsChanged = other.myTimeMapObjectsChanged;
  myTimeMapScanChanged = other.myTimeMapScanChanged;
  myTimeMapSupplementChanged = other.myTimeMapSupplementChanged;
  memcpy(myChangedDigest, other.myChangedDigest, sizeof(myChangedDigest));
  myIsQuietParsing = other.myIsQuietParsing;

  // The old parser may still hold handlers of the scans deleted above, so it is replaced before
  // the lock is released.
  reset();
  unlock();
  return *this;
}

// Functors in the pre-write and post-write lists are not deleted: the map holds pointers to them
// but does not own them.
OvMapSimple::~OvMapSimple()
{
  delete myLoadingParser;
  delete myMapInfo;
  delete myMapObjects;
  delete myMapSupplement;
  deleteScans();
  delete myInactiveInfo;
  delete myInactiveObjects;
  deleteRemainder();
  delete myMapChangedHelper;
  delete myChecksumCalculator;
}

// The caller owns the copy and has to delete it.
OvMapInterface *OvMapSimple::clone() { return new OvMapSimple(*this); }

// Frees the scans but leaves myScanTypeList alone, so a caller has to bring the list in line
// afterwards, as createScans and operator= do.
void OvMapSimple::deleteScans()
{
  delete mySummaryScan;
  mySummaryScan = nullptr;
  for (auto &entry : myTypeToScanMap)
    delete entry.second;
  myTypeToScanMap.clear();
  // The loading scan was one of them.
  myLoadingScan = nullptr;
}

void OvMapSimple::deleteRemainder()
{
  for (OvArgumentBuilder *line : myRemainderList)
    delete line;
  myRemainderList.clear();
}

// Puts the map in front of a header again: section flags off and a new parser that knows the
// category keywords and nothing else. handleMapCategory adds the other handlers once a category
// line arrives. The content is left alone, and the caller holds the lock if others can reach the
// map.
void OvMapSimple::reset()
{
  myLoadingGotMapCategory = false;
  myLoadingPointsSectionStarted = false;
  myLoadingLinesSectionStarted = false;

  delete myLoadingParser;
  myLoadingParser = new OvFileParser("./");
  myLoadingParser->setBaseDirectory(myBaseDirectory.c_str());
  // ';' and '#' are ordinary text in a map file.
  myLoadingParser->clearCommentDelimiters();
  myLoadingParser->setQuiet(myIsQuietParsing);

  for (const std::string &category : myMapCategoryList)
    if (!myLoadingParser->addHandler(category.c_str(), &myMapCategoryCB))
      OvLog::log(OvLog::Terse,
                 "OvMapSimple::reset() could not add map category handler for %s",
                 category.c_str());
}

// ---------------------------------------------------------------------------
// Content as a whole

void OvMapSimple::clear()
{
  // Held to the end, so the callbacks that mapChanged runs below are called with the map locked.
  lock();
  myFileName.clear();
  myMapId = OvMapId();
  myMapId.log("OvMapSimple::clear");
  myMapInfo->clear();
  myMapObjects->clear();
  myMapSupplement->clear();
  // The scans are emptied, not removed: the map keeps its scan types, and pointers to the scans
  // stay valid.
  for (auto &entry : myTypeToScanMap)
    entry.second->clear();
  myInactiveInfo->clear();
  myInactiveObjects->clear();
  deleteRemainder();
  myLoadingDataTag.clear();
  myLoadingScan = nullptr;
  reset();
  mapChanged();
  unlock();
}

// Takes over the content of another map, of whatever class, through its interface. Null or a
// different number of info kinds is refused before anything is changed. mapChanged is not called,
// so a caller that wants the callbacks to run has to call it afterwards.
bool OvMapSimple::set(OvMapInterface *other)
{
  if (other == nullptr || other->getInfoCount() != getInfoCount())
    return false;
  // Copying a map into itself would empty its scans before reading them.
  if (other == this)
    return true;

  lock();
  // A std::string cannot be built from null, so a null text becomes an empty one; for the
  // temporary directory null also means that the flag is off.
  const char *text = other->getBaseDirectory();
  myBaseDirectory = (text != nullptr) ? text : "";
  text = other->getFileName();
  myFileName = (text != nullptr) ? text : "";
  myReadFileStat = other->getReadFileStat();
  text = other->getTempDirectory();
  myIsWriteToTempFile = (text != nullptr);
  myTempDirectory = (text != nullptr) ? text : "";
  // The other map is a different object, so it is told to take its own lock for this; true would
  // stand for a caller that holds that lock already.
  other->getMapId(&myMapId, false);
  myMapId.log("OvMapSimple::set");
  myLoadingLinesSectionStarted = other->isLinesSectionStarted();
  myLoadingPointsSectionStarted = other->isPointsSectionStarted();

  std::list<std::string> infoNames = other->getInfoNames();
  for (const std::string &name : infoNames)
    setInfo(name.c_str(), other->getInfo(name.c_str()), nullptr);

  setMapObjects(other->getMapObjects(), false, nullptr);

  // New empty scans have to come first: the loop below fills a scan per listed type, and data set
  // before this point would be deleted with the old scans.
  createScans(other->getScanTypes());
  // The scans of a map of this kind are copied whole, so that the copy
  // writes the same file: display texts, sorted flags and the order of
  // unsorted data included. Any other map gives its data through the setters.
  OvMapSimple *otherSimple = dynamic_cast<OvMapSimple *>(other);
  for (const std::string &type : myScanTypeList)
  {
    const char *scanType = type.c_str();
    OvMapScan *scan = getScan(scanType);
    OvMapScan *otherScan =
        (otherSimple != nullptr) ? otherSimple->getScan(scanType) : nullptr;
    if (scan != nullptr && otherScan != nullptr)
    {
      *scan = *otherScan;
      continue;
    }
    setPoints(other->getPoints(scanType), scanType,
              other->isSortedPoints(scanType), nullptr);
    setLines(other->getLines(scanType), scanType,
             other->isSortedLines(scanType), nullptr);
    setResolution(other->getResolution(scanType), scanType, nullptr);
  }

  setOriginLatLongAlt(other->hasOriginLatLongAlt(), other->getOriginLatLong(),
                      other->getOriginAltitude(), nullptr);

  // The inactive info is asked for the names collected from the active info above.
  OvMapInfoInterface *otherInactiveInfo = other->getInactiveInfo();
  if (otherInactiveInfo != nullptr)
    for (const std::string &name : infoNames)
      myInactiveInfo->setInfo(name.c_str(),
                              otherInactiveInfo->getInfo(name.c_str()),
                              nullptr);
  OvMapObjectsInterface *otherInactiveObjects = other->getInactiveObjects();
  if (otherInactiveObjects != nullptr)
    myInactiveObjects->setMapObjects(otherInactiveObjects->getMapObjects(),
                                     false, nullptr);

  // createScans left the summary scan, if there is one, empty; it can be filled now that the scans
  // have their data.
  updateSummaryScan();
  deleteRemainder();
  std::list<OvArgumentBuilder *> *otherRemainder = other->getRemainderList();
  if (otherRemainder != nullptr)
    for (OvArgumentBuilder *line : *otherRemainder)
      if (line != nullptr)
        myRemainderList.push_back(new OvArgumentBuilder(*line));

  // The category is not copied from other but worked out from the info and scan types that have
  // just been taken over.
  updateMapCategory(nullptr);
  reset();
  unlock();
  return true;
}

// ---------------------------------------------------------------------------
// Scans

OvMapScan *OvMapSimple::getScan(const char *scanType) const
{
  // Null means the summary. A map with one scan has no summary scan, so null turns into the empty
  // name and ends at that one scan, whose own bounds and counts are the summary.
  if (scanType == nullptr)
  {
    if (mySummaryScan != nullptr)
      return mySummaryScan;
    scanType = "";
  }
  auto it = myTypeToScanMap.find(scanType);
  if (it != myTypeToScanMap.end())
    return it->second;
  // The empty name stands for the default scan. With the types Front and Back its lookup fails and
  // Front, the first listed, is returned; an unknown name that is not empty gives null.
  if (scanType[0] == '\0' && !myScanTypeList.empty())
  {
    it = myTypeToScanMap.find(myScanTypeList.front());
    if (it != myTypeToScanMap.end())
      return it->second;
  }
  return nullptr;
}

std::list<std::string> OvMapSimple::getScanTypes() { return myScanTypeList; }

// Replaces the scans by empty ones and takes no lock itself; when the result is false, the old
// scans and their data are still in place.
bool OvMapSimple::setScanTypes(const std::list<std::string> &scanTypeList)
{
  return createScans(scanTypeList);
}

// Tells whether a map file could carry these types, in three steps: the characters and length of
// the names, then the summary keywords, then the data markers. It changes nothing, so createScans
// and handleSources can ask before they give up the old scans. operation names the caller in the
// log.
bool OvMapSimple::isWritableScanTypeList(
    const std::list<std::string> &scanTypeList, const char *operation)
{
  // The longest keyword a scan puts after its type.
  const size_t longestKeyword = strlen(OvMapFileFormat::POINTS_SORTED_KEYWORD);
  for (const std::string &type : scanTypeList)
  {
    // The "Sources:" line parts the types at white space and takes a
    // backslash before a blank for an escaped blank; a keyword that begins
    // with a double quote is read as a quoted keyword, and a display text
    // (the type itself) cannot hold one; the parser cuts keywords at its
    // keyword length.
    const char *reason = nullptr;
    if (type.find('"') != std::string::npos)
      reason = "holds a double quote";
    else if (std::any_of(type.begin(), type.end(), [](char c) {
               // isspace takes values in the range of unsigned char; a negative char, as in UTF-8
               // text, would be undefined without the cast.
               return isspace(static_cast<unsigned char>(c)) != 0;
             }))
      reason = "holds white space";
    else if (!type.empty() && type.back() == '\\')
      reason = "ends in a backslash";
    else if (type.size() + longestKeyword > OvFileParser::MAX_KEYWORD_LENGTH)
      reason = "is too long for its keywords";
    if (reason != nullptr)
    {
      OvLog::log(OvLog::Terse,
                 "OvMapSimple::%s() scan type '%s' %s, which a map file "
                 "cannot carry",
                 operation, type.c_str(), reason);
      return false;
    }
  }

  // No two scans may share a keyword, and no marker may begin another (the
  // data sections know a marker by the start of its line): the reader would
  // hand one scan's lines to the other. Two types that are the same or that
  // both use the plain keywords are left to createScans' own checks.
  auto isSameScan = [](const std::string &a, const std::string &b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0 ||
           (OvMapFileFormat::isPlainKeywordScanType(a.c_str()) &&
            OvMapFileFormat::isPlainKeywordScanType(b.c_str()));
  };
  // Upper and lower case make no difference to a data tag, so the texts are folded before they
  // serve as map keys and sort keys.
  auto lower = [](std::string text) {
    for (char &c : text)
      c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const char *summaryKeywords[] = {
      OvMapFileFormat::MIN_POS_KEYWORD,      OvMapFileFormat::MAX_POS_KEYWORD,
      OvMapFileFormat::NUM_POINTS_KEYWORD,   OvMapFileFormat::POINTS_SORTED_KEYWORD,
      OvMapFileFormat::LINE_MIN_POS_KEYWORD, OvMapFileFormat::LINE_MAX_POS_KEYWORD,
      OvMapFileFormat::NUM_LINES_KEYWORD,    OvMapFileFormat::LINES_SORTED_KEYWORD,
      OvMapFileFormat::RESOLUTION_KEYWORD,   OvMapFileFormat::DISPLAY_KEYWORD};
  // The pointers lead into scanTypeList, which outlives both containers.
  std::map<std::string, const std::string *> keywordOwners;
  std::vector<std::pair<std::string, const std::string *>> markers;
  for (const std::string &type : scanTypeList)
  {
    const std::string prefix = OvMapFileFormat::getKeywordPrefix(type.c_str());
    for (const char *summaryKeyword : summaryKeywords)
    {
      std::string keyword = lower(prefix + summaryKeyword);
      // emplace keeps the first owner and reports the clash, so the log line can name both types.
      auto found = keywordOwners.emplace(keyword, &type);
      if (!found.second && !isSameScan(*found.first->second, type))
      {
        OvLog::log(OvLog::Terse,
                   "OvMapSimple::%s() scan types '%s' and '%s' share the "
                   "keyword '%s', which a map file cannot carry",
                   operation, found.first->second->c_str(), type.c_str(),
                   keyword.c_str());
        return false;
      }
    }
    markers.emplace_back(lower(OvMapFileFormat::getPointsMarker(type.c_str())), &type);
    markers.emplace_back(lower(OvMapFileFormat::getLinesMarker(type.c_str())), &type);
  }
  // Sorted, a marker that begins others comes right before them.
  std::sort(markers.begin(), markers.end());
  // The types Back and Back_DATA show the case: the folded markers sort as back_data,
  // back_data_data, back_data_lines, back_lines. The second begins with the first and the types
  // differ, so the list is refused; otherwise a line Back_DATA_DATA could pass for the points
  // marker of Back.
  for (size_t i = 1; i < markers.size(); i++)
  {
    const auto &before = markers[i - 1];
    const auto &after = markers[i];
    if (after.first.compare(0, before.first.size(), before.first) == 0 &&
        !isSameScan(*before.second, *after.second))
    {
      OvLog::log(OvLog::Terse,
                 "OvMapSimple::%s() scan types '%s' and '%s' have the markers "
                 "'%s' and '%s', which a map file cannot tell apart",
                 operation, before.second->c_str(), after.second->c_str(),
                 before.first.c_str(), after.first.c_str());
      return false;
    }
  }
  return true;
}

// Replaces the scans by new, empty ones for the given types. The tests come first, so a refused
// list leaves the present scans, their data and the type list untouched. Once the list is
// accepted, scan pointers obtained earlier are invalid.
bool OvMapSimple::createScans(const std::list<std::string> &scanTypeList)
{
  if (scanTypeList.empty())
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::createScans() scan type list must be non-empty");
    return false;
  }

  // A single type may be empty, which is the default scan. Among several, an empty name would
  // vanish from the blank-separated Sources: line, so it is refused.
  if (scanTypeList.size() >= 2)
  {
    bool isOk = true;
    for (auto it = scanTypeList.begin(); isOk && it != scanTypeList.end(); ++it)
    {
      if (it->empty())
      {
        OvLog::log(OvLog::Normal,
                   "OvMapSimple::createScans() empty scan name is valid only "
                   "when there is one scan type");
        isOk = false;
        break;
      }
      // Looking at the earlier entries covers each pair once. The break leaves this inner loop;
      // the outer one ends because isOk is part of its condition.
      for (auto earlier = scanTypeList.begin(); earlier != it; ++earlier)
      {
        if (strcasecmp(earlier->c_str(), it->c_str()) == 0)
        {
          OvLog::log(OvLog::Normal,
                     "OvMapSimple::createScans() duplicate scan names are not "
                     "allowed (%s)",
                     it->c_str());
          isOk = false;
          break;
        }
      }
    }
    if (!isOk)
    {
      OvLog::log(OvLog::Terse,
                 "OvMapSimple error setting up map for multiple scan types");
      return false;
    }
  }
  if (!isWritableScanTypeList(scanTypeList, "createScans"))
    return false;

  deleteScans();
  myScanTypeList.clear();
  for (const std::string &type : scanTypeList)
  {
    myScanTypeList.push_back(type);
    // No entry is overwritten, and so no scan leaks, since names that are equal under the map's
    // own comparison were refused above.
    myTypeToScanMap[type] = new OvMapScan(type.c_str());
  }
  // A summary of one scan would repeat it, so a single-scan map has none and getScan answers a
  // null type with the scan itself.
  if (myScanTypeList.size() >= 2)
    mySummaryScan = new OvMapScan(nullptr);
  return true;
}

void OvMapSimple::updateSummaryScan()
{
  if (mySummaryScan == nullptr)
    return;
  // addScan merges into what is there, so the summary is emptied first; otherwise a second update
  // would count the same points twice. The false leaves out the data: the summary holds bounds and
  // counts.
  mySummaryScan->clear();
  for (auto &entry : myTypeToScanMap)
    mySummaryScan->addScan(entry.second, false);
}

OvTime OvMapSimple::getLatestScanTime()
{
  // The latest, not the earliest: a change to any scan moves it.
  OvTime latest;
  // The first scan's time is taken as it is, so the result does not depend on what a default
  // OvTime holds.
  bool isFirst = true;
  for (auto &entry : myTypeToScanMap)
  {
    OvTime scanTime = entry.second->getTimeChanged();
    // msecUntil is positive when scanTime is later than latest.
    if (isFirst || latest.msecUntil(scanTime) > 0)
      latest = scanTime;
    isFirst = false;
  }
  return latest;
}

void OvMapSimple::calculateContentDigest(unsigned char *digest)
{
  // The header lines as written; the points and segments, most of a map, by
  // a fingerprint of their values, which costs a small part of formatting
  // them as text.
  OvMD5Calculator calculator;
  {
    // The inner scope matters: leaving it runs the sink's destructor, which flushes the last piece
    // into the calculator before getDigest is called.
    DigestSink batch(&calculator);
    // The false leaves out the data sections. The category line is not part of this text either,
    // so mapChanged can update the category without making the content look changed at the next
    // call.
    writeContentToFunctor(&batch, "\n", false);
    for (const std::string &type : myScanTypeList)
    {
      OvMapScan *scan = getScan(type.c_str());
      if (scan == nullptr)
        continue;
      // With a 64-bit size_t, two counts of up to 20 digits, two fingerprints of 16, three blanks,
      // the newline and the terminating zero make 77 characters, which fits.
      char line[128];
      snprintf(line, sizeof(line), "%zu %016llx %zu %016llx\n",
               scan->getPoints()->size(),
               static_cast<unsigned long long>(fingerprint(*scan->getPoints())),
               scan->getLines()->size(),
               static_cast<unsigned long long>(fingerprint(*scan->getLines())));
      batch.invoke(line);
    }
  }
  memcpy(digest, calculator.getDigest(), DIGEST_LENGTH);
}

const char *OvMapSimple::getDisplayString(const char *scanType)
{
  // Texts, points and segments have no summary form, so null is refused here instead of being
  // passed to getScan, which could answer with a summary scan that holds no data.
  if (scanType == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::getDisplayString() summary display is not supported");
    return "";
  }
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getDisplayString(scanType) : "";
}

std::vector<OvPose> *OvMapSimple::getPoints(const char *scanType)
{
  // The result is null both for the summary and for an unknown type, so callers check it before
  // using the list. set passes it straight on to setPoints, where null empties the points.
  if (scanType == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::getPoints() summary of points is not supported");
    return nullptr;
  }
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getPoints(scanType) : nullptr;
}

// Bounds and counts do exist for the summary, so a null type is passed on to getScan. An unknown
// type gives a default pose, which cannot be told from real bounds at that place; a caller who
// needs the difference checks the type first.
OvPose OvMapSimple::getMinPose(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getMinPose(scanType) : OvPose();
}

OvPose OvMapSimple::getMaxPose(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getMaxPose(scanType) : OvPose();
}

// With a null type and several scans this is the count in the summary scan as of its last update,
// not a fresh count over the scans.
int OvMapSimple::getNumPoints(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getNumPoints(scanType) : 0;
}

bool OvMapSimple::isSortedPoints(const char *scanType) const
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->isSortedPoints(scanType) : false;
}

// Takes no lock and notifies nobody: the summary scan and the callbacks learn of the new points at
// the next mapChanged. An unknown type is ignored without a log line.
void OvMapSimple::setPoints(const std::vector<OvPose> *points,
                            const char *scanType, bool isSortedPoints,
                            OvMapChangeDetails *changeDetails)
{
  OvMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->setPoints(points, scanType, isSortedPoints, changeDetails);
}

std::vector<OvLineSegment> *OvMapSimple::getLines(const char *scanType)
{
  if (scanType == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::getLines() summary of lines is not supported");
    return nullptr;
  }
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getLines(scanType) : nullptr;
}

OvPose OvMapSimple::getLineMinPose(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getLineMinPose(scanType) : OvPose();
}

OvPose OvMapSimple::getLineMaxPose(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getLineMaxPose(scanType) : OvPose();
}

int OvMapSimple::getNumLines(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getNumLines(scanType) : 0;
}

bool OvMapSimple::isSortedLines(const char *scanType) const
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->isSortedLines(scanType) : false;
}

void OvMapSimple::setLines(const std::vector<OvLineSegment> *lines,
                           const char *scanType, bool isSortedLines,
                           OvMapChangeDetails *changeDetails)
{
  OvMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->setLines(lines, scanType, isSortedLines, changeDetails);
}

// An unknown type gives 0, the value a scan has when no resolution line was read, and not the -1
// that means none.
int OvMapSimple::getResolution(const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  return (scan != nullptr) ? scan->getResolution(scanType) : 0;
}

void OvMapSimple::setResolution(int resolution, const char *scanType,
                                OvMapChangeDetails *changeDetails)
{
  OvMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->setResolution(resolution, scanType, changeDetails);
}

void OvMapSimple::writeScanToFunctor(OvFunctor1<const char *> *functor,
                                     const char *endOfLineChars,
                                     const char *scanType)
{
  OvMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->writeScanToFunctor(functor, endOfLineChars, scanType);
}

void OvMapSimple::writePointsToFunctor(
    OvFunctor2<int, std::vector<OvPose> *> *functor, const char *scanType,
    OvFunctor1<const char *> *keywordFunctor)
{
  OvMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->writePointsToFunctor(functor, scanType, keywordFunctor);
}

void OvMapSimple::writeLinesToFunctor(
    OvFunctor2<int, std::vector<OvLineSegment> *> *functor,
    const char *scanType, OvFunctor1<const char *> *keywordFunctor)
{
  OvMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->writeLinesToFunctor(functor, scanType, keywordFunctor);
}

// Registers the header handlers of the scans and the supplement but not the data markers;
// addScansToParser does that for the map's own parser. It goes on after a failure, so some
// handlers can be in place although the result is false; remFromFileParser takes them out again.
bool OvMapSimple::addToFileParser(OvFileParser *fileParser)
{
  if (myTypeToScanMap.empty())
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::addToFileParser() error: no scans in map");
    return false;
  }
  bool isOk = true;
  for (auto &entry : myTypeToScanMap)
    if (!entry.second->addToFileParser(fileParser))
      isOk = false;
  // Changes received as map-file lines carry the origin too: without its
  // handler a supplement line would be skipped as unknown.
  if (!myMapSupplement->addToFileParser(fileParser))
    isOk = false;
  return isOk;
}

bool OvMapSimple::remFromFileParser(OvFileParser *fileParser)
{
  if (myTypeToScanMap.empty())
    return false;
  bool isOk = true;
  for (auto &entry : myTypeToScanMap)
    if (!entry.second->remFromFileParser(fileParser))
      isOk = false;
  if (!myMapSupplement->remFromFileParser(fileParser))
    isOk = false;
  return isOk;
}

// The loading scan is the one the latest data marker named. Before the first marker, or after a
// marker without a scan, there is none and the line is refused.
bool OvMapSimple::readDataPoint(char *line)
{
  if (myLoadingScan == nullptr)
    return false;
  return myLoadingScan->readDataPoint(line);
}

bool OvMapSimple::readLineSegment(char *line)
{
  if (myLoadingScan == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::readLineSegment() NULL loading scan for '%s'",
               line != nullptr ? line : "");
    return false;
  }
  return myLoadingScan->readLineSegment(line);
}

// Decoded points go to the same loading scan as text lines, but there is no result to check:
// without a loading scan the point is dropped silently.
void OvMapSimple::loadDataPoint(double x, double y)
{
  if (myLoadingScan != nullptr)
    myLoadingScan->loadDataPoint(x, y);
}

void OvMapSimple::loadLineSegment(double x1, double y1, double x2, double y2)
{
  if (myLoadingScan != nullptr)
    myLoadingScan->loadLineSegment(x1, y1, x2, y2);
}

// ---------------------------------------------------------------------------
// Info, objects and supplement

int OvMapSimple::getInfoCount() { return myMapInfo->getInfoCount(); }

std::list<std::string> OvMapSimple::getInfoNames()
{
  return myMapInfo->getInfoNames();
}

std::list<OvArgumentBuilder *> *OvMapSimple::getInfo(const char *infoName)
{
  return myMapInfo->getInfo(infoName);
}

std::list<OvArgumentBuilder *> *OvMapSimple::getInfo(int infoType)
{
  return myMapInfo->getInfo(infoType);
}

std::list<OvArgumentBuilder *> *OvMapSimple::getMapInfo()
{
  return myMapInfo->getMapInfo();
}

bool OvMapSimple::setInfo(const char *infoName,
                          const std::list<OvArgumentBuilder *> *infoList,
                          OvMapChangeDetails *changeDetails)
{
  return myMapInfo->setInfo(infoName, infoList, changeDetails);
}

bool OvMapSimple::setInfo(int infoType,
                          const std::list<OvArgumentBuilder *> *infoList,
                          OvMapChangeDetails *changeDetails)
{
  return myMapInfo->setInfo(infoType, infoList, changeDetails);
}

bool OvMapSimple::setMapInfo(const std::list<OvArgumentBuilder *> *mapInfo,
                             OvMapChangeDetails *changeDetails)
{
  return myMapInfo->setMapInfo(mapInfo, changeDetails);
}

void OvMapSimple::writeInfoToFunctor(OvFunctor1<const char *> *functor,
                                     const char *endOfLineChars)
{
  myMapInfo->writeInfoToFunctor(functor, endOfLineChars);
}

const char *OvMapSimple::getInfoName(int infoType)
{
  return myMapInfo->getInfoName(infoType);
}

OvMapObject *OvMapSimple::findFirstMapObject(const char *name,
                                             const char *type,
                                             bool isIncludeWithHeading)
{
  return myMapObjects->findFirstMapObject(name, type, isIncludeWithHeading);
}

OvMapObject *OvMapSimple::findMapObject(const char *name, const char *type,
                                        bool isIncludeWithHeading)
{
  return myMapObjects->findMapObject(name, type, isIncludeWithHeading);
}

std::list<OvMapObject *>
OvMapSimple::findMapObjectsOfType(const char *type, bool isIncludeWithHeading)
{
  return myMapObjects->findMapObjectsOfType(type, isIncludeWithHeading);
}

std::list<OvMapObject *> *OvMapSimple::getMapObjects()
{
  return myMapObjects->getMapObjects();
}

void OvMapSimple::setMapObjects(const std::list<OvMapObject *> *mapObjects,
                                bool isSortedObjects,
                                OvMapChangeDetails *changeDetails)
{
  myMapObjects->setMapObjects(mapObjects, isSortedObjects, changeDetails);
}

void OvMapSimple::writeObjectListToFunctor(OvFunctor1<const char *> *functor,
                                           const char *endOfLineChars)
{
  myMapObjects->writeObjectListToFunctor(functor, endOfLineChars);
}

bool OvMapSimple::hasOriginLatLongAlt()
{
  return myMapSupplement->hasOriginLatLongAlt();
}

OvPose OvMapSimple::getOriginLatLong()
{
  return myMapSupplement->getOriginLatLong();
}

double OvMapSimple::getOriginAltitude()
{
  return myMapSupplement->getOriginAltitude();
}

void OvMapSimple::setOriginLatLongAlt(bool hasOriginLatLong,
                                      const OvPose &originLatLong,
                                      double altitude,
                                      OvMapChangeDetails *changeDetails)
{
  myMapSupplement->setOriginLatLongAlt(hasOriginLatLong, originLatLong,
                                       altitude, changeDetails);
}

void OvMapSimple::writeSupplementToFunctor(OvFunctor1<const char *> *functor,
                                           const char *endOfLineChars)
{
  myMapSupplement->writeSupplementToFunctor(functor, endOfLineChars);
}

// The inactive parts are objects of their own with underscore keywords. writeToFunctor writes them
// after the active objects, while writeHeaderToFunctor leaves them out.
OvMapInfoInterface *OvMapSimple::getInactiveInfo() { return myInactiveInfo; }

OvMapObjectsInterface *OvMapSimple::getInactiveObjects()
{
  return myInactiveObjects;
}

// Gives out the map's own list, not a copy. The map deletes the lines in it, so a caller that
// wants to keep one copies it first, as set does.
std::list<OvArgumentBuilder *> *OvMapSimple::getRemainderList()
{
  return &myRemainderList;
}

// ---------------------------------------------------------------------------
// Locking, accessors, identity

int OvMapSimple::lock() { return myMutex.lock(); }
int OvMapSimple::tryLock() { return myMutex.tryLock(); }
int OvMapSimple::unlock() { return myMutex.unlock(); }

const char *OvMapSimple::getBaseDirectory() { return myBaseDirectory.c_str(); }

// File names given to readFile and writeFile use the new directory at once; the loading parser is
// told at the next reset.
void OvMapSimple::setBaseDirectory(const char *baseDirectory)
{
  myBaseDirectory = (baseDirectory != nullptr) ? baseDirectory : "";
}

// Null, not an empty text, says that no temporary directory is set; set works out its own flag
// from that.
const char *OvMapSimple::getTempDirectory()
{
  return myIsWriteToTempFile ? myTempDirectory.c_str() : nullptr;
}

void OvMapSimple::setTempDirectory(const char *tempDirectory)
{
  myIsWriteToTempFile = (tempDirectory != nullptr);
  myTempDirectory = (tempDirectory != nullptr) ? tempDirectory : "";
}

std::string OvMapSimple::createRealFileName(const char *fileName)
{
  return OvMapFilePath::createRealFileName(myBaseDirectory.c_str(), fileName,
                                           myIsMatchCase);
}

const char *OvMapSimple::getFileName() { return myFileName.c_str(); }

struct stat OvMapSimple::getReadFileStat() { return myReadFileStat; }

void OvMapSimple::setSpareFlag(bool spareFlag) { mySpareFlag = spareFlag; }
bool OvMapSimple::getSpareFlag() { return mySpareFlag; }
void OvMapSimple::setMatchCase(bool isMatchCase) { myIsMatchCase = isMatchCase; }
bool OvMapSimple::getMatchCase() { return myIsMatchCase; }
void OvMapSimple::setQuietParsing(bool isQuiet) { myIsQuietParsing = isQuiet; }

bool OvMapSimple::isPointsSectionStarted()
{
  return myLoadingPointsSectionStarted;
}

bool OvMapSimple::isLinesSectionStarted()
{
  return myLoadingLinesSectionStarted;
}

bool OvMapSimple::refresh()
{
  OvLog::log(OvLog::Terse, "OvMapSimple::refresh() not implemented");
  return true;
}

bool OvMapSimple::parseLine(char *line)
{
  if (line == nullptr)
    return false;
  // Until a data marker has been met the line is header text and goes to the parser. The scan is
  // tested as well as the flags, because the flags stay set when a later marker finds no scan.
  if (myLoadingScan == nullptr ||
      (!myLoadingPointsSectionStarted && !myLoadingLinesSectionStarted))
    return myLoadingParser->parseLine(line);

  // Past the first section marker the parser knows no keyword any more: the
  // lines are the data a file read takes in its own loop. The data scanner
  // wants a character after the last number, which a line handed over
  // without its end-of-line lacks.
  char buffer[LINE_BUFFER_SIZE];
  // Two places stay free for the newline and the terminating zero: a text of LINE_BUFFER_SIZE - 2
  // characters without a newline then fills the buffer exactly. Longer text is cut.
  size_t length = strnlen(line, LINE_BUFFER_SIZE - 2);
  memcpy(buffer, line, length);
  if (length == 0 || buffer[length - 1] != '\n')
    buffer[length++] = '\n';
  buffer[length] = '\0';
  // The scanner works on the copy, so the caller's text is not touched while numbers are
  // converted. myLoadingIsLineData carries the kind of section from one call to the next.
  return readDataLine(buffer, &myLoadingIsLineData) == DATA_LINE_OK;
}

void OvMapSimple::finishLineParsing()
{
  // Ends a series of parseLine calls, which themselves neither update the summary nor run
  // callbacks.
  lock();
  // Loaded points and segments leave the scans' change times alone, so the
  // summary would not be brought up to date by mapChanged.
  updateSummaryScan();
  mapChanged();
  unlock();
}

bool OvMapSimple::getMapId(OvMapId *mapIdOut, bool isInternalCall)
{
  if (mapIdOut == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapSimple::getMapId() null map ID param");
    return false;
  }
  // A caller that already holds the lock passes true and the lock is left as it is; the unlock
  // below has to follow the same test.
  if (!isInternalCall)
    lock();
  *mapIdOut = myMapId;
  if (!isInternalCall)
    unlock();
  return true;
}

void OvMapSimple::setSourceFileName(const char *sourceName,
                                    const char *fileName, bool isInternalCall)
{
  if (fileName == nullptr)
    fileName = "";
  // The name is the map's identity, which a peer matches against its own
  // name: it is kept whole, an absolute or ".." name too. It never becomes a
  // path here; a caller that makes a local file of a peer's name reduces it
  // with OvMapFilePath::toLocalBaseName first.

  if (!isInternalCall)
    lock();
  myMapId.setSourceName(sourceName);

  // The base directory is compared as it stands. Without a trailing
  // separator it only matches up to a separator in the name, so "maps" never
  // strips "mapsOld/a.map".
  const char *result = fileName;
  size_t baseLength = myBaseDirectory.size();
  if (baseLength > 0 &&
      strncmp(fileName, myBaseDirectory.c_str(), baseLength) == 0)
  {
    char last = myBaseDirectory[baseLength - 1];
    bool isBaseSeparated = (last == '/' || last == '\\');
    // The first baseLength characters matched, so this index lies at most on the terminating zero
    // of the name.
    char next = fileName[baseLength];
    if (isBaseSeparated)
      result = fileName + baseLength;
    else if (next == '/' || next == '\\')
      result = fileName + baseLength + 1;
    if (result != fileName)
      OvLog::log(OvLog::Normal,
                 "OvMapSimple::setSourceFileName(%s, %s) stripped base dir = %s",
                 sourceName != nullptr ? sourceName : "", fileName, result);
  }
  myMapId.setFileName(result);
  if (!isInternalCall)
    unlock();
}

// Rebuilds the map id from the file just read or written and the digest the calculator holds at
// this moment, so it has to run before the calculator is reset for other work. The source name and
// file name are carried over from the old id.
void OvMapSimple::updateMapFileInfo(const char *realFileName)
{
  // When the file cannot be examined, the size and time in the id become 0 instead of staying
  // those of an earlier file.
  if (realFileName == nullptr || stat(realFileName, &myReadFileStat) != 0)
    memset(&myReadFileStat, 0, sizeof(myReadFileStat));

  const unsigned char *digest = nullptr;
  size_t digestLength = 0;
  if (myChecksumCalculator != nullptr)
  {
    digest = myChecksumCalculator->getDigest();
    digestLength = DIGEST_LENGTH;
  }
  OvMapId newMapId(myMapId.getSourceName(), myMapId.getFileName(), digest,
                   digestLength, static_cast<int>(myReadFileStat.st_size),
                   myReadFileStat.st_mtime);
  myMapId = newMapId;
  myMapId.log("OvMapSimple::updateMapFileInfo");
}

// ---------------------------------------------------------------------------
// Callbacks and change notification

bool OvMapSimple::addToCallbackList(OvFunctor *functor, int position,
                                    std::list<OvFunctor *> *cbList)
{
  if (functor == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::addToCallbackList cannot add null functor");
    return false;
  }
  // Position 1 puts the functor ahead of those already listed, 2 behind them; another number is
  // refused and the list stays as it was. The list keeps the pointer, so the functor has to live
  // until it is removed.
  if (position == 1)
    cbList->push_front(functor);
  else if (position == 2)
    cbList->push_back(functor);
  else
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::addToCallbackList invalid position (%i)", position);
    return false;
  }
  return true;
}

void OvMapSimple::remFromCallbackList(OvFunctor *functor,
                                      std::list<OvFunctor *> *cbList)
{
  if (functor == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::remFromCallbackList cannot remove null functor");
    return;
  }
  // This takes out each entry with the same pointer, so a functor that was added twice is gone
  // after one call.
  cbList->remove(functor);
}

void OvMapSimple::invokeCallbackList(std::list<OvFunctor *> *cbList)
{
  // A callback may remove itself (or another) while the list runs.
  std::list<OvFunctor *> callbacks = *cbList;
  // Because a copy is walked, a functor taken off the list during the run is still invoked in this
  // run, so it must not be deleted before the run ends.
  for (OvFunctor *functor : callbacks)
    if (functor != nullptr)
      functor->invoke();
}

// The result is not passed on: a null functor or a wrong position shows in the log alone.
void OvMapSimple::addPreWriteFileCB(OvFunctor *functor, int position)
{
  addToCallbackList(functor, position, &myPreWriteCBList);
}

void OvMapSimple::remPreWriteFileCB(OvFunctor *functor)
{
  remFromCallbackList(functor, &myPreWriteCBList);
}

void OvMapSimple::addPostWriteFileCB(OvFunctor *functor, int position)
{
  addToCallbackList(functor, position, &myPostWriteCBList);
}

void OvMapSimple::remPostWriteFileCB(OvFunctor *functor)
{
  remFromCallbackList(functor, &myPostWriteCBList);
}

void OvMapSimple::addMapChangedCB(OvFunctor *functor, int position)
{
  myMapChangedHelper->addMapChangedCB(functor, position);
}

void OvMapSimple::remMapChangedCB(OvFunctor *functor)
{
  myMapChangedHelper->removeMapChangedCB(functor);
}

void OvMapSimple::addPreMapChangedCB(OvFunctor *functor, int position)
{
  myMapChangedHelper->addPreMapChangedCB(functor, position);
}

void OvMapSimple::remPreMapChangedCB(OvFunctor *functor)
{
  myMapChangedHelper->removePreMapChangedCB(functor);
}

void OvMapSimple::setMapChangedLogLevel(OvLog::LogLevel level)
{
  myMapChangedHelper->setCallbackLogLevel(level);
}

OvLog::LogLevel OvMapSimple::getMapChangedLogLevel()
{
  return myMapChangedHelper->getCallbackLogLevel();
}

// Finds out whether the content differs from what the last call saw and, if so, brings category
// and summary up to date and runs the callbacks. It takes no lock itself; clear, readFile and
// finishLineParsing call it with the lock held. The cost grows with the map, since the digest
// walks the points and segments at each call.
void OvMapSimple::mapChanged()
{
  OvTime infoTime = myMapInfo->getTimeChanged();
  OvTime objectsTime = myMapObjects->getTimeChanged();
  OvTime supplementTime = myMapSupplement->getTimeChanged();
  OvTime scanTime = getLatestScanTime();

  // The change times miss a change made within the millisecond of the last
  // call, and points and lines loaded line by line move no time at all: the
  // content's digest sees every change.
  unsigned char digest[DIGEST_LENGTH];
  calculateContentDigest(digest);
  bool isContentChanged = memcmp(digest, myChangedDigest, DIGEST_LENGTH) != 0;

  // The stored time stands on the left, so a positive value means that the part was changed after
  // the last call.
  bool isInfoChanged = myTimeMapInfoChanged.msecUntil(infoTime) > 0;
  bool isChanged = isContentChanged || isInfoChanged ||
                   myTimeMapObjectsChanged.msecUntil(objectsTime) > 0 ||
                   myTimeMapSupplementChanged.msecUntil(supplementTime) > 0 ||
                   myTimeMapScanChanged.msecUntil(scanTime) > 0;

  if (isChanged)
  {
    int level = myMapChangedHelper->getCallbackLogLevel();
    OvLog::log(level,
               "OvMapSimple::mapChanged() msecs-objects: %i, msecs-points: %i, "
               "msecs-mapInfo: %i msecs-supplement: %i",
               abs(myTimeMapObjectsChanged.msecUntil(objectsTime)),
               abs(myTimeMapScanChanged.msecUntil(scanTime)),
               abs(myTimeMapInfoChanged.msecUntil(infoTime)),
               abs(myTimeMapSupplementChanged.msecUntil(supplementTime)));
    // A content change may lie in any part, the info and the scans included.
    if (isInfoChanged || isContentChanged)
      updateMapCategory(nullptr);
    // Tested for a difference, not for a later time: the latest scan time can also move back, for
    // instance when scans are copied from an older map, and the summary has to follow.
    if (myTimeMapScanChanged.msecUntil(scanTime) != 0 || isContentChanged)
      updateSummaryScan();
    // Comes after the category and summary updates, so a callback that reads them gets the new
    // state.
    myMapChangedHelper->callMapChangedCallbacks();
    OvLog::log(level, "OvMapSimple: Done calling mapChanged callbacks");
  }
  else
  {
    OvLog::log(OvLog::Verbose,
               "OvMapSimple::mapChanged(): Map was not changed");
  }

  // The times and the digest taken on entry are stored, not fresh ones, so a change that a
  // callback makes is found by the next call.
  myTimeMapObjectsChanged = objectsTime;
  myTimeMapSupplementChanged = supplementTime;
  myTimeMapInfoChanged = infoTime;
  myTimeMapScanChanged = scanTime;
  memcpy(myChangedDigest, digest, DIGEST_LENGTH);
}

// ---------------------------------------------------------------------------
// Category

const char *OvMapSimple::getMapCategory()
{
  // This getter can change the category. updateMapCategory keeps a multi-source category once it
  // is set, so a map that has come down to one default or SickLaser scan is brought back to plain
  // 2D here, at the moment of asking.
  if (strcasecmp(myMapCategory.c_str(), MAP_CATEGORY_2D_MULTI_SOURCES) == 0 &&
      myScanTypeList.size() == 1 &&
      (myScanTypeList.front().empty() ||
       strcasecmp(myScanTypeList.front().c_str(), LASER_SCAN_TYPE) == 0))
    myMapCategory = MAP_CATEGORY_2D;
  return myMapCategory.c_str();
}

void OvMapSimple::updateMapCategory(const char *infoNameChanged)
{
  // The extended category is final for this method: it stays even when the info that called for it
  // is gone.
  if (strcasecmp(myMapCategory.c_str(), MAP_CATEGORY_2D_EXTENDED) == 0)
    return;

  std::string old = myMapCategory;
  const char *extendedInfoNames[] = {CUSTOM_INFO_NAME, VIVAZ_INFO_NAME};
  for (const char *infoName : extendedInfoNames)
  {
    // A null name checks both kinds of info; otherwise the loop looks just at the one the caller
    // says has changed.
    if (infoNameChanged != nullptr &&
        strcasecmp(infoNameChanged, infoName) != 0)
      continue;
    std::list<OvArgumentBuilder *> *lines = myMapInfo->getInfo(infoName);
    if (lines != nullptr && !lines->empty())
    {
      myMapCategory = MAP_CATEGORY_2D_EXTENDED;
      OvLog::log(OvLog::Normal,
                 "OvMapSimple::updateMapCategory() changing category to %s "
                 "from %s because %s found",
                 myMapCategory.c_str(), old.c_str(), infoName);
      return;
    }
  }

  if (infoNameChanged == nullptr ||
      strcasecmp(infoNameChanged, MAP_INFO_NAME) == 0)
  {
    std::list<OvArgumentBuilder *> *lines = myMapInfo->getInfo(MAP_INFO_NAME);
    if (lines != nullptr)
    {
      for (OvArgumentBuilder *line : *lines)
      {
        // The first word of the line decides. A line without words is passed over before its
        // argument 0 is asked for.
        if (line != nullptr && line->getArgc() >= 1 &&
            strcasecmp(line->getArg(0), ARG_DESC) == 0)
        {
          myMapCategory = MAP_CATEGORY_2D_EXTENDED;
          OvLog::log(OvLog::Normal,
                     "OvMapSimple::updateMapCategory() changing category to %s "
                     "from %s because %s found",
                     myMapCategory.c_str(), old.c_str(), ARG_DESC);
          return;
        }
      }
    }
  }

  if (strcasecmp(myMapCategory.c_str(), MAP_CATEGORY_2D_MULTI_SOURCES) == 0)
    return;

  if (myScanTypeList.size() >= 2)
  {
    myMapCategory = MAP_CATEGORY_2D_MULTI_SOURCES;
    OvLog::log(OvLog::Normal,
               "OvMapSimple::updateMapCategory() changing category to %s from "
               "%s because %i scan types",
               myMapCategory.c_str(), old.c_str(),
               static_cast<int>(myScanTypeList.size()));
  }
  else if (myScanTypeList.size() == 1 && !myScanTypeList.front().empty() &&
           strcasecmp(myScanTypeList.front().c_str(), LASER_SCAN_TYPE) != 0)
  {
    // One scan is enough for this category when its name is neither empty nor SickLaser: with the
    // single type Front the list size is 1 and both tests on the name hold.
    myMapCategory = MAP_CATEGORY_2D_MULTI_SOURCES;
    OvLog::log(OvLog::Normal,
               "OvMapSimple::updateMapCategory() changing category to %s from "
               "%s because scan type is %s",
               myMapCategory.c_str(), old.c_str(),
               myScanTypeList.front().c_str());
  }
  else if (strcasecmp(myMapCategory.c_str(), MAP_CATEGORY_2D) != 0)
  {
    // Reached when the category is none of the known ones, for instance empty, as
    // handleMapCategory leaves it when no category matches the keyword.
    myMapCategory = MAP_CATEGORY_2D;
    OvLog::log(OvLog::Normal,
               "OvMapSimple::updateMapCategory() changing category to %s from "
               "%s because no special cases found",
               myMapCategory.c_str(), old.c_str());
  }
}

// ---------------------------------------------------------------------------
// Header handlers

bool OvMapSimple::handleMapCategory(OvArgumentBuilder *arg)
{
  const char *keyword = (arg != nullptr) ? arg->getExtraString() : "";
  OvLog::log(OvLog::Verbose, "OvMapSimple::handleMapCategory() read category %s",
             keyword);

  // The remaining header handlers are registered here, as the parser knows just the category
  // keywords until now. The chain stops at the first failure, and myLoadingGotMapCategory then
  // stays unset, which readFile reports as an unrecognized format. The handler with a null keyword
  // takes the lines no other handler claims.
  if (!addScansToParser() ||
      !myLoadingParser->addHandler(SOURCES_KEYWORD, &mySourcesCB) ||
      !myMapInfo->addToFileParser(myLoadingParser) ||
      !myMapSupplement->addToFileParser(myLoadingParser) ||
      !myMapObjects->addToFileParser(myLoadingParser) ||
      !myInactiveInfo->addToFileParser(myLoadingParser) ||
      !myInactiveObjects->addToFileParser(myLoadingParser) ||
      !myLoadingParser->addHandler(nullptr, &myRemCB))
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::handleMapCategory: could not add handlers");
    return false;
  }

  // The longest category the keyword starts with wins; each category is
  // accepted once, so a second category line is an unknown line.
  myMapCategory.clear();
  for (const std::string &category : myMapCategoryList)
  {
    if (strncasecmp(category.c_str(), keyword, category.size()) == 0)
      myMapCategory = category;
    myLoadingParser->remHandler(category.c_str());
  }
  if (myMapCategory.empty())
    OvLog::log(OvLog::Normal,
               "OvMapSimple::handleMapCategory() error finding category for %s",
               keyword);

  myLoadingGotMapCategory = true;
  return true;
}

// Replaces the scans of the map by those the line names. Summary lines read before this one went
// into the old scans and are lost with them, so a writer has to put Sources: ahead of the scan
// summaries.
bool OvMapSimple::handleSources(OvArgumentBuilder *arg)
{
  std::list<std::string> scanTypeList;
  unsigned int argc = (arg != nullptr) ? arg->getArgc() : 0;
  for (unsigned int i = 0; i < argc; i++)
  {
    const char *type = arg->getArg(i);
    OvLog::log(OvLog::Normal, "OvMapSimple::handleSources() source #%i = %s",
               static_cast<int>(i), type);
    scanTypeList.push_back(type);
  }
  if (scanTypeList.empty())
  {
    OvLog::log(OvLog::Terse,
               "OvMapSimple::handleSources() at least one source must be "
               "specified");
    return false;
  }
  // A type the map could not write back would give a map file that reads
  // as another map: the read fails instead.
  if (!isWritableScanTypeList(scanTypeList, "handleSources"))
    return false;

  // The order is needed: the parser holds functors that live inside the old scans, so they are
  // taken out before createScans deletes those scans, and the new scans can register only once
  // they exist. dropClaimedRemainder follows because it asks the parser which keywords are taken.
  remScansFromParser(true);
  createScans(scanTypeList);
  addScansToParser();
  // Lines kept before now may carry the new scans' keywords; written back
  // after the summary lines, they would be read as those scans' lines.
  dropClaimedRemainder();
  return true;
}

// Runs at the first data marker, which ends the header. It takes the header handlers off the
// parser, settles the category and notes which section begins, so that readFile or parseLine can
// go on with raw data lines.
bool OvMapSimple::handleDataIntro(OvArgumentBuilder *arg)
{
  remScansFromParser(false);
  myMapSupplement->remFromFileParser(myLoadingParser);
  myMapInfo->remFromFileParser(myLoadingParser);
  myMapObjects->remFromFileParser(myLoadingParser);
  myInactiveInfo->remFromFileParser(myLoadingParser);
  myInactiveObjects->remFromFileParser(myLoadingParser);
  myLoadingParser->remHandler(SOURCES_KEYWORD);
  myLoadingParser->remHandler(nullptr);

  // The info lines are complete now, so an ArgDesc line or custom info can raise the category that
  // the file named.
  updateMapCategory(nullptr);

  // The writer leaves a resolution of -1 out, and a scan read without a
  // resolution line has 0: read as 0, the map saves into a file that reads
  // back as the same map.
  for (auto &entry : myTypeToScanMap)
  {
    if (entry.second->getResolution() != -1)
      continue;
    OvLog::log(OvLog::Normal,
               "OvMapSimple::handleDataIntro() scan '%s' resolution -1 read "
               "as 0, as without a resolution line",
               entry.first.c_str());
    entry.second->setResolution(0);
  }

  const char *keyword = (arg != nullptr) ? arg->getExtraString() : "";
  OvLog::log(OvLog::Verbose, "OvMapSimple::handleDataIntro %s", keyword);
  myLoadingDataTag = (keyword != nullptr) ? keyword : "";
  // This also sets the points or lines flag, which sends later parseLine calls to the data reader.
  // For an unknown marker the scan stays null.
  myLoadingScan =
      findScanWithDataKeyword(myLoadingDataTag.c_str(), &myLoadingIsLineData);
  // Stops the parser: the data sections are read line by line.
  return false;
}

// Keeps a header line that no handler claimed, so that writing the map gives it back. makeKeptLine
// returns a new object, which the list then owns, or null for a line that could not come back as
// itself. The result is true in both cases, so an unknown line does not end the read.
bool OvMapSimple::handleRemainder(OvArgumentBuilder *arg)
{
  OvArgumentBuilder *kept = (arg != nullptr) ? makeKeptLine(arg) : nullptr;
  if (kept != nullptr)
    myRemainderList.push_back(kept);
  return true;
}

namespace
{
// The keyword the file parser takes from a line that starts with neither
// white space nor a double quote: its first word, at most the parser's
// keyword length.
std::string plainKeyword(const char *text)
{
  // For the text Foo: 1 2 the count stops at the first blank after 4 characters, and the result is
  // Foo: with its colon.
  size_t length = 0;
  while (text[length] != '\0' &&
         isspace(static_cast<unsigned char>(text[length])) == 0)
    ++length;
  return std::string(text, std::min(length, OvFileParser::MAX_KEYWORD_LENGTH));
}
} // namespace

// Returns a new line, owned by the caller, or null when the line has to be dropped; arg itself is
// neither changed nor kept.
OvArgumentBuilder *OvMapSimple::makeKeptLine(const OvArgumentBuilder *arg)
{
  // A kept line is written back as its words joined by single blanks. Read
  // again, that text loses its blank escapes, and leading white space and
  // double quotes (a leading quote starts a quoted keyword). The line is
  // kept in the form it reads back as, so that the map read from its own
  // file is the same map.
  const std::string written = arg->getFullString();
  const std::string text = OvMapFileFormat::removeBlankEscapes(written);
  size_t start = 0;
  // For a text that has a blank and a double quote before Foo, start ends at 2 and the kept text
  // begins with Foo.
  while (start < text.size() &&
         (text[start] == '"' ||
          isspace(static_cast<unsigned char>(text[start])) != 0))
    ++start;
  if (start == text.size())
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::handleRemainder() dropping '%s': written back, "
               "it would read as an empty line",
               written.c_str());
    return nullptr;
  }

  const char *readBack = text.c_str() + start;
  // Removing quotes and escapes can change the first word, so the question is put for the keyword
  // the next read would see, not for the one the parser has just taken.
  std::string keyword = plainKeyword(readBack);
  if (isClaimedKeyword(keyword))
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::handleRemainder() dropping '%s': written back, "
               "it would read as a '%s' line",
               written.c_str(), keyword.c_str());
    return nullptr;
  }

  // A trial line with the same argument limit as arg. When it splits into the same arguments, a
  // copy of arg is stored; otherwise the trial line itself is kept.
  OvArgumentBuilder *kept = new OvArgumentBuilder(arg->getMaxArgs());
  kept->addPlain(readBack);
  if (OvMapFileFormat::isSameArgs(*kept, *arg))
  {
    delete kept;
    return new OvArgumentBuilder(*arg);
  }
  OvLog::log(OvLog::Normal,
             "OvMapSimple::handleRemainder() keeping '%s' as '%s', the form "
             "it reads back as",
             written.c_str(), kept->getFullString());
  return kept;
}

// The answer holds for the handlers registered at this moment: it changes when handleSources swaps
// the scans, and after handleDataIntro the header handlers are gone, so it is meaningful while the
// header is read.
bool OvMapSimple::isClaimedKeyword(const std::string &keyword)
{
  return myLoadingParser->hasHandler(keyword.c_str());
}

void OvMapSimple::dropClaimedRemainder()
{
  for (auto it = myRemainderList.begin(); it != myRemainderList.end();)
  {
    // Entries are used without a null test because handleRemainder does not store null.
    const char *text = (*it)->getFullString();
    std::string keyword = plainKeyword(text);
    if (!isClaimedKeyword(keyword))
    {
      ++it;
      continue;
    }
    OvLog::log(OvLog::Normal,
               "OvMapSimple::handleSources() dropping '%s', kept before its "
               "keyword belonged to a scan",
               text);
    // text may point into this line, so the log call above has to come before the delete.
    delete *it;
    it = myRemainderList.erase(it);
  }
}

// Registers the header handlers and both data markers of the scans, and records which type a
// marker belongs to, for isDataTag and findScanWithDataKeyword. A scan that cannot register is
// skipped while the others go on; the caller sees false.
bool OvMapSimple::addScansToParser()
{
  if (myLoadingParser == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::addScansToParser() error, loading parser is null");
    return false;
  }
  if (myTypeToScanMap.empty())
  {
    OvLog::log(OvLog::Normal,
               "OvMapSimple::addScansToParser() error, no maps scans");
    return false;
  }

  bool isOk = true;
  for (auto &entry : myTypeToScanMap)
  {
    OvMapScan *scan = entry.second;
    if (!scan->addToFileParser(myLoadingParser))
    {
      OvLog::log(OvLog::Normal,
                 "OvMapSimple::addScansToParser() error, could not add scan "
                 "for %s",
                 entry.first.c_str());
      isOk = false;
      continue;
    }
    OvLog::log(OvLog::Verbose,
               "OvMapSimple::addScansToParser() adding for type %s points "
               "keyword %s lines keyword %s",
               entry.first.c_str(), scan->getPointsKeyword(),
               scan->getLinesKeyword());
    const char *keywords[] = {scan->getPointsKeyword(), scan->getLinesKeyword()};
    for (const char *keyword : keywords)
    {
      if (OvUtil::isStrEmpty(keyword))
        continue;
      // emplace would leave an entry with an equal tag alone, so the old one is erased first and
      // the tag leads to the present scan type.
      myDataTagToScanTypeMap.erase(std::string(keyword));
      myDataTagToScanTypeMap.emplace(keyword, entry.first);
      unsigned char first = static_cast<unsigned char>(keyword[0]);
      // Markers match in upper and lower case, so both forms of the first letter are entered; for
      // DATA these are d and D.
      myDataTagFirstChars[tolower(first)] = true;
      myDataTagFirstChars[toupper(first)] = true;
      if (!myLoadingParser->addHandler(keyword, &myDataIntroCB))
      {
        OvLog::log(OvLog::Normal,
                   "OvMapSimple::addScansToParser() error, could not handler "
                   "for %s",
                   keyword);
        isOk = false;
      }
    }
  }
  return isOk;
}

// Has to run while the old scans still exist, since it asks them for their handlers and keywords.
// With true, used before the scans are replaced, the data markers go as well; with false they
// stay. The tag map is not touched in either case.
bool OvMapSimple::remScansFromParser(bool isRemovePointsAndLinesKeywords)
{
  if (myLoadingParser == nullptr || myTypeToScanMap.empty())
    return false;
  bool isOk = true;
  for (auto &entry : myTypeToScanMap)
  {
    OvMapScan *scan = entry.second;
    if (!scan->remFromFileParser(myLoadingParser))
      isOk = false;
    if (!isRemovePointsAndLinesKeywords)
      continue;
    const char *keywords[] = {scan->getPointsKeyword(), scan->getLinesKeyword()};
    for (const char *keyword : keywords)
      if (!OvUtil::isStrEmpty(keyword) &&
          !myLoadingParser->remHandler(keyword, true))
        isOk = false;
  }
  return isOk;
}

bool OvMapSimple::isDataTag(const char *line)
{
  // A cheap test first: a data line such as 120 45 starts with a digit, which is not in the table
  // unless a scan type begins with it, so the map lookup is skipped. An empty line is turned away
  // too, as no marker enters the zero character.
  if (line == nullptr ||
      !myDataTagFirstChars[static_cast<unsigned char>(line[0])])
    return false;
  auto it = myDataTagToScanTypeMap.find(line);
  if (it == myDataTagToScanTypeMap.end())
    return false;
  // The registered tag is stored, not the line, which still carries its end-of-line characters.
  myLoadingDataTag = it->first;
  return true;
}

// Besides finding the scan it sets the flag for the kind of section, which then stays set until
// reset. On failure neither the flags nor the output value change.
OvMapScan *OvMapSimple::findScanWithDataKeyword(const char *dataTag,
                                                bool *isLineDataOut)
{
  if (OvUtil::isStrEmpty(dataTag))
    return nullptr;
  auto tagIt = myDataTagToScanTypeMap.find(dataTag);
  if (tagIt == myDataTagToScanTypeMap.end())
    return nullptr;
  auto scanIt = myTypeToScanMap.find(tagIt->second);
  // A tag can outlast its scan: replacing the scans leaves the tag map as it is, so the type is
  // looked up anew each time and a tag of a vanished type gives null.
  if (scanIt == myTypeToScanMap.end())
    return nullptr;
  OvMapScan *scan = scanIt->second;
  bool isLineData = strcasecmp(dataTag, scan->getLinesKeyword()) == 0;
  if (isLineData)
    myLoadingLinesSectionStarted = true;
  else
    myLoadingPointsSectionStarted = true;
  if (isLineDataOut != nullptr)
    *isLineDataOut = isLineData;
  return scan;
}

// Takes one raw line: a marker switches the scan and the kind of section, another line is data for
// the current one. readDataSections goes on after DATA_LINE_BAD and stops at DATA_LINE_NO_SCAN,
// while parseLine returns false for both. The caller keeps the value behind isLineData between
// calls, as it says how the next data line is read.
int OvMapSimple::readDataLine(char *line, bool *isLineData)
{
  if (isDataTag(line))
  {
    myLoadingScan = findScanWithDataKeyword(myLoadingDataTag.c_str(), isLineData);
    if (myLoadingScan == nullptr)
    {
      OvLog::log(OvLog::Normal,
                 "OvMapSimple::readFile() cannot find scan for data tag %s (is "
                 "line = %i)",
                 myLoadingDataTag.c_str(), *isLineData ? 1 : 0);
      return DATA_LINE_NO_SCAN;
    }
    OvLog::log(OvLog::Verbose,
               "OvMapSimple::readFile() found scan type %s for data tag %s (is "
               "line = %i)",
               myLoadingScan->getScanType(), myLoadingDataTag.c_str(),
               *isLineData ? 1 : 0);
    return DATA_LINE_OK;
  }

  if (*isLineData)
  {
    if (!readLineSegment(line))
    {
      OvLog::log(OvLog::Normal,
                 "OvMapSimple::readFile() error reading line data '%s'", line);
      return DATA_LINE_BAD;
    }
    return DATA_LINE_OK;
  }
  return readDataPoint(line) ? DATA_LINE_OK : DATA_LINE_BAD;
}

// ---------------------------------------------------------------------------
// Reading

bool OvMapSimple::readDataSections(FILE *file, bool *isLineData)
{
  // The file is read in large blocks, which are digested as they come; the
  // blocks are then cut into the lines fgets would give (each at most
  // LINE_BUFFER_SIZE - 1 characters, a longer line cut up). A line at a
  // time through stdio and the digest would cost more than the scanning.
  std::vector<char> block(DATA_BLOCK_SIZE + 1);
  char line[LINE_BUFFER_SIZE];
  const size_t maxLineLength = LINE_BUFFER_SIZE - 1;
  // begin and end bound the bytes not yet handed on. The parser has stopped right behind the first
  // marker line, so the first block starts with the data of that section, whose kind comes in
  // through isLineData.
  size_t begin = 0;
  size_t end = 0;
  bool isEndOfFile = false;
  for (;;)
  {
    const char *start = block.data() + begin;
    size_t available = end - begin;
    const char *newline = static_cast<const char *>(
        memchr(start, '\n', std::min(available, maxLineLength)));
    size_t length;
    if (newline != nullptr)
      length = static_cast<size_t>(newline - start) + 1;
    else if (available >= maxLineLength)
      length = maxLineLength;
    else if (!isEndOfFile)
    {
      // The unfinished line moves to the front; the two ranges can overlap, hence memmove. It is
      // shorter than maxLineLength, so the rest of the block is free for the next read.
      memmove(block.data(), start, available);
      begin = 0;
      end = available;
      // A result of 0 means the end of the file or an error alike; readFile asks ferror afterwards
      // to tell them apart.
      size_t got = fread(block.data() + end, 1, DATA_BLOCK_SIZE - end, file);
      if (got == 0)
        isEndOfFile = true;
      else if (myChecksumCalculator != nullptr)
      {
        // As in a line read by fgets, a zero byte itself is not digested.
        const char *text = block.data() + end;
        const char *textEnd = text + got;
        // The bytes 1, 2, zero, 3 are digested as 12 and then 3. After the last piece text becomes
        // textEnd + 1; the spare byte at the end of block keeps that pointer within bounds even
        // when the block is full.
        while (text < textEnd)
        {
          const char *zero = static_cast<const char *>(
              memchr(text, '\0', static_cast<size_t>(textEnd - text)));
          const char *stop = (zero != nullptr) ? zero : textEnd;
          myChecksumCalculator->appendBytes(text, static_cast<size_t>(stop - text));
          text = stop + 1;
        }
      }
      end += got;
      continue;
    }
    else if (available == 0)
    {
      // A last line without a newline takes the branch below first, so nothing is left over when
      // this is reached.
      OvLog::log(OvLog::Verbose, "OvMapSimple::readFile() end of file found");
      return true;
    }
    else
      length = available;

    // The scanners write into the text while they convert a number, so they get a copy with its
    // own terminating zero instead of the block.
    memcpy(line, start, length);
    line[length] = '\0';
    begin += length;
    // A line that cannot be read as data is passed over and the read goes on; a marker without a
    // scan ends it.
    if (readDataLine(line, isLineData) == DATA_LINE_NO_SCAN)
      return false;
  }
}

// Empties the map, reads the header through the parser and the data through readDataSections, then
// updates summary and map id and, on success, the file name, and runs mapChanged. The lock is held
// throughout, callbacks included. After a false result the old content is gone, myFileName still
// has its earlier value and mapChanged has not run.
bool OvMapSimple::readFile(const char *fileName, char *errorBuffer,
                           size_t errorBufferLen,
                           unsigned char *md5DigestBuffer,
                           size_t md5DigestBufferLen)
{
  if (fileName == nullptr)
    fileName = "";
  // The buffer starts empty, and later messages are written just when it still is, so the first
  // cause found is the one reported.
  bool hasErrorBuffer = (errorBuffer != nullptr && errorBufferLen > 0);
  if (hasErrorBuffer)
    errorBuffer[0] = '\0';

  lock();
  // This happens before the file is opened, so a file that cannot be opened empties the map as
  // well.
  myMapInfo->clear();
  myMapObjects->clear();
  myMapSupplement->clear();
  for (auto &entry : myTypeToScanMap)
    entry.second->clear();
  myInactiveInfo->clear();
  myInactiveObjects->clear();
  deleteRemainder();
  // What an earlier read met must not make this one look further along.
  myLoadingDataTag.clear();
  myLoadingScan = nullptr;
  myLoadingIsLineData = false;
  // Each read needs a new parser, because handleMapCategory and handleDataIntro take handlers away
  // as the header goes by.
  reset();

  // Without a name the base directory itself would be opened.
  std::string realFileName =
      (fileName[0] != '\0') ? createRealFileName(fileName) : std::string();
  OvLog::log(OvLog::Normal, "Opening map file %s, given %s",
             realFileName.c_str(), fileName);
  FILE *file = realFileName.empty()
                   ? nullptr
                   : OvUtil::fopen(realFileName.c_str(), "rb", true);
  if (file == nullptr)
  {
    OvLog::log(OvLog::Terse, "Cannot open file '%s'", realFileName.c_str());
    if (hasErrorBuffer)
      snprintf(errorBuffer, errorBufferLen,
               "Map invalid: cannot open file '%s'", fileName);
    OvLog::log(OvLog::Normal,
               "OvMapSimple::readFile() '%s' not read; the map was emptied",
               fileName);
    unlock();
    return false;
  }

  OvTime started;
  if (myChecksumCalculator != nullptr)
  {
    // Header lines reach the digest through this functor as the parser takes them;
    // readDataSections adds the data itself. Resetting first keeps an earlier file out of the
    // digest.
    myChecksumCalculator->reset();
    myLoadingParser->setPreParseFunctor(myChecksumCalculator->getFunctor());
  }
  else
  {
    myLoadingParser->setPreParseFunctor(nullptr);
  }

  char line[LINE_BUFFER_SIZE];
  // The parser's message gets a buffer of its own: it is an argument of the snprintf that fills
  // errorBuffer, and source and target of that call must not overlap.
  std::vector<char> parseError;
  if (hasErrorBuffer)
    parseError.assign(errorBufferLen, '\0');
  bool isOk = myLoadingParser->parseFile(
      file, line, LINE_BUFFER_SIZE, false,
      hasErrorBuffer ? parseError.data() : nullptr, errorBufferLen);

  // A false result alone is no error, since handleDataIntro stops the parser with it at the first
  // marker. The empty data tag shows that no marker was reached.
  if (!isOk && myLoadingDataTag.empty())
  {
    if (hasErrorBuffer)
    {
      parseError[errorBufferLen - 1] = '\0';
      snprintf(errorBuffer, errorBufferLen,
               "Map invalid: '%s' not a valid map (%s)", fileName,
               parseError.data());
      errorBuffer[errorBufferLen - 1] = '\0';
    }
    OvLog::log(OvLog::Terse, "Could not load map file '%s'", fileName);
  }
  if (!myLoadingGotMapCategory)
  {
    if (hasErrorBuffer && errorBuffer[0] == '\0')
      snprintf(errorBuffer, errorBufferLen,
               "Map invalid, '%s' was not a map file", fileName);
    OvLog::log(OvLog::Terse,
               "Could not load map file '%s' it was not a recognized map format",
               fileName);
  }

  // The header ended well only at the marker of a scan the map has.
  bool isLineData = false;
  // Looked up again from the tag, so that a failed header, a missing marker and an unknown marker
  // all come out as a null scan; an empty tag gives null at once.
  myLoadingScan = findScanWithDataKeyword(myLoadingDataTag.c_str(), &isLineData);
  isOk = (myLoadingScan != nullptr);

  if (isOk)
    isOk = readDataSections(file, &isLineData);
  // Kept for parseLine, which can then add data lines to the section in which the file ended.
  myLoadingIsLineData = isLineData;
  // An I/O error must not pass for the end of the file.
  if (ferror(file))
  {
    OvLog::log(OvLog::Terse, "OvMapSimple::readFile() error reading %s: %s",
               realFileName.c_str(), strerror(errno));
    if (hasErrorBuffer && errorBuffer[0] == '\0')
      snprintf(errorBuffer, errorBufferLen,
               "Map invalid: error reading file '%s'", fileName);
    isOk = false;
  }

  // Has to come before the log call below, whose point count for a null type may be read from the
  // summary scan.
  updateSummaryScan();
  OvLog::log(OvLog::Normal,
             "OvMapSimple::readFile() %s took %i msecs to read map of %i points",
             realFileName.c_str(), started.elapsedMsec(),
             getNumPoints(nullptr));
  fclose(file);

  // The calculator still holds the digest of this file here, and the map id is complete before
  // mapChanged runs the callbacks.
  updateMapFileInfo(realFileName.c_str());

  if (myChecksumCalculator != nullptr)
  {
    if (md5DigestBuffer != nullptr && md5DigestBufferLen > 0)
    {
      // The digest is cut or padded to the buffer: 8 bytes receive its first half, 20 bytes
      // receive the 16 and then 4 zeros.
      memset(md5DigestBuffer, 0, md5DigestBufferLen);
      memcpy(md5DigestBuffer, myChecksumCalculator->getDigest(),
             std::min(md5DigestBufferLen, DIGEST_LENGTH));
    }
    // Later parseLine calls use the same parser and must not feed lines into the finished digest.
    myLoadingParser->setPreParseFunctor(nullptr);
  }

  if (isOk)
  {
    // Set on success alone, so a failed read does not give its name to a partly filled map.
    myFileName = fileName;
    int level = myMapChangedHelper->getCallbackLogLevel();
    OvLog::log(level, "OvMapSimple:: Calling mapChanged()");
    mapChanged();
    OvLog::log(level, "OvMapSimple:: Finished mapChanged()");
  }
  else
  {
    // The parts keep what was read before the failure; the caller must not
    // take them for the file's content.
    if (hasErrorBuffer && errorBuffer[0] == '\0')
      snprintf(errorBuffer, errorBufferLen,
               "Map invalid: '%s' has no data section of a known scan",
               fileName);
    OvLog::log(OvLog::Normal,
               "OvMapSimple::readFile() '%s' not read completely; the map "
               "holds only what was read before the failure",
               fileName);
  }
  unlock();
  return isOk;
}

// ---------------------------------------------------------------------------
// Writing

int OvMapSimple::getNextTempFileNumber()
{
  // The number is returned from a local copy, since another map may raise the counter right after
  // the unlock.
  ourTempFileNumberMutex.lock();
  int number = ++ourTempFileNumber;
  ourTempFileNumberMutex.unlock();
  return number;
}

bool OvMapSimple::moveFile(const char *from, const char *to,
                           std::string *errorText)
{
  return OvUtil::moveFile(from, to, errorText);
}

// Writes the map to a new file and puts that in the target's place. With isInternalCall true the
// caller already holds the lock. The digest is taken from the text as it is written and goes into
// the map id and, if given, md5DigestBuffer. A fileTimestamp of -1 leaves the file time as the
// write set it. mapChanged is not called.
bool OvMapSimple::writeFile(const char *fileName, bool isInternalCall,
                            unsigned char *md5DigestBuffer,
                            size_t md5DigestBufferLen, time_t fileTimestamp)
{
  if (fileName == nullptr)
    fileName = "";
  if (!isInternalCall)
    lock();
  updateMapCategory(nullptr);
  invokeCallbackList(&myPreWriteCBList);

  std::string realFileName =
      (fileName[0] != '\0') ? createRealFileName(fileName) : std::string();
  // The file a symbolic link names is replaced, not the link.
  std::string targetName = realFileName;
  struct stat linkInfo;
  // lstat looks at the link itself, where stat would follow it. realpath allocates the resolved
  // name, which free releases; when it fails, as for a link that leads nowhere, the link's own
  // name stays the target.
  if (!realFileName.empty() && lstat(realFileName.c_str(), &linkInfo) == 0 &&
      S_ISLNK(linkInfo.st_mode))
  {
    char *resolved = realpath(realFileName.c_str(), nullptr);
    if (resolved != nullptr)
    {
      targetName = resolved;
      free(resolved);
    }
  }

  // The text goes to a new file beside the target, which replaces the
  // target only once it is complete: a failed write leaves the old file.
  std::string tempName;
  int fd = -1;
  // The value for a missing file name, where no file is created and errno says nothing about it.
  int createErrno = EINVAL;
  if (!realFileName.empty())
  {
    // The process id and the counter make the name differ between processes and between saves of
    // one process. With 32-bit integers the text has at most 30 characters, so the buffer is large
    // enough.
    char prefix[64];
    snprintf(prefix, sizeof(prefix), "OvMap.%d.%d.", static_cast<int>(getpid()),
             getNextTempFileNumber());
    fd = OvUtil::createFileBeside(targetName.c_str(), prefix, &tempName);
    // Saved at once, because later calls may overwrite errno before it is logged.
    createErrno = errno;
  }
  // The temporary directory setting decides just this log line; the new file is created beside the
  // target in either case.
  if (myIsWriteToTempFile && fd >= 0)
    OvLog::log(OvLog::Normal, "Writing map %s to temp file %s\n", fileName,
               tempName.c_str());
  FILE *file = nullptr;
  if (fd >= 0)
  {
    OvUtil::setModeForTarget(fd, targetName.c_str());
    // On success the stream owns the descriptor and fclose closes it. If fdopen fails, the
    // descriptor and the empty file have to be released by hand.
    file = fdopen(fd, "wb");
    if (file == nullptr)
    {
      createErrno = errno;
      close(fd);
      unlink(tempName.c_str());
    }
  }
  // A missing name, a failed creation and a failed fdopen all end here, before the content of the
  // target has been touched.
  if (file == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvMap: Cannot open file '%s' for writing",
               realFileName.c_str());
    if (!realFileName.empty())
      OvLog::log(OvLog::Normal,
                 "OvMapSimple::writeFile() cannot create a file beside %s: %s",
                 targetName.c_str(), strerror(createErrno));
    invokeCallbackList(&myPostWriteCBList);
    if (!isInternalCall)
      unlock();
    return false;
  }

  OvTime started;
  if (myChecksumCalculator != nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapSimple::writeFile() recalculating checksum");
    myChecksumCalculator->reset();
  }
  CheckedFileWriter fileWriter(file, myChecksumCalculator);
  writeToFunctor(&fileWriter, "\n");
  // The sink may still hold a partial block, which has to reach the stream before getErrno and
  // fflush can tell whether the write went well.
  fileWriter.flush();

  OvLog::log(OvLog::Normal,
             "OvMapSimple::writeFile() took %i msecs to write map of %i points",
             started.elapsedMsec(), getNumPoints(""));

  // Every byte has to be on disk before the old file is given up.
  std::string failed;
  if (fileWriter.getErrno() != 0)
    failed = OvUtil::errnoText("write", tempName, fileWriter.getErrno());
  // The call stands left of the test here and in the next two steps, so syncing and closing happen
  // even after an earlier failure, and failed.empty() keeps the first message. fflush hands the
  // stream's buffer to the system and fsync pushes it to the device, so they need this order.
  if (fflush(file) != 0 && failed.empty())
    failed = OvUtil::errnoText("write", tempName, errno);
  if (fsync(fileno(file)) != 0 && failed.empty())
    failed = OvUtil::errnoText("fsync", tempName, errno);
  if (fclose(file) != 0 && failed.empty())
    failed = OvUtil::errnoText("close", tempName, errno);
  if (!failed.empty())
  {
    OvLog::log(OvLog::Terse,
               "Error saving map file %s.  Temp file cannot be written. (%s)",
               fileName, failed.c_str());
    // The target still has its old content; just the unfinished new file is removed.
    unlink(tempName.c_str());
    if (myChecksumCalculator != nullptr)
      myChecksumCalculator->setSecondFunctor(nullptr);
    if (!isInternalCall)
      unlock();
    return false;
  }

  if (!moveFile(tempName.c_str(), targetName.c_str(), &failed))
  {
    OvLog::log(OvLog::Terse,
               "Error saving map file %s.  Temp file cannot be moved. (%s)",
               fileName, failed.c_str());
    unlink(tempName.c_str());
    if (myChecksumCalculator != nullptr)
      myChecksumCalculator->setSecondFunctor(nullptr);
    if (!isInternalCall)
      unlock();
    return false;
  }

  // Done before updateMapFileInfo, whose stat then puts the wanted time into the map id.
  if (fileTimestamp != -1)
  {
    OvLog::log(OvLog::Normal, "OvMapSimple::writeFile() setting time of %s",
               realFileName.c_str());
    OvUtil::changeFileTimestamp(realFileName.c_str(), fileTimestamp);
  }

  myFileName = fileName;
  updateMapFileInfo(realFileName.c_str());

  if (myChecksumCalculator != nullptr)
  {
    if (md5DigestBuffer != nullptr && md5DigestBufferLen > 0)
    {
      memset(md5DigestBuffer, 0, md5DigestBufferLen);
      memcpy(md5DigestBuffer, myChecksumCalculator->getDigest(),
             std::min(md5DigestBufferLen, DIGEST_LENGTH));
    }
    myChecksumCalculator->setSecondFunctor(nullptr);
  }

  invokeCallbackList(&myPostWriteCBList);
  OvLog::log(OvLog::Normal, "Saved map file %s", fileName);
  if (!isInternalCall)
    unlock();
  return true;
}

void OvMapSimple::writeSourcesToFunctor(OvFunctor1<const char *> *functor,
                                        const char *endOfLineChars)
{
  // The default scan gets no line. Testing the first type is enough, because createScans accepts
  // an empty type just as the single entry.
  if (myScanTypeList.empty() || myScanTypeList.front().empty())
    return;
  std::string line = SOURCES_KEYWORD;
  for (const std::string &type : myScanTypeList)
  {
    // The types Front and Back give the line Sources: Front Back. The blank is the separator, so a
    // type must not hold one; isWritableScanTypeList refuses such names.
    line += " ";
    line += type;
  }
  line += (endOfLineChars != nullptr) ? endOfLineChars : "";
  functor->invoke(line.c_str());
}

// Writes the whole map as text, the category line first, because the reader has no other handlers
// before it. A null end of line counts as empty. writeFile and calculateChecksum both pass a
// newline, so the same content gives the same digest in both.
void OvMapSimple::writeToFunctor(OvFunctor1<const char *> *functor,
                                 const char *endOfLineChars)
{
  if (functor == nullptr)
    return;
  if (endOfLineChars == nullptr)
    endOfLineChars = "";

  OvUtil::functorPrintf(functor, "%s%s", getMapCategory(), endOfLineChars);
  writeContentToFunctor(functor, endOfLineChars);
}

// Writes what follows the category line. Sources: goes ahead of the scan summaries because
// handleSources replaces the scans, and the header parts go ahead of the data because the first
// marker ends the header.
void OvMapSimple::writeContentToFunctor(OvFunctor1<const char *> *functor,
                                        const char *endOfLineChars,
                                        bool isWithData)
{
  writeSourcesToFunctor(functor, endOfLineChars);
  for (const std::string &type : myScanTypeList)
  {
    OvMapScan *scan = getScan(type.c_str());
    if (scan != nullptr)
      scan->writeScanToFunctor(functor, endOfLineChars, type.c_str());
  }

  myMapSupplement->writeSupplementToFunctor(functor, endOfLineChars);
  myMapInfo->writeInfoToFunctor(functor, endOfLineChars);
  myMapObjects->writeObjectListToFunctor(functor, endOfLineChars);
  myInactiveInfo->writeInfoToFunctor(functor, endOfLineChars);
  myInactiveObjects->writeObjectListToFunctor(functor, endOfLineChars);

  // Kept lines come after the known header parts; makeKeptLine and dropClaimedRemainder have
  // sorted out those that would be read as a line of such a part.
  for (OvArgumentBuilder *line : myRemainderList)
    if (line != nullptr)
      OvUtil::functorPrintf(functor, "%s%s", line->getFullString(),
                            endOfLineChars);

  if (!isWithData)
    return;
  for (const std::string &type : myScanTypeList)
  {
    OvMapScan *scan = getScan(type.c_str());
    if (scan != nullptr)
      scan->writeLinesToFunctor(functor, endOfLineChars, type.c_str());
  }
  // The points marker is written even for a scan without points, so an empty map still has the
  // marker that readFile needs to accept the file. The segments above write nothing when there are
  // none.
  for (const std::string &type : myScanTypeList)
  {
    OvMapScan *scan = getScan(type.c_str());
    if (scan != nullptr)
      scan->writePointsToFunctor(functor, endOfLineChars, type.c_str());
  }
}

// Writes the header lines without data, inactive parts and kept lines. A given maxCategory
// replaces the map's own category, even by a higher one, and a text that is neither the extended
// nor the multi-source category counts as plain 2D.
void OvMapSimple::writeHeaderToFunctor(OvFunctor1<const char *> *functor,
                                       const char *endOfLineChars,
                                       bool isOverrideAsSingleScan,
                                       const char *maxCategory)
{
  if (functor == nullptr)
    return;
  if (endOfLineChars == nullptr)
    endOfLineChars = "";

  std::string category = getMapCategory();
  if (maxCategory != nullptr)
  {
    if (strcasecmp(maxCategory, MAP_CATEGORY_2D_EXTENDED) == 0)
      category = MAP_CATEGORY_2D_EXTENDED;
    else if (strcasecmp(maxCategory, MAP_CATEGORY_2D_MULTI_SOURCES) == 0)
      category = MAP_CATEGORY_2D_MULTI_SOURCES;
    else
    {
      category = MAP_CATEGORY_2D;
      // The plain 2D form carries one scan, so this choice overrides the caller's flag.
      isOverrideAsSingleScan = true;
    }
  }
  else if (isOverrideAsSingleScan)
  {
    category = MAP_CATEGORY_2D;
  }

  OvUtil::functorPrintf(functor, "%s%s", category.c_str(), endOfLineChars);
  if (isOverrideAsSingleScan)
  {
    // Null gives the summary scan, or the one scan of a single-scan map. With the types Front and
    // Back, a header for plain 2D thus has no Sources: line and one set of summary lines, with the
    // values of the last summary update.
    OvMapScan *scan = getScan(nullptr);
    if (scan != nullptr)
      scan->writeScanToFunctor(functor, endOfLineChars, nullptr);
  }
  else
  {
    writeSourcesToFunctor(functor, endOfLineChars);
    for (const std::string &type : myScanTypeList)
    {
      OvMapScan *scan = getScan(type.c_str());
      if (scan != nullptr)
        scan->writeScanToFunctor(functor, endOfLineChars, type.c_str());
    }
  }

  myMapSupplement->writeSupplementToFunctor(functor, endOfLineChars);
  myMapInfo->writeInfoToFunctor(functor, endOfLineChars);
  myMapObjects->writeObjectListToFunctor(functor, endOfLineChars);
}

// Gives the digest of the text that writeToFunctor produces now, without a file and without
// running the write callbacks. A buffer of fewer than 16 bytes is refused, not filled in part as
// in readFile.
bool OvMapSimple::calculateChecksum(unsigned char *md5DigestBuffer,
                                    size_t md5DigestBufferLen)
{
  if (md5DigestBuffer == nullptr || md5DigestBufferLen < DIGEST_LENGTH)
    return false;

  lock();
  // The shared calculator loses the digest of the last file here; updateMapFileInfo has already
  // handed that one to the map id. Without a shared calculator a temporary one does the work, and
  // deleting the null pointer otherwise has no effect.
  OvMD5Calculator *calculator = myChecksumCalculator;
  OvMD5Calculator *temporary = nullptr;
  if (calculator == nullptr)
    calculator = temporary = new OvMD5Calculator();
  calculator->reset();
  // Bytes of the buffer beyond the first 16 stay zero.
  memset(md5DigestBuffer, 0, md5DigestBufferLen);
  {
    // Leaving this block flushes the sink, so the calculator has the whole text before getDigest.
    DigestSink sink(calculator);
    writeToFunctor(&sink, "\n");
  }
  memcpy(md5DigestBuffer, calculator->getDigest(), DIGEST_LENGTH);
  delete temporary;
  unlock();
  return true;
}
