/*
 * Exercises a server object directly, without a client ever connecting: its registry of numbered
 * data, the listings made from it, opening and closing, and the login information it holds. Each
 * test builds its own servers, so numbers and flags registered in one do not reach another.
 * Results are read back through lookups by name or number and through LogCapture, which has to be
 * in place before the call whose message is checked. The registry tests build on one rule: the
 * built-ins take the first automatic numbers, and a lookup answering 0 means the name is not
 * registered. The last test ends its process on purpose, so its body runs in a child.
 */
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "LogCapture.h"
#include "Orvo.h"
#include "OvConfig.h"
#include "OvConfigSection.h"
#include "OvPriority.h"
#include "OvServerBase.h"
#include "OvServerUserInfo.h"
#include "ServerTestSupport.h"

using servertest::TempDir;
using servertest::makeServer;

namespace
{
// The order matters: entry i belongs to column i of the expected table in the test below, so a
// name added or moved here needs the same change in every row and in the loop bound of 6.
const char *BUILT_IN_NAMES[] = {"identGetConnectionID", "identSetConnectionID",
                                "identSetSelfIdentifier", "identSetHereGoal",
                                "requestOnceReturnIsAlwaysTcp",
                                "idleProcessingPending"};

// A callback that does nothing. It only has to exist, so that a server without idle work has
// something to turn down.
class NamedFn : public OvFunctor
{
public:
  void invoke() override {}
};
} // namespace

TEST(OvServerBaseTest, BuiltInDataDependOnTheKindOfServer)
{
  struct Case
  {
    bool master;
    bool slave;
    bool allowIdle;
    // One column per entry of BUILT_IN_NAMES. Read down the rows, the first name comes only with a
    // master, the second only with a slave, and the last only where idle work is allowed and the
    // server is no slave.
    bool expected[6];
    // Where automatic numbering starts, before the built-ins have used any of it.
    unsigned int firstFree;
  };
  const Case cases[] = {
      {false, false, true, {false, false, true, true, true, true}, 256},
      {true, false, true, {true, false, true, true, true, true}, 256},
      {false, false, false, {false, false, true, true, true, false}, 256},
      // A slave has no slow/idle work and numbers from 40000.
      {false, true, true, {false, true, true, true, true, false}, 40000},
  };
  for (const Case &c : cases)
  {
    std::unique_ptr<OvServerBase> server = makeServer(true, c.allowIdle, c.master, c.slave);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(c.expected[i], server->findCommandFromName(BUILT_IN_NAMES[i]) != 0)
          << BUILT_IN_NAMES[i] << " master " << c.master << " slave " << c.slave;
    ASSERT_TRUE(server->addData("mine", "d", nullptr, "a", "r"));
    // The built-ins took the first numbers in table order.
    unsigned int builtIns = 0;
    // Each built-in present uses up one number, so the first user entry lands right after them:
    // 256 + 4 = 260 for the plain server, 261 for a master, 259 without idle work and 40004 for a
    // slave.
    for (bool e : c.expected)
      builtIns += e ? 1 : 0;
    EXPECT_EQ(c.firstFree + builtIns, server->findCommandFromName("mine"));
    // Being a slave overrides the constructor argument: the last row asks for idle packets and
    // must still get false.
    EXPECT_EQ(c.allowIdle && !c.slave, server->getAllowIdlePackets());
  }
}

