#ifndef OVACTIONBUMPERS_H
#define OVACTIONBUMPERS_H

#include "OvAction.h"
#include "OvTime.h"

/// Backs off and turns after a bumper hit in the direction of travel.
///
/// idle -> (a front bumper while going forwards, or a rear one while going
/// backwards) backing off for backOffTime ms -> turning towards a heading
/// that points away from the bumpers hit, for at most turnTime ms or until
/// within 3 degrees of it -> idle ("Bumpers: done").
///
/// The bumpers of a side are taken to cover 135 degrees evenly: a hit in the
/// middle turns the most (67.5 degrees), a hit at an end the least.
class OvActionBumpers : public OvAction
{
public:
  enum Side
  {
    FRONT,
    REAR
  };

  OvActionBumpers(const char *name = "bumpers", double backOffSpeed = 100, int backOffTime = 3000,
                  int turnTime = 3000, bool setMaximums = false);
  ~OvActionBumpers() override = default;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  /// The turn, in degrees, for the pressed bumpers bumps (bit i + 1 for
  /// bumper i) of that side; 0 when none of the side's counted bumpers is
  /// pressed.
  double findDegreesToTurn(int bumps, Side side) const;

  bool isBumping() const { return myBumping; }
  double getHeadingToTurnTo() const { return myHeadingToTurnTo; }

protected:
  OvActionDesired myDesired;
  bool mySetMaximums;
  double myBackOffSpeed;
  int myBackOffTime;
  int myTurnTime;
  bool myBumping = false;
  double mySpeedNow = 0;
  double myHeadingToTurnTo = 0;
  int myBumpMask = 0x1FE;
  OvTime myStartBack;
};

#endif // OVACTIONBUMPERS_H
