/*
 * Keeps the display choices of one map view and moves them between memory and a QSettings group.
 * Single values are plain fields, while the choices per layer, item type and scan type sit in the
 * Tables object, where a missing entry means that no choice was made. doSaveState() writes each
 * table as a list of names plus one flag per name, and doReadState() needs that list to know which
 * flags to look for. Changes are announced by prefsChanged(), followed by dataChanged() for
 * rotations, plain switches and whole copies.
 */
#include "OvQMapViewUserPrefs.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapCoordItem.h"
#include "OvQMapKeys.h"
#include "OvQMapPrototypeMgr.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtNumeric>

#include <climits>
#include <map>

/// The visibility choices. The name tables key on the name's 8-bit text and
/// keep byte order; UTF-8 gives the same order as Latin-1 for the names
/// Latin-1 can hold, and keeps names apart that it cannot.
struct OvQMapViewUserPrefs::Tables
{
  // A layer appears here only once setShowMapLayer() was called for it or a copy brought it in,
  // and only such layers are saved.
  std::map<int, bool> layers;
  std::map<QByteArray, bool> scanTypes;
  std::map<QByteArray, bool> itemTypes;

  // This makes the key of the in-memory tables only. Settings keys are made by
  // OvQMapKeys::toKey(), so the two must not be swapped.
  static QByteArray toKey(const QString &name) { return name.toUtf8(); }
  // Names come out in the byte order of the table: "Zone" precedes "area", because the byte 0x5A
  // is below 0x61.
  static QStringList names(const std::map<QByteArray, bool> &table)
  {
    QStringList list;
    for (const auto &entry : table)
      list.append(QString::fromUtf8(entry.first));
    return list;
  }
};

namespace {

// The two ranges meet at 0.1, so any accepted minimum is at most any accepted maximum, and the
// setters need not compare one limit with the other.
const double MIN_ZOOM_LOW = 1e-7;
const double MIN_ZOOM_HIGH = 0.1;
const double MAX_ZOOM_LOW = 0.1;
const double MAX_ZOOM_HIGH = 1000;

/// The stored choice, or the given default when there is none.
bool lookUp(const std::map<QByteArray, bool> &table, const QString &name, bool def)
{
  // find() is used rather than operator[], which would insert an entry: a mere query would then
  // turn up in the saved list as a choice.
  auto it = table.find(name.toUtf8());
  return it != table.end() ? it->second : def;
}

} // namespace

OvQMapViewUserPrefs::OvQMapViewUserPrefs(const QString &group, bool readNow, QObject *parent,
                                         const char *name)
  : OvQUserPrefs(parent, name),
    myGroupName(group.isEmpty() ? QStringLiteral("/MapViewPrefs") : group),
    myIsCenterRobot(false),
    myIsShowGrid(false),
    myIsShowOrigin(false),
    myIsShowPoints(true),
    myIsShowLines(true),
    myUserDegreesRotated(0),
    myDirectionalDegreesRotated(0),
    myIsDirectional(false),
    myMinZoom(0.0001),
    myMaxZoom(10.0),
    myGridSize(1000),
    myTables(std::make_unique<Tables>())
{
  // Reading comes last because doReadState() uses the present fields as fallbacks and writes into
  // myTables. Objects made by clone() and createDefault() skip this step and are not connected to
  // save on quit.
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

// The destructor is defined here, where Tables is a complete type; the unique_ptr could not delete
// it from the header, which only declares it.
OvQMapViewUserPrefs::~OvQMapViewUserPrefs() = default;

bool OvQMapViewUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQMapViewUserPrefs *prefs = qobject_cast<const OvQMapViewUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // The group is taken over too, so from here on getGroupName() answers with the other object's
  // group.
  myGroupName = prefs->myGroupName;
  myIsCenterRobot = prefs->myIsCenterRobot;
  myIsShowGrid = prefs->myIsShowGrid;
  myIsShowOrigin = prefs->myIsShowOrigin;
  myIsShowPoints = prefs->myIsShowPoints;
  myIsShowLines = prefs->myIsShowLines;
  myUserDegreesRotated = prefs->myUserDegreesRotated;
  myDirectionalDegreesRotated = prefs->myDirectionalDegreesRotated;
  myIsDirectional = prefs->myIsDirectional;
  myMinZoom = prefs->myMinZoom;
  myMaxZoom = prefs->myMaxZoom;
  myGridSize = prefs->myGridSize;
  // The tables are copied by value, so later changes in one object do not show in the other. The
  // test spares copying the tables onto themselves.
  if (prefs != this)
    *myTables = *prefs->myTables;
  // Sent once for the whole copy, and without comparing old and new values, unlike in the single
  // setters.
  emitBoth();
  return true;
}

