/*
 * Exercises how a robot object turns a reported name and subtype into a parameter set, and what
 * adopting such a set does to its sonar readings, speed limits and packet requests. The fixture
 * points the process-wide Orvo directory at a temporary tree and attaches an in-memory device, so
 * parameter files and written packets stay under the test's control. A test first writes files and
 * sets an identity, then calls setUpModel or loadParamFile, and finally compares the current
 * parameters, the captured log and the bytes sent. A LogCapture has to exist before the call whose
 * messages it should hold.
 */
#include "OvRobot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "MemoryDeviceConnection.h"
#include "Orvo.h"
#include "OvRobotM3RA.h"
#include "OvSensorReading.h"
#include "TempDir.h"

namespace
{

// The command bytes comInt writes for a non-negative argument.
std::vector<unsigned char> comIntBytes(int command, int value)
{
  // The third byte counts what follows it: command, type, two value bytes and two checksum bytes
  // make 6. The value goes low byte first.
  std::vector<unsigned char> packet = {0xFA, 0xFB, 0x06, static_cast<unsigned char>(command), 0x3B,
                                       static_cast<unsigned char>(value & 0xFF),
                                       static_cast<unsigned char>((value >> 8) & 0xFF)};
  unsigned int sum = 0;
  // Sums the bytes after the count as 16-bit pairs, high byte first. For command 40 and value 2
  // the pairs are 0x283B and 0x0200, giving 0x2A3B. The four bytes summed always form whole pairs,
  // so no odd byte is left over.
  for (size_t i = 3; i + 1 < packet.size(); i += 2)
    sum = (sum + (packet[i] << 8) + packet[i + 1]) & 0xFFFF;
  // The checksum goes high byte first, the opposite of the value, so the example above ends in
  // 0x2A, 0x3B.
  packet.push_back(static_cast<unsigned char>(sum >> 8));
  packet.push_back(static_cast<unsigned char>(sum & 0xFF));
  return packet;
}

// A robot whose parameter files live under a library directory of the
// test's own.
class OvRobotModelTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    // Must be read before the next line replaces it, or TearDown would have nothing to restore.
    mySavedDirectory = Orvo::getDirectory();
    Orvo::setDirectory(myDir.path().c_str());
    ASSERT_EQ(mkdir(myDir.file("params").c_str(), 0700), 0);
    myRobot.setDeviceConnection(&myDevice);
  }
  // Runs even when an assertion in SetUp fails. The saved text may then still be empty, and the
  // directory is left alone.
  void TearDown() override
  {
    if (!mySavedDirectory.empty())
      Orvo::setDirectory(mySavedDirectory.c_str());
  }
  // A failed assertion here only leaves this helper; the calling test goes on with the failure
  // recorded. The stem may hold a slash, but the subdirectory it names must already exist.
  void writeParams(const std::string &stem, const std::string &text)
  {
    ASSERT_TRUE(writeFileText(myDir.file("params/" + stem + ".p"), text));
  }

  TempDir myDir{"robotmodel"};
  std::string mySavedDirectory;
  // Declared before the robot, so it is destroyed after it and outlives the robot that was given
  // its address.
  MemoryDeviceConnection myDevice;
  OvRobot myRobot{"model", true, false};
};

TEST_F(OvRobotModelTest, EverySubtypeChoosesItsModelIgnoringCase)
{
  const char *subtypes[] = {"m2ra",    "m2rb",     "m2rc",      "m2rd",     "m2re",    "lumo",
                            "lumo-q",  "m2rf",     "m2rg",      "m2rh",     "m2rj",    "m2rk",
                            "m3rf",    "m3ra",     "tovi",      "m1ta",     "m1tb",    "m1tc",
                            "m4tc",    "m1td",     "m1te",      "surv",     "hauler",  "m2re+",
                            "m2rg+",   "tovi+",    "m3ra-q",    "m3rf-q",   "m3rfw-q", "guard-q",
                            "greeter-q", "hauler-q", "chair-q", "trekker", "hauler-q-fw"};
  for (const char *subtype : subtypes)
  {
    std::string upper(subtype);
    // The cast to unsigned char keeps toupper within its defined range; digits, '-' and '+' come
    // back unchanged.
    for (char &c : upper)
      c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (const std::string &reported : {std::string(subtype), upper})
    {
      SCOPED_TRACE(reported);
      // No parameter file is written in this test, so success can come only from the subtype
      // matching a built-in model.
      myRobot.setRobotIdentity("nobody", "Tarsel", reported.c_str());
      LogCapture log;
      ASSERT_TRUE(myRobot.setUpModel());
      // The subclass is the model's own lower-case spelling for both forms, while the log line
      // repeats the spelling that was reported.
      EXPECT_STREQ(myRobot.getRobotParams()->getSubclass(), subtype);
      EXPECT_TRUE(log.contains("Using default parameters for a " + reported + " robot"));
    }
  }
}

