// Main-window preferences: defaults, setter limits and signals, what reading
// takes as stored, the process-wide coordinate display and the settings file
// name reported for each settings mode.
#include <gtest/gtest.h>

#include "OvQ.h"
#include "OvQEnv.h"
#include "OvQMainWindowUserPrefs.h"
#include "PrefsTestStore.h"

#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>

namespace {

/// Records where the look-and-feel hooks run, and reaches the settings-mode
/// statics so a test can put them back.
class HookedPrefs : public OvQMainWindowUserPrefs
{
public:
  // Passing false leaves the stored settings unread, so the object starts from its defaults and a
  // test decides when doReadState or doSaveState runs.
  HookedPrefs() : OvQMainWindowUserPrefs(false) {}

  // Runs in the middle of a save, with the look-and-feel group still open on the settings object.
  // QSettings drops the leading slash of a key, so the 5 lands at MainWindow/LookAndFeel/extra
  // when the caller had opened /MainWindow.
  void doSaveLookAndFeel(QSettings *settings) override
  {
    mySaveGroup = settings->group();
    settings->setValue(QStringLiteral("/extra"), 5);
  }
  void doReadLookAndFeel(QSettings *settings) override
  {
    myReadGroup = settings->group();
    // The fallback of -1 tells a hook that ran but found no key apart from one that never ran,
    // which leaves myExtra at 0.
    myExtra = settings->value(QStringLiteral("/extra"), -1).toInt();
  }

  // These statics are shared by every preferences object in the process, so a caller has to note
  // the old values first and set them again before it ends.
  static void setStatics(int mode, const QString &iniDir, const QString &iniFile)
  {
    ourSettingsMode = mode;
    ourIniDirectory = iniDir;
    ourIniFileName = iniFile;
  }
  static int mode() { return ourSettingsMode; }

  QString mySaveGroup;
  QString myReadGroup;
  int myExtra = 0;
};

/// Puts the process-wide coordinate display back after each test.
class MainWindowPrefsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(myDir.ok());
    myFileName = QString::fromStdString(myDir.file("main.ini"));
    // The old mode has to be read before the next line replaces it, or TearDown would restore
    // millimetres instead of what was in force.
    myCoordDisplay = OvQ::getCoordDisplay();
    // expectDefaults and the ignored-value cases compare with millimetres, so each test starts in
    // that mode.
    OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
  }
  void TearDown() override { OvQ::setCoordDisplay(myCoordDisplay); }

  /// Each call writes a file of its own: Qt caches what it read of a file, and
  /// a rewrite of the same size within the same second may go unseen.
  std::unique_ptr<QSettings> openWith(const std::string &text)
  {
    // The counter goes up before it is used, so the first file is main1.ini. The name stays in
    // myFileName so that a test can open the same file again after the returned object is gone.
    myFileName = QString::fromStdString(myDir.file("main" + std::to_string(++myFileCount) + ".ini"));
    // The text must be on disk before the QSettings below is built on the file.
    writeFileText(myFileName.toStdString(), text);
    auto settings = std::make_unique<QSettings>(myFileName, QSettings::IniFormat);
    // doReadState and doSaveState work relative to the group that is open, so the object is handed
    // out with the main-window group already entered.
    settings->beginGroup(QStringLiteral("/MainWindow"));
    return settings;
  }

  TempDir myDir{"mainprefs"};
  QString myFileName;
  int myFileCount = 0;
  // Needs a value from the start, because TearDown uses it even if SetUp stops at its assertion
  // before reading the real mode.
  OvQ::CoordDisplay myCoordDisplay = OvQ::COORD_DISPLAY_MILLIMETERS;
};

