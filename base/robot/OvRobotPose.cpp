// The robot's poses: the encoder transform that maps odometry into the
// world, moving the robot in the world, and the pose histories.

#include "OvRobot.h"

// Maps robot coordinates into the world: the robot's own origin lands on myGlobalPose.
OvTransform OvRobot::getToGlobalTransform() const
{
  OvTransform trans;
  trans.setTransform(myGlobalPose);
  return trans;
}

// The inverse of getToGlobalTransform: it carries myGlobalPose onto the origin, so world positions
// become relative to the robot.
OvTransform OvRobot::getToLocalTransform() const
{
  OvTransform trans;
  trans.setTransform(myGlobalPose, OvPose(0, 0, 0));
  return trans;
}

void OvRobot::applyTransform(OvTransform trans, bool doCumulative)
{
  myRangeSources.transformReadings(trans, doCumulative);
  mySonarTable.applyTransform(trans);
}

void OvRobot::moveTo(OvPose pose, bool doCumulative)
{
  // Taken before myGlobalPose changes, since the old pose is needed to bring the stored positions
  // into robot coordinates.
  const OvTransform localTransform = getToLocalTransform();
  myEncoderTransform.setTransform(myEncoderPose, pose);
  myGlobalPose = myEncoderTransform.apply(static_cast<const OvPose &>(myEncoderPose));
  // Stored positions go into robot coordinates with the old pose, then into
  // the world again with the new one.
  applyTransform(localTransform, doCumulative);
  applyTransform(getToGlobalTransform(), doCumulative);
}

// Shifts the world so that the place known as from becomes to. The robot need not stand at from:
// if it has driven 100 mm straight past it, it ends up 100 mm past to.
void OvRobot::moveTo(OvPose to, OvPose from, bool doCumulative)
{
  // from is a world pose under the old transform, so it is turned back into odometry before that
  // transform is replaced.
  const OvPose encoderFrom = myEncoderTransform.applyInverse(from);
  const OvTransform localTransform = getToLocalTransform();
  myEncoderTransform.setTransform(encoderFrom, to);
  myGlobalPose = myEncoderTransform.apply(static_cast<const OvPose &>(myEncoderPose));
  applyTransform(localTransform, doCumulative);
  applyTransform(getToGlobalTransform(), doCumulative);
}

// Changes only the transform and the robot's pose; unlike moveTo, it leaves stored range and sonar
// positions where they are.
void OvRobot::setEncoderTransform(OvPose deadReconPos, OvPose globalPos)
{
  myEncoderTransform.setTransform(deadReconPos, globalPos);
  myGlobalPose = myEncoderTransform.apply(static_cast<const OvPose &>(myEncoderPose));
}

void OvRobot::setEncoderTransform(OvPose transformPos)
{
  myEncoderTransform.setTransform(transformPos);
  myGlobalPose = myEncoderTransform.apply(static_cast<const OvPose &>(myEncoderPose));
}

void OvRobot::setDeadReconPose(OvPose pose)
{
  myEncoderPose.setPose(pose.getX(), pose.getY(), pose.getTh());
  // Ties the new odometry pose to the unchanged world pose, so restarting the odometry does not
  // move the robot in the world.
  myEncoderTransform.setTransform(myEncoderPose, myGlobalPose);
  myGlobalPose = myEncoderTransform.apply(static_cast<const OvPose &>(myEncoderPose));
}

int OvRobot::getPoseInterpPosition(OvTime timeStamp, OvPose *position)
{
  return myPoseInterpolation.getPose(timeStamp, position);
}

int OvRobot::getEncoderPoseInterpPosition(OvTime timeStamp, OvPose *position)
{
  return myEncoderPoseInterpolation.getPose(timeStamp, position);
}
