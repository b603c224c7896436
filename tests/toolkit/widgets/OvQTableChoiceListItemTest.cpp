/*
 * Tests table cells whose value is chosen from the objects or tasks of a robot's map, and a cell
 * that edits a file path in a box made by an installed factory. The fixture registers a robot with
 * the global environment and fills its map, and the items reach that map through the robot's id.
 * Names are either asked for directly or read again when an item fills a combo box, which is also
 * when a value is found to be obsolete or valid again. The environment and the factory outlive a
 * single test, so the robot is removed and the factory emptied at the end.
 */
#include "OvQComboBox.h"
#include "OvQFileEditBox.h"
#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPoseData.h"
#include "OvQTable.h"
#include "OvQTableMapListItem.h"
#include "OvQTableRobotFileItem.h"
#include "OvQTableTaskListItem.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

const int ROBOT_ID = 4711;

/// A robot whose map data the test fills.
class MapRobot : public TestRobotToolkit
{
public:
  MapRobot() : TestRobotToolkit(ROBOT_ID, QStringLiteral("mapper")) {}
  // Ignores its arguments and answers what the fixture has set, which is null before set-up and
  // after tear-down.
  OvQMapData *getMapData(QObject * = nullptr, const char * = nullptr) override { return map; }
  // Not owned; the fixture holds the map and clears this pointer before destroying it.
  OvQMapData *map = nullptr;
};

class ChoiceListTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    map = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("choices")));
    // The map is in place before the robot is registered, so whoever asks for it from then on does
    // not get null.
    robot.map = map.get();
    ASSERT_TRUE(OvQEnv::getIt()->addToolkit(&robot));
    OvQMapPrototypeMgr *prototypes = map->getPrototypeMgr();
    prototypes->registerParentType(QStringLiteral("Station"), QStringLiteral("Station"), QStringLiteral("Stations"));
    for (const char *type : {"Dock", "Charger", "Marker"}) {
      // Dock and Charger become children of Station, while Marker has no parent. The type modes
      // are told apart by this difference.
      QString parent = QString::fromLatin1(type) == QLatin1String("Marker") ? QString() : QStringLiteral("Station");
      prototypes->registerType(QString::fromLatin1(type), nullptr,
                               new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true), QString::fromLatin1(type),
                               parent, QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true);
    }
    // Added out of order, so that a sorted list of names cannot be mistaken for the order of
    // insertion.
    addObject("Dock", "dock b");
    addObject("Dock", "dock a");
    addObject("Charger", "charger");
    // An object of the parent type itself, which tells a search that includes the parent from one
    // that does not.
    addObject("Station", "station");
    addObject("Marker", "marker");
  }

  void TearDown() override
  {
    // The robot leaves the environment first, so nobody can reach the map through it while the map
    // is destroyed. Events still posted are then handled before the next test starts.
    OvQEnv::getIt()->removeToolkit(ROBOT_ID);
    robot.map = nullptr;
    map.reset();
    processPostedEvents();
  }

  void addObject(const char *type, const char *name)
  {
    auto *object = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    object->setName(QString::fromLatin1(name));
    object->setInitialized(true);
    // A failed assertion here leaves just this helper, not the test that called it.
    ASSERT_TRUE(map->addObject(QString::fromLatin1(type), object, false, true));
  }

  // The classes are one string with "|" between them; an empty string gives a task without
  // classes.
  void addTask(const char *name, const char *classes)
  {
    ASSERT_TRUE(map->taskList(OvQMapData::MASTER_TASK_LIST)
                  ->append(new OvQTaskData(QString::fromLatin1(name), QString(), QString::fromLatin1(classes)),
                           false));
  }

  std::unique_ptr<OvQMapData> map;
  MapRobot robot;
  OvQTable table{1, 1};
};

} // namespace

TEST_F(ChoiceListTest, MapListTypeModesChooseTheTypesSearched)
{
  struct Case
  {
    const char *type;
    int mode;
    QStringList names;
  };
  // Mode 0 searches the children of the type but not the type itself, so "station" is missing.
  // Mode 1 searches the type alone, and mode 2 adds its parent: Dock finds "station" but not its
  // sibling "charger", and Marker, without a parent, finds itself. The unknown mode 7 acts like
  // mode 1.
  const Case cases[] = {
    {"Station", 0, {"charger", "dock a", "dock b"}},
    {"Dock", 1, {"dock a", "dock b"}},
    {"Dock", 2, {"dock a", "dock b", "station"}},
    {"Marker", 2, {"marker"}},
    {"Dock", 7, {"dock a", "dock b"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.type)).arg(c.mode).toStdString());
    // The item lives on the stack and is not put into the table, which would otherwise take
    // ownership and delete it.
    OvQTableMapListItem item(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("dock a"), ROBOT_ID,
                             QString::fromLatin1(c.type), c.mode, false);
    EXPECT_EQ(item.getObjectNames(), c.names);
  }
}

