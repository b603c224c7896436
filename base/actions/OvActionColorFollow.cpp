/*
 * Turns the tracker's blobs into a state and then into a steering desire. fire() first looks for
 * the largest blob and decides between following, acquiring and stopped, then acts on that state;
 * it returns a desire in all cases, so a stopped robot is actively held still. myLastSeen and
 * myLastTurn carry over between cycles and bridge short gaps without a usable blob.
 */
#include "OvActionColorFollow.h"

#include <cmath>

#include "OvCameraControl.h"
#include "OvKTRK_1_2.h"

OvActionColorFollow::OvActionColorFollow(const char *name, OvKTRK_1_2 *tracker, OvCameraControl *camera,
                                         double speed, int width, int height)
  : OvAction(name, "Follows the largest blob of color."), myTracker(tracker), myCamera(camera),
    myHeight(height), myWidth(width), mySpeed(speed)
{
  setChannel(1);
}

bool OvActionColorFollow::setChannel(int channel)
{
  if (channel < 1 || channel > 32)
    return false;
  myChannel = channel;
  return true;
}

OvActionDesired *OvActionColorFollow::fire(OvActionDesired /*currentDesired*/)
{
  const double strength = OvActionDesired::MAX_STRENGTH;
  myDesired.reset();
  // Blobs with an area of 20 or less are passed over.
  int best = 20;
  bool found = false;
  OvKTRKBlob largest;

  if (myTracker != nullptr)
  {
    const int numBlobs = myTracker->getNumBlobs(myChannel);
    if (numBlobs != 0)
    {
      OvKTRKBlob blob;
      for (int i = 1; i <= numBlobs; ++i)
      {
        if (myTracker->getBlob(myChannel, i, &blob) && blob.getArea() > best)
        {
          largest.copy(&blob);
          best = blob.getArea();
          found = true;
        }
      }
      // Any reported blob renews the time, even one too small to be chosen, so the state can be
      // FOLLOWING with found still false.
      myLastSeen.setToNow();
      myNeverSeen = false;
    }
    myBlobSeen = !myNeverSeen && myLastSeen.elapsedMsec() <= myTimeout ? 1 : 0;
    if (myBlobSeen == 1)
      myState = FOLLOWING;
    else
      myState = myAcquire ? ACQUIRING : STOPPED;
  }
  else
  {
    myBlobSeen = 0;
    myState = STOPPED;
  }

  if (myState == ACQUIRING)
  {
    if (myCamera != nullptr)
      myCamera->panTo(0);
    myDesired.setVel(0, strength);
    myDesired.setDeltaHeading(myKillMovement ? 0 : 8, strength);
  }
  else if (myState == STOPPED)
  {
    myDesired.setVel(0, strength);
    myDesired.setDeltaHeading(0, strength);
  }
  else if (found)
  {
    // Where the blob sits, as a share of the image from its centre.
    const double xRel = myWidth > 0 ? (largest.getXCG() - myWidth / 2.0) / myWidth : 0;
    const double yRel = myHeight > 0 ? (largest.getYCG() - myHeight / 2.0) / myHeight : 0;
    // Nearer to the centre than 20 percent of the image height, the camera stays put; at y 24 of
    // 120, yRel is -0.3 and it tilts by 1.
    if (std::fabs(yRel) >= 0.2 && myCamera != nullptr)
      myCamera->tiltBy(yRel < 0 ? 1 : -1);

    if (myKillMovement)
    {
      myDesired.setVel(0, strength);
      myDesired.setDeltaHeading(0, strength);
    }
    else if (std::fabs(xRel) < 0.1)
    {
      myLastTurn = CENTER;
      myDesired.setDeltaHeading(0, strength);
      myDesired.setVel(mySpeed, strength);
    }
    else
    {
      // At x 40 of 160, xRel is -0.25 and the robot turns by 2.5 degrees; the limit of 10 applies
      // once the blob is more than a full image width from the centre.
      const double turn = -10 * xRel;
      if (std::fabs(turn) <= 10)
      {
        myDesired.setDeltaHeading(turn, strength);
        if (xRel < 0)
          myLastTurn = RIGHT;
        else if (xRel > 0)
          myLastTurn = LEFT;
      }
      else if (xRel < 0)
      {
        myDesired.setDeltaHeading(10, strength);
        myLastTurn = RIGHT;
      }
      else
      {
        myDesired.setDeltaHeading(-10, strength);
        myLastTurn = LEFT;
      }
      myDesired.setVel(mySpeed, strength);
    }
  }
  else if (myKillMovement)
  {
    myDesired.setVel(0, strength);
    myDesired.setDeltaHeading(0, strength);
  }
  else if (myLastTurn == LEFT)
  {
    // No usable blob now, though one was reported within the timeout: keep turning the way it was
    // last followed, without driving.
    myDesired.setDeltaHeading(-10, strength);
    myDesired.setVel(0, strength);
  }
  else if (myLastTurn == RIGHT)
  {
    myDesired.setDeltaHeading(10, strength);
    myDesired.setVel(0, strength);
  }
  else
  {
    myDesired.setDeltaHeading(0, strength);
    myDesired.setVel(mySpeed, strength);
  }
  return &myDesired;
}
