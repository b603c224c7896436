// The application's main-window preferences: a fresh user's values, what a
// save writes and a restart reads back (with the base's keys kept), how
// stored lists are read, the pane table and its bad ids, which setters
// announce what, the values that hold for one run only, the case-blind
// hidden and added items, copies, and that saving is left to the owner.
#include <gtest/gtest.h>

#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "OvQEnv.h"
#include "PrefsTestStore.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

// Fixture whose helpers go to the store through their own QSettings, past the preferences object.
// A test can so plant entries before an object reads them, and check the raw text that a save left
// behind.
class CorvanMainWindowUserPrefsTest : public PrefsStoreTest
{
protected:
  /// Writes the entries under "/MainWindow" of the native store.
  void writeStored(const std::function<void(QSettings &)> &write)
  {
    std::unique_ptr<QSettings> settings = openNative();
    // Keys given by the callback are relative to this group, so "/AV/avSizes" lands under
    // "/MainWindow". The open group also limits remove(QString()) to the main-window entries.
    settings->beginGroup(QStringLiteral("/MainWindow"));
    write(*settings);
    settings->endGroup();
    // The entries are written out here, before the helper returns, because callers read them next
    // through a preferences object with settings of its own.
    settings->sync();
  }

  /// The stored text of a key under "/MainWindow" of the native store.
  QString stored(const QString &key) const
  {
    std::unique_ptr<QSettings> settings = openNative();
    // The key is appended as it stands and must bring its own leading slash: "/AV/avSizes" becomes
    // "/MainWindow/AV/avSizes". A missing key gives an empty string, so this helper cannot tell it
    // from a stored empty text.
    return settings->value(QStringLiteral("/MainWindow") + key).toString();
  }
};

// The message expected when a pane id is out of range. It repeats the text of the checked
// condition, so rewording that condition in the preferences class means changing this string too,
// even if its meaning stays the same.
const char PANE_ASSERT[] = "ASSERT: \"(pane >= 0) && (pane < CorvanMainWindow::PANE_COUNT)\"";

TEST_F(CorvanMainWindowUserPrefsTest, AFreshUserRestoresTheCurrentRobotAndListsStatusAndIcons)
{
  // Passing true reads the store during construction. The test has written nothing before, so what
  // follows are the defaults that survive such a read.
  CorvanMainWindowUserPrefs prefs(true);
  EXPECT_TRUE(prefs.isRestoreCurrentRobot());
  EXPECT_TRUE(prefs.currentRobot().isEmpty());
  EXPECT_EQ((QStringList{"Status", "Icons"}), prefs.robotListFields());
  EXPECT_EQ(-1, prefs.fontSize());
  EXPECT_EQ(-1, prefs.strutWidth());
  EXPECT_EQ(-1, prefs.strutHeight());
  EXPECT_FALSE(prefs.isSingleClickMode());
  EXPECT_TRUE(prefs.routesLabel().isEmpty());
  EXPECT_TRUE(prefs.hiddenItems().isEmpty());
  EXPECT_TRUE(prefs.addedItems().isEmpty());
  EXPECT_EQ(QString("/MainWindow"), prefs.getGroupName());

  // Looping to PANE_COUNT holds a pane added later to the same defaults: visible, width 0 and no
  // current tab.
  for (int pane = 0; pane < CorvanMainWindow::PANE_COUNT; ++pane)
  {
    SCOPED_TRACE(pane);
    EXPECT_TRUE(prefs.isPaneVisible(pane));
    EXPECT_EQ(0, prefs.paneWidth(pane));
    // isNull() is stricter than isEmpty(): a default of "" would fail here, while the isEmpty()
    // checks above accept both.
    EXPECT_TRUE(prefs.paneCurrentTab(pane).isNull());
  }
  EXPECT_EQ(5, prefs.paneLayout());
  EXPECT_TRUE(prefs.isContinuousPatrol());
  EXPECT_TRUE(prefs.isSmartDelivery());
  EXPECT_FALSE(prefs.isDetailsVisible());
  EXPECT_FALSE(prefs.isCustomVisible());
  EXPECT_EQ(1, prefs.customColCount());
  EXPECT_FALSE(prefs.isReverseCameraOrder());
  EXPECT_EQ(0, prefs.videoCount());
  EXPECT_EQ(0, prefs.audioCount());
  EXPECT_TRUE(prefs.audioVideoSplitterSizes().isEmpty());
  EXPECT_TRUE(prefs.mapSplitterSizes().isEmpty());
  EXPECT_TRUE(prefs.location().isNull());
  EXPECT_TRUE(prefs.resSched().isNull());
}

