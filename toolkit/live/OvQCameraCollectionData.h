#ifndef OVQCAMERACOLLECTIONDATA_H
#define OVQCAMERACOLLECTIONDATA_H

#include "OvQDataSubject.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OvConfigArg;
class OvQCameraCollectionProducer;
class OvQCameraData;
class OvQCameraProducer;
class OvQVideoData;
class OvQVideoProducer;

/// The cameras of one robot as the server's camera list describes them:
/// per camera name its type and display texts, the commands the server
/// offers for it (with the request that serves each and its interval) and
/// its parameters. For each camera it also owns the pose data and the video
/// data with their producers, made on first request.
///
/// The collection producer fills it on the connection's loop thread and
/// widgets read it on the GUI thread, each access under the subject's lock.
/// Objects of the GUI thread are never deleted on the loop thread: when the
/// list is replaced (clearCameras() and the cameras added again) or a camera
/// is removed, a camera that stays keeps its objects, and those of a camera
/// that went are released on the GUI thread after camerasChanged(), the data
/// with destroy(), the producers stopped and deleted.
///
/// The collection reports itself initialized once the pose data of every
/// camera that has one has reported initialized; the cameras awaited are
/// counted again at each step, so that a camera removed meanwhile does not
/// hold it up.
class OvQCameraCollectionData : public OvQDataSubject
{
  Q_OBJECT

public:
  static constexpr int EMIT_CAMERAS_CHANGED = 79355;
  static constexpr int EMIT_PARAM_CHANGED = 79356;
  static constexpr int EMIT_PARAM_SAVED = 79357;
  static constexpr int EMIT_PARAM_UPDATED = 79358;
  static constexpr int EMIT_CHECK_INITIALIZED = 79359;

  /// The producer is not owned.
  OvQCameraCollectionData(int robotId, OvQCameraCollectionProducer *producer);
  ~OvQCameraCollectionData() override;

  int robotId() const override;
  /// A first true completes on the GUI thread, once every camera's pose data
  /// is initialized.
  void setInitialized(bool value) override;
  /// Also stops every camera's producers (they are not deleted).
  void clearProducer() override;
  /// Dropped between beginUpdate() and endUpdate().
  void internalNotifyDataChanged() override;

  OvQCameraCollectionProducer *getCollectionProducer();
  /// Empties the list without a notice. The objects of the cameras stay
  /// with their names until the list is complete again (setInitialized());
  /// a camera added again meanwhile takes them back.
  void clearCameras();

  /// The data-type name under which a camera's data of that command is
  /// requested: "<camera>_CameraData", "<camera>_VideoData" or
  /// "<camera>_SlowVideoData"; empty for other commands.
  virtual QString getDataTypeName(const QString &cameraName, const QString &command, bool isSlow);
  virtual bool isEmpty();
  /// In name order.
  virtual QStringList getCameraNames();
  /// Made on first request; null without a pose producer for the camera.
  /// Asked for while the list is being read, it is null and made as soon
  /// as the list is complete (followed by camerasChanged()).
  virtual OvQCameraData *getCameraData(const QString &cameraName);
  /// Made on first request with its producer paused; null without a video
  /// producer for the camera. Asked for while the list is being read, as
  /// getCameraData().
  virtual OvQVideoData *getVideoData(const QString &cameraName);
  virtual QString getCameraType(const QString &cameraName);
  virtual QString getDisplayName(const QString &cameraName);
  virtual QString getDisplayType(const QString &cameraName);
  virtual QStringList getCommands(const QString &cameraName);
  virtual QString getRequestName(const QString &cameraName, const QString &command);
  /// -1 for an unknown camera or command.
  virtual int getRequestInterval(const QString &cameraName, const QString &command);
  virtual QStringList getParamNames(const QString &cameraName);
  /// Copies the parameter into the destination; false when there is none.
  virtual bool getParam(const QString &cameraName, const QString &paramName, OvConfigArg *param);
  /// A change made on the client: paramChanged() when the value differs.
  virtual bool setParam(const QString &cameraName, const OvConfigArg &param);
  virtual bool hasCamera(const QString &cameraName);
  virtual bool hasCommand(const QString &cameraName, const QString &command);
  /// Made on first request from the camera's commands, so only once the
  /// list is complete: asked for while it is being read, it is null and
  /// made when the list is complete.
  virtual OvQCameraProducer *getCameraProducer(const QString &cameraName);
  virtual OvQVideoProducer *getVideoProducer(const QString &cameraName);
  /// The camera's producer when one was made; never makes one.
  virtual OvQCameraProducer *findCameraProducer(const QString &cameraName);
  virtual OvQVideoProducer *findVideoProducer(const QString &cameraName);
  /// Folds the notices until endUpdate() into one camerasChanged() and one
  /// change notice.
  virtual void beginUpdate();
  virtual void endUpdate();
  virtual bool addCamera(const QString &cameraName, const QString &type,
                         const QString &displayName, const QString &displayType);
  virtual bool removeCamera(const QString &cameraName);
  virtual bool addCommand(const QString &cameraName, const QString &command,
                          const QString &requestName, int requestInterval);
  virtual bool removeCommand(const QString &cameraName, const QString &command);
  /// No notice.
  virtual bool addParam(const QString &cameraName, const OvConfigArg &param);
  /// No notice.
  virtual bool removeParam(const QString &cameraName, const QString &paramName);
  /// A change reported by the server: paramUpdated() when the value differs.
  virtual bool updateParam(const QString &cameraName, const OvConfigArg &param);
  virtual void notifyParamSaved(const QString &cameraName, const QString &paramName);

public slots:
  virtual void handleCameraDataInitialized();

signals:
  void camerasChanged();
  void paramChanged(const QString &cameraName, const QString &paramName);
  void paramSaved(const QString &cameraName, const QString &paramName);
  void paramUpdated(const QString &cameraName, const QString &paramName);

protected:
  struct CommandInfo
  {
    std::string command;
    std::string requestName;
    int requestInterval = 0;
  };

