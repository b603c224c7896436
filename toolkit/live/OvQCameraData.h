#ifndef OVQCAMERADATA_H
#define OVQCAMERADATA_H

#include "OvQDataSubject.h"

#include <QString>
#include <QStringList>

/// One camera of a robot: whether its pan, tilt and zoom ranges are known,
/// whether it can be used, and its modes. The camera's position and image
/// settings join with the camera producers.
class OvQCameraData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// The producer is not owned.
  OvQCameraData(int robotId, const QString &cameraName, OvQDataProducer *producer = nullptr);
  ~OvQCameraData() override;

  int robotId() const override;
  QString getCameraName() const;

  /// True once the six range values were set.
  virtual bool hasRanges();
  /// True from construction until the camera is reported unusable.
  virtual bool isUsable();
  /// True once a non-empty mode list was set.
  virtual bool hasModes();

  virtual void setRanges(double panMin, double panMax, double tiltMin, double tiltMax,
                         double zoomMin, double zoomMax);
  virtual void setUsable(bool isUsable);
  virtual void setModes(const QStringList &modes);

protected:
  const int myRobotId;
  const QString myCameraName;
  // Guarded by the subject's lock.
  bool myHasRanges = false;
  bool myIsUsable = true;
  QStringList myModes;
  double myRanges[6] = {0, 0, 0, 0, 0, 0};
};

#endif // OVQCAMERADATA_H
