/*
 * Exercises the worker threads that save a configuration to a file and load it back, against a
 * real user copy held in memory. A test hands a path and an optional section list to
 * setFileInfo(), the worker does the file work, and its result comes back as an event that
 * customEvent() turns into a completion signal for ResultLog to record. The waits therefore have
 * to run the event loop, or no result would arrive. The data's lock is shared: the parameter
 * helpers take it for each access, and some tests hold it to keep a request from finishing while
 * others queue up behind it.
 */
#include "OvQConfigFileHelperThread.h"
#include "OvQConfigFileReaderThread.h"
#include "OvQConfigFileWriterThread.h"
#include "OvQEmitSignalEvent.h"

#include "OvArgumentParser.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"

#include "InertConfigData.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRecursiveMutex>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int ROBOT_ID = 27;

/// A configuration data with a real user copy and its own lock, that turns
/// the threads' results into its signals as the client configuration data
/// does. Its user copy has three sections: "Motion" and "Sensors" are
/// editable, "Central" is edited only on a central server.
class FileConfigData : public InertConfigData
{
public:
  // With withUserCopy false, myUser stays null, so getConfig() returns null for every type and
  // isSectionEditable() is false for every name. The parameter helpers must not be called on such
  // an object, as they use myUser unchecked.
  explicit FileConfigData(bool withUserCopy = true) : InertConfigData(ROBOT_ID)
  {
    if (!withUserCopy)
      return;
    myUser.reset(new OvConfig());
    myUser->setConfigName("TV-User", "robot");
    // These defaults and bounds are what the tests measure against: a value of 500 after a load
    // means MaxSpeed was not touched, and Accel 99999 is refused because it lies outside 0 to
    // 3000.
    myUser->addParam(OvConfigArg("MaxSpeed", 500, "mm/s", 0, 3000), "Motion");
    myUser->addParam(OvConfigArg("Accel", 300, "mm/s/s", 0, 3000), "Motion");
    myUser->addParam(OvConfigArg("LaserPort", "/dev/ttyS1", "port"), "Sensors");
    myUser->addParam(OvConfigArg("Fleet", 4, "fleet size", 0, 100), "Central");
    // This flag alone makes isSectionEditable() return false for Central; Motion and Sensors carry
    // no flags and stay editable.
    myUser->addSectionFlags("Central", "CENTRAL_SECTION");
    myUser->useArgumentParser(&myArgumentParser);
  }

  // The caller gets a plain pointer, while myUser keeps ownership.
  OvConfig *getConfig(int type) override { return type == USER_CONFIG ? myUser.get() : nullptr; }
  QRecursiveMutex *getMutex() override { return &myMutex; }

  // A missing copy or an unknown name counts as not editable. CENTRAL_SECTION blocks editing
  // unless SEPARATE_SECTION or FORCED_SEPARATE_SECTION is set too. For example, Motion passes
  // because it lacks CENTRAL_SECTION, while Central has that flag and neither exception, so all
  // three conditions fail.
  bool isSectionEditable(const QString &sectionName) override
  {
    if (!myUser)
      return false;
    OvConfigSection *section = myUser->findSection(sectionNameText(sectionName).c_str());
    return section != nullptr && (section->hasFlag("SEPARATE_SECTION") || !section->hasFlag("CENTRAL_SECTION") ||
                                  section->hasFlag("FORCED_SEPARATE_SECTION"));
  }

  // Counts just the calls that mark the user copy as modified; clearing the mark or naming another
  // type leaves the count alone. The counter is atomic, so a test can read it without the lock
  // even if another thread raises it.
  void setConfigModified(int type, bool isModified, bool) override
  {
    if (type == USER_CONFIG && isModified)
      ++myUserModifiedCount;
  }

