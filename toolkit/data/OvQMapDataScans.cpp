// The scans of a map data: scan types and their data-line drawing types,
// the scan records with their points, the summary of all scans, and the
// operations that load, edit and thin out the points.

#include "OvQMapData.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQMapDataImpl.h"
#include "OvQMapDefaultPrototypesMap.h"
#include "OvQMapScan.h"

#include "OvLog.h"
#include "OvMapInterface.h"

#include <QVariant>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace
{
// Doubles as a full type name for the first or default scan and as the suffix for the others, so
// isDataLineType and getDataLineScanType have to treat it specially.
const char *const DATA_LINE_TYPE = "DataLine";
// Layer of the first scan's lines. Later named scans are registered at this value plus their
// position in myScanTypes, so the second one gets -39 and the third -38.
const int DEFAULT_DATA_LINE_LAYER = -40;

std::string toStdString(const QString &text)
{
  std::string result;
  OvQ::toText(&result, text);
  return result;
}

/// The grid coordinate of one axis: halves round towards zero, so that the
/// grid is symmetric about the origin. 64-bit so that coordinates near the
/// ends of int do not overflow on the way.
int toGrid(int value, int resolution)
{
  // One less than half a cell, so that the truncating division below leaves an exact half in the
  // cell nearer zero. With resolution 20 this is 9: 10 gives 19 / 20 = 0 and stays at 0, 11 gives
  // 20 / 20 = 1 and goes to 20, and -11 mirrors that to -20.
  const int64_t g = resolution / 2 - 1;
  const int64_t v = value;
  // The offset takes the sign of the value because C++ integer division truncates towards zero.
  // Adding g to negative values as well would shift the negative half of the grid against the
  // positive one.
  const int64_t cell = (v >= 0 ? v + g : v - g) / resolution;
  return static_cast<int>(cell * resolution);
}

/// Counts come from map file headers: a damaged one must not overflow the
/// total.
int saturatedSum(int a, int b)
{
  const int64_t sum = static_cast<int64_t>(a) + b;
  // The sum is formed in 64 bits and only then clamped, so INT_MAX + 1 yields INT_MAX instead of
  // wrapping to a negative count.
  return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, sum)));
}

// Strict ordering by x, then y. removePoints sorts and bisects with this same function, and the
// two must stay in agreement or the binary search misses points.
bool pointLess(const QPoint &a, const QPoint &b)
{
  return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

/// The distinct grid points of in, ordered by x, then y; false for a
/// resolution below 2, when out is left as it is.
bool reduceToGrid(int resolution, const std::vector<QPoint> &in, std::vector<QPoint> &out)
{
  // A resolution of 0 would divide by zero in toGrid, and 1 would make its rounding offset
  // negative, so both are turned away before any point is touched.
  if (resolution < 2)
    return false;

  // One set of y values per grid column: the nested containers drop duplicates and give the
  // ordering at the same time. At resolution 20 the points (9,0), (11,0) and (29,3) become (0,0),
  // (20,0) and (20,0), so two points remain.
  std::map<int, std::set<int>> grid;
  for (const QPoint &point : in)
    grid[toGrid(point.x(), resolution)].insert(toGrid(point.y(), resolution));

  // in and out may be the same vector: in is read completely above.
  const size_t inCount = in.size();
  // Clearing is only allowed from here on, once the grid holds everything taken from in. The count
  // for the log was saved just before for the same reason.
  out.clear();
  for (const auto &column : grid)
    for (int y : column.second)
      out.push_back(QPoint(column.first, y));

  OvLog::log(OvLog::Normal, "OvQMapData::reducePoints(%i) original count = %i new count = %i",
             resolution, static_cast<int>(inCount), static_cast<int>(out.size()));
  return true;
}
} // namespace

// ---- scan types -------------------------------------------------------------

