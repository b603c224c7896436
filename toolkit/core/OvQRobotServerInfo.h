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
  /// The TCP ports a server text may name.
  static const int MIN_PORT = 1;
  static const int MAX_PORT = 65535;
  /// What parsePort() gives for a port text that isPortOutOfRange().
  static const int NO_PORT = 0;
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
  /// The number after the first colon; 7272 without a port ("h", "h:");
  /// NO_PORT for a port isPortOutOfRange() refuses, which no connection
  /// may be given: a socket keeps only its low 16 bits and would reach
  /// another server, and a slip would reach whoever listens on 7272.
  static int parsePort(const QString &serverText);
  /// Whether the port text is refused: not digits alone naming 1 to 65535
  /// ("h:0", "h:99999", "h:-1", "h:abc", "h:9x", "a:1b:2"), or a colon with
  /// no host (":"). A text without a port ("h", "h:") names none.
  static bool isPortOutOfRange(const QString &serverText);
  /// The first server of a comma-separated list whose port is out of range,
  /// stripped of white space; null when there is none.
  static QString findPortOutOfRange(const QString &serverList);
  /// The message that refuses such a server, naming its text.
  static QString portOutOfRangeMessage(const QString &serverText);

protected:
  std::string myServerHostName;
  int myServerPort;
  std::string myName;
  /// Built on first use by hostText(); cleared when host or port change.
  mutable std::string myHostText;
};

#endif // OVQROBOTSERVERINFO_H
