#ifndef OVQMAPINFODOCK_H
#define OVQMAPINFODOCK_H

#include "OvQMapInfoPose.h"

/// The DockType lines: dock types, whose docks always have a heading and a
/// name ("New Dock" by default); the line's Heading is not read.
class OvQMapInfoDock : public OvQMapInfoPose
{
public:
  OvQMapInfoDock(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoDock() override;

  OvQPoseData *createPoseData() override;
};

#endif // OVQMAPINFODOCK_H