TEST(OvServerBaseTest, RegistryRefusesDuplicatesAndUsedNumbers)
{
  std::unique_ptr<OvServerBase> server = makeServer();
  LogCapture cap(OvLog::Verbose);
  ASSERT_TRUE(server->addData("alpha", "first", nullptr, "a", "r", "G", "RETURN_SINGLE"));
  unsigned int alpha = server->findCommandFromName("alpha");
  EXPECT_TRUE(cap.contains("OvServerBase::addData: name \"alpha\" mapped to number"));

  // Refusing the second "alpha" must leave the first record whole. That is why the number is
  // compared again below and the flag looked up again, a flag the second call did not pass.
  EXPECT_FALSE(server->addData("alpha", "again", nullptr, "a", "r"));
  EXPECT_TRUE(cap.contains(
      "OvServerBase::addData: already have data for name \"alpha\", could not add it."));
  EXPECT_EQ(alpha, server->findCommandFromName("alpha"));
  EXPECT_TRUE(server->dataHasFlag("alpha", "RETURN_SINGLE"));

  ASSERT_TRUE(server->addData("explicit", "d", nullptr, "a", "r", nullptr,
                              nullptr, 1000, nullptr, nullptr));
  EXPECT_EQ(1000u, server->findCommandFromName("explicit"));
  // The name is new here, so only the number 1000 can cause the refusal. Names and numbers must
  // both be unique.
  EXPECT_FALSE(server->addData("clash", "d", nullptr, "a", "r", nullptr,
                               nullptr, 1000, nullptr, nullptr));
  EXPECT_TRUE(cap.contains("OvServerBase::addData: Advanced command number "
                           "given for clash is already used, it wasn't added"));
  // An explicit number leaves the automatic numbering where it was.
  ASSERT_TRUE(server->addData("next", "d", nullptr, "a", "r"));
  // The next automatic number follows alpha, not 1000, so pinning a high number does not use up
  // the range below it.
  EXPECT_EQ(alpha + 1, server->findCommandFromName("next"));

  // Names compare exactly.
  EXPECT_EQ(0u, server->findCommandFromName("ALPHA"));
  // Asking about something unregistered is answered with false rather than treated as fatal, both
  // by name and by number.
  EXPECT_FALSE(server->dataHasFlag("nothing", "RETURN_SINGLE"));
  EXPECT_TRUE(cap.contains("OvServerBase::dataHasFlag: nothing is not data that is on the server"));
  EXPECT_FALSE(server->dataHasFlagByCommand(65000, "RETURN_SINGLE"));
  EXPECT_TRUE(server->dataHasFlagByCommand(alpha, "RETURN_SINGLE"));
}

TEST(OvServerBaseTest, AutomaticNumbersPassOverExplicitOnes)
{
  std::unique_ptr<OvServerBase> server = makeServer();
  ASSERT_TRUE(server->addData("first", "d", nullptr, "a", "r"));
  unsigned int first = server->findCommandFromName("first");
  // Two explicit numbers right where the automatic numbering goes next.
  ASSERT_TRUE(server->addData("pinnedA", "d", nullptr, "a", "r", nullptr, "A",
                              first + 1, nullptr, nullptr));
  ASSERT_TRUE(server->addData("pinnedB", "d", nullptr, "a", "r", nullptr, "B",
                              first + 2, nullptr, nullptr));

  LogCapture cap(OvLog::Verbose);
  // With first at 260, the pins hold 261 and 262, so "second" must skip both and get 263. "third"
  // then gets 264, which shows that numbering goes on from the number actually given out.
  ASSERT_TRUE(server->addData("second", "d", nullptr, "a", "r"));
  EXPECT_EQ(first + 3, server->findCommandFromName("second"));
  EXPECT_TRUE(cap.contains("OvServerBase::addData: name \"second\" mapped to number " +
                           std::to_string(first + 3)));
  ASSERT_TRUE(server->addData("third", "d", nullptr, "a", "r"));
  EXPECT_EQ(first + 4, server->findCommandFromName("third"));

  // The explicit registrations keep their numbers and their records.
  EXPECT_EQ(first + 1, server->findCommandFromName("pinnedA"));
  EXPECT_EQ(first + 2, server->findCommandFromName("pinnedB"));
  // Looking up by number catches what the name lookups could miss: had an automatic entry replaced
  // the record stored under this number, flag "A" would be gone.
  EXPECT_TRUE(server->dataHasFlagByCommand(first + 1, "A"));
  EXPECT_TRUE(server->dataHasFlagByCommand(first + 2, "B"));
}

TEST(OvServerBaseTest, AdditionalFlagsGoToLaterDataOnly)
{
  std::unique_ptr<OvServerBase> server = makeServer();
  ASSERT_TRUE(server->addData("before", "d", nullptr, "a", "r", nullptr, "A"));
  // One string carries two flags separated by a bar. Each is looked up on its own below, next to
  // the entry's own flag "A", so the additional flags join the entry's flags instead of replacing
  // them.
  server->setAdditionalDataFlags("EXTRA|MORE");
  ASSERT_TRUE(server->addData("after", "d", nullptr, "a", "r", nullptr, "A"));
  EXPECT_FALSE(server->dataHasFlag("before", "EXTRA"));
  EXPECT_TRUE(server->dataHasFlag("after", "EXTRA"));
  EXPECT_TRUE(server->dataHasFlag("after", "MORE"));
  EXPECT_TRUE(server->dataHasFlag("after", "A"));
  // Null ends the additions, so "last" is registered without them.
  server->setAdditionalDataFlags(nullptr);
  ASSERT_TRUE(server->addData("last", "d", nullptr, "a", "r"));
  EXPECT_FALSE(server->dataHasFlag("last", "EXTRA"));
}

