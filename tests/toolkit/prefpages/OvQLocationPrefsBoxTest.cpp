// The computer ID page: the explanation names the kind of server, the goal
// list holds the goals of every initialized robot's map once, and saving
// always marks the user as asked.
#include <gtest/gtest.h>

#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQLineEdit.h"
#include "OvQListBox.h"
#include "OvQLocationPrefsBox.h"
#include "OvQLocationUserPrefs.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "PrefsTestStore.h"
#include "ToolkitTestSupport.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

/// Robots registered in the environment, maps with goals, and the live
/// location preferences put back afterwards.
class LocationPageTest : public PrefsStoreTest
{
protected:
  // Each test starts from default location values, with the user's own values kept in a clone. The
  // live object stays the same one throughout, so pointers to it held elsewhere remain valid.
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myEnv = OvQEnv::getIt();
    myLive = myEnv->getLocationUserPrefs();
    ASSERT_NE(nullptr, myLive);
    mySaved.reset(myLive->clone());
    std::unique_ptr<OvQUserPrefs> defaults(myLive->createDefault());
    myLive->setPrefs(defaults.get());
    myWasDeleteOrphan = myEnv->isDeleteOrphanMapData();
    // addMap creates maps before a robot uses them, and TearDown takes the robots off their maps
    // before deleting these. Map data without a robot has to survive both moments.
    myEnv->setDeleteOrphanMapData(false);
  }

  // Robots go first, then the maps they used, and the preferences last. Each robot is taken off
  // its map before its toolkit is removed and deleted.
  void TearDown() override
  {
    for (TestRobotToolkit *toolkit : myToolkits)
    {
      myEnv->clearRobotMap(toolkit->robotId());
      // A toolkit is removed from the environment if it is the one registered under its ID, so a
      // robot whose registration failed cannot push out another one.
      if (myEnv->getToolkit(toolkit->robotId()) == toolkit)
        myEnv->removeToolkit(toolkit->robotId());
      delete toolkit;
    }
    // A QPointer turns null when its object is destroyed, so maps that went away during the test
    // are skipped here instead of being used after deletion.
    for (const QPointer<OvQMapData> &mapData : myMaps)
      if (!mapData.isNull())
        myEnv->deleteMapData(mapData->mapId());
    // Deletion may be deferred to the event loop, and processing events alone can leave such
    // deletions pending. Sending the DeferredDelete events by hand on every round lets the wait
    // end, and keeps one test's maps from reaching the next.
    for (const QPointer<OvQMapData> &mapData : myMaps)
      EXPECT_TRUE(processEventsUntil([&mapData] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mapData.isNull();
      }));
    myEnv->setDeleteOrphanMapData(myWasDeleteOrphan);
    myLive->setPrefs(mySaved.get());
    PrefsStoreTest::TearDown();
  }

  // The fixture keeps ownership of the returned toolkit and deletes it in TearDown. The central
  // server flag is set before registration and the initialized state after it, so the environment
  // already knows both the robot and its kind when it becomes initialized.
  TestRobotToolkit *addRobot(bool isInitialized, bool isCentral = false)
  {
    auto *toolkit = new TestRobotToolkit(myEnv->getNextRobotId(), QStringLiteral("robot"));
    myToolkits.push_back(toolkit);
    toolkit->setCentralServer(isCentral);
    EXPECT_TRUE(myEnv->addToolkit(toolkit));
    if (isInitialized)
      toolkit->setInit(true);
    return toolkit;
  }

  // The map ID is built from the running test's name and the stem, for example
  // "GoalListHoldsEachMapsGoalsOnceSortedAfterAnEmptyEntry-shared.map", so two tests using the
  // same stem still get different maps.
  OvQMapData *addMap(const char *stem, const QStringList &goals)
  {
    const OvQMapId id(QString::fromLatin1("%1-%2.map")
                          .arg(::testing::UnitTest::GetInstance()->current_test_info()->name())
                          .arg(QString::fromLatin1(stem)));
    OvQMapData *mapData = myEnv->createMapData(id, nullptr);
    myMaps.push_back(mapData);
    for (const QString &name : goals)
      EXPECT_TRUE(mapData->addObject(QStringLiteral("Goal"),
                                     new OvQGoalData(name, 0, 0, false, 0.0), false, true));
    return mapData;
  }

  // Reads the texts in display order and keeps the empty entry, so a comparison checks order,
  // duplicates and the leading blank at once.
  static QStringList listed(OvQLocationPrefsBox &page)
  {
    QStringList names;
    for (int i = 0; i < page.getGoalListBox()->count(); ++i)
      names << page.getGoalListBox()->item(i)->text();
    return names;
  }

  OvQEnv *myEnv = nullptr;
  OvQLocationUserPrefs *myLive = nullptr;
  std::unique_ptr<OvQUserPrefs> mySaved;
  bool myWasDeleteOrphan = false;
  std::vector<TestRobotToolkit *> myToolkits;
  // Weak pointers, as the environment can delete a map before TearDown gets to it.
  std::vector<QPointer<OvQMapData>> myMaps;
};

