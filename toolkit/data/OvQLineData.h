#ifndef OVQLINEDATA_H
#define OVQLINEDATA_H

#include "OvQCoordDataSubject.h"

/// A map line: point 0 is the start, point 1 the end.
class OvQLineData : public OvQCoordDataSubject
{
  Q_OBJECT

public:
  /// Both points (0, 0).
  explicit OvQLineData(int robotId = 0, bool objectFlag = false);
  /// A line with its points, already initialized.
  OvQLineData(const QPoint &start, const QPoint &end, int robotId = 0, bool objectFlag = false);

  virtual QPoint startPoint();
  virtual QPoint endPoint();
  virtual void setStartPoint(const QPoint &start);
  virtual void setEndPoint(const QPoint &end);
  virtual void setPoints(const QPoint &start, const QPoint &end);
  /// Stores both points without the lock and without a notice.
  virtual void setPointsUnlocked(const QPoint &start, const QPoint &end);

  OvQLineData *clone() override;

  /// Clips the line to the rectangle and, when it was cut, keeps the cut
  /// line. Returns 0 when the line lies outside, 1 when it was cut, 2 when it
  /// lies inside.
  static int clip(OvQLineData *lineData, const OvQ::DoubleRect &rect);
};

#endif // OVQLINEDATA_H
