/*
 * Stores map changes per change type in scan records, in plain arrays for supplement and object
 * lines, and in case-blind maps for info lines. The getters hand out pointers into this storage,
 * so callers fill the object by writing through them, and asking for an unknown scan type or info
 * keyword already adds an entry. Scan records are heap objects owned through a map of raw
 * pointers, so copying, assignment and destruction go through copyScanRecords() and
 * deleteScanRecords(). The methods that read or change the data do not take the mutex themselves.
 */
#include "OvMapChangeDetails.h"

#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvUtil.h"

bool OvMapChangeDetails::CaseLess::operator()(const std::string &a,
                                              const std::string &b) const
{
  // Two keys are the same entry when neither is less than the other, so "MapInfo:" and "mapinfo:"
  // meet in one entry, which keeps the spelling it was first stored with.
  return OvUtil::strcasecmp(a, b) < 0;
}

OvMapChangeDetails::OvMapChangeDetails()
{
  myDataMutex.setLogName("OvMapChangeDetails");
  createChildKeywordTable();
}

OvMapChangeDetails::OvMapChangeDetails(const OvMapChangeDetails &other)
    : myOrigMapId(other.myOrigMapId), myNewMapId(other.myNewMapId),
      myInfoChildKeywords(other.myInfoChildKeywords),
      myScanTypeList(other.myScanTypeList),
      myNullScanTypeChanges(other.myNullScanTypeChanges)
{
  myDataMutex.setLogName("OvMapChangeDetails");
  // The record map is left out of the initialiser list on purpose: copying it member by member
  // would share the raw pointers, and both destructors would delete the same records.
  copyScanRecords(other);
  for (int i = 0; i < CHANGE_TYPE_COUNT; i++)
  {
    myChangedSupplementLines[i] = other.myChangedSupplementLines[i];
    myChangedObjectLines[i] = other.myChangedObjectLines[i];
    myInfoToChangeMap[i] = other.myInfoToChangeMap[i];
  }
}

OvMapChangeDetails &OvMapChangeDetails::operator=(const OvMapChangeDetails &other)
{
  // Without this return, self-assignment would free the records in deleteScanRecords() and then
  // have copyScanRecords() walk the emptied map, losing every scan.
  if (this == &other)
    return *this;
  myOrigMapId = other.myOrigMapId;
  myNewMapId = other.myNewMapId;
  myInfoChildKeywords = other.myInfoChildKeywords;
  myScanTypeList = other.myScanTypeList;
  // The old records must go before the copy, which only adds or overwrites entries. Pointers that
  // callers got earlier from this object's listed scan records dangle from here on.
  deleteScanRecords();
  copyScanRecords(other);
  myNullScanTypeChanges = other.myNullScanTypeChanges;
  for (int i = 0; i < CHANGE_TYPE_COUNT; i++)
  {
    myChangedSupplementLines[i] = other.myChangedSupplementLines[i];
    myChangedObjectLines[i] = other.myChangedObjectLines[i];
    myInfoToChangeMap[i] = other.myInfoToChangeMap[i];
  }
  return *this;
}

OvMapChangeDetails::~OvMapChangeDetails() { deleteScanRecords(); }

void OvMapChangeDetails::copyScanRecords(const OvMapChangeDetails &other)
{
  // Expects an empty map: storing over an existing entry would lose the pointer to its record
  // without deleting it.
  for (const ScanChangesMap::value_type &entry : other.myScanTypeToChanges)
    myScanTypeToChanges[entry.first] = new ScanChanges(*entry.second);
}

void OvMapChangeDetails::deleteScanRecords()
{
  for (ScanChangesMap::value_type &entry : myScanTypeToChanges)
    delete entry.second;
  // Clearing drops the pointers that were just deleted. The list of scan types is not touched
  // here, so a caller that keeps the object alive has to bring the list back in step, as
  // operator=() does.
  myScanTypeToChanges.clear();
}

