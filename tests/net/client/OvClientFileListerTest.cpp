/*
 * Runs the directory lister against a scripted server and checks what it holds after good,
 * mismatched and failed replies. Each test connects with the list of requests the server offers,
 * installs a handler that answers with hand-built packets, asks for a directory and waits for the
 * recorded update codes before it reads the lister. The wait is needed because the reply is
 * handled apart from the call that asked for it. A reply becomes the current listing only when it
 * names the directory asked for; a mismatch reports -1, a server error reports the server's code,
 * and both keep the old listing.
 */
#include "OvClientFileLister.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileServiceTestSupport.h"
#include "LogCapture.h"
#include "ScriptedServer.h"

using namespace filetest;

namespace
{
// One entry as a test wants it sent. The multi-packet form sends kind as a byte, while the
// single-packet form shows it only by the group an entry stands in. A value other than 1 or 2 is
// allowed here and serves to test unknown types.
struct Entry
{
  int kind; // 1 directory, 2 file
  std::string name;
  std::uint32_t lastModified;
  std::uint32_t lastAccessed;
  std::uint32_t size;
};

// The count covers all entries, those of an unknown kind too, so a reader has to consume the
// fields of an entry it ignores to reach the next one. In the first test "weird" of kind 7 stands
// before "c.txt", which must still be listed.
WireWriter multiPacket(const std::string &directory,
                       const std::vector<Entry> &entries)
{
  WireWriter writer;
  writer.u16(0).str(directory).u16(static_cast<std::uint16_t>(entries.size()));
  for (const Entry &entry : entries)
    writer.i8(static_cast<std::int8_t>(entry.kind))
        .str(entry.name)
        .u32(entry.lastModified)
        .u32(entry.lastAccessed)
        .u32(entry.size);
  return writer;
}

// Directories and files go out as two groups, each led by its own count and without kind bytes.
// Entries maps (1), a.map (2), logs (1) become 2, maps, logs, 1, a.map. An empty list gives two
// counts of 0, and an entry of another kind is left out.
WireWriter singlePacket(const std::string &directory,
                        const std::vector<Entry> &entries)
{
  WireWriter writer;
  writer.u16(0).str(directory);
  for (int kind = 1; kind <= 2; kind++)
  {
    std::uint16_t count = 0;
    for (const Entry &entry : entries)
      if (entry.kind == kind)
        count++;
    writer.u16(count);
    for (const Entry &entry : entries)
      if (entry.kind == kind)
        writer.str(entry.name)
            .u32(entry.lastModified)
            .u32(entry.lastAccessed)
            .u32(entry.size);
  }
  return writer;
}

std::vector<std::string> names(const std::list<OvClientFileListerItem> &items)
{
  std::vector<std::string> ret;
  for (const OvClientFileListerItem &item : items)
    ret.push_back(item.getName());
  return ret;
}

class OvClientFileListerTest : public ::testing::Test
{
protected:
  void connect(const std::vector<std::string> &requests)
  {
    ASSERT_TRUE(net.connect(requests));
    // The lister is created after the connection is made because it picks its listing command from
    // the requests the server offered. The callback goes in before servicing starts, so no update
    // can be missed.
    lister.reset(new OvClientFileLister(&net.client));
    lister->addUpdateCallback(updates.functor(), 2);
    net.startServicing();
  }
  void TearDown() override { net.stop(); }

  // The directory text of the last listing request the server received.
  std::string lastRequested(std::uint16_t command)
  {
    std::vector<ScriptedPacket> requests = net.server.packetsWithCommand(command);
    return requests.empty() ? std::string("<none>") : firstString(requests.back());
  }

  // Answers every multi-packet request with listing packets built from the
  // directory asked for, then the empty end packet.
  void answerMulti(std::function<std::vector<WireWriter>(const std::string &)> make)
  {
    // make is copied into the handler, which runs after this call has returned. Installing a
    // handler again replaces the earlier one, so a test can change the answers between requests.
    net.server.onCommand(CMD_GET_DIR_LISTING_MULTIPLE,
                         [make](ScriptedServer &server, const ScriptedPacket &packet) {
                           for (const WireWriter &writer : make(firstString(packet)))
                             server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE, writer);
                           server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE);
                         });
  }

  ConnectedClient net;
  CodeRecorder updates;
  std::unique_ptr<OvClientFileLister> lister;
};

