/*
 * Keeps six robot server values beside the current text and history that the base class holds.
 * doSaveState() and doReadState() let the base class handle its keys first and then handle their
 * own, all in the group that accessState() has opened around them. When hasState() finds no
 * auto-connect key there, doReadLegacyState() fills the same members from a layout that stores
 * host and port apart. Reading goes partly through setters, so prefsChanged() may be emitted in
 * the middle of a read.
 */
#include "OvQRobotServerUserPrefs.h"

#include "OvQRobotServerInfo.h"

#include <QSettings>

namespace {
// QSettings drops a leading slash when it normalises a key, so "/isAutoConnect" and
// "isAutoConnect" name the same entry. These texts are the stored layout: changing one leaves the
// values users already saved unread.
const QString AUTO_CONNECT_KEY = QStringLiteral("/isAutoConnect");
const QString TIMEOUTS_GROUP = QStringLiteral("/Timeouts");
const QString NORMAL_CONN_KEY = QStringLiteral("/normalConn");
const QString LONG_CONN_KEY = QStringLiteral("/longConn");
const QString SHOW_USER_DETAILS_KEY = QStringLiteral("/showAndLogUserDetails");
const QString DELAY_SUB_ROBOT_KEY = QStringLiteral("/delaySubRobotChanges");

/// The server text of a host and port: the host alone on the default port.
QString serverText(const QString &host, int port)
{
  return QString::fromLatin1(OvQRobotServerInfo(host, port, QString()).hostText());
}
} // namespace

OvQRobotServerUserPrefs::OvQRobotServerUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQStringHistoryUserPrefs(QStringLiteral("/Robots"), false, parent, name),
    myIsAutoConnect(false),
    myIsAutoConnectThisSession(false),
    myNormalConnTimeout(30000),
    myLongConnTimeout(300000),
    myIsShowAndLogUserDetails(false),
    myIsDelaySubRobotChanges(false)
{
  // The base class is told not to read, because from its constructor the virtual calls would reach
  // its own doReadState() and not the one here. By now the defaults above are in place, and they
  // stay in force for keys that are missing.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQRobotServerUserPrefs::~OvQRobotServerUserPrefs() = default;

bool OvQRobotServerUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  // The cast gives null for a null pointer as well as for an object of another class, so both are
  // refused before anything is changed.
  const OvQRobotServerUserPrefs *prefs = qobject_cast<const OvQRobotServerUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsAutoConnect = prefs->myIsAutoConnect;
  myIsAutoConnectThisSession = prefs->myIsAutoConnectThisSession;
  myNormalConnTimeout = prefs->myNormalConnTimeout;
  myLongConnTimeout = prefs->myLongConnTimeout;
  myIsShowAndLogUserDetails = prefs->myIsShowAndLogUserDetails;
  myIsDelaySubRobotChanges = prefs->myIsDelaySubRobotChanges;
  return true;
}

