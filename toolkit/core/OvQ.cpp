/*
 * Converts strings, paths, lists and points between Qt and the standard library, does the
 * arithmetic on rectangles of doubles, and turns lengths in millimetres into text and back. Two
 * things are shared between calls: the coordinate display mode, read afresh by each coordinate
 * conversion, and the robot log prefixes, which sit behind a lock. A text must be read back in the
 * mode that wrote it: "1.235" means 1235 mm in metre mode but 1 mm in millimetre mode. Reading
 * feet and inches passes from fromCoordString through fromFeetInchesString and readInches to the
 * number readers, and a failure at any stage ends up in the one ok flag.
 */
#include "OvQ.h"

#include "OvLog.h"
#include "OvQAssert.h"

#include <QByteArray>
#include <QFile>
#include <QRecursiveMutex>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Written on the GUI thread only, so a plain int is enough.
int ourCoordDisplay = OvQ::COORD_DISPLAY_MILLIMETERS;

// A prefix is kept in its Latin-1 form as well, so the pointer handed out by
// getRobotLogPrefix outlives the lock; a stored prefix is never changed.
struct RobotLogPrefix
{
  QString text;
  QByteArray latin1;
};

// Both live until the process ends: threads may still log about a robot
// while static objects are being destroyed.
QRecursiveMutex &robotLogPrefixMutex()
{
  static QRecursiveMutex *mutex = new QRecursiveMutex;
  return *mutex;
}

std::map<int, RobotLogPrefix> &robotLogPrefixMap()
{
  static std::map<int, RobotLogPrefix> *prefixes = new std::map<int, RobotLogPrefix>;
  return *prefixes;
}

const double MM_PER_INCH = 25.4;
const int DEFAULT_EIGHTHS_DENOMINATOR = 8;

// Truncation toward zero, for the pixel rectangles.
inline int truncated(double value)
{
  // The cast drops the fraction on either side of zero: 2.7 gives 2 and -2.7 gives -2, so negative
  // positions move right or down, not left or up.
  return static_cast<int>(value);
}

// Swaps crossed edges, so that callers get top <= bottom and left <= right.
void normalise(OvQ::DoubleRect *rect)
{
  if (rect->top > rect->bottom)
    std::swap(rect->top, rect->bottom);
  if (rect->left > rect->right)
    std::swap(rect->left, rect->right);
}

// The feet-and-inches form: 3' 3-3/8" for one metre.
QString toFeetInchesString(double mm)
{
  // The sign is set aside and put back at the end, so that truncating and rounding below work on
  // the magnitude and -1000 mm reads as the mirror of 1000 mm.
  const bool isNegative = (mm < 0);
  const double value = std::fabs(mm);

  const double inches = value / MM_PER_INCH;
  int feet = static_cast<int>(inches / 12);
  const double rest = inches - 12.0 * feet;

  int whole = static_cast<int>(rest);
  // Rounds the fraction to the nearest eighth. For 1000 mm the rest is 3.37 inches, 0.37 * 8 + 0.5
  // is 3.46, and the floor gives 3 eighths.
  int numerator = static_cast<int>(std::floor((rest - whole) * 8 + 0.5));
  int denominator = DEFAULT_EIGHTHS_DENOMINATOR;
  // Reduces the fraction to lowest terms: 4/8 becomes 2/4, then 1/2. Eight eighths end as 1/1,
  // which the comparison after the loop recognises by its equal parts.
  while ((numerator > 0) && (numerator % 2 == 0)) {
    numerator /= 2;
    denominator /= 2;
  }
  if (numerator == denominator) {
    // Eight eighths: a whole inch more.
    whole++;
    numerator = 0;
  }

  // Three forms are possible: "3-3/8" with both parts, "3" (or "0") without a fraction, and "3/8"
  // when there is no whole inch.
  QString inchText;
  if ((whole != 0) && (numerator != 0))
    inchText = QString("%1-%2/%3").arg(whole).arg(numerator).arg(denominator);
  else if (numerator == 0)
    inchText = QString("%1").arg(whole);
  else
    inchText = QString("%2/%3").arg(numerator).arg(denominator);

  // A rest just under a foot rounds up to twelve inches; show it as a foot.
  if (inchText == "12") {
    // 304.7 mm is 11.996 inches: the eighths round up to a whole inch, 11 becomes 12, and the
    // result is 1' 0" instead of 0' 12".
    inchText = "0";
    feet++;
  }

  if (isNegative)
    return QString("-%1' %2\"").arg(feet).arg(inchText);
  return QString("%1' %2\"").arg(feet).arg(inchText);
}

