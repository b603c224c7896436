// The application's main-window preferences: a fresh user's values, what a
// save writes and a restart reads back (with the base's keys kept), the
// values that hold for one run only, the case-blind hidden and added items,
// copies, and saving when the application quits.
#include <gtest/gtest.h>

#include "CorvanMainWindowUserPrefs.h"
#include "OvQEnv.h"
#include "PrefsTestStore.h"

#include <QCoreApplication>
#include <QSettings>

#include <functional>
#include <memory>

namespace {

class CorvanMainWindowUserPrefsTest : public PrefsStoreTest
{
protected:
  /// Writes the entries under "/MainWindow" of the native store.
  void writeStored(const std::function<void(QSettings &)> &write)
  {
    std::unique_ptr<QSettings> settings = openNative();
    settings->beginGroup(QStringLiteral("/MainWindow"));
    write(*settings);
    settings->endGroup();
    settings->sync();
  }
};

TEST_F(CorvanMainWindowUserPrefsTest, AFreshUserRestoresTheCurrentRobotAndListsStatusAndIcons)
{
  CorvanMainWindowUserPrefs prefs(true);
  EXPECT_TRUE(prefs.isRestoreCurrentRobot());
  EXPECT_TRUE(prefs.getCurrentRobot().isEmpty());
  EXPECT_EQ((QStringList{"Status", "Icons"}), prefs.getRobotListFields());
  EXPECT_EQ(-1, prefs.getFontSize());
  EXPECT_EQ(-1, prefs.getStrutWidth());
  EXPECT_EQ(-1, prefs.getStrutHeight());
  EXPECT_FALSE(prefs.isSingleClickMode());
  EXPECT_TRUE(prefs.getRoutesLabel().isEmpty());
  EXPECT_TRUE(prefs.getHiddenItems().isEmpty());
  EXPECT_TRUE(prefs.getAddedItems().isEmpty());
  EXPECT_EQ(QString("/MainWindow"), prefs.getGroupName());
}

TEST_F(CorvanMainWindowUserPrefsTest, ASaveIsReadBackAfterARestartWithTheBaseKeysKept)
{
  {
    CorvanMainWindowUserPrefs prefs(true);
    prefs.setCurrentRobot(QStringLiteral("robot/7|east"));
    prefs.setRobotListFields({QStringLiteral("Battery|Volts"), QStringLiteral("Status")});
    prefs.setMaximized(true);
    prefs.setWidth(777);
    prefs.saveState();
  }
  {
    std::unique_ptr<QSettings> settings = openNative();
    settings->beginGroup(QStringLiteral("/MainWindow"));
    EXPECT_EQ(QString("robot/7|east"), settings->value(QStringLiteral("/currentRobot")).toString());
    EXPECT_EQ(QString("true"), settings->value(QStringLiteral("/isRestoreCurrentRobot")).toString());
    // One joined text, a "|" inside a name escaped.
    EXPECT_EQ(QString("Battery%7CVolts|Status"),
              settings->value(QStringLiteral("/RobotList/fields")).toString());
    EXPECT_EQ(QString("777"), settings->value(QStringLiteral("/Dimensions/width")).toString());
  }
  CorvanMainWindowUserPrefs restarted(true);
  EXPECT_EQ(QString("robot/7|east"), restarted.getCurrentRobot());
  EXPECT_EQ((QStringList{"Battery|Volts", "Status"}), restarted.getRobotListFields());
  EXPECT_TRUE(restarted.isRestoreCurrentRobot());
  EXPECT_TRUE(restarted.isMaximized());
  EXPECT_EQ(777, restarted.getWidth());
}

TEST_F(CorvanMainWindowUserPrefsTest, StoredValuesAreReadAndMissingOnesKeepTheDefaults)
{
  writeStored([](QSettings &settings) {
    settings.setValue(QStringLiteral("/isRestoreCurrentRobot"), false);
    settings.setValue(QStringLiteral("/currentRobot"), QStringLiteral("patrol2"));
    settings.setValue(QStringLiteral("/RobotList/fields"), QStringLiteral("Icons|Mode|Battery"));
  });
  CorvanMainWindowUserPrefs prefs(true);
  EXPECT_FALSE(prefs.isRestoreCurrentRobot());
  EXPECT_EQ(QString("patrol2"), prefs.getCurrentRobot());
  EXPECT_EQ((QStringList{"Icons", "Mode", "Battery"}), prefs.getRobotListFields());

  writeStored([](QSettings &settings) {
    settings.remove(QString());
    settings.setValue(QStringLiteral("/isRestoreCurrentRobot"), QStringLiteral("maybe"));
    settings.setValue(QStringLiteral("/RobotList/fields"), QString());
  });
  CorvanMainWindowUserPrefs second(true);
  EXPECT_TRUE(second.isRestoreCurrentRobot());
  EXPECT_TRUE(second.getCurrentRobot().isEmpty());
  // A stored empty list is a list without columns, not the default.
  EXPECT_TRUE(second.getRobotListFields().isEmpty());

  // Made without reading, the object keeps its defaults.
  CorvanMainWindowUserPrefs unread(false);
  EXPECT_EQ((QStringList{"Status", "Icons"}), unread.getRobotListFields());
}

TEST_F(CorvanMainWindowUserPrefsTest, RunOnlyValuesAreNeitherSavedNorRead)
{
  writeStored([](QSettings &settings) {
    settings.setValue(QStringLiteral("/fontSize"), 30);
    settings.setValue(QStringLiteral("/routesLabel"), QStringLiteral("Stored"));
  });
  {
    CorvanMainWindowUserPrefs prefs(true);
    EXPECT_EQ(-1, prefs.getFontSize());
    EXPECT_TRUE(prefs.getRoutesLabel().isEmpty());
    prefs.setFontSize(20);
    prefs.setStrutWidth(30);
    prefs.setStrutHeight(40);
    prefs.setSingleClickMode(true);
    prefs.setRoutesLabel(QStringLiteral("\"My Tours\""));
    prefs.setHiddenItems({QStringLiteral("Goals")});
    prefs.setAddedItems({QStringLiteral("StopAbove")});
    EXPECT_EQ(20, prefs.getFontSize());
    EXPECT_EQ(30, prefs.getStrutWidth());
    EXPECT_EQ(40, prefs.getStrutHeight());
    EXPECT_TRUE(prefs.isSingleClickMode());
    EXPECT_EQ(QString("\"My Tours\""), prefs.getRoutesLabel());
    prefs.saveState();
  }
  std::unique_ptr<QSettings> settings = openNative();
  settings->beginGroup(QStringLiteral("/MainWindow"));
  for (const QString &key : settings->allKeys())
  {
    SCOPED_TRACE(key.toStdString());
    const QString value = settings->value(key).toString();
    EXPECT_FALSE(value.contains("My Tours"));
    EXPECT_FALSE(value.contains("goals", Qt::CaseInsensitive));
    EXPECT_FALSE(value.contains("stopabove", Qt::CaseInsensitive));
  }
  CorvanMainWindowUserPrefs restarted(true);
  EXPECT_EQ(-1, restarted.getFontSize());
  EXPECT_EQ(-1, restarted.getStrutWidth());
  EXPECT_FALSE(restarted.isSingleClickMode());
  EXPECT_TRUE(restarted.getHiddenItems().isEmpty());
}

TEST_F(CorvanMainWindowUserPrefsTest, HiddenAndAddedItemsAreKeptLowerCasedAndAskedWithoutRegardToCase)
{
  CorvanMainWindowUserPrefs prefs(false);
  prefs.setHiddenItems({QStringLiteral("MAP"), QStringLiteral("StatusBar")});
  prefs.setAddedItems({QStringLiteral("VideoAbove")});
  EXPECT_EQ((QStringList{"map", "statusbar"}), prefs.getHiddenItems());
  EXPECT_TRUE(prefs.isHidden(QStringLiteral("Map")));
  EXPECT_TRUE(prefs.isHidden(QStringLiteral("statusBAR")));
  EXPECT_FALSE(prefs.isHidden(QStringLiteral("VideoAbove")));
  EXPECT_TRUE(prefs.isAdded(QStringLiteral("videoabove")));
  EXPECT_FALSE(prefs.isAdded(QStringLiteral("Map")));

  // A new list replaces the old one.
  prefs.setHiddenItems({QStringLiteral("Goals")});
  EXPECT_FALSE(prefs.isHidden(QStringLiteral("Map")));
  EXPECT_TRUE(prefs.isHidden(QStringLiteral("GOALS")));
  prefs.setAddedItems({});
  EXPECT_FALSE(prefs.isAdded(QStringLiteral("VideoAbove")));
}

TEST_F(CorvanMainWindowUserPrefsTest, CopiesCarryThisClassesValuesOnly)
{
  CorvanMainWindowUserPrefs prefs(false);
  prefs.setCurrentRobot(QStringLiteral("r1"));
  prefs.setRobotListFields({QStringLiteral("Mode")});
  prefs.setFontSize(14);
  prefs.setHiddenItems({QStringLiteral("Audio")});
  prefs.setWidth(640);

  std::unique_ptr<OvQUserPrefs> copy(prefs.clone());
  CorvanMainWindowUserPrefs *cloned = qobject_cast<CorvanMainWindowUserPrefs *>(copy.get());
  ASSERT_NE(nullptr, cloned);
  EXPECT_EQ(QString("r1"), cloned->getCurrentRobot());
  EXPECT_EQ(QStringList{"Mode"}, cloned->getRobotListFields());
  EXPECT_EQ(14, cloned->getFontSize());
  EXPECT_TRUE(cloned->isHidden(QStringLiteral("AUDIO")));
  // The window's dimensions belong to the base and are not copied.
  EXPECT_EQ(1000, cloned->getWidth());

  std::unique_ptr<OvQUserPrefs> fresh(prefs.createDefault());
  CorvanMainWindowUserPrefs *defaults = qobject_cast<CorvanMainWindowUserPrefs *>(fresh.get());
  ASSERT_NE(nullptr, defaults);
  EXPECT_EQ((QStringList{"Status", "Icons"}), defaults->getRobotListFields());
  EXPECT_EQ(-1, defaults->getFontSize());

  OvQMainWindowUserPrefs base(false);
  EXPECT_FALSE(prefs.setPrefs(&base));
  EXPECT_FALSE(prefs.setPrefs(nullptr));
  EXPECT_EQ(QString("r1"), prefs.getCurrentRobot());
}

TEST_F(CorvanMainWindowUserPrefsTest, OnlyAnObjectReadAtOnceIsSavedWhenTheApplicationQuits)
{
  QCoreApplication *app = QCoreApplication::instance();
  CorvanMainWindowUserPrefs live(true);
  CorvanMainWindowUserPrefs unread(false);
  EXPECT_TRUE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &live, &OvQUserPrefs::saveState));
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &unread, &OvQUserPrefs::saveState));
  std::unique_ptr<OvQUserPrefs> copy(live.clone());
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, copy.get(), &OvQUserPrefs::saveState));
}

} // namespace
