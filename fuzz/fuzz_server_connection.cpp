// The server's handling of one connection, fed as a client's bytes. The
// connection is made from one end of a socket pair; the input is a flag byte
// (bit 0: the server checks logins against a user list) and packet records
// (see FuzzSupport.h) that go to the server as well-formed packets from the
// other end, which then closes. The server's answers are drained and
// dropped. Every connection must be gone once its peer closed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzServer.h"
#include "FuzzSupport.h"
#include "OvServerBase.h"
#include "OvSocket.h"

namespace
{
fuzz::FuzzServer *ourOpenServer = nullptr;
fuzz::FuzzServer *ourUserServer = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  // Kept for the whole run: a server's close waits for its connections.
  ourOpenServer = new fuzz::FuzzServer(false);
  ourUserServer = new fuzz::FuzzServer(true);
  if (!ourOpenServer->open() || !ourUserServer->open())
  {
    fprintf(stderr, "fuzz_server_connection: cannot open the servers\n");
    abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.u8();
  OvServerBase *server =
      ((flags & 1) ? ourUserServer : ourOpenServer)->server();
  std::string wire;
  for (const fuzz::PacketRecord &record : fuzz::packetRecords(input, 512))
    wire += fuzz::wireBytes(record);

  fuzz::SocketPair pair;
  if (!pair.ok())
    return 0;
  OvSocket socket;
  socket.adoptDescriptor(pair.nearEnd(), true);
  pair.releaseNear();
  server->makeNewClientFromSocket(&socket, false);

  size_t written = 0;
  bool closed = false;
  int pass = 0;
  for (; pass < 4096; ++pass)
  {
    written = pair.writeSome(wire, written);
    if (!closed && written == wire.size())
    {
      pair.shutdownWrite();
      closed = true;
    }
    server->serviceOnce();
    pair.drain();
    if (closed && server->getNumClients() == 0)
      break;
  }
  if (pass == 4096)
    fuzz::fail("fuzz_server_connection",
               "the connection stayed after its peer closed", "0 connections",
               std::to_string(server->getNumClients()) + " connections");
  return 0;
}
