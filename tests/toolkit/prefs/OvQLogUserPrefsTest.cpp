// Log preferences: defaults, the stored texts of type and level, which
// setters signal, the refusal of the scripting stream and copying.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQLogUserPrefs.h"

#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>

namespace {

/// A settings object over an INI file of the test's own, opened in "/Logging".
class LogPrefsFileTest : public ::testing::Test
{
protected:
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without its
  // directory.
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    // The file that open() uses until openWith() puts another name in its place.
    myFileName = QString::fromStdString(myDir.file("log.ini"));
  }

  // The group is already open on return, so keys are relative to it. QSettings drops leading
  // slashes, which is why "/Logging" here matches the [Logging] section that openWith() writes.
  std::unique_ptr<QSettings> open()
  {
    auto settings = std::make_unique<QSettings>(myFileName, QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("/Logging"));
    return settings;
  }
  /// Each call writes a file of its own: Qt caches what it read of a file, and
  /// a rewrite of the same size within the same second may go unseen.
  std::unique_ptr<QSettings> openWith(const std::string &lines)
  {
    // The counter goes up before it is used: the first file is log1.ini, which cannot clash with
    // the log.ini named in SetUp(). The new name is kept, so a later open() sees the same file.
    myFileName = QString::fromStdString(myDir.file("log" + std::to_string(++myFileCount) + ".ini"));
    writeFileText(myFileName.toStdString(), "[Logging]\n" + lines);
    return open();
  }

  TempDir myDir{"logprefs"};
  QString myFileName;
  // GoogleTest builds a new fixture for each test, so the count starts at 0 again every time.
  int myFileCount = 0;
};

// Shared by the tests for a new object, for a read of an empty group and for createDefault(), so a
// changed default has to be adapted in one place only.
void expectDefaults(const OvQLogUserPrefs &prefs)
{
  EXPECT_FALSE(prefs.isLogInit());
  EXPECT_EQ(OvLog::None, prefs.getType());
  EXPECT_EQ(OvLog::Verbose, prefs.getLevel());
  EXPECT_TRUE(prefs.getFileName().isEmpty());
  EXPECT_TRUE(prefs.getAltFileName().isEmpty());
  EXPECT_FALSE(prefs.isAppendDateTime());
  EXPECT_EQ(-1, prefs.getDaysToSaveAppended());
  EXPECT_TRUE(prefs.isSaveBackup());
  EXPECT_TRUE(prefs.isTimestamp());
  EXPECT_TRUE(prefs.isIncludeGui());
  EXPECT_FALSE(prefs.isTraceCommands());
}

TEST_F(LogPrefsFileTest, DefaultsAndAnEmptyGroupGiveTheSameValues)
{
  OvQLogUserPrefs prefs(false);
  EXPECT_EQ(QStringLiteral("/Logging"), prefs.getGroupName());
  expectDefaults(prefs);
  // Only the section header is written, so the read finds no key at all and must end with the same
  // values as a new object.
  auto settings = openWith("");
  prefs.doReadState(settings.get());
  expectDefaults(prefs);
}

TEST_F(LogPrefsFileTest, SaveWritesTextsAndRoundTrips)
{
  OvQLogUserPrefs prefs(false);
  // The ten setters below all move away from the defaults. A value that is not saved, or saved but
  // not read, then shows up as its default in the second object.
  prefs.setType(OvLog::File);
  prefs.setLevel(OvLog::Normal);
  prefs.setFileName(QStringLiteral("/var/log/robot.log"));
  prefs.setAltFileName(QStringLiteral("/tmp/alt.log"));
  prefs.setAppendDateTime(true);
  prefs.setDaysToSaveAppended(7);
  prefs.setSaveBackup(false);
  prefs.setTimestamp(false);
  prefs.setIncludeGui(false);
  prefs.setTraceCommands(true);
  {
    // The scope ends the life of the QSettings object, whose destructor writes pending changes to
    // the file. The object opened next reads what was saved.
    auto settings = open();
    prefs.doSaveState(settings.get());
  }

  auto settings = open();
  EXPECT_EQ(QStringLiteral("File"), settings->value(QStringLiteral("/type")).toString());
  EXPECT_EQ(QStringLiteral("Normal"), settings->value(QStringLiteral("/level")).toString());
  EXPECT_TRUE(settings->contains(QStringLiteral("/isTraceCmd")));
  // The init flag gets no key of this name when saved, so it describes the running log and is not
  // a stored preference.
  EXPECT_FALSE(settings->contains(QStringLiteral("/isLogInit")));

  OvQLogUserPrefs read(false);
  read.doReadState(settings.get());
  EXPECT_EQ(OvLog::File, read.getType());
  EXPECT_EQ(OvLog::Normal, read.getLevel());
  EXPECT_EQ(QStringLiteral("/var/log/robot.log"), read.getFileName());
  EXPECT_EQ(QStringLiteral("/tmp/alt.log"), read.getAltFileName());
  EXPECT_TRUE(read.isAppendDateTime());
  EXPECT_EQ(7, read.getDaysToSaveAppended());
  EXPECT_FALSE(read.isSaveBackup());
  EXPECT_FALSE(read.isTimestamp());
  EXPECT_FALSE(read.isIncludeGui());
  EXPECT_TRUE(read.isTraceCommands());
}

