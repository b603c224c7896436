#ifndef OVQMETAINFOFEATURE_H
#define OVQMETAINFOFEATURE_H

#include "OvQMetaInfo.h"

/// The "Feature" line: one optional feature the map supports, by name.
class OvQMetaInfoFeature : public OvQMetaInfo
{
public:
  OvQMetaInfoFeature(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMetaInfoFeature() override;

  using OvQMetaInfo::addArgBuilder;
  /// Appends the line of the feature named data: 1; 0 for an empty name.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &data) override;

  /// Adds the named feature to the map data; false without a name.
  bool processParams() override;
};

#endif // OVQMETAINFOFEATURE_H
