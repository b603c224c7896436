#ifndef OVQCAMERADATA_H
#define OVQCAMERADATA_H

#include "OvQHasCameraName.h"
#include "OvQPoseData.h"

#include <QString>
#include <QStringList>

/// The pose data of one camera of a robot: where it is and where it points,
/// whether its pan, tilt and zoom ranges are known, whether it can be used,
/// and its modes. The camera's image settings join with the camera
/// producers.
class OvQCameraData : public OvQPoseData, public OvQHasCameraName
{
  Q_OBJECT

public:
  /// The producer is not owned; with one the subject is pausable.
  OvQCameraData(int robotId, const QString &cameraName, OvQDataProducer *producer = nullptr);
  ~OvQCameraData() override;

  QString cameraName() override;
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
  const QString myCameraName;
  // Guarded by the subject's lock.
  bool myHasRanges = false;
  bool myIsUsable = true;
  QStringList myModes;
  double myRanges[6] = {0, 0, 0, 0, 0, 0};
};

#endif // OVQCAMERADATA_H