bool OvQMapData::addScanType(const QString &type)
{
  if (hasScanType(type))
    return false;

  if (type.isEmpty())
  {
    // A request for the default type while scans exist adds nothing and still succeeds, because
    // the first scan in the list already answers for the default type in getMapScan.
    if (!myScanTypes.isEmpty())
    {
      OvLog::log(OvLog::Normal, "OvQMapData::addScanType() default scan type is %s",
                 myScanTypes.first().toLatin1().constData());
      return true;
    }
    myScanTypes.append(QString(""));
    myDataLineTypes.append(QString::fromLatin1(DATA_LINE_TYPE));
    // operator[] creates a null entry when the key is absent, so the delete does nothing in that
    // case. The reference lets the new record go straight into the map, which owns it.
    OvQMapScan *&slot = myImpl->myScanMap[std::string()];
    delete slot;
    slot = new OvQMapScan();
    OvQMapDefaultPrototypesMap().registerLineType(DATA_LINE_TYPE, DEFAULT_DATA_LINE_LAYER,
                                                 &myPrototypeMgr, QString(), QString());
    return true;
  }

  if (myScanTypes.size() == 1 && myScanTypes.first().isEmpty())
  {
    // The default scan makes way for the first named one; "DataLine" stays
    // registered, since the first named scan draws its lines with it.
    for (auto &entry : myImpl->myScanMap)
      delete entry.second;
    myImpl->myScanMap.clear();
    myScanTypes.clear();
    myDataLineTypes.clear();
  }

  // The record belongs to myScanMap once it is entered below. removeScanType and setScanTypes are
  // where it is deleted again or passed on to the default slot.
  OvQMapScan *scan = new OvQMapScan();
  // The first named scan takes the plain type name and each later one a name of its own. Adding
  // "Low" and then "High" to a map with only the default scan gives "DataLine" and
  // "High_DataLine".
  const QString dataLineType = myScanTypes.isEmpty()
                                   ? QString::fromLatin1(DATA_LINE_TYPE)
                                   : type + QLatin1String("_") + QLatin1String(DATA_LINE_TYPE);
  // Read before the append, so that it is the index the new type is about to get, starting at 0
  // for the first scan.
  const int position = static_cast<int>(myScanTypes.size());
  // myScanTypes and myDataLineTypes are parallel lists: the same index in both describes one scan.
  // getDataLineType and getDataLineScanType translate by that index, so each insertion or removal
  // has to touch both.
  myScanTypes.append(type);
  myDataLineTypes.append(dataLineType);
  myImpl->myScanMap[toStdString(type)] = scan;

  // The display name is looked up once, at registration. setScanTypeDisplay does not register the
  // line type again, so a display name has to be set before the scan type is added to appear here.
  // Without one, "Low" is shown as "Low Line".
  const QString display = tr("%1 Line").arg(toScanTypeDisplay(toStdString(type).c_str()));
  OvQMapDefaultPrototypesMap().registerLineType(toStdString(dataLineType).c_str(),
                                                position + DEFAULT_DATA_LINE_LAYER,
                                                &myPrototypeMgr,
                                                QString::fromLatin1(DATA_LINE_TYPE), display);
  return true;
}

bool OvQMapData::removeScanType(const QString &type)
{
  if (!hasScanType(type))
    return false;

  const QString lowerType = type.toLower();
  int position = -1;
  for (int i = 0; i < myScanTypes.size(); ++i)
  {
    if (myScanTypes.at(i).toLower() == lowerType)
    {
      position = i;
      break;
    }
  }
  const bool found = position >= 0;

  OvQMapScan *removed = nullptr;
  auto entry = myImpl->myScanMap.find(toStdString(type));
  if (entry == myImpl->myScanMap.end())
  {
    OvLog::log(OvLog::Normal, "OvQMapData::removeScanType(%s) cannot find entry in map",
               type.toLatin1().constData());
  }
  else
  {
    // Taken out of the map but not deleted yet, since the record may still be needed as the new
    // default scan further down.
    removed = entry->second;
    myImpl->myScanMap.erase(entry);
  }

  if (found)
  {
    // Both parallel lists lose the same index, so the scans behind it keep their own data-line
    // types.
    myScanTypes.removeAt(position);
    if (position < myDataLineTypes.size())
      myDataLineTypes.removeAt(position);
  }

  if (!myScanTypes.isEmpty())
  {
    // Other scans remain, so nothing takes over this record and its points go with it.
    delete removed;
  }
  else
  {
    // A map always has a scan: the last named one lives on as the default
    // scan, points and all.
    myScanTypes.append(QString(""));
    myDataLineTypes.append(QString::fromLatin1(DATA_LINE_TYPE));
    OvQMapScan *&slot = myImpl->myScanMap[std::string()];
    if (slot != removed)
      delete slot;
    // The record changes its key, not its address, so a pointer obtained from getMapScan for this
    // scan still holds. Removing the default scan when it is the only one therefore puts the same
    // record back.
    slot = removed != nullptr ? removed : new OvQMapScan();
    OvQMapDefaultPrototypesMap().registerLineType(DATA_LINE_TYPE, DEFAULT_DATA_LINE_LAYER,
                                                 &myPrototypeMgr, QString(), QString());
  }
  return found;
}

