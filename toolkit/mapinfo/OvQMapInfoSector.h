#ifndef OVQMAPINFOSECTOR_H
#define OVQMAPINFOSECTOR_H

#include "OvQMapInfoRect.h"

/// The SectorType lines: sector (area) types, whose areas need a name ("New
/// <type>" by default) only when the line says NameRequired 1.
class OvQMapInfoSector : public OvQMapInfoRect
{
public:
  OvQMapInfoSector(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoSector() override;

  OvQRectData *createRectData() override;
};

#endif // OVQMAPINFOSECTOR_H
