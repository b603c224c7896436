#ifndef OVQMAPDEFAULTPROTOTYPESROBOT_H
#define OVQMAPDEFAULTPROTOTYPESROBOT_H

#include "OvQMapDefaultPrototypes.h"

class OvQMapPrototypeMgr;

/// The robot's own drawing types: the robot itself ("robot", selectable), a
/// camera ("camera"), the robot's path ("path", a line that starts at the
/// robot) and its localization points ("localization"), each with its look,
/// its prototype subject and its prototype item. Made as a temporary object
/// for one registration.
///
/// The robot's toolkit registers these right after it made the robot's
/// registry, unless the robot is a central server.
class OvQMapDefaultPrototypesRobot : public OvQMapDefaultPrototypes
{
  Q_OBJECT

public:
  OvQMapDefaultPrototypesRobot();
  ~OvQMapDefaultPrototypesRobot() override;

  void registerDefaults(OvQMapPrototypeMgr *prototypeMgr) override;
};

#endif // OVQMAPDEFAULTPROTOTYPESROBOT_H
