#ifndef OVQMAPDEFAULTPROTOTYPESMAP_H
#define OVQMAPDEFAULTPROTOTYPESMAP_H

#include "OvQMapDefaultPrototypes.h"

#include <QString>

class OvQMapPrototypeMgr;

/// The standard drawing types of a map: the parent types that group the
/// kinds a map file may add ("Goal", "Dock", "Location", "Boundary",
/// "Sector", "DataLine"), the default data lines, and the kinds of map
/// objects every map knows (docks, forbidden areas and lines, goals, home
/// areas and points), each with its look, its prototype subject and its
/// prototype item. Made as a temporary object for one registration.
///
/// The map data registers these when it is made, and a data-line type for
/// every scan type it learns.
class OvQMapDefaultPrototypesMap : public OvQMapDefaultPrototypes
{
  Q_OBJECT

public:
  OvQMapDefaultPrototypesMap();
  ~OvQMapDefaultPrototypesMap() override;

  void registerDefaults(OvQMapPrototypeMgr *prototypeMgr) override;
  /// Registers the data-line type of a scan: black lines of width 1 drawn by
  /// a data-line item on the layer, a map-data item described as "Line".
  /// False for a null type. With both texts null the display name is "Line";
  /// with a parent type but no display name, the type name.
  virtual bool registerLineType(const char *type, int layer, OvQMapPrototypeMgr *prototypeMgr,
                                const QString &parentType, const QString &display);
};

#endif // OVQMAPDEFAULTPROTOTYPESMAP_H