TEST_F(OvClientFileListerTest, MultiPacketListingIsCollectedAndAnnouncedOnce)
{
  LogCapture capture;
  connect({"getDirListing", "getDirListingMultiplePackets"});
  EXPECT_TRUE(capture.contains("OvClientFileLister: Using getDirListingMultiplePackets (new)"));
  EXPECT_TRUE(lister->isAvailable());

  answerMulti([](const std::string &dir) {
    // Two data packets form one listing, with directories and files mixed. The size 0x80000001 has
    // its top bit set and so reads as -2147483647 in a signed 32-bit value.
    return std::vector<WireWriter>{
        multiPacket(dir, {{1, "maps", 1000, 2000, 0},
                          {2, "a.map", 1100, 2100, 512},
                          {2, "b.map", 1200, 2200, 0x80000001u}}),
        multiPacket(dir, {{1, "logs", 1300, 2300, 0},
                          {7, "weird", 1, 1, 1},
                          {2, "c.txt", 1400, 2400, 7}})};
  });
  lister->listTopDirectory();
  ASSERT_TRUE(updates.waitForCount(1));

  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_EQ(lastRequested(CMD_GET_DIR_LISTING_MULTIPLE), "");
  EXPECT_EQ(net.server.countCommand(CMD_GET_DIR_LISTING), 0u);
  EXPECT_EQ(names(lister->getDirectories()), std::vector<std::string>({"maps", "logs"}));
  EXPECT_EQ(names(lister->getFiles()),
            std::vector<std::string>({"a.map", "b.map", "c.txt"}));
  EXPECT_TRUE(capture.contains(
      "OvClientFileLister: Got unknown file type (7) for file weird (ignoring it)"));

  std::list<OvClientFileListerItem> files = lister->getFiles();
  const OvClientFileListerItem &a = files.front();
  EXPECT_EQ(a.getLastModifiedTime(), 1100);
  EXPECT_EQ(a.getLastAccessedTime(), 2100);
  EXPECT_EQ(a.getSize(), 512);
  // Sizes travel unsigned but are signed 32-bit values.
  EXPECT_LT(std::next(files.begin())->getSize(), 0);

  // The next listing starts afresh with its first packet.
  answerMulti([](const std::string &dir) {
    return std::vector<WireWriter>{multiPacket(dir, {{2, "x.log", 5, 6, 7}})};
  });
  lister->listSubdirectory("logs");
  ASSERT_TRUE(updates.waitForCount(2));
  EXPECT_EQ(updates.codes(), std::vector<int>({0, 0}));
  EXPECT_EQ(lastRequested(CMD_GET_DIR_LISTING_MULTIPLE), "logs");
  EXPECT_EQ(lister->getCurrentDirectory(), "logs");
  EXPECT_TRUE(lister->getDirectories().empty());
  EXPECT_EQ(names(lister->getFiles()), std::vector<std::string>({"x.log"}));
}

// Four requests give three codes: 0 for the good listing, none for the lone end packet, -1 for the
// wrong directory and 2 for the server error. The last three are sent without waiting and all ask
// for "maps", because only a matching reply moves the lister away from the top directory.
TEST_F(OvClientFileListerTest, MultiPacketRepliesThatDoNotMatchLeaveTheListing)
{
  connect({"getDirListingMultiplePackets"});
  // The n-th request gets the n-th answer; every answer ends with the empty
  // end packet.
  auto step = std::make_shared<int>(0);
  net.server.onCommand(
      CMD_GET_DIR_LISTING_MULTIPLE,
      [step](ScriptedServer &server, const ScriptedPacket &packet) {
        std::string dir = firstString(packet);
        switch ((*step)++)
        {
        case 0: // a good listing
          server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE,
                            multiPacket(dir, {{1, "maps", 1, 2, 3}}));
          break;
        case 1: // nothing but the end packet
          break;
        case 2: // a listing of some other directory
          server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE,
                            multiPacket("elsewhere", {{2, "z", 1, 1, 1}}));
          break;
        case 3: // a server error
          // The error packet holds the code alone, with no directory text after it, so the code
          // has to be looked at before the rest is read.
          server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE, WireWriter().u16(2));
          break;
        default: // a good listing again
          server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE,
                            multiPacket(dir, {{2, "m.map", 1, 1, 1}}));
          break;
        }
        server.sendPacket(CMD_GET_DIR_LISTING_MULTIPLE);
      });

  lister->listTopDirectory();
  ASSERT_TRUE(updates.waitForCount(1));
  lister->listSubdirectory("maps");
  lister->listSubdirectory("maps");
  lister->listSubdirectory("maps");
  ASSERT_TRUE(updates.waitForCount(3));
  EXPECT_EQ(updates.codes(), std::vector<int>({0, -1, 2}));
  EXPECT_EQ(lister->getCurrentDirectory(), "");
  EXPECT_EQ(names(lister->getDirectories()), std::vector<std::string>({"maps"}));
  EXPECT_TRUE(lister->getFiles().empty());

  // A last good listing shows that the stray end packets announced nothing.
  lister->listSubdirectory("maps");
  ASSERT_TRUE(updates.waitForCount(4));
  EXPECT_EQ(updates.codes(), std::vector<int>({0, -1, 2, 0}));
  EXPECT_EQ(lister->getCurrentDirectory(), "maps");
  EXPECT_TRUE(lister->getDirectories().empty());
  EXPECT_EQ(names(lister->getFiles()), std::vector<std::string>({"m.map"}));
}

