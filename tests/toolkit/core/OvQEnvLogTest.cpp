// The environment's log set-up on real files: backups, dated names, plain
// logs started afresh, a level change that keeps the file in use, failures,
// the clean-up of old dated files and the routing of Qt's own messages.
#include <gtest/gtest.h>

#include "OvLog.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQLogUserPrefs.h"
#include "OvQLogFileNames.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

bool contains(const std::string &text, const std::string &part)
{
  return text.find(part) != std::string::npos;
}

// Sets access and modification time alike, in whole seconds. A failed assertion in here returns
// from this helper, not from the test that called it.
void setModified(const std::string &path, const QDateTime &when)
{
  struct utimbuf times;
  times.actime = static_cast<time_t>(when.toSecsSinceEpoch());
  times.modtime = times.actime;
  ASSERT_EQ(0, utime(path.c_str(), &times)) << path;
}

TEST(OvQLogFileNamesTest, DatedNamesPutTheTimeBeforeTheLastExtension)
{
  const QDateTime when(QDate(2009, 3, 2), QTime(14, 5, 9));
  struct Case
  {
    const char *fileName;
    const char *expected;
  };
  // A dot begins an extension here if it comes after the last slash and not at the start of the
  // name: a.b.log is split before .log, while log.d/robot and .hidden get the time at their end.
  const Case cases[] = {
      {"robot.log", "robot_20090302_140509.log"},
      {"a.b.log", "a.b_20090302_140509.log"},
      {"robot", "robot_20090302_140509"},
      {"/var/log/robot.log", "/var/log/robot_20090302_140509.log"},
      {"/var/log.d/robot", "/var/log.d/robot_20090302_140509"},
      {"logs/.hidden", "logs/.hidden_20090302_140509"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(QString::fromLatin1(c.expected),
              OvQLogFileNames::datedFileName(QString::fromLatin1(c.fileName), when));
  }
  // The wildcard goes through the same insertion as a real time, with one question mark for each
  // digit, so it matches names of the dated form.
  EXPECT_EQ(QStringLiteral("/d/robot_????????_??????.log"),
            OvQLogFileNames::insertBeforeExtension(QStringLiteral("/d/robot.log"),
                                                   QLatin1String(OvQLogFileNames::DATE_TIME_WILDCARD)));
  // Midnight and single-digit fields keep their leading zeros, hours run to 23.
  EXPECT_EQ(QStringLiteral("x_20100105_230007.log"),
            OvQLogFileNames::datedFileName(QStringLiteral("x.log"),
                                           QDateTime(QDate(2010, 1, 5), QTime(23, 0, 7))));
}

TEST(OvQLogFileNamesTest, OnlyDatedFilesOlderThanTheCutOffAreDeleted)
{
  TempDir dir("envlog-prune");
  ASSERT_TRUE(dir.ok());
  const QDateTime now(QDate(2009, 3, 10), QTime(12, 0, 0));
  // Three days before noon on 10 March is noon on 7 March; a file goes if it was modified before
  // that moment, so one modified exactly then stays.
  const QDateTime cutOff = now.addDays(-3);
  struct Entry
  {
    const char *name;
    QDateTime modified;
    bool isDirectory;
    bool isDeleted;
  };
  // Age is taken from the modification time, not from the date in the name: the January 2 and 3
  // files stay though their names are months old. The two rows marked for deletion have the dated
  // form, are plain files and were modified before the cut-off.
  const Entry entries[] = {
      {"robot_20090101_000000.log", cutOff.addSecs(-1), false, true},
      {"ROBOT_20090101_000001.log", cutOff.addDays(-9), false, false}, // other name
      {"robot_20090102_000000.log", cutOff, false, false},             // exactly at the cut-off
      {"robot_20090103_000000.log", cutOff.addSecs(3600), false, false},
      {"robot.log", cutOff.addDays(-30), false, false},                // the undated log
      {"other_20090101_000000.log", cutOff.addDays(-30), false, false},
      {"robot_2009_01.log", cutOff.addDays(-30), false, false},
      {"robot_20090104_000000.log.bak", cutOff.addDays(-30), false, false},
      {"robot_20090105_000000.log", cutOff.addDays(-30), true, false}, // not a file
      {"robot_20090106_000000.log", cutOff.addDays(-30), false, true},
  };
  for (const Entry &e : entries)
  {
    std::string path = dir.file(e.name);
    if (e.isDirectory)
    {
      ASSERT_EQ(0, mkdir(path.c_str(), 0755));
    }
    else
    {
      dir.write(e.name, "x");
    }
    // Comes after the entry is made, since writing the file sets its modification time to the
    // present.
    setModified(path, e.modified);
  }

  const QString logName = QString::fromStdString(dir.file("robot.log"));
  {
    // Day counts below 1 keep everything.
    LogCapture cap(OvLog::Verbose);
    OvQLogFileNames::deleteOldFiles(logName, 0, now);
    OvQLogFileNames::deleteOldFiles(logName, -1, now);
    EXPECT_EQ(sizeof(entries) / sizeof(entries[0]), dir.entries().size());
    EXPECT_EQ(0u, cap.count("will delete"));
  }

  // A new capture at Normal shows that deletions are announced at that level, and starts the count
  // at nothing.
  LogCapture cap(OvLog::Normal);
  OvQLogFileNames::deleteOldFiles(logName, 3, now);
  const std::vector<std::string> left = dir.entries();
  for (const Entry &e : entries)
  {
    SCOPED_TRACE(e.name);
    bool isLeft = std::find(left.begin(), left.end(), e.name) != left.end();
    EXPECT_EQ(!e.isDeleted, isLeft);
    EXPECT_EQ(e.isDeleted, cap.contains(std::string("OvQEnv::deleteOldLogFiles() will delete ") + e.name +
                                        " (last modified "));
  }
  EXPECT_EQ(2u, cap.count("will delete"));
}

TEST(OvQLogQtMessageTest, QtMessagesGoToTheLogAtTheirLevels)
{
  struct Case
  {
    QtMsgType type;
    int captureLevel;
    const char *expected; // nullptr: nothing logged
  };
  // The rows mark the level at which a type gets through. A debug message needs Verbose; warnings
  // and information pass at Normal but not at Terse; critical and fatal ones pass even at Terse.
  // The fatal one gets a prefix and the call returns, so the loop goes on.
  const Case cases[] = {
      {QtDebugMsg, OvLog::Verbose, "qt-message"},
      {QtDebugMsg, OvLog::Normal, nullptr},
      {QtWarningMsg, OvLog::Normal, "qt-message"},
      {QtWarningMsg, OvLog::Terse, nullptr},
      {QtFatalMsg, OvLog::Terse, "OvQFatal: qt-message"},
      {QtCriticalMsg, OvLog::Terse, "qt-message"},
      {QtInfoMsg, OvLog::Normal, "qt-message"},
      {QtInfoMsg, OvLog::Terse, nullptr},
  };
  const QMessageLogContext context;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.captureLevel);
    LogCapture cap(c.captureLevel);
    // A '%' in the text is printed as it stands.
    OvQ::logQtMessage(c.type, context, QStringLiteral("qt-message"));
    // If the text were used as a printf format, %s would fetch an argument that was not passed.
    OvQ::logQtMessage(c.type, context, QStringLiteral("100%s"));
    if (c.expected == nullptr)
    {
      EXPECT_TRUE(cap.lines().empty()) << cap.text();
    }
    else
    {
      ASSERT_FALSE(cap.lines().empty());
      EXPECT_EQ(std::string(c.expected), cap.lines().front());
      EXPECT_TRUE(cap.contains("100%s"));
    }
  }
}

