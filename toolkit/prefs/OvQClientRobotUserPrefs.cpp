/*
 * Keeps a request interval for each data type name, plus the connection options, and moves them
 * between memory, the settings and other objects of the class. The constructor starts from the
 * built-in values, and a read lays the saved ones over them. doSaveState() and doReadState() must
 * agree on keys and groups, so a change to one needs the same change in the other. Interval
 * changes are queued by postSignal() and come back through customEvent(), which emits the real
 * signals. The interval maps share one recursive mutex, since methods that hold it call one
 * another.
 */
#include "OvQClientRobotUserPrefs.h"

#include "OvQAssert.h"
#include "OvQClientDataTypes.h"
#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSettings>
#include <QVariant>

namespace {

// The request intervals every object starts with, in milliseconds.
struct BuiltInInterval
{
  const char *name;
  int interval;
};
// Serves both as the starting content of every object and as the values setRequestInterval() goes
// back to. The names are compared and converted as Latin-1, so an entry must stay within that
// character set.
const BuiltInInterval BUILT_IN_INTERVALS[] = {
    {"robotData", 100},          {"auxTextData", 1000},      {"cameraData", 600},
    {"commMonitorData", 500},    {"dockData", 300},          {"locData", 500},
    {"mappingData", 1000},       {"pathData", 500},          {"videoData", 300},
    {"slowVideoData", 1000},     {"statusSafeDriveData", 300}, {"pathPlannerStatus", 0},
    {"goalName", 0},             {"autoDockInfo", 300},      {"locState", 300},
    {"deliveryState", 300},      {"audioRecLev", 4000},      {"audioVolume", 4000},
};

/// The built-in interval of the name, -1 for a name without one.
int builtInInterval(const QString &name)
{
  for (const BuiltInInterval &entry : BUILT_IN_INTERVALS)
    if (name == QLatin1String(entry.name))
      return entry.interval;
  return -1;
}

const QString CUSTOM_TYPES_KEY = QStringLiteral("/customTypes");
const QString INTERVALS_GROUP = QStringLiteral("/Intervals");
const QString MONITOR_GROUP = QStringLiteral("/Monitor");

// Saving, removing and reading an interval all build the key here, so the three find the same
// entry even for a name that needs escaping.
QString intervalKey(const QString &name)
{
  // Custom names come from robot servers.
  return QLatin1Char('/') + OvQUserPrefs::escapeName(name);
}

} // namespace

/// The values; the interval maps are ordered by name, which for the 8-bit
/// names of the data types is their byte order.
struct OvQClientRobotUserPrefs::Data
{
  /// Guards the two interval maps: producers read them on the GUI thread,
  /// and the camera list records each camera's intervals from a
  /// connection's loop thread.
  mutable QRecursiveMutex intervalMutex;
  // An entry can hold -1: the name is then known, but has no interval. A lookup cannot tell this
  // from a missing name, while the list of custom types and getRequestIntervalTypes() still
  // include it.
  QMap<QString, int> requestIntervals;
  // Factory intervals registered at run time. They are not written to the settings; setPrefs()
  // hands them on and createDefault() applies them.
  QMap<QString, int> defaultIntervals;
  bool isTcpOnly = false;
  bool isRetryConnect = true;
  int connectTimeout = 10;
  int degradedHeartbeat = 1500;
  int failedHeartbeat = 10000;
  int degradedAck = 1500;
  int failedAck = 10000;
  double udpAckRatio = 0.8;
  int missedVideoThreshold = 6;
  int backupTimeout = 10;
};

OvQClientRobotUserPrefs::OvQClientRobotUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myData(new Data)
{
  // Must come before the read below: readRequestIntervals() falls back on the interval already in
  // the map when an entry is missing or negative.
  for (const BuiltInInterval &entry : BUILT_IN_INTERVALS)
    myData->requestIntervals.insert(QString::fromLatin1(entry.name), entry.interval);

  // Without readNow the constructor leaves the settings alone, which lets clone() and
  // createDefault() build working copies. The virtual calls made here reach the versions of this
  // class, not overrides in a subclass.
  if (readNow)
  {
    readState();
    // Written back at once, so the group is complete right after start-up.
    saveState();
    connectSaveOnQuit();
  }
}

