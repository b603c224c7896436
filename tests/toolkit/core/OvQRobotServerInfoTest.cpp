#include "OvQHasRobotServerInfo.h"
#include "OvQRobotServerInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
struct ServerTextCase
{
  const char *text;
  const char *host;
  int port;
  const char *hostText;
  /// Whether the port text is refused: no TCP port, or not all digits.
  bool isRefused = false;
};

std::ostream &operator<<(std::ostream &out, const ServerTextCase &c)
{
  return out << "\"" << c.text << "\"";
}

class OvQRobotServerInfoText : public ::testing::TestWithParam<ServerTextCase>
{
};

TEST_P(OvQRobotServerInfoText, ParsesHostAndPort)
{
  const ServerTextCase &c = GetParam();
  const QString text = QString::fromLatin1(c.text);

  const QString host = OvQRobotServerInfo::parseHost(text);
  EXPECT_EQ(host, QString::fromLatin1(c.host));
  EXPECT_FALSE(host.isNull());
  EXPECT_EQ(OvQRobotServerInfo::parsePort(text), c.port);
  EXPECT_EQ(OvQRobotServerInfo::isPortOutOfRange(text), c.isRefused);

  const OvQRobotServerInfo info(text);
  EXPECT_STREQ(info.serverHostName(), c.host);
  EXPECT_EQ(info.serverPort(), c.port);
  EXPECT_STREQ(info.hostText(), c.hostText);
  // Without a display name the server text is the host text.
  EXPECT_STREQ(info.serverText(), c.hostText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OvQRobotServerInfoText,
    ::testing::Values(ServerTextCase{"robot1", "robot1", 7272, "robot1"},
                      ServerTextCase{"robot1:7300", "robot1", 7300, "robot1:7300"},
                      ServerTextCase{"robot1:7272", "robot1", 7272, "robot1"},
                      // A host without a port, or with a colon and nothing
                      // after it, takes the default port.
                      ServerTextCase{"robot1:", "robot1", 7272, "robot1"},
                      ServerTextCase{":7300", "", 7300, ":7300"},
                      ServerTextCase{"", "", 7272, ""},
                      ServerTextCase{"10.0.0.5:8000", "10.0.0.5", 8000, "10.0.0.5:8000"},
                      // The ends of the TCP ports.
                      ServerTextCase{"robot1:1", "robot1", 1, "robot1:1"},
                      ServerTextCase{"robot1:65535", "robot1", 65535, "robot1:65535"},
                      // A number that is no TCP port gives no port at all:
                      // kept to 16 bits it would name another server
                      // (99999 is 34463, 4294967297 is 1).
                      ServerTextCase{"robot1:0", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:65536", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:99999", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:-1", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:4294967297", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:99999999999999999999999", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:-99999999999999999999999", "robot1", 0, "robot1:0", true},
                      // A port text that is not all digits is a slip, refused
                      // like a number that is no TCP port: it must not reach
                      // whichever robot listens on the default port.
                      ServerTextCase{"robot1:abc", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:99999x", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:7300x", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1:+7300", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"robot1: 7300", "robot1", 0, "robot1:0", true},
                      ServerTextCase{"a:1:2", "a", 0, "a:0", true},
                      ServerTextCase{":abc", "", 0, ":0", true},
                      ServerTextCase{":99999x", "", 0, ":0", true},
                      // Two servers whose comma was lost.
                      ServerTextCase{"127.0.0.1:44407127.0.0.1:109943", "127.0.0.1", 0, "127.0.0.1:0", true},
                      // A colon alone names neither host nor port.
                      ServerTextCase{":", "", 0, ":0", true}));

TEST(OvQRobotServerInfo, NullTextGivesAnEmptyHost)
{
  EXPECT_FALSE(OvQRobotServerInfo::parseHost(QString()).isNull());
  EXPECT_EQ(OvQRobotServerInfo::parsePort(QString()), 7272);
}

struct ServerListCase
{
  const char *text;
  QStringList servers;
};

class OvQRobotServerInfoList : public ::testing::TestWithParam<ServerListCase>
{
};

TEST_P(OvQRobotServerInfoList, SplitsAtCommasAndStripsBlanks)
{
  const ServerListCase &c = GetParam();
  const QStringList servers = OvQRobotServerInfo::parseServerList(QString::fromLatin1(c.text));
  EXPECT_EQ(servers, c.servers) << c.text;
  for (const QString &server : servers)
    EXPECT_FALSE(server.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OvQRobotServerInfoList,
    ::testing::Values(ServerListCase{" a, b,,c ", {"a", "b", "c"}},
                      // White space alone stays as an empty entry.
                      ServerListCase{"a, ,b", {"a", "", "b"}},
                      ServerListCase{"robot1:7300,robot2", {"robot1:7300", "robot2"}},
                      ServerListCase{"", {}}, ServerListCase{",,", {}}));

// A list is refused for the first of its servers whose port is no TCP port,
// named as it stands in the list; the message names that text.
TEST(OvQRobotServerInfo, AListNamesItsFirstServerWhosePortIsNoTcpPort)
{
  const struct
  {
    const char *list;
    const char *refused; // null: none
  } cases[] = {
      {"robot1, robot2:7300, robot3:", nullptr},
      {"robot1,  robot2:99999 , robot3:0", "robot2:99999"},
      {"robot1, robot2:7300, robot3:abc", "robot3:abc"},
      {"robot1:7300x, robot2:0", "robot1:7300x"},
      {"robot1:0", "robot1:0"},
      {"", nullptr},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.list);
    const QString refused = OvQRobotServerInfo::findPortOutOfRange(QString::fromLatin1(c.list));
    if (c.refused == nullptr)
    {
      EXPECT_TRUE(refused.isNull()) << refused.toStdString();
      continue;
    }
    EXPECT_EQ(refused.toStdString(), c.refused);
    const QString message = OvQRobotServerInfo::portOutOfRangeMessage(refused);
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.refused))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("1 to 65535"))) << message.toStdString();
  }
}

