/*
 * Exercises a robot's Qt file transfer manager over a real loopback connection to a server that
 * serves a temporary folder. The fixture wires server, client, robot and log together in connect()
 * and takes them apart in release(); both run in a fixed order because the client handles packets
 * on its own thread. Tests queue uploads, downloads and deletes, then wait on the log, which
 * records each transfer's pending, started and complete events with its id and result. The server
 * can hold, suppress or hand-craft its answers, so a test decides what is still outstanding when
 * it cancels, times out or drops the link.
 */
#include "OvQClientFileTransferMgr.h"
#include "OvQFileTransferRequest.h"

#include "FileServingRobotServer.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvClientReplyTimeout.h"
#include "QtMessageCapture.h"
#include "TempDir.h"
#include "TestNetworkedRobot.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Bytes that differ from place to place, so a lost, repeated or foreign
/// chunk shows.
std::string patternText(size_t size, unsigned seed)
{
  // A linear congruential generator fills the string, so the same size and seed give the same
  // bytes again and a test can rebuild the expected content instead of keeping it.
  std::string bytes(size, '\0');
  // The multiplication spreads neighbouring seeds far apart, so files made with seeds 1 and 2 do
  // not start alike. Unsigned arithmetic wraps, which keeps this well defined for large seeds.
  std::uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; i++)
  {
    x = x * 1103515245u + 12345u;
    // The byte comes from bits 16 to 23, because the low bits of such a generator repeat after a
    // few steps. With seed 0, x starts at 1, becomes 0x41C67EA6 after one step, and the first byte
    // is 0xC6.
    bytes[i] = static_cast<char>(x >> 16);
  }
  return bytes;
}

// True for folders as well as files. Any failure of stat() counts as absent, not only a missing
// entry, so a folder that cannot be searched would also give false.
bool exists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

/// A robot toolkit connected (through a client base the fixture keeps) to a
/// robot server that serves a temporary folder; the toolkit makes the file
/// transfer manager as the program does.
class ClientFileTransferTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 73;

  /// A fresh server offering the requests, a client connected to it and the
  /// robot with its manager (null when the robot makes none); what was there
  /// before goes first.
  void connect(unsigned requests = FileServingRobotServer::DEFAULT_REQUESTS)
  {
    // A test may call connect() once per case, so the previous robot, client and server are taken
    // down in their required order before the pointers are replaced.
    release();
    server.reset(new FileServingRobotServer(robotFolder.path()));
    client.reset(new OvClientBase());
    // The offered requests and the UDP setting are put in place before start(), so the client
    // meets a fully configured server when it connects.
    server->serveFiles(requests);
    server->setUdp(false, false, false);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(client->blockingConnect("127.0.0.1", server->port(), true));
    robot.reset(new TestNetworkedRobot(ROBOT_ID));
    robot->lendClient(client.get());
    // The manager and the log watching it are set up before runAsync(), while no thread is
    // servicing the client yet, so an early packet cannot produce an event that the log misses.
    mgr = robot->getFileTransferMgr();
    if (mgr != nullptr)
      log.watch(mgr);
    client->runAsync();
    // Set last: when an ASSERT above returns early there is no service thread, and release() must
    // then skip stopRunning() and join().
    myIsServicing = true;
  }

  // Takes the connection down from the thread outwards: service thread, link, robot with its
  // manager, pending Qt events, client, server, log. It also copes with nothing or only part of it
  // being there, as in the first connect() or after one that failed halfway.
  void release()
  {
    // No handler may run once the services go.
    if (myIsServicing)
    {
      // stopRunning() only asks the thread to end; join() waits until it has. Destroying the robot
      // before that could pull the manager out from under a running handler.
      client->stopRunning();
      client->join();
      myIsServicing = false;
    }
    if (client != nullptr)
      client->disconnect();
    // The robot was lent a raw pointer to the client, so it goes while the client still exists.
    // The manager belongs to the robot, hence the pointer is cleared with it.
    robot.reset();
    mgr = nullptr;
    processPostedEvents();
    // Qt does not deliver deleteLater() requests in a plain event pass outside an event loop, so
    // they are asked for by type. The objects then go before the client they may still refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    client.reset();
    server.reset();
    // Cleared last, because the event passes above can still add entries, which would otherwise
    // show up in the next case's log.
    log.clear();
  }

  // Without this the members would be destroyed while the service thread may still be running.
  void TearDown() override { release(); }

  std::string robotFile(const std::string &name) { return robotFolder.file(name); }
  std::string localFile(const std::string &name) { return localFolder.file(name); }
  static QString q(const std::string &text) { return QString::fromStdString(text); }

  /// The first string of each request of the name, in order.
  std::vector<std::string> requestedPaths(const std::string &name)
  {
    // One entry per recorded request, so an upload, which sends several packets under one name,
    // would give its path several times.
    std::vector<std::string> paths;
    for (const RobotRequest &request : server->requestsFor(name))
    {
      WireReader reader(request.data);
      // rfind() with position 0 is a prefix test. Requests whose name begins with "put" carry a
      // 16-bit field before the path, which has to be read off first; the others begin with the
      // path.
      if (name.rfind("put", 0) == 0)
        reader.u16();
      paths.push_back(reader.str());
    }
    return paths;
  }

  /// Waits until the local file holds at least bytes (what the writer has
  /// not flushed yet does not count).
  bool waitForLocalBytes(const std::string &path, size_t bytes)
  {
    // Events are processed between the looks at the file, so the manager's queued work goes on
    // while the test waits. Capturing by reference is fine because the call returns before the
    // arguments go.
    return processEventsUntil([&] { return readFileText(path).size() >= bytes; }, TransferLog::WAIT_MS);
  }

  // Both folders live as long as the test, not the connection: what one case leaves there is still
  // present after the next connect(), so looping tests have to remove or overwrite it.
  TempDir robotFolder{"robotfiles"};
  TempDir localFolder{"localfiles"};
  std::unique_ptr<FileServingRobotServer> server;
  std::unique_ptr<OvClientBase> client;
  std::unique_ptr<TestNetworkedRobot> robot;
  OvQClientFileTransferMgr *mgr = nullptr; // the robot's
  TransferLog log;

