#ifndef OVQMAPSCAN_H
#define OVQMAPSCAN_H

#include <QPoint>

#include <vector>

/// One scan of a map: its extent, header values, points and line count. The
/// map data keeps one per scan type and one more as the summary of them all,
/// and reads and writes the fields under its own lock.
///
/// Copies take every field, the points included.
class OvQMapScan
{
public:
  /// Extends the points with (0, 0) entries towards count, never shortening
  /// them. The count comes from a map file's header, which may be damaged or
  /// hostile, so no more than the map file reader's own reserve limit is made
  /// ready at once; storeNextPoint() appends past it.
  void preparePoints(int count);
  /// Stores the point at myPointIndex, in place where the points were
  /// prepared and appended past them, and advances the index. The caller
  /// checks the index against myNumPoints.
  void storeNextPoint(const QPoint &point);
  /// Gives the points' memory back and starts the index again; the header
  /// values stay.
  void freePoints();

  int myMinX = 0;
  int myMinY = 0;
  int myMaxX = 0;
  int myMaxY = 0;
  /// The number of points the scan holds or is to hold.
  int myNumPoints = 0;
  /// Grid resolution of the points in millimetres; -1 when none is set.
  int myResolution = -1;
  std::vector<QPoint> myPoints;
  /// Points stored by addPoint so far, and the position of the next one.
  int myPointIndex = 0;
  int myNumLines = 0;
};

#endif // OVQMAPSCAN_H
