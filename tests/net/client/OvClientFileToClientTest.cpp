/*
 * Downloads files from a scripted server and checks the local file, the update codes and the log.
 * Each test sets the packets a request is answered with, starts a download and waits for its
 * outcome before starting another, since the service takes one at a time. Chunks go to the local
 * file as they arrive, and a packet with a count of 0 ends the download. When it fails, the
 * partial file is removed and the service is free again. Codes are 0 for success, the server's own
 * value for a refusal and negative for a failure found by the client, except that a timeout
 * reports none.
 */
#include "OvClientFileToClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "FileServiceTestSupport.h"
#include "LogCapture.h"
#include "ScriptedServer.h"

using namespace filetest;

namespace
{
// One download packet: return code, path, byte count, (time), bytes.
WireWriter filePacket(const std::string &path, const std::vector<unsigned char> &bytes,
                      int ret = 0, bool withTime = false, std::int32_t time = 0)
{
  // Empty bytes give a count of 0, which is the end packet of a download. With withTime the time
  // stands between the count and the bytes, as in the reply to getFileWithTimestamp.
  WireWriter writer;
  writer.u16(static_cast<std::uint16_t>(ret)).str(path);
  if (ret != 0)
    return writer;
  writer.u32(static_cast<std::uint32_t>(bytes.size()));
  if (withTime)
    writer.i32(time);
  writer.raw(bytes);
  return writer;
}

/// Lowers the process's file size limit for the test's lifetime, so that
/// writing past it fails with EFBIG instead of killing the process.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    // The signal is ignored before the limit drops, because its default action ends the process
    // and another thread could write in between. The limit holds for the whole process, so it also
    // reaches writes made outside the test's own thread.
    myOldHandler = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &myOld);
    struct rlimit limit = myOld;
    // Only the soft limit changes. The hard limit stays as it was, since an unprivileged process
    // could not raise it again in the destructor.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit()
  {
    // Undone in reverse order: the limit goes back up while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &myOld);
    signal(SIGXFSZ, myOldHandler);
  }

private:
  struct rlimit myOld;
  sighandler_t myOldHandler;
};

class OvClientFileToClientTest : public ::testing::Test
{
protected:
  void connect(const std::vector<std::string> &requests = {"getFile",
                                                           "getFileWithTimestamp"})
  {
    ASSERT_TRUE(net.connect(requests));
    service.reset(new OvClientFileToClient(&net.client));
    service->addUpdateCallback(updates.functor(), 2);
    net.startServicing();
  }
  void TearDown() override { net.stop(); }

  // Answers every request of command with these packets, each sent for the
  // path the request named (a packet's path field is filled in here).
  void answer(std::uint16_t command,
              std::vector<std::function<WireWriter(const std::string &)>> replies)
  {
    // The replies are copied into the handler, but those that capture by reference still point at
    // locals of the test, which must outlive the last request they answer.
    net.server.onCommand(command, [command, replies](ScriptedServer &server,
                                                     const ScriptedPacket &packet) {
      std::string path = firstString(packet);
      for (const auto &make : replies)
        server.sendPacket(command, make(path));
    });
  }

  ConnectedClient net;
  TempDir dir;
  CodeRecorder updates;
  std::unique_ptr<OvClientFileToClient> service;
};

