// The RouteInfo list header lines and the default RouteInfo parser, read
// into and written from a real map data: which list each header opens, what
// a failed header leaves behind, the shared reading state, and that every
// header written reads back into the list it came from.
#include "MapInfoTestSupport.h"
#include "prefs/MapItemFontStatics.h"

#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapInfo.h"
#include "OvQMapInfoDock.h"
#include "OvQRouteData.h"
#include "OvQRouteInfoCoordTaskList.h"
#include "OvQRouteInfoDefault.h"
#include "OvQRouteInfoEveryTaskList.h"
#include "OvQRouteInfoGoalTaskList.h"
#include "OvQRouteInfoMacroTaskList.h"
#include "OvQRouteInfoRoute.h"
#include "OvQRouteInfoTask.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Info name handed to the RouteInfo parsers built in these tests and expected back from
// getInfoName(). The lines the tests read do not carry it: they start with the keyword, as in
// Route "r".
const QString ROUTE_INFO = QStringLiteral("RouteInfo");

/// The parsers of the RouteInfo headers for one map, keyed by keyword the way
/// the producer registers them; a keyword without a parser goes to the
/// default parser.
struct RouteInfoParsers
{
  // Owns the parsers; parserFor() hands out plain pointers that are valid as long as this struct
  // lives.
  std::map<QString, std::unique_ptr<OvQRouteInfo>> byKeyword;
  // Kept outside byKeyword because its own keyword is empty. A line whose first word is empty
  // therefore also ends up here, since no entry is stored under an empty key.
  std::unique_ptr<OvQRouteInfoDefault> fallback;

  // The map must have read its object types before this runs: the object list parsers are made
  // from the task list ids registered at this moment, and an id registered later would fall
  // through to the default parser. For the fixture's map these ids are "arrive" and "leave".
  explicit RouteInfoParsers(OvQMapData *mapData)
  {
    add(std::make_unique<OvQRouteInfoRoute>(mapData, ROUTE_INFO));
    add(std::make_unique<OvQRouteInfoEveryTaskList>(mapData, 0, ROUTE_INFO));
    add(std::make_unique<OvQRouteInfoEveryTaskList>(mapData, 1, ROUTE_INFO));
    for (const QString &id : mapData->getPrototypeMgr()->registeredTaskListIds())
      add(std::make_unique<OvQRouteInfoCoordTaskList>(mapData, id, ROUTE_INFO));
    add(std::make_unique<OvQRouteInfoMacroTaskList>(mapData, ROUTE_INFO));
    add(std::make_unique<OvQRouteInfoGoalTaskList>(mapData, 0, ROUTE_INFO));
    add(std::make_unique<OvQRouteInfoGoalTaskList>(mapData, 1, ROUTE_INFO));
    fallback = std::make_unique<OvQRouteInfoDefault>(mapData, ROUTE_INFO);
  }

  void add(std::unique_ptr<OvQRouteInfo> parser)
  {
    const QString keyword = parser->getKeyword();
    // A second parser with the same keyword replaces and deletes the first. The order in the
    // constructor thus decides a clash: an object list id named "Route" would win over the route
    // parser, while one named "Macro" would lose to the macro parser added after it.
    byKeyword[keyword] = std::move(parser);
  }

  OvQRouteInfo *parserFor(const QString &line)
  {
    // Cuts at the first blank, so Route "Morning round" gives Route, and a line without a blank is
    // its own keyword. That is why write() can pass a bare keyword. Empty fields are not skipped,
    // so a leading blank gives an empty keyword and the default parser.
    const QString keyword = line.section(QLatin1Char(' '), 0, 0);
    auto found = byKeyword.find(keyword);
    if (found != byKeyword.end())
      return found->second.get();
    return fallback.get();
  }

  // Passes on the parser's result, which the tests below read as 1 for a line taken, 2 for a
  // header that failed and 0 for a line the default parser does not know.
  int read(const QString &line) { return processInfoLine(*parserFor(line), line); }

  /// The header line that the keyword's parser writes for the list; empty
  /// when it writes none.
  QString write(const QString &keyword, OvQTaskListData *list)
  {
    OwnedLines lines;
    // Both the return value and the number of lines have to be one. A parser that claims success
    // but adds nothing, or adds two lines, yields the null string and so fails the comparison in
    // the calling test.
    if (parserFor(keyword)->addArgBuilder(lines.list(), list, nullptr, nullptr) != 1 ||
        lines.size() != 1)
      return QString();
    return QString::fromStdString(lines.text(0));
  }
};

/// A map data with a dock type whose objects carry two task lists ("arrive"
/// and "leave"), a few docks (active, inactive, inactive under "_") and two
/// goals.
class OvQRouteInfoListTest : public MapItemFontTest
{
protected:
  // The order matters. The types and the current list and task are static state that an earlier
  // test may have left behind, so they are cleared before makeMap() registers the Charger type.
  // The parsers come last because they ask the finished map for its task list ids.
  void SetUp() override
  {
    MapItemFontTest::SetUp();
    OvQMapInfo::clearTypes();
    OvQRouteInfo::clearCurrent();
    myMap.reset(makeMap(QStringLiteral("route headers")));
    myParsers = std::make_unique<RouteInfoParsers>(myMap.get());
  }