private:
  // True from runAsync() until release() has joined the service thread.
  bool myIsServicing = false;
};

// Runs the same round trip against a server that offers just one upload form at a time, so the
// manager has to choose the form from what the server offers.
TEST_F(ClientFileTransferTest, AFileGoesUpAndComesBackUnchangedInBothUploadForms)
{
  struct Case
  {
    const char *name;
    unsigned upload;
    const char *request;
    const char *otherRequest;
  };
  const Case cases[] = {
      {"whole file", FileServingRobotServer::PUT_FILE, "putFile", "putFileInterleaved"},
      {"interleaved", FileServingRobotServer::PUT_FILE_INTERLEAVED, "putFileInterleaved", "putFile"},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    // An ASSERT inside connect() only leaves connect(). The wrapper turns that into an end of the
    // test, before the pointers it did not set are used.
    ASSERT_NO_FATAL_FAILURE(connect(FileServingRobotServer::GET_FILE | testCase.upload |
                                    FileServingRobotServer::LISTING));
    ASSERT_NE(mgr, nullptr);
    EXPECT_TRUE(mgr->isTransferTypeSupported(OvQFileTransferRequest::TYPE_GET));
    EXPECT_TRUE(mgr->isTransferTypeSupported(OvQFileTransferRequest::TYPE_PUT));
    // DELETE_FILE is not among the requests passed to connect(), so deletes must be reported as
    // unsupported even though both transfer directions work.
    EXPECT_FALSE(mgr->isTransferTypeSupported(OvQFileTransferRequest::TYPE_DELETE));

    // Several full upload packets and a partial one; the download comes in
    // the server's smaller packets.
    const std::string content = patternText(95000, 7);
    ASSERT_TRUE(writeFileText(localFile("up.bin"), content));
    // The folder is made beforehand because an upload into a missing robot folder is refused with
    // result 3, as ResultTextsNameThePathsAndTheRobot shows.
    ASSERT_EQ(mkdir(robotFile("maps").c_str(), 0700), 0);
    const int up = mgr->putFile(q(localFile("up.bin")), QStringLiteral("maps/data.bin"));
    ASSERT_TRUE(log.waitCompleted(up));
    EXPECT_EQ(log.resultOf(up), 0);
    EXPECT_EQ(readFileText(robotFile("maps/data.bin")), content);
    // A file that fits one data packet takes three requests: start, data and end. Five or more
    // therefore mean that the content was split over at least three data packets.
    EXPECT_GE(server->onceCount(testCase.request), 5u);
    // The other form must not even be tried, since this server does not offer it.
    EXPECT_EQ(server->onceCount(testCase.otherRequest), 0u);

    const int down = mgr->getFile(QStringLiteral("maps/data.bin"), q(localFile("back.bin")));
    ASSERT_TRUE(log.waitCompleted(down));
    EXPECT_EQ(log.resultOf(down), 0);
    EXPECT_EQ(readFileText(localFile("back.bin")), content);
    EXPECT_EQ(requestedPaths("getFile"), std::vector<std::string>({"maps/data.bin"}));
    // The whole log is compared, so an extra, missing or reordered event fails too. The download's
    // pending entry follows the upload's completion because the test queued it only then.
    EXPECT_EQ(log.events(), QStringList({QStringLiteral("pending %1").arg(up), QStringLiteral("started %1").arg(up),
                                          QStringLiteral("complete %1 0").arg(up),
                                          QStringLiteral("pending %1").arg(down),
                                          QStringLiteral("started %1").arg(down),
                                          QStringLiteral("complete %1 0").arg(down)}));
    EXPECT_FALSE(mgr->isTransferInProgress());
    // The robot folder survives the reconnect. A leftover "maps" would make the next case's
    // mkdir() fail, and a leftover data.bin could pass for that case's upload.
    ASSERT_EQ(unlink(robotFile("maps/data.bin").c_str()), 0);
    ASSERT_EQ(rmdir(robotFile("maps").c_str()), 0);
  }
}