TEST_F(OvClientFileToClientTest, DownloadOfSeveralChunksWritesTheWholeFile)
{
  connect();
  std::vector<unsigned char> one = patternBytes(30000, 1);
  std::vector<unsigned char> two = patternBytes(30000, 2);
  std::vector<unsigned char> three = patternBytes(1234, 3);
  // Three chunks make 61234 bytes, and the fourth packet carries none and ends the file. The
  // chunks must be appended in the order they arrive for the comparison below to hold.
  answer(CMD_GET_FILE, {[&](const std::string &p) { return filePacket(p, one); },
                        [&](const std::string &p) { return filePacket(p, two); },
                        [&](const std::string &p) { return filePacket(p, three); },
                        [&](const std::string &p) { return filePacket(p, {}); }});

  LogCapture capture;
  std::string local = dir.file("a.map");
  ASSERT_TRUE(service->getFileFromDirectory("maps", "a.map", local.c_str()));
  EXPECT_TRUE(service->isBusy());
  ASSERT_TRUE(updates.waitForCount(1));

  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  // The code is recorded from a callback, so the busy flag has to be cleared before the callbacks
  // run for this to hold.
  EXPECT_FALSE(service->isBusy());
  std::vector<unsigned char> expected = one;
  expected.insert(expected.end(), two.begin(), two.end());
  expected.insert(expected.end(), three.begin(), three.end());
  EXPECT_EQ(readFile(local), expected);
  EXPECT_TRUE(capture.contains("Received file a.map"));
  EXPECT_TRUE(capture.contains("Got 1234 bytes of file 'a.map'"));
  EXPECT_EQ(service->getDirectory(), "maps");
  EXPECT_EQ(service->getFileName(), "a.map");
  EXPECT_EQ(service->getClientFileName(), local);

  // An empty file is a single packet with a count of 0.
  answer(CMD_GET_FILE, {[&](const std::string &p) { return filePacket(p, {}); }});
  std::string empty = dir.file("empty");
  // No chunk comes before the end here, so the end packet itself has to create the local file. A
  // null directory sends the file name alone.
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "empty", empty.c_str()));
  ASSERT_TRUE(updates.waitForCount(2));
  EXPECT_EQ(updates.codes().back(), 0);
  EXPECT_TRUE(fileExists(empty));
  EXPECT_TRUE(readFile(empty).empty());
}

TEST_F(OvClientFileToClientTest, RequestNamesTheServerPath)
{
  connect();
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, {}); }});
  struct Case
  {
    const char *directory;
    const char *fileName;
    const char *serverPath;
  };
  // Backslashes turn into slashes in both parts, and a slash is put between them unless the
  // directory ends in one. A null directory adds no slash but an empty one does, so these give
  // "a.map" and "/a.map".
  const Case cases[] = {
      {"maps\\site", "a.map", "maps/site/a.map"},
      {nullptr, "a.map", "a.map"},
      {"", "a.map", "/a.map"},
      {"maps/", "sub\\b.map", "maps/sub/b.map"},
  };
  size_t n = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.serverPath);
    std::string local = dir.file("f" + std::to_string(n));
    ASSERT_TRUE(service->getFileFromDirectory(c.directory, c.fileName, local.c_str()));
    ASSERT_TRUE(updates.waitForCount(++n));
    std::vector<ScriptedPacket> requests = net.server.packetsWithCommand(CMD_GET_FILE);
    ASSERT_EQ(requests.size(), n);
    WireReader reader(requests.back().data);
    EXPECT_EQ(reader.str(), c.serverPath);
    EXPECT_EQ(reader.u16(), 0);
    EXPECT_EQ(reader.remaining(), 0u);
  }
}

TEST_F(OvClientFileToClientTest, ServerRefusalRemovesThePartialFile)
{
  connect();
  std::string local = dir.file("refused");

  // Refused at once: no local file appears.
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, {}, 2); }});
  LogCapture capture;
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "missing.map", local.c_str()));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({2}));
  EXPECT_FALSE(fileExists(local));
  EXPECT_FALSE(service->isBusy());
  EXPECT_TRUE(capture.contains("OvClientFileToClient: Bad return 2 on file missing.map"));

  // Refused after a first chunk: the chunk written is removed again.
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, patternBytes(100)); },
                        [](const std::string &p) { return filePacket(p, {}, 2); }});
  // The code is the server's 2 both times; what differs is that a local file already exists when
  // the second refusal comes and has to be deleted.
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "broken.map", local.c_str()));
  ASSERT_TRUE(updates.waitForCount(2));
  EXPECT_EQ(updates.codes(), std::vector<int>({2, 2}));
  EXPECT_FALSE(fileExists(local));
}

