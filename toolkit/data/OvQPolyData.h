#ifndef OVQPOLYDATA_H
#define OVQPOLYDATA_H

#include "OvQCoordDataSubject.h"

/// A polygon or point set of any number of points.
class OvQPolyData : public OvQCoordDataSubject
{
  Q_OBJECT

public:
  explicit OvQPolyData(int robotId = 0, QObject *parent = nullptr, const char *name = nullptr,
                       OvQDataProducer *producer = nullptr, bool pausable = false);

  /// Both replace every point.
  virtual void setPoints(const QPolygon &points);
  virtual void setPoints(const std::vector<QPoint> &points);

  OvQPolyData *clone() override;
};

#endif // OVQPOLYDATA_H
