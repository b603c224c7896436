// The map legend: its list and columns, the map section of the view's map
// data with groups and "Others", the robot and central server sections,
// following the view, the map data, its registry and the current robot, and
// the assertion lines of the missing pieces.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQHasMapView.h"
#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMapLegendBox.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMapView.h"
#include "OvQRobotData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestMapWindow.h"
#include "ToolkitTestSupport.h"

#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using MapWindow = TestMapWindow;

/// A robot reached through a central server.
class SubRobotToolkit : public TestRobotToolkit
{
public:
  SubRobotToolkit(int robotId, const QString &name, int parentId)
    : TestRobotToolkit(robotId, name), myParentId(parentId)
  {
  }
  int parentRobotId() const override { return myParentId; }

private:
  int myParentId;
};

/// The texts of the item's children in list order, for one column.
QStringList childTexts(const QTreeWidgetItem *item, int column = 0)
{
  QStringList texts;
  for (int i = 0; item != nullptr && i < item->childCount(); ++i)
    texts << item->child(i)->text(column);
  return texts;
}

QStringList rootTexts(QTreeWidget *list)
{
  return childTexts(list->invisibleRootItem());
}

/// The root item whose text starts with the prefix, or null.
QTreeWidgetItem *section(QTreeWidget *list, const QString &prefix)
{
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0).startsWith(prefix))
      return list->topLevelItem(i);
  return nullptr;
}

QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
{
  for (int i = 0; parent != nullptr && i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text)
      return parent->child(i);
  return nullptr;
}

const QStringList MAP_DEFAULT_ENTRIES = {"Dock",      "Forbidden Area", "Forbidden Line", "Goal",
                                         "Home Area", "Home Point",     "Line"};

/// A map of the file "/maps/office.map" holding only the map defaults, its
/// view and a window that owns the view; robots registered for a test go
/// with it, and the current robot is 0 for the test.
class MapLegendBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myPreviousRobotId = OvQEnv::getIt()->getCurrentRobotId();
    OvQEnv::getIt()->setCurrentRobotId(0);
    myData = makeMapData(QStringLiteral("/maps/office.map"));
    myMap = std::make_unique<OvQMap>(myData.get());
    myView = std::make_unique<OvQMapView>(myMap.get());
    myWindow = std::make_unique<MapWindow>(myView.get());
  }

  void TearDown() override
  {
    for (std::unique_ptr<OvQRobotToolkit> &robot : myRobots)
    {
      OvQEnv::getIt()->removeToolkit(robot->robotId());
      robot.reset();
    }
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
  }

  static std::unique_ptr<OvQMapData> makeMapData(const QString &fileName)
  {
    auto data = std::make_unique<OvQMapData>(OvQMapId(fileName));
    data->setInitialized(true);
    return data;
  }

  /// A robot with robot data in the environment's registry.
  template <class Toolkit = TestRobotToolkit, class... Args>
  Toolkit *addRobot(int robotId, Args... args)
  {
    auto *toolkit = new Toolkit(robotId, args...);
    myRobots.emplace_back(toolkit);
    toolkit->stockRobotData(new OvQRobotData(robotId, nullptr));
    EXPECT_TRUE(OvQEnv::getIt()->addToolkit(toolkit));
    return toolkit;
  }

  std::unique_ptr<OvQMapLegendBox> makeBox(bool isFollowing = false)
  {
    return std::make_unique<OvQMapLegendBox>(myWindow.get(), nullptr, "legend",
                                             Qt::WindowFlags(), isFollowing);
  }

  int myPreviousRobotId = 0;
  std::unique_ptr<OvQMapData> myData;
  std::unique_ptr<OvQMap> myMap;
  std::unique_ptr<OvQMapView> myView;
  std::unique_ptr<MapWindow> myWindow;
  std::vector<std::unique_ptr<OvQRobotToolkit>> myRobots;
};

} // namespace

