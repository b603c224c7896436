/*
 * Checks how docking information set by a producer's thread reaches observers on the GUI thread.
 * setDockInfo() stores state, forced flag and countdown together; the first call that differs from
 * the defaults also initializes the subject. Notices wait for the event loop, so calls made before
 * it runs are merged into one. The tests therefore pump the loop wherever they count.
 */
#include "OvQDockingStatusData.h"
#include "OvQDockingStatusProducer.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

class DockingStatusDataTest : public ::testing::Test
{
protected:
  // The monitored subject takes the producer's address and the counters take the subject's, so
  // this order of declaration must be kept.
  CountingProducer<OvQDockingStatusProducer> myProducer;
  OvQDockingStatusData myData{4, &myProducer};
  EmissionCounter myChanges{&myData, &OvQDataSubject::dataChanged};
  EmissionCounter myInits{&myData, &OvQDataSubject::initialized};
};

TEST_F(DockingStatusDataTest, NewObjectHoldsItsDefaults)
{
  EXPECT_EQ(myData.robotId(), 4);
  EXPECT_EQ(myData.objectName(), QStringLiteral("Dock Data"));
  EXPECT_EQ(myData.getDockingProducer(), &myProducer);
  // The base class is not told of the producer, which is why the subject is not pausable either.
  EXPECT_EQ(myData.getProducer(), nullptr);
  EXPECT_FALSE(myData.isPausable());
  EXPECT_EQ(myData.getState(), 0);
  EXPECT_FALSE(myData.isForced());
  EXPECT_EQ(myData.getSecondsToShutdown(), 0);
  EXPECT_FALSE(myData.isInitialized());
  EXPECT_EQ(OvQDockingStatusData::STATE_COUNT, 4);
}

TEST_F(DockingStatusDataTest, NullProducerIsReportedAndTolerated)
{
  QtMessageCapture capture;
  OvQDockingStatusData data(4, nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"producer != NULL\"")));
  data.setDockInfo(2, true, 60);
  EXPECT_EQ(data.getState(), 2);
}

TEST_F(DockingStatusDataTest, FirstInfoEqualToTheDefaultsChangesNothing)
{
  // These values equal the defaults, so the call counts as no change and does not even initialize
  // the subject.
  callOnWorkerAndPump([this] { myData.setDockInfo(0, false, 0); });
  EXPECT_EQ(myChanges.count(), 0);
  EXPECT_EQ(myInits.count(), 0);
  EXPECT_FALSE(myData.isInitialized());
}

TEST_F(DockingStatusDataTest, BurstOfInfoOnAWorkerInitializesAndGivesOneChange)
{
  // The three calls run before the GUI loop gets a turn, so they share one change notice, and the
  // last values win.
  callOnWorkerAndPump([this] {
    myData.setDockInfo(1, false, 0);
    myData.setDockInfo(2, true, 60);
    myData.setDockInfo(3, true, 50);
  });
  EXPECT_TRUE(myData.isInitialized());
  EXPECT_EQ(myInits.count(), 1);
  // The initialized notice brings a dataChanged() of its own.
  EXPECT_EQ(myChanges.count(), 2);
  EXPECT_FALSE(myChanges.wasOffGuiThread());
  EXPECT_EQ(myData.getState(), 3);
  EXPECT_TRUE(myData.isForced());
  EXPECT_EQ(myData.getSecondsToShutdown(), 50);
}

TEST_F(DockingStatusDataTest, EachValueCountsAsAChange)
{
  myData.setDockInfo(1, false, 10);
  pumpGuiLoop();
  myChanges.take();
  // Each row differs from the one before in a single value, starting from state 1, not forced, 10
  // seconds. Sending a row twice shows that equal values stay silent.
  const int changes[][3] = {{2, 0, 10}, {2, 1, 10}, {2, 1, 9}};
  for (const auto &c : changes) {
    callOnWorkerAndPump([&] { myData.setDockInfo(c[0], c[1] != 0, c[2]); });
    EXPECT_EQ(myChanges.take(), 1) << c[0] << " " << c[1] << " " << c[2];
    callOnWorkerAndPump([&] { myData.setDockInfo(c[0], c[1] != 0, c[2]); });
    EXPECT_EQ(myChanges.take(), 0);
  }
}

TEST_F(DockingStatusDataTest, CountdownPostsOneNoticePerStep)
{
  // Starting at 31 uses up the initialization and makes 30 a real change. Each step is then pumped
  // by itself, since steps sent together would be merged.
  myData.setDockInfo(1, true, 31);
  pumpGuiLoop();
  myChanges.take();
  for (int seconds = 30; seconds >= 0; --seconds) {
    callOnWorkerAndPump([&] { myData.setDockInfo(1, true, seconds); });
    EXPECT_EQ(myChanges.take(), 1) << seconds;
    EXPECT_EQ(myData.getSecondsToShutdown(), seconds);
  }
}

TEST_F(DockingStatusDataTest, GettersReadUnderTheSubjectsOwnLock)
{
  // Each subject has its own mutex, so a thread holding one does not block access to another.
  EXPECT_NE(myData.getMutex(), OvQDockingStatusData(1, &myProducer).getMutex());
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getSecondsToShutdown(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.setDockInfo(3, true, 1); }));
}

} // namespace
