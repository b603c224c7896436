// A networked toolkit against the project's own robot server (net/server):
// the login with a password, the data list the user's groups allow, and
// the robot's values flowing into the toolkit's subjects.

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvQRobotData.h"
#include "OvServerBase.h"
#include "OvServerClient.h"

#include "RobotToolkitTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The project's own server with two data handlers: "update" (group
/// "RobotInfo") answers with the known robot values, "getConfig" (group
/// "Config") with a text. Its users come from a user information file.
class OwnRobotServer
{
public:
  OwnRobotServer()
    : myServer(false, "OwnRobotServer", false, "", "", false, false, false, true, true),
      myUpdateCB(this, &OwnRobotServer::handleUpdate),
      myConfigCB(this, &OwnRobotServer::handleConfig)
  {
  }

  /// Loads the users, registers the data, opens a free port on loopback
  /// and starts the server's thread.
  bool start(const std::string &users)
  {
    if (!writeFileText(myDir.path() + "/users.txt", users) ||
        !myServer.loadUserInfo("users.txt", (myDir.path() + "/").c_str()))
      return false;
    myServer.addData("update", "the robot's live values", &myUpdateCB, "none",
                     "status, mode, battery, pose and velocities", "RobotInfo", nullptr);
    myServer.addData("getConfig", "the robot's configuration", &myConfigCB, "none",
                     "the configuration", "Config", nullptr);
    if (!myServer.open(0, "127.0.0.1"))
      return false;
    myServer.runAsync();
    return true;
  }

  int port() { return static_cast<int>(myServer.getTcpPort()); }
  int updatesSent() const { return myUpdates.load(); }
  int configsSent() const { return myConfigs.load(); }

private:
  void handleUpdate(OvServerClient *client, OvNetPacket *)
  {
    const std::vector<unsigned char> values =
        ScriptedRobotServer::knownUpdate().encode().data();
    OvNetPacket reply;
    reply.dataToBuf(values.data(), static_cast<int>(values.size()));
    client->sendPacketTcp(&reply);
    ++myUpdates;
  }

  void handleConfig(OvServerClient *client, OvNetPacket *)
  {
    OvNetPacket reply;
    reply.strToBuf("not for this user");
    client->sendPacketTcp(&reply);
    ++myConfigs;
  }

  TempDir myDir{"tolvane-ownserver"};
  OvServerBase myServer;
  OvFunctor2C<OwnRobotServer, OvServerClient *, OvNetPacket *> myUpdateCB;
  OvFunctor2C<OwnRobotServer, OvServerClient *, OvNetPacket *> myConfigCB;
  std::atomic<int> myUpdates{0};
  std::atomic<int> myConfigs{0};
};

class ClientToolkitOwnServer : public RobotToolkitTest
{
protected:
  void TearDown() override
  {
    // The toolkit says goodbye while its server still listens.
    releaseToolkit();
    RobotToolkitTest::TearDown();
  }

  OvQRobotServerInfo ownServerInfo()
  {
    return OvQRobotServerInfo(QStringLiteral("127.0.0.1"), own.port(), QStringLiteral("Own"));
  }

  OwnRobotServer own;
};

const char *const USERS = "UserInfoVersion1\nuser operator s3cret RobotInfo\n";

TEST_F(ClientToolkitOwnServer, IsReachedLoggedInAndListsWhatTheUserMaySee)
{
  ASSERT_TRUE(own.start(USERS));
  ASSERT_NE(makeToolkitFor(ownServerInfo(),
                           OvQUserInfo(QStringLiteral("operator"), QStringLiteral("s3cret"))),
            nullptr);
  EXPECT_TRUE(toolkit->hasPassword());
  toolkit->init();
  ASSERT_TRUE(waitInitialized());
  ASSERT_TRUE(toolkit->isConnected()) << errorMessages.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(toolkit->getExitErrorCode(), 0);
  EXPECT_TRUE(errorMessages.isEmpty());
  EXPECT_TRUE(statusMessages.contains(QStringLiteral("Connected to Own, waiting for data...")));

  // The data list holds what the user's groups allow.
  OvClientBase *client = toolkit->getClientBase();
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->hasData("update"));
  EXPECT_FALSE(client->hasData("getConfig"));
  EXPECT_TRUE(toolkit->dataExists(QStringLiteral("robotData")));
  EXPECT_FALSE(toolkit->dataExists(QStringLiteral("configData")));

  // The robot's values came from the server's handler.
  OvQRobotData *data = toolkit->getRobotData();
  ASSERT_NE(data, nullptr);
  const ScriptedRobotServer::RobotUpdate known = ScriptedRobotServer::knownUpdate();
  EXPECT_EQ(data->getStatus(), QString::fromStdString(known.status));
  EXPECT_EQ(data->getMode(), QString::fromStdString(known.mode));
  int x = 0;
  int y = 0;
  double th = 0;
  data->getPose(&x, &y, &th);
  EXPECT_EQ(x, known.x);
  EXPECT_EQ(y, known.y);
  EXPECT_DOUBLE_EQ(th, known.th);
  EXPECT_DOUBLE_EQ(data->getVoltage(), known.batteryTenths / 10.0);
  EXPECT_GE(own.updatesSent(), 1);
  EXPECT_EQ(own.configsSent(), 0);
}

TEST_F(ClientToolkitOwnServer, AWrongPasswordIsRefused)
{
  ASSERT_TRUE(own.start(USERS));
  ASSERT_NE(makeToolkitFor(ownServerInfo(),
                           OvQUserInfo(QStringLiteral("operator"), QStringLiteral("guess"))),
            nullptr);
  toolkit->init();
  // A refused login ends the attempts: the toolkit counts as initialized,
  // so that a start-up waiting for it goes on.
  ASSERT_TRUE(waitInitialized());
  EXPECT_FALSE(toolkit->isConnected());
  EXPECT_EQ(toolkit->getExitErrorCode(), 1);
  // The refusal's text reaches the GUI thread in an event of its own, which
  // may come after the initialized flag is set.
  EXPECT_TRUE(waitGui([this] { return !errorMessages.isEmpty(); }));
  EXPECT_TRUE(connectionChanges.empty());
  EXPECT_EQ(own.updatesSent(), 0);
}

} // namespace
