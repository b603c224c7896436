/*
 * Defines the words of the map file format and the stateless helpers that recognise, parse and
 * write its lines. The marker and prefix functions derive their text from the scan type, with one
 * shared test deciding which types use the bare words. The parsers and scanners report success by
 * their return value and leave the output arguments untouched on failure. scanInteger() and
 * scanWhiteSpace() can be used in turn along a counted text, while formatIntegerLine() writes the
 * kind of line whose conditions canWriteIntegerForm() checks.
 */
#include "OvMapFileFormat.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "OvArgumentBuilder.h"
#include "OvMapInterface.h"

const char *OvMapFileFormat::SOURCES_KEYWORD = "Sources:";
const char *OvMapFileFormat::ORIGIN_KEYWORD = "OriginLatLongAlt:";
const char *OvMapFileFormat::OBJECT_KEYWORD = "Vivaz:";
const char *OvMapFileFormat::INACTIVE_OBJECT_KEYWORD = "_Vivaz:";
const char *OvMapFileFormat::INACTIVE_PREFIX = "_";

const char *OvMapFileFormat::DISPLAY_KEYWORD = "Display:";
const char *OvMapFileFormat::MIN_POS_KEYWORD = "MinPos:";
const char *OvMapFileFormat::MAX_POS_KEYWORD = "MaxPos:";
const char *OvMapFileFormat::NUM_POINTS_KEYWORD = "NumPoints:";
const char *OvMapFileFormat::POINTS_SORTED_KEYWORD = "PointsAreSorted:";
const char *OvMapFileFormat::RESOLUTION_KEYWORD = "Resolution:";
const char *OvMapFileFormat::LINE_MIN_POS_KEYWORD = "LineMinPos:";
const char *OvMapFileFormat::LINE_MAX_POS_KEYWORD = "LineMaxPos:";
const char *OvMapFileFormat::NUM_LINES_KEYWORD = "NumLines:";
const char *OvMapFileFormat::LINES_SORTED_KEYWORD = "LinesAreSorted:";

const char *OvMapFileFormat::POINTS_MARKER = "DATA";
const char *OvMapFileFormat::LINES_MARKER = "LINES";
const char *OvMapFileFormat::POINTS_MARKER_SUFFIX = "_DATA";
const char *OvMapFileFormat::LINES_MARKER_SUFFIX = "_LINES";

const char *OvMapFileFormat::LASER_SCAN_TYPE = "SickLaser";

constexpr size_t OvMapFileFormat::LINE_BUFFER_SIZE;
constexpr size_t OvMapFileFormat::DATA_LINE_BUFFER_SIZE;
constexpr double OvMapFileFormat::INTEGER_FORM_LOWER;
constexpr double OvMapFileFormat::INTEGER_FORM_UPPER;

// Null, an empty text and LASER_SCAN_TYPE in any case all count as plain. The prefix and both
// markers rely on this one test, so they agree on which types go without a prefix.
bool OvMapFileFormat::isPlainKeywordScanType(const char *scanType)
{
  return scanType == nullptr || scanType[0] == '\0' ||
         strcasecmp(scanType, LASER_SCAN_TYPE) == 0;
}

std::string OvMapFileFormat::getKeywordPrefix(const char *scanType)
{
  if (isPlainKeywordScanType(scanType))
    return std::string();
  return std::string(scanType);
}

std::string OvMapFileFormat::getPointsMarker(const char *scanType)
{
  if (isPlainKeywordScanType(scanType))
    return std::string(POINTS_MARKER);
  // A scan type "Front" gives "Front_DATA", keeping the caller's spelling, while "sicklaser" takes
  // the branch above and gives "DATA".
  return std::string(scanType) + POINTS_MARKER_SUFFIX;
}

std::string OvMapFileFormat::getLinesMarker(const char *scanType)
{
  if (isPlainKeywordScanType(scanType))
    return std::string(LINES_MARKER);
  return std::string(scanType) + LINES_MARKER_SUFFIX;
}