// Reads a whole decimal number; a text that is none clears the flag.
int readDecimal(const QString &text, bool *ok)
{
  bool isRead = false;
  const int value = text.toInt(&isRead, 10);
  if (!isRead) {
    *ok = false;
    return 0;
  }
  return value;
}

double readDouble(const QString &text, bool *ok)
{
  bool isRead = false;
  const double value = text.toDouble(&isRead);
  if (!isRead) {
    *ok = false;
    return 0;
  }
  return value;
}

// Inches from "3-3/8", "3/8", "3.5" or "3".
double readInches(const QString &inchText, bool *ok)
{
  // No inches at all is valid and counts as zero, so that a text such as 3' can be read.
  if (inchText.isEmpty())
    return 0;
  // A decimal point rules out the fraction forms, so it is tested before looking for a dash or
  // slash.
  if (inchText.contains('.'))
    return readDouble(inchText, ok);

  const int dashPos = inchText.indexOf('-');
  const int slashPos = inchText.indexOf('/');

  // Whole inches with a fraction: in "3-3/8" the dash is at 1 and the slash at 3, so the whole is
  // 3, the numerator lies between the two marks and the denominator after the slash, giving 3.375.
  if ((dashPos >= 0) && (dashPos < slashPos)) {
    const QString wholeText = inchText.left(dashPos).trimmed();
    int whole = 0;
    if (!wholeText.isEmpty())
      whole = readDecimal(wholeText, ok);
    // The fraction has a flag of its own, so that both halves are read before one test covers a
    // bad number and a zero denominator, which must not reach the division.
    bool isFractionRead = true;
    const int numerator =
        readDecimal(inchText.mid(dashPos + 1, slashPos - dashPos - 1).trimmed(), &isFractionRead);
    const int denominator = readDecimal(inchText.mid(slashPos + 1).trimmed(), &isFractionRead);
    if (!isFractionRead || (denominator == 0)) {
      *ok = false;
      return whole;
    }
    return whole + static_cast<double>(numerator) / denominator;
  }

  // A bare fraction needs at least one character before the slash; "/8" falls through to
  // readDouble, which rejects it.
  if ((dashPos < 0) && (slashPos > 0)) {
    bool isFractionRead = true;
    const int numerator = readDecimal(inchText.left(slashPos).trimmed(), &isFractionRead);
    const int denominator = readDecimal(inchText.mid(slashPos + 1).trimmed(), &isFractionRead);
    if (!isFractionRead || (denominator == 0)) {
      *ok = false;
      return 0;
    }
    return static_cast<double>(numerator) / denominator;
  }

  return readDouble(inchText, ok);
}

