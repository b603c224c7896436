#include "OvQRobotServerInfo.h"

#include "OvQ.h"

#include <QCoreApplication>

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

namespace
{
/// How the text after a server's first colon reads as a port.
enum class PortText
{
  NONE,     ///< no colon, or a host followed by a colon alone: the default port
  IN_RANGE, ///< decimal digits alone, naming a number from 1 to 65535
  REFUSED   ///< anything else: a number outside it (however many digits), or
            ///< a text that is not all digits ("abc", "99999x", "-1", "1:2",
            ///< two servers whose comma was lost), or a colon with no host
};

bool isAllDigits(const QString &text)
{
  if (text.isEmpty())
    return false;
  for (const QChar c : text)
  {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  }
  return true;
}

PortText readPort(const QString &serverText, int *port)
{
  const int colonPos = serverText.indexOf(':');
  if (colonPos < 0)
    return PortText::NONE;
  const QString rest = serverText.mid(colonPos + 1);
  // "robot1:" leaves the port out; a colon alone names neither host nor
  // port, and is a slip rather than the default robot.
  if (rest.isEmpty())
    return colonPos > 0 ? PortText::NONE : PortText::REFUSED;
  if (!isAllDigits(rest))
    return PortText::REFUSED;
  // Digits too many for any integer are still a number, and no port.
  bool isNumber = false;
  const qlonglong number = rest.toLongLong(&isNumber, 10);
  if (!isNumber || number < OvQRobotServerInfo::MIN_PORT || number > OvQRobotServerInfo::MAX_PORT)
    return PortText::REFUSED;
  *port = static_cast<int>(number);
  return PortText::IN_RANGE;
}
} // namespace

int OvQRobotServerInfo::parsePort(const QString &serverText)
{
  int port = DEFAULT_PORT;
  switch (readPort(serverText, &port))
  {
  case PortText::IN_RANGE:
    return port;
  case PortText::REFUSED:
    return NO_PORT;
  case PortText::NONE:
    break;
  }
  return DEFAULT_PORT;
}

bool OvQRobotServerInfo::isPortOutOfRange(const QString &serverText)
{
  int port = DEFAULT_PORT;
  return readPort(serverText, &port) == PortText::REFUSED;
}

QString OvQRobotServerInfo::findPortOutOfRange(const QString &serverList)
{
  for (const QString &server : parseServerList(serverList))
  {
    if (isPortOutOfRange(server))
      return server;
  }
  return QString();
}

QString OvQRobotServerInfo::portOutOfRangeMessage(const QString &serverText)
{
  return QCoreApplication::translate("OvQRobotServerInfo",
                                     "Robot server \"%1\": the port must be a number from %2 to %3.")
      .arg(serverText)
      .arg(MIN_PORT)
      .arg(MAX_PORT);
}
