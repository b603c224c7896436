// Client connection preferences: built-in intervals, the deferred signals of
// the interval setters and of setPrefs, the "/Client" layout in both stores,
// server-given names escaped in keys and in the "|" list, and stored values
// that are broken.
#include <gtest/gtest.h>

#include "OvQClientRobotUserPrefs.h"
#include "OvQEmitSignalEvent.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Paired by index with BUILT_IN_INTERVALS, so both arrays must keep the same length and order:
// index 0 gives robotData 100, index 7 gives pathData 500 and index 17 gives audioVolume 4000. The
// loops take their bound from this array, so a name added here without an interval would read past
// the end of the other.
const char *const BUILT_IN_NAMES[] = {
    "robotData",   "auxTextData",   "cameraData",         "commMonitorData", "dockData",
    "locData",     "mappingData",   "pathData",           "videoData",       "slowVideoData",
    "statusSafeDriveData", "pathPlannerStatus", "goalName", "autoDockInfo",  "locState",
    "deliveryState", "audioRecLev", "audioVolume"};
const int BUILT_IN_INTERVALS[] = {100, 1000, 600, 500, 300, 500, 1000, 500, 300,
                                  1000, 300, 0, 0, 300, 300, 300, 4000, 4000};

/// Records both signals in the order they arrive.
struct SignalLog
{
  // Both lambdas capture this and are connected without a context object, so the connections last
  // as long as prefs, not as long as the log. Declare the log after prefs, do not copy or move it,
  // and let no signal arrive once it is gone. A prefsChanged is stored with interval 0 to fit the
  // same pair type.
  explicit SignalLog(OvQClientRobotUserPrefs *prefs)
  {
    QObject::connect(prefs, &OvQClientRobotUserPrefs::requestIntervalChanged,
                     [this](const QString &name, int interval) {
                       entries.push_back({name, interval});
                     });
    QObject::connect(prefs, &OvQUserPrefs::prefsChanged,
                     [this]() { entries.push_back({QStringLiteral("prefsChanged"), 0}); });
  }
  std::vector<std::pair<QString, int>> entries;
};

// Dispatches what is posted to this one object, of every event type since 0 means no filter,
// without running an event loop. The interval setters and setPrefs post their signals as events,
// so a test sees those signals only after this call.
void deliver(QObject *object)
{
  QCoreApplication::sendPostedEvents(object, 0);
}

TEST(OvQClientRobotUserPrefsTest, FreshObjectHoldsTheBuiltInValues)
{
  OvQClientRobotUserPrefs prefs(false);
  for (size_t i = 0; i < std::size(BUILT_IN_NAMES); ++i)
    EXPECT_EQ(BUILT_IN_INTERVALS[i], prefs.getRequestInterval(QLatin1String(BUILT_IN_NAMES[i])))
        << BUILT_IN_NAMES[i];
  // -1 means that no interval is held. It has to be told apart from 0, which is a real built-in
  // interval, for example for goalName.
  EXPECT_EQ(-1, prefs.getRequestInterval(QStringLiteral("mapData")));
  EXPECT_EQ(-1, prefs.getRequestInterval(QString()));
  EXPECT_FALSE(prefs.isTcpOnly());
  EXPECT_TRUE(prefs.isRetryConnect());
  EXPECT_EQ(10, prefs.getConnectTimeout());
  EXPECT_EQ(1500, prefs.getDegradedHeartbeatThreshold());
  EXPECT_EQ(10000, prefs.getFailedHeartbeatThreshold());
  EXPECT_EQ(1500, prefs.getDegradedAckThreshold());
  EXPECT_EQ(10000, prefs.getFailedAckThreshold());
  EXPECT_DOUBLE_EQ(0.8, prefs.getUdpAckRatio());
  EXPECT_EQ(6, prefs.getMissedVideoThreshold());
  EXPECT_EQ(10, prefs.getBackupTimeout());
  EXPECT_EQ("/Client", prefs.getGroupName());
}

