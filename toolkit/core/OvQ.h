#ifndef OVQ_H
#define OVQ_H

#include <QChar>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <list>
#include <string>
#include <vector>

/// What the whole toolkit shares and no class owns: robot and layer
/// constants, the process-wide coordinate display mode with its texts, the
/// per-robot log prefixes, container conversions and pixel-rectangle rounding.
namespace OvQ
{
/// No robot; also the id of the null toolkit.
const int NULL_ROBOT_ID = 0;
/// No layer; every map item layer is greater.
const int NULL_LAYER_ID = -100;
/// The topmost layer, kept for user-interface items.
const int UI_LAYER = 100;
/// Degree sign for texts such as "Rotate map 90%1 right".
const QChar DEGREE_SYMBOL = QChar(0x00B0);

/// How coordinates in millimetres are shown and read back. Any int fits, so
/// a value read from settings can be kept as it is (unknown ones show nothing).
enum CoordDisplay : int
{
  COORD_DISPLAY_MILLIMETERS = 0,
  COORD_DISPLAY_METERS = 1,
  COORD_DISPLAY_FEET_INCHES = 2,
  COORD_DISPLAY_COUNT = 3
};

/// Rectangle of doubles; its edges belong to it.
struct DoubleRect
{
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct DoublePoint
{
  double x = 0;
  double y = 0;
};

// ---- strings and lists ----------------------------------------------------

/// True for a null text and for one without characters (" " is not empty).
bool isStringEmpty(const QString &text);
/// Latin-1 copy of the text; a null text gives an empty string.
void toText(std::string *toText, const QString &fromText);
void toStringStdList(std::list<std::string> *toList, const QStringList &fromList);
void toStringList(QStringList *toList, const std::list<std::string> &fromList);
bool containsText(const QString &text, const std::list<std::string> &list);
/// Index of the first entry equal to the text, or -1.
int indexOfText(const QString &text, const std::list<std::string> &list);
/// The entry at the index, or null when there is none; points into the list.
const char *getListItem(int index, const std::list<std::string> &list);
/// Ascending by character codes, case-sensitive; duplicates are kept.
void sortStringList(QStringList *list);

// ---- local file paths -------------------------------------------------------

/// A local path in the file system's encoding (QFile::encodeName), for the
/// std::string and char* interfaces that open files; a null path gives "".
/// Texts for the wire or a robot keep their own conversion (toText).
std::string toLocalPath(const QString &path);
/// A path in the file system's encoding as a QString (QFile::decodeName).
QString fromLocalPath(const std::string &path);

// ---- points ---------------------------------------------------------------

void toPointVector(std::vector<QPoint> *toPoints, const QPolygon &fromPoints);
void toPointArray(QPolygon *toPoints, const std::vector<QPoint> &fromPoints);

// ---- rectangles -----------------------------------------------------------

/// Pixel rectangle: left and top truncated, width and height
/// (right - left + 1, bottom - top + 1) rounded half away from zero.
QRect toRect(const DoubleRect &rect);
/// One pixel more on every side than toRect.
QRect toRectExpanded(const DoubleRect &rect);
/// One pixel less on every side than toRect.
QRect toRectShrunk(const DoubleRect &rect);

bool contains(const DoubleRect &rect, const DoublePoint &point);
bool contains(const DoubleRect &rect, double x, double y);
/// Smallest rectangle holding both, normalised.
DoubleRect unionRect(const DoubleRect &rect1, const DoubleRect &rect2);
/// Touching edges count; a second rectangle of four zeros never intersects.
bool intersects(const DoubleRect &rect1, const DoubleRect &rect2);
/// Whether the rectangles share a point, touching edges included; four
/// zeros are the origin here, not "no extent".
bool overlaps(const DoubleRect &rect1, const DoubleRect &rect2);
/// The common part, normalised; four zeros when there is none.
DoubleRect intersection(const DoubleRect &rect1, const DoubleRect &rect2);
/// The square of side size centred on the point, normalised.
DoubleRect squareAround(const DoublePoint &center, double size);

// ---- coordinates ------------------------------------------------------------

/// The mode is process-wide and written on the GUI thread only.
void setCoordDisplay(CoordDisplay coordDisplay);
CoordDisplay getCoordDisplay();
/// Millimetres as the user sees them, with " m" in metre mode.
QString toCoordDisplayString(double mm);
/// Millimetres in the form fromCoordString reads back (no unit for metres).
QString toCoordString(double mm);
/// Millimetres from a text in the current mode; ok, when given, is cleared
/// when the text does not read as a number.
int fromCoordString(const QString &text, bool *ok = nullptr);

// ---- robot log prefixes -----------------------------------------------------

/// The prefix that heads log lines about a robot; "" when it has none. The
/// text stays valid for the life of the process.
const char *getRobotLogPrefix(int robotId);
/// Stores the prefix unless the robot has one already.
void setRobotLogPrefix(int robotId, const QString &prefix);

// ---- Qt messages ------------------------------------------------------------

/// The toolkit's Qt message handler (defined with the environment's log set-up):
/// debug messages at verbose level, info and warnings at normal level, critical
/// ones at terse level, and fatal ones at terse level as "OvQFatal: <text>".
void logQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
/// A handler that logQtMessage hands every message to first, or nullptr (the
/// default) for none. The log set-up puts logQtMessage in place of whatever
/// handler was installed; a collector of Qt messages in the tests stays
/// informed through this. The program itself sets none.
void setQtMessageObserver(QtMessageHandler observer);
}

#endif // OVQ_H