bool OvQMapData::setScanTypes(const std::list<std::string> &types)
{
  // An empty list is refused before anything is dropped, so the current scans stay as they are.
  if (types.empty())
    return false;

  // Unregistering goes through myDataLineTypes, so it has to happen before that list is cleared.
  // The plain "DataLine" goes too and is registered again by addScanType for the first new type.
  for (const QString &dataLineType : myDataLineTypes)
    myPrototypeMgr.unregisterType(dataLineType);
  myScanTypes.clear();
  myDataLineTypes.clear();
  // All records and their points are deleted, even for types that appear again in the new list.
  // Pointers handed out earlier by getMapScan must not be used after this.
  for (auto &entry : myImpl->myScanMap)
    delete entry.second;
  myImpl->myScanMap.clear();

  int position = 0;
  for (const std::string &type : types)
  {
    // An empty type is accepted only as the sole entry, where it creates the default scan.
    // Anywhere else the loop ends there: "A", "", "B" leaves just "A".
    if (type.empty() && (position > 0 || types.size() > 1))
    {
      OvLog::log(OvLog::Normal, "OvQMapData::setScanTypes() unexpected empty scan type, not "
                                "registering default prototype");
      break;
    }
    // The result is not looked at: a type listed twice is refused the second time by addScanType
    // and simply gives one scan.
    addScanType(QString::fromLatin1(type.c_str()));
    ++position;
  }
  return true;
}

bool OvQMapData::hasScanType(const QString &type)
{
  // Looks at the record map, not at myScanTypes, and compares the exact text including case. No
  // lock is taken here.
  return myImpl->myScanMap.find(toStdString(type)) != myImpl->myScanMap.end();
}

QStringList OvQMapData::scanTypeList()
{
  lock("OvQMapData::scanTypeList()");
  // Copied while the lock is held, so the caller can walk the list afterwards without regard to
  // later changes of the scan types.
  const QStringList result = myScanTypes;
  unlock("OvQMapData::scanTypeList()");
  return result;
}

QString OvQMapData::toScanTypeDisplay(const char *scanType)
{
  if (scanType == nullptr)
    return QString();
  const QString type = QString::fromLatin1(scanType);
  lock("OvQMapData::toScanTypeDisplay()");
  QString result = myScanTypeDisplayMap.value(type);
  unlock("OvQMapData::toScanTypeDisplay()");
  // A type with no display name, or with an empty one, is shown under its own name, so only a null
  // scanType gives an empty result for a type that has a name.
  if (result.isEmpty())
    result = type;
  return result;
}

void OvQMapData::setScanTypeDisplay(const char *scanType, const char *display)
{
  if (scanType == nullptr)
    return;
  const QString type = QString::fromLatin1(scanType);
  lock("OvQMapData::setScanTypeDisplay()");
  // A null display removes the entry, which brings toScanTypeDisplay back to showing the type
  // itself.
  if (display != nullptr)
    myScanTypeDisplayMap.insert(type, QString::fromLatin1(display));
  else
    myScanTypeDisplayMap.remove(type);
  unlock("OvQMapData::setScanTypeDisplay()");
}

// ---- data-line types ----------------------------------------------------------

bool OvQMapData::isDataLineType(const QString &type)
{
  if (type.isEmpty())
    return false;
  // Accepted without consulting the list, so the plain type counts as a data-line type even while
  // no scan in myDataLineTypes uses it.
  if (type == QLatin1String(DATA_LINE_TYPE))
    return true;
  lock("OvQMapData::isDataLineType()");
  const bool result = myDataLineTypes.contains(type);
  unlock("OvQMapData::isDataLineType()");
  return result;
}

