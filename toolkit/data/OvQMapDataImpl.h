#ifndef OVQMAPDATAIMPL_H
#define OVQMAPDATAIMPL_H

#include "OvQMapData.h"
#include "OvQMapScan.h"
#include "OvQScanFileInfo.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <cctype>
#include <list>
#include <map>
#include <string>
#include <vector>

class OvQCoordDataSubject;
class OvQTaskListData;

/// Orders scan types without regard to case.
struct OvQMapDataCaseLess
{
  bool operator()(const std::string &a, const std::string &b) const
  {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
      const int ca = std::tolower(static_cast<unsigned char>(a[i]));
      const int cb = std::tolower(static_cast<unsigned char>(b[i]));
      if (ca != cb)
        return ca < cb;
    }
    return a.size() < b.size();
  }
};

/// The edited flags as a write of the map began, with the raise count of
/// each flag at that moment.
struct OvQMapDataSaveSnapshot
{
  bool myFlags[OvQMapData::EDIT_TYPE_COUNT] = {};
  unsigned int myRaises[OvQMapData::EDIT_TYPE_COUNT] = {};
};

/// The private record of a map data.
class OvQMapDataImpl
{
public:
  typedef std::map<std::string, OvQMapScan *, OvQMapDataCaseLess> ScanMap;
  typedef std::map<std::string, QList<OvQCoordDataSubject *> *> ObjectMap;

  OvQMapDataImpl();
  ~OvQMapDataImpl();

  OvQMapDataImpl(const OvQMapDataImpl &) = delete;
  OvQMapDataImpl &operator=(const OvQMapDataImpl &) = delete;

  /// The map producer; not owned.
  QPointer<QObject> myProducerPtr;
  /// Owns the scans.
  ScanMap myScanMap;
  /// Summary of all scans; owned, made on first need.
  OvQMapScan *mySummaryScan;
  /// Own the lists, not the objects.
  ObjectMap myActiveObjectMap;
  ObjectMap myInactiveObjectMap;
  /// Null until first asked for; Qt children of the map data.
  OvQTaskListData *myTaskLists[OvQMapData::TASK_LIST_COUNT];
  QPointer<QObject> myMasterGoalTaskPtr;
  /// Owned; null when the map has none.
  OvQScanFileInfo *myScanFileInfo;
  std::list<std::string> myRemainderLines;

  // Bookkeeping of edits against saves in progress.
  unsigned int myEditedRaises[OvQMapData::EDIT_TYPE_COUNT];
  OvQMapDataSaveSnapshot mySaveSnapshot;
  /// Writes begun and not yet reported complete.
  int myPendingSaves;
};

#endif // OVQMAPDATAIMPL_H
