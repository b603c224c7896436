// A client connecting when the process has no file descriptor left: the
// connect fails with the reason kept and logged under the robot's prefix,
// and succeeds again once descriptors are free. The limits are the
// process's own, so each test runs in a child process of its own.

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcessCheck.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvFileLimit.h"
#include "ScriptedServer.h"

namespace
{
/// Takes every descriptor the process has left (the soft limit lowered
/// near what is open, so that there are few) until released.
class DescriptorHog
{
public:
  DescriptorHog()
  {
    const int open = OvFileLimit::countOpen();
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(open + 16);
    setrlimit(RLIMIT_NOFILE, &limit);
    for (;;)
    {
      int fd = open_null();
      if (fd < 0)
        break;
      myDescriptors.push_back(fd);
    }
  }
  ~DescriptorHog() { release(); }
  void release()
  {
    for (int fd : myDescriptors)
      close(fd);
    myDescriptors.clear();
  }
  bool isHolding() const { return !myDescriptors.empty(); }

private:
  static int open_null() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }
  std::vector<int> myDescriptors;
};
} // namespace

TEST(ClientBaseDescriptors, ConnectWithoutADescriptorFailsNamingTheRobotAndRecovers)
{
  expectInChild([] {
    std::string failures;
    ScriptedServer server;
    CHILD_CHECK(failures, server.start());
    OvClientBase client;
    client.setLogName("Alpha", false, 7);
    LogCapture log(OvLog::Verbose);
    {
      DescriptorHog hog;
      CHILD_CHECK(failures, hog.isHolding());
      // Quiet, as a retrying connect is: the reason is logged all the same.
      CHILD_CHECK(failures, !client.blockingConnect("127.0.0.1", server.port(), false, "", ""));
      CHILD_CHECK(failures, client.getState() == OvClientBase::STATE_FAILED_CONNECTION);
      CHILD_CHECK(failures, client.getConnectSystemError() == EMFILE);
      CHILD_CHECK(failures,
                  log.contains("Alpha[7]: connect: No file descriptor left for the TCP socket"));
      CHILD_CHECK(failures, log.contains("open file limit"));
      CHILD_CHECK(failures, server.connections() == 0);
    }
    CHILD_CHECK(failures, client.blockingConnect("127.0.0.1", server.port(), false, "", ""));
    CHILD_CHECK(failures, client.getState() == OvClientBase::STATE_CONNECTED);
    CHILD_CHECK(failures, client.getConnectSystemError() == 0);
    client.disconnect();
    return failures;
  });
}

TEST(ClientBaseDescriptors, AConnectedClientHoldsTheDescriptorsItIsCountedFor)
{
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  const int before = OvFileLimit::countOpen();
  {
    OvClientBase client;
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "", ""));
    ASSERT_TRUE(server.waitUntil([&] { return server.clientConnected(); }));
    // The server's end of the connection is in this process too.
    EXPECT_EQ(OvFileLimit::countOpen() - before, OvClientBase::descriptorsPerConnection() + 1);
    client.disconnect();
  }
}
