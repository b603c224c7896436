#include "OvSerialConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvTime.h"
#include "TempDir.h"

namespace
{

// A pseudo-terminal pair: the connection opens the slave by name, the test
// plays the device on the master.
class PtyPair
{
public:
  PtyPair()
  {
    myMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (myMaster < 0 || grantpt(myMaster) != 0 || unlockpt(myMaster) != 0)
      return;
    const char *name = ptsname(myMaster);
    if (name != nullptr)
      mySlaveName = name;
    fcntl(myMaster, F_SETFL, fcntl(myMaster, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() { closeMaster(); }

  bool ok() const { return myMaster >= 0 && !mySlaveName.empty(); }
  const char *slaveName() const { return mySlaveName.c_str(); }

  void send(const std::string &bytes)
  {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
              ::write(myMaster, bytes.data(), bytes.size()));
  }

  // What the connection wrote, once want bytes came or the deadline passed.
  std::string receive(size_t want, int ms = 5000)
  {
    std::string got;
    OvTime start;
    while (got.size() < want && start.elapsedMsec() < ms)
    {
      struct pollfd pfd = {myMaster, POLLIN, 0};
      if (::poll(&pfd, 1, 50) <= 0)
        continue;
      char buf[256];
      const ssize_t n = ::read(myMaster, buf, sizeof(buf));
      if (n > 0)
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  // The terminal settings of the slave as the connection left them.
  bool slaveSettings(struct termios *tio) const
  {
    const int fd = ::open(mySlaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
      return false;
    const bool ok = (tcgetattr(fd, tio) == 0);
    ::close(fd);
    return ok;
  }

  void closeMaster()
  {
    if (myMaster >= 0)
      ::close(myMaster);
    myMaster = -1;
  }

private:
  int myMaster = -1;
  std::string mySlaveName;
};

class OvSerialConnectionTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(myPty.ok()) << "no pseudo-terminal"; }

  LogCapture myLog{OvLog::Verbose};
  PtyPair myPty;
  OvSerialConnection myConn;
};

TEST_F(OvSerialConnectionTest, OpensAsRawEightBitLineWithStoredSettings)
{
  EXPECT_EQ(OvDeviceConnection::NEVER_OPENED, myConn.getStatus());
  EXPECT_STREQ("none", myConn.getPort());
  EXPECT_EQ(9600, myConn.getBaud());

  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  EXPECT_EQ(OvDeviceConnection::OPEN, myConn.getStatus());
  EXPECT_STREQ("open", OvDeviceConnection::getStatusMessage(myConn.getStatus()));
  EXPECT_STREQ(myPty.slaveName(), myConn.getPort());
  EXPECT_TRUE(myLog.contains(std::string("OvSerialConnection::open: Connecting to serial port '") +
                             myPty.slaveName() + "'"));
  EXPECT_TRUE(myLog.contains(
      std::string("OvSerialConnection::open: Successfully opened and configured serial port '") +
      myPty.slaveName() + "'."));

  struct termios tio;
  ASSERT_TRUE(myPty.slaveSettings(&tio));
  EXPECT_EQ(0u, tio.c_lflag & (ECHO | ICANON | IEXTEN | ISIG));
  EXPECT_EQ(0u, tio.c_iflag & (BRKINT | INPCK | ISTRIP | ICRNL | IXON));
  EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
  EXPECT_EQ(0u, tio.c_cflag & PARENB);
  EXPECT_EQ(0u, tio.c_oflag & OPOST);
  EXPECT_EQ(0, tio.c_cc[VMIN]);
  EXPECT_EQ(0, tio.c_cc[VTIME]);
  EXPECT_EQ(static_cast<speed_t>(B9600), cfgetospeed(&tio));
  EXPECT_EQ(static_cast<speed_t>(B9600), cfgetispeed(&tio));
  EXPECT_EQ(0u, tio.c_cflag & CRTSCTS);

  // A pseudo-terminal refuses the arrival-time requests like any ordinary
  // driver: the connection carries on without them.
  // Without them a byte's time is the present one (on a held clock here).
  EXPECT_FALSE(myConn.isTimeStamping());
  ManualClock clock;
  const OvTime before;
  EXPECT_EQ(0, before.msecUntil(myConn.getTimeRead(0)));
  clock.advance(1234);
  EXPECT_EQ(1234, before.msecUntil(myConn.getTimeRead(0)));
}

TEST_F(OvSerialConnectionTest, PassesEveryByteUnchangedBothWays)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));

