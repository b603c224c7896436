#ifndef OVQCLIENTCAMERAPRODUCER_H
#define OVQCLIENTCAMERAPRODUCER_H

#include "OvQCameraProducer.h"
#include "OvQPacketHandlers.h"

#include <QString>

#include <string>

class OvClientBase;
class OvNetPacket;
class OvQCameraCollectionData;
class OvQPoseData;

/// Fills the pose data of one camera of a robot from its server: the
/// position (pan, tilt and zoom) at the interval of the camera's
/// "<camera>_CameraData" preference, and once each the ranges, the mode
/// list and the mode in force, which the server then sends at every change.
/// Position and ranges come in hundredths ("getCameraData",
/// "getCameraInfo") or in whole units ("getCameraDataInt",
/// "getCameraInfoInt"), whichever the camera's server names; the camera
/// data is set with the robot's pose before each position.
///
/// The camera data becomes initialized at the first position that finds
/// every one-time reply asked for in; with an interval of 0 or less no
/// position is asked for and it is initialized at once.
///
/// Threads: the packet handlers run on the connection's loop thread, the
/// rest on the GUI thread. The producer's recursive lock guards its members
/// and is held while the camera data is set (producer, then data), never
/// while the client base is called.
///
/// The client base and the camera collection are not owned; the collection
/// owns the producer.
class OvQClientCameraProducer : public OvQCameraProducer
{
public:
  /// Bytes of the buffer every string of a packet is read into.
  static constexpr int STRING_BUFFER_SIZE = 512;

  OvQClientCameraProducer(const QString &cameraName, OvQCameraCollectionData *collection,
                          OvClientBase *client);
  /// Removes nothing from the client base: stopProduction() does.
  ~OvQClientCameraProducer() override;

  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() const override;

  void setCameraData(OvQCameraData *cameraData) override;

  /// The position request in use ("getCameraData" or "getCameraDataInt"
  /// of the camera); empty when it has none.
  QString getDataRequest() const;
  /// Milliseconds between position requests, as last read.
  int getRequestInterval() const;

protected:
  virtual void handleDataPacket(OvNetPacket *packet);
  virtual void handleInfoPacket(OvNetPacket *packet);
  virtual void handleIntDataPacket(OvNetPacket *packet);
  virtual void handleIntInfoPacket(OvNetPacket *packet);
  virtual void handleModeListPacket(OvNetPacket *packet);
  virtual void handleModeUpdatedPacket(OvNetPacket *packet);

  /// Takes the lock; false (lock released, logged) when the packet cannot
  /// be handled.
  bool beginHandling(OvNetPacket *packet, const char *handlerName);
  void handlePosition(OvNetPacket *packet, double scale);
  void handleRanges(OvNetPacket *packet, double scale);
  /// Marks the camera data initialized once every one-time reply asked for
  /// is in; under the lock.
  void checkInit();
  /// The interval of the camera's position data from the preferences.
  int readInterval() const;
  /// Requests the position repeatedly at the interval, when it is above 0.
  void requestPosition(int interval);

  enum
  {
    RANGES = 0,
    MODE_LIST = 1,
    MODE_IN_FORCE = 2,
    ONCE_REPLIES = 3
  };

  const std::string myCameraName;
  OvQCameraCollectionData *const myCameraCollection;
  OvClientBase *const myClient;
  int myRobotId = 0;
  OvQCameraData *myCameraData = nullptr;
  bool myIsInitialized = false;
  bool myIsPaused = false;
  std::string myDataCommand;
  std::string myDataRequest;
  std::string myInfoRequest;
  QString myDataTypeName;
  std::string myModeListRequest;
  std::string myModeUpdatedRequest;
  int myRequestInterval = -1;
  bool myIsExpected[ONCE_REPLIES] = {false, false, false};
  bool myIsReceived[ONCE_REPLIES] = {false, false, false};
  // The robot's pose; not owned.
  OvQPoseData *myRobotData = nullptr;
  char myBuffer[STRING_BUFFER_SIZE];
  OvQPacketHandlers myHandlers;
};

#endif // OVQCLIENTCAMERAPRODUCER_H
