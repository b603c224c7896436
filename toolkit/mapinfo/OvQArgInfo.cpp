/*
 * Parses the "name=value" words of an info line into a table and writes such words back. process()
 * empties the table, fills it from the line and hands over to the subclass's processParams(),
 * which reads through the getParam methods. The typed getters build on getParamString(), which
 * falls back to the defaults, and the typed addParam() overloads end in the text one, where values
 * are made carriable. Names and values are held as Latin-1 text, so lookups convert their names in
 * the same way.
 */
#include "OvQArgInfo.h"

#include "OvQMapData.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQInfoLineText.h"

#include <QtGlobal>

#include <charconv>
#include <system_error>

namespace {

std::string latin1(const QString &text)
{
  std::string result;
  OvQ::toText(&result, text);
  return result;
}

} // namespace

OvQArgInfo::OvQArgInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName)
    : myInfoName(latin1(infoName)),
      myKeyword(latin1(keyword)),
      myMapData(mapData)
{
}

OvQArgInfo::~OvQArgInfo() = default;

int OvQArgInfo::addArgBuilder(std::list<OvArgumentBuilder *> *, OvQTaskListData *, OvQTaskData *,
                              const OvConfigArg *)
{
  return 0;
}

OvQMapData *OvQArgInfo::mapData()
{
  return myMapData;
}

void OvQArgInfo::setMapData(OvQMapData *mapData)
{
  myMapData = mapData;
}

QString OvQArgInfo::getInfoName()
{
  return QString::fromLatin1(myInfoName.c_str());
}

QString OvQArgInfo::getKeyword()
{
  return QString::fromLatin1(myKeyword.c_str());
}

int OvQArgInfo::process(OvArgumentBuilder *args)
{
  // Cleared before the line is checked, so a rejected line leaves no values of the previous one
  // behind.
  clearParams();
  OvArgumentBuilder *arg = args;
  if (!OVQ_ASSERT((arg != NULL) && (arg->getArgc() > 1)))
    return 0;

  for (unsigned int i = 1; i < args->getArgc(); ++i)
  {
    QString word = QString::fromLatin1(args->getArg(i));
    QString name = keyBeforeEquals(word);
    // A word without '=' or with nothing before it, such as "=5", has no name; it is logged and
    // skipped, and the rest of the line is still read.
    if (OvQ::isStringEmpty(name))
    {
      qDebug("OvQArgInfo::process() arg #%i null param name", static_cast<int>(i));
      continue;
    }
    std::string key = latin1(name);
    // When a name comes twice in a line, the later value replaces the earlier one.
    myParamValues[key] = latin1(valueAfterEquals(word));
    // Marked even when the value is empty: after "Desc=" hasParam() is true although
    // getParamString() gives the default.
    myParamGiven[key] = true;
  }
  return processParams() ? 1 : 2;
}

QString OvQArgInfo::getParamString(const QString &paramName, bool *ok)
{
  bool found = false;
  QString result = QLatin1String("");
  if (OVQ_ASSERT(!OvQ::isStringEmpty(paramName)))
  {
    std::string key = latin1(paramName);
    auto value = myParamValues.find(key);
    // clearParams() leaves names with empty values in the table, so an empty value has to count as
    // absent here.
    if (value != myParamValues.end() && !value->second.empty())
    {
      result = QString::fromLatin1(value->second.c_str());
      found = true;
    }
    else
    {
      auto fallback = myParamDefaults.find(key);
      if (fallback != myParamDefaults.end())
      {
        result = QString::fromLatin1(fallback->second.c_str());
        // An empty default counts as not found, whereas getParamDefault() reports true for the
        // same entry.
        found = !fallback->second.empty();
      }
    }
  }
  if (ok != nullptr)
    *ok = found;
  return result;
}

int OvQArgInfo::getParamInt(const QString &paramName, bool *ok)
{
  bool found = false;
  QString text = getParamString(paramName, &found);
  int value = 0;
  if (found)
  {
    // The default stands in for a missing value, not for a malformed one: "abc" with a default of
    // 5 gives 0 and ok false.
    value = text.toInt(&found, 10);
    if (!found)
      value = 0;
  }
  if (ok != nullptr)
    *ok = found;
  return value;
}

double OvQArgInfo::getParamDouble(const QString &paramName, bool *ok)
{
  bool found = false;
  QString text = getParamString(paramName, &found);
  double value = 0;
  if (found)
  {
    value = text.toDouble(&found);
    if (!found)
      value = 0;
  }
  if (ok != nullptr)
    *ok = found;
  return value;
}

bool OvQArgInfo::getParamBool(const QString &paramName, bool *ok)
{
  bool found = false;
  QString text = getParamString(paramName, &found);
  // Any text other than "true" and "1", for example "yes", reads as false with ok still true.
  bool value = false;
  if (found)
    value = (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ||
            (text == QLatin1String("1"));
  if (ok != nullptr)
    *ok = found;
  return value;
}

QString OvQArgInfo::getParamDefault(const QString &paramName, bool *ok)
{
  bool found = false;
  QString result = QLatin1String("");
  if (OVQ_ASSERT(!OvQ::isStringEmpty(paramName)))
  {
    auto fallback = myParamDefaults.find(latin1(paramName));
    if (fallback != myParamDefaults.end())
    {
      result = QString::fromLatin1(fallback->second.c_str());
      found = true;
    }
  }
  if (ok != nullptr)
    *ok = found;
  return result;
}

void OvQArgInfo::setParamDefault(const QString &paramName, const QString &value)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(paramName)))
    return;
  myParamDefaults[latin1(paramName)] = latin1(value);
}