double fromFeetInchesString(const QString &text, bool *ok)
{
  QString remaining = text.trimmed();
  bool isNegative = false;
  // The minus sign applies to the whole length, so it is removed first; left in place it would
  // negate the feet and not the inches.
  if (remaining.startsWith('-')) {
    isNegative = true;
    remaining = remaining.mid(1);
  }

  const int feetPos = remaining.indexOf('\'');
  const int inchPos = remaining.indexOf('"');

  double feet = 0;
  double inches = 0;
  // Cleared when the feet have a decimal point: 3.5' is 42 inches by itself, and whatever follows
  // the foot mark is then not read.
  bool isInchRead = true;
  if (feetPos > 0) {
    const QString feetText = remaining.left(feetPos);
    feet = readDouble(feetText, ok);
    // Fractional feet carry the whole length.
    if (feetText.contains('.'))
      isInchRead = false;
  }

  if (isInchRead) {
    // Without a foot mark the whole text is taken as inches, up to the inch mark if there is one.
    // With a foot mark the inches run from there to the inch mark, or to the end when that is left
    // out.
    QString inchText;
    if (feetPos < 0)
      inchText = (inchPos >= 0) ? remaining.left(inchPos) : remaining;
    else if (inchPos > feetPos)
      inchText = remaining.mid(feetPos + 1, inchPos - feetPos - 1);
    else
      inchText = remaining.mid(feetPos + 1);
    inches = readInches(inchText.trimmed(), ok);
  }

  const double mm = (feet * 12 + inches) * MM_PER_INCH;
  return isNegative ? -mm : mm;
}
}

