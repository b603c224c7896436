// Default prototypes: the kinds a map's and a robot's registries hold before
// any map file or server has spoken, with their order, flags, classes,
// layers and looks; the data-line kinds of the scans; the failures that are
// counted and logged; and the robot toolkit's registration of its defaults.
#include <gtest/gtest.h>

#include "OvQCameraData.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapCoordItem.h"
#include "OvQMapDefaultPrototypesMap.h"
#include "OvQMapDefaultPrototypesRobot.h"
#include "OvQMapGoal.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPose.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobotPrototypeMgr.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "ToolkitTestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace {

/// One default kind as the registry should hold it.
struct KindCase
{
  const char *type;
  const char *display;
  const char *itemClass;
  int layer;
  const char *subjectClass;
  // An empty text also matches a null name, because QString's == treats null and empty as equal.
  const char *subjectName;
  // In the order COLOR, SECONDARY_COLOR, TERTIARY_COLOR, which is how expectKind() reads them by
  // index.
  QColor colors[3];
  Qt::BrushStyle brush;
  int dimension;
  // Null demands a null group name, not merely an empty one.
  const char *prefsName;
  bool isSelectable;
};

/// Checks the registry's record of the kind, its prototypes and their look.
void expectKind(OvQMapPrototypeMgr *mgr, const KindCase &c)
{
  // One helper serves every row, so the trace is what tells a failure of one kind from that of
  // another.
  SCOPED_TRACE(c.type);
  const QString type = QString::fromLatin1(c.type);
  EXPECT_EQ(mgr->toDisplay(type), QString::fromLatin1(c.display));
  EXPECT_TRUE(mgr->parentType(type).isNull());
  EXPECT_EQ(mgr->visibility(type), static_cast<int>(OvQMapPrototypeMgr::DEFAULT_ON));
  EXPECT_TRUE(mgr->isActive(type));

  OvQCoordDataSubject *subject = mgr->subjectPrototype(type);
  // A failed ASSERT leaves only this helper; the calling loop goes on with the next kind.
  ASSERT_NE(subject, nullptr);
  // The class name must match exactly; a qobject_cast would also let a subclass through.
  EXPECT_STREQ(subject->metaObject()->className(), c.subjectClass);
  EXPECT_EQ(subject->name(), QString::fromLatin1(c.subjectName));

  OvQMapCoordItem *item = mgr->itemPrototype(type);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->metaObject()->className(), c.itemClass);
  EXPECT_EQ(item->layer(), c.layer);
  // Both prototypes of a kind belong together: the item shows the very subject that the registry
  // hands out, and it lies on no map.
  EXPECT_EQ(item->subject(), subject);
  EXPECT_EQ(item->map(), nullptr);
  EXPECT_EQ(item->isSelectable(), c.isSelectable);

  OvQMapItemUserPrefs *prefs = item->userPrefs();
  ASSERT_NE(prefs, nullptr);
  // As QObject parent the registry owns the look, so the look outlives the item prototype that
  // uses it.
  EXPECT_EQ(prefs->parent(), mgr);
  EXPECT_EQ(prefs->getGroupName(), QString::fromLatin1(c.prefsName));
  // The comparison above cannot tell null from empty, so nullness is checked on its own. A look
  // whose group name is "" would pass there and fail here when the row says nullptr.
  EXPECT_EQ(prefs->getGroupName().isNull(), c.prefsName == nullptr);
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::COLOR), c.colors[0]);
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR), c.colors[1]);
  EXPECT_EQ(prefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR), c.colors[2]);
  EXPECT_EQ(prefs->getBrushStyle(), c.brush);
  EXPECT_EQ(prefs->getDimension(), c.dimension);
}

/// A registry that refuses one type, as a registry that failed would; it
/// releases what it refused.
class RefusingPrototypeMgr : public OvQMapPrototypeMgr
{
public:
  explicit RefusingPrototypeMgr(const QString &refused) : myRefused(refused) {}