  // Carriage return, XON/XOFF, interrupt, end of file and high bytes would
  // all be eaten or changed by a cooked line.
  const std::string toHost("\r\n\x11\x13\x03\x04\x7f\xff\x80\x00z", 11);
  myPty.send(toHost);
  char buf[64];
  ASSERT_EQ(static_cast<int>(toHost.size()),
            myConn.read(buf, static_cast<unsigned int>(toHost.size()), 5000));
  EXPECT_EQ(toHost, std::string(buf, toHost.size()));

  const std::string toDevice("\n\r\x01\xfe", 4);
  ASSERT_EQ(4, myConn.write(toDevice.data(), 4));
  EXPECT_EQ(toDevice, myPty.receive(4));
}

TEST_F(OvSerialConnectionTest, ReadWaitsForBytesWithinItsBudget)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  char buf[16];

  // A quiet port polled with no budget.
  EXPECT_EQ(0, myConn.read(buf, 10, 0));

  // Fewer bytes than asked for: everything that came, once the budget is
  // spent.
  myPty.send("abc");
  OvTime start;
  EXPECT_EQ(3, myConn.read(buf, 10, 100));
  EXPECT_GE(start.elapsedMsec(), 95);
  EXPECT_EQ("abc", std::string(buf, 3));

  // Bytes that arrive during the wait are gathered until enough are there.
  myPty.send("012");
  std::thread later([this]() { myPty.send("3456789"); });
  const int n = myConn.read(buf, 10, 5000);
  later.join();
  EXPECT_EQ(10, n);
  EXPECT_EQ("0123456789", std::string(buf, 10));
}

TEST_F(OvSerialConnectionTest, SecondOpenIsRefusedAndKeepsThePortOpen)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  EXPECT_EQ(OvSerialConnection::OPEN_ALREADY_OPEN, myConn.open(myPty.slaveName()));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::open: Serial port already open"));
  EXPECT_EQ(OvDeviceConnection::OPEN, myConn.getStatus());
  EXPECT_STREQ("Serial port already open.", myConn.getOpenMessage(5));

  EXPECT_EQ(2, myConn.write("hi", 2));
  EXPECT_EQ("hi", myPty.receive(2));
}

TEST_F(OvSerialConnectionTest, InvalidRateFailsTheOpenAndClosesThePort)
{
  // Stored while closed: no port is touched.
  EXPECT_TRUE(myConn.setBaud(14400));
  EXPECT_EQ(14400, myConn.getBaud());
  EXPECT_EQ(OvDeviceConnection::NEVER_OPENED, myConn.getStatus());

  EXPECT_EQ(OvSerialConnection::OPEN_INVALID_BAUD_RATE,
            myConn.open(myPty.slaveName()));
  EXPECT_EQ(OvDeviceConnection::OPEN_FAILED, myConn.getStatus());
  EXPECT_TRUE(myLog.contains(
      "OvSerialConnection::rateToBaud: Did not know baud for rate 14400."));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::open: Invalid baud rate."));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::close: Successfully closed serial port."));
  EXPECT_STREQ("Baud rate invalid, could not set baud on serial port.",
               myConn.getOpenMessage(3));

  // The descriptor is gone.
  EXPECT_EQ(-1, myConn.write("x", 1));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::write: Connection invalid."));

  // A valid rate opens the same connection again.
  EXPECT_TRUE(myConn.setBaud(38400));
  EXPECT_EQ(0, myConn.openConfigured());
}

