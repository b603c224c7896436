// Preferences base: the process-wide settings modes (which store each
// direction uses, the prefix group, the search path during INI use), the
// domain override, the legacy group, and the colour and font entries.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQFontText.h"
#include "OvQUserPrefs.h"
#include "PrefsTestStore.h"

#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QFont>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace {

/// What one access saw from inside the group.
struct Access
{
  bool isWrite = false;
  // QSettings::group() returns the group without its leading slash, so a class that names its
  // group "/Client" is seen here as "Client", or as "prefs/Client" under a prefix.
  QString group;
  QSettings::Format format = QSettings::NativeFormat;
  QString searchPath;
};

/// A preferences class of group "/Client" with one number, recording every
/// access; it also reaches the process-wide statics so tests can put them back.
class ProbePrefs : public OvQUserPrefs
{
public:
  explicit ProbePrefs(int value = 0) : myValue(value) {}

  // Copies the number only from another ProbePrefs. Any other class, or null, fails the
  // dynamic_cast and leaves the value as it was.
  bool setPrefs(const OvQUserPrefs *other) override
  {
    const ProbePrefs *probe = dynamic_cast<const ProbePrefs *>(other);
    if (probe == nullptr)
      return false;
    myValue = probe->myValue;
    return true;
  }
  OvQUserPrefs *clone() override { return new ProbePrefs(myValue); }
  OvQUserPrefs *createDefault() override { return new ProbePrefs(); }
  QString getGroupName() const override { return QStringLiteral("/Client"); }

  // Records the access before writing. The key is relative to the group that is open when the base
  // calls in, so it never names the prefix or "/Client" itself.
  void doSaveState(QSettings *settings) override
  {
    record(settings, true);
    settings->setValue(QStringLiteral("/value"), myValue);
  }
  void doReadState(QSettings *settings) override
  {
    record(settings, false);
    myValue = readNumEntry(settings, QStringLiteral("/value"), myValue);
  }
  // With myIsStateAlways left true, a read reaches doReadState() even on an empty store, which
  // lets tests record reads without saving first. Tests about absent state set it false, so that
  // the stored key decides.
  bool hasState(QSettings *settings) override
  {
    return myIsStateAlways || settings->contains(QStringLiteral("/value"));
  }
  // Empty by default, which stands for having no legacy group: a read that finds no state then
  // calls neither of the two read methods.
  QString getLegacyGroupName() const override { return myLegacyGroup; }
  // Notes the group in myLegacyGroupSeen and leaves myAccesses alone, so a test can tell a legacy
  // read from a normal one.
  void doReadLegacyState(QSettings *settings) override
  {
    myLegacyGroupSeen = settings->group();
    myValue = readNumEntry(settings, QStringLiteral("/oldValue"), myValue);
  }

  int myValue;
  bool myIsStateAlways = true;
  QString myLegacyGroup;
  QString myLegacyGroupSeen;
  std::vector<Access> myAccesses;

private:
  // Must run during the access: the search path is process-wide and is put back afterwards, so
  // looking at it once saveState() or readState() has returned would show only the restored value.
  void record(QSettings *settings, bool isWrite)
  {
    Access access;
    access.isWrite = isWrite;
    access.group = settings->group();
    access.format = settings->format();
    access.searchPath = OvQEnv::getIt()->getSettingsSearchPath();
    myAccesses.push_back(access);
  }
};

/// The test store of PrefsStoreTest, with a native search path of the test's
/// own, to see it restored after INI use.
class UserPrefsTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    // A fatal failure in the base SetUp() returns only from that function, so it has to be checked
    // here before myDir is used.
    if (HasFatalFailure())
      return;
    // A path unlike the one used for INI lets a test tell a restored search path from one left
    // behind by an INI access.
    OvQEnv::getIt()->setSettingsSearchPath(QString::fromStdString(myDir->file("native")));
  }
};

