/*
 * Checks how OvServerUserInfo reads a user file and decides logins from it. A test passes file
 * text to read(), which stores it in a temporary directory and has it parsed; login() then builds
 * the digest a client would send and has it matched against the stored password. Reasons for
 * refusal appear only in the log, so most tests capture it, both to find the expected message and
 * to prove that secrets are absent. One info object serves the whole test, so consecutive reads
 * also show what a new read resets.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "OvServerUserInfo.h"
#include "ServerTestSupport.h"

using servertest::TempDir;
using servertest::loginDigest;

namespace
{
struct OvServerUserInfoTest : public ::testing::Test
{
  /// Writes the text as a file and reads it; the result of readFile.
  bool read(const std::string &text)
  {
    dir.write("users.txt", text);
    // readFile gets a bare file name, which is found through this base directory.
    info.setBaseDirectory((dir.path() + "/").c_str());
    return info.readFile("users.txt");
  }

  bool login(const char *user, const std::string &password,
             const std::string &seed = "seed", const std::string &key = "key",
             bool verbose = false)
  {
    // Mind the argument orders: loginDigest takes the key before the seed, matchUserPassword the
    // seed before the key. Both sides use the same seed and key here, so the user and password
    // decide the result.
    std::vector<unsigned char> digest = loginDigest(key, seed, password);
    return info.matchUserPassword(user, digest.data(), seed.c_str(),
                                  key.c_str(), verbose);
  }

  TempDir dir;
  OvServerUserInfo info;
};
} // namespace

TEST_F(OvServerUserInfoTest, ReadsUsersAndTheirGroups)
{
  LogCapture cap(OvLog::Verbose);
  ASSERT_TRUE(read("UserInfoVersion1\n"
                   "# comment line\n"
                   "user alice secret1 Map Map Config ; trailing comment\n"
                   "user bob pw2\n"));
  EXPECT_TRUE(cap.contains("Loaded server user info"));
  EXPECT_FALSE(info.getDoNotUse());

  // The repeated Map collapses to one entry, and the words after the semicolon do not become
  // groups.
  std::set<std::string> groups = info.getUsersGroups("alice");
  EXPECT_EQ((std::set<std::string>{"Config", "Map"}), groups);
  EXPECT_TRUE(info.getUsersGroups("bob").empty());

  cap.clear();
  // The result is the same empty set that bob gets for having no groups; only the log line tells
  // an unknown user apart.
  EXPECT_TRUE(info.getUsersGroups("carol").empty());
  EXPECT_TRUE(cap.contains("No user carol"));

  cap.clear();
  info.logUsers();
  // The whole log is compared, hence the clear before it. Groups come out sorted, Config before
  // Map, not in file order.
  EXPECT_EQ((std::vector<std::string>{"The user info should be used",
                                      "User alice has groups: Config Map",
                                      "User bob has groups:"}),
            cap.lines());
}

TEST_F(OvServerUserInfoTest, BadFilesFailWithTheirReasons)
{
  struct Case
  {
    const char *text;
    const char *message;
  };
  // Each text breaks one rule. In the first, the user line comes without any header, so the reason
  // given is the missing header and not the line.
  const Case cases[] = {
      {"user alice pw\n", "Problem loading server user info: no header"},
      {"UserInfoVersion1\nuser alice\n",
       "Not enough arguments to user info 'user <user> <password> "
       "<reapingOptional:group>"},
      {"UserInfoVersion1\nuser al-ice pw\n",
       "user 'al-ice' has non-alpha-numeric characters in it"},
      {"UserInfoVersion1\nuser alice p.w\n",
       "password has non-alpha-numeric characters in it"},
      {"UserInfoVersion1\nuser alice pw\nuser alice other\n",
       "Already a user with name alice"},
  };
  for (const Case &c : cases)
  {
    // A new capture for each case, so a message from an earlier file cannot satisfy a later check.
    LogCapture cap(OvLog::Verbose);
    EXPECT_FALSE(read(c.text)) << c.text;
    EXPECT_TRUE(cap.contains(c.message)) << c.text << "\n" << cap.text();
  }

  LogCapture cap(OvLog::Verbose);
  // The base directory is still set from the reads above, so this fails because the file does not
  // exist there.
  EXPECT_FALSE(info.readFile("missing.txt"));
  EXPECT_TRUE(cap.contains("Problem loading server user info"));
}

TEST_F(OvServerUserInfoTest, PasswordsNeverReachTheLog)
{
  // A user line before the header is skipped; one with a bad name fails.
  // Neither may show its password in the log, at any level.
  LogCapture cap(OvLog::Verbose);
  EXPECT_FALSE(read("user early Hidden1\nUserInfoVersion1\nuser bad-name Hidden2\n"));
  EXPECT_FALSE(cap.contains("Hidden1")) << cap.text();
  EXPECT_FALSE(cap.contains("Hidden2")) << cap.text();
}

TEST_F(OvServerUserInfoTest, HeaderWithoutUsersDeniesEveryLogin)
{
  // A header alone is a complete file: reading succeeds, and logins then fail because the user is
  // unknown.
  ASSERT_TRUE(read("UserInfoVersion1\n"));
  LogCapture cap(OvLog::Verbose);
  EXPECT_FALSE(login("anyone", "pw"));
  EXPECT_TRUE(cap.contains("OvServerUserInfo: login denied: No user anyone"));
}

TEST_F(OvServerUserInfoTest, DoNotUseIsReportedAndASecondHeaderClearsIt)
{
  // Words after the keyword are accepted and have no effect. The keyword does not fail the read;
  // it only sets a flag that the caller can query.
  ASSERT_TRUE(read("UserInfoVersion1\ndoNotUse please\n"));
  EXPECT_TRUE(info.getDoNotUse());
  // The flag set by the second line is reset by the header on the third, within a single read.
  ASSERT_TRUE(read("UserInfoVersion1\ndoNotUse\nUserInfoVersion1\n"));
  EXPECT_FALSE(info.getDoNotUse());
  // Before the header the keyword has no handler.
  ASSERT_TRUE(read("doNotUse\nUserInfoVersion1\n"));
  EXPECT_FALSE(info.getDoNotUse());
}

TEST_F(OvServerUserInfoTest, EachReadStartsFromScratch)
{
  ASSERT_TRUE(read("UserInfoVersion1\nuser alice pw1 Map\n"));
  ASSERT_TRUE(read("UserInfoVersion1\nuser bob pw2\n"));
  // The second read replaced the user list instead of adding to it, so alice is gone even with her
  // right password.
  EXPECT_FALSE(login("alice", "pw1"));
  EXPECT_TRUE(login("bob", "pw2"));
}

TEST_F(OvServerUserInfoTest, LoginCheck)
{
  ASSERT_TRUE(read("UserInfoVersion1\nuser alice secret\n"));
  struct Case
  {
    const char *user;
    const char *password;
    bool accepted;
    const char *message;
  };
  // Names are case sensitive, so Alice is an unknown user. A name with a space is refused for its
  // characters, not reported as unknown. A null message means that the log is not checked.
  const Case cases[] = {
      {"alice", "secret", true, nullptr},
      {"alice", "wrong", false,
       "OvServerUserInfo: login denied: Wrong password for user alice"},
      {"Alice", "secret", false, "OvServerUserInfo: login denied: No user Alice"},
      {"al ice", "secret", false,
       "OvServerUserInfo: login denied: user 'al ice' has non alpha-numeric "
       "characters"},
  };
  for (const Case &c : cases)
  {
    LogCapture cap(OvLog::Verbose);
    EXPECT_EQ(c.accepted, login(c.user, c.password)) << c.user << "/" << c.password;
    if (c.message != nullptr)
    {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    }
  }

  // The digest covers key, seed and password in that order.
  std::vector<unsigned char> swapped = loginDigest("seed", "key", "secret");
  EXPECT_FALSE(info.matchUserPassword("alice", swapped.data(), "seed", "key", false));
  // With no key and no seed it is the digest of the password alone.
  EXPECT_TRUE(login("alice", "secret", "", ""));
}

TEST_F(OvServerUserInfoTest, VerboseLoginFailureKeepsTheSecretsOutOfTheLog)
{
  ASSERT_TRUE(read("UserInfoVersion1\nuser alice secretPw\n"));
  // Distinctive texts, since the default words "seed" and "key" could turn up in an ordinary log
  // message.
  const std::string seed = "SeedText42";
  const std::string key = "ServerKey77";
  std::vector<unsigned char> right = loginDigest(key, seed, "secretPw");
  std::vector<unsigned char> sent = loginDigest(key, seed, "guessPw");
  // 16 digest bytes give 32 hex digits, plus one for the terminating zero.
  char rightHex[33];
  char sentHex[33];
  OvMD5Calculator::toDisplay(right.data(), 16, rightHex, sizeof(rightHex));
  OvMD5Calculator::toDisplay(sent.data(), 16, sentHex, sizeof(sentHex));

  LogCapture cap(OvLog::Verbose);
  EXPECT_FALSE(info.matchUserPassword("alice", sent.data(), seed.c_str(),
                                      key.c_str(), true));
  std::string text = cap.text();
  // Shows that the refusal was really logged, so the absence checks below do not pass on an empty
  // log.
  EXPECT_TRUE(cap.contains("Wrong password for user alice"));
  // The last entry covers a dump with spaces between bytes: if the right digest began with a1b2,
  // it would look for "a1 b2", which a search for the unbroken hex text would miss.
  for (const std::string &secret :
       {seed, key, std::string("secretPw"), std::string(rightHex),
        std::string(sentHex), std::string(rightHex).substr(0, 2) + " " +
                                  std::string(rightHex).substr(2, 2)})
    EXPECT_EQ(std::string::npos, text.find(secret)) << secret << "\n" << text;
}