// Shared by the fresh object and the one from createDefault, so both are held to the same list.
// The checks are non-fatal, so one run reports every default that differs.
void expectDefaults(const OvQMainWindowUserPrefs &prefs)
{
  EXPECT_EQ(0, prefs.getX());
  EXPECT_EQ(0, prefs.getY());
  EXPECT_EQ(1000, prefs.getWidth());
  EXPECT_EQ(600, prefs.getHeight());
  EXPECT_FALSE(prefs.isMaximized());
  EXPECT_TRUE(prefs.isShowToolBarLabels());
  EXPECT_FALSE(prefs.isShowLargeIcons());
  EXPECT_EQ(OvQ::COORD_DISPLAY_MILLIMETERS, prefs.getCoordDisplay());
  EXPECT_TRUE(prefs.isHorizontalCameraButtons());
  EXPECT_EQ(10000, prefs.getVideoWarningThreshold());
  EXPECT_TRUE(prefs.isMinimizeMemory());
  EXPECT_EQ(100, prefs.getAnimationTimeout());
}

TEST_F(MainWindowPrefsTest, FreshObjectHoldsTheDefaults)
{
  OvQMainWindowUserPrefs prefs(false);
  EXPECT_EQ(QStringLiteral("/MainWindow"), prefs.getGroupName());
  expectDefaults(prefs);
  EXPECT_TRUE(prefs.getSettingsFileName(false).isEmpty());
  // createDefault hands back a base-class pointer that the caller owns, hence the smart pointer
  // and the cast to reach the main-window getters.
  std::unique_ptr<OvQUserPrefs> defaults(prefs.createDefault());
  // Fatal on purpose: the next line dereferences the result of the same cast.
  ASSERT_NE(nullptr, qobject_cast<OvQMainWindowUserPrefs *>(defaults.get()));
  expectDefaults(*qobject_cast<OvQMainWindowUserPrefs *>(defaults.get()));
}

// A position below -50 is replaced by 0; it is neither clamped to -50 nor left at the old value.
// Starting from 0, the calls give -50 (first signal), then 0 for -51 (second signal), then 0 again
// for -200, which changes nothing and so adds no signal.
TEST_F(MainWindowPrefsTest, PositionBelowTheLimitBecomesZero)
{
  struct Case
  {
    // Holds a pointer to a member function; the object to act on is passed as the first argument,
    // which lets one loop body serve both coordinates.
    std::function<void(OvQMainWindowUserPrefs &, int)> set;
    std::function<int(const OvQMainWindowUserPrefs &)> get;
    // The condition as the assertion message quotes it, so it must match the wording of the check
    // in the setter, spaces included.
    const char *assertion;
  };
  const Case cases[] = {
      {&OvQMainWindowUserPrefs::setX, &OvQMainWindowUserPrefs::getX, "x >= -50"},
      {&OvQMainWindowUserPrefs::setY, &OvQMainWindowUserPrefs::getY, "y >= -50"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.assertion);
    OvQMainWindowUserPrefs prefs(false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    // Made anew for each case, so a message from the x case cannot satisfy the check for y.
    QtMessageCapture qt;

    c.set(prefs, -50); // the limit itself is taken
    EXPECT_EQ(-50, c.get(prefs));
    EXPECT_EQ(1, spy.count());
    // Has to come before the call with -51, since captured messages add up over the life of the
    // capture.
    EXPECT_TRUE(qt.messages().isEmpty());

    c.set(prefs, -51);
    EXPECT_EQ(0, c.get(prefs));
    EXPECT_EQ(2, spy.count());
    EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(c.assertion))));

    c.set(prefs, -200); // already 0: nothing changes
    EXPECT_EQ(0, c.get(prefs));
    EXPECT_EQ(2, spy.count());
  }
}

