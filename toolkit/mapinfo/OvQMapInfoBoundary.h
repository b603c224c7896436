#ifndef OVQMAPINFOBOUNDARY_H
#define OVQMAPINFOBOUNDARY_H

#include "OvQMapInfoLine.h"

/// The BoundaryType lines: boundary line types, whose lines need a name
/// ("New <type>" by default) only when the line says NameRequired 1.
class OvQMapInfoBoundary : public OvQMapInfoLine
{
public:
  OvQMapInfoBoundary(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoBoundary() override;

  OvQLineData *createLineData() override;
};

#endif // OVQMAPINFOBOUNDARY_H
