/*
 * Checks the producer that fetches sets of points, such as paths and drawings, and hands them to a
 * data object on the GUI thread. Packets arrive over the test connection or go straight into
 * handleUpdatePacket(); the producer queues them, and the points reach setPoints() when the GUI
 * thread runs its events. The recording data object keeps each set it was given, so tests can
 * check order, losses and thread as well as the final points. The interval comes from the
 * preference named by the data's type, or else from the constructor, so type and preference must
 * be set before the setter runs.
 */
#include "OvQClientRobotAuxPolyProducer.h"

#include "OvNetPacket.h"
#include "OvQEnv.h"
#include "OvQRobotAuxPolyData.h"

#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<QPoint> Points;

/// A point set that records every set of points given to it, and whether
/// it was given on the GUI thread.
class RecordingPolyData : public OvQRobotAuxPolyData
{
public:
  RecordingPolyData(int robotId, OvQRobotAuxPolyProducer *producer)
    : OvQRobotAuxPolyData(robotId, producer)
  {
  }

  using OvQPolyData::setPoints;
  // Records first, then lets the base class store the points. The lock covers only the recording
  // and is released before the base class runs, so code called from there can use the accessors
  // below without a deadlock.
  void setPoints(const std::vector<QPoint> &points) override
  {
    {
      QMutexLocker locker(&myRecordMutex);
      myCalls.push_back(points);
      // Once false, it stays false: a single call on another thread is remembered to the end.
      myAllOnGuiThread = myAllOnGuiThread && QThread::currentThread() == qApp->thread();
    }
    OvQRobotAuxPolyData::setPoints(points);
  }

  // Returns a copy made under the lock, so the caller can go through it while further sets are
  // recorded.
  std::vector<Points> calls()
  {
    QMutexLocker locker(&myRecordMutex);
    return myCalls;
  }
  bool allOnGuiThread()
  {
    QMutexLocker locker(&myRecordMutex);
    return myAllOnGuiThread;
  }
  // Turns the stored polygon into the type the tests compare with. It reads what the base class
  // holds, not the record of calls.
  Points current()
  {
    const QPolygon polygon = points();
    return Points(polygon.begin(), polygon.end());
  }

private:
  // Guards the two members below, which setPoints() may write on another thread than the one
  // reading them.
  QMutex myRecordMutex;
  std::vector<Points> myCalls;
  bool myAllOnGuiThread = true;
};

/// A reply as the server writes it: the count in the width given, then the
/// points.
WireWriter reply(bool shortCount, int count, const Points &points)
{
  // The count is written as given and need not match the points, which lets tests send false
  // counts. Only its width varies; coordinates always take 32 bits. One point makes 2 + 8 = 10
  // bytes with a short count and 12 with a wide one.
  WireWriter data;
  if (shortCount)
    data.i16(static_cast<std::int16_t>(count));
  else
    data.i32(count);
  for (const QPoint &p : points)
    data.i32(p.x()).i32(p.y());
  return data;
}

WireWriter reply(bool shortCount, const Points &points)
{
  // The honest form: the count is the number of points that follow.
  return reply(shortCount, (int) points.size(), points);
}

/// The same reply as a received packet, read position at its first byte.
std::unique_ptr<OvNetPacket> packetOf(const WireWriter &data)
{
  std::unique_ptr<OvNetPacket> packet(new OvNetPacket());
  packet->setCommand(400);
  packet->dataToBuf(reinterpret_cast<const char *>(data.data().data()), (int) data.data().size());
  packet->finalizePacket();
  // Comes last, after writing and finalizing, so that the handler starts reading at the count.
  packet->resetRead();
  return packet;
}

