#ifndef OVMAPOBJECTSINTERFACE_H
#define OVMAPOBJECTSINTERFACE_H

#include <list>

#include "OvFunctor.h"

class OvMapObject;
class OvMapChangeDetails;

/// The map objects of a map (goals, docks, sectors, ...).
class OvMapObjectsInterface
{
public:
  virtual ~OvMapObjectsInterface();

  /// The first object matching name and type; a null name or type matches
  /// any. With isIncludeWithHeading the type is compared with each object's
  /// base type (its type without a trailing "WithHeading").
  virtual OvMapObject *findFirstMapObject(const char *name, const char *type,
                                          bool isIncludeWithHeading = false) = 0;
  virtual OvMapObject *findMapObject(const char *name,
                                     const char *type = nullptr,
                                     bool isIncludeWithHeading = false) = 0;
  /// A copy of the list of every object of that type (null: all).
  virtual std::list<OvMapObject *>
  findMapObjectsOfType(const char *type, bool isIncludeWithHeading = false) = 0;
  /// The list held by the map; the map owns the objects.
  virtual std::list<OvMapObject *> *getMapObjects() = 0;
  /// Replaces the objects by deep copies of mapObjects (null empties them).
  virtual void setMapObjects(const std::list<OvMapObject *> *mapObjects,
                             bool isSortedObjects = false,
                             OvMapChangeDetails *changeDetails = nullptr) = 0;
  /// Hands every object line, followed by endOfLineChars, to functor.
  virtual void writeObjectListToFunctor(OvFunctor1<const char *> *functor,
                                        const char *endOfLineChars) = 0;
};

#endif // OVMAPOBJECTSINTERFACE_H