  // The registering code holds only an OvQMapPrototypeMgr pointer and reaches this by virtual
  // dispatch. The false returned here is what it has to notice and report.
  bool registerType(const QString &type, OvQMapCoordItem *itemPrototype,
                    OvQCoordDataSubject *subjectPrototype, const QString &display,
                    const QString &parentType, const QString &description, int visibility,
                    bool isMapDataItem, bool isActive) override
  {
    if (type == myRefused)
    {
      // The item goes first, so that no live item is left pointing at a deleted subject.
      delete itemPrototype;
      delete subjectPrototype;
      return false;
    }
    // The base class takes all other types unchanged, so a test finds real records for them.
    return OvQMapPrototypeMgr::registerType(type, itemPrototype, subjectPrototype, display,
                                            parentType, description, visibility, isMapDataItem,
                                            isActive);
  }

private:
  QString myRefused;
};

// This is a valid RGB colour. A default-built QColor is invalid and does not compare equal to it,
// so a colour that was never set fails the check instead of passing as black.
const QColor BLACK(Qt::black);

} // namespace

TEST(MapDefaultPrototypesTest, MapRegistryHoldsTheKindsInOrderWithTheirLooks)
{
  OvQMapPrototypeMgr mgr;
  // The capture has to exist before the registration, or a line logged by it would be missed.
  LogCapture log(OvLog::Normal);
  // The defaults object is a temporary that dies with this statement, so everything checked below
  // has to live in the registry.
  OvQMapDefaultPrototypesMap().registerDefaults(&mgr);
  EXPECT_FALSE(log.contains("error occurred"));

  // QStringList compares element by element, so this fixes the order as well as the content.
  EXPECT_EQ(mgr.registeredTypes(),
            QStringList({"DataLine", "Dock", "ForbiddenArea", "ForbiddenLine", "Goal", "HomeArea",
                         "HomePoint"}));
  EXPECT_TRUE(mgr.inactiveTypes().isEmpty());
  EXPECT_TRUE(mgr.isMapDataItem(QStringLiteral("DataLine")));
  EXPECT_FALSE(mgr.isMapDataItem(QStringLiteral("Dock")));

  // Type, display name and plural. Location, Boundary and Sector are in this table but not in
  // registeredTypes(): a parent type can have display names without being a registered kind
  // itself.
  const char *parents[][3] = {{"Goal", "Goal", "Goals"},
                              {"Dock", "Dock", "Docks"},
                              {"Location", "Advanced Point", "Advanced Points"},
                              {"Boundary", "Advanced Line", "Advanced Lines"},
                              {"Sector", "Advanced Area", "Advanced Areas"},
                              {"DataLine", "Line", "Lines"}};
  for (const auto &parent : parents)
  {
    SCOPED_TRACE(parent[0]);
    EXPECT_EQ(mgr.parentDisplay(QLatin1String(parent[0])), QLatin1String(parent[1]));
    EXPECT_EQ(mgr.parentPluralDisplay(QLatin1String(parent[0])), QLatin1String(parent[2]));
  }

  const QColor forbiddenArea(246, 213, 150);
  const QColor forbiddenLine(255, 153, 0);
  const QColor home(187, 238, 187);
  const QColor yellow(Qt::yellow);
  const QColor cyan(Qt::cyan);
  const QColor darkCyan(Qt::darkCyan);
  // Lower layers are drawn first, so the areas at -80 end up under the data lines at -40, the
  // forbidden line at -10 and the poses and the goal at 10.
  const KindCase kinds[] = {
      {"DataLine", "Line", "OvQMapDataLine", -40, "OvQLineData", "", {BLACK, BLACK, BLACK},
       Qt::SolidPattern, 1, nullptr, true},
      {"Dock", "Dock", "OvQMapPose", 10, "OvQPoseData", "New Dock", {yellow, BLACK, BLACK},
       Qt::SolidPattern, 500, nullptr, true},
      {"ForbiddenArea", "Forbidden Area", "OvQMapRect", -80, "OvQRectData", "",
       {forbiddenArea, forbiddenArea, forbiddenArea}, Qt::Dense4Pattern, 0, nullptr, true},
      {"ForbiddenLine", "Forbidden Line", "OvQMapLine", -10, "OvQLineData", "",
       {forbiddenLine, forbiddenLine, forbiddenLine}, Qt::SolidPattern, 2, nullptr, true},
      {"Goal", "Goal", "OvQMapGoal", 10, "OvQGoalData", "New Goal", {darkCyan, cyan, darkCyan},
       Qt::SolidPattern, 400, nullptr, true},
      {"HomeArea", "Home Area", "OvQMapRect", -80, "OvQRectData", "", {home, home, home},
       Qt::Dense2Pattern, 0, nullptr, true},
      {"HomePoint", "Home Point", "OvQMapPose", 10, "OvQPoseData", "", {home, BLACK, home},
       Qt::Dense2Pattern, 400, nullptr, true},
  };
  for (const KindCase &kind : kinds)
    expectKind(&mgr, kind);

  EXPECT_EQ(mgr.description(QStringLiteral("DataLine")), QStringLiteral("Line"));
  EXPECT_EQ(mgr.description(QStringLiteral("Dock")), QString());

  // The poses listen to their subjects from initialization on.
  for (const char *type : {"Dock", "Goal", "HomePoint"})
    EXPECT_FALSE(mgr.itemPrototype(QLatin1String(type))->observesOnlyWhenVisible()) << type;

  // The goal draws through a pose of its own subject and look, which goes
  // with it.
  OvQMapCoordItem *goal = mgr.itemPrototype(QStringLiteral("Goal"));
  // A null name matches a child of any name, so the search goes by class alone, and only among the
  // goal's own children. Being a child is also what ties the pose's life to the goal.
  OvQMapPose *drawItem = goal->findChild<OvQMapPose *>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(drawItem, nullptr);
  // findChild() accepts subclasses of OvQMapPose too, hence the check for the exact class.
  EXPECT_STREQ(drawItem->metaObject()->className(), "OvQMapPose");
  EXPECT_EQ(drawItem->subject(), goal->subject());
  EXPECT_EQ(drawItem->userPrefs(), goal->userPrefs());
  EXPECT_EQ(drawItem->layer(), 10);
  // A QPointer turns null when its object is destroyed. Both guards must be taken before
  // unregisterType(), because goal and drawItem dangle afterwards.
  QPointer<OvQMapPose> drawItemGuard = drawItem;
  QPointer<OvQMapItemUserPrefs> goalPrefs = goal->userPrefs();
  ASSERT_TRUE(mgr.unregisterType(QStringLiteral("Goal")));
  // No events run in between, so the item and its pose must be deleted inside unregisterType(); a
  // deleteLater() would still leave the guard set here.
  EXPECT_TRUE(drawItemGuard.isNull());
  // The look belongs to the registry and stays until it goes.
  EXPECT_FALSE(goalPrefs.isNull());
}