class AuxPolyProducerTest : public ProducerTest
{
protected:
  /// Offers the request and a marker, connects, and makes the producer and
  /// its point set (of the data type given) without attaching them.
  void make(const char *requestName, int defaultInterval, bool shortCount, const QString &type,
            bool offerAlwaysTcp = false)
  {
    name = requestName;
    offer(requestName);
    offer("marker");
    // Offered only on demand, because it changes how the producer starts: it then asks once and
    // waits for a resume before it repeats.
    if (offerAlwaysTcp)
      offer("requestOnceReturnIsAlwaysTcp");
    ASSERT_NO_FATAL_FAILURE(connect());
    producer = std::make_unique<OvQClientRobotAuxPolyProducer>(&client, requestName, defaultInterval,
                                                                shortCount);
    data = std::make_unique<RecordingPolyData>(ROBOT_ID, producer.get());
    // The type is also the key of the interval preference, so it has to be there before a test
    // calls setPolyData().
    data->setType(type);
  }

  void TearDown() override
  {
    // The producer is missing if make() failed early or the test has deleted it. Stopping it first
    // detaches the point set, so the two can then be deleted in this order.
    if (producer)
      producer->stopProduction();
    producer.reset();
    data.reset();
    ProducerTest::TearDown();
  }

  /// Sends a reply and waits until the point set holds its points.
  bool delivers(bool shortCount, const Points &points)
  {
    // Watches for one more call and not for the points themselves, so that an empty set, or one
    // equal to the last, still counts as delivered.
    const size_t before = data->calls().size();
    sendToClient(name, reply(shortCount, points));
    return waitGui([&] { return data->calls().size() > before; }) && data->current() == points;
  }

  void expectUnrequested();

  std::string name;
  std::unique_ptr<OvQClientRobotAuxPolyProducer> producer;
  std::unique_ptr<RecordingPolyData> data;
};

TEST_F(AuxPolyProducerTest, ThePathIsRequestedAtItsIntervalAndReadOnTheGuiThread)
{
  // The constructor default below is -1, so the 400 can only come from this preference.
  setInterval(QStringLiteral("pathData"), 400);
  ASSERT_NO_FATAL_FAILURE(make("getPath", -1, true, QStringLiteral("pathData")));
  producer->setPolyData(data.get());
  ASSERT_TRUE(waitForRepeating("getPath"));
  EXPECT_EQ(repeatingIntervals("getPath"), std::vector<int>{400});
  EXPECT_FALSE(data->isInitialized());
  EXPECT_EQ(producer->getRequestName(), QStringLiteral("getPath"));
  EXPECT_EQ(producer->robotId(), ROBOT_ID);
  EXPECT_TRUE(producer->isPausable());

  // Coordinates beyond 16 bits together with a short count show that the narrow width applies to
  // the count alone.
  ASSERT_TRUE(delivers(true, {QPoint(1, -2), QPoint(-300000, 400000), QPoint(5, 6)}));
  EXPECT_TRUE(data->isInitialized());
  ASSERT_TRUE(delivers(true, {QPoint(7, 8)}));
  // Zero points is a valid reply and empties the set.
  ASSERT_TRUE(delivers(true, {}));
  ASSERT_TRUE(delivers(true, {QPoint(9, 10), QPoint(11, 12)}));
  EXPECT_TRUE(data->allOnGuiThread());
}

TEST_F(AuxPolyProducerTest, ReplyThatComesBeforeTheSetterReturnsIsApplied)
{
  offer("getPath");
  offer("marker");
  const Points points = {QPoint(1, -2), QPoint(30, 40)};
  // The server answers as soon as the request reaches it, which happens inside the setter.
  server.replyTo("getPath", reply(true, points));
  setInterval(QStringLiteral("pathData"), 400);
  ASSERT_NO_FATAL_FAILURE(connect());

  RepliesFirstProducer<OvQClientRobotAuxPolyProducer> eager(&client, "getPath", -1, true);
  RecordingPolyData eagerData(ROBOT_ID, &eager);
  eagerData.setType(QStringLiteral("pathData"));
  // Lets the answer in before the setter returns; a producer not yet ready for it would lose the
  // points.
  eager.repliesFirst = [this] { EXPECT_TRUE(settle("marker")); };
  eager.setPolyData(&eagerData);
  eager.repliesFirst = nullptr;
  EXPECT_TRUE(waitGui([&] { return eagerData.isInitialized(); }));
  EXPECT_EQ(eagerData.current(), points);
  eager.stopProduction();
}