namespace OvQ
{
bool isStringEmpty(const QString &text)
{
  return text.isNull() || text.isEmpty();
}

void toText(std::string *toText, const QString &fromText)
{
  if (!OVQ_ASSERT(toText != NULL))
    return;
  if (fromText.isNull()) {
    toText->clear();
    return;
  }
  // The length is passed on explicitly, so a zero character inside the text does not cut the copy
  // short.
  const QByteArray latin1 = fromText.toLatin1();
  toText->assign(latin1.constData(), static_cast<size_t>(latin1.size()));
}

void toStringStdList(std::list<std::string> *toList, const QStringList &fromList)
{
  if (!OVQ_ASSERT(toList != NULL))
    return;
  toList->clear();
  for (const QString &entry : fromList) {
    std::string text;
    toText(&text, entry);
    toList->push_back(text);
  }
}

void toStringList(QStringList *toList, const std::list<std::string> &fromList)
{
  if (!OVQ_ASSERT(toList != NULL))
    return;
  toList->clear();
  for (const std::string &entry : fromList)
    toList->append(QString::fromLatin1(entry.c_str(), static_cast<qsizetype>(entry.size())));
}

bool containsText(const QString &text, const std::list<std::string> &list)
{
  return indexOfText(text, list) >= 0;
}

// Compares in Latin-1, the form toText produces, so a text is found in a list that toStringStdList
// filled from it.
int indexOfText(const QString &text, const std::list<std::string> &list)
{
  const QByteArray latin1 = text.toLatin1();
  const std::string wanted(latin1.constData(), static_cast<size_t>(latin1.size()));
  int index = 0;
  for (const std::string &entry : list) {
    if (entry == wanted)
      return index;
    index++;
  }
  return -1;
}

const char *getListItem(int index, const std::list<std::string> &list)
{
  if (index < 0)
    return nullptr;
  int i = 0;
  for (const std::string &entry : list) {
    if (i == index)
      return entry.c_str();
    i++;
  }
  return nullptr;
}

void sortStringList(QStringList *list)
{
  if (list == NULL)
    return;
  // QString's operator< compares UTF-16 code units, case-sensitively.
  std::stable_sort(list->begin(), list->end());
}

std::string toLocalPath(const QString &path)
{
  if (path.isNull())
    return std::string();
  const QByteArray encoded = QFile::encodeName(path);
  return std::string(encoded.constData(), static_cast<size_t>(encoded.size()));
}

QString fromLocalPath(const std::string &path)
{
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

void toPointVector(std::vector<QPoint> *toPoints, const QPolygon &fromPoints)
{
  if (!OVQ_ASSERT(toPoints != NULL))
    return;
  toPoints->assign(fromPoints.begin(), fromPoints.end());
}

void toPointArray(QPolygon *toPoints, const std::vector<QPoint> &fromPoints)
{
  if (!OVQ_ASSERT(toPoints != NULL))
    return;
  // std::copy does not enlarge its target, so the polygon must have its full size before the
  // points are written.
  toPoints->resize(static_cast<qsizetype>(fromPoints.size()));
  const bool isResized = (toPoints->size() == static_cast<qsizetype>(fromPoints.size()));
  if (!OVQ_ASSERT(isResized))
    return;
  std::copy(fromPoints.begin(), fromPoints.end(), toPoints->begin());
}

QRect toRect(const DoubleRect &rect)
{
  // Both edges belong to the rectangle, hence the added 1: left 10 and right 19 cover 10 pixels.
  const double width = rect.right - rect.left + 1;
  const double height = rect.bottom - rect.top + 1;
  return QRect(truncated(rect.left), truncated(rect.top), qRound(width), qRound(height));
}

QRect toRectExpanded(const DoubleRect &rect)
{
  const double width = rect.right - rect.left + 1;
  const double height = rect.bottom - rect.top + 1;
  // The start moves back by one and the size grows by two, one pixel for each side: left 10 and
  // right 19 give x 9 and width 12.
  return QRect(truncated(rect.left - 1), truncated(rect.top - 1), qRound(width + 2),
               qRound(height + 2));
}

QRect toRectShrunk(const DoubleRect &rect)
{
  const double width = rect.right - rect.left + 1;
  const double height = rect.bottom - rect.top + 1;
  // Rounds the other way about from toRect: the position is rounded and the size truncated. Left
  // 10 and right 19 give x 11 and width 8; a rectangle with left equal to right gets width -1,
  // which QRect counts as invalid.
  return QRect(qRound(rect.left + 1), qRound(rect.top + 1), truncated(width - 2),
               truncated(height - 2));
}

bool contains(const DoubleRect &rect, const DoublePoint &point)
{
  return contains(rect, point.x, point.y);
}

bool contains(const DoubleRect &rect, double x, double y)
{
  return (rect.left <= x) && (x <= rect.right) && (rect.top <= y) && (y <= rect.bottom);
}

DoubleRect squareAround(const DoublePoint &center, double size)
{
  // Taking the absolute value keeps left <= right and top <= bottom for a negative size too.
  const double half = std::abs(size) / 2;
  DoubleRect square;
  square.left = center.x - half;
  square.top = center.y - half;
  square.right = center.x + half;
  square.bottom = center.y + half;
  return square;
}

DoubleRect unionRect(const DoubleRect &rect1, const DoubleRect &rect2)
{
  DoubleRect result;
  result.left = std::min(rect1.left, rect2.left);
  result.top = std::min(rect1.top, rect2.top);
  result.right = std::max(rect1.right, rect2.right);
  result.bottom = std::max(rect1.bottom, rect2.bottom);
  // Changes nothing for ordered input; it matters when both rectangles have crossed edges, as the
  // smaller left can then still exceed the larger right.
  normalise(&result);
  return result;
}

bool intersects(const DoubleRect &rect1, const DoubleRect &rect2)
{
  // An all-zero rectangle stands for "no extent yet".
  if ((rect2.left == 0) && (rect2.top == 0) && (rect2.right == 0) && (rect2.bottom == 0))
    return false;
  return overlaps(rect1, rect2);
}

bool overlaps(const DoubleRect &rect1, const DoubleRect &rect2)
{
  // The spans share a point when the later start is not past the earlier end: 0..10 and 10..20
  // meet at 10, so they overlap.
  return (std::max(rect1.left, rect2.left) <= std::min(rect1.right, rect2.right)) &&
         (std::max(rect1.top, rect2.top) <= std::min(rect1.bottom, rect2.bottom));
}

DoubleRect intersection(const DoubleRect &rect1, const DoubleRect &rect2)
{
  DoubleRect result;
  // Uses intersects and not overlaps, so a second rectangle of four zeros gives the empty result
  // even when the first one covers the origin.
  if (!intersects(rect1, rect2))
    return result;
  result.left = std::max(rect1.left, rect2.left);
  result.top = std::max(rect1.top, rect2.top);
  result.right = std::min(rect1.right, rect2.right);
  result.bottom = std::min(rect1.bottom, rect2.bottom);
  normalise(&result);
  return result;
}

void setCoordDisplay(CoordDisplay coordDisplay)
{
  ourCoordDisplay = coordDisplay;
}

CoordDisplay getCoordDisplay()
{
  return static_cast<CoordDisplay>(ourCoordDisplay);
}

QString toCoordDisplayString(double mm)
{
  switch (ourCoordDisplay) {
  case COORD_DISPLAY_MILLIMETERS:
    return QString::number(mm, 'f', 0);
  case COORD_DISPLAY_METERS:
    return QString("%1 m").arg(mm / 1000, 0, 'f', 3);
  case COORD_DISPLAY_FEET_INCHES:
    return toFeetInchesString(mm);
  default:
    return QString();
  }
}

// Leaves out the " m" of toCoordDisplayString because readDouble would reject it when the text is
// read back.
QString toCoordString(double mm)
{
  switch (ourCoordDisplay) {
  case COORD_DISPLAY_MILLIMETERS:
    return QString::number(mm, 'f', 0);
  case COORD_DISPLAY_METERS:
    return QString("%1").arg(mm / 1000, 0, 'f', 3);
  case COORD_DISPLAY_FEET_INCHES:
    return toFeetInchesString(mm);
  default:
    return QString();
  }
}

int fromCoordString(const QString &text, bool *ok)
{
  // The temporary byte array lives until the end of the full statement, so the pointer stays valid
  // during the log call.
  OvLog::log(OvLog::Normal, "OvQ::fromCoordString(%s)", text.toLatin1().constData());

  bool localOk = true;
  // Gives the readers a flag to write to when the caller passed none. It has to start as true,
  // since they do nothing but clear it.
  if (ok == NULL)
    ok = &localOk;
  *ok = true;

  double mm = 0;
  switch (ourCoordDisplay) {
  case COORD_DISPLAY_MILLIMETERS:
    mm = readDouble(text, ok);
    break;
  case COORD_DISPLAY_METERS:
    mm = readDouble(text, ok) * 1000;
    break;
  case COORD_DISPLAY_FEET_INCHES:
    mm = fromFeetInchesString(text, ok);
    break;
  // An unknown mode reads nothing: the result is 0 and ok stays true.
  default:
    break;
  }
  // The 3' 3-3/8" shown for 1000 mm is 39.375 inches or 1000.125 mm, which rounds back to 1000.
  // After a failed read the value may be partial: a good foot part still counts when the inches
  // are unreadable, so check ok first.
  return qRound(mm);
}

const char *getRobotLogPrefix(int robotId)
{
  QMutexLocker<QRecursiveMutex> locker(&robotLogPrefixMutex());
  const std::map<int, RobotLogPrefix> &prefixes = robotLogPrefixMap();
  const auto found = prefixes.find(robotId);
  // An empty prefix yields the literal and not the stored buffer, because such an entry can still
  // be replaced. A non-empty one keeps its place, as std::map does not move its nodes when others
  // are added.
  if ((found == prefixes.end()) || found->second.latin1.isEmpty())
    return "";
  return found->second.latin1.constData();
}

void setRobotLogPrefix(int robotId, const QString &prefix)
{
  QMutexLocker<QRecursiveMutex> locker(&robotLogPrefixMutex());
  // Calls getRobotLogPrefix with the lock already held, which is why the mutex is recursive.
  // Holding it across test and store keeps two threads from both setting a prefix; an empty one
  // counts as not set.
  if (getRobotLogPrefix(robotId)[0] != '\0')
    return;
  RobotLogPrefix &entry = robotLogPrefixMap()[robotId];
  entry.text = prefix;
  entry.latin1 = prefix.toLatin1();
}
}
