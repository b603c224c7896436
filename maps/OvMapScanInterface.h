#ifndef OVMAPSCANINTERFACE_H
#define OVMAPSCANINTERFACE_H

#include <vector>

#include "OvFunctor.h"
#include "OvLineSegment.h"
#include "OvPose.h"

class OvFileParser;
class OvMapChangeDetails;

/// The laser scans of a map: points, line segments, their bounds and counts.
///
/// Every operation names its scan by a scan type text: the empty text is the
/// default scan, null the summary of all scans (see OvMapInterface).
class OvMapScanInterface
{
public:
  virtual ~OvMapScanInterface();

  virtual const char *getDisplayString(const char *scanType = "") = 0;
  virtual std::vector<OvPose> *getPoints(const char *scanType = "") = 0;
  virtual OvPose getMinPose(const char *scanType = "") = 0;
  virtual OvPose getMaxPose(const char *scanType = "") = 0;
  virtual int getNumPoints(const char *scanType = "") = 0;
  virtual bool isSortedPoints(const char *scanType = "") const = 0;
  /// Replaces the points by a copy of points (null empties them).
  virtual void setPoints(const std::vector<OvPose> *points,
                         const char *scanType = "",
                         bool isSortedPoints = false,
                         OvMapChangeDetails *changeDetails = nullptr) = 0;

  virtual std::vector<OvLineSegment> *getLines(const char *scanType = "") = 0;
  virtual OvPose getLineMinPose(const char *scanType = "") = 0;
  virtual OvPose getLineMaxPose(const char *scanType = "") = 0;
  virtual int getNumLines(const char *scanType = "") = 0;
  virtual bool isSortedLines(const char *scanType = "") const = 0;
  /// Replaces the segments by a copy of lines (null empties them).
  virtual void setLines(const std::vector<OvLineSegment> *lines,
                        const char *scanType = "",
                        bool isSortedLines = false,
                        OvMapChangeDetails *changeDetails = nullptr) = 0;

  /// Resolution in millimetres; -1 means none.
  virtual int getResolution(const char *scanType = "") = 0;
  virtual void setResolution(int resolution, const char *scanType = "",
                             OvMapChangeDetails *changeDetails = nullptr) = 0;

  /// Hands the scan's summary (header) lines to functor.
  virtual void writeScanToFunctor(OvFunctor1<const char *> *functor,
                                  const char *endOfLineChars,
                                  const char *scanType = "") = 0;
  /// Gives functor the point count and the point list in one call;
  /// keywordFunctor (may be null) first receives the points marker.
  virtual void writePointsToFunctor(
      OvFunctor2<int, std::vector<OvPose> *> *functor,
      const char *scanType = "",
      OvFunctor1<const char *> *keywordFunctor = nullptr) = 0;
  /// As writePointsToFunctor, for the segments and the lines marker.
  virtual void writeLinesToFunctor(
      OvFunctor2<int, std::vector<OvLineSegment> *> *functor,
      const char *scanType = "",
      OvFunctor1<const char *> *keywordFunctor = nullptr) = 0;

  virtual bool addToFileParser(OvFileParser *fileParser) = 0;
  virtual bool remFromFileParser(OvFileParser *fileParser) = 0;

  /// Scans one raw data line (with its end-of-line characters); the text
  /// is changed and restored while a number is converted.
  virtual bool readDataPoint(char *line) = 0;
  virtual bool readLineSegment(char *line) = 0;
  /// Adds one point or segment that arrived already decoded.
  virtual void loadDataPoint(double x, double y) = 0;
  virtual void loadLineSegment(double x1, double y1, double x2, double y2) = 0;
};

#endif // OVMAPSCANINTERFACE_H