TEST_F(MapLegendBoxTest, MapDefaultsAreListedWithTheirPixmapsAndNoOthers)
{
  QtMessageCapture qt;
  auto box = makeBox();
  QTreeWidget *list = box->findChild<QTreeWidget *>(QStringLiteral("iconList"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, box->listView());
  EXPECT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Type"));
  EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Description"));
  EXPECT_EQ(box->robotId(), 0);

  // Robot 0 has no section and nothing is reported.
  EXPECT_EQ(rootTexts(list), QStringList({"Map office.map"}));
  EXPECT_TRUE(qt.messages(QtWarningMsg).isEmpty()) << qPrintable(qt.messages().join('\n'));

  QTreeWidgetItem *mapItem = list->topLevelItem(0);
  EXPECT_TRUE(mapItem->isExpanded());
  EXPECT_EQ(childTexts(mapItem), MAP_DEFAULT_ENTRIES);
  for (int i = 0; i < mapItem->childCount(); ++i)
  {
    QTreeWidgetItem *entry = mapItem->child(i);
    SCOPED_TRACE(entry->text(0).toStdString());
    EXPECT_FALSE(entry->icon(0).isNull());
    EXPECT_EQ(entry->childCount(), 0);
    EXPECT_EQ(entry->text(1), entry->text(0) == QLatin1String("Line") ? QStringLiteral("Line")
                                                                       : QString());
  }
  EXPECT_EQ(list->currentItem(), mapItem);
  // The type column was widened to its contents.
  EXPECT_GT(list->columnWidth(0),
            list->fontMetrics().horizontalAdvance(QStringLiteral("Forbidden Area")));
}

TEST_F(MapLegendBoxTest, DeclaredKindsGroupUnderTheirParentAndTheRestUnderOthers)
{
  auto box = makeBox();
  OvQMapPrototypeMgr *registry = myData->getPrototypeMgr();
  registry->registerType(QStringLiteral("VipGoal"), new OvQMapPolyLine(nullptr, nullptr, nullptr, 10),
                         new OvQLineData(), QStringLiteral("VIP Goal"), QStringLiteral("Goal"),
                         QStringLiteral("Goals of important guests"),
                         OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  // A type never shown, and the only kind of the registered "Dock", never
  // shown either.
  registry->registerType(QStringLiteral("Hidden"), nullptr, new OvQLineData(), QString(),
                         QString(), QString(), OvQMapPrototypeMgr::ALWAYS_OFF, false, true);
  registry->registerType(QStringLiteral("SecretDock"), nullptr, new OvQLineData(), QString(),
                         QStringLiteral("Dock"), QString(), OvQMapPrototypeMgr::ALWAYS_OFF,
                         false, true);
  // The registry announces the kinds with a parent on the GUI thread.
  processPostedEvents();

  QTreeWidget *list = box->listView();
  QTreeWidgetItem *mapItem = section(list, QStringLiteral("Map "));
  ASSERT_NE(mapItem, nullptr);
  EXPECT_EQ(childTexts(mapItem), QStringList({"Docks", "Goals", "Others"}));

  QTreeWidgetItem *others = child(mapItem, QStringLiteral("Others"));
  ASSERT_NE(others, nullptr);
  EXPECT_TRUE(others->isExpanded());
  QStringList parentless = MAP_DEFAULT_ENTRIES;
  parentless.removeAll(QStringLiteral("Goal"));
  parentless.removeAll(QStringLiteral("Dock"));
  EXPECT_EQ(childTexts(others), parentless);

  QTreeWidgetItem *goals = child(mapItem, QStringLiteral("Goals"));
  ASSERT_NE(goals, nullptr);
  EXPECT_TRUE(goals->isExpanded());
  EXPECT_EQ(childTexts(goals), QStringList({"VIP Goal"}));
  EXPECT_EQ(childTexts(goals, 1), QStringList({"Goals of important guests"}));
  EXPECT_FALSE(goals->child(0)->icon(0).isNull());

  // A group whose kinds are all never shown is listed without entries.
  QTreeWidgetItem *docks = child(mapItem, QStringLiteral("Docks"));
  ASSERT_NE(docks, nullptr);
  EXPECT_EQ(docks->childCount(), 0);
}

TEST_F(MapLegendBoxTest, RobotAndCentralServerSectionsFollowTheRobotId)
{
  TestRobotToolkit *server = addRobot(881, QStringLiteral("Central"));
  server->setCentralServer(true);
  server->getPrototypeMgr()->registerType(
      QStringLiteral("fleetPaths"), new OvQMapPolyLine(nullptr, nullptr, nullptr, 35),
      new OvQLineData(), QStringLiteral("Fleet Paths"), QString(), QString(),
      OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  addRobot(882, QStringLiteral("Alpha"));
  addRobot<SubRobotToolkit>(883, QStringLiteral("Bravo"), 881);

  QtMessageCapture qt;
  auto box = makeBox();
  QTreeWidget *list = box->listView();

  box->setRobotId(882);
  EXPECT_EQ(box->robotId(), 882);
  EXPECT_EQ(rootTexts(list), QStringList({"Map office.map", "Robot Alpha"}));
  QTreeWidgetItem *robotItem = section(list, QStringLiteral("Robot "));
  ASSERT_NE(robotItem, nullptr);
  EXPECT_TRUE(robotItem->isExpanded());
  EXPECT_EQ(childTexts(robotItem), QStringList({"Camera", "Localization", "Path", "Robot"}));
  for (int i = 0; i < robotItem->childCount(); ++i)
    EXPECT_FALSE(robotItem->child(i)->icon(0).isNull()) << i;

  box->setRobotId(883);
  EXPECT_EQ(rootTexts(list), QStringList({"Map office.map", "Robot Bravo", "Server Central"}));
  EXPECT_EQ(childTexts(section(list, QStringLiteral("Server "))), QStringList({"Fleet Paths"}));

  box->setRobotId(0);
  EXPECT_EQ(rootTexts(list), QStringList({"Map office.map"}));
  EXPECT_TRUE(qt.messages(QtWarningMsg).isEmpty()) << qPrintable(qt.messages().join('\n'));
}

TEST_F(MapLegendBoxTest, MissingToolkitsAreReportedAndLeaveTheirSectionEmpty)
{
  addRobot<SubRobotToolkit>(884, QStringLiteral("Orphan"), 885);
  auto box = makeBox();
  QtMessageCapture qt;
  box->setRobotId(886);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
  EXPECT_EQ(rootTexts(box->listView()), QStringList({"Map office.map"}));

  box->setRobotId(884);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"parentToolkit != NULL\"")));
  EXPECT_EQ(rootTexts(box->listView()), QStringList({"Map office.map", "Robot Orphan"}));
}