// The name is cut after its last slash: "a/b/c" gives the directory "a/b/", the prefix "/c" and
// the file "c.ini". A name ending in a slash has nothing after the cut, so prefix and file are
// empty.
TEST_F(UserPrefsTest, SetSettingsModeSplitsTheFileName)
{
  struct Case
  {
    const char *fileName;
    const char *prefix;
    const char *iniFile;
    const char *iniDir;
  };
  const Case cases[] = {
      {"/home/u/prefs", "/prefs", "prefs.ini", "/home/u/"},
      {"prefs", "/prefs", "prefs.ini", ""},
      {"a/b/c", "/c", "c.ini", "a/b/"},
      {"/home/u/", "", "", "/home/u/"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.fileName);
    // The three parts are process-wide, so each call has to replace all of them. "prefs" must
    // clear the directory left by the case before it, and "/home/u/" must clear the prefix "/c".
    OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_INI, QString::fromLatin1(c.fileName));
    EXPECT_EQ(QString::fromLatin1(c.prefix), OvQUserPrefs::getGroupPrefix());
    EXPECT_EQ(QString::fromLatin1(c.iniFile), OvQUserPrefs::getIniFileName());
    EXPECT_EQ(QString::fromLatin1(c.iniDir), OvQUserPrefs::getIniDirectory());
  }

  // An empty name changes only the mode.
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_INI, QStringLiteral("/home/u/prefs"));
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_READ_INI, QString());
  EXPECT_EQ(OvQUserPrefs::SETTINGS_MODE_READ_INI, OvQUserPrefs::getSettingsMode());
  EXPECT_EQ(QStringLiteral("/prefs"), OvQUserPrefs::getGroupPrefix());
  EXPECT_EQ(QStringLiteral("prefs.ini"), OvQUserPrefs::getIniFileName());
}

// The order of the calls matters. READ_INI follows INI and must leave the INI format standing, and
// WRITE_INI follows NATIVE and must leave the native one, since these two modes use a different
// store for each direction.
TEST_F(UserPrefsTest, SetSettingsModeSetsTheFormatOnlyForModesZeroAndOne)
{
  OvQEnv *env = OvQEnv::getIt();
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_INI, QString());
  EXPECT_EQ(QSettings::IniFormat, env->getSettingsFormat());
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_READ_INI, QString());
  EXPECT_EQ(QSettings::IniFormat, env->getSettingsFormat());
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_NATIVE, QString());
  EXPECT_EQ(QSettings::NativeFormat, env->getSettingsFormat());
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_WRITE_INI, QString());
  EXPECT_EQ(QSettings::NativeFormat, env->getSettingsFormat());
}

TEST_F(UserPrefsTest, EachModeChoosesStorePrefixAndSearchPathPerDirection)
{
  struct Case
  {
    int mode;
    bool isWrite;
    bool isIni;
  };
  // Mode 0 is native both ways and mode 1 INI both ways. Mode 2 reads INI and writes native, and
  // mode 3 does the reverse.
  const Case cases[] = {
      {0, true, false}, {0, false, false}, {1, true, true},  {1, false, true},
      {2, true, false}, {2, false, true},  {3, true, true},  {3, false, false},
  };
  OvQEnv *env = OvQEnv::getIt();
  // Taken once before the loop, so a path that one case failed to restore is noticed instead of
  // becoming the next case's reference.
  const QString nativeSearchPath = env->getSettingsSearchPath();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.isWrite ? " write" : " read"));
    OvQUserPrefs::setSettingsMode(c.mode, QStringLiteral("/home/u/prefs"));
    ProbePrefs probe;
    if (c.isWrite)
      probe.saveState();
    else
      probe.readState();
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(1u, probe.myAccesses.size());
    const Access &access = probe.myAccesses[0];
    EXPECT_EQ(c.isIni ? QSettings::IniFormat : QSettings::NativeFormat, access.format);
    // The file name "/home/u/prefs" sets the prefix "/prefs" in every case, yet only INI accesses
    // put it in front of "/Client". Native accesses leave it out.
    EXPECT_EQ(c.isIni ? QStringLiteral("prefs/Client") : QStringLiteral("Client"), access.group);
    EXPECT_EQ(c.isIni ? iniSearchPath() : nativeSearchPath, access.searchPath);
    EXPECT_EQ(nativeSearchPath, env->getSettingsSearchPath()) << "search path not restored";
  }
}

// An empty name leaves the prefix as it stands, so this relies on each test starting with an empty
// one.
TEST_F(UserPrefsTest, IniReadsWithoutPrefixWhenNoFileNameWasGiven)
{
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_READ_INI, QString());
  ProbePrefs probe;
  probe.readState();
  ASSERT_EQ(1u, probe.myAccesses.size());
  EXPECT_EQ(QSettings::IniFormat, probe.myAccesses[0].format);
  EXPECT_EQ(QStringLiteral("Client"), probe.myAccesses[0].group);
}

