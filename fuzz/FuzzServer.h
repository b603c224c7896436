#ifndef TOLVANE_FUZZ_FUZZSERVER_H
#define TOLVANE_FUZZ_FUZZSERVER_H

// The server the connection targets talk to, and the names and login its
// seeds use. The seed maker builds the same server to learn the command
// numbers.

#include <memory>

#include "OvFunctor.h"

class OvNetPacket;
class OvServerBase;
class OvServerClient;

namespace fuzz
{
/// User and password the server with a user list accepts; no server key,
/// and connections made from a socket get no seed, so the login answer is
/// the digest of the password alone.
extern const char *const SERVER_USER;
extern const char *const SERVER_PASSWORD;

/// A server without a slow/idle thread, not listening, with four data items:
/// "alpha" echoes a text over TCP, "beta" reads numbers and answers over
/// UDP, "gamma" (group "Map") answers with nothing, "delta" (flag
/// "RETURN_SINGLE") has no handler.
class FuzzServer
{
public:
  /// withUsers: logins are checked against a list holding SERVER_USER.
  explicit FuzzServer(bool withUsers);
  ~FuzzServer();
  FuzzServer(const FuzzServer &) = delete;
  FuzzServer &operator=(const FuzzServer &) = delete;

  OvServerBase *server() { return myServer.get(); }
  /// Opens the server on a system-chosen loopback TCP port, without UDP, so
  /// that its service passes run.
  bool open();

private:
  void echo(OvServerClient *client, OvNetPacket *packet);
  void numbers(OvServerClient *client, OvNetPacket *packet);
  void nothing(OvServerClient *client, OvNetPacket *packet);

  std::unique_ptr<OvServerBase> myServer;
  OvFunctor2C<FuzzServer, OvServerClient *, OvNetPacket *> myEchoCB;
  OvFunctor2C<FuzzServer, OvServerClient *, OvNetPacket *> myNumbersCB;
  OvFunctor2C<FuzzServer, OvServerClient *, OvNetPacket *> myNothingCB;
};
} // namespace fuzz

#endif // TOLVANE_FUZZ_FUZZSERVER_H