QString OvQMapData::getDataLineType(const char *scanType)
{
  // The summary only adds up other scans and has no lines of its own to draw, so it has no
  // data-line type.
  if (OvMapInterface::isSummaryScanType(scanType))
    return QString();
  if (OvMapInterface::isDefaultScanType(scanType))
    return QString::fromLatin1(DATA_LINE_TYPE);
  QString result;
  lock("OvQMapData::getDataLineType()");
  // An unknown scan type gives index -1 and leaves the result null.
  const int position = myScanTypes.indexOf(QString::fromLatin1(scanType));
  if (position >= 0 && position < myDataLineTypes.size())
    result = myDataLineTypes.at(position);
  unlock("OvQMapData::getDataLineType()");
  return result;
}

QString OvQMapData::getDataLineScanType(const QString &lineType)
{
  QString result("");
  lock("OvQMapData::getDataLineScanType()");
  if (lineType == QLatin1String(DATA_LINE_TYPE))
  {
    // The plain type stands for whichever scan is first at the moment, matching what getMapScan
    // does for the default type.
    if (!myScanTypes.isEmpty())
      result = myScanTypes.first();
  }
  else
  {
    // The reverse of getDataLineType, by the same index in the parallel lists: "High_DataLine" at
    // index 1 leads to the type at index 1 of myScanTypes.
    const int position = myDataLineTypes.indexOf(lineType);
    if (position >= 0 && position < myScanTypes.size())
      result = myScanTypes.at(position);
  }
  unlock("OvQMapData::getDataLineScanType()");
  return result;
}

// ---- scan records ---------------------------------------------------------------

OvQMapScan *OvQMapData::getMapScan(const char *scanType)
{
  // The returned record stays owned by the map data, and the lock is released before returning.
  // Callers that go on to read or change it should hold the lock around the whole use, as minPos
  // and addPoints do. The nested lock calls this causes mean that lock() must be re-entrant on one
  // thread.
  OvQMapScan *scan = nullptr;
  lock("OvQMapData::getMapScan()");
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    // The summary is built on first request. After that it is kept current by the methods that
    // change header values, each of which calls updateSummaryScan.
    if (myImpl->mySummaryScan == nullptr)
      updateSummaryScan();
    scan = myImpl->mySummaryScan;
  }
  else
  {
    bool hasKey = true;
    std::string key(scanType);
    if (OvMapInterface::isDefaultScanType(scanType))
    {
      // The default type is resolved to the first entry of myScanTypes. With "Low" and "High"
      // loaded, a request for the default scan returns "Low".
      hasKey = !myScanTypes.isEmpty();
      if (hasKey)
        key = toStdString(myScanTypes.first());
    }
    if (hasKey)
    {
      auto entry = myImpl->myScanMap.find(key);
      if (entry != myImpl->myScanMap.end())
        scan = entry->second;
    }
    if (scan == nullptr)
      OvLog::log(OvLog::Normal, "OvQMapData::getMapScan() cannot find scan for type %s", scanType);
  }
  unlock("OvQMapData::getMapScan()");
  return scan;
}

void OvQMapData::updateSummaryScan()
{
  OvQMapScan *summary = myImpl->mySummaryScan;
  if (summary == nullptr)
  {
    summary = new OvQMapScan();
    myImpl->mySummaryScan = summary;
  }
  else
  {
    // The existing record is reset rather than replaced, so pointers to it stay good. Without the
    // reset the totals would pile up: scans of 100 and 50 points give 150, and a second call would
    // make it 300.
    summary->myMinX = 0;
    summary->myMinY = 0;
    summary->myMaxX = 0;
    summary->myMaxY = 0;
    summary->myNumPoints = 0;
    summary->myResolution = -1;
    summary->myNumLines = 0;
  }

  for (const auto &entry : myImpl->myScanMap)
  {
    const OvQMapScan *curScan = entry.second;
    if (!OVQ_ASSERT(curScan != NULL))
      continue;
    summary->myMinX = std::min(summary->myMinX, curScan->myMinX);
    summary->myMinY = std::min(summary->myMinY, curScan->myMinY);
    summary->myMaxX = std::max(summary->myMaxX, curScan->myMaxX);
    summary->myMaxY = std::max(summary->myMaxY, curScan->myMaxY);
    // The largest value wins, so scans at 10 and 20 give a summary resolution of 20. The start
    // value of -1 gives way to any larger one.
    summary->myResolution = std::max(summary->myResolution, curScan->myResolution);
    summary->myNumPoints = saturatedSum(summary->myNumPoints, curScan->myNumPoints);
    summary->myNumLines = saturatedSum(summary->myNumLines, curScan->myNumLines);
  }
}

