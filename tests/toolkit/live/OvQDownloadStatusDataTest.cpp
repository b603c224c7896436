/*
 * Checks the download messages of a robot: their time stamps, the history, the count of running
 * downloads and the acknowledgement. addDownloadInfo() may be called on any thread; it posts the
 * message, and the GUI thread stores it, emits downloadInfoAdded() and adjusts the state when the
 * event is delivered. The tests therefore pump the loop before they look. Whether a finished
 * update acknowledges itself depends on the toolkits registered in OvQEnv and on the current
 * robot, so those tests set up both.
 */
#include "OvQDownloadStatusData.h"

#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"

#include "QtMessageCapture.h"
#include "ToolkitTestSupport.h"
#include "WorkerThreadSetters.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using D = OvQDownloadStatusData;

/// A robot reached through a central server.
class SubRobotToolkit : public TestRobotToolkit
{
public:
  SubRobotToolkit(int robotId, int parentId) : TestRobotToolkit(robotId), myParentId(parentId) {}
  // A parent id of 0 means that the robot is not behind a central server.
  int parentRobotId() const override { return myParentId; }

private:
  int myParentId;
};

/// Registers a toolkit with the environment for as long as it lives.
class RegisteredToolkit
{
public:
  explicit RegisteredToolkit(OvQRobotToolkit *toolkit) : myToolkit(toolkit)
  {
    OvQEnv::getIt()->addToolkit(myToolkit.get());
  }
  // The body of the destructor runs before the owned toolkit is deleted, so the environment has
  // dropped its pointer by then.
  ~RegisteredToolkit() { OvQEnv::getIt()->removeToolkit(myToolkit->robotId()); }

private:
  std::unique_ptr<OvQRobotToolkit> myToolkit;
};

class DownloadStatusDataTest : public ::testing::Test
{
protected:
  /// Adds the messages from a worker thread and delivers them.
  void add(const std::vector<std::pair<QString, D::AddType>> &messages)
  {
    // The messages take effect on delivery, so the pump is part of adding them; without it the
    // list and the flags would still be the old ones.
    callOnWorkerAndPump([&] {
      for (const auto &message : messages)
        myData.addDownloadInfo(message.first, message.second);
    });
  }

  // The id must be 41, the one under which the sub robot's toolkit is registered below.
  OvQDownloadStatusData myData{41};
  QSignalSpy myAdded{&myData, &D::downloadInfoAdded};
  EmissionCounter myChanges{&myData, &OvQDataSubject::dataChanged};
};

TEST_F(DownloadStatusDataTest, NewObjectHoldsItsDefaults)
{
  EXPECT_EQ(myData.robotId(), 41);
  EXPECT_TRUE(myData.getDownloadInfoList().isEmpty());
  EXPECT_TRUE(myData.isHistoryEmpty());
  EXPECT_FALSE(myData.isDownloading());
  EXPECT_TRUE(myData.isKeepHistory());
  EXPECT_FALSE(myData.isAcked());
  EXPECT_FALSE(myData.isPausable());
}

TEST_F(DownloadStatusDataTest, MessageIsStampedWithItsArrivalTime)
{
  const QString format = QStringLiteral("MMM dd hh:mm:ss");
  // The second may change while the message is on its way. The time is taken before and after, and
  // either stamp is accepted.
  QString before = QDateTime::currentDateTime().toString(format);
  add({{QStringLiteral("Configuration updated"), D::UPDATE_NEEDS_ACK}});
  QString after = QDateTime::currentDateTime().toString(format);

  QStringList history = myData.getDownloadInfoList();
  ASSERT_EQ(history.size(), 1);
  const QString entry = history.first();
  EXPECT_TRUE(entry == before + " - Configuration updated" ||
              entry == after + " - Configuration updated")
    << entry.toStdString();
  // Checks the layout apart from the clock: month, two-digit day, time and the separator before
  // the text.
  EXPECT_TRUE(QRegularExpression(
                QStringLiteral("^[A-Z][a-z]{2} \\d{2} \\d{2}:\\d{2}:\\d{2} - Configuration updated$"))
                .match(entry)
                .hasMatch())
    << entry.toStdString();
  ASSERT_EQ(myAdded.size(), 1);
  EXPECT_EQ(myAdded.at(0).at(0).toString(), entry);
  // The second argument of the signal is the kind of message; UPDATE_NEEDS_ACK is 0.
  EXPECT_EQ(myAdded.at(0).at(1).toInt(), 0);
  EXPECT_EQ(myChanges.count(), 1);
  EXPECT_FALSE(myChanges.wasOffGuiThread());
  EXPECT_TRUE(myData.isDownloading());
  EXPECT_FALSE(myData.isAcked());
  EXPECT_FALSE(myData.isHistoryEmpty());
}