/// Values a test gives the live log preferences.
struct LogConfig
{
  // The defaults give a verbose plain file log: no backup, no time in the name, and -1 days, which
  // deletes no old files.
  OvLog::LogType type = OvLog::File;
  OvLog::LogLevel level = OvLog::Verbose;
  QString fileName;
  bool isSaveBackup = false;
  bool isAppendDateTime = false;
  int days = -1;
  bool isIncludeGui = false;
};

/// Drives the environment's one live log preferences object, and hands back
/// the log, the Qt message handler and the preferences' values afterwards.
class EnvLogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    const char *level = getenv("OVLOG_LEVEL");
    myHadEnvLevel = level != nullptr;
    if (myHadEnvLevel)
      myEnvLevel = level;
    // The value was copied above because the pointer from getenv() may not survive this call. The
    // variable is removed so that the tests do not depend on the caller's environment.
    unsetenv("OVLOG_LEVEL");

    // Qt tells the current message handler only as the return value of installing another, so the
    // default goes in for a moment and the old one straight back.
    myHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(myHandler);

    myEnv = OvQEnv::getIt();
    myLive = myEnv->getLogUserPrefs();
    ASSERT_NE(nullptr, myLive);
    // A separate copy, since the tests overwrite the live object; TearDown() writes these values
    // back.
    mySaved.reset(qobject_cast<OvQLogUserPrefs *>(myLive->clone()));
  }

  void TearDown() override
  {
    // The preferences' signal would set the log up again for the values being put back, so it is
    // held off while they are written.
    myLive->blockSignals(true);
    myLive->setPrefs(mySaved.get());
    myLive->blockSignals(false);
    // Gives up a log file inside myDir before the fixture and its directory object go.
    LogCapture::restoreDefaultLog();
    qInstallMessageHandler(myHandler);
    if (myHadEnvLevel)
      setenv("OVLOG_LEVEL", myEnvLevel.c_str(), 1);
  }

  // Covers the fields of the config and switches the time stamp off. The callers fill a detached
  // object, so the live one takes over the values in one setPrefs() call rather than setter by
  // setter.
  void fill(OvQLogUserPrefs *prefs, const LogConfig &config)
  {
    prefs->setType(config.type);
    prefs->setLevel(config.level);
    prefs->setFileName(config.fileName);
    prefs->setSaveBackup(config.isSaveBackup);
    prefs->setAppendDateTime(config.isAppendDateTime);
    prefs->setDaysToSaveAppended(config.days);
    prefs->setTimestamp(false);
    prefs->setIncludeGui(config.isIncludeGui);
  }

  /// As at program start: the preferences hold the values, then the log is set up.
  /// No log file is open at program start, so one left by an earlier step is
  /// closed first (a capture's hook is left in place).
  void startUp(const LogConfig &config)
  {
    if (OvLog::getType() == OvLog::File)
      LogCapture::restoreDefaultLog();
    OvQLogUserPrefs desired(false);
    fill(&desired, config);
    // With the signal on, setPrefs() would already set the log up as a change of preferences,
    // before initLog() does so as a start.
    myLive->blockSignals(true);
    myLive->setPrefs(&desired);
    myLive->blockSignals(false);
    myEnv->initLog(false);
  }

  /// As when the user changes the preferences: their signal sets the log up.
  void change(const LogConfig &config)
  {
    OvQLogUserPrefs desired(false);
    fill(&desired, config);
    myLive->setPrefs(&desired);
  }

  /// The log set up at program start, or after a change of the preferences.
  void setUpLog(const LogConfig &config, bool isStartUp)
  {
    if (isStartUp)
      startUp(config);
    else
      change(config);
  }

  QString path(const char *name) const { return QString::fromStdString(myDir.file(name)); }
  LogConfig fileConfig(const char *name) const
  {
    LogConfig config;
    config.fileName = path(name);
    return config;
  }
  // Asks the environment for the file in use, whose name differs from the configured one when a
  // time is added to it.
  std::string logText() const { return readFileText(myEnv->getLogFileName().toStdString()); }

  TempDir myDir{"envlog"};
  OvQEnv *myEnv = nullptr;
  OvQLogUserPrefs *myLive = nullptr;

