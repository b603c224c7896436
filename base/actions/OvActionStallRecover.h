#ifndef OVACTIONSTALLRECOVER_H
#define OVACTIONSTALLRECOVER_H

#include <ctime>
#include <map>

#include "OvAction.h"

class OvConfig;

/// Frees a robot whose wheel motors have stalled.
///
/// While no stronger action holds the robot (a full-strength Vel,
/// DeltaHeading, RotVel or heading above it), it watches the two motor-stall
/// flags of the controller's motor packets. When one is set it runs a short
/// escape manoeuvre for a fixed number of cycles: backwards or forwards,
/// turning, or both, stopping the translation early at an obstacle once half
/// the manoeuvre is over. Stalls within five seconds of the end of the
/// previous manoeuvre step through a fixed sequence of ten manoeuvres, so a
/// robot that is still stuck tries something different each time; a later
/// stall starts again at the first.
///
///   OvActionStallRecover recover("stall recover", 225, 50, 150, 45);
///   robot.addAction(&recover, 90);
///
/// No lock: it runs on the robot's cycle under the robot's mutex.
class OvActionStallRecover : public OvAction
{
public:
  /// The bits of a manoeuvre.
  enum Behaviour
  {
    DRIVING_BACKWARD = 1,
    DRIVING_FORWARD = 2,
    TURNING = 4, ///< towards the freer side
    TURNING_LEFT = 8,
    TURNING_RIGHT = 16
  };
  enum State
  {
    STATE_IDLE = 0,
    STATE_RECOVERING = 1
  };

  OvActionStallRecover(const char *name = "stall recover", double obstacleDistance = 225, int cyclesToMove = 50,
                       double speed = 150, double degreesToTurn = 45);
  ~OvActionStallRecover() override;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  /// Adds a manoeuvre at the end of the sequence.
  void appendBehaviour(int behaviour);
  /// Publishes speed, duration and rotation in the section, each with
  /// minimum as its lower bound. A null config or section is logged and
  /// ignored.
  void addToConfig(OvConfig *config, const char *section, int minimum = 0);

  int getState() const { return myState; }
  int getCount() const { return myCount; }
  int getSide() const { return mySide; }
  int getBehaviour() const { return myBehaviour; }
  int getSequencePos() const { return mySequencePos; }
  int getSequenceLength() const { return mySequenceNum; }
  double getDesiredHeading() const { return myDesiredHeading; }

protected:
  /// One cycle of the current manoeuvre; only fire calls it.
  void recoverStep();
  /// The time in whole seconds since the epoch that the five-second window
  /// is measured with; a test may give its own clock.
  virtual std::time_t now() const;

  double myObstacleDistance;
  int myCyclesToMove;
  double mySpeed;
  double myDegreesToTurn;
  int myState = STATE_IDLE;
  int myCount = -1;
  int mySide = 0;
  int myBehaviour = 0;
  std::map<int, int> mySequence;
  int mySequenceNum = 0;
  int mySequencePos = 0;
  std::time_t myLastFired = 0;
  double myDesiredHeading = 0;
  OvActionDesired myDesired;
};

#endif // OVACTIONSTALLRECOVER_H