  // Needs a user copy and an existing section and parameter, since neither lookup is checked for
  // null. The value is taken while the lock is held, so a load on a worker thread cannot change it
  // halfway.
  int intParam(const char *section, const char *name)
  {
    lock();
    OvConfigArg *param = myUser->findSection(section)->findParam(name);
    int value = param->getInt();
    unlock();
    return value;
  }
  // The text is copied into a std::string before the lock is released, so the caller holds nothing
  // that points into the configuration.
  std::string stringParam(const char *section, const char *name)
  {
    lock();
    std::string value = myUser->findSection(section)->findParam(name)->getString();
    unlock();
    return value;
  }
  // Changes the value directly, without setConfigModified(), so preparing a test leaves
  // myUserModifiedCount at 0 and later counts come from the loads alone.
  void setIntParam(const char *section, const char *name, int value)
  {
    lock();
    myUser->findSection(section)->findParam(name)->setInt(value);
    unlock();
  }

  std::atomic<int> myUserModifiedCount{0};
  // The program's own options, applied after each file as for the real copy.
  int myArgc = 1;
  // Seven letters and the terminator fill the eight bytes. It is a writable array because argv
  // entries are char pointers, which a string literal cannot initialize in C++.
  char myProgramName[8] = "tolvane";
  char *myArgv[2] = {myProgramName, nullptr};
  // Built from the addresses of myArgc and myArgv, so it has to be declared after them. The
  // constructor body, which hands its address to the user copy, runs once it is ready.
  OvArgumentParser myArgumentParser{&myArgc, myArgv};

protected:
  // Qt delivers a posted event on the thread its receiver lives on, so the signals are emitted on
  // the thread that created this object, whichever thread posted the result. Events of another
  // kind, or without both parameters, are dropped: the first parameter is the success flag and the
  // second the text.
  void customEvent(QEvent *event) override
  {
    OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
    if (signalEvent == nullptr || signalEvent->getSignalParam() == nullptr ||
        signalEvent->getSignalParam2() == nullptr)
      return;
    bool isSuccess = signalEvent->getSignalParam()->toBool();
    QString text = signalEvent->getSignalParam2()->toString();
    // The id picks the signal: 78459 from the writer leads to saveToFileComplete() and 78460 from
    // the reader to loadFromFileComplete(). An event with another id emits nothing.
    if (signalEvent->getSignalId() == OvQConfigFileWriterThread::SAVE_TO_FILE_COMPLETE_ID)
      emit saveToFileComplete(isSuccess, text);
    else if (signalEvent->getSignalId() == OvQConfigFileReaderThread::LOAD_FROM_FILE_COMPLETE_ID)
      emit loadFromFileComplete(isSuccess, text);
  }

private:
  QRecursiveMutex myMutex;
  // Declared after myArgumentParser and so destroyed before it, which means the configuration
  // never outlives the parser it was told to use.
  std::unique_ptr<OvConfig> myUser;
};

/// One completion as the GUI saw it.
struct Result
{
  bool isSuccess;
  QString text;
  bool isOnGuiThread;
};

/// Collects the completions of both kinds in order of arrival.
class ResultLog
{
public:
  // The lambdas keep a pointer to this log, so it must exist as long as completions can be
  // delivered. Tests declare it after the data and before the threads, so the threads are
  // destroyed first.
  explicit ResultLog(FileConfigData &data)
  {
    QObject::connect(&data, &OvQConfigData::saveToFileComplete, &data,
                     [this](bool isSuccess, const QString &text) { add(mySaves, isSuccess, text); });
    QObject::connect(&data, &OvQConfigData::loadFromFileComplete, &data,
                     [this](bool isSuccess, const QString &text) { add(myLoads, isSuccess, text); });
  }
  // The count is the total since the log was made, not the number of new results: after
  // waitSaves(3), one more save is awaited with waitSaves(4). Comparing with >= lets a surplus
  // result end the wait, so tests that must rule one out check the size as well.
  bool waitSaves(size_t count) { return processEventsUntil([&] { return mySaves.size() >= count; }, 10000); }
  bool waitLoads(size_t count) { return processEventsUntil([&] { return myLoads.size() >= count; }, 10000); }

