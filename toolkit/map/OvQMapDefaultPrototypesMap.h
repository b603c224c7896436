#ifndef OVQMAPDEFAULTPROTOTYPESMAP_H
#define OVQMAPDEFAULTPROTOTYPESMAP_H

#include <QObject>
#include <QString>

class OvQMapPrototypeMgr;

/// The standard drawing types of a map: the parent types, the kinds of map
/// objects with the shape of their model subjects, and the data lines of the
/// scans. Made as a temporary object for one registration.
class OvQMapDefaultPrototypesMap : public QObject
{
  Q_OBJECT

public:
  OvQMapDefaultPrototypesMap();
  ~OvQMapDefaultPrototypesMap() override;

  virtual void registerDefaults(OvQMapPrototypeMgr *prototypeMgr);
  /// Registers the data-line type of a scan; false for a null type. With
  /// both texts null the display name is "Line".
  virtual bool registerLineType(const char *type, int layer, OvQMapPrototypeMgr *prototypeMgr,
                                const QString &parentType, const QString &display);
};

#endif // OVQMAPDEFAULTPROTOTYPESMAP_H