OvQClientRobotUserPrefs::~OvQClientRobotUserPrefs() = default;

// Makes this object equal to the other one, except that its extra registered defaults stay.
// Returns false, with nothing changed, for null or an object of another class; true does not mean
// that a value differed.
bool OvQClientRobotUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  const OvQClientRobotUserPrefs *prefs = qobject_cast<const OvQClientRobotUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // The source is locked as well, because its maps are walked below. When the source is this
  // object, the same thread takes the same mutex twice, which only a recursive mutex allows.
  QMutexLocker<QRecursiveMutex> fromLocker(&prefs->myData->intervalMutex);
  if (prefs == this)
    return true;

  bool isChanged = false;
  const Data &from = *prefs->myData;
  for (auto it = from.requestIntervals.constBegin(); it != from.requestIntervals.constEnd(); ++it)
  {
    // A name not held here reads as -1. A new name with 500 is therefore a change from -1 to 500
    // and is inserted, while a new name with -1 counts as equal and is skipped.
    const int old = getRequestInterval(it.key());
    if (old == it.value())
      continue;
    isChanged = true;
    if (old >= 0)
      qDebug("OvQClientRobotUserPrefs::setPrefs() %s interval changed = %i old = %i",
             qPrintable(it.key()), it.value(), old);
    myData->requestIntervals.insert(it.key(), it.value());
    // Queued, not emitted: receivers run only after the copy is finished and the locks are
    // released, so they do not see half-copied values.
    postSignal(REQUEST_INTERVAL_CHANGED_SIGNAL, it.key(), it.value());
  }

  // Merged without a signal and without counting as a change, since a registered default does not
  // alter an interval in use.
  for (auto it = from.defaultIntervals.constBegin(); it != from.defaultIntervals.constEnd(); ++it)
    myData->defaultIntervals.insert(it.key(), it.value());

  // Names are collected first and removed in a second loop, because removing an entry would
  // invalidate the iterator that walks the map. An erased name gets no interval signal of its own,
  // only the general one at the end.
  QStringList erased;
  for (auto it = myData->requestIntervals.constBegin(); it != myData->requestIntervals.constEnd();
       ++it)
    if (!from.requestIntervals.contains(it.key()))
      erased.append(it.key());
  for (const QString &name : erased)
  {
    qDebug("OvQClientRobotUserPrefs() erasing %s", qPrintable(name));
    myData->requestIntervals.remove(name);
    isChanged = true;
  }

  // Generic, so that one helper serves the bool, int and double options. It assigns only on a
  // difference and records that in isChanged.
  auto copy = [&isChanged](auto &to, const auto &value) {
    if (to != value)
    {
      to = value;
      isChanged = true;
    }
  };
  copy(myData->isTcpOnly, from.isTcpOnly);
  copy(myData->isRetryConnect, from.isRetryConnect);
  copy(myData->connectTimeout, from.connectTimeout);
  copy(myData->degradedHeartbeat, from.degradedHeartbeat);
  copy(myData->failedHeartbeat, from.failedHeartbeat);
  copy(myData->degradedAck, from.degradedAck);
  copy(myData->failedAck, from.failedAck);
  copy(myData->udpAckRatio, from.udpAckRatio);
  copy(myData->missedVideoThreshold, from.missedVideoThreshold);
  copy(myData->backupTimeout, from.backupTimeout);

  // One general signal covers the whole copy, and none is posted when nothing differed. Being
  // posted last, it arrives after the interval signals queued above.
  if (isChanged)
    postSignal(PREFS_CHANGED_SIGNAL);
  return true;
}

