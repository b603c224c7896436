#ifndef OVACTIONKEYDRIVE_H
#define OVACTIONKEYDRIVE_H

#include "OvAction.h"
#include "OvActionDesired.h"
#include "OvFunctor.h"

/// Drives the robot from the terminal's arrow keys and space bar, through
/// the library's key handler (Orvo::getKeyHandler; made, installed and
/// attached to the robot when there is none).
///
/// Up and down raise and lower a commanded speed by the vel increment, kept
/// from cycle to cycle within trans vel max either way; left and right ask
/// for a turn of the turn increment in the next cycle (at most turn amount
/// max); space stops (commanded speed and turn 0). While active, the action
/// always commands the velocity, 0 included. The commanded speed follows the
/// limits guarding actions above it impose, and after another action has
/// commanded the velocity outright it is pulled back to what the robot
/// really does, so that handing control back never makes the robot jump.
///
/// The keys are taken when the action is attached to a robot and when it is
/// activated, and given up when it is deactivated or destroyed. The key
/// operations run inside the key handler's checkKeys, in the robot's cycle
/// before the actions fire, so the pending values need no lock.
class OvActionKeydrive : public OvAction
{
public:
  explicit OvActionKeydrive(const char *name = "keydrive", double transVelMax = 400,
                            double turnAmountMax = 24, double velIncrement = 25,
                            double turnIncrement = 8);
  /// Gives up its keys, so that the key handler holds no functor of a
  /// destroyed action.
  ~OvActionKeydrive() override;

  void setLimits(double transVelMax, double turnAmountMax);
  void setStepSizes(double velIncrement, double turnIncrement);

  void up();
  void down();
  void left();
  void right();
  void space();

  /// Binds the arrows and space in the library's key handler.
  void takeKeys();
  /// Removes those bindings again.
  void giveUpKeys();

  void activate() override;
  void deactivate() override;
  void setRobot(OvRobot *robot) override;
  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  /// The speed the keys have set, mm/sec.
  double getCommandedSpeed() const { return mySpeed; }
  /// The turn asked for the next cycle, degrees.
  double getPendingTurn() const { return myDeltaHeading; }

protected:
  double myTransVelMax = 0;
  double myTurnAmountMax = 0;
  double myVelIncrement = 0;
  double myTurnIncrement = 0;
  double myDeltaVel = 0;
  double myDeltaHeading = 0;
  double mySpeed = 0;
  bool myPreviousVelWasSet = true; ///< the next cycle resynchronises the speed
  OvFunctorC<OvActionKeydrive> myUpCB;
  OvFunctorC<OvActionKeydrive> myDownCB;
  OvFunctorC<OvActionKeydrive> myLeftCB;
  OvFunctorC<OvActionKeydrive> myRightCB;
  OvFunctorC<OvActionKeydrive> mySpaceCB;
  OvActionDesired myDesired;
};

#endif // OVACTIONKEYDRIVE_H