TEST_F(OvClientFileListerTest, SinglePacketListingMismatchAndError)
{
  LogCapture capture;
  connect({"getDirListing"});
  EXPECT_TRUE(capture.contains("OvClientFileLister: Using getDirListing (old)"));

  net.server.onCommand(CMD_GET_DIR_LISTING, [](ScriptedServer &server, const ScriptedPacket &packet) {
    server.sendPacket(CMD_GET_DIR_LISTING,
                      singlePacket(firstString(packet), {{1, "maps", 100, 200, 0},
                                                         {2, "a.map", 300, 400, 10},
                                                         {1, "logs", 500, 600, 0}}));
  });
  lister->listAbsoluteDirectory("robot/data");
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_EQ(lastRequested(CMD_GET_DIR_LISTING), "robot/data");
  EXPECT_EQ(lister->getCurrentDirectory(), "robot/data");
  EXPECT_EQ(names(lister->getDirectories()), std::vector<std::string>({"maps", "logs"}));
  EXPECT_EQ(names(lister->getFiles()), std::vector<std::string>({"a.map"}));

  capture.clear();
  lister->log(true);
  EXPECT_TRUE(capture.contains("In Directory 'robot/data'"));
  EXPECT_TRUE(capture.contains("2 directories:"));
  EXPECT_TRUE(capture.contains("1 Files:"));
  EXPECT_TRUE(capture.contains("\ta.map"));
  EXPECT_TRUE(capture.contains("\t\tbytes: 10"));
  EXPECT_EQ(capture.count("\t\tlastModified:"), 3u);

  // A reply for another directory, then a server error: neither changes the
  // listing.
  net.server.onCommand(CMD_GET_DIR_LISTING, [](ScriptedServer &server, const ScriptedPacket &) {
    server.sendPacket(CMD_GET_DIR_LISTING, singlePacket("older", {{2, "old.txt", 1, 1, 1}}));
  });
  capture.clear();
  lister->listSubdirectory("maps");
  ASSERT_TRUE(updates.waitForCount(2));
  EXPECT_TRUE(capture.contains(
      "OvClientFileLister: Got directory 'older' instead of robot/data/maps (probably fine)"));

  net.server.onCommand(CMD_GET_DIR_LISTING, [](ScriptedServer &server, const ScriptedPacket &) {
    server.sendPacket(CMD_GET_DIR_LISTING, WireWriter().u16(2));
  });
  lister->listSubdirectory("maps");
  ASSERT_TRUE(updates.waitForCount(3));
  EXPECT_TRUE(capture.contains("OvClientFileLister: Bad return for getDirListing of 2"));

  EXPECT_EQ(updates.codes(), std::vector<int>({0, -1, 2}));
  // The current directory names the place the lists belong to, while the pending one keeps the
  // path last asked for. Since the current one did not move, the second request was again built
  // from robot/data and not from robot/data/maps.
  EXPECT_EQ(lister->getCurrentDirectory(), "robot/data");
  EXPECT_EQ(lister->getPendingDirectory(), "robot/data/maps");
  EXPECT_EQ(names(lister->getDirectories()), std::vector<std::string>({"maps", "logs"}));
  EXPECT_EQ(names(lister->getFiles()), std::vector<std::string>({"a.map"}));
}

