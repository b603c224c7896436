/*
 * Holds the points and line segments of a map scan together with their counts, bounds, sort flags
 * and resolution, and moves them between memory, map file text and change records. On reading,
 * header lines reach the handlers through functors registered with a file parser, and data lines
 * end in the load methods, which append the entry and widen the bounds. The setters instead
 * replace a whole list, recompute its bounds and can record what changed. The text writers choose
 * a fast whole-number form from the stored bounds, so these must cover the data. A scan built with
 * a null type is a summary, which addScan can fill with counts that have no data behind them.
 */
#include "OvMapScan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvLog.h"
#include "OvMapChangeDetails.h"
#include "OvMapFileFormat.h"
#include "OvMapFileLineSetWriter.h"
#include "OvMapTextBlockSink.h"
#include "OvUtil.h"

// Ends the summary lines recorded in change details; the functor writers take their line ending
// from the caller instead.
const char *OvMapScan::EOL_CHARS = "";

namespace {

// Bounds of an empty scan: any first point widens both.
const double SENTINEL_MAX = -2147483648.0;
// Each name tells which bound the value starts, not how large it is: a maximum starts at the
// smallest 32-bit integer and a minimum at the largest. An empty scan therefore has its minimum
// above its maximum.
const double SENTINEL_MIN = 2147483647.0;

// Keeps null out of the std::string constructor and the %s formats, neither of which may be given
// one.
const char *orEmpty(const char *text)
{
  return (text != nullptr) ? text : "";
}

// These are the words written on the PointsAreSorted and LinesAreSorted lines.
const char *boolText(bool value)
{
  return value ? "true" : "false";
}

// The count comes from a file header and may be far too large, so it only serves as a hint up to
// the cap. A bigger list still loads in full, because push_back grows the vector past the
// reservation. Callers pass positive counts only.
int reservationFor(int count)
{
  return std::min(count, OvMapScan::MAX_RESERVED_ENTRIES);
}

// A value the whole-number line form can take without overflowing the cast;
// bounds normally guarantee it, but a NaN slips past every bound test.
bool fitsIntegerForm(double value)
{
  // Both comparisons are false for a NaN, so it fails here and its line goes through the general
  // %.0f formatting.
  return value > OvMapFileFormat::INTEGER_FORM_LOWER &&
         value < OvMapFileFormat::INTEGER_FORM_UPPER;
}

/// Writes one whole-number data line: formatted in place when block (the
/// functor as a block sink) is not null, else through buffer and the functor.
void writeIntegerLine(OvFunctor1<const char *> *functor, OvMapTextBlockSink *block,
                      char *buffer, size_t bufferSize, const long *values, int count)
{
  // Four longs with their separators and the final zero.
  const size_t longestLine = 4 * 21 + 1;
  // A 64-bit long takes at most 20 characters with its sign; one separator makes 21, and four of
  // them plus the final zero make 85. More than four values would not fit that reservation and so
  // take the buffer path.
  if (block != nullptr && count <= 4)
  {
    // The line is formatted directly in the memory that reserve returns, and commit then gets the
    // formatter's result. The two calls belong together, with nothing else written to the block
    // between them.
    char *text = block->reserve(longestLine);
    block->commit(OvMapFileFormat::formatIntegerLine(text, longestLine, values, count));
    return;
  }
  // Nothing is sent on when the formatter returns zero or less, so the functor does not see a
  // stale buffer from the line before.
  if (OvMapFileFormat::formatIntegerLine(buffer, bufferSize, values, count) > 0)
    functor->invoke(buffer);
}

// Moves the bounds just far enough to take in (x, y). The four tests are independent, with no
// else, because the first point after the sentinels must set both ends: (5, 7) then becomes
// minimum and maximum at once. A NaN fails each comparison and changes nothing.
void widen(OvPose *minPose, OvPose *maxPose, double x, double y)
{
  if (x > maxPose->getX())
    maxPose->setX(x);
  if (y > maxPose->getY())
    maxPose->setY(y);
  if (x < minPose->getX())
    minPose->setX(x);
  if (y < minPose->getY())
    minPose->setY(y);
}

// Must be followed by widen or a full recomputation before the bounds mean anything, as the
// minimum now lies above the maximum on both axes.
void setSentinels(OvPose *minPose, OvPose *maxPose)
{
  maxPose->setX(SENTINEL_MAX);
  maxPose->setY(SENTINEL_MAX);
  minPose->setX(SENTINEL_MIN);
  minPose->setY(SENTINEL_MIN);
}

// Records the summary lines a setter changed: the old line as deleted when
// it was written before the change, the new one as added when it is written
// after it.
void recordSummaryPair(OvMapFileLineSetWriter *deleted,
                       OvMapFileLineSetWriter *added, const char *prefix,
                       const char *keyword, const OvPose &oldPose,
                       bool isOldWritten, const OvPose &newPose,
                       bool isNewWritten)
{
  if (isOldWritten)
    OvUtil::functorPrintf(deleted, "%s%s %.0f %.0f%s", prefix, keyword,
                          oldPose.getX(), oldPose.getY(),
                          OvMapScan::EOL_CHARS);
  if (isNewWritten)
    OvUtil::functorPrintf(added, "%s%s %.0f %.0f%s", prefix, keyword,
                          newPose.getX(), newPose.getY(),
                          OvMapScan::EOL_CHARS);
}

// The change search walks the old and the new data in order: the old data is
// sorted once and remembered as sorted, and unsorted new data is sorted into
// sortedCopy. Returns the new data to use (null when incoming is null).
template <class T>
const std::vector<T> *sortForChangeSearch(std::vector<T> *mine,
                                          bool *isMineSorted,
                                          const std::vector<T> *incoming,
                                          bool isIncomingSorted,
                                          std::vector<T> *sortedCopy)
{
  // The setters call this with or without change details. The flag set here also stays right for
  // the list that replaces the old one, since that list is either sorted below or declared sorted
  // by the caller; this is why the setters don't assign the flag again.
  if (!*isMineSorted)
  {
    std::sort(mine->begin(), mine->end());
    *isMineSorted = true;
  }
  // isIncomingSorted is not checked. Data passed with it set must really be in operator< order,
  // because set_difference gives correct results only on sorted ranges.
  if (incoming == nullptr || isIncomingSorted)
    return incoming;
  *sortedCopy = *incoming;
  std::sort(sortedCopy->begin(), sortedCopy->end());
  // The result points to the caller's sortedCopy, not to new storage, so it is valid only as long
  // as that vector lives and stays unmodified.
  return sortedCopy;
}

// Appends what left the sorted oldData to deleted and what came into the
// sorted newData to added; the counts say how many each got.
template <class T>
void findChanges(const std::vector<T> &oldData, const std::vector<T> &newData,
                 std::vector<T> *deleted, std::vector<T> *added,
                 int *deletedCount, int *addedCount)
{
  // The change lists may already hold entries from an earlier call, so only their growth is
  // counted: 5 entries before and 8 after give a count of 3.
  const size_t deletedBefore = deleted->size();
  const size_t addedBefore = added->size();
  // Duplicates are matched one for one. With old data A, A, B and new data A, C, one A and the B
  // count as deleted and the C as added. An entry present equally often on both sides appears in
  // neither list.
  std::set_difference(oldData.begin(), oldData.end(), newData.begin(),
                      newData.end(), std::back_inserter(*deleted));
  std::set_difference(newData.begin(), newData.end(), oldData.begin(),
                      oldData.end(), std::back_inserter(*added));
  *deletedCount = static_cast<int>(deleted->size() - deletedBefore);
  *addedCount = static_cast<int>(added->size() - addedBefore);
}

// Records the summary lines of a count and its bounds that a setter changed.
void recordCountAndBounds(OvMapChangeDetails *changeDetails,
                          const char *scanType, const char *prefix,
                          const char *countKeyword, int oldCount, int newCount,
                          const char *minKeyword, const OvPose &oldMin,
                          const OvPose &newMin, const char *maxKeyword,
                          const OvPose &oldMax, const OvPose &newMax)
{
  // The line formats used with these writers match those of writeScanToFunctor, so that a recorded
  // line has the text of the file line apart from its ending. A format changed in one place has to
  // be changed in the other.
  OvMapFileLineSetWriter deleted(changeDetails->getChangedSummaryLines(
      OvMapChangeDetails::DELETED_LINES, scanType));
  OvMapFileLineSetWriter added(changeDetails->getChangedSummaryLines(
      OvMapChangeDetails::ADDED_LINES, scanType));
  if (oldCount != newCount)
  {
    OvUtil::functorPrintf(&deleted, "%s%s %d%s", prefix, countKeyword,
                          oldCount, OvMapScan::EOL_CHARS);
    OvUtil::functorPrintf(&added, "%s%s %d%s", prefix, countKeyword, newCount,
                          OvMapScan::EOL_CHARS);
  }
  // Bounds are written only for a scan with entries, so a side whose count is 0 records no line.
  // Going from 0 to 3 points puts the new MinPos line in added and nothing in deleted, which keeps
  // the sentinels out of the records.
  if (oldMin != newMin)
    recordSummaryPair(&deleted, &added, prefix, minKeyword, oldMin,
                      oldCount != 0, newMin, newCount != 0);
  if (oldMax != newMax)
    recordSummaryPair(&deleted, &added, prefix, maxKeyword, oldMax,
                      oldCount != 0, newMax, newCount != 0);
}

} // namespace