  std::vector<Result> mySaves;
  std::vector<Result> myLoads;

private:
  void add(std::vector<Result> &into, bool isSuccess, const QString &text)
  {
    // Records the thread at the moment of delivery, which cannot be found out afterwards. It needs
    // a QCoreApplication to exist.
    into.push_back({isSuccess, text, QThread::currentThread() == QCoreApplication::instance()->thread()});
  }
};

/// A configuration file for FileConfigData's sections; without a fleet size
/// it leaves out the central section.
std::string fileText(int maxSpeed, int accel, const std::string &port, int fleet = -1)
{
  // Zero is a real fleet size and still writes the central section; a negative one omits it. So
  // fileText(700, 200, "/dev/ttyUSB0") gives Motion and Sensors, and adding 42 as the last
  // argument appends Central with Fleet 42.
  return "Section Motion\nMaxSpeed " + std::to_string(maxSpeed) + "\nAccel " + std::to_string(accel) +
         "\n\nSection Sensors\nLaserPort " + port + "\n" +
         (fleet >= 0 ? "\nSection Central\nFleet " + std::to_string(fleet) + "\n" : std::string());
}

/// The result text of a load that left out the central section.
const QString CENTRAL_SKIPPED = QStringLiteral("Sections not loaded because they are not editable: Central");

QStringList sections(std::initializer_list<const char *> names)
{
  QStringList list;
  for (const char *name : names)
    list << QString::fromLatin1(name);
  return list;
}

class ConfigFileThreadTest : public ::testing::Test
{
protected:
  // A fatal failure here keeps GoogleTest from running the test body, so no test goes on without
  // its folder.
  void SetUp() override { ASSERT_TRUE(dir.ok()); }

  TempDir dir{"config-file-thread"};
};

TEST_F(ConfigFileThreadTest, ThreadsCarryTheirNamesAndResultIds)
{
  FileConfigData data;
  OvQConfigFileWriterThread writer(&data);
  OvQConfigFileReaderThread reader(&data);
  EXPECT_EQ(writer.objectName(), QString("OvQConfigFileWriterThread"));
  // Compared with plain numbers rather than with the threads' own constants, so a change of a
  // constant shows up here.
  EXPECT_EQ(writer.getSignalId(), 78459);
  EXPECT_EQ(reader.objectName(), QString("OvQConfigFileReaderThread"));
  EXPECT_EQ(reader.getSignalId(), 78460);
  // Nothing is started before the first request.
  EXPECT_FALSE(writer.isRunning());
  EXPECT_EQ(reader.getPendingCount(), 0);
}

TEST_F(ConfigFileThreadTest, SaveThenLoadRoundTripsTheUserCopyAndReportsOnTheGuiThread)
{
  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileWriterThread writer(&data);
  OvQConfigFileReaderThread reader(&data);
  std::string path = dir.file("robot.cfg");

  // Three different values tell the steps apart: 500 is the default, 1200 is what the file gets,
  // and 50 is put in the copy before the load. Reading 1200 at the end can then only come from the
  // file.
  data.setIntParam("Motion", "MaxSpeed", 1200);
  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(path), nullptr));
  ASSERT_TRUE(results.waitSaves(1));
  ASSERT_TRUE(results.mySaves[0].isSuccess);
  // Asks for a null string, which is stricter than an empty one.
  EXPECT_TRUE(results.mySaves[0].text.isNull());
  EXPECT_TRUE(results.mySaves[0].isOnGuiThread);
  std::string written = readFileText(path);
  EXPECT_NE(written.find("Section Motion"), std::string::npos) << written;
  EXPECT_NE(written.find("Section Sensors"), std::string::npos) << written;
  EXPECT_NE(written.find("Section Central"), std::string::npos) << written;
  EXPECT_NE(written.find("1200"), std::string::npos) << written;
  EXPECT_EQ(data.myUserModifiedCount, 0) << "a save changes nothing";

  data.setIntParam("Motion", "MaxSpeed", 50);
  ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(path), nullptr));
  ASSERT_TRUE(results.waitLoads(1));
  // The file holds the central section, which is not loaded: said in the
  // result.
  EXPECT_FALSE(results.myLoads[0].isSuccess);
  EXPECT_EQ(results.myLoads[0].text, CENTRAL_SKIPPED);
  EXPECT_TRUE(results.myLoads[0].isOnGuiThread);
  EXPECT_EQ(data.intParam("Motion", "MaxSpeed"), 1200);
  // The load is reported as failed because Central was left out, yet Motion and Sensors were
  // applied, so the copy still counts as modified once.
  EXPECT_EQ(data.myUserModifiedCount, 1);
}