// Queues a download, an upload and a delete while the first cannot finish, and checks that the
// others wait for it and then run in the order of queueing.
TEST_F(ClientFileTransferTest, ThreeQueuedTransfersRunOneAfterAnother)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_NE(mgr, nullptr);
  ASSERT_TRUE(writeFileText(robotFile("a.bin"), patternText(25000, 1)));
  ASSERT_TRUE(writeFileText(robotFile("c.bin"), "doomed"));
  ASSERT_TRUE(writeFileText(localFile("b.bin"), patternText(40000, 2)));

  // The server holds the first download until told to go on.
  server->holdAfter(0);
  const int get = mgr->getFile(QStringLiteral("a.bin"), q(localFile("a.bin")));
  const int put = mgr->putFile(q(localFile("b.bin")), QStringLiteral("b.bin"));
  const int del = mgr->deleteFile(QStringLiteral("c.bin"));
  ASSERT_TRUE(log.waitStarted(get));
  ASSERT_TRUE(server->waitForOnce("getFile"));
  // Gives a wrongly started second transfer time to show before its absence is checked; without
  // the pause the checks below would pass too early to mean anything.
  TransferLog::settle();
  EXPECT_FALSE(log.hasStarted(put));
  EXPECT_EQ(server->onceCount("putFile"), 0u);
  EXPECT_TRUE(mgr->isTransferInProgress());
  // The running transfer is not counted: three were queued, one has started, two are pending.
  EXPECT_EQ(mgr->getPendingCount(), 2);

  // The hold is lifted first, so that the answers to the upload and the delete are not kept back
  // once the held download has been let go.
  server->clearHold();
  server->releaseHeld();
  // The delete was queued last, so its completion implies that of the two before it.
  ASSERT_TRUE(log.waitCompleted(del));
  EXPECT_EQ(log.events(),
            QStringList({QStringLiteral("pending %1").arg(get), QStringLiteral("pending %1").arg(put),
                         QStringLiteral("pending %1").arg(del), QStringLiteral("started %1").arg(get),
                         QStringLiteral("complete %1 0").arg(get), QStringLiteral("started %1").arg(put),
                         QStringLiteral("complete %1 0").arg(put), QStringLiteral("started %1").arg(del),
                         QStringLiteral("complete %1 0").arg(del)}));
  EXPECT_EQ(readFileText(localFile("a.bin")), patternText(25000, 1));
  EXPECT_EQ(readFileText(robotFile("b.bin")), patternText(40000, 2));
  EXPECT_FALSE(exists(robotFile("c.bin")));
}

// Cancels a half-received download together with two transfers still in the queue, then lets the
// rest of the data arrive to check that it is ignored.
TEST_F(ClientFileTransferTest, CancelAllStopsTheDownloadAndRemovesItsPartialFile)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_TRUE(writeFileText(robotFile("big.bin"), patternText(60000, 3)));
  server->setChunkSize(10000);
  // With chunks of 10000 bytes, exactly the first of six goes out and 50000 bytes stay at the
  // server.
  server->holdAfter(10000);
  const int running = mgr->getFile(QStringLiteral("big.bin"), q(localFile("big.bin")));
  const int queued1 = mgr->deleteFile(QStringLiteral("big.bin"));
  const int queued2 = mgr->getFile(QStringLiteral("big.bin"), q(localFile("other.bin")));
  // One byte is enough to prove that the partial file exists. Asking for the whole chunk could
  // wait in vain, since part of it may still sit in the writer's buffer.
  ASSERT_TRUE(waitForLocalBytes(localFile("big.bin"), 1));

  mgr->cancelAll();
  // Checked with no event processing in between: the partial file must be gone when cancelAll()
  // returns, not at some later event.
  EXPECT_FALSE(exists(localFile("big.bin")));
  ASSERT_TRUE(log.waitCompleted(queued2));
  // The first four entries are three "pending" and one "started"; what follows must be the
  // cancellations, the running transfer first and then the queue in order. Result -101 marks a
  // cancelled transfer.
  EXPECT_EQ(log.events().mid(4), QStringList({QStringLiteral("complete %1 -101").arg(running),
                                               QStringLiteral("complete %1 -101").arg(queued1),
                                               QStringLiteral("complete %1 -101").arg(queued2)}));
  EXPECT_EQ(mgr->getPendingCount(), 0);

  // The rest of the download still arrives, before the answer to a later
  // download: nothing of it is written any more.
  server->clearHold();
  server->releaseHeld();
  ASSERT_TRUE(writeFileText(robotFile("marker.txt"), "marker"));
  // The server sends in order, so once the marker has arrived the leftovers of the big file have
  // arrived as well, and the checks below are not too early.
  const int marker = mgr->getFile(QStringLiteral("marker.txt"), q(localFile("marker.txt")));
  ASSERT_TRUE(log.waitCompleted(marker));
  EXPECT_EQ(log.resultOf(marker), 0);
  EXPECT_EQ(readFileText(localFile("marker.txt")), "marker");
  EXPECT_FALSE(exists(localFile("big.bin")));
  EXPECT_FALSE(exists(localFile("other.bin")));
  // Three cancellations and the marker. A fifth entry would mean that the late data had completed
  // a cancelled transfer a second time.
  EXPECT_EQ(log.count(QStringLiteral("complete")), 4);
  // The queued delete named this very file; that it still exists shows the request was not carried
  // out on the robot.
  EXPECT_TRUE(exists(robotFile("big.bin")));
  EXPECT_FALSE(mgr->isTransferInProgress());
}