TEST_F(MapLegendBoxTest, FollowsTheCurrentRobotWhenAskedTo)
{
  addRobot(887, QStringLiteral("Charlie"));
  auto following = makeBox(true);
  auto fixed = makeBox(false);
  OvQEnv::getIt()->setCurrentRobotId(887);
  processPostedEvents();
  EXPECT_EQ(following->robotId(), 887);
  EXPECT_NE(section(following->listView(), QStringLiteral("Robot Charlie")), nullptr);
  EXPECT_EQ(fixed->robotId(), 0);
  EXPECT_EQ(section(fixed->listView(), QStringLiteral("Robot ")), nullptr);

  // A box made while the robot is current starts with it.
  auto late = makeBox(false);
  EXPECT_EQ(late->robotId(), 887);
  EXPECT_NE(section(late->listView(), QStringLiteral("Robot Charlie")), nullptr);
}

// The current robot lost: the map pane's view is given robot 0, whose map
// has no map data, and the current robot becomes 0. The legend is left with
// nothing to explain, which is no fault.
TEST_F(MapLegendBoxTest, AViewLeftWithoutMapDataEmptiesTheMapSectionQuietly)
{
  addRobot(889, QStringLiteral("Echo"));
  OvQEnv::getIt()->setCurrentRobotId(889);
  auto box = makeBox(true);
  QTreeWidget *list = box->listView();
  ASSERT_EQ(rootTexts(list), QStringList({"Map office.map", "Robot Echo"}));

  QtMessageCapture qt;
  myMap->setMapData(nullptr);
  OvQEnv::getIt()->setCurrentRobotId(0);
  processPostedEvents();
  EXPECT_TRUE(rootTexts(list).isEmpty()) << rootTexts(list).join('|').toStdString();
  EXPECT_FALSE(qt.contains(QStringLiteral("ASSERT"))) << qt.messages().join('\n').toStdString();

  // The robot back on the view: its map shows again.
  myMap->setMapData(myData.get());
  processPostedEvents();
  EXPECT_EQ(rootTexts(list), QStringList({"Map office.map"}));
}