// A null scanType makes a summary scan, while an empty string gives the same empty type but an
// ordinary scan. Since the keyword initialisers read myScanType, it has to be declared ahead of
// those members in the class: members are initialised in declaration order, whatever the order
// written here.
OvMapScan::OvMapScan(const char *scanType)
    : myScanType(orEmpty(scanType)),
      myIsSummaryScan(scanType == nullptr),
      myLogPrefix(),
      myKeywordPrefix(OvMapFileFormat::getKeywordPrefix(myScanType.c_str())),
      myPointsKeyword(OvMapFileFormat::getPointsMarker(myScanType.c_str())),
      myLinesKeyword(OvMapFileFormat::getLinesMarker(myScanType.c_str())),
      myTimeChanged(),
      myDisplayString(myScanType),
      myNumPoints(0),
      myNumLines(0),
      myResolution(0),
      myMaxPose(),
      myMinPose(),
      myLineMaxPose(),
      myLineMinPose(),
      myIsSortedPoints(false),
      myIsSortedLines(false)
{
  // The blank is part of the prefix, so that log formats can start with "%sOvMapScan" and a scan
  // without a type gets no leading blank.
  if (!myScanType.empty())
    myLogPrefix = myScanType + " ";
  bindHandlers();
}

// The functors hold the object they call, so they are bound to the new scan rather than copied;
// copied ones would deliver parsed lines to other. The counts are adjusted last because that step
// reads the copied summary flag and overwrites the copied counts.
OvMapScan::OvMapScan(const OvMapScan &other) : OvMapScanInterface()
{
  copyFields(other);
  bindHandlers();
  adjustCopiedCounts(other, "copy constructor");
}

// The functors are already bound to this scan and keep their addresses, so they need no rebinding,
// and a registration with a file parser goes on working after the assignment.
OvMapScan &OvMapScan::operator=(const OvMapScan &other)
{
  if (this != &other)
  {
    copyFields(other);
    adjustCopiedCounts(other, "operator=");
  }
  return *this;
}

OvMapScan::~OvMapScan() {}

// The parser is handed the addresses of these member functors. The scan must therefore stay where
// it is, and outlive its registration or be removed from the parser first.
void OvMapScan::bindHandlers()
{
  myMinPosCB = HandlerFunctor(this, &OvMapScan::handleMinPos);
  myMaxPosCB = HandlerFunctor(this, &OvMapScan::handleMaxPos);
  myIsSortedPointsCB = HandlerFunctor(this, &OvMapScan::handleIsSortedPoints);
  myNumPointsCB = HandlerFunctor(this, &OvMapScan::handleNumPoints);
  myLineMinPosCB = HandlerFunctor(this, &OvMapScan::handleLineMinPos);
  myLineMaxPosCB = HandlerFunctor(this, &OvMapScan::handleLineMaxPos);
  myIsSortedLinesCB = HandlerFunctor(this, &OvMapScan::handleIsSortedLines);
  myNumLinesCB = HandlerFunctor(this, &OvMapScan::handleNumLines);
  myResolutionCB = HandlerFunctor(this, &OvMapScan::handleResolution);
  myDisplayStringCB = HandlerFunctor(this, &OvMapScan::handleDisplayString);
  myPointCB = HandlerFunctor(this, &OvMapScan::handlePoint);
  myLineCB = HandlerFunctor(this, &OvMapScan::handleLine);
}

// Copies each data member but not the functors, which belong to one object. A new data member has
// to be added here too, or both copy operations will miss it. The change time is taken over, not
// renewed.
void OvMapScan::copyFields(const OvMapScan &other)
{
  myScanType = other.myScanType;
  myIsSummaryScan = other.myIsSummaryScan;
  myLogPrefix = other.myLogPrefix;
  myKeywordPrefix = other.myKeywordPrefix;
  myPointsKeyword = other.myPointsKeyword;
  myLinesKeyword = other.myLinesKeyword;
  myTimeChanged = other.myTimeChanged;
  myDisplayString = other.myDisplayString;
  myNumPoints = other.myNumPoints;
  myNumLines = other.myNumLines;
  myResolution = other.myResolution;
  myMaxPose = other.myMaxPose;
  myMinPose = other.myMinPose;
  myLineMaxPose = other.myLineMaxPose;
  myLineMinPose = other.myLineMinPose;
  myIsSortedPoints = other.myIsSortedPoints;
  myIsSortedLines = other.myIsSortedLines;
  myPoints = other.myPoints;
  myLines = other.myLines;
}

