/*
 * Stores a velocity and a rotation request and repeats them to the robot at full strength each
 * time it fires. The two are independent, but the rotation setters share one value and one regime,
 * so the last one called wins.
 */
#include "OvActionInput.h"

#include "OvLog.h"

OvActionInput::OvActionInput(const char *name) : OvAction(name, "Inputs vel and heading")
{
  clearInputs();
}

OvActionInput::~OvActionInput() = default;

void OvActionInput::setVelocity(double velocity)
{
  myUsingVel = true;
  myVelSet = velocity;
}

void OvActionInput::setRotVelocity(double rotVelocity)
{
  myRotRegime = ROTVEL;
  myRotVal = rotVelocity;
}

void OvActionInput::setRelativeHeading(double deltaHeading)
{
  myRotRegime = DELTAHEADING;
  myRotVal = deltaHeading;
}

void OvActionInput::setAbsoluteHeading(double heading)
{
  myRotRegime = HEADING;
  myRotVal = heading;
}

void OvActionInput::clearInputs()
{
  // The stored numbers may stay, since fire reads them only when the flag or the regime says so.
  // This differs from setting a velocity of 0, which actively asks the robot to stand.
  myUsingVel = false;
  myRotRegime = NONE;
}

OvActionDesired *OvActionInput::fire(OvActionDesired currentDesired)
{
  (void)currentDesired;
  // Without the reset, a request from an earlier cycle would survive clearInputs.
  myDesired.reset();
  if (myUsingVel)
    myDesired.setVel(myVelSet, OvActionDesired::MAX_STRENGTH);
  switch (myRotRegime)
  {
  case NONE:
    break;
  case ROTVEL:
    myDesired.setRotVel(myRotVal, OvActionDesired::MAX_STRENGTH);
    break;
  case DELTAHEADING:
    myDesired.setDeltaHeading(myRotVal, OvActionDesired::MAX_STRENGTH);
    // Turned once; from now on the heading is kept.
    myRotVal = 0;
    break;
  case HEADING:
    myDesired.setHeading(myRotVal, OvActionDesired::MAX_STRENGTH);
    break;
  default:
    OvLog::log(OvLog::Normal, "OvActionInput::fire: Bad rot regime %d", myRotRegime);
    break;
  }
  return &myDesired;
}