TEST(OvServerBaseTest, CommandGroupListing)
{
  std::unique_ptr<OvServerBase> server = makeServer();
  {
    LogCapture cap(OvLog::Terse);
    server->logCommandGroups();
    // The whole output is compared, so an extra line or a changed order fails too. The two
    // connection ID entries are absent because this server is neither master nor slave.
    EXPECT_EQ((std::vector<std::string>{
                  "CommandGroup RobotInfo has no description",
                  "CommandGroup RobotInfo is identSetSelfIdentifier "
                  "identSetHereGoal requestOnceReturnIsAlwaysTcp "
                  "idleProcessingPending",
                  "Groups RobotInfo"}),
              cap.lines());
  }

  // No group is given, so this entry is listed under "None", which gets no line about a
  // description.
  server->addData("open", "d", nullptr, "a", "r");
  server->addData("drive", "d", nullptr, "a", "r", "Motion");
  server->setGroupDescription("Motion", "Moving the robot");
  // A description may name a group that has no data. Such a group shows up in logGroupDescriptions
  // but not in the command listing, which is built from registered entries.
  server->setGroupDescription("Alpha", "Unused group");
  TempDir dir;
  std::string file = dir.path() + "/groups.txt";
  server->logCommandGroupsToFile(file.c_str());
  char buf[4096] = {0};
  FILE *in = fopen(file.c_str(), "r");
  // Must stop the test here, because fread and fclose below need a valid stream.
  ASSERT_NE(nullptr, in);
  size_t got = fread(buf, 1, sizeof(buf) - 1, in);
  fclose(in);
  EXPECT_EQ(std::string("CommandGroup None is open\n"
                        "CommandGroup Motion has description Moving the robot\n"
                        "CommandGroup Motion is drive\n"
                        "CommandGroup RobotInfo has no description\n"
                        "CommandGroup RobotInfo is identSetSelfIdentifier "
                        "identSetHereGoal requestOnceReturnIsAlwaysTcp "
                        "idleProcessingPending\n"
                        "Groups None Motion RobotInfo\n"),
            std::string(buf, got));

  LogCapture cap(OvLog::Terse);
  server->logGroupDescriptions();
  // This list comes from the descriptions alone: Alpha appears without any commands, while
  // RobotInfo, which has commands but no description, does not. Names are padded so that the
  // descriptions line up.
  EXPECT_EQ((std::vector<std::string>{
                "Alpha                         Unused group",
                "Motion                        Moving the robot"}),
            cap.lines());
}

TEST(OvServerBaseTest, QuietAnswersWithoutConnections)
{
  std::unique_ptr<OvServerBase> server = makeServer(true, false);
  LogCapture cap(OvLog::Verbose);
  // 256 belongs to a built-in here, since automatic numbering starts there, but no client has
  // requested it, and -2 is the answer for that.
  EXPECT_EQ(-2, server->getFrequency(256));
  EXPECT_EQ(0, server->getNumClients());

  server->closeConnectionID(0);
  EXPECT_TRUE(cap.contains("TestServerBase: : Cannot close connection to id 0"));

  NamedFn callback;
  // The second argument to makeServer turned idle work off, so the callback is refused and the two
  // checks after it find nothing queued.
  EXPECT_FALSE(server->addIdleSingleShotCallback(&callback));
  EXPECT_FALSE(server->hasIdleCallbacks());
  EXPECT_FALSE(server->idleProcessingPending());

  // Broadcasting: an unknown name fails, a known one fails while closed.
  EXPECT_FALSE(server->broadcastPacketTcp(nullptr, "nobody"));
  EXPECT_TRUE(cap.contains("OvServerBase::broadcastPacket: no command by name of \"nobody\""));
  // The name is looked up before the open check, so a registered name is needed to reach the
  // second failure.
  EXPECT_FALSE(server->broadcastPacketUdp(nullptr, "identSetHereGoal"));
  EXPECT_TRUE(cap.contains("OvServerBase::broadcastPacket: server not open to send packet."));
}

