#ifndef OVQVIDEOPRODUCER_H
#define OVQVIDEOPRODUCER_H

#include "OvQDataProducer.h"

class OvQVideoData;

/// Fills the video data of one camera of a robot with the frames the
/// server sends, on the connection's loop thread: beginWrite(), setSize(),
/// setBufferLength() and, only when that succeeds, the bytes into
/// getWriteBuffer(), then endWrite(). The camera collection makes it through
/// its collection producer, owns it, and hands it the video data once.
///
/// Its requests pause while nobody shows the video, although it answers
/// isPausable() as the base does.
class OvQVideoProducer : public OvQDataProducer
{
public:
  ~OvQVideoProducer() override = default;

  void restartProduction() override = 0;
  void pauseProduction() override = 0;
  void resumeProduction() override = 0;
  void stopProduction() override = 0;
  bool isPaused() const override = 0;

  /// Attaches the video data the producer fills; called once.
  virtual void setVideoData(OvQVideoData *videoData) = 0;
  /// Asks for the next frame at the next chance, whatever the interval.
  virtual void requestNextFrameNow() = 0;
};

#endif // OVQVIDEOPRODUCER_H
