#ifndef OVQVIDEODATA_H
#define OVQVIDEODATA_H

#include "OvQDataSubject.h"
#include "OvQHasCameraName.h"

#include <QElapsedTimer>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>

#include <atomic>
#include <string>

class OvQVideoProducer;

/// The latest video frame of one camera of a robot: the compressed bytes as
/// the server sent them, the frame's size and when it arrived.
///
/// The video producer writes each frame on the connection's loop thread
/// between beginWrite() and endWrite(); the video window reads it on the GUI
/// thread between beginRead() and endRead(). Both hold the data's own mutex
/// for the whole frame, so a reader never sees half of one. A frame that does
/// not fit the buffer is dropped: the length becomes 0 and no new frame is
/// announced. The data posts no change notices; the window polls
/// isNewFrame().
///
/// The producer is paused while nobody shows the video: pauseVideo() and
/// resumeVideo() ask it, and resumeVideo() forgets the last frame. The
/// producer is not owned; the camera collection has the data forget it
/// (clearProducer()) before the producer is deleted, while the data itself
/// may live on until its deferred deletion.
class OvQVideoData : public OvQDataSubject, public OvQHasCameraName
{
  Q_OBJECT

public:
  /// Bytes of the frame buffer, allocated once.
  static constexpr int BUFFER_SIZE = 3686400;

  /// One frame: its image format, size and bytes.
  struct VideoBuffer
  {
    VideoBuffer();
    ~VideoBuffer();
    VideoBuffer(const VideoBuffer &) = delete;
    VideoBuffer &operator=(const VideoBuffer &) = delete;

    /// Null reads as "JPEG".
    const char *format = nullptr;
    int height = 0;
    int width = 0;
    /// Valid bytes in data.
    int length = 0;
    char *data;
  };

  /// The producer is not owned; a null one is reported.
  OvQVideoData(int robotId, const QString &cameraName, OvQVideoProducer *producer);
  ~OvQVideoData() override;

  int robotId() const override;
  /// Forgets the producer: called before it is deleted, after which pause,
  /// resume and isPaused() no longer reach it.
  void clearProducer() override;

  /// Null once the producer went (clearProducer()).
  OvQVideoProducer *getSource() const { return myProducer; }
  /// A non-empty frame arrived since the last resume. A hint: no lock.
  bool hasFrame() const { return myHasFrame; }
  /// A frame arrived that no reader has finished reading. A hint: no lock.
  bool isNewFrame() const { return myIsNewFrame; }

  /// Writer: locks the frame.
  virtual void beginWrite();
  /// Writer: announces the frame, unless it was dropped, and unlocks.
  virtual void endWrite(int length);
  /// The caller keeps the text alive.
  virtual void setFormat(const char *format);
  virtual void setSize(int width, int height);
  /// Whether a frame of that many bytes fits; one that does not is dropped
  /// (length 0) and the caller copies nothing.
  virtual bool setBufferLength(int length);
  virtual char *getWriteBuffer();

  /// Reader: locks the frame.
  virtual void beginRead();
  /// Reader: marks the frame read and unlocks.
  virtual void endRead();
  /// "JPEG" unless the producer named another format.
  virtual const char *getFormat();
  virtual int getWidth();
  virtual int getHeight();
  virtual void getSize(int *width, int *height);
  virtual int getBufferLength();
  virtual const char *getBuffer();
  /// The size of the last frame written, taken under the lock; unlike a
  /// read it leaves a new frame new. Any thread.
  virtual QSize frameSize();

  QString cameraName() override;

  /// Milliseconds since the last frame or resume, on a monotonic clock;
  /// INT_MAX when there was neither.
  virtual int getMSecsSinceLastFrame();
  /// The producer's pause state; false without one.
  virtual bool isPaused();
  virtual void pauseVideo();
  /// Resumes the producer and forgets the last frame.
  virtual void resumeVideo();

protected:
  /// Milliseconds of a monotonic clock; never the time of day.
  virtual qint64 clockMSecs() const;

  const int myRobotId;
  const std::string myCameraName;
  // Not owned; null once it went.
  std::atomic<OvQVideoProducer *> myProducer;
  QRecursiveMutex myMutex;
  VideoBuffer myBuffer;
  VideoBuffer *myWriteBuffer;
  VideoBuffer *myReadBuffer;
  // Read without the lock as hints by the reader's thread.
  std::atomic<bool> myHasFrame;
  std::atomic<bool> myIsNewFrame;
  // Guarded by myMutex.
  bool myIsFrameDropped = false;
  bool myHasLastFrameTime = false;
  qint64 myLastFrameTime = 0;
};

#endif // OVQVIDEODATA_H