void OvMapChangeDetails::createChildKeywordTable()
{
  static const struct
  {
    const char *infoName;
    // Nine slots hold the longest list, the eight children of "RouteInfo:", plus the null that
    // ends the loop below. A ninth child needs a larger array.
    const char *children[9];
  } table[] = {
      {"MapInfo:", {"ArgDesc", nullptr}},
      {"TaskInfo:", {"ArgDesc", nullptr}},
      {"RouteInfo:",
       {"Task", "GoalTask", "MacroTask", "_goto", "_goalBefore", "_goalAfter",
        "_everyBefore", "_everyAfter", nullptr}},
      {"SchedTaskInfo:", {"ArgDesc", nullptr}},
      {"SchedInfo:", {"Route", "SchedTask", nullptr}},
  };
  for (const auto &entry : table)
  {
    std::set<std::string, CaseLess> &children = myInfoChildKeywords[entry.infoName];
    for (int i = 0; entry.children[i] != nullptr; i++)
      children.insert(entry.children[i]);
  }
}

bool OvMapChangeDetails::isValidChangeType(MapLineChangeType change)
{
  // The bounds match the arrays of CHANGE_TYPE_COUNT elements, so a value that passes can be used
  // as an index: 0 and 1 pass, -1 and 2 are refused.
  return change >= DELETED_LINES && change <= LAST_CHANGE_TYPE;
}

bool OvMapChangeDetails::getOrigMapId(OvMapId *mapIdOut) const
{
  if (mapIdOut == nullptr)
    return false;
  *mapIdOut = myOrigMapId;
  return true;
}

bool OvMapChangeDetails::getNewMapId(OvMapId *mapIdOut) const
{
  if (mapIdOut == nullptr)
    return false;
  *mapIdOut = myNewMapId;
  return true;
}

void OvMapChangeDetails::setOrigMapId(const OvMapId &mapId)
{
  myOrigMapId = mapId;
  myOrigMapId.log("OvMapChangeDetails::setOrigMapId");
}

void OvMapChangeDetails::setNewMapId(const OvMapId &mapId)
{
  myNewMapId = mapId;
  myNewMapId.log("OvMapChangeDetails::setNewMapId");
}

OvMapChangeDetails::ScanChanges *
OvMapChangeDetails::getScanChangeDetails(const char *scanType)
{
  if (scanType == nullptr)
    return &myNullScanTypeChanges;

  ScanChangesMap::iterator it = myScanTypeToChanges.find(scanType);
  if (it != myScanTypeToChanges.end())
    return it->second;

  // An empty scan type is a key of its own, separate from the null record, and is listed like
  // other types.
  if (scanType[0] == '\0')
    OvLog::log(OvLog::Verbose,
               "OvMapChangeDetails::getScanChangeDetails() adding empty scan type%s",
               scanType);
  // Map and list grow together, so a scan type is listed once, even if it is asked for later in
  // another case. The list is needed because the map sorts its keys and loses the order of the
  // requests. As the record is a separate heap object, its address stays good while further types
  // are added.
  ScanChanges *changes = new ScanChanges();
  myScanTypeToChanges[scanType] = changes;
  myScanTypeList.push_back(scanType);
  return changes;
}

std::vector<OvPose> *
OvMapChangeDetails::getChangedPoints(MapLineChangeType change,
                                     const char *scanType)
{
  // Checked before the lookup, so that a refused change type does not leave a new, empty scan
  // record behind.
  if (!isValidChangeType(change))
    return nullptr;
  return &getScanChangeDetails(scanType)->myChangedPoints[change];
}

std::vector<OvLineSegment> *
OvMapChangeDetails::getChangedLineSegments(MapLineChangeType change,
                                           const char *scanType)
{
  if (!isValidChangeType(change))
    return nullptr;
  return &getScanChangeDetails(scanType)->myChangedLineSegments[change];
}

OvMapFileLineSet *
OvMapChangeDetails::getChangedSummaryLines(MapLineChangeType change,
                                           const char *scanType)
{
  if (!isValidChangeType(change))
    return nullptr;
  return &getScanChangeDetails(scanType)->myChangedSummaryLines[change];
}

OvMapFileLineSet *
OvMapChangeDetails::getChangedSupplementLines(MapLineChangeType change)
{
  if (!isValidChangeType(change))
    return nullptr;
  return &myChangedSupplementLines[change];
}