TEST_F(UserPrefsTest, ValuesTravelBetweenTheStoresAsTheModesSay)
{
  // Written to the INI store in mode 1 ...
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_INI, QStringLiteral("/home/u/prefs"));
  ProbePrefs(42).saveState();

  // ... read back in modes 1 and 2, which read INI, but not in 0 and 3.
  struct Case
  {
    int mode;
    int expected;
  };
  // The empty names keep the prefix "/prefs" from the save above, so modes 1 and 2 look in the
  // group where 42 was written. Modes 0 and 3 look in the native store, which holds nothing yet.
  for (const Case &c : {Case{1, 42}, Case{2, 42}, Case{0, -1}, Case{3, -1}})
  {
    SCOPED_TRACE(c.mode);
    OvQUserPrefs::setSettingsMode(c.mode, QString());
    ProbePrefs probe(-1);
    // The stored key now decides whether there is state. Without it and without a legacy group
    // nothing is read, and the probe keeps its -1.
    probe.myIsStateAlways = false;
    probe.readState();
    EXPECT_EQ(c.expected, probe.myValue);
  }

  // Mode 2 writes native, mode 3 reads native.
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_READ_INI, QString());
  // The INI store still holds 42, so reading 7 below can only come from the native store.
  ProbePrefs(7).saveState();
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_WRITE_INI, QString());
  ProbePrefs native(-1);
  native.readState();
  EXPECT_EQ(7, native.myValue);
}

// The override changes only where preferences are read. It is kept apart from the environment's
// own domain, which saves go on using.
TEST_F(UserPrefsTest, DomainOverrideRedirectsReadsButNotWrites)
{
  OvQEnv *env = OvQEnv::getIt();
  const QString current = env->getDomain();
  const QString former = myRoot + QStringLiteral("/former.example");

  // Seeds the former domain by switching the environment to it for one save. It must be switched
  // back before the override is tested, or both domains would be the same.
  env->setDomain(former);
  ProbePrefs(5).saveState();
  env->setDomain(current);

  OvQUserPrefs::setDomain(former);
  EXPECT_TRUE(OvQUserPrefs::isDomainOverridden());
  ProbePrefs moved(-1);
  moved.readState();
  EXPECT_EQ(5, moved.myValue);
  EXPECT_EQ(current, env->getDomain());

  // The write goes to the current domain; the former one keeps its value.
  moved.myValue = 9;
  // The two domains now differ, 9 in the current one and 5 in the former. The reads below tell
  // them apart, with the override and then without it.
  moved.saveState();
  ProbePrefs fromFormer(-1);
  fromFormer.readState();
  EXPECT_EQ(5, fromFormer.myValue);

  // An empty domain ends the override.
  OvQUserPrefs::setDomain(QString());
  EXPECT_FALSE(OvQUserPrefs::isDomainOverridden());
  ProbePrefs fromCurrent(-1);
  fromCurrent.readState();
  EXPECT_EQ(9, fromCurrent.myValue);
}

TEST_F(UserPrefsTest, MissingStateFallsBackToTheLegacyGroupWhenThereIsOne)
{
  {
    OvQEnv *env = OvQEnv::getIt();
    // The inner scope destroys this object before the probes read, and QSettings writes its
    // pending changes when it is destroyed.
    std::unique_ptr<QSettings> settings(env->createSettings());
    settings->setValue(QStringLiteral("/OldClient/oldValue"), 31);
  }

  ProbePrefs without(-1);
  without.myIsStateAlways = false;
  without.readState();
  EXPECT_EQ(-1, without.myValue);
  EXPECT_TRUE(without.myAccesses.empty());
  EXPECT_TRUE(without.myLegacyGroupSeen.isEmpty());

  // There is no "/Client" state yet, so the read turns to "/OldClient" and takes 31 from its
  // "/oldValue" key.
  ProbePrefs legacy(-1);
  legacy.myIsStateAlways = false;
  legacy.myLegacyGroup = QStringLiteral("/OldClient");
  legacy.readState();
  EXPECT_EQ(31, legacy.myValue);
  EXPECT_EQ(QStringLiteral("OldClient"), legacy.myLegacyGroupSeen);

  // Once the group holds state, the legacy group is left alone.
  legacy.saveState();
  ProbePrefs current(-1);
  current.myIsStateAlways = false;
  current.myLegacyGroup = QStringLiteral("/OldClient");
  current.readState();
  // Both groups hold 31 by now, so the value alone does not show which was read. The empty legacy
  // group name and the single recorded access do.
  EXPECT_EQ(31, current.myValue);
  EXPECT_TRUE(current.myLegacyGroupSeen.isEmpty());
  ASSERT_EQ(1u, current.myAccesses.size());
}