// Both downloads ask for the same robot path, so the path alone cannot tell the leftover chunks of
// the first from the answer to the second.
TEST_F(ClientFileTransferTest, TheRestOfACancelledDownloadNeverReachesTheNextOne)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  const std::string content = patternText(50000, 4);
  ASSERT_TRUE(writeFileText(robotFile("same.bin"), content));
  server->setChunkSize(10000);
  server->holdAfter(10000);
  const int cancelled = mgr->getFile(QStringLiteral("same.bin"), q(localFile("first.bin")));
  ASSERT_TRUE(waitForLocalBytes(localFile("first.bin"), 1));
  // The same robot file again: the server sends it only after the rest of
  // the first one.
  const int next = mgr->getFile(QStringLiteral("same.bin"), q(localFile("second.bin")));
  mgr->cancelCurrent();
  EXPECT_FALSE(exists(localFile("first.bin")));
  ASSERT_TRUE(log.waitStarted(next));
  // Waiting for the second request puts the client in the critical state before anything is
  // released: the new download is open while 40000 bytes of the old one are still to come.
  ASSERT_TRUE(server->waitForOnce("getFile", 2));
  server->clearHold();
  server->releaseHeld();

  ASSERT_TRUE(log.waitCompleted(next));
  EXPECT_EQ(log.resultOf(next), 0);
  // A leaked chunk would lengthen or shift the content. The pattern differs from place to place,
  // so comparing the whole text catches that.
  EXPECT_EQ(readFileText(localFile("second.bin")), content);
  EXPECT_FALSE(exists(localFile("first.bin")));
  TransferLog::settle();
  // The space after the id keeps a short id from matching a longer one: "complete 1 " does not
  // match "complete 12 -101".
  EXPECT_EQ(log.count(QStringLiteral("complete %1 ").arg(cancelled)), 1);
  EXPECT_EQ(log.resultOf(cancelled), -101);
}

// A delete is cancelled after the server has received it but before its answer comes; the answer
// then arrives while a download is running.
TEST_F(ClientFileTransferTest, ALateDeleteResultEndsOnlyItsCancelledRequest)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_TRUE(writeFileText(robotFile("gone.txt"), "x"));
  ASSERT_TRUE(writeFileText(robotFile("kept.txt"), "kept"));
  server->holdAfter(0);
  const int del = mgr->deleteFile(QStringLiteral("gone.txt"));
  ASSERT_TRUE(server->waitForOnce("deleteFile"));
  ASSERT_TRUE(log.waitStarted(del));
  // Both captures begin before the cancel, so no message written from then on is missed.
  QtMessageCapture messages;
  LogCapture capture;
  mgr->cancelCurrent();
  const int get = mgr->getFile(QStringLiteral("kept.txt"), q(localFile("kept.txt")));
  // The download must start although the delete's answer is still outstanding. Only then can the
  // late reply meet a foreign running transfer.
  ASSERT_TRUE(log.waitStarted(get));
  server->clearHold();
  // The delete's answer, then the download.
  server->releaseHeld();
  ASSERT_TRUE(log.waitCompleted(get));
  EXPECT_EQ(log.resultOf(get), 0);
  EXPECT_EQ(readFileText(localFile("kept.txt")), "kept");
  TransferLog::settle();
  EXPECT_EQ(log.count(QStringLiteral("complete %1 ").arg(del)), 1);
  EXPECT_EQ(log.resultOf(del), -101);
  // The late reply stops at the service, which no longer waits for it.
  EXPECT_TRUE(capture.contains("Dropping the reply (ret 0) to the cancelled delete of gone.txt"));
  // Had the reply got through, the manager's handler would have run with result 0 and might have
  // ended the running download.
  EXPECT_FALSE(messages.contains(QStringLiteral("handleFileDeleted(0)")));
  // The robot did delete it: a sent delete cannot be called back.
  EXPECT_FALSE(exists(robotFile("gone.txt")));
}

// Cancels an upload that is stuck waiting for the server, so the cancel has to wake the waiting
// worker as well as inform the server.
TEST_F(ClientFileTransferTest, ACancelledUploadTellsTheServerAndLeavesNothing)
{
  // Offering only the interleaved form makes certain that this form is used; the acknowledgements
  // suppressed below matter to it.
  ASSERT_NO_FATAL_FAILURE(connect(FileServingRobotServer::PUT_FILE_INTERLEAVED | FileServingRobotServer::GET_FILE));
  ASSERT_TRUE(writeFileText(localFile("up.bin"), patternText(70000, 5)));
  // The server never acknowledges: the upload waits on the worker.
  server->setAcknowledgeUploads(false);
  const int up = mgr->putFile(q(localFile("up.bin")), QStringLiteral("up.bin"));
  ASSERT_TRUE(log.waitStarted(up));
  ASSERT_TRUE(server->waitForOnce("putFileInterleaved"));
  mgr->cancelCurrent();
  ASSERT_TRUE(log.waitCompleted(up));
  EXPECT_EQ(log.resultOf(up), -101);
  // The cancel packet is sent by another thread than the test's, so its arrival is waited for
  // rather than checked at once.
  ASSERT_TRUE(server->waitUntil([&] { return server->uploadCancelCount() == 1; }));
  EXPECT_FALSE(exists(robotFile("up.bin")));
  // The worker is free again.
  server->setAcknowledgeUploads(true);
  ASSERT_TRUE(writeFileText(robotFile("x.txt"), "x"));
  // An ordinary download serves as the probe: it could not complete if the worker were still
  // waiting for the cancelled upload's acknowledgement.
  const int next = mgr->getFile(QStringLiteral("x.txt"), q(localFile("x.txt")));
  ASSERT_TRUE(log.waitCompleted(next));
  EXPECT_EQ(log.resultOf(next), 0);
  TransferLog::settle();
  EXPECT_EQ(log.count(QStringLiteral("complete %1 ").arg(up)), 1);
}