TEST_F(AuxPolyProducerTest, ADrawingReadsAWideCountAndFallsBackToItsDefaultInterval)
{
  // No preference is set for this type, so the 250 given to the constructor is used.
  ASSERT_NO_FATAL_FAILURE(make("drawingUnlisted", 250, false, QStringLiteral("drawingUnlisted")));
  producer->setPolyData(data.get());
  ASSERT_TRUE(waitForRepeating("drawingUnlisted"));
  EXPECT_EQ(repeatingIntervals("drawingUnlisted"), std::vector<int>{250});
  // The extreme coordinates have to come through unchanged; only the count is checked for range.
  ASSERT_TRUE(delivers(false, {QPoint(100, 200), QPoint(INT_MIN, INT_MAX)}));
}

/// A point set that is not requested is initialized at once, and still
/// takes what the server sends.
void AuxPolyProducerTest::expectUnrequested()
{
  producer->setPolyData(data.get());
  // Checked at once: with no request there is no first packet to wait for.
  EXPECT_TRUE(data->isInitialized());
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals(name).empty());
  // The list above covers repeating requests; this one rules out a single request as well.
  EXPECT_TRUE(sentUnder(name).empty());
  ASSERT_TRUE(delivers(true, {QPoint(3, 4)}));
}

TEST_F(AuxPolyProducerTest, ADrawingSwitchedOffIsNotRequested)
{
  // An explicit 0 wins over the constructor's 1000: the default fills in for a missing preference,
  // not for one switched off.
  setInterval(QStringLiteral("drawingOff"), 0);
  ASSERT_NO_FATAL_FAILURE(make("drawingOff", 1000, true, QStringLiteral("drawingOff")));
  expectUnrequested();
}

TEST_F(AuxPolyProducerTest, APointSetWithoutAnyIntervalIsNotRequested)
{
  // Neither a preference nor a usable default (-1), so there is no interval to ask with.
  ASSERT_NO_FATAL_FAILURE(make("getLocPoints", -1, true, QStringLiteral("drawingWithoutInterval")));
  expectUnrequested();
}

TEST_F(AuxPolyProducerTest, CountsOutOfRangeLeaveThePointsAsTheyWere)
{
  struct Case
  {
    bool shortCount;
    int count;
    bool accepted;
  };
  // The largest count accepted cannot fill one packet: the points a packet
  // holds whole are taken.
  const Case cases[] = {{true, 3999, true}, {true, 4000, false}, {true, -1, false},
                        {false, 3999, true}, {false, 4000, false}, {false, -5, false},
                        {false, INT_MAX, false}};
  // Used here for the connection; the fixture's own producer gets no data, and each case below
  // builds its own to vary the width.
  ASSERT_NO_FATAL_FAILURE(make("getLocPoints", 100, true, QString()));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.shortCount << " " << c.count);
    OvQClientRobotAuxPolyProducer wide(&client, "getLocPoints", 100, c.shortCount);
    RecordingPolyData points(ROBOT_ID, &wide);
    points.setType(QStringLiteral("unlistedType"));
    points.setObjectName(QStringLiteral("Loc Points"));
    wide.setPolyData(&points);
    // A valid reply first, so that a refused one has something to leave.
    wide.handleUpdatePacket(packetOf(reply(c.shortCount, {QPoint(1, 1)})).get());
    ASSERT_TRUE(waitGui([&] { return points.calls().size() == 1; }));

    // Starts after the valid reply, so the messages belong to the reply under test.
    QtMessageCapture messages;
    const Points sent = {QPoint(2, 3), QPoint(4, 5)};
    wide.handleUpdatePacket(packetOf(reply(c.shortCount, c.count, sent)).get());
    if (c.accepted)
    {
      // The count said 3999 but two points came: those two are stored, with no complaint about the
      // count.
      ASSERT_TRUE(waitGui([&] { return points.calls().size() == 2; }));
      EXPECT_EQ(points.current(), sent);
      EXPECT_FALSE(messages.contains(QStringLiteral("invalid point count")));
    }
    else
    {
      ASSERT_TRUE(waitGui([&] { return messages.contains(QStringLiteral("invalid point count")); }));
      EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"(num >= 0) && (num < 4000)\"")));
      EXPECT_TRUE(messages.contains(QString::fromLatin1("OvQClientRobotAuxPolyProducer Loc Points "
                                                         "invalid point count %1")
                                        .arg(c.count)));
      // Refusal drops the reply whole: no further call is made, so the point from the valid reply
      // stays.
      EXPECT_EQ(points.calls().size(), 1u);
      EXPECT_EQ(points.current(), Points{QPoint(1, 1)});
      EXPECT_TRUE(points.isInitialized());
    }
    // The producer and its points end with this pass of the loop, so it is stopped here and not in
    // TearDown().
    wide.stopProduction();
  }
}

