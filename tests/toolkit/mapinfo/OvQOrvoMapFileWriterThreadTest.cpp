#include "OvQOrvoMapFileWriterThread.h"

#include "FileSizeLimit.h"
#include "MapProducerTestSupport.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQOrvoMapProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TempDir.h"

#include "OvMapSimple.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char *const SAVE_FAILED_TEXT = "An error occurred while attempting to write the map file.";
const char *const SAVE_BUSY_TEXT = "Map save already in progress";

/// Sets the writer's stage hook for one test and switches it off at the end.
class StageHookScope
{
public:
  explicit StageHookScope(const OvQOrvoMapFileWriterThread::SaveStageHook &hook)
  {
    OvQOrvoMapFileWriterThread::setSaveStageHook(hook);
  }
  ~StageHookScope() { OvQOrvoMapFileWriterThread::setSaveStageHook({}); }
  StageHookScope(const StageHookScope &) = delete;
  StageHookScope &operator=(const StageHookScope &) = delete;
};

/// Waits for a semaphore that another thread releases; false after the
/// deadline, so that a fault fails the test instead of hanging it.
bool acquireWithin(QSemaphore &semaphore, int timeoutMs = 10000)
{
  return semaphore.tryAcquire(1, timeoutMs);
}

/// The sample map, processed into a map data whose producer writes it; saves
/// go into a folder of the test's own.
class OvQOrvoMapFileWriterThreadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    QString errorText;
    ASSERT_TRUE(myParts.process(sampleMapText(), &errorText)) << qPrintable(errorText);
    ASSERT_TRUE(myParts.mapData->isInitialized());
  }

  OvQMapData *mapData() { return myParts.mapData.get(); }
  QString path(const std::string &name) const { return QString::fromStdString(myDir.file(name)); }

  /// Saves under the name in the test's folder as an operator would: the
  /// robot's own name of the map goes along as the source file name.
  void saveAs(const std::string &name, const QString &sourceFileName = QStringLiteral("shop.map"))
  {
    mapData()->saveAs(path(name), QStringLiteral("robot1"), sourceFileName);
  }

  static bool waitForSignals(QSignalSpy &spy, int count)
  {
    return processEventsUntil([&spy, count] { return spy.count() >= count; }, 10000);
  }

  /// The edit kinds whose flags are set.
  std::vector<int> editedKinds()
  {
    std::vector<int> kinds;
    for (int kind = 0; kind < OvQMapData::EDIT_TYPE_COUNT; ++kind)
      if (mapData()->isEdited(kind))
        kinds.push_back(kind);
    return kinds;
  }

  TempDir myDir{"mapwriter"};
  ProducerWithMapData myParts;
};

TEST_F(OvQOrvoMapFileWriterThreadTest, SaveAfterAnEditWritesTheFileOnTheWriterThreadAndSettlesTheMapData)
{
  QThread *writingThread = nullptr;
  QString writingThreadName;
  StageHookScope hook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    if (stage != OvQOrvoMapFileWriterThread::SAVE_MAP_DATA_LOCKED)
      return;
    writingThread = QThread::currentThread();
    writingThreadName = writingThread->objectName();
  });
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  mapData()->setEdited(OvQMapData::MAP_OBJECT_DATA, true);
  QSignalSpy saved(mapData(), &OvQMapData::saveComplete);

  // The robot's name of the map is an identity, never a local path: a name
  // pointing into the save folder must not make a file there.
  saveAs("saved.map", path("escaped.map"));

  ASSERT_TRUE(waitForSignals(saved, 1));
  ASSERT_EQ(saved.count(), 1);
  EXPECT_TRUE(saved.at(0).at(0).toBool());
  EXPECT_TRUE(saved.at(0).at(1).toString().isNull());
  EXPECT_NE(writingThread, nullptr);
  EXPECT_NE(writingThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(writingThreadName, QStringLiteral("OvQOrvoMapFileWriterThread"));

  EXPECT_TRUE(editedKinds().empty());
  EXPECT_EQ(mapData()->mapId(), OvQMapId(path("saved.map")));
  EXPECT_EQ(myDir.entries(), std::vector<std::string>{"saved.map"});

  // The first save of a map without change processing rewrites it whole and
  // marks it as having it (feature names match without regard to case); the
  // written file reads back with its points.
  const std::string text = myDir.read("saved.map");
  ProducerWithMapData reread;
  ASSERT_TRUE(reread.process(text));
  EXPECT_TRUE(reread.mapData->isFeatureSupported(QStringLiteral("ChangeProcessing"))) << text;
  EXPECT_TRUE(reread.mapData->isFeatureSupported(QStringLiteral("Schedules")));
  OvMapSimple readBack("", nullptr, nullptr);
  ASSERT_TRUE(readBack.readFile(myDir.file("saved.map").c_str()));
  EXPECT_EQ(readBack.getNumPoints(""), 3);
  EXPECT_EQ(readBack.getNumPoints("Sonar"), 2);
}