// The link breaks with one download half done and a delete queued. The robot's shutdown has to end
// both as cancelled and clear away the partial file.
TEST_F(ClientFileTransferTest, ALostConnectionMidDownloadEndsInCancelsAtTheRobotsShutdown)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_TRUE(writeFileText(robotFile("big.bin"), patternText(60000, 6)));
  server->setChunkSize(10000);
  server->holdAfter(10000);
  const int running = mgr->getFile(QStringLiteral("big.bin"), q(localFile("big.bin")));
  const int queued = mgr->deleteFile(QStringLiteral("big.bin"));
  ASSERT_TRUE(waitForLocalBytes(localFile("big.bin"), 1));

  server->closeClient();
  ASSERT_TRUE(server->waitUntil([&] { return server->clientClosed(); }));
  // Nothing more comes; the robot's toolkit shuts down.
  robot->startNonBlockingShutdown();
  // The queued transfer is ended after the running one, so waiting for it covers both results.
  ASSERT_TRUE(log.waitCompleted(queued));
  EXPECT_EQ(log.resultOf(running), -101);
  EXPECT_EQ(log.resultOf(queued), -101);
  EXPECT_FALSE(exists(localFile("big.bin")));
  EXPECT_TRUE(exists(robotFile("big.bin")));

  // The worker has stopped: what is queued now fails at once.
  const int late = mgr->getFile(QStringLiteral("big.bin"), q(localFile("late.bin")));
  ASSERT_TRUE(log.waitCompleted(late));
  EXPECT_EQ(log.resultOf(late), -100);
  EXPECT_FALSE(exists(localFile("late.bin")));
}

// First produces four genuine failures, then asks for the text of many result codes, using those
// requests as the source of type and paths.
TEST_F(ClientFileTransferTest, ResultTextsNameThePathsAndTheRobot)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_EQ(mkdir(robotFile("maps").c_str(), 0700), 0);
  ASSERT_TRUE(writeFileText(localFile("up.bin"), "data"));

  // Failures the server really sends.
  const int missingGet = mgr->getFile(QStringLiteral("maps/none.map"), q(localFile("none.map")));
  const int refusedGet = mgr->getFile(QStringLiteral("../secret"), q(localFile("secret")));
  const int missingFolder = mgr->putFile(q(localFile("up.bin")), QStringLiteral("nofolder/up.bin"));
  const int missingDelete = mgr->deleteFile(QStringLiteral("maps/none.map"));
  // Transfers run one after another, so the last one's completion means that the other results are
  // in.
  ASSERT_TRUE(log.waitCompleted(missingDelete));
  EXPECT_EQ(log.resultOf(missingGet), 2);
  // The same number means different things by direction: 3 is an invalid name for a download and a
  // missing folder for an upload. The texts below therefore depend on the request's type.
  EXPECT_EQ(log.resultOf(refusedGet), 3);
  EXPECT_EQ(log.resultOf(missingFolder), 3);
  EXPECT_EQ(log.resultOf(missingDelete), 2);
  EXPECT_EQ(server->refusedPaths(), std::vector<std::string>({"../secret"}));
  EXPECT_FALSE(exists(localFile("none.map")));

  // The result is passed separately from the request, so a text can be asked for a code that the
  // request did not end with, such as a time-out of missingGet, which really failed with 2.
  struct Case
  {
    int id;
    int result;
    QString expected; // null: a null text
  };
  const QString robotName = QStringLiteral("localhost");
  const QString localNone = q(localFile("none.map"));
  // Folder texts use the part of the robot path up to its last slash: maps/none.map gives "maps/",
  // nofolder/up.bin gives "nofolder/". Success and unknown codes such as 7 for a download or 12
  // for an upload give a null text.
  const std::vector<Case> cases = {
      {missingGet, 2, QStringLiteral("File maps/none.map does not exist on\nrobot localhost.")},
      {refusedGet, 3, QStringLiteral("The file name (../secret) was invalid.")},
      {missingFolder, 3, QStringLiteral("Folder nofolder/ does not exist on robot localhost.")},
      {missingDelete, 2, QStringLiteral("File maps/none.map does not exist on\nrobot localhost.")},
      {missingGet, -2, QStringLiteral("Error writing file %1").arg(localNone)},
      {missingGet, -1, QStringLiteral("An internal error occurred (directory does not match).")},
      {missingGet, -3, QStringLiteral("Error writing file %1; the incomplete file was removed.").arg(localNone)},
      {missingGet, -4, QStringLiteral("File maps/none.map arrived damaged from robot localhost and was not saved.")},
      {missingGet, -103,
       QStringLiteral("Robot localhost did not answer about maps/none.map in time; the transfer was given up.")},
      {missingDelete, -103,
       QStringLiteral("Robot localhost did not answer about maps/none.map in time; the transfer was given up.")},
      {missingGet, 0, QString()},
      {missingGet, 1, QStringLiteral("Access to folder maps/ is not allowed on robot localhost.")},
      {missingGet, 4, QStringLiteral("Error reading file maps/none.map on robot localhost.")},
      {missingGet, 7, QString()},
      {missingGet, -100, QStringLiteral("An internal scheduling error occurred.\nPlease try again in a few minutes.")},
      {missingFolder, 0, QString()},
      {missingFolder, 1, QStringLiteral("A file is currently being downloaded.")},
      {missingFolder, 2, QStringLiteral("Access to folder nofolder/ is not allowed on robot localhost.")},
      {missingFolder, 4, QStringLiteral("The file name (nofolder/up.bin) was invalid.")},
      {missingFolder, 5,
       QStringLiteral("An error occurred while writing the temp file for nofolder/up.bin\non robot localhost.")},
      {missingFolder, 6, QStringLiteral("An error occurred while saving the file\nnofolder/up.bin on robot localhost.")},
      {missingFolder, 7,
       QStringLiteral("Another user is currently uploading the file\nnofolder/up.bin to robot localhost.")},
      {missingFolder, 8,
       QStringLiteral("The request timed out and was cancelled because\nanother user is waiting.")},
      {missingFolder, 9, QStringLiteral("The file nofolder/up.bin does not exist\non robot localhost.")},
      {missingFolder, 12, QString()},
      {missingFolder, -103,
       QStringLiteral("Robot localhost did not answer about nofolder/up.bin in time; the transfer was given up.")},
      {missingFolder, -102, QStringLiteral("Error reading file %1.").arg(q(localFile("up.bin")))},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.result);
    const QString text = mgr->getResultText(testCase.id, testCase.result);
    // Null is tested on its own because QString compares a null and an empty string as equal, so
    // EXPECT_EQ would accept an empty text as well.
    if (testCase.expected.isNull())
      EXPECT_TRUE(text.isNull()) << text.toStdString();
    else
      EXPECT_EQ(text, testCase.expected);
  }
  QtMessageCapture messages;
  // The id belongs to no request. The scheduling text needs no path and is still returned, while
  // the missing request is reported as an assertion message that does not stop the program.
  EXPECT_EQ(mgr->getResultText(987654, -100),
            QStringLiteral("An internal scheduling error occurred.\nPlease try again in a few minutes."));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"request != NULL\"")));
}