// If other claims 100 points but holds 98, the copy logs the difference and stores 98, while other
// keeps its 100. Copying a scan whose header is read but whose data is not yet loaded thus gives
// counts of 0. The bounds stay as copied.
void OvMapScan::adjustCopiedCounts(const OvMapScan &other,
                                   const char *operation)
{
  // The summary scan's counts are sums over other scans and hold no data of
  // their own; a real scan's copy trusts its data over a header's count.
  if (myIsSummaryScan)
    return;

  const int numLines = static_cast<int>(other.myLines.size());
  if (numLines != other.myNumLines)
    OvLog::log(OvLog::Normal,
               "%sOvMapScan %s adjusted numLines from %i to %i",
               myLogPrefix.c_str(), operation, other.myNumLines, numLines);
  myNumLines = numLines;

  const int numPoints = static_cast<int>(other.myPoints.size());
  if (numPoints != other.myNumPoints)
    OvLog::log(OvLog::Normal,
               "%sOvMapScan %s adjusted numPoints from %i to %i",
               myLogPrefix.c_str(), operation, other.myNumPoints, numPoints);
  myNumPoints = numPoints;
}

// --- Getters ----------------------------------------------------------------

const char *OvMapScan::getDisplayString(const char *)
{
  // One scan answers only for itself, so the unnamed scan type argument is ignored here and in the
  // getters below. The pointer is valid until the display string changes or the scan is destroyed.
  return myDisplayString.c_str();
}

// Hands out the live vector, not a copy. Changes made through it bypass the count, the bounds, the
// sort flag and the change time, which the caller then has to keep consistent; setPoints updates
// them all.
std::vector<OvPose> *OvMapScan::getPoints(const char *)
{
  return &myPoints;
}

OvPose OvMapScan::getMinPose(const char *)
{
  // After setPoints with no points this holds the sentinels, so callers should look at the point
  // count before using the bounds.
  return myMinPose;
}

OvPose OvMapScan::getMaxPose(const char *)
{
  return myMaxPose;
}

// This is the stored count, not the vector's size. The two differ while a file is loading, since
// the header sets the count before the points arrive, and in a scan that was merged without data.
int OvMapScan::getNumPoints(const char *)
{
  return myNumPoints;
}

bool OvMapScan::isSortedPoints(const char *) const
{
  return myIsSortedPoints;
}

// As with getPoints, edits through this pointer leave the line count, line bounds and sort flag
// behind.
std::vector<OvLineSegment> *OvMapScan::getLines(const char *)
{
  return &myLines;
}

OvPose OvMapScan::getLineMinPose(const char *)
{
  return myLineMinPose;
}

OvPose OvMapScan::getLineMaxPose(const char *)
{
  return myLineMaxPose;
}

int OvMapScan::getNumLines(const char *)
{
  return myNumLines;
}

bool OvMapScan::isSortedLines(const char *) const
{
  return myIsSortedLines;
}

// A value of -1 stands for no resolution: writeScanToFunctor then leaves the line out, and addScan
// ignores it when merging into a scan that has entries.
int OvMapScan::getResolution(const char *)
{
  return myResolution;
}

OvTime OvMapScan::getTimeChanged() const
{
  return myTimeChanged;
}

const char *OvMapScan::getScanType() const
{
  // An empty result does not prove a summary scan, because a scan built with an empty string
  // returns the same.
  return myScanType.c_str();
}

const char *OvMapScan::getPointsKeyword() const
{
  return myPointsKeyword.c_str();
}

const char *OvMapScan::getLinesKeyword() const
{
  return myLinesKeyword.c_str();
}

// --- Setters ----------------------------------------------------------------

void OvMapScan::setPoints(const std::vector<OvPose> *points,
                          const char *scanType, bool isSortedPoints,
                          OvMapChangeDetails *changeDetails)
{
  // Declared at function level because newPoints may point to it until the data is copied into
  // myPoints further down.
  std::vector<OvPose> sortedCopy;
  const std::vector<OvPose> *newPoints = sortForChangeSearch(
      &myPoints, &myIsSortedPoints, points, isSortedPoints, &sortedCopy);

  // The search has to run before myPoints is overwritten, as it compares the old list with the new
  // one. It only fills the change lists and leaves the scan as it is.
  if (changeDetails != nullptr)
  {
    std::vector<OvPose> *deleted = changeDetails->getChangedPoints(
        OvMapChangeDetails::DELETED_LINES, scanType);
    std::vector<OvPose> *added = changeDetails->getChangedPoints(
        OvMapChangeDetails::ADDED_LINES, scanType);
    if (newPoints != nullptr)
    {
      OvTime started;
      int deletedCount;
      int addedCount;
      findChanges(myPoints, *newPoints, deleted, added, &deletedCount,
                  &addedCount);
      OvLog::log(OvLog::Normal,
                 "%sOvMapScan::setPoints() %i points were deleted, %i added",
                 myLogPrefix.c_str(), deletedCount, addedCount);
      OvLog::log(OvLog::Normal,
                 "%sOvMapScan::setPoints() took %i msecs to find changes in "
                 "%i points for %s",
                 myLogPrefix.c_str(), started.elapsedMsec(),
                 static_cast<int>(myPoints.size()),
                 scanType != nullptr ? scanType : "NULL");
    }
    else
    {
      // A null list means that every old point goes. An empty list that is not null gives the same
      // result through findChanges.
      deleted->insert(deleted->end(), myPoints.begin(), myPoints.end());
    }
  }

  // Kept because the block below overwrites these members, while the summary lines recorded at the
  // end need both the old and the new values.
  const int oldNumPoints = myNumPoints;
  const OvPose oldMinPose = myMinPose;
  const OvPose oldMaxPose = myMaxPose;
  myTimeChanged.setToNow();

  // The sentinels, unlike zeros, let a later loadDataPoint start the bounds afresh from its first
  // point instead of stretching them to the origin.
  if (newPoints == nullptr || newPoints->empty())
  {
    myPoints.clear();
    setSentinels(&myMinPose, &myMaxPose);
    myNumPoints = 0;
  }
  else
  {
    OvTime started;
    // The bounds are computed from scratch and not widened from the old ones, so they can also
    // shrink when outlying points are gone.
    double maxX = SENTINEL_MAX;
    double maxY = SENTINEL_MAX;
    double minX = SENTINEL_MIN;
    double minY = SENTINEL_MIN;
    for (const OvPose &pose : *newPoints)
    {
      // Points (10, -5) and (-3, 8) give a maximum of (10, 8) and a minimum of (-3, -5), so a
      // corner need not be a point of the scan. With a NaN as second argument std::max and
      // std::min return the first, so it leaves no trace in the bounds; the writers therefore test
      // each value again.
      maxX = std::max(maxX, pose.getX());
      maxY = std::max(maxY, pose.getY());
      minX = std::min(minX, pose.getX());
      minY = std::min(minY, pose.getY());
    }
    myPoints = *newPoints;
    const int size = static_cast<int>(myPoints.size());
    // myNumPoints may still hold a header's count here, so this also brings it into line with the
    // data actually stored.
    if (size != myNumPoints)
    {
      OvLog::log(OvLog::Normal,
                 "%sOvMapScan::setPoints() point count changed from %i to %i",
                 myLogPrefix.c_str(), myNumPoints, size);
      myNumPoints = size;
    }
    myMaxPose.setPose(maxX, maxY, 0);
    myMinPose.setPose(minX, minY, 0);
    OvLog::log(OvLog::Normal,
               "%sOvMapScan::setPoints() took %i msecs to find min/max of %i "
               "points",
               myLogPrefix.c_str(), started.elapsedMsec(), size);
  }

  // Runs last, when the members hold the new values; they are compared with the saved old ones and
  // only differences are recorded.
  if (changeDetails != nullptr)
    recordCountAndBounds(changeDetails, scanType, myKeywordPrefix.c_str(),
                         "NumPoints:", oldNumPoints, myNumPoints, "MinPos:",
                         oldMinPose, myMinPose, "MaxPos:", oldMaxPose,
                         myMaxPose);
}

