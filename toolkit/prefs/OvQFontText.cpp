/*
 * Converts between a QFont and one line of comma-separated text. toText() writes the fields in a
 * fixed order; fromText() splits a line, picks the layout from the number of fields and applies
 * them to the caller's font. Both directions pass the weight through WEIGHT_POINTS, so a weight
 * between two points comes back from a round trip as the nearest point.
 */
#include "OvQFontText.h"

#include <QStringList>

#include <cstdlib>

namespace {
// Matching points of the stored 0..99 weight scale and QFont::Weight; values
// in between go to the nearest point.
struct WeightPoint
{
  int stored;
  int qt;
};

const WeightPoint WEIGHT_POINTS[] = {
  {0, QFont::Thin},     {12, QFont::ExtraLight}, {25, QFont::Light},
  {50, QFont::Normal},  {57, QFont::Medium},     {63, QFont::DemiBold},
  {75, QFont::Bold},    {81, QFont::ExtraBold},  {87, QFont::Black},
};

const QChar SEPARATOR = QLatin1Char(',');
}

int OvQFontText::toStoredWeight(int qtWeight)
{
  const WeightPoint *best = &WEIGHT_POINTS[0];
  for (const WeightPoint &point : WEIGHT_POINTS)
    if (std::abs(point.qt - qtWeight) < std::abs(best->qt - qtWeight))
      best = &point;
  return best->stored;
}

int OvQFontText::fromStoredWeight(int storedWeight)
{
  // The strict comparison keeps the earlier point on a tie: 60 is 3 away from both 57 and 63 and
  // gives Medium. Values beyond the table end at its nearest end, so 99 gives Black.
  const WeightPoint *best = &WEIGHT_POINTS[0];
  for (const WeightPoint &point : WEIGHT_POINTS)
    if (std::abs(point.stored - storedWeight) < std::abs(best->stored - storedWeight))
      best = &point;
  return best->qt;
}

QString OvQFontText::toText(const QFont &font)
{
  QStringList fields;
  // QFont reports -1 for the size unit not in use, so a 12 point font writes "12,-1" here and
  // fromText() skips the -1.
  fields << font.family() << QString::number(font.pointSizeF())
         << QString::number(font.pixelSize()) << QString::number(static_cast<int>(font.styleHint()))
         << QString::number(toStoredWeight(font.weight()))
         << QString::number(font.italic() ? 1 : 0) << QString::number(font.underline() ? 1 : 0)
         << QString::number(font.strikeOut() ? 1 : 0)
         << QString::number(font.fixedPitch() ? 1 : 0)
         // Raw mode no longer exists; the field stays so the count is ten.
         << QStringLiteral("0");
  return fields.join(SEPARATOR);
}

namespace {
QFont::StyleHint toStyleHint(const QString &field)
{
  int hint = field.toInt();
  if (hint < QFont::Helvetica || hint > QFont::Fantasy)
    return QFont::AnyStyle;
  return static_cast<QFont::StyleHint>(hint);
}

// The style hint, weight and flags, from the field of the style hint on.
void applyAttributes(const QStringList &fields, int first, QFont *font)
{
  font->setStyleHint(toStyleHint(fields[first]));
  font->setWeight(static_cast<QFont::Weight>(OvQFontText::fromStoredWeight(fields[first + 1].toInt())));
  font->setItalic(fields[first + 2].toInt() != 0);
  font->setUnderline(fields[first + 3].toInt() != 0);
  font->setStrikeOut(fields[first + 4].toInt() != 0);
  font->setFixedPitch(fields[first + 5].toInt() != 0);
}
}

bool OvQFontText::fromText(const QString &text, QFont *font)
{
  if (font == nullptr)
    return false;
  // Empty parts are dropped before counting, so "Sans,12," counts as two fields and an empty text
  // as none.
  QStringList fields = text.split(SEPARATOR, Qt::SkipEmptyParts);
  const int count = fields.size();
  if (count == 0 || (count > 2 && count < 9) || count > 11)
  {
    qWarning("OvQFontText::fromText invalid description \"%s\"", qPrintable(text));
    return false;
  }

  font->setFamily(fields[0]);
  if (count > 1 && fields[1].toDouble() > 0.0)
    font->setPointSizeF(fields[1].toDouble());
  if (count == 9)
  {
    // Attributes take fields 2 to 7; the last field, raw mode, is not read.
    applyAttributes(fields, 2, font);
  }
  else if (count == 10)
  {
    // This must follow the point size: QFont keeps only the unit set last, so a positive pixel
    // size wins.
    if (fields[2].toInt() > 0)
      font->setPixelSize(fields[2].toInt());
    applyAttributes(fields, 3, font);
  }
  return true;
}