TEST_F(OvRobotModelTest, ParameterFilesOfSubtypeAndName)
{
  writeParams("m3ra", "Section General settings\nRobotRadius 111\nRobotWidth 222\n");
  // Sets only the width, so the radius of 111 has to survive from m3ra.p while 333 replaces 222.
  // That shows both the layering and its order.
  writeParams("unit7", "Section General settings\nRobotWidth 333\n");
  writeParams("loner", "Section General settings\nRobotWidth 444\n"
                       "Section Sonar parameters\nSonarNum 2\n");

  {
    // Both: the name's file is read over the subtype's.
    myRobot.setRobotIdentity("unit7", "Tarsel", "m3ra");
    LogCapture log;
    ASSERT_TRUE(myRobot.setUpModel());
    EXPECT_STREQ(myRobot.getRobotParams()->getSubclass(), "m3ra");
    EXPECT_EQ(myRobot.getRobotParams()->getRobotRadius(), 111);
    EXPECT_EQ(myRobot.getRobotParams()->getRobotWidth(), 333);
    EXPECT_TRUE(log.contains("Loaded robot parameters from m3ra.p"));
    EXPECT_TRUE(log.contains("Loaded robot parameters from unit7.p on top of m3ra.p robot parameters"));
  }
  {
    // No model matches, only the robot's own file: generic values under it.
    myRobot.setRobotIdentity("loner", "Tarsel", "prototype9");
    LogCapture log;
    ASSERT_TRUE(myRobot.setUpModel());
    EXPECT_STREQ(myRobot.getRobotParams()->getClass(), "Tarsel");
    EXPECT_EQ(myRobot.getRobotParams()->getRobotWidth(), 444);
    EXPECT_EQ(myRobot.getRobotParams()->getSonarNum(), 2);
    EXPECT_TRUE(log.contains("Loaded robot parameters from loner.p"));
    EXPECT_FALSE(log.contains("on top of"));
  }
  {
    // Neither a model nor a file.
    myRobot.setRobotIdentity("stranger", "Tarsel", "prototype9");
    LogCapture log;
    // Setup reports failure, yet a parameter set is still in place, so a caller may read it
    // without a null check.
    EXPECT_FALSE(myRobot.setUpModel());
    EXPECT_TRUE(log.contains(
        "Error: Have no parameters for this robot, bad configuration or out of date Orvo"));
    ASSERT_NE(myRobot.getRobotParams(), nullptr);
  }
}