TEST_F(OvSerialConnectionTest, RateAndFlowControlApplyWhileOpenAndSurviveReopen)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  struct termios tio;

  EXPECT_TRUE(myConn.setBaud(115200));
  ASSERT_TRUE(myPty.slaveSettings(&tio));
  EXPECT_EQ(static_cast<speed_t>(B115200), cfgetospeed(&tio));
  EXPECT_EQ(static_cast<speed_t>(B115200), cfgetispeed(&tio));

  EXPECT_TRUE(myConn.setHardwareControl(true));
  ASSERT_TRUE(myPty.slaveSettings(&tio));
  EXPECT_NE(0u, tio.c_cflag & CRTSCTS);

  // An unknown rate while open is refused and leaves the line as it was.
  EXPECT_FALSE(myConn.setBaud(14400));
  ASSERT_TRUE(myPty.slaveSettings(&tio));
  EXPECT_EQ(static_cast<speed_t>(B115200), cfgetospeed(&tio));

  ASSERT_TRUE(myConn.setBaud(1200));
  ASSERT_TRUE(myConn.close());
  EXPECT_EQ(OvDeviceConnection::CLOSED, myConn.getStatus());
  EXPECT_EQ(1200, myConn.getBaud());
  EXPECT_TRUE(myConn.getHardwareControl());

  // Stored settings are what the next open applies.
  ASSERT_TRUE(myConn.openSimple());
  ASSERT_TRUE(myPty.slaveSettings(&tio));
  EXPECT_EQ(static_cast<speed_t>(B1200), cfgetospeed(&tio));
  EXPECT_NE(0u, tio.c_cflag & CRTSCTS);

  EXPECT_TRUE(myConn.setHardwareControl(false));
  ASSERT_TRUE(myPty.slaveSettings(&tio));
  EXPECT_EQ(0u, tio.c_cflag & CRTSCTS);
}

TEST_F(OvSerialConnectionTest, CloseEndsUseOfThePort)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  EXPECT_TRUE(myConn.close());
  EXPECT_EQ(OvDeviceConnection::CLOSED, myConn.getStatus());
  EXPECT_STREQ("closed", OvDeviceConnection::getStatusMessage(myConn.getStatus()));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::close: Successfully closed serial port."));

  // Closing again has nothing to close.
  myLog.clear();
  EXPECT_TRUE(myConn.close());
  EXPECT_FALSE(myLog.contains("closed serial port"));

  char buf[4];
  EXPECT_EQ(-1, myConn.read(buf, sizeof(buf), 10));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::read:  Connection invalid."));
  EXPECT_EQ(-1, myConn.write("x", 1));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::write: Connection invalid."));
}

TEST_F(OvSerialConnectionTest, DestructorClosesAnOpenPort)
{
  {
    OvSerialConnection conn;
    ASSERT_EQ(0, conn.open(myPty.slaveName()));
    myLog.clear();
  }
  EXPECT_TRUE(myLog.contains("OvSerialConnection::close: Successfully closed serial port."));
}

TEST_F(OvSerialConnectionTest, DeviceHangupFailsReadsAndWrites)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  myPty.closeMaster();

  // Nothing more will come: the read gives what it has, nothing, once its
  // budget is spent.
  char buf[8];
  EXPECT_EQ(0, myConn.read(buf, sizeof(buf), 50));

  EXPECT_EQ(-1, myConn.write("lost", 4));
  EXPECT_TRUE(myLog.contains("OvSerialConnection::write: Error on writing."));
  // The owner decides what a failed write means; the status stays.
  EXPECT_EQ(OvDeviceConnection::OPEN, myConn.getStatus());
}