TEST(OvQClientRobotUserPrefsTest, AdjustableTypesLeaveOutFixedAndAudioNames)
{
  OvQClientRobotUserPrefs prefs(false);
  prefs.setRequestInterval(QStringLiteral("Lasers"), 700);
  const QStringList types = prefs.getRequestIntervalTypes();
  // 18 built-in names, less the two audio ones, plus the added Lasers make 17. Types with interval
  // 0 are still counted.
  EXPECT_EQ(17, types.size()) << types.join(' ').toStdString();
  EXPECT_TRUE(types.contains("Lasers"));
  EXPECT_FALSE(types.contains("audioRecLev"));
  EXPECT_FALSE(types.contains("audioVolume"));
  QStringList sorted = types;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, types);
  deliver(&prefs);
}

TEST(OvQClientRobotUserPrefsTest, IntervalChangeSignalsOnceTheEventsAreDelivered)
{
  OvQClientRobotUserPrefs prefs(false);
  SignalLog log(&prefs);
  prefs.setRequestInterval(QStringLiteral("robotData"), 250);
  EXPECT_EQ(250, prefs.getRequestInterval(QStringLiteral("robotData")));
  // The new value can be read at once, but the signals wait for the posted event. Code reacting to
  // the signal therefore runs after the setter has returned.
  EXPECT_TRUE(log.entries.empty()) << "emitted before the setter returned";
  deliver(&prefs);
  ASSERT_EQ(2u, log.entries.size());
  EXPECT_EQ(std::make_pair(QStringLiteral("robotData"), 250), log.entries[0]);
  EXPECT_EQ(QStringLiteral("prefsChanged"), log.entries[1].first);

  log.entries.clear();
  // Neither call may post anything: the first repeats the value already held, the second has an
  // empty name. The log is cleared first so that entries of the earlier change cannot hide a stray
  // signal.
  prefs.setRequestInterval(QStringLiteral("robotData"), 250);
  prefs.setRequestInterval(QString(), 5);
  deliver(&prefs);
  EXPECT_TRUE(log.entries.empty());
}

TEST(OvQClientRobotUserPrefsTest, NegativeIntervalPutsTheBuiltInOneBack)
{
  OvQClientRobotUserPrefs prefs(false);
  prefs.setRequestInterval(QStringLiteral("robotData"), 250);
  prefs.setRequestInterval(QStringLiteral("Lasers"), 800);
  deliver(&prefs);
  SignalLog log(&prefs);

  // A name with a built-in interval falls back to it, here 250 to 100, while a custom name has
  // nothing to fall back to and reads -1 again.
  prefs.setRequestInterval(QStringLiteral("robotData"), -1);
  prefs.setRequestInterval(QStringLiteral("Lasers"), -1);
  EXPECT_EQ(100, prefs.getRequestInterval(QStringLiteral("robotData")));
  EXPECT_EQ(-1, prefs.getRequestInterval(QStringLiteral("Lasers")));
  deliver(&prefs);
  // Each of the two changes gives an interval signal followed by prefsChanged, so the interval
  // entries sit at index 0 and 2. The signal carries the -1 that was passed in, not the restored
  // 100, so a receiver has to ask the object for the interval in force.
  ASSERT_EQ(4u, log.entries.size());
  EXPECT_EQ(std::make_pair(QStringLiteral("robotData"), -1), log.entries[0]);
  EXPECT_EQ(std::make_pair(QStringLiteral("Lasers"), -1), log.entries[2]);
}

TEST(OvQClientRobotUserPrefsTest, WhichOptionSettersSignal)
{
  OvQClientRobotUserPrefs prefs(false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);

  prefs.setTcpOnly(false); // unchanged, still signals
  prefs.setRetryConnect(true);
  prefs.setConnectTimeout(10);
  // Counted without delivering events, so these three setters emit directly, unlike the interval
  // setters. They also do not compare with the old value: all three calls above pass what is
  // already held.
  EXPECT_EQ(3, spy.count());

  spy.clear();
  prefs.setDegradedHeartbeatThreshold(1500); // unchanged: nothing
  prefs.setFailedHeartbeatThreshold(10000);
  prefs.setDegradedAckThreshold(1500);
  prefs.setFailedAckThreshold(10000);
  prefs.setUdpAckRatio(0.8);
  EXPECT_EQ(0, spy.count());
  prefs.setDegradedHeartbeatThreshold(1000);
  prefs.setFailedHeartbeatThreshold(9000);
  prefs.setDegradedAckThreshold(1000);
  prefs.setFailedAckThreshold(9000);
  prefs.setUdpAckRatio(0.5);
  EXPECT_EQ(5, spy.count());

  spy.clear();
  prefs.setBackupTimeout(20);
  // A registered default is not a current interval, so adding one changes nothing a listener would
  // act on. Events are delivered before counting because a deferred signal would otherwise go
  // unnoticed.
  prefs.setDefaultRequestInterval(QStringLiteral("Lasers"), 900);
  EXPECT_EQ(20, prefs.getBackupTimeout());
  deliver(&prefs);
  EXPECT_EQ(0, spy.count());
}

