#ifndef OVQROBOTUNIONSTARTUPCAMERACOLLECTIONDATA_H
#define OVQROBOTUNIONSTARTUPCAMERACOLLECTIONDATA_H

#include "OvQCameraCollectionData.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <map>
#include <string>

/// The camera collection of the start-up toolkit: the cameras of every
/// member robot, each name once. When a second member joins, the list is
/// rebuilt with the cameras that have camera data first, then the others,
/// the first member's order first. Camera objects and texts come from the
/// first member that has them; whether a camera offers a command is
/// remembered until the collection is initialized and fixed from then on.
/// Removing a member changes neither the list nor what was remembered.
///
/// Member collections are held by guarded pointers and never owned; a
/// member object deleted meanwhile is reported and skipped. GUI thread only.
class OvQRobotUnionStartupCameraCollectionData : public OvQCameraCollectionData
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupCameraCollectionData(int robotId);
  ~OvQRobotUnionStartupCameraCollectionData() override;

  bool isEmpty() override;
  QStringList getCameraNames() override;
  /// The first member's camera data with ranges, usable and with modes;
  /// else the first with any of the three; else the first there is.
  OvQCameraData *getCameraData(const QString &cameraName) override;
  OvQVideoData *getVideoData(const QString &cameraName) override;
  QString getDisplayName(const QString &cameraName) override;
  QStringList getCommands(const QString &cameraName) override;
  QStringList getParamNames(const QString &cameraName) override;
  bool hasCommand(const QString &cameraName, const QString &command) override;
  /// Asks every command of every camera once, then sets the state.
  void setInitialized(bool value) override;

  virtual void addRobot(int robotId);
  virtual void removeRobot(int robotId);

private:
  void mergeCameraNames();

  QList<QPointer<OvQCameraCollectionData>> myMembers;
  QStringList myCameraNames; // guarded by the subject's lock
  std::map<std::string, QStringList> myCameraCommands;
};

#endif // OVQROBOTUNIONSTARTUPCAMERACOLLECTIONDATA_H
