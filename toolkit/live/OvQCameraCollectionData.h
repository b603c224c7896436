#ifndef OVQCAMERACOLLECTIONDATA_H
#define OVQCAMERACOLLECTIONDATA_H

#include "OvQDataSubject.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

class OvQCameraData;
class OvQVideoData;

/// The cameras of a robot as its server lists them: each camera's name,
/// display name, commands and parameters. The camera data and video data of
/// a camera are made on first use by the collection's producer; without one
/// there are none.
///
/// setInitialized(true) on a collection not yet initialized completes on
/// the GUI thread, through an event the collection posts to itself
/// (EMIT_COMPLETE_INITIALIZED).
class OvQCameraCollectionData : public OvQDataSubject
{
  Q_OBJECT

public:
  static constexpr int EMIT_COMPLETE_INITIALIZED = 79359;

  /// The producer is not owned.
  OvQCameraCollectionData(int robotId, OvQDataProducer *producer);
  ~OvQCameraCollectionData() override;

  int robotId() const override;

  /// True while the collection holds no camera.
  virtual bool isEmpty();
  /// The camera names in name order.
  virtual QStringList getCameraNames();
  /// Null when the collection cannot make camera data for the camera.
  virtual OvQCameraData *getCameraData(const QString &cameraName);
  virtual OvQVideoData *getVideoData(const QString &cameraName);
  /// Empty for a camera the collection does not hold.
  virtual QString getCameraDisplayName(const QString &cameraName);
  virtual QStringList getCameraCommands(const QString &cameraName);
  virtual QStringList getCameraParams(const QString &cameraName);
  virtual bool hasCameraCommand(const QString &cameraName, const QString &command);

  /// Adds or replaces a camera of the list.
  virtual void setCamera(const QString &cameraName, const QString &displayName,
                         const QStringList &commands, const QStringList &params);

  void setInitialized(bool value) override;

protected:
  void customEvent(QEvent *event) override;

  struct Camera
  {
    QString displayName;
    QStringList commands;
    QStringList params;
  };
  const int myRobotId;
  std::map<std::string, Camera> myCameras; // guarded by the subject's lock
};

#endif // OVQCAMERACOLLECTIONDATA_H