// The legacy group gets the same prefix as the current one. Nothing is stored there, but the
// legacy read is still called, and that is enough to note the group.
TEST_F(UserPrefsTest, LegacyGroupIsReadInsideThePrefixGroup)
{
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_INI, QStringLiteral("/home/u/prefs"));
  ProbePrefs legacy(-1);
  legacy.myIsStateAlways = false;
  legacy.myLegacyGroup = QStringLiteral("/OldClient");
  legacy.readState();
  EXPECT_EQ(QStringLiteral("prefs/OldClient"), legacy.myLegacyGroupSeen);
}

TEST_F(UserPrefsTest, EveryAccessPutsTheFormatAndSearchPathBack)
{
  OvQEnv *env = OvQEnv::getIt();
  const QString searchPath = env->getSettingsSearchPath();
  for (int mode = 0; mode < 4; ++mode)
  {
    // The starting format matters only for modes 2 and 3. For modes 0 and 1 both passes are alike,
    // because setSettingsMode() overrides it.
    for (QSettings::Format before : {QSettings::NativeFormat, QSettings::IniFormat})
    {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " format " << before);
      OvQUserPrefs::setSettingsMode(mode, QStringLiteral("/home/u/prefs"));
      // Modes 0 and 1 choose the format themselves; 2 and 3 keep the start-up's.
      if (mode >= 2)
        env->setSettingsFormat(before);
      // Read after the mode is set, since modes 0 and 1 change the format in that call. Later
      // accesses must come back to this value.
      const QSettings::Format expected = env->getSettingsFormat();
      ProbePrefs probe;
      probe.readState();
      EXPECT_EQ(expected, env->getSettingsFormat()) << "after a read";
      EXPECT_EQ(searchPath, env->getSettingsSearchPath()) << "after a read";
      probe.saveState();
      EXPECT_EQ(expected, env->getSettingsFormat()) << "after a save";
      EXPECT_EQ(searchPath, env->getSettingsSearchPath()) << "after a save";
      // One read and one save, which shows that the checks above followed real accesses to a
      // store.
      ASSERT_EQ(2u, probe.myAccesses.size());
    }
  }
}

TEST_F(UserPrefsTest, OtherUsersOfTheFactoryKeepOneStoreWhateverThePrefsAccessed)
{
  // Mode 3 reads native and writes INI, mode 2 the reverse; the message
  // boxes' groups must not follow whichever access came last.
  OvQEnv *env = OvQEnv::getIt();
  for (int mode : {2, 3})
  {
    SCOPED_TRACE(mode);
    OvQUserPrefs::setSettingsMode(mode, QStringLiteral("/home/u/prefs"));
    ProbePrefs probe(1);
    probe.saveState();
    std::unique_ptr<QSettings> afterSave(env->createSettings());
    // The stored number is the mode itself, 2 and then 3, so a value left over from the first pass
    // cannot satisfy the second.
    afterSave->setValue(QStringLiteral("/Messages/shown"), mode);
    EXPECT_EQ(QSettings::NativeFormat, afterSave->format());
    const QString fileAfterSave = afterSave->fileName();
    // Destroying the writer first gets its value written out before a second object looks for it.
    afterSave.reset();
    probe.readState();
    std::unique_ptr<QSettings> afterRead(env->createSettings());
    EXPECT_EQ(QSettings::NativeFormat, afterRead->format());
    EXPECT_EQ(fileAfterSave, afterRead->fileName());
    EXPECT_EQ(mode, afterRead->value(QStringLiteral("/Messages/shown")).toInt());
  }
}

