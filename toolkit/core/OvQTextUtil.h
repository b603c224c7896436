#ifndef OVQTEXTUTIL_H
#define OVQTEXTUTIL_H

// Internal to the toolkit sources: the data classes keep their names and
// texts as std::string for the base layer, and convert at the Qt boundary.

#include <QByteArray>
#include <QString>

#include <string>

namespace OvQTextUtil
{
/// Latin-1 copy of the text (a null text gives an empty string).
inline std::string toLatin1(const QString &text)
{
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QString fromLatin1(const std::string &text)
{
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace OvQTextUtil

#endif