// Writing and reading fall back differently. An impossible number such as 9 or -1 is written as
// "StdOut", while an unknown text is read as None; likewise level 3 is written as "Normal", but an
// unknown level text is read as Verbose.
TEST(OvQLogUserPrefsTextTest, OutOfRangeNumbersAreWrittenAsStdOutAndNormal)
{
  EXPECT_EQ(QStringLiteral("StdOut"), OvQLogUserPrefs::typeText(9));
  EXPECT_EQ(QStringLiteral("StdOut"), OvQLogUserPrefs::typeText(-1));
  EXPECT_EQ(QStringLiteral("None"), OvQLogUserPrefs::typeText(OvLog::None));
  EXPECT_EQ(QStringLiteral("Normal"), OvQLogUserPrefs::levelText(3));
  EXPECT_EQ(QStringLiteral("Terse"), OvQLogUserPrefs::levelText(OvLog::Terse));
}

TEST_F(LogPrefsFileTest, StoredTypeAndLevelTexts)
{
  struct Case
  {
    const char *lines;
    OvLog::LogType type;
    OvLog::LogLevel level;
    const char *debugMessage; // nullptr when none
  };
  // The texts are case-sensitive: "File" is accepted, "file" is not. "Wendrel" ends in the refusal
  // made by setType() with that method's message, whereas "Syslog" is reported as an invalid type.
  // A bad level leaves a good type alone: StdErr stays although "Loud" becomes Verbose.
  const Case cases[] = {
      {"type=StdOut\nlevel=Terse\n", OvLog::StdOut, OvLog::Terse, nullptr},
      {"type=StdErr\nlevel=Normal\n", OvLog::StdErr, OvLog::Normal, nullptr},
      {"type=File\nlevel=Verbose\n", OvLog::File, OvLog::Verbose, nullptr},
      {"type=None\n", OvLog::None, OvLog::Verbose, nullptr},
      {"type=Wendrel\n", OvLog::None, OvLog::Verbose,
       "OvQLogUserPrefs::setType - invalid log type, resetting to None"},
      {"type=Syslog\n", OvLog::None, OvLog::Verbose, "OvQLogUserPrefs::invalid type Syslog"},
      {"type=file\n", OvLog::None, OvLog::Verbose, "OvQLogUserPrefs::invalid type file"},
      {"type=StdErr\nlevel=Loud\n", OvLog::StdErr, OvLog::Verbose, "OvQLogUserPrefs::invalid level Loud"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.lines);
    auto settings = openWith(c.lines);
    OvQLogUserPrefs prefs(false);
    prefs.setLevel(OvLog::Terse); // a missing level reads as Verbose, not as the current one
    // Capturing starts after the setup and right before the read, so the messages checked below
    // belong to doReadState().
    QtMessageCapture qt;
    prefs.doReadState(settings.get());
    EXPECT_EQ(c.type, prefs.getType());
    EXPECT_EQ(c.level, prefs.getLevel());
    // A row with a message only asks that it be among those logged; a row without one demands
    // complete silence.
    if (c.debugMessage != nullptr)
      EXPECT_TRUE(qt.messages(QtDebugMsg).contains(QString::fromLatin1(c.debugMessage)))
          << qPrintable(qt.messages().join('\n'));
    else
      EXPECT_TRUE(qt.messages().isEmpty()) << qPrintable(qt.messages().join('\n'));
  }
}

TEST_F(LogPrefsFileTest, UnreadableOrMissingFlagsKeepTheCurrentValues)
{
  // Three kinds of input in one read: two texts that are no bool and no number, one valid value
  // that must still be applied, and keys that are missing.
  auto settings = openWith("isTimestamp=maybe\ndaysToSaveAppended=soon\nisSaveBackup=false\n");
  OvQLogUserPrefs prefs(false);
  // A plain conversion of "soon" to a number would give 0 and the default is -1, so the 3 found
  // afterwards can only be the kept value.
  prefs.setDaysToSaveAppended(3);
  // The default is true, so the flag is turned off first to tell keeping the current value from
  // resetting it.
  prefs.setIncludeGui(false);
  prefs.doReadState(settings.get());
  EXPECT_TRUE(prefs.isTimestamp());
  EXPECT_EQ(3, prefs.getDaysToSaveAppended());
  EXPECT_FALSE(prefs.isSaveBackup());
  EXPECT_FALSE(prefs.isIncludeGui()); // missing key
}

