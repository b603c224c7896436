/*
 * Combines one colour following action with the shared limiters and forwards the group's controls
 * and queries straight to that action. The group keeps no copy of the channel, camera or movement
 * state, so the answers come from the action itself.
 */
#include "OvActionGroupColorFollow.h"

#include "OvActionColorFollow.h"

OvActionGroupColorFollow::OvActionGroupColorFollow(OvRobot *robot, OvKTRK_1_2 *tracker, OvCameraControl *camera)
  : OvActionGroup(robot)
{
  addGuards();
  // Ownership is taken before the action is added, so the pointer is valid until the base
  // destructor runs, even if a null robot makes the adding fail.
  myColorFollow = addOwnedAction(new OvActionColorFollow("Follow a color.", tracker, camera, 200, 160, 120), 70);
}

OvActionGroupColorFollow::~OvActionGroupColorFollow()
{
  removeActions();
  dropActions();
}

bool OvActionGroupColorFollow::setChannel(int channel) { return myColorFollow->setChannel(channel); }

void OvActionGroupColorFollow::setCamera(OvCameraControl *camera) { myColorFollow->setCamera(camera); }

void OvActionGroupColorFollow::startMovement() { myColorFollow->startMovement(); }

void OvActionGroupColorFollow::stopMovement() { myColorFollow->stopMovement(); }

void OvActionGroupColorFollow::setAcquire(bool acquire) { myColorFollow->setAcquire(acquire); }

int OvActionGroupColorFollow::getChannel() const { return myColorFollow->getChannel(); }

bool OvActionGroupColorFollow::getAcquire() const { return myColorFollow->getAcquire(); }

bool OvActionGroupColorFollow::getMovement() const { return myColorFollow->getMovement(); }

bool OvActionGroupColorFollow::isBlobSeen() const { return myColorFollow->isBlobSeen(); }