TEST(OvQUserPrefsNameTest, ServerNamesAreEscapedForKeysAndLists)
{
  struct Case
  {
    const char *name;
    const char *escaped;
  };
  // A slash separates groups in QSettings keys and a bar separates names in a list, so both become
  // a percent sign and two hex digits. The percent sign must be escaped too: otherwise a server
  // name that really reads "%2F" would come back as "/".
  const Case cases[] = {
      {"Lasers", "Lasers"},
      {"Sonar Ring-2", "Sonar Ring-2"},
      {"", ""},
      {"a/b", "a%2Fb"},
      {"../Client/isTcpOnly", "..%2FClient%2FisTcpOnly"},
      {"a|b", "a%7Cb"},
      {"a\\b", "a%5Cb"},
      {"100%", "100%25"},
      {"%2F", "%252F"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    EXPECT_EQ(QString::fromLatin1(c.escaped), OvQUserPrefs::escapeName(name));
    EXPECT_EQ(name, OvQUserPrefs::unescapeName(OvQUserPrefs::escapeName(name)));
  }
  // Stray percent texts written by hand read as they are.
  EXPECT_EQ("50%", OvQUserPrefs::unescapeName("50%"));
  // Neither sequence is a percent sign with two hex digits: "zz" is not hex and "%2" is a digit
  // short. Both stay as they are.
  EXPECT_EQ("%zz%2", OvQUserPrefs::unescapeName("%zz%2"));
  // Lower-case hex digits are accepted, although escapeName() writes upper-case ones.
  EXPECT_EQ("a/b", OvQUserPrefs::unescapeName("a%2fb"));

  // Each name is escaped before joining, so the bar inside "two|three" becomes "%7C" and cannot be
  // taken for a separator.
  const QStringList names{"one", "two|three", "a/b"};
  EXPECT_EQ("one|two%7Cthree|a%2Fb", OvQUserPrefs::joinNames(names));
  EXPECT_EQ(names, OvQUserPrefs::splitNames(OvQUserPrefs::joinNames(names)));
  // Empty pieces from leading, doubled or trailing bars are dropped, so an empty name cannot come
  // back out of a list.
  EXPECT_EQ((QStringList{"x", "y"}), OvQUserPrefs::splitNames("|x||y|"));
  EXPECT_TRUE(OvQUserPrefs::splitNames(QString()).isEmpty());
}

TEST_F(UserPrefsTest, NotifyObserversEmitsPrefsChanged)
{
  ProbePrefs probe;
  int count = 0;
  // Without a receiver object the lambda runs directly inside the emit, so the count is up to date
  // when notifyObservers() returns and no event loop is needed.
  QObject::connect(&probe, &OvQUserPrefs::prefsChanged, [&count]() { ++count; });
  probe.notifyObservers();
  EXPECT_EQ(1, count);
  probe.saveState();
  probe.readState();
  EXPECT_EQ(1, count) << "reading and writing are silent";
}

/// Colour and font entries, on an INI file of the test's own.
class EntryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    myFileName = QString::fromStdString(myDir.file("entries.ini"));
  }

  /// A settings object over the file after writing raw INI text into it.
  /// Each call writes a file of its own: Qt caches what it read of a file, and
  /// a rewrite of the same size within the same second may go unseen.
  std::unique_ptr<QSettings> settingsWith(const std::string &text)
  {
    myFileName = QString::fromStdString(myDir.file("entries" + std::to_string(++myFileCount) + ".ini"));
    // QSettings keeps keys without a group in the INI section "[General]", so an entry "color=..."
    // is found under the plain key "color".
    writeFileText(myFileName.toStdString(), "[General]\n" + text);
    return std::make_unique<QSettings>(myFileName, QSettings::IniFormat);
  }

  TempDir myDir{"prefs-entries"};
  QString myFileName;
  int myFileCount = 0;
  ProbePrefs myPrefs;
};

TEST_F(EntryTest, ColourIsStoredAsTheSignedPackedValue)
{
  {
    // Scoped so that the file is written before a second object reads it.
    QSettings settings(myFileName, QSettings::IniFormat);
    myPrefs.writeColor(&settings, QStringLiteral("red"), QColor(255, 0, 0));
    myPrefs.writeColor(&settings, QStringLiteral("grey"), QColor(160, 160, 164));
  }
  QSettings settings(myFileName, QSettings::IniFormat);
  // Opaque red packs to 0xFFFF0000, which is 4294901760. Read as a signed 32-bit number that is
  // 4294901760 - 4294967296 = -65536.
  EXPECT_EQ(-65536, settings.value(QStringLiteral("red")).toInt());
  EXPECT_EQ(QColor(255, 0, 0), myPrefs.readColor(&settings, QStringLiteral("red"), Qt::black));
  EXPECT_EQ(QColor(160, 160, 164), myPrefs.readColor(&settings, QStringLiteral("grey"), Qt::black));
}

