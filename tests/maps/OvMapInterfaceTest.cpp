/*
 * Pins down what callers may rely on in OvMapInterface and the part interfaces it combines. The
 * scan type tests and name constants are checked directly, and abstractness and virtual
 * destructors are checked at compile time. The remaining tests use RecordingMap, which overrides
 * the whole interface with stubs that mostly just note their own name, the scan type or the
 * callback position. Calls are made through interface pointers, and the recorded state then shows
 * which override ran and which default arguments arrived. A stub's return value is a fixed
 * placeholder and says nothing about how a real map behaves.
 */
#include "OvMapInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include "OvArgumentBuilder.h"

namespace
{

// Null and the empty string mean different things here: "" names the default scan type, while null
// asks for the summary of all scans. Swapping one for the other silently changes which data a call
// refers to.
TEST(OvMapInterfaceTest, ScanTypeTestsTellNullFromEmpty)
{
  EXPECT_TRUE(OvMapInterface::isDefaultScanType(""));
  EXPECT_FALSE(OvMapInterface::isDefaultScanType(nullptr));
  EXPECT_FALSE(OvMapInterface::isDefaultScanType("SickLaser"));
  // The name is not trimmed, so a single space is not the default type.
  EXPECT_FALSE(OvMapInterface::isDefaultScanType(" "));

  EXPECT_TRUE(OvMapInterface::isSummaryScanType(nullptr));
  EXPECT_FALSE(OvMapInterface::isSummaryScanType(""));
  EXPECT_FALSE(OvMapInterface::isSummaryScanType("Sonar"));
}

TEST(OvMapInterfaceTest, CategoryAndInfoNames)
{
  // The expected texts are written out literally, so changing a constant fails here even if all
  // the code using it still compiles.
  EXPECT_STREQ("2D-Map", OvMapInterface::MAP_CATEGORY_2D);
  EXPECT_STREQ("2D-Map-Ex", OvMapInterface::MAP_CATEGORY_2D_MULTI_SOURCES);
  EXPECT_STREQ("2D-Map-Ex2", OvMapInterface::MAP_CATEGORY_2D_EXTENDED);

  // Listed in info type order: the index is the type number.
  const char *names[] = {OvMapInfoInterface::MAP_INFO_NAME,
                         OvMapInfoInterface::META_INFO_NAME,
                         OvMapInfoInterface::TASK_INFO_NAME,
                         OvMapInfoInterface::ROUTE_INFO_NAME,
                         OvMapInfoInterface::SCHED_TASK_INFO_NAME,
                         OvMapInfoInterface::SCHED_INFO_NAME,
                         OvMapInfoInterface::VIVAZ_INFO_NAME,
                         OvMapInfoInterface::CUSTOM_INFO_NAME};
  // Runs parallel to names: entry i of both arrays belongs to info type i, so an entry added or
  // moved in one must be added or moved in the other. For example, index 6 is VivazInfo in both.
  const char *texts[] = {"MapInfo:",      "MetaInfo:",  "TaskInfo:",
                         "RouteInfo:",    "SchedTaskInfo:", "SchedInfo:",
                         "VivazInfo:",    "CustomInfo:"};
  // The index is added to the failure message because EXPECT does not stop the loop, and several
  // types may fail in one run.
  for (int i = 0; i < 8; i++)
    EXPECT_STREQ(texts[i], names[i]) << "info type " << i;
}

// A type is abstract while at least one pure virtual function is left in it, so giving every
// function a body would break the build here.
static_assert(std::is_abstract<OvMapInterface>::value, "");
static_assert(std::is_abstract<OvMapInfoInterface>::value, "");
static_assert(std::is_abstract<OvMapObjectsInterface>::value, "");
static_assert(std::is_abstract<OvMapScanInterface>::value, "");
static_assert(std::is_abstract<OvMapSupplementInterface>::value, "");
// Deleting a derived object through a base pointer is undefined unless that base has a virtual
// destructor, so each part interface is checked separately.
static_assert(std::has_virtual_destructor<OvMapInfoInterface>::value &&
                  std::has_virtual_destructor<OvMapObjectsInterface>::value &&
                  std::has_virtual_destructor<OvMapScanInterface>::value &&
                  std::has_virtual_destructor<OvMapSupplementInterface>::value,
              "every part may be deleted through its interface");

/// The smallest complete map: it proves the interface can be implemented
/// as declared and records which operation each call reached.
class RecordingMap : public OvMapInterface
{
public:
  // The flag is borrowed, not owned, and must outlive the map, because the destructor writes to
  // it. Null means that nobody wants to be told.
  explicit RecordingMap(bool *destroyed = nullptr) : myDestroyed(destroyed) {}
  ~RecordingMap() override
  {
    if (myDestroyed != nullptr)
      *myDestroyed = true;
  }