// Sizes follow another rule than positions: a negative value leaves the old one in place.
// setWidth(-1) on a fresh object keeps 1000 and signals nothing, where setX(-51) would move to 0.
TEST_F(MainWindowPrefsTest, NegativeSizeIsRefused)
{
  struct Case
  {
    std::function<void(OvQMainWindowUserPrefs &, int)> set;
    std::function<int(const OvQMainWindowUserPrefs &)> get;
    const char *assertion;
    // What a fresh object holds, and so what must still be there after the refused call.
    int def;
  };
  const Case cases[] = {
      {&OvQMainWindowUserPrefs::setWidth, &OvQMainWindowUserPrefs::getWidth, "w >= 0", 1000},
      {&OvQMainWindowUserPrefs::setHeight, &OvQMainWindowUserPrefs::getHeight, "h >= 0", 600},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.assertion);
    OvQMainWindowUserPrefs prefs(false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    QtMessageCapture qt;
    c.set(prefs, -1);
    EXPECT_EQ(c.def, c.get(prefs));
    EXPECT_EQ(0, spy.count());
    EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(c.assertion))));
    // Zero is the lowest size accepted. It differs from the default, so this is the first and only
    // signal.
    c.set(prefs, 0);
    EXPECT_EQ(0, c.get(prefs));
    EXPECT_EQ(1, spy.count());
  }
}

// Every case runs on a fresh object, so the "same" cases pass the default value, such as 10000 for
// the video warning. The last two cases expect 0 for another reason: those setters store a changed
// value without signalling.
TEST_F(MainWindowPrefsTest, SettersSignalOnlyChanges)
{
  struct Case
  {
    const char *name;
    std::function<void(OvQMainWindowUserPrefs &)> change;
    int emitted;
  };
  const Case cases[] = {
      {"maximized", [](OvQMainWindowUserPrefs &p) { p.setMaximized(true); }, 1},
      {"same maximized", [](OvQMainWindowUserPrefs &p) { p.setMaximized(false); }, 0},
      {"labels", [](OvQMainWindowUserPrefs &p) { p.setShowToolBarLabels(false); }, 1},
      {"large icons", [](OvQMainWindowUserPrefs &p) { p.setShowLargeIcons(true); }, 1},
      {"camera buttons", [](OvQMainWindowUserPrefs &p) { p.setHorizontalCameraButtons(false); }, 1},
      {"video warning", [](OvQMainWindowUserPrefs &p) { p.setVideoWarningThreshold(5); }, 1},
      {"same video warning", [](OvQMainWindowUserPrefs &p) { p.setVideoWarningThreshold(10000); }, 0},
      {"animation", [](OvQMainWindowUserPrefs &p) { p.setAnimationTimeout(40); }, 1},
      {"same animation", [](OvQMainWindowUserPrefs &p) { p.setAnimationTimeout(100); }, 0},
      {"same width", [](OvQMainWindowUserPrefs &p) { p.setWidth(1000); }, 0},
      {"minimize memory", [](OvQMainWindowUserPrefs &p) { p.setMinimizeMemory(false); }, 0},
      {"file name", [](OvQMainWindowUserPrefs &p) { p.setSettingsFileName(QStringLiteral("f")); }, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvQMainWindowUserPrefs prefs(false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    c.change(prefs);
    EXPECT_EQ(c.emitted, spy.count());
  }
  // The table counted no signal for minimize memory, so a separate object shows that the value is
  // stored all the same.
  OvQMainWindowUserPrefs prefs(false);
  prefs.setMinimizeMemory(false);
  prefs.setAnimationTimeout(40);
  EXPECT_FALSE(prefs.isMinimizeMemory());
  EXPECT_EQ(40, prefs.getAnimationTimeout());
}

TEST_F(MainWindowPrefsTest, CoordDisplayFollowsTheProcessWideMode)
{
  OvQMainWindowUserPrefs prefs(false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);

  // One call has to reach both places: the object's own value and the mode shared by the whole
  // process.
  prefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, prefs.getCoordDisplay());
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, OvQ::getCoordDisplay());
  EXPECT_EQ(1, spy.count());

  prefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  EXPECT_EQ(1, spy.count());

  // Changed elsewhere: the stored value is applied again.
  OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_FEET_INCHES);
  prefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, OvQ::getCoordDisplay());
  // The object already held metres, so a setter that compared only its own value would have
  // returned early. A differing process-wide mode counts as a change too, which takes the count
  // from 1 to 2.
  EXPECT_EQ(2, spy.count());
}