// Each download refused here returns false, sends nothing and reports no code, so apart from the
// log the return value is the caller's only sign.
TEST_F(OvClientFileToClientTest, RefusedRequests)
{
  connect({"getFile"});
  LogCapture capture;
  std::string local = dir.file("x");

  EXPECT_FALSE(service->getFileFromDirectory(nullptr, nullptr, local.c_str()));
  EXPECT_FALSE(service->getFileFromDirectory(nullptr, "x", nullptr));
  EXPECT_EQ(capture.count("OvClientFileToClient: NULL fileName"), 2u);

  // The server never answers: the first download stays under way.
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "first", local.c_str()));
  EXPECT_FALSE(service->getFileFromDirectory(nullptr, "second", local.c_str()));
  EXPECT_TRUE(capture.contains(
      "OvClientFileToClient: already busy downloading a file 'first' cannot download 'second'"));
  ASSERT_TRUE(net.server.waitForCommand(CMD_GET_FILE, 1));
  EXPECT_EQ(net.server.countCommand(CMD_GET_FILE), 1u);
  EXPECT_TRUE(service->isBusy());
  EXPECT_EQ(service->getFileName(), "first");
  EXPECT_TRUE(updates.codes().empty());

  // Position 0 is no position.
  CodeRecorder other;
  service->addUpdateCallback(other.functor(), 0);
  EXPECT_TRUE(capture.contains("OvClientFileToClient::addUpdateCallback: Invalid position."));
}

TEST_F(OvClientFileToClientTest, RequestThatCannotBeSentLeavesTheServiceFree)
{
  connect({"getFile"});
  net.stop();
  LogCapture capture;
  std::string local = dir.file("x");
  // The failure comes from the send and not from a check of the arguments, so whatever was set for
  // the download must be taken back, the busy flag above all. The log names the joined server
  // path, maps/x.
  EXPECT_FALSE(service->getFileFromDirectory("maps", "x", local.c_str()));
  EXPECT_TRUE(capture.contains(
      "OvClientFileToClient::getFileFromDirectory: Could not send the request for file maps/x"));
  EXPECT_FALSE(service->isBusy());
  // The next download is tried, not refused as busy.
  EXPECT_FALSE(service->getFileFromDirectory("maps", "y", local.c_str()));
  EXPECT_FALSE(capture.contains("already busy"));
  EXPECT_TRUE(updates.codes().empty());
}

TEST_F(OvClientFileToClientTest, SilentServerIsGivenUpAfterTheReplyTimeout)
{
  connect({"getFile"});
  EXPECT_EQ(service->getReplyTimeout(), 30);
  service->setReplyTimeout(1);
  // The first download gets one chunk and then nothing more.
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, patternBytes(100)); }});
  std::string local = dir.file("stalled");
  LogCapture capture;
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "stalled.map", local.c_str()));
  // The file must have appeared first, or its absence further down would not prove that the
  // partial one was removed.
  ASSERT_TRUE(waitFor([&] { return fileExists(local); }));
  EXPECT_TRUE(service->isBusy());
  // A timeout reports no code, so the busy flag is polled. The log line and the removal must be
  // done before it turns false, as both are checked right after.
  ASSERT_TRUE(waitFor([&] { return !service->isBusy(); }));
  EXPECT_TRUE(capture.contains("OvClientFileToClient: No reply for file stalled.map within 1 "
                               "seconds, giving up the download"));
  EXPECT_FALSE(fileExists(local));
  EXPECT_TRUE(updates.codes().empty());

  // The service takes the next download.
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, {}); }});
  std::string next = dir.file("next");
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "next.map", next.c_str()));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_TRUE(fileExists(next));
}

