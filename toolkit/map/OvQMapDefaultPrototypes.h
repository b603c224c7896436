#ifndef OVQMAPDEFAULTPROTOTYPES_H
#define OVQMAPDEFAULTPROTOTYPES_H

#include <QObject>

class OvQMapPrototypeMgr;

/// The drawing types a registry holds before any map file or robot server
/// has said anything. An owner makes a subclass on the stack, calls
/// registerDefaults() with its registry once and lets it go; the subclasses
/// hold no data.
///
/// Every registered kind gets its own map item preferences (its look; the
/// registry is their Qt parent and they are never saved), a prototype
/// subject and a prototype item on the kind's layer. A failed registration is
/// counted, not repaired: the run goes on with the next kind and logs one
/// error line at the end.
class OvQMapDefaultPrototypes : public QObject
{
  Q_OBJECT

public:
  /// A plain object with no parent and no name.
  OvQMapDefaultPrototypes();
  ~OvQMapDefaultPrototypes() override;

  /// Fills the registry; a null registry logs the assertion
  /// "prototypeMgr != NULL" and registers nothing.
  virtual void registerDefaults(OvQMapPrototypeMgr *prototypeMgr) = 0;
};

#endif // OVQMAPDEFAULTPROTOTYPES_H