TEST(OvQClientRobotUserPrefsTest, SetPrefsCopiesRemovesAndSignalsOnceEach)
{
  OvQClientRobotUserPrefs target(false);
  // Lasers exists only in the target, so that setPrefs has an entry to remove. Delivering here,
  // before the log is attached, keeps the signals of this setup out of the counts below.
  target.setRequestInterval(QStringLiteral("Lasers"), 700);
  deliver(&target);
  OvQClientRobotUserPrefs source(false);
  source.setRequestInterval(QStringLiteral("robotData"), 200);
  source.setDefaultRequestInterval(QStringLiteral("Sonar"), 1200);
  source.setTcpOnly(true);
  deliver(&source);

  SignalLog log(&target);
  QtMessageCapture messages;
  EXPECT_TRUE(target.setPrefs(&source));
  EXPECT_EQ(200, target.getRequestInterval(QStringLiteral("robotData")));
  EXPECT_EQ(-1, target.getRequestInterval(QStringLiteral("Lasers")));
  EXPECT_FALSE(target.getRequestIntervalTypes().contains("Lasers"));
  EXPECT_TRUE(target.isTcpOnly());
  EXPECT_TRUE(messages.contains("OvQClientRobotUserPrefs::setPrefs() robotData interval changed = 200 old = 100"));
  EXPECT_TRUE(messages.contains("OvQClientRobotUserPrefs() erasing Lasers"));
  deliver(&target);
  // Three things changed: robotData, the removed Lasers and the TCP flag. Only the copied interval
  // gets its own signal; the removal gives none, and one prefsChanged stands for the whole call.
  ASSERT_EQ(2u, log.entries.size());
  EXPECT_EQ(std::make_pair(QStringLiteral("robotData"), 200), log.entries[0]);
  EXPECT_EQ(QStringLiteral("prefsChanged"), log.entries[1].first);

  // The copied registered default is what the factory values take.
  std::unique_ptr<OvQUserPrefs> defaults(target.createDefault());
  auto *typed = qobject_cast<OvQClientRobotUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, typed);
  // Registered defaults travel with setPrefs and become intervals in the factory object, hence
  // 1200 for Sonar. Current values do not: robotData is 100 again rather than the copied 200, and
  // the TCP flag is off.
  EXPECT_EQ(1200, typed->getRequestInterval(QStringLiteral("Sonar")));
  EXPECT_EQ(100, typed->getRequestInterval(QStringLiteral("robotData")));
  EXPECT_FALSE(typed->isTcpOnly());
  deliver(typed);

  // Nothing differs: no signal at all.
  log.entries.clear();
  EXPECT_TRUE(target.setPrefs(&source));
  deliver(&target);
  EXPECT_TRUE(log.entries.empty());

  EXPECT_FALSE(target.setPrefs(nullptr));
  // The caller owns the clone, so it is deleted by hand here, after its posted events have been
  // delivered.
  OvQUserPrefs *clone = source.clone();
  EXPECT_EQ(200, qobject_cast<OvQClientRobotUserPrefs *>(clone)->getRequestInterval("robotData"));
  deliver(clone);
  delete clone;
}

TEST(OvQClientRobotUserPrefsTest, IntervalEventWithoutParametersIsDropped)
{
  OvQClientRobotUserPrefs prefs(false);
  SignalLog log(&prefs);
  QtMessageCapture messages;
  // Posts by hand an interval event that has the name but no interval as second parameter. The
  // handler must log its failed condition and emit neither signal. The event has to be on the heap
  // because postEvent takes ownership of it.
  QCoreApplication::postEvent(&prefs, new OvQEmitSignalEvent(
                                          OvQClientRobotUserPrefs::REQUEST_INTERVAL_CHANGED_SIGNAL,
                                          new QVariant(QStringLiteral("robotData"))));
  deliver(&prefs);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(messages.contains("(signalEvent->getSignalParam() != NULL) && "
                                "(signalEvent->getSignalParam2() != NULL)"));
}