TEST_F(EntryTest, UnreadableColourGivesTheDefaultWithADebugMessage)
{
  struct Case
  {
    const char *entry;
    const char *why;
  };
  // An empty entry leaves only the section line in the file, so the key is missing. "12abc" must
  // fail as a whole and not be read as 12.
  const Case cases[] = {
      {"", "missing key"},
      {"color=blue\n", "not a number"},
      {"color=12abc\n", "trailing garbage"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.why);
    auto settings = settingsWith(c.entry);
    QtMessageCapture qt;
    EXPECT_EQ(QColor(0, 255, 0), myPrefs.readColor(settings.get(), QStringLiteral("color"), QColor(0, 255, 0)));
    // The message shows the default as hex in the order alpha, red, green, blue, so opaque green
    // reads ff00ff00.
    EXPECT_TRUE(qt.messages(QtDebugMsg).contains(
        QStringLiteral("OvQUserPrefs::readColor(color) failed; returning default ff00ff00")))
        << qPrintable(qt.messages().join('\n'));
  }
}

TEST_F(EntryTest, ColourWrittenByEarlierReleasesReads)
{
  auto settings = settingsWith("color=-16776961\n"); // 0xFF0000FF
  EXPECT_EQ(QColor(0, 0, 255), myPrefs.readColor(settings.get(), QStringLiteral("color"), Qt::black));
}

TEST_F(EntryTest, FontRoundTripKeepsItsAttributes)
{
  QFont font(QStringLiteral("Courier"));
  font.setPointSizeF(11.5);
  font.setWeight(QFont::Bold);
  font.setItalic(true);
  font.setUnderline(true);
  font.setStrikeOut(true);
  font.setFixedPitch(true);
  {
    QSettings settings(myFileName, QSettings::IniFormat);
    myPrefs.writeFont(&settings, QStringLiteral("font"), font);
  }
  QSettings settings(myFileName, QSettings::IniFormat);
  // The -1 is the pixel size of a font sized in points, 5 is the AnyStyle hint and 75 is bold on
  // the stored weight scale. The value contains commas, yet toString() gives it back whole,
  // because QSettings quotes such strings when writing.
  EXPECT_EQ(QStringLiteral("Courier,11.5,-1,5,75,1,1,1,1,0"),
            settings.value(QStringLiteral("font")).toString());
  QFont read = myPrefs.readFont(&settings, QStringLiteral("font"), QFont());
  EXPECT_EQ(QStringLiteral("Courier"), read.family());
  EXPECT_DOUBLE_EQ(11.5, read.pointSizeF());
  EXPECT_EQ(QFont::Bold, read.weight());
  EXPECT_TRUE(read.italic());
  EXPECT_TRUE(read.underline());
  EXPECT_TRUE(read.strikeOut());
  EXPECT_TRUE(read.fixedPitch());
}