TEST_F(CorvanMainWindowUserPrefsTest, ASaveIsReadBackAfterARestartWithTheBaseKeysKept)
{
  {
    // The inner scope ends this object before the restarted one is made, so the values can reach
    // the second object only through the store.
    CorvanMainWindowUserPrefs prefs(true);
    // The slash and the bar are there on purpose. A single text is stored unchanged, unlike the
    // names in a list, where a bar has to be escaped.
    prefs.setCurrentRobot(QStringLiteral("robot/7|east"));
    prefs.setRobotListFields({QStringLiteral("Battery|Volts"), QStringLiteral("Status")});
    // Maximized and width are kept by the base class. Setting them shows that saving this class's
    // keys still saves the base's as well.
    prefs.setMaximized(true);
    prefs.setWidth(777);
    prefs.saveState();
  }
  {
    std::unique_ptr<QSettings> settings = openNative();
    settings->beginGroup(QStringLiteral("/MainWindow"));
    EXPECT_EQ(QString("robot/7|east"), settings->value(QStringLiteral("/currentRobot")).toString());
    // The test never sets this flag, so a save also writes values that are still at their default.
    EXPECT_EQ(QString("true"), settings->value(QStringLiteral("/isRestoreCurrentRobot")).toString());
    // One joined text, a "|" inside a name escaped.
    EXPECT_EQ(QString("Battery%7CVolts|Status"),
              settings->value(QStringLiteral("/RobotList/fields")).toString());
    EXPECT_EQ(QString("777"), settings->value(QStringLiteral("/Dimensions/width")).toString());
  }
  CorvanMainWindowUserPrefs restarted(true);
  EXPECT_EQ(QString("robot/7|east"), restarted.currentRobot());
  // The text must be split before "%7C" is turned back into a bar. Decoded first,
  // "Battery%7CVolts|Status" would give three fields, Battery, Volts and Status, instead of two.
  EXPECT_EQ((QStringList{"Battery|Volts", "Status"}), restarted.robotListFields());
  EXPECT_TRUE(restarted.isRestoreCurrentRobot());
  EXPECT_TRUE(restarted.isMaximized());
  EXPECT_EQ(777, restarted.getWidth());
}

TEST_F(CorvanMainWindowUserPrefsTest, StoredValuesAreReadAndMissingOnesKeepTheDefaults)
{
  // The entries have to be in place before the object is made, since its constructor does the
  // reading.
  writeStored([](QSettings &settings) {
    settings.setValue(QStringLiteral("/isRestoreCurrentRobot"), false);
    settings.setValue(QStringLiteral("/currentRobot"), QStringLiteral("patrol2"));
    settings.setValue(QStringLiteral("/RobotList/fields"), QStringLiteral("Icons|Mode|Battery"));
  });
  CorvanMainWindowUserPrefs prefs(true);
  EXPECT_FALSE(prefs.isRestoreCurrentRobot());
  EXPECT_EQ(QString("patrol2"), prefs.currentRobot());
  EXPECT_EQ((QStringList{"Icons", "Mode", "Battery"}), prefs.robotListFields());

  writeStored([](QSettings &settings) {
    // An empty key removes everything in the open group. Without this, "patrol2" from the first
    // half would still be stored and the check for an empty current robot would fail.
    settings.remove(QString());
    // Text that is neither true nor false leaves the flag on, which is also its default.
    settings.setValue(QStringLiteral("/isRestoreCurrentRobot"), QStringLiteral("maybe"));
    // This key exists with an empty text, while currentRobot now has no key at all. The two cases
    // are read differently for the field list.
    settings.setValue(QStringLiteral("/RobotList/fields"), QString());
  });
  CorvanMainWindowUserPrefs second(true);
  EXPECT_TRUE(second.isRestoreCurrentRobot());
  EXPECT_TRUE(second.currentRobot().isEmpty());
  // A stored empty list is a list without columns, not the default.
  EXPECT_TRUE(second.robotListFields().isEmpty());

  // Made without reading, the object keeps its defaults.
  CorvanMainWindowUserPrefs unread(false);
  // The store still holds the empty list at this point, so getting the two default columns proves
  // that nothing was read.
  EXPECT_EQ((QStringList{"Status", "Icons"}), unread.robotListFields());
}

TEST_F(CorvanMainWindowUserPrefsTest, RunOnlyValuesAreNeitherSavedNorRead)
{
  writeStored([](QSettings &settings) {
    // Plants values under the names a reader would be likely to look for. If they were ever read,
    // the font size would come out as 30 and the label as "Stored".
    settings.setValue(QStringLiteral("/fontSize"), 30);
    settings.setValue(QStringLiteral("/routesLabel"), QStringLiteral("Stored"));
  });
  {
    CorvanMainWindowUserPrefs prefs(true);
    EXPECT_EQ(-1, prefs.fontSize());
    EXPECT_TRUE(prefs.routesLabel().isEmpty());
    prefs.setFontSize(20);
    prefs.setStrutWidth(30);
    prefs.setStrutHeight(40);
    prefs.setSingleClickMode(true);
    prefs.setRoutesLabel(QStringLiteral("\"My Tours\""));
    prefs.setHiddenItems({QStringLiteral("Goals")});
    prefs.setAddedItems({QStringLiteral("StopAbove")});
    EXPECT_EQ(20, prefs.fontSize());
    EXPECT_EQ(30, prefs.strutWidth());
    EXPECT_EQ(40, prefs.strutHeight());
    EXPECT_TRUE(prefs.isSingleClickMode());
    EXPECT_EQ(QString("\"My Tours\""), prefs.routesLabel());
    // The save runs while the run-only values are set, so one that leaked into the store would be
    // found by the search below.
    prefs.saveState();
  }
  std::unique_ptr<QSettings> settings = openNative();
  settings->beginGroup(QStringLiteral("/MainWindow"));
  // allKeys() also lists the keys of nested groups, relative to the open one. Searching the
  // values, not the key names, catches a leak whatever key it was written under.
  for (const QString &key : settings->allKeys())
  {
    SCOPED_TRACE(key.toStdString());
    const QString value = settings->value(key).toString();
    EXPECT_FALSE(value.contains("My Tours"));
    // The items are held in lower case, so "Goals" would be stored as "goals". Ignoring case finds
    // either spelling.
    EXPECT_FALSE(value.contains("goals", Qt::CaseInsensitive));
    EXPECT_FALSE(value.contains("stopabove", Qt::CaseInsensitive));
  }
  CorvanMainWindowUserPrefs restarted(true);
  EXPECT_EQ(-1, restarted.fontSize());
  EXPECT_EQ(-1, restarted.strutWidth());
  EXPECT_FALSE(restarted.isSingleClickMode());
  EXPECT_TRUE(restarted.hiddenItems().isEmpty());
}