class ClientRobotPrefsStoreTest : public PrefsStoreTest
{
protected:
  /// Checks the saved group of a fresh object inside the given prefix.
  void expectFreshGroup(QSettings *settings, const QString &group)
  {
    settings->beginGroup(group);
    // The audio names are listed as custom types even though they have built-in intervals, in line
    // with isCustomDataType, which is true for both.
    EXPECT_EQ("audioRecLev|audioVolume", settings->value("customTypes").toString());
    // The fallback of -5 matches no built-in interval. Without it a missing key would read as 0
    // and pass for pathPlannerStatus and goalName, whose interval really is 0.
    for (size_t i = 0; i < std::size(BUILT_IN_NAMES); ++i)
      EXPECT_EQ(BUILT_IN_INTERVALS[i],
                settings->value(QStringLiteral("Intervals/") + QLatin1String(BUILT_IN_NAMES[i]), -5)
                    .toInt())
          << BUILT_IN_NAMES[i];
    // Every built-in name, nothing else.
    settings->beginGroup("Intervals");
    EXPECT_EQ(18, settings->childKeys().size());
    settings->endGroup();
    // Flags are stored as the words true and false, so they are compared as text; this pins the
    // stored form, not just its meaning.
    EXPECT_EQ("false", settings->value("isTcpOnly").toString());
    EXPECT_EQ("true", settings->value("isRetryConnect").toString());
    EXPECT_EQ(10, settings->value("connectTimeout").toInt());
    EXPECT_EQ(6, settings->value("missedVideoThreshold").toInt());
    EXPECT_EQ(10, settings->value("backupTimeout").toInt());
    EXPECT_EQ(1500, settings->value("Monitor/degradedHeartbeat").toInt());
    EXPECT_EQ(10000, settings->value("Monitor/failedHeartbeat").toInt());
    EXPECT_EQ(1500, settings->value("Monitor/degradedAck").toInt());
    EXPECT_EQ(10000, settings->value("Monitor/failedAck").toInt());
    EXPECT_DOUBLE_EQ(0.8, settings->value("Monitor/udpAckRatio").toDouble());
    settings->endGroup();
  }
};

TEST_F(ClientRobotPrefsStoreTest, LiveObjectWritesTheWholeGroupAtOnce)
{
  OvQClientRobotUserPrefs live(true);
  expectFreshGroup(openNative().get(), QStringLiteral("Client"));
  QCoreApplication *app = QCoreApplication::instance();
  // disconnect returns true only if the connection existed, so this proves that a live object
  // saves itself when the application quits, and it also removes that connection.
  EXPECT_TRUE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, &live,
                                  &OvQUserPrefs::saveState));
  deliver(&live);
}

TEST_F(ClientRobotPrefsStoreTest, IniModeWithAFileNameWritesUnderItsGroup)
{
  // The last part of the path, prefs, becomes an outer group, so the usual Client group ends up as
  // prefs/Client. The native store must stay without a Client group in this mode.
  OvQUserPrefs::setSettingsMode(OvQUserPrefs::SETTINGS_MODE_INI, QStringLiteral("/home/u/prefs"));
  OvQClientRobotUserPrefs live(true);
  deliver(&live);
  expectFreshGroup(openIni().get(), QStringLiteral("prefs/Client"));
  EXPECT_FALSE(openNative()->childGroups().contains("Client"));
}

TEST_F(ClientRobotPrefsStoreTest, SavedCustomIntervalsComeBackBeforeTheServerNamesThem)
{
  {
    OvQClientRobotUserPrefs prefs(false);
    prefs.setRequestInterval(QStringLiteral("Lasers"), 2500);
    prefs.setRequestInterval(QStringLiteral("robotData"), 150);
    prefs.saveState();
    deliver(&prefs);
  }
  // The custom type list is what lets a new object find Lasers again, since a name outside the
  // standard table is not otherwise known when reading.
  EXPECT_EQ("Lasers|audioRecLev|audioVolume", openNative()->value("Client/customTypes").toString());

  OvQClientRobotUserPrefs read(false);
  read.readState();
  EXPECT_EQ(2500, read.getRequestInterval(QStringLiteral("Lasers")));
  EXPECT_EQ(150, read.getRequestInterval(QStringLiteral("robotData")));
  // Every standard name has an entry after a read, -1 where there is none.
  EXPECT_EQ(-1, read.getRequestInterval(QStringLiteral("mapData")));

  // A reset custom interval loses its key on the next save.
  read.setRequestInterval(QStringLiteral("Lasers"), -1);
  // Both Lasers and mapData now read as -1, and neither may leave a key behind: saving has to
  // remove the old Lasers entry as well as skip the entries without an interval.
  read.saveState();
  deliver(&read);
  EXPECT_FALSE(openNative()->contains("Client/Intervals/Lasers"));
  EXPECT_FALSE(openNative()->contains("Client/Intervals/mapData"));
}