TEST_F(OvQOrvoMapFileWriterThreadTest, SaveWritesIntoAFolderNamedBeyondAscii)
{
  const QString folderNames[] = {QStringLiteral("d\u00e9p\u00f4t"), QStringLiteral("\u043a\u0430\u0440\u0442\u044b")};
  for (const QString &folderName : folderNames)
  {
    SCOPED_TRACE(folderName.toStdString());
    const QString folder = QString::fromStdString(myDir.path()) + QLatin1Char('/') + folderName;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/saved.map");
    mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
    QSignalSpy saved(mapData(), &OvQMapData::saveComplete);

    mapData()->saveAs(target, QStringLiteral("robot1"), QStringLiteral("shop.map"));

    ASSERT_TRUE(waitForSignals(saved, 1));
    EXPECT_TRUE(saved.at(0).at(0).toBool()) << saved.at(0).at(1).toString().toStdString();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(editedKinds().empty());
  }
}

TEST_F(OvQOrvoMapFileWriterThreadTest, SaveWhileTheFirstIsWritingIsRefusedAndALaterOneReusesTheThread)
{
  QSemaphore running;
  QSemaphore proceed;
  std::atomic<int> runs{0};
  std::vector<QThread *> threads;
  StageHookScope hook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    if (stage != OvQOrvoMapFileWriterThread::SAVE_RUNNING)
      return;
    threads.push_back(QThread::currentThread());
    // Only the first save is held.
    if (runs.fetch_add(1) == 0)
    {
      running.release();
      proceed.acquire();
    }
  });
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  QSignalSpy saved(mapData(), &OvQMapData::saveComplete);

  saveAs("first.map");
  ASSERT_TRUE(acquireWithin(running));
  QtMessageCapture messages;
  saveAs("second.map");
  const bool isRefusalReported = waitForSignals(saved, 1);
  proceed.release();
  ASSERT_TRUE(isRefusalReported);
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQOrvoMapProducer::startWrite() ") + path("second.map") +
                                QStringLiteral(" is already being saved")));

  ASSERT_TRUE(waitForSignals(saved, 2));
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  EXPECT_EQ(saved.at(0).at(1).toString(), QString::fromLatin1(SAVE_BUSY_TEXT));
  EXPECT_TRUE(saved.at(1).at(0).toBool());
  EXPECT_EQ(myDir.entries(), std::vector<std::string>{"first.map"});

  // Asked for as soon as the first save's outcome arrives, the next save
  // runs, on the same thread object.
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  saveAs("third.map");
  ASSERT_TRUE(waitForSignals(saved, 3));
  EXPECT_TRUE(saved.at(2).at(0).toBool());
  EXPECT_TRUE(saved.at(2).at(1).toString().isNull());
  EXPECT_TRUE(editedKinds().empty());
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0], threads[1]);
  EXPECT_EQ(mapData()->mapId(), OvQMapId(path("third.map")));
}

TEST_F(OvQOrvoMapFileWriterThreadTest, SaveAskedForBeforeTheFirstSavesThreadStartedIsRefused)
{
  // The write-back of a save processes events, so a GUI handler may ask for
  // a second save before the first one's thread has started.
  int preparing = 0;
  StageHookScope hook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    if (stage == OvQOrvoMapFileWriterThread::SAVE_PREPARING && ++preparing == 1)
      saveAs("nested.map");
  });
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  QSignalSpy saved(mapData(), &OvQMapData::saveComplete);

  saveAs("first.map");

  ASSERT_TRUE(waitForSignals(saved, 2));
  processPostedEvents();
  ASSERT_EQ(saved.count(), 2);
  EXPECT_EQ(preparing, 1);
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  EXPECT_EQ(saved.at(0).at(1).toString(), QString::fromLatin1(SAVE_BUSY_TEXT));
  EXPECT_TRUE(saved.at(1).at(0).toBool());
  EXPECT_EQ(myDir.entries(), std::vector<std::string>{"first.map"});
  EXPECT_EQ(mapData()->mapId(), OvQMapId(path("first.map")));
  EXPECT_TRUE(editedKinds().empty());
}

