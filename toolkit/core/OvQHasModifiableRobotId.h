#ifndef OVQHASMODIFIABLEROBOTID_H
#define OVQHASMODIFIABLEROBOTID_H

#include "OvQHasRobotId.h"

/// Implemented by the widgets, menus, panes and handlers that follow the
/// current robot. Implementers declare setRobotId(int) as a Qt slot and hand
/// themselves to the environment's addRobotIdListener in their constructor;
/// the mix-in registers nothing itself.
class OvQHasModifiableRobotId : public OvQHasRobotId
{
public:
  virtual void setRobotId(int robotId) = 0;
};

#endif // OVQHASMODIFIABLEROBOTID_H