  // Holds the names in call order. Overloads are told apart by a suffix, such as "getInfo(name)"
  // and "getInfo(type)".
  std::vector<std::string> myCalls;
  // Starts with a value that no test passes, so a scan method that was never reached can be told
  // from one that received "" or null.
  std::string myLastScanType = "<unset>";
  // Shared by the four methods that add callbacks, so it shows the position from the latest of
  // them. The starting 0 differs from the positions the tests expect.
  int myLastPosition = 0;
  bool *myDestroyed;

  void call(const char *name) { myCalls.push_back(name); }
  // Records the call like call() and also keeps the scan type. Null is stored as "<null>" because
  // a std::string must not be built from a null pointer, and because it has to stay distinct from
  // "".
  void scan(const char *name, const char *scanType)
  {
    call(name);
    myLastScanType = scanType == nullptr ? "<null>" : scanType;
  }

  // info
  int getInfoCount() override { call("getInfoCount"); return 8; }
  std::list<std::string> getInfoNames() override { call("getInfoNames"); return {}; }
  // The returned list belongs to the map, so callers must not delete it. Both overloads,
  // getMapInfo and getRemainderList hand out the same list.
  std::list<OvArgumentBuilder *> *getInfo(const char *) override
  {
    call("getInfo(name)");
    return &myInfo;
  }
  std::list<OvArgumentBuilder *> *getInfo(int) override
  {
    call("getInfo(type)");
    return &myInfo;
  }
  std::list<OvArgumentBuilder *> *getMapInfo() override { call("getMapInfo"); return &myInfo; }
  bool setInfo(const char *, const std::list<OvArgumentBuilder *> *,
               OvMapChangeDetails *) override
  {
    call("setInfo(name)");
    return true;
  }
  bool setInfo(int, const std::list<OvArgumentBuilder *> *,
               OvMapChangeDetails *) override
  {
    call("setInfo(type)");
    return true;
  }
  bool setMapInfo(const std::list<OvArgumentBuilder *> *,
                  OvMapChangeDetails *) override
  {
    call("setMapInfo");
    return true;
  }
  // The functor is never invoked here or in the other write methods; they record the call and
  // produce no output.
  void writeInfoToFunctor(OvFunctor1<const char *> *, const char *) override
  {
    call("writeInfoToFunctor");
  }
  const char *getInfoName(int) override { call("getInfoName"); return nullptr; }

  // objects
  OvMapObject *findFirstMapObject(const char *, const char *, bool) override
  {
    call("findFirstMapObject");
    return nullptr;
  }
  OvMapObject *findMapObject(const char *, const char *, bool) override
  {
    call("findMapObject");
    return nullptr;
  }
  std::list<OvMapObject *> findMapObjectsOfType(const char *, bool) override
  {
    call("findMapObjectsOfType");
    return {};
  }
  std::list<OvMapObject *> *getMapObjects() override { call("getMapObjects"); return &myObjects; }
  void setMapObjects(const std::list<OvMapObject *> *, bool,
                     OvMapChangeDetails *) override
  {
    call("setMapObjects");
  }
  void writeObjectListToFunctor(OvFunctor1<const char *> *, const char *) override
  {
    call("writeObjectListToFunctor");
  }

