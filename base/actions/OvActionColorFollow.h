#ifndef OVACTIONCOLORFOLLOW_H
#define OVACTIONCOLORFOLLOW_H

#include "OvAction.h"
#include "OvTime.h"

class OvCameraControl;
class OvKTRK_1_2;

/// Steers towards the largest blob of one colour channel of the tracking
/// client, and drives towards it once movement is started.
///
/// Each cycle it is following (blobs reported within the timeout), acquiring
/// (turning in place to search, when acquire is on) or stopped. It starts
/// with movement killed and with no blob ever seen: nothing moves before a
/// blob is reported and startMovement is called. The tracker and the camera
/// are not owned; their data is read on the robot's cycle thread, where the
/// tracker's handler fills it earlier in the same cycle.
class OvActionColorFollow : public OvAction
{
public:
  enum State
  {
    FOLLOWING = 0,
    ACQUIRING = 1,
    STOPPED = 2
  };
  enum LastTurn
  {
    LEFT = 0, ///< last turned with a negative heading change
    RIGHT = 1, ///< positive
    CENTER = 2
  };

  OvActionColorFollow(const char *name, OvKTRK_1_2 *tracker, OvCameraControl *camera = nullptr,
                      double speed = 200, int width = 160, int height = 120);
  ~OvActionColorFollow() override = default;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  /// Channels 1 to 32; false (the old channel kept) for another.
  bool setChannel(int channel);
  void setCamera(OvCameraControl *camera) { myCamera = camera; }
  /// Whether to search by turning in place when the blob is lost.
  void setAcquire(bool acquire) { myAcquire = acquire; }
  void stopMovement() { myKillMovement = true; }
  void startMovement() { myKillMovement = false; }
  int getChannel() const { return myChannel; }
  bool getAcquire() const { return myAcquire; }
  bool getMovement() const { return !myKillMovement; }
  bool isBlobSeen() const { return myBlobSeen == 1; }
  int getState() const { return myState; }
  int getLastTurn() const { return myLastTurn; }

protected:
  OvActionDesired myDesired;
  OvKTRK_1_2 *myTracker;
  OvCameraControl *myCamera;
  OvTime myLastSeen;
  /// No blob has been reported yet: myLastSeen means nothing.
  bool myNeverSeen = true;
  int myBlobSeen = 0;
  int myState = STOPPED;
  int myLastTurn = CENTER;
  bool myAcquire = true;
  bool myKillMovement = true;
  int myChannel = 1;
  int myTimeout = 2000;
  int myHeight;
  int myWidth;
  double mySpeed;
};

#endif // OVACTIONCOLORFOLLOW_H