  // Undoes SetUp() in reverse: first the shared state lets go of the map's lists, then the parsers
  // holding the map go, then the map. Deferred deletes are flushed while the base fixture is still
  // set up.
  void TearDown() override
  {
    OvQRouteInfo::clearCurrent();
    myParsers.reset();
    myMap.reset();
    flushDeferredDeletes();
    MapItemFontTest::TearDown();
  }

  // The caller owns the map returned. The checks in here are EXPECT and not ASSERT because a fatal
  // gtest assertion can be used only in a function returning void; a failed step is recorded and
  // the map is returned all the same.
  static OvQMapData *makeMap(const QString &name)
  {
    OvQMapData *map = new OvQMapData(OvQMapId(name));
    // The parser is a local, but what its line registers stays: addDock() clones the Charger
    // prototype, and RouteInfoParsers asks for the ids afterwards. The ids are split at "|" and
    // their position is the list index, so arrive is list 0 and leave is list 1.
    OvQMapInfoDock dockType(map, QStringLiteral("DockType"), QStringLiteral("MapInfo"));
    EXPECT_EQ(1, processInfoLine(dockType,
                                 QStringLiteral("DockType \"Name=Charger\" \"TaskListCount=2\" "
                                                "\"TaskListIds=arrive|leave\" "
                                                "\"TaskListLabels=On arrival|On leaving\"")));
    // The three docks cover the lookups of an object header: an active object, an inactive one
    // found by its plain name, and an inactive one that is also found when the header leaves out
    // the leading "_".
    addDock(map, QStringLiteral("Dock One"), true);
    addDock(map, QStringLiteral("Parked"), false);
    addDock(map, QStringLiteral("_Spare"), false);
    EXPECT_TRUE(map->addObject(QStringLiteral("Goal"),
                               new OvQGoalData(QStringLiteral("Kitchen"), 100, 200, false, 0), false,
                               true));
    EXPECT_TRUE(map->addObject(QStringLiteral("Goal"),
                               new OvQGoalData(QStringLiteral("Lab"), 300, 400, false, 0), false,
                               true));
    return map;
  }

  static OvQCoordDataSubject *addDock(OvQMapData *map, const QString &name, bool active)
  {
    // Works on a clone, so the prototype keeps its state for the next dock. The type line has to
    // be read first, because the prototype is dereferenced without a check.
    OvQCoordDataSubject *dock = map->getPrototypeMgr()->subjectPrototype(QStringLiteral("Charger"))
                                    ->clone();
    dock->setName(name);
    EXPECT_TRUE(map->addObject(QStringLiteral("Charger"), dock, false, active));
    return dock;
  }

  OvQTaskListData *list(int index) { return myMap->taskList(index); }

  // Looks among either the active or the inactive objects, as the flag says, and returns null when
  // the name is not there, so callers assert on the result before using it.
  OvQTaskListData *dockList(const QString &name, bool active, int index)
  {
    OvQCoordDataSubject *dock = myMap->findObject(name, active);
    return dock != nullptr ? dock->taskList(index) : nullptr;
  }

  /// A task that is current before a header runs, to see the header clear it.
  void makeSomeTaskCurrent()
  {
    // The fixture owns this task, as it is put into no list; the shared state gets just the
    // pointer. Without a task set beforehand, a test that expects currentTask() to be null after a
    // header would pass even if the header cleared nothing.
    myStrayTask.reset(new OvQTaskData(QStringLiteral("stray"), QStringLiteral("Stray")));
    OvQRouteInfo::setCurrentTask(myStrayTask.get());
  }

  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<RouteInfoParsers> myParsers;
  std::unique_ptr<OvQTaskData> myStrayTask;
};

TEST_F(OvQRouteInfoListTest, EveryTaskListKeywordsFollowTheIndex)
{
  EXPECT_EQ(QStringLiteral("EveryBefore"), OvQRouteInfoEveryTaskList::keywordForIndex(0));
  EXPECT_EQ(QStringLiteral("EveryAfter"), OvQRouteInfoEveryTaskList::keywordForIndex(1));
  EXPECT_EQ(QStringLiteral("GoalBefore"), OvQRouteInfoGoalTaskList::keywordForIndex(0));
  EXPECT_EQ(QStringLiteral("GoalAfter"), OvQRouteInfoGoalTaskList::keywordForIndex(1));
  // An index outside 0 and 1 gives an empty keyword. For the Every lists the string must also be
  // non-null, a difference that QString keeps and that isEmpty() alone would not show.
  for (int index : {-1, 2, 7})
  {
    EXPECT_TRUE(OvQRouteInfoEveryTaskList::keywordForIndex(index).isEmpty()) << index;
    EXPECT_FALSE(OvQRouteInfoEveryTaskList::keywordForIndex(index).isNull()) << index;
    EXPECT_TRUE(OvQRouteInfoGoalTaskList::keywordForIndex(index).isEmpty()) << index;
  }
  OvQRouteInfoEveryTaskList after(myMap.get(), 1, ROUTE_INFO);
  EXPECT_EQ(QStringLiteral("EveryAfter"), after.getKeyword());
  EXPECT_EQ(ROUTE_INFO, after.getInfoName());
  OvQRouteInfoCoordTaskList coord(myMap.get(), QStringLiteral("arrive"), ROUTE_INFO);
  EXPECT_EQ(QStringLiteral("arrive"), coord.getKeyword());
  OvQRouteInfoDefault fallback(myMap.get(), ROUTE_INFO);
  EXPECT_TRUE(fallback.getKeyword().isEmpty());
}