TEST_F(CorvanMainWindowUserPrefsTest, HiddenAndAddedItemsAreKeptLowerCasedAndAskedWithoutRegardToCase)
{
  CorvanMainWindowUserPrefs prefs(false);
  prefs.setHiddenItems({QStringLiteral("MAP"), QStringLiteral("StatusBar")});
  prefs.setAddedItems({QStringLiteral("VideoAbove")});
  // The getter returns the lower-cased names, not the spelling that was set: "MAP" comes back as
  // "map". Code that compares these entries itself must lower its own text first; isHidden() and
  // isAdded() do without that.
  EXPECT_EQ((QStringList{"map", "statusbar"}), prefs.hiddenItems());
  EXPECT_TRUE(prefs.isHidden(QStringLiteral("Map")));
  EXPECT_TRUE(prefs.isHidden(QStringLiteral("statusBAR")));
  // Hidden and added items are two separate lists, so a name in one does not answer for the other.
  EXPECT_FALSE(prefs.isHidden(QStringLiteral("VideoAbove")));
  EXPECT_TRUE(prefs.isAdded(QStringLiteral("videoabove")));
  EXPECT_FALSE(prefs.isAdded(QStringLiteral("Map")));

  // A new list replaces the old one.
  prefs.setHiddenItems({QStringLiteral("Goals")});
  EXPECT_FALSE(prefs.isHidden(QStringLiteral("Map")));
  EXPECT_TRUE(prefs.isHidden(QStringLiteral("GOALS")));
  // An empty list is the way to clear the items; nothing is left over from the list before.
  prefs.setAddedItems({});
  EXPECT_FALSE(prefs.isAdded(QStringLiteral("VideoAbove")));
}

TEST_F(CorvanMainWindowUserPrefsTest, CopiesCarryThisClassesValuesOnly)
{
  CorvanMainWindowUserPrefs prefs(false);
  // The values set here differ from the defaults, so a member forgotten in the copying shows up
  // below as a default, for example pane layout 5 instead of 2.
  prefs.setCurrentRobot(QStringLiteral("r1"));
  prefs.setRobotListFields({QStringLiteral("Mode")});
  prefs.setFontSize(14);
  prefs.setHiddenItems({QStringLiteral("Audio")});
  prefs.setWidth(640);
  prefs.setLocation(QStringLiteral("Front Desk"));
  prefs.setPaneWidth(3, 410);
  prefs.setPaneVisible(4, false);
  prefs.setPaneCurrentTab(1, QStringLiteral("Goals"));
  prefs.setPaneLayout(2);
  prefs.setCustomColCount(4);
  // The video count has to come first: it gives the controls list two entries. Before that the
  // list is empty, and hiding index 1 would be ignored.
  prefs.setVideoCount(2);
  prefs.setControlsVisible(1, false);
  prefs.setAudioVideoSplitterSizes({300, 200});
  prefs.setMapSplitterSizes({50, 450});
  prefs.setResSched(QStringLiteral("skip"));
  prefs.setSmartDelivery(false);
  prefs.setSingleClickMode(true);

  // clone() hands over a new object that the caller must delete, here through the smart pointer.
  // It is typed as the common base, hence the cast.
  std::unique_ptr<OvQUserPrefs> copy(prefs.clone());
  CorvanMainWindowUserPrefs *cloned = qobject_cast<CorvanMainWindowUserPrefs *>(copy.get());
  // Stops the test if the clone is of another class, since the cast then gives null and the checks
  // below would dereference it.
  ASSERT_NE(nullptr, cloned);
  EXPECT_EQ(QString("r1"), cloned->currentRobot());
  EXPECT_EQ(QStringList{"Mode"}, cloned->robotListFields());
  EXPECT_EQ(14, cloned->fontSize());
  EXPECT_TRUE(cloned->isHidden(QStringLiteral("AUDIO")));
  EXPECT_EQ(QString("Front Desk"), cloned->location());
  EXPECT_EQ(410, cloned->paneWidth(3));
  EXPECT_FALSE(cloned->isPaneVisible(4));
  EXPECT_EQ(QString("Goals"), cloned->paneCurrentTab(1));
  EXPECT_EQ(2, cloned->paneLayout());
  EXPECT_EQ(4, cloned->customColCount());
  EXPECT_EQ(2, cloned->videoCount());
  EXPECT_FALSE(cloned->isControlsVisible(1));
  EXPECT_EQ((QList<int>{300, 200}), cloned->audioVideoSplitterSizes());
  EXPECT_EQ((QList<int>{50, 450}), cloned->mapSplitterSizes());
  EXPECT_EQ(QString("skip"), cloned->resSched());
  EXPECT_FALSE(cloned->isSmartDelivery());
  EXPECT_TRUE(cloned->isSingleClickMode());
  // The copy's pane table is its own.
  cloned->setPaneWidth(3, 20);
  // The clone's width was just set to 20. If both objects shared one table, that value would show
  // here in place of 410.
  EXPECT_EQ(410, prefs.paneWidth(3));
  // The window's dimensions belong to the base and are not copied.
  EXPECT_EQ(1000, cloned->getWidth());

  // Unlike clone(), createDefault() takes nothing from the object it is called on: pane 3 is 410
  // wide in prefs but 0 in the result.
  std::unique_ptr<OvQUserPrefs> fresh(prefs.createDefault());
  CorvanMainWindowUserPrefs *defaults = qobject_cast<CorvanMainWindowUserPrefs *>(fresh.get());
  ASSERT_NE(nullptr, defaults);
  EXPECT_EQ((QStringList{"Status", "Icons"}), defaults->robotListFields());
  EXPECT_EQ(-1, defaults->fontSize());
  EXPECT_EQ(0, defaults->paneWidth(3));
  EXPECT_EQ(5, defaults->paneLayout());

  // Copying announces nothing.
  CorvanMainWindowUserPrefs target(false);
  QSignalSpy changes(&target, &OvQUserPrefs::prefsChanged);
  QSignalSpy visibility(&target, &CorvanMainWindowUserPrefs::paneVisibleChanged);
  QSignalSpy layout(&target, &CorvanMainWindowUserPrefs::paneLayoutChanged);
  EXPECT_TRUE(target.setPrefs(&prefs));
  // Counts cannot be negative, so a sum of 0 means that each of the three signals stayed silent.
  EXPECT_EQ(0, changes.count() + visibility.count() + layout.count());
  // The layout did go from 5 to 2, so the silence above is not the result of a copy that did
  // nothing.
  EXPECT_EQ(2, target.paneLayout());

  OvQMainWindowUserPrefs base(false);
  // An object of the base class lacks this class's values and is refused, as is null. Both calls
  // return false and leave the held values as they were.
  EXPECT_FALSE(prefs.setPrefs(&base));
  EXPECT_FALSE(prefs.setPrefs(nullptr));
  EXPECT_EQ(QString("r1"), prefs.currentRobot());
}