bool OvQMapData::adjustDataLineCount(const char *type, int delta)
{
  const QString scanType = getDataLineScanType(QString::fromLatin1(type));
  OvQMapScan *scan = scanType.isNull() ? nullptr : getMapScan(toStdString(scanType).c_str());
  if (scan == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvQMapData::adjustDataLineCount() error finding scan data for type %s",
               type != nullptr ? type : "");
    return false;
  }
  scan->myNumLines += delta;
  setEdited(LINE_DATA, true);
  // The summary's line total is a sum over the scans, so it is formed anew after one of them
  // changes.
  updateSummaryScan();
  return true;
}

// ---- reading a scan ------------------------------------------------------------

QPoint OvQMapData::minPos(const char *scanType)
{
  QPoint result(0, 0);
  lock("OvQMapData::minPos()");
  if (const OvQMapScan *scan = getMapScan(scanType))
    result = QPoint(scan->myMinX, scan->myMinY);
  unlock("OvQMapData::minPos()");
  return result;
}

QPoint OvQMapData::maxPos(const char *scanType)
{
  QPoint result(0, 0);
  lock("OvQMapData::maxPos()");
  if (const OvQMapScan *scan = getMapScan(scanType))
    result = QPoint(scan->myMaxX, scan->myMaxY);
  unlock("OvQMapData::maxPos()");
  return result;
}

OvQ::DoubleRect OvQMapData::boundingRect(const char *scanType)
{
  OvQ::DoubleRect result;
  lock("OvQMapData::boundingRect()");
  if (const OvQMapScan *scan = getMapScan(scanType))
  {
    // The corners are set separately by setMinPos and setMaxPos, and nothing there makes them
    // agree. Ordering them here keeps left <= right and top <= bottom, even between the two calls.
    result.left = std::min(scan->myMinX, scan->myMaxX);
    result.right = std::max(scan->myMinX, scan->myMaxX);
    result.top = std::min(scan->myMinY, scan->myMaxY);
    result.bottom = std::max(scan->myMinY, scan->myMaxY);
  }
  unlock("OvQMapData::boundingRect()");
  return result;
}

int OvQMapData::numPoints(const char *scanType)
{
  int result = 0;
  lock("OvQMapData::numPoints()");
  // This is the announced count from the header. pointCount gives the number actually stored,
  // which lags behind it while a map is loading.
  if (const OvQMapScan *scan = getMapScan(scanType))
    result = scan->myNumPoints;
  unlock("OvQMapData::numPoints()");
  return result;
}

int OvQMapData::resolution(const char *scanType)
{
  int result = -1;
  lock("OvQMapData::resolution()");
  if (const OvQMapScan *scan = getMapScan(scanType))
    result = scan->myResolution;
  unlock("OvQMapData::resolution()");
  return result;
}

int OvQMapData::pointCount(const char *scanType)
{
  int result = 0;
  lock("OvQMapData::pointCount()");
  if (const OvQMapScan *scan = getMapScan(scanType))
  {
    // The summary holds no points of its own, only the total count.
    result = OvMapInterface::isSummaryScanType(scanType) ? scan->myNumPoints : scan->myPointIndex;
  }
  unlock("OvQMapData::pointCount()");
  return result;
}

int OvQMapData::lineCount(const char *scanType)
{
  int result = 0;
  lock("OvQMapData::lineCount()");
  if (const OvQMapScan *scan = getMapScan(scanType))
    result = scan->myNumLines;
  unlock("OvQMapData::lineCount()");
  return result;
}

