#ifndef OVQCLIENTCAMERACOLLECTIONPRODUCER_H
#define OVQCLIENTCAMERACOLLECTIONPRODUCER_H

#include "OvQCameraCollectionProducer.h"
#include "OvQPacketHandlers.h"

#include <QObject>
#include <QString>

class OvClientBase;
class OvNetPacket;

/// Fills a robot's camera collection from its server: the cameras of
/// "getCameraList" (asked again at every "cameraListUpdated" notice), each
/// with its commands and parameters, and keeps the parameters in step both
/// ways: a parameter the user changed goes to the server with
/// "setCameraParams", and the values the server pushes ("cameraParamUpdated")
/// or confirms (the "setCameraParams" reply) go into the collection. It also
/// makes each camera's pose and video producers when the collection first
/// asks for them.
///
/// Threads: the packet handlers run on the connection's loop thread; the
/// data setter, the create operations and handleParamChanged() on the GUI
/// thread. The producer's recursive lock guards the collection pointer; it
/// is held while the collection is called (producer, then collection) and
/// never while the client base is called. The collection calls the create
/// operations without its own lock.
///
/// The client base and the collection are not owned. The producers it makes
/// belong to the collection.
class OvQClientCameraCollectionProducer : public QObject, public OvQCameraCollectionProducer
{
  Q_OBJECT

public:
  /// Bytes of the buffer every string of a packet is read into.
  static constexpr int STRING_BUFFER_SIZE = 512;

  explicit OvQClientCameraCollectionProducer(OvClientBase *client);
  /// Removes no handler from the client base: stopProduction() does.
  ~OvQClientCameraCollectionProducer() override;

  /// Removes the handlers and detaches the collection, which stops every
  /// camera's producers. The server's repeating notices are not stopped.
  virtual void stopProduction() override;
  /// Adds the handlers and asks for the camera list and its notices.
  virtual void setCameraCollectionData(OvQCameraCollectionData *cameraCollectionData) override;
  /// Not supported: an assertion warning and nothing else.
  virtual void restartProduction() override;
  virtual OvQCameraProducer *createCameraProducer(const QString &cameraName) override;
  virtual OvQVideoProducer *createVideoProducer(const QString &cameraName) override;

  /// Attaches a collection that the toolkit fills itself (the server has
  /// no camera list): no handler, no request.
  void attachCameraCollectionData(OvQCameraCollectionData *cameraCollectionData);

public slots:
  /// The user changed a camera parameter: sends it with "setCameraParams".
  virtual void handleParamChanged(const QString &cameraName, const QString &paramName);

protected:
  virtual void handleCollectionDataPacket(OvNetPacket *packet);
  virtual void handleCollectionUpdatedPacket(OvNetPacket *packet);
  virtual void handleCameraParamUpdatedPacket(OvNetPacket *packet);
  virtual void handleSetCameraParamsPacket(OvNetPacket *packet);
  /// Applies a parameter notice (isSaved false) or the reply to
  /// "setCameraParams" (isSaved true).
  virtual void handleParamsUpdatedPacket(OvNetPacket *packet, bool isSaved);

  /// Reads one camera's commands and parameters; false when the packet
  /// cannot be read any further.
  bool readCameraDetails(OvNetPacket *packet, const QString &cameraName, const char *logPrefix);

  OvClientBase *const myClient;
  // Loop thread only.
  char myBuffer[STRING_BUFFER_SIZE];
  OvQPacketHandlers myHandlers;
};

#endif // OVQCLIENTCAMERACOLLECTIONPRODUCER_H