TEST_F(OvClientFileToClientTest, UnsupportedServerIsRefused)
{
  // The connection succeeds, but neither download request is among those offered, so the service
  // must refuse before it becomes busy.
  connect({"deleteFile"});
  LogCapture capture;
  EXPECT_FALSE(service->isAvailable());
  std::string local = dir.file("x");
  EXPECT_FALSE(service->getFileFromDirectory(nullptr, "x", local.c_str()));
  EXPECT_TRUE(capture.contains("OvClientFileToClient::getFileFromDirectory: Tried to get "
                               "file but the server doesn't support it."));
  EXPECT_FALSE(service->isBusy());
}

TEST_F(OvClientFileToClientTest, TimestampsWhenTheServerHasThem)
{
  connect();
  EXPECT_TRUE(service->isTimestampSupported());
  const std::int32_t stamp = 1000000000; // 2001-09-09
  std::vector<unsigned char> bytes = patternBytes(300);
  answer(CMD_GET_FILE_WITH_TIMESTAMP,
         {[&](const std::string &p) { return filePacket(p, bytes, 0, true, stamp); },
          [&](const std::string &p) { return filePacket(p, {}, 0, true, stamp); }});
  std::string local = dir.file("stamped");
  ASSERT_TRUE(service->getFileFromDirectory("d", "stamped", local.c_str(), true));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_EQ(readFile(local), bytes);
  struct stat st;
  ASSERT_EQ(stat(local.c_str(), &st), 0);
  // The time has to be set after the last bytes reach the file, since a later write would set the
  // modification time to the present.
  EXPECT_EQ(st.st_mtime, stamp);
  EXPECT_EQ(net.server.countCommand(CMD_GET_FILE), 0u);
}

TEST_F(OvClientFileToClientTest, TimestampsFallBackToGetFile)
{
  connect({"getFile"});
  EXPECT_FALSE(service->isTimestampSupported());
  // The caller asks for a time, yet the packets have the plain layout, without a time field after
  // the count. Reading one anyway would take the first four of the ten bytes as a time.
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, patternBytes(10)); },
                        [](const std::string &p) { return filePacket(p, {}); }});
  LogCapture capture;
  std::string local = dir.file("plain");
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "plain", local.c_str(), true));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_TRUE(capture.contains("File timestamps are not available, using getFile"));
  EXPECT_EQ(readFile(local), patternBytes(10));
}

TEST_F(OvClientFileToClientTest, PacketsForOtherPathsAreIgnored)
{
  connect();
  std::vector<unsigned char> bytes = patternBytes(50);
  // A late packet of some earlier file, then the file in other letter case
  // and with backslashes.
  answer(CMD_GET_FILE,
         {[&](const std::string &) { return filePacket("maps/old.map", patternBytes(9)); },
          [&](const std::string &) { return filePacket("MAPS\\Site\\A.MAP", bytes); },
          [&](const std::string &) { return filePacket("Maps/site/a.map", {}); }});
  LogCapture capture;
  std::string local = dir.file("a.map");
  ASSERT_TRUE(service->getFileFromDirectory("maps/site", "a.map", local.c_str()));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_EQ(readFile(local), bytes);
  EXPECT_TRUE(capture.contains("Got data for a file ('maps/old.map') we don't want (we "
                               "want 'maps/site/a.map') (ret 0)"));
}

TEST_F(OvClientFileToClientTest, UnwritableLocalPathReportsCantOpen)
{
  connect();
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, patternBytes(10)); },
                        [](const std::string &p) { return filePacket(p, {}); }});
  LogCapture capture;
  std::string local = dir.file("no/such/dir/a.map");
  // The call still succeeds because the local file is opened only when a reply arrives; the
  // failure comes later as code -2.
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "a.map", local.c_str()));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({OvClientFileToClient::RESULT_CANT_OPEN}));
  EXPECT_EQ(OvClientFileToClient::RESULT_CANT_OPEN, -2);
  EXPECT_FALSE(service->isBusy());
  EXPECT_TRUE(capture.contains("Can't open '" + local + "' to put file into"));

  // The end packet that follows the failure changes nothing.
  std::string good = dir.file("good");
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, {}); }});
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "good", good.c_str()));
  ASSERT_TRUE(updates.waitForCount(2));
  EXPECT_EQ(updates.codes(), std::vector<int>({-2, 0}));
}

