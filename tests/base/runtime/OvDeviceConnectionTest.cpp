/*
 * Checks what the device connection base class does by itself, through a subclass that keeps the
 * bytes it is asked to write. The tests cover the status texts, what writePacket passes on for
 * null, empty and filled packets, and the answer of the inherited close.
 */
#include "OvDeviceConnection.h"

#include <string>

#include <gtest/gtest.h>

#include "OvBasePacket.h"

namespace
{

// Records what reaches write; everything else is inert.
class RecordingConnection : public OvDeviceConnection
{
public:
  int read(char *, unsigned int, unsigned int) override { return 0; }
  int write(const char *data, unsigned int size) override
  {
    ++myWrites;
    myWritten.append(data, size);
    // Claims a complete write, so the result of writePacket can be compared with the packet's
    // length.
    return static_cast<int>(size);
  }
  int getStatus() override { return OPEN; }
  bool openSimple() override { return true; }
  const char *getOpenMessage(int) override { return ""; }
  OvTime getTimeRead(int) override { return OvTime(); }
  bool isTimeStamping() override { return false; }

  int myWrites = 0;
  std::string myWritten;
};

TEST(OvDeviceConnectionTest, StatusValuesHaveTheirTexts)
{
  RecordingConnection conn;
  const struct
  {
    int status;
    const char *text;
  } table[] = {{OvDeviceConnection::NEVER_OPENED, "never opened"},
               {OvDeviceConnection::OPEN, "open"},
               {OvDeviceConnection::OPEN_FAILED, "open failed"},
               {OvDeviceConnection::CLOSED, "closed"},
               {OvDeviceConnection::CLOSED_ON_ERROR, "closed on error"}};
  for (const auto &entry : table)
    EXPECT_STREQ(entry.text, OvDeviceConnection::getStatusMessage(entry.status))
        << entry.status;
  // For a number without a text the result is null, so a caller has to check before printing it.
  EXPECT_EQ(nullptr, OvDeviceConnection::getStatusMessage(0));
  EXPECT_EQ(nullptr, OvDeviceConnection::getStatusMessage(6));
}

TEST(OvDeviceConnectionTest, WritePacketWritesTheFilledBytesOnly)
{
  RecordingConnection conn;
  EXPECT_EQ(0, conn.writePacket(nullptr));

  OvBasePacket packet(64);
  // An empty packet gives 0 without any call to write, just like the null one before it.
  EXPECT_EQ(0, conn.writePacket(&packet));
  EXPECT_EQ(0, conn.myWrites);

  packet.uByteToBuf(0xfa);
  packet.strToBuf("go");
  // One byte for 0xfa, two for "go" and one for its terminating zero make 4, sent in a single
  // write.
  EXPECT_EQ(4, conn.writePacket(&packet));
  EXPECT_EQ(1, conn.myWrites);
  EXPECT_EQ(std::string("\xfago\0", 4), conn.myWritten);
}

TEST(OvDeviceConnectionTest, BaseCloseHasNothingToClose)
{
  RecordingConnection conn;
  EXPECT_FALSE(conn.close());
}

} // namespace