// A Route header creates a new route on every successful read, unlike Macro, which opens an
// existing macro again. The route's own list 0 becomes the current list, and the current task is
// reset so that what follows is not tied to a task of the previous list.
TEST_F(OvQRouteInfoListTest, RouteHeaderOpensANewRouteAndANameTwiceFails)
{
  makeSomeTaskCurrent();
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Route \"Morning round\"")));
  ASSERT_EQ(1, list(OvQMapData::ROUTE_LIST)->count());
  OvQRouteData *route = qobject_cast<OvQRouteData *>(list(OvQMapData::ROUTE_LIST)->taskAt(0));
  ASSERT_NE(nullptr, route);
  EXPECT_EQ(QStringLiteral("Morning round"), route->taskName());
  EXPECT_EQ(myMap.get(), route->mapData());
  EXPECT_EQ(route->taskList(0), OvQRouteInfo::currentTaskList());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTask());

  // The second header of that name fails and leaves no list open, so the
  // task lines after it are attached nowhere; the next header reads again.
  QtMessageCapture messages;
  EXPECT_EQ(2, myParsers->read(QStringLiteral("Route \"Morning round\"")));
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
  EXPECT_EQ(1, list(OvQMapData::ROUTE_LIST)->count());
  // The assertion only logs its text and lets the parser go on to return 2, so the test can check
  // the message and keep reading lines.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"route != NULL\"")));

  EXPECT_EQ(1, myParsers->read(QStringLiteral("Route \"Evening\"")));
  EXPECT_EQ(2, list(OvQMapData::ROUTE_LIST)->count());
  EXPECT_EQ(list(OvQMapData::ROUTE_LIST)->taskAt(1)->taskList(0), OvQRouteInfo::currentTaskList());
}

TEST_F(OvQRouteInfoListTest, MacroHeaderCreatesTheMacroOnceAndAppendsToItAfterwards)
{
  OvQTaskListData *macros = list(OvQMapData::MACRO_TASK_LIST);
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Macro \"Clean up\"")));
  ASSERT_EQ(1, macros->count());
  OvQMacroTaskData *macro = qobject_cast<OvQMacroTaskData *>(macros->taskAt(0));
  ASSERT_NE(nullptr, macro);
  EXPECT_EQ(QStringLiteral("Clean up"), macro->taskName());
  EXPECT_EQ(QStringLiteral("User-defined macro"), macro->taskLabel());
  EXPECT_EQ(macro->taskList(0), OvQRouteInfo::currentTaskList());

  // Opens another list and sets a task before the macro is named again. Otherwise the macro's list
  // would still be current from the first header, and the checks below would pass even if the
  // second header did nothing.
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Route \"Between\"")));
  makeSomeTaskCurrent();
  EXPECT_EQ(1, myParsers->read(QStringLiteral("Macro \"Clean up\"")));
  EXPECT_EQ(1, macros->count());
  EXPECT_EQ(macro->taskList(0), OvQRouteInfo::currentTaskList());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTask());
}

TEST_F(OvQRouteInfoListTest, MacroHeaderNamingATaskThatIsNoMacroFailsWithoutAStrayMacro)
{
  OvQTaskListData *macros = list(OvQMapData::MACRO_TASK_LIST);
  // Occupies the name in the macro list with a task of another class. The header can then neither
  // open it as a macro nor append a new macro of that name.
  OvQTaskData *plain = new OvQTaskData(QStringLiteral("Taken"), QStringLiteral("Plain"));
  ASSERT_TRUE(macros->append(plain, false));
  // Taken after the map is complete and compared as a difference, since the count is not tied to
  // this list and macros made elsewhere may be part of it.
  const int macrosBefore = OvQMacroTaskData::objectCount();

  QtMessageCapture messages;
  EXPECT_EQ(2, myParsers->read(QStringLiteral("Macro \"Taken\"")));
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
  EXPECT_EQ(1, macros->count());
  EXPECT_EQ(plain, macros->taskAt(0));
  // A refused macro may be waiting for its deferred delete; without the flush it could still be
  // counted and look like a leak.
  flushDeferredDeletes();
  EXPECT_EQ(macrosBefore, OvQMacroTaskData::objectCount());
  EXPECT_TRUE(messages.contains(QStringLiteral("macro list refused macro Taken")));
}

TEST_F(OvQRouteInfoListTest, EveryHeadersOpenTheSpecialMacros)
{
  // The special list also holds a task for every object type with task
  // lists; the two special macros lead it.
  OvQTaskListData *special = list(OvQMapData::SPECIAL_TASK_LIST);
  // The list has other entries besides the two macros, so the test compares with this starting
  // count to see that no header adds one.
  const int specialCount = special->count();
  OvQTaskData *before = special->find(QStringLiteral("_everyBefore"), false);
  OvQTaskData *after = special->find(QStringLiteral("_everyAfter"), false);
  ASSERT_NE(nullptr, before);
  ASSERT_NE(nullptr, after);

  struct Case
  {
    const char *line;
    OvQTaskData *owner;
  };
  const Case cases[] = {
      {"EveryBefore \"_everyBefore\"", before},
      {"EveryAfter \"_everyAfter\"", after},
      // A name the special list holds wins over the keyword's own macro.
      {"EveryBefore \"_everyAfter\"", after},
      // A name it does not hold means the keyword's special macro, which the
      // list already has: no second one is made.
      {"EveryBefore \"Something else\"", before},
      {"EveryAfter \"Something else\"", after},
  };
  for (const Case &c : cases)
  {
    // Needed because neighbouring cases may expect the same list. The second and the third both
    // end in the list of _everyAfter, so without the reset the third would pass even if its header
    // opened nothing.
    OvQRouteInfo::clearCurrent();
    EXPECT_EQ(1, myParsers->read(QLatin1String(c.line))) << c.line;
    EXPECT_EQ(c.owner->taskList(0), OvQRouteInfo::currentTaskList()) << c.line;
    EXPECT_EQ(specialCount, special->count()) << c.line;
  }
}