QPolygon OvQMapData::points(const char *scanType)
{
  QPolygon result;
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    OvLog::log(OvLog::Normal, "OvQMapData::points() cannot retrieve summary of points");
    return result;
  }
  lock("OvQMapData::points()");
  if (const OvQMapScan *scan = getMapScan(scanType))
    OvQ::toPointArray(&result, scan->myPoints);
  unlock("OvQMapData::points()");
  return result;
}

QPoint OvQMapData::pointAt(int index, const char *scanType)
{
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    OvLog::log(OvLog::Normal, "OvQMapData::points() cannot retrieve point in summary");
    return QPoint(0, 0);
  }
  QPoint result(0, 0);
  lock("OvQMapData::pointAt()");
  const OvQMapScan *scan = getMapScan(scanType);
  // Both limits matter: myPointIndex bounds the points filled so far, and the vector size guards
  // the access itself. An index outside them gives (0,0), which a caller cannot tell from a real
  // point at the origin.
  if (scan != nullptr && index >= 0 && index < scan->myPointIndex &&
      static_cast<size_t>(index) < scan->myPoints.size())
    result = scan->myPoints[static_cast<size_t>(index)];
  unlock("OvQMapData::pointAt()");
  return result;
}

// ---- header values of a scan ----------------------------------------------------

void OvQMapData::setMinPos(const QPoint &pos, const char *scanType)
{
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    OvLog::log(OvLog::Normal, "OvQMapData::setMinPos() cannot set summary scan");
    return;
  }
  lock("OvQMapData::setMinPos()");
  if (OvQMapScan *scan = getMapScan(scanType))
  {
    scan->myMinX = pos.x();
    scan->myMinY = pos.y();
    updateSummaryScan();
  }
  unlock("OvQMapData::setMinPos()");
}

void OvQMapData::setMaxPos(const QPoint &pos, const char *scanType)
{
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    OvLog::log(OvLog::Normal, "OvQMapData::setMaxPos() cannot set summary scan");
    return;
  }
  lock("OvQMapData::setMaxPos()");
  if (OvQMapScan *scan = getMapScan(scanType))
  {
    scan->myMaxX = pos.x();
    scan->myMaxY = pos.y();
    updateSummaryScan();
  }
  unlock("OvQMapData::setMaxPos()");
}

void OvQMapData::setNumPoints(int numPoints, const char *scanType)
{
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    OvLog::log(OvLog::Normal, "OvQMapData::setNumPoints() cannot set summary scan");
    return;
  }
  lock("OvQMapData::setNumPoints()");
  if (OvQMapScan *scan = getMapScan(scanType))
  {
    scan->myNumPoints = numPoints;
    // Ready for addPointToScan to fill by position while the map loads.
    scan->preparePoints(numPoints);
    updateSummaryScan();
  }
  unlock("OvQMapData::setNumPoints()");
}

void OvQMapData::setResolution(int resolution, const char *scanType)
{
  if (OvMapInterface::isSummaryScanType(scanType))
  {
    OvLog::log(OvLog::Normal, "OvQMapData::setResolution() cannot set summary scan");
    return;
  }
  lock("OvQMapData::setResolution()");
  if (OvQMapScan *scan = getMapScan(scanType))
  {
    scan->myResolution = resolution;
    updateSummaryScan();
  }
  unlock("OvQMapData::setResolution()");
}

// ---- points -----------------------------------------------------------------------

void OvQMapData::addPoint(const QPoint &point, const char *scanType)
{
  lock("OvQMapData::addPoint()");
  OvQMapScan *scan = getMapScan(scanType);
  // Points freed since the header was read are made ready again.
  if (scan != nullptr && scan->myPoints.empty() && scan->myNumPoints > 0)
    scan->preparePoints(scan->myNumPoints);
  // Storing alone neither refreshes the summary nor marks the map as edited. Those steps follow
  // here, so a caller of addPointToScan has to see to them itself.
  addPointToScan(point, scanType);
  updateSummaryScan();
  setEdited(POINT_DATA, true);
  unlock("OvQMapData::addPoint()");
}