TEST(MapDefaultPrototypesTest, ClonesOfTheDefaultsStartWithTheSubjectNames)
{
  OvQMapPrototypeMgr mgr;
  OvQMapDefaultPrototypesMap().registerDefaults(&mgr);
  for (const char *type : {"Dock", "Goal"})
  {
    SCOPED_TRACE(type);
    OvQMapCoordItem *prototype = mgr.itemPrototype(QLatin1String(type));
    ASSERT_NE(prototype, nullptr);
    // Without a given subject the clone comes with one of its own, which carries the name of the
    // prototype's subject, such as "New Dock".
    std::unique_ptr<OvQMapCoordItem> item(prototype->clone(nullptr));
    ASSERT_NE(item, nullptr);
    // The test takes over the clone's subject and frees it.
    std::unique_ptr<OvQCoordDataSubject> subject(item->subject());
    ASSERT_NE(subject, nullptr);
    EXPECT_NE(subject.get(), prototype->subject());
    EXPECT_EQ(subject->name(), prototype->subject()->name());
    EXPECT_EQ(item->layer(), prototype->layer());
    // The pointers are compared: a clone shares the look of its prototype, so a change to that
    // look reaches both.
    EXPECT_EQ(item->userPrefs(), prototype->userPrefs());
    // Locals die in reverse order, which would free the subject while the item still points at it.
    // Resetting the item here makes it go first.
    item.reset();
  }
}