TEST(OvServerBaseTest, OpenReportsPortsAndCloseEmptiesTheRegistry)
{
  std::unique_ptr<OvServerBase> server = makeServer();
  ASSERT_TRUE(server->addData("mine", "d", nullptr, "a", "r"));
  LogCapture cap(OvLog::Normal);
  // Port 0 lets the system pick a free port, so the test cannot collide with another program. The
  // real number has to be read back with getTcpPort.
  ASSERT_TRUE(server->open(0, "127.0.0.1"));
  EXPECT_NE(0u, server->getTcpPort());
  // TCP and UDP have separate port spaces, so the two numbers may be equal.
  EXPECT_GE(server->getUdpPort(), server->getTcpPort());
  EXPECT_STREQ("127.0.0.1", server->getOpenOnIP());
  EXPECT_TRUE(cap.contains("TestServerBase: Started on tcp port " +
                           std::to_string(server->getTcpPort()) + " and udp port " +
                           std::to_string(server->getUdpPort()) + " on ip 127.0.0.1."));
  // Having no clients is not a failure: once the server is open, a broadcast to nobody still
  // returns true.
  EXPECT_TRUE(server->broadcastPacketTcp(nullptr, "mine"));

  server->close();
  EXPECT_TRUE(cap.contains("Server shutting down."));
  // Closing drops user data and built-ins alike, so a caller that opens the same server again
  // cannot count on its earlier addData calls.
  EXPECT_EQ(0u, server->findCommandFromName("mine"));
  EXPECT_EQ(0u, server->findCommandFromName("identSetHereGoal"));

  // The same object can be opened again after close. The true here leaves UDP out, so the UDP port
  // reads 0, and with a null address the start message ends right after the TCP port.
  ASSERT_TRUE(server->open(0, nullptr, true));
  EXPECT_EQ(0u, server->getUdpPort());
  EXPECT_EQ(nullptr, server->getOpenOnIP());
  EXPECT_TRUE(cap.contains("TestServerBase: Started on tcp port " +
                           std::to_string(server->getTcpPort()) + "."));
}

TEST(OvServerBaseTest, OpenFailsOnAPortInUse)
{
  std::unique_ptr<OvServerBase> first = makeServer(false, false);
  ASSERT_TRUE(first->open(0, "127.0.0.1", true));
  std::unique_ptr<OvServerBase> second = makeServer(false, false);
  // The first server is still alive and holds the port. Both are opened without UDP, so the clash
  // is over the TCP port alone.
  EXPECT_FALSE(second->open(first->getTcpPort(), "127.0.0.1", true));
  EXPECT_FALSE(second->isOpen());
}

TEST(OvServerBaseTest, ServerKeyChangesAreLoggedWithoutTheKey)
{
  std::unique_ptr<OvServerBase> server = makeServer(false, false);
  LogCapture cap(OvLog::Verbose);
  server->setServerKey("TopSecretKey");
  server->setServerKey("");
  server->setServerKey(nullptr);
  // Three calls give one message of each kind, so one of the two clearing calls logs neither text.
  EXPECT_EQ(1u, cap.count("Setting new server key"));
  EXPECT_EQ(1u, cap.count("Clearing server key"));
  // Checked at Verbose level, so that the key does not slip out in the more detailed messages
  // either.
  EXPECT_FALSE(cap.contains("TopSecretKey"));
}