  // supplement
  bool hasOriginLatLongAlt() override { call("hasOriginLatLongAlt"); return false; }
  OvPose getOriginLatLong() override { call("getOriginLatLong"); return OvPose(); }
  double getOriginAltitude() override { call("getOriginAltitude"); return 0; }
  void setOriginLatLongAlt(bool, const OvPose &, double, OvMapChangeDetails *) override
  {
    call("setOriginLatLongAlt");
  }
  void writeSupplementToFunctor(OvFunctor1<const char *> *, const char *) override
  {
    call("writeSupplementToFunctor");
  }

  // scans
  const char *getDisplayString(const char *t) override { scan("getDisplayString", t); return ""; }
  // Returns the map's own vector whatever the scan type is, so points are not kept apart by type
  // in this class.
  std::vector<OvPose> *getPoints(const char *t) override { scan("getPoints", t); return &myPoints; }
  OvPose getMinPose(const char *t) override { scan("getMinPose", t); return OvPose(); }
  OvPose getMaxPose(const char *t) override { scan("getMaxPose", t); return OvPose(); }
  int getNumPoints(const char *t) override { scan("getNumPoints", t); return 0; }
  // This method is const while call() modifies myCalls, so it cannot record itself; isSortedLines
  // has the same limit.
  bool isSortedPoints(const char *) const override { return false; }
  // The points are ignored and myPoints stays empty; the scan type is what gets recorded.
  void setPoints(const std::vector<OvPose> *, const char *t, bool,
                 OvMapChangeDetails *) override
  {
    scan("setPoints", t);
  }
  std::vector<OvLineSegment> *getLines(const char *t) override { scan("getLines", t); return &myLines; }
  OvPose getLineMinPose(const char *t) override { scan("getLineMinPose", t); return OvPose(); }
  OvPose getLineMaxPose(const char *t) override { scan("getLineMaxPose", t); return OvPose(); }
  int getNumLines(const char *t) override { scan("getNumLines", t); return 0; }
  bool isSortedLines(const char *) const override { return false; }
  void setLines(const std::vector<OvLineSegment> *, const char *t, bool,
                OvMapChangeDetails *) override
  {
    scan("setLines", t);
  }
  int getResolution(const char *t) override { scan("getResolution", t); return 0; }
  void setResolution(int, const char *t, OvMapChangeDetails *) override
  {
    scan("setResolution", t);
  }
  void writeScanToFunctor(OvFunctor1<const char *> *, const char *,
                          const char *t) override
  {
    scan("writeScanToFunctor", t);
  }
  void writePointsToFunctor(OvFunctor2<int, std::vector<OvPose> *> *,
                            const char *t, OvFunctor1<const char *> *) override
  {
    scan("writePointsToFunctor", t);
  }
  void writeLinesToFunctor(OvFunctor2<int, std::vector<OvLineSegment> *> *,
                           const char *t, OvFunctor1<const char *> *) override
  {
    scan("writeLinesToFunctor", t);
  }
  bool addToFileParser(OvFileParser *) override { call("addToFileParser"); return true; }
  bool remFromFileParser(OvFileParser *) override { call("remFromFileParser"); return true; }
  bool readDataPoint(char *) override { call("readDataPoint"); return true; }
  bool readLineSegment(char *) override { call("readLineSegment"); return true; }
  void loadDataPoint(double, double) override { call("loadDataPoint"); }
  void loadLineSegment(double, double, double, double) override { call("loadLineSegment"); }

