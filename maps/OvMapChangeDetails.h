#ifndef OVMAPCHANGEDETAILS_H
#define OVMAPCHANGEDETAILS_H

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OvLineSegment.h"
#include "OvMapFileLineSet.h"
#include "OvMapId.h"
#include "OvMutex.h"
#include "OvPose.h"

class OvArgumentBuilder;

/// The lines of a map file deleted and added by one change, kept apart by
/// the kind of data they belong to (per scan type: points, line segments and
/// summary lines; supplement lines; object lines; per info keyword: info
/// lines), together with the ids of the map before and after the change.
///
/// Not thread-safe by itself: callers that share the details lock around
/// their use with lockChanges()/unlockChanges(). Scan types and info
/// keywords are looked up without regard to case.
class OvMapChangeDetails
{
public:
  /// The change types; the map-change protocol carries these numbers as is.
  /// Held in an int, so that a change type read from elsewhere is a value
  /// the getters can refuse rather than undefined behaviour.
  enum MapLineChangeType : int
  {
    DELETED_LINES = 0,
    ADDED_LINES = 1,
    LAST_CHANGE_TYPE = ADDED_LINES
  };
  enum
  {
    CHANGE_TYPE_COUNT = LAST_CHANGE_TYPE + 1
  };

  /// Changes of one scan, each indexed by change type.
  struct ScanChanges
  {
    std::vector<OvPose> myChangedPoints[CHANGE_TYPE_COUNT];
    std::vector<OvLineSegment> myChangedLineSegments[CHANGE_TYPE_COUNT];
    OvMapFileLineSet myChangedSummaryLines[CHANGE_TYPE_COUNT];
  };

  OvMapChangeDetails();
  /// Copies ids, scan types, every scan record (deeply) and every line set;
  /// the mutex is not copied.
  OvMapChangeDetails(const OvMapChangeDetails &other);
  OvMapChangeDetails &operator=(const OvMapChangeDetails &other);
  ~OvMapChangeDetails();

  /// Copy the id into mapIdOut; false (nothing copied) for a null pointer.
  bool getOrigMapId(OvMapId *mapIdOut) const;
  bool getNewMapId(OvMapId *mapIdOut) const;
  /// Store a copy and log it.
  void setOrigMapId(const OvMapId &mapId);
  void setNewMapId(const OvMapId &mapId);

  /// Scan types that have a record, in the order they were first asked for.
  std::list<std::string> &getScanTypes() { return myScanTypeList; }

  /// The record of a scan type, made on first use; null gives the default
  /// record, which is never listed among the scan types.
  ScanChanges *getScanChangeDetails(const char *scanType);

  // The members below are handed out for writing into; an out-of-range
  // change type gives null.
  std::vector<OvPose> *getChangedPoints(MapLineChangeType change,
                                        const char *scanType);
  std::vector<OvLineSegment> *getChangedLineSegments(MapLineChangeType change,
                                                     const char *scanType);
  OvMapFileLineSet *getChangedSummaryLines(MapLineChangeType change,
                                           const char *scanType);
  OvMapFileLineSet *getChangedSupplementLines(MapLineChangeType change);
  OvMapFileLineSet *getChangedObjectLines(MapLineChangeType change);
  /// The set under the info keyword, stored empty first when there is none
  /// (a null keyword gives null).
  OvMapFileLineSet *getChangedInfoLines(const char *infoName,
                                        MapLineChangeType change);
  /// Every info keyword with a non-empty set under either change type, once
  /// each, in keyword order.
  std::list<std::string> getChangedInfoTypes() const;

  /// Whether text is listed as a child keyword of the info keyword (lines
  /// whose first argument is a child keyword belong to the line above).
  bool isChildKeyword(const char *infoName, const char *text) const;
  /// The same with the line's first argument; false for a null line or one
  /// without arguments.
  bool isChildKeyword(const char *infoName, OvArgumentBuilder *line) const;

  /// Lock and unlock the data mutex (the mutex result codes).
  int lockChanges();
  int unlockChanges();

  /// Logs every change at level Normal.
  void log();

protected:
  struct CaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  typedef std::map<std::string, OvMapFileLineSet, CaseLess> InfoLinesMap;
  typedef std::map<std::string, ScanChanges *, CaseLess> ScanChangesMap;

  static bool isValidChangeType(MapLineChangeType change);
  void createChildKeywordTable();
  void copyScanRecords(const OvMapChangeDetails &other);
  void deleteScanRecords();

  OvMutex myDataMutex;
  OvMapId myOrigMapId;
  OvMapId myNewMapId;
  std::map<std::string, std::set<std::string, CaseLess>, CaseLess> myInfoChildKeywords;
  std::list<std::string> myScanTypeList;
  ScanChangesMap myScanTypeToChanges;
  ScanChanges myNullScanTypeChanges;
  OvMapFileLineSet myChangedSupplementLines[CHANGE_TYPE_COUNT];
  OvMapFileLineSet myChangedObjectLines[CHANGE_TYPE_COUNT];
  InfoLinesMap myInfoToChangeMap[CHANGE_TYPE_COUNT];
};

#endif // OVMAPCHANGEDETAILS_H