TEST_F(ConfigFileThreadTest, SaveAndLoadFindAFolderNamedWithAccents)
{
  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileWriterThread writer(&data);
  OvQConfigFileReaderThread reader(&data);
  // The escapes keep the accented letters independent of the encoding in which the compiler reads
  // this source.
  const QString folder = QString::fromStdString(dir.path()) + QStringLiteral("/d\u00e9p\u00f4t");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/robot.cfg");

  data.setIntParam("Motion", "MaxSpeed", 1300);
  ASSERT_TRUE(writer.setFileInfo(path, nullptr));
  ASSERT_TRUE(results.waitSaves(1));
  EXPECT_TRUE(results.mySaves[0].isSuccess) << results.mySaves[0].text.toStdString();
  // readFileText() is given bytes, so the path goes through QFile::encodeName(), Qt's own
  // conversion to file names. A different conversion could look for another folder.
  EXPECT_NE(readFileText(QFile::encodeName(path).toStdString()).find("1300"), std::string::npos);

  data.setIntParam("Motion", "MaxSpeed", 50);
  ASSERT_TRUE(reader.setFileInfo(path, nullptr));
  ASSERT_TRUE(results.waitLoads(1));
  // Found and read; the whole copy written holds the central section, which
  // a load leaves out and names.
  EXPECT_EQ(results.myLoads[0].text, CENTRAL_SKIPPED);
  EXPECT_EQ(data.intParam("Motion", "MaxSpeed"), 1300);
}

TEST_F(ConfigFileThreadTest, SaveOfNamedSectionsWritesOnlyThoseInTheConfigurationsOrder)
{
  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileWriterThread writer(&data);
  std::string path = dir.file("part.cfg");

  // The list is out of order, has one name in the wrong case and one that does not exist. The save
  // must still succeed, match "motion" to Motion, and write Motion before Central. Central may be
  // saved although it cannot be loaded.
  QStringList names = sections({"Central", "motion", "NoSuchSection"});
  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(path), &names));
  ASSERT_TRUE(results.waitSaves(1));
  ASSERT_TRUE(results.mySaves[0].isSuccess);
  std::string written = readFileText(path);
  size_t motion = written.find("Section Motion");
  size_t central = written.find("Section Central");
  ASSERT_NE(motion, std::string::npos) << written;
  ASSERT_NE(central, std::string::npos) << written;
  EXPECT_LT(motion, central) << written;
  EXPECT_EQ(written.find("Sensors"), std::string::npos) << written;
}

