#ifndef OVACTIONDECELERATINGLIMITER_H
#define OVACTIONDECELERATINGLIMITER_H

#include "OvAction.h"

class OvConfig;
class OvRangeSource;

/// Keeps the robot from running into what its range sources see in one
/// direction of travel.
///
/// Each cycle it measures the free distance in a box ahead (in its own
/// direction), compares it with the distance the robot needs to stop at its
/// present deceleration and, when that is not enough, forbids motion that way
/// (the direction's maximum velocity 0 at full strength) and raises the
/// deceleration as far as needed. When something is already inside the
/// clearance it also asks for velocity 0 and, above 100 mm/s, for the
/// emergency deceleration or the controller's emergency stop (command 55).
/// While the robot moves the other way faster than 100 mm/s it stands aside.
///
///   OvActionDeceleratingLimiter forward("DeceleratingLimiterForward",
///                                       OvActionDeceleratingLimiter::FORWARDS);
///   forward.addToConfig(robot.getRobotParams(), "Limiters", "Forward");
///   robot.addAction(&forward, 150);
///
/// It keeps no state between cycles but its parameters, which the
/// configuration entries of addToConfig point at. No lock: it runs on the
/// robot's cycle under the robot's mutex.
class OvActionDeceleratingLimiter : public OvAction
{
public:
  enum LimiterType
  {
    FORWARDS = 0,
    BACKWARDS = 1,
    LATERAL_LEFT = 2,
    LATERAL_RIGHT = 3
  };

  OvActionDeceleratingLimiter(const char *name = "limitAndDecel", LimiterType type = FORWARDS);
  ~OvActionDeceleratingLimiter() override;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  /// Stores all ten values, in this order.
  void setParameters(double clearance = 100, double sideClearanceAtSlowSpeed = 50,
                     double paddingAtSlowSpeed = 50, double slowSpeed = 200,
                     double sideClearanceAtFastSpeed = 400, double paddingAtFastSpeed = 300,
                     double fastSpeed = 1000, double preferredDecel = 600, bool useEStop = false,
                     double maxEmergencyDecel = 0);
  /// Publishes the parameters in the section, each named prefix + key,
  /// between two separators. A null prefix counts as empty.
  void addToConfig(OvConfig *config, const char *section, const char *prefix = nullptr);
  /// Passed to the robot's box queries as the use-location-dependent flag.
  void setUseLocationDependentDevices(bool useLocationDependentDevices)
  {
    myUseLocationDependentDevices = useLocationDependentDevices;
  }
  bool getUseLocationDependentDevices() const { return myUseLocationDependentDevices; }

  LimiterType getType() const { return myType; }
  double getClearance() const { return myClearance; }
  double getSideClearanceAtSlowSpeed() const { return mySideClearanceAtSlowSpeed; }
  double getPaddingAtSlowSpeed() const { return myPaddingAtSlowSpeed; }
  double getSlowSpeed() const { return mySlowSpeed; }
  double getSideClearanceAtFastSpeed() const { return mySideClearanceAtFastSpeed; }
  double getPaddingAtFastSpeed() const { return myPaddingAtFastSpeed; }
  double getFastSpeed() const { return myFastSpeed; }
  double getPreferredDecel() const { return myPreferredDecel; }
  double getMaxEmergencyDecel() const { return myMaxEmergencyDecel; }
  bool getUseEStop() const { return myUseEStop; }

  /// The side clearance and padding the limiter uses at absVel (mm/s).
  void speedDependentClearance(double absVel, double *sideClearance, double *padding) const;

protected:
  bool isLateral() const { return myType == LATERAL_LEFT || myType == LATERAL_RIGHT; }
  /// The nearest reading in the box ahead: reach along the direction of
  /// travel, sideways half extent to each side.
  double queryBox(double reach, double side, OvRangeSource **source);
  void setDirectionMaximumToZero();

  LimiterType myType;
  double myClearance = 100;
  double mySideClearanceAtSlowSpeed = 50;
  double myPaddingAtSlowSpeed = 50;
  double mySlowSpeed = 200;
  double mySideClearanceAtFastSpeed = 400;
  double myPaddingAtFastSpeed = 300;
  double myFastSpeed = 1000;
  double myPreferredDecel = 600;
  double myMaxEmergencyDecel = 0;
  bool myUseEStop = false;
  bool myUseLocationDependentDevices = true;
  OvActionDesired myDesired;
};

#endif // OVACTIONDECELERATINGLIMITER_H