TEST_F(CorvanMainWindowUserPrefsTest, SavingIsLeftToTheOwnerEvenForAnObjectReadAtOnce)
{
  // The checks need an existing application object. With a null sender disconnect() returns false
  // as well, and the test would pass without proving anything.
  QCoreApplication *app = QCoreApplication::instance();
  CorvanMainWindowUserPrefs live(true);
  CorvanMainWindowUserPrefs unread(false);
  // disconnect() returns false when there was no such connection, which makes it a probe for one.
  // It finds only a direct connection to saveState(), not one made through a lambda.
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &live, &OvQUserPrefs::saveState));
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &unread, &OvQUserPrefs::saveState));
  std::unique_ptr<OvQUserPrefs> copy(live.clone());
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, copy.get(), &OvQUserPrefs::saveState));
}

TEST_F(CorvanMainWindowUserPrefsTest, EveryPersistedValueIsWrittenInItsFormatAndReadBack)
{
  {
    CorvanMainWindowUserPrefs prefs(true);
    prefs.setPaneLayout(6);
    prefs.setDetailsVisible(true);
    prefs.setCustomVisible(true);
    prefs.setCustomColCount(3);
    prefs.setReverseCameraOrder(true);
    prefs.setContinuousPatrol(false);
    prefs.setSmartDelivery(false);
    prefs.setLocation(QStringLiteral("Lobby"));
    prefs.setCurrentRobot(QStringLiteral("patrol2"));
    prefs.setPaneWidth(0, 180);
    prefs.setPaneVisible(2, false);
    prefs.setPaneCurrentTab(1, QStringLiteral("Schedule"));
    prefs.setPaneWidth(4, 95);
    prefs.setVideoCount(3);
    // setVideoCount(3) has made three shown entries. Hiding the middle one gives the
    // "true|false|true" expected in the store.
    prefs.setControlsVisible(1, false);
    prefs.setAudioCount(1);
    prefs.setAudioVideoSplitterSizes({300, 200, 120});
    prefs.setMapSplitterSizes({40, 560});
    prefs.setRobotListFields({QStringLiteral("Status"), QStringLiteral("Battery")});
    prefs.setResSched(QStringLiteral("cont"));
    prefs.saveState();
  }

  // One stored entry: the key below "/MainWindow" with its leading slash, and the exact text
  // expected for it.
  struct Key
  {
    const char *key;
    const char *value;
  };
  // These names and formats are what existing users have stored, so changing one makes their saved
  // value unreadable. Pane ids map to names by position: 0 RobotListPane, 1 RoutesGoalsPane, 2
  // CameraPane, 3 MapPane, 4 DeliveryPane. The width "0" of MapPane shows that untouched panes are
  // written too.
  const Key keys[] = {
      {"/LookAndFeel/paneLayout", "6"},
      {"/LookAndFeel/isDetailsVisible", "true"},
      {"/LookAndFeel/isCustomVisible", "true"},
      {"/LookAndFeel/customColCount", "3"},
      {"/LookAndFeel/isReverseCameraOrder", "true"},
      {"/LookAndFeel/isContinuousPatrol", "false"},
      {"/LookAndFeel/isSmartDelivery", "false"},
      {"/location", "Lobby"},
      {"/currentRobot", "patrol2"},
      {"/isRestoreCurrentRobot", "true"},
      {"/Panes/RobotListPane/width", "180"},
      {"/Panes/RobotListPane/isVisible", "true"},
      {"/Panes/RoutesGoalsPane/currentTab", "Schedule"},
      {"/Panes/CameraPane/isVisible", "false"},
      {"/Panes/MapPane/width", "0"},
      {"/Panes/DeliveryPane/width", "95"},
      {"/AV/videoCount", "3"},
      {"/AV/audioCount", "1"},
      {"/AV/avSizes", "300|200|120"},
      {"/AV/controlsVisible", "true|false|true"},
      {"/Map/mapSizes", "40|560"},
      {"/RobotList/fields", "Status|Battery"},
      {"/resSched", "cont"},
  };
  for (const Key &k : keys)
    EXPECT_EQ(QString(k.value), stored(QString(k.key))) << k.key;

  CorvanMainWindowUserPrefs restarted(true);
  EXPECT_EQ(6, restarted.paneLayout());
  EXPECT_TRUE(restarted.isDetailsVisible());
  EXPECT_TRUE(restarted.isCustomVisible());
  EXPECT_EQ(3, restarted.customColCount());
  EXPECT_TRUE(restarted.isReverseCameraOrder());
  EXPECT_FALSE(restarted.isContinuousPatrol());
  EXPECT_FALSE(restarted.isSmartDelivery());
  EXPECT_EQ(QString("Lobby"), restarted.location());
  EXPECT_EQ(QString("patrol2"), restarted.currentRobot());
  EXPECT_EQ(180, restarted.paneWidth(0));
  EXPECT_EQ(95, restarted.paneWidth(4));
  // Pane 3 was not set before the save, so it must come back with its defaults and not with values
  // of a neighbouring pane.
  EXPECT_EQ(0, restarted.paneWidth(3));
  EXPECT_FALSE(restarted.isPaneVisible(2));
  EXPECT_TRUE(restarted.isPaneVisible(3));
  EXPECT_EQ(QString("Schedule"), restarted.paneCurrentTab(1));
  EXPECT_EQ(3, restarted.videoCount());
  EXPECT_EQ(1, restarted.audioCount());
  EXPECT_TRUE(restarted.isControlsVisible(0));
  EXPECT_FALSE(restarted.isControlsVisible(1));
  EXPECT_TRUE(restarted.isControlsVisible(2));
  EXPECT_EQ((QList<int>{300, 200, 120}), restarted.audioVideoSplitterSizes());
  EXPECT_EQ((QList<int>{40, 560}), restarted.mapSplitterSizes());
  EXPECT_EQ((QStringList{"Status", "Battery"}), restarted.robotListFields());
  EXPECT_EQ(QString("cont"), restarted.resSched());
}

