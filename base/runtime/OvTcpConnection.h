#ifndef OVTCPCONNECTION_H
#define OVTCPCONNECTION_H

#include <map>
#include <string>

#include "OvDeviceConnection.h"

class OvSocket;

/// A device reached over TCP through an OvSocket: a robot's network port, or
/// a server that streams sensor data.
///
/// The connection normally owns a socket of its own, which it reuses when it
/// is opened again after a close. An owner that already holds a connected
/// socket (one accepted by a server, say) hands it over with setSocket and
/// sets the status itself; such a socket stays the owner's.
class OvTcpConnection : public OvDeviceConnection
{
public:
  /// Results of open and openConfigured besides 0 (success) and -1 (any other
  /// failure, no text). They follow the socket's error codes.
  enum Open
  {
    OPEN_NET_FAIL = 1,
    OPEN_BAD_HOST = 2,
    OPEN_NO_ROUTE = 3,
    OPEN_CON_REFUSED = 4
  };

  OvTcpConnection();
  /// Deletes the socket when it is owned.
  ~OvTcpConnection() override;

  /// Sets host and port and opens the connection.
  int open(const char *host, int port);
  /// Connects to the stored host and port. Returns 0, one of the Open
  /// results, or -1.
  int openConfigured();
  /// Host (null for "localhost") and port of the next open.
  void setPort(const char *host, int port);
  const char *getHost() const { return myHostName.c_str(); }
  int getPort() const { return myPortNum; }

  /// Uses sock from now on without owning it; an owned socket is deleted.
  void setSocket(OvSocket *sock);
  OvSocket *getSocket() { return mySocket; }
  void setStatus(int status) { myStatus = status; }

  bool openSimple() override;
  int read(char *data, unsigned int size, unsigned int msWait = 0) override;
  int write(const char *data, unsigned int size) override;
  int getStatus() override { return myStatus; }
  bool close() override;
  const char *getOpenMessage(int messageNumber) override;
  /// The time of the call: TCP gives no arrival times.
  OvTime getTimeRead(int index) override;
  bool isTimeStamping() override { return false; }

protected:
  std::map<int, std::string> myStrMap;
  bool myOwnSocket;
  OvSocket *mySocket;
  int myStatus;
  std::string myHostName;
  int myPortNum;
};

#endif // OVTCPCONNECTION_H
