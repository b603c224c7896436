#ifndef OVSERVERMODEIDLE_H
#define OVSERVERMODEIDLE_H

#include "OvActionGroupStop.h"
#include "OvServerMode.h"

class OvActionDeceleratingLimiter;
class OvConfig;

/// The one idle mode of the process, "idle", made by the first server mode.
/// The server switches to it while idle processing is pending: it holds the
/// robot still with its stop group (the robot's stop action behind
/// decelerating limiters in each direction the robot can move), reports
/// "Stopping" and keeps itself busy while the robot still moves in any
/// direction, and hands the robot back once no idle processing is pending.
/// The robot must not be null.
class OvServerModeIdle : public OvServerMode
{
public:
  OvServerModeIdle(OvServerBase *server, OvRobot *robot);
  ~OvServerModeIdle() override;

  void activate() override;
  void deactivate() override;
  void userTask() override;
  OvActionGroup *getActionGroup() override { return &myStopGroup; }

  /// Publishes the limiters' parameters in the section, prefixed "Forward",
  /// "Backward" and, on a robot that moves sideways, "Lateral" (left
  /// limiter) and "LateralRight" (right limiter).
  void addToConfig(OvConfig *config, const char *section);

  /// Passed to every limiter. Unless internal, the robot is locked around it.
  void setUseLocationDependentDevices(bool useLocationDependentDevices, bool internal = false);
  bool getUseLocationDependentDevices() const { return myUseLocationDependentDevices; }

  void setModeInterrupted(OvServerMode *mode) { myModeInterrupted = mode; }
  OvServerMode *getModeInterrupted() const { return myModeInterrupted; }

  OvActionDeceleratingLimiter *getLimiterForward() const { return myLimiterForward; }
  OvActionDeceleratingLimiter *getLimiterBackward() const { return myLimiterBackward; }
  OvActionDeceleratingLimiter *getLimiterLateralLeft() const { return myLimiterLateralLeft; }
  OvActionDeceleratingLimiter *getLimiterLateralRight() const { return myLimiterLateralRight; }

protected:
  /// Above this speed (mm/s, deg/s) in either direction the robot moves.
  static constexpr double MOVING_THRESHOLD = 2;

  OvActionDeceleratingLimiter *myLimiterForward;
  OvActionDeceleratingLimiter *myLimiterBackward;
  OvActionDeceleratingLimiter *myLimiterLateralLeft;
  OvActionDeceleratingLimiter *myLimiterLateralRight;
  OvActionGroupStop myStopGroup;
  bool myUseLocationDependentDevices;
  OvServerMode *myModeInterrupted;
};

#endif // OVSERVERMODEIDLE_H