TEST_F(ConfigFileThreadTest, SaveThatCannotWriteFailsWithAnEmptyText)
{
  // Root ignores permission bits, so the folder is made unusable by its
  // nature: a plain file where a folder should be, a missing folder, or a
  // folder where the file should be.
  std::string plainFile = dir.write("plain", "x");
  mkdir(dir.file("taken.cfg").c_str(), 0700);
  const std::string paths[] = {plainFile + "/robot.cfg", dir.file("missing/robot.cfg"), dir.file("taken.cfg")};

  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileWriterThread writer(&data);
  // All three requests are queued before the first wait. Results arrive in the order of the
  // requests, which is why the loop below can pair result i with paths[i].
  for (const std::string &path : paths)
    ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(path), nullptr));
  ASSERT_TRUE(results.waitSaves(3));
  for (size_t i = 0; i < 3; ++i)
  {
    EXPECT_FALSE(results.mySaves[i].isSuccess) << paths[i];
    EXPECT_TRUE(results.mySaves[i].text.isEmpty()) << paths[i];
    EXPECT_TRUE(results.mySaves[i].isOnGuiThread);
  }
  EXPECT_EQ(readFileText(plainFile), "x");
}

TEST_F(ConfigFileThreadTest, FailedLoadLeavesTheWholeUserCopyAsItWas)
{
  // Each file would change values before its fault if a failed load were
  // allowed to leave what did parse.
  struct Case
  {
    const char *name;
    std::string path;
  };
  mkdir(dir.file("folder.cfg").c_str(), 0700);
  // In the last two files a good value comes before the bad one: MaxSpeed 900 is within bounds but
  // Accel 99999 is not, and LaserPort /dev/y precedes a speed that is no number. Applying values
  // as they are read would leave 900 or /dev/y behind, where the checks expect 500 and /dev/ttyS1.
  const Case cases[] = {
      {"missing file", dir.file("absent.cfg")},
      {"folder instead of a file", dir.file("folder.cfg")},
      {"value out of bounds",
       dir.write("bounds.cfg", "Section Motion\nMaxSpeed 900\nAccel 99999\n\nSection Sensors\nLaserPort /dev/x\n")},
      {"not a number", dir.write("word.cfg", "Section Sensors\nLaserPort /dev/y\n\nSection Motion\nMaxSpeed fast\n")},
  };

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    FileConfigData data;
    ResultLog results(data);
    OvQConfigFileReaderThread reader(&data);
    ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(c.path), nullptr));
    ASSERT_TRUE(results.waitLoads(1));
    EXPECT_FALSE(results.myLoads[0].isSuccess);
    EXPECT_TRUE(results.myLoads[0].isOnGuiThread);
    EXPECT_EQ(data.intParam("Motion", "MaxSpeed"), 500);
    EXPECT_EQ(data.intParam("Motion", "Accel"), 300);
    EXPECT_EQ(data.stringParam("Sensors", "LaserPort"), "/dev/ttyS1");
    EXPECT_EQ(data.myUserModifiedCount, 0);
    // The copy must also keep its argument parser after a failure, not just its values.
    EXPECT_EQ(data.getConfig(OvQConfigData::USER_CONFIG)->getArgumentParser(), &data.myArgumentParser);
  }
}

TEST_F(ConfigFileThreadTest, FailedLoadKeepsTheCopyUsableForTheNextLoad)
{
  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileReaderThread reader(&data);
  std::string bad = dir.write("bad.cfg", "Section Motion\nMaxSpeed 900\nAccel 99999\n");
  std::string good = dir.write("good.cfg", fileText(700, 200, "/dev/ttyUSB0"));

  ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(bad), nullptr));
  // Queued without waiting for the bad file's result, so this also shows that a failure does not
  // drop the requests behind it. Only the good file marks the copy as modified, hence the single
  // count at the end.
  ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(good), nullptr));
  ASSERT_TRUE(results.waitLoads(2));
  EXPECT_FALSE(results.myLoads[0].isSuccess);
  ASSERT_TRUE(results.myLoads[1].isSuccess) << results.myLoads[1].text.toStdString();
  EXPECT_EQ(data.intParam("Motion", "MaxSpeed"), 700);
  EXPECT_EQ(data.intParam("Motion", "Accel"), 200);
  EXPECT_EQ(data.stringParam("Sensors", "LaserPort"), "/dev/ttyUSB0");
  EXPECT_EQ(data.myUserModifiedCount, 1);
}