TEST_F(ChoiceListTest, MapListEmptyEntryComesFirstAndChoicesAreFreshPerEditor)
{
  OvQTableMapListItem item(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("old dock"), ROBOT_ID,
                           QStringLiteral("Dock"), 1, true);
  EXPECT_EQ(item.getChoices(), (QStringList{QString(""), QStringLiteral("dock a"), QStringLiteral("dock b")}));
  EXPECT_TRUE(item.isObsolete());
  // The item was obsolete because its text named no object. Adding one changes the map alone; the
  // item notices when it fills the combo box, which then holds the empty entry and three docks.
  addObject("Dock", "old dock");
  OvQComboBox comboBox;
  item.fillComboBox(&comboBox);
  EXPECT_FALSE(item.isObsolete());
  EXPECT_EQ(comboBox.count(), 4);
  EXPECT_EQ(comboBox.itemText(0), QString(""));
}

TEST_F(ChoiceListTest, TaskListOffersTasksWhoseClassesAllPassTheFilter)
{
  addTask("say", "");
  addTask("dockOnly", "dock");
  addTask("dockAndCharge", "dock|charge");
  OvQTableTaskListItem filtered(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("gone"), ROBOT_ID,
                                OvQMapData::MASTER_TASK_LIST, {QStringLiteral("dock")}, false);
  EXPECT_FALSE(filtered.isObsolete()); // decided only when an editor opens
  // A task passes when each of its classes is in the filter, so "say" passes without classes,
  // while "dockAndCharge" fails because "charge" is not in the filter. The names come sorted.
  EXPECT_EQ(filtered.getTaskNames(), (QStringList{QStringLiteral("dockOnly"), QStringLiteral("say")}));
  OvQComboBox comboBox;
  filtered.fillComboBox(&comboBox);
  EXPECT_TRUE(filtered.isObsolete());
  // The obsolete text is added after the valid choices, so the editor can still show it.
  EXPECT_EQ(comboBox.itemText(comboBox.count() - 1), QStringLiteral("gone"));

  // An empty filter lets the tasks through whatever their classes are.
  OvQTableTaskListItem all(&table, OvQTableEditItem::WhenCurrent, QString(), ROBOT_ID,
                           OvQMapData::MASTER_TASK_LIST, {}, true);
  EXPECT_EQ(all.getTaskNames(), (QStringList{QString(""), QStringLiteral("dockAndCharge"),
                                             QStringLiteral("dockOnly"), QStringLiteral("say")}));
}

TEST(OvQTableChoiceListItemTest, WithoutRobotDataTheChoicesAreEmpty)
{
  OvQTable table(1, 1);
  OvQTableMapListItem mapItem(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("x"), 9999,
                              QStringLiteral("Dock"), 1, true);
  // No robot has the id 9999. Even the empty entry asked for is then left out, and with no choices
  // to compare against, "x" does not count as obsolete.
  EXPECT_TRUE(mapItem.getObjectNames().isEmpty());
  EXPECT_FALSE(mapItem.isObsolete());
  OvQTableTaskListItem taskItem(&table, OvQTableEditItem::WhenCurrent, QStringLiteral("x"), 9999, 0, {}, true);
  EXPECT_TRUE(taskItem.getTaskNames().isEmpty());
}

TEST(OvQTableRobotFileItemTest, EditsThroughTheInstalledFileBox)
{
  OvQTable table(1, 1);
  auto *item = new OvQTableRobotFileItem(&table, OvQTableEditItem::WhenCurrent, 3, QStringLiteral("/maps/a.map"),
                                         QStringLiteral("/maps/"), QStringLiteral("*.map"), QStringLiteral("*.map"));
  table.setItem(0, 0, item);
  EXPECT_EQ(item->text(), QStringLiteral("/maps/a.map"));
  EXPECT_EQ(item->createEditor(), nullptr); // no file services: plain text editing

  int madeForRobot = -1;
  int madeMode = -1;
  // The factory is static and shared by the items of this class, and this one refers to local
  // variables of the test. The last line therefore installs an empty factory again.
  OvQTableRobotFileItem::setRobotFileEditBoxFactory(
    [&](int robotId, const QString &path, const QString &defaultPath, const QString &filter, const QString &,
        int mode, const QString &caption, QWidget *parent, int width) {
      madeForRobot = robotId;
      madeMode = mode;
      return new OvQFileEditBox(path, defaultPath, filter, mode, caption, parent, nullptr, width);
    });
  QSignalSpy changed(&table, &OvQTable::valueChanged);
  auto *box = qobject_cast<OvQFileEditBox *>(item->createEditor());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(madeForRobot, 3);
  EXPECT_EQ(madeMode, 0);
  EXPECT_EQ(box->getFilePathName(), QStringLiteral("/maps/a.map"));
  box->setFilePathName(QStringLiteral("/maps/b.map"));
  EXPECT_GE(changed.count(), 1);
  // The open box's path is already the editor text before the cell has taken it over.
  EXPECT_EQ(item->getEditorText(), QStringLiteral("/maps/b.map"));
  EXPECT_TRUE(item->isModified());
  item->setContentFromEditor(box);
  EXPECT_EQ(item->text(), QStringLiteral("/maps/b.map"));
  delete box;
  // With the box gone the item answers from its own text and must not touch the deleted box.
  EXPECT_EQ(item->getEditorText(), QStringLiteral("/maps/b.map"));
  OvQTableRobotFileItem::setRobotFileEditBoxFactory(OvQTableRobotFileItem::EditBoxFactory());
}