OvQUserPrefs *OvQMapViewUserPrefs::clone()
{
  // The copy is created without a parent, so the caller owns it.
  OvQMapViewUserPrefs *copy = new OvQMapViewUserPrefs(myGroupName, false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQMapViewUserPrefs::createDefault()
{
  return new OvQMapViewUserPrefs(myGroupName, false);
}

QString OvQMapViewUserPrefs::getGroupName() const
{
  return myGroupName;
}

void OvQMapViewUserPrefs::doSaveState(QSettings *settings)
{
  // A failed write is only logged, and the remaining values are still written.
  auto write = [settings](const QString &key, const QVariant &value, const char *name) {
    settings->setValue(key, value);
    if (settings->status() != QSettings::NoError)
      qDebug("OvQMapViewUserPrefs::saveState() error saving %s", name);
  };
  write(QStringLiteral("/isCenterRobot"), isCenterRobot(), "isCenterRobot");
  write(QStringLiteral("/isDirectional"), isDirectional(), "isDirectional");
  write(QStringLiteral("/userDegreesRotated"), getUserDegreesRotated(), "userDegreesRotated");
  write(QStringLiteral("/dirDegreesRotated"), getDirectionalDegreesRotated(),
        "directionalDegreesRotated");
  write(QStringLiteral("/minZoom"), getMinZoom(), "minZoom");
  write(QStringLiteral("/maxZoom"), getMaxZoom(), "maxZoom");
  write(QStringLiteral("/gridSize"), getGridSize(), "gridSize");
  write(QStringLiteral("/isShowGrid"), isShowGrid(), "isShowGrid");
  write(QStringLiteral("/isShowOrigin"), isShowOrigin(), "isShowOrigin");
  write(QStringLiteral("/isShowPoints"), isShowPoints(), "isShowPoints");
  write(QStringLiteral("/isShowLines"), isShowLines(), "isShowLines");

  // The ids are listed because reading looks for no others. With layer 1 shown and layer 3 hidden,
  // "/layers" holds "1|3", and the group below gets layer_1 = true and layer_3 = false.
  QStringList layers;
  for (const auto &entry : myTables->layers)
    layers.append(QString::number(entry.first));
  settings->setValue(QStringLiteral("/layers"), layers.join(QLatin1Char('|')));
  settings->beginGroup(QStringLiteral("/isShowLayer"));
  for (const auto &entry : myTables->layers)
    settings->setValue(QStringLiteral("/layer_%1").arg(entry.first), entry.second);
  settings->endGroup();

  // The plain values and layers are stored by now, so a missing key object costs only the item and
  // scan type tables.
  OvQMapKeys *keys = OvQMapKeys::getIt();
  if (!OVQ_ASSERT(keys != NULL))
    return;

  // Names come from map files and servers: the list and the keys carry them
  // escaped. An empty name could not be read back and is left out.
  auto writeTable = [&](const std::map<QByteArray, bool> &table, const QString &listKey,
                        const QString &group) {
    QStringList names = Tables::names(table);
    // A null QString compares equal to an empty one in Qt, so this drops an empty name from the
    // list, matching the skip in the loop below.
    names.removeAll(QString());
    // joinNames() must stay the counterpart of splitNames() in doReadState(), or the names would
    // not come back as they were.
    settings->setValue(listKey, joinNames(names));
    settings->beginGroup(group);
    for (const auto &entry : table)
    {
      // setShowScanType() accepts an empty name, so a table can hold one.
      if (entry.first.isEmpty())
        continue;
      const QString key = keys->toKey(QString::fromUtf8(entry.first));
      qDebug("OvQMapViewUserPrefs::doSaveState setting %s = %i", qPrintable(key),
             static_cast<int>(entry.second));
      settings->setValue(key, entry.second);
    }
    settings->endGroup();
  };
  writeTable(myTables->itemTypes, QStringLiteral("/types"), QStringLiteral("/isShowItem"));
  writeTable(myTables->scanTypes, QStringLiteral("/scanTypes"), QStringLiteral("/isShowScan"));
}

void OvQMapViewUserPrefs::doReadState(QSettings *settings)
{
  // Without a stored key the setter is not called and the field stays as it is. When the key
  // exists and its value differs, the setter signals during the read.
  const QString centerKey = QStringLiteral("/isCenterRobot");
  if (settings->contains(centerKey))
    setCenterRobot(readBoolEntry(settings, centerKey, isCenterRobot()));
  const QString directionalKey = QStringLiteral("/isDirectional");
  if (settings->contains(directionalKey))
    setDirectional(readBoolEntry(settings, directionalKey, isDirectional()));
  setUserDegreesRotated(
      readDoubleEntry(settings, QStringLiteral("/userDegreesRotated"), getUserDegreesRotated()));
  setDirectionalDegreesRotated(readDoubleEntry(settings, QStringLiteral("/dirDegreesRotated"),
                                               getDirectionalDegreesRotated()));

  // Gives false for a missing key, for text that is no number and for infinity or NaN. A failed
  // conversion still overwrites *value with 0, so callers may use it only after true.
  auto readNumber = [settings](const QString &key, double *value) {
    if (!settings->contains(key))
      return false;
    bool isOk = false;
    *value = settings->value(key).toDouble(&isOk);
    return isOk && qIsFinite(*value);
  };
  // A missing key takes the else branch as well, so the message also appears when nothing was ever
  // saved. The limit then keeps its present value, as it does when the setter refuses the number.
  double value = 0;
  if (readNumber(QStringLiteral("/minZoom"), &value))
    setMinZoom(value);
  else
    qDebug("OvQMapViewUserPrefs::doReadState() error reading minZoom");
  if (readNumber(QStringLiteral("/maxZoom"), &value))
    setMaxZoom(value);
  else
    qDebug("OvQMapViewUserPrefs::doReadState() error reading maxZoom");
  const QString gridKey = QStringLiteral("/gridSize");
  bool isGridRead = false;
  int gridSize = 0;
  if (settings->contains(gridKey))
  {
    // Through 64 bits: a number too large for an int is not one.
    const qlonglong number = settings->value(gridKey).toLongLong(&isGridRead);
    // A stored 3000000000 fits in 64 bits but exceeds INT_MAX, 2147483647, so it counts as unread
    // and the present size stays. A stored 0 passes here and is refused by setGridSize().
    isGridRead = isGridRead && number >= INT_MIN && number <= INT_MAX;
    gridSize = static_cast<int>(number);
  }
  if (isGridRead)
    setGridSize(gridSize);
  else
    qDebug("OvQMapViewUserPrefs::doReadState() error reading gridSize");

  // These four are assigned directly, so a changed value sends no signal from here.
  myIsShowGrid = readBoolEntry(settings, QStringLiteral("/isShowGrid"), myIsShowGrid);
  myIsShowOrigin = readBoolEntry(settings, QStringLiteral("/isShowOrigin"), myIsShowOrigin);
  myIsShowPoints = readBoolEntry(settings, QStringLiteral("/isShowPoints"), myIsShowPoints);
  myIsShowLines = readBoolEntry(settings, QStringLiteral("/isShowLines"), myIsShowLines);

  // Skipping empty parts makes an empty list yield no layers at all instead of one layer with an
  // empty id.
  const QStringList layers = readTextEntry(settings, QStringLiteral("/layers"), QString())
                                 .split(QLatin1Char('|'), Qt::SkipEmptyParts);
  settings->beginGroup(QStringLiteral("/isShowLayer"));
  for (const QString &layer : layers)
  {
    // The key must be built exactly as in doSaveState(). A listed layer whose flag is missing is
    // passed over and gets no entry.
    const QString key = QStringLiteral("/layer_%1").arg(layer);
    if (settings->contains(key))
      setShowMapLayer(layer.toInt(), readBoolEntry(settings, key, true));
  }
  settings->endGroup();

  OvQMapKeys *keys = OvQMapKeys::getIt();
  if (!OVQ_ASSERT(keys != NULL))
    return;

  // Without a stored list, the types already known are looked up.
  auto readNames = [settings](const QString &listKey, const std::map<QByteArray, bool> &table) {
    // A freshly built object has empty tables, so without a stored list it looks up nothing.
    bool isRead = false;
    const QString text = readTextEntry(settings, listKey, QString(), &isRead);
    return isRead ? splitNames(text) : Tables::names(table);
  };

  const QStringList types = readNames(QStringLiteral("/types"), myTables->itemTypes);
  settings->beginGroup(QStringLiteral("/isShowItem"));
  for (const QString &type : types)
  {
    const QString key = keys->toKey(type);
    // With a null manager only the choice is recorded and no prototype item is switched. The type
    // then counts as shown by default, so for a type without an entry, reading false signals a
    // change and reading true does not.
    if (settings->contains(key))
      setShowMapItem(type, readBoolEntry(settings, key, true), nullptr);
  }
  settings->endGroup();

  const QStringList scanTypes = readNames(QStringLiteral("/scanTypes"), myTables->scanTypes);
  settings->beginGroup(QStringLiteral("/isShowScan"));
  for (const QString &scanType : scanTypes)
  {
    // A listed scan type without a flag is logged here, while an item type in the same state is
    // passed over silently. Neither gets an entry.
    const QString key = keys->toKey(scanType);
    if (settings->contains(key))
      setShowScanType(scanType, readBoolEntry(settings, key, true));
    else
      qDebug("OvQMapViewUserPrefs::doReadState() error reading bool for %s", qPrintable(key));
  }
  settings->endGroup();
}

bool OvQMapViewUserPrefs::isCenterRobot() const { return myIsCenterRobot; }
bool OvQMapViewUserPrefs::isShowGrid() const { return myIsShowGrid; }
bool OvQMapViewUserPrefs::isShowOrigin() const { return myIsShowOrigin; }
bool OvQMapViewUserPrefs::isShowPoints() const { return myIsShowPoints; }
bool OvQMapViewUserPrefs::isShowLines() const { return myIsShowLines; }
bool OvQMapViewUserPrefs::isDirectional() const { return myIsDirectional; }
double OvQMapViewUserPrefs::getUserDegreesRotated() const { return myUserDegreesRotated; }
double OvQMapViewUserPrefs::getDirectionalDegreesRotated() const
{
  return myDirectionalDegreesRotated;
}
double OvQMapViewUserPrefs::getMinZoom() const { return myMinZoom; }
double OvQMapViewUserPrefs::getMaxZoom() const { return myMaxZoom; }
int OvQMapViewUserPrefs::getGridSize() const { return myGridSize; }

bool OvQMapViewUserPrefs::isShowScanType(const QString &type) const
{
  return lookUp(myTables->scanTypes, type, true);
}

bool OvQMapViewUserPrefs::isShowMapLayer(int layer) const
{
  auto it = myTables->layers.find(layer);
  return it != myTables->layers.end() ? it->second : true;
}

bool OvQMapViewUserPrefs::isShowMapItem(const QString &type, OvQMapPrototypeMgr *mgr) const
{
  const int visibility = mgr != nullptr ? mgr->visibility(type)
                                        : static_cast<int>(OvQMapPrototypeMgr::DEFAULT_ON);
  // The manager's visibility decides whether a stored choice counts. A stored false has no effect
  // on an ALWAYS_ON type, a type without an entry follows its default, and a visibility not named
  // here hides the type whatever is stored.
  switch (visibility)
  {
  case OvQMapPrototypeMgr::ALWAYS_ON:
    return true;
  case OvQMapPrototypeMgr::DEFAULT_ON:
    return lookUp(myTables->itemTypes, type, true);
  case OvQMapPrototypeMgr::DEFAULT_OFF:
    return lookUp(myTables->itemTypes, type, false);
  default:
    return false;
  }
}

void OvQMapViewUserPrefs::setShowMapItem(const QString &type, bool isShow,
                                         OvQMapPrototypeMgr *mgr)
{
  // An empty name is refused up front, since doSaveState() could not store a choice for it.
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(type)))
    return;
  if (type == QLatin1String("Reflector"))
    qDebug("OvQMapViewUserPrefs::setShowMapItem(Reflector) = %i", static_cast<int>(isShow));

  // Must be read before the table changes, and with the same manager, because the signal depends
  // on the difference. Hiding a DEFAULT_OFF type that has no entry stores false but sends nothing.
  const bool wasShown = isShowMapItem(type, mgr);
  myTables->itemTypes[Tables::toKey(type)] = isShow;

  if (mgr != nullptr)
  {
    // The prototype is set even when the visibility did not change, so it follows the latest call.
    OvQMapCoordItem *item = mgr->itemPrototype(type);
    if (item != nullptr)
      item->setActive(isShow);
  }

  if (wasShown != isShow)
    emit prefsChanged();
}

