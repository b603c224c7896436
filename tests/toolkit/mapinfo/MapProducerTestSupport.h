#ifndef TOLVANE_TESTS_MAPPRODUCERTESTSUPPORT_H
#define TOLVANE_TESTS_MAPPRODUCERTESTSUPPORT_H

#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQOrvoMapProducer.h"
#include "TempDir.h"

#include "OvMapSimple.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <memory>
#include <string>

/// The map producer with its connection-specific operations left empty and
/// its protected state reachable from tests: it loads a map from a text and
/// processes it into a map data it is bound to.
class TestMapProducer : public OvQOrvoMapProducer
{
public:
  TestMapProducer(const QString &sourceName = QStringLiteral("robot1"),
                  const QString &fileName = QStringLiteral("shop.map"), bool isEditable = true)
    : OvQOrvoMapProducer(sourceName, fileName, isEditable)
  {
  }
  void startProduction() override {}
  void saveData() override {}

  /// The map data this producer fills (null forgets it). The map data is
  /// told of its producer too unless isProducerOfMapData is false, so that
  /// its save() and saveAs() reach this producer.
  void bind(OvQMapData *mapData, bool isProducerOfMapData = true)
  {
    myMapDataPtr = mapData;
    if (mapData != nullptr && isProducerOfMapData)
      mapData->setMapProducer(this);
  }
  OvMapSimple *orvoMap() { return myOrvoMap; }
  /// Makes the map the producer's own (a stand-in subclass, say); the old
  /// one is deleted.
  void setOrvoMap(OvMapSimple *orvoMap)
  {
    if (orvoMap != myOrvoMap)
      delete myOrvoMap;
    myOrvoMap = orvoMap;
  }
  using OvQOrvoMapProducer::isProcessingInactive;
  using OvQOrvoMapProducer::setProcessingInactive;

  /// Replaces the map by a new one (createOrvoMap) read from the text, which
  /// goes through a file of a temporary directory. False when the map
  /// library refuses the text; its message is then in *errorText.
  bool loadMapText(const std::string &text, std::string *errorText = nullptr)
  {
    createOrvoMap();
    TempDir dir("mapproducer");
    if (!dir.ok())
      return false;
    const std::string path = dir.write("loaded.map", text);
    char error[1024] = "";
    const bool isRead = myOrvoMap->readFile(path.c_str(), error, sizeof(error));
    if (errorText != nullptr)
      *errorText = error;
    return isRead;
  }

  /// loadMapText, then processMap; the error text of processMap goes to
  /// *errorText when given. False when the text could not be read or
  /// processMap gave false.
  bool processMapText(const std::string &text, QString *errorText = nullptr)
  {
    QString ignored;
    if (!loadMapText(text))
      return false;
    return processMap(errorText != nullptr ? errorText : &ignored);
  }
};