void OvMapScan::setLines(const std::vector<OvLineSegment> *lines,
                         const char *scanType, bool isSortedLines,
                         OvMapChangeDetails *changeDetails)
{
  // The steps and their order are those of setPoints, applied to the line members; points, their
  // count and their bounds are not touched. This copy too must live until myLines has been
  // assigned.
  std::vector<OvLineSegment> sortedCopy;
  const std::vector<OvLineSegment> *newLines = sortForChangeSearch(
      &myLines, &myIsSortedLines, lines, isSortedLines, &sortedCopy);

  // Compares against the old myLines, so it comes before the assignment below.
  if (changeDetails != nullptr)
  {
    std::vector<OvLineSegment> *deleted =
        changeDetails->getChangedLineSegments(
            OvMapChangeDetails::DELETED_LINES, scanType);
    std::vector<OvLineSegment> *added = changeDetails->getChangedLineSegments(
        OvMapChangeDetails::ADDED_LINES, scanType);
    if (newLines != nullptr)
    {
      int deletedCount;
      int addedCount;
      findChanges(myLines, *newLines, deleted, added, &deletedCount,
                  &addedCount);
      OvLog::log(OvLog::Normal,
                 "%sOvMapScan::setLines() %i lines were deleted, %i added",
                 myLogPrefix.c_str(), deletedCount, addedCount);
    }
    else
    {
      // With null as the new list there is nothing to compare, and all old segments are recorded
      // as deleted.
      deleted->insert(deleted->end(), myLines.begin(), myLines.end());
    }
  }

  const int oldNumLines = myNumLines;
  const OvPose oldMinPose = myLineMinPose;
  const OvPose oldMaxPose = myLineMaxPose;
  myTimeChanged.setToNow();

  // Null and empty lists end in the same state: no segments, a count of 0 and sentinel bounds
  // ready for loadLineSegment.
  if (newLines == nullptr || newLines->empty())
  {
    myLines.clear();
    setSentinels(&myLineMinPose, &myLineMaxPose);
    myNumLines = 0;
  }
  else
  {
    OvTime started;
    double maxX = SENTINEL_MAX;
    double maxY = SENTINEL_MAX;
    double minX = SENTINEL_MIN;
    double minY = SENTINEL_MIN;
    for (const OvLineSegment &line : *newLines)
    {
      // A segment may run in any direction, so both ends count for each bound. One from (100, 0)
      // to (-20, 50) gives x from -20 to 100 and y from 0 to 50.
      maxX = std::max(maxX, std::max(line.getX1(), line.getX2()));
      maxY = std::max(maxY, std::max(line.getY1(), line.getY2()));
      minX = std::min(minX, std::min(line.getX1(), line.getX2()));
      minY = std::min(minY, std::min(line.getY1(), line.getY2()));
    }
    myLines = *newLines;
    const int size = static_cast<int>(myLines.size());
    if (size != myNumLines)
    {
      OvLog::log(OvLog::Normal,
                 "%sOvMapScan::setLines() line count changed from %i to %i",
                 myLogPrefix.c_str(), myNumLines, size);
      myNumLines = size;
    }
    myLineMaxPose.setPose(maxX, maxY, 0);
    myLineMinPose.setPose(minX, minY, 0);
    OvLog::log(OvLog::Normal,
               "%sOvMapScan::setLines() took %i msecs to find min/max of %i "
               "lines",
               myLogPrefix.c_str(), started.elapsedMsec(), size);
  }

  if (changeDetails != nullptr)
    recordCountAndBounds(changeDetails, scanType, myKeywordPrefix.c_str(),
                         "NumLines:", oldNumLines, myNumLines, "LineMinPos:",
                         oldMinPose, myLineMinPose, "LineMaxPos:", oldMaxPose,
                         myLineMaxPose);
}

void OvMapScan::setResolution(int resolution, const char *scanType,
                              OvMapChangeDetails *changeDetails)
{
  // An unchanged value returns before anything is recorded, so the same line does not turn up as
  // both deleted and added.
  if (resolution == myResolution)
    return;
  // Both records print myResolution, so the deleted line has to be written before the assignment
  // and the added line after it.
  if (changeDetails != nullptr)
  {
    OvMapFileLineSetWriter deleted(changeDetails->getChangedSummaryLines(
        OvMapChangeDetails::DELETED_LINES, scanType));
    OvUtil::functorPrintf(&deleted, "%sResolution: %d%s",
                          myKeywordPrefix.c_str(), myResolution, EOL_CHARS);
  }
  myResolution = resolution;
  if (changeDetails != nullptr)
  {
    OvMapFileLineSetWriter added(changeDetails->getChangedSummaryLines(
        OvMapChangeDetails::ADDED_LINES, scanType));
    OvUtil::functorPrintf(&added, "%sResolution: %d%s",
                          myKeywordPrefix.c_str(), myResolution, EOL_CHARS);
  }
}

// Drops the data and the header values but keeps the scan type, the keywords and the display
// string. The functors stay bound as well, so the scan can remain registered with a parser and be
// filled again.
void OvMapScan::clear()
{
  myTimeChanged.setToNow();
  myNumPoints = 0;
  myNumLines = 0;
  myResolution = 0;
  myMaxPose.setPose(0, 0, 0);
  myMinPose.setPose(0, 0, 0);
  myLineMaxPose.setPose(0, 0, 0);
  myLineMinPose.setPose(0, 0, 0);
  myIsSortedPoints = false;
  myIsSortedLines = false;
  myPoints.clear();
  myLines.clear();
}