// Hand-written replies reproduce a server that answers a cancelled upload only after the next one
// is fully sent. Both upload forms are tried, since each has its own request name.
TEST_F(ClientFileTransferTest, ALateReplyToACancelledUploadNeverEndsTheNextUpload)
{
  struct Case
  {
    const char *name;
    unsigned upload;
    const char *request;
  };
  const Case cases[] = {
      {"whole file", FileServingRobotServer::PUT_FILE, "putFile"},
      {"interleaved", FileServingRobotServer::PUT_FILE_INTERLEAVED, "putFileInterleaved"},
  };
  ASSERT_TRUE(writeFileText(localFile("a.txt"), "first"));
  ASSERT_TRUE(writeFileText(localFile("b.txt"), "second"));
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    ASSERT_NO_FATAL_FAILURE(connect(testCase.upload | FileServingRobotServer::GET_FILE));
    // The test answers the uploads itself.
    server->noReplyTo(testCase.request);
    const int cancelled = mgr->putFile(q(localFile("a.txt")), QStringLiteral("a.txt"));
    // Its start, data and end packets: the file is out, its answer is not.
    ASSERT_TRUE(server->waitForOnce(testCase.request, 3));
    ASSERT_TRUE(log.waitStarted(cancelled));
    mgr->cancelCurrent();
    ASSERT_TRUE(log.waitCompleted(cancelled));
    const int next = mgr->putFile(q(localFile("b.txt")), QStringLiteral("b.txt"));
    ASSERT_TRUE(log.waitStarted(next));
    // The cancel packet, then the next upload's three.
    ASSERT_TRUE(server->waitForOnce(testCase.request, 7));

    LogCapture capture;
    // The two replies carry different results on purpose. If the one for a.txt were taken for the
    // current upload, that upload would end with 0 instead of the 6 sent for b.txt.
    server->send(testCase.request, WireWriter().u16(0).str("a.txt"));
    server->send(testCase.request, WireWriter().u16(6).str("b.txt"));
    ASSERT_TRUE(log.waitCompleted(next));
    EXPECT_EQ(log.resultOf(next), 6);
    EXPECT_TRUE(capture.contains("OvClientFileFromClient: Dropping a reply (ret 0) for a file ('a.txt') we are "
                                 "not uploading (we are uploading 'b.txt')"));
    TransferLog::settle();
    EXPECT_EQ(log.count(QStringLiteral("complete")), 2);
    EXPECT_EQ(log.resultOf(cancelled), -101);
  }
}

