#ifndef OVACTIONINPUT_H
#define OVACTIONINPUT_H

#include "OvAction.h"
#include "OvActionDesired.h"

/// Requests whatever velocity and rotation its owner last set: a program (or
/// the input action group) drives the robot through it in mm/sec and degrees.
///
///   OvActionInput input;
///   robot.addAction(&input, 70);
///   input.setVelocity(300);
///   input.setRelativeHeading(30);     // turns 30 degrees once, then holds
///
/// The inputs stay until changed or cleared; activation leaves them alone.
/// Other threads call the setters with the robot locked.
class OvActionInput : public OvAction
{
public:
  explicit OvActionInput(const char *name = "Input");
  ~OvActionInput() override;

  void setVelocity(double velocity);
  void setRotVelocity(double rotVelocity);
  /// Asks for a heading change of deltaHeading in the next cycle only; the
  /// cycles after it ask to keep the heading.
  void setRelativeHeading(double deltaHeading);
  void setAbsoluteHeading(double heading);
  /// No velocity and no rotation asked for.
  void clearInputs();

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

protected:
  /// How the rotation value is meant.
  enum RotRegime
  {
    NONE = 0,
    ROTVEL = 1,
    DELTAHEADING = 2,
    HEADING = 3
  };

  bool myUsingVel = false;
  double myVelSet = 0;
  int myRotRegime = NONE;
  double myRotVal = 0;
  OvActionDesired myDesired;
};

#endif // OVACTIONINPUT_H