// Merges other into this scan: counts add up, bounds become the union and a sort flag survives
// only if both sides have it. Returns false only for a null other.
bool OvMapScan::addScan(OvMapScan *other, bool isIncludeData)
{
  if (other == nullptr)
    return false;

  if (myNumPoints > 0 || myNumLines > 0)
  {
    // The summary keeps the earliest stamp and the finest-grained (largest)
    // resolution given.
    if (myTimeChanged.msecUntil(other->myTimeChanged) < 0)
      myTimeChanged = other->myTimeChanged;
    // With a resolution of 20 here, 50 in other gives 50, while 10 or the unset -1 leaves 20.
    if (other->myResolution != -1 && other->myResolution > myResolution)
      myResolution = other->myResolution;
  }
  else
  {
    // A scan without entries has no stamp or resolution worth comparing, so it takes both from
    // other as they are, even a resolution of -1.
    myTimeChanged = other->myTimeChanged;
    myResolution = other->myResolution;
  }

  // Points and lines are tested separately because a scan may have only one of them; its unused
  // bounds must not enter the union. Starting from other's bounds also avoids stretching the
  // result to the zeros of a cleared scan.
  if (myNumPoints <= 0)
  {
    myMaxPose = other->myMaxPose;
    myMinPose = other->myMinPose;
    myIsSortedPoints = other->myIsSortedPoints;
  }
  else
  {
    // The union is taken per axis: maxima of 10 and 25 give 25, minima of -4 and 2 give -4.
    myMaxPose.setX(std::max(myMaxPose.getX(), other->myMaxPose.getX()));
    myMaxPose.setY(std::max(myMaxPose.getY(), other->myMaxPose.getY()));
    myMinPose.setX(std::min(myMinPose.getX(), other->myMinPose.getX()));
    myMinPose.setY(std::min(myMinPose.getY(), other->myMinPose.getY()));
    if (!other->myIsSortedPoints)
      myIsSortedPoints = false;
  }
  // Added only now, because the tests above need the count from before the merge.
  myNumPoints += other->myNumPoints;

  // Same scheme as for the points, decided by the line count alone.
  if (myNumLines <= 0)
  {
    myLineMaxPose = other->myLineMaxPose;
    myLineMinPose = other->myLineMinPose;
    myIsSortedLines = other->myIsSortedLines;
  }
  else
  {
    myLineMaxPose.setX(
        std::max(myLineMaxPose.getX(), other->myLineMaxPose.getX()));
    myLineMaxPose.setY(
        std::max(myLineMaxPose.getY(), other->myLineMaxPose.getY()));
    myLineMinPose.setX(
        std::min(myLineMinPose.getX(), other->myLineMinPose.getX()));
    myLineMinPose.setY(
        std::min(myLineMinPose.getY(), other->myLineMinPose.getY()));
    if (!other->myIsSortedLines)
      myIsSortedLines = false;
  }
  myNumLines += other->myNumLines;

  // Without isIncludeData only the header values are merged, and the counts then exceed the
  // vectors' sizes. adjustCopiedCounts leaves summary scans alone for this reason.
  if (isIncludeData)
  {
    // Copied first: other may be this very scan.
    const std::vector<OvPose> otherPoints = other->myPoints;
    myPoints.insert(myPoints.end(), otherPoints.begin(), otherPoints.end());
    // Two sorted lists laid end to end are not sorted as a whole: 1, 5 followed by 2 needs sorting
    // again for the flag to stay true. When the flag is false the order doesn't matter and the
    // sort is saved.
    if (myIsSortedPoints)
      std::sort(myPoints.begin(), myPoints.end());
    const std::vector<OvLineSegment> otherLines = other->myLines;
    myLines.insert(myLines.end(), otherLines.begin(), otherLines.end());
    if (myIsSortedLines)
      std::sort(myLines.begin(), myLines.end());
  }
  return true;
}

// --- Writers ----------------------------------------------------------------

void OvMapScan::writeScanToFunctor(OvFunctor1<const char *> *functor,
                                   const char *endOfLineChars, const char *)
{
  if (functor == nullptr)
    return;
  const char *eol = orEmpty(endOfLineChars);
  const char *prefix = myKeywordPrefix.c_str();

  // A named scan read without a display line shows its type, so an empty
  // display of a named scan is written too.
  if (!myDisplayString.empty() || !myScanType.empty())
    OvUtil::functorPrintf(functor, "%sDisplay: \"%s\"%s", prefix,
                          myDisplayString.c_str(), eol);
  // Tests the count and not the vector, so that a summary scan can write its totals although it
  // holds no points. An empty scan writes no bounds, which keeps the sentinels out of the file.
  if (myNumPoints != 0)
  {
    // The handlers accept whole numbers only, so %.0f rounds each coordinate to one: 12.6 is
    // written as 13.
    OvUtil::functorPrintf(functor, "%sMinPos: %.0f %.0f%s", prefix,
                          myMinPose.getX(), myMinPose.getY(), eol);
    OvUtil::functorPrintf(functor, "%sMaxPos: %.0f %.0f%s", prefix,
                          myMaxPose.getX(), myMaxPose.getY(), eol);
    OvUtil::functorPrintf(functor, "%sNumPoints: %d%s", prefix, myNumPoints,
                          eol);
    OvUtil::functorPrintf(functor, "%sPointsAreSorted: %s%s", prefix,
                          boolText(myIsSortedPoints), eol);
  }
  if (myResolution != -1)
    OvUtil::functorPrintf(functor, "%sResolution: %d%s", prefix, myResolution,
                          eol);
  // Lines have their own count and bounds, so either group can appear in the header without the
  // other.
  if (myNumLines != 0)
  {
    OvUtil::functorPrintf(functor, "%sLineMinPos: %.0f %.0f%s", prefix,
                          myLineMinPose.getX(), myLineMinPose.getY(), eol);
    OvUtil::functorPrintf(functor, "%sLineMaxPos: %.0f %.0f%s", prefix,
                          myLineMaxPose.getX(), myLineMaxPose.getY(), eol);
    OvUtil::functorPrintf(functor, "%sNumLines: %d%s", prefix, myNumLines,
                          eol);
    OvUtil::functorPrintf(functor, "%sLinesAreSorted: %s%s", prefix,
                          boolText(myIsSortedLines), eol);
  }
}

void OvMapScan::writePointsToFunctor(
    OvFunctor2<int, std::vector<OvPose> *> *functor, const char *,
    OvFunctor1<const char *> *keywordFunctor)
{
  // The keyword goes out ahead of the data and without a line ending, as this form takes none from
  // the caller.
  if (keywordFunctor != nullptr)
    OvUtil::functorPrintf(keywordFunctor, "%s%s", myPointsKeyword.c_str(), "");
  // The receiver gets the scan's own vector, so what it changes there changes the scan. The count
  // passed is the stored one, which need not equal the vector's size.
  if (functor != nullptr)
    functor->invoke(myNumPoints, &myPoints);
}

void OvMapScan::writeLinesToFunctor(
    OvFunctor2<int, std::vector<OvLineSegment> *> *functor, const char *,
    OvFunctor1<const char *> *keywordFunctor)
{
  if (keywordFunctor != nullptr)
    OvUtil::functorPrintf(keywordFunctor, "%s%s", myLinesKeyword.c_str(), "");
  // Invoked even when there are no lines, so the receiver has to cope with a count of 0 and an
  // empty vector.
  if (functor != nullptr)
    functor->invoke(myNumLines, &myLines);
}