OvMapFileLineSet *OvMapChangeDetails::getChangedObjectLines(MapLineChangeType change)
{
  if (!isValidChangeType(change))
    return nullptr;
  return &myChangedObjectLines[change];
}

OvMapFileLineSet *OvMapChangeDetails::getChangedInfoLines(const char *infoName,
                                                          MapLineChangeType change)
{
  if (infoName == nullptr || !isValidChangeType(change))
    return nullptr;
  // operator[] stores an empty set under a keyword seen for the first time.
  return &myInfoToChangeMap[change][infoName];
}

std::list<std::string> OvMapChangeDetails::getChangedInfoTypes() const
{
  // The set merges the keywords of both change types. With "RouteInfo:" among the deleted lines
  // and "routeinfo:" among the added ones, the result has one entry, spelled as in the deleted
  // lines because those are inserted first. Empty sets are passed over because
  // getChangedInfoLines() creates them on a mere lookup.
  std::set<std::string, CaseLess> names;
  for (int i = 0; i < CHANGE_TYPE_COUNT; i++)
    for (const InfoLinesMap::value_type &entry : myInfoToChangeMap[i])
      if (!entry.second.empty())
        names.insert(entry.first);
  return std::list<std::string>(names.begin(), names.end());
}

bool OvMapChangeDetails::isChildKeyword(const char *infoName,
                                        const char *text) const
{
  if (OvUtil::isStrEmpty(infoName) || OvUtil::isStrEmpty(text))
    return false;
  // The keyword is matched with its colon: "RouteInfo:" with "goaltask" gives true, while
  // "RouteInfo" finds no entry. Using find() keeps an unknown keyword from being added to the
  // table.
  auto it = myInfoChildKeywords.find(infoName);
  if (it == myInfoChildKeywords.end())
    return false;
  return it->second.count(text) > 0;
}

bool OvMapChangeDetails::isChildKeyword(const char *infoName,
                                        OvArgumentBuilder *line) const
{
  if (line == nullptr || line->getArgc() == 0)
    return false;
  return isChildKeyword(infoName, line->getArg(0));
}

int OvMapChangeDetails::lockChanges() { return myDataMutex.lock(); }

int OvMapChangeDetails::unlockChanges() { return myDataMutex.unlock(); }

void OvMapChangeDetails::log()
{
  OvLog::log(OvLog::Normal, "%s", "");
  // Counted in an int, since the loop has to step one past the last enumerator to end.
  for (int change = DELETED_LINES; change <= LAST_CHANGE_TYPE; change++)
  {
    OvLog::log(OvLog::Normal, "%s",
               change == DELETED_LINES ? "---- DELETED MAP LINES --------------"
                                       : "---- ADDED MAP LINES ----------------");

    for (const std::string &scanType : myScanTypeList)
    {
      // getScanChangeDetails() lists a type when it makes the record, so this lookup finds an
      // existing one and does not append to the list being walked.
      ScanChanges *scanChanges = getScanChangeDetails(scanType.c_str());
      OvLog::log(OvLog::Normal, "%s Point Count:  %i", scanType.c_str(),
                 static_cast<int>(scanChanges->myChangedPoints[change].size()));
      OvLog::log(OvLog::Normal, "%s Line Segment Count:  %i", scanType.c_str(),
                 static_cast<int>(scanChanges->myChangedLineSegments[change].size()));
      OvLog::log(OvLog::Normal, "%s", "");
      // The counts above are logged even when they are 0, but a line set only when it holds
      // something. For "SickLaser" the prefix becomes "SickLaser Summary Lines".
      if (!scanChanges->myChangedSummaryLines[change].empty())
      {
        std::string prefix = scanType + " Summary Lines";
        scanChanges->myChangedSummaryLines[change].log(prefix.c_str());
      }
    }

    if (!myChangedSupplementLines[change].empty())
      myChangedSupplementLines[change].log("Map Supplement Lines");
    if (!myChangedObjectLines[change].empty())
      myChangedObjectLines[change].log("Map Object Lines");

    for (const InfoLinesMap::value_type &entry : myInfoToChangeMap[change])
      if (!entry.second.empty())
        entry.second.log("      ");
  }
}
