/*
 * Copies a text word by word, adding break points only inside words that measure wider than the
 * room.
 */
#include "CorvanShowsToolkitInitStatus.h"

#include <QChar>
#include <QFontMetrics>
#include <QString>

QString CorvanShowsToolkitInitStatus::wrappableText(const QString &text, const QFontMetrics &metrics, int room)
{
  if (room <= 0)
    return text;
  QString result;
  QString word;
  const auto addWord = [&]() {
    if (metrics.horizontalAdvance(word) <= room)
    {
      result += word;
    }
    else
    {
      for (int i = 0; i < word.size(); ++i)
      {
        result += word.at(i);
        // A break between the two halves of a surrogate pair would split one character into two
        // invalid ones.
        if (i + 1 < word.size() && !word.at(i).isHighSurrogate())
          result += QChar(0x200B);
      }
    }
    word.clear();
  };
  for (const QChar c : text)
  {
    if (c.isSpace())
    {
      addWord();
      result += c;
    }
    else
    {
      word += c;
    }
  }
  // The last word has no whitespace after it to flush it.
  addWord();
  return result;
}
