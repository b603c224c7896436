/*
 * Exercises a client that asks a tracking server for blobs over a local connection and decodes the
 * answer. An answer is 128 bytes of statistics, four for each of 32 channels, followed by 16 bytes
 * per blob record; each byte holds six bits and is sent one higher than its value. Some tests
 * queue an answer on the scripted server and fetch it through exchange(), others step
 * ktrkHandler() or the robot's cycle, where the outstanding answer is read before the next request
 * goes out. Sending and receiving are not in step with the test, so it waits on the server's
 * counters before it reads or checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvKTRK_1_2.h"
#include "OvRobot.h"
#include "RefusedPort.h"
#include "ScriptedTrackingServer.h"
#include "WaitFor.h"

using Blob = ScriptedTrackingServer::Blob;
using Bytes = std::vector<unsigned char>;

namespace
{

class TrackingClientTest : public ::testing::Test
{
protected:
  TrackingClientTest() : robot("tracking", true, false) {}

  // The client's open can return before the server has taken the connection, hence the wait. A
  // failed ASSERT here returns from connect() only, and the calling test carries on.
  void connect()
  {
    ASSERT_TRUE(tracker.openPort(&robot, "localhost", server.port()));
    ASSERT_TRUE(waitFor([&] { return server.hasClient(); }));
  }

  /// Asks for one answer, waits until the server has sent it, and reads it.
  bool exchange(const Bytes &answer)
  {
    server.queueAnswer(answer);
    // The count has to be taken before the request goes out. Taken afterwards, it could already
    // include this answer, and the wait for a higher count would run into its limit.
    const int sent = server.answersSent();
    // EXPECT instead of ASSERT, because gtest's fatal assertions need a function returning void
    // and this one returns the result of the read.
    EXPECT_TRUE(tracker.requestPacket());
    EXPECT_TRUE(waitFor([&] { return server.answersSent() > sent; }));
    return tracker.receiveBlobInfo();
  }

  static Bytes concat(Bytes first, const Bytes &second)
  {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }

  // Members are destroyed in reverse order: the tracker goes first, while the robot that holds its
  // task and the server it is connected to still exist.
  ScriptedTrackingServer server;
  OvRobot robot;
  OvKTRK_1_2 tracker;
};

} // namespace

TEST_F(TrackingClientTest, DecodesStatisticsAndRecordsOfSixBitBytes)
{
  // A byte of 1 stands for zero, so buffers filled with 1 are all zeros and only the bytes set
  // below carry a value. The byte stats[3] = 4 is the low part of channel 1's count and gives 4 -
  // 1 = 3.
  connect();
  // Channel 1: index 0, count 3; every other channel empty.
  Bytes stats(128, 1);
  stats[3] = 4;
  Bytes records(48, 1);
  // Second record: area bytes 2, 1, 1, 1 and xCG bytes 3, 5.
  records[16] = 2;
  // Bytes 16 to 31 are the second record, with the area in its first four bytes and xCG in the
  // next two. The area is (2 - 1) * 64 * 64 * 64 = 262144, and xCG is (3 - 1) * 64 + (5 - 1) =
  // 132.
  records[20] = 3;
  records[21] = 5;
  ASSERT_TRUE(exchange(concat(stats, records)));
  EXPECT_TRUE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(1), 3);
  EXPECT_EQ(tracker.getNumBlobs(2), 0);
  // Channels run from 1 to 32. A channel outside that range gives -1, which keeps it apart from a
  // valid channel that has no blobs and gives 0.
  EXPECT_EQ(tracker.getNumBlobs(0), -1);
  EXPECT_EQ(tracker.getNumBlobs(33), -1);

  OvKTRKBlob blob;
  ASSERT_TRUE(tracker.getBlob(1, 2, &blob));
  EXPECT_EQ(blob.getArea(), 262144);
  EXPECT_EQ(blob.getXCG(), 132);
  EXPECT_EQ(blob.getYCG(), 0);

  // Inverting needs no new answer: the same record now reads with each centre coordinate c turned
  // into 1 - c, so 132 becomes -131 and 0 becomes 1. The area stays as it was.
  tracker.invert();
  ASSERT_TRUE(tracker.getBlob(1, 2, &blob));
  EXPECT_EQ(blob.getXCG(), -131);
  EXPECT_EQ(blob.getYCG(), 1);
  EXPECT_EQ(blob.getArea(), 262144);
}

TEST_F(TrackingClientTest, BlobsOfSeveralChannelsComeFromTheirOwnRecords)
{
  connect();
  // A blob lists area, xCG, yCG, left, right, top and bottom. Channel 2 is empty between two
  // filled channels, so the second blob of channel 3 is found only if the lookup starts from that
  // channel's own index and not from the blob number alone.
  ASSERT_TRUE(exchange(ScriptedTrackingServer::answer(
      {{{500, 10, 20, 1, 19, 2, 38}}, {}, {{30, 1, 2, 3, 4, 5, 6}, {4000, 100, 110, 90, 120, 95, 125}}})));
  EXPECT_EQ(tracker.getNumBlobs(1), 1);
  EXPECT_EQ(tracker.getNumBlobs(2), 0);
  EXPECT_EQ(tracker.getNumBlobs(3), 2);
  OvKTRKBlob blob;
  ASSERT_TRUE(tracker.getBlob(3, 2, &blob));
  EXPECT_EQ(blob.getArea(), 4000);
  EXPECT_EQ(blob.getXCG(), 100);
  EXPECT_EQ(blob.getYCG(), 110);
  EXPECT_EQ(blob.getLeft(), 90);
  EXPECT_EQ(blob.getRight(), 120);
  EXPECT_EQ(blob.getTop(), 95);
  EXPECT_EQ(blob.getBottom(), 125);
  ASSERT_TRUE(tracker.getBlob(1, 1, &blob));
  EXPECT_EQ(blob.getArea(), 500);
  EXPECT_EQ(blob.getBottom(), 38);
  OvKTRKBlob copy;
  copy.copy(&blob);
  EXPECT_EQ(copy.getRight(), 19);
  EXPECT_EQ(copy.getTop(), 2);
}

TEST_F(TrackingClientTest, AnAnswerWithoutBlobsLeavesNoValidData)
{
  connect();
  ASSERT_TRUE(exchange(ScriptedTrackingServer::answer({{{500, 10, 20, 1, 19, 2, 38}}})));
  ASSERT_TRUE(tracker.isBlobDataValid());
  // Statistics without any blob are a successful read, so exchange() returns true, yet the data
  // does not count as valid and the blob of the answer before is no longer offered.
  ASSERT_TRUE(exchange(ScriptedTrackingServer::statistics({})));
  EXPECT_FALSE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(1), 0);
  LogCapture log;
  OvKTRKBlob blob;
  EXPECT_FALSE(tracker.getBlob(1, 1, &blob));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::getBlob: There is no valid blob data."));
}

TEST_F(TrackingClientTest, QueriesOutsideTheChannelsOrBlobsAreRefused)
{
  connect();
  // Three blobs on channel 1 make 1 to 3 the valid blob numbers. Both 0 and 4 lie one step
  // outside, just as 0 and 33 do for the channels, so an error by one at either end shows up.
  ASSERT_TRUE(exchange(ScriptedTrackingServer::answer({{{1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2},
                                                         {3, 3, 3, 3, 3, 3, 3}}})));
  LogCapture log;
  OvKTRKBlob blob;
  EXPECT_FALSE(tracker.getBlob(1, 0, &blob));
  EXPECT_FALSE(tracker.getBlob(1, 4, &blob));
  EXPECT_FALSE(tracker.getBlob(0, 1, &blob));
  EXPECT_FALSE(tracker.getBlob(33, 1, &blob));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::getBlob: Blob number 0 out of range 1 to 3"));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::getBlob: Blob number 4 out of range 1 to 3"));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::getBlob: Channel 0 out of range 1 to 32"));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::getBlob: Channel 33 out of range 1 to 32"));
  ASSERT_TRUE(tracker.getBlob(1, 3, &blob));
  EXPECT_EQ(blob.getArea(), 3);
}

TEST_F(TrackingClientTest, AnswersTooLargeForTheBufferAreRefusedAndTheNextIsRead)
{
  connect();
  // 331 records fit the 5300 bytes, 332 do not.
  std::vector<Blob> fitting(331, Blob{7, 1, 2, 3, 4, 5, 6});
  // A record takes 16 bytes, so 331 of them need 5296 bytes, while 332 would need 5312. Reading
  // blob 331 checks that the very last record was stored and can be reached.
  ASSERT_TRUE(exchange(ScriptedTrackingServer::answer({fitting})));
  OvKTRKBlob blob;
  ASSERT_TRUE(tracker.getBlob(1, 331, &blob));
  EXPECT_EQ(blob.getBottom(), 6);

  LogCapture log;
  std::vector<Blob> tooMany(200, Blob{7, 1, 2, 3, 4, 5, 6});
  // The blobs are split over two channels, 200 and 132, so neither count is too large by itself.
  // The refusal has to come from their sum, 332.
  EXPECT_FALSE(exchange(ScriptedTrackingServer::answer({tooMany, std::vector<Blob>(132)})));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::receiveBlobInfo: Refused an answer of 332 blobs"));
  EXPECT_FALSE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(1), 0);
  EXPECT_FALSE(tracker.getBlob(1, 1, &blob));

  // The refused records were taken off the connection: the next answer reads
  // as it should.
  ASSERT_TRUE(exchange(ScriptedTrackingServer::answer({{}, {{900, 40, 50, 0, 0, 0, 0}}})));
  EXPECT_EQ(tracker.getNumBlobs(2), 1);
  ASSERT_TRUE(tracker.getBlob(2, 1, &blob));
  EXPECT_EQ(blob.getArea(), 900);
  EXPECT_EQ(blob.getXCG(), 40);
}

TEST_F(TrackingClientTest, NegativeCountsAreRefused)
{
  connect();
  // The count starts out as a valid 1. With the high byte at 0x90, which is -112 as a signed
  // character, it becomes (-112 - 1) * 64 + 1 = -7231, which must never be used as a number of
  // bytes to read.
  Bytes stats = ScriptedTrackingServer::statistics({{0, 1}});
  stats[2] = 0x90; // read as a signed character: a negative count
  LogCapture log;
  EXPECT_FALSE(exchange(stats));
  EXPECT_TRUE(log.contains("Refused an answer"));
  EXPECT_FALSE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(1), 0);
}

TEST_F(TrackingClientTest, ARecordOutsideTheBytesReceivedIsRefused)
{
  connect();
  // Channel 1 claims its single blob sits at record 5 (and channel 2 at -1),
  // but only two records come.
  Bytes stats = ScriptedTrackingServer::statistics({{5, 1}, {0, 1}});
  Bytes records = concat(ScriptedTrackingServer::record({10, 1, 1, 1, 1, 1, 1}),
                         ScriptedTrackingServer::record({20, 2, 2, 2, 2, 2, 2}));
  // The answer itself is accepted, because the counts add up to two and two records arrive. The
  // index is checked only when a blob is asked for: record 5 would begin at byte 80, but just 32
  // bytes were received.
  ASSERT_TRUE(exchange(concat(stats, records)));
  LogCapture log;
  OvKTRKBlob blob;
  EXPECT_FALSE(tracker.getBlob(1, 1, &blob));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::getBlob: Blob number 1 of channel 1 lies outside"));
  EXPECT_EQ(blob.getArea(), 0);
  // Channel 2 claims index 0, so it gets the first record, the one with area 10. A bad index on
  // one channel does not spoil the others.
  ASSERT_TRUE(tracker.getBlob(2, 1, &blob));
  EXPECT_EQ(blob.getArea(), 10);
}

TEST_F(TrackingClientTest, ShortAnswersAreFailuresAndNeverDecoded)
{
  connect();
  // A good answer comes first, so that there is valid data which the failed read below has to
  // withdraw.
  ASSERT_TRUE(exchange(ScriptedTrackingServer::answer({{{500, 10, 20, 1, 19, 2, 38}}})));

  LogCapture log;
  // Statistics cut short.
  Bytes stats = ScriptedTrackingServer::statistics({{0, 3}});
  EXPECT_FALSE(exchange(Bytes(stats.begin(), stats.begin() + 100)));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::receiveBlobInfo: Couldn't get the blob stats."));
  EXPECT_FALSE(tracker.isBlobDataValid());
  // The second case gets a connection of its own, so nothing left from the cut statistics can mix
  // with its answer. The server must have let go of the old client first, or the wait in connect()
  // could be satisfied by that one.
  server.dropClient();
  ASSERT_TRUE(waitFor([&] { return !server.hasClient(); }));
  tracker.closePort();
  connect();

  // Blob data cut short: three records announced, one and a bit sent.
  log.clear();
  Bytes answer = ScriptedTrackingServer::answer({std::vector<Blob>(3, Blob{9, 9, 9, 9, 9, 9, 9})});
  // Three records would take 48 bytes. The statistics are complete and 20 bytes follow, which is
  // one record and four bytes of the next, so the failure falls in the second stage of the read.
  answer.resize(128 + 20);
  EXPECT_FALSE(exchange(answer));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::receiveBlobInfo: Couldn't read blob data."));
  EXPECT_FALSE(tracker.isBlobDataValid());
  OvKTRKBlob blob;
  EXPECT_FALSE(tracker.getBlob(1, 1, &blob));
}

TEST_F(TrackingClientTest, HandlerReadsTheLastAnswerBeforeAskingAgain)
{
  connect();
  ASSERT_NE(robot.findTask("ktrk Handler"), nullptr);
  EXPECT_EQ(tracker.getRobot(), &robot);

  server.queueAnswer(ScriptedTrackingServer::answer({{{500, 10, 20, 1, 19, 2, 38}}}));
  // No answer to the second request until after the read's wait.
  server.queueSplitAnswer(ScriptedTrackingServer::answer({{{500, 10, 20, 1, 19, 2, 38}}}), 0);
  tracker.ktrkHandler(); // nothing outstanding: only asks
  ASSERT_TRUE(waitFor([&] { return server.answersSent() == 1; }));
  EXPECT_EQ(server.received(), "0");
  EXPECT_FALSE(tracker.isBlobDataValid());

  tracker.ktrkHandler(); // reads the answer, asks again
  EXPECT_TRUE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(1), 1);
  ASSERT_TRUE(waitFor([&] { return server.received() == "00"; }));

  // The read fails, this cycle asks nothing, and no blob is offered.
  ASSERT_TRUE(waitFor([&] { return server.answersSent() == 2; }));
  tracker.ktrkHandler();
  EXPECT_FALSE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(1), 0);
  EXPECT_EQ(server.received(), "00");

  // The late answer is dropped and the next cycle asks afresh: the blobs
  // offered are those of the answer to that request.
  server.sendRest();
  ASSERT_TRUE(waitFor([&] { return server.restsSent() == 1; }));
  server.queueAnswer(ScriptedTrackingServer::answer({{{900, 40, 50, 0, 0, 0, 0}}, {{30, 1, 1, 1, 1, 1, 1}}}));
  // This cycle has to take the late bytes off the connection before it asks. Left there, they
  // would be read as the answer to the new request.
  tracker.ktrkHandler();
  ASSERT_TRUE(waitFor([&] { return server.answersSent() == 3; }));
  EXPECT_EQ(server.received(), "000");
  tracker.ktrkHandler();
  ASSERT_TRUE(tracker.isBlobDataValid());
  EXPECT_EQ(tracker.getNumBlobs(2), 1);
  OvKTRKBlob blob;
  ASSERT_TRUE(tracker.getBlob(1, 1, &blob));
  EXPECT_EQ(blob.getArea(), 900);

  // The quit byte goes unanswered.
  ASSERT_TRUE(tracker.requestQuit());
  ASSERT_TRUE(waitFor([&] { return server.received() == "0000" "1"; }));
  EXPECT_EQ(server.answersSent(), 3);
}

// Every way an answer can fail: the client gives it up at once, offers no
// blob, takes off whatever waits, and asks again on the next cycle, whose
// answer then reads as it should.
TEST(TrackingClientFailureTest, AFailedAnswerIsGivenUpAndTheNextCycleAsksAgain)
{
  const Bytes whole = ScriptedTrackingServer::answer({std::vector<Blob>(3, Blob{9, 9, 9, 9, 9, 9, 9})});
  Bytes negative = ScriptedTrackingServer::statistics({{0, 1}});
  negative[2] = 0x90; // read as a signed character: a negative count
  // Sixteen more bytes stand for the record that the statistics originally announced. They wait
  // behind the refused statistics and must be taken off as well.
  negative.resize(negative.size() + 16, 1);
  // Each case gives the full answer and how many of its bytes go out at once. The whole answer is
  // 128 + 3 * 16 = 176 bytes, so a first piece of 60 stops within the statistics and 148 stops
  // within the second record. Where the first piece equals the answer's size, nothing comes later.
  const struct
  {
    const char *name;
    Bytes answer;
    size_t firstPiece; // the rest comes after the read has given up
  } cases[] = {
      {"nothing within the wait", whole, 0},
      {"statistics in two pieces", whole, 60},
      {"records in two pieces", whole, 128 + 20},
      {"statistics cut short", Bytes(whole.begin(), whole.begin() + 100), 100},
      {"records cut short", Bytes(whole.begin(), whole.begin() + 128 + 20), 128 + 20},
      {"a negative count", negative, negative.size()},
      {"more records than the buffer holds",
       ScriptedTrackingServer::answer({std::vector<Blob>(332, Blob{7, 1, 2, 3, 4, 5, 6})}), 128 + 100},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    ScriptedTrackingServer server;
    OvRobot robot("tracking", true, false);
    OvKTRK_1_2 tracker;
    // Each case to its end or its first fatal failure.
    [&] {
      ASSERT_TRUE(tracker.openPort(&robot, "localhost", server.port()));
      ASSERT_TRUE(waitFor([&] { return server.hasClient(); }));

      // A whole answer first: one blob on channel 1.
      server.queueAnswer(ScriptedTrackingServer::answer({{{500, 10, 20, 1, 19, 2, 38}}}));
      server.queueSplitAnswer(c.answer, c.firstPiece);
      tracker.ktrkHandler();
      ASSERT_TRUE(waitFor([&] { return server.answersSent() == 1; }));
      tracker.ktrkHandler();
      // One blob is on offer before the failure. Without it, the zero counts checked afterwards
      // could not show that old data is cleared.
      ASSERT_EQ(tracker.getNumBlobs(1), 1);
      ASSERT_TRUE(waitFor([&] { return server.answersSent() == 2; }));

      tracker.ktrkHandler();
      EXPECT_FALSE(tracker.isBlobDataValid());
      for (int channel = 1; channel <= OvKTRK_1_2::NUM_CHANNELS; ++channel)
        EXPECT_EQ(tracker.getNumBlobs(channel), 0) << channel;
      OvKTRKBlob blob;
      EXPECT_FALSE(tracker.getBlob(1, 1, &blob));
      EXPECT_EQ(server.received(), "00") << "nothing is asked in the cycle that failed";

      // What was left of the answer comes late; the next cycle asks afresh.
      if (c.firstPiece < c.answer.size())
      {
        server.sendRest();
        ASSERT_TRUE(waitFor([&] { return server.restsSent() == 1; }));
      }
      // The fresh answer has its only blob on channel 2, so a count of 0 on channel 1 shows that
      // neither the first answer nor the failed one is still in use.
      server.queueAnswer(ScriptedTrackingServer::answer({{}, {{800, 70, 60, 0, 0, 0, 0}}}));
      tracker.ktrkHandler();
      ASSERT_TRUE(waitFor([&] { return server.received() == "000"; }));
      ASSERT_TRUE(waitFor([&] { return server.answersSent() == 3; }));
      tracker.ktrkHandler();
      EXPECT_TRUE(tracker.isBlobDataValid());
      EXPECT_EQ(tracker.getNumBlobs(1), 0);
      EXPECT_EQ(tracker.getNumBlobs(2), 1);
      ASSERT_TRUE(tracker.getBlob(2, 1, &blob));
      EXPECT_EQ(blob.getArea(), 800);
      EXPECT_EQ(blob.getXCG(), 70);
      // A cycle that reads successfully also asks again, unlike the failed one, so a fourth
      // request follows.
      ASSERT_TRUE(waitFor([&] { return server.received() == "0000"; }));
    }();
  }
}

// The robot's cycle must not run the handler of a client that is gone,
// however the client left it: the robot keeps cycling on its own thread
// while the client is destroyed.
TEST(TrackingClientLifetimeTest, ADestroyedClientLeavesNoTaskWithItsRobot)
{
  // What is done to the client before it is destroyed. Each choice leaves its task with a
  // different robot, or with none, and the task has to be gone in all of them.
  enum Before
  {
    NOTHING,
    ANOTHER_ROBOT,
    NO_ROBOT
  };
  const struct
  {
    const char *name;
    Before before;
  } cases[] = {
      {"destroyed with its robot cycling", NOTHING},
      {"given another robot first", ANOTHER_ROBOT},
      {"given no robot first", NO_ROBOT},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    ScriptedTrackingServer server;
    OvRobot robot("cycling", true, false);
    OvRobot other("other", true, false);
    robot.setCycleTime(1);
    auto tracker = std::make_unique<OvKTRK_1_2>();
    robot.lock();
    ASSERT_TRUE(tracker->openPort(&robot, "localhost", server.port()));
    robot.unlock();
    robot.runAsync();
    // The handler runs in the robot's cycle: the request comes.
    ASSERT_TRUE(waitFor([&] { return server.received() == "0"; }));

    if (c.before == ANOTHER_ROBOT)
    {
      // The robot's own thread is going through its tasks, so the lock is held while setRobot()
      // changes them.
      robot.lock();
      tracker->setRobot(&other);
      robot.unlock();
      EXPECT_NE(other.findTask("ktrk Handler"), nullptr);
    }
    else if (c.before == NO_ROBOT)
    {
      robot.lock();
      tracker->setRobot(nullptr);
      robot.unlock();
    }
    // The robot is still cycling and this thread does not hold its lock, so the destructor has to
    // get the task out by itself while the handler may be due.
    tracker.reset();

    robot.lock();
    EXPECT_EQ(robot.findTask("ktrk Handler"), nullptr);
    robot.unlock();
    EXPECT_EQ(other.findTask("ktrk Handler"), nullptr);
    const unsigned int counter = robot.getCounter();
    // Five more cycles must pass. A task left behind would call into the destroyed client during
    // them, and other.loopOnce() makes the same check for the second robot, which has no thread.
    EXPECT_TRUE(waitFor([&] { return robot.getCounter() >= counter + 5; }));
    other.loopOnce();
    robot.stopRunning(false);
    // The robot's thread has to be finished before the robot goes out of scope at the end of this
    // pass.
    EXPECT_EQ(robot.waitForRunExit(5000), OvRobot::WAIT_RUN_EXIT);
  }
}

TEST_F(TrackingClientTest, TheHandlerRunsInTheRobotsCycle)
{
  connect();
  server.queueAnswer(ScriptedTrackingServer::answer({{{500, 10, 20, 1, 19, 2, 38}}}));
  // The first cycle only sends the request. The answer is read in the second, so both are needed,
  // with the wait in between.
  robot.loopOnce();
  ASSERT_TRUE(waitFor([&] { return server.answersSent() == 1; }));
  robot.loopOnce();
  EXPECT_EQ(tracker.getNumBlobs(1), 1);
  EXPECT_TRUE(tracker.isBlobDataValid());
}

TEST_F(TrackingClientTest, WithoutAConnectionNothingIsSentOrRead)
{
  LogCapture log;
  EXPECT_FALSE(tracker.isConnected());
  EXPECT_FALSE(tracker.requestPacket());
  EXPECT_FALSE(tracker.requestQuit());
  EXPECT_FALSE(tracker.receiveBlobInfo());
  EXPECT_TRUE(log.contains("OvKTRK_1_2::requestPacket: No connection to KTRK."));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::requestQuit: No connection to KTRK."));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::receiveBlobInfo: No connection to KTRK."));

  // A failed open must leave nothing behind: no task with the robot and no robot with the client.
  EXPECT_FALSE(tracker.openPort(&robot, "localhost", refusedPort()));
  EXPECT_TRUE(log.contains("OvKTRK_1_2::openPort:  Open failed: Connection refused."));
  EXPECT_EQ(robot.findTask("ktrk Handler"), nullptr);
  EXPECT_EQ(tracker.getRobot(), nullptr);
}

TEST_F(TrackingClientTest, AfterClosingTheHandlerOnlyLogsThatThereIsNoConnection)
{
  connect();
  EXPECT_TRUE(tracker.isConnected());
  EXPECT_TRUE(tracker.closePort());
  EXPECT_FALSE(tracker.isConnected());
  LogCapture log;
  // Nothing is outstanding at first, so the first call only tries to ask and the second only tries
  // to read. Each message therefore appears exactly once over the two calls.
  tracker.ktrkHandler();
  tracker.ktrkHandler();
  EXPECT_EQ(log.count("OvKTRK_1_2::requestPacket: No connection to KTRK."), 1u);
  EXPECT_EQ(log.count("OvKTRK_1_2::receiveBlobInfo: No connection to KTRK."), 1u);
  EXPECT_EQ(server.received(), "");
}

TEST_F(TrackingClientTest, ALostServerGivesFailedReads)
{
  connect();
  tracker.ktrkHandler();
  // Dropping the client only after its request has arrived makes this a loss with an answer still
  // outstanding.
  ASSERT_TRUE(waitFor([&] { return server.received() == "0"; }));
  server.dropClient();
  ASSERT_TRUE(waitFor([&] { return !server.hasClient(); }));
  LogCapture log;
  EXPECT_FALSE(tracker.receiveBlobInfo());
  EXPECT_FALSE(tracker.isBlobDataValid());
}
