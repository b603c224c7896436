/*
 * Rewrites texts so that they come through a map info line unchanged. The other functions rest on
 * toCarriable(): isCarriable() compares its result with the input, carriable() adds a warning when
 * they differ, and makeCarriable() applies carriable() to a parameter in place. No state is kept
 * between calls.
 */
#include "OvQInfoLineText.h"

#include "OvConfigArg.h"

#include <QtGlobal>

#include <string>

namespace {

// The line's word splitting uses isspace() in the C locale; Latin-1
// characters beyond ASCII are never separators there.
bool isSplitSpace(QChar c)
{
  ushort code = c.unicode();
  return code == ' ' || code == '\t' || code == '\n' || code == '\v' || code == '\f' ||
         code == '\r' || code == 0;
}

} // namespace

bool OvQInfoLineText::isCarriable(const QString &text)
{
  return toCarriable(text) == text;
}

// Works in three passes whose order matters: separators become plain blanks first, so the later
// passes need to look for one character only, and backslashes go before blanks are joined, because
// dropping them can bring two blanks together.
QString OvQInfoLineText::toCarriable(const QString &text)
{
  if (text.isNull())
    return QString();

  QString spaced;
  spaced.reserve(text.size());
  for (QChar c : text)
  {
    if (isSplitSpace(c))
      spaced += QLatin1Char(' ');
    else if (c.unicode() > 0xff)
      spaced += QLatin1Char('?');
    else
      spaced += c;
  }

  // Backslashes directly before a blank (a whole run of them: each split
  // eats one more) are dropped.
  QString unescaped;
  unescaped.reserve(spaced.size());
  for (int i = 0; i < spaced.size(); ++i)
  {
    if (spaced.at(i) == QLatin1Char('\\'))
    {
      int end = i;
      while (end < spaced.size() && spaced.at(end) == QLatin1Char('\\'))
        ++end;
      // A run of backslashes is dropped whole before a blank and kept whole before any other
      // character or at the end of the text.
      if (end < spaced.size() && spaced.at(end) == QLatin1Char(' '))
      {
        i = end - 1;
        continue;
      }
      unescaped += spaced.mid(i, end - i);
      i = end - 1;
      continue;
    }
    unescaped += spaced.at(i);
  }

  QString result;
  result.reserve(unescaped.size());
  for (int i = 0; i < unescaped.size(); ++i)
  {
    QChar c = unescaped.at(i);
    // Skips leading blanks and repeats, while a single trailing blank stays. With the quote rule
    // below, two blanks followed by say "hi" now become say "hi' now: only the second quote stands
    // before a blank.
    if (c == QLatin1Char(' ') && (result.isEmpty() || result.endsWith(QLatin1Char(' '))))
      continue;
    if (c == QLatin1Char('"') && i + 1 < unescaped.size() && unescaped.at(i + 1) == QLatin1Char(' '))
      c = QLatin1Char('\'');
    result += c;
  }
  // An empty result of a non-empty text stays an empty, not a null, text.
  if (result.isNull())
    result = QLatin1String("");
  return result;
}

QString OvQInfoLineText::carriable(const QString &text, const char *field)
{
  QString result = toCarriable(text);
  if (result != text)
    qWarning("%s \"%s\" cannot be written to a map info line unchanged; it is kept as \"%s\"",
             (field != nullptr) ? field : "Text", qPrintable(text), qPrintable(result));
  return result;
}

bool OvQInfoLineText::makeCarriable(OvConfigArg *param)
{
  if (param == nullptr)
    return true;
  const char *name = param->getName();
  bool result = true;
  const char *hint = param->getDisplayHint();
  if (hint != nullptr)
  {
    QString text = QString::fromLatin1(hint);
    QString carried = carriable(text, name);
    if (carried != text)
      param->setDisplayHint(carried.toLatin1().constData());
  }
  // A null string value is left as it is. Only setString() decides the return value; the display
  // hint has no part in it.
  if (param->getType() == OvConfigArg::STRING && param->getString() != nullptr)
  {
    QString text = QString::fromLatin1(param->getString());
    QString carried = carriable(text, name);
    if (carried != text)
      result = param->setString(carried.toLatin1().constData());
  }
  return result;
}