TEST_F(LogPrefsFileTest, ReadingATypeChangeSignalsButALevelChangeDoesNot)
{
  OvQLogUserPrefs prefs(false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  // None equals the current type, while the level goes from Verbose to Terse. The level change
  // stays silent here, although setLevel() signals the same change when called directly.
  auto settings = openWith("type=None\nlevel=Terse\n");
  prefs.doReadState(settings.get());
  EXPECT_EQ(0, spy.count());
  // The type changes from None to StdErr and gives the one signal. The level is missing and so
  // returns from Terse to Verbose, again without a signal of its own.
  settings = openWith("type=StdErr\n");
  prefs.doReadState(settings.get());
  EXPECT_EQ(1, spy.count());
}

TEST(OvQLogUserPrefsSignalTest, WhichSettersSignal)
{
  struct Case
  {
    const char *name;
    std::function<void(OvQLogUserPrefs &)> change;
    int emitted;
  };
  // The last five rows make a real change and still expect 0. Whoever changes only the alternative
  // file name, date appending, days, backup or init flag gets no prefsChanged() from the setter.
  const Case cases[] = {
      {"type", [](OvQLogUserPrefs &p) { p.setType(OvLog::StdErr); }, 1},
      {"same type", [](OvQLogUserPrefs &p) { p.setType(OvLog::None); }, 0},
      {"level", [](OvQLogUserPrefs &p) { p.setLevel(OvLog::Terse); }, 1},
      {"same level", [](OvQLogUserPrefs &p) { p.setLevel(OvLog::Verbose); }, 0},
      {"file name", [](OvQLogUserPrefs &p) { p.setFileName(QStringLiteral("x.log")); }, 1},
      {"same file name", [](OvQLogUserPrefs &p) { p.setFileName(QString()); }, 0},
      {"time stamp", [](OvQLogUserPrefs &p) { p.setTimestamp(false); }, 1},
      {"include gui", [](OvQLogUserPrefs &p) { p.setIncludeGui(false); }, 1},
      {"trace", [](OvQLogUserPrefs &p) { p.setTraceCommands(true); }, 1},
      {"same trace", [](OvQLogUserPrefs &p) { p.setTraceCommands(false); }, 0},
      {"alt file name", [](OvQLogUserPrefs &p) { p.setAltFileName(QStringLiteral("y")); }, 0},
      {"append", [](OvQLogUserPrefs &p) { p.setAppendDateTime(true); }, 0},
      {"days", [](OvQLogUserPrefs &p) { p.setDaysToSaveAppended(14); }, 0},
      {"backup", [](OvQLogUserPrefs &p) { p.setSaveBackup(false); }, 0},
      {"log init", [](OvQLogUserPrefs &p) { p.setLogInit(true); }, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The "same" rows count on default values, so no object is carried over from one row to the
    // next.
    OvQLogUserPrefs prefs(false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    c.change(prefs);
    EXPECT_EQ(c.emitted, spy.count());
  }
}

TEST(OvQLogUserPrefsSignalTest, WendrelIsRefused)
{
  OvQLogUserPrefs prefs(false);
  // Starting from File makes the fall back to None a change that can be seen and counted. From the
  // default None the type would look the same before and after. The spy is created after this call
  // and counts only the refusal.
  prefs.setType(OvLog::File);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  QtMessageCapture qt;
  prefs.setType(OvLog::Wendrel);
  EXPECT_EQ(OvLog::None, prefs.getType());
  EXPECT_EQ(1, spy.count());
  EXPECT_TRUE(qt.messages(QtDebugMsg).contains(
      QStringLiteral("OvQLogUserPrefs::setType - invalid log type, resetting to None")));
}

TEST(OvQLogUserPrefsCopyTest, SetPrefsCopiesEverythingAndSignalsOnce)
{
  // All eleven values differ from their defaults, including those whose setters do not signal, so
  // a field left out of the copy is found by the checks below.
  OvQLogUserPrefs source(false);
  source.setLogInit(true);
  source.setType(OvLog::File);
  source.setLevel(OvLog::Terse);
  source.setFileName(QStringLiteral("a.log"));
  source.setAltFileName(QStringLiteral("b.log"));
  source.setAppendDateTime(true);
  source.setDaysToSaveAppended(2);
  source.setSaveBackup(false);
  source.setTimestamp(false);
  source.setIncludeGui(false);
  source.setTraceCommands(true);

  OvQLogUserPrefs target(false);
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  // Several of these values would signal on their own through the setters; a listener still hears
  // of the copy just once.
  EXPECT_EQ(1, spy.count());

  std::unique_ptr<OvQUserPrefs> cloned(source.clone());
  OvQLogUserPrefs *clone = qobject_cast<OvQLogUserPrefs *>(cloned.get());
  ASSERT_NE(nullptr, clone);
  // Without a parent the clone belongs to the caller alone, so the unique_ptr may delete it
  // without a second owner doing the same.
  EXPECT_EQ(nullptr, clone->parent());
  // The copy made by setPrefs() and the one made by clone() go through the same checks, so the two
  // ways cannot drift apart unnoticed.
  for (const OvQLogUserPrefs *copy : std::initializer_list<const OvQLogUserPrefs *>{&target, clone})
  {
    EXPECT_TRUE(copy->isLogInit());
    EXPECT_EQ(OvLog::File, copy->getType());
    EXPECT_EQ(OvLog::Terse, copy->getLevel());
    EXPECT_EQ(QStringLiteral("a.log"), copy->getFileName());
    EXPECT_EQ(QStringLiteral("b.log"), copy->getAltFileName());
    EXPECT_TRUE(copy->isAppendDateTime());
    EXPECT_EQ(2, copy->getDaysToSaveAppended());
    EXPECT_FALSE(copy->isSaveBackup());
    EXPECT_FALSE(copy->isTimestamp());
    EXPECT_FALSE(copy->isIncludeGui());
    EXPECT_TRUE(copy->isTraceCommands());
  }

  // The source is still filled with other values, so passing expectDefaults() means that none of
  // them leaked into the new object.
  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  ASSERT_NE(nullptr, qobject_cast<OvQLogUserPrefs *>(defaults.get()));
  expectDefaults(*qobject_cast<OvQLogUserPrefs *>(defaults.get()));
}

TEST(OvQLogUserPrefsCopyTest, SetPrefsRefusesNullAndOtherClasses)
{
  // A second preferences class that exists only for its type. Its methods do the least the
  // interface allows, as the test uses it purely as a source of the wrong class.
  class OtherPrefs : public OvQUserPrefs
  {
  public:
    bool setPrefs(const OvQUserPrefs *) override { return false; }
    OvQUserPrefs *clone() override { return nullptr; }
    OvQUserPrefs *createDefault() override { return nullptr; }
    QString getGroupName() const override { return QStringLiteral("/Other"); }
    void doSaveState(QSettings *) override {}
    void doReadState(QSettings *) override {}
  } other;
  OvQLogUserPrefs prefs(false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  EXPECT_FALSE(prefs.setPrefs(nullptr));
  // copyPrefs() is called directly here and has to check the class of its source itself, returning
  // false for one that is not a log preferences object.
  EXPECT_FALSE(prefs.copyPrefs(&other));
  // A refused copy must leave listeners undisturbed, so neither of the two attempts may signal.
  EXPECT_EQ(0, spy.count());
}

/// The live object reads at once and saves on quit; a working copy does neither.
TEST(OvQLogUserPrefsReadNowTest, ReadNowReadsTheGroupAndSavesOnQuit)
{
  OvQEnv *env = OvQEnv::getIt();
  // The environment is shared by the whole process, so the domain is remembered here and put back
  // below; otherwise later tests would use this test's settings.
  const QString domain = env->getDomain();
  // The directory serves only for its unique name. The last part of its path goes into the domain:
  // a path ending in "/abc" gives "logprefs-abc.example".
  TempDir dir("logprefs-domain");
  // Checked before the domain is changed, since a failed ASSERT leaves the function at once and
  // would skip the line that restores it.
  ASSERT_TRUE(dir.ok());
  // A domain of this test's own keeps its "/Logging" apart from every other.
  env->setDomain(QStringLiteral("logprefs-") + QString::fromStdString(dir.path()).section('/', -1) +
                 QStringLiteral(".example"));
  {
    // Fills the group under the new domain first, so that the object built with true has something
    // other than defaults to read.
    OvQLogUserPrefs saved(false);
    saved.setType(OvLog::StdErr);
    saved.setLevel(OvLog::Terse);
    saved.saveState();
  }
  // Both objects must be built while the test's domain is still set, because the first one reads
  // its values during construction.
  OvQLogUserPrefs live(true);
  OvQLogUserPrefs copy(false);
  // Restored before the checks, so even a failing one leaves the domain as it was. The values have
  // already been read and do not depend on it any more.
  env->setDomain(domain);

  EXPECT_EQ(OvLog::StdErr, live.getType());
  EXPECT_EQ(OvLog::Terse, live.getLevel());
  // StdErr was in the store when this object was built, so None shows that building with false
  // reads nothing.
  EXPECT_EQ(OvLog::None, copy.getType());
  QCoreApplication *app = QCoreApplication::instance();
  // disconnect() tells whether the connection was there.
  EXPECT_TRUE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &live, &OvQUserPrefs::saveState));
  EXPECT_FALSE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &copy, &OvQUserPrefs::saveState));
}

} // namespace