TEST_F(OvRobotModelTest, NamesThatCouldLeaveTheParameterDirectoryReadNoFileAndAreLogged)
{
  // Files a crafted name could reach if it became part of a path.
  ASSERT_TRUE(writeFileText(myDir.file("evil.p"), "Section General settings\nRobotWidth 999\n"));
  // Has to exist before writeParams can place sub/evil.p inside it.
  ASSERT_EQ(mkdir(myDir.file("params/sub").c_str(), 0700), 0);
  writeParams("sub/evil", "Section General settings\nRobotWidth 999\n");
  writeParams(".hidden", "Section General settings\nRobotWidth 999\n");
  writeParams("evil\n", "Section General settings\nRobotWidth 999\n");

  // One name that must be refused, the form in which the log shows it, and the reason given.
  // Control characters appear as \x and two upper-case hex digits, so a newline is logged as \x0A.
  struct Case
  {
    std::string name;
    std::string shown;
    std::string why;
  };
  // "../evil" breaks two rules and is expected to report the leading dot, so that reason takes
  // precedence over the separator.
  const Case cases[] = {
      {"../evil", "../evil", "it starts with a dot"},
      {"sub/evil", "sub/evil", "it holds a path separator"},
      {"sub\\evil", "sub\\evil", "it holds a path separator"},
      {".hidden", ".hidden", "it starts with a dot"},
      {".", ".", "it starts with a dot"},
      {"..", "..", "it starts with a dot"},
      {"", "", "it is empty"},
      {"evil\n", "evil\\x0A", "it holds a control character"},
      {"tab\tbed", "tab\\x09bed", "it holds a control character"},
      {"rub\x7fout", "rub\\x7Fout", "it holds a control character"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.shown);
    // As the robot's name beside a known subtype, then as the subtype.
    myRobot.setRobotIdentity(c.name.c_str(), "Tarsel", "m3ra");
    LogCapture log;
    ASSERT_TRUE(myRobot.setUpModel());
    // The planted files all set the width to 999, so that number would reveal that one of them had
    // been read.
    EXPECT_NE(myRobot.getRobotParams()->getRobotWidth(), 999);
    EXPECT_TRUE(log.contains("Warning: OvRobot::setUpModel: The robot's name '" + c.shown +
                             "' cannot name a parameter file (" + c.why + "), not reading one for it."))
        << log.text();
    EXPECT_TRUE(log.contains("Using default parameters for a m3ra robot"));

    myRobot.setRobotIdentity("nobody", "Tarsel", c.name.c_str());
    // Drops the messages of the first half, so the check below can match only what the subtype
    // caused.
    log.clear();
    // Here a refused name ends in failure: the subtype matches no model and "nobody" has no file.
    // Beside a known subtype it only costs the extra file.
    EXPECT_FALSE(myRobot.setUpModel());
    EXPECT_TRUE(log.contains("Warning: OvRobot::setUpModel: The robot's subtype '" + c.shown +
                             "' cannot name a parameter file (" + c.why + ")"))
        << log.text();
  }
}

TEST_F(OvRobotModelTest, NamesWithBlanksDotsAndOtherCharactersReadTheirFile)
{
  const std::string names[] = {"unit 7",        "lab.robot-2", "Model_3+lx-B", "trailing.",
                               "caf\xc3\xa9 bot", std::string(100, 'b')};
  // Each name gets its own width, 501 to 506, so a value left from the previous round cannot pass
  // for the current one.
  int width = 500;
  for (const std::string &name : names)
  {
    SCOPED_TRACE(name);
    ++width;
    writeParams(name, "Section General settings\nRobotWidth " + std::to_string(width) + "\n");
    myRobot.setRobotIdentity(name.c_str(), "Tarsel", "m3ra");
    LogCapture log;
    ASSERT_TRUE(myRobot.setUpModel());
    EXPECT_EQ(myRobot.getRobotParams()->getRobotWidth(), width);
    EXPECT_TRUE(log.contains("Loaded robot parameters from " + name + ".p")) << log.text();
    EXPECT_FALSE(log.contains("Warning")) << log.text();
  }
}

