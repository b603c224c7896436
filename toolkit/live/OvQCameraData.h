#ifndef OVQCAMERADATA_H
#define OVQCAMERADATA_H

#include "OvQHasCameraName.h"
#include "OvQPoseData.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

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

  /// Where the camera points, as the server last reported it.
  virtual double getPan();
  virtual double getTilt();
  virtual double getZoom();
  /// Stores the values; a change notice only when one differs (a NaN on
  /// either side counts as different).
  virtual void setPanTiltZoom(double pan, double tilt, double zoom);
  /// The mode in force; empty until the server names one.
  virtual QString getCameraMode();
  /// The parameters of the mode in force (x and y for "LookAtPoint").
  virtual QVariantList getCameraModeParams();
  /// A mode the camera does not offer is logged and leaves the mode as it
  /// is; the mode in force again changes nothing.
  virtual void setCameraMode(const QString &mode);
  /// Stores the mode and replaces its parameters, also when the mode is the
  /// one in force.
  virtual void setCameraMode(const QString &mode, const QVariantList &params);

protected:
  const QString myCameraName;
  // Guarded by the subject's lock.
  bool myHasRanges = false;
  bool myIsUsable = true;
  QStringList myModes;
  double myRanges[6] = {0, 0, 0, 0, 0, 0};
  double myPan = 0;
  double myTilt = 0;
  double myZoom = 0;
  QString myCameraMode;
  QVariantList myCameraModeParams;
};

#endif // OVQCAMERADATA_H
