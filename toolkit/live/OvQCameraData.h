#ifndef OVQCAMERADATA_H
#define OVQCAMERADATA_H

#include "OvQHasCameraName.h"
#include "OvQPoseData.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <string>

class OvQCameraProducer;

/// The data of one camera of a robot: where it is (the robot's pose on the
/// map, kept as the pose), where it points (pan, tilt, zoom), the ranges it
/// can reach, whether it zooms, and the modes it offers with the one in force
/// and that mode's parameters.
///
/// The camera producer fills it from the server's replies on the
/// connection's loop thread; widgets, handlers and the map item read it on
/// the GUI thread and follow dataChanged(). Every setter stores under the
/// subject's own lock, releases it and then posts the change notice.
///
/// Threads: every member but the camera name and the three flags read by
/// hasCameraInfo(), isZoomAvailable() and hasCameraModes() is guarded by
/// the subject's own recursive mutex; those three flags are atomics.
class OvQCameraData : public OvQPoseData, public OvQHasCameraName
{
  Q_OBJECT

public:
  /// The camera modes a server may name.
  static const QString POSITION_MODE;
  static const QString LOOK_AT_GOAL_MODE;
  /// Its parameters are two ints, x then y.
  static const QString LOOK_AT_POINT_MODE;

  /// The producer is not owned; with one the subject is pausable, so that
  /// the position requests stop while nobody observes the camera.
  OvQCameraData(int robotId, const QString &cameraName, OvQCameraProducer *producer = nullptr);
  ~OvQCameraData() override;

  QRecursiveMutex *getMutex() override;
  /// A copy for the same robot and camera, without a producer; it holds the
  /// pose, the position, the ranges and the zoom flag, but not the modes
  /// nor the flag that the ranges arrived. The caller owns it.
  OvQCameraData *clone() override;
  using OvQPoseData::copyDataTo;
  /// The target must be camera data; it loses its producer.
  void copyDataTo(OvQPoseData *target) override;

  /// The name as the server lists it; no lock (fixed at construction).
  QString cameraName() override;
  virtual double getPan();
  virtual double getTilt();
  virtual double getZoom();
  /// True once the ranges arrived; no lock.
  virtual bool hasCameraInfo();
  virtual double getMinPan();
  virtual double getMaxPan();
  virtual double getMinTilt();
  virtual double getMaxTilt();
  virtual double getMinZoom();
  virtual double getMaxZoom();
  /// True from construction; no lock.
  virtual bool isZoomAvailable();
  /// True while the mode list set last is not empty; no lock.
  virtual bool hasCameraModes();
  /// False while the camera offers no modes.
  virtual bool isCameraModeAvailable(const QString &mode);
  /// The mode in force; empty until the server names one.
  virtual QString getCameraMode();
  /// Copies of the parameters of the mode in force (x and y for
  /// "LookAtPoint"); empty for a mode without parameters.
  virtual QVariantList getCameraModeParams();
  virtual QStringList getCameraModeList();

  /// Store and notify, changed or not.
  virtual void setPan(double pan);
  virtual void setTilt(double tilt);
  virtual void setZoom(double zoom);
  /// Stores the values; a change notice only when one differs (a NaN on
  /// either side counts as different).
  virtual void setPanTiltZoom(double pan, double tilt, double zoom);
  /// Stores the ranges and notes that they arrived. The flag that ends the
  /// server's ranges reply is passed on and kept by nothing.
  virtual void setCameraInfo(double minPan, double maxPan, double minTilt, double maxTilt,
                             double minZoom, double maxZoom, bool flag);
  /// A mode the camera does not offer is logged and leaves the mode as it
  /// is; the mode in force again changes nothing. A new mode drops the old
  /// mode's parameters.
  virtual void setCameraMode(const QString &mode);
  /// Stores the mode and replaces its parameters, also when the mode is the
  /// one in force. An invalid entry of params is warned about and skipped.
  virtual void setCameraMode(const QString &mode, const QVariantList &params);
  virtual void setCameraModeList(const QStringList &modes);

  /// The same flags under the names the robot union chooses a camera by:
  /// hasCameraInfo(), isZoomAvailable() and hasCameraModes().
  bool hasRanges() { return hasCameraInfo(); }
  bool isUsable() { return isZoomAvailable(); }
  bool hasModes() { return hasCameraModes(); }
  /// Nothing the server sends changes the flag; a caller that knows the
  /// camera cannot zoom clears it here.
  void setUsable(bool isUsable);

protected:
  /// Logs that the camera does not offer the mode.
  void logModeNotAvailable(const QString &mode);

  const std::string myCameraName;
  // Guarded by myMutex.
  double myPan = 0;
  double myTilt = 0;
  double myZoom = 0;
  std::atomic<bool> myHasCameraInfo{false};
  double myMinPan = 0;
  double myMaxPan = 0;
  double myMinTilt = 0;
  double myMaxTilt = 0;
  double myMinZoom = 0;
  double myMaxZoom = 0;
  std::atomic<bool> myIsZoomAvailable{true};
  std::atomic<bool> myHasCameraModes{false};
  QStringList myCameraModeList;
  QString myCameraMode;
  QVariantList myCameraModeParams;
  QRecursiveMutex myMutex;
};

#endif // OVQCAMERADATA_H