TEST_F(OvRobotModelTest, ApplyingParametersPlacesSonarAndSetsLimitsAndLengths)
{
  // A front length of 0 is replaced by half the robot's length, 500 / 2 = 250, while the given
  // rear length of 300 is kept. Units 1 to 6 are left out and read as 0.
  const std::string eight = myDir.write("eight.p", "Section General settings\n"
                                                  "RobotLength 500\nRobotLengthFront 0\n"
                                                  "RobotLengthRear 300\n"
                                                  "MaxVelocity 1200\nMaxRVelocity 200\n"
                                                  "MaxLatVelocity 50\n"
                                                  "Section Sonar parameters\nSonarNum 8\n"
                                                  "SonarUnit 0 10 20 30\nSonarUnit 7 -70 -80 -90\n");
  const std::string four = myDir.write("four.p", "Section Sonar parameters\nSonarNum 4\n"
                                                 "SonarUnit 0 11 22 33\n");
  LogCapture log;
  ASSERT_TRUE(myRobot.loadParamFile(eight.c_str()));
  EXPECT_TRUE(log.contains("Loaded robot parameters from " + eight + "."));
  EXPECT_EQ(myRobot.getNumSonar(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(myRobot.getSonarReading(i), nullptr) << i;
  EXPECT_EQ(myRobot.getSonarReading(8), nullptr);
  EXPECT_EQ(myRobot.getSonarReading(0)->getSensorX(), 10);
  EXPECT_EQ(myRobot.getSonarReading(0)->getSensorTh(), 30);
  EXPECT_EQ(myRobot.getSonarReading(7)->getSensorY(), -80);
  EXPECT_EQ(myRobot.getSonarReading(3)->getSensorX(), 0) << "a unit the file does not give";
  EXPECT_EQ(myRobot.getRobotLengthFront(), 250);
  EXPECT_EQ(myRobot.getRobotLengthRear(), 300);
  EXPECT_EQ(myRobot.getAbsoluteMaxTransVel(), 1200);
  EXPECT_EQ(myRobot.getAbsoluteMaxRotVel(), 200);
  EXPECT_EQ(myRobot.getAbsoluteMaxLatVel(), 50);

  // Kept to show that a second load updates the existing reading objects, so pointers handed out
  // earlier still refer to the current ones.
  OvSensorReading *first = myRobot.getSonarReading(0);
  ASSERT_TRUE(myRobot.loadParamFile(four.c_str()));
  EXPECT_EQ(myRobot.getNumSonar(), 8) << "only ever raised";
  EXPECT_EQ(myRobot.getSonarReading(0), first) << "moved, not made anew";
  EXPECT_EQ(myRobot.getSonarReading(0)->getSensorX(), 11);
  EXPECT_EQ(myRobot.getSonarReading(7)->getSensorX(), -70) << "left where it was";

  log.clear();
  const std::string missing = myDir.file("missing.p");
  EXPECT_FALSE(myRobot.loadParamFile(missing.c_str()));
  EXPECT_TRUE(log.contains("OvRobot::loadParamFile: Could not find file '" + missing + "' to load."));
  // A failed load does not keep the previous set: four.p had declared 4 units.
  EXPECT_EQ(myRobot.getRobotParams()->getSonarNum(), 0) << "a fresh generic set";
  EXPECT_STREQ(myRobot.getRobotParams()->getClass(), "Tarsel");

  log.clear();
  // The robot adopts this very object rather than a copy, and the test does not delete it.
  OvRobotParams *given = new OvRobotM3RA();
  myRobot.setRobotParams(given);
  EXPECT_EQ(myRobot.getRobotParams(), given);
  EXPECT_TRUE(log.contains("Took new passed in robot params."));
  EXPECT_EQ(myRobot.getAbsoluteMaxTransVel(), given->getMaxVelocity());
}

TEST_F(OvRobotModelTest, PacketStreamsAreRequested)
{
  myRobot.startEncoderPackets();
  myRobot.startIOPackets();
  myRobot.stopEncoderPackets();
  myRobot.stopIOPackets();
  // Command 19 concerns encoder packets and 40 I/O packets; argument 2 starts a stream and 0 stops
  // it.
  const std::vector<std::vector<unsigned char>> expected = {
      comIntBytes(19, 2), comIntBytes(40, 2), comIntBytes(19, 0), comIntBytes(40, 0)};
  EXPECT_EQ(myDevice.writes(), expected);

  // A model chosen while the user asks for them, or whose parameters ask
  // for them, requests them again.
  writeParams("m3ra", "Section General settings\nRequestIOPackets true\n");
  myRobot.setRobotIdentity("nobody", "Tarsel", "m3ra");
  MemoryDeviceConnection second;
  myRobot.setDeviceConnection(&second);
  ASSERT_TRUE(myRobot.setUpModel());
  // Only the I/O request appears: the file asks for it, while the encoder stream was stopped above
  // and is not asked for again.
  EXPECT_EQ(second.writes(), (std::vector<std::vector<unsigned char>>{comIntBytes(40, 2)}));

  MemoryDeviceConnection third;
  myRobot.setDeviceConnection(&third);
  myRobot.startEncoderPackets();
  ASSERT_TRUE(myRobot.setUpModel());
  // The first packet comes from startEncoderPackets itself. The other two come from setUpModel,
  // which sends the I/O request before repeating the encoder one.
  EXPECT_EQ(third.writes(), (std::vector<std::vector<unsigned char>>{
                                comIntBytes(19, 2), comIntBytes(40, 2), comIntBytes(19, 2)}));
}

} // namespace