TEST_F(OvQOrvoMapFileWriterThreadTest, FailedWriteReportsTheErrorAndKeepsTheEditsAndTheFolderAsTheyWere)
{
  struct Case
  {
    const char *label;
    std::string target;
    /// Makes the write fail; what the folder holds before the save.
    std::function<std::unique_ptr<FileSizeLimit>()> arrange;
    /// What the folder holds afterwards, sorted; the cases share it.
    std::vector<std::string> entriesAfter;
    std::string oldBytes;
  };
  const std::string oldText(20000, 'x');
  std::vector<Case> cases;
  cases.push_back({"folder that does not exist", "missing/saved.map",
                   [] { return std::unique_ptr<FileSizeLimit>(); }, {}, ""});
  cases.push_back({"target that is a folder", "taken.map",
                   [this] {
                     mkdir(myDir.file("taken.map").c_str(), 0700);
                     myDir.write("taken.map/inside.txt", "kept");
                     return std::unique_ptr<FileSizeLimit>();
                   },
                   {"taken.map"}, ""});
  // The disk gives out partway: the old file must stay whole, and nothing
  // half-written may be left beside it.
  cases.push_back({"write cut short by the file-size limit", "old.map",
                   [this, &oldText] {
                     myDir.write("old.map", oldText);
                     return std::make_unique<FileSizeLimit>(512);
                   },
                   {"old.map", "taken.map"}, oldText});

  const OvQMapId idBefore = mapData()->mapId();
  for (const Case &current : cases)
  {
    SCOPED_TRACE(current.label);
    mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
    QSignalSpy saved(mapData(), &OvQMapData::saveComplete);
    QtMessageCapture messages;
    {
      std::unique_ptr<FileSizeLimit> limit = current.arrange();
      if (limit != nullptr)
      {
        ASSERT_TRUE(limit->ok());
      }
      saveAs(current.target);
      ASSERT_TRUE(waitForSignals(saved, 1));
    }
    EXPECT_FALSE(saved.at(0).at(0).toBool());
    EXPECT_EQ(saved.at(0).at(1).toString(), QString::fromLatin1(SAVE_FAILED_TEXT));
    EXPECT_TRUE(mapData()->isEdited(OvQMapData::ROUTE_INFO_DATA));
    EXPECT_EQ(mapData()->mapId(), idBefore);
    std::vector<std::string> entries = myDir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, current.entriesAfter);
    if (!current.oldBytes.empty())
    {
      EXPECT_TRUE(myDir.read(current.target) == current.oldBytes);
    }
    if (current.entriesAfter.empty())
    {
      EXPECT_TRUE(messages.contains(
          QStringLiteral("OvQOrvoMapProducer::writeFile() md5 digest = \"00000000000000000000000000000000\"")));
    }
  }
  EXPECT_EQ(myDir.read("taken.map/inside.txt"), "kept");
}

TEST(OvQOrvoMapFileWriterThreadNotEditableTest, MapThatIsNotEditableIsNotWrittenAndTheFailureIsReported)
{
  TempDir dir("mapwriter");
  ASSERT_TRUE(dir.ok());
  std::unique_ptr<OvQMapData> mapData(new OvQMapData(OvQMapId(QStringLiteral("shop.map"))));
  std::unique_ptr<TestMapProducer> producer(
      new TestMapProducer(QStringLiteral("robot1"), QStringLiteral("shop.map"), false));
  producer->bind(mapData.get());
  ASSERT_TRUE(producer->processMapText(sampleMapText()));
  mapData->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  QSignalSpy saved(mapData.get(), &OvQMapData::saveComplete);

  mapData->saveAs(QString::fromStdString(dir.file("saved.map")), QStringLiteral("robot1"),
                  QStringLiteral("shop.map"));

  ASSERT_TRUE(processEventsUntil([&saved] { return saved.count() >= 1; }, 10000));
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  EXPECT_EQ(saved.at(0).at(1).toString(), QString::fromLatin1(SAVE_FAILED_TEXT));
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_TRUE(mapData->isEdited(OvQMapData::ROUTE_INFO_DATA));
  producer.reset();
  mapData.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OvQOrvoMapFileWriterThreadTest, DeletingTheProducerWhileItSavesWaitsForTheWholeFile)
{
  QSemaphore running;
  StageHookScope hook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    if (stage == OvQOrvoMapFileWriterThread::SAVE_RUNNING)
      running.release();
  });
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  QSignalSpy saved(mapData(), &OvQMapData::saveComplete);
  saveAs("saved.map");
  ASSERT_TRUE(acquireWithin(running));

  // The writer is under way and calls into the producer and its map.
  myParts.producer.reset();

  ASSERT_TRUE(waitForSignals(saved, 1));
  EXPECT_TRUE(saved.at(0).at(0).toBool());
  OvMapSimple readBack("", nullptr, nullptr);
  EXPECT_TRUE(readBack.readFile(myDir.file("saved.map").c_str()));
  EXPECT_EQ(readBack.getNumPoints(""), 3);
}

