#ifndef OVQCLIENTVIDEOPRODUCER_H
#define OVQCLIENTVIDEOPRODUCER_H

#include "OvQPacketHandlers.h"
#include "OvQVideoProducer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class OvClientBase;
class OvFunctor;
class OvNetPacket;
class OvQCameraCollectionData;

/// Brings the pictures of one camera of a robot into the camera's video
/// data. Each picture is a JPEG image asked for with one request of its own
/// (the camera's "getPictureOptim", "getPicture" or "getVideo" request, in
/// that order of preference); a reply carries width, height (signed 16-bit)
/// and the image bytes up to the end of the packet.
///
/// At the end of every pass of the connection's loop the producer decides
/// whether to ask for the next picture: at once after a camera command for
/// its camera, a parameter change, requestNextFrameNow() or, with
/// "getPictureOptim", the previous picture; otherwise once more than half
/// the current interval has passed since the last picture (never, with an
/// interval of 0 or less). At most two requests wait for an answer; when two
/// wait and more than RETRY_MSECS have passed since the last request, they
/// are taken as lost and a new one goes out.
///
/// Threads: the packet handler and the pass callback run on the connection's
/// loop thread; setVideoData(), the production calls and the slot on the
/// GUI thread (the object moves there when made elsewhere). The producer's
/// recursive lock guards every field and is released around every call into
/// the client base. Lock order: producer, then video data.
///
/// The client base and the camera collection are not owned; the camera
/// collection owns the producer and stops it before deleting it.
class OvQClientVideoProducer : public QObject, public OvQVideoProducer
{
  Q_OBJECT

public:
  /// Milliseconds of a monotonic clock.
  typedef std::function<qint64()> Clock;

  /// Answers that wait longer than this after the last request are lost.
  static constexpr int RETRY_MSECS = 5000;
  /// Requests that may wait for an answer at once.
  static constexpr int MAX_WAITING_REQUESTS = 2;
  /// The one byte of every picture request.
  static constexpr unsigned char REQUEST_BYTE = 90;
  /// Interval until the preferences are read.
  static constexpr int DEFAULT_INTERVAL = 100;

  OvQClientVideoProducer(const QString &cameraName, OvQCameraCollectionData *cameraCollection,
                         OvClientBase *client);
  /// Removes nothing from the client base: stopProduction() does.
  ~OvQClientVideoProducer() override;

  virtual void stopProduction() override;
  /// True selects the slow interval (while the robot's audio is in use),
  /// false the normal one.
  virtual void setSlowVideo(bool isSlow);
  virtual void setVideoData(OvQVideoData *videoData) override;
  /// Reads both intervals again and asks for the pictures again.
  virtual void restartProduction() override;
  virtual void pauseProduction() override;
  virtual void resumeProduction() override;
  virtual bool isPaused() const override;
  virtual void requestNextFrameNow() override;

  /// The interval in force, slow or normal, in ms.
  int getCurrentInterval() const;
  QString getCameraName() const;
  /// The command key in use; empty when the camera has none of the three.
  QString getCommandKey() const;
  /// The server's request for the command key; empty without one.
  QString getPacketName() const;
  /// Requests sent and not answered yet.
  int getWaitingCount() const;
  bool isSlowVideo() const;

  /// Replaces the clock (tests); the times of the last request and the last
  /// picture start again from its present.
  void setClock(const Clock &clock);

public slots:
  /// A camera command went to the robot: the next pass asks for a picture
  /// when it went to this producer's camera.
  virtual void handleCameraCommandSent(int commandId, const QString &cameraName);

protected:
  /// The pass callback: decides whether to ask for the next picture.
  void requestVideoPacket();
  /// A picture from the server.
  void handleVideoPacket(OvNetPacket *packet);
  /// Reads both intervals from the preferences; under the lock.
  void readIntervals();
  qint64 now() const;

  std::string myCameraName;
  int myRobotId = 0;
  OvQCameraCollectionData *const myCameraCollection;
  OvClientBase *const myClient;
  OvQVideoData *myVideoData = nullptr;
  std::string myCommandKey;
  std::string myPacketName;
  QString myIntervalName;
  QString mySlowIntervalName;
  bool myIsSlow = false;
  int myNormalInterval = DEFAULT_INTERVAL;
  int mySlowInterval = DEFAULT_INTERVAL;
  int myCurrentInterval = DEFAULT_INTERVAL;
  std::unique_ptr<OvNetPacket> myRequestPacket;
  Clock myClock;
  qint64 myLastRequestTime = 0;
  qint64 myLastPictureTime = 0;
  bool myIsPaused = false;
  int myWaitingCount = 0;
  bool myIsRequestNow = true;
  bool myIsCallbackRegistered = false;
  bool myIsInit = false;
  OvQPacketHandlers myHandlers;
  std::unique_ptr<OvFunctor> myCycleFunctor;
};

#endif // OVQCLIENTVIDEOPRODUCER_H