TEST_F(OvQRouteInfoListTest, EveryHeaderRecreatesAMissingSpecialMacroUnderItsOwnName)
{
  OvQTaskListData *special = list(OvQMapData::SPECIAL_TASK_LIST);
  OvQTaskData *before = special->find(QStringLiteral("_everyBefore"), false);
  ASSERT_NE(nullptr, before);
  // The task is still alive after its removal and in no list, so the test deletes it itself. The
  // special list now lacks the macro that EveryBefore falls back to.
  ASSERT_TRUE(special->remove(before, false));
  delete before;

  // The name in the header is looked up first and not found, then the keyword's own macro is
  // looked up and is missing too, so it is made. It gets the name _everyBefore and the description
  // for index 0; "Whatever" is dropped and must not turn up in the list.
  ASSERT_EQ(1, myParsers->read(QStringLiteral("EveryBefore \"Whatever\"")));
  EXPECT_EQ(nullptr, special->find(QStringLiteral("Whatever"), false));
  OvQMacroTaskData *made =
      qobject_cast<OvQMacroTaskData *>(special->find(QStringLiteral("_everyBefore"), false));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(myMap->specialTaskDescription(0), made->taskLabel());
  EXPECT_EQ(made->taskList(0), OvQRouteInfo::currentTaskList());
}

TEST_F(OvQRouteInfoListTest, ObjectHeaderOpensTheObjectsListActiveInactiveOrUnderscored)
{
  struct Case
  {
    const char *line;
    const char *object;
    bool active;
    int index;
    const char *message;
  };
  // The lookup ignores case and tries the active objects, then the inactive ones, and a name
  // without "_" may also match an inactive object that has it: "Spare" finds _Spare. The keyword
  // alone picks the list, arrive being 0 and leave 1. A null message means that none is checked
  // for that case.
  const Case cases[] = {
      {"arrive \"Dock One\"", "Dock One", true, 0, nullptr},
      {"leave \"dock one\"", "Dock One", true, 1, nullptr},
      {"arrive \"Parked\"", "Parked", false, 0,
       "OvQRouteInfoCoordTaskList::createTaskList() object Parked is inactive, creating display "
       "task list"},
      {"leave \"Spare\"", "_Spare", false, 1,
       "OvQRouteInfoCoordTaskList::createTaskList() found similar inactive object _Spare, "
       "creating display task list"},
      {"leave \"_Spare\"", "_Spare", false, 1,
       "OvQRouteInfoCoordTaskList::createTaskList() object _Spare is inactive"},
  };
  for (const Case &c : cases)
  {
    // Created anew for every case, so a message logged by an earlier line cannot satisfy the check
    // of a later one.
    QtMessageCapture messages;
    OvQRouteInfo::clearCurrent();
    makeSomeTaskCurrent();
    EXPECT_EQ(1, myParsers->read(QLatin1String(c.line))) << c.line;
    OvQTaskListData *expected = dockList(QLatin1String(c.object), c.active, c.index);
    ASSERT_NE(nullptr, expected) << c.line;
    EXPECT_EQ(expected, OvQRouteInfo::currentTaskList()) << c.line;
    EXPECT_EQ(nullptr, OvQRouteInfo::currentTask()) << c.line;
    // The list carries the object's stored name and not the text of the header: "dock one" gives
    // Dock One and "Spare" gives _Spare. Written headers rely on this, as the name they put out is
    // the one that finds the object again.
    EXPECT_EQ(QLatin1String(c.object), expected->taskListName()) << c.line;
    if (c.message != nullptr)
    {
      EXPECT_TRUE(messages.contains(QLatin1String(c.message))) << c.line;
    }
  }
}

TEST_F(OvQRouteInfoListTest, ObjectHeaderForAnUnknownObjectOrListFailsAndLeavesNoList)
{
  struct Case
  {
    const char *line;
    const char *warning;
  };
  const Case cases[] = {
      {"arrive \"Nowhere\"", "OvQRouteInfoCoordTaskList::createTaskList() cannot find object Nowhere"},
      // No "_" is put before a name that has one.
      {"arrive \"_Parked\"",
       "OvQRouteInfoCoordTaskList::createTaskList() cannot find object _Parked"},
      // A goal has lists, but none of that id.
      {"arrive \"Kitchen\"",
       "OvQRouteInfoCoordTaskList::createTaskList() cannot find object Kitchen task list arrive"},
      // The message names the object found.
      {"leave \"kitchen\"",
       "OvQRouteInfoCoordTaskList::createTaskList() cannot find object Kitchen task list leave"},
  };
  for (const Case &c : cases)
  {
    // Each case opens a route called "r", and a route name that is already in the list fails.
    // Without emptying the list first, the setup line of the second case would return 2 and stop
    // the test.
    list(OvQMapData::ROUTE_LIST)->clear(false, true);
    // Leaves a list open on purpose, so that the null check after the failing header shows that
    // the header closed it.
    ASSERT_EQ(1, myParsers->read(QStringLiteral("Route \"r\""))) << c.line;
    QtMessageCapture messages;
    EXPECT_EQ(2, myParsers->read(QLatin1String(c.line))) << c.line;
    EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList()) << c.line;
    // Exactly one warning may match, so a failed lookup that was reported twice would be noticed
    // as well.
    EXPECT_EQ(1, messages.messages(QtWarningMsg).filter(QLatin1String(c.warning)).size())
        << c.line;
  }
}