TEST_F(MapLegendBoxTest, FollowsTheActiveWindowsViewAndItsMapData)
{
  addRobot(888, QStringLiteral("Delta"));
  OvQEnv::getIt()->setCurrentRobotId(888);
  auto box = makeBox();
  QTreeWidget *list = box->listView();
  ASSERT_EQ(rootTexts(list), QStringList({"Map office.map", "Robot Delta"}));

  // A window without a map view empties the map section only: nothing is
  // amiss.
  QWidget plain;
  {
    QtMessageCapture qt;
    box->handleWindowActivated(&plain);
    EXPECT_FALSE(qt.contains(QStringLiteral("ASSERT"))) << qt.messages().join('\n').toStdString();
  }
  EXPECT_EQ(rootTexts(list), QStringList({"Robot Delta"}));

  // Another map's window, whose map data is not initialized yet.
  std::unique_ptr<OvQMapData> warehouse =
      std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("/maps/warehouse.map")));
  OvQMap otherMap(warehouse.get());
  OvQMapView otherView(&otherMap);
  MapWindow otherWindow(&otherView);
  box->handleWindowActivated(&otherWindow);
  EXPECT_EQ(rootTexts(list), QStringList({"Robot Delta"}));
  warehouse->setInitialized(true);
  processPostedEvents();
  EXPECT_EQ(rootTexts(list), QStringList({"Map warehouse.map", "Robot Delta"}));

  // The view's map gets other map data.
  std::unique_ptr<OvQMapData> lab = makeMapData(QStringLiteral("/maps/lab.map"));
  otherMap.setMapData(lab.get());
  processPostedEvents();
  EXPECT_EQ(rootTexts(list), QStringList({"Map lab.map", "Robot Delta"}));

  // The former map data's registry no longer reaches the box; the current
  // one's does, and the robot section stays.
  warehouse->getPrototypeMgr()->registerType(
      QStringLiteral("OldKind"), nullptr, new OvQLineData(), QString(), QStringLiteral("Goal"),
      QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  processPostedEvents();
  EXPECT_EQ(section(list, QStringLiteral("Map lab.map"))->childCount(), MAP_DEFAULT_ENTRIES.size());
  lab->getPrototypeMgr()->registerType(QStringLiteral("NewKind"),
                                       new OvQMapPolyLine(nullptr, nullptr, nullptr, 10),
                                       new OvQLineData(),
                                       QStringLiteral("New Kind"), QStringLiteral("Goal"),
                                       QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true);
  processPostedEvents();
  EXPECT_EQ(rootTexts(list), QStringList({"Map lab.map", "Robot Delta"}));
  EXPECT_EQ(childTexts(child(section(list, QStringLiteral("Map lab.map")), QStringLiteral("Goals"))),
            QStringList({"New Kind"}));

  // The same view again changes nothing; the view going leaves no map.
  box->handleWindowActivated(&otherWindow);
  EXPECT_EQ(rootTexts(list), QStringList({"Map lab.map", "Robot Delta"}));
  box->setMapView(nullptr);
  EXPECT_EQ(rootTexts(list), QStringList({"Robot Delta"}));
}
