#include "OvQRobotServerInfo.h"

#include "OvQ.h"

const OvQRobotServerInfo OvQRobotServerInfo::NULL_SERVER_INFO(QString(), 0, QString());

OvQRobotServerInfo::OvQRobotServerInfo() :
  myServerHostName(),
  myServerPort(DEFAULT_PORT),
  myName(),
  myHostText()
{
}

OvQRobotServerInfo::OvQRobotServerInfo(const QString &hostName, int port, const QString &name) :
  myServerHostName(),
  myServerPort(port),
  myName(),
  myHostText()
{
  OvQ::toText(&myServerHostName, hostName);
  OvQ::toText(&myName, name);
}

OvQRobotServerInfo::OvQRobotServerInfo(const QString &serverText) :
  myServerHostName(),
  myServerPort(parsePort(serverText)),
  myName(),
  myHostText()
{
  OvQ::toText(&myServerHostName, parseHost(serverText));
}

OvQRobotServerInfo::OvQRobotServerInfo(const OvQRobotServerInfo &other) = default;

OvQRobotServerInfo &OvQRobotServerInfo::operator=(const OvQRobotServerInfo &other)
{
  if (this != &other) {
    myServerHostName = other.myServerHostName;
    myServerPort = other.myServerPort;
    myName = other.myName;
    myHostText = other.myHostText;
  }
  return *this;
}

OvQRobotServerInfo::~OvQRobotServerInfo() = default;

void OvQRobotServerInfo::set(const QString &hostName, int port, const QString &name)
{
  OvQ::toText(&myServerHostName, hostName);
  myServerPort = port;
  OvQ::toText(&myName, name);
  myHostText.clear();
}

void OvQRobotServerInfo::setServerHostName(const QString &hostName)
{
  OvQ::toText(&myServerHostName, hostName);
  myHostText.clear();
}

void OvQRobotServerInfo::setServerPort(int port)
{
  myServerPort = port;
  myHostText.clear();
}

void OvQRobotServerInfo::setName(const QString &name)
{
  OvQ::toText(&myName, name);
}

const char *OvQRobotServerInfo::serverHostName() const
{
  return myServerHostName.c_str();
}

int OvQRobotServerInfo::serverPort() const
{
  return myServerPort;
}

const char *OvQRobotServerInfo::serverText() const
{
  if (!myName.empty())
    return myName.c_str();
  return hostText();
}

const char *OvQRobotServerInfo::hostText() const
{
  if (myServerPort == DEFAULT_PORT)
    return myServerHostName.c_str();
  if (myHostText.empty())
    myHostText = myServerHostName + ":" + std::to_string(myServerPort);
  return myHostText.c_str();
}

QStringList OvQRobotServerInfo::parseServerList(const QString &text)
{
  QStringList servers;
  const QStringList entries = text.split(',', Qt::SkipEmptyParts);
  for (const QString &entry : entries) {
    const QString server = entry.trimmed();
    if (!server.isNull())
      servers.append(server);
  }
  return servers;
}

QString OvQRobotServerInfo::parseHost(const QString &serverText)
{
  const int colonPos = serverText.indexOf(':');
  const QString host = (colonPos < 0) ? serverText : serverText.left(colonPos);
  if (host.isEmpty())
    return QString("");
  return host;
}

int OvQRobotServerInfo::parsePort(const QString &serverText)
{
  const int colonPos = serverText.indexOf(':');
  if (colonPos < 0)
    return DEFAULT_PORT;
  bool isNumber = false;
  const int port = serverText.mid(colonPos + 1).toInt(&isNumber, 10);
  if (!isNumber)
    return DEFAULT_PORT;
  return port;
}