TEST_F(LocationPageTest, ShowsTheLiveValuesInAWorkingCopy)
{
  // Both values must be in the live object before the page exists, since the constructor fills the
  // fields from it.
  myLive->setComputerName(QStringLiteral("Front Desk"));
  myLive->setNearestGoalName(QStringLiteral("Lobby"));
  OvQLocationPrefsBox page(nullptr);
  EXPECT_EQ(QStringLiteral("Computer ID"), page.getTabLabel());
  EXPECT_EQ(myLive, page.getAppUserPrefs());
  OvQLocationUserPrefs *copy = page.getLocationUserPrefs();
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(myLive, copy);
  EXPECT_EQ(&page, copy->parent());
  EXPECT_EQ(QStringLiteral("Front Desk"), page.getComputerNameEdit()->text());
  EXPECT_EQ(QStringLiteral("Lobby"), page.getNearestGoalCombo()->currentText());
  EXPECT_TRUE(page.getNearestGoalCombo()->isEditable());
  EXPECT_TRUE(page.isEnabled());
  EXPECT_EQ(QStringLiteral("The robot server uses the following information to identify this "
                           "installation of Tolvane."),
            page.getExplanationLabel()->text());

  page.setUserPrefs(static_cast<OvQLocationUserPrefs *>(nullptr));
  EXPECT_FALSE(page.isEnabled());
}

TEST_F(LocationPageTest, TheExplanationNamesTheCentralServer)
{
  addRobot(false, true); // not initialized: does not count
  // One initialized ordinary robot is now present beside the uninitialized central one, so the
  // text still speaks of the robot server. The inner block destroys this page before the next
  // robot arrives.
  addRobot(true);
  {
    OvQLocationPrefsBox page(nullptr);
    EXPECT_TRUE(page.getExplanationLabel()->text().startsWith(QStringLiteral("The robot server")));
  }
  // One initialized central server is enough to change the wording, even with an ordinary robot
  // initialized beside it. The new page works out its text from the robots present when it is
  // built.
  addRobot(true, true);
  OvQLocationPrefsBox page(nullptr);
  EXPECT_EQ(QStringLiteral("The central server uses the following information to identify this "
                           "installation of Tolvane."),
            page.getExplanationLabel()->text());
}