TEST_F(OvQRouteInfoListTest, GoalHeaderOpensTheGoalsOwnLists)
{
  OvQGoalData *kitchen = myMap->findGoal(QStringLiteral("Kitchen"));
  ASSERT_NE(nullptr, kitchen);
  ASSERT_EQ(1, myParsers->read(QStringLiteral("GoalBefore \"Kitchen\"")));
  EXPECT_EQ(kitchen->taskList(0), OvQRouteInfo::currentTaskList());
  // The goal is found regardless of case, like the objects above, and the index of the keyword
  // picks the list: GoalBefore opens list 0 and GoalAfter list 1 of the same goal.
  ASSERT_EQ(1, myParsers->read(QStringLiteral("GoalAfter \"kitchen\"")));
  EXPECT_EQ(kitchen->taskList(1), OvQRouteInfo::currentTaskList());

  QtMessageCapture messages;
  EXPECT_EQ(2, myParsers->read(QStringLiteral("GoalAfter \"Attic\"")));
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQRouteInfoGoalTaskList::createTaskList() cannot find goal Attic")));
}

TEST_F(OvQRouteInfoListTest, MalformedHeadersFailWithTheirAssertionAndLeaveNoList)
{
  struct Case
  {
    const char *line;
    const char *assertion;
  };
  // The keyword counts as an argument. "Route" alone has one and fails the check for at least two,
  // while Route "" has two, passes that check and is stopped by the one for an empty name.
  const Case cases[] = {
      {"Route", "(mapData() != NULL) && (args != NULL) && (args->getArgc() >= 2)"},
      {"Route \"\"", "!OvQ::isStringEmpty(listName)"},
      {"Macro \"\"", "!OvQ::isStringEmpty(listName)"},
      {"EveryBefore \"\"", "!OvQ::isStringEmpty(listName)"},
      {"arrive \"\"", "!OvQ::isStringEmpty(listName)"},
  };
  for (const Case &c : cases)
  {
    // Run before every case, yet the macro list ends with one entry, because the header opens the
    // macro again once it exists. It gives each case a known open list that the malformed line
    // must leave alone.
    ASSERT_EQ(1, myParsers->read(QStringLiteral("Macro \"open\"")));
    QtMessageCapture messages;
    EXPECT_EQ(2, myParsers->read(QLatin1String(c.line))) << c.line;
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(c.assertion))))
        << c.line;
    // A header that cannot even be read leaves the list of the one before it
    // open: only a header that got as far as opening a list replaces it.
    EXPECT_EQ(list(OvQMapData::MACRO_TASK_LIST)->taskAt(0)->taskList(0),
              OvQRouteInfo::currentTaskList())
        << c.line;
  }
  EXPECT_EQ(0, list(OvQMapData::ROUTE_LIST)->count());
  EXPECT_EQ(1, list(OvQMapData::MACRO_TASK_LIST)->count());

  QtMessageCapture messages;
  EXPECT_EQ(2, myParsers->parserFor(QStringLiteral("Route"))->process(nullptr));
  OvQRouteInfoRoute noMap(nullptr, ROUTE_INFO);
  EXPECT_EQ(2, processInfoLine(noMap, QStringLiteral("Route \"r\"")));
  // One message comes from the null arguments and one from the parser without a map; both are
  // caught by the same combined check before a name is looked at.
  EXPECT_EQ(2, messages.count(QStringLiteral(
                   "(mapData() != NULL) && (args != NULL) && (args->getArgc() >= 2)")));
  // Three texts stand for five parsers: the macro and special lists name the list they need in
  // their check, the others test just the map. The closing quote in the search text keeps the
  // short form from matching inside the longer ones.
  const QString noMapLists[] = {QStringLiteral("mapData() != NULL"),
                                QStringLiteral("(mapData() != NULL) && (mapData()->taskList("
                                               "OvQMapData::MACRO_TASK_LIST) != NULL)"),
                                QStringLiteral("(mapData() != NULL) && (mapData()->taskList("
                                               "OvQMapData::SPECIAL_TASK_LIST) != NULL)")};
  messages.clear();
  OvQRouteInfoMacroTaskList macroNoMap(nullptr, ROUTE_INFO);
  OvQRouteInfoEveryTaskList everyNoMap(nullptr, 0, ROUTE_INFO);
  OvQRouteInfoCoordTaskList coordNoMap(nullptr, QStringLiteral("arrive"), ROUTE_INFO);
  OvQRouteInfoGoalTaskList goalNoMap(nullptr, 0, ROUTE_INFO);
  // Called directly, because process() has its own check for the map, as the Route line above
  // shows, and would return before createTaskList() is reached.
  EXPECT_EQ(nullptr, noMap.createTaskList(QStringLiteral("x"), nullptr));
  EXPECT_EQ(nullptr, macroNoMap.createTaskList(QStringLiteral("x"), nullptr));
  EXPECT_EQ(nullptr, everyNoMap.createTaskList(QStringLiteral("x"), nullptr));
  EXPECT_EQ(nullptr, coordNoMap.createTaskList(QStringLiteral("x"), nullptr));
  EXPECT_EQ(nullptr, goalNoMap.createTaskList(QStringLiteral("x"), nullptr));
  for (const QString &assertion : noMapLists)
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"%1\"").arg(assertion))) << qPrintable(assertion);
}