TEST_F(ConfigFileThreadTest, LoadReadsOnlyEditableSectionsWithOrWithoutASectionList)
{
  // A section that is asked for and held by the file but not loaded makes
  // the load report a failure that names it; what was loaded stays loaded.
  std::string withCentral = dir.write("all.cfg", fileText(800, 100, "/dev/ttyS9", 42));
  std::string withoutCentral = dir.write("local.cfg", fileText(800, 100, "/dev/ttyS9"));
  struct Case
  {
    const char *name;
    std::string path;
    // False passes a null list, which asks for the whole file; true passes the names, and sections
    // outside the list stay as they were.
    bool hasList;
    QStringList names;
    int maxSpeed;
    std::string port;
    // Kept apart from the failure flag because the two differ: the message about Central is logged
    // in all five cases, even when the file has no such section, while the load fails only when
    // the file does hold it.
    int skippedLines;
    bool isCentralSkipped;
  };
  // In "listed sections" the file offers MaxSpeed 800, but Motion is not in the list, so 500 stays
  // while the port becomes /dev/ttyS9. With Central alone listed, nothing is applied and both
  // values keep their defaults.
  const Case cases[] = {
      {"whole file", withCentral, false, {}, 800, "/dev/ttyS9", 1, true},
      {"listed sections", withCentral, true, sections({"Central", "Sensors"}), 500, "/dev/ttyS9", 1, true},
      {"only a central section listed", withCentral, true, sections({"Central"}), 500, "/dev/ttyS1", 1, true},
      {"whole file without the central section", withoutCentral, false, {}, 800, "/dev/ttyS9", 1, false},
      {"central section listed, not in the file", withoutCentral, true, sections({"Central", "Sensors"}), 500,
       "/dev/ttyS9", 1, false},
  };
  const char *skipped = "OvQConfigFileReaderThread::doFileAction() cannot load section Central because it is not editable";

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    FileConfigData data;
    ResultLog results(data);
    OvQConfigFileReaderThread reader(&data);
    // Has to exist before the request is made, or the worker could log its message before the
    // capture starts.
    QtMessageCapture messages;
    ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(c.path), c.hasList ? &c.names : nullptr));
    ASSERT_TRUE(results.waitLoads(1));
    EXPECT_EQ(results.myLoads[0].isSuccess, !c.isCentralSkipped) << results.myLoads[0].text.toStdString();
    EXPECT_EQ(results.myLoads[0].text, c.isCentralSkipped ? CENTRAL_SKIPPED : QString());
    EXPECT_EQ(data.intParam("Central", "Fleet"), 4) << "a central section never comes from a file";
    EXPECT_EQ(data.intParam("Motion", "MaxSpeed"), c.maxSpeed);
    EXPECT_EQ(data.stringParam("Sensors", "LaserPort"), c.port);
    EXPECT_EQ(messages.count(skipped), c.skippedLines);
    // Holds even where Central is the one section listed: the load marks the copy as modified
    // although no value changed.
    EXPECT_EQ(data.myUserModifiedCount, 1);
  }
}

TEST_F(ConfigFileThreadTest, WithoutAUserCopyBothActionsFailWithInternalStateError)
{
  FileConfigData data(false);
  ResultLog results(data);
  OvQConfigFileWriterThread writer(&data);
  OvQConfigFileReaderThread reader(&data);
  // The file is a valid one, so the failure can only come from the absent user copy.
  std::string path = dir.write("any.cfg", fileText(1, 2, "p", 3));

  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(dir.file("out.cfg")), nullptr));
  ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(path), nullptr));
  // Saves and loads run on separate threads with no order between them, so each kind is awaited by
  // itself.
  ASSERT_TRUE(results.waitSaves(1));
  ASSERT_TRUE(results.waitLoads(1));
  EXPECT_FALSE(results.mySaves[0].isSuccess);
  EXPECT_EQ(results.mySaves[0].text, QString("Internal state error"));
  EXPECT_FALSE(results.myLoads[0].isSuccess);
  EXPECT_EQ(results.myLoads[0].text, QString("Internal state error"));
  EXPECT_TRUE(dir.read("out.cfg").empty());
}