/// A map data with a producer bound to it, the map data outliving the
/// producer (the producer's parsers may hold tasks that know the map data).
/// Deferred deletions are run at the end.
struct ProducerWithMapData
{
  explicit ProducerWithMapData(const QString &mapName = QStringLiteral("shop.map"))
    : mapData(new OvQMapData(OvQMapId(mapName))), producer(new TestMapProducer())
  {
    producer->bind(mapData.get());
  }
  ~ProducerWithMapData()
  {
    producer.reset();
    mapData.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ProducerWithMapData(const ProducerWithMapData &) = delete;
  ProducerWithMapData &operator=(const ProducerWithMapData &) = delete;

  /// Loads the text into the producer's map and processes it.
  bool process(const std::string &mapText, QString *errorText = nullptr)
  {
    return producer->processMapText(mapText, errorText);
  }

  std::unique_ptr<OvQMapData> mapData;
  std::unique_ptr<TestMapProducer> producer;
};

/// A small map with two scans (the default "SickLaser" scan with points and
/// lines, and "Sonar" with points), map objects of every shape (goals, a
/// dock, a location type of the map's own with a task list, a line, a rect,
/// a robot home point and area), one inactive type and object, and the seven
/// info sections: MapInfo (with an inactive line), TaskInfo, RouteInfo (a
/// route with a goal task, a forward macro reference, the every-before list
/// and the task list of a map object), SchedTaskInfo, SchedInfo, MetaInfo
/// and VivazInfo.
///
/// Its first GoalType line names "Goal" itself, since the first line of a
/// kind replaces the kind's default type.
///
/// What it holds, for checks: goals "Goal1" (1000, 2000; 90 deg) and
/// "Pick1" (type "Pick", written "PickWithHeading"); dock "Dock1"; location
/// "Spot1" (type "Spot", task list id "Arrive"); forbidden line "Line1";
/// forbidden area "Area1"; "RobotHome" objects "Home1" (a point) and
/// "HomeZone" (an area); inactive goal "OldGoal" and inactive "Retired"
/// object "Old1". Master tasks "announce" (string "text") and goal task
/// "gotoCarefully" (string "goal"); schedule task "report" (int "level").
/// Route "Tour": GoalTask gotoCarefully Goal1 with _goalBefore and _goto,
/// then MacroTask "Greet" (defined after it). Macro "Greet": Task announce
/// "welcome". EveryBefore: Task announce "every goal". List "Arrive" of
/// "Spot1": Task announce "arrived". Schedules: Current "Weekdays" (Route
/// Tour 08:05 60, a Group with GroupRoute Tour, Task report 10:00 0 2),
/// Holiday "Xmas" 2007-12-25, Saved "Spare". Meta: Feature Schedules,
/// Rotation 90. Vivaz: Params of "Pick1" (Width 700).
inline std::string sampleMapText()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser Sonar\n"
         "Display: \"Laser\"\n"
         "MinPos: -1000 -2000\n"
         "MaxPos: 3000 4000\n"
         "NumPoints: 3\n"
         "PointsAreSorted: false\n"
         "Resolution: 100\n"
         "LineMinPos: -500 -500\n"
         "LineMaxPos: 2500 2500\n"
         "NumLines: 2\n"
         "LinesAreSorted: false\n"
         "SonarDisplay: \"Sonar\"\n"
         "SonarMinPos: 10 20\n"
         "SonarMaxPos: 30 40\n"
         "SonarNumPoints: 2\n"
         "SonarPointsAreSorted: true\n"
         "SonarResolution: 0\n"
         "MapInfo: GoalType \"Name=Goal\"\n"
         "MapInfo: GoalType \"Name=Pick\" \"Label=Pick up\" \"Heading=Optional\"\n"
         "MapInfo: LocationType \"Name=Spot\" \"TaskListCount=1\" \"TaskListIds=Arrive\" "
         "\"TaskListLabels=On arrival\"\n"
         "MapInfo: ArgDesc \"Name=Width\" \"Parent=Pick\" \"Type=int\" \"Priority=Important\" "
         "\"Desc=Opening in mm\" \"Value=900\" \"Min=0\"\n"
         "TaskInfo: TaskDesc \"Name=announce\" \"Desc=Say a text\" \"Class=speech\"\n"
         "TaskInfo: ArgDesc \"Name=text\" \"Parent=announce\" \"Type=string\" "
         "\"Priority=Important\" \"Desc=Text to say\" \"Value=hello\"\n"
         "TaskInfo: GoalTaskDesc \"Name=gotoCarefully\" \"Desc=Drives slowly to a goal\" "
         "\"Class=Move\"\n"
         "TaskInfo: ArgDesc \"Name=goal\" \"Parent=gotoCarefully\" \"Type=string\" "
         "\"Priority=Important\" \"Desc=\" \"Value=\" \"Display=MapItem:Goal\"\n"
         "RouteInfo: EveryBefore \"_everyBefore\"\n"
         "RouteInfo: Task \"announce\" \"every goal\"\n"
         "RouteInfo: Arrive \"Spot1\"\n"
         "RouteInfo: Task \"announce\" \"arrived\"\n"
         "RouteInfo: Route \"Tour\"\n"
         "RouteInfo: GoalTask \"gotoCarefully\" \"Goal1\"\n"
         "RouteInfo: _goalBefore \"Goal1\"\n"
         "RouteInfo: _goto \"Goal1\"\n"
         "RouteInfo: MacroTask \"Greet\"\n"
         "RouteInfo: Macro \"Greet\"\n"
         "RouteInfo: Task \"announce\" \"welcome\"\n"
         "SchedTaskInfo: TaskDesc \"Name=report\" \"Desc=Report the state\"\n"
         "SchedTaskInfo: ArgDesc \"Name=level\" \"Parent=report\" \"Type=int\" "
         "\"Priority=Normal\" \"Desc=\" \"Value=1\"\n"
         "SchedInfo: Current \"Weekdays\"\n"
         "SchedInfo: Route \"Tour\" 08:05 60\n"
         "SchedInfo: Group \"g\" 09:00 30 true false\n"
         "SchedInfo: GroupRoute \"Tour\"\n"
         "SchedInfo: Task \"report\" 10:00 0 2\n"
         "SchedInfo: Holiday \"Xmas\" 2007-12-25\n"
         "SchedInfo: Saved \"Spare\"\n"
         "MetaInfo: Feature \"Name=Schedules\"\n"
         "MetaInfo: Rotation \"Value=90\"\n"
         "VivazInfo: Params \"Pick1\" 700\n"
         "Vivaz: Goal 1000 2000 90.000000 \"front door\" ICON \"Goal1\"\n"
         "Vivaz: PickWithHeading 1500 2500 45.000000 \"\" ICON \"Pick1\"\n"
         "Vivaz: Dock 200 300 180.000000 \"\" ICON \"Dock1\"\n"
         "Vivaz: Spot 100 100 0.000000 \"\" ICON \"Spot1\"\n"
         "Vivaz: ForbiddenLine 0 0 0.000000 \"\" ICON \"Line1\" 0 0 500 500\n"
         "Vivaz: ForbiddenArea 0 0 45.000000 \"\" ICON \"Area1\" -100 -200 300 400\n"
         "Vivaz: RobotHome 10 20 30.000000 \"\" ICON \"Home1\"\n"
         "Vivaz: RobotHome 0 0 0.000000 \"\" ICON \"HomeZone\" -50 -50 50 50\n"
         "_MapInfo: GoalType \"Name=Retired\"\n"
         "_Vivaz: Goal 50 60 0.000000 \"\" ICON \"OldGoal\"\n"
         "_Vivaz: Retired 70 80 0.000000 \"\" ICON \"Old1\"\n"
         "LINES\n"
         "-500 -500 2500 2500\n"
         "0 0 100 100\n"
         "DATA\n"
         "-1000 -2000\n"
         "3000 4000\n"
         "0 0\n"
         "Sonar_DATA\n"
         "10 20\n"
         "30 40\n";
}

#endif // TOLVANE_TESTS_MAPPRODUCERTESTSUPPORT_H
