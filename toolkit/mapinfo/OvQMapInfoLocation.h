#ifndef OVQMAPINFOLOCATION_H
#define OVQMAPINFOLOCATION_H

#include "OvQMapInfoPose.h"

/// The LocationType lines: location types, whose locations need a name
/// ("New <type>" by default) unless the line says NameRequired 0.
class OvQMapInfoLocation : public OvQMapInfoPose
{
public:
  OvQMapInfoLocation(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoLocation() override;

  OvQPoseData *createPoseData() override;
};

#endif // OVQMAPINFOLOCATION_H