TEST_F(ConfigFileThreadTest, RequestsMadeWhileTheDataIsLockedAreQueuedAndServedInOrder)
{
  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileWriterThread writer(&data);
  QStringList motionOnly = sections({"Motion"});
  QStringList sensorsOnly = sections({"Sensors"});

  // The GUI thread holds the data's lock, as the configuration data does
  // while it hands a request over: queuing must neither wait nor drop.
  data.lock();
  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(dir.file("a.cfg")), &motionOnly));
  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(dir.file("b.cfg")), nullptr));
  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(dir.file("c.cfg")), &sensorsOnly));
  motionOnly.clear(); // the request keeps its own copy
  // The worker may already have taken up the first request, yet the count is still 3: a request
  // stays pending until its action is over.
  EXPECT_EQ(writer.getPendingCount(), 3);
  ASSERT_TRUE(processEventsUntil([&] { return writer.isActionInProgress(); }));
  // Delivers whatever the worker might have posted too early. With the lock still held here, the
  // started save must have neither reported a result nor created a file.
  processPostedEvents();
  EXPECT_TRUE(results.mySaves.empty());
  EXPECT_TRUE(dir.entries().empty());
  data.unlock();

  ASSERT_TRUE(results.waitSaves(3));
  for (const Result &result : results.mySaves)
    EXPECT_TRUE(result.isSuccess);
  std::string a = dir.read("a.cfg");
  std::string b = dir.read("b.cfg");
  std::string c = dir.read("c.cfg");
  EXPECT_NE(a.find("Section Motion"), std::string::npos);
  EXPECT_EQ(a.find("Section Sensors"), std::string::npos);
  EXPECT_NE(b.find("Section Motion"), std::string::npos);
  EXPECT_NE(b.find("Section Central"), std::string::npos);
  EXPECT_NE(c.find("Section Sensors"), std::string::npos);
  EXPECT_EQ(c.find("Section Motion"), std::string::npos);
  // Polled rather than checked at once, because the last completion can arrive before the worker
  // has lowered its count.
  EXPECT_TRUE(processEventsUntil([&] { return writer.getPendingCount() == 0; }));

  // A later request after the queue ran dry is served as well.
  ASSERT_TRUE(writer.setFileInfo(QString::fromStdString(dir.file("d.cfg")), nullptr));
  ASSERT_TRUE(results.waitSaves(4));
  EXPECT_TRUE(results.mySaves[3].isSuccess);
  // The copy has not changed since b.cfg was saved, so a second save of the whole copy must give
  // the same text.
  EXPECT_EQ(dir.read("d.cfg"), b);
}

TEST_F(ConfigFileThreadTest, LoadsQueuedBehindEachOtherApplyInOrder)
{
  FileConfigData data;
  ResultLog results(data);
  OvQConfigFileReaderThread reader(&data);
  std::string first = dir.write("first.cfg", fileText(1000, 111, "/dev/first"));
  std::string second = dir.write("second.cfg", "Section Motion\nMaxSpeed 2000\n");

  // Holding the lock keeps the first load from being applied before the second is queued.
  data.lock();
  ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(first), nullptr));
  ASSERT_TRUE(reader.setFileInfo(QString::fromStdString(second), nullptr));
  data.unlock();
  ASSERT_TRUE(results.waitLoads(2));
  EXPECT_TRUE(results.myLoads[0].isSuccess);
  EXPECT_TRUE(results.myLoads[1].isSuccess);
  // The second file sets MaxSpeed alone, so the outcome mixes both: 2000 from the second, Accel
  // 111 and the port from the first. In the reverse order MaxSpeed would end at 1000.
  EXPECT_EQ(data.intParam("Motion", "MaxSpeed"), 2000);
  EXPECT_EQ(data.intParam("Motion", "Accel"), 111);
  EXPECT_EQ(data.stringParam("Sensors", "LaserPort"), "/dev/first");
  EXPECT_EQ(data.myUserModifiedCount, 2);
}

