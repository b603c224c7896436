#ifndef OVACTIONGROUPCOLORFOLLOW_H
#define OVACTIONGROUPCOLORFOLLOW_H

#include "OvActionGroup.h"

class OvActionColorFollow;
class OvCameraControl;
class OvKTRK_1_2;

/// Follows a colour blob that the tracking client reports
/// (OvActionColorFollow "Follow a color." at 70) under the four safety
/// limiters. The tracker and the camera are not owned.
class OvActionGroupColorFollow : public OvActionGroup
{
public:
  OvActionGroupColorFollow(OvRobot *robot, OvKTRK_1_2 *tracker, OvCameraControl *camera);
  ~OvActionGroupColorFollow() override;

  bool setChannel(int channel);
  void setCamera(OvCameraControl *camera);
  void startMovement();
  void stopMovement();
  void setAcquire(bool acquire);
  int getChannel() const;
  bool getAcquire() const;
  bool getMovement() const;
  bool isBlobSeen() const;
  /// Owned by the group.
  OvActionColorFollow *getActionColorFollow() const { return myColorFollow; }

protected:
  OvActionColorFollow *myColorFollow;
};

#endif // OVACTIONGROUPCOLORFOLLOW_H