TEST_F(AuxPolyProducerTest, AReplyCutShortGivesOnlyItsWholePoints)
{
  ASSERT_NO_FATAL_FAILURE(make("getLocPoints", 100, true, QString()));
  producer->setPolyData(data.get());
  // Announces five points but holds two whole ones. The next line adds an x without its y, and
  // that half point must not be stored.
  WireWriter cut = reply(true, 5, {QPoint(1, 2), QPoint(3, 4)});
  cut.i32(5);
  sendToClient("getLocPoints", cut);
  ASSERT_TRUE(waitGui([&] { return data->calls().size() == 1; }));
  EXPECT_EQ(data->current(), (Points{QPoint(1, 2), QPoint(3, 4)}));
  EXPECT_TRUE(data->isInitialized());
}

TEST_F(AuxPolyProducerTest, AtMostThreePacketsAndTheNewestWaitForTheGuiThread)
{
  ASSERT_NO_FATAL_FAILURE(make("getPath", 100, true, QString()));
  producer->setPolyData(data.get());
  // Runs what the set-up has posted, so that it does not mix with the packets below.
  processPostedEvents();

  QtMessageCapture messages;
  // Five packets while the GUI thread is busy elsewhere.
  for (int i = 1; i <= 5; ++i)
    producer->handleUpdatePacket(packetOf(reply(true, {QPoint(i, i)})).get());
  // Packets 1 to 3 are queued. Number 4 finds three waiting and is kept aside as the newest, and 5
  // replaces it. Both are over the limit, but the backlog is reported once.
  EXPECT_EQ(messages.count(QStringLiteral("OvQClientRobotAuxPolyProducer::handleUpdatePacket(getPath) "
                                          "backup detected, skipping packets")),
            1);
  ASSERT_TRUE(waitGui([&] { return data->calls().size() == 4; }));
  // One more round of events, in case the skipped packet 4 should still turn up late.
  processPostedEvents();
  EXPECT_EQ(data->calls(), (std::vector<Points>{{QPoint(1, 1)}, {QPoint(2, 2)}, {QPoint(3, 3)},
                                                {QPoint(5, 5)}}));

  // The backlog is gone: the next packets go through one by one, and a new
  // backlog is reported again.
  producer->handleUpdatePacket(packetOf(reply(true, {QPoint(6, 6)})).get());
  ASSERT_TRUE(waitGui([&] { return data->calls().size() == 5; }));
  for (int i = 7; i <= 11; ++i)
    producer->handleUpdatePacket(packetOf(reply(true, {QPoint(i, i)})).get());
  EXPECT_EQ(messages.count(QStringLiteral("backup detected")), 2);
  // Packets 7, 8 and 9 are queued and 11 replaces 10, so four calls join the five before. The
  // message count of 2 is a total over both backlogs.
  ASSERT_TRUE(waitGui([&] { return data->calls().size() == 9; }));
  EXPECT_EQ(data->calls().back(), Points{QPoint(11, 11)});
}