TEST_F(EntryTest, FontTextsOfEveryAcceptedLength)
{
  struct Case
  {
    const char *entry;
    const char *family;
    double pointSize;
    int pixelSize; // -1 when sized in points
    QFont::Weight weight;
    bool italic;
    QFont::StyleHint hint;
  };
  // A text with only a family takes its size from a default-constructed font, not from the size 3
  // of the fallback passed to readFont().
  const QFont plain;
  // In the ten-field form, hint and weight are the fourth and fifth fields. Without the pixel size
  // they move up by one, so "Times,14,1,63,1,..." has hint 1 (Times), weight 63 (DemiBold) and
  // italic on.
  const Case cases[] = {
      // ten fields, as written; quoted and unquoted (the latter reads as a list)
      {"font=\"Helvetica,12,-1,5,50,0,0,0,0,0\"\n", "Helvetica", 12, -1, QFont::Normal, false, QFont::AnyStyle},
      {"font=Times,9,-1,1,75,1,0,0,0,0\n", "Times", 9, -1, QFont::Bold, true, QFont::Times},
      // ten fields sized in pixels
      {"font=\"Fixed,-1,13,2,25,0,0,0,1,0\"\n", "Fixed", -1, 13, QFont::Light, false, QFont::Courier},
      // nine fields: no pixel size
      {"font=\"Times,14,1,63,1,0,0,0,0\"\n", "Times", 14, -1, QFont::DemiBold, true, QFont::Times},
      // one or two fields: family (and size) only
      {"font=Lucida\n", "Lucida", plain.pointSizeF(), -1, QFont::Normal, false, QFont::AnyStyle},
      {"font=\"Lucida,20\"\n", "Lucida", 20, -1, QFont::Normal, false, QFont::AnyStyle},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.entry);
    auto settings = settingsWith(c.entry);
    QFont read = myPrefs.readFont(settings.get(), QStringLiteral("font"), QFont(QStringLiteral("Default"), 3));
    EXPECT_EQ(QString::fromLatin1(c.family), read.family());
    // QFont reports -1 as the size in the unit it was not given, so only the unit in use is
    // compared.
    if (c.pixelSize > 0)
      EXPECT_EQ(c.pixelSize, read.pixelSize());
    else
      EXPECT_DOUBLE_EQ(c.pointSize, read.pointSizeF());
    EXPECT_EQ(c.weight, read.weight());
    EXPECT_EQ(c.italic, read.italic());
    EXPECT_EQ(c.hint, read.styleHint());
  }
}

TEST_F(EntryTest, BadFontTextGivesTheDefaultWithMessages)
{
  const QFont def(QStringLiteral("Default"), 3);
  struct Case
  {
    const char *entry;
    bool isRefusedByParser;
  };
  // A missing key is noticed before any parsing, so only readFont() reports it. The other texts
  // reach the parser, which adds its own message.
  const Case cases[] = {
      {"", false},                                       // missing key
      {"font=\"a,1,2,3,4\"\n", true},                    // five fields
      {"font=\"a,1,2,3,4,5,6,7,8,9,10,11\"\n", true},    // twelve fields
      {"font=\",,,\"\n", true},                          // nothing but separators
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.entry);
    auto settings = settingsWith(c.entry);
    QtMessageCapture qt;
    QFont read = myPrefs.readFont(settings.get(), QStringLiteral("font"), def);
    EXPECT_EQ(def, read);
    EXPECT_TRUE(qt.messages(QtDebugMsg).contains(QStringLiteral("OvQUserPrefs::readFont(font) error reading")));
    EXPECT_EQ(c.isRefusedByParser, qt.contains(QStringLiteral("OvQFontText::fromText invalid description")));
  }
}

TEST(OvQFontTextTest, WeightsMapBothWays)
{
  struct Case
  {
    int stored;
    QFont::Weight qt;
  };
  const Case cases[] = {
      {25, QFont::Light}, {50, QFont::Normal}, {63, QFont::DemiBold},
      {75, QFont::Bold},  {87, QFont::Black},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(c.qt, OvQFontText::fromStoredWeight(c.stored));
    EXPECT_EQ(c.stored, OvQFontText::toStoredWeight(c.qt));
  }
  // Values between the named weights go to the nearest one.
  EXPECT_EQ(QFont::Bold, OvQFontText::fromStoredWeight(73));
  EXPECT_EQ(QFont::Normal, OvQFontText::fromStoredWeight(52));
  EXPECT_EQ(50, OvQFontText::toStoredWeight(420));
  EXPECT_EQ(75, OvQFontText::toStoredWeight(690));
}

// The font is an output that may be touched only once the text is accepted. Three fields and an
// empty text are both refused, with one message each.
TEST(OvQFontTextTest, RefusedTextLeavesTheFontAlone)
{
  QFont font(QStringLiteral("Keep"), 17);
  QtMessageCapture qt;
  EXPECT_FALSE(OvQFontText::fromText(QStringLiteral("a,b,c"), &font));
  EXPECT_FALSE(OvQFontText::fromText(QString(), &font));
  EXPECT_EQ(QStringLiteral("Keep"), font.family());
  EXPECT_EQ(17, font.pointSize());
  EXPECT_EQ(2, qt.count(QStringLiteral("OvQFontText::fromText invalid description")));
}

} // namespace
