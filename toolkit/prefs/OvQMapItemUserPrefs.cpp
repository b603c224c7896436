/*
 * Stores how a kind of map item is drawn and fits the requested font to what the machine can show.
 * Each constructor runs init() first, which resets the values and settles once per process whether
 * scalable fonts are available; colours, dimension and any reading follow. Two fonts are kept side
 * by side: the request, which is what doSaveState() writes, and the fitted font, which getFont()
 * returns. Nearly all setters signal only on a change, while fonts go through setFont(), which
 * signals only when asked.
 */
#include "OvQMapItemUserPrefs.h"

#include "OvQAssert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>

// Shared by all objects: the first determineFont() call sets both flags, and later calls rely on
// them.
bool OvQMapItemUserPrefs::ourIsFontDetermined = false;
bool OvQMapItemUserPrefs::ourIsFontScalable = false;

namespace {

/// 300 scalable units make 12 points.
const int SCALABLE_UNITS = 300;
const int SCALABLE_POINTS = 12;
const int MAX_FIXED_POINTS = 48;

/// The plain patterns and lines, which draw with a colour alone and mean the
/// same in every release's settings files.
bool isStoredBrushStyle(int style)
{
  // Gradient patterns, which start at 15, and the texture pattern, 24, fall outside: they need
  // more than a colour.
  return style >= Qt::NoBrush && style <= Qt::DiagCrossPattern;
}

bool isStoredPenStyle(int style)
{
  // Qt::CustomDashLine, 6, is left out because it needs a dash pattern that is not stored.
  return style >= Qt::NoPen && style <= Qt::DashDotDotLine;
}

} // namespace

OvQMapItemUserPrefs::OvQMapItemUserPrefs(const QString &group, bool readNow, QObject *parent,
                                         const char *name)
  : OvQUserPrefs(parent, name)
{
  // Must come first, as it clears the colours and the dimension.
  init(group);
  myColors[COLOR] = QColor(Qt::black);
  myColors[SECONDARY_COLOR] = QColor(Qt::white);
  myColors[TERTIARY_COLOR] = QColor(Qt::black);
  if (readNow)
  {
    // The colours above have to be in place by now, since doReadState() uses them as defaults for
    // missing keys.
    readState();
    connectSaveOnQuit();
  }
}

OvQMapItemUserPrefs::OvQMapItemUserPrefs(const QString &group, const QColor &color,
                                         int dimension, bool saveOnQuit, QObject *parent,
                                         const char *name)
  : OvQUserPrefs(parent, name)
{
  init(group);
  for (QColor &c : myColors)
    c = color;
  myDimension = dimension;
  if (saveOnQuit)
    connectSaveOnQuit();
}

OvQMapItemUserPrefs::OvQMapItemUserPrefs(const QString &group, const QColor &color,
                                         const QColor &secondaryColor, int dimension,
                                         bool saveOnQuit, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name)
{
  init(group);
  myColors[COLOR] = color;
  myColors[SECONDARY_COLOR] = secondaryColor;
  myColors[TERTIARY_COLOR] = color;
  myDimension = dimension;
  if (saveOnQuit)
    connectSaveOnQuit();
}

OvQMapItemUserPrefs::OvQMapItemUserPrefs(const QString &group,
                                         const QColor (&colors)[COLOR_COUNT], int dimension,
                                         bool saveOnQuit, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name)
{
  init(group);
  for (int i = 0; i < COLOR_COUNT; ++i)
    myColors[i] = colors[i];
  myDimension = dimension;
  if (saveOnQuit)
    connectSaveOnQuit();
}

OvQMapItemUserPrefs::~OvQMapItemUserPrefs() = default;

void OvQMapItemUserPrefs::init(const QString &group)
{
  myGroupName = group;
  for (QColor &c : myColors)
    c = QColor();
  myBrushStyle = Qt::SolidPattern;
  myPenStyle = Qt::SolidLine;
  myDimension = 0;
  myIsScalable = false;
  myIsRequestedScalable = false;
  // The first call decides whether scalable fonts exist, so it comes first.
  const QFont font = determineFont();
  // Kept apart from the call above because C++ does not fix the order in which arguments are
  // evaluated: in a single expression isFontScalable() could be asked before determineFont() had
  // decided.
  setFont(font, isFontScalable(), false);
}

bool OvQMapItemUserPrefs::isValidColorId(int id)
{
  // COLOR_COUNT is an enumerator too, so a ColorId can be out of range without a cast.
  return OVQ_ASSERT(id >= 0 && id < COLOR_COUNT);
}

