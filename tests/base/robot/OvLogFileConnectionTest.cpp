/*
 * Checks a device connection that plays back a log file, turning lines of decimal text into packet
 * bytes. Opening checks the first line and takes a pose or the robot's identity from what follows;
 * after that, reads alternate between one line's bytes and nothing. This alternation shapes the
 * order of reads in nearly every test. The last test puts a packet receiver on top, which makes
 * one packet of each line.
 */
#include "OvLogFileConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvRobotPacketReceiver.h"
#include "TempDir.h"

namespace
{

// A log file has to begin with this text, though more may follow on the line, as the "version 2"
// case shows.
const char *const HEADER = "// Quendor log file\n";

// Gives an empty vector both for a read of nothing and for a failed read, so tests that need to
// tell them apart call read() themselves. The size must not exceed the 300 bytes of the buffer.
std::vector<int> readBytes(OvLogFileConnection &log, unsigned int size = 255)
{
  char buffer[300];
  const int got = log.read(buffer, size);
  std::vector<int> bytes;
  // Plain char may be signed, which would turn 250 into -6; the cast keeps bytes within 0 to 255.
  for (int i = 0; i < got; i++)
    bytes.push_back(static_cast<unsigned char>(buffer[i]));
  return bytes;
}

TEST(OvLogFileConnectionTest, OpenResultsAndTheirTexts)
{
  TempDir dir("logconn");
  struct Case
  {
    const char *name;
    const char *text; // null: no such file
    int result;
    int status;
  };
  // An empty file exists but has no header, so it is not a log file rather than not found. The
  // last file has neither a line end nor a second line and still opens.
  const Case cases[] = {
      {"missing.log", nullptr, OvLogFileConnection::OPEN_FILE_NOT_FOUND, OvDeviceConnection::OPEN_FAILED},
      {"other.log", "// Some other log file\n1 2 3\n", OvLogFileConnection::OPEN_NOT_A_LOG_FILE,
       OvDeviceConnection::OPEN_FAILED},
      {"empty.log", "", OvLogFileConnection::OPEN_NOT_A_LOG_FILE, OvDeviceConnection::OPEN_FAILED},
      {"only.log", "// Quendor log file, version 2", 0, OvDeviceConnection::OPEN},
  };
  for (const Case &test : cases)
  {
    const std::string path = test.text != nullptr ? dir.write(test.name, test.text) : dir.file(test.name);
    OvLogFileConnection log;
    EXPECT_EQ(log.getStatus(), OvDeviceConnection::NEVER_OPENED);
    EXPECT_EQ(log.open(path.c_str()), test.result) << test.name;
    EXPECT_EQ(log.getStatus(), test.status) << test.name;
    // The name is kept after a failed open too.
    EXPECT_STREQ(log.getLogFile(), path.c_str());
  }
  OvLogFileConnection log;
  EXPECT_STREQ(log.getOpenMessage(OvLogFileConnection::OPEN_FILE_NOT_FOUND), "File not found.");
  EXPECT_STREQ(log.getOpenMessage(OvLogFileConnection::OPEN_NOT_A_LOG_FILE), "File is not a log file.");
}

TEST(OvLogFileConnectionTest, HeaderGivesPoseOrIdentity)
{
  TempDir dir("logconn");
  {
    OvLogFileConnection log;
    ASSERT_EQ(log.open(dir.write("pose.log", std::string(HEADER) + "// Robot position\n100 -200 270\n"
                                                 "// Robot name\n7 8\n")
                           .c_str()),
              0);
    EXPECT_TRUE(log.havePose());
    EXPECT_EQ(log.getLogPose().getX(), 100);
    EXPECT_EQ(log.getLogPose().getY(), -200);
    // Headings are brought into the half circle either side of zero: 270 - 360 = -90.
    EXPECT_EQ(log.getLogPose().getTh(), -90);
    // With a pose in the header no identity is read, so the defaults stand.
    EXPECT_STREQ(log.getRobotName(), "random");
    EXPECT_STREQ(log.getRobotType(), "lumo");
    EXPECT_STREQ(log.getRobotSubType(), "lumo");
    // A name header after the pose is a packet line (without digits).
    EXPECT_TRUE(readBytes(log).empty());
    // This is the empty read between two lines; the one before it had used up the name line.
    EXPECT_TRUE(readBytes(log).empty());
    EXPECT_EQ(readBytes(log), (std::vector<int>{7, 8}));
  }
  {
    OvLogFileConnection log;
    const std::string longName(120, 'n');
    const std::string longType(30, 't');
    ASSERT_EQ(log.open(dir.write("name.log", std::string(HEADER) + "// Robot name\n" + longName.substr(0, 60) +
                                                 " " + longType + " M2RE\n1 2\n")
                           .c_str()),
              0);
    EXPECT_FALSE(log.havePose());
    EXPECT_EQ(std::string(log.getRobotName()), longName.substr(0, 60));
    // The name of 60 characters comes back whole, but the type of 30 is cut to 19.
    EXPECT_EQ(std::string(log.getRobotType()), longType.substr(0, 19));
    EXPECT_STREQ(log.getRobotSubType(), "M2RE");
    EXPECT_EQ(readBytes(log), (std::vector<int>{1, 2}));
  }
  {
    // Any other second line is skipped; a broken pose line gives no pose.
    OvLogFileConnection log;
    // The line of nines is used up by open(), so the first read already gives the line after it.
    ASSERT_EQ(log.open(dir.write("other.log", std::string(HEADER) + "9 9 9\n1 2\n").c_str()), 0);
    EXPECT_FALSE(log.havePose());
    EXPECT_EQ(readBytes(log), (std::vector<int>{1, 2}));
    // The broken pose does not make the open fail; only the pose is missing.
    ASSERT_EQ(log.open(dir.write("badpose.log", std::string(HEADER) + "// Robot position\nhere\n").c_str()), 0);
    EXPECT_FALSE(log.havePose());
  }
}

TEST(OvLogFileConnectionTest, LinesBecomeBytesThreeDigitsAtATime)
{
  struct Case
  {
    const char *line;
    unsigned int size;
    std::vector<int> bytes;
  };
  // Digits are gathered up to three for a byte and anything else separates, even a minus sign. So
  // 1234 gives 123 and 4, and 12345 gives 123 and 45. Values above 255 wrap: 300 - 256 = 44. A
  // full buffer ends the bytes early, as with size 3.
  const Case cases[] = {
      {"250 251 1 0 3 0 0", 255, {250, 251, 1, 0, 3, 0, 0}},
      {"1234", 255, {123, 4}},
      {"12345", 255, {123, 45}},
      {"300", 255, {44}},
      {"-5,x7;;255", 255, {5, 7, 255}},
      {"1 2 3 4 5", 3, {1, 2, 3}},
      {"no digits", 255, {}},
      {"999999", 255, {999 % 256, 999 % 256}},
  };
  TempDir dir("logconn");
  for (const Case &test : cases)
  {
    OvLogFileConnection log;
    // The header line fills the second line, which open() uses up, so the line under test is the
    // first one read. A new connection for each case makes its first read one that returns data.
    ASSERT_EQ(log.open(dir.write("line.log", std::string(HEADER) + "// header\n" + test.line + "\n").c_str()), 0);
    EXPECT_EQ(readBytes(log, test.size), test.bytes) << test.line;
  }
}

TEST(OvLogFileConnectionTest, EveryOtherReadReturnsNothingWithoutTouchingTheFile)
{
  TempDir dir("logconn");
  std::string longLine;
  // Three hundred numbers, more than the 255 bytes a read asks for here.
  for (int i = 0; i < 300; i++)
    longLine += "100 ";
  OvLogFileConnection log;
  ASSERT_EQ(log.open(dir.write("toggle.log", std::string(HEADER) + "// header\n1\n" + longLine + "\n2\n").c_str()), 0);
  EXPECT_EQ(readBytes(log), (std::vector<int>{1}));
  EXPECT_TRUE(readBytes(log).empty());
  // A line longer than any packet is read whole; its tail is no next line.
  EXPECT_EQ(readBytes(log).size(), 255u);
  EXPECT_TRUE(readBytes(log).empty());
  // The 45 numbers that did not fit are gone; they do not turn up as a line of their own.
  EXPECT_EQ(readBytes(log), (std::vector<int>{2}));
  EXPECT_TRUE(readBytes(log).empty());
  // The last line has been read, but the end is only noticed by the next read that goes to the
  // file.
  EXPECT_EQ(log.getStatus(), OvDeviceConnection::OPEN);

  char buffer[8];
  // Called directly because -1, unlike 0, reports a failure. Reaching the end also closes the
  // connection.
  EXPECT_EQ(log.read(buffer, sizeof(buffer)), -1) << "end of file";
  EXPECT_EQ(log.getStatus(), OvDeviceConnection::CLOSED);
  LogCapture capture;
  EXPECT_EQ(log.read(buffer, sizeof(buffer)), -1);
  EXPECT_TRUE(capture.contains("OvLogFileConnection::read: Attempt to use port that is not open."));

  // Opening again starts from the header; writes go nowhere.
  ASSERT_TRUE(log.openSimple());
  // The read that met the end of the file was a turn for data, and the one on the closed
  // connection did not count, so the empty turn comes next.
  EXPECT_TRUE(readBytes(log).empty()) << "the alternation goes on across an open";
  EXPECT_EQ(readBytes(log), (std::vector<int>{1}));
  EXPECT_EQ(log.write("abc", 3), 3);
}

TEST(OvLogFileConnectionTest, NoNameOpensRobotLogInTheWorkingDirectory)
{
  TempDir dir("logconn");
  dir.write("robot.log", std::string(HEADER) + "// Robot name\nhere tarsel m2re\n");
  char previous[4096];
  // The working directory belongs to the whole process, so it is saved here and put back before
  // the results are checked.
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  OvLogFileConnection log;
  log.setLogFile("elsewhere.log");
  // A null name replaces the earlier one with the default, robot.log.
  log.setLogFile(nullptr);
  // The result is only stored, since an assertion failing here would leave the process in the
  // temporary directory.
  const bool opened = log.openSimple();
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(opened);
  EXPECT_STREQ(log.getLogFile(), "robot.log");
  EXPECT_STREQ(log.getRobotName(), "here");
}

TEST(OvRobotPacketReceiverLogTest, EachReadIsOneWholePacketStampedWhenRead)
{
  ManualClock clock;
  TempDir dir("logconn");
  // The second line's checksum is wrong and no sync bytes lead the third:
  // from a log both are taken as they stand.
  const std::string path = dir.write("packets.log", std::string(HEADER) + "// header\n"
                                                                         "250 251 3 0 0 0\n"
                                                                         "250 251 5 50 1 2 9 9\n"
                                                                         "7 8 9 10 11\n");
  // Runs once with packets that stay with the receiver and once with packets that the caller has
  // to delete. A new connection each time starts the file and the alternation afresh.
  for (bool allocate : {false, true})
  {
    OvLogFileConnection log;
    ASSERT_EQ(log.open(path.c_str()), 0);
    OvRobotPacketReceiver receiver(&log, allocate);
    std::vector<std::unique_ptr<OvRobotPacket>> owned;
    auto receive = [&]() -> OvRobotPacket * {
      OvRobotPacket *packet = receiver.receivePacket(100);
      // Only allocated packets may be put in here; deleting one that the receiver keeps would be
      // an error.
      if (allocate && packet != nullptr)
        owned.emplace_back(packet);
      return packet;
    };

    OvRobotPacket *first = receive();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLength(), 6);
    // The id is the fourth byte of the line: 0 here, 50 in the second line and 10 in the third.
    EXPECT_EQ(first->getID(), 0);
    EXPECT_EQ(first->getTimeReceived().msecUntil(clock.now()), 0);
    EXPECT_EQ(receive(), nullptr) << "the log's empty read";

    // A stamp carried over from the first packet would now be 40 ms old instead of 0.
    clock.advance(40);
    OvRobotPacket *second = receive();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getLength(), 8);
    EXPECT_EQ(second->getID(), 50);
    // The low byte comes first: 1 + 2 * 256 = 0x0201.
    EXPECT_EQ(second->bufToUByte2(), 0x0201);
    EXPECT_EQ(second->getTimeReceived().msecUntil(clock.now()), 0);
    EXPECT_EQ(receive(), nullptr);

    OvRobotPacket *third = receive();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getID(), 10);
    EXPECT_EQ(receive(), nullptr);
    EXPECT_EQ(receive(), nullptr) << "end of file";
    // The empty read and the end of the file both give no packet; the status shows that the end
    // was reached.
    EXPECT_EQ(log.getStatus(), OvDeviceConnection::CLOSED);
  }
}

} // namespace