bool OvMapFileFormat::isMarkerLine(const char *line, const char *marker)
{
  if (line == nullptr || marker == nullptr)
    return false;
  size_t lineLen = strlen(line);
  size_t markerLen = strlen(marker);
  // An empty text is a prefix of everything; it names no marker.
  if (lineLen == 0 || markerLen == 0)
    return false;
  // Only the shorter length is compared, so a line matches when it is cut short or when it goes on
  // after the marker: "DA" and "data 12" both match "DATA", "DATB" does not.
  size_t len = lineLen < markerLen ? lineLen : markerLen;
  return strncasecmp(line, marker, len) == 0;
}

const char *OvMapFileFormat::findCategory(const char *keyword)
{
  if (keyword == nullptr)
    return nullptr;
  // Listed shortest first, so the last match is the longest one.
  const char *categories[] = {OvMapInterface::MAP_CATEGORY_2D,
                              OvMapInterface::MAP_CATEGORY_2D_MULTI_SOURCES,
                              OvMapInterface::MAP_CATEGORY_2D_EXTENDED};
  const char *found = nullptr;
  for (const char *category : categories)
  {
    // This compares a prefix, so the keyword may go on after the category name. The loop must not
    // stop at the first hit, because a longer category may still match.
    if (strncasecmp(keyword, category, strlen(category)) == 0)
      found = category;
  }
  return found;
}