TEST_F(ConfigFileThreadTest, QuitFinishesTheActionUnderWayAndAnswersEveryQueuedRequest)
{
  FileConfigData data;
  ResultLog results(data);
  auto writer = std::make_unique<OvQConfigFileWriterThread>(&data);
  QtMessageCapture messages;

  data.lock();
  ASSERT_TRUE(writer->setFileInfo(QString::fromStdString(dir.file("one.cfg")), nullptr));
  // Makes sure one.cfg is the action under way, held up by the lock, before the others are queued.
  // Without this wait the quit could come first and that save would be dropped like the rest.
  ASSERT_TRUE(processEventsUntil([&] { return writer->isActionInProgress(); }));
  ASSERT_TRUE(writer->setFileInfo(QString::fromStdString(dir.file("two.cfg")), nullptr));
  ASSERT_TRUE(writer->setFileInfo(QString::fromStdString(dir.file("three.cfg")), nullptr));
  // Called while this thread holds the lock the worker is waiting for, so it must return without
  // waiting for the worker; otherwise neither could go on.
  writer->handleQuit();
  EXPECT_FALSE(writer->setFileInfo(QString::fromStdString(dir.file("four.cfg")), nullptr));
  data.unlock();

  // Three answers for four calls: one.cfg is finished, two.cfg and three.cfg are answered as
  // failures, and four.cfg was refused by the false return value and gets no completion.
  ASSERT_TRUE(results.waitSaves(3));
  EXPECT_TRUE(results.mySaves[0].isSuccess);
  EXPECT_FALSE(results.mySaves[1].isSuccess);
  EXPECT_FALSE(results.mySaves[2].isSuccess);
  EXPECT_TRUE(results.mySaves[1].text.isEmpty());
  EXPECT_FALSE(dir.read("one.cfg").empty());
  EXPECT_TRUE(dir.read("two.cfg").empty());
  EXPECT_EQ(messages.count("the request for '" + QString::fromStdString(dir.file("two.cfg"))), 1);
  EXPECT_TRUE(messages.contains("refused a request for '" + QString::fromStdString(dir.file("four.cfg"))));

  // Destroying the writer and delivering any remaining events must not answer a request a second
  // time, so the total stays at 3.
  writer.reset();
  processPostedEvents();
  EXPECT_EQ(results.mySaves.size(), 3u);
}

TEST_F(ConfigFileThreadTest, DeletingAnIdleOrNeverStartedThreadReturnsPromptly)
{
  FileConfigData data;
  ResultLog results(data);
  {
    // Destroyed at the end of this block without any request, so its thread was never started and
    // there is no worker to wait for.
    OvQConfigFileReaderThread neverStarted(&data);
  }
  auto writer = std::make_unique<OvQConfigFileWriterThread>(&data);
  ASSERT_TRUE(writer->setFileInfo(QString::fromStdString(dir.file("idle.cfg")), nullptr));
  ASSERT_TRUE(results.waitSaves(1));
  // The completion may come while the request still counts as pending, so this waits until the
  // worker is really idle before the writer is deleted.
  ASSERT_TRUE(processEventsUntil([&] { return writer->getPendingCount() == 0; }));
  writer.reset(); // waits for the idle worker to leave
  processPostedEvents();
  EXPECT_EQ(results.mySaves.size(), 1u);
}

} // namespace