TEST_F(OvQRouteInfoListTest, LinesAroundAFailedHeaderStillRead)
{
  const struct
  {
    const char *line;
    int result;
  } lines[] = {
      {"Route \"A\"", 1},        {"Route \"A\"", 2},        {"arrive \"Ghost\"", 2},
      {"Macro \"M\"", 1},        {"Route \"\"", 2},         {"leave \"Dock One\"", 1},
      {"GoalBefore \"Lab\"", 1}, {"EveryAfter \"x\"", 1},   {"Route \"B\"", 1},
  };
  // The lines run in order on one map, so each result also depends on the ones before. Of the four
  // Route lines the repeated "A" and the empty name add nothing, which leaves A and B in the list,
  // with B at index 1 as the last header read.
  for (const auto &entry : lines)
    EXPECT_EQ(entry.result, myParsers->read(QLatin1String(entry.line))) << entry.line;
  EXPECT_EQ(QStringList({QStringLiteral("A"), QStringLiteral("B")}),
            list(OvQMapData::ROUTE_LIST)->taskNames());
  EXPECT_EQ(QStringList({QStringLiteral("M")}), list(OvQMapData::MACRO_TASK_LIST)->taskNames());
  EXPECT_EQ(list(OvQMapData::ROUTE_LIST)->taskAt(1)->taskList(0), OvQRouteInfo::currentTaskList());
}

TEST_F(OvQRouteInfoListTest, EveryHeaderWrittenReadsBackIntoTheSameList)
{
  // Each header is read into a fresh map, written, and the written line is
  // read into a second fresh map: both lines must be equal and both maps
  // must have the list at the same place.
  struct Case
  {
    const char *line;
    const char *written;
  };
  // The written line may differ from the one read, since it is built from the list that was
  // opened: quotes are added, "dock one" becomes the stored Dock One, Spare becomes _Spare, and an
  // unknown name after EveryBefore becomes _everyBefore.
  const Case cases[] = {
      {"Route \"Morning round\"", "Route \"Morning round\""},
      {"Route Single", "Route \"Single\""},
      {"Macro \"Clean up\"", "Macro \"Clean up\""},
      {"EveryBefore \"_everyBefore\"", "EveryBefore \"_everyBefore\""},
      {"EveryAfter \"_everyAfter\"", "EveryAfter \"_everyAfter\""},
      {"EveryBefore \"Anything\"", "EveryBefore \"_everyBefore\""},
      {"arrive \"Dock One\"", "arrive \"Dock One\""},
      {"leave \"dock one\"", "leave \"Dock One\""},
      {"arrive \"Parked\"", "arrive \"Parked\""},
      {"leave \"Spare\"", "leave \"_Spare\""},
      {"GoalBefore \"Kitchen\"", "GoalBefore \"Kitchen\""},
      {"GoalAfter \"Lab\"", "GoalAfter \"Lab\""},
  };
  for (const Case &c : cases)
  {
    const QString keyword = QString::fromLatin1(c.line).section(QLatin1Char(' '), 0, 0);
    std::unique_ptr<OvQMapData> first(makeMap(QStringLiteral("first")));
    RouteInfoParsers firstParsers(first.get());
    ASSERT_EQ(1, firstParsers.read(QLatin1String(c.line))) << c.line;
    // Kept in a variable because reading into the second map replaces the shared current list,
    // while the first one is still needed for writing and comparing.
    OvQTaskListData *firstList = OvQRouteInfo::currentTaskList();
    const QString written = firstParsers.write(keyword, firstList);
    EXPECT_EQ(QLatin1String(c.written), written) << c.line;

    // The written text goes through the producer's split and join.
    std::unique_ptr<OvQMapData> second(makeMap(QStringLiteral("second")));
    RouteInfoParsers secondParsers(second.get());
    OwnedLines lines;
    ASSERT_EQ(1, firstParsers.parserFor(keyword)->addArgBuilder(lines.list(), firstList, nullptr,
                                                                  nullptr));
    // Rebuilds the arguments from the line just written and feeds them to the second map's parser,
    // so quoting and splitting are tested along with the name itself.
    std::unique_ptr<OvArgumentBuilder> again = readBack(*lines.lines.front());
    ASSERT_EQ(1, secondParsers.parserFor(keyword)->process(again.get())) << c.line;
    OvQTaskListData *secondList = OvQRouteInfo::currentTaskList();
    ASSERT_NE(nullptr, secondList);
    EXPECT_EQ(firstList->taskListName(), secondList->taskListName()) << c.line;
    // Writing again must change nothing more. For leave "Spare" the first pass gives leave
    // "_Spare", and reading and writing that gives the same line.
    EXPECT_EQ(written, secondParsers.write(keyword, secondList)) << c.line;
    // Both maps are destroyed at the end of this pass, and the shared state still refers to a list
    // of the second one.
    OvQRouteInfo::clearCurrent();
  }
}

