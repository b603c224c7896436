/*
 * Loads user names, passwords and command groups from a keyword file and checks logins against
 * them. readFile clears the old data and lets the parser call back for each line; the header
 * callback is what enables the user and do-not-use callbacks, so body lines count only after a
 * header. The callbacks fill two maps under the same user name, one for passwords and one for
 * groups. matchUserPassword then recomputes a digest from the stored password, and getUsersGroups
 * hands out the groups. The callbacks run inside parseFile with the data mutex already held, so
 * they take no lock themselves.
 */
#include "OvServerUserInfo.h"

#include <cstring>

#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvMD5Calculator.h"
#include "OvUtil.h"

namespace
{
const char *HEADER_KEYWORD = "UserInfoVersion1";
const char *USER_KEYWORD = "user";
const char *DO_NOT_USE_KEYWORD = "doNotUse";

// Accepts ASCII letters and digits whatever the locale: "bob1" passes, "bob_1" fails at the
// underscore. Empty text passes, as it holds no character to refuse.
bool isAlphaNumeric(const char *text)
{
  for (const char *c = text; *c != '\0'; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
          (*c >= '0' && *c <= '9')))
      return false;
  return true;
}

// Compares every byte whatever the first difference, so the time a refusal
// takes tells nothing about how much of the digest was right.
bool sameDigest(const unsigned char *a, const unsigned char *b, size_t len)
{
  // Differing bits pile up here: 0x41 against 0x43 leaves 0x02, and no later equal byte can clear
  // it.
  unsigned char diff = 0;
  for (size_t i = 0; i < len; ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Lines whose keyword has no handler yet: "user" lines before the header
// carry passwords, so only the keyword may reach the log.
class SkipUnknownLine : public OvRetFunctor1<bool, OvArgumentBuilder *>
{
public:
  bool invokeR() override { return true; }
  bool invokeR(OvArgumentBuilder *arg) override
  {
    OvLog::log(OvLog::Verbose,
               "OvServerUserInfo: skipping line with keyword '%s'",
               (arg != nullptr && arg->getArgc() > 0) ? arg->getArg(0) : "");
    return true;
  }
};

// Holds no state, so one instance can serve the parser of every object.
SkipUnknownLine ourSkipUnknownLine;
} // namespace

// The parser is given the addresses of the three callback members. They are declared before it in
// the class, so they are built earlier and destroyed later than the parser.
OvServerUserInfo::OvServerUserInfo(const char *baseDirectory)
    : myV1HeaderCB(this, &OvServerUserInfo::v1HeaderCallback),
      myV1UserCB(this, &OvServerUserInfo::v1UserCallback),
      myV1DoNotUseCB(this, &OvServerUserInfo::v1DoNotUseCallback),
      myParser("./"),
      myGotHeader(false),
      myDoNotUse(false)
{
  myDataMutex.setLogName("OvServerUserInfo::myDataMutex");
  // The null keyword registers the fallback for lines that no other handler claims.
  myParser.addHandler(nullptr, &ourSkipUnknownLine);
  setBaseDirectory(baseDirectory);
}

OvServerUserInfo::~OvServerUserInfo()
{
}

void OvServerUserInfo::setBaseDirectory(const char *baseDirectory)
{
  myDataMutex.lock();
  myParser.setBaseDirectory(baseDirectory);
  myDataMutex.unlock();
}

void OvServerUserInfo::removeBodyHandlers()
{
  myParser.remHandler(USER_KEYWORD, false);
  myParser.remHandler(DO_NOT_USE_KEYWORD, false);
}

bool OvServerUserInfo::readFile(const char *fileName)
{
  myDataMutex.lock();
  // Handlers left in place would accept user lines ahead of this file's header.
  removeBodyHandlers();
  // The old users go before parsing starts, so a failed read does not bring them back, and users
  // read before the failure may remain. Rely on the contents only after readFile returns true.
  myPasswords.clear();
  myGroups.clear();
  myParser.remHandler(HEADER_KEYWORD, false);
  myParser.addHandler(HEADER_KEYWORD, &myV1HeaderCB);
  myGotHeader = false;
  myDoNotUse = false;

  bool readWhole = myParser.parseFile(fileName, false);
  removeBodyHandlers();
  // Copied while the lock is held, so the check after the unlock does not read a shared member.
  bool gotHeader = myGotHeader;
  myDataMutex.unlock();

  if (!readWhole)
  {
    OvLog::log(OvLog::Terse, "Problem loading server user info");
    return false;
  }
  if (!gotHeader)
  {
    OvLog::log(OvLog::Normal, "Problem loading server user info: no header");
    return false;
  }
  OvLog::log(OvLog::Verbose, "Loaded server user info");
  return true;
}

bool OvServerUserInfo::v1HeaderCallback(OvArgumentBuilder *arg)
{
  // A repeated header starts from a clean pair of handlers. It also resets the do-not-use mark,
  // but keeps the users already read.
  removeBodyHandlers();
  if (!myParser.addHandler(USER_KEYWORD, &myV1UserCB) ||
      !myParser.addHandler(DO_NOT_USE_KEYWORD, &myV1DoNotUseCB))
  {
    OvLog::log(OvLog::Terse,
               "OvServerUserInfo::Could not add user info callback");
    return false;
  }
  // Set only once both body handlers are in place, so a header whose setup failed does not count
  // as found.
  myGotHeader = true;
  myDoNotUse = false;
  return true;
}

bool OvServerUserInfo::v1UserCallback(OvArgumentBuilder *arg)
{
  // Argument 0 is the user name, not the keyword. Two arguments are enough: the user then gets an
  // empty group set.
  if (arg == nullptr || arg->getArgc() < 2)
  {
    OvLog::log(OvLog::Normal,
               "OvServerUserInfo: Not enough arguments to user info 'user "
               "<user> <password> <reapingOptional:group>");
    return false;
  }
  const char *user = arg->getArg(0);
  const char *password = arg->getArg(1);
  if (!isAlphaNumeric(user))
  {
    OvLog::log(OvLog::Normal,
               "OvServerUserInfo: user '%s' has non-alpha-numeric characters "
               "in it",
               user);
    return false;
  }
  if (!isAlphaNumeric(password))
  {
    OvLog::log(OvLog::Normal,
               "OvServerUserInfo: password has non-alpha-numeric characters "
               "in it");
    return false;
  }
  // The first entry for a name stands; a second one is refused instead of replacing its password
  // or groups.
  if (myPasswords.find(user) != myPasswords.end())
  {
    OvLog::log(OvLog::Terse, "OvServerUserInfo: Already a user with name %s",
               user);
    return false;
  }
  myPasswords[user] = password;
  std::unique_ptr<std::set<std::string>> groups(new std::set<std::string>);
  // Everything after the password is a group, and the set folds repeats: for arguments "ann pw1 g1
  // g2 g1", i runs from 2 to 4 and the stored set is g1, g2.
  for (unsigned int i = 2; i < arg->getArgc(); ++i)
    groups->insert(arg->getArg(i));
  myGroups[user] = std::move(groups);
  return true;
}

bool OvServerUserInfo::v1DoNotUseCallback(OvArgumentBuilder *arg)
{
  myDoNotUse = true;
  return true;
}

bool OvServerUserInfo::matchUserPassword(const char *user,
                                         const unsigned char *digest,
                                         const char *seed,
                                         const char *serverKey,
                                         bool logFailureVerbosely) const
{
  // A null name is handled as an empty one, so the character check, the map lookup and the log
  // lines below always get a real string.
  if (user == nullptr)
    user = "";
  if (!isAlphaNumeric(user))
  {
    OvLog::log(OvLog::Normal,
               "OvServerUserInfo: login denied: user '%s' has non alpha-numeric "
               "characters",
               user);
    return false;
  }
  std::map<std::string, std::string>::const_iterator it = myPasswords.find(user);
  if (it == myPasswords.end())
  {
    OvLog::log(OvLog::Normal, "OvServerUserInfo: login denied: No user %s",
               user);
    return false;
  }
  if (seed == nullptr)
    seed = "";
  if (serverKey == nullptr)
    serverKey = "";

  // The order key, seed, password is part of the login protocol: a client that joins them
  // differently gets another digest and is refused.
  OvMD5Calculator md5;
  md5.append(serverKey);
  md5.append(seed);
  md5.append(it->second.c_str());
  // A null digest is never compared; it falls through to the same refusal as a wrong password.
  if (digest != nullptr && sameDigest(md5.getDigest(), digest, DIGEST_LENGTH))
    return true;

  OvLog::log(OvLog::Normal,
             "OvServerUserInfo: login denied: Wrong password for user %s", user);
  // The key, the seed and both digests would let a reader of the log attack
  // the password offline: only their shape is told.
  if (logFailureVerbosely)
    OvLog::log(OvLog::Terse,
               "OvServerUserInfo: the check for user %s used a server key of "
               "%d characters and a seed of %d characters",
               user, static_cast<int>(strlen(serverKey)),
               static_cast<int>(strlen(seed)));
  return false;
}

std::set<std::string> OvServerUserInfo::getUsersGroups(const char *user) const
{
  // The null test comes first because the lookup builds a std::string from the pointer, which must
  // not be null.
  if (user != nullptr)
  {
    std::map<std::string, std::unique_ptr<std::set<std::string>>>::const_iterator
        it = myGroups.find(user);
    if (it != myGroups.end() && it->second)
      return *it->second;
  }
  // A known user without groups also yields an empty set, but only an unknown or null user causes
  // this line.
  OvLog::log(OvLog::Terse, "No user %s", (user != nullptr) ? user : "");
  return std::set<std::string>();
}

void OvServerUserInfo::logUsers() const
{
  if (myDoNotUse)
    OvLog::log(OvLog::Terse, "The user info should not be used");
  else
    OvLog::log(OvLog::Terse, "The user info should be used");

  // The map keeps names sorted, so users are listed in name order, for example "User ann has
  // groups: g1 g2".
  for (std::map<std::string, std::string>::const_iterator it =
           myPasswords.begin();
       it != myPasswords.end(); ++it)
  {
    std::string line = "User " + it->first + " has groups:";
    std::map<std::string, std::unique_ptr<std::set<std::string>>>::const_iterator
        groups = myGroups.find(it->first);
    if (groups != myGroups.end() && groups->second)
      for (const std::string &group : *groups->second)
        line += " " + group;
    OvLog::logPlain(OvLog::Terse, line.c_str());
  }
}