TEST(MapDefaultPrototypesTest, LineTypeDisplayNamesAndFlags)
{
  struct Case
  {
    const char *type;
    int layer;
    const char *parentType; // null: none
    const char *display;    // null: none
    const char *expectedDisplay;
  };
  // With no display name, Laser_DataLine shows its type name, while DataLine itself shows "Line".
  // Odd_DataLine has a display name but no parent, so it must stay out of the subtypes checked
  // after the loop. All rows share one registry, and DataLine goes in before the kinds that name
  // it as parent.
  const Case cases[] = {
      {"DataLine", -40, nullptr, nullptr, "Line"},
      {"Laser_DataLine", -39, "DataLine", nullptr, "Laser_DataLine"},
      {"Sonar_DataLine", -38, "DataLine", "Sonar Line", "Sonar Line"},
      {"Odd_DataLine", -37, nullptr, "Odd Line", "Odd Line"},
  };
  OvQMapPrototypeMgr mgr;
  OvQMapDefaultPrototypesMap defaults;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    // A null in the table becomes a null QString, the value that stands for no parent; the display
    // name below is treated alike.
    const QString parentType = c.parentType ? QLatin1String(c.parentType) : QString();
    const QString display = c.display ? QLatin1String(c.display) : QString();
    ASSERT_TRUE(defaults.registerLineType(c.type, c.layer, &mgr, parentType, display));
    const QString type = QLatin1String(c.type);
    EXPECT_EQ(mgr.toDisplay(type), QLatin1String(c.expectedDisplay));
    EXPECT_EQ(mgr.parentType(type), parentType);
    EXPECT_EQ(mgr.description(type), QStringLiteral("Line"));
    EXPECT_TRUE(mgr.isMapDataItem(type));
    EXPECT_TRUE(mgr.isActive(type));
    EXPECT_EQ(mgr.visibility(type), static_cast<int>(OvQMapPrototypeMgr::DEFAULT_ON));
    OvQMapCoordItem *item = mgr.itemPrototype(type);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->metaObject()->className(), "OvQMapDataLine");
    EXPECT_EQ(item->layer(), c.layer);
    EXPECT_STREQ(mgr.subjectPrototype(type)->metaObject()->className(), "OvQLineData");
    ASSERT_NE(item->userPrefs(), nullptr);
    EXPECT_EQ(item->userPrefs()->getColor(OvQMapItemUserPrefs::COLOR), BLACK);
    EXPECT_EQ(item->userPrefs()->getDimension(), 1);
  }
  // registerDefaults() never ran on this registry, so the plural must come from registerLineType()
  // itself.
  EXPECT_EQ(mgr.parentPluralDisplay(QStringLiteral("DataLine")), QStringLiteral("Lines"));
  // Only kinds that named DataLine as their parent are listed, neither DataLine itself nor
  // Odd_DataLine.
  EXPECT_EQ(mgr.subTypes(QStringLiteral("DataLine")),
            QStringList({"Laser_DataLine", "Sonar_DataLine"}));

  // A null type name registers nothing.
  const QStringList before = mgr.registeredTypes();
  EXPECT_FALSE(defaults.registerLineType(nullptr, -40, &mgr, QString(), QString()));
  EXPECT_EQ(mgr.registeredTypes(), before);
}

