#ifndef TOLVANE_TESTS_REFUSEDPORT_H
#define TOLVANE_TESTS_REFUSEDPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

/// A loopback TCP port nobody listens on: a connection to it is refused at
/// once. The port stays bound, without listening, until the process ends:
/// released, it could be handed to a server of a test running beside this
/// one, and a connection meant to be refused would reach that server.
inline int refusedPort()
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  return ntohs(address.sin_port);
}

#endif // TOLVANE_TESTS_REFUSEDPORT_H