private:
  std::unique_ptr<OvQLogUserPrefs> mySaved;
  QtMessageHandler myHandler = nullptr;
  bool myHadEnvLevel = false;
  std::string myEnvLevel;
};

TEST_F(EnvLogTest, BackupKeepsThePreviousLog)
{
  enum OldBackup
  {
    NO_BACKUP,
    BACKUP_FILE,
    BACKUP_EMPTY_DIRECTORY // the first rename fails; it goes once removed
  };
  for (OldBackup old : {NO_BACKUP, BACKUP_FILE, BACKUP_EMPTY_DIRECTORY})
  {
    SCOPED_TRACE(old);
    // From the second round on, the log of the round before is still open. Removing its file makes
    // the write below create a new one, which that log cannot write to.
    TempDir::removeTree(myDir.file("log.txt"));
    TempDir::removeTree(myDir.file("log.txt.bak"));
    myDir.write("log.txt", "previous run\n");
    if (old == BACKUP_FILE)
    {
      myDir.write("log.txt.bak", "older run\n");
    }
    else if (old == BACKUP_EMPTY_DIRECTORY)
    {
      ASSERT_EQ(0, mkdir(myDir.file("log.txt.bak").c_str(), 0755));
    }

    LogConfig config = fileConfig("log.txt");
    config.isSaveBackup = true;
    startUp(config);

    EXPECT_FALSE(myEnv->isLogFileError());
    EXPECT_EQ(path("log.txt"), myEnv->getLogFileName());
    EXPECT_EQ("previous run\n", myDir.read("log.txt.bak"));
    std::string text = myDir.read("log.txt");
    EXPECT_FALSE(contains(text, "previous run"));
    EXPECT_TRUE(contains(text, " running...")) << text;
    EXPECT_TRUE(contains(text, "Saved previous log file to " + myDir.file("log.txt.bak"))) << text;
  }
}