OvQUserPrefs *OvQRobotServerUserPrefs::clone()
{
  // Made without reading, so the copy is not connected to save on quit and cannot write over the
  // original's entries then.
  OvQRobotServerUserPrefs *copy = new OvQRobotServerUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQRobotServerUserPrefs::createDefault()
{
  return new OvQRobotServerUserPrefs(false);
}

QString OvQRobotServerUserPrefs::getGroupName() const
{
  return QStringLiteral("/Robots");
}

void OvQRobotServerUserPrefs::doSaveState(QSettings *settings)
{
  OvQStringHistoryUserPrefs::doSaveState(settings);

  // The for-this-run flag is never saved.
  settings->setValue(AUTO_CONNECT_KEY, myIsAutoConnect);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQRobotServerUserPrefs::saveState() error saving isAutoConnect");
  settings->beginGroup(TIMEOUTS_GROUP);
  settings->setValue(NORMAL_CONN_KEY, myNormalConnTimeout);
  settings->setValue(LONG_CONN_KEY, myLongConnTimeout);
  // Closes the sub-group so that the two keys below land directly in "/Robots", where
  // doReadState() looks for them.
  settings->endGroup();
  settings->setValue(SHOW_USER_DETAILS_KEY, myIsShowAndLogUserDetails);
  settings->setValue(DELAY_SUB_ROBOT_KEY, myIsDelaySubRobotChanges);
}

void OvQRobotServerUserPrefs::doReadState(QSettings *settings)
{
  OvQStringHistoryUserPrefs::doReadState(settings);

  // The setter emits prefsChanged() when the flag changes; an observer called from here still sees
  // the former time-outs and the former values of the two flags read below.
  setAutoConnect(readBoolEntry(settings, AUTO_CONNECT_KEY, isAutoConnect()));
  settings->beginGroup(TIMEOUTS_GROUP);
  myNormalConnTimeout = readNumEntry(settings, NORMAL_CONN_KEY, myNormalConnTimeout);
  myLongConnTimeout = readNumEntry(settings, LONG_CONN_KEY, myLongConnTimeout);
  settings->endGroup();
  myIsShowAndLogUserDetails =
      readBoolEntry(settings, SHOW_USER_DETAILS_KEY, myIsShowAndLogUserDetails);
  myIsDelaySubRobotChanges =
      readBoolEntry(settings, DELAY_SUB_ROBOT_KEY, myIsDelaySubRobotChanges);
}

bool OvQRobotServerUserPrefs::hasState(QSettings *settings)
{
  // doSaveState() stores this key, so once a save has succeeded the new group counts as present
  // and the former one is no longer read.
  return settings->contains(AUTO_CONNECT_KEY);
}

QString OvQRobotServerUserPrefs::getLegacyGroupName() const
{
  return QStringLiteral("/Robot");
}

void OvQRobotServerUserPrefs::doReadLegacyState(QSettings *settings)
{
  const QString serverNameKey = QStringLiteral("/serverName");
  const QString portKey = QStringLiteral("/port");
  bool hasName = false;
  const QString host = readTextEntry(settings, serverNameKey, QString(), &hasName);
  // Host and port must both be there, otherwise the current text stays as it is. On a fresh object
  // the former current text is empty, so this call puts nothing into the history.
  if (hasName && settings->contains(portKey))
    setCurrent(serverText(host, readNumEntry(settings, portKey, OvQRobotServerInfo::DEFAULT_PORT)));

  setAutoConnect(readBoolEntry(settings, AUTO_CONNECT_KEY, isAutoConnect()));

  settings->beginGroup(QStringLiteral("/History"));
  const QString countKey = QStringLiteral("/count");
  const QString maxCountKey = QStringLiteral("/maxCount");
  if (!settings->contains(countKey))
    qDebug("OvQRobotServerUserPrefs::readState() error reading history count");
  int count = readNumEntry(settings, countKey, 0);
  // Two keys per entry; a broken count is bounded by the keys there are.
  const int keyCount = static_cast<int>(settings->childKeys().size());
  // Three entries take six keys, and with the count and the maximum the group holds eight. A
  // stored count of 1000000 then becomes 8; entries 0 to 2 are read, and 3 to 7 are only reported
  // as missing.
  if (count < 0 || count > keyCount)
  {
    qDebug("OvQRobotServerUserPrefs::readState() history count %i out of range", count);
    count = count < 0 ? 0 : keyCount;
  }
  if (!settings->contains(maxCountKey))
    qDebug("OvQRobotServerUserPrefs::readState() error reading maxCount");
  int maxCount = readNumEntry(settings, maxCountKey, getMaxHistoryCount());
  if (maxCount > maxHistoryCountBound(keyCount))
  {
    qDebug("OvQRobotServerUserPrefs::readState() maxCount %i out of range", maxCount);
    maxCount = maxHistoryCountBound(keyCount);
  }
  // A negative maximum passes the test above but is refused by the setter, which keeps the maximum
  // held before.
  setMaxHistoryCount(maxCount);
  // Entries are appended in index order, so entry 0 stays at the front as the most recent one.
  for (int i = 0; i < count; ++i)
  {
    bool hasEntryName = false;
    const QString entryHost = readTextEntry(settings, QStringLiteral("/serverName_%1").arg(i),
                                            QString(), &hasEntryName);
    const QString entryPortKey = QStringLiteral("/port_%1").arg(i);
    if (hasEntryName && settings->contains(entryPortKey))
      appendHistory(serverText(entryHost, readNumEntry(settings, entryPortKey,
                                                       OvQRobotServerInfo::DEFAULT_PORT)),
                    true);
    else
      qDebug("OvQRobotServerUserPrefs::readState() error reading history %i", i);
  }
  settings->endGroup();
}

bool OvQRobotServerUserPrefs::isAutoConnect() const
{
  return myIsAutoConnect || myIsAutoConnectThisSession;
}

int OvQRobotServerUserPrefs::getNormalConnTimeout() const
{
  return myNormalConnTimeout;
}

int OvQRobotServerUserPrefs::getLongConnTimeout() const
{
  return myLongConnTimeout;
}

bool OvQRobotServerUserPrefs::isShowAndLogPassword() const
{
  return myIsShowAndLogUserDetails;
}

bool OvQRobotServerUserPrefs::isDelaySubRobotChanges() const
{
  return myIsDelaySubRobotChanges;
}

void OvQRobotServerUserPrefs::setAutoConnect(bool isAutoConnect)
{
  // Compares with the saved flag alone. When only the for-this-run flag is set, isAutoConnect() is
  // already true, yet a call with true is still stored and announced.
  if (isAutoConnect == myIsAutoConnect)
    return;
  myIsAutoConnect = isAutoConnect;
  emit prefsChanged();
}

void OvQRobotServerUserPrefs::setAutoConnectThisSession(bool isAutoConnect)
{
  myIsAutoConnectThisSession = isAutoConnect;
}

void OvQRobotServerUserPrefs::setShowAndLogPassword(bool isShow)
{
  myIsShowAndLogUserDetails = isShow;
}
