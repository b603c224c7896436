#ifndef OVQMAPDATAIMPL_H
#define OVQMAPDATAIMPL_H

#include "OvQMapData.h"
#include "OvQMapScan.h"
#include "OvQScanFileInfo.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cctype>
#include <list>
#include <map>
#include <string>
#include <vector>

class OvQCoordDataSubject;
class OvQLineData;
class OvQTaskListData;

/// The lines of one data-line type taken in the compact form while a map
/// loads: their two ends, and the line object of each, made when somebody
/// first asks for it and kept from then on. Positions never change: a line
/// taken out of the map data leaves its position removed. Conceptually the
/// lines come before the type's listed objects, in the order they were added.
struct OvQMapDataLineStore
{
  /// The data-line type, as the objects get it.
  QString myType;
  std::vector<QLine> myLines;
  /// Empty until the first object is made, then one per line (null: not made).
  std::vector<OvQLineData *> mySubjects;
  /// Empty until the first line is removed, then one per line.
  std::vector<bool> myRemoved;
  /// Positions in the order their objects were made.
  std::vector<int> myMade;
  /// Lines taken out.
  int myRemovedCount = 0;

  bool isRemoved(size_t index) const { return index < myRemoved.size() && myRemoved[index]; }
  OvQLineData *subjectAt(size_t index) const
  {
    return index < mySubjects.size() ? mySubjects[index] : nullptr;
  }
};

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
  typedef std::map<std::string, OvQMapDataLineStore> LineStoreMap;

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
  /// The compact data lines, by data-line type; part of the active objects.
  LineStoreMap myLineStores;
  /// A notice of newly made line objects is posted and not yet delivered.
  bool myIsMadeNoticePending = false;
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
