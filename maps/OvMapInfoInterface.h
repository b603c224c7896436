#ifndef OVMAPINFOINTERFACE_H
#define OVMAPINFOINTERFACE_H

#include <list>
#include <string>

#include "OvFunctor.h"

class OvArgumentBuilder;
class OvMapChangeDetails;

/// The typed info lines of a map ("MapInfo:", "TaskInfo:" and the others).
/// Each info type is held as a list of parsed lines; the type number is the
/// index of its name in the table below.
class OvMapInfoInterface
{
public:
  /// Info type 0 to 7, in type order.
  static const char *MAP_INFO_NAME;
  static const char *META_INFO_NAME;
  static const char *TASK_INFO_NAME;
  static const char *ROUTE_INFO_NAME;
  static const char *SCHED_TASK_INFO_NAME;
  static const char *SCHED_INFO_NAME;
  static const char *VIVAZ_INFO_NAME;
  static const char *CUSTOM_INFO_NAME;

  virtual ~OvMapInfoInterface();

  /// Number of info types held.
  virtual int getInfoCount() = 0;
  /// A copy of the info names held.
  virtual std::list<std::string> getInfoNames() = 0;
  /// The lines of one info type; null when infoName is not an info name.
  virtual std::list<OvArgumentBuilder *> *getInfo(const char *infoName) = 0;
  /// The lines of one info type by number; null for an unknown type.
  virtual std::list<OvArgumentBuilder *> *getInfo(int infoType) = 0;
  /// getInfo of "MapInfo:".
  virtual std::list<OvArgumentBuilder *> *getMapInfo() = 0;
  /// Replaces the lines of one info type by copies of infoList; false when
  /// infoName is not an info name. changeDetails may be null.
  virtual bool setInfo(const char *infoName,
                       const std::list<OvArgumentBuilder *> *infoList,
                       OvMapChangeDetails *changeDetails = nullptr) = 0;
  virtual bool setInfo(int infoType,
                       const std::list<OvArgumentBuilder *> *infoList,
                       OvMapChangeDetails *changeDetails = nullptr) = 0;
  /// setInfo of "MapInfo:".
  virtual bool setMapInfo(const std::list<OvArgumentBuilder *> *mapInfo,
                          OvMapChangeDetails *changeDetails = nullptr) = 0;
  /// Hands every info line, followed by endOfLineChars, to functor.
  virtual void writeInfoToFunctor(OvFunctor1<const char *> *functor,
                                  const char *endOfLineChars) = 0;
  /// The name of an info type; null for a number that is not an info type.
  virtual const char *getInfoName(int infoType) = 0;
};

#endif // OVMAPINFOINTERFACE_H