  // the map as a whole
  void clear() override { call("clear"); }
  bool set(OvMapInterface *) override { call("set"); return true; }
  // The caller owns the new map. It is a fresh object rather than a copy: it takes over neither
  // the recorded calls nor the destroyed flag, so deleting it leaves the flag of the first map
  // alone.
  OvMapInterface *clone() override { call("clone"); return new RecordingMap(); }
  // The list has one entry, the empty name of the default scan type, which is not the same as an
  // empty list.
  std::list<std::string> getScanTypes() override { call("getScanTypes"); return {""}; }
  bool setScanTypes(const std::list<std::string> &) override { call("setScanTypes"); return true; }
  // No mutex is involved; the lock methods record the call and return 0.
  int lock() override { call("lock"); return 0; }
  int tryLock() override { call("tryLock"); return 0; }
  int unlock() override { call("unlock"); return 0; }
  void mapChanged() override { call("mapChanged"); }
  // Keeps the position as received, which lets a test see the default that the interface filled
  // in. The callback itself is neither stored nor run.
  void addMapChangedCB(OvFunctor *, int position) override
  {
    call("addMapChangedCB");
    myLastPosition = position;
  }
  void remMapChangedCB(OvFunctor *) override { call("remMapChangedCB"); }
  void addPreMapChangedCB(OvFunctor *, int position) override
  {
    call("addPreMapChangedCB");
    myLastPosition = position;
  }
  void remPreMapChangedCB(OvFunctor *) override { call("remPreMapChangedCB"); }
  void setMapChangedLogLevel(OvLog::LogLevel) override { call("setMapChangedLogLevel"); }
  // Some getters, like this one, return a fixed value without recording, so they never show up in
  // myCalls.
  OvLog::LogLevel getMapChangedLogLevel() override { return OvLog::Verbose; }
  void writeToFunctor(OvFunctor1<const char *> *, const char *) override { call("writeToFunctor"); }
  void writeHeaderToFunctor(OvFunctor1<const char *> *, const char *, bool,
                            const char *) override
  {
    call("writeHeaderToFunctor");
  }
  void addPreWriteFileCB(OvFunctor *, int position) override
  {
    call("addPreWriteFileCB");
    myLastPosition = position;
  }
  void remPreWriteFileCB(OvFunctor *) override { call("remPreWriteFileCB"); }
  void addPostWriteFileCB(OvFunctor *, int position) override
  {
    call("addPostWriteFileCB");
    myLastPosition = position;
  }
  void remPostWriteFileCB(OvFunctor *) override { call("remPostWriteFileCB"); }
  bool readFile(const char *, char *, size_t, unsigned char *, size_t) override
  {
    call("readFile");
    return false;
  }
  bool writeFile(const char *, bool, unsigned char *, size_t, time_t) override
  {
    call("writeFile");
    return false;
  }
  struct stat getReadFileStat() override
  {
    struct stat s;
    // A local struct stat starts with indeterminate contents, so it is zeroed before being
    // returned by value.
    memset(&s, 0, sizeof(s));
    return s;
  }
  // The result depends only on whether an output pointer was given; nothing is written through it.
  bool getMapId(OvMapId *mapIdOut, bool) override { call("getMapId"); return mapIdOut != nullptr; }
  bool calculateChecksum(unsigned char *, size_t) override { call("calculateChecksum"); return false; }
  const char *getBaseDirectory() override { return ""; }
  void setBaseDirectory(const char *) override { call("setBaseDirectory"); }
  const char *getTempDirectory() override { return nullptr; }
  void setTempDirectory(const char *) override { call("setTempDirectory"); }
  // The name is turned into a std::string unchanged, so it must not be null.
  std::string createRealFileName(const char *fileName) override { return fileName; }
  const char *getFileName() override { return ""; }
  void setSourceFileName(const char *, const char *, bool) override { call("setSourceFileName"); }
  bool refresh() override { call("refresh"); return false; }
  void setSpareFlag(bool) override { call("setSpareFlag"); }
  bool getSpareFlag() override { return false; }
  void setMatchCase(bool) override { call("setMatchCase"); }
  bool getMatchCase() override { return false; }
  // The map serves as its own inactive info and objects, so calls made through these pointers are
  // recorded in the same myCalls.
  OvMapInfoInterface *getInactiveInfo() override { return this; }
  OvMapObjectsInterface *getInactiveObjects() override { return this; }
  std::list<OvArgumentBuilder *> *getRemainderList() override { return &myInfo; }
  void setQuietParsing(bool) override { call("setQuietParsing"); }
  bool parseLine(char *) override { call("parseLine"); return true; }
  void finishLineParsing() override { call("finishLineParsing"); }
  bool isPointsSectionStarted() override { return false; }
  bool isLinesSectionStarted() override { return false; }

private:
  // These four members stay empty. They exist so that the pointers returned by the getters remain
  // valid for as long as the map lives.
  std::list<OvArgumentBuilder *> myInfo;
  std::list<OvMapObject *> myObjects;
  std::vector<OvPose> myPoints;
  std::vector<OvLineSegment> myLines;
};

TEST(OvMapInterfaceTest, InfoIsThePrimaryBase)
{
  RecordingMap map;
  // Both sides are cast to void pointers so that raw addresses are compared. Comparing the typed
  // pointers would first convert one to the other's type, adjusting any offset, and the check
  // would pass whatever the base order.
  OvMapInterface *asMap = &map;
  // Code that stores a map as its info part and casts back relies on the two
  // sharing one address.
  EXPECT_EQ(static_cast<void *>(asMap),
            static_cast<void *>(static_cast<OvMapInfoInterface *>(asMap)));
}

TEST(OvMapInterfaceTest, EveryPartInterfaceReachesTheMap)
{
  RecordingMap map;
  OvMapInterface *asMap = &map;
  // Each conversion to a part interface may shift the address, yet a call through any of these
  // pointers must still end up in the same RecordingMap.
  OvMapInfoInterface *info = asMap;
  OvMapObjectsInterface *objects = asMap;
  OvMapScanInterface *scans = asMap;
  OvMapSupplementInterface *supplement = asMap;

  // A string argument selects the overload by name and the integer below selects the one by type,
  // which the recorded suffixes confirm.
  info->getInfo("MapInfo:");
  info->getInfo(2);
  // Leaves out the remaining arguments, so this also needs the defaults declared in the objects
  // interface.
  objects->findMapObject("Goal1");
  scans->getNumPoints();
  supplement->hasOriginLatLongAlt();
  // From here on the inherited names are used on the combined interface itself, where they must
  // resolve without ambiguity between the parts.
  asMap->getInfo(OvMapInfoInterface::ROUTE_INFO_NAME);
  asMap->getNumLines("Sonar");
  asMap->mapChanged();

  // The whole vector is compared, so a missing, extra or reordered call fails the test.
  const std::vector<std::string> expected = {
      "getInfo(name)", "getInfo(type)", "findMapObject", "getNumPoints",
      "hasOriginLatLongAlt", "getInfo(name)", "getNumLines", "mapChanged"};
  EXPECT_EQ(expected, map.myCalls);
}

TEST(OvMapInterfaceTest, DefaultsNameTheDefaultScanAndTheBack)
{
  RecordingMap map;
  // Default arguments come from the static type of the pointer. The overrides in RecordingMap
  // declare none, so calls that omit arguments have to go through the interface.
  OvMapInterface *asMap = &map;
  asMap->getPoints();
  EXPECT_EQ("", map.myLastScanType);
  // An explicit null must arrive as null and not be replaced by the default "".
  asMap->getPoints(nullptr);
  EXPECT_EQ("<null>", map.myLastScanType);
  // The previous call left "<null>" behind, so reading "" afterwards proves that this call set it
  // from its own default.
  asMap->setResolution(50);
  EXPECT_EQ("", map.myLastScanType);

  // The functor is never run, because the add methods just record. It only supplies a valid
  // pointer to pass.
  OvFunctorC<RecordingMap> cb(&map, &RecordingMap::mapChanged);
  // With the position left out, 2 arrives; the explicit 1 further down must come through
  // unchanged.
  asMap->addMapChangedCB(&cb);
  EXPECT_EQ(2, map.myLastPosition);
  asMap->addPreWriteFileCB(&cb, 1);
  EXPECT_EQ(1, map.myLastPosition);
}

TEST(OvMapInterfaceTest, DeletingThroughTheInterfaceDestroysTheMap)
{
  bool destroyed = false;
  OvMapInterface *map = new RecordingMap(&destroyed);
  // The clone has to be made while the first map still exists. It has no flag, so destroyed can be
  // set only by the first map.
  OvMapInterface *copy = map->clone();
  // The pointer has the interface type, so ~RecordingMap runs and sets the flag only because the
  // destructor is virtual.
  delete map;
  EXPECT_TRUE(destroyed);
  delete copy;
}

} // namespace
