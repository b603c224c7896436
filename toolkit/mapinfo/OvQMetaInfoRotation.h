#ifndef OVQMETAINFOROTATION_H
#define OVQMETAINFOROTATION_H

#include "OvQMetaInfo.h"

/// The "Rotation" line: the rotation, in degrees, in which the map is shown
/// by default.
class OvQMetaInfoRotation : public OvQMetaInfo
{
public:
  static const char *const VALUE_PARAM;

  OvQMetaInfoRotation(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMetaInfoRotation() override;

  using OvQMetaInfo::addArgBuilder;
  /// Appends the line of the rotation text data: 1; 0 for an empty text.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &data) override;

  /// Sets the map data's default rotation; false when the value is missing
  /// or not a finite number.
  bool processParams() override;
};

#endif // OVQMETAINFOROTATION_H