TEST(MapDefaultPrototypesTest, RegisteringAgainReplacesTheDefaultRecords)
{
  OvQMapPrototypeMgr mgr;
  OvQMapDefaultPrototypesMap().registerDefaults(&mgr);
  // The guard follows the first prototype, so its turning null proves that the second registration
  // deleted it rather than leaving it behind.
  QPointer<OvQMapCoordItem> firstDock = mgr.itemPrototype(QStringLiteral("Dock"));
  OvQMapDefaultPrototypesMap().registerDefaults(&mgr);
  EXPECT_TRUE(firstDock.isNull());
  // Still seven kinds, not fourteen: a type name has one record.
  EXPECT_EQ(mgr.registeredTypes().size(), 7);
  EXPECT_NE(mgr.itemPrototype(QStringLiteral("Dock")), nullptr);
}

TEST(MapDefaultPrototypesTest, NullRegistryRegistersNothingAndAsserts)
{
  QtMessageCapture qt;
  OvQMapDefaultPrototypesMap().registerDefaults(nullptr);
  OvQMapDefaultPrototypesRobot().registerDefaults(nullptr);
  // One message from each class. The text quotes the failed condition, so both have to word their
  // check this way to be counted.
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"prototypeMgr != NULL\"")), 2);
}

TEST(MapDefaultPrototypesTest, AFailedRegistrationIsLoggedOnceAndTheRestGoOn)
{
  struct Case
  {
    const char *refused;
    bool isRobot;
    const char *line;
    // The defaults less the refused one: 7 - 1 = 6 for a map, 4 - 1 = 3 for a robot.
    int registered;
  };
  // DataLine and camera have other kinds after them in the registry's order, so the counts show
  // that a refusal does not end the registration.
  const Case cases[] = {
      {"ForbiddenLine", false, "OvQMapDefaultPrototypesMap::registerDefaults() error occurred", 6},
      {"DataLine", false, "OvQMapDefaultPrototypesMap::registerDefaults() error occurred", 6},
      {"camera", true, "OvQMapDefaultPrototypesRobot::registerDefaults() error occurred", 3},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.refused);
    // Registry and capture are made anew for each row, so neither kinds nor log lines of an
    // earlier row are counted.
    RefusingPrototypeMgr mgr(QLatin1String(c.refused));
    LogCapture log(OvLog::Normal);
    if (c.isRobot)
      OvQMapDefaultPrototypesRobot().registerDefaults(&mgr);
    else
      OvQMapDefaultPrototypesMap().registerDefaults(&mgr);
    EXPECT_EQ(log.count(c.line), 1u);
    EXPECT_EQ(mgr.registeredTypes().size(), c.registered);
    EXPECT_FALSE(mgr.registeredTypes().contains(QLatin1String(c.refused)));
  }
}