bool OvQMapData::addPointToScan(const QPoint &point, const char *scanType)
{
  OvQMapScan *scan = getMapScan(scanType);
  if (!OVQ_ASSERT(scan != NULL))
    return false;
  // The announced count is the limit: once myPointIndex reaches myNumPoints the point is refused,
  // so setNumPoints has to come before the filling.
  if (!OVQ_ASSERT(scan->myPointIndex < scan->myNumPoints))
    return false;
  scan->storeNextPoint(point);
  return true;
}

bool OvQMapData::removePoints(const QPolygon &toRemove, const char *scanType)
{
  if (scanType == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvQMapData::removePoints() cannot remove points from null scan type");
    return false;
  }
  lock("OvQMapData::removePoints()");
  OvQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
  {
    unlock("OvQMapData::removePoints()");
    return false;
  }

  // Sorted once, so that each point of the scan is looked up by bisection.
  std::vector<QPoint> sortedRemove(toRemove.begin(), toRemove.end());
  std::sort(sortedRemove.begin(), sortedRemove.end(), pointLess);

  std::vector<QPoint> kept;
  kept.reserve(scan->myPoints.size());
  for (const QPoint &point : scan->myPoints)
  {
    // Points match by exact coordinates. One listed point removes every occurrence of it in the
    // scan, listed points that the scan lacks are ignored, and the survivors keep their order.
    if (!std::binary_search(sortedRemove.begin(), sortedRemove.end(), point, pointLess))
      kept.push_back(point);
  }

  // Logged before the swap, while myPoints still has its old size. The first number is the length
  // of the request, not how many points were found.
  OvLog::log(OvLog::Normal, "OvQMapData::removePoints remove %i from %i leaves %i",
             static_cast<int>(toRemove.size()), static_cast<int>(scan->myPoints.size()),
             static_cast<int>(kept.size()));

  scan->myPoints.swap(kept);
  setNumPoints(static_cast<int>(scan->myPoints.size()), scanType);
  // The kept points are all stored: the count follows them, so that reads
  // and the next addPoint see the scan as it now is.
  scan->myPointIndex = static_cast<int>(scan->myPoints.size());
  setEdited(POINT_DATA, true);
  unlock("OvQMapData::removePoints()");
  return true;
}

bool OvQMapData::addPoints(const QPolygon &added, const char *scanType)
{
  if (scanType == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQMapData::addPoints() cannot add to null scan type");
    return false;
  }
  // Nothing to add counts as success, without marking the map as edited.
  if (added.isEmpty())
    return true;

  lock("OvQMapData::addPoints()");
  OvQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
  {
    unlock("OvQMapData::addPoints()");
    return false;
  }

  const QRect addedBounds = added.boundingRect().normalized();
  OvQ::DoubleRect addedRect;
  addedRect.left = addedBounds.left();
  addedRect.top = addedBounds.top();
  addedRect.right = addedBounds.right();
  addedRect.bottom = addedBounds.bottom();
  const OvQ::DoubleRect scanRect = boundingRect(scanType);

  // Appended at the end of the vector, so existing indexes for pointAt stay the same. Duplicates
  // are not filtered out.
  scan->myPoints.insert(scan->myPoints.end(), added.begin(), added.end());
  setNumPoints(static_cast<int>(scan->myPoints.size()), scanType);
  // The added points count as stored, like those loaded before them.
  scan->myPointIndex = static_cast<int>(scan->myPoints.size());

  // The bounds are widened, not computed again from all points. A scan box from (0,0) to (100,100)
  // with added points (-20,30) and (50,140) ends up from (-20,0) to (100,140).
  const OvQ::DoubleRect extent = OvQ::unionRect(scanRect, addedRect);
  setMinPos(QPoint(static_cast<int>(extent.left), static_cast<int>(extent.top)), scanType);
  setMaxPos(QPoint(static_cast<int>(extent.right), static_cast<int>(extent.bottom)), scanType);

  setEdited(POINT_DATA, true);
  unlock("OvQMapData::addPoints()");
  return true;
}