TEST_F(OvClientFileListerTest, SubdirectoryAndParentPaths)
{
  connect({"getDirListing"});
  // Every request is answered with an empty listing of the directory asked
  // for, so the lister moves there.
  net.server.onCommand(CMD_GET_DIR_LISTING, [](ScriptedServer &server, const ScriptedPacket &packet) {
    server.sendPacket(CMD_GET_DIR_LISTING, singlePacket(firstString(packet), {}));
  });

  struct Case
  {
    const char *start;
    bool parent; // else listSubdirectory("logs")
    const char *expected;
  };
  // A slash is added only when the start is not empty and does not already end in a separator, so
  // "maps\" keeps its backslash. Going up ignores a trailing separator and removes the last name,
  // so both "maps/site/" and "maps/site" give "maps". A path of one name gives the top directory,
  // and the parent of the top is the top itself.
  const Case cases[] = {
      {"", false, "logs"},
      {"maps", false, "maps/logs"},
      {"maps\\", false, "maps\\logs"},
      {"a/b/c", true, "a/b"},
      {"maps/site/", true, "maps"},
      {"maps/site", true, "maps"},
      {"a\\b", true, "a"},
      {"maps/", true, ""},
      {"a", true, ""},
      {"", true, ""},
  };
  size_t expectedUpdates = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.start) + (c.parent ? " parent" : " sub"));
    // Each case takes two updates, one to reach the start and one for the move, so the ten cases
    // wait for up to 20.
    lister->listAbsoluteDirectory(c.start);
    ASSERT_TRUE(updates.waitForCount(++expectedUpdates));
    ASSERT_EQ(lister->getCurrentDirectory(), c.start);

    if (c.parent)
      lister->listParentDirectory();
    else
      lister->listSubdirectory("logs");
    // The call itself sets the pending directory, so it can be checked before the reply; the
    // current directory follows only with the update.
    EXPECT_EQ(lister->getPendingDirectory(), c.expected);
    ASSERT_TRUE(updates.waitForCount(++expectedUpdates));
    EXPECT_EQ(lastRequested(CMD_GET_DIR_LISTING), c.expected);
    EXPECT_EQ(lister->getCurrentDirectory(), c.expected);
  }
  for (int code : updates.codes())
    EXPECT_EQ(code, 0);
}

TEST_F(OvClientFileListerTest, UpdateCallbackPositions)
{
  connect({"getDirListing"});
  net.server.onCommand(CMD_GET_DIR_LISTING, [](ScriptedServer &server, const ScriptedPacket &packet) {
    server.sendPacket(CMD_GET_DIR_LISTING, singlePacket(firstString(packet), {}));
  });

  std::mutex orderMutex;
  std::vector<std::string> order;
  CodeRecorder front, rejected;
  front.setOnRecord([&](int) {
    std::lock_guard<std::mutex> lock(orderMutex);
    order.push_back("front");
  });
  updates.setOnRecord([&](int) {
    std::lock_guard<std::mutex> lock(orderMutex);
    order.push_back("back");
  });
  {
    LogCapture capture;
    lister->addUpdateCallback(rejected.functor(), 0);
    EXPECT_TRUE(capture.contains("OvClientFileListt::addUpdateCallback: Invalid position."));
  }
  // Added after the fixture's recorder but at position 1, so it has to run first: the position
  // decides, not the order of the calls.
  lister->addUpdateCallback(front.functor(), 1);

  lister->listTopDirectory();
  ASSERT_TRUE(updates.waitForCount(1));
  {
    std::lock_guard<std::mutex> lock(orderMutex);
    EXPECT_EQ(order, std::vector<std::string>({"front", "back"}));
  }
  EXPECT_TRUE(rejected.codes().empty());

  lister->remUpdateCallback(front.functor());
  lister->listTopDirectory();
  ASSERT_TRUE(updates.waitForCount(2));
  // front ran before the recorder that was waited for, so if it were still registered it would
  // have a second code by now. A count of 1 therefore shows removal and not mere delay.
  EXPECT_EQ(front.codes().size(), 1u);
}
} // namespace