void OvMapScan::writePointsToFunctor(OvFunctor1<const char *> *functor,
                                     const char *endOfLineChars, const char *)
{
  if (functor == nullptr)
    return;
  const char *eol = orEmpty(endOfLineChars);
  // The keyword is written even when no points follow, unlike the lines keyword, which is left out
  // for an empty list.
  OvUtil::functorPrintf(functor, "%s%s", myPointsKeyword.c_str(), eol);
  if (myPoints.empty())
    return;

  // One test of the two corners replaces a range test of the whole list, which works because the
  // bounds cover the finite points. The line ending is part of the question since the integer
  // formatter below is not given it.
  if (!OvMapFileFormat::canWriteIntegerForm(eol, myMinPose.getX(),
                                            myMinPose.getY(), myMaxPose.getX(),
                                            myMaxPose.getY()))
  {
    for (const OvPose &pose : myPoints)
      OvUtil::functorPrintf(functor, "%.0f %.0f%s", pose.getX(), pose.getY(),
                            eol);
    return;
  }

  // Points are the bulk of a map: one integer conversion per value instead
  // of the general floating-point formatting, straight into the block of a
  // block sink.
  OvMapTextBlockSink *block = dynamic_cast<OvMapTextBlockSink *>(functor);
  char buffer[OvMapFileFormat::DATA_LINE_BUFFER_SIZE];
  for (const OvPose &pose : myPoints)
  {
    // Sends only the odd line through the general formatting; the points around it keep the fast
    // form, and their order is unchanged.
    if (!fitsIntegerForm(pose.getX()) || !fitsIntegerForm(pose.getY()))
    {
      OvUtil::functorPrintf(functor, "%.0f %.0f%s", pose.getX(), pose.getY(),
                            eol);
      continue;
    }
    const long values[2] = {static_cast<long>(pose.getX()),
                            static_cast<long>(pose.getY())};
    writeIntegerLine(functor, block, buffer, sizeof(buffer), values, 2);
  }
}

void OvMapScan::writeLinesToFunctor(OvFunctor1<const char *> *functor,
                                    const char *endOfLineChars,
                                    const char *scanType)
{
  // The scan's own list goes through the same code as a list supplied by a caller.
  writeLinesToFunctor(functor, &myLines, endOfLineChars, scanType);
}

void OvMapScan::writeLinesToFunctor(OvFunctor1<const char *> *functor,
                                    const std::vector<OvLineSegment> *lines,
                                    const char *endOfLineChars, const char *)
{
  // An empty list writes nothing at all, not even the keyword.
  if (functor == nullptr || lines == nullptr || lines->empty())
    return;
  const char *eol = orEmpty(endOfLineChars);
  OvUtil::functorPrintf(functor, "%s%s", myLinesKeyword.c_str(), eol);

  // These are the bounds of the scan's own lines, even when lines is a list from the caller. They
  // need not cover such a list, so the test of each value in the loop below is what protects the
  // casts.
  if (!OvMapFileFormat::canWriteIntegerForm(
          eol, myLineMinPose.getX(), myLineMinPose.getY(),
          myLineMaxPose.getX(), myLineMaxPose.getY()))
  {
    for (const OvLineSegment &line : *lines)
      OvUtil::functorPrintf(functor, "%.0f %.0f %.0f %.0f%s", line.getX1(),
                            line.getY1(), line.getX2(), line.getY2(), eol);
    return;
  }

  OvMapTextBlockSink *block = dynamic_cast<OvMapTextBlockSink *>(functor);
  char buffer[OvMapFileFormat::DATA_LINE_BUFFER_SIZE];
  for (const OvLineSegment &line : *lines)
  {
    // One value out of range is enough to send the whole line through the general formatting, as a
    // line is written in a single form.
    if (!fitsIntegerForm(line.getX1()) || !fitsIntegerForm(line.getY1()) ||
        !fitsIntegerForm(line.getX2()) || !fitsIntegerForm(line.getY2()))
    {
      OvUtil::functorPrintf(functor, "%.0f %.0f %.0f %.0f%s", line.getX1(),
                            line.getY1(), line.getX2(), line.getY2(), eol);
      continue;
    }
    // The order x1, y1, x2, y2 is the one in which handleLine and readLineSegment take the values
    // back.
    const long values[4] = {
        static_cast<long>(line.getX1()), static_cast<long>(line.getY1()),
        static_cast<long>(line.getX2()), static_cast<long>(line.getY2())};
    writeIntegerLine(functor, block, buffer, sizeof(buffer), values, 4);
  }
}

// --- File parser ------------------------------------------------------------

bool OvMapScan::addToFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;

  struct Registration
  {
    const char *keyword;
    HandlerFunctor *handler;
  };
  // The words must match those in writeScanToFunctor, or a written header will not be read back.
  // The key word prefix of the scan type goes in front of each, so scans of different types can
  // share one parser as long as their prefixes differ.
  const Registration registrations[] = {
      {"MinPos:", &myMinPosCB},
      {"MaxPos:", &myMaxPosCB},
      {"NumPoints:", &myNumPointsCB},
      {"PointsAreSorted:", &myIsSortedPointsCB},
      {"LineMinPos:", &myLineMinPosCB},
      {"LineMaxPos:", &myLineMaxPosCB},
      {"NumLines:", &myNumLinesCB},
      {"LinesAreSorted:", &myIsSortedLinesCB},
      {"Resolution:", &myResolutionCB},
      {"Display:", &myDisplayStringCB},
  };
  for (const Registration &registration : registrations)
  {
    const std::string keyword = myKeywordPrefix + registration.keyword;
    // The first refusal ends the registration, and handlers added before it stay in the parser.
    // remFromFileParser goes through the same ten functors and takes them out again.
    if (!fileParser->addHandler(keyword.c_str(), registration.handler))
    {
      OvLog::log(OvLog::Terse, "%sOvMapScan::addToFileParser: could not add "
                 "handlers",
                 myLogPrefix.c_str());
      return false;
    }
  }
  OvLog::log(OvLog::Verbose,
             "%sOvMapScan::addToFileParser() successfully added handlers",
             myLogPrefix.c_str());
  return true;
}

bool OvMapScan::remFromFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  // Removed by functor, not by keyword, so that a keyword another object
  // registered is never taken away.
  HandlerFunctor *handlers[] = {
      &myMinPosCB,      &myMaxPosCB,         &myNumPointsCB,
      &myIsSortedPointsCB, &myLineMinPosCB,  &myLineMaxPosCB,
      &myNumLinesCB,    &myIsSortedLinesCB,  &myResolutionCB,
      &myDisplayStringCB};
  for (HandlerFunctor *handler : handlers)
    fileParser->remHandler(handler);
  return true;
}

bool OvMapScan::addExtraToFileParser(OvFileParser *fileParser,
                                     bool isLineHandler)
{
  if (fileParser == nullptr)
    return false;
  // Data lines carry no keyword, so their handler is registered under a null one. Only one kind is
  // chosen per call, which lets the caller switch between points and lines as the sections of a
  // map change.
  if (isLineHandler)
    return fileParser->addHandler(nullptr, &myLineCB);
  return fileParser->addHandler(nullptr, &myPointCB);
}