// A full round trip: save through one object, look at the raw keys, then read into a second
// object.
TEST_F(MainWindowPrefsTest, SaveWritesEveryKeyAndTheHookInsideLookAndFeel)
{
  HookedPrefs prefs;
  prefs.setSettingsFileName(QStringLiteral("/home/u/Tolvane.ini"));
  // Each value set here differs from its default, and width differs from height, so a key that is
  // skipped or swapped on the way shows up in the checks on the second object.
  prefs.setX(10);
  prefs.setY(20);
  prefs.setWidth(300);
  prefs.setHeight(400);
  prefs.setMaximized(true);
  prefs.setShowToolBarLabels(false);
  prefs.setShowLargeIcons(true);
  prefs.setCoordDisplay(OvQ::COORD_DISPLAY_FEET_INCHES);
  prefs.setHorizontalCameraButtons(false);
  prefs.setVideoWarningThreshold(77);
  prefs.setMinimizeMemory(false);
  prefs.setAnimationTimeout(250);
  {
    // The inner block ends the life of this object, and QSettings writes pending changes out when
    // destroyed. Only then is the file complete for the raw reader below.
    auto settings = openWith("");
    prefs.doSaveState(settings.get());
  }
  // The recorded group has no leading slash because QSettings normalises group names, although
  // "/MainWindow" was opened.
  EXPECT_EQ(QStringLiteral("MainWindow/LookAndFeel"), prefs.mySaveGroup);

  // Opened without a group, so the keys below are full paths from the root of the file.
  QSettings raw(myFileName, QSettings::IniFormat);
  EXPECT_EQ(QStringLiteral("/home/u/Tolvane.ini"), raw.value(QStringLiteral("MainWindow/settingsFileName")).toString());
  EXPECT_EQ(10, raw.value(QStringLiteral("MainWindow/Dimensions/x")).toInt());
  EXPECT_EQ(400, raw.value(QStringLiteral("MainWindow/Dimensions/height")).toInt());
  // The mode is stored as its number: feet and inches is 2.
  EXPECT_EQ(2, raw.value(QStringLiteral("MainWindow/LookAndFeel/coordDisplay")).toInt());
  EXPECT_EQ(77, raw.value(QStringLiteral("MainWindow/LookAndFeel/videoWarning")).toInt());
  EXPECT_EQ(250, raw.value(QStringLiteral("MainWindow/LookAndFeel/animationTimeout")).toInt());
  EXPECT_EQ(5, raw.value(QStringLiteral("MainWindow/LookAndFeel/extra")).toInt());

  // Setting the preferences above also switched the process-wide mode. Going back to millimetres
  // first makes the later check prove that reading applies the stored mode.
  OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
  HookedPrefs read;
  // The checks above needed the root; doReadState needs the group open, as openWith leaves it.
  raw.beginGroup(QStringLiteral("/MainWindow"));
  read.doReadState(&raw);
  EXPECT_EQ(QStringLiteral("MainWindow/LookAndFeel"), read.myReadGroup);
  EXPECT_EQ(5, read.myExtra);
  EXPECT_EQ(QStringLiteral("/home/u/Tolvane.ini"), read.getSettingsFileName(false));
  EXPECT_EQ(10, read.getX());
  EXPECT_EQ(20, read.getY());
  EXPECT_EQ(300, read.getWidth());
  EXPECT_EQ(400, read.getHeight());
  EXPECT_TRUE(read.isMaximized());
  EXPECT_FALSE(read.isShowToolBarLabels());
  EXPECT_TRUE(read.isShowLargeIcons());
  EXPECT_EQ(OvQ::COORD_DISPLAY_FEET_INCHES, read.getCoordDisplay());
  EXPECT_EQ(OvQ::COORD_DISPLAY_FEET_INCHES, OvQ::getCoordDisplay());
  EXPECT_FALSE(read.isHorizontalCameraButtons());
  EXPECT_EQ(77, read.getVideoWarningThreshold());
  EXPECT_FALSE(read.isMinimizeMemory());
  EXPECT_EQ(250, read.getAnimationTimeout());
}