TEST_F(OvQRouteInfoListTest, WritingANullListWritesNothing)
{
  QtMessageCapture messages;
  OwnedLines lines;
  // A writer reports 0 when it adds no line, whereas a failed read gives 2. The assertion is
  // logged and the list of lines stays empty.
  EXPECT_EQ(0, myParsers->parserFor(QStringLiteral("Route"))
                   ->addArgBuilder(lines.list(), nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, lines.size());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"taskList != NULL\"")));
}

TEST_F(OvQRouteInfoListTest, WrittenHeaderCarriesOnlyWhatReadsBack)
{
  // A name the line cannot carry as it stands goes out in its carriable
  // form, so that the written header reads back to the name written.
  OvQTaskListData odd(QStringLiteral("two  blanks\tand tab"), 0, -1);
  OwnedLines lines;
  ASSERT_EQ(1, myParsers->parserFor(QStringLiteral("Macro"))
                   ->addArgBuilder(lines.list(), &odd, nullptr, nullptr));
  // The double blank shrinks to one and the tab becomes a blank, so "two  blanks\tand tab" goes
  // out as "two blanks and tab". The macro made from the line has this name and not the one the
  // list was given.
  EXPECT_EQ("Macro \"two blanks and tab\"", lines.text(0));
  ASSERT_EQ(1, myParsers->read(QString::fromStdString(lines.text(0))));
  EXPECT_EQ(QStringLiteral("two blanks and tab"),
            list(OvQMapData::MACRO_TASK_LIST)->taskAt(0)->taskName());
}

TEST_F(OvQRouteInfoListTest, DefaultParserTakesObsoleteObjectListsAndIgnoresTheRest)
{
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Macro \"M\"")));
  makeSomeTaskCurrent();
  {
    QtMessageCapture messages;
    // No parser is registered for OldList, so the default parser gets the line and recognises it
    // by its argument, which names an object of the map. It returns 1 and closes the open list, so
    // that task lines belonging to the obsolete list do not end up in macro M.
    EXPECT_EQ(1, myParsers->read(QStringLiteral("OldList \"Dock One\" extra")));
    EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
    EXPECT_EQ(nullptr, OvQRouteInfo::currentTask());
    EXPECT_EQ(QStringList({QStringLiteral(
                  "OvQRouteInfoDefault() probably an obsolete task list (OldList) in object "
                  "\"Dock One\"")}),
              messages.messages(QtDebugMsg));
  }

  // Inactive objects count too; the name is matched with and without
  // quotes.
  for (const char *line : {"Older Parked", "Older \"_Spare\""})
  {
    ASSERT_EQ(1, myParsers->read(QStringLiteral("Macro \"M\"")));
    EXPECT_EQ(1, myParsers->read(QLatin1String(line))) << line;
    EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList()) << line;
  }

  // Anything else is reported and not read (not a failure), and the current
  // list stays.
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Macro \"M\"")));
  OvQTaskListData *open = OvQRouteInfo::currentTaskList();
  // What counts is the argument and not the first word. Spare "x" is unknown although Spare
  // resembles a dock's name, because no object is called x; a lone word has no argument to match
  // at all.
  for (const char *line : {"Mystery \"Nobody\" 1 2", "Mystery", "Spare \"x\""})
  {
    QtMessageCapture messages;
    EXPECT_EQ(0, myParsers->read(QLatin1String(line))) << line;
    EXPECT_EQ(open, OvQRouteInfo::currentTaskList()) << line;
    EXPECT_TRUE(messages.contains(QStringLiteral("OvQRouteInfoDefault::process() unknown: %1")
                                      .arg(QLatin1String(line))))
        << line;
  }

  QtMessageCapture messages;
  // Null arguments are treated like an unknown line and give 0, not the 2 of the header parsers.
  EXPECT_EQ(0, myParsers->fallback->process(nullptr));
  OwnedLines lines;
  // The default parser has no keyword to write, so even a valid open list gives 0 and no line.
  EXPECT_EQ(0, myParsers->fallback->addArgBuilder(lines.list(), open, nullptr, nullptr));
  EXPECT_EQ(0u, lines.size());
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQRouteInfoDefault::addArgBuilder() returns unknown")));
}

TEST_F(OvQRouteInfoListTest, ClearCurrentForgetsTheOpenListAndTask)
{
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Route \"r\"")));
  ASSERT_NE(nullptr, OvQRouteInfo::currentTaskList());
  // Set after the header, which resets the current task itself. List and task are now both
  // non-null, so the null checks below can be put down to clearCurrent().
  makeSomeTaskCurrent();
  OvQRouteInfo::clearCurrent();
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTask());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentGoalTask());
}

TEST_F(OvQRouteInfoListTest, CurrentListAndTaskOfADeletedMapReadAsNull)
{
  // The state a section leaves behind must never outlive the map data it
  // points into, even when nobody clears it.
  std::unique_ptr<OvQMapData> other(makeMap(QStringLiteral("going away")));
  RouteInfoParsers otherParsers(other.get());
  ASSERT_EQ(1, otherParsers.read(QStringLiteral("arrive \"Dock One\"")));
  ASSERT_NE(nullptr, OvQRouteInfo::currentTaskList());
  OvQGoalTaskData *goalTask =
      new OvQGoalTaskData(other->findGoal(QStringLiteral("Kitchen")));
  // The goal task joins a list of the dock, so it is destroyed together with the other map and the
  // test must not delete it.
  ASSERT_TRUE(OvQRouteInfo::currentTaskList()->append(goalTask, false));
  OvQRouteInfo::setCurrentTask(goalTask);
  EXPECT_EQ(goalTask, OvQRouteInfo::currentGoalTask());

  // The parsers and the shared state outlive the map here on purpose. The flush that follows lets
  // objects deleted with a delay go too, before the pointers are read.
  other.reset();
  flushDeferredDeletes();
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTask());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentGoalTask());

  // A route list opened and then deleted with its route reads as null too.
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Route \"short lived\"")));
  OvQTaskData *route = list(OvQMapData::ROUTE_LIST)->taskAt(0);
  // Once removed, the route belongs to the test. Deleting it takes along its list 0, which the
  // header above made the current one.
  ASSERT_TRUE(list(OvQMapData::ROUTE_LIST)->remove(route, false));
  delete route;
  flushDeferredDeletes();
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
}