TEST_F(CorvanMainWindowUserPrefsTest, StoredSizeListsReadNonNumbersAsZeroAndAMissingKeyEmptiesThem)
{
  // One stored text and the list it must be read as. The same text is used for both the camera and
  // the map sizes.
  struct Case
  {
    const char *stored; // null: no key
    QList<int> sizes;
  };
  // A part that is not a number becomes 0 and keeps its place, so in "10|x|20" the 20 stays third.
  // Negative numbers pass unchanged. An empty text gives an empty list, not a list with a single
  // 0.
  const Case cases[] = {
      {"10|x|20", {10, 0, 20}},
      {"120|abc|300", {120, 0, 300}},
      {"-5|7", {-5, 7}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case &c : cases)
  {
    // The null of the last case must not be passed on as text, so the trace names it "missing".
    SCOPED_TRACE(c.stored == nullptr ? "missing" : c.stored);
    writeStored([&c](QSettings &settings) {
      // Clears the keys of the case before; otherwise the case without a key would read what the
      // previous one stored.
      settings.remove(QString());
      if (c.stored != nullptr)
      {
        settings.setValue(QStringLiteral("/AV/avSizes"), QString(c.stored));
        settings.setValue(QStringLiteral("/Map/mapSizes"), QString(c.stored));
      }
    });
    // Held lists are replaced even when the key is missing.
    CorvanMainWindowUserPrefs prefs(false);
    prefs.setAudioVideoSplitterSizes({1, 2});
    prefs.setMapSplitterSizes({3, 4});
    // Reading is called by hand, after the lists were filled, because a read in the constructor
    // would find nothing to replace.
    prefs.readState();
    EXPECT_EQ(c.sizes, prefs.audioVideoSplitterSizes());
    EXPECT_EQ(c.sizes, prefs.mapSplitterSizes());
  }
}

TEST_F(CorvanMainWindowUserPrefsTest, StoredControlsAreShownUnlessExactlyFalseUpToTheVideoCount)
{
  // Entries are applied by index while the index is below the stored video count. With 3 videos
  // and four "false" entries the fourth is dropped, so index 3 reads as shown. With 4 videos and
  // the single entry "false", index 0 is hidden, index 1 stays hidden as held, and indexes 2 and 3
  // are new and shown.
  struct Case
  {
    int videoCount;
    const char *stored; // null: no key
    QList<bool> shown;  // indexes 0 to 3
  };
  // Held before reading: two controls, the second hidden.
  const Case cases[] = {
      {3, "false|yes|FALSE", {false, true, true, true}},
      {3, "false|false|false|false", {false, false, false, true}},
      {4, "false", {false, false, true, true}},
      {0, "false|false", {true, false, true, true}},
      {2, nullptr, {true, false, true, true}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.videoCount << " " << (c.stored ? c.stored : "missing"));
    writeStored([&c](QSettings &settings) {
      settings.remove(QString());
      // The limit is the count just read, not the one held. In the case with 0 videos, the held
      // count of 2 would have let "false" hide index 0, yet it stays shown.
      settings.setValue(QStringLiteral("/AV/videoCount"), c.videoCount);
      if (c.stored != nullptr)
        settings.setValue(QStringLiteral("/AV/controlsVisible"), QString(c.stored));
    });
    CorvanMainWindowUserPrefs prefs(false);
    prefs.setVideoCount(2);
    prefs.setControlsVisible(1, false);
    prefs.readState();
    EXPECT_EQ(c.videoCount, prefs.videoCount());
    // The loop goes past the end of shorter lists on purpose, since asking for an index outside
    // the list is allowed and answers shown.
    for (int i = 0; i < c.shown.size(); ++i)
      EXPECT_EQ(c.shown.at(i), prefs.isControlsVisible(i)) << "index " << i;
  }
}

TEST_F(CorvanMainWindowUserPrefsTest, TheControlsListNeverShrinksButASaveWritesOneEntryPerVideo)
{
  CorvanMainWindowUserPrefs prefs(true);
  // Nothing to set before the list holds an entry.
  prefs.setControlsVisible(0, false);
  EXPECT_TRUE(prefs.isControlsVisible(0));

  prefs.setVideoCount(3);
  prefs.setControlsVisible(0, false);
  prefs.setControlsVisible(2, false);
  prefs.setVideoCount(1);
  EXPECT_EQ(1, prefs.videoCount());
  // The count is down to 1, but the list still has its three entries, so index 2 keeps its hidden
  // state and can still be changed.
  EXPECT_FALSE(prefs.isControlsVisible(2));
  prefs.setControlsVisible(2, true);
  EXPECT_TRUE(prefs.isControlsVisible(2));
  prefs.setControlsVisible(2, false);

  // Outside the list: shown, and setting is ignored.
  EXPECT_TRUE(prefs.isControlsVisible(-1));
  // Index 3 is the first one past the three entries held.
  EXPECT_TRUE(prefs.isControlsVisible(3));
  prefs.setControlsVisible(3, false);
  prefs.setControlsVisible(-1, false);
  EXPECT_TRUE(prefs.isControlsVisible(3));
  EXPECT_TRUE(prefs.isControlsVisible(-1));

  prefs.saveState();
  // The list holds hidden, shown, hidden at this point, but the video count is 1, so only the
  // first entry is written.
  EXPECT_EQ(QString("false"), stored(QStringLiteral("/AV/controlsVisible")));
  EXPECT_EQ(QString("1"), stored(QStringLiteral("/AV/videoCount")));

  // Growing again keeps the entries held.
  prefs.setVideoCount(4);
  // Going to 4 videos adds just the one missing entry, shown by default. The three older ones are
  // not reset.
  EXPECT_FALSE(prefs.isControlsVisible(2));
  EXPECT_TRUE(prefs.isControlsVisible(3));
  prefs.setControlsVisible(3, false);
  EXPECT_FALSE(prefs.isControlsVisible(3));
}

TEST_F(CorvanMainWindowUserPrefsTest, SettersAnnounceWhatTheyChangeAndNothingElse)
{
  // A name for the trace, the calls to make on a fresh object, and how often each of the three
  // signals must then have been sent.
  struct Case
  {
    const char *name;
    std::function<void(CorvanMainWindowUserPrefs &)> call;
    int prefsChanged;
    int paneVisible;
    int paneLayout;
  };
  using P = CorvanMainWindowUserPrefs;
  // Location, smart delivery and pane visibility announce on each call, even with the same value.
  // Others announce only a real change: column count 1 is the default and silent, 3 announces, and
  // the second 3 is silent again, which makes one. The layout has its own signal and does not send
  // prefsChanged.
  const Case cases[] = {
      {"location, same text twice", [](P &p) { p.setLocation("A"); p.setLocation("A"); }, 2, 0, 0},
      {"smart delivery, unchanged", [](P &p) { p.setSmartDelivery(true); }, 1, 0, 0},
      {"details, unchanged", [](P &p) { p.setDetailsVisible(false); }, 0, 0, 0},
      {"details, changed twice", [](P &p) { p.setDetailsVisible(true); p.setDetailsVisible(true); }, 1, 0, 0},
      {"custom", [](P &p) { p.setCustomVisible(false); p.setCustomVisible(true); }, 1, 0, 0},
      {"reverse cameras", [](P &p) { p.setReverseCameraOrder(true); p.setReverseCameraOrder(true); }, 1, 0, 0},
      {"patrol", [](P &p) { p.setContinuousPatrol(true); p.setContinuousPatrol(false); }, 1, 0, 0},
      {"audio count", [](P &p) { p.setAudioCount(0); p.setAudioCount(2); p.setAudioCount(2); }, 1, 0, 0},
      {"video count", [](P &p) { p.setVideoCount(0); p.setVideoCount(2); p.setVideoCount(2); }, 1, 0, 0},
      {"column count", [](P &p) { p.setCustomColCount(1); p.setCustomColCount(3); p.setCustomColCount(3); }, 1, 0, 0},
      {"column count 0", [](P &p) { p.setCustomColCount(0); }, 0, 0, 0},
      {"pane layout", [](P &p) { p.setPaneLayout(5); p.setPaneLayout(2); p.setPaneLayout(2); }, 0, 0, 1},
      {"pane visible, same twice", [](P &p) { p.setPaneVisible(1, true); p.setPaneVisible(1, true); }, 0, 2, 0},
      {"notify pane visible", [](P &p) { p.notifyPaneVisible(2, false); }, 0, 1, 0},
      {"silent setters",
       [](P &p) {
         p.setPaneWidth(0, 10);
         p.setPaneCurrentTab(1, "Routes");
         p.setCurrentRobot("r");
         p.setAudioVideoSplitterSizes({1});
         p.setMapSplitterSizes({2});
         // Gives the controls list an entry, without which the next call would be ignored and its
         // silence would prove nothing. It accounts for the one prefsChanged expected in this
         // case.
         p.setVideoCount(1);
         p.setControlsVisible(0, false);
         p.setRobotListFields({"Mode"});
         p.setResSched("skip");
         p.setFontSize(12);
         p.setStrutWidth(5);
         p.setStrutHeight(6);
         p.setHiddenItems({"Map"});
         p.setAddedItems({"Goals"});
         p.setSingleClickMode(true);
         p.setRoutesLabel("Tours");
       },
       1 /* the video count */, 0, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new object for each case, as the expected counts depend on starting from the defaults.
    CorvanMainWindowUserPrefs prefs(false);
    QSignalSpy changes(&prefs, &OvQUserPrefs::prefsChanged);
    QSignalSpy visibility(&prefs, &CorvanMainWindowUserPrefs::paneVisibleChanged);
    QSignalSpy layout(&prefs, &CorvanMainWindowUserPrefs::paneLayoutChanged);
    c.call(prefs);
    EXPECT_EQ(c.prefsChanged, changes.count());
    EXPECT_EQ(c.paneVisible, visibility.count());
    EXPECT_EQ(c.paneLayout, layout.count());
  }

  CorvanMainWindowUserPrefs prefs(false);
  QSignalSpy visibility(&prefs, &CorvanMainWindowUserPrefs::paneVisibleChanged);
  QSignalSpy layout(&prefs, &CorvanMainWindowUserPrefs::paneLayoutChanged);
  prefs.notifyPaneVisible(2, false);
  prefs.setPaneVisible(4, false);
  prefs.setPaneLayout(3);
  // Must stop the test on a wrong count, because the lines below index into the recorded signals.
  ASSERT_EQ(2, visibility.count());
  // The signal carries the pane id first and then whether it is visible.
  EXPECT_EQ((QList<QVariant>{2, false}), visibility.at(0));
  EXPECT_EQ((QList<QVariant>{4, false}), visibility.at(1));
  EXPECT_EQ(QList<QVariant>{3}, layout.at(0));
  // Only announced, not stored.
  EXPECT_TRUE(prefs.isPaneVisible(2));
  EXPECT_FALSE(prefs.isPaneVisible(4));
  EXPECT_EQ(3, prefs.paneLayout());
}

TEST_F(CorvanMainWindowUserPrefsTest, BadPaneIdsWidthsAndColumnCountsAreReportedAndChangeNothing)
{
  CorvanMainWindowUserPrefs prefs(false);
  // Pane 0 gets values of its own first, so that the final loop would notice a bad id overwriting
  // or resetting a real pane.
  prefs.setPaneWidth(0, 200);
  prefs.setPaneCurrentTab(0, QStringLiteral("Robots"));
  QSignalSpy visibility(&prefs, &CorvanMainWindowUserPrefs::paneVisibleChanged);
  QtMessageCapture messages;

  // One below the range, the first id past its end, and one far outside.
  for (int pane : {-1, CorvanMainWindow::PANE_COUNT, 1000})
  {
    SCOPED_TRACE(pane);
    messages.clear();
    // A bad id reads as width 0, hidden and no tab. That differs from the camera controls, where
    // an index outside the list reads as shown.
    EXPECT_EQ(0, prefs.paneWidth(pane));
    EXPECT_FALSE(prefs.isPaneVisible(pane));
    EXPECT_TRUE(prefs.paneCurrentTab(pane).isEmpty());
    prefs.setPaneWidth(pane, 50);
    prefs.setPaneVisible(pane, false);
    prefs.notifyPaneVisible(pane, false);
    prefs.setPaneCurrentTab(pane, QStringLiteral("x"));
    // Three getters and four calls that would change or announce something, each reporting once.
    // The capture is cleared for each id, so the count does not add up over the loop.
    EXPECT_EQ(7, messages.count(QString::fromLatin1(PANE_ASSERT)));
  }
  // notifyPaneVisible() checks the id as well, so listeners are not sent a pane that does not
  // exist.
  EXPECT_EQ(0, visibility.count());

  messages.clear();
  // A negative width is reported and dropped; pane 0 still has its 200 in the loop below.
  prefs.setPaneWidth(0, -3);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"width >= 0\"")));
  prefs.setCustomColCount(0);
  prefs.setCustomColCount(-2);
  EXPECT_EQ(2, messages.count(QStringLiteral("ASSERT: \"count > 0\"")));

  EXPECT_EQ(1, prefs.customColCount());
  for (int pane = 0; pane < CorvanMainWindow::PANE_COUNT; ++pane)
  {
    SCOPED_TRACE(pane);
    EXPECT_EQ(pane == 0 ? 200 : 0, prefs.paneWidth(pane));
    EXPECT_TRUE(prefs.isPaneVisible(pane));
    EXPECT_EQ(pane == 0 ? QString("Robots") : QString(), prefs.paneCurrentTab(pane));
  }
}