bool OvQMapItemUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQMapItemUserPrefs *prefs = qobject_cast<const OvQMapItemUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // Through the getters, so that an editor gives the values of its state.
  myGroupName = prefs->getGroupName();
  // The group name taken over above means that this object now saves to the same group as its
  // source.
  for (int i = 0; i < COLOR_COUNT; ++i)
    myColors[i] = prefs->getColor(static_cast<ColorId>(i));
  myBrushStyle = prefs->getBrushStyle();
  myPenStyle = prefs->getPenStyle();
  myDimension = prefs->getDimension();
  // Fitted and requested fonts are copied as a pair, without running setFont() again: passing the
  // fitted font through it would lose the original request.
  myFont = prefs->myFont;
  myIsScalable = prefs->myIsScalable;
  myRequestedFont = prefs->myRequestedFont;
  myIsRequestedScalable = prefs->myIsRequestedScalable;
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQMapItemUserPrefs::clone()
{
  // With readNow false the copy neither reads nor saves on quit. It has no parent, so the caller
  // owns it.
  OvQMapItemUserPrefs *copy = new OvQMapItemUserPrefs(myGroupName, false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQMapItemUserPrefs::createDefault()
{
  // Gives the built-in black, white and black with dimension 0, not the colours or dimension this
  // object may have been constructed with.
  return new OvQMapItemUserPrefs(myGroupName, false);
}

QString OvQMapItemUserPrefs::getGroupName() const
{
  return myGroupName;
}

void OvQMapItemUserPrefs::doSaveState(QSettings *settings)
{
  writeColor(settings, QStringLiteral("/color"), myColors[COLOR]);
  writeColor(settings, QStringLiteral("/secondaryColor"), myColors[SECONDARY_COLOR]);
  writeColor(settings, QStringLiteral("/tertiaryColor"), myColors[TERTIARY_COLOR]);
  settings->setValue(QStringLiteral("/brushStyle"), static_cast<int>(myBrushStyle));
  settings->setValue(QStringLiteral("/penStyle"), static_cast<int>(myPenStyle));
  settings->setValue(QStringLiteral("/dimension"), myDimension);
  // The request is written, not the fitted font. On a machine without scalable fonts a request for
  // 300 units is shown at 12 points but still saved as fontFixed 0 and fontSize 300, so the
  // settings keep their meaning on another machine.
  settings->setValue(QStringLiteral("/fontFixed"), myIsRequestedScalable ? 0 : 1);
  settings->setValue(QStringLiteral("/fontSize"), myRequestedFont.pointSize());
}

void OvQMapItemUserPrefs::doReadState(QSettings *settings)
{
  myColors[COLOR] = readColor(settings, QStringLiteral("/color"), myColors[COLOR]);
  myColors[SECONDARY_COLOR] =
      readColor(settings, QStringLiteral("/secondaryColor"), myColors[SECONDARY_COLOR]);
  myColors[TERTIARY_COLOR] =
      readColor(settings, QStringLiteral("/tertiaryColor"), myColors[TERTIARY_COLOR]);

  // A number that names no plain pattern or line keeps the current style: an
  // enum must never hold a value outside its range.
  const int brushStyle =
      readNumEntry(settings, QStringLiteral("/brushStyle"), static_cast<int>(myBrushStyle));
  if (isStoredBrushStyle(brushStyle))
    myBrushStyle = static_cast<Qt::BrushStyle>(brushStyle);
  const int penStyle =
      readNumEntry(settings, QStringLiteral("/penStyle"), static_cast<int>(myPenStyle));
  if (isStoredPenStyle(penStyle))
    myPenStyle = static_cast<Qt::PenStyle>(penStyle);
  // Assigned directly because setDimension() refuses 0, the value init() gives and doSaveState()
  // may have written.
  myDimension = readNumEntry(settings, QStringLiteral("/dimension"), myDimension);

  // The defaults here are constants, not the current font: with both keys missing, the request
  // becomes a scalable font of 300 units.
  const int fontFixed = readNumEntry(settings, QStringLiteral("/fontFixed"), 0);
  const int fontSize = readNumEntry(settings, QStringLiteral("/fontSize"), SCALABLE_UNITS);
  // Starting from the present font keeps its family, which is not stored. A size of 0 or below,
  // such as the -1 that Qt reports for a font sized in pixels, leaves the size alone.
  QFont font = myFont;
  if (fontSize > 0)
    font.setPointSize(fontSize);
  setFont(font, fontFixed == 0, false);
  emit prefsChanged();
}

const QColor &OvQMapItemUserPrefs::getColor(ColorId id) const
{
  static const QColor invalid;
  if (!isValidColorId(id))
    return invalid;
  return myColors[id];
}

Qt::BrushStyle OvQMapItemUserPrefs::getBrushStyle() const
{
  return myBrushStyle;
}

Qt::PenStyle OvQMapItemUserPrefs::getPenStyle() const
{
  return myPenStyle;
}

int OvQMapItemUserPrefs::getDimension() const
{
  return myDimension;
}

QFont OvQMapItemUserPrefs::getFont() const
{
  return myFont;
}

bool OvQMapItemUserPrefs::isScalable() const
{
  return myIsScalable;
}

QFont OvQMapItemUserPrefs::getRequestedFont() const
{
  return myRequestedFont;
}

bool OvQMapItemUserPrefs::isRequestedScalable() const
{
  return myIsRequestedScalable;
}

void OvQMapItemUserPrefs::setColor(ColorId id, const QColor &color)
{
  // The id is checked before the comparison, which would otherwise index outside the array.
  if (!isValidColorId(id) || color == myColors[id])
    return;
  myColors[id] = color;
  emit prefsChanged();
}

void OvQMapItemUserPrefs::setBrushStyle(Qt::BrushStyle style)
{
  if (style == myBrushStyle)
    return;
  myBrushStyle = style;
  emit prefsChanged();
}

void OvQMapItemUserPrefs::setPenStyle(Qt::PenStyle style)
{
  if (style == myPenStyle)
    return;
  myPenStyle = style;
  emit prefsChanged();
}

void OvQMapItemUserPrefs::setDimension(int dim)
{
  if (!OVQ_ASSERT(dim > 0))
    return;
  if (dim == myDimension)
    return;
  myDimension = dim;
  emit prefsChanged();
}

void OvQMapItemUserPrefs::setFont(const QFont &font, bool isScalable)
{
  setFont(font, isScalable, false);
}

void OvQMapItemUserPrefs::setFont(const QFont &font, bool isScalable, bool isNotify)
{
  // Recorded before any fitting, so that the caller's size and kind survive the changes below.
  myRequestedFont = font;
  myIsRequestedScalable = isScalable;

  QFont f = font;
  const int given = f.pointSize();
  int used = given;
  if (!isScalable)
  {
    // A fixed font of 60 points is cut to 48; smaller sizes pass unchanged.
    if (given > MAX_FIXED_POINTS)
    {
      used = MAX_FIXED_POINTS;
      qDebug("OvQMapItemUserPrefs::setFont() fixed font point size exceeds maximum, changed %i "
             "to %i",
             given, used);
    }
  }
  else if (isFontScalable())
  {
    if (given % 100 != 0)
    {
      // Integer division drops the remainder, so 250 becomes 200. A size such as 50 would drop to
      // 0 and is raised to 100 instead.
      used = (given / 100) * 100;
      if (used <= 0)
        used = 100;
      qDebug("OvQMapItemUserPrefs::setFont() scalable font point size must be multiple of 100, "
             "changed %i to %i",
             given, used);
    }
  }
  else
  {
    // Rounded half up, in 64 bits so that no stored size can overflow.
    const qint64 points = (static_cast<qint64>(given) * SCALABLE_POINTS + SCALABLE_UNITS / 2) /
                          SCALABLE_UNITS;
    used = given == SCALABLE_UNITS ? SCALABLE_POINTS : static_cast<int>(points);
    // Only the fitted kind becomes fixed; myIsRequestedScalable stays true. The size follows the
    // ratio of 300 units to 12 points: 250 gives (3000 + 150) / 300 = 10, and 320 gives (3840 +
    // 150) / 300 = 13.
    isScalable = false;
    qDebug("OvQMapItemUserPrefs::setFont() scalable font not available, changed %i to %i", given,
           used);
  }
  // A font sized in pixels has no point size to change.
  if (used != given && used > 0)
    f.setPointSize(used);

  myFont = f;
  myIsScalable = isScalable;
  if (isNotify)
    emit prefsChanged();
}

QFont &OvQMapItemUserPrefs::defaultFont()
{
  // Made on first use, once the application's font system exists.
  static QFont font(QStringLiteral("Times"), 12);
  return font;
}

QFont OvQMapItemUserPrefs::determineFont()
{
  const QFont &def = defaultFont();
  // Later calls reuse the decision but take the family from the default font as it is now. A
  // default font whose own scalability should count has to be set before the first preferences
  // object is made.
  if (ourIsFontDetermined)
  {
    if (ourIsFontScalable)
      return QFont(def.family(), SCALABLE_UNITS);
    return def;
  }

  ourIsFontDetermined = true;
  QFont font(def.family(), SCALABLE_POINTS);
  ourIsFontScalable = QFontDatabase::isSmoothlyScalable(font.family());
  if (ourIsFontScalable)
    font.setPointSize(SCALABLE_UNITS);

  // QFontInfo describes the font the system really supplies. If 300 was asked for and only 24 is
  // available, the family is treated as not scalable and the plain default font is used.
  const QFontInfo info(font);
  if (info.pointSize() < font.pointSize())
  {
    qDebug("OvQMapItemUserPrefs::determineFont fontInfo: %s(%i) but requested font: %s(%i)",
           qPrintable(info.family()), info.pointSize(), qPrintable(font.family()),
           font.pointSize());
    font = def;
    ourIsFontScalable = false;
  }
  return font;
}

bool OvQMapItemUserPrefs::isFontScalable()
{
  // False until determineFont() has run, whatever fonts are installed.
  return ourIsFontScalable;
}

QFont OvQMapItemUserPrefs::getDefaultFont()
{
  return defaultFont();
}

void OvQMapItemUserPrefs::setDefaultFont(const QFont &font)
{
  // Writes through the reference to the shared font. Existing objects keep theirs, because they
  // take the default only in init().
  defaultFont() = font;
}