bool OvMapScan::remExtraFromFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  // Both are removed because the scan does not remember which kind was added.
  fileParser->remHandler(&myLineCB);
  fileParser->remHandler(&myPointCB);
  return true;
}

// --- Header line handlers ---------------------------------------------------

bool OvMapScan::parsePose(OvArgumentBuilder *arg, const char *keyword,
                          OvPose *pose)
{
  if (arg == nullptr || keyword == nullptr || pose == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvMapScan::parsePose() invalid NULL parameters");
    return false;
  }
  // The numbers go into locals first, so that a line such as "100 abc" leaves the pose as it was
  // instead of half changed.
  int x = 0;
  int y = 0;
  if (arg->getArgc() == 2 && OvMapFileFormat::parseIntArg(arg, 0, &x) &&
      OvMapFileFormat::parseIntArg(arg, 1, &y))
  {
    pose->setPose(x, y, 0);
    return true;
  }
  OvLog::log(OvLog::Terse,
             "%sOvMapScan: '%s%s' bad arguments, should be two integers x y",
             myLogPrefix.c_str(), myKeywordPrefix.c_str(), keyword);
  return false;
}

// The keyword passed along here and in the next three handlers serves only the error message; the
// parser has already matched it.
bool OvMapScan::handleMinPos(OvArgumentBuilder *arg)
{
  return parsePose(arg, "MinPos:", &myMinPose);
}

bool OvMapScan::handleMaxPos(OvArgumentBuilder *arg)
{
  return parsePose(arg, "MaxPos:", &myMaxPose);
}

bool OvMapScan::handleLineMinPos(OvArgumentBuilder *arg)
{
  return parsePose(arg, "LineMinPos:", &myLineMinPose);
}

bool OvMapScan::handleLineMaxPos(OvArgumentBuilder *arg)
{
  return parsePose(arg, "LineMaxPos:", &myLineMaxPose);
}

bool OvMapScan::handleNumPoints(OvArgumentBuilder *arg)
{
  int numPoints = 0;
  // Further arguments after the number are ignored, whereas the position and resolution handlers
  // insist on an exact count.
  if (arg == nullptr || arg->getArgc() < 1 ||
      !OvMapFileFormat::parseIntArg(arg, 0, &numPoints))
  {
    OvLog::log(OvLog::Terse,
               "%sOvMapScan: '%sNumPoints:' bad argument, should be one "
               "integer (number of data points)",
               myLogPrefix.c_str(), myKeywordPrefix.c_str());
    return false;
  }
  myNumPoints = numPoints;
  OvLog::log(OvLog::Normal, "%sOvMapScan::handleNumPoints() set num points to %i",
             myLogPrefix.c_str(), myNumPoints);
  // With no points to come, bounds read earlier are discarded for the sentinels. With a positive
  // count they are kept, so it doesn't matter whether the MinPos and MaxPos lines stand before or
  // after this one.
  if (myNumPoints <= 0)
    setSentinels(&myMinPose, &myMaxPose);
  else
    myPoints.reserve(reservationFor(myNumPoints));
  return true;
}

bool OvMapScan::handleNumLines(OvArgumentBuilder *arg)
{
  int numLines = 0;
  if (arg == nullptr || arg->getArgc() < 1 ||
      !OvMapFileFormat::parseIntArg(arg, 0, &numLines))
  {
    OvLog::log(OvLog::Terse,
               "%sOvMapScan: '%sNumLines:' bad argument, should be one "
               "integer (number of data points)",
               myLogPrefix.c_str(), myKeywordPrefix.c_str());
    return false;
  }
  myNumLines = numLines;
  // Same rule as for the points: a count of 0 or less resets the line bounds, a positive one only
  // reserves room.
  if (myNumLines < 1)
    setSentinels(&myLineMinPose, &myLineMaxPose);
  else
    myLines.reserve(reservationFor(myNumLines));
  return true;
}

bool OvMapScan::handleIsSortedPoints(OvArgumentBuilder *arg)
{
  // Parsed into a local, so a bad word leaves the flag unchanged.
  bool value = false;
  if (arg == nullptr || arg->getArgc() < 1 ||
      !OvMapFileFormat::parseBool(arg->getArg(0), &value))
  {
    OvLog::log(OvLog::Terse,
               "OvMapScan: 'PointsAreSorted:' bad arguments, should be a "
               "boolean");
    return false;
  }
  // The header's word is taken without looking at the data. If it is true, setPoints skips sorting
  // the old list, so a file must not claim an order its points do not have.
  myIsSortedPoints = value;
  return true;
}

bool OvMapScan::handleIsSortedLines(OvArgumentBuilder *arg)
{
  bool value = false;
  if (arg == nullptr || arg->getArgc() < 1 ||
      !OvMapFileFormat::parseBool(arg->getArg(0), &value))
  {
    OvLog::log(OvLog::Terse,
               "%sOvMapScan: '%sLinesAreSorted' bad arguments, should be a "
               "boolean",
               myLogPrefix.c_str(), myKeywordPrefix.c_str());
    return false;
  }
  // Trusted in the same way by setLines and by the merge in addScan.
  myIsSortedLines = value;
  return true;
}

bool OvMapScan::handleResolution(OvArgumentBuilder *arg)
{
  int resolution = 0;
  // A missing, extra or non-integer argument is refused and the old resolution stays.
  if (arg == nullptr || arg->getArgc() != 1 ||
      !OvMapFileFormat::parseIntArg(arg, 0, &resolution))
  {
    OvLog::log(OvLog::Terse,
               "OvMapScan: 'Resolution:' bad argument, should be one integer "
               "(resolution in mm)");
    return false;
  }
  myResolution = resolution;
  return true;
}

namespace
{
// The display text of a "Display:" line's first argument: without one pair
// of enclosing double quotes.
std::string displayOf(const char *text)
{
  const size_t len = strlen(text);
  // The length test keeps a lone quote from counting as both the opening and the closing one. Text
  // in quotes loses exactly one pair: "Hall" becomes Hall, and two quotes with nothing between
  // them become an empty string.
  if (len >= 2 && text[0] == '"' && text[len - 1] == '"')
    return std::string(text + 1, len - 2);
  return text;
}
} // namespace