  /// What was asked for a camera while its list was being read, made once
  /// the list is complete.
  enum Want
  {
    WANT_NONE,
    WANT_PRODUCER,
    WANT_DATA
  };

  /// One camera. Owns its commands, parameters, data and producers; the
  /// data and producers are released with releaseCamera().
  struct CameraInfo
  {
    CameraInfo();
    ~CameraInfo();
    CameraInfo(const CameraInfo &) = delete;
    CameraInfo &operator=(const CameraInfo &) = delete;

    std::string name;
    std::string type;
    std::string displayName;
    std::string displayType;
    std::map<std::string, std::unique_ptr<CommandInfo>> commands;
    std::map<std::string, std::unique_ptr<OvConfigArg>> params;
    OvQCameraData *cameraData = nullptr;
    OvQCameraProducer *cameraProducer = nullptr;
    OvQVideoData *videoData = nullptr;
    OvQVideoProducer *videoProducer = nullptr;
    // The collection producer was asked for the camera's producers since
    // its list was last complete.
    bool isCameraProducerAsked = false;
    bool isVideoProducerAsked = false;
    Want cameraWant = WANT_NONE;
    Want videoWant = WANT_NONE;
  };
  typedef std::map<std::string, std::unique_ptr<CameraInfo>> CameraMap;

  void customEvent(QEvent *event) override;

  virtual void notifyCamerasChanged();
  virtual void postParamEvent(const QString &cameraName, const QString &paramName, int id);
  virtual bool changeParam(const char *cameraText, const OvConfigArg &param, int id);

  /// The initialization check; GUI thread.
  void checkInitialized();
  /// Raises the camera's want to the level when its list is being read;
  /// whether it is.
  bool wantLater(const QString &cameraName, Want CameraInfo::*want, Want level);
  /// Makes what was asked for while the list was being read; GUI thread.
  void makeWanted();
  /// The cameras set aside by clearCameras() and not added again are
  /// released after the next camerasChanged(); under the lock.
  bool retireClearedCameras();
  /// Stops and deletes the producers and destroys the data; GUI thread.
  static void releaseCamera(std::unique_ptr<CameraInfo> camera, bool isDestroyLater);
  /// Under the lock; null for an unknown camera.
  CameraInfo *findCamera(const QString &cameraName);
  static std::string toKey(const QString &text);

  const int myRobotId;
  std::atomic<OvQCameraCollectionProducer *> myCollectionProducer;
  // Written by the producer's thread, read by the GUI thread.
  std::atomic<bool> myIsNotifyEnabled;
  std::atomic<bool> myIsCamerasChangedPending;
  // The rest is guarded by the subject's lock.
  int myPendingCameraInits;
  // setInitialized(true) was called and not taken back.
  bool myIsInitRequested = false;
  // No list is being read: from clearCameras() to setInitialized(true) the
  // cameras may lack commands still to come.
  bool myIsListComplete = true;
  std::unique_ptr<CameraMap> myCameras;
  // Set aside by clearCameras(): given back to a camera added again.
  CameraMap myClearedCameras;
  // Waiting for the GUI thread to release them after camerasChanged().
  std::vector<std::unique_ptr<CameraInfo>> myRemovedCameras;
};

#endif // OVQCAMERACOLLECTIONDATA_H