TEST_F(MainWindowPrefsTest, ReadingTakesStoredDimensionsAsTheyAreAndSignalsNothing)
{
  // A backslash in an INI key stands for a nested group, so Dimensions\x in this section is the
  // key MainWindow/Dimensions/x. Both numbers are ones the setters would not take: -200 is below
  // -50, and -5 is negative.
  auto settings = openWith("[MainWindow]\nsettingsFileName=x.ini\nDimensions\\x=-200\n"
                           "Dimensions\\width=-5\n");
  OvQMainWindowUserPrefs prefs(false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  QtMessageCapture qt;
  prefs.doReadState(settings.get());
  EXPECT_EQ(-200, prefs.getX());
  EXPECT_EQ(-5, prefs.getWidth());
  // The file has no y, so the default stands.
  EXPECT_EQ(0, prefs.getY());
  EXPECT_EQ(0, spy.count());
  EXPECT_FALSE(qt.contains(QStringLiteral("ASSERT")));
}

// Accepted values run from 0 to 2. The cases cover one step outside at either end, and a text that
// is no number.
TEST_F(MainWindowPrefsTest, StoredCoordDisplayOutsideTheModesIsIgnored)
{
  struct Case
  {
    const char *stored;
    OvQ::CoordDisplay expected;
  };
  const Case cases[] = {
      {"2", OvQ::COORD_DISPLAY_FEET_INCHES},
      {"1", OvQ::COORD_DISPLAY_METERS},
      {"3", OvQ::COORD_DISPLAY_MILLIMETERS},
      {"-1", OvQ::COORD_DISPLAY_MILLIMETERS},
      {"feet", OvQ::COORD_DISPLAY_MILLIMETERS},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.stored);
    // A read with an accepted value changes the process-wide mode, so without this reset the
    // metres of one case would still be in force when the next one expects millimetres.
    OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
    auto settings = openWith(std::string("[MainWindow]\nLookAndFeel\\coordDisplay=") + c.stored + "\n");
    OvQMainWindowUserPrefs prefs(false);
    prefs.doReadState(settings.get());
    EXPECT_EQ(c.expected, prefs.getCoordDisplay());
    EXPECT_EQ(c.expected, OvQ::getCoordDisplay());
  }
}

TEST_F(MainWindowPrefsTest, MissingOrEmptySettingsFileNameDefaultsToTheHomeDirectory)
{
  const QString expected =
      QDir::homePath() + QLatin1Char('/') + OvQEnv::getIt()->getAppName() + QStringLiteral(".ini");
  // The first text lacks the settingsFileName key altogether, the second has it with an empty
  // value; both must end at the same path.
  for (const char *text : {"[MainWindow]\nDimensions\\x=1\n", "[MainWindow]\nsettingsFileName=\n"})
  {
    SCOPED_TRACE(text);
    auto settings = openWith(text);
    OvQMainWindowUserPrefs prefs(false);
    // Set beforehand to show that reading replaces the name, and does not merely leave an earlier
    // one alone.
    prefs.setSettingsFileName(QStringLiteral("before.ini"));
    prefs.doReadState(settings.get());
    EXPECT_EQ(expected, prefs.getSettingsFileName(false));
  }
}