TEST_F(EnvLogTest, BackupThatCannotBeMadeReportsTheErrorToThePreviousLog)
{
  myDir.write("log.txt", "previous run\n");
  ASSERT_EQ(0, mkdir(myDir.file("log.txt.bak").c_str(), 0755));
  // With something in it, the directory can neither be replaced by a rename nor be removed to
  // clear the way, so the backup fails for good.
  myDir.write("log.txt.bak/keep", "x"); // a directory that cannot be removed

  LogCapture cap(OvLog::Normal);
  QSignalSpy errors(myEnv, &OvQEnv::logFileError);
  LogConfig config = fileConfig("log.txt");
  config.isSaveBackup = true;
  startUp(config);

  EXPECT_EQ(1, errors.count());
  EXPECT_TRUE(myEnv->isLogFileError());
  EXPECT_TRUE(cap.contains("Could not rename previous log file to " + myDir.file("log.txt.bak")))
      << cap.text();
  // An exact match: when the backup fails, the lines it was to save must be neither lost nor added
  // to.
  EXPECT_EQ("previous run\n", myDir.read("log.txt"));
}

TEST_F(EnvLogTest, PlainLogStartsEmpty)
{
  myDir.write("log.txt", "previous run\n");
  startUp(fileConfig("log.txt"));
  EXPECT_FALSE(myEnv->isLogFileError());
  std::string text = myDir.read("log.txt");
  EXPECT_FALSE(contains(text, "previous run"));
  EXPECT_TRUE(contains(text, " running...")) << text;
  EXPECT_EQ(std::vector<std::string>({"log.txt"}), myDir.entries());
}

TEST_F(EnvLogTest, DatedLogIsNamedForItsStartTime)
{
  myDir.write("robot.log", "undated\n");
  LogConfig config = fileConfig("robot.log");
  config.isAppendDateTime = true;
  // The name holds whole seconds. A start at 12:00:00.700 is stamped 12:00:00, which would lie
  // before an unadjusted lower bound; one second less leaves room for that.
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
  startUp(config);
  const QDateTime after = QDateTime::currentDateTime();

  // The directory is escaped because its characters might mean something in a pattern. The group
  // captures the time with its underscores, in the form that fromString() parses below.
  QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^%1/robot(_\\d{8}_\\d{6})\\.log$")
                             .arg(QRegularExpression::escape(QString::fromStdString(myDir.path()))))
          .match(myEnv->getLogFileName());
  ASSERT_TRUE(match.hasMatch()) << qPrintable(myEnv->getLogFileName());
  QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("_yyyyMMdd_hhmmss"));
  EXPECT_TRUE(stamp >= before && stamp <= after) << qPrintable(stamp.toString());
  EXPECT_EQ("undated\n", myDir.read("robot.log"));
  EXPECT_TRUE(contains(logText(), " running..."));
}

