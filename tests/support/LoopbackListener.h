#ifndef TOLVANE_TESTS_LOOPBACKLISTENER_H
#define TOLVANE_TESTS_LOOPBACKLISTENER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

/// A loopback TCP port that listens and answers nothing: the kernel takes a
/// client's connection into its queue, where hasConnection() sees it, in
/// this process or from another one, whether or not anybody accepts it.
///
///   LoopbackListener listener;
///   ... something that must not connect to listener.port() ...
///   EXPECT_FALSE(listener.hasConnection());
class LoopbackListener
{
public:
  LoopbackListener()
  {
    myFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (myFd < 0 || bind(myFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(myFd, 8) != 0 || getsockname(myFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      return;
    myPort = ntohs(address.sin_port);
  }
  ~LoopbackListener()
  {
    if (myFd >= 0)
      close(myFd);
  }
  LoopbackListener(const LoopbackListener &) = delete;
  LoopbackListener &operator=(const LoopbackListener &) = delete;

  /// The port; 0 when it could not listen.
  int port() const { return myPort; }
  /// Whether a connection has arrived by now.
  bool hasConnection() const
  {
    pollfd ready{myFd, POLLIN, 0};
    return myFd >= 0 && poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
  }

private:
  int myFd = -1;
  int myPort = 0;
};

#endif // TOLVANE_TESTS_LOOPBACKLISTENER_H