// The copy has no parent and does not read the settings. Its intervals that differ from the
// built-in ones queue signals to the copy itself, not to this object.
OvQUserPrefs *OvQClientRobotUserPrefs::clone()
{
  OvQClientRobotUserPrefs *copy = new OvQClientRobotUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

// Builds an object with the built-in values, then adds the defaults registered here, so that
// custom types are not lost when the user goes back to defaults.
OvQUserPrefs *OvQClientRobotUserPrefs::createDefault()
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  OvQClientRobotUserPrefs *prefs = new OvQClientRobotUserPrefs(false);
  // The registered defaults of custom data types are their factory values.
  for (auto it = myData->defaultIntervals.constBegin(); it != myData->defaultIntervals.constEnd();
       ++it)
  {
    prefs->setDefaultRequestInterval(it.key(), it.value());
    // Only a name without an interval takes the registered value. A custom type registered with
    // 2000 gets 2000, while a registered 2000 for "robotData" leaves its built-in 100 in place.
    if (prefs->getRequestInterval(it.key()) == -1)
      prefs->setRequestInterval(it.key(), it.value());
  }
  return prefs;
}

QString OvQClientRobotUserPrefs::getGroupName() const
{
  return QStringLiteral("/Client");
}

void OvQClientRobotUserPrefs::doSaveState(QSettings *settings)
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  OvQClientDataTypes *types = OvQClientDataTypes::getIt();

  // A custom name is listed even when its interval is -1 and its key is removed below. The next
  // read then still finds the name and gives it an entry.
  QStringList customTypes;
  for (auto it = myData->requestIntervals.constBegin(); it != myData->requestIntervals.constEnd();
       ++it)
    if (types->isCustomDataType(it.key()))
      customTypes.append(it.key());
  settings->setValue(CUSTOM_TYPES_KEY, joinNames(customTypes));

  settings->beginGroup(INTERVALS_GROUP);
  for (auto it = myData->requestIntervals.constBegin(); it != myData->requestIntervals.constEnd();
       ++it)
  {
    const QString &name = it.key();
    // Standard names with a fixed interval are neither written nor removed.
    if (types->isIntervalFixed(name) && !types->isCustomDataType(name))
      continue;
    // Removing the key clears a value left by an earlier save. Otherwise the next read would bring
    // the old interval back instead of keeping the one the object starts with.
    if (it.value() < 0)
      settings->remove(intervalKey(name));
    else
      settings->setValue(intervalKey(name), it.value());
  }
  // Each group has to be closed before the next keys are written, because QSettings puts the open
  // group in front of every key; the leading slash does not make a key absolute.
  settings->endGroup();

  settings->setValue(QStringLiteral("/isTcpOnly"), myData->isTcpOnly);
  settings->setValue(QStringLiteral("/isRetryConnect"), myData->isRetryConnect);
  settings->setValue(QStringLiteral("/connectTimeout"), myData->connectTimeout);
  settings->setValue(QStringLiteral("/missedVideoThreshold"), myData->missedVideoThreshold);
  settings->setValue(QStringLiteral("/backupTimeout"), myData->backupTimeout);

  settings->beginGroup(MONITOR_GROUP);
  settings->setValue(QStringLiteral("/degradedHeartbeat"), myData->degradedHeartbeat);
  settings->setValue(QStringLiteral("/failedHeartbeat"), myData->failedHeartbeat);
  settings->setValue(QStringLiteral("/degradedAck"), myData->degradedAck);
  settings->setValue(QStringLiteral("/failedAck"), myData->failedAck);
  settings->setValue(QStringLiteral("/udpAckRatio"), myData->udpAckRatio);
  settings->endGroup();
}