TEST_F(OvQOrvoMapFileWriterThreadTest, MapDataDestroyedWhileItsFileIsWrittenWaitsForTheWrite)
{
  QSemaphore locked;
  QSemaphore proceed;
  std::atomic<int> writes{0};
  StageHookScope hook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    // Only the first save is held.
    if (stage != OvQOrvoMapFileWriterThread::SAVE_MAP_DATA_LOCKED || writes.fetch_add(1) != 0)
      return;
    locked.release();
    proceed.acquire();
  });
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  saveAs("saved.map");
  ASSERT_TRUE(acquireWithin(locked));

  // The writer holds the map data's lock: the map data's announcement of its
  // end has to wait for the write and its report, which must not deadlock.
  OvQMapData *going = myParts.mapData.release();
  going->destroy();
  proceed.release();
  QCoreApplication::sendPostedEvents(going, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  processPostedEvents();

  OvMapSimple readBack("", nullptr, nullptr);
  EXPECT_TRUE(readBack.readFile(myDir.file("saved.map").c_str()));
  EXPECT_EQ(readBack.getNumPoints(""), 3);

  // The writer is free again: a later save of the map processed into another
  // map data runs.
  myParts.mapData.reset(new OvQMapData(OvQMapId(QStringLiteral("next.map"))));
  myParts.producer->bind(mapData());
  ASSERT_TRUE(myParts.process(sampleMapText()));
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  QSignalSpy saved(mapData(), &OvQMapData::saveComplete);
  saveAs("next.map");
  ASSERT_TRUE(waitForSignals(saved, 1));
  EXPECT_TRUE(saved.at(0).at(0).toBool());
}

/// A producer whose write-back lets the GUI's events run, as the real one
/// does between its stages; the test destroys the map data meanwhile.
class DestroyingWriteBackProducer : public TestMapProducer
{
public:
  bool updateOrvoMap() override
  {
    const bool isUpdated = TestMapProducer::updateOrvoMap();
    if (myMapDataToDestroy != nullptr)
    {
      myMapDataToDestroy->destroy();
      // The announcement runs; the deletion waits for the event loop.
      QCoreApplication::sendPostedEvents(myMapDataToDestroy, 0);
      myMapDataToDestroy = nullptr;
    }
    return isUpdated;
  }
  OvQMapData *myMapDataToDestroy = nullptr;
};

TEST(OvQOrvoMapFileWriterThreadDestroyTest, MapDataDestroyedBeforeTheWriteStartedGetsNothingWritten)
{
  TempDir dir("mapwriter");
  ASSERT_TRUE(dir.ok());
  OvQMapData *mapData = new OvQMapData(OvQMapId(QStringLiteral("shop.map")));
  std::unique_ptr<DestroyingWriteBackProducer> producer(new DestroyingWriteBackProducer);
  producer->bind(mapData);
  ASSERT_TRUE(producer->processMapText(sampleMapText()));
  mapData->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  QSemaphore finished;
  int runs = 0;
  StageHookScope hook([&](OvQOrvoMapFileWriterThread::SaveStage stage) {
    if (stage == OvQOrvoMapFileWriterThread::SAVE_RUNNING)
      ++runs;
  });
  QtMessageCapture messages;

  producer->myMapDataToDestroy = mapData;
  mapData->saveAs(QString::fromStdString(dir.file("saved.map")), QStringLiteral("robot1"),
                  QStringLiteral("shop.map"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(processEventsUntil(
      [&messages] { return messages.contains(QStringLiteral("ASSERT: \"myMapData != NULL\"")); }, 10000));

  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(dir.entries().empty());
  producer.reset();
}

} // namespace