TEST_F(ClientRobotPrefsStoreTest, ServerNamesAreEscapedInKeysAndInTheList)
{
  struct Case
  {
    const char *name;
    const char *key;
  };
  // The slash separates groups in a QSettings key and the bar separates names in customTypes, so
  // both are escaped. The percent sign starts an escape and must be escaped too, or a name such as
  // 50% could not be told from an encoded one.
  const Case cases[] = {
      {"Lasers", "Lasers"},                     // plain names keep their keys
      {"Sonar Ring", "Sonar Ring"},
      {"../isTcpOnly", "..%2FisTcpOnly"},       // cannot reach a key outside
      {"robotData|mapData", "robotData%7CmapData"}, // cannot split the list
      {"a\\b", "a%5Cb"},
      {"50%", "50%25"},
  };
  {
    OvQClientRobotUserPrefs prefs(false);
    // Counts up before use, so the cases get 1001 to 1006 in table order. Each interval then
    // identifies its name, and all lie above 1000, which the filter at the end of the test relies
    // on.
    int interval = 1000;
    for (const Case &c : cases)
      prefs.setRequestInterval(QString::fromLatin1(c.name), ++interval);
    prefs.saveState();
    deliver(&prefs);
  }
  std::unique_ptr<QSettings> store = openNative();
  store->beginGroup("Client");
  int interval = 1000;
  for (const Case &c : cases)
    EXPECT_EQ(++interval, store->value(QStringLiteral("Intervals/") + QLatin1String(c.key)).toInt())
        << c.name;
  EXPECT_EQ("false", store->value("isTcpOnly").toString());
  // An unescaped ../isTcpOnly would have added a group of its own. Exactly two groups here, and no
  // subgroup within Intervals, show that every name stayed a single key.
  EXPECT_EQ((QStringList{"Intervals", "Monitor"}), store->childGroups());
  store->beginGroup("Intervals");
  EXPECT_TRUE(store->childGroups().isEmpty());
  store->endGroup();
  store->endGroup();

  OvQClientRobotUserPrefs read(false);
  read.readState();
  interval = 1000;
  for (const Case &c : cases)
    EXPECT_EQ(++interval, read.getRequestInterval(QString::fromLatin1(c.name))) << c.name;
  // Only the names given came back: nothing split off the list.
  QStringList custom;
  // No adjustable built-in type exceeds 1000, and the audio types with 4000 are left out of this
  // list. What passes the filter is therefore just the six names saved above.
  for (const QString &name : read.getRequestIntervalTypes())
    if (read.getRequestInterval(name) > 1000)
      custom << name;
  EXPECT_EQ(static_cast<int>(std::size(cases)), custom.size());
  EXPECT_EQ(100, read.getRequestInterval(QStringLiteral("robotData")));
  EXPECT_EQ(-1, read.getRequestInterval(QStringLiteral("mapData")));
  EXPECT_FALSE(read.isTcpOnly());
}