// Every value uses the current one as its fallback, so a missing entry leaves the object as it
// was. Reading intervals posts no signal.
void OvQClientRobotUserPrefs::doReadState(QSettings *settings)
{
  // Read before the group is opened, since the list is stored beside "/Intervals" and not inside
  // it. It is the only source of the custom names, which the table of standard types does not
  // know.
  const QStringList customTypes =
      splitNames(readTextEntry(settings, CUSTOM_TYPES_KEY, QString()));

  settings->beginGroup(INTERVALS_GROUP);
  readRequestIntervals(OvQClientDataTypes::getIt()->getDataTypeList(), settings);
  readRequestIntervals(customTypes, settings);
  settings->endGroup();

  // These three go through their setters, so each emits prefsChanged() at once, even for an
  // unchanged value. The options after them are stored directly and emit nothing.
  setTcpOnly(readBoolEntry(settings, QStringLiteral("/isTcpOnly"), myData->isTcpOnly));
  setRetryConnect(
      readBoolEntry(settings, QStringLiteral("/isRetryConnect"), myData->isRetryConnect));
  setConnectTimeout(
      readNumEntry(settings, QStringLiteral("/connectTimeout"), myData->connectTimeout));
  myData->missedVideoThreshold =
      readNumEntry(settings, QStringLiteral("/missedVideoThreshold"), myData->missedVideoThreshold);
  myData->backupTimeout =
      readNumEntry(settings, QStringLiteral("/backupTimeout"), myData->backupTimeout);

  settings->beginGroup(MONITOR_GROUP);
  myData->degradedHeartbeat =
      readNumEntry(settings, QStringLiteral("/degradedHeartbeat"), myData->degradedHeartbeat);
  myData->failedHeartbeat =
      readNumEntry(settings, QStringLiteral("/failedHeartbeat"), myData->failedHeartbeat);
  myData->degradedAck =
      readNumEntry(settings, QStringLiteral("/degradedAck"), myData->degradedAck);
  myData->failedAck = readNumEntry(settings, QStringLiteral("/failedAck"), myData->failedAck);
  myData->udpAckRatio =
      readDoubleEntry(settings, QStringLiteral("/udpAckRatio"), myData->udpAckRatio);
  settings->endGroup();
}

// Expects the caller to have opened the intervals group. Empty names are skipped; a name listed
// twice is just read twice.
void OvQClientRobotUserPrefs::readRequestIntervals(const QStringList &names, QSettings *settings)
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  for (const QString &name : names)
  {
    if (name.isEmpty())
      continue;
    const int def = getRequestInterval(name);
    const QString key = intervalKey(name);
    int interval = readNumEntry(settings, key, def);
    // A negative interval is never saved: the key is removed instead.
    if (interval < 0 && interval != def)
    {
      qDebug("OvQClientRobotUserPrefs::readRequestIntervals() %s interval %i out of range; using %i",
             qPrintable(name), interval, def);
      interval = def;
    }
    myData->requestIntervals.insert(name, interval);
  }
}

int OvQClientRobotUserPrefs::getRequestInterval(const QString &name) const
{
  // Several callers, such as setPrefs() and setRequestInterval(), already hold this mutex, so it
  // has to stay recursive.
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  if (name.isEmpty())
    return -1;
  return myData->requestIntervals.value(name, -1);
}

bool OvQClientRobotUserPrefs::isTcpOnly() const { return myData->isTcpOnly; }
bool OvQClientRobotUserPrefs::isRetryConnect() const { return myData->isRetryConnect; }
int OvQClientRobotUserPrefs::getConnectTimeout() const { return myData->connectTimeout; }

// Lists only names the object holds, so a standard type without an entry is left out. Custom names
// pass because the table reports an unknown key as not fixed.
QStringList OvQClientRobotUserPrefs::getRequestIntervalTypes() const
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  OvQClientDataTypes *types = OvQClientDataTypes::getIt();
  QStringList names;
  for (auto it = myData->requestIntervals.constBegin(); it != myData->requestIntervals.constEnd();
       ++it)
    if (!types->isIntervalFixed(it.key()))
      names.append(it.key());
  return names;
}

int OvQClientRobotUserPrefs::getDegradedHeartbeatThreshold() const
{
  return myData->degradedHeartbeat;
}
int OvQClientRobotUserPrefs::getFailedHeartbeatThreshold() const
{
  return myData->failedHeartbeat;
}
int OvQClientRobotUserPrefs::getDegradedAckThreshold() const { return myData->degradedAck; }
int OvQClientRobotUserPrefs::getFailedAckThreshold() const { return myData->failedAck; }
double OvQClientRobotUserPrefs::getUdpAckRatio() const { return myData->udpAckRatio; }
int OvQClientRobotUserPrefs::getBackupTimeout() const { return myData->backupTimeout; }
int OvQClientRobotUserPrefs::getMissedVideoThreshold() const
{
  return myData->missedVideoThreshold;
}