TEST_F(DownloadStatusDataTest, CompletionOfAnUpdateThatNeedsAckLeavesItUnacknowledged)
{
  add({{QStringLiteral("Configuration updated"), D::UPDATE_NEEDS_ACK}});
  add({{QStringLiteral("Configuration download complete"), D::COMPLETE}});
  EXPECT_FALSE(myData.isDownloading());
  // Completion ends the download but not the wait for the user. For this kind of update, only
  // setAcked() sets the flag.
  EXPECT_FALSE(myData.isAcked());
  myData.setAcked(true);
  EXPECT_TRUE(myData.isAcked());
  QStringList history = myData.getDownloadInfoList();
  ASSERT_EQ(history.size(), 2);
  // Entries are kept in the order of arrival, oldest first.
  EXPECT_TRUE(history[0].endsWith(" - Configuration updated"));
  EXPECT_TRUE(history[1].endsWith(" - Configuration download complete"));
}

TEST_F(DownloadStatusDataTest, NewUpdateTakesAnAcknowledgementBack)
{
  myData.setAcked(true);
  // An acknowledgement holds for the updates up to then, so a new one clears it.
  add({{QStringLiteral("Configuration changed"), D::UPDATE}});
  EXPECT_FALSE(myData.isAcked());
  EXPECT_TRUE(myData.isDownloading());
}

TEST_F(DownloadStatusDataTest, DownloadsAreCountedAndNeverBelowZero)
{
  // Two updates and one completion leave a count of 1, so a download is still running.
  add({{"a", D::UPDATE}, {"b", D::UPDATE}, {"c", D::COMPLETE}});
  EXPECT_TRUE(myData.isDownloading());
  // The first completion brings the count to 0 and the other two must leave it there. Without that
  // floor it would be -2, and the next update would only raise it to -1 and not show as a
  // download.
  add({{"d", D::COMPLETE}, {"e", D::COMPLETE}, {"f", D::COMPLETE}});
  EXPECT_FALSE(myData.isDownloading());
  add({{"g", D::UPDATE}});
  EXPECT_TRUE(myData.isDownloading());
}

TEST_F(DownloadStatusDataTest, InfoAndUnknownKindsChangeNoState)
{
  myData.setAcked(true);
  callOnWorkerAndPump([this] {
    myData.addDownloadInfo(QStringLiteral("plain"));
    // A kind outside the enum is still stored and passed on with its number; it just leaves the
    // count and the acknowledgement alone.
    myData.addDownloadInfo(QStringLiteral("odd"), static_cast<D::AddType>(9));
  });
  EXPECT_FALSE(myData.isDownloading());
  EXPECT_TRUE(myData.isAcked());
  ASSERT_EQ(myAdded.size(), 2);
  EXPECT_EQ(myAdded.at(0).at(1).toInt(), 3);
  EXPECT_EQ(myAdded.at(1).at(1).toInt(), 9);
  EXPECT_EQ(myData.getDownloadInfoList().size(), 2);
}

TEST_F(DownloadStatusDataTest, BackgroundRobotBehindACentralServerAcknowledgesItself)
{
  RegisteredToolkit central(new TestRobotToolkit(40));
  RegisteredToolkit toolkit(new SubRobotToolkit(41, 40));
  // With 40 as the current robot, robot 41 is in the background behind its central server, so its
  // updates need no answer from the user.
  OvQEnv::getIt()->setCurrentRobotId(40);
  ASSERT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 40);
  add({{"update", D::UPDATE}});
  EXPECT_FALSE(myData.isAcked());
  // The acknowledgement comes with the completion, not with the update itself.
  add({{"complete", D::COMPLETE}});
  EXPECT_TRUE(myData.isAcked());
}

