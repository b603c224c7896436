#ifndef OVQFONTTEXT_H
#define OVQFONTTEXT_H

#include <QFont>
#include <QString>

/// The font description kept in settings files: ten comma-separated fields
/// (family, point size, pixel size, style hint, weight, italic, underline,
/// strike-out, fixed pitch, raw mode) with weights on the older 0..99 scale
/// (50 normal, 75 bold), so files written by earlier releases still read.
class OvQFontText
{
public:
  static QString toText(const QFont &font);
  /// Fills font from the text: ten fields, nine (no pixel size), or one, two
  /// or eleven (family and point size only). Any other count is refused with
  /// a warning and leaves font unchanged.
  static bool fromText(const QString &text, QFont *font);

  /// Weight conversions between the stored scale and QFont::Weight.
  static int toStoredWeight(int qtWeight);
  static int fromStoredWeight(int storedWeight);
};

#endif // OVQFONTTEXT_H