// A transfer that gets no answer must time out and let the next one run, whatever its type. The
// cases differ in how the silence comes about and in whether the first answer still turns up
// later.
TEST_F(ClientFileTransferTest, ASilentServerOrALostLinkNeverHoldsTheQueue)
{
  struct Case
  {
    const char *name;
    const char *request; // of the first transfer
    // Sets the server's behaviour and queues the transfer. It runs after connect(), because every
    // round has a new server and manager; the lambdas capture the fixture and so use the current
    // ones.
    std::function<int()> queueFirst;
    bool isHeld;         // the server answers late, and the next transfer behind it
    bool isLinkDropped;
  };
  const Case cases[] = {
      {"a download the server holds", "getFile",
       [this] {
         server->holdAfter(0);
         return mgr->getFile(QStringLiteral("a.bin"), q(localFile("a.bin")));
       },
       true, false},
      {"a delete the server holds", "deleteFile",
       [this] {
         server->holdAfter(0);
         return mgr->deleteFile(QStringLiteral("a.bin"));
       },
       true, false},
      {"an upload the server never answers", "putFile",
       [this] {
         server->noReplyTo("putFile");
         return mgr->putFile(q(localFile("up.bin")), QStringLiteral("up.bin"));
       },
       false, false},
      {"a download whose link is lost", "getFile",
       [this] {
         server->holdAfter(0);
         return mgr->getFile(QStringLiteral("a.bin"), q(localFile("a.bin")));
       },
       false, true},
  };
  // Written once before the loop, as the local folder outlives the reconnects. The robot's files
  // are rewritten in each round because the delete case removes one.
  ASSERT_TRUE(writeFileText(localFile("up.bin"), patternText(1000, 8)));
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(writeFileText(robotFile("a.bin"), patternText(1000, 9)));
    ASSERT_TRUE(writeFileText(robotFile("next.txt"), "next"));
    // A copy from an earlier round would satisfy the content check below without any download. The
    // return value is ignored, since there is nothing to remove in the first round.
    unlink(localFile("next.txt").c_str());
    // One second keeps the test short. It applies to both transfers until it is raised again for
    // the second one.
    mgr->setReplyTimeout(1);
    const int first = testCase.queueFirst();
    // Queued while the first transfer is still unanswered, so that it can only start through the
    // time-out of the first.
    const int next = mgr->getFile(QStringLiteral("next.txt"), q(localFile("next.txt")));
    ASSERT_TRUE(server->waitForOnce(testCase.request));
    if (testCase.isLinkDropped)
    {
      server->closeClient();
      ASSERT_TRUE(server->waitUntil([&] { return server->clientClosed(); }));
    }

    ASSERT_TRUE(log.waitCompleted(first));
    EXPECT_EQ(log.resultOf(first), OvQClientFileTransferMgr::RESULT_NO_REPLY);
    // What the server answers from now on waits behind what it held.
    server->clearHold();
    // The next transfer may wait for the late answer before its own.
    if (!testCase.isLinkDropped)
      mgr->setReplyTimeout(OvClientReplyTimeout::DEFAULT_SECONDS);
    // The queue moves on.
    ASSERT_TRUE(log.waitStarted(next));
    // Both entries are known to exist after the waits above, so indexOf() gives real positions and
    // not the -1 that would make the comparison meaningless.
    EXPECT_LT(log.events().indexOf(QStringLiteral("complete %1 %2").arg(first).arg(log.resultOf(first))),
              log.events().indexOf(QStringLiteral("started %1").arg(next)));
    // A silent server that wakes up: its late answer goes first, and ends
    // nothing.
    if (testCase.isHeld)
      server->releaseHeld();
    ASSERT_TRUE(log.waitCompleted(next));
    if (testCase.isLinkDropped)
    {
      // With the link gone the next transfer cannot succeed. Which failure it reports is left
      // open; what counts is that it ends at all.
      EXPECT_NE(log.resultOf(next), 0);
    }
    else
    {
      EXPECT_EQ(log.resultOf(next), 0);
      EXPECT_EQ(readFileText(localFile("next.txt")), "next");
    }
    TransferLog::settle();
    EXPECT_EQ(log.count(QStringLiteral("complete")), 2);
    // The download given up must leave no file, not even when its data arrives after the time-out.
    EXPECT_FALSE(exists(localFile("a.bin")));
  }
}

// After a cancel the next delete must go out at once, and the answer to the first must not be
// taken for the second's. Both answers come under the same request name.
TEST_F(ClientFileTransferTest, ACancelledDeleteFreesTheServiceAndItsLateReplyEndsNothing)
{
  // The second path tells the mix-up apart: deleting gone.txt again must end with 2, as the file
  // is no longer there, whereas the first answer carries 0.
  struct Case
  {
    const char *name;
    const char *nextPath;
    int nextResult;
  };
  const Case cases[] = {
      {"another file", "other.txt", 0},
      // The robot deleted it for the cancelled request already.
      {"the same file again", "gone.txt", 2},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(writeFileText(robotFile("gone.txt"), "x"));
    ASSERT_TRUE(writeFileText(robotFile("other.txt"), "y"));
    server->holdAfter(0);
    const int cancelled = mgr->deleteFile(QStringLiteral("gone.txt"));
    ASSERT_TRUE(server->waitForOnce("deleteFile"));
    ASSERT_TRUE(log.waitStarted(cancelled));
    mgr->cancelCurrent();
    const int next = mgr->deleteFile(QString::fromLatin1(testCase.nextPath));
    ASSERT_TRUE(log.waitStarted(next));
    // The service took the next delete at once and sent it.
    ASSERT_TRUE(server->waitForOnce("deleteFile", 2));

    LogCapture capture;
    // The cancelled delete's answer, then the next one's.
    server->clearHold();
    server->releaseHeld();
    ASSERT_TRUE(log.waitCompleted(next));
    EXPECT_EQ(log.resultOf(next), testCase.nextResult);
    EXPECT_TRUE(capture.contains("Dropping the reply (ret 0) to the cancelled delete of gone.txt"));
    TransferLog::settle();
    EXPECT_EQ(log.count(QStringLiteral("complete")), 2);
    EXPECT_EQ(log.resultOf(cancelled), -101);
    EXPECT_FALSE(exists(robotFile(testCase.nextPath)));
  }
}