bool OvMapFileFormat::parseInt(const char *text, int *value)
{
  if (text == nullptr || value == nullptr || text[0] == '\0')
    return false;
  // The base is chosen here rather than left to strtol(), which would take a leading zero as
  // octal: "010" gives 10 and "0x1F" gives 31. A bare "0x" stays decimal, stops at the x and is
  // refused below.
  int base = 10;
  if (strlen(text) > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    base = 16;
  char *end = nullptr;
  // strtol() sets errno on a range error but does not clear it on success, so a stale ERANGE would
  // make a good number fail.
  errno = 0;
  long ret = strtol(text, &end, base);
  // Refuses text without digits and text with anything after the number, so "5 " fails. Leading
  // blanks pass, since strtol() skips them.
  if (end == text || *end != '\0')
    return false;
  // A long is wider than an int here: checking the range is what keeps a
  // bound like 4294967296 from coming back as 0.
  if (errno == ERANGE || ret < INT_MIN || ret > INT_MAX)
    return false;
  *value = static_cast<int>(ret);
  return true;
}

bool OvMapFileFormat::parseIntArg(const OvArgumentBuilder *args,
                                  size_t whichArg, int *value)
{
  if (args == nullptr)
    return false;
  return parseInt(args->getArg(whichArg), value);
}

bool OvMapFileFormat::parseBool(const char *text, bool *value)
{
  if (text == nullptr || value == nullptr)
    return false;
  // The words match in any case, the digits only exactly: "TRUE" and "1" are true, while "01" and
  // "yes" are refused.
  if (strcasecmp(text, "true") == 0 || strcmp(text, "1") == 0)
  {
    *value = true;
    return true;
  }
  if (strcasecmp(text, "false") == 0 || strcmp(text, "0") == 0)
  {
    *value = false;
    return true;
  }
  return false;
}

std::string OvMapFileFormat::removeBlankEscapes(const std::string &written)
{
  std::string text;
  text.reserve(written.size());
  for (size_t i = 0; i < written.size();)
  {
    if (written[i] != '\\')
    {
      text += written[i++];
      continue;
    }
    size_t runEnd = written.find_first_not_of('\\', i);
    if (runEnd == std::string::npos)
      runEnd = written.size();
    if (runEnd == written.size() || written[runEnd] != ' ')
      text.append(written, i, runEnd - i);
    // Continues at the character after the run, so the space itself is copied by the next pass.
    i = runEnd;
  }
  return text;
}

bool OvMapFileFormat::isSameArgs(const OvArgumentBuilder &a,
                                 const OvArgumentBuilder &b)
{
  if (a.getArgc() != b.getArgc())
    return false;
  // Arguments are compared as text and with case, so "1" and "1.0" count as different.
  for (unsigned int i = 0; i < a.getArgc(); i++)
    if (strcmp(a.getArg(i), b.getArg(i)) != 0)
      return false;
  return true;
}

bool OvMapFileFormat::scanInteger(const char *text, int remaining, int *value,
                                  int *consumed)
{
  if (text == nullptr || value == nullptr || consumed == nullptr)
    return false;
  // The last counted character is the terminating zero; the one before it
  // must be left over for whatever follows the number.
  int limit = remaining - 1;
  int i = 0;
  bool negative = false;
  if (i < limit && text[i] == '-')
  {
    negative = true;
    i++;
  }
  int firstDigit = i;
  // Magnitude limit of a 32-bit int of this sign.
  const long long maxMagnitude =
      negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  // The sign is kept apart and the magnitude held in a wider type, so "-2147483648" is accepted
  // while "2147483648" is not.
  long long magnitude = 0;
  bool overflow = false;
  while (i < limit && text[i] >= '0' && text[i] <= '9')
  {
    // Once the limit is passed, the remaining digits are skipped without being added, which keeps
    // the wider type from overflowing on a long run of digits.
    if (!overflow)
    {
      magnitude = magnitude * 10 + (text[i] - '0');
      if (magnitude > maxMagnitude)
        overflow = true;
    }
    i++;
  }
  // The number must end before the limit. With "12 34" and remaining 6 the limit is 5, so 12 is
  // read and 2 characters are consumed. Calling again on "34" with remaining 3 fails, as its
  // digits reach the limit of 2; "34" with a newline after it and remaining 4 succeeds.
  if (i == firstDigit || i >= limit || overflow)
    return false;
  *value = static_cast<int>(negative ? -magnitude : magnitude);
  *consumed = i;
  return true;
}

bool OvMapFileFormat::scanWhiteSpace(const char *text, int remaining,
                                     int *consumed)
{
  if (text == nullptr || consumed == nullptr)
    return false;
  int limit = remaining - 1;
  int i = 0;
  // The cast is needed because isspace() is undefined for negative values, which a plain char
  // above 127 can have. Newlines count as white space too.
  while (i < limit && isspace(static_cast<unsigned char>(text[i])))
    i++;
  // At least one blank is required, and something must follow the blanks: " 7" with remaining 3
  // consumes 1, blanks alone are refused.
  if (i == 0 || i >= limit)
    return false;
  *consumed = i;
  return true;
}

bool OvMapFileFormat::canWriteIntegerForm(const char *endOfLineChars,
                                          double minX, double minY,
                                          double maxX, double maxY)
{
  // formatIntegerLine() ends its lines with a bare newline, so a file with other line ends cannot
  // use it.
  if (endOfLineChars == nullptr || strcmp(endOfLineChars, "\n") != 0)
    return false;
  const double values[] = {minX, minY, maxX, maxY};
  for (double v : values)
  {
    // Written so that a NaN bound also falls back to the general form.
    if (!(v > INTEGER_FORM_LOWER && v < INTEGER_FORM_UPPER))
      return false;
  }
  return true;
}

size_t OvMapFileFormat::formatIntegerLine(char *buffer, size_t bufferSize,
                                          const long *values, int count)
{
  if (buffer == nullptr || bufferSize == 0 || (values == nullptr && count > 0))
    return 0;
  size_t pos = 0;
  for (int i = 0; i < count; i++)
  {
    // std::to_chars() writes no final zero and reports a lack of room through ec. The values 12
    // and -5 give "12 -5" and a newline: 6 is returned, and a buffer of 7 is just enough. After a
    // failure the buffer may hold part of the line without a final zero, so a return of 0 means
    // its content must not be used.
    const std::to_chars_result result =
        std::to_chars(buffer + pos, buffer + bufferSize, values[i]);
    // Room for the number, separator or end of line, and the final zero.
    if (result.ec != std::errc() ||
        static_cast<size_t>(result.ptr - buffer) + 2 > bufferSize)
      return 0;
    pos = static_cast<size_t>(result.ptr - buffer);
    buffer[pos++] = (i + 1 < count) ? ' ' : '\n';
  }
  // Without values the line is just the newline, and 1 is returned.
  if (count <= 0)
  {
    if (bufferSize < 2)
      return 0;
    buffer[pos++] = '\n';
  }
  // The room for this zero was set aside by the checks above; the returned length does not count
  // it.
  buffer[pos] = '\0';
  return pos;
}