TEST_F(CorvanMainWindowUserPrefsTest, ReadingAnnouncesEveryPaneAndRefusesDamagedValues)
{
  // Mixes damaged entries with good ones, to show that a refused value does not stop the rest from
  // being read.
  writeStored([](QSettings &settings) {
    settings.setValue(QStringLiteral("/Panes/RobotListPane/width"), -40);
    settings.setValue(QStringLiteral("/Panes/RoutesGoalsPane/width"), 260);
    settings.setValue(QStringLiteral("/Panes/MapPane/isVisible"), false);
    settings.setValue(QStringLiteral("/LookAndFeel/customColCount"), 0);
    // Fits in an int but is above the limit. Since the controls list grows to the video count,
    // accepting it would ask for two thousand million entries.
    settings.setValue(QStringLiteral("/AV/videoCount"), 2000000000);
  });
  CorvanMainWindowUserPrefs prefs(false);
  QSignalSpy visibility(&prefs, &CorvanMainWindowUserPrefs::paneVisibleChanged);
  QSignalSpy changes(&prefs, &OvQUserPrefs::prefsChanged);
  QtMessageCapture messages;
  prefs.readState();

  // Once for every pane, in order, changed or not.
  ASSERT_EQ(CorvanMainWindow::PANE_COUNT, visibility.count());
  // Only pane 3, the MapPane, was stored as hidden, so it alone is announced with false.
  for (int pane = 0; pane < CorvanMainWindow::PANE_COUNT; ++pane)
    EXPECT_EQ((QList<QVariant>{pane, pane != 3}), visibility.at(pane));

  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"width >= 0\"")));
  EXPECT_EQ(0, prefs.paneWidth(0));
  EXPECT_EQ(260, prefs.paneWidth(1));
  // The custom details table keeps at least one column.
  EXPECT_EQ(1, prefs.customColCount());
  // A count the controls list cannot grow to is refused.
  EXPECT_EQ(0, prefs.videoCount());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"count <= MAX_VIDEO_COUNT\"")));
  // The column count and the video count were both refused and kept their defaults, so there was
  // no change to announce.
  EXPECT_EQ(0, changes.count());

  // A stored video count that differs is announced as a change.
  writeStored([](QSettings &settings) { settings.setValue(QStringLiteral("/AV/videoCount"), 2); });
  // The other entries are still stored and are read again, the bad ones being refused as before.
  // Going from 0 to 2 videos is therefore the only change announced.
  prefs.readState();
  EXPECT_EQ(2, prefs.videoCount());
  EXPECT_EQ(1, changes.count());
  // The second read announces every pane again although none of them changed, so listeners must
  // cope with repeated values.
  EXPECT_EQ(2 * CorvanMainWindow::PANE_COUNT, visibility.count());
}

TEST_F(CorvanMainWindowUserPrefsTest, CameraSplitterSizesAreLoggedWhenSetAndWhenAsked)
{
  CorvanMainWindowUserPrefs prefs(false);
  QtMessageCapture messages;
  prefs.setAudioVideoSplitterSizes({300, 200});
  // The whole list is compared, so one more debug message from the setter would fail here: a line
  // with the count, then one line per size.
  EXPECT_EQ((QStringList{"CorvanMainWindowUserPrefs::setAudioVideoSplitterSizes() count = 2",
                         "  [0] = 300", "  [1] = 200"}),
            messages.messages(QtDebugMsg));
  messages.clear();
  // The getter logs too, so merely asking for the sizes adds messages. The capture is cleared just
  // before to keep the setter's lines out of the comparison.
  EXPECT_EQ((QList<int>{300, 200}), prefs.audioVideoSplitterSizes());
  EXPECT_EQ((QStringList{"CorvanMainWindowUserPrefs::audioVideoSplitterSizes() count = 2",
                         "  [0] = 300", "  [1] = 200"}),
            messages.messages(QtDebugMsg));
}
} // namespace