void OvQClientRobotUserPrefs::setRequestInterval(const QString &name, int interval)
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  // Compares the interval given, not the one that would be stored. With "robotData" at its
  // built-in 100, a call with -1 still goes on, stores 100 again and posts both signals; a call
  // with 100 returns here.
  if (name.isEmpty() || getRequestInterval(name) == interval)
    return;
  // A negative interval puts the built-in one back (none for a custom name).
  const int stored = interval < 0 ? builtInInterval(name) : interval;
  myData->requestIntervals.insert(name, stored);
  // The order matters: events of equal priority are delivered as posted, so receivers hear of the
  // single interval before the general change. As the first signal may carry a negative number,
  // getRequestInterval() is the way to learn the stored one.
  postSignal(REQUEST_INTERVAL_CHANGED_SIGNAL, name, interval);
  postSignal(PREFS_CHANGED_SIGNAL);
}

void OvQClientRobotUserPrefs::setDefaultRequestInterval(const QString &name, int interval)
{
  QMutexLocker<QRecursiveMutex> locker(&myData->intervalMutex);
  if (name.isEmpty())
    return;
  myData->defaultIntervals.insert(name, interval);
}

// Emits even when the value stays the same, as do the next two setters; the threshold and ratio
// setters further down return early instead. The emission is direct, so receivers run before the
// setter returns.
void OvQClientRobotUserPrefs::setTcpOnly(bool isTcpOnly)
{
  myData->isTcpOnly = isTcpOnly;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setRetryConnect(bool isRetryConnect)
{
  myData->isRetryConnect = isRetryConnect;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setConnectTimeout(int seconds)
{
  myData->connectTimeout = seconds;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setDegradedHeartbeatThreshold(int msecs)
{
  if (myData->degradedHeartbeat == msecs)
    return;
  myData->degradedHeartbeat = msecs;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setFailedHeartbeatThreshold(int msecs)
{
  if (myData->failedHeartbeat == msecs)
    return;
  myData->failedHeartbeat = msecs;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setDegradedAckThreshold(int msecs)
{
  if (myData->degradedAck == msecs)
    return;
  myData->degradedAck = msecs;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setFailedAckThreshold(int msecs)
{
  if (myData->failedAck == msecs)
    return;
  myData->failedAck = msecs;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setUdpAckRatio(double ratio)
{
  if (myData->udpAckRatio == ratio)
    return;
  myData->udpAckRatio = ratio;
  emit prefsChanged();
}

void OvQClientRobotUserPrefs::setBackupTimeout(int minutes)
{
  myData->backupTimeout = minutes;
}

// The name and interval travel only with the interval signal and are ignored for other ids.
// postEvent() may be called from any thread and takes ownership of the event, which must therefore
// be on the heap and not be touched afterwards.
void OvQClientRobotUserPrefs::postSignal(int signalId, const QString &name, int interval)
{
  OvQEmitSignalEvent *event = signalId == REQUEST_INTERVAL_CHANGED_SIGNAL
                                  ? new OvQEmitSignalEvent(signalId, new QVariant(name),
                                                           new QVariant(interval))
                                  : new OvQEmitSignalEvent(signalId);
  QCoreApplication::postEvent(this, event);
}

// The receiving end of postSignal(), run by the event loop in the thread this object belongs to.
// Events of another kind, and signal ids not handled here, go on to the base class.
void OvQClientRobotUserPrefs::customEvent(QEvent *event)
{
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr)
  {
    OvQUserPrefs::customEvent(event);
    return;
  }
  switch (signalEvent->getSignalId())
  {
  case PREFS_CHANGED_SIGNAL:
    emit prefsChanged();
    break;
  case REQUEST_INTERVAL_CHANGED_SIGNAL:
    // The assertion also serves as the test: if a parameter is missing, the event is dropped and
    // no signal is emitted, so the pointers below are not null.
    if (!OVQ_ASSERT((signalEvent->getSignalParam() != NULL) &&
                    (signalEvent->getSignalParam2() != NULL)))
      break;
    emit requestIntervalChanged(signalEvent->getSignalParam()->toString(),
                                signalEvent->getSignalParam2()->toInt());
    break;
  default:
    OvQUserPrefs::customEvent(event);
    break;
  }
}