TEST(OvServerBaseTest, LoadingUserInformation)
{
  TempDir dir;
  dir.write("good.txt", "UserInfoVersion1\nuser alice pw\n");
  dir.write("other.txt", "UserInfoVersion1\nuser bob pw\n");
  dir.write("bad.txt", "no header here\n");
  dir.write("unused.txt", "UserInfoVersion1\ndoNotUse\nuser carol pw\n");
  // path() comes without a trailing slash, and the loader is given directory and file name
  // separately, so the separator is added here.
  std::string base = dir.path() + "/";
  std::unique_ptr<OvServerBase> server = makeServer(false, false);

  {
    LogCapture cap(OvLog::Terse);
    server->logUserInfo();
    EXPECT_TRUE(cap.contains("TestServerBase: No user name or password needed to connect"));
  }

  // A failed load with nothing before leaves a check that refuses everyone.
  {
    LogCapture cap(OvLog::Verbose);
    EXPECT_FALSE(server->loadUserInfo("bad.txt", base.c_str()));
    EXPECT_TRUE(cap.contains("TestServerBase: loadUserInfo: Could not load user info for bad.txt"));
  }
  std::shared_ptr<const OvServerUserInfo> refusing = server->getUserInfo();
  // Null would mean that no login is needed. A failed first load must therefore leave an object
  // that knows no users, or a mistyped file name would open the server to everyone.
  ASSERT_NE(nullptr, refusing);
  EXPECT_TRUE(refusing->getUsersGroups("alice").empty());

  ASSERT_TRUE(server->loadUserInfo("good.txt", base.c_str()));
  std::shared_ptr<const OvServerUserInfo> good = server->getUserInfo();
  ASSERT_NE(nullptr, good);
  // A load puts a new object in place instead of changing the old one, which is what lets earlier
  // holders keep using theirs.
  EXPECT_NE(refusing, good);

  // A failed load keeps what was there.
  EXPECT_FALSE(server->loadUserInfo("missing.txt", base.c_str()));
  EXPECT_EQ(good, server->getUserInfo());

  // A holder of the old information keeps it alive across a new load.
  std::weak_ptr<const OvServerUserInfo> watch = good;
  ASSERT_TRUE(server->loadUserInfo("other.txt", base.c_str()));
  EXPECT_NE(good, server->getUserInfo());
  EXPECT_FALSE(watch.expired());
  std::vector<unsigned char> digest = servertest::loginDigest("", "s", "pw");
  // The old information still accepts alice although the server now knows only bob. The digest has
  // to be made with the same "s" that is passed here, or it would not match.
  EXPECT_TRUE(good->matchUserPassword("alice", digest.data(), "s", "", false));
  good.reset();
  // The local pointer was the last owner, so expiry here proves that the server kept no reference
  // to the replaced information.
  EXPECT_TRUE(watch.expired());

  // A file that asks not to be used opens the server.
  {
    LogCapture cap(OvLog::Normal);
    EXPECT_TRUE(server->loadUserInfo("unused.txt", base.c_str()));
    EXPECT_TRUE(cap.contains("TestServerBase: Loaded user information but not using it"));
  }
  EXPECT_EQ(nullptr, server->getUserInfo());

  // Information without any users is not the same as null: the first still demands a login, the
  // second asks for none.
  server->setUserInfo(std::make_shared<OvServerUserInfo>());
  EXPECT_NE(nullptr, server->getUserInfo());
  server->setUserInfo(nullptr);
  EXPECT_EQ(nullptr, server->getUserInfo());
}

namespace
{
class ExitCheckFn : public OvFunctor
{
public:
  // The server is not owned and must still exist when the exit callbacks run.
  explicit ExitCheckFn(OvServerBase *server) : myServer(server) {}
  // Runs after the servers' exit callbacks: the live one must be closed.
  void invoke() override { _exit(myServer->isOpen() ? 1 : 0); }

private:
  OvServerBase *myServer;
};
} // namespace

TEST(OvServerBaseDeathTest, LibraryHooksCloseLiveServersAndForgetDeadOnes)
{
  // In this style the child starts the test program afresh instead of going on from a bare fork,
  // which matters when threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells which step failed: 2 to 4 are the configuration entry of the first server,
  // 5 is a failed open, 1 means the live server was still open when the check ran, and 6 would
  // mean the check never ended the process. Only 0 passes. The inner braces destroy the first
  // server before the configuration callbacks are called, so a callback left behind would run on a
  // dead object.
  EXPECT_EXIT(
      {
        {
          OvServerBase gone(true, "Gone", true, "GoneBackupTimeout",
                            "minutes", false, false, false, true, true);
          OvConfigSection *section =
              Orvo::getConfig()->findSection("Connection timeouts");
          if (section == nullptr || section->findParam("GoneBackupTimeout") == nullptr)
            _exit(2);
          if (section->findParam("GoneBackupTimeout")->getConfigPriority() !=
              OvPriority::LEVEL_ADVANCED)
            _exit(3);
          if (section->findParam("GoneBackupTimeout")->getDouble() != 10)
            _exit(4);
        }
        // The destroyed server's configuration callback and exit callback
        // must do nothing now.
        Orvo::getConfig()->callProcessFileCallBacks(true);

        OvServerBase live(true, "Live", false, "", "", false, false, false,
                          false, false);
        if (!live.open(0, "127.0.0.1", true))
          _exit(5);
        ExitCheckFn check(&live);
        Orvo::addExitCallback(&check, 10);
        Orvo::exit(6);
      },
      ::testing::ExitedWithCode(0), "");
}