TEST(OvQRobotServerInfo, DefaultsAndTheNullServerInfo)
{
  const OvQRobotServerInfo info;
  EXPECT_STREQ(info.serverHostName(), "");
  EXPECT_EQ(info.serverPort(), 7272);
  EXPECT_STREQ(info.hostText(), "");

  const OvQRobotServerInfo &none = OvQRobotServerInfo::NULL_SERVER_INFO;
  EXPECT_STREQ(none.serverHostName(), "");
  EXPECT_EQ(none.serverPort(), 0);
  EXPECT_STREQ(none.hostText(), ":0");
  EXPECT_STREQ(none.serverText(), ":0");
}

TEST(OvQRobotServerInfo, HostTextFollowsHostAndPortChanges)
{
  OvQRobotServerInfo info("robot1:7300");
  EXPECT_STREQ(info.hostText(), "robot1:7300");

  info.setServerPort(7272);
  EXPECT_STREQ(info.hostText(), "robot1");
  info.setServerPort(7301);
  EXPECT_STREQ(info.hostText(), "robot1:7301");
  info.setServerHostName("robot2");
  EXPECT_STREQ(info.hostText(), "robot2:7301");
  info.set("robot3", 7302, "Third");
  EXPECT_STREQ(info.hostText(), "robot3:7302");
  EXPECT_STREQ(info.serverText(), "Third");
  info.set(QString(), 7303, QString());
  EXPECT_STREQ(info.hostText(), ":7303");
  EXPECT_STREQ(info.serverText(), ":7303");
}

TEST(OvQRobotServerInfo, DisplayNameTakesOverTheServerTextOnly)
{
  OvQRobotServerInfo info("robot1", 7400, QString());
  EXPECT_STREQ(info.serverText(), "robot1:7400");

  info.setName("Kitchen");
  EXPECT_STREQ(info.serverText(), "Kitchen");
  EXPECT_STREQ(info.hostText(), "robot1:7400");

  info.setName(QString());
  EXPECT_STREQ(info.serverText(), "robot1:7400");
}

TEST(OvQRobotServerInfo, CopiesAreIndependent)
{
  OvQRobotServerInfo original("robot1", 7400, "One");
  ASSERT_STREQ(original.hostText(), "robot1:7400");

  OvQRobotServerInfo copy(original);
  OvQRobotServerInfo assigned;
  assigned = original;
  original.set("robot9", 7900, "Nine");
  EXPECT_STREQ(original.hostText(), "robot9:7900");

  for (const OvQRobotServerInfo *info : {&copy, &assigned}) {
    EXPECT_STREQ(info->serverHostName(), "robot1");
    EXPECT_EQ(info->serverPort(), 7400);
    EXPECT_STREQ(info->hostText(), "robot1:7400");
    EXPECT_STREQ(info->serverText(), "One");
  }

  OvQRobotServerInfo &self = assigned;
  assigned = self;
  EXPECT_STREQ(assigned.hostText(), "robot1:7400");
}

// A list in the manner of the login box: servers from a comma-separated
// field, the null server info past the end.
class ServerField : public OvQHasRobotServerInfo
{
public:
  explicit ServerField(const QString &text)
  {
    for (const QString &server : OvQRobotServerInfo::parseServerList(text))
      myServers.emplace_back(server);
  }
  int getRobotServerInfoCount() override { return static_cast<int>(myServers.size()); }
  OvQRobotServerInfo getRobotServerInfo(int index) override
  {
    if ((index < 0) || (index >= getRobotServerInfoCount()))
      return OvQRobotServerInfo::NULL_SERVER_INFO;
    return myServers[static_cast<size_t>(index)];
  }

private:
  std::vector<OvQRobotServerInfo> myServers;
};

TEST(OvQRobotServerInfo, ListsHandOutCopiesThroughTheInterface)
{
  ServerField field("robot1, robot2:7300");
  OvQHasRobotServerInfo &list = field;
  ASSERT_EQ(list.getRobotServerInfoCount(), 2);
  EXPECT_STREQ(list.getRobotServerInfo(0).hostText(), "robot1");
  EXPECT_STREQ(list.getRobotServerInfo(1).hostText(), "robot2:7300");
  EXPECT_EQ(list.getRobotServerInfo(2).serverPort(), 0);
}
}