TEST_F(EnvLogTest, ChangingOnlyTheLevelKeepsLoggingToTheFileInUse)
{
  struct Case
  {
    const char *name;
    bool isSaveBackup;
    bool isAppendDateTime;
  };
  const Case cases[] = {
      {"plain", false, false},
      {"backup", true, false},
      {"dated", false, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A directory for this case alone, so the listing at the end holds nothing from another case.
    TempDir dir("envlog-level");
    ASSERT_TRUE(dir.ok());
    LogConfig config;
    config.fileName = QString::fromStdString(dir.file("robot.log"));
    config.isSaveBackup = c.isSaveBackup;
    config.isAppendDateTime = c.isAppendDateTime;
    startUp(config);
    const QString inUse = myEnv->getLogFileName();
    ASSERT_FALSE(inUse.isEmpty());
    OvLog::log(OvLog::Normal, "line before the change");

    // Nothing but the level differs from the start-up values, so the set-up goes on with the open
    // file instead of making a backup or a name with a new time.
    config.level = OvLog::Normal;
    change(config);
    OvLog::log(OvLog::Normal, "line after the change");
    OvLog::log(OvLog::Verbose, "verbose line after the change");

    EXPECT_FALSE(myEnv->isLogFileError());
    EXPECT_EQ(inUse, myEnv->getLogFileName());
    EXPECT_EQ(OvLog::Normal, OvLog::getLevel());
    std::string text = readFileText(inUse.toStdString());
    EXPECT_TRUE(contains(text, "line before the change")) << text;
    EXPECT_TRUE(contains(text, "OvLog::init: Continuing to log to the same file.")) << text;
    EXPECT_TRUE(contains(text, "line after the change")) << text;
    // Logged above the new level, so its absence shows that the level took effect on the file
    // still in use.
    EXPECT_FALSE(contains(text, "verbose line after the change"));
    EXPECT_FALSE(contains(text, "New log created after Output Log Settings changed."));
    // Nothing renamed, removed or opened beside the file in use.
    EXPECT_EQ(std::vector<std::string>({inUse.section('/', -1).toStdString()}), dir.entries());
    // Closes the log before this case's directory object goes out of scope at the end of the
    // round.
    LogCapture::restoreDefaultLog();
  }
}

TEST_F(EnvLogTest, ChangingTheFileStartsANewLog)
{
  LogConfig config = fileConfig("a.log");
  startUp(config);
  struct Step
  {
    const char *name;
    const char *fileName;
    bool isAppendDateTime;
  };
  // The config carries over between steps, so the second differs from the first by the date
  // setting alone: b.log is followed by b with a time in its name.
  const Step steps[] = {
      {"other file", "b.log", false},
      {"dated names switched on", "b.log", true},
  };
  for (const Step &s : steps)
  {
    SCOPED_TRACE(s.name);
    const QString before = myEnv->getLogFileName();
    config.fileName = path(s.fileName);
    config.isAppendDateTime = s.isAppendDateTime;
    change(config);
    EXPECT_NE(before, myEnv->getLogFileName());
    EXPECT_TRUE(contains(logText(), "New log created after Output Log Settings changed.")) << logText();
  }
  EXPECT_FALSE(contains(myDir.read("a.log"), "New log created"));
}

TEST_F(EnvLogTest, FileTypeWithoutANameLogsToStandardOutput)
{
  startUp(fileConfig("log.txt")); // a file in use, to see it given up
  LogConfig config;
  // The type is still File by default; it is the missing name that sends the log to standard
  // output.
  config.fileName = QString();
  change(config);
  // Said before the switch, so into the file that was in use.
  EXPECT_TRUE(contains(myDir.read("log.txt"),
                       "OvQEnv::initLog() file name not specified; overriding to StdOut"));
  EXPECT_TRUE(myEnv->getLogFileName().isEmpty());
  EXPECT_EQ(OvLog::StdOut, OvLog::getType());
  EXPECT_FALSE(myEnv->isLogFileError());
}

TEST_F(EnvLogTest, FileThatCannotBeOpenedReportsAnErrorUntilASetUpSucceeds)
{
  LogCapture cap(OvLog::Normal);
  QSignalSpy errors(myEnv, &OvQEnv::logFileError);
  // The directory missing/ does not exist and the set-up does not create it, so opening the file
  // fails.
  startUp(fileConfig("missing/log.txt"));
  EXPECT_EQ(1, errors.count());
  EXPECT_TRUE(myEnv->isLogFileError());
  EXPECT_TRUE(cap.contains("OvLog::init: Could not open file")) << cap.text();

  change(fileConfig("log.txt"));
  EXPECT_FALSE(myEnv->isLogFileError());
  // Still the one signal from the failure: a successful set-up clears the flag without another.
  EXPECT_EQ(1, errors.count());
  EXPECT_TRUE(contains(myDir.read("log.txt"), "New log created"));
}

TEST_F(EnvLogTest, OldDatedFilesAreDeletedAtStartUpOnly)
{
  const QDateTime old = QDateTime::currentDateTime().addDays(-10);
  myDir.write("robot_20000101_000000.log", "old\n");
  setModified(myDir.file("robot_20000101_000000.log"), old);
  LogConfig config = fileConfig("robot.log");
  config.isAppendDateTime = true;

  struct Step
  {
    const char *name;
    int days;
    bool isStartUp;
    bool isOldLeft;
  };
  // The order matters, since the file cannot come back once deleted. It is ten days old, so a
  // limit of 2 covers it in both last steps, and the difference between them is the start-up.
  const Step steps[] = {
      {"start-up keeping all (-1)", -1, true, true},
      {"start-up keeping all (0)", 0, true, true},
      {"changed preferences", 2, false, true},
      {"start-up", 2, true, false},
  };
  for (const Step &s : steps)
  {
    SCOPED_TRACE(s.name);
    config.days = s.days;
    setUpLog(config, s.isStartUp);
    std::vector<std::string> entries = myDir.entries();
    bool isLeft = std::find(entries.begin(), entries.end(), "robot_20000101_000000.log") != entries.end();
    EXPECT_EQ(s.isOldLeft, isLeft);
  }
  EXPECT_TRUE(contains(logText(), "OvQEnv::deleteOldLogFiles() will delete robot_20000101_000000.log"));
}

TEST_F(EnvLogTest, IncludeGuiRoutesQtMessagesIntoTheLog)
{
  LogConfig config = fileConfig("gui.log");
  config.isIncludeGui = true;
  startUp(config);
  QtMessageHandler current = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(current);
  EXPECT_EQ(&OvQ::logQtMessage, current);
  qWarning("gui warning one");
  qDebug("gui debug one");
  qCritical("gui critical one");
  qInfo("gui info one");

  config.level = OvLog::Normal;
  change(config);
  qWarning("gui warning two");
  qDebug("gui debug two");
  qCritical("gui critical two");
  qInfo("gui info two");

  config.isIncludeGui = false;
  change(config);
  current = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(current);
  EXPECT_NE(&OvQ::logQtMessage, current);
  // Goes to whatever handler is in place now, so it must be missing from the log.
  qWarning("gui warning three");

  // The changes of level and routing kept the same file, so this one reading covers the three
  // phases: Verbose, Normal, and routing switched off.
  std::string text = myDir.read("gui.log");
  EXPECT_TRUE(contains(text, "gui warning one")) << text;
  EXPECT_TRUE(contains(text, "gui debug one"));
  EXPECT_TRUE(contains(text, "gui warning two"));
  EXPECT_FALSE(contains(text, "gui debug two"));
  EXPECT_TRUE(contains(text, "gui critical one"));
  EXPECT_TRUE(contains(text, "gui info one"));
  EXPECT_TRUE(contains(text, "gui critical two"));
  EXPECT_TRUE(contains(text, "gui info two"));
  EXPECT_FALSE(contains(text, "gui warning three"));
}

TEST_F(EnvLogTest, AMessageCaptureKeepsSeeingAssertionsAfterTheLogIsSetUp)
{
  // The set-up installs the toolkit's handler over a capture made before it;
  // the capture still gets each failed assertion once, and the log keeps it.
  struct Step
  {
    const char *name;
    bool isStartUp;
    OvLog::LogLevel level;
  };
  const Step steps[] = {
      {"start-up", true, OvLog::Verbose},
      {"changed preferences", false, OvLog::Normal},
  };
  QtMessageCapture capture;
  LogConfig config = fileConfig("asserts.log");
  config.isIncludeGui = true;
  int index = 0;
  for (const Step &s : steps)
  {
    SCOPED_TRACE(s.name);
    config.level = s.level;
    setUpLog(config, s.isStartUp);
    // Serves twice: it is 1, then 2, so the asserted index < 0 fails in both steps, and it equals
    // the running count of messages the capture should hold.
    ++index;
    EXPECT_FALSE(OVQ_ASSERT(index < 0));
    EXPECT_EQ(index, capture.count(QStringLiteral("ASSERT: \"index < 0\"")))
        << capture.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(contains(logText(), "ASSERT: \"index < 0\"")) << logText();
  }
}

TEST_F(EnvLogTest, PreviousCopyFollowsEachSetUp)
{
  // After a set-up, the same values again are no new log, whatever path
  // they came by.
  startUp(fileConfig("one.log"));
  OvLog::log(OvLog::Normal, "kept line");
  LogConfig same = fileConfig("one.log");
  same.isSaveBackup = true; // not one of the values that make a new log
  // startUp() held back the preferences' signal, so the values compared against here must come
  // from the set-up itself; otherwise this would pass for a change and start the file afresh.
  change(same);
  EXPECT_TRUE(contains(myDir.read("one.log"), "kept line"));
  EXPECT_FALSE(contains(myDir.read("one.log"), "New log created"));
}

} // namespace