TEST_F(DownloadStatusDataTest, OnlyABackgroundSubRobotAcknowledgesItself)
{
  struct Case
  {
    const char *name;
    int parentId;
    int currentId;
    D::AddType first;
  };
  // Each case breaks one of the three conditions for acknowledging itself: a parent robot, not
  // being the current robot, and an update that asks for no acknowledgement.
  const std::vector<Case> cases = {
    {"not behind a central server", 0, 40, D::UPDATE},
    {"the current robot", 40, 41, D::UPDATE},
    {"needs an acknowledgement", 40, 40, D::UPDATE_NEEDS_ACK},
  };
  RegisteredToolkit central(new TestRobotToolkit(40));
  for (const Case &c : cases) {
    OvQDownloadStatusData data(41);
    // Registered per case and removed at the end of each round, so that id 41 is free again for
    // the next parent id.
    RegisteredToolkit toolkit(new SubRobotToolkit(41, c.parentId));
    OvQEnv::getIt()->setCurrentRobotId(c.currentId);
    ASSERT_EQ(OvQEnv::getIt()->getCurrentRobotId(), c.currentId) << c.name;
    data.addDownloadInfo("update", c.first);
    data.addDownloadInfo("complete", D::COMPLETE);
    pumpGuiLoop();
    EXPECT_FALSE(data.isAcked()) << c.name;
  }
  // No toolkit is registered for robot 77, so its parent cannot be looked up, and the update stays
  // unacknowledged.
  OvQDownloadStatusData unregistered(77);
  unregistered.addDownloadInfo("update", D::UPDATE);
  unregistered.addDownloadInfo("complete", D::COMPLETE);
  pumpGuiLoop();
  EXPECT_FALSE(unregistered.isAcked());
}

TEST_F(DownloadStatusDataTest, WithoutHistoryTheSignalAndCountersStillWork)
{
  myData.setKeepHistory(false);
  EXPECT_FALSE(myData.isKeepHistory());
  // With the history switched off this is false even though the list is empty, so false does not
  // prove that there are entries to show.
  EXPECT_FALSE(myData.isHistoryEmpty());
  add({{"update", D::UPDATE}});
  EXPECT_TRUE(myData.getDownloadInfoList().isEmpty());
  EXPECT_EQ(myAdded.size(), 1);
  EXPECT_TRUE(myData.isDownloading());
  EXPECT_FALSE(myData.isHistoryEmpty());
}

TEST_F(DownloadStatusDataTest, ClearEmptiesTheHistoryAndNotifies)
{
  add({{"a", D::INFO}, {"b", D::INFO}});
  // Drops the notices from adding, so that the one counted below comes from clear().
  myChanges.take();
  myData.clear();
  pumpGuiLoop();
  EXPECT_TRUE(myData.getDownloadInfoList().isEmpty());
  EXPECT_TRUE(myData.isHistoryEmpty());
  EXPECT_EQ(myChanges.count(), 1);
}

TEST_F(DownloadStatusDataTest, MessagesArriveEvenWhileSignalsAreBlocked)
{
  // Unlike change notices, messages are never dropped.
  myData.recursiveBlockSignals(true);
  // Posted while signals are blocked and delivered after they are released, so the test covers the
  // posting, not an emission during the block.
  myData.addDownloadInfo("update", D::UPDATE);
  myData.recursiveBlockSignals(false);
  pumpGuiLoop();
  EXPECT_EQ(myAdded.size(), 1);
  EXPECT_TRUE(myData.isDownloading());
}

TEST_F(DownloadStatusDataTest, EventWithoutItsParametersIsReported)
{
  QtMessageCapture capture;
  // Carries the first parameter but not the second, so the handler must report it and drop the
  // message. The event is made with new because postEvent() takes ownership of it.
  QCoreApplication::postEvent(&myData, new OvQEmitSignalEvent(D::EMIT_DOWNLOAD_INFO,
                                                              new QVariant(QString("x"))));
  pumpGuiLoop();
  EXPECT_TRUE(capture.contains(QStringLiteral(
    "ASSERT: \"(signalEvent->getSignalParam() != NULL) && (signalEvent->getSignalParam2() != NULL)\"")));
  EXPECT_EQ(myAdded.size(), 0);
  EXPECT_TRUE(myData.getDownloadInfoList().isEmpty());
}

TEST_F(DownloadStatusDataTest, GettersReadUnderTheLock)
{
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getDownloadInfoList(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.isDownloading(); }));
  // Writing the acknowledgement takes the lock as well, since other threads may be reading it.
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.setAcked(true); }));
}

} // namespace