// The argument of getSettingsFileName picks the direction: false asks for the file read from, true
// for the one written to. In mode 2 only reading uses the INI file, so false gives
// /home/u/prefs.ini and true still gives stored.ini; mode 3 is the reverse.
TEST_F(MainWindowPrefsTest, SettingsFileNameNamesTheIniFileWhereTheModeUsesOne)
{
  struct Case
  {
    int mode;
    bool isIniForReading;
    bool isIniForWriting;
  };
  const Case cases[] = {
      {0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}};
  // The three statics are noted before the loop overwrites them, so later tests in the same
  // process see the old values.
  const int mode = HookedPrefs::mode();
  const QString iniDir = OvQUserPrefs::getIniDirectory();
  const QString iniFile = OvQUserPrefs::getIniFileName();
  OvQMainWindowUserPrefs prefs(false);
  prefs.setSettingsFileName(QStringLiteral("stored.ini"));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.mode);
    // Directory and file name are joined as they are, so the directory carries its own trailing
    // slash.
    HookedPrefs::setStatics(c.mode, QStringLiteral("/home/u/"), QStringLiteral("prefs.ini"));
    EXPECT_EQ(c.isIniForReading ? QStringLiteral("/home/u/prefs.ini") : QStringLiteral("stored.ini"),
              prefs.getSettingsFileName(false));
    EXPECT_EQ(c.isIniForWriting ? QStringLiteral("/home/u/prefs.ini") : QStringLiteral("stored.ini"),
              prefs.getSettingsFileName(true));
    // Without an INI file name the stored name stands in every mode.
    HookedPrefs::setStatics(c.mode, QStringLiteral("/home/u/"), QString());
    EXPECT_EQ(QStringLiteral("stored.ini"), prefs.getSettingsFileName(true));
  }
  // Reached even when a check in the loop fails, because those checks are EXPECT and do not leave
  // the function.
  HookedPrefs::setStatics(mode, iniDir, iniFile);
}

TEST_F(MainWindowPrefsTest, SetPrefsCopiesAllButTheSettingsFileNameSilently)
{
  OvQMainWindowUserPrefs source(false);
  source.setSettingsFileName(QStringLiteral("source.ini"));
  source.setX(5);
  source.setWidth(640);
  source.setMinimizeMemory(false);
  source.setAnimationTimeout(30);

  OvQMainWindowUserPrefs target(false);
  // Gives the target a name of its own, so that the check after the copy can tell "kept" from
  // "taken over".
  target.setSettingsFileName(QStringLiteral("target.ini"));
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  // X, width and the animation timeout all change in the copy, yet no signal goes out; a caller
  // that shows these values has to refresh by itself.
  EXPECT_EQ(0, spy.count());
  EXPECT_EQ(QStringLiteral("target.ini"), target.getSettingsFileName(false));
  EXPECT_EQ(5, target.getX());
  EXPECT_EQ(640, target.getWidth());
  EXPECT_FALSE(target.isMinimizeMemory());
  EXPECT_EQ(30, target.getAnimationTimeout());
  EXPECT_FALSE(target.setPrefs(nullptr));

  std::unique_ptr<OvQUserPrefs> cloned(source.clone());
  auto *clone = qobject_cast<OvQMainWindowUserPrefs *>(cloned.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(640, clone->getWidth());
  // The clone does not get the source's file name either, so it is empty, as on a fresh object.
  EXPECT_TRUE(clone->getSettingsFileName(false).isEmpty());
}

/// The main-window group in the environment's own store.
class MainWindowPrefsStoreTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    // The base fixture is set up first and, in TearDown, taken down last, so the mode is saved and
    // restored while the base is in place.
    PrefsStoreTest::SetUp();
    myCoordDisplay = OvQ::getCoordDisplay();
    OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
  }
  void TearDown() override
  {
    OvQ::setCoordDisplay(myCoordDisplay);
    PrefsStoreTest::TearDown();
  }

  OvQ::CoordDisplay myCoordDisplay = OvQ::COORD_DISPLAY_MILLIMETERS;
};

