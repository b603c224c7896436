#ifndef OVMAPFILEFORMAT_H
#define OVMAPFILEFORMAT_H

#include <cstddef>
#include <string>

class OvArgumentBuilder;

/// The texts and number rules of the map file shared by every map part:
/// keywords, section markers, scan-type keyword prefixes, the number parsers
/// of header and data lines, and the whole-number data line form.
///
/// Every number a map file carries into an int goes through parseInt (header
/// arguments) or scanInteger (data lines), so a value outside the 32-bit
/// range is refused in one place instead of wrapping around.
class OvMapFileFormat
{
public:
  // Header keywords other than the category and info keywords.
  static const char *SOURCES_KEYWORD;          ///< "Sources:"
  static const char *ORIGIN_KEYWORD;           ///< "OriginLatLongAlt:"
  static const char *OBJECT_KEYWORD;           ///< "Vivaz:"
  static const char *INACTIVE_OBJECT_KEYWORD;  ///< "_Vivaz:"
  /// Put before an info or object keyword for its inactive form.
  static const char *INACTIVE_PREFIX;          ///< "_"

  // Scan summary keywords, used after the scan's keyword prefix.
  static const char *DISPLAY_KEYWORD;          ///< "Display:"
  static const char *MIN_POS_KEYWORD;          ///< "MinPos:"
  static const char *MAX_POS_KEYWORD;          ///< "MaxPos:"
  static const char *NUM_POINTS_KEYWORD;       ///< "NumPoints:"
  static const char *POINTS_SORTED_KEYWORD;    ///< "PointsAreSorted:"
  static const char *RESOLUTION_KEYWORD;       ///< "Resolution:"
  static const char *LINE_MIN_POS_KEYWORD;     ///< "LineMinPos:"
  static const char *LINE_MAX_POS_KEYWORD;     ///< "LineMaxPos:"
  static const char *NUM_LINES_KEYWORD;        ///< "NumLines:"
  static const char *LINES_SORTED_KEYWORD;     ///< "LinesAreSorted:"

  // Section markers.
  static const char *POINTS_MARKER;            ///< "DATA"
  static const char *LINES_MARKER;             ///< "LINES"
  static const char *POINTS_MARKER_SUFFIX;     ///< "_DATA"
  static const char *LINES_MARKER_SUFFIX;      ///< "_LINES"

  /// The one named scan type written and read like the default scan.
  static const char *LASER_SCAN_TYPE;          ///< "SickLaser"

  /// Characters of one text line the reader takes at a time, plus the zero.
  static constexpr size_t LINE_BUFFER_SIZE = 10000;
  /// Buffer of one whole-number data line.
  static constexpr size_t DATA_LINE_BUFFER_SIZE = 10000;
  /// Data lines use the whole-number form only when every bound lies
  /// strictly between these two values.
  static constexpr double INTEGER_FORM_LOWER = -2147483648.0;
  static constexpr double INTEGER_FORM_UPPER = 2147483647.0;

  /// True when the scan type uses the unprefixed keywords and the plain
  /// markers: null, empty, or "SickLaser" in any case.
  static bool isPlainKeywordScanType(const char *scanType);
  /// The text put before each summary keyword of that scan type.
  static std::string getKeywordPrefix(const char *scanType);
  /// "DATA", or the scan type followed by "_DATA".
  static std::string getPointsMarker(const char *scanType);
  /// "LINES", or the scan type followed by "_LINES".
  static std::string getLinesMarker(const char *scanType);
  /// True when a raw data-section line begins with marker: the texts are
  /// compared ignoring case over the length of the shorter of the two.
  static bool isMarkerLine(const char *line, const char *marker);

  /// The category text ("2D-Map", "2D-Map-Ex" or "2D-Map-Ex2") that keyword
  /// starts with, ignoring case, the longest such; null when none.
  static const char *findCategory(const char *keyword);

  /// Parses a whole text as an int: decimal with an optional sign, or
  /// hexadecimal after "0x". False, with value untouched, for anything else
  /// and for a number outside the 32-bit range.
  static bool parseInt(const char *text, int *value);
  /// parseInt of argument whichArg; false when there is no such argument.
  static bool parseIntArg(const OvArgumentBuilder *args, size_t whichArg,
                          int *value);
  /// Parses a boolean: "true", "1", "false" or "0", ignoring case.
  static bool parseBool(const char *text, bool *value);

  /// The text that a header line's words, written joined by single blanks,
  /// read back as: reading takes a backslash before a blank for the escape
  /// of that blank, so every backslash of a run that ends at a blank is gone
  /// once the line has been saved and read often enough, and the blank then
  /// parts two words.
  static std::string removeBlankEscapes(const std::string &written);
  /// True when both builders hold the same words.
  static bool isSameArgs(const OvArgumentBuilder &a, const OvArgumentBuilder &b);

  /// Data-line integer at text[0]: an optional "-" then one or more decimal
  /// digits. remaining is the number of characters left in the line,
  /// counting its terminating zero; the integer must leave at least one
  /// more character of the line after it. On success *consumed is the
  /// length of the integer and *value its value; a value outside the 32-bit
  /// range fails.
  static bool scanInteger(const char *text, int remaining, int *value,
                          int *consumed);
  /// A run of white space at text[0], under the same rule as scanInteger.
  static bool scanWhiteSpace(const char *text, int remaining, int *consumed);

  /// True when data lines may use the whole-number form: the end-of-line
  /// text is exactly "\n" and the four bound values lie strictly between
  /// INTEGER_FORM_LOWER and INTEGER_FORM_UPPER.
  static bool canWriteIntegerForm(const char *endOfLineChars, double minX,
                                  double minY, double maxX, double maxY);
  /// Formats count whole numbers separated by single blanks and ended by
  /// "\n" into buffer, as "%li %li\n" would. Returns the length written, or
  /// 0 when the buffer is too small.
  static size_t formatIntegerLine(char *buffer, size_t bufferSize,
                                  const long *values, int count);
};

#endif // OVMAPFILEFORMAT_H