TEST(RobotDefaultPrototypesTest, RobotRegistryHoldsItsLayersInOrderWithTheirLooks)
{
  // The robot id given here has to turn up again in each kind's subject, which the loop below
  // checks.
  OvQMapRobotPrototypeMgr mgr(0);
  QSignalSpy changes(&mgr, &OvQMapPrototypeMgr::registeredTypeChange);
  LogCapture log(OvLog::Normal);
  OvQMapDefaultPrototypesRobot().registerDefaults(&mgr);
  // Delivers what is queued for the registry now, so that an announcement that was only posted
  // would be counted too.
  QCoreApplication::sendPostedEvents(&mgr);
  EXPECT_FALSE(log.contains("error occurred"));
  // No kind has a parent type, so nothing is announced.
  EXPECT_EQ(changes.count(), 0);

  // The order is not alphabetical, which shows that the registry does not sort its types.
  EXPECT_EQ(mgr.registeredTypes(), QStringList({"robot", "camera", "path", "localization"}));
  EXPECT_TRUE(mgr.inactiveTypes().isEmpty());

  const QColor robot(204, 0, 0);
  const QColor camera(204, 204, 204);
  const QColor path(0, 153, 255);
  const QColor localization(204, 153, 204);
  // Unlike a map's kinds, these have named preference groups, and only the robot can be selected.
  // The rows follow the registry's order, not the layers: the path at 35 lies under the robot at
  // 50, and the localization at 70 on top.
  const KindCase kinds[] = {
      {"robot", "Robot", "OvQMapRobot", 50, "OvQRobotData", "", {robot, BLACK, robot},
       Qt::SolidPattern, 500, "robot", true},
      {"camera", "Camera", "OvQMapCamera", 51, "OvQCameraData", "", {camera, camera, camera},
       Qt::SolidPattern, 1, "camera", false},
      {"path", "Path", "OvQMapPolyLine", 35, "OvQRobotAuxPolyData", "", {path, path, path},
       Qt::SolidPattern, 2, "path", false},
      {"localization", "Localization", "OvQMapPolyPoints", 70, "OvQRobotAuxPolyData", "",
       {localization, localization, localization}, Qt::SolidPattern, 1, "localization", false},
  };
  for (const KindCase &kind : kinds)
  {
    expectKind(&mgr, kind);
    EXPECT_FALSE(mgr.isMapDataItem(QLatin1String(kind.type)));
    EXPECT_EQ(mgr.subjectPrototype(QLatin1String(kind.type))->robotId(), 0);
  }

  // expectKind() has already settled the class; the cast is needed to reach connectsToRobot().
  auto *pathItem = qobject_cast<OvQMapPolyLine *>(mgr.itemPrototype(QStringLiteral("path")));
  ASSERT_NE(pathItem, nullptr);
  EXPECT_TRUE(pathItem->connectsToRobot());

  // Clones take the selectability and the path's start at the robot over.
  for (const char *type : {"robot", "camera", "path"})
  {
    SCOPED_TRACE(type);
    OvQMapCoordItem *prototype = mgr.itemPrototype(QLatin1String(type));
    // A camera item is made for a camera's data only.
    OvQCoordDataSubject *given =
        qstrcmp(type, "camera") == 0 ? new OvQCameraData(0, QStringLiteral("front")) : nullptr;
    std::unique_ptr<OvQMapCoordItem> item(prototype->clone(given));
    ASSERT_NE(item, nullptr);
    std::unique_ptr<OvQCoordDataSubject> subject(item->subject());
    EXPECT_EQ(item->isSelectable(), prototype->isSelectable());
    // Only the path passes this cast; for robot and camera it gives null and the check is skipped.
    if (auto *line = qobject_cast<OvQMapPolyLine *>(item.get()))
    {
      EXPECT_TRUE(line->connectsToRobot());
    }
    // The item goes before its subject, against the order in which the locals would die.
    item.reset();
  }
}

TEST(RobotDefaultPrototypesTest, TheToolkitRegistersThemUnlessItIsACentralServer)
{
  TestRobotToolkit robot(871, QStringLiteral("Alpha"));
  OvQMapRobotPrototypeMgr *mgr = robot.getPrototypeMgr();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->registeredTypes(), QStringList({"robot", "camera", "path", "localization"}));
  // Asking again gives the same registry and does not register the defaults a second time.
  EXPECT_EQ(robot.getPrototypeMgr(), mgr);
  EXPECT_EQ(mgr->registeredTypes().size(), 4);

  TestRobotToolkit server(872, QStringLiteral("Central"));
  // Set before the registry is first asked for, so that the flag already holds at that moment. A
  // central server still gets a registry, but an empty one.
  server.setCentralServer(true);
  ASSERT_NE(server.getPrototypeMgr(), nullptr);
  EXPECT_TRUE(server.getPrototypeMgr()->registeredTypes().isEmpty());
}