// Used for whole copies, switches and rotations. The table setters and setGridSize() send
// prefsChanged() alone, and the zoom setters send nothing.
void OvQMapViewUserPrefs::emitBoth()
{
  emit prefsChanged();
  emit dataChanged();
}

bool OvQMapViewUserPrefs::setBool(bool *field, bool value)
{
  // Leaving on an equal value keeps a slot that writes the value back from signalling again. The
  // result tells whether the field changed.
  if (*field == value)
    return false;
  *field = value;
  emitBoth();
  return true;
}

bool OvQMapViewUserPrefs::setDegrees(double *field, double degrees)
{
  if (degrees == *field)
    return false;
  // NaN fails this comparison too, so it is refused like a negative angle. There is no wrapping at
  // a full turn: 450 is stored as 450.
  if (!OVQ_ASSERT(degrees >= 0))
    return false;
  *field = degrees;
  emitBoth();
  return true;
}

void OvQMapViewUserPrefs::setCenterRobot(bool isCenter) { setBool(&myIsCenterRobot, isCenter); }
void OvQMapViewUserPrefs::setShowGrid(bool isShow) { setBool(&myIsShowGrid, isShow); }
void OvQMapViewUserPrefs::setShowOrigin(bool isShow) { setBool(&myIsShowOrigin, isShow); }
void OvQMapViewUserPrefs::setShowPoints(bool isShow) { setBool(&myIsShowPoints, isShow); }
void OvQMapViewUserPrefs::setShowLines(bool isShow) { setBool(&myIsShowLines, isShow); }
void OvQMapViewUserPrefs::setDirectional(bool isDirectional)
{
  setBool(&myIsDirectional, isDirectional);
}

