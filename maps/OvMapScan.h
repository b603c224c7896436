#ifndef OVMAPSCAN_H
#define OVMAPSCAN_H

#include <string>
#include <vector>

#include "OvFunctor.h"
#include "OvLineSegment.h"
#include "OvMapScanInterface.h"
#include "OvPose.h"
#include "OvTime.h"

class OvArgumentBuilder;
class OvFileParser;
class OvMapChangeDetails;

/// The data of one laser scan of a map: its points, its line segments, their
/// bounds and counts, a resolution and a display text; reads and writes the
/// scan's summary lines and data sections of the map file.
///
/// A scan answers for itself: the scan-type argument of the interface
/// operations selects nothing (the setters only use it to name the scan in
/// change details and log lines). A scan built with a null type is the
/// summary scan that addScan fills from the real scans of a map.
///
/// No lock of its own: the owning map serialises every access.
class OvMapScan : public OvMapScanInterface
{
public:
  /// End of line of the summary lines recorded in change details.
  static const char *EOL_CHARS;
  /// A header count reserves room for at most this many entries up front;
  /// the rest grows as the data lines arrive, so a damaged or hostile count
  /// cannot make the reader allocate for it.
  static constexpr int MAX_RESERVED_ENTRIES = 1000000;

  /// scanType null builds the summary scan.
  explicit OvMapScan(const char *scanType = "");
  OvMapScan(const OvMapScan &other);
  OvMapScan &operator=(const OvMapScan &other);
  ~OvMapScan() override;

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

  /// Counts and resolution 0, bounds (0, 0), flags false, no data.
  virtual void clear();
  /// Merges other's bounds, counts and (with isIncludeData) data into this
  /// scan; false for a null other.
  virtual bool addScan(OvMapScan *other, bool isIncludeData);
  virtual OvTime getTimeChanged() const;
  virtual const char *getScanType() const;
  /// The points section marker ("DATA" or the type followed by "_DATA").
  virtual const char *getPointsKeyword() const;
  /// The lines section marker ("LINES" or the type followed by "_LINES").
  virtual const char *getLinesKeyword() const;

  /// The points section as text: the marker, always, then one line per
  /// point.
  virtual void writePointsToFunctor(OvFunctor1<const char *> *functor,
                                    const char *endOfLineChars,
                                    const char *scanType = "");
  /// The segments section as text: nothing at all without segments.
  virtual void writeLinesToFunctor(OvFunctor1<const char *> *functor,
                                   const char *endOfLineChars,
                                   const char *scanType = "");

  /// Makes this scan's point (isLineHandler false) or segment handler the
  /// parser's handler of lines without a keyword handler.
  virtual bool addExtraToFileParser(OvFileParser *fileParser,
                                    bool isLineHandler);
  virtual bool remExtraFromFileParser(OvFileParser *fileParser);

  /// Writes the given segments as a segments section (marker first);
  /// nothing for a null or empty list. The whole-number form is chosen on
  /// this scan's own segment bounds.
  virtual void writeLinesToFunctor(OvFunctor1<const char *> *functor,
                                   const std::vector<OvLineSegment> *lines,
                                   const char *endOfLineChars,
                                   const char *scanType = "");

  // Header line handlers; each takes one parsed line and refuses it with a
  // log line.
  bool handleMinPos(OvArgumentBuilder *arg);
  bool handleMaxPos(OvArgumentBuilder *arg);
  bool handleNumPoints(OvArgumentBuilder *arg);
  bool handleIsSortedPoints(OvArgumentBuilder *arg);
  bool handleLineMinPos(OvArgumentBuilder *arg);
  bool handleLineMaxPos(OvArgumentBuilder *arg);
  bool handleNumLines(OvArgumentBuilder *arg);
  bool handleIsSortedLines(OvArgumentBuilder *arg);
  bool handleResolution(OvArgumentBuilder *arg);
  bool handleDisplayString(OvArgumentBuilder *arg);
  bool handlePoint(OvArgumentBuilder *arg);
  bool handleLine(OvArgumentBuilder *arg);

protected:
  typedef OvRetFunctor1C<bool, OvMapScan, OvArgumentBuilder *> HandlerFunctor;

  /// Exactly two integer arguments into pose (heading 0).
  bool parsePose(OvArgumentBuilder *arg, const char *keyword, OvPose *pose);
  /// Data-line scanners: a field at line[startIndex] with lineLen characters
  /// left (the terminating zero counted); see OvMapFileFormat.
  static bool parseInteger(const char *line, int lineLen, int startIndex,
                           int *value, int *endIndex);
  static bool parseWhiteSpace(const char *line, int lineLen, int startIndex,
                              int *endIndex);
  /// Scans a data line of numValues integers separated by white space into
  /// values; a failing field is logged under operation and fails the line.
  bool scanDataLine(char *line, const char *operation,
                    const char *const *fieldNames, int numValues, int *values);
  /// The handler functors bound to this object, in registration order.
  void bindHandlers();
  /// Copies every field but the handlers; the counts are left to the
  /// caller, which decides whether to trust them.
  void copyFields(const OvMapScan &other);
  /// Brings the declared counts of a copy in line with the data it holds.
  void adjustCopiedCounts(const OvMapScan &other, const char *operation);

  std::string myScanType;
  bool myIsSummaryScan;
  std::string myLogPrefix;
  std::string myKeywordPrefix;
  std::string myPointsKeyword;
  std::string myLinesKeyword;
  OvTime myTimeChanged;
  std::string myDisplayString;
  int myNumPoints;
  int myNumLines;
  int myResolution;
  OvPose myMaxPose;
  OvPose myMinPose;
  OvPose myLineMaxPose;
  OvPose myLineMinPose;
  bool myIsSortedPoints;
  bool myIsSortedLines;
  std::vector<OvPose> myPoints;
  std::vector<OvLineSegment> myLines;

  HandlerFunctor myMinPosCB;
  HandlerFunctor myMaxPosCB;
  HandlerFunctor myIsSortedPointsCB;
  HandlerFunctor myNumPointsCB;
  HandlerFunctor myLineMinPosCB;
  HandlerFunctor myLineMaxPosCB;
  HandlerFunctor myIsSortedLinesCB;
  HandlerFunctor myNumLinesCB;
  HandlerFunctor myResolutionCB;
  HandlerFunctor myDisplayStringCB;
  HandlerFunctor myPointCB;
  HandlerFunctor myLineCB;
};

#endif // OVMAPSCAN_H