bool OvQMapData::changePoints(const QPolygon &added, const QPolygon &removed,
                              const char *scanType, bool emitSignal)
{
  // Held across both steps, so another thread that takes the lock does not see the scan with the
  // old points gone and the new ones still to come.
  lock("OvQMapData::changePoints()");
  if (getMapScan(scanType) == nullptr)
  {
    unlock("OvQMapData::changePoints()");
    return false;
  }

  bool result = false;
  int flags = 0;
  if (added.isEmpty())
  {
    result = removePoints(removed, scanType);
    flags = POINTS_REMOVED;
  }
  else if (!removed.isEmpty())
  {
    // Removal comes first, so a point that is in both lists ends up in the scan. If removing
    // fails, nothing is added.
    result = removePoints(removed, scanType) && addPoints(added, scanType);
    flags = POINTS_ADDED | POINTS_REMOVED;
  }
  else
  {
    result = addPoints(added, scanType);
    flags = POINTS_ADDED;
  }
  unlock("OvQMapData::changePoints()");

  // Posted only after this method has given back its lock. The flags say what was asked for, and
  // POINTS_CHANGE_FAILED is added when it did not succeed, so receivers must check that bit as
  // well. An unknown scan type returned earlier and posts nothing.
  if (emitSignal)
  {
    if (!result)
      flags |= POINTS_CHANGE_FAILED;
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_POINTS_CHANGED, new QVariant(flags)));
  }
  return result;
}

void OvQMapData::freePoints()
{
  lock("OvQMapData::freePoints()");
  // The summary is left out because it has no points of its own. Releasing memory is not an edit,
  // so the edited flag is not touched, and addPoint prepares the points again when they are
  // needed.
  for (auto &entry : myImpl->myScanMap)
  {
    OvQMapScan *scan = entry.second;
    if (!OVQ_ASSERT(scan != NULL))
      continue;
    scan->freePoints();
  }
  unlock("OvQMapData::freePoints()");
}

// ---- thinning points out to a grid ----------------------------------------------------

bool OvQMapData::reducePoints(int resolution, const char *scanType)
{
  if (!OVQ_ASSERT(resolution >= 0))
    return false;

  lock("OvQMapData::reducePoints()");
  OvQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
  {
    unlock("OvQMapData::reducePoints()");
    return false;
  }

  bool result = false;
  // Thinning only goes to a coarser grid, since points already dropped cannot be brought back. A
  // scan at 10 accepts 20 but refuses 10 and 5. The lower limit of 2 is the one reduceToGrid
  // needs, so its result does not have to be checked below.
  if (resolution > scan->myResolution && resolution >= 2)
  {
    std::vector<QPoint> reduced;
    reduceToGrid(resolution, scan->myPoints, reduced);
    // The points now come in grid order, by x and then y, so an index used with pointAt before the
    // reduction no longer means the same point.
    scan->myPoints.swap(reduced);
    // The reduced points are all stored: the count follows them, and the
    // next addPoint goes after them rather than over the first. The header
    // count stays, so the room it announced is still there.
    scan->myPointIndex = static_cast<int>(scan->myPoints.size());
    // Recording the new resolution is what makes a repeated call with the same value fall into the
    // branch below instead of thinning again.
    scan->myResolution = resolution;
    updateSummaryScan();
    // Reducing changes the map even while it is being filled.
    storeEditedFlag(POINT_DATA, true);
    result = true;
  }
  else
  {
    OvLog::log(OvLog::Normal, "OvQMapData::reducePoints() resolution %i less than current %i",
               resolution, scan->myResolution);
  }
  unlock("OvQMapData::reducePoints()");
  return result;
}

bool OvQMapData::reducePoints(int resolution, const QPolygon &in, QPolygon &out)
{
  // Works on the caller's points alone, without a scan or the lock. The separate vector means out
  // is written only on success, and it may be the same polygon as in.
  std::vector<QPoint> reduced;
  if (!reduceToGrid(resolution, std::vector<QPoint>(in.begin(), in.end()), reduced))
    return false;
  OvQ::toPointArray(&out, reduced);
  return true;
}

bool OvQMapData::reducePoints(int resolution, const std::vector<QPoint> &in,
                              std::vector<QPoint> &out)
{
  return reduceToGrid(resolution, in, out);
}
