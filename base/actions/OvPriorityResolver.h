#ifndef OVPRIORITYRESOLVER_H
#define OVPRIORITYRESOLVER_H

#include "OvActionDesired.h"
#include "OvResolver.h"

/// Fires the active actions from the highest priority down (within a priority
/// the one added last first), averages the answers of one priority and merges
/// the levels so that higher priorities take the strength first.
///
/// Each action is given the levels closed before it fires: a level closes when
/// the first action of the next lower priority has fired. With a robot, an
/// answer's absolute heading becomes a heading change against the robot's
/// heading read just then; without one it is lost.
class OvPriorityResolver : public OvResolver
{
public:
  OvPriorityResolver();
  ~OvPriorityResolver() override;

  OvActionDesired *resolve(ActionMap *actions, OvRobot *robot, bool logActions = false) override;

private:
  OvActionDesired myResult;
  OvActionDesired myLevel;
};

#endif // OVPRIORITYRESOLVER_H