TEST_F(LocationPageTest, GoalListHoldsEachMapsGoalsOnceSortedAfterAnEmptyEntry)
{
  // The goals are added out of alphabetical order, and two robots will use this map. The test thus
  // covers both sorting and listing a shared map once.
  OvQMapData *shared = addMap("shared", {QStringLiteral("Lobby"), QStringLiteral("Dock"),
                                         QStringLiteral("Kitchen")});
  OvQMapData *other = addMap("other", {QStringLiteral("Annex")});
  // This map is given just to the robot that is not initialized, so "Hidden" must not show up.
  OvQMapData *unused = addMap("unused", {QStringLiteral("Hidden")});
  TestRobotToolkit *first = addRobot(true);
  TestRobotToolkit *second = addRobot(true);
  TestRobotToolkit *third = addRobot(true);
  TestRobotToolkit *idle = addRobot(false);
  addRobot(true); // no map data
  myEnv->setRobotMap(first->robotId(), shared->mapId());
  myEnv->setRobotMap(second->robotId(), shared->mapId());
  myEnv->setRobotMap(third->robotId(), other->mapId());
  myEnv->setRobotMap(idle->robotId(), unused->mapId());

  OvQLocationPrefsBox page(nullptr);
  // One empty entry, one goal from the other map and three from the shared one make five, sorted
  // across both maps. Reading the shared map once for each of its robots would give eight.
  const QStringList expected = {QString(), QStringLiteral("Annex"), QStringLiteral("Dock"),
                                QStringLiteral("Kitchen"), QStringLiteral("Lobby")};
  EXPECT_EQ(expected, listed(page));

  // Shown again, the list follows goals added since; the field keeps its
  // text.
  page.getNearestGoalCombo()->setEditText(QStringLiteral("Typed"));
  ASSERT_TRUE(other->addObject(QStringLiteral("Goal"),
                               new OvQGoalData(QStringLiteral("Bay"), 0, 0, false, 0.0), false,
                               true));
  // Showing the page rebuilds the list, and "Bay" lands between "Annex" and "Dock" instead of at
  // the end. Refilling a combo box can easily replace its edit text, hence the check that "Typed"
  // is still there.
  page.show();
  EXPECT_EQ(QStringList({QString(), QStringLiteral("Annex"), QStringLiteral("Bay"),
                         QStringLiteral("Dock"), QStringLiteral("Kitchen"),
                         QStringLiteral("Lobby")}),
            listed(page));
  EXPECT_EQ(QStringLiteral("Typed"), page.getNearestGoalCombo()->currentText());
  page.hide();
}

TEST_F(LocationPageTest, SavingMarksTheUserAsAskedEvenWithEmptyNames)
{
  // SetUp put the defaults in place, so both names are empty and the save happens without a single
  // edit.
  OvQLocationPrefsBox page(nullptr);
  QSignalSpy spy(myLive, &OvQUserPrefs::prefsChanged);
  page.savePrefs();
  EXPECT_TRUE(myLive->isUserPrompted());
  // At least one signal is required, not exactly one, as a save may report more than one change.
  EXPECT_GE(spy.count(), 1);
  {
    // The settings object lives for this block alone and is gone before the next save writes to
    // the store.
    auto settings = openNative();
    EXPECT_EQ(QStringLiteral("true"),
              settings->value(QStringLiteral("Location/isUserPrompted")).toString());
    // A missing key also reads as an empty string, so this holds whether the empty name was
    // written or left out.
    EXPECT_TRUE(settings->value(QStringLiteral("Location/computerName")).toString().isEmpty());
  }

  page.getComputerNameEdit()->setText(QStringLiteral("Lab PC"));
  page.getNearestGoalCombo()->setEditText(QStringLiteral("Bench"));
  // Nothing reaches the live object before saving; cancelling takes it back.
  EXPECT_TRUE(myLive->getComputerName().isEmpty());
  page.savePrefs();
  EXPECT_EQ(QStringLiteral("Lab PC"), myLive->getComputerName());
  EXPECT_EQ(QStringLiteral("Bench"), myLive->getNearestGoalName());

  // The reset goes back to the last saved name, "Lab PC", and not to the empty default, because it
  // reads the live object that the save has just updated.
  page.getComputerNameEdit()->setText(QStringLiteral("Changed"));
  page.resetPrefs();
  EXPECT_EQ(QStringLiteral("Lab PC"), page.getComputerNameEdit()->text());
  EXPECT_EQ(QStringLiteral("Lab PC"), myLive->getComputerName());
}

} // namespace
