#ifndef OVSERVERUSERINFO_H
#define OVSERVERUSERINFO_H

#include <map>
#include <memory>
#include <set>
#include <string>

#include "OvFileParser.h"
#include "OvFunctor.h"
#include "OvMutex.h"

class OvArgumentBuilder;

/// The users a server accepts: for each user name a password and a set of
/// command groups, read from a user information file that begins with
/// "UserInfoVersion1".
///
/// The password never travels: a client proves it with the MD5 digest of the
/// server key, the seed text of its connection and the password. Neither the
/// password, the key, the seed nor any digest is ever written to the log.
///
/// readFile and setBaseDirectory hold the object's lock; the login checks
/// read without it. A server never reads a file into an object that
/// connections already hold (it reads into a fresh one and shares that), so
/// the read side needs no lock.
class OvServerUserInfo
{
public:
  enum
  {
    /// Bytes of the login digest.
    DIGEST_LENGTH = 16
  };

  /// baseDirectory may be null; relative file names are read from it.
  explicit OvServerUserInfo(const char *baseDirectory = nullptr);
  virtual ~OvServerUserInfo();

  OvServerUserInfo(const OvServerUserInfo &) = delete;
  OvServerUserInfo &operator=(const OvServerUserInfo &) = delete;

  void setBaseDirectory(const char *baseDirectory);
  /// Reads the file from scratch; true only when it was read whole and held
  /// the header.
  bool readFile(const char *fileName);

  /// The login check: whether digest (DIGEST_LENGTH bytes) is the MD5 of
  /// serverKey, seed and the user's password, in that order.
  /// logFailureVerbosely adds a line on what went into the check, without
  /// any of the secrets.
  bool matchUserPassword(const char *user, const unsigned char *digest,
                         const char *seed, const char *serverKey,
                         bool logFailureVerbosely) const;
  /// A copy of the user's groups; empty (with a line) for an unknown user.
  std::set<std::string> getUsersGroups(const char *user) const;
  /// Whether the file asked not to be used.
  bool getDoNotUse() const { return myDoNotUse; }
  /// Users and their groups (never passwords).
  void logUsers() const;

  /// Keyword handlers of the file.
  bool v1HeaderCallback(OvArgumentBuilder *arg);
  bool v1UserCallback(OvArgumentBuilder *arg);
  bool v1DoNotUseCallback(OvArgumentBuilder *arg);

protected:
  /// Takes away the handlers of the lines that follow the header.
  void removeBodyHandlers();

  OvMutex myDataMutex;
  std::map<std::string, std::string> myPasswords;
  std::map<std::string, std::unique_ptr<std::set<std::string>>> myGroups;
  OvRetFunctor1C<bool, OvServerUserInfo, OvArgumentBuilder *> myV1HeaderCB;
  OvRetFunctor1C<bool, OvServerUserInfo, OvArgumentBuilder *> myV1UserCB;
  OvRetFunctor1C<bool, OvServerUserInfo, OvArgumentBuilder *> myV1DoNotUseCB;
  OvFileParser myParser;
  bool myGotHeader;
  bool myDoNotUse;
};

#endif // OVSERVERUSERINFO_H