// Uses a local folder with characters outside ASCII, which breaks if the path is converted with
// the wrong encoding on its way to the file calls.
TEST_F(ClientFileTransferTest, ALocalFolderNamedWithAccentsServesUploadAndDownload)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  const QString folder = q(localFolder.path()) + QStringLiteral("/d\u00e9p\u00f4t");
  ASSERT_TRUE(QDir().mkpath(folder));
  // QFile takes the QString itself and does its own path encoding, so the test's side of the
  // comparison does not depend on the conversion under test.
  QFile upFile(folder + QStringLiteral("/up.txt"));
  ASSERT_TRUE(upFile.open(QIODevice::WriteOnly));
  upFile.write("going up");
  upFile.close();
  ASSERT_TRUE(writeFileText(robotFile("down.txt"), "coming down"));

  const int up = mgr->putFile(folder + QStringLiteral("/up.txt"), QStringLiteral("up.txt"));
  const int down = mgr->getFile(QStringLiteral("down.txt"), folder + QStringLiteral("/down.txt"));
  ASSERT_TRUE(log.waitCompleted(down));
  EXPECT_EQ(log.resultOf(up), 0);
  EXPECT_EQ(log.resultOf(down), 0);
  EXPECT_EQ(readFileText(robotFile("up.txt")), "going up");
  QFile downFile(folder + QStringLiteral("/down.txt"));
  ASSERT_TRUE(downFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(downFile.readAll(), QByteArray("coming down"));
  // The request gives its local path back as it was given.
  ASSERT_NE(mgr->findRequest(down), nullptr);
  EXPECT_EQ(mgr->findRequest(down)->getLocalPath(), folder + QStringLiteral("/down.txt"));
}

// One path has a folder and one has none; after splitting and joining, both must reach the server
// as they were given.
TEST_F(ClientFileTransferTest, TheRobotPathIsSplitIntoFolderAndName)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_EQ(mkdir(robotFile("maps").c_str(), 0700), 0);
  ASSERT_TRUE(writeFileText(robotFile("maps/a.map"), "in maps"));
  ASSERT_TRUE(writeFileText(robotFile("top.map"), "at the top"));
  const int inFolder = mgr->getFile(QStringLiteral("maps/a.map"), q(localFile("a.map")));
  const int atTop = mgr->getFile(QStringLiteral("top.map"), q(localFile("top.map")));
  ASSERT_TRUE(log.waitCompleted(atTop));
  EXPECT_EQ(log.resultOf(inFolder), 0);
  EXPECT_EQ(log.resultOf(atTop), 0);
  // No directory: no separator in front of the name.
  EXPECT_EQ(requestedPaths("getFile"), std::vector<std::string>({"maps/a.map", "top.map"}));
  EXPECT_EQ(readFileText(localFile("a.map")), "in maps");
  EXPECT_EQ(readFileText(localFile("top.map")), "at the top");
}

// Either transfer direction is enough for a manager; listing and deleting alone are not.
TEST_F(ClientFileTransferTest, TheRobotMakesAManagerOnlyForAServerThatTransfersFiles)
{
  struct Case
  {
    const char *name;
    unsigned requests;
    bool isMade;
  };
  const Case cases[] = {
      {"listing and delete only", FileServingRobotServer::LISTING | FileServingRobotServer::DELETE_FILE, false},
      {"getFile", FileServingRobotServer::GET_FILE, true},
      {"putFile", FileServingRobotServer::PUT_FILE, true},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    ASSERT_NO_FATAL_FAILURE(connect(testCase.requests));
    EXPECT_EQ(mgr != nullptr, testCase.isMade);
    // Asking again returns the same manager, or null again, rather than making a second one.
    EXPECT_EQ(robot->getFileTransferMgr(), mgr);
  }
  // Without "deleteFile" deletes are not offered; a cancel with nothing
  // running only says so.
  EXPECT_FALSE(mgr->isTransferTypeSupported(OvQFileTransferRequest::TYPE_DELETE));
  EXPECT_FALSE(mgr->isTransferTypeSupported(OvQFileTransferRequest::TYPE_GET));
  EXPECT_TRUE(mgr->isTransferTypeSupported(OvQFileTransferRequest::TYPE_PUT));
  QtMessageCapture messages;
  mgr->cancelCurrent();
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQClientFileTransferMgr::cancelCurrent() no request to cancel")));
  // A short pause, so that an event queued by the cancel would have reached the log before it is
  // checked for being empty.
  TransferLog::settle(100);
  EXPECT_TRUE(log.events().isEmpty());
}

// Calls the manager's result handlers directly while nothing is running, a state in which there is
// no transfer id to report.
TEST_F(ClientFileTransferTest, AServiceResultWithoutARequest)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture messages;
  // An upload's result is passed on even so; a download's is not.
  mgr->handleFileSent(3);
  // Called second, so the wait for the upload's entry and the pause after it leave time for a
  // wrongly passed-on "complete -1 0" to appear.
  mgr->handleFileReceived(0);
  ASSERT_TRUE(log.waitFor(QStringLiteral("complete -1 3")));
  TransferLog::settle(100);
  EXPECT_EQ(log.events(), QStringList({QStringLiteral("complete -1 3")}));
  // Both handlers complain about the missing id, although only the upload's goes on to report a
  // completion.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"transferId >= 0\"")), 2);
}

} // namespace
