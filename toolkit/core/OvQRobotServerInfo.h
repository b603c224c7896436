#ifndef OVQROBOTSERVERINFO_H
#define OVQROBOTSERVERINFO_H

#include <QString>
#include <QStringList>

#include <string>

/// A robot server's host, port and display name, with the texts that the
/// command line and the login box use ("robot1", "robot1:7300").
class OvQRobotServerInfo
{
public:
  static const int DEFAULT_PORT = 7272;
  /// Host empty, port 0, name empty; the answer to an index a list lacks.
  static const OvQRobotServerInfo NULL_SERVER_INFO;

  /// Host empty, port 7272, name empty.
  OvQRobotServerInfo();
  OvQRobotServerInfo(const QString &hostName, int port, const QString &name);
  /// From a server text: a host, optionally followed by a colon and a port.
  explicit OvQRobotServerInfo(const QString &serverText);
  OvQRobotServerInfo(const OvQRobotServerInfo &other);
  OvQRobotServerInfo &operator=(const OvQRobotServerInfo &other);
  virtual ~OvQRobotServerInfo();

  virtual void set(const QString &hostName, int port, const QString &name);
  virtual void setServerHostName(const QString &hostName);
  virtual void setServerPort(int port);
  virtual void setName(const QString &name);

  const char *serverHostName() const;
  int serverPort() const;
  /// The display name, or hostText() when there is none.
  const char *serverText() const;
  /// The host alone on the default port, else "host:port". Valid until this
  /// object changes.
  const char *hostText() const;

  /// The comma-separated servers, each stripped of surrounding white space.
  static QStringList parseServerList(const QString &text);
  /// The text before the first colon; empty (not null) when there is none.
  static QString parseHost(const QString &serverText);
  /// The number after the first colon; 7272 when missing or not a number.
  static int parsePort(const QString &serverText);

protected:
  std::string myServerHostName;
  int myServerPort;
  std::string myName;
  /// Built on first use by hostText(); cleared when host or port change.
  mutable std::string myHostText;
};

#endif // OVQROBOTSERVERINFO_H