TEST_F(ClientRobotPrefsStoreTest, BrokenStoredValuesReadAsDefaultsAndAreNotWrittenBack)
{
  {
    // The block ends the life of this store before the preferences are built, and QSettings writes
    // out pending changes when destroyed, so the constructor finds these values.
    std::unique_ptr<QSettings> store = openNative();
    store->beginGroup("Client");
    // The empty parts around the bars must be skipped, leaving Lasers as the one name. Of the
    // values below, 900 is sound; the others are a word, a negative interval, a number too large
    // for a 32-bit int, or a number with trailing text, and each of them must fall back to its
    // default.
    store->setValue("customTypes", "||Lasers||");
    store->setValue("Intervals/Lasers", 900);
    store->setValue("Intervals/robotData", "fast");
    store->setValue("Intervals/pathData", -20);
    store->setValue("Intervals/cameraData", "99999999999");
    store->setValue("isTcpOnly", "maybe");
    store->setValue("connectTimeout", "soon");
    store->setValue("Monitor/udpAckRatio", "most");
    store->setValue("Monitor/failedAck", "7.5x");
    store->endGroup();
  }
  QtMessageCapture messages;
  OvQClientRobotUserPrefs live(true);
  deliver(&live);
  EXPECT_EQ(900, live.getRequestInterval(QStringLiteral("Lasers")));
  EXPECT_EQ(100, live.getRequestInterval(QStringLiteral("robotData")));
  EXPECT_EQ(500, live.getRequestInterval(QStringLiteral("pathData")));
  EXPECT_EQ(600, live.getRequestInterval(QStringLiteral("cameraData")));
  EXPECT_FALSE(live.isTcpOnly());
  EXPECT_EQ(10, live.getConnectTimeout());
  EXPECT_DOUBLE_EQ(0.8, live.getUdpAckRatio());
  EXPECT_EQ(10000, live.getFailedAckThreshold());
  // Seven stored values are unusable: three intervals, the TCP flag, the connect timeout, the ack
  // ratio and the failed ack threshold. Each should leave at least one debug message.
  EXPECT_GE(messages.messages(QtDebugMsg).size(), 7) << messages.messages().join('\n').toStdString();
  EXPECT_TRUE(messages.contains("pathData"));

  // The live object wrote its group back at once: sound values only.
  std::unique_ptr<QSettings> store = openNative();
  store->beginGroup("Client");
  // The list is rebuilt rather than copied: the stray bars are gone and the audio names are
  // present, although the stored text had neither.
  EXPECT_EQ("Lasers|audioRecLev|audioVolume", store->value("customTypes").toString());
  EXPECT_EQ(100, store->value("Intervals/robotData").toInt());
  EXPECT_EQ(500, store->value("Intervals/pathData").toInt());
  EXPECT_EQ(600, store->value("Intervals/cameraData").toInt());
  EXPECT_EQ("false", store->value("isTcpOnly").toString());
  EXPECT_EQ(10, store->value("connectTimeout").toInt());
  EXPECT_DOUBLE_EQ(0.8, store->value("Monitor/udpAckRatio").toDouble());
  EXPECT_EQ(10000, store->value("Monitor/failedAck").toInt());
  store->endGroup();
}

} // namespace

// A camera list records each camera's intervals from a connection's loop
// thread while the GUI thread reads, copies and saves them.
TEST(OvQClientRobotUserPrefsTest, IntervalsMayBeRecordedFromAnotherThread)
{
  OvQClientRobotUserPrefs prefs(false, nullptr);
  std::atomic<bool> done{false};
  std::thread loop([&] {
    // Every pass adds a new name, so the table keeps growing while the other thread reads it.
    // Interval 100 + i makes the results predictable: camera0 gets 100 and camera2999 gets 3099.
    for (int i = 0; i < 3000; ++i)
      prefs.setRequestInterval(QStringLiteral("camera%1").arg(i), 100 + i);
    done = true;
  });
  long seen = 0;
  while (!done)
  {
    // Gives -1 until the loop thread has recorded camera7, and 107 afterwards. The type list holds
    // at least the 16 adjustable built-in names, so each pass adds 15 or more and the sum cannot
    // turn negative.
    seen += prefs.getRequestInterval(QStringLiteral("camera7"));
    seen += prefs.getRequestIntervalTypes().size();
    // Cloning walks the whole table while the other thread may be inserting, which is the case
    // most likely to show missing locking.
    std::unique_ptr<OvQUserPrefs> copy(prefs.clone());
  }
  loop.join();
  EXPECT_EQ(prefs.getRequestInterval(QStringLiteral("camera2999")), 3099);
  std::unique_ptr<OvQUserPrefs> copy(prefs.clone());
  EXPECT_EQ(static_cast<OvQClientRobotUserPrefs *>(copy.get())->getRequestInterval(QStringLiteral("camera0")),
            100);
  EXPECT_GE(seen, 0);
  // The setter posts its events from the loop thread, but they belong to the thread prefs lives
  // in. They are delivered here, after the join and while prefs still exists.
  QCoreApplication::sendPostedEvents(&prefs);
}
