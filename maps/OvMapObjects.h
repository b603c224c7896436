#ifndef OVMAPOBJECTS_H
#define OVMAPOBJECTS_H

#include <list>
#include <string>

#include "OvFunctor.h"
#include "OvMapObjectsInterface.h"
#include "OvTime.h"

class OvArgumentBuilder;
class OvFileParser;
class OvMapChangeDetails;
class OvMapFileLineSet;
class OvMapObject;

/// The map objects of one map under one object line keyword ("Vivaz:" for
/// the active objects, "_Vivaz:" for the inactive ones): read from the
/// object lines, written back, searched, and replaced as a whole.
///
/// The list owns every object in it. Objects read from a file stay in the
/// file's order until someone asks for the list, which sorts it once by the
/// objects' key poses.
///
/// No lock of its own: the owning map serialises every access.
class OvMapObjects : public OvMapObjectsInterface
{
public:
  /// keyword null gives "Vivaz:".
  explicit OvMapObjects(const char *keyword = nullptr);
  OvMapObjects(const OvMapObjects &other);
  OvMapObjects &operator=(const OvMapObjects &other);
  ~OvMapObjects() override;

  OvMapObject *findFirstMapObject(const char *name, const char *type,
                                  bool isIncludeWithHeading = false) override;
  OvMapObject *findMapObject(const char *name, const char *type = nullptr,
                             bool isIncludeWithHeading = false) override;
  std::list<OvMapObject *>
  findMapObjectsOfType(const char *type,
                       bool isIncludeWithHeading = false) override;
  /// The owned list, sorted on first use.
  std::list<OvMapObject *> *getMapObjects() override;
  /// Replaces the objects by copies of those in mapObjects. An old object
  /// that mapObjects also holds is not deleted: it stays with the caller.
  /// Given this list itself (getMapObjects()), the objects stay as they are,
  /// only sorted.
  ///
  /// Every copy writes an object line that reads back as the same object.
  /// A copy whose line would not (a double quote, a line end or a run of
  /// white space in a quoted text, white space in the type or icon name, an
  /// empty icon name, a line too long for the reader) gets texts cut down to
  /// what a line carries, with a log line; one that still cannot be written
  /// (no type) is left out, with a log line.
  void setMapObjects(const std::list<OvMapObject *> *mapObjects,
                     bool isSortedObjects = false,
                     OvMapChangeDetails *changeDetails = nullptr) override;
  /// Writes the objects in the order the list holds them (no sorting).
  void writeObjectListToFunctor(OvFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  virtual void clear();
  virtual bool addToFileParser(OvFileParser *fileParser);
  virtual bool remFromFileParser(OvFileParser *fileParser);
  virtual OvTime getTimeChanged() const;

  const char *getKeyword() const { return myKeyword.c_str(); }

  /// The handler of one object line.
  bool handleMapObject(OvArgumentBuilder *arg);

  /// Logs (Normal) title and then each line of fileLineSet, or "NULL".
  static void logFileLineSet(const char *title, OvMapFileLineSet *fileLineSet);

protected:
  /// Sorts list by key pose; null entries first.
  static void sortObjects(std::list<OvMapObject *> *list);
  /// Whether object matches type under the include-with-heading rule (a null
  /// type matches every object).
  static bool isTypeMatch(const OvMapObject *object, const char *type,
                          bool isIncludeWithHeading);
  void copyObjects(const OvMapObjects &other);
  void deleteObjects();
  /// The current objects as numbered lines, for a change search.
  void writeToLineSet(OvMapFileLineSet *lineSet);

  OvTime myTimeChanged;
  bool myIsSortedObjects;
  std::string myKeyword;
  std::list<OvMapObject *> myMapObjects;
  OvRetFunctor1C<bool, OvMapObjects, OvArgumentBuilder *> myMapObjectCB;
};

#endif // OVMAPOBJECTS_H