TEST_F(OvSerialConnectionTest, ModemLinesReadFalseWhereTheDriverHasNone)
{
  ASSERT_EQ(0, myConn.open(myPty.slaveName()));
  EXPECT_FALSE(myConn.getCTS());
  EXPECT_FALSE(myConn.getDSR());
  EXPECT_FALSE(myConn.getDCD());
  EXPECT_FALSE(myConn.getRing());
}

TEST(OvSerialConnectionOpenTest, PortThatCannotBeOpenedKeepsItsStatus)
{
  LogCapture log(OvLog::Terse);
  TempDir dir;
  const std::string missing = dir.file("ttyMissing");

  OvSerialConnection conn;
  EXPECT_EQ(OvSerialConnection::OPEN_COULD_NOT_OPEN_PORT, conn.open(missing.c_str()));
  EXPECT_EQ(OvDeviceConnection::NEVER_OPENED, conn.getStatus());
  EXPECT_TRUE(log.contains("OvSerialConnection::open: Could not open serial port '" +
                           missing + "'"));
  EXPECT_STREQ("Could not open serial port.", conn.getOpenMessage(1));

  conn.close();
  EXPECT_EQ(OvSerialConnection::OPEN_COULD_NOT_OPEN_PORT, conn.openConfigured());
  EXPECT_EQ(OvDeviceConnection::CLOSED, conn.getStatus());
}

TEST(OvSerialConnectionOpenTest, FileThatIsNoTerminalFailsSetUp)
{
  LogCapture log(OvLog::Verbose);
  TempDir dir;
  const std::string plain = dir.file("notATty");
  std::ofstream(plain) << "x";

  OvSerialConnection conn;
  EXPECT_EQ(OvSerialConnection::OPEN_COULD_NOT_SET_UP_PORT, conn.open(plain.c_str()));
  EXPECT_EQ(OvDeviceConnection::OPEN_FAILED, conn.getStatus());
  EXPECT_TRUE(log.contains(
      "OvSerialConnection::open: Could not get port data to set up port"));
  EXPECT_TRUE(log.contains("OvSerialConnection::close: Successfully closed serial port."));
  EXPECT_STREQ("Could not set up serial port.", conn.getOpenMessage(2));
}

TEST(OvSerialConnectionOpenTest, PortNamesAndOpenMessages)
{
  OvSerialConnection conn;
  conn.setPort(nullptr);
  EXPECT_STREQ("/dev/ttyS0", conn.getPort());
  conn.setPort("/dev/ttyUSB3");
  EXPECT_STREQ("/dev/ttyUSB3", conn.getPort());

  EXPECT_STREQ("Could not set baud rate on serial port.", conn.getOpenMessage(4));
  EXPECT_STREQ("", conn.getOpenMessage(0));
  EXPECT_STREQ("", conn.getOpenMessage(7));
}

TEST(OvSerialConnectionOpenTest, RateTableBothWays)
{
  LogCapture log(OvLog::Terse);
  OvSerialConnection conn;
  const struct
  {
    int rate;
    speed_t code;
  } table[] = {{300, B300},     {1200, B1200},   {1800, B1800},   {2400, B2400},
               {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
               {57600, B57600}, {115200, B115200}};
  for (const auto &entry : table)
  {
    EXPECT_EQ(static_cast<int>(entry.code), conn.rateToBaud(entry.rate)) << entry.rate;
    EXPECT_EQ(entry.rate, conn.baudToRate(static_cast<int>(entry.code))) << entry.rate;
  }
  EXPECT_TRUE(log.lines().empty());

  EXPECT_EQ(-1, conn.rateToBaud(230400));
  EXPECT_TRUE(log.contains("OvSerialConnection::rateToBaud: Did not know baud for rate 230400."));
  EXPECT_EQ(-1, conn.baudToRate(static_cast<int>(B230400)));
  EXPECT_TRUE(log.contains("OvSerialConnection:baudToRate: Did not know rate for baud."));
}

} // namespace