TEST_F(MainWindowPrefsStoreTest, FreshObjectSavesEveryKeyWithItsDefault)
{
  OvQMainWindowUserPrefs prefs(false);
  // Unlike doSaveState, this takes no settings object: it finds the store and the group by itself.
  prefs.saveState();

  struct Entry
  {
    const char *key;
    const char *value;
  };
  const Entry entries[] = {
      {"settingsFileName", ""},
      {"Dimensions/x", "0"},
      {"Dimensions/y", "0"},
      {"Dimensions/width", "1000"},
      {"Dimensions/height", "600"},
      {"LookAndFeel/isMaximized", "false"},
      {"LookAndFeel/isShowLabels", "true"},
      {"LookAndFeel/isShowLargeIcons", "false"},
      {"LookAndFeel/coordDisplay", "0"},
      {"LookAndFeel/isHorizCameraButtons", "true"},
      {"LookAndFeel/videoWarning", "10000"},
      {"LookAndFeel/isMinimizeMemory", "true"},
      {"LookAndFeel/animationTimeout", "100"},
  };
  auto settings = openNative();
  // Read from the root with a leading slash, which QSettings ignores; the same key is read again
  // below, relative to the group.
  EXPECT_EQ(1000, settings->value(QStringLiteral("/MainWindow/Dimensions/width")).toInt());
  settings->beginGroup(QStringLiteral("MainWindow"));
  QStringList expectedKeys;
  for (const Entry &e : entries)
  {
    SCOPED_TRACE(e.key);
    expectedKeys << QLatin1String(e.key);
    EXPECT_EQ(QLatin1String(e.value), settings->value(QLatin1String(e.key)).toString());
  }
  QStringList keys = settings->allKeys();
  keys.sort();
  expectedKeys.sort();
  // Comparing whole lists finds surplus keys as well as missing ones. It is also what proves that
  // settingsFileName was written, since a missing key would read as an empty string too. Both
  // lists are sorted so that the order of the table does not matter.
  EXPECT_EQ(expectedKeys, keys);
}

TEST_F(MainWindowPrefsStoreTest, ReadNowTakesTheStoredGroupButNeverSavesOnQuit)
{
  {
    OvQMainWindowUserPrefs prefs(false);
    prefs.setSettingsFileName(QStringLiteral("/home/u/other.ini"));
    // Negative but not below -50, so the setter takes it as given.
    prefs.setX(-20);
    prefs.setY(15);
    prefs.setWidth(1280);
    prefs.setHeight(720);
    prefs.setMaximized(true);
    prefs.setShowToolBarLabels(false);
    prefs.setShowLargeIcons(true);
    prefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
    prefs.setHorizontalCameraButtons(false);
    prefs.setVideoWarningThreshold(20000);
    prefs.setMinimizeMemory(false);
    prefs.setAnimationTimeout(50);
    // The setters change only the object; this call puts the values into the store.
    prefs.saveState();
  }
  // The setter above left metres in force, so this makes sure that the metres seen later come from
  // the read.
  OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);

  // Passing true reads the store during construction. It does not tie saveState to the
  // application's quit signal: the disconnect at the end returns false, which is Qt's answer when
  // there was no such connection.
  OvQMainWindowUserPrefs read(true);
  EXPECT_EQ(QStringLiteral("/home/u/other.ini"), read.getSettingsFileName(false));
  EXPECT_EQ(-20, read.getX());
  EXPECT_EQ(15, read.getY());
  EXPECT_EQ(1280, read.getWidth());
  EXPECT_EQ(720, read.getHeight());
  EXPECT_TRUE(read.isMaximized());
  EXPECT_FALSE(read.isShowToolBarLabels());
  EXPECT_TRUE(read.isShowLargeIcons());
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, read.getCoordDisplay());
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, OvQ::getCoordDisplay());
  EXPECT_FALSE(read.isHorizontalCameraButtons());
  EXPECT_EQ(20000, read.getVideoWarningThreshold());
  EXPECT_FALSE(read.isMinimizeMemory());
  EXPECT_EQ(50, read.getAnimationTimeout());

  // The owner saves: quitting does not.
  EXPECT_FALSE(QObject::disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                   &read, &OvQUserPrefs::saveState));
}

} // namespace
