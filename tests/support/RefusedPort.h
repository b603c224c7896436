#ifndef TOLVANE_TESTS_REFUSEDPORT_H
#define TOLVANE_TESTS_REFUSEDPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/// A loopback TCP port nobody listens on: a connection to it is refused at
/// once. The port was free a moment ago; nothing in the test binds it.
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
  close(fd);
  return ntohs(address.sin_port);
}

#endif // TOLVANE_TESTS_REFUSEDPORT_H
