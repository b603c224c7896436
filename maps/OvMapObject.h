#ifndef OVMAPOBJECT_H
#define OVMAPOBJECT_H

#include <list>
#include <string>

#include "OvLineSegment.h"
#include "OvPose.h"

class OvArgumentBuilder;

/// One object placed on a map: a goal, a dock, a forbidden line or area, or
/// any other named mark, as held by one object line of a map file.
///
/// An object has a type, a pose and optionally an extent: a rectangle given by
/// two corner poses in the object's own orientation, which the constructor
/// turns into four line segments in map coordinates (rotated about the map
/// origin by the pose's heading). The object also builds its own line text
/// (what the map writer puts after the object keyword) and caches it.
///
/// Null text arguments are stored as empty texts everywhere.
class OvMapObject
{
public:
  /// Turns the arguments of one object line into a new object (owned by the
  /// caller), or gives null when the line is refused. Defined with the object
  /// list's line reader in OvMapObjects.cpp, which owns the line rules.
  static OvMapObject *createMapObject(OvArgumentBuilder *arg);

  OvMapObject(const char *type, OvPose pose, const char *description,
              const char *iconName, const char *name, bool hasFromTo,
              OvPose fromPose, OvPose toPose);
  OvMapObject(const OvMapObject &other);
  OvMapObject &operator=(const OvMapObject &other);
  virtual ~OvMapObject();

  const char *getType() const { return myType.c_str(); }
  /// The type without a trailing "WithHeading", or the type itself when it
  /// has no such base type.
  const char *getBaseType() const;
  const char *getName() const { return myName.c_str(); }
  const char *getDescription() const { return myDescription.c_str(); }
  const char *getIconName() const { return myIconName.c_str(); }

  OvPose getPose() const { return myPose; }
  OvPose getFromPose() const { return myFromPose; }
  OvPose getToPose() const { return myToPose; }
  bool hasFromTo() const { return myHasFromTo; }
  /// The extent's rotation: the pose's heading with an extent, else 0.
  double getFromToRotation() const;
  /// The four sides of the extent in map coordinates; empty without extent.
  std::list<OvLineSegment> getExtentSegments() const { return myFromToSegments; }
  /// The pose without extent; with extent the rotated midpoint of from/to.
  OvPose computeCenter() const;

  /// Replaces the description and drops the cached line text.
  void setDescription(const char *description);

  /// The object's line text, built on first use; valid while the object
  /// lives and its description is unchanged.
  const char *toString() const;
  /// One Terse line: intro, " " (when the intro is not empty), "Vivaz:" and
  /// the line text.
  void log(const char *intro = nullptr) const;

  /// Orders by key pose: the from pose with an extent, else the pose.
  bool operator<(const OvMapObject &other) const;

protected:
  void computeBaseType();
  void buildExtentSegments();

  std::string myType;
  std::string myBaseType;
  std::string myName;
  std::string myDescription;
  OvPose myPose;
  std::string myIconName;
  bool myHasFromTo;
  OvPose myFromPose;
  OvPose myToPose;
  std::list<OvLineSegment> myFromToSegments;
  // Built lazily by toString(), hence mutable.
  mutable std::string myStringRepresentation;
};

#endif // OVMAPOBJECT_H