// A failed write must not end as a success with a truncated file: the
// partial file goes and the callbacks hear of a local error. Chunks larger
// than the stream buffer fail in fwrite; small ones only when fclose flushes.
TEST_F(OvClientFileToClientTest, LocalWriteErrorRemovesThePartialFile)
{
  connect();
  struct Case
  {
    const char *name;
    size_t chunk;
    rlim_t limit;
  };
  // With a limit of 10000 the first chunk of 20000 fails as it is written. With a limit of 150 two
  // chunks of 100 wait in the stream buffer, and writing out the 200 bytes at fclose goes past the
  // limit, after each fwrite has reported success.
  const Case cases[] = {{"fwrite", 20000, 10000}, {"fclose", 100, 150}};
  size_t n = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    size_t chunk = c.chunk;
    // Two chunks and the end, then a stray chunk and end for the same path
    // after the failure: they must not bring the file back.
    answer(CMD_GET_FILE, {[chunk](const std::string &p) { return filePacket(p, patternBytes(chunk)); },
                          [chunk](const std::string &p) { return filePacket(p, patternBytes(chunk)); },
                          [](const std::string &p) { return filePacket(p, {}); },
                          [chunk](const std::string &p) { return filePacket(p, patternBytes(chunk)); },
                          [](const std::string &p) { return filePacket(p, {}); }});
    std::string local = dir.file(std::string("big-") + c.name);
    {
      FileSizeLimit limit(c.limit);
      LogCapture capture;
      ASSERT_TRUE(service->getFileFromDirectory(nullptr, c.name, local.c_str()));
      ASSERT_TRUE(updates.waitForCount(++n));
      EXPECT_EQ(updates.codes().back(), OvClientFileToClient::RESULT_WRITE_FAILED);
      EXPECT_TRUE(capture.contains("OvClientFileToClient: Error"));
      EXPECT_FALSE(capture.contains("Received file"));

      // A download that fits the limit shows that the stray packets are
      // through and did nothing.
      answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, patternBytes(5)); },
                            [](const std::string &p) { return filePacket(p, {}); }});
      std::string small = dir.file(std::string("small-") + c.name);
      ASSERT_TRUE(service->getFileFromDirectory(nullptr, "small", small.c_str()));
      // The small file's packets come after the stray ones on the same connection, so its code
      // means those have been handled. Its five bytes stay below both limits.
      ASSERT_TRUE(updates.waitForCount(++n));
      EXPECT_EQ(updates.codes().back(), 0);
      EXPECT_EQ(readFile(small), patternBytes(5));
    }
    EXPECT_FALSE(fileExists(local));
    EXPECT_FALSE(service->isBusy());
  }
  EXPECT_EQ(updates.codes(), std::vector<int>({-3, 0, -3, 0}));
}

TEST_F(OvClientFileToClientTest, PacketShorterThanItsCountEndsTheDownload)
{
  connect();
  // The first chunk is good, so there is a partial file to remove when the second packet fails.
  answer(CMD_GET_FILE, {[](const std::string &p) { return filePacket(p, patternBytes(100)); },
                        [](const std::string &p) {
                          // Claims 500 bytes, carries 20.
                          return WireWriter().u16(0).str(p).u32(500).raw(patternBytes(20));
                        },
                        [](const std::string &p) { return filePacket(p, {}); }});
  std::string local = dir.file("short");
  ASSERT_TRUE(service->getFileFromDirectory(nullptr, "short", local.c_str()));
  ASSERT_TRUE(updates.waitForCount(1));
  // The count of 500 has to be checked against the 20 bytes the packet really holds. The download
  // ends with this one code, and the end packet that follows must not turn it into a success.
  EXPECT_EQ(updates.codes(), std::vector<int>({OvClientFileToClient::RESULT_BAD_PACKET}));
  EXPECT_FALSE(fileExists(local));
  EXPECT_FALSE(service->isBusy());
}
} // namespace