TEST_F(OvQRouteInfoListTest, TaskLineBeforeTheFirstHeaderOfASectionAttachesNowhere)
{
  // What processing does: a section of an earlier map leaves its last list
  // open, the next section starts with clearCurrent(), and a task line
  // before that section's first header is read but reaches no list.
  ASSERT_TRUE(list(OvQMapData::MASTER_TASK_LIST)
                  ->append(new OvQTaskData(QStringLiteral("beep"), QStringLiteral("Beep")), false));
  std::unique_ptr<OvQMapData> earlier(makeMap(QStringLiteral("earlier")));
  RouteInfoParsers earlierParsers(earlier.get());
  ASSERT_EQ(1, earlierParsers.read(QStringLiteral("Route \"left open\"")));
  OvQTaskListData *earlierList = OvQRouteInfo::currentTaskList();
  ASSERT_NE(nullptr, earlierList);

  OvQRouteInfoTask taskParser(myMap.get(), ROUTE_INFO);
  // Stands for the start of a new section. Without it the task line below would go into the route
  // "left open" of the earlier map, which still exists at this point.
  OvQRouteInfo::clearCurrent();
  EXPECT_EQ(1, processInfoLine(taskParser, QStringLiteral("Task \"beep\"")));
  EXPECT_EQ(0, earlierList->count());
  // The line is read and its task becomes current, but with no list open the task has no owner
  // list. "beep" is known because it was put into this map's master list above.
  ASSERT_NE(nullptr, OvQRouteInfo::currentTask());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTask()->ownerTaskList());

  // Even when nobody cleared the state, a list whose map data is gone is
  // never used.
  ASSERT_EQ(1, earlierParsers.read(QStringLiteral("Macro \"left open too\"")));
  // Deletes the map while its macro list is still the current one, with no clearCurrent() in
  // between. The task line must then behave as if no list had been opened.
  earlier.reset();
  flushDeferredDeletes();
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTaskList());
  EXPECT_EQ(1, processInfoLine(taskParser, QStringLiteral("Task \"beep\"")));
  EXPECT_EQ(nullptr, OvQRouteInfo::currentTask()->ownerTaskList());

  // The next header opens a list of this map and the task lines fill it.
  ASSERT_EQ(1, myParsers->read(QStringLiteral("Macro \"here\"")));
  EXPECT_EQ(1, processInfoLine(taskParser, QStringLiteral("Task \"beep\"")));
  // The counterpart to the checks above: the same line and the same parser do add a task as soon
  // as a header of this map has opened a list.
  EXPECT_EQ(1, OvQRouteInfo::currentTaskList()->count());
}

TEST_F(OvQRouteInfoListTest, CurrentGoalTaskIsOnlyAGoalTask)
{
  OvQTaskData plain(QStringLiteral("plain"), QStringLiteral("Plain"));
  OvQRouteInfo::setCurrentTask(&plain);
  EXPECT_EQ(&plain, OvQRouteInfo::currentTask());
  EXPECT_EQ(nullptr, OvQRouteInfo::currentGoalTask());
  // plain is a local that is destroyed before TearDown() clears the shared state, so the pointer
  // to it is taken back here.
  OvQRouteInfo::setCurrentTask(nullptr);
}

TEST_F(OvQRouteInfoListTest, TaskListIndexOfAnObjectById)
{
  // The lookup depends on the object passed in and not on the parser's keyword, so a route parser
  // can answer for the lists of a dock. The result is the position of the id in the type line, or
  // -1 for an id the dock lacks.
  OvQRouteInfoRoute parser(myMap.get(), ROUTE_INFO);
  OvQCoordDataSubject *dock = myMap->findObject(QStringLiteral("Dock One"), true);
  EXPECT_EQ(0, parser.findTaskListIndex(dock, QStringLiteral("arrive")));
  EXPECT_EQ(1, parser.findTaskListIndex(dock, QStringLiteral("leave")));
  EXPECT_EQ(-1, parser.findTaskListIndex(dock, QStringLiteral("GoalBefore")));

  QtMessageCapture messages;
  EXPECT_EQ(-1, parser.findTaskListIndex(nullptr, QStringLiteral("arrive")));
  EXPECT_EQ(-1, parser.findTaskListIndex(dock, QString()));
  EXPECT_EQ(-1, parser.findTaskListIndex(dock, QLatin1String("")));
  // One message for each of the three calls above: the null object, the null id and the empty id.
  // A null and an empty string are refused alike.
  EXPECT_EQ(3, messages.count(QStringLiteral(
                   "ASSERT: \"(coordData != NULL) && (!OvQ::isStringEmpty(taskListId))\"")));
}

} // namespace