TEST_F(AuxPolyProducerTest, PacketsStillWaitingGoWithTheProducer)
{
  ASSERT_NO_FATAL_FAILURE(make("getPath", 100, true, QString()));
  producer->setPolyData(data.get());
  for (int i = 1; i <= 5; ++i)
    producer->handleUpdatePacket(packetOf(reply(true, {QPoint(i, i)})).get());
  producer->stopProduction();
  // Deleted before any events have run, so all the packets are still waiting. They must go with
  // the producer, or they would reach a deleted object.
  producer.reset();
  processPostedEvents();
  EXPECT_TRUE(data->calls().empty());
}

TEST_F(AuxPolyProducerTest, AServerAnsweringOnceOverTcpStartsRepeatingAtTheFirstResume)
{
  setInterval(QStringLiteral("locData"), 300);
  ASSERT_NO_FATAL_FAILURE(make("getLocPoints", -1, true, QStringLiteral("locData"), true));
  // Against such a server the setter asks once and leaves the producer paused, although it has an
  // interval of 300.
  producer->setPolyData(data.get());
  ASSERT_TRUE(waitForSent("getLocPoints"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("getLocPoints").empty());
  EXPECT_TRUE(producer->isPaused());
  // The single answer is taken while paused: pausing holds back requests, not packets.
  ASSERT_TRUE(delivers(true, {QPoint(1, 2)}));

  producer->resumeProduction();
  EXPECT_FALSE(producer->isPaused());
  ASSERT_TRUE(waitForRepeating("getLocPoints"));
  EXPECT_EQ(repeatingIntervals("getLocPoints"), std::vector<int>{300});
  // Still the one request from the setter; the resume added only the repeating one.
  EXPECT_EQ(sentUnder("getLocPoints").size(), 1u);
}

TEST_F(AuxPolyProducerTest, PauseResumeAndRestartSendTheirRequests)
{
  setInterval(QStringLiteral("pathData"), 400);
  ASSERT_NO_FATAL_FAILURE(make("getPath", -1, true, QStringLiteral("pathData")));
  producer->setPolyData(data.get());
  ASSERT_TRUE(waitForRepeating("getPath"));

  producer->pauseProduction();
  // A repeated pause, like the repeated resume below, has to send nothing; the totals at the end
  // would show it.
  producer->pauseProduction();
  EXPECT_TRUE(producer->isPaused());
  ASSERT_TRUE(waitForStops("getPath"));
  producer->resumeProduction();
  producer->resumeProduction();
  EXPECT_FALSE(producer->isPaused());
  ASSERT_TRUE(waitForRepeating("getPath", 2));

  setInterval(QStringLiteral("pathData"), 150);
  // A restart reads the preference again, so the new 150 takes effect through a stop and a fresh
  // request.
  producer->restartProduction();
  ASSERT_TRUE(waitForStops("getPath", 2));
  ASSERT_TRUE(waitForRepeating("getPath", 3));

  setInterval(QStringLiteral("pathData"), 0);
  producer->restartProduction();
  ASSERT_TRUE(waitForStops("getPath", 3));
  // Paused with no interval, a resume asks for nothing.
  producer->pauseProduction();
  // The pause sends its stop even with the interval 0, while this resume has nothing to ask with.
  producer->resumeProduction();
  ASSERT_TRUE(flushClient("marker"));
  // The requests come from the setter, the first resume and the restart at 150. The four stops
  // come from the first pause, the two restarts and the last pause.
  EXPECT_EQ(repeatingIntervals("getPath"), (std::vector<int>{400, 400, 150}));
  EXPECT_EQ(stopCount("getPath"), 4u);
}

// The robot leaves the environment (lost, or let go) while its producers
// stay until its toolkit is deleted: an observer pass queued while it was
// there pauses and resumes its laser points, which then go on at the
// preferences' interval, with no check tripping over the robot gone.
TEST_F(AuxPolyProducerTest, ARobotThatLeftTheEnvironmentStillPausesAndResumesItsPoints)
{
  setInterval(QStringLiteral("laserCurrent"), 250);
  ASSERT_NO_FATAL_FAILURE(make("laserCurrent", 200, false, QStringLiteral("laserCurrent")));
  producer->setPolyData(data.get());
  ASSERT_TRUE(waitForRepeating("laserCurrent"));

  OvQEnv::getIt()->removeToolkit(ROBOT_ID);
  // Confirms that the robot is really gone; otherwise the pause and resume below would prove
  // nothing.
  ASSERT_EQ(OvQEnv::getIt()->getToolkit(ROBOT_ID), nullptr);
  QtMessageCapture messages;
  producer->pauseProduction();
  producer->resumeProduction();
  ASSERT_TRUE(waitForRepeating("laserCurrent", 2));
  // 250 both times: the resume takes the preference, not the constructor's 200, and does so
  // without the robot's toolkit.
  EXPECT_EQ(repeatingIntervals("laserCurrent"), (std::vector<int>{250, 250}));
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT")), 0) << messages.messages().join('\n').toStdString();
}

TEST_F(AuxPolyProducerTest, StoppingDetachesThePointSetAndTheHandler)
{
  ASSERT_NO_FATAL_FAILURE(make("getPath", 100, true, QString()));
  producer->setPolyData(data.get());
  ASSERT_TRUE(delivers(true, {QPoint(1, 2)}));
  producer->stopProduction();
  // The link is cut on both sides: the point set forgets its producer, and the producer no longer
  // has a robot number to report.
  EXPECT_EQ(data->getAuxProducer(), nullptr);
  EXPECT_EQ(producer->robotId(), 0);

  sendToClient("getPath", reply(true, {QPoint(3, 4)}));
  sendToClient("marker");
  // The condition is never met, so this always runs its full 150 ms and gives a wrongly handled
  // packet time to arrive.
  waitGui([] { return false; }, 150);
  EXPECT_EQ(data->calls().size(), 1u);
}

TEST_F(AuxPolyProducerTest, MisuseIsReportedAndChangesNothing)
{
  ASSERT_NO_FATAL_FAILURE(make("getPath", 100, true, QString()));
  QtMessageCapture messages;
  // Called before any data is attached, so the check has to report it and return.
  producer->restartProduction();
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"(myClient != NULL) && (myPolyData != NULL)\"")));
  producer->setPolyData(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"polyData != NULL\"")));

  producer->setPolyData(data.get());
  RecordingPolyData second(ROBOT_ID, producer.get());
  // Refused while the first point set stays attached: one request is on record, and the next
  // packet reaches only the first set.
  producer->setPolyData(&second);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myPolyData == NULL\"")));
  ASSERT_TRUE(waitForRepeating("getPath"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("getPath").size(), 1u);
  ASSERT_TRUE(delivers(true, {QPoint(1, 2)}));
  EXPECT_TRUE(second.calls().empty());

  {
    // A missing client is reported but the object still exists, so each later call has to cope
    // with it: the setter, the pause, which reports it again, and the stop.
    OvQClientRobotAuxPolyProducer orphan(nullptr, "getPath", 100, true);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"client != NULL\"")));
    RecordingPolyData orphanData(ROBOT_ID, &orphan);
    orphan.setPolyData(&orphanData);
    orphan.pauseProduction();
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
    orphan.stopProduction();
  }
}

} // namespace