bool OvMapScan::handleDisplayString(OvArgumentBuilder *arg)
{
  if (arg == nullptr)
    return false;
  // Has to come before the argument count and getArg(0), because a quoted text of several words
  // must first become one argument. The quotes are left on, and displayOf takes them off.
  arg->compressQuoted(false);
  if (arg->getArgc() < 1)
  {
    OvLog::log(OvLog::Terse, "%sOvMapScan: '%sDisplay:' insufficient args '%s'",
               myLogPrefix.c_str(), myKeywordPrefix.c_str(),
               arg->getFullString());
    return false;
  }
  myDisplayString = displayOf(arg->getArg(0));
  // The text is written back between double quotes, and reading that line
  // joins words with single blanks and loses blank escapes: the display is
  // kept as it reads back (a few rounds reach that form).
  for (int round = 0; round < 8; round++)
  {
    // Uses the same argument limit as the original line, so a long text is split here as it would
    // be when read from a file.
    OvArgumentBuilder readBack(arg->getMaxArgs());
    readBack.addPlain(OvMapFileFormat::removeBlankEscapes(
                          "\"" + myDisplayString + "\"")
                          .c_str());
    readBack.compressQuoted(false);
    std::string again =
        (readBack.getArgc() > 0) ? displayOf(readBack.getArg(0)) : std::string();
    // Text that reads back unchanged is stable: writing and reading it again will not alter it.
    // The limit of eight rounds makes the loop end even if a text never settles.
    if (again == myDisplayString)
      break;
    myDisplayString = again;
  }
  OvLog::log(OvLog::Normal, "%sOvMapScan: '%sDisplay' setting display '%s'",
             myLogPrefix.c_str(), myKeywordPrefix.c_str(),
             myDisplayString.c_str());
  return true;
}

bool OvMapScan::handlePoint(OvArgumentBuilder *arg)
{
  int x = 0;
  int y = 0;
  // Exactly two whole numbers are required, and both are parsed before anything is stored, so a
  // bad line adds no point.
  if (arg != nullptr && arg->getArgc() == 2 &&
      OvMapFileFormat::parseIntArg(arg, 0, &x) &&
      OvMapFileFormat::parseIntArg(arg, 1, &y))
  {
    loadDataPoint(x, y);
    return true;
  }
  OvLog::log(OvLog::Terse,
             "OvMapScan::handlePoint: map point wrong, should be x and y int "
             "coords (in mm) but is %s",
             arg != nullptr ? arg->getFullString() : "NULL");
  return false;
}

bool OvMapScan::handleLine(OvArgumentBuilder *arg)
{
  int values[4] = {0, 0, 0, 0};
  bool ok = (arg != nullptr && arg->getArgc() == 4);
  // Stops at the first argument that fails, and a wrong argument count keeps the loop from
  // starting. The segment is loaded only when all four values are good.
  for (size_t i = 0; ok && i < 4; ++i)
    ok = OvMapFileFormat::parseIntArg(arg, i, &values[i]);
  if (ok)
  {
    loadLineSegment(values[0], values[1], values[2], values[3]);
    return true;
  }
  OvLog::log(OvLog::Verbose,
             "OvMapScan::handleLine: line wrong, should be 2 x, y points (in "
             "mm) but is %s",
             arg != nullptr ? arg->getFullString() : "NULL");
  return false;
}

// --- Data lines -------------------------------------------------------------

bool OvMapScan::parseInteger(const char *line, int lineLen, int startIndex,
                             int *value, int *endIndex)
{
  // lineLen is the length left from startIndex on, not that of the whole line. The characters
  // consumed are turned back into a position in the line: starting at 4 and consuming 3 gives an
  // endIndex of 7. On failure endIndex keeps its value.
  int consumed = 0;
  if (!OvMapFileFormat::scanInteger(line + startIndex, lineLen, value,
                                    &consumed))
    return false;
  *endIndex = startIndex + consumed;
  return true;
}

bool OvMapScan::parseWhiteSpace(const char *line, int lineLen, int startIndex,
                                int *endIndex)
{
  // Takes its length and reports its end position in the same way as parseInteger, so scanDataLine
  // can alternate the two.
  int consumed = 0;
  if (!OvMapFileFormat::scanWhiteSpace(line + startIndex, lineLen, &consumed))
    return false;
  *endIndex = startIndex + consumed;
  return true;
}

bool OvMapScan::scanDataLine(char *line, const char *operation,
                             const char *const *fieldNames, int numValues,
                             int *values)
{
  if (line == nullptr)
    return false;

  // Fields alternate number, white space, number, ... The length counts the
  // terminating zero: every field must leave at least one character of the
  // line after it, so a line that ends right after its last number fails.
  const int fullLen = static_cast<int>(strlen(line)) + 1;
  // For "100 -20" with a newline fullLen is 9. The first number ends at index 3, the blank at 4
  // and the second number at 7, where the newline is the character left over.
  int startIndex = 0;
  int endIndex = 0;
  // Two values make 3 fields and four values make 7, so fieldNames needs 2 * numValues - 1
  // entries. Even fields are numbers, and halving the index gives their slot: field 2 fills
  // values[1].
  for (int field = 0; field < 2 * numValues - 1; ++field)
  {
    const bool ok =
        (field % 2 == 0)
            ? parseInteger(line, fullLen - startIndex, startIndex,
                           &values[field / 2], &endIndex)
            : parseWhiteSpace(line, fullLen - startIndex, startIndex,
                              &endIndex);
    if (!ok)
    {
      OvLog::log(OvLog::Normal,
                 "%sOvMapScan::%s error parsing %s (startIndex = %i, lineLen "
                 "= %i) in '%s'",
                 myLogPrefix.c_str(), operation, fieldNames[field], startIndex,
                 fullLen - startIndex, line);
      // Values before the failing field may already be filled in, so callers must not use the
      // array after a false result.
      return false;
    }
    startIndex = endIndex;
  }
  return true;
}

bool OvMapScan::readDataPoint(char *line)
{
  // Indexed by field number, hence a name for the white space as well as for the numbers.
  static const char *const fields[] = {"x", "first whitespace", "y"};
  int values[2] = {0, 0};
  if (!scanDataLine(line, "readDataPoint", fields, 2, values))
    return false;
  // Reached only with both numbers read; a null or malformed line returns false and leaves the
  // scan unchanged. handlePoint stores its points through the same call.
  loadDataPoint(values[0], values[1]);
  return true;
}

bool OvMapScan::readLineSegment(char *line)
{
  // Seven names for four numbers and the three gaps between them, in the order in which
  // scanDataLine walks the fields.
  static const char *const fields[] = {
      "x1", "first whitespace", "y1", "second whitespace",
      "x2", "third whitespace", "y2"};
  int values[4] = {0, 0, 0, 0};
  if (!scanDataLine(line, "readLineSegment", fields, 4, values))
    return false;
  loadLineSegment(values[0], values[1], values[2], values[3]);
  return true;
}

void OvMapScan::loadDataPoint(double x, double y)
{
  // Bounds read from the header are only ever widened here, so a point outside them still ends up
  // covered, which the integer form of the writers relies on.
  widen(&myMinPose, &myMaxPose, x, y);
  // The stored count is not raised, as it comes from the header or a setter. Duplicates are kept,
  // and the sort flag stays as the header gave it.
  myPoints.push_back(OvPose(x, y, 0));
}

void OvMapScan::loadLineSegment(double x1, double y1, double x2, double y2)
{
  // Both ends have to be taken in, since either may be the outermost on an axis. Only the line
  // bounds move; the point bounds are separate.
  widen(&myLineMinPose, &myLineMaxPose, x1, y1);
  widen(&myLineMinPose, &myLineMaxPose, x2, y2);
  myLines.push_back(OvLineSegment(x1, y1, x2, y2));
}