void OvQMapViewUserPrefs::setShowScanType(const QString &type, bool isShow)
{
  // Taken before the write, as in setShowMapItem(). Showing a type that has no entry stores true
  // without a signal, since it was shown already, but the type will now be saved.
  const bool wasShown = isShowScanType(type);
  myTables->scanTypes[Tables::toKey(type)] = isShow;
  if (wasShown != isShow)
    emit prefsChanged();
}

void OvQMapViewUserPrefs::setShowMapLayer(int layer, bool isShow)
{
  // Creates the entry or replaces it, and signals on each call without comparing with the earlier
  // choice.
  myTables->layers[layer] = isShow;
  emit prefsChanged();
}

void OvQMapViewUserPrefs::setUserDegreesRotated(double degrees)
{
  setDegrees(&myUserDegreesRotated, degrees);
}

void OvQMapViewUserPrefs::setDirectionalDegreesRotated(double degrees)
{
  setDegrees(&myDirectionalDegreesRotated, degrees);
}

bool OvQMapViewUserPrefs::setMinZoom(double zoom)
{
  // The condition is written as a negated range so that NaN, for which both comparisons are false,
  // is refused. The bounds themselves are accepted, while 0.5 is not.
  if (!(zoom >= MIN_ZOOM_LOW && zoom <= MIN_ZOOM_HIGH))
  {
    qDebug("OvQMapViewUserPrefs::setMinZoom(%f) not valid", zoom);
    return false;
  }
  myMinZoom = zoom;
  return true;
}

bool OvQMapViewUserPrefs::setMaxZoom(double zoom)
{
  if (!(zoom >= MAX_ZOOM_LOW && zoom <= MAX_ZOOM_HIGH))
  {
    qDebug("OvQMapViewUserPrefs::setMaxZoom(%f) not valid", zoom);
    return false;
  }
  // Reached only for a number within the range, so a refused call leaves the earlier limit in
  // force. The return value is the caller's only notice of the outcome, as no signal is sent.
  myMaxZoom = zoom;
  return true;
}

void OvQMapViewUserPrefs::setGridSize(int mm)
{
  // The check precedes the comparison, so a size of 0 or less never reaches the field through this
  // setter.
  if (!OVQ_ASSERT(mm > 0))
    return;
  if (mm == myGridSize)
    return;
  myGridSize = mm;
  emit prefsChanged();
}