void OvQArgInfo::setParamDefault(const QString &paramName, int value)
{
  setParamDefault(paramName, QString::number(value, 10));
}

void OvQArgInfo::setParamDefault(const QString &paramName, double value)
{
  // Keeps six significant digits, so 0.1234567 is stored as "0.123457"; addParam() writes doubles
  // through numberText() instead.
  setParamDefault(paramName, QString::number(value, 'g', 6));
}

void OvQArgInfo::setParamDefault(const QString &paramName, const char *value)
{
  setParamDefault(paramName, QString::fromLatin1(value != nullptr ? value : ""));
}

void OvQArgInfo::setParam(const QString &paramName, const QString &value)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(paramName)))
    return;
  myParamValues[latin1(paramName)] = latin1(value);
}

void OvQArgInfo::clearParams()
{
  for (auto &entry : myParamValues)
    entry.second.clear();
  myParamGiven.clear();
}

bool OvQArgInfo::hasParam(const QString &paramName)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(paramName)))
    return false;
  // Looked up with find() because operator[] would add an entry for a name that was merely asked
  // about.
  auto given = myParamGiven.find(latin1(paramName));
  return given != myParamGiven.end() && given->second;
}

void OvQArgInfo::addKeyword(OvArgumentBuilder *builder)
{
  if (!OVQ_ASSERT(builder != NULL))
    return;
  builder->addPlain(myKeyword.c_str());
}

void OvQArgInfo::addParam(OvArgumentBuilder *builder, const QString &paramName,
                          const QString &value)
{
  if (!OVQ_ASSERT(builder != NULL))
    return;
  // The last guard: what the line cannot carry is replaced here, so the
  // line reads back to the text written.
  QString text = QString::fromLatin1("\"%1=%2\"")
                     .arg(paramName, carriableText(value, latin1(paramName).c_str()));
  // The two-argument arg() used above fills both places in one pass, so a "%2" inside the name is
  // not taken for a place marker.
  builder->addPlain(latin1(text).c_str());
}

void OvQArgInfo::addParam(OvArgumentBuilder *builder, const QString &paramName, int value)
{
  addParam(builder, paramName, QString::number(value, 10));
}

void OvQArgInfo::addParam(OvArgumentBuilder *builder, const QString &paramName, double value)
{
  addParam(builder, paramName, numberText(value));
}

void OvQArgInfo::addParam(OvArgumentBuilder *builder, const QString &paramName, bool value)
{
  addParam(builder, paramName, value ? QString::fromLatin1("true") : QString::fromLatin1("false"));
}

QString OvQArgInfo::keyBeforeEquals(const QString &word)
{
  if (word.isEmpty())
    return QLatin1String("");
  int equals = word.indexOf(QLatin1Char('='));
  if (equals <= 0)
    return QString();
  // For the word "Desc=a b" in its quotes, '=' is at index 5 and start is 1, so mid(1, 4) gives
  // Desc.
  int start = word.startsWith(QLatin1Char('"')) ? 1 : 0;
  QString key = word.mid(start, equals - start);
  if (key.isNull())
    key = QLatin1String("");
  return key;
}

QString OvQArgInfo::valueAfterEquals(const QString &word)
{
  if (word.isEmpty())
    return QString();
  int equals = word.indexOf(QLatin1Char('='));
  if (equals < 0)
    return QString();
  int end = word.size();
  if (word.endsWith(QLatin1Char('"')))
    --end;
  // For the same quoted word of 10 characters end is 9, so mid(6, 3) gives "a b"; a further '='
  // would stay in the value.
  QString value = (end > equals + 1) ? word.mid(equals + 1, end - equals - 1) : QString();
  // "Desc=" gives an empty text that is not null, which sets it apart from a word without '='.
  if (value.isNull())
    value = QLatin1String("");
  return value;
}

QString OvQArgInfo::stripEnclosing(const QString &text, char c)
{
  // The length test keeps a single quote character from being taken as both the opening and the
  // closing one.
  if (text.size() >= 2 && text.startsWith(QLatin1Char(c)) && text.endsWith(QLatin1Char(c)))
    return text.mid(1, text.size() - 2);
  return text;
}

QString OvQArgInfo::numberText(double value)
{
  char buffer[64];
  // to_chars() without a precision gives the shortest exact form whatever the locale. It writes no
  // terminating zero, so the length is taken from the returned pointer.
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), value);
  // Seventeen significant digits are also enough to read the same double back, so this way out
  // keeps the value too.
  if (written.ec != std::errc())
    return QString::number(value, 'g', 17);
  return QString::fromLatin1(buffer, static_cast<int>(written.ptr - buffer));
}

bool OvQArgInfo::isCarriable(const QString &text)
{
  return OvQInfoLineText::isCarriable(text);
}

QString OvQArgInfo::carriableText(const QString &text, const char *field)
{
  return OvQInfoLineText::carriable(text, field);
}
